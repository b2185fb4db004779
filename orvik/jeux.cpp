/*
 * Holds two constant lists that drive the import: what to read from each table, and in which order
 * to check the tables. Each list is built on the first call of its accessor and handed out by
 * const reference, so callers share one unchanging copy. lireBase walks the check order first,
 * finding each data set by its table name, then walks the data sets to run the queries. Both lists
 * must therefore name the same tables, spelled alike, or a map lookup with at() can throw.
 */
#include "jeux.h"

namespace orvik {

namespace {
// Marks a data set whose columns are all checked. It is the largest size_t, which no column count
// reaches, and construire replaces it before returning.
constexpr size_t kToutes = size_t(-1);

// The order of the entries is the order of the keys in the JSON document, and the order of the
// columns is that of the fields in a JSON row. The views point at string literals, so they stay
// valid for the whole run.
std::vector<JeuDonnees> construire() {
    // A filter column must also be among the checked columns of its entry, as Reste and
    // MontantAvoir are. The reader treats a filter it cannot find as no filter, so a misspelled
    // name would let in rows at zero or below.
    std::vector<JeuDonnees> j = {
        {"familles", "T_Famille", {"Famille"}, {}, kToutes},
        {"tarifs",
         "T_tarif",
         {"CodeProduit", "Désignation", "Famille", "Prix_Achat", "Prix_unitaire", "Qté_Boutique", "Qté_Magasin"},
         {},
         kToutes},
        {"clients", "tblClient", {"NomClient", "Adresse", "Responsable", "ContactResponsable"}, {}, kToutes},
        {"fournisseurs", "tblFournisseur", {"NomF", "Adresse", "Contact"}, {}, kToutes},
        {"credits_clients", "T_CaisseCredit", {"NomClient", "Reste"}, "Reste", kToutes},
        {"credits_fournisseurs", "T_OperationFCredit", {"NomFournisseurs", "Reste"}, "Reste", kToutes},
        {"avoirs", "T_Avoir", {"NomClient", "MontantAvoir", "IdOperation"}, "MontantAvoir", kToutes},
        {"depenses_caisse", "tblDepenses", {"Date", "Categorie", "Designation", "Montant", "N°Piece"}, {}, kToutes},
        {"depenses_comptables",
         "tblDepensesHC",
         {"Date", "Categorie", "Designation", "Montant", "N°Piece"},
         {},
         kToutes},
        {"retraits_def", "T_Def", {"Operateur", "IdRetrait", "MontantRetrait", "DateRetrait"}, {}, kToutes},
        {"defectueux",
         "T_Defectueux",
         {"IdRetrait", "Operateur", "Désignation", "DateRetrait", "Prix_unitaire", "Quantité", "Prix_total"},
         {},
         kToutes},
        // Only the first five columns are checked: a file without the packaging columns passes the
        // checks and then fails at the query.
        {"commandes_fournisseur",
         "T_OperationF",
         {"IdOperation", "DateOperation", "HeureOperation", "NomF", "TotalPaiement", "Emb12", "Emb16", "Emb24",
          "Stockage"},
         {},
         5},
        {"achats", "tblAchat", {"IdCommande", "Désignation", "Prix_unitaire", "Quantité", "Prix_total"}, {}, kToutes},
        {"corrections",
         "T_Correction",
         {"IdCorrection", "DateCorrection", "HeureCorrection", "Caissier", "Operateur"},
         {},
         kToutes},
        {"consignations",
         "T_Consignation",
         {"IdOperation", "DateOperation", "HeureOperation", "NomClient", "Operateur"},
         {},
         kToutes},
        {"consignations_lignes",
         "tblProduitsConsignation",
         {"IdOperation", "Date_vente", "Désignation", "Prix_unitaire", "Quantité"},
         {},
         kToutes},
        {"consignations_actives", "T_OperationConsignation", {"IdOperation"}, {}, kToutes},
        {"deconsignations",
         "T_CaisseConsigne",
         {"IdOperation", "DateOperation", "HeureOperation", "Operateur"},
         {},
         kToutes},
        {"corrections_detail", "tblCorrection", {"IdOperation", "Désignation", "QteAv"}, {}, kToutes},
        {"operations",
         "T_Operation",
         {"IdOperation", "DateOperation", "HeureOperation", "NomClient", "TotalPaiement"},
         {},
         kToutes},
        {"ventes",
         "tblVenteB",
         {"IdOperation", "Date_vente", "Désignation", "Prix_unitaire", "Quantité", "Prix_total"},
         {},
         kToutes},
        {"arrets",
         "T_ArretC",
         {"IdArret", "Date_Arret", "Vendeur", "Administrateur", "Mt_VenteB", "Mt_VenteR", "Mt_CreditsRecouv",
          "Mt_Ajout", "Mt_AvoirsCrees", "Mt_AvoirsPayes", "Mt_Retour", "Mt_RetourBoisson", "Mt_Depenses", "Mt_Caisse",
          "Mt_Final", "Mt_VenteCredit", "ManqueCorrection", "SurplusCorrection"},
         {},
         kToutes},
        {"serveurs", "Serveur", {"IdServeur", "Serveur", "CodeServeur"}, {}, kToutes},
        {"personnel", "T_Personnel", {"IdPersonnel", "Nom_Prenoms", "Fonction"}, {}, kToutes},
        {"utilisateurs",
         "tblUser",
         {"UserID", "UserName", "UserLogin", "Password", "UserSecurity", "Affectation"},
         {},
         kToutes},
        {"niveaux_securite", "tblSecurityLevel", {"SecurityID", "SecurityLevel"}, {}, kToutes},
        {"remboursements_clients",
         "T_CreditPayes",
         {"IdPaiement", "DateOperation", "HeureOperation", "NomClient", "MontantPaye"},
         {},
         kToutes},
        {"remboursements_fournisseurs",
         "T_FCreditPayes",
         {"IdPaiement", "DateOperation", "HeureOperation", "NomFournisseurs", "MontantPaye"},
         {},
         kToutes},
    };
    // Turns the marker into the real count, because lireBase uses the number as a loop bound over
    // colonnes and would run past the vector's end otherwise. For tarifs it becomes 7;
    // commandes_fournisseur keeps its explicit 5 out of 9 columns.
    for (auto& d : j)
        if (d.colonnesVerifiees == kToutes) d.colonnesVerifiees = d.colonnes.size();
    return j;
}
}  // namespace

// Element addresses stay valid until the program ends, which lireBase relies on when it keeps
// pointers to the entries.
const std::vector<JeuDonnees>& jeuxDonnees() {
    static const std::vector<JeuDonnees> j = construire();
    return j;
}

// Differs from the order of the data sets: tblCorrection follows T_Correction directly, and the
// four tables from T_Consignation on come last. This order decides how the problems are listed in
// the document.
const std::array<std::string_view, 28>& ordreVerification() {
    // A name too many does not compile, but a name too few leaves an empty view at the end, which
    // would be looked up as a table.
    static const std::array<std::string_view, 28> ordre = {"T_Famille",
                                                           "T_tarif",
                                                           "tblClient",
                                                           "tblFournisseur",
                                                           "T_CaisseCredit",
                                                           "T_OperationFCredit",
                                                           "T_Avoir",
                                                           "tblDepenses",
                                                           "tblDepensesHC",
                                                           "T_Def",
                                                           "T_Defectueux",
                                                           "T_OperationF",
                                                           "tblAchat",
                                                           "T_Correction",
                                                           "tblCorrection",
                                                           "T_Operation",
                                                           "tblVenteB",
                                                           "T_CreditPayes",
                                                           "T_FCreditPayes",
                                                           "T_ArretC",
                                                           "Serveur",
                                                           "T_Personnel",
                                                           "tblUser",
                                                           "tblSecurityLevel",
                                                           "T_Consignation",
                                                           "tblProduitsConsignation",
                                                           "T_OperationConsignation",
                                                           "T_CaisseConsigne"};
    return ordre;
}

}  // namespace orvik

/*
 * Keeps the menu groups and the screens in two constant tables, sizes the card that frames a
 * screen and tells whether a session may open it. A group and its screens are tied by the module
 * number alone, so changing one means changing it on both sides. Each table is built on the first
 * call of its function and then handed out by reference, so pointers to its rows stay valid until
 * the program ends. A row carries its frame by value, and the frame computes its size from the
 * area it is given. The right check looks at the row's own rights and leaves the module access to
 * the caller.
 */
#include "screens/shared/catalogue_ecrans.h"

#include "services/commun/session_utilisateur.h"

#include <algorithm>

// Works in two steps: the wanted size from the genre, then a cap to what the area can hold. With
// the usual frame, an area of 1600 x 1000 gives 1360 x 850, both above the minimums of 1200 and
// 700. An area of 1000 x 600 asks for 1200 x 700 and gets 952 x 568.
QSize Cadre::taille(QSize zone) const {
    const int W = zone.width(), H = zone.height();
    int w, h;
    // A fixed card takes mw and mh as its exact size, where a growing card takes them as its
    // minimum.
    if (genre == Genre::carteFixe) {
        w = mw;
        h = mh;
    } else {
        // The share of the area wins only when it exceeds the minimum, and int() drops the
        // fraction. A frame of genre aucun also comes through here with its default figures, so
        // the result has a meaning only for a framed screen.
        w = fw * W > mw ? int(fw * W) : mw;
        h = fh * H > mh ? int(fh * H) : mh;
    }
    // 48 is the left and right margins (24 + 24), 32 the top and bottom ones (8 + 24). The cap
    // comes after the minimum, so the minimum yields in a small area. The outer max keeps the size
    // at 0 when the area is smaller than its margins, where the subtraction goes negative.
    return {std::max(0, std::min(w, W - 48)), std::max(0, std::min(h, H - 32))};
}

namespace catalogueecrans {

const std::vector<GroupeEcrans>& groupes() {
    using namespace icones;
    // The order of the rows is the menu order and has nothing to do with the module numbers. The
    // pictogram of module 15 is written icones::groupe in full because the bare name would find
    // this namespace's own groupe() function first. Only module 14 sets the last field.
    static const std::vector<GroupeEcrans> g{
        {1, "Gestion de Vente", panier},
        {14, "Commande Serveur", caisse, true},
        {2, "Gestion Fournisseur", mallette},
        {10, "Stock", boite},
        {11, "Caisse", caisse},
        {15, "Personnel", icones::groupe},
        {8, "Statistiques", graphique},
        {12, "Données", stockage},
        {9, "Paramètres", engrenage},
        {13, "Aide & Contact", aide},
    };
    return g;
}

const GroupeEcrans* groupe(int module) {
    // Returns the address of the row inside the static table: the caller must not free it and may
    // keep it.
    for (const GroupeEcrans& g : groupes())
        if (g.module == module) return &g;
    return nullptr;
}

// The table: a new screen adds its row here and its factory in the router's table.
const std::vector<EcranCatalogue>& ecrans() {
    using namespace icones;
    // Frames used by several rows, which copy them. They are declared before the table because its
    // initialisation reads them.
    static const Cadre usuel = Cadre::usuel();
    static const Cadre fixe = Cadre::fixe();
    // At 97 % the card nearly fills the area and the cap often decides: in an area 1000 high, 970
    // is wanted and 968 is given.
    static const Cadre rapport = Cadre::croissant(0.97, 1200, 0.97, 700);
    static const Cadre serveur = Cadre::croissant(0.85, 1150, 0.85, 900);
    // The tab is an identifier, not a position: module 1 runs 0, 1, 2, 7, 8, 16 and module 11
    // starts at 4. Moving a row inside its group changes the menu only, while renumbering one
    // changes the key the router looks up. Each module and tab pair must therefore stay unique. An
    // empty pair of braces in the fifth place means no right of its own, and a value after the
    // frame is the second right, used here by the expenses row alone.
    static const std::vector<EcranCatalogue> e{
        // Module 1, sale
        {1, 0, "Vendre", caisse, Droit::venteEncaisser, "VenteScreen", Cadre::croissant(0.95, 1150, 0.85, 900)},
        {1, 1, "Retour de produit", annuler, Droit::retourProduit, "RetourProduitScreen", usuel},
        {1, 2, "Compte Client", compte, Droit::comptesClients, "ClientsScreen", Cadre::sans()},
        {1, 7, "Gestion des dépenses", argentBarre, Droit::depensesCaisse, "DepensesCaisseScreen", usuel,
         Droit::depensesComptables},
        {1, 8, "Journal de Commande client", recu, Droit::journalCommandes, "JournalCommandeScreen", usuel},
        {1, 16, "Journal d'encaissement", billets, Droit::journalEncaissements, "JournalEncaissementScreen", usuel},
        {1, 17, "Journal des retours", annuler, Droit::journalRetours, "JournalRetourScreen", usuel},
        {1, 9, "Historique des mouvements client", fleches, Droit::mouvementsClients, "HistoriqueMouvementsScreen",
         fixe},
        {1, 10, "Performance des clients", courbeHausse, Droit::performanceClients, "PerformanceClientsScreen", fixe},
        {1, 12, "Avoirs clients", devis, Droit::avoirsClients, "AvoirsScreen", fixe},
        {1, 13, "Avoirs boissons", bouteille, Droit::avoirsBoissons, "AvoirsBoissonsScreen", fixe},
        {1, 15, "Ventes en attente", attente, Droit::encaisserVentesEnAttente, "CaisseEncaissementScreen", fixe},
        {1, 14, "Commandes non encaissées", liste, Droit::commandesNonEncaissees, "CommandesNonEncaisseesScreen", fixe},
        {1, 18, "Commande Serveurs", imprimante, Droit::commandesServeurs, "CommandesServeursScreen", usuel},
        {1, 19, "Impression", imprimerie, Droit::fileImpression, "FileImpressionScreen", usuel},
        // Module 14, waiter orders (the module access is the guard)
        {14, 0, "Nouvelle commande", panierPlus, {}, "CommandeServeurScreen", serveur},
        {14, 1, "Mes commandes", liste, {}, "MesCommandesServeurScreen", serveur},
        // Module 2, suppliers
        {2, 0, "Compte Fournisseur", immeuble, Droit::compteFournisseur, "CompteFournisseurScreen", usuel},
        {2, 1, "Faire un bon de commande", pressePapiersBc, Droit::bonCommande, "BonCommandeScreen", usuel},
        {2, 2, "Enregistrer une commande", panierPlus, Droit::enregistrerCommande, "CommandeDirecteScreen", usuel},
        {2, 3, "Historique des commandes", horlogeRetour, Droit::historiqueCommandes, "HistoriqueCommandesScreen",
         usuel},
        {2, 4, "Historique des Versements", banque, Droit::versementsFournisseur, "VersementsFournisseurScreen", usuel},
        // Module 10, stock
        {10, 0, "Stock", boite, Droit::stockActuel, "StockActuelScreen", usuel},
        {10, 1, "Retrait de produit défectueux", moinsCercle, Droit::retraitDefectueux, "DefectueuxScreen", usuel},
        {10, 2, "Inventaire", feuilleCochee, Droit::inventaire, "InventaireScreen", usuel},
        {10, 3, "Flux produits", courbeBaisse, Droit::fluxProduits, "FluxProduitsScreen", rapport},
        {10, 4, "Corrections", listeControle, Droit::corrections, "CorrectionsScreen", rapport},
        {10, 5, "Mouvements", fleches, Droit::mouvements, "MouvementsScreen", usuel},
        {10, 6, "Historique transferts", flechesCote, Droit::historiqueTransferts, "HistoriqueTransfertsScreen", usuel},
        // Module 11, register: its menu starts with the stock check
        {11, 4, "Vérification et correction du stock", feuilleCochee, Droit::correctionStockCaisse,
         "CorrectionStockScreen", usuel},
        {11, 5, "Historique des corrections de stock", horlogeRetour, Droit::historiqueCorrectionsStock,
         "HistoriqueCorrectionsStockScreen", usuel},
        {11, 0, "Arrêt de caisse", caisse, Droit::voirCaisse, "EnCoursScreen", usuel},
        {11, 1, "Versement bancaire", banque, Droit::versementBancaire, "VersementBancaireScreen", usuel},
        {11, 2, "Historique arrêts", horlogeRetour, Droit::historiqueArrets, "HistoriqueArretsScreen", usuel},
        {11, 3, "Bilan produits", boite, Droit::bilanProduits, "BilanProduitsScreen",
         Cadre::croissant(0.97, 1300, 0.9, 700)},
        // Module 15, personnel
        {15, 0, "Salariés", badge, Droit::salaries, "EmployesScreen", usuel},
        {15, 1, "Avances sur salaire", devis, Droit::avances, "AvancesSalaireScreen", usuel},
        {15, 2, "Remboursements", billets, Droit::remboursements, "RemboursementsAvanceScreen", usuel},
        {15, 3, "Sanctions", marteau, Droit::sanctions, "SanctionsScreen", usuel},
        {15, 4, "Paiement des salaires", portefeuille, Droit::salaires, "SalairesScreen", usuel},
        {15, 5, "Paramètres de salaires", curseurs, Droit::parametresSalaires, "ParametresSalairesScreen", usuel},
        // Module 8, statistics
        {8, 0, "KPIs", etincelle, {}, "KpiScreen", usuel},
        {8, 1, "Revenus", courbeHausse, {}, "RevenusScreen", usuel},
        {8, 2, "Top produits", podium, {}, "TopProduitsScreen", usuel},
        // Module 12, data
        {12, 0, "Sauvegarde", nuageHaut, Droit::sauvegarde, "SauvegardeScreen", usuel},
        {12, 1, "Restauration", retourCirculaire, Droit::restauration, "RestaurationScreen", usuel},
        {12, 2, "Export Excel / CSV", tableau, Droit::exporter, "ExportScreen", usuel},
        {12, 3, "Import CSV", fichierHaut, Droit::importCsv, "ImportScreen", usuel},
        {12, 4, "Import TOLVANE", hautBas, Droit::importTolvane, "OrvikImportScreen", usuel},
        {12, 5, "Nettoyage", balai, Droit::nettoyage, "NettoyageScreen", usuel},
        // Module 9, settings
        {9, 0, "Boutique", boutique, Droit::boutique, "BoutiqueScreen", usuel},
        {9, 1, "Jumelage", qrCode, Droit::jumelage, "JumelageScreen", usuel},
        {9, 2, "Paramètres de vente", caisse, Droit::parametresVente, "ParametresVenteScreen", usuel},
        {9, 3, "Paramètres de stock", boiteContour, Droit::parametresStock, "ParametresStockScreen", usuel},
        {9, 4, "Emballages", boite, Droit::emballages, "EmballagesScreen", usuel},
        {9, 5, "Utilisateurs", personnes, Droit::utilisateurs, "UtilisateursScreen", usuel},
        {9, 6, "Serveurs", badge, Droit::serveurs, "ServeursScreen", usuel},
        {9, 7, "Caisse de vente", caisseContour, Droit::caisses, "CaisseVenteScreen", usuel},
        {9, 8, "Périphériques", imprimante, Droit::peripheriques, "PeripheriquesScreen", usuel},
        // Module 13, help
        {13, 0, "Manuel d'utilisation", livre, {}, "ManuelScreen", usuel},
        {13, 1, "Nous contacter", support, {}, "ContactScreen", usuel},
        {13, 2, "À propos", info, {}, "AProposScreen", usuel},
    };
    return e;
}

// The second right is read only when the first is set, so a row must not carry droitOu alone: it
// would be open.
bool autorise(const EcranCatalogue& e, const SessionUtilisateur& session) {
    if (!e.droit) return true;
    // Either right is enough: the expenses screen opens with depensesCaisse or with
    // depensesComptables.
    return session.hasSousAccess(codeDroit(*e.droit)) || (e.droitOu && session.hasSousAccess(codeDroit(*e.droitOu)));
}

}  // namespace catalogueecrans

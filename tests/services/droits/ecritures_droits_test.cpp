// Every write of every service checks the signed-in user's right itself, through the session the
// service was built with: a user who holds every other right, or nobody signed in, is refused with
// DroitRefuseException and no table changes; a user who holds exactly that right gets the write.

#include "../cases/session_de_test.h"
#include "models/parametres.h"
#include "services/avances_salaire_service.h"
#include "services/avoirs_service.h"
#include "services/caisse_encaissement_service.h"
#include "services/caisse_service.h"
#include "services/clients_service.h"
#include "services/database_service.h"
#include "services/depenses_service.h"
#include "services/droits_session.h"
#include "services/employes_service.h"
#include "services/file_impression_service.h"
#include "services/fournisseur_service.h"
#include "services/parametres_salaires_service.h"
#include "services/parametres_service.h"
#include "services/sanctions_service.h"
#include "services/stock_service.h"
#include "services/vente_en_attente_service.h"
#include "services/vente_service.h"
#include "services/versement_bancaire_service.h"
#include "support/db/base_de_test.h"

#include <gtest/gtest.h>

#include <functional>

namespace ecritures_droits_test {

// A signed-in user of register 2, with the rights the case gives and the administrator standing
// some writes also ask.
class SessionDroits : public SessionDeTest {
public:
    SessionDroits(std::optional<qint64> id, QSet<int> droits, bool admin)
        : SessionDeTest(id, std::move(droits), 2), admin_(admin) {}
    bool estAdmin() const override { return admin_; }
    bool estGerantOuAdmin() const override { return admin_; }

private:
    bool admin_;
};

constexpr qint64 kUtilisateur = 5;

// The rows the writes act on, made before each case.
struct Objets {
    qint64 produit = 0;
    qint64 client = 0;
    qint64 venteEnAttente = 0;
    qint64 venteTenue = 0;
    qint64 travail = 0;
    qint64 emballage = 0;
    qint64 banque = 0;
    qint64 compte = 0;
    qint64 code = 0;
    qint64 compteCaissier = 0;
    qint64 employe = 0;
    qint64 fournisseur = 0;
    qint64 avoir = 0;
    qint64 depense = 0;
};

struct Contexte {
    DatabaseService& db;
    const SessionUtilisateur& session;
    const Objets& o;
};

struct CasEcriture {
    const char* nom;
    // Each of these rights alone allows the write (the first one is given on the permitted road);
    // empty: any signed-in user may.
    QList<Droit> droits;
    std::function<void(const Contexte&)> ecrire;
    bool admin = false;  // the write also asks an administrator
};
void PrintTo(const CasEcriture& c, std::ostream* os) { *os << c.nom; }

class EcrituresSousDroit : public testsupport::BaseDeDonneesTest, public ::testing::WithParamInterface<CasEcriture> {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (5, 'Diallo', 'Awa', 'awa', 'caissier'), "
            "(7, 'Agbeko', 'Dodji', 'dodji', 'serveur')");
        o_.compteCaissier =
            qint64(sql("INSERT INTO utilisateurs (nom, login, role) VALUES ('Kofi', 'kofi', 'caissier')").dernierId);
        o_.produit = qint64(sql("INSERT INTO tarifs (nom, pv_standard, stock_actuel, stock_magasin, actif, "
                                "disponible_jour) VALUES ('Castel', 500, 10, 10, 1, 1)")
                                .dernierId);
        sql("UPDATE boutiques SET magasin_actif = 1, logo_data = 'AAAA' WHERE id = 1");
        o_.client = qint64(
            sql("INSERT INTO clients (nom, type_client, solde) VALUES ('Maquis Soleil', 'ordinaire', 0)").dernierId);
        o_.venteEnAttente = qint64(sql("INSERT INTO folios (type_folio, statut, montant_total, cree_par) "
                                       "VALUES ('commande', 'en_attente', 500, :u)",
                                       {{"u", kUtilisateur}})
                                       .dernierId);
        o_.venteTenue = qint64(sql("INSERT INTO folios (type_folio, statut, montant_total, cree_par, verrouillee_par, "
                                   "verrouillee_depuis) VALUES ('commande', 'en_attente', 800, :u, :u, NOW())",
                                   {{"u", kUtilisateur}})
                                   .dernierId);
        o_.travail = qint64(sql("INSERT INTO file_impression (type_document, folio_id, imprime_at) "
                                "VALUES ('ticket_vente', 1, NOW() - INTERVAL 9 DAY)")
                                .dernierId);
        o_.emballage = qint64(sql("INSERT INTO emballages (nom) VALUES ('Casier 12')").dernierId);
        o_.banque = qint64(sql("INSERT INTO banques (nom) VALUES ('Ecobank')").dernierId);
        o_.compte =
            qint64(sql("INSERT INTO comptes_bancaires (banque_id, intitule) VALUES (:b, 'Courant')", {{"b", o_.banque}})
                       .dernierId);
        o_.code = qint64(sql("INSERT INTO codes_paiement_mobile (libelle, code) VALUES ('Flooz', '*155#')").dernierId);
        o_.employe =
            qint64(sql("INSERT INTO employes (nom, prenom, salaire_base, primes) VALUES ('Mensah', 'Ama', 60000, 500)")
                       .dernierId);
        o_.fournisseur = qint64(sql("INSERT INTO fournisseurs (nom, actif) VALUES ('SOBEBRA', 1)").dernierId);
        o_.avoir = qint64(sql("INSERT INTO avoirs (client_nom, montant, motif, cree_par) VALUES ('Moussa', 2000, "
                              "'Trop perçu', :u)",
                              {{"u", kUtilisateur}})
                              .dernierId);
        o_.depense = qint64(sql("INSERT INTO depenses (date, description, categorie, type, montant, mode_reglement, "
                                "cree_par) VALUES ('2024-06-03', 'Glace', 'Divers', 'comptable', 300, 'especes', :u)",
                                {{"u", kUtilisateur}})
                                .dernierId);
    }

    // Every table of the shop, as its checksums: a refused write changes none.
    std::string empreinte() {
        QStringList tables;
        for (const DbLigne& l :
             sql("SELECT table_name AS t FROM information_schema.tables WHERE table_schema = DATABASE() "
                 "AND table_type = 'BASE TABLE' ORDER BY table_name")
                 .lignes)
            tables << QStringLiteral("`%1`").arg(l.texte(QStringLiteral("t")));
        QStringList sommes;
        for (const DbLigne& l : sql(QStringLiteral("CHECKSUM TABLE %1").arg(tables.join(u','))).lignes)
            sommes << l.texte(QStringLiteral("Checksum"));
        return sommes.join(u',').toStdString();
    }

    void ecrire(const SessionUtilisateur& s) { GetParam().ecrire({db(), s, o_}); }

    Objets o_;
};

// Every right but those that allow the write.
QSet<int> toutSauf(const QList<Droit>& retires) {
    QSet<int> droits;
    for (int code = 1; code < 2000; ++code) droits.insert(code);
    for (Droit d : retires) droits.remove(codeDroit(d));
    return droits;
}

TEST_P(EcrituresSousDroit, SansLeDroitRefuseeEtRienNEstEcrit) {
    const CasEcriture& c = GetParam();
    const std::string avant = empreinte();
    if (!c.droits.isEmpty()) {
        const SessionDroits sansLeDroit(kUtilisateur, toutSauf(c.droits), c.admin);
        EXPECT_THROW(ecrire(sansLeDroit), DroitRefuseException);
        EXPECT_EQ(empreinte(), avant);
    }
    const SessionDroits personne(std::nullopt, toutSauf({}), c.admin);
    EXPECT_THROW(ecrire(personne), DroitRefuseException);
    EXPECT_EQ(empreinte(), avant);
}

TEST_P(EcrituresSousDroit, AvecCeSeulDroitLEcritureSeFait) {
    const CasEcriture& c = GetParam();
    QSet<int> droits;
    if (!c.droits.isEmpty()) droits.insert(codeDroit(c.droits.first()));
    const SessionDroits permis(kUtilisateur, droits, c.admin);
    const std::string avant = empreinte();
    EXPECT_NO_THROW(ecrire(permis));
    EXPECT_NE(empreinte(), avant);
}

ParametresService parametres(const Contexte& c) { return ParametresService(c.db, c.session); }
StockService stock(const Contexte& c) { return StockService(c.db, &c.session); }
Quantite qte(int64_t n) { return Quantite::entiere(n); }

// The write must also report its success: a write that quietly did nothing would pass the checksum
// only by chance.
void exigerVrai(bool fait) {
    if (!fait) throw std::runtime_error("l'écriture n'a pas abouti");
}

const CasEcriture kCas[] = {
    // Print queue
    {"fileSupprimer",
     {Droit::fileImpression},
     [](const Contexte& c) { exigerVrai(FileImpressionService(c.db, c.session).supprimer(c.o.travail)); }},
    {"filePurger",
     {Droit::fileImpression},
     [](const Contexte& c) { FileImpressionService(c.db, c.session).purgerAnciens(); }},
    {"fileEnfiler",
     {},
     [](const Contexte& c) {
         exigerVrai(FileImpressionService(c.db, c.session)
                        .enfiler(QStringLiteral("avoir"), c.o.avoir, QStringLiteral("Moussa"), Montant::unites(2000))
                        .has_value());
     }},
    // Cashing-in and pending sales
    {"encaissementSelectionner",
     {Droit::encaisserVentesEnAttente},
     [](const Contexte& c) {
         exigerVrai(CaisseEncaissementService(c.db, c.session).selectionner(c.o.venteEnAttente).success);
     }},
    {"encaissementDeselectionner",
     {Droit::encaisserVentesEnAttente},
     [](const Contexte& c) { CaisseEncaissementService(c.db, c.session).deselectionner(c.o.venteTenue); }},
    {"encaissementAnnuler",
     {Droit::encaisserVentesEnAttente, Droit::journalCommandes},
     [](const Contexte& c) {
         exigerVrai(CaisseEncaissementService(c.db, c.session).annuler(c.o.venteEnAttente, false).succes);
     }},
    {"journalAnnulerCommande",
     {Droit::journalCommandes, Droit::encaisserVentesEnAttente},
     [](const Contexte& c) {
         exigerVrai(VenteEnAttenteService(c.db, c.session).annulerVenteEnAttente(c.o.venteEnAttente, false).succes);
     }},
    {"produitsDuJour",
     {Droit::venteEncaisser},
     [](const Contexte& c) { exigerVrai(VenteService(c.db, c.session).definirProduitsDuJour({})); }},
    // Clients
    {"clientOuvertALaVente",
     {Droit::venteEncaisser, Droit::encaisserVentesEnAttente, Droit::comptesClients},
     [](const Contexte& c) {
         exigerVrai(ClientsService(c.db, c.session).trouverOuCreerClient(QStringLiteral("Bar Étoile"), {}).id > 0);
     }},
    {"clientNouveau",
     {Droit::comptesClients},
     [](const Contexte& c) {
         exigerVrai(
             ClientsService(c.db, c.session)
                 .saveClient(QStringLiteral("Chez Tanti"), {}, {}, QStringLiteral("ordinaire"), Montant(), std::nullopt)
                 .has_value());
     }},
    {"clientSupprimer",
     {Droit::comptesClients},
     [](const Contexte& c) { exigerVrai(ClientsService(c.db, c.session).supprimerClient(c.o.client)); }},
    // Credit notes and expenses
    {"avoirPayer",
     {Droit::avoirsClients},
     [](const Contexte& c) {
         exigerVrai(
             AvoirsService(c.db, c.session).payerAvoir(c.o.avoir, Montant::unites(500), QStringLiteral("especes"), {}));
     }},
    {"avoirDeclasser",
     {Droit::avoirsClients},
     [](const Contexte& c) {
         exigerVrai(AvoirsService(c.db, c.session).declasserAvoir(c.o.avoir, QStringLiteral("Client parti")));
     },
     true},
    {"avoirCreer",
     {Droit::avoirsClients, Droit::venteEncaisser, Droit::encaisserVentesEnAttente},
     [](const Contexte& c) {
         exigerVrai(AvoirsService(c.db, c.session)
                        .creerAvoir(QStringLiteral("Moussa"), Montant::unites(700), QStringLiteral("Geste"))
                        .has_value());
     }},
    {"depenseComptable",
     {Droit::depensesComptables},
     [](const Contexte& c) {
         DepensesService(c.db, c.session)
             .saveDepense(QDate(2024, 6, 3), QStringLiteral("Glace"), QStringLiteral("Divers"), {},
                          QStringLiteral("comptable"), Montant::unites(300), QStringLiteral("especes"), {});
     }},
    {"depenseSupprimer",
     {Droit::depensesComptables},
     [](const Contexte& c) { DepensesService(c.db, c.session).supprimerDepense(c.o.depense); }},
    {"versementBancaire",
     {Droit::versementBancaire},
     [](const Contexte& c) {
         exigerVrai(VersementBancaireService(c.db, c.session)
                        .saveVersement(c.o.banque, c.o.compte, QDate(2024, 6, 3), Montant::unites(5000),
                                       QStringLiteral("especes"), {}, {})
                        .success);
     }},
    // Register
    {"bloquerCaisse",
     {Droit::arretCaisse},
     [](const Contexte& c) { exigerVrai(CaisseService(c.db, c.session).bloquerCaisse(2).success); }},
    // Settings
    // The other pages' rights write their own columns: none is held on the refused road.
    {"configurationBoutique",
     {Droit::boutiqueInformations, Droit::parametresVente, Droit::parametresStock, Droit::caisses},
     [](const Contexte& c) {
         exigerVrai(parametres(c).sauvegarderConfig(
             parametres(c).getConfig().copyWith({.nom = QStringLiteral("Cave Akwaba")})));
     }},
    {"logo",
     {Droit::boutiqueInformations},
     [](const Contexte& c) { exigerVrai(parametres(c).uploadLogo("png").has_value()); }},
    {"supprimerLogo",
     {Droit::boutiqueInformations},
     [](const Contexte& c) { exigerVrai(parametres(c).supprimerLogo()); }},
    {"posteMaitreSauvegarde",
     {Droit::sauvegarde},
     [](const Contexte& c) { exigerVrai(parametres(c).definirPosteMaitreSauvegarde(QStringLiteral("poste-2"))); }},
    {"nouvelleCaisse",
     {Droit::nouvelleCaisse},
     [](const Contexte& c) {
         exigerVrai(parametres(c).sauvegarderCaisse({0, QStringLiteral("Terrasse"), true}));
     }},
    {"modifierCaisse",
     {Droit::modifierCaisse},
     [](const Contexte& c) {
         exigerVrai(parametres(c).sauvegarderCaisse({2, QStringLiteral("Jardin"), true}));
     }},
    {"activerCaisse",
     {Droit::modifierCaisse},
     [](const Contexte& c) { exigerVrai(parametres(c).toggleActifCaisse(2, false)); }},
    {"emballage",
     {Droit::emballages},
     [](const Contexte& c) {
         Emballage e;
         e.id = c.o.emballage;
         e.nom = QStringLiteral("Palette");
         exigerVrai(parametres(c).sauvegarderEmballage(e));
     }},
    {"supprimerEmballage",
     {Droit::emballages},
     [](const Contexte& c) { exigerVrai(parametres(c).supprimerEmballage(c.o.emballage)); }},
    {"banque",
     {Droit::boutiqueBanques},
     [](const Contexte& c) {
         exigerVrai(parametres(c).sauvegarderBanque({0, QStringLiteral("Orabank"), true}));
     }},
    {"supprimerBanque",
     {Droit::boutiqueBanques},
     [](const Contexte& c) { exigerVrai(parametres(c).supprimerBanque(c.o.banque)); }},
    {"compteBancaire",
     {Droit::boutiqueBanques},
     [](const Contexte& c) {
         exigerVrai(parametres(c).sauvegarderCompteBancaire(
             {c.o.compte, c.o.banque, QStringLiteral("Épargne"), QStringLiteral("TG9"), true}));
     }},
    {"supprimerCompteBancaire",
     {Droit::boutiqueBanques},
     [](const Contexte& c) { exigerVrai(parametres(c).supprimerCompteBancaire(c.o.compte)); }},
    {"codeMobile",
     {Droit::parametresVente},
     [](const Contexte& c) {
         exigerVrai(parametres(c).sauvegarderCodePaiementMobile(
             {0, QStringLiteral("TMoney"), QStringLiteral("*145#"), QString(), true}));
     }},
    {"supprimerCodeMobile",
     {Droit::parametresVente},
     [](const Contexte& c) { exigerVrai(parametres(c).supprimerCodePaiementMobile(c.o.code)); }},
    {"presenceServeur",
     {Droit::presenceServeurs},
     [](const Contexte& c) {
         exigerVrai(parametres(c).marquerPresence(7, QDate(2024, 6, 3), true, QStringLiteral("Dodji")));
     }},
    {"nouveauCompte",
     {Droit::nouvelUtilisateur},
     [](const Contexte& c) {
         Utilisateur u;
         u.nom = QStringLiteral("Mensah");
         u.login = QStringLiteral("mensah");
         u.role = RoleUtilisateur::caissier;
         u.permissions = {codeDroit(Droit::nouvelUtilisateur)};
         exigerVrai(parametres(c).sauvegarderUtilisateur(u, QStringLiteral("123456")));
     }},
    // The waiters' right touches only waiter accounts: none is held on the refused road.
    {"desactiverCompte",
     {Droit::modifierUtilisateur, Droit::serveurs},
     [](const Contexte& c) { exigerVrai(parametres(c).toggleActifUtilisateur(c.o.compteCaissier, false)); }},
    {"supprimerCompte",
     {Droit::supprimerUtilisateur, Droit::serveurs},
     [](const Contexte& c) { exigerVrai(parametres(c).supprimerUtilisateur(c.o.compteCaissier)); }},
    // Staff
    {"salarieCreer",
     {Droit::salariesCreer},
     [](const Contexte& c) {
         EmployeSaisie s;
         s.nom = QStringLiteral("Koffi");
         exigerVrai(EmployesService(c.db, c.session).creerEmploye(s).has_value());
     }},
    {"salarieModifier",
     {Droit::salariesModifier},
     [](const Contexte& c) {
         EmployeSaisie s;
         s.nom = QStringLiteral("Mensah-Ajavon");
         exigerVrai(EmployesService(c.db, c.session).modifierEmploye(c.o.employe, s));
     }},
    {"salarieDesactiver",
     {Droit::salariesActiver},
     [](const Contexte& c) { exigerVrai(EmployesService(c.db, c.session).desactiverEmploye(c.o.employe, false)); }},
    {"salariePrimes",
     {Droit::salariesModifier, Droit::salariesCreer},
     [](const Contexte& c) { exigerVrai(EmployesService(c.db, c.session).definirPrimesEmploye(c.o.employe, {})); }},
    {"sanctionCreer",
     {Droit::sanctionsCreer},
     [](const Contexte& c) {
         exigerVrai(SanctionsService(c.db, c.session)
                        .creerSanction(c.o.employe, std::nullopt, Montant::unites(500), QDate(2024, 6, 3),
                                       QStringLiteral("Retard")));
     }},
    {"avanceComptable",
     {Droit::avancesCreer},
     [](const Contexte& c) {
         exigerVrai(AvancesSalaireService(c.db, c.session)
                        .creerAvance(c.o.employe, Montant::unites(1000), QStringLiteral("comptable"), QDate(2024, 6, 3),
                                     QStringLiteral("Loyer"), QStringLiteral("2024-06")));
     }},
    {"typePrime",
     {Droit::parametresSalaires},
     [](const Contexte& c) {
         exigerVrai(ParametresSalairesService(c.db, c.session)
                        .creerTypePrime(QStringLiteral("Assiduité"), {}, QStringLiteral("fixe"), std::nullopt,
                                        std::nullopt, Montant::unites(1000)));
     }},
    // Suppliers
    {"fournisseurSupprimer",
     {Droit::supprimerFournisseur},
     [](const Contexte& c) { exigerVrai(FournisseurService(c.db, c.session).supprimerFournisseur(c.o.fournisseur)); }},
    {"fournisseurDette",
     {Droit::compteFournisseur},
     [](const Contexte& c) {
         exigerVrai(FournisseurService(c.db, c.session)
                        .saveTransaction(c.o.fournisseur, QStringLiteral("debit"), Montant::unites(9600),
                                         QStringLiteral("Livraison"), {}));
     }},
    // Stock
    {"categorie",
     {Droit::categories},
     [](const Contexte& c) { exigerVrai(stock(c).addCategorie(QStringLiteral("Vins"))); }},
    {"venduAuPoids",
     {Droit::modifierProduit},
     [](const Contexte& c) { exigerVrai(stock(c).setVenduAuPoids(c.o.produit, true)); }},
    {"supprimerProduit",
     {Droit::supprimerProduit},
     [](const Contexte& c) { exigerVrai(stock(c).supprimerProduit(c.o.produit)); }},
    {"retraitDefectueux",
     {Droit::retraitDefectueux},
     [](const Contexte& c) {
         exigerVrai(stock(c).saveMouvement(QStringLiteral("Cassé"), c.o.produit, qte(1)).has_value());
     }},
    {"inventaire",
     {Droit::inventaire},
     [](const Contexte& c) { exigerVrai(stock(c).creerInventaire(QStringLiteral("boutique")).has_value()); }},
    {"transfertMagasin",
     {Droit::transfertMagasin},
     [](const Contexte& c) {
         exigerVrai(stock(c).transfererVersBoutique(QStringLiteral("2024-06-03"), {{c.o.produit, qte(2)}}).success);
     }},
    {"correctionManuelle",
     {Droit::corrections},
     [](const Contexte& c) {
         exigerVrai(
             stock(c)
                 .corrigerStockManuel(QStringLiteral("boutique"), QStringLiteral("Recomptage"), c.o.produit, qte(4))
                 .has_value());
     }},
    {"bonDeCommande",
     {Droit::bonCommande},
     [](const Contexte& c) {
         exigerVrai(stock(c)
                        .saveAppro(c.o.fournisseur, {{c.o.produit, qte(2), Montant::unites(9600)}}, QString())
                        .has_value());
     }},
};

INSTANTIATE_TEST_SUITE_P(Ecritures, EcrituresSousDroit, ::testing::ValuesIn(kCas),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace ecritures_droits_test

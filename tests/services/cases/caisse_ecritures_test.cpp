// The money a register's session counts, written or cancelled on one post while another closes the same
// register: each write is refused with nothing stored, or counted by exactly one closing or by the
// running session, to the FCFA.

#include "services/personnel/avances_salaire_service.h"
#include "core/utils/horloge.h"
#include "services/personnel/salaires_service.h"
#include "services/avoirs_boissons/avoirs_boissons_service.h"
#include "services/depenses/depenses_service.h"
#include "services/vente/vente_service.h"
#include "services/retours/avoirs_service.h"
#include "services/encaissement/caisse_encaissement_service.h"
#include "services/caisse/caisse_service.h"
#include "services/caisse/correction_stock_service.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/clients/clients_service.h"
#include "services/commun/database_service.h"
#include "services/retours/echanges_produits_service.h"
#include "services/journaux/historique_vente_service.h"
#include "services/retours/retour_produit_service.h"
#include "session_de_test.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "platform/dates_stockage.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <array>
#include <atomic>
#include <barrier>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <ostream>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ecritures_caisse {
namespace {

using testsupport::BaseDeDonneesTest;

constexpr qint64 kCaisse = 2;
constexpr qint64 kClient = 5;
constexpr qint64 kEmploye = 1;

// The cashier holds every right the writes below need; the manager closes.
const SessionDeTest& caissier() {
    static const SessionDeTest s{
        1, {101, 104, 106, 110, 111, 112, 116, 117, 1106, 1107, 1310, 1311, 1312, 1314, 1318, 1320}, kCaisse};
    return s;
}
// Another user than the cashiers: his own closing's stock verification is the only one his lock lets pass.
const SessionDeTest& gerant() {
    static const SessionDeTest s{2, {1101, 1102}, kCaisse};
    return s;
}

Quantite q(int n) { return Quantite::entiere(n); }
LigneRetour ligneRetour(qint64 produit, int n, qint64 prix) {
    StockProduit p;
    p.id = produit;
    return {p, q(n), Montant::unites(prix)};
}
LigneEchangeProduit ligneEchange(qint64 produit, int n, qint64 prix) { return {produit, Montant::unites(prix), q(n)}; }

// Register 2, Castel (500) and Whisky (1 500) in plenty, a client, an employee with an advance to repay.
class CaisseEcritures : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (1, 'Castel', 500, 1000), "
            "(2, 'Whisky', 1500, 1000)");
        sql("INSERT INTO clients (id, nom, type_client, solde) VALUES (5, 'Awa', 'standard', 100000)");
        sql("INSERT INTO employes (id, nom, prenom, salaire_base) VALUES (1, 'SOW', 'Fatou', 100000)");
        sql("INSERT INTO avances_salaire (employe_id, montant, type, date_avance, cree_par) "
            "VALUES (1, 40000, 'comptable', CURDATE(), 1)");
        // An earlier closing: the running session starts after it.
        sql("INSERT INTO caisses_arrets (caisse_id, created_at) VALUES (2, NOW() - INTERVAL 1 DAY)");
    }

    // Sum of a stored column over the register's active closings.
    Montant cloture(const char* colonne) {
        return Montant::lireOuZero(
            valeur(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM caisses_arrets WHERE caisse_id = 2 "
                                  "AND COALESCE(statut, 'actif') <> 'annule'")
                       .arg(QLatin1String(colonne))));
    }
    // The start of a fresh second on the server: what follows shares that second.
    bool debutDeSeconde() {
        return testsupport::attendre([&] { return valeur("SELECT MICROSECOND(NOW(6)) < 200000") == "1"; });
    }
    Montant montantDe(const char* requete) { return Montant::lireOuZero(valeur(QString::fromUtf8(requete))); }
    // Rows are stamped to the second: a round starts once the latest closing's second is over.
    bool apresLaSecondeDeLArret() {
        return testsupport::attendre(
            [&] { return compter("caisses_arrets", "caisse_id = 2 AND created_at >= NOW()") == 0; }, 3000);
    }
    // The manager locks, reads, stores and releases a closing of the register.
    bool fermer() {
        CaisseService s(db(), gerant());
        if (!s.bloquerCaisse(kCaisse).success) return false;
        const auto d = s.getCaisseArret(kCaisse);
        const bool ok = d && s.fermerCaisseArret(kCaisse, "Caisse 1", *d, {}, {}, {}, {}).success;
        s.debloquerCaisse(kCaisse);
        return ok;
    }
};

// One write or cancellation: what it moves, where the closing stores it, and how it is done.
struct CasCourse {
    const char* nom;
    qint64 montant;       // added to the session by a success (negative: taken off by a cancellation)
    const char* colonne;  // the stored closing's column (nothing: no closing counts it)
    Montant (*enCours)(const CaisseArretData&);  // the running session's figure
    const char* vivants;                         // what the session must count, read from the rows themselves
    // Before each round, on the test's post: the row a cancellation cancels (nothing for a write).
    std::function<std::optional<qint64>(DatabaseService&)> preparer;
    // On the racing post: true when done, false or CaisseVerrouilleeException when refused.
    std::function<bool(DatabaseService&, std::optional<qint64>)> ecrire;
};
void PrintTo(const CasCourse& c, std::ostream* os) { *os << c.nom; }

const char* const kRetoursEspeces =
    "SELECT COALESCE(SUM(montant), 0) FROM retour_produit WHERE mode_remboursement = 'especes' "
    "AND COALESCE(statut, 'valide') <> 'annule'";
const char* const kAjoutsEspeces =
    "SELECT (SELECT COALESCE(SUM(montant), 0) FROM echanges_produits_reglements WHERE mode_paiement = 'especes') + "
    "(SELECT COALESCE(SUM(montant), 0) FROM avoirs_boissons_echange_reglements WHERE mode_paiement = 'especes')";
const char* const kRetoursEchangeEspeces =
    "SELECT (SELECT COALESCE(SUM(montant), 0) FROM echanges_produits_remboursements WHERE mode_paiement = 'especes') "
    "+ (SELECT COALESCE(SUM(montant), 0) FROM avoirs_boissons_echange_remboursements WHERE mode_paiement = "
    "'especes')";
const char* const kPaiementsEncaissement =
    "SELECT COALESCE(SUM(p.montant_paye), 0) FROM paiements p JOIN folios f ON f.id = p.folio_id "
    "WHERE f.statut <> 'annule'";

std::optional<qint64> retourEspeces(DatabaseService& base) {
    return RetourProduitService(base, caissier(), Horloge::systeme())
        .saveRetour(std::nullopt, QDate::currentDate(), {ligneRetour(1, 1, 500)}, "especes", "", {}, "");
}
std::optional<qint64> encaissement(DatabaseService& base, qint64 vente) {
    EncaissementGroupe g;
    g.venteIds = {vente};
    g.montantEspeces = g.montantPaye = Montant::unites(1000);
    return CaisseEncaissementService(base, caissier()).encaisserGroupe(g);
}
qint64 venteEnAttente(DatabaseService& base) {
    return qint64(base.query("INSERT INTO folios (type_folio, statut, caisse_id, montant_total, cree_par) "
                             "VALUES ('commande', 'en_attente', 2, 1000, 1)")
                      .dernierId);
}
qint64 dernierId(DatabaseService& base, const char* table) {
    return base.query(QStringLiteral("SELECT MAX(id) AS id FROM %1").arg(QLatin1String(table)))
        .lignes.first()
        .entier(QStringLiteral("id"));
}
bool venteEspeces(DatabaseService& base) {
    StockProduit castel;
    castel.id = 1;
    castel.nom = QStringLiteral("Castel");
    VenteDirecte v;
    v.lignes = {{castel, q(1), Montant::unites(500)}};
    v.montantEspeces = v.montantPaye = Montant::unites(500);
    return VenteService(base, caissier()).saveVente(v).has_value();
}
std::optional<qint64> depenseCaisse(DatabaseService& base) {
    DepensesService(base, caissier(), Horloge::systeme())
        .saveDepense(QDate::currentDate(), "Glace", "Divers", "", "caisse", Montant::unites(300), "especes", "");
    return dernierId(base, "depenses");
}
const char* const kDepenseCouverte =
    "Cette dépense a déjà été prise en compte par un arrêt de caisse, elle ne peut plus être supprimée.";
// A deletion answers nothing: a refusal other than the lock is its "already covered" sentence.
bool supprimerDepense(DatabaseService& base, qint64 id) {
    try {
        DepensesService(base, caissier(), Horloge::systeme()).supprimerDepense(id);
        return true;
    } catch (const CaisseVerrouilleeException&) {
        throw;
    } catch (const ErreurMetier& e) {
        if (e.message() == QString::fromUtf8(kDepenseCouverte)) return false;
        throw;
    }
}
NouveauPaiement salaire() {
    NouveauPaiement p;
    p.employeId = kEmploye;
    p.periode = "2026-03";
    p.salaireBase = Montant::unites(1000);
    p.datePaiement = QDate::currentDate();
    return p;
}
std::optional<qint64> paiementSalaire(DatabaseService& base) {
    SalairesService(base, caissier()).creerPaiement(salaire());
    return dernierId(base, "salaires_paiements");
}
const char* const kSalairesPayes = "SELECT COALESCE(SUM(montant_net), 0) FROM salaires_paiements";
const char* const kDepensesEspeces =
    "SELECT COALESCE(SUM(montant), 0) FROM depenses WHERE type = 'caisse' AND mode_reglement = 'especes'";

const CasCourse kCas[] = {
    {"RetourEspeces", 500, "retours_produits_especes",
     [](const CaisseArretData& d) { return d.retoursProduitsEspeces; }, kRetoursEspeces, nullptr,
     [](DatabaseService& b, auto) { return retourEspeces(b).has_value(); }},
    {"AnnulationDeRetour", -500, "retours_produits_especes",
     [](const CaisseArretData& d) { return d.retoursProduitsEspeces; }, kRetoursEspeces, retourEspeces,
     [](DatabaseService& b, std::optional<qint64> id) {
         return RetourProduitService(b, caissier(), Horloge::systeme()).annulerRetour(*id).succes;
     }},
    {"NouvelAvoir", 700, "avoirs_crees", [](const CaisseArretData& d) { return d.avoirsCrees; },
     "SELECT COALESCE(SUM(montant), 0) FROM avoirs WHERE caisse_id = 2", nullptr,
     [](DatabaseService& b, auto) {
         return AvoirsService(b, caissier(), Horloge::systeme())
             .creerAvoir("Moussa", Montant::unites(700), "")
             .has_value();
     }},
    {"PaiementDAvoir", 400, "avoirs_payes_especes", [](const CaisseArretData& d) { return d.avoirsPayesEspeces; },
     "SELECT COALESCE(SUM(montant), 0) FROM avoirs_paiements WHERE mode_paiement = 'especes'",
     [](DatabaseService& b) -> std::optional<qint64> {
         // A credit note of no register: only its payout moves this session.
         return qint64(b.query("INSERT INTO avoirs (client_nom, montant) VALUES ('Moussa', 400)").dernierId);
     },
     [](DatabaseService& b, std::optional<qint64> id) {
         return AvoirsService(b, caissier(), Horloge::systeme()).payerAvoir(*id, Montant::unites(400), "especes", "");
     }},
    {"EchangeProduitRecu", 1000, "echange_ajout_especes",
     [](const CaisseArretData& d) { return d.echangeAjoutEspeces; }, kAjoutsEspeces, nullptr,
     [](DatabaseService& b, auto) {
         return EchangesProduitsService(b, caissier())
             .echangerProduits("", {ligneEchange(1, 1, 500)}, {ligneEchange(2, 1, 1500)},
                               {{"especes", Montant::unites(1000)}}, false)
             .has_value();
     }},
    {"EchangeProduitRembourse", 500, "echange_retour_especes",
     [](const CaisseArretData& d) { return d.echangeRetourEspeces; }, kRetoursEchangeEspeces, nullptr,
     [](DatabaseService& b, auto) {
         return EchangesProduitsService(b, caissier())
             .echangerProduits("", {ligneEchange(2, 1, 1500)}, {ligneEchange(1, 2, 500)},
                               {{"especes", Montant::unites(500)}}, false)
             .has_value();
     }},
    {"EchangeDeConsignation", 1000, "echange_ajout_especes",
     [](const CaisseArretData& d) { return d.echangeAjoutEspeces; }, kAjoutsEspeces,
     [](DatabaseService& b) -> std::optional<qint64> {
         const auto c = AvoirsBoissonsService(b, caissier(), Horloge::systeme())
                            .creerConsignation("Awa", {{1, Montant::unites(500), q(1)}}, "");
         return c ? std::optional(c->lignes.first().id) : std::nullopt;
     },
     [](DatabaseService& b, std::optional<qint64> ligne) {
         const qint64 cons = b.query("SELECT consignation_id FROM avoirs_boissons WHERE id = :id", {{"id", *ligne}})
                                 .lignes.first()
                                 .entier(QStringLiteral("consignation_id"));
         return AvoirsBoissonsService(b, caissier(), Horloge::systeme())
             .echangerLignes(cons, {{2, Montant::unites(1500), q(1)}}, {{*ligne, q(1)}},
                             {{"especes", Montant::unites(1000)}}, false)
             .has_value();
     }},
    {"VersementClient", 1000, "sys_especes", [](const CaisseArretData& d) { return d.sysEspeces(); },
     "SELECT COALESCE(SUM(montant), 0) FROM versements_client WHERE mode_paiement = 'especes'", nullptr,
     [](DatabaseService& b, auto) {
         return ClientsService(b, caissier()).saveVersement(kClient, Montant::unites(1000), "especes", "");
     }},
    {"EncaissementEnAttente", 1000, "sys_especes", [](const CaisseArretData& d) { return d.sysEspeces(); },
     kPaiementsEncaissement, [](DatabaseService& b) -> std::optional<qint64> { return venteEnAttente(b); },
     [](DatabaseService& b, std::optional<qint64> vente) { return encaissement(b, *vente).has_value(); }},
    {"AnnulationDEncaissement", -1000, "sys_especes", [](const CaisseArretData& d) { return d.sysEspeces(); },
     kPaiementsEncaissement, [](DatabaseService& b) { return encaissement(b, venteEnAttente(b)); },
     [](DatabaseService& b, std::optional<qint64> id) {
         return HistoriqueVenteService(b, caissier(), Horloge::systeme()).annulerEncaissement(*id).succes;
     }},
    {"AvanceEnCaisse", 500, "avances_salaire_caisse", [](const CaisseArretData& d) { return d.avancesSalaireCaisse; },
     "SELECT COALESCE(SUM(montant), 0) FROM avances_salaire WHERE type = 'caisse'", nullptr,
     [](DatabaseService& b, auto) {
         AvancesSalaireService(b, caissier())
             .creerAvance(kEmploye, Montant::unites(500), "caisse", QDate::currentDate(), "", "");
         return true;
     }},
    {"AnnulationDAvance", -500, "avances_salaire_caisse",
     [](const CaisseArretData& d) { return d.avancesSalaireCaisse; },
     "SELECT COALESCE(SUM(montant), 0) FROM avances_salaire WHERE type = 'caisse'",
     [](DatabaseService& b) -> std::optional<qint64> {
         AvancesSalaireService(b, caissier())
             .creerAvance(kEmploye, Montant::unites(500), "caisse", QDate::currentDate(), "", "");
         return dernierId(b, "avances_salaire");
     },
     [](DatabaseService& b, std::optional<qint64> id) {
         return AvancesSalaireService(b, caissier()).annulerAvance(*id).succes;
     }},
    {"RemboursementEnCaisse", 100, "remboursements_avance_caisse",
     [](const CaisseArretData& d) { return d.remboursementsAvanceCaisse; },
     "SELECT COALESCE(SUM(montant), 0) FROM remboursements_avance WHERE type = 'caisse'", nullptr,
     [](DatabaseService& b, auto) {
         AvancesSalaireService(b, caissier())
             .creerRemboursement(kEmploye, Montant::unites(100), "caisse", QDate::currentDate(), "");
         return true;
     }},
    {"AnnulationDeRemboursement", -100, "remboursements_avance_caisse",
     [](const CaisseArretData& d) { return d.remboursementsAvanceCaisse; },
     "SELECT COALESCE(SUM(montant), 0) FROM remboursements_avance WHERE type = 'caisse'",
     [](DatabaseService& b) -> std::optional<qint64> {
         AvancesSalaireService(b, caissier())
             .creerRemboursement(kEmploye, Montant::unites(100), "caisse", QDate::currentDate(), "");
         return dernierId(b, "remboursements_avance");
     },
     [](DatabaseService& b, std::optional<qint64> id) {
         return AvancesSalaireService(b, caissier()).annulerRemboursement(*id).succes;
     }},
    {"Vente", 500, "sys_especes", [](const CaisseArretData& d) { return d.sysEspeces(); }, kPaiementsEncaissement,
     nullptr, [](DatabaseService& b, auto) { return venteEspeces(b); }},
    {"DepenseDeCaisse", 300, "depenses_caisse", [](const CaisseArretData& d) { return d.depensesCaisse; },
     kDepensesEspeces, nullptr, [](DatabaseService& b, auto) { return depenseCaisse(b).has_value(); }},
    {"SuppressionDeDepense", -300, "depenses_caisse", [](const CaisseArretData& d) { return d.depensesCaisse; },
     kDepensesEspeces, depenseCaisse,
     [](DatabaseService& b, std::optional<qint64> id) { return supprimerDepense(b, *id); }},
    {"PaiementDeSalaire", 1000, nullptr, nullptr, kSalairesPayes, nullptr,
     [](DatabaseService& b, auto) { return paiementSalaire(b).has_value(); }},
    {"AnnulationDePaiementDeSalaire", -1000, nullptr, nullptr, kSalairesPayes, paiementSalaire,
     [](DatabaseService& b, std::optional<qint64> id) {
         return SalairesService(b, caissier()).annulerPaiement(*id).succes;
     }},
};

class CourseAvecLArret : public CaisseEcritures, public ::testing::WithParamInterface<CasCourse> {};

TEST_P(CourseAvecLArret, RefuseeOuCompteeUneFois) {
    const CasCourse& cas = GetParam();
    constexpr int kTours = 12;
    DatabaseService posteB;
    posteB.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(posteB.estConnecte());
    int faites = 0, refusees = 0;
    for (int tour = 0; tour < kTours; ++tour) {
        ASSERT_TRUE(apresLaSecondeDeLArret()) << "tour " << tour;
        std::optional<qint64> cible;
        if (cas.preparer) {
            cible = cas.preparer(db());
            ASSERT_TRUE(cible) << "tour " << tour;
        }
        const Montant avant = montantDe(cas.vivants);
        std::atomic<bool> arrete{false}, fait{false}, autre{false};
        std::barrier depart(2);
        std::thread a([&] {
            CaisseService s(db(), gerant());
            depart.arrive_and_wait();
            if (!s.bloquerCaisse(kCaisse).success) return;
            const auto d = s.getCaisseArret(kCaisse);
            arrete = d && s.fermerCaisseArret(kCaisse, "Caisse 1", *d, {}, {}, {}, {}).success;
            s.debloquerCaisse(kCaisse);
        });
        std::thread b([&] {
            depart.arrive_and_wait();
            try {
                fait = cas.ecrire(posteB, cible);
            } catch (const CaisseVerrouilleeException&) {
            } catch (...) {
                autre = true;
            }
        });
        a.join();
        b.join();
        // Under the lock nothing moves: the closing always stores the totals it read.
        ASSERT_TRUE(arrete) << "tour " << tour;
        ASSERT_FALSE(autre) << "tour " << tour;
        const Montant apres = montantDe(cas.vivants);
        ASSERT_EQ(apres, fait ? avant + Montant::unites(cas.montant) : avant) << "tour " << tour;
        (fait ? faites : refusees) += 1;
        if (!cas.colonne) continue;
        const auto enCours = CaisseLecture(db()).getCaisseArret(kCaisse);
        ASSERT_TRUE(enCours) << "tour " << tour;
        ASSERT_EQ(cloture(cas.colonne) + cas.enCours(*enCours), apres) << "tour " << tour;
    }
    // Both roads are taken over the rounds.
    RecordProperty("faites", faites);
    RecordProperty("refusees", refusees);
}

INSTANTIATE_TEST_SUITE_P(Cas, CourseAvecLArret, ::testing::ValuesIn(kCas),
                         [](const auto& info) { return std::string(info.param.nom); });

// The lock is taken after the write's early check and before its transaction reads the register: the
// transaction waits for the lock to be committed, then refuses, and nothing is stored.
class VerrouPendantLEcriture : public CaisseEcritures, public ::testing::WithParamInterface<CasCourse> {};

TEST_P(VerrouPendantLEcriture, RefuseeSansRienEcrire) {
    const CasCourse& cas = GetParam();
    const std::optional<qint64> cible = cas.preparer ? cas.preparer(db()) : std::nullopt;
    ASSERT_TRUE(!cas.preparer || cible);
    ASSERT_TRUE(apresLaSecondeDeLArret());
    const Montant avant = montantDe(cas.vivants);
    DatabaseService posteB;
    posteB.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(posteB.estConnecte());
    const qint64 connexionB = posteB.query("SELECT CONNECTION_ID() AS id").lignes.first().entier("id");
    // The racing post's connection stands in the register's share-mode read, waiting for the lock.
    const QString kAttente = QStringLiteral(
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = :id AND INFO LIKE '%LOCK IN SHARE MODE%'");
    // A closing post's lock, not committed yet: every other reader still sees the register free.
    const auto cloture = testsupport::connexionRoot();
    cloture->executer(QStringLiteral("USE `%1`").arg(testsupport::baseDeTest()));
    cloture->executer("START TRANSACTION");
    cloture->executer("UPDATE caisses SET verrouillee_par = 1, verrouillee_depuis = NOW() WHERE id = 2");
    std::atomic<int> issue{0};  // 1 done, 2 refused (a cancellation answers false), 3 anything else
    std::jthread b([&] {
        try {
            issue = cas.ecrire(posteB, cible) ? 1 : 2;
        } catch (const CaisseVerrouilleeException&) {
            issue = 2;
        } catch (...) {
            issue = 3;
        }
    });
    const bool enAttente = testsupport::attendre([&] {
        return valeur(kAttente, {{"id", connexionB}}) != "0" || issue != 0;
    });
    cloture->executer("COMMIT");
    b.join();
    EXPECT_TRUE(enAttente);
    EXPECT_EQ(issue, 2);
    EXPECT_EQ(montantDe(cas.vivants), avant);
}

INSTANTIATE_TEST_SUITE_P(Cas, VerrouPendantLEcriture, ::testing::ValuesIn(kCas),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- session boundaries

TEST_F(CaisseEcritures, LaSecondeDeLArretEstLaSienne) {
    AvancesSalaireService avances(db(), caissier());
    const auto avance = [&] {
        avances.creerAvance(kEmploye, Montant::unites(500), "caisse", QDate::currentDate(), "", "");
        return true;
    };
    auto fermer = [&] {
        CaisseService s(db(), gerant());
        if (!s.bloquerCaisse(kCaisse).success) return false;
        const auto d = s.getCaisseArret(kCaisse);
        const bool ok = d && s.fermerCaisseArret(kCaisse, "Caisse 1", *d, {}, {}, {}, {}).success;
        s.debloquerCaisse(kCaisse);
        return ok;
    };

    // Recorded in the closing's second, before it: counted by that closing, and covered.
    ASSERT_TRUE(debutDeSeconde());
    ASSERT_TRUE(avance());
    ASSERT_TRUE(fermer());
    ASSERT_EQ(valeur("SELECT COUNT(*) FROM avances_salaire a JOIN caisses_arrets c ON c.created_at = a.created_at "
                     "WHERE a.type = 'caisse'"),
              "1");  // the same second indeed
    EXPECT_EQ(cloture("avances_salaire_caisse"), Montant::unites(500));
    const qint64 premiere = dernierId(db(), "avances_salaire");
    // Nothing moves in the closing's second; after it, the advance is the closing's.
    EXPECT_FALSE(avances.annulerAvance(premiere).succes);
    ASSERT_TRUE(apresLaSecondeDeLArret());
    const ResultatAnnulation couverte = avances.annulerAvance(premiere);
    EXPECT_FALSE(couverte.succes);
    EXPECT_EQ(couverte.message.value_or(""),
              "Cette opération a déjà été prise en compte par un arrêt de caisse, elle ne peut plus être annulée.");

    // Asked in the closing's second, after it: refused as the lock refuses, nothing stored.
    ASSERT_TRUE(debutDeSeconde());
    ASSERT_TRUE(fermer());
    EXPECT_THROW(avance(), CaisseVerrouilleeException);
    EXPECT_EQ(compter("avances_salaire", "type = 'caisse'"), 1);

    // The next second belongs to the next session: counted there, and it can still be cancelled.
    ASSERT_TRUE(apresLaSecondeDeLArret());
    ASSERT_TRUE(avance());
    const auto d = CaisseLecture(db()).getCaisseArret(kCaisse);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->avancesSalaireCaisse, Montant::unites(500));
    EXPECT_TRUE(avances.annulerAvance(dernierId(db(), "avances_salaire")).succes);
    EXPECT_EQ(cloture("avances_salaire_caisse"), Montant::unites(500));
}

// Each write and cancellation against the closing's second: before the closing in that second, it is the
// closing's; asked after it in that second, it is refused with nothing stored; the next second is the next
// session's, and a cancellation of what the closing counted is refused as covered.
class LaSecondeDeLArretEstLaSienne : public CaisseEcritures, public ::testing::WithParamInterface<CasCourse> {
protected:
    // The stored closings and the running session count what the rows hold.
    void equilibre(const CasCourse& cas, const char* etape) {
        if (!cas.colonne) return;
        const auto d = CaisseLecture(db()).getCaisseArret(kCaisse);
        ASSERT_TRUE(d) << etape;
        EXPECT_EQ(cloture(cas.colonne) + cas.enCours(*d), montantDe(cas.vivants)) << etape;
    }
    static bool refusee(const CasCourse& cas, std::optional<qint64> cible) {
        try {
            return !cas.ecrire(db(), cible);
        } catch (const CaisseVerrouilleeException&) {
            return true;
        }
    }
};

TEST_P(LaSecondeDeLArretEstLaSienne, AvantApresEtSecondeSuivante) {
    const CasCourse& cas = GetParam();
    const auto preparer = [&] { return cas.preparer ? cas.preparer(db()) : std::nullopt; };

    // Done in the closing's second, before it: counted by that closing, nothing left to the session.
    std::optional<qint64> cible = preparer();
    ASSERT_TRUE(!cas.preparer || cible);
    ASSERT_TRUE(debutDeSeconde());
    const QString seconde = valeur("SELECT NOW()");
    const Montant avant = montantDe(cas.vivants);
    ASSERT_TRUE(cas.ecrire(db(), cible));
    ASSERT_TRUE(fermer());
    ASSERT_EQ(compter("caisses_arrets", "created_at = :s", {{"s", seconde}}), 1);  // the same second indeed
    EXPECT_EQ(montantDe(cas.vivants), avant + Montant::unites(cas.montant));
    if (cas.colonne) {
        const auto d = CaisseLecture(db()).getCaisseArret(kCaisse);
        ASSERT_TRUE(d);
        EXPECT_EQ(cas.enCours(*d), Montant());
    }
    equilibre(cas, "avant l'arrêt");

    // Asked in the closing's second, after it: refused, nothing stored.
    ASSERT_TRUE(apresLaSecondeDeLArret());
    const std::optional<qint64> couverte = preparer();
    ASSERT_TRUE(!cas.preparer || couverte);
    const Montant avantRefus = montantDe(cas.vivants);
    ASSERT_TRUE(debutDeSeconde());
    ASSERT_TRUE(fermer());
    EXPECT_TRUE(refusee(cas, couverte));
    ASSERT_EQ(compter("caisses_arrets", "created_at = NOW()"), 1);  // still that second
    EXPECT_EQ(montantDe(cas.vivants), avantRefus);
    equilibre(cas, "dans la seconde de l'arrêt");

    // The next second belongs to the next session.
    ASSERT_TRUE(apresLaSecondeDeLArret());
    if (cas.preparer) {
        EXPECT_TRUE(refusee(cas, couverte)) << "déjà compté par l'arrêt";
    }
    cible = preparer();
    ASSERT_TRUE(!cas.preparer || cible);
    const Montant avantSuivante = montantDe(cas.vivants);
    ASSERT_TRUE(cas.ecrire(db(), cible));
    EXPECT_EQ(montantDe(cas.vivants), avantSuivante + Montant::unites(cas.montant));
    equilibre(cas, "seconde suivante");
}

std::vector<CasCourse> casDeLaSeconde() {
    std::vector<CasCourse> v;
    for (const CasCourse& c : kCas)
        for (const char* nom : {"Vente", "DepenseDeCaisse", "SuppressionDeDepense", "PaiementDeSalaire",
                                "AnnulationDePaiementDeSalaire", "RetourEspeces"})
            if (std::string(c.nom) == nom) v.push_back(c);
    return v;
}
INSTANTIATE_TEST_SUITE_P(Cas, LaSecondeDeLArretEstLaSienne, ::testing::ValuesIn(casDeLaSeconde()),
                         [](const auto& info) { return std::string(info.param.nom); });

// A post whose clock runs ahead of the server's or behind it: the return is stamped by the server, so a
// return recorded just before a closing is that closing's alone, and one recorded just after it is the
// next session's.
class RetourEtHorlogeDuPoste : public CaisseEcritures, public ::testing::WithParamInterface<int> {};

TEST_P(RetourEtHorlogeDuPoste, CompteUneSeuleFois) {
    ASSERT_TRUE(fermer());
    ASSERT_TRUE(apresLaSecondeDeLArret());
    const QDateTime serveur = QDateTime::fromString(valeur("SELECT NOW()"), datesstockage::kInstant);
    ASSERT_TRUE(serveur.isValid());
    const HorlogeFixe horloge(serveur.addSecs(GetParam()));
    RetourProduitService retours(db(), caissier(), horloge);
    const auto groupe =
        retours.saveRetour(std::nullopt, horloge.maintenant().date(), {ligneRetour(1, 1, 500)}, "especes", "", {}, "");
    ASSERT_TRUE(groupe);
    auto d = CaisseLecture(db()).getCaisseArret(kCaisse);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->retoursProduitsEspeces, Montant::unites(500));
    ASSERT_TRUE(fermer());
    EXPECT_EQ(cloture("retours_produits_especes"), Montant::unites(500));
    d = CaisseLecture(db()).getCaisseArret(kCaisse);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->retoursProduitsEspeces, Montant());
    // Counted by that closing: no longer cancellable.
    EXPECT_FALSE(retours.annulerRetour(*groupe).succes);
}

INSTANTIATE_TEST_SUITE_P(Decalages, RetourEtHorlogeDuPoste, ::testing::Values(5, -5), [](const auto& info) {
    return info.param > 0 ? std::string("EnAvance") : std::string("EnRetard");
});

// A return dated to an earlier day keeps that day; a cash refund dated at or before the register's last
// closing would be counted by no session, so that day is refused. A refund to the account is no cash.
TEST_F(CaisseEcritures, UnRemboursementEnEspecesNeSeDatePasAvantLeDernierArret) {
    sql("DELETE FROM caisses_arrets");
    sql("INSERT INTO caisses_arrets (caisse_id, created_at) VALUES (2, '2026-03-01 15:00:00')");
    HorlogeFixe horloge(QDateTime(QDate(2026, 3, 2), QTime(15, 0)));
    RetourProduitService retours(db(), caissier(), horloge);
    const QDate veille(2026, 3, 1);
    try {
        retours.saveRetour(std::nullopt, veille, {ligneRetour(1, 1, 500)}, "especes", "", {}, "");
        ADD_FAILURE() << "un remboursement daté de l'arrêt est accepté";
    } catch (const RetourRefuseException& e) {
        EXPECT_EQ(e.message(),
                  "La caisse a été arrêtée le 01/03/2026 à 15:00:00 : un remboursement en espèces ne "
                  "peut plus être daté avant cet arrêt. Choisissez une date postérieure.");
    }
    EXPECT_EQ(compter("retour_produit"), 0);
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = 1"), "1000.000");
    ASSERT_TRUE(retours.saveRetour(kClient, veille, {ligneRetour(1, 1, 500)}, "compte", "", {}, ""));

    // One second after the closing: kept on its day, counted by the running session, cancellable.
    sql("UPDATE caisses_arrets SET created_at = '2026-03-01 14:59:59'");
    const auto groupe = retours.saveRetour(std::nullopt, veille, {ligneRetour(1, 1, 500)}, "especes", "", {}, "");
    ASSERT_TRUE(groupe);
    EXPECT_EQ(valeur("SELECT created_at FROM retour_produit WHERE id = :g", {{"g", *groupe}}), "2026-03-01 15:00:00");
    const auto d = CaisseLecture(db()).getCaisseArret(kCaisse);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->retoursProduitsEspeces, Montant::unites(500));
    EXPECT_TRUE(retours.annulerRetour(*groupe).succes);
}

// ---------------------------------------------------------------- the server's clock behind the latest closing

const QString kHorlogeEnRetard = QStringLiteral("L'horloge du serveur est en retard sur le dernier arrêt de caisse (");

// The server's clock stepped back behind the register's latest closing (a closing stamped a few seconds
// ahead of its now): each write and cancellation of the gate is refused with the clock's sentence, and
// nothing is stored.
class HorlogeDuServeurEnRetard : public CaisseEcritures, public ::testing::WithParamInterface<CasCourse> {};

TEST_P(HorlogeDuServeurEnRetard, RefuseeSansRienEcrire) {
    const CasCourse& cas = GetParam();
    const std::optional<qint64> cible = cas.preparer ? cas.preparer(db()) : std::nullopt;
    ASSERT_TRUE(!cas.preparer || cible);
    sql("INSERT INTO caisses_arrets (caisse_id, created_at) VALUES (2, NOW() + INTERVAL 20 SECOND)");
    const Montant avant = montantDe(cas.vivants);
    const qint64 lignes = compter("folios") + compter("avoirs") + compter("paiements");
    try {
        EXPECT_FALSE(cas.ecrire(db(), cible));
    } catch (const CaisseVerrouilleeException& e) {
        EXPECT_TRUE(e.message().startsWith(kHorlogeEnRetard)) << e.message().toStdString();
    }
    EXPECT_EQ(montantDe(cas.vivants), avant);
    EXPECT_EQ(compter("folios") + compter("avoirs") + compter("paiements"), lignes);
}

INSTANTIATE_TEST_SUITE_P(Cas, HorlogeDuServeurEnRetard, ::testing::ValuesIn(kCas),
                         [](const auto& info) { return std::string(info.param.nom); });

// At the boundary: a closing one second ahead of the server's now refuses with the clock's sentence (and
// the till's early check says it before a card is charged); one in this very second refuses as the
// closing's second does; one a second behind lets the write through.
TEST_F(CaisseEcritures, HorlogeDuServeurALaSecondeDuDernierArret) {
    AvancesSalaireService avances(db(), caissier());
    const auto refus = [&]() -> QString {
        try {
            avances.creerAvance(kEmploye, Montant::unites(500), "caisse", QDate::currentDate(), "", "");
            return {};
        } catch (const CaisseVerrouilleeException& e) {
            return e.message();
        }
    };
    sql("DELETE FROM caisses_arrets");
    const qint64 arret = qint64(sql("INSERT INTO caisses_arrets (caisse_id, created_at) VALUES (2, NOW())").dernierId);
    const auto dater = [&](const char* decalage) {
        sql(QStringLiteral("UPDATE caisses_arrets SET created_at = NOW() + INTERVAL %1 SECOND WHERE id = :id")
                .arg(QLatin1String(decalage)),
            {{"id", arret}});
    };

    ASSERT_TRUE(debutDeSeconde());
    dater("1");
    const QString heure = valeur(
        "SELECT DATE_FORMAT(created_at, '%d/%m/%Y à %H:%i:%s') FROM caisses_arrets WHERE id = :id", {{"id", arret}});
    const QString attendu = kHorlogeEnRetard + heure +
                            QStringLiteral(
                                ") : rien ne peut être enregistré sur cette caisse avant cette heure. "
                                "Faites remettre le serveur à l'heure, puis réessayez.");
    EXPECT_EQ(refus(), attendu);
    EXPECT_EQ(CaisseLecture(db()).caisseVerrouilleeMessage(kCaisse).value_or(QString()), attendu);

    ASSERT_TRUE(debutDeSeconde());
    dater("0");
    EXPECT_EQ(refus(), caisse::texteVerrou(QString()));

    ASSERT_TRUE(debutDeSeconde());
    dater("-1");
    EXPECT_EQ(refus(), QString());
    EXPECT_FALSE(CaisseLecture(db()).caisseVerrouilleeMessage(kCaisse));
    EXPECT_EQ(compter("avances_salaire", "type = 'caisse'"), 1);
}

// ---------------------------------------------------------------- the change a walk-in leaves

// A walk-in who overpays and leaves the change with the shop, at the till or at the cashing-in: the
// payment and its credit note are one transaction. Each gives its payment folio.
struct CasMonnaie {
    const char* nom;
    std::function<std::optional<qint64>(DatabaseService&)> payer;
};
void PrintTo(const CasMonnaie& c, std::ostream* os) { *os << c.nom; }

const CasMonnaie kMonnaie[] = {
    {"Vente",
     [](DatabaseService& b) -> std::optional<qint64> {
         StockProduit castel;
         castel.id = 1;
         castel.nom = QStringLiteral("Castel");
         VenteDirecte v;
         v.lignes = {{castel, q(2), Montant::unites(500)}};
         v.montantEspeces = v.montantPaye = Montant::unites(1500);
         v.versCompte = Montant::unites(500);
         v.avoirMonnaie = AvoirMonnaie{QStringLiteral("Moussa"), Montant::unites(500), std::nullopt};
         const auto r = VenteService(b, caissier()).saveVente(v);
         return r ? std::optional(r->encaissementId) : std::nullopt;
     }},
    {"Encaissement",
     [](DatabaseService& b) -> std::optional<qint64> {
         EncaissementGroupe g;
         g.venteIds = {venteEnAttente(b)};
         g.clientNom = QStringLiteral("Moussa");
         g.montantEspeces = g.montantPaye = Montant::unites(1500);
         g.versCompte = Montant::unites(500);
         const ResultatEncaissement r = CaisseEncaissementService(b, caissier()).encaisser(g, Horloge::systeme());
         if (r.id && !r.avoir) throw std::runtime_error("encaissement sans son avoir");
         return r.id;
     }},
};

class AvoirDeMonnaie : public CaisseEcritures, public ::testing::WithParamInterface<CasMonnaie> {};

TEST_P(AvoirDeMonnaie, EcritAvecSonPaiement) {
    const auto folio = GetParam().payer(db());
    ASSERT_TRUE(folio);
    EXPECT_EQ(valeur("SELECT CONCAT(CAST(montant AS SIGNED), '|', motif, '|', folio_id, '|', client_nom, '|', "
                     "caisse_id) FROM avoirs"),
              QStringLiteral("500|Trop perçu — vente N°%1|%1|Moussa|2").arg(*folio));
    const auto d = CaisseLecture(db()).getCaisseArret(kCaisse);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->avoirsCrees, Montant::unites(500));
}

// The note's write refused by the server: neither the payment nor the note is stored.
TEST_P(AvoirDeMonnaie, RefuseSansRienLaisser) {
    sql("CREATE TRIGGER avoir_refuse BEFORE INSERT ON avoirs FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus de test'");
    const auto retirer = qScopeGuard([this] { sql("DROP TRIGGER IF EXISTS avoir_refuse"); });
    EXPECT_THROW(GetParam().payer(db()), DbErreur);
    EXPECT_EQ(compter("folios", "type_folio = 'encaissement'"), 0);
    EXPECT_EQ(compter("folios", "statut = 'ferme'"), 0);
    EXPECT_EQ(compter("paiements"), 0);
    EXPECT_EQ(compter("avoirs"), 0);
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = 1"), "1000.000");
}

INSTANTIATE_TEST_SUITE_P(Cas, AvoirDeMonnaie, ::testing::ValuesIn(kMonnaie),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- property: the closings partition the money

// Three posts (two on register 2, one on register 3) run a random mix of every write and cancellation a
// session counts while a fourth post closes the registers in turn. At the end each closing holds exactly
// the rows of its own interval, the running session the rest, and every refused operation stored
// nothing. TOLVANE_GRAINE_ARRETS=<seed> replays a run.
constexpr qint64 kCaisseB = 3;
constexpr int kArretsMinimum = 10;
constexpr int kDureeMs = 2000;
// Operations done (not refused) between two closings: after a closing its register refuses the rest of
// that second, so closings one on another would leave nothing to count.
constexpr int kOperationsParArret = 8;

const SessionDeTest& caissierB() {
    static const SessionDeTest s{
        1, {101, 104, 106, 110, 111, 112, 116, 117, 1106, 1107, 1310, 1311, 1312, 1314, 1318, 1320}, kCaisseB};
    return s;
}

// A figure of the closing: its stored column and the session's field.
struct ColonneArret {
    const char* colonne;
    Montant (*champ)(const CaisseArretData&);
};
const ColonneArret kColonnes[] = {
    {"sys_especes", [](const CaisseArretData& d) { return d.sysEspeces(); }},
    {"avoirs_crees", [](const CaisseArretData& d) { return d.avoirsCrees; }},
    {"vers_compte_client", [](const CaisseArretData& d) { return d.versCompte; }},
    {"avoirs_payes_especes", [](const CaisseArretData& d) { return d.avoirsPayesEspeces; }},
    {"avoirs_payes_mobile", [](const CaisseArretData& d) { return d.avoirsPayesMobile; }},
    {"retours_produits_especes", [](const CaisseArretData& d) { return d.retoursProduitsEspeces; }},
    {"depenses_caisse", [](const CaisseArretData& d) { return d.depensesCaisse; }},
    {"depenses_caisse_mobile", [](const CaisseArretData& d) { return d.depensesCaisseMobile; }},
    {"avances_salaire_caisse", [](const CaisseArretData& d) { return d.avancesSalaireCaisse; }},
    {"remboursements_avance_caisse", [](const CaisseArretData& d) { return d.remboursementsAvanceCaisse; }},
    {"sys_mobile", [](const CaisseArretData& d) { return d.sysMobile; }},
    {"sys_carte", [](const CaisseArretData& d) { return d.sysCarte; }},
    {"echange_ajout_especes", [](const CaisseArretData& d) { return d.echangeAjoutEspeces; }},
    {"echange_retour_especes", [](const CaisseArretData& d) { return d.echangeRetourEspeces; }},
    {"avoirs_payes_carte", [](const CaisseArretData& d) { return d.avoirsPayesCarte; }},
    {"depenses_caisse_carte", [](const CaisseArretData& d) { return d.depensesCaisseCarte; }},
    {"echange_ajout_mobile", [](const CaisseArretData& d) { return d.echangeAjoutMobile; }},
    {"echange_ajout_carte", [](const CaisseArretData& d) { return d.echangeAjoutCarte; }},
    {"echange_retour_mobile", [](const CaisseArretData& d) { return d.echangeRetourMobile; }},
    {"echange_retour_carte", [](const CaisseArretData& d) { return d.echangeRetourCarte; }},
    // The stock verifications a closing takes over (put back when it is cancelled).
    {"manque_surplus_stock", [](const CaisseArretData& d) { return d.ecartStock; }},
    {"nb_transactions", [](const CaisseArretData& d) { return Montant::unites(d.nbTransactions); }},
};

// What must hold at the end for an operation that was refused: one query and its answer.
struct TraceRefus {
    std::string operation;
    QString requete;
    SqlParams params;
    QString attendu;
};

// One post's run: its own connection, session, random stream and the rows it may cancel.
struct Poste {
    DatabaseService db;
    const SessionUtilisateur* session = nullptr;
    std::mt19937 alea;
    int numero = 0;
    int suivant = 0;
    std::vector<qint64> retours, encaissements, depenses, avances, remboursements, salaires;
    std::vector<qint64> monnaies;  // payment folios whose walk-in left the change as a credit note
    std::vector<TraceRefus> refus;
    std::vector<std::string> imprevus;
    int faites = 0;
    std::map<std::string, std::pair<int, int>> parOperation;  // done, refused
    std::atomic<int>* faitesEnTout = nullptr;

    QString jeton() { return QStringLiteral("p%1-%2").arg(numero).arg(++suivant); }
    // A row of the list, taken out of it: a refused cancellation is never tried again.
    std::optional<qint64> prendre(std::vector<qint64>& v) {
        if (v.empty()) return std::nullopt;
        const size_t i = std::uniform_int_distribution<size_t>(0, v.size() - 1)(alea);
        const qint64 id = v[i];
        v.erase(v.begin() + qint64(i));
        return id;
    }
};

// Shared pools of rows prepared before the run: pending sales to cash, credit notes of no register to
// pay, consignation lines to exchange.
struct Reserves {
    std::mutex m;
    std::vector<qint64> ventesEnAttente, avoirs, lignesConsignees, lignesWhisky;
    std::atomic<int> jours{0};  // each stock verification concerns a day of its own
    std::optional<qint64> prendre(std::vector<qint64>& v) {
        std::lock_guard l(m);
        if (v.empty()) return std::nullopt;
        const qint64 id = v.back();
        v.pop_back();
        return id;
    }
};

using Operation = void (*)(Poste&, Reserves&);

// The row a post wrote, found by its own token (posts write side by side).
qint64 idDuJeton(DatabaseService& base, const char* table, const char* colonne, const QString& jeton) {
    return base
        .query(QStringLiteral("SELECT MAX(id) AS id FROM %1 WHERE %2 = :t")
                   .arg(QLatin1String(table), QLatin1String(colonne)),
               {{QStringLiteral("t"), jeton}})
        .lignes.first()
        .entier(QStringLiteral("id"));
}

// Runs one call: true done, false refused (a refusal kept its trace).
template <class F>
void tenter(Poste& p, const char* nom, TraceRefus trace, F&& appel) {
    bool fait = false;
    try {
        fait = appel();
    } catch (const CaisseVerrouilleeException&) {
    } catch (const PlafondAvanceDepasseException&) {
    } catch (const MouvementAvanceRefuseException&) {
    } catch (const PaiementRefuseException&) {
    } catch (const VentesDejaTraiteesException&) {
    } catch (const DbErreur&) {
        // A failure of the server (a deadlock met twice): refused too, and it must have stored nothing.
    } catch (const std::exception& e) {
        p.imprevus.push_back(std::string(nom) + " : " + e.what());
    }
    if (fait) {
        ++p.faites;
        ++p.parOperation[nom].first;
        ++*p.faitesEnTout;
    } else {
        trace.operation = nom;
        ++p.parOperation[nom].second;
        p.refus.push_back(std::move(trace));
    }
}

Montant au(int n) { return Montant::unites(n); }
QString modeAuHasard(Poste& p) {
    static const char* const kModes[] = {"especes", "especes", "mobile", "carte"};
    return QString::fromLatin1(kModes[std::uniform_int_distribution<int>(0, 3)(p.alea)]);
}

constexpr qint64 kClientCrediteur = 6;
StockProduit castel() {
    StockProduit c;
    c.id = 1;
    c.nom = QStringLiteral("Castel");
    return c;
}
qint64 consignationDe(DatabaseService& base, qint64 ligne) {
    return base.query("SELECT consignation_id FROM avoirs_boissons WHERE id = :id", {{"id", ligne}})
        .lignes.first()
        .entier(QStringLiteral("consignation_id"));
}

const Operation kOperations[] = {
    [](Poste& p, Reserves&) {  // a sale
        const QString t = p.jeton();
        StockProduit castel;
        castel.id = 1;
        castel.nom = QStringLiteral("Castel");
        VenteDirecte v;
        v.lignes = {{castel, q(1), au(500)}};
        v.montantPaye = au(500);
        const QString mode = modeAuHasard(p);
        (mode == u"mobile" ? v.montantMobile : mode == u"carte" ? v.montantCarte : v.montantEspeces) = au(500);
        v.serveurNom = t;
        tenter(p, "vente", {{}, "SELECT COUNT(*) FROM folios WHERE serveur_nom_cache = :t", {{"t", t}}, "0"},
               [&] { return VenteService(p.db, *p.session).saveVente(v).has_value(); });
    },
    [](Poste& p, Reserves&) {  // a register expense
        const QString t = p.jeton();
        const QString mode = modeAuHasard(p);
        tenter(p, "dépense", {{}, "SELECT COUNT(*) FROM depenses WHERE description = :t", {{"t", t}}, "0"}, [&] {
            DepensesService(p.db, *p.session, Horloge::systeme())
                .saveDepense(QDate::currentDate(), t, "Divers", "", "caisse", au(300), mode, "");
            p.depenses.push_back(idDuJeton(p.db, "depenses", "description", t));
            return true;
        });
    },
    [](Poste& p, Reserves&) {  // an expense deleted
        const auto id = p.prendre(p.depenses);
        if (!id) return;
        tenter(p, "suppression de dépense", {{}, "SELECT COUNT(*) FROM depenses WHERE id = :id", {{"id", *id}}, "1"},
               [&] {
                   try {
                       DepensesService(p.db, *p.session, Horloge::systeme()).supprimerDepense(*id);
                       return true;
                   } catch (const CaisseVerrouilleeException&) {
                       throw;
                   } catch (const ErreurMetier& e) {
                       if (e.message() == QString::fromUtf8(kDepenseCouverte)) return false;
                       throw;
                   }
               });
    },
    [](Poste& p, Reserves&) {  // a cash return
        const QString t = p.jeton();
        tenter(p, "retour", {{}, "SELECT COUNT(*) FROM retour_produit WHERE notes = :t", {{"t", t}}, "0"}, [&] {
            const auto g =
                RetourProduitService(p.db, *p.session, Horloge::systeme())
                    .saveRetour(std::nullopt, QDate::currentDate(), {ligneRetour(1, 1, 500)}, "especes", t, {}, "");
            if (g) p.retours.push_back(*g);
            return g.has_value();
        });
    },
    [](Poste& p, Reserves&) {  // a return cancelled
        const auto g = p.prendre(p.retours);
        if (!g) return;
        tenter(p, "annulation de retour",
               {{}, "SELECT COUNT(*) FROM retour_produit WHERE groupe_id = :g AND statut = 'annule'", {{"g", *g}}, "0"},
               [&] { return RetourProduitService(p.db, *p.session, Horloge::systeme()).annulerRetour(*g).succes; });
    },
    [](Poste& p, Reserves&) {  // a credit note
        const QString t = p.jeton();
        tenter(p, "avoir", {{}, "SELECT COUNT(*) FROM avoirs WHERE client_nom = :t", {{"t", t}}, "0"}, [&] {
            return AvoirsService(p.db, *p.session, Horloge::systeme()).creerAvoir(t, au(700), "").has_value();
        });
    },
    [](Poste& p, Reserves& r) {  // a credit note paid out
        const auto a = r.prendre(r.avoirs);
        if (!a) return;
        const QString t = p.jeton();
        const QString mode = modeAuHasard(p);
        tenter(p, "paiement d'avoir", {{}, "SELECT COUNT(*) FROM avoirs_paiements WHERE notes = :t", {{"t", t}}, "0"},
               [&] { return AvoirsService(p.db, *p.session, Horloge::systeme()).payerAvoir(*a, au(400), mode, t); });
    },
    [](Poste& p, Reserves&) {  // a product exchange, received or refunded
        const QString t = p.jeton();
        const bool recu = std::uniform_int_distribution<int>(0, 1)(p.alea) == 1;
        const QString mode = modeAuHasard(p);
        tenter(p, "échange", {{}, "SELECT COUNT(*) FROM echanges_produits WHERE client_nom = :t", {{"t", t}}, "0"},
               [&] {
                   EchangesProduitsService s(p.db, *p.session);
                   return (recu ? s.echangerProduits(t, {ligneEchange(1, 1, 500)}, {ligneEchange(2, 1, 1500)},
                                                     {{mode, au(1000)}}, false)
                                : s.echangerProduits(t, {ligneEchange(2, 1, 1500)}, {ligneEchange(1, 2, 500)},
                                                     {{mode, au(500)}}, false))
                       .has_value();
               });
    },
    [](Poste& p, Reserves& r) {  // a consignation line exchanged
        const auto ligne = r.prendre(r.lignesConsignees);
        if (!ligne) return;
        const QString mode = modeAuHasard(p);
        tenter(p, "échange de consignation",
               {{},
                "SELECT COUNT(*) FROM avoirs_boissons_echange_lignes WHERE avoir_boisson_id = :l",
                {{"l", *ligne}},
                "0"},
               [&] {
                   const qint64 cons =
                       p.db.query("SELECT consignation_id FROM avoirs_boissons WHERE id = :id", {{"id", *ligne}})
                           .lignes.first()
                           .entier(QStringLiteral("consignation_id"));
                   return AvoirsBoissonsService(p.db, *p.session, Horloge::systeme())
                       .echangerLignes(cons, {{2, au(1500), q(1)}}, {{*ligne, q(1)}}, {{mode, au(1000)}}, false)
                       .has_value();
               });
    },
    [](Poste& p, Reserves&) {  // a client payment
        const QString t = p.jeton();
        tenter(p, "versement", {{}, "SELECT COUNT(*) FROM versements_client WHERE notes = :t", {{"t", t}}, "0"},
               [&] { return ClientsService(p.db, *p.session).saveVersement(kClient, au(1000), "especes", t); });
    },
    [](Poste& p, Reserves& r) {  // a pending sale cashed
        const auto vente = r.prendre(r.ventesEnAttente);
        if (!vente) return;
        tenter(p, "encaissement",
               {{}, "SELECT COUNT(*) FROM folios WHERE id = :v AND statut <> 'en_attente'", {{"v", *vente}}, "0"}, [&] {
                   EncaissementGroupe g;
                   g.venteIds = {*vente};
                   g.montantEspeces = g.montantPaye = au(1000);
                   const auto id = CaisseEncaissementService(p.db, *p.session).encaisserGroupe(g);
                   if (id) p.encaissements.push_back(*id);
                   return id.has_value();
               });
    },
    [](Poste& p, Reserves&) {  // a cashing cancelled
        const auto id = p.prendre(p.encaissements);
        if (!id) return;
        tenter(p, "annulation d'encaissement",
               {{}, "SELECT COUNT(*) FROM folios WHERE id = :id AND statut = 'annule'", {{"id", *id}}, "0"}, [&] {
                   return HistoriqueVenteService(p.db, *p.session, Horloge::systeme()).annulerEncaissement(*id).succes;
               });
    },
    [](Poste& p, Reserves&) {  // a register advance
        const QString t = p.jeton();
        tenter(p, "avance", {{}, "SELECT COUNT(*) FROM avances_salaire WHERE motif = :t", {{"t", t}}, "0"}, [&] {
            AvancesSalaireService(p.db, *p.session)
                .creerAvance(kEmploye, au(500), "caisse", QDate::currentDate(), t, "");
            p.avances.push_back(idDuJeton(p.db, "avances_salaire", "motif", t));
            return true;
        });
    },
    [](Poste& p, Reserves&) {  // an advance cancelled
        const auto id = p.prendre(p.avances);
        if (!id) return;
        tenter(p, "annulation d'avance",
               {{}, "SELECT COUNT(*) FROM avances_salaire WHERE id = :id", {{"id", *id}}, "1"},
               [&] { return AvancesSalaireService(p.db, *p.session).annulerAvance(*id).succes; });
    },
    [](Poste& p, Reserves&) {  // a register repayment
        const QString t = p.jeton();
        tenter(p, "remboursement", {{}, "SELECT COUNT(*) FROM remboursements_avance WHERE notes = :t", {{"t", t}}, "0"},
               [&] {
                   AvancesSalaireService(p.db, *p.session)
                       .creerRemboursement(kEmploye, au(100), "caisse", QDate::currentDate(), t);
                   p.remboursements.push_back(idDuJeton(p.db, "remboursements_avance", "notes", t));
                   return true;
               });
    },
    [](Poste& p, Reserves&) {  // a repayment cancelled
        const auto id = p.prendre(p.remboursements);
        if (!id) return;
        tenter(p, "annulation de remboursement",
               {{}, "SELECT COUNT(*) FROM remboursements_avance WHERE id = :id", {{"id", *id}}, "1"},
               [&] { return AvancesSalaireService(p.db, *p.session).annulerRemboursement(*id).succes; });
    },
    [](Poste& p, Reserves&) {  // a salary payment
        const QString t = p.jeton();
        tenter(p, "salaire", {{}, "SELECT COUNT(*) FROM salaires_paiements WHERE notes = :t", {{"t", t}}, "0"}, [&] {
            NouveauPaiement s = salaire();
            s.notes = t;
            SalairesService(p.db, *p.session).creerPaiement(s);
            p.salaires.push_back(idDuJeton(p.db, "salaires_paiements", "notes", t));
            return true;
        });
    },
    [](Poste& p, Reserves&) {  // a salary payment cancelled
        const auto id = p.prendre(p.salaires);
        if (!id) return;
        tenter(p, "annulation de salaire",
               {{}, "SELECT COUNT(*) FROM salaires_paiements WHERE id = :id", {{"id", *id}}, "1"},
               [&] { return SalairesService(p.db, *p.session).annulerPaiement(*id).succes; });
    },
    [](Poste& p, Reserves&) {  // a walk-in's sale whose change stays as a credit note
        const QString t = p.jeton();
        VenteDirecte v;
        v.lignes = {{castel(), q(1), au(500)}};
        v.montantEspeces = v.montantPaye = au(1000);
        v.versCompte = au(500);
        v.avoirMonnaie = AvoirMonnaie{t, au(500), std::nullopt};
        v.serveurNom = t;
        tenter(p, "vente avec avoir de monnaie",
               {{},
                "SELECT (SELECT COUNT(*) FROM folios WHERE serveur_nom_cache = :t) + "
                "(SELECT COUNT(*) FROM avoirs WHERE client_nom = :t)",
                {{"t", t}},
                "0"},
               [&] {
                   const auto r = VenteService(p.db, *p.session).saveVente(v);
                   if (r) p.monnaies.push_back(r->encaissementId);
                   return r.has_value();
               });
    },
    [](Poste& p, Reserves& r) {  // a walk-in's cashing whose change stays as a credit note
        const auto vente = r.prendre(r.ventesEnAttente);
        if (!vente) return;
        const QString t = p.jeton();
        tenter(p, "encaissement avec avoir de monnaie",
               {{},
                "SELECT (SELECT COUNT(*) FROM folios WHERE id = :v AND statut <> 'en_attente') + "
                "(SELECT COUNT(*) FROM avoirs WHERE client_nom = :t)",
                {{"v", *vente}, {"t", t}},
                "0"},
               [&] {
                   EncaissementGroupe g;
                   g.venteIds = {*vente};
                   g.clientNom = t;
                   g.montantEspeces = g.montantPaye = au(1500);
                   g.versCompte = au(500);
                   const ResultatEncaissement e =
                       CaisseEncaissementService(p.db, *p.session).encaisser(g, Horloge::systeme());
                   if (e.id && !e.avoir) throw std::runtime_error("encaissement sans son avoir de monnaie");
                   if (e.id) {
                       // Cancelled later by the cashing's cancellation, its note with it.
                       p.encaissements.push_back(*e.id);
                       p.monnaies.push_back(*e.id);
                   }
                   return e.id.has_value();
               });
    },
    [](Poste& p, Reserves&) {  // a sale on a client's account, or paid in three parts
        const QString t = p.jeton();
        VenteDirecte v;
        v.lignes = {{castel(), q(1), au(500)}};
        v.serveurNom = t;
        switch (std::uniform_int_distribution<int>(0, 3)(p.alea)) {
            case 0:  // on credit
                v.clientId = kClient;
                v.modePaiement = QStringLiteral("credit");
                break;
            case 1:  // overpaid, the rest kept on the account
                v.clientId = kClient;
                v.montantEspeces = v.montantPaye = au(1000);
                v.versCompte = au(500);
                break;
            case 2:  // paid with the client's credit
                v.clientId = kClientCrediteur;
                v.soldeUtilise = au(500);
                break;
            default:  // a walk-in paying in cash, mobile money and card
                v.montantPaye = au(500);
                v.montantEspeces = au(200);
                v.montantMobile = au(100);
                v.montantCarte = au(200);
        }
        tenter(p, "vente sur compte", {{}, "SELECT COUNT(*) FROM folios WHERE serveur_nom_cache = :t", {{"t", t}}, "0"},
               [&] { return VenteService(p.db, *p.session).saveVente(v).has_value(); });
    },
    [](Poste& p, Reserves& r) {  // a client's cashing: on credit, with the old debt, kept on account, or split
        const auto vente = r.prendre(r.ventesEnAttente);
        if (!vente) return;
        tenter(p, "encaissement sur compte",
               {{}, "SELECT COUNT(*) FROM folios WHERE id = :v AND statut <> 'en_attente'", {{"v", *vente}}, "0"}, [&] {
                   EncaissementGroupe g;
                   g.venteIds = {*vente};
                   g.clientId = kClient;
                   switch (std::uniform_int_distribution<int>(0, 3)(p.alea)) {
                       case 0:
                           g.modePaiement = QStringLiteral("credit");
                           break;
                       case 1:
                           g.detteReglee = au(1000);
                           g.montantEspeces = g.montantPaye = au(2000);
                           break;
                       case 2:
                           g.montantEspeces = g.montantPaye = au(1500);
                           g.versCompte = au(500);
                           break;
                       default:
                           g.montantPaye = au(1000);
                           g.montantEspeces = au(500);
                           g.montantCarte = au(500);
                   }
                   const auto id = CaisseEncaissementService(p.db, *p.session).encaisser(g, Horloge::systeme()).id;
                   if (id) p.encaissements.push_back(*id);
                   return id.has_value();
               });
    },
    [](Poste& p, Reserves& r) {  // an exchange whose difference the client keeps as a credit note
        const QString t = p.jeton();
        if (std::uniform_int_distribution<int>(0, 1)(p.alea) == 0) {
            tenter(p, "échange en avoir",
                   {{}, "SELECT COUNT(*) FROM echanges_produits WHERE client_nom = :t", {{"t", t}}, "0"}, [&] {
                       return EchangesProduitsService(p.db, *p.session)
                           .echangerProduits(t, {ligneEchange(2, 1, 1500)}, {ligneEchange(1, 1, 500)}, {}, true)
                           .has_value();
                   });
            return;
        }
        const auto ligne = r.prendre(r.lignesWhisky);
        if (!ligne) return;
        tenter(p, "échange de consignation en avoir",
               {{},
                "SELECT COUNT(*) FROM avoirs_boissons_echange_lignes WHERE avoir_boisson_id = :l",
                {{"l", *ligne}},
                "0"},
               [&] {
                   return AvoirsBoissonsService(p.db, *p.session, Horloge::systeme())
                       .echangerLignes(consignationDe(p.db, *ligne), {{1, au(500), q(1)}}, {{*ligne, q(1)}}, {}, true)
                       .has_value();
               });
    },
    [](Poste& p, Reserves& r) {  // a consigned Whisky given back for a Castel, the difference refunded
        const auto ligne = r.prendre(r.lignesWhisky);
        if (!ligne) return;
        const QString mode = modeAuHasard(p);
        tenter(p, "remboursement de consignation",
               {{},
                "SELECT COUNT(*) FROM avoirs_boissons_echange_lignes WHERE avoir_boisson_id = :l",
                {{"l", *ligne}},
                "0"},
               [&] {
                   return AvoirsBoissonsService(p.db, *p.session, Horloge::systeme())
                       .echangerLignes(consignationDe(p.db, *ligne), {{1, au(500), q(1)}}, {{*ligne, q(1)}},
                                       {{mode, au(1000)}}, false)
                       .has_value();
               });
    },
    [](Poste& p, Reserves& r) {  // a stock verification of the post's register, one Castel short or over
        const QString t = p.jeton();
        SaisieCorrection s;
        s.caisseId = p.session->caisseId().value_or(0);
        s.caisseTexte = t;
        s.dateArret = p.db.query("SELECT NOW() AS n").lignes.first().dateHeure(QStringLiteral("n"));
        s.jourConcerne = QDate(2001, 1, 1).addDays(r.jours++);
        CorrectionStockLigne l;
        l.boisson_id = 1;
        l.nom_produit_cache = QStringLiteral("Castel");
        l.stock_theorique = q(10);
        l.stock_reel = q(std::uniform_int_distribution<int>(0, 1)(p.alea) == 0 ? 9 : 11);
        l.prix_vente = au(500);
        s.lignes = {l};
        tenter(p, "vérification du stock",
               {{},
                "SELECT (SELECT COUNT(*) FROM corrections_stock WHERE caisse_texte = :t) + "
                "(SELECT COUNT(*) FROM corrections_stock_historique WHERE caisse_texte = :t)",
                {{"t", t}},
                "0"},
               [&] { return CorrectionStockService(p.db, *p.session).enregistrerCorrection(s).success; });
    },
    [](Poste& p, Reserves& r) {  // a pending sale cancelled
        const auto vente = r.prendre(r.ventesEnAttente);
        if (!vente) return;
        tenter(p, "annulation de vente en attente",
               {{}, "SELECT COUNT(*) FROM folios WHERE id = :v AND statut <> 'en_attente'", {{"v", *vente}}, "0"},
               [&] { return CaisseEncaissementService(p.db, *p.session).annuler(*vente, false).succes; });
    },
};

class ProprieteDesArrets : public CaisseEcritures {
protected:
    static quint32 graine() {
        const QByteArray lue = qgetenv("TOLVANE_GRAINE_ARRETS");
        if (!lue.isEmpty()) return lue.toUInt();
        return std::random_device{}();
    }
    // The sum of a stored column over the register's active closings.
    Montant stocke(qint64 caisse, const char* colonne, const QString& condition = QStringLiteral("1")) {
        return Montant::lireOuZero(valeur(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM caisses_arrets WHERE "
                                                         "caisse_id = :c AND COALESCE(statut, 'actif') <> 'annule' "
                                                         "AND %2")
                                              .arg(QLatin1String(colonne), condition),
                                          {{"c", caisse}}));
    }
};

TEST_F(ProprieteDesArrets, LesArretsEtLaSessionCouvrentChaqueLigneUneFois) {
    const quint32 g = graine();
    std::cout << "[ graine  ] TOLVANE_GRAINE_ARRETS=" << g << std::endl;
    RecordProperty("graine", std::to_string(g));
    SCOPED_TRACE("TOLVANE_GRAINE_ARRETS=" + std::to_string(g));

    sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse 2')");
    sql("UPDATE tarifs SET stock_actuel = 100000");
    sql("UPDATE employes SET salaire_base = 100000000");
    sql("INSERT INTO clients (id, nom, type_client, solde) VALUES (6, 'Maquis Soleil', 'standard', -100000000)");
    // The manager cancels closings, the earlier one at the end too.
    sql("UPDATE caisses_arrets SET cree_par = 2");
    Reserves reserves;
    for (int i = 0; i < 300; ++i) {
        // Pending sales of no register: only their cashing is money of a register.
        reserves.ventesEnAttente.push_back(
            qint64(sql("INSERT INTO folios (type_folio, statut, montant_total, cree_par) "
                       "VALUES ('commande', 'en_attente', 1000, 1)")
                       .dernierId));
        reserves.avoirs.push_back(
            qint64(sql("INSERT INTO avoirs (client_nom, montant) VALUES ('Moussa', 400)").dernierId));
    }
    for (int i = 0; i < 60; ++i) {
        const auto c = AvoirsBoissonsService(db(), caissier(), Horloge::systeme())
                           .creerConsignation("Awa", {{1, Montant::unites(500), q(1)}}, "");
        ASSERT_TRUE(c);
        reserves.lignesConsignees.push_back(c->lignes.first().id);
        const auto w = AvoirsBoissonsService(db(), caissier(), Horloge::systeme())
                           .creerConsignation("Awa", {{2, Montant::unites(1500), q(1)}}, "");
        ASSERT_TRUE(w);
        reserves.lignesWhisky.push_back(w->lignes.first().id);
    }

    std::array<Poste, 3> postes;
    for (int i = 0; i < 3; ++i) {
        postes[i].db.init(testsupport::identifiantsTest().utilisateur);
        ASSERT_TRUE(postes[i].db.estConnecte());
        postes[i].session = i < 2 ? &caissier() : &caissierB();
        postes[i].alea.seed(g + quint32(i));
        postes[i].numero = i;
    }
    DatabaseService posteArret;
    posteArret.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(posteArret.estConnecte());

    std::atomic<bool> fin{false};
    std::atomic<int> operations{0};
    for (Poste& p : postes) p.faitesEnTout = &operations;
    std::vector<std::thread> fils;
    for (Poste& p : postes)
        fils.emplace_back([&] {
            std::uniform_int_distribution<size_t> choix(0, std::size(kOperations) - 1);
            while (!fin) {
                kOperations[choix(p.alea)](p, reserves);
            }
        });
    int arrets = 0, annulations = 0;
    // Some closings are cancelled as soon as stored, while the posts write.
    std::mt19937 aleaArrets(g + 99);
    std::vector<std::string> echecsArret;
    QElapsedTimer duree;
    duree.start();
    {
        CaisseService s(posteArret, gerant());
        const qint64 caisses[] = {kCaisse, kCaisseB};
        while ((arrets < kArretsMinimum || duree.elapsed() < kDureeMs) && duree.elapsed() < 30000) {
            // Some operations between two closings.
            const int cible = operations + kOperationsParArret;
            while (operations < cible && duree.elapsed() < 30000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const qint64 caisse = caisses[arrets % 2];
            const ResultatCaisse verrou = s.bloquerCaisse(caisse);
            const auto d = verrou.success ? s.getCaisseArret(caisse) : std::nullopt;
            const ResultatCaisse r = d ? s.fermerCaisseArret(caisse, "Caisse", *d, {}, {}, {}, {}) : ResultatCaisse{};
            s.debloquerCaisse(caisse);
            if (r.success && std::uniform_int_distribution<int>(0, 3)(aleaArrets) == 0) {
                const ResultatCaisse annule = s.annulerArret(r.arretId);
                if (annule.success)
                    ++annulations;
                else
                    echecsArret.push_back(annule.message.toStdString());
            } else if (r.success) {
                ++arrets;
            } else {
                echecsArret.push_back((verrou.success ? r.message : verrou.message).toStdString());
            }
        }
    }
    fin = true;
    for (std::thread& f : fils) f.join();

    // Under the lock nothing moves: every closing stored the totals it read.
    EXPECT_TRUE(echecsArret.empty()) << echecsArret.front();
    EXPECT_GE(arrets, kArretsMinimum);
    int faites = 0, refusees = 0;
    for (const Poste& p : postes) {
        EXPECT_TRUE(p.imprevus.empty()) << p.imprevus.front();
        faites += p.faites;
        refusees += int(p.refus.size());
        for (const TraceRefus& t : p.refus)
            EXPECT_EQ(valeur(t.requete, t.params), t.attendu) << t.operation << " refusé(e) a laissé une trace";
    }
    std::cout << "[ arrêts  ] " << arrets << " arrêts, " << annulations << " annulés, " << faites
              << " opérations faites, " << refusees << " refusées" << std::endl;
    std::map<std::string, std::pair<int, int>> parOperation;
    for (const Poste& p : postes)
        for (const auto& [nom, n] : p.parOperation) {
            parOperation[nom].first += n.first;
            parOperation[nom].second += n.second;
        }
    for (const auto& [nom, n] : parOperation)
        std::cout << "[ arrêts  ]   " << nom << " : " << n.first << " faites, " << n.second << " refusées" << std::endl;
    EXPECT_GT(faites, 0);
    // A kept change and its credit note stand together (unless that cashing was cancelled since, its note
    // with it), and no closing fell between them.
    for (const Poste& p : postes)
        for (const qint64 folio : p.monnaies)
            EXPECT_EQ(valeur("SELECT (SELECT COUNT(*) FROM avoirs WHERE folio_id = :f) = "
                             "(SELECT COUNT(*) FROM folios WHERE id = :f AND statut <> 'annule')",
                             {{"f", folio}}),
                      "1")
                << "folio " << folio;
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM avoirs a JOIN folios f ON f.id = a.folio_id JOIN caisses_arrets c "
                     "ON c.caisse_id = a.caisse_id AND COALESCE(c.statut, 'actif') <> 'annule' "
                     "AND c.created_at >= LEAST(COALESCE(f.date_encaissement, f.created_at), a.created_at) "
                     "AND c.created_at < GREATEST(COALESCE(f.date_encaissement, f.created_at), a.created_at)"),
              "0");

    // Each closing holds the rows of its own interval: with the newest closings cancelled one by one, the
    // session read from the rows grows by exactly what that closing stored.
    for (const qint64 caisse : {kCaisse, kCaisseB}) {
        auto courante = CaisseLecture(db()).getCaisseArret(caisse);
        ASSERT_TRUE(courante);
        const DbResultat liste =
            sql("SELECT id FROM caisses_arrets WHERE caisse_id = :c AND COALESCE(statut, 'actif') <> 'annule' "
                "ORDER BY created_at DESC, id DESC",
                {{"c", caisse}});
        for (const DbLigne& l : liste.lignes) {
            const qint64 id = l.entier(QStringLiteral("id"));
            std::map<std::string, Montant> stockes;
            for (const ColonneArret& c : kColonnes)
                stockes[c.colonne] = stocke(caisse, c.colonne, QStringLiteral("id = %1").arg(id));
            // Cancelled as the manager does: its stock verifications go back to the session.
            const ResultatCaisse annule = CaisseService(db(), gerant()).annulerArret(id);
            ASSERT_TRUE(annule.success) << annule.message.toStdString();
            const auto elargie = CaisseLecture(db()).getCaisseArret(caisse);
            ASSERT_TRUE(elargie);
            for (const ColonneArret& c : kColonnes)
                EXPECT_EQ(c.champ(*elargie), c.champ(*courante) + stockes[c.colonne])
                    << "caisse " << caisse << ", arrêt " << id << ", " << c.colonne;
            courante = elargie;
        }
    }
}

}  // namespace
}  // namespace ecritures_caisse

// The money a register's session counts, written or cancelled on one post while another closes the same
// register: each write is refused with nothing stored, or counted by exactly one closing or by the
// running session, to the FCFA.

#include "services/personnel/avances_salaire_service.h"
#include "services/avoirs_boissons/avoirs_boissons_service.h"
#include "services/retours/avoirs_service.h"
#include "services/encaissement/caisse_encaissement_service.h"
#include "services/caisse/caisse_service.h"
#include "services/clients/clients_service.h"
#include "services/commun/database_service.h"
#include "services/retours/echanges_produits_service.h"
#include "services/journaux/historique_vente_service.h"
#include "services/retours/retour_produit_service.h"
#include "session_de_test.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"

#include <atomic>
#include <barrier>
#include <functional>
#include <ostream>
#include <thread>

namespace ecritures_caisse {
namespace {

using testsupport::BaseDeDonneesTest;

constexpr qint64 kCaisse = 2;
constexpr qint64 kClient = 5;
constexpr qint64 kEmploye = 1;

// The cashier holds every right the writes below need; the manager closes.
const SessionDeTest& caissier() {
    static const SessionDeTest s{1, {101, 104, 110, 111, 112, 116, 117, 1106, 1310, 1311, 1312, 1314}, kCaisse};
    return s;
}
const SessionDeTest& gerant() {
    static const SessionDeTest s{1, {1101, 1102}, kCaisse};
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
};

// One write or cancellation: what it moves, where the closing stores it, and how it is done.
struct CasCourse {
    const char* nom;
    qint64 montant;       // added to the session by a success (negative: taken off by a cancellation)
    const char* colonne;  // the stored closing's column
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
         return AvoirsService(b, caissier()).creerAvoir("Moussa", Montant::unites(700), "").has_value();
     }},
    {"PaiementDAvoir", 400, "avoirs_payes_especes", [](const CaisseArretData& d) { return d.avoirsPayesEspeces; },
     "SELECT COALESCE(SUM(montant), 0) FROM avoirs_paiements WHERE mode_paiement = 'especes'",
     [](DatabaseService& b) -> std::optional<qint64> {
         // A credit note of no register: only its payout moves this session.
         return qint64(b.query("INSERT INTO avoirs (client_nom, montant) VALUES ('Moussa', 400)").dernierId);
     },
     [](DatabaseService& b, std::optional<qint64> id) {
         return AvoirsService(b, caissier()).payerAvoir(*id, Montant::unites(400), "especes", "");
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
         const auto c =
             AvoirsBoissonsService(b, caissier()).creerConsignation("Awa", {{1, Montant::unites(500), q(1)}}, "");
         return c ? std::optional(c->lignes.first().id) : std::nullopt;
     },
     [](DatabaseService& b, std::optional<qint64> ligne) {
         const qint64 cons = b.query("SELECT consignation_id FROM avoirs_boissons WHERE id = :id", {{"id", *ligne}})
                                 .lignes.first()
                                 .entier(QStringLiteral("consignation_id"));
         return AvoirsBoissonsService(b, caissier())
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
         return HistoriqueVenteService(b, caissier()).annulerEncaissement(*id).succes;
     }},
    {"AvanceEnCaisse", 500, "avances_salaire_caisse", [](const CaisseArretData& d) { return d.avancesSalaireCaisse; },
     "SELECT COALESCE(SUM(montant), 0) FROM avances_salaire WHERE type = 'caisse'", nullptr,
     [](DatabaseService& b, auto) {
         return AvancesSalaireService(b, caissier())
             .creerAvance(kEmploye, Montant::unites(500), "caisse", QDate::currentDate(), "", "");
     }},
    {"AnnulationDAvance", -500, "avances_salaire_caisse",
     [](const CaisseArretData& d) { return d.avancesSalaireCaisse; },
     "SELECT COALESCE(SUM(montant), 0) FROM avances_salaire WHERE type = 'caisse'",
     [](DatabaseService& b) -> std::optional<qint64> {
         if (!AvancesSalaireService(b, caissier())
                  .creerAvance(kEmploye, Montant::unites(500), "caisse", QDate::currentDate(), "", ""))
             return std::nullopt;
         return dernierId(b, "avances_salaire");
     },
     [](DatabaseService& b, std::optional<qint64> id) {
         return AvancesSalaireService(b, caissier()).annulerAvance(*id).succes;
     }},
    {"RemboursementEnCaisse", 100, "remboursements_avance_caisse",
     [](const CaisseArretData& d) { return d.remboursementsAvanceCaisse; },
     "SELECT COALESCE(SUM(montant), 0) FROM remboursements_avance WHERE type = 'caisse'", nullptr,
     [](DatabaseService& b, auto) {
         return AvancesSalaireService(b, caissier())
             .creerRemboursement(kEmploye, Montant::unites(100), "caisse", QDate::currentDate(), "");
     }},
    {"AnnulationDeRemboursement", -100, "remboursements_avance_caisse",
     [](const CaisseArretData& d) { return d.remboursementsAvanceCaisse; },
     "SELECT COALESCE(SUM(montant), 0) FROM remboursements_avance WHERE type = 'caisse'",
     [](DatabaseService& b) -> std::optional<qint64> {
         if (!AvancesSalaireService(b, caissier())
                  .creerRemboursement(kEmploye, Montant::unites(100), "caisse", QDate::currentDate(), ""))
             return std::nullopt;
         return dernierId(b, "remboursements_avance");
     },
     [](DatabaseService& b, std::optional<qint64> id) {
         return AvancesSalaireService(b, caissier()).annulerRemboursement(*id).succes;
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
        const auto enCours = CaisseLecture(db()).getCaisseArret(kCaisse);
        ASSERT_TRUE(enCours) << "tour " << tour;
        ASSERT_EQ(cloture(cas.colonne) + cas.enCours(*enCours), apres) << "tour " << tour;
        (fait ? faites : refusees) += 1;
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
        return avances.creerAvance(kEmploye, Montant::unites(500), "caisse", QDate::currentDate(), "", "");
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

}  // namespace
}  // namespace ecritures_caisse

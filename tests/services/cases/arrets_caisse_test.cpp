/*
 * Exercises the register-closing service against a test database: the totals of a period, the
 * 30-minute lock, closing, cancelling, and races between two connections. The fixture seeds two
 * cashiers and register 3; its helpers write movements and locks straight into the tables, while
 * the calls under test go through CaisseLecture for reading and CaisseService for changing. The
 * normal order is to lock the register, read its totals, then close with those same totals, and
 * several tests break that order to check which refusal comes back. What carries over from one
 * call to the next sits in the tables, mainly the lock columns of caisses and the rows of
 * caisses_arrets and corrections_stock, so the checks read them again after a call.
 */
#include "services/caisse/caisse_service.h"
#include "services/commun/droits_session.h"

#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "session_de_test.h"
#include "platform/db_types.h"
#include "support/db/base_de_test.h"
#include "support/db/poste_coupable.h"

#include <QScopeGuard>

#include <atomic>
#include <barrier>
#include <thread>

using testsupport::BaseDeDonneesTest;

namespace {

// The same id is written as a literal 3 in the SQL of the fixture and of the tests, so changing it
// here alone would make the service read a register without movements.
constexpr qint64 kCaisse = 3;

class ArretsCaisse : public BaseDeDonneesTest {
protected:
    // A skip raised in the base SetUp only leaves that function, so it has to be tested here
    // before the first insert.
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        // Ids 20 and 21 match the sessions ali and awa below, and the family names Koné and Diallo
        // come back in the lock messages the tests compare.
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (20, 'Koné', 'Ali', 'ali', 'caissier'), "
            "(21, 'Diallo', 'Awa', 'awa', 'caissier')");
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
    }
    // The start of the lock is spliced in as an SQL expression, not bound, so NOW() - INTERVAL 31
    // MINUTE works as it stands and a fixed date must bring its own quotes. It bypasses the
    // service, which lets a test set a lock of whatever age or holder it needs.
    void verrouiller(const QString& depuis, qint64 par) {
        sql(QStringLiteral("UPDATE caisses SET verrouillee_par = :u, verrouillee_depuis = %1 WHERE id = 3").arg(depuis),
            {{"u", par}});
    }
    // A free register gives a value equal to QString(), which is how the tests check that nobody
    // holds the lock.
    QString detenteur() { return valeur("SELECT verrouillee_par FROM caisses WHERE id = 3"); }
    // Writes the sale and its payment as two rows, the payment pointing at the id the first insert
    // returned. The amount goes into both montant and montant_paye, so the sale is fully paid.
    void folio(const QString& quand, const QString& mode, int montant, const QString& statut = "paye",
               int versCompte = 0) {
        const qint64 id = qint64(sql("INSERT INTO folios (type_folio, statut, caisse_id, vers_compte, created_at) "
                                     "VALUES ('commande', :s, 3, :v, :q)",
                                     {{"s", statut}, {"v", versCompte}, {"q", quand}})
                                     .dernierId);
        // A null mode is stored as SQL NULL instead of an empty text.
        sql("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) VALUES (:f, :m, :m, :mode)",
            {{"f", id}, {"m", montant}, {"mode", mode.isNull() ? SqlValeur() : SqlValeur(mode)}});
    }
    // ASSERT cannot be used in a function that returns a value, so a missing result is recorded as
    // a failure and empty totals let the test run on to its end.
    CaisseArretData totaux() {
        auto d = service.getCaisseArret(kCaisse);
        EXPECT_TRUE(d.has_value());
        return d.value_or(CaisseArretData{});
    }
    // The counted cash is the only amount a test chooses; the other two amounts stay at zero. The
    // totals come from the caller, so a test can pass old ones and check that they are refused.
    ResultatCaisse fermer(const SessionUtilisateur& s, const CaisseArretData& d, int especes = 0) {
        return caisse(s).fermerCaisseArret(kCaisse, "Caisse bar", d, Montant(), Montant::unites(especes), Montant(),
                                           "fin de journée");
    }
    SessionDeTest ali{20, {1101, 1102}};
    SessionDeTest awa{21, {1101, 1102}};
    CaisseLecture service{db()};
    // Builds a new service for each call, so a lock taken through one object has to be found again
    // in the database by the next.
    CaisseService caisse(const SessionUtilisateur& s) { return CaisseService(db(), s); }
};

// ---------------------------------------------------------------- totals

TEST_F(ArretsCaisse, TotauxDUneJourneeParModeEtDebutStrict) {
    // This closing sets the start of the period at 08:00:00, and that second itself still belongs
    // to the closed period.
    sql("INSERT INTO caisses_arrets (caisse_id, created_at, statut) VALUES (3, '2026-03-02 08:00:00', 'actif')");
    folio("2026-03-02 08:00:00", "especes", 999);  // same second as the closing: closed period
    // The mode cash is added to especes: 10,000 here and 2,000 on the next sale give the 12,000 of
    // ventesEspeces. The 500 paid to the account is kept apart in versCompte.
    folio("2026-03-02 09:00:00", "cash", 10000, "paye", 500);
    folio("2026-03-02 09:10:00", "especes", 2000);
    folio("2026-03-02 09:20:00", "mobile_money", 3000);
    folio("2026-03-02 09:30:00", "carte", 4000);
    folio("2026-03-02 09:40:00", "virement", 7000);
    folio("2026-03-02 09:50:00", "especes", 8000, "annule");
    // A deposit without a mode counts as cash, hence 1,500 in versementsEspeces, while the 2,500
    // with mode mobile joins the 3,000 of mobile sales to give 5,500 in sysMobile.
    sql("INSERT INTO versements_client (client_id, montant, mode_paiement, caisse_id, created_at) VALUES "
        "(1, 1500, NULL, 3, '2026-03-02 10:00:00'), (1, 2500, 'mobile', 3, '2026-03-02 10:05:00')");
    sql("INSERT INTO retour_produit (montant, mode_remboursement, caisse_id, created_at) VALUES "
        "(600, 'especes', 3, '2026-03-02 11:00:00')");
    sql("INSERT INTO avoirs_paiements (avoir_id, montant, mode_paiement, caisse_id, created_at) VALUES "
        "(1, 400, 'especes', 3, '2026-03-02 11:30:00'), (1, 300, 'carte', 3, '2026-03-02 11:40:00')");
    // The correction is dated two months before the last closing and is still counted: corrections
    // stay pending until a closing consumes them, whatever their date.
    sql("INSERT INTO corrections_stock (caisse_id, ecart_financier, created_at) VALUES (3, -1200, '2026-01-01 "
        "00:00:00')");

    const CaisseArretData d = totaux();
    EXPECT_EQ(d.createdAt, QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    // Five sales and two deposits; the return and the two credit-note payments are not counted as
    // transactions.
    EXPECT_EQ(d.nbTransactions, 5 + 2);  // the virement folio counts, the cancelled one does not
    EXPECT_EQ(d.ventesEspeces, Montant::unites(12000));
    // 10,000 + 2,000 + 3,000 + 4,000: the 7,000 paid by virement is counted as a transaction but
    // left out of this total.
    EXPECT_EQ(d.totalVentes, Montant::unites(19000));
    EXPECT_EQ(d.versementsEspeces, Montant::unites(1500));
    EXPECT_EQ(d.totalVersements, Montant::unites(4000));
    EXPECT_EQ(d.versCompte, Montant::unites(500));
    EXPECT_EQ(d.sysMobile, Montant::unites(5500));
    // Still the gross card figure; the 300 paid out by card is only taken off in netSystemeGlobal,
    // where 4,000 − 300 gives 3,700.
    EXPECT_EQ(d.sysCarte, Montant::unites(4000));
    EXPECT_EQ(d.retoursProduitsEspeces, Montant::unites(600));
    EXPECT_EQ(d.avoirsPayesEspeces, Montant::unites(400));
    EXPECT_EQ(d.avoirsPayesCarte, Montant::unites(300));
    EXPECT_EQ(d.nbCorrections, 1);
    EXPECT_EQ(d.ecartStock, Montant::unites(-1200));
    // 12 000 + 1 500 + 500 − 600 − 400
    EXPECT_EQ(d.netEspeces(), Montant::unites(13000));
    EXPECT_EQ(d.netSystemeGlobal(), Montant::unites(13000 + 5500 + 3700));
}

TEST_F(ArretsCaisse, CaisseJamaisArreteeEtLectureEnEchec) {
    // With neither a closing nor a movement there is no date to start from, so the period opens on
    // a fixed early date.
    EXPECT_EQ(totaux().createdAt, QDateTime(QDate(2000, 1, 1), QTime(0, 0))) << "no movement yet";
    folio("2001-05-05 10:00:00", "especes", 100);
    // A first session starts at its first movement, of whatever kind.
    sql("INSERT INTO depenses (date, type, montant, mode_reglement, caisse_id, created_at) "
        "VALUES ('2001-05-04', 'caisse', 50, 'especes', 3, '2001-05-04 08:30:00')");
    // The expense of 4 May at 08:30 is older than the sale of 5 May, so it fixes the start, while
    // the sales total still holds just the 100 of the sale.
    const CaisseArretData d = totaux();
    EXPECT_EQ(d.createdAt, QDateTime(QDate(2001, 5, 4), QTime(8, 30)));
    EXPECT_EQ(d.totalVentes, Montant::unites(100));
    // Hiding one of the tables makes a single query of the reading fail. The error has to come out
    // as an exception, because a partial total would look like a real one.
    sql("RENAME TABLE avoirs_paiements TO avoirs_paiements_de_cote");
    // The guard puts the table back however the test ends, so the tests that follow find the
    // schema complete.
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE avoirs_paiements_de_cote TO avoirs_paiements"); });
    journal::Capture capture;
    EXPECT_THROW(service.getCaisseArret(kCaisse), DbErreur);
    EXPECT_TRUE(capture.contient("CaisseService.getCaisseArret error: MySQL 1146"));
}

// ---------------------------------------------------------------- lock

struct CasVerrou {
    // Becomes the end of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores, hence the times spelled out in words.
    const char* nom;
    // An SQL literal with its own quotes, as verrouiller splices it in without adding them.
    const char* depuis;
    bool compte;  // the lock still counts: guarded operations refused, no takeover
};

// The server's clock is pinned at 12:00:00 on the service's connection, so the cases sit on the
// exact second: 29:59, 30:00 and 30:01 of lock age.
class VerrouBornes : public ArretsCaisse, public ::testing::WithParamInterface<CasVerrou> {
protected:
    void SetUp() override {
        ArretsCaisse::SetUp();
        if (IsSkipped()) return;
        // On the service's own connection: NOW() there is what the lock checks read.
        db().query(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2026-03-02 12:00:00')"));
    }
    // The pinned clock is a setting of the connection and would stay on it, so it is set back
    // before the base class tears down.
    void TearDown() override {
        if (!IsSkipped()) db().query(QStringLiteral("SET timestamp = DEFAULT"));
        ArretsCaisse::TearDown();
    }
};

// The lock belongs to user 21 and user 20 tries to take it. The message shown beforehand and the
// result of the attempt must agree at the same second, or the screen would announce a free
// register that then refuses.
TEST_P(VerrouBornes, PriseParUnTiers) {
    verrouiller(GetParam().depuis, 21);
    EXPECT_EQ(service.caisseVerrouilleeMessage(kCaisse).has_value(), GetParam().compte);
    const ResultatCaisse r = caisse(ali).bloquerCaisse(kCaisse);
    EXPECT_EQ(r.success, !GetParam().compte);
    if (GetParam().compte) {
        EXPECT_EQ(r.message, QStringLiteral("Cette caisse est en cours de clôture par Diallo, veuillez patienter."));
    }
    // A lock from 11:30:00 is exactly 30 minutes old at noon and stays with 21; one from 11:29:59
    // is a second past the limit and passes to 20.
    EXPECT_EQ(detenteur(), GetParam().compte ? "21" : "20");
}

// The holder's closing renews a lock that still counts, and only that one.
TEST_P(VerrouBornes, ArretParLeDetenteur) {
    // Here the lock is the closer's own, so the age alone decides: holding a lapsed lock gives no
    // more right to close than holding none.
    verrouiller(GetParam().depuis, 20);
    const ResultatCaisse r = fermer(ali, totaux());
    EXPECT_EQ(r.success, GetParam().compte) << r.message.toStdString();
    EXPECT_EQ(compter("caisses_arrets"), GetParam().compte ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Minutes, VerrouBornes,
                         ::testing::Values(CasVerrou{"VingtNeufCinquanteNeuf", "'2026-03-02 11:30:01'", true},
                                           CasVerrou{"Trente", "'2026-03-02 11:30:00'", true},
                                           CasVerrou{"TrenteZeroUne", "'2026-03-02 11:29:59'", false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(ArretsCaisse, DetenteurRefuseDeReprendreEtSansDroitRefuse) {
    ASSERT_TRUE(caisse(ali).bloquerCaisse(kCaisse).success);
    // The lock is not re-entrant. A second request from the holder is refused like anyone else's,
    // and the message names the holder himself.
    const ResultatCaisse encore = caisse(ali).bloquerCaisse(kCaisse);
    EXPECT_FALSE(encore.success);
    EXPECT_EQ(encore.message, QStringLiteral("Cette caisse est en cours de clôture par Koné, veuillez patienter."));
    SessionDeTest sansDroit{21, {1101}};
    // Clearing the holder is enough to free the register, even with the old start time left in the
    // row.
    sql("UPDATE caisses SET verrouillee_par = NULL");
    // A missing right raises an exception where an occupied or unknown register gives a result
    // with a message; the check comes before the write, so the register stays free.
    EXPECT_THROW(caisse(sansDroit).bloquerCaisse(kCaisse), DroitRefuseException);
    EXPECT_EQ(detenteur(), QString());
    EXPECT_EQ(caisse(ali).bloquerCaisse(99).message, QStringLiteral("Impossible de bloquer cette caisse."));
}

TEST_F(ArretsCaisse, DeverrouillerNeLibereQueSonPropreVerrou) {
    verrouiller("NOW()", 21);
    // Unlocking returns nothing to the caller, so the test has to read the holder again to see
    // that the other user's lock is still there.
    caisse(ali).debloquerCaisse(kCaisse);
    EXPECT_EQ(detenteur(), "21");
    // A session without a user id must not match the holder either.
    SessionDeTest personne{std::nullopt, {1101, 1102}};
    caisse(personne).debloquerCaisse(kCaisse);
    EXPECT_EQ(detenteur(), "21");
    caisse(awa).debloquerCaisse(kCaisse);
    EXPECT_EQ(detenteur(), QString());
}

TEST_F(ArretsCaisse, OperationCouverteJusquALaSecondeDeLArret) {
    const qint64 id =
        qint64(sql("INSERT INTO caisses_arrets (caisse_id, created_at) VALUES (3, '2026-03-02 20:00:00')").dernierId);
    const QDateTime fin(QDate(2026, 3, 2), QTime(20, 0));
    // The closing's own second is covered and the next one is not. This mirrors the strict start
    // of the totals: a movement at 20:00:00 belongs to the closed period and one at 20:00:01 to
    // the new one, with no gap or overlap.
    EXPECT_TRUE(service.operationDejaArretee(kCaisse, fin));
    EXPECT_FALSE(service.operationDejaArretee(kCaisse, fin.addSecs(1)));
    // An operation tied to no register cannot be covered by a closing.
    EXPECT_FALSE(service.operationDejaArretee(std::nullopt, fin));
    sql("UPDATE caisses_arrets SET statut = 'annule' WHERE id = :id", {{"id", id}});
    EXPECT_FALSE(service.operationDejaArretee(kCaisse, fin));
}

// ---------------------------------------------------------------- closing and cancelling

TEST_F(ArretsCaisse, ArretStockeEcartsEtConsommeLesVerifications) {
    folio("2026-03-02 09:00:00", "especes", 10500);
    sql("INSERT INTO corrections_stock (caisse_id, ecart_financier, created_at) VALUES (3, -700, NOW())");
    // The lock has to come before the closing, which is refused without a live one.
    ASSERT_TRUE(caisse(ali).bloquerCaisse(kCaisse).success);
    const ResultatCaisse r = fermer(ali, totaux(), 10000);
    ASSERT_TRUE(r.success) << r.message.toStdString();
    const auto a = service.getArretHistoriqueParId(r.arretId);
    ASSERT_TRUE(a.has_value());
    // In a first session the movement that sets the start is also counted, unlike after a closing:
    // the sale of 09:00 is part of the 10,500 expected.
    EXPECT_EQ(a->periodeDebut, QDateTime(QDate(2026, 3, 2), QTime(9, 0))) << "a first session starts at its first sale";
    // 10,000 counted against 10,500 expected leaves −500, and the next check finds the same figure
    // stored in the row.
    EXPECT_EQ(a->ecartEspeces(), Montant::unites(-500));
    EXPECT_EQ(valeur("SELECT ecart_especes FROM caisses_arrets"), "-500.00");
    EXPECT_EQ(a->manqueSurplusStock, Montant::unites(-700));
    // The correction is moved, not copied: it leaves the pending table and reappears in the
    // history under the id of this closing, so the next one cannot count it twice.
    EXPECT_EQ(compter("corrections_stock"), 0);
    EXPECT_EQ(compter("corrections_stock_historique", "arret_id = :a", {{"a", r.arretId}}), 1);
    // The next session starts at this closing.
    EXPECT_EQ(totaux().totalVentes, Montant());
}

TEST_F(ArretsCaisse, ArretSansVerrouVivantOuDejaClotureRefuse) {
    // Read once and passed to each attempt below, so it is the state of the lock that makes the
    // first three fail.
    const CaisseArretData d = totaux();
    EXPECT_FALSE(fermer(ali, d).success);  // no lock
    verrouiller("NOW() - INTERVAL 31 MINUTE", 20);
    EXPECT_FALSE(fermer(ali, d).success);  // lapsed
    verrouiller("NOW()", 21);
    EXPECT_FALSE(fermer(ali, d).success);  // taken over
    // User 20 could not remove this lock himself; its holder has to release it before he can lock
    // the register.
    caisse(awa).debloquerCaisse(kCaisse);
    ASSERT_TRUE(caisse(ali).bloquerCaisse(kCaisse).success);
    ASSERT_TRUE(fermer(ali, d).success);
    // The totals are those of a session that has just been closed, and the message says so,
    // telling the cashier to read them again.
    const ResultatCaisse second = fermer(ali, d);  // same totals, session already closed
    EXPECT_FALSE(second.success);
    EXPECT_EQ(second.message, QStringLiteral("Cette session a déjà été clôturée. Relisez les totaux de la caisse."));
    EXPECT_EQ(compter("caisses_arrets"), 1);
    SessionDeTest sansDroit{20, {1101}};
    EXPECT_THROW(fermer(sansDroit, totaux()), DroitRefuseException);
    EXPECT_EQ(compter("caisses_arrets"), 1);
}

TEST_F(ArretsCaisse, EchecApresLInsertionNeLaisseRien) {
    sql("INSERT INTO corrections_stock (caisse_id, ecart_financier, created_at) VALUES (3, -700, NOW())");
    // The trigger lets the INSERT of the closing through and fails a later UPDATE of the same row,
    // so the error strikes when part of the work is already written.
    sql("CREATE TRIGGER arret_refuse BEFORE UPDATE ON caisses_arrets FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus de test'");
    // The test drops the trigger itself before its retry, hence IF EXISTS; the guard covers an
    // earlier exit.
    const auto retirer = qScopeGuard([this] { sql("DROP TRIGGER IF EXISTS arret_refuse"); });
    ASSERT_TRUE(caisse(ali).bloquerCaisse(kCaisse).success);
    const CaisseArretData d = totaux();
    journal::Capture capture;
    const ResultatCaisse r = fermer(ali, d);
    EXPECT_FALSE(r.success);
    // The server's own words go to the log; the cashier reads what it means for the closing.
    EXPECT_EQ(r.message, "Erreur lors de l'enregistrement : l'arrêt de caisse n'est pas enregistré.");
    EXPECT_TRUE(capture.contient("CaisseService.fermerCaisseArret error: "));
    EXPECT_TRUE(capture.contient("refus de test"));
    // The inserted closing is rolled back and the correction is pending again, with no trace left
    // in the history.
    EXPECT_EQ(compter("caisses_arrets"), 0);
    EXPECT_EQ(compter("corrections_stock"), 1);
    EXPECT_EQ(compter("corrections_stock_historique"), 0);
    sql("DROP TRIGGER arret_refuse");
    // No new lock is taken here, so this also shows that the failed attempt left the lock in
    // place.
    EXPECT_TRUE(fermer(ali, d).success);  // the retry stores exactly one
    EXPECT_EQ(compter("caisses_arrets"), 1);
}

TEST_F(ArretsCaisse, AnnulationDuDernierSeulementEtRestaure) {
    sql("INSERT INTO corrections_stock (caisse_id, ecart_financier, created_at) VALUES (3, -700, NOW())");
    // Created by user 20, who also tries to cancel it below, so that refusal can only come from
    // its not being the latest.
    const qint64 ancien =
        qint64(sql("INSERT INTO caisses_arrets (caisse_id, cree_par, created_at) VALUES (3, 20, '2026-01-01 10:00:00')")
                   .dernierId);
    ASSERT_TRUE(caisse(ali).bloquerCaisse(kCaisse).success);
    const ResultatCaisse r = fermer(ali, totaux());
    ASSERT_TRUE(r.success);
    EXPECT_EQ(caisse(ali).annulerArret(ancien).message,
              QStringLiteral("Seul le dernier arrêt de cette caisse peut être annulé."));
    // Awa has the same rights as Ali but did not make this closing.
    EXPECT_EQ(caisse(awa).annulerArret(r.arretId).message,
              QStringLiteral("Vous n'avez pas le droit d'annuler cet arrêt."));
    EXPECT_TRUE(caisse(ali).annulerArret(r.arretId).success);
    EXPECT_EQ(compter("corrections_stock"), 1);
    EXPECT_EQ(caisse(ali).annulerArret(r.arretId).message, QStringLiteral("Cet arrêt est déjà annulé."));
    EXPECT_EQ(caisse(ali).annulerArret(999).message, QStringLiteral("Arrêt introuvable."));
    // With the latest closing cancelled, the period starts again at the one before it, and its
    // movements return to the totals.
    EXPECT_EQ(totaux().createdAt, QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
}

// Two posts race lock, close and cancel on one register: never two closings of one session, never a
// lock held by a user who did not take it.
TEST_F(ArretsCaisse, UnServeurInjoignableDitQueLArretNEstPasEnregistre) {
    // This post has a connection of its own that can be cut, so the fixture's connection still
    // works for the final count.
    testsupport::PosteCoupable poste;
    auto caisseC = [&](const SessionUtilisateur& qui) { return CaisseService(poste.db(), qui); };
    CaisseLecture s(poste.db());
    ASSERT_TRUE(caisseC(ali).bloquerCaisse(kCaisse).success);
    const auto d = s.getCaisseArret(kCaisse);
    ASSERT_TRUE(d.has_value());
    // Cut after the lock and the reading, so the failure falls on the closing itself.
    poste.couper();
    const ResultatCaisse r = caisseC(ali).fermerCaisseArret(kCaisse, "Caisse bar", *d, {}, {}, {}, {});
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Serveur injoignable : l'arrêt de caisse n'est pas enregistré.");
    EXPECT_EQ(compter("caisses_arrets"), 0);
}

TEST_F(ArretsCaisse, DeuxPostesCentTours) {
    DatabaseService posteB;
    posteB.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(posteB.estConnecte());
    // A different user from ali: the lock is held per user, so two posts under one account would
    // not show who owns it.
    SessionDeTest gerant{21, {1101, 1102}};
    int fermetures = 0;
    for (int tour = 0; tour < 100; ++tour) {
        std::atomic<int> duTour{0};
        std::barrier depart(2);
        auto poste = [&](DatabaseService& base, const SessionDeTest& qui) {
            CaisseService s(base, qui);
            const auto d = s.getCaisseArret(kCaisse);
            // Both posts have read the same session before either tries to lock. The wait comes
            // before the test on d, since a post leaving early would keep the other one waiting at
            // the barrier.
            depart.arrive_and_wait();
            if (!d) return;
            if (s.bloquerCaisse(kCaisse).success) {
                if (s.fermerCaisseArret(kCaisse, "Caisse bar", *d, {}, {}, {}, {}).success) ++duTour;
                s.debloquerCaisse(kCaisse);
            } else {
                // A refused post must not clear the other's lock.
                s.debloquerCaisse(kCaisse);
            }
        };
        std::thread a([&] { poste(db(), ali); });
        std::thread b([&] { poste(posteB, gerant); });
        a.join();
        b.join();
        // Both posts read the same session: at most one closing of it; both released their own lock.
        ASSERT_LE(duTour.load(), 1) << "tour " << tour;
        ASSERT_EQ(detenteur(), QString()) << "tour " << tour;
        fermetures += duTour.load();
        // Cancelling after rounds 2, 5, 8 and so on makes the next race start from a reopened
        // session as well as from a fresh one.
        if (tour % 3 == 2) {
            const QString dernier = valeur(
                "SELECT id FROM caisses_arrets WHERE statut = 'actif' "
                "ORDER BY created_at DESC, id DESC LIMIT 1");
            // The result is ignored on purpose: when the latest closing was made by ali, this user
            // is refused, and that is a normal outcome.
            if (!dernier.isEmpty()) (void)CaisseService(posteB, gerant).annulerArret(dernier.toLongLong());
        }
    }
    // Cancelled closings keep their row, so the table must hold exactly one row per successful
    // closing.
    EXPECT_EQ(compter("caisses_arrets"), fermetures);
    // Without this, a run in which both posts were refused each time would pass.
    EXPECT_GT(fermetures, 0);
}

// Cancelling the latest closing on one post while the register's lock holder closes the next session
// on another: one of the two is refused, whichever comes first, so no money falls between closings.
TEST_F(ArretsCaisse, AnnulerEtFermerLaSessionSuivanteNePassentPasTousLesDeux) {
    DatabaseService posteB;
    posteB.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(posteB.estConnecte());
    CaisseLecture serviceB(posteB);
    auto caisseB = [&](const SessionUtilisateur& qui) { return CaisseService(posteB, qui); };
    int annulations = 0, fermetures = 0;
    for (int tour = 0; tour < 20; ++tour) {
        sql("DELETE FROM caisses_arrets");
        const qint64 c1 = qint64(
            sql("INSERT INTO caisses_arrets (caisse_id, cree_par, created_at, statut) VALUES (3, 20, NOW(), 'actif')")
                .dernierId);
        // Dated one second later because a sale in the closing's own second would belong to the
        // closed period.
        folio(QDateTime::currentDateTime().addSecs(1).toString("yyyy-MM-dd HH:mm:ss"), "especes", 1000);
        // The lock is taken before the race, so the closing cannot fail for want of one and the
        // two operations compete for the session alone.
        ASSERT_TRUE(caisseB(awa).bloquerCaisse(kCaisse).success) << "tour " << tour;
        const auto d = serviceB.getCaisseArret(kCaisse);
        ASSERT_TRUE(d && d->dernierArretId == c1);
        // Declared outside the threads, each written by one of them and read after both joins.
        ResultatCaisse annule, ferme;
        std::barrier depart(2);
        std::thread a([&] {
            depart.arrive_and_wait();
            annule = caisse(ali).annulerArret(c1);
        });
        std::thread b([&] {
            depart.arrive_and_wait();
            ferme = caisseB(awa).fermerCaisseArret(kCaisse, "Caisse bar", *d, {}, {}, {}, {});
        });
        a.join();
        b.join();
        caisseB(awa).debloquerCaisse(kCaisse);
        // Exactly one must succeed. Two successes would close a session whose start had just been
        // moved back; two failures would block both posts for nothing.
        ASSERT_NE(annule.success, ferme.success)
            << "tour " << tour << ": " << annule.message.toStdString() << " / " << ferme.message.toStdString();
        if (annule.success) {
            ++annulations;
            EXPECT_EQ(ferme.message,
                      QStringLiteral("Cette session a déjà été clôturée. Relisez les totaux de la caisse."));
            EXPECT_EQ(compter("caisses_arrets", "statut = 'actif'"), 0);
        } else {
            ++fermetures;
            EXPECT_EQ(annule.message, QStringLiteral("Seul le dernier arrêt de cette caisse peut être annulé."));
            // The closing of the start of the round and the one just added are both active.
            EXPECT_EQ(compter("caisses_arrets", "statut = 'actif'"), 2);
        }
    }
    EXPECT_EQ(annulations + fermetures, 20);
}

// After a lapse the same account locks again: the totals the dialog read before no longer count.
TEST_F(ArretsCaisse, DesTotauxLusAvantUnNouveauVerrouSontRefuses) {
    folio("2026-03-02 09:00:00", "especes", 5000);
    ASSERT_TRUE(caisse(ali).bloquerCaisse(kCaisse).success);
    const CaisseArretData lu = totaux();
    // Moves the start of Ali's own lock back by 31 minutes, which lets him lock again below where
    // a live lock would refuse him.
    verrouiller("NOW() - INTERVAL 31 MINUTE", 20);
    folio("2026-03-02 09:30:00", "mobile_money", 2500);  // taken while the lock had lapsed
    ASSERT_TRUE(caisse(ali).bloquerCaisse(kCaisse).success);
    // The old totals know of 5,000 in cash and nothing by mobile, while the register now holds
    // another 2,500. A valid lock is not enough: the totals must still match.
    const ResultatCaisse r = fermer(ali, lu, 5000);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message,
              QStringLiteral("Les totaux de la caisse ont changé depuis leur lecture. Relisez-les avant l'arrêt."));
    EXPECT_EQ(compter("caisses_arrets"), 0);
    EXPECT_EQ(detenteur(), "20");  // still locked for the count read again
    const CaisseArretData relu = totaux();
    EXPECT_EQ(relu.sysMobile, Montant::unites(2500));
    const ResultatCaisse ok = fermer(ali, relu, 5000);
    ASSERT_TRUE(ok.success) << ok.message.toStdString();
    // The cast drops the decimals, so the stored amount can be compared as plain text.
    EXPECT_EQ(valeur("SELECT CAST(sys_mobile AS SIGNED) FROM caisses_arrets"), "2500");
}

}  // namespace

/*
 * Tests how CaisseLecture reads till closings back from the database, as a filtered history and
 * one by one by id. Rows are inserted with plain SQL, so the results depend on the reading code
 * alone. The history is checked for its day bounds, order, search and size limit; the read by id
 * for amounts, missing values and cancelled closings. A last test makes the table unavailable to
 * check that errors are both thrown and logged.
 */
#include "services/caisse/caisse_service.h"

#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "platform/db_types.h"
#include "support/db/base_de_test.h"

#include <QScopeGuard>

using testsupport::BaseDeDonneesTest;

namespace {

class ArretsLecture : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (20, 'Koné', 'Ali', 'ali', 'caissier'), "
            "(21, 'Diallo', 'Awa', 'awa', 'caissier')");
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar'), (4, 'Caisse dépôt')");
    }
    // Inserts a closing whose end and creation time are both `quand`, and returns its id. An empty
    // `par` or a null `agent` is stored as NULL, which lets the search test separate the agent
    // text from the user's name.
    qint64 arret(const QString& quand, qint64 caisse, std::optional<qint64> par, const QString& agent,
                 const QString& statut = QStringLiteral("actif")) {
        return qint64(sql("INSERT INTO caisses_arrets (periode_debut, periode_fin, created_at, caisse_id, cree_par, "
                          "agent_texte, statut, sys_especes, cnt_especes, depenses_caisse) "
                          "VALUES ('2000-01-01 00:00:00', :q, :q, :c, :u, :a, :s, 10000, 9500, 500)",
                          {{"q", quand},
                           {"c", caisse},
                           {"u", par ? SqlValeur(*par) : SqlValeur()},
                           {"a", agent.isNull() ? SqlValeur() : SqlValeur(agent)},
                           {"s", statut}})
                          .dernierId);
    }
    // Keeps the order of the list, so comparing ids also checks the sorting.
    static QList<qint64> ids(const QList<ArretHistorique>& l) {
        QList<qint64> r;
        for (const auto& a : l) r.append(a.id);
        return r;
    }
    CaisseLecture service{db()};
};

TEST_F(ArretsLecture, StatutParDefautActif) {
    sql("INSERT INTO caisses_arrets (caisse_id, created_at) VALUES (3, '2026-03-02 10:00:00')");
    EXPECT_EQ(valeur("SELECT statut FROM caisses_arrets"), QStringLiteral("actif"));
}

TEST_F(ArretsLecture, HistoriqueJoursInclusSansAnnulesPlusRecentDabord) {
    const qint64 veille = arret("2026-03-01 23:59:59", 3, 20, "Ali Koné");
    const qint64 matin = arret("2026-03-02 00:00:00", 3, 20, "Ali Koné");
    const qint64 soir = arret("2026-03-03 23:59:59", 4, 21, "Awa Diallo");
    arret("2026-03-03 12:00:00", 3, 20, "Ali Koné", "annule");
    arret("2026-03-04 00:00:00", 3, 20, "Ali Koné");
    // Both days count in full: midnight on the 2nd and 23:59:59 on the 3rd are in, while one
    // second before and midnight on the 4th are out. The closing of the 3rd at noon falls in the
    // range but is cancelled.
    EXPECT_EQ(ids(service.getHistorique({}, std::nullopt, QDate(2026, 3, 2), QDate(2026, 3, 3))),
              (QList<qint64>{soir, matin}));
    // Till 3 leaves out `soir`, which belongs to till 4, and the earlier start day brings `veille`
    // in.
    EXPECT_EQ(ids(service.getHistorique({}, 3, QDate(2026, 3, 1), QDate(2026, 3, 3))), (QList<qint64>{matin, veille}));
}

TEST_F(ArretsLecture, RechercheSurAgentOuNomUtilisateurEtJokersLies) {
    const qint64 parTexte = arret("2026-03-02 10:00:00", 3, std::nullopt, "Ali Koné");
    const qint64 parUtilisateur = arret("2026-03-02 11:00:00", 3, 21, QString());
    const qint64 autre = arret("2026-03-02 12:00:00", 3, 21, "Caissière du soir");
    const QDate j(2026, 3, 2);
    EXPECT_EQ(ids(service.getHistorique("Kon", std::nullopt, j, j)), (QList<qint64>{parTexte}));
    // `autre` has an agent text without this name and is found through its user, Awa Diallo, so a
    // filled agent text doesn't hide the user from the search.
    EXPECT_EQ(ids(service.getHistorique("Diallo", std::nullopt, j, j)), (QList<qint64>{autre, parUtilisateur}));
    // The underscore acts as a one-character wildcard, so D_allo matches Diallo.
    EXPECT_EQ(ids(service.getHistorique("D_allo", std::nullopt, j, j)), (QList<qint64>{autre, parUtilisateur}));
    // A quote typed in the search stays a value.
    EXPECT_TRUE(service.getHistorique("' OR 1=1 -- ", std::nullopt, j, j).isEmpty());
}

TEST_F(ArretsLecture, AuPlusCentLignes) {
    // The modulo keeps minutes within 00 to 59, so the 105 rows all fall on the same day and the
    // size limit alone reduces them to 100.
    for (int i = 0; i < 105; ++i)
        arret(QStringLiteral("2026-03-02 10:%1:00").arg(i % 60, 2, 10, QChar('0')), 3, 20, "A");
    EXPECT_EQ(service.getHistorique({}, std::nullopt, QDate(2026, 3, 2), QDate(2026, 3, 2)).size(), 100);
}

TEST_F(ArretsLecture, ParIdLitAussiUnAnnuleEtSesMontants) {
    // A cancelled closing is left out of the history but must stay readable by its id.
    const qint64 id = arret("2026-03-02 10:00:00", 3, 20, "Ali Koné", "annule");
    // Quotes and a backslash in the note must come back unchanged from the database.
    sql("UPDATE caisses_arrets SET notes = :n, manque_surplus_stock = -1500, cnt_mobile = 2000, sys_mobile = 2500 "
        "WHERE id = :id",
        {{"n", QStringLiteral("Billet \"douteux\" \\ l'agent")}, {"id", id}});
    const auto a = service.getArretHistoriqueParId(id);
    ASSERT_TRUE(a.has_value());
    EXPECT_TRUE(a->estAnnule());
    EXPECT_EQ(a->notes, QStringLiteral("Billet \"douteux\" \\ l'agent"));
    EXPECT_EQ(a->caisseNom, QStringLiteral("Caisse bar"));
    EXPECT_EQ(a->agentNom, QStringLiteral("Ali Koné"));
    EXPECT_EQ(a->periodeDebut, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // Net cash 10 000 − 500 = 9 500 counted exactly; mobile 2 000 for 2 500.
    EXPECT_EQ(a->ecartEspeces(), Montant());
    EXPECT_EQ(a->ecartMobile(), Montant::unites(-500));
    EXPECT_EQ(a->ecartGlobal(), Montant::unites(-500));
    // The overall gap of 0 − 500 = −500 plus the stock shortage of −1,500 gives −2,000.
    EXPECT_EQ(a->manqueSurplusGeneral(), Montant::unites(-2000));
    // A missing id gives an empty result, not an exception.
    EXPECT_FALSE(service.getArretHistoriqueParId(id + 1).has_value());
}

TEST_F(ArretsLecture, MontantsNullEtNomsManquants) {
    // Till 99 and user 404 don't exist, and the status is an explicit NULL, which bypasses the
    // column default. The closing must still be returned, with "-" as till name and no agent.
    sql("INSERT INTO caisses_arrets (id, caisse_id, cree_par, created_at, sys_especes, cnt_especes, statut) "
        "VALUES (7, 99, 404, '2026-03-02 10:00:00', NULL, NULL, NULL)");
    const auto a = service.getArretHistoriqueParId(7);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->sysEspeces, Montant());
    EXPECT_EQ(a->statut, QStringLiteral("actif"));
    EXPECT_EQ(a->agentNom, std::nullopt);
    EXPECT_EQ(a->caisseNom, QStringLiteral("-"));
    EXPECT_EQ(a->caisseId, 99);
    // In SQL, comparing NULL with 'annule' is neither true nor false, so a bare inequality would
    // drop this row from the history.
    EXPECT_EQ(service.getHistorique({}, std::nullopt, QDate(2026, 3, 2), QDate(2026, 3, 2)).size(), 1);
}

TEST_F(ArretsLecture, LectureEnEchecLeveEtJournalisee) {
    arret("2026-03-02 10:00:00", 3, 20, "A");
    sql("RENAME TABLE caisses_arrets TO caisses_arrets_de_cote");
    // Puts the table back however the test ends, since later tests need it.
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE caisses_arrets_de_cote TO caisses_arrets"); });
    // Opened before the two reads so that their log lines are captured.
    journal::Capture capture;
    EXPECT_THROW(service.getHistorique({}, std::nullopt, QDate(2026, 3, 2), QDate(2026, 3, 2)), DbErreur);
    EXPECT_THROW(service.getArretHistoriqueParId(1), DbErreur);
    // 1146 is MySQL's error for a table that doesn't exist, here caused by the rename.
    EXPECT_TRUE(capture.contient("CaisseService.getHistorique error: MySQL 1146"));
    EXPECT_TRUE(capture.contient("CaisseService.getArretHistoriqueParId error: MySQL 1146"));
}

}  // namespace

// A transaction the server picks as a deadlock's victim is run once more, whole, by the helper.

#include "services/commun/database_service.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"

#include <atomic>
#include <barrier>
#include <ostream>
#include <string>
#include <thread>

namespace transaction_rejouee {
namespace {

using testsupport::BaseDeDonneesTest;

class TransactionRejouee : public BaseDeDonneesTest {};

// Two posts each hold one register row and then ask for the other's: the server kills one of the two
// transactions (1213), which is replayed once the other committed; both end committed.
TEST_F(TransactionRejouee, LaVictimeDUnInterblocageEstRejouee) {
    sql("INSERT INTO caisses (id, nom) VALUES (1, 'Caisse A'), (2, 'Caisse B')");
    DatabaseService posteB;
    posteB.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(posteB.estConnecte());
    std::barrier tenues(2);
    std::atomic<int> essais{0}, echecs{0};
    auto poste = [&](DatabaseService& base, qint64 premiere, qint64 seconde, const QString& nom) {
        bool premierEssai = true;
        try {
            base.transaction([&](SqlExecuteur& c) {
                ++essais;
                c.executer("UPDATE caisses SET nom = :n WHERE id = :id", {{"n", nom}, {"id", premiere}});
                // Only the first run waits: a replay must not wait for a partner that is done.
                if (premierEssai) {
                    premierEssai = false;
                    tenues.arrive_and_wait();
                }
                c.executer("UPDATE caisses SET nom = :n WHERE id = :id", {{"n", nom}, {"id", seconde}});
            });
        } catch (...) {
            ++echecs;
        }
    };
    std::thread a([&] { poste(db(), 1, 2, "A"); });
    std::thread b([&] { poste(posteB, 2, 1, "B"); });
    a.join();
    b.join();
    EXPECT_EQ(echecs, 0);
    EXPECT_EQ(essais, 3);
    // The replayed one committed last, over both rows.
    EXPECT_EQ(compter("caisses", "nom = 'A'") + compter("caisses", "nom = 'B'"), 2);
    EXPECT_EQ(valeur("SELECT COUNT(DISTINCT nom) FROM caisses"), "1");
}

// The same replay for the two ways of writing (an interactive transaction, a compound block) and the two
// answers that call for it (a deadlock, a lock wait time-out). Each attempt counts itself in a variable of
// the post's connection, which a rollback does not touch; waiting for a lock, it also leaves a mark in a
// table outside the transactions, so the test sees the second attempt start. (A deadlock's victim is never
// one that wrote such a table: the server would rather kill the other side.)
enum class Ecriture { transaction, bloc };
struct CasRejeu {
    const char* nom;
    Ecriture ecriture;
    unsigned erreur;  // 1213 or 1205
};
void PrintTo(const CasRejeu& c, std::ostream* os) { *os << c.nom; }

class RejeuParCas : public BaseDeDonneesTest, public ::testing::WithParamInterface<CasRejeu> {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("CREATE TABLE IF NOT EXISTS essais_rejeu (n INT) ENGINE=Aria");
        sql("DELETE FROM essais_rejeu");
        sql("INSERT INTO caisses (id, nom) VALUES (1, 'Caisse A'), (2, 'Caisse B')");
    }
    void TearDown() override {
        if (!IsSkipped()) sql("DROP TABLE IF EXISTS essais_rejeu");
        BaseDeDonneesTest::TearDown();
    }
    // The post's write: its count and mark, then register 2, then register 1 (held by the other side).
    static void ecrire(DatabaseService& base, Ecriture e, bool marquer) {
        const QString marque = marquer ? QStringLiteral("INSERT INTO essais_rejeu (n) VALUES (1)")
                                       : QStringLiteral("SET @essais_rejeu = COALESCE(@essais_rejeu, 0)");
        const QString compte = QStringLiteral("SET @essais_rejeu = COALESCE(@essais_rejeu, 0) + 1");
        const QString deux = QStringLiteral("UPDATE caisses SET nom = 'B' WHERE id = 2");
        const QString un = QStringLiteral("UPDATE caisses SET nom = 'B' WHERE id = 1");
        if (e == Ecriture::transaction) {
            base.transaction([&](SqlExecuteur& c) {
                c.executer(compte);
                c.executer(marque);
                c.executer(deux);
                c.executer(un);
            });
        } else {
            BlocSql b;
            b.ecrire(compte);
            b.ecrire(marque);
            b.ecrire(deux);
            b.ecrire(un);
            base.transactionBloc(b);
        }
    }
};

TEST_P(RejeuParCas, RejoueUneFoisPuisValide) {
    const CasRejeu& cas = GetParam();
    DatabaseService poste;
    poste.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(poste.estConnecte());
    const qint64 connexion = poste.query("SELECT CONNECTION_ID() AS id").lignes.first().entier("id");
    poste.query(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(cas.erreur == 1205 ? 1 : 10));
    // The other side holds register 1; for a deadlock it has also written more rows, so that the server
    // picks the post as the victim.
    const auto autre = testsupport::connexionRoot();
    autre->executer(QStringLiteral("USE `%1`").arg(testsupport::baseDeTest()));
    autre->executer("START TRANSACTION");
    if (cas.erreur == 1213)
        for (int i = 10; i < 30; ++i)
            autre->executer(QStringLiteral("INSERT INTO caisses (id, nom) VALUES (%1, 'X')").arg(i));
    autre->executer("UPDATE caisses SET nom = 'A' WHERE id = 1");

    std::atomic<bool> fini{false};
    std::string echec;
    std::jthread t([&] {
        try {
            ecrire(poste, cas.ecriture, cas.erreur == 1205);
        } catch (const std::exception& e) {
            echec = e.what();
        }
        fini = true;
    });
    if (cas.erreur == 1213) {
        // Once the post waits for register 1 it holds register 2: asking for it closes the cycle.
        ASSERT_TRUE(testsupport::attendre([&] {
            return valeur(
                       "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = :id "
                       "AND INFO = 'UPDATE caisses SET nom = ''B'' WHERE id = 1'",
                       {{"id", connexion}}) == "1";
        }));
        autre->executer("UPDATE caisses SET nom = 'A' WHERE id = 2");
    } else {
        // The first attempt runs out of time waiting; the second starts, and then register 1 is let go.
        ASSERT_TRUE(testsupport::attendre([&] { return compter("essais_rejeu") == 2 || fini; }, 10000));
    }
    autre->executer("COMMIT");
    t.join();
    EXPECT_EQ(echec, "");
    EXPECT_EQ(poste.query("SELECT @essais_rejeu AS n").lignes.first().texte("n"), "2");
    // The replayed write committed last, over both rows.
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(nom ORDER BY id) FROM caisses WHERE id IN (1, 2)"), "B,B");
}

INSTANTIATE_TEST_SUITE_P(Cas, RejeuParCas,
                         ::testing::Values(CasRejeu{"TransactionInterbloquee", Ecriture::transaction, 1213},
                                           CasRejeu{"TransactionEnAttenteTropLongue", Ecriture::transaction, 1205},
                                           CasRejeu{"BlocInterbloque", Ecriture::bloc, 1213},
                                           CasRejeu{"BlocEnAttenteTropLong", Ecriture::bloc, 1205}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Any other refusal is the caller's: never replayed.
TEST_F(TransactionRejouee, UneAutreErreurNEstPasRejouee) {
    int essais = 0;
    EXPECT_THROW(db().transaction([&](SqlExecuteur& c) {
        ++essais;
        c.executer("INSERT INTO table_absente (id) VALUES (1)");
    }),
                 DbErreur);
    EXPECT_EQ(essais, 1);
}

}  // namespace
}  // namespace transaction_rejouee

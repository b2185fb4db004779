// A transaction the server picks as a deadlock's victim is run once more, whole, by the helper.

#include "services/commun/database_service.h"
#include "support/db/base_de_test.h"

#include <atomic>
#include <barrier>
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

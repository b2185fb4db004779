// Duplicates of an import run twice, and the emptying of tables behind a safety backup.

#include "echanges_fixture.h"

#include "support/attente.h"

#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "services/donnees/nettoyage_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace testsupport;

namespace {

class Nettoyage : public EchangesTest {
protected:
    // The callback captures the fixture, so services built here share one counter and one success
    // flag. It counts before looking at the flag, which means a failed backup is counted as well.
    NettoyageService service(const SessionUtilisateur& s) {
        return NettoyageService(db(), s, [this]() -> std::optional<QString> {
            ++sauvegardes;
            if (!sauvegardeReussie) return std::nullopt;
            return QStringLiteral("/srv/backups/tolvane_2024-03-15_1030.sql");
        });
    }
    NettoyageService service() { return service(support); }

    // Supply orders: 10 and 11 equal with both delivery dates empty, 12 the same with a date, 13 equal
    // to 10 but not marked; one line each.
    void commandes() {
        sql("INSERT INTO approvisionnements (id, fournisseur_id, notes, montant_total, date_livraison) VALUES "
            "(10, 1, 'Import TOLVANE #1', 100, NULL), (11, 1, 'Import TOLVANE #1', 100, NULL),"
            "(12, 1, 'Import TOLVANE #1', 100, '2024-01-05 00:00:00'), (13, 1, 'Saisie', 100, NULL)");
        sql("INSERT INTO lignes_approvisionnement (id, appro_id, boisson_id) VALUES (1, 10, 1), (2, 11, 1), "
            "(3, 12, 1), (4, 13, 1)");
    }
    // Runs a new analysis at each call, so it reflects the table as it is now. A table absent from
    // the analysis gives a default-built report and not a failure.
    DoublonRapport rapport(const QString& table) {
        for (const DoublonRapport& r : service().analyser())
            if (r.table == table) return r;
        return {};
    }

    std::atomic<int> sauvegardes{0};
    // Read when the callback runs, not when the service is built, so it is enough to change it
    // before the call under test.
    bool sauvegardeReussie = true;
};

TEST_F(Nettoyage, GroupesNullSafeGardentLePlusPetitIdAvecSesLignes) {
    commandes();
    const DoublonRapport avant = rapport(QStringLiteral("approvisionnements"));
    EXPECT_EQ(avant.groupes, 1);
    EXPECT_EQ(avant.excedent, 1);
    EXPECT_EQ(service().nettoyerDoublons(QStringLiteral("approvisionnements")), 1);
    EXPECT_EQ(lignes("SELECT id FROM approvisionnements ORDER BY id"), (QStringList{"10", "12", "13"}));
    EXPECT_EQ(lignes("SELECT id FROM lignes_approvisionnement ORDER BY id"), (QStringList{"1", "3", "4"}));
    EXPECT_EQ(rapport(QStringLiteral("approvisionnements")).excedent, 0);
    EXPECT_EQ(sauvegardes, 0) << "no backup for a duplicate removal";
}

// For stock movements the marker is found inside a longer reason, with a small or a capital i. For
// supplier transactions the reason has to be the marker alone: the pair ending in "et suite" is
// identical but forms no group.
TEST_F(Nettoyage, MarqueursReconnus) {
    sql("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, motif, created_at) VALUES "
        "(1, 'correction', 2, 'Retrait (import TOLVANE)', '2024-01-01 10:00:00'),"
        "(1, 'correction', 2, 'Retrait (import TOLVANE)', '2024-01-01 10:00:00'),"
        "(1, 'correction', 2, 'Casse (Import TOLVANE)', '2024-01-02 10:00:00'),"
        "(1, 'correction', 2, 'Casse (Import TOLVANE)', '2024-01-02 10:00:00'),"
        "(1, 'correction', 2, 'Casse', '2024-01-02 10:00:00')");
    sql("INSERT INTO fournisseur_transactions (fournisseur_id, type, montant, motif, created_at) VALUES "
        "(1, 'versement', 50, 'Import TOLVANE', '2024-01-01 10:00:00'),"
        "(1, 'versement', 50, 'Import TOLVANE', '2024-01-01 10:00:00'),"
        "(2, 'versement', 50, 'Import TOLVANE et suite', '2024-01-01 10:00:00'),"
        "(2, 'versement', 50, 'Import TOLVANE et suite', '2024-01-01 10:00:00')");
    const QList<DoublonRapport> r = service().analyser();
    ASSERT_EQ(r.size(), 5);
    QStringList ordre;
    for (const DoublonRapport& d : r) ordre << d.table;
    // The analysis returns its five tables in this order, including those without duplicates, and
    // the checks below go by position: 3 is the stock movements, 4 the supplier transactions.
    EXPECT_EQ(ordre, (QStringList{"caisses_arrets", "approvisionnements", "versements_client", "mouvements_stock",
                                  "fournisseur_transactions"}));
    EXPECT_EQ(r[3].groupes, 2);
    EXPECT_EQ(r[3].excedent, 2);
    EXPECT_EQ(r[4].groupes, 1);
    EXPECT_EQ(r[4].excedent, 1);
    EXPECT_EQ(r[0].excedent, 0);
    EXPECT_EQ(service().nettoyerDoublons(QStringLiteral("mouvements_stock")), 2);
    // Of five movements, one is removed from each of the two marked pairs, which leaves three. The
    // unmarked "Casse" is among them.
    EXPECT_EQ(compter(QStringLiteral("mouvements_stock")), 3);
    EXPECT_EQ(compter(QStringLiteral("mouvements_stock"), QStringLiteral("motif = 'Casse'")), 1);
}

// The three payments differ only by id and notes, and just one carries the marker. An unmarked
// twin does not make a group with it, so nothing is surplus.
TEST_F(Nettoyage, LesLignesNonMarqueesNeSontJamaisSupprimees) {
    sql("INSERT INTO versements_client (id, client_id, montant, notes, created_at) VALUES "
        "(1, 5, 1000, 'Saisie', '2024-01-01 10:00:00'), (2, 5, 1000, 'Import TOLVANE', '2024-01-01 10:00:00'),"
        "(3, 5, 1000, NULL, '2024-01-01 10:00:00')");
    EXPECT_EQ(rapport(QStringLiteral("versements_client")).excedent, 0);
    EXPECT_EQ(service().nettoyerDoublons(QStringLiteral("versements_client")), 0);
    EXPECT_EQ(compter(QStringLiteral("versements_client")), 3);
}

TEST_F(Nettoyage, TableHorsListeRefuseeAvantToutEnvoi) {
    sql("INSERT INTO fournisseurs (id, nom) VALUES (1, 'F')");
    try {
        service().viderTable(QStringLiteral("fournisseurs"));
        FAIL();
    } catch (const ErreurMetier& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Table non autorisée pour le vidage : fournisseurs"));
    }
    // A name that would close the quoted identifier and add a statement is turned away with the
    // same kind of error as an ordinary unlisted name.
    EXPECT_THROW(service().nettoyerDoublons(QStringLiteral("fournisseurs`; DROP TABLE clients; --")), ErreurMetier);
    // Both refusals come before the backup step, so a wrong table name does not cost a backup.
    EXPECT_EQ(sauvegardes, 0);
    EXPECT_EQ(compter(QStringLiteral("fournisseurs")), 1);
}

// When the callback returns no path, both ways of emptying stop with their own exception type, and
// the orders and their lines stay whole.
TEST_F(Nettoyage, SauvegardeRateeRienNEstSupprime) {
    commandes();
    sauvegardeReussie = false;
    try {
        service().viderTable(QStringLiteral("approvisionnements"));
        FAIL();
    } catch (const SauvegardeSecuriteImpossible& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sauvegarde de sécurité impossible — vidage annulé par prudence."));
    }
    EXPECT_THROW(service().viderTables({QStringLiteral("approvisionnements")}), SauvegardeSecuriteImpossible);
    EXPECT_EQ(compter(QStringLiteral("approvisionnements")), 4);
    EXPECT_EQ(compter(QStringLiteral("lignes_approvisionnement")), 4);
    // A duplicate removal takes no backup and still works.
    EXPECT_EQ(service().nettoyerDoublons(QStringLiteral("approvisionnements")), 1);
}

// The path returned by the callback is handed back in the result, so the caller can say where the
// backup is. The order lines disappear with their orders, while the figure given for the table
// counts the four orders only.
TEST_F(Nettoyage, ViderUneTableApresLaSauvegarde) {
    commandes();
    const Vidage v = service().viderTable(QStringLiteral("approvisionnements"));
    EXPECT_EQ(sauvegardes, 1);
    EXPECT_EQ(v.sauvegarde, QStringLiteral("/srv/backups/tolvane_2024-03-15_1030.sql"));
    EXPECT_EQ(v.lignes.value(QStringLiteral("approvisionnements")), 4);
    EXPECT_EQ(compter(QStringLiteral("approvisionnements")), 0);
    EXPECT_EQ(compter(QStringLiteral("lignes_approvisionnement")), 0);
}

TEST_F(Nettoyage, ViderUneSelection) {
    commandes();
    sql("INSERT INTO versements_client (client_id, montant) VALUES (1, 10), (2, 20)");
    // A name that matches no table is left out of the selection without an error, and the result
    // has no entry for it. The total is 2 payments + 4 orders = 6.
    const Vidage v = service().viderTables(
        {QStringLiteral("versements_client"), QStringLiteral("disparue"), QStringLiteral("approvisionnements")});
    EXPECT_EQ(v.lignes.size(), 2);
    EXPECT_EQ(v.lignes.value(QStringLiteral("versements_client")), 2);
    EXPECT_EQ(v.lignes.value(QStringLiteral("approvisionnements")), 4);
    EXPECT_EQ(v.total(), 6) << "the supply-order lines are not counted";
    EXPECT_EQ(compter(QStringLiteral("lignes_approvisionnement")), 0);

    const int avant = sauvegardes;
    // With nothing but unknown names the selection becomes empty, and the call returns before
    // asking for a backup.
    const Vidage rien = service().viderTables({QStringLiteral("disparue"), QStringLiteral("autre")});
    EXPECT_TRUE(rien.lignes.isEmpty());
    EXPECT_EQ(sauvegardes, avant) << "nothing to empty, no backup";
}

// The child row makes the server refuse to empty essai_parent. The payments are named first in the
// selection, yet their row must still be there afterwards: the selection succeeds or fails as one
// transaction. InnoDB is named because both the foreign key and the rollback depend on it.
TEST_F(Nettoyage, UneTableRefuseeAnnuleToutLaSelection) {
    sql("CREATE TABLE essai_parent (id INT PRIMARY KEY) ENGINE=InnoDB");
    sql("CREATE TABLE essai_enfant (id INT PRIMARY KEY, parent_id INT, "
        "FOREIGN KEY (parent_id) REFERENCES essai_parent (id)) ENGINE=InnoDB");
    sql("INSERT INTO essai_parent VALUES (1)");
    sql("INSERT INTO essai_enfant VALUES (1, 1)");
    sql("INSERT INTO versements_client (client_id, montant) VALUES (1, 10)");
    EXPECT_THROW(service().viderTables({QStringLiteral("versements_client"), QStringLiteral("essai_parent")}),
                 DbErreur);
    EXPECT_EQ(compter(QStringLiteral("versements_client")), 1);
    EXPECT_EQ(compter(QStringLiteral("essai_parent")), 1);
    // The child table goes first, since its foreign key would block dropping the parent. The
    // checks above are EXPECT and not ASSERT, so a failed one does not skip this cleanup.
    sql("DROP TABLE essai_enfant");
    sql("DROP TABLE essai_parent");
}

TEST_F(Nettoyage, ListeDesTables) {
    const QList<TableInfo> t = service().listerToutesLesTables();
    QStringList noms;
    for (const TableInfo& i : t) noms << i.nom;
    EXPECT_TRUE(noms.contains(QStringLiteral("approvisionnements")));
    EXPECT_TRUE(noms.contains(QStringLiteral("clients")));
    EXPECT_FALSE(noms.contains(QStringLiteral("TABLES"))) << "the server's own catalogue is not listed";
}

TEST_F(Nettoyage, ReserveAuCompteDeSupport) {
    commandes();
    // The right role but no user attached to the session, which is refused just like the ordinary
    // administrator. Even the analysis, which deletes nothing, is closed to both.
    SessionEchanges sansUtilisateur(QStringLiteral("super_admin"), {}, std::nullopt);
    for (const SessionEchanges* s : {&admin, &sansUtilisateur}) {
        NettoyageService n = service(*s);
        EXPECT_THROW(n.nettoyerDoublons(QStringLiteral("approvisionnements")), DroitRefuseException);
        EXPECT_THROW(n.viderTable(QStringLiteral("approvisionnements")), DroitRefuseException);
        EXPECT_THROW(n.viderTables({QStringLiteral("approvisionnements")}), DroitRefuseException);
        EXPECT_THROW(n.analyser(), DroitRefuseException);
    }
    // The role is compared without regard to case, and the empty list of rights does not matter
    // for this account.
    SessionEchanges majuscules(QStringLiteral("SUPER_ADMIN"), {});
    EXPECT_EQ(service(majuscules).nettoyerDoublons(QStringLiteral("approvisionnements")), 1);
    // Zero covers two things here: the refused emptyings stopped before their backup, and the
    // duplicate removal that went through takes none.
    EXPECT_EQ(sauvegardes, 0);
    EXPECT_EQ(compter(QStringLiteral("approvisionnements")), 3);
}

// What a register's session counts, and its closings, are never deleted while a register is being
// closed: the emptying is refused whole and names the register and who closes it. Tables of no register
// are emptied as before; once the closing is over, so are the register's.
TEST_F(Nettoyage, UneCaisseEnClotureRefuseLeVidageDeCeQuElleCompte) {
    sql("INSERT INTO utilisateurs (id, login, nom, prenom) VALUES (50, 'kone', 'Koné', 'Ali')");
    // Only register 2 is being closed, while the closings and the payment inserted below belong to
    // register 1. One register under closing is therefore enough to block these tables for the
    // others too.
    sql("INSERT INTO caisses (id, nom, verrouillee_par, verrouillee_depuis) VALUES (1, 'Bar', NULL, NULL), "
        "(2, 'Terrasse', 50, NOW())");
    // NOW() keeps one value for the whole statement, so the two closings are true duplicates and
    // the removal would have a row to delete if it were not refused.
    sql("INSERT INTO caisses_arrets (caisse_id, notes, created_at) VALUES (1, 'Import TOLVANE', NOW()), "
        "(1, 'Import TOLVANE', NOW())");
    sql("INSERT INTO versements_client (client_id, montant, caisse_id) VALUES (1, 10, 1)");
    commandes();
    const QString refus = QStringLiteral(
        "La caisse « Terrasse » est en cours de clôture par Koné : rien n'a été supprimé. Réessayez une fois "
        "l'arrêt de caisse terminé.");
    // The selection puts the supply orders, which belong to no register, ahead of the payments.
    // They must survive as well, which shows that the refusal covers the whole call and not just
    // the table concerned.
    const std::vector<std::pair<const char*, std::function<void()>>> vidages = {
        {"viderTable", [&] { service().viderTable(QStringLiteral("caisses_arrets")); }},
        {"viderTables",
         [&] {
             service().viderTables({QStringLiteral("approvisionnements"), QStringLiteral("versements_client")});
         }},
        {"nettoyerDoublons", [&] { service().nettoyerDoublons(QStringLiteral("caisses_arrets")); }},
    };
    for (const auto& [nom, vider] : vidages) {
        try {
            vider();
            // ADD_FAILURE lets the loop go on to the remaining calls, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << nom << " : vidé pendant l'arrêt";
        } catch (const CaisseVerrouilleeException& e) {
            EXPECT_EQ(e.message(), refus) << nom;
        }
    }
    EXPECT_EQ(compter(QStringLiteral("caisses_arrets")), 2);
    EXPECT_EQ(compter(QStringLiteral("versements_client")), 1);
    EXPECT_EQ(compter(QStringLiteral("approvisionnements")), 4);

    // Register 2 is still locked at this point, so this is the proof that a table of no register
    // is not held up by a closing.
    EXPECT_EQ(
        service().viderTable(QStringLiteral("approvisionnements")).lignes.value(QStringLiteral("approvisionnements")),
        4);
    sql("UPDATE caisses SET verrouillee_par = NULL, verrouillee_depuis = NULL");
    EXPECT_EQ(service().viderTable(QStringLiteral("caisses_arrets")).lignes.value(QStringLiteral("caisses_arrets")), 2);
}

// A closing's lock taken just before the emptying, not committed yet: the emptying waits on the
// register's row, then reads the lock and refuses; nothing is deleted.
TEST_F(Nettoyage, UnVerrouDeCaisseEnCoursFaitAttendrePuisRefuserLeVidage) {
    sql("INSERT INTO utilisateurs (id, login, nom, prenom) VALUES (50, 'kone', 'Koné', 'Ali')");
    sql("INSERT INTO caisses (id, nom) VALUES (1, 'Bar')");
    sql("INSERT INTO versements_client (client_id, montant, caisse_id) VALUES (1, 10, 1)");
    // The thread needs a connection of its own, because the test goes on querying through the
    // fixture's connection while the emptying runs.
    DatabaseService posteB;
    posteB.init(identifiantsTest().utilisateur);
    ASSERT_TRUE(posteB.estConnecte());
    NettoyageService b(posteB, support, [] { return std::optional<QString>(QStringLiteral("/srv/backups/s.sql")); });
    const auto cloture = connexionRoot();
    // The root connection is not tied to the test database, so it has to be selected before the
    // unqualified table name below can be used.
    cloture->executer(QStringLiteral("USE `%1`").arg(baseDeTest()));
    cloture->executer("START TRANSACTION");
    // Left uncommitted on purpose: this transaction now holds the row of register 1, and other
    // connections cannot yet see the new value.
    cloture->executer("UPDATE caisses SET verrouillee_par = 50, verrouillee_depuis = NOW() WHERE id = 1");
    std::atomic<int> issue{0};  // 1 emptied, 2 refused by the lock, 3 anything else
    // Exceptions are turned into a code inside the thread, since one that escaped would end the
    // whole test program.
    std::thread t([&] {
        try {
            b.viderTable(QStringLiteral("versements_client"));
            issue = 1;
        } catch (const CaisseVerrouilleeException&) {
            issue = 2;
        } catch (...) {
            issue = 3;
        }
    });
    const bool enAttente = attendre([&] {
        return valeur(
                   "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                   "'%FROM caisses c ORDER BY c.id FOR UPDATE%'") != "0" ||
               issue != 0;
    });
    // The commit has to come before the join: joining first would wait for a thread that is itself
    // waiting for the row this transaction holds.
    cloture->executer("COMMIT");
    t.join();
    EXPECT_TRUE(enAttente);
    EXPECT_EQ(issue, 2);
    EXPECT_EQ(compter(QStringLiteral("versements_client")), 1);
}

// Six identical marked rows make one group with a surplus of five. How the two stations share the
// deletions is left open, and only their sum is checked.
TEST_F(Nettoyage, DeuxPostesNettoientEnMemeTemps) {
    for (int i = 0; i < 6; ++i)
        sql(
            QStringLiteral("INSERT INTO fournisseur_transactions (fournisseur_id, type, montant, motif, created_at) "
                           "VALUES (1, 'versement', 50, 'Import TOLVANE', '2024-01-01 10:00:00')"));
    DatabaseService posteB;
    posteB.init(identifiantsTest().utilisateur);
    ASSERT_TRUE(posteB.estConnecte());
    NettoyageService a = service();
    // An empty backup callback is enough here, since removing duplicates never asks for a backup.
    NettoyageService b(posteB, support, {});
    std::atomic<qint64> total{0};
    // Releases both stations together so that their removals overlap as much as possible. The
    // count must equal the number of callers that arrive, here the thread and the test itself, or
    // they would wait forever.
    std::barrier depart(2);
    std::thread t([&] {
        depart.arrive_and_wait();
        total += b.nettoyerDoublons(QStringLiteral("fournisseur_transactions"));
    });
    depart.arrive_and_wait();
    total += a.nettoyerDoublons(QStringLiteral("fournisseur_transactions"));
    t.join();
    // Read after the join, when both figures are in. A sum above 5 would mean that a row was
    // reported as deleted twice, and an empty table that each station had kept a different row and
    // deleted the other's.
    EXPECT_EQ(total, 5);
    EXPECT_EQ(compter(QStringLiteral("fournisseur_transactions")), 1);
}

}  // namespace

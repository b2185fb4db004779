/*
 * Gives each personnel test a seeded database, ready-made sessions and short helpers over `sql`
 * and `valeur`. `SetUp` inserts the rows first, and the sessions below carry ids that match them,
 * so a service called with `ali` writes as user 20 on register 3. The insert helpers put rows
 * straight into the tables, past the services and their checks. `enConcurrence` gives each thread
 * its own connection and lets them go together.
 */
#pragma once
// The personnel tests' shop: two users with registers, an employee with a base salary, a session whose
// rights, register and administrator flag each case sets, and the posts that race at a barrier.

#include "services/commun/database_service.h"
#include "services/commun/session_utilisateur.h"
#include "support/db/base_de_test.h"

#include <QScopeGuard>
#include <QSet>

#include <barrier>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class SessionPersonnel : public SessionUtilisateur {
public:
    SessionPersonnel(std::optional<qint64> id, QSet<int> droits, std::optional<qint64> caisse = std::nullopt,
                     bool admin = false)
        : id_(id), droits_(std::move(droits)), caisse_(caisse), admin_(admin) {}

    std::optional<qint64> userId() const override { return id_; }
    QString role() const override { return admin_ ? QStringLiteral("admin") : QStringLiteral("caissier"); }
    QString login() const override { return QStringLiteral("ali"); }
    // An empty id compares unequal to 21, so it gets Ali's name, as does the administrator's id
    // 23.
    QString userNomComplet() const override {
        return id_ == 21 ? QStringLiteral("Awa Diallo") : QStringLiteral("Ali Koné");
    }
    std::optional<qint64> caisseId() const override { return caisse_; }
    QString caisseNom() const override { return caisse_ ? QStringLiteral("Caisse bar") : QString(); }
    // Main rights are granted for any code, so a refusal over rights can only come from
    // `hasSousAccess`.
    bool hasAccess(int) const override { return true; }
    bool hasSousAccess(int code) const override { return droits_.contains(code); }
    bool estAdmin() const override { return admin_; }
    bool estGerantOuAdmin() const override { return admin_; }

private:
    std::optional<qint64> id_;
    QSet<int> droits_;
    std::optional<qint64> caisse_;
    bool admin_;
};

// Every personnel sub-right.
inline QSet<int> tousDroitsPersonnel() {
    QSet<int> d;
    for (int c = 1301; c <= 1320; ++c) d.insert(c);
    return d;
}

class PersonnelTest : public testsupport::BaseDeDonneesTest {
protected:
    static constexpr qint64 kCaisse = 3;
    static constexpr qint64 kEmploye = 1;

    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip in the base `SetUp` only returns from that call; without this test the inserts
        // would still run.
        if (IsSkipped()) return;
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (20, 'Koné', 'Ali', 'ali', 'caissier'), "
            "(21, 'Diallo', 'Awa', 'awa', 'caissier'), (22, 'Traoré', 'Moussa', 'moussa', 'serveur')");
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
        sql("INSERT INTO employes (id, nom, prenom, salaire_base) VALUES (1, 'SOW', 'Fatou', 100000), "
            "(2, 'BA', 'Oumar', 80000)");
    }
    // The lock belongs to user 21, so for `ali` (20) the register is held by someone else.
    void verrouillerCaisse() {
        sql("UPDATE caisses SET verrouillee_par = 21, verrouillee_depuis = NOW() WHERE id = 3");
    }
    void avance(qint64 employe, int montant, const QString& jour = "2026-03-01", const QString& type = "comptable") {
        sql("INSERT INTO avances_salaire (employe_id, montant, type, date_avance, cree_par) VALUES (:e, :m, :t, :j, "
            "20)",
            {{"e", employe}, {"m", montant}, {"t", type}, {"j", jour}});
    }
    // Returns the new row's id; pass `std::nullopt` for a sanction without an author.
    qint64 sanction(qint64 employe, int montant, std::optional<qint64> creePar = 20) {
        return qint64(sql("INSERT INTO sanctions_employes (employe_id, montant, date_sanction, motif, cree_par) "
                          "VALUES (:e, :m, '2026-03-05', 'retard', :u)",
                          {{"e", employe}, {"m", montant}, {"u", creePar}})
                          .dernierId);
    }
    // Advances minus repayments. SUM over no rows is NULL, and COALESCE makes it 0 so the
    // subtraction still gives a number.
    QString solde(qint64 employe = kEmploye) {
        return valeur(
            "SELECT (SELECT COALESCE(SUM(montant), 0) FROM avances_salaire WHERE employe_id = :e) - "
            "(SELECT COALESCE(SUM(montant), 0) FROM remboursements_avance WHERE employe_id = :e)",
            {{"e", employe}});
    }

    // n posts, each with its own connection, start `travail(poste, index)` at the same moment.
    void enConcurrence(int n, const std::function<void(DatabaseService&, int)>& travail) {
        std::vector<std::unique_ptr<DatabaseService>> postes;
        for (int i = 0; i < n; ++i) {
            postes.push_back(std::make_unique<DatabaseService>());
            postes.back()->init(testsupport::identifiantsTest().utilisateur);
            ASSERT_TRUE(postes.back()->estConnecte());
        }
        // The count must equal the number of threads started, or those waiting would never be
        // released.
        std::barrier depart(n);
        std::vector<std::thread> fils;
        for (int i = 0; i < n; ++i)
            fils.emplace_back([&, i] {
                depart.arrive_and_wait();
                // An exception that leaves `travail` ends the whole process, so the callback must
                // catch the refusals it expects.
                travail(*postes[i], i);
            });
        // The threads use `depart`, `postes` and `travail` by reference, so they must end before
        // this function returns.
        for (auto& f : fils) f.join();
    }

    SessionPersonnel ali{20, tousDroitsPersonnel(), kCaisse};
    SessionPersonnel awa{21, tousDroitsPersonnel(), kCaisse};
    SessionPersonnel admin{23, tousDroitsPersonnel(), std::nullopt, true};
    // Same user and register as `ali`, so the missing sub-rights are the only difference.
    SessionPersonnel sansDroit{20, {}, kCaisse};
};

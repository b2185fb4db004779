#pragma once
// What the admission tests share: a deciding post signed in with the pairing right and holding the
// application password (in memory), and the pairing account's connections counted and pinned in memory,
// as on a new post that never met the server before.

#include "services/auth/connexion_jumelage.h"
#include "session_de_test.h"
#include "support/db/base_de_test.h"
#include "support/db/magasins_memoire.h"
#include "support/db/services_factices.h"

#include <atomic>
#include <memory>

namespace admission_test {

// Nothing listens there.
inline const QString kHoteMort = QStringLiteral("127.0.0.3");

class AdmissionTest : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        posteServeur_.credentials().setUserPwd(motDePasseApplication());
    }

    static QString motDePasseApplication() { return testsupport::identifiantsTest().utilisateur; }

    // The new post's road to the server; `correspondances` maps names of the test to loopback ones.
    AccesJumelage acces() { return testsupport::accesJumelageDeTest(ouvertures_, correspondances_); }

    std::shared_ptr<std::atomic<int>> ouvertures_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<QHash<QString, QString>> correspondances_ = std::make_shared<QHash<QString, QString>>();
    testsupport::PlacesMemoire posteServeur_;
    testsupport::PlacesMemoire nouveauPoste_;
    SessionDeTest gerant_{1, {907}};
    SessionDeTest caissier_{2, {101}};
};

}  // namespace admission_test

#pragma once
// A post of the test's own beside the process's one: its DatabaseService on the host the test names,
// attempts run synchronously, time virtual, the pin in memory, the network from a table and real
// connections through a host mapping. The saved server address is cleared before and after each test.

#include "platform/preferences.h"
#include "services/commun/database_service.h"
#include "support/db/base_de_test.h"
#include "support/db/services_factices.h"

#include <QCoreApplication>

#include <memory>
#include <optional>

namespace testsupport {

class PosteDeTest : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        preferences::supprimer(QStringLiteral("server_host"));
    }
    void TearDown() override {
        preferences::supprimer(QStringLiteral("server_host"));
        BaseDeDonneesTest::TearDown();
    }

    // `ca`: the installation's CA file ("" for none).
    std::unique_ptr<DatabaseService> demarrerPoste(const QString& hote, std::optional<QString> mdp,
                                                   const QString& ca = {}) {
        auto d = dependancesDeTest(empreinte_);
        d.reseau = reseau_;
        d.ouvrir = ouvreur_.fonction();
        d.creerMinuterie = horloge_.fabrique();
        d.fichierCA = [ca] { return ca; };
        preferences::ecrire(QStringLiteral("server_host"), hote);
        auto s = std::make_unique<DatabaseService>(d);
        s->init(mdp);
        QCoreApplication::processEvents();  // the timer is made on the service's thread
        return s;
    }

    std::shared_ptr<EmpreinteEnMemoire> empreinte_ = std::make_shared<EmpreinteEnMemoire>();
    std::shared_ptr<ReseauFactice> reseau_ = std::make_shared<ReseauFactice>();
    OuvreurCorrespondant ouvreur_;
    HorlogeFactice horloge_;
};

}  // namespace testsupport

#pragma once
// A post whose server can be taken away, as when the server post goes down in the middle of a sale:
// its link is killed on the server and every new connection is refused, until it is given back.

#include "services/commun/database_service.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "support/db/services_factices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace testsupport {

class PosteCoupable {
public:
    PosteCoupable() {
        auto d = dependancesDeTest();
        d.ouvrir = [coupe = coupe_](const ParametresConnexion& p) -> std::unique_ptr<MysqlConnexion> {
            if (*coupe)
                throw DbErreur(DbErreur::Genre::connexion,
                               QStringLiteral("MySQL 2003 (HY000): Can't connect to server on '%1'").arg(p.hote));
            return MysqlConnexion::ouvrir(p);
        };
        db_ = std::make_unique<DatabaseService>(d);
        db_->init(identifiantsTest().utilisateur);
    }

    DatabaseService& db() { return *db_; }

    // Kills the post's link on the server (and waits until the server let it go); no new one opens.
    void couper() {
        const qint64 id =
            db_->query(QStringLiteral("SELECT CONNECTION_ID() AS id")).lignes.first().entier(QStringLiteral("id"));
        *coupe_ = true;
        auto root = connexionRoot();
        root->executer(QStringLiteral("KILL :id"), {{QStringLiteral("id"), id}});
        ASSERT_TRUE(attendre([&] {
            return root->executer(QStringLiteral("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST "
                                                 "WHERE ID = :id"),
                                  {{QStringLiteral("id"), id}})
                       .lignes.first()
                       .entier(QStringLiteral("n")) == 0;
        }));
    }

    // The server is back: the next statement opens a new link.
    void retablir() { *coupe_ = false; }

private:
    std::shared_ptr<std::atomic<bool>> coupe_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<DatabaseService> db_;
};

}  // namespace testsupport

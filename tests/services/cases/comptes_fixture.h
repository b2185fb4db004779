#pragma once
// Accounts for the tests of the settings and sign-in services: the installation's passwords written
// where the application reads them, accounts inserted as root with real (cheap) bcrypt hashes, and
// the session keys of the preferences emptied before each test.

#include "platform/bcrypt.h"
#include "platform/installation.h"
#include "platform/preferences.h"
#include "services/auth/auth_service.h"
#include "support/db/base_de_test.h"
#include "support/installation_test.h"

namespace comptes_test {

inline const QString kInitial = QStringLiteral("tulip");

inline void ecrireInstallation(const QString& initial, const QString& defaut = QStringLiteral("123456")) {
    testsupport::ecrireFichierInstallation(
        QStringLiteral(R"({"mot_de_passe_initial": "%1", "mot_de_passe_defaut": "%2"})").arg(initial, defaut).toUtf8());
}

inline void viderSession() {
    for (const char* cle : {"user_id", "boutique_nom", "user_role", "user_nom", "user_prenom", "user_login",
                            "caisse_id", "caisse_nom", "permissions", "user_doit_changer_mdp", "session_sceau"})
        preferences::supprimer(QString::fromLatin1(cle));
}

struct Compte {
    QString login{};
    QString motDePasse = QStringLiteral("secret-42");
    QString role = QStringLiteral("caissier");
    QString permissions = QStringLiteral("[]");
    bool actif = true;
    std::optional<qint64> caisseId{};
    QString nom = QStringLiteral("Mensah");
    QString prenom = QStringLiteral("Ama");
};

class ComptesTest : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        ecrireInstallation(kInitial);
        viderSession();
    }

    // Cost 4 keeps the tests quick; the check reads the cost from the hash.
    qint64 creerCompte(const Compte& c) {
        const auto hash = bcrypt::hacher(c.motDePasse, 4);
        return qint64(
            sql("INSERT INTO utilisateurs (nom, prenom, login, mot_de_passe, role, caisse_id, permissions, actif, "
                "tentatives_echouees) VALUES (:nom, :prenom, :login, :mdp, :role, :caisse, :perms, :actif, 0)",
                {{"nom", c.nom},
                 {"prenom", c.prenom},
                 {"login", c.login},
                 {"mdp", hash.value_or(QString())},
                 {"role", c.role},
                 {"caisse", c.caisseId},
                 {"perms", c.permissions},
                 {"actif", c.actif}})
                .dernierId);
    }

    // A signed-in session with that role and list, through the real sign-in.
    void connecterComme(AuthService& auth, const QString& role, const QString& permissions = QStringLiteral("[]")) {
        Compte c;
        c.login = QStringLiteral("session-") + role;
        c.role = role;
        c.permissions = permissions;
        creerCompte(c);
        const ResultatAuth r = auth.connecter(c.login, c.motDePasse);
        ASSERT_TRUE(r.success) << r.message.toStdString();
    }
};

}  // namespace comptes_test

#pragma once
// The short connections of a post that has no application password yet: the restricted account
// "tolvane_pairing" with the installation's pairing password, to the given address, with the checks of
// the shared connection (port 3308, database tolvane, TLS required, the installation's CA when one is
// configured — unreadable, it refuses — else the server met now, whose certificate the admission then pins). Never the
// shared connection or its lock.

#include "platform/mysql_connexion.h"

#include <functional>
#include <memory>

class AccesJumelage {
public:
    static inline const QString kUtilisateur = QStringLiteral("tolvane_pairing");

    // Every member left empty takes the post's own.
    struct Dependances {
        std::function<std::unique_ptr<MysqlConnexion>(const ParametresConnexion&)> ouvrir;
        std::function<QString()> fichierCA;   // default: the installation's
        std::function<QByteArray()> caPem;    // default: the installation's CA text
        std::function<QString()> motDePasse;  // default: the installation's pairing password
    };

    AccesJumelage();
    explicit AccesJumelage(Dependances d);

    // Throws DbErreur (or ErreurMetier when the installation has no pairing password).
    std::unique_ptr<MysqlConnexion> ouvrir(const QString& hote, int delaiMs) const;

private:
    Dependances dep_;
};

class CredentialsService;

// What a post keeps once admitted: the application password, and as pinned server the one that
// admitted it (`empreinte`, empty when the installation's CA vouches for the server).
void enregistrerAdmission(CredentialsService& credentials, const QString& motDePasse, const QString& empreinte);

#pragma once
// What the shell's screens use of the signed-in session: the rights (SessionUtilisateur), the few
// values they show, sign-in and sign-out, password changes, and the change notification. The
// application's AuthService is reached through an adapter of this interface (main/), so the root,
// the login screens and the menus can also run over a session of the tests.
//
// Every operation may block on the database: screens call them through tache::lancer. `changed` may
// be emitted from a worker; receivers on the UI thread get it queued.

#include "services/session_utilisateur.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class SessionShell : public QObject, public SessionUtilisateur {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool doitChangerMotDePasse() const = 0;
    virtual QString boutiqueNom() const = 0;  // "" when the session holds none
    virtual QString roleLabel() const = 0;

    virtual void chargerSession() = 0;
    // {"success": bool, "message": text}
    virtual QVariantMap connecter(const QString& login, const QString& motDePasse) = 0;
    virtual void deconnecter() = 0;
    virtual QVariantMap changerMotDePasse(const QString& actuel, const QString& nouveau) = 0;
    virtual QVariantMap forcerChangementMdp(const QString& nouveau) = 0;

Q_SIGNALS:
    void changed();
};

#pragma once
// What the shell's screens use of the signed-in session: the rights (SessionUtilisateur), the few
// values they show, sign-in and sign-out, password changes, and the change notification. The
// application's AuthService is reached through an adapter of this interface (main/), so the root,
// the login screens and the menus can also run over a session of the tests.
//
// Every operation may block on the database: screens call them through tache::lancer. `changed` may
// be emitted from a worker; receivers on the UI thread get it queued.

#include "services/commun/session_utilisateur.h"

#include <QObject>
#include <QString>

// The outcome of a sign-in or a password change: done, or refused with the sentence to show.
struct ResultatSession {
    bool succes = false;
    QString message;  // may be empty on success
};

class SessionShell : public QObject, public SessionUtilisateur {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool doitChangerMotDePasse() const = 0;
    virtual QString boutiqueNom() const = 0;  // "" when the session holds none
    virtual QString roleLabel() const = 0;

    virtual void chargerSession() = 0;
    virtual ResultatSession connecter(const QString& login, const QString& motDePasse) = 0;
    virtual void deconnecter() = 0;
    virtual ResultatSession changerMotDePasse(const QString& actuel, const QString& nouveau) = 0;
    virtual ResultatSession forcerChangementMdp(const QString& nouveau) = 0;
    // The signed-in account read again from the server (after one saved one's own account: its register
    // or names changed); a session that no longer matches its account is signed out.
    virtual void relireCompte() {}

Q_SIGNALS:
    void changed();
};

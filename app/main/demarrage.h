#pragma once
// The application's start-up: window management and the first small window, the application-wide
// services, what the post remembers (session, theme), then the interface with its root; only then the
// database passwords and the database link, on a worker, and the backup services on the server post.
//
// The steps are an interface so that their order can be checked with fakes; the application's own
// steps are EtapesApplication. The sign-in screen shows before the secret store is read and the
// server is reached: the database is told first (annoncerConnexion), so that the screen says
// "Connexion au serveur…" and lets nobody sign in until the connection has answered. The desktop's
// secret store may wait on a prompt of its own (a keyring to create or to unlock on a fresh till): it
// is never waited for more than a few seconds, the login screen then says so in French, and the
// connection starts as soon as the store answers.

#include <QString>

#include <functional>
#include <optional>

namespace tolvane {
class AppEngine;
}

class EtapesDemarrage {
public:
    virtual ~EtapesDemarrage() = default;
    // On the UI thread.
    virtual void preparerFenetre() = 0;
    virtual void creerServices() = 0;
    // On a worker.
    virtual void chargerSession() = 0;
    virtual void ouvrirPreferences() = 0;
    virtual bool lireThemeSombre() = 0;
    // On the UI thread: the first screen.
    virtual void appliquerStyleSysteme(bool sombre) = 0;
    virtual void annoncerConnexion() = 0;
    virtual void demarrerInterface(bool sombre) = 0;
    // Runs `suite` once the interface has drawn its first frame (the steps' default: at once).
    virtual void apresPremiereImage(std::function<void()> suite) { suite(); }
    // On a worker, the secret store on a thread of its own.
    virtual void importerIdentifiants() = 0;
    virtual std::optional<QString> motDePasseUtilisateur() = 0;
    virtual void lireMotDePasseRoot() = 0;
    virtual void connecterBase(const std::optional<QString>& motDePasse) = 0;
    // The secret store did not answer in time (a keyring waiting on its own prompt): the screen says
    // so, and connecterBase follows whenever the store answers.
    virtual void coffreNonPret() {}
    // On the UI thread, once the store has answered (or was declared not ready): the server post's
    // backups, which read the store themselves.
    virtual bool sauvegardeDisponibleLocalement() = 0;
    virtual void initSauvegarde() = 0;
    virtual void initGoogleDrive() = 0;
};

// Runs the steps in their order; `fini` runs on the UI thread once the interface is started and the
// connection has answered (or the secret store was declared not ready). The secret store is waited
// for at most `delaiCoffreMs`.
inline constexpr int kDelaiCoffreMs = 3000;
void executerDemarrage(EtapesDemarrage& etapes, std::function<void()> fini = {}, int delaiCoffreMs = kDelaiCoffreMs);

// The application's start-up inside the engine's view; 0 when the root exists.
int demarrer(tolvane::AppEngine* engine);

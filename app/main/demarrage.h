#pragma once
// The application's start-up: window management and the first small window, the application-wide
// services, what the post remembers (session, database passwords, database link, theme), the backup
// services on the server post only, then the interface with its root.
//
// The steps are an interface so that their order can be checked with fakes; the application's own
// steps are EtapesApplication. Steps 5 to 9 (session, passwords, connection) run on a worker: the
// window, already shown, stays responsive while an unreachable server is waited for (at most the
// 5-second connection limit). The desktop's secret store may wait on a prompt of its own (a keyring
// to create or to unlock on a fresh till): it is never waited for more than a few seconds, the login
// screen then says so in French, and the connection starts as soon as the store answers.

#include <QString>

#include <functional>
#include <optional>

namespace tolvane {
class AppEngine;
}

class EtapesDemarrage {
public:
    virtual ~EtapesDemarrage() = default;
    virtual void preparerFenetre() = 0;                                        // 1-3
    virtual void creerServices() = 0;                                          // 4
    virtual void chargerSession() = 0;                                         // 5
    virtual void importerIdentifiants() = 0;                                   // 6
    virtual std::optional<QString> motDePasseUtilisateur() = 0;                // 7
    virtual void lireMotDePasseRoot() = 0;                                     // 8
    virtual void connecterBase(const std::optional<QString>& motDePasse) = 0;  // 9, beside:
    // The secret store did not answer in time (a keyring waiting on its own prompt): the interface
    // starts without the password, and connecterBase follows whenever the store answers.
    virtual void coffreNonPret() {}
    virtual void ouvrirPreferences() = 0;                 // 9
    virtual bool lireThemeSombre() = 0;                   // 10
    virtual void appliquerStyleSysteme(bool sombre) = 0;  // 11
    virtual bool sauvegardeDisponibleLocalement() = 0;    // 12, server post test
    virtual void initSauvegarde() = 0;                    // 12
    virtual void initGoogleDrive() = 0;                   // 12
    virtual void demarrerInterface(bool sombre) = 0;      // 13-14
};

// Runs the steps in their order; `fini` runs on the UI thread once the interface is started. Steps 6
// to 8 (the secret store) are waited for at most `delaiCoffreMs`.
inline constexpr int kDelaiCoffreMs = 3000;
void executerDemarrage(EtapesDemarrage& etapes, std::function<void()> fini = {}, int delaiCoffreMs = kDelaiCoffreMs);

// The application's start-up inside the engine's view; 0 when the root exists.
int demarrer(tolvane::AppEngine* engine);

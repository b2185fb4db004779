#pragma once
// The application's start-up: window management and the first small window, the application-wide
// services, what the post remembers (session, database passwords, database link, theme), the backup
// services on the server post only, then the interface with its root.
//
// The steps are an interface so that their order can be checked with fakes; the application's own
// steps are EtapesApplication. Steps 5 to 9 (session, passwords, connection) run on a worker: the
// window, already shown, stays responsive while an unreachable server is waited for (at most the
// 5-second connection limit).

#include <QString>

#include <functional>
#include <optional>

namespace tolvane {
class AppEngine;
}

class EtapesDemarrage {
public:
    virtual ~EtapesDemarrage() = default;
    virtual void preparerFenetre() = 0;                                   // 1-3
    virtual void creerServices() = 0;                                     // 4
    virtual void chargerSession() = 0;                                    // 5
    virtual void importerIdentifiants() = 0;                              // 6
    virtual std::optional<QString> motDePasseUtilisateur() = 0;           // 7
    virtual void lireMotDePasseRoot() = 0;                                // 8
    virtual void connecterBase(const std::optional<QString>& motDePasse) = 0;  // 9, beside:
    virtual void ouvrirPreferences() = 0;                                 // 9
    virtual bool lireThemeSombre() = 0;                                   // 10
    virtual void appliquerStyleSysteme(bool sombre) = 0;                  // 11
    virtual bool sauvegardeDisponibleLocalement() = 0;                    // 12, server post test
    virtual void initSauvegarde() = 0;                                    // 12
    virtual void initGoogleDrive() = 0;                                   // 12
    virtual void demarrerInterface(bool sombre) = 0;                      // 13-14
};

// Runs the steps in their order; `fini` runs on the UI thread once the interface is started.
void executerDemarrage(EtapesDemarrage& etapes, std::function<void()> fini = {});

// The application's start-up inside the engine's view; 0 when the root exists.
int demarrer(tolvane::AppEngine* engine);

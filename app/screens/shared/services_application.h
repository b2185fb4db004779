#pragma once
// The application's services, made by the start-up, which owns them for the life of the program and
// hands them down by reference: to the root, then the sign-in screen, the main page, its menus and the
// router's factories. A test builds its own and passes it the same way. They are built over the post's
// receipt printer and carry that one for good: there is no other to fall back on.
//
// The hooks stand for services of later parts of the application: each is empty until its service
// exists, and the shell then simply skips that step (no backup before a sign-out, no automatic printer,
// no access-request watcher around the module area, no admission dialogs).

#include "services/stock/historique_suppressions.h"

#include <QString>

#include <functional>

namespace tolvane {
class WindowManagerPlugin;
}
class DatabaseService;
class DialoguesSysteme;
class GoogleDriveBackupService;
class Horloge;
class ImprimanteTicket;
class ImpressionAutoService;
class QWidget;
class SauvegardeService;
class SessionShell;

// The defaults of ServicesApplication, out of line so that its header needs neither class.
const Horloge* horlogeSysteme();
DialoguesSysteme* dialoguesSysteme();

struct ServicesApplication {
    explicit ServicesApplication(ImprimanteTicket& imprimantePoste) : imprimante(imprimantePoste) {}

    SessionShell* session = nullptr;
    DatabaseService* db = nullptr;
    // The main window (window management plug-in); null when the program runs without it (tests).
    tolvane::WindowManagerPlugin* fenetre = nullptr;
    // The stock screen's undo history: it outlives the screen, not the program. The screens change it
    // through the services they are handed read-only, as they do the database.
    mutable HistoriqueSuppressions historiqueSuppressions;
    // What screens read "now" from and the desktop's dialogs they open.
    const Horloge* horloge = horlogeSysteme();
    DialoguesSysteme* dialogues = dialoguesSysteme();
    // The post's receipt printer and cash drawer, holding the post's device settings: the start-up's,
    // or a test's own (over a loopback printer, or with fixed settings).
    ImprimanteTicket& imprimante;

    // Server post test of the backup service: the dump tool exists on this computer.
    std::function<bool()> estServeurSauvegarde;
    // The automatic backup (blocking; run on a worker). Empty: no backup service.
    std::function<bool()> sauvegarderAuto;
    // The backups and restores of the server post; null in tests without them.
    SauvegardeService* sauvegarde = nullptr;
    GoogleDriveBackupService* googleDrive = nullptr;
    // After a stored register closing: the cloud backup's trigger, started without waiting. Empty: none.
    std::function<void()> apresArretCaisse;
    // The post's automatic printer; null in tests without one.
    ImpressionAutoService* impressionAuto = nullptr;
    std::function<void()> demarrerImpressionAuto;
    std::function<void()> arreterImpressionAuto;
    // Closes the customer display's serial ports.
    std::function<void()> fermerPortsAfficheur;
    // Wraps the module area in the access-request watcher; returns the wrapper (or the content).
    std::function<QWidget*(QWidget* contenu)> envelopperVeilleurDemandes;
    // Admission of this post: the access-request dialog (which leads to the pairing-code dialog).
    std::function<void(QWidget* contexte)> ouvrirDemandeAcces;
};

#pragma once
// The round gold avatar of the menu bar and the narrow header, with its pop-up menu: "Changer mot de
// passe" and "Déconnexion" (the menu bar's also has a header row with the user's name). Sign-out first
// waits for the automatic backup on the server post, then signs out.

#include "core/widgets/dialogues_systeme.h"
#include "screens/shared/widgets/dialog_changer_mdp.h"

#include <QToolButton>

class QMenu;
class SessionShell;
struct ServicesApplication;

class MenuUtilisateur : public QToolButton {
    Q_OBJECT
public:
    // `services` (its session set) outlives the menu; the pop-up opens through its dialogs.
    MenuUtilisateur(const ServicesApplication& services, VarianteMdp variante, QWidget* parent = nullptr);
    // The menu as it would open now (tests).
    QMenu* construireMenu();
    // The two choices, by value.
    void choisir(const QString& valeur);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void actualiser();
    const ServicesApplication& services_;
    SessionShell& session_;
    VarianteMdp variante_;
    DialoguesSysteme& dialogues_;
};

// The sign-out of the user menus: backup first on the server post (its failure does not matter; an
// error raised by it keeps the user signed in), then AuthService::deconnecter. Runs on a worker.
void deconnecterAvecSauvegarde(const ServicesApplication& services);

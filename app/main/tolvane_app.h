#pragma once
// The root of the interface: shows the login screen, the forced password change or the main page after
// the session's state, gives the main window the size and behaviour of that state, applies and
// remembers the theme, starts and stops the automatic printer with the session, and intercepts the
// close button while a user works. Signing in or out never pushes screens: the root shows another
// screen when the session notifies.

#include "tolvane/window_manager.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class SessionShell;
struct ServicesApplication;

namespace fenetreapp {
// Where a window of the wanted size opens: centred in the screen's free area, never larger than it,
// its title bar never above the area's top (a 1280 x 800 window on a 1366 x 768 screen shrinks).
QRect placer(QSize voulue, const QRect& disponible);
}  // namespace fenetreapp

class TolvaneApp : public QWidget, public tolvane::WindowListener {
    Q_OBJECT
public:
    enum class Ecran { aucun, connexion, changementMdp, tableauDeBord };

    // `services` (its session and database set) outlives the root; at quit the root lets go of its
    // window there too.
    TolvaneApp(ServicesApplication& services, bool isDark, QWidget* parent = nullptr);
    ~TolvaneApp() override;

    Ecran ecran() const { return ecran_; }
    QWidget* ecranCourant() const { return courant_; }
    bool sombre() const { return isDark_; }
    bool fenetreConnectee() const { return fenetreConnectee_; }
    bool impressionAutoActive() const { return impressionAutoActive_; }

    void _toggleTheme();
    static void _applySystemUiStyle(bool sombre);
    // Which sheet: the whole one, or its beginning that the sign-in screen shows.
    enum class Feuille { complete, connexion };
    // Palette, style sheet and the theme screens read.
    static void appliquerTheme(bool sombre, Feuille feuille = Feuille::complete);

    void onWindowClose() override;

Q_SIGNALS:
    // A screen was selected and drawn (tests, bench): after the window state was applied.
    void ecranAffiche(TolvaneApp::Ecran ecran);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    // The work window: 1280 x 800 within the screen's free area, never under its 900 x 600 minimum.
    static constexpr QSize kTailleTravail{1280, 800};
    static constexpr QSize kTailleTravailMin{900, 600};
    static QSize tailleTravail();

    void selectionner();
    void _feuilleComplete();
    void _appliquerFenetre(bool connecte);
    void _gererImpressionAuto(bool connecte);

    ServicesApplication& services_;
    SessionShell& session_;
    tolvane::WindowManagerPlugin* fenetre_;
    bool isDark_;
    bool fenetreConnectee_ = false;
    bool impressionAutoActive_ = false;
    Ecran ecran_ = Ecran::aucun;
    QPointer<QWidget> courant_;
    // The sign-in's sheet is in force: the whole one replaces it before any other screen.
    bool feuilleConnexion_ = false;
};

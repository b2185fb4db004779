#pragma once
// The main page a signed-in user works in. It keeps which module and which tab of each module is
// shown, chooses the first ones for the user, offers navigation through the menu bar (wide windows)
// or the header and drawer (narrow windows), and fills the rest with the page of the route table,
// under the watermark. It also answers the application's exit requests while it exists (backup first
// on the server post).
//
// Page identity: module, route and key "nav_M_T_"+version. Choosing again the page shown keeps it,
// unless the last navigation to its module is more than 60 whole seconds old: then it is renewed.

#include "core/utils/horloge.h"
#include "screens/dashboard/module_routes.h"

#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class AppHeader;
class AppMenuBar;
class AppSidebar;
class QVBoxLayout;
class SessionShell;
class ZoneModule;
struct ServicesApplication;

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLargeurEtroite = 700;
    static constexpr int kLargeurTiroir = 260;

    // `services` (its session set) outlives the page; its menus and routes get it too. The clock of
    // the renewal rule is the services' clock.
    DashboardScreen(const ServicesApplication& services, bool isDark, std::function<void()> onToggleTheme,
                    QWidget* parent = nullptr);
    ~DashboardScreen() override;

    // The root's redraw (theme switch): keeps the state and the page.
    void mettreAJour(bool isDark);
    void naviguerVers(int module, int tab = 0);

    int navIndex() const { return navIndex_; }
    int tabDe(int module) const { return tabParModule_.value(module, 0); }
    int versionDe(int module) const { return compteurPage_.value(module, 0); }
    bool etroit() const { return etroit_; }
    // The page shown in the module area and its key ("" for pages without key).
    QWidget* pageCourante() const;
    QString cleCourante() const;
    QString nomEcranCourant() const;  // route's screen, "EcranEnConstruction", "AccesRestreint" or ""
    AppMenuBar* barreMenu() const { return barre_; }
    AppHeader* entete() const { return entete_; }
    AppSidebar* sidebar() const { return sidebar_; }
    QWidget* tiroir() const { return tiroir_; }
    void ouvrirTiroir();
    void fermerTiroir();

    static int navIndexParDefaut(const SessionUtilisateur& s);
    static int premierTabVente(const SessionUtilisateur& s);
    // Where "Retour à …" of the restricted page leads: the first page the user may open in the default
    // module, else in the first module with such a page; nothing when there is none.
    static std::optional<std::pair<int, int>> destinationRetour(const SessionUtilisateur& s);
    static QString titreModule(int module);

Q_SIGNALS:
    // After each navigation and rebuild (tests, bench).
    void pageAffichee();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void initialiser();
    void construireDisposition();
    void majLiaison();
    void construirePage();
    QWidget* construireAccesRestreint();
    QWidget* construireTiroirServeur();
    void repondreDemandeSortie(std::function<void()> reponse);

    const ServicesApplication& services_;
    SessionShell& session_;
    const Horloge& horloge_;
    bool isDark_;
    std::function<void()> onToggleTheme_;
    int navIndex_ = 0;
    QMap<int, int> tabParModule_;
    QMap<int, int> compteurPage_;
    QMap<int, QDateTime> derniereVisite_;
    bool chargement_ = true;
    bool etroit_ = false;
    bool dispositionFaite_ = false;

    QVBoxLayout* colonne_ = nullptr;
    AppMenuBar* barre_ = nullptr;
    AppHeader* entete_ = nullptr;
    AppSidebar* sidebar_ = nullptr;
    ZoneModule* zone_ = nullptr;
    QWidget* zoneEnveloppe_ = nullptr;
    QLabel* liaison_ = nullptr;  // the strip that says the server is out of reach
    QPointer<QWidget> tiroir_;
    QPointer<QWidget> voile_;
    // Identity of the page shown.
    const Route* routeCourante_ = nullptr;
    PageRoute::Genre genreCourant_ = PageRoute::Genre::vide;
    QString cle_;
    bool accesRestreint_ = false;
    bool pageFaite_ = false;
};

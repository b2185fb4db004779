/*
 * Holds the application's pages, one at a time, under a menu bar when the window is wide or under
 * a header with a sliding drawer when it is narrow. `naviguerVers` records the module and tab,
 * then `construirePage` resolves them to a route, checks the rights and replaces the page only if
 * its identity has changed. `construireDisposition` rebuilds the whole column when the width
 * crosses the threshold, and reads the same recorded module, tab and visit count to find the page
 * again. The state must therefore be set before either builder runs.
 */
#include "screens/dashboard/dashboard_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/couche_fermante.h"
#include "core/widgets/filigrane_background.h"
#include "core/widgets/icones.h"
#include "core/widgets/pages_partagees.h"
#include "core/widgets/premiere_peinture.h"
#include "core/widgets/tache.h"
#include "screens/shared/services_application.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/app_header.h"
#include "screens/shared/widgets/app_menu_bar.h"
#include "screens/shared/widgets/app_sidebar.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/statistiques/statistiques_service.h"
#include "tolvane/window_manager.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

// The frame of a page: a card on the frame background, or the page alone.
class CadrePage : public QWidget {
public:
    // Reparenting makes the frame the owner of the page, so deleting the frame deletes the page
    // with it. A frame of genre `aucun` has no watermark of its own and lets the one of the zone
    // show.
    CadrePage(QWidget* page, Cadre cadre, QWidget* parent) : QWidget(parent), page_(page), cadre_(cadre) {
        setObjectName(QStringLiteral("CadrePage"));
        // Over the frame's background, under the page: cards, fields and tables hide the watermark,
        // it never covers them.
        if (cadre_.genre != Cadre::Genre::aucun) {
            filigrane_ = new FiligraneBackground(this);
            filigrane_->lower();
        }
        if (page_) page_->setParent(this);
    }
    QWidget* page() const { return page_; }
    // Both the painting and the page's geometry use this rectangle, which keeps them aligned. In a
    // frame 1000 px wide, a card of 800 px starts at x = 100, and it always sits 8 px from the
    // top; without a frame the page takes the whole area.
    QRect carte() const {
        if (cadre_.genre == Cadre::Genre::aucun) return rect();
        const QSize s = cadre_.taille(size());
        return QRect((width() - s.width()) / 2, 8, s.width(), s.height());
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (page_) page_->setGeometry(carte());
        if (filigrane_) filigrane_->setGeometry(rect());
    }
    void paintEvent(QPaintEvent*) override {
        if (cadre_.genre == Cadre::Genre::aucun) return;
        const ThemeTolvane& t = AppTheme::courant();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), t.couleur(RoleCouleur::fondCadre));
        const QRectF c = carte();
        // Soft shadow, 4 px down, about 16 px of blur: layered rounded outlines.
        p.setPen(Qt::NoPen);
        // Drawn from the widest and faintest outline to the narrowest: the alpha is 1 at i = 8 and
        // 8 at i = 1, and the layers add up near the card. The shift of 4 makes the widest one
        // reach 4 px above the card but 12 px below it.
        for (int i = 8; i >= 1; --i) {
            p.setBrush(t.couleur(RoleCouleur::ombre, int(0.15 * 255 / 8.0 * (9 - i) / 4.5)));
            p.drawRoundedRect(c.adjusted(-i, -i + 4, i, i + 4), 12 + i, 12 + i);
        }
        p.setBrush(t.couleur(RoleCouleur::carteCadre));
        p.drawRoundedRect(c, 12, 12);
    }

private:
    QWidget* page_;
    Cadre cadre_;
    FiligraneBackground* filigrane_ = nullptr;
};

// The module area: the watermark, the framed page over it.
class ZoneModule : public QWidget {
public:
    explicit ZoneModule(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("ZoneModule"));
        filigrane_ = new FiligraneBackground(this);
    }
    // Takes over the new frame, or with null leaves the watermark alone. The old frame is hidden
    // at once but deleted later, because the call may come from a button inside it, such as the
    // return button of the refused page.
    void definir(CadrePage* cadre) {
        if (cadre_) {
            cadre_->hide();
            cadre_->deleteLater();
        }
        cadre_ = cadre;
        if (cadre_) {
            cadre_->setParent(this);
            cadre_->setGeometry(rect());
            cadre_->show();
        }
        // A frame added since must stay above the watermark, so it is sent to the bottom again.
        filigrane_->lower();
    }
    CadrePage* cadre() const { return cadre_; }

protected:
    // Resizing the frame triggers its own resize, which passes the new geometry on to the page.
    void resizeEvent(QResizeEvent*) override {
        if (cadre_) cadre_->setGeometry(rect());
        filigrane_->setGeometry(rect());
    }

private:
    CadrePage* cadre_ = nullptr;
    FiligraneBackground* filigrane_;
};

namespace {

QColor muet() { return AppTheme::courant().texteSecondaire; }

// Modules without a case, 13 and 14 among them, get the house.
icones::Glyphe pictogrammeModule(int m) {
    switch (m) {
        case 1:
            return icones::panier;
        case 2:
            return icones::mallette;
        case 8:
            return icones::graphique;
        case 9:
            return icones::engrenage;
        case 10:
            return icones::boite;
        case 11:
            return icones::caisse;
        case 12:
            return icones::stockage;
        case 15:
            return icones::groupe;
        default:
            return icones::maison;
    }
}

}  // namespace

// An empty title also carries meaning: `construireAccesRestreint` offers no return button towards
// a module without one, which is the case of module 14.
QString DashboardScreen::titreModule(int module) {
    switch (module) {
        case 1:
            return QStringLiteral("Gestion de Vente");
        case 2:
            return QStringLiteral("Gestion Fournisseur");
        case 8:
            return QStringLiteral("Statistiques & Rapports");
        case 9:
            return QStringLiteral("Paramètres");
        case 10:
            return QStringLiteral("Stock");
        case 11:
            return QStringLiteral("Caisse");
        case 12:
            return QStringLiteral("Données");
        case 13:
            return QStringLiteral("Aide & Contact");
        case 15:
            return QStringLiteral("Personnel");
        default:
            return {};
    }
}

// The list is an order of preference, not of numbers: a user granted 9 and 10 starts on 10. 0
// means that none of these modules is granted. `destinationRetour` repeats the same list, so the
// two have to change together.
int DashboardScreen::navIndexParDefaut(const SessionUtilisateur& s) {
    for (int m : {1, 14, 11, 15, 8, 10, 2, 12, 9})
        if (s.hasAccess(m)) return m;
    return 0;
}

// The first right held in table order gives the tab, whatever the tab numbers: someone with
// `depensesComptables` and `journalCommandes` gets 7. Tab 7 appears twice because either of two
// rights leads to it. The final 0 is also the tab of `venteEncaisser`, so the result alone does
// not prove a right; `destinationRetour` checks it separately.
int DashboardScreen::premierTabVente(const SessionUtilisateur& s) {
    using enum Droit;
    static const std::pair<Droit, int> ordre[] = {
        {venteEncaisser, 0},     {retourProduit, 1},           {comptesClients, 2},           {depensesCaisse, 7},
        {depensesComptables, 7}, {journalCommandes, 8},        {journalEncaissements, 16},    {journalRetours, 17},
        {mouvementsClients, 9},  {performanceClients, 10},     {ongletEnConstruction, 11},    {avoirsClients, 12},
        {avoirsBoissons, 13},    {commandesNonEncaissees, 14}, {encaisserVentesEnAttente, 15}};
    for (const auto& [droit, tab] : ordre)
        if (s.hasSousAccess(codeDroit(droit))) return tab;
    return 0;
}

// Looks for a page this user can really open, since a granted module may hold only tabs whose own
// rights are missing. Returns the module and tab, or nothing if no listed module has such a page.
std::optional<std::pair<int, int>> DashboardScreen::destinationRetour(const SessionUtilisateur& s) {
    // A page may be opened when its module is granted and its route's own right too; a tab without a
    // route shows the placeholder, which is no refusal.
    auto ouvrable = [&s](int module, int tab) {
        if (!s.hasAccess(module)) return false;
        // The visit count given is 0 because only the genre and the route of the answer are used,
        // not its key.
        const PageRoute pr = resoudreRoute(module, tab, 0);
        return pr.genre != PageRoute::Genre::ecran || routeAutorisee(*pr.route, s);
    };
    auto premierePage = [&](int module) -> std::optional<int> {
        if (!s.hasAccess(module)) return std::nullopt;
        // Sales start from the tab that suits the user's rights; if it cannot be opened, the first
        // openable route in table order is taken, as for the other modules.
        if (module == 1 && ouvrable(1, premierTabVente(s))) return premierTabVente(s);
        for (const Route& r : toutesLesRoutes())
            if (r.module == module && ouvrable(module, r.tab)) return r.tab;
        // A module whose tab 0 resolves to no page at all is still accepted, after its routes have
        // been tried.
        if (resoudreRoute(module, 0, 0).genre == PageRoute::Genre::vide) return 0;
        return std::nullopt;
    };
    const int defaut = navIndexParDefaut(s);
    if (defaut != 0)
        if (const auto tab = premierePage(defaut)) return std::pair{defaut, *tab};
    // The default module may have no page to open. With 1 and 11 granted but no sales tab allowed,
    // the loop moves on to the first openable tab of 11.
    for (int m : {1, 14, 11, 15, 8, 10, 2, 12, 9})
        if (const auto tab = premierePage(m)) return std::pair{m, *tab};
    return std::nullopt;
}

// The session and the clock are dereferenced here and must exist; the database and the window
// manager may be null and are tested before use.
DashboardScreen::DashboardScreen(const ServicesApplication& services, bool isDark, std::function<void()> onToggleTheme,
                                 QWidget* parent)
    : QWidget(parent),
      services_(services),
      session_(*services.session),
      horloge_(*services.horloge),
      isDark_(isDark),
      onToggleTheme_(std::move(onToggleTheme)) {
    setObjectName(QStringLiteral("DashboardScreen"));
    if (auto* wm = services_.fenetre) {
        // The handler can be called after this page is gone; it then answers directly, so the exit
        // is not left waiting.
        QPointer<DashboardScreen> moi(this);
        wm->setExitRequestHandler([moi](tolvane::WindowManagerPlugin::ExitAnswer reponse) {
            if (moi)
                moi->repondreDemandeSortie(std::move(reponse));
            else
                reponse();
        });
    }
    colonne_ = new QVBoxLayout(this);
    colonne_->setContentsMargins(0, 0, 0, 0);
    colonne_->setSpacing(0);
    // The first layout follows the window the page is born in.
    if (parent) resize(parent->size());
    initialiser();
    if (DatabaseService* db = services_.db) {
        // Queued, so the banner is updated from this object's own event loop and not in the middle
        // of the emitter's work.
        connect(db, &DatabaseService::changed, this, &DashboardScreen::majLiaison, Qt::QueuedConnection);
        // Whoever may open the statistics finds the post's read connections open by then.
        constexpr int kModuleStatistiques = 8;
        // The outcome is ignored: a failed preparation shows nothing to the user.
        if (session_.hasAccess(kModuleStatistiques))
            premierepeinture::apres(this, this, [this, db] {
                tache::lancer(
                    this, [db] { StatistiquesService(*db).preparer(); }, [](tache::Issue<std::monostate>) {});
            });
    }
}

// Missing credentials are not a lost link, so they do not raise the banner. The label is null
// until the first layout is built.
void DashboardScreen::majLiaison() {
    DatabaseService* db = services_.db;
    if (liaison_) liaison_->setVisible(db && !db->estConnecte() && !db->identifiantsManquants());
}

DashboardScreen::~DashboardScreen() {
    if (auto* wm = services_.fenetre) wm->setExitRequestHandler(nullptr);
}

// Sets the module, tab and width before `construireDisposition`, which builds from them. The first
// module's count starts at 1, the value `naviguerVers` gives any other module on its first visit.
void DashboardScreen::initialiser() {
    navIndex_ = navIndexParDefaut(session_);
    compteurPage_[navIndex_] = 1;
    if (navIndex_ == 1) tabParModule_[1] = premierTabVente(session_);
    chargement_ = false;
    etroit_ = width() < kLargeurEtroite;
    construireDisposition();
}

// Whoever asks to exit waits for `reponse`, so both paths must end by calling it. The backup runs
// only if both functions are supplied and this post reports itself as the backup server.
void DashboardScreen::repondreDemandeSortie(std::function<void()> reponse) {
    const ServicesApplication& sv = services_;
    if (!(sv.sauvegarderAuto && sv.estServeurSauvegarde && sv.estServeurSauvegarde())) {
        reponse();
        return;
    }
    // The function is copied and the task tied to the application object, not to this page, so the
    // answer still comes if the page is destroyed during the backup.
    auto sauvegarder = sv.sauvegarderAuto;
    // Exit is answered whatever the backup gives.
    tache::lancer(
        QCoreApplication::instance(), [sauvegarder] { (void)sauvegarder(); },
        [reponse](tache::Issue<std::monostate>) { reponse(); });
}

// Nothing is rebuilt: pages keep their state, and widgets that read the current theme while
// painting only need a repaint. `findChildren` is recursive, so nested widgets are repainted too.
void DashboardScreen::mettreAJour(bool isDark) {
    isDark_ = isDark;
    if (barre_) barre_->mettreAJour(navIndex_, isDark_);
    if (entete_) entete_->mettreAJour(titreModule(navIndex_), isDark_);
    update();
    if (zone_ && zone_->cadre()) zone_->cadre()->update();
    for (QWidget* w : findChildren<QWidget*>()) w->update();
}

// Records the destination, then lets `construirePage` decide whether the page changes. The visit
// count goes up on a module's first visit, or when more than 60 seconds have passed since the last
// navigation to it: 60 seconds keep the count, 61 raise it. `resoudreRoute` receives this count.
void DashboardScreen::naviguerVers(int module, int tab) {
    const QDateTime maintenant = horloge_.maintenant();
    const auto it = derniereVisite_.constFind(module);
    const bool renouveler = it == derniereVisite_.cend() || it->secsTo(maintenant) > 60;
    // Written after `renouveler` is computed; the other way round the gap would always be zero.
    derniereVisite_[module] = maintenant;
    const bool changeModule = module != navIndex_;
    navIndex_ = module;
    tabParModule_[module] = tab;
    if (renouveler) compteurPage_[module] = compteurPage_.value(module, 0) + 1;
    if (barre_) barre_->mettreAJour(navIndex_, isDark_);
    // The header shows only the module's title, so a change of tab leaves it alone, whereas the
    // menu bar and the sidebar are told each time.
    if (entete_ && changeModule) entete_->mettreAJour(titreModule(navIndex_), isDark_);
    if (sidebar_) sidebar_->mettreAJour(navIndex_);
    construirePage();
}

// Empties the column and fills it again for the current width. The page is created afresh too, so
// whatever was typed in it is lost when the window crosses the threshold.
void DashboardScreen::construireDisposition() {
    // The drawer and its veil lie outside the column, so the loop below would not remove them.
    fermerTiroir();
    // `takeAt` gives up the layout item but not its widget, so each is disposed of separately: the
    // item now, the widget once control is back in the event loop.
    while (QLayoutItem* it = colonne_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    // Only one of the two is created below; the other must be null, as the update methods test
    // these pointers before using them.
    barre_ = nullptr;
    entete_ = nullptr;
    auto naviguer = [this](int m, int t) { naviguerVers(m, t); };
    if (!etroit_) {
        barre_ = new AppMenuBar(services_, navIndex_, naviguer, onToggleTheme_, isDark_, this);
        colonne_->addWidget(barre_);
    } else {
        entete_ = new AppHeader(
            services_, titreModule(navIndex_), onToggleTheme_, isDark_, [this] { ouvrirTiroir(); }, this);
        colonne_->addWidget(entete_);
    }
    // Every screen reads through the one connection: while it is lost, the page says so above them all.
    liaison_ = new QLabel(QStringLiteral("Liaison avec le serveur perdue — les données affichées peuvent ne plus être "
                                         "à jour. Reconnexion automatique en cours…"),
                          this);
    liaison_->setObjectName(QStringLiteral("liaisonPerdue"));
    liaison_->setWordWrap(true);
    liaison_->setAlignment(Qt::AlignCenter);
    colonne_->addWidget(liaison_);
    majLiaison();
    // The module area is built anew: its page is created afresh.
    zone_ = new ZoneModule(this);
    QWidget* enveloppe = zone_;
    // The optional wrapper takes the zone's place in the column, while `zone_` keeps pointing at
    // the zone itself, where pages are set.
    if (services_.envelopperVeilleurDemandes) enveloppe = services_.envelopperVeilleurDemandes(zone_);
    zoneEnveloppe_ = enveloppe;
    colonne_->addWidget(enveloppe, 1);
    // The new zone is empty. Without this reset, `construirePage` would recognise the same
    // identity, return early and leave it blank.
    pageFaite_ = false;
    // From here on `resizeEvent` may rebuild the layout; earlier resizes are left to
    // `initialiser`, which reads the width itself.
    dispositionFaite_ = true;
    construirePage();
}

// A page is identified by its genre, route and key. It is kept if all three match the last ones
// and access is still granted; otherwise a new one replaces it. `pageAffichee` is emitted in both
// cases, so listeners hear of a navigation that changed nothing.
void DashboardScreen::construirePage() {
    if (!zone_) return;
    const bool acces = session_.hasAccess(navIndex_);
    PageRoute pr = resoudreRoute(navIndex_, tabParModule_.value(navIndex_, 0), compteurPage_.value(navIndex_, 0));
    // The route's own right guards the router too, not only the menus.
    const bool refuse = !acces || (pr.genre == PageRoute::Genre::ecran && !routeAutorisee(*pr.route, session_));
    if (pageFaite_ && refuse == accesRestreint_ && !refuse && pr.genre == genreCourant_ && pr.route == routeCourante_ &&
        pr.cle == cle_) {
        Q_EMIT pageAffichee();
        return;  // same identity: the page keeps its state
    }
    // The refused page depends on the session alone, not on the module asked for, so it serves for
    // a second refusal as it is.
    if (pageFaite_ && refuse && accesRestreint_) {
        Q_EMIT pageAffichee();
        return;
    }
    accesRestreint_ = refuse;
    genreCourant_ = pr.genre;
    routeCourante_ = pr.route;
    cle_ = pr.cle;
    pageFaite_ = true;

    // Stays null for genre `vide`, and the zone then shows only its watermark. The refusal and the
    // placeholder for a tab without a route keep the frameless default.
    QWidget* page = nullptr;
    Cadre cadre = Cadre::sans();
    if (refuse) {
        page = construireAccesRestreint();
    } else if (pr.genre == PageRoute::Genre::enConstruction) {
        page = new EcranEnConstruction;
    } else if (pr.genre == PageRoute::Genre::ecran) {
        cadre = pr.route->cadre;
        if (pr.route->fabrique) page = pr.route->fabrique(services_, pr.cle);
        if (!page) {
            // Not built yet: the placeholder, in the route's frame, keyed like the screen.
            page = new EcranEnConstruction;
            page->setProperty("ecranAttendu", QString::fromLatin1(pr.route->ecran));
        }
        // Set on the real screen and on its placeholder alike, so the key can be read from the
        // page itself.
        page->setProperty("cleNavigation", pr.cle);
    }
    zone_->definir(page ? new CadrePage(page, cadre, zone_) : nullptr);
    Q_EMIT pageAffichee();
}

QWidget* DashboardScreen::pageCourante() const { return zone_ && zone_->cadre() ? zone_->cadre()->page() : nullptr; }

// On a refusal `cle_` holds the key of the page that was denied, so an empty one is returned
// instead.
QString DashboardScreen::cleCourante() const { return accesRestreint_ ? QString() : cle_; }

// The route is dereferenced only for genre `ecran`. The name is that of the route, even when a
// placeholder stands in for its screen.
QString DashboardScreen::nomEcranCourant() const {
    if (accesRestreint_) return QStringLiteral("AccesRestreint");
    switch (genreCourant_) {
        case PageRoute::Genre::vide:
            return {};
        case PageRoute::Genre::enConstruction:
            return QStringLiteral("EcranEnConstruction");
        case PageRoute::Genre::ecran:
            return QString::fromLatin1(routeCourante_->ecran);
    }
    return {};
}

// Returned without a parent; the `CadrePage` built around it becomes its owner.
QWidget* DashboardScreen::construireAccesRestreint() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("AccesRestreint"));
    auto* v = new QVBoxLayout(page);
    v->addStretch(1);
    QColor c = muet();
    c.setAlphaF(0.4);
    auto* cadenas = new QLabel(page);
    cadenas->setAlignment(Qt::AlignCenter);
    cadenas->setPixmap(icones::pixmap(icones::cadenas, c, 56, devicePixelRatioF()));
    auto* titre = new QLabel(QStringLiteral("Accès restreint"), page);
    titre->setAlignment(Qt::AlignCenter);
    apparence::texte(titre, 20, 700);
    apparence::ton(titre, apparence::Ton::secondaire);
    auto* texte = new QLabel(QStringLiteral("Votre rôle (") + session_.roleLabel() +
                                 QStringLiteral(") ne permet pas\nd'accéder à cette section."),
                             page);
    texte->setObjectName(QStringLiteral("texteAccesRestreint"));
    texte->setAlignment(Qt::AlignCenter);
    v->addWidget(cadenas);
    v->addSpacing(12);
    v->addWidget(titre);
    v->addSpacing(6);
    v->addWidget(texte);
    // The target is worked out once, when the page is built, and the button keeps it by value.
    const auto retour = destinationRetour(session_);
    if (retour && !titreModule(retour->first).isEmpty()) {
        const auto [module, tab] = *retour;
        auto* b = new QPushButton(icones::icone(pictogrammeModule(module), RoleCouleur::contour),
                                  QStringLiteral("Retour à ") + titreModule(module), page);
        b->setObjectName(QStringLiteral("retourModule"));
        b->setProperty("variante", "contour");
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, [this, module, tab] { naviguerVers(module, tab); });
        auto* h = new QHBoxLayout;
        h->addStretch(1);
        h->addWidget(b);
        h->addStretch(1);
        v->addSpacing(18);
        v->addLayout(h);
    }
    v->addStretch(1);
    return page;
}

// The short menu for the `serveur` role, with the two tabs of module 14. Each opening of the
// drawer builds it again, so the chosen entry is computed here and never updated afterwards.
QWidget* DashboardScreen::construireTiroirServeur() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("drawerServeur"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 24, 0, 0);
    v->setSpacing(2);
    struct Entree {
        const char* texte;
        icones::Glyphe g;
        int tab;
    };
    for (const Entree& e :
         {Entree{"Nouvelle commande", icones::panierPlus, 0}, Entree{"Mes commandes", icones::liste, 1}}) {
        const bool choisi = navIndex_ == 14 && tabParModule_.value(14, 0) == e.tab;
        auto* b = new QPushButton(icones::icone(e.g, choisi ? RoleCouleur::or_ : RoleCouleur::texteNavigation),
                                  QString::fromUtf8(e.texte), w);
        b->setObjectName(QStringLiteral("serveur_%1").arg(e.tab));
        b->setIconSize(QSize(22, 22));
        b->setCursor(Qt::PointingHandCursor);
        b->setProperty("choisi", choisi);
        // The tab is copied because `e` ends with the loop, long before a click. Closing the
        // drawer first is possible since it is only deleted later, after this handler has
        // returned.
        connect(b, &QPushButton::clicked, this, [this, tab = e.tab] {
            fermerTiroir();
            naviguerVers(14, tab);
        });
        v->addWidget(b);
    }
    v->addStretch(1);
    return w;
}

// Does nothing if a drawer is already open. The veil is created first and the drawer raised over
// it, so taps on the menu reach the menu and those beside it close it.
void DashboardScreen::ouvrirTiroir() {
    if (tiroir_) return;
    // The drawer's veil: a tap on it closes the drawer.
    voile_ = new CoucheFermante([this] { fermerTiroir(); }, this, RoleCouleur::voileTiroir);
    voile_->setGeometry(rect());
    voile_->show();
    auto* t = new QWidget(this);
    t->setObjectName(QStringLiteral("tiroir"));
    t->setAttribute(Qt::WA_StyledBackground);
    auto* v = new QVBoxLayout(t);
    v->setContentsMargins(0, 0, 0, 0);
    // This role gets its own menu and no sidebar; `naviguerVers` tests `sidebar_` for that reason.
    if (session_.role().toLower() == u"serveur") {
        sidebar_ = nullptr;
        v->addWidget(construireTiroirServeur());
    } else {
        sidebar_ = new AppSidebar(
            session_, navIndex_,
            [this](int m, int tab) {
                fermerTiroir();
                naviguerVers(m, tab);
            },
            [this] { fermerTiroir(); }, t);
        v->addWidget(sidebar_, 0, Qt::AlignLeft);
    }
    // Starts just outside the left edge, then slides in by its position alone. The animation is a
    // child of the drawer, so closing it halfway ends the animation with it.
    t->setGeometry(-kLargeurTiroir, 0, kLargeurTiroir, height());
    t->show();
    t->raise();
    auto* a = new QPropertyAnimation(t, "pos", t);
    a->setDuration(180);
    a->setEasingCurve(QEasingCurve::OutCubic);
    a->setStartValue(QPoint(-kLargeurTiroir, 0));
    a->setEndValue(QPoint(0, 0));
    a->start(QAbstractAnimation::DeleteWhenStopped);
    tiroir_ = t;
}

// May be called with nothing open, as `construireDisposition` does. The sidebar is a child of the
// drawer, so its pointer is cleared as well. Both pointers are emptied at once, without waiting
// for the deletion, so a new drawer can be opened straight away.
void DashboardScreen::fermerTiroir() {
    sidebar_ = nullptr;
    for (QPointer<QWidget>* w : {&tiroir_, &voile_})
        if (*w) {
            (*w)->hide();
            (*w)->deleteLater();
            *w = nullptr;
        }
}

// The drawer and veil are in no layout and must follow the window by hand. Only the drawer's size
// is set, leaving its position to the animation.
void DashboardScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (voile_) voile_->setGeometry(rect());
    if (tiroir_) tiroir_->resize(kLargeurTiroir, height());
    const bool etroit = width() < kLargeurEtroite;
    if (dispositionFaite_ && etroit != etroit_) {
        // Updated before the rebuild, which reads it to choose between bar and header; it also
        // stops further resizes on the same side of the threshold from rebuilding again.
        etroit_ = etroit;
        construireDisposition();
    }
}

void DashboardScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppTheme::courant().fondPage); }

// Menu groups by rights, the route table and the main page's navigation rules.

#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/module_routes.h"
#include "screens/parametres/catalogue_permissions.h"
#include "screens/shared/catalogue_ecrans.h"
#include "screens/shared/widgets/app_header.h"
#include "screens/shared/widgets/app_menu_bar.h"
#include "screens/shared/widgets/app_sidebar.h"
#include "screens/shared/widgets/nav_groups.h"
#include "services/commun/database_service.h"
#include "services_de_test.h"
#include "support/attente.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>

namespace {

QList<int> ids(const QList<NavGroup>& g) {
    QList<int> r;
    for (const auto& x : g) r << x.id;
    return r;
}

// g is dereferenced unchecked, so the caller must name a group that exists in the list it passes
// to trouverGroupe.
QStringList labels(const NavGroup* g) {
    QStringList r;
    for (const auto& i : g->items) r << i.label;
    return r;
}

TEST(MenuGroupes, DixGroupesToujoursDansLOrdre) {
    FauxSession s;
    s.connecterComme(QStringLiteral("inconnu"));
    const auto g = buildNavGroups(s);
    // The ids are compared as a list, so the order counts as well as the content, and the menu
    // order is not the numeric one.
    EXPECT_EQ(ids(g), (QList<int>{1, 14, 2, 10, 11, 15, 8, 12, 9, 13}));
    for (const auto& x : g) {
        // Groups 8 and 13 keep their three items even for a role without rights, so an entry here
        // does not prove module access; the bar and the sidebar apply that test for group 8
        // themselves.
        if (x.id == 8 || x.id == 13)
            EXPECT_EQ(x.items.size(), 3);
        else
            EXPECT_TRUE(x.items.isEmpty()) << x.id;
    }
}

TEST(MenuGroupes, DepensesParLUnOuLAutreDroitUneFois) {
    FauxSession s;
    // Right 107 is enough alone, and holding 106 as well must not list the entry twice, which is
    // why the whole label list is compared.
    for (const QList<int>& perms : {QList<int>{107}, QList<int>{106, 107}}) {
        s.connecterComme(QStringLiteral("caissier"), perms);
        // The temporary list lives until the end of this full statement, long enough for the
        // pointer into it to be read.
        EXPECT_EQ(labels(trouverGroupe(buildNavGroups(s), 1)), QStringList{QStringLiteral("Gestion des dépenses")});
    }
}

TEST(MenuGroupes, ServeurParDefaut) {
    FauxSession s;
    s.connecterComme(QStringLiteral("serveur"));
    const auto g = buildNavGroups(s);
    EXPECT_EQ(labels(trouverGroupe(g, 14)),
              (QStringList{QStringLiteral("Nouvelle commande"), QStringLiteral("Mes commandes")}));
    EXPECT_TRUE(trouverGroupe(g, 1)->items.isEmpty());
    EXPECT_EQ(trouverGroupe(g, 8)->items.size(), 3);
}

TEST(MenuGroupes, SousDroitSansModuleEtTabDeLaTable) {
    FauxSession s;
    // Neither code comes with its module number. 1106 belongs to the register's rights yet adds an
    // entry to group 1, while 1003 adds one to group 10.
    s.connecterComme(QStringLiteral("caissier"), {1106, 1003});
    const auto g = buildNavGroups(s);
    EXPECT_EQ(labels(trouverGroupe(g, 1)), QStringList{QStringLiteral("Ventes en attente")});
    const NavGroup* stock = trouverGroupe(g, 10);
    // A fatal check, because items[0] below would be out of range on an empty list.
    ASSERT_EQ(stock->items.size(), 1);
    EXPECT_EQ(stock->items[0].label, QStringLiteral("Inventaire"));
    EXPECT_EQ(stock->items[0].tab, 2);
    EXPECT_TRUE(trouverGroupe(g, 14)->items.isEmpty());  // group 14 follows the module access only
}

TEST(MenuGroupes, OrdreDesItemsCaisse) {
    FauxSession s;
    s.connecterComme(QStringLiteral("admin"));
    QList<int> tabs;
    // The list needs a name here: trouverGroupe returns a pointer into it, and a temporary in the
    // range expression of a for loop could be gone before the first pass.
    const QList<NavGroup> groupes = buildNavGroups(s);
    for (const auto& i : trouverGroupe(groupes, 11)->items) tabs << i.tab;
    // The menu shows tabs 4 and 5 ahead of 0 to 3, so a tab number identifies an item but says
    // nothing about its position.
    EXPECT_EQ(tabs, (QList<int>{4, 5, 0, 1, 2, 3}));
}

// The catalogue of screens holds each route, menu entry and right together: every row is a route that
// builds its class in its frame behind its right, an entry of its group's menu for whoever holds that
// right (or its second one) and for nobody else, and a right the rights editor offers under the same
// module, save the two it files elsewhere.
const NavSousItem* entree(const QList<NavGroup>& groupes, const EcranCatalogue& e) {
    const NavGroup* g = trouverGroupe(groupes, e.module);
    if (!g) return nullptr;
    for (const NavSousItem& i : g->items)
        if (i.tab == e.tab) return &i;
    return nullptr;
}

class CatalogueEcrans : public ::testing::TestWithParam<EcranCatalogue> {};

TEST_P(CatalogueEcrans, RouteEntreeEtDroitVontEnsemble) {
    const EcranCatalogue& e = GetParam();
    const PageRoute p = resoudreRoute(e.module, e.tab, 0);
    // Fatal, since p.route is dereferenced from here on and is only meaningful for a route of the
    // ecran kind.
    ASSERT_EQ(p.genre, PageRoute::Genre::ecran);
    EXPECT_STREQ(p.route->ecran, e.ecran);
    EXPECT_TRUE(bool(p.route->fabrique));
    // Frames are compared by their kind and by the size they yield for one sample area, 1600 by
    // 900.
    EXPECT_EQ(p.route->cadre.taille({1600, 900}), e.cadre.taille({1600, 900}));
    EXPECT_EQ(p.route->cadre.genre, e.cadre.genre);

    FauxSession s;
    // The session is rebuilt in up to three steps: module with the first right, module alone, then
    // module with the second right. Menu entry and route must agree at each step.
    QList<int> droits{e.module};
    if (e.droit) droits << codeDroit(*e.droit);
    s.connecterComme(QStringLiteral("x"), droits);
    const QList<NavGroup> groupes = buildNavGroups(s);
    const NavSousItem* i = entree(groupes, e);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->label, QString::fromUtf8(e.libelle));
    EXPECT_EQ(i->icon, e.icone);
    EXPECT_EQ(i->groupId, e.module);
    EXPECT_TRUE(routeAutorisee(*p.route, s));
    // A row without a right of its own is open with its module, so there is no refusal to test and
    // no right to look up in the editor.
    if (!e.droit) return;

    s.connecterComme(QStringLiteral("x"), {e.module});
    EXPECT_FALSE(entree(buildNavGroups(s), e));
    EXPECT_FALSE(routeAutorisee(*p.route, s));
    if (e.droitOu) {
        s.connecterComme(QStringLiteral("x"), {e.module, codeDroit(*e.droitOu)});
        EXPECT_TRUE(entree(buildNavGroups(s), e));
        EXPECT_TRUE(routeAutorisee(*p.route, s));
    }

    // The pending sales open from the sale menu and are granted with the register; the clean-up is
    // the support account's and no account is granted it.
    const std::map<Droit, int> ailleurs{{Droit::encaisserVentesEnAttente, 11}, {Droit::nettoyage, 0}};
    const auto autre = ailleurs.find(*e.droit);
    // The map lists only the exceptions; any other right must be filed under the module of its
    // screen. The value 0 stands for no module, in which case moduleDe has to return null.
    const int moduleAttendu = autre == ailleurs.end() ? e.module : autre->second;
    const ModuleDef* m = permissions::moduleDe(codeDroit(*e.droit));
    if (moduleAttendu == 0) {
        EXPECT_FALSE(m);
        return;
    }
    ASSERT_TRUE(m);
    EXPECT_EQ(m->numero, moduleAttendu);
}

// The screen name becomes the test name, and GoogleTest requires those names to be unique and made
// of letters, digits or underscores. Two rows with the same screen name would therefore clash.
INSTANTIATE_TEST_SUITE_P(Lignes, CatalogueEcrans, ::testing::ValuesIn(catalogueecrans::ecrans()),
                         [](const auto& i) { return std::string(i.param.ecran); });

// A plain test that only shares the fixture's name; the parameterised one runs under the Lignes
// prefix, so the two suites stay distinct. It completes the row by row check with totals, which
// catch a route or a menu entry that has no row.
TEST(CatalogueEcrans, AutantDeRoutesEtDEntreesQueDeLignesEtLesModulesDesDroitsNommesCommeLeMenu) {
    EXPECT_EQ(toutesLesRoutes().size(), catalogueecrans::ecrans().size());
    for (const Route& r : toutesLesRoutes()) EXPECT_TRUE(bool(r.fabrique)) << r.ecran;
    FauxSession s;
    // Holds each module and each first right of the catalogue, so no entry is held back and the
    // sum below can be compared with the number of rows. A right shared by several rows is simply
    // repeated in the list.
    QList<int> tout;
    for (const GroupeEcrans& g : catalogueecrans::groupes()) tout << g.module;
    for (const EcranCatalogue& e : catalogueecrans::ecrans())
        if (e.droit) tout << codeDroit(*e.droit);
    s.connecterComme(QStringLiteral("x"), tout);
    qsizetype entrees = 0;
    for (const NavGroup& g : buildNavGroups(s)) entrees += g.items.size();
    EXPECT_EQ(entrees, qsizetype(catalogueecrans::ecrans().size()));
    for (const ModuleDef& m : permissions::kModules()) {
        // Each module of the rights editor must also be a menu group with the same label and icon,
        // otherwise an administrator would grant a right under a name the menu does not show.
        const GroupeEcrans* g = catalogueecrans::groupe(m.numero);
        ASSERT_TRUE(g) << m.numero;
        EXPECT_EQ(m.libelle, QString::fromUtf8(g->libelle));
        EXPECT_EQ(m.icone, g->icone);
    }
}

// One request to the router and its expected answer. The fields ecran and cle are read only when
// genre is ecran, so the other rows leave them empty.
struct CasRoute {
    const char* nom;
    int module, tab;
    PageRoute::Genre genre;
    const char* ecran;
    const char* cle;
};

class Routes : public ::testing::TestWithParam<CasRoute> {};

TEST_P(Routes, Resolution) {
    const CasRoute& c = GetParam();
    // The third argument is the page version and ends the key: module 10, tab 0, version 3 gives
    // nav_10_0_3.
    const PageRoute p = resoudreRoute(c.module, c.tab, 3);
    EXPECT_EQ(p.genre, c.genre);
    if (c.genre == PageRoute::Genre::ecran) {
        EXPECT_STREQ(p.route->ecran, c.ecran);
        EXPECT_EQ(p.cle, QString::fromLatin1(c.cle));
    }
}

using G = PageRoute::Genre;
// The table covers three outcomes. Modules 13, 14 and 15 answer an unlisted tab with their tab 0,
// key included, so (15, 9) gives nav_15_0_3. Module 1 has no such fallback: tabs 3, 20 or -1 give
// the page under construction. Modules 0, 5 and 16 give an empty page.
INSTANTIATE_TEST_SUITE_P(
    Table, Routes,
    ::testing::Values(
        CasRoute{"employesTab9", 15, 9, G::ecran, "EmployesScreen", "nav_15_0_3"},
        CasRoute{"employesTab0", 15, 0, G::ecran, "EmployesScreen", "nav_15_0_3"},
        CasRoute{"vente3", 1, 3, G::enConstruction, "", ""}, CasRoute{"vente4", 1, 4, G::enConstruction, "", ""},
        CasRoute{"vente5", 1, 5, G::enConstruction, "", ""}, CasRoute{"vente6", 1, 6, G::enConstruction, "", ""},
        CasRoute{"vente11", 1, 11, G::enConstruction, "", ""}, CasRoute{"vente20", 1, 20, G::enConstruction, "", ""},
        CasRoute{"venteMoins1", 1, -1, G::enConstruction, "", ""},
        CasRoute{"serveur0", 14, 0, G::ecran, "CommandeServeurScreen", "nav_14_0_3"},
        CasRoute{"serveur2", 14, 2, G::ecran, "CommandeServeurScreen", "nav_14_0_3"},
        CasRoute{"serveur7", 14, 7, G::ecran, "CommandeServeurScreen", "nav_14_0_3"},
        CasRoute{"serveur1", 14, 1, G::ecran, "MesCommandesServeurScreen", "nav_14_1_3"},
        CasRoute{"module0", 0, 0, G::vide, "", ""}, CasRoute{"module5", 5, 0, G::vide, "", ""},
        CasRoute{"module16", 16, 0, G::vide, "", ""},
        CasRoute{"stock0", 10, 0, G::ecran, "StockActuelScreen", "nav_10_0_3"},
        CasRoute{"jumelage", 9, 1, G::ecran, "JumelageScreen", "nav_9_1_3"},
        CasRoute{"aideTab8", 13, 8, G::ecran, "ManuelScreen", "nav_13_0_3"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(Routes, CadresEtDroits) {
    EXPECT_EQ(resoudreRoute(1, 2, 0).route->cadre.genre, Cadre::Genre::aucun);
    EXPECT_EQ(resoudreRoute(1, 9, 0).route->cadre.genre, Cadre::Genre::carteFixe);
    // The three sizes fit 85 % of the area, raised to at least 1200 by 700, then held within the
    // area less 48 by 32. So 2000 by 1000 gives 1700 by 850; 1300 by 800 would give 1105 by 680
    // and is raised; 1000 by 600 is cut to 952 by 568.
    EXPECT_EQ(Cadre::usuel().taille({2000, 1000}), QSize(1700, 850));
    EXPECT_EQ(Cadre::usuel().taille({1300, 800}), QSize(1200, 700));
    EXPECT_EQ(Cadre::usuel().taille({1000, 600}), QSize(952, 568));
    EXPECT_EQ(Cadre::fixe().taille({2000, 1000}), QSize(1200, 700));
    FauxSession s;
    // Right 107 without module 1 opens tab 7 but not tab 0. The route (8, 0) is allowed to this
    // account too, although it does not hold 8.
    s.connecterComme(QStringLiteral("caissier"), {107});
    EXPECT_TRUE(routeAutorisee(*resoudreRoute(1, 7, 0).route, s));
    EXPECT_FALSE(routeAutorisee(*resoudreRoute(1, 0, 0).route, s));
    EXPECT_TRUE(routeAutorisee(*resoudreRoute(8, 0, 0).route, s));
}

// Each row builds its screen from the services it is given, and the screen carries the row's key: its
// "cle" property, or for the till its object name.
TEST(Routes, ChaqueEcranConstruitPorteSaCle) {
    // The database and the session are declared before the services that point to them, so they
    // are destroyed after them.
    DatabaseService db;
    db.init(std::nullopt);
    FauxSession s;
    s.connecterComme(QStringLiteral("admin"));
    ServicesDeTest sv;
    sv.session = &s;
    sv.db = &db;
    int construits = 0;
    for (const Route& r : toutesLesRoutes()) {
        if (!r.fabrique) continue;
        const QString cle = QStringLiteral("nav_%1_%2_7").arg(r.module).arg(r.tab);
        // The factory hands over a bare pointer without a parent, and the unique_ptr takes
        // ownership so that a failed assertion does not leak the screen.
        std::unique_ptr<QWidget> w(r.fabrique(sv, cle));
        ASSERT_TRUE(w) << r.ecran;
        // The meta-object gives the real class name only if the screen class carries Q_OBJECT;
        // without the macro it would report its base class.
        EXPECT_STREQ(w->metaObject()->className(), r.ecran);
        const bool caisse = qstrcmp(r.ecran, "VenteScreen") == 0;
        EXPECT_EQ(caisse ? w->objectName() : w->property("cle").toString(), cle) << r.ecran;
        // The screen goes first, then its background tasks are waited for, so that none is still
        // running when the next row starts or when the database and the session leave scope.
        w.reset();
        ASSERT_TRUE(tache::attendreFin()) << r.ecran;
        ++construits;
    }
    // Keeps the test from passing without having built a screen, which would happen if each row
    // were skipped for lack of a factory.
    EXPECT_GT(construits, 0);
}

// The main page over a test session, in a window of a given width.
// The screens the router builds hold a database reference: they get one, never connected (no credentials),
// shared by the pages and left standing at exit so that no page waits for its reconnection to stop.
DatabaseService& baseSansIdentifiants() {
    static DatabaseService* db = [] {
        auto* d = new DatabaseService;
        d->init(std::nullopt);
        return d;
    }();
    return *db;
}

// Holds the addresses of the session and the clock, so both must outlive it. The member order
// matters: d is destroyed before fenetre, its Qt parent, and so detaches itself; in the reverse
// order the parent would delete it first and the unique_ptr would delete it again.
struct Page {
    ServicesDeTest sv;
    QWidget fenetre;
    std::unique_ptr<DashboardScreen> d;
    Page(FauxSession& s, int largeur = 1280, int hauteur = 800, const Horloge& horloge = Horloge::systeme()) {
        sv.db = &baseSansIdentifiants();
        sv.session = &s;
        sv.horloge = &horloge;
        fenetre.resize(largeur, hauteur);
        d = std::make_unique<DashboardScreen>(
            sv, false, [] {}, &fenetre);
        // The window has no layout, so the page does not follow its size and must be given its
        // own.
        d->resize(largeur, hauteur);
        // Shown last, because showing a parent also shows the children it already has, while a
        // child added to a visible window stays hidden until shown itself.
        fenetre.show();
    }
};

TEST(PagePrincipale, ModuleEtOngletParDefaut) {
    FauxSession s;
    s.connecterComme(QStringLiteral("caissier"));
    {
        // Each page lives in its own block, so it is gone before the session changes account.
        Page p(s);
        EXPECT_EQ(p.d->navIndex(), 1);
        EXPECT_EQ(p.d->tabDe(1), 0);
        EXPECT_EQ(p.d->cleCourante(), QStringLiteral("nav_1_0_1"));
        EXPECT_EQ(p.d->nomEcranCourant(), QStringLiteral("VenteScreen"));
    }
    s.connecterComme(QStringLiteral("x"), {1, 103});
    {
        Page p(s);
        // Right 103 alone makes tab 11 the starting tab. The router has no screen for (1, 11),
        // hence the page under construction rather than a refusal.
        EXPECT_EQ(p.d->tabDe(1), 11);
        EXPECT_EQ(p.d->nomEcranCourant(), QStringLiteral("EcranEnConstruction"));
    }
    s.connecterComme(QStringLiteral("serveur"));
    {
        Page p(s);
        EXPECT_EQ(p.d->navIndex(), 14);
        EXPECT_EQ(p.d->nomEcranCourant(), QStringLiteral("CommandeServeurScreen"));
    }
    s.connecterComme(QStringLiteral("inconnu"));
    {
        Page p(s);
        // Module 0 is the answer when the account can open no module; its route is empty, so there
        // is no screen name either.
        EXPECT_EQ(p.d->navIndex(), 0);
        EXPECT_EQ(p.d->nomEcranCourant(), QString());
    }
}

TEST(PagePrincipale, RenouvellementApres60Secondes) {
    // Declared before the page, which keeps the clock's address and reads the time the test sets.
    HorlogeFixe h(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    FauxSession s;
    s.connecterComme(QStringLiteral("admin"));
    Page p(s, 1280, 800, h);
    ASSERT_EQ(p.d->navIndex(), 1);
    EXPECT_EQ(p.d->versionDe(1), 1);
    p.d->naviguerVers(1, 0);  // first choice: no time entry yet
    EXPECT_EQ(p.d->cleCourante(), QStringLiteral("nav_1_0_2"));
    QWidget* page = p.d->pageCourante();
    h.regler(h.maintenant().addSecs(30));
    p.d->naviguerVers(1, 0);
    EXPECT_EQ(p.d->cleCourante(), QStringLiteral("nav_1_0_2"));
    EXPECT_EQ(p.d->pageCourante(), page);  // kept with its state
    // This is 90 s after the first choice but 60 s after the second, so the version staying at 2
    // also shows that a navigation which keeps the page still restarts the count.
    h.regler(h.maintenant().addSecs(60));  // 60 s after the last navigation: not more than 60
    p.d->naviguerVers(1, 0);
    EXPECT_EQ(p.d->cleCourante(), QStringLiteral("nav_1_0_2"));
    h.regler(h.maintenant().addSecs(61));
    p.d->naviguerVers(1, 0);
    EXPECT_EQ(p.d->cleCourante(), QStringLiteral("nav_1_0_3"));
    // Another tab of the module within 60 s: a new page, same version.
    h.regler(h.maintenant().addSecs(5));
    p.d->naviguerVers(1, 8);
    EXPECT_EQ(p.d->cleCourante(), QStringLiteral("nav_1_8_3"));
    // (15, 9) and (15, 0) are one page.
    p.d->naviguerVers(15, 0);
    // The clock does not move between the two calls, and tab 9 resolves to tab 0, so the key is
    // unchanged and the same widget must stay in place.
    QWidget* employes = p.d->pageCourante();
    p.d->naviguerVers(15, 9);
    EXPECT_EQ(p.d->pageCourante(), employes);
}

TEST(PagePrincipale, LeRouteurVerifieLeDroitDeLEcran) {
    FauxSession s;
    // Right 1003 opens tab 2 of the stock but not tab 0, so one module yields both a refusal and a
    // screen.
    s.connecterComme(QStringLiteral("x"), {10, 1003});
    Page p(s);
    p.d->naviguerVers(10, 0);  // StockActuelScreen needs 1001
    EXPECT_EQ(p.d->nomEcranCourant(), QStringLiteral("AccesRestreint"));
    p.d->naviguerVers(10, 2);
    EXPECT_EQ(p.d->nomEcranCourant(), QStringLiteral("InventaireScreen"));
    p.d->naviguerVers(2, 0);  // no module access
    EXPECT_EQ(p.d->nomEcranCourant(), QStringLiteral("AccesRestreint"));
    auto* texte = p.d->pageCourante()->findChild<QLabel*>(QStringLiteral("texteAccesRestreint"));
    ASSERT_TRUE(texte);
    EXPECT_EQ(texte->text(), QStringLiteral("Votre rôle (x) ne permet pas\nd'accéder à cette section."));
    auto* retour = p.d->pageCourante()->findChild<QPushButton*>(QStringLiteral("retourModule"));
    ASSERT_TRUE(retour);
    EXPECT_EQ(retour->text(), QStringLiteral("Retour à Stock"));
}

// "Retour à …" leads to a page the user may open: never back to the same refusal.
struct CasRetour {
    const char* nom;
    QList<int> droits;
    std::pair<int, int> refus;  // the page refused
    QString bouton;             // "": no button
    QString ecranAtteint;
};
// GoogleTest finds this overload by the argument's namespace, so it must stay beside the type.
// Without it, a failure would print the raw bytes of the structure instead of the case name.
void PrintTo(const CasRetour& c, std::ostream* os) { *os << c.nom; }

class RetourAccesRestreint : public ::testing::TestWithParam<CasRetour> {};

// Goes to the refused page, checks that the refusal is shown, then follows the button and checks
// the screen reached. An empty bouton means the button must be absent, and the case ends there.
TEST_P(RetourAccesRestreint, MeneAUnePageOuvrable) {
    const CasRetour& c = GetParam();
    FauxSession s;
    s.connecterComme(QStringLiteral("x"), c.droits);
    Page p(s);
    p.d->naviguerVers(c.refus.first, c.refus.second);
    ASSERT_EQ(p.d->nomEcranCourant(), QStringLiteral("AccesRestreint"));
    auto* retour = p.d->pageCourante()->findChild<QPushButton*>(QStringLiteral("retourModule"));
    if (c.bouton.isEmpty()) {
        EXPECT_FALSE(retour);
        return;
    }
    ASSERT_TRUE(retour);
    EXPECT_EQ(retour->text(), c.bouton);
    retour->click();
    EXPECT_EQ(p.d->nomEcranCourant(), c.ecranAtteint);
}

// The return prefers the refused module when one of its pages can be opened: {1, 104} goes to the
// product return. With {1, 10, 1001} module 1 has none, so it goes to the stock. With {1} alone
// there is no button, although the help group is still in the menu: help does not count as a
// destination.
INSTANTIATE_TEST_SUITE_P(
    Droits, RetourAccesRestreint,
    ::testing::Values(
        CasRetour{"premierOngletDuStockRefuse", {10, 1003}, {10, 0}, "Retour à Stock", "InventaireScreen"},
        CasRetour{"venteDirecteRefusee", {1, 104}, {1, 0}, "Retour à Gestion de Vente", "RetourProduitScreen"},
        CasRetour{"aucunePageDeLaCaisse", {1, 10, 1001}, {1, 0}, "Retour à Stock", "StockActuelScreen"},
        CasRetour{"autreModuleRefuse", {10, 1005}, {2, 0}, "Retour à Stock", "FluxProduitsScreen"},
        CasRetour{"rienDOuvrable", {1}, {1, 0}, "", ""}),
    [](const auto& i) { return std::string(i.param.nom); });

// The waiter gets no button even though his own two screens are open to him, unlike the accounts
// in the table above.
TEST(PagePrincipale, ServeurSansBoutonRetour) {
    FauxSession s;
    s.connecterComme(QStringLiteral("serveur"));
    Page p(s);
    p.d->naviguerVers(11, 0);
    ASSERT_EQ(p.d->nomEcranCourant(), QStringLiteral("AccesRestreint"));
    EXPECT_FALSE(p.d->pageCourante()->findChild<QPushButton*>(QStringLiteral("retourModule")));
}

TEST(PagePrincipale, LargeurSeuil700) {
    FauxSession s;
    s.connecterComme(QStringLiteral("admin"));
    Page p(s, 700, 600);
    EXPECT_TRUE(p.d->barreMenu());
    // The limit is inclusive: 700 keeps the menu bar, 699 swaps it for the header. The same page
    // is resized, so the change must happen in place and keep the current module, whose name
    // becomes the title.
    p.d->resize(699, 600);
    EXPECT_TRUE(p.d->etroit());
    EXPECT_TRUE(p.d->entete());
    EXPECT_FALSE(p.d->barreMenu());
    EXPECT_EQ(p.d->entete()->titre(), QStringLiteral("Gestion de Vente"));
}

TEST(BarreMenu, BoutonsSelonLesDroits) {
    FauxSession s;
    s.connecterComme(QStringLiteral("serveur"));
    {
        // A waiter reaches his two screens from the bar at any width the bar shows.
        for (int largeur : {1366, 1000, 900}) {
            Page p(s, largeur, 700);
            ASSERT_TRUE(p.d->barreMenu()) << largeur;
            EXPECT_EQ(p.d->barreMenu()->textesBoutons(),
                      (QStringList{QStringLiteral("Commande Serveur"), QStringLiteral("Aide & Contact")}))
                << largeur;
        }
        Page p(s, 1366, 768);
        // The argument is a fixed slot number, not a position among the visible buttons: the
        // waiter sees two buttons and his is slot 9.
        p.d->barreMenu()->bouton(9)->click();
        ASSERT_TRUE(p.d->barreMenu()->deroulant());
        auto* mes = p.d->barreMenu()->deroulant()->findChild<QWidget*>(QStringLiteral("item_14_1"));
        ASSERT_TRUE(mes);
        // Rows act on the release of the left button. The list of held buttons is empty because
        // none is down any more once it is released.
        QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(mes, &relache);
        EXPECT_EQ(p.d->nomEcranCourant(), QStringLiteral("MesCommandesServeurScreen"));
    }
    // Module 2 without any sub-right has no entry and so gets no button, whereas module 8 needs
    // only its own number.
    s.connecterComme(QStringLiteral("x"), {2, 8});
    {
        Page p(s);
        EXPECT_EQ(p.d->barreMenu()->textesBoutons(),
                  (QStringList{QStringLiteral("Statistiques"), QStringLiteral("Aide & Contact")}));
    }
    s.connecterComme(QStringLiteral("admin"));
    Page p(s);
    EXPECT_EQ(p.d->barreMenu()->textesBoutons(),
              (QStringList{"Gestion de Vente", "Gestion Fournisseur", "Stock", "Caisse", "Personnel", "Statistiques",
                           "Données", "Paramètres", "Aide & Contact"}));
}

TEST(BarreMenu, DeroulantSurvolChoixEtFermeture) {
    FauxSession s;
    s.connecterComme(QStringLiteral("admin"));
    Page p(s);
    AppMenuBar* b = p.d->barreMenu();
    b->bouton(2)->click();  // Stock
    EXPECT_EQ(b->slotOuvert(), 2);
    ASSERT_TRUE(b->deroulant());
    // Hovering another button switches; a second tap closes.
    QEnterEvent entree(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(b->bouton(3), &entree);
    EXPECT_EQ(b->slotOuvert(), 3);
    b->bouton(3)->click();
    // The value -1 means that no drop-down is open.
    EXPECT_EQ(b->slotOuvert(), -1);
    // A row navigates; the drop-down closes.
    b->bouton(8)->click();  // Personnel, slot 8
    auto* ligne = b->deroulant()->findChild<QWidget*>(QStringLiteral("item_15_4"));
    ASSERT_TRUE(ligne);
    QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(ligne, &relache);
    EXPECT_EQ(b->slotOuvert(), -1);
    EXPECT_EQ(p.d->navIndex(), 15);
    EXPECT_EQ(p.d->tabDe(15), 4);
    // A tap below the bar only closes the drop-down.
    b->bouton(2)->click();
    // While a drop-down is open, this layer receives the taps made outside it.
    QWidget* couche = b->coucheFermeture();
    ASSERT_TRUE(couche);
    QMouseEvent appui(QEvent::MouseButtonPress, QPointF(300, 300), QPointF(300, 300), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(couche, &appui);
    // The closing is waited for here, whereas after the row's release it is read at once. The
    // module must still be 15: the tap may not act on the page underneath.
    EXPECT_TRUE(testsupport::attendre([&] { return b->slotOuvert() == -1; }));
    EXPECT_EQ(p.d->navIndex(), 15);
}

TEST(BarreLaterale, GroupesVerrousEtLigneSimple) {
    FauxSession s;
    // Chosen to give each kind of row at once: the register with several entries, the stock with
    // one, suppliers without access. The width of 680 is under the limit, which brings the header
    // and its drawer.
    s.connecterComme(QStringLiteral("caissier"), {1, 10, 11, 1003, 1101, 1103});
    Page p(s, 680, 700);
    ASSERT_TRUE(p.d->entete());
    p.d->ouvrirTiroir();
    AppSidebar* sb = p.d->sidebar();
    ASSERT_TRUE(sb);
    // Group 12 is left out altogether when it is not granted, while groups 2 and 8 stay visible as
    // locked rows.
    EXPECT_FALSE(sb->groupesListes().contains(12));
    EXPECT_TRUE(sb->groupeExtensible(13));
    EXPECT_TRUE(sb->groupeExtensible(11));
    EXPECT_FALSE(sb->groupeExtensible(8));  // no module access 8: a locked row
    QWidget* fournisseur = sb->ligneSimple(2);
    ASSERT_TRUE(fournisseur);
    EXPECT_EQ(fournisseur->toolTip(), QStringLiteral("Accès restreint — Caissier"));
    // "Stock" holds one item: its row opens that item, not tab 0 (whose right is missing).
    QWidget* stock = sb->ligneSimple(10);
    ASSERT_TRUE(stock);
    QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(stock, &relache);
    EXPECT_EQ(p.d->navIndex(), 10);
    EXPECT_EQ(p.d->tabDe(10), 2);
    EXPECT_EQ(p.d->nomEcranCourant(), QStringLiteral("InventaireScreen"));
    EXPECT_FALSE(p.d->tiroir());
    // A locked row does nothing.
    p.d->ouvrirTiroir();
    // The sidebar is asked for again because the drawer was closed in between; the earlier sb
    // pointer must not be used past that point.
    QApplication::sendEvent(p.d->sidebar()->ligneSimple(2), &relache);
    EXPECT_EQ(p.d->navIndex(), 10);
    // The group of the page shown starts open.
    p.d->naviguerVers(11, 0);
    // The drawer is closed and opened again because the state under test is the one it has on
    // opening, after the page has moved to module 11.
    p.d->fermerTiroir();
    p.d->ouvrirTiroir();
    EXPECT_TRUE(p.d->sidebar()->groupeExtensible(11)->estOuvert());
    EXPECT_FALSE(p.d->sidebar()->groupeExtensible(13)->estOuvert());
}

TEST(BarreLaterale, TiroirDuServeur) {
    FauxSession s;
    s.connecterComme(QStringLiteral("serveur"));
    Page p(s, 600, 700);
    EXPECT_EQ(p.d->entete()->titre(), QString());
    p.d->ouvrirTiroir();
    // The waiter's drawer has no AppSidebar; it holds plain buttons whose name ends with the tab,
    // so serveur_1 leads to tab 1 of module 14.
    EXPECT_FALSE(p.d->sidebar());
    auto* mes = p.d->tiroir()->findChild<QPushButton*>(QStringLiteral("serveur_1"));
    ASSERT_TRUE(mes);
    mes->click();
    EXPECT_EQ(p.d->nomEcranCourant(), QStringLiteral("MesCommandesServeurScreen"));
}

}  // namespace

#pragma once
// The module router: which screen each (module, tab) pair shows, with its page key and its frame. It
// is the one place where the shell reaches the screens of the other parts of the application. Its
// routes are the rows of the catalogue of screens (screens/shared/catalogue_ecrans.h: module, tab,
// menu entry, right, frame) with the factory that module_routes.cpp keeps under the row's class
// name; a row without a factory shows EcranEnConstruction in its frame:
//
//   {"StockActuelScreen",
//    [](const ServicesApplication& sv, const QString& cle) {
//        return avecCle(new StockActuelScreen(sv.db, sv.session), cle); }},
//
// A factory gets the application's services and builds its screen with exactly what it needs; a
// screen never looks them up.
//
// The router checks a route's own right (`droit`, or `droitOu`), not only the menus: a user never
// reaches a screen whose right they lack.

#include "screens/shared/catalogue_ecrans.h"

#include <QString>

#include <functional>

class QWidget;
class SessionUtilisateur;
struct OuverturesCaisse;
struct ServicesApplication;

using FabriqueEcran = std::function<QWidget*(const ServicesApplication& services, const QString& cle)>;

struct Route {
    int module;
    int tab;
    const char* ecran;  // the screen's class
    int droit;          // right checked by the router and the menus; 0: none
    int droitOu;        // an alternative right (106 or 107); 0: none
    Cadre cadre;
    FabriqueEcran fabrique;  // empty: not built yet
};

// What the module area shows for a (module, tab) pair.
struct PageRoute {
    enum class Genre { vide, enConstruction, ecran };
    Genre genre = Genre::vide;
    const Route* route = nullptr;  // for `ecran`
    QString cle;                   // "nav_M_T_" + version, for `ecran`
};

PageRoute resoudreRoute(int module, int tab, int version);
// The route's own right.
bool routeAutorisee(const Route& r, const SessionUtilisateur& s);
// Every route of the table (tests, tools).
const std::vector<Route>& toutesLesRoutes();
// How the till opens the other screens of its module over itself, each behind its route's right: the
// cashing-in in its embedded form, a screen not built yet as the placeholder, and the product
// exchange. The openings keep `services`, which outlive the till.
OuverturesCaisse ouverturesCaisse(const ServicesApplication& services);

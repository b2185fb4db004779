#pragma once
// The catalogue of screens: one row per screen of the main page, with where it sits (module, tab), its
// menu entry (label, pictogram), the right that opens it and its frame, and the groups of the menus.
// The side bar and the menu bar draw from it (buildNavGroups), the router adds each row's factory
// under its class name (screens/dashboard/module_routes.cpp) and the rights editor names its modules
// from the groups (screens/parametres/catalogue_permissions.cpp). Rows stand in their group's menu
// order; the router finds a row by its module and tab.
//
//   {10, 2, "Inventaire", feuilleCochee, Droit::inventaire, "InventaireScreen", usuel},

#include "core/widgets/icones.h"
#include "services/commun/droits_session.h"

#include <QSize>

#include <optional>
#include <vector>

class SessionUtilisateur;

// How the module area frames a screen: a card that grows with the area, a card of fixed size, or none.
struct Cadre {
    enum class Genre { carteCroissante, carteFixe, aucun };
    Genre genre = Genre::aucun;
    double fw = 0.85;
    int mw = 1200;
    double fh = 0.85;
    int mh = 700;

    static Cadre usuel() { return {Genre::carteCroissante, 0.85, 1200, 0.85, 700}; }
    static Cadre croissant(double fw, int mw, double fh, int mh) { return {Genre::carteCroissante, fw, mw, fh, mh}; }
    static Cadre fixe() { return {Genre::carteFixe, 0, 1200, 0, 700}; }
    static Cadre sans() { return {}; }
    // The card's size in a module area of that size (margins 24/8/24/24).
    QSize taille(QSize zone) const;
};

// A group of the menus: one module.
struct GroupeEcrans {
    int module;
    const char* libelle;
    icones::Glyphe icone;
    // Its entries follow the module access alone, not a right of their own (the waiters' group).
    bool parAccesModule = false;
};

struct EcranCatalogue {
    int module;
    int tab;
    const char* libelle;  // its menu entry
    icones::Glyphe icone;
    std::optional<Droit> droit;  // none: open to whoever reaches the module
    const char* ecran;           // the screen's class
    Cadre cadre;
    std::optional<Droit> droitOu{};  // a second right that opens it as well
};

namespace catalogueecrans {

// The ten groups in menu order: 1, 14, 2, 10, 11, 15, 8, 12, 9, 13.
const std::vector<GroupeEcrans>& groupes();
// The group of a module, or nullptr.
const GroupeEcrans* groupe(int module);
// Every screen, group after group in menu order, each group's rows in its menu order.
const std::vector<EcranCatalogue>& ecrans();
// Whether the session holds the row's right (or its second one); a row without a right is open.
bool autorise(const EcranCatalogue& e, const SessionUtilisateur& session);

}  // namespace catalogueecrans

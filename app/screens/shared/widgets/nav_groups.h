#pragma once
// The menu groups and items from which the menu bar and the side bar are drawn: the catalogue of
// screens (screens/shared/catalogue_ecrans.h) filtered for the signed-in user, an item present only
// when the user holds the right that guards it. Whether a whole group is offered is each surface's
// decision.

#include "core/widgets/icones.h"

#include <QList>
#include <QString>

class SessionUtilisateur;

struct NavSousItem {
    QString label;
    icones::Glyphe icon;
    int groupId;
    int tab;
};

struct NavGroup {
    int id;  // module number
    QString label;
    icones::Glyphe icon;
    QList<NavSousItem> items;
};

// Always the ten groups 1, 14, 2, 10, 11, 15, 8, 12, 9, 13, in that order.
QList<NavGroup> buildNavGroups(const SessionUtilisateur& session);
// The group of a module in a list, or nullptr.
const NavGroup* trouverGroupe(const QList<NavGroup>& groupes, int id);

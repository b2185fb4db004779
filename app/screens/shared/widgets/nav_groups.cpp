/*
 * Crosses the catalogue's groups with its screens, in catalogue order, and keeps for each group
 * the items the session may open.
 */
#include "screens/shared/widgets/nav_groups.h"

#include "screens/shared/catalogue_ecrans.h"
#include "services/commun/session_utilisateur.h"

QList<NavGroup> buildNavGroups(const SessionUtilisateur& session) {
    QList<NavGroup> r;
    r.reserve(qsizetype(catalogueecrans::groupes().size()));
    for (const GroupeEcrans& g : catalogueecrans::groupes()) {
        NavGroup groupe{g.module, QString::fromUtf8(g.libelle), g.icone, {}};
        // One right opens or closes every item of such a group at once; otherwise each screen is
        // asked about separately.
        const bool module = g.parAccesModule && session.hasAccess(g.module);
        for (const EcranCatalogue& e : catalogueecrans::ecrans()) {
            if (e.module != g.module) continue;
            const bool garder = g.parAccesModule ? module : catalogueecrans::autorise(e, session);
            if (garder) groupe.items.append(NavSousItem{QString::fromUtf8(e.libelle), e.icone, g.module, e.tab});
        }
        r.append(std::move(groupe));
    }
    return r;
}

// The pointer aims into `groupes` and dies with it.
const NavGroup* trouverGroupe(const QList<NavGroup>& groupes, int id) {
    for (const NavGroup& g : groupes)
        if (g.id == id) return &g;
    return nullptr;
}

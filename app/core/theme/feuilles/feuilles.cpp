/*
 * Holds the ordered list of functions that make up the sheet, and a shorter list for signing in
 * that is cut from its start.
 */
#include "core/theme/feuilles/feuilles.h"

#include <algorithm>

namespace feuilles {

// Order counts: between rules of equal specificity the later one wins, so moving a part can change
// how widgets look.
const std::vector<Partie>& parties() {
    static const std::vector<Partie> p{communs,
                                       shell,
                                       auth,
                                       caisse,
                                       clients,
                                       commandes,
                                       dashboard,
                                       encaissement,
                                       fournisseurs,
                                       impression,
                                       parametres,
                                       stock,
                                       vente,
                                       depenses,
                                       personnel,
                                       retours,
                                       rapportsStock,
                                       journaux,
                                       donnees,
                                       importOrvik,
                                       statistiques,
                                       commandesFournisseur,
                                       historiqueFournisseurs};
    return p;
}

const std::vector<Partie>& partiesConnexion() {
    // The + 1 takes auth itself in, which gives communs, shell and auth. auth must stay in the
    // full list, because the step past the found element relies on finding it.
    static const std::vector<Partie> p(parties().begin(), std::find(parties().begin(), parties().end(), auth) + 1);
    return p;
}

}  // namespace feuilles

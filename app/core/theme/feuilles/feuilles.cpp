#include "core/theme/feuilles/feuilles.h"

namespace feuilles {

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

}  // namespace feuilles

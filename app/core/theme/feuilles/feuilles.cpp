#include "core/theme/feuilles/feuilles.h"

namespace feuilles {

const std::vector<Partie>& parties() {
    static const std::vector<Partie> p{communs, shell,        auth,       caisse,     clients, commandes, dashboard,
                                       donnees, encaissement, impression, parametres, stock,   vente};
    return p;
}

}  // namespace feuilles

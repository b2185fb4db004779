#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for waiter orders.
namespace feuilles {

QString commandes(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

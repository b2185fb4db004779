#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for stock list, inventory, products.
namespace feuilles {

QString stock(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

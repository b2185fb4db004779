#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the till.
namespace feuilles {

QString vente(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

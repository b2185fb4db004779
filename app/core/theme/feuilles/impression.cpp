#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the print queue pages.
namespace feuilles {

QString impression(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

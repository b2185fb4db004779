#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the shared widgets of core/widgets.
namespace feuilles {

QString communs(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

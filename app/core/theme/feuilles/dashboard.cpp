#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the dashboard.
namespace feuilles {

QString dashboard(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

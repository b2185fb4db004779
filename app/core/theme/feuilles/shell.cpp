#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the shell's own widgets (screens/shared).
namespace feuilles {

QString shell(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

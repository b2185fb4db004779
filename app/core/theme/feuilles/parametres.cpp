#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for settings.
namespace feuilles {

QString parametres(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

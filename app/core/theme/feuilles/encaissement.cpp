#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for cashing-in of pending sales.
namespace feuilles {

QString encaissement(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

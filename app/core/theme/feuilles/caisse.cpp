#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for the register: closing, history, stock corrections, product balance.
namespace feuilles {

QString caisse(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for clients and their accounts.
namespace feuilles {

QString clients(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

#include "core/theme/app_theme.h"
#include "core/theme/feuilles/feuilles.h"

// The sheet's part for sign-in, pairing and access requests.
namespace feuilles {

QString auth(const ThemeTolvane&) { return QString(); }

}  // namespace feuilles

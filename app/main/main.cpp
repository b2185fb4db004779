// The application's entry point, called by the host once the plug-ins are registered.

#include "main/demarrage.h"

#include "tolvane/plugin.h"

TOLVANE_PLUGIN_EXPORT int tolvane_app_main(tolvane::AppEngine* engine) { return demarrer(engine); }

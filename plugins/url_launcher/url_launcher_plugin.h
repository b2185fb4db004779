/*
 * Declares the exported entry point that publishes the address launcher.
 */
#pragma once

#include "tolvane/plugin.h"

TOLVANE_PLUGIN_EXPORT void UrlLauncherPluginRegister(tolvane::PluginRegistrar* registrar);

/*
 * Declares the exported entry point that publishes the screen queries.
 */
#pragma once

#include "tolvane/plugin.h"

TOLVANE_PLUGIN_EXPORT void ScreenInfoPluginRegister(tolvane::PluginRegistrar* registrar);

/*
 * Declares the exported entry point that publishes the window control.
 */
#pragma once

#include "tolvane/plugin.h"

TOLVANE_PLUGIN_EXPORT void WindowManagerPluginRegister(tolvane::PluginRegistrar* registrar);

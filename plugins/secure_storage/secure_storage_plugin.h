#pragma once

#include "tolvane/plugin.h"

TOLVANE_PLUGIN_EXPORT void SecureStoragePluginRegister(tolvane::PluginRegistrar* registrar);

/*
 * Declares the exported function through which the Bluetooth plug-in is registered.
 */
#pragma once

#include "tolvane/plugin.h"

TOLVANE_PLUGIN_EXPORT void BluetoothPrinterPluginRegister(tolvane::PluginRegistrar* registrar);

/*
 * Declares the exported entry point that publishes the serial port service.
 */
#pragma once

#include "tolvane/plugin.h"

TOLVANE_PLUGIN_EXPORT void SerialPortPluginRegister(tolvane::PluginRegistrar* registrar);

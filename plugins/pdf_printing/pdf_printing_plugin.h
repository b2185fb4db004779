/*
 * Declares the exported entry point that receives the registrar for PDF printing.
 */
#pragma once

#include "tolvane/plugin.h"

TOLVANE_PLUGIN_EXPORT void PdfPrintingPluginRegister(tolvane::PluginRegistrar* registrar);

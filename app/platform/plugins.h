#pragma once
// The native plug-ins as the application reaches them: by name, through their interfaces. The
// start-up hands over the engine's; tests register their own (the real plug-in or a fake).

#include "tolvane/plugin.h"

namespace plugins {

// Takes the engine's plug-ins (the engine outlives the application).
void installer(const tolvane::AppEngine* moteur);
// A plug-in registered here wins over the engine's; null removes it. The caller keeps ownership.
void enregistrer(const char* nom, tolvane::PluginInterface* plugin);
tolvane::PluginInterface* trouver(const char* nom);

template <class T>
T* obtenir() {
    return dynamic_cast<T*>(trouver(T::kName));
}

}  // namespace plugins

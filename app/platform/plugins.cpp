/*
 * Keeps a map of plug-ins by name beside the engine pointer, one mutex guarding both; lookups try
 * the map first.
 */
#include "platform/plugins.h"

#include <map>
#include <mutex>
#include <string>

namespace plugins {

namespace {

struct Etat {
    std::mutex verrou;
    const tolvane::AppEngine* moteur = nullptr;
    std::map<std::string, tolvane::PluginInterface*> enregistres;
};

Etat& etat() {
    static Etat e;
    return e;
}

}  // namespace

void installer(const tolvane::AppEngine* moteur) {
    std::lock_guard<std::mutex> garde(etat().verrou);
    etat().moteur = moteur;
}

void enregistrer(const char* nom, tolvane::PluginInterface* plugin) {
    std::lock_guard<std::mutex> garde(etat().verrou);
    if (plugin)
        etat().enregistres[nom] = plugin;
    else
        etat().enregistres.erase(nom);
}

tolvane::PluginInterface* trouver(const char* nom) {
    // The map's key is a std::string, which cannot be built from null.
    if (!nom) return nullptr;
    std::lock_guard<std::mutex> garde(etat().verrou);
    if (auto it = etat().enregistres.find(nom); it != etat().enregistres.end()) return it->second;
    // The engine is called with the lock held, so its plugin() must not call back into these
    // functions.
    return etat().moteur ? etat().moteur->plugin(nom) : nullptr;
}

}  // namespace plugins

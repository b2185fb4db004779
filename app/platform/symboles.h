#pragma once
// A library opened at its first use: each of its functions is found by name into a typed pointer.

#include <dlfcn.h>

namespace symboles {

// `cible` gets the library's function `nom`, null when it has none; says whether it was found.
template <class F>
bool resoudre(void* bibliotheque, const char* nom, F& cible) {
    cible = bibliotheque ? reinterpret_cast<F>(dlsym(bibliotheque, nom)) : nullptr;
    return cible != nullptr;
}

}  // namespace symboles

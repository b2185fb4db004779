#pragma once
// The libraries of ours that ship in data/ beside app.so (camera.so, codes.so, apercu.so), each the one
// piece linked to a large outside library: opened at their first use and never closed, so that the
// program starts without those libraries mapped.

#include <QString>
#include <QStringList>

namespace modules {

// What opening a library gave: its entry function, or why there is none.
struct Entree {
    enum class Panne { aucune, absente, illisible, incomplete };
    void* fonction = nullptr;
    Panne panne = Panne::aucune;
    QString detail;  // the path looked at (absente, incomplete) or the loader's message (illisible)
};

// Where `fichier` is looked for: beside the library holding this code (data/app.so), then in data/
// beside the program.
QStringList emplacements(const QString& fichier);

// The function `symbole`: already mapped in the process (a test linked to its library), else from the
// first of `chemins` that opens and holds it; otherwise the failure of the last one. Each path is
// opened once.
Entree ouvrir(const QStringList& chemins, const char* symbole);

// Why an opening gave no function, as a screen says it of `piece` (such as "module caméra"): "le module
// caméra de TOLVANE est absent de ce poste (…)"; empty when it gave one.
QString pourquoi(const Entree& e, const QString& piece);

}  // namespace modules

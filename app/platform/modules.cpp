/*
 * Finds a shared library among candidate paths, opens it and resolves one function in it.
 * `emplacements` builds the paths, `ouvrir` walks them in order through `ouvrirChemin`, and
 * `pourquoi` words a failure for the screen. Results live in a process-wide table under a mutex,
 * failures included, so a path that failed for a symbol is not tried again before the program
 * restarts.
 */
#include "platform/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <utility>

namespace modules {

QStringList emplacements(const QString& fichier) {
    QStringList chemins;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&emplacements), &info) && info.dli_fname)
        chemins << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QLatin1Char('/') + fichier;
    const QString programme = QCoreApplication::applicationDirPath() + QStringLiteral("/data/") + fichier;
    // When the library holding this code is itself in the program's data/, both lookups give the
    // same path, which is listed once.
    if (!chemins.contains(programme)) chemins << programme;
    return chemins;
}

namespace {

Entree ouvrirChemin(const QString& chemin, const char* symbole) {
    Entree e;
    // A bare name goes through the program's library path.
    if (chemin.contains(QLatin1Char('/')) && !QFileInfo::exists(chemin)) {
        e.panne = Entree::Panne::absente;
        e.detail = chemin;
        return e;
    }
    // RTLD_NOW makes an unresolved function fail here, not at its first call. RTLD_LOCAL keeps the
    // library's symbols out of the global lookup that `ouvrir` starts with.
    void* b = dlopen(QFile::encodeName(chemin).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!b) {
        e.panne = Entree::Panne::illisible;
        e.detail = QString::fromLocal8Bit(dlerror());
        return e;
    }
    if (!(e.fonction = dlsym(b, symbole))) {
        e.panne = Entree::Panne::incomplete;
        e.detail = chemin;
    }
    return e;
}

}  // namespace

Entree ouvrir(const QStringList& chemins, const char* symbole) {
    if (void* f = dlsym(RTLD_DEFAULT, symbole)) return Entree{f, Entree::Panne::aucune, {}};
    static std::mutex verrou;
    static std::map<std::pair<QString, QByteArray>, Entree> ouvertes;
    // Held while the library loads, so two threads asking for the same one share a single opening.
    std::lock_guard garde(verrou);
    Entree e{nullptr, Entree::Panne::absente, chemins.isEmpty() ? QString() : chemins.last()};
    for (const QString& chemin : chemins) {
        const auto cle = std::pair{chemin, QByteArray(symbole)};
        auto it = ouvertes.find(cle);
        if (it == ouvertes.end()) it = ouvertes.emplace(cle, ouvrirChemin(chemin, symbole)).first;
        // Each failure replaces the one before: with two absent files followed by a bare name, the
        // caller sees the loader's message for the bare name.
        e = it->second;
        if (e.fonction) break;
    }
    return e;
}

QString pourquoi(const Entree& e, const QString& piece) {
    const QString chemin = QDir::toNativeSeparators(e.detail);
    switch (e.panne) {
        case Entree::Panne::aucune:
            break;
        case Entree::Panne::absente:
            return QStringLiteral("le %1 de TOLVANE est absent de ce poste (%2)").arg(piece, chemin);
        case Entree::Panne::illisible:
            return QStringLiteral("le %1 de TOLVANE n'a pas pu être chargé (%2)").arg(piece, e.detail);
        case Entree::Panne::incomplete:
            return QStringLiteral("le %1 de TOLVANE est incomplet (%2)").arg(piece, chemin);
    }
    return {};
}

}  // namespace modules

/*
 * Serves text settings from two JSON files merged into one object. The first lookup reads the
 * files under the mutex and later ones use the cached object, until recharger empties it. Each
 * lookup gets its own copy, so the lock is not held while a value is extracted.
 */
#include "platform/installation.h"

#include "platform/racine.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <optional>

namespace installation {

namespace {

QMutex& verrou() {
    static QMutex m;
    return m;
}

// An empty optional means not read yet; an empty object is a valid result and is not read again.
std::optional<QJsonObject>& cache() {
    static std::optional<QJsonObject> c;
    return c;
}

void fusionner(QJsonObject& into, const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    // A missing or malformed file adds nothing. A non-string value is skipped, so it leaves an
    // earlier file's string in place.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it->isString()) into.insert(it.key(), *it);
}

QJsonObject lire() {
    QMutexLocker l(&verrou());
    if (!cache()) {
        QJsonObject o;
        if (QCoreApplication::instance())
            fusionner(o, QCoreApplication::applicationDirPath() + QStringLiteral("/data/installation.json"));
        fusionner(o, racine::config() + QStringLiteral("/installation.json"));
        cache() = o;
    }
    return *cache();
}

}  // namespace

QString valeur(const QString& cle) { return lire().value(cle).toString(); }
QString motDePasseInitial() { return valeur(QStringLiteral("mot_de_passe_initial")); }
QString motDePasseDefaut() { return valeur(QStringLiteral("mot_de_passe_defaut")); }
QString motDePassePairing() { return valeur(QStringLiteral("mot_de_passe_pairing")); }
QString fichierCA() { return valeur(QStringLiteral("fichier_ca")); }
QByteArray caPem() { return valeur(QStringLiteral("ca_pem")).toUtf8(); }

void recharger() {
    QMutexLocker l(&verrou());
    cache().reset();
}

}  // namespace installation

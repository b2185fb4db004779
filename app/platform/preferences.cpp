/*
 * Reads and writes a per-user INI file. Functions that touch the store take the lock first, then
 * open a QSettings that lasts only for the call. The typed readers go through lire() and must not
 * lock themselves, as the mutex is not recursive.
 */
#include "platform/preferences.h"

#include <QMutex>
#include <QSettings>

namespace preferences {

namespace {

// One writer at a time: QSettings instances of one file in one process do not merge concurrent writes.
QMutex& verrou() {
    static QMutex m;
    return m;
}

QSettings ouvrir() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TOLVANE"), QStringLiteral("tolvane"));
}

}  // namespace

bool contient(const QString& cle) {
    QMutexLocker l(&verrou());
    return ouvrir().contains(cle);
}

QVariant lire(const QString& cle, const QVariant& defaut) {
    QMutexLocker l(&verrou());
    return ouvrir().value(cle, defaut);
}

QString texte(const QString& cle, const QString& defaut) {
    const QVariant v = lire(cle);
    return v.isValid() ? v.toString() : defaut;
}

bool booleen(const QString& cle, bool defaut) {
    const QVariant v = lire(cle);
    if (!v.isValid()) return defaut;
    // An INI file gives values back as text, hence the comparison on strings. Anything else, such
    // as "yes", yields the default.
    const QString t = v.toString().trimmed().toLower();
    if (t == u"true" || t == u"1") return true;
    if (t == u"false" || t == u"0") return false;
    return defaut;
}

qint64 entier(const QString& cle, qint64 defaut) {
    const QVariant v = lire(cle);
    bool ok = false;
    // An absent key reads as an empty string, which fails to parse, so absence and text such as
    // "12.5" both give the default.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : defaut;
}

QStringList liste(const QString& cle) {
    const QVariant v = lire(cle);
    if (!v.isValid()) return {};
    // A value stored as a single string comes back as a list of one.
    return v.toStringList();
}

void ecrire(const QString& cle, const QVariant& valeur) {
    QMutexLocker l(&verrou());
    QSettings s = ouvrir();
    s.setValue(cle, valeur);
    s.sync();
}

QList<QVariant> lirePlusieurs(const QStringList& cles) {
    QMutexLocker l(&verrou());
    const QSettings s = ouvrir();
    QList<QVariant> r;
    r.reserve(cles.size());
    for (const QString& c : cles) r.append(s.value(c));
    return r;
}

bool ecrirePlusieurs(const QList<QPair<QString, QVariant>>& valeurs) {
    QMutexLocker l(&verrou());
    QSettings s = ouvrir();
    for (const auto& [cle, valeur] : valeurs) s.setValue(cle, valeur);
    // setValue() only changes memory, so a write error can show in status() only after this flush.
    s.sync();
    return s.status() == QSettings::NoError;
}

void supprimer(const QString& cle) {
    QMutexLocker l(&verrou());
    QSettings s = ouvrir();
    // Also removes the keys grouped under this one: removing "a" drops "a/b".
    s.remove(cle);
    s.sync();
}

QString fichier() {
    QMutexLocker l(&verrou());
    return ouvrir().fileName();
}

}  // namespace preferences

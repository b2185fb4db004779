/*
 * Sends each line to standard error and to every live Capture. Qt messages and the error helpers
 * all end in ecrire, where one mutex covers both the output and the captures. A Capture is only an
 * id into the shared map, added by its constructor and erased by its destructor.
 */
#include "platform/journal.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <map>

namespace journal {

namespace {

QMutex& verrou() {
    static QMutex m;
    return m;
}
std::map<int, QStringList>& captures() {
    static std::map<int, QStringList> c;
    return c;
}
int& prochainId() {
    static int id = 0;
    return id;
}

void gestionnaire(QtMsgType type, const QMessageLogContext&, const QString& message) {
    ecrire(message);
    if (type == QtFatalMsg) std::abort();
}

}  // namespace

void installer() { qInstallMessageHandler(gestionnaire); }

void erreur(QAnyStringView operation, const QString& texte) {
    ecrire(operation.toString() + QStringLiteral(" error: ") + texte);
}

void echec(QAnyStringView operation, const std::exception& e) {
    ecrire(QStringLiteral("✗ ") + operation.toString() + QStringLiteral(": ") + texteErreur(e));
}

void ecrire(const QString& ligne) {
    // The mutex is not recursive: a Qt message emitted while it is held would come back here
    // through gestionnaire and deadlock.
    QMutexLocker lock(&verrou());
    const QByteArray utf8 = ligne.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    for (auto& [id, lignes] : captures()) lignes.append(ligne);
}

Capture::Capture() {
    QMutexLocker lock(&verrou());
    id_ = ++prochainId();
    // Indexing creates the empty list that ecrire then fills.
    captures()[id_];
}

Capture::~Capture() {
    QMutexLocker lock(&verrou());
    captures().erase(id_);
}

QStringList Capture::lignes() const {
    QMutexLocker lock(&verrou());
    return captures()[id_];
}

bool Capture::contient(const QString& fragment) const {
    for (const QString& l : lignes())
        if (l.contains(fragment)) return true;
    return false;
}

}  // namespace journal

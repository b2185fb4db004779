/*
 * Loads Qt's French catalogue into a translator owned by the application object, and keeps that
 * translator in a static pointer so that later calls return at once.
 */
#include "main/traductions_qt.h"

#include "platform/journal.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installerTraductionsQt() {
    static QTranslator* installe = nullptr;
    if (installe) return true;
    if (!QCoreApplication::instance()) return false;
    auto* t = new QTranslator(QCoreApplication::instance());
    // "qt_fr" gathers the catalogues of every Qt module (qtbase, qtmultimedia…).
    if (!t->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        journal::ecrire(QStringLiteral("[APP] Traductions de Qt introuvables dans %1")
                            .arg(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    // Set only after a successful load: a call that failed leaves it null, and the next one tries
    // again.
    installe = t;
    return true;
}

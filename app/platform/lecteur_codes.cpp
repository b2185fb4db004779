#include "platform/lecteur_codes.h"

#include "platform/erreurs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

struct Lecteur {
    LireCodesFn lire = nullptr;
    QString panne;
};

// Already mapped, else data/codes.so beside the library holding this code, then in data/ beside the
// program, then through the program's library path (a test linked to it).
Lecteur charger() {
    Lecteur l;
    l.lire = reinterpret_cast<LireCodesFn>(dlsym(RTLD_DEFAULT, TOLVANE_LIRE_CODES));
    if (l.lire) return l;
    QStringList chemins;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&lireCodes), &info) && info.dli_fname)
        chemins << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/codes.so");
    chemins << QCoreApplication::applicationDirPath() + QStringLiteral("/data/codes.so");
    chemins << QStringLiteral("codes.so");  // the program's own library path
    QString detail;
    for (const QString& c : chemins) {
        void* b = dlopen(QFile::encodeName(c).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!b) {
            if (detail.isEmpty()) detail = QString::fromLocal8Bit(dlerror());
            continue;
        }
        if ((l.lire = reinterpret_cast<LireCodesFn>(dlsym(b, TOLVANE_LIRE_CODES)))) return l;
    }
    l.panne = QStringLiteral(
                  "Le lecteur de codes de TOLVANE est absent de ce poste (%1). Réinstallez le programme, "
                  "ou saisissez le code au clavier.")
                  .arg(detail);
    return l;
}

}  // namespace

QStringList lireCodes(const QImage& image) {
    static const Lecteur l = charger();
    if (!l.lire) throw ErreurMetier(l.panne);
    QStringList codes;
    l.lire(image, codes);
    return codes;
}

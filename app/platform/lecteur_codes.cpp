#include "platform/lecteur_codes.h"

#include "platform/erreurs.h"

#include "platform/modules.h"

namespace {

struct Lecteur {
    LireCodesFn lire = nullptr;
    QString panne;
};

// Already mapped, else data/codes.so beside the library holding this code, then in data/ beside the
// program, then through the program's library path (a test linked to it).
Lecteur charger() {
    Lecteur l;
    const modules::Entree e = modules::ouvrir(
        modules::emplacements(QStringLiteral("codes.so")) << QStringLiteral("codes.so"), TOLVANE_LIRE_CODES);
    if ((l.lire = reinterpret_cast<LireCodesFn>(e.fonction))) return l;
    l.panne = QStringLiteral(
                  "Le lecteur de codes de TOLVANE est absent de ce poste (%1). Réinstallez le programme, "
                  "ou saisissez le code au clavier.")
                  .arg(e.detail);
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

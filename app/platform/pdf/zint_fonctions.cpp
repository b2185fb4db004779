/*
 * Binds the barcode library's functions on first use and keeps the outcome, table or error
 * message, for the life of the process.
 */
#include "platform/pdf/zint_fonctions.h"

#include "platform/erreurs.h"
#include "platform/symboles.h"

#include <dlfcn.h>

namespace pdf {

namespace {

using symboles::resoudre;

struct Chargement {
    FonctionsZint table;
    QString panne;
};

Chargement charger() {
    Chargement c;
    // The handle is not closed, because the table's pointers lead into the loaded library.
    void* b = dlopen(TOLVANE_ZINT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!b) {
        c.panne = QStringLiteral("Codes-barres indisponibles : la bibliothèque %1 est absente de ce poste (%2).")
                      .arg(QStringLiteral(TOLVANE_ZINT_SONAME), QString::fromLocal8Bit(dlerror()));
        return c;
    }
    FonctionsZint& t = c.table;
    if (!(resoudre(b, "ZBarcode_Create", t.creer) && resoudre(b, "ZBarcode_Delete", t.liberer) &&
          resoudre(b, "ZBarcode_Encode", t.encoder) && resoudre(b, "ZBarcode_Buffer_Vector", t.tracer)))
        c.panne = QStringLiteral("Codes-barres indisponibles : la bibliothèque %1 de ce poste est incomplète.")
                      .arg(QStringLiteral(TOLVANE_ZINT_SONAME));
    return c;
}

}  // namespace

const FonctionsZint& fonctionsZint() {
    static const Chargement c = charger();
    // Thrown outside charger(): an exception during the static's initialisation would leave it
    // unset and repeat the load at each call.
    if (!c.panne.isEmpty()) throw ErreurMetier(c.panne);
    return c.table;
}

}  // namespace pdf

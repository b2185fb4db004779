/*
 * Opens the shared PDF preview with the size, buttons and names used for a sale invoice.
 */
#include "core/widgets/apercu_recu_vente.h"

#include "core/widgets/apercu_pdf.h"
#include "models/recu_vente_data.h"
#include "services/recu_vente_pdf.h"

ApercuPdf* apercuRecuVente(QWidget* contexte, const RecuVenteData& recu, std::function<void()> fini) {
    OptionsApercuPdf o;
    o.largeurMax = 900;
    o.hauteurMax = 700;
    o.fermerEnCliquantDehors = false;
    o.imprimer = true;
    o.enregistrer = true;
    o.nomTravail = QStringLiteral("Document");
    // The sale is captured by value because the build runs later on another thread, when the
    // caller's object may be gone.
    return ouvrirApercuPdf(
        contexte, [recu] { return genererRecuPdf(recu); }, QStringLiteral("Recu_Folio_%1.pdf").arg(recu.id),
        QStringLiteral("Aperçu — Folio #%1").arg(recu.id), o, std::move(fini));
}

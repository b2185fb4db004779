/*
 * Sends a sale's invoice to print in two stages. A worker looks up the named printer, builds the
 * PDF and submits it when a name was given; a continuation then reports the outcome, or opens the
 * print dialog when there was no name. An IssueFacture carries the result from one to the other.
 * Each way out ends in finir, so the caller hears of a failure as well as a success.
 */
#include "screens/shared/facture_vente.h"

#include "core/widgets/barre_message.h"
#include "core/widgets/tache.h"
#include "models/recu_vente_data.h"
#include "platform/plugins.h"
#include "services/vente/recu_vente_pdf.h"
#include "tolvane/pdf_printing.h"

#include <QPointer>

#include <algorithm>

namespace facturevente {

void imprimerFactureA4A5(QWidget* contexte, const RecuVenteData& recu, const QString& imprimante,
                         std::function<void()> fini, tolvane::PdfPrintingPlugin* impression) {
    // The widget can be destroyed while the worker runs; this pointer then reads null and the
    // message is dropped. fini has no such guard, so it must not assume that contexte is still
    // alive.
    QPointer<QWidget> garde(contexte);
    auto finir = [fini] {
        if (fini) fini();
    };
    auto erreur = [garde](const QString& texte) {
        if (garde) BarreMessage::erreur(garde, texte);
    };
    if (!impression) impression = plugins::obtenir<tolvane::PdfPrintingPlugin>();
    if (!impression) {
        erreur(QStringLiteral("Erreur impression facture : L'impression n'est pas disponible sur ce poste."));
        return finir();
    }
    const QString travail = QStringLiteral("Recu_Folio_") + QString::number(recu.id);
    struct IssueFacture {
        // Starts true because an empty printer name skips the search and must not be reported as a
        // missing printer.
        bool trouvee = true;
        QString erreur;
        QByteArray pdf;
    };
    // Listing the printers, building the page and handing it over all wait: off the UI thread.
    tache::lancer(
        nullptr,
        [impression, imprimante, recu, travail] {
            IssueFacture r;
            if (!imprimante.isEmpty()) {
                QString e;
                const QList<tolvane::PrinterInfo> liste = impression->printers(&e);
                r.trouvee = std::any_of(liste.begin(), liste.end(),
                                        [&](const tolvane::PrinterInfo& p) { return p.name == imprimante; });
                if (!r.trouvee) return r;
            }
            // A page that cannot be built reaches the continuation as the task's failure.
            r.pdf = genererRecuPdf(recu);
            // The continuation knows a refusal only by a non-empty erreur, so one that comes
            // without text gets a text here.
            if (!imprimante.isEmpty() && !impression->printPdf(imprimante, r.pdf, travail, &r.erreur) &&
                r.erreur.isEmpty())
                r.erreur = QStringLiteral("travail refusé");
            return r;
        },
        [garde, impression, imprimante, travail, finir, erreur](tache::Issue<IssueFacture> r) {
            if (!r.ok()) {
                erreur(QStringLiteral("Erreur impression facture : ") + r.erreur);
                return finir();
            }
            if (!r->trouvee) {
                erreur(QStringLiteral("Imprimante \"") + imprimante + QStringLiteral("\" introuvable"));
                return finir();
            }
            if (!r->erreur.isEmpty()) {
                erreur(QStringLiteral("Erreur impression facture : ") + r->erreur);
                return finir();
            }
            // With contexte gone there is no window to own the dialog: nothing is printed, yet
            // finir still runs.
            if (imprimante.isEmpty() && garde) {
                QString e;
                if (!impression->printWithDialog(garde->window(), r->pdf, travail, &e) && !e.isEmpty())
                    erreur(QStringLiteral("Erreur impression facture : ") + e);
            }
            finir();
        });
}

}  // namespace facturevente

/*
 * Prints a document without a print dialog, as two background tasks chained by their
 * continuations. The first lists the printers; its continuation picks one with choisirImprimante
 * and starts the second, which builds the PDF and hands it to the plug-in. Outcomes go back
 * through the local terminer, which stays silent when the calling widget has been destroyed
 * meanwhile.
 */
#include "core/widgets/imprimer_direct.h"

#include "core/widgets/tache.h"
#include "platform/erreurs.h"
#include "platform/journal.h"
#include "platform/plugins.h"
#include "platform/preferences.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

struct Liste {
    QList<tolvane::PrinterInfo> imprimantes;
    QString erreur;
};

}  // namespace

// The name must match exactly. With A, B (default) and C listed, "C" gives C, while "c" or an
// empty name falls through to B.
QString choisirImprimante(const QList<tolvane::PrinterInfo>& imprimantes, const QString& imprimanteFacture) {
    if (!imprimanteFacture.isEmpty())
        for (const auto& p : imprimantes)
            if (p.name == imprimanteFacture) return p.name;
    for (const auto& p : imprimantes)
        if (p.isDefault) return p.name;
    return imprimantes.isEmpty() ? QString() : imprimantes.first().name;
}

QString imprimanteFactureDuPoste() { return preferences::texte(QStringLiteral("tp_facture_secondaire")); }

void imprimerDirect(QWidget* contexte, const QString& nomTravail, ConstructeurPdfFormat constructeur,
                    OptionsImpressionDirecte options, std::function<void(const ResultatImpressionDirecte&)> fini) {
    QPointer<QWidget> garde(contexte);
    // garde is null both when no widget was given and when the widget has died; this flag tells
    // the two apart, since fini must still run in the first case.
    const bool avecContexte = contexte != nullptr;
    auto terminer = [garde, avecContexte, fini](const ResultatImpressionDirecte& r) {
        if (fini && (!avecContexte || garde)) fini(r);
    };
    tolvane::PdfPrintingPlugin* impression =
        options.impression ? options.impression : plugins::obtenir<tolvane::PdfPrintingPlugin>();
    // This refusal is reported before imprimerDirect returns, so fini must be ready to run during
    // the call itself.
    if (!impression) {
        terminer({false, {}, QStringLiteral("L'impression n'est pas disponible sur ce poste.")});
        return;
    }
    // Settled before the tasks start. An option that holds an empty string still counts as given:
    // the preference is not read and the default printer is used.
    const QString facture = options.imprimanteFacture ? *options.imprimanteFacture : imprimanteFactureDuPoste();
    const pdf::FormatPage format = options.format;

    // Both tasks capture the raw plug-in pointer, so the plug-in must outlive them.
    tache::lancer(
        contexte,
        [impression] {
            Liste l;
            l.imprimantes = impression->printers(&l.erreur);
            return l;
        },
        [=](tache::Issue<Liste> issue) {
            // A failed listing becomes an empty list with its error text, so the branch below
            // handles it together with a post that has no printer.
            const Liste l = issue.ok() ? *issue : Liste{{}, issue.erreur};
            if (l.imprimantes.isEmpty()) {
                if (!l.erreur.isEmpty()) journal::ecrire("IMPRESSION", l.erreur);
                // Without a visible screen, or without a contexte, no warning is shown and the
                // caller gets a default result: imprime false, empty texts.
                if (!garde || !garde->isVisible()) {
                    terminer({});
                    return;
                }
                auto* boite =
                    new QMessageBox(QMessageBox::Warning, QStringLiteral("Impression impossible"),
                                    QStringLiteral("Aucune imprimante détectée."), QMessageBox::Ok, garde->window());
                boite->setAttribute(Qt::WA_DeleteOnClose);
                boite->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
                // open() returns at once, so the result is reported from finished, once the user
                // has closed the box.
                QObject::connect(boite, &QDialog::finished, boite, [terminer] { terminer({}); });
                boite->open();
                return;
            }
            const QString choisie = choisirImprimante(l.imprimantes, facture);
            tache::lancer(
                garde.data(),
                [=]() -> ResultatImpressionDirecte {
                    ResultatImpressionDirecte r;
                    r.imprimante = choisie;
                    // A document that cannot be built reaches the continuation as the task's failure.
                    const QByteArray octets = constructeur(format);
                    r.imprime = impression->printPdf(choisie, octets, nomTravail, &r.erreur);
                    return r;
                },
                [terminer, choisie](tache::Issue<ResultatImpressionDirecte> r) {
                    // When the task fails its own result is lost; choisie is captured here so that
                    // the caller still learns which printer was meant.
                    terminer(r.ok() ? *r : ResultatImpressionDirecte{false, choisie, r.erreur});
                });
        });
}

#pragma once
// Printing a document straight to a printer, without the system print dialog. The printer is the
// post's invoice printer (device setting `factureSecondaireImprimante`, preference
// `tp_facture_secondaire`) when one is installed under exactly that name, else the default
// printer, else the first one listed. With no printer at all: the warning "Impression impossible" /
// "Aucune imprimante détectée." (only while the calling screen is shown), and nothing printed.
// Listing the printers, building the document and handing it over run on a worker thread.
//
//     imprimerDirect(this, QStringLiteral("HistoriqueCaisse_01-05-2024_31-05-2024"),
//                    [=](const pdf::FormatPage& f) { return construireListe(config, f); },
//                    {.format = pdf::FormatPage::a5(pdf::Orientation::Portrait, pdf::FormatPage::mm(20))},
//                    [this](const ResultatImpressionDirecte& r) { if (!r.erreur.isEmpty()) montrerErreur(r.erreur); });

#include "platform/pdf/format_page.h"
#include "tolvane/pdf_printing.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Builds the PDF for the page format given; may throw (ErreurMetier or any std::exception).
using ConstructeurPdfFormat = std::function<QByteArray(const pdf::FormatPage&)>;

struct OptionsImpressionDirecte {
    // Handed to the builder: A4 portrait with 2 cm margins unless said otherwise.
    pdf::FormatPage format = pdf::FormatPage::a4(pdf::Orientation::Portrait, pdf::FormatPage::mm(20));
    // The invoice printer's name; absent: the post's device setting.
    std::optional<QString> imprimanteFacture = std::nullopt;
    // The printing plug-in; null: the registered one.
    tolvane::PdfPrintingPlugin* impression = nullptr;
};

struct ResultatImpressionDirecte {
    bool imprime = false;  // handed over to the print system
    QString imprimante;    // the printer chosen ("" when there was none)
    QString erreur;        // French text of the builder's or the print system's failure
};

// `fini` runs once on the user-interface thread, while `contexte` exists (always when it is null):
// after the job was handed over, after the refusal dialog closed, or with the failure.
void imprimerDirect(QWidget* contexte, const QString& nomTravail, ConstructeurPdfFormat constructeur,
                    OptionsImpressionDirecte options = {},
                    std::function<void(const ResultatImpressionDirecte&)> fini = {});

// The choice rule alone: the printer named exactly `imprimanteFacture`, else the first marked as
// default, else the first; "" for an empty list.
QString choisirImprimante(const QList<tolvane::PrinterInfo>& imprimantes, const QString& imprimanteFacture);
// The post's invoice printer (device settings), "" when none is set.
QString imprimanteFactureDuPoste();

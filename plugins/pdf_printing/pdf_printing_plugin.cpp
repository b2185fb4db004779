/*
 * Lists printers, sends documents to CUPS as jobs and saves PDF copies. The CUPS functions are
 * reached through a table of pointers filled at first use, and code that uses the table must first
 * make sure that it is not null. Direct printing, raw printing and the print dialog all end in one
 * sending function, which creates a job, streams the bytes and closes the document. The dialog
 * only gathers settings: the PDF is sent as it is, with the choices passed as job options. The
 * plug-in object holds no state of its own.
 */
#include "pdf_printing/pdf_printing_plugin.h"

#include "tolvane/pdf_printing.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

#include <cups/cups.h>
#include <dlfcn.h>

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

// The print system's library, opened at the first call that needs it rather than with the program:
// it brings some twenty libraries (TLS, Kerberos, service discovery) that a post needs only to print.
struct Cups {
    // Each pointer takes its type from the CUPS header, so its signature follows the declaration
    // without the program linking to the library.
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsLastError) lastError = nullptr;
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsGetDests2) getDests2 = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsCreateJob) createJob = nullptr;
    decltype(&::cupsStartDocument) startDocument = nullptr;
    decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&::cupsFinishDocument) finishDocument = nullptr;
    decltype(&::cupsCancelJob2) cancelJob2 = nullptr;
};

// Null when the library is missing or lacks one of them.
const Cups* cups() {
    // Filled once, even if several threads arrive together. A failure is remembered as well: a
    // library installed later is seen only after a restart.
    static const Cups* charge = []() -> const Cups* {
        // The handle is never closed, since the pointers must stay valid until the process ends.
        void* h = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!h) return nullptr;
        // Static, because its address outlives this function.
        static Cups c;
        bool complet = true;
        // `f` is a reference to the field, so the reference is stripped from its type before the
        // cast. One missing symbol is enough to make the whole table unavailable.
        auto lier = [&](auto& f, const char* nom) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(h, nom));
            complet = complet && f;
        };
        lier(c.lastErrorString, "cupsLastErrorString");
        lier(c.lastError, "cupsLastError");
        lier(c.addOption, "cupsAddOption");
        lier(c.freeOptions, "cupsFreeOptions");
        lier(c.getNamedDest, "cupsGetNamedDest");
        lier(c.getDests2, "cupsGetDests2");
        lier(c.freeDests, "cupsFreeDests");
        lier(c.createJob, "cupsCreateJob");
        lier(c.startDocument, "cupsStartDocument");
        lier(c.writeRequestData, "cupsWriteRequestData");
        lier(c.finishDocument, "cupsFinishDocument");
        lier(c.cancelJob2, "cupsCancelJob2");
        return complet ? &c : nullptr;
    }();
    return charge;
}

const QString kSansCups = QStringLiteral("Le service d'impression (CUPS) n'est pas installé sur ce poste.");

// Needs a non-null cups(). Read it right after the failing call, as a later CUPS call can replace
// the text.
QString texteCups() { return QString::fromUtf8(cups()->lastErrorString()); }

// The options of one job, freed with it.
class OptionsJob {
public:
    // options_ is set only by addOption, so cups() can't be null here. Pass this object by
    // reference: a copy would free the same array twice.
    ~OptionsJob() {
        if (options_) cups()->freeOptions(nombre_, options_);
    }
    void ajouter(const char* nom, const QByteArray& valeur) {
        // addOption may move the array and returns the new count, so the pointer and the count
        // must be updated together.
        if (cups()) nombre_ = cups()->addOption(nom, valeur.constData(), nombre_, &options_);
    }
    int nombre() const { return nombre_; }
    cups_option_t* options() const { return options_; }

private:
    int nombre_ = 0;
    cups_option_t* options_ = nullptr;
};

// Needs a non-null cups(). The destination is fetched only to learn whether it exists, and is
// released at once.
bool imprimanteExiste(const QByteArray& nom) {
    cups_dest_t* d = cups()->getNamedDest(CUPS_HTTP_DEFAULT, nom.constData(), nullptr);
    if (!d) return false;
    cups()->freeDests(1, d);
    return true;
}

// One job of one document on the print system's default connection (one per thread).
bool envoyer(const QString& imprimante, const QByteArray& octets, const QString& nomTravail, const char* format,
             const OptionsJob& options, QString* erreur) {
    // Sets the text and returns false, so each failure below is a single return.
    auto echec = [&](const QString& texte) {
        if (erreur) *erreur = texte;
        return false;
    };
    if (imprimante.isEmpty()) return echec(QStringLiteral("Aucune imprimante choisie."));
    // Must come before the helpers below, which use the table without testing it.
    if (!cups()) return echec(kSansCups);
    // The UTF-8 copies are kept in variables because the CUPS calls below use pointers into them.
    const QByteArray nom = imprimante.toUtf8();
    const QByteArray titre = (nomTravail.isEmpty() ? QStringLiteral("TOLVANE") : nomTravail).toUtf8();
    if (!imprimanteExiste(nom)) return echec(QStringLiteral("Imprimante introuvable : « %1 ».").arg(imprimante));
    // Creates the job without data; a job number of 0 or less means that it was refused.
    const int job =
        cups()->createJob(CUPS_HTTP_DEFAULT, nom.constData(), titre.constData(), options.nombre(), options.options());
    if (job <= 0) return echec(QStringLiteral("Échec de l'impression sur « %1 » : %2").arg(imprimante, texteCups()));
    // The final 1 marks this as the job's last document. HTTP_STATUS_CONTINUE means that the
    // server is ready to receive the data.
    if (cups()->startDocument(CUPS_HTTP_DEFAULT, nom.constData(), job, titre.constData(), format, 1) !=
        HTTP_STATUS_CONTINUE) {
        // Copied before the cancellation, which could overwrite the last error. Cancelling keeps a
        // job without a document from staying in the queue.
        const QString texte = texteCups();
        cups()->cancelJob2(CUPS_HTTP_DEFAULT, nom.constData(), job, 0);
        return echec(QStringLiteral("Échec de l'impression sur « %1 » : %2").arg(imprimante, texte));
    }
    if (cups()->writeRequestData(CUPS_HTTP_DEFAULT, octets.constData(), size_t(octets.size())) !=
        HTTP_STATUS_CONTINUE) {
        const QString texte = texteCups();
        // The document request is still open at this point; it is ended first so that the
        // connection can carry the cancellation.
        cups()->finishDocument(CUPS_HTTP_DEFAULT, nom.constData());
        cups()->cancelJob2(CUPS_HTTP_DEFAULT, nom.constData(), job, 0);
        return echec(QStringLiteral("Échec de l'envoi à « %1 » : %2").arg(imprimante, texte));
    }
    // Statuses up to this one are successes, including those where the server ignored or replaced
    // an option.
    if (cups()->finishDocument(CUPS_HTTP_DEFAULT, nom.constData()) > IPP_STATUS_OK_CONFLICTING)
        return echec(QStringLiteral("Échec de l'impression sur « %1 » : %2").arg(imprimante, texteCups()));
    return true;
}

// QSaveFile writes to a temporary file and puts it in place only at commit. A failed open or a
// short write skips the commit, so an existing file keeps its content.
bool ecrireFichier(const QString& chemin, const QByteArray& octets, QString* erreur) {
    QSaveFile f(chemin);
    if (f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size() && f.commit()) return true;
    if (erreur) *erreur = QStringLiteral("Impossible d'enregistrer « %1 » : %2").arg(chemin, f.errorString());
    return false;
}

// Returns 0 when the PDF can't be loaded, which the dialog code takes as an unknown count. The
// buffer is declared before the document so that it outlives it.
int compterPages(const QByteArray& pdf) {
    QBuffer tampon;
    tampon.setData(pdf);
    tampon.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&tampon);
    return doc.status() == QPdfDocument::Status::Ready ? doc.pageCount() : 0;
}

class PdfPrinting final : public tolvane::PdfPrintingPlugin {
public:
    QList<tolvane::PrinterInfo> printers(QString* error) override {
        if (!cups()) {
            if (error) *error = kSansCups;
            return {};
        }
        cups_dest_t* dests = nullptr;
        const int n = cups()->getDests2(CUPS_HTTP_DEFAULT, &dests);
        QList<tolvane::PrinterInfo> r;
        for (int i = 0; i < n; ++i) {
            if (dests[i].instance) continue;  // instances are option sets of a printer, not printers
            r.push_back({QString::fromUtf8(dests[i].name), dests[i].is_default != 0});
        }
        // Takes the full count n, including the instances that were skipped.
        cups()->freeDests(n, dests);
        // An empty list alone is no error, since a machine may have no printer; the last status
        // must also lie above the success codes.
        if (r.isEmpty() && cups()->lastError() > IPP_STATUS_OK_EVENTS_COMPLETE && error)
            *error = QStringLiteral("Le service d'impression ne répond pas : %1").arg(texteCups());
        return r;
    }

    // Asks for the list again at each call and drops its error, so an unreachable print system
    // looks the same as having no default printer.
    QString defaultPrinter() override {
        for (const tolvane::PrinterInfo& p : printers(nullptr))
            if (p.isDefault) return p.name;
        return {};
    }

    bool printPdf(const QString& printer, const QByteArray& pdf, const QString& jobName, QString* error) override {
        return envoyer(printer, pdf, jobName, CUPS_FORMAT_PDF, OptionsJob(), error);
    }

    // The raw format tells CUPS to pass the bytes on without converting them, which printer
    // commands need.
    bool printRaw(const QString& printer, const QByteArray& bytes, const QString& jobName, QString* error) override {
        return envoyer(printer, bytes, jobName, CUPS_FORMAT_RAW, OptionsJob(), error);
    }

    bool printWithDialog(QWidget* parent, const QByteArray& pdf, const QString& jobName, QString* error) override {
        // No orientation is imposed here, unlike `false` below, which asks for portrait.
        return imprimerAvecDialogue(parent, pdf, jobName, std::nullopt, error);
    }

    bool printWithDialogInOrientation(QWidget* parent, const QByteArray& pdf, const QString& jobName, bool landscape,
                                      QString* error) override {
        return imprimerAvecDialogue(parent, pdf, jobName, landscape, error);
    }

    bool imprimerAvecDialogue(QWidget* parent, const QByteArray& pdf, const QString& jobName,
                              std::optional<bool> paysage, QString* error) {
        // Cleared first, so that false with an empty text can only mean that the user cancelled.
        if (error) error->clear();
        // Nothing is painted on this printer object; it only carries the settings into and out of
        // the dialog.
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(jobName);
        if (paysage) printer.setPageOrientation(*paysage ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPrintDialog dialogue(&printer, parent);
        dialogue.setWindowTitle(QStringLiteral("Imprimer"));
        // The page limits are set only when the count is known.
        if (const int pages = compterPages(pdf); pages > 0) dialogue.setMinMax(1, pages);
        if (dialogue.exec() != QDialog::Accepted) return false;
        // "Print to file": the document as built, not a reprint of it.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            return ecrireFichier(printer.outputFileName(), pdf, error);
        OptionsJob options;
        // A single copy sends neither option. Three collated copies send "copies" as 3 along with
        // the collated handling.
        if (printer.copyCount() > 1) {
            options.ajouter("copies", QByteArray::number(printer.copyCount()));
            options.ajouter("multiple-document-handling", printer.collateCopies()
                                                              ? "separate-documents-collated-copies"
                                                              : "separate-documents-uncollated-copies");
        }
        // fromPage() is 0 while no range is set. Both ends are included: pages 2 to 5 become
        // "2-5".
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
            options.ajouter("page-ranges",
                            QByteArray::number(printer.fromPage()) + '-' + QByteArray::number(printer.toPage()));
        switch (printer.duplex()) {
            case QPrinter::DuplexNone:
                options.ajouter("sides", "one-sided");
                break;
            case QPrinter::DuplexLongSide:
                options.ajouter("sides", "two-sided-long-edge");
                break;
            case QPrinter::DuplexShortSide:
                options.ajouter("sides", "two-sided-short-edge");
                break;
            // Sends no "sides" option, which leaves the choice to the printer's own default.
            case QPrinter::DuplexAuto:
                break;
        }
        // 4 is the IPP value for landscape; portrait sends nothing.
        if (printer.pageLayout().orientation() == QPageLayout::Landscape) options.ajouter("orientation-requested", "4");
        return envoyer(printer.printerName(), pdf, jobName, CUPS_FORMAT_PDF, options, error);
    }

    bool savePdf(QWidget* parent, const QByteArray& pdf, const QString& suggestedName, QString* error) override {
        if (error) error->clear();
        QString propose = suggestedName.isEmpty() ? QStringLiteral("document.pdf") : suggestedName;
        // A bare file name is proposed in the user's documents folder; a full path is kept as
        // given.
        if (QFileInfo(propose).isRelative())
            propose = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(propose);
        QString chemin = QFileDialog::getSaveFileName(parent, QStringLiteral("Enregistrer le PDF"), propose,
                                                      QStringLiteral("Documents PDF (*.pdf)"));
        if (chemin.isEmpty()) return false;
        // The dialog may return a name typed without its extension: "facture" becomes
        // "facture.pdf", while "facture.PDF" is left alone.
        if (!chemin.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) chemin += QStringLiteral(".pdf");
        return ecrireFichier(chemin, pdf, error);
    }
};

}  // namespace

// Creating the plug-in does not load CUPS; the first call that needs it does.
void PdfPrintingPluginRegister(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<PdfPrinting>());
}

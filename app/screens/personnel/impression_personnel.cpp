/*
 * Offers each personnel document in two forms, a ticket and an A4/A5 page, both of which can be
 * previewed or printed. The four builders (bulletin, avance, remboursement, sanction) wrap one
 * document's data into an Impression, a set of functions that generate nothing until called.
 * choisir asks what the user wants, reads the settings in the background, has the factory build
 * the Impression with them and calls the matching function. When printing, the PDF is made in a
 * background task, and the system print dialog opens only once its result is back.
 */
#include "screens/personnel/impression_personnel.h"

#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/choix_impression.h"
#include "core/widgets/tache.h"
#include "platform/journal.h"
#include "platform/plugins.h"
#include "services/personnel/documents_personnel_pdf.h"
#include "services/parametres/parametres_service.h"
#include "services/impression/imprimante_ticket.h"

#include <QPointer>
#include <algorithm>
#include <QWidget>

namespace {

// Page previews can be printed and saved, while ticket previews are narrower and can only be
// printed. Designated initialisers must keep the order in which OptionsApercuPdf declares its
// fields.
OptionsApercuPdf optionsDocumentPersonnel() {
    return {.largeurMax = 900,
            .hauteurMax = 700,
            .retrait = 32,
            .fermerEnCliquantDehors = false,
            .imprimer = true,
            .enregistrer = true,
            .orientation = false,
            .nomTravail = QStringLiteral("Document")};
}

// The height comes from the caller: 640 for pay slips and advances, 600 for repayments and
// sanctions.
OptionsApercuPdf optionsTicketPersonnel(int hauteur) {
    return {.largeurMax = 420,
            .hauteurMax = hauteur,
            .retrait = 32,
            .fermerEnCliquantDehors = false,
            .imprimer = true,
            .enregistrer = false,
            .orientation = false,
            .nomTravail = QStringLiteral("Document")};
}

// The ticket through the system print dialog; a failure is only logged.
void imprimerTicketPersonnel(QWidget* contexte, std::function<QByteArray()> octets, const QString& nomTravail,
                             const QString& operation) {
    // The widget may be destroyed while the PDF is being made; the guarded pointer then reads null
    // and the print dialog opens without a parent.
    QPointer<QWidget> garde(contexte);
    tache::lancer(contexte, std::move(octets), [garde, nomTravail, operation](tache::Issue<QByteArray> r) {
        // Starts with the task's own error, so a failed generation skips the printing and reaches
        // the log line with its text.
        QString erreur = r.erreur;
        if (r.ok()) {
            auto* impression = plugins::obtenir<tolvane::PdfPrintingPlugin>();
            if (!impression) {
                erreur = QStringLiteral("impression indisponible");
            } else if (impression->printWithDialog(garde ? garde->window() : nullptr, *r, nomTravail, &erreur) ||
                       erreur.isEmpty()) {
                // A false return with no error text counts as a cancellation; only a false return
                // with a text goes on to the log.
                return;  // printed, or cancelled
            }
        }
        journal::ecrire(operation + QStringLiteral(" error: ") + erreur);
    });
}

}  // namespace

namespace bulletin_paie_pdf {
// The data is captured by value because the generator may run after the caller's object is gone.
ApercuPdf* apercuBulletinPaie(QWidget* contexte, const BulletinPaieData& b) {
    return ouvrirApercuPdf(
        contexte, [b] { return genererBulletinPaiePdf(b); }, nomFichier(b.numero), titreApercu(b.numero),
        optionsDocumentPersonnel());
}
}  // namespace bulletin_paie_pdf

namespace bulletin_paie_ticket_pdf {
// The capture copies the data and all the layout settings, so a later settings change does not
// alter a preview already opened. The proposed file name is the print job's name with ".pdf"
// added.
ApercuPdf* apercuBulletinPaieTicket(QWidget* contexte, const BulletinPaieData& b, const QString& formatPapier,
                                    const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                    double taille) {
    return ouvrirApercuPdf(
        contexte,
        [=] { return genererBulletinPaieTicketPdf(b, formatPapier, pied, police, margeHautMm, margeMm, taille); },
        nomTravail(b.numero) + QStringLiteral(".pdf"), titreApercu(b.numero), optionsTicketPersonnel(640));
}
// The last argument only labels the log: a failure is written as "imprimerBulletinPaieTicket
// error: " followed by the reason.
void imprimerBulletinPaieTicket(QWidget* contexte, const BulletinPaieData& b, const QString& formatPapier,
                                const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                double taille) {
    imprimerTicketPersonnel(
        contexte,
        [=] { return genererBulletinPaieTicketPdf(b, formatPapier, pied, police, margeHautMm, margeMm, taille); },
        nomTravail(b.numero), QStringLiteral("imprimerBulletinPaieTicket"));
}
}  // namespace bulletin_paie_ticket_pdf

namespace avance_salaire_pdf {
// The page form takes no paper or font arguments: what shapes it has to be in `a` already, unlike
// the ticket form, which receives the workstation's settings one by one.
ApercuPdf* apercuAvanceSalairePdf(QWidget* contexte, const AvanceSalairePdfData& a) {
    return ouvrirApercuPdf(
        contexte, [a] { return genererAvanceSalairePdf(a); }, nomFichier(a.numero), titreApercu(a.numero),
        optionsDocumentPersonnel());
}
}  // namespace avance_salaire_pdf

namespace avance_salaire_ticket_pdf {
ApercuPdf* apercuAvanceSalaireTicket(QWidget* contexte, const AvanceSalairePdfData& a, const QString& formatPapier,
                                     const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                     double taille) {
    return ouvrirApercuPdf(
        contexte,
        [=] { return genererAvanceSalaireTicketPdf(a, formatPapier, pied, police, margeHautMm, margeMm, taille); },
        nomTravail(a.numero) + QStringLiteral(".pdf"), titreApercu(a.numero), optionsTicketPersonnel(640));
}
// nomTravail is the function of this namespace, the same one the avance builder calls by its full
// name, so a ticket and its page share one job name.
void imprimerAvanceSalaireTicket(QWidget* contexte, const AvanceSalairePdfData& a, const QString& formatPapier,
                                 const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                 double taille) {
    imprimerTicketPersonnel(
        contexte,
        [=] { return genererAvanceSalaireTicketPdf(a, formatPapier, pied, police, margeHautMm, margeMm, taille); },
        nomTravail(a.numero), QStringLiteral("imprimerAvanceSalaireTicket"));
}
}  // namespace avance_salaire_ticket_pdf

namespace remboursement_avance_pdf {
ApercuPdf* apercuRemboursementAvancePdf(QWidget* contexte, const RemboursementAvancePdfData& r) {
    return ouvrirApercuPdf(
        contexte, [r] { return genererRemboursementAvancePdf(r); }, nomFichier(r.numero), titreApercu(r.numero),
        optionsDocumentPersonnel());
}
}  // namespace remboursement_avance_pdf

namespace remboursement_avance_ticket_pdf {
ApercuPdf* apercuRemboursementAvanceTicket(QWidget* contexte, const RemboursementAvancePdfData& r,
                                           const QString& formatPapier, const QString& pied, const QString& police,
                                           double margeHautMm, double margeMm, double taille) {
    return ouvrirApercuPdf(
        contexte,
        [=] {
            return genererRemboursementAvanceTicketPdf(r, formatPapier, pied, police, margeHautMm, margeMm, taille);
        },
        nomTravail(r.numero) + QStringLiteral(".pdf"), titreApercu(r.numero), optionsTicketPersonnel(600));
}
// Uses the same generator with the same arguments as the preview above, so the printed ticket
// matches the previewed one; a new layout setting has to be added to both.
void imprimerRemboursementAvanceTicket(QWidget* contexte, const RemboursementAvancePdfData& r,
                                       const QString& formatPapier, const QString& pied, const QString& police,
                                       double margeHautMm, double margeMm, double taille) {
    imprimerTicketPersonnel(
        contexte,
        [=] {
            return genererRemboursementAvanceTicketPdf(r, formatPapier, pied, police, margeHautMm, margeMm, taille);
        },
        nomTravail(r.numero), QStringLiteral("imprimerRemboursementAvanceTicket"));
}
}  // namespace remboursement_avance_ticket_pdf

namespace sanction_pdf {
ApercuPdf* apercuSanctionPdf(QWidget* contexte, const SanctionPdfData& s) {
    return ouvrirApercuPdf(
        contexte, [s] { return genererSanctionPdf(s); }, nomFichier(s.numero), titreApercu(s.numero),
        optionsDocumentPersonnel());
}
}  // namespace sanction_pdf

namespace sanction_ticket_pdf {
ApercuPdf* apercuSanctionTicket(QWidget* contexte, const SanctionPdfData& s, const QString& formatPapier,
                                const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                double taille) {
    return ouvrirApercuPdf(
        contexte, [=] { return genererSanctionTicketPdf(s, formatPapier, pied, police, margeHautMm, margeMm, taille); },
        nomTravail(s.numero) + QStringLiteral(".pdf"), titreApercu(s.numero), optionsTicketPersonnel(600));
}
void imprimerSanctionTicket(QWidget* contexte, const SanctionPdfData& s, const QString& formatPapier,
                            const QString& pied, const QString& police, double margeHautMm, double margeMm,
                            double taille) {
    imprimerTicketPersonnel(
        contexte, [=] { return genererSanctionTicketPdf(s, formatPapier, pied, police, margeHautMm, margeMm, taille); },
        nomTravail(s.numero), QStringLiteral("imprimerSanctionTicket"));
}
}  // namespace sanction_ticket_pdf

namespace impressionpersonnel {

// Adapts a ticket function to the (widget, settings) form an Impression expects, capturing the
// data by copy. It serves both printing, which returns nothing, and previews, whose returned
// pointer is dropped. The arguments go by position, and several neighbours share a type (three
// strings, then three doubles), so swapping two would still compile and give a wrong layout.
#define TICKET_PERSONNEL(appel, donnee)                                                                  \
    [donnee](QWidget* w, const TicketPrinterConfig& tp) {                                                \
        appel(w, donnee, tp.formatPapier, tp.piedTicket, tp.pdfPolice, tp.pdfMargeHautMm, tp.pdfMargeMm, \
              tp.pdfTaille);                                                                             \
    }

// The members are filled by position: print the ticket, preview the ticket, preview the page, make
// the page's bytes, name the job. The first two have the same form, so exchanging them would
// compile and print where a preview was asked for.
Impression bulletin(BulletinPaieData b) {
    return {TICKET_PERSONNEL(bulletin_paie_ticket_pdf::imprimerBulletinPaieTicket, b),
            TICKET_PERSONNEL(bulletin_paie_ticket_pdf::apercuBulletinPaieTicket, b),
            [b](QWidget* w) { bulletin_paie_pdf::apercuBulletinPaie(w, b); },
            [b] { return bulletin_paie_pdf::genererBulletinPaiePdf(b); },
            bulletin_paie_ticket_pdf::nomTravail(b.numero)};
}

// Only the job name is worked out here; each function holds its own copy of the data and makes its
// PDF when called.
Impression avance(AvanceSalairePdfData a) {
    return {TICKET_PERSONNEL(avance_salaire_ticket_pdf::imprimerAvanceSalaireTicket, a),
            TICKET_PERSONNEL(avance_salaire_ticket_pdf::apercuAvanceSalaireTicket, a),
            [a](QWidget* w) { avance_salaire_pdf::apercuAvanceSalairePdf(w, a); },
            [a] { return avance_salaire_pdf::genererAvanceSalairePdf(a); },
            avance_salaire_ticket_pdf::nomTravail(a.numero)};
}

Impression remboursement(RemboursementAvancePdfData r) {
    return {TICKET_PERSONNEL(remboursement_avance_ticket_pdf::imprimerRemboursementAvanceTicket, r),
            TICKET_PERSONNEL(remboursement_avance_ticket_pdf::apercuRemboursementAvanceTicket, r),
            [r](QWidget* w) { remboursement_avance_pdf::apercuRemboursementAvancePdf(w, r); },
            [r] { return remboursement_avance_pdf::genererRemboursementAvancePdf(r); },
            remboursement_avance_ticket_pdf::nomTravail(r.numero)};
}

// The job name comes from the ticket's namespace but also names the page when it is printed.
Impression sanction(SanctionPdfData s) {
    return {TICKET_PERSONNEL(sanction_ticket_pdf::imprimerSanctionTicket, s),
            TICKET_PERSONNEL(sanction_ticket_pdf::apercuSanctionTicket, s),
            [s](QWidget* w) { sanction_pdf::apercuSanctionPdf(w, s); },
            [s] { return sanction_pdf::genererSanctionPdf(s); }, sanction_ticket_pdf::nomTravail(s.numero)};
}

#undef TICKET_PERSONNEL

// Prints by one of two routes. With a printer name, the background task looks for the printer,
// makes the PDF and prints it without a dialog. With an empty name, the task only makes the PDF,
// and the system dialog opens afterwards. A null `impression` means the registered plugin; a
// caller may pass its own.
void imprimerA4A5(QWidget* ecran, std::function<QByteArray()> octets, const QString& nomTravail,
                  const QString& imprimante, tolvane::PdfPrintingPlugin* impression) {
    if (!impression) impression = plugins::obtenir<tolvane::PdfPrintingPlugin>();
    const QString prefixe = QStringLiteral("Erreur impression facture : ");
    if (!impression) {
        BarreMessage::erreur(ecran, prefixe + QStringLiteral("l'impression n'est pas disponible sur ce poste."));
        return;
    }
    // What the task brings back. trouvee starts true so that the route without a printer name
    // never reports a missing printer; pdf is filled on that route only.
    struct Issue {
        bool trouvee = true;
        QByteArray pdf;
    };
    tache::lancer(
        ecran,
        [impression, octets, imprimante, nomTravail] {
            Issue i;
            if (!imprimante.isEmpty()) {
                QString erreur;
                const QList<tolvane::PrinterInfo> liste = impression->printers(&erreur);
                // Throwing ends the task as a failure, which the callback below turns into a
                // message, so an unreadable printer list is not mistaken for a missing printer.
                if (!erreur.isEmpty()) throw ErreurMetier(erreur);
                // The match is exact, case included: a saved "bureau" does not find a printer
                // listed as "Bureau".
                i.trouvee = std::any_of(liste.begin(), liste.end(),
                                        [&](const tolvane::PrinterInfo& p) { return p.name == imprimante; });
                // Leaves before octets() is called, so no PDF is made for a printer that is not
                // there.
                if (!i.trouvee) return i;
                // A false return without an error text is not treated as a failure, as in the
                // ticket printing above.
                if (!impression->printPdf(imprimante, octets(), nomTravail, &erreur) && !erreur.isEmpty())
                    throw ErreurMetier(erreur);
                return i;
            }
            // The bytes travel back with the result because the dialog is a window and has to open
            // on the interface thread.
            i.pdf = octets();
            return i;
        },
        [ecran, impression, imprimante, nomTravail, prefixe](tache::Issue<Issue> r) {
            if (!r.ok()) {
                // A refusal keeps its sentence; anything else (a server's or a library's words) goes to the log.
                journal::erreur("imprimerA4A5", r.erreur);
                BarreMessage::erreur(
                    ecran, prefixe + tache::texteEchec(r, QStringLiteral("le document n'a pas pu être imprimé.")));
                return;
            }
            if (!r->trouvee) {
                BarreMessage::erreur(ecran, QStringLiteral("Imprimante \"%1\" introuvable").arg(imprimante));
                return;
            }
            // With a named printer the task has already printed; going on would open the dialog
            // with an empty PDF.
            if (!imprimante.isEmpty()) return;
            // The screen can be destroyed while the print dialog is open, so the guard is set
            // before the call and tested before the message is shown.
            QPointer<QWidget> garde(ecran);
            QString erreur;
            if (!impression->printWithDialog(ecran->window(), r->pdf, nomTravail, &erreur) && !erreur.isEmpty() &&
                garde)
                BarreMessage::erreur(garde, prefixe + erreur);
        });
}

// Passes "apercu" or "imprimer" to `suite`: the values, not the labels shown on the buttons.
void questionFacture(QWidget* ecran, std::function<void(const QString&)> suite) {
    choixImpression(ecran, QStringLiteral("choixFacturePersonnel"), QStringLiteral("Facture A4/A5"), QString(), 400,
                    {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
                     {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
                    std::move(suite));
}

void choisir(QWidget* ecran, DatabaseService& db, ImprimanteTicket& imprimante, const QString& titre, Fabrique fabrique,
             tolvane::PdfPrintingPlugin* impression) {
    // The answer arrives after choisir has returned, so the callbacks carry plain addresses. The
    // database service and the printer must stay alive until the settings have been read.
    DatabaseService* base = &db;
    ImprimanteTicket* poste = &imprimante;
    choixImpression(
        ecran, QStringLiteral("choixImpressionPersonnel"), titre, QString(), 440,
        {{QStringLiteral("Facture A4/A5"), QStringLiteral("facture")},
         {QStringLiteral("Aperçu"), QStringLiteral("apercu")},
         {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
        [ecran, base, poste, fabrique, impression](const QString& choix) {
            // The settings are read after the choice, not when the question opens, so the document
            // uses what is stored at that moment.
            tache::lancer(
                ecran, [base, poste] { return std::make_pair(ParametresLecture(*base).getConfig(), poste->config()); },
                [ecran, fabrique, impression, choix](tache::Issue<std::pair<ConfigCave, TicketPrinterConfig>> r) {
                    // If the read fails, both settings fall back to default-built ones and the
                    // chosen action still goes ahead with them.
                    const ConfigCave config = r.ok() ? r->first : ConfigCave{};
                    const TicketPrinterConfig tp = r.ok() ? r->second : TicketPrinterConfig{};
                    // Tests the two ticket answers first; what remains is "facture", which leads
                    // to the second question.
                    if (choix == u"imprimer") return fabrique(config).imprimerTicket(ecran, tp);
                    if (choix == u"apercu") return fabrique(config).apercuTicket(ecran, tp);
                    questionFacture(ecran, [ecran, fabrique, impression, config, tp](const QString& c) {
                        // Only the page takes the workstation's own format; tickets keep the
                        // settings as read. If the general setting says A4 and the workstation's
                        // says A5, the factory receives A5, and the preview and the print both use
                        // it.
                        ConfigCave document = config;
                        document.formatFacture = tp.factureSecondaireFormat;
                        const Impression i = fabrique(document);
                        if (c == u"apercu") return i.apercuDocument(ecran);
                        // An empty printer name in the workstation's settings is valid here:
                        // imprimerA4A5 then opens the system dialog instead of printing directly.
                        imprimerA4A5(ecran, i.octetsDocument, i.nomTravail, tp.factureSecondaireImprimante, impression);
                    });
                });
        },
        QStringLiteral("Fermer"));
}

}  // namespace impressionpersonnel

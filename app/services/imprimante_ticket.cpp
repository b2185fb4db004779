// The post's receipt printer: its settings copy, the ticket dispatch over the roads, the drawer and
// the two test prints.

#include "services/imprimante_ticket.h"

#include "models/avoir.h"
#include "models/recu_vente_data.h"
#include "platform/erreurs.h"
#include "platform/escpos/generateur_escpos.h"
#include "platform/journal.h"
#include "platform/plugins.h"
#include "services/arret_caisse_ticket_pdf.h"
#include "services/bon_commande_vente_pdf.h"
#include "services/recu_vente_ticket_pdf.h"
#include "services/ticket_printer_service.h"
#include "services/tickets_avoirs_boissons_pdf.h"
#include "services/tickets_retours_pdf.h"
#include "tolvane/pdf_printing.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace imprimanteposte {

// The road dispatch of every ticket: the on/off switch, the road, and every error of building or
// sending turned into "Erreur impression : …".
using Constructeur = std::function<QByteArray(const TicketPrinterConfig&)>;

// Runs in three stages, each with its own try block: read the settings, build the bytes, send
// them. Only one of the two constructors is called, pdf for "usb" and escpos for the other two
// roads. The same settings copy serves the building and the sending, so a change saved meanwhile
// cannot mix two configurations in one ticket.
ResultatImpression imprimer(ImprimanteTicket& imprimante, const Constructeur& escpos, const Constructeur& pdf) {
    using T = TicketPrinterService;
    TicketPrinterConfig c;
    try {
        // Kept apart from the building stage, so that settings that cannot be read are not
        // reported to ObservateurTicket as a faulty ticket.
        c = imprimante.config();
    } catch (const std::exception& e) {
        journal::erreur("ImprimantePoste.imprimer", e);
        return QStringLiteral("Erreur impression : ") + texteErreur(e);
    }
    // Tested before the connection type: a printer switched off answers that it is off even when
    // its type is unknown.
    if (!c.actif) return QStringLiteral("Impression ticket désactivée");
    const bool usb = c.typeConnexion == u"usb";
    // An unknown type is refused before any building. This also lets the sending stage below treat
    // what is neither "usb" nor "wifi" as Bluetooth without another test.
    if (!usb && c.typeConnexion != u"wifi" && c.typeConnexion != u"bluetooth")
        return QStringLiteral("Type de connexion inconnu");
    // Built before anything is sent, so that a ticket that cannot be built is told apart from a printer
    // that does not answer.
    QByteArray octets;
    try {
        octets = usb ? pdf(c) : escpos(c);
    } catch (const std::exception& e) {
        journal::erreur("ImprimantePoste.imprimer", e);
        // Only a failure to build reaches the observer, since then the ticket itself is the cause.
        // The sending stage catches its own errors and leaves this call out.
        ObservateurTicket::signalerTicketEnCause();
        return QStringLiteral("Erreur impression : ") + texteErreur(e);
    }
    try {
        if (usb) return T::_envoyerUsb(octets, c);
        if (c.typeConnexion == u"wifi") return T::_envoyerWifi(octets, c);
        return T::_envoyerBluetooth(octets, c);
    } catch (const std::exception& e) {
        journal::erreur("ImprimantePoste.imprimer", e);
        return QStringLiteral("Erreur impression : ") + texteErreur(e);
    }
}

}  // namespace imprimanteposte

TicketPrinterConfig ImprimantePoste::config() {
    // Read without the lock because fixe_ is set by the constructor and not written afterwards.
    // Such a printer does not touch the stored settings, and invaliderConfig() has no effect on
    // what it returns.
    if (fixe_) return *fixe_;
    quint64 generation = 0;
    {
        QMutexLocker l(&verrou_);
        if (lu_) return *lu_;
        // Noted under the same lock as the test of lu_, so that an invalidation arriving after
        // this block is seen as a different number.
        generation = generation_;
    }
    // Read outside the lock (a file on disk). Two first uses may both read; an invalidation during a
    // read leaves the copy empty, so the settings saved by it are the next ones read.
    TicketPrinterConfig c = TicketPrinterConfig::charger();
    QMutexLocker l(&verrou_);
    // If the read began at generation 3 and an invalidation raised it to 4, the numbers differ:
    // this caller still gets what it read, but lu_ stays empty and the next call reads the file
    // again.
    if (generation == generation_) lu_ = c;
    return c;
}

void ImprimantePoste::invaliderConfig() {
    QMutexLocker l(&verrou_);
    // Emptying the copy and raising the counter happen under one lock. Without the counter, a read
    // already in progress would put its older settings back into lu_ just after this reset.
    lu_.reset();
    ++generation_;
}

// The pulse 1B 70 00 19 FA on the drawer's own serial port at 9600 baud, or through the receipt
// printer's road (network, Bluetooth, or a raw job "TOLVANE - Tiroir" on the "usb" printer), whatever
// the printer's on/off switch says.
ResultatImpression ImprimantePoste::ouvrirTiroir() {
    using T = TicketPrinterService;
    try {
        const TicketPrinterConfig c = config();
        if (!c.tiroirActif) return std::nullopt;
        // The drawer on its own serial port is handled before the connection type is looked at, so
        // it opens even when the receipt printer's type is unknown.
        if (!c.tiroirViaImprimante) return T::_envoyerBytesComPort(c.tiroirPort, 9600, escpos::octets::tiroir);
        if (c.typeConnexion == u"wifi") return T::_envoyerWifi(escpos::octets::tiroir, c);
        if (c.typeConnexion == u"bluetooth") return T::_envoyerBluetooth(escpos::octets::tiroir, c);
        // The "usb" road for tickets takes a PDF, which cannot carry the drawer's pulse; hence the
        // raw sending, which needs only the printer's name.
        if (c.typeConnexion == u"usb") return T::_envoyerUsbRaw(c.usbImprimante);
        // Reached only when the drawer goes through the printer and the type is none of the three
        // known ones.
        return QStringLiteral(
            "Tiroir non pilotable — vérifiez la configuration de l'imprimante, ou passez en \"Port série direct\".");
    } catch (const std::exception& e) {
        journal::erreur("ImprimantePoste.ouvrirTiroir", e);
        return QStringLiteral("Erreur tiroir : ") + texteErreur(e);
    }
}

ResultatImpression ImprimantePoste::testerImpression(const QString& nomBoutique, const QDateTime& maintenant) {
    using T = TicketPrinterService;
    // Does not pass through imprimer: building and sending share one try block here, so a test
    // page that fails to build is logged and answered but not signalled to ObservateurTicket. The
    // road rules are the same, ESC/POS bytes for "wifi" and "bluetooth", a PDF for "usb".
    try {
        const TicketPrinterConfig c = config();
        if (!c.actif) return QStringLiteral("Impression ticket désactivée");
        if (c.typeConnexion == u"wifi") return T::_envoyerWifi(T::_genererTestEscPos(nomBoutique, c, maintenant), c);
        if (c.typeConnexion == u"bluetooth")
            return T::_envoyerBluetooth(T::_genererTestEscPos(nomBoutique, c, maintenant), c);
        if (c.typeConnexion == u"usb") return T::_envoyerUsb(T::_genererTestPdf(nomBoutique, c, maintenant), c);
        return QStringLiteral("Type de connexion inconnu");
    } catch (const std::exception& e) {
        journal::erreur("ImprimantePoste.testerImpression", e);
        return QStringLiteral("Erreur impression : ") + texteErreur(e);
    }
}

ResultatImpression ImprimantePoste::testerFactureSecondaire(const QString& nomBoutique, const QDateTime& maintenant) {
    using T = TicketPrinterService;
    // Works on the second printer, so neither the ticket switch nor the connection type is looked
    // at. The checks run from the cheapest on: a configured name, the printing plugin, the
    // printer's presence in the list, and only then the making of the PDF.
    try {
        const TicketPrinterConfig c = config();
        const QString nom = c.factureSecondaireImprimante;
        if (nom.isEmpty()) return QStringLiteral("Aucune imprimante secondaire configurée");
        auto* p = plugins::obtenir<tolvane::PdfPrintingPlugin>();
        // Thrown instead of returned so that the handler below logs it and adds the "Erreur
        // impression : " prefix.
        if (!p) throw ErreurMetier(QStringLiteral("impression indisponible sur ce poste"));
        QString erreur;
        const QList<tolvane::PrinterInfo> liste = p->printers(&erreur);
        // Exact name, capitals included: the name the invoices will be sent to.
        if (std::none_of(liste.begin(), liste.end(), [&](const tolvane::PrinterInfo& i) { return i.name == nom; }))
            return QStringLiteral("Imprimante \"%1\" introuvable").arg(nom);
        const QByteArray pdf = T::_genererTestFacturePdf(nomBoutique, c.factureSecondaireFormat, maintenant);
        // A job the print system refuses is not a printed page.
        if (!p->printPdf(nom, pdf, QStringLiteral("TOLVANE - Facture de test"), &erreur))
            return QStringLiteral("Erreur impression : ") +
                   (erreur.isEmpty() ? QStringLiteral("travail refusé") : erreur);
        return std::nullopt;
    } catch (const std::exception& e) {
        journal::erreur("ImprimantePoste.testerFactureSecondaire", e);
        return QStringLiteral("Erreur impression : ") + texteErreur(e);
    }
}

ResultatImpression ImprimantePoste::imprimerVente(const RecuVenteData& recu) {
    // Both lambdas hold the receipt by reference. This is sound because imprimer calls the chosen
    // one before it returns; they must not be stored for later.
    return imprimanteposte::imprimer(
        *this, [&](const TicketPrinterConfig& c) { return TicketPrinterService::_genererVenteEscPos(recu, c); },
        [&](const TicketPrinterConfig& c) {
            // This is the one PDF generator here that receives pdfMargeDroiteMm, and it sits
            // before the footer. The arguments are positional and their order differs between
            // generators, so check the signature before copying a call.
            return genererVenteTicketPdf(recu, c.formatPapier, c.pdfMargeDroiteMm, c.piedTicket, c.pdfPolice,
                                         c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
        });
}

ResultatImpression ImprimantePoste::imprimerBonCommandeVente(const BonCommandeVenteData& bon) {
    return imprimanteposte::imprimer(
        *this,
        [&](const TicketPrinterConfig& c) { return TicketPrinterService::_genererBonCommandeVenteEscPos(bon, c); },
        [&](const TicketPrinterConfig& c) {
            // The order slip's PDF is not given piedTicket, unlike the other tickets' PDFs in this
            // class.
            return genererBonCommandeVenteTicketPdf(bon, c.formatPapier, c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                                                    c.pdfTaille);
        });
}

ResultatImpression ImprimantePoste::imprimerAvoir(const Avoir& avoir, const ConfigCave& boutique) {
    // The shop is passed beside the credit note because the note does not bring it along; the
    // return and the exchange below carry theirs in their data.
    return imprimanteposte::imprimer(
        *this,
        [&](const TicketPrinterConfig& c) { return TicketPrinterService::_genererAvoirEscPos(avoir, boutique, c); },
        [&](const TicketPrinterConfig& c) {
            return avoir_ticket_pdf::genererAvoirTicketPdf(avoir, boutique, c.formatPapier, c.piedTicket, c.pdfPolice,
                                                           c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
        });
}

ResultatImpression ImprimantePoste::imprimerRetour(const RetourTicketData& retour) {
    return imprimanteposte::imprimer(
        *this, [&](const TicketPrinterConfig& c) { return TicketPrinterService::_genererRetourEscPos(retour, c); },
        [&](const TicketPrinterConfig& c) {
            return retour_ticket_pdf::genererRetourTicketPdf(retour, c.formatPapier, c.piedTicket, c.pdfPolice,
                                                             c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
        });
}

ResultatImpression ImprimantePoste::imprimerEchange(const EchangeTicketData& echange) {
    return imprimanteposte::imprimer(
        *this, [&](const TicketPrinterConfig& c) { return TicketPrinterService::_genererEchangeEscPos(echange, c); },
        [&](const TicketPrinterConfig& c) {
            return echange_produit_ticket_pdf::genererEchangeProduitTicketPdf(
                echange, c.formatPapier, c.piedTicket, c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
        });
}

ResultatImpression ImprimantePoste::imprimerConsignation(const AvoirBoissonConsignation& consignation,
                                                         const ConfigCave& boutique) {
    // The deposit, its withdrawal and the drinks exchange hand their PDF generators the same eight
    // arguments in the same order, so a new print setting has to be added to all three calls.
    return imprimanteposte::imprimer(
        *this,
        [&](const TicketPrinterConfig& c) {
            return TicketPrinterService::_genererConsignationEscPos(consignation, boutique, c);
        },
        [&](const TicketPrinterConfig& c) {
            return avoir_boisson_ticket_pdf::genererConsignationTicketPdf(consignation, boutique, c.formatPapier,
                                                                          c.piedTicket, c.pdfPolice, c.pdfMargeHautMm,
                                                                          c.pdfMargeMm, c.pdfTaille);
        });
}

ResultatImpression ImprimantePoste::imprimerDeconsignation(const DeconsignationReimpression& retrait,
                                                           const ConfigCave& boutique) {
    return imprimanteposte::imprimer(
        *this,
        [&](const TicketPrinterConfig& c) {
            return TicketPrinterService::_genererDeconsignationEscPos(retrait, boutique, c);
        },
        [&](const TicketPrinterConfig& c) {
            return avoir_boisson_ticket_pdf::genererDeconsignationTicketPdf(retrait, boutique, c.formatPapier,
                                                                            c.piedTicket, c.pdfPolice, c.pdfMargeHautMm,
                                                                            c.pdfMargeMm, c.pdfTaille);
        });
}

ResultatImpression ImprimantePoste::imprimerEchangeBoisson(const EchangeBoissonReimpression& echange,
                                                           const ConfigCave& boutique) {
    return imprimanteposte::imprimer(
        *this,
        [&](const TicketPrinterConfig& c) {
            return TicketPrinterService::_genererEchangeBoissonEscPos(echange, boutique, c);
        },
        [&](const TicketPrinterConfig& c) {
            return avoir_boisson_ticket_pdf::genererEchangeTicketPdf(echange, boutique, c.formatPapier, c.piedTicket,
                                                                     c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                                                                     c.pdfTaille);
        });
}

ResultatImpression ImprimantePoste::imprimerArretCaisse(const ArretCaisseTicketData& arret,
                                                        const ConfigCave& boutique) {
    return imprimanteposte::imprimer(
        *this,
        [&](const TicketPrinterConfig& c) {
            return TicketPrinterService::_genererArretCaisseEscPos(arret, boutique, c);
        },
        [&](const TicketPrinterConfig& c) {
            // The closing's generator gets neither pdfPolice nor pdfTaille, so a change of those
            // two settings is not passed on to this ticket.
            return arret_caisse_ticket_pdf::genererArretCaisseTicketPdf(arret, boutique, c.formatPapier, c.piedTicket,
                                                                        c.pdfMargeHautMm, c.pdfMargeMm);
        });
}

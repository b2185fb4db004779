// The post's receipt printer: its settings copy, the one road of every roll ticket, the drawer on the
// same roads, and the document printer's test page.

#include "services/impression/imprimante_ticket.h"

#include "platform/erreurs.h"
#include "platform/escpos/generateur_escpos.h"
#include "platform/journal.h"
#include "platform/plugins.h"
#include "services/impression/pages_de_test.h"
#include "services/impression/ticket_printer_service.h"
#include "tolvane/pdf_printing.h"

#include <algorithm>
#include <exception>

namespace imprimanteposte {

enum class Route { reseau, bluetooth, systeme };

// The road the settings name; none for an unknown connection type.
std::optional<Route> route(const TicketPrinterConfig& c) {
    if (c.typeConnexion == u"wifi") return Route::reseau;
    if (c.typeConnexion == u"bluetooth") return Route::bluetooth;
    if (c.typeConnexion == u"usb") return Route::systeme;
    return std::nullopt;
}

}  // namespace imprimanteposte

using imprimanteposte::Route;
using imprimanteposte::route;

TicketPrinterConfig ImprimantePoste::config() {
    if (fixe_) return *fixe_;
    quint64 generation = 0;
    {
        QMutexLocker l(&verrou_);
        if (lu_) return *lu_;
        generation = generation_;
    }
    // Read outside the lock (a file on disk). Two first uses may both read; an invalidation during a
    // read leaves the copy empty, so the settings saved by it are the next ones read.
    TicketPrinterConfig c = TicketPrinterConfig::charger();
    QMutexLocker l(&verrou_);
    if (generation == generation_) lu_ = c;
    return c;
}

void ImprimantePoste::invaliderConfig() {
    QMutexLocker l(&verrou_);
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
        if (!c.tiroirViaImprimante) return T::_envoyerBytesComPort(c.tiroirPort, 9600, escpos::octets::tiroir);
        if (const std::optional<Route> r = route(c)) {
            switch (*r) {
                case Route::reseau:
                    return T::_envoyerWifi(escpos::octets::tiroir, c);
                case Route::bluetooth:
                    return T::_envoyerBluetooth(escpos::octets::tiroir, c);
                case Route::systeme:
                    return T::_envoyerUsbRaw(c.usbImprimante);
            }
        }
        return QStringLiteral(
            "Tiroir non pilotable — vérifiez la configuration de l'imprimante, ou passez en \"Port série direct\".");
    } catch (const std::exception& e) {
        journal::erreur("ImprimantePoste.ouvrirTiroir", e);
        return QStringLiteral("Erreur tiroir : ") + texteErreur(e);
    }
}

ResultatImpression ImprimantePoste::testerFactureSecondaire(const QString& nomBoutique, const QDateTime& maintenant) {
    try {
        const TicketPrinterConfig c = config();
        const QString nom = c.factureSecondaireImprimante;
        if (nom.isEmpty()) return QStringLiteral("Aucune imprimante secondaire configurée");
        auto* p = plugins::obtenir<tolvane::PdfPrintingPlugin>();
        if (!p) throw ErreurMetier(QStringLiteral("impression indisponible sur ce poste"));
        QString erreur;
        const QList<tolvane::PrinterInfo> liste = p->printers(&erreur);
        // Exact name, capitals included: the name the invoices will be sent to.
        if (std::none_of(liste.begin(), liste.end(), [&](const tolvane::PrinterInfo& i) { return i.name == nom; }))
            return QStringLiteral("Imprimante \"%1\" introuvable").arg(nom);
        const QByteArray pdf = pagesdetest::construireFacturePdf(nomBoutique, c.factureSecondaireFormat, maintenant);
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

// The on/off switch, the road, and every error of building or sending turned into
// "Erreur impression : …".
ResultatImpression ImprimantePoste::imprimer(const DocumentTicket& ticket) {
    using T = TicketPrinterService;
    TicketPrinterConfig c;
    try {
        c = config();
    } catch (const std::exception& e) {
        journal::erreur("ImprimantePoste.imprimer", e);
        return QStringLiteral("Erreur impression : ") + texteErreur(e);
    }
    if (!c.actif) return QStringLiteral("Impression ticket désactivée");
    const std::optional<Route> r = route(c);
    if (!r) return QStringLiteral("Type de connexion inconnu");
    // Built before anything is sent, so that a ticket that cannot be built is told apart from a printer
    // that does not answer.
    QByteArray octets;
    try {
        octets = *r == Route::systeme ? ticket.pdf(c) : ticket.escpos(c);
    } catch (const std::exception& e) {
        ObservateurTicket::signalerTicketEnCause();
        journal::erreur("ImprimantePoste.imprimer", e);
        return QStringLiteral("Erreur impression : ") + texteErreur(e);
    }
    try {
        switch (*r) {
            case Route::reseau:
                return T::_envoyerWifi(octets, c);
            case Route::bluetooth:
                return T::_envoyerBluetooth(octets, c);
            case Route::systeme:
                return T::_envoyerUsb(octets, c);
        }
        return std::nullopt;
    } catch (const std::exception& e) {
        journal::erreur("ImprimantePoste.imprimer", e);
        return QStringLiteral("Erreur impression : ") + texteErreur(e);
    }
}

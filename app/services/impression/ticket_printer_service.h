#pragma once
// The receipt printer's and the devices' working parts, each with the settings it is given: the
// printer roads (network, Bluetooth, print system, serial port), the discovery of ports, printers and
// paired devices, the scale, the payment terminal and the customer display; what a ticket says is
// its kind's (tickets_escpos.h, document_ticket.h). Nothing here holds the post's settings: the post's printer object
// (ImprimantePoste) keeps them and calls these, and the till reaches the display, scale and terminal
// through its device layer (PeripheriquesPoste) over that object.
//
// Device operations never throw: they answer nothing on success or a French text ready to show.
// They block (network, spooler, serial port), so screens call them off the user-interface thread
// with the task helper. Safe from any thread.

#include "services/impression/resultats_peripheriques.h"
#include "services/impression/ticket_printer_config.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct sp_port;
class Avoir;
class ImprimanteTicket;
class Montant;
struct ArretCaisseTicketData;
struct BonCommandeVenteData;
struct ConfigCave;
struct RecuVenteData;
struct RetourTicketData;

// Tells, on the thread that made it, whether a ticket road failed on the ticket itself (a character
// the printer cannot take, a road without this ticket) rather than on the printer: such a ticket
// fails the same way whatever the printer does. Observers nest; the innermost one hears.
class ObservateurTicket {
public:
    ObservateurTicket();
    ~ObservateurTicket();
    ObservateurTicket(const ObservateurTicket&) = delete;
    ObservateurTicket& operator=(const ObservateurTicket&) = delete;

    bool ticketEnCause() const { return ticketEnCause_; }
    // The ticket of this thread could not be built.
    static void signalerTicketEnCause();

private:
    ObservateurTicket* precedent_;
    bool ticketEnCause_ = false;
};

class TicketPrinterService {
public:
    TicketPrinterService() = delete;

    // Each kind of roll ticket printed on `imprimante` by its one road (ImprimanteTicket::imprimer):
    // nothing on success or the French text to show.
    static ResultatImpression imprimerVente(ImprimanteTicket& imprimante, const RecuVenteData& recu);
    static ResultatImpression imprimerBonCommandeVente(ImprimanteTicket& imprimante, const BonCommandeVenteData& bon);
    static ResultatImpression imprimerRetour(ImprimanteTicket& imprimante, const RetourTicketData& retour);
    static ResultatImpression imprimerAvoir(ImprimanteTicket& imprimante, const Avoir& avoir,
                                            const ConfigCave& boutique);
    static ResultatImpression imprimerArretCaisse(ImprimanteTicket& imprimante, const ArretCaisseTicketData& arret,
                                                  const ConfigCave& boutique);
    // The devices page's test ticket: the shop name, the time `maintenant`, "TEST IMPRESSION".
    static ResultatImpression testerImpression(ImprimanteTicket& imprimante, const QString& nomBoutique,
                                               const QDateTime& maintenant);

    // French accented letters and no-break spaces folded to plain characters; the rest unchanged.
    static QString _ascii(const QString& texte);

    // The printer roads, each answering nothing or its own text.
    static ResultatImpression _envoyerWifi(const QByteArray& octets, const TicketPrinterConfig& c);
    static ResultatImpression _envoyerBluetooth(const QByteArray& octets, const TicketPrinterConfig& c);
    static ResultatImpression _envoyerUsb(const QByteArray& pdf, const TicketPrinterConfig& c);
    static ResultatImpression _envoyerUsbRaw(const QString& imprimante);
    static ResultatImpression _envoyerBytesComPort(const QString& port, qint64 baud, const QByteArray& octets);
    // One byte per UTF-16 unit: Latin-1 as itself ("é" → 233), a control character as a space, any
    // other unit as "?" ("€" → 63), so that no text becomes a command to the display.
    static QByteArray _textBytes(const QString& texte);

    // Connection time-out of the network road (6 s); tests shorten it.
    static void _definirDelaiConnexionWifi(int millisecondes);
    // How long a network printer holding the whole ticket is given to close its side (500 ms).
    static void _definirGraceFermetureWifi(int millisecondes);

    // --- Discovery. Each call asks the machine again and never fails outward: an empty list.
    // The serial ports by name, sorted as plain text (so ttyS10 before ttyS2), duplicates kept.
    static QStringList listerPortsCom();
    // The print system's printers, in its order, without the virtual ones (PDF writers, fax…).
    static QStringList listerImprimantesUsb();
    // The Bluetooth devices already paired with the machine; nothing is searched over the air. An empty
    // list says why in `raison` when the channel tells (no adapter, Bluetooth off).
    static QList<AppareilBluetooth> scannerBluetooth(QString* raison = nullptr);

    // --- Scale and weighed-article labels. The reading opens the scale's port, sends nothing,
    // listens 800 ms and parses what came (3 s at most in all).
    static ResultatBalance lireBalance(const TicketPrinterConfig& c);
    // The weight in a frame: the first number for "generique" and "toledo" (and any unknown
    // protocol), the expression's first group (or whole match) for "personnalise".
    static std::optional<Quantite> _parserPoidsBalance(const QString& trame, const QString& protocole,
                                                       const QString& pattern);
    // A scanned code read as a weighed-article label with the settings the caller holds; nothing
    // when it is not one (the scan is then an ordinary barcode).
    static std::optional<EtiquettePesee> decoderEtiquettePesee(const QString& code, const TicketPrinterConfig& c);

    // --- Payment terminal, over TCP or a serial port. Blocks for the whole reply window.
    static ResultatTpe envoyerMontantTpe(const TicketPrinterConfig& c, const Montant& montant);
    // The terminal's command for an amount: "{montant}" → the amount rounded to whole units, then the
    // escapes \r, \n and \t.
    static QString _commandeTpe(const QString& gabarit, const Montant& montant);
    // Reads a reply: the refusal word first, then the approval word, each only as a whole token.
    static ResultatTpe _classerReponseTpe(const QString& reponse, const QString& motApprouve, const QString& motRefuse);
    // The first serial device whose description names a terminal maker, as the list shows it.
    static std::optional<QString> detecterTpe();

    // --- Customer display. The sale screen sends without waiting and ignores the answer, so a
    // display failure never stops a sale. One sending loop per port: frames posted while it runs
    // replace each other and only the newest is sent. The port stays open (libserialport) between
    // frames; when it cannot be opened or a write fails, the frame goes by the one-shot road. The
    // open ports are the process's own (one device, whoever sends).
    static ResultatImpression envoyerAfficheur(const TicketPrinterConfig& c, const QString& ligne1,
                                               const QString& ligne2, bool centrer1 = false, bool centrer2 = false,
                                               std::optional<Montant> montant = std::nullopt);
    static ResultatImpression _envoyerAfficheurSerialise(const QString& port, qint64 baud, const QByteArray& trame);
    // The open, configured port (cached per name and baud), or null.
    static sp_port* _obtenirPortAfficheur(const QString& port, qint64 baud);
    // Closes every open display port (the main window closes while a user is signed in).
    static void fermerPortAfficheur();
    static ResultatImpression testerAfficheur(const TicketPrinterConfig& c, const QString& nomBoutique);
    // What the device sends by itself within 500 ms of the port being opened; nothing is sent.
    static std::optional<QString> detecterAfficheur(const QString& port, qint64 baud);
    static QString _padAfficheur(const QString& texte, qint64 largeur, bool centrer);
    static QByteArray _cmdTailleL1(const TicketPrinterConfig& c);
    static QByteArray _cmdTailleReset(const TicketPrinterConfig& c);
    // Hexadecimal digits read two by two; everything else is dropped, an odd last digit too.
    static QByteArray _hexToBytes(const QString& texte);
    static QByteArray _trameTexteAfficheur(const TicketPrinterConfig& c, const QString& ligne1, const QString& ligne2,
                                           bool centrer1, bool centrer2);
    static QByteArray _trameNumeriqueAfficheur(const TicketPrinterConfig& c, const Montant& montant);
};

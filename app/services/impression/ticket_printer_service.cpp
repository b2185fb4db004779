// The printer roads (network, Bluetooth, print system, serial port), the printer's character folding
// and the observer of tickets that cannot be built.

#include "services/impression/ticket_printer_service.h"

#include "platform/caracteres_controle.h"
#include "platform/erreurs.h"
#include "platform/journal.h"
#include "platform/escpos/generateur_escpos.h"
#include "platform/plugins.h"
#include "platform/serie/echange_serie.h"
#include "tolvane/bluetooth_printer.h"
#include "tolvane/pdf_printing.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QMutex>
#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QAtomicInt& delaiConnexionWifi() {
    static QAtomicInt ms(6000);
    return ms;
}

QAtomicInt& graceFermetureWifi() {
    static QAtomicInt ms(500);
    return ms;
}

// A whole print or write may not hang a worker for ever once connected.
constexpr int kDelaiEcritureMs = 15000;
constexpr int kDelaiBluetoothMs = 10000;

QString texteDe(const std::exception& e) { return texteErreur(e); }

QString raisonSocket(const QTcpSocket& s) {
    switch (s.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return QStringLiteral("connexion refusée");
        case QAbstractSocket::HostNotFoundError:
            return QStringLiteral("adresse introuvable");
        case QAbstractSocket::SocketTimeoutError:
            return QStringLiteral("délai de connexion dépassé");
        case QAbstractSocket::RemoteHostClosedError:
            return QStringLiteral("connexion fermée par l'imprimante");
        case QAbstractSocket::NetworkError:
            return QStringLiteral("réseau injoignable");
        default:
            return s.errorString();
    }
}

// Bytes the peer has not acknowledged yet, or -1 when the socket cannot say.
int nonAcquittes(int fd) {
    int n = 0;
    return ::ioctl(fd, SIOCOUTQ, &n) == 0 ? n : -1;
}

// Ends a ticket the way a raw printer port expects: the end of the data is sent after the bytes, and
// the ticket counts as taken once every byte is acknowledged and the printer has closed its side.
// Waiting for that close keeps one ticket at a time on the printer, whose listen queue would
// otherwise overflow under tickets sent back to back (each dropped connection costing a one-second
// retry). A printer that keeps its side open is given a short grace once it holds every byte.
// Returns the reason of a failure, empty when the printer has the whole ticket.
QString prisParImprimante(int fd, const QDeadlineTimer& limite) {
    if (fd < 0) return QStringLiteral("écriture interrompue");
    if (::shutdown(fd, SHUT_WR) != 0) return QStringLiteral("écriture interrompue");
    std::optional<QDeadlineTimer> grace;
    for (;;) {
        const int reste = nonAcquittes(fd);
        if (reste == 0 && !grace) grace = QDeadlineTimer(graceFermetureWifi().loadRelaxed());
        const QDeadlineTimer& echeance = grace ? *grace : limite;
        if (echeance.hasExpired()) return grace ? QString() : QStringLiteral("délai d'écriture dépassé");
        // Until every byte is acknowledged nothing signals it: look again every few milliseconds.
        const int tranche = grace ? int(std::max<qint64>(1, echeance.remainingTime()))
                                  : int(std::clamp<qint64>(echeance.remainingTime(), 1, 5));
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, tranche);
        if (r < 0 && errno != EINTR) return grace ? QString() : QStringLiteral("écriture interrompue");
        if (r <= 0) continue;
        // A printer may answer status bytes: they are read and left.
        char tampon[256];
        const ssize_t n = ::read(fd, tampon, sizeof tampon);
        if (n > 0) continue;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Closed by the printer: taken if it acknowledged every byte. A reset empties the queue, so
        // only what was acknowledged before it counts.
        if (grace || (n == 0 && nonAcquittes(fd) == 0)) return QString();
        return QStringLiteral("connexion fermée par l'imprimante");
    }
}

QString raisonErrno(int e) {
    switch (e) {
        case ECONNREFUSED:
            return QStringLiteral("connexion refusée");
        case ETIMEDOUT:
            return QStringLiteral("délai de connexion dépassé");
        case ENETUNREACH:
        case EHOSTUNREACH:
        case EHOSTDOWN:
        case ENETDOWN:
            return QStringLiteral("réseau injoignable");
        case ECONNRESET:
        case EPIPE:
            return QStringLiteral("connexion fermée par l'imprimante");
        default:
            return QStringLiteral("erreur réseau (%1)").arg(QString::fromLocal8Bit(std::strerror(e)));
    }
}

// A socket closed when it goes out of scope.
struct Prise {
    int fd = -1;
    ~Prise() {
        if (fd >= 0) ::close(fd);
    }
};

// Waits for `evenement` on the socket until `limite`; false when the time ran out.
bool attendrePrise(int fd, short evenement, const QDeadlineTimer& limite) {
    for (;;) {
        pollfd p{fd, evenement, 0};
        const int r = ::poll(&p, 1, int(std::clamp<qint64>(limite.remainingTime(), 0, 60000)));
        if (r > 0) return true;
        if (r == 0 && limite.hasExpired()) return false;
        if (r < 0 && errno != EINTR) return true;  // the next call says what went wrong
    }
}

// A printer named by its IP address gets a socket of our own: Qt's socket layer costs more to set up
// than the ticket takes to send on a shop's network. The reason of a failure, empty once the printer
// has the whole ticket.
QString envoyerAdresse(const QHostAddress& adresse, quint16 port, const QByteArray& octets, int delaiConnexionMs) {
    sockaddr_storage a{};
    socklen_t taille = 0;
    if (adresse.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(adresse.toIPv4Address());
        taille = sizeof(sockaddr_in);
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        const Q_IPV6ADDR octets6 = adresse.toIPv6Address();
        std::memcpy(&v6->sin6_addr, &octets6, sizeof octets6);
        v6->sin6_scope_id = adresse.scopeId().toUInt();
        taille = sizeof(sockaddr_in6);
    }
    Prise prise{::socket(a.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (prise.fd < 0) return raisonErrno(errno);
    if (::connect(prise.fd, reinterpret_cast<const sockaddr*>(&a), taille) != 0) {
        if (errno != EINPROGRESS) return raisonErrno(errno);
        if (!attendrePrise(prise.fd, POLLOUT, QDeadlineTimer(delaiConnexionMs)))
            return QStringLiteral("délai de connexion dépassé");
        int erreur = 0;
        socklen_t n = sizeof erreur;
        if (::getsockopt(prise.fd, SOL_SOCKET, SO_ERROR, &erreur, &n) != 0) erreur = errno;
        if (erreur != 0) return raisonErrno(erreur);
    }
    QDeadlineTimer limite(kDelaiEcritureMs);
    qsizetype ecrits = 0;
    while (ecrits < octets.size()) {
        const ssize_t k = ::send(prise.fd, octets.constData() + ecrits, size_t(octets.size() - ecrits), MSG_NOSIGNAL);
        if (k > 0) {
            ecrits += k;
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!attendrePrise(prise.fd, POLLOUT, limite)) return QStringLiteral("délai d'écriture dépassé");
            continue;
        }
        return k < 0 && (errno == ECONNRESET || errno == EPIPE) ? raisonErrno(errno)
                                                                : QStringLiteral("écriture interrompue");
    }
    return prisParImprimante(prise.fd, limite);
}

QString introuvable(const QString& nom) { return QStringLiteral("Imprimante \"%1\" introuvable").arg(nom); }

ObservateurTicket*& observateurCourant() {
    thread_local ObservateurTicket* o = nullptr;
    return o;
}

}  // namespace

ObservateurTicket::ObservateurTicket() : precedent_(observateurCourant()) { observateurCourant() = this; }

ObservateurTicket::~ObservateurTicket() { observateurCourant() = precedent_; }

void ObservateurTicket::signalerTicketEnCause() {
    if (ObservateurTicket* o = observateurCourant()) o->ticketEnCause_ = true;
}

void TicketPrinterService::_definirDelaiConnexionWifi(int millisecondes) {
    delaiConnexionWifi().storeRelaxed(millisecondes);
}

void TicketPrinterService::_definirGraceFermetureWifi(int millisecondes) {
    graceFermetureWifi().storeRelaxed(millisecondes);
}

ResultatImpression TicketPrinterService::_envoyerWifi(const QByteArray& octets, const TicketPrinterConfig& c) {
    if (c.wifiIp.isEmpty()) return QStringLiteral("Adresse IP non configurée");
    const QString cible = QStringLiteral("Connexion WiFi impossible (%1:%2) : ").arg(c.wifiIp).arg(c.wifiPort);
    if (c.wifiPort <= 0 || c.wifiPort > 65535) return cible + QStringLiteral("port invalide");
    if (const QHostAddress adresse(c.wifiIp.trimmed()); !adresse.isNull()) {
        const QString refus = envoyerAdresse(adresse, quint16(c.wifiPort), octets, delaiConnexionWifi().loadRelaxed());
        if (!refus.isEmpty()) return cible + refus;
        return std::nullopt;
    }
    // A printer named by its host name: Qt looks the name up within the connection's time.
    QTcpSocket s;
    s.connectToHost(c.wifiIp, quint16(c.wifiPort));
    if (!s.waitForConnected(delaiConnexionWifi().loadRelaxed())) {
        const QString r = cible + raisonSocket(s);
        s.abort();
        return r;
    }
    QDeadlineTimer limite(kDelaiEcritureMs);
    qint64 ecrits = 0;
    while (ecrits < octets.size()) {
        const qint64 n = s.write(octets.constData() + ecrits, octets.size() - ecrits);
        if (n < 0) break;
        ecrits += n;
    }
    while (s.bytesToWrite() > 0 && s.state() == QAbstractSocket::ConnectedState && !limite.hasExpired())
        s.waitForBytesWritten(int(std::max<qint64>(1, limite.remainingTime())));
    if (ecrits < octets.size() || s.bytesToWrite() > 0) {
        const QString r =
            cible + (s.error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("écriture interrompue")
                                                                      : raisonSocket(s));
        s.abort();
        return r;
    }
    const QString refus = prisParImprimante(int(s.socketDescriptor()), limite);
    s.abort();
    if (!refus.isEmpty()) return cible + refus;
    return std::nullopt;
}

ResultatImpression TicketPrinterService::_envoyerBluetooth(const QByteArray& octets, const TicketPrinterConfig& c) {
    if (c.bluetoothAdresse.isEmpty()) return QStringLiteral("Aucun appareil Bluetooth sélectionné");
    try {
        auto* bt = plugins::obtenir<tolvane::BluetoothPrinterPlugin>();
        if (!bt) throw ErreurMetier(QStringLiteral("Bluetooth indisponible sur ce poste"));
        // The channel is one connection of the machine: one ticket at a time goes through it.
        static QMutex canal;
        QMutexLocker v(&canal);
        QString erreur;
        if (!bt->connectTo(c.bluetoothAdresse, kDelaiBluetoothMs, &erreur)) {
            // The channel's reason (no adapter, not paired, refused) follows when it gives one.
            const QString texte = QStringLiteral("Impossible de connecter \"%1\"").arg(c.bluetoothNom);
            return erreur.isEmpty() ? texte : texte + QStringLiteral(" : ") + erreur;
        }
        // A write that did not reach the printer is not a printed ticket.
        const bool ecrit = bt->write(octets, &erreur);
        bt->disconnect();
        if (!ecrit)
            return QStringLiteral("Erreur Bluetooth : ") +
                   (erreur.isEmpty() ? QStringLiteral("écriture interrompue") : erreur);
        return std::nullopt;
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService._envoyerBluetooth", e);
        return QStringLiteral("Erreur Bluetooth : ") + texteDe(e);
    }
}

ResultatImpression TicketPrinterService::_envoyerUsb(const QByteArray& pdf, const TicketPrinterConfig& c) {
    if (c.usbImprimante.isEmpty()) return QStringLiteral("Aucune imprimante USB sélectionnée");
    try {
        auto* p = plugins::obtenir<tolvane::PdfPrintingPlugin>();
        if (!p) throw ErreurMetier(QStringLiteral("impression indisponible sur ce poste"));
        QString erreur;
        const QList<tolvane::PrinterInfo> liste = p->printers(&erreur);
        const auto it = std::find_if(liste.begin(), liste.end(),
                                     [&](const tolvane::PrinterInfo& i) { return i.name == c.usbImprimante; });
        if (it == liste.end()) return introuvable(c.usbImprimante);
        // A job the print system refused is a failure, not a printed ticket.
        if (!p->printPdf(it->name, pdf, QStringLiteral("TOLVANE - Ticket"), &erreur))
            return QStringLiteral("Erreur USB : ") + (erreur.isEmpty() ? QStringLiteral("travail refusé") : erreur);
        return std::nullopt;
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService._envoyerUsb", e);
        return QStringLiteral("Erreur USB : ") + texteDe(e);
    }
}

ResultatImpression TicketPrinterService::_envoyerUsbRaw(const QString& imprimante) {
    if (imprimante.isEmpty()) return QStringLiteral("Aucune imprimante USB sélectionnée");
    try {
        auto* p = plugins::obtenir<tolvane::PdfPrintingPlugin>();
        if (!p) throw ErreurMetier(QStringLiteral("impression indisponible sur ce poste"));
        QString erreur;
        const QList<tolvane::PrinterInfo> liste = p->printers(&erreur);
        if (std::none_of(liste.begin(), liste.end(),
                         [&](const tolvane::PrinterInfo& i) { return i.name == imprimante; }))
            return introuvable(imprimante);
        if (!p->printRaw(imprimante, escpos::octets::tiroir, QStringLiteral("TOLVANE - Tiroir"), &erreur))
            return erreur.isEmpty() ? QStringLiteral("Impossible de démarrer le job d'impression")
                                    : QStringLiteral("Impossible de démarrer le job d'impression : ") + erreur;
        return std::nullopt;
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService._envoyerUsbRaw", e);
        return QStringLiteral("Erreur USB : ") + texteDe(e);
    }
}

ResultatImpression TicketPrinterService::_envoyerBytesComPort(const QString& port, qint64 baud,
                                                              const QByteArray& octets) {
    if (port.isEmpty()) return QStringLiteral("Port série non configuré");
    try {
        if (baud <= 0) throw ErreurMetier(QStringLiteral("vitesse %1 invalide").arg(baud));
        // The port stays open while the bytes are on the line: closing at once could cut them.
        const auto r = serie::echangerSerie(
            {.port = port, .baud = baud, .envoi = octets, .ecouteMs = serie::attentePour(octets.size(), baud)});
        if (!r.ok()) return QStringLiteral("Erreur port %1 : %2").arg(port, r.erreur.trimmed());
        return std::nullopt;
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService._envoyerBytesComPort", e);
        return QStringLiteral("Erreur COM : ") + texteDe(e);
    }
}

QByteArray TicketPrinterService::_textBytes(const QString& texte) {
    QByteArray r;
    r.reserve(texte.size());
    // One byte per UTF-16 unit (its low byte), so that the padding to the display's width holds. A
    // unit that is a control character, or whose low byte is one (U+011B would be ESC), would be a
    // command to the display: a space.
    for (QChar c : texte) {
        const char16_t u = c.unicode();
        const char16_t octet = u & 0xff;
        r.append(controle::estControle(u) || controle::estControle(octet) ? ' ' : char(octet));
    }
    return r;
}

QString TicketPrinterService::_ascii(const QString& texte) {
    static const std::pair<char16_t, char16_t> kPliages[] = {
        {u'\u202f', u' '}, {u'\u00a0', u' '}, {u'é', u'e'}, {u'è', u'e'}, {u'ê', u'e'}, {u'ë', u'e'}, {u'à', u'a'},
        {u'â', u'a'},      {u'ä', u'a'},      {u'î', u'i'}, {u'ï', u'i'}, {u'ô', u'o'}, {u'ö', u'o'}, {u'ù', u'u'},
        {u'û', u'u'},      {u'ü', u'u'},      {u'ç', u'c'}, {u'É', u'E'}, {u'È', u'E'}, {u'Ê', u'E'}, {u'À', u'A'},
        {u'Â', u'A'},      {u'Î', u'I'},      {u'Ô', u'O'}, {u'Ù', u'U'}, {u'Ç', u'C'},
    };
    QString r = texte;
    for (QChar& c : r)
        for (const auto& [de, vers] : kPliages)
            if (c.unicode() == de) {
                c = QChar(vers);
                break;
            }
    return r;
}

// The payment terminal: one amount per exchange over TCP or a serial port, and its detection among
// the serial devices of the machine.

#include "services/impression/ticket_printer_service.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "platform/serie/echange_serie.h"
#include "platform/serie/ports_serie.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

namespace {

// One exchange with the payment terminal turns the command template into bytes, sends them over
// TCP or a serial port, listens for the whole reply window and sorts the text received into
// approved, refused or unclear. Both roads give back plain Latin-1 text, so a single classifier
// judges them. The helpers throw on failure and the public methods catch, log and turn the
// exception into a result. Nothing is kept between exchanges: the socket lives for one call.
constexpr int kConnexionTpeMs = 5000;

// `mot` inside `texte` with neither a letter nor a digit just before or just after it: "OK" is
// found in "OK", "<OK>" or "STATUS=OK;", not in "NOK" nor "OKAY".
bool contientJeton(const QString& texte, const QString& mot) {
    // An empty word would be found at every position, so a setting left blank matches nothing
    // instead of everything.
    if (mot.isEmpty()) return false;
    // The search restarts one character after each hit, so a bad hit does not hide a good one: in
    // "NOK OK" the hit at 1 fails on the "N" before it and the hit at 4 succeeds. Case counts.
    for (qsizetype i = texte.indexOf(mot); i >= 0; i = texte.indexOf(mot, i + 1)) {
        const qsizetype fin = i + mot.size();
        const bool avant = i == 0 || !texte[i - 1].isLetterOrNumber();
        const bool apres = fin >= texte.size() || !texte[fin].isLetterOrNumber();
        if (avant && apres) return true;
    }
    return false;
}

QByteArray enLatin1(const QString& commande) {
    // toLatin1 would quietly replace an unknown character, and the terminal would get a command
    // nobody wrote; throwing here stops the exchange before anything is sent.
    for (QChar c : commande)
        if (c.unicode() > 0xff)
            throw ErreurMetier(QStringLiteral("le caractère « %1 » ne peut pas être envoyé au TPE").arg(c));
    return commande.toLatin1();
}

QString reponseReseau(const TicketPrinterConfig& c, const QByteArray& commande) {
    // Checked before the cast to quint16, which would wrap 65536 to 0 and aim at another port.
    if (c.tpeIpPort < 1 || c.tpeIpPort > 65535)
        throw ErreurMetier(QStringLiteral("port TCP %1 invalide").arg(c.tpeIpPort));
    QTcpSocket s;
    s.connectToHost(c.tpeIp, quint16(c.tpeIpPort));
    if (!s.waitForConnected(kConnexionTpeMs)) {
        // The reason is read before abort resets the socket.
        const QString raison = s.error() == QAbstractSocket::SocketTimeoutError
                                   ? QStringLiteral("connexion non établie en 5 secondes")
                                   : s.errorString();
        s.abort();
        throw ErreurMetier(raison);
    }
    s.write(commande);
    s.flush();
    s.waitForBytesWritten(kConnexionTpeMs);
    // The reply window always runs its full length: a terminal may answer in several pieces.
    QByteArray recu;
    QElapsedTimer t;
    t.start();
    const qint64 fenetre = qMax<qint64>(0, c.tpeTimeoutSecondes) * 1000;
    while (t.elapsed() < fenetre) {
        const int reste = int(fenetre - t.elapsed());
        // Once the terminal has closed its side, waiting for data returns at once, so the loop
        // takes what is buffered and sleeps in short steps instead of spinning.
        if (s.state() != QAbstractSocket::ConnectedState) {
            recu += s.readAll();
            QThread::msleep(ulong(qMin(reste, 50)));
            continue;
        }
        if (s.waitForReadyRead(qMin(reste, 200))) recu += s.readAll();
    }
    recu += s.readAll();
    s.abort();
    return QString::fromLatin1(recu);
}

}  // namespace

QString TicketPrinterService::_commandeTpe(const QString& gabarit, const Montant& montant) {
    QString c = gabarit;
    // The amount goes in first and the escapes are decoded after it; digits hold no backslash, so
    // the order cannot alter the amount. With 1500, the template "PAY {montant}\r" becomes "PAY
    // 1500" and a carriage return.
    c.replace(QLatin1String("{montant}"), QString::number(montant.arrondiUnites()));
    c.replace(QLatin1String("\\r"), QStringLiteral("\r"));
    c.replace(QLatin1String("\\n"), QStringLiteral("\n"));
    c.replace(QLatin1String("\\t"), QStringLiteral("\t"));
    return c;
}

ResultatTpe TicketPrinterService::_classerReponseTpe(const QString& reponse, const QString& motApprouve,
                                                     const QString& motRefuse) {
    // The last flag is true only when a known word was found. With no reply or an unknown one it
    // is false, so the caller can tell an unclear outcome from a refusal.
    if (reponse.isEmpty()) return {false, QStringLiteral("Aucune réponse du TPE (délai dépassé)"), false};
    // A refusal is looked for first, so that no reply holding it ever approves a payment.
    if (contientJeton(reponse, motRefuse)) return {false, QStringLiteral("Paiement refusé par le TPE"), true};
    if (contientJeton(reponse, motApprouve)) return {true, QStringLiteral("Paiement approuvé par le TPE"), true};
    return {false, QStringLiteral("Réponse TPE non reconnue : \"%1\"").arg(reponse), false};
}

ResultatTpe TicketPrinterService::envoyerMontantTpe(const TicketPrinterConfig& c, const Montant& montant) {
    try {
        if (!c.tpeActif) return {false, QStringLiteral("TPE désactivé"), false};
        // The command is built before the address or port is looked at, so a character that cannot
        // be sent is reported first.
        const QByteArray commande = enLatin1(_commandeTpe(c.tpeGabaritCommande, montant));
        QString reponse;
        // Any value other than "reseau" takes the serial road.
        if (c.tpeConnexion == u"reseau") {
            if (c.tpeIp.isEmpty()) return {false, QStringLiteral("Adresse IP non configurée"), false};
            reponse = reponseReseau(c, commande);
        } else {
            if (c.tpePort.isEmpty()) return {false, QStringLiteral("Port série non configuré"), false};
            const qint64 fenetreMs = qMax<qint64>(0, c.tpeTimeoutSecondes) * 1000;
            // Listening lasts the configured window and the whole exchange gets 5 seconds more: 30
            // seconds give 30000 and 35000 ms.
            const auto r = serie::echangerSerie({.port = c.tpePort,
                                                 .baud = c.tpeBaud,
                                                 .envoi = commande,
                                                 .ecouteMs = int(fenetreMs),
                                                 .maxOctets = 4096,
                                                 .limiteMs = int(fenetreMs + 5000)});
            using Echec = serie::ResultatEchange::Echec;
            if (r.echec == Echec::port)
                return {false, QStringLiteral("Erreur port %1 : %2").arg(c.tpePort, r.erreur.trimmed()), false};
            // Thrown so that it is logged and worded like the network failures, while a port
            // failure returns its own text with the port's name.
            if (r.echec == Echec::delai) throw ErreurMetier(r.erreur);
            reponse = QString::fromLatin1(r.recu);
        }
        return _classerReponseTpe(reponse, c.tpeMotApprouve, c.tpeMotRefuse);
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.envoyerMontantTpe", e);
        return {false, QStringLiteral("Erreur TPE : ") + texteErreur(e), false};
    }
}

std::optional<QString> TicketPrinterService::detecterTpe() {
    static const char* const marques[] = {"ingenico", "verifone", "pax",   "sagem",   "sagemcom",
                                          "wizarpos", "newland",  "sunmi", "castles", "nexgo"};
    try {
        // The order of the ports decides, not that of the makers. The comparison is on a
        // lower-case copy, and the label is returned with its own case.
        for (const serie::PortSerie& p : serie::listerPortsSerie()) {
            const QString ligne = p.libelle().trimmed();
            if (ligne.isEmpty()) continue;
            const QString bas = ligne.toLower();
            for (const char* m : marques)
                if (bas.contains(QLatin1String(m))) return ligne;
        }
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.detecterTpe", e);
    }
    return std::nullopt;
}

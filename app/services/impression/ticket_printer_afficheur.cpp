// The customer display: frames, the sending loop of each port, the resident libserialport port
// and the one-shot fallback, the test and the detection.

#include "services/impression/ticket_printer_service.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "platform/serie/echange_serie.h"
#include "platform/serie/libserialport_table.h"
#include "platform/serie/ports_serie.h"

#include <QHash>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSet>

#include <algorithm>
#include <climits>

namespace {

// Must stay above zero: libserialport takes a zero timeout as a wait without limit.
constexpr unsigned kLimiteEcritureMs = 500;

struct PortAfficheur {
    sp_port* port = nullptr;
    sp_port_config* config = nullptr;
    qint64 baud = 0;
};

// Process-wide. `etat` guards the waiting frames and the sending marks and is never held across a
// write; `ports` guards the open ports and is held for one lookup-and-write at most (500 ms).
struct EtatAfficheur {
    QMutex etat;
    // At most one waiting frame for each port. A newer one replaces it, so a slow display skips to
    // the latest text instead of working through a backlog.
    QHash<QString, QByteArray> prochainEnvoi;
    // Ports for which some thread is now running the sending loop.
    QSet<QString> envoiEnCours;
    // Recursive because the sending loop holds it while calling _obtenirPortAfficheur, which locks
    // it again.
    QRecursiveMutex ports;
    QHash<QString, PortAfficheur> ouverts;
};

EtatAfficheur& etatAfficheur() {
    static EtatAfficheur e;
    return e;
}

void noterErreurSerialport(const serie::FonctionsSerialport* f, const char* appel) {
    // Call this straight after the failing function: the library reports the last system error,
    // which a later call may overwrite. The message belongs to the library and goes back through
    // free_error_message.
    char* m = f->last_error_message();
    journal::ecrire("Afficheur", QStringLiteral("%1 : erreur %2 (%3)")
                                     .arg(QLatin1String(appel))
                                     .arg(f->last_error_code())
                                     .arg(QString::fromLocal8Bit(m ? m : "")));
    if (m) f->free_error_message(m);
}

// Each step is skipped when there is nothing to release.
void liberer(const serie::FonctionsSerialport* f, const PortAfficheur& p) {
    // The port structure is freed last because close still needs it.
    if (p.port) f->close(p.port);
    if (p.config) f->free_config(p.config);
    if (p.port) f->free_port(p.port);
}

}  // namespace

QString TicketPrinterService::_padAfficheur(const QString& texte, qint64 largeur, bool centrer) {
    // A negative width counts as 0 and gives an empty text; the upper bound limits what a wrong
    // setting can allocate.
    const qsizetype l = qsizetype(std::clamp<qint64>(largeur, 0, 4096));
    if (texte.size() >= l) return texte.left(l);
    const qsizetype n = l - texte.size();
    if (!centrer) return texte + QString(n, u' ');
    // An odd space goes to the right: "BIENVENUE !" has 11 characters, so on a width of 20 it gets
    // 4 spaces before and 5 after.
    return QString(n / 2, u' ') + texte + QString(n - n / 2, u' ');
}

// Keeps the hexadecimal digits and pairs them in order, whatever separates them: "1B 21 10" gives
// three bytes. A last digit without a partner is dropped, so "1B2" gives 1B alone.
QByteArray TicketPrinterService::_hexToBytes(const QString& texte) {
    QByteArray chiffres;
    for (QChar c : texte)
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))
            chiffres += char(c.unicode());
    QByteArray octets;
    for (qsizetype i = 0; i + 1 < chiffres.size(); i += 2) octets += char(chiffres.mid(i, 2).toInt(nullptr, 16));
    return octets;
}

// Size commands exist only under the "personnalise" protocol. In other cases the result is empty
// and adds nothing to the frame.
QByteArray TicketPrinterService::_cmdTailleL1(const TicketPrinterConfig& c) {
    if (c.afficheurProtocole != u"personnalise" || c.afficheurCmdTailleL1.trimmed().isEmpty()) return {};
    return _hexToBytes(c.afficheurCmdTailleL1);
}

QByteArray TicketPrinterService::_cmdTailleReset(const TicketPrinterConfig& c) {
    if (c.afficheurProtocole != u"personnalise" || c.afficheurCmdTailleReset.trimmed().isEmpty()) return {};
    return _hexToBytes(c.afficheurCmdTailleReset);
}

QByteArray TicketPrinterService::_trameTexteAfficheur(const TicketPrinterConfig& c, const QString& ligne1,
                                                      const QString& ligne2, bool centrer1, bool centrer2) {
    QByteArray t("\x0c");
    t += _cmdTailleL1(c);
    // Converted by _ascii before padding, so the width is counted on the characters really sent.
    t += _textBytes(_padAfficheur(_ascii(ligne1), c.afficheurLargeur, centrer1));
    t += _cmdTailleReset(c);
    // With `afficheurSautAuto` no line feed is sent. The second line then follows the first
    // directly, and it is the padding of the first to the full width that puts the second in its
    // place.
    if (!c.afficheurSautAuto) t += '\n';
    t += _textBytes(_padAfficheur(_ascii(ligne2), c.afficheurLargeur, centrer2));
    return t;
}

// The amount in whole units, aligned right: 1250 on 8 digits is sent as four spaces and "1250".
// rightJustified does not cut, so a longer number goes out whole.
QByteArray TicketPrinterService::_trameNumeriqueAfficheur(const TicketPrinterConfig& c, const Montant& montant) {
    const QString chiffres = QString::number(montant.arrondiUnites());
    return QByteArray("\x0c") +
           _textBytes(chiffres.rightJustified(qsizetype(std::clamp<qint64>(c.afficheurNombreChiffres, 0, 4096)), u' '));
}

ResultatImpression TicketPrinterService::envoyerAfficheur(const TicketPrinterConfig& c, const QString& ligne1,
                                                          const QString& ligne2, bool centrer1, bool centrer2,
                                                          std::optional<Montant> montant) {
    // A display that is off or has no port counts as success, as does a digits-only display when
    // the call carries no amount: a sale has nothing to report in these cases.
    if (!c.afficheurActif || c.afficheurPort.isEmpty()) return std::nullopt;
    QByteArray trame;
    try {
        if (c.afficheurNumeriqueSeul) {
            if (!montant) return std::nullopt;
            trame = _trameNumeriqueAfficheur(c, *montant);
        } else {
            trame = _trameTexteAfficheur(c, ligne1, ligne2, centrer1, centrer2);
        }
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.envoyerAfficheur", e);
        return QStringLiteral("Erreur afficheur : ") + texteErreur(e);
    }
    return _envoyerAfficheurSerialise(c.afficheurPort, c.afficheurBaud, trame);
}

// Returns the open port for this name, opening it if needed, or null when the caller must use the
// fallback. The pointer still belongs to `ouverts`: use it only while holding `ports`, since
// another thread could otherwise close it.
sp_port* TicketPrinterService::_obtenirPortAfficheur(const QString& nom, qint64 baud) {
    const serie::FonctionsSerialport* f = serie::fonctionsSerialport();
    if (!f) return nullptr;
    EtatAfficheur& e = etatAfficheur();
    QMutexLocker l(&e.ports);
    if (auto it = e.ouverts.find(nom); it != e.ouverts.end()) {
        if (it->baud == baud) return it->port;
        // Opened at another speed: close it first, then open it again below with the new one.
        liberer(f, *it);
        e.ouverts.erase(it);
    }
    // The library takes the speed as an int, so the range is checked before the cast.
    if (baud <= 0 || baud > INT_MAX || !serie::portSerieOuvrable(nom)) return nullptr;
    PortAfficheur p;
    p.baud = baud;
    if (f->get_port_by_name(QFile::encodeName(nom).constData(), &p.port) != SP_OK) {
        noterErreurSerialport(f, "sp_get_port_by_name");
        return nullptr;
    }
    if (f->open(p.port, SP_MODE_READ_WRITE) != SP_OK) {
        noterErreurSerialport(f, "sp_open");
        // The port did not open, so its structure is freed without a close; no configuration has
        // been allocated yet.
        f->free_port(p.port);
        return nullptr;
    }
    // 8 data bits, no parity, 1 stop bit, no flow control. The chain stops at the first failure,
    // and liberer copes with a configuration that was never allocated.
    const bool configure =
        f->new_config(&p.config) == SP_OK && f->set_config_baudrate(p.config, int(baud)) == SP_OK &&
        f->set_config_bits(p.config, 8) == SP_OK && f->set_config_parity(p.config, SP_PARITY_NONE) == SP_OK &&
        f->set_config_stopbits(p.config, 1) == SP_OK &&
        f->set_config_flowcontrol(p.config, SP_FLOWCONTROL_NONE) == SP_OK && f->set_config(p.port, p.config) == SP_OK;
    if (!configure) {
        noterErreurSerialport(f, "sp_set_config");
        liberer(f, p);
        return nullptr;
    }
    // Stored only once fully configured, so a port found in the table is ready for writing.
    e.ouverts.insert(nom, p);
    return p.port;
}

// Posts the frame, then either leaves it to the thread already sending on this port or becomes
// that thread. If A is writing frame 1 while B posts 2 and C posts 3, then 3 replaces 2 and A
// sends it next. B and C get an empty answer at once, which means handed over, not displayed.
ResultatImpression TicketPrinterService::_envoyerAfficheurSerialise(const QString& port, qint64 baud,
                                                                    const QByteArray& trame) {
    EtatAfficheur& e = etatAfficheur();
    {
        QMutexLocker l(&e.etat);
        e.prochainEnvoi.insert(port, trame);
        // Tested and set under one lock: two callers never both start a loop for a port.
        if (e.envoiEnCours.contains(port)) return std::nullopt;
        e.envoiEnCours.insert(port);
    }
    ResultatImpression dernier;
    try {
        for (;;) {
            QByteArray suivante;
            {
                QMutexLocker l(&e.etat);
                if (!e.prochainEnvoi.contains(port)) {
                    // The mark is removed under the same lock that found no frame waiting.
                    // Otherwise a frame posted between the two steps would see a loop still marked
                    // as running and stay unsent.
                    e.envoiEnCours.remove(port);
                    return dernier;
                }
                suivante = e.prochainEnvoi.take(port);
            }
            bool ecrit = false;
            {
                QMutexLocker l(&e.ports);
                if (sp_port* p = _obtenirPortAfficheur(port, baud)) {
                    const serie::FonctionsSerialport* f = serie::fonctionsSerialport();
                    // Fewer bytes at the time limit is not a failure; a negative code is.
                    if (f->blocking_write(p, suivante.constData(), size_t(suivante.size()), kLimiteEcritureMs) >= 0) {
                        f->drain(p);
                        ecrit = true;
                    } else {
                        noterErreurSerialport(f, "sp_blocking_write");
                        // Closed and forgotten, so the fallback below can open the port itself and
                        // the next frame starts from a new opening.
                        liberer(f, e.ouverts.value(port));
                        e.ouverts.remove(port);
                    }
                }
            }
            // The one-shot road serves when the library is absent, the port did not open or the
            // write failed. It runs without the `ports` lock, so other displays are not held up.
            // Only the last frame's result is returned.
            dernier = ecrit ? std::nullopt : _envoyerBytesComPort(port, baud, suivante);
        }
    } catch (...) {
        QMutexLocker l(&e.etat);
        // Without this the port would stay marked as sending, and later frames would be posted
        // with no loop to take them.
        e.envoiEnCours.remove(port);
        throw;
    }
}

void TicketPrinterService::fermerPortAfficheur() {
    EtatAfficheur& e = etatAfficheur();
    // Waits for a write in progress, so no port is closed under it. A later frame simply opens its
    // port again.
    QMutexLocker l(&e.ports);
    if (const serie::FonctionsSerialport* f = serie::fonctionsSerialport())
        for (const PortAfficheur& p : std::as_const(e.ouverts)) liberer(f, p);
    e.ouverts.clear();
}

// Unlike a sale's frame, a display that is off or has no port gets a message here. The test uses
// the same queue as the sales, so an empty answer may also mean that a running loop took the
// frame.
ResultatImpression TicketPrinterService::testerAfficheur(const TicketPrinterConfig& c, const QString& nomBoutique) {
    try {
        if (!c.afficheurActif) return QStringLiteral("Afficheur désactivé");
        if (c.afficheurPort.isEmpty()) return QStringLiteral("Port série non configuré");
        QByteArray trame;
        if (c.afficheurNumeriqueSeul)
            trame = QByteArray("\x0c") +
                    _textBytes(
                        QStringLiteral("12345678")
                            .rightJustified(qsizetype(std::clamp<qint64>(c.afficheurNombreChiffres, 0, 4096)), u' '));
        else
            trame = _trameTexteAfficheur(c, nomBoutique, QStringLiteral("BIENVENUE !"), true, true);
        return _envoyerAfficheurSerialise(c.afficheurPort, c.afficheurBaud, trame);
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.testerAfficheur", e);
        return QStringLiteral("Erreur afficheur : ") + texteErreur(e);
    }
}

// Listens on the port and returns the text received. A failed exchange, silence and blank text all
// give nothing, so the caller can't tell them apart.
std::optional<QString> TicketPrinterService::detecterAfficheur(const QString& port, qint64 baud) {
    if (port.isEmpty()) return std::nullopt;
    const auto r =
        serie::echangerSerie({.port = port, .baud = baud, .ecouteMs = 500, .maxOctets = 256, .limiteMs = 3000});
    if (!r.ok() || r.recu.isEmpty()) return std::nullopt;
    // Latin-1 gives one character for each byte, so decoding can't fail on unexpected bytes.
    const QString texte = QString::fromLatin1(r.recu).trimmed();
    if (texte.isEmpty()) return std::nullopt;
    return texte;
}

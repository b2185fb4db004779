// The scale read on demand and the weighed-article labels.

#include "services/impression/ticket_printer_service.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "platform/serie/echange_serie.h"

#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int kEcouteBalanceMs = 800;
constexpr int kLimiteBalanceMs = 3000;
constexpr int kOctetsBalance = 256;

// A number as a reader of decimals takes it: point only, an optional sign, surrounding blanks.
std::optional<Quantite> lireNombre(const QString& texte) {
    // Surrounding blanks go first, so " 1.250 " and "1.250" give the same quantity.
    const QString t = texte.trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return Quantite::lire(t);
}

bool chiffresAscii(QStringView t) {
    if (t.isEmpty()) return false;
    // Compares with '0' to '9' rather than calling QChar::isDigit(), which also accepts the digits
    // of other scripts.
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

std::optional<Quantite> TicketPrinterService::_parserPoidsBalance(const QString& trame, const QString& protocole,
                                                                  const QString& pattern) {
    // Every protocol name but "personnalise", "toledo" included, takes the first number found in
    // the frame: "N 1.250 T 0.100" gives 1.250.
    if (protocole != u"personnalise") {
        static const QRegularExpression nombre(QStringLiteral("([+-]?[0-9]+\\.?[0-9]*)"));
        const auto m = nombre.match(trame);
        if (!m.hasMatch()) return std::nullopt;
        return lireNombre(m.captured(1));
    }
    // With the custom protocol, a missing or invalid pattern gives no weight, which lireBalance()
    // reports as an unreadable frame.
    if (pattern.isEmpty()) return std::nullopt;
    const QRegularExpression expression(pattern);
    if (!expression.isValid()) return std::nullopt;
    const auto m = expression.match(trame);
    if (!m.hasMatch()) return std::nullopt;
    // A pattern with a group names the number by its first group, one without gives its whole
    // match: "P=([0-9.]+)" and "[0-9.]+" both read 2.40 from "P=2.40". A first group that took no
    // part in the match gives nothing, with no fallback to the whole match.
    if (expression.captureCount() >= 1) {
        if (!m.hasCaptured(1)) return std::nullopt;
        return lireNombre(m.captured(1));
    }
    return lireNombre(m.captured(0));
}

// Each outcome, exceptions included, comes back as a message and a success flag; the weight is
// filled in on success alone.
ResultatBalance TicketPrinterService::lireBalance(const TicketPrinterConfig& c) {
    try {
        if (!c.balanceActive) return {QStringLiteral("Balance désactivée"), false};
        if (c.balancePort.isEmpty()) return {QStringLiteral("Port série non configuré"), false};
        const auto r = serie::echangerSerie({.port = c.balancePort,
                                             .baud = c.balanceBaud,
                                             .ecouteMs = kEcouteBalanceMs,
                                             .maxOctets = kOctetsBalance,
                                             .limiteMs = kLimiteBalanceMs});
        using Echec = serie::ResultatEchange::Echec;
        // The failures are tested before the empty answer, so that a port error is not reported as
        // a silent scale.
        if (r.echec == Echec::port)
            return {QStringLiteral("Erreur port %1 : %2").arg(c.balancePort, r.erreur.trimmed()), false};
        if (r.echec == Echec::delai) return {QStringLiteral("Erreur balance : ") + r.erreur, false};
        if (r.recu.isEmpty()) return {QStringLiteral("Aucune donnée reçue de la balance"), false};

        // Latin-1 turns each byte into one character, so a frame with odd bytes can still be
        // parsed and quoted in the messages.
        const QString trame = QString::fromLatin1(r.recu).trimmed();
        // A Toledo scale marks a weight that is still moving with "US".
        if (c.balanceProtocole == u"toledo" && trame.contains(QLatin1String("US")))
            return {QStringLiteral("Poids instable, réessayez (\"%1\")").arg(trame), false};
        const auto poids = _parserPoidsBalance(trame, c.balanceProtocole, c.balancePattern);
        if (!poids) return {QStringLiteral("Trame reçue mais illisible : \"%1\"").arg(trame), false};
        return {QStringLiteral("Poids lu : %1 %2").arg(poids->sql(), c.balanceUnite), true, poids};
    } catch (const std::exception& e) {
        journal::erreur("TicketPrinterService.lireBalance", e);
        return {QStringLiteral("Erreur balance : ") + texteErreur(e), false};
    }
}

// With the default settings, "2012340125007" starts with the prefix "2", has its code at positions
// 2 to 6 ("01234") and its value at positions 7 to 11 ("01250", so 1250). The value is returned as
// a bare integer, with no unit applied.
std::optional<EtiquettePesee> TicketPrinterService::decoderEtiquettePesee(const QString& code,
                                                                          const TicketPrinterConfig& c) {
    if (!c.etiquettePeseeActive) return std::nullopt;
    if (code.size() != 13) return std::nullopt;
    // A leading sign counts among the 13 characters, so 12 digits must then follow it.
    const QStringView corps = (code[0] == u'+' || code[0] == u'-') ? QStringView(code).mid(1) : QStringView(code);
    if (!chiffresAscii(corps)) return std::nullopt;
    if (!code.startsWith(c.etiquettePeseePrefixe)) return std::nullopt;
    // Positions count from 1. Position 7 with length 5 ends at 11 and fits; position 10 with
    // length 5 would end at 14 and is refused.
    const auto tient = [](qint64 position, qint64 longueur) {
        return position >= 1 && longueur >= 0 && position - 1 + longueur <= 13;
    };
    if (!tient(c.etiquettePeseeCodePos, c.etiquettePeseeCodeLongueur) ||
        !tient(c.etiquettePeseeValeurPos, c.etiquettePeseeValeurLongueur))
        return std::nullopt;
    EtiquettePesee e;
    e.code = code.mid(qsizetype(c.etiquettePeseeCodePos - 1), qsizetype(c.etiquettePeseeCodeLongueur));
    const QString valeur =
        code.mid(qsizetype(c.etiquettePeseeValeurPos - 1), qsizetype(c.etiquettePeseeValeurLongueur));
    bool ok = false;
    e.valeur = valeur.toLongLong(&ok);
    // A value length of 0 passes the range test but leaves an empty text, which toLongLong()
    // refuses here.
    if (!ok) return std::nullopt;
    return e;
}

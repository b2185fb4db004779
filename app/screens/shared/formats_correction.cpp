/*
 * Turns amounts, quantities and gap signs into screen texts and reads a typed quantity back,
 * leaving grouping and parsing to shared helpers.
 */
#include "screens/shared/formats_correction.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "screens/shared/stock_regles.h"

namespace correctionecran {

QString nf(const Montant& m, bool signe) {
    const QString t = Formatters::fcfa(m);
    return signe && m > Montant() ? QStringLiteral("+") + t : t;
}

QString nfQ(const Quantite& q) { return texteQuantite(q); }

QString ecartQ(const Quantite& q) { return (q.estNegative() ? QString() : QStringLiteral("+")) + nfQ(q); }

std::optional<Quantite> lireQuantite(const QString& texte) { return lireQuantiteSaisie(texte); }

QString texteSaisie(const Quantite& q) {
    // Rounds thousandths to hundredths, half away from zero: 12345 gives 1235, then "12,35". The
    // sign is taken after rounding, so -4 gives "0" and not "-0".
    const qint64 c = q.enMilliemes() >= 0 ? (q.enMilliemes() + 5) / 10 : (q.enMilliemes() - 5) / 10;
    const qint64 a = c < 0 ? -c : c;
    QString t = (c < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100);
    const qint64 f = a % 100;
    if (f != 0) {
        // The padding keeps 12050 as "12,05"; one trailing zero is then dropped, so 12500 gives
        // "12,5".
        QString d = QStringLiteral("%1").arg(f, 2, 10, QLatin1Char('0'));
        if (d.endsWith(QLatin1Char('0'))) d.chop(1);
        t += QLatin1Char(',') + d;
    }
    return t;
}

QString sensEcart(qint64 signe) {
    return signe < 0 ? QStringLiteral("negatif") : signe > 0 ? QStringLiteral("positif") : QStringLiteral("nul");
}

}  // namespace correctionecran

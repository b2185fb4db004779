/*
 * Turns amounts, quantities, dates, names and telephone digits into display text, and reads
 * quantities and months back. Amounts go through texteMontant, which picks rounding and separator
 * by style and leaves the grouping to grouperPositif; texteQuantite borrows its decimal style by
 * passing hundredths as centimes. The screen style is handed to texteMontantDevise, which changes
 * it to the document style before calling texteMontant again, so the two do not call each other
 * endlessly.
 */
#include "core/utils/formatters.h"

#include "platform/montant.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Keeps the groups of a figure on one line. lireQuantiteSaisie drops it again, so a quantity shown
// on screen can be read back.
const QChar kEspaceFine(0x202F);

QString grouperPositif(quint64 n, QChar separateur) {
    const QString chiffres = QString::number(n);
    QString r;
    r.reserve(chiffres.size() + chiffres.size() / 3);
    for (qsizetype i = 0; i < chiffres.size(); ++i) {
        // A separator goes wherever a multiple of three digits is left: in "12345", three remain
        // at i = 2, which gives "12 345". The test on i keeps one from leading a figure such as
        // "123".
        if (i > 0 && (chiffres.size() - i) % 3 == 0) r += separateur;
        r += chiffres[i];
    }
    return r;
}

// The magnitude without overflow at the smallest 64-bit value.
quint64 valeurAbsolue(qint64 n) { return n < 0 ? quint64(-(n + 1)) + 1 : quint64(n); }

}  // namespace

QString grouperMilliers(qint64 n, QChar separateur) {
    const QString g = grouperPositif(valeurAbsolue(n), separateur);
    return n < 0 ? QStringLiteral("-") + g : g;
}

QString texteMontant(const Montant& m, StyleMontant style, SigneMontant signe) {
    QString t;
    switch (style) {
        case StyleMontant::ecran:
            // The sign mode is not passed on, so the plus of a gap is added once, at the end of
            // this method.
            t = texteMontantDevise(m, StyleMontant::document, QStringLiteral("FCFA"));
            break;
        case StyleMontant::document:
            t = grouperMilliers(m.arrondiUnites(), kEspaceFine);
            break;
        case StyleMontant::decimales: {
            const quint64 a = valeurAbsolue(m.enCentimes());
            // The sign is written apart from the figure, because the whole part alone can lose it:
            // -50 centimes have a whole part of 0 and must still give "-0,5".
            t = (m.estNegatif() ? QStringLiteral("-") : QString()) + grouperPositif(a / 100, kEspaceFine);
            if (a % 100 != 0) {
                // Padding keeps the tenths place: 5 centimes become "05" and show as ",05", while
                // 50 become "50" and show as ",5". One chop is enough, since a remainder of 0 does
                // not get here.
                QString f = QString::number(a % 100).rightJustified(2, u'0');
                if (f.endsWith(u'0')) f.chop(1);
                t += u',' + f;
            }
            break;
        }
        case StyleMontant::ticket:
            // The division drops the fraction instead of rounding: 1999 centimes give "19" here
            // and "20" in the document style.
            t = grouperMilliers(m.enCentimes() / 100, QLatin1Char(' '));
            break;
        case StyleMontant::facture:
            t = grouperMilliers(m.arrondiUnites(), kEspaceFine) + QStringLiteral(",00");
            break;
    }
    // The test is on the exact amount, not on the figure shown: -30 centimes in the document style
    // give "0" without a plus.
    if (signe == SigneMontant::ecart && !m.estNegatif()) t.prepend(u'+');
    return t;
}

QString texteMontantDevise(const Montant& m, StyleMontant style, const QString& devise, SigneMontant signe) {
    const QChar espace = style == StyleMontant::ticket ? QChar(u' ') : QChar(0x00A0);
    if (style == StyleMontant::ecran) style = StyleMontant::document;
    return texteMontant(m, style, signe) + espace + devise;
}

QString texteQuantite(const Quantite& q) {
    const qint64 m = q.enMilliemes();
    // Integer division cuts toward zero, so half a step is added away from zero first: 1235
    // thousandths give 124 hundredths, -1235 give -124, and -4 give 0, which then shows no sign.
    const qint64 centiemes = m >= 0 ? (m + 5) / 10 : (m - 5) / 10;
    return texteMontant(Montant::centimes(centiemes), StyleMontant::decimales);
}

std::optional<Quantite> lireQuantiteSaisie(const QString& texte) {
    QString t;
    t.reserve(texte.size());
    for (const QChar c : texte.trimmed())
        if (c != u' ' && c != QChar(0x00A0) && c != kEspaceFine) t += c == u',' ? QChar(u'.') : c;
    // Commas are points by now, so "1,2.3" arrives as "1.2.3" and fails, while "12," arrives as
    // "12." and passes. A lone sign or point fails too, as each branch needs a digit.
    static const QRegularExpression nombre(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)$)"));
    if (!nombre.match(t).hasMatch()) return std::nullopt;
    return Quantite::lire(t);
}

QString Formatters::moisAnneeActuelAffichage(const QDate& d) {
    return QStringLiteral("%1-%2").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year());
}

QString Formatters::moisAnneeAffichage(const QString& stocke) {
    const QStringList p = stocke.split(QLatin1Char('-'));
    if (p.size() != 2) return stocke;
    return p[1] + QLatin1Char('-') + p[0];
}

QString Formatters::moisAnneeVersStockage(const QString& affiche) {
    const QString t = affiche.trimmed();
    const QStringList p = t.split(QLatin1Char('-'));
    if (p.size() != 2) return t;
    return p[1] + QLatin1Char('-') + p[0];
}

QString Formatters::prenom(const QString& texte) {
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    const QString t = texte.trimmed();
    if (t.isEmpty()) return {};
    QStringList mots = t.split(blancs, Qt::SkipEmptyParts);
    for (QString& m : mots) m = m.left(1).toUpper() + m.mid(1).toLower();
    return mots.join(QLatin1Char(' '));
}

QString Formatters::nomFamille(const QString& texte) { return texte.trimmed().toUpper(); }

QString Formatters::nombre(const Montant& m) { return texteMontant(m, StyleMontant::document); }

QString Formatters::nombreFcfa(const Montant& m) { return fcfa(m); }

QString Formatters::date(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QString Formatters::dateHeure(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

QString Formatters::fcfa(const Montant& m) { return texteMontant(m, StyleMontant::ecran); }

QString grouperParDeux(const QString& chiffres) {
    QString r;
    r.reserve(chiffres.size() + chiffres.size() / 2);
    // With an odd count the last digit stands alone, because mid stops at the end of the text.
    for (qsizetype i = 0; i < chiffres.size(); i += 2) {
        if (i > 0) r += QLatin1Char(' ');
        r += chiffres.mid(i, 2);
    }
    return r;
}

QString formatTelephoneAffichage(const QString& texte) {
    QString chiffres;
    for (const QChar c : texte)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) chiffres += c;
    return grouperParDeux(chiffres);
}

// Neither replacement produces the character the other looks for, so nothing is doubled twice: one
// quote and one backslash come out as two of each.
QString sqlEscape(const QString& texte) {
    QString r = texte;
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

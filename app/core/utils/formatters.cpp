#include "core/utils/formatters.h"

#include "platform/montant.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// The French currency layout, assembled here so that the bytes never depend on the locale data of the
// machine: groups split by U+202F, U+00A0 before the symbol.
QString texteFcfaEntier(qint64 entier) {
    QString chiffres = QString::number(entier < 0 ? -entier : entier);
    QString groupe;
    for (qsizetype i = 0; i < chiffres.size(); ++i) {
        if (i > 0 && (chiffres.size() - i) % 3 == 0) groupe += QChar(0x202F);
        groupe += chiffres[i];
    }
    return (entier < 0 ? QStringLiteral("-") : QString()) + groupe + QChar(0x00A0) + QStringLiteral("FCFA");
}

}  // namespace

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

QString Formatters::nombre(const Montant& m) {
    return QLocale(QLocale::French, QLocale::France).toString(qlonglong(m.arrondiUnites()));
}

QString Formatters::nombreFcfa(const Montant& m) { return nombre(m) + QStringLiteral(" FCFA"); }

QString Formatters::date(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

QString Formatters::dateHeure(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

QString Formatters::montant(double valeur) { return texteFcfaEntier(static_cast<qint64>(std::round(valeur))); }

QString Formatters::fcfa(const Montant& m) { return texteFcfaEntier(m.arrondiUnites()); }

QString grouperParDeux(const QString& chiffres) {
    QString r;
    r.reserve(chiffres.size() + chiffres.size() / 2);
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

QString sqlEscape(const QString& texte) {
    QString r = texte;
    r.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return r;
}

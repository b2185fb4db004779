/*
 * Rebuilds a field's text from the ASCII digits of the new value, so separators already in it drop
 * out before the digits are grouped again. An amount that cannot be kept gives back the old value
 * whole, while a telephone number is cut.
 */
#include "core/utils/filtres_saisie.h"

#include "core/utils/formatters.h"

namespace {

QString chiffresSeuls(const QString& t) {
    QString r;
    r.reserve(t.size());
    for (const QChar c : t)
        if (c.isDigit() && c.unicode() < 128) r += c;
    return r;
}

}  // namespace

ValeurSaisie MontantFormatter::filtrer(const ValeurSaisie& ancienne, const ValeurSaisie& nouvelle) const {
    const QString chiffres = chiffresSeuls(nouvelle.texte);
    if (chiffres.isEmpty()) return {QString(), 0};
    bool ok = false;
    const qint64 n = chiffres.toLongLong(&ok);
    if (!ok) return ancienne;
    // Leading zeros do not count, as the size is taken after conversion: with a limit of 3, "0012"
    // is accepted and becomes "12".
    if (chiffres_ > 0 && QString::number(n).size() > chiffres_) return ancienne;
    const QString t = grouperMilliers(n, QLatin1Char(' '));
    return {t, int(t.size())};
}

ValeurSaisie TelephoneInputFormatter::filtrer(const ValeurSaisie&, const ValeurSaisie& nouvelle) const {
    QString chiffres = chiffresSeuls(nouvelle.texte);
    if (pays_ && chiffres.size() > pays_->nbChiffres) chiffres.truncate(pays_->nbChiffres);
    const QString t = grouperParDeux(chiffres);
    return {t, int(t.size())};
}

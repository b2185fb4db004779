/*
 * Converts between text, doubles and scaled integers, and does the rounded arithmetic of amounts,
 * quantities and percentages. The exact readers differ only in how they prepare the text: each
 * then goes through `lireNombre`, which alone decides what a number is and whether it fits.
 * Products and quotients are formed in 128 bits and rounded once by `quotientArrondi`, so no
 * intermediate result overflows 64 bits. Doubles appear only in the `depuisDouble` entries, in
 * `lireReel` and in the scientific notation fallback of `lireDecimal`.
 */
#include "platform/montant.h"

#include <algorithm>
#include <cmath>

namespace {

// A plain decimal number, "." as point, an optional sign, scaled by 10^decimales and rounded half away
// from zero on the digits beyond; nothing for anything else or a number too large.
std::optional<int64_t> lireNombre(const QString& t, int decimales) {
    if (t.isEmpty()) return std::nullopt;
    bool negatif = false;
    int i = 0;
    if (t[0] == u'-' || t[0] == u'+') {
        negatif = t[0] == u'-';
        i = 1;
    }
    int64_t echelle = 1;
    for (int k = 0; k < decimales; ++k) echelle *= 10;
    int64_t entier = 0;
    int64_t fraction = 0;
    int chiffresFraction = 0;
    bool chiffre = false;
    bool point = false;
    bool arrondiHaut = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        chiffre = true;
        const int d = c.unicode() - '0';
        if (!point) {
            // Checks before multiplying that the new whole part times the scale still fits in 64
            // bits. The decimals are not counted yet, hence the second check on `v`.
            if (entier > (INT64_MAX / echelle - d) / 10) return std::nullopt;
            entier = entier * 10 + d;
        } else if (chiffresFraction < decimales) {
            fraction = fraction * 10 + d;
            ++chiffresFraction;
        } else if (chiffresFraction == decimales) {
            // Only the first digit beyond the kept ones decides; moving the counter past
            // `decimales` makes later digits ignored, though they must still be digits. With two
            // decimals, "1.2349" gives 123 and "1.005" gives 101.
            arrondiHaut = d >= 5;
            ++chiffresFraction;
        }
    }
    // Refuses a lone sign or point, while ".5" and "5." both read.
    if (!chiffre) return std::nullopt;
    // Pads missing decimals: "1.5" with two decimals has a fraction of 5, which becomes 50.
    for (int k = std::min(chiffresFraction, decimales); k < decimales; ++k) fraction *= 10;
    // Rounding up carries into the whole part by plain addition: "1.999" gives 100 + 99 + 1 = 200.
    // With two decimals the largest value read is 92233720368547758.07; one hundredth more is
    // refused below.
    const __int128 v = __int128(entier) * echelle + fraction + (arrondiHaut ? 1 : 0);
    if (v > INT64_MAX) return std::nullopt;
    return int64_t(negatif ? -v : v);
}

std::optional<Montant> enMontant(std::optional<int64_t> c) {
    if (!c) return std::nullopt;
    return Montant::centimes(*c);
}

bool estBlanc(QChar c) { return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F); }

// Reads a decimal text into an integer scaled by 10^decimales, rounding half away from zero on the
// digits beyond. Accepts blanks as group separators and "," as decimal point.
std::optional<int64_t> lireDecimal(const QString& texte, int decimales) {
    QString t = texte.trimmed();
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.replace(u',', u'.');
    if (const auto v = lireNombre(t, decimales)) return v;
    // Scientific notation as some drivers print doubles: fall back on the double reader.
    if (!t.contains(u'e', Qt::CaseInsensitive)) return std::nullopt;
    bool ok = false;
    // Starts again from the original text: "1.5e3" with two decimals gives 150000. The bound
    // tested next stays under 2^63, about 9.22e18, so that `llround` fits.
    const double d = texte.trimmed().toDouble(&ok) * std::pow(10.0, decimales);
    if (!ok || !std::isfinite(d) || std::abs(d) >= 9.2e18) return std::nullopt;
    return int64_t(std::llround(d));
}

QString ecrireDecimal(int64_t v, int decimales, bool complet) {
    int64_t echelle = 1;
    for (int k = 0; k < decimales; ++k) echelle *= 10;
    const bool negatif = v < 0;
    // Adding 1 before negating keeps the lowest int64_t valid, since its magnitude has no positive
    // int64_t.
    const uint64_t a = negatif ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    const uint64_t e = a / uint64_t(echelle);
    uint64_t f = a % uint64_t(echelle);
    QString s = negatif ? QStringLiteral("-") : QString();
    s += QString::number(e);
    if (complet) {
        s += u'.' + QString::number(f).rightJustified(decimales, u'0');
    } else if (f != 0) {
        // The zeros on the left matter: 1205 hundredths leave 5, written "05", so the text is
        // "12.05" and not "12.5". Zeros on the right are then cut: 1250 gives "12.5".
        QString frac = QString::number(f).rightJustified(decimales, u'0');
        while (frac.endsWith(u'0')) frac.chop(1);
        s += u'.' + frac;
    }
    return s;
}

__int128 quotientArrondi(__int128 n, __int128 d) {
    const bool negatif = (n < 0) != (d < 0);
    __int128 an = n < 0 ? -n : n;
    const __int128 ad = d < 0 ? -d : d;
    // Half the divisor is added to the magnitude before the truncating division, and the sign is
    // put back afterwards: 7 / 2 gives (7 + 1) / 2 = 4, and -7 / 2 gives -4. `d` must not be 0.
    __int128 q = (an + ad / 2) / ad;
    return negatif ? -q : q;
}

int64_t arrondiDivision(__int128 n, int64_t d) { return int64_t(quotientArrondi(n, d)); }

QString entierTexte(__int128 v) {
    if (v == 0) return QStringLiteral("0");
    const bool negatif = v < 0;
    QString s;
    // Takes digits from the right, negating each remainder instead of `v` itself.
    for (; v != 0; v /= 10) s.prepend(QChar(u'0' + int(negatif ? -(v % 10) : v % 10)));
    return negatif ? QStringLiteral("-") + s : s;
}

// A typed percentage keeps nine decimals: its fraction of the whole is m / 10^11.
constexpr int kDecimalesPourcentage = 9;
constexpr int64_t kDenominateurPourcentage = 100'000'000'000;

}  // namespace

Montant Montant::depuisDouble(double v) { return centimes(int64_t(std::llround(v * 100.0))); }

std::optional<Montant> Montant::lire(const QString& texte) {
    const auto v = lireDecimal(texte, 2);
    if (!v) return std::nullopt;
    return centimes(*v);
}

Montant Montant::lireChiffres(const QString& texte) {
    QString chiffres;
    chiffres.reserve(texte.size());
    for (const QChar c : texte)
        if (c >= u'0' && c <= u'9') chiffres += c;
    // Signs and separators are gone by now: "-5" reads as 5 and "12,50" as 1250. Too many digits
    // give 0.
    return enMontant(lireNombre(chiffres, 2)).value_or(Montant());
}

std::optional<Montant> Montant::lireSaisie(const QString& texte) {
    QString t;
    t.reserve(texte.size());
    for (const QChar c : texte)
        if (!estBlanc(c) && !c.isSpace()) t += c == u',' ? QChar(u'.') : c;
    // Letters were kept on purpose of the check here: "12a" gives nothing, where `lireChiffres`
    // would read 12.
    return enMontant(lireNombre(t, 2));
}

Montant Montant::lireChiffresDecimaux(const QString& texte) {
    QString t;
    t.reserve(texte.size());
    for (const QChar c : texte)
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',') t += c == u',' ? QChar(u'.') : c;
    // Two separators leave two points, which do not read: "1.234,50" gives 0.
    return enMontant(lireNombre(t, 2)).value_or(Montant());
}

std::optional<Montant> Montant::lireDecimalVirgule(const QString& texte) {
    QString t = texte.trimmed();
    t.replace(u',', u'.');
    return enMontant(lireNombre(t, 2));
}

std::optional<Montant> Montant::lireDecimalPoint(const QString& texte) {
    const QString t = texte.trimmed();
    // These forms would pass `lireNombre`, so they are excluded first. A comma is not converted
    // either: "12,5" gives nothing.
    if (t.startsWith(u'.') || t.endsWith(u'.') || t.startsWith(u'-') || t.startsWith(u'+')) return std::nullopt;
    return enMontant(lireNombre(t, 2));
}

int64_t Montant::arrondiUnites() const { return arrondiDivision(c_, 100); }
QString Montant::sql() const { return ecrireDecimal(c_, 2, true); }
QString Montant::texte() const { return ecrireDecimal(c_, 2, false); }

Montant Montant::operator*(const Quantite& q) const {
    // Hundredths times thousandths, brought back to hundredths: 12.50 × 1.5 is 1250 × 1500 / 1000
    // = 1875, or 18.75.
    return centimes(arrondiDivision(__int128(c_) * q.enMilliemes(), 1000));
}

Montant Montant::operator/(const Quantite& q) const {
    // The factor 1000 cancels the quantity's scale: 10.00 ÷ 3 is 1000 × 1000 / 3000, rounded to
    // 333, or 3.33.
    return centimes(arrondiDivision(__int128(c_) * 1000, q.enMilliemes()));
}

Quantite Quantite::depuisDouble(double v) { return milliemes(int64_t(std::llround(v * 1000.0))); }

std::optional<Quantite> Quantite::lire(const QString& texte) {
    const auto v = lireDecimal(texte, 3);
    if (!v) return std::nullopt;
    return milliemes(*v);
}

std::optional<Quantite> Quantite::lireDecimalVirgule(const QString& texte) {
    QString t = texte.trimmed();
    t.replace(u',', u'.');
    const auto v = lireNombre(t, 3);
    if (!v) return std::nullopt;
    return milliemes(*v);
}

std::optional<double> lireReel(const QString& texte) {
    QString t = texte.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

Quantite Quantite::operator*(const Quantite& o) const { return milliemes(arrondiDivision(__int128(m_) * o.m_, 1000)); }

Quantite Quantite::operator/(const Quantite& o) const { return milliemes(arrondiDivision(__int128(m_) * 1000, o.m_)); }

QString Quantite::sql() const { return ecrireDecimal(m_, 3, true); }
QString Quantite::texte() const { return ecrireDecimal(m_, 3, false); }

std::optional<Pourcentage> Pourcentage::lire(const QString& texte) {
    QString t = texte.trimmed();
    t.replace(u',', u'.');
    const auto m = lireNombre(t, kDecimalesPourcentage);
    if (!m) return std::nullopt;
    return fraction(*m, kDenominateurPourcentage);
}

Pourcentage Pourcentage::depuisDouble(double p) {
    const double m = p * 1e9;
    if (!std::isfinite(m) || std::abs(m) >= 9.2e18) return {};
    return fraction(int64_t(std::llround(m)), kDenominateurPourcentage);
}

Pourcentage Pourcentage::part(Montant partie, Montant tout) {
    // Also keeps the denominator above 0, which `estEntier`, `de` and the comparison rely on.
    if (tout <= Montant()) return {};
    return fraction(partie.enCentimes(), tout.enCentimes());
}

bool Pourcentage::estEntier() const { return __int128(num_) * 100 % den_ == 0; }

QString Pourcentage::texte() const {
    if (estEntier()) return entierTexte(__int128(num_) * 100 / den_);
    const __int128 centiemes = quotientArrondi(__int128(num_) * 10'000, den_);
    const __int128 a = centiemes < 0 ? -centiemes : centiemes;
    const QString decimales = entierTexte(a % 100).rightJustified(2, u'0');
    // The sign is written apart because the whole part can be 0: -50 hundredths of a percent give
    // "-0.50".
    return (centiemes < 0 ? QStringLiteral("-") : QString()) + entierTexte(a / 100) + u'.' + decimales;
}

Montant Pourcentage::de(Montant m) const {
    // The 100 in the divisor turns hundredths into whole units within the same rounding: 10 % of
    // 1255.00 is 125.5, so 126.
    return Montant::unites(int64_t(quotientArrondi(__int128(m.enCentimes()) * num_, __int128(den_) * 100)));
}

std::strong_ordering Pourcentage::operator<=>(const Pourcentage& o) const {
    // Cross products compare without dividing, and keep the order because both denominators are
    // positive. 1/2 and 50/100 come out equal although their fields differ.
    return __int128(num_) * o.den_ <=> __int128(o.num_) * den_;
}

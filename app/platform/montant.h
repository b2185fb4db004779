#pragma once
// Exact money and quantities. The tables keep amounts with two decimals and quantities with three;
// both are held as whole numbers of hundredths / thousandths, never as floating point.

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

class Quantite;
class Pourcentage;

class Montant {
public:
    constexpr Montant() = default;
    static constexpr Montant centimes(int64_t c) {
        Montant m;
        m.c_ = c;
        return m;
    }
    static constexpr Montant unites(int64_t u) { return centimes(u * 100); }
    // Rounded half away from zero to the hundredth (input from a user or a computation).
    static Montant depuisDouble(double v);
    // Database or user text: "1234", "1234.5", "-3.25", "1 234,50"; nothing when it does not read.
    static std::optional<Montant> lire(const QString& texte);
    // As `lire`, 0 when it does not read (models parse with a default of 0).
    static Montant lireOuZero(const QString& texte) { return lire(texte).value_or(Montant()); }

    // The readings of typed amounts. A number beyond what an amount can hold does not read.
    // Fields filtered to digits (expenses, deposits, closing counts, supplier payments, pay, the credit
    // notes' and exchanges' parts): every non-digit dropped; 0 when no digit is left. "1.500" is 1500.
    static Montant lireChiffres(const QString& texte);
    // The till's fields and every field with no reading of its own: blanks dropped (also U+00A0 and
    // U+202F), "," read as ".", an optional sign; nothing when the rest is not a decimal number.
    static std::optional<Montant> lireSaisie(const QString& texte);
    static Montant lireSaisieCaisse(const QString& texte) { return lireSaisie(texte).value_or(Montant()); }
    // The payment parts of the till and of the cashing-in: every character but digits, "," and "."
    // dropped, "," read as "."; 0 when the rest is not a decimal number.
    static Montant lireChiffresDecimaux(const QString& texte);
    // Credit notes and the cashing-in's discount: the trimmed text with "," read as "." (a blank inside
    // does not read); nothing when it is not a decimal number.
    static std::optional<Montant> lireDecimalVirgule(const QString& texte);
    // Supplier debts: the trimmed text as digits, optionally a point and decimals; nothing otherwise.
    static std::optional<Montant> lireDecimalPoint(const QString& texte);

    // The largest amount a DECIMAL(precision, 2) column stores: 10^(precision − 2) − 0.01.
    static constexpr Montant maximumColonne(int precision) {
        int64_t c = 1;
        for (int k = 0; k < precision; ++k) c *= 10;
        return centimes(c - 1);
    }

    constexpr int64_t enCentimes() const { return c_; }
    double enDouble() const { return double(c_) / 100.0; }
    // Whole units, rounded half away from zero.
    int64_t arrondiUnites() const;
    // "1234.50": the SQL literal and the form stored in DECIMAL(…,2) columns.
    QString sql() const;
    // "1234" when whole, else "1234.5" / "1234.25" (no grouping).
    QString texte() const;

    constexpr bool estNul() const { return c_ == 0; }
    constexpr bool estNegatif() const { return c_ < 0; }
    constexpr Montant abs() const { return centimes(c_ < 0 ? -c_ : c_); }

    constexpr Montant operator-() const { return centimes(-c_); }
    constexpr Montant operator+(Montant o) const { return centimes(c_ + o.c_); }
    constexpr Montant operator-(Montant o) const { return centimes(c_ - o.c_); }
    constexpr Montant& operator+=(Montant o) {
        c_ += o.c_;
        return *this;
    }
    constexpr Montant& operator-=(Montant o) {
        c_ -= o.c_;
        return *this;
    }
    constexpr Montant operator*(int64_t n) const { return centimes(c_ * n); }
    // Amount × quantity, rounded half away from zero to the hundredth.
    Montant operator*(const Quantite& q) const;
    // Amount ÷ quantity (a crate's price per unit), rounded half away from zero to the hundredth; q ≠ 0.
    Montant operator/(const Quantite& q) const;
    constexpr auto operator<=>(const Montant&) const = default;

private:
    int64_t c_ = 0;
};

class Quantite {
public:
    constexpr Quantite() = default;
    static constexpr Quantite milliemes(int64_t m) {
        Quantite q;
        q.m_ = m;
        return q;
    }
    static constexpr Quantite entiere(int64_t n) { return milliemes(n * 1000); }
    static Quantite depuisDouble(double v);
    static std::optional<Quantite> lire(const QString& texte);
    // A typed quantity as `Montant::lireDecimalVirgule` reads an amount: the trimmed text with "," read
    // as "." (a blank inside does not read); nothing when it is not a decimal number.
    static std::optional<Quantite> lireDecimalVirgule(const QString& texte);
    static Quantite lireOuZero(const QString& texte) { return lire(texte).value_or(Quantite()); }
    // The largest quantity a DECIMAL(precision, 3) column stores: 10^(precision − 3) − 0.001.
    static constexpr Quantite maximumColonne(int precision) {
        int64_t m = 1;
        for (int k = 0; k < precision; ++k) m *= 10;
        return milliemes(m - 1);
    }

    constexpr int64_t enMilliemes() const { return m_; }
    double enDouble() const { return double(m_) / 1000.0; }
    constexpr bool estEntiere() const { return m_ % 1000 == 0; }
    // "12.500": the SQL literal.
    QString sql() const;
    // "12" when whole, else the shortest of "12.5" / "12.25" / "12.125".
    QString texte() const;

    constexpr bool estNulle() const { return m_ == 0; }
    constexpr bool estNegative() const { return m_ < 0; }
    constexpr Quantite operator-() const { return milliemes(-m_); }
    constexpr Quantite operator+(Quantite o) const { return milliemes(m_ + o.m_); }
    constexpr Quantite operator-(Quantite o) const { return milliemes(m_ - o.m_); }
    constexpr Quantite& operator+=(Quantite o) {
        m_ += o.m_;
        return *this;
    }
    constexpr Quantite& operator-=(Quantite o) {
        m_ -= o.m_;
        return *this;
    }
    constexpr Quantite operator*(int64_t n) const { return milliemes(m_ * n); }
    // Quantity × quantity (crates × units per crate) and quantity ÷ quantity (units in crates), each
    // rounded half away from zero to the thousandth; the divisor is not 0.
    Quantite operator*(const Quantite& o) const;
    Quantite operator/(const Quantite& o) const;
    constexpr auto operator<=>(const Quantite&) const = default;

private:
    int64_t m_ = 0;
};

// A typed decimal number kept as a real (settings, thresholds, quantities of the stock forms): the
// trimmed text with "," read as "."; nothing when it is not a finite number.
std::optional<double> lireReel(const QString& texte);

// A percentage held exactly, as the fraction of the whole it stands for (50 % is 1/2): typed by a
// cashier as a decimal, or the share one amount is of another. A discount thus turns from percent to
// FCFA and back with a single rounding, at the end.
class Pourcentage {
public:
    constexpr Pourcentage() = default;
    static constexpr Pourcentage cent() { return fraction(1, 1); }
    // The trimmed text with "," read as ".": an optional sign, digits, at most one point (a blank inside
    // does not read); decimals beyond the ninth are rounded half away from zero. Nothing otherwise.
    static std::optional<Pourcentage> lire(const QString& texte);
    // A percentage stored as a real (the shop's default discount), to the ninth decimal.
    static Pourcentage depuisDouble(double p);
    // What `partie` is of `tout`, without upper limit; 0 when `tout` is not above 0.
    static Pourcentage part(Montant partie, Montant tout);

    constexpr bool estPositif() const { return num_ > 0; }
    // Whole as it stands, before any rounding: 1 234 of 12 345 (9.9959… %) is not.
    bool estEntier() const;
    // No decimals when whole, else exactly two, rounded half away from zero: "5", "2.50", "33.33",
    // and "10.00" for 1 234 of 12 345 (the check looks at the exact value).
    QString texte() const;
    // This share of `m`, rounded once, half away from zero, to whole units.
    Montant de(Montant m) const;

    bool operator==(const Pourcentage& o) const { return (*this <=> o) == 0; }
    std::strong_ordering operator<=>(const Pourcentage& o) const;

private:
    static constexpr Pourcentage fraction(int64_t num, int64_t den) {
        Pourcentage p;
        p.num_ = num;
        p.den_ = den;
        return p;
    }
    int64_t num_ = 0;
    int64_t den_ = 1;  // always above 0
};

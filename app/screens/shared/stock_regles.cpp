/*
 * Holds the display and classification rules of stock: quantities and percentages become text, a
 * product is compared with its alert threshold, and list columns are shown, hidden and measured.
 * The three stock classes read the shop stock alone, two of them through `seuil`. For the columns,
 * `largeurTableau` relies on `colonneAffichee`, which in turn asks `cleMasquage` for the hiding
 * key.
 */
#include "screens/shared/stock_regles.h"

#include "core/utils/formatters.h"

#include <QSet>

#include <array>
#include <cstdlib>

namespace stockecran {

namespace {

// Rounds half away from zero. C++ division truncates toward zero, so a negative value is made
// positive first: with d = 100, 3150 gives 32 and -3150 gives -32.
qint64 arrondiDivision(qint64 v, qint64 d) { return v >= 0 ? (v + d / 2) / d : -((-v + d / 2) / d); }

}  // namespace

QString fmtQ(const Quantite& q) {
    const qint64 m = q.enMilliemes();
    if (m % 1000 == 0) return QString::number(m / 1000);
    const qint64 dixiemes = arrondiDivision(m, 100);
    // The sign is written apart from the digits because a whole part of 0 would lose it: -500
    // thousandths is -5 tenths, written "-0.5". A value that is not whole may still end in ".0",
    // as 1960 thousandths gives "2.0".
    const qint64 a = std::llabs(dixiemes);
    return QStringLiteral("%1%2.%3").arg(dixiemes < 0 ? QStringLiteral("-") : QString()).arg(a / 10).arg(a % 10);
}

QString fmtQ(double v) { return fmtQ(Quantite::depuisDouble(v)); }

QString quantiteEtUnite(const Quantite& q, const QString& unite) {
    const QString nombre = fmtQ(q);
    const QString u = unite.trimmed();
    if (u.isEmpty()) return nombre;
    static const QSet<QString> abreviations{QStringLiteral("kg"), QStringLiteral("g"),  QStringLiteral("l"),
                                            QStringLiteral("cl"), QStringLiteral("ml"), QStringLiteral("m")};
    // The plural starts at 2 in either direction, so 1.5 and -1.5 keep the singular.
    const bool pluriel = q >= Quantite::entiere(2) || q <= Quantite::entiere(-2);
    const QChar fin = u.back().toLower();
    // Units of several words or ending in a point are also left as written, since an added s would
    // reach only the last word or follow the point.
    const bool invariable = abreviations.contains(u.toLower()) || u.contains(QLatin1Char(' ')) ||
                            fin == QLatin1Char('s') || fin == QLatin1Char('x') || fin == QLatin1Char('z') ||
                            u.endsWith(QLatin1Char('.'));
    return nombre + QLatin1Char(' ') + (pluriel && !invariable ? u + QLatin1Char('s') : u);
}

QString pourcentage(double v) {
    QString t = QString::number(v, 'f', 1);
    // A small negative such as -0.04 is rounded to "-0.0"; the sign is dropped.
    if (t == QLatin1String("-0.0")) t = QStringLiteral("0.0");
    return t + QStringLiteral(" %");
}

Quantite seuil(const StockProduit& p, double seuilDefaut) {
    return p.stockMinimum > Quantite() ? p.stockMinimum : Quantite::depuisDouble(seuilDefaut);
}

// A stock equal to the threshold is in alert, which makes this the exact opposite of `estEnStock`.
// With a threshold of 5, a stock of 5 is in alert and 6 is in stock.
bool estEnAlerte(const StockProduit& p, double seuilDefaut) { return p.stockActuel <= seuil(p, seuilDefaut); }

bool estEnRuptureTotale(const StockProduit& p) { return p.stockActuel <= Quantite(); }

bool estEnStock(const StockProduit& p, double seuilDefaut) { return p.stockActuel > seuil(p, seuilDefaut); }

int largeurColonne(ColonneListe c) {
    // Indexed by the enum's value, so the order must follow ColonneListe. A width left out would
    // compile and give 0.
    static constexpr std::array<int, kNbColonnesListe> largeurs{60, 120, 290, 80, 130, 80, 80,
                                                                80, 90,  80,  95, 72,  65, 68};
    return largeurs[std::size_t(c)];
}

QString cleMasquage(ColonneListe c) {
    switch (c) {
        case ColonneListe::codeBarre:
            return QStringLiteral("code_barre");
        case ColonneListe::qteCasier:
            return QStringLiteral("qte_casier");
        case ColonneListe::categorie:
            return QStringLiteral("categorie");
        case ColonneListe::stockTotal:
            return QStringLiteral("stock_total");
        case ColonneListe::consignation:
            return QStringLiteral("consignation");
        case ColonneListe::prixAchat:
            return QStringLiteral("pa");
        case ColonneListe::decouvert:
            return QStringLiteral("decouvert");
        case ColonneListe::poids:
            return QStringLiteral("poids");
        default:
            return {};
    }
}

bool colonneAffichee(ColonneListe c, const InterrupteursListe& i, const QSet<QString>& masquees) {
    const QString cle = cleMasquage(c);
    // A hidden key wins over the switches below. Columns without a key skip the lookup, so an
    // empty string in `masquees` hides nothing.
    if (!cle.isEmpty() && masquees.contains(cle)) return false;
    switch (c) {
        case ColonneListe::qteCasier:
            return i.casier;
        case ColonneListe::magasin:
        case ColonneListe::stockTotal:
            return i.magasin;
        case ColonneListe::poids:
            return i.balance;
        default:
            return true;
    }
}

// With the default switches and nothing hidden, the two warehouse columns and the weight are left
// out: 1390 - 80 - 80 - 65 = 1165.
int largeurTableau(const InterrupteursListe& i, const QSet<QString>& masquees) {
    int w = 0;
    for (int c = 0; c < kNbColonnesListe; ++c)
        if (colonneAffichee(ColonneListe(c), i, masquees)) w += largeurColonne(ColonneListe(c));
    return w;
}

}  // namespace stockecran

/*
 * Turns the clock, the statistics rows and their amounts into the periods, numbers, labels and
 * colours the statistics screens show, with no widget involved. PeriodeEtat alone holds state
 * between calls, taking preset ranges from rangeForPresetStats and custom ones from its caller.
 * The trend functions all end in tendance, and barresCa builds on _groupByWeek, _weekNum and
 * pasEtiquettes. Ratios of amounts are taken only over a positive divisor, so a period without
 * sales gives no badge, a zero share or a dash.
 */
#include "screens/statistiques/statistiques_etat.h"

#include "core/theme/app_theme.h"
#include "core/utils/horloge.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <tuple>

std::pair<QDate, QDate> rangeForPresetStats(PresetPeriode p, const Horloge& horloge) {
    const QDate auj = horloge.aujourdhui();
    switch (p) {
        case PresetPeriode::week:
            // dayOfWeek() is 1 on Monday, so a Wednesday (3) goes back two days and a Monday stays
            // put.
            return {auj.addDays(-(auj.dayOfWeek() - 1)), auj};
        case PresetPeriode::month:
            return {QDate(auj.year(), auj.month(), 1), auj};
        case PresetPeriode::year:
            return {QDate(auj.year(), 1, 1), auj};
        case PresetPeriode::today:
        case PresetPeriode::custom:
            break;
    }
    return {auj, auj};
}

namespace statsregles {

namespace {
const QLocale& francais() {
    static const QLocale l(QLocale::French, QLocale::France);
    return l;
}
}  // namespace

QString textePeriode(const QDate& debut, const QDate& fin) {
    const QString d = francais().toString(debut, QStringLiteral("d MMM"));
    if (debut == fin) return d;
    return d + QStringLiteral(" – ") + francais().toString(fin, QStringLiteral("d MMM"));
}

// Keeps a reference to the clock, which must outlive this object; the range set here must match
// the default of preset_.
PeriodeEtat::PeriodeEtat(const Horloge& horloge) : horloge_(horloge) {
    std::tie(debut_, fin_) = rangeForPresetStats(PresetPeriode::month, horloge_);
}

// Reads the clock again, so choosing the same preset after midnight moves the end to the new day.
bool PeriodeEtat::appliquerPreset(PresetPeriode p) {
    if (p == PresetPeriode::custom) return false;
    preset_ = p;
    std::tie(debut_, fin_) = rangeForPresetStats(p, horloge_);
    return true;
}

// Accepts the two days in either order, so debut_ is never after fin_.
void PeriodeEtat::choisirPlage(const QDate& debut, const QDate& fin) {
    preset_ = PresetPeriode::custom;
    debut_ = std::min(debut, fin);
    fin_ = std::max(debut, fin);
}

// 150 against 120 gives +25. The negated test also turns away a NaN, which `precedent <= 0` would
// let through.
std::optional<Tendance> tendance(double courant, double precedent) {
    if (!(precedent > 0)) return std::nullopt;
    const double pct = (courant - precedent) / precedent * 100.0;
    return Tendance{pct, pct >= 0};
}

std::optional<Tendance> tendanceCa(const StatKpis& k) {
    return tendance(k.caTtc.enDouble(), k.caTtcPrecedent.enDouble());
}

std::optional<Tendance> tendancePanier(const StatKpis& k) {
    // The exact quotients, not the rounded baskets: a rounding must not make a badge.
    const double courant = k.nbVentes < 1 ? 0.0 : k.caTtc.enDouble() / double(k.nbVentes);
    const double precedent = k.nbVentesPrecedent < 1 ? 0.0 : k.caTtcPrecedent.enDouble() / double(k.nbVentesPrecedent);
    return tendance(courant, precedent);
}

std::optional<Tendance> tendanceNbVentes(const StatKpis& k) {
    if (k.nbVentesPrecedent < 1) return std::nullopt;
    return tendance(double(k.nbVentes), double(k.nbVentesPrecedent));
}

// A fall brings its own minus sign from pourcent1; one of -0.04 % rounds to "0.0%" with no sign.
QString texteTendance(const Tendance& t) {
    return (t.hausse ? QStringLiteral("+") : QString()) + pourcent1(t.pourcentage) + QLatin1Char('%');
}

QString pourcent1(double v) {
    const double r = std::round(v * 10.0) / 10.0;
    return QString::number(r == 0 ? 0.0 : r, 'f', 1);  // never "-0.0"
}

double part(const Montant& montant, const Montant& total) {
    if (!(total > Montant())) return 0;
    return montant.enDouble() / total.enDouble();
}

Montant totalModes(const QList<StatModePaiement>& modes) {
    Montant t;
    for (const StatModePaiement& m : modes) t += m.montant;
    return t;
}

qint64 nbModes(const QList<StatModePaiement>& modes) {
    qint64 n = 0;
    for (const StatModePaiement& m : modes) n += m.nb;
    return n;
}

// The threshold applies before rounding: 7.9 % gets no label, although it would round to 8.
QString etiquettePart(double p) {
    if (p * 100.0 < 8.0) return {};
    return QString::number(std::lround(p * 100.0)) + QLatin1Char('%');
}

QList<int> positionsCourbe(int n) {
    QList<int> pos;
    if (n <= 30) {
        for (int i = 0; i < n; ++i) pos.append(i);
        return pos;
    }
    // For 60 rows the step is 3: positions 0 to 57, then 59 is added so that the curve ends on the
    // last row.
    const int pas = n / 30 + 1;
    for (int i = 0; i < n; i += pas) pos.append(i);
    if (pos.last() != n - 1) pos.append(n - 1);
    return pos;
}

// Integer ceiling: 31 points with par 6 give 36 / 6 = 6. `par` must be above 0.
int pasEtiquettes(int points, int par) { return std::max(1, (points + par - 1) / par); }

QString etiquetteCourbe(const QDate& jour, int points) {
    if (points > 10) return QStringLiteral("%1/%2").arg(jour.day()).arg(jour.month());
    return francais().toString(jour, QStringLiteral("ddd"));
}

double pasGrille(double maxi) { return maxi > 0 ? maxi / 4.0 : 1.0; }

// Counts blocks of seven days from 1 January, not calendar weeks: 1 to 7 January give 0, 8 January
// gives 1.
int _weekNum(const QDate& jour) { return int(QDate(jour.year(), 1, 1).daysTo(jour) / 7); }

QList<StatCaveJour> _groupByWeek(const QList<StatCaveJour>& jours) {
    QList<StatCaveJour> groupes;
    // Maps a week number to a position in groupes, which stays valid when append moves the
    // elements.
    QHash<int, qsizetype> indice;
    for (const StatCaveJour& j : jours) {
        const int s = _weekNum(j.jour);
        auto it = indice.constFind(s);
        if (it == indice.constEnd()) {
            indice.insert(s, groupes.size());
            groupes.append({j.jour, j.nbVentes, j.caTtc, j.caPaye, {}, {}});
            continue;
        }
        StatCaveJour& g = groupes[*it];
        g.nbVentes += j.nbVentes;
        g.caTtc += j.caTtc;
        g.caPaye += j.caPaye;
    }
    return groupes;
}

BarresCa barresCa(const QList<StatCaveJour>& jours) {
    BarresCa b;
    // The width and label step below use the count after grouping: the 31 days of March 2025 fall
    // in weeks 8 to 12, so 5 bars of 20 px, each labelled.
    b.hebdo = jours.size() > 30;
    b.barres = b.hebdo ? _groupByWeek(jours) : jours;
    const int n = int(b.barres.size());
    b.largeur = n > 30 ? 6 : n > 10 ? 10 : 20;
    b.pas = pasEtiquettes(n, 6);
    for (const StatCaveJour& j : b.barres)
        b.etiquettes.append(b.hebdo ? QStringLiteral("S%1").arg(_weekNum(j.jour))
                                    : QStringLiteral("%1/%2").arg(j.jour.day()).arg(j.jour.month()));
    return b;
}

QString tauxEncaissement(const StatKpis& k) {
    if (!(k.caTtc > Montant())) return QStringLiteral("–");
    return pourcent1(k.encaisse.enDouble() / k.caTtc.enDouble() * 100.0) + QStringLiteral(" %");
}

// Compares with >= so that a later equal day replaces an earlier one.
std::optional<StatCaveJour> meilleureJournee(const QList<StatCaveJour>& jours) {
    if (jours.isEmpty()) return std::nullopt;
    StatCaveJour best = jours.first();
    for (qsizetype i = 1; i < jours.size(); ++i)
        if (jours[i].caTtc >= best.caTtc) best = jours[i];
    return best;
}

QString texteJourCourt(const QDate& jour) { return francais().toString(jour, QStringLiteral("ddd d MMM")); }

// Whole quantities use integer arithmetic: 12000 thousandths give "12", while 2500 give "2.5".
QString _fmtQte(const Quantite& q) {
    if (q.estEntiere()) return QString::number(q.enMilliemes() / 1000);
    return QString::number(q.enDouble(), 'f', 1);
}

// Case is ignored but spaces are not trimmed; a category without a match, even an empty one, gets
// the marine colour.
QColor _couleurCat(const QString& categorie) {
    const QString c = categorie.toLower();
    if (c == u"bière" || c == u"biere") return AppTheme::couleur(RoleCouleur::ambre);
    if (c == u"eau") return AppTheme::couleur(RoleCouleur::bleu);
    if (c == u"vin") return AppTheme::couleur(RoleCouleur::violet);
    if (c == u"jus") return AppTheme::couleur(RoleCouleur::vert);
    if (c == u"whisky") return AppTheme::couleur(RoleCouleur::avertissement);
    if (c == u"sucrerie") return AppTheme::couleur(RoleCouleur::rose);
    return AppTheme::couleur(RoleCouleur::marine);
}

Montant totalProduits(const QList<StatProduit>& produits) {
    Montant t;
    for (const StatProduit& p : produits) t += p.caTtc;
    return t;
}

}  // namespace statsregles

#pragma once
// The rules of the statistics screens, without a window: the period presets on the injected clock
// and the period's text, the trend badges against the previous period, the shares of the payment
// modes and of the top products, the points of the turnover curve, the week groups and bars of the
// revenue chart, the recap lines and the number forms. The tabs and the report only draw what these
// give.

#include "models/statistiques.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Horloge;

enum class PresetPeriode { today, week, month, year, custom };

// (debut, fin) of a preset: always up to today; `custom` gives today alone.
std::pair<QDate, QDate> rangeForPresetStats(PresetPeriode p, const Horloge& horloge);

namespace statsregles {

// "3 mars" or "1 mars – 15 mars": "d MMM" in French, no year.
QString textePeriode(const QDate& debut, const QDate& fin);

// The period a screen shows and whether it is loading. The preset `month` at creation.
class PeriodeEtat {
public:
    explicit PeriodeEtat(const Horloge& horloge);
    PresetPeriode preset() const { return preset_; }
    QDate debut() const { return debut_; }
    QDate fin() const { return fin_; }
    // A preset's range again (also the one already chosen); false for `custom`, which changes nothing.
    bool appliquerPreset(PresetPeriode p);
    void choisirPlage(const QDate& debut, const QDate& fin);

private:
    const Horloge& horloge_;
    PresetPeriode preset_ = PresetPeriode::month;
    QDate debut_, fin_;
};

// --- Trend badges
struct Tendance {
    double pourcentage = 0;
    bool hausse = true;  // 0 % counts as rising
};
// None when the previous value is not above 0.
std::optional<Tendance> tendance(double courant, double precedent);
std::optional<Tendance> tendanceCa(const StatKpis& k);
std::optional<Tendance> tendancePanier(const StatKpis& k);
std::optional<Tendance> tendanceNbVentes(const StatKpis& k);
// "+12.5%", "+0.0%", "-100.0%".
QString texteTendance(const Tendance& t);

// --- Percentages, point as separator
// "37.5" (one decimal).
QString pourcent1(double v);
// Share of `montant` in `total`, 0 when the total is not above 0.
double part(const Montant& montant, const Montant& total);
Montant totalModes(const QList<StatModePaiement>& modes);
qint64 nbModes(const QList<StatModePaiement>& modes);
// The pie's label of a share: "45%" from 8 % on, else nothing.
QString etiquettePart(double part);

// --- Turnover curve of the key figures
// The positions plotted: all up to 30 rows, else every (n / 30 + 1)-th and the last.
QList<int> positionsCourbe(int n);
// One label every k-th point, k = ⌈n / par⌉, at least 1.
int pasEtiquettes(int points, int par);
// "3/11" for more than 10 points, else the French short day name.
QString etiquetteCourbe(const QDate& jour, int points);
// The grid step of a scale whose top is `haut`: a quarter of `maxi`, or 1 when `maxi` is not above 0.
double pasGrille(double maxi);

// --- Revenue bars
int _weekNum(const QDate& jour);
// Week groups in order of first occurrence: first day, summed counts, turnover and payments.
QList<StatCaveJour> _groupByWeek(const QList<StatCaveJour>& jours);
struct BarresCa {
    QList<StatCaveJour> barres;
    bool hebdo = false;
    int largeur = 20;        // px: 6 above 30 bars, 10 above 10, else 20
    QStringList etiquettes;  // one per bar, shown every pas-th
    int pas = 1;
};
BarresCa barresCa(const QList<StatCaveJour>& jours);

// --- Recap
// "82.5 %", or "–" without turnover.
QString tauxEncaissement(const StatKpis& k);
// The best day (the latest of equal bests), none for an empty list.
std::optional<StatCaveJour> meilleureJournee(const QList<StatCaveJour>& jours);
// "lun. 3 mars"
QString texteJourCourt(const QDate& jour);

// --- Top products
QString _fmtQte(const Quantite& q);
QColor _couleurCat(const QString& categorie);
Montant totalProduits(const QList<StatProduit>& produits);

}  // namespace statsregles

// The statistics' rules without a window: the presets on a Monday, a Sunday, the 1st and 1 January,
// the period's text, the trend badges, the curve's sampling, the week index and groups (across a
// new year), the bars, the recap and the number forms.

#include "core/utils/horloge.h"
#include "screens/statistiques/statistiques_etat.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

using namespace statsregles;

namespace {

// Checks the calculation and text rules behind the statistics screen on values built in memory,
// with neither window nor database. The builders below make day and payment rows, the tests pass
// them to the functions under test and compare dates, texts, widths and amounts. Where the current
// day matters, a fixed clock supplies it, so results don't depend on the day of the run. Built
// days hold one sale each and no money in or out, so the sale count of a group tells how many rows
// went into it.
StatCaveJour jour(QDate d, int ca, int paye = 0) { return {d, 1, Montant::unites(ca), Montant::unites(paye), {}, {}}; }

// A row without amount or count, enough because label and colour are read from the mode's text.
StatModePaiement mode(const QString& m) { return {m, {}, 0}; }

// Gives n consecutive days whose turnover rises by 1 from 1000, so no two rows are equal; n = 0
// gives an empty list.
QList<StatCaveJour> jours(int n, QDate premier = QDate(2026, 1, 1)) {
    QList<StatCaveJour> r;
    for (int i = 0; i < n; ++i) r.append(jour(premier.addDays(i), 1000 + i));
    return r;
}

// --- Presets

struct CasPreset {
    // Becomes the end of the test's name, so it must be unique in its suite and hold only letters,
    // digits or underscores, as GoogleTest requires.
    const char* nom;
    QDate aujourdhui;
    PresetPeriode preset;
    // Expected first day. The last day has no field, since it is expected to be aujourdhui in
    // every case.
    QDate debut;
    QString texte;
};
class Presets : public ::testing::TestWithParam<CasPreset> {};
TEST_P(Presets, FinissentAujourdhui) {
    const CasPreset& c = GetParam();
    // The clock stands at the last second of the day, where a period that slipped on to the next
    // day would show.
    const HorlogeFixe h(QDateTime(c.aujourdhui, QTime(23, 59, 59)));
    const auto [debut, fin] = rangeForPresetStats(c.preset, h);
    EXPECT_EQ(debut, c.debut);
    EXPECT_EQ(fin, c.aujourdhui);
    // Equal bounds give a single date, different ones give both joined by a dash.
    EXPECT_EQ(textePeriode(debut, fin), c.texte);
}
// 16 March 2026 is a Monday and 22 March the Sunday of that same week, so both start on the 16th.
// The custom preset has no range to work out and falls back to the current day alone.
INSTANTIATE_TEST_SUITE_P(
    Stats, Presets,
    ::testing::Values(
        CasPreset{"aujourdhui", QDate(2026, 3, 18), PresetPeriode::today, QDate(2026, 3, 18), "18 mars"},
        CasPreset{"semaineUnLundi", QDate(2026, 3, 16), PresetPeriode::week, QDate(2026, 3, 16), "16 mars"},
        CasPreset{"semaineUnDimanche", QDate(2026, 3, 22), PresetPeriode::week, QDate(2026, 3, 16),
                  "16 mars – 22 mars"},
        CasPreset{"moisLe1er", QDate(2026, 3, 1), PresetPeriode::month, QDate(2026, 3, 1), "1 mars"},
        CasPreset{"moisLe18", QDate(2026, 3, 18), PresetPeriode::month, QDate(2026, 3, 1), "1 mars – 18 mars"},
        CasPreset{"anneeLe1erJanvier", QDate(2027, 1, 1), PresetPeriode::year, QDate(2027, 1, 1), "1 janv."},
        CasPreset{"anneeEnMars", QDate(2026, 3, 18), PresetPeriode::year, QDate(2026, 1, 1), "1 janv. – 18 mars"},
        CasPreset{"personnaliseJamaisCalcule", QDate(2026, 3, 18), PresetPeriode::custom, QDate(2026, 3, 18),
                  "18 mars"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(PeriodeEtat, MoisALOuvertureEtPersonnaliseSansAnnee) {
    const HorlogeFixe h(QDateTime(QDate(2026, 3, 18), QTime(10, 0)));
    PeriodeEtat e(h);
    EXPECT_EQ(e.preset(), PresetPeriode::month);
    EXPECT_EQ(e.debut(), QDate(2026, 3, 1));
    // The custom preset can't be applied by name: the call returns false and the month stays
    // selected. Only choisirPlage, with its two dates, leads to it.
    EXPECT_FALSE(e.appliquerPreset(PresetPeriode::custom));
    EXPECT_EQ(e.preset(), PresetPeriode::month);
    e.choisirPlage(QDate(2026, 1, 5), QDate(2025, 12, 20));  // given backwards
    EXPECT_EQ(e.preset(), PresetPeriode::custom);
    EXPECT_EQ(e.debut(), QDate(2025, 12, 20));
    EXPECT_EQ(e.fin(), QDate(2026, 1, 5));
    // The text carries no year, even when the two dates lie in different ones.
    EXPECT_EQ(textePeriode(e.debut(), e.fin()), "20 déc. – 5 janv.");
    EXPECT_TRUE(e.appliquerPreset(PresetPeriode::today));
    EXPECT_EQ(e.debut(), QDate(2026, 3, 18));
}

// --- Trend badges

struct CasTendance {
    const char* nom;
    int ca, nb, caPrec, nbPrec;
    // Expected badge texts, where nullopt means no badge at all. The underscore keeps ca_ apart
    // from the input ca.
    std::optional<QString> ca_, panier, nbVentes;
};
class Tendances : public ::testing::TestWithParam<CasTendance> {};
TEST_P(Tendances, DesTroisPremieresCartes) {
    const CasTendance& c = GetParam();
    StatKpis k;
    k.caTtc = Montant::unites(c.ca);
    k.nbVentes = c.nb;
    k.caTtcPrecedent = Montant::unites(c.caPrec);
    k.nbVentesPrecedent = c.nbPrec;
    // Turns a badge into its text but keeps a missing one missing, so that "no badge" and "+0.0%"
    // can't be confused.
    auto texte = [](const std::optional<Tendance>& t) {
        return t ? std::optional<QString>(texteTendance(*t)) : std::nullopt;
    };
    EXPECT_EQ(texte(tendanceCa(k)), c.ca_);
    EXPECT_EQ(texte(tendancePanier(k)), c.panier);
    EXPECT_EQ(texte(tendanceNbVentes(k)), c.nbVentes);
}
// In "hausse", turnover goes from 8000 to 9000, 1000 / 8000 = +12.5%; the basket from 8000 / 4 =
// 2000 to 9000 / 3 = 3000, +50%; the sales from 4 to 3, -25%. A previous value of zero or below
// gives no badge, yet the sale count of "precedentNegatif" keeps its own, because 1 against 1 can
// be compared.
INSTANTIATE_TEST_SUITE_P(
    Stats, Tendances,
    ::testing::Values(CasTendance{"sansPrecedente", 5000, 2, 0, 0, std::nullopt, std::nullopt, std::nullopt},
                      CasTendance{"plusRienVendu", 0, 0, 8000, 4, "-100.0%", "-100.0%", "-100.0%"},
                      CasTendance{"identique", 8000, 4, 8000, 4, "+0.0%", "+0.0%", "+0.0%"},
                      CasTendance{"hausse", 9000, 3, 8000, 4, "+12.5%", "+50.0%", "-25.0%"},
                      CasTendance{"precedentNegatif", 1000, 1, -500, 1, std::nullopt, std::nullopt, "+0.0%"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(Tendance, ZeroPourCentCompteCommeHausse) {
    ASSERT_TRUE(tendance(10, 10));
    EXPECT_TRUE(tendance(10, 10)->hausse);
    EXPECT_FALSE(tendance(9.99, 10)->hausse);
    EXPECT_FALSE(tendance(0, 0).has_value());
}

// --- Curve sampling

struct CasEchantillon {
    int lignes;
    int points;
    int pas;  // 0: every row
};
class Echantillonnage : public ::testing::TestWithParam<CasEchantillon> {};
// The last row must be on the curve even when it is no multiple of the step, so it is checked
// apart and the loop stops before it.
TEST_P(Echantillonnage, MultiplesDuPasEtLaDerniere) {
    const CasEchantillon& c = GetParam();
    const QList<int> pos = positionsCourbe(c.lignes);
    EXPECT_EQ(pos.size(), c.points);
    EXPECT_EQ(pos.last(), c.lignes - 1);
    for (int i = 0; i + 1 < pos.size(); ++i) EXPECT_EQ(pos[i], i * (c.pas ? c.pas : 1));
}
// 31 rows at step 2 give 0, 2 … 30, 16 points that already end on the last row. 60 rows at step 3
// give 0 … 57, 20 points, plus row 59, hence 21.
INSTANTIATE_TEST_SUITE_P(Stats, Echantillonnage,
                         ::testing::Values(CasEchantillon{30, 30, 0}, CasEchantillon{31, 16, 2},
                                           CasEchantillon{45, 23, 2}, CasEchantillon{60, 21, 3},
                                           CasEchantillon{61, 21, 3}),
                         [](const auto& i) { return "lignes" + std::to_string(i.param.lignes); });

TEST(Courbe, EtiquettesEtGrille) {
    EXPECT_EQ(etiquetteCourbe(QDate(2026, 11, 3), 11), "3/11");
    // The second argument picks the form: 10 still gives the weekday, 11 gives day and month.
    EXPECT_EQ(etiquetteCourbe(QDate(2026, 11, 3), 10), "mar.");
    // 16 / 5 is 3.2 and the step expected is the whole number above, 4. With 3 against 5 it stays
    // at 1 and doesn't drop to 0.
    EXPECT_EQ(pasEtiquettes(16, 5), 4);
    EXPECT_EQ(pasEtiquettes(3, 5), 1);
    // Zero or a negative value still gives a positive step, so the grid can be drawn for a period
    // without sales.
    EXPECT_EQ(pasGrille(0), 1.0);
    EXPECT_EQ(pasGrille(-5), 1.0);
    EXPECT_EQ(pasGrille(8000), 2000.0);
}

// --- Weeks and bars

struct CasSemaine {
    const char* nom;
    QDate jour;
    int semaine;
};
class NumeroSemaine : public ::testing::TestWithParam<CasSemaine> {};
// Weeks are blocks of seven days counted from 1 January, starting at 0, whatever the weekday; they
// aren't ISO weeks.
TEST_P(NumeroSemaine, CompteDepuisLe1erJanvier) { EXPECT_EQ(_weekNum(GetParam().jour), GetParam().semaine); }
// The number is the count of days since 1 January divided by 7, rounded down. 30 December 2025 is
// 363 days on, so 51, and the 31st is 364, so 52. A leap year reaches 364 one day earlier, on 30
// December.
INSTANTIATE_TEST_SUITE_P(Stats, NumeroSemaine,
                         ::testing::Values(CasSemaine{"premierJanvier", QDate(2026, 1, 1), 0},
                                           CasSemaine{"septJanvier", QDate(2026, 1, 7), 0},
                                           CasSemaine{"huitJanvier", QDate(2026, 1, 8), 1},
                                           CasSemaine{"trenteDecembreBissextile", QDate(2024, 12, 30), 52},
                                           CasSemaine{"trenteEtUnDecembre", QDate(2025, 12, 31), 52},
                                           CasSemaine{"trenteEtUnDecembreBissextile", QDate(2024, 12, 31), 52},
                                           CasSemaine{"trenteDecembre", QDate(2025, 12, 30), 51}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(Semaines, UnGroupeSommeSesJours) {
    // The three days are 7, 8 and 11 days after 1 January, all in week 1. The group takes the date
    // of its first row and adds up the amounts and the sales.
    const QList<StatCaveJour> g = _groupByWeek(
        {jour(QDate(2026, 1, 8), 100, 10), jour(QDate(2026, 1, 9), 200, 20), jour(QDate(2026, 1, 12), 300, 30)});
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(g[0].jour, QDate(2026, 1, 8));
    EXPECT_EQ(g[0].caTtc, Montant::unites(600));
    EXPECT_EQ(g[0].caPaye, Montant::unites(60));
    EXPECT_EQ(g[0].nbVentes, 3);
    EXPECT_TRUE(g[0].entrees.estNul());
}

TEST(Semaines, UnNouvelAnSuitLesSemainesDeLAnneeFinie) {
    // 20 December 2025 to 20 January 2026, every day active: 32 rows, weekly bars.
    const BarresCa b = barresCa(jours(32, QDate(2025, 12, 20)));
    ASSERT_TRUE(b.hebdo);
    // The bars follow the dates and not the week numbers, so S0 comes after S52. 20 December is
    // 353 days after 1 January and 353 / 7 gives 50.
    const QStringList attendu{"S50", "S51", "S52", "S0", "S1", "S2"};
    EXPECT_EQ(b.etiquettes, attendu);
    EXPECT_EQ(b.barres[2].jour, QDate(2025, 12, 31));  // week 52 holds only 31 December
    EXPECT_EQ(b.barres[2].nbVentes, 1);
    EXPECT_EQ(b.largeur, 20);
}

TEST(Barres, JournalieresJusquATrenteLignes) {
    const BarresCa b30 = barresCa(jours(30, QDate(2026, 3, 1)));
    EXPECT_FALSE(b30.hebdo);
    EXPECT_EQ(b30.barres.size(), 30);
    EXPECT_EQ(b30.etiquettes.first(), "1/3");
    EXPECT_EQ(b30.largeur, 10);
    EXPECT_EQ(b30.pas, 5);
    // One row more than 30 switches to weekly bars. 1 March is 59 days after 1 January, which puts
    // it in week 8.
    const BarresCa b31 = barresCa(jours(31, QDate(2026, 3, 1)));
    EXPECT_TRUE(b31.hebdo);
    EXPECT_EQ(b31.etiquettes.first(), "S8");
    EXPECT_EQ(barresCa(jours(5)).largeur, 20);
    // More than 30 weekly bars (a year of rows) are 6 wide.
    EXPECT_EQ(barresCa(jours(300)).largeur, 6);
}

// --- Recap and shares

TEST(Recap, TauxEtMeilleureJournee) {
    StatKpis k;
    // Without turnover there is nothing to divide by, so a dash stands in for the rate.
    EXPECT_EQ(tauxEncaissement(k), "–");
    k.caTtc = Montant::unites(8000);
    k.encaisse = Montant::unites(9000);
    // 9000 / 8000 is 112.5 %: the rate isn't capped at 100, and the credit granted, 8000 - 9000,
    // goes below zero in the same way.
    EXPECT_EQ(tauxEncaissement(k), "112.5 %");
    EXPECT_EQ(k.creditAccorde(), Montant::unites(-1000));
    EXPECT_FALSE(meilleureJournee({}).has_value());
    // Two days share the best turnover of 900, and the later one is expected.
    const auto best = meilleureJournee({jour(QDate(2026, 3, 2), 500), jour(QDate(2026, 3, 3), 900),
                                        jour(QDate(2026, 3, 4), 900), jour(QDate(2026, 3, 5), 100)});
    ASSERT_TRUE(best);
    EXPECT_EQ(best->jour, QDate(2026, 3, 4));
    EXPECT_EQ(texteJourCourt(best->jour), "mer. 4 mars");
}

TEST(Parts, DesModesEtDuCamembert) {
    const QList<StatModePaiement> modes{{"especes", Montant::unites(4520), 3}, {"credit", Montant::unites(5480), 2}};
    EXPECT_EQ(totalModes(modes), Montant::unites(10000));
    EXPECT_EQ(nbModes(modes), 5);
    EXPECT_EQ(pourcent1(part(modes[0].montant, totalModes(modes)) * 100), "45.2");
    EXPECT_EQ(etiquettePart(0.452), "45%");
    // The share from which a slice gets its label: 8% has one, 7.9% has an empty text.
    EXPECT_EQ(etiquettePart(0.08), "8%");
    EXPECT_EQ(etiquettePart(0.079), "");
    EXPECT_EQ(part(Montant::unites(10), Montant()), 0.0);
    // A value that rounds to zero from below must not show as "-0.0".
    EXPECT_EQ(pourcent1(-0.01), "0.0");
}

TEST(Modes, PresentationParMode) {
    EXPECT_EQ(mode("cash").label(), "Espèces");
    EXPECT_EQ(mode("mobile").label(), "Mobile Money");
    EXPECT_EQ(mode("carte").couleur(), 0xFF1A3A5Cu);
    EXPECT_EQ(mode("credit").label(), "Crédit");
    // An unknown mode keeps its stored text as label and takes a default colour.
    EXPECT_EQ(mode("virement").label(), "virement");
    EXPECT_EQ(mode("virement").couleur(), 0xFF2E86ABu);
}

// --- Products

struct CasCategorie {
    const char* nom;
    QString categorie;
    QColor couleur;
};
class CouleurCategorie : public ::testing::TestWithParam<CasCategorie> {};
// The whole name is compared without regard to case or accent, so "BIERE" matches "Bière" while
// "Bières" gets the default colour, as an empty category does.
TEST_P(CouleurCategorie, ComparaisonEntiereSansCasse) {
    EXPECT_EQ(_couleurCat(GetParam().categorie), GetParam().couleur);
}
INSTANTIATE_TEST_SUITE_P(Stats, CouleurCategorie,
                         ::testing::Values(CasCategorie{"biere", "Bière", QColor(0xF3, 0x9C, 0x12)},
                                           CasCategorie{"BIERE", "BIERE", QColor(0xF3, 0x9C, 0x12)},
                                           CasCategorie{"bieres", "Bières", QColor(0x1A, 0x3A, 0x5C)},
                                           CasCategorie{"vin", "VIN", QColor(0x8E, 0x44, 0xAD)},
                                           CasCategorie{"vide", "", QColor(0x1A, 0x3A, 0x5C)}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(Produits, Quantites) {
    EXPECT_EQ(_fmtQte(Quantite::entiere(3)), "3");
    // At most one decimal is shown, and none for a whole quantity: 1.333 reads "1.3".
    EXPECT_EQ(_fmtQte(Quantite::milliemes(2500)), "2.5");
    EXPECT_EQ(_fmtQte(Quantite::milliemes(1333)), "1.3");
}

TEST(Kpis, PanierMoyenEtNet) {
    StatKpis k;
    // With no sale the average basket is zero and nothing is divided.
    EXPECT_TRUE(k.panierMoyen().estNul());
    k.caTtc = Montant::unites(10000);
    k.nbVentes = 3;
    // 10000 / 3 is rounded to the cent, 3333.33.
    EXPECT_EQ(k.panierMoyen(), Montant::centimes(333333));
    k.encaisse = Montant::unites(100);
    k.versementsClients = Montant::unites(10);
    k.avoirsCrees = Montant::unites(1);
    k.remboursementsEchanges = Montant::unites(50);
    k.depensesPersonnel = Montant::unites(20);
    // 100 cashed + 10 deposited + 1 in credit notes - 50 refunded - 20 for staff = 41.
    EXPECT_EQ(k.netEspeces(), Montant::unites(41));
}

}  // namespace

// The expenses screen's rules without a window: the opening period, the groupings that exclude each
// other, the hidden PDF columns in their order, the texts of the footer, the print dialog and the
// deletion, what the entry flow offers by rights and register, and the entry dialog's choices.

#include "screens/depenses/depenses_etat.h"
#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Session whose answers are fixed at construction, so a test varies just the sub-access codes and
// the register. Both admin questions answer false and the module-level `hasAccess` answers true:
// whatever entry type is offered must come from the codes in `droits_`, not from a role that would
// override them.
class SessionEtat : public SessionUtilisateur {
public:
    SessionEtat(QSet<int> d, std::optional<qint64> caisse) : droits_(std::move(d)), caisse_(caisse) {}
    std::optional<qint64> userId() const override { return 5; }
    QString role() const override { return QStringLiteral("caissier"); }
    QString login() const override { return {}; }
    QString userNomComplet() const override { return {}; }
    std::optional<qint64> caisseId() const override { return caisse_; }
    QString caisseNom() const override { return {}; }
    bool hasAccess(int) const override { return true; }
    bool hasSousAccess(int c) const override { return droits_.contains(c); }
    bool estAdmin() const override { return false; }
    bool estGerantOuAdmin() const override { return false; }

private:
    QSet<int> droits_;
    std::optional<qint64> caisse_;
};

// The integer form of the two rights, as `hasSousAccess` looks them up in the set; the parameter
// table below builds its sets from them.
const int kC = codeDroit(Droit::depensesCaisse);
const int kA = codeDroit(Droit::depensesComptables);

TEST(EtatDepenses, PeriodeDOuvertureEtTextes) {
    // The state takes its clock as an argument, so the opening period can be checked: 15 March at
    // 18:30 gives the first of that month up to the same day.
    DepensesEtat e(QDateTime(QDate(2026, 3, 15), QTime(18, 30)));
    EXPECT_EQ(e.du, QDate(2026, 3, 1));
    EXPECT_EQ(e.au, QDate(2026, 3, 15));
    EXPECT_EQ(e.type, "tous");
    EXPECT_EQ(e.texteNombre(), "0 depense(s)");
    EXPECT_EQ(e.textePeriode(), "Periode : 01/03/2026 -> 15/03/2026");
    EXPECT_EQ(e.total(), Montant());
    Depense a, b;
    a.type = "caisse";
    a.montant = Montant::unites(1000);
    a.description = "Glace";
    // A type that is neither register nor accounting counts on the accounting side, so the two
    // totals still share out the whole list: 1000 and 250 here.
    b.type = "autre";
    b.montant = Montant::unites(250);
    e.depenses = {a, b};
    EXPECT_EQ(e.totalCaisse(), Montant::unites(1000));
    EXPECT_EQ(e.totalComptable(), Montant::unites(250));
    EXPECT_EQ(e.texteImpression(), QStringLiteral("2 dépense(s) — 01/03/2026 → 15/03/2026"));
    // Thousands may be separated by a narrow no-break space (U+202F) or a no-break space (U+00A0);
    // both become plain spaces so that the expected text can be typed normally.
    EXPECT_EQ(DepensesEtat::texteSuppression(a).replace(QChar(0x202F), u' ').replace(QChar(0xA0), u' '),
              QStringLiteral("Supprimer \"Glace\" (1 000 FCFA) ?"));
}

TEST(EtatDepenses, RegroupementsEtReinitialisation) {
    DepensesEtat e(QDateTime(QDate(2026, 3, 15), QTime(8, 0)));
    // Date and description exclude each other, the last one ticked winning, while category
    // combines with either. Ticking description then date leaves date; ticking category then
    // description drops date and keeps category.
    e.cocherDescription(true);
    e.cocherDate(true);
    EXPECT_TRUE(e.regroupement.date);
    EXPECT_FALSE(e.regroupement.description);
    e.cocherCategorie(true);
    e.cocherDescription(true);
    EXPECT_FALSE(e.regroupement.date);
    EXPECT_TRUE(e.regroupement.categorie);
    e.categorie = QStringLiteral("Personnel");
    e.recherche = QStringLiteral("glace");
    // Grouping, category and search text must all go in one call. The category ends up holding no
    // value at all, which is not the same as an empty name.
    e.reinitialiser();
    EXPECT_FALSE(e.regroupement.actif());
    EXPECT_FALSE(e.categorie);
    EXPECT_TRUE(e.recherche.isEmpty());
}

TEST(EtatDepenses, ColonnesMasqueesDansLOrdreDuChoix) {
    DepensesEtat e(QDateTime::currentDateTime());
    // The second "type" is dropped and the first keeps its place, so the list follows the order of
    // choice without duplicates.
    e.definirMasquees({"type", "date", "type"});
    EXPECT_EQ(e.masquees(), (QStringList{"type", "date"}));
    // From type, date: hiding the amount appends it, showing the date takes it out, and hiding the
    // amount again changes nothing, which leaves type, montant.
    e.definirColonneVisible("montant", false);
    e.definirColonneVisible("date", true);
    e.definirColonneVisible("montant", false);
    EXPECT_EQ(e.masquees(), (QStringList{"type", "montant"}));
    // The listing receives a set, so the order checked above matters to the state alone and not to
    // the PDF.
    EXPECT_EQ(e.listePdf(QDateTime()).masquees, (QSet<QString>{"type", "montant"}));
}

// The rights and the presence of a register go in; the three last flags are what the screen must
// then offer. The button is separate from the types because it can be shown while no type is
// available.
struct CasSaisie {
    const char* nom;
    QSet<int> droits;
    bool caisse;
    bool bouton, typeCaisse, typeComptable;
};
// GoogleTest finds this overload by argument lookup and prints the case's name in failure messages
// instead of the raw bytes of the structure.
void PrintTo(const CasSaisie& c, std::ostream* os) { *os << c.nom; }

class SaisieParDroits : public ::testing::TestWithParam<CasSaisie> {};

TEST_P(SaisieParDroits, BoutonEtTypesOfferts) {
    const CasSaisie& c = GetParam();
    // The register number 3 is arbitrary: the cases differ by having a register or none.
    const SessionEtat s(c.droits, c.caisse ? std::optional<qint64>(3) : std::nullopt);
    const depensesecran::Saisie x = depensesecran::saisiePour(s);
    EXPECT_EQ(x.bouton, c.bouton);
    EXPECT_EQ(x.caisse, c.typeCaisse);
    EXPECT_EQ(x.comptable, c.typeComptable);
    EXPECT_EQ(x.ouvre(), c.typeCaisse || c.typeComptable);
    // Without a type there is no dialog to describe, so the cases CaisseSansCaisseRefus and
    // AucunDroit stop here; going on would call `first()` on an empty list.
    if (!x.ouvre()) return;
    const SaisieDepenseEtat d(x.caisse, x.comptable, true, true);
    QStringList types;
    for (const auto& t : d.types()) types << t.second;
    QStringList attendus;
    if (c.typeCaisse) attendus << "caisse";
    if (c.typeComptable) attendus << "comptable";
    EXPECT_EQ(types, attendus);
    // Register comes before accounting, and the dialog opens on the first type offered: a user
    // with both rights starts on "caisse", one with accounting alone on "comptable".
    EXPECT_EQ(d.type, attendus.first());
    EXPECT_TRUE(d.typePermis());
}

// After the name come rights, register, then the expected button, register type and accounting
// type. CaisseSansCaisseRefus is the odd one: the register right shows the button, but with no
// register to draw from neither type is offered. Names must stay unique and alphanumeric, since
// GoogleTest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(Cas, SaisieParDroits,
                         ::testing::Values(CasSaisie{"LesDeuxAvecCaisse", {kC, kA}, true, true, true, true},
                                           CasSaisie{"ComptableSeulSansCaisse", {kA}, false, true, false, true},
                                           CasSaisie{"CaisseSansCaisseRefus", {kC}, false, true, false, false},
                                           CasSaisie{"CaisseAvecCaisse", {kC}, true, true, true, false},
                                           CasSaisie{"AucunDroit", {}, true, false, false, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(SaisieDepense, ModesSelonLaBoutique) {
    auto valeurs = [](const QList<std::pair<QString, QString>>& l) {
        QStringList r;
        for (const auto& x : l) r << x.second;
        return r;
    };
    // The last two arguments switch on mobile and card payment, in that order; cash is offered
    // even when both are off.
    EXPECT_EQ(valeurs(SaisieDepenseEtat(true, true, false, false).modes()), QStringList{"especes"});
    EXPECT_EQ(valeurs(SaisieDepenseEtat(true, true, true, false).modes()), (QStringList{"especes", "mobile"}));
    EXPECT_EQ(valeurs(SaisieDepenseEtat(true, true, false, true).modes()), (QStringList{"especes", "carte"}));
}

TEST(SaisieDepense, GroupeEntreeEtAutres) {
    SaisieDepenseEtat e(true, true, true, true);
    e.description = QStringLiteral("tapé avant");
    EXPECT_EQ(e.erreurDescription(), QString());
    // Choosing a group discards text typed before it, so the description is required again until
    // an entry is picked.
    e.choisirGroupe(QStringLiteral("Personnel"));
    EXPECT_TRUE(e.description.isEmpty());
    EXPECT_EQ(e.erreurDescription(), "Champ requis");
    EXPECT_EQ(e.entreesDuGroupe(),
              (QStringList{"Salaire", "Prime / gratification ponctuelle", "Repas du personnel", "Autres..."}));
    e.choisirEntree(QStringLiteral("Repas du personnel"));
    EXPECT_EQ(e.description, "Repas du personnel");
    // The free entry empties the description copied from "Repas du personnel" and asks for a text
    // of its own; spaces around that text are accepted by the check.
    e.choisirEntree(SaisieDepenseEtat::kAutre);
    EXPECT_TRUE(e.precision());
    EXPECT_EQ(e.erreurDescription(), "Champ requis");
    e.description = QStringLiteral("  Gaz  ");
    EXPECT_EQ(e.erreurDescription(), QString());
    // A change of group forgets both the entry and its text, since the old entry may not belong to
    // the new group.
    e.choisirGroupe(QStringLiteral("Divers"));
    EXPECT_TRUE(e.description.isEmpty());
    EXPECT_FALSE(e.entree);
    // With no group the description is typed freely, and spaces alone count as nothing typed.
    SaisieDepenseEtat sansGroupe(true, true, true, true);
    sansGroupe.description = QStringLiteral("   ");
    EXPECT_EQ(sansGroupe.erreurDescription(), "Champ requis");
}

TEST(SaisieDepense, ControleDuMontant) {
    EXPECT_EQ(SaisieDepenseEtat::erreurMontant(""), "Requis");
    EXPECT_EQ(SaisieDepenseEtat::erreurMontant("  "), "Requis");
    EXPECT_EQ(SaisieDepenseEtat::erreurMontant("0"), "Invalide");
    // Spaces between thousands are ignored in the check and in the conversion alike, so "12 500"
    // reads as 12500.
    EXPECT_EQ(SaisieDepenseEtat::erreurMontant("12 500"), QString());
    EXPECT_EQ(SaisieDepenseEtat::montant("12 500"), Montant::unites(12500));
    EXPECT_EQ(SaisieDepenseEtat::montant("1 000 000"), Montant::unites(1000000));
    // The column's largest whole amount passes; a fourteenth digit is refused under the field's name.
    EXPECT_EQ(SaisieDepenseEtat::erreurMontant("9 999 999 999 999"), QString());
    // This message is compared as it stands, no-break spaces included, unlike the deletion text
    // above.
    EXPECT_EQ(SaisieDepenseEtat::erreurMontant("10 000 000 000 000"),
              "Montant : montant trop grand (maximum 9\u00A0999\u00A0999\u00A0999\u00A0999\u00A0FCFA).");
}

}  // namespace

// The frame of the period lists: the page stacks its title over the content with the content's margins,
// the refresh strip's button runs its action, the filter bar opens on the period bar whose pickers stop at
// the clock's day, the list's texts are centred (the empty one in the secondary tone) and the rows' table
// takes each list's row height and alternation with nothing to select or edit.

#include "core/widgets/dialogue_superpose.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/filtre_chip.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The tests build the period lists' widgets through `listeperiode` under a parent that lives on
// the stack, then read the outcome back through Qt getters, object names and dynamic properties.
// The day is a constant passed in where a date is needed, so the results do not depend on when the
// tests run. Page, refresh strip, filter bar and texts have one test apiece, while the table's
// settings, which vary by list, pass through `CasTable` rows into the parameterised `TableListe`.
const QDate kAujourdhui(2026, 3, 15);

TEST(CadreListePeriode, LaPagePoseLeTitreSurLeContenu) {
    QWidget ecran;
    auto* titre = new QLabel(QStringLiteral("Titre"), &ecran);
    // The layout handed back is the content's, not the page's own: the caller adds to it, and the
    // margins (left 16, top 10, right 16, bottom 12) apply there.
    QVBoxLayout* c = listeperiode::page(&ecran, titre, {16, 10, 16, 12});
    auto* v = qobject_cast<QVBoxLayout*>(ecran.layout());
    ASSERT_NE(v, nullptr);
    // No margin or spacing on the outer layout, or the title would stand away from the window's
    // edges and from the content.
    EXPECT_EQ(v->contentsMargins(), QMargins());
    EXPECT_EQ(v->spacing(), 0);
    ASSERT_EQ(v->count(), 2);
    EXPECT_EQ(v->itemAt(0)->widget(), titre);
    EXPECT_EQ(v->itemAt(1)->widget(), c->parentWidget());
    // The stretch gives the content whatever height the title leaves.
    EXPECT_EQ(v->stretch(1), 1);
    EXPECT_EQ(c->contentsMargins(), QMargins(16, 10, 16, 12));
    EXPECT_EQ(c->spacing(), 8);
}

TEST(CadreListePeriode, LeBoutonDuTitreActualise) {
    QWidget ecran;
    int actualisations = 0;
    QWidget* barre = listeperiode::titreActualiser(&ecran, icones::banque, QStringLiteral("Versement bancaire"),
                                                   QStringLiteral("recharger"), [&] { ++actualisations; });
    // Found by the name passed to the builder, since the button has no text to search for.
    auto* bouton = barre->findChild<QPushButton*>(QStringLiteral("recharger"));
    ASSERT_NE(bouton, nullptr);
    EXPECT_TRUE(bouton->text().isEmpty());
    EXPECT_EQ(bouton->property("variante").toString(), QStringLiteral("texte"));
    // click() runs the connected action before it returns, so the count can be read at once;
    // exactly 1 also rules out an action connected twice.
    bouton->click();
    EXPECT_EQ(actualisations, 1);
    auto* texte = barre->findChild<QLabel*>();
    ASSERT_NE(texte, nullptr);
}

TEST(CadreListePeriode, LesFiltresOuvrentSurLaPeriodeArreteeAuJour) {
    QWidget fenetre;
    fenetre.resize(800, 600);
    auto* v = new QVBoxLayout(&fenetre);
    // The period runs from 8 to 15 March 2026; the two equal last arguments cover both its end and
    // the latest day the calendar offers.
    const listeperiode::Filtres f =
        listeperiode::filtres(&fenetre, QStringLiteral("filtresX"), kAujourdhui.addDays(-7), kAujourdhui, kAujourdhui);
    v->addWidget(f.barre);
    fenetre.show();
    EXPECT_EQ(f.barre->objectName(), QStringLiteral("filtresX"));
    EXPECT_EQ(f.barre->layout(), f.flux);
    // At least one, not exactly one: other filters may follow the period bar, which must stay
    // first.
    ASSERT_GE(f.flux->count(), 1);
    EXPECT_EQ(f.flux->itemAt(0)->widget(), f.periode);
    EXPECT_EQ(f.periode->du(), kAujourdhui.addDays(-7));
    EXPECT_EQ(f.periode->au(), kAujourdhui);
    // The calendar opens as an overlay dialog of the window, so it is looked for among the
    // window's open dialogs and not under the field.
    f.periode->champAu()->ouvrirCalendrier();
    const auto ouverts = DialogueSuperpose::ouverts(&fenetre);
    ASSERT_FALSE(ouverts.isEmpty());
    auto* cal = ouverts.first()->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->maximumDate(), kAujourdhui);
}

TEST(CadreListePeriode, LesTextesDeLaListeSontCentres) {
    QWidget pile;
    QLabel* attente = listeperiode::texteAttente(&pile, QStringLiteral("Chargement..."));
    QLabel* vide = listeperiode::texteVide(&pile, QStringLiteral("Aucun versement"), QStringLiteral("videX"));
    EXPECT_EQ(attente->alignment(), Qt::AlignCenter);
    // property() gives an invalid QVariant for a property never set: the waiting text carries no
    // tone at all.
    EXPECT_EQ(attente->property("ton"), QVariant());
    EXPECT_EQ(vide->alignment(), Qt::AlignCenter);
    EXPECT_EQ(vide->objectName(), QStringLiteral("videX"));
    EXPECT_EQ(vide->text(), QStringLiteral("Aucun versement"));
    EXPECT_EQ(vide->property("ton").toString(), QStringLiteral("secondaire"));
}

// One list's table settings. `nom` ends the test's name, so it must be unique and made of
// characters googletest accepts there.
struct CasTable {
    const char* nom;
    int hauteur;
    bool alternee;
    bool avecModele;
};

class TableListe : public testing::TestWithParam<CasTable> {};

TEST_P(TableListe, RangsSansTeteNiSelectionNiEdition) {
    const CasTable& c = GetParam();
    QWidget pile;
    // Declared after `pile`, the model dies before the table that `pile` owns; the view lets go of
    // it when the model signals its destruction.
    QStandardItemModel modele(2, 3);
    QTableView* t =
        listeperiode::table(&pile, QStringLiteral("tableX"), c.avecModele ? &modele : nullptr, c.hauteur, c.alternee);
    EXPECT_EQ(t->parentWidget(), &pile);
    EXPECT_EQ(t->objectName(), QStringLiteral("tableX"));
    // One line for both cases: the very model given, or anything but it when null was passed.
    EXPECT_EQ(t->model() == &modele, c.avecModele);
    // isHidden() and not !isVisible(): `pile` is never shown, so nothing in it is visible, whereas
    // isHidden() is true here only if the header was hidden explicitly.
    EXPECT_TRUE(t->verticalHeader()->isHidden());
    // Even hidden, the vertical header sets the height of the rows.
    EXPECT_EQ(t->verticalHeader()->defaultSectionSize(), c.hauteur);
    EXPECT_EQ(t->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(t->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(t->showGrid());
    EXPECT_FALSE(t->wordWrap());
    EXPECT_EQ(t->textElideMode(), Qt::ElideRight);
    EXPECT_EQ(t->alternatingRowColors(), c.alternee);
}

INSTANTIATE_TEST_SUITE_P(Cas, TableListe,
                         testing::Values(CasTable{"Depenses", 44, true, false}, CasTable{"Journal", 38, true, false},
                                         CasTable{"Retours", 40, false, true}),
                         [](const testing::TestParamInfo<CasTable>& i) { return std::string(i.param.nom); });

}  // namespace

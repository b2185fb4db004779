// The inventory entry sheet: its model's searches, sorts, pairs and saves without a window, then the
// sheet itself over thousands of lines: only the rows in view are built, and the field being typed in
// keeps its text, focus and cursor through searches and through the saves of other lines.

#include "screens/stock/saisie_inventaire.h"
#include "screens/stock/saisie_inventaire_modele.h"
#include "screens/stock/saisie_inventaire_vue.h"
#include "support/attente.h"
#include "support/rendu.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using Modele = SaisieInventaireModele;

// Expected values go through the same conversion as the fixture's stocks, so the comparisons are
// between two Quantite and not between a Quantite and a double.
Quantite qte(double v) { return Quantite::depuisDouble(v); }

// Leaving "reel" empty makes a line that has not been counted, which differs from one counted at
// 0. With "produit" at 0 the product takes the line's own id; a combined count passes it
// explicitly, so that two lines with different ids refer to the same product.
StockInventaireLigne ligne(qint64 id, const QString& nom, const QString& categorie, double theorique,
                           std::optional<double> reel = std::nullopt, qint64 produit = 0) {
    StockInventaireLigne l;
    l.id = id;
    l.boissonId = produit ? produit : id;
    l.produitNom = nom;
    l.categorie = categorie;
    l.stockTheorique = qte(theorique);
    if (reel) l.stockReel = qte(*reel);
    return l;
}

StockInventaire petit() {
    StockInventaire inv;
    inv.id = 7;
    inv.lignes = {ligne(1, QStringLiteral("Flag 65cl"), QStringLiteral("Bières"), 24),
                  ligne(2, QStringLiteral("Coca-Cola 33cl"), QStringLiteral("Sodas"), 12, 12),
                  ligne(3, QStringLiteral("Bissap maison"), QStringLiteral("Jus"), 5),
                  ligne(4, QStringLiteral("BIÈRE blanche"), QStringLiteral("Bières"), 3),
                  ligne(5, QStringLiteral("Ananas"), QStringLiteral("Jus"), 8)};
    return inv;
}

// Reads the names in display order, after the search and the sort.
QStringList noms(const Modele& m) {
    QStringList r;
    for (const StockInventaireLigne& l : m.lignesAffichees()) r << l.produitNom;
    return r;
}

// ---------------------------------------------------------------- searches and sorts

struct CasRecherche {
    const char* nom;
    const char* produit;
    const char* categorie;
    const char* tri;
    // In display order for the "alpha" sort; for "categorie" the test treats it as a set.
    QStringList attendus;
};
void PrintTo(const CasRecherche& c, std::ostream* os) { *os << c.nom; }

class RechercheSaisie : public ::testing::TestWithParam<CasRecherche> {};

// The sort is set before the search, so the search has to keep it. Both work on a fresh model, and
// no case depends on another.
TEST_P(RechercheSaisie, LignesMontreesEtLeurOrdre) {
    const CasRecherche& c = GetParam();
    Modele m(petit(), std::nullopt);
    m.definirTri(QString::fromUtf8(c.tri));
    m.definirRecherche(QString::fromUtf8(c.produit), QString::fromUtf8(c.categorie));
    const QStringList vus = noms(m);
    if (QString::fromUtf8(c.tri) == u"categorie") {
        // Within one category the order is not fixed: compare the categories' run, then the set.
        QStringList categories;
        for (const StockInventaireLigne& l : m.lignesAffichees()) categories << l.categorie;
        // The categories must already be in ascending order: sorting a copy may not change
        // anything. This accepts either order of two products within "Bières" but rejects a
        // category split into two runs.
        QStringList triees = categories;
        std::sort(triees.begin(), triees.end());
        EXPECT_EQ(categories, triees);
        QStringList a = vus, b = c.attendus;
        a.sort();
        b.sort();
        EXPECT_EQ(a, b);
    } else {
        EXPECT_EQ(vus, c.attendus);
    }
    EXPECT_EQ(m.rowCount(), c.attendus.size());
    // Row to id and id to row must be inverses after filtering. Saves address lines by id, so a
    // stale row table would update the wrong row.
    for (int r = 0; r < m.rowCount(); ++r) EXPECT_EQ(m.rangeeDe(m.ligneId(r)), r);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, RechercheSaisie,
    ::testing::Values(
        // Plain character codes: upper case first, then the unaccented alphabet.
        CasRecherche{"tout_par_nom",
                     "",
                     "",
                     "alpha",
                     {QStringLiteral("Ananas"), QStringLiteral("BIÈRE blanche"), QStringLiteral("Bissap maison"),
                      QStringLiteral("Coca-Cola 33cl"), QStringLiteral("Flag 65cl")}},
        CasRecherche{
            "bi_en_toute_casse", "bi", "", "alpha", {QStringLiteral("BIÈRE blanche"), QStringLiteral("Bissap maison")}},
        CasRecherche{"categorie_resserre", "bi", "jus", "alpha", {QStringLiteral("Bissap maison")}},
        CasRecherche{"espaces_ignores", "  fla ", "", "alpha", {QStringLiteral("Flag 65cl")}},
        CasRecherche{"au_milieu_du_nom", "33", "", "alpha", {QStringLiteral("Coca-Cola 33cl")}},
        CasRecherche{"rien", "zz", "", "alpha", {}},
        CasRecherche{"par_categorie",
                     "",
                     "",
                     "categorie",
                     {QStringLiteral("Flag 65cl"), QStringLiteral("BIÈRE blanche"), QStringLiteral("Bissap maison"),
                      QStringLiteral("Ananas"), QStringLiteral("Coca-Cola 33cl")}},
        CasRecherche{
            "categorie_et_tri", "", "i", "categorie", {QStringLiteral("Flag 65cl"), QStringLiteral("BIÈRE blanche")}}),
    [](const ::testing::TestParamInfo<CasRecherche>& i) { return std::string(i.param.nom); });

TEST(ModeleSaisie, UnComptageCombineNeMontreQueLesProduitsDesDeuxCotes) {
    StockInventaire b = petit();
    StockInventaire m;
    m.origineStock = QStringLiteral("magasin");
    m.lignes = {ligne(11, QStringLiteral("Flag 65cl"), QStringLiteral("Bières"), 48, std::nullopt, 1),
                ligne(12, QStringLiteral("Ananas"), QStringLiteral("Jus"), 6, 6, 5),
                ligne(13, QStringLiteral("Ananas"), QStringLiteral("Jus"), 7, std::nullopt, 5),  // replaces 12
                ligne(14, QStringLiteral("Eau seule"), QStringLiteral("Eaux"), 9, 9, 99)};
    Modele modele(b, m);
    ASSERT_TRUE(modele.combine());
    EXPECT_EQ(modele.columnCount(), Modele::ecartMagasin + 1);
    const QList<inventaires::Paire> paires = modele.pairesAffichees();
    ASSERT_EQ(paires.size(), 2);
    EXPECT_EQ(paires[0].b.produitNom, QStringLiteral("Ananas"));
    EXPECT_EQ(paires[0].m.id, 13);
    EXPECT_EQ(paires[1].m.id, 11);
    // The second argument picks the side of the pair: 0 for the shop, 1 for the warehouse.
    EXPECT_EQ(modele.ligneId(0, 1), 13);
    EXPECT_EQ(modele.rangeeDe(11), 1);
    EXPECT_EQ(modele.rangeeDe(14), -1);  // unpaired: not shown, yet counted below
    // The totals run over the lines received, not over the pairs shown. The warehouse counts 12
    // and 14, giving 2/4, although 12 was replaced and 14 has no partner; the shop's 1/5 is
    // Coca-Cola, which is not shown either.
    EXPECT_EQ(modele.pied(), QStringLiteral("Boutique : 1/5 saisi(s)    Magasin : 2/4 saisi(s)"));
    EXPECT_EQ(modele.headerData(Modele::compteMagasin, Qt::Horizontal).toString(), QStringLiteral("Compté"));
    EXPECT_EQ(modele.index(1, Modele::systemeMagasin).data().toString(), QStringLiteral("48"));
}

// ---------------------------------------------------------------- saves

TEST(ModeleSaisie, UneSauvegardeNeChangeQueSaRangee) {
    Modele m(petit(), std::nullopt);
    // The spies are attached before the first action, so the counts below cover the whole save.
    QSignalSpy change(&m, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QSignalSpy comptes(&m, &Modele::comptesChanges);
    const int r = m.rangeeDe(1);
    // A line not yet counted shows an empty cell, not a 0 that could be taken for a real count.
    EXPECT_EQ(m.index(r, Modele::compte).data().toString(), QString());
    EXPECT_EQ(m.index(m.rangeeDe(2), Modele::compte).data().toString(), QStringLiteral("12"));

    // The comma is accepted as decimal separator on input, while the preview writes a point: 23.5
    // counted against 24 expected gives -0.5.
    m.saisir(1, QStringLiteral("23,5"));
    EXPECT_EQ(m.apercu(1), QStringLiteral("-0.5"));
    EXPECT_EQ(change.count(), 0);  // typing alone redraws nothing
    // Returns the parsed quantity and marks the line as saving, or returns nothing when there is
    // nothing to send. The caller must hand that same quantity back to terminerEnregistrement.
    const auto v = m.commencerEnregistrement(1);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, qte(23.5));
    EXPECT_TRUE(m.enCours(1));
    EXPECT_FALSE(m.commencerEnregistrement(1));  // one save at a time per line
    m.terminerEnregistrement(1, qte(-0.5), *v);
    EXPECT_FALSE(m.enCours(1));
    ASSERT_EQ(change.count(), 2);
    // Each signal covers a single row, with its last column at the shop's difference. A wider
    // range would redraw lines the save did not touch.
    for (const QList<QVariant>& s : change) {
        EXPECT_EQ(s[0].toModelIndex().row(), r);
        EXPECT_EQ(s[1].toModelIndex().row(), r);
        EXPECT_EQ(s[1].toModelIndex().column(), Modele::ecart);
    }
    // A reset would make the view drop its state for all the rows, which the field being typed in
    // could not survive unnoticed.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(comptes.count(), 1);
    EXPECT_TRUE(m.index(r, Modele::produit).data(Modele::roleRangeeComptee).toBool());
    EXPECT_EQ(m.pied(), QStringLiteral("2/5 produit(s) saisi(s)"));
}

struct CasEnvoi {
    const char* nom;
    const char* saisie;
};
void PrintTo(const CasEnvoi& c, std::ostream* os) { *os << c.nom; }
class EnvoiRefuse : public ::testing::TestWithParam<CasEnvoi> {};

TEST_P(EnvoiRefuse, RienNEstEnvoyeEtLaLigneResteCommeElleEtait) {
    Modele m(petit(), std::nullopt);
    QSignalSpy change(&m, &QAbstractItemModel::dataChanged);
    m.saisir(2, QString::fromUtf8(GetParam().saisie));
    EXPECT_FALSE(m.commencerEnregistrement(2));
    EXPECT_FALSE(m.enCours(2));
    EXPECT_EQ(change.count(), 0);
    EXPECT_TRUE(m.ligne(2)->stockReel.has_value());  // a counted line stays counted
}
// A text with both a point and a comma is refused as a whole; it is not cut down to the part that
// could be read.
INSTANTIATE_TEST_SUITE_P(Cas, EnvoiRefuse,
                         ::testing::Values(CasEnvoi{"vide", ""}, CasEnvoi{"deux_separateurs", "1.2,5"},
                                           CasEnvoi{"separateur_seul", ","}),
                         [](const ::testing::TestParamInfo<CasEnvoi>& i) { return std::string(i.param.nom); });

TEST(ModeleSaisie, UnEchecLaisseLaLigneEtLeTexte) {
    Modele m(petit(), std::nullopt);
    m.saisir(1, QStringLiteral("30"));
    const auto v = m.commencerEnregistrement(1);
    ASSERT_TRUE(v);
    // An empty difference stands for a failed save. The quantity is passed all the same, but must
    // not be stored as the line's count.
    m.terminerEnregistrement(1, std::nullopt, *v);
    EXPECT_FALSE(m.ligne(1)->stockReel.has_value());
    EXPECT_EQ(m.texteChamp(1), QStringLiteral("30"));
    EXPECT_FALSE(m.enCours(1));
    EXPECT_TRUE(m.commencerEnregistrement(1));  // it can be confirmed again
}

// ---------------------------------------------------------------- the sheet over many lines

StockInventaire grand(int n) {
    StockInventaire inv;
    inv.id = 1;
    // The number is padded to four digits, so name order equals id order up to 9999 and the
    // searches have predictable sizes: "produit 1" finds 1000 to 1999, "produit 000" finds 0001 to
    // 0009.
    for (int i = 1; i <= n; ++i)
        inv.lignes << ligne(i, QStringLiteral("Produit %1").arg(i, 4, 10, QLatin1Char('0')),
                            i % 2 ? QStringLiteral("Bières") : QStringLiteral("Sodas"), i % 50);
    return inv;
}

// A save request held back by the test. Nothing is answered until the test calls "fini", with the
// difference on success or nothing on failure, so the state in between can be checked.
struct Envoi {
    qint64 ligne;
    Quantite quantite;
    std::function<void(std::optional<Quantite>)> fini;
};

class FeuilleSaisie : public ::testing::Test {
protected:
    // The window must be active, otherwise the focus checks have no meaning. An ASSERT here leaves
    // this helper but does not stop the calling test.
    void ouvrir(StockInventaire inv, std::optional<StockInventaire> magasin = std::nullopt,
                QSize taille = {1232, 640}) {
        feuille = std::make_unique<SaisieInventaire>(
            std::move(inv), std::move(magasin),
            [this](qint64 id, Quantite q, std::function<void(std::optional<Quantite>)> fini) {
                envois.push_back({id, q, std::move(fini)});
            },
            [] {});
        feuille->resize(taille);
        feuille->show();
        feuille->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(feuille.get()));
        vue = feuille->vue();
    }
    // Gives the centre of a line's field or button, from the row's current rectangle. Call it
    // again after a search or a resize, since the row may have moved. The line must be shown:
    // rangeeDe gives -1 for a hidden one.
    QPoint zone(qint64 id, bool bouton) const {
        const Modele& m = *feuille->modele();
        const int r = m.rangeeDe(id);
        // In a combined count both sides share a row, so the side is found by asking whether the
        // row's warehouse line has this id.
        const int cote = m.combine() && m.ligneId(r, 1) == id ? 1 : 0;
        const saisievue::Zones z =
            saisievue::zones(vue->rectRangee(r), vue->compact(), m.combine(), vue->fontMetrics());
        return (bouton ? z.bouton[cote] : z.champ[cote]).center();
    }
    // A real click on the drawn area brings the single entry field to the line. Typing waits for
    // the focus, as the field may still be settling on its new line.
    void taper(qint64 id, const QString& texte) {
        QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, zone(id, false));
        ASSERT_TRUE(testsupport::attendre([&] { return vue->champ()->hasFocus(); }));
        QTest::keyClicks(vue->champ(), texte);
    }
    std::unique_ptr<SaisieInventaire> feuille;
    // Belongs to the sheet and is valid no longer than it.
    SaisieInventaireVue* vue = nullptr;
    // Declared after the sheet, so the pending callbacks are destroyed before it.
    std::vector<Envoi> envois;
};

TEST_F(FeuilleSaisie, CinqMilleLignesNeConstruisentQueLeChampTape) {
    ouvrir(grand(5000));
    EXPECT_EQ(vue->model()->rowCount(), 5000);
    // The two search fields and the one entry field, whatever the number of lines.
    EXPECT_EQ(feuille->findChildren<QLineEdit*>().size(), 3);
    // A loose ceiling: it leaves room for the sheet's fixed widgets, yet a single widget per line
    // would exceed it many times over.
    EXPECT_LT(feuille->findChildren<QWidget*>().size(), 80);
    // Checked at the top, in the first rows and at the very end: no row carries a widget of its
    // own.
    for (int r : {0, 10, 4999}) EXPECT_EQ(vue->indexWidget(vue->model()->index(r, 0)), nullptr);
    feuille->definirRecherche(QStringLiteral("produit 1"), QString());
    EXPECT_EQ(vue->model()->rowCount(), 1000);
    // Still one cell across each row, which the delegate draws whole.
    EXPECT_EQ(vue->columnWidth(0), vue->viewport()->width());
    for (int c = 1; c < vue->model()->columnCount(); ++c) EXPECT_TRUE(vue->isColumnHidden(c));
    EXPECT_EQ(feuille->findChildren<QLineEdit*>().size(), 3);
}

// Follows one field through three events: the save of another line, a search that keeps its line
// and a search that hides it. The cursor is moved off the end first, because a field whose text
// was set again would put it back at the end.
TEST_F(FeuilleSaisie, LeChampTapeGardeTexteFocusEtCurseur) {
    ouvrir(grand(5000));
    taper(3, QStringLiteral("125"));
    QLineEdit* champ = vue->champ();
    EXPECT_EQ(champ->objectName(), QStringLiteral("champ_3"));
    QTest::keyClick(champ, Qt::Key_Left);
    ASSERT_EQ(champ->cursorPosition(), 2);
    EXPECT_EQ(feuille->texteChamp(3), QStringLiteral("125"));

    // Another line saved meanwhile, and its answer.
    feuille->saisir(1, QStringLiteral("4"));
    QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, zone(1, true));
    ASSERT_EQ(envois.size(), 1u);
    EXPECT_EQ(envois[0].ligne, 1);
    EXPECT_TRUE(feuille->enregistrementEnCours(1));
    envois[0].fini(qte(3));
    EXPECT_EQ(feuille->pied(), QStringLiteral("1/5000 produit(s) saisi(s)"));
    EXPECT_EQ(vue->champ(), champ);
    EXPECT_EQ(champ->text(), QStringLiteral("125"));
    EXPECT_TRUE(champ->hasFocus());
    EXPECT_EQ(champ->cursorPosition(), 2);

    // A search that keeps its row: the field moves with it.
    const QPoint avant = champ->pos();
    feuille->definirRecherche(QStringLiteral("produit 000"), QString());
    ASSERT_EQ(vue->model()->rowCount(), 9);
    EXPECT_TRUE(champ->isVisible());
    EXPECT_TRUE(champ->hasFocus());
    EXPECT_EQ(champ->text(), QStringLiteral("125"));
    EXPECT_EQ(champ->cursorPosition(), 2);
    EXPECT_EQ(champ->geometry().center(), zone(3, false));
    // Typed at cursor position 2, the 0 lands between "12" and "5", which proves that the cursor
    // really stayed there.
    QTest::keyClick(champ, Qt::Key_0);
    EXPECT_EQ(feuille->texteChamp(3), QStringLiteral("1205"));

    // A search that hides it, then brings it back with what was typed.
    feuille->definirRecherche(QStringLiteral("produit 02"), QString());
    EXPECT_FALSE(champ->isVisible());
    feuille->definirRecherche(QString(), QString());
    EXPECT_TRUE(champ->isVisible());
    EXPECT_EQ(champ->text(), QStringLiteral("1205"));
    // With all the lines back, the field returns to the exact position it had before the first
    // search.
    EXPECT_EQ(champ->pos(), avant);
}

// One field and one button serve all the lines, so Tab and Backtab must move them as well as the
// focus. Forward goes from field to button to the next line's field; backward from a field goes to
// the previous line's button.
TEST_F(FeuilleSaisie, TabVaDuChampASonBoutonPuisALaLigneSuivante) {
    ouvrir(grand(40));
    const qint64 premiere = feuille->modele()->ligneId(0), deuxieme = feuille->modele()->ligneId(1);
    taper(premiere, QStringLiteral("7"));
    QTest::keyClick(vue->champ(), Qt::Key_Tab);
    ASSERT_TRUE(vue->bouton()->hasFocus());
    QTest::keyClick(vue->bouton(), Qt::Key_Tab);
    EXPECT_EQ(vue->ligneActive(), deuxieme);
    EXPECT_TRUE(vue->champ()->hasFocus());
    QTest::keyClick(vue->champ(), Qt::Key_Backtab);
    EXPECT_EQ(vue->ligneActive(), premiere);
    ASSERT_TRUE(vue->bouton()->hasFocus());
    // Space on the button confirms; Enter in the field saves nothing.
    QTest::keyClick(vue->bouton(), Qt::Key_Space);
    ASSERT_EQ(envois.size(), 1u);
    EXPECT_EQ(envois[0].quantite, qte(7));
    EXPECT_FALSE(vue->bouton()->isVisible());  // the progress mark instead
    // The button hides while the save runs, and the focus must go to the field instead of being
    // lost.
    EXPECT_TRUE(vue->champ()->hasFocus());
    QTest::keyClick(vue->champ(), Qt::Key_Return);
    EXPECT_EQ(envois.size(), 1u);
    // A failed save brings the button back with the typed text intact, and the footer still counts
    // 0 of 40.
    envois[0].fini(std::nullopt);
    EXPECT_TRUE(vue->bouton()->isVisible());
    EXPECT_EQ(vue->champ()->text(), QStringLiteral("7"));
    EXPECT_EQ(feuille->pied(), QStringLiteral("0/40 produit(s) saisi(s)"));
}

// The message is a label inside the view, hidden as long as at least one line is shown.
TEST_F(FeuilleSaisie, RienQuiNeCorrespondeDitPourquoi) {
    ouvrir(petit());
    auto* vide = vue->findChild<QLabel*>(QStringLiteral("aucunProduit"));
    ASSERT_TRUE(vide);
    EXPECT_FALSE(vide->isVisible());
    feuille->definirRecherche(QStringLiteral("zz"), QString());
    EXPECT_TRUE(vide->isVisible());
    EXPECT_EQ(vide->text(), QStringLiteral("Aucun produit ne correspond à la recherche"));
}

// Warehouse ids are the shop's plus 100 and the product ids are shared, so all five lines pair up.
// Each warehouse line expects 10, so typing 9 gives -1. The shop's 1/5 in the footer is the line
// already counted in the small fixture.
TEST_F(FeuilleSaisie, LesCartesDuComptageCombineSeSaisissentDesDeuxCotes) {
    StockInventaire m;
    m.origineStock = QStringLiteral("magasin");
    for (const StockInventaireLigne& l : petit().lignes)
        m.lignes << ligne(100 + l.id, l.produitNom, l.categorie, 10, std::nullopt, l.boissonId);
    ouvrir(petit(), m, {700, 640});
    ASSERT_TRUE(feuille->compact());
    const qint64 magasin = feuille->modele()->ligneId(2, 1);
    taper(magasin, QStringLiteral("9"));
    EXPECT_EQ(vue->ligneActive(), magasin);
    EXPECT_EQ(feuille->apercu(magasin), QStringLiteral("-1"));
    QTest::mouseClick(vue->viewport(), Qt::LeftButton, {}, zone(magasin, true));
    ASSERT_EQ(envois.size(), 1u);
    EXPECT_EQ(envois[0].ligne, magasin);
    envois[0].fini(qte(-1));
    EXPECT_EQ(feuille->pied(), QStringLiteral("Boutique : 1/5 saisi(s)    Magasin : 1/5 saisi(s)"));
    // Wide again: the same field, now in its row.
    feuille->resize(1232, 640);
    // The layout change is waited for, since the field's place is then compared with the wide
    // row's.
    ASSERT_TRUE(testsupport::attendre([&] { return !feuille->compact(); }));
    EXPECT_EQ(vue->champ()->geometry().center(), zone(magasin, false));
    EXPECT_TRUE(vue->champ()->hasFocus());
}

// ---------------------------------------------------------------- as the shop sees it

StockInventaire varie(const QString& origine, qint64 premierId) {
    // The last name is deliberately long, so the pictures show how a row copes with one that does
    // not fit easily.
    const QStringList marques{
        QStringLiteral("Flag"),    QStringLiteral("Castel"),
        QStringLiteral("Gazelle"), QStringLiteral("Coca-Cola"),
        QStringLiteral("Kirène"),  QStringLiteral("Vin rouge de table, bouteille consignée grand format")};
    const QStringList categories{QStringLiteral("Bières"), QStringLiteral("Sodas"), QStringLiteral("Eaux")};
    StockInventaire inv;
    inv.origineStock = origine;
    // The line ids start at premierId so that the two sides do not collide, while the product id i
    // + 1 is the same on both and makes the pairs. Odd lines get a half unit: for i = 5 the stock
    // is 35 % 30 + 0.5 = 5.5.
    for (int i = 0; i < 40; ++i)
        inv.lignes << ligne(premierId + i, QStringLiteral("%1 %2cl").arg(marques.at(i % marques.size())).arg(25 + i),
                            categories.at(i % categories.size()), (i * 7) % 30 + 0.5 * (i % 2), std::nullopt, i + 1);
    return inv;
}

class RenduSaisie : public testsupport::RenduDe<FeuilleSaisie> {};

TEST_P(RenduSaisie, UneFeuilleEnCoursDeSaisie) {
    // Both modes are drawn in one test, each in a fresh window that takes its sheet with it at the
    // end of the pass.
    for (bool combine : {false, true}) {
        QWidget fenetre;
        fenetre.resize(cas().taille);
        auto* carte = new QFrame(&fenetre);
        carte->setProperty("role", "carte");
        // The 48 pixels are the card's two 24-pixel margins. A window 400 wide gives min(760, 352)
        // + 48 = 400, so the card fills it; a wide one stops at 808, or 648 for a simple count.
        const int largeur = std::min(combine ? 760 : 600, cas().taille.width() - 48) + 48;
        // The sheet's height stays between 320 and 640: a window 700 high gives 604, one 300 high
        // still gives 320.
        const int hauteur = std::min(640, std::max(320, cas().taille.height() - 96));
        carte->setGeometry((cas().taille.width() - largeur) / 2, 48, largeur, hauteur + 48);
        auto* v = new QVBoxLayout(carte);
        v->setContentsMargins(24, 24, 24, 24);
        std::optional<StockInventaire> magasin;
        if (combine) magasin = varie(QStringLiteral("magasin"), 1000);
        // Owned by the card, not by the fixture's pointer. The view taken from it below is valid
        // until the window is destroyed at the end of the pass.
        auto* f = new SaisieInventaire(
            varie(QStringLiteral("boutique"), 1), magasin,
            [this](qint64 id, Quantite q, std::function<void(std::optional<Quantite>)> fini) {
                envois.push_back({id, q, std::move(fini)});
            },
            [] {}, carte);
        v->addWidget(f);
        fenetre.show();
        fenetre.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
        feuille.reset();
        vue = f->vue();
        const Modele& m = *f->modele();
        // Counted, short, over, exact; one line saving; one field being typed in.
        const QStringList textes{QStringLiteral("3"), QStringLiteral("40"), QStringLiteral("7"), QStringLiteral("12")};
        // With two sides the remainder alternates 0, 1, 0, 1, so the texts are spread over shop
        // and warehouse.
        for (int r = 0; r < 4; ++r) f->saisir(m.ligneId(r, r % m.cotes()), textes.at(r));
        envois.clear();
        f->_saveLigne(m.ligneId(0, 0));
        // Answered at once with a fixed difference, so the picture does not depend on the quantity
        // typed.
        envois.back().fini(qte(1));
        if (combine) {
            f->saisir(m.ligneId(0, 1), QStringLiteral("2"));
            f->_saveLigne(m.ligneId(0, 1));
            envois.back().fini(qte(0));
        }
        f->_saveLigne(m.ligneId(1, 0));
        ASSERT_TRUE(vue->activer(m.ligneId(2, 0), Qt::MouseFocusReason));
        QTest::keyClicks(vue->champ(), QStringLiteral("25"));
        ASSERT_TRUE(testsupport::attendre([&] { return vue->champ()->hasFocus(); }));
        // The switch to cards follows the window's width less 48, not the sheet's own: a simple
        // count is at most 600 wide, yet must stay in rows once the window reaches 748.
        EXPECT_EQ(f->compact(), cas().taille.width() - 48 < (combine ? 760 : 700));
        capturer(fenetre, combine ? QStringLiteral("saisie_inventaire_combine") : QStringLiteral("saisie_inventaire"));
        // Drops the callbacks still unanswered before the sheet they came from is destroyed.
        envois.clear();
    }
}

// The same scene is captured at three window sizes, down to a telephone, so that both the row
// layout and the cards can be compared.
INSTANTIATE_TEST_SUITE_P(Rendu, RenduSaisie,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    testsupport::kTelephone})),
                         testsupport::nomCasRendu);

}  // namespace

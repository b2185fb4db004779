// The product panel of the transfer and defective-goods entry screens: what it shows for the products
// that match, and which row stays selected as the search and the choice change.

#include "screens/stock/operations_stock_widgets.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

StockProduit produit(qint64 id, const QString& nom) {
    StockProduit p;
    p.id = id;
    p.nom = nom;
    return p;
}

const QList<StockProduit> kTous{produit(1, QStringLiteral("Castel 65cl")), produit(2, QStringLiteral("Flag 33cl")),
                                produit(3, QStringLiteral("Gin Gordon's 70cl"))};

struct CasPanneau {
    const char* nom;
    QList<qint64> affiches;        // the products that match, from kTous
    std::optional<qint64> choisi;  // the product chosen before
    bool liste;                    // the table shows, else "Aucun produit"
    int rangChoisi;                // the selected row, -1 for none
};

class PanneauProduitsEntree : public ::testing::TestWithParam<CasPanneau> {};

TEST_P(PanneauProduitsEntree, MontreLesProduitsEtLaLigneChoisie) {
    const CasPanneau& c = GetParam();
    QWidget ecran;
    QString recherche;
    std::optional<qint64> tape;
    using C = ProduitsOperationModel::Colonne;
    const auto p = operationsstock::panneauProduits(
        &ecran, &ecran, QStringLiteral("Essai"), {C::designation},
        [](C, const StockProduit&) { return operationsstock::Teinte::aucune; },
        [&](const QString& t) { recherche = t; }, [&](qint64 id) { tape = id; });
    EXPECT_EQ(p.recherche->objectName(), "rechercheEssai");
    EXPECT_EQ(p.liste->objectName(), "listeProduitsEssai");

    // A row selected by an earlier choice.
    p.montrer(kTous, &kTous.at(0));
    ASSERT_EQ(p.liste->selectionModel()->selectedRows().size(), 1);

    QList<StockProduit> affiches;
    for (const StockProduit& x : kTous)
        if (c.affiches.contains(x.id)) affiches << x;
    const StockProduit* choisi = nullptr;
    for (const StockProduit& x : kTous)
        if (c.choisi == x.id) choisi = &x;
    p.montrer(affiches, choisi);
    EXPECT_EQ(!p.liste->isHidden(), c.liste);
    EXPECT_EQ(!p.aucun->isHidden(), !c.liste);
    EXPECT_EQ(p.modele->rowCount(), affiches.size());
    const QModelIndexList rangs = p.liste->selectionModel()->selectedRows();
    EXPECT_EQ(rangs.isEmpty() ? -1 : rangs.first().row(), c.rangChoisi);

    p.recherche->setText(QStringLiteral("gin"));
    EXPECT_EQ(recherche, "gin");
    if (!affiches.isEmpty()) {
        emit p.liste->clicked(p.modele->index(int(affiches.size()) - 1, 0));
        EXPECT_EQ(tape, affiches.last().id);
    }
}

INSTANTIATE_TEST_SUITE_P(Entrees, PanneauProduitsEntree,
                         ::testing::Values(CasPanneau{"choisiParmiLesProduits", {1, 2, 3}, 2, true, 1},
                                           CasPanneau{"choisiHorsDeLaRecherche", {1, 3}, 2, true, -1},
                                           CasPanneau{"sansChoix", {1, 2, 3}, std::nullopt, true, -1},
                                           CasPanneau{"aucunProduit", {}, 1, false, -1}),
                         [](const ::testing::TestParamInfo<CasPanneau>& i) { return std::string(i.param.nom); });

}  // namespace

// The rows of a list's model: new rows and the chosen id come in one reset, while another choice or new
// figures over the same rows repaint every cell without one (a table's columns, a list's one); the count
// ignores a parent, a row past the end reads as none, and what `aussi` sets is read within the reset.

#include "screens/shared/modele_liste.h"

#include <QAbstractListModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Rang {
    qint64 id = 0;
    QString nom;
};

// Three columns: the first two show the name and the last shows a text held by the table itself,
// outside the rows. That text is what shows whether extra state changes within the reset.
class Table : public ModeleListe<Rang> {
public:
    using ModeleListe::ModeleListe;
    // The parent is ignored here, so it is rowCount that must answer 0 under a parent.
    int columnCount(const QModelIndex& = {}) const override { return 3; }
    QVariant data(const QModelIndex& i, int role) const override {
        // The row is null for an index that points to none, hence the test before it is read.
        const Rang* r = ligne(i);
        if (!r || role != Qt::DisplayRole) return {};
        return i.column() == 2 ? QVariant(suffixe_) : QVariant(r->nom);
    }
    // New rows whose last column reads `suffixe`, in the same reset.
    void definirAvec(QList<Rang> l, const QString& suffixe) {
        // No choice is passed, so any earlier one is dropped.
        remplacer(std::move(l), std::nullopt, [&] { suffixe_ = suffixe; });
    }
    // Past the last row, index() gives an invalid index, and the lookup must answer null for it.
    const Rang* lue(int rang) const { return ligne(index(rang, 0)); }

private:
    QString suffixe_;
};

class Liste : public ModeleListe<Rang, QAbstractListModel> {
public:
    using ModeleListe::ModeleListe;
    QVariant data(const QModelIndex& i, int role) const override {
        const Rang* r = ligne(i);
        return r && role == Qt::DisplayRole ? QVariant(r->nom) : QVariant();
    }
};

// The ids differ from the row numbers, so a mix-up between the two would show: row 1 has id 7.
const QList<Rang> kTrois{{4, QStringLiteral("Awa")}, {7, QStringLiteral("Binta")}, {9, QStringLiteral("Chaka")}};

// What a change announced.
struct Annonces {
    int resets = 0;
    int changes = 0;
    // Corners of the last repaint announced; both stay invalid when there was none.
    QModelIndex haut, bas;
};

template <class M>
Annonces suivre(M& m, const std::function<void()>& faire) {
    // The spies are attached just before the change, so whatever was done to the model earlier is
    // not counted.
    QSignalSpy avant(&m, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    QSignalSpy change(&m, &QAbstractItemModel::dataChanged);
    faire();
    // Each reset begun must also be ended, or views would be left waiting on a model in the middle
    // of a change.
    EXPECT_EQ(avant.count(), reset.count());
    Annonces a{int(reset.count()), int(change.count()), {}, {}};
    if (!change.isEmpty()) {
        a.haut = change.last().at(0).value<QModelIndex>();
        a.bas = change.last().at(1).value<QModelIndex>();
    }
    return a;
}

struct CasChangement {
    const char* nom;
    QList<Rang> depart;
    std::function<void(Table&)> faire;
    int resets, changes;
    int dernierRang, derniereColonne;  // the bottom-right cell repainted, when changes
    int rangs;
    std::optional<qint64> choisie;
};

class ChangementTable : public testing::TestWithParam<CasChangement> {};

TEST_P(ChangementTable, UneRemiseAZeroPourDeNouveauxRangsAucunePourLesMemes) {
    const CasChangement& c = GetParam();
    Table m;
    // Every case starts with id 4 chosen, even over an empty list.
    m.definir(c.depart, qint64(4));
    const Annonces a = suivre(m, [&] { c.faire(m); });
    EXPECT_EQ(a.resets, c.resets);
    EXPECT_EQ(a.changes, c.changes);
    // Without a repaint both corners are invalid and there is nothing to compare.
    if (c.changes > 0) {
        EXPECT_EQ(a.haut, m.index(0, 0));
        EXPECT_EQ(a.bas, m.index(c.dernierRang, c.derniereColonne));
    }
    EXPECT_EQ(m.rowCount(), c.rangs);
    EXPECT_EQ(m.selection(), c.choisie);
}

// "NouveauxRangsSansChoix" keeps the row with id 4, yet expects no choice: new rows given without
// one clear it even if its row is still there. "ChoixSurListeVide" expects the choice to be stored
// but nothing announced, as there is no cell to repaint.
INSTANTIATE_TEST_SUITE_P(
    Cas, ChangementTable,
    testing::Values(
        CasChangement{
            "NouveauxRangsEtChoix", {}, [](Table& m) { m.definir(kTrois, qint64(7)); }, 1, 0, 0, 0, 3, qint64(7)},
        CasChangement{"NouveauxRangsSansChoix", kTrois, [](Table& m) { m.definir({kTrois.first()}); }, 1, 0, 0, 0, 1,
                      std::nullopt},
        CasChangement{"AutreChoixMemesRangs", kTrois, [](Table& m) { m.definirSelection(qint64(9)); }, 0, 1, 2, 2, 3,
                      qint64(9)},
        CasChangement{
            "ChoixSurListeVide", {}, [](Table& m) { m.definirSelection(qint64(9)); }, 0, 0, 0, 0, 0, qint64(9)},
        CasChangement{"NouveauxChiffresMemesRangs", kTrois,
                      [](Table& m) {
                          // Only the name in row 1 changes, but the repaint must run from (0, 0)
                          // to (2, 2), and the choice of id 4 made at the start must survive.
                          QList<Rang> l = kTrois;
                          l[1].nom = QStringLiteral("Bintou");
                          m.actualiser(l);
                      },
                      0, 1, 2, 2, 3, qint64(4)}),
    [](const testing::TestParamInfo<CasChangement>& i) { return std::string(i.param.nom); });

TEST(ModeleListe, LeChoixSeLitParLIdentifiant) {
    Table m;
    m.definir(kTrois, qint64(7));
    EXPECT_FALSE(m.choisie(4));
    EXPECT_TRUE(m.choisie(7));
    // The same rows again, but without a choice: id 7 is no longer chosen.
    m.definir(kTrois);
    EXPECT_FALSE(m.choisie(7));
}

TEST(ModeleListe, LesRangsSeLisentParRangEtParIndex) {
    Table m;
    m.definir(kTrois);
    EXPECT_EQ(m.ligne(2).nom, QStringLiteral("Chaka"));
    EXPECT_EQ(m.lignes().size(), 3);
    // Stops the test on null, since the next line dereferences the pointer.
    ASSERT_NE(m.lue(1), nullptr);
    EXPECT_EQ(m.lue(1)->id, 7);
    // Past the end and under a parent: nothing.
    EXPECT_EQ(m.lue(3), nullptr);
    EXPECT_EQ(m.rowCount(m.index(0, 0)), 0);
    EXPECT_FALSE(m.data(m.index(3, 0), Qt::DisplayRole).isValid());
}

TEST(ModeleListe, CeQueLaRemiseAZeroChangeSeLitDedans) {
    Table m;
    m.definirAvec(kTrois, QStringLiteral("avant"));
    QString luAuReset;
    // Connected after the first filling, so it hears only the second reset. It reads the last
    // column while modelReset is being emitted, as a view would: a text set after the reset would
    // still read "avant" here.
    QObject::connect(&m, &QAbstractItemModel::modelReset, &m,
                     [&] { luAuReset = m.data(m.index(0, 2), Qt::DisplayRole).toString(); });
    const Annonces a = suivre(m, [&] { m.definirAvec(kTrois, QStringLiteral("après")); });
    EXPECT_EQ(a.resets, 1);
    EXPECT_EQ(luAuReset, QStringLiteral("après"));
}

TEST(ModeleListe, UneListeRepeintSaSeuleColonne) {
    Liste m;
    m.definir(kTrois);
    const Annonces a = suivre(m, [&] { m.definirSelection(qint64(9)); });
    EXPECT_EQ(a.resets, 0);
    // Stops here if nothing was announced, as the corners below would be invalid.
    ASSERT_EQ(a.changes, 1);
    EXPECT_EQ(a.haut, m.index(0, 0));
    // Last row, column 0: the same repaint as for the table, cut to the list's single column.
    EXPECT_EQ(a.bas, m.index(2, 0));
    EXPECT_EQ(m.data(m.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Binta"));
}

}  // namespace

// The product balance screen against the real server, in both themes at two window sizes: it opens
// on the latest stored balance, goes back to the running one, shows the no-match text for a day
// without verification, hides screen columns, and hands the print choices their own column sets.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "screens/caisse/bilan_produits_screen.h"
#include "screens/caisse/colonnes_bilan.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Seeds three products, a stored verification for two of them and one later sale, then drives a
// single screen through one long test. Loading is asynchronous, so the test waits for the screen's
// running count of finished loads before it reads rows or labels. Column and print choices open as
// overlays on the window, found again through dialogue() at each step. The steps depend on each
// other: each expected load number counts the loads before it, and the print step needs the
// running balance back on screen.
class EcranBilan : public testsupport::RenduDe<testsupport::BaseDeDonneesTest> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it is tested again here.
        // TearDown still runs after a skip, with `ecran` null, which delete accepts.
        if (IsSkipped()) return;
        auto produit = [&](const char* nom, const char* stock, const char* pv) {
            return qint64(sql("INSERT INTO tarifs (nom, stock_actuel, pv_standard, actif) VALUES (:n, :s, :p, 1)",
                              {{"n", nom}, {"s", stock}, {"p", pv}})
                              .dernierId);
        };
        const qint64 flag = produit("Flag 65cl", "40", "600");
        const qint64 coca = produit("Coca-Cola 33cl", "12", "400");
        // Has no verification row below, so it is missing from the stored balance (2 products) and
        // appears only in the running one (3).
        produit("Bock 50cl", "6", "700");
        // Both rows share the same quantities and differ only in product and final stock. For the
        // Flag, 50 + 24 - 28 gives 46 against a recorded 44; 16800 is 28 x 600.
        for (const auto& [p, nom, fin] :
             {std::tuple{flag, "Flag 65cl", "44"}, std::tuple{coca, "Coca-Cola 33cl", "12"}})
            sql("INSERT INTO bilan_produits_correction (jour_concerne, boisson_id, nom_produit_cache, stock_initial, "
                "qte_entree, qte_vendue, montant_vendu, stock_final, created_at) VALUES ('2024-03-05', :p, :n, 50, 24, "
                "28, 16800, :f, '2024-03-06 07:30:00')",
                {{"p", p}, {"n", nom}, {"f", fin}});
        // Dated 10:00, after the 07:30 verification, so the sale of 3 x 600 = 1800 belongs to the
        // running balance and not to the stored one.
        sql("INSERT INTO folios (id, type_folio, statut, created_at) VALUES (1, 'commande', 'ferme', "
            "'2024-03-06 10:00:00')");
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, montant) VALUES (1, :p, 3, 1800)",
            {{"p", flag}});
        fenetre.resize(GetParam().taille);
        ecran = new BilanProduitsScreen(&db(), imprimante, &fenetre, Horloge::systeme());
        ecran->resize(fenetre.size());
        // isVisible() is true in Qt only when the parents are shown too, so the visibility checks
        // of the test need this.
        fenetre.show();
    }
    // The screen goes first, then the background tasks are waited for, and only then does the base
    // fixture tear down the database they were given.
    void TearDown() override {
        delete ecran;
        tache::attendreFin();
        RenduDe::TearDown();
    }
    // `n` is the total since the screen was built, not the number of new loads: each action that
    // reloads must be followed by the next number.
    bool attendreChargement(int n) {
        return testsupport::attendre([&] { return ecran->chargementsTermines() >= n; }, 20000);
    }
    void capturer(const QString& nom) {
        QCoreApplication::processEvents();
        RenduDe::capturer(fenetre, QStringLiteral("bilan_") + nom);
    }
    DialogueSuperpose* dialogue() {
        const auto d = DialogueSuperpose::ouverts(&fenetre);
        return d.isEmpty() ? nullptr : d.first();
    }

    QWidget fenetre;
    ImprimantePoste imprimante;
    BilanProduitsScreen* ecran = nullptr;
};

TEST_P(EcranBilan, OuvertureFiltresColonnesEtImpression) {
    // Opens on the latest stored balance.
    ASSERT_TRUE(attendreChargement(1));
    EXPECT_EQ(ecran->filtreJourConcerne(), QDate(2024, 3, 5));
    // The stop date is the created_at of the stored rows, a day after the day they concern; the
    // chip shows its date without the time.
    EXPECT_EQ(ecran->filtreDateArret(), QDateTime(QDate(2024, 3, 6), QTime(7, 30)));
    EXPECT_EQ(ecran->findChild<QPushButton*>(QStringLiteral("chipJourConcerne"))->text(),
              QStringLiteral("Jour concerné : 05/03/2024"));
    EXPECT_EQ(ecran->findChild<QPushButton*>(QStringLiteral("chipDateArret"))->text(),
              QStringLiteral("Date d'arrêt : 06/03/2024"));
    EXPECT_EQ(ecran->lignes().size(), 2);
    EXPECT_EQ(ecran->statut()->text(), QStringLiteral("2 produit(s)"));
    EXPECT_EQ(ecran->modele()->rowCount(), 3);  // and the total row
    EXPECT_EQ(ecran->modele()->index(2, 0).data().toString(), QStringLiteral("TOTAL"));
    EXPECT_EQ(ecran->largeurTable(), 1700);
    EXPECT_TRUE(ecran->boutonImprimer()->isEnabled());
    capturer(QStringLiteral("stocke"));

    // Back to the running balance: every active product, from the stored final stocks.
    ecran->_revenirEnCours();
    ASSERT_TRUE(attendreChargement(2));
    EXPECT_EQ(ecran->lignes().size(), 3);
    EXPECT_EQ(ecran->statut()->text(), QStringLiteral("Depuis la dernière vérification — 3 produit(s)"));
    EXPECT_FALSE(ecran->findChild<QPushButton*>(QStringLiteral("revenirEnCours"))->isVisible());
    capturer(QStringLiteral("en_cours"));

    // A day without verification.
    ecran->definirJourConcerne(QDate(2024, 1, 2));
    ASSERT_TRUE(attendreChargement(3));
    EXPECT_EQ(ecran->texteVide()->text(),
              QStringLiteral("Aucune vérification et correction du stock ne correspond à ce filtre"));
    EXPECT_TRUE(ecran->texteVide()->isVisible());
    EXPECT_FALSE(ecran->boutonImprimer()->isEnabled());
    capturer(QStringLiteral("aucun"));
    // The empty day disabled printing; the column and print steps below need the three products of
    // the running balance.
    ecran->_revenirEnCours();
    ASSERT_TRUE(attendreChargement(4));

    // Screen columns: hiding the recorded quantity also removes its difference.
    ecran->_choisirColonnes();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    capturer(QStringLiteral("colonnes_ecran"));
    dialogue()->findChild<QCheckBox*>(QStringLiteral("vendue"))->setChecked(false);
    // The model is read while the dialog is still open: a box takes effect as soon as it is
    // unticked, without confirmation.
    EXPECT_EQ(ecran->modele()->columnCount(), 15);
    for (const char* cle : {"vendue_deduite", "retour", "echange", "montant_vendu", "montant_vendu_deduit"})
        dialogue()->findChild<QCheckBox*>(QString::fromLatin1(cle))->setChecked(false);
    // Five boxes take away eight columns, 15 down to 7, so here too some boxes remove more than
    // their own column.
    EXPECT_EQ(ecran->modele()->columnCount(), 7);
    EXPECT_EQ(ecran->largeurTable(), 900);
    dialogue()->fermer(0);
    // dialogue() returns the first open overlay, so the next step could pick up this one if it
    // were not gone.
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() == nullptr; }));
    EXPECT_TRUE(ecran->masquesImpression().isEmpty());  // the screen's choice prints nothing differently

    // Print columns: each format keeps its own set.
    ecran->_choisirColonnesImpression();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    capturer(QStringLiteral("colonnes_impression"));
    auto* cmde = dialogue()->findChild<QCheckBox*>(QStringLiteral("cmde"));
    EXPECT_TRUE(cmde->isChecked());
    cmde->setChecked(false);
    // The set holds the hidden columns, not the printed ones: unticking adds the key.
    EXPECT_TRUE(ecran->masquesImpression().contains(QStringLiteral("cmde")));
    dialogue()->findChild<QRadioButton*>(QStringLiteral("ticket"))->setChecked(true);
    // Choosing the ticket shows that format's own state: `retour` starts unticked, and `cmde` is
    // ticked although it was just hidden for the other format. The boxes are looked up again after
    // the switch.
    EXPECT_FALSE(dialogue()->findChild<QCheckBox*>(QStringLiteral("retour"))->isChecked());
    EXPECT_TRUE(dialogue()->findChild<QCheckBox*>(QStringLiteral("cmde"))->isChecked());
    dialogue()->findChild<QCheckBox*>(QStringLiteral("retour"))->setChecked(true);
    EXPECT_FALSE(ecran->masquesTicket().contains(QStringLiteral("retour")));
    // Editing the ticket's set leaves the other format's choice in place.
    EXPECT_TRUE(ecran->masquesImpression().contains(QStringLiteral("cmde")));
    dialogue()->fermer(0);
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() == nullptr; }));

    ecran->_imprimer();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    EXPECT_EQ(dialogue()->findChild<QLabel*>(QStringLiteral("texteChoix"))->text(), QStringLiteral("3 produit(s)"));
    EXPECT_NE(dialogue()->findChild<QPushButton*>(QStringLiteral("ticket")), nullptr);
    capturer(QStringLiteral("impression"));
    dialogue()->fermer(0);
}

INSTANTIATE_TEST_SUITE_P(Themes, EcranBilan, ::testing::ValuesIn(testsupport::casRendu()), testsupport::nomCasRendu);

}  // namespace

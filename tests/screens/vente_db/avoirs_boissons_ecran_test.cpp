// The drink-credit screen against the real server, in both themes at two window sizes: the list and
// the detail, the withdrawal, exchange, new-consignation and settled dialogs; then a withdrawal of
// everything left settling the consignation, which leaves the list and stays shown as handed over.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/avoirs_boissons/avoirs_boissons_screen.h"
#include "screens/avoirs_boissons/avoir_boisson_dialog.h"
#include "services/avoirs_boissons_service.h"
#include "services/database_service.h"
#include "services/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class BaseEcranConsignations : public testsupport::BaseDeDonneesTest {
protected:
    void preparer(QSize taille) {
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'admin')");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel, actif) VALUES (1, 'Castel 65cl', 500, 40, 1), "
            "(2, 'Whisky JB', 12500, 6, 1), (3, 'Coca-Cola', 400, 24, 1)");
        session.connecterComme(QStringLiteral("admin"));
        AvoirsBoissonsService s(db(), session);
        const auto a = s.creerConsignation(
            "Moussa Traoré",
            {{1, Montant::unites(500), Quantite::entiere(12)}, {2, Montant::unites(12500), Quantite::entiere(1)}},
            "Pour le baptême");
        const auto b = s.creerConsignation("", {{3, Montant::unites(400), Quantite::milliemes(6500)}}, "");
        ASSERT_TRUE(a && b);
        consignation = a->id;
        sql("UPDATE avoirs_boissons SET quantite_consommee = 4 WHERE consignation_id = :c AND boisson_id = 1",
            {{"c", a->id}});
        sql("UPDATE avoirs_boissons_consignations SET date_expiration = DATE_SUB(CURDATE(), INTERVAL 2 DAY) "
            "WHERE id = :c",
            {{"c", b->id}});
        fenetre.resize(taille);
        fenetre.show();
        ecran = new AvoirsBoissonsScreen(db(), session, imprimantePoste, Horloge::systeme(), &fenetre);
        ecran->resize(fenetre.size());
        ecran->show();
    }
    void TearDown() override {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        delete ecran;
        tache::attendreFin();
        testsupport::BaseDeDonneesTest::TearDown();
    }
    QTableView* table() { return ecran->findChild<QTableView*>(QStringLiteral("listeAvoirsBoissons")); }
    bool charge(int lignes) {
        return testsupport::attendre([&] { return !ecran->chargement() && table()->model()->rowCount() == lignes; },
                                     20000);
    }
    DialogueSuperpose* dialogue() {
        const auto d = DialogueSuperpose::ouverts(&fenetre);
        return d.isEmpty() ? nullptr : d.first();
    }
    template <class T>
    T* dans(const char* nom) {
        DialogueSuperpose* d = dialogue();
        return d ? d->findChild<T*>(QString::fromLatin1(nom)) : nullptr;
    }
    void choisirLigne(int i) {
        ecran->_selectionner(static_cast<ConsignationsModel*>(table()->model())->liste().at(i));
        testsupport::attendreRepos();
    }
    QWidget fenetre;
    FauxSession session;
    ImprimantePoste imprimantePoste;
    AvoirsBoissonsScreen* ecran = nullptr;
    qint64 consignation = 0;
};

class EcranConsignations : public testsupport::RenduDe<BaseEcranConsignations> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        if (IsSkipped()) return;
        preparer(GetParam().taille);
    }
    void capturer(const QString& nom) {
        testsupport::attendreRepos();
        RenduDe::capturer(fenetre, nom);
    }
};

TEST_P(EcranConsignations, ListeDetailEtDialogues) {
    ASSERT_TRUE(charge(2));
    capturer(QStringLiteral("consignations_liste"));
    const auto liste = static_cast<ConsignationsModel*>(table()->model())->liste();
    int i = liste[0].id == consignation ? 0 : 1;
    choisirLigne(i);
    capturer(QStringLiteral("consignations_detail"));
    ecran->_ouvrirDeconsignation();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(); }));
    capturer(QStringLiteral("consignations_retrait"));
    dialogue()->fermer(0);
    ASSERT_TRUE(testsupport::attendre([&] { return !dialogue(); }));
    ecran->_ouvrirEchange();
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            auto* c = dans<QPushButton>("confirmerEchange");
            return c && c->isVisible();
        },
        20000));
    capturer(QStringLiteral("consignations_echange"));
    dialogue()->fermer(0);
    ASSERT_TRUE(testsupport::attendre([&] { return !dialogue(); }));
    ecran->_ouvrirHistorique();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(); }));
    capturer(QStringLiteral("consignations_soldees"));
    dialogue()->fermer(0);
    ASSERT_TRUE(testsupport::attendre([&] { return !dialogue(); }));
    StockProduit castel;
    castel.id = 1;
    castel.nom = QStringLiteral("Castel 65cl");
    castel.pvStandard = Montant::unites(500);
    castel.stockActuel = Quantite::entiere(40);
    castel.stockReserve = Quantite::entiere(8);
    AvoirBoissonDialog::show(ecran, QStringLiteral("physique"), {castel}, db(), session,
                             [](const std::optional<AvoirBoissonConsignation>&) {});
    capturer(QStringLiteral("consignations_nouvelle"));
}

INSTANTIATE_TEST_SUITE_P(Themes, EcranConsignations, ::testing::ValuesIn(testsupport::casRendu()),
                         testsupport::nomCasRendu);

class FluxConsignations : public BaseEcranConsignations {
protected:
    void SetUp() override {
        BaseEcranConsignations::SetUp();
        if (IsSkipped()) return;
        preparer(testsupport::kPoste);
    }
};

TEST_F(FluxConsignations, UnRetraitCompletSoldeLaConsignation) {
    ASSERT_TRUE(charge(2));
    const auto liste = static_cast<ConsignationsModel*>(table()->model())->liste();
    choisirLigne(liste[0].id == consignation ? 0 : 1);
    ecran->_ouvrirDeconsignation();
    ASSERT_TRUE(testsupport::attendre([&] { return dans<QPushButton>("confirmerDeconsignation"); }));
    dans<QPushButton>("confirmerDeconsignation")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return table()->model()->rowCount() == 1; }, 20000));
    ASSERT_TRUE(ecran->selection());
    EXPECT_TRUE(ecran->selection()->estSoldee());
    auto* bouton = ecran->findChild<QPushButton*>(QStringLiteral("boutonDeconsigner"));
    ASSERT_TRUE(testsupport::attendre([&] {
        bouton = ecran->findChild<QPushButton*>(QStringLiteral("boutonDeconsigner"));
        return bouton && bouton->text() == QStringLiteral("Entièrement remis");
    }));
    EXPECT_FALSE(bouton->isEnabled());
    EXPECT_FALSE(ecran->findChild<QPushButton*>(QStringLiteral("boutonEchangerConsignation")));
    // 12 set aside, 4 taken by hand in the fixture, the 8 left handed over now.
    EXPECT_EQ(valeur("SELECT stock_reserve FROM tarifs WHERE id = 1"), "4.000");
    EXPECT_EQ(compter("avoirs_boissons_consommations", "groupe_id IS NOT NULL"), 2);
}

}  // namespace

// The drink-credit screen against the real server, in both themes at two window sizes: the list and
// the detail, the withdrawal, exchange, new-consignation and settled dialogs; then a withdrawal of
// everything left settling the consignation, which leaves the list and stays shown as handed over.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/vente/avoirs_boissons_screen.h"
#include "screens/vente/cartes_consignations.h"
#include "screens/vente/widgets/avoir_boisson_dialog.h"
#include "services/avoirs_boissons_service.h"
#include "services/database_service.h"
#include "services/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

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
        expiree = b->id;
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
    // The texts of the labels under `w`, in order.
    static QStringList textes(QWidget* w) {
        QStringList t;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) t << l->text();
        return t;
    }
    QWidget fenetre;
    FauxSession session;
    ImprimantePoste imprimantePoste;
    AvoirsBoissonsScreen* ecran = nullptr;
    qint64 consignation = 0;
    qint64 expiree = 0;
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
    const bool etroit = GetParam().taille.width() < 700;
    EXPECT_EQ(table()->isVisible(), !etroit);
    EXPECT_EQ(ecran->cartes()->isVisible(), etroit);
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

INSTANTIATE_TEST_SUITE_P(Themes, EcranConsignations,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(600, 800)})),
                         testsupport::nomCasRendu);

// Below 700 the consignations are cards: the card says who, when, until when and what is left; a tap
// gives the detail the list's place, the back arrow gives the list back with nothing chosen. The switch
// lies at exactly 700.
class EtroitConsignations : public BaseEcranConsignations {
protected:
    void SetUp() override {
        BaseEcranConsignations::SetUp();
        if (IsSkipped()) return;
        preparer(QSize(699, 800));
    }
};

TEST_F(EtroitConsignations, CartesDetailEtRetour) {
    ASSERT_TRUE(charge(2));
    testsupport::attendreRepos();
    // The filters wrap: the dates together on the first line, the search 220 wide below them.
    auto* du = ecran->findChild<QWidget*>(QStringLiteral("duAvoirsBoissons"));
    auto* au = ecran->findChild<QWidget*>(QStringLiteral("auAvoirsBoissons"));
    auto* recherche = ecran->findChild<QWidget*>(QStringLiteral("rechercheAvoirsBoissons"));
    ASSERT_TRUE(du && au && recherche);
    const auto y = [&](QWidget* w) { return w->mapTo(ecran, QPoint()).y(); };
    EXPECT_EQ(y(du), y(au));
    EXPECT_GE(y(recherche), y(du) + du->height());
    EXPECT_EQ(recherche->width(), 220);
    for (const char* nom : {"duAvoirsBoissons", "auAvoirsBoissons", "rechercheAvoirsBoissons", "validiteAvoirsBoissons",
                            "actualiserAvoirsBoissons", "historiqueAvoirsBoissons"})
        testsupport::dansLaFenetre(fenetre, ecran->findChild<QWidget*>(QString::fromLatin1(nom)));
    EXPECT_FALSE(table()->isVisible());
    ASSERT_TRUE(ecran->cartes()->isVisible());
    ASSERT_EQ(ecran->cartes()->nombre(), 2);
    const auto liste = static_cast<ConsignationsModel*>(table()->model())->liste();
    const int iExpiree = liste[0].id == expiree ? 0 : 1;
    const QStringList carteExpiree = textes(ecran->cartes()->carte(iExpiree));
    EXPECT_TRUE(carteExpiree.contains(liste[iExpiree].numero()));
    EXPECT_TRUE(carteExpiree.contains(QStringLiteral("Reste 6,5")));
    EXPECT_TRUE(carteExpiree.contains(QStringLiteral("1 produit(s)")));
    EXPECT_TRUE(carteExpiree.contains(QStringLiteral("Valable jusqu'au ") +
                                      liste[iExpiree].dateExpiration->toString(QStringLiteral("dd/MM/yyyy"))));
    const QStringList carteOuverte = textes(ecran->cartes()->carte(1 - iExpiree));
    EXPECT_TRUE(carteOuverte.contains(QStringLiteral("Moussa Traoré")));
    EXPECT_TRUE(carteOuverte.contains(QStringLiteral("Reste 9")));
    EXPECT_TRUE(carteOuverte.contains(QStringLiteral("2 produit(s)")));

    QTest::mouseClick(ecran->cartes()->carte(1 - iExpiree), Qt::LeftButton);
    testsupport::attendreRepos();
    ASSERT_TRUE(ecran->selection());
    EXPECT_EQ(ecran->selection()->id, consignation);
    EXPECT_FALSE(ecran->cartes()->isVisible());
    auto* retour = ecran->findChild<QToolButton*>(QStringLiteral("retourAvoirsBoissons"));
    ASSERT_TRUE(retour && retour->isVisible());
    EXPECT_TRUE(ecran->findChild<QPushButton*>(QStringLiteral("boutonDeconsigner"))->isVisible());
    retour->click();
    testsupport::attendreRepos();
    EXPECT_FALSE(ecran->selection());
    EXPECT_TRUE(ecran->cartes()->isVisible());
    EXPECT_FALSE(retour->isVisible());

    // At 700 the table and the detail side by side.
    fenetre.resize(700, 800);
    ecran->resize(700, 800);
    testsupport::attendreRepos();
    EXPECT_TRUE(table()->isVisible());
    EXPECT_FALSE(ecran->cartes()->isVisible());
    EXPECT_LT(y(recherche), y(du) + du->height());
    EXPECT_EQ(recherche->maximumWidth(), QWIDGETSIZE_MAX);
}

// The written-off list in a dialog narrower than 600: cards, then the detail with when, by whom and why
// in place of the list, and back. Wider, the table and the same detail beside it.
TEST_F(EtroitConsignations, LesDeclasseesEnCartesPuisEnTable) {
    sql("UPDATE avoirs_boissons_consignations SET declasse_at = '2026-03-02 09:30:00', declasse_par = 7, "
        "declasse_agent_nom_cache = 'Awa Diop', declasse_motif = 'Client parti' WHERE id = :c",
        {{"c", expiree}});
    for (const int largeur : {599 + 48, 600 + 48}) {
        SCOPED_TRACE(largeur);
        const bool etroit = largeur - 48 < 600;
        fenetre.resize(largeur, 800);
        ecran->resize(largeur, 800);
        ecran->_ouvrirDeclassees();
        DialogueSuperpose* d = nullptr;
        ASSERT_TRUE(testsupport::attendre([&] {
            d = dialogue();
            auto* v = d ? d->findChild<QWidget*>(QStringLiteral("videHistorique")) : nullptr;
            auto* t = d ? d->findChild<QTableView*>(QStringLiteral("listeHistoriqueConsignations")) : nullptr;
            return v && t && !v->isVisible() && t->model()->rowCount() == 1;
        }));
        testsupport::attendreRepos();
        auto* cartes = d->findChild<CartesConsignations*>();
        auto* table = d->findChild<QTableView*>(QStringLiteral("listeHistoriqueConsignations"));
        ASSERT_TRUE(cartes && table);
        EXPECT_EQ(cartes->isVisible(), etroit);
        EXPECT_EQ(table->isVisible(), !etroit);
        if (etroit) {
            ASSERT_EQ(cartes->nombre(), 1);
            EXPECT_TRUE(textes(cartes->carte(0)).contains(QStringLiteral("Déclassé le 02/03/2026 09:30")));
            QTest::mouseClick(cartes->carte(0), Qt::LeftButton);
        } else {
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualRect(table->model()->index(0, 0)).center());
        }
        testsupport::attendreRepos();
        auto* detail = d->findChild<QWidget*>(QStringLiteral("detailConsignationHistorique"));
        ASSERT_TRUE(detail && detail->isVisible());
        auto* boite = detail->findChild<QWidget*>(QStringLiteral("boiteDeclassement"));
        ASSERT_TRUE(boite);
        EXPECT_EQ(textes(boite), (QStringList{QStringLiteral("Déclassé le 02/03/2026 09:30"),
                                              QStringLiteral("Par Awa Diop"), QStringLiteral("Client parti")}));
        EXPECT_TRUE(textes(detail).contains(QStringLiteral("Produits (1)")));
        EXPECT_TRUE(textes(detail).contains(QStringLiteral("6,5")));
        EXPECT_EQ(cartes->isVisible(), false);
        if (etroit) {
            auto* retour = d->findChild<QToolButton*>(QStringLiteral("retourHistorique"));
            ASSERT_TRUE(retour && retour->isVisible());
            retour->click();
            testsupport::attendreRepos();
            EXPECT_TRUE(cartes->isVisible());
            EXPECT_FALSE(d->findChild<QWidget*>(QStringLiteral("detailConsignationHistorique")));
        } else {
            EXPECT_TRUE(table->isVisible());
        }
        d->fermer(0);
        ASSERT_TRUE(testsupport::attendre([&] { return !dialogue(); }));
    }
}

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

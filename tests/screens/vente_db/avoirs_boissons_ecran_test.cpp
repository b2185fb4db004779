// The drink-credit screen against the real server, in both themes at two window sizes: the list and
// the detail, the withdrawal, exchange, new-consignation and settled dialogs; then a withdrawal of
// everything left settling the consignation, which leaves the list and stays shown as handed over,
// and a withdrawal and an exchange raced by another post, whose printed tickets say what was recorded.

#include "core/widgets/dialogue_superpose.h"
#include "core/utils/horloge.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/avoirs_boissons/avoirs_boissons_screen.h"
#include "screens/avoirs_boissons/avoir_boisson_dialog.h"
#include "screens/avoirs_boissons/cartes_consignations.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "services/avoirs_boissons/avoirs_boissons_service.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/decodeur_escpos.h"
#include "support/rendu.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr const char* kFiltres[] = {"duAvoirsBoissons",       "auAvoirsBoissons",         "rechercheAvoirsBoissons",
                                    "validiteAvoirsBoissons", "actualiserAvoirsBoissons", "historiqueAvoirsBoissons"};

class BaseEcranConsignations : public testsupport::BaseDeDonneesTest {
protected:
    void preparer(QSize taille) {
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'admin')");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel, actif) VALUES (1, 'Castel 65cl', 500, 40, 1), "
            "(2, 'Whisky JB', 12500, 6, 1), (3, 'Coca-Cola', 400, 24, 1)");
        session.connecterComme(QStringLiteral("admin"));
        AvoirsBoissonsService s(db(), session, Horloge::systeme());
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
    // The filters, on one row or two, whole, apart and inside the window.
    void filtresEntiers() {
        testsupport::attendreRepos();
        testsupport::piecesEntieres(ecran->findChild<QWidget*>(QStringLiteral("barrePeriode")));
        testsupport::sansChevauchement(ecran->findChild<QWidget*>(QStringLiteral("filtresAvoirsBoissons")));
        for (const char* nom : kFiltres)
            testsupport::dansLaFenetre(fenetre, ecran->findChild<QWidget*>(QString::fromLatin1(nom)));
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
    filtresEntiers();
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
    AvoirBoissonDialog::show(ecran, QStringLiteral("physique"), {castel}, db(), session, Horloge::systeme(),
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
    filtresEntiers();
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
    filtresEntiers();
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
    // The receipt printer on the network, played by a listener on loopback; tickets printed, not relayed.
    void imprimanteReseau() {
        ASSERT_TRUE(imprimante.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&imprimante, &QTcpServer::newConnection, &imprimante, [this] {
            QTcpSocket* s = imprimante.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { recu += s->readAll(); });
        });
        TicketPrinterConfig config;
        config.reporterTicketsSurPc = false;
        config.wifiIp = QStringLiteral("127.0.0.1");
        config.wifiPort = imprimante.serverPort();
        config.sauvegarder();
        imprimantePoste.invaliderConfig();
    }
    // Another post hands `quantite` Castel over.
    void autrePosteRetire(int quantite) {
        const qint64 ligne = valeur("SELECT id FROM avoirs_boissons WHERE boisson_id = 1").toLongLong();
        auto autrePoste = std::make_unique<DatabaseService>();
        autrePoste->init(testsupport::identifiantsTest().utilisateur);
        ASSERT_TRUE(autrePoste->estConnecte());
        ASSERT_TRUE(AvoirsBoissonsService(*autrePoste, session, Horloge::systeme())
                        .deconsignerLignes({{ligne, Quantite::entiere(quantite)}}));
    }
    // "Imprimer" on the print choice, then the ticket as the printer received it.
    testescpos::Ticket imprimer() {
        DialogueSuperpose* choix = nullptr;
        const bool ouvert = testsupport::attendre(
            [&] {
                choix = dialogue();
                return choix && choix->objectName() == u"choixImpressionConsignation";
            },
            20000);
        EXPECT_TRUE(ouvert);
        if (!ouvert) return {};
        choix->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
        EXPECT_TRUE(testsupport::attendre([&] { return recu.contains(QByteArray::fromHex("1d5600")); }, 20000));
        testescpos::Ticket t = testescpos::decoder(recu);
        EXPECT_TRUE(t.erreur.isEmpty()) << t.erreur.toStdString();
        return t;
    }
    QTcpServer imprimante;
    QByteArray recu;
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

TEST_F(FluxConsignations, LeTicketDuRetraitDitCeQueLeServiceARemis) {
    imprimanteReseau();
    ASSERT_TRUE(charge(2));
    const auto liste = static_cast<ConsignationsModel*>(table()->model())->liste();
    choisirLigne(liste[0].id == consignation ? 0 : 1);
    ecran->_ouvrirDeconsignation();
    ASSERT_TRUE(testsupport::attendre([&] { return dans<QPushButton>("confirmerDeconsignation"); }));
    // The dialog offers the 8 Castel left; meanwhile another post hands 6 of them over.
    autrePosteRetire(6);
    dans<QPushButton>("confirmerDeconsignation")->click();
    const testescpos::Ticket t = imprimer();
    // 2 Castel and the whisky recorded, not the 8 the dialog showed.
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(co.quantite ORDER BY co.id) FROM avoirs_boissons_consommations co "
                     "JOIN avoirs_boissons ab ON ab.id = co.avoir_boisson_id WHERE ab.boisson_id = 1"),
              "6.000,2.000");
    const testescpos::LigneDecodee* castel = t.chercher(QStringLiteral("Castel"));
    ASSERT_TRUE(castel) << t;
    // Designation, handed over, amount, left.
    EXPECT_EQ(castel->texte().simplified(), QStringLiteral("Castel 65cl 2 1 000 0")) << t;
    const testescpos::LigneDecodee* whisky = t.chercher(QStringLiteral("Whisky"));
    ASSERT_TRUE(whisky) << t;
    EXPECT_EQ(whisky->texte().simplified(), QStringLiteral("Whisky JB 1 12 500 0")) << t;
}

// The whisky was handed over earlier; 3 of the 8 Castel left go now. The ticket lists every line of the
// consignation (the settled whisky at 0 handed over and 0 left), says drinks are still held, and names
// the cashier signed in here.
TEST_F(FluxConsignations, LePremierTicketDuRetraitListeToutesLesLignes) {
    imprimanteReseau();
    const qint64 whisky = valeur("SELECT id FROM avoirs_boissons WHERE boisson_id = 2").toLongLong();
    ASSERT_TRUE(
        AvoirsBoissonsService(db(), session, Horloge::systeme()).deconsignerLignes({{whisky, Quantite::entiere(1)}}));
    ASSERT_TRUE(charge(2));
    const auto liste = static_cast<ConsignationsModel*>(table()->model())->liste();
    choisirLigne(liste[0].id == consignation ? 0 : 1);
    ecran->_ouvrirDeconsignation();
    ASSERT_TRUE(testsupport::attendre([&] { return dans<QLineEdit>("quantiteDeconsignation"); }));
    dans<QLineEdit>("quantiteDeconsignation")->setText(QStringLiteral("3"));
    dans<QPushButton>("confirmerDeconsignation")->click();
    const testescpos::Ticket t = imprimer();
    const testescpos::LigneDecodee* castel = t.chercher(QStringLiteral("Castel"));
    ASSERT_TRUE(castel) << t;
    EXPECT_EQ(castel->texte().simplified(), QStringLiteral("Castel 65cl 3 1 500 5")) << t;
    const testescpos::LigneDecodee* jb = t.chercher(QStringLiteral("Whisky"));
    ASSERT_TRUE(jb) << t;
    EXPECT_EQ(jb->texte().simplified(), QStringLiteral("Whisky JB 0 0 0")) << t;
    EXPECT_TRUE(t.contient(QStringLiteral("Reste a retirer"))) << t;
    EXPECT_FALSE(t.contient(QStringLiteral("soldee"))) << t;
    EXPECT_TRUE(t.contient(QStringLiteral("Caissier : awa"))) << t;
}

TEST_F(FluxConsignations, LeTicketDeLEchangeDitCeQueLeServiceAPris) {
    imprimanteReseau();
    ASSERT_TRUE(charge(2));
    const auto liste = static_cast<ConsignationsModel*>(table()->model())->liste();
    choisirLigne(liste[0].id == consignation ? 0 : 1);
    ecran->_ouvrirEchange();
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            auto* c = dans<QPushButton>("confirmerEchange");
            return c && c->isVisible() && dans<QLineEdit>("quantiteReprise");
        },
        20000));
    // 5 Castel given up (first offered line) against 1 unit of the first product, the rest as a credit note.
    DialogueSuperpose* d = dialogue();
    d->findChildren<QCheckBox*>(QStringLiteral("cocheRendu")).first()->setChecked(true);
    QLineEdit* rendu = d->findChildren<QLineEdit*>(QStringLiteral("quantiteRendue")).first();
    rendu->selectAll();
    QTest::keyClicks(rendu, QStringLiteral("5"));
    QTest::keyClicks(dans<QLineEdit>("quantiteReprise"), QStringLiteral("1"));
    for (QRadioButton* r : d->findChildren<QRadioButton*>())
        if (r->text() == u"Faire un avoir") r->click();
    // Meanwhile another post hands 6 of the 8 Castel over: the exchange read 8, so it is refused with
    // nothing recorded and nothing printed; the cashier then gives up the 2 that are left.
    autrePosteRetire(6);
    dans<QPushButton>("confirmerEchange")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dans<QPushButton>("okAlerteConsignation") != nullptr; }, 20000));
    EXPECT_EQ(compter(QStringLiteral("avoirs_boissons_echanges")), 0);
    EXPECT_TRUE(recu.isEmpty());
    dans<QPushButton>("okAlerteConsignation")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dans<QPushButton>("okAlerteConsignation") == nullptr; }));
    rendu->selectAll();
    QTest::keyClicks(rendu, QStringLiteral("2"));
    dans<QPushButton>("confirmerEchange")->click();
    const testescpos::Ticket t = imprimer();
    EXPECT_EQ(valeur("SELECT quantite FROM avoirs_boissons_echange_lignes WHERE sens = 'donne'"), "2.000");
    EXPECT_TRUE(t.contient(QStringLiteral("Valeur rendue : 1 000 FCFA"))) << t;
    const qsizetype rendus = t.indice(QStringLiteral("Produit(s) rendu(s)"));
    const qsizetype repris = t.indice(QStringLiteral("Produit(s) repris"));
    ASSERT_GE(rendus, 0) << t;
    qsizetype castel = -1;
    for (qsizetype i = rendus; i < repris; ++i)
        if (t.lignes[i].texte().contains(QStringLiteral("Castel"))) castel = i;
    ASSERT_GE(castel, 0) << t;
    EXPECT_TRUE(t.lignes[castel].texte().simplified().contains(QStringLiteral(" 2 500 1 000"))) << t;
}

// Each end of the period reads the list again at once, both days included; a start after the end lists
// nothing, the two ends being kept as picked.
TEST_F(FluxConsignations, LaPeriodeChoisieFiltreLaListe) {
    ASSERT_TRUE(charge(2));
    sql("UPDATE avoirs_boissons_consignations SET created_at = DATE_SUB(created_at, INTERVAL 10 DAY) WHERE id = :c",
        {{"c", consignation}});
    const auto creeLe = [&](qint64 id) {
        return QDate::fromString(
            valeur("SELECT DATE(created_at) FROM avoirs_boissons_consignations WHERE id = :c", {{"c", id}}),
            Qt::ISODate);
    };
    const QDate ancienne = creeLe(consignation), recente = creeLe(expiree);
    ASSERT_TRUE(ancienne.isValid() && recente.isValid());
    auto* periode = ecran->findChild<BarrePeriode*>();
    ASSERT_TRUE(periode);
    // A tap on `jour` in the field's picker, then the list read for the period.
    const auto choisir = [&](ChampDate* champ, const QDate& jour, const QList<qint64>& attendues) {
        champ->ouvrirCalendrier();
        DialogueSuperpose* d = dialogue();
        ASSERT_TRUE(d);
        auto* cal = d->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
        ASSERT_TRUE(cal);
        cal->setSelectedDate(jour);
        Q_EMIT cal->clicked(jour);
        ASSERT_TRUE(testsupport::attendre([&] {
            return (champ == periode->champDu() ? periode->du() : periode->au()) == jour && !ecran->chargement();
        }));
        QList<qint64> ids;
        for (const AvoirBoissonConsignation& c : static_cast<ConsignationsModel*>(table()->model())->liste())
            ids << c.id;
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, attendues) << jour.toString(Qt::ISODate).toStdString();
    };
    choisir(periode->champDu(), ancienne, {consignation, expiree});
    EXPECT_EQ(ecran->debut(), ancienne);
    choisir(periode->champAu(), ancienne, {consignation});
    choisir(periode->champDu(), ancienne.addDays(1), {});
    choisir(periode->champAu(), recente, {expiree});
}

// While the history's read is held by a lock, its list shows the indicator and neither the empty text
// nor rows; the answer replaces it with the list, or with the empty text when there is none.
TEST_F(FluxConsignations, LHistoriqueMontreLIndicateurJusquALaReponse) {
    ASSERT_TRUE(charge(2));
    sql("UPDATE avoirs_boissons SET quantite_consommee = quantite WHERE consignation_id = :c", {{"c", expiree}});
    for (const bool declassees : {false, true}) {
        SCOPED_TRACE(declassees);
        auto verrou = testsupport::connexionRoot();
        verrou->executer(
            QStringLiteral("LOCK TABLES `%1`.avoirs_boissons_consignations WRITE").arg(testsupport::baseDeTest()));
        declassees ? ecran->_ouvrirDeclassees() : ecran->_ouvrirHistorique();
        ASSERT_TRUE(testsupport::attendre(
            [&] {
                return valeur(
                           "SELECT COUNT(*) FROM information_schema.processlist WHERE user = 'tolvane_user' "
                           "AND state LIKE '%metadata lock%'") != u"0";
            },
            15000));
        // Not at rest while the read is held: the dialog is looked at as soon as it is laid out.
        DialogueSuperpose* d = dialogue();
        ASSERT_TRUE(d);
        auto* attente = d->findChild<QWidget*>(QStringLiteral("chargementHistorique"));
        auto* vide = d->findChild<QWidget*>(QStringLiteral("videHistorique"));
        auto* table = d->findChild<QTableView*>(QStringLiteral("listeHistoriqueConsignations"));
        ASSERT_TRUE(attente && vide && table);
        ASSERT_TRUE(testsupport::attendre([&] { return attente->isVisible() && attente->height() > 0; }));
        EXPECT_FALSE(vide->isVisible());
        EXPECT_FALSE(table->isVisible());
        if (!declassees) testsupport::capturer(fenetre, QStringLiteral("consignations_soldees_chargement"));
        verrou->executer(QStringLiteral("UNLOCK TABLES"));
        verrou.reset();
        // One settled consignation, none written off.
        ASSERT_TRUE(testsupport::attendre([&] { return !attente->isVisible(); }, 20000));
        EXPECT_EQ(table->isVisible(), !declassees);
        EXPECT_EQ(vide->isVisible(), declassees);
        EXPECT_EQ(table->model()->rowCount(), declassees ? 0 : 1);
        d->fermer(0);
        ASSERT_TRUE(testsupport::attendre([&] { return !dialogue(); }));
    }
}

// The same on the screen's own list: a reload held by a lock shows the indicator in place of the rows.
TEST_F(FluxConsignations, LaListeMontreLIndicateurPendantSaLecture) {
    ASSERT_TRUE(charge(2));
    auto verrou = testsupport::connexionRoot();
    verrou->executer(
        QStringLiteral("LOCK TABLES `%1`.avoirs_boissons_consignations WRITE").arg(testsupport::baseDeTest()));
    ecran->_charger();
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            return valeur(
                       "SELECT COUNT(*) FROM information_schema.processlist WHERE user = 'tolvane_user' "
                       "AND state LIKE '%metadata lock%'") != u"0";
        },
        15000));
    auto* attente = ecran->findChild<QWidget*>(QStringLiteral("chargementAvoirsBoissons"));
    ASSERT_TRUE(attente);
    ASSERT_TRUE(testsupport::attendre([&] { return attente->isVisible() && attente->height() > 0; }));
    EXPECT_TRUE(ecran->chargement());
    EXPECT_FALSE(table()->isVisible());
    testsupport::capturer(fenetre, QStringLiteral("consignations_chargement"));
    verrou->executer(QStringLiteral("UNLOCK TABLES"));
    verrou.reset();
    ASSERT_TRUE(charge(2));
    EXPECT_FALSE(attente->isVisible());
    EXPECT_TRUE(table()->isVisible());
}

}  // namespace

// The return screen against the real server: the catalogue, the quick entry ("1,5"), merged lines,
// the minus button, the client found by the digits of a telephone, the save with its stock and
// account effects, the reset and the print choice, the relayed ticket of kind "retour" with its
// total; a register being closed said in the red bar with the basket kept; the register-required
// page and the journal button by right. Rendered in both themes, and narrow.

#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/retours/retour_produit_screen.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/decodeur_escpos.h"
#include "support/rendu.h"
#include "support/imprimante_reseau.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QThread>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

// Grouped amounts come with narrow or ordinary no-break spaces; both become plain spaces here so
// that a test can compare with a literal such as "4 550 FCFA".
QString plat(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

class SessionRegistre : public FauxSession {
public:
    // Register 2 is the row that preparer inserts. A test that wants no register resets this
    // before the screen is built; caisseNom then falls back to an empty string.
    std::optional<qint64> registre = 2;
    std::optional<qint64> caisseId() const override { return registre; }
    QString caisseNom() const override { return registre ? QStringLiteral("Caisse bar") : QString(); }
};

// A set time that, once armed, moves on at its next read off the interface thread (the save's): a
// later read there, such as a ticket made up without the stored row, shows the moved time.
class HorlogeDeplacee final : public Horloge {
public:
    explicit HorlogeDeplacee(QDateTime t) : t_(std::move(t)) {}
    QDateTime maintenant() const override {
        QMutexLocker v(&m_);
        // The time is copied before any move, so the read that triggers the shift still returns
        // the old time: set to 15:45:10 and armed with 7200, it answers 15:45:10, and the read
        // after it 17:45:10.
        const QDateTime t = t_;
        // Reads on the interface thread leave the shift armed. The exchange empties pas_ as it is
        // used, so one arming moves the time once.
        if (pas_ && QThread::currentThread() != QCoreApplication::instance()->thread())
            t_ = t_.addSecs(*std::exchange(pas_, std::nullopt));
        return t;
    }
    void regler(QDateTime t) {
        QMutexLocker v(&m_);
        t_ = std::move(t);
    }
    void deplacerApresLaProchaineLecture(qint64 secondes) {
        QMutexLocker v(&m_);
        pas_ = secondes;
    }

private:
    // The test sets the time from its own thread while the save reads it from another, hence the
    // lock. The members are mutable because maintenant is const and still uses up the shift.
    mutable QMutex m_;
    mutable QDateTime t_;
    mutable std::optional<qint64> pas_;
};

class BaseEcranRetour : public testsupport::BaseDeDonneesTest {
protected:
    // Fills the tables, the printer settings and the session, all of which must be in place before
    // the screen is built. A test that wants other rights or no register changes droits or session
    // before this call or before ouvrir.
    void preparer(QSize taille) {
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse bar')");
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'caissier'), "
            "(30, 'Yao', 'Koffi', 'yao', 'serveur'), (31, 'Bamba', 'Issa', 'issa', 'serveur')");
        // Waiter 31 gets no presence row, which is what keeps him out of the screen's list.
        // CURDATE() dates the row by the server's own day.
        sql("INSERT INTO serveurs_presence (serveur_id, date, present) VALUES (30, CURDATE(), 1)");
        // The catalogue shows these by name, not by id, so the ranks given to saisir are 0 for
        // Castel, 1 for Eau minérale and 2 for Flag.
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel, qte_par_casier) VALUES "
            "(1, 'Castel', 500, 10, 12), (2, 'Flag', 700, 0, 12), (3, 'Eau minérale', 300, 24, 6)");
        sql("INSERT INTO clients (id, nom, telephone, solde) VALUES (7, 'Koffi', '0712345678', 5000), "
            "(8, 'Awa Traoré', '0501020304', 0)");
        TicketPrinterConfig c;
        // With this on, a print request ends as a row in file_impression, which the tests can
        // read. The cached settings are dropped after saving so that the new ones are read.
        c.reporterTicketsSurPc = true;
        c.sauvegarder();
        imprimantePoste.invaliderConfig();
        session.connecterComme(QStringLiteral("caissier"), droits);
        fenetre.resize(taille);
        fenetre.show();
    }
    void TearDown() override {
        // The order matters: the dialogs close first, then the screen goes, then the background
        // tasks are waited for, and only then is the database taken down.
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        // The screen is a child of fenetre, which is declared before session and imprimantePoste
        // and so destroyed after them. Deleting it here keeps it from outliving the objects it was
        // given. When no screen was opened the pointer is null and nothing happens.
        delete ecran;
        tache::attendreFin();
        testsupport::BaseDeDonneesTest::TearDown();
    }
    RetourProduitScreen* ouvrir(const Horloge& horloge = Horloge::systeme()) {
        ecran = new RetourProduitScreen(db(), session, imprimantePoste, horloge, &fenetre);
        ecran->resize(fenetre.size());
        ecran->show();
        // The first load runs in the background, so the catalogue and the lists can be relied on
        // only once one load is counted. A timeout fails the test but still returns the screen.
        EXPECT_TRUE(testsupport::attendre([&] { return ecran->chargementsTermines() == 1; }, 20000));
        return ecran;
    }
    // Goes through the quick entry as a user would: select, type, add. Without a price the field
    // keeps what the selection put there; with one it is emptied first, or the typed digits would
    // join the proposed price.
    void saisir(int rang, const QString& qte, const QString& prix = {}) {
        ecran->_selectionnerProduit(rang);
        if (!prix.isEmpty()) {
            ecran->champPrix()->clear();
            QTest::keyClicks(ecran->champPrix(), prix);
        }
        ecran->champQte()->clear();
        QTest::keyClicks(ecran->champQte(), qte);
        ecran->boutonAjouter()->click();
    }
    // Gives null when no open dialog bears the name, which a test also uses to prove that the
    // print choice did not appear.
    DialogueSuperpose* dialogue(const QString& nom) {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre))
            if (d->objectName() == nom) return d;
        return nullptr;
    }
    QString barre() {
        BarreMessage* b = BarreMessage::courante(&fenetre);
        return b ? b->texte() : QString();
    }
    QWidget fenetre;
    SessionRegistre session;
    QList<int> droits{104, 105};
    ImprimantePoste imprimantePoste;
    RetourProduitScreen* ecran = nullptr;
};

class RenduRetour : public testsupport::RenduDe<BaseEcranRetour> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be looked at
        // again before any SQL is sent.
        if (IsSkipped()) return;
        preparer(GetParam().taille);
    }
    void capturer(const QString& nom) {
        testsupport::attendreRepos();
        RenduDe::capturer(fenetre, nom);
    }
};

TEST_P(RenduRetour, SaisieEnregistrementEtTicketRelaye) {
    ouvrir();
    // Page 2 is the entry page, reached because the session has a register; without one the stack
    // shows page 1.
    ASSERT_EQ(ecran->pile()->currentIndex(), 2);
    const bool etroit = GetParam().taille.width() < 700;
    EXPECT_EQ(ecran->etroit(), etroit);
    // The narrow arrangement keeps its quick entry.
    EXPECT_TRUE(ecran->champQte()->isVisible());
    EXPECT_TRUE(ecran->boutonAjouter()->isVisible());
    EXPECT_EQ(ecran->champNotes()->isVisible(), !etroit);
    EXPECT_EQ(ecran->catalogue()->model()->rowCount(), 3);
    // Only the waiter present today after "—".
    ASSERT_EQ(ecran->choixServeur()->count(), 2);
    EXPECT_EQ(ecran->choixServeur()->itemText(1), "Koffi Yao");
    EXPECT_FALSE(ecran->boutonAjouter()->isEnabled());
    capturer(QStringLiteral("retour_vide"));

    // Castel is entered twice and becomes one line: 3 + 2 = 5, with the last price typed, 700,
    // applied to the whole line. Flag adds 1.5 at 700, so the total is 3500 + 1050 = 4550.
    saisir(0, QStringLiteral("3"));
    saisir(2, QStringLiteral("1,5"));
    saisir(0, QStringLiteral("2"), QStringLiteral("700"));
    ASSERT_EQ(ecran->etat().panier.size(), 2);
    EXPECT_EQ(ecran->etat().panier[0].quantite, Quantite::entiere(5));
    EXPECT_EQ(ecran->etat().panier[0].prixUnitaire, Montant::unites(700));
    ASSERT_TRUE(ecran->champQteLigne(1));
    EXPECT_EQ(ecran->champQteLigne(1)->text(), "1,5");
    EXPECT_EQ(plat(ecran->texteTotal()->text()), "4 550 FCFA");
    ecran->choixServeur()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand for the screen to take the waiter.
    QMetaObject::invokeMethod(ecran->choixServeur(), "activated", Q_ARG(int, 1));
    capturer(QStringLiteral("retour_panier"));

    ecran->_valider();
    // The save runs in the background. The counter tells when its answer has been handled, and the
    // message, the rows and the reset are checked after that.
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->enregistrementsTermines() == 1; }, 20000));
    EXPECT_EQ(barre(), "Retour enregistré");
    // One row is written for each basket line, not for each entry: three entries, two rows.
    // Castel's stock goes from 10 to 15.
    EXPECT_EQ(compter("retour_produit"), 2);
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = 1"), "15.000");
    // The stored name is the waiter's login, not the "Koffi Yao" shown in the list.
    EXPECT_EQ(valeur("SELECT DISTINCT serveur_nom_cache FROM retour_produit"), "yao");
    EXPECT_TRUE(ecran->etat().panier.isEmpty());
    // The reset empties the basket but keeps the chosen waiter for the next return.
    EXPECT_EQ(ecran->etat().serveurId, 30);
    // The catalogue reads the stock again: it shows what is stored, not what it read at opening.
    EXPECT_TRUE(testsupport::attendre(
        [&] { return ecran->catalogue()->model()->index(0, CatalogueRetourModele::Stock).data().toString() == "15"; }));
    // The lines of one return share a group number; the relayed ticket must carry it as its folio.
    const QString groupe = valeur("SELECT MIN(groupe_id) FROM retour_produit");
    DialogueSuperpose* choix = dialogue(QStringLiteral("choixImpressionRetour"));
    ASSERT_TRUE(choix);
    EXPECT_TRUE(choix->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively));
    EXPECT_EQ(choix->findChild<QPushButton*>(QStringLiteral("annuler"))->text(), "Ignorer");
    capturer(QStringLiteral("retour_impression"));
    choix->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return compter("file_impression") == 1; }, 20000));
    EXPECT_EQ(valeur("SELECT type_document FROM file_impression"), "retour");
    EXPECT_EQ(valeur("SELECT folio_id FROM file_impression"), groupe);
    EXPECT_EQ(valeur("SELECT montant_cache FROM file_impression"), "4550.00");
    // No client was chosen, so the ticket bears the wording for a passing customer.
    EXPECT_EQ(valeur("SELECT client_nom_cache FROM file_impression"), "Client de passage");
}

// The width of 640 is below the 700 tested in the body, so this size goes through the narrow
// arrangement.
INSTANTIATE_TEST_SUITE_P(Themes, RenduRetour,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(640, 800)})),
                         testsupport::nomCasRendu);

class EcranRetour : public BaseEcranRetour {
protected:
    // preparer is left to each test, because some change the rights or the register before it
    // runs.
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
    }
};

TEST_F(EcranRetour, ClientTrouveParSonTelephoneEtCompteCredite) {
    preparer({1280, 800});
    ouvrir();
    saisir(1, QStringLiteral("2"));
    ecran->choisirMode(QStringLiteral("compte"));
    // A return to an account needs a client. The refusal is said at once, without a save, so the
    // wait further down for one finished save is about the second attempt.
    ecran->_valider();
    EXPECT_EQ(barre(), "Sélectionnez un client pour créditer un compte");
    // The digits are taken from the middle of the number: 0712345678 contains 2345 and 0501020304
    // does not, so a single client is offered.
    QTest::keyClicks(ecran->champClient(), QStringLiteral("2345"));
    ASSERT_TRUE(ecran->listeClients()->isVisible());
    ASSERT_EQ(ecran->listeClients()->count(), 1);
    EXPECT_TRUE(ecran->listeClients()->item(0)->text().startsWith(QStringLiteral("Koffi\n0712345678")));
    ecran->choisirClient(ecran->listeClients()->item(0)->data(Qt::UserRole).toInt());
    EXPECT_FALSE(ecran->listeClients()->isVisible());
    EXPECT_EQ(ecran->champClient()->text(), "Koffi");
    ecran->_valider();
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->enregistrementsTermines() == 1; }, 20000));
    // Two units at 300 make 600, and crediting the account lowers the balance: 5000 - 600 = 4400.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = 7"), "4400.00");
    EXPECT_EQ(valeur("SELECT client_id FROM retour_produit"), "7");
    // Reset: no client, cash, the field emptied; "Ignorer" prints nothing.
    EXPECT_FALSE(ecran->etat().client);
    EXPECT_TRUE(ecran->champClient()->text().isEmpty());
    EXPECT_EQ(ecran->etat().mode, "especes");
    DialogueSuperpose* choix = dialogue(QStringLiteral("choixImpressionRetour"));
    ASSERT_TRUE(choix);
    choix->findChild<QPushButton*>(QStringLiteral("annuler"))->click();
    // Pending work is let through first, so that a print wrongly started would have left its row
    // before the count.
    testsupport::attendreRepos();
    EXPECT_EQ(compter("file_impression"), 0);
}

TEST_F(EcranRetour, LeTicketImprimePorteLHeureEnregistree) {
    // The receipt printer on the network, played by a listener on loopback.
    testsupport::ImprimanteReseau imprimante;
    ASSERT_TRUE(imprimante.ecoute());
    // A reference, not a copy: the wait below has to see the bytes as they come in.
    const QByteArray& recu = imprimante.recu();
    preparer({1280, 800});
    TicketPrinterConfig c;
    // Replaces the settings saved by preparer, so this must come after it. The ticket now goes
    // straight to the listener instead of being relayed.
    c.reporterTicketsSurPc = false;
    c.wifiIp = QStringLiteral("127.0.0.1");
    c.wifiPort = imprimante.port();
    c.sauvegarder();
    imprimantePoste.invaliderConfig();
    // Opened at 08:00, validated at 15:45:10: the row keeps the validation time, and so must the paper,
    // the clock having moved on to 17:45 once the row was written. Yesterday, so that the validation time
    // is behind the server's now whatever the hour the test runs (a later one is brought back to it).
    const QDate hier = QDate::currentDate().addDays(-1);
    HorlogeDeplacee horloge(QDateTime(hier, QTime(8, 0)));
    ouvrir(horloge);
    saisir(0, QStringLiteral("2"));
    horloge.regler(QDateTime(hier, QTime(15, 45, 10)));
    // Armed after the opening load is over and the time is set, so that the load's own background
    // reads cannot use up the shift meant for the save.
    horloge.deplacerApresLaProchaineLecture(2 * 3600);
    ecran->_valider();
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->enregistrementsTermines() == 1; }, 20000));
    EXPECT_EQ(valeur("SELECT DATE_FORMAT(created_at, '%H:%i:%s') FROM retour_produit"), "15:45:10");
    DialogueSuperpose* choix = dialogue(QStringLiteral("choixImpressionRetour"));
    ASSERT_TRUE(choix);
    choix->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
    // A ticket may arrive in several pieces, so decoding waits for this byte sequence rather than
    // for the first data received.
    ASSERT_TRUE(testsupport::attendre([&] { return recu.contains(QByteArray::fromHex("1d5600")); }, 20000));
    const testescpos::Ticket t = testescpos::decoder(recu);
    ASSERT_TRUE(t.erreur.isEmpty()) << t.erreur.toStdString();
    const QString jour = hier.toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(t.contient(jour + QStringLiteral(" 15:45"))) << t;
    EXPECT_FALSE(t.contient(QStringLiteral("08:00"))) << t;
    EXPECT_FALSE(t.contient(QStringLiteral("17:45"))) << t;
    EXPECT_EQ(compter("file_impression"), 0);
}

TEST_F(EcranRetour, RefusEtCaisseVerrouilleeGardentLePanier) {
    preparer({1280, 800});
    ouvrir();
    ecran->_valider();
    EXPECT_EQ(barre(), "Ajoutez au moins un produit");
    // A zero quantity is refused but the product stays selected, which is why the quantity alone
    // is typed again below.
    saisir(0, QStringLiteral("0"));
    EXPECT_EQ(barre(), "Quantité invalide");
    EXPECT_TRUE(ecran->etat().produitSelectionne);
    ecran->champQte()->clear();
    QTest::keyClicks(ecran->champQte(), QStringLiteral("1"));
    ecran->boutonAjouter()->click();
    // The minus button on the last unit takes the line out.
    ecran->panier()
        ->indexWidget(ecran->panier()->model()->index(0, PanierRetourModele::Qte))
        ->findChild<QToolButton*>(QStringLiteral("moinsLigneRetour"))
        ->click();
    EXPECT_TRUE(ecran->etat().panier.isEmpty());
    saisir(0, QStringLiteral("2"));
    // The register is locked after the basket is filled, so the refusal comes from the save
    // itself. The message names user 30 by his surname.
    sql("UPDATE caisses SET verrouillee_par = 30, verrouillee_depuis = NOW() WHERE id = 2");
    ecran->_valider();
    // Read before the event loop runs again, so the answer cannot have been handled yet: the
    // button must be off while the save is under way, or a second click could send it twice.
    EXPECT_FALSE(ecran->boutonValider()->isEnabled());
    // A refused save counts as finished too, and gives the button back.
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->enregistrementsTermines() == 1; }, 20000));
    EXPECT_TRUE(ecran->boutonValider()->isEnabled());
    EXPECT_EQ(barre(), "Cette caisse est en cours de clôture par Yao, veuillez patienter.");
    EXPECT_EQ(BarreMessage::courante(&fenetre)->genre(), BarreMessage::Genre::erreur);
    EXPECT_EQ(ecran->etat().panier.size(), 1);
    EXPECT_EQ(compter("retour_produit"), 0);
    EXPECT_FALSE(dialogue(QStringLiteral("choixImpressionRetour")));
}

TEST_F(EcranRetour, SansCaisseLaPageDeCaisseRequiseEtLeJournalSelonLeDroit) {
    session.registre.reset();
    droits = {104};
    preparer({1280, 800});
    // Built by hand because ouvrir would wait for a finished load; here the page is checked as
    // soon as the screen is shown.
    ecran = new RetourProduitScreen(db(), session, imprimantePoste, Horloge::systeme(), &fenetre);
    ecran->resize(fenetre.size());
    ecran->show();
    EXPECT_EQ(ecran->pile()->currentIndex(), 1);
    // The only right left is 104. The journal block appears in the test below, where 105 is held
    // as well.
    EXPECT_FALSE(ecran->blocJournal()->isVisibleTo(ecran));
}

TEST_F(EcranRetour, SansServeurActifPasDeListeDeServeurs) {
    preparer({1280, 800});
    // Done after preparer and before opening, so the load sees it. Waiter 30 is still marked
    // present today: being inactive is enough to leave the list empty and hide its block.
    sql("UPDATE utilisateurs SET actif = 0 WHERE role = 'serveur'");
    ouvrir();
    EXPECT_FALSE(ecran->blocServeur()->isVisibleTo(ecran));
    EXPECT_TRUE(ecran->blocJournal()->isVisibleTo(ecran));
}

}  // namespace

// The credit notes screen against the real server: the three views and their toggles, the search
// "av-00001" and the validity filter in memory, "Déclasser" for administrators on expired open notes
// only, a cash payout opening the drawer on a loopback printer and a Mobile Money one leaving it
// shut, a payout above the remainder kept in its dialog, a new credit note, the write-off, and the
// register-required refusal; rendered in both themes and opened from the till's side action.

#include "core/widgets/barre_message.h"
#include "core/utils/formatters.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "pdf/impression/spouleur_cups.h"
#include "screens/retours/avoirs_screen.h"
#include "screens/retours/cartes_avoirs.h"
#include "screens/retours/retour_produit_etat.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using testimpression::EcouteurImprimante;

class SessionAvoirs : public FauxSession {
public:
    // A test can empty this to play a workstation without a register; the id and the name both
    // follow it.
    std::optional<qint64> registre = 2;
    std::optional<qint64> caisseId() const override { return registre; }
    QString caisseNom() const override { return registre ? QStringLiteral("Caisse bar") : QString(); }
};

class BaseAvoirs : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip declared by the base SetUp does not stop this method, so it must leave by itself
        // before touching the database.
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse bar')");
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'admin')");
        sql("UPDATE boutiques SET mobile_money_actif = 1");
        // 1: expired, open; 10 to 19: open, valid; 20: settled; 21: written off.
        sql("INSERT INTO avoirs (id, client_nom, montant, motif, date_expiration, created_at, agent_nom_cache) VALUES "
            "(1, 'Koffi', 5000, 'Monnaie', '2026-03-01', '2026-02-01 10:00:00', 'Awa Diop')");
        // Ten notes of 1 000 without an expiry date, which count as valid. With note 1 they make
        // the 11 open notes that the tests expect.
        for (int i = 10; i <= 19; ++i)
            sql("INSERT INTO avoirs (id, client_nom, montant, created_at) VALUES (:i, :c, 1000, '2026-03-10 09:00:00')",
                {{"i", i}, {"c", QStringLiteral("Client %1").arg(i)}});
        sql("INSERT INTO avoirs (id, client_nom, montant, created_at) VALUES (20, 'Soldé', 800, '2026-03-09 "
            "09:00:00')");
        // Nothing in the note's own row says it is settled. It is so because this payment of 800
        // covers its amount of 800.
        sql("INSERT INTO avoirs_paiements (avoir_id, montant, mode_paiement, created_at) VALUES (20, 800, 'especes', "
            "'2026-03-09 10:00:00')");
        // A write-off is carried by declasse_at and its reason. This note has no payment, yet it
        // belongs to neither the open nor the settled view.
        sql("INSERT INTO avoirs (id, client_nom, montant, created_at, declasse_at, declasse_motif) VALUES "
            "(21, 'Perdu', 300, '2026-01-05 09:00:00', '2026-03-02 09:00:00', 'Client parti')");
    }
    void TearDown() override {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        // The screen is deleted before the wait for background tasks and before the session, clock
        // and printer it was given go away. Deleting a null pointer is harmless, so tests that
        // delete the screen themselves must reset the pointer.
        delete ecran;
        tache::attendreFin();
        testsupport::BaseDeDonneesTest::TearDown();
    }
    // Can be called twice in one test to change role or register, provided the earlier screen was
    // deleted first: the pointer is simply overwritten. A new screen counts its loads from zero
    // again.
    AvoirsScreen* ouvrir(const QString& role = QStringLiteral("admin"), QSize taille = {1280, 800}) {
        session.connecterComme(role, {111});
        fenetre.resize(taille);
        fenetre.show();
        ecran = new AvoirsScreen(db(), session, imprimantePoste, horloge, &fenetre);
        ecran->resize(taille);
        ecran->show();
        EXPECT_TRUE(charges(1));
        return ecran;
    }
    // The count runs over the life of the screen. Opening gives 1, then each change of view or
    // successful save awaited by the tests gives one more, hence the rising numbers passed here.
    bool charges(int n) {
        return testsupport::attendre([&] { return ecran->chargementsTermines() >= n; }, 20000);
    }
    DialogueSuperpose* dialogue(const QString& nom) {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre))
            if (d->objectName() == nom) return d;
        return nullptr;
    }
    QString barre() {
        BarreMessage* b = BarreMessage::courante(&fenetre);
        return b ? b->texte() : QString();
    }
    // Gives the row in the list as currently filtered, or -1 when the note is not shown. Rows move
    // after a search or a reload, so tests look the row up again by id.
    int rangDe(qint64 id) {
        for (int i = 0; i < ecran->modele()->rowCount(); ++i)
            if (ecran->modele()->avoir(i).id == id) return i;
        return -1;
    }
    // The model puts a tooltip on the "Declasser" cell when the action is offered, so the presence
    // of that text stands for the right to write off.
    bool declassable(qint64 id) {
        return ecran->modele()->index(rangDe(id), AvoirsModele::Declasser).data(Qt::ToolTipRole).isValid();
    }
    // Opens the payout dialog, fills it and clicks, without waiting for the outcome: the caller
    // decides whether to expect a reload or a dialog that stays. The note must be in the current
    // view, since its row is looked up there.
    void payer(qint64 id, const QString& montant, const QString& mode) {
        ecran->_payerAvoir(ecran->modele()->avoir(rangDe(id)));
        ASSERT_TRUE(testsupport::attendre([&] { return dialogue(QStringLiteral("dialogPayerAvoir")); }, 20000));
        DialogueSuperpose* d = dialogue(QStringLiteral("dialogPayerAvoir"));
        d->findChild<QLineEdit*>(QStringLiteral("montantPaiement"))->setText(montant);
        auto* m = d->findChild<QComboBox*>(QStringLiteral("modePaiementAvoir"));
        // The mode is selected by its stored code, such as "mobile", so the order and wording of
        // the choices do not matter.
        m->setCurrentIndex(m->findData(mode));
        d->findChild<QPushButton*>(QStringLiteral("validerPaiement"))->click();
    }
    // Freezes the day at 15 March 2026. Note 1, valid until 1 March, is therefore expired whatever
    // day the tests run.
    HorlogeFixe horloge{QDateTime(QDate(2026, 3, 15), QTime(11, 0))};
    QWidget fenetre;
    SessionAvoirs session;
    ImprimantePoste imprimantePoste;
    AvoirsScreen* ecran = nullptr;
};

TEST_F(BaseAvoirs, VuesRechercheEtValidite) {
    ouvrir();
    EXPECT_EQ(ecran->texteCompte()->text(), "11 avoir(s) non soldé(s)");
    ecran->rechercher(QStringLiteral("AV-00001"));
    // The search looks inside the ticket number, which has six digits: AV-000010 to AV-000019
    // contain "AV-00001", while note 1, AV-000001, does not. Hence 10 rows.
    EXPECT_EQ(ecran->modele()->rowCount(), 10);
    ecran->rechercher(QStringLiteral("av-00001"));
    // Lower case gives the same 10 rows: the search ignores case.
    EXPECT_EQ(ecran->modele()->rowCount(), 10);
    EXPECT_EQ(rangDe(1), -1);
    ecran->rechercher(QStringLiteral("   "));
    // A search made of spaces counts as no search and brings back the 11 notes.
    EXPECT_EQ(ecran->modele()->rowCount(), 11);
    ecran->rechercher(QStringLiteral("zzz"));
    EXPECT_EQ(ecran->texteVide()->text(), "Aucun avoir ne correspond à la recherche");
    ecran->rechercher(QString());
    ecran->choisirValidite(QStringLiteral("expires"));
    ASSERT_EQ(ecran->modele()->rowCount(), 1);
    EXPECT_EQ(ecran->modele()->avoir(0).id, 1);
    ecran->choisirValidite(QStringLiteral("valides"));
    EXPECT_EQ(ecran->modele()->rowCount(), 10);
    ecran->choisirValidite(QStringLiteral("tous"));
    EXPECT_EQ(ecran->chargementsTermines(), 1);  // filters read nothing

    ecran->boutonSoldes()->click();
    // Unlike the filters, a change of view reads the server again, so the count of loads moves to
    // 2.
    ASSERT_TRUE(charges(2));
    EXPECT_EQ(ecran->texteCompte()->text(), "1 avoir(s) soldé(s)");
    EXPECT_EQ(ecran->boutonSoldes()->text(), "Voir les non soldés");
    ecran->boutonDeclasses()->click();
    ASSERT_TRUE(charges(3));
    EXPECT_EQ(ecran->texteCompte()->text(), "1 avoir(s) déclassé(s)");
    // In the written-off view the settled toggle is hidden, which leaves "Retour" as the way back.
    EXPECT_FALSE(ecran->boutonSoldes()->isVisibleTo(ecran));
    EXPECT_EQ(ecran->boutonDeclasses()->text(), "Retour");
    // "Retour" comes back to the settled view.
    ecran->boutonDeclasses()->click();
    ASSERT_TRUE(charges(4));
    EXPECT_EQ(ecran->texteCompte()->text(), "1 avoir(s) soldé(s)");
}

// Below 700 every note is a card: its lines, its three amounts and the actions the row offers; the
// switch lies at exactly 700 and follows the window.
TEST_F(BaseAvoirs, EnDessousDe700LesAvoirsSontDesCartes) {
    ouvrir(QStringLiteral("admin"), {699, 800});
    testsupport::attendreRepos();
    ASSERT_EQ(ecran->pile()->currentWidget(), ecran->cartes());
    // Cards follow the rows of the model one for one, so a row found with rangDe also gives the
    // right card.
    ASSERT_EQ(ecran->cartes()->nombre(), ecran->modele()->rowCount());
    // Collects the non-empty label texts of a card. Without a name, the null string makes
    // findChildren return labels whatever their object name.
    const auto textes = [](QWidget* w, const char* nom = nullptr) {
        QStringList t;
        for (QLabel* l : w->findChildren<QLabel*>(nom ? QString::fromLatin1(nom) : QString()))
            if (!l->text().isEmpty()) t << l->text();
        return t;
    };
    // Returns null both when the button does not exist and when it is hidden, the two ways in
    // which a card can withhold an action. Visibility is judged relative to the card, so a card
    // out of sight still answers correctly.
    const auto bouton = [](QWidget* carte, const char* nom) {
        auto* b = carte->findChild<QPushButton*>(QString::fromLatin1(nom));
        return b && b->isVisibleTo(carte) ? b : nullptr;
    };
    QWidget* expire = ecran->cartes()->carte(rangDe(1));
    const QStringList lignes = textes(expire);
    for (const QString& attendu :
         {QStringLiteral("Koffi"), ecran->modele()->avoir(rangDe(1)).numeroTicket(), QStringLiteral("Monnaie"),
          QStringLiteral("01/02/2026 — Awa Diop"), QStringLiteral("Valable jusqu'au 01/03/2026")})
        EXPECT_TRUE(lignes.contains(attendu)) << attendu.toStdString();
    // The expected amount goes through the same formatter as the screen, which avoids copying its
    // special spaces into the test.
    const QString cinqMille = texteMontant(Montant::unites(5000), StyleMontant::ecran);
    // The three figures are the amount, what was paid and what remains: 5 000, 0 and 5 000, since
    // note 1 has no payment yet.
    EXPECT_EQ(textes(expire, "valeurPuce"),
              (QStringList{cinqMille, texteMontant(Montant(), StyleMontant::ecran), cinqMille}));
    // The last figure is the remainder. It is orange while money is still owed and takes the
    // "succes" tint once the note is settled, as checked further down.
    EXPECT_EQ(expire->findChildren<QLabel*>(QStringLiteral("valeurPuce")).last()->property("teinte").toString(),
              "orange");
    EXPECT_TRUE(bouton(expire, "voirTicketAvoir") && bouton(expire, "imprimerTicketAvoir"));
    EXPECT_TRUE(bouton(expire, "declasserAvoir"));
    QWidget* valide = ecran->cartes()->carte(rangDe(10));
    // The user is an administrator here, but note 10 has not expired, so the write-off is not
    // offered.
    EXPECT_FALSE(bouton(valide, "declasserAvoir"));
    ASSERT_TRUE(bouton(valide, "payerAvoir"));
    bouton(valide, "payerAvoir")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(QStringLiteral("dialogPayerAvoir")); }, 20000));
    dialogue(QStringLiteral("dialogPayerAvoir"))->fermer(0);
    testsupport::attendreRepos();

    // Settled: the green mark, no payout.
    ecran->boutonSoldes()->click();
    ASSERT_TRUE(charges(2));
    ASSERT_EQ(ecran->cartes()->nombre(), 1);
    QWidget* solde = ecran->cartes()->carte(0);
    EXPECT_TRUE(solde->findChild<QLabel*>(QStringLiteral("avoirSolde")));
    EXPECT_FALSE(bouton(solde, "payerAvoir"));
    EXPECT_EQ(solde->findChildren<QLabel*>(QStringLiteral("valeurPuce")).last()->property("teinte").toString(),
              "succes");
    // Written off: the red mark and the write-off line.
    ecran->boutonDeclasses()->click();
    ASSERT_TRUE(charges(3));
    ASSERT_EQ(ecran->cartes()->nombre(), 1);
    QWidget* perdu = ecran->cartes()->carte(0);
    EXPECT_TRUE(perdu->findChild<QLabel*>(QStringLiteral("avoirDeclasse")));
    EXPECT_TRUE(textes(perdu).contains(QStringLiteral("Déclassé le 02/03/2026 (Client parti)")));
    // A written-off note is closed: it can be neither paid nor written off a second time.
    EXPECT_FALSE(bouton(perdu, "payerAvoir") || bouton(perdu, "declasserAvoir"));

    fenetre.resize(700, 800);
    // The screen is resized along with the window because the fixture puts it in no layout that
    // would do so.
    ecran->resize(700, 800);
    testsupport::attendreRepos();
    EXPECT_EQ(ecran->pile()->currentWidget(), ecran->table());
    fenetre.resize(699, 800);
    ecran->resize(699, 800);
    testsupport::attendreRepos();
    EXPECT_EQ(ecran->pile()->currentWidget(), ecran->cartes());
}

// A cashier's cards never offer the write-off, even on an expired note.
TEST_F(BaseAvoirs, LesCartesDUnCaissierSansDeclassement) {
    ouvrir(QStringLiteral("caissier"), {480, 800});
    testsupport::attendreRepos();
    ASSERT_EQ(ecran->pile()->currentWidget(), ecran->cartes());
    for (int i = 0; i < ecran->cartes()->nombre(); ++i)
        EXPECT_FALSE(ecran->cartes()->carte(i)->findChild<QPushButton*>(QStringLiteral("declasserAvoir")));
    EXPECT_TRUE(ecran->cartes()->carte(rangDe(1))->findChild<QPushButton*>(QStringLiteral("payerAvoir")));
}

TEST_F(BaseAvoirs, DeclasserPourLesAdministrateursSurLesExpiresOuverts) {
    ouvrir(QStringLiteral("caissier"));
    EXPECT_FALSE(declassable(1));
    // The same expired note is now looked at by an administrator. The pointer is cleared because
    // TearDown deletes the screen too.
    delete ecran;
    ecran = nullptr;
    ouvrir(QStringLiteral("admin"));
    EXPECT_TRUE(declassable(1));
    EXPECT_FALSE(declassable(10));
    ecran->_declasserAvoir(ecran->modele()->avoir(rangDe(1)));
    DialogueSuperpose* d = dialogue(QStringLiteral("dialogDeclasserAvoir"));
    ASSERT_TRUE(d);
    d->findChild<QPushButton*>(QStringLiteral("confirmerDeclassement"))->click();
    EXPECT_TRUE(dialogue(QStringLiteral("dialogDeclasserAvoir")));  // a motif is required
    // The surrounding spaces are deliberate: the stored reason must come out trimmed, as "Expiré".
    d->findChild<QPlainTextEdit*>(QStringLiteral("motifDeclassement"))->setPlainText(QStringLiteral(" Expiré "));
    d->findChild<QPushButton*>(QStringLiteral("confirmerDeclassement"))->click();
    ASSERT_TRUE(charges(2));
    EXPECT_EQ(barre(), "Avoir déclassé");
    EXPECT_EQ(valeur("SELECT declasse_motif FROM avoirs WHERE id = 1"), "Expiré");
    // Once written off, the note leaves the open view at the next load.
    EXPECT_EQ(rangDe(1), -1);
}

TEST_F(BaseAvoirs, LeTiroirSOuvreApresUnPaiementEnEspecesSeulement) {
    EcouteurImprimante imprimante;
    TicketPrinterConfig c;
    c.wifiIp = QStringLiteral("127.0.0.1");
    c.wifiPort = imprimante.port();
    c.tiroirActif = true;
    c.reporterTicketsSurPc = false;
    c.sauvegarder();
    imprimantePoste.invaliderConfig();
    ouvrir();
    // A first payout of 400 by Mobile Money leaves 1 000 − 400 = 600 on note 10.
    payer(10, QStringLiteral("400"), QStringLiteral("mobile"));
    ASSERT_TRUE(charges(2));
    EXPECT_EQ(barre(), "Paiement enregistré");
    // Proving that nothing was sent needs a pause: the pending work is left to finish before the
    // listener is asked whether it was contacted.
    testsupport::attendreRepos();
    EXPECT_FALSE(imprimante.contacte());
    // Above the remainder: the dialog stays, nothing is paid.
    payer(10, QStringLiteral("700"), QStringLiteral("especes"));
    EXPECT_TRUE(dialogue(QStringLiteral("dialogPayerAvoir")));
    // The refused dialog is reused as it stands. 600 is exactly the remainder, which is accepted,
    // where 700 was not.
    dialogue(QStringLiteral("dialogPayerAvoir"))
        ->findChild<QLineEdit*>(QStringLiteral("montantPaiement"))
        ->setText("600");
    dialogue(QStringLiteral("dialogPayerAvoir"))->findChild<QPushButton*>(QStringLiteral("validerPaiement"))->click();
    ASSERT_TRUE(charges(3));
    ASSERT_TRUE(testsupport::attendre([&] { return !imprimante.travaux().isEmpty(); }, 20000));
    // The length is given because the command contains a zero byte; built from the bare literal,
    // the array would stop after two bytes.
    EXPECT_EQ(imprimante.travaux().first(), QByteArray("\x1b\x70\x00\x19\xfa", 5));
    // The two accepted payouts add up to 400 + 600 = 1 000, with no trace of the refused 700.
    EXPECT_EQ(valeur("SELECT SUM(montant) FROM avoirs_paiements WHERE avoir_id = 10"), "1000.00");
    EXPECT_EQ(rangDe(10), -1);  // settled, out of the open view
}

TEST_F(BaseAvoirs, NouvelAvoirEtCaisseRequise) {
    ouvrir();
    ecran->_nouvelAvoir();
    DialogueSuperpose* d = dialogue(QStringLiteral("dialogNouvelAvoir"));
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>(QStringLiteral("avoirMontant"))->setText(QStringLiteral("12 500"));
    d->findChild<QPushButton*>(QStringLiteral("creerAvoir"))->click();
    EXPECT_TRUE(dialogue(QStringLiteral("dialogNouvelAvoir")));  // "12 500" is not a number
    d->findChild<QLineEdit*>(QStringLiteral("avoirClient"))->setText(QStringLiteral(" Aya "));
    // The comma is accepted as a decimal mark, so "2500,5" is stored as 2500.50, and the client
    // name loses its outer spaces.
    d->findChild<QLineEdit*>(QStringLiteral("avoirMontant"))->setText(QStringLiteral("2500,5"));
    d->findChild<QPushButton*>(QStringLiteral("creerAvoir"))->click();
    ASSERT_TRUE(charges(2));
    EXPECT_EQ(valeur("SELECT montant FROM avoirs WHERE client_nom = 'Aya'"), "2500.50");
    // The note is attached to the register of the session, which is 2 in this first half of the
    // test.
    EXPECT_EQ(valeur("SELECT caisse_id FROM avoirs WHERE client_nom = 'Aya'"), "2");
    // The new note's ticket is offered for the receipt printer; "Ignorer" prints nothing.
    DialogueSuperpose* question = nullptr;
    // The condition stores the dialog it finds and tests it in the same expression, so the wait
    // ends with a usable pointer.
    ASSERT_TRUE(testsupport::attendre([&] { return (question = dialogue(QStringLiteral("choixImpressionAvoir"))); }));
    question->findChild<QPushButton*>(QStringLiteral("annuler"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !dialogue(QStringLiteral("choixImpressionAvoir")); }));
    EXPECT_EQ(compter("file_impression"), 0);
    delete ecran;
    ecran = nullptr;
    // The session is shared with the screen, so the register is removed before the new screen
    // opens.
    session.registre.reset();
    ouvrir();
    ecran->_nouvelAvoir();
    EXPECT_FALSE(dialogue(QStringLiteral("dialogNouvelAvoir")));
    QStringList ouverts;
    for (auto* o : DialogueSuperpose::ouverts(&fenetre)) ouverts << o->objectName();
    // One dialog must be open, and it is not the new note form: the refusal takes its place. The
    // names are joined to make a failure readable.
    EXPECT_EQ(DialogueSuperpose::ouverts(&fenetre).size(), 1) << ouverts.join(u',').toStdString();
    DialogueSuperpose::ouverts(&fenetre).first()->fermer(0);
    testsupport::attendreRepos();
    // Paying needs a register as well, so the payout dialog must not open either.
    ecran->_payerAvoir(ecran->modele()->avoir(0));
    EXPECT_FALSE(dialogue(QStringLiteral("dialogPayerAvoir")));
}

class RenduAvoirs : public testsupport::RenduDe<BaseAvoirs> {};

TEST_P(RenduAvoirs, ListeEtPaiement) {
    ouvrir(QStringLiteral("admin"), GetParam().taille);
    testsupport::attendreRepos();
    capturer(fenetre, QStringLiteral("avoirs"));
    ecran->_payerAvoir(ecran->modele()->avoir(rangDe(1)));
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(QStringLiteral("dialogPayerAvoir")); }, 20000));
    // With Mobile Money enabled in SetUp the dialog offers two payment modes.
    EXPECT_EQ(dialogue(QStringLiteral("dialogPayerAvoir"))->findChild<QComboBox*>()->count(), 2);
    testsupport::attendreRepos();
    capturer(fenetre, QStringLiteral("avoirs_paiement"));
}

// The 600-wide size lies below the limit of 700, so the cards are rendered as well as the table.
INSTANTIATE_TEST_SUITE_P(Themes, RenduAvoirs,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(600, 800)})),
                         testsupport::nomCasRendu);

}  // namespace

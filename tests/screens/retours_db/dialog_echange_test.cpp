// The exchange dialog against the real server: the split table (cash taking up what Mobile Money
// leaves), the exchange recorded with its payment rows and stock, the ticket offered and relayed as
// "echange"; a taken product short of stock warned with nothing recorded; closing answers nothing.
// Rendered in both themes, in three columns and in one.

#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "platform/dates_stockage.h"
#include "screens/retours/echange_produit_dialog.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/decodeur_escpos.h"
#include "support/rendu.h"
#include "support/imprimante_reseau.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Amounts are formatted with narrow or ordinary no-break spaces. Both become plain spaces here, so
// expected texts can be typed as "500 FCFA" and still compare equal.
QString plat(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// The register is fixed at 2, the id that SetUp inserts into caisses, so a recorded exchange has
// an existing register to refer to.
class SessionEchange : public FauxSession {
public:
    std::optional<qint64> caisseId() const override { return 2; }
    QString caisseNom() const override { return QStringLiteral("Caisse bar"); }
};

class BaseEchange : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // The base SetUp can mark the test as skipped, but that returns from the base method
        // alone. Without this check the inserts below would still run.
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse bar')");
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'caissier')");
        // Mobile Money on and card off decide the payment fields: the card field stays hidden, and
        // cash is whatever the mobile amount leaves.
        sql("UPDATE boutiques SET mobile_money_actif = 1, carte_actif = 0");
        // The tests pick products by their place in the list: 0 is Castel, 1 is Flag, 2 is
        // Guinness. Guinness has no stock on purpose, for the refusal test.
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (1, 'Castel', 1000, 10), "
            "(2, 'Flag', 1500, 10), (3, 'Guinness', 2000, 0)");
        TicketPrinterConfig c;
        c.reporterTicketsSurPc = true;
        c.sauvegarder();
        // The saved file alone is not enough: the printer object must drop the settings it may
        // already hold. With reporterTicketsSurPc on, printing adds a row to file_impression
        // instead of reaching a printer.
        imprimantePoste.invaliderConfig();
    }
    // Dialogs are closed and background tasks awaited while the window, session and database still
    // exist. The base class tears the database down last.
    void TearDown() override {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        tache::attendreFin();
        testsupport::BaseDeDonneesTest::TearDown();
    }
    EchangeProduitDialog* ouvrir(QSize taille = {1280, 800}) {
        session.connecterComme(QStringLiteral("caissier"), {101, 111});
        fenetre.resize(taille);
        fenetre.show();
        // The callback plays the part of the calling screen: it counts the answer, keeps it, and
        // offers the ticket when there is a result. An answer without a result prints nothing.
        dialog = EchangeProduitDialog::show(&fenetre, db(), session, [this](const auto& r) {
            ++reponses;
            resultat = r;
            if (r) imprimerEchangeProduitTicket(&fenetre, db(), session, imprimantePoste, *r);
        });
        // The dialog is returned before its data is loaded, so the helper waits for the end of
        // loading. EXPECT is used because ASSERT cannot appear in a function that returns a value.
        EXPECT_TRUE(testsupport::attendre([&] { return !dialog->etat().chargement; }, 20000));
        testsupport::attendreRepos();
        return dialog;
    }
    // The first line of a side: its product and quantity.
    void ligne(const char* nom, int produitRang, const QString& qte) {
        QWidget* l = dialog->findChild<QWidget*>(QString::fromLatin1(nom));
        ASSERT_TRUE(l);
        auto* p = l->findChild<QComboBox*>(QStringLiteral("produitLigne"));
        p->setCurrentIndex(produitRang);
        // setCurrentIndex does not emit "activated", which Qt keeps for a choice made by the user.
        // The signal is raised by hand so the line reacts as it would to a real pick.
        QMetaObject::invokeMethod(p, "activated", Q_ARG(int, produitRang));
        l->findChild<QLineEdit*>(QStringLiteral("qteLigne"))->setText(qte);
    }
    DialogueSuperpose* dialogue(const QString& nom) {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre))
            if (d->objectName() == nom) return d;
        return nullptr;
    }
    QWidget fenetre;
    SessionEchange session;
    ImprimantePoste imprimantePoste;
    EchangeProduitDialog* dialog = nullptr;
    // Counts the callbacks. An empty resultat alone cannot tell a dialog still open from one
    // closed without an exchange; the counter can.
    int reponses = 0;
    std::optional<EchangeProduitResultat> resultat;
};

class RenduEchange : public testsupport::RenduDe<BaseEchange> {};

TEST_P(RenduEchange, ComplementPartageEtEnregistre) {
    ouvrir(GetParam().taille);
    // The three-column layout starts at a width of exactly 948; below it the dialog falls back to
    // one column.
    EXPECT_EQ(dialog->large(), GetParam().taille.width() >= 948);
    EXPECT_FALSE(dialog->boutonConfirmer()->isEnabled());
    // Castel 1 000 given back, Flag 1 500 taken.
    ligne("ligneRendue", 0, QStringLiteral("1"));
    // Taken minus given back: 1 × 1 500 − 1 × 1 000 = 500, a positive difference that the client
    // pays, first proposed wholly in cash.
    ligne("ligneReprise", 1, QStringLiteral("1"));
    EXPECT_EQ(plat(dialog->texteDifference()->text()), "500 FCFA");
    EXPECT_EQ(plat(dialog->phrase()->text()), "Le client doit régler un complément de 500 FCFA");
    EXPECT_EQ(plat(dialog->texteEspeces()->text()), "500 FCFA");
    EXPECT_FALSE(dialog->champCarte()->isVisibleTo(dialog));
    // Typing 200 in Mobile Money lowers the cash share to 500 − 200 = 300. The split stays
    // complete, so the exchange can be confirmed.
    dialog->champMobile()->setText(QStringLiteral("200"));
    EXPECT_EQ(plat(dialog->texteEspeces()->text()), "300 FCFA");
    EXPECT_TRUE(dialog->boutonConfirmer()->isEnabled());
    testsupport::attendreRepos();
    capturer(fenetre, QStringLiteral("echange_complement"));
    dialog->boutonConfirmer()->click();
    // Recording runs in the background, so the test waits for the callback before it looks at the
    // tables.
    ASSERT_TRUE(testsupport::attendre([&] { return reponses == 1; }, 20000));
    ASSERT_TRUE(resultat);
    // No client was chosen in the dialog, and the result then carries this default name.
    EXPECT_EQ(resultat->clientNom, "Ordinaire");
    // The ticket's time is the stored one.
    EXPECT_EQ(datesstockage::instant(resultat->date), valeur("SELECT created_at FROM echanges_produits"));
    EXPECT_EQ(valeur("SELECT montant FROM echanges_produits_reglements WHERE mode_paiement = 'especes'"), "300.00");
    EXPECT_EQ(valeur("SELECT montant FROM echanges_produits_reglements WHERE mode_paiement = 'mobile'"), "200.00");
    // One Flag left the shelf: 10 − 1 = 9, read back with the three decimals of the column.
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = 2"), "9.000");
    // This dialog comes from the callback given in ouvrir, which offers the ticket once the
    // exchange is saved.
    DialogueSuperpose* t = dialogue(QStringLiteral("ticketEchange"));
    ASSERT_TRUE(t);
    t->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return compter("file_impression") == 1; }, 20000));
    EXPECT_EQ(valeur("SELECT type_document FROM file_impression"), "echange");
    // The queued row refers to the exchange by its id, so the relay can find the document to
    // print.
    EXPECT_EQ(valeur("SELECT folio_id FROM file_impression"), QString::number(resultat->id));
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduEchange, ::testing::ValuesIn(testsupport::casRendu()), testsupport::nomCasRendu);

// The opposite case: Flag at 1 500 comes back and Castel at 1 000 leaves, so the difference is 1
// 000 − 1 500 = −500. The amount keeps its sign while the sentence states it as a plain 500 owed
// to the client.
TEST_F(BaseEchange, LeMaquisDoitEtFaitUnAvoir) {
    ouvrir();
    ligne("ligneRendue", 1, QStringLiteral("1"));
    ligne("ligneReprise", 0, QStringLiteral("1"));
    EXPECT_EQ(plat(dialog->texteDifference()->text()), "-500 FCFA");
    EXPECT_EQ(plat(dialog->phrase()->text()), "Le maquis doit 500 FCFA au client");
    EXPECT_TRUE(dialog->champsReglement()->isVisibleTo(dialog));
    // Choosing a credit note replaces the payout, so the payment fields disappear. The checks
    // below expect no payment, no refund row, and one credit note of 500.
    dialog->choixAvoir()->setChecked(true);
    EXPECT_FALSE(dialog->champsReglement()->isVisibleTo(dialog));
    testsupport::capturer(fenetre, QStringLiteral("echange_avoir"));
    dialog->boutonConfirmer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return reponses == 1; }, 20000));
    ASSERT_TRUE(resultat && resultat->avoirNumero);
    EXPECT_TRUE(resultat->reglement.isEmpty());
    EXPECT_EQ(compter("echanges_produits_remboursements"), 0);
    EXPECT_EQ(valeur("SELECT montant FROM avoirs"), "500.00");
}

TEST_F(BaseEchange, StockInsuffisantAvertitEtNeRienEnregistre) {
    ouvrir();
    ligne("ligneRendue", 0, QStringLiteral("1"));
    ligne("ligneReprise", 2, QStringLiteral("1"));
    dialog->boutonConfirmer()->click();
    // A refused save does not call back, so waiting on reponses would time out here. The dialog's
    // own count of finished validations marks the end of the attempt.
    ASSERT_TRUE(testsupport::attendre([&] { return dialog->validationsTerminees() == 1; }, 20000));
    DialogueSuperpose* a = dialogue(QStringLiteral("avertissementEchange"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->findChild<QLabel*>(QStringLiteral("texteAvertissement"))->text(),
              "Stock insuffisant pour le produit repris — veuillez rafraîchir et réessayer.");
    EXPECT_EQ(reponses, 0);
    EXPECT_EQ(compter("echanges_produits"), 0);
    // The button is usable again after the refusal, so the user can correct the lines and retry in
    // the same dialog.
    EXPECT_TRUE(dialog->boutonConfirmer()->isEnabled());
    a->fermer(0);
    dialog->findChild<QPushButton*>(QStringLiteral("annulerEchange"))->click();
    // Cancelling answers once with an empty result: the counter goes from 0 to 1 while resultat
    // stays empty.
    ASSERT_TRUE(testsupport::attendre([&] { return reponses == 1; }));
    EXPECT_FALSE(resultat);
}

// The paper reads the exchange back as stored, as a reprint from the queue does: a stored line that no
// longer matches the dialog (here edited after the save) prints as stored.
TEST_F(BaseEchange, LeTicketImprimeLEchangeEnregistre) {
    testsupport::ImprimanteReseau imprimante;
    ASSERT_TRUE(imprimante.ecoute());
    // Held by reference so that the wait further down sees the bytes as they arrive; a copy taken
    // now would stay empty.
    const QByteArray& recu = imprimante.recu();
    TicketPrinterConfig c;
    // Undoes the relay chosen in SetUp and points the printer at the local listener. The settings
    // must be saved and invalidated before the ticket is printed.
    c.reporterTicketsSurPc = false;
    c.wifiIp = QStringLiteral("127.0.0.1");
    c.wifiPort = imprimante.port();
    c.sauvegarder();
    imprimantePoste.invaliderConfig();
    ouvrir();
    ligne("ligneRendue", 0, QStringLiteral("1"));
    ligne("ligneReprise", 1, QStringLiteral("1"));
    dialog->boutonConfirmer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return reponses == 1; }, 20000));
    ASSERT_TRUE(resultat);
    // The result held by the dialog still says 1 × 1 500. The stored line now says 3 × 1 500 = 4
    // 500, so the printed figures reveal which of the two was read.
    sql("UPDATE echanges_produits_lignes SET quantite = 3, montant = 4500 WHERE sens = 'recu'");
    DialogueSuperpose* t = dialogue(QStringLiteral("ticketEchange"));
    ASSERT_TRUE(t);
    t->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
    // The ticket may arrive in several pieces. Waiting for this closing command, and not for the
    // first bytes, keeps the decoder from working on half a ticket.
    ASSERT_TRUE(testsupport::attendre([&] { return recu.contains(QByteArray::fromHex("1d5600")); }, 20000));
    const testescpos::Ticket ticket = testescpos::decoder(recu);
    ASSERT_TRUE(ticket.erreur.isEmpty()) << ticket.erreur.toStdString();
    // The id is padded with zeros to six digits, so exchange 1 prints as ECHP-000001.
    EXPECT_TRUE(ticket.contient(QStringLiteral("ECHP-%1").arg(resultat->id, 6, 10, QLatin1Char('0')))) << ticket;
    const testescpos::LigneDecodee* flag = ticket.chercher(QStringLiteral("Flag"));
    ASSERT_TRUE(flag) << ticket;
    // simplified() folds the column padding into single spaces, leaving the name, the quantity 3,
    // the unit price 1 500 and the amount 4 500.
    EXPECT_EQ(plat(flag->texte()).simplified(), QStringLiteral("Flag 3 1 500 4 500")) << ticket;
    EXPECT_TRUE(ticket.contient(QStringLiteral("Valeur reprise : 4 500 FCFA"))) << ticket;
    // A ticket sent straight to the printer leaves no row in the relay queue.
    EXPECT_EQ(compter("file_impression"), 0);
}

}  // namespace

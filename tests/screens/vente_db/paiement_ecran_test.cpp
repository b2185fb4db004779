// Selling from the till to the end, through the payment dialog as a cashier taps it: the rows the sale
// leaves, the ticket at a printer on loopback, the drawer pulse, the customer display on a pseudo-
// terminal, a card refused then approved by a terminal on a pseudo-terminal, the change credit note of
// a walk-in, the refusals that keep the dialog, the pending sale of "Facture" and the A4/A5 invoice.

#include "caisse_fixture.h"
#include "core/utils/horloge.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "models/recu_vente_data.h"
#include "pdf/impression/spouleur_cups.h"
#include "pdf/outils/lecture_pdf.h"
#include "peripheriques/support/pseudo_terminal.h"
#include "platform/journal.h"
#include "platform/plugins.h"
#include "platform/preferences.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/shared/widgets/clavier_billets.h"
#include "screens/vente/dialog_paiement.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/facture_vente.h"
#include "screens/vente/suites_vente.h"
#include "services/journaux/historique_vente_service.h"
#include "services/impression/tickets_escpos.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/poste_coupable.h"
#include "support/decodeur_escpos.h"
#include "support/environnement_test.h"
#include "support/plugin_impression.h"
#include "support/rendu.h"
#include "tolvane/pdf_printing.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace venteecran {
namespace {

using testimpression::EcouteurImprimante;

// Amounts on screen are grouped with a narrow no-break space (U+202F) and carry U+00A0 before the
// currency, as the credit-note bar checked further down spells out. Both become ordinary spaces
// here, so an expected "2 700 FCFA" can be typed plainly. A text compared without this call has to
// spell the two characters itself.
QString plat(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// Fixture of a cashier at an open till. The helpers follow a sale in order: reglerPoste before the
// till opens, ouvrirAvecPoste (or ouvrir with the recorder), ajouter to fill the basket, payer to
// get the dialog, toucher and taper to enter amounts, then dialogue and repondre for what opens
// after the confirmation. Most helpers look things up in fenetre or through ecran, so they need a
// till opened first.
class PaiementDb : public CaisseDb {
protected:
    void SetUp() override {
        CaisseDb::SetUp();
        // A base set-up that skipped leaves the test without its database, and the product
        // creation below needs one. GoogleTest runs TearDown even so, which is why the same check
        // stands there.
        if (IsSkipped()) return;
        preferences::ecrire(QStringLiteral("vente_mode_grille"), false);
        // The amounts in the tests come from these two: Castel at 500 with 60 in stock, Flag at
        // 400 with 30. Three Castel and two Flag make 1 500 + 800 = 2 300 and leave 57 and 28.
        // Changing a price or a stock here shifts the expected figures all the way down.
        castel = creer({QStringLiteral("Castel 65cl"), 500, 60, 24});
        flag = creer({QStringLiteral("Flag 33cl"), 400, 30, 12});
    }
    void TearDown() override {
        // The printer settings are stored outside the fixture object, so defaults are written back
        // before the base cleans up. Without this the next test would start with a listener's port
        // that is already closed.
        if (!IsSkipped()) TicketPrinterConfig{}.sauvegarder();
        CaisseDb::TearDown();
    }
    // The post's devices as the device settings page stores them, and seen by the post's printers.
    void reglerPoste(const TicketPrinterConfig& c) {
        // The save comes before the two invalidations, so that a printer reading its settings
        // again finds the new ones. Both printers are told because a test may use either:
        // ouvrirAvecPoste prints through imprimantePoste, while the till of ouvrir() goes through
        // periph.
        c.sauvegarder();
        imprimantePoste.invaliderConfig();
        periph->imprimante().invaliderConfig();
    }
    // The till with the post's own devices instead of the recorder.
    VenteScreen* ouvrirAvecPoste() {
        // Builds the window and the till by hand, since the devices are chosen in the screen's
        // constructor. The window owns the screen, and ecran is only a plain pointer to it.
        // Returns null when the first load has not ended within 20 seconds, which the callers turn
        // into a stop with ASSERT_TRUE.
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(1280, 800);
        auto* v = new QVBoxLayout(fenetre.get());
        v->setContentsMargins(0, 0, 0, 0);
        ecran = new VenteScreen(&db(), &session, std::make_shared<PeripheriquesPoste>(imprimantePoste),
                                Horloge::systeme(), fenetre.get());
        v->addWidget(ecran);
        fenetre->show();
        // The products are looked up in what the till has loaded, so nothing may be added to the
        // basket before a first load is counted. The wait for rest that follows lets the remaining
        // screen work settle before any click.
        if (!testsupport::attendre([this] { return ecran->etat()->chargementsTermines() > 0; }, 20000)) return nullptr;
        testsupport::attendreRepos();
        return ecran;
    }
    // The reference points into the till's own product list, so it should be used at once and not
    // kept across a reload. An unknown id throws, which GoogleTest reports as a failure of the
    // running test, instead of adding a wrong product.
    const StockProduit& produit(qint64 id) const {
        for (const StockProduit& p : ecran->etat()->_donnees()._produits)
            if (p.id == id) return p;
        throw std::runtime_error("produit absent");
    }
    // Adds one unit per turn straight into the till's state, without going through the product
    // list on screen. Units of the same product gather on one basket line: seventeen Castel give a
    // basket whose taille() is 1, which the refusal tests rely on.
    void ajouter(qint64 id, int fois) {
        for (int i = 0; i < fois; ++i) ecran->etat()->_ajouterProduitDirect(produit(id));
    }
    // Goes through the real button, so a sale the till does not allow yet gives null instead of a
    // click without effect. The dialog is looked for right after the click, with no wait: it has
    // to be open by the time the click handler returns.
    DialogPaiement* payer() {
        if (!ecran->boutonSansFacture()->isEnabled()) return nullptr;
        QTest::mouseClick(ecran->boutonSansFacture(), Qt::LeftButton);
        return DialogPaiement::ouvert(fenetre.get());
    }
    // The keypad's buttons are found by object name, such as billet_5000 for the 5 000 note.
    // ASSERT_TRUE leaves only this helper, not the calling test: a missing button is recorded as a
    // failure and the test goes on without that amount.
    void toucher(DialogPaiement* d, const QString& nom) {
        auto* b = d->clavier()->findChild<QAbstractButton*>(nom);
        ASSERT_TRUE(b) << nom.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The click is part of the entry, not decoration: it gives the field the focus and points the
    // keypad at it. On the amount received it also empties the field, so the digits typed next
    // replace the old amount instead of extending it.
    void taper(QLineEdit* champ, const QString& texte) {
        QTest::mouseClick(champ, Qt::LeftButton);
        QTest::keyClicks(champ, texte);
    }
    // The dialogs that follow a confirmation open once background work has come back, so this
    // waits for one with the given object name over the window. Null after the delay, 15 seconds
    // unless the caller gives more. If several open dialogs share the name, the last one listed is
    // returned.
    DialogueSuperpose* dialogue(const char* nom, int delaiMs = 15000) {
        DialogueSuperpose* r = nullptr;
        testsupport::attendre(
            [&] {
                for (DialogueSuperpose* d : DialogueSuperpose::ouverts(fenetre.get()))
                    if (d->objectName() == QLatin1String(nom)) r = d;
                return r != nullptr;
            },
            delaiMs);
        return r;
    }
    // Picks the button by its exact visible text, as the cashier would read it. A missing button
    // adds a failure without stopping the test, so the error that stands out may be a later wait
    // that was never going to succeed.
    void repondre(DialogueSuperpose* d, const QString& bouton) {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == bouton) return QTest::mouseClick(b, Qt::LeftButton);
        ADD_FAILURE() << "pas de bouton " << bouton.toStdString();
    }
    // Joins the non-empty labels with a bar, in the order Qt finds them. A warning therefore reads
    // as title, bar, sentence, for instance "Erreur|Erreur lors de l'enregistrement", and one
    // comparison checks both. The text keeps its no-break spaces: pass it through plat when it
    // holds an amount.
    QString texteDe(DialogueSuperpose* d) const {
        QStringList t;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (!l->text().isEmpty()) t << l->text();
        return t.join(u'|');
    }
    // A sale leaves more than one row in folios: the cashing, and the folio linked to it by
    // encaissement_id. Counting only the cashing type gives one per sale. The count goes through
    // the fixture's own connection, so it still works when the till's connection is cut.
    qint64 ventes() { return compter(QStringLiteral("folios"), QStringLiteral("type_folio = 'encaissement'")); }

    // Product ids, filled by SetUp. They stay at 0 if the set-up skipped.
    qint64 castel = 0, flag = 0;
    // The post's printer over its stored settings, for the till with the post's own devices.
    ImprimantePoste imprimantePoste;
};

// One cash sale through every device at once: 3 x 500 + 2 x 400 = 2 300 due, a 5 000 note, 2 700
// handed back. The checks follow the order of events: the dialog, the stored rows, the drawer and
// the display, then the ticket, which leaves only when the print question is answered.
TEST_F(PaiementDb, VenteCompleteJusquAuTicketAuTiroirEtAlAfficheur) {
    EcouteurImprimante imprimante;
    testserie::PseudoTerminal afficheur;
    ASSERT_TRUE(afficheur.valide());
    testserie::enregistreur(afficheur);
    TicketPrinterConfig c;
    // The network printer is a listener inside this process, on the port it got when it was built,
    // so the bytes checked below went through a real connection.
    c.wifiIp = QStringLiteral("127.0.0.1");
    c.wifiPort = imprimante.port();
    c.tiroirActif = true;
    c.afficheurActif = true;
    c.afficheurPort = afficheur.chemin();
    c.reporterTicketsSurPc = false;
    reglerPoste(c);
    configurerBoutique(QStringLiteral("nom = 'Cave Akwaba'"));
    ASSERT_TRUE(ouvrirAvecPoste());
    ajouter(castel, 3);
    ajouter(flag, 2);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    EXPECT_EQ(plat(d->titre()->toolTip()), QStringLiteral("Paiement — 2 300 FCFA à régler"));
    toucher(d, QStringLiteral("billet_5000"));
    EXPECT_EQ(plat(d->montantRendu()->text()), QStringLiteral("2 700 FCFA"));
    // The dialog may be hidden and kept, or destroyed, once the sale is through. A guarded pointer
    // lets the check below accept either without reading a dead object.
    QPointer<DialogPaiement> garde(d);
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);

    DialogueSuperpose* impression = dialogue("dialogImpression");
    ASSERT_TRUE(impression);
    EXPECT_TRUE(garde.isNull() || garde->estFerme());
    // The number comes from the database and not from the screen, so the sentence of the dialog
    // and the ticket are both checked against the stored sale.
    const QString id = valeur(QStringLiteral("SELECT MAX(id) FROM folios WHERE type_folio = 'encaissement'"));
    EXPECT_TRUE(texteDe(impression).contains(QStringLiteral("Vente N°") + id + QStringLiteral(" enregistrée")));
    // montant_paye holds the note received and not the amount due: 2300/5000, from which the 2 700
    // given back can be worked out again.
    EXPECT_EQ(
        valeur(
            QStringLiteral(
                "SELECT CONCAT(CAST(montant_total AS SIGNED), '/', CAST(montant_paye AS SIGNED), '/', mode_paiement) "
                "FROM folios WHERE id = :id"),
            {{"id", id.toLongLong()}}),
        QStringLiteral("2300/5000/especes"));
    EXPECT_EQ(compter(QStringLiteral("paiements"), QStringLiteral("folio_id = :id AND mode_reglement = 'especes'"),
                      {{"id", id.toLongLong()}}),
              1);
    // The stock is read back from the tariff row: 60 - 3 = 57 here, and 30 - 2 = 28 for the other
    // product.
    EXPECT_EQ(
        valeur(QStringLiteral("SELECT CAST(stock_actuel AS SIGNED) FROM tarifs WHERE id = :id"), {{"id", castel}}),
        QStringLiteral("57"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT CAST(stock_actuel AS SIGNED) FROM tarifs WHERE id = :id"), {{"id", flag}}),
              QStringLiteral("28"));
    // The drawer went through the printer's road: its pulse is a job of its own.
    ASSERT_TRUE(testsupport::attendre([&] {
        // The length 5 is needed: the third byte of the pulse is zero, and a QByteArray built from
        // the bare literal would stop there and match on two bytes only. The other jobs are
        // skipped, since the pulse may not be the only thing received.
        for (const QByteArray& t : imprimante.travaux())
            if (t.contains(QByteArray("\x1b\x70\x00\x19\xfa", 5))) return true;
        return false;
    }));
    ASSERT_TRUE(testsupport::attendre(
        [&] { return afficheur.recu().contains("** MERCI **") && afficheur.recu().contains("Bonne journee !"); }));

    // The drawer pulse is already among the jobs, so the wait is for one more than now, not for a
    // first one. The count has to be read before the tap, or a fast ticket would be counted in and
    // the wait would run out.
    const qsizetype avant = imprimante.travaux().size();
    repondre(impression, QStringLiteral("Imprimer"));
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() > avant; }));
    const testescpos::Ticket ticket = testescpos::decoder(imprimante.travaux().last());
    EXPECT_TRUE(ticket.erreur.isEmpty()) << ticket.erreur.toStdString();
    // The shop's name may be put in capitals at the head of the ticket, so either spelling passes.
    EXPECT_TRUE(ticket.contient(QStringLiteral("CAVE AKWABA")) || ticket.contient(QStringLiteral("Cave Akwaba")))
        << ticket;
    EXPECT_TRUE(ticket.contient(QStringLiteral("Castel 65cl"))) << ticket;
    EXPECT_TRUE(ticket.contient(QStringLiteral("Flag 33cl"))) << ticket;
    EXPECT_TRUE(ticket.contient(QStringLiteral("2 300"))) << ticket;
    EXPECT_TRUE(ticket.contient(id)) << ticket;
    // Printed, the till starts again.
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->_panier()->estVide(); }));
    EXPECT_TRUE(ecran->etat()->paiement().texte(SaisiePaiement::Champ::recu).isEmpty());
    afficheur.arreter();
}

// The till keeps its payment dialog and its print question from one sale to the next: the second sale
// finds them as new (its own amount, the keypad on the amount received, the buttons given back), its
// question prints its ticket once, and the dialog goes with its till.
TEST_F(PaiementDb, LaVenteSuivanteRetrouveLeDialogueANeuf) {
    EcouteurImprimante imprimante;
    TicketPrinterConfig c;
    c.wifiIp = QStringLiteral("127.0.0.1");
    c.wifiPort = imprimante.port();
    c.reporterTicketsSurPc = false;
    reglerPoste(c);
    ASSERT_TRUE(ouvrirAvecPoste());
    // One sale from the confirmation to the ticket, returned decoded. An empty result means that
    // the question did not open, that the basket was not emptied, or that the number of new jobs
    // was not exactly one. The test can then stop at its own ASSERT with the cause in view.
    auto vendre = [&](DialogPaiement* d) -> std::optional<testescpos::Ticket> {
        QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
        DialogueSuperpose* q = dialogue("dialogImpression");
        if (!q) return std::nullopt;
        const qsizetype avant = imprimante.travaux().size();
        repondre(q, QStringLiteral("Imprimer"));
        if (!testsupport::attendre([&] { return ecran->etat()->_panier()->estVide(); })) return std::nullopt;
        // An emptied basket does not prove that the printing is over. The background work is
        // drained first, so that a second copy of the ticket still on its way is counted and
        // caught by the comparison below.
        tache::attendreFin();
        if (imprimante.travaux().size() != avant + 1) {
            ADD_FAILURE() << "tickets imprimés : " << imprimante.travaux().size() - avant;
            return std::nullopt;
        }
        return testescpos::decoder(imprimante.travaux().last());
    };

    ajouter(castel, 3);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_2000"));
    // The keypad left on another field than the amount received.
    QTest::mouseClick(d->champGarde(), Qt::LeftButton);
    // Checks the starting point as much as the click: unless the keypad has really moved to the
    // other field, finding it back on the amount received at the second sale would prove nothing.
    ASSERT_EQ(d->clavier()->champCible(), d->champGarde());
    const std::optional<testescpos::Ticket> premier = vendre(d);
    ASSERT_TRUE(premier);
    EXPECT_TRUE(premier->contient(QStringLiteral("Castel 65cl"))) << *premier;

    ajouter(flag, 2);
    DialogPaiement* e = payer();
    ASSERT_TRUE(e);
    // The same pointer, not just an equal state. This is what gives the checks below their worth:
    // a dialog built again would be new without anything having been reset.
    EXPECT_EQ(e, d) << "le dialogue de paiement est reconstruit à chaque vente";
    // 2 x 400 = 800, with nothing left of the first sale's 1 500. The entry, the keypad's target
    // and the buttons disabled during a confirmation are then checked one by one, as each is reset
    // on its own.
    EXPECT_EQ(plat(e->titre()->toolTip()), QStringLiteral("Paiement — 800 FCFA à régler"));
    EXPECT_TRUE(e->champRecu()->text().isEmpty());
    EXPECT_EQ(e->clavier()->champCible(), e->champRecu());
    EXPECT_FALSE(e->confirmationEnCours());
    EXPECT_TRUE(e->boutonConfirmer()->isEnabled());
    EXPECT_TRUE(e->boutonAnnuler()->isEnabled());
    EXPECT_TRUE(e->boutonFermer()->isEnabled());
    EXPECT_FALSE(e->blocMethodes()->isVisible());
    toucher(e, QStringLiteral("billet_1000"));
    EXPECT_EQ(plat(e->montantRendu()->text()), QStringLiteral("200 FCFA"));
    const std::optional<testescpos::Ticket> second = vendre(e);
    ASSERT_TRUE(second);
    const QString id = valeur(QStringLiteral("SELECT MAX(id) FROM folios WHERE type_folio = 'encaissement'"));
    EXPECT_TRUE(second->contient(QStringLiteral("Flag 33cl"))) << *second;
    // The first sale's product must be absent: a ticket or a basket carried over from one sale to
    // the next would show it here, even with the right sale number.
    EXPECT_FALSE(second->contient(QStringLiteral("Castel 65cl"))) << *second;
    EXPECT_TRUE(second->contient(id)) << *second;
    EXPECT_EQ(ventes(), 2);

    // Cancelled, then opened again: what was typed is gone.
    ajouter(castel, 1);
    DialogPaiement* f = payer();
    ASSERT_TRUE(f);
    toucher(f, QStringLiteral("billet_5000"));
    // Cancelling drops what was typed but not the basket: payer() works again with nothing added,
    // and the title still asks for the 500 of the one Castel.
    f->annuler();
    EXPECT_FALSE(DialogPaiement::ouvert(fenetre.get()));
    f = payer();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->champRecu()->text().isEmpty());
    EXPECT_EQ(plat(f->titre()->toolTip()), QStringLiteral("Paiement — 500 FCFA à régler"));
    f->annuler();

    // The dialog is already cancelled here, so it is hidden but still alive. The guarded pointer
    // turns null only when the object itself is destroyed, which must follow from deleting the
    // till.
    QPointer<DialogPaiement> garde(f);
    delete ecran;
    ecran = nullptr;
    EXPECT_TRUE(testsupport::attendre([&] {
        // Qt holds back deletions asked for with deleteLater until control returns to a suitable
        // event loop level, which a test body polling by hand may not reach. Delivering them
        // explicitly at each turn keeps the wait from running out on a dialog that is already
        // condemned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return garde.isNull();
    })) << "le dialogue survit à sa caisse";
}

// A sale of 4 x 500 = 2 000, of which 1 500 by card, confirmed twice from the same dialog. The
// first answer is a refusal and must leave everything in place; the second is an approval and must
// store exactly one sale.
TEST_F(PaiementDb, TerminalQuiRefusePuisAccepte) {
    testserie::PseudoTerminal tpe;
    ASSERT_TRUE(tpe.valide());
    // The answers are used up in order, one per request. The list and the buffer are shared
    // pointers captured by value, so the callback keeps them alive for as long as the simulated
    // terminal holds it.
    auto reponses = std::make_shared<QList<QByteArray>>(QList<QByteArray>{"KO\r\n", "OK\r\n"});
    auto tampon = std::make_shared<QByteArray>();
    tpe.simuler([&tpe, reponses, tampon](const QByteArray& recu) {
        *tampon += recu;
        // A serial request can arrive in pieces, so the bytes are gathered until a line end shows
        // up, and one answer is sent for the whole line. With the list empty the terminal stays
        // silent.
        if (tampon->contains('\n') && !reponses->isEmpty()) {
            tampon->clear();
            tpe.ecrire(reponses->takeFirst());
        }
    });
    TicketPrinterConfig c;
    c.actif = false;
    c.tpeActif = true;
    c.tpePiloteActif = true;
    c.tpePort = tpe.chemin();
    c.tpeTimeoutSecondes = 2;
    reglerPoste(c);
    ASSERT_TRUE(ouvrirAvecPoste());
    ajouter(castel, 4);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_2000"));
    taper(d->champCarte(), QStringLiteral("1500"));
    // The dialog splits the received amount by itself: 2 000 less the 1 500 typed for the card
    // leaves 500 in cash.
    EXPECT_EQ(plat(d->champEspeces()->text()), QStringLiteral("500"));

    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::attendre([&] {
        BarreMessage* b = BarreMessage::courante(fenetre.get());
        return b && b->genre() == BarreMessage::Genre::erreur;
    }));
    EXPECT_EQ(BarreMessage::courante(fenetre.get())->texte(), QStringLiteral("Paiement refusé par le TPE"));
    // The red bar can show before the dialog is ready again, so the end of the confirmation has
    // its own wait. Without it the second click below could fall while the first confirmation is
    // still running and be ignored.
    ASSERT_TRUE(testsupport::attendre([&] { return !d->confirmationEnCours(); }));
    EXPECT_FALSE(d->estFerme());
    EXPECT_EQ(plat(d->champCarte()->text()), QStringLiteral("1 500"));
    EXPECT_EQ(ventes(), 0);
    EXPECT_EQ(DialogueSuperpose::ouverts(fenetre.get()).size(), 0) << "l'attente du terminal reste ouverte";

    // Nothing is typed again: the entry kept after the refusal is what the second attempt sends.
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    ASSERT_TRUE(dialogue("dialogImpression"));
    EXPECT_EQ(ventes(), 1);
    // Only the card row counts here; the 500 in cash is stored under its own method.
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT CAST(SUM(montant_paye) AS SIGNED) FROM paiements WHERE mode_reglement = 'carte'")),
              QStringLiteral("1500"));
    // The whole traffic is compared, which proves three things at once: each confirmation asked
    // the terminal once, for the card part and not for the 2 000 of the sale, and nothing else was
    // sent.
    EXPECT_EQ(tpe.recu(), QByteArray("MONTANT=1500\r\nMONTANT=1500\r\n"));
    tpe.arreter();
}

// A register being closed refuses the sale before the card reaches the terminal: no card is charged
// for a sale that the lock would then refuse.
TEST_F(PaiementDb, CaisseVerrouilleeAvantLeTerminal) {
    testserie::PseudoTerminal tpe;
    ASSERT_TRUE(tpe.valide());
    // The terminal would approve if it were asked. A sale stopped here is therefore stopped by the
    // lock and not by a silent or refusing device.
    testserie::appareilRepondant(tpe, "OK\r\n");
    TicketPrinterConfig c;
    c.actif = false;
    c.tpeActif = true;
    c.tpePiloteActif = true;
    c.tpePort = tpe.chemin();
    c.tpeTimeoutSecondes = 1;
    reglerPoste(c);
    // The lock is laid by the smallest user id found, so the statement does not depend on a fixed
    // one. It is in place before the till opens, and the till still lets the sale reach its
    // payment dialog: the refusal comes at the confirmation.
    sql(
        QStringLiteral("UPDATE caisses SET verrouillee_par = (SELECT MIN(id) FROM utilisateurs), "
                       "verrouillee_depuis = NOW() WHERE id = 1"));
    ASSERT_TRUE(ouvrirAvecPoste());
    ajouter(castel, 2);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_1000"));
    taper(d->champCarte(), QStringLiteral("1000"));
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* a = dialogue("dialogAvertissement");
    ASSERT_TRUE(a);
    EXPECT_TRUE(texteDe(a).startsWith(QStringLiteral("Caisse verrouillée|"))) << texteDe(a).toStdString();
    ASSERT_TRUE(testsupport::attendre([&] { return !d->confirmationEnCours(); }));
    EXPECT_FALSE(d->estFerme());
    // Proving that nothing was sent needs the background work to be over; otherwise a request
    // about to leave would go unnoticed by the two checks below.
    tache::attendreFin();
    EXPECT_TRUE(tpe.recu().isEmpty());
    EXPECT_EQ(ventes(), 0);
    tpe.arreter();
}

// 17 x 500 = 8 500, paid with 10 000, leaves 1 500 too much. Keeping all of it brings the change
// to 0, and for a walk-in the kept part becomes a row in avoirs instead of a balance.
TEST_F(PaiementDb, TropPercuDUnClientDePassageDevientUnAvoir) {
    ASSERT_TRUE(ouvrir());
    ajouter(castel, 17);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_10000"));
    EXPECT_EQ(d->libelleGarde()->text(), QStringLiteral("Avoir"));
    taper(d->champGarde(), QStringLiteral("1500"));
    EXPECT_EQ(plat(d->montantRendu()->text()), QStringLiteral("0 FCFA"));
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    ASSERT_TRUE(dialogue("dialogImpression"));
    const qint64 id =
        valeur(QStringLiteral("SELECT MAX(id) FROM folios WHERE type_folio = 'encaissement'")).toLongLong();
    // The walk-in has no account: the folio keeps nothing on account, the note holds it.
    EXPECT_EQ(valeur(QStringLiteral("SELECT CAST(vers_compte AS SIGNED) FROM folios WHERE id = :id"), {{"id", id}}),
              QStringLiteral("0"));
    // No WHERE clause: the note is expected to be the only row of the table. The marker %1 stands
    // twice in the expected text and a single arg() fills both, the sale number in the reason and
    // the folio_id.
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT CONCAT(CAST(montant AS SIGNED), '|', motif, '|', folio_id, '|', client_nom) FROM avoirs")),
              QStringLiteral("1500|Trop perçu — vente N°%1|%1|Ordinaire").arg(id));
    BarreMessage* b = BarreMessage::courante(fenetre.get());
    ASSERT_TRUE(b);
    // Compared without plat, so the exact spaces count: a narrow no-break one between the
    // thousands and a no-break one before the currency.
    EXPECT_EQ(b->texte(), QStringLiteral("Avoir de 1\u202F500\u00A0FCFA enregistré"));
    // The drawer opens on a worker.
    EXPECT_TRUE(testsupport::attendre([&] { return periph->tiroirs() == 1; }));
}

// On a post that prints its own tickets: the walk-in's change credit note prints, named by its sale
// with the program's own em dash, and the receipt carries the sale's stored minute, not the minute
// the till was opened.
TEST_F(PaiementDb, LAvoirDeMonnaieSImprimeEtLeRecuPorteLHeureDeLaVente) {
    EcouteurImprimante imprimante;
    TicketPrinterConfig c;
    c.wifiIp = QStringLiteral("127.0.0.1");
    c.wifiPort = imprimante.port();
    c.reporterTicketsSurPc = false;
    reglerPoste(c);
    ASSERT_TRUE(ouvrirAvecPoste());
    // The minute the till was opened; no day is picked.
    ecran->etat()->_donnees()._dateOperation = QDateTime(QDate(2026, 1, 2), QTime(1, 14));
    ajouter(castel, 17);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_10000"));
    taper(d->champGarde(), QStringLiteral("1500"));
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* impression = dialogue("dialogImpression");
    ASSERT_TRUE(impression);
    const qint64 id =
        valeur(QStringLiteral("SELECT MAX(id) FROM folios WHERE type_folio = 'encaissement'")).toLongLong();
    // Several kinds of jobs reach the same listener and their order is not what is tested, so the
    // right ticket is found by a piece of its text. All the jobs received so far are decoded again
    // at each call, which lets it serve as the condition of a wait.
    auto ticketAvec = [&](const QString& morceau) -> std::optional<testescpos::Ticket> {
        for (const QByteArray& o : imprimante.travaux()) {
            const testescpos::Ticket t = testescpos::decoder(o);
            if (t.contient(morceau)) return t;
        }
        return std::nullopt;
    };
    // The print question is still open at this point. The note prints on its own with the sale;
    // only the receipt waits for "Imprimer".
    ASSERT_TRUE(testsupport::attendre([&] { return ticketAvec(QStringLiteral("TICKET D'AVOIR")).has_value(); }));
    // The printed line has lost the cedilla that the stored reason carries ("Trop perçu" in the
    // test above), while the em dash comes through. Both have to be expected as they are printed.
    EXPECT_TRUE(ticketAvec(QStringLiteral("TICKET D'AVOIR"))
                    ->contient(QStringLiteral("Motif : Trop percu — vente N°%1").arg(id)));

    repondre(impression, QStringLiteral("Imprimer"));
    ASSERT_TRUE(testsupport::attendre([&] { return ticketAvec(QStringLiteral("RECU DE VENTE")).has_value(); }));
    // The database formats the time down to the minute, in the same shape as the receipt, so the
    // two can be compared as text. The date set by hand earlier lies far from it, so a receipt
    // using the till's minute cannot pass by chance.
    const QString heure = valeur(QStringLiteral("SELECT DATE_FORMAT(created_at, '%d/%m/%Y %H:%i') FROM folios "
                                                "WHERE id = :id"),
                                 {{"id", id}});
    const testescpos::Ticket recu = *ticketAvec(QStringLiteral("RECU DE VENTE"));
    EXPECT_TRUE(recu.contient(heure)) << heure.toStdString() << "\n" << recu;
    EXPECT_FALSE(recu.contient(QStringLiteral("02/01/2026 01:14"))) << recu;
}

// The receipt prints the sale as the database holds it, not the till's figures: here the stored sale is
// given a discount the till never showed (a trigger rewrites it as its payment rows go in), and the
// printed ticket carries it, with the walk-in's typed name, which is stored nowhere.
TEST_F(PaiementDb, LeRecuImprimeLaVenteStockee) {
    // The trigger fires after a payment row goes in, when the folio it updates is already there.
    // The till still reckons 1 000 while the database holds 900, so each figure on the ticket
    // tells which of the two it came from.
    sql("CREATE TRIGGER remise_stockee AFTER INSERT ON paiements FOR EACH ROW "
        "UPDATE folios SET remise = 100, montant_total = 900 WHERE id = NEW.folio_id");
    // The trigger would outlive the test and change the sales of the next ones. The guard drops it
    // on every way out, including the early return of a failed ASSERT.
    const auto retirer = qScopeGuard([this] { sql("DROP TRIGGER IF EXISTS remise_stockee"); });
    EcouteurImprimante imprimante;
    reglerPoste(TicketPrinterConfig{
        .wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port(), .reporterTicketsSurPc = false});
    ASSERT_TRUE(ouvrirAvecPoste());
    ecran->etat()->saisirNomClient(QStringLiteral("Yao Koffi"));
    ajouter(castel, 2);  // 1 000 at the till
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_1000"));
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* impression = dialogue("dialogImpression");
    ASSERT_TRUE(impression);
    // Makes sure the trigger has done its work before the ticket is judged; otherwise a missing
    // discount could be blamed on the receipt.
    EXPECT_EQ(valeur(QStringLiteral("SELECT CAST(montant_total AS SIGNED) FROM folios WHERE type_folio = "
                                    "'encaissement'")),
              QStringLiteral("900"));
    repondre(impression, QStringLiteral("Imprimer"));
    std::optional<testescpos::Ticket> recu;
    ASSERT_TRUE(testsupport::attendre([&] {
        for (const QByteArray& o : imprimante.travaux())
            if (const testescpos::Ticket t = testescpos::decoder(o); t.contient(QStringLiteral("RECU DE VENTE")))
                recu = t;
        return recu.has_value();
    }));
    // The figures of the stored sale: 1 000 of products, a discount of 100 which is 10% of them,
    // 900 to pay. The change follows from these and not from the till: 1 000 received less 900
    // gives 100, where the till itself had nothing to give back.
    EXPECT_TRUE(recu->contient(QStringLiteral("Total produits : 1 000"))) << *recu;
    EXPECT_TRUE(recu->contient(QStringLiteral("Remise (10%) : -100"))) << *recu;
    EXPECT_TRUE(recu->contient(QStringLiteral("Net a payer : 900"))) << *recu;
    EXPECT_TRUE(recu->contient(QStringLiteral("Rendu : 100"))) << *recu;
    EXPECT_TRUE(recu->contient(QStringLiteral("Client : Yao Koffi"))) << *recu;
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->_panier()->estVide(); }));
}

// The stored sale is read back beside the print question: with that read held up (its credit-note read
// waits behind a lock), the question opens and closes on "Imprimer" all the same, and the ticket leaves
// once the read comes in, with what was stored (a trigger gives the stored sale a discount the till never
// showed); a read that fails leaves the till's own figures on the ticket.
struct CasRelecture {
    const char* nom;
    // True when the held read is killed on the server instead of being let through.
    bool echoue;
    // The net amount expected on the ticket: "900" as stored when the read succeeds, "1 000" as
    // the till reckoned when it fails. The two differ only thanks to the trigger.
    const char* net;
};
// GoogleTest finds this by name lookup and shows the case's name in its messages, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const CasRelecture& c, std::ostream* os) { *os << c.nom; }

class RelectureRetenue : public PaiementDb, public ::testing::WithParamInterface<CasRelecture> {};

TEST_P(RelectureRetenue, LaQuestionNAttendPasEtLeTicketSuit) {
    sql("CREATE TRIGGER remise_stockee AFTER INSERT ON paiements FOR EACH ROW "
        "UPDATE folios SET remise = 100, montant_total = 900 WHERE id = NEW.folio_id");
    const auto retirer = qScopeGuard([this] { sql("DROP TRIGGER IF EXISTS remise_stockee"); });
    EcouteurImprimante imprimante;
    reglerPoste(TicketPrinterConfig{
        .wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port(), .reporterTicketsSurPc = false});
    ASSERT_TRUE(ouvrirAvecPoste());
    ajouter(castel, 2);  // 1 000 at the till
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_1000"));
    // The lock needs a connection of its own, since it has to hold up the till's reads while this
    // test goes on working. It is declared before the guard that unlocks, so it is still open when
    // that guard runs.
    const auto root = testsupport::connexionRoot();
    // Taken after the dialog opened and before the confirmation, so that only the read following
    // the sale meets it. The sale itself gets through: the amount is exact, no change is kept, and
    // so no row goes into the locked table.
    root->executer(QStringLiteral("LOCK TABLES %1.avoirs WRITE").arg(testsupport::baseDeTest()));
    auto liberer = qScopeGuard([&] { root->executer(QStringLiteral("UNLOCK TABLES")); });
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* impression = dialogue("dialogImpression");
    ASSERT_TRUE(impression);
    repondre(impression, QStringLiteral("Imprimer"));
    // The question must be gone while the read is still blocked. This is the heart of the test: a
    // till that waited for the read before closing would run into the delay here.
    EXPECT_TRUE(testsupport::attendre([&] {
        for (DialogueSuperpose* o : DialogueSuperpose::ouverts(fenetre.get()))
            if (o->objectName() == QLatin1String("dialogImpression")) return false;
        return true;
    }));
    // Nothing to wait for can show that a ticket was not sent, so a short pause gives a wrong one
    // the time to arrive. The basket has to stay as well: the till starts again only once the
    // ticket has its figures.
    QTest::qWait(300);
    EXPECT_TRUE(imprimante.travaux().isEmpty());
    EXPECT_FALSE(ecran->etat()->_panier()->estVide());
    if (GetParam().echoue) {
        // The read waiting for the lock is stopped on the server (this process's only: the other test
        // processes work in databases of their own).
        qint64 requete = 0;
        // The read must be seen waiting on the lock before it is stopped. Killing too early would
        // find no query, and the read would later succeed and print 900 in the case that expects 1
        // 000.
        ASSERT_TRUE(testsupport::attendre([&] {
            const DbResultat r =
                root->executer(QStringLiteral("SELECT ID AS id FROM information_schema.PROCESSLIST WHERE DB = :base "
                                              "AND INFO LIKE '%FROM avoirs%' AND STATE LIKE '%metadata lock%'"),
                               {{QStringLiteral("base"), testsupport::baseDeTest()}});
            if (!r.lignes.isEmpty()) requete = r.lignes.first().entier(QStringLiteral("id"));
            return requete != 0;
        }));
        // KILL QUERY ends the statement and leaves its connection open, so the till meets a failed
        // read and not a lost server.
        root->executer(QStringLiteral("KILL QUERY :id"), {{QStringLiteral("id"), requete}});
    }
    // The guard is there for an early exit only. It is disarmed just before the explicit unlock,
    // so that the tables are not released twice.
    liberer.dismiss();
    root->executer(QStringLiteral("UNLOCK TABLES"));
    std::optional<testescpos::Ticket> recu;
    ASSERT_TRUE(testsupport::attendre([&] {
        for (const QByteArray& o : imprimante.travaux())
            if (const testescpos::Ticket t = testescpos::decoder(o); t.contient(QStringLiteral("RECU DE VENTE")))
                recu = t;
        return recu.has_value();
    }));
    // Same sale, two outcomes: with the read let through the ticket says 900, and with the read
    // killed the till's own 1 000.
    EXPECT_TRUE(recu->contient(QStringLiteral("Net a payer : ") + QString::fromUtf8(GetParam().net))) << *recu;
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->_panier()->estVide(); }));
}

INSTANTIATE_TEST_SUITE_P(Cas, RelectureRetenue,
                         ::testing::Values(CasRelecture{"relue", false, "900"}, CasRelecture{"echouee", true, "1 000"}),
                         [](const auto& i) { return std::string(i.param.nom); });

// "Date opération" set to 14/03/2025: the printed receipt and, at the next sale, the A4/A5 invoice carry
// that day at the sale's recorded time of day, while the stored folios keep the time of recording.
TEST_F(PaiementDb, LeJourChoisiDateLesDocumentsPasLaVente) {
    EcouteurImprimante imprimante;
    reglerPoste(TicketPrinterConfig{
        .wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port(), .reporterTicketsSurPc = false});
    ASSERT_TRUE(ouvrirAvecPoste());
    auto* jour = ecran->findChild<QDateEdit*>(QStringLiteral("dateOperation"));
    ASSERT_TRUE(jour);
    jour->setDate(QDate(2025, 3, 14));
    // One exact sale of 2 x 500 up to its print question, run twice in this test. Null if the
    // payment dialog or the question does not open, for the caller's ASSERT to stop on.
    auto vendre = [&]() -> DialogueSuperpose* {
        ajouter(castel, 2);
        DialogPaiement* d = payer();
        if (!d) return nullptr;
        toucher(d, QStringLiteral("billet_1000"));
        QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
        return dialogue("dialogImpression");
    };
    auto derniere = [&] {
        return valeur(QStringLiteral("SELECT MAX(id) FROM folios WHERE type_folio = 'encaissement'"));
    };
    auto heureDe = [&](const QString& id) {
        return valeur(QStringLiteral("SELECT DATE_FORMAT(created_at, '%H:%i') FROM folios WHERE id = :id"),
                      {{"id", id}});
    };

    DialogueSuperpose* impression = vendre();
    ASSERT_TRUE(impression);
    QString id = derniere();
    // Two rows are expected, the cashing and the folio linked to it, and both must be dated today
    // by the server's clock. If the picked day were written to either of them, the count would
    // fall to 1 or 0.
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM folios WHERE (id = :id OR encaissement_id = :id) AND "
                                    "DATE(created_at) = CURDATE()"),
                     {{"id", id}}),
              QStringLiteral("2"));
    repondre(impression, QStringLiteral("Imprimer"));
    std::optional<testescpos::Ticket> recu;
    ASSERT_TRUE(testsupport::attendre([&] {
        for (const QByteArray& o : imprimante.travaux())
            if (const testescpos::Ticket t = testescpos::decoder(o); t.contient(QStringLiteral("RECU DE VENTE")))
                recu = t;
        return recu.has_value();
    }));
    // The receipt joins two sources: the day comes from the picker and the time of day from the
    // stored row.
    EXPECT_TRUE(recu->contient(QStringLiteral("14/03/2025 ") + heureDe(id))) << *recu;
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->_panier()->estVide(); }));

    // The picked day stays for the next sale, and its invoice says it too.
    EXPECT_EQ(jour->date(), QDate(2025, 3, 14));
    impression = vendre();
    ASSERT_TRUE(impression);
    id = derniere();
    repondre(impression, QStringLiteral("Facture A4/A5"));
    DialogueSuperpose* facture = dialogue("dialogFacture");
    ASSERT_TRUE(facture);
    repondre(facture, QStringLiteral("Aperçu"));
    ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] {
        apercu = fenetre->findChild<ApercuPdf*>();
        return apercu && apercu->estPret();
    }));
    // simplified() folds the line breaks and runs of spaces of the extracted text, so the search
    // does not depend on how the page is laid out.
    const QString texte = testpdf::LecturePdf(apercu->octets()).texte(false).simplified();
    EXPECT_TRUE(texte.contains(QStringLiteral("14/03/2025"))) << texte.toStdString();
    // MySQL gives 1 for a true comparison: this second sale too is stored under today's date,
    // whatever its invoice says.
    EXPECT_EQ(valeur(QStringLiteral("SELECT DATE(created_at) = CURDATE() FROM folios WHERE id = :id"), {{"id", id}}),
              QStringLiteral("1"));
    // The till keeps its basket until the preview closes, so the wait below would not end without
    // this call.
    apercu->fermer();
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->_panier()->estVide(); }));
}

// A credit-note ticket that cannot print (its printer does not answer) says why on the till.
TEST_F(PaiementDb, UnTicketDAvoirImpossibleDitPourquoiSurLaCaisse) {
    // Port 0 lets the system pick a free one. The number is kept while the server goes away at the
    // end of the block, so a connection to it is refused at once instead of hanging as on an
    // address that does not answer.
    quint16 ferme = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        ferme = s.serverPort();
    }
    TicketPrinterConfig c;
    c.wifiIp = QStringLiteral("127.0.0.1");
    c.wifiPort = ferme;
    c.reporterTicketsSurPc = false;
    reglerPoste(c);
    ASSERT_TRUE(ouvrirAvecPoste());
    ajouter(castel, 17);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_10000"));
    taper(d->champGarde(), QStringLiteral("1500"));
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    // The sale itself is through and its print question opens as usual: a credit-note ticket that
    // fails to print takes nothing back.
    ASSERT_TRUE(dialogue("dialogImpression"));
    ASSERT_TRUE(testsupport::attendre([&] {
        BarreMessage* b = BarreMessage::courante(fenetre.get());
        return b && b->texte().startsWith(QStringLiteral("Ticket d'avoir non imprimé : "));
    }));
    EXPECT_TRUE(BarreMessage::courante(fenetre.get())->texte().contains(QStringLiteral("Connexion WiFi impossible")));
}

// One refused entry for a basket of 17 x 500 = 8 500. The title and the sentence are written with
// ordinary spaces, because the dialog's text goes through plat before the comparison.
struct CasRefus {
    const char* nom;
    const char* garde;  // typed into "Avoir"
    const char* recu;   // typed into the amount received
    const char* titre;
    const char* texte;
};

class RefusDuDialogue : public PaiementDb, public ::testing::WithParamInterface<CasRefus> {};

// A refused cashing shows its warning over the dialog, which keeps every entry; nothing is stored.
TEST_P(RefusDuDialogue, LeDialogueResteAvecSaSaisie) {
    ASSERT_TRUE(ouvrir());
    ajouter(castel, 17);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    taper(d->champRecu(), QString::fromUtf8(GetParam().recu));
    // An empty string means that the field is not touched at all, not even clicked, so the keypad
    // stays on the amount received.
    if (*GetParam().garde) taper(d->champGarde(), QString::fromUtf8(GetParam().garde));
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* a = dialogue("dialogAvertissement");
    ASSERT_TRUE(a);
    EXPECT_EQ(plat(texteDe(a)), QString::fromUtf8(GetParam().titre) + u'|' + QString::fromUtf8(GetParam().texte));
    EXPECT_FALSE(d->estFerme());
    // The field shows the typed digits grouped, so "10000" is put through the same formatter as
    // the keypad before being compared.
    EXPECT_EQ(plat(d->champRecu()->text()),
              plat(ClavierBillets::formater(QString::fromUtf8(GetParam().recu).toLongLong())));
    repondre(a, QStringLiteral("OK"));
    // The refusal has to be final: once the background work is over there must still be no sale,
    // no credit note, and the one basket line.
    tache::attendreFin();
    EXPECT_EQ(ventes(), 0);
    EXPECT_EQ(compter(QStringLiteral("avoirs")), 0);
    EXPECT_EQ(ecran->etat()->_panier()->taille(), 1);
}

// Both limits follow from 8 500 due. With 10 000 received only 1 500 can be kept, so 2 000 is too
// much; with 8 000 received the sale is 500 short and the sentence points to the credit mode.
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusDuDialogue,
    ::testing::Values(CasRefus{"avoir_au_dela_du_trop_percu", "2000", "10000", "Montant incorrect",
                               "Le montant gardé (2 000 FCFA) dépasse le trop-perçu (1 500 FCFA)."},
                      CasRefus{"montant_insuffisant", "", "8000", "Montant incorrect",
                               "Montant insuffisant. Saisissez un montant ≥ au total (8 500 FCFA) ou passez en mode "
                               "Crédit."}),
    [](const auto& i) { return std::string(i.param.nom); });

// The till read its clients when it opened: choosing one reads its credit again, and a credit used by
// another post after the choice refuses the sale, which then shows what is left.
TEST_F(PaiementDb, LeCreditDuClientEstReluAuChoixEtVerifieALaVente) {
    // A negative balance is credit in the client's favour: -5000 means 5 000 available, exactly
    // the price of the ten Castel below.
    sql("INSERT INTO clients (nom, type_client, solde) VALUES ('Awa Koné', 'standard', -5000)");
    ASSERT_TRUE(ouvrir());
    VenteEtat* e = ecran->etat();
    ajouter(castel, 10);
    e->changerMode(false);
    // Returns a copy, because each reread may replace the list it comes from. A missing client
    // gives a default one, which the check on the balance just below would catch.
    auto awa = [e] {
        for (const Client& c : e->client().clients())
            if (c.nom == QStringLiteral("Awa Koné")) return c;
        return Client{};
    };
    ASSERT_EQ(awa().solde, Montant::unites(-5000));
    // Another post's sale used the credit after the till opened.
    sql("UPDATE clients SET solde = 0");
    // The till is handed its outdated copy, with 5 000 of credit, on purpose. The reread must
    // correct it: no credit left and the full 5 000 to pay.
    e->choisirClient(awa());
    ASSERT_TRUE(testsupport::attendre([e] { return e->clientsRelus() == 1; }));
    EXPECT_EQ(e->_creditCompteDisponible(), Montant());
    EXPECT_EQ(e->_netARegler(), Montant::unites(5000));

    // The credit is given back and the client chosen a second time, so that the till now reckons 5
    // 000 - 5 000 = 0 to pay. Emptying the account after that reread sets up the conflict that the
    // confirmation must find.
    sql("UPDATE clients SET solde = -5000");
    e->choisirClient(awa());
    ASSERT_TRUE(testsupport::attendre([e] { return e->clientsRelus() == 2; }));
    EXPECT_EQ(e->_netARegler(), Montant());
    sql("UPDATE clients SET solde = 0");
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    // Confirmed without typing anything, since the till believes there is nothing left to pay.
    // Only a check against the database at that moment can refuse this sale.
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* a = dialogue("dialogAvertissement");
    ASSERT_TRUE(a);
    EXPECT_EQ(texteDe(a), QStringLiteral("Erreur|") + vente::messageCreditClientUtilise());
    EXPECT_FALSE(d->estFerme());
    // The refusal brings a third reread by itself, without the client being chosen again, so the
    // till stops offering a credit that is gone.
    ASSERT_TRUE(testsupport::attendre([e] { return e->clientsRelus() == 3; }));
    EXPECT_EQ(e->_creditCompteDisponible(), Montant());
    EXPECT_EQ(ventes(), 0);
    EXPECT_EQ(valeur(QStringLiteral("SELECT solde FROM clients")), QStringLiteral("0.00"));
    repondre(a, QStringLiteral("OK"));
}

// One way of paying 9 000. The amounts are strings because they are put into the payment fields as
// a cashier would type them; an empty one leaves its field blank.
struct CasRecu {
    const char* nom;
    bool compte;          // sold to a client account (credit mode) rather than to a walk-in
    const char* recu;     // amount received
    const char* especes;  // the cash part typed
    const char* mobile;   // the Mobile Money part typed
    const char* garde;    // kept as a walk-in's credit note
    const char* attendu;  // a line the receipt must hold
};
void PrintTo(const CasRecu& c, std::ostream* os) { *os << c.nom; }

class RecuReconstruit : public PaiementDb, public ::testing::WithParamInterface<CasRecu> {};

// A relayed or reprinted receipt is rebuilt from what the sale stored: its payment block reads as the
// one printed at the till for the same sale.
TEST_P(RecuReconstruit, CommeLeRecuDirect) {
    const CasRecu& c = GetParam();
    sql("INSERT INTO clients (nom, type_client, solde) VALUES ('Awa Koné', 'standard', 0)");
    ASSERT_TRUE(ouvrir());
    VenteEtat* e = ecran->etat();
    ajouter(castel, 18);  // 9 000
    if (c.compte) {
        e->changerMode(false);
        e->choisirClient(e->client().clients().first());
        // The reread started by the choice has to end before the payment is filled in, or the
        // client's figures could change in the middle of the sale.
        ASSERT_TRUE(testsupport::attendre([e] { return e->clientsRelus() == 1; }));
        e->definirModePaiement(QStringLiteral("credit"));
    }
    // The fields are set in the till's state directly, with no dialog: what is compared is the
    // receipt, not the entry.
    e->_paiement().definir(SaisiePaiement::Champ::recu, QString::fromUtf8(c.recu));
    e->_paiement().definir(SaisiePaiement::Champ::especes, QString::fromUtf8(c.especes));
    e->_paiement().definir(SaisiePaiement::Champ::mobile, QString::fromUtf8(c.mobile));
    e->_paiement().definir(SaisiePaiement::Champ::garde, QString::fromUtf8(c.garde));
    const ConfigCave config;
    std::optional<RecuVenteData> direct;
    bool fini = false;
    // The till's receipt is taken inside the first callback, from its state at that moment, while
    // the second only marks the end. An empty direct after the wait means that the first one never
    // ran.
    e->encaisser([&] { direct = e->recuVente(0, 0, config); }, [&] { fini = true; });
    ASSERT_TRUE(testsupport::attendre([&] { return fini; }, 15000));
    ASSERT_TRUE(direct.has_value());
    tache::attendreFin();
    const qint64 id =
        valeur(QStringLiteral("SELECT MAX(id) FROM folios WHERE type_folio = 'encaissement'")).toLongLong();
    // The till's receipt was built without a sale number and the rebuilt one has its own creation
    // time. Both are made equal so that only the payment figures can make the two differ.
    direct->id = id;
    auto rebuilt = HistoriqueVenteService(db(), Horloge::systeme()).getRecuPourReimpression(id, config, QString());
    ASSERT_TRUE(rebuilt.has_value());
    rebuilt->createdAt = direct->createdAt;

    // Both receipts go through the same ticket builder, then only the lines from "Net a payer"
    // down are kept. If that line is missing the whole ticket is returned, so the comparison fails
    // with the full text in view.
    auto blocPaiement = [](const RecuVenteData& r) {
        const testescpos::Ticket t = testescpos::decoder(ticketsescpos::construireVente(r, {}));
        QStringList l = t.textes();
        const qsizetype debut = t.indice(QStringLiteral("Net a payer"));
        return debut < 0 ? l : l.mid(debut);
    };
    const QStringList attendu = blocPaiement(*direct);
    EXPECT_EQ(blocPaiement(*rebuilt), attendu);
    // Two receipts could agree and both be wrong, so the case's own line has to be there too.
    EXPECT_TRUE(attendu.join(u'|').simplified().contains(QString::fromUtf8(c.attendu)))
        << attendu.join(u'|').toStdString();
    EXPECT_EQ(rebuilt->especes, direct->especes);
    EXPECT_EQ(rebuilt->mobile, direct->mobile);
    EXPECT_EQ(rebuilt->versCompte, direct->versCompte);
    EXPECT_EQ(rebuilt->montantRendu, direct->montantRendu);
}

// The basket is worth 9 000 in each case: 6 000 + 3 000 pays it exactly; 12 000 leaves 3 000, of
// which 2 500 is kept as a note and 500 handed back; an advance of 4 000 leaves 5 000 to pay.
INSTANTIATE_TEST_SUITE_P(
    Cas, RecuReconstruit,
    ::testing::Values(CasRecu{"especes_et_mobile", false, "9000", "6000", "3000", "", "Especes 6 000 + Mobile 3 000"},
                      CasRecu{"monnaie_gardee_en_avoir", false, "12000", "12000", "0", "2500", "Avoir : 2 500"},
                      CasRecu{"vente_a_credit", true, "4000", "4000", "0", "", "Reste a payer : 5 000"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(PaiementDb, DeuxAppuisRapidesUneSeuleVente) {
    ASSERT_TRUE(ouvrir());
    ajouter(castel, 2);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_1000"));
    // Two direct calls with no return to the event loop in between, which is tighter than two taps
    // could be. The second must find the first still running and do nothing.
    d->confirmer();
    d->confirmer();
    ASSERT_TRUE(dialogue("dialogImpression"));
    // A second sale, if one had started, would still be running when the question opens. It is
    // given the time to end before the count.
    tache::attendreFin();
    EXPECT_EQ(ventes(), 1);
}

// Ten Castel make 5 000; an advance of 2 000 leaves 3 000 owed. As an unnamed debt could not be
// claimed, the typed name and telephone become a client account that carries it.
TEST_F(PaiementDb, VenteACreditDUnPassantNommeCreeSonCompte) {
    ASSERT_TRUE(ouvrir());
    ajouter(castel, 10);
    ecran->etat()->saisirNomClient(QStringLiteral("Yao Koffi"));
    ecran->etat()->saisirTelClient(QStringLiteral("07 07 12 34"));
    ecran->etat()->definirModePaiement(QStringLiteral("credit"));
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->libelleRecu()->text(), QStringLiteral("Avance payée"));
    toucher(d, QStringLiteral("billet_2000"));
    EXPECT_EQ(plat(d->resteAPayer()->text()), QStringLiteral("3 000 FCFA"));
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* impression = dialogue("dialogImpression");
    ASSERT_TRUE(impression);
    // Only the telephone and the balance are compared. The typed name may be split between nom and
    // prenom, so the search looks in both and section() drops the first part. The telephone is
    // stored without its spaces, and the balance owed is positive, the opposite sign of a credit.
    EXPECT_EQ(valeur(QStringLiteral("SELECT CONCAT(nom, '|', telephone, '|', CAST(solde AS SIGNED)) FROM clients "
                                    "WHERE nom LIKE '%Koffi%' OR prenom LIKE '%Koffi%'"))
                  .section(u'|', 1, 2),
              QStringLiteral("07071234|3000"));
    EXPECT_EQ(compter(QStringLiteral("avoirs")), 0);
    repondre(impression, QStringLiteral("Ignorer"));
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->_panier()->estVide(); }));
    // After a credit sale the next one starts in credit too.
    EXPECT_EQ(ecran->etat()->paiement().mode(), QStringLiteral("credit"));
}

// "Facture" takes no money: it stores a sale waiting to be cashed at the register picked, and
// offers an order slip. The end of the test checks that other side, with no cashing stored and the
// drawer never opened.
TEST_F(PaiementDb, FactureEnregistreUneVenteEnAttenteVersLaCaisseChoisie) {
    EcouteurImprimante imprimante;
    reglerPoste(TicketPrinterConfig{
        .wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port(), .reporterTicketsSurPc = false});
    // With a second register and the routing set to the cashier's choice, the till has to ask
    // where the sale goes. Both are stored before the till opens.
    sql(QStringLiteral("INSERT INTO caisses (id, nom, actif) VALUES (2, 'Caisse terrasse', 1)"));
    configurerBoutique(QStringLiteral("routage_caisse = 'choisie'"));
    ASSERT_TRUE(ouvrir());
    ajouter(flag, 3);
    // With the name left empty, the stored sale and the slip both say "Client de passage".
    ecran->etat()->saisirNomClient(QString());
    ASSERT_TRUE(ecran->boutonFacture()->isEnabled());
    QTest::mouseClick(ecran->boutonFacture(), Qt::LeftButton);
    DialogueSuperpose* choix = dialogue("dialogCaisseCible");
    ASSERT_TRUE(choix);
    QPushButton* terrasse = choix->findChild<QPushButton*>(QStringLiteral("caisse_2"));
    ASSERT_TRUE(terrasse);
    QTest::mouseClick(terrasse, Qt::LeftButton);
    DialogueSuperpose* bon = dialogue("dialogImpressionBon");
    ASSERT_TRUE(bon);
    // Expects the register picked and not the till's own, and 3 x 400 = 1 200.
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT CONCAT(client_nom_cache, '|', caisse_cible_id, '|', CAST(montant_total AS SIGNED)) "
                  "FROM folios WHERE statut = 'en_attente'")),
              QStringLiteral("Client de passage|2|1200"));
    EXPECT_TRUE(texteDe(bon).contains(QStringLiteral("Voulez-vous imprimer le bon de commande ?")));
    const QString id = valeur(QStringLiteral("SELECT id FROM folios WHERE statut = 'en_attente'"));
    EXPECT_TRUE(texteDe(bon).contains(QStringLiteral("Bon de commande F") + id + QStringLiteral(" créé")));
    repondre(bon, QStringLiteral("Imprimer"));
    ASSERT_TRUE(testsupport::attendre([&] { return !imprimante.travaux().isEmpty(); }));
    const testescpos::Ticket ticket = testescpos::decoder(imprimante.travaux().first());
    EXPECT_TRUE(ticket.contient(QStringLiteral("F") + id)) << ticket;
    EXPECT_TRUE(ticket.contient(QStringLiteral("Flag 33cl"))) << ticket;
    EXPECT_TRUE(ticket.contient(QStringLiteral("Client de passage"))) << ticket;
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->_panier()->estVide(); }));
    EXPECT_EQ(ventes(), 0);
    EXPECT_EQ(periph->tiroirs(), 0);
}

// One paper setting of the post and the page size it must give. The width and height are in
// points, 72 to the inch, as in a PDF.
struct CasFacture {
    const char* nom;
    const char* format;  // the post's invoice paper
    double largeur, hauteur;
};

class FactureA4A5 : public PaiementDb, public ::testing::WithParamInterface<CasFacture> {};

// "Facture A4/A5" then "Aperçu": the preview of the sale's invoice on the post's paper.
TEST_P(FactureA4A5, ApercuSurLePapierDuPoste) {
    // Only the invoice paper is set; the other members keep their defaults, so this test involves
    // no printer.
    reglerPoste(TicketPrinterConfig{.factureSecondaireFormat = QString::fromLatin1(GetParam().format)});
    ASSERT_TRUE(ouvrir());
    ajouter(castel, 2);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_1000"));
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* impression = dialogue("dialogImpression");
    ASSERT_TRUE(impression);
    repondre(impression, QStringLiteral("Facture A4/A5"));
    DialogueSuperpose* facture = dialogue("dialogFacture");
    ASSERT_TRUE(facture);
    repondre(facture, QStringLiteral("Aperçu"));
    ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] {
        apercu = fenetre->findChild<ApercuPdf*>();
        return apercu && apercu->estPret();
    }));
    const QString id = valeur(QStringLiteral("SELECT MAX(id) FROM folios WHERE type_folio = 'encaissement'"));
    EXPECT_TRUE(apercu->findChildren<QLabel*>().end() !=
                std::find_if(apercu->findChildren<QLabel*>().begin(), apercu->findChildren<QLabel*>().end(),
                             [&](QLabel* l) { return l->text().contains(QStringLiteral("Aperçu — Folio #") + id); }));
    testpdf::LecturePdf pdf(apercu->octets());
    EXPECT_TRUE(pdf.texte(false).simplified().contains(QStringLiteral("Facture N° : ") + id))
        << pdf.texte().toStdString();
    // The first page is measured rather than its name read, within one point to allow for
    // rounding.
    const QSizeF page = apercu->taillePremierePage();
    EXPECT_NEAR(page.width(), GetParam().largeur, 1);
    EXPECT_NEAR(page.height(), GetParam().hauteur, 1);
    // The till waits for the preview to close before starting again.
    EXPECT_FALSE(ecran->etat()->_panier()->estVide());
    apercu->fermer();
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->_panier()->estVide(); }));
}

// The setting is matched with its case: "A5" gives the small page, while "a5" is not recognised
// and falls back to A4.
INSTANTIATE_TEST_SUITE_P(Cas, FactureA4A5,
                         ::testing::Values(CasFacture{"a5", "A5", 419.53, 595.28},
                                           CasFacture{"a4", "A4", 595.28, 841.89},
                                           CasFacture{"a5_minuscule_donne_a4", "a5", 595.28, 841.89}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Adds the PDF printing plugin to the payment fixture, for the test that sends an invoice to a
// named system printer. The plugin is registered for the whole process, hence its removal in
// TearDown.
class FactureDirecte : public PaiementDb {
protected:
    void SetUp() override {
        PaiementDb::SetUp();
        if (IsSkipped()) return;
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, testsupport::impressionPdf());
    }
    void TearDown() override {
        // Registering null takes the plugin away again before the rest is torn down, so later
        // tests do not find a printing path they did not ask for.
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, nullptr);
        PaiementDb::TearDown();
    }
    // A receipt made by hand, with no sale behind it: number 41 and 1 000 paid in full. The
    // invoice printing is thus tested apart from the sale, and only the paper changes from call to
    // call.
    RecuVenteData recu(const char* format) const {
        RecuVenteData r;
        r.id = 41;
        r.clientNom = QStringLiteral("Ordinaire");
        r.createdAt = QDateTime(QDate(2026, 3, 2), QTime(10, 5));
        r.totalRegler = Montant::unites(1000);
        r.montantPaye = Montant::unites(1000);
        r.config.nom = QStringLiteral("Cave Akwaba");
        r.config.formatFacture = QString::fromLatin1(format);
        return r;
    }
};

TEST_F(FactureDirecte, ArriveSurLImprimanteNommeeOuDitQuElleManque) {
    testimpression::SpouleurCups* spouleur = testimpression::SpouleurCups::instance();
    // Without a usable CUPS spooler on the machine the test is skipped with its reason, not
    // failed.
    if (!spouleur) GTEST_SKIP() << "Impression non testée : " << testimpression::SpouleurCups::raison().toStdString();
    spouleur->viderFiles();
    EcouteurImprimante bureau;
    // The queue named "Factures" is wired to a listener of this process, which receives what the
    // spooler would send to a real printer.
    ASSERT_TRUE(spouleur->ajouterFile(QStringLiteral("Factures"), bureau.port()));
    ASSERT_TRUE(ouvrir());

    bool fini = false;
    facturevente::imprimerFactureA4A5(ecran, recu("A5"), QStringLiteral("Factures"), [&] { fini = true; });
    // The job goes through the spooler before it reaches the listener, so it is given 30 seconds,
    // more than the direct printing of the tickets.
    ASSERT_TRUE(testsupport::attendre([&] { return !bureau.travaux().isEmpty(); }, 30000));
    EXPECT_TRUE(testsupport::attendre([&] { return fini; }));
    // The job received is the PDF itself, so it can be opened and measured: a width beginning with
    // 419. is that of A5 in points.
    testpdf::LecturePdf pdf(bureau.travaux().first());
    EXPECT_TRUE(pdf.info(QStringLiteral("Page size")).startsWith(QStringLiteral("419.")))
        << pdf.info(QStringLiteral("Page size")).toStdString();
    EXPECT_TRUE(pdf.texte(false).simplified().contains(QStringLiteral("Facture N° : 41"))) << pdf.texte().toStdString();

    // The flag is lowered before the second call, or the wait below would end at once on the first
    // call's result.
    fini = false;
    // The name is one letter short of the existing queue. It has to be reported as not found
    // instead of being sent to a printer with a close name, and the listener still holds one job
    // at the end.
    facturevente::imprimerFactureA4A5(ecran, recu("A4"), QStringLiteral("Facture"), [&] { fini = true; });
    ASSERT_TRUE(testsupport::attendre([&] { return fini; }, 30000));
    BarreMessage* b = BarreMessage::courante(fenetre.get());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->texte(), QStringLiteral("Imprimante \"Facture\" introuvable"));
    EXPECT_EQ(b->genre(), BarreMessage::Genre::erreur);
    EXPECT_EQ(bureau.travaux().size(), 1);
}

using testsupport::CasRendu;

class RenduPaiement : public testsupport::RenduDe<PaiementDb> {};

// The dialog over the till as the router shows it, in both themes at the two window sizes.
TEST_P(RenduPaiement, LeDialogueTientDansLaFenetre) {
    const CasRendu c = GetParam();
    const bool credit = c.variante != nullptr;  // the table's one variant: a sale on credit
    configurerBoutique(QStringLiteral("nom = 'Cave Akwaba'"));
    session.boutique = QStringLiteral("Cave Akwaba");
    // This test has a window of its own, and fenetre is not used. The helpers payer and dialogue
    // look in fenetre, so their steps are written out again here against f.
    QWidget f;
    f.resize(c.taille);
    auto tableau = std::make_unique<DashboardScreen>(
        sv, c.sombre, [] {}, &f);
    tableau->resize(c.taille);
    f.show();
    tableau->naviguerVers(1, 0);
    // Going through the dashboard shows the till with its real surroundings. The screen belongs to
    // the dashboard's page; ecran only lets ajouter and the state be reached.
    ecran = qobject_cast<VenteScreen*>(tableau->pageCourante());
    ASSERT_TRUE(ecran);
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->chargementsTermines() > 0; }, 20000));
    // 9 x 500 + 4 x 400 = 6 100 to pay, below the 10 000 note tapped later, so there is change to
    // keep in the cash case and too large an advance in the credit one.
    ajouter(castel, 9);
    ajouter(flag, 4);
    if (credit) ecran->etat()->definirModePaiement(QStringLiteral("credit"));
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("caisse"));
    ASSERT_TRUE(ecran->boutonSansFacture()->isEnabled());
    ecran->boutonSansFacture()->click();
    DialogPaiement* d = DialogPaiement::ouvert(&f);
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_10000"));
    // Fills the Mobile Money part and the kept amount so that the pictures show a busy dialog. The
    // 500 kept fits within the 3 900 of change, so the sale is still accepted.
    if (!credit) {
        QTest::mouseClick(d->champMobile(), Qt::LeftButton);
        QTest::keyClicks(d->champMobile(), QStringLiteral("2000"));
        QTest::mouseClick(d->champGarde(), Qt::LeftButton);
        QTest::keyClicks(d->champGarde(), QStringLiteral("500"));
    }
    testsupport::attendreRepos();
    // The dialog's corner is brought into the window's coordinates first; otherwise its position
    // would be relative to its own parent and the test of containment would mean little.
    const QRect carte(d->mapTo(&f, QPoint(0, 0)), d->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), c.taille).contains(carte));
    EXPECT_TRUE(d->boutonConfirmer()->isVisible());
    EXPECT_TRUE(d->clavier()->isVisible());
    capturer(f, QStringLiteral("paiement"));
    // What follows the confirmation: the print dialog of the sale, or (an advance of the whole net
    // amount) the warning over the payment dialog.
    QPointer<DialogPaiement> garde(d);
    // In the credit case the advance of 10 000 covers more than the 6 100 due, so nothing would be
    // left on credit and a warning comes up. In the cash case the sale goes through to its print
    // question.
    d->confirmer();
    const char* suite = credit ? "dialogAvertissement" : "dialogImpression";
    DialogueSuperpose* apres = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] {
        for (DialogueSuperpose* x : DialogueSuperpose::ouverts(&f))
            if (x->objectName() == QLatin1String(suite)) apres = x;
        return apres != nullptr;
    }));
    testsupport::attendreRepos();
    EXPECT_TRUE(
        QRect(QPoint(0, 0), c.taille).contains(QRect(apres->carte()->mapTo(&f, QPoint(0, 0)), apres->carte()->size())));
    capturer(f, QStringLiteral("apres_paiement"));
    apres->fermer(0);
    // After the warning the payment dialog is still open and has to be cancelled; after a sale it
    // is closed or gone, which the guarded pointer tells apart.
    if (garde && !garde->estFerme()) garde->annuler();
    // The background work started by the till ends before the dashboard is destroyed, and the
    // dashboard goes before the window that is its parent.
    tache::attendreFin();
    tableau.reset();
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduPaiement,
                         ::testing::Values(CasRendu{false, testsupport::kPoste}, CasRendu{true, testsupport::kPoste},
                                           CasRendu{false, testsupport::kPetitPoste},
                                           CasRendu{true, testsupport::kPetitPoste, "credit"}),
                         testsupport::nomCasRendu);

// A note tapped, then the amount received emptied by a tap: the split follows at once, and
// "Confirmer le paiement" says why it refuses instead of doing nothing.
TEST_F(PaiementDb, UnMontantVideApresUnBilletDitPourquoiIlEstRefuse) {
    ASSERT_TRUE(ouvrir());
    ajouter(castel, 17);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_10000"));
    ASSERT_EQ(plat(d->champEspeces()->text()), QStringLiteral("10 000"));
    // A tap on the amount received is enough to empty it. The cash part must follow to 0 at once:
    // had it kept the 10 000 of the note, the dialog would show a split of money that was no
    // longer entered.
    QTest::mouseClick(d->champRecu(), Qt::LeftButton);
    EXPECT_TRUE(d->champRecu()->text().isEmpty());
    EXPECT_EQ(plat(d->champEspeces()->text()), QStringLiteral("0"));
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* a = dialogue("dialogAvertissement");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(plat(texteDe(a)), QStringLiteral("Montant incorrect|Montant insuffisant. Saisissez un montant ≥ au total "
                                               "(8 500 FCFA) ou passez en mode Crédit."));
    EXPECT_FALSE(d->estFerme());
    repondre(a, QStringLiteral("OK"));
    tache::attendreFin();
    EXPECT_EQ(ventes(), 0);
}

// The server gone in the middle of a sale, or while the account of a walk-in buying on credit is made:
// the warning says the sale is not recorded and why, the basket and the amounts stay for the next try,
// and nothing was written.
class ServeurInjoignable : public PaiementDb, public ::testing::WithParamInterface<bool> {};

TEST_P(ServeurInjoignable, DitQueLaVenteNEstPasEnregistree) {
    const bool creditPassant = GetParam();
    // The till gets the connection of this separate post, which can be cut on its own. The
    // fixture's connection stays up, and that is what allows the counts at the end to be read.
    testsupport::PosteCoupable poste;
    // The screen goes before its post, whatever the test gave.
    const auto fin = qScopeGuard([this] {
        // The window takes the screen with it, so ecran is cleared next and the remaining
        // background work is awaited. This guard is declared after the post and therefore runs
        // before the post is destroyed: no task is left using a connection that is gone.
        fenetre.reset();
        ecran = nullptr;
        tache::attendreFin();
    });
    // Same steps as ouvrirAvecPoste, with the other connection and the recorder for devices. They
    // are written out here because that helper ties the till to the fixture's database.
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(1280, 800);
    auto* v = new QVBoxLayout(fenetre.get());
    v->setContentsMargins(0, 0, 0, 0);
    ecran = new VenteScreen(&poste.db(), &session, periph, Horloge::systeme(), fenetre.get());
    v->addWidget(ecran);
    fenetre->show();
    ASSERT_TRUE(testsupport::attendre([this] { return ecran->etat()->chargementsTermines() > 0; }, 20000));
    testsupport::attendreRepos();
    ajouter(castel, 2);
    if (creditPassant) {
        ecran->etat()->saisirNomClient(QStringLiteral("Yao Koffi"));
        ecran->etat()->definirModePaiement(QStringLiteral("credit"));
    }
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    // The walk-in on credit pays nothing now, so the whole 1 000 would go to the account that has
    // to be created first.
    if (!creditPassant) toucher(d, QStringLiteral("billet_1000"));
    // The cut comes once the till has loaded and the dialog is open, so it is the confirmation
    // that meets the dead server.
    poste.couper();
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    // More time than the usual 15 seconds, as a lost server may be noticed only after a delay.
    DialogueSuperpose* a = dialogue("dialogAvertissement", 20000);
    ASSERT_TRUE(a);
    EXPECT_EQ(plat(texteDe(a)), QStringLiteral("Erreur|Serveur injoignable : la vente n'est pas enregistrée."));
    EXPECT_FALSE(d->estFerme());
    if (!creditPassant) {
        EXPECT_EQ(plat(d->champRecu()->text()), QStringLiteral("1 000"));
    }
    EXPECT_EQ(ecran->etat()->_panier()->taille(), 1);
    tache::attendreFin();
    EXPECT_EQ(ventes(), 0);
    // In the credit case the account is made for the sale; a client left behind without a sale
    // would be counted here.
    EXPECT_EQ(compter(QStringLiteral("clients"), QStringLiteral("nom = 'Yao Koffi'")), 0);
}

// Two runs: false for a plain cash sale, true for the walk-in's account. The names replace the
// bare 0 and 1 in the results.
INSTANTIATE_TEST_SUITE_P(Cas, ServeurInjoignable, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "compteDuPassant" : "vente"); });

// Where the server says no, and the kind of sale that gets there. The last member has a default,
// so the cases that keep no change need not mention it.
struct CasEchecVente {
    const char* nom;
    const char* table;   // where the server refuses the row
    bool creditPassant;  // a walk-in on credit, whose account is made first
    bool avoir = false;  // a walk-in who leaves the change, 9 000, as a credit note
};

class EchecVente : public PaiementDb, public ::testing::WithParamInterface<CasEchecVente> {};

// The server refusing a row inside the sale's transaction, or the walk-in's account: the cashier reads
// the till's sentence, never the server's words (they go to the log), and nothing is written.
TEST_P(EchecVente, ParleLaLangueDeLaCaisseEtNeLaisseRien) {
    const CasEchecVente c = GetParam();
    // SIGNAL with state 45000 is MySQL's way of raising an error from a trigger, and here it makes
    // the server refuse each insert into the case's table. The table name is put into the text
    // because an identifier cannot be bound as a value.
    sql(QStringLiteral("CREATE TRIGGER refus_vente BEFORE INSERT ON %1 FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus de test'")
            .arg(QLatin1String(c.table)));
    const auto retirer = qScopeGuard([this] { sql(QStringLiteral("DROP TRIGGER IF EXISTS refus_vente")); });
    ASSERT_TRUE(ouvrir());
    // The stock and the number of clients are noted before the sale. Comparing with them
    // afterwards shows a rollback without depending on the fixture's starting figures.
    const QString stock = valeur(QStringLiteral("SELECT stock_actuel FROM tarifs WHERE id = :id"), {{"id", castel}});
    const qint64 clients = compter(QStringLiteral("clients"));
    ajouter(castel, 2);
    if (c.creditPassant) {
        ecran->etat()->saisirNomClient(QStringLiteral("Yao Koffi"));
        ecran->etat()->definirModePaiement(QStringLiteral("credit"));
    }
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    // 10 000 received for 1 000 due leaves exactly the 9 000 kept, so a credit note has to be
    // written and its refusal is reached. The plain case pays the exact amount, and the credit
    // case types nothing.
    if (c.avoir) {
        toucher(d, QStringLiteral("billet_10000"));
        taper(d->champGarde(), QStringLiteral("9000"));
    } else if (!c.creditPassant) {
        toucher(d, QStringLiteral("billet_1000"));
    }
    // Started just before the confirmation, so the server's message found in it comes from this
    // sale. The same words must not be on the screen, whose full text is compared above all else.
    journal::Capture capture;
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* a = dialogue("dialogAvertissement", 20000);
    ASSERT_TRUE(a);
    EXPECT_EQ(plat(texteDe(a)), QStringLiteral("Erreur|Erreur lors de l'enregistrement"));
    EXPECT_TRUE(capture.contient(QStringLiteral("refus de test")));
    EXPECT_FALSE(d->estFerme());
    EXPECT_EQ(ecran->etat()->_panier()->taille(), 1);
    tache::attendreFin();
    EXPECT_EQ(ventes(), 0);
    EXPECT_EQ(compter(QStringLiteral("avoirs")), 0);
    EXPECT_EQ(compter(QStringLiteral("clients")), clients);
    // The stock must read as it did before: whatever the sale had already changed when the row was
    // refused has been undone with it.
    EXPECT_EQ(valeur(QStringLiteral("SELECT stock_actuel FROM tarifs WHERE id = :id"), {{"id", castel}}), stock);
}

INSTANTIATE_TEST_SUITE_P(Cas, EchecVente,
                         ::testing::Values(CasEchecVente{"ligneDePaiement", "paiements", false},
                                           CasEchecVente{"ligneDeVente", "folio_lignes", false},
                                           CasEchecVente{"compteDuPassant", "clients", true},
                                           // The sale and its change credit note are one transaction.
                                           CasEchecVente{"avoirDeMonnaie", "avoirs", false, true}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasRefusAuPaiement {
    const char* nom;
    const char* sql;    // what another post did while the payment dialog was open
    const char* texte;  // the warning, title first
};

class RefusAuPaiement : public PaiementDb, public ::testing::WithParamInterface<CasRefusAuPaiement> {};

// Refused at the confirmation by what another post did meanwhile: the warning under its own title, the
// dialog and the basket kept, nothing stored.
TEST_P(RefusAuPaiement, LeTitreDitPourquoiEtRienNEstEcrit) {
    const CasRefusAuPaiement c = GetParam();
    ASSERT_TRUE(ouvrir());
    ajouter(castel, 2);
    DialogPaiement* d = payer();
    ASSERT_TRUE(d);
    toucher(d, QStringLiteral("billet_1000"));
    // Run after the note is tapped, so the till has already accepted the sale by its own figures.
    // The refusal can then only come from what the confirmation reads in the database.
    sql(QString::fromUtf8(c.sql), {{"id", castel}});
    QTest::mouseClick(d->boutonConfirmer(), Qt::LeftButton);
    DialogueSuperpose* a = dialogue("dialogAvertissement", 20000);
    ASSERT_TRUE(a);
    // Only the beginning is compared: the lock case gives its title alone, since the sentence
    // after it is not what is tested there.
    EXPECT_TRUE(plat(texteDe(a)).startsWith(QString::fromUtf8(c.texte))) << texteDe(a).toStdString();
    ASSERT_TRUE(testsupport::attendre([&] { return !d->confirmationEnCours(); }));
    EXPECT_FALSE(d->estFerme());
    EXPECT_EQ(ecran->etat()->_panier()->taille(), 1);
    tache::attendreFin();
    EXPECT_EQ(ventes(), 0);
}

// Two ways to be overtaken: the register locked for closing, or the stock lowered to 1 while the
// basket holds 2.
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusAuPaiement,
    ::testing::Values(CasRefusAuPaiement{"caisseEnCloture",
                                         "UPDATE caisses SET verrouillee_par = (SELECT MIN(id) FROM utilisateurs), "
                                         "verrouillee_depuis = NOW() WHERE id = 1",
                                         "Caisse verrouillée|"},
                      CasRefusAuPaiement{"stockVenduAilleurs", "UPDATE tarifs SET stock_actuel = 1 WHERE id = :id",
                                         "Stock insuffisant|Stock insuffisant pour \"Castel 65cl\" — un autre "
                                         "utilisateur vient peut-être de vendre le reste. Veuillez rafraîchir et "
                                         "réessayer."}),
    [](const auto& i) { return std::string(i.param.nom); });

// "Facture" with the server refusing a line of the pending sale: the till's sentence in the red bar,
// the basket kept, no folio.
TEST_F(PaiementDb, UneVenteEnAttenteRefuseeParLaBaseDitErreurLorsDeLEnregistrement) {
    // The lines are refused and not the folio itself, so the folio may already be written when the
    // error comes. The count at the end then shows that it was taken back.
    sql(
        QStringLiteral("CREATE TRIGGER refus_attente BEFORE INSERT ON folio_lignes FOR EACH ROW "
                       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus de test'"));
    const auto retirer = qScopeGuard([this] { sql(QStringLiteral("DROP TRIGGER IF EXISTS refus_attente")); });
    ASSERT_TRUE(ouvrir());
    ajouter(flag, 3);
    ASSERT_TRUE(ecran->boutonFacture()->isEnabled());
    // Counts the folios of all types, because a pending sale is not a cashing and ventes() would
    // miss it.
    const qint64 folios = compter(QStringLiteral("folios"));
    journal::Capture capture;
    QTest::mouseClick(ecran->boutonFacture(), Qt::LeftButton);
    BarreMessage* b = nullptr;
    // "Facture" opens no payment dialog, so the error is looked for in the message bar. The genre
    // is part of the condition, so that an ordinary message shown earlier does not end the wait.
    ASSERT_TRUE(testsupport::attendre([&] {
        b = BarreMessage::courante(fenetre.get());
        return b && b->genre() == BarreMessage::Genre::erreur;
    }));
    EXPECT_EQ(b->texte(), QStringLiteral("Erreur lors de l'enregistrement"));
    EXPECT_TRUE(capture.contient(QStringLiteral("refus de test")));
    tache::attendreFin();
    EXPECT_EQ(ecran->etat()->_panier()->taille(), 1);
    EXPECT_EQ(compter(QStringLiteral("folios")), folios);
}

}  // namespace
}  // namespace venteecran

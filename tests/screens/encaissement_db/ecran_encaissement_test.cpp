// The cashing-in screen against the real database: the list and its search, choosing under the row
// lock across two posts, the cashing road with its drawer, credit note, credit client and receipt at a
// loopback printer, the refusals that leave the payment dialog open, and the cancellation.

#include "core/widgets/apercu_pdf.h"
#include "core/utils/formatters.h"
#include "core/widgets/barre_message.h"
#include "fixture_encaissement.h"
#include "pdf/impression/spouleur_cups.h"
#include "screens/shared/formats_vente.h"
#include "services/impression/ticket_printer_config.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace encaissementecran {
namespace {

using testimpression::EcouteurImprimante;

// Looks through the whole tree under the given widget by object name. A missing label gives a text
// no screen shows, so the comparison fails readably instead of crashing on a null pointer.
QString texte(QWidget* dans, const char* nom) {
    auto* l = dans->findChild<QLabel*>(QString::fromLatin1(nom));
    return l ? l->text() : QStringLiteral("<absent>");
}

// The bar is looked up from the post's own window, which keeps the messages of two posts open in
// one process apart. No bar reads as an empty text.
QString barre(const Poste& p) {
    auto* b = BarreMessage::courante(p.w());
    return b ? b->texte() : QString();
}

// With no sale waiting, the list, the middle column and the detail column must each show their own
// hint, not an empty area.
TEST_F(EncaissementDb, UnePosteSansVenteMontreSesTroisIndices) {
    a = ouvrir(db(), awa);
    EXPECT_EQ(texte(a.ecran, "titreFile"), QStringLiteral("Ventes en attente (0)"));
    EXPECT_EQ(texte(a.ecran, "videFile"), QStringLiteral("Aucune vente en attente"));
    EXPECT_EQ(texte(a.ecran, "indiceChoisies"), QStringLiteral("Cochez une ou plusieurs commandes à gauche"));
    EXPECT_EQ(texte(a.ecran, "indiceDetail"), QStringLiteral("Choisissez une ou plusieurs commandes à encaisser"));
}

// "ALI" is found inside both Alice and Malik whatever the case. The sum covers the listed sales
// only: 2 x 500 + 3 x 1000 = 4000, without the 1000 of the sale that has no server.
TEST_F(EncaissementDb, LaRechercheParNumeroOuServeur) {
    const qint64 v1 = attente({ligne(castel, 2, 500)}, QStringLiteral("Alice"));
    const qint64 v2 = attente({ligne(flag, 1, 1000)});
    const qint64 v3 = attente({ligne(flag, 3, 1000)}, QStringLiteral("Malik"));
    a = ouvrir(db(), awa);
    EXPECT_EQ(texte(a.ecran, "titreFile"), QStringLiteral("Ventes en attente (3)"));

    a.ecran->etat().definirRecherche(QStringLiteral("ALI"));
    QList<qint64> ids;
    for (const VenteAEncaisser& v : a.ecran->etat().ventesListees()) ids << v.id;
    EXPECT_EQ(ids, (QList<qint64>{v1, v3}));
    // A search by name shows the sum of what it lists; one by number does not.
    auto* somme = a.ecran->findChild<QLabel*>(QStringLiteral("sommeFile"));
    EXPECT_TRUE(somme->isVisible());
    EXPECT_EQ(somme->text(), texteMontant(Montant::unites(4000), StyleMontant::ecran));
    // The number is matched by containing, so a single result also relies on the two other ids not
    // holding these digits.
    a.ecran->etat().definirRecherche(QString::number(v2));
    EXPECT_FALSE(somme->isVisible());
    EXPECT_EQ(a.ecran->etat().ventesListees().size(), 1);

    a.ecran->etat().definirRecherche(QStringLiteral("zzz"));
    EXPECT_EQ(texte(a.ecran, "videFile"), QStringLiteral("Aucun ticket ne correspond"));
    // A tap in the field starts the search again.
    QMouseEvent tap(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the three sales can be counted at once
    // without waiting.
    QApplication::sendEvent(a.ecran->champRecherche(), &tap);
    EXPECT_EQ(a.ecran->etat().ventesListees().size(), 3);
}

// The same product appears by the unit at 500, by the lot at 500 and by the unit at 450. That
// makes three basket lines out of four sale lines, because the lot flag and the price are both
// part of the merge.
TEST_F(EncaissementDb, DeuxVentesChoisiesFontUnPanierCumule) {
    const qint64 v1 = attente({ligne(castel, 6, 500), ligne(castel, 24, 500, true)});
    const qint64 v2 = attente({ligne(castel, 6, 500), ligne(castel, 1, 450)});
    a = ouvrir(db(), awa);
    choisir(a, v2);
    choisir(a, v1);
    // The middle column follows the list's order, whatever the order of the taps.
    const QList<VenteAEncaisser> choisies = a.ecran->etat().commandesChoisies();
    ASSERT_EQ(choisies.size(), 2);
    EXPECT_EQ(choisies[0].id, v1);
    EXPECT_EQ(texte(a.ecran, "titreDetail"), QStringLiteral("Encaissement — 2 commande(s)"));
    QTableWidget* t = a.ecran->panier();
    ASSERT_EQ(t->rowCount(), 3);
    auto cellule = [t](int r, int c) { return t->item(r, c)->text(); };
    EXPECT_EQ(cellule(0, 3), vente::nfQ(Quantite::entiere(12)));  // 6 + 6 by the unit
    // A lot line is shown in lots, not units: with 12 units to a lot, the price is 12 x 500 = 6000
    // and the 24 units read as 2.
    EXPECT_EQ(cellule(1, 1), QStringLiteral("Lot 12"));
    EXPECT_EQ(cellule(1, 2), texteMontant(Montant::unites(6000), StyleMontant::ecran));
    EXPECT_EQ(cellule(1, 3), QStringLiteral("2"));
    EXPECT_EQ(cellule(1, 4), texteMontant(Montant::unites(12000), StyleMontant::ecran));
    EXPECT_EQ(cellule(2, 2), texteMontant(Montant::unites(450), StyleMontant::ecran));
    // The total is added up from the sales' own lines, 18 450 in all, and must not change because
    // the basket merges them.
    EXPECT_EQ(a.ecran->etat().totalCommandesChoisies(), Montant::unites(3000 + 12000 + 3000 + 450));
    // Both rows hold the signed-in cashier's lock.
    EXPECT_EQ(compter("folios", "verrouillee_par = 7"), 2);

    // Released with its close button: the lock goes and the basket follows.
    a.cliquer(a.ecran->findChild<QFrame*>(QStringLiteral("ligneChoisie")), QStringLiteral("retirerSelection"));
    ASSERT_TRUE(testsupport::attendre([&] { return a.ecran->etat().selection().size() == 1; }));
    EXPECT_EQ(a.ecran->panier()->rowCount(), 2);
    // A NULL column comes back from the helper as an empty text, so this comparison means that
    // nobody holds the row.
    EXPECT_EQ(valeur("SELECT verrouillee_par FROM folios WHERE id = :id", {{"id", v1}}), QString());
}

// Two screens with their own database access and their own cashier share one sale. The test
// follows the lock from taking to refusal, then to release when the holder's screen is destroyed,
// and ends with the second cashier taking it.
TEST_F(EncaissementDb, UnSecondPosteVoitLaVentePriseEtLaFermetureLaRend) {
    const qint64 v = attente({ligne(flag, 2, 1000)});
    a = ouvrir(db(), awa);
    posteB = nouveauPoste();
    b = ouvrir(*posteB, kofi);
    choisir(a, v);

    // Kofi's list was read before Awa took it: the server refuses, the list is read again.
    const int lectures = b.ecran->etat().chargementsTermines();
    b.ecran->etat().basculerSelection(b.ecran->etat().ventes().first());
    ASSERT_TRUE(testsupport::attendre([&] { return b.ecran->etat().chargementsTermines() > lectures; }));
    EXPECT_EQ(barre(b), QStringLiteral("Cette vente est en cours de traitement par Diop."));
    EXPECT_TRUE(b.ecran->etat().selection().isEmpty());
    auto* ligne = b.ecran->findChild<QFrame*>(QStringLiteral("ligneFile"));
    ASSERT_TRUE(ligne);
    // The row carries its taken state as a property, separate from the label that names the
    // holder, so both are checked.
    EXPECT_TRUE(ligne->property("prise").toBool());
    EXPECT_EQ(texte(ligne, "prisPar"), QStringLiteral("Pris par Diop"));
    // The dimmed row refuses the tap with the holder's name, and asks nothing.
    b.ecran->etat().basculerSelection(b.ecran->etat().ventes().first());
    // No running task right after the tap shows that the refusal comes from the list already in
    // memory, without a trip to the server.
    EXPECT_EQ(tache::enCours(), 0);
    EXPECT_EQ(barre(b), QStringLiteral("Cette vente est en cours de traitement par Diop."));
    // Awa's own screen shows her lock as hers.
    EXPECT_FALSE(a.ecran->findChild<QFrame*>(QStringLiteral("ligneFile"))->property("prise").toBool());

    // Closing Awa's screen gives the sale back.
    a = {};
    ASSERT_TRUE(tache::attendreFin());
    EXPECT_EQ(valeur("SELECT verrouillee_par FROM folios WHERE id = :id", {{"id", v}}), QString());
    // Kofi's list still marks the sale as taken until it is read again. Choosing before this
    // reload would be refused from memory, as just above.
    b.ecran->etat().charger(true);
    ASSERT_TRUE(testsupport::attendre([&] { return tache::enCours() == 0; }));
    choisir(b, v);
    EXPECT_EQ(b.ecran->etat().selection(), QList<qint64>{v});
}

// Follows one cash payment over two sales: notes tapped in the dialog, one cashing written for
// both, the drawer, then the receipt. The net is 3 x 500 + 6 x 1000 = 7500, so 10 000 received
// leaves 2500 to give back.
TEST_F(EncaissementDb, EncaisserEnEspecesFermeLesVentesEtImprimeLeTicket) {
    EcouteurImprimante imprimante;
    TicketPrinterConfig c;
    c.wifiIp = QStringLiteral("127.0.0.1");
    // The port is the one the listener really opened, so the settings must be saved after the
    // listener exists.
    c.wifiPort = imprimante.port();
    // With the relay off, the jobs go straight to the listener. With it on they would wait in the
    // shared queue and the waits below would run out.
    c.reporterTicketsSurPc = false;
    c.tiroirActif = true;
    c.tiroirViaImprimante = true;
    c.sauvegarder();
    // The post's printer object may still hold settings read earlier. Dropping them makes it read
    // the ones just saved.
    imprimantePoste.invaliderConfig();
    const qint64 v1 = attente({ligne(castel, 3, 500)});
    const qint64 v2 = attente({ligne(flag, 6, 1000)});
    a = ouvrir(db(), awa);
    choisir(a, v1);
    choisir(a, v2);
    EXPECT_EQ(a.ecran->etat().netARegler(), Montant::unites(7500));

    DialogPaiementEncaissement* d = a.ecran->_ouvrirPaiementPuisEncaisser();
    ASSERT_TRUE(d);
    // Notes add up: the second tap brings the received amount to 10 000 instead of replacing the
    // first. The cash part follows, as no other means has been entered.
    a.cliquer(d, QStringLiteral("billet_5000"));
    a.cliquer(d, QStringLiteral("billet_5000"));
    EXPECT_EQ(d->champRecu()->text(), QStringLiteral("10 000"));
    EXPECT_EQ(d->champEspeces()->text(), QStringLiteral("10 000"));
    EXPECT_EQ(d->vousLuiDevez()->text(), texteMontant(Montant::unites(2500), StyleMontant::ecran));
    a.cliquer(d, QStringLiteral("confirmerPaiement"));
    // The cashing runs in the background, and the ticket choice appears once it has succeeded. Its
    // arrival is therefore the signal that the database can be read.
    ASSERT_TRUE(testsupport::attendre([&] { return a.dialogue(QStringLiteral("choixTicket")) != nullptr; }, 20000));
    EXPECT_EQ(a.paiement(), nullptr);

    const QString enc = valeur("SELECT encaissement_id FROM folios WHERE id = :id", {{"id", v1}});
    EXPECT_FALSE(enc.isEmpty());
    EXPECT_EQ(statut(v1), QStringLiteral("ferme"));
    EXPECT_EQ(statut(v2), QStringLiteral("ferme"));
    // Both sales must point to the same cashing. A different id here would mean that they had been
    // cashed one by one.
    EXPECT_EQ(valeur("SELECT encaissement_id FROM folios WHERE id = :id", {{"id", v2}}), enc);
    // The payment is filed under the cashing's id, not under a sale's, and a single row covers
    // both sales.
    EXPECT_EQ(compter("paiements", "folio_id = :f", {{"f", enc}}), 1);
    EXPECT_EQ(barre(a), QStringLiteral("Encaissement N°") + enc + QStringLiteral(" enregistré"));
    // The screen is ready for the next cashing.
    EXPECT_TRUE(a.ecran->etat().selection().isEmpty());
    EXPECT_TRUE(a.ecran->etat().texte(EncaissementEtat::Champ::recu).isEmpty());
    EXPECT_EQ(a.ecran->etat().texte(EncaissementEtat::Champ::especes), QStringLiteral("0"));

    // Paid in cash: the drawer opened through the printer.
    ASSERT_TRUE(testsupport::attendre([&] { return !imprimante.travaux().isEmpty(); }, 20000));
    // The length is given because the sequence holds a zero byte, which would otherwise end the
    // text after two bytes. Being the first job also shows that the drawer does not wait for the
    // ticket choice.
    EXPECT_EQ(imprimante.travaux().first(), QByteArray("\x1b\x70\x00\x19\xfa", 5));

    a.cliquer(a.dialogue(QStringLiteral("choixTicket")), QStringLiteral("imprimerTicket"));
    // The second job is the receipt, the drawer's pulse being the first. Nothing is printed for
    // the customer until the button is tapped.
    ASSERT_TRUE(testsupport::attendre([&] { return imprimante.travaux().size() == 2; }, 20000));
    const QByteArray ticket = imprimante.travaux().last();
    // The receipt is compared as raw bytes, so the expected words are written as they leave for
    // the printer, without accents. The last check is the change: 10 000 - 7500 = 2500.
    EXPECT_TRUE(ticket.contains(("Recu N. : " + enc).toLatin1()));
    EXPECT_TRUE(ticket.contains("Client : Ordinaire"));
    EXPECT_TRUE(ticket.contains("Castel 65cl"));
    EXPECT_TRUE(ticket.contains("Caissier : awa"));
    EXPECT_TRUE(ticket.contains("Rendu : 2 500"));
}

// One dialog is taken through its whole life for a sale of 15 x 500 = 7500: hidden rows, keypad,
// split between the means, a refused confirmation, cancelling and reopening.
TEST_F(EncaissementDb, LeDialogueDePaiementSuitLesSaisies) {
    sql("UPDATE boutiques SET carte_actif = 1, mobile_money_actif = 1");
    attente({ligne(castel, 15, 500)});
    a = ouvrir(db(), awa);
    choisir(a, a.ecran->etat().ventes().first().id);
    DialogPaiementEncaissement* d = a.ecran->_ouvrirPaiementPuisEncaisser();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titre()->toolTip(), QStringLiteral("Paiement — ") +
                                         texteMontant(Montant::unites(7500), StyleMontant::ecran) +
                                         QStringLiteral(" à régler"));
    // Nothing received yet: only the received amount is asked.
    EXPECT_TRUE(d->ligneVisible(QStringLiteral("recu")));
    // The means of payment and the change have no sense before an amount is received, so their
    // rows stay hidden until the note is tapped below.
    EXPECT_FALSE(d->ligneVisible(QStringLiteral("methodes")));
    EXPECT_FALSE(d->ligneVisible(QStringLiteral("rendu")));

    a.cliquer(d, QStringLiteral("billet_10000"));
    EXPECT_TRUE(d->ligneVisible(QStringLiteral("carte")));
    // The keypad writes into the field that has the focus, and Qt gives the focus only inside the
    // active window. Without this line the keys below might not reach the credit note field.
    QApplication::setActiveWindow(a.w());
    EXPECT_EQ(d->montantRendu()->text(), texteMontant(Montant::unites(2500), StyleMontant::ecran));
    d->champAvoir()->setFocus();
    QApplication::processEvents();
    // The keys build 5 then 5000, and the back key takes off one digit to leave 500. The change
    // falls from 2500 to 2000, since the credit note is taken out of it.
    a.cliquer(d, QStringLiteral("touche_5"));
    a.cliquer(d, QStringLiteral("touche_000"));
    a.cliquer(d, QStringLiteral("toucheRetour"));
    EXPECT_EQ(d->champAvoir()->text(), QStringLiteral("500"));
    EXPECT_EQ(d->montantRendu()->text(), texteMontant(Montant::unites(2000), StyleMontant::ecran));

    // Mobile Money moves the cash part; a cash part typed by hand moves the rest to Mobile Money.
    d->champMobile()->setText(QStringLiteral("3 000"));
    // setText does not emit textEdited, which Qt keeps for the user's typing. The signal is sent
    // by hand so that the split is worked out again.
    Q_EMIT d->champMobile()->textEdited(d->champMobile()->text());
    // The parts are shares of the amount received, not of the total due: 10 000 - 3000 = 7000. The
    // credit note of 500 does not enter into it.
    EXPECT_EQ(d->champEspeces()->text(), QStringLiteral("7 000"));
    d->champEspeces()->setText(QStringLiteral("4 000"));
    Q_EMIT d->champEspeces()->textEdited(d->champEspeces()->text());
    EXPECT_EQ(d->champMobile()->text(), QStringLiteral("6 000"));
    d->champCarte()->setText(QStringLiteral("5 000"));
    Q_EMIT d->champCarte()->textEdited(d->champCarte()->text());
    // Card and Mobile Money now make 11 000 for 10 000 received. The cash part stops at zero
    // instead of going negative, and Mobile Money is not lowered.
    EXPECT_EQ(d->champEspeces()->text(), QStringLiteral("0"));

    // Confirming a split above what was received is refused; the dialog keeps its entries.
    d->confirmer();
    ASSERT_TRUE(testsupport::attendre([&] { return a.dialogue(QStringLiteral("avertissement")) != nullptr; }));
    EXPECT_EQ(a.texteAvertissement(), QStringLiteral("La répartition Mobile + Carte dépasse le montant reçu (") +
                                          texteMontant(Montant::unites(10000), StyleMontant::ecran) +
                                          QStringLiteral(")."));
    a.fermerAvertissement();
    EXPECT_EQ(a.paiement(), d);
    EXPECT_EQ(d->champCarte()->text(), QStringLiteral("5 000"));
    // The refusal comes before anything is written, so the sale is still waiting.
    EXPECT_EQ(statut(a.ecran->etat().selection().first()), QStringLiteral("en_attente"));

    // "Annuler" resets the payment and the client, and keeps the chosen sale.
    a.ecran->champClient()->setText(QStringLiteral("Maquis Soleil"));
    a.ecran->etat().definirModePaiement(QStringLiteral("credit"));
    a.cliquer(d, QStringLiteral("annulerPaiement"));
    // Lets the events queued by the close run before the dialog is looked for again.
    QApplication::processEvents();
    EXPECT_EQ(a.paiement(), nullptr);
    EXPECT_EQ(a.ecran->etat().modePaiement(), QStringLiteral("cash"));
    EXPECT_EQ(a.ecran->choixMode()->currentText(), QStringLiteral("Comptant"));
    EXPECT_TRUE(a.ecran->champClient()->text().isEmpty());
    EXPECT_EQ(a.ecran->etat().selection().size(), 1);
    // The next opening starts from the reset entries.
    d = a.ecran->_ouvrirPaiementPuisEncaisser();
    EXPECT_TRUE(d->champRecu()->text().isEmpty());
    EXPECT_EQ(d->champCarte()->text(), QStringLiteral("0"));
}

TEST_F(EncaissementDb, SansMobileNiCarteLeursLignesDisparaissent) {
    sql("UPDATE boutiques SET carte_actif = 0, mobile_money_actif = 0");
    attente({ligne(castel, 2, 500)});
    a = ouvrir(db(), awa);
    choisir(a, a.ecran->etat().ventes().first().id);
    DialogPaiementEncaissement* d = a.ecran->_ouvrirPaiementPuisEncaisser();
    // An amount has to be received first. Before that the rows are hidden in any case, and the two
    // checks on Mobile Money and card would prove nothing.
    a.cliquer(d, QStringLiteral("billet_1000"));
    EXPECT_TRUE(d->ligneVisible(QStringLiteral("especes")));
    EXPECT_FALSE(d->ligneVisible(QStringLiteral("mobile")));
    EXPECT_FALSE(d->ligneVisible(QStringLiteral("carte")));
}

// One refused payment: what is entered, then the title and the opening words of the expected
// warning. The sale is worth 7500 in every case, so the amounts are to be read against that.
struct CasRefus {
    const char* nom;
    const char* mode;
    const char* recu;
    const char* client;
    const char* avoir;
    const char* titre;
    const char* debut;  // the start of the warning's text
};
// GoogleTest calls this to name the case in its messages. Without it a failing case would be shown
// as raw bytes.
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

// The database fixture is already a test class, so only the parameter interface is added.
// TestWithParam would bring in a second test base.
class RefusDuPaiement : public EncaissementDb, public ::testing::WithParamInterface<CasRefus> {};

// Whatever the reason for the refusal, the same state must remain: dialog open, sale waiting, no
// payment row, and the running flag lowered so that the cashier can correct and confirm again.
TEST_P(RefusDuPaiement, LAvertissementLaisseLeDialogueOuvertEtNEcritRien) {
    const CasRefus c = GetParam();
    const qint64 v = attente({ligne(castel, 15, 500)});
    a = ouvrir(db(), awa);
    choisir(a, v);
    a.ecran->etat().definirModePaiement(QString::fromLatin1(c.mode));
    a.ecran->champClient()->setText(QString::fromUtf8(c.client));
    // The credit note is entered before the received amount, which payer brings with it. The
    // dialog opens on the entries already in the state.
    a.ecran->etat().saisirPaiement(EncaissementEtat::Champ::avoir, QString::fromUtf8(c.avoir));
    DialogPaiementEncaissement* d = payer(a, QString::fromUtf8(c.recu));
    ASSERT_TRUE(d);
    auto* avert = a.dialogue(QStringLiteral("avertissement"));
    ASSERT_TRUE(avert);
    // Only the start is compared, because the rest may hold a formatted amount. The first case
    // stops at "7", just before the thousands separator.
    EXPECT_TRUE(a.texteAvertissement().startsWith(QString::fromUtf8(c.debut))) << a.texteAvertissement().toStdString();
    EXPECT_TRUE(avert->findChild<QLabel*>() != nullptr);
    EXPECT_EQ(avert->property("titre").toString(), QString::fromUtf8(c.titre));
    EXPECT_EQ(a.paiement(), d);
    EXPECT_EQ(statut(v), QStringLiteral("en_attente"));
    EXPECT_EQ(compter("paiements"), 0);
    EXPECT_FALSE(a.ecran->etat().encaissementEnCours());
}

// Each case sits near its limit. 7499 is one short of the total; an advance of 7500 on credit
// equals the total, where it must be below it; a name made of spaces counts as no name; and 8000
// received leaves 500 of change, less than the credit note of 1000.
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusDuPaiement,
    ::testing::Values(CasRefus{"ComptantInsuffisant", "cash", "7 499", "", "0", "Montant incorrect",
                               "Montant insuffisant. Saisissez au moins 7"},
                      CasRefus{"CreditCouvrantTout", "credit", "7 500", "Awa", "0", "Montant incorrect",
                               "En mode Crédit, l'avance doit être inférieure au total."},
                      CasRefus{"CreditSansNom", "credit", "2 000", "  ", "0", "Nom de client requis",
                               "Saisir un nom de client pour un encaissement à crédit"},
                      CasRefus{"AvoirAuDelaDeLaMonnaie", "cash", "8 000", "", "1 000", "Montant incorrect",
                               "L'avoir ne peut pas dépasser la monnaie à rendre"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(EncaissementDb, UneCaisseEnClotureRefuseLEncaissement) {
    const qint64 v = attente({ligne(castel, 2, 500)});
    a = ouvrir(db(), awa);
    choisir(a, v);
    // The till is locked by another user after the sale was chosen, so it is the cashing itself
    // that has to notice it and name the holder.
    sql("UPDATE caisses SET verrouillee_par = 8, verrouillee_depuis = NOW() WHERE id = 1");
    DialogPaiementEncaissement* d = payer(a, QStringLiteral("1 000"));
    ASSERT_TRUE(d);
    auto* avert = a.dialogue(QStringLiteral("avertissement"));
    ASSERT_TRUE(avert);
    EXPECT_EQ(a.texteAvertissement(),
              QStringLiteral("Cette caisse est en cours de clôture par Traoré, veuillez patienter."));
    EXPECT_EQ(statut(v), QStringLiteral("en_attente"));
    // The sale stays chosen and the button usable, so the same payment can be tried again once the
    // till is free.
    EXPECT_EQ(a.ecran->etat().selection(), QList<qint64>{v});
    EXPECT_EQ(a.paiement(), d);
    EXPECT_TRUE(a.ecran->boutonEncaisser()->isEnabled());
}

// The net is 8000 and 10 000 is received, so the credit note of 2000 takes the whole change. This
// is the highest amount accepted; one above the change is refused. With no client named, it is
// filed under "Ordinaire".
TEST_F(EncaissementDb, LeTropPercuDUnClientDePassageDevientUnAvoir) {
    const qint64 v = attente({ligne(flag, 8, 1000)});
    a = ouvrir(db(), awa);
    choisir(a, v);
    a.ecran->etat().saisirPaiement(EncaissementEtat::Champ::avoir, QStringLiteral("2 000"));
    payer(a, QStringLiteral("10 000"));
    ASSERT_TRUE(testsupport::attendre([&] { return a.dialogue(QStringLiteral("choixTicket")) != nullptr; }, 20000));
    const QString enc = valeur("SELECT encaissement_id FROM folios WHERE id = :id", {{"id", v}});
    EXPECT_EQ(valeur("SELECT motif FROM avoirs"), QStringLiteral("Trop perçu — vente N°") + enc);
    EXPECT_EQ(valeur("SELECT client_nom FROM avoirs"), QStringLiteral("Ordinaire"));
    EXPECT_EQ(Montant::lireOuZero(valeur("SELECT montant FROM avoirs")), Montant::unites(2000));
    EXPECT_EQ(barre(a), QStringLiteral("Encaissement N°") + enc + QStringLiteral(" enregistré. Avoir de ") +
                            texteMontant(Montant::unites(2000), StyleMontant::ecran) + QStringLiteral(" enregistré."));
    // This post relays its tickets: the credit note and then the receipt wait in the shared queue.
    ASSERT_TRUE(testsupport::attendre([&] { return compter("file_impression", "type_document = 'avoir'") == 1; }));
    a.cliquer(a.dialogue(QStringLiteral("choixTicket")), QStringLiteral("imprimerTicket"));
    ASSERT_TRUE(testsupport::attendre([&] {
        // The receipt is queued under the cashing's id, not the sale's.
        return compter("file_impression", "type_document = 'ticket_vente' AND folio_id = :f", {{"f", enc}}) == 1;
    }));
}

// For 5000 due, the advance of 2000 leaves 3000 on the new client's account, where a positive
// balance is a debt. The spaces around the typed name are removed before the account is created.
TEST_F(EncaissementDb, ACreditLeClientNommeEstCreeEtPorteLeReste) {
    const qint64 v = attente({ligne(flag, 5, 1000)});
    a = ouvrir(db(), awa);
    choisir(a, v);
    a.ecran->etat().definirModePaiement(QStringLiteral("credit"));
    a.ecran->champClient()->setText(QStringLiteral(" Maquis Soleil "));
    payer(a, QStringLiteral("2 000"));
    ASSERT_TRUE(testsupport::attendre([&] { return a.dialogue(QStringLiteral("choixTicket")) != nullptr; }, 20000));
    EXPECT_EQ(statut(v), QStringLiteral("ferme"));
    EXPECT_EQ(compter("clients", "nom = 'Maquis Soleil'"), 1);
    EXPECT_EQ(Montant::lireOuZero(valeur("SELECT solde FROM clients WHERE nom = 'Maquis Soleil'")),
              Montant::unites(3000));
    // Nothing was overpaid, so the credit sale must leave no credit note behind.
    EXPECT_EQ(compter("avoirs"), 0);
}

// The sign of the balance decides what happens: -3000 is credit in the client's favour and is
// taken off at once, 10 000 - 3000 = 7000, while +5000 is a debt that is added only when the box
// is ticked, 10 000 + 5000 = 15 000.
TEST_F(EncaissementDb, UnClientChoisiVoitSonAvoirAppliqueEtSonArdoise) {
    sql("INSERT INTO clients (nom, prenom, type_client, solde) VALUES ('Bar', 'Etoile', 'standard', -3000), "
        "('Cave', 'Nord', 'standard', 5000)");
    attente({ligne(flag, 10, 1000)});
    a = ouvrir(db(), awa);
    choisir(a, a.ecran->etat().ventes().first().id);
    a.ecran->_choisirClient();
    // The client list is waited for, since the picker does not have to be there when the call
    // returns.
    ASSERT_TRUE(testsupport::attendre([&] { return a.dialogue(QStringLiteral("choixClient")) != nullptr; }));
    auto* liste = a.dialogue(QStringLiteral("choixClient"))->findChild<QListWidget*>(QStringLiteral("listeClients"));
    ASSERT_TRUE(liste);
    ASSERT_EQ(liste->count(), 2);
    a.dialogue(QStringLiteral("choixClient"))
        ->findChild<QLineEdit*>(QStringLiteral("rechercheClient"))
        ->setText(QStringLiteral("etoi"));
    // The filter also looks at the first name: "etoi" keeps Etoile Bar, whatever the case.
    ASSERT_EQ(liste->count(), 1);
    // The click signal is sent by hand with the row itself, which stands for a tap on it.
    Q_EMIT liste->itemClicked(liste->item(0));
    QApplication::processEvents();
    EXPECT_EQ(a.ecran->champClient()->text(), QStringLiteral("Etoile Bar"));
    EXPECT_EQ(texte(a.ecran, "soldeClient"),
              QStringLiteral("Avoir : ") + texteMontant(Montant::unites(3000), StyleMontant::ecran));
    EXPECT_EQ(texte(a.ecran, "avoirClientApplique"),
              QStringLiteral("-") + texteMontant(Montant::unites(3000), StyleMontant::ecran));
    EXPECT_EQ(a.ecran->etat().netARegler(), Montant::unites(7000));

    Client dette;
    dette.id = valeur("SELECT id FROM clients WHERE nom = 'Cave'").toLongLong();
    dette.nom = QStringLiteral("Cave");
    dette.prenom = QStringLiteral("Nord");
    dette.solde = Montant::unites(5000);
    // Choosing a second client replaces the first, and the credit of 3000 must leave the net with
    // him.
    a.ecran->etat().choisirClient(dette);
    // The debt line stays hidden until the box is ticked, so a debt is not added without the
    // cashier asking for it.
    EXPECT_FALSE(a.ecran->findChild<QWidget*>(QStringLiteral("ardoiseIncluse"))->isVisible());
    a.ecran->caseArdoise()->setChecked(true);
    EXPECT_EQ(a.ecran->etat().netARegler(), Montant::unites(15000));
    EXPECT_EQ(texte(a.ecran, "ardoiseIncluse"),
              QStringLiteral("+") + texteMontant(Montant::unites(5000), StyleMontant::ecran));
    // A name typed away from the picked client forgets the account.
    a.ecran->champClient()->setText(QStringLiteral("Cave Nor"));
    // The edit signal marks the change as typed. Once the account is forgotten the debt goes with
    // it, and the net is back to the sale's 10 000.
    Q_EMIT a.ecran->champClient()->textEdited(a.ecran->champClient()->text());
    EXPECT_FALSE(a.ecran->etat().client().has_value());
    EXPECT_FALSE(a.ecran->etat().inclureArdoise());
    EXPECT_EQ(a.ecran->etat().netARegler(), Montant::unites(10000));
}

// In single-cashier mode choosing a sale takes no lock, so both posts can hold the same one. The
// clash is found only when the second post cashes, and that attempt must write nothing.
TEST_F(EncaissementDb, EnCaissierUniqueLeSecondEncaissementNEcritRien) {
    sql("UPDATE boutiques SET caissier_unique_actif = 1");
    const qint64 v = attente({ligne(castel, 4, 500)});
    a = ouvrir(db(), awa);
    posteB = nouveauPoste();
    b = ouvrir(*posteB, kofi);
    choisir(a, v);
    choisir(b, v);
    // No row is locked although both posts have chosen the sale. This is what lets the second
    // choice succeed.
    EXPECT_EQ(compter("folios", "verrouillee_par IS NOT NULL"), 0);
    payer(a, QStringLiteral("2 000"));
    // The first cashing must be complete before the second starts, or the refusal below would
    // prove nothing.
    ASSERT_EQ(statut(v), QStringLiteral("ferme"));

    DialogPaiementEncaissement* d = payer(b, QStringLiteral("2 000"));
    ASSERT_TRUE(d);
    EXPECT_EQ(b.texteAvertissement(), QStringLiteral("Erreur lors de l'encaissement — une des commandes vient "
                                                     "peut-être d'être traitée par un collègue."));
    // Still the first post's single payment: the refused attempt left no row of its own.
    EXPECT_EQ(compter("paiements"), 1);
    // The reload drops the sale cashed elsewhere; the right column shows its hint again.
    ASSERT_TRUE(testsupport::attendre([&] { return b.ecran->etat().ventes().isEmpty() && tache::enCours() == 0; }));
    EXPECT_TRUE(b.ecran->etat().selection().isEmpty());
    EXPECT_TRUE(b.ecran->findChild<QLabel*>(QStringLiteral("indiceDetail"))->isVisible());
}

// The stock leaves when the sale is put on hold, not when it is cashed: 100 - 10 = 90. Cancelling
// therefore has to bring it back to 100.
TEST_F(EncaissementDb, AnnulerUneVenteRendSonStock) {
    const qint64 v = attente({ligne(castel, 10, 500)});
    EXPECT_EQ(Quantite::lireOuZero(stock(castel)), Quantite::entiere(90));
    a = ouvrir(db(), awa);
    choisir(a, v);
    a.cliquer(a.ecran->findChild<QFrame*>(QStringLiteral("ligneFile")), QStringLiteral("annulerVente"));
    auto* d = a.dialogue(QStringLiteral("confirmerAnnulation"));
    ASSERT_TRUE(d);
    // "Retour" changes nothing.
    auto boutons = d->findChildren<QPushButton*>();
    // This button is found by its visible text, so changing the label breaks the test here.
    auto retour = std::find_if(boutons.begin(), boutons.end(), [](QPushButton* p) { return p->text() == u"Retour"; });
    // Stops the test when the button is missing, because the iterator is dereferenced just below.
    ASSERT_NE(retour, boutons.end());
    (*retour)->click();
    QApplication::processEvents();
    EXPECT_EQ(statut(v), QStringLiteral("en_attente"));

    // The first dialog was left without confirming, so the cancellation is asked again from the
    // row.
    a.cliquer(a.ecran->findChild<QFrame*>(QStringLiteral("ligneFile")), QStringLiteral("annulerVente"));
    a.cliquer(a.dialogue(QStringLiteral("confirmerAnnulation")), QStringLiteral("actionConfirmer"));
    // Waits for the reload as well as the list, so the status and the stock are read after the
    // cancellation has been written.
    ASSERT_TRUE(testsupport::attendre([&] { return a.ecran->etat().ventes().isEmpty() && tache::enCours() == 0; }));
    EXPECT_EQ(statut(v), QStringLiteral("annule"));
    EXPECT_EQ(Quantite::lireOuZero(stock(castel)), Quantite::entiere(100));
    EXPECT_EQ(barre(a), QStringLiteral("Vente annulée, stock restitué"));
    EXPECT_TRUE(a.ecran->etat().selection().isEmpty());
}

// The last argument opens the screen embedded in another one. It then does not close by itself but
// asks its host to, and only after the ticket choice has been answered, even by skipping it.
TEST_F(EncaissementDb, IntegreLEcranDemandeSaFermetureApresLeTicket) {
    const qint64 v = attente({ligne(castel, 2, 500)});
    a = ouvrir(db(), awa, {1280, 800}, true);
    bool fermeture = false;
    QObject::connect(a.ecran, &CaisseEncaissementScreen::fermetureDemandee, [&] { fermeture = true; });
    choisir(a, v);
    payer(a, QStringLiteral("1 000"));
    ASSERT_TRUE(testsupport::attendre([&] { return a.dialogue(QStringLiteral("choixTicket")) != nullptr; }, 20000));
    // The cashing is already done at this point. Asking to close now would take the ticket choice
    // away before an answer.
    EXPECT_FALSE(fermeture);
    a.cliquer(a.dialogue(QStringLiteral("choixTicket")), QStringLiteral("ignorerTicket"));
    EXPECT_TRUE(fermeture);
}

// The preview lies between the ticket choice and the closing: the request must wait until the
// preview itself is closed, or the cashier would lose it while reading.
TEST_F(EncaissementDb, LApercuDuTicketPrecedeLaFermetureDeLEcranIntegre) {
    const qint64 v = attente({ligne(flag, 2, 1000)});
    a = ouvrir(db(), awa, {1280, 800}, true);
    bool fermeture = false;
    QObject::connect(a.ecran, &CaisseEncaissementScreen::fermetureDemandee, [&] { fermeture = true; });
    choisir(a, v);
    payer(a, QStringLiteral("2 000"));
    ASSERT_TRUE(testsupport::attendre([&] { return a.dialogue(QStringLiteral("choixTicket")) != nullptr; }, 20000));
    a.cliquer(a.dialogue(QStringLiteral("choixTicket")), QStringLiteral("apercuTicket"));
    ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            // The preview does not exist yet on the first passes, so it is looked up again at each
            // one. It also has to be ready, as its bytes are read next.
            apercu = a.w()->findChild<ApercuPdf*>();
            return apercu && apercu->estPret();
        },
        20000));
    EXPECT_FALSE(apercu->octets().isEmpty());
    EXPECT_FALSE(fermeture);
    apercu->fermer();
    // The request may come a little after the preview is closed, so it is waited for instead of
    // being read at once.
    ASSERT_TRUE(testsupport::attendre([&] { return fermeture; }));
}

}  // namespace
}  // namespace encaissementecran

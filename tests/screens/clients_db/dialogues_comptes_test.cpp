// The payment dialog, the client form and the client sheet against the server: what they show,
// what they record, the register lock and the drawer.

#include "faux_peripheriques.h"
#include "fixture_comptes.h"
#include "models/client.h"
#include "screens/clients/clients_screen.h"
#include "screens/clients/dialog_client.h"
#include "screens/clients/dialog_fiche_client.h"
#include "screens/shared/widgets/dialog_versement.h"
#include "screens/clients/lignes_liste.h"
#include "services/clients/clients_service.h"

#include "services/impression/imprimante_ticket.h"
#include "support/imprimante_reseau.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace comptestest {
namespace {

// Opens the real dialogs over a test window and database, fills their fields, calls their save
// methods and then reads the rows back with SQL. Saving finishes later than the call, so a test
// first waits for the dialog to close, an alert to appear or the sheet to reload. The fixture
// keeps the closing code of the payment dialog and a fake set of devices that counts drawer
// pulses. Whatever a test changes in the session, the register or the devices must be in place
// before the step that uses it.
const QChar nnbsp(0x202F), nbsp(0x00A0);
// Gives the expected text of an amount with the no-break spaces the dialogs use; a suffix such as
// " (dû)" is appended by the caller.
QString fcfa(const QString& chiffres) { return QString(chiffres).replace(QLatin1Char(' '), nnbsp) + nbsp + "FCFA"; }

class DialoguesComptes : public ComptesDb {
protected:
    // Printer settings are stored outside the database, so defaults are written over them after
    // each test. Otherwise the address and active drawer saved by the network printer test would
    // reach the next one.
    void TearDown() override {
        TicketPrinterConfig{}.sauvegarder();
        ComptesDb::TearDown();
    }
    // Reads through the service each time, so the balance is the one stored at that moment. An
    // unknown id gives a default client, not an error.
    Client lire(qint64 id) {
        for (const Client& c : service.getClients(true))
            if (c.id == id) return c;
        return {};
    }
    // The two flags turn mobile and card payment on or off. The devices are those held by the
    // fixture at the time of the call, so a test that replaces them must do so first. The closing
    // code arrives in resultat through the signal.
    DialogVersement* ouvrirVersement(const Client& c, bool mobile = true, bool carte = false) {
        auto* d = new DialogVersement(&fenetre, service, session, c, c.solde, mobile, carte, peripheriques);
        QObject::connect(d, &DialogueSuperpose::ferme, &fenetre, [this](int r) { resultat = r; });
        d->ouvrir();
        return d;
    }

    // The drawer pulses counted; a test of the real drawer puts the post's devices in its place.
    int tiroirs() {
        tache::attendreFin();  // the pulse goes out on a worker
        return faux->tiroirs();
    }

    // Records a payment without any dialog, playing the part of another post working on the same
    // client.
    bool verser(qint64 id, Montant montant) { return service.saveVersement(id, montant, "especes", ""); }

    ClientsService service{db(), session};
    // The post's printer over its stored settings, for the sheet and a test of the real drawer.
    ImprimantePoste poste;
    // Both pointers start on the same object. A test that replaces peripheriques leaves faux in
    // place, so tiroirs() would no longer see its pulses.
    std::shared_ptr<FauxPeripheriques> faux = std::make_shared<FauxPeripheriques>();
    std::shared_ptr<PeripheriquesVente> peripheriques = faux;
    // Empty means the dialog has not closed; a plain number could not tell that apart from closing
    // with code 0.
    std::optional<int> resultat;
};

TEST_F(DialoguesComptes, UnRemboursementAuDelaDeLAvoirLaisseUneDetteEtOuvreLeTiroir) {
    const qint64 id = client("Bar Le Palmier", "-5000");
    DialogVersement* d = ouvrirVersement(lire(id));
    EXPECT_EQ(d->titreLabel()->text(), "Remboursement client");
    EXPECT_EQ(d->libelleSolde()->text(), "Avoir client");
    EXPECT_EQ(d->montantSolde()->text(), fcfa("5 000"));
    EXPECT_EQ(d->boutonPrincipal()->text(), "Rembourser");
    // The line announcing the final balance stays hidden until an amount is typed.
    EXPECT_FALSE(d->ligneSoldeFinal()->isVisibleTo(d));
    d->champMontant()->setText("8 000");
    EXPECT_TRUE(d->ligneSoldeFinal()->isVisibleTo(d));
    // Starting from -5 000, a refund of 8 000 uses up the credit and leaves 3 000 owed.
    EXPECT_EQ(d->ligneSoldeFinal()->text(), fcfa("3 000") + " (dû)");
    EXPECT_EQ(d->ligneSoldeFinal()->property("rouge"), QVariant(true));  // the sheet paints it red
    // Notes made only of spaces must be stored as an empty text, checked below.
    d->champNotes()->setText("   ");
    d->_sauvegarder();
    ASSERT_TRUE(testsupport::attendre([&] { return resultat.has_value(); }, 10000));
    EXPECT_EQ(*resultat, 1);
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = :id", {{"id", id}}), "3000.00");
    const auto r =
        sql("SELECT montant, mode_paiement, notes, caisse_id, caisse_texte, cree_par FROM versements_client");
    ASSERT_EQ(r.lignes.size(), 1);
    // The typed amount is positive, but a refund is stored negative; the sign is what
    // distinguishes it from a payment in the table.
    EXPECT_EQ(r.lignes[0].texte("montant"), "-8000.00");
    EXPECT_EQ(r.lignes[0].texte("mode_paiement"), "especes");
    EXPECT_EQ(r.lignes[0].texte("notes"), "");
    // The register's id and name and the user come from the session, not from anything typed in
    // the dialog.
    EXPECT_EQ(r.lignes[0].texte("caisse_id"), "2");
    EXPECT_EQ(r.lignes[0].texte("caisse_texte"), "Caisse 1");
    EXPECT_EQ(r.lignes[0].texte("cree_par"), "7");
    EXPECT_EQ(tiroirs(), 1);
}

TEST_F(DialoguesComptes, UnVersementMobileMoneyNOuvrePasLeTiroir) {
    const qint64 id = client("Awa", "10000");
    DialogVersement* d = ouvrirVersement(lire(id));
    EXPECT_EQ(d->titreLabel()->text(), "Versement client");
    EXPECT_EQ(d->libelleSolde()->text(), "Solde dû");
    ASSERT_EQ(d->listeModes()->count(), 2);  // cards are off in this shop
    // The second entry is mobile money, as the stored mode confirms below. No cash changes hands,
    // so no pulse is expected.
    d->listeModes()->setCurrentIndex(1);
    d->champMontant()->setText("10000");
    EXPECT_EQ(d->ligneSoldeFinal()->text(), fcfa("0") + " ✓");
    d->_sauvegarder();
    ASSERT_TRUE(testsupport::attendre([&] { return resultat.has_value(); }, 10000));
    EXPECT_EQ(valeur("SELECT mode_paiement FROM versements_client"), "mobile_money");
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = :id", {{"id", id}}), "0.00");
    EXPECT_EQ(tiroirs(), 0);
}

TEST_F(DialoguesComptes, UneCaisseEnClotureRefuseSansRienEcrireEtGardeLaSaisie) {
    const qint64 id = client("Awa", "10000");
    // Register 2 is the one the session works on, and the lock is held by user 1 while the session
    // records as user 7. The dialog still opens; the refusal comes when saving.
    sql("UPDATE caisses SET verrouillee_par = 1, verrouillee_depuis = NOW() WHERE id = 2");
    DialogVersement* d = ouvrirVersement(lire(id));
    d->champMontant()->setText("4000");
    d->_sauvegarder();
    DialogueSuperpose* alerte = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] { return (alerte = dialogue("avertissement")) != nullptr; }, 10000));
    EXPECT_TRUE(textes(alerte).contains("Caisse verrouillée"));
    EXPECT_TRUE(textes(alerte).contains("Cette caisse est en cours de clôture par ")) << textes(alerte).toStdString();
    // The payment dialog must survive the refusal: not closed, no longer busy and with the amount
    // still typed, so the cashier can try again once the register is free.
    EXPECT_FALSE(resultat.has_value());
    EXPECT_FALSE(d->enCours());
    EXPECT_EQ(d->champMontant()->text(), "4000");
    // Neither a payment row nor a changed balance may remain, and the drawer must stay shut, since
    // it opens only for a recorded payment.
    EXPECT_EQ(compter("versements_client"), 0);
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = :id", {{"id", id}}), "10000.00");
    EXPECT_EQ(tiroirs(), 0);
}

TEST_F(DialoguesComptes, UnVersementEnEspecesEnvoieLImpulsionAuTiroirDeLImprimante) {
    // The drawer behind the receipt printer on the network: a listener on loopback plays it.
    testsupport::ImprimanteReseau imprimante;
    ASSERT_TRUE(imprimante.ecoute());
    const QByteArray& recu = imprimante.recu();
    TicketPrinterConfig c;
    c.wifiIp = QStringLiteral("127.0.0.1");
    c.wifiPort = imprimante.port();
    c.tiroirActif = true;
    c.sauvegarder();
    // The printer object must drop the settings it already holds, or it would not use the address
    // and port just saved.
    poste.invaliderConfig();
    // Replaces the counting fake by the real devices. This has to precede ouvrirVersement, which
    // hands the pointer to the dialog.
    peripheriques = std::make_shared<PeripheriquesPoste>(poste);
    const qint64 id = client("Awa", "2000");
    DialogVersement* d = ouvrirVersement(lire(id));
    d->champMontant()->setText("2000");
    d->_sauvegarder();
    // The bytes arrive over a socket and possibly in several pieces, so the wait is for the length
    // that the comparison needs.
    ASSERT_TRUE(testsupport::attendre([&] { return recu.size() >= 5; }, 10000));
    EXPECT_EQ(recu.left(5), QByteArray::fromHex("1b700019fa"));
    // An empty optional is not equal to 1, so this also requires that the dialog has closed.
    EXPECT_EQ(resultat, 1);
}

// The last field is text expected anywhere in the alert: its title for a bad amount, its message
// when no register is attached.
struct CasRefus {
    const char* nom;
    const char* montant;
    bool sansCaisse;
    const char* titre;
};
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

class RefusVersement : public DialoguesComptes, public ::testing::WithParamInterface<CasRefus> {};

TEST_P(RefusVersement, RienNEstEnregistre) {
    const qint64 id = client("Awa", "10000");
    // The register is detached before the dialog opens, with a valid amount of 500, so that the
    // missing register is the only reason for the refusal.
    if (GetParam().sansCaisse) session.caisse.reset();
    DialogVersement* d = ouvrirVersement(lire(id));
    d->champMontant()->setText(QString::fromUtf8(GetParam().montant));
    d->_sauvegarder();
    DialogueSuperpose* alerte = nullptr;
    ASSERT_TRUE(
        testsupport::attendre([&] { return (alerte = DialogueSuperpose::ouverts(&fenetre).value(0)) != d; }, 5000));
    EXPECT_TRUE(textes(alerte).contains(QString::fromUtf8(GetParam().titre))) << textes(alerte).toStdString();
    // Lets background work finish before counting, so that a write started by mistake would be
    // seen.
    tache::attendreFin();
    EXPECT_EQ(compter("versements_client"), 0);
}

// Letters read as zero and a negative entry keeps its sign, so one rule, an amount above zero,
// covers the first three cases.
INSTANTIATE_TEST_SUITE_P(
    Versement, RefusVersement,
    ::testing::Values(CasRefus{"zero", "0", false, "Montant invalide"},
                      CasRefus{"negatif", "-500", false, "Montant invalide"},
                      CasRefus{"lettres", "abc", false, "Montant invalide"},
                      CasRefus{"sans_caisse", "500", true,
                               "Vous devez être rattaché à une caisse pour effectuer cette opération."}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(DialoguesComptes, LeFormulaireIgnoreUnNomBlancEtEcritLeSoldeArrondi) {
    auto* nouveau = new DialogClient(&fenetre, service, std::nullopt, std::nullopt);
    nouveau->ouvrir();
    // A name of spaces counts as empty: saving does nothing, the form stays open in front and no
    // client is created.
    nouveau->champNom()->setText("    ");
    nouveau->_sauvegarder();
    EXPECT_FALSE(nouveau->enCours());
    EXPECT_EQ(compter("clients"), 0);
    EXPECT_EQ(dialogue(), nouveau);
    nouveau->fermer(0);

    // The balance has hundredths, the type has no entry in the list and the telephone has a prefix
    // and dashes. Each of them is something the form cannot show exactly as stored.
    const qint64 id = client("Ancien", "1234.56", "ordinaire", "+225 07-01-02");
    sql("UPDATE clients SET prenom = 'Yao' WHERE id = :id", {{"id", id}});
    auto* edition = new DialogClient(&fenetre, service, lire(id), std::nullopt);
    std::optional<int> r;
    QObject::connect(edition, &DialogueSuperpose::ferme, &fenetre, [&](int x) { r = x; });
    edition->ouvrir();
    // The form has one name field, filled with first name then last name. Saving puts the whole
    // text in nom and empties prenom, so the first name does not appear twice at the next opening.
    EXPECT_EQ(edition->champNom()->text(), "Yao Ancien");
    // 1234.56 is shown as 1235, and saving writes 1235.00 even though the field was not touched.
    EXPECT_EQ(edition->champCreance()->text(), "1235");
    // Only the digits are kept, 225070102, then shown in pairs from the left, which leaves a
    // single final digit. The digits alone are stored.
    EXPECT_EQ(edition->champTelephone()->text(), "22 50 70 10 2");
    EXPECT_EQ(edition->listeType()->currentIndex(), -1);  // a walk-in type shows no entry
    edition->_sauvegarder();
    ASSERT_TRUE(testsupport::attendre([&] { return r.has_value(); }, 10000));
    EXPECT_EQ(*r, 1);
    const auto l = sql("SELECT nom, prenom, solde, type_client, telephone FROM clients WHERE id = :id", {{"id", id}});
    EXPECT_EQ(l.lignes[0].texte("nom"), "Yao Ancien");
    EXPECT_EQ(l.lignes[0].texte("prenom"), "");
    EXPECT_EQ(l.lignes[0].texte("solde"), "1235.00");
    // With nothing selected in the list, saving must keep the stored type instead of clearing it.
    EXPECT_EQ(l.lignes[0].texte("type_client"), "ordinaire");
    EXPECT_EQ(l.lignes[0].texte("telephone"), "225070102");
}

TEST_F(DialoguesComptes, LaFicheRelitLeClientEtSesListesApresUnVersement) {
    const qint64 id = client("Awa Koné", "6000", "standard", "0701020304");
    // Two closed documents and one pending: the pending one must not be counted, hence "Achats
    // (2)". The order has a NULL paid amount, which must read as nothing paid.
    sql("INSERT INTO folios (client_id, type_folio, statut, montant_total, montant_paye, created_at) VALUES "
        "(:c, 'encaissement', 'ferme', 5000, 5000, '2025-03-10 09:00:00'), "
        "(:c, 'commande', 'ferme', 5000, NULL, '2025-03-10 09:00:00'), "
        "(:c, 'commande', 'en_attente', 700, NULL, '2025-03-11 09:00:00')",
        {{"c", id}});
    // Counts the calls to the sheet's reload callback; exactly one is expected for one recorded
    // payment.
    int rechargements = 0;
    auto* f = new DialogFicheClient(
        &fenetre, db(), service, session, poste, lire(id), [&] { ++rechargements; }, [] {});
    f->ouvrir();
    ASSERT_TRUE(testsupport::attendre([&] { return !f->chargement(); }, 10000));
    EXPECT_EQ(f->onglets()->tabText(0), "Achats (2)");
    EXPECT_EQ(f->onglets()->tabText(1), "Versements (0)");
    EXPECT_EQ(f->pied()->text(), "2 achat(s)");
    EXPECT_EQ(f->libelleSolde()->text(), "Doit");
    // Newest first: the order document (written last) reads wholly unpaid, the payment document paid.
    EXPECT_EQ(f->modeleAchats()->lignes().value(0).droite, fcfa("5 000"));
    EXPECT_EQ(f->modeleAchats()->lignes().value(1).droite, "");
    f->onglets()->setCurrentIndex(1);
    EXPECT_EQ(f->texteVide(), "Aucun versement enregistré");

    f->_ouvrirVersement();
    DialogVersement* v = nullptr;
    // The sheet creates the payment dialog itself, so the test can only find it by its type among
    // the children of the window.
    ASSERT_TRUE(testsupport::attendre([&] { return (v = fenetre.findChild<DialogVersement*>()) != nullptr; }, 10000));
    v->champMontant()->setText("6000");
    v->_sauvegarder();
    // Waits for both the new balance and the end of loading, because the lists and tab titles
    // checked next are filled by that reload.
    ASSERT_TRUE(testsupport::attendre([&] { return f->client().solde.estNul() && !f->chargement(); }, 10000));
    EXPECT_EQ(rechargements, 1);
    EXPECT_EQ(f->libelleSolde()->text(), "Soldé");
    EXPECT_EQ(f->onglets()->tabText(1), "Versements (1)");
    EXPECT_EQ(f->texteVide(), "");
}

// Balance 10 000, a payment of 4 000 from the sheet, then "Modifier": the form shows 6 000 and a save
// of the address alone keeps the payment.
TEST_F(DialoguesComptes, ModifierApresUnVersementDeLaFicheGardeLeVersement) {
    const qint64 id = client("Awa Koné", "10000", "standard", "0701020304");
    // The whole screen is needed here, not just the sheet: the edit form and the final status
    // message are reached through it.
    ClientsScreen ecran(&db(), &session, poste, &fenetre, Horloge::systeme());
    ecran.resize(1280, 800);
    ecran.show();
    // This copy keeps the balance of 10 000 for the rest of the test. An edit form filled from it
    // would write 10 000 back and cancel the payment.
    const Client ouvert = lire(id);
    ecran._ouvrirFiche(ouvert);
    DialogFicheClient* f = nullptr;
    ASSERT_TRUE(testsupport::attendre(
        [&] { return (f = fenetre.findChild<DialogFicheClient*>()) != nullptr && !f->chargement(); }, 10000));
    f->_ouvrirVersement();
    DialogVersement* v = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] { return (v = fenetre.findChild<DialogVersement*>()) != nullptr; }, 10000));
    v->champMontant()->setText("4000");
    v->_sauvegarder();
    // 10 000 - 4 000 = 6 000. The button is clicked only once the sheet holds the new balance,
    // since the form must start from it.
    ASSERT_TRUE(testsupport::attendre([&] { return f->client().solde == Montant::unites(6000); }, 10000));

    f->findChild<QToolButton*>(QStringLiteral("modifierFiche"))->click();
    DialogClient* formulaire = nullptr;
    ASSERT_TRUE(
        testsupport::attendre([&] { return (formulaire = fenetre.findChild<DialogClient*>()) != nullptr; }, 10000));
    EXPECT_EQ(formulaire->champCreance()->text(), "6000");
    formulaire->champAdresse()->setText("Cocody Angré");
    formulaire->_sauvegarder();
    ASSERT_TRUE(testsupport::attendre([&] { return barre() == "Client mis à jour"; }, 10000));
    // The form writes its balance along with the address, so 6000.00 here shows that it was filled
    // from the balance after the payment.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = :id", {{"id", id}}), "6000.00");
    EXPECT_EQ(valeur("SELECT adresse FROM clients WHERE id = :id", {{"id", id}}), "Cocody Angré");

    // A form left open while another post records a payment refuses to write its balance back.
    auto* perime = new DialogClient(&fenetre, service, lire(id), std::nullopt);
    // The form holds the 6 000 read just before. The payment of 1 000 that follows brings the
    // stored balance to 5 000 without the form knowing.
    perime->ouvrir();
    ASSERT_TRUE(verser(id, Montant::unites(1000)));
    perime->champAdresse()->setText("Marcory");
    perime->_sauvegarder();
    ASSERT_TRUE(testsupport::attendre([&] { return !perime->enCours(); }, 10000));
    // The refused form stays open with its entry, and the reason is shown on the window.
    EXPECT_EQ(dialogue("DialogClient"), perime);
    EXPECT_TRUE(textes(&fenetre).contains("Le solde de ce client a changé")) << textes(&fenetre).toStdString();
    // The refusal covers the whole record: the balance keeps the other post's payment, and the new
    // address is not written either.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = :id", {{"id", id}}), "5000.00");
    EXPECT_EQ(valeur("SELECT adresse FROM clients WHERE id = :id", {{"id", id}}), "Cocody Angré");
}

}  // namespace
}  // namespace comptestest

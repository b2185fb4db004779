// The two dialogs of a new post, against the real server, down to the connection they leave behind.

#include "admission_fixture.h"
#include "core/theme/app_theme.h"
#include "core/utils/horloge.h"
#include "platform/executeur.h"
#include "screens/auth/dialog_demande_acces.h"
#include "screens/auth/dialog_jumelage.h"
#include "services/auth/pairing_service.h"
#include "support/attente_ecrans.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace admission_ecrans {

// The filter drops separators, turns letters into capitals and cuts at eight characters:
// "abcd23456" has nine, so its last 6 is lost.
TEST(FiltreCodeJumelage, LettresEtChiffresEnCapitalesHuitAuPlus) {
    EXPECT_EQ(DialogJumelage::filtrerCode("ab3d-9fgh"), "AB3D9FGH");
    EXPECT_EQ(DialogJumelage::filtrerCode("abcd23456"), "ABCD2345");
    // Accented letters are dropped, not turned into E or C. A result shorter than eight is
    // returned as it is, so the length must be checked elsewhere, as jumeler() does.
    EXPECT_EQ(DialogJumelage::filtrerCode(" é-ç 12_ "), "12");
}

// The machine name is trimmed first. An empty name and "localhost" tell the deciding user nothing,
// so both give "Poste".
TEST(NomDuPoste, NomDeLOrdinateurSinonPoste) {
    EXPECT_EQ(DialogDemandeAcces::nomParDefaut("  caisse-02 "), "caisse-02");
    EXPECT_EQ(DialogDemandeAcces::nomParDefaut(""), "Poste");
    EXPECT_EQ(DialogDemandeAcces::nomParDefaut("localhost"), "Poste");
}

// Pairing by code, with both sides in one process: emettreCode() plays the deciding post through
// the fixture's connection, and the dialog plays the new post through its own DatabaseService.
class DialogJumelageDb : public AdmissionEcrans {
protected:
    // Issues a code as the signed-in gerant_. It needs the password that SetUp puts in serveur_,
    // because a post without a local password is refused a code.
    QString emettreCode() {
        CredentialsService c = serveur_.credentials();
        return PairingService(db(), &gerant_, Horloge::systeme()).genererCode(c);
    }
};

// SetUp removes "server_host", so the first dialog opens with an empty address; the second opens
// after an address has been saved.
TEST_F(DialogJumelageDb, LaSaisieDuCodeEstFiltreeEtLAdresseLocaleNEstPasProposee) {
    auto poste = nouveauPoste();
    DialogJumelage* d = ouvrirDialogJumelage(&fenetre_, *poste, outils());
    EXPECT_EQ(d->champHote()->text(), QString());
    // Typed without its hyphen, this makes nine characters, so the final k is refused and AB3D9FGH
    // remains.
    taper(d->champCode(), "ab3d-9fghk");
    EXPECT_EQ(d->champCode()->text(), "AB3D9FGH");
    d->fermer();

    // The address is saved before the second post is built, so that both its service and its
    // dialog start with it.
    preferences::ecrire("server_host", "192.168.1.7");
    auto autre = nouveauPoste();
    d = ouvrirDialogJumelage(&fenetre_, *autre, outils());
    EXPECT_EQ(d->champHote()->text(), "192.168.1.7");
}

// Each half of the check is tried alone: first a good address with a short code, then a full code
// with a blank address.
TEST_F(DialogJumelageDb, UneSaisieIncompleteNeContactePersonne) {
    auto poste = nouveauPoste();
    DialogJumelage* d = ouvrirDialogJumelage(&fenetre_, *poste, outils());
    d->champHote()->setText("127.0.0.1");
    // Seven characters, one short of a full code.
    taper(d->champCode(), "ABCD234");
    d->jumeler();
    EXPECT_EQ(d->erreur(), QStringLiteral("Adresse du serveur et code à 8 caractères requis"));
    // Spaces count as no address. The 5 typed next completes the code to ABCD2345, so the address
    // alone is at fault in the second attempt.
    d->champHote()->setText("  ");
    taper(d->champCode(), "5");
    d->jumeler();
    EXPECT_EQ(d->erreur(), QStringLiteral("Adresse du serveur et code à 8 caractères requis"));
    EXPECT_FALSE(d->occupe());
    // ouvertures_ counts the pairing-account connections; zero shows that the fields are checked
    // before any connection is tried.
    EXPECT_EQ(*ouvertures_, 0);
}

// Follows one code from its issue to the new post's connection, then tries it again to show that
// the server refuses a second use.
TEST_F(DialogJumelageDb, UnCodeEmisAdmetLePosteEtNeSertQuUneFois) {
    const QString code = emettreCode();
    auto poste = nouveauPoste();
    ASSERT_TRUE(poste->identifiantsManquants());
    // A QPointer, because the dialog deletes itself when the pairing succeeds and the test waits
    // for exactly that.
    QPointer<DialogJumelage> d = ouvrirDialogJumelage(&fenetre_, *poste, outils());
    d->champHote()->setText(" 127.0.0.1 ");
    taper(d->champCode(), code.toLower());
    d->jumeler();
    // jumeler() returns while the work goes on in the background. The busy state is checked here,
    // before attendre() lets the result come in.
    EXPECT_TRUE(d->occupe());
    EXPECT_FALSE(d->findChild<QPushButton*>("annuler")->isEnabled());
    EXPECT_EQ(d->findChild<QPushButton*>("jumeler")->text(), QStringLiteral("Jumelage…"));
    // The dialog going away is the sign of success. A failed pairing leaves it open, so it would
    // end here as a timeout.
    ASSERT_TRUE(testsupport::attendre([&] { return d.isNull(); }, 20000));

    // The new post's store now holds the password of the deciding post's store, although the test
    // never copied it there itself.
    EXPECT_EQ(nouveau_.credentials().userPwd(), testsupport::identifiantsTest().utilisateur);
    EXPECT_TRUE(nouveau_.credentials().empreinteServeur().has_value());
    EXPECT_TRUE(poste->estConnecte());
    EXPECT_EQ(poste->hoteServeur(), "127.0.0.1");
    EXPECT_EQ(preferences::texte("server_host", ""), "127.0.0.1");

    // The same code on another post.
    auto second = nouveauPoste();
    // Only the DatabaseService is new here: outils() hands over the same nouveau_ store and the
    // same counter as before.
    d = ouvrirDialogJumelage(&fenetre_, *second, outils());
    d->champHote()->setText("127.0.0.1");
    taper(d->champCode(), code);
    d->jumeler();
    // A refusal keeps the dialog open, so this waits for the end of the busy state and not for the
    // dialog to vanish.
    ASSERT_TRUE(testsupport::attendre([&] { return !d->occupe(); }, 20000));
    EXPECT_EQ(d->erreur(), QStringLiteral("Ce code a déjà été utilisé"));
    EXPECT_EQ(d->champCode()->text(), code);  // the fields stay as typed
    EXPECT_EQ(d->champHote()->text(), "127.0.0.1");
    EXPECT_TRUE(d->findChild<QPushButton*>("annuler")->isEnabled());
}

// Closing the dialog does not cancel a pairing under way: its result must still reach the store
// and the DatabaseService.
TEST_F(DialogJumelageDb, UnJumelageReussiApresFermetureEstGarde) {
    const QString code = emettreCode();
    auto poste = nouveauPoste();
    QPointer<DialogJumelage> d = ouvrirDialogJumelage(&fenetre_, *poste, outils());
    d->champHote()->setText("127.0.0.1");
    taper(d->champCode(), code);
    d->jumeler();
    d->fermer();  // a tap outside while it works
    // With the dialog closed there is nothing on screen to wait for, so the test waits for the
    // background tasks themselves. The post stays valid meanwhile because postes_ owns it until
    // TearDown.
    ASSERT_TRUE(tache::attendreFin(20000));
    EXPECT_TRUE(poste->estConnecte());
    EXPECT_EQ(nouveau_.credentials().userPwd(), testsupport::identifiantsTest().utilisateur);
}

// Access by request: the dialog creates a key, sends a request and follows it until somebody
// decides. The tests play the deciding side with DemandeAccesService on the fixture's connection.
class DialogDemandeDb : public AdmissionEcrans {
protected:
    // Builds and opens the dialog with a callback that only counts, so no pairing dialog really
    // opens. The pointer is not owned by the caller, and tests that expect the dialog to close
    // must guard it with a QPointer.
    DialogDemandeAcces* ouvrir(DatabaseService& poste) {
        ouvertureJumelage_ = 0;
        auto* d = new DialogDemandeAcces(
            &fenetre_, poste, [this] { ++ouvertureJumelage_; }, outils());
        d->ouvrir();
        return d;
    }
    int ouvertureJumelage_ = 0;
};

// One dialog goes through three searches, with one server, two servers and none, by changing what
// the fake network answers between them.
TEST_F(DialogDemandeDb, SansAdresseUneRechercheDemarreSeule) {
    auto reseau = std::make_shared<testsupport::ReseauFactice>();
    reseau->interfaces = {"10.9.8.7"};
    reseau->ouverts = {"10.9.8.2"};
    correspondances_->insert("10.9.8.2", "127.0.0.1");
    auto poste = nouveauPoste(reseau);
    DialogDemandeAcces* d = ouvrir(*poste);
    EXPECT_EQ(d->champNom()->text(), "caisse-02");
    // The search starts a little after opening. Its start is awaited first, because "not
    // searching" would already be true before it began and the next wait would prove nothing.
    ASSERT_TRUE(testsupport::attendre([&] { return d->rechercheEnCours(); }, 2000));
    EXPECT_FALSE(d->findChild<QPushButton*>("demander")->isEnabled());  // not while it searches
    ASSERT_TRUE(testsupport::attendre([&] { return !d->rechercheEnCours(); }, 20000));
    EXPECT_EQ(d->champHote()->text(), "10.9.8.2");
    EXPECT_EQ(d->messageRecherche(), QStringLiteral("Serveur trouvé : 10.9.8.2"));
    EXPECT_TRUE(d->findChild<QPushButton*>("demander")->isEnabled());

    // Two servers: chips, and the field waits for a choice.
    reseau->ouverts = {"10.9.8.2", "10.9.8.30"};
    correspondances_->insert("10.9.8.30", "127.0.0.1");
    // Emptied so that the check below can tell a field left for the user to fill from one still
    // holding the first result.
    d->champHote()->clear();
    d->rechercher();
    ASSERT_TRUE(testsupport::attendre([&] { return !d->rechercheEnCours(); }, 20000));
    EXPECT_EQ(d->messageRecherche(), QStringLiteral("Plusieurs serveurs trouvés — choisissez le vôtre :"));
    EXPECT_EQ(d->champHote()->text(), QString());
    QList<QPushButton*> puces = d->findChildren<QPushButton*>("puce");
    ASSERT_EQ(puces.size(), 2);
    puces[1]->click();
    EXPECT_EQ(d->champHote()->text(), "10.9.8.30");

    // None.
    reseau->ouverts.clear();
    d->rechercher();
    ASSERT_TRUE(testsupport::attendre([&] { return !d->rechercheEnCours(); }, 20000));
    EXPECT_TRUE(d->messageRecherche().startsWith(QStringLiteral("Aucun serveur trouvé sur le réseau")));
    // A search that finds nothing leaves the address chosen before in place.
    EXPECT_EQ(d->champHote()->text(), "10.9.8.30");
}

// A saved address fills the field and replaces the automatic search. The test then covers a blank
// name and the link to pairing by code.
TEST_F(DialogDemandeDb, UneAdresseEnregistreeEvitelaRecherche) {
    preferences::ecrire("server_host", "192.168.1.7");
    auto reseau = std::make_shared<testsupport::ReseauFactice>();
    auto poste = nouveauPoste(reseau);
    DialogDemandeAcces* d = ouvrir(*poste);
    EXPECT_EQ(d->champHote()->text(), "192.168.1.7");
    // Gives a search the time to start if one were going to; zero listings then means that the
    // network was never looked at.
    testsupport::attendreRepos();
    EXPECT_EQ(reseau->listages(), 0);
    EXPECT_FALSE(d->rechercheEnCours());

    // A name made of spaces counts as empty. The address is filled, so the name alone stops the
    // request, and no row reaches the server.
    d->champNom()->setText("   ");
    d->demander();
    EXPECT_EQ(d->erreur(), QStringLiteral("Nom du poste et adresse du serveur requis"));
    EXPECT_EQ(d->etape(), DialogDemandeAcces::Etape::saisie);
    EXPECT_EQ(compter("demandes_acces"), 0);

    // The old road: this dialog goes, the pairing dialog's opener runs.
    QPointer<DialogDemandeAcces> garde(d);
    d->findChild<QPushButton*>("lienCode")->click();
    EXPECT_EQ(ouvertureJumelage_, 1);
    // The dialog may be closed but not yet deleted, since its deletion can wait for the event
    // loop, so both states are accepted.
    EXPECT_TRUE(garde.isNull() || garde->estFerme());
}

// The whole path of a request: key, sending, decision on the other side, then password and
// connection on the new post.
TEST_F(DialogDemandeDb, UneDemandeAccepteeAdmetLePoste) {
    preferences::ecrire("server_host", "127.0.0.1");
    auto poste = nouveauPoste();
    QPointer<DialogDemandeAcces> d = ouvrir(*poste);
    d->champHote()->setText("127.0.0.1");
    d->demander();
    EXPECT_EQ(d->etape(), DialogDemandeAcces::Etape::preparation);
    EXPECT_FALSE(d->findChild<QPushButton*>("annuler")->isVisible());  // no action while the key is made
    ASSERT_TRUE(testsupport::attendre([&] { return d->etape() == DialogDemandeAcces::Etape::attente; }, 20000));
    // The waiting stage begins before the request has necessarily reached the server. The status
    // text is awaited too, so that the row can be read below.
    ASSERT_TRUE(
        testsupport::attendre([&] { return d->ligneStatut() == QStringLiteral("En attente d'acceptation…"); }, 20000));
    const QString code = texteDe(d, "codeVerification");
    EXPECT_TRUE(texteDe(d, "consigne").contains(QStringLiteral("« caisse-02 »")));
    EXPECT_EQ(texteDe(d, "serveur"), QStringLiteral("Serveur : 127.0.0.1"));

    const QList<DemandeAcces> enAttente = DemandeAccesService(db(), &gerant_).demandesEnAttente();
    ASSERT_EQ(enAttente.size(), 1);
    // The deciding side computes the code from the public key it received. Equality with the code
    // on the new post's screen is what lets two people check that they are looking at the same
    // request.
    EXPECT_EQ(DemandeAccesService::codeVerification(enAttente.first().clePublique), code);
    // Accepting needs the deciding post's credentials, since its password is what the new post
    // receives; refusing, in the next test, does without them.
    DemandeAccesService(db(), &gerant_, serveur_.credentials()).accepter(enAttente.first());

    // Nothing tells the dialog directly: its follow-up, every 100 ms here, finds the decision,
    // stores the password, connects and closes.
    ASSERT_TRUE(testsupport::attendre([&] { return d.isNull(); }, 20000));
    EXPECT_EQ(nouveau_.credentials().userPwd(), testsupport::identifiantsTest().utilisateur);
    EXPECT_TRUE(poste->estConnecte());
    EXPECT_EQ(preferences::texte("server_host", ""), "127.0.0.1");
}

// Two endings of a request in one dialog, refusal and then expiry, with a fresh request between
// them.
TEST_F(DialogDemandeDb, UneDemandeRefuseePuisUneNouvelle) {
    auto poste = nouveauPoste();
    DialogDemandeAcces* d = ouvrir(*poste);
    d->champHote()->setText("127.0.0.1");
    d->champNom()->setText("Bar terrasse");
    d->demander();
    // demandeCourante() is tested first because it can be null until the key has been made.
    ASSERT_TRUE(testsupport::attendre([&] { return d->demandeCourante() && d->ligneStatut().startsWith("En attente"); },
                                      20000));
    const QString premierCode = d->demandeCourante()->codeVerification();
    const QString premierId = d->demandeCourante()->posteId;
    DemandeAccesService(db(), &gerant_).refuser(DemandeAccesService(db(), &gerant_).demandesEnAttente().first());
    ASSERT_TRUE(testsupport::attendre([&] { return d->etape() == DialogDemandeAcces::Etape::terminee; }, 20000));
    EXPECT_EQ(d->messageFin(), QStringLiteral("La demande a été refusée."));
    EXPECT_TRUE(d->findChild<QPushButton*>("nouvelleDemande")->isVisible());
    EXPECT_FALSE(nouveau_.credentials().userPwd());

    d->nouvelleDemande();
    EXPECT_EQ(d->etape(), DialogDemandeAcces::Etape::saisie);
    EXPECT_EQ(d->champNom()->text(), "Bar terrasse");
    EXPECT_EQ(d->champHote()->text(), "127.0.0.1");
    d->demander();
    ASSERT_TRUE(testsupport::attendre([&] { return d->etape() == DialogDemandeAcces::Etape::attente; }, 20000));
    // A new request gets its own identifier and its own key, and therefore another verification
    // code. The old code must not be accepted for it.
    EXPECT_NE(d->demandeCourante()->posteId, premierId);
    EXPECT_NE(d->demandeCourante()->codeVerification(), premierCode);

    // Expired by the server's clock.
    ASSERT_TRUE(testsupport::attendre([&] { return compter("demandes_acces") == 2; }, 20000));
    // 31 minutes is just past the 30-minute limit. Moving created_at back on the server spares a
    // real wait, and poste_id keeps the refused row out of it.
    sql("UPDATE demandes_acces SET created_at = NOW() - INTERVAL 31 MINUTE WHERE poste_id = :p",
        {{"p", d->demandeCourante()->posteId}});
    ASSERT_TRUE(testsupport::attendre([&] { return d->etape() == DialogDemandeAcces::Etape::terminee; }, 20000));
    EXPECT_EQ(d->messageFin(), QStringLiteral("La demande a expiré : personne ne l'a acceptée dans les 30 minutes."));
}

// An unreachable server is not an end state: the dialog warns and goes on trying until it is
// closed.
TEST_F(DialogDemandeDb, UnServeurInjoignableColoreLeStatutEtReessaie) {
    auto poste = nouveauPoste();
    DialogDemandeAcces* d = ouvrir(*poste);
    d->champHote()->setText("127.0.0.3");
    d->demander();
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            return d->ligneStatut() ==
                   QStringLiteral("Serveur difficile à joindre — nouvel essai d'envoi automatique…");
        },
        20000));
    const int essais = *ouvertures_;
    // A count that grows without any action by the test proves that the retry is automatic.
    EXPECT_TRUE(testsupport::attendre([&] { return *ouvertures_ > essais; }, 5000));  // it keeps trying
    EXPECT_EQ(d->findChild<QLabel*>("statut")->property("ton").toString(), QStringLiteral("avertissement"));
    QPointer<DialogDemandeAcces> garde(d);
    d->findChild<QPushButton*>("annuler")->click();
    ASSERT_TRUE(garde.isNull() || garde->estFerme());
    // Runs the pending deletion now, so that the next check sees the dialog really destroyed and
    // not merely closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(garde.isNull());
    // An attempt already running may still raise the counter after the dialog has gone. It has to
    // end before the count is taken, or the last comparison could fail for no reason.
    executeur::pool().waitForDone();  // the attempt under way, if any
    testsupport::attendreRepos();
    const int apres = *ouvertures_;
    testsupport::attendreRepos();
    EXPECT_EQ(*ouvertures_, apres);  // closing stopped the follow-up
}

}  // namespace admission_ecrans

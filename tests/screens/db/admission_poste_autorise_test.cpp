// The deciding side on screen: the watcher under the main page, the decision dialog and the pairing
// tab, against the real server.

#include "admission_fixture.h"
#include "core/utils/horloge.h"
#include "core/widgets/barre_message.h"
#include "main/tolvane_app.h"
#include "platform/code_qr.h"
#include "screens/shared/demandes_acces_veilleur.h"
#include "screens/parametres/jumelage_screen.h"
#include "services/auth/pairing_service.h"
#include "support/attente_ecrans.h"

// Must come before the ZXing header: it makes Result::text() a UTF-8 std::string, the type that
// fromStdString() takes below.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QDir>

#include <gtest/gtest.h>

namespace admission_ecrans {

// Reads a QR code back from an image, so the tests compare what a phone would scan and not what
// the screen meant to draw. An image without a readable code gives an empty string.
QString decoderQr(const QImage& image) {
    // ZXing's Lum format expects one byte per pixel. The view made from this copy does not own the
    // pixels, so gris must live until the reading is done.
    const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                               int(gris.bytesPerLine()));
    ZXing::DecodeHints indices;
    indices.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result r = ZXing::ReadBarcode(vue, indices);
    return r.isValid() ? QString::fromStdString(r.text()) : QString();
}

// A missing label gives an empty string, so the comparison fails cleanly where a null pointer
// would crash.
QString decoderQr(QLabel* l) { return l ? decoderQr(l->pixmap().toImage()) : QString(); }

// Checks the generator and the reader together on both kinds of payload, the server address alone
// and the address with a code, before the screen tests rely on them.
TEST(CodeQrEcran, LePayloadSeRelit) {
    for (const QString& p :
         {QStringLiteral("tolvane-serveur://192.168.1.20"), QStringLiteral("tolvane-pairing://10.0.0.5/ABCD2345")})
        EXPECT_EQ(decoderQr(CodeQr(p).image(4)), p);
}

// Tools for the deciding side. Requests are written straight into the table, so no new post is
// needed and their age can be chosen.
class AdmissionDecision : public AdmissionEcrans {
protected:
    // A pending request made `minutes` ago.
    qint64 demande(const QString& nom, int minutes, const QString& plateforme = "windows",
                   const QString& ip = "192.168.1.31") {
        // The age is counted from the server's NOW(), so it does not depend on this machine's
        // clock. poste_id comes from the name, "Caisse 2" giving "Caisse 2-id"; a name must
        // therefore be used once per test for the id read back to be the right one.
        sql("INSERT INTO demandes_acces (poste_id, nom_poste, plateforme, cle_publique, ip_source, created_at) "
            "VALUES (:p, :n, :pl, :c, :ip, NOW() - INTERVAL :m MINUTE)",
            {{"p", nom + "-id"}, {"n", nom}, {"pl", plateforme}, {"c", cle()}, {"ip", ip}, {"m", minutes}});
        return valeur("SELECT id FROM demandes_acces WHERE poste_id = :p", {{"p", nom + "-id"}}).toLongLong();
    }
    // Generating an RSA key is slow, so one key serves the whole run. As a result, requests made
    // by demande() share one verification code, which the list test relies on.
    static QString cle() {
        static const QString c = DemandeAccesService::_serialiserClePublique(crypto::CleRsaPrivee::generer(2048));
        return c;
    }
    // Reads the stored status, so a decision is checked on the server and not from what the dialog
    // says.
    QString statut(qint64 id) { return valeur("SELECT statut FROM demandes_acces WHERE id = :id", {{"id", id}}); }
};

// The watcher checks for pending requests and opens the decision dialog over the window. These
// tests cover what it offers, when it stays silent and when it stops.
class VeilleurTest : public AdmissionDecision {
protected:
    // Without arguments the watcher gets the signed-in gerant_ and the connected database; each
    // argument replaces one of the two to create a case where it must do nothing.
    DemandesAccesVeilleur* veilleur(const SessionUtilisateur* session = nullptr, DatabaseService* base = nullptr) {
        ContexteDecision c = decision(session);
        if (base) c.db = base;
        auto* v = new DemandesAccesVeilleur(new QWidget, c, 60, &fenetre_);
        // The window has no layout, so the watcher has to be sized by hand.
        v->resize(fenetre_.size());
        v->show();
        return v;
    }
};

TEST_F(VeilleurTest, ChaqueDemandeNEstProposeeQuUneFoisLaPlusAncienneDAbord) {
    // Six pending: only the five newest are read, so "Poste 1" is never offered here.
    for (int i = 1; i <= 6; ++i) demande(QStringLiteral("Poste %1").arg(i), 20 - i);
    DemandesAccesVeilleur* v = veilleur();
    QStringList offerts;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(testsupport::attendre([&] { return dialogue<DialogDecision>() != nullptr; }, 5000)) << i;
        DialogDecision* d = dialogue<DialogDecision>();
        offerts << d->demande().nomPoste;
        EXPECT_EQ(d->findChild<QPushButton*>("plusTard")->text(), QStringLiteral("Plus tard"));
        EXPECT_EQ(DialogueSuperpose::ouverts(&fenetre_).size(), 1);  // one at a time
        d->findChild<QPushButton*>("plusTard")->click();
        // The closed dialog must be gone before the next round, which would otherwise find it
        // again and record the same name twice.
        testsupport::attendre([&] { return dialogue<DialogDecision>() == nullptr; }, 2000);
    }
    EXPECT_EQ(offerts, QStringList({"Poste 2", "Poste 3", "Poste 4", "Poste 5", "Poste 6"}));
    v->verifier();  // one more check after the last "Plus tard"
    testsupport::attendreRepos();
    // The requests put off are still pending on the server, so only the watcher's own memory of
    // what it has shown keeps them from coming back.
    EXPECT_EQ(dialogue<DialogDecision>(), nullptr);
    EXPECT_EQ(compter("demandes_acces", "statut = 'en_attente'"), 6);  // "Plus tard" decides nothing
    EXPECT_TRUE(v->actif());
}

// One pending request and three reasons to ignore it: a user without the right, nobody signed in,
// and a database that is not connected.
TEST_F(VeilleurTest, RienSansLeDroitSansUtilisateurOuSansBase) {
    demande("Caisse 2", 1);
    FauxSession caissier;
    caissier.connecterComme("caissier", {1, 101});
    FauxSession personne;
    auto horsLigne = nouveauPoste();
    // The list is built before the first round, so the three watchers exist together at first;
    // each is deleted at the end of its round.
    for (DemandesAccesVeilleur* v : {veilleur(&caissier), veilleur(&personne), veilleur(nullptr, horsLigne)}) {
        v->verifier();
        testsupport::attendreRepos();
        EXPECT_EQ(dialogue<DialogDecision>(), nullptr);
        // A request that could not be offered must not be marked as shown, or it would be lost for
        // a user who may decide on it.
        EXPECT_TRUE(v->dejaMontrees().isEmpty());
        delete v;
    }
}

// Renaming the table imitates a server whose database does not have it yet.
TEST_F(VeilleurTest, UnServeurSansTableDesDemandesArreteLeVeilleur) {
    sql("RENAME TABLE demandes_acces TO demandes_acces_absente");
    DemandesAccesVeilleur* v = veilleur();
    // The result is kept and checked only after the table has its name back. An assertion failing
    // here would leave the test with the table still renamed.
    const bool arrete = testsupport::attendre([&] { return !v->actif(); }, 5000);
    sql("RENAME TABLE demandes_acces_absente TO demandes_acces");
    EXPECT_TRUE(arrete);
    demande("Caisse 2", 1);
    // The table is back and a request is waiting, yet even a direct check offers nothing: once
    // stopped, the watcher stays stopped.
    v->verifier();
    testsupport::attendreRepos();
    EXPECT_EQ(dialogue<DialogDecision>(), nullptr);
}

// Two dialogs hold the same request. The first accepts it, then the second tries both decisions
// too late and must get an error each time without changing anything.
TEST_F(AdmissionDecision, AccepterRefuserEtLesDecisionsConcurrentes) {
    const qint64 id = demande("Caisse 2", 2);
    const QList<DemandeAcces> liste = DemandeAccesService(db(), nullptr).demandesEnAttente();
    ASSERT_EQ(liste.size(), 1);
    const DemandeAcces a = liste.first();

    // Two flags, because the callback's value alone could not tell "not called yet" from "closed
    // without a decision".
    bool fini = false, decide = false;
    QPointer<DialogDecision> d = afficherDecisionDemandeAcces(&fenetre_, decision(), a, false, [&](bool r) {
        fini = true;
        decide = r;
    });
    EXPECT_EQ(texteDe(d, "qui"), QStringLiteral("« Caisse 2 » demande à se connecter à la base de données."));
    // Only the start is compared, since the time of the request follows it.
    EXPECT_TRUE(texteDe(d, "details").startsWith(QStringLiteral("Ordinateur · 192.168.1.31 · demandé à ")));
    EXPECT_EQ(texteDe(d, "codeVerification"), DemandeAccesService::codeVerification(cle()));
    EXPECT_EQ(d->findChild<QPushButton*>("plusTard")->text(), QStringLiteral("Fermer"));
    // A second post has the same request open.
    QPointer<DialogDecision> autre = afficherDecisionDemandeAcces(&fenetre_, decision(), a);

    // decider() returns before the server has answered, so the busy state and the locked button
    // can be checked at once.
    d->decider(true);
    EXPECT_TRUE(d->occupe());
    EXPECT_FALSE(d->findChild<QPushButton*>("refuser")->isEnabled());
    // The callback marks the end; from here the row and the message bar can be read.
    ASSERT_TRUE(testsupport::attendre([&] { return fini; }, 10000));
    EXPECT_TRUE(decide);
    EXPECT_EQ(statut(id), "acceptee");
    EXPECT_EQ(valeur("SELECT decide_par FROM demandes_acces"), "Awa Diop");
    ASSERT_NE(BarreMessage::courante(&fenetre_), nullptr);
    EXPECT_EQ(BarreMessage::courante(&fenetre_)->texte(), QStringLiteral("« Caisse 2 » est maintenant autorisé."));

    // This dialog still holds the request as it was before the first decision, so the refusal can
    // only come from the server's current state.
    autre->decider(true);
    ASSERT_TRUE(testsupport::attendre([&] { return !autre->occupe(); }, 10000));
    EXPECT_EQ(autre->erreur(), QStringLiteral("Cette demande a expiré ou a déjà été traitée."));
    // The buttons work again after an error. A late refusal has its own message, which does not
    // speak of expiry as the one for a late acceptance does.
    autre->decider(false);
    ASSERT_TRUE(testsupport::attendre([&] { return !autre->occupe(); }, 10000));
    EXPECT_EQ(autre->erreur(), QStringLiteral("Cette demande a déjà été traitée."));
    EXPECT_FALSE(autre.isNull());  // it stays open for another try or for closing
    EXPECT_TRUE(autre->findChild<QPushButton*>("accepter")->isEnabled());
}

// A request without a source address, refused by a user whose first and last names are both empty.
TEST_F(AdmissionDecision, UnRefusParUnUtilisateurSansNom) {
    const qint64 id = demande("Téléphone de Fatou", 1, "android", "");
    FauxSession anonyme;
    anonyme.connecterComme("gerant", {9, 907});
    anonyme.prenom.clear();
    anonyme.nom.clear();
    // The decider's name is written in the row, so it must never be empty: without a name the
    // user's number is used, and without a session a question mark.
    EXPECT_EQ(decideur(&anonyme), QStringLiteral("Utilisateur N° 7"));
    EXPECT_EQ(decideur(nullptr), QStringLiteral("Utilisateur N° ?"));
    // value(0) gives a default request if the list is empty, where first() would be invalid; the
    // texts checked below would then fail.
    const DemandeAcces a = DemandeAccesService(db(), nullptr).demandesEnAttente().value(0);
    QPointer<DialogDecision> d = afficherDecisionDemandeAcces(&fenetre_, decision(&anonyme), a, true);
    // With no source address, that part and its separator are left out.
    EXPECT_TRUE(texteDe(d, "details").startsWith(QStringLiteral("Téléphone Android · demandé à ")));
    d->decider(false);
    ASSERT_TRUE(testsupport::attendre([&] { return d.isNull(); }, 10000));
    EXPECT_EQ(statut(id), "refusee");
    EXPECT_EQ(valeur("SELECT decide_par FROM demandes_acces"), "Utilisateur N° 7");
    // The dialog is already destroyed here; the message bar belongs to the window and outlives it.
    EXPECT_EQ(BarreMessage::courante(&fenetre_)->texte(), QStringLiteral("Demande de « Téléphone de Fatou » refusée."));
}

// The pairing tab inside its screen: the lists of requests, their periodic refresh, and the issue
// of pairing codes.
class JumelageTabTest : public AdmissionDecision {
protected:
    JumelageTab* onglet(ContexteDecision c) {
        ContexteJumelage ctx{.decision = std::move(c),
                             .resoudreAdresse = [](const QString&) { return QStringLiteral("192.168.1.20"); },
                             .intervalleMs = 150,
                             .horloge = Horloge::systeme()};
        auto* ecran = new JumelageScreen("nav_9_1_0", ctx, &fenetre_);
        ecran->resize(fenetre_.size());
        ecran->show();
        return ecran->tab();
    }
    // Subtitles of the rows with the given object name, in the order of the child widgets. Hidden
    // rows are skipped because they are not part of what the user sees.
    static QStringList sousTitres(JumelageTab* t, const QString& ligne) {
        QStringList s;
        for (QWidget* w : t->findChildren<QWidget*>(ligne))
            if (w->isVisible()) s << w->findChild<QLabel*>("sousTitre")->text();
        return s;
    }
};

// Prepares requests of every sort the tab shows, checks how they are divided between the two
// lists, then follows a refresh and an examination.
TEST_F(JumelageTabTest, DemandesEnAttenteHistoriqueEtRafraichissement) {
    demande("Caisse 2", 3);
    demande("Téléphone de Fatou", 2, "android", "");
    // At 45 minutes this one is past the 30-minute limit, so it belongs to the history as expired
    // although nobody decided on it.
    demande("Tablette", 45, "", "");
    // Fixed dates, so that the history line can be compared word for word.
    sql("INSERT INTO demandes_acces (poste_id, nom_poste, plateforme, cle_publique, statut, decide_par, decide_at, "
        "created_at) VALUES "
        "('b', 'Bar', 'windows', 'k', 'acceptee', 'Moussa', '2026-03-02 14:05:00', '2026-03-02 14:00:00')");
    // Stale pending requests go at opening.
    sql("INSERT INTO demandes_acces (poste_id, nom_poste, plateforme, cle_publique, created_at) VALUES "
        "('v', 'Vieille', 'windows', 'k', NOW() - INTERVAL 2 DAY)");
    JumelageTab* t = onglet(decision());
    EXPECT_TRUE(t->chargement());
    // Waits for a finished load and not for a filled list, so an error would also end the wait and
    // show in the checks that follow.
    ASSERT_TRUE(testsupport::attendre([&] { return t->chargementsFinis() >= 1; }, 10000));
    EXPECT_EQ(t->adresse(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(compter("demandes_acces", "nom_poste = 'Vieille'"), 0);
    // New rows are shown on the next turn of the event loop.
    testsupport::attendre([&] { return !sousTitres(t, "demandeHistorique").isEmpty(); }, 2000);

    const QString code = DemandeAccesService::codeVerification(cle());
    // Newest first: the phone's request is 2 minutes old and the other 3. Both show the same code
    // because they share the test key.
    EXPECT_EQ(sousTitres(t, "demandeEnAttente"),
              QStringList({"Téléphone Android · code " + code, "Ordinateur · 192.168.1.31 · code " + code}));
    // The server formats the date itself, as the row's time came from its clock and cannot be
    // known in advance.
    const QString tablette =
        valeur("SELECT DATE_FORMAT(created_at, '%d/%m/%Y %H:%i') FROM demandes_acces WHERE nom_poste = 'Tablette'");
    // Nobody decided on the expired request, so its line is a bare date; the accepted one names
    // its decider and gives the time of the decision, 14:05, not that of the request, 14:00.
    EXPECT_EQ(sousTitres(t, "demandeHistorique"), QStringList({tablette, "par Moussa · 02/03/2026 14:05"}));
    QStringList pastilles;
    for (QLabel* p : t->findChildren<QLabel*>("pastille"))
        if (p->isVisible()) pastilles << p->text();
    EXPECT_EQ(pastilles, QStringList({"Expirée", "Acceptée"}));
    QLabel* qr = t->findChild<QLabel*>("codeQr");
    EXPECT_EQ(decoderQr(qr), QStringLiteral("tolvane-serveur://192.168.1.20"));

    // Every refresh reads the lists again.
    EXPECT_TRUE(t->rafraichissementActif());
    demande("Caisse 3", 0);
    // Two requests were pending and a third has just been added. The test calls nothing, so only
    // the timer can bring it in, at the head of the list.
    ASSERT_TRUE(testsupport::attendre([&] { return t->enAttente().size() == 3; }, 5000));
    EXPECT_EQ(t->enAttente().first().nomPoste, "Caisse 3");

    // "Examiner" opens the decision dialog; closing it reloads.
    const int avant = t->chargementsFinis();
    t->findChildren<QPushButton*>("examiner").value(0)->click();
    ASSERT_NE(dialogue<DialogDecision>(), nullptr);
    dialogue<DialogDecision>()->findChild<QPushButton*>("plusTard")->click();
    EXPECT_TRUE(testsupport::attendre([&] { return t->chargementsFinis() > avant; }, 5000));
}

// The pairing tab with its lists and the decision dialog over it, in both themes, when a folder is
// given (TOLVANE_CAPTURES).
TEST_F(JumelageTabTest, CapturesDansLesDeuxThemes) {
    // Without this variable the test is skipped: it makes pictures for a person to look at and
    // compares no pixels.
    const QString dossier = qEnvironmentVariable("TOLVANE_CAPTURES");
    if (dossier.isEmpty()) GTEST_SKIP() << "TOLVANE_CAPTURES non défini";
    QDir().mkpath(dossier);
    demande("Caisse 2", 3);
    sql("INSERT INTO demandes_acces (poste_id, nom_poste, plateforme, cle_publique, statut, decide_par, decide_at, "
        "created_at) VALUES "
        "('b', 'Bar', 'windows', 'k', 'acceptee', 'Moussa', '2026-03-02 14:05:00', '2026-03-02 14:00:00'),"
        "('t', 'Terrasse', 'android', 'k', 'refusee', 'Moussa', '2026-03-02 15:05:00', '2026-03-02 15:00:00')");
    for (bool sombre : {false, true}) {
        TolvaneApp::appliquerTheme(sombre);
        JumelageTab* t = onglet(decision());
        ASSERT_TRUE(testsupport::attendre([&] { return t->chargementsFinis() >= 1; }, 10000));
        // One badge for each of the two decided requests. Waiting for both avoids a picture of a
        // half-filled list.
        testsupport::attendre([&] { return t->findChildren<QLabel*>("pastille").size() >= 2; }, 2000);
        testsupport::attendreRepos();
        const QString suffixe = sombre ? QStringLiteral("sombre") : QStringLiteral("clair");
        // Gives jumelage_clair.png and jumelage_sombre.png; the dialog's pictures follow the same
        // pattern.
        fenetre_.grab().save(dossier + QStringLiteral("/jumelage_") + suffixe + QStringLiteral(".png"));
        t->findChildren<QPushButton*>("examiner").value(0)->click();
        ASSERT_NE(dialogue<DialogDecision>(), nullptr);
        testsupport::attendreRepos();
        fenetre_.grab().save(dossier + QStringLiteral("/decision_") + suffixe + QStringLiteral(".png"));
        dialogue<DialogDecision>()->findChild<QPushButton*>("plusTard")->click();
        for (auto* e : fenetre_.findChildren<JumelageScreen*>()) e->hide();  // the next theme's tab goes on top
    }
    // The theme applies to the whole application, so the light one is put back for the tests that
    // run after this one.
    TolvaneApp::appliquerTheme(false);
}

// On a database without the table, the tab must explain what to do and not show empty lists.
TEST_F(JumelageTabTest, UnServeurSansTableDemandeUneMiseAJour) {
    sql("RENAME TABLE demandes_acces TO demandes_acces_absente");
    JumelageTab* t = onglet(decision());
    // A load that fails counts as finished too. As in the watcher's test, the table gets its name
    // back before anything is asserted.
    const bool charge = testsupport::attendre([&] { return t->chargementsFinis() >= 1; }, 10000);
    sql("RENAME TABLE demandes_acces_absente TO demandes_acces");
    ASSERT_TRUE(charge);
    EXPECT_EQ(t->erreurChargement(),
              QStringLiteral("La base de données n'est pas encore à jour pour les demandes d'accès : installez la "
                             "dernière version sur le serveur."));
}

// Follows a code from the button to the dialog, the QR code and its use by another post.
TEST_F(JumelageTabTest, UnCodeGenereSAfficheEnDeuxGroupesEtSeRachete) {
    JumelageTab* t = onglet(decision());
    ASSERT_TRUE(testsupport::attendre([&] { return t->chargementsFinis() >= 1; }, 10000));
    t->genererEtAfficher();
    // The button is locked as soon as the work starts, which prevents a second code from being
    // asked for meanwhile.
    EXPECT_TRUE(t->generation());
    EXPECT_FALSE(t->findChild<QPushButton*>("genererCode")->isEnabled());
    ASSERT_TRUE(testsupport::attendre([&] { return dialogueNomme("DialogCodeJumelage") != nullptr; }, 10000));
    DialogueSuperpose* d = dialogueNomme("DialogCodeJumelage");
    const QString payload = decoderQr(d->findChild<QLabel*>("codeQr"));
    ASSERT_TRUE(payload.startsWith(QStringLiteral("tolvane-pairing://192.168.1.20/"))) << payload.toStdString();
    const QString code = payload.section(u'/', -1);
    ASSERT_EQ(code.size(), 8);
    EXPECT_EQ(texteDe(d, "code"), code.left(4) + " " + code.mid(4));
    EXPECT_EQ(texteDe(d, "adresseServeur"), QStringLiteral("Adresse de ce serveur : 192.168.1.20"));
    d->findChild<QPushButton*>("fermer")->click();

    // Closing the dialog does not withdraw the code.
    AccesJumelage::Dependances acces;
    acces.fichierCA = [] { return QString(); };
    acces.motDePasse = [] { return testsupport::identifiantsTest().pairing; };
    const PairingResult r = PairingService(db(), nullptr, {AccesJumelage(acces), Horloge::systeme()})
                                .recupererMotDePasse("127.0.0.1", code);
    EXPECT_TRUE(r.succes) << r.message.value_or("").toStdString();
}

// The code exists to hand over this post's password, so a post that has none must not issue one.
TEST_F(JumelageTabTest, SansMotDePasseLocalLeCodeEstRefuse) {
    ContexteDecision c = decision();
    // A store that never received a password, in place of serveur_, which SetUp fills.
    testsupport::PlacesMemoire vide;
    c.credentials = vide.credentials();
    JumelageTab* t = onglet(c);
    ASSERT_TRUE(testsupport::attendre([&] { return t->chargementsFinis() >= 1; }, 10000));
    t->genererEtAfficher();
    ASSERT_TRUE(testsupport::attendre([&] { return !t->generation(); }, 10000));
    EXPECT_EQ(t->erreurCode(), QStringLiteral("Mot de passe local introuvable sur ce poste"));
    EXPECT_TRUE(t->findChild<QLabel*>("erreurCode")->isVisible());
    EXPECT_EQ(dialogueNomme("DialogCodeJumelage"), nullptr);
    // No row was written: the refusal comes before the code is recorded, so no useless code stays
    // on the server.
    EXPECT_EQ(compter("pairing_codes"), 0);
}

}  // namespace admission_ecrans

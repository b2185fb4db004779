// The payment dialog as the cashier uses it: keys, notes and coins on the field that last had the
// focus, typed and pasted amounts, the recalculated split, the rows each mode shows, and what a cancel
// leaves for the next sale.
#include "etat_vente_fixture.h"

#include "screens/shared/widgets/clavier_billets.h"
#include "screens/vente/dialog_paiement.h"
#include "support/attente.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <map>
#include <string>
#include <vector>

using namespace venteetat;

namespace {

// Amounts are shown with no-break spaces (U+202F or U+00A0); turning them into plain ones lets the
// expected texts be typed with the ordinary space bar.
QString plat(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// Drives the dialog over a real, active window, since much of what is checked depends on which
// field has or loses the focus.
class DialoguePaiement : public EtatVente {
protected:
    void SetUp() override {
        EtatVente::SetUp();
        fenetre.resize(1280, 800);
        fenetre.show();
        fenetre.activateWindow();
        // Without an active window the fields would not receive the focus events the gestures rely
        // on, so a failure here stops the test before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
    }
    void TearDown() override {
        // The dialog may already be gone when a test closed it, which the QPointer shows as null.
        // Pending events are then delivered before the base fixture tears down its own part.
        if (dialogue) dialogue->fermer(0);
        QCoreApplication::processEvents();
        EtatVente::TearDown();
    }
    // A basket worth `net` (Castel at 500), then the dialog as "Sans facture" opens it.
    DialogPaiement* ouvrir(qint64 net) {
        // The division is a whole one, so net must be a multiple of 500 for the basket to be worth
        // it: 8500 gives 17 Castel. Zero leaves the basket as it is.
        if (net > 0) ajouter(1, QString::number(net / 500));
        dialogue = new DialogPaiement(&fenetre, etat.get());
        dialogue->ouvrir();
        // Lets the events queued by the opening run, so the first gesture meets a dialog that is
        // ready.
        QCoreApplication::processEvents();
        return dialogue;
    }
    // Names outside the four tested here, "garde" among them, lead to the garde field.
    QLineEdit* champ(const std::string& nom) const {
        if (nom == "recu") return dialogue->champRecu();
        if (nom == "especes") return dialogue->champEspeces();
        if (nom == "mobile") return dialogue->champMobile();
        if (nom == "carte") return dialogue->champCarte();
        return dialogue->champGarde();
    }
    void cliquer(const QString& nom) {
        // Keys are looked up by object name inside the keypad, so renaming a button there breaks
        // these tests. The ASSERT leaves only this helper; the test goes on with the failure
        // recorded.
        auto* b = dialogue->clavier()->findChild<QAbstractButton*>(nom);
        ASSERT_TRUE(b) << nom.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // One gesture: "k:5" a key, "b:10000" a note or coin, "e" clears, "f:carte" taps a field,
    // "t:carte:7000" types into it, "v:recu:12 500 FCFA" pastes, "q:carte" leaves it.
    void geste(const std::string& g) {
        // The text to type or paste is the third part, so it cannot itself contain a colon. For
        // "k" and "b" the second part is a key or a value, not a field name.
        const QStringList p = QString::fromStdString(g).split(u':');
        const std::string quoi = p.size() > 1 ? p[1].toStdString() : std::string();
        if (p[0] == u"k")
            return cliquer(p[1] == u"⌫" ? QStringLiteral("toucheRetour") : QStringLiteral("touche_") + p[1]);
        // From 1000 up the button is a note and below it a coin: "b:1000" clicks billet_1000 and
        // "b:500" clicks piece_500.
        if (p[0] == u"b")
            return cliquer((p[1].toLongLong() >= 1000 ? QStringLiteral("billet_") : QStringLiteral("piece_")) + p[1]);
        if (p[0] == u"e") return cliquer(QStringLiteral("effacerMontant"));
        if (p[0] == u"f") return QTest::mouseClick(champ(quoi), Qt::LeftButton);
        if (p[0] == u"t") return QTest::keyClicks(champ(quoi), p[2]);
        if (p[0] == u"v") {
            // The text goes through the clipboard and Ctrl+V rather than setText, so the field's
            // own handling of pasted input is what gets tested.
            QApplication::clipboard()->setText(p[2]);
            return QTest::keyClick(champ(quoi), Qt::Key_V, Qt::ControlModifier);
        }
        // Takes the focus away without giving it to another field, so only the effect of leaving
        // is observed.
        if (p[0] == u"q") return champ(quoi)->clearFocus();
        FAIL() << "geste inconnu " << g;
    }
    // The labels have names of their own; other names fall through to champ and give the text of
    // an input field.
    QString montre(const std::string& quoi) const {
        if (quoi == "devez") return plat(dialogue->vousLuiDevez()->text());
        if (quoi == "rendu") return plat(dialogue->montantRendu()->text());
        if (quoi == "reste") return plat(dialogue->resteAPayer()->text());
        if (quoi == "libelleRecu") return dialogue->libelleRecu()->text();
        if (quoi == "libelleGarde") return dialogue->libelleGarde()->text();
        return plat(champ(quoi)->text());
    }
    // The optional rows shown, in their order on the dialog.
    std::string lignesVisibles() const {
        std::string r;
        const std::pair<const char*, QWidget*> lignes[] = {
            {"methodes", dialogue->blocMethodes()}, {"mobile", dialogue->ligneMobile()},
            {"carte", dialogue->ligneCarte()},      {"devez", dialogue->ligneDevez()},
            {"garde", dialogue->ligneGarde()},      {"rendu", dialogue->ligneRendu()},
            {"reste", dialogue->ligneReste()}};
        // isVisibleTo asks whether a row would show if the dialog did, so the answer reflects the
        // row's own state. The names are joined in the order of the table above, and the expected
        // strings must follow it.
        for (const auto& [nom, w] : lignes)
            if (w->isVisibleTo(dialogue)) r += std::string(r.empty() ? "" : " ") + nom;
        return r;
    }

    QWidget fenetre;
    // Becomes null by itself if the dialog is deleted on closing, so tests can check it after a
    // click that closes.
    QPointer<DialogPaiement> dialogue;
};

struct CasDialogue {
    const char* nom;
    qint64 net;
    const char* mode;
    bool mobileActif;
    std::vector<std::string> gestes;
    // Only the fields named here are compared, so a case can leave the rest unchecked.
    std::map<std::string, const char*> attendu;
    const char* lignes;  // the optional rows shown at the end
};

class GestesPaiement : public DialoguePaiement, public ::testing::WithParamInterface<CasDialogue> {};

TEST_P(GestesPaiement, LesChampsEtLesLignes) {
    const CasDialogue& c = GetParam();
    // Mode and mobile setting are put in place before the dialog opens, so it shows them from the
    // start and not through a later update.
    etat->_paiement().definirMode(QString::fromLatin1(c.mode));
    etat->_donnees()._mobileMoneyActif = c.mobileActif;
    ouvrir(c.net);
    for (const std::string& g : c.gestes) geste(g);
    QCoreApplication::processEvents();
    for (const auto& [quoi, texte] : c.attendu) EXPECT_EQ(montre(quoi), QString::fromUtf8(texte)) << quoi;
    EXPECT_EQ(lignesVisibles(), c.lignes);
}

// The rows of a cash sale once an amount is entered; "reste" is missing because it belongs to
// credit. The cases keep only the c_str() pointer, which stays valid because this string lives as
// long as the program.
const std::string kCash = "methodes mobile carte devez garde rendu";

// For 8 500 due, a 10 000 note leaves 1 500 to give back; a garde of 1 000 cuts that to 500, and
// one of 2 000 stops it at 0 rather than going negative. When 4 000 by mobile and 7 000 by card
// pass the 10 000 due, cash falls to 0. With 6 000 typed in cash, the other 4 000 goes to mobile
// even while its row is hidden. In cash mode the optional rows stay hidden while the amount
// received is empty or zero, hence the empty last strings.
INSTANTIATE_TEST_SUITE_P(
    Cas, GestesPaiement,
    ::testing::Values(
        CasDialogue{"billet_sur_net_8500",
                    8500,
                    "cash",
                    true,
                    {"b:10000"},
                    {{"recu", "10 000"}, {"especes", "10 000"}, {"devez", "1 500 FCFA"}, {"rendu", "1 500 FCFA"}},
                    kCash.c_str()},
        CasDialogue{"avoir_tape_reduit_le_rendu",
                    8500,
                    "cash",
                    true,
                    {"b:10000", "f:garde", "t:garde:1000"},
                    {{"garde", "1 000"}, {"rendu", "500 FCFA"}, {"libelleGarde", "Avoir"}},
                    kCash.c_str()},
        CasDialogue{"avoir_au_dela_du_du_rend_zero",
                    8500,
                    "cash",
                    true,
                    {"b:10000", "f:garde", "t:garde:2000"},
                    {{"garde", "2 000"}, {"rendu", "0 FCFA"}},
                    kCash.c_str()},
        CasDialogue{"cinq_puis_mille",
                    10000,
                    "cash",
                    true,
                    {"k:5", "k:000"},
                    {{"recu", "5 000"}, {"especes", "5 000"}},
                    kCash.c_str()},
        CasDialogue{"retour_sur_12500",
                    10000,
                    "cash",
                    true,
                    {"k:1", "k:2", "k:5", "k:0", "k:0", "k:⌫"},
                    {{"recu", "1 250"}},
                    kCash.c_str()},
        CasDialogue{"zero_et_mille_sur_vide", 10000, "cash", true, {"k:0", "k:000"}, {{"recu", "0"}}, ""},
        CasDialogue{"retour_sur_un_chiffre", 10000, "cash", true, {"k:5", "k:⌫"}, {{"recu", "0"}}, ""},
        CasDialogue{"piece_de_25_quatre_fois",
                    10000,
                    "cash",
                    true,
                    {"b:25", "b:25", "b:25", "b:25"},
                    {{"recu", "100"}, {"especes", "100"}},
                    kCash.c_str()},
        CasDialogue{"effacer_le_montant", 10000, "cash", true, {"b:5000", "e"}, {{"recu", "0"}, {"especes", "0"}}, ""},
        CasDialogue{"mobile_puis_carte_vident_les_especes",
                    10000,
                    "cash",
                    true,
                    {"t:recu:10000", "f:mobile", "t:mobile:4000", "f:carte", "t:carte:7000"},
                    {{"especes", "0"}, {"mobile", "4 000"}, {"carte", "7 000"}},
                    kCash.c_str()},
        CasDialogue{"especes_tapees_vers_mobile_cache",
                    10000,
                    "cash",
                    false,
                    {"t:recu:10000", "f:especes", "t:especes:6000"},
                    {{"mobile", "4 000"}, {"especes", "6 000"}},
                    "methodes carte devez garde rendu"},
        CasDialogue{"tape_puis_quitte_vide_remet_zero",
                    10000,
                    "cash",
                    true,
                    {"t:recu:10000", "f:mobile", "t:mobile:4000", "f:mobile", "q:mobile"},
                    {{"mobile", "0"}, {"especes", "10 000"}},
                    kCash.c_str()},
        CasDialogue{
            "tap_vide_le_champ", 10000, "cash", true, {"t:recu:10000", "f:carte"}, {{"carte", ""}}, kCash.c_str()},
        CasDialogue{"lettres_sans_effet", 10000, "cash", true, {"t:recu:abc"}, {{"recu", ""}}, ""},
        CasDialogue{
            "colle_avec_la_devise", 10000, "cash", true, {"v:recu:12 500 FCFA"}, {{"recu", "12 500"}}, kCash.c_str()},
        CasDialogue{"billet_au_dernier_champ_choisi",
                    10000,
                    "cash",
                    true,
                    {"t:recu:10000", "f:carte", "b:1000", "b:500", "q:carte"},
                    {{"recu", "10 000"}, {"carte", "1 500"}, {"especes", "8 500"}},
                    kCash.c_str()},
        CasDialogue{"comptant_sans_recu", 10000, "cash", true, {}, {{"libelleRecu", "Le client a payé"}}, ""},
        CasDialogue{"credit_sans_avance",
                    10000,
                    "credit",
                    true,
                    {},
                    {{"libelleRecu", "Avance payée"}, {"reste", "10 000 FCFA"}},
                    "reste"},
        CasDialogue{"credit_avec_avance",
                    10000,
                    "credit",
                    true,
                    {"b:2000"},
                    {{"reste", "8 000 FCFA"}, {"especes", "2 000"}},
                    "methodes mobile carte reste"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(DialoguePaiement, TitreDuNetARegler) {
    ouvrir(8500);
    // The full title is read from the tooltip, while the visible label is held only to its
    // beginning.
    EXPECT_EQ(plat(dialogue->titre()->toolTip()), QStringLiteral("Paiement — 8 500 FCFA à régler"));
    EXPECT_TRUE(plat(dialogue->titre()->text()).startsWith(QStringLiteral("Paiement — ")));
}

TEST_F(DialoguePaiement, LaCroixRendUneCaisseNeuve) {
    // Leaves standard mode so that the sale carries a chosen client, which closing the dialog must
    // then drop.
    etat->_donnees()._modeStandard = false;
    Client c;
    c.id = 4;
    c.nom = QStringLiteral("Kouassi");
    etat->choisirClient(c);
    etat->_paiement().definirMode(QStringLiteral("credit"));
    ouvrir(5000);
    geste("b:2000");
    // Tapping the mobile field gives it the focus and empties it, so the 500 typed next stands
    // alone instead of being added to a figure already there.
    geste("f:mobile");
    geste("t:mobile:500");
    // The cashier taps the amount received (it empties) and thinks better of it.
    geste("f:recu");
    QTest::mouseClick(dialogue->boutonFermer(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Both outcomes count as closed: the dialog may already be deleted, or still exist in its
    // closed state.
    EXPECT_TRUE(dialogue.isNull() || dialogue->estFerme());
    // The field that had the focus must not put "0" back into the next sale's amount received.
    EXPECT_EQ(etat->paiement().texte(SaisiePaiement::Champ::recu), QString());
    // A fresh payment holds an empty amount received but "0" for mobile, so the two are compared
    // with different texts.
    EXPECT_EQ(etat->paiement().texte(SaisiePaiement::Champ::mobile), QStringLiteral("0"));
    EXPECT_EQ(etat->paiement().mode(), QStringLiteral("cash"));
    EXPECT_FALSE(etat->client().choisi().has_value());
    EXPECT_TRUE(etat->client().recherche().isEmpty());
    // Only payment and client are reset. The ten Castel remain as the single basket line they
    // form, so the sale can be taken up again.
    EXPECT_EQ(panier().taille(), 1);
}

// Covers the Cancel button and a client known only by a typed name: the name must go back to
// "Ordinaire", so that the next sale does not inherit it.
TEST_F(DialoguePaiement, AnnulerAussiEnModeStandard) {
    etat->_client().definirNom(QStringLiteral("Awa"));
    ouvrir(5000);
    geste("b:5000");
    QTest::mouseClick(dialogue->boutonAnnuler(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogue.isNull() || dialogue->estFerme());
    EXPECT_EQ(etat->client().nom(), QStringLiteral("Ordinaire"));
    EXPECT_EQ(etat->paiement().texte(SaisiePaiement::Champ::recu), QString());
}

TEST_F(DialoguePaiement, UnRefusLaisseLeDialogueEtSaSaisie) {
    ouvrir(10000);
    // No field is tapped first, so the keys must land in the amount received by default. Four
    // nines make 9 999, one short of the 10 000 due.
    geste("k:9");
    geste("k:9");
    geste("k:9");
    geste("k:9");
    QStringList titres;
    // Connected before the click so the warning is not missed; only its second argument, the
    // title, is kept.
    QObject::connect(etat.get(), &VenteEtat::avertissement, etat.get(),
                     [&](const QString&, const QString& t) { titres << t; });
    QTest::mouseClick(dialogue->boutonConfirmer(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Comparing the whole list also proves that the refusal warned exactly once.
    EXPECT_EQ(titres, QStringList{QStringLiteral("Montant incorrect")});
    ASSERT_FALSE(dialogue.isNull());
    EXPECT_FALSE(dialogue->estFerme());
    // The confirmation must no longer count as under way and the button must be usable, so the
    // cashier can correct the amount and try again.
    EXPECT_FALSE(dialogue->confirmationEnCours());
    EXPECT_TRUE(dialogue->boutonConfirmer()->isEnabled());
    EXPECT_EQ(plat(dialogue->champRecu()->text()), QStringLiteral("9 999"));
}

}  // namespace

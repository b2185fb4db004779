// The forced password change form: what it says and in which order, what it sends, and how it hands
// the button back after a refusal.

#include "faux_session.h"
#include "screens/auth/forcer_changement_mdp_screen.h"
#include "support/attente.h"
#include "support/installation_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace forcer_changement {

// A key pressed in a widget, as the keyboard sends it.
inline void appuyer(QWidget* w, int touche) {
    // The event lives on the stack, which is enough because sendEvent delivers it before returning
    // and does not take ownership. Only the press is sent, with no release after it.
    QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &appui);
}

// Both members are built before SetUp runs, so the screen already exists when the installation
// file is written and the session connected. Each test gets a fresh pair, so the recorded calls
// start from none.
class FormulaireForce : public ::testing::Test {
protected:
    void SetUp() override {
        // These two values are the ones the "trop simple" cases type. One case types "Bouteille"
        // against "bouteille" here, so the refusal has to ignore case.
        ASSERT_TRUE(testsupport::ecrireFichierInstallation(
            R"({"mot_de_passe_initial": "bouteille", "mot_de_passe_defaut": "482913"})"));
        session_.connecterComme(QStringLiteral("caissier"));
        session_.doitChanger = true;
        ecran_.resize(480, 700);
        // The tests read isVisible() on the messages, which stays false for any child of a window
        // that is not shown.
        ecran_.show();
    }
    void TearDown() override { testsupport::effacerFichierInstallation(); }
    QPushButton* bouton() { return ecran_.findChild<QPushButton*>(QStringLiteral("enregistrer")); }
    // The session's recorded calls hold other entries too; those for the password change contain
    // "forcer:" followed by the password sent.
    QStringList envoyes() const { return session_.appels.filter(QStringLiteral("forcer:")); }

    // Declared before the screen, which is built on a reference to it and must be destroyed first.
    FauxSession session_;
    ForcerChangementMdpScreen ecran_{session_};
};

struct CasSaisie {
    const char* nom;
    const char* nouveau;
    const char* confirmation;
    const char* erreurNouveau;  // "" : none shown
    const char* erreurConfirmation;
};
void PrintTo(const CasSaisie& c, std::ostream* os) { *os << c.nom; }

// The fixture already derives from Test, so the parameter comes from WithParamInterface rather
// than TestWithParam, which would bring in a second Test base.
class SaisieRefusee : public FormulaireForce, public ::testing::WithParamInterface<CasSaisie> {};

TEST_P(SaisieRefusee, LesMessagesEtRienNEstEnvoye) {
    const CasSaisie& c = GetParam();
    ecran_.champNouveau()->setText(QString::fromUtf8(c.nouveau));
    ecran_.champConfirmation()->setText(QString::fromUtf8(c.confirmation));
    bouton()->click();
    // A hidden message counts as empty, whatever text its label still holds.
    EXPECT_EQ(ecran_.erreurNouveau()->isVisible() ? ecran_.erreurNouveau()->text() : QString(),
              QString::fromUtf8(c.erreurNouveau));
    EXPECT_EQ(ecran_.erreurConfirmation()->isVisible() ? ecran_.erreurConfirmation()->text() : QString(),
              QString::fromUtf8(c.erreurConfirmation));
    EXPECT_TRUE(envoyes().isEmpty());
    // An accepted entry reaches the session only later, so the empty list of calls alone would not
    // prove the refusal: not being busy shows that no sending is pending either.
    EXPECT_FALSE(ecran_.occupe());
}

// The first failing rule of each field is the one shown: required, then length, then too simple.
INSTANTIATE_TEST_SUITE_P(
    Saisies, SaisieRefusee,
    ::testing::Values(CasSaisie{"deuxChampsVides", "", "", "Champ requis", "Champ requis"},
                      CasSaisie{"espacesSeuls", "      ", "   ", "Champ requis", "Champ requis"},
                      CasSaisie{"tropCourtEtConfirme", "abc12", "abc12", "Minimum 6 caractères", ""},
                      CasSaisie{"tropCourtSansConfirmation", "abc12", "", "Minimum 6 caractères", "Champ requis"},
                      CasSaisie{"motDePasseInitial", "Bouteille", "Bouteille", "Ce mot de passe est trop simple", ""},
                      CasSaisie{"motDePasseParDefaut", "482913", "482913", "Ce mot de passe est trop simple", ""},
                      CasSaisie{"confirmationDifferente", "secret-9", "secret-8", "",
                                "Les mots de passe ne correspondent pas"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(FormulaireForce, LeMotDePasseSansEspacesEstEnvoyeUneFois) {
    // The spaces are on one side only, so the two fields match only if they are trimmed before
    // being compared.
    ecran_.champNouveau()->setText(QStringLiteral("  Castel-2024 "));
    ecran_.champConfirmation()->setText(QStringLiteral("Castel-2024"));
    appuyer(ecran_.champConfirmation(), Qt::Key_Return);  // Enter in the confirmation validates
    EXPECT_FALSE(ecran_.erreurNouveau()->isVisible());
    EXPECT_FALSE(ecran_.erreurConfirmation()->isVisible());
    ASSERT_TRUE(testsupport::attendre([&] { return !envoyes().isEmpty(); }));
    EXPECT_EQ(envoyes(), QStringList({QStringLiteral("forcer:Castel-2024")}));
    // Accepted: the page stays busy until the root replaces it.
    EXPECT_TRUE(ecran_.occupe());
    EXPECT_FALSE(bouton()->isEnabled());
    // A click() on a disabled button does nothing, so the count of calls must stay at one.
    bouton()->click();
    EXPECT_EQ(envoyes().size(), 1);
}

TEST_F(FormulaireForce, UnRefusDuServiceRendLeBouton) {
    session_.reponseForcer = {false, QStringLiteral("Erreur : base inaccessible")};
    ecran_.champNouveau()->setText(QStringLiteral("Castel-2024"));
    ecran_.champConfirmation()->setText(QStringLiteral("Castel-2024"));
    bouton()->click();
    // Checked before the event loop runs again, while the answer is still awaited: the button then
    // shows only the ellipsis.
    EXPECT_TRUE(ecran_.occupe());
    EXPECT_EQ(bouton()->text(), QStringLiteral("…"));
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran_.occupe(); }));
    EXPECT_TRUE(bouton()->isEnabled());
    EXPECT_EQ(bouton()->text(), QStringLiteral("Enregistrer et continuer"));
    EXPECT_TRUE(ecran_.messageErreur()->isVisible());
    EXPECT_TRUE(ecran_.messageErreur()->text().contains(QStringLiteral("Erreur : base inaccessible")));
    // A refusal leaves the obligation to change the password in place.
    EXPECT_TRUE(session_.doitChanger);
    // Another try sends again, and the framed message goes away meanwhile.
    session_.reponseForcer = {true, {}};
    bouton()->click();
    EXPECT_FALSE(ecran_.messageErreur()->isVisible());
    // The recorded calls add up, so two means the refused attempt plus this one.
    ASSERT_TRUE(testsupport::attendre([&] { return envoyes().size() == 2; }));
}

}  // namespace forcer_changement

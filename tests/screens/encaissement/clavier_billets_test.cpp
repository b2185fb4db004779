// The payment keypad: its editing rules on a field's text, the field it writes to as the focus moves,
// its buttons, and the drawn notes and coins.

#include "core/utils/filtres_saisie.h"
#include "core/widgets/champ_filtre.h"
#include "screens/shared/widgets/clavier_billets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The keypad is tested at two levels. The table runs its static editing rules on plain strings,
// with no widget involved: a text before, one action, the text after. The other tests drive real
// widgets, by clicking buttons found by object name or by calling the keypad's methods, then read
// the target field and the saisie signal, which carries the field written. The target depends on
// the order in which fields are followed, on focus and on which fields still exist, so the order
// of steps in those tests matters.
struct CasEdition {
    const char* nom;
    const char* avant;
    const char* action;  // a key, "<" for backspace, "+N" for a note or coin of N
    const char* apres;
};

std::ostream& operator<<(std::ostream& os, const CasEdition& c) { return os << c.nom; }

class EditionClavier : public ::testing::TestWithParam<CasEdition> {};

// Any action that is neither "<" nor a "+" amount goes to apresChiffre as it is, so the "000" key
// is one action and not three.
QString appliquer(const QString& texte, const QString& action) {
    if (action == QStringLiteral("<")) return ClavierBillets::apresEffacement(texte);
    if (action.startsWith(QLatin1Char('+'))) return ClavierBillets::apresBillet(texte, action.mid(1).toLongLong());
    return ClavierBillets::apresChiffre(texte, action);
}

TEST_P(EditionClavier, DonneLeTexteAttendu) {
    const CasEdition& c = GetParam();
    EXPECT_EQ(appliquer(QString::fromUtf8(c.avant), QString::fromUtf8(c.action)), QString::fromUtf8(c.apres));
}

// The text is read as a number, changed, then grouped again: "1 234" and 5 give "12 345". The two
// overflows differ: a digit too many resets the field to "0", while a note that would pass the
// 64-bit maximum leaves the text as it was. Backspace never leaves the field empty.
INSTANTIATE_TEST_SUITE_P(
    Regles, EditionClavier,
    ::testing::Values(
        CasEdition{"ChiffreSurChampVide", "", "5", "5"}, CasEdition{"ZeroSeulRemplace", "0", "7", "7"},
        CasEdition{"ChiffreAjouteEtGroupe", "1 234", "5", "12 345"}, CasEdition{"TroisZeros", "12", "000", "12 000"},
        CasEdition{"ZeroSurZeroResteZero", "0", "0", "0"}, CasEdition{"TexteNonNumeriqueIgnore", "abc", "9", "9"},
        CasEdition{"DepassementDonneZero", "9 223 372 036 854 775 807", "1", "0"},
        CasEdition{"RetourEnleveLeDernier", "12 345", "<", "1 234"},
        CasEdition{"RetourSurUnChiffreDonneZero", "7", "<", "0"}, CasEdition{"RetourSurVideDonneZero", "", "<", "0"},
        CasEdition{"BilletAjoute", "2 500", "+10000", "12 500"}, CasEdition{"BilletSurVide", "", "+25", "25"},
        CasEdition{"BilletSansDebordement", "9 223 372 036 854 775 800", "+10000", "9 223 372 036 854 775 800"}),
    [](const ::testing::TestParamInfo<CasEdition>& i) { return std::string(i.param.nom); });

// fenetre must stay the first member: the others are built with it as parent, and it deletes them
// when it is destroyed.
struct Dialogue {
    QWidget fenetre;
    QLineEdit* recu = new QLineEdit(&fenetre);
    QLineEdit* especes = new QLineEdit(&fenetre);
    ClavierBillets* clavier = new ClavierBillets(&fenetre);
    Dialogue() {
        attacherFiltre(recu, MontantFormatter{});
        attacherFiltre(especes, MontantFormatter{});
        // recu is followed first, which makes it the target until a field takes the focus.
        clavier->suivre(recu);
        clavier->suivre(especes);
        fenetre.resize(900, 700);
        fenetre.show();
    }
    QAbstractButton* bouton(const QString& nom) { return clavier->findChild<QAbstractButton*>(nom); }
};

TEST(ClavierBillets, EcritDansLeDernierChampQuiAEuLeFocus) {
    Dialogue d;
    QSignalSpy saisies(d.clavier, &ClavierBillets::saisie);
    // findChild returns null for an unknown name, so the button is checked before the first click.
    ASSERT_NE(d.bouton(QStringLiteral("touche_5")), nullptr);

    // No field had the focus yet: the first followed one is written.
    d.bouton(QStringLiteral("touche_5"))->click();
    // The key adds three zeros to the 5 already there, in one signal: two clicks, two signals.
    d.bouton(QStringLiteral("touche_000"))->click();
    EXPECT_EQ(d.recu->text(), QStringLiteral("5 000"));
    ASSERT_EQ(saisies.size(), 2);
    EXPECT_EQ(saisies.at(1).at(0).value<QLineEdit*>(), d.recu);

    // A field gets the focus only in an active window, so the window is activated first and the
    // events are then processed to let the keypad see the change.
    QApplication::setActiveWindow(&d.fenetre);
    d.especes->setFocus();
    QApplication::processEvents();
    d.bouton(QStringLiteral("billet_2000"))->click();
    // The coin adds to what the note wrote, 2000 + 500, and recu keeps its own amount.
    d.bouton(QStringLiteral("piece_500"))->click();
    EXPECT_EQ(d.especes->text(), QStringLiteral("2 500"));
    EXPECT_EQ(d.recu->text(), QStringLiteral("5 000"));

    // The focus leaving the field keeps it as the target; the keys never take the focus.
    d.especes->clearFocus();
    d.bouton(QStringLiteral("toucheRetour"))->click();
    EXPECT_EQ(d.especes->text(), QStringLiteral("250"));
    // Clearing writes "0", as backspace does on a last digit, not an empty text.
    d.bouton(QStringLiteral("effacerMontant"))->click();
    EXPECT_EQ(d.especes->text(), QStringLiteral("0"));
    EXPECT_EQ(saisies.last().at(0).value<QLineEdit*>(), d.especes);
}

// With no field followed there is no target: both calls return without writing or signalling.
TEST(ClavierBillets, SansChampSuiviNeFaitRien) {
    ClavierBillets clavier;
    QSignalSpy saisies(&clavier, &ClavierBillets::saisie);
    clavier.taperChiffre(QStringLiteral("1"));
    clavier.ajouterBillet(1000);
    EXPECT_EQ(saisies.size(), 0);
}

TEST(ClavierBillets, UnChampDetruitCesseDEtreLaCible) {
    ClavierBillets clavier;
    auto* a = new QLineEdit;
    QLineEdit b;
    clavier.suivre(a);
    clavier.suivre(&b);
    // a is made the target explicitly, so that deleting it removes the field in use and the next
    // key has to fall back on b, the one still followed.
    clavier.setChampCible(a);
    delete a;
    clavier.taperChiffre(QStringLiteral("4"));
    EXPECT_EQ(b.text(), QStringLiteral("4"));
}

TEST(ClavierBillets, UnBoutonParCoupureDessine) {
    // Buttons are made only for the values listed here, and each is named after its value, hence
    // no billet_10000.
    ClavierBillets::Coupures c;
    c.billets = {5000};
    c.pieces = {100, 25};
    ClavierBillets clavier(c);
    clavier.resize(700, 600);
    clavier.show();
    // The events are processed so that the keypad is laid out before a button is grabbed.
    QApplication::processEvents();
    EXPECT_NE(clavier.findChild<QAbstractButton*>(QStringLiteral("billet_5000")), nullptr);
    EXPECT_EQ(clavier.findChild<QAbstractButton*>(QStringLiteral("billet_10000")), nullptr);
    auto* piece = clavier.findChild<QAbstractButton*>(QStringLiteral("piece_25"));
    ASSERT_NE(piece, nullptr);
    // The coin is drawn: its middle is neither the frame's colour nor empty.
    const QImage image = piece->grab().toImage();
    // The division is on integers: 75 / 2 is 37, so the point is read at height 43, a little left
    // of the centre.
    const QColor milieu = image.pixelColor(image.width() / 2 - 20, 6 + 75 / 2);
    // The reference colour comes from the lower left corner, three pixels in and on the third row
    // from the bottom.
    const QColor coin = image.pixelColor(3, image.height() - 3);
    EXPECT_NE(milieu, coin);
}

}  // namespace

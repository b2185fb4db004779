// The manual: its search (order, case, accents, blanks, trailing spaces), the page built over it and
// the first sign-in values taken from the installation.

#include "screens/aide/manuel.h"
#include "screens/aide/manuel_screen.h"
#include "support/installation_test.h"

#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Turns the positions returned by the filter into titles, so a failed comparison is readable. The
// positions must index the same list that was filtered.
QStringList titres(const QList<ManuelSection>& s, const QList<int>& positions) {
    QStringList r;
    for (int i : positions) r << s[i].titre;
    return r;
}

// One search text and the titles it must keep, in the manual's order. The flag is needed because
// an empty list alone already means that nothing is found.
struct CasRecherche {
    const char* nom;
    QString texte;
    QStringList attendus;  // empty list with `tout`: every section
    bool tout = false;
};

class RechercheManuel : public ::testing::TestWithParam<CasRecherche> {};

TEST_P(RechercheManuel, GardeLesSectionsDansLOrdre) {
    const CasRecherche& c = GetParam();
    const QList<ManuelSection> s = sectionsManuel();
    const QStringList r = titres(s, filtrerManuel(s, c.texte));
    // With the flag set only the number of sections is compared, so these cases need no copy of
    // the titles.
    if (c.tout)
        EXPECT_EQ(r.size(), s.size());
    else
        EXPECT_EQ(r, c.attendus);
}

// Letter case is ignored, but accents are not: "Défectueux" finds two sections and "defectueux"
// none. The search reads the raw Markdown, so the asterisks around a bold word can be part of the
// text sought. A text made only of blanks acts as no search and keeps each section.
INSTANTIATE_TEST_SUITE_P(
    Manuel, RechercheManuel,
    ::testing::Values(CasRecherche{"jumelage",
                                   QStringLiteral("jumelage"),
                                   {QStringLiteral("Prise en main"), QStringLiteral("Jumelage & connexion au serveur"),
                                    QStringLiteral("Paramètres")}},
                      CasRecherche{"ticket",
                                   QStringLiteral("ticket"),
                                   {QStringLiteral("Gestion de Vente"),
                                    QStringLiteral("Impression — tickets & factures"), QStringLiteral("Paramètres")}},
                      CasRecherche{"majuscules",
                                   QStringLiteral("JUMELAGE"),
                                   {QStringLiteral("Prise en main"), QStringLiteral("Jumelage & connexion au serveur"),
                                    QStringLiteral("Paramètres")}},
                      CasRecherche{"accentsGardes",
                                   QStringLiteral("Défectueux"),
                                   {QStringLiteral("Stock & Inventaire"), QStringLiteral("Caisse")}},
                      CasRecherche{"sansAccentRienTrouve", QStringLiteral("defectueux"), {}},
                      CasRecherche{"balisageCompris",
                                   QStringLiteral("**\"réessayer\"**"),
                                   {QStringLiteral("Jumelage & connexion au serveur")}},
                      CasRecherche{"espacesSeuls", QStringLiteral("   "), {}, true},
                      CasRecherche{"vide", QString(), {}, true}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(Manuel, UnEspaceFinalCompteDansLaRecherche) {
    // Small sections of the test's own, so the result does not depend on the manual's wording.
    // "mot " matches A, where another word follows, and C, through its title; B has a full stop
    // there and is found only by "mot.".
    const QList<ManuelSection> s{{QStringLiteral("A"), QStringLiteral("un mot suivi")},
                                 {QStringLiteral("B"), QStringLiteral("un mot.")},
                                 {QStringLiteral("C mot "), QStringLiteral("rien")}};
    EXPECT_EQ(titres(s, filtrerManuel(s, QStringLiteral("mot "))),
              (QStringList{QStringLiteral("A"), QStringLiteral("C mot ")}));
    EXPECT_EQ(titres(s, filtrerManuel(s, QStringLiteral("mot."))), QStringList{QStringLiteral("B")});
}

TEST(Manuel, OnzeSectionsAuxSujetsTitres) {
    const QList<ManuelSection> s = sectionsManuel();
    // An assertion that stops the test, since sections 1 and 2 are read by position further down.
    ASSERT_EQ(s.size(), 11);
    qsizetype plusLongue = 0;
    for (const ManuelSection& x : s) {
        EXPECT_TRUE(x.corps.startsWith(QStringLiteral("### "))) << x.titre.toStdString();
        // A percent sign left in a body would be a placeholder that received no value, so the
        // manual's text cannot use that character for anything else.
        EXPECT_FALSE(x.corps.contains(QLatin1Char('%'))) << "marque non remplacée : " << x.titre.toStdString();
        EXPECT_GE(x.corps.size(), 400) << x.titre.toStdString();
        EXPECT_LE(x.corps.size(), 5000) << x.titre.toStdString();
        plusLongue = std::max(plusLongue, x.corps.size());
    }
    EXPECT_EQ(s[2].corps.size(), plusLongue);  // the sale section is the longest
    EXPECT_TRUE(s[1].corps.contains(QStringLiteral("\n1. "))) << "la liste numérotée du jumelage";
}

// The first sign-in values are the installation's, never text of the manual.
class PremiereConnexion : public ::testing::Test {
protected:
    // Runs even when an assertion has ended the test early, so the sign-in values written here do
    // not reach the tests that follow.
    void TearDown() override { testsupport::effacerFichierInstallation(); }
    // Renders the first section as the reader sees it: Markdown in, plain text out. The sections
    // are requested again on each call, so the installation file has to be written before this
    // one.
    static QString rendu() {
        QTextDocument d;
        d.setMarkdown(sectionsManuel().first().corps);
        return d.toPlainText();
    }
};

TEST_F(PremiereConnexion, MontreLIdentifiantEtLeMotDePasseDeLInstallation) {
    // The password is chosen for its Markdown characters: asterisk, underscore, hash and square
    // brackets. If they were not escaped, rendering could drop or change some of them.
    ASSERT_TRUE(testsupport::ecrireFichierInstallation(
        R"({"login_initial": "gerante", "mot_de_passe_initial": "Kx*9_z#[1]"})"));
    const QString t = rendu();
    EXPECT_TRUE(t.contains(QStringLiteral("identifiant gerante."))) << t.toStdString();
    // Markdown characters of the password are shown as typed, not read as formatting.
    EXPECT_TRUE(t.contains(QStringLiteral("mot de passe initial est Kx*9_z#[1]."))) << t.toStdString();
    // The sign-in name is part of the searchable text, and of the first section alone.
    EXPECT_EQ(filtrerManuel(sectionsManuel(), QStringLiteral("gerante")), QList<int>{0});
}

TEST_F(PremiereConnexion, SansReglageLeManuelNInventeRien) {
    // The keys are present but empty, which must read as not configured: the general wording
    // appears, and no sentence announces an empty password.
    ASSERT_TRUE(testsupport::ecrireFichierInstallation(R"({"login_initial": "", "mot_de_passe_initial": ""})"));
    const QString t = rendu();
    EXPECT_TRUE(t.contains(QStringLiteral("n'est pas configuré sur ce poste"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("l'identifiant de l'administrateur fourni"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("initial est"))) << t.toStdString();
}

// Follows one screen through a search, a search without result, a clear and a blank search. The
// steps build on each other, so their order matters.
TEST(ManuelEcran, RechercheEffacementEtTuiles) {
    ManuelScreen m(QStringLiteral("nav_13_0_0"));
    m.resize(900, 700);
    m.show();
    EXPECT_EQ(m.titresAffiches().size(), 11);
    // One flag per section shown: with no search, the 11 tiles are all closed.
    EXPECT_EQ(m.tuilesOuvertes(), QList<bool>(11, false));
    EXPECT_FALSE(m.boutonEffacerVisible());

    // Typed key by key, as a user would, so the list is also filtered on the unfinished words
    // before the final check.
    QTest::keyClicks(m.champRecherche(), QStringLiteral("jumelage"));
    EXPECT_EQ(m.titresAffiches(),
              (QStringList{QStringLiteral("Prise en main"), QStringLiteral("Jumelage & connexion au serveur"),
                           QStringLiteral("Paramètres")}));
    EXPECT_EQ(m.tuilesOuvertes(), QList<bool>(3, true));  // a search opens what it found
    EXPECT_TRUE(m.boutonEffacerVisible());
    // The position is that in the filtered list, not in the whole manual: 1 closes the second of
    // the three results and leaves the others open.
    m.basculerTuile(1);
    EXPECT_EQ(m.tuilesOuvertes(), (QList<bool>{true, false, true}));

    m.champRecherche()->setText(QStringLiteral("zzz introuvable"));
    EXPECT_TRUE(m.titresAffiches().isEmpty());
    EXPECT_EQ(m.messageAucunResultat(), QStringLiteral("Aucun résultat pour \"zzz introuvable\"."));

    // Found by its object name; findChild returns null if that name changes, so the two have to
    // stay in step.
    m.findChild<QToolButton*>(QStringLiteral("effacerRecherche"))->click();
    EXPECT_EQ(m.champRecherche()->text(), QString());
    EXPECT_EQ(m.titresAffiches().size(), 11);
    EXPECT_EQ(m.tuilesOuvertes(), QList<bool>(11, false));
    EXPECT_EQ(m.messageAucunResultat(), QString());

    // Blanks alone leave the field non-empty, yet the screen must behave as without a search: full
    // list, closed tiles and no clear button.
    m.champRecherche()->setText(QStringLiteral("   "));
    EXPECT_EQ(m.titresAffiches().size(), 11);
    EXPECT_FALSE(m.boutonEffacerVisible());
    EXPECT_EQ(m.tuilesOuvertes(), QList<bool>(11, false));
}

}  // namespace

// What the settings forms read from what is typed, and the texts they write: numbers, plurals, names,
// passwords and last-login labels.

#include "screens/parametres/composants_parametres.h"
#include "screens/parametres/comptes_communs.h"
#include "platform/montant.h"
#include "support/installation_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace parametres_ui;

struct CasDecimal {
    const char* nom;
    const char* texte;
    std::optional<double> attendu;
};

class LectureDecimal : public ::testing::TestWithParam<CasDecimal> {};

TEST_P(LectureDecimal, VirguleOuPoint) {
    const CasDecimal& c = GetParam();
    EXPECT_EQ(lireReel(QString::fromUtf8(c.texte)), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(Table, LectureDecimal,
                         ::testing::Values(CasDecimal{"Virgule", "7,5", 7.5}, CasDecimal{"Point", "12.5", 12.5},
                                           CasDecimal{"Entier", "5", 5.0}, CasDecimal{"Espaces", " 3 ", 3.0},
                                           CasDecimal{"Negatif", "-2,25", -2.25}, CasDecimal{"Vide", "", std::nullopt},
                                           CasDecimal{"Lettres", "abc", std::nullopt},
                                           CasDecimal{"SigneSeul", "-", std::nullopt},
                                           CasDecimal{"Infini", "inf", std::nullopt}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(Nombres, AffichageSansOuAvecDeuxDecimales) {
    EXPECT_EQ(formaterDecimal(7.5), QStringLiteral("7.50"));
    EXPECT_EQ(formaterDecimal(*lireReel(QStringLiteral("7,5"))), QStringLiteral("7.50"));
    EXPECT_EQ(formaterDecimal(5), QStringLiteral("5"));
    EXPECT_EQ(formaterDecimal(0), QStringLiteral("0"));
    EXPECT_EQ(formaterDecimal(2.25), QStringLiteral("2.25"));
    EXPECT_EQ(formaterDecimal(-4), QStringLiteral("-4"));
    EXPECT_EQ(lireEntier(QStringLiteral("30")), 30);
    EXPECT_EQ(lireEntier(QStringLiteral("-4")), -4);
    EXPECT_EQ(lireEntier(QStringLiteral("3.5")), std::nullopt);
    EXPECT_EQ(lireEntier(QString()), std::nullopt);
}

TEST(Pluriels, SaufUnEtDesDeux) {
    EXPECT_EQ(plurielSaufUn(0, QStringLiteral("banque")), QStringLiteral("0 banques"));
    EXPECT_EQ(plurielSaufUn(1, QStringLiteral("banque")), QStringLiteral("1 banque"));
    EXPECT_EQ(plurielSaufUn(2, QStringLiteral("compte")), QStringLiteral("2 comptes"));
    EXPECT_EQ(plurielDesDeux(0, QStringLiteral("serveur")), QStringLiteral("0 serveur"));
    EXPECT_EQ(plurielDesDeux(1, QStringLiteral("actif")), QStringLiteral("1 actif"));
    EXPECT_EQ(plurielDesDeux(2, QStringLiteral("admin")), QStringLiteral("2 admins"));
}

TEST(Noms, RangementEtIdentifiantSuggere) {
    EXPECT_EQ(comptes::formaterNom(QStringLiteral("  martin   paul henri ")), QStringLiteral("MARTIN Paul Henri"));
    EXPECT_EQ(comptes::loginSuggere(QStringLiteral("MARTIN Paul Henri")), QStringLiteral("Henri"));
    EXPECT_EQ(comptes::formaterNom(QStringLiteral("  alpha beta GAMMA ")), QStringLiteral("ALPHA Beta Gamma"));
    EXPECT_EQ(comptes::formaterNom(QStringLiteral("ali")), QStringLiteral("ALI"));
    EXPECT_EQ(comptes::loginSuggere(QStringLiteral("ALI")), QStringLiteral("Ali"));
    EXPECT_EQ(comptes::formaterNom(QStringLiteral("   ")), QString());
    EXPECT_EQ(comptes::loginSuggere(QStringLiteral("  ")), QString());
    EXPECT_EQ(comptes::loginSuggere(QString(150, u'a')).size(), 100);  // the column's length
    EXPECT_EQ(comptes::capitaliserMot(QString()), QString());
}

// A capital after an apostrophe or a hyphen as after a space; the family name stays in capitals.
struct CasNom {
    const char* nom;
    const char* tape;
    const char* range;
    const char* identifiant;
};

class NomCompose : public ::testing::TestWithParam<CasNom> {};

TEST_P(NomCompose, CapitaleApresApostropheEtTrait) {
    const CasNom& c = GetParam();
    const QString range = comptes::formaterNom(QString::fromUtf8(c.tape));
    EXPECT_EQ(range, QString::fromUtf8(c.range));
    EXPECT_EQ(comptes::loginSuggere(range), QString::fromUtf8(c.identifiant));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NomCompose,
    ::testing::Values(CasNom{"Apostrophe", "Aïcha N'Diaye", "AÏCHA N'Diaye", "N'Diaye"},
                      CasNom{"ApostropheEnMinuscules", "aïcha n'diaye", "AÏCHA N'Diaye", "N'Diaye"},
                      CasNom{"ApostropheTypographique", "kouassi d\u2019almeida", "KOUASSI D\u2019Almeida",
                             "D\u2019Almeida"},
                      CasNom{"Trait", "diallo marie-claire", "DIALLO Marie-Claire", "Marie-Claire"},
                      CasNom{"TraitEnCapitales", "SOW JEAN-MARC", "SOW Jean-Marc", "Jean-Marc"},
                      CasNom{"ChiffreNeRelancePas", "ba 2e", "BA 2e", "2e"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(Comptes, RechercheSansCasseNiRognage) {
    Utilisateur a, b, c;
    a.nom = QStringLiteral("KONE");
    a.prenom = QStringLiteral("Ibrahim");
    a.login = QStringLiteral("ibra");
    b.nom = QStringLiteral("Traore Awa");
    b.login = QStringLiteral("AWA");
    c.nom = QStringLiteral("Diallo");
    c.login = QStringLiteral("mariam");
    const QList<Utilisateur> l{a, b, c};
    auto logins = [](const QList<Utilisateur>& r) {
        QStringList x;
        for (const auto& u : r) x << u.login;
        return x;
    };
    EXPECT_EQ(logins(comptes::filtrer(l, QStringLiteral("kone"))), QStringList{QStringLiteral("ibra")});
    EXPECT_EQ(logins(comptes::filtrer(l, QStringLiteral("awa"))), QStringList{QStringLiteral("AWA")});
    EXPECT_EQ(logins(comptes::filtrer(l, QStringLiteral("MAR"))), QStringList{QStringLiteral("mariam")});
    // A space is part of the search: only names holding one match.
    EXPECT_EQ(logins(comptes::filtrer(l, QStringLiteral(" "))),
              (QStringList{QStringLiteral("ibra"), QStringLiteral("AWA")}));
    EXPECT_EQ(logins(comptes::filtrer(l, QStringLiteral("diallo "))), QStringList{});
    EXPECT_EQ(comptes::filtrer(l, QString()).size(), 3);
    // Accents ignored as well: "aicha" finds "Aïcha".
    Utilisateur d;
    d.nom = QStringLiteral("AÏCHA N'Diaye");
    d.login = QStringLiteral("N'Diaye");
    EXPECT_EQ(logins(comptes::filtrer({a, d}, QStringLiteral("aicha n'd"))), QStringList{QStringLiteral("N'Diaye")});
}

struct CasMotDePasse {
    const char* nom;
    const char* saisi;
    const char* confirmation;
    const char* erreurMdp;
    const char* erreurConfirmation;
};

class ReglesMotDePasse : public ::testing::TestWithParam<CasMotDePasse> {};

TEST_P(ReglesMotDePasse, SurLeTexteQuiSeraEnregistre) {
    const CasMotDePasse& c = GetParam();
    EXPECT_EQ(comptes::erreurMotDePasse(QString::fromUtf8(c.saisi)), QString::fromUtf8(c.erreurMdp));
    EXPECT_EQ(comptes::erreurConfirmation(QString::fromUtf8(c.saisi), QString::fromUtf8(c.confirmation)),
              QString::fromUtf8(c.erreurConfirmation));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReglesMotDePasse,
    ::testing::Values(CasMotDePasse{"Vide", "", "ignoree", "", ""},
                      CasMotDePasse{"SixLettres", "abcdef", "abcdef", "", ""},
                      CasMotDePasse{"SixLettresEntoureesDEspaces", "  abcdef  ", "  abcdef  ", "", ""},
                      CasMotDePasse{"TroisLettres", "abc", "abc", "6 caractères minimum", ""},
                      // Seven characters typed, three stored: refused.
                      CasMotDePasse{"TroisLettresEntoureesDEspaces", "  abc  ", "  abc  ", "6 caractères minimum", ""},
                      CasMotDePasse{"EspacesSeuls", "       ", "       ", "6 caractères minimum", ""},
                      CasMotDePasse{"ConfirmationDifferente", "abcdef", "abcdeg", "",
                                    "Les mots de passe ne correspondent pas"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(Comptes, MotDePasseEnvoyeAuService) {
    ASSERT_TRUE(testsupport::ecrireFichierInstallation(R"({"mot_de_passe_defaut": "482913"})"));
    EXPECT_EQ(comptes::motDePasseAEnvoyer(true, QString()), QStringLiteral("482913"));
    EXPECT_EQ(comptes::motDePasseAEnvoyer(false, QString()), std::nullopt);
    EXPECT_EQ(comptes::motDePasseAEnvoyer(false, QStringLiteral("  abcdef  ")), QStringLiteral("abcdef"));
    // The new account's label shows what an empty field gives.
    EXPECT_EQ(comptes::libelleMotDePasse(true), QStringLiteral("Mot de passe (vide = 482913)"));
    EXPECT_EQ(comptes::libelleMotDePasse(false), QStringLiteral("Nouveau mot de passe (laisser vide)"));
    testsupport::effacerFichierInstallation();
    // Without a default an empty field gives nothing: no "(vide = )".
    EXPECT_EQ(comptes::libelleMotDePasse(true), QStringLiteral("Mot de passe"));
}

struct CasConnexion {
    const char* nom;
    qint64 secondesAvant;  // < 0: in the future; INT64_MIN: never
    const char* attendu;
};

class DerniereConnexion : public ::testing::TestWithParam<CasConnexion> {};

TEST_P(DerniereConnexion, Libelle) {
    const QDateTime maintenant(QDate(2026, 3, 9), QTime(15, 0));
    const CasConnexion& c = GetParam();
    const std::optional<QDateTime> d =
        c.secondesAvant == INT64_MIN ? std::nullopt : std::optional<QDateTime>(maintenant.addSecs(-c.secondesAvant));
    EXPECT_EQ(comptes::connexionLabel(d, maintenant), QString::fromUtf8(c.attendu));
}

INSTANTIATE_TEST_SUITE_P(Table, DerniereConnexion,
                         ::testing::Values(CasConnexion{"Jamais", INT64_MIN, "Jamais connecté"},
                                           CasConnexion{"QuatreVingtDixSecondes", 90, "En ligne"},
                                           CasConnexion{"DansLeFutur", -600, "En ligne"},
                                           CasConnexion{"DeuxMinutes", 120, "Il y a 2 min"},
                                           CasConnexion{"CinquanteNeufMinutes", 59 * 60 + 30, "Il y a 59 min"},
                                           CasConnexion{"DeuxHeures", 7200, "Il y a 2h"},
                                           CasConnexion{"VingtTroisHeures", 23 * 3600 + 3599, "Il y a 23h"},
                                           CasConnexion{"TroisJours", 3 * 86400, "6 mars"}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace

// The version comparison, the reading of the version file and the addresses that may be opened.

#include "services/aide/verification_version.h"

#include <gtest/gtest.h>

namespace {

// The texts are UTF-8 bytes, turned into QString in the test body, because one row holds "…". The
// names end up in the googletest case names, so they must be unique and keep to ASCII letters and
// digits.
struct CasVersion {
    const char* nom;
    const char* publiee;
    const char* courante;
    // Strictly newer: two versions of equal value expect false, so nobody is offered the version
    // already installed.
    bool plusRecente;
};

class ComparaisonVersions : public ::testing::TestWithParam<CasVersion> {};

TEST_P(ComparaisonVersions, PubliéeContreCourante) {
    const CasVersion& c = GetParam();
    EXPECT_EQ(versionPlusRecente(QString::fromUtf8(c.publiee), QString::fromUtf8(c.courante)), c.plusRecente);
}

// Pieces compare as numbers, so 3.10.0 beats 3.9.5, and missing pieces weigh zero, so 3.6 equals
// 3.6.0. A piece that cannot be read weighs zero too: "3..1" acts as 3.0.1 and beats 3.0.0, while
// the oversized number leaves 3.0, below 3.1. An unreadable current version therefore loses to
// 0.0.1 but ties with 0.0.
INSTANTIATE_TEST_SUITE_P(Versions, ComparaisonVersions,
                         ::testing::Values(CasVersion{"mineureSuperieure", "3.7", "3.6.0", true},
                                           CasVersion{"memeAvecZeroFinal", "3.6", "3.6.0", false},
                                           CasVersion{"memeSansZeroFinal", "3.6.0", "3.6", false},
                                           CasVersion{"egales", "3.6.0", "3.6.0", false},
                                           CasVersion{"dixApresNeuf", "3.10.0", "3.9.5", true},
                                           CasVersion{"plusAncienne", "3.5.9", "3.6.0", false},
                                           CasVersion{"correctifSurSuffixeBuild", "3.6.1", "3.6.0+9", true},
                                           CasVersion{"suffixeBuildCompteZero", "3.6.0", "3.6.0+9", false},
                                           CasVersion{"versionPasEncoreLue", "0.0.1", "…", true},
                                           CasVersion{"versionIndisponible", "1", "indisponible", true},
                                           CasVersion{"zeroContreIndisponible", "0.0", "indisponible", false},
                                           CasVersion{"publieeIllisible", "nouvelle", "3.6.0", false},
                                           CasVersion{"pieceVide", "3..1", "3.0.0", true},
                                           CasVersion{"signeRefuse", "3.-1", "3.0", false},
                                           CasVersion{"nombreEnorme", "3.99999999999999999999999", "3.1", false}),
                         [](const auto& i) { return std::string(i.param.nom); });

// When valide is false, version and url are never compared and stay empty in the table.
struct CasFichier {
    const char* nom;
    int statut;
    const char* corps;
    bool valide;
    const char* version;
    // Empty when the JSON has no url or a null one; a missing address does not make the file
    // invalid.
    const char* url;
};

class FichierVersion : public ::testing::TestWithParam<CasFichier> {};

TEST_P(FichierVersion, Lecture) {
    const CasFichier& c = GetParam();
    const auto v = lireFichierVersion(c.statut, QByteArray(c.corps));
    // ASSERT rather than EXPECT: if a result is missing where one is due, the test must stop
    // before v is dereferenced below.
    ASSERT_EQ(v.has_value(), c.valide);
    if (!v) return;
    EXPECT_EQ(v->version, QString::fromUtf8(c.version));
    EXPECT_EQ(v->url, QString::fromUtf8(c.url));
}

// The 404 row carries a good body, so the status alone must cause the refusal. Types are strict: a
// numeric version is refused, and a numeric url rejects the whole file even though an absent or
// null url is accepted.
INSTANTIATE_TEST_SUITE_P(
    Versions, FichierVersion,
    ::testing::Values(CasFichier{"complet", 200, R"({"tolvane": {"version": "3.6.1", "url": "https://a.test/t.zip"}})",
                                 true, "3.6.1", "https://a.test/t.zip"},
                      CasFichier{"sansUrl", 200, R"({"tolvane": {"version": "3.7"}})", true, "3.7", ""},
                      CasFichier{"urlNulle", 200, R"({"tolvane": {"version": "3.7", "url": null}})", true, "3.7", ""},
                      CasFichier{"statut404", 404, R"({"tolvane": {"version": "3.7"}})", false, "", ""},
                      CasFichier{"statut500", 500, "", false, "", ""},
                      CasFichier{"jsonCasse", 200, R"({"tolvane": {"version": )", false, "", ""},
                      CasFichier{"pasUnObjet", 200, R"(["3.7"])", false, "", ""},
                      CasFichier{"produitAbsent", 200, R"({"autre": {"version": "3.7"}})", false, "", ""},
                      CasFichier{"produitPasObjet", 200, R"({"tolvane": "3.7"})", false, "", ""},
                      CasFichier{"versionAbsente", 200, R"({"tolvane": {"url": "https://a.test"}})", false, "", ""},
                      CasFichier{"versionNombre", 200, R"({"tolvane": {"version": 3.7}})", false, "", ""},
                      CasFichier{"urlNombre", 200, R"({"tolvane": {"version": "3.7", "url": 5}})", false, "", ""}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(AdresseHttps, SeulesLesAdressesSuresSOuvrent) {
    EXPECT_TRUE(adresseHttps(QStringLiteral("https://www.tolvane.ci/tolvane-3.7.exe")));
    // URL schemes ignore case, so a capital HTTPS must pass like the small one.
    EXPECT_TRUE(adresseHttps(QStringLiteral("HTTPS://exemple.test")));
    for (const char* u : {"http://www.tolvane.ci/t.exe", "file:///tmp/t.exe", "javascript:alert(1)", "https://",
                          "https:///chemin", "ftp://a.test/t", "", "www.tolvane.ci", "mailto:a@b.test"})
        EXPECT_FALSE(adresseHttps(QString::fromUtf8(u))) << u;
}

}  // namespace

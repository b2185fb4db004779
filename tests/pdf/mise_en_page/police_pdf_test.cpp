// The document fonts: the Windows names through the font locator, and the fallbacks.

#include "core/utils/police_pdf.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/erreurs.h"
#include "platform/pdf/document.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using pdf::LocalisateurPolices;

// A fonts folder as copied from a Windows post: the Windows names hold real TrueType files (free
// ones, each a different face so that the test knows which one was read).
class DossierPolices : public ::testing::Test {
protected:
    // One folder per test, so that a font copied by one test is not found by another. For a
    // parameterized test the name holds a slash ("Test/Case"), hence mkpath, which creates the
    // levels between.
    void SetUp() override {
        dossier_ = testsupport::dossierTemporaire() + QStringLiteral("/polices-") +
                   QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(dossier_);
    }
    // Puts the installed file of a family in the test's folder under a Windows name. The family
    // must be installed on the machine that runs the tests.
    void copier(const QString& famille, bool gras, const QString& nom) {
        const QString source = LocalisateurPolices().cheminFamille(famille, gras);
        // An ASSERT leaves this helper only: the test that called it goes on, with the failure
        // recorded.
        ASSERT_FALSE(source.isEmpty()) << famille.toStdString();
        // QFile::copy refuses to overwrite, and ChaqueAppelRelitLeFichier copies two fonts in turn
        // to one name.
        QFile::remove(dossier_ + QLatin1Char('/') + nom);
        ASSERT_TRUE(QFile::copy(source, dossier_ + QLatin1Char('/') + nom));
    }
    // Only this folder, nothing of the system.
    LocalisateurPolices seul() const { return LocalisateurPolices(dossier_, {}, {}); }
    // This folder, then the system's fonts without the Windows equivalents (so that a missing
    // Windows file stays missing while Noto Sans can be found).
    LocalisateurPolices avecSysteme() const {
        return LocalisateurPolices(dossier_, LocalisateurPolices::dossiersStandard(), {});
    }
    // The name alone, so that the checks do not depend on the folder a font came from. The pointer
    // must not be null.
    QString fichier(const pdf::PolicePtr& p) const { return QFileInfo(p->origine()).fileName(); }
    QString dossier_;
};

// police and bold are the request made to loadPdfFont, fichier the name of the file it must read.
struct CasTable {
    const char* nom;
    const char* police;
    bool bold;
    const char* fichier;
};

// WithParamInterface and not TestWithParam: DossierPolices already brings ::testing::Test, and a
// second copy of that base would make the fixture ambiguous.
class TableDesPolices : public DossierPolices, public ::testing::WithParamInterface<CasTable> {};

TEST_P(TableDesPolices, LaPoliceLitLeFichierWindowsDeSaLigne) {
    const QStringList noms{QStringLiteral("arial.ttf"),   QStringLiteral("arialbd.ttf"), QStringLiteral("times.ttf"),
                           QStringLiteral("timesbd.ttf"), QStringLiteral("cour.ttf"),    QStringLiteral("courbd.ttf")};
    // The six files have the same content, so neither family nor weight could tell them apart: the
    // test relies on the file name of the origin.
    for (const QString& n : noms) copier(QStringLiteral("DejaVu Sans"), false, n);
    const pdf::PolicePtr p =
        loadPdfFont({.bold = GetParam().bold, .police = QString::fromLatin1(GetParam().police)}, seul());
    ASSERT_TRUE(p);
    EXPECT_EQ(fichier(p), QString::fromLatin1(GetParam().fichier));
}

// The fallback to Arial keeps the weight asked for: "Times" in bold gives arialbd.ttf, not
// arial.ttf. "cour" is the beginning of a Windows file name but not a name loadPdfFont knows, so
// it gives Arial as well.
INSTANTIATE_TEST_SUITE_P(Noms, TableDesPolices,
                         ::testing::Values(CasTable{"ArialNormal", "arial", false, "arial.ttf"},
                                           CasTable{"ArialGras", "arial", true, "arialbd.ttf"},
                                           CasTable{"TimesGras", "times", true, "timesbd.ttf"},
                                           CasTable{"Times", "times", false, "times.ttf"},
                                           CasTable{"Courier", "courier", false, "cour.ttf"},
                                           CasTable{"CourierGras", "courier", true, "courbd.ttf"},
                                           // Compared exactly: a name that differs in case, or unknown, is Arial.
                                           CasTable{"CasseDifferente", "Times", true, "arialbd.ttf"},
                                           CasTable{"Inconnue", "verdana", false, "arial.ttf"},
                                           CasTable{"Vide", "", false, "arial.ttf"},
                                           CasTable{"NomCourtWindows", "cour", false, "arial.ttf"}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The folder has arial.ttf but no arialbd.ttf. Bold goes to another family that has a real bold
// file, and does not reuse the regular Arial.
TEST_F(DossierPolices, SansLeFichierGrasLeGrasPassaANotoSansGras) {
    copier(QStringLiteral("Liberation Sans"), false, QStringLiteral("arial.ttf"));
    const pdf::PolicePtr normale = loadPdfFont({}, avecSysteme());
    const pdf::PolicePtr grasse = loadPdfFont({.bold = true}, avecSysteme());
    EXPECT_EQ(fichier(normale), QStringLiteral("arial.ttf"));
    EXPECT_EQ(fichier(grasse), QStringLiteral("NotoSans-Bold.ttf"));
    EXPECT_EQ(grasse->famille(), QStringLiteral("Noto Sans"));
    EXPECT_GE(grasse->poids(), 700);
    // The document uses both: regular text in the shop's Arial, bold in Noto Sans Bold.
    pdf::Document d(pdf::FormatPage::a4(), {normale, grasse});
    // The document holds the pair {normal, bold}, and Style::gras selects the second: each text
    // here makes one of the two fonts used.
    d.ajouter({pdf::texte(QStringLiteral("Normal")), pdf::texte(QStringLiteral("Gras"), pdf::Style{.gras = true})});
    const QString polices = testpdf::LecturePdf(d.generer()).polices().join(QLatin1Char('\n'));
    // The list shows the name stored inside the font, so the copied arial.ttf appears as
    // LiberationSans. A search and not an equality, since a subset font has a prefix before its
    // name.
    EXPECT_TRUE(polices.contains(QStringLiteral("LiberationSans"))) << polices.toStdString();
    EXPECT_TRUE(polices.contains(QStringLiteral("NotoSans-Bold"))) << polices.toStdString();
}

// An empty folder path and two empty lists leave the locator nowhere to look. The built-in
// Helvetica then serves for both weights, and the document can still be generated and read back.
TEST_F(DossierPolices, SansAucunFichierLaPoliceIntegreeSert) {
    const pdf::PolicePtr p = loadPdfFont({.bold = true}, LocalisateurPolices(QString(), {}, {}));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->estIntegree());
    EXPECT_EQ(p->famille(), QStringLiteral("Helvetica"));
    pdf::Document d(pdf::FormatPage::a4(), {loadPdfFont({}, LocalisateurPolices(QString(), {}, {})), p});
    d.ajouter(pdf::texte(QStringLiteral("Secours"), pdf::Style{.gras = true}));
    EXPECT_EQ(testpdf::LecturePdf(d.generer()).lignes(), QStringList{QStringLiteral("Secours")});
}

// The locator has to match without regard to case even where the file system distinguishes it, as
// on Linux. The origin keeps the name as it is on the disk.
TEST_F(DossierPolices, UnNomEnMajusculesDuDossierEstTrouve) {
    copier(QStringLiteral("Liberation Serif"), true, QStringLiteral("TIMESBD.TTF"));
    EXPECT_EQ(fichier(loadPdfFont({.bold = true, .police = QStringLiteral("times")}, seul())),
              QStringLiteral("TIMESBD.TTF"));
}

// Same path, other content: a cache keyed by the path would give the first bytes again. A font
// replaced in the folder is therefore used from the next call on.
TEST_F(DossierPolices, ChaqueAppelRelitLeFichier) {
    copier(QStringLiteral("DejaVu Sans"), false, QStringLiteral("arial.ttf"));
    const QByteArray avant = loadPdfFont({}, seul())->donnees();
    copier(QStringLiteral("Liberation Sans"), false, QStringLiteral("arial.ttf"));
    EXPECT_NE(loadPdfFont({}, seul())->donnees(), avant);
}

// The file is chosen by its name, and its content is not checked at loading: the caller gets a
// normal pointer. The error comes out of generer() as an ErreurMetier, so that is the call to
// guard.
TEST_F(DossierPolices, UnFichierQuiNEstPasUnePoliceNEchoueQuAuDocument) {
    QFile f(dossier_ + QStringLiteral("/arial.ttf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ceci n'est pas une police");
    // Closed before loading, so that the text is on the disk when the file is read.
    f.close();
    const pdf::PolicePtr p = loadPdfFont({}, seul());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->origine(), f.fileName());
    pdf::Document d(pdf::FormatPage::a4(), {p, p});
    d.ajouter(pdf::texte(QStringLiteral("Texte")));
    EXPECT_THROW(d.generer(), ErreurMetier);
}

// Goes through loadPdfFont() without a locator, as the application can. The system also has an
// equivalent for arial.ttf (Liberation Sans), so the DejaVu Sans family proves that the configured
// folder came first.
TEST_F(DossierPolices, LeDossierConfigureDuPostePasseAvantLeSysteme) {
    copier(QStringLiteral("DejaVu Sans"), false, QStringLiteral("arial.ttf"));
    preferences::ecrire(LocalisateurPolices::clePreference(), dossier_);
    const pdf::PolicePtr p = loadPdfFont();
    // Removed as soon as the font is loaded: the tests that use the default locator, such as the
    // last one of this file, expect the fonts of the system.
    preferences::supprimer(LocalisateurPolices::clePreference());
    EXPECT_EQ(p->origine(), dossier_ + QStringLiteral("/arial.ttf"));
    EXPECT_EQ(p->famille(), QStringLiteral("DejaVu Sans"));
}

// An empty fichier means that no file must be found for the family.
struct CasFamille {
    const char* nom;
    const char* famille;
    bool gras;
    const char* fichier;
};

class FamillesDuPoste : public ::testing::TestWithParam<CasFamille> {};

// Depends on the fonts installed on the machine, through the default locator.
TEST_P(FamillesDuPoste, ChaqueFamilleAUnFichierInstalle) {
    const QString chemin =
        LocalisateurPolices().cheminFamille(QString::fromLatin1(GetParam().famille), GetParam().gras);
    // An empty path has an empty file name, so the unknown family passes through the same
    // comparison.
    EXPECT_EQ(QFileInfo(chemin).fileName(), QString::fromLatin1(GetParam().fichier)) << chemin.toStdString();
}

// Family names are looser here than the names given to loadPdfFont: "arial" and "Arial" both lead
// to Liberation Sans, and "cour" to Liberation Mono, where loadPdfFont takes "cour" for Arial.
INSTANTIATE_TEST_SUITE_P(Polices, FamillesDuPoste,
                         ::testing::Values(CasFamille{"Arial", "arial", false, "LiberationSans-Regular.ttf"},
                                           CasFamille{"ArialGras", "Arial", true, "LiberationSans-Bold.ttf"},
                                           CasFamille{"Times", "times", false, "LiberationSerif-Regular.ttf"},
                                           CasFamille{"CourGras", "cour", true, "LiberationMono-Bold.ttf"},
                                           CasFamille{"ArialNarrow", "Arial Narrow", false,
                                                      "LiberationSansNarrow-Regular.ttf"},
                                           CasFamille{"NotoSansGras", "Noto Sans", true, "NotoSans-Bold.ttf"},
                                           CasFamille{"Roboto", "Roboto", false, "Roboto-Regular.ttf"},
                                           CasFamille{"RobotoGras", "Roboto", true, "Roboto-Bold.ttf"},
                                           CasFamille{"Dseg7", "DSEG7", false, "DSEG7Classic-Regular.ttf"},
                                           CasFamille{"DejaVu", "DejaVu Sans", false, "DejaVuSans.ttf"},
                                           CasFamille{"Inconnue", "Comic Sans", false, ""}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(LocalisateurPolices, LArialDuPosteEstLaLiberationSansVersion2) {
    // fonts-liberation2 wins over the older fonts-liberation for the same file names.
    EXPECT_TRUE(LocalisateurPolices().chemin(QStringLiteral("arial.ttf")).contains(QStringLiteral("liberation2")));
    // With no argument, the font is the regular Arial, read here from its Liberation equivalent.
    EXPECT_EQ(loadPdfFont()->famille(), QStringLiteral("Liberation Sans"));
}

// The legacy import as a shop meets it: an Access file written here, read by the real reader program
// through the import service (the password from its setting file, on standard input only), then
// imported into the test server.

#include "base_orvik.h"
#include "session_de_test.h"

#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/orvik/orvik_import_service.h"
#include "support/db/base_de_test.h"
#include "support/installation_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace accesstest;
using namespace orviktest;

namespace {

struct CasFichier {
    const char* nom;
    Format format;
    // Used both to write the file and to set up the service; left empty for the unprotected file.
    QString motDePasse;
    bool agile;
};
void PrintTo(const CasFichier& c, std::ostream* os) { *os << c.nom; }

// Takes the parameter through WithParamInterface because the database fixture already supplies the
// test base class. The same fixture then serves the plain TEST_F below, which has no parameter and
// must not call GetParam.
class LectureEtImport : public testsupport::BaseDeDonneesTest, public ::testing::WithParamInterface<CasFichier> {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it has to be
        // checked here before going on.
        if (IsSkipped()) return;
        ASSERT_TRUE(testsupport::ecrireFichierInstallation(R"({"mot_de_passe_defaut": "482915"})"));
        ASSERT_TRUE(dossier_.isValid());
    }
    void TearDown() override {
        // TearDown also runs after a failed or skipped test, so the installation file does not
        // leak into the next one.
        testsupport::effacerFichierInstallation();
        BaseDeDonneesTest::TearDown();
    }
    // Stores the password as base64 of its UTF-8 bytes, then gives the service the path of that
    // file and not the password. The file lies in dossier_, which lasts as long as the test.
    OrvikImportService service(const QString& motDePasse) {
        const QString fichier = dossier_.filePath(QStringLiteral("mot_de_passe"));
        OrvikImportService::enregistrerMotDePasse(QString::fromLatin1(motDePasse.toUtf8().toBase64()), fichier);
        return OrvikImportService(db(), session_, QStringLiteral(TOLVANE_ORVIK), fichier);
    }
    // Expected counts come from the same tables that were written to the file, so adding rows to
    // the sample base needs no change here.
    static int lignes(std::vector<Table>& base, const char* nom) {
        return int(table(base, QString::fromUtf8(nom)).lignes.size());
    }
    QTemporaryDir dossier_;
    SessionDeTest session_{1, {codeDroit(Droit::importTolvane)}};
};

TEST_P(LectureEtImport, LeFichierEstLuCompteEtImporte) {
    const CasFichier& c = GetParam();
    auto base = baseComplete();
    Options o;
    o.format = c.format;
    o.motDePasse = c.motDePasse;
    o.agile = c.agile;
    o.tours = 1000;
    // The extension follows the format, and the case name keeps the files of the different cases
    // apart.
    const QString chemin =
        ecrireFichier(QString::fromUtf8(c.nom) + (c.format == Format::Jet4 ? ".mdb" : ".accdb"), base, o);

    auto s = service(c.motDePasse);
    const ResultatAnalyse r = s.analyser(chemin);
    // The streamed message is evaluated just when the check fails, which is when erreur holds a
    // value, so the dereference is sound.
    ASSERT_FALSE(r.erreur.has_value()) << r.erreur->toStdString();
    ASSERT_TRUE(r.analyse.has_value());
    EXPECT_EQ(r.analyse->nbProduits, lignes(base, "T_tarif"));
    EXPECT_EQ(r.analyse->nbClients, lignes(base, "tblClient"));
    EXPECT_EQ(r.analyse->nbFournisseurs, lignes(base, "tblFournisseur"));
    EXPECT_EQ(r.analyse->nbVentes, lignes(base, "T_Operation"));
    EXPECT_EQ(r.analyse->nbArrets, lignes(base, "T_ArretC"));

    const OrvikImportResult fin = s.importer(r.analyse->donnees, OrvikImportOptions::tous(true));
    ASSERT_FALSE(fin.erreur.has_value()) << fin.erreur->toStdString();
    EXPECT_FALSE(fin.annule);
    EXPECT_GT(fin.totalInseres(), 0);
    // Looks the client up by its accented name: the text must survive the writer, the reader
    // program and the import, and be inserted exactly once.
    const DbResultat clients = db().query(QStringLiteral("SELECT COUNT(*) AS n FROM clients WHERE nom = :nom"),
                                          {{QStringLiteral("nom"), QStringLiteral("Maquis Étoile")}});
    ASSERT_EQ(clients.lignes.size(), 1);
    EXPECT_EQ(clients.lignes.first().entier(QStringLiteral("n")), 1);
}

// The two Ace12 cases share a password and differ in the agile flag alone.
INSTANTIATE_TEST_SUITE_P(Fichiers, LectureEtImport,
                         ::testing::Values(CasFichier{"mdb_sans_mot_de_passe", Format::Jet4, {}, false},
                                           CasFichier{"accdb_rc4", Format::Ace12, QStringLiteral("Orvik#2019"), false},
                                           CasFichier{"accdb_agile", Format::Ace12, QStringLiteral("Orvik#2019"),
                                                      true}),
                         [](const ::testing::TestParamInfo<CasFichier>& i) { return std::string(i.param.nom); });

// A wrong password in the setting: the user's words, nothing imported.
TEST_F(LectureEtImport, UnMauvaisMotDePasseEstDitEnFrancais) {
    Options o;
    o.format = Format::Ace12;
    o.motDePasse = QStringLiteral("Orvik#2019");
    o.tours = 1000;
    const QString chemin = ecrireFichier(QStringLiteral("protegee.accdb"), baseComplete(), o);
    // The file is well formed and its password known, so the mismatch with "autre" is what must
    // cause the error. No analysis may come back with it, since that is what importer takes its
    // data from.
    const ResultatAnalyse r = service(QStringLiteral("autre")).analyser(chemin);
    ASSERT_TRUE(r.erreur.has_value());
    EXPECT_EQ(*r.erreur, QStringLiteral("Mot de passe incorrect."));
    EXPECT_FALSE(r.analyse.has_value());
}

}  // namespace

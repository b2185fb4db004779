// The test files are checked with readers that are not ours: mdbtools' programs for the plain and
// encoded Jet files, and the mdb-reader package (when the test script installed it) for the stored
// password.

#include "base_orvik.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace accesstest;
using namespace orviktest;

namespace {

// Runs a program with a limit of 60 seconds (60000 ms) and returns its standard output. Standard
// error is not returned, so a caller that cares about failure passes a pointer for the exit code,
// as lireAvecMdbReader does.
QByteArray executer(const QString& programme, const QStringList& arguments, int* code = nullptr) {
    QProcess p;
    p.start(programme, arguments);
    p.waitForFinished(60000);
    if (code) *code = p.exitCode();
    return p.readAllStandardOutput();
}

// mdb-json prints one object per row, leaving out the empty values.
QList<QJsonObject> lignesJson(const QString& fichier, const QString& table) {
    QList<QJsonObject> lignes;
    // Blank pieces, such as the one split leaves after a final line break, are skipped. A line
    // that is not a JSON object still adds an empty object, so it shows up in the row count.
    for (const QByteArray& l : executer("mdb-json", {fichier, table}).split('\n'))
        if (!l.trimmed().isEmpty()) lignes << QJsonDocument::fromJson(l).object();
    return lignes;
}

// The small content most tests here share. T_Famille has a second row whose only value is NULL,
// and the one row of tblDepenses holds a date-time, text, currency, real, integer and memo value.
// Amounts are counted in ten-thousandths: Monnaie{6505000} is 6505000 / 10000 = 650.5, the figure
// read back through mdb-json.
std::vector<Table> petiteBase() {
    return {{"T_Famille", {{"Famille", Type::Texte}}, {{QString("Bières")}, {Valeur{}}}},
            {"tblDepenses",
             {{"Date", Type::DateHeure},
              {"N°Piece", Type::Texte},
              {"Montant", Type::Monnaie},
              {"Qté", Type::Reel},
              {"Id", Type::Entier},
              {"Note", Type::Memo}},
             {{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QString("P-001"), Monnaie{6505000}, 2.5, std::int32_t(-7),
               QString("à régler")}}}};
}

TEST(EcrivainAccess, LesTablesEtLeursColonnesSeLisentAvecMdbtools) {
    const QString f = ecrireFichier("petite.mdb", petiteBase());
    EXPECT_EQ(executer("mdb-ver", {f}).trimmed(), "JET4");
    const QList<QByteArray> tables = executer("mdb-tables", {"-1", f}).split('\n');
    EXPECT_TRUE(tables.contains("T_Famille") && tables.contains("tblDepenses"));
    const QString schema = QString::fromUtf8(executer("mdb-schema", {f}));
    EXPECT_TRUE(schema.contains("[N°Piece]")) << schema.toStdString();
    EXPECT_TRUE(schema.contains("[Qté]\t\t\tDouble")) << schema.toStdString();
    EXPECT_TRUE(schema.contains("[Montant]\t\t\tCurrency")) << schema.toStdString();
    EXPECT_TRUE(schema.contains("[Date]\t\t\tDateTime")) << schema.toStdString();

    const auto familles = lignesJson(f, "T_Famille");
    ASSERT_EQ(familles.size(), 2);
    EXPECT_EQ(familles[0].value("Famille").toString(), "Bières");
    EXPECT_FALSE(familles[1].contains("Famille"));  // NULL

    const auto depenses = lignesJson(f, "tblDepenses");
    ASSERT_EQ(depenses.size(), 1);
    EXPECT_EQ(depenses[0].value("N°Piece").toString(), "P-001");
    EXPECT_DOUBLE_EQ(depenses[0].value("Montant").toDouble(), 650.5);
    EXPECT_DOUBLE_EQ(depenses[0].value("Qté").toDouble(), 2.5);
    EXPECT_EQ(depenses[0].value("Id").toInt(), -7);
    EXPECT_EQ(depenses[0].value("Note").toString(), "à régler");
    EXPECT_TRUE(depenses[0].value("Date").toString().contains("14:07:09"));
}

TEST(EcrivainAccess, UneGrandeTableOccupePlusieursPages) {
    std::vector<Table> base{{"tblVenteB", {{"IdOperation", Type::Entier}, {"Désignation", Type::Texte}}, {}}};
    // The ids run from 0 to 4999 in writing order, so the last row read must be "Produit n° 4999".
    // The file has to exceed 20 * 4096 = 81920 bytes, which spreads it over many pages that must
    // all be followed to reach the count of 5000.
    for (int i = 0; i < 5000; ++i) base[0].lignes.push_back({std::int32_t(i), QString("Produit n° %1").arg(i)});
    const QString f = ecrireFichier("grande.mdb", base);
    EXPECT_GT(QFileInfo(f).size(), 20 * 4096);
    EXPECT_EQ(executer("mdb-count", {f, "tblVenteB"}).trimmed(), "5000");
    const auto lignes = lignesJson(f, "tblVenteB");
    ASSERT_EQ(lignes.size(), 5000);
    EXPECT_EQ(lignes.back().value("Désignation").toString(), "Produit n° 4999");
}

TEST(EcrivainAccess, LesNomsEnMinusculesRestentTelsQuels) {
    auto base = petiteBase();
    base[0].nom = "t_famille";
    base[0].colonnes[0].nom = "famille";
    const QString f = ecrireFichier("minuscules.mdb", base);
    EXPECT_TRUE(executer("mdb-tables", {"-1", f}).split('\n').contains("t_famille"));
    // value(0) gives an empty object when no row was read, so a failed read ends in a failed
    // comparison instead of an out-of-range access.
    EXPECT_EQ(lignesJson(f, "t_famille").value(0).value("famille").toString(), "Bières");
}

TEST(EcrivainAccess, LesPagesCodeesSeLisentAvecMdbtools) {
    Options o;
    o.motDePasse = "Orvik2019";
    o.cle = 0x5a3c9e17u;
    const QString codee = ecrireFichier("codee.mdb", petiteBase(), o);
    const QString claire = ecrireFichier("claire.mdb", petiteBase());
    // Encoded pages differ from the plain file byte for byte, and read back the same.
    QFile a(codee), b(claire);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // mid(4096 * 2, 4096) is the third page, bytes 8192 to 12287. If the key had no effect, both
    // files would be equal there and the reads below would prove nothing about coded pages.
    EXPECT_NE(a.readAll().mid(4096 * 2, 4096), b.readAll().mid(4096 * 2, 4096));
    // lignesJson passes no password, so this covers the decoding of pages and not the password
    // check. Two empty lists would also compare equal; the next line asks for an actual value from
    // the coded file.
    EXPECT_EQ(lignesJson(codee, "tblDepenses"), lignesJson(claire, "tblDepenses"));
    EXPECT_EQ(lignesJson(codee, "T_Famille").value(0).value("Famille").toString(), "Bières");
}

TEST(EcrivainAccess, UneBaseAccdbSeLitAvecMdbtools) {
    Options o;
    o.format = Format::Ace12;
    const QString f = ecrireFichier("petite.accdb", petiteBase(), o);
    EXPECT_EQ(executer("mdb-ver", {f}).trimmed(), "ACE12");
    EXPECT_EQ(lignesJson(f, "tblDepenses"), lignesJson(ecrireFichier("petite.mdb", petiteBase()), "tblDepenses"));
}

// Runs the Node script with the mdb-reader location, the file and, when not empty, the password,
// then parses what it prints. A wrong exit code is recorded with EXPECT and the test goes on;
// output that is not a JSON object comes back as an empty object. Callers check TOLVANE_MDB_READER
// first and skip when it is empty.
QJsonObject lireAvecMdbReader(const QString& fichier, const QString& motDePasse = {}, int codeAttendu = 0) {
    int code = -1;
    QStringList arguments{QStringLiteral(TOLVANE_ORVIK_TESTS) + "/lire_mdb_reader.mjs",
                          QString::fromUtf8(qgetenv("TOLVANE_MDB_READER")), fichier};
    if (!motDePasse.isEmpty()) arguments << motDePasse;
    const QByteArray sortie = executer("node", arguments, &code);
    EXPECT_EQ(code, codeAttendu) << sortie.toStdString();
    return QJsonDocument::fromJson(sortie).object();
}

// The password and the data as mdb-reader finds them.
TEST(EcrivainAccess, MdbReaderLitLeMotDePasseEtLesDonnees) {
    const QByteArray dossier = qgetenv("TOLVANE_MDB_READER");
    if (dossier.isEmpty()) GTEST_SKIP() << "mdb-reader n'est pas installé (TOLVANE_MDB_READER)";
    Options o;
    o.motDePasse = "Fût-2019";
    o.cle = 0x01020304u;
    const QString f = ecrireFichier("mdbreader.mdb", petiteBase(), o);
    const QJsonObject doc = lireAvecMdbReader(f);
    // The script was given no password, so this value was read out of the file itself.
    EXPECT_EQ(doc.value("motDePasse").toString(), "Fût-2019");
    const QJsonArray depenses = doc.value("tables").toObject().value("tblDepenses").toArray();
    ASSERT_EQ(depenses.size(), 1);
    EXPECT_EQ(depenses[0].toObject().value("N°Piece").toString(), "P-001");
    EXPECT_EQ(depenses[0].toObject().value("Note").toString(), "à régler");
    const QJsonArray familles = doc.value("tables").toObject().value("T_Famille").toArray();
    ASSERT_EQ(familles.size(), 2);
    // isNull is true for an explicit JSON null and false for an absent key, so mdb-reader must
    // return the column with null, where mdb-json left it out.
    EXPECT_TRUE(familles[1].toObject().value("Famille").isNull());
}

TEST(EcrivainAccess, MdbReaderLitUneBaseAccdb) {
    if (qgetenv("TOLVANE_MDB_READER").isEmpty()) GTEST_SKIP() << "mdb-reader n'est pas installé (TOLVANE_MDB_READER)";
    Options o;
    o.format = Format::Ace12;
    const QJsonObject doc = lireAvecMdbReader(ecrireFichier("mdbreader.accdb", petiteBase(), o));
    const QJsonObject depense = doc.value("tables").toObject().value("tblDepenses").toArray().at(0).toObject();
    EXPECT_EQ(depense.value("N°Piece").toString(), "P-001");
    EXPECT_EQ(depense.value("Qté").toDouble(), 2.5);
    // The clock time written, 14:07:09, comes back as is under the Z suffix: no time zone shift is
    // expected.
    EXPECT_EQ(depense.value("Date").toString(), "2024-03-05T14:07:09.000Z");
}

// An encrypted .accdb (RC4 CryptoAPI) opens in mdb-reader with its password, and only with it.
class AccdbProtegees : public testing::TestWithParam<bool> {};

TEST_P(AccdbProtegees, MdbReaderDechiffreUneBaseAccdbProtegee) {
    if (qgetenv("TOLVANE_MDB_READER").isEmpty()) GTEST_SKIP() << "mdb-reader n'est pas installé (TOLVANE_MDB_READER)";
    Options o;
    o.format = Format::Ace12;
    o.motDePasse = QString::fromUtf8("Fût 2019");
    // One body covers both kinds of encryption: true asks the writer for the agile one, false for
    // RC4 CryptoAPI.
    o.agile = GetParam();
    const QString f = ecrireFichier("chiffree.accdb", petiteBase(), o);
    const QJsonObject doc = lireAvecMdbReader(f, o.motDePasse);
    const QJsonObject depense = doc.value("tables").toObject().value("tblDepenses").toArray().at(0).toObject();
    EXPECT_EQ(depense.value("N°Piece").toString(), "P-001");
    EXPECT_EQ(depense.value("Note").toString(), "à régler");
    EXPECT_EQ(doc.value("tables").toObject().value("T_Famille").toArray().size(), 2);
    // Only the case of the first letter differs. The call itself checks for exit code 1, so its
    // result is not needed.
    lireAvecMdbReader(f, "fût 2019", 1);
    // Encrypted pages are not readable without the key.
    EXPECT_TRUE(lignesJson(f, "tblDepenses").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cas, AccdbProtegees, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "agile" : "rc4_cryptoapi"; });

}  // namespace

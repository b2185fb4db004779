// The CSV as the export writes it and the import reads it back.

#include "services/donnees/export_service.h"
#include "services/donnees/import_service.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

namespace {

// One table row for the text suites below. The input is optional because vNum and vDate accept a
// missing value, which differs from an empty string.
struct CasTexte {
    const char* nom;
    std::optional<QString> entree;
    QString attendu;
};
// Google Test prints a failing parameter through this operator, found because it sits in the same
// namespace as the type. Without it the report would show raw bytes.
std::ostream& operator<<(std::ostream& o, const CasTexte& c) { return o << c.nom; }
// The name becomes part of the test's name, so within one suite it must be unique and made of
// ASCII letters, digits and underscores.
std::string nomCas(const testing::TestParamInfo<CasTexte>& i) { return i.param.nom; }

class Quoter : public testing::TestWithParam<CasTexte> {};
// The input is dereferenced unchecked, so each case here needs a value; "vide" passes an empty
// QString, not std::nullopt.
TEST_P(Quoter, SeulementCeQuiLeDemande) { EXPECT_EQ(ExportService::quoter(*GetParam().entree), GetParam().attendu); }
// A semicolon, a quote, a line feed or a lone carriage return brings the quotes on; outer spaces
// do not. Inner quotes are doubled: dit "oui" becomes "dit ""oui""".
INSTANTIATE_TEST_SUITE_P(
    Export, Quoter,
    testing::Values(CasTexte{"simple", QStringLiteral("Bar du Port"), QStringLiteral("Bar du Port")},
                    CasTexte{"vide", QString(), QString()},
                    CasTexte{"point_virgule", QStringLiteral("Awa; fille"), QStringLiteral("\"Awa; fille\"")},
                    CasTexte{"guillemets", QStringLiteral("dit \"oui\""), QStringLiteral("\"dit \"\"oui\"\"\"")},
                    CasTexte{"saut_de_ligne", QStringLiteral("ligne 1\nligne 2"),
                             QStringLiteral("\"ligne 1\nligne 2\"")},
                    CasTexte{"retour_chariot_seul", QStringLiteral("a\rb"), QStringLiteral("\"a\rb\"")},
                    CasTexte{"espaces_gardes", QStringLiteral("  x "), QStringLiteral("  x ")}),
    nomCas);

// A text cell that a spreadsheet would run as a formula gets one leading apostrophe, and the import
// takes exactly that one away again.
class Formule : public testing::TestWithParam<CasTexte> {};
TEST_P(Formule, ApostropheDevantEtRelueALIdentique) {
    const QString texte = *GetParam().entree;
    const QString cellule = ExportService::texteSansFormule(texte);
    EXPECT_EQ(cellule, GetParam().attendu);
    // Through the file: the cell as written, split and read back by the import's rules.
    const QByteArray csv = "Nom;Solde\n" + ExportService::csvLigne({cellule, QStringLiteral("-2500")}).toUtf8() + "\n";
    // csvLigne quotes the cells that hold a semicolon or a carriage return, so they stay inside
    // one record. In the "vide" case the line is ";-2500", which the second column keeps from
    // being skipped as blank.
    const auto e = ImportService::lireCsv(csv);
    ASSERT_EQ(e.size(), 1);
    // The text must match exactly, so for "\t=1" the apostrophe has to come off after any
    // trimming; the other way round the leading tab would be lost.
    EXPECT_EQ(ImportService::col(e.first(), {QStringLiteral("Nom")}), texte);
    // The amount goes in without texteSansFormule: its leading minus gets no apostrophe, and num
    // can read it as a number.
    EXPECT_EQ(ImportService::num(ImportService::col(e.first(), {QStringLiteral("Solde")})), QStringLiteral("-2500"));
}
// What decides is the first character after any leading apostrophes. "'=1" gets a second one,
// because the import takes one away and would otherwise eat the user's own. "'Chez Awa'" and "''"
// have no formula sign behind the apostrophes and stay as they are in both directions.
INSTANTIATE_TEST_SUITE_P(
    Export, Formule,
    testing::Values(CasTexte{"egal", QStringLiteral("=HYPERLINK(\"http://x\";\"y\")"),
                             QStringLiteral("'=HYPERLINK(\"http://x\";\"y\")")},
                    CasTexte{"plus", QStringLiteral("+221 77 000"), QStringLiteral("'+221 77 000")},
                    CasTexte{"moins", QStringLiteral("-2+3"), QStringLiteral("'-2+3")},
                    CasTexte{"arobase", QStringLiteral("@SOMME(A1)"), QStringLiteral("'@SOMME(A1)")},
                    CasTexte{"tabulation", QStringLiteral("\t=1"), QStringLiteral("'\t=1")},
                    CasTexte{"retour_chariot", QStringLiteral("\r=1"), QStringLiteral("'\r=1")},
                    CasTexte{"apostrophe_devant_formule", QStringLiteral("'=1"), QStringLiteral("''=1")},
                    CasTexte{"deux_apostrophes", QStringLiteral("''@x"), QStringLiteral("'''@x")},
                    CasTexte{"apostrophe_seule", QStringLiteral("'Chez Awa'"), QStringLiteral("'Chez Awa'")},
                    CasTexte{"signe_au_milieu", QStringLiteral("Awa = Diallo"), QStringLiteral("Awa = Diallo")},
                    CasTexte{"apostrophes_seules", QStringLiteral("''"), QStringLiteral("''")},
                    CasTexte{"vide", QString(), QString()}),
    nomCas);

class Nombre : public testing::TestWithParam<CasTexte> {};
TEST_P(Nombre, EntierSansVirguleSinonDeuxDecimales) {
    // The optional is passed whole, since a missing number is a case of its own and gives an empty
    // cell.
    EXPECT_EQ(ExportService::vNum(GetParam().entree), GetParam().attendu);
    // The import reads back the value the export wrote.
    if (!GetParam().attendu.isEmpty()) {
        // Compared as doubles because the digits may differ: "12.5" is written "12,50". The test
        // on the expected text also guards the dereference, as the null case expects an empty one.
        EXPECT_EQ(ImportService::num(ExportService::vNum(GetParam().entree)).toDouble(), GetParam().entree->toDouble());
    }
}
// Two decimals are a minimum and not a rounding: 12.5 becomes "12,50" but 12.125 keeps all three.
// A zero fraction disappears, negative zero loses its sign, and text that is no number gives an
// empty cell. The "grand" value does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Export, Nombre,
    testing::Values(CasTexte{"zero", QStringLiteral("0.00"), QStringLiteral("0")},
                    CasTexte{"un_chiffre", QStringLiteral("12.5"), QStringLiteral("12,50")},
                    CasTexte{"negatif_entier", QStringLiteral("-3.000"), QStringLiteral("-3")},
                    CasTexte{"moins_zero", QStringLiteral("-0.00"), QStringLiteral("0")},
                    CasTexte{"centimes", QStringLiteral("1500.50"), QStringLiteral("1500,50")},
                    CasTexte{"entier", QStringLiteral("1500"), QStringLiteral("1500")},
                    CasTexte{"grand", QStringLiteral("123456789012.00"), QStringLiteral("123456789012")},
                    CasTexte{"trois_decimales", QStringLiteral("12.125"), QStringLiteral("12,125")},
                    CasTexte{"null", std::nullopt, QString()}, CasTexte{"texte", QStringLiteral("abc"), QString()},
                    CasTexte{"vide", QString(), QString()}),
    nomCas);

class Date : public testing::TestWithParam<CasTexte> {};
TEST_P(Date, JourOuJourEtHeure) { EXPECT_EQ(ExportService::vDate(GetParam().entree), GetParam().attendu); }
// Seconds are dropped, not rounded: 14:07:33 gives 14:07. Text that is no date comes back
// untouched, outer spaces included, so the export loses nothing.
INSTANTIATE_TEST_SUITE_P(
    Export, Date,
    testing::Values(CasTexte{"date_heure", QStringLiteral("2024-03-05 14:07:33"), QStringLiteral("05/03/2024 14:07")},
                    CasTexte{"date", QStringLiteral("2024-03-05"), QStringLiteral("05/03/2024")},
                    CasTexte{"pas_une_date", QStringLiteral(" bientôt "), QStringLiteral(" bientôt ")},
                    CasTexte{"vide", QString(), QString()}, CasTexte{"null", std::nullopt, QString()}),
    nomCas);

TEST(Export, DrapeauOuiSeulementPourUn) {
    EXPECT_EQ(ExportService::vDrapeau(QStringLiteral("1")), QStringLiteral("Oui"));
    EXPECT_EQ(ExportService::vDrapeau(QStringLiteral("0")), QStringLiteral("Non"));
    EXPECT_EQ(ExportService::vDrapeau(std::nullopt), QStringLiteral("Non"));
}

TEST(Export, NomsDeFichiers) {
    // The 59 seconds show that the time in the name is cut to the minute: 10:30:59 gives 1030, not
    // 1031.
    const QDateTime moment(QDate(2024, 3, 15), QTime(10, 30, 59));
    const QDate jour = moment.date();
    // The result of typeVentes is the type given to nomFichier, hence three dates in the name: the
    // start, the end, then the moment of the export.
    EXPECT_EQ(ExportService::nomFichier(ExportService::typeVentes(QDate(2024, 3, 1), QDate(2024, 3, 15), jour), moment),
              QStringLiteral("ventes_2024-03-01_au_2024-03-15_2024-03-15_1030.csv"));
    // A missing end is replaced by the day passed in, so the name still tells which period was
    // covered.
    EXPECT_EQ(ExportService::typeVentes(QDate(2024, 3, 1), std::nullopt, jour),
              QStringLiteral("ventes_2024-03-01_au_2024-03-15"));
    EXPECT_EQ(ExportService::typeVentes(std::nullopt, std::nullopt, jour), QStringLiteral("ventes_tout"));
    EXPECT_EQ(ExportService::nomFichier(QStringLiteral("clients"), moment),
              QStringLiteral("clients_2024-03-15_1030.csv"));
}

// One record as text and the fields expected from it.
struct CasSplit {
    const char* nom;
    QString ligne;
    QStringList champs;
};
std::ostream& operator<<(std::ostream& o, const CasSplit& c) { return o << c.nom; }

class Split : public testing::TestWithParam<CasSplit> {};
// splitLigne takes a single record, line feeds in quotes included; cutting a file into records is
// checked through lireCsv further down.
TEST_P(Split, Champs) { EXPECT_EQ(ImportService::splitLigne(GetParam().ligne), GetParam().champs); }
// An empty line is one empty field, and a trailing semicolon opens another. In """" the outer pair
// delimits and the inner pair stands for one quote. Quotes in the middle of a field vanish but
// still shield the semicolon between them: ab"c;d"e gives abc;de.
INSTANTIATE_TEST_SUITE_P(
    Import, Split,
    testing::Values(CasSplit{"simple", QStringLiteral("a;b;c"), {"a", "b", "c"}}, CasSplit{"vide", QString(), {""}},
                    CasSplit{"fin_point_virgule", QStringLiteral("a;"), {"a", ""}},
                    CasSplit{"non_taille", QStringLiteral(" a ; b"), {" a ", " b"}},
                    CasSplit{"quote", QStringLiteral("\"x;y\";z"), {"x;y", "z"}},
                    CasSplit{"guillemet_double", QStringLiteral("\"dit \"\"oui\"\"\";2"), {"dit \"oui\"", "2"}},
                    CasSplit{"guillemet_seul", QStringLiteral("\"\"\"\""), {"\""}},
                    CasSplit{"guillemets_au_milieu", QStringLiteral("ab\"c;d\"e;f"), {"abc;de", "f"}},
                    CasSplit{"saut_de_ligne_quote", QStringLiteral("\"l1\nl2\";x"), {"l1\nl2", "x"}}),
    [](const testing::TestParamInfo<CasSplit>& i) { return std::string(i.param.nom); });

TEST(Import, CsvLuStrictement) {
    // BOM dropped, CRLF and LF, blank lines skipped, headers trimmed, short lines padded, extra fields
    // dropped, the later of two equal headers wins.
    const QByteArray csv =
        "\xEF\xBB\xBFNom ;Prénom;X;X\r\n"
        "Awa;Diallo;1;2\r\n"
        "\r\n"
        "   \n"
        "Ali\n"
        "Moussa;K;3;4;5\n";
    const auto e = ImportService::lireCsv(csv);
    // Of the five lines after the header, the empty one and the one made of spaces are dropped.
    ASSERT_EQ(e.size(), 3);
    // This lookup also checks the BOM: left in place, it would be part of the first header and
    // "Nom" would not be found.
    EXPECT_EQ(e[0].value("Nom"), "Awa");
    EXPECT_EQ(e[0].value("X"), "2");
    EXPECT_EQ(e[1].value("Nom"), "Ali");
    // The key must exist: value() alone gives the same empty string for a missing column as for a
    // padded one.
    EXPECT_TRUE(e[1].contains("Prénom"));
    EXPECT_EQ(e[1].value("Prénom"), "");
    // The four headers take the first four fields, so "4" lands in the second X and "5" has no
    // column.
    EXPECT_EQ(e[2].value("X"), "4");
}

TEST(Import, ChampQuoteSurPlusieursLignesResteUnEnregistrement) {
    const QByteArray csv = "Nom;Notes\nBrasserie;\"ligne 1\nligne 2; avec \"\"guillemets\"\"\"\nDepot;rien\n";
    const auto e = ImportService::lireCsv(csv);
    ASSERT_EQ(e.size(), 2);
    // The line feed and the semicolon inside the quotes are kept as data, and each doubled quote
    // is read as one.
    EXPECT_EQ(e[0].value("Notes"), "ligne 1\nligne 2; avec \"guillemets\"");
    EXPECT_EQ(e[1].value("Nom"), "Depot");
}

TEST(Import, GuillemetJamaisFermeNAvalePasLaSuite) {
    // An inch mark inside a field opens nothing; an opening quote never closed keeps its lines apart.
    const QByteArray csv = "Nom;Notes\nTuyau 5\" pouces;a\n\"Bar;b\nDepot;c\n";
    const auto e = ImportService::lireCsv(csv);
    ASSERT_EQ(e.size(), 3);
    // Finding the last line as its own record shows that neither stray quote above swallowed what
    // followed.
    EXPECT_EQ(e[2].value("Nom"), "Depot");
}

TEST(Import, MoinsDeDeuxLignesAucunEnregistrement) {
    EXPECT_TRUE(ImportService::lireCsv("").isEmpty());
    EXPECT_TRUE(ImportService::lireCsv("Nom;Prénom\n").isEmpty());
}

TEST(Import, Latin1RefuseEnEntier) {
    // The literal is cut before "dicte" because a hex escape takes as many hex digits as follow,
    // and d is one.
    const QByteArray latin1 =
        "Nom;Prénom\nB\xe9"
        "n\xe9"
        "dicte;Ao\xfb"
        "t\n";
    // In UTF-8 the byte E9 must be followed by two continuation bytes, and here an n follows. The
    // import throws and returns no partly decoded record.
    EXPECT_THROW(ImportService::lireCsv(latin1), ErreurMetier);
}

TEST(Import, EntetesExactes) {
    const auto e = ImportService::lireCsv("nom ;NOM;Telephone;Téléphone\nAwa;X;111;  \n").first();
    // Names are tried in the order given. "Nom" matches no header, then "nom" does, its trailing
    // space having been trimmed from the header; the "NOM" column is never taken.
    EXPECT_EQ(ImportService::col(e, {"Nom", "nom"}), "Awa");
    // Capitals and a missing accent match nothing; an empty value passes to the next header.
    EXPECT_EQ(ImportService::col(e, {"Telephone ", "Téléphone"}), "");
    // The "Téléphone" cell holds two spaces, which count as empty, so the search moves on to
    // "Telephone".
    EXPECT_EQ(ImportService::col(e, {"Téléphone", "Telephone"}), "111");
    EXPECT_EQ(ImportService::colOr(e, {"Type", "type_client"}, "normal"), "normal");
}

class Num : public testing::TestWithParam<CasTexte> {};
TEST_P(Num, Decimal) { EXPECT_EQ(ImportService::num(*GetParam().entree), GetParam().attendu); }
// The result is decimal text, so "1500.50" keeps its last zero, while the exponent is written out
// and ".5" gains its leading zero. A thousands space makes the whole text unreadable: "1 500"
// gives "0", not 1 or 1500, just like an empty cell.
INSTANTIATE_TEST_SUITE_P(Import, Num,
                         testing::Values(CasTexte{"vide", QString(), QStringLiteral("0")},
                                         CasTexte{"virgule", QStringLiteral("1,5"), QStringLiteral("1.5")},
                                         CasTexte{"point", QStringLiteral("1500.50"), QStringLiteral("1500.50")},
                                         CasTexte{"negatif", QStringLiteral("-250"), QStringLiteral("-250")},
                                         CasTexte{"espace_milliers", QStringLiteral("1 500"), QStringLiteral("0")},
                                         CasTexte{"texte", QStringLiteral("douze"), QStringLiteral("0")},
                                         CasTexte{"exposant", QStringLiteral("1.5e3"), QStringLiteral("1500")},
                                         CasTexte{"point_initial", QStringLiteral(".5"), QStringLiteral("0.5")}),
                         nomCas);

// An empty id means the text must be refused.
struct CasId {
    const char* texte;
    std::optional<qint64> id;
};
class ParseId : public testing::TestWithParam<CasId> {};
TEST_P(ParseId, EntierAuMoinsUn) {
    EXPECT_EQ(ImportService::parseId(QString::fromUtf8(GetParam().texte)), GetParam().id);
}
// Only whole numbers from 1 up pass; zero, negatives, fractions, words and empty text all give no
// id.
INSTANTIATE_TEST_SUITE_P(Import, ParseId,
                         testing::Values(CasId{"12", 12}, CasId{"1", 1}, CasId{"0", std::nullopt},
                                         CasId{"-4", std::nullopt}, CasId{"12.5", std::nullopt},
                                         CasId{"abc", std::nullopt}, CasId{"", std::nullopt}),
                         [](const testing::TestParamInfo<CasId>& i) {
                             // Texts such as "-4", "12.5" or "" cannot serve as test names, so the
                             // name is made from the index and the text together.
                             return testsupport::nomDeCas(i.index, i.param.texte);
                         });

}  // namespace

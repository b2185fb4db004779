// Workbooks read from their first sheet, found through the relationships, within the size limits.

#include "../support/classeurs.h"
#include "platform/xlsx/classeur_xlsx.h"
#include "services/donnees/import_service.h"

#include <QTemporaryDir>

#include <tuple>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Fixture shared by the tests below. Google Test builds a new one for each test, so each writes
// into its own temporary directory and the workbooks never meet.
class Classeur : public testing::Test {
protected:
    QString chemin(const char* nom) const { return dossier.filePath(QString::fromLatin1(nom)); }
    QTemporaryDir dossier;
    // The first sheet has a header with a trailing space, two real records, a row without cells
    // and a row whose one cell is blank text. The second sheet also has a "Nom" column, so reading
    // the wrong sheet gives a visible wrong record rather than an error.
    const QList<Feuille> deuxFeuilles = {
        {QStringLiteral("Clients"),
         {{QStringLiteral("Nom "), QStringLiteral("Téléphone"), QStringLiteral("Solde")},
          {QStringLiteral("  Awa Diallo "), QStringLiteral("770000000"), 1500.5},
          {},
          {std::monostate{}, QStringLiteral("  "), std::monostate{}},
          {QStringLiteral("Ali"), std::monostate{}, 0.1 + 0.2}}},
        {QStringLiteral("Autre"), {{QStringLiteral("Nom")}, {QStringLiteral("ne doit pas être lu")}}},
    };
};

TEST_F(Classeur, PremiereFeuilleParSesRelationsMemeRangeeSousUnAutreNom) {
    for (const bool enLigne : {false, true}) {
        SCOPED_TRACE(enLigne ? "chaînes en ligne" : "chaînes partagées");
        const QString c = chemin(enLigne ? "en_ligne.XLSX" : "partagees.xlsx");
        ASSERT_TRUE(ecrireClasseur(c, deuxFeuilles, enLigne));
        // Only the part names and relationships change; "Clients" stays first in the workbook, so
        // opening sheet1.xml by name would read "Autre".
        ASSERT_TRUE(permuterFeuilles(c));
        const auto e = ImportService::lireFichier(c);
        ASSERT_EQ(e.size(), 2) << "the empty rows are skipped";
        EXPECT_EQ(e[0].value("Nom"), "Awa Diallo");
        EXPECT_EQ(e[0].value("Téléphone"), "770000000");
        EXPECT_EQ(e[0].value("Solde"), "1500.5");
        EXPECT_EQ(e[1].value("Nom"), "Ali");
        EXPECT_EQ(e[1].value("Téléphone"), "");
        // As a double, 0.1 + 0.2 is 0.30000000000000004, so the text must be rounded on its way
        // from the workbook to the record.
        EXPECT_EQ(e[1].value("Solde"), "0.3") << "the digits a spreadsheet shows";
    }
}

TEST_F(Classeur, CellulesPlaceesParLeurReference) {
    const QString c = chemin("trous.xlsx");
    // ecrireClasseur writes nothing for a monostate cell, so the file holds only A1, C1 and C2. A
    // reader that appended cells as they came would put "C" in the second column.
    ASSERT_TRUE(ecrireClasseur(c, {{QStringLiteral("F"),
                                    {{QStringLiteral("A"), std::monostate{}, QStringLiteral("C")},
                                     {std::monostate{}, std::monostate{}, 3.0}}}}));
    const auto lignes = xlsx::lirePremiereFeuille(c);
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0].cellules, (QStringList{"A", "", "C"}));
    EXPECT_EQ(lignes[1].numero, 2);
    EXPECT_EQ(lignes[1].cellules, (QStringList{"", "", "3"}));
    // Letters count in base 26 from A = 1, then one is taken off: AB is 1 * 26 + 2 = 28, so index
    // 27. A reference without letters gives -1.
    EXPECT_EQ(xlsx::colonneDeReference(u"AB12"), 27);
    EXPECT_EQ(xlsx::colonneDeReference(u"12"), -1);
}

TEST_F(Classeur, FeuilleSansLignesAucunEnregistrement) {
    const QString c = chemin("vide.xlsx");
    ASSERT_TRUE(ecrireClasseur(c, {{QStringLiteral("Vide"), {}}}));
    EXPECT_TRUE(ImportService::lireFichier(c).isEmpty());
}

TEST_F(Classeur, DeclarationDeTypeRefusee) {
    const QString c = chemin("dtd.xlsx");
    ASSERT_TRUE(ecrireClasseur(c, deuxFeuilles));
    // The entity expands to only 5 * 10 = 50 characters, so the refusal has to come from the
    // declaration itself and not from a size limit.
    const QByteArray bombe =
        "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&b;</t></si></sst>";
    ASSERT_TRUE(remplacerParties(c, {{QStringLiteral("xl/sharedStrings.xml"), bombe}}));
    // Caught by hand because the message matters: another ClasseurIllisible, such as one for a
    // damaged part, would not prove the point.
    try {
        xlsx::lirePremiereFeuille(c);
        FAIL() << "a DTD must be refused";
    } catch (const xlsx::ClasseurIllisible& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("déclaration de type"))) << e.message().toStdString();
    }
}

TEST_F(Classeur, LimitesDeTaille) {
    const QString c = chemin("gros.xlsx");
    ASSERT_TRUE(ecrireClasseur(c, deuxFeuilles));
    xlsx::Limites petite;
    petite.taillePartie = 200;
    EXPECT_THROW(xlsx::lirePremiereFeuille(c, petite), xlsx::ClasseurIllisible);
    xlsx::Limites fichier;
    fichier.tailleFichier = 100;
    EXPECT_THROW(xlsx::lirePremiereFeuille(c, fichier), xlsx::ClasseurIllisible);
    // The same file passes with the default limits, which ties both refusals above to the lowered
    // values.
    EXPECT_NO_THROW(xlsx::lirePremiereFeuille(c));
}

// The cells the reader holds are counted as it fills each row up to its last cell: 3 + 3 + 2 + 3 here,
// the empty row holding none.
TEST_F(Classeur, LimitesDeCellulesEtDeLargeur) {
    const QString c = chemin("cellules.xlsx");
    ASSERT_TRUE(ecrireClasseur(c, deuxFeuilles));
    const auto lire = [&](int colonnes, qint64 cellules) {
        xlsx::Limites l;
        l.colonnes = colonnes;
        l.cellules = cellules;
        return xlsx::lirePremiereFeuille(c, l);
    };
    // Both limits are inclusive: 3 columns and 11 cells still pass. Four rows come back because
    // the blank text row is kept at this level; lireFichier is what skips it.
    EXPECT_EQ(lire(3, 11).size(), 4);
    for (const auto& [colonnes, cellules, motif] :
         {std::tuple{3, qint64(10), "la feuille a trop de cellules (10 au plus)"},
          std::tuple{2, qint64(11), "la feuille a trop de colonnes (ligne 1 : 2 au plus)"}}) {
        try {
            lire(colonnes, cellules);
            ADD_FAILURE() << motif;
        } catch (const xlsx::ClasseurIllisible& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(motif));
        }
    }
}

TEST_F(Classeur, PasUnClasseur) {
    const QString c = chemin("faux.xlsx");
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Nom;Prénom\nAwa;Diallo\n");
    // Closing flushes the buffered text, so the import sees the whole content. It would be good
    // CSV, yet under an .xlsx name it must be refused.
    f.close();
    EXPECT_THROW(ImportService::lireFichier(c), ErreurMetier);
    EXPECT_THROW(ImportService::lireFichier(chemin("absent.xlsx")), ErreurMetier);
}

}  // namespace

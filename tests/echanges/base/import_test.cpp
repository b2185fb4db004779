// Files read back into the database: round trips of the exported lists, records skipped and
// reported, rights.

#include "../support/classeurs.h"
#include "echanges_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Checks what the import service writes from CSV files and workbooks, and how it counts and
// reports the records it leaves out. A test fills tables through SQL or writes a file, runs an
// importer, then compares two things: the ImportResult (inserted, skipped, error messages) and the
// rows read back from the database. A record with a taken id or no name counts as skipped without
// a message, whereas a refused record gives a message naming its line and is not counted as
// skipped. The fixed totals rely on tables that start empty for each test.
class Import : public EchangesTest {};

// These three queries take a snapshot before the export and again after the import. Sorting by id
// lets the two lists be compared row by row, and selecting the id makes a renumbered record show
// up as a difference. The balance is not selected here, so comparing client snapshots says nothing
// about it.
const QString kClients =
    QStringLiteral("SELECT id, nom, prenom, telephone, adresse, type_client FROM clients ORDER BY id");
const QString kFournisseurs =
    QStringLiteral("SELECT id, nom, contact, telephone, email, adresse, notes FROM fournisseurs ORDER BY id");
const QString kProduits = QStringLiteral(
    "SELECT id, nom, reference, categorie, unite, prix_achat, stock_actuel, "
    "stock_minimum, pv_standard, pv_special3 FROM tarifs ORDER BY id");

// The values are picked to strain the CSV quoting: separators, doubled quotes, LF and CRLF inside
// a field, plus NULLs, a three-decimal stock and a negative one. The ids start at 3 and leave
// gaps, so an import that numbered the records itself would not match the snapshot.
TEST_F(Import, AllerRetourDeChaqueListeDansUneBaseVide) {
    sql("INSERT INTO clients (id, nom, prenom, telephone, adresse, type_client) VALUES "
        "(3, 'Diallo; fils', 'Awa \"la grande\"', '77 000', 'Rue 1\nporte bleue', 'standard'),"
        "(9, 'Bâ', '', '', '', 'ordinaire')");
    sql("INSERT INTO fournisseurs (id, nom, contact, telephone, email, adresse, notes) VALUES "
        "(4, 'Brasserie', 'Jean', NULL, 'b@x.sn', NULL, 'Livre le \"lundi\";\nappeler avant\r\nsinon rien'),"
        "(6, 'Aqua', NULL, '78', NULL, 'Zone; B', NULL)");
    sql("INSERT INTO tarifs (id, nom, reference, categorie, unite, prix_achat, stock_actuel, stock_minimum, "
        "pv_standard, pv_special3) VALUES "
        "(5, 'Flag 65cl', 'R;1', 'Bières', 'bouteille', 1500.50, 12.125, 6, 2000, 1800),"
        "(8, 'Glace \"pilée\"', NULL, NULL, 'kg', 0, -3, 0, 250, 0)");
    // The snapshots must be taken before the deletes below, since they are the only record of what
    // the tables held.
    const QStringList clients = lignes(kClients), fournisseurs = lignes(kFournisseurs), produits = lignes(kProduits);

    ExportService e = exporteur();
    const auto fc = e.exporterClients(), ff = e.exporterFournisseurs(), fp = e.exporterStock();
    ASSERT_TRUE(fc && ff && fp);
    sql("DELETE FROM clients");
    sql("DELETE FROM fournisseurs");
    sql("DELETE FROM tarifs");

    ImportService i = importeur();
    // One pass checks the three importers, because each table was given exactly two records. Their
    // order in the braces is also the order in which they run.
    for (const ImportResult& r : {i.importerClients(*fc), i.importerFournisseurs(*ff), i.importerProduits(*fp)}) {
        EXPECT_EQ(r.inseres, 2);
        EXPECT_EQ(r.ignores, 0);
        EXPECT_TRUE(r.erreurs.isEmpty()) << r.erreurs.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(lignes(kClients), clients);
    EXPECT_EQ(lignes(kFournisseurs), fournisseurs);
    EXPECT_EQ(lignes(kProduits), produits);

    // Imported again with their ids: every record is skipped.
    const ImportResult encore = i.importerClients(*fc);
    EXPECT_EQ(encore.inseres, 0);
    EXPECT_EQ(encore.ignores, 2);
    EXPECT_EQ(compter(QStringLiteral("clients")), 2);
}

// Names a spreadsheet would run as formulas leave as text and come back as they were; a negative
// balance stays a number.
TEST_F(Import, FormulesNeutraliseesEtRelues) {
    // In SQL the tripled quote opens the string and then stands for one apostrophe, so client 4 is
    // really named '=1. That name already looks like a neutralised formula and must not lose its
    // own apostrophe on the way back.
    sql("INSERT INTO clients (id, nom, prenom, telephone, adresse, type_client, solde) VALUES "
        "(3, '=HYPERLINK(\"http://x\";\"clic\")', '@Awa', '+221 77 000', '-Rue 1', 'standard', -2500),"
        "(4, '''=1', 'Ali', '', 'a\rb', 'standard', 0)");
    const QStringList avant = lignes(kClients);
    const auto fichier = exporteur().exporterClients();
    ASSERT_TRUE(fichier);
    const QString texte = QString::fromUtf8(lire(*fichier));
    // An apostrophe goes in front of text starting with =, @, + or -, and the CSV quoting is
    // applied around the result, so it sits inside the quotes of the name. The balance -2500 also
    // starts with a minus but is a number and gets none.
    EXPECT_TRUE(
        texte.contains(QStringLiteral("\n3;\"'=HYPERLINK(\"\"http://x\"\";\"\"clic\"\")\";'@Awa;'+221 77 000;"
                                      "'-Rue 1;standard;-2500;")))
        << texte.toStdString();
    // The apostrophe already in the name gets a second one, so removing one on import gives back
    // '=1 and not =1. The address is quoted because a lone carriage return could otherwise pass
    // for the end of a record.
    EXPECT_TRUE(texte.contains(QStringLiteral("\n4;''=1;Ali;;\"a\rb\";standard;0;"))) << texte.toStdString();
    sql("DELETE FROM clients");
    const ImportResult r = importeur().importerClients(*fichier);
    EXPECT_EQ(r.inseres, 2);
    EXPECT_TRUE(r.erreurs.isEmpty()) << r.erreurs.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lignes(kClients), avant);
}

// Five records go in: the four whose id is 0, negative, decimal or text, and the first 90. The two
// skipped are 40, already in the table, and the second 90, already taken by the record just before
// it.
TEST_F(Import, IdInvalideDonneUnNouvelEnregistrement) {
    sql("INSERT INTO clients (id, nom) VALUES (40, 'Existant')");
    const QString f = ecrire(QStringLiteral("ids.csv"),
                             "ID;Nom\n0;Zéro\n-3;Négatif\n12.5;Décimal\nxyz;Lettres\n"
                             "40;Doublon\n90;Nouveau\n90;Même id\n");
    const ImportResult r = importeur().importerClients(f);
    EXPECT_EQ(r.inseres, 5);
    EXPECT_EQ(r.ignores, 2);
    EXPECT_TRUE(r.erreurs.isEmpty());
    EXPECT_EQ(valeur("SELECT nom FROM clients WHERE id = 40"), QStringLiteral("Existant"));
    EXPECT_EQ(valeur("SELECT nom FROM clients WHERE id = 90"), QStringLiteral("Nouveau"));
    // The four records with an unusable id come before 90 in the file, so the server numbers them
    // just after 40. Placed after it they would be numbered from 91 and fall outside this range.
    // The range also shows that 12.5 was not cut down to id 12.
    EXPECT_EQ(compter(QStringLiteral("clients"), QStringLiteral("id BETWEEN 41 AND 89")), 4);
}

// In the first file the comma is not taken as a separator, so the header is a single column called
// "Nom,Prénom". In the second, NOM differs from Nom by its case. Either way no name column is
// found, and both records are skipped without a message.
TEST_F(Import, SansEnteteNomToutEstIgnore) {
    for (const QByteArray& contenu :
         {QByteArray("Nom,Prénom\nAwa,Diallo\nAli,Ba\n"), QByteArray("NOM;Prénom\nAwa;Diallo\nAli;Ba\n")}) {
        const ImportResult r = importeur().importerClients(ecrire(QStringLiteral("sans_nom.csv"), contenu));
        EXPECT_EQ(r.inseres, 0);
        EXPECT_EQ(r.ignores, 2);
        EXPECT_TRUE(r.erreurs.isEmpty());
    }
    EXPECT_EQ(compter(QStringLiteral("clients")), 0);
}

// Unlike the client header above, the product header "nom " is accepted despite its case and
// trailing space. The decimal comma is understood, so 1,5 gives 1.50, but "1 500" and "abc" give 0
// without an error. The 12 under "Stock" does not reach stock_actuel, which stays at 0.
TEST_F(Import, ValeursDesProduitsEtDesClients) {
    const ImportResult p = importeur().importerProduits(
        ecrire(QStringLiteral("p.csv"), "nom ;Prix achat;Stock;PV standard;stock_minimum\nFanta;1,5;12;1 500;abc\n"));
    EXPECT_EQ(p.inseres, 1);
    EXPECT_EQ(lignes("SELECT nom, prix_achat, stock_actuel, pv_standard, stock_minimum, actif FROM tarifs"),
              QStringList{QStringLiteral("Fanta|1.50|0.000|0.00|0.000|1")});
    const ImportResult c =
        importeur().importerClients(ecrire(QStringLiteral("c.csv"), "Nom;Type;Téléphone\nAwa;;770\nAli;vip;\n"));
    // An empty type becomes "normal", while an unlisted-looking one such as "vip" is stored as
    // written. Neither file has a column for actif or solde, which end up at 1 and 0.
    EXPECT_EQ(c.inseres, 2);
    EXPECT_EQ(lignes("SELECT nom, type_client, telephone, actif, solde FROM clients ORDER BY id"),
              (QStringList{QStringLiteral("Awa|normal|770|1|0.00"), QStringLiteral("Ali|vip||1|0.00")}));
}

TEST_F(Import, ChaqueErreurNommeeParSaLigneSansRienTronquer) {
    // clients.nom holds 190 characters: the server refuses the record instead of cutting it; a blank
    // line does not count in the numbers.
    const QByteArray trop = QByteArray(200, 'x');
    // The header is 1, Awa 2, the overlong name 3 although it stands on the fourth physical line,
    // and Ali 4. The last record has no name, so it is the one counted as skipped.
    const QString f = ecrire(QStringLiteral("erreurs.csv"), "Nom;Prénom\nAwa;A\n\n" + trop + ";B\nAli;C\n;sans nom\n");
    const ImportResult r = importeur().importerClients(f);
    EXPECT_EQ(r.inseres, 2);
    EXPECT_EQ(r.ignores, 1);
    ASSERT_EQ(r.erreurs.size(), 1);
    EXPECT_TRUE(r.erreurs.first().startsWith(QStringLiteral("Ligne 3 : "))) << r.erreurs.first().toStdString();
    // A name cut to fit would still begin with these letters, so zero rows proves the record was
    // refused whole.
    EXPECT_EQ(compter(QStringLiteral("clients"), QStringLiteral("nom LIKE 'xxx%'")), 0);
}

// The records the server refuses and those refused before any write are told together, in the order of
// the file, across batches.
TEST_F(Import, LesErreursDesDeuxSortesDansLOrdreDuFichier) {
    const QByteArray trop = QByteArray(200, 'x');  // clients.nom holds 190
    QByteArray csv = "Nom;Prénom\n" + trop + ";A\nFlag\x1b;B\n";
    // A full batch of valid records separates the two pairs of bad ones, so the four errors cannot
    // all come from the same batch.
    for (int i = 0; i < ImportService::kTailleLot; ++i) csv += "Client " + QByteArray::number(i) + ";C\n";
    csv += trop + ";D\nFlag\x1d;E\n";
    const ImportResult r = importeur().importerClients(ecrire(QStringLiteral("ordre.csv"), csv));
    EXPECT_EQ(r.inseres, ImportService::kTailleLot);
    ASSERT_EQ(r.erreurs.size(), 4) << r.erreurs.join(u'\n').toStdString();
    // The header and the first two bad records take numbers 1 to 3, and the valid clients run from
    // 4 to kTailleLot + 3. The second overlong name is therefore at kTailleLot + 4 and the last
    // record one further.
    const int fin = ImportService::kTailleLot + 4;
    EXPECT_TRUE(r.erreurs.at(0).startsWith(QStringLiteral("Ligne 2 : "))) << r.erreurs.at(0).toStdString();
    EXPECT_EQ(r.erreurs.at(1), QStringLiteral("Ligne 3 : Nom : caractère de contrôle interdit (U+001B)."));
    EXPECT_TRUE(r.erreurs.at(2).startsWith(QStringLiteral("Ligne %1 : ").arg(fin))) << r.erreurs.at(2).toStdString();
    EXPECT_EQ(r.erreurs.at(3),
              QStringLiteral("Ligne %1 : Nom : caractère de contrôle interdit (U+001D).").arg(fin + 1));
}

TEST_F(Import, GrosFichierUneErreurAuMilieu) {
    QByteArray csv = "ID;Nom;Référence\n";
    // Two full batches and a partial one. Record 700 has to exist for the error to occur, so the
    // batch size cannot drop below 332 without changing this test.
    const int n = ImportService::kTailleLot * 2 + 37;
    for (int i = 1; i <= n; ++i) {
        const QByteArray ref = i == 700 ? QByteArray(150, 'r') : QByteArray::number(i);  // reference holds 100
        csv += QByteArray::number(i) + ";Produit " + QByteArray::number(i) + ";" + ref + "\n";
    }
    sql("INSERT INTO tarifs (id, nom) VALUES (3, 'Déjà là')");
    const ImportResult r = importeur().importerProduits(ecrire(QStringLiteral("gros.csv"), csv));
    // Two of the n records stay out: id 3, already taken and counted as skipped, and record 700,
    // refused by the server. The table then holds n - 1 rows, because the product inserted
    // beforehand is still there. The error says 701 since the header counts as 1.
    EXPECT_EQ(r.inseres, n - 2);
    EXPECT_EQ(r.ignores, 1);
    ASSERT_EQ(r.erreurs.size(), 1);
    EXPECT_TRUE(r.erreurs.first().startsWith(QStringLiteral("Ligne 701 : "))) << r.erreurs.first().toStdString();
    EXPECT_EQ(compter(QStringLiteral("tarifs")), n - 1);
    EXPECT_EQ(valeur("SELECT nom FROM tarifs WHERE id = 3"), QStringLiteral("Déjà là"));
}

TEST_F(Import, FichierIlliblePasUnEnregistrement) {
    // The header is valid UTF-8 but the record holds Latin-1 bytes, which are not. The literal is
    // split because a hexadecimal escape takes as many digits as it can: the d of "dicte" would
    // otherwise be read as part of \xe9.
    const QString latin1 = ecrire(QStringLiteral("latin1.csv"),
                                  "Nom;Prénom\nB\xe9"
                                  "n\xe9"
                                  "dicte;Ao\xfb"
                                  "t\n");
    const QString absent = dossier.filePath(QStringLiteral("absent.csv"));
    // CSV text under a workbook's extension must fail as a workbook and not fall back to being
    // read as text.
    const QString faux = ecrire(QStringLiteral("faux.xlsx"), "Nom;Prénom\n");
    for (const QString& f : {latin1, absent, faux}) {
        const ImportResult r = importeur().importerClients(f);
        EXPECT_EQ(r.inseres, 0);
        EXPECT_EQ(r.ignores, 0);
        ASSERT_EQ(r.erreurs.size(), 1);
        EXPECT_TRUE(r.erreurs.first().startsWith(QStringLiteral("Impossible de lire le fichier : ")));
    }
    EXPECT_EQ(compter(QStringLiteral("clients")), 0);
}

// Only the suppliers' sheet may be read: the record of the Notes sheet must not reach the table.
// Numeric cells must come back as plain integers, 12 for the id and 770000000 for the telephone,
// with no decimals or exponent. The blank id cell gives Aqua a new number.
TEST_F(Import, ClasseurDontLaPremiereFeuilleNEstPasSheet1) {
    const QString c = dossier.filePath(QStringLiteral("fournisseurs.xlsx"));
    ASSERT_TRUE(ecrireClasseur(c, {{QStringLiteral("Fournisseurs"),
                                    {{QStringLiteral("ID"), QStringLiteral("Nom"), QStringLiteral("Téléphone")},
                                     {12.0, QStringLiteral("Brasserie"), 770000000.0},
                                     {std::monostate{}, QStringLiteral("Aqua"), QStringLiteral("78 11")}}},
                                   {QStringLiteral("Notes"), {{QStringLiteral("Nom")}, {QStringLiteral("Intrus")}}}}));
    ASSERT_TRUE(permuterFeuilles(c));
    const ImportResult r = importeur().importerFournisseurs(c);
    EXPECT_EQ(r.inseres, 2);
    EXPECT_EQ(lignes("SELECT id, nom, telephone FROM fournisseurs WHERE id = 12"),
              QStringList{QStringLiteral("12|Brasserie|770000000")});
    EXPECT_EQ(compter(QStringLiteral("fournisseurs"), QStringLiteral("nom = 'Intrus'")), 0);
}

// A name holding a control byte would reach every ticket that carries it as a printer command (ESC p
// opens the drawer, GS V cuts): its record is refused, named by its line, and the others go in.
struct CasNomPiege {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* nom;
    QByteArray csv;
    // Selects both the importer to run and the table to count; a value other than "tarifs" or
    // "fournisseurs" leads to the client importer.
    const char* table;
    // The whole expected error list is this one message, so a second error would fail the case
    // too.
    QString refus;
};
// A fixture of its own, since a value-parameterised test needs WithParamInterface, which the plain
// Import class lacks.
class ImportNomPiege : public EchangesTest, public ::testing::WithParamInterface<CasNomPiege> {};
TEST_P(ImportNomPiege, LaLigneEstRefuseeEtLesAutresEntrent) {
    const CasNomPiege& c = GetParam();
    ImportService i = importeur();
    const QString f = ecrire(QStringLiteral("piege.csv"), c.csv);
    const QString table = QString::fromLatin1(c.table);
    const ImportResult r = table == u"tarifs"         ? i.importerProduits(f)
                           : table == u"fournisseurs" ? i.importerFournisseurs(f)
                                                      : i.importerClients(f);
    EXPECT_EQ(r.inseres, 2);
    EXPECT_EQ(r.erreurs, QStringList{c.refus});
    EXPECT_EQ(compter(table), 2);
    // The bad record is called Flag in each case, even where the control character is in the first
    // name: a fault in one field keeps out the whole record.
    EXPECT_EQ(compter(table, QStringLiteral("nom LIKE 'Flag%'")), 0);
}
// The cases with a zero byte use QByteArrayLiteral, which keeps the full length, where a plain
// literal would stop at that byte. The last case writes U+009B as its two UTF-8 bytes, so the
// check has to look at decoded characters and cover the upper control range as well.
INSTANTIATE_TEST_SUITE_P(
    Noms, ImportNomPiege,
    ::testing::Values(CasNomPiege{"ProduitTiroir",
                                  QByteArrayLiteral("Nom;PV standard\nAwa;1\nFlag\x1bp\x00\x19\xc3\xba;2\nAli;3\n"),
                                  "tarifs", QStringLiteral("Ligne 3 : Nom : caractère de contrôle interdit (U+001B).")},
                      CasNomPiege{"FournisseurCoupe", "Nom;Contact\nAwa;a\nAli;b\nFlag \x1dV;c\n", "fournisseurs",
                                  QStringLiteral("Ligne 4 : Nom : caractère de contrôle interdit (U+001D).")},
                      CasNomPiege{"ClientNul", QByteArrayLiteral("Nom;Prénom\nFlag\x00x;A\nAwa;B\nAli;C\n"), "clients",
                                  QStringLiteral("Ligne 2 : Nom : caractère de contrôle interdit (U+0000).")},
                      CasNomPiege{"PrenomEchappe", "Nom;Prénom\nAwa;B\nFlag;\x1b@\nAli;C\n", "clients",
                                  QStringLiteral("Ligne 3 : Prénom : caractère de contrôle interdit (U+001B).")},
                      CasNomPiege{"ClientC1", "Nom;Prénom\nAwa;B\nFlag\xc2\x9b;x\nAli;C\n", "clients",
                                  QStringLiteral("Ligne 3 : Nom : caractère de contrôle interdit (U+009B).")}),
    [](const auto& i) { return std::string(i.param.nom); });

// A few kilobytes of workbook that name far columns on every row: refused before the reader holds
// them, nothing written.
TEST_F(Import, ClasseurAuxCellulesLointainesRefuseSansRienEcrire) {
    const QString c = dossier.filePath(QStringLiteral("loin.xlsx"));
    ASSERT_TRUE(ecrireClasseur(c, {{QStringLiteral("Clients"), {{QStringLiteral("Nom")}, {QStringLiteral("Awa")}}}}));
    // Column ALL is number 1000 (676 + 12 × 26 + 12), under the limit of 1024, so these rows pass
    // the column check and have to be stopped by the cell count. Filled out to that column, the
    // 2999 rows would come to about three million cells.
    QByteArray lignesFeuille;
    for (int i = 2; i <= 3000; ++i)
        lignesFeuille += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) +
                         "\" t=\"inlineStr\"><is><t>Awa</t></is></c><c r=\"ALL" + QByteArray::number(i) +
                         "\"><v>1</v></c></row>";
    for (const auto& [feuille, attendu] :
         {std::pair{QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Nom</t></is></c></row>"
                               "<row r=\"2\"><c r=\"XFD2\"><v>1</v></c></row>"),
                    QStringLiteral("la feuille a trop de colonnes (ligne 2 : 1024 au plus)")},
          std::pair{"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Nom</t></is></c></row>" + lignesFeuille,
                    QStringLiteral("la feuille a trop de cellules")}}) {
        ASSERT_TRUE(remplacerParties(
            c, {{QStringLiteral("xl/worksheets/sheet1.xml"),
                 "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                 "main\"><sheetData>" +
                     feuille + "</sheetData></worksheet>"}}));
        // Keeps the premise true: the file itself stays small, and only the positions its cells
        // name are large.
        ASSERT_LT(QFileInfo(c).size(), 64 * 1024);
        const ImportResult r = importeur().importerClients(c);
        EXPECT_EQ(r.inseres, 0);
        ASSERT_EQ(r.erreurs.size(), 1);
        EXPECT_TRUE(r.erreurs.first().startsWith(QStringLiteral("Impossible de lire le fichier : ") + attendu))
            << r.erreurs.first().toStdString();
    }
    EXPECT_EQ(compter(QStringLiteral("clients")), 0);
}

// The role name "admin" is not enough when the session lists only the export right. A missing
// right raises an exception, unlike a bad file, which is reported inside the ImportResult.
TEST_F(Import, SansLeDroitRefuseEtRienEcrit) {
    const QString f = ecrire(QStringLiteral("c.csv"), "Nom\nAwa\n");
    SessionEchanges sansDroit(QStringLiteral("admin"), {codeDroit(Droit::exporter)});
    EXPECT_THROW(importeur(sansDroit).importerClients(f), DroitRefuseException);
    EXPECT_THROW(importeur(sansDroit).importerProduits(f), DroitRefuseException);
    EXPECT_EQ(compter(QStringLiteral("clients")), 0);
    EXPECT_EQ(compter(QStringLiteral("tarifs")), 0);
}

}  // namespace

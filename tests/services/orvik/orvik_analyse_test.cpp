// The legacy reader's calling side against a stand-in helper: the helper's failures in the user's words,
// the document's decoding and the counts the tab shows.

#include "assistant_factice.h"
#include "../cases/session_de_test.h"

#include "services/commun/database_service.h"
#include "services/orvik/orvik_import_service.h"
#include "support/nom_de_cas.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

namespace {

const QString kChemin = QStringLiteral("/srv/boutique/DONNEES TOLVANE.accdb");

// What the helper prints and returns, and the exact sentence the user must get for it.
struct CasEchec {
    const char* nom;
    QByteArray sortie;
    QByteArray erreurs;
    int code;
    QString attendu;
};

// The database service is only default-constructed and no test here opens a connection on it: the
// analysis needs nothing but the helper and the document.
class LecteurTest : public ::testing::Test {
protected:
    // Builds a new service on each call, so the helper's answer has to be set with `fixer` before
    // calling, and no state passes from one analysis to the next.
    ResultatAnalyse analyser(const QString& chemin = kChemin) {
        OrvikImportService s(db_, session_, helper_.chemin(), helper_.fichierMotDePasse());
        return s.analyser(chemin);
    }
    DatabaseService db_;
    SessionDeTest session_;
    AssistantFactice helper_;
};

// Separate from LecteurTest so that the tests without a parameter can use that fixture directly.
class LecteurEchecTest : public LecteurTest, public ::testing::WithParamInterface<CasEchec> {};

TEST_P(LecteurEchecTest, donneLeMessageDeLUtilisateur) {
    const auto& c = GetParam();
    helper_.fixer(c.sortie, c.erreurs, c.code);
    const auto r = analyser();
    // Fatal, because the text is dereferenced just below.
    ASSERT_TRUE(r.erreur.has_value());
    EXPECT_FALSE(r.analyse.has_value());
    EXPECT_EQ(*r.erreur, c.attendu);
}

// Expected for the unregistered ACE provider. The case "oledbException" shows that the words OleDb
// and provider alone do not lead to this advice: it gets the general message with the raw text.
const QString kDriver = QStringLiteral(
    "Driver ACE OLEDB 32-bit non installé.\nInstallez \"Microsoft Access Database Engine 2016 Redistributable "
    "(32-bit)\".");

// The cases fix both the wording and the precedence: the password first, then the missing file,
// the driver, and last the general message with the helper's trimmed text. With code 0 and no
// error text, an output without a brace means no data. A reported problem gives the count, one
// bullet per entry and a closing sentence; with no list the count is 0 and the empty bullet part
// leaves three line feeds in a row.
INSTANTIATE_TEST_SUITE_P(
    Cas, LecteurEchecTest,
    ::testing::Values(
        // The password test comes first, even when the path is missing too.
        CasEchec{"motDePasseAvantChemin",
                 {},
                 "Mot de passe incorrect : le fichier ne se trouve pas",
                 2,
                 QStringLiteral("Mot de passe incorrect.")},
        CasEchec{"passwordAnglais", {}, "Not a valid PASSWORD.", 1, QStringLiteral("Mot de passe incorrect.")},
        CasEchec{"fichierIntrouvable",
                 {},
                 "Le fichier ne se trouve pas : /srv/x.accdb",
                 3,
                 QStringLiteral("Fichier .accdb introuvable.\nVérifiez le chemin : ") + kChemin},
        // "trouve pas" is looked for in the text as written, the other words in lower case.
        CasEchec{"trouvePasEnCapitales",
                 {},
                 "Le fichier ne se TROUVE PAS",
                 3,
                 QStringLiteral("Erreur lecture :\nLe fichier ne se TROUVE PAS")},
        CasEchec{"noSuchFile",
                 {},
                 "No such file or directory",
                 3,
                 QStringLiteral("Fichier .accdb introuvable.\nVérifiez le chemin : ") + kChemin},
        CasEchec{"pilote", {}, "The 'Microsoft.ACE.OLEDB.12.0' Provider is not registered", 1, kDriver},
        CasEchec{"oledbException",
                 {},
                 "System.Data.OleDb.OleDbException: provider failed",
                 1,
                 QStringLiteral("Erreur lecture :\nSystem.Data.OleDb.OleDbException: provider failed")},
        CasEchec{"autreErreurRognee",
                 {},
                 "  Requête impossible : T_OperationF.Emb12 \n",
                 4,
                 QStringLiteral("Erreur lecture :\nRequête impossible : T_OperationF.Emb12")},
        CasEchec{"sortieVide", {}, {}, 0, QStringLiteral("Aucune donnée retournée.")},
        CasEchec{"sansAccolade", "avertissement seul\n", {}, 0, QStringLiteral("Aucune donnée retournée.")},
        CasEchec{
            "problemes",
            R"({"probleme":true,"erreurs":["Table \"T_CaisseCredit\" : colonne \"Reste\" introuvable.","Table \"T_Avoir\" introuvable."]})",
            {},
            0,
            QStringLiteral("Fichier incompatible — 2 problème(s) détecté(s) :\n• Table \"T_CaisseCredit\" : colonne "
                           "\"Reste\" introuvable.\n• Table \"T_Avoir\" introuvable.\n\nCorrigez le fichier source "
                           "puis relancez l'analyse.")},
        CasEchec{
            "problemeSansListe",
            R"({"probleme":true})",
            {},
            0,
            QStringLiteral("Fichier incompatible — 0 problème(s) détecté(s) :\n\n\nCorrigez le fichier source puis "
                           "relancez l'analyse.")}),
    [](const auto& i) { return std::string(i.param.nom); });

// Three documents that do contain a brace, so they get past the "no data" answer: an object cut
// short, a list where an object is expected, and a text that is not valid UTF-8.
TEST_F(LecteurTest, UnDocumentIllisibleEstUneErreurDeLAnalyse) {
    for (const QByteArray& sortie : {QByteArray("{\"probleme\":false,"), QByteArray("[{\"a\":1}]"),
                                     QByteArray("{\"familles\":[\"Bi\xE8res\"]}")}) {
        helper_.fixer(sortie, {}, 0);
        const auto r = analyser();
        ASSERT_TRUE(r.erreur.has_value()) << sortie.constData();
        EXPECT_FALSE(r.analyse.has_value());
    }
    // The byte E8 is "è" in Latin-1 but an incomplete sequence in UTF-8, and the message has to
    // name the encoding. The C++ escape ends after E8 only because the next letter, r, is not a
    // hexadecimal digit.
    helper_.fixer("{\"familles\":[\"Bi\xE8res\"]}", {}, 0);
    EXPECT_TRUE(analyser().erreur->contains(QStringLiteral("UTF-8")));
}

TEST_F(LecteurTest, UnAssistantAbsentEstUneErreur) {
    // Built by hand because `analyser` always uses the helper's own script.
    OrvikImportService s(db_, session_, QStringLiteral("/nonexistent/tolvane-orvik"), helper_.fichierMotDePasse());
    const auto r = s.analyser(kChemin);
    ASSERT_TRUE(r.erreur.has_value());
    EXPECT_TRUE(r.erreur->contains(QStringLiteral("impossible à lancer")));
}

// A file that keeps the reader busy (crafted or damaged): the reader is stopped at the time limit and
// the analysis says so, with nothing to import.
TEST_F(LecteurTest, UnLecteurQuiNeFinitPasEstArreteAuDelai) {
    QTemporaryDir dossier;
    const QString script = dossier.filePath(QStringLiteral("tolvane-orvik"));
    const QString pid = dossier.filePath(QStringLiteral("pid"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // `exec` replaces the shell by sleep under the same process id, so the number written
        // first is that of the process which must be stopped. The input is read to its end first,
        // and the output is the start of a document that never closes, so the analysis has partial
        // data in hand when the time runs out.
        f.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pid) +
                "'\ncat > /dev/null\nprintf '{\"probleme\":false,\"familles\":['\nexec sleep 600\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    OrvikImportService s(db_, session_, script, helper_.fichierMotDePasse());
    // One second against a sleep of 600: the test ends quickly, and the limit appears in the
    // message as "1 s".
    s._definirDelaiLecteur(std::chrono::seconds(1));
    const auto r = s.analyser(kChemin);
    EXPECT_FALSE(r.analyse.has_value());
    EXPECT_EQ(r.erreur, QStringLiteral("Lecture abandonnée : le lecteur de base TOLVANE n'a pas terminé en 1 s. Le "
                                       "fichier est peut-être endommagé."));
    QFile f(pid);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t lecteur = pid_t(f.readAll().trimmed().toInt());
    // An unreadable number gives 0, and kill with 0 would address the test's own process group and
    // succeed, so the check below would mean nothing.
    ASSERT_GT(lecteur, 0);
    // Signal 0 sends nothing and only asks whether the process exists. A child that has ended but
    // was not waited for still exists, so this also requires the service to have collected it.
    EXPECT_NE(::kill(lecteur, 0), 0) << "the reader is still running";
}

// The reader's document is held in memory: one larger than the limit is given up, at the exact
// byte, with nothing to import.
TEST_F(LecteurTest, UnDocumentAuDelaDeLaLimiteEstAbandonne) {
    const QByteArray document = R"({"probleme":false,"familles":["Bières"]})";
    const qint64 limite = 4096;
    for (const qint64 taille : {limite, limite + 1}) {
        // Spaces after the closing brace are legal JSON, so the two outputs hold the same document
        // and differ only in length, 4096 and 4097 bytes. The size is counted in bytes, with "è"
        // taking two.
        helper_.fixer(document + QByteArray(taille - document.size(), ' '), {}, 0);
        OrvikImportService s(db_, session_, helper_.chemin(), helper_.fichierMotDePasse());
        s._definirSortieLecteurMax(limite);
        const auto r = s.analyser(kChemin);
        // Exactly at the limit the document is still accepted; one byte more gives it up.
        if (taille == limite) {
            ASSERT_TRUE(r.analyse.has_value()) << r.erreur.value_or(QString()).toStdString();
            EXPECT_EQ(r.analyse->nbFamilles, 1);
        } else {
            EXPECT_FALSE(r.analyse.has_value());
            // The limit is shown in units of 1024 bytes: 4096 becomes "4 Ko".
            EXPECT_EQ(r.erreur, QStringLiteral("Lecture abandonnée : le lecteur de base TOLVANE a rendu plus de 4 Ko. "
                                               "Le fichier est peut-être endommagé."));
        }
    }
}

// A reader that never stops writing (a crafted file) is stopped at the size limit, long before its
// time limit, and does not run on.
TEST_F(LecteurTest, UnLecteurQuiEcritSansFinEstArreteALaLimite) {
    QTemporaryDir dossier;
    const QString script = dossier.filePath(QStringLiteral("tolvane-orvik"));
    const QString pid = dossier.filePath(QStringLiteral("pid"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // `yes` repeats its line until it is stopped, and `exec` lets it keep the process id
        // written just before.
        f.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pid) + "'\ncat > /dev/null\nexec yes '{\"a\":1}'\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    OrvikImportService s(db_, session_, script, helper_.fichierMotDePasse());
    // 8 × 1024 × 1024 bytes, which the message gives as "8 Mo".
    s._definirSortieLecteurMax(8 * 1024 * 1024);
    // Far beyond what reaching the size limit takes, so that the expected message can only come
    // from the size; a stop by time would give the other sentence.
    s._definirDelaiLecteur(std::chrono::minutes(5));
    const auto r = s.analyser(kChemin);
    EXPECT_FALSE(r.analyse.has_value());
    EXPECT_EQ(r.erreur, QStringLiteral("Lecture abandonnée : le lecteur de base TOLVANE a rendu plus de 8 Mo. Le "
                                       "fichier est peut-être endommagé."));
    QFile f(pid);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t lecteur = pid_t(f.readAll().trimmed().toInt());
    ASSERT_GT(lecteur, 0);
    EXPECT_NE(::kill(lecteur, 0), 0) << "the reader is still running";
}

// What reaches the reader is the password in clear with one line feed, not the text handed over to
// be saved. Arguments can be seen by other users of a machine in its process list, so the password
// must not be among them.
TEST_F(LecteurTest, LeMotDePasseVoyageSurLEntreeSeulement) {
    OrvikImportService::enregistrerMotDePasse(QStringLiteral("c2VjcmV0IMOpdMOp"), helper_.fichierMotDePasse());
    // Masks the permissions with the group's and the others' read and write bits: nothing may
    // remain, so the file is open to its owner alone.
    EXPECT_EQ(QFileInfo(helper_.fichierMotDePasse()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    helper_.fixer(R"({"probleme":false,"familles":[]})", {}, 0);
    ASSERT_TRUE(analyser().analyse.has_value());
    EXPECT_EQ(helper_.entreeRecue(), QByteArray("secret été\n"));
    // The whole argument list is compared, so one argument more would fail the test.
    EXPECT_EQ(helper_.argumentsRecus(), QByteArray("-DbPath\n") + kChemin.toUtf8() + "\n");
}

TEST_F(LecteurTest, SansFichierDeMotDePasseLaLigneEstVide) {
    helper_.fixer(R"({"probleme":false})", {}, 0);
    ASSERT_TRUE(analyser().analyse.has_value());
    // The line is sent even with no password stored, so a reader that waits for one line is not
    // left waiting.
    EXPECT_EQ(helper_.entreeRecue(), QByteArray("\n"));
}

// The warning before the first brace must not prevent the reading, and each list comes in one of
// the shapes that the reader can give.
TEST_F(LecteurTest, LesComptesSuiventLesFormesDesListes) {
    // A warning line before the document; a bare object; a wrapped list; trimmed consignation ids;
    // supervisors and nameless rows left out.
    helper_.fixer(R"(AVERTISSEMENT : pilote lent
{"probleme":false,"familles":["Bières",""],"tarifs":{"Désignation":"Flag"},
"clients":[[{"NomClient":"A"},{"NomClient":"B"},{"NomClient":"C"}]],
"depenses_caisse":[{},{}],"depenses_comptables":{"Montant":"5"},
"consignations_lignes":[{"IdOperation":" 12 "},{"IdOperation":"12"},{"IdOperation":""},{"IdOperation":null},{},{"IdOperation":"13"}],
"personnel":[{"Nom_Prenoms":"KONE Awa","Fonction":"Caissière"},{"Nom_Prenoms":"X","Fonction":"  SUPERVISEUR "},{"Nom_Prenoms":"  ","Fonction":"Serveur"}],
"utilisateurs":[{"UserName":" admin "},{"UserName":""},{"UserName":null}],
"operations":[{},{},{}],"arrets":null})",
                  {}, 0);
    const auto r = analyser();
    ASSERT_TRUE(r.analyse.has_value()) << r.erreur.value_or(QString()).toStdString();
    const OrvikAnalyse& a = *r.analyse;
    // The blank family name is counted too: this number is the length of the list, not the number
    // of usable names.
    EXPECT_EQ(a.nbFamilles, 2);
    // A bare object stands for a list of one.
    EXPECT_EQ(a.nbProduits, 1);
    // The list is wrapped in another list, and its three clients are counted, not the single
    // wrapper.
    EXPECT_EQ(a.nbClients, 3);
    // Two till expenses plus the single accounting expense given as a bare object.
    EXPECT_EQ(a.nbDepenses, 3);
    // Distinct ids after trimming: " 12 " and "12" are the same, the empty, null and missing ones
    // are dropped, and "13" is the second.
    EXPECT_EQ(a.nbConsignations, 2);
    // The job is compared after trimming, so "  SUPERVISEUR " is left out, and the blank name goes
    // too; only the cashier remains.
    EXPECT_EQ(a.nbPersonnel, 1);
    EXPECT_EQ(a.nbUtilisateurs, 1);
    EXPECT_EQ(a.nbVentes, 3);
    // The list is null here, and the suppliers below have no key at all: both count as 0.
    EXPECT_EQ(a.nbArrets, 0);
    EXPECT_EQ(a.nbFournisseurs, 0);
    // The analysis carries the document itself along with the counts.
    EXPECT_TRUE(a.donnees.contains(QStringLiteral("tarifs")));
}

// ------------------------------------------------------------------------------------------ helpers

struct CasDate {
    // `attendu` without a value means that the text is refused.
    QString texte;
    std::optional<QString> attendu;
};

// A type of its own gives the date cases a separate suite; no service is needed, as the conversion
// is static.
class DateUSTest : public ::testing::TestWithParam<CasDate> {};

TEST_P(DateUSTest, lit) { EXPECT_EQ(OrvikImportService::_parseDateUS(GetParam().texte), GetParam().attendu); }

// The order is month, day, year: "3/5/2021" is the 5th of March. The parts are only padded, not
// checked against the calendar, so "13/45/2021" passes as "2021-13-45" and the year 21 becomes
// 0021. An ISO date, a part that is no number and a date of two parts are refused.
INSTANTIATE_TEST_SUITE_P(Cas, DateUSTest,
                         ::testing::Values(CasDate{QStringLiteral("3/5/2021 00:00:00"), QStringLiteral("2021-03-05")},
                                           CasDate{QStringLiteral("03/05/2021"), QStringLiteral("2021-03-05")},
                                           CasDate{QStringLiteral("13/45/2021"), QStringLiteral("2021-13-45")},
                                           CasDate{QStringLiteral("1/2/21"), QStringLiteral("0021-01-02")},
                                           CasDate{QStringLiteral("2021-03-05"), std::nullopt},
                                           CasDate{QStringLiteral("3/x/2021"), std::nullopt},
                                           CasDate{QStringLiteral("3/5"), std::nullopt},
                                           CasDate{QString(), std::nullopt}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.texte.toStdString()); });

TEST(OrvikConversions, DateEtHeure) {
    using S = OrvikImportService;
    // Access keeps a time alone as a moment of its zero day, 30 December 1899, so the day comes
    // from the first text and only the hour from the second.
    EXPECT_EQ(S::_parseDateHeureUS(QStringLiteral("3/5/2021 00:00:00"), QStringLiteral("12/30/1899 14:35:00")),
              QStringLiteral("2021-03-05 14:35:00"));
    // The hour is read only when a date stands before it; "14:35:00" alone falls back to midnight.
    EXPECT_EQ(S::_parseDateHeureUS(QStringLiteral("3/5/2021"), QStringLiteral("14:35:00")),
              QStringLiteral("2021-03-05 00:00:00"));
    // Without a readable day the result is empty, even though the hour is good.
    EXPECT_EQ(S::_parseDateHeureUS(QStringLiteral("x"), QStringLiteral("12/30/1899 14:35:00")), std::nullopt);
}

TEST(OrvikConversions, Nombres) {
    using S = OrvikImportService;
    // A space between the thousands makes the text unreadable and gives 0, not 1500.
    EXPECT_EQ(S::_dbl(QJsonValue(QStringLiteral("1 500"))), 0.0);
    // The decimal comma is read like a point.
    EXPECT_EQ(S::_dbl(QJsonValue(QStringLiteral("12,5"))), 12.5);
    EXPECT_EQ(S::_dbl(QJsonValue(QStringLiteral("-3.25"))), -3.25);
    EXPECT_EQ(S::_dbl(QJsonValue(QJsonValue::Null)), 0.0);
    EXPECT_EQ(S::_dbl(QJsonValue(QStringLiteral("abc"))), 0.0);
    EXPECT_EQ(S::_str(QJsonValue(QStringLiteral("  Flag  "))), QStringLiteral("Flag"));
    // Null becomes an empty text, never the word "null".
    EXPECT_EQ(S::_str(QJsonValue(QJsonValue::Null)), QString());
}

TEST(OrvikConversions, Listes) {
    using S = OrvikImportService;
    EXPECT_EQ(S::_len(QJsonValue(QJsonValue::Undefined)), 0);
    EXPECT_EQ(S::_len(QJsonValue(QJsonValue::Null)), 0);
    // Something that is neither a list nor null counts as one element, be it an object or a text.
    EXPECT_EQ(S::_len(QJsonValue(QJsonObject{{"a", "1"}})), 1);
    EXPECT_EQ(S::_len(QJsonValue(QStringLiteral("texte"))), 1);
    // An outer list that holds a single inner list is a wrapper, so the inner elements are
    // counted.
    EXPECT_EQ(S::_len(QJsonArray{QJsonArray{1, 2, 3}}), 3);
    // With two inner lists there is no wrapper to remove: the outer length, 2, is the answer, not
    // the 3 numbers.
    EXPECT_EQ(S::_len(QJsonArray{QJsonArray{1, 2}, QJsonArray{3}}), 2);
}

// Shared by the two suites below; `attendu2` is used only for the first names.
struct CasTexte {
    QString entree;
    QString attendu1;
    QString attendu2;
};

// The login made from a waiter's code or name.
class SlugLoginTest : public ::testing::TestWithParam<CasTexte> {};
TEST_P(SlugLoginTest, construit) { EXPECT_EQ(OrvikImportService::_slugLogin(GetParam().entree), GetParam().attendu1); }
// Accents are dropped, capitals lowered and a run of spaces becomes one dot. Dots at the ends are
// removed, so "..Ab.." leaves "ab"; the short results "7" and "ab" take the prefix "srv.". When
// nothing usable is left, as with "#!?", the login is "serveur".
INSTANTIATE_TEST_SUITE_P(Cas, SlugLoginTest,
                         ::testing::Values(CasTexte{QStringLiteral("7"), QStringLiteral("srv.7"), {}},
                                           CasTexte{QStringLiteral("Équipe Nuit"), QStringLiteral("equipe.nuit"), {}},
                                           CasTexte{QStringLiteral("#!?"), QStringLiteral("serveur"), {}},
                                           CasTexte{QStringLiteral("..Ab.."), QStringLiteral("srv.ab"), {}},
                                           CasTexte{
                                               QStringLiteral("Kévin  Gnaoré"), QStringLiteral("kevin.gnaore"), {}}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.entree.toStdString()); });

// The split of a full name into family name and first names.
class NomPrenomsTest : public ::testing::TestWithParam<CasTexte> {};
TEST_P(NomPrenomsTest, separe) {
    const auto [nom, prenoms] = OrvikImportService::_splitNomPrenoms(GetParam().entree);
    EXPECT_EQ(nom, GetParam().attendu1);
    EXPECT_EQ(prenoms, GetParam().attendu2);
}
// The words in capitals at the start form the family name, up to the first other word: "2" is not
// in capitals and ends it in "ABC 2 Def". When the first word is not in capitals it alone is the
// family name. "KONÉ" shows that accented capitals count, and repeated spaces are reduced to one.
INSTANTIATE_TEST_SUITE_P(
    Cas, NomPrenomsTest,
    ::testing::Values(CasTexte{QStringLiteral("ABC DEF Ghi"), QStringLiteral("ABC DEF"), QStringLiteral("Ghi")},
                      CasTexte{QStringLiteral("Abc Def"), QStringLiteral("Abc"), QStringLiteral("Def")},
                      CasTexte{QStringLiteral("ABC DEF"), QStringLiteral("ABC DEF"), QString()},
                      CasTexte{QStringLiteral("ABC 2 Def"), QStringLiteral("ABC"), QStringLiteral("2 Def")},
                      CasTexte{QStringLiteral("  KONÉ   Awa  Marie "), QStringLiteral("KONÉ"),
                               QStringLiteral("Awa Marie")},
                      CasTexte{QStringLiteral("   "), QString(), QString()}),
    [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.entree.toStdString()); });

}  // namespace

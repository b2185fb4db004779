// The reader program against files written at test time: the documents, the checks, the values and
// the failures, as the import's calling side sees them.

#include "base_orvik.h"
#include "support/environnement_test.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <functional>

using namespace accesstest;
using namespace orviktest;

namespace {

// Checks that a run succeeded and returns its JSON object. The checks are EXPECTs: they record a
// failure and let the caller go on, with an empty object if nothing could be parsed. Exit code 0
// is required, so a base with problems, whose tests also go through here, must end in success too.
QJsonObject document(const Sortie& s) {
    EXPECT_EQ(s.code, 0) << s.erreur.toStdString();
    // trimmed drops the final line break, so only one inside the document counts; a break within a
    // value, such as the client's address, has to be escaped in the JSON.
    EXPECT_FALSE(s.sortie.trimmed().contains('\n')) << "document sur plusieurs lignes";
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode does its work only when its result is converted to a QString, so this otherwise
    // unused variable is needed for hasError below to mean anything.
    [[maybe_unused]] const QString texte = utf8.decode(s.sortie);
    EXPECT_FALSE(utf8.hasError()) << "sortie hors UTF-8";
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(s.sortie, &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << s.sortie.left(300).toStdString();
    EXPECT_TRUE(d.isObject());
    return d.object();
}

QStringList erreurs(const QJsonObject& doc) {
    QStringList l;
    for (const auto& v : doc.value("erreurs").toArray()) l << v.toString();
    return l;
}

TEST(LecteurOrvik, UneBaseCompleteDonneLes28JeuxDeDonnees) {
    const QJsonObject doc = document(lancer(ecrireFichier("complete.mdb", baseComplete()), "x"));
    EXPECT_EQ(doc.value("probleme"), QJsonValue(false));
    EXPECT_EQ(doc.size(), 29);
    for (const char* cle : {"familles",
                            "tarifs",
                            "clients",
                            "fournisseurs",
                            "credits_clients",
                            "credits_fournisseurs",
                            "avoirs",
                            "depenses_caisse",
                            "depenses_comptables",
                            "retraits_def",
                            "defectueux",
                            "commandes_fournisseur",
                            "achats",
                            "corrections",
                            "corrections_detail",
                            "operations",
                            "ventes",
                            "arrets",
                            "serveurs",
                            "personnel",
                            "utilisateurs",
                            "niveaux_securite",
                            "consignations",
                            "consignations_lignes",
                            "consignations_actives",
                            "deconsignations",
                            "remboursements_clients",
                            "remboursements_fournisseurs"})
        EXPECT_TRUE(doc.value(cle).isArray()) << cle;
    EXPECT_EQ(doc.value("familles").toArray(), QJsonArray({"Bières", "Sucreries"}));
    EXPECT_EQ(doc.value("operations").toArray().size(), 2);
    // Every row has exactly the columns read, under their own names.
    const QJsonObject arret = doc.value("arrets").toArray().at(0).toObject();
    EXPECT_EQ(arret.size(), 18);
    EXPECT_EQ(arret.value("SurplusCorrection").toString(), "1800");
    const QJsonObject commande = doc.value("commandes_fournisseur").toArray().at(0).toObject();
    // keys() returns the names sorted, so the expected list is alphabetical and says nothing of
    // the column order in the file.
    EXPECT_EQ(commande.keys(), QStringList({"DateOperation", "Emb12", "Emb16", "Emb24", "HeureOperation", "IdOperation",
                                            "NomF", "Stockage", "TotalPaiement"}));
}

TEST(LecteurOrvik, LesValeursSontDuTexteOuNull) {
    const QJsonObject doc = document(lancer(ecrireFichier("valeurs.mdb", baseComplete())));
    const QJsonArray tarifs = doc.value("tarifs").toArray();
    ASSERT_EQ(tarifs.size(), 2);
    const QJsonObject flag = tarifs[0].toObject(), coca = tarifs[1].toObject();
    // Comparing with QJsonValue pins the type as well: a JSON number 1 would not equal the text
    // "1".
    EXPECT_EQ(flag.value("CodeProduit"), QJsonValue("1"));
    EXPECT_EQ(flag.value("Désignation"), QJsonValue("Flag 65cl"));
    EXPECT_EQ(flag.value("Prix_unitaire"), QJsonValue("650"));
    EXPECT_EQ(flag.value("Qté_Boutique"), QJsonValue("12.5"));
    EXPECT_EQ(flag.value("Qté_Magasin"), QJsonValue("48"));
    EXPECT_EQ(coca.value("Désignation"), QJsonValue("Coca \"zéro\""));
    EXPECT_EQ(coca.value("Prix_Achat"), QJsonValue("250.5"));
    EXPECT_EQ(coca.value("Qté_Boutique"), QJsonValue("0"));
    EXPECT_TRUE(coca.value("Qté_Magasin").isNull());

    const QJsonObject client = doc.value("clients").toArray().at(0).toObject();
    EXPECT_EQ(client.value("NomClient"), QJsonValue("Maquis Étoile"));
    EXPECT_EQ(client.value("Adresse"), QJsonValue("Rue 12\nCocody"));  // a memo
    EXPECT_TRUE(client.value("Responsable").isNull());
    EXPECT_EQ(client.value("ContactResponsable"), QJsonValue(""));  // empty, not null

    // Date-times in the invariant culture: month/day/year, 24-hour clock, two digits.
    const QJsonArray ops = doc.value("operations").toArray();
    // A date without a time carries midnight, and a time without a date carries 12/30/1899, day
    // zero of Access dates. Access stores a date-time as a number of days, so one second is 1 /
    // 86400 of a day; 23:59:59 and 00:00:01 show whether the conversion lands on the right second.
    EXPECT_EQ(ops[0].toObject().value("DateOperation"), QJsonValue("12/31/2024 00:00:00"));
    EXPECT_EQ(ops[0].toObject().value("HeureOperation"), QJsonValue("12/30/1899 23:59:59"));
    EXPECT_TRUE(ops[0].toObject().value("NomClient").isNull());
    EXPECT_EQ(ops[1].toObject().value("HeureOperation"), QJsonValue("12/30/1899 00:00:01"));
    EXPECT_EQ(doc.value("retraits_def").toArray().at(0).toObject().value("DateRetrait"),
              QJsonValue("02/01/2024 09:30:00"));
    EXPECT_EQ(doc.value("depenses_caisse").toArray().at(0).toObject().value("N°Piece"), QJsonValue("P-001"));
    EXPECT_EQ(doc.value("consignations_lignes").toArray().at(1).toObject().value("IdOperation"), QJsonValue(" 60 "));
}

TEST(LecteurOrvik, LesFiltresNeGardentQueLesMontantsPositifs) {
    const QJsonObject doc = document(lancer(ecrireFichier("filtres.mdb", baseComplete())));
    // Gathers one column of a data set in row order. A null value comes out as an empty string, so
    // a row that should have been left out still makes the lists differ.
    auto noms = [&](const char* cle, const char* colonne) {
        QStringList l;
        for (const auto& v : doc.value(cle).toArray()) l << v.toObject().value(colonne).toString();
        return l;
    };
    EXPECT_EQ(noms("credits_clients", "NomClient"), QStringList({"Awa"}));  // 0, negative and NULL left out
    EXPECT_EQ(noms("credits_fournisseurs", "NomFournisseurs"), QStringList({"Solibra"}));
    EXPECT_EQ(noms("avoirs", "NomClient"), QStringList({"Awa"}));
    EXPECT_EQ(noms("personnel", "Nom_Prenoms").size(), 2);  // the reader itself filters nothing else
}

TEST(LecteurOrvik, UnNomDeFamilleVideOuNullDonneUnTexteVide) {
    auto base = baseComplete();
    table(base, "T_Famille").lignes = {{QString("")}, {Valeur{}}, {QString("Vins")}};
    const QJsonObject doc = document(lancer(ecrireFichier("familles.mdb", base)));
    // Three rows give three entries in the same order: neither the empty name nor the NULL one is
    // dropped, and NULL becomes "" here, where the columns checked above give null.
    EXPECT_EQ(doc.value("familles").toArray(), QJsonArray({"", "", "Vins"}));
}

TEST(LecteurOrvik, UneTableVideDonneUneListeVide) {
    auto base = baseComplete();
    // The table stays and only its rows go, which is not a problem to report; a removed T_Avoir is
    // one, as a case further down shows. The expected value is an empty array, which a missing key
    // would not equal.
    table(base, "T_Avoir").lignes.clear();
    const QJsonObject doc = document(lancer(ecrireFichier("vide.mdb", base)));
    EXPECT_EQ(doc.value("avoirs"), QJsonValue(QJsonArray()));
}

TEST(LecteurOrvik, LesNomsSeComparentSansEgardALaCasse) {
    auto base = baseComplete();
    for (auto& t : base) {
        // Tables go to lower case and columns to upper case, so "Désignation" is stored as
        // "DÉSIGNATION": the comparison has to fold accented letters too, not just A to Z.
        t.nom = t.nom.toLower();
        for (auto& c : t.colonnes) c.nom = c.nom.toUpper();
    }
    const QJsonObject doc = document(lancer(ecrireFichier("casse.mdb", base)));
    EXPECT_EQ(doc.value("probleme"), QJsonValue(false));
    // The document names the columns as the import expects them, whatever the file's spelling.
    EXPECT_EQ(doc.value("tarifs").toArray().at(0).toObject().value("Désignation"), QJsonValue("Flag 65cl"));
    EXPECT_EQ(doc.value("familles").toArray().size(), 2);
}

// One way to spoil the complete base, with the exact messages it must cause, in order. nom goes
// into both the file name and the test name.
struct CasProbleme {
    const char* nom;
    std::function<void(std::vector<Table>&)> abimer;
    QStringList attendus;
};

class ProblemesOrvik : public testing::TestWithParam<CasProbleme> {};

TEST_P(ProblemesOrvik, LeDocumentDeProblemesLesListeDansLOrdreDesControles) {
    auto base = baseComplete();
    GetParam().abimer(base);
    const QJsonObject doc = document(lancer(ecrireFichier(QString(GetParam().nom) + ".mdb", base)));
    EXPECT_EQ(doc.value("probleme"), QJsonValue(true));
    EXPECT_EQ(doc.keys(), QStringList({"erreurs", "probleme"}));
    EXPECT_EQ(erreurs(doc), GetParam().attendus);
}

// The messages follow the reader's own order of checks, and the cases with several removals make
// them in another order to show it. In the first, T_Avoir goes first, yet the missing "Reste" of
// T_CaisseCredit is reported first, so missing tables and missing columns are not listed apart.
INSTANTIATE_TEST_SUITE_P(
    Cas, ProblemesOrvik,
    testing::Values(CasProbleme{"avoir_et_reste",
                                [](auto& b) {
                                    retirerTable(b, "T_Avoir");
                                    retirerColonne(b, "T_CaisseCredit", "Reste");
                                },
                                {"Table \"T_CaisseCredit\" : colonne \"Reste\" introuvable.",
                                 "Table \"T_Avoir\" introuvable."}},
                    CasProbleme{"colonnes_accentuees",
                                [](auto& b) {
                                    retirerColonne(b, "tblDepensesHC", "N°Piece");
                                    retirerColonne(b, "T_tarif", "Qté_Magasin");
                                    retirerColonne(b, "T_tarif", "Désignation");
                                },
                                {"Table \"T_tarif\" : colonne \"Désignation\" introuvable.",
                                 "Table \"T_tarif\" : colonne \"Qté_Magasin\" introuvable.",
                                 "Table \"tblDepensesHC\" : colonne \"N°Piece\" introuvable."}},
                    CasProbleme{"dernieres_tables",
                                [](auto& b) {
                                    retirerTable(b, "T_CaisseConsigne");
                                    retirerTable(b, "T_Famille");
                                    retirerTable(b, "tblCorrection");
                                },
                                {"Table \"T_Famille\" introuvable.", "Table \"tblCorrection\" introuvable.",
                                 "Table \"T_CaisseConsigne\" introuvable."}},
                    CasProbleme{"une_colonne_controlee_de_T_OperationF",
                                [](auto& b) { retirerColonne(b, "T_OperationF", "TotalPaiement"); },
                                {"Table \"T_OperationF\" : colonne \"TotalPaiement\" introuvable."}}),
    [](const testing::TestParamInfo<CasProbleme>& i) { return testsupport::nomDeCas(i.index, i.param.nom); });

// The failures, sorted by their standard error as the calling side sorts it.
enum class Classe { MotDePasse, Introuvable, Pilote, Lecture };

// Sorts an error text into a class; the order of the tests matters, since a text can match
// several. Password wording wins, then a path that cannot be found, then the provider, and what is
// left is a read error. The searches ignore case, except the one for "trouve pas".
Classe classer(const QByteArray& erreur) {
    const QString t = QString::fromUtf8(erreur).trimmed(), b = t.toLower();
    if (b.contains("password") || b.contains("mot de passe")) return Classe::MotDePasse;
    for (const char* m : {"cannot find path", "no such file", "is not a valid path", "path name is spelled"})
        if (b.contains(m)) return Classe::Introuvable;
    if (t.contains("trouve pas")) return Classe::Introuvable;
    // "ace" matches inside longer words too, such as "espace". A message expected as Lecture must
    // therefore not hold these letters, "oledb" or "provider" anywhere, quoted paths and names
    // included, unless it also has "oledbexception".
    if (!b.contains("oledbexception"))
        for (const char* m : {"ace", "oledb", "provider"})
            if (b.contains(m)) return Classe::Pilote;
    return Classe::Lecture;
}

TEST(LecteurOrvik, UnePaquetDeColonnesAbsentPasseLesControlesPuisEchoueALaLecture) {
    auto base = baseComplete();
    // Emb16 is not among the columns the checks look at, unlike TotalPaiement of the same table,
    // so the gap shows only when the rows are read. The run must then fail with no output at all,
    // not with the data sets read before.
    retirerColonne(base, "T_OperationF", "Emb16");
    const Sortie s = lancer(ecrireFichier("emb16.mdb", base));
    EXPECT_NE(s.code, 0);
    EXPECT_TRUE(s.sortie.isEmpty());
    EXPECT_EQ(classer(s.erreur), Classe::Lecture) << s.erreur.toStdString();
    EXPECT_TRUE(s.erreur.contains("\"T_OperationF\"") && s.erreur.contains("\"Emb16\"")) << s.erreur.toStdString();
}

TEST(LecteurOrvik, UnFichierAbsentEstIntrouvable) {
    const QString chemin = testsupport::dossierTemporaire() + "/absent/base.accdb";
    const Sortie s = lancer(chemin, "x");
    EXPECT_NE(s.code, 0);
    EXPECT_EQ(classer(s.erreur), Classe::Introuvable) << s.erreur.toStdString();
    EXPECT_TRUE(s.erreur.contains(chemin.toUtf8()));
}

TEST(LecteurOrvik, LeMotDePasseDeLaBaseEstVerifie) {
    Options o;
    o.motDePasse = "Orvik@2019";
    o.cle = 0x2468ace0u;
    const QString f = ecrireFichier("protegee.mdb", baseComplete(), o);

    const Sortie faux = lancer(f, "orvik@2019");  // the password is case-sensitive
    EXPECT_NE(faux.code, 0);
    EXPECT_EQ(classer(faux.erreur), Classe::MotDePasse) << faux.erreur.toStdString();
    // The first letter is left out of the search, so this catches both the password typed and the
    // real one in the error text.
    EXPECT_FALSE(faux.erreur.contains("rvik@2019"));
    EXPECT_EQ(classer(lancer(f, "").erreur), Classe::MotDePasse);

    const QJsonObject doc = document(lancer(f, "Orvik@2019"));
    EXPECT_EQ(doc.value("familles").toArray(), QJsonArray({"Bières", "Sucreries"}));
    EXPECT_EQ(doc.value("tarifs").toArray().at(0).toObject().value("Prix_unitaire"), QJsonValue("650"));
    // The password line may end as Windows ends it.
    EXPECT_EQ(lancerArguments({"-DbPath", f}, "Orvik@2019\r\n").code, 0);
}

TEST(LecteurOrvik, UneBaseAccdbSeLitCommeUneMdb) {
    Options o;
    o.format = Format::Ace12;
    const QJsonObject doc = document(lancer(ecrireFichier("complete.accdb", baseComplete(), o), "x"));
    EXPECT_EQ(doc.value("probleme"), QJsonValue(false));
    EXPECT_EQ(doc.value("tarifs").toArray().at(1).toObject().value("Désignation"), QJsonValue("Coca \"zéro\""));
    EXPECT_EQ(doc.value("operations").toArray().at(1).toObject().value("HeureOperation"),
              QJsonValue("12/30/1899 00:00:01"));
}

class AccdbChiffrees : public testing::TestWithParam<bool> {};

TEST_P(AccdbChiffrees, UneBaseAccdbChiffreeSeLitAvecSonMotDePasse) {
    Options o;
    o.format = Format::Ace12;
    o.motDePasse = QString::fromUtf8("Fût 2019");
    o.agile = GetParam();
    const QString f = ecrireFichier("chiffree.accdb", baseComplete(), o);

    const QJsonObject doc = document(lancer(f, "Fût 2019"));
    EXPECT_EQ(doc.value("familles").toArray(), QJsonArray({"Bières", "Sucreries"}));
    EXPECT_EQ(doc.value("clients").toArray().at(0).toObject().value("Adresse"), QJsonValue("Rue 12\nCocody"));
    EXPECT_EQ(doc.value("operations").toArray().size(), 2);

    // Wrong case, no password and a trailing space. The last one shows that the reader may strip a
    // line ending but not blanks, which can belong to the password.
    for (const QByteArray& faux : {QByteArray("fût 2019"), QByteArray(), QByteArray("Fût 2019 ")}) {
        const Sortie s = lancer(f, faux);
        EXPECT_EQ(s.code, 1);
        EXPECT_TRUE(s.sortie.isEmpty());
        EXPECT_EQ(classer(s.erreur), Classe::MotDePasse) << s.erreur.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, AccdbChiffrees, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "agile" : "rc4_cryptoapi"; });

// Returns the encrypted base as bytes in memory, which lets a case spoil them before they are
// written. The password must stay the same as the one the AccdbIllisibles test gives the reader,
// or the cases would exercise a wrong password instead.
QByteArray accdbChiffree(bool agile = false) {
    Options o;
    o.format = Format::Ace12;
    o.motDePasse = "secret";
    o.agile = agile;
    o.tours = 1000;
    return ecrire(baseComplete(), o);
}

// agile selects the kind of encryption; the cases that call remplacer set it, since they look for
// text found in that description.
struct CasAccdb {
    const char* nom;
    std::function<void(QByteArray&)> abimer;
    bool agile = false;
};

void remplacer(QByteArray& o, const QByteArray& avant, const QByteArray& apres) {
    // The search starts at byte 667 (0x29b), and a match past the first page is refused. The
    // lengths must be equal so that the bytes after the text keep their place. Throwing stops a
    // case whose text was not found from running on an undamaged file.
    const int i = int(o.indexOf(avant, 0x29b));
    if (i < 0 || i > 4096 || avant.size() != apres.size()) throw std::logic_error("texte absent de la description");
    o.replace(i, apres.size(), apres);
}

class AccdbIllisibles : public testing::TestWithParam<CasAccdb> {};

// An encryption this reader does not know, or a damaged description, is a read error that says so.
TEST_P(AccdbIllisibles, UneBaseAccdbAuChiffrementInconnuEstUneErreurDeLecture) {
    QByteArray octets = accdbChiffree(GetParam().agile);
    GetParam().abimer(octets);
    // The right password is used, so the error comes from the damage; it has to be sorted as
    // Lecture and not MotDePasse, and to say that the .accdb is encrypted.
    const Sortie s = lancer(ecrireOctets(QString(GetParam().nom) + ".accdb", octets), "secret");
    EXPECT_EQ(s.code, 1);
    EXPECT_TRUE(s.sortie.isEmpty());
    EXPECT_EQ(classer(s.erreur), Classe::Lecture) << s.erreur.toStdString();
    EXPECT_TRUE(QString::fromUtf8(s.erreur).contains(".accdb est chiffrée")) << s.erreur.toStdString();
}

// The agile cases replace words by others of the same length, as remplacer demands: "saltVa1ue"
// has the digit 1 for the letter l, so the attribute changed no longer has its name.
INSTANTIATE_TEST_SUITE_P(
    Cas, AccdbIllisibles,
    testing::Values(
        // version 4.3: extensible encryption, through another provider's code
        CasAccdb{"version_inconnue", [](QByteArray& o) { o[0x29d] = 3; }},
        CasAccdb{"longueur_hors_page", [](QByteArray& o) { o[0x29a] = char(0x7f); }},
        CasAccdb{"pages_brouillees",
                 [](QByteArray& o) {
                     // The third page, bytes 8192 to 12287, is spoilt; XOR with a non-zero value
                     // alters each byte. The first page, with the description, stays whole.
                     for (int i = 2 * 4096; i < 3 * 4096; ++i) o[i] = char(o[i] ^ 0x5a);
                 }},
        CasAccdb{"agile_en_des", [](QByteArray& o) { remplacer(o, "\"AES\"", "\"DES\""); }, true},
        CasAccdb{"agile_sans_sel", [](QByteArray& o) { remplacer(o, "saltValue", "saltVa1ue"); }, true},
        CasAccdb{"agile_hachage_inconnu", [](QByteArray& o) { remplacer(o, "\"SHA512\"", "\"SHA999\""); }, true}),
    [](const testing::TestParamInfo<CasAccdb>& i) { return testsupport::nomDeCas(i.index, i.param.nom); });

TEST(LecteurOrvik, UneBaseSansMotDePasseSOuvreAvecToutMotDePasse) {
    const QString f = ecrireFichier("libre.mdb", baseComplete());
    EXPECT_EQ(lancer(f, "n'importe").code, 0);
    EXPECT_EQ(lancerArguments({"-DbPath", f}, "").code, 0);  // no standard input at all
}

// fichier is a function so that the file is written when the case runs, not when the cases are
// registered.
struct CasEchec {
    const char* nom;
    std::function<QString()> fichier;
    const char* indice = "";  // a part of the error text that names the cause
};

class EchecsLecture : public testing::TestWithParam<CasEchec> {};

// A damaged or foreign file ends in a read error, never in a crash nor in a document.
TEST_P(EchecsLecture, UnFichierAbimeDonneUneErreurDeLecture) {
    const Sortie s = lancer(GetParam().fichier(), "x");
    EXPECT_EQ(s.code, 1) << s.erreur.toStdString();
    EXPECT_TRUE(s.sortie.isEmpty());
    EXPECT_FALSE(s.erreur.trimmed().isEmpty());
    EXPECT_EQ(classer(s.erreur), Classe::Lecture) << s.erreur.toStdString();
    EXPECT_TRUE(QString::fromUtf8(s.erreur).contains(QString::fromUtf8(GetParam().indice))) << s.erreur.toStdString();
}

QString abime(const char* nom, const std::function<void(QByteArray&)>& f) {
    QByteArray o = ecrire(baseComplete());
    f(o);
    return ecrireOctets(nom, o);
}

// A base whose sale lines fill most of the file, one of their pages in the middle spoilt.
QString pageDeVentesAbimee() {
    auto base = baseComplete();
    auto& ventes = table(base, "tblVenteB").lignes;
    // Copies of the first row, enough for tblVenteB to own the page at the middle. push_back may
    // take an element of its own vector, even when it has to grow.
    for (int i = 0; i < 3000; ++i) ventes.push_back(ventes.front());
    QByteArray o = ecrire(base);
    // Integer division before the multiplication gives the start of a page: with 101 pages, 101 /
    // 2 = 50 and the offset is 204800.
    const int milieu = int(o.size() / 4096 / 2) * 4096;
    // 0x01 in the first byte marks a data page. If the layout changed and another kind of page
    // fell here, the case would test something else, so it throws.
    if (o[milieu] != 0x01) throw std::logic_error("pas une page de données au milieu du fichier");
    // The page no longer passes for a data page; the reader must report unreadable rows of
    // tblVenteB, not return a shorter list.
    o[milieu] = 0x07;
    return ecrireOctets("page_abimee.mdb", o);
}

// The two truncations differ: 4096 * 3 cuts on a page boundary and loses whole pages, while
// chop(100) leaves the last page incomplete, for which the message must say "tronqué".
INSTANTIATE_TEST_SUITE_P(
    Cas, EchecsLecture,
    testing::Values(CasEchec{"pas_une_base", [] { return ecrireOctets("texte.mdb", QByteArray(9000, 'x')); }},
                    CasEchec{"vide", [] { return ecrireOctets("vide.accdb", {}); }},
                    CasEchec{"dossier", [] { return testsupport::dossierTemporaire(); }},
                    CasEchec{"tronquee",
                             [] { return abime("tronquee.mdb", [](QByteArray& o) { o.truncate(4096 * 3); }); }},
                    CasEchec{"tronquee_en_page",
                             [] { return abime("tronquee2.mdb", [](QByteArray& o) { o.chop(100); }); }, "tronqué"},
                    CasEchec{"page_de_ventes_abimee", pageDeVentesAbimee, "\"tblVenteB\" : des lignes sont illisibles"},
                    CasEchec{"catalogue_abime",
                             [] {
                                 return abime("catalogue.mdb", [](QByteArray& o) {
                                     // Page 2 is overwritten from its ninth byte on; its first 8
                                     // bytes and the other pages stay intact.
                                     for (int i = 2 * 4096 + 8; i < 3 * 4096; ++i) o[i] = char(0xff ^ (i * 7));
                                 });
                             }},
                    CasEchec{"pages_brouillees",
                             [] {
                                 return abime("brouillee.mdb", [](QByteArray& o) {
                                     for (int i = 3 * 4096; i < o.size(); ++i) o[i] = char(i * 31 + 7);
                                 });
                             }}),
    [](const testing::TestParamInfo<CasEchec>& i) { return testsupport::nomDeCas(i.index, i.param.nom); });

TEST(LecteurOrvik, DesArgumentsInattendusSontRefuses) {
    // No argument, a flag without its value, a path without the flag, and one parameter too many.
    // The last shows that a password is not accepted on the command line. As classer puts a text
    // with "password" in MotDePasse, the refusal must not quote that argument.
    for (const QStringList& args : {QStringList{}, QStringList{"-DbPath"}, QStringList{"base.mdb"},
                                    QStringList{"-DbPath", "a.mdb", "-Password", "x"}}) {
        const Sortie s = lancerArguments(args, "x\n");
        EXPECT_NE(s.code, 0);
        EXPECT_EQ(classer(s.erreur), Classe::Lecture) << s.erreur.toStdString();
    }
    // The flag is matched as PowerShell matches parameter names.
    EXPECT_EQ(lancerArguments({"-dbpath", ecrireFichier("drapeau.mdb", baseComplete())}, "\n").code, 0);
}

TEST(LecteurOrvik, CentMilleVentesSeLisentEnEntier) {
    auto base = baseComplete();
    auto& ventes = table(base, "tblVenteB").lignes;
    ventes.clear();
    // Dates cycle over 365 days and quantities over 1, 2 and 3, so totals are 650, 1300 or 1950.
    // For the last row, 99999 % 3 = 0 gives a quantity of 1 and a total of 6500000 / 10000 = 650,
    // as checked below.
    for (int i = 0; i < 100000; ++i)
        ventes.push_back({std::int32_t(i), QDateTime(QDate(2024, 1, 1).addDays(i % 365), QTime(0, 0)),
                          QString("Flag 65cl"), Monnaie{6500000}, double(1 + i % 3), Monnaie{6500000LL * (1 + i % 3)}});
    const QJsonObject doc = document(lancer(ecrireFichier("ventes.mdb", base)));
    const QJsonArray l = doc.value("ventes").toArray();
    ASSERT_EQ(l.size(), 100000);
    EXPECT_EQ(l.last().toObject().value("IdOperation"), QJsonValue("99999"));
    EXPECT_EQ(l.last().toObject().value("Prix_total"), QJsonValue("650"));
}

}  // namespace

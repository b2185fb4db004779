// The legacy import tab: its rules without a window; over the test server with a stand-in reader, the
// analysis, a run, a cancelled run kept or discarded, a tab closed mid-run; its pictures in both themes.

#include "../../services/orvik/assistant_factice.h"

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_dialogues.h"
#include "screens/donnees/import_orvik_etat.h"
#include "screens/donnees/import_orvik_screen.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"
#include "platform/racine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks the import of a legacy database, from its state rules up to the full screen. The first
// tests drive OrvikImportEtat and its text functions directly, with no window or database. The
// fixture tests then follow one path: the helper is told what the reader outputs, a tab is opened
// in a local QWidget, the analysis fills the state, a button starts the run and a named dialog
// reports the end. Analysis and import finish later than the call that starts them, so the tests
// poll for a condition before they look at widgets or tables.
class SessionImport : public SessionUtilisateur {
public:
    std::optional<qint64> userId() const override { return 1; }
    QString role() const override { return QStringLiteral("admin"); }
    QString login() const override { return QStringLiteral("admin"); }
    QString userNomComplet() const override { return QStringLiteral("Awa Diop"); }
    std::optional<qint64> caisseId() const override { return std::nullopt; }
    QString caisseNom() const override { return {}; }
    bool hasAccess(int) const override { return true; }
    // The one sub-right granted is the import's, while hasAccess accepts any code. A screen that
    // asked for a different sub-right would be refused under this session.
    bool hasSousAccess(int code) const override { return code == codeDroit(Droit::importTolvane); }
    bool estAdmin() const override { return true; }
    bool estGerantOuAdmin() const override { return true; }
};

// ------------------------------------------------------------------------------------------ rules

TEST(OrvikImportEtat, OuvreSansFichierNiAnalyse) {
    OrvikImportEtat e;
    EXPECT_TRUE(e.chemin.isEmpty());
    EXPECT_FALSE(e.analyse.has_value());
    EXPECT_TRUE(e.toutCoche());
    EXPECT_FALSE(e.debutImport());  // nothing analysed
}

// An empty path is what a cancelled file choice gives, and it must leave the analysis alone. A
// real path drops both the analysis and the error, since they belong to the previous file.
TEST(OrvikImportEtat, ChoisirUnFichierEffaceLAnalyseMaisPasUnChoixAnnule) {
    OrvikImportEtat e;
    e.finAnalyse({OrvikAnalyse{}, std::nullopt});
    e.choisirFichier(QString());
    EXPECT_TRUE(e.analyse.has_value());
    e.erreur = QStringLiteral("x");
    e.choisirFichier(QStringLiteral("/srv/a.mdb"));
    EXPECT_EQ(e.chemin, QStringLiteral("/srv/a.mdb"));
    EXPECT_FALSE(e.analyse.has_value());
    EXPECT_FALSE(e.erreur.has_value());
}

TEST(OrvikImportEtat, ToutCocherEtToutDecocher) {
    OrvikImportEtat e;
    EXPECT_EQ(e.libelleToutCocher(), QStringLiteral("Tout décocher"));
    // With all options on, the toggle clears them all, and the label flips to offer the opposite
    // action.
    e.basculerTout();
    EXPECT_EQ(e.libelleToutCocher(), QStringLiteral("Cocher tout"));
    EXPECT_FALSE(e.options.categories);
    EXPECT_FALSE(e.options.utilisateurs);
    e.basculerTout();
    // A single option off is enough for the label to offer checking everything. The toggle then
    // completes the set instead of inverting it: from 18 on and 1 off it goes to 19 on, not to 1
    // on.
    e.changerOption(&OrvikImportOptions::serveurs, false);  // 18 on
    EXPECT_EQ(e.libelleToutCocher(), QStringLiteral("Cocher tout"));
    e.basculerTout();
    EXPECT_TRUE(e.toutCoche());
}

TEST(OrvikImportEtat, LaProgressionEtSesTextes) {
    OrvikImportEtat e;
    OrvikAnalyse a;
    // The clients array is empty but its key is present, so donnees itself is not empty. That
    // gives the isEmpty check after finImport something to prove.
    a.donnees.insert(QStringLiteral("clients"), QJsonArray{});
    e.finAnalyse({a, std::nullopt});
    ASSERT_TRUE(e.debutImport());
    EXPECT_EQ(e.libellePhase(), QStringLiteral("Démarrage…"));
    EXPECT_EQ(e.compteur(), QString());
    e.progression(QStringLiteral("Clients"), 3, 40);
    EXPECT_EQ(e.libellePhase(), QStringLiteral("Clients"));
    EXPECT_EQ(e.compteur(), QStringLiteral("3 / 40"));
    EXPECT_FALSE(e.debutImport());  // one run at a time
    // Ending the run empties the data but keeps the analysis object, which is why it can still be
    // dereferenced below. A new run is refused until another analysis supplies data.
    e.finImport();
    EXPECT_TRUE(e.analyse->donnees.isEmpty());  // the legacy passwords do not outlive the run
    EXPECT_FALSE(e.debutImport());
}

TEST(OrvikImportEtat, LesLignesDePhases) {
    const auto lignes = lignesPhasesOrvik(QStringLiteral("123456"));
    // Fatal on purpose: the rows are then read by index up to 16, and at() must not run past a
    // shorter list.
    ASSERT_EQ(lignes.size(), 19);
    EXPECT_EQ(lignes.at(1).titre, QStringLiteral("Produits"));
    EXPECT_EQ(lignes.at(3).titre, QStringLiteral("Fournisseurs"));
    EXPECT_EQ(lignes.at(15).suite, QStringLiteral(" serveur(s) — mot de passe par défaut 123456"));
    EXPECT_EQ(lignes.at(16).suite,
              QStringLiteral(" employé(s) — poste \"Superviseur\" exclu (n'existe pas dans TOLVANE)"));
}

TEST(OrvikImportEtat, LesTextesDuResultat) {
    OrvikImportResult r;
    ImportResult a;
    a.inseres = 4;
    a.ignores = 2;
    // Five errors in one phase, of which the display keeps the first three, each prefixed with its
    // phase name. The full count, 5, still shows in detailPhase.
    a.erreurs = {"e1", "e2", "e3", "e4", "e5"};
    // The second phase has nothing but zeros. It adds nothing to the cancellation question, whose
    // total stays 4 + 0 = 4, and detailPhase drops its zero parts except the imported count.
    r.parPhase = {{QStringLiteral("Clients"), a}, {QStringLiteral("Produits"), ImportResult{}}};
    r.annule = true;
    EXPECT_EQ(textesimportorvik::titreResultat(r), QStringLiteral("Résultat de l'import TOLVANE (annulé)"));
    EXPECT_EQ(
        textesimportorvik::questionAnnulation(r),
        QStringLiteral("4 enregistrement(s) ont déjà été importés avant l'annulation. Que voulez-vous en faire ?"));
    EXPECT_EQ(textesimportorvik::detailPhase(a), QStringLiteral("4 importés  •  2 ignorés  •  5 erreur(s)"));
    EXPECT_EQ(textesimportorvik::detailPhase(ImportResult{}), QStringLiteral("0 importés"));
    EXPECT_EQ(textesimportorvik::erreursAffichees(r),
              (QStringList{"• [Clients] e1", "• [Clients] e2", "• [Clients] e3"}));
}

// ------------------------------------------------------------------------------------------ the tab

QByteArray documentClients(int n) {
    // Builds the JSON handed over as the reader's output. Beside the n clients it holds 2
    // families, 1 supplier and 1 price, so a full import of documentClients(3) inserts 2 + 1 + 3 +
    // 1 = 7 records, the total expected in the result dialog. A change to these fixed entries
    // changes that total.
    QJsonArray clients;
    for (int i = 0; i < n; ++i) clients.append(QJsonObject{{"NomClient", QStringLiteral("Client %1").arg(i)}});
    QJsonObject d{{"probleme", false},
                  {"familles", QJsonArray{"Bières", "Sucreries"}},
                  {"fournisseurs", QJsonArray{QJsonObject{{"NomF", "SOLIBRA"}}}},
                  {"clients", clients},
                  {"tarifs", QJsonArray{QJsonObject{{"Désignation", "Flag 65cl"}, {"Prix_unitaire", "600"}}}}};
    return QJsonDocument(d).toJson(QJsonDocument::Compact);
}

class OngletOrvik : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // The base class may skip the test during its own SetUp, and a skip does not stop this
        // function, so it has to return by itself.
        if (IsSkipped()) return;
        helper.fixer(documentClients(3), {}, 0);
    }
    void TearDown() override {
        // Background tasks may still use the database when a test body ends. Waiting here, before
        // the base class tears it down, keeps them from outliving it.
        tache::attendreFin();
        BaseDeDonneesTest::TearDown();
    }
    OrvikImportScreen* ouvrir(QWidget& f, QSize taille = testsupport::kPoste) {
        f.resize(taille);
        // The window is the Qt parent, so it deletes the screen when the test's local QWidget goes
        // out of scope. The same holds for the tab created by onglet().
        auto* e = new OrvikImportScreen(db(), session, dialogues, QStringLiteral("k"), helper.chemin(),
                                        helper.fichierMotDePasse(), &f);
        e->resize(taille);
        f.show();
        testsupport::attendreRepos();
        return e;
    }
    // The tab with the stand-in reader.
    OrvikImportTab* onglet(QWidget& f, QSize taille = testsupport::kPoste) {
        f.resize(taille);
        auto* t = new OrvikImportTab(db(), session, dialogues, helper.chemin(), helper.fichierMotDePasse(), &f);
        t->resize(taille);
        f.show();
        testsupport::attendreRepos();
        return t;
    }
    // Finds an open overlay by object name and returns null when there is none, so the same call
    // serves to wait for a dialog to appear and for it to be gone.
    static DialogueSuperpose* dialogue(QWidget& f, const char* nom) {
        for (auto* d : DialogueSuperpose::ouverts(&f))
            if (d->objectName() == QLatin1String(nom)) return d;
        return nullptr;
    }
    static void cliquer(QWidget* w, const char* nom) {
        auto* b = w->findChild<QPushButton*>(QLatin1String(nom));
        // A fatal assertion inside a helper leaves the helper only: the calling test goes on, and
        // its next wait fails in turn. Note also that click() does nothing on a disabled button.
        ASSERT_TRUE(b) << nom;
        b->click();
    }
    void analyser(QWidget& f, OrvikImportTab* t) {
        t->analyser();
        // The state receives the analysis before the widgets are necessarily rebuilt, so the wait
        // for idle that follows is needed before looking for the options card or the start button.
        ASSERT_TRUE(testsupport::attendre([&] { return t->etat().analyse.has_value(); }));
        testsupport::attendreRepos();
        (void)f;
    }
    // Counts the server sessions of the application's account on this test's database, leaving out
    // those that other programs hold on other databases.
    int connexionsApplication() {
        return int(
            valeur(QStringLiteral(
                       "SELECT COUNT(*) FROM information_schema.processlist WHERE USER = 'tolvane_user' AND DB = :b"),
                   {{"b", testsupport::baseDeTest()}})
                .toInt());
    }

    // Fixture members, because tabs and background tasks use them: they are destroyed after
    // TearDown has waited for the tasks.
    SessionImport session;
    FauxDialogues dialogues;
    AssistantFactice helper;
};

TEST_F(OngletOrvik, AnalyseEtImportComplet) {
    QWidget f;
    auto* t = onglet(f);
    EXPECT_FALSE(t->findChild<QWidget*>(QStringLiteral("carteOptionsOrvik")));
    analyser(f, t);
    EXPECT_EQ(t->etat().analyse->nbClients, 3);
    ASSERT_TRUE(t->findChild<QWidget*>(QStringLiteral("carteOptionsOrvik")));
    cliquer(t, "lancerOrvik");
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(f, "dialogueResultatOrvik") != nullptr; }));
    auto* d = dialogue(f, "dialogueResultatOrvik");
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("totalInseresOrvik"))->text(), QStringLiteral("7 importés"));
    EXPECT_EQ(compter(QStringLiteral("clients")), 3);
    cliquer(d, "fermerResultatOrvik");
    testsupport::attendreRepos();
    // Closing the result dialog drops the analysis altogether, so the tab is back to needing a new
    // one.
    EXPECT_FALSE(t->etat().analyse.has_value());
}

TEST_F(OngletOrvik, UneErreurDAnalyseSAfficheDansLaCarte) {
    // Replaces the answer set in SetUp with no output, an error text and exit code 1. The tab must
    // translate the reader's English message and show no options.
    helper.fixer({}, "Not a valid password.", 1);
    QWidget f;
    auto* t = onglet(f);
    t->analyser();
    ASSERT_TRUE(testsupport::attendre([&] { return t->etat().erreur.has_value(); }));
    testsupport::attendreRepos();
    auto* l = t->findChild<QLabel*>(QStringLiteral("texteErreurOrvik"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->text(), QStringLiteral("Mot de passe incorrect."));
    EXPECT_FALSE(t->findChild<QWidget*>(QStringLiteral("carteOptionsOrvik")));
}

TEST_F(OngletOrvik, ParcourirChoisitLeFichier) {
    QWidget f;
    auto* t = onglet(f);
    // No file yet: nothing to analyse.
    auto* analyserB = t->findChild<QPushButton*>(QStringLiteral("analyserOrvik"));
    ASSERT_TRUE(analyserB);
    EXPECT_FALSE(analyserB->isEnabled());
    EXPECT_EQ(t->findChild<QLabel*>(QStringLiteral("cheminOrvik"))->text(), QStringLiteral("Aucun fichier choisi"));
    dialogues.fichierOuvert = QStringLiteral("/srv/boutique/ancienne.mdb");
    t->parcourir();
    EXPECT_EQ(t->etat().chemin, QStringLiteral("/srv/boutique/ancienne.mdb"));
    // value(0) gives an empty string if no dialog was opened, so the test fails on the comparison
    // instead of reading outside the list.
    EXPECT_EQ(dialogues.titres.value(0), QStringLiteral("Sélectionner la base de données TOLVANE"));
    // The dialog opens in the exports folder, not the program's.
    EXPECT_EQ(dialogues.dossiers.value(0), racine::exports());
    testsupport::attendreRepos();  // the rebuilt card replaces the old one
    // The button has to be looked up again: the earlier pointer belongs to the card that was
    // replaced and may dangle.
    analyserB = t->findChild<QPushButton*>(QStringLiteral("analyserOrvik"));
    ASSERT_TRUE(analyserB);
    EXPECT_TRUE(analyserB->isEnabled());
}

class OngletOrvikAnnule : public OngletOrvik, public ::testing::WithParamInterface<bool> {};

TEST_P(OngletOrvikAnnule, GarderOuToutAnnuler) {
    const bool garder = GetParam();
    // Enough clients for the run to be still inside that phase when the cancel button is clicked.
    // With the 3 of SetUp it could finish first and no question would be asked.
    helper.fixer(documentClients(4000), {}, 0);
    QWidget f;
    auto* t = onglet(f);
    analyser(f, t);
    cliquer(t, "lancerOrvik");
    ASSERT_TRUE(testsupport::attendre([&] { return t->etat().phaseCourante == u"Clients"; }, 20000));
    cliquer(t, "annulerOrvik");
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(f, "dialogueAnnulationOrvik") != nullptr; }, 20000));
    auto* q = dialogue(f, "dialogueAnnulationOrvik");
    EXPECT_EQ(compter(QStringLiteral("clients")), 0);  // nothing stored yet
    cliquer(q, garder ? "garderOrvik" : "toutAnnulerOrvik");
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(f, "dialogueResultatOrvik") != nullptr; }));
    // Checked for both answers: keeping or discarding, the import's own connection must be closed
    // by the time the result is shown.
    EXPECT_FALSE(t->service().connexionOuverte());
    const qint64 clients = compter(QStringLiteral("clients"));
    if (garder) {
        // More than 0 shows that the partial work was kept, fewer than 4000 that the cancellation
        // really cut the phase short.
        EXPECT_GT(clients, 0);
        EXPECT_LT(clients, 4000);
    } else {
        EXPECT_EQ(clients, 0);
        // Categories are checked too, so the discard must reach beyond the table whose phase was
        // interrupted.
        EXPECT_EQ(compter(QStringLiteral("categories")), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, OngletOrvikAnnule, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? std::string("garder") : std::string("toutAnnuler"); });

TEST_F(OngletOrvik, FermerLOngletPendantLImportNeGardeRien) {
    helper.fixer(documentClients(4000), {}, 0);
    db().query(QStringLiteral("SELECT 1"));  // the post's own connection, counted before the run
    // Taken before the tab exists, so a session opened by the import counts as an extra one that
    // must be gone at the end.
    const int avant = connexionsApplication();
    {
        QWidget f;
        auto* t = onglet(f);
        analyser(f, t);
        cliquer(t, "lancerOrvik");
        // The block ends right after this wait, which destroys the window and its tab while
        // clients are being imported, with no answer given about keeping them.
        ASSERT_TRUE(testsupport::attendre([&] { return t->etat().phaseCourante == u"Clients"; }, 20000));
    }
    ASSERT_TRUE(tache::attendreFin(60000));
    EXPECT_EQ(compter(QStringLiteral("clients")), 0);
    EXPECT_EQ(compter(QStringLiteral("categories")), 0);
    // Polled, since the server may list a session for a short while after its client has closed
    // it.
    EXPECT_TRUE(testsupport::attendre([&] { return connexionsApplication() <= avant; }));
    // Transactions left open on this test's database; other test programs share the server.
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM information_schema.innodb_trx t JOIN "
                                    "information_schema.processlist p ON p.ID = t.trx_mysql_thread_id WHERE p.DB = :b"),
                     {{"b", testsupport::baseDeTest()}}),
              QStringLiteral("0"));
}

// ------------------------------------------------------------------------------------------ pictures

class RenduOrvik : public testsupport::RenduDe<OngletOrvik> {};

TEST_P(RenduOrvik, OngletEtResultat) {
    QWidget f;
    auto* e = ouvrir(f, cas().taille);
    auto* t = e->onglet();
    capturer(f, QStringLiteral("import_orvik_vide"));
    analyser(f, t);
    testsupport::dansLaFenetre(f, t);
    capturer(f, QStringLiteral("import_orvik_analyse"));
    cliquer(t, "lancerOrvik");
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(f, "dialogueResultatOrvik") != nullptr; }));
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("import_orvik_resultat"));
    dialogue(f, "dialogueResultatOrvik")->fermer(1);
    // The first result must be gone before another is shown, or the next lookup by the same name
    // could return the old dialog.
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(f, "dialogueResultatOrvik") == nullptr; }));

    // An account brought in under another role than the file's: the report says it under "Remarques".
    OrvikImportResult r;
    ImportResult comptes;
    comptes.inseres = 2;
    comptes.remarques << QStringLiteral(
        "Patron : rôle « Administrateur » que vous ne pouvez pas donner, importé comme « Gérant »");
    r.parPhase.append({QStringLiteral("Utilisateurs"), comptes});
    // The hand-made result goes straight to the display, with no import behind it, because the
    // administrator session of this fixture would not give a natural case of a refused role.
    t->afficherResultat(r);
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(f, "dialogueResultatOrvik") != nullptr; }));
    const auto lignes =
        dialogue(f, "dialogueResultatOrvik")->findChildren<QLabel*>(QStringLiteral("ligneRemarqueOrvik"));
    // Exactly one line is required before first() is called, which is not allowed on an empty
    // list.
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_EQ(lignes.first()->text(), QStringLiteral("• [Utilisateurs] ") + comptes.remarques.first());
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("import_orvik_remarques"));
}

INSTANTIATE_TEST_SUITE_P(Cas, RenduOrvik, ::testing::ValuesIn(testsupport::casRendu()), testsupport::nomCasRendu);

}  // namespace

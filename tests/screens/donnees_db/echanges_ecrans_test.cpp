// The export, import and cleanup screens as the data module opens them, over the test server: the
// export's cards and period, the import's result dialog, the cleanup's cards, confirmations and safety
// backup; their rules without a window; their pictures at 1280 × 800 and 900 × 600 in both themes.

#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_dialogues.h"
#include "faux_session.h"
#include "platform/racine.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/donnees/echanges_etat.h"
#include "screens/donnees/export_screen.h"
#include "screens/donnees/import_screen.h"
#include "screens/donnees/nettoyage_screen.h"
#include "services/donnees/sauvegarde_service.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/environnement_test.h"
#include "support/rendu.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::CasRendu;

// Runs the export, import and cleanup pages inside a real main page and checks what they leave in
// the database, the export folder and the message bar. EchangesEcrans signs in a support account,
// passes its services to the page through sv and opens a tab with ouvrir(). A test then starts an
// action, waits until the page is no longer busy or the bar has changed, and only then counts
// rows. Cleanup also leans on the backup service: emptying a table first makes a dump, so a setup
// without the dump tool blocks it. The period, result, name and selection helpers are tested
// separately, without a database.
class MdpEchanges final : public SourceMotsDePasse {
public:
    std::optional<QString> utilisateur() override { return testsupport::identifiantsTest().utilisateur; }
    std::optional<QString> root() override { return testsupport::identifiantsTest().root; }
};

// Gathers the text of the labels inside w that are not hidden in it, at any depth. w must not be
// null: a test that passes an open dialog relies on that dialog being there.
QStringList textes(QWidget* w) {
    QStringList t;
    for (auto* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w)) t << l->text();
    return t;
}

// Shared ground for the three pages: one session, one fixed clock, one backup service and at most
// one main page. Tests that need another role or another backup setup change these before calling
// ouvrir(), since the page is built from what sv holds at that moment.
class EchangesEcrans : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip in the base's SetUp does not stop this function by itself, and nothing below
        // makes sense without the database.
        if (IsSkipped()) return;
        // The role counts as much as the numbers: the cleanup page turns away an "admin" who holds
        // 12 and 1204.
        session.connecterComme(QStringLiteral("super_admin"), {12, 1202, 1203, 1204});
        sv.db = &db();
        sv.session = &session;
        sv.dialogues = &dialogues;
        sv.horloge = &horloge;
        sauvegarde = std::make_unique<SauvegardeService>(session, mdp, horloge, config(true));
        sv.sauvegarde = sauvegarde.get();
        // Exports are written outside the temporary folder and the fixed clock gives them the same
        // name on every run. Without this cleaning, a file left by an earlier run would satisfy
        // the check that the export exists.
        QDir(racine::exports()).removeRecursively();
    }
    // Lets background work finish while the database and the services are still there.
    void TearDown() override {
        tache::attendreFin();
        BaseDeDonneesTest::TearDown();
    }
    // With outil false the dump tool is a path that does not exist, so a backup cannot be made;
    // everything else stays the same, which isolates that one cause.
    ConfigSauvegarde config(bool outil) const {
        ConfigSauvegarde c;
        c.outilDump = outil ? QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"))
                            : dossier.filePath(QStringLiteral("absent/mysqldump"));
        c.outilClient = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
        c.dossier = dossier.filePath(QStringLiteral("backups"));
        c.fichierJournal = dossier.filePath(QStringLiteral("backup.log"));
        c.dossierMigrations = dossier.filePath(QStringLiteral("migrations"));
        c.dossierSchema = testsupport::dossierSql() + QStringLiteral("/schema");
        c.base = testsupport::baseDeTest();
        c.fichierCA = testsupport::identifiantsTest().ca;
        return c;
    }
    QWidget* ouvrir(QWidget& fenetre, QSize taille, int tab) {
        fenetre.resize(taille);
        // Destroys the previous main page, and with it the page pointers a test got from an
        // earlier call. On the first call the pointer is null and nothing happens.
        delete dash.data();
        dash = new DashboardScreen(
            sv, false, [] {}, &fenetre);
        dash->resize(taille);
        // Shown explicitly because the window may already be visible from an earlier call, and a
        // child added to a visible window stays hidden otherwise.
        dash->show();
        fenetre.show();
        // In this module tab 2 is the export, 3 the import and 5 the cleanup.
        dash->naviguerVers(12, tab);
        testsupport::attendreRepos();
        return dash->pageCourante();
    }
    // The first open dialog, or null when there is none; the import test uses the null both to
    // wait for the result and to prove that nothing opened.
    DialogueSuperpose* dialogue(QWidget& f) {
        const auto d = DialogueSuperpose::ouverts(f.window());
        return d.isEmpty() ? nullptr : d.first();
    }
    bool repondre(QWidget& f, const QString& texte) {
        // Only an enabled button counts: click() has no effect on a disabled one, and returning
        // true for it would claim an answer that was never given. The function leaves right after
        // the click, as the dialog may be closing.
        for (auto* d : DialogueSuperpose::ouverts(f.window()))
            for (auto* b : d->findChildren<QPushButton*>())
                if (b->text() == texte && b->isEnabled()) {
                    b->click();
                    return true;
                }
        return false;
    }
    // Returns the path in every case, even if the file could not be opened; the failure would then
    // show in the import that reads it.
    QString ecrire(const QString& nom, const QByteArray& contenu) const {
        const QString c = dossier.filePath(nom);
        QFile f(c);
        if (f.open(QIODevice::WriteOnly)) f.write(contenu);
        return c;
    }
    // Two marked supply orders that repeat each other, each with a line.
    void doublons() {
        // The two orders differ only by their id, so the analysis finds one group with one row too
        // many. Each has a line of its own, which lets the tests see whether dependent rows were
        // touched.
        sql("INSERT INTO approvisionnements (id, fournisseur_id, notes, montant_total) VALUES "
            "(10, 1, 'Import TOLVANE', 100), (11, 1, 'Import TOLVANE', 100)");
        sql("INSERT INTO lignes_approvisionnement (appro_id, boisson_id) VALUES (10, 1), (11, 1)");
    }
    QFrame* carteNettoyage(QWidget* e, const QString& table) {
        // Cards are told apart by their "table" property, as they share one object name, and
        // hidden ones are passed over. The pointer is good only until the page rebuilds its cards,
        // so callers ask again after an action.
        for (auto* c : e->findChildren<QFrame*>(QStringLiteral("carteNettoyage")))
            if (!c->isHidden() && c->property("table").toString() == table) return c;
        return nullptr;
    }

    QTemporaryDir dossier;
    FauxSession session;
    FauxDialogues dialogues;
    // Every expected file name ends with this moment, written 2024-03-15_1030, and the sales
    // periods are counted from it.
    HorlogeFixe horloge{QDateTime(QDate(2024, 3, 15), QTime(10, 30))};
    MdpEchanges mdp;
    std::unique_ptr<SauvegardeService> sauvegarde;
    ServicesDeTest sv;
    QPointer<DashboardScreen> dash;
};

}  // namespace

// The period is worked out from the date passed in, so the awkward months can be tested at will:
// from January, "precedent" goes back over the new year to December 2023, and from March 2024 it
// ends on 29 February, a leap year.
TEST(PlageVentes, PeriodesDuBoutonPresse) {
    const QDateTime janvier(QDate(2024, 1, 20), QTime(9, 0));
    const auto p = donnees::plageVentes(QStringLiteral("precedent"), janvier);
    EXPECT_EQ(p.debut, QDate(2023, 12, 1));
    EXPECT_EQ(p.fin, QDate(2023, 12, 31));
    const QDateTime mars(QDate(2024, 3, 15), QTime(10, 30));
    EXPECT_EQ(donnees::plageVentes(QStringLiteral("precedent"), mars).fin, QDate(2024, 2, 29));
    EXPECT_EQ(donnees::plageVentes(QStringLiteral("mois"), mars).debut, QDate(2024, 3, 1));
    // The current month stops at the given day, 15 March, not at the end of the month.
    EXPECT_EQ(donnees::plageVentes(QStringLiteral("mois"), mars).fin, QDate(2024, 3, 15));
    EXPECT_EQ(donnees::plageVentes(QStringLiteral("annee"), mars).debut, QDate(2024, 1, 1));
    // "tout" leaves both ends empty, meaning no bound, instead of choosing very distant dates.
    EXPECT_FALSE(donnees::plageVentes(QStringLiteral("tout"), mars).debut);
    EXPECT_FALSE(donnees::plageVentes(QStringLiteral("tout"), mars).fin);
}

TEST(ResultatImport, CinqErreursPuisLeReste) {
    ImportResult r;
    r.inseres = 0;
    r.ignores = 3;
    // Counts from 2 to 8, so seven errors: five are listed and 7 − 5 = 2 go into the closing line.
    for (int i = 2; i <= 8; ++i) r.erreurs << QStringLiteral("Ligne %1 : refusé").arg(i);
    const donnees::LignesResultat l = donnees::lignesResultat(r);
    EXPECT_FALSE(l.succes);
    EXPECT_EQ(l.importes, QStringLiteral("0 enregistrement(s) importé(s)"));
    EXPECT_EQ(l.ignores, QStringLiteral("3 ignoré(s) (doublon ou ligne vide)"));
    ASSERT_EQ(l.erreurs.size(), 5);
    EXPECT_EQ(l.erreurs.first(), QStringLiteral("• Ligne 2 : refusé"));
    EXPECT_EQ(l.autres, QStringLiteral("… et 2 autre(s)"));
    // Exactly at the limit there is no remainder, and the closing line is empty rather than
    // announcing 0 others.
    r.erreurs.resize(5);
    EXPECT_TRUE(donnees::lignesResultat(r).autres.isEmpty());
}

// Spaces around the name are forgiven, but a change of case or a space inside it is not. The null
// string stands for a field nobody has filled, which must not confirm anything.
TEST(ConfirmationVidage, NomExactSeulesLesMargesPardonnees) {
    const QString t = QStringLiteral("approvisionnements");
    EXPECT_TRUE(donnees::nomTableConfirme(QStringLiteral("approvisionnements"), t));
    EXPECT_TRUE(donnees::nomTableConfirme(QStringLiteral("  approvisionnements "), t));
    EXPECT_FALSE(donnees::nomTableConfirme(QStringLiteral("APPROVISIONNEMENTS"), t));
    EXPECT_FALSE(donnees::nomTableConfirme(QStringLiteral("appro visionnements"), t));
    EXPECT_FALSE(donnees::nomTableConfirme(QString(), t));
}

TEST(SelectionTables, GardeSeulementLesTablesEncoreListees) {
    donnees::SelectionTables s;
    // The tables are given out of order and one of them has no rows. All three get ticked, so
    // toggling "c" unticks it, and triee() returns the other two in alphabetical order.
    s.toutCocher({{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}, {QStringLiteral("c"), 0}});
    s.basculer(QStringLiteral("c"));
    EXPECT_EQ(s.triee(), (QStringList{"a", "b"}));
    // "a" is no longer listed and drops out, while "b" stays ticked.
    s.garderParmi({{QStringLiteral("b"), 1}});
    EXPECT_EQ(s.triee(), QStringList{"b"});
}

TEST_F(EchangesEcrans, ExportDepuisSaCarteEtSaPeriode) {
    sql("INSERT INTO clients (id, nom) VALUES (1, 'Awa')");
    // Dated in February 2024, the month that "precedent" means for a clock set on 15 March.
    sql("INSERT INTO folios (statut, montant_total, created_at) VALUES ('ferme', 10, '2024-02-10 12:00:00')");
    QWidget f;
    auto* e = qobject_cast<ExportScreen*>(ouvrir(f, testsupport::kPoste, 2));
    ASSERT_TRUE(e);
    QStringList ouverts;
    // Replaces the opening of the folder with a recorder, so the test starts no file manager and
    // can check which folder was asked for.
    e->definirOuvreurDossier([&](const QString& d) { ouverts << d; });
    auto* bouton = e->findChild<QWidget*>(QStringLiteral("carte_clients"))->findChild<QPushButton*>();
    ASSERT_TRUE(bouton);
    bouton->click();
    // Checked straight after the click, with no wait: the busy state and the button's new text are
    // set before click() returns, which is what shows the person that the export has begun.
    EXPECT_TRUE(e->enCours(QStringLiteral("clients")));
    EXPECT_EQ(bouton->text(), QStringLiteral("Export…"));
    ASSERT_TRUE(testsupport::attendre([&] { return !e->enCours(QStringLiteral("clients")); }));
    auto* barre = BarreMessage::courante(f.window());
    ASSERT_TRUE(barre);
    EXPECT_EQ(barre->texte(), QStringLiteral("Export réussi : clients_2024-03-15_1030.csv"));
    EXPECT_EQ(barre->genre(), BarreMessage::Genre::succes);
    EXPECT_EQ(barre->duree(), 6000);
    EXPECT_TRUE(QFile::exists(racine::exports() + QStringLiteral("/clients_2024-03-15_1030.csv")));
    QPushButton* ouvrirDossier = nullptr;
    // Found by its text among the bar's buttons; the pointer stays null if the bar offers no such
    // button, and the assertion stops the test there.
    for (auto* b : barre->findChildren<QPushButton*>())
        if (b->text() == u"Ouvrir le dossier") ouvrirDossier = b;
    ASSERT_TRUE(ouvrirDossier);
    ouvrirDossier->click();
    EXPECT_EQ(ouverts, QStringList{racine::exports()});

    e->choisirPeriode(QStringLiteral("precedent"));
    e->findChild<QWidget*>(QStringLiteral("carte_ventes"))->findChild<QPushButton*>()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !e->enCours(QStringLiteral("ventes")); }));
    // The name joins the table, the period and the moment of the export: ventes, then
    // 2024-02-01_au_2024-02-29, then 2024-03-15_1030.
    EXPECT_EQ(BarreMessage::courante(f.window())->texte(),
              QStringLiteral("Export réussi : ventes_2024-02-01_au_2024-02-29_2024-03-15_1030.csv"));
}

TEST_F(EchangesEcrans, ExportRefuseSansLeDroit) {
    session.connecterComme(QStringLiteral("caissier"), {12, 1203});
    QWidget f;
    f.resize(testsupport::kPoste);
    // Built directly rather than through the main page, so the export is tried without the
    // navigation having any say. The window is its parent and deletes it.
    auto* e = new ExportScreen(db(), session, horloge, QStringLiteral("k"), dossier.filePath(QStringLiteral("x")), &f);
    e->resize(f.size());
    f.show();
    e->exporter(QStringLiteral("stock"));
    // A refused export must also end its busy state, or its card would stay blocked.
    ASSERT_TRUE(testsupport::attendre([&] { return !e->enCours(QStringLiteral("stock")); }));
    auto* barre = BarreMessage::courante(f.window());
    ASSERT_TRUE(barre);
    EXPECT_EQ(barre->genre(), BarreMessage::Genre::erreur);
    EXPECT_EQ(barre->texte(), QStringLiteral("Vous n'avez pas le droit d'exporter des données."));
}

TEST_F(EchangesEcrans, ImportSeptErreursDansLeDialogue) {
    QByteArray csv = "Nom;Prénom\nAwa;Diallo\n";
    for (int i = 0; i < 7; ++i) csv += QByteArray(200, char('a' + i)) + ";x\n";
    // Set before the click, because the fake file dialog answers with this path as soon as it is
    // opened.
    dialogues.fichierOuvert = ecrire(QStringLiteral("clients.csv"), csv);
    QWidget f;
    auto* e = qobject_cast<ImportScreen*>(ouvrir(f, testsupport::kPoste, 3));
    ASSERT_TRUE(e);
    e->findChild<QWidget*>(QStringLiteral("carte_clients"))->findChild<QPushButton*>()->click();
    EXPECT_EQ(dialogues.titres.value(0), QStringLiteral("Choisir un fichier CSV ou Excel à importer"));
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(f) != nullptr; }, 10000));
    DialogueSuperpose* d = dialogue(f);
    const QStringList t = textes(d);
    EXPECT_TRUE(t.contains(QStringLiteral("Résultat de l'import")));
    EXPECT_TRUE(t.contains(QStringLiteral("1 enregistrement(s) importé(s)")));
    EXPECT_TRUE(t.contains(QStringLiteral("0 ignoré(s) (doublon ou ligne vide)")));
    const auto erreurs = d->findChildren<QLabel*>(QStringLiteral("erreurImport"));
    ASSERT_EQ(erreurs.size(), 5);
    EXPECT_TRUE(erreurs.first()->text().startsWith(QStringLiteral("• Ligne 3 : ")));
    EXPECT_TRUE(t.contains(QStringLiteral("… et 2 autre(s)")));
    // The import is over while its result dialog is still open: closing the dialog is not what
    // ends it.
    EXPECT_FALSE(e->enCours(QStringLiteral("clients")));
    ASSERT_TRUE(repondre(f, QStringLiteral("Fermer")));
    testsupport::attendreRepos();
    // The good row is kept although seven others failed: an error costs its own line, not the
    // whole file.
    EXPECT_EQ(compter(QStringLiteral("clients")), 1);

    // A cancelled file dialog starts nothing.
    dialogues.fichierOuvert.clear();
    e->importer(QStringLiteral("produits"));
    EXPECT_FALSE(e->enCours(QStringLiteral("produits")));
    testsupport::attendreRepos();
    EXPECT_EQ(dialogue(f), nullptr);
}

TEST_F(EchangesEcrans, NettoyageReserveAuSupport) {
    // Holds the numbers 12 and 1204 but another role, so the refusal checked below comes from the
    // role.
    session.connecterComme(QStringLiteral("admin"), {12, 1204});
    QWidget f;
    auto* e = qobject_cast<NettoyageScreen*>(ouvrir(f, testsupport::kPoste, 5));
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->accesAutorise());
    EXPECT_TRUE(textes(e).contains(QStringLiteral("Accès réservé")));
    EXPECT_TRUE(textes(e).contains(QStringLiteral("Cet onglet est réservé au compte de support TOLVANE.")));
    // findChildren() would also return hidden cards, so an empty result proves that none was
    // built, not merely that none is shown.
    EXPECT_TRUE(e->findChildren<QFrame*>(QStringLiteral("carteNettoyage")).isEmpty());
}

TEST_F(EchangesEcrans, DoublonsPuisViderAvecSauvegarde) {
    doublons();
    QWidget f;
    auto* e = qobject_cast<NettoyageScreen*>(ouvrir(f, testsupport::kPoste, 5));
    ASSERT_TRUE(e);
    // The search for duplicates and the list of tables load separately; cards read before both are
    // finished could still change.
    ASSERT_TRUE(testsupport::attendre([&] { return !e->analyseEnCours() && !e->listeEnCours(); }));
    testsupport::attendreRepos();
    QFrame* arrets = carteNettoyage(e, QStringLiteral("caisses_arrets"));
    ASSERT_TRUE(arrets);
    EXPECT_TRUE(textes(arrets).contains(QStringLiteral("Aucun doublon détecté")));
    // With no duplicate there is nothing to do, so the button is off. Ticking the box of the same
    // card gives that button another job, emptying the table, and turns it on.
    EXPECT_FALSE(arrets->findChild<QPushButton*>(QStringLiteral("actionNettoyage"))->isEnabled());
    arrets->findChild<QCheckBox*>(QStringLiteral("caseVidage"))->click();
    testsupport::attendreRepos();
    // Looked up again because the click may have rebuilt the cards, leaving the earlier pointer
    // behind.
    arrets = carteNettoyage(e, QStringLiteral("caisses_arrets"));
    ASSERT_TRUE(arrets);
    EXPECT_EQ(arrets->findChild<QPushButton*>(QStringLiteral("actionNettoyage"))->text(),
              QStringLiteral("Vider la table"));
    EXPECT_TRUE(arrets->findChild<QPushButton*>(QStringLiteral("actionNettoyage"))->isEnabled());

    QFrame* appros = carteNettoyage(e, QStringLiteral("approvisionnements"));
    ASSERT_TRUE(appros);
    EXPECT_TRUE(textes(appros).contains(QStringLiteral("1 groupe(s) dupliqué(s) — 1 ligne(s) en trop")));
    appros->findChild<QPushButton*>(QStringLiteral("actionNettoyage"))->click();
    testsupport::attendreRepos();
    EXPECT_TRUE(
        textes(dialogue(f))
            .contains(QStringLiteral(
                "1 ligne(s) en trop seront supprimées dans \"Commandes fournisseur\", la ligne la plus ancienne "
                "de chaque groupe est conservée.")));
    ASSERT_TRUE(repondre(f, QStringLiteral("Supprimer les doublons")));
    // Waits for this exact sentence rather than for any bar, so that an older message cannot be
    // taken for the outcome.
    ASSERT_TRUE(testsupport::attendre([&] {
        auto* b = BarreMessage::courante(f.window());
        return b && b->texte() == QStringLiteral("1 ligne(s) supprimée(s) dans \"Commandes fournisseur\"");
    }));
    // Of the two orders only one is left, which is also why the emptying further down announces a
    // single row.
    EXPECT_EQ(compter(QStringLiteral("approvisionnements")), 1);

    // Emptying asks for the exact name.
    DialogueSuperpose* d = e->viderTable(QStringLiteral("approvisionnements"));
    ASSERT_TRUE(d);
    // The confirmation field is driven directly: the button starts disabled and is judged again at
    // each change of text. Two near misses keep it off, then the right name with spaces around it
    // turns it on.
    auto* champ = d->findChild<QLineEdit*>(QStringLiteral("nomTableConfirmation"));
    auto* confirmer = d->findChild<QPushButton*>(QStringLiteral("confirmerVidage"));
    EXPECT_FALSE(confirmer->isEnabled());
    champ->setText(QStringLiteral("APPROVISIONNEMENTS"));
    EXPECT_FALSE(confirmer->isEnabled());
    champ->setText(QStringLiteral("appro visionnements"));
    EXPECT_FALSE(confirmer->isEnabled());
    champ->setText(QStringLiteral(" approvisionnements  "));
    EXPECT_TRUE(confirmer->isEnabled());
    confirmer->click();
    // Up to 30 seconds, since a real dump is made before the table is emptied.
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            auto* b = BarreMessage::courante(f.window());
            return b && b->texte().contains(QStringLiteral("Sauvegarde de sécurité : tolvane_"));
        },
        30000));
    // The count covers the orders only. Their lines are emptied as well, as the last check shows,
    // without being mentioned in the message.
    EXPECT_EQ(BarreMessage::courante(f.window())->texte(),
              QStringLiteral("1 ligne(s) supprimée(s) dans \"Commandes fournisseur\". Sauvegarde de sécurité : "
                             "tolvane_2024-03-15_1030.sql"));
    EXPECT_EQ(compter(QStringLiteral("approvisionnements")), 0);
    EXPECT_EQ(compter(QStringLiteral("lignes_approvisionnement")), 0);
}

TEST_F(EchangesEcrans, SansSauvegardePossibleRienNEstVide) {
    // The old service is destroyed by this assignment, so sv receives the new pointer before the
    // page is opened.
    sauvegarde = std::make_unique<SauvegardeService>(session, mdp, horloge, config(false));
    sv.sauvegarde = sauvegarde.get();
    doublons();
    sql("INSERT INTO versements_client (client_id, montant) VALUES (1, 10)");
    QWidget f;
    auto* e = qobject_cast<NettoyageScreen*>(ouvrir(f, testsupport::kPoste, 5));
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return !e->analyseEnCours() && !e->listeEnCours(); }));
    e->basculerSelection(QStringLiteral("versements_client"));
    e->basculerSelection(QStringLiteral("approvisionnements"));
    // Several tables are confirmed by ticking an agreement, not by typing a name; until it is
    // ticked the button stays off.
    DialogueSuperpose* d = e->viderSelection();
    ASSERT_TRUE(d);
    EXPECT_TRUE(textes(d).contains(QStringLiteral("Vider 2 table(s) sélectionnée(s) ?")));
    EXPECT_TRUE(textes(d).contains(QStringLiteral("• approvisionnements")));
    auto* confirmer = d->findChild<QPushButton*>(QStringLiteral("confirmerVidage"));
    EXPECT_FALSE(confirmer->isEnabled());
    d->findChild<QCheckBox*>(QStringLiteral("accordVidage"))->click();
    ASSERT_TRUE(confirmer->isEnabled());
    confirmer->click();
    ASSERT_TRUE(testsupport::attendre([&] {
        auto* b = BarreMessage::courante(f.window());
        return b && b->genre() == BarreMessage::Genre::erreur;
    }));
    EXPECT_EQ(BarreMessage::courante(f.window())->texte(),
              QStringLiteral("Sauvegarde de sécurité impossible — vidage annulé par prudence."));
    // Both tables and the order lines keep all their rows: the backup is tried before the first
    // deletion, so its failure leaves nothing half emptied.
    EXPECT_EQ(compter(QStringLiteral("approvisionnements")), 2);
    EXPECT_EQ(compter(QStringLiteral("versements_client")), 1);
    EXPECT_EQ(compter(QStringLiteral("lignes_approvisionnement")), 2);
}

namespace {
class RenduEchanges : public testsupport::RenduDe<EchangesEcrans> {};
}  // namespace

TEST_P(RenduEchanges, ExportImportNettoyage) {
    const CasRendu c = GetParam();
    // Gives the cleanup page one card with duplicates to picture beside those without any.
    doublons();
    QWidget f;
    auto* ex = qobject_cast<ExportScreen*>(ouvrir(f, c.taille, 2));
    ASSERT_TRUE(ex);
    testsupport::dansLaFenetre(f, ex);
    capturer(f, QStringLiteral("export"));

    auto* im = qobject_cast<ImportScreen*>(ouvrir(f, c.taille, 3));
    ASSERT_TRUE(im);
    capturer(f, QStringLiteral("import"));
    ImportResult r;
    r.inseres = 12;
    r.ignores = 2;
    for (int i = 3; i <= 9; ++i)
        r.erreurs << QStringLiteral("Ligne %1 : Data too long for column 'nom' at row 1").arg(i);
    im->afficherResultat(r);
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("import_resultat"));
    repondre(f, QStringLiteral("Fermer"));
    testsupport::attendreRepos();

    auto* n = qobject_cast<NettoyageScreen*>(ouvrir(f, c.taille, 5));
    ASSERT_TRUE(n);
    // The picture would otherwise catch the page while it is still loading.
    ASSERT_TRUE(testsupport::attendre([&] { return !n->analyseEnCours() && !n->listeEnCours(); }));
    // Puts two different states in one picture: a card switched to emptying and a table ticked for
    // the grouped action.
    n->basculerVidage(QStringLiteral("versements_client"));
    n->basculerSelection(QStringLiteral("clients"));
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("nettoyage"));
    n->viderTable(QStringLiteral("approvisionnements"));
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("nettoyage_vider"));
    repondre(f, QStringLiteral("Annuler"));
    testsupport::attendreRepos();
    // Emptying the closings says what it does to every register's next closing, alone or in a selection.
    const QString effet = QStringLiteral(
        "Sans ses arrêts, la session de chaque caisse repart de son premier mouvement : le prochain arrêt de chaque "
        "caisse comptera tout ce qu'elle a enregistré depuis le début, pas seulement sa dernière session.");
    DialogueSuperpose* arrets = n->viderTable(QStringLiteral("caisses_arrets"));
    ASSERT_TRUE(arrets);
    testsupport::attendreRepos();
    EXPECT_TRUE(textes(arrets).contains(effet));
    capturer(f, QStringLiteral("nettoyage_vider_arrets"));
    repondre(f, QStringLiteral("Annuler"));
    testsupport::attendreRepos();
    // "clients" is still ticked from the earlier picture, so the warning is checked in a selection
    // that mixes both tables.
    n->basculerSelection(QStringLiteral("caisses_arrets"));
    DialogueSuperpose* selection = n->viderSelection();
    ASSERT_TRUE(selection);
    testsupport::attendreRepos();
    EXPECT_TRUE(textes(selection).contains(effet));
    capturer(f, QStringLiteral("nettoyage_vider_selection_arrets"));
    repondre(f, QStringLiteral("Annuler"));
    testsupport::attendreRepos();
    // The counter-check: emptying another table must not carry the warning about the closings.
    EXPECT_FALSE(textes(n->viderTable(QStringLiteral("approvisionnements"))).contains(effet));
    repondre(f, QStringLiteral("Annuler"));
    testsupport::attendreRepos();

    // The page is opened again after the change of role, so that it is built for the new session
    // and shows its refusal.
    session.connecterComme(QStringLiteral("admin"), {12, 1204});
    ASSERT_TRUE(ouvrir(f, c.taille, 5));
    capturer(f, QStringLiteral("nettoyage_refus"));
    delete dash.data();
}

INSTANTIATE_TEST_SUITE_P(Cas, RenduEchanges, ::testing::ValuesIn(testsupport::casRendu()), testsupport::nomCasRendu);

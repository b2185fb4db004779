// The backup and restore screens as an administrator reaches them through the main page, over the test
// server and the real MariaDB tools; their rules without a window; their pictures at 1280 × 800 and
// 900 × 600 in both themes.

#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_dialogues.h"
#include "faux_session.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/donnees/sauvegarde_etat.h"
#include "screens/donnees/restauration_screen.h"
#include "screens/donnees/sauvegarde_screen.h"
#include "screens/donnees/section_google_drive.h"
#include "secure_storage/secure_storage_plugin.h"
#include "services/donnees/google_drive_backup_service.h"
#include "services/donnees/sauvegarde_service.h"
#include "services/parametres/parametres_service.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/environnement_test.h"
#include "support/nom_de_cas.h"
#include "support/rendu.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace {

using testsupport::CasRendu;

// Opens the backup and restore pages inside a real main page and acts on them as a person would:
// widgets are found by object name, clicked, and the outcome is read from the message bar, the
// folder and the database. The DonneesEcrans fixture holds the shared state, hands its services to
// the page through sv and must have them in place before ouvrir() builds the page. Work started by
// a click goes on after it returns, so a test waits with attendre() or attendreRepos() before it
// looks. SansDroit adds the cloud service and replays a table of writes once the right is gone,
// RenduDonnees takes the pictures, and the last tests call the text and selection helpers
// directly.
class Mdp final : public SourceMotsDePasse {
public:
    std::optional<QString> utilisateur() override { return testsupport::identifiantsTest().utilisateur; }
    std::optional<QString> root() override { return testsupport::identifiantsTest().root; }
};

class DonneesEcrans : public testsupport::BaseDeDonneesTest {
protected:
    // The base class comes first because db() is needed below. A skip decided there only returns
    // from the base's own SetUp, so IsSkipped() has to stop this one too.
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        // 12 is the module that ouvrir() navigates to. SansDroit later leaves only this number,
        // and the writes it tries are then refused.
        admin.connecterComme(QStringLiteral("admin"), {12, 1201, 1205});
        sv.db = &db();
        sv.session = &admin;
        sv.dialogues = &dialogues;
        sv.horloge = &horloge;
        service = std::make_unique<SauvegardeService>(admin, mdp, horloge, config(true));
        // sv keeps a bare pointer while service owns the object: a test that replaces service must
        // set this pointer again before it opens a page.
        sv.sauvegarde = service.get();
    }
    // Background work is waited for before the base class tears down, since a task still running
    // could be using the database or the service.
    void TearDown() override {
        tache::attendreFin();
        BaseDeDonneesTest::TearDown();
    }
    // Describes a backup setup whose written files all fall in the temporary folder. With serveur
    // false the dump tool points to a path under that folder which nobody creates, which is how a
    // machine without MariaDB is played; the client tool is looked up in both cases.
    // findExecutable() gives an empty string when the tool is not on the PATH.
    ConfigSauvegarde config(bool serveur) const {
        ConfigSauvegarde c;
        c.outilDump = serveur ? QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"))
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
    // Puts a ready-made file in the backup folder with a chosen modification time, creating the
    // folder if needed. The ASSERT checks end this helper only: a calling test carries on after a
    // failure here.
    void fichier(const QString& nom, const QByteArray& contenu, const QDateTime& quand) {
        QDir().mkpath(config(true).dossier);
        QFile f(config(true).dossier + u'/' + nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
        // Written out first: the close would otherwise set the time of the write again.
        ASSERT_TRUE(f.flush());
        // setFileTime() needs the file still open, hence its place before the end of the function,
        // where the destructor closes it.
        f.setFileTime(quand, QFileDevice::FileModificationTime);
    }
    // The main page at `taille`, on the data module's tab; the window owns it.
    QWidget* ouvrir(QWidget& fenetre, QSize taille, int tab) {
        fenetre.resize(taille);
        // Only one main page lives at a time. The first call deletes a null pointer, which does
        // nothing; later calls destroy the previous page, so page pointers obtained from an
        // earlier ouvrir() are dead from here.
        delete dash.data();
        dash = new DashboardScreen(
            sv, false, [] {}, &fenetre);
        dash->resize(taille);
        dash->show();  // a child added to a window already shown stays hidden
        fenetre.show();
        // Here tab 0 gives the backup page and tab 1 the restore page. Callers cast the result and
        // assert it, so a wrong tab shows up as a null pointer.
        dash->naviguerVers(12, tab);
        testsupport::attendreRepos();
        return dash->pageCourante();
    }
    // Clicks the button of the open dialog whose text is `texte`.
    bool repondre(QWidget& fenetre, const QString& texte) {
        // Looks through every open dialog of the window for an exact button text. It returns right
        // after the click because the click may close the dialog being walked through; false means
        // that no such button was found.
        for (auto* d : DialogueSuperpose::ouverts(fenetre.window()))
            for (auto* b : d->findChildren<QPushButton*>())
                if (b->text() == texte) {
                    b->click();
                    return true;
                }
        return false;
    }

    // Members are destroyed from the last to the first, so the service goes before the clock, the
    // passwords and the session it was built with, and the temporary folder is removed after all
    // of them.
    QTemporaryDir dossier;
    FauxSession admin;
    FauxDialogues dialogues;
    // The clock stands still, which makes names and dates predictable: 15 March 2024 at 10:30
    // gives tolvane_2024-03-15_1030.sql and "15/03/2024 à 10:30".
    HorlogeFixe horloge{QDateTime(QDate(2024, 3, 15), QTime(10, 30))};
    Mdp mdp;
    std::unique_ptr<SauvegardeService> service;
    ServicesDeTest sv;
    // Does not own the page: the window does, as its parent. When a test's window goes, this
    // pointer turns null by itself and a later delete stays harmless.
    QPointer<DashboardScreen> dash;
};

// Collects the labels at any depth under w. isVisibleTo(w) leaves out those hidden inside w, yet
// does not need w itself to be on the screen. The tests then look for a whole label, as contains()
// on a list compares complete strings.
QStringList textes(QWidget* w) {
    QStringList t;
    for (auto* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w)) t << l->text();
    return t;
}

}  // namespace

TEST_F(DonneesEcrans, SauvegardeManuelleListeEtSuppressionDeLaSelection) {
    QWidget f;
    auto* e = qobject_cast<SauvegardeScreen*>(ouvrir(f, testsupport::kPoste, 0));
    ASSERT_TRUE(e);
    // The empty-list label marks the end of the first load; the count is read only after it.
    ASSERT_TRUE(testsupport::attendre([&] { return e->findChild<QLabel*>(QStringLiteral("aucuneSauvegarde")); }));
    EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("compteFichiers"))->text(), QStringLiteral("0 fichier"));

    auto* bouton = e->findChild<QPushButton*>(QStringLiteral("sauvegarderMaintenant"));
    ASSERT_TRUE(bouton && bouton->isEnabled());
    bouton->click();
    // Allows 30 seconds because the click runs the real dump tool.
    ASSERT_TRUE(testsupport::attendre([&] { return e->fichiers().size() == 1; }, 30000));
    auto* barre = BarreMessage::courante(f.window());
    ASSERT_TRUE(barre);
    EXPECT_EQ(barre->texte(), QStringLiteral("Sauvegarde enregistrée : tolvane_2024-03-15_1030.sql"));
    testsupport::attendreRepos();
    EXPECT_TRUE(textes(e).contains(QStringLiteral("Dernière : 15/03/2024 à 10:30")));

    // Dated one day before the clock. The manual backup is then expected at index 0 and this file
    // at index 1, which the deletion further down relies on.
    fichier(QStringLiteral("tolvane_auto.sql"), "x", horloge.maintenant().addDays(-1));
    // The file was written without the page's help, so the page is told to read the folder again.
    e->charger();
    ASSERT_TRUE(testsupport::attendre([&] { return e->fichiers().size() == 2; }));
    EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("compteFichiers"))->text(), QStringLiteral("2 fichiers"));
    // The selection works on absolute paths, not on positions, so reloading or reordering the list
    // does not change which file is meant.
    e->selection().basculer(e->fichiers().at(0).absoluteFilePath());
    e->supprimerSelection();
    testsupport::attendreRepos();
    bool texte = false;
    for (auto* d : DialogueSuperpose::ouverts(f.window()))
        texte = texte || textes(d).contains(QStringLiteral("1 fichier sera supprimé."));
    EXPECT_TRUE(texte);
    ASSERT_TRUE(repondre(f, QStringLiteral("Supprimer")));
    ASSERT_TRUE(testsupport::attendre([&] { return e->fichiers().size() == 1; }));
    EXPECT_EQ(e->fichiers().at(0).fileName(), QStringLiteral("tolvane_auto.sql"));
    // A deleted path must not linger in the selection, or the next deletion would count a file
    // that is gone.
    EXPECT_TRUE(e->selection().vide());
}

TEST_F(DonneesEcrans, HorsDuPosteServeurBanniereEtActionsInertes) {
    // Assigning destroys the service built by SetUp, so the pointer in sv is renewed at once,
    // before any page reads it.
    service = std::make_unique<SauvegardeService>(admin, mdp, horloge, config(false));
    sv.sauvegarde = service.get();
    // One file is needed so that the list has a row, and with it a delete button to click.
    fichier(QStringLiteral("tolvane_2024-03-14_0900.sql"), "-- Dump completed on x\n", horloge.maintenant());
    QWidget f;
    auto* e = qobject_cast<SauvegardeScreen*>(ouvrir(f, testsupport::kPoste, 0));
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->fichiers().size() == 1; }));
    testsupport::attendreRepos();  // the rebuilt rows are shown by a queued call
    EXPECT_TRUE(textes(e).contains(QStringLiteral("Disponible uniquement sur le poste serveur (MariaDB installé).")));
    EXPECT_FALSE(e->findChild<QPushButton*>(QStringLiteral("sauvegarderMaintenant"))->isEnabled());
    // click() does nothing on a disabled button, so the test accepts either a disabled button or
    // one that ignores the click; what counts is that no dialog opens.
    e->findChild<QToolButton*>(QStringLiteral("supprimerFichier"))->click();
    testsupport::attendreRepos();
    EXPECT_TRUE(DialogueSuperpose::ouverts(f.window()).isEmpty());
    // The frequency chips still store the key.
    service->definirIntervalle(QStringLiteral("6h"));
    EXPECT_EQ(service->intervalle(), QStringLiteral("6h"));

    // This call deletes the main page that holds e, so e must not be used past this point.
    auto* r = qobject_cast<RestaurationScreen*>(ouvrir(f, testsupport::kPoste, 1));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->findChild<QPushButton*>(QStringLiteral("parcourir"))->isEnabled());
}

// The restore from the list asks first, then restores the shop's data from that file.
TEST_F(DonneesEcrans, RestaurationDepuisLaListe) {
    // The shop's name tells which state the database is in: 'Avant' goes into the backup, 'Après'
    // is written afterwards, and only a restore can bring 'Avant' back.
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Avant' WHERE id = 1"));
    // Called on the service directly, so the result is there when the call returns; an empty
    // optional means that no backup was made.
    const std::optional<QString> sauvegarde = service->sauvegarderMaintenant();
    ASSERT_TRUE(sauvegarde.has_value());
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Après' WHERE id = 1"));
    QWidget f;
    auto* e = qobject_cast<RestaurationScreen*>(ouvrir(f, testsupport::kPoste, 1));
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->fichiers().size() == 1; }));
    e->findChild<QToolButton*>(QStringLiteral("restaurerFichier"))->click();
    testsupport::attendreRepos();
    ASSERT_TRUE(repondre(f, QStringLiteral("Annuler")));
    testsupport::attendreRepos();
    // After the refusal the later name is still there, so asking the question alone has changed
    // nothing.
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), QStringLiteral("Après"));

    // The button is looked up again rather than kept from the first click, so the test does not
    // depend on the rows staying the same objects.
    e->findChild<QToolButton*>(QStringLiteral("restaurerFichier"))->click();
    testsupport::attendreRepos();
    ASSERT_TRUE(repondre(f, QStringLiteral("Oui, restaurer")));
    // The restore outlasts the click, so the database is read only once the bar announces success;
    // 30 seconds leave room for the real client tool.
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            auto* b = BarreMessage::courante(f.window());
            return b && b->texte().startsWith(QStringLiteral("Restauration réussie"));
        },
        30000));
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), QStringLiteral("Avant"));
}

// The local flow: a file without the completion marker is refused with the service's text.
TEST_F(DonneesEcrans, RestaurationDUnFichierChoisiIncomplet) {
    // The content is destructive on purpose: if the file were run before being checked, the table
    // counted at the end of the test would no longer exist.
    fichier(QStringLiteral("coupe.sql"), "DROP TABLE boutiques;\n", horloge.maintenant());
    // Stands for the person's choice: the fake file dialog answers with this path, and it keeps
    // the titles it was opened with.
    dialogues.fichierOuvert = config(true).dossier + QStringLiteral("/coupe.sql");
    QWidget f;
    auto* e = qobject_cast<RestaurationScreen*>(ouvrir(f, testsupport::kPoste, 1));
    ASSERT_TRUE(e);
    e->findChild<QPushButton*>(QStringLiteral("parcourir"))->click();
    testsupport::attendreRepos();
    EXPECT_EQ(dialogues.titres.value(0), QStringLiteral("Choisir un fichier de sauvegarde .sql"));
    // The confirmation comes before the refusal: the page asks its question even for this file,
    // and the error shows only after the yes.
    ASSERT_TRUE(repondre(f, QStringLiteral("Oui, restaurer")));
    ASSERT_TRUE(testsupport::attendre([&] {
        auto* b = BarreMessage::courante(f.window());
        return b && b->genre() == BarreMessage::Genre::erreur;
    }));
    EXPECT_TRUE(BarreMessage::courante(f.window())->texte().contains(QStringLiteral("incomplet")));
    EXPECT_EQ(compter(QStringLiteral("boutiques")), 1);
}

// ---------------------------------------------------------------- a right taken away while the page is open

namespace {

// Declared ahead because the two types need each other: a case takes a SansDroit&, while SansDroit
// takes the case as its test parameter.
class SansDroit;

// One write the page starts as a person would, and the refusal it must show.
struct CasSansDroit {
    // Names the test and, at the end of the test, its picture, so it has to differ from one case
    // to the next.
    const char* nom;
    std::function<void(SansDroit&, SauvegardeScreen*)> agir;
    // The whole expected sentence in UTF-8, compared for equality with the text in the bar.
    const char* refus;
};
// GoogleTest prints a parameter through this operator; without it, a failure would show the raw
// bytes of the structure.
std::ostream& operator<<(std::ostream& o, const CasSansDroit& c) { return o << c.nom; }

// The backup page with its cloud section, opened by an administrator whose backup right is then taken
// away (as a reconnection or a save of one's own account reads the rights again).
class SansDroit : public DonneesEcrans, public ::testing::WithParamInterface<CasSansDroit> {
protected:
    void SetUp() override {
        DonneesEcrans::SetUp();
        if (IsSkipped()) return;
        // The process number is part of the storage name, so two runs at the same time do not read
        // or erase each other's entries.
        stockage = std::make_unique<KeychainStorage>(
            QStringLiteral("TOLVANE-ecran-drive-%1").arg(QCoreApplication::applicationPid()));
        // The account is stored before init() is called, so that the service comes up already
        // connected. write() answers with an error text, and an empty one means success.
        ASSERT_TRUE(stockage->write(QStringLiteral("gdrive_refresh_token"), QStringLiteral("rt-1")).isEmpty());
        ASSERT_TRUE(stockage->write(QStringLiteral("gdrive_email"), QStringLiteral("boutique@maquis.test")).isEmpty());
        parametres = std::make_unique<ParametresService>(db(), admin);
        ConfigDrive c;
        // Never reached: every write is refused before it goes out.
        c.adresseAutorisation = QStringLiteral("http://127.0.0.1:9/auth");
        c.adresseJeton = QStringLiteral("http://127.0.0.1:9/token");
        c.adresseApi = QStringLiteral("http://127.0.0.1:9/");
        drive =
            std::make_unique<GoogleDriveBackupService>(admin, *service, parametres.get(), stockage.get(), horloge, c);
        // A fixed host name, so that the outcome does not depend on the machine running the tests.
        drive->definirNomHote([] { return QStringLiteral("poste-caisse"); });
        drive->init();
        sv.googleDrive = drive.get();
    }
    void TearDown() override {
        tache::attendreFin();
        // stockage is null when SetUp stopped early on a skip, as TearDown runs even then. The
        // entries are removed by hand because they are kept outside the temporary folder and would
        // not go with it.
        if (stockage)
            for (const char* cle : {"gdrive_refresh_token", "gdrive_email"}) stockage->remove(QString::fromLatin1(cle));
        DonneesEcrans::TearDown();
    }

public:
    // The first chip not chosen, of the backup card or of the cloud section (found by name: the chip
    // has no meta-object of its own).
    QWidget* autreFrequence(SauvegardeScreen* e, bool enLigne) {
        // Both groups of chips share one object name, so they are told apart by whether the cloud
        // section contains them. The chosen chip is passed over because tapping it would ask for
        // no change. Null when no chip fits, which taper() reports.
        auto* section = e->findChild<donnees::SectionGoogleDrive*>();
        for (auto* puce : e->findChildren<QFrame*>(QStringLiteral("choixIntervalle")))
            if (section->isAncestorOf(puce) == enLigne && !puce->property("selectionne").toBool()) return puce;
        return nullptr;
    }
    void cliquer(SauvegardeScreen* e, const char* nom) {
        // QAbstractButton covers push buttons, tool buttons and the check box alike. A disabled
        // one would swallow the click, no refusal would appear and the test would fail while
        // waiting for it.
        auto* b = e->findChild<QAbstractButton*>(QString::fromLatin1(nom));
        ASSERT_TRUE(b) << nom;
        b->click();
    }
    // A tap on a chip, handed to it straight: the chip may lie outside the scrolled view.
    void taper(QWidget* w) {
        ASSERT_TRUE(w);
        const QPointF centre = QRectF(w->rect()).center();
        // The release alone is sent, with no press before it, and sendEvent() delivers it before
        // returning, so an event on the stack is enough.
        QMouseEvent relache(QEvent::MouseButtonRelease, centre, w->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(w, &relache);
    }
    bool confirmer(QWidget& f, const QString& bouton) {
        // The dialog needs a turn of the event loop to settle before its button can be found.
        testsupport::attendreRepos();
        return repondre(f, bouton);
    }

    QWidget fenetre;
    std::unique_ptr<KeychainStorage> stockage;
    std::unique_ptr<ParametresService> parametres;
    std::unique_ptr<GoogleDriveBackupService> drive;
};

// Each row drives the page through the fixture it is given. The three deletions have to confirm
// their dialog first, because the refusal comes from the write and not from the question. An
// ASSERT inside a row leaves that row only, which is why the test checks for a fatal failure
// afterwards.
const CasSansDroit kSansDroit[] = {
    {"frequence_des_sauvegardes", [](SansDroit& t, SauvegardeScreen* e) { t.taper(t.autreFrequence(e, false)); },
     "Vous n'avez pas le droit de changer la fréquence des sauvegardes."},
    {"sauvegarde_manuelle", [](SansDroit& t, SauvegardeScreen* e) { t.cliquer(e, "sauvegarderMaintenant"); },
     "Vous n'avez pas le droit de faire une sauvegarde."},
    {"suppression_d_une_sauvegarde",
     [](SansDroit& t, SauvegardeScreen* e) {
         t.cliquer(e, "supprimerFichier");
         ASSERT_TRUE(t.confirmer(t.fenetre, QStringLiteral("Supprimer")));
     },
     "Vous n'avez pas le droit de supprimer une sauvegarde."},
    {"suppression_de_la_selection",
     [](SansDroit& t, SauvegardeScreen* e) {
         e->selection().basculer(e->fichiers().at(0).absoluteFilePath());
         e->supprimerSelection();
         ASSERT_TRUE(t.confirmer(t.fenetre, QStringLiteral("Supprimer")));
     },
     "Vous n'avez pas le droit de supprimer une sauvegarde."},
    {"suppression_de_toutes",
     [](SansDroit& t, SauvegardeScreen* e) {
         e->toutSupprimer();
         ASSERT_TRUE(t.confirmer(t.fenetre, QStringLiteral("Tout supprimer")));
     },
     "Vous n'avez pas le droit de supprimer une sauvegarde."},
    {"frequence_en_ligne", [](SansDroit& t, SauvegardeScreen* e) { t.taper(t.autreFrequence(e, true)); },
     "Vous n'avez pas le droit de régler la sauvegarde en ligne."},
    {"apres_arret_caisse", [](SansDroit& t, SauvegardeScreen* e) { t.cliquer(e, "apresArretCaisse"); },
     "Vous n'avez pas le droit de régler la sauvegarde en ligne."},
    {"designation_du_poste", [](SansDroit& t, SauvegardeScreen* e) { t.cliquer(e, "designerPoste"); },
     "Vous n'avez pas le droit de désigner le poste des sauvegardes."},
    {"envoi_en_ligne", [](SansDroit& t, SauvegardeScreen* e) { t.cliquer(e, "envoyerDrive"); },
     "Vous n'avez pas le droit de faire une sauvegarde."},
    {"deconnexion_du_compte", [](SansDroit& t, SauvegardeScreen* e) { t.cliquer(e, "deconnecterDrive"); },
     "Vous n'avez pas le droit de déconnecter le compte de sauvegarde en ligne."},
};

}  // namespace

// Each write is refused in the service's words in the red bar, changes nothing, and the program goes on.
TEST_P(SansDroit, LaPageMontreLeRefusEtContinue) {
    // A single file gives the delete cases a target and makes any unwanted deletion or extra
    // backup visible in the final count.
    fichier(QStringLiteral("tolvane_2024-03-14_0900.sql"), "-- Dump completed on x\n", horloge.maintenant());
    auto* e = qobject_cast<SauvegardeScreen*>(ouvrir(fenetre, testsupport::kPoste, 0));
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->fichiers().size() == 1; }));
    // The cloud section's buttons are waited for separately: a filled file list does not prove
    // that they exist yet.
    ASSERT_TRUE(testsupport::attendre([&] { return e->findChild<QAbstractButton*>(QStringLiteral("designerPoste")); }));
    // Taken while the right still stands, to be compared once the write has been refused.
    const QString frequence = service->intervalle(), frequenceEnLigne = drive->intervalle();
    const bool apres = drive->apresArretCaisse();

    // Changed under the open page, whose buttons were drawn with the right in place. The click
    // therefore gets through and the refusal has to come from the write itself.
    admin.permissions = {12};
    GetParam().agir(*this, e);
    ASSERT_FALSE(HasFatalFailure());
    const QString refus = QString::fromUtf8(GetParam().refus);
    // On a timeout the message shows the bar's actual text, or "aucune barre" if there is none.
    EXPECT_TRUE(testsupport::attendre([&] {
        auto* b = BarreMessage::courante(fenetre.window());
        return b && b->texte() == refus;
    })) << (BarreMessage::courante(fenetre.window()) ? BarreMessage::courante(fenetre.window())->texte().toStdString()
                                                     : std::string("aucune barre"));
    testsupport::attendreRepos();
    // Checked again after the page has settled: a refresh following the refusal must not take the
    // bar away.
    ASSERT_TRUE(BarreMessage::courante(fenetre.window()));
    EXPECT_EQ(BarreMessage::courante(fenetre.window())->genre(), BarreMessage::Genre::erreur);
    // Still one file: nothing was deleted, and the refused manual backup has not added any.
    EXPECT_EQ(service->listeSauvegardes().size(), 1);
    EXPECT_EQ(service->intervalle(), frequence);
    EXPECT_EQ(drive->intervalle(), frequenceEnLigne);
    EXPECT_EQ(drive->apresArretCaisse(), apres);
    EXPECT_TRUE(drive->connecte());
    // The switch shows what is stored, not the refused tap.
    auto* interrupteur = e->findChild<QCheckBox*>(QStringLiteral("apresArretCaisse"));
    ASSERT_TRUE(interrupteur);
    EXPECT_EQ(interrupteur->isChecked(), apres);
    testsupport::capturer(fenetre, QStringLiteral("sauvegarde_refus_") + QString::fromUtf8(GetParam().nom));
}

INSTANTIATE_TEST_SUITE_P(Ecritures, SansDroit, ::testing::ValuesIn(kSansDroit),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.nom); });

namespace {

class RenduDonnees : public testsupport::RenduDe<DonneesEcrans> {};

}  // namespace

TEST_P(RenduDonnees, SauvegardeEtRestauration) {
    const CasRendu c = GetParam();
    const QDateTime t = horloge.maintenant();
    // The sizes fall in three units: by the rule checked in kTailles, 512 bytes read "512 o",
    // 48000 read "46.9 Ko" and 2400000 read "2.3 Mo". The ages run from ten minutes to five days.
    fichier(QStringLiteral("tolvane_auto.sql"), QByteArray(48000, 'x'), t.addSecs(-600));
    fichier(QStringLiteral("tolvane_auto_prev.sql"), QByteArray(47000, 'x'), t.addSecs(-4200));
    fichier(QStringLiteral("tolvane_2024-03-14_1812.sql"), QByteArray(2400000, 'x'), t.addDays(-1));
    fichier(QStringLiteral("tolvane_2024-03-10_0905.sql"), QByteArray(512, 'x'), t.addDays(-5));
    QWidget f;
    auto* e = qobject_cast<SauvegardeScreen*>(ouvrir(f, c.taille, 0));
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->fichiers().size() == 4; }));
    // The selection is changed directly, not by a click, so the page is loaded again to draw the
    // row as chosen.
    e->selection().basculer(e->fichiers().at(2).absoluteFilePath());
    e->charger();
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(f, e);
    // The column of cards fits the page's width: nothing of it hides behind a sideways scroll.
    for (QScrollArea* z : e->findChildren<QScrollArea*>()) EXPECT_FALSE(z->horizontalScrollBar()->isVisible());
    capturer(f, QStringLiteral("sauvegarde"));

    auto* r = qobject_cast<RestaurationScreen*>(ouvrir(f, c.taille, 1));
    ASSERT_TRUE(r);
    ASSERT_TRUE(testsupport::attendre([&] { return r->fichiers().size() == 4; }));
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("restauration"));
    // Opens the confirmation only for its picture; it is cancelled below, so these files filled
    // with 'x' are never restored.
    r->restaurerFichier(r->fichiers().at(0).absoluteFilePath());
    testsupport::attendreRepos();
    capturer(f, QStringLiteral("restauration_confirmation"));
    repondre(f, QStringLiteral("Annuler"));
    testsupport::attendreRepos();
    delete dash.data();
}

// 600 × 768 is added to the two usual sizes; it is the narrowest, and so the hardest for the check
// on sideways scrolling.
INSTANTIATE_TEST_SUITE_P(Cas, RenduDonnees,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(600, 768)})),
                         testsupport::nomCasRendu);

namespace {

struct CasTaille {
    qint64 octets;
    const char* texte;
};
std::ostream& operator<<(std::ostream& o, const CasTaille& c) { return o << c.octets; }
// Sits on both sides of each change of unit. The unit is picked from the bytes before rounding:
// 1048575 is still under 1048576, so it is divided by 1024, gives 1023.999 and reads "1024.0 Ko"
// rather than "1.0 Mo".
const CasTaille kTailles[] = {{0, "0 o"},       {512, "512 o"},         {1023, "1023 o"},    {1024, "1.0 Ko"},
                              {1536, "1.5 Ko"}, {1048575, "1024.0 Ko"}, {1048576, "1.0 Mo"}, {3145728, "3.0 Mo"}};
class Tailles : public ::testing::TestWithParam<CasTaille> {};

}  // namespace

TEST_P(Tailles, Texte) { EXPECT_EQ(donnees::formatTaille(GetParam().octets), QString::fromUtf8(GetParam().texte)); }
// The byte count makes the test name, so no size may appear twice in the table: GoogleTest refuses
// duplicate names.
INSTANTIATE_TEST_SUITE_P(Octets, Tailles, ::testing::ValuesIn(kTailles),
                         [](const auto& i) { return "o" + std::to_string(i.param.octets); });

TEST(TextesDonnees, NomsEtComptes) {
    // Backslashes are separators here whatever system runs the test, and a name with no separator
    // comes back whole.
    EXPECT_EQ(donnees::nomFichier(QStringLiteral("C:\\TOLVANE\\backups\\tolvane_auto.sql")),
              QStringLiteral("tolvane_auto.sql"));
    EXPECT_EQ(donnees::nomFichier(QStringLiteral("/r/backups/a.sql")), QStringLiteral("a.sql"));
    EXPECT_EQ(donnees::nomFichier(QStringLiteral("seul.sql")), QStringLiteral("seul.sql"));
    // Zero takes the singular, as French does; the plural starts at two.
    EXPECT_EQ(donnees::texteNombreFichiers(0), QStringLiteral("0 fichier"));
    EXPECT_EQ(donnees::texteNombreFichiers(1), QStringLiteral("1 fichier"));
    EXPECT_EQ(donnees::texteNombreFichiers(2), QStringLiteral("2 fichiers"));
    EXPECT_EQ(donnees::texteSuppressionSelection(1), QStringLiteral("1 fichier sera supprimé."));
    EXPECT_EQ(donnees::texteSuppressionSelection(3), QStringLiteral("3 fichiers seront supprimés."));
    EXPECT_EQ(donnees::texteToutSupprimer(1),
              QStringLiteral("Les 1 fichiers de sauvegarde seront supprimés définitivement."));
    EXPECT_EQ(donnees::choixIntervalles().size(), 11);
}

TEST(TextesDonnees, Selection) {
    donnees::SelectionFichiers s;
    const QStringList tous{QStringLiteral("/a.sql"), QStringLiteral("/b.sql")};
    // An empty list does not count as fully selected, although no file in it is missing from the
    // selection.
    EXPECT_FALSE(s.toutSelectionne({}));
    s.basculer(tous[1]);
    EXPECT_FALSE(s.toutSelectionne(tous));
    // With only /b.sql chosen, the first call completes the selection; once everything is chosen,
    // the same call empties it.
    s.basculerTout(tous);
    EXPECT_TRUE(s.toutSelectionne(tous));
    s.basculerTout(tous);
    EXPECT_TRUE(s.vide());
    s.basculer(tous[0]);
    s.basculer(tous[1]);
    // A file deleted outside the application leaves the selection at the next load.
    s.garderParmi({tous[1]});
    EXPECT_EQ(s.chemins(), QStringList{tous[1]});
}

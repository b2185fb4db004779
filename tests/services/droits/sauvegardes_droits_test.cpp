// The backups, the restore and the cloud copy check the signed-in user's right themselves: with every
// other right, or nobody signed in, each action is refused with DroitRefuseException and changes
// nothing; with that right alone it is done (or goes on to the step after the right). The automatic
// backup is the post's own and needs no right.

#include "../../sauvegarde/cases/sauvegarde_fixture.h"

#include "secure_storage/secure_storage_plugin.h"
#include "services/donnees/google_drive_backup_service.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace sauvegardes_droits_test {

using testsupport::SauvegardeTest;

// What a case works with: the two services over the session of the case, the secret store, the folder.
struct Banc {
    // The references are borrowed, so a bench must not outlive the services and the store it is
    // built from; both places that build one do it on the stack, right after them.
    SauvegardeService& sauvegarde;
    GoogleDriveBackupService& drive;
    KeychainStorage& stockage;
    QString dossier;
    QString journal;

    // Keeps a missing secret (nullopt) apart from one stored empty, which the sign-out case needs
    // since it checks that the entry itself is gone.
    std::optional<QString> lire(const char* cle) {
        const tolvane::StorageRead r = stockage.read(QString::fromLatin1(cle));
        return r.found ? std::optional<QString>(r.value) : std::nullopt;
    }
    QStringList comptes() {
        QStringList l;
        for (const auto& c : drive.listerComptesRestauration()) l << c.email + u'=' + c.label;
        return l;
    }
};

// One guarded action. `preparer` may be empty and sets the starting state, `ecrire` is the call
// that must be refused or done, and `fait` reads its effect back. `fait` also runs under the
// session without the right, outside the try block, so it may use nothing but reads that do not
// throw there. It must be false in the starting state, or the refusal test could not tell that
// nothing changed.
struct Cas {
    const char* nom;
    Droit droit;
    std::function<void(Banc&)> preparer;
    std::function<void(Banc&)> ecrire;
    std::function<bool(Banc&)> fait;
};
// GoogleTest finds this by the argument's namespace and prints the case's name in its messages
// instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& o, const Cas& c) { return o << c.nom; }

// Starts with a slash because it is appended as it stands to the folder's path.
const QString kManuelle = QStringLiteral("/tolvane_2024-03-01_0900.sql");

// Returns void because a fatal assertion can only be used in a function that returns nothing; a
// failure leaves this function but not the caller.
void poserManuelle(Banc& b) {
    // No service has written a backup yet when this runs, so the folder may still be absent.
    QDir().mkpath(b.dossier);
    QFile f(b.dossier + kManuelle);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("-- Dump completed on x\n");
}
const char* kRegistre = R"([{"email":"gerant@maquis.test","label":"Gérant","refreshToken":"rt-9"}])";

// The store's write returns an error text, and an empty one means success.
void poserRegistre(Banc& b) {
    ASSERT_TRUE(
        b.stockage.write(QStringLiteral("gdrive_comptes_restauration"), QString::fromLatin1(kRegistre)).isEmpty());
}

// For a case without preparation the defaults must already make `fait` false: the interval must
// not start at "6h", and sending after the till's closing must start switched on. The lambdas
// capture nothing, so they can live in this static table and receive everything through the bench.
const Cas kCas[] = {
    {"sauvegarde_manuelle",
     Droit::sauvegarde,
     {},
     [](Banc& b) { (void)b.sauvegarde.sauvegarderMaintenant(); },
     [](Banc& b) { return b.sauvegarde.listeSauvegardes().size() == 1; }},
    {"frequence_des_sauvegardes",
     Droit::sauvegarde,
     {},
     [](Banc& b) { b.sauvegarde.definirIntervalle(QStringLiteral("6h")); },
     [](Banc& b) { return b.sauvegarde.intervalle() == u"6h"; }},
    {"suppression_d_une_sauvegarde", Droit::sauvegarde, poserManuelle,
     [](Banc& b) { b.sauvegarde.supprimer(b.dossier + kManuelle); },
     [](Banc& b) { return !QFileInfo::exists(b.dossier + kManuelle); }},
    {"suppression_de_toutes", Droit::sauvegarde, poserManuelle, [](Banc& b) { b.sauvegarde.supprimerTout(); },
     [](Banc& b) { return b.sauvegarde.listeSauvegardes().isEmpty(); }},
    {"restauration", Droit::restauration, [](Banc& b) { ASSERT_TRUE(b.sauvegarde.sauvegarderAuto()); },
     [](Banc& b) { (void)b.sauvegarde.restaurer(b.sauvegarde.cheminAuto()); },
     [](Banc& b) {
         // The restore is recognised by its line in the journal; a journal that cannot be opened
         // counts as not done.
         QFile f(b.journal);
         return f.open(QIODevice::ReadOnly) && f.readAll().contains("Restauration réussie");
     }},
    // The installation names no cloud client here: the connection goes past the right to that refusal.
    {"connexion_du_compte_en_ligne",
     Droit::sauvegarde,
     {},
     [](Banc& b) { (void)b.drive.connecter(); },
     [](Banc& b) { return b.drive.derniereErreur().value_or(QString()).startsWith(u"Connexion Google échouée"); }},
    {"deconnexion_du_compte_en_ligne", Droit::sauvegarde,
     [](Banc& b) { ASSERT_TRUE(b.stockage.write(QStringLiteral("gdrive_refresh_token"), "rt-1").isEmpty()); },
     [](Banc& b) { b.drive.deconnecter(); }, [](Banc& b) { return !b.lire("gdrive_refresh_token").has_value(); }},
    {"envoi_en_ligne_a_la_demande",
     Droit::sauvegarde,
     {},
     [](Banc& b) { (void)b.drive.sauvegarderMaintenant(); },
     [](Banc& b) { return b.drive.derniereErreur().value_or(QString()).contains(u"responsable de la sauvegarde"); }},
    {"frequence_en_ligne",
     Droit::sauvegarde,
     {},
     [](Banc& b) { b.drive.definirIntervalle(QStringLiteral("6h")); },
     [](Banc& b) { return b.drive.intervalle() == u"6h"; }},
    {"envoi_apres_arret",
     Droit::sauvegarde,
     {},
     [](Banc& b) { b.drive.definirApresArretCaisse(false); },
     [](Banc& b) { return !b.drive.apresArretCaisse(); }},
    {"ajout_d_un_compte_de_restauration",
     Droit::restauration,
     {},
     [](Banc& b) { (void)b.drive.connecterCompteRestauration(); },
     [](Banc& b) { return b.drive.derniereErreur().value_or(QString()).startsWith(u"Connexion Google échouée"); }},
    {"retrait_d_un_compte_de_restauration", Droit::restauration, poserRegistre,
     [](Banc& b) { b.drive.supprimerCompteRestauration(QStringLiteral("gerant@maquis.test")); },
     [](Banc& b) { return b.comptes().isEmpty(); }},
    {"nom_d_un_compte_de_restauration", Droit::restauration, poserRegistre,
     [](Banc& b) { b.drive.renommerCompteRestauration(QStringLiteral("gerant@maquis.test"), QStringLiteral("Bar")); },
     [](Banc& b) { return b.comptes() == QStringList{QStringLiteral("gerant@maquis.test=Bar")}; }},
    {"mise_a_jour_depuis_un_compte",
     Droit::restauration,
     {},
     [](Banc& b) { (void)b.drive.mettreAJourLesDonneesDepuisCompte(QStringLiteral("inconnu@maquis.test")); },
     [](Banc& b) { return b.drive.derniereErreur() == QStringLiteral("Compte introuvable dans le registre."); }},
};

// The parameter is added here rather than in SauvegardeTest, because the last test of the file
// uses that fixture with no parameter.
class SauvegardesSousDroit : public SauvegardeTest, public ::testing::WithParamInterface<Cas> {
protected:
    void SetUp() override {
        SauvegardeTest::SetUp();
        // A skip or a fatal failure in the base leaves only the base's SetUp, so it has to be
        // tested again here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        // The process id and the test's name, which ends with the case's name, give each running
        // test a secret store of its own, so parallel runs do not read or erase each other's
        // entries.
        stockage_ = std::make_unique<KeychainStorage>(
            QStringLiteral("TOLVANE-droits-%1-%2")
                .arg(QCoreApplication::applicationPid())
                .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())));
    }
    // GoogleTest calls this even when SetUp skipped or failed, hence the null test on the store.
    // The secrets can outlast the process, so they are removed one by one by key; a new key
    // written by a case has to be added to this list.
    void TearDown() override {
        if (stockage_)
            for (const char* cle :
                 {"gdrive_refresh_token", "gdrive_email", "gdrive_file_id_gz", "gdrive_comptes_restauration"})
                stockage_->remove(QString::fromLatin1(cle));
        SauvegardeTest::TearDown();
    }
    // Runs the case's action under that session, after its preparation under the case's right.
    void jouer(const SessionUtilisateur& session, const std::function<void(Banc&)>& action,
               const std::function<void(Banc&)>& avant = {}) {
        // `avant` works on the same bench as the action, and therefore under the same session. `s`
        // is declared before `d`, which is built on it, so it is also destroyed after it.
        SauvegardeService s(session, mdp_, horloge_, config());
        GoogleDriveBackupService d(session, s, nullptr, stockage_.get(), horloge_, ConfigDrive{});
        Banc b{s, d, *stockage_, config().dossier, config().fichierJournal};
        if (avant) avant(b);
        action(b);
        // Read while the two services still exist, since they end with this function; the result
        // outlives them in `fait_`, which the next call overwrites.
        fait_ = GetParam().fait(b);
    }
    std::unique_ptr<KeychainStorage> stockage_;
    bool fait_ = false;
};

TEST_P(SauvegardesSousDroit, SansLeDroitRefuseeEtRienNeChange) {
    const Cas& cas = GetParam();
    const SessionDeTest avecLeDroit{1, {codeDroit(cas.droit)}};
    // With `sauvegarde` as the case's right, for example, the five others stay, `restauration`
    // among them: an action that checked the wrong right would go through here and fail the test.
    QSet<int> autres{codeDroit(Droit::sauvegarde), codeDroit(Droit::restauration),  codeDroit(Droit::exporter),
                     codeDroit(Droit::importCsv),  codeDroit(Droit::importTolvane), codeDroit(Droit::nettoyage)};
    autres.remove(codeDroit(cas.droit));
    const SessionDeTest sansLeDroit{1, autres};
    // Holds both rights used by the cases but no user id, so a refusal here can come only from
    // nobody being signed in.
    const SessionDeTest personne{std::nullopt, {codeDroit(Droit::sauvegarde), codeDroit(Droit::restauration)}};
    for (const SessionUtilisateur* session :
         {static_cast<const SessionUtilisateur*>(&sansLeDroit), static_cast<const SessionUtilisateur*>(&personne)}) {
        // The starting state is made again for each session, on separate services that hold the
        // right: under the session being tested the preparation itself would be refused.
        SauvegardeService preparation(avecLeDroit, mdp_, horloge_, config());
        GoogleDriveBackupService d(avecLeDroit, preparation, nullptr, stockage_.get(), horloge_, ConfigDrive{});
        Banc pb{preparation, d, *stockage_, config().dossier, config().fichierJournal};
        // Calling an empty std::function would throw, and several cases have no preparation.
        if (cas.preparer) cas.preparer(pb);
        bool refuse = false;
        // Only the refusal is caught; another exception type leaves the lambda and fails the test,
        // so it cannot pass for a refusal.
        jouer(*session, [&](Banc& b) {
            try {
                cas.ecrire(b);
            } catch (const DroitRefuseException&) {
                refuse = true;
            }
        });
        EXPECT_TRUE(refuse);
        EXPECT_FALSE(fait_);
    }
}

TEST_P(SauvegardesSousDroit, AvecCeSeulDroitLActionSeFait) {
    const Cas& cas = GetParam();
    const SessionDeTest avecLeDroit{1, {codeDroit(cas.droit)}};
    // The preparation can go through `jouer` this time, because the session holds the right that
    // it needs too.
    jouer(
        avecLeDroit, [&](Banc& b) { EXPECT_NO_THROW(cas.ecrire(b)); }, cas.preparer);
    EXPECT_TRUE(fait_);
}

// The case's name becomes the end of the test's name, where GoogleTest accepts letters, digits and
// underscores and wants no duplicate.
INSTANTIATE_TEST_SUITE_P(Actions, SauvegardesSousDroit, ::testing::ValuesIn(kCas),
                         [](const auto& i) { return std::string(i.param.nom); });

// The post's own backups run whoever is signed in, and when nobody is.
TEST_F(SauvegardeTest, LaSauvegardeAutomatiqueNeDemandeAucunDroit) {
    const SessionDeTest personne{std::nullopt, {}};
    SauvegardeService s(personne, mdp_, horloge_, config());
    EXPECT_TRUE(s.sauvegarderAuto());
    EXPECT_TRUE(s.sauvegarderPourLePoste().has_value());
    // One file from each of the two calls above: the second backup does not replace the first in
    // the list.
    EXPECT_EQ(s.listeSauvegardes().size(), 2);
}

}  // namespace sauvegardes_droits_test

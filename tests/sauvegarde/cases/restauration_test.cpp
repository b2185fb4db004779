#include "sauvegarde_fixture.h"

#include "platform/journal.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QUuid>

#include <thread>

using namespace testsupport;

namespace {

const QString kMarqueur = QStringLiteral("\n-- Dump completed on 2024-03-15 10:30:00\n");

}  // namespace

// A real round trip: the shop's data backed up, changed, restored, then the scripts the restored data
// lack replayed in order.
TEST_F(SauvegardeTest, AllerRetourAvecRattrapage) {
    auto s = service();
    sql(QStringLiteral("UPDATE boutiques SET nom = 'Maquis Étoile', adresse = '' WHERE id = 1"));
    sql(QStringLiteral("UPDATE db_version SET version = 85"));
    const std::optional<QString> fichier = s->sauvegarderMaintenant();
    ASSERT_TRUE(fichier.has_value()) << s->derniereErreur().value_or(QString()).toStdString();

    sql(QStringLiteral("UPDATE boutiques SET nom = 'Changé après' WHERE id = 1"));
    sql(QStringLiteral("UPDATE db_version SET version = 87"));
    migrationTemoin(85);  // already in the restored data: not replayed
    migrationTemoin(86);
    migrationTemoin(87);
    migrationTemoin(SauvegardeService::kVersionSchema + 1);  // beyond the schema the application knows

    // The load recreates the procedures: the pairing account keeps its right to run them.
    const QString droitsAvant = valeur(
        QStringLiteral("SELECT COUNT(*) FROM mysql.procs_priv WHERE Db = DATABASE() AND User = 'tolvane_pairing'"));
    ASSERT_NE(droitsAvant, QStringLiteral("0"));
    journal::Capture capture;
    int annonces = 0;
    QObject::connect(s.get(), &SauvegardeService::change, [&] { ++annonces; });
    ASSERT_TRUE(s->restaurer(*fichier)) << s->derniereErreur().value_or(QString()).toStdString();

    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), QStringLiteral("Maquis Étoile"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT adresse FROM boutiques WHERE id = 1")), QStringLiteral("v86;v87;"));
    EXPECT_FALSE(s->derniereErreur().has_value());
    EXPECT_FALSE(s->restaurationEnCours());
    EXPECT_EQ(annonces, 2);
    EXPECT_EQ(valeur(QStringLiteral(
                  "SELECT COUNT(*) FROM mysql.procs_priv WHERE Db = DATABASE() AND User = 'tolvane_pairing'")),
              droitsAvant);
    const QString log = journalSauvegarde();
    const QStringList attendues{
        QStringLiteral("Restauration réussie depuis ") + *fichier,
        QStringLiteral("Rattrapage migration v86 après restauration..."), QStringLiteral("Migration v86 rattrapée."),
        QStringLiteral("Rattrapage migration v87 après restauration..."), QStringLiteral("Migration v87 rattrapée.")};
    qsizetype pos = 0;
    for (const QString& a : attendues) {
        const qsizetype i = log.indexOf(a, pos);
        EXPECT_GT(i, pos - 1) << a.toStdString() << "\n" << log.toStdString();
        pos = std::max(pos, i);
    }
    EXPECT_FALSE(log.contains(QStringLiteral("v85 après")));
    EXPECT_FALSE(log.contains(identifiantsTest().root));
    for (const QString& l : capture.lignes()) EXPECT_FALSE(l.contains(identifiantsTest().root));
}

// The shipped script, replayed on a backup made before it: every text column it widens takes the type,
// nullability and default of a fresh installation, the stored rows stay, and it runs again harmlessly.
TEST_F(SauvegardeTest, MigrationLivreeRejoueeSurUneSauvegardeAncienne) {
    const QString script = QStringLiteral(TOLVANE_SOURCE_DIR "/sql/migrations/migration_v88.sql");
    const QByteArray texte = lire(script);
    ASSERT_FALSE(texte.isEmpty());
    QList<std::pair<QString, QString>> colonnes;
    const QRegularExpression alter(QStringLiteral("ALTER TABLE (\\w+)([^;]*);"));
    const QRegularExpression modify(QStringLiteral("MODIFY (\\w+) "));
    for (auto a = alter.globalMatch(QString::fromUtf8(texte)); a.hasNext();) {
        const auto m = a.next();
        for (auto c = modify.globalMatch(m.captured(2)); c.hasNext();)
            colonnes.append({m.captured(1), c.next().captured(1)});
    }
    ASSERT_GT(colonnes.size(), 20);
    const auto decrire = [&] {
        QStringList d;
        for (const auto& [table, colonne] : colonnes)
            d << table + u'.' + colonne + u' ' +
                     valeur(QStringLiteral("SELECT CONCAT_WS('|', COLUMN_TYPE, IS_NULLABLE, IFNULL(COLUMN_DEFAULT, "
                                           "'-')) FROM information_schema.columns WHERE table_schema = DATABASE() "
                                           "AND table_name = :t AND column_name = :c"),
                            {{"t", table}, {"c", colonne}});
        return d;
    };
    const QStringList installe = decrire();
    // Whatever happens below, this database leaves with the installed schema.
    const auto remettre = qScopeGuard([&] { executerFichierSql(*connexionRoot(), script); });

    for (const auto& [table, colonne] : colonnes)
        sql(QStringLiteral("ALTER TABLE %1 MODIFY %2 VARCHAR(20) NULL").arg(table, colonne));
    ASSERT_NE(decrire(), installe);
    sql(QStringLiteral("UPDATE db_version SET version = 87"));
    sql(QStringLiteral("INSERT INTO employes (id, nom, telephone) VALUES (5, 'SOW', '07 07 07 07 07')"));
    auto s = service();
    const std::optional<QString> fichier = s->sauvegarderMaintenant();
    ASSERT_TRUE(fichier.has_value()) << s->derniereErreur().value_or(QString()).toStdString();
    migration(88, texte);

    ASSERT_TRUE(s->restaurer(*fichier)) << s->derniereErreur().value_or(QString()).toStdString();
    EXPECT_EQ(decrire(), installe);
    EXPECT_EQ(valeur(QStringLiteral("SELECT version FROM db_version")), QStringLiteral("88"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT telephone FROM employes WHERE id = 5")), QStringLiteral("07 07 07 07 07"));
    EXPECT_TRUE(journalSauvegarde().contains(QStringLiteral("Migration v88 rattrapée.")));
    EXPECT_NO_THROW(executerFichierSql(*connexionRoot(), script));
    EXPECT_EQ(decrire(), installe);
    EXPECT_EQ(valeur(QStringLiteral("SELECT version FROM db_version")), QStringLiteral("88"));
}

namespace {

struct CasRattrapage {
    const char* nom;
    QString version;     // what db_version holds; "" for no row
    QList<int> scripts;  // present scripts (witnesses), in any order
    int echoue = 0;      // a script that fails (0: none)
    QString attendu;     // the witness left in the shop's address
    bool reussi;
};
std::ostream& operator<<(std::ostream& o, const CasRattrapage& c) { return o << c.nom; }

const CasRattrapage kRattrapages[] = {
    {"a_jour", QStringLiteral("87"), {86, 87}, 0, QString(), true},
    {"au_dela", QStringLiteral("90"), {87}, 0, QString(), true},
    {"trou_sans_faute", QStringLiteral("84"), {87, 85}, 0, QStringLiteral("v85;v87;"), true},
    {"version_absente", QString(), {2, 1, 40, 87}, 0, QStringLiteral("v2;v40;v87;"), true},
    {"echec_arrete_la_suite", QStringLiteral("84"), {85, 86, 87}, 86, QStringLiteral("v85;"), false},
};

class Rattrapage : public SauvegardeTest, public ::testing::WithParamInterface<CasRattrapage> {};

}  // namespace

TEST_P(Rattrapage, ScriptsManquantsDansLOrdre) {
    const CasRattrapage& cas = GetParam();
    auto s = service();
    sql(QStringLiteral("UPDATE boutiques SET adresse = '' WHERE id = 1"));
    sql(QStringLiteral("DELETE FROM db_version"));
    if (!cas.version.isEmpty())
        sql(QStringLiteral("INSERT INTO db_version (version) VALUES (:v)"), {{"v", cas.version}});
    const std::optional<QString> fichier = s->sauvegarderMaintenant();
    ASSERT_TRUE(fichier.has_value());
    for (int n : cas.scripts) {
        if (n == cas.echoue)
            migration(
                n, "UPDATE table_qui_n_existe_pas SET a = 1;\nUPDATE boutiques SET adresse = 'apres' WHERE id = 1;\n");
        else
            migrationTemoin(n);
    }

    EXPECT_EQ(s->restaurer(*fichier), cas.reussi);

    EXPECT_EQ(valeur(QStringLiteral("SELECT adresse FROM boutiques WHERE id = 1")),
              cas.echoue ? QStringLiteral("apres") : cas.attendu);
    if (!cas.reussi) {
        EXPECT_EQ(s->derniereErreur(),
                  QStringLiteral("Restauration réussie, mais la mise à niveau du schéma a échoué (migration v%1) — "
                                 "contactez le support avant d'utiliser l'application.")
                      .arg(cas.echoue));
        EXPECT_TRUE(journalSauvegarde().contains(QStringLiteral("ERREUR rattrapage migration v%1: ").arg(cas.echoue)));
        EXPECT_FALSE(journalSauvegarde().contains(QStringLiteral("Rattrapage migration v%1").arg(cas.echoue + 1)));
    }
    EXPECT_FALSE(s->restaurationEnCours());
}

INSTANTIATE_TEST_SUITE_P(Versions, Rattrapage, ::testing::ValuesIn(kRattrapages),
                         [](const auto& i) { return std::string(i.param.nom); });

// Refusals start no tool: no root password, a file without its completion marker.
TEST_F(SauvegardeTest, RestaurationRefuseeSansLancerDOutil) {
    auto s = service();
    bool lance = false;
    s->surDemarrageOutil([&](qint64) { lance = true; });
    const QString complet = chemin(QStringLiteral("complet.sql"));
    ecrire(complet, ("SELECT 1;" + kMarqueur).toUtf8());
    const QString tronque = chemin(QStringLiteral("tronque.sql"));
    ecrire(tronque, "DROP TABLE IF EXISTS boutiques;\n");

    mdp_.rootMdp = QString();
    EXPECT_FALSE(s->restaurer(complet));
    EXPECT_EQ(s->derniereErreur(), QStringLiteral("Identifiants root introuvables — la restauration n'est possible "
                                                  "que sur le poste Serveur."));
    mdp_.rootMdp = identifiantsTest().root;
    EXPECT_FALSE(s->restaurer(tronque));
    EXPECT_TRUE(s->derniereErreur()->contains(QStringLiteral("incomplet")));
    EXPECT_FALSE(lance);
    EXPECT_FALSE(s->restaurationEnCours());
    EXPECT_EQ(compter(QStringLiteral("boutiques")), 1);
}

TEST_F(SauvegardeTest, RestaurationEchoueeCodeNonNul) {
    auto s = service();
    const QString f = chemin(QStringLiteral("faux.sql"));
    ecrire(f, ("UPDATE table_qui_n_existe_pas SET a = 1;\nCREATE TABLE boutiques (id INT, nom TEXT);\nINSERT INTO "
               "boutiques VALUES (1, 'suite');" +
               kMarqueur)
                  .toUtf8());
    migrationTemoin(87);
    sql(QStringLiteral("UPDATE db_version SET version = 86"));
    const QString nom = valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1"));
    EXPECT_FALSE(s->restaurer(f));
    EXPECT_EQ(s->derniereErreur(), QStringLiteral("Restauration échouée (code 1). Les données de la boutique n'ont "
                                                  "pas été modifiées."));
    // The log keeps the error and its line, never the statement the client echoes.
    EXPECT_TRUE(journalSauvegarde().contains(QStringLiteral("ERREUR restauration: ERROR 1146 (42S02) at line 1")))
        << journalSauvegarde().toStdString();
    EXPECT_FALSE(journalSauvegarde().contains(QStringLiteral("table_qui_n_existe_pas")));
    // --force went on past the error in the staging database only, and the catch-up did not run.
    EXPECT_EQ(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), nom);
    EXPECT_FALSE(journalSauvegarde().contains(QStringLiteral("Rattrapage")));
}

TEST_F(SauvegardeTest, RestaurationSandboxRefuseLesCommandesSysteme) {
    auto s = service();
    const QString temoin = chemin(QStringLiteral("temoin"));
    const QString f = chemin(QStringLiteral("commande.sql"));
    ecrire(f, ("\\! touch " + temoin + "\nSELECT 1;" + kMarqueur).toUtf8());
    EXPECT_FALSE(s->restaurer(f));
    EXPECT_FALSE(QFileInfo::exists(temoin));
}

namespace {

// A load that stops on a long statement, so the test can act while the client runs. The statement
// carries a mark of its own: other test programs run the same load on the same server, and the statement
// of a cancelled load goes on in the server for a few seconds after its client has gone, in a database
// the next test program may take.
struct ChargementLent {
    QString fichier;
    QString marque;
};

ChargementLent dumpLent(const QString& dossier) {
    const ChargementLent c{dossier + QStringLiteral("/lent.sql"), QUuid::createUuid().toString(QUuid::WithoutBraces)};
    QFile q(c.fichier);
    q.open(QIODevice::WriteOnly);
    q.write(
        QStringLiteral("UPDATE boutiques SET nom = 'avant la pause' WHERE id = 1;\nSELECT SLEEP(60), '%1';\n"
                       "UPDATE boutiques SET nom = 'après la pause' WHERE id = 1;\n-- Dump completed on 2024-03-15\n")
            .arg(c.marque)
            .toUtf8());
    return c;
}

using Valeur = std::function<QString(const QString&, const SqlParams&)>;

// The server's id of the connection running this load's long statement; empty while there is none.
QString connexionEnSommeil(const Valeur& valeur, const ChargementLent& c) {
    return valeur(QStringLiteral("SELECT id FROM information_schema.processlist WHERE info LIKE :motif AND id <> "
                                 "CONNECTION_ID()"),
                  {{QStringLiteral("motif"), QStringLiteral("SELECT SLEEP(60), '%1'%").arg(c.marque)}});
}

}  // namespace

// Cancel during the load ends the client; the catch-up does not run.
TEST_F(SauvegardeTest, AnnulationPendantLeChargement) {
    auto s = service();
    migrationTemoin(87);
    sql(QStringLiteral("UPDATE db_version SET version = 86"));
    bool resultat = true;
    const ChargementLent lent = dumpLent(dossier_.path());
    std::thread t([&] { resultat = s->restaurer(lent.fichier); });
    const Valeur v = [this](const QString& q, const SqlParams& p) { return valeur(q, p); };
    ASSERT_TRUE(attendre([&] { return !connexionEnSommeil(v, lent).isEmpty(); }, 15000));
    EXPECT_TRUE(s->restaurationEnCours());
    EXPECT_FALSE(s->sauvegarderMaintenant().has_value());
    EXPECT_EQ(s->derniereErreur(), QStringLiteral("Une sauvegarde ou restauration est déjà en cours."));
    s->annuler();
    t.join();
    EXPECT_FALSE(resultat);
    EXPECT_EQ(s->derniereErreur(), QStringLiteral("Restauration annulée."));
    EXPECT_TRUE(journalSauvegarde().contains(QStringLiteral("Restauration annulée par l'utilisateur")));
    EXPECT_FALSE(journalSauvegarde().contains(QStringLiteral("Rattrapage")));
    EXPECT_NE(valeur(QStringLiteral("SELECT nom FROM boutiques WHERE id = 1")), QStringLiteral("après la pause"));
    EXPECT_FALSE(s->restaurationEnCours());
}

// The server drops the client's connection in the middle of the load: a clear failure, never a restore
// reported as done.
TEST_F(SauvegardeTest, ConnexionCoupeePendantLeChargement) {
    auto s = service();
    bool resultat = true;
    const ChargementLent lent = dumpLent(dossier_.path());
    std::thread t([&] { resultat = s->restaurer(lent.fichier); });
    const Valeur v = [this](const QString& q, const SqlParams& p) { return valeur(q, p); };
    QString id;
    ASSERT_TRUE(attendre([&] { return !(id = connexionEnSommeil(v, lent)).isEmpty(); }, 15000));
    sql(QStringLiteral("KILL CONNECTION ") + QString::number(id.toLongLong()));
    t.join();
    EXPECT_FALSE(resultat);
    EXPECT_TRUE(s->derniereErreur().value_or(QString()).startsWith(QStringLiteral("Restauration échouée (code ")))
        << s->derniereErreur().value_or(QString()).toStdString();
    EXPECT_FALSE(journalSauvegarde().contains(QStringLiteral("Restauration réussie")));
}

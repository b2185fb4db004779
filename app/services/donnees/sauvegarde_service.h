#pragma once
// The server post's backups and restores: dumps of the shop's database by the dump tool (automatic,
// with one previous copy kept; manual, ten kept), their listing and deletion, the restore of a dump by
// the client tool and the replay of the schema migrations the restored data lack, and the backup log.
//
// The restore loads the file as an account of a staging database alone (no account, grant, event or
// file of the server, nothing of the shop's database): `<base>_restauration`, which root prepares with a
// fresh password for each load and locks again after it, as at each start of the program on the server
// post. Only a file that loaded whole (and the catch-up after it) reaches the shop: root then swaps the
// staged tables in with one RENAME TABLE, drops every event, trigger, routine and view that the
// installation's schema does not define, and writes the schema's own again; a refused, failed or
// cancelled load leaves every table of the shop as it was. Root itself only runs the statements written
// here.
//
// One job at a time: a dump or a restore claims it with no wait after testing the two flags, and a
// request that meets a running job is refused, never queued. A dump is written under a temporary name
// and takes its final name only once its completion marker is there, so a failed or cancelled dump
// never replaces a complete file. The jobs block their caller (a worker thread); the flags and texts
// may be read from any thread and changes are announced by `change()`.

#include "core/utils/horloge.h"
#include "services/donnees/outil_mariadb.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class CredentialsService;
class QTimer;
class SessionUtilisateur;

// Where the tools, the files and the server are.
struct ConfigSauvegarde {
    QString outilDump;          // <root>/mysql/bin/mysqldump
    QString outilClient;        // <root>/mysql/bin/mysql
    QString dossier;            // <root>/backups
    QString fichierJournal;     // <root>/logs/backup.log
    QString dossierMigrations;  // <root>/sql/migrations
    QString dossierSchema;      // <root>/sql/schema
    QString base = QStringLiteral("tolvane");
    QString hote = QStringLiteral("127.0.0.1");
    int port = 3308;
    QString fichierCA;  // the CA of the server's certificate; empty: the installation's (its text, else its file)
    static ConfigSauvegarde installation();
};

// The stored database passwords the jobs need.
class SourceMotsDePasse {
public:
    virtual ~SourceMotsDePasse() = default;
    virtual std::optional<QString> utilisateur() = 0;
    virtual std::optional<QString> root() = 0;
};

// The post's stored passwords.
class MotsDePasseStockes final : public SourceMotsDePasse {
public:
    explicit MotsDePasseStockes(CredentialsService& c) : c_(c) {}
    std::optional<QString> utilisateur() override;
    std::optional<QString> root() override;

private:
    CredentialsService& c_;
};

class SauvegardeService : public QObject {
    Q_OBJECT
public:
    static constexpr int kVersionSchema = 89;
    static constexpr int kManuellesGardees = 10;

    // The session is the signed-in user's, read at each call: a manual backup, a deletion and the
    // frequency need the backups' right, a restore the restore right (DroitRefuseException). The
    // automatic backups are the post's own and need none.
    SauvegardeService(const SessionUtilisateur& session, SourceMotsDePasse& credentials, const Horloge& horloge,
                      ConfigSauvegarde config = ConfigSauvegarde::installation(), QObject* parent = nullptr);
    ~SauvegardeService() override;

    const ConfigSauvegarde& config() const { return config_; }
    bool estDisponibleLocalement() const;

    // UI thread: reads the frequency, starts the 60-second check and runs one check at once.
    void init();
    void dispose();
    void definirIntervalle(const QString& cle);
    QString intervalle() const;

    bool sauvegarderAuto();
    std::optional<QString> sauvegarderMaintenant();
    // The same dump made by the post on its own (the cloud copy's scheduled uploads, the safety backup
    // before an emptying that was itself checked): no right.
    std::optional<QString> sauvegarderPourLePoste();
    QList<QFileInfo> listeSauvegardes() const;
    void nettoyerVieilles();
    // Throws ErreurMetier when the file exists and cannot be deleted.
    void supprimer(const QString& chemin);
    void supprimerTout();
    void annuler();
    bool restaurer(const QString& chemin);
    // What the last restore took out of the shop's database ("procédure porte"…), the file's and the
    // database's own: every object the installation's schema does not define.
    QStringList objetsRetires() const;
    // What a restore cut short may leave (the restore account open, its staging databases, the tools'
    // private folders): put back in order at the program's start on the server post. Blocking.
    void nettoyerRestesDeRestauration();

    bool sauvegardeEnCours() const;
    bool restaurationEnCours() const;
    std::optional<QString> derniereErreur() const;
    std::optional<QDateTime> derniereSauvegarde() const;

    // The interval of a frequency key in seconds; nothing for "desactive".
    static std::optional<qint64> dureeIntervalle(const QString& cle);
    // True when "Dump completed on" stands in the file's last 4096 bytes.
    static bool dumpEstComplet(const QString& chemin);
    // The path of the automatic files.
    QString cheminAuto() const;
    QString cheminAutoPrecedent() const;

    // Tests: called with the process id of each tool once it runs.
    void surDemarrageOutil(std::function<void(qint64)> f) { surDemarrage_ = std::move(f); }
    // One run of the periodic check (the timer's tick), blocking.
    void verifierEtSauvegarderSiNecessaire();

signals:
    void change();

private:
    enum class Job { sauvegarde, restauration };
    bool _reclamer(Job job);
    void _liberer(Job job);
    void _definirErreur(const std::optional<QString>& texte);
    std::optional<QString> _dump(const QString& cible, const std::function<void()>& avantRemplacement = {});
    struct Compte {
        QString utilisateur;
        QString motDePasse;
    };
    bool _restaurerFichier(const QString& chemin, const QString& motDePasseRoot);
    bool _rattraperMigrations(const Compte& compte, const QString& base);
    // The staged tables swapped into the shop's database, then the schema's objects written again;
    // false when the swap did not happen (the shop's tables as they were).
    bool _remplacerTables(const QString& motDePasseRoot, const QStringList& droits);
    bool _executerRoot(const QString& motDePasseRoot, const QString& script, const QString& quoi);
    // The client tool signed in as that account on the shop's server.
    LancementOutil _client(const Compte& compte, const QStringList& arguments) const;
    QString _compteRestauration() const;
    QString _baseDeChargement() const;
    QString _baseRemplacee() const;
    void _retirerBasesDeTravail(const QString& motDePasseRoot);
    // Root gives the restore account a new password and its rights on the shop's database; `fermer` locks
    // it again under a password nobody keeps.
    Compte _ouvrirCompteRestauration(const QString& motDePasseRoot);
    void _fermerCompteRestauration(const QString& motDePasseRoot);
    // The grants on the database's procedures as GRANT statements, and their replay.
    QStringList _droitsDesProcedures(const QString& motDePasseRoot);
    bool _rendreDroits(const QString& motDePasseRoot, const QStringList& droits);
    void _log(const QString& message) const;
    // The installation's CA given to a tool.
    void _autorite(LancementOutil& l) const;

    const SessionUtilisateur& session_;
    SourceMotsDePasse& credentials_;
    const Horloge& horloge_;
    ConfigSauvegarde config_;
    mutable QMutex etat_;
    bool sauvegardeEnCours_ = false;
    bool restaurationEnCours_ = false;
    std::optional<QString> derniereErreur_;
    std::optional<QDateTime> derniereSauvegarde_;
    std::atomic<bool> annulationDemandee_{false};
    QString intervalle_ = QStringLiteral("horaire");
    QTimer* minuteur_ = nullptr;
    std::function<void(qint64)> surDemarrage_;
    QStringList objetsRetires_;
};

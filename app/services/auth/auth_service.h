#pragma once
// The session of the user signed in on this post, and the answer to every permission question.
// One object per process, created at start-up and shared with every screen; it notifies (changed())
// on every change of the session, from whichever thread made it.
//
// Sign-in checks bcrypt hashes (or, for an account whose hash is the placeholder marker, the
// installation's initial password, which then forces a change; so does the installation's default
// password of new accounts), and locks an account for 15 minutes
// after five failures in a row: the count is raised atomically on the server and the lock is set and
// compared with the server's clock. The session is kept in the post's preferences so that the next
// start opens directly; since anyone at the post can edit that file, a restored session is checked
// again against its account as soon as the database answers (surveillerConnexion), and signed out
// when the account is gone, inactive or no longer matches the saved session.
//
// Calls that reach the database are synchronous: screens run them on a worker. Passwords and hashes
// never reach the log.

#include "services/commun/session_utilisateur.h"

#include <QFuture>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QString>

#include <optional>

class DatabaseService;

// What sign-in and password operations answer; `message` is the French text to show.
struct ResultatAuth {
    bool success = false;
    QString message;
    // The account is locked after too many failures: typing the password again would not help.
    bool compteVerrouille = false;
};

class AuthService : public QObject, public SessionUtilisateur {
    Q_OBJECT
public:
    static constexpr int kEchecsAvantVerrou = 5;
    static constexpr int kDureeVerrouSecondes = 900;
    // The hash of an account whose password was never set.
    static QString hashPlaceholder() { return QStringLiteral("$2y$10$placeholder"); }

    // An empty session.
    explicit AuthService(DatabaseService& db, QObject* parent = nullptr);
    ~AuthService() override;

    ResultatAuth connecter(const QString& login, const QString& motDePasse);
    // Start-up: restores the session saved in the preferences (with its must-change-password flag).
    void chargerSession();
    void deconnecter();

    // The restored session checked against its account: role, names, register, permissions and the
    // must-change flag are taken again from the database; a missing, inactive or foreign account signs
    // out. Synchronous.
    enum class Verification { aucuneSession, confirmee, fermee, injoignable };
    Verification verifierSession();
    // Runs verifierSession on a worker now if the database is up, and each time the connection comes
    // back. The start-up calls it once, after chargerSession, on the thread that owns the service.
    void surveillerConnexion();
    // Waits for a verification started by surveillerConnexion (tests, shutdown).
    void attendreVerification();

    // SessionUtilisateur
    std::optional<qint64> userId() const override;
    QString role() const override;  // as stored; "" when absent
    QString login() const override;
    QString userNomComplet() const override;
    std::optional<qint64> caisseId() const override;
    QString caisseNom() const override;  // "" when absent
    bool hasAccess(int module) const override;
    bool hasSousAccess(int code) const override;
    bool estAdmin() const override;
    bool estGerantOuAdmin() const override;

    bool estAuthentifie() const { return userId().has_value(); }
    bool doitChangerMotDePasse() const;
    QString boutiqueNom() const;  // "" before any sign-in
    QString nom() const;
    QString prenom() const;
    QList<int> permissions() const;
    // "Administrateur", "Gérant", "Caissier", "Comptable", "Serveur"; another role as stored.
    QString roleLabel() const;

    // Whether `motDePasse` is right for that active account (a second person's approval). An account
    // that still has the placeholder marker never approves. A failed read throws (logged): it is not a
    // wrong password.
    bool verifierMotDePasseUtilisateur(qint64 id, const QString& motDePasse);
    // The same check for a password typed at the till for another account (a hand-over): a wrong
    // password counts as a failed sign-in of that account and the fifth one locks it, like the
    // sign-in; a locked account approves nothing. The message says why when not a success.
    ResultatAuth verifierMotDePasseCompte(qint64 id, const QString& motDePasse);
    // The signed-in user's own password, checked against the current one.
    ResultatAuth changerMotDePasse(const QString& actuel, const QString& nouveau);
    // The forced change after a sign-in with the initial password; refused when no change is due.
    ResultatAuth forcerChangementMdp(const QString& nouveau);

    // The role default tables, used while an account's own list is empty.
    static bool moduleParDefaut(const QString& role, int module);
    static bool sousDroitParDefaut(const QString& role, int code);
    // A stored permission list (JSON array) as integers; unreadable or negative elements are dropped.
    static QList<int> lirePermissions(const QString& json);

Q_SIGNALS:
    void changed();

private:
    struct Session {
        std::optional<qint64> userId;
        std::optional<QString> boutiqueNom;
        std::optional<QString> role;
        QString nom;
        QString prenom;
        QString login;
        std::optional<qint64> caisseId;
        std::optional<QString> caisseNom;
        QList<int> permissions;
        bool doitChangerMdp = false;
    };

    bool _verifierMdp(const QString& motDePasse, const QString& hash) const;
    // Counts one failure of the account on the server unless a lock is active, and answers what the
    // user reads: the active lock's minutes, the new lock, or "Identifiants incorrects".
    ResultatAuth _compterEchec(qint64 id);
    // Clears the failures after a right password; the active lock's message when a lock stands.
    std::optional<QString> _effacerEchecs(qint64 id);
    static bool estMotDePasseDefaut(const QString& motDePasse);
    static bool hashDuMotDePasseDefaut(const QString& hash);
    Session session() const;
    void remplacerSession(const Session& s);
    static void enregistrer(const Session& s, const QString& sceau);
    // The session as saved (id, role, register, rights) under the account's hash.
    static QString sceau(const Session& s, const QString& login, const QString& hash);
    void notifier();
    void surChangementConnexion();

    DatabaseService& db_;
    mutable QMutex mutex_;
    Session session_;
    bool etaitConnecte_ = false;
    QMetaObject::Connection suivi_;
    QFuture<void> verification_;
};

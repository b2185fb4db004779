#pragma once
// Access requests, the usual road by which a new post receives the application account's password.
// The new post makes an RSA-2048 key pair, writes a request (name and public key) through the restricted
// pairing account and follows it every 3 seconds; a user holding the pairing right on a working post
// compares the six-digit verification code that both sides derive from the public key, and accepts
// (the password goes into the row encrypted with RSA-OAEP for that key) or refuses. A request is valid
// 30 minutes by the server's clock; pending ones older than a day are deleted.
//
// Built without DatabaseService on the new post (its own short connections), with it on a deciding
// post (every statement through the shared connection). Calls block: screens run them on a worker.

#include "services/commun/droits_session.h"
#include "platform/crypto.h"
#include "services/auth/connexion_jumelage.h"
#include "services/commun/credentials_service.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;
class DbLigne;
class SessionUtilisateur;

// One request row as read on a deciding post.
struct DemandeAcces {
    qint64 id = 0;
    QString nomPoste;
    QString plateforme;
    QString clePublique;
    QString ipSource;
    QString statut;
    std::optional<QString> decidePar;
    std::optional<QDateTime> decideAt;
    std::optional<QDateTime> createdAt;
    bool expiree = false;

    static DemandeAcces _depuis(const DbLigne& ligne);
};

// The new post's request while it is followed; kept in memory only.
struct DemandeEnCours {
    QString hote;
    QString posteId;
    QString nom;
    QString clePublique;
    crypto::CleRsaPrivee clePrivee;  // never leaves the post
    bool envoyee = false;

    QString codeVerification() const;
};

enum class EtatDemande { enAttente, acceptee, refusee, expiree, injoignable };

// The result of one check.
struct ResultatSuivi {
    EtatDemande etat = EtatDemande::enAttente;
    QString motDePasse;        // with acceptee
    QString message;           // with injoignable: the error's text
    QString empreinteServeur;  // with acceptee: the certificate of the server that answered
};

class DemandeAccesService;

// The follow-up of one request: a check at once, then one 3 seconds after each inconclusive answer,
// until accepted, refused or expired, or until cancelled (or destroyed). Lives on the thread that
// made it, whose event loop delivers the results; the checks run on a worker.
class SuiviDemande : public QObject {
    Q_OBJECT
public:
    ~SuiviDemande() override;
    void annuler();
    bool actif() const { return !annule_ && !termine_; }
    // Whether the request row has been written (updated after each check).
    bool envoyee() const { return envoyee_; }

Q_SIGNALS:
    void resultat(const ResultatSuivi& r);
    // After the last result (accepted, refused or expired).
    void termine();

private:
    friend class DemandeAccesService;
    struct Etat;
    SuiviDemande(std::shared_ptr<Etat> etat, int intervalleMs);
    void verifier();
    void recu(const ResultatSuivi& r, bool envoyee);

    std::shared_ptr<Etat> etat_;
    int intervalleMs_;
    bool annule_ = false;
    bool termine_ = false;
    bool envoyee_ = false;
};

class DemandeAccesService {
public:
    static constexpr int _minutes = 30;
    static constexpr int kIntervalleSuiviMs = 3000;
    static constexpr int kDelaiMs = 15000;
    static constexpr int kDroitJumelage = codeDroit(Droit::jumelage);
    static constexpr int kBitsMin = 2048;
    static inline const QString kPlateforme = QStringLiteral("windows");

    struct Dependances {
        AccesJumelage acces;                                // the pairing account's connections
        std::function<crypto::CleRsaPrivee()> genererCles;  // default: _genererClesRsa
        int intervalleSuiviMs = kIntervalleSuiviMs;
    };

    // The new post's side.
    DemandeAccesService();
    explicit DemandeAccesService(Dependances d);
    // The deciding side: `session` is the user who decides, `credentials` holds this post's password.
    DemandeAccesService(DatabaseService& db, const SessionUtilisateur* session,
                        CredentialsService credentials = CredentialsService());
    DemandeAccesService(DatabaseService& db, const SessionUtilisateur* session, CredentialsService credentials,
                        Dependances d);

    // New post.
    QStringList rechercherServeurs(DatabaseService& db);
    DemandeEnCours preparer(const QString& hote, const QString& nom);
    void envoyer(DemandeEnCours& demande);
    ResultatSuivi verifier(DemandeEnCours& demande);
    // On the calling thread, whose event loop delivers the results.
    std::unique_ptr<SuiviDemande> suivre(const DemandeEnCours& demande);

    // Deciding post. Reads and the clean-up let the database's error through. The clean-up and the
    // decisions need the pairing right; a decision is recorded in the session's name.
    QList<DemandeAcces> demandesEnAttente(int limite = 20);
    QList<DemandeAcces> historique();
    // Throw ErreurMetier with the text to show.
    void accepter(const DemandeAcces& demande);
    void refuser(const DemandeAcces& demande);
    void nettoyer();

    // Whose name a decision carries: the session's full name, else "Utilisateur N° <id>" ("?" without a
    // signed-in user).
    static QString nomDecideur(const SessionUtilisateur* session);
    // Six digits with a space after the third ("948 671").
    static QString codeVerification(const QString& clePublique);
    static QString chiffrerPour(const QString& clePublique, const QString& texte);
    static QString dechiffrer(const DemandeEnCours& demande, const QString& chiffre);
    static std::optional<crypto::ClePubliqueRsa> _lireClePublique(const QString& texte);
    static QString _serialiserClePublique(const crypto::CleRsaPrivee& cle);
    std::unique_ptr<MysqlConnexion> _connecterJumelage(const QString& hote) const;

private:
    DatabaseService& base();
    void verifierDroit() const;
    QList<DemandeAcces> lire(const QString& suite);

    DatabaseService* db_ = nullptr;
    const SessionUtilisateur* session_ = nullptr;
    CredentialsService credentials_;
    Dependances dep_;
};

// 2048-bit RSA pair with exponent 65537 from the system's secure source. Takes seconds: a worker's job.
crypto::CleRsaPrivee _genererClesRsa();

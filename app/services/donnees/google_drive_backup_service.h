#pragma once
// One compressed copy of the latest backup on a cloud drive (Google Drive): the backup account, its
// consent (installed-application flow: a loopback redirect on 127.0.0.1 only, a random `state`
// checked, PKCE S256, one redirect accepted, a time limit), the scheduled and on-demand uploads of
// the master post, and the restore accounts from which any post updates its data.
//
// Tokens live only in the encrypted per-user store. The authorisation, token and API addresses and
// the OAuth client are installation settings. The operations block their caller (a worker thread);
// the flags may be read from any thread and changes are announced by `change()`.

#include "core/utils/horloge.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tolvane {
class SecureStoragePlugin;
}
class ParametresService;
class QEventLoop;
class QNetworkReply;
class QTcpServer;
class QTimer;
class SauvegardeService;
class SessionUtilisateur;
struct z_stream_s;

struct ConfigDrive {
    QString clientId;
    QString clientSecret;
    QString adresseAutorisation = QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth");
    QString adresseJeton = QStringLiteral("https://oauth2.googleapis.com/token");
    QString adresseApi = QStringLiteral("https://www.googleapis.com/");
    int delaiConsentementMs = 5 * 60 * 1000;
    int delaiRequeteMs = 120 * 1000;
    // The downloaded copy once decompressed; a larger one is refused before anything is loaded.
    qint64 tailleSauvegardeMax = 2048LL * 1024 * 1024;
    // From the installation settings (gdrive_client_id, gdrive_client_secret, gdrive_adresse_autorisation,
    // gdrive_adresse_jeton, gdrive_adresse_api); an empty value keeps the default.
    static ConfigDrive installation();
};

struct CompteDriveRestauration {
    QString email;
    QString label;
};

// gzip of a whole byte sequence (level 6, window 15, memory level 8) and its inverse; the inverse
// throws ErreurMetier on data that are not gzip or that inflate beyond `tailleMax` bytes.
QByteArray compresserGzip(const QByteArray& donnees);
QByteArray decompresserGzip(const QByteArray& donnees, qint64 tailleMax = 2048LL * 1024 * 1024);

// The same inverse as a stream: each piece of gzip given is inflated at once into `sortie`, so neither
// side is ever held whole. Throws ErreurMetier past `tailleMax` inflated bytes or on bytes that are not
// gzip; `terminer` throws when the stream stopped before its end.
class InflateurGzip {
public:
    using Sortie = std::function<void(const char*, qsizetype)>;
    explicit InflateurGzip(qint64 tailleMax);
    ~InflateurGzip();
    InflateurGzip(const InflateurGzip&) = delete;
    InflateurGzip& operator=(const InflateurGzip&) = delete;
    void ajouter(const char* donnees, qsizetype n, const Sortie& sortie);
    void terminer() const;

private:
    qint64 tailleMax_;
    qint64 total_ = 0;
    bool fini_ = false;
    std::unique_ptr<z_stream_s> z_;
};

class GoogleDriveBackupService : public QObject {
    Q_OBJECT
public:
    static inline const QString kNomFichier = QStringLiteral("tolvane_sauvegarde.sql.gz");

    // The session is the signed-in user's, read at each call: the connection of the backup account, an
    // upload on demand and the settings need the backups' right; the restore accounts and an update
    // from one the restore right (DroitRefuseException). The scheduled uploads need none.
    GoogleDriveBackupService(const SessionUtilisateur& session, SauvegardeService& sauvegarde,
                             ParametresService* parametres, tolvane::SecureStoragePlugin* stockage,
                             const Horloge& horloge, ConfigDrive config = ConfigDrive::installation(),
                             QObject* parent = nullptr);
    ~GoogleDriveBackupService() override;

    // Opens an address in the user's browser (the consent page).
    void definirNavigateur(std::function<void(const QUrl&)> f) { navigateur_ = std::move(f); }
    // This computer's network host name.
    void definirNomHote(std::function<QString()> f) { nomHote_ = std::move(f); }

    void init();  // UI thread
    void dispose();
    bool connecter();
    void deconnecter();
    // False with derniereErreur when nothing was sent; throws when the shop's choice of the sending post
    // could not be read.
    bool sauvegarderMaintenant();
    void notifierArretCaisse();
    // Whether this post sends the online backups; a failed read of that choice throws.
    bool estPosteMaitre();
    std::optional<QString> getPosteMaitreActuel();
    // Throws the settings' refusal or the database's failure.
    void designerCePosteCommeMaitre();
    void definirIntervalle(const QString& cle);
    void definirApresArretCaisse(bool oui);
    void annulerSauvegarde();
    void verifierEtSauvegarderSiNecessaire();

    // The restore accounts; an unreadable secure store throws, and so do the writes of the registry
    // below, which then change nothing.
    QList<CompteDriveRestauration> listerComptesRestauration();
    std::optional<QString> connecterCompteRestauration();
    void confirmerAjoutCompteRestauration(const QString& label);
    void annulerAjoutCompteRestauration();
    void supprimerCompteRestauration(const QString& email);
    void renommerCompteRestauration(const QString& email, const QString& label);
    bool mettreAJourLesDonneesDepuisCompte(const QString& email);
    void annulerMiseAJour();

    bool connecte() const;
    std::optional<QString> email() const;
    bool envoiEnCours() const;
    bool miseAJourEnCours() const;
    bool reconnexionRequise() const;
    std::optional<QString> derniereErreur() const;
    std::optional<QDateTime> derniereSauvegardeEnLigne() const;
    QString intervalle() const;
    bool apresArretCaisse() const;

signals:
    void change();

private:
    struct Jetons {
        QString acces;
        QString renouvellement;
    };
    struct Reponse {
        int statut = 0;
        QByteArray corps;
        QString erreur;  // network failure or HTTP error text
        bool ok() const { return erreur.isEmpty() && statut >= 200 && statut < 300; }
    };
    enum class Canal { aucun, envoi, miseAJour };

    // The consent in the browser, in its steps: its address, the redirect that brings the code back
    // to a local listener, the code traded for the tokens.
    Jetons _consentement();
    QUrl _adresseConsentement(const QString& redirection, const QString& defi, const QString& etat) const;
    QString _attendreCode(QEventLoop& boucle, QTcpServer& serveur, const QUrl& consentement, const QString& etat);
    Jetons _echangerCode(const QString& code, const QString& redirection, const QString& verificateur);
    bool _envoyer();
    std::optional<QString> _clientDepuisToken(const QString& refreshToken, bool estComptePrincipal);
    std::optional<QString> _client();
    std::optional<QString> _trouverFichierExistant(const QString& acces, Canal canal);
    // The dump to send: the one of an upload that failed a moment ago, else a new one (its failure set as
    // the error, nothing returned).
    std::optional<QString> _dumpAEnvoyer();
    // Puts the compressed dump in the Drive file: the stored one, else the one found, else a new one.
    // Throws ErreurMetier when the Drive refuses.
    void _televerser(const QString& acces, const QByteArray& gz);
    std::optional<QString> _emailDuCompte(const QString& acces, Canal canal);
    bool _executerMiseAJour(const QString& acces);
    std::optional<QString> _telechargerCopie(const QString& acces, const QString& id, const QString& chemin);
    QJsonArray _lireRegistreComptes();
    void _ecrireRegistreComptes(const QJsonArray& comptes);
    Reponse _requete(const QByteArray& methode, const QUrl& url, const QByteArray& corps, const QByteArray& type,
                     const QString& acces, Canal canal);
    QUrl _api(const QString& chemin, const QList<std::pair<QString, QString>>& requete, bool media = false) const;
    std::optional<QString> _lire(const QString& cle) const;
    void _ecrire(const QString& cle, const QString& valeur);
    void _supprimer(const QString& cle);
    void _definirErreur(const std::optional<QString>& e);

    const SessionUtilisateur& session_;
    SauvegardeService& sauvegarde_;
    ParametresService* parametres_;
    tolvane::SecureStoragePlugin* stockage_;
    const Horloge& horloge_;
    ConfigDrive config_;
    std::function<void(const QUrl&)> navigateur_;
    std::function<QString()> nomHote_;

    mutable QMutex etat_;
    std::optional<QString> emailCompteEnAttente_;
    std::optional<QString> jetonCompteEnAttente_;
    bool connecte_ = false;
    std::optional<QString> email_;
    bool envoiEnCours_ = false;
    bool miseAJourEnCours_ = false;
    std::optional<QString> derniereErreur_;
    std::optional<QDateTime> derniereSauvegardeEnLigne_;
    QString intervalle_ = QStringLiteral("quotidien");
    bool apresArretCaisse_ = true;
    bool reconnexionRequise_ = false;
    std::atomic<bool> annulationEnvoiDemandee_{false};
    std::atomic<bool> annulationMiseAJourDemandee_{false};
    // The request in flight of each job, aborted to cancel it.
    QNetworkReply* requeteEnvoi_ = nullptr;
    QNetworkReply* requeteMiseAJour_ = nullptr;
    bool clientEnvoi_ = false;
    bool clientMiseAJour_ = false;
    // The local dump of an upload that failed: the next scheduled attempt sends it again while it is
    // recent, instead of dumping anew every minute.
    std::optional<std::pair<QString, QDateTime>> dumpEnAttente_;
    QTimer* minuteur_ = nullptr;
};

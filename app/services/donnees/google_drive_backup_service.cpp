/*
 * Keeps a gzip copy of the shop's dump on Google Drive and can load such a copy back. An upload
 * makes or reuses a local dump, turns the stored refresh token into an access token, compresses
 * the file and sends it; a restore looks the copy up on an account of a separate registry,
 * inflates it into a temporary file and hands that file to the local backup service. One upload or
 * one restore runs at a time, and the flags for it, the requests in flight and the last error are
 * shared between threads under one mutex. Cancelling sets a flag, closes the job's right to send
 * and aborts its request. The HTTP calls block their thread in a local event loop, and errors end
 * up as a text kept for the screens plus a signal.
 */
#include "services/donnees/google_drive_backup_service.h"

#include "platform/crypto.h"
#include "platform/erreurs.h"
#include "platform/executeur.h"
#include "platform/installation.h"
#include "platform/journal.h"
#include "platform/preferences.h"
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/donnees/sauvegarde_service.h"
#include "tolvane/secure_storage.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <zlib.h>

#include <algorithm>

namespace {

// These four names are keys in the secure store. Renaming one makes what was saved under it
// unreachable: without the first, init() sees no connected account.
const QString kCleJeton = QStringLiteral("gdrive_refresh_token");
const QString kCleEmail = QStringLiteral("gdrive_email");
const QString kCleFichier = QStringLiteral("gdrive_file_id_gz");
const QString kCleComptes = QStringLiteral("gdrive_comptes_restauration");
// This scope gives access to files the application created or was given, not to the whole drive,
// so the search by name sees just those files.
const QString kPortee = QStringLiteral("https://www.googleapis.com/auth/drive.file");
const QString kExpireePrincipal = QStringLiteral("Connexion Google expirée — reconnecte le compte.");
const QString kExpireeCompte = QStringLiteral("Connexion Google expirée pour ce compte — reconnecte-le.");
// In seconds. It caps how long a dump may be sent again after a failed upload, even when the
// chosen interval is longer.
constexpr qint64 kReutilisationDumpMaxS = 3600;

// The "-" and "_" alphabet without "=" padding can go in a URL as it is: 32 bytes give 43
// characters, 24 bytes give 32.
QString base64Url(const QByteArray& b) {
    return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The sources are tried from the most specific to the vaguest: a network text, OAuth's
// "error_description", the "message" inside the Drive API's "error" object, then "error" as a
// plain string. Status 400 with {"error":"invalid_grant"} gives "HTTP 400 : invalid_grant"; a body
// that is not JSON gives just "HTTP 400".
QString texteReponse(int statut, const QByteArray& corps, const QString& reseau) {
    if (!reseau.isEmpty()) return reseau;
    const QJsonObject o = QJsonDocument::fromJson(corps).object();
    QString m = o.value(QStringLiteral("error_description")).toString();
    if (m.isEmpty() && o.value(QStringLiteral("error")).isObject())
        m = o.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
    if (m.isEmpty()) m = o.value(QStringLiteral("error")).toString();
    return m.isEmpty() ? QStringLiteral("HTTP %1").arg(statut) : QStringLiteral("HTTP %1 : %2").arg(statut).arg(m);
}

// "2048 Mo", "64 Ko".
QString taille(qint64 octets) {
    // Whole units, rounded down: 1 572 864 bytes read "1 Mo". Below 1024 bytes the result is
    // raised to "1 Ko" so that no message speaks of 0 Ko.
    if (octets >= 1024 * 1024) return QStringLiteral("%1 Mo").arg(octets / (1024 * 1024));
    return QStringLiteral("%1 Ko").arg(std::max<qint64>(1, octets / 1024));
}

}  // namespace

QByteArray compresserGzip(const QByteArray& donnees) {
    // Adding 16 to the 15 window bits asks zlib for a gzip header and trailer instead of its own.
    // The inflating side uses the same sum, and the two have to change together.
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ErreurMetier(QStringLiteral("Compression impossible"));
    QByteArray sortie;
    // deflateBound gives the largest possible result for this input, so a single deflate call with
    // Z_FINISH can end the stream without a loop that grows the buffer.
    sortie.resize(qsizetype(deflateBound(&z, uLong(donnees.size()))) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(donnees.constData()));
    z.avail_in = uInt(donnees.size());
    z.next_out = reinterpret_cast<Bytef*>(sortie.data());
    z.avail_out = uInt(sortie.size());
    const int r = deflate(&z, Z_FINISH);
    // The length is read and the zlib state released before the result is tested, so the failing
    // path frees it too.
    const qsizetype n = qsizetype(z.total_out);
    deflateEnd(&z);
    if (r != Z_STREAM_END) throw ErreurMetier(QStringLiteral("Compression impossible"));
    sortie.resize(n);
    return sortie;
}

// Inflates a gzip stream piece by piece: ajouter() for the pieces in order, then terminer() once.
// `tailleMax` bounds the total that comes out, not the size of the input. zlib's inner state
// points back to its z_stream, so the structure sits on the heap at an address that does not
// change.
InflateurGzip::InflateurGzip(qint64 tailleMax) : tailleMax_(tailleMax), z_(std::make_unique<z_stream>()) {
    *z_ = z_stream{};
    if (inflateInit2(z_.get(), 15 + 16) != Z_OK) {
        // A constructor that throws gets no destructor call, and a failed inflateInit2 leaves no
        // state for inflateEnd to release.
        z_.reset();
        throw ErreurMetier(QStringLiteral("Décompression impossible"));
    }
}

InflateurGzip::~InflateurGzip() {
    if (z_) inflateEnd(z_.get());
}

// Gives what one piece inflates to `sortie` in blocks of at most 65 536 bytes: a piece that yields
// 150 000 bytes makes blocks of 65 536, 65 536 and 18 928. The block is a local buffer overwritten
// by the next turn, so `sortie` has to use or copy it before returning. An exception from `sortie`
// passes through to the caller.
void InflateurGzip::ajouter(const char* donnees, qsizetype n, const Sortie& sortie) {
    if (fini_ || n <= 0) return;  // what follows the end of the stream is not read
    z_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(donnees));
    z_->avail_in = uInt(n);
    char tampon[65536];
    for (;;) {
        z_->next_out = reinterpret_cast<Bytef*>(tampon);
        z_->avail_out = sizeof tampon;
        const int r = inflate(z_.get(), Z_NO_FLUSH);
        // Z_BUF_ERROR is let through because it says that no progress was possible, not that the
        // data is bad. It comes up when the previous turn used the last input byte and filled the
        // block exactly.
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
            throw ErreurMetier(QStringLiteral("données gzip invalides"));
        const qsizetype produits = qsizetype(sizeof tampon - z_->avail_out);
        // A few kilobytes may inflate to gigabytes: what comes out is counted, never trusted.
        if (total_ + produits > tailleMax_)
            throw ErreurMetier(QStringLiteral("sauvegarde trop volumineuse une fois décompressée (plus de %1)")
                                   .arg(taille(tailleMax_)));
        // The limit is tested before the block is handed over, so what `sortie` receives stays
        // within `tailleMax` in total; a result of exactly `tailleMax` bytes is accepted.
        total_ += produits;
        if (produits > 0) sortie(tampon, produits);
        if (r == Z_STREAM_END) {
            fini_ = true;
            return;
        }
        // With the input used up, room left in the block shows that zlib has nothing more to give.
        // A full block may hide more output, so the loop goes round again even without input.
        if (r == Z_BUF_ERROR || (z_->avail_in == 0 && z_->avail_out != 0)) return;
    }
}

// ajouter() cannot tell a pause between two pieces from the end of the data. This call is what
// makes a stream without its gzip trailer an error, empty input included.
void InflateurGzip::terminer() const {
    if (!fini_) throw ErreurMetier(QStringLiteral("données gzip invalides"));  // truncated
}

QByteArray decompresserGzip(const QByteArray& donnees, qint64 tailleMax) {
    InflateurGzip gz(tailleMax);
    QByteArray sortie;
    gz.ajouter(donnees.constData(), donnees.size(), [&](const char* d, qsizetype n) { sortie.append(d, n); });
    gz.terminer();
    return sortie;
}

// Starts from the defaults of ConfigDrive and replaces a value only when the installation has a
// non-empty one, so a missing setting keeps its default.
ConfigDrive ConfigDrive::installation() {
    ConfigDrive c;
    const auto lire = [](const char* cle, QString& valeur) {
        const QString v = installation::valeur(QString::fromLatin1(cle));
        if (!v.isEmpty()) valeur = v;
    };
    lire("gdrive_client_id", c.clientId);
    lire("gdrive_client_secret", c.clientSecret);
    lire("gdrive_adresse_autorisation", c.adresseAutorisation);
    lire("gdrive_adresse_jeton", c.adresseJeton);
    lire("gdrive_adresse_api", c.adresseApi);
    return c;
}

GoogleDriveBackupService::GoogleDriveBackupService(const SessionUtilisateur& session, SauvegardeService& sauvegarde,
                                                   ParametresService* parametres,
                                                   tolvane::SecureStoragePlugin* stockage, const Horloge& horloge,
                                                   ConfigDrive config, QObject* parent)
    : QObject(parent),
      session_(session),
      sauvegarde_(sauvegarde),
      parametres_(parametres),
      stockage_(stockage),
      horloge_(horloge),
      config_(std::move(config)),
      nomHote_([] { return QHostInfo::localHostName(); }) {
    // _api() joins the base and a path without adding a separator, so the base has to end with a
    // slash.
    if (!config_.adresseApi.endsWith(u'/')) config_.adresseApi += u'/';
}

GoogleDriveBackupService::~GoogleDriveBackupService() { dispose(); }

// ---- state

bool GoogleDriveBackupService::connecte() const {
    // The getters take the lock and return a copy, since jobs change these fields while screens
    // read them. Two getters called in a row may straddle a change: they do not form one snapshot.
    QMutexLocker l(&etat_);
    return connecte_;
}
std::optional<QString> GoogleDriveBackupService::email() const {
    QMutexLocker l(&etat_);
    return email_;
}
bool GoogleDriveBackupService::envoiEnCours() const {
    QMutexLocker l(&etat_);
    return envoiEnCours_;
}
bool GoogleDriveBackupService::miseAJourEnCours() const {
    QMutexLocker l(&etat_);
    return miseAJourEnCours_;
}
bool GoogleDriveBackupService::reconnexionRequise() const {
    QMutexLocker l(&etat_);
    return reconnexionRequise_;
}
std::optional<QString> GoogleDriveBackupService::derniereErreur() const {
    QMutexLocker l(&etat_);
    return derniereErreur_;
}
std::optional<QDateTime> GoogleDriveBackupService::derniereSauvegardeEnLigne() const {
    QMutexLocker l(&etat_);
    return derniereSauvegardeEnLigne_;
}
QString GoogleDriveBackupService::intervalle() const {
    QMutexLocker l(&etat_);
    return intervalle_;
}
bool GoogleDriveBackupService::apresArretCaisse() const {
    QMutexLocker l(&etat_);
    return apresArretCaisse_;
}
void GoogleDriveBackupService::_definirErreur(const std::optional<QString>& e) {
    // Takes the lock itself, so it is called with `etat_` free. It does not emit change(); the
    // callers do that once their other state is set.
    QMutexLocker l(&etat_);
    derniereErreur_ = e;
}

// ---- store

std::optional<QString> GoogleDriveBackupService::_lire(const QString& cle) const {
    // Nothing means there is no store or no such key. A store that fails to read throws instead,
    // so that a failure is not taken for an account that was never connected.
    if (!stockage_) return std::nullopt;
    const tolvane::StorageRead r = stockage_->read(cle);
    if (!r.ok) throw ErreurMetier(QStringLiteral("Stockage sécurisé illisible : ") + r.error);
    if (!r.found) return std::nullopt;
    return r.value;
}
void GoogleDriveBackupService::_ecrire(const QString& cle, const QString& valeur) {
    // Unlike a read, a write without a store is an error: the caller would otherwise announce a
    // connection that is gone at the next start.
    if (!stockage_) throw ErreurMetier(QStringLiteral("Stockage sécurisé indisponible."));
    const QString e = stockage_->write(cle, valeur);
    if (!e.isEmpty()) throw ErreurMetier(QStringLiteral("Stockage sécurisé : ") + e);
}
void GoogleDriveBackupService::_supprimer(const QString& cle) {
    // The result of the removal is dropped, so a key that is already absent does not stop the
    // caller.
    if (stockage_) (void)stockage_->remove(cle);
}

// ---- lifecycle and settings

void GoogleDriveBackupService::init() {
    // Loads the saved state, then starts the minute timer. The timer is a child of this object, so
    // init() has to run on the object's own thread. An unreadable store is logged and leaves the
    // account shown as not connected, while the preferences are still loaded.
    std::optional<QString> jeton, mail;
    try {
        jeton = _lire(kCleJeton);
        mail = _lire(kCleEmail);
    } catch (const std::exception& e) {
        journal::erreur("GoogleDriveBackupService.init", e);
    }
    {
        QMutexLocker l(&etat_);
        connecte_ = jeton && !jeton->isEmpty();
        email_ = mail && !mail->isEmpty() ? mail : std::nullopt;
        intervalle_ = preferences::texte(QStringLiteral("gdrive_intervalle"), QStringLiteral("quotidien"));
        apresArretCaisse_ = preferences::booleen(QStringLiteral("gdrive_apres_arret_caisse"), true);
        const QDateTime d =
            QDateTime::fromString(preferences::texte(QStringLiteral("gdrive_derniere_sauvegarde")), Qt::ISODateWithMs);
        // An absent or unreadable date becomes "no backup yet", which the periodic check treats as
        // due.
        derniereSauvegardeEnLigne_ = d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
    }
    emit change();
    // init() may be called again: the previous timer goes first, otherwise two of them would
    // launch checks.
    if (minuteur_) minuteur_->stop();
    delete minuteur_;
    minuteur_ = new QTimer(this);
    minuteur_->setInterval(60 * 1000);
    // The tick just hands the check to the executor, because a check can go on to a whole upload
    // and would block the timer's thread.
    connect(minuteur_, &QTimer::timeout, this, [this] {
        executeur::lancer("GoogleDriveBackupService.verifierEtSauvegarderSiNecessaire",
                          [this] { verifierEtSauvegarderSiNecessaire(); });
    });
    minuteur_->start();
    // The first check starts now instead of a minute later, so a backup that fell due while the
    // application was closed is caught up at start.
    executeur::lancer("GoogleDriveBackupService.verifierEtSauvegarderSiNecessaire",
                      [this] { verifierEtSauvegarderSiNecessaire(); });
}

void GoogleDriveBackupService::dispose() {
    if (minuteur_) minuteur_->stop();
}

// Memory first, for the next check, then the preferences, for the next start. The key is not
// validated here; one for which dureeIntervalle() has no duration turns the periodic upload off.
void GoogleDriveBackupService::definirIntervalle(const QString& cle) {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de régler la sauvegarde en ligne"));
    {
        QMutexLocker l(&etat_);
        intervalle_ = cle;
    }
    preferences::ecrire(QStringLiteral("gdrive_intervalle"), cle);
    // The signal goes out after the locked block: a slot that runs directly may call a getter,
    // which needs the same lock.
    emit change();
}

void GoogleDriveBackupService::definirApresArretCaisse(bool oui) {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de régler la sauvegarde en ligne"));
    {
        QMutexLocker l(&etat_);
        apresArretCaisse_ = oui;
    }
    preferences::ecrire(QStringLiteral("gdrive_apres_arret_caisse"), oui);
    emit change();
}

std::optional<QString> GoogleDriveBackupService::getPosteMaitreActuel() {
    // Without the shop's settings there is no designated post, so estPosteMaitre() answers no and
    // uploads are refused.
    if (!parametres_) return std::nullopt;
    return parametres_->getPosteMaitreSauvegarde();
}

bool GoogleDriveBackupService::estPosteMaitre() {
    const std::optional<QString> m = getPosteMaitreActuel();
    // The shop's setting holds one host name, and only the post bearing that name uploads; this
    // keeps several posts from overwriting the same online copy. An empty setting matches no post.
    return m && !m->isEmpty() && *m == nomHote_();
}

void GoogleDriveBackupService::designerCePosteCommeMaitre() {
    if (!parametres_) throw ErreurMetier(QStringLiteral("Les paramètres de la boutique ne sont pas disponibles."));
    // This replaces the previous designation: a post that held the role finds another name at its
    // next estPosteMaitre() and stops uploading.
    parametres_->definirPosteMaitreSauvegarde(nomHote_());
    emit change();
}

// ---- HTTP

QUrl GoogleDriveBackupService::_api(const QString& chemin, const QList<std::pair<QString, QString>>& requete,
                                    bool media) const {
    // A leading slash means a path from the root of the API, any other path is taken under
    // "drive/v3/". So "files" gives "drive/v3/files" and "/upload/drive/v3/files" gives
    // "upload/drive/v3/files", which is how uploads reach their own branch.
    QUrl u(config_.adresseApi + (chemin.startsWith(u'/') ? chemin.mid(1) : QStringLiteral("drive/v3/") + chemin));
    QUrlQuery q;
    // Values are encoded before they enter the query, so the "=" and the spaces of a search such
    // as "trashed=false" stay inside their own parameter.
    for (const auto& [k, v] : requete) q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
    // "media" asks Drive for the file's content, "json" for its description.
    q.addQueryItem(QStringLiteral("alt"), media ? QStringLiteral("media") : QStringLiteral("json"));
    u.setQuery(q);
    return u;
}

GoogleDriveBackupService::Reponse GoogleDriveBackupService::_requete(const QByteArray& methode, const QUrl& url,
                                                                     const QByteArray& corps, const QByteArray& type,
                                                                     const QString& acces, Canal canal) {
    // The loop first: a worker thread gets its event dispatcher with it, before any socket exists.
    QEventLoop boucle;
    // The manager lives for this one request, on the calling thread, because Qt's network objects
    // belong to the thread that made them. The call blocks until the reply is finished, aborted or
    // timed out.
    QNetworkAccessManager nam;
    QNetworkRequest r(url);
    // The timeout counts time without any data moving, not the whole duration, so a slow but
    // steady upload is not cut.
    r.setTransferTimeout(config_.delaiRequeteMs);
    if (!type.isEmpty()) r.setHeader(QNetworkRequest::ContentTypeHeader, type);
    if (!acces.isEmpty()) r.setRawHeader("Authorization", "Bearer " + acces.toUtf8());
    QNetworkReply* rep = nam.sendCustomRequest(r, methode, corps);
    {
        // The test and the storing of the pointer share one lock with the cancelling methods. A
        // cancel therefore either comes first and is seen here, or comes later and finds the reply
        // to abort.
        QMutexLocker l(&etat_);
        // A job whose client was closed sends nothing more.
        const bool ferme = (canal == Canal::envoi && !clientEnvoi_) || (canal == Canal::miseAJour && !clientMiseAJour_);
        if (canal != Canal::aucun && ferme) {
            // abort() emits its signals at once, so the lock is released before it.
            l.unlock();
            rep->abort();
        } else if (canal == Canal::envoi) {
            requeteEnvoi_ = rep;
        } else if (canal == Canal::miseAJour) {
            requeteMiseAJour_ = rep;
        }
    }
    // An aborted reply is already finished and would not signal again; entering the loop for it
    // would wait forever.
    if (!rep->isFinished()) {
        QObject::connect(rep, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
        boucle.exec();
    }
    {
        // The pointers are cleared under the lock before the reply is deleted, so a cancel from
        // another thread cannot reach a dead reply. An abort already queued for it is dropped by
        // Qt when the object goes.
        QMutexLocker l(&etat_);
        if (requeteEnvoi_ == rep) requeteEnvoi_ = nullptr;
        if (requeteMiseAJour_ == rep) requeteMiseAJour_ = nullptr;
    }
    Reponse res;
    res.statut = rep->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    res.corps = rep->readAll();
    // The network text is kept only when no HTTP status came back. With a status, the server's own
    // explanation in the body says more, and the next line extracts it.
    if (rep->error() != QNetworkReply::NoError && res.statut == 0) res.erreur = rep->errorString();
    if (!res.ok() && res.erreur.isEmpty()) res.erreur = texteReponse(res.statut, res.corps, {});
    delete rep;
    return res;
}

// ---- consent

GoogleDriveBackupService::Jetons GoogleDriveBackupService::_consentement() {
    if (config_.clientId.isEmpty())
        throw ErreurMetier(QStringLiteral(
            "la sauvegarde en ligne n'est pas encore réglée sur cette installation (il manque le compte Google de "
            "l'application) : votre installateur ou le support TOLVANE la règle"));
    // The loop first: a worker thread gets its event dispatcher with it, before the listener exists.
    QEventLoop boucle;
    QTcpServer serveur;
    // Port 0 lets the system pick a free port, and listening on the loopback address keeps other
    // machines out. The redirect is built from the port obtained, so listening comes first.
    if (!serveur.listen(QHostAddress::LocalHost, 0))
        throw ErreurMetier(QStringLiteral("écoute locale impossible (") + serveur.errorString() + u')');
    // The same string goes into the consent address and later into the code exchange; Google
    // refuses the exchange when the two differ.
    const QString redirection = QStringLiteral("http://127.0.0.1:%1/").arg(serveur.serverPort());
    // PKCE: the browser's address carries only the SHA-256 of this secret, and the secret itself
    // goes out with the code exchange. A code seen by another program is of no use without it.
    const QString verificateur = base64Url(crypto::aleatoire(32));
    const QString defi = base64Url(crypto::sha256(verificateur.toLatin1()));
    // A fresh random value for this attempt. The listener compares it with what comes back, so a
    // request left over from an earlier attempt is not taken for the answer.
    const QString etat = base64Url(crypto::aleatoire(24));
    const QUrl consentement = _adresseConsentement(redirection, defi, etat);
    const QString code = _attendreCode(boucle, serveur, consentement, etat);
    return _echangerCode(code, redirection, verificateur);
}

QUrl GoogleDriveBackupService::_adresseConsentement(const QString& redirection, const QString& defi,
                                                    const QString& etat) const {
    QUrl consentement(config_.adresseAutorisation);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("client_id"), config_.clientId);
    q.addQueryItem(QStringLiteral("redirect_uri"), redirection);
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("scope"), kPortee);
    q.addQueryItem(QStringLiteral("code_challenge"), defi);
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    q.addQueryItem(QStringLiteral("state"), etat);
    // "offline" asks for a refresh token, and "consent" shows the consent page again even to an
    // account that has already agreed; without it Google may leave the refresh token out, which
    // both connecting methods treat as a failure.
    q.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    q.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    consentement.setQuery(q);
    return consentement;
}

// A browser may open connections that send nothing, or ask for something else (an icon): each is
// read on its own, answered or dropped, and the listener waits for the one that carries the
// redirect with our `state`; it closes after that one.
QString GoogleDriveBackupService::_attendreCode(QEventLoop& boucle, QTcpServer& serveur, const QUrl& consentement,
                                                const QString& etat) {
    // Exactly one of these ends up set: the code on success, or the reason of a refusal, an empty
    // code or the timeout. `fini` marks the end of the wait and makes later data be ignored.
    QString code, erreur;
    bool fini = false;
    QTimer delai;
    delai.setSingleShot(true);
    QObject::connect(&delai, &QTimer::timeout, &boucle, [&] {
        erreur = QStringLiteral("délai de connexion dépassé");
        fini = true;
        boucle.quit();
    });
    QList<QTcpSocket*> clients;
    // What came in is kept per socket, since a request line may arrive in several reads and two
    // connections may be open at once.
    QHash<QTcpSocket*, QByteArray> recus;
    const auto repondre = [](QTcpSocket* s, const QByteArray& statut, const QByteArray& page) {
        s->write("HTTP/1.1 " + statut +
                 "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                 "Content-Length: " +
                 QByteArray::number(page.size()) + "\r\n\r\n" + page);
        s->flush();
        // The page is pushed out here, for at most two seconds, because the loop may stop right
        // after and the sockets are then aborted; without the wait the browser could show an error
        // instead of the answer.
        s->waitForBytesWritten(2000);
        s->disconnectFromHost();
    };
    const auto lireDemande = [&](QTcpSocket* s) {
        if (fini) return;
        QByteArray& recu = recus[s];
        recu += s->readAll();
        const qsizetype fin = recu.indexOf("\r\n");
        if (fin < 0) {
            if (recu.size() > 16384) s->abort();  // no request line: not the browser's redirect
            return;
        }
        // "GET /?state=abc&code=xyz HTTP/1.1" splits into the method, the target and the version.
        // With fewer parts value() gives an empty item, which has no `state` and ends in the 404
        // below.
        const QList<QByteArray> ligne = recu.left(fin).split(' ');
        recu.clear();
        const QUrl cible(QString::fromLatin1(ligne.value(1)));
        const QUrlQuery r(cible.query());
        // `state` is tested before anything else is looked at, so a foreign request can neither
        // supply a code nor end the wait with an "error" of its own.
        if (ligne.value(0) != "GET" || r.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != etat) {
            repondre(s, "404 Not Found", QByteArrayLiteral("<html><body><p>Connexion refusée.</p></body></html>"));
            return;
        }
        bool accepte = false;
        if (r.hasQueryItem(QStringLiteral("error"))) {
            erreur = r.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        } else {
            code = r.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
            if (code.isEmpty()) erreur = QStringLiteral("aucun code d'autorisation");
            accepte = erreur.isEmpty();
        }
        serveur.close();
        repondre(s, "200 OK",
                 accepte ? QByteArrayLiteral("<html><body><p>Connexion réussie. Vous pouvez fermer cette page et "
                                             "revenir à TOLVANE.</p></body></html>")
                         : QByteArrayLiteral("<html><body><p>Connexion refusée.</p></body></html>"));
        fini = true;
        boucle.quit();
    };
    QObject::connect(&serveur, &QTcpServer::newConnection, &boucle, [&] {
        // One newConnection signal may stand for several waiting connections, hence the loop until
        // none is left.
        while (QTcpSocket* s = serveur.nextPendingConnection()) {
            clients.append(s);
            QObject::connect(s, &QTcpSocket::readyRead, &boucle, [&lireDemande, s] { lireDemande(s); });
            // Bytes that arrived before readyRead was connected would not be announced again, so
            // they are read now.
            if (s->bytesAvailable() > 0) lireDemande(s);
        }
    });
    // The timer starts before the browser is opened, so the time spent opening it counts towards
    // the limit.
    delai.start(config_.delaiConsentementMs);
    if (navigateur_) navigateur_(consentement);
    // `navigateur_` may have let the answer arrive already. quit() on a loop that is not running
    // has no effect, so exec() would then wait with nothing left to end it.
    if (!fini) boucle.exec();
    serveur.close();
    for (QTcpSocket* s : clients) {
        // The signals are cut before abort(), and the sockets deleted here, while the lambdas and
        // the local variables they capture still exist.
        s->disconnect();
        s->abort();
        delete s;
    }
    if (!erreur.isEmpty()) throw ErreurMetier(erreur);
    return code;
}

GoogleDriveBackupService::Jetons GoogleDriveBackupService::_echangerCode(const QString& code,
                                                                         const QString& redirection,
                                                                         const QString& verificateur) {
    // Trades the one-time code for tokens. `redirection` and `verificateur` have to be those of
    // the consent request that produced the code.
    QUrlQuery f;
    f.addQueryItem(QStringLiteral("code"), code);
    f.addQueryItem(QStringLiteral("client_id"), config_.clientId);
    f.addQueryItem(QStringLiteral("client_secret"), config_.clientSecret);
    f.addQueryItem(QStringLiteral("redirect_uri"), redirection);
    f.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    f.addQueryItem(QStringLiteral("code_verifier"), verificateur);
    const Reponse r = _requete("POST", QUrl(config_.adresseJeton), f.toString(QUrl::FullyEncoded).toLatin1(),
                               "application/x-www-form-urlencoded", {}, Canal::aucun);
    if (!r.ok()) throw ErreurMetier(r.erreur);
    const QJsonObject o = QJsonDocument::fromJson(r.corps).object();
    Jetons j;
    j.acces = o.value(QStringLiteral("access_token")).toString();
    j.renouvellement = o.value(QStringLiteral("refresh_token")).toString();
    // Without an access token there is nothing to go on with. A missing refresh token is left to
    // the callers, which have their own message for it.
    if (j.acces.isEmpty()) throw ErreurMetier(QStringLiteral("aucun jeton d'accès"));
    return j;
}

std::optional<QString> GoogleDriveBackupService::_emailDuCompte(const QString& acces, Canal canal) {
    const Reponse r =
        _requete("GET", _api(QStringLiteral("about"), {{QStringLiteral("fields"), QStringLiteral("user")}}), {}, {},
                 acces, canal);
    // A failure gives no address instead of an exception. connecter() carries on without one,
    // while connecterCompteRestauration() refuses, since the address is the key of its registry.
    if (!r.ok()) return std::nullopt;
    const QString m = QJsonDocument::fromJson(r.corps)
                          .object()
                          .value(QStringLiteral("user"))
                          .toObject()
                          .value(QStringLiteral("emailAddress"))
                          .toString();
    return m.isEmpty() ? std::nullopt : std::optional<QString>(m);
}

bool GoogleDriveBackupService::connecter() {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de connecter le compte de sauvegarde en ligne"));
    try {
        // Blocks until the user has answered in the browser or the consent delay has run out.
        const Jetons j = _consentement();
        if (j.renouvellement.isEmpty()) {
            _definirErreur(QStringLiteral("Google n'a pas renvoyé de jeton de renouvellement."));
            emit change();
            return false;
        }
        // The access token serves for this one question and is then dropped; later uploads ask for
        // a new one with the refresh token.
        const std::optional<QString> mail = _emailDuCompte(j.acces, Canal::aucun);
        // The store is written before the state changes: if it refuses, the exception leaves
        // `connecte_` as it was and the error is shown.
        _ecrire(kCleJeton, j.renouvellement);
        if (mail) _ecrire(kCleEmail, *mail);
        {
            QMutexLocker l(&etat_);
            email_ = mail;
            connecte_ = true;
            reconnexionRequise_ = false;
            derniereErreur_.reset();
        }
        emit change();
        return true;
    } catch (const std::exception& e) {
        _definirErreur(QStringLiteral("Connexion Google échouée : ") + texteErreur(e));
        journal::erreur("GoogleDriveBackupService.connecter", e);
        emit change();
        return false;
    }
}

void GoogleDriveBackupService::deconnecter() {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de déconnecter le compte de sauvegarde en ligne"));
    _supprimer(kCleJeton);
    _supprimer(kCleEmail);
    // The file's identifier goes with the account. Otherwise the next account's first upload would
    // begin with an identifier that belongs to this one.
    _supprimer(kCleFichier);
    {
        QMutexLocker l(&etat_);
        connecte_ = false;
        email_.reset();
        reconnexionRequise_ = false;
    }
    emit change();
}

std::optional<QString> GoogleDriveBackupService::_clientDepuisToken(const QString& refreshToken,
                                                                    bool estComptePrincipal) {
    // Trades a refresh token for a short-lived access token, for the main account and for the
    // restore accounts alike. `estComptePrincipal` picks the message and decides whether
    // `reconnexionRequise_` is raised: a restore account that fails must not ask the user to
    // reconnect the main one.
    QUrlQuery f;
    f.addQueryItem(QStringLiteral("client_id"), config_.clientId);
    f.addQueryItem(QStringLiteral("client_secret"), config_.clientSecret);
    f.addQueryItem(QStringLiteral("refresh_token"), refreshToken);
    f.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    // This request belongs to no channel, so a cancel does not abort it. The callers look at their
    // cancel flag again before they open their channel.
    const Reponse r = _requete("POST", QUrl(config_.adresseJeton), f.toString(QUrl::FullyEncoded).toLatin1(),
                               "application/x-www-form-urlencoded", {}, Canal::aucun);
    const QString acces = QJsonDocument::fromJson(r.corps).object().value(QStringLiteral("access_token")).toString();
    if (!r.ok() || acces.isEmpty()) {
        journal::erreur("GoogleDriveBackupService.renouvellement",
                        r.erreur.isEmpty() ? QStringLiteral("sans jeton") : r.erreur);
        {
            QMutexLocker l(&etat_);
            derniereErreur_ = estComptePrincipal ? kExpireePrincipal : kExpireeCompte;
            if (estComptePrincipal) reconnexionRequise_ = true;
        }
        emit change();
        return std::nullopt;
    }
    return acces;
}

std::optional<QString> GoogleDriveBackupService::_client() {
    // A store that cannot be read throws from here, and _envoyer() turns that into its failure
    // message. No token at all gives nothing, without an error text.
    const std::optional<QString> jeton = _lire(kCleJeton);
    if (!jeton || jeton->isEmpty()) return std::nullopt;
    const std::optional<QString> acces = _clientDepuisToken(*jeton, true);
    if (acces) {
        bool annoncer = false;
        {
            QMutexLocker l(&etat_);
            // The signal is sent only when the warning was really up, so an ordinary upload does
            // not refresh the screens for nothing.
            annoncer = reconnexionRequise_;
            reconnexionRequise_ = false;
        }
        if (annoncer) emit change();
    }
    return acces;
}

std::optional<QString> GoogleDriveBackupService::_trouverFichierExistant(const QString& acces, Canal canal) {
    const Reponse r =
        _requete("GET",
                 _api(QStringLiteral("files"),
                      {{QStringLiteral("q"), QStringLiteral("name='%1' and trashed=false").arg(kNomFichier)},
                       {QStringLiteral("spaces"), QStringLiteral("drive")},
                       {QStringLiteral("fields"), QStringLiteral("files(id,name)")}}),
                 {}, {}, acces, canal);
    // Nothing means "no such file" as well as "the search failed"; a cancelled search comes back
    // the same way, which is why _executerMiseAJour() looks at its cancel flag before saying that
    // no backup exists.
    if (!r.ok()) return std::nullopt;
    const QJsonArray f = QJsonDocument::fromJson(r.corps).object().value(QStringLiteral("files")).toArray();
    if (f.isEmpty()) return std::nullopt;
    // Drive allows several files of the same name; the first one listed is taken.
    const QString id = f.first().toObject().value(QStringLiteral("id")).toString();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// ---- upload

std::optional<QString> GoogleDriveBackupService::_dumpAEnvoyer() {
    // The dump of an upload that failed a moment ago goes again rather than a new one each minute.
    {
        QMutexLocker l(&etat_);
        if (dumpEnAttente_ && QFileInfo::exists(dumpEnAttente_->first)) {
            // The limit is the shorter of one hour and the chosen interval. After a failure at
            // 10:00, the try at 10:01 finds a dump 60 s old and sends it again; with an interval
            // of 900 s a new dump is made from 10:15 on. Without an interval the hour applies.
            const qint64 limite =
                std::min(kReutilisationDumpMaxS,
                         SauvegardeService::dureeIntervalle(intervalle_).value_or(kReutilisationDumpMaxS));
            if (dumpEnAttente_->second.secsTo(horloge_.maintenant()) < limite) return dumpEnAttente_->first;
        }
    }
    const std::optional<QString> fichier = sauvegarde_.sauvegarderPourLePoste();
    if (!fichier) {
        const QString e = sauvegarde_.derniereErreur().value_or(QString());
        _definirErreur(e.isEmpty() ? QStringLiteral("Échec de l'export local") : e);
        return std::nullopt;
    }
    QMutexLocker l(&etat_);
    // Remembered until an upload succeeds, when _envoyer() clears it. The existence test above
    // covers a file removed in the meantime.
    dumpEnAttente_ = std::make_pair(*fichier, horloge_.maintenant());
    return fichier;
}

void GoogleDriveBackupService::_televerser(const QString& acces, const QByteArray& gz) {
    // Updates the known file in place so that uploads do not pile up on the drive. The identifier
    // comes from the store, else from a search by name; with neither, a new file is created.
    std::optional<QString> id = _lire(kCleFichier);
    const bool idStocke = id && !id->isEmpty();
    if (!idStocke) id = _trouverFichierExistant(acces, Canal::envoi);
    // The boundary must not occur in the compressed data. Twelve random bytes, written as 24
    // hexadecimal digits, make that practically impossible.
    const QByteArray limite = "tolvane_" + crypto::aleatoire(12).toHex();
    // Two parts, first the JSON description, then the gzip bytes. An update sends "{}" as its
    // description, which leaves the file's name unchanged.
    const auto corps = [&](const QByteArray& meta) {
        return "--" + limite + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n" + meta + "\r\n--" + limite +
               "\r\nContent-Type: application/gzip\r\n\r\n" + gz + "\r\n--" + limite + "--\r\n";
    };
    const QByteArray type = "multipart/related; boundary=" + limite;
    const auto creer = [&] {
        const Reponse r = _requete(
            "POST",
            _api(QStringLiteral("/upload/drive/v3/files"),
                 {{QStringLiteral("uploadType"), QStringLiteral("multipart")}}),
            corps(QJsonDocument(QJsonObject{{QStringLiteral("name"), kNomFichier}}).toJson(QJsonDocument::Compact)),
            type, acces, Canal::envoi);
        if (!r.ok()) throw ErreurMetier(r.erreur);
        const QString nouveau = QJsonDocument::fromJson(r.corps).object().value(QStringLiteral("id")).toString();
        // Kept for the next upload, which then updates this file without a search.
        if (!nouveau.isEmpty()) _ecrire(kCleFichier, nouveau);
    };
    if (!id || id->isEmpty()) {
        creer();
    } else {
        const Reponse r =
            _requete("PATCH",
                     _api(QStringLiteral("/upload/drive/v3/files/") + QString::fromLatin1(QUrl::toPercentEncoding(*id)),
                          {{QStringLiteral("uploadType"), QStringLiteral("multipart")}}),
                     corps("{}"), type, acces, Canal::envoi);
        // Looking again makes sense only for an identifier read from the store, which may be old;
        // one just found by the search that answers 404 is an ordinary failure. The cancel flag is
        // tested so that a cancelled job does not start over.
        if (r.statut == 404 && idStocke && !annulationEnvoiDemandee_) {
            // The stored file is gone (or belongs to another account): forget it and look again.
            _supprimer(kCleFichier);
            const std::optional<QString> trouve = _trouverFichierExistant(acces, Canal::envoi);
            if (trouve) {
                const Reponse r2 = _requete("PATCH",
                                            _api(QStringLiteral("/upload/drive/v3/files/") +
                                                     QString::fromLatin1(QUrl::toPercentEncoding(*trouve)),
                                                 {{QStringLiteral("uploadType"), QStringLiteral("multipart")}}),
                                            corps("{}"), type, acces, Canal::envoi);
                if (!r2.ok()) throw ErreurMetier(r2.erreur);
            } else {
                creer();
            }
        } else if (!r.ok()) {
            throw ErreurMetier(r.erreur);
        }
    }
}

bool GoogleDriveBackupService::sauvegarderMaintenant() {
    // The right is asked for here and not in _envoyer(), which the timer and the cash closing also
    // use, without a user asking for it.
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de faire une sauvegarde"));
    return _envoyer();
}

bool GoogleDriveBackupService::_envoyer() {
    {
        QMutexLocker l(&etat_);
        // A first look that avoids reading the shop's settings when a job is already running. The
        // lock is not held across estPosteMaitre(), so the same test is made again below, together
        // with the setting of the flag; that second one is what keeps two uploads from starting.
        if (envoiEnCours_ || miseAJourEnCours_) return false;
    }
    if (!estPosteMaitre()) {
        _definirErreur(QStringLiteral("Ce poste n'est pas désigné comme responsable de la sauvegarde en ligne."));
        emit change();
        return false;
    }
    {
        QMutexLocker l(&etat_);
        if (envoiEnCours_ || miseAJourEnCours_) return false;
        envoiEnCours_ = true;
        // The channel stays closed until an access token is there, so nothing can go out on it
        // before that.
        clientEnvoi_ = false;
        derniereErreur_.reset();
    }
    annulationEnvoiDemandee_ = false;
    emit change();
    // From here on the exits go through `finir`. One that skipped it would leave `envoiEnCours_`
    // set and block later uploads and restores alike.
    const auto finir = [this](bool r) {
        {
            QMutexLocker l(&etat_);
            envoiEnCours_ = false;
            clientEnvoi_ = false;
        }
        emit change();
        return r;
    };

    try {
        const std::optional<QString> fichier = _dumpAEnvoyer();
        if (!fichier) return finir(false);
        // The dump can take a while and is not interrupted by the cancel flag, so the flag is
        // looked at once it is done. The dump stays remembered for the next try.
        if (annulationEnvoiDemandee_) {
            _definirErreur(QStringLiteral("Sauvegarde annulée."));
            return finir(false);
        }
        const std::optional<QString> acces = _client();
        if (!acces) return finir(false);
        {
            QMutexLocker l(&etat_);
            // Opens the channel unless a cancel came while the token was being fetched. Under the
            // lock, annulerSauvegarde() either has set its flag before this or closes the channel
            // after it.
            clientEnvoi_ = !annulationEnvoiDemandee_;
        }
        QFile f(*fichier);
        if (!f.open(QIODevice::ReadOnly)) throw ErreurMetier(QStringLiteral("lecture impossible de ") + *fichier);
        // The dump and its compressed form are both held whole in memory here, unlike the
        // download, which works in pieces.
        const QByteArray gz = compresserGzip(f.readAll());
        f.close();

        _televerser(*acces, gz);
        // A cancel that came too late to stop the request still counts: the date does not move, so
        // the periodic check will send again.
        if (annulationEnvoiDemandee_) throw ErreurMetier(QStringLiteral("annulée"));
        const QDateTime maintenant = horloge_.maintenant();
        {
            QMutexLocker l(&etat_);
            derniereSauvegardeEnLigne_ = maintenant;
            dumpEnAttente_.reset();
        }
        // init() reads this back at the next start; without it each start would find a backup due.
        preferences::ecrire(QStringLiteral("gdrive_derniere_sauvegarde"), maintenant.toString(Qt::ISODateWithMs));
        return finir(true);
    } catch (const std::exception& e) {
        // An aborted request also ends up here as a network error. The flag tells it apart, so
        // that a wanted cancel is not shown as a failed backup.
        _definirErreur(annulationEnvoiDemandee_ ? QStringLiteral("Sauvegarde annulée.")
                                                : QStringLiteral("Sauvegarde Drive échouée : ") + texteErreur(e));
        journal::erreur("GoogleDriveBackupService.sauvegarderMaintenant", e);
        return finir(false);
    }
}

void GoogleDriveBackupService::annulerSauvegarde() {
    QMutexLocker l(&etat_);
    if (!envoiEnCours_) return;
    annulationEnvoiDemandee_ = true;
    clientEnvoi_ = false;
    // The reply lives on the thread of the upload, so the abort is queued to run in that thread's
    // loop. It is posted under the lock, while the pointer is sure to be alive.
    if (requeteEnvoi_) QMetaObject::invokeMethod(requeteEnvoi_, &QNetworkReply::abort, Qt::QueuedConnection);
}

void GoogleDriveBackupService::notifierArretCaisse() {
    // Asks for a connected account, the setting and the designated post first, so that a cash
    // closing on another post ends quietly instead of leaving the "not designated" error. The
    // upload blocks the calling thread.
    if (!connecte() || !apresArretCaisse() || !estPosteMaitre()) return;
    (void)_envoyer();
}

// The test runs each minute, so the cheap reads of memory come first and the shop's settings last.
// With a duration of 86 400 s and a last backup yesterday at 18:00, it returns until 18:00 today
// and then uploads.
void GoogleDriveBackupService::verifierEtSauvegarderSiNecessaire() {
    if (!connecte()) return;
    const std::optional<qint64> duree = SauvegardeService::dureeIntervalle(intervalle());
    if (!duree) return;
    const std::optional<QDateTime> d = derniereSauvegardeEnLigne();
    // Only a successful upload moves this date, so a failed one is tried again at the next tick,
    // with the dump that _dumpAEnvoyer() kept.
    if (d && d->secsTo(horloge_.maintenant()) < *duree) return;
    if (!estPosteMaitre()) return;
    (void)_envoyer();
}

// ---- restore accounts

QJsonArray GoogleDriveBackupService::_lireRegistreComptes() {
    try {
        // The registry is one JSON array in the secure store, with an object of "email", "label"
        // and "refreshToken" per account. Having no registry yet is the normal start and gives an
        // empty list.
        const std::optional<QString> v = _lire(kCleComptes);
        if (!v || v->isEmpty()) return {};
        const QJsonDocument d = QJsonDocument::fromJson(v->toUtf8());
        if (!d.isArray()) return {};
        QJsonArray r;
        for (const QJsonValue& e : d.array())
            if (e.isObject()) r.append(e);
        return r;
    } catch (const std::exception& e) {
        // Never read as empty: the writes would rebuild the registry without the other accounts.
        journal::erreur("GoogleDriveBackupService.lireRegistreComptes", e);
        throw;
    }
}

void GoogleDriveBackupService::_ecrireRegistreComptes(const QJsonArray& comptes) {
    // The whole list is replaced, so a caller has to start from what _lireRegistreComptes()
    // returned, or the other accounts are lost.
    _ecrire(kCleComptes, QString::fromUtf8(QJsonDocument(comptes).toJson(QJsonDocument::Compact)));
}

QList<CompteDriveRestauration> GoogleDriveBackupService::listerComptesRestauration() {
    QList<CompteDriveRestauration> r;
    for (const QJsonValue& v : _lireRegistreComptes()) {
        const QJsonObject o = v.toObject();
        // The refresh tokens stay behind: the list given to the screens carries just the address
        // and the label.
        r.append({o.value(QStringLiteral("email")).toString(), o.value(QStringLiteral("label")).toString()});
    }
    return r;
}

// First of two steps: the account is identified and held in memory, then
// confirmerAjoutCompteRestauration() saves it with a label, or annulerAjoutCompteRestauration()
// drops it. Nothing is stored before the confirmation, and a second call replaces the waiting
// account.
std::optional<QString> GoogleDriveBackupService::connecterCompteRestauration() {
    droits::exiger(session_, Droit::restauration, QStringLiteral("d'ajouter un compte de restauration"));
    try {
        const Jetons j = _consentement();
        if (j.renouvellement.isEmpty()) {
            _definirErreur(QStringLiteral("Google n'a pas renvoyé de jeton de renouvellement."));
            emit change();
            return std::nullopt;
        }
        const std::optional<QString> mail = _emailDuCompte(j.acces, Canal::aucun);
        if (!mail) {
            _definirErreur(QStringLiteral("Impossible de récupérer l'adresse du compte Google."));
            emit change();
            return std::nullopt;
        }
        QMutexLocker l(&etat_);
        emailCompteEnAttente_ = mail;
        jetonCompteEnAttente_ = j.renouvellement;
        return mail;
    } catch (const std::exception& e) {
        journal::erreur("GoogleDriveBackupService.connecterCompteRestauration", e);
        _definirErreur(QStringLiteral("Connexion Google échouée : ") + texteErreur(e));
        emit change();
        return std::nullopt;
    }
}

void GoogleDriveBackupService::confirmerAjoutCompteRestauration(const QString& label) {
    droits::exiger(session_, Droit::restauration, QStringLiteral("d'ajouter un compte de restauration"));
    QString mail, jeton;
    {
        QMutexLocker l(&etat_);
        // Without a waiting account there is nothing to save: a second confirmation, or one after
        // a cancel, changes nothing.
        if (!emailCompteEnAttente_ || !jetonCompteEnAttente_) return;
        mail = *emailCompteEnAttente_;
        jeton = *jetonCompteEnAttente_;
    }
    // An address already in the registry is left out and added again at the end, so reconnecting
    // an account renews its token and label instead of listing it twice.
    QJsonArray comptes;
    for (const QJsonValue& v : _lireRegistreComptes())
        if (v.toObject().value(QStringLiteral("email")).toString() != mail) comptes.append(v);
    QJsonObject o;
    o.insert(QStringLiteral("email"), mail);
    o.insert(QStringLiteral("label"), label);
    o.insert(QStringLiteral("refreshToken"), jeton);
    comptes.append(o);
    _ecrireRegistreComptes(comptes);
    {
        // Forgotten only after the write: if the store refuses, the exception leaves the waiting
        // account in place and the confirmation can be tried again.
        QMutexLocker l(&etat_);
        emailCompteEnAttente_.reset();
        jetonCompteEnAttente_.reset();
    }
    emit change();
}

void GoogleDriveBackupService::annulerAjoutCompteRestauration() {
    QMutexLocker l(&etat_);
    emailCompteEnAttente_.reset();
    jetonCompteEnAttente_.reset();
}

void GoogleDriveBackupService::supprimerCompteRestauration(const QString& mail) {
    droits::exiger(session_, Droit::restauration, QStringLiteral("de retirer un compte de restauration"));
    QJsonArray comptes;
    // An address that is not in the registry removes nothing; the same list is written back.
    for (const QJsonValue& v : _lireRegistreComptes())
        if (v.toObject().value(QStringLiteral("email")).toString() != mail) comptes.append(v);
    _ecrireRegistreComptes(comptes);
    emit change();
}

void GoogleDriveBackupService::renommerCompteRestauration(const QString& mail, const QString& label) {
    droits::exiger(session_, Droit::restauration, QStringLiteral("de renommer un compte de restauration"));
    QJsonArray comptes;
    // The objects are copied whole and only the label is replaced, so the token and the order of
    // the accounts stay as they were.
    for (const QJsonValue& v : _lireRegistreComptes()) {
        QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("email")).toString() == mail) o.insert(QStringLiteral("label"), label);
        comptes.append(o);
    }
    _ecrireRegistreComptes(comptes);
    emit change();
}

// Replaces this post's data with the copy found on a restore account. Returns true only when the
// local service has loaded the copy; otherwise the reason is in derniereErreur(), except when a
// job was already running.
bool GoogleDriveBackupService::mettreAJourLesDonneesDepuisCompte(const QString& mail) {
    droits::exiger(session_, Droit::restauration, QStringLiteral("de restaurer une sauvegarde"));
    {
        QMutexLocker l(&etat_);
        // Uploads and restores exclude each other, since an upload would take its dump from data
        // that is being replaced.
        if (envoiEnCours_ || miseAJourEnCours_) return false;
        miseAJourEnCours_ = true;
        clientMiseAJour_ = false;
        derniereErreur_.reset();
    }
    annulationMiseAJourDemandee_ = false;
    emit change();
    bool resultat = false;
    QString jeton;
    // Keeps "the registry cannot be read" apart from "the account is not in it". Catching the
    // exception here also lets the method reach the end, where the running flag is cleared.
    std::optional<QString> registreIllisible;
    try {
        for (const QJsonValue& v : _lireRegistreComptes())
            if (v.toObject().value(QStringLiteral("email")).toString() == mail) {
                jeton = v.toObject().value(QStringLiteral("refreshToken")).toString();
                break;
            }
    } catch (const std::exception& e) {
        registreIllisible = texteErreur(e);
    }
    if (registreIllisible) {
        _definirErreur(QStringLiteral("Mise à jour échouée : ") + *registreIllisible);
    } else if (jeton.isEmpty()) {
        _definirErreur(QStringLiteral("Compte introuvable dans le registre."));
    } else if (const std::optional<QString> acces = _clientDepuisToken(jeton, false)) {
        resultat = _executerMiseAJour(*acces);
    }
    {
        QMutexLocker l(&etat_);
        miseAJourEnCours_ = false;
        clientMiseAJour_ = false;
    }
    emit change();
    return resultat;
}

// The copy comes down into `chemin` (created 0600) and is inflated as it arrives: neither the reply
// nor the inflated copy is held whole in memory, and a reply past the size limit is stopped at once.
// Answers the failure's text, nothing when the whole copy is written.
std::optional<QString> GoogleDriveBackupService::_telechargerCopie(const QString& acces, const QString& id,
                                                                   const QString& chemin) {
    QFile f(chemin);
    // NewOnly makes the opening fail if the name already exists, so the copy does not land in a
    // file or link put there by someone else.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QStringLiteral("écriture impossible : ") + f.errorString();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // One limit serves three times: for the size the server announces, for the bytes received and
    // for the inflated bytes.
    const qint64 limite = config_.tailleSauvegardeMax;
    const QString tropGrande =
        QStringLiteral("sauvegarde en ligne trop volumineuse (plus de %1), téléchargement arrêté").arg(taille(limite));
    InflateurGzip gz(limite);
    std::optional<QString> echec;
    QByteArray corpsErreur;
    qint64 recus = 0;

    // The loop first: a worker thread gets its event dispatcher with it, before any socket exists.
    QEventLoop boucle;
    QNetworkAccessManager nam;
    QNetworkRequest r(_api(QStringLiteral("files/") + QString::fromLatin1(QUrl::toPercentEncoding(id)), {}, true));
    r.setTransferTimeout(config_.delaiRequeteMs);
    r.setRawHeader("Authorization", "Bearer " + acces.toUtf8());
    QNetworkReply* rep = nam.get(r);
    // Qt stops reading from the network while this buffer is full, so a fast link cannot fill the
    // memory while the disk is slow.
    rep->setReadBufferSize(256 * 1024);
    const auto statutOk = [rep] {
        const int st = rep->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return st >= 200 && st < 300;
    };
    // The first reason is kept. abort() then makes the reply finish, which ends the loop.
    const auto arreter = [&](const QString& raison) {
        if (!echec) echec = raison;
        rep->abort();
    };
    QObject::connect(rep, &QNetworkReply::metaDataChanged, &boucle, [&] {
        // An announced size past the limit stops the transfer before its content is read. The
        // header may be absent, so the bytes are counted as well further down.
        const QVariant annonce = rep->header(QNetworkRequest::ContentLengthHeader);
        if (statutOk() && annonce.isValid() && annonce.toLongLong() > limite) arreter(tropGrande);
    });
    QObject::connect(rep, &QNetworkReply::readyRead, &boucle, [&] {
        while (!echec && rep->bytesAvailable() > 0) {
            const QByteArray morceau = rep->read(64 * 1024);
            if (!statutOk()) {
                // The drive's refusal: its first bytes are enough to say why.
                if (corpsErreur.size() < 65536) corpsErreur += morceau.left(65536 - corpsErreur.size());
                continue;
            }
            recus += morceau.size();
            if (recus > limite) return arreter(tropGrande);
            // An exception must not leave a slot called by Qt's event loop, so a bad stream, an
            // inflated size past the limit or a full disk becomes a reason to stop.
            try {
                gz.ajouter(morceau.constData(), morceau.size(), [&](const char* d, qsizetype n) {
                    if (f.write(d, n) != n)
                        throw ErreurMetier(QStringLiteral("écriture impossible : ") + f.errorString());
                });
            } catch (const std::exception& e) {
                return arreter(texteErreur(e));
            }
        }
    });
    QObject::connect(rep, &QNetworkReply::finished, &boucle, &QEventLoop::quit);
    {
        QMutexLocker l(&etat_);
        // A job whose client was closed sends nothing more.
        if (!clientMiseAJour_) {
            l.unlock();
            rep->abort();
        } else {
            requeteMiseAJour_ = rep;
        }
    }
    if (!rep->isFinished()) boucle.exec();
    {
        QMutexLocker l(&etat_);
        if (requeteMiseAJour_ == rep) requeteMiseAJour_ = nullptr;
    }
    const int statut = rep->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A link that breaks after a 200 leaves the status set, so this text stays empty; the cut
    // stream is then caught by terminer() below.
    const QString reseau = rep->error() != QNetworkReply::NoError && statut == 0 ? rep->errorString() : QString();
    delete rep;
    // Our own reason goes first: stopping the transfer also puts an error on the reply, which
    // would hide why it was stopped.
    if (echec) return echec;
    if (!reseau.isEmpty()) return reseau;
    if (statut < 200 || statut >= 300) return texteReponse(statut, corpsErreur, {});
    try {
        gz.terminer();
    } catch (const std::exception& e) {
        return texteErreur(e);
    }
    // Written bytes may still sit in the file's buffer. Flushing here turns a full disk into a
    // failure before the copy is announced as complete.
    if (!f.flush()) return QStringLiteral("écriture impossible : ") + f.errorString();
    f.close();
    return std::nullopt;
}

bool GoogleDriveBackupService::_executerMiseAJour(const QString& acces) {
    {
        QMutexLocker l(&etat_);
        // A cancel that came during the token request was not tied to this channel; the flag keeps
        // it closed, and the search below is then aborted at once.
        clientMiseAJour_ = !annulationMiseAJourDemandee_;
    }
    try {
        const std::optional<QString> id = _trouverFichierExistant(acces, Canal::miseAJour);
        if (!id) {
            if (annulationMiseAJourDemandee_) throw ErreurMetier(QStringLiteral("annulée"));
            _definirErreur(QStringLiteral("Aucune sauvegarde trouvée sur ce compte Google Drive."));
            return false;
        }
        // The downloaded copy: a private folder of this run, the file readable by this user only.
        QTemporaryDir dossier(QDir::tempPath() + QStringLiteral("/tolvane-drive-XXXXXX"));
        if (!dossier.isValid()) throw ErreurMetier(QStringLiteral("dossier temporaire impossible à créer"));
        const QString chemin = dossier.filePath(QStringLiteral("tolvane_drive_telechargement.sql"));
        const std::optional<QString> echec = _telechargerCopie(acces, *id, chemin);
        {
            QMutexLocker l(&etat_);
            clientMiseAJour_ = false;
        }
        // The cancel is looked at before the failure, because an aborted download reports a
        // failure too. It also covers a cancel that came just after the last byte, before the
        // local data is touched.
        if (annulationMiseAJourDemandee_) {
            QFile::remove(chemin);
            _definirErreur(QStringLiteral("Mise à jour annulée."));
            return false;
        }
        if (echec) {
            QFile::remove(chemin);
            throw ErreurMetier(*echec);
        }
        // A copy cut short is never loaded.
        if (!SauvegardeService::dumpEstComplet(chemin)) {
            QFile::remove(chemin);
            throw ErreurMetier(QStringLiteral("la sauvegarde téléchargée est incomplète (pas de marqueur de fin)"));
        }
        // From here the local service does the work and the network no longer matters; a cancel
        // reaches it through sauvegarde_.annuler().
        const bool ok = sauvegarde_.restaurer(chemin);
        if (!ok) _definirErreur(sauvegarde_.derniereErreur());
        QFile::remove(chemin);
        return ok;
    } catch (const std::exception& e) {
        {
            QMutexLocker l(&etat_);
            clientMiseAJour_ = false;
        }
        _definirErreur(annulationMiseAJourDemandee_ ? QStringLiteral("Mise à jour annulée.")
                                                    : QStringLiteral("Mise à jour échouée : ") + texteErreur(e));
        journal::erreur("GoogleDriveBackupService.mettreAJour", e);
        return false;
    }
}

void GoogleDriveBackupService::annulerMiseAJour() {
    {
        QMutexLocker l(&etat_);
        if (!miseAJourEnCours_) return;
        annulationMiseAJourDemandee_ = true;
        // Closing the channel covers the moment between two requests, when there is no reply to
        // abort: the next request sees it closed and stops.
        clientMiseAJour_ = false;
        if (requeteMiseAJour_)
            QMetaObject::invokeMethod(requeteMiseAJour_, &QNetworkReply::abort, Qt::QueuedConnection);
    }
    // Called after the lock is released. It is for the loading phase, where stopping the network
    // would change nothing.
    sauvegarde_.annuler();
}

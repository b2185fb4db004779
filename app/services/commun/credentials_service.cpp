/*
 * Keeps the user password, the root password and the server fingerprint of this workstation in two
 * places: the encrypted storage, which is read first, and a CoffreWindows copy that stands in for
 * it. The getters and setters all go through _lire and _ecrire, and a read also repairs the side
 * that is missing or out of step. init imports the passwords from db_creds.json and then deletes
 * that file. The default constructor picks up the storage pointer once, so definirStockage has to
 * be called before the service is built.
 */
#include "services/commun/credentials_service.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "platform/racine.h"

#include "tolvane/secure_storage.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringDecoder>

#include <atomic>

namespace {

// Not owned and never deleted here: the plugin must outlive the services that copied this pointer.
// The atomic covers the pointer itself, not the calls made through it.
std::atomic<tolvane::SecureStoragePlugin*> g_stockage{nullptr};

// Turns a missing storage into an error text, so that _lire needs no null test of its own.
tolvane::StorageRead lireStockage(tolvane::SecureStoragePlugin* s, const QString& cle) {
    if (!s) {
        tolvane::StorageRead r;
        r.error = QStringLiteral("stockage chiffré indisponible");
        return r;
    }
    return s->read(cle);
}

// Returns the error text; an empty one means the value was written.
QString ecrireDansStockage(tolvane::SecureStoragePlugin* s, const QString& cle, const QString& valeur) {
    return s ? s->write(cle, valeur) : QStringLiteral("stockage chiffré indisponible");
}

}  // namespace

CredentialsService::CredentialsService() : stockage_(g_stockage.load()), coffre_(std::make_shared<CoffreWindows>()) {}

// A null coffre is replaced by a new one, because the methods below use coffre_ without testing
// it.
CredentialsService::CredentialsService(tolvane::SecureStoragePlugin* stockage, std::shared_ptr<CoffreWindows> coffre)
    : stockage_(stockage), coffre_(coffre ? std::move(coffre) : std::make_shared<CoffreWindows>()) {}

void CredentialsService::definirStockage(tolvane::SecureStoragePlugin* stockage) { g_stockage = stockage; }

// A failed read is logged and an absent entry is not, but both lead to the copy, as does an empty
// stored value. Nothing is returned only when neither side holds a non-empty text.
std::optional<QString> CredentialsService::_lire(const QString& cle) {
    std::optional<QString> valeur;
    const tolvane::StorageRead lu = lireStockage(stockage_, cle);
    if (!lu.ok) {
        journal::ecrire(QStringLiteral("[Credentials] Entrée \"%1\" illisible : %2").arg(cle, lu.error));
    } else if (lu.found) {
        valeur = lu.value;
    }
    if (valeur && !valeur->isEmpty()) {
        // The storage wins over a copy that differs. Comparing first spares a write on each read,
        // and a failed write of the copy does not prevent the value from being returned.
        if (coffre_->lire(cle) != valeur) coffre_->ecrire(cle, *valeur);
        return valeur;
    }
    const std::optional<QString> copie = coffre_->lire(cle);
    if (copie && !copie->isEmpty()) {
        journal::ecrire(QStringLiteral("[Credentials] \"%1\" restauré depuis la copie de secours").arg(cle));
        // The result is ignored on purpose of the read: the copy is returned even if the storage
        // still refuses it, and the next read tries the repair again.
        _ecrireStockage(cle, *copie);
        return copie;
    }
    return std::nullopt;
}

void CredentialsService::_ecrire(const QString& cle, const QString& motDePasse) {
    // Both writes are run before the test; joining the calls with || would skip the second
    // whenever the first succeeded. One success is enough, and only a double failure throws.
    const bool coffre = coffre_->ecrire(cle, motDePasse);
    const bool stockage = _ecrireStockage(cle, motDePasse);
    if (!coffre && !stockage)
        throw ErreurMetier(QStringLiteral("Impossible d'enregistrer le mot de passe sur ce poste"));
}

bool CredentialsService::_ecrireStockage(const QString& cle, const QString& motDePasse) {
    QString erreur = ecrireDansStockage(stockage_, cle, motDePasse);
    if (erreur.isEmpty()) return true;
    journal::ecrire(QStringLiteral("[Credentials] Écriture \"%1\" échouée, nouvel essai : %2").arg(cle, erreur));
    // Clears the entry before the second try. If that try fails too, a successful removal also
    // means _lire no longer finds the old password there and falls back to the new copy.
    if (stockage_) stockage_->remove(cle);
    erreur = ecrireDansStockage(stockage_, cle, motDePasse);
    if (erreur.isEmpty()) return true;
    journal::ecrire(QStringLiteral("[Credentials] Écriture \"%1\" impossible : %2").arg(cle, erreur));
    return false;
}

std::optional<QString> CredentialsService::userPwd() { return _lire(kCleUtilisateur); }
std::optional<QString> CredentialsService::rootPwd() { return _lire(kCleRoot); }
void CredentialsService::setUserPwd(const QString& motDePasse) { _ecrire(kCleUtilisateur, motDePasse); }

// The password is written first: if that throws, the known fingerprint is kept.
void CredentialsService::enregistrerAdmission(const QString& motDePasse) {
    setUserPwd(motDePasse);
    oublierEmpreinteServeur();
}

std::optional<QString> CredentialsService::empreinteServeur() { return _lire(kCleEmpreinte); }
// Unlike the password setters, a failure on both sides is logged and reported as false instead of
// being thrown.
bool CredentialsService::setEmpreinteServeur(const QString& empreinte) {
    try {
        _ecrire(kCleEmpreinte, empreinte);
        return true;
    } catch (const ErreurMetier& e) {
        journal::erreur("CredentialsService.setEmpreinteServeur", e);
        return false;
    }
}

// Both sides have to be cleared, since _lire would otherwise restore the fingerprint from the one
// that was left.
void CredentialsService::oublierEmpreinteServeur() {
    if (stockage_) {
        const QString erreur = stockage_->remove(kCleEmpreinte);
        if (!erreur.isEmpty())
            journal::ecrire(QStringLiteral("[Credentials] Suppression \"%1\" : %2").arg(kCleEmpreinte, erreur));
    }
    coffre_->supprimer(kCleEmpreinte);
}

// Without the file there is nothing to import and the method returns silently. Any error further
// down is logged and stays inside this method.
void CredentialsService::init() {
    const QString chemin = racine::config() + QStringLiteral("/db_creds.json");
    QFile fichier(chemin);
    if (!fichier.exists()) return;
    try {
        if (!fichier.open(QIODevice::ReadOnly))
            throw ErreurMetier(QStringLiteral("fichier illisible (%1)").arg(fichier.errorString()));
        const QByteArray octets = fichier.readAll();
        fichier.close();
        // Stateless makes a sequence cut off at the end of the file count as an error instead of
        // waiting for more bytes.
        auto decodeur = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texteJson = decodeur(octets);
        if (decodeur.hasError()) throw ErreurMetier(QStringLiteral("le fichier n'est pas de l'UTF-8"));
        QJsonParseError erreur;
        const QJsonDocument doc = QJsonDocument::fromJson(texteJson.toUtf8(), &erreur);
        if (erreur.error != QJsonParseError::NoError)
            throw ErreurMetier(QStringLiteral("JSON invalide (%1)").arg(erreur.errorString()));
        if (!doc.isObject()) throw ErreurMetier(QStringLiteral("le fichier ne contient pas d'objet JSON"));
        const QJsonObject o = doc.object();
        // Checked before anything is stored, so that a bad file changes nothing.
        for (const char* membre : {"root_pwd", "user_pwd"}) {
            // A member may be absent or null, so the file can bring a single password. A number is
            // refused because toString would turn it into an empty text and it would be skipped
            // unnoticed.
            const QJsonValue v = o.value(QLatin1String(membre));
            if (!v.isUndefined() && !v.isNull() && !v.isString())
                throw ErreurMetier(QStringLiteral("\"%1\" n'est pas un texte").arg(QLatin1String(membre)));
        }
        const QString root = o.value(QStringLiteral("root_pwd")).toString();
        const QString utilisateur = o.value(QStringLiteral("user_pwd")).toString();
        // An empty password is skipped, which leaves the entry already stored as it was.
        if (!root.isEmpty()) _ecrire(kCleRoot, root);
        if (!utilisateur.isEmpty()) _ecrire(kCleUtilisateur, utilisateur);
        journal::ecrire(QStringLiteral("[Credentials] Initialisé depuis db_creds.json"));
        // Deleted only after the writes: if _ecrire throws, the file remains and the next init
        // starts over. The same import is repeated if the deletion itself fails.
        if (!QFile::remove(chemin))
            journal::ecrire(QStringLiteral("[Credentials] Erreur init: db_creds.json n'a pas pu être supprimé"));
    } catch (const std::exception& e) {
        journal::erreur("CredentialsService.init", e);
    }
}

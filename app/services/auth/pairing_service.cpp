/*
 * Issues and redeems short-lived codes that carry an encrypted password from one post to another
 * through a database row. genererCode writes the row through the local database service;
 * recupererMotDePasse opens its own connection to the given host and reads the row back through
 * stored procedures, using neither db_ nor session_. Both sides must agree on the code's hash,
 * which finds the row, and on the key derivation, which opens it: changing either makes the codes
 * already stored unusable.
 */
#include "services/auth/pairing_service.h"

#include "core/utils/horloge.h"
#include "platform/crypto.h"
#include "platform/dates_stockage.h"
#include "platform/journal.h"
#include "services/commun/credentials_service.h"
#include "services/commun/database_service.h"
#include "services/commun/session_utilisateur.h"

PairingService::PairingService(DatabaseService& db, const SessionUtilisateur* session, const Horloge& horloge)
    : PairingService(db, session, Dependances{AccesJumelage(), horloge}) {}

PairingService::PairingService(DatabaseService& db, const SessionUtilisateur* session, Dependances d)
    : db_(db), session_(session), dep_(std::move(d)) {}

QString PairingService::hashCode(const QString& code) { return crypto::sha256Hex(code.toUtf8()); }

QString PairingService::_formatDateTime(const QDateTime& t) { return t.toString(datesstockage::kInstant); }

QString PairingService::_genererCode() {
    QString code;
    // Eight draws from 32 symbols give 2^40 possible codes. The alphabet has no lower-case letter,
    // so the upper-casing done at redemption cannot alter a valid code.
    for (int i = 0; i < kLongueurCode; ++i)
        code += kAlphabet.at(qsizetype(crypto::entierAleatoire(quint32(kAlphabet.size()))));
    return code;
}

QByteArray PairingService::_cleDepuisCode(const QString& code, const QByteArray& sel) {
    return crypto::pbkdf2Sha256(code.toUtf8(), sel, kIterationsCle, 32);
}

QString PairingService::genererCode(CredentialsService& credentials) {
    if (!droits::possede(session_, Droit::jumelage))
        throw DroitRefuseException(QStringLiteral("Vous n'êtes pas autorisé à jumeler des postes"));
    const std::optional<QString> mdp = credentials.userPwd();
    if (!mdp || mdp->isEmpty()) throw ErreurMetier(QStringLiteral("Mot de passe local introuvable sur ce poste"));

    // The purge goes by the database's clock while expire_at is computed from this post's clock,
    // so the validity is exact only as far as the two agree.
    db_.query(QStringLiteral("DELETE FROM pairing_codes WHERE expire_at < NOW()"));
    const QString code = _genererCode();
    // The vector also salts the key derivation: both are public, both are fresh for every code.
    const QByteArray iv = crypto::aleatoire(16);
    const QByteArray chiffre = crypto::chiffrerAes256Cbc(_cleDepuisCode(code, iv), iv, mdp->toUtf8());
    const QDateTime expire = dep_.horloge.maintenant().addSecs(kValiditeSecondes);
    // Base64 is pure ASCII, so the Latin-1 conversions here and at redemption lose nothing of the
    // binary values.
    db_.query(QStringLiteral(
                  "INSERT INTO pairing_codes (code_hash, mdp_chiffre, iv, expire_at) VALUES (:hash, :mdp, :iv, :exp)"),
              {{QStringLiteral("hash"), hashCode(code)},
               {QStringLiteral("mdp"), QString::fromLatin1(chiffre.toBase64())},
               {QStringLiteral("iv"), QString::fromLatin1(iv.toBase64())},
               {QStringLiteral("exp"), _formatDateTime(expire)}});
    // The journal gets the validity, not the code: the code alone is enough to redeem the
    // password.
    journal::ecrire("Pairing", QStringLiteral("Code de jumelage émis (valable %1 s)").arg(kValiditeSecondes));
    return code;
}

PairingResult PairingService::recupererMotDePasse(const QString& hote, const QString& code) {
    // The hash covers exact characters, so the input must take the issued form first: " k7mn2pqr "
    // becomes "K7MN2PQR".
    const QString normalise = code.trimmed().toUpper();
    if (normalise.size() != kLongueurCode)
        return PairingResult::echec(QStringLiteral("Code invalide — 8 caractères attendus"));
    try {
        std::unique_ptr<MysqlConnexion> c = dep_.acces.ouvrir(hote, kDelaiConnexionMs);
        const QString hash = hashCode(normalise);
        const DbResultat r = c->executer(QStringLiteral("CALL pairing_code_lire(:hash)"),
                                         {{QStringLiteral("hash"), hash}}, kDelaiConnexionMs);
        if (r.lignes.isEmpty()) return PairingResult::echec(QStringLiteral("Code introuvable ou déjà expiré"));
        const DbLigne& ligne = r.lignes.first();
        // Tested before the expiry, so a code both used and expired is reported as used.
        if (ligne.texte(QStringLiteral("utilise")) == u"1")
            return PairingResult::echec(QStringLiteral("Ce code a déjà été utilisé"));
        // A missing or unreadable expiry gives an invalid date and is refused like a past one.
        const QDateTime expire = ligne.dateHeure(QStringLiteral("expire_at"));
        // The server withholds the password of a code expired by its own clock.
        if (!expire.isValid() || expire < dep_.horloge.maintenant() ||
            ligne.texte(QStringLiteral("mdp_chiffre")).isEmpty())
            return PairingResult::echec(QStringLiteral("Ce code a expiré"));

        const QByteArray iv = QByteArray::fromBase64(ligne.texte(QStringLiteral("iv")).toLatin1());
        const QByteArray chiffre = QByteArray::fromBase64(ligne.texte(QStringLiteral("mdp_chiffre")).toLatin1());
        // Decrypted before the marking below: an exception here leaves the code unused.
        const QString motDePasse =
            QString::fromUtf8(crypto::dechiffrerAes256Cbc(_cleDepuisCode(normalise, iv), iv, chiffre));

        // Only the post whose marking changed the row may use the password: the other one was late.
        const DbResultat m =
            c->executer(QStringLiteral("CALL pairing_code_utiliser(:hash, :id)"),
                        {{QStringLiteral("hash"), hash}, {QStringLiteral("id"), ligne.entier(QStringLiteral("id"))}},
                        kDelaiConnexionMs);
        // No row, or a count other than 1, refuses the password even though it is already
        // decrypted; the "expire" column only chooses the message.
        if (m.lignes.isEmpty() || m.lignes.first().entier(QStringLiteral("marques")) != 1)
            return PairingResult::echec(!m.lignes.isEmpty() && m.lignes.first().texte(QStringLiteral("expire")) == u"1"
                                            ? QStringLiteral("Ce code a expiré")
                                            : QStringLiteral("Ce code a déjà été utilisé"));
        return PairingResult::reussite(motDePasse, c->empreinteServeur());
    } catch (const std::exception& e) {
        // Connection, SQL and decryption exceptions all end here as a failed result, which is how
        // the method keeps from throwing.
        journal::erreur("PairingService.recupererMotDePasse", e);
        return PairingResult::echec(QStringLiteral("Connexion impossible : ") + texteErreur(e));
    }
}

#pragma once
// One-time pairing codes: the older road by which a new post receives the application account's
// password. Issuing (on a working post, for a user holding the pairing right) stores the code's SHA-256,
// the password encrypted with AES-256-CBC under a key derived from the code by PBKDF2, and a ten-minute
// expiry; the code itself is never stored. Redeeming (on the new post) goes through the restricted
// pairing account and marks the code used exactly once, even when two posts try at the same moment.

#include "services/commun/droits_session.h"
#include "services/auth/connexion_jumelage.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class CredentialsService;
class Horloge;
class DatabaseService;
class SessionUtilisateur;

// The outcome of a redemption.
struct PairingResult {
    bool succes = false;
    std::optional<QString> motDePasse;  // on success
    std::optional<QString> message;     // on failure, in French
    // SHA-256 of the certificate of the server that answered (empty when the CA vouched for it).
    QString empreinteServeur;

    static PairingResult reussite(const QString& motDePasse, const QString& empreinte) {
        return {true, motDePasse, std::nullopt, empreinte};
    }
    static PairingResult echec(const QString& message) { return {false, std::nullopt, message, {}}; }
};

class PairingService {
public:
    static inline const QString kAlphabet = QStringLiteral("23456789ABCDEFGHJKLMNPQRSTUVWXYZ");
    static constexpr int kLongueurCode = 8;
    static constexpr int kValiditeSecondes = 600;
    static constexpr int kDelaiConnexionMs = 8000;
    static constexpr int kDroitJumelage = codeDroit(Droit::jumelage);
    static constexpr int kIterationsCle = 600000;

    struct Dependances {
        AccesJumelage acces;     // the pairing account's connections
        const Horloge& horloge;  // this post's local time
    };

    // `session` is the signed-in user who issues codes (none on a new post, which only redeems).
    PairingService(DatabaseService& db, const SessionUtilisateur* session, const Horloge& horloge);
    PairingService(DatabaseService& db, const SessionUtilisateur* session, Dependances d);

    // Issues a code on this post (8 characters, no space). Throws ErreurMetier.
    QString genererCode(CredentialsService& credentials);
    // Redeems a code on the server at `hote`. Never throws.
    PairingResult recupererMotDePasse(const QString& hote, const QString& code);

    // The code's hash: SHA-256 of its UTF-8 bytes, lower-case hexadecimal.
    static QString hashCode(const QString& code);
    // a stored instant (datesstockage::kInstant)
    static QString _formatDateTime(const QDateTime& t);
    static QString _genererCode();
    // 32 bytes from the code, salted with the row's vector; not computable from the stored hash.
    static QByteArray _cleDepuisCode(const QString& code, const QByteArray& sel);

private:
    DatabaseService& db_;
    const SessionUtilisateur* session_;
    Dependances dep_;
};

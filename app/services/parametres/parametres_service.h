#pragma once
// The settings service: the shop record (`boutiques` row 1), the reference lists and the user and
// waiter accounts with the daily presence of waiters. A light object over the shared DatabaseService
// that any screen or service creates when it needs it.
//
// Failures are logged. The `getX` reads answer their default (the empty configuration, an empty list or
// set, nothing), the `lireX` reads throw; a page tells a failed configuration read by
// ConfigCave::lectureEchouee(), and such a record is never saved. A write that fails throws: its
// refusal (an ErreurMetier with its sentence, nothing written) or the database's DbErreur.
//
// Reads need nobody signed in (ParametresLecture: the sign-in screen reads the shop before anyone is).
// Every write checks the signed-in user's rights itself, through the session given at construction
// (AuthService), and a refusal is a DroitRefuseException (nothing written).
//   new account                     914, or 910 for a waiter account
//   edit, switch active             915, or 910 for a waiter account
//   delete                          916, or 910 for a waiter account; an administrator's account never
//   convert a waiter                914
// The support account ("super_admin") is never changed here, an administrator's account only by an
// administrator, who alone gives that role. Nobody gives an account a right they do not hold
// themselves, nor changes their own role or rights (services/auth/regle_comptes.h), nor sets the
// password or login of an account holding a right they lack. An account write that reaches no row
// (gone, or out of the session's reach) is refused.
// The other writes need: shop record and logo 929 (the configuration's columns go by page: shop 929,
// sale 902, stock 908, single cashier 905; a save writes only the columns its user may change),
// registers 917 (new) / 918, packaging 909, banks and accounts 930, mobile-payment codes 902, the
// waiters' presence 113 in the signed-in user's own name, the backup's master post 1201.

#include "models/parametres.h"
#include "platform/db_types.h"
#include "services/auth/regle_comptes.h"
#include "services/commun/droits_session.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;

// The settings' reads, open to anyone.
class ParametresLecture {
public:
    explicit ParametresLecture(DatabaseService& db) : db_(db) {}

    ConfigCave getConfig() const;
    std::optional<QString> getPosteMaitreSauvegarde() const;
    QList<Caisse> getCaisses(bool activesSeulement = false) const;
    // As getCaisses, throwing when the read failed: a screen tells a failure from an empty list.
    QList<Caisse> lireCaisses(bool activesSeulement = false) const;
    // The packaging types, banks, bank accounts and waiters throw when the read failed.
    QList<Emballage> getEmballages() const;
    QList<Banque> getBanques() const;
    QList<CompteBancaire> getComptesBancaires() const;
    QList<CodePaiementMobile> getCodesPaiementMobile() const;
    // As getCodesPaiementMobile, throwing when the read failed.
    QList<CodePaiementMobile> lireCodesPaiementMobile() const;
    // Accounts other than waiters and the support account, active or not.
    QList<Utilisateur> getUtilisateurs() const;
    // As getUtilisateurs, throwing when the read failed.
    QList<Utilisateur> lireUtilisateurs() const;
    QList<Utilisateur> getServeurs() const;
    QList<Utilisateur> getServeursActifs() const;
    QSet<qint64> getPresenceDuJour(const QDate& jour) const;
    static QString _isoDate(const QDate& jour);  // the stored day

protected:
    DatabaseService& db_;
};

// The settings' writes, for the signed-in session given at construction.
class ParametresService : public ParametresLecture {
public:
    static constexpr qsizetype kTailleMaxLogo = 2097152;  // bytes of the image file, before Base64

    ParametresService(DatabaseService& db, const SessionUtilisateur& session);

    // Shop record.
    void sauvegarderConfig(const ConfigCave& config) const;
    // The Base64 text stored; an empty file or one above kTailleMaxLogo is refused.
    QString uploadLogo(const QByteArray& octets) const;
    // Clears both logo columns; an old local logo file is deleted only when it lies inside the
    // application's root folder.
    void supprimerLogo() const;
    void definirPosteMaitreSauvegarde(const QString& nomHote) const;

    // Reference lists. A record whose id is 0 is inserted, any other id updates that row; the new id
    // is not returned, the caller reads the list again.
    void sauvegarderCaisse(const Caisse& caisse) const;
    void toggleActifCaisse(qint64 id, bool actif) const;
    void sauvegarderEmballage(const Emballage& emballage) const;
    void supprimerEmballage(qint64 id) const;
    void sauvegarderBanque(const Banque& banque) const;
    // The bank and all its accounts, in one transaction.
    void supprimerBanque(qint64 id) const;
    // An update never moves the account to another bank.
    void sauvegarderCompteBancaire(const CompteBancaire& compte) const;
    void supprimerCompteBancaire(qint64 id) const;
    void sauvegarderCodePaiementMobile(const CodePaiementMobile& code) const;
    void supprimerCodePaiementMobile(qint64 id) const;

    // A new account needs a password (the editors give the installation's default one when the field
    // is left empty); for an existing account an absent or empty password keeps the stored hash.
    void sauvegarderUtilisateur(const Utilisateur& utilisateur, const std::optional<QString>& motDePasse) const;
    void toggleActifUtilisateur(qint64 id, bool actif) const;
    void supprimerUtilisateur(qint64 id) const;
    // Turns a waiter account into another role; the register is kept only for a cashier. Refused when
    // the account is not a waiter.
    void convertirUtilisateur(qint64 id, RoleUtilisateur role, std::optional<qint64> caisseId,
                              const QList<int>& permissions) const;

    // Waiter presence: one row per waiter and day; a second marking updates it and keeps the first
    // cached name.
    void marquerPresence(qint64 serveurId, const QDate& jour, bool present, const QString& serveurNom) const;

private:
    friend class ParametresLecture;
    // What a failed read of the shop record answers (the record's own flag is for this class only).
    static ConfigCave _configEchouee();
    // Whether the signed-in user holds that right (false without a session).
    bool permet(::Droit droit) const;
    // DroitRefuseException unless the signed-in user holds that right.
    void exiger(::Droit droit, const QString& action) const;
    enum class ActionCompte { creer, modifier, supprimer };
    // The extra WHERE condition that limits an account write to what the session may touch, or
    // nothing when the write is refused.
    std::optional<QString> gardeCompte(ActionCompte action, bool compteServeur) const;
    using CompteStocke = reglecomptes::CompteStocke;
    // Whether the session may give an account that role and those rights (`avant`: what it has).
    bool compteAutorise(const QString& role, const QList<int>& permissions,
                        const std::optional<CompteStocke>& avant) const;
    // The account write's guard in `garde`; DroitRefuseException when the write is refused.
    void exigerCompte(std::optional<QString>& garde, ActionCompte action, bool compteServeur) const;
    void exigerAutorise(const QString& role, const QList<int>& permissions,
                        const std::optional<CompteStocke>& avant) const;
    // Runs `sql` on the account within the guard, refused with `refus` when the account holds a right
    // the session lacks (one's own account aside).
    void ecrireSurCompteCouvert(qint64 id, const std::optional<QString>& garde, const QString& sql,
                                const SqlParams& params, const QString& refus) const;

    const SessionUtilisateur* session_;  // never null
};

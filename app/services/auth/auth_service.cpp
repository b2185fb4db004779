/*
 * Signs users in against the utilisateurs table, holds the resulting session in memory under a
 * mutex and mirrors it in the preferences so that it survives a restart. A saved session is loaded
 * without the database, then compared with its account once the connection comes up: a keyed seal
 * over identity and rights decides whether it is refreshed from the row or closed. Failed attempts
 * are counted and locked in the database, in transactions whose affected row counts tell the
 * outcome. Access questions are answered from the session's permission list, or from the role
 * tables when that list is empty.
 */
#include "services/auth/auth_service.h"

#include "models/lecture_ligne.h"
#include "models/parametres.h"
#include "platform/echec.h"
#include "platform/bcrypt.h"
#include "platform/executeur.h"
#include "platform/installation.h"
#include "platform/journal.h"
#include "platform/preferences.h"
#include "services/commun/database_service.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QSet>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace auth_detail {

// The same text answers an unknown login, an inactive account and a wrong password, so the message
// alone does not tell which of them it was.
const char* const kIdentifiantsIncorrects = "Identifiants incorrects";

// The session's keys in the preferences.
const QString kUserId = QStringLiteral("user_id");
const QString kBoutiqueNom = QStringLiteral("boutique_nom");
const QString kRole = QStringLiteral("user_role");
const QString kNom = QStringLiteral("user_nom");
const QString kPrenom = QStringLiteral("user_prenom");
const QString kLogin = QStringLiteral("user_login");
const QString kCaisseId = QStringLiteral("caisse_id");
const QString kCaisseNom = QStringLiteral("caisse_nom");
const QString kPermissions = QStringLiteral("permissions");
const QString kDoitChanger = QStringLiteral("user_doit_changer_mdp");
// Holds the hex text made by sceau(). verifierSession() compares it with a fresh one, so code here
// that changes the account's hash or a sealed field must write this key again, or the next check
// closes the session.
const QString kSceau = QStringLiteral("session_sceau");

using Plages = std::initializer_list<std::pair<int, int>>;

// Expands ranges with both ends included: {{101, 102}, {104, 106}} gives 101, 102, 104, 105 and
// 106, and {1106, 1106} gives a single code. A pair with the larger number first adds nothing.
QSet<int> ensemble(Plages plages) {
    QSet<int> s;
    for (const auto& [de, a] : plages)
        for (int c = de; c <= a; ++c) s.insert(c);
    return s;
}

// Default modules by role, used when the session has no permission list. The keys are lower case,
// so callers lower the role before the lookup. Module 13 is in no row because hasAccess() grants
// it before looking here. The table is built once, at the first call, even when several threads
// arrive together, and is only read afterwards.
const QHash<QString, QSet<int>>& modulesParRole() {
    static const QHash<QString, QSet<int>> t{
        {QStringLiteral("super_admin"), {0, 1, 2, 8, 9, 10, 11, 12, 15}},
        {QStringLiteral("admin"), {0, 1, 2, 8, 9, 10, 11, 12, 15}},
        {QStringLiteral("gerant"), {0, 1, 2, 8, 10, 11, 12, 15}},
        {QStringLiteral("caissier"), {0, 1, 11, 15}},
        {QStringLiteral("comptable"), {0, 8, 11, 12, 15}},
        {QStringLiteral("serveur"), {0, 14}},
    };
    return t;
}

// Default finer codes by role, with the same lower case keys. The admin row differs from
// super_admin by 1204 alone, its ranges going from 1203 to 1205; the gerant row also leaves out
// 116, 117, 1311, 1314, 1317, 1320 and the 900s. The serveur row exists but is empty, which
// refuses as an unknown role does.
const QHash<QString, QSet<int>>& sousDroitsParRole() {
    static const QHash<QString, QSet<int>> t{
        {QStringLiteral("super_admin"), ensemble({{101, 119},
                                                  {201, 214},
                                                  {901, 905},
                                                  {907, 910},
                                                  {914, 918},
                                                  {923, 930},
                                                  {1001, 1014},
                                                  {1101, 1108},
                                                  {1201, 1206},
                                                  {1301, 1320}})},
        {QStringLiteral("admin"), ensemble({{101, 119},
                                            {201, 214},
                                            {901, 905},
                                            {907, 910},
                                            {914, 918},
                                            {923, 930},
                                            {1001, 1014},
                                            {1101, 1108},
                                            {1201, 1203},
                                            {1205, 1206},
                                            {1301, 1320}})},
        {QStringLiteral("gerant"), ensemble({{101, 115},
                                             {118, 119},
                                             {201, 214},
                                             {1001, 1014},
                                             {1101, 1108},
                                             {1201, 1203},
                                             {1205, 1206},
                                             {1301, 1310},
                                             {1312, 1313},
                                             {1315, 1316},
                                             {1318, 1319}})},
        {QStringLiteral("caissier"), ensemble({{101, 102},
                                               {104, 106},
                                               {111, 115},
                                               {118, 119},
                                               {1101, 1102},
                                               {1106, 1106},
                                               {1302, 1303},
                                               {1310, 1310},
                                               {1312, 1313}})},
        {QStringLiteral("comptable"), ensemble({{103, 103},
                                                {107, 107},
                                                {109, 112},
                                                {119, 119},
                                                {1101, 1101},
                                                {1103, 1105},
                                                {1201, 1203},
                                                {1205, 1206},
                                                {1302, 1304}})},
        {QStringLiteral("serveur"), {}},
    };
    return t;
}

}  // namespace auth_detail

namespace authd = auth_detail;

AuthService::AuthService(DatabaseService& db, QObject* parent) : QObject(parent), db_(db) {}

// The background check uses this object, so the signal that could start another one is cut first,
// and the one still running is then waited for. The other order would leave room for a new start
// after the wait.
AuthService::~AuthService() {
    if (suivi_) disconnect(suivi_);
    verification_.waitForFinished();
}

// ---------------------------------------------------------------- session state

AuthService::Session AuthService::session() const {
    // The copy is made under the lock, so a caller works on one consistent state while another
    // thread replaces it. Two calls in a row may see two different sessions: code that needs
    // several fields together takes one copy.
    QMutexLocker l(&mutex_);
    return session_;
}

// Changes memory only; callers write the preferences and notify themselves. The lock ends with
// this method, so receivers notified afterwards can call session() without meeting it.
void AuthService::remplacerSession(const Session& s) {
    QMutexLocker l(&mutex_);
    session_ = s;
}

// The signal leaves from the calling thread, which is a pool worker when verifierSession() runs in
// the background. Under Qt's default connection type, a receiver living in another thread gets it
// queued.
void AuthService::notifier() { Q_EMIT changed(); }

std::optional<qint64> AuthService::userId() const { return session().userId; }
QString AuthService::role() const { return session().role.value_or(QString()); }
QString AuthService::login() const { return session().login; }
std::optional<qint64> AuthService::caisseId() const { return session().caisseId; }
QString AuthService::caisseNom() const { return session().caisseNom.value_or(QString()); }
bool AuthService::doitChangerMotDePasse() const { return session().doitChangerMdp; }
QString AuthService::boutiqueNom() const { return session().boutiqueNom.value_or(QString()); }
QString AuthService::nom() const { return session().nom; }
QString AuthService::prenom() const { return session().prenom; }
QList<int> AuthService::permissions() const { return session().permissions; }

// Both names come from one copy, so they cannot belong to two different users. Empty parts are
// left out before the join, which avoids a stray space.
QString AuthService::userNomComplet() const {
    const Session s = session();
    QStringList parts;
    if (!s.prenom.isEmpty()) parts << s.prenom;
    if (!s.nom.isEmpty()) parts << s.nom;
    return parts.join(u' ');
}

// The comparison is in lower case, but a role without a label is returned as stored, with its own
// capitals. No role gives an empty label.
QString AuthService::roleLabel() const {
    const auto r = session().role;
    if (!r) return {};
    const QString bas = r->toLower();
    if (roles::administrateur(bas)) return QStringLiteral("Administrateur");
    if (bas == u"gerant") return QStringLiteral("Gérant");
    if (bas == u"caissier") return QStringLiteral("Caissier");
    if (bas == u"comptable") return QStringLiteral("Comptable");
    if (bas == u"serveur") return QStringLiteral("Serveur");
    return *r;
}

// ---------------------------------------------------------------- permissions

QList<int> AuthService::lirePermissions(const QString& json) { return Utilisateur::_parsePermissions(json); }

// The role is lowered to match the table's keys: "Caissier" with module 11 gives true, with module
// 8 false. A role that has no row is refused whatever the module.
bool AuthService::moduleParDefaut(const QString& role, int module) {
    const auto it = authd::modulesParRole().constFind(role.toLower());
    return it != authd::modulesParRole().constEnd() && it->contains(module);
}

// Same lookup on the finer codes: a caissier has 104 but not 103, since the ranges go from 102 to
// 104.
bool AuthService::sousDroitParDefaut(const QString& role, int code) {
    const auto it = authd::sousDroitsParRole().constFind(role.toLower());
    return it != authd::sousDroitsParRole().constEnd() && it->contains(code);
}

// Modules 0 and 13 are open even with nobody signed in. A non-empty permission list replaces the
// role's defaults instead of adding to them: a gerant whose list holds only 1 does not get module
// 2, which the role alone would give. An empty list falls back to the role.
bool AuthService::hasAccess(int module) const {
    if (module == 0 || module == 13) return true;
    const Session s = session();
    if (!s.permissions.isEmpty()) return s.permissions.contains(module);
    return s.role && moduleParDefaut(*s.role, module);
}

// Modules and finer codes share one permission list, so a list made of module numbers alone
// refuses the finer codes too. No code is open by itself here: without a list and without a role
// the answer is false.
bool AuthService::hasSousAccess(int code) const {
    const Session s = session();
    if (!s.permissions.isEmpty()) return s.permissions.contains(code);
    return s.role && sousDroitParDefaut(*s.role, code);
}

bool AuthService::estAdmin() const { return roles::administrateur(role()); }

bool AuthService::estGerantOuAdmin() const { return roles::gerantOuAdministrateur(role()); }

// ---------------------------------------------------------------- passwords

bool AuthService::_verifierMdp(const QString& motDePasse, const QString& hash) const {
    // While the stored value is still the placeholder, the typed password is compared as text with
    // the installation's initial one; any other stored value goes to bcrypt.
    if (hash == hashPlaceholder()) {
        journal::ecrire(QStringLiteral("[AUTH] Hash placeholder — définir un vrai mot de passe admin"));
        // An installation without the setting accepts nothing, not the empty password.
        const QString initial = installation::motDePasseInitial();
        return !initial.isEmpty() && motDePasse == initial;
    }
    return bcrypt::verifier(motDePasse, hash);
}

bool AuthService::estMotDePasseDefaut(const QString& motDePasse) {
    const QString defaut = installation::motDePasseDefaut();
    // With no default configured, nothing counts as the default; without the first test an empty
    // password would match the empty setting.
    return !defaut.isEmpty() && motDePasse == defaut;
}

bool AuthService::hashDuMotDePasseDefaut(const QString& hash) {
    const QString defaut = installation::motDePasseDefaut();
    // Recognises the default password from the stored hash alone, for callers that do not have the
    // typed one. The cheap tests come first because the bcrypt check is slow by design. The
    // placeholder gives false here, so callers that care about it test it apart.
    return !defaut.isEmpty() && hash != hashPlaceholder() && bcrypt::verifier(defaut, hash);
}

// Binds the saved session to its account: the preferences can be edited, the account's hash cannot
// be read without the database. A changed password or login ends sessions saved before, and so does
// a role, register or permission list edited in the file (the must-change flag is taken again from the
// account's hash).
QString AuthService::sceau(const Session& s, const QString& login, const QString& hash) {
    const QByteArray message = QByteArray::number(s.userId.value_or(0)) + '\n' + login.toUtf8() + '\n' +
                               s.role.value_or(QString()).toUtf8() + '\n' +
                               (s.caisseId ? QByteArray::number(*s.caisseId) : QByteArray()) + '\n' +
                               Utilisateur::permissionsEnJson(s.permissions).toUtf8();
    // The password hash serves as the HMAC key and is not part of the message. The hex result is
    // plain ASCII, so it can be kept as preference text and compared as a string.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message, hash.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The seal is computed by the caller, because it depends on the login and hash read from the
// database, which are not passed here.
void AuthService::enregistrer(const Session& s, const QString& sceauSession) {
    preferences::ecrire(authd::kUserId, s.userId.value_or(0));
    preferences::ecrire(authd::kBoutiqueNom, s.boutiqueNom.value_or(QStringLiteral("TOLVANE")));
    preferences::ecrire(authd::kRole, s.role.value_or(QString()));
    preferences::ecrire(authd::kNom, s.nom);
    preferences::ecrire(authd::kPrenom, s.prenom);
    preferences::ecrire(authd::kLogin, s.login);
    // Without a register the key is removed rather than left alone: chargerSession() takes the
    // presence of the key as the sign of a value, so a leftover would give this user the register
    // of the previous one.
    if (s.caisseId)
        preferences::ecrire(authd::kCaisseId, *s.caisseId);
    else
        preferences::supprimer(authd::kCaisseId);
    if (s.caisseNom)
        preferences::ecrire(authd::kCaisseNom, *s.caisseNom);
    else
        preferences::supprimer(authd::kCaisseNom);
    preferences::ecrire(authd::kPermissions, Utilisateur::permissionsEnJson(s.permissions));
    preferences::ecrire(authd::kDoitChanger, s.doitChangerMdp);
    preferences::ecrire(authd::kSceau, sceauSession);
}

// ---------------------------------------------------------------- sign-in

ResultatAuth AuthService::connecter(const QString& login, const QString& motDePasse) {
    // Reads the account and its lock in one query, refuses on an active lock before looking at the
    // password, then either opens the session or counts one more failure. A standard exception,
    // from the transactions too, becomes a refusal with its own text, so the caller handles a
    // result and not an exception.
    try {
        // The lock is judged on the server's clock, to the microsecond, so that the minutes announced
        // never depend on this post's clock; SYSDATE, as in messageVerrouActif.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT u.id, u.login, u.nom, u.prenom, u.role, u.mot_de_passe, u.permissions, u.caisse_id, "
                           "u.tentatives_echouees, u.verrouille_jusqu_a, u.doit_changer_mdp, c.nom AS caisse_nom, "
                           "b.nom AS boutique_nom, "
                           "TIMESTAMPDIFF(MICROSECOND, SYSDATE(6), u.verrouille_jusqu_a) AS verrou_restant_us "
                           "FROM utilisateurs u "
                           "LEFT JOIN caisses c ON c.id = u.caisse_id "
                           "CROSS JOIN (SELECT nom FROM boutiques ORDER BY id LIMIT 1) b "
                           "WHERE u.login = :login AND u.actif = 1 ORDER BY u.id LIMIT 1"),
            {{"login", login}});
        if (r.lignes.isEmpty()) return {false, QString::fromUtf8(authd::kIdentifiantsIncorrects)};
        const DbLigne& l = r.lignes.first();
        const qint64 id = lecture::entierOpt(l.valeur(QStringLiteral("id"))).value_or(0);

        // Empty when the account has no lock date, and zero or negative once the lock has run out;
        // in these cases the attempt goes on.
        const auto resteUs = lecture::entierOpt(l.valeur(QStringLiteral("verrou_restant_us")));
        if (resteUs && *resteUs > 0) {
            // Whole minutes plus one: 90 seconds left give 90,000,000 / 60,000,000 + 1 = 2, and 20
            // seconds give 0 + 1 = 1. Without the + 1 the last minute would be announced as 0.
            const qint64 minutes = *resteUs / 60'000'000 + 1;
            return {false,
                    QStringLiteral("Compte temporairement verrouillé après plusieurs échecs — réessayez dans %1 min.")
                        .arg(minutes),
                    true};
        }

        const QString hash = l.texte(QStringLiteral("mot_de_passe"));
        const qint64 echecs = lecture::entierOpt(l.valeur(QStringLiteral("tentatives_echouees"))).value_or(0);
        // Another post may lock the account between the read above and the writes below: every write
        // is guarded on "no active lock", and the answer comes from what the writes changed.
        if (_verifierMdp(motDePasse, hash)) {
            // The transaction runs only when there is something to clear: counted failures, or a
            // lock date still in the row though expired. If another post has locked the account
            // since the read, its refusal wins even though the password was right.
            if (echecs > 0 || l.valeur(QStringLiteral("verrouille_jusqu_a"))) {
                if (const auto refus = _effacerEchecs(id)) return {false, *refus, true};
            }
            // The last sign-in the users page shows; failing to write it never refuses the sign-in.
            try {
                db_.query(QStringLiteral("UPDATE utilisateurs SET derniere_connexion = NOW() WHERE id = :id"),
                          {{"id", id}});
            } catch (const std::exception& e) {
                journal::erreur("AuthService.connecter.derniereConnexion", e);
            }
            Session s;
            s.userId = id;
            s.boutiqueNom = l.valeur(QStringLiteral("boutique_nom")).value_or(QStringLiteral("TOLVANE"));
            // verifierSession() uses the same fallback for a missing role; keep the two alike, or
            // a session would change rights at its first check.
            s.role = l.valeur(QStringLiteral("role")).value_or(QStringLiteral("caissier"));
            s.nom = l.texte(QStringLiteral("nom"));
            s.prenom = l.texte(QStringLiteral("prenom"));
            s.login = login;
            s.caisseId = lecture::entierOpt(l.valeur(QStringLiteral("caisse_id")));
            s.caisseNom = l.valeur(QStringLiteral("caisse_nom"));
            s.permissions = lirePermissions(l.texte(QStringLiteral("permissions")));
            // The default password of new accounts is known to the whole shop, as the initial one; an
            // imported account's password to whoever made the file.
            s.doitChangerMdp = hash == hashPlaceholder() || estMotDePasseDefaut(motDePasse) ||
                               l.drapeau(QStringLiteral("doit_changer_mdp"));
            // The signal comes after both copies are written, so a receiver finds the new session
            // in memory and in the preferences.
            remplacerSession(s);
            // The seal takes the login as the database spells it, not as typed. Under a collation
            // that ignores case, "Poste1" can find the row "poste1"; verifierSession() recomputes
            // the seal from the column, so one made from the typed text would not match.
            enregistrer(s, sceau(s, l.texte(QStringLiteral("login")), hash));
            notifier();
            return {true, {}};
        }

        // The answer depends on the count kept in the database: the ordinary refusal, or a lock
        // when this failure reaches the limit or another post got there first.
        return _compterEchec(id);
    } catch (const std::exception& e) {
        journal::erreur("AuthService.connecter", e);
        return {false, QStringLiteral("Base de données inaccessible")};
    }
}

void AuthService::chargerSession() {
    // Restores the session from the preferences without any query, so it works while the database
    // is away. Nothing is compared with the account until verifierSession() runs. Without a usable
    // user id the session becomes empty.
    const auto id = lecture::entierOpt(preferences::contient(authd::kUserId)
                                           ? std::optional<QString>(preferences::texte(authd::kUserId))
                                           : std::nullopt);
    if (id) {
        // Keeps an absent key apart from an empty text. This matters for the register, whose keys
        // enregistrer() removes when there is none.
        auto texteOuRien = [](const QString& cle) {
            return preferences::contient(cle) ? std::optional<QString>(preferences::texte(cle)) : std::nullopt;
        };
        Session s;
        s.userId = id;
        s.boutiqueNom = texteOuRien(authd::kBoutiqueNom).value_or(QStringLiteral("TOLVANE"));
        s.role = preferences::texte(authd::kRole);
        s.nom = preferences::texte(authd::kNom);
        s.prenom = preferences::texte(authd::kPrenom);
        s.login = preferences::texte(authd::kLogin);
        s.caisseId = lecture::entierOpt(texteOuRien(authd::kCaisseId));
        s.caisseNom = texteOuRien(authd::kCaisseNom);
        s.permissions = lirePermissions(preferences::texte(authd::kPermissions, QStringLiteral("[]")));
        s.doitChangerMdp = preferences::booleen(authd::kDoitChanger, false);
        remplacerSession(s);
    } else {
        // Memory is replaced in this case too, so that a session already loaded does not outlive
        // its keys.
        remplacerSession(Session{});
    }
    notifier();
}

void AuthService::deconnecter() {
    // The shop name, the user's names and the login are not removed here, and the same fields stay
    // in memory below. Code that asks whether somebody is signed in must therefore look at the
    // user id, not at the login.
    for (const QString& cle : {authd::kUserId, authd::kRole, authd::kPermissions, authd::kCaisseId, authd::kCaisseNom,
                               authd::kDoitChanger, authd::kSceau})
        preferences::supprimer(cle);
    {
        // One lock covers all the resets, so a reader cannot copy a session whose id is gone but
        // whose permissions remain. The block ends before the signal, whose receivers may read the
        // session through the same mutex.
        QMutexLocker l(&mutex_);
        session_.userId.reset();
        session_.role.reset();
        session_.caisseId.reset();
        session_.caisseNom.reset();
        session_.permissions.clear();
        session_.doitChangerMdp = false;
    }
    notifier();
}

// ---------------------------------------------------------------- restored session

AuthService::Verification AuthService::verifierSession() {
    // Compares the session with its account, then refreshes or closes it. The check works on this
    // copy because the query takes time, during which another thread may sign out or in.
    const Session s = session();
    if (!s.userId) return Verification::aucuneSession;
    DbResultat r;
    try {
        // The row is searched by id alone and actif is read with it, so an inactive account is
        // judged below with the seal. The LEFT JOIN keeps an account that has no register.
        r = db_.query(QStringLiteral("SELECT u.id, u.login, u.nom, u.prenom, u.role, u.mot_de_passe, u.permissions, "
                                     "u.caisse_id, u.actif, u.doit_changer_mdp, c.nom AS caisse_nom, "
                                     "(SELECT b.nom FROM boutiques b ORDER BY b.id LIMIT 1) AS boutique_nom "
                                     "FROM utilisateurs u LEFT JOIN caisses c ON c.id = u.caisse_id "
                                     "WHERE u.id = :id LIMIT 1"),
                      {{"id", *s.userId}});
    } catch (const std::exception& e) {
        // A failed read says nothing about the account, so the session stays as it is and can be
        // checked again when the connection returns.
        journal::erreur("AuthService.verifierSession", e);
        return Verification::injoignable;
    }

    // Null when the account no longer exists. It points into r, which lives until the end of the
    // method, and it is known to be non-null once the test on valable has passed.
    const DbLigne* l = r.lignes.isEmpty() ? nullptr : &r.lignes.first();
    const QString hash = l ? l->texte(QStringLiteral("mot_de_passe")) : QString();
    const QString login = l ? l->texte(QStringLiteral("login")) : QString();
    // The seal is recomputed from the session's own id, role, register and permissions, but from
    // the row's login and hash. A role changed in the database therefore does not close the
    // session: the old role still matches the saved seal, and the new one is taken below. A new
    // password or login in the row does break the match.
    const bool valable =
        l && l->drapeau(QStringLiteral("actif")) && preferences::texte(authd::kSceau) == sceau(s, login, hash);
    // This test comes before both outcomes because the answer concerns only the account that was
    // asked about, not one that signed in during the query.
    if (session().userId != s.userId) return Verification::aucuneSession;  // signed out or in meanwhile
    if (!valable) {
        journal::ecrire(
            QStringLiteral("[AUTH] Session fermée : compte introuvable, inactif ou modifié (id %1)").arg(*s.userId));
        deconnecter();
        return Verification::fermee;
    }

    // Starting from the copy carries the id and login over. The fields assigned below come from
    // the row, so changes made to the account take effect without a new sign-in.
    Session n = s;
    n.boutiqueNom = l->valeur(QStringLiteral("boutique_nom")).value_or(QStringLiteral("TOLVANE"));
    n.role = l->valeur(QStringLiteral("role")).value_or(QStringLiteral("caissier"));
    n.nom = l->texte(QStringLiteral("nom"));
    n.prenom = l->texte(QStringLiteral("prenom"));
    n.caisseId = lecture::entierOpt(l->valeur(QStringLiteral("caisse_id")));
    n.caisseNom = l->valeur(QStringLiteral("caisse_nom"));
    n.permissions = lirePermissions(l->texte(QStringLiteral("permissions")));
    // The typed password is not known here, so the default one is recognised from the hash, and
    // only when the session already carried the flag; other sessions are spared the slow bcrypt
    // check. The placeholder and the column raise the flag by themselves.
    n.doitChangerMdp = hash == hashPlaceholder() || (s.doitChangerMdp && hashDuMotDePasseDefaut(hash)) ||
                       l->drapeau(QStringLiteral("doit_changer_mdp"));
    remplacerSession(n);
    // Sealed again over the refreshed role, register and permissions: with the old seal, the next
    // check would fail as soon as one of them had changed.
    enregistrer(n, sceau(n, login, hash));
    notifier();
    return Verification::confirmee;
}

void AuthService::surveillerConnexion() {
    // The signal is connected once, however often this is called. The direct call that follows
    // handles a database that is already connected, for which no signal may come.
    if (!suivi_) suivi_ = connect(&db_, &DatabaseService::changed, this, &AuthService::surChangementConnexion);
    surChangementConnexion();
}

void AuthService::surChangementConnexion() {
    // Only the passage from not connected to connected starts a check: the states false, true,
    // true start one at most, on the second. The state is recorded before the early return, so a
    // connection that came back with nobody signed in is not taken for a new one at the next
    // signal.
    const bool connecte = db_.estConnecte();
    const bool revenu = connecte && !etaitConnecte_;
    etaitConnecte_ = connecte;
    // A running check is not doubled, and verification_ is not overwritten while the destructor or
    // attendreVerification() may still have to wait on it.
    if (!revenu || !estAuthentifie() || verification_.isRunning()) return;
    // Counted before the task is queued, so a check still waiting for a thread is included. The
    // scope guard takes the count back however the task ends, by an exception too. The pool is
    // used because the query blocks.
    executeur::compter(+1);
    verification_ = QtConcurrent::run(&executeur::pool(), [this] {
        const auto fin = qScopeGuard([] { executeur::compter(-1); });
        verifierSession();
    });
}

// Blocks the calling thread until the background check has ended, and returns at once when none
// was started.
void AuthService::attendreVerification() { verification_.waitForFinished(); }

namespace auth_detail {

// The time left is read on the clock at the moment the row is read (SYSDATE), not at the start of the
// statement (NOW): a read that meets a lock set by another post after its statement began would
// otherwise see more than the lock's whole length and announce one minute too many.
QString messageVerrouActif(SqlExecuteur& c, qint64 id) {
    // Called inside the transaction whose guarded update changed no row, to tell how long the lock
    // that stopped it still runs.
    const DbResultat reste =
        c.executer(QStringLiteral("SELECT TIMESTAMPDIFF(MICROSECOND, SYSDATE(6), verrouille_jusqu_a) "
                                  "AS us FROM utilisateurs WHERE id = :id"),
                   {{"id", id}});
    const qint64 us =
        reste.lignes.isEmpty() ? 0 : lecture::entierOpt(reste.lignes.first().valeur(QStringLiteral("us"))).value_or(0);
    // A missing row, a missing date and a lock that has just run out are treated as 0 and announce
    // 1 minute. Without the max, a lock ended 90 seconds ago would give -1 + 1 = 0.
    return QStringLiteral("Compte temporairement verrouillé après plusieurs échecs — réessayez dans %1 min.")
        .arg(std::max<qint64>(us, 0) / 60'000'000 + 1);
}

}  // namespace auth_detail

ResultatAuth AuthService::_compterEchec(qint64 id) {
    // Counted on the server, so that failures on several posts add up; the fifth one locks. The
    // first update holds the row until the commit, so concurrent attempts on one account queue up.
    return db_.transaction([&](SqlExecuteur& c) -> ResultatAuth {
        // The increment always alters the row it reaches, so no affected row means that the WHERE
        // clause refused, typically for a lock set since the caller's read. The attempt is then
        // not counted. COALESCE makes a missing count start at 1.
        if (c.executer(
                 QStringLiteral("UPDATE utilisateurs SET tentatives_echouees = COALESCE(tentatives_echouees, 0) + 1 "
                                "WHERE id = :id AND (verrouille_jusqu_a IS NULL OR verrouille_jusqu_a <= NOW(6))"),
                 {{"id", id}})
                .lignesAffectees == 0)
            return {false, authd::messageVerrouActif(c, id), true};
        // The limit is tested by the database on the count just written: with a limit of 5, a
        // count that was 4 becomes 5 and locks, while one that was 3 becomes 4 and changes
        // nothing. The count returns to 0 with the lock, so a full series of attempts is available
        // after it. The text below says 15 min by itself: change it together with
        // kDureeVerrouSecondes.
        if (c.executer(QStringLiteral("UPDATE utilisateurs SET tentatives_echouees = 0, "
                                      "verrouille_jusqu_a = NOW(6) + INTERVAL :duree SECOND "
                                      "WHERE id = :id AND tentatives_echouees >= :max AND (verrouille_jusqu_a IS "
                                      "NULL OR verrouille_jusqu_a <= NOW(6))"),
                       {{"id", id}, {"duree", kDureeVerrouSecondes}, {"max", kEchecsAvantVerrou}})
                .lignesAffectees > 0)
            return {false, QStringLiteral("Trop de tentatives échouées — compte verrouillé 15 min."), true};
        return {false, QString::fromUtf8(authd::kIdentifiantsIncorrects)};
    });
}

std::optional<QString> AuthService::_effacerEchecs(qint64 id) {
    // Gives nothing when the failures are cleared, or the refusal to show when a lock is active;
    // the WHERE clause keeps a right password from lifting that lock. Call it only when there is
    // something to clear: by MySQL's default an update that leaves the values unchanged counts no
    // affected row, which would read here as a lock.
    return db_.transaction([&](SqlExecuteur& c) -> std::optional<QString> {
        if (c.executer(
                 QStringLiteral("UPDATE utilisateurs SET tentatives_echouees = 0, verrouille_jusqu_a = NULL "
                                "WHERE id = :id AND (verrouille_jusqu_a IS NULL OR verrouille_jusqu_a <= NOW(6))"),
                 {{"id", id}})
                .lignesAffectees == 0)
            return authd::messageVerrouActif(c, id);
        return std::nullopt;
    });
}

// ---------------------------------------------------------------- password operations

bool AuthService::verifierMotDePasseUtilisateur(qint64 id, const QString& motDePasse) {
    // Answers whether the password approves an action for this account. Unlike
    // verifierMotDePasseCompte(), it neither reads nor changes the failure count and the lock.
    try {
        const DbResultat r = db_.query(
            QStringLiteral("SELECT mot_de_passe FROM utilisateurs WHERE id = :id AND actif = 1 LIMIT 1"), {{"id", id}});
        if (r.lignes.isEmpty()) return false;
        const QString hash = r.lignes.first().texte(QStringLiteral("mot_de_passe"));
        // The initial and default passwords are known to everybody: they approve nothing.
        if (hash == hashPlaceholder() || hashDuMotDePasseDefaut(hash)) return false;
        return _verifierMdp(motDePasse, hash);
    } catch (const std::exception& e) {
        journal::erreur("[AUTH] verifierMotDePasseUtilisateur", e);
        // Thrown again after logging, so the caller can tell a database failure from a wrong
        // password, which returns false.
        throw;
    }
}

ResultatAuth AuthService::verifierMotDePasseCompte(qint64 id, const QString& motDePasse) {
    // Applies the lock and the failure count of connecter() to an account known by its id, without
    // touching the session or the preferences. A database failure comes back as a refusal, where
    // verifierMotDePasseUtilisateur() throws.
    try {
        const DbResultat r =
            db_.query(QStringLiteral("SELECT mot_de_passe, tentatives_echouees, "
                                     "TIMESTAMPDIFF(MICROSECOND, SYSDATE(6), verrouille_jusqu_a) AS verrou_restant_us "
                                     "FROM utilisateurs WHERE id = :id AND actif = 1 LIMIT 1"),
                      {{"id", id}});
        if (r.lignes.isEmpty()) return {false, QString::fromUtf8(authd::kIdentifiantsIncorrects)};
        const DbLigne& l = r.lignes.first();
        const auto resteUs = lecture::entierOpt(l.valeur(QStringLiteral("verrou_restant_us")));
        if (resteUs && *resteUs > 0)
            return {false,
                    QStringLiteral("Compte temporairement verrouillé après plusieurs échecs — réessayez dans %1 min.")
                        .arg(*resteUs / 60'000'000 + 1),
                    true};
        const QString hash = l.texte(QStringLiteral("mot_de_passe"));
        // The placeholder is tested first because _verifierMdp() would accept the initial password
        // for it, as connecter() does. Here such an account is refused, and the attempt is counted
        // as a failure.
        if (hash != hashPlaceholder() && _verifierMdp(motDePasse, hash)) {
            // Only the count decides here. An expired lock date may stay in the row, since the
            // guards treat a past date like none.
            if (lecture::entierOpt(l.valeur(QStringLiteral("tentatives_echouees"))).value_or(0) > 0) {
                if (const auto refus = _effacerEchecs(id)) return {false, *refus, true};
            }
            return {true, {}};
        }
        return _compterEchec(id);
    } catch (const std::exception& e) {
        journal::erreur("[AUTH] verifierMotDePasseUtilisateur", e);
        return {false, QStringLiteral("Base de données inaccessible")};
    }
}

ResultatAuth AuthService::changerMotDePasse(const QString& actuel, const QString& nouveau) {
    // The same copy serves from the password check to the new seal, so the account cannot change
    // halfway if another thread signs in.
    const Session s = session();
    if (!s.userId) return {false, QStringLiteral("Non connecté")};
    try {
        const DbResultat r = db_.query(
            QStringLiteral("SELECT login, mot_de_passe FROM utilisateurs WHERE id = :id LIMIT 1"), {{"id", *s.userId}});
        if (r.lignes.isEmpty()) return {false, QStringLiteral("Utilisateur introuvable")};
        const DbLigne& l = r.lignes.first();
        if (!_verifierMdp(actuel, l.texte(QStringLiteral("mot_de_passe"))))
            return {false, QStringLiteral("Mot de passe actuel incorrect")};
        // A failed hash stops here, before the update, so the old password remains in force.
        const auto hash = bcrypt::hacher(nouveau);
        if (!hash) return {false, QStringLiteral("Erreur : le mot de passe n'a pas pu être chiffré")};
        db_.query(QStringLiteral("UPDATE utilisateurs SET mot_de_passe = :hash, doit_changer_mdp = 0 WHERE id = :id"),
                  {{"hash", *hash}, {"id", *s.userId}});
        // The password hash is the seal's key, so the saved seal must follow it; otherwise the
        // next verifierSession() would close the session of the user who has just changed the
        // password.
        preferences::ecrire(authd::kSceau, sceau(s, l.texte(QStringLiteral("login")), *hash));
        if (s.doitChangerMdp) {
            {
                QMutexLocker verrou(&mutex_);
                // Hashing and the queries take time, and another user may have signed in since;
                // the flag is lowered only if the session is still that of the same account.
                if (session_.userId == s.userId) session_.doitChangerMdp = false;
            }
            preferences::ecrire(authd::kDoitChanger, false);
            notifier();
        }
        return {true, QStringLiteral("Mot de passe modifié")};
    } catch (const std::exception& e) {
        journal::erreur("AuthService.changerMotDePasse", e);
        return {false, QStringLiteral("Erreur : ") +
                           Echec::depuis(e).texte(QStringLiteral("le mot de passe n'a pas pu être enregistré."))};
    }
}

ResultatAuth AuthService::forcerChangementMdp(const QString& nouveau) {
    const Session s = session();
    if (!s.userId) return {false, QStringLiteral("Non connecté")};
    // Without the current password, only the change that the sign-in demanded.
    if (!s.doitChangerMdp) return {false, QStringLiteral("Aucun changement de mot de passe n'est demandé")};
    // Tested before the hashing and the update. The default password would bring the same demand
    // back at the next sign-in. An initial password that is not configured is empty and excludes
    // nothing.
    if (estMotDePasseDefaut(nouveau) ||
        (!installation::motDePasseInitial().isEmpty() && nouveau == installation::motDePasseInitial()))
        return {false, QStringLiteral("Choisissez un mot de passe personnel, différent du mot de passe par défaut")};
    try {
        const auto hash = bcrypt::hacher(nouveau);
        if (!hash) return {false, QStringLiteral("Erreur : le mot de passe n'a pas pu être chiffré")};
        // No affected row means that the account has gone: bcrypt salts each hash afresh, so the
        // stored value changes even when the same password is chosen again.
        const DbResultat r = db_.query(
            QStringLiteral("UPDATE utilisateurs SET mot_de_passe = :hash, doit_changer_mdp = 0 WHERE id = :id"),
            {{"hash", *hash}, {"id", *s.userId}});
        if (r.lignesAffectees == 0) return {false, QStringLiteral("Utilisateur introuvable")};
        // The seal needs the login as the column spells it, while the session holds it as typed at
        // sign-in. If the row has vanished since the update, the saved seal is left as it was.
        const DbResultat lu =
            db_.query(QStringLiteral("SELECT login FROM utilisateurs WHERE id = :id"), {{"id", *s.userId}});
        if (!lu.lignes.isEmpty())
            preferences::ecrire(authd::kSceau, sceau(s, lu.lignes.first().texte(QStringLiteral("login")), *hash));
        {
            // Same test on the user as in changerMotDePasse(), in its own block so that the mutex
            // is free before the signal reaches receivers that read the session.
            QMutexLocker verrou(&mutex_);
            if (session_.userId == s.userId) session_.doitChangerMdp = false;
        }
        // Saved as well as changed in memory, or chargerSession() would bring the demand back at
        // the next start.
        preferences::ecrire(authd::kDoitChanger, false);
        notifier();
        return {true, {}};
    } catch (const std::exception& e) {
        journal::erreur("AuthService.forcerChangementMdp", e);
        return {false, QStringLiteral("Erreur : ") +
                           Echec::depuis(e).texte(QStringLiteral("le mot de passe n'a pas pu être enregistré."))};
    }
}

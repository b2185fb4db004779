/*
 * Forwards the shell's session calls to the AuthService it was built over and keeps no session
 * state of its own, so a read gives what the service answers at that moment. Sign-in and password
 * changes pass through `resultat`, which turns the service's outcome into the shell's type. Change
 * notices travel the other way, from the service's signal to the shell's.
 */
#include "screens/shared/session_auth.h"

#include "services/auth/auth_service.h"

namespace {
ResultatSession resultat(const ResultatAuth& r) { return {r.success, r.message}; }
}  // namespace

SessionAuth::SessionAuth(AuthService& auth, QObject* parent) : SessionShell(parent), auth_(auth) {
    // Signal chained to signal with the default connection type: when the service emits from a
    // thread other than this object's, the notice is queued and comes out on this object's thread.
    connect(&auth_, &AuthService::changed, this, &SessionShell::changed);
}

std::optional<qint64> SessionAuth::userId() const { return auth_.userId(); }
QString SessionAuth::role() const { return auth_.role(); }
QString SessionAuth::login() const { return auth_.login(); }
QString SessionAuth::userNomComplet() const { return auth_.userNomComplet(); }
std::optional<qint64> SessionAuth::caisseId() const { return auth_.caisseId(); }
QString SessionAuth::caisseNom() const { return auth_.caisseNom(); }
bool SessionAuth::hasAccess(int module) const { return auth_.hasAccess(module); }
bool SessionAuth::hasSousAccess(int code) const { return auth_.hasSousAccess(code); }
bool SessionAuth::estAdmin() const { return auth_.estAdmin(); }
bool SessionAuth::estGerantOuAdmin() const { return auth_.estGerantOuAdmin(); }
bool SessionAuth::doitChangerMotDePasse() const { return auth_.doitChangerMotDePasse(); }
QString SessionAuth::boutiqueNom() const { return auth_.boutiqueNom(); }
QString SessionAuth::roleLabel() const { return auth_.roleLabel(); }
void SessionAuth::chargerSession() { auth_.chargerSession(); }
// Uses the service's session check, not `chargerSession`.
void SessionAuth::relireCompte() { auth_.verifierSession(); }
ResultatSession SessionAuth::connecter(const QString& login, const QString& motDePasse) {
    return resultat(auth_.connecter(login, motDePasse));
}
void SessionAuth::deconnecter() { auth_.deconnecter(); }
ResultatSession SessionAuth::changerMotDePasse(const QString& actuel, const QString& nouveau) {
    return resultat(auth_.changerMotDePasse(actuel, nouveau));
}
ResultatSession SessionAuth::forcerChangementMdp(const QString& nouveau) {
    return resultat(auth_.forcerChangementMdp(nouveau));
}

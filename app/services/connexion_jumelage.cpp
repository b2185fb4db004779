/*
 * Opens connections for the pairing account, taking the opener, the server fingerprint, the CA
 * file and the password from dependencies a caller can replace. A separate function stores what an
 * admission brought back.
 */
#include "services/connexion_jumelage.h"

#include "platform/installation.h"
#include "services/credentials_service.h"
#include "services/database_service.h"

AccesJumelage::AccesJumelage() : AccesJumelage(Dependances{}) {}

// Only the dependencies left empty get the installation's own, so a caller may replace one and
// keep the rest.
AccesJumelage::AccesJumelage(Dependances d) : dep_(std::move(d)) {
    if (!dep_.ouvrir) dep_.ouvrir = [](const ParametresConnexion& p) { return MysqlConnexion::ouvrir(p); };
    if (!dep_.empreinte) dep_.empreinte = std::make_shared<EmpreinteServeurStockee>();
    if (!dep_.fichierCA) dep_.fichierCA = [] { return installation::fichierCA(); };
    if (!dep_.motDePasse) dep_.motDePasse = [] { return installation::motDePassePairing(); };
}

std::unique_ptr<MysqlConnexion> AccesJumelage::ouvrir(const QString& hote, int delaiMs) const {
    const QString mdp = dep_.motDePasse();
    // Checked first, so that a missing password is reported as such and no connection is
    // attempted.
    if (mdp.isEmpty())
        throw ErreurMetier(QStringLiteral("Mot de passe du compte de jumelage absent de l'installation"));
    ParametresConnexion p;
    p.hote = hote.trimmed();
    p.port = DatabaseService::kPort;
    p.utilisateur = kUtilisateur;
    p.motDePasse = mdp;
    p.delaiConnexionMs = delaiMs;
    p.fichierCA = dep_.fichierCA();
    p.empreinteAttendue = dep_.empreinte->lire().value_or(QString());
    p.accepterServeurInconnu = true;
    return dep_.ouvrir(p);
}

void enregistrerAdmission(CredentialsService& credentials, const QString& motDePasse, const QString& empreinte) {
    credentials.enregistrerAdmission(motDePasse);
    // An empty fingerprint is not written.
    if (!empreinte.isEmpty()) credentials.setEmpreinteServeur(empreinte);
}

#include "services/auth/connexion_jumelage.h"

#include "platform/installation.h"
#include "services/commun/credentials_service.h"
#include "services/commun/database_service.h"

AccesJumelage::AccesJumelage() : AccesJumelage(Dependances{}) {}

AccesJumelage::AccesJumelage(Dependances d) : dep_(std::move(d)) {
    if (!dep_.ouvrir) dep_.ouvrir = [](const ParametresConnexion& p) { return MysqlConnexion::ouvrir(p); };
    if (!dep_.fichierCA) dep_.fichierCA = [] { return installation::fichierCA(); };
    if (!dep_.caPem) dep_.caPem = [] { return installation::caPem(); };
    if (!dep_.motDePasse) dep_.motDePasse = [] { return installation::motDePassePairing(); };
}

std::unique_ptr<MysqlConnexion> AccesJumelage::ouvrir(const QString& hote, int delaiMs) const {
    const QString mdp = dep_.motDePasse();
    if (mdp.isEmpty())
        throw ErreurMetier(QStringLiteral("Mot de passe du compte de jumelage absent de l'installation"));
    ParametresConnexion p;
    p.hote = hote.trimmed();
    p.port = DatabaseService::kPort;
    p.utilisateur = kUtilisateur;
    p.motDePasse = mdp;
    p.delaiConnexionMs = delaiMs;
    p.caPem = dep_.caPem();
    p.fichierCA = dep_.fichierCA();
    // Admission is the user's explicit choice of server, and it resets the pin: a pin left by an earlier
    // admission (a reinstalled server) must not stand in the way. The installation's CA still does.
    p.accepterServeurInconnu = true;
    return dep_.ouvrir(p);
}

void enregistrerAdmission(CredentialsService& credentials, const QString& motDePasse, const QString& empreinte) {
    credentials.enregistrerAdmission(motDePasse);
    if (!empreinte.isEmpty()) credentials.setEmpreinteServeur(empreinte);
}

/*
 * Reads what the sign-in screen shows with one query per method, and treats a missing connection
 * in two ways: the account list throws, the shop display returns nothing.
 */
#include "services/auth/accueil_connexion_service.h"

#include "platform/erreurs.h"
#include "services/commun/database_service.h"

QList<CompteConnexion> AccueilConnexionService::comptesProposes() const {
    if (!db_.estConnecte()) throw ErreurMetier(QStringLiteral("Base de données inaccessible"));
    const DbResultat res =
        db_.query(QStringLiteral("SELECT login, nom, prenom FROM utilisateurs WHERE role NOT IN "
                                 "('super_admin', 'serveur') AND actif = 1 ORDER BY nom, prenom"));
    QList<CompteConnexion> comptes;
    comptes.reserve(res.lignes.size());
    for (const DbLigne& l : res.lignes) {
        const QString login = l.texte(QStringLiteral("login"));
        // The trim removes the joining space when one part is empty: an empty prenom with nom
        // "Caisse 2" gives "Caisse 2", and two empty parts give an empty text, which the login
        // then replaces.
        QString nom = (l.texte(QStringLiteral("prenom")) + QLatin1Char(' ') + l.texte(QStringLiteral("nom"))).trimmed();
        if (nom.isEmpty()) nom = login;
        comptes.append({login, nom});
    }
    return comptes;
}

std::optional<VitrineBoutique> AccueilConnexionService::vitrine() const {
    if (!db_.estConnecte()) return std::nullopt;
    const DbResultat res = db_.query(QStringLiteral("SELECT nom, logo_url, logo_data FROM boutiques LIMIT 1"));
    if (res.lignes.isEmpty()) return std::nullopt;
    const DbLigne& l = res.lignes.first();
    return VitrineBoutique{l.texte(QStringLiteral("nom")), l.texte(QStringLiteral("logo_url")),
                           l.texte(QStringLiteral("logo_data"))};
}

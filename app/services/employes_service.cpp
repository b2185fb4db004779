/*
 * Updates the job title of the employees linked to an account in one statement; a database failure
 * is logged and returned as false, so callers must test the result.
 */
#include "services/employes_service.h"

#include "platform/erreurs.h"
#include "platform/journal.h"
#include "services/database_service.h"

bool EmployesService::mettreAJourPostePourUtilisateur(qint64 utilisateurId, const QString& poste) const {
    try {
        db_.query(QStringLiteral("UPDATE employes SET poste = :poste WHERE utilisateur_id = :uid"),
                  {{"poste", poste}, {"uid", utilisateurId}});
        return true;
    } catch (const std::exception& e) {
        journal::erreur("EmployesService.mettreAJourPostePourUtilisateur", e);
        return false;
    }
}

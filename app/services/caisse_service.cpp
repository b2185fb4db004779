#include "services/caisse_service.h"

#include "platform/journal.h"
#include "services/database_service.h"

std::optional<QString> CaisseService::caisseVerrouilleeMessage(std::optional<qint64> caisseId) {
    if (!caisseId) return std::nullopt;
    try {
        // The server's clock decides: posts' clocks may drift.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT u.nom AS nom FROM caisses c LEFT JOIN utilisateurs u ON u.id = c.verrouillee_par "
                           "WHERE c.id = :id AND c.verrouillee_par IS NOT NULL "
                           "AND c.verrouillee_depuis >= NOW() - INTERVAL 30 MINUTE LIMIT 1"),
            {{QStringLiteral("id"), *caisseId}});
        if (r.vide()) return std::nullopt;
        QString nom = r.lignes.first().texte(QStringLiteral("nom")).trimmed();
        if (nom.isEmpty()) nom = QStringLiteral("un autre utilisateur");
        return QStringLiteral("Cette caisse est en cours de clôture par %1, veuillez patienter.").arg(nom);
    } catch (const std::exception& e) {
        journal::ecrire(QStringLiteral("CaisseService.caisseVerrouilleeMessage error: ") + texteErreur(e));
        return std::nullopt;
    }
}

void CaisseService::exigerCaisseLibre(std::optional<qint64> caisseId) {
    if (auto message = caisseVerrouilleeMessage(caisseId)) throw CaisseVerrouilleeException(*message);
}

#include "screens/shared/widgets/relais_impression.h"

#include "core/widgets/barre_message.h"
#include "core/widgets/tache.h"
#include "services/file_impression_service.h"
#include "services/session_utilisateur.h"

#include <QPointer>
#include <QWidget>

void enfilerImpressionRelais(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                             const QString& clientNom, qint64 folioId, const QString& typeDocument,
                             const Montant& montant, OptionsRelais options) {
    QPointer<QWidget> ecran(contexte);
    tache::lancer(
        nullptr,
        [&db, &session, clientNom, folioId, typeDocument, montant] {
            return FileImpressionService(db, session).enfiler(typeDocument, folioId, clientNom, montant).has_value();
        },
        [ecran, options](tache::Issue<bool> r) {
            const bool ok = r.ok() && *r;
            if (!options.silencieux && ecran && ecran->isVisible()) {
                if (ok)
                    BarreMessage::succes(
                        ecran, QStringLiteral("Envoyé au PC pour impression (Gestion de Vente → Impression)."));
                else
                    BarreMessage::erreur(ecran, QStringLiteral("Impossible d'envoyer à la file d'impression."));
            }
            if (options.termine) options.termine(ok);
        });
}

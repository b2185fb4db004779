#include "screens/shared/widgets/relais_impression.h"

#include "core/widgets/barre_message.h"
#include "core/widgets/tache.h"
#include "services/commun/session_utilisateur.h"

#include <QPointer>
#include <QWidget>

namespace {

void direRelais(QWidget* ecran, bool ok) {
    if (!ecran || !ecran->isVisible()) return;
    if (ok)
        BarreMessage::succes(ecran, QStringLiteral("Envoyé au PC pour impression (Gestion de Vente → Impression)."));
    else
        BarreMessage::erreur(ecran, ApresPaiementService::kRelaisImpossible);
}

}  // namespace

void enfilerImpressionRelais(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                             const QString& clientNom, qint64 folioId, const QString& typeDocument,
                             const Montant& montant, OptionsRelais options) {
    QPointer<QWidget> ecran(contexte);
    const DocumentRelais document{typeDocument, folioId, clientNom, montant};
    tache::lancer(
        nullptr, [&db, &session, document] { return ApresPaiementService::relayer(db, session, document); },
        [ecran, options](tache::Issue<std::monostate> r) {
            const bool ok = r.ok();
            if (!options.silencieux) direRelais(ecran, ok);
            if (options.termine) options.termine(ok);
        });
}

namespace {

// One way for every document: the service's answer said on the screen as the options ask.
template <class Document>
void lancerImpression(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                      ImprimanteTicket& imprimante, const DocumentRelais& document, Document contenu,
                      OptionsRelais options) {
    QPointer<QWidget> ecran(contexte);
    tache::lancer(
        nullptr,
        [&db, &session, &imprimante, document, contenu = std::move(contenu)] {
            return ApresPaiementService(db, session, imprimante).imprimerOuRelayer(document, contenu);
        },
        [ecran, options](tache::Issue<ApresPaiementService::Issue> r) {
            const ApresPaiementService::Issue issue = r.ok() ? *r : ApresPaiementService::Issue{false, r.erreur};
            if (issue.relaye) {
                if (!options.silencieux) direRelais(ecran, issue.ok());
            } else if (issue.erreur) {
                if (options.erreurImpression)
                    options.erreurImpression(*issue.erreur);
                else if (ecran)
                    BarreMessage::erreur(ecran, *issue.erreur);
            }
            if (options.termine) options.termine(issue.ok());
        });
}

}  // namespace

void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const DocumentRelais& document, DocumentTicket ticket,
                       OptionsRelais options) {
    lancerImpression(contexte, db, session, imprimante, document, std::move(ticket), std::move(options));
}

void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const DocumentRelais& document, RecuVenteData recu,
                       OptionsRelais options) {
    lancerImpression(contexte, db, session, imprimante, document, std::move(recu), std::move(options));
}

void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const DocumentRelais& document, RetourTicketData retour,
                       OptionsRelais options) {
    lancerImpression(contexte, db, session, imprimante, document, std::move(retour), std::move(options));
}

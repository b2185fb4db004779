/*
 * Sends ticket work to a background task and reports the outcome on the screen that asked. The
 * `imprimerOuRelayer` overloads reduce their document to a callable giving a pair of description
 * and content; `lancerImpression` runs it on the worker, passes the pair to the service and sorts
 * the answer into relayed, failed or printed. A relay is announced by `direRelais`, which starts
 * `suivreTravail`, a timed poll of the queued job. Screens are held by QPointer, but `db`,
 * `session` and `imprimante` by bare reference or pointer, so these must outlive the tasks and the
 * polling.
 */
#include "screens/shared/widgets/relais_impression.h"

#include "core/widgets/barre_message.h"
#include "core/widgets/tache.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/file_impression_service.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

// A relayed ticket is followed for a minute: when the post that prints it fails on the ticket itself
// (its document gone, or a ticket that cannot be built), the post that asked says so with the reason
// the queue shows. A printer that does not answer is the printing post's business.
constexpr int kSuiviMs = 1500;
// 40 waits of 1500 ms make 60 s, not counting the time of the reads.
constexpr int kSuiviTours = 40;

void suivreTravail(QPointer<QWidget> ecran, DatabaseService* db, const SessionUtilisateur* session, qint64 travail,
                   int tour) {
    if (!ecran || tour >= kSuiviTours) return;
    // The screen is the timer's context, so its destruction cancels the pending tour. Each tour
    // starts the next from its result callback, so the reads of one following never overlap.
    QTimer::singleShot(kSuiviMs, ecran, [=] {
        tache::lancer(
            ecran, [db, session, travail] { return FileImpressionService(*db, *session).lireJob(travail); },
            [=](tache::Issue<std::optional<FileImpressionJob>> r) {
                if (r.ok() && (!*r || (*r)->imprimeAt)) return;  // printed, or taken off the queue
                // Ends the following even when the screen is hidden and nothing is shown.
                if (r.ok() && (*r)->echecsDocument > 0 && (*r)->erreur) {
                    if (ecran && ecran->isVisible())
                        BarreMessage::erreur(ecran, QStringLiteral("Ticket non imprimé : ") + *(*r)->erreur);
                    return;
                }
                suivreTravail(ecran, db, session, travail, tour + 1);  // still waiting, or a passing failure
            });
    });
}

void direRelais(QWidget* ecran, DatabaseService& db, const SessionUtilisateur& session, bool ok,
                std::optional<qint64> travail) {
    // A hidden screen gets no bar and no follow-up either, since the polling starts only below.
    if (!ecran || !ecran->isVisible()) return;
    if (!ok) {
        BarreMessage::erreur(ecran, ApresPaiementService::kRelaisImpossible);
        return;
    }
    BarreMessage::succes(ecran, QStringLiteral("Envoyé au PC pour impression (Gestion de Vente → Impression)."));
    if (travail) suivreTravail(ecran, &db, &session, *travail, 0);
}

}  // namespace

void enfilerImpressionRelais(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                             const QString& clientNom, qint64 folioId, const QString& typeDocument,
                             const Montant& montant, OptionsRelais options) {
    QPointer<QWidget> ecran(contexte);
    const DocumentRelais document{typeDocument, folioId, clientNom, montant};
    // No owner widget is given, and the callback runs `termine` without testing the screen, so
    // what `termine` captures must look after its own lifetime.
    tache::lancer(
        nullptr, [&db, &session, document] { return ApresPaiementService::relayer(db, session, document); },
        [ecran, &db, &session, options](tache::Issue<qint64> r) {
            const bool ok = r.ok();
            if (!options.silencieux) direRelais(ecran, db, session, ok, r.valeur);
            if (options.termine) options.termine(ok);
        });
}

namespace {

// One way for every document, made on the worker: the service's answer said on the screen as the
// options ask.
template <class Preparer>
void lancerImpression(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                      ImprimanteTicket& imprimante, Preparer preparer, OptionsRelais options) {
    QPointer<QWidget> ecran(contexte);
    tache::lancer(
        nullptr,
        [&db, &session, &imprimante, preparer = std::move(preparer)] {
            // The document is made here, on the worker, so a `preparer` may wait but must not
            // touch widgets.
            const auto [document, contenu] = preparer();
            return ApresPaiementService(db, session, imprimante).imprimerOuRelayer(document, contenu);
        },
        [ecran, &db, &session, options](tache::Issue<ApresPaiementService::Issue> r) {
            // A task that failed outright is put in the service's own form, error included, so the
            // branches below read one type.
            const ApresPaiementService::Issue issue = r.ok() ? *r : ApresPaiementService::Issue{false, r.erreur};
            if (issue.relaye) {
                // `silencieux` mutes only the relay bars; the error of a local print is still
                // shown.
                if (!options.silencieux) direRelais(ecran, db, session, issue.ok(), issue.travail);
            } else if (issue.erreur) {
                // The handler is called even if the screen is gone; only the default bar needs it.
                if (options.erreurImpression)
                    options.erreurImpression(*issue.erreur);
                else if (ecran)
                    BarreMessage::erreur(ecran, *issue.erreur);
            }
            if (options.termine) options.termine(issue.ok());
        });
}

// A document already made, handed to the worker as it is.
template <class Document>
auto tel(const DocumentRelais& document, Document contenu) {
    // Copies the document into the closure, as the caller's reference may be dead when the worker
    // runs.
    return [document, contenu = std::move(contenu)] { return std::pair{document, contenu}; };
}

}  // namespace

void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const DocumentRelais& document, DocumentTicket ticket,
                       OptionsRelais options) {
    lancerImpression(contexte, db, session, imprimante, tel(document, std::move(ticket)), std::move(options));
}

void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const DocumentRelais& document, RecuVenteData recu,
                       OptionsRelais options) {
    lancerImpression(contexte, db, session, imprimante, tel(document, std::move(recu)), std::move(options));
}

void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const DocumentRelais& document, RetourTicketData retour,
                       OptionsRelais options) {
    lancerImpression(contexte, db, session, imprimante, tel(document, std::move(retour)), std::move(options));
}

void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, std::function<RecuAImprimer()> preparer, OptionsRelais options) {
    lancerImpression(
        contexte, db, session, imprimante,
        [preparer = std::move(preparer)] {
            RecuAImprimer r = preparer();
            return std::pair{std::move(r.document), std::move(r.recu)};
        },
        std::move(options));
}

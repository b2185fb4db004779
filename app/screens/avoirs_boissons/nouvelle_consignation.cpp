/*
 * Chains the entry of a consignation to the offer of its ticket. nouvelleConsignation opens the
 * dialog; once that returns a consignation, the callback reports its number and calls
 * proposerTicketConsignation, which asks what to do, reads the settings in a task, then previews
 * or prints. Each step runs in a later callback, so the screen is held by a QPointer and tested
 * again every time. The database, session and printer are held by plain pointers and must outlive
 * those callbacks.
 */
#include "screens/avoirs_boissons/nouvelle_consignation.h"

#include "core/widgets/barre_message.h"
#include "core/widgets/choix_impression.h"
#include "core/widgets/tache.h"
#include "screens/avoirs_boissons/avoir_boisson_dialog.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "screens/shared/textes_echec.h"
#include "screens/shared/widgets/relais_impression.h"
#include "services/impression/imprimante_ticket.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"

#include <QPointer>

namespace avoirsboissons {

void proposerTicketConsignation(QWidget* contexte, DatabaseService* db, const SessionUtilisateur* session,
                                ImprimanteTicket* imprimante, const AvoirBoissonConsignation& cons) {
    // Turns null when the widget is destroyed, which the callbacks below test. `cons` is captured
    // by value, so the ticket does not depend on the caller's object.
    QPointer<QWidget> ecran(contexte);
    choixImpression(
        contexte, QStringLiteral("choixImpressionConsignation"),
        QStringLiteral("Consignation %1 créée").arg(cons.numero()),
        QStringLiteral("Voulez-vous imprimer le ticket de consignation ?"), 420,
        {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
         {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
        [ecran, db, session, imprimante, cons](const QString& choix) {
            // An empty choice ends here, before any settings are read.
            if (!ecran || choix.isEmpty()) return;
            // Shop and printer settings come back as one pair, so a single failure test covers
            // both.
            tache::lancer(
                ecran.data(),
                [db, imprimante] { return std::pair(ParametresLecture(*db).getConfig(), imprimante->config()); },
                [ecran, db, session, imprimante, cons,
                 choix](tache::Issue<std::pair<ConfigCave, TicketPrinterConfig>> r) {
                    if (!ecran) return;
                    if (!r.ok()) return void(BarreMessage::echec(ecran.data(), r, textesechec::kReglagesImpression));
                    const auto& [boutique, t] = *r;
                    // Any choice other than "apercu" goes on to print.
                    if (choix == u"apercu")
                        return void(avoir_boisson_ticket_pdf::apercuConsignationTicket(
                            ecran.data(), cons, boutique, t.formatPapier, t.piedTicket, t.pdfPolice, t.pdfMargeHautMm,
                            t.pdfMargeMm, t.pdfTaille));
                    // A line without a unit price counts as 0: 3 at 500 and 2 unpriced give 1500.
                    Montant total;
                    for (const AvoirBoisson& l : cons.lignes) total += l.prixUnitaire.value_or(Montant()) * l.quantite;
                    imprimerOuRelayer(ecran.data(), *db, *session, *imprimante,
                                      {QStringLiteral("consignation"), cons.id, cons.clientNom, total},
                                      DocumentTicket(cons, boutique));
                });
        },
        QStringLiteral("Ignorer"));
}

void nouvelleConsignation(QWidget* contexte, const QString& modeStock, const QList<StockProduit>& produits,
                          DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                          ImprimanteTicket& imprimante, std::function<void(const QString& numero)> enregistre) {
    QPointer<QWidget> ecran(contexte);
    // Addresses are copied into the callback because the reference parameters end with this call.
    DatabaseService* pdb = &db;
    const SessionUtilisateur* psession = &session;
    ImprimanteTicket* pimprimante = &imprimante;
    AvoirBoissonDialog::show(
        contexte, modeStock, produits, db, session, horloge,
        [ecran, pdb, psession, pimprimante, enregistre](const std::optional<AvoirBoissonConsignation>& c) {
            // Without a screen, neither `enregistre` nor the ticket question runs.
            if (!c || !ecran) return;
            if (enregistre) enregistre(c->numero());
            proposerTicketConsignation(ecran.data(), pdb, psession, pimprimante, *c);
        });
}

}  // namespace avoirsboissons

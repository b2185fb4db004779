/*
 * Asks what to do with a new credit note, loads the settings in a task once a choice is made, then
 * opens the preview or hands the ticket to `imprimerOuRelayer`. Each step is a callback of the one
 * before and carries its own copy of the note and a QPointer to the screen.
 */
#include "screens/shared/widgets/ticket_avoir.h"

#include "core/widgets/barre_message.h"
#include "core/widgets/choix_impression.h"
#include "core/widgets/tache.h"
#include "models/avoir.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "screens/shared/textes_echec.h"
#include "screens/shared/widgets/relais_impression.h"
#include "services/impression/imprimante_ticket.h"
#include "services/parametres/parametres_service.h"

#include <QPointer>

#include <utility>

void proposerTicketAvoir(QWidget* ecran, DatabaseService& db, const SessionUtilisateur& session,
                         ImprimanteTicket& imprimante, const Avoir& avoir) {
    if (!ecran) return;
    // Plain pointers let the nested callbacks capture by value; the objects behind them must live
    // until the last callback.
    DatabaseService* base = &db;
    const SessionUtilisateur* s = &session;
    ImprimanteTicket* i = &imprimante;
    QPointer<QWidget> g(ecran);
    choixImpression(
        ecran, QStringLiteral("choixImpressionAvoir"), QStringLiteral("Avoir %1 créé").arg(avoir.numeroTicket()),
        QStringLiteral("Voulez-vous imprimer le ticket d'avoir ?"), 420,
        {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
         {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
        [g, base, s, i, avoir](const QString& choix) {
            if (!g) return;
            tache::lancer(
                g.data(), [base, i] { return std::pair(ParametresLecture(*base).getConfig(), i->config()); },
                [g, base, s, i, avoir, choix](tache::Issue<std::pair<ConfigCave, TicketPrinterConfig>> r) {
                    // Tested again, as the screen may have closed while the settings were read.
                    if (!g) return;
                    if (!r.ok()) return void(BarreMessage::echec(g, r, textesechec::kReglagesImpression));
                    const auto& [boutique, c] = *r;
                    // Any choice other than the preview goes on to print.
                    if (choix == u"apercu") {
                        avoir_ticket_pdf::apercuAvoirTicket(g, avoir, boutique, c.formatPapier, c.piedTicket,
                                                            c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
                        return;
                    }
                    // The options are left at their defaults: relay bars are shown and print
                    // errors appear on the screen.
                    imprimerOuRelayer(g, *base, *s, *i,
                                      {QStringLiteral("avoir"), avoir.id, avoir.clientNom, avoir.montant},
                                      DocumentTicket(avoir, boutique));
                });
        },
        QStringLiteral("Ignorer"));
}

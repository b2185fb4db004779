#pragma once
// Hands a document to the shared print queue instead of printing it here (the post relays its
// printing), or prints it here, as the post's settings say. The work runs off the user-interface
// thread; unless silent, and while `contexte` is still shown, a green or red bar says how a relay
// went, and a red one later when the post that prints a relayed document fails on the document itself
// (gone, or a ticket that cannot be built), with its reason. A failed relay is not followed by a local
// print.
//
//   imprimerOuRelayer(this, db, auth, imprimante, {QStringLiteral("ticket_vente"), recu.id, recu.clientNom,
//                     recu.totalRegler}, recu);

#include "platform/montant.h"
#include "services/impression/apres_paiement_service.h"
#include "services/impression/document_ticket.h"

#include <QString>

#include <functional>

class DatabaseService;
class QWidget;
class SessionUtilisateur;

struct OptionsRelais {
    bool silencieux = false;
    // Called on the user-interface thread with true when the document went (queued or printed).
    std::function<void(bool)> termine{};
    // Shows the error of a print made here; by default a red bar on `contexte`.
    std::function<void(const QString&)> erreurImpression{};
};

void enfilerImpressionRelais(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                             const QString& clientNom, qint64 folioId, const QString& typeDocument,
                             const Montant& montant, OptionsRelais options = {});

void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const DocumentRelais& document, DocumentTicket ticket,
                       OptionsRelais options = {});
// A receipt and a return, printed here by their named prints.
void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const DocumentRelais& document, RecuVenteData recu,
                       OptionsRelais options = {});
void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, const DocumentRelais& document, RetourTicketData retour,
                       OptionsRelais options = {});

// A receipt made first on the worker (one that waits there for its stored sale), printed by its named print.
struct RecuAImprimer {
    DocumentRelais document;
    RecuVenteData recu;
};
void imprimerOuRelayer(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                       ImprimanteTicket& imprimante, std::function<RecuAImprimer()> preparer,
                       OptionsRelais options = {});

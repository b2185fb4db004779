#pragma once
// What follows a recorded payment on this post, in one place for the till, the cashing-in, the sale
// follow-ups and the register screens: the cash drawer, the change credit note's ticket, and for each
// document whether this post prints it or relays it through the shared print queue to the post that
// prints. Widget-free and blocking (printer, database): screens call it with the task helper.
//
//   ApresPaiementService(db, session, imprimante).apresPaiement({.origine = Origine::vente, .paye = paye,
//                                                                .avoir = avoir});

#include "models/avoir.h"
#include "models/parametres.h"
#include "platform/montant.h"
#include "services/impression/imprimante_ticket.h"

#include <QString>

#include <functional>
#include <optional>

class DatabaseService;
class SessionUtilisateur;

// A document as the print queue names it: its kind ("ticket_vente", "avoir", "facture_a4a5"…), its
// id, and the client name and amount the queue shows.
struct DocumentRelais {
    QString type;
    qint64 folioId = 0;
    QString clientNom{};
    Montant montant{};
};

class ApresPaiementService {
public:
    // Which payment it was: the till's direct sale or the cashing-in of pending sales.
    enum class Origine { vente, encaissement };

    struct Paiement {
        Origine origine = Origine::vente;
        Montant paye{};     // everything received
        Montant especes{};  // its cash part
        // The change credit note just made, when there is one.
        std::optional<Avoir> avoir{};
        // The shop record for the credit note's ticket; read from the database when absent.
        std::optional<ConfigCave> boutique{};
    };

    // How a document went: relayed to the queue or printed here, and the text of a failure.
    struct Issue {
        bool relaye = false;
        ResultatImpression erreur{};
        // The job a relay put into the queue.
        std::optional<qint64> travail{};
        bool ok() const { return !erreur; }
    };

    static inline const QString kRelaisImpossible = QStringLiteral("Impossible d'envoyer à la file d'impression.");

    ApresPaiementService(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante)
        : db_(db), session_(session), imprimante_(imprimante) {}

    // The drawer opens when money was received: anything paid at the till, a cash part at the
    // cashing-in (a card or Mobile Money cashing leaves it shut).
    static bool ouvreTiroir(const Paiement& p);
    // Whether the post relays this kind of document: A4/A5 documents follow the documents switch, every
    // other kind the tickets switch.
    static bool relaie(const TicketPrinterConfig& c, const QString& typeDocument);

    // After a recorded payment: the drawer when ouvreTiroir says so (its failure is the drawer's own
    // business), then the credit note's ticket, relayed or printed as the settings say. Answers the
    // credit note's failure, nothing when it went or there is none.
    ResultatImpression apresPaiement(const Paiement& p);

    // The document relayed when the post relays its kind, else `ticket` printed here; a receipt and a
    // return print here by their named prints (TicketPrinterService::imprimerVente, imprimerRetour).
    Issue imprimerOuRelayer(const DocumentRelais& document, const DocumentTicket& ticket);
    Issue imprimerOuRelayer(const DocumentRelais& document, const RecuVenteData& recu);
    Issue imprimerOuRelayer(const DocumentRelais& document, const RetourTicketData& retour);
    // The document put into the shared print queue in the signed-in user's name; throws when the queue
    // did not take it (DroitRefuseException when nobody is signed in). The one road of every relay.
    // The new job's id.
    static qint64 relayer(DatabaseService& db, const SessionUtilisateur& session, const DocumentRelais& document);

private:
    // `imprimerIci` runs only when the document prints here (a relay needs none of what it reads).
    Issue _imprimerOuRelayer(const DocumentRelais& document, const std::function<ResultatImpression()>& imprimerIci);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    ImprimanteTicket& imprimante_;
};

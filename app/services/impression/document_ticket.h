#pragma once
// One roll ticket, whatever its kind: a receipt, an order slip, a credit note, a return, a product
// exchange, a closing, a drink credit, its withdrawal or exchange, or the printer test. Each kind
// renders its ESC/POS bytes (network and Bluetooth roads) and its roll PDF (print system road) for
// the settings given, so the printer sends any ticket by one road and the relay and the automatic
// printer hand over the same value.
//
//   imprimante.imprimer(recu);                       // a receipt
//   imprimante.imprimer({avoir, boutique});          // a credit note with the shop's header
//   imprimante.imprimer(DocumentTicket::test(nom, horloge.maintenant()));  // the devices page's test ticket

#include "models/avoir.h"
#include "models/avoir_boisson.h"
#include "models/echange_produit.h"
#include "models/parametres.h"
#include "models/recu_vente_data.h"
#include "services/impression/ticket_printer_config.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <variant>

class DocumentTicket {
public:
    DocumentTicket(RecuVenteData recu);         // NOLINT: a receipt is a ticket
    DocumentTicket(BonCommandeVenteData bon);   // NOLINT
    DocumentTicket(RetourTicketData retour);    // NOLINT
    DocumentTicket(EchangeTicketData echange);  // NOLINT
    DocumentTicket(Avoir avoir, ConfigCave boutique);
    DocumentTicket(ArretCaisseTicketData arret, ConfigCave boutique);
    DocumentTicket(AvoirBoissonConsignation consignation, ConfigCave boutique);
    DocumentTicket(DeconsignationReimpression retrait, ConfigCave boutique);
    DocumentTicket(EchangeBoissonReimpression echange, ConfigCave boutique);
    // The printer test: the shop name, the time `maintenant`, "TEST IMPRESSION".
    static DocumentTicket test(QString nomBoutique, QDateTime maintenant);

    // Both throw ErreurMetier when the ticket cannot be built.
    QByteArray escpos(const TicketPrinterConfig& c) const;
    QByteArray pdf(const TicketPrinterConfig& c) const;

private:
    template <class T>
    struct AvecBoutique {
        T donnees;
        ConfigCave boutique;
    };
    struct Test {
        QString nomBoutique;
        QDateTime maintenant;
    };
    using Contenu =
        std::variant<RecuVenteData, BonCommandeVenteData, RetourTicketData, EchangeTicketData, AvecBoutique<Avoir>,
                     AvecBoutique<ArretCaisseTicketData>, AvecBoutique<AvoirBoissonConsignation>,
                     AvecBoutique<DeconsignationReimpression>, AvecBoutique<EchangeBoissonReimpression>, Test>;
    explicit DocumentTicket(Contenu contenu) : contenu_(std::move(contenu)) {}

    Contenu contenu_;
};

#pragma once
// The ESC/POS bytes of each roll ticket, with the settings given: every kind on one frame (reset and
// code table, shop header, rules, 12-unit rows, feed and cut), one file per family of tickets. Each
// throws ErreurMetier when a text holds a character the printer's code table cannot take.
//
//   const QByteArray octets = ticketsescpos::construireVente(recu, config);

#include "services/impression/ticket_printer_config.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class Avoir;
class AvoirBoissonConsignation;
class Montant;
struct ArretCaisseTicketData;
struct BonCommandeVenteData;
struct ConfigCave;
struct DeconsignationReimpression;
struct EchangeBoissonReimpression;
struct EchangeTicketData;
struct RecuVenteData;
struct RetourTicketData;

namespace ticketsescpos {

// Sales: the receipt and the order slip.
QByteArray construireVente(const RecuVenteData& recu, const TicketPrinterConfig& c);
QByteArray construireBonCommandeVente(const BonCommandeVenteData& bon, const TicketPrinterConfig& c);

// Returns: the credit note, the return and the product exchange.
QByteArray construireAvoir(const Avoir& avoir, const ConfigCave& boutique, const TicketPrinterConfig& c);
QByteArray construireRetour(const RetourTicketData& retour, const TicketPrinterConfig& c);
QByteArray construireEchange(const EchangeTicketData& echange, const TicketPrinterConfig& c);

// Drink credits: the consignation, its withdrawal and its exchange.
QByteArray construireConsignation(const AvoirBoissonConsignation& consignation, const ConfigCave& boutique,
                                  const TicketPrinterConfig& c);
QByteArray construireDeconsignation(const DeconsignationReimpression& retrait, const ConfigCave& boutique,
                                    const TicketPrinterConfig& c);
QByteArray construireEchangeBoisson(const EchangeBoissonReimpression& echange, const ConfigCave& boutique,
                                    const TicketPrinterConfig& c);

// The register: the closing, and the printer test (the shop name, the time `maintenant`, "TEST IMPRESSION").
QByteArray construireArretCaisse(const ArretCaisseTicketData& arret, const ConfigCave& boutique,
                                 const TicketPrinterConfig& c);
QByteArray construireTest(const QString& nomBoutique, const TicketPrinterConfig& c, const QDateTime& maintenant);

// "dd/MM/yyyy HH:mm", local time.
QString _df(const QDateTime& moment);
// "dd/MM/yyyy".
QString _dDate(const QDateTime& moment);

}  // namespace ticketsescpos

#pragma once
// The till's "Consigner": the consignation dialog over the till, then the question of its ticket. The
// router hands it to the till, which knows nothing of the drink credits' screens.

#include "models/avoir_boisson.h"
#include "models/stock.h"

#include <QList>
#include <QString>

#include <functional>

class DatabaseService;
class Horloge;
class ImprimanteTicket;
class QWidget;
class SessionUtilisateur;

namespace avoirsboissons {

// `enregistre` runs with the consignation's number once it is stored, before its ticket is offered.
void nouvelleConsignation(QWidget* contexte, const QString& modeStock, const QList<StockProduit>& produits,
                          DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                          ImprimanteTicket& imprimante, std::function<void(const QString& numero)> enregistre);

// The ticket question of a stored consignation: "Ignorer", "Aperçu" or "Imprimer" (relayed when the
// post relays its tickets).
void proposerTicketConsignation(QWidget* contexte, DatabaseService* db, const SessionUtilisateur* session,
                                ImprimanteTicket* imprimante, const AvoirBoissonConsignation& cons);

}  // namespace avoirsboissons

#pragma once
// After a new money credit note: "Avoir AV-… créé", then "Ignorer", "Aperçu" or "Imprimer". The
// ticket goes to the post's receipt printer, or to the shared queue when the post relays its tickets.

class Avoir;
class DatabaseService;
class ImprimanteTicket;
class QWidget;
class SessionUtilisateur;

void proposerTicketAvoir(QWidget* ecran, DatabaseService& db, const SessionUtilisateur& session,
                         ImprimanteTicket& imprimante, const Avoir& avoir);

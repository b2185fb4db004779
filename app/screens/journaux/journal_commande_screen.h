#pragma once
// "Journal de Commande client": the customer orders of a period, pending, cashed or cancelled, with
// their lines, delivery and cashing; the reprint of the order slip, the cancellation of a pending
// order and the printed list.

#include "screens/journaux/journal_ventes_screen.h"

class JournalCommandeScreen : public JournalVentesScreen {
    Q_OBJECT
public:
    JournalCommandeScreen(DatabaseService* db, const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                          const Horloge& horloge, QWidget* parent = nullptr)
        : JournalVentesScreen(journalpdf::Journal::commande, db, session, imprimante, horloge, parent) {}
};

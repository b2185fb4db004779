#pragma once
// "Journal d'encaissement": the cashings of a period with their lines, amounts and payment split;
// reprints of the receipt ticket and of the A4/A5 invoice, the cancellation of a cashing (right 116)
// and the printed list.

#include "screens/journaux/journal_ventes_screen.h"

class JournalEncaissementScreen : public JournalVentesScreen {
    Q_OBJECT
public:
    JournalEncaissementScreen(DatabaseService* db, const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                              const Horloge& horloge, QWidget* parent = nullptr)
        : JournalVentesScreen(journalpdf::Journal::encaissement, db, session, imprimante, horloge, parent) {}
};

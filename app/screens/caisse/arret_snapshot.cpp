/*
 * Fills the ticket of a closing from its snapshot: lignesTicketArret prepares the data from the
 * session's figures and the counts, then dates, names, notes and totals are set.
 */
#include "screens/caisse/arret_snapshot.h"

ArretCaisseTicketData arretCaisseTicketDataFromSnapshot(const _ArretSnapshot& s) {
    const CaisseArretData& d = s.data;
    ArretCaisseTicketData t = arret_caisse_document::lignesTicketArret(d, d.sysEspeces(), d.versCompte, s.comptage());
    t.dateArret = s.dateArret;
    t.periodeDebut = d.createdAt;
    t.periodeFin = s.dateArret;
    t.nbTransactions = d.nbTransactions;
    t.agentNom = s.agentNom;
    t.notes = s.notes;
    t.totalVentes = d.totalVentes;
    t.totalVersements = d.totalVersements;
    t.ecartStock = d.ecartStock;
    return t;
}

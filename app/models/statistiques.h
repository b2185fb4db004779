#pragma once
// The records of the statistics: the key figures of a period (with the turnover and sale count of the
// period of the same length just before), one payment mode of the period, one product of the ranking
// and one day of the period. Plain values; amounts are exact, percentages are computed by whoever
// shows them.

#include "platform/montant.h"

#include <QDate>
#include <QString>

#include <cstdint>

struct StatKpis {
    Montant encaisse;            // money received on the period's sale documents
    Montant versementsClients;   // client deposits
    Montant depensesCaisse;      // expenses paid from a register
    Montant depensesComptables;  // accounting expenses
    Montant retours;             // product returns, whatever their status
    Montant avoirsPayes;         // credit-note payouts
    Montant avoirsCrees;         // credit notes created (not those an exchange made)
    Montant versCompte;          // put on a client's account during a sale
    Montant caTtc;               // turnover of the period's orders
    qint64 nbVentes = 0;         // the period's orders
    Montant caTtcPrecedent;
    qint64 nbVentesPrecedent = 0;
    Montant creancesActuelles;  // what clients owe now, whatever the period
    Montant beneficeVentes;     // approximate margin at today's purchase prices
    Montant beneficeNet;
    Montant depensesPersonnel;
    Montant complementsEchanges;
    Montant remboursementsEchanges;
    Montant ecartGeneral;          // differences of the period's active closings
    Montant consignationsEnCours;  // drink credits not withdrawn yet, now
    Montant avoirsEnCours;         // unpaid remainder of the credit notes, now

    // Money in, money out and their difference, every payment mode together.
    Montant totalEntrees() const {
        return encaisse + versementsClients + avoirsCrees + versCompte + complementsEchanges;
    }
    Montant totalSorties() const {
        return depensesCaisse + depensesComptables + retours + avoirsPayes + depensesPersonnel + remboursementsEchanges;
    }
    Montant netEspeces() const { return totalEntrees() - totalSorties(); }
    // Turnover per order, to the hundredth; 0 without an order.
    Montant panierMoyen() const { return moyenne(caTtc, nbVentes); }
    Montant panierMoyenPrecedent() const { return moyenne(caTtcPrecedent, nbVentesPrecedent); }
    // Turnover the period did not cash in (negative when more was received than ordered).
    Montant creditAccorde() const { return caTtc - encaisse; }

    static Montant moyenne(const Montant& total, qint64 n);

    bool operator==(const StatKpis&) const = default;
};

struct StatModePaiement {
    QString mode;  // "especes", "mobile", "carte", "credit" or a stored mode as it is
    Montant montant;
    qint64 nb = 0;  // documents

    QString label() const;
    uint32_t couleur() const;  // ARGB
    // The pictogram's name: "billets", "mobile", "carte", "attente" or "argent".
    QString icone() const;

    bool operator==(const StatModePaiement&) const = default;
};

struct StatProduit {
    QString nom;
    QString categorie;
    Quantite qteVendue;
    Montant caTtc;

    bool operator==(const StatProduit&) const = default;
};

struct StatCaveJour {
    QDate jour;
    qint64 nbVentes = 0;
    Montant caTtc;
    Montant caPaye;
    Montant entrees;
    Montant sorties;

    bool operator==(const StatCaveJour&) const = default;
};

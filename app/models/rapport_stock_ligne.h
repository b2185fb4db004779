#pragma once
// One product line of the product balance: what the stock says went out over a period against what
// the sales recorded. A plain value built once. The derived figures exist only when the period start
// gave the product an initial stock; the set-aside quantities and the exchange amount are carried
// for display and enter no formula.

#include "platform/montant.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

struct RapportStockLigne {
    QString nom;
    std::optional<Quantite> stockInitial;
    std::optional<Quantite> stockConsigneInitial;
    Quantite qteEntree;
    Quantite qteVendue;
    Quantite qteDefectueux;
    Quantite qteRetour;
    Quantite qteEchangeEntree;  // handed back by customers: enters the shop stock
    Quantite qteEchangeSortie;  // taken by customers: leaves the shop stock
    Montant montantVendu;
    Montant montantEchange;  // handed back minus taken
    Montant pvStandard;
    Quantite stockFinal;
    Quantite stockConsigneFinal;

    // Positive: more left the stock than the recorded sales account for.
    std::optional<Quantite> qteVendueDeduite() const {
        if (!stockInitial) return std::nullopt;
        return *stockInitial + qteEntree + qteRetour + qteEchangeEntree - qteDefectueux - qteEchangeSortie - stockFinal;
    }
    std::optional<Montant> montantVenduDeduit() const {
        const auto q = qteVendueDeduite();
        if (!q) return std::nullopt;
        return pvStandard * *q;
    }
    std::optional<Quantite> ecartQte() const {
        const auto q = qteVendueDeduite();
        if (!q) return std::nullopt;
        return *q - qteVendue;
    }
    std::optional<Montant> ecartMontant() const {
        const auto m = montantVenduDeduit();
        if (!m) return std::nullopt;
        return *m - montantVendu;
    }
};

// The latest stored balance: its closing point and the day its verification concerns.
struct ReferenceBilan {
    QDateTime dateArret;
    std::optional<QDate> jourConcerne;
};

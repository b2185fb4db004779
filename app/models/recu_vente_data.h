#pragma once
// A sale and an order as the printed forms read them (receipt ticket, roll-paper receipt, invoice,
// order slip). Built by whoever prints; the print code only reads them. Designated initialisers name
// the fields: RecuVenteData{.id = 12, .clientNom = QStringLiteral("Standard"), …}.

#include "models/arret_caisse.h"
#include "models/parametres.h"
#include "models/vente.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct RecuVenteData {
    qint64 id = 0;  // the payment document, printed as the receipt number
    QString clientNom{};
    QString clientTel{};
    QDateTime createdAt{};
    QList<LigneVente> lignes{};
    QString modePaiement{};  // "especes", "mobile", "carte", "mixte", "credit" (older: "cash")
    Montant totalRegler{};   // net, after the discount
    Montant remise{};
    Montant montantPaye{};
    Montant montantRendu{};
    Montant versCompte{};    // overpayment kept: on the account, or a credit note for a walk-in
    Montant soldeUtilise{};  // account credit applied (PDF forms only)
    bool clientStandard = false;
    Montant especes{};
    Montant mobile{};
    Montant carte{};
    ConfigCave config{};
    QString caissier{};  // full name
    QString caissierLogin{};
    QList<qint64> commandes{};  // order documents settled (PDF forms only)

    // remise / (totalRegler + remise) × 100, 0 when that sum is not above 0.
    double remisePct() const;
    // That rate as every printed form of the sale writes it: rounded to a tenth, without decimals when
    // whole, else one decimal after a point ("10", "12.5", "33.3").
    QString texteRemisePct() const;
};

struct BonCommandeVenteData {
    qint64 id = 0;  // the order document, printed "F" + id
    QString clientNom{};
    QDateTime createdAt{};
    QList<LigneVente> lignes{};
    ConfigCave config{};
    QString caissier{};  // who took the order, printed as the seller
    std::optional<QString> serveurNom{};
    QList<CodePaiementMobile> codesPaiementMobile{};

    // Sum of quantite × prixUnitaire over the lines.
    Montant montantTotal() const;
};

// A product return as its ticket prints it.
struct LigneRetour {
    StockProduit produit{};
    Quantite quantite{};
    Montant prixUnitaire{};
};

struct RetourTicketData {
    qint64 id = 0;  // the return's group number, printed "RET-" + id
    QString clientNom{};
    QDateTime createdAt{};
    QList<LigneRetour> lignes{};
    ConfigCave config{};
    QString caissier{};
    std::optional<QString> serveurNom{};
    QString modeRemboursement{};  // "compte": to the client's account; anything else: cash
    QString notes{};

    Montant montantTotal() const;
};

// A register closing as its ticket prints it, built from the closing just made or from a stored one.
// A stored closing does not keep the two totals of all payment modes: they are absent there.
struct ArretCaisseTicketData {
    QDateTime dateArret{};
    QDateTime periodeDebut{};
    QDateTime periodeFin{};
    qint64 nbTransactions = 0;
    QString agentNom{};
    QString notes{};
    std::optional<Montant> totalVentes{};
    std::optional<Montant> totalVersements{};
    Montant avoirsCrees{};
    Montant versCompte{};
    Montant sysEspeces{};  // gross cash inflow
    Montant avoirsPayesEspeces{};
    Montant depensesCaisse{};
    Montant retoursProduitsEspeces{};
    Montant avancesSalaire{};
    Montant remboursementsAvance{};
    Montant netEspeces{};
    Montant sysMobile{};
    Montant sysCarte{};
    Montant netMobile{};
    Montant netCarte{};
    Montant avoirsPayesMobile{};
    Montant avoirsPayesCarte{};
    Montant depensesMobile{};
    Montant depensesCarte{};
    Montant echangeAjoutEspeces{};
    Montant echangeAjoutMobile{};
    Montant echangeAjoutCarte{};
    Montant echangeRetourEspeces{};
    Montant echangeRetourMobile{};
    Montant echangeRetourCarte{};
    Montant cntEspeces{};
    Montant cntMobile{};
    Montant cntCarte{};
    Montant ecartEspeces{};  // counted minus expected
    Montant ecartMobile{};
    Montant ecartCarte{};
    Montant netSystemeGlobal{};
    Montant totalCompte{};  // cash + mobile + card counted
    Montant ecartGlobal{};
    Montant ecartStock{};  // valued difference of the stock verifications the closing took over

    // What came in: both totals of all modes when present, else the gross inflows of the three modes
    // (the two agree for one closing), plus the salary advances paid back.
    Montant totalEntree() const;
    Montant ajoutEchange() const { return echangeAjoutEspeces + echangeAjoutMobile + echangeAjoutCarte; }
    Montant avoirsPayes() const { return avoirsPayesEspeces + avoirsPayesMobile + avoirsPayesCarte; }
    Montant depenses() const { return depensesCaisse + depensesMobile + depensesCarte; }
    Montant retourEchange() const { return echangeRetourEspeces + echangeRetourMobile + echangeRetourCarte; }
    Montant totalSortie() const {
        return avoirsPayes() + retoursProduitsEspeces + depenses() + avancesSalaire + retourEchange();
    }
    Montant ecartGeneral() const { return ecartGlobal + ecartStock; }
};

namespace arret_caisse_document {
// The money lines of a closing's ticket, whichever closing it comes from: its flows, its gross cash
// inflow, the amount kept on account and what was counted against the system. Dates, agent, notes,
// the totals of all modes and the stock difference are the caller's.
ArretCaisseTicketData lignesTicketArret(const FluxCaisse& flux, Montant sysEspeces, Montant versCompte,
                                        const ComptageArret& comptage);
// The ticket of a stored closing (history, print queue): its differences recomputed from the stored
// system and counted amounts.
ArretCaisseTicketData arretCaisseTicketDataFromHistorique(const ArretHistorique& a);
}  // namespace arret_caisse_document

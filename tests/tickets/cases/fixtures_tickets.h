/*
 * Builds the fixed shop, product, line and sale records from which the ticket tests start. The
 * values do not change between calls, so a test can build the same sale twice and compare the
 * outputs. venteSimple is assembled from the other helpers, and a test that needs another case
 * alters its own copy.
 */
#pragma once
// Sales, orders and shop records for the ticket tests.

#include "models/recu_vente_data.h"

#include <QDateTime>

namespace testtickets {

inline ConfigCave boutique() {
    ConfigCave c;
    c.nom = QStringLiteral("Cave du Plateau");
    c.adresse = QStringLiteral("Rue des Écoles");
    c.ville = QStringLiteral("Abidjan");
    c.telephone = QStringLiteral("27 20 30 40");
    c.mobile1 = QStringLiteral("07 01 02 03");
    c.mobile2 = QStringLiteral("05 04 05 06");
    c.mobile3 = QStringLiteral("01 09 09 09");
    c.logoSurTickets = false;
    return c;
}

inline StockProduit produit(const QString& nom, qint64 casier = 24) {
    StockProduit p;
    p.nom = nom;
    p.qteParCasier = Quantite::entiere(casier);
    return p;
}

// Quantity and price stay per bottle even when lot is set: 48 at 500 with a crate of 24 print as
// 12 000 a crate and 24 000 in all.
inline LigneVente ligne(const QString& nom, qint64 quantite, qint64 prix, bool lot = false, qint64 casier = 24) {
    return LigneVente{produit(nom, casier), Quantite::entiere(quantite), Montant::unites(prix), lot};
}

inline QDateTime moment() { return QDateTime(QDate(2026, 3, 7), QTime(9, 5)); }

// A plain cash sale of two lines, 3 500 net.
inline RecuVenteData venteSimple() {
    RecuVenteData r;
    r.id = 1042;
    r.clientNom = QStringLiteral("Standard");
    r.createdAt = moment();
    // 3 x 500 + 4 x 500 gives the 3 500 to pay; 5 000 handed over leaves 1 500 to give back.
    r.lignes = {ligne(QStringLiteral("Bière Flag 65cl"), 3, 500), ligne(QStringLiteral("Eau minérale"), 4, 500)};
    r.modePaiement = QStringLiteral("especes");
    r.totalRegler = Montant::unites(3500);
    r.montantPaye = Montant::unites(5000);
    r.montantRendu = Montant::unites(1500);
    r.clientStandard = true;
    r.especes = Montant::unites(3500);
    r.config = boutique();
    r.caissier = QStringLiteral("Awa Koné");
    r.caissierLogin = QStringLiteral("awa");
    return r;
}

}  // namespace testtickets

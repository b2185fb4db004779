#pragma once
// A register's running session (everything recorded on it since its last active closing) and a
// stored closing as read back. Net amounts are never stored: both records recompute them from the
// gross inflows and the outflows of each mode.

#include "platform/db_types.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct CaisseArretData {
    QDateTime createdAt;  // start of the session; 2000-01-01 00:00 for a register never closed
    qint64 nbTransactions = 0;
    Montant totalVentes;
    Montant totalVersements;
    Montant avoirsCrees;
    Montant versCompte;
    Montant avoirsPayesEspeces;
    Montant depensesCaisse;
    Montant retoursProduitsEspeces;
    Montant avancesSalaireCaisse;
    Montant remboursementsAvanceCaisse;
    Montant sysMobile;
    Montant sysCarte;
    Montant avoirsPayesMobile;
    Montant avoirsPayesCarte;
    Montant depensesCaisseMobile;
    Montant depensesCaisseCarte;
    Montant echangeAjoutEspeces;
    Montant echangeAjoutMobile;
    Montant echangeAjoutCarte;
    Montant echangeRetourEspeces;
    Montant echangeRetourMobile;
    Montant echangeRetourCarte;
    Montant ventesEspeces;
    Montant versementsEspeces;
    qint64 nbCorrections = 0;
    Montant ecartStock;
    // The closing the session follows (none for a register never closed): a closing stores only the
    // session that is still running, however many closings fall within one second.
    std::optional<qint64> dernierArretId;

    // Credit notes created and amounts kept on account count as cash whatever the payment's mode.
    Montant sysEspeces() const {
        return ventesEspeces + versementsEspeces + avoirsCrees + versCompte + echangeAjoutEspeces;
    }
    // The cash the drawer should hold.
    Montant netEspeces() const {
        return sysEspeces() - depensesCaisse - avoirsPayesEspeces - retoursProduitsEspeces - avancesSalaireCaisse +
               remboursementsAvanceCaisse - echangeRetourEspeces;
    }
    Montant netMobile() const { return sysMobile - avoirsPayesMobile - depensesCaisseMobile - echangeRetourMobile; }
    Montant netCarte() const { return sysCarte - avoirsPayesCarte - depensesCaisseCarte - echangeRetourCarte; }
    Montant netSystemeGlobal() const { return netEspeces() + netMobile() + netCarte(); }

    bool operator==(const CaisseArretData&) const = default;
};

struct ArretHistorique {
    qint64 id = 0;
    QDateTime periodeDebut;
    QDateTime periodeFin;
    QDateTime createdAt;
    qint64 nbTransactions = 0;
    Montant sysEspeces;
    Montant avoirsCrees;
    Montant versCompteClient;
    Montant avoirsPayesEspeces;
    Montant depensesCaisse;
    Montant retoursProduitsEspeces;
    Montant avancesSalaireCaisse;
    Montant remboursementsAvanceCaisse;
    Montant cntEspeces;
    Montant sysMobile;
    Montant cntMobile;
    Montant sysCarte;
    Montant cntCarte;
    Montant avoirsPayesMobile;
    Montant avoirsPayesCarte;
    Montant depensesCaisseMobile;
    Montant depensesCaisseCarte;
    Montant echangeAjoutEspeces;
    Montant echangeAjoutMobile;
    Montant echangeAjoutCarte;
    Montant echangeRetourEspeces;
    Montant echangeRetourMobile;
    Montant echangeRetourCarte;
    QString notes;
    std::optional<QString> agentNom;
    QString caisseNom;
    std::optional<qint64> creePar;
    std::optional<qint64> caisseId;
    QString statut = QStringLiteral("actif");
    Montant manqueSurplusStock;

    // A row without a readable id is refused (std::nullopt); every other value falls back to its default.
    static std::optional<ArretHistorique> depuisLigne(const DbLigne& ligne);

    bool estAnnule() const { return statut == QLatin1String("annule"); }
    Montant netEspeces() const {
        return sysEspeces - depensesCaisse - avoirsPayesEspeces - retoursProduitsEspeces - avancesSalaireCaisse +
               remboursementsAvanceCaisse - echangeRetourEspeces;
    }
    Montant netMobile() const { return sysMobile - avoirsPayesMobile - depensesCaisseMobile - echangeRetourMobile; }
    Montant netCarte() const { return sysCarte - avoirsPayesCarte - depensesCaisseCarte - echangeRetourCarte; }
    Montant netSystemeGlobal() const { return netEspeces() + netMobile() + netCarte(); }
    // Always recomputed from the stored system and counted amounts, never read from the stored differences.
    Montant ecartEspeces() const { return cntEspeces - netEspeces(); }
    Montant ecartMobile() const { return cntMobile - netMobile(); }
    Montant ecartCarte() const { return cntCarte - netCarte(); }
    Montant totalCompte() const { return cntEspeces + cntMobile + cntCarte; }
    Montant ecartGlobal() const { return totalCompte() - netSystemeGlobal(); }
    Montant manqueSurplusGeneral() const { return ecartGlobal() + manqueSurplusStock; }
};

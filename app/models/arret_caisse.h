#pragma once
// A register's running session (everything recorded on it since its last active closing) and a
// stored closing as read back. Net amounts are never stored: both records hold the flows of each
// mode in one record that computes them.

#include "platform/db_types.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The flows of a register by payment mode over one session (everything but the gross cash inflow,
// which a running session sums and a stored closing keeps), and the net amounts the system expects
// from them. A running session and a stored closing both hold it; neither recomputes a net itself.
struct FluxCaisse {
    Montant avoirsCrees;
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

    // The cash the drawer should hold, from the gross cash inflow.
    Montant netEspecesDepuis(Montant entreeEspeces) const {
        return entreeEspeces - depensesCaisse - avoirsPayesEspeces - retoursProduitsEspeces - avancesSalaireCaisse +
               remboursementsAvanceCaisse - echangeRetourEspeces;
    }
    Montant netMobile() const { return sysMobile - avoirsPayesMobile - depensesCaisseMobile - echangeRetourMobile; }
    Montant netCarte() const { return sysCarte - avoirsPayesCarte - depensesCaisseCarte - echangeRetourCarte; }
    Montant netSystemeGlobalDepuis(Montant entreeEspeces) const {
        return netEspecesDepuis(entreeEspeces) + netMobile() + netCarte();
    }

    bool operator==(const FluxCaisse&) const = default;
};

// What a closing counted against what the system expected, by mode: differences are counted minus
// expected, always recomputed, never read from stored differences.
struct ComptageArret {
    Montant netEspeces, netMobile, netCarte;
    Montant cntEspeces, cntMobile, cntCarte;

    static ComptageArret de(const FluxCaisse& f, Montant entreeEspeces, Montant cntEspeces, Montant cntMobile,
                            Montant cntCarte) {
        return {f.netEspecesDepuis(entreeEspeces), f.netMobile(), f.netCarte(), cntEspeces, cntMobile, cntCarte};
    }
    Montant netSystemeGlobal() const { return netEspeces + netMobile + netCarte; }
    Montant totalCompte() const { return cntEspeces + cntMobile + cntCarte; }
    Montant ecartEspeces() const { return cntEspeces - netEspeces; }
    Montant ecartMobile() const { return cntMobile - netMobile; }
    Montant ecartCarte() const { return cntCarte - netCarte; }
    Montant ecartGlobal() const { return totalCompte() - netSystemeGlobal(); }
};

struct CaisseArretData : FluxCaisse {
    // Start of the session: the last closing, or for a register never closed its first movement
    // (2000-01-01 00:00 when it has none).
    QDateTime createdAt;
    qint64 nbTransactions = 0;
    Montant totalVentes;
    Montant totalVersements;
    Montant versCompte;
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
    Montant netEspeces() const { return netEspecesDepuis(sysEspeces()); }
    Montant netSystemeGlobal() const { return netSystemeGlobalDepuis(sysEspeces()); }
    ComptageArret comptage(Montant cntEspeces, Montant cntMobile, Montant cntCarte) const {
        return ComptageArret::de(*this, sysEspeces(), cntEspeces, cntMobile, cntCarte);
    }

    bool operator==(const CaisseArretData&) const = default;
};

struct ArretHistorique : FluxCaisse {
    qint64 id = 0;
    QDateTime periodeDebut;
    QDateTime periodeFin;
    QDateTime createdAt;
    qint64 nbTransactions = 0;
    Montant sysEspeces;
    Montant versCompteClient;
    Montant cntEspeces;
    Montant cntMobile;
    Montant cntCarte;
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
    ComptageArret comptage() const { return ComptageArret::de(*this, sysEspeces, cntEspeces, cntMobile, cntCarte); }
    Montant netEspeces() const { return netEspecesDepuis(sysEspeces); }
    Montant netSystemeGlobal() const { return netSystemeGlobalDepuis(sysEspeces); }
    Montant ecartEspeces() const { return comptage().ecartEspeces(); }
    Montant ecartMobile() const { return comptage().ecartMobile(); }
    Montant ecartCarte() const { return comptage().ecartCarte(); }
    Montant totalCompte() const { return comptage().totalCompte(); }
    Montant ecartGlobal() const { return comptage().ecartGlobal(); }
    Montant manqueSurplusGeneral() const { return ecartGlobal() + manqueSurplusStock; }
};

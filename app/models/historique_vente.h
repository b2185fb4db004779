#pragma once
// The rows of the sales journals: a folio in a list, a line of an order, the payment split of a folio.

#include "platform/montant.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace historiquevente {
inline constexpr char kEncaissement[] = "encaissement";
inline constexpr char kCommande[] = "commande";
inline constexpr char kTous[] = "tous";
inline constexpr char kAnnule[] = "annule";
inline constexpr char kEnAttente[] = "en_attente";
inline constexpr char kClientDePassage[] = "Client de passage";
}  // namespace historiquevente

struct LigneHistorique {
    qint64 id = 0;
    QDateTime createdAt{};
    QString heure{};  // "HH:mm"
    QString clientNom{};
    QString clientTel{};
    Montant montantTotal{};
    Montant montantPaye{};
    QString modePaiement{};
    QString statut{};  // "en_attente", "ferme" or "annule"
    std::optional<qint64> clientId{};
    std::optional<qint64> clientAffiniteId{};
    Montant versCompte{};
    Montant remise{};
    std::optional<QString> serveurNom{};
    std::optional<QString> statutLivraison{};
    std::optional<qint64> encaissementId{};
    Montant soldeUtilise{};  // the client's credit the cashing used
    Montant detteReglee{};   // the client's earlier debt the cashing paid
    // What a credit cashing still owes today, as the journal reads it (its rest as far as its client's
    // account still owes it); 0 in any other mode, once cancelled, and on an order.
    Montant resteDu{};

    bool estAnnule() const { return statut == QLatin1String(historiquevente::kAnnule); }
    // remise / (montantTotal + remise) × 100; 0 when that sum is not above 0.
    double remisePct() const {
        const Montant brut = montantTotal + remise;
        return brut > Montant() ? remise.enDouble() / brut.enDouble() * 100.0 : 0.0;
    }
};

struct LigneDetail {
    QString description{};
    Quantite quantite = Quantite::entiere(1);  // units
    Montant prixUnitaire{};                    // of one unit
    Montant montant{};
    bool venteEnLot = false;
    Quantite qteParCasier{};  // 0 when the product is gone
};

struct PaiementDetail {
    Montant especes{};
    Montant mobile{};
    Montant carte{};
};

struct ResumeVentes {
    Montant montant{};
    qint64 total = 0;
};

struct ServeurCommande {
    qint64 id = 0;
    QString nom{};
};

// The filters of a journal list, shared by the page read, its summary and the printed list.
struct FiltreVentes {
    QString recherche{};
    QDateTime debut{};
    QDate fin{};
    QString statut = QString::fromLatin1(historiquevente::kTous);
    QString typeFolio = QString::fromLatin1(historiquevente::kEncaissement);
    std::optional<QString> modePaiement{};
    std::optional<qint64> serveurId{};
};

#pragma once
// A product return as the journal lists it, the summary of a filtered period, a waiter named on
// returns and the outcome of a cancellation. The lines and the ticket record live beside the other
// printed forms (models/recu_vente_data.h).

#include "models/recu_vente_data.h"
#include "models/resultat_annulation.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace retours {
inline constexpr char kEspeces[] = "especes";
inline constexpr char kCompte[] = "compte";
inline constexpr char kValide[] = "valide";
inline constexpr char kAnnule[] = "annule";
inline constexpr char kTous[] = "tous";
inline constexpr char kClientDePassage[] = "Client de passage";
// "RET-" and the group number.
inline QString numero(qint64 groupeId) { return QStringLiteral("RET-%1").arg(groupeId); }
}  // namespace retours

// One return group of the journal.
struct LigneHistoriqueRetour {
    qint64 id = 0;  // the group number
    QDateTime createdAt;
    QString heure;  // "HH:mm"
    QString clientNom;
    QString clientTel;
    Montant montantTotal;
    QString modeRemboursement = QString::fromLatin1(retours::kEspeces);
    QString statut = QString::fromLatin1(retours::kValide);
    std::optional<QString> serveurNom;

    bool estAnnule() const { return statut == QLatin1String(retours::kAnnule); }
};

// The groups and their total over a filtered period, every page included.
struct ResumeRetours {
    Montant montant;
    qint64 total = 0;
};

struct ServeurRetour {
    qint64 id = 0;
    QString nom;
};

using ResultatAnnulationRetour = ResultatAnnulation;

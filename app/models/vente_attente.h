#pragma once
// The records of pending sales as the waiter screens, the order-slip monitor and the cashing-in list
// read them, and the failure of a grouped cashing. Every value of a row arrives as text and is parsed
// with the record's default.

#include "models/resultat_annulation.h"
#include "platform/db_types.h"
#include "platform/erreurs.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QString>

#include <optional>

// An open order as the waiter screens list it.
struct CommandeServeur {
    qint64 id = 0;
    QDateTime createdAt;
    QString clientNom;
    Montant montantTotal;
    qint64 nbLignes = 0;
    QString creeParNom;
    QString serveurLogin;
    std::optional<QDateTime> commandeImprimeeAutoAt;

    static CommandeServeur fromJson(const DbLigne& l);
};

// One pending sale of the cashing-in list. The lock fields are set only while the lock is live.
struct VenteAEncaisser {
    qint64 id = 0;
    QDateTime createdAt;
    QString clientNom;
    Montant montantTotal;
    std::optional<qint64> verrouilleePar;
    std::optional<QString> verrouilleeParNom;
    std::optional<QString> vendeurNom;
    std::optional<QString> serveurNom;

    static VenteAEncaisser fromJson(const DbLigne& l);
};

// A grouped cashing that failed for another reason than the register lock; nothing was stored.
class EncaissementException : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

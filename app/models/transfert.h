#pragma once
// A warehouse-to-shop transfer as the transfer history lists it, and one of its lines. Values arrive
// as text; missing or unreadable ones give the defaults below (a date stays missing).

#include "platform/db_types.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct Transfert {
    qint64 id = 0;
    QDateTime createdAt;  // invalid when missing or unreadable
    std::optional<QString> notes;
    std::optional<QString> agentNom;
    int nbProduits = 0;
    Quantite totalQuantite;
    std::optional<qint64> creePar;
    std::optional<QDateTime> annuleAt;

    static Transfert fromJson(const DbLigne& ligne);
    bool estAnnule() const { return annuleAt.has_value(); }
};

struct TransfertLigne {
    QString nomProduit;
    Quantite quantite;
    Quantite stockAvant;
    Quantite stockApres;
    std::optional<Montant> prixUnitaire;

    static TransfertLigne fromJson(const DbLigne& ligne);
};

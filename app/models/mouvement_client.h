#pragma once
// The records of a client statement: one active client with its balance (`ClientSolde`) and one
// account movement (`MouvementClient`: a sale document, a payment or refund, or a product return).
// Plain values, built once from a result row.

#include "platform/db_types.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QString>

class ClientSolde {
public:
    qint64 id = 0;
    QString nom;
    QString telephone;
    Montant solde;  // > 0 the client owes the shop

    // Throws ErreurMetier when `id` is not an integer.
    static ClientSolde fromJson(const DbLigne& ligne);
};

class MouvementClient {
public:
    QDateTime createdAt;
    QString type;  // "vente", "versement" or "retour"
    QString description;
    Montant debit;    // what the movement charged to the client
    Montant creance;  // how it changed what the client owes

    // A sale document: "Facture <id>  |  <mode label>", the unpaid part as créance (never negative).
    static MouvementClient depuisFolio(const DbLigne& ligne);
    // A payment or refund (`versements_client`): créance = − montant.
    static MouvementClient depuisVersement(const DbLigne& ligne);
    // A product return line (`retour_produit`): créance = − montant.
    static MouvementClient depuisRetour(const DbLigne& ligne);

    // The label of a folio's stored payment mode ("cash" → "Especes", NULL → "").
    static QString libelleMode(const std::optional<QString>& mode);
};

#pragma once
// The client records: one account (`Client`), one payment or refund into it (`VersementClient`) and one
// closed sale document of a client (`FolioResume`). Each is built once from a result row and never
// changed; every column but `id` has its fallback, so only an unreadable `id` makes a read fail.
//
// Balance convention: `solde` > 0 the client owes the shop, < 0 the shop holds credit for the client.

#include "platform/db_types.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QString>

class Client {
public:
    qint64 id = 0;
    QString nom;
    QString prenom;
    QString telephone;
    QString adresse;
    QString typeClient = QStringLiteral("standard");
    Montant solde;
    bool actif = true;

    // Throws ErreurMetier when `id` is not an integer.
    static Client fromJson(const DbLigne& ligne);

    QString nomComplet() const;
    QString initiales() const;
    QString labelType() const;
    bool estOrdinaire() const { return typeClient == u"ordinaire"; }
};

class VersementClient {
public:
    Montant montant;  // > 0 received from the client, < 0 paid back to the client
    QString modePaiement = QStringLiteral("especes");
    QString notes;
    QDateTime createdAt;

    static VersementClient fromJson(const DbLigne& ligne);
};

class FolioResume {
public:
    qint64 id = 0;
    Montant montantTotal;
    Montant montantPaye;
    QDateTime createdAt;

    // Throws ErreurMetier when `id` is not an integer.
    static FolioResume fromJson(const DbLigne& ligne);

    Montant resteAPayer() const;
};

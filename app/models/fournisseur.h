#pragma once
// The supplier records: a supplier with the crates held with it, its ledger rows and the crates handed
// back with a ledger row. Each parses a row of text with its own defaults and never fails.

#include "platform/db_types.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The crates of one packaging type exchanged with a supplier.
struct FournisseurEmballage {
    qint64 emballageId = 0;
    QString nom;
    int qteEnvoyees = 0;    // received from the supplier
    int qteRetournees = 0;  // handed back to it

    static FournisseurEmballage fromJson(const DbLigne& ligne);
    int enCours() const { return qteEnvoyees - qteRetournees; }
};

struct Fournisseur {
    qint64 id = 0;
    QString nom;
    QString contact;
    QString telephone;
    QString email;
    QString adresse;
    QString notes;
    Montant soldeCredit;  // what the shop owes; positive is a debt
    QList<FournisseurEmballage> emballages;

    static Fournisseur fromJson(const DbLigne& ligne);
    // Crates held with the supplier, every packaging type together; negative when more went back.
    int totalEmballagesEnCours() const;
};

// Crates handed back with one ledger row.
struct RetourEmballageF {
    QString emballageNom;
    Quantite quantite;
    Montant montant;

    static RetourEmballageF fromJson(const DbLigne& ligne);
};

// One row of the supplier ledger.
struct FournisseurTransaction {
    qint64 id = 0;
    qint64 fournisseurId = 0;
    QString fournisseurNom;
    QString type = QStringLiteral("debit");  // "debit", "paiement" or "annulation"
    Montant montant;
    QString motif;
    QString refSource;
    std::optional<QString> agentNom;
    QDateTime createdAt;
    QList<RetourEmballageF> retours;

    // `maintenant` stands in for a date that is missing or does not read.
    static FournisseurTransaction fromJson(const DbLigne& ligne, const QDateTime& maintenant);
    bool estPaiement() const { return type == QLatin1String("paiement"); }
};

// "BC-000042": the number every list, document and file name gives a supplier order.
QString numeroBonCommande(qint64 approId);

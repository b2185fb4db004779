#pragma once
// What the personnel documents print: one plain record per kind (payslip, advance, repayment,
// sanction), filled by the screen from a stored row and read only by the document builders. Each
// ends with a copy of the shop configuration whose invoice format the screen may have replaced.

#include "models/parametres.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct BulletinPaieData {
    qint64 numero = 0;
    QString employeNom;
    QString poste;
    QString periode;  // "yyyy-MM" as stored
    Montant salaireBase;
    Montant primes;
    Montant indemnites;
    Montant montantBrut;
    Montant deductionAvance;
    Montant deductionSanction;
    Montant montantNet;
    QString modePaiement;  // "especes", "mobile" or "carte"
    QDateTime datePaiement;
    QString notes;
    QString creeParNom;
    ConfigCave config;
};

struct AvanceSalairePdfData {
    qint64 numero = 0;
    QString employeNom;
    Montant montant;
    QString type;  // "caisse" or "comptable"
    QDateTime dateAvance;
    QString motif;
    std::optional<QString> moisPrelevement;  // "yyyy-MM" as stored
    QString creeParNom;
    Montant rembourse;
    Montant solde;
    ConfigCave config;
};

struct RemboursementAvancePdfData {
    qint64 numero = 0;
    QString employeNom;
    Montant montant;
    QString type;  // "caisse", "comptable" or "salaire"
    QDateTime dateRemboursement;
    QString notes;
    QString creeParNom;
    ConfigCave config;
};

struct SanctionPdfData {
    qint64 numero = 0;
    QString employeNom;
    QString typeSanctionNom;  // "—" when the sanction has no type
    Montant montant;          // 0 for a warning
    QDateTime dateSanction;
    QString motif;
    bool deduite = false;
    QString creeParNom;
    ConfigCave config;
};

#pragma once
// The rules of the advances, repayments and sanctions screens, without a window: the period, the
// filters over the loaded list, the footers' counts and totals, who may cancel or change a row, the
// types a new advance or repayment may take, the repayment's amount check, and the document records.

#include "models/documents_personnel.h"
#include "models/personnel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class SessionUtilisateur;

namespace personnelecran {

// 00:00 on the first day of the month of `maintenant`.
QDateTime debutDuMois(const QDateTime& maintenant);

// The register and accounting types a user may record: the register one needs a register.
struct TypesPermis {
    bool caisse = false;
    bool comptable = false;
    // (label, value) of the type choice, register first.
    QList<std::pair<QString, QString>> options(const QString& libelleCaisse, const QString& libelleComptable) const;
    // "caisse" when allowed, otherwise "comptable".
    QString initial() const { return caisse ? QStringLiteral("caisse") : QStringLiteral("comptable"); }
    bool permet(const QString& type) const {
        return (type == u"caisse" && caisse) || (type == u"comptable" && comptable);
    }
};

// The row belongs to the signed-in user (a row without a creator is nobody's).
bool sienne(const std::optional<qint64>& creePar, const SessionUtilisateur& s);

}  // namespace personnelecran

class AvancesEtat {
public:
    explicit AvancesEtat(const QDateTime& maintenant);

    QDateTime du, au;
    std::optional<qint64> employe;
    std::optional<QString> type;
    QList<AvanceSalaire> avances;
    QList<Employe> employes;
    bool chargement = false;

    static QList<AvanceSalaire> filtrer(const QList<AvanceSalaire>& l, const std::optional<qint64>& employe,
                                        const std::optional<QString>& type);
    QList<AvanceSalaire> avancesAffichees() const { return _avancesFiltrees(); }
    Montant totalCaisse() const { return _totalCaisse(); }
    Montant totalComptable() const { return _totalComptable(); }
    Montant totalRestant() const { return _totalCaisse() + _totalComptable(); }
    QString texteNombre() const;

    static personnelecran::TypesPermis typesPermis(const SessionUtilisateur& s);
    static bool annulable(const AvanceSalaire& a, const SessionUtilisateur& s);
    static QString questionAnnulation(const AvanceSalaire& a);
    static AvanceSalairePdfData document(const AvanceSalaire& a, const ConfigCave& config) {
        return _avanceData(a, config);
    }

private:
    QList<AvanceSalaire> _avancesFiltrees() const { return filtrer(avances, employe, type); }
    Montant _totalCaisse() const;
    Montant _totalComptable() const;
    static AvanceSalairePdfData _avanceData(const AvanceSalaire& a, const ConfigCave& config);
};

class RemboursementsEtat {
public:
    explicit RemboursementsEtat(const QDateTime& maintenant);

    QDateTime du, au;
    std::optional<qint64> employe;
    std::optional<QString> type;
    QList<RemboursementAvance> remboursements;
    QList<Employe> employes;
    QHash<qint64, Montant> soldes;
    bool chargement = false;

    QList<RemboursementAvance> remboursementsAffiches() const { return _remboursementsFiltres(); }
    Montant totalCaisse() const { return _totalCaisse(); }
    Montant totalComptable() const { return _totalComptable(); }
    Montant totalSalaire() const { return _totalSalaire(); }
    Montant total() const { return _totalCaisse() + _totalComptable() + _totalSalaire(); }
    QString texteNombre() const;
    // The active employees who still owe more than 0.001, in list order.
    QList<Employe> employesAvecSolde() const;

    static personnelecran::TypesPermis typesPermis(const SessionUtilisateur& s);
    static bool annulable(const RemboursementAvance& r, const SessionUtilisateur& s);
    static QString questionAnnulation(const RemboursementAvance& r);
    // "Invalide" (not above 0), "Dépasse le solde" (above the balance + 0.01), or nothing.
    static std::optional<QString> erreurMontant(const Montant& montant, const Montant& solde);
    static RemboursementAvancePdfData document(const RemboursementAvance& r, const ConfigCave& config) {
        return _remboursementData(r, config);
    }

private:
    QList<RemboursementAvance> _remboursementsFiltres() const;
    Montant _totalCaisse() const;
    Montant _totalComptable() const;
    Montant _totalSalaire() const;
    static RemboursementAvancePdfData _remboursementData(const RemboursementAvance& r, const ConfigCave& config);
};

class SanctionsEtat {
public:
    explicit SanctionsEtat(const QDateTime& maintenant);

    QDateTime du, au;
    std::optional<qint64> employe;
    std::optional<qint64> type;
    std::optional<bool> deduite;  // true: deducted, false: pending
    QList<Sanction> sanctions;
    QList<Employe> employes;
    QList<TypeMontant> types;
    bool chargement = false;

    QList<Sanction> sanctionsAffichees() const { return _sanctionsFiltrees(); }
    Montant total() const { return _total(); }
    QString texteNombre() const;

    static bool modifiable(const Sanction& s, const SessionUtilisateur& session);
    static bool annulable(const Sanction& s, const SessionUtilisateur& session);
    static QString questionAnnulation(const Sanction& s);
    // The amount field's text once a type is chosen: its default when above 0, else unchanged.
    static QString montantApresType(const QList<TypeMontant>& types, std::optional<qint64> typeId,
                                    const QString& texteActuel);
    static SanctionPdfData document(const Sanction& s, const ConfigCave& config) { return _sanctionData(s, config); }

    // For tests: the filter under its own name.
    QList<Sanction> _sanctionsFiltrees() const;

private:
    Montant _total() const;
    static SanctionPdfData _sanctionData(const Sanction& s, const ConfigCave& config);
};

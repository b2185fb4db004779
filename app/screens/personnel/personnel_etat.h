#pragma once
// The rules of the personnel screens and dialogs, without a window: the employees' filters, the line
// boxes of the employee and job title dialogs, the salary settings' percent and tiers, the payment
// dialog's amounts and checks, the payments list's filters, totals and row rights.

#include "models/documents_personnel.h"
#include "models/personnel.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class SessionUtilisateur;

namespace personnelecran {

inline const QString kDf = QStringLiteral("dd/MM/yyyy");

// "12 500 FCFA", whatever the shop's currency.
QString _nf(const Montant& m);
// A whole number without grouping, as the amount fields start ("12500").
QString entier(const Montant& m);

// The employees that pass the search (on the full name only) and the job title, in loaded order.
QList<Employe> employesFiltres(const QList<Employe>& employes, const QString& recherche,
                               const std::optional<QString>& poste);
// The distinct non-empty job titles, in character-code order.
QStringList postesDisponibles(const QList<Employe>& employes);
// "Désactiver" or "Réactiver", and the question of its confirmation.
QString motActivation(const Employe& e);
QString questionActivation(const Employe& e);

// The rows of a two-column grid: how many go down the left column.
inline int rangsAGauche(int n) { return (n + 1) / 2; }

// One box of amount lines (the types, whether each is ticked, each field's text).
struct BoiteLignes {
    QList<TypeMontant> types;
    QHash<qint64, bool> coches;
    QHash<qint64, QString> textes;

    // Every type unticked, its field holding its default amount.
    void initialiser(const QList<TypeMontant>& t);
    // Each line ticks its type and, for a listed type, puts its amount in the field.
    void appliquer(const QList<EmployeMontantLigne>& lignes);
    // Unticks everything, then applies the lines (a job title's defaults).
    void remplacer(const QList<EmployeMontantLigne>& lignes);
    bool coche(qint64 id) const { return coches.value(id, false); }
    Montant total() const;
    // One line per ticked listed type, in list order (a zero amount included).
    QList<EmployeMontantLigne> lignes() const;
};

// The general tab's percent: grouping dropped; 50 when empty or unreadable; clamped to 0..100.
Montant pourcentSaisi(const QString& texte);

// One tier row of the bonus type dialog.
struct PalierSaisi {
    QString seuil = QStringLiteral("0");
    QString montant = QStringLiteral("0");
};
// The rows with an amount above 0, by ascending threshold (equal thresholds all kept).
QList<PalierPrime> paliersAEcrire(const QList<PalierSaisi>& rangs);
// "Ancienneté", "Paliers" or "Fixe"; and the row's subtitle.
QString badgeMode(const TypeMontant& t);
QString sousTitreTypePrime(const TypeMontant& t);
QString noteAnciennete(const QString& taux, const QString& unite);

// The advance deduction proposed for a period: the planned advances, capped at the balance.
Montant deductionProposee(const QList<AvanceSalaire>& prevues, Montant solde);
// "Calculé depuis avance(s) prévue(s) pour 03-2026 (20 000, 15 000)" or "Aucune avance prévue pour 03-2026".
QString texteAvancesPrevues(const QList<AvanceSalaire>& prevues, const QString& periode);

// The new-payment dialog's amounts.
struct MontantsPaiement {
    Montant salaireBase, primes, indemnites, primesVariables, deduction, sanctions, solde;
    Montant brut() const { return salaireBase + primes + indemnites + primesVariables; }
    Montant net() const { return brut() - deduction - sanctions; }
    // The refusal before anything is sent: the deduction above the balance + 0.01.
    bool deductionExcessive() const;
    bool payable() const { return brut() > Montant(); }
};

// The variable bonus lines of the payment dialog.
struct PrimeVariable {
    TypeMontant type;
    Montant montant;
    Montant realise;
    std::optional<bool> coche;
};
// An employee's tier bonuses need a turnover to read: the month's total, or a linked account.
bool primeApplicable(const TypeMontant& t, const Employe* e);
// A recomputed amount ticks the line when it is above 0; a first computation sets the tick.
void appliquerMontant(PrimeVariable& p, Montant montant);
Montant totalVariables(const QList<PrimeVariable>& primes, const Employe* e);
QString titrePrime(const PrimeVariable& p);
QString sousTitrePrime(const PrimeVariable& p, const Employe* e);

// "Espèces", "Mobile", "Carte".
QString _modeLabel(const QString& mode);
// The modes a payment may take: "especes" always, "mobile" and "carte" when the shop takes them.
QList<std::pair<QString, QString>> modesPaiement(bool mobile, bool carte);

}  // namespace personnelecran

// The payments screen: the range, the two filters over the loaded list, the footer and who may
// change a row.
class SalairesEtat {
public:
    explicit SalairesEtat(const QDate& aujourdhui);

    QDate du, au;
    std::optional<qint64> employe;
    std::optional<QString> mode;
    QList<SalairePaiement> paiements;
    QList<Employe> employes;
    QHash<qint64, Montant> soldes;
    bool chargement = false;

    QList<SalairePaiement> paiementsFiltres() const;
    Montant totalNet() const;
    // Advances and sanctions: what lies between the gross and the net paid.
    Montant totalDeduit() const;
    static Montant deduit(const SalairePaiement& p) { return p.deduction_avance + p.deduction_sanction; }
    QString texteNombre() const;

    static bool proprietaire(const SalairePaiement& p, const SessionUtilisateur& s);
    static bool modifiable(const SalairePaiement& p, const SessionUtilisateur& s);
    static bool annulable(const SalairePaiement& p, const SessionUtilisateur& s);
    static QString questionAnnulation(const SalairePaiement& p);
    // The payslip of a payment; the job title is the listed active employee's, else empty.
    static BulletinPaieData document(const SalairePaiement& p, const QList<Employe>& employes,
                                     const ConfigCave& config) {
        return _bulletinData(p, employes, config);
    }

    // For tests: the payslip under its own name.
    static BulletinPaieData _bulletinData(const SalairePaiement& p, const QList<Employe>& employes,
                                          const ConfigCave& config);
};

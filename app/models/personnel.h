#pragma once
// The personnel records: employees and their fixed lines, salary settings, salary payments, advances,
// repayments and sanctions, each read from a row with the defaults of its columns (a NULL or unreadable
// amount is 0, a NULL text empty). A row whose id does not read as an integer is refused: the reader
// then fails the whole list rather than show a partial one.

#include "platform/db_types.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

struct Employe {
    qint64 id = 0;
    QString nom;
    QString prenom;
    QString telephone;
    QString adresse;
    QString poste;
    std::optional<qint64> utilisateur_id;
    QString utilisateur_role;  // the linked account's role; empty without one
    bool evaluer_ca_total = false;
    std::optional<QDate> date_embauche;
    Montant salaire_base;
    Montant primes;
    Montant indemnites;
    bool actif = true;
    QString notes;

    // prenom and nom, the empty ones left out, joined by one space.
    QString nomComplet() const;
    static std::optional<Employe> depuisLigne(const DbLigne& l);
};

// A bonus or allowance line of an employee, or a default line of a job title.
struct EmployeMontantLigne {
    qint64 typeId = 0;
    Montant montant;
    bool operator==(const EmployeMontantLigne&) const = default;
};

// A user account an employee can be linked to.
struct CompteLiable {
    qint64 id = 0;
    QString nomComplet;
    QString role;
};

// A bonus, allowance or sanction type; the columns a table lacks read as their defaults.
struct TypeMontant {
    qint64 id = 0;
    QString nom;
    Montant montant_defaut;
    QString criteres;
    QString mode_calcul = QStringLiteral("fixe");
    std::optional<Montant> taux_anciennete;
    std::optional<QString> unite_anciennete;
    bool actif = true;

    bool estFixe() const { return mode_calcul == QLatin1String("fixe"); }
    bool estAnciennete() const { return mode_calcul == QLatin1String("anciennete"); }
    bool estPaliers() const { return mode_calcul == QLatin1String("paliers"); }
    static std::optional<TypeMontant> depuisLigne(const DbLigne& l);
};

struct Poste {
    qint64 id = 0;
    QString nom;
    bool actif = true;
};

struct PalierPrime {
    Montant seuil_min;
    Montant montant;
};

struct ParametresSalaire {
    Montant plafond_avance_pct = Montant::unites(50);
    std::optional<int> jour_paie_defaut;
    bool jour_paie_actif = false;
};

struct SalairePaiement {
    qint64 id = 0;
    qint64 employe_id = 0;
    QString employe_nom;
    QString periode;  // "yyyy-MM"
    Montant salaire_base;
    Montant primes;
    Montant indemnites;
    Montant montant_brut;
    Montant deduction_avance;
    Montant deduction_sanction;
    Montant montant_net;
    QString mode_paiement = QStringLiteral("especes");
    QDate date_paiement;
    QString notes;
    std::optional<qint64> cree_par;
    QString cree_par_nom;
    static std::optional<SalairePaiement> depuisLigne(const DbLigne& l);
};

struct AvanceSalaire {
    qint64 id = 0;
    qint64 employeId = 0;
    QString employeNom;
    Montant montant;
    QString type = QStringLiteral("caisse");
    QDateTime dateAvance;
    QString motif;
    std::optional<QString> moisPrelevement;
    std::optional<qint64> creePar;
    QString creeParNom;
    std::optional<qint64> caisseId;
    QDateTime createdAt;
    Montant rembourse;  // filled by the first-in first-out lists only
    Montant solde;      // what remains; the whole amount outside those lists

    bool estCaisse() const { return type == QLatin1String("caisse"); }
    static std::optional<AvanceSalaire> depuisLigne(const DbLigne& l);
};

struct RemboursementAvance {
    qint64 id = 0;
    qint64 employeId = 0;
    QString employeNom;
    Montant montant;
    QString type = QStringLiteral("caisse");
    QDateTime dateRemboursement;
    QString notes;
    std::optional<qint64> creePar;
    QString creeParNom;
    // Set on a deduction written by a salary payment: it goes only with that payment.
    std::optional<qint64> salairePaiementId;

    bool estCaisse() const { return type == QLatin1String("caisse"); }
    static std::optional<RemboursementAvance> depuisLigne(const DbLigne& l);
};

struct Sanction {
    qint64 id = 0;
    qint64 employeId = 0;
    QString employeNom;
    std::optional<qint64> typeSanctionId;
    QString typeSanctionNom;
    Montant montant;
    QDateTime dateSanction;
    QString motif;
    std::optional<qint64> salairePaiementId;
    std::optional<qint64> creePar;
    QString creeParNom;

    bool estDeduite() const { return salairePaiementId.has_value(); }
    static std::optional<Sanction> depuisLigne(const DbLigne& l);
};

namespace personnel {

// A typed first name: trimmed, single spaces, each word capitalised; a family name: trimmed, upper case.
QString normaliserPrenom(const QString& prenom);
QString normaliserNom(const QString& nom);

}  // namespace personnel

/*
 * Declares two overlay dialogs that each keep the state of one salary payment in plain fields
 * beside the widgets showing it. The first works from employees, balances and services handed in
 * by value, and its public methods set the employee, period, date and ticks without going through
 * the widgets. The second edits its own copy of a payment already recorded. Both expose their
 * fields and buttons through accessors, keep a flag for a save in progress and signal enregistre
 * to whoever opened them.
 */
#pragma once
// The salary payment dialogs. "Nouveau paiement de salaire": the employee's base salary, fixed
// bonuses and allowances, the variable bonuses of the payment date (seniority, turnover tiers) to
// tick, the advances planned for the period as deduction (capped at the balance), the pending
// sanctions to tick, the gross, deductions and net; "Payer" records it all. "Modifier le paiement":
// the period, date, amounts, mode and notes of a payment without deduction.

#include "core/widgets/dialogue_superpose.h"
#include "screens/personnel/personnel_etat.h"
#include "services/personnel/avances_salaire_service.h"
#include "services/personnel/parametres_salaires_service.h"
#include "services/personnel/primes_calcul_service.h"
#include "services/personnel/salaires_service.h"
#include "services/personnel/sanctions_service.h"

#include <QHash>
#include <QSet>

namespace listeperiode {
class EchecLecture;
}
class ChampDate;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Groups the services so that they travel as one value: the dialog keeps its own copies and does
// not depend on the lifetime of the caller's service objects.
struct ServicesPaiement {
    SalairesService salaires;
    SanctionsService sanctions;
    ParametresSalairesService parametres;
    PrimesCalculService primes;
    AvancesSalaireService avances;
};

class DialogPaiementSalaire : public DialogueSuperpose {
    Q_OBJECT
public:
    // The lists are taken by value, so employes_ and soldes_ are what the caller knew when it
    // opened the dialog; a later change to the caller's own lists does not reach them.
    DialogPaiementSalaire(QWidget* contexte, ServicesPaiement services, QList<Employe> employes,
                          QHash<qint64, Montant> soldes, const QDate& aujourdhui, bool mobile, bool carte);

    void _sauvegarder();
    void choisirEmploye(qint64 id);
    void definirPeriode(const QString& texte);
    void definirDate(const QDate& d);
    void cocherPrime(qint64 typeId, bool oui);
    void cocherSanction(qint64 id, bool oui);

    // Be ready for a null pointer: choisi_ starts empty, so there may be no employee to point at.
    const Employe* _employe() const;
    personnelecran::MontantsPaiement montants() const;
    // This accessor and the three below return references to the dialog's own fields. They follow
    // later changes and die with the dialog, so copy the value to keep it.
    const QString& periode() const { return periode_; }
    const QList<personnelecran::PrimeVariable>& primesVariables() const { return primes_; }
    const QList<Sanction>& sanctions() const { return sanctions_; }
    const QList<AvanceSalaire>& avancesPrevues() const { return prevues_; }
    // Reads still running (tests wait for none).
    int lecturesEnCours() const { return lectures_; }
    bool enregistrement() const { return enregistrement_; }
    QLineEdit* champSalaire() const { return salaire_; }
    QLineEdit* champPrimes() const { return primesFixes_; }
    QLineEdit* champIndemnites() const { return indemnites_; }
    QLineEdit* champDeduction() const { return deduction_; }
    QLineEdit* champPeriode() const { return periodeChamp_; }
    QComboBox* choixEmploye() const { return employe_; }
    QPushButton* boutonPayer() const { return payer_; }
    QLabel* texteNet() const { return net_; }
    QLabel* texteAvances() const { return texteAvances_; }

signals:
    void enregistre();

private:
    Montant _solde() const;

    void construireEmploye(QWidget* form, QVBoxLayout* v);
    void construirePeriode(QWidget* form, QVBoxLayout* v, const QDate& aujourdhui);
    void construireMontants(QWidget* form, QVBoxLayout* v, bool large);
    void construireDeduction(QWidget* form, QVBoxLayout* v, bool mobile, bool carteActive);
    void construirePrimesEtSanctions(QWidget* form, QVBoxLayout* v);
    void construireRecapitulatif(QWidget* form, QVBoxLayout* v);
    void construireActions();
    void remplirDepuisEmploye();
    void _chargerTypesPrimesVariables();
    void _recalculerPrimesVariables();
    void _chargerAvancesDuMois();
    void _chargerSanctions();
    void montrerPrimes();
    void montrerSanctions();
    void actualiser();
    void lecture(int delta);

    ServicesPaiement services_;
    QList<Employe> employes_;
    QHash<qint64, Montant> soldes_;
    // Optional rather than a reserved id: an empty value means that no employee is chosen, and no
    // number has to stand for that case.
    std::optional<qint64> choisi_;
    QString periode_;
    QDate date_;
    // The mode a payment carries as long as nothing else has been chosen.
    QString mode_ = QStringLiteral("especes");
    bool enregistrement_ = false;
    // A count and not a flag, because the bonus types, advances and sanctions are loaded by
    // separate methods. With two reads running, the end of the first brings it from 2 to 1 and the
    // dialog is still waiting.
    int lectures_ = 0;
    bool recalcul_ = false;
    bool chargementSanctions_ = false;
    bool chargementAvances_ = false;
    QList<personnelecran::PrimeVariable> primes_;
    QList<Sanction> sanctions_;
    // Ticks are held by sanction id, apart from the rows in sanctions_. The two must stay in step
    // when the list changes: an id left here without its row has no amount behind it.
    QSet<qint64> sanctionsChoisies_;
    QList<AvanceSalaire> prevues_;

    // Every widget pointer starts null, so none of them, nor the accessors returning them, can be
    // used before the part of the form that holds it has been built.
    QComboBox* employe_ = nullptr;
    QLabel* solde_ = nullptr;
    QLineEdit* periodeChamp_ = nullptr;
    QLabel* erreurPeriode_ = nullptr;
    ChampDate* dateChamp_ = nullptr;
    QLineEdit* salaire_ = nullptr;
    QLineEdit* primesFixes_ = nullptr;
    QLineEdit* indemnites_ = nullptr;
    QLineEdit* deduction_ = nullptr;
    QLabel* texteAvances_ = nullptr;
    listeperiode::EchecLecture* echecAvances_ = nullptr;
    listeperiode::EchecLecture* echecSanctions_ = nullptr;
    listeperiode::EchecLecture* echecPrimes_ = nullptr;
    QComboBox* modeChoix_ = nullptr;
    QWidget* boitePrimes_ = nullptr;
    QVBoxLayout* lignesPrimes_ = nullptr;
    QWidget* boiteSanctions_ = nullptr;
    QVBoxLayout* lignesSanctions_ = nullptr;
    QLabel* attentePrimes_ = nullptr;
    QLabel* attenteSanctions_ = nullptr;
    QLineEdit* notes_ = nullptr;
    QLabel* brut_ = nullptr;
    QLabel* dedAvance_ = nullptr;
    QWidget* rangSanctions_ = nullptr;
    QLabel* dedSanctions_ = nullptr;
    QLabel* net_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* payer_ = nullptr;
};

// Holds no employee list, balance or deduction field: what it edits is the payment passed in. The
// payment and the service are stored by value, so typing here leaves the caller's row as it was;
// the caller learns of a save through enregistre.
class DialogModifierPaiementSalaire : public DialogueSuperpose {
    Q_OBJECT
public:
    // `aujourdhui`: the last day the payment date may take.
    DialogModifierPaiementSalaire(QWidget* contexte, const SalairesService& service, SalairePaiement paiement,
                                  const QDate& aujourdhui, bool mobile, bool carte);

    void _sauvegarder();
    const QString& periode() const { return periode_; }
    QLineEdit* champSalaire() const { return salaire_; }
    QLineEdit* champPeriode() const { return periodeChamp_; }
    QComboBox* choixMode() const { return modeChoix_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }

signals:
    void enregistre();

private:
    Montant _brut() const;

    void actualiser();

    SalairesService service_;
    SalairePaiement paiement_;
    QString periode_;
    QString mode_;
    bool enregistrement_ = false;
    QLineEdit* periodeChamp_ = nullptr;
    QLabel* erreurPeriode_ = nullptr;
    ChampDate* dateChamp_ = nullptr;
    QLineEdit* salaire_ = nullptr;
    QLineEdit* primes_ = nullptr;
    QLineEdit* indemnites_ = nullptr;
    QComboBox* modeChoix_ = nullptr;
    QLineEdit* notes_ = nullptr;
    QLabel* net_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
};

#pragma once
// "Remboursements": the repayments of salary advances dated within a period, of the three types
// (register, accounting, deduction of a salary payment), filtered by employee and type in memory,
// with each type's total; the repayment dialog for an employee who still owes, the cancellation of
// one's own register or accounting repayments (a salary deduction goes only with its payment), and
// the repayment's ticket and A4/A5 document.

#include "core/widgets/dialogue_superpose.h"
#include "screens/personnel/avances_salaire_etat.h"
#include "screens/personnel/dialog_mouvement_avance.h"
#include "screens/personnel/ecran_liste_avances.h"
#include "screens/personnel/ecran_liste_personnel.h"
#include "services/personnel/avances_salaire_service.h"
#include "services/personnel/employes_service.h"

class ChampDate;
class DatabaseService;
class ImprimanteTicket;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SessionUtilisateur;

class RemboursementsModele : public ModeleListePersonnel<RemboursementAvance> {
    Q_OBJECT
public:
    enum Colonne { Date, Salarie, Notes, Type, Montant_, Imprimer, Annuler, NbColonnes };
    RemboursementsModele(const SessionUtilisateur& session, QObject* parent = nullptr);
    const RemboursementAvance& remboursement(int r) const { return ligne(r); }
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    const SessionUtilisateur& session_;
};

class DialogRemboursement : public DialogMouvementAvance {
    Q_OBJECT
public:
    DialogRemboursement(QWidget* contexte, const AvancesSalaireService& service, const QList<Employe>& employes,
                        QHash<qint64, Montant> soldes, personnelecran::TypesPermis permis, const QDate& aujourdhui);

    QLineEdit* champNotes() const { return champTexte(); }
    QLabel* texteSolde() const { return solde_; }

private:
    Montant _solde() const;
    void actualiser() override;
    std::optional<QString> refusMontant(const Montant& montant) const override;
    Ecriture ecriture() const override;

    QHash<qint64, Montant> soldes_;
    QLabel* solde_ = nullptr;
};

class RemboursementsAvanceScreen : public EcranListeAvances<RemboursementsEtat, RemboursementsModele> {
    Q_OBJECT
public:
    RemboursementsAvanceScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                               const Horloge& horloge, QWidget* parent = nullptr);

    void _charger() override;
    void _ouvrirDialog();
    void _annuler(const RemboursementAvance& r);

    QLabel* texteTotalSalaire() const { return salaire_; }

private:
    void afficher() override;
    void _imprimer(const RemboursementAvance& r);

    QLabel* salaire_ = nullptr;
};

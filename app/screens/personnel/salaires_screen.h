#pragma once
// "Paiement des salaires": the salary payments of a range of days, filtered by employee and mode in
// memory, their count, deductions and net total; the new-payment dialog, the modification of a
// payment without deduction, and the cancellation of one's own payments after a confirmation, each
// behind its right; the payslip of every row, printed or previewed.

#include "core/utils/horloge.h"
#include "screens/personnel/ecran_liste_personnel.h"
#include "screens/personnel/personnel_etat.h"
#include "services/personnel/avances_salaire_service.h"
#include "services/personnel/employes_service.h"
#include "services/personnel/parametres_salaires_service.h"
#include "services/personnel/primes_calcul_service.h"
#include "services/personnel/salaires_service.h"
#include "services/personnel/sanctions_service.h"

#include <QWidget>

class ChampDate;
class DatabaseService;
class DialogModifierPaiementSalaire;
class DialogPaiementSalaire;
class ImprimanteTicket;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class SessionUtilisateur;

class SalairesModele : public ModeleListePersonnel<SalairePaiement> {
    Q_OBJECT
public:
    enum Colonne { Date, Salarie, Periode, Brut, Deduction, Net, Mode, Imprimer, Modifier, Annuler, NbColonnes };
    SalairesModele(const SessionUtilisateur& session, QObject* parent = nullptr);
    const SalairePaiement& paiement(int r) const { return ligne(r); }
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    const SessionUtilisateur& session_;
};

class SalairesScreen : public EcranListePersonnel {
    Q_OBJECT
public:
    SalairesScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                   const Horloge& horloge, QWidget* parent = nullptr);

    void _charger() override;
    void _ouvrirDialog();
    void _ouvrirDialogModif(const SalairePaiement& p);
    void _annuler(const SalairePaiement& p);
    // The payslip: its ticket, its preview, or the A4/A5 document.
    void _imprimer(const SalairePaiement& p);
    void definirDu(const QDate& d);
    void definirAu(const QDate& d);
    void choisirEmploye(std::optional<qint64> id);
    void choisirMode(const std::optional<QString>& mode);

    const SalairesEtat& etat() const { return etat_; }
    QPushButton* boutonNouveau() const { return nouveau_; }
    SalairesModele* modele() const { return modele_; }
    QLabel* texteDeductions() const { return deductions_; }
    QLabel* texteNet() const { return net_; }

private:
    void afficher() override;

    SalairesService service_;
    EmployesService employesService_;
    AvancesSalaireService avancesService_;
    SanctionsService sanctionsService_;
    ParametresSalairesService paramsService_;
    PrimesCalculService primesCalculService_;
    SalairesEtat etat_;
    QComboBox* employe_ = nullptr;
    QComboBox* mode_ = nullptr;
    QPushButton* nouveau_ = nullptr;
    SalairesModele* modele_ = nullptr;
    QLabel* deductions_ = nullptr;
    QLabel* net_ = nullptr;
};

/*
 * Splits the work between a table model over the loaded rows, a dialog that edits one record and a
 * screen that owns the services and the filter state. An optional sanction links the screen to the
 * dialog: _ouvrirDialog and the dialog's constructor both take one, and its presence decides
 * between changing and recording. The dialog reports back through its enregistre signal. The
 * choisir and definir methods of the screen take plain values, so a filter can be set without
 * going through its widget.
 */
#pragma once
// "Sanctions": the sanctions dated within a period, pending or deducted by a salary payment, filtered
// by employee, type and status in memory, their count and total; the dialog that records or changes
// a pending sanction (a type fills its default amount), the cancellation of one's own pending
// sanctions, and the sanction's ticket and A4/A5 document. No register money: no register lock.

#include "core/widgets/dialogue_superpose.h"
#include "screens/personnel/avances_salaire_etat.h"
#include "screens/personnel/ecran_liste_personnel.h"
#include "services/personnel/employes_service.h"
#include "services/personnel/parametres_salaires_service.h"
#include "services/personnel/sanctions_service.h"

class ChampDate;
class DatabaseService;
class ImprimanteTicket;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SessionUtilisateur;

class SanctionsModele : public ModeleListePersonnel<Sanction> {
    Q_OBJECT
public:
    // Values count from 0, so NbColonnes is 9 here and columnCount returns it as it stands. A new
    // column must go before NbColonnes, and data and headerData must follow the same order.
    enum Colonne { Date, Salarie, Type, Motif, Montant_, Statut, Imprimer, Modifier, Annuler, NbColonnes };
    SanctionsModele(const SessionUtilisateur& session, QObject* parent = nullptr);
    // The row goes straight to ligne() with no range check here, so callers must pass a row the
    // model holds.
    const Sanction& sanction(int r) const { return ligne(r); }
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    // A reference, not a copy: the session must outlive the model.
    const SessionUtilisateur& session_;
};

class DialogSanction : public DialogueSuperpose {
    Q_OBJECT
public:
    // The lists and the sanction come by value and the service is copied into a member, so the
    // dialog works on its own data even if the screen replaces its lists meanwhile.
    DialogSanction(QWidget* contexte, const SanctionsService& service, QList<Employe> employes,
                   QList<TypeMontant> types, std::optional<Sanction> sanction, const QDate& aujourdhui);

    void _appliquerType(std::optional<qint64> typeId);
    void _sauvegarder();
    QComboBox* choixEmploye() const { return employe_; }
    QComboBox* choixType() const { return typeChoix_; }
    QLineEdit* champMontant() const { return montant_; }
    QLineEdit* champMotif() const { return motif_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }

signals:
    void enregistre();

private:
    // The mode is fixed by whether a sanction was handed in; no separate flag has to be kept in
    // step with it.
    bool _estModif() const { return sanction_.has_value(); }

    void actualiser();

    SanctionsService service_;
    QList<Employe> employes_;
    QList<TypeMontant> types_;
    std::optional<Sanction> sanction_;
    std::optional<qint64> type_;
    bool enregistrement_ = false;
    QComboBox* employe_ = nullptr;
    QComboBox* typeChoix_ = nullptr;
    QLineEdit* montant_ = nullptr;
    ChampDate* date_ = nullptr;
    QLineEdit* motif_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
};

class SanctionsScreen : public EcranListePersonnel {
    Q_OBJECT
public:
    SanctionsScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                    const Horloge& horloge, QWidget* parent = nullptr);

    void _charger() override;
    // Called without an argument it passes no sanction, which is the case of a new one.
    void _ouvrirDialog(const std::optional<Sanction>& s = std::nullopt);
    void _annuler(const Sanction& s);
    void _imprimer(const Sanction& s);
    void definirDu(const QDateTime& d);
    void definirAu(const QDateTime& d);
    void choisirEmploye(std::optional<qint64> id);
    void choisirType(std::optional<qint64> id);
    // Three states in one value: true, false, or no value when no status is chosen.
    void choisirStatut(std::optional<bool> deduite);

    const SanctionsEtat& etat() const { return etat_; }
    SanctionsModele* modele() const { return modele_; }
    QPushButton* boutonNouveau() const { return nouveau_; }
    QLabel* texteTotal() const { return total_; }

private:
    void afficher() override;
    void remplirListes();

    SanctionsService _service;
    EmployesService _employesService;
    ParametresSalairesService _paramsService;
    SanctionsEtat etat_;
    SanctionsModele* modele_ = nullptr;
    QComboBox* employe_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* statut_ = nullptr;
    QPushButton* nouveau_ = nullptr;
    QLabel* total_ = nullptr;
};

#pragma once
// "Nouvelle depense": the group and description (a group's entries, or "Autres..." and a typed
// text), the type the user may record, the amount, the date, the payment mode the shop accepts, the
// beneficiary and the reference. "Enregistrer" checks every field at once and stores the expense;
// a register being closed shows "Caisse verrouillée", any other failure "Erreur", and the entry
// stays as typed. A tap beside it does not close it.

#include "core/utils/horloge.h"
#include "core/widgets/dialogue_superpose.h"
#include "screens/depenses/depenses_etat.h"
#include "services/depenses/depenses_service.h"

class ChampDate;
class Horloge;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class DialogDepense : public DialogueSuperpose {
    Q_OBJECT
public:
    DialogDepense(QWidget* contexte, const DepensesService& service, const Horloge& horloge, SaisieDepenseEtat etat);

    void _sauvegarder();
    const SaisieDepenseEtat& etat() const { return etat_; }
    bool enregistrement() const { return enCours_; }

    QComboBox* choixCategorie() const { return categorie_; }
    QComboBox* choixDescription() const { return entrees_; }
    QLineEdit* champDescription() const { return description_; }
    QLineEdit* champPrecision() const { return precision_; }
    QComboBox* choixType() const { return type_; }
    QComboBox* choixMode() const { return mode_; }
    QLineEdit* champMontant() const { return montant_; }
    QLineEdit* champBeneficiaire() const { return beneficiaire_; }
    QLineEdit* champReference() const { return reference_; }
    ChampDate* champDate() const { return date_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }
    QLabel* erreurDescription() const { return erreurDescription_; }
    QLabel* erreurMontant() const { return erreurMontant_; }

signals:
    void enregistree();

private:
    void montrerDescription();
    void construireDescription(QWidget* carte);
    QGridLayout* construireGrille(bool cote, const Horloge& horloge, QWidget* carte);
    void construireActions(QWidget* carte);
    void actualiserBoutons();
    void _dialogAvertissement(const QString& message, const QString& titre);

    DepensesService service_;
    SaisieDepenseEtat etat_;
    bool enCours_ = false;
    QComboBox* categorie_ = nullptr;
    QComboBox* entrees_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLineEdit* precision_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLineEdit* montant_ = nullptr;
    QLineEdit* beneficiaire_ = nullptr;
    QLineEdit* reference_ = nullptr;
    ChampDate* date_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
    QLabel* erreurDescription_ = nullptr;
    QLabel* erreurMontant_ = nullptr;
};

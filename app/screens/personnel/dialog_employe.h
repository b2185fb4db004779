#pragma once
// The employee dialog: identity, job title (whose defaults fill the lines; a new one created on the
// spot), hiring date, base salary, the account whose sales judge the tier bonuses or the whole
// month's turnover, the allowance and fixed bonus lines, notes. "Enregistrer" writes the employee,
// then both kinds of lines; a catalogue that could not be read blocks it, so a save never deletes
// lines it did not see, and a line write that fails is a failed save that a retry writes again.

#include "core/widgets/dialogue_superpose.h"
#include "screens/personnel/personnel_etat.h"
#include "services/personnel/employes_service.h"
#include "services/personnel/parametres_salaires_service.h"

#include <QHash>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SectionLignes;

class DialogEmploye : public DialogueSuperpose {
    Q_OBJECT
public:
    // `aujourdhui`: where the hiring date's choice opens when none is set.
    DialogEmploye(QWidget* contexte, const EmployesService& service, const ParametresSalairesService& params,
                  std::optional<Employe> employe, std::optional<qint64> creePar, const QDate& aujourdhui);

    void _sauvegarder();
    void choisirCompte(std::optional<qint64> id);
    void definirCaTotal(bool oui);
    void cocher(bool prime, qint64 typeId, bool oui);
    void definirMontant(bool prime, qint64 typeId, const QString& texte);
    void definirDateEmbauche(const QDate& d);

    bool chargement() const { return chargement_; }
    bool enregistrement() const { return enregistrement_; }
    const QString& erreurLecture() const { return erreurLecture_; }
    const personnelecran::BoiteLignes& indemnites() const { return indemnites_; }
    const personnelecran::BoiteLignes& primes() const { return primes_; }
    std::optional<qint64> compte() const { return utilisateurId_; }
    bool caTotal() const { return evaluerCaTotal_; }
    const std::optional<QString>& poste() const { return poste_; }
    QLineEdit* champNom() const { return nom_; }
    QLineEdit* champPrenom() const { return prenom_; }
    QLineEdit* champSalaire() const { return salaire_; }
    QComboBox* choixPoste() const { return choixPoste_; }
    QComboBox* choixCompte() const { return choixCompte_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }
    QLabel* erreurNom() const { return erreurNom_; }

signals:
    void enregistre();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool _estModif() const { return employe_.has_value() || creeId_.has_value(); }
    void _appliquerDefautsPoste(const QString& nom);
    void _ajouterPoste();

    void _chargerCatalogues();
    void construireFormulaire();
    void construireChamps();
    void construireIdentite(QWidget* form, QVBoxLayout* v, bool cote);
    void construireDateEmbauche(QWidget* form, QVBoxLayout* v);
    void construireCompte(QWidget* form, QVBoxLayout* v);
    QWidget* _sectionCatalogue(bool prime);
    void montrerSection(bool prime);
    void montrerPostes();
    void montrerCompte();
    void actualiserBoutons();
    EmployeSaisie saisie() const;
    void ecrireLignes(qint64 id);
    void echec();

    EmployesService service_;
    ParametresSalairesService params_;
    std::optional<Employe> employe_;
    std::optional<qint64> creePar_;
    QDate aujourdhui_;
    // A new employee already stored by a save whose lines then failed: a retry edits him.
    std::optional<qint64> creeId_;
    bool chargement_ = true;
    bool enregistrement_ = false;
    QString erreurLecture_;
    std::optional<QDate> dateEmbauche_;
    std::optional<QString> poste_;
    std::optional<qint64> utilisateurId_;
    bool evaluerCaTotal_ = false;
    QList<Poste> postes_;
    QList<CompteLiable> comptes_;
    personnelecran::BoiteLignes indemnites_;
    personnelecran::BoiteLignes primes_;

    QStackedWidget* pile_ = nullptr;
    QLabel* lecture_ = nullptr;
    QLineEdit* nom_ = nullptr;
    QLineEdit* prenom_ = nullptr;
    QLineEdit* telephone_ = nullptr;
    QLineEdit* adresse_ = nullptr;
    QLineEdit* notes_ = nullptr;
    QLineEdit* salaire_ = nullptr;
    QLabel* erreurNom_ = nullptr;
    QComboBox* choixPoste_ = nullptr;
    QPushButton* date_ = nullptr;
    QComboBox* choixCompte_ = nullptr;
    QCheckBox* caTotal_ = nullptr;
    QHash<bool, SectionLignes*> sections_;
    QPushButton* annuler_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
};

#pragma once
// "Paramètres de salaires": five tabs over one ParametresSalairesService. "Général": the advance
// ceiling and the pay-day reminder. "Postes": the job titles and their default lines. "Types
// d'indemnités" and "Types de sanctions": one tab class configured twice. "Types de primes": fixed,
// seniority and tiered bonus types with their tiers. Each list tab loads when shown; a failed read
// says so and blocks the saves that would replace what it did not read.

#include "screens/personnel/personnel_etat.h"
#include "services/personnel/parametres_salaires_service.h"

#include "core/widgets/dialogue_superpose.h"

#include <QWidget>

#include <functional>

struct Echec;
namespace listeperiode {
class EchecLecture;
}
class DatabaseService;
class Interrupteur;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
class SectionLignes;
class SessionUtilisateur;

// A list tab: its button above the two-column grid, loading each time it is shown.
class OngletCatalogue : public QWidget {
    Q_OBJECT
public:
    // `quoi`: what a failed read says it could not read ("les postes").
    OngletCatalogue(const ParametresSalairesService& service, const QString& bouton, const QString& nomBouton,
                    const QString& quoi, QWidget* parent = nullptr);
    virtual void charger() = 0;
    int chargementsTermines() const { return termines_; }
    QPushButton* boutonNouveau() const { return nouveau_; }
    QWidget* grille() const { return grille_; }

protected:
    void showEvent(QShowEvent* e) override;
    void attendre();
    void afficherRangs(const QList<QWidget*>& rangs);
    void afficherErreur(const Echec& e);
    // A row of the list: its content, "Modifier" and the button that deactivates or reactivates it, a tap
    // on the row opening it too. `basculer` writes the other state on the background thread; the list is
    // read again after it, and a refusal or a failure says so.
    QWidget* rangCatalogue(QWidget* contenu, bool actif, std::function<void()> basculer, std::function<void()> ouvrir);
    // The name in bold (grey when inactive), with an optional badge, then the grey lines under it.
    QWidget* contenuRang(const QString& nom, bool actif, const QStringList& lignes, const QString& badge = {},
                         const QString& italique = {});

    ParametresSalairesService service_;
    int termines_ = 0;

private:
    QPushButton* nouveau_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    QWidget* zone_ = nullptr;
    QVBoxLayout* disposition_ = nullptr;
    QWidget* grille_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
};

class OngletGeneral : public QWidget {
    Q_OBJECT
public:
    explicit OngletGeneral(const ParametresSalairesService& service, QWidget* parent = nullptr);
    void charger();
    void _sauvegarder();
    int chargementsTermines() const { return termines_; }
    QLineEdit* champPourcent() const { return pourcent_; }
    Interrupteur* interrupteur() const { return rappel_; }
    QComboBox* choixJour() const { return jour_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }

private:
    void montrer();

    ParametresSalairesService service_;
    bool chargement_ = true;
    bool enregistrement_ = false;
    int termines_ = 0;
    QStackedWidget* pile_ = nullptr;
    QLineEdit* pourcent_ = nullptr;
    Interrupteur* rappel_ = nullptr;
    QLabel* etatRappel_ = nullptr;
    QWidget* blocJour_ = nullptr;
    QComboBox* jour_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
};

class OngletPostes : public OngletCatalogue {
    Q_OBJECT
public:
    explicit OngletPostes(const ParametresSalairesService& service, QWidget* parent = nullptr);
    void charger() override;
    class DialogPoste* ouvrir(const std::optional<Poste>& p = std::nullopt);
    const QList<Poste>& postes() const { return postes_; }

private:
    QList<Poste> postes_;
};

// The job title dialog: its name and its default allowance and bonus lines.
class DialogPoste : public DialogueSuperpose {
    Q_OBJECT
public:
    DialogPoste(QWidget* contexte, const ParametresSalairesService& service, std::optional<Poste> poste);
    void _sauvegarder();
    bool chargement() const { return chargement_; }
    const QString& erreurLecture() const { return erreurLecture_; }
    personnelecran::BoiteLignes& indemnites() { return indemnites_; }
    personnelecran::BoiteLignes& primes() { return primes_; }
    QLineEdit* champNom() const { return nom_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }

signals:
    void enregistre();

private:
    void actualiser();

    ParametresSalairesService service_;
    std::optional<Poste> poste_;
    bool chargement_ = true;
    bool enregistrement_ = false;
    QString erreurLecture_;
    personnelecran::BoiteLignes indemnites_;
    personnelecran::BoiteLignes primes_;
    QStackedWidget* pile_ = nullptr;
    QLabel* lecture_ = nullptr;
    QLineEdit* nom_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
};

// One tab for the allowance types and the sanction types.
class OngletTypesMontant : public OngletCatalogue {
    Q_OBJECT
public:
    enum class Genre { indemnites, sanctions };
    OngletTypesMontant(const ParametresSalairesService& service, Genre genre, QWidget* parent = nullptr);
    void charger() override;
    DialogueSuperpose* ouvrir(const std::optional<TypeMontant>& t = std::nullopt);
    const QList<TypeMontant>& types() const { return types_; }
    QString libelle() const;

private:
    Genre genre_;
    QList<TypeMontant> types_;
};

class OngletTypesPrimes : public OngletCatalogue {
    Q_OBJECT
public:
    explicit OngletTypesPrimes(const ParametresSalairesService& service, QWidget* parent = nullptr);
    void charger() override;
    class DialogTypePrime* ouvrir(const std::optional<TypeMontant>& t = std::nullopt);
    const QList<TypeMontant>& types() const { return types_; }

private:
    QList<TypeMontant> types_;
};

// The bonus type dialog: name, mode (fixed, seniority, tiers) and the fields of that mode, criteria.
class DialogTypePrime : public DialogueSuperpose {
    Q_OBJECT
public:
    DialogTypePrime(QWidget* contexte, const ParametresSalairesService& service, std::optional<TypeMontant> type);
    void _sauvegarder();
    void _basculerMode(const QString& mode);
    void ajouterPalier(const personnelecran::PalierSaisi& p = {});
    void retirerPalier(int rang);
    const QList<personnelecran::PalierSaisi>& paliers() const { return paliers_; }
    bool chargementPaliers() const { return chargementPaliers_; }
    const QString& erreurLecture() const { return erreurLecture_; }
    const QString& mode() const { return mode_; }
    QLineEdit* champNom() const { return nom_; }
    QLineEdit* champMontant() const { return montant_; }
    QLineEdit* champTaux() const { return taux_; }
    QComboBox* choixUnite() const { return unite_; }
    QLabel* note() const { return note_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }
    // The row's two fields (tests type into them).
    void definirPalier(int rang, const QString& seuil, const QString& montant);

signals:
    void enregistre();

private:
    void construireModes(QWidget* form, QVBoxLayout* v);
    void construireAnciennete(QWidget* form, QVBoxLayout* v);
    void construirePaliers(QWidget* form, QVBoxLayout* v);
    void construireCriteres(QWidget* form, QVBoxLayout* v);
    void construireActions();
    void _chargerPaliers();
    void montrerMode();
    void montrerPaliers();
    void actualiser();

    ParametresSalairesService service_;
    std::optional<TypeMontant> type_;
    QString mode_ = QStringLiteral("fixe");
    bool enregistrement_ = false;
    bool chargementPaliers_ = false;
    QString erreurLecture_;
    QList<personnelecran::PalierSaisi> paliers_;
    QLineEdit* nom_ = nullptr;
    QList<QPushButton*> segments_;
    QWidget* blocFixe_ = nullptr;
    QWidget* blocAnciennete_ = nullptr;
    QWidget* blocPaliers_ = nullptr;
    QLineEdit* montant_ = nullptr;
    QLineEdit* taux_ = nullptr;
    QComboBox* unite_ = nullptr;
    QLabel* note_ = nullptr;
    QVBoxLayout* lignesPaliers_ = nullptr;
    QLabel* attentePaliers_ = nullptr;
    QLabel* lecture_ = nullptr;
    QPlainTextEdit* criteres_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
};

class ParametresSalairesScreen : public QWidget {
    Q_OBJECT
public:
    ParametresSalairesScreen(DatabaseService& db, const SessionUtilisateur& session, QWidget* parent = nullptr);
    QTabWidget* onglets() const { return onglets_; }
    OngletGeneral* general() const { return general_; }
    OngletPostes* postes() const { return postes_; }
    OngletTypesMontant* indemnites() const { return indemnites_; }
    OngletTypesPrimes* primes() const { return primes_; }
    OngletTypesMontant* sanctions() const { return sanctions_; }

private:
    ParametresSalairesService service_;
    QTabWidget* onglets_ = nullptr;
    OngletGeneral* general_ = nullptr;
    OngletPostes* postes_ = nullptr;
    OngletTypesMontant* indemnites_ = nullptr;
    OngletTypesPrimes* primes_ = nullptr;
    OngletTypesMontant* sanctions_ = nullptr;
};

#pragma once
// The access-request dialog of a new post: the post's name and the server's address (found on the
// network when unknown), then the verification code to compare with the deciding post while the
// request is followed; on acceptance the password is stored and the shared connection moves to that
// server. A tap outside never closes it; closing it stops the follow-up.

#include "core/widgets/dialogue_superpose.h"
#include "screens/auth/outils_admission.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class SuiviDemande;

class DialogDemandeAcces : public DialogueSuperpose {
    Q_OBJECT
public:
    enum class Etape { saisie, preparation, attente, terminee };

    // `ouvrirJumelage` opens the pairing-code dialog (run after this one has closed).
    DialogDemandeAcces(QWidget* contexte, DatabaseService& db, std::function<void()> ouvrirJumelage,
                       OutilsAdmission outils);
    ~DialogDemandeAcces() override;

    void rechercher();
    void demander();
    void nouvelleDemande();

    Etape etape() const { return etape_; }
    bool rechercheEnCours() const { return recherche_; }
    QStringList serveursTrouves() const { return serveurs_; }
    QString messageRecherche() const { return messageRecherche_.value_or(QString()); }
    QString erreur() const { return erreur_.value_or(QString()); }
    QString messageFin() const { return messageFin_.value_or(QString()); }
    QString ligneStatut() const;
    // The request being followed.
    const std::optional<DemandeEnCours>& demandeCourante() const { return courante_; }
    QLineEdit* champNom() const { return nom_; }
    QLineEdit* champHote() const { return hote_; }

    // The computer's name, trimmed; "Poste" when it is empty or "localhost".
    static QString nomParDefaut(const QString& nomMachine);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void surSuivi(const ResultatSuivi& r);
    void arreterSuivi();
    void afficherEtape(Etape e);
    void majSaisie();
    void majAttente();
    void majActions();
    QWidget* construireSaisie();
    QWidget* construireAttente();

    DatabaseService& db_;
    std::function<void()> ouvrirJumelage_;
    OutilsAdmission outils_;
    DemandeAccesService service_;

    Etape etape_ = Etape::saisie;
    bool recherche_ = false;
    bool rechercheLancee_ = false;
    bool acceptee_ = false;
    QStringList serveurs_;
    std::optional<QString> messageRecherche_;
    std::optional<QString> erreur_;
    std::optional<DemandeEnCours> courante_;
    std::optional<ResultatSuivi> dernierSuivi_;
    std::unique_ptr<SuiviDemande> suivi_;
    std::optional<QString> messageFin_;

    QWidget* vueSaisie_ = nullptr;
    QWidget* vuePreparation_ = nullptr;
    QWidget* vueAttente_ = nullptr;
    QWidget* vueFin_ = nullptr;
    QLineEdit* nom_ = nullptr;
    QLineEdit* hote_ = nullptr;
    QToolButton* boutonRecherche_ = nullptr;
    QWidget* ligneRecherche_ = nullptr;
    QLabel* texteRecherche_ = nullptr;
    QWidget* puces_ = nullptr;
    QLabel* erreurLabel_ = nullptr;
    QLabel* code_ = nullptr;
    QLabel* consigne_ = nullptr;
    QLabel* statut_ = nullptr;
    QLabel* serveur_ = nullptr;
    QLabel* fin_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* demander_ = nullptr;
    QPushButton* fermer_ = nullptr;
    QPushButton* nouvelle_ = nullptr;
};

// Opens it over `contexte`'s window; its link to the pairing code opens DialogJumelage there.
DialogDemandeAcces* ouvrirDemandeAcces(QWidget* contexte, DatabaseService& db, OutilsAdmission outils);

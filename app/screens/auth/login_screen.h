#pragma once
// The page shown while nobody is signed in. Two faces follow the live state of DatabaseService: while
// the database is not connected, a server panel that says why (no stored password, password refused,
// server not answering) with the way out; once connected, the sign-in form with the shop's logo and
// name. While the start-up's first connection is on its way, the form shows already, with a quiet
// "Connexion au serveur…" line, and signs nobody in until the connection has answered. The server
// button stays in the top-right corner on both faces. The screen never navigates after a sign-in:
// AuthService notifies and the root changes the page.

#include <QList>
#include <QPointer>
#include <QWidget>

class DatabaseService;
class Indicateur;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SessionShell;
class BoutonConfigServeur;
struct ServicesApplication;

struct IdentifiantRow {
    QString login;
    QString nom;
};

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // `services` has its session and database set and outlives the screen.
    explicit LoginScreen(const ServicesApplication& services, QWidget* parent = nullptr);
    ~LoginScreen() override;

    enum class Face {
        formulaire,
        connexionEnCours,
        coffreNonPret,
        identifiantsManquants,
        identifiantsRefuses,
        certificatChange,
        serveurInjoignable
    };
    Face face() const;
    void connecter();  // the "Se connecter" action

    // Parts looked at by tests.
    QLineEdit* champLogin() const { return login_; }
    QLineEdit* champMotDePasse() const { return motDePasse_; }
    QComboBox* listeIdentifiants() const { return liste_; }
    QLabel* messageErreur() const { return erreur_; }
    QPushButton* boutonConnexion() const { return boutonConnexion_; }
    const QList<IdentifiantRow>& utilisateurs() const { return utilisateurs_; }
    QString nomBoutique() const { return nomBoutique_; }
    bool occupe() const { return occupe_; }

Q_SIGNALS:
    // Each time the users and the shop have been read (tests, bench).
    void donneesChargees();

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void demarrer();
    void chargerUtilisateurs();
    void chargerNomCave();
    void onDbChange();
    void construireFormulaire(QVBoxLayout* l);
    void construireEnteteFormulaire(QVBoxLayout* l);
    void construireIdentifiant(QVBoxLayout* l);
    void construireMotDePasse(QVBoxLayout* l);
    QPushButton* construireBoutons(QVBoxLayout* l);
    void brancherFormulaire(QPushButton* fermer);
    void construirePanneau(QVBoxLayout* l);
    void majFace();
    void majIdentifiant();
    void majErreur();
    void majLogo();
    void appliquerLogo(const QImage& image);
    void definirOccupe(bool oui);

    const ServicesApplication& services_;
    SessionShell& session_;
    DatabaseService& db_;
    bool demarre_ = false;
    bool etaitConnecte_ = false;
    bool montrerMotDePasse_ = false;
    bool occupe_ = false;
    bool saisieManuelle_ = false;
    QString erreurTexte_;
    QString nomBoutique_;
    QString logoUrl_;
    QString logoData_;
    QList<IdentifiantRow> utilisateurs_;
    int generationLogo_ = 0;

    QStackedWidget* faces_ = nullptr;
    BoutonConfigServeur* boutonServeur_ = nullptr;
    QLabel* logo_ = nullptr;
    QLabel* nomCave_ = nullptr;
    QWidget* barreNom_ = nullptr;
    QStackedWidget* champIdentifiant_ = nullptr;
    QComboBox* liste_ = nullptr;
    QLineEdit* login_ = nullptr;
    QPushButton* choisirListe_ = nullptr;
    QLabel* loginRequis_ = nullptr;
    QLineEdit* motDePasse_ = nullptr;
    QLabel* motDePasseRequis_ = nullptr;
    QLabel* erreur_ = nullptr;
    QPushButton* boutonConnexion_ = nullptr;
    QLabel* attenteConnexion_ = nullptr;
    // Server panel, built the first time it shows
    QLabel* panneauIcone_ = nullptr;
    QLabel* panneauTitre_ = nullptr;
    QLabel* panneauTexte_ = nullptr;
    QWidget* panneauStatut_ = nullptr;
    Indicateur* panneauSpin_ = nullptr;
    QLabel* panneauStatutTexte_ = nullptr;
    QPushButton* boutonJumeler_ = nullptr;
    QPushButton* boutonReessayer_ = nullptr;
    QPushButton* boutonConfigurer_ = nullptr;
};

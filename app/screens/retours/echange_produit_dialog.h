#pragma once
// "Échanger un produit": the products the customer gives back and those he takes, valued at their
// standard price, and the settlement of the difference (a complement, a refund, or a credit note);
// recorded in one go by the exchange service, which opens no drawer. Closing without an exchange
// answers nothing. `imprimerEchangeProduitTicket` then offers the exchange ticket.

#include "screens/retours/echange_produit_etat.h"

#include "core/widgets/dialogue_superpose.h"

#include <functional>
#include <optional>

class DatabaseService;
class ImprimanteTicket;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class SessionUtilisateur;

class EchangeProduitDialog : public DialogueSuperpose {
    Q_OBJECT
public:
    using Suite = std::function<void(const std::optional<EchangeProduitResultat>&)>;
    EchangeProduitDialog(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session, Suite suite);
    // Opens the dialog over `contexte`; `suite` gets the recorded exchange, or nothing.
    static EchangeProduitDialog* show(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                                      Suite suite);

    void _charger();
    void _valider();
    void _ajouterLigne(bool rendus);
    void _retirerLigne(bool rendus, qint64 cle);
    void _changerProduit(bool rendus, qint64 cle, qint64 produitId);
    void definirQuantite(bool rendus, qint64 cle, const QString& texte);
    void definirAvoir(bool oui);

    const EchangeEtat& etat() const { return etat_; }
    EchangeEtat& etat() { return etat_; }
    bool large() const { return large_; }
    QLineEdit* champClient() const { return client_; }
    QLineEdit* champMobile() const { return mobile_; }
    QLineEdit* champCarte() const { return carte_; }
    QLabel* texteEspeces() const { return especes_; }
    QLabel* texteDifference() const { return difference_; }
    QLabel* phrase() const { return phrase_; }
    QPushButton* boutonConfirmer() const { return confirmer_; }
    QWidget* champsReglement() const { return reglement_; }
    QRadioButton* choixAvoir() const { return avoir_; }
    int validationsTerminees() const { return validations_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construireEntete();
    QWidget* construireListe(bool rendus, QWidget* parent, QVBoxLayout*& lignes, QLabel*& sousTotal);
    QWidget* construireResume();
    QWidget* construireReglement(QWidget* resume);
    QWidget* construireBoutons(QWidget* resume);
    void construireLignes(bool rendus);
    void afficherResume();
    void avertir(const QString& titre, const QString& message);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    Suite suite_;
    EchangeEtat etat_;
    bool large_ = true;
    bool rendu_ = false;
    int validations_ = 0;
    QLineEdit* client_ = nullptr;
    QPushButton* fermerHaut_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    QVBoxLayout* lignesRendus_ = nullptr;
    QVBoxLayout* lignesRepris_ = nullptr;
    QLabel* sousTotalRendu_ = nullptr;
    QLabel* sousTotalRepris_ = nullptr;
    QLabel* valeurRendue_ = nullptr;
    QLabel* valeurReprise_ = nullptr;
    QLabel* difference_ = nullptr;
    QLabel* phrase_ = nullptr;
    QWidget* choix_ = nullptr;
    QRadioButton* rembourser_ = nullptr;
    QRadioButton* avoir_ = nullptr;
    QWidget* reglement_ = nullptr;
    QLabel* especes_ = nullptr;
    QWidget* ligneMobile_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QWidget* ligneCarte_ = nullptr;
    QLineEdit* carte_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* confirmer_ = nullptr;
};

// The exchange ticket after a recorded exchange: "Aperçu" or "Imprimer" (relayed as "echange" when
// the post relays, else on this post's printer).
void imprimerEchangeProduitTicket(QWidget* ecran, DatabaseService& db, const SessionUtilisateur& session,
                                  ImprimanteTicket& imprimante, const EchangeProduitResultat& echange);

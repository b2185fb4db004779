#pragma once
// The payment dialog of the cashing-in screen: what the client hands over (the amount received, or
// the advance in credit mode), its split between cash, Mobile Money and card, the part of the change
// left with the shop ("Avoir"), a keypad and the notes and coins. It edits the payment entries of the
// cashing-in state, which outlive it; "Confirmer le paiement" runs the state's cashing, which closes
// the dialog once it is recorded. A tap beside it does not close it.

#include "core/widgets/couche_modale.h"
#include "screens/encaissement/encaissement_etat.h"

#include <QHash>
#include <QPointer>

#include <optional>

class ClavierBillets;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

class DialogPaiementEncaissement : public CoucheModale {
    Q_OBJECT
public:
    static constexpr int kLargeur = 1150;
    static constexpr int kHauteur = 780;

    // Over `ecran`, bound to the state shown there.
    DialogPaiementEncaissement(QWidget* ecran, EncaissementEtat& etat);

    // Runs the cashing once at a time.
    void confirmer();
    // Resets the payment entries and closes (close button, "Annuler").
    void annuler();
    void redessiner();

    bool confirmationEnCours() const { return confirmationEnCours_; }
    QLineEdit* champRecu() const { return recu_; }
    QLineEdit* champEspeces() const { return especes_; }
    QLineEdit* champMobile() const { return mobile_; }
    QLineEdit* champCarte() const { return carte_; }
    QLineEdit* champAvoir() const { return avoir_; }
    ClavierBillets* clavier() const { return clavier_; }
    QLabel* titre() const { return titre_; }
    QLabel* vousLuiDevez() const { return vousLuiDevez_; }
    QLabel* montantRendu() const { return montantRendu_; }
    QLabel* resteAPayer() const { return resteAPayer_; }
    QPushButton* boutonConfirmer() const { return confirmer_; }
    QPushButton* boutonAnnuler() const { return annuler_; }
    QToolButton* boutonFermer() const { return fermer_; }
    // A row of the left column is shown ("recu", "methodes", "mobile", "carte", "devez", "avoir",
    // "rendu", "reste").
    bool ligneVisible(const QString& nom) const;

protected:
    void placerSurface() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QHBoxLayout* construireBarreTitre();
    QWidget* construireColonneGauche();
    QWidget* construireMontants(QWidget* gauche);
    void relier();
    QLineEdit* champMontant(QWidget* parent, const QString& nom);
    QWidget* ligne(QWidget* parent, const QString& nom, const QString& libelle, QWidget* valeur);
    std::optional<EncaissementEtat::Champ> champDe(const QObject* o) const;
    void definirTexte(QLineEdit* champ, const QString& texte);

    QPointer<EncaissementEtat> etat_;
    QFrame* carteDialogue_ = nullptr;
    QWidget* colonneGauche_ = nullptr;
    QLabel* titre_ = nullptr;
    QToolButton* fermer_ = nullptr;
    QLabel* libelleRecu_ = nullptr;
    QLineEdit* recu_ = nullptr;
    QLineEdit* especes_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* carte_ = nullptr;
    QLineEdit* avoir_ = nullptr;
    QLabel* vousLuiDevez_ = nullptr;
    QLabel* montantRendu_ = nullptr;
    QLabel* resteAPayer_ = nullptr;
    QWidget* espaceCredit_ = nullptr;
    QWidget* methodes_ = nullptr;
    QHash<QString, QWidget*> lignes_;
    QPushButton* confirmer_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QWidget* indicateur_ = nullptr;
    ClavierBillets* clavier_ = nullptr;
    bool confirmationEnCours_ = false;
};

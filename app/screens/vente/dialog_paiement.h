#pragma once
// The till's payment dialog: what the customer hands over, typed, on the keypad or with the drawn
// notes and coins, its split between cash, Mobile Money and card, what is owed back or still due and
// what of an overpayment stays with the client. Every figure lives in the sale state (VenteEtat): the
// dialog shows it, writes the cashier's entries into it and runs its recalculations. "Confirmer le
// paiement" hands over to the state's cashing, which closes the dialog once the sale is recorded;
// "Annuler" and the cross throw the entry away. A tap beside the dialog does not close it.
//
//   auto* d = new DialogPaiement(ecran, ecran->etat());
//   d->ouvrir();
//
// The till keeps one, reusable, from sale to sale: `nouvelleVente` readies it again once closed.

#include "core/widgets/couche_modale.h"
#include "screens/vente/saisie_paiement.h"

#include <QHash>
#include <QPointer>

class ClavierBillets;
class Indicateur;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class VenteEtat;

class DialogPaiement : public CoucheModale {
    Q_OBJECT
public:
    DialogPaiement(QWidget* contexte, VenteEtat* etat);

    // The payment dialog open over a window, if any (tests).
    static DialogPaiement* ouvert(QWidget* fenetre);

    VenteEtat* etat() const { return etat_; }
    // A closed reusable dialog back in reserve for the sale now in the state: its figures, the keypad's
    // default target, the top of its fields, nothing left of the last confirmation. ouvrir() shows it.
    void nouvelleVente();

    QLabel* titre() const { return titre_; }
    QLineEdit* champRecu() const { return recu_; }
    QLineEdit* champEspeces() const { return especes_; }
    QLineEdit* champMobile() const { return mobile_; }
    QLineEdit* champCarte() const { return carte_; }
    QLineEdit* champGarde() const { return garde_; }
    QLabel* libelleRecu() const { return libelleRecu_; }
    QLabel* libelleGarde() const { return libelleGarde_; }
    QLabel* vousLuiDevez() const { return devez_; }
    QLabel* montantRendu() const { return rendu_; }
    QLabel* resteAPayer() const { return reste_; }
    QWidget* blocMethodes() const { return methodes_; }
    QWidget* ligneMobile() const { return ligneMobile_; }
    QWidget* ligneCarte() const { return ligneCarte_; }
    QWidget* ligneDevez() const { return ligneDevez_; }
    QWidget* ligneGarde() const { return ligneGarde_; }
    QWidget* ligneRendu() const { return ligneRendu_; }
    QWidget* ligneReste() const { return ligneReste_; }
    QPushButton* boutonConfirmer() const { return confirmer_; }
    QPushButton* boutonAnnuler() const { return annuler_; }
    QToolButton* boutonFermer() const { return fermer_; }
    ClavierBillets* clavier() const { return clavier_; }
    bool confirmationEnCours() const { return enCours_; }

    // What the buttons run.
    void confirmer();
    void annuler();

protected:
    void placerSurface() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    enum class Suite { recalculerEspeces, recalculerMobile, rafraichir };

    QWidget* construireTitre(QWidget* parent);
    QWidget* construireChamps(QWidget* parent);
    QLineEdit* champMontant(QWidget* parent, const char* nom, Suite suite);
    QWidget* ligne(QWidget* parent, QLabel* libelle, QWidget* contenu);
    SaisiePaiement::Champ champDe(QLineEdit* champ) const;
    void apresSaisie(QLineEdit* champ);
    void saisieTapee(QLineEdit* champ, const QString& texte);
    void rafraichir();
    void afficherConfirmation();
    void ajusterTitre();

    QPointer<VenteEtat> etat_;
    bool enCours_ = false;
    bool confirmationAffichee_ = false;
    QHash<QLineEdit*, Suite> suites_;

    QFrame* cadre_ = nullptr;
    QWidget* corps_ = nullptr;
    QScrollArea* zone_ = nullptr;
    QLabel* icone_ = nullptr;
    QLabel* titre_ = nullptr;
    QString texteTitre_;
    QToolButton* fermer_ = nullptr;
    QLineEdit* recu_ = nullptr;
    QLineEdit* especes_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* carte_ = nullptr;
    QLineEdit* garde_ = nullptr;
    QLabel* libelleRecu_ = nullptr;
    QLabel* libelleGarde_ = nullptr;
    QLabel* devez_ = nullptr;
    QLabel* rendu_ = nullptr;
    QLabel* reste_ = nullptr;
    QWidget* methodes_ = nullptr;
    QWidget* ligneMobile_ = nullptr;
    QWidget* ligneCarte_ = nullptr;
    QWidget* ligneDevez_ = nullptr;
    QWidget* ligneGarde_ = nullptr;
    QWidget* ligneRendu_ = nullptr;
    QWidget* ligneReste_ = nullptr;
    QPushButton* confirmer_ = nullptr;
    Indicateur* roue_ = nullptr;
    QPushButton* annuler_ = nullptr;
    ClavierBillets* clavier_ = nullptr;
};

#pragma once
// The client payment dialog: money a client pays into the account, or, when the shop holds a
// credit for the client (balance below 0), money paid back (a refund). It records the movement
// through ClientsService::saveVersement on the signed-in user's register, opens the cash drawer
// after a cash movement, and closes with 1 once recorded (0 otherwise).

#include "core/widgets/dialogue_superpose.h"
#include "models/client.h"
#include "services/clients/clients_service.h"
#include "services/impression/peripheriques_vente.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SessionUtilisateur;
class Indicateur;

namespace versement {

// What the dialog shows for a balance and an amount.
struct Apercu {
    bool remboursement = false;  // the balance is below 0
    Montant soldeFinal;
    QString suffixe;  // " (dû)", " ✓" or " (avoir)"
    bool finalRouge = false;
};
Apercu calculer(const Montant& soldeActuel, const Montant& montant);

}  // namespace versement

class DialogVersement : public DialogueSuperpose {
    Q_OBJECT
public:
    // The drawer of `peripheriques` opens after a cash movement.
    DialogVersement(QWidget* contexte, ClientsService service, const SessionUtilisateur& session, Client client,
                    Montant soldeActuel, bool mobileMoneyActif, bool carteActif,
                    std::shared_ptr<PeripheriquesVente> peripheriques);

    void _sauvegarder();

    bool estRemboursement() const { return soldeActuel_.estNegatif(); }
    QLineEdit* champMontant() const { return _montantCtrl; }
    QLineEdit* champNotes() const { return _notesCtrl; }
    QComboBox* listeModes() const { return modes_; }
    QPushButton* boutonPrincipal() const { return principal_; }
    QLabel* ligneSoldeFinal() const { return soldeFinal_; }
    QLabel* titreLabel() const { return titre_; }
    QLabel* libelleSolde() const { return libelleSolde_; }
    QLabel* montantSolde() const { return montantSolde_; }
    bool enCours() const { return _enCours; }

private:
    void construireEntete(bool remb);
    void construireBoiteSolde();
    void construireSaisie(bool remb, bool mobileMoneyActif, bool carteActif);
    void construireSoldeFinal();
    void construireActions(bool remb);
    void redessiner();
    void definirEnCours(bool oui);
    void ouvrirTiroir();

    ClientsService service_;
    const SessionUtilisateur& session_;
    std::shared_ptr<PeripheriquesVente> peripheriques_;
    Client client_;
    Montant soldeActuel_;
    QLineEdit* _montantCtrl = nullptr;
    QLineEdit* _notesCtrl = nullptr;
    QComboBox* modes_ = nullptr;
    QPushButton* principal_ = nullptr;
    Indicateur* anneau_ = nullptr;
    QLabel* titre_ = nullptr;
    QLabel* libelleSolde_ = nullptr;
    QLabel* montantSolde_ = nullptr;
    QWidget* ligneFinale_ = nullptr;
    QLabel* soldeFinal_ = nullptr;
    bool _enCours = false;
};

// The modal warning with an orange sign, the message and "OK".
DialogueSuperpose* _dialogAvertissement(QWidget* contexte, const QString& titre, const QString& message);

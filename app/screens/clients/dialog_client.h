#pragma once
// The client form: opens a new account or edits one (name, telephone, address, balance, type). It
// saves through ClientsService::saveClient and closes with 1 once saved, 0 when left. The balance
// field sets the stored balance itself, on every save, unless the balance moved since the form opened.

#include "core/data/pays.h"
#include "core/widgets/dialogue_superpose.h"
#include "models/client.h"
#include "services/clients/clients_service.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class Indicateur;

namespace formulaireclient {

// What the field shows for a balance: the rounded whole number, "" for 0.
QString texteCreance(const Montant& solde);

}  // namespace formulaireclient

class DialogClient : public DialogueSuperpose {
    Q_OBJECT
public:
    DialogClient(QWidget* contexte, ClientsService service, std::optional<Client> client, std::optional<PaysInfo> pays);

    void _sauvegarder();

    bool estEdition() const { return _isEdit; }
    QLineEdit* champNom() const { return _nomCtrl; }
    QLineEdit* champTelephone() const { return _telCtrl; }
    QLineEdit* champAdresse() const { return _adresseCtrl; }
    QLineEdit* champCreance() const { return _creanceCtrl; }
    QComboBox* listeType() const { return types_; }
    QPushButton* boutonPrincipal() const { return principal_; }
    QString type() const { return _type; }
    bool enCours() const { return _enCours; }

private:
    ClientsService service_;
    std::optional<Client> client_;
    bool _isEdit = false;
    QLineEdit* _nomCtrl = nullptr;
    QLineEdit* _telCtrl = nullptr;
    QLineEdit* _adresseCtrl = nullptr;
    QLineEdit* _creanceCtrl = nullptr;
    QComboBox* types_ = nullptr;
    QPushButton* principal_ = nullptr;
    Indicateur* anneau_ = nullptr;
    QString _type = QStringLiteral("standard");
    bool _enCours = false;
};

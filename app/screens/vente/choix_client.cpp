/*
 * Holds the sale's client as plain data. The chosen account is a copy kept beside the account
 * list, so a balance read again must be written to both, and the walk-in's name and phone are
 * separate strings that choosing an account leaves alone.
 */
#include "screens/vente/choix_client.h"

namespace {
const QString kOrdinaire = QStringLiteral("Ordinaire");
}  // namespace

void ChoixClient::choisir(const Client& c) {
    _clientSelectionne = c;
    _rechercheClientController = c.nomComplet();
}

bool ChoixClient::relu(const Client& lu) {
    // The list is updated even when the result is false: the result speaks only of the chosen
    // copy.
    for (Client& c : _clients)
        if (c.id == lu.id) c = lu;
    if (!_clientSelectionne || _clientSelectionne->id != lu.id) return false;
    _clientSelectionne = lu;
    return true;
}

Montant ChoixClient::credit() const {
    // A balance of -500 gives a credit of 500.
    return _clientSelectionne && _clientSelectionne->solde < Montant() ? -_clientSelectionne->solde : Montant();
}

QList<Client> ChoixClient::filtres() const {
    const QString q = _rechercheClientController.toLower().trimmed();
    QList<Client> r;
    for (const Client& c : _clients) {
        if (r.size() >= 8) break;
        if (q.isEmpty() || c.nomComplet().toLower().contains(q) || c.telephone.contains(q)) r.append(c);
    }
    return r;
}

void ChoixClient::validerNom() {
    if (_clientNomController.trimmed().isEmpty()) _clientNomController = kOrdinaire;
}

bool ChoixClient::nomPourCredit() const {
    const QString nom = _clientNomController.trimmed();
    return !nom.isEmpty() && nom.compare(QStringLiteral("ordinaire"), Qt::CaseInsensitive) != 0;
}

QString ChoixClient::telephoneSansBlancs() const {
    QString tel = _clientTelController;
    // These are the two no-break spaces and the plain one; trimmed() alone would leave those
    // between the digits.
    tel.remove(QChar(0x202F)).remove(QChar(0x00A0)).remove(u' ');
    return tel.trimmed();
}

void ChoixClient::vider(bool modeStandard) {
    _clientSelectionne.reset();
    if (modeStandard) {
        _clientNomController = kOrdinaire;
        _clientTelController.clear();
    } else {
        _rechercheClientController.clear();
    }
}

void ChoixClient::viderTout() {
    _clientSelectionne.reset();
    _clientNomController = kOrdinaire;
    _clientTelController.clear();
    _rechercheClientController.clear();
}

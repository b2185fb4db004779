#pragma once
// The page "Gestion des comptes clients" of the sale module: the client accounts with their balance,
// searched and filtered in memory, the actions that create, edit and delete a client, the client
// sheet (and from it the payment dialog), and the two printed documents of the shown clients (the
// client list and the statement of credits and prepayments). It loads at every creation and after
// each action, without its loading indicator.

#include "core/data/pays.h"
#include "core/utils/horloge.h"
#include "services/clients/clients_service.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace listeperiode {
class EchecLecture;
}
class ClientsModel;
class DatabaseService;
class ImprimanteTicket;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class SessionUtilisateur;

class ClientsScreen : public QWidget {
    Q_OBJECT
public:
    // The clock dates the printed documents.
    // The payment dialog opens the drawer of the post's printer `imprimante`.
    ClientsScreen(DatabaseService* db, const SessionUtilisateur* session, ImprimanteTicket& imprimante, QWidget* parent,
                  const Horloge& horloge);

    // `fini` runs once the list read is shown.
    void _charger(bool silent = false, std::function<void()> fini = {});
    void _ouvrirFiche(const Client& c);
    void _afficherFormulaire(const std::optional<Client>& c);
    // A client is read again before its form opens.
    void _ouvrirFormulaire(const std::optional<Client>& c = std::nullopt);
    void _confirmerSuppression(const Client& c);
    void _imprimerListe();
    void _imprimerCredit();
    // The context menu of a row at a point of the page.
    void _menuLigne(const Client& c, const QPoint& global);
    // Where a double tap opens that menu: the centre of the page, or the window's point 400, 300
    // while the page has no laid-out area.
    QPoint pointMenuDoubleTap() const;

    bool chargement() const { return _chargement; }
    int chargementsTermines() const { return chargementsTermines_; }
    const listeperiode::EchecLecture* echecLecture() const { return echec_; }
    ClientsModel* modele() const { return modele_; }
    QTableView* vue() const { return vue_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QComboBox* filtreType() const { return filtreType_; }
    QCheckBox* caseAvecSolde() const { return avecSolde_; }
    QCheckBox* caseInactifs() const { return inactifs_; }
    QLabel* compte() const { return compte_; }
    QPushButton* boutonCredit() const { return credit_; }
    QPushButton* boutonListe() const { return liste_; }
    QPushButton* boutonNouveau() const { return nouveau_; }
    // What the body shows: "chargement", "aucunClient", "aucunResultat" or "table".
    QString etatCorps() const;

private:
    void construire();
    QWidget* construireBarre();
    QWidget* construireTable();
    void brancher();
    void rafraichir();
    void imprimer(bool credit);

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    std::optional<ClientsService> _service;
    bool _chargement = true;
    bool _afficherInactifs = false;
    std::optional<PaysInfo> _pays;
    int chargementsTermines_ = 0;

    // A tap waits out the double-tap interval: a second tap opens the row's menu instead of the sheet.
    QTimer* tapEnAttente_ = nullptr;
    std::optional<Client> clientTape_;
    ClientsModel* modele_ = nullptr;
    QStackedWidget* corps_ = nullptr;
    QWidget* aucunClient_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QTableView* vue_ = nullptr;
    QLabel* aucunResultat_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QComboBox* filtreType_ = nullptr;
    QCheckBox* avecSolde_ = nullptr;
    QCheckBox* inactifs_ = nullptr;
    QLabel* compte_ = nullptr;
    QPushButton* nouveau_ = nullptr;
    QPushButton* credit_ = nullptr;
    QPushButton* liste_ = nullptr;
};

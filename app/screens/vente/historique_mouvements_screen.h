#pragma once
// "Historique des mouvements client": the active clients with their balance, and for the selected
// client, a period and a kind of movement, every sale, payment and return that moved the account,
// with the total charged (débit) and the total change of the debt (créance); the statement of the
// shown movements prints from here. Two panes side by side from 700 pixels wide, one pane below
// (the movements then have a back button). It reads through HistoriqueMouvementsService only.

#include "core/utils/horloge.h"
#include "models/mouvement_client.h"
#include "services/vente/historique_mouvements_service.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <optional>

namespace listeperiode {
class EchecLecture;
}
class BarrePeriode;
class ClientsSoldeModel;
class DatabaseService;
class MouvementsModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class QVBoxLayout;

class HistoriqueMouvementsScreen : public QWidget {
    Q_OBJECT
public:
    // `horloge`: the last day of the period and of its choice.
    HistoriqueMouvementsScreen(DatabaseService* db, const Horloge& horloge, QWidget* parent = nullptr);
    ~HistoriqueMouvementsScreen() override;

    void _chargerClients();
    void _onSearchChanged(const QString& texte);
    void _selectionnerClient(const ClientSolde& c);
    void _chargerMouvements();
    void _imprimerMouvements();
    void _retour();

    const QList<ClientSolde>& clients() const;
    const QList<MouvementClient>& mouvements() const;
    const std::optional<ClientSolde>& clientSelectionne() const { return _clientSelectionne; }
    bool chargementClients() const { return _chargementClients; }
    bool chargementMouvements() const { return _chargementMouvements; }
    int chargementsClients() const { return chargementsClients_; }
    int chargementsMouvements() const { return chargementsMouvements_; }
    QDate du() const { return _du; }
    QDate au() const { return _au.date(); }
    QString filtreType() const { return _filtreType; }
    void definirPeriode(const QDate& du, const QDate& au);
    void definirFiltre(const QString& filtre);
    Montant _totalDebit() const;
    Montant _totalCreance() const;
    bool estEtroit() const { return etroit_; }

    QLineEdit* champRecherche() const { return _rechercheController; }
    QListView* listeClients() const { return listeClients_; }
    QTableView* table() const { return table_; }
    QPushButton* boutonImprimer() const { return imprimer_; }
    QPushButton* boutonActualiser() const { return actualiser_; }
    QComboBox* listeType() const { return type_; }
    QLabel* pied() const { return compte_; }
    QLabel* totalDebitLabel() const { return totalDebit_; }
    QLabel* totalCreanceLabel() const { return totalCreance_; }
    // What the movements pane shows: "selection", "chargement", "vide", "table" or "cartes".
    QString etatMouvements() const;
    QWidget* panneauClients() const { return panneauClients_; }
    QWidget* panneauMouvements() const { return panneauMouvements_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    QWidget* construireClients(QWidget* parent);
    QWidget* construireMouvements(QWidget* parent);
    void construireLigneRetour(QVBoxLayout* vm);
    void construireControles(QVBoxLayout* vm);
    void construireLigneClient(QVBoxLayout* vm);
    void construirePileMouvements(QVBoxLayout* vm);
    void construirePied(QVBoxLayout* vm);
    void disposer();
    void rafraichirMouvements();
    void rafraichirClients();

    DatabaseService* db_;
    const Horloge& horloge_;
    std::optional<HistoriqueMouvementsService> _service;
    std::optional<ClientSolde> _clientSelectionne;
    bool _chargementClients = false;
    bool _chargementMouvements = false;
    int chargementsClients_ = 0;
    int chargementsMouvements_ = 0;
    int demandeMouvements_ = 0;
    QTimer* _debounce = nullptr;
    QDate _du = QDate(2000, 1, 1);
    QDateTime _au;
    QString _filtreType = QStringLiteral("tous");
    bool etroit_ = false;

    ClientsSoldeModel* modeleClients_ = nullptr;
    MouvementsModel* modeleMouvements_ = nullptr;
    QWidget* panneauClients_ = nullptr;
    QWidget* separateur_ = nullptr;
    QWidget* panneauMouvements_ = nullptr;
    QLineEdit* _rechercheController = nullptr;
    QStackedWidget* pileClients_ = nullptr;
    QListView* listeClients_ = nullptr;
    QWidget* ligneRetour_ = nullptr;
    QLabel* nomCompact_ = nullptr;
    QLabel* puceCompact_ = nullptr;
    QWidget* controles_ = nullptr;
    BarrePeriode* barrePeriode_ = nullptr;
    QComboBox* type_ = nullptr;
    QPushButton* actualiser_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    QWidget* ligneClient_ = nullptr;
    QLabel* nomLarge_ = nullptr;
    QLabel* puceLarge_ = nullptr;
    QStackedWidget* pileMouvements_ = nullptr;
    listeperiode::EchecLecture* echecClients_ = nullptr;
    listeperiode::EchecLecture* echecMouvements_ = nullptr;
    QWidget* aucuneSelection_ = nullptr;
    QWidget* attente_ = nullptr;
    QLabel* vide_ = nullptr;
    QTableView* table_ = nullptr;
    QListView* cartes_ = nullptr;
    QLabel* compte_ = nullptr;
    QLabel* totalDebit_ = nullptr;
    QLabel* totalCreance_ = nullptr;
};

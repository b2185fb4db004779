#pragma once
// "Inventaire": the physical counts of the shop and the warehouse. The screen loads the latest
// counts and the warehouse switch, shows them through InventairesTab, and carries out the four
// actions the tab asks for: create (one origin, or both together), open the entry sheet, close
// (the counted differences enter the stock) and cancel. The closed counts open their detail and
// their PDF report from the tab. Every write goes through StockService.

#include "models/stock.h"
#include "screens/stock/inventaire_etat.h"
#include "services/stock/stock_service.h"

#include <QWidget>

#include <functional>
#include <optional>

class DatabaseService;
class DialogueSuperpose;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SessionUtilisateur;
namespace tolvane {
class PdfPrintingPlugin;
}

// The tab's actions, handed by the screen.
struct ActionsInventaires {
    std::function<void()> creer;
    std::function<void(const StockInventaire&)> saisir;
    std::function<void(const StockInventaire&)> cloturer;
    std::function<void(const StockInventaire&)> annuler;
    std::function<void(const inventaires::Entree&)> exporter;
};

class InventairesTab : public QWidget {
    Q_OBJECT
public:
    InventairesTab(QList<StockInventaire> inventaires, bool magasinActif, ActionsInventaires actions,
                   QWidget* parent = nullptr);
    const QList<inventaires::Entree>& entrees() const { return entrees_; }
    bool creationBloquee() const;
    bool compact() const { return width() < 420; }
    QPushButton* boutonHistorique() const { return historique_; }
    QPushButton* boutonNouvel() const { return nouvel_; }
    QLabel* badgeEnCours() const { return badge_; }
    QLabel* compteur() const { return compteur_; }
    void _voirHistorique();
    void _voirDetail(const inventaires::Entree& e);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    void disposerEntete();
    QWidget* _carteEntree(const inventaires::Entree& e, QWidget* parent);

    QList<StockInventaire> inventaires_;
    QList<inventaires::Entree> entrees_;
    bool magasinActif_;
    ActionsInventaires actions_;
    QLabel* compteur_ = nullptr;
    QPushButton* historique_ = nullptr;
    QPushButton* nouvel_ = nullptr;
    QLabel* badge_ = nullptr;
    QList<QWidget*> rangeesActions_;
};

class InventaireScreen : public QWidget {
    Q_OBJECT
public:
    InventaireScreen(DatabaseService* db, const SessionUtilisateur* session, QWidget* parent = nullptr);

    void _charger(bool silent = false);
    void _creerInventaire();
    void _showSaisieInventaire(const StockInventaire& inv);
    void _cloturerInventaire(const StockInventaire& inv);
    void _exporterPdf(const inventaires::Entree& e);

    bool chargement() const { return chargement_; }
    bool magasinActif() const { return magasinActif_; }
    const QList<StockInventaire>& inventaires() const { return inventaires_; }
    InventairesTab* tab() const { return tab_; }
    int chargementsTermines() const { return chargementsTermines_; }
    // The print facility that receives the reports (tests give their own).
    void definirImpression(tolvane::PdfPrintingPlugin* p) { impression_ = p; }
    // The origin the creation proposes.
    QString origineProposee() const;

private:
    void _annulerInventaire(const StockInventaire& inv);

    void construire();
    void afficherTab();

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    std::optional<StockService> service_;
    tolvane::PdfPrintingPlugin* impression_ = nullptr;
    bool chargement_ = true;
    bool magasinActif_ = false;
    QList<StockProduit> produits_;
    QList<StockInventaire> inventaires_;
    int chargementsTermines_ = 0;
    QVBoxLayout* corps_ = nullptr;
    QWidget* indicateur_ = nullptr;
    InventairesTab* tab_ = nullptr;
};

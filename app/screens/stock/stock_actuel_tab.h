#pragma once
// The body of the current stock screen once its data are loaded: the toolbar (search, category,
// count chips, product count, actions), the selection bar and the product table. The tab keeps only
// view state (filters, selection, hidden columns) and writes nothing itself: every catalogue change
// goes through an operation of the screen, which reloads and hands the tab fresh data; only the
// picture cell writes directly through StockService.
//
// Rights are read from the session at every refresh: new product, edit (menu entries, selling check
// boxes, the all-products box, the picture), delete, transfer, categories, the printed list and its
// columns, the multiple selection.

#include "core/utils/horloge.h"
#include "core/widgets/dialogues_systeme.h"
#include "models/parametres.h"
#include "models/stock.h"
#include "screens/stock/categories_dialog.h"
#include "screens/stock/liste_produits_pdf.h"
#include "screens/stock/nouveau_produit_screen.h"
#include "screens/stock/stock_delegues.h"
#include "screens/stock/stock_produits_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QResizeEvent;
class DatabaseService;
class FiltreChip;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class SessionShell;
enum class Droit : int;

namespace stockactuel {

// "Imprimer la liste des produits" over `nombre` products: "Annuler", "Aperçu", "Imprimer"; `suite` gets
// "apercu" or "imprimer", nothing on "Annuler" or once `ecran` is gone.
void confirmationImpression(QWidget* ecran, int nombre, std::function<void(const QString&)> suite);

}  // namespace stockactuel

// The screen's operations that the tab calls; the last two only when the screen gives them.
struct OperationsStock {
    SaveProduit saveProduit;
    std::function<void(const StockProduit&)> showFormDefectueux;
    std::function<void(const StockProduit&)> supprimerProduit;
    std::function<void(const QList<StockProduit>&, std::function<void(bool)>)> supprimerProduitsLot;
    std::function<void(qint64, bool)> toggleDecouvert;
    std::function<void(bool)> tousDecouvert;
    std::function<void(qint64, bool)> toggleVenduAuPoids;
    std::function<void(qint64, const QString&)> setCodeBalance;
    AddCategorie addCategorie;
    DeleteCategorie deleteCategorie;
    std::function<void(qint64, const QString&, double, const QString&, std::function<void()>)> corrigerStock;
    std::function<void()> ouvrirTransfert;
};

struct DonneesStockTab {
    QList<StockProduit> produits;
    QList<StockCategorie> categories;
    QList<Emballage> emballages;
    bool magasinActif = false;
    bool balanceActive = false;
    double seuilDefaut = 5;
    bool qteCasierActif = true;
};

class StockActuelTab : public QWidget {
    Q_OBJECT
public:
    // The session's changes redraw the rights. The dialogs answer the menus and the file choices; the
    // clock dates the printed list and its file names.
    StockActuelTab(DatabaseService* db, const SessionShell* session, OperationsStock operations, QWidget* parent,
                   DialoguesSysteme& dialogues, const Horloge& horloge);
    ~StockActuelTab() override;

    // Each rebuild by the screen: new inputs, the view state kept.
    void definirDonnees(const DonneesStockTab& d);
    void definirOperations(OperationsStock operations);
    // What the screen gave but the rows (the model holds them).
    const DonneesStockTab& donnees() const { return d_; }

    // State and behaviour.
    bool _tousDecouvert() const { return modele_->tousDecouvert(); }
    void _toggleSelection(qint64 id) { modele_->basculerSelection(id); }
    void _ouvrirFormulaireProduit(std::optional<StockProduit> produit = std::nullopt);
    void _showGestionCategories();
    void _showGestionColonnesPdf();
    void _setColonneVisible(const QString& id, bool visible);
    void _setColonnePdfVisible(const QString& id, bool visible);
    void _imprimerListe();
    void _exporterPdf(const QByteArray& octets);
    // The row's actions menu at a screen position, the scale-code dialog, the correction dialog.
    void _showActionsMenu(int ligne, const QPoint& position);
    void _ouvrirCorrectionStock(int ligne, const QString& cote);
    // The picture cell of a row.
    void _choisirImage(qint64 produitId);
    void _supprimerImage(qint64 produitId);
    // The filter description of the printed list.
    QString descriptionFiltres() const;
    StockPdfArgs argumentsPdf(const ConfigCave& config) const;

    void definirRecherche(const QString& texte);
    void definirCategorie(const std::optional<QString>& categorie);
    void basculerAlertes();
    void basculerRuptures();
    void basculerEnStock();
    void basculerModeSelection();

    // Seen by the tests.
    StockProduitsModel* modele() const { return modele_; }
    QTableView* vue() const { return vue_; }
    EnteteStock* entete() const { return entete_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QComboBox* choixCategorie() const { return categorie_; }
    FiltreChip* chipAlertes() const { return chipAlertes_; }
    FiltreChip* chipRuptures() const { return chipRuptures_; }
    FiltreChip* chipEnStock() const { return chipEnStock_; }
    QLabel* compteProduits() const { return compte_; }
    QPushButton* bouton(const QString& nom) const;
    QWidget* barreSelection() const { return barreSelection_; }
    QLabel* texteSelection() const { return texteSelection_; }
    const QSet<QString>& colonnesMasquees() const { return masquees_; }
    const QSet<QString>& colonnesPdfMasquees() const { return pdfMasquees_; }
    int largeurTableau() const;
    void ajusterDesignation();
    const ContexteLignes& contexte() const { return contexte_; }

public Q_SLOTS:
    void rafraichir();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void ajusterBarreOutils();

private:
    QList<StockProduit> _filtres() const { return modele_->produitsFiltres(); }
    QStringList _categoriesDisponibles() const { return modele_->categoriesDisponibles(); }
    void _supprimerSelection();
    void _showGestionColonnes();
    void _chargerColonnesMasquees();
    void _chargerColonnesPdfMasquees();
    void _editerCodeBalance(const StockProduit& p);
    void _onTapImage(int ligne, const QPoint& position);

    void construireBarreOutils();
    void construireBarreSelection();
    void construireTable();
    void brancherTable();
    void majColonnes();
    void majFiltres(const StockProduitsModel::Filtres& f);
    bool droit(Droit d) const;
    void apresConfirmationImpression(const QString& reponse);

    DatabaseService* db_;
    const SessionShell* session_;
    DialoguesSysteme& dialogues_;
    const Horloge& horloge_;
    OperationsStock ops_;
    DonneesStockTab d_;
    StockProduitsModel* modele_;
    ContexteLignes contexte_;
    QTableView* vue_;
    EnteteStock* entete_;
    ImageProduitDelegate* delegueImage_;
    LigneStockDelegate* delegueLigne_;
    QLineEdit* recherche_;
    QComboBox* categorie_;
    FiltreChip* chipAlertes_;
    FiltreChip* chipRuptures_;
    FiltreChip* chipEnStock_;
    QLabel* compte_;
    QLabel* vide_ = nullptr;  // the short text of an empty list
    QWidget* barreSelection_;
    QLabel* texteSelection_;
    QPushButton* toutSelectionner_;
    QPushButton* deselectionner_;
    QPushButton* supprimerSelection_;
    QList<QPushButton*> boutons_;
    QWidget* barreOutils_ = nullptr;
    QTimer* anneaux_;
    QSet<QString> masquees_;
    QStringList ordreMasquees_;
    QSet<QString> pdfMasquees_;
    QStringList ordrePdfMasquees_;
};

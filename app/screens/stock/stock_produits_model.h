#pragma once
// The products of the current stock list as a table model: every product loaded by the screen, the
// filters of the tab (chips, category, search) and the selection. Filtering and sorting work on the
// list in memory, never on the database: the names are sorted once per load and every product keeps
// its lower-cased search text, so a keystroke is one pass over the products.
//
// The model is the one path that changes its rows: a new load (definirProduits, which keeps the
// filters and the selection), a filter, a picture changed in place. Counts, categories and the
// "all sold without stock" flag are taken over all products, never over the filtered list.

#include "models/stock.h"
#include "screens/shared/stock_regles.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class StockProduitsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Colonne = stockecran::ColonneListe;

    struct Filtres {
        QString recherche{};  // not trimmed
        bool alertes = false;
        bool ruptures = false;
        bool enStock = false;
        std::optional<QString> categorie{};
        bool operator==(const Filtres&) const = default;
    };

    explicit StockProduitsModel(QObject* parent = nullptr);

    void definirProduits(const QList<StockProduit>& produits, double seuilDefaut);
    void definirFiltres(const Filtres& f);
    const Filtres& filtres() const { return filtres_; }
    double seuilDefaut() const { return seuilDefaut_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The product of a row of the filtered list.
    const StockProduit& produit(int ligne) const;
    // Every product, in the order of the load.
    const QList<StockProduit>& tous() const { return produits_; }
    // The filtered list, in order (what the tab shows and prints).
    QList<StockProduit> produitsFiltres() const;
    int ligneDe(qint64 produitId) const;  // -1 when not shown

    int nbProduits() const { return int(produits_.size()); }
    int nbAlertes() const { return nbAlertes_; }
    int nbRuptures() const { return nbRuptures_; }
    int nbEnStock() const { return nbEnStock_; }
    const QStringList& categoriesDisponibles() const { return categories_; }
    bool tousDecouvert() const;
    bool enAlerte(const StockProduit& p) const { return stockecran::estEnAlerte(p, seuilDefaut_); }

    // Selection (product ids; an id whose product has gone stays counted).
    bool modeSelection() const { return modeSelection_; }
    void definirModeSelection(bool oui);
    const QSet<qint64>& selection() const { return selection_; }
    bool estSelectionne(qint64 id) const { return selection_.contains(id); }
    void basculerSelection(qint64 id);
    void selectionnerFiltres();
    void viderSelection();
    // The selected products, in the order of the load, filtered or not.
    QList<StockProduit> produitsSelectionnes() const;

    // The picture of one product changed in place (without a reload).
    void definirImage(qint64 produitId, const std::optional<QString>& image);
    void definirImageOccupee(qint64 produitId, bool occupee);
    bool imageOccupee(qint64 produitId) const { return imagesOccupees_.contains(produitId); }
    bool aDesImagesOccupees() const { return !imagesOccupees_.isEmpty(); }

Q_SIGNALS:
    void comptesChanges();
    void selectionChangee();

private:
    bool retenu(qsizetype i, const QString& recherche) const;
    void filtrer();
    void rafraichirLignes();

    QList<StockProduit> produits_;
    std::vector<qsizetype> ordre_;     // indexes of produits_ sorted by name
    std::vector<QString> cles_;        // lower-cased "name\nbarcode" per product
    std::vector<qsizetype> visibles_;  // indexes of produits_ shown, in order
    Filtres filtres_;
    double seuilDefaut_ = 5;
    int nbAlertes_ = 0, nbRuptures_ = 0, nbEnStock_ = 0;
    QStringList categories_;
    bool modeSelection_ = false;
    QSet<qint64> selection_;
    QSet<qint64> imagesOccupees_;
};

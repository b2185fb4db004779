#pragma once
// The product list of the till: the products of the day whose name holds the search text, with the
// price and the stock per unit or, while "Vente en lot" is on, per crate, and the quantity set aside
// shown as the shop chose. The filter is the one the grid shares (filtrerProduits); names are kept
// in lower case once per load so that a keystroke only compares.

#include "models/stock.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVector>

namespace vente {
// Products of the day whose lower-cased name contains the trimmed, lower-cased search text, in the
// list's order. `nomsMinuscules` is the lower-cased name of each product, same order.
QVector<int> filtrerProduits(const QList<StockProduit>& produits, const QStringList& nomsMinuscules,
                             const QString& recherche);
}  // namespace vente

class ProduitsCaisseModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonne { designation, prix, stock, reserve, nbColonnes };
    enum Role {
        produitIdRole = Qt::UserRole + 1,
        grisRole,           // dimmed: cannot be chosen while "Vente en lot" is on
        stockSigneRole,     // -1, 0 or 1: the stock figure's colour
        reserveMarqueRole,  // the set-aside sign beside the stock: "", "exposant", "indice", "point"
        reserveTexteRole,   // the set-aside figure, already in superscript or subscript digits
        selectionRole,
    };

    explicit ProduitsCaisseModel(QObject* parent = nullptr);

    void definirProduits(const QList<StockProduit>& produits);
    void definirRecherche(const QString& texte);
    void definirVenteEnLot(bool oui);
    void definirAffichage(const QString& stockType, const QString& reserve, const QString& sansCasier);
    void definirSelection(std::optional<qint64> produitId);

    const QList<StockProduit>& produits() const { return produits_; }
    const StockProduit& produitALaLigne(int ligne) const { return produits_.at(filtres_.at(ligne)); }
    QList<StockProduit> produitsFiltres() const;
    // A separate "Résa." column: "vendable" stock with the set-aside in a column.
    bool colonneReserveActive() const;
    bool venteEnLot() const { return venteEnLot_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void refiltrer();
    bool estGris(const StockProduit& p) const;

    QList<StockProduit> produits_;
    QStringList noms_;
    QVector<int> filtres_;
    QString recherche_;
    bool venteEnLot_ = false;
    QString stockType_ = QStringLiteral("vendable");
    QString reserveMode_ = QStringLiteral("colonne");
    QString sansCasier_ = QStringLiteral("unite");
    std::optional<qint64> selection_;
};

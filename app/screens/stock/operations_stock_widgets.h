#pragma once
// Pieces shared by the transfer and defective-goods screens: the product list model with the
// columns each screen shows, the delegate that tints stock figures as the stock list does, the
// day picker of their date fields, and the small row widgets of their baskets.

#include "models/stock.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace operationsstock {

// How a figure is tinted by the delegate.
enum class Teinte { aucune, positif, nul, negatif, magasin, gris, bleu };
inline constexpr int kRoleTeinte = Qt::UserRole + 1;
inline constexpr int kRoleGras = Qt::UserRole + 2;

// Opens a day picker over `contexte`, from `min` to `max`, starting at `jour`; `choisi` gets the day.
void choisirJour(QWidget* contexte, const QString& titre, const QDate& jour, const QDate& min, const QDate& max,
                 std::function<void(QDate)> choisi);
// A table of the screens' look: whole rows selected, no grid, no vertical header, rows of `hauteur`.
QTableView* tableOperations(QWidget* parent, const QString& nom, int hauteur = 40);
// A text field that takes only digits, point and comma.
void champQuantite(QLineEdit* champ);
// A label with the sheet's size and weight (0: the sheet's own).
QLabel* etiquette(const QString& texte, QWidget* parent, int taille = 0, int graisse = 0);
// The product panel of the entry screens: 480 wide, widened on very wide screens.
int largeurPanneauProduits(int largeur);

}  // namespace operationsstock

class ProduitsOperationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Colonne { designation, magasin, boutique, stock };

    explicit ProduitsOperationModel(std::vector<Colonne> colonnes, QObject* parent = nullptr);
    void definirColonnes(std::vector<Colonne> colonnes);
    void definirProduits(const QList<StockProduit>& produits);
    const StockProduit* produit(int ligne) const;
    int ligneDe(qint64 produitId) const;
    // The tint of the figures: the transfer's shop column, the withdrawal's warehouse column.
    std::function<operationsstock::Teinte(Colonne, const StockProduit&)> teinte;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    std::vector<Colonne> colonnes_;
    QList<StockProduit> produits_;
};

// Paints the text of a cell in the colour of its tint (the stock list's colours), bold when asked.
class TeinteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

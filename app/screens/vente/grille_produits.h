#pragma once
// The till's picture grid: one tile per product of the day that matches the search, with its
// picture, its name, its price and its stock beside the quantity set aside. A tap puts one unit (or
// one crate while "Vente en lot" is on) in the basket; a long press or a right click takes one out.
// A tile's look follows the basket at each repaint; the grid keeps no state of its own.

#include "models/stock.h"

#include <QFont>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QRectF>
#include <QSet>
#include <QStyledItemDelegate>

#include <optional>

class QTimer;
class VenteEtat;

namespace vente {
// The product's picture bytes; nothing when it has none or its text is not Base64.
std::optional<QByteArray> decoderImageProduit(const StockProduit& p);
// Columns of the grid for a width inside its margins: no tile wider than 160 with gaps of 8.
int colonnesGrille(int largeur);
}  // namespace vente

namespace grillevente {
// A tile's figures as drawn in its inner rect: the price text (with " F", and " /lot" for a crate), the
// stock and the set-aside quantity. Side by side on the bottom row while both fit, else the price on a
// row over the stock; a row still too wide for the tile takes a smaller font. A figure is cut only in a
// tile too small for any of that.
struct ChiffresTuile {
    QString prix, stock, reserve;
    QFont policePrix, policeStock;
    QRectF zonePrix, zoneStock;
    bool deuxRangs = false;
};
// `tuile`: the tile's rect; the figures stand in its inner rect (`interieurTuile`), under the name.
ChiffresTuile chiffresTuile(const QFont& police, const QRect& tuile, Montant prix, Quantite stock, Quantite reserve,
                            bool lot);
QRectF interieurTuile(const QRect& tuile);
}  // namespace grillevente

class TuileProduitDelegue : public QStyledItemDelegate {
    Q_OBJECT
public:
    TuileProduitDelegue(VenteEtat* etat, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    // Forgets the decoded pictures (a reloaded list may carry new ones).
    void oublierImages() { images_.clear(); }
    QSize taille;

private:
    // The decoded picture of a product, kept while its text stays the same; null when unreadable.
    QPixmap image(const StockProduit& p) const;
    void dessiner(QPainter* p, const QStyleOptionViewItem& o, const StockProduit& pr, bool lot, bool auPanier,
                  const QPixmap& image) const;

    VenteEtat* etat_;
    struct Image {
        QString source;
        QPixmap pixmap;
    };
    mutable QHash<qint64, Image> images_;
};

class GrilleProduits : public QListView {
    Q_OBJECT
public:
    static constexpr int kAppuiLongMs = 500;
    GrilleProduits(VenteEtat* etat, QWidget* parent = nullptr);

    int colonnes() const { return colonnes_; }
    QSize tailleTuile() const { return delegue_->taille; }

protected:
    bool viewportEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void disposer();
    void suivreEtat();
    std::optional<StockProduit> produitA(const QPoint& pos) const;

    VenteEtat* etat_;
    TuileProduitDelegue* delegue_;
    QTimer* appuiLong_;
    QPoint appui_;
    bool appuiEnCours_ = false;
    int colonnes_ = 1;
    int largeurDisposee_ = -1;
    // What the tiles were last drawn with.
    QSet<qint64> auPanierVu_;
    bool lotVu_ = false;
    bool imagesVues_ = false;
};

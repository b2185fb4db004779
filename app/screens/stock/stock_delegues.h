#pragma once
// How the current stock list draws its rows and its header, and where a tap lands. One delegate
// draws the image cell (picture, busy ring or add-a-photo icon), one the other cells of a row
// (stock colours, alert sign, selling check boxes, actions button or selection box); the header
// is an olive row with the all-products check box. Nothing here writes: taps become signals the
// tab acts on.

#include "models/stock.h"
#include "screens/shared/stock_regles.h"

#include <QCache>
#include <QHeaderView>
#include <QPixmap>
#include <QStyledItemDelegate>

class StockProduitsModel;

// What the rows need to know of the tab when they draw and take taps.
struct ContexteLignes {
    const StockProduitsModel* modele = nullptr;
    bool peutModifier = false;
    bool peutSupprimer = false;
    bool avecCorrection = false;  // the screen gave its correction operation
};

namespace stockdelegues {
inline const QColor kOlive(0x8B, 0x86, 0x40);
inline const QColor kVert(0x27, 0xAE, 0x60);
inline const QColor kBleu(0x19, 0x76, 0xD2);
inline const QColor kBrun(0x6D, 0x4C, 0x41);
inline const QColor kRouge(0xC6, 0x28, 0x28);
inline const QColor kBleuAction(0x2E, 0x6D, 0xA4);
inline const QColor kOrange(0xE6, 0x7E, 0x22);
inline const QColor kGris(0x9E, 0x9E, 0x9E);
inline constexpr int kHauteurLigne = 56;
inline constexpr int kHauteurEntete = 60;
// The square of the picture, inside its 60-wide cell.
QRect carreImage(const QRect& cellule);
// The tap target of a check box or of the actions button, in the middle of its cell.
QRect cibleCentrale(const QRect& cellule);
}  // namespace stockdelegues

// The picture of a product: decoded once, then kept by product id while its text stays the same.
class ImageProduitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ImageProduitDelegate(const ContexteLignes& contexte, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The cover-cropped picture of a stored text; null when the text is not Base64 (`decodable`
    // false) or not a picture that can be drawn.
    static QPixmap vignette(const QString& base64, int cote, qreal ratio, bool* decodable);

Q_SIGNALS:
    void imageTapee(int ligne, const QRect& zoneGlobale);
    // A tap on the row outside the picture.
    void ligneTapee(int ligne);

private:
    struct Entree {
        QString texte;
        QPixmap pixmap;
        bool decodable = false;
    };
    const ContexteLignes& c_;
    mutable QCache<qint64, Entree> cache_{600};
};

class LigneStockDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    LigneStockDelegate(const ContexteLignes& contexte, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* e, QAbstractItemView* vue, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

Q_SIGNALS:
    void decouvertChange(qint64 produitId, bool valeur);
    void poidsChange(qint64 produitId, bool valeur);
    void selectionBasculee(qint64 produitId);
    void actionsDemandees(int ligne, const QPoint& positionGlobale);
    void correctionDemandee(int ligne, const QString& cote);
    // A tap on the row outside its controls.
    void ligneTapee(int ligne);

private:
    const ContexteLignes& c_;
};

// Draws the background of a row (alternating, olive when selected) and its separator.
void peindreFondLigne(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index,
                      const ContexteLignes& c);

// The header row: olive ground, white bold labels, "(FCFA)" under the price labels and the
// all-products check box of the sale-without-stock column.
class EnteteStock : public QHeaderView {
    Q_OBJECT
public:
    explicit EnteteStock(QWidget* parent = nullptr);
    void definirMagasin(bool oui);
    void definirTousDecouvert(bool coche, bool modifiable);
    bool tousDecouvertCoche() const { return tousDecouvert_; }
    QRect caseTousDecouvert() const;  // in the header's coordinates

Q_SIGNALS:
    void tousDecouvertBascule(bool valeur);

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;
    void mousePressEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    bool magasin_ = false;
    bool tousDecouvert_ = false;
    bool modifiable_ = false;
};

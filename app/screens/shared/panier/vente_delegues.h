#pragma once
// How the till's lists draw and take taps: the product rows (stock colours, the set-aside sign, dimmed
// rows), the basket table (crate badge, quantity stepper with its field, remove button) and the
// narrow basket list (two lines and a stepper per line). The delegates only paint and report what was
// tapped through their callbacks; the sale state does the rest.

#include <QStyledItemDelegate>

#include <functional>

struct LigneVente;

class ProduitsDelegue : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override;
};

class PanierDelegue : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PanierDelegue(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    std::function<void(int ligne)> plus, moins, supprimer;
    std::function<void(int ligne, const QString&texte)> saisie, quitter;
    bool reduit = false;

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    void setEditorData(QWidget* editeur, const QModelIndex& i) const override;
    void setModelData(QWidget* editeur, QAbstractItemModel* m, const QModelIndex& i) const override;
    void updateEditorGeometry(QWidget* editeur, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i) override;

    // The stepper's parts inside the quantity cell.
    QRect zoneMoins(const QRect& cellule) const;
    QRect zonePlus(const QRect& cellule) const;
    QRect zoneChamp(const QRect& cellule) const;

private:
    // A quick second tap on a stepper comes as a double click: counted there, its release is not.
    bool doubleCompte_ = false;
};

class PanierMobileDelegue : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PanierMobileDelegue(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    std::function<void(int ligne)> plus, moins;

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i) override;
    QRect zoneMoins(const QRect& ligne) const;
    QRect zonePlus(const QRect& ligne) const;

private:
    void peindreLigne(QPainter* p, const QStyleOptionViewItem& o, const LigneVente& l, const QString& detail) const;

    bool doubleCompte_ = false;
};

#pragma once
// Items side by side, wrapping onto further lines when the row is too narrow; and a bar of two groups
// side by side, the second going under the first when the bar cannot hold both whole.

#include <QLayout>
#include <QList>

class RangeeFluide : public QLayout {
public:
    explicit RangeeFluide(QWidget* parent, int espace = 8);
    ~RangeeFluide() override;
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return i >= 0 && i < items_.size() ? items_[i] : nullptr; }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return disposer(QRect(0, 0, w, 0), false); }
    void setGeometry(const QRect& r) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int disposer(const QRect& r, bool poser) const;
    QList<QLayoutItem*> items_;
    int espace_;
};

// Lays `premier` (taking the spare width) and `second` (at its natural width) out in `barre`: on one row
// while the bar holds the first at its least width and the second whole, else the second under the
// first, on the side `cote` says. The bar's height follows its width (heightForWidth), so the layouts
// around it grow with the fold; a group that is itself laid out by a DeuxRangs folds in its turn.
class DeuxRangs : public QLayout {
public:
    DeuxRangs(QWidget* barre, QWidget* premier, QWidget* second, int espace, const QMargins& marges,
              Qt::Alignment cote = Qt::AlignLeft);
    ~DeuxRangs() override;
    // Folded at the width the bar has now.
    bool replie() const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return i >= 0 && i < items_.size() ? items_[i] : nullptr; }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    void setGeometry(const QRect& r) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    // The width that holds both groups on one row, margins left out.
    int besoin() const;
    int disposer(const QRect& r, bool poser) const;
    QList<QLayoutItem*> items_;
    Qt::Alignment cote_;
};

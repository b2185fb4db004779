#pragma once
// Items side by side, wrapping onto further lines when the row is too narrow; and a bar of two groups
// side by side, the second going under the first when the bar cannot hold both whole.

#include <QBoxLayout>
#include <QLayout>
#include <QList>
#include <QObject>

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

// Lays `premier` (taking the spare width) and `second` (at its natural width) out in `barre`, on one row
// while the bar holds the first at its least width and the second whole, else the second under the
// first, on the side `cote` says.
class DeuxRangs : public QObject {
public:
    DeuxRangs(QWidget* barre, QWidget* premier, QWidget* second, int espace, const QMargins& marges,
              Qt::Alignment cote = Qt::AlignLeft);
    bool replie() const { return boite_->direction() == QBoxLayout::TopToBottom; }
    // `second` is itself laid out by `interieur`: folded only when this bar is, and its own row cannot
    // hold it whole (its width follows its folding, so it cannot judge by it).
    void emboiter(DeuxRangs* interieur);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void disposer();
    int besoin() const;
    void replier(bool oui);
    QWidget* barre_;
    QBoxLayout* boite_;
    QWidget* premier_;
    QWidget* second_;
    Qt::Alignment cote_;
    DeuxRangs* interieur_ = nullptr;
    DeuxRangs* exterieur_ = nullptr;
};

#pragma once
// Items side by side, wrapping onto further lines when the row is too narrow.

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

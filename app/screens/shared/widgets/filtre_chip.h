#pragma once
// One count chip of the stock list's toolbar: a pill filled with its colour when selected, tinted
// when not, the change eased over 150 ms. A tap toggles nothing by itself: it emits clicked().

#include <QAbstractButton>
#include <QColor>
#include <QLayout>

#include <functional>

class QVariantAnimation;
enum class RoleCouleur;

class FiltreChip : public QAbstractButton {
    Q_OBJECT
public:
    FiltreChip(const QColor& couleur, QWidget* parent = nullptr);
    // A colour read at every repaint, so that a live theme switch reaches the chip.
    FiltreChip(std::function<QColor()> couleur, QWidget* parent = nullptr);
    // A colour of the theme in force.
    FiltreChip(RoleCouleur role, QWidget* parent = nullptr);
    void definir(const QString& libelle, bool selectionne);
    // The width of the longest label the chip may show: a new count never widens it.
    void reserver(const QString& libelleLePlusLong);
    bool selectionne() const { return selectionne_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<QColor()> couleur_;
    bool selectionne_ = false;
    int reserve_ = 0;
    double etat_ = 0;  // 0 not selected, 1 selected
    QVariantAnimation* animation_;
};

// Lays its items out left to right, each line centred, wrapping when the width runs out.
class FluxCentre : public QLayout {
public:
    explicit FluxCentre(QWidget* parent = nullptr, int espacementH = 8, int espacementV = 8);
    ~FluxCentre() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override { return disposer(QRect(0, 0, largeur, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& r) override;

private:
    int disposer(const QRect& r, bool appliquer) const;
    QList<QLayoutItem*> items_;
    int h_, v_;
};

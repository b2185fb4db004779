#pragma once
// The charts of the statistics, painted by us: the payment-mode pie (the slice under the pointer
// drawn larger), the turnover curve of the key figures (sampled beyond 30 days) and the revenue
// bars (weekly beyond 30 rows, the last bar in full colour and the others at 45 %). Colours follow
// the theme in force; data colours come from the records.

#include "models/statistiques.h"
#include "screens/statistiques/statistiques_etat.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <optional>

class CamembertModes : public QWidget {
    Q_OBJECT
public:
    // `rayon` and `rayonSurligne`: the slices' radius, and that of the highlighted one.
    CamembertModes(int rayon, int rayonSurligne, QWidget* parent = nullptr);
    void definir(const QList<StatModePaiement>& modes);
    void definirSurligne(std::optional<int> indice);
    std::optional<int> surligne() const { return surligne_; }
    // The slice under a point of the widget, none outside every slice.
    std::optional<int> tranche(const QPointF& p) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void survol(std::optional<int> indice);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    QList<StatModePaiement> modes_;
    std::optional<int> surligne_;
    int rayon_, rayonSurligne_;
};

class CourbeCa : public QWidget {
    Q_OBJECT
public:
    explicit CourbeCa(QWidget* parent = nullptr);
    void definir(const QList<StatCaveJour>& jours);
    // The rows plotted, in order.
    const QList<StatCaveJour>& points() const { return points_; }
    QSize sizeHint() const override { return {400, 220}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QRectF zone() const;
    QPointF position(int i, double maxi) const;
    QList<StatCaveJour> points_;
};

class BarresCaChart : public QWidget {
    Q_OBJECT
public:
    explicit BarresCaChart(QWidget* parent = nullptr);
    void definir(const QList<StatCaveJour>& jours);
    const statsregles::BarresCa& barres() const { return barres_; }
    // The opacity a bar is drawn with: 1 for the last one, 0.45 for the others.
    double opacite(int i) const;
    QSize sizeHint() const override { return {400, 240}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QRectF zone() const;
    QRectF barre(int i, double maxi) const;
    double maximum() const;
    statsregles::BarresCa barres_;
};

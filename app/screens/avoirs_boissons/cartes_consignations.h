#pragma once
// Consignations on a narrow screen or dialog: one card each, a tap selects it. And the read-only
// detail of a settled or written-off consignation.

#include "models/avoir_boisson.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

class CartesConsignations : public QWidget {
    Q_OBJECT
public:
    enum class Genre { enCours, soldees, declassees };
    explicit CartesConsignations(Genre genre, QWidget* parent = nullptr);
    // Rebuilds the cards; the card of `selection` is highlighted.
    void definir(const QList<AvoirBoissonConsignation>& liste, std::optional<qint64> selection,
                 const QDateTime& maintenant);
    int nombre() const { return int(cartes_.size()); }
    QWidget* carte(int i) const { return cartes_.value(i); }

Q_SIGNALS:
    void choisie(const AvoirBoissonConsignation& c);

private:
    QWidget* construireCarte(const AvoirBoissonConsignation& c, bool choisieDeja, const QDateTime& maintenant);

    Genre genre_;
    QVBoxLayout* colonne_ = nullptr;
    QList<QWidget*> cartes_;
};

// The detail of a settled (`declassee` false) or written-off consignation: what it held, and for a
// written-off one when, by whom and why.
QWidget* detailConsignationHistorique(const AvoirBoissonConsignation& c, bool declassee, QWidget* parent);

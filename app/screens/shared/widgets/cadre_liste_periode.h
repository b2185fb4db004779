#pragma once
// The frame of a list over a period (the register expenses, the bank deposits, the sales and return
// journals): the title strip over the content, the filter bar opening on the period bar, the list's pages
// (waiting, empty, the rows) and the footer. Each screen adds its own filters, views and totals.

#include "core/widgets/icones.h"

#include <QDate>
#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

class BarrePeriode;
class FluxCentre;
class QAbstractItemModel;
class QLabel;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace listeperiode {

// The page: `titre` on top, then the content (`marges`, 8 between its parts) taking the rest; gives the
// content's column (its widget is the column's parent).
QVBoxLayout* page(QWidget* ecran, QWidget* titre, const QMargins& marges);

// A title strip whose last part is a text button `nom` with the refresh pictogram, running `actualiser`.
QWidget* titreActualiser(QWidget* ecran, icones::Glyphe glyphe, const QString& titre, const QString& nom,
                         std::function<void()> actualiser);

// The filter bar `nom`, wrapping its parts, the period bar first with the clock's day as its last.
struct Filtres {
    QWidget* barre = nullptr;
    FluxCentre* flux = nullptr;
    BarrePeriode* periode = nullptr;
};
Filtres filtres(QWidget* contenu, const QString& nom, std::optional<QDate> du, std::optional<QDate> au,
                const QDate& dernierJour);

// The centred text of a list's page: its wait, and `nom` saying it holds nothing (in the secondary tone).
QLabel* texteAttente(QWidget* pile, const QString& texte);
QLabel* texteVide(QWidget* pile, const QString& texte, const QString& nom);

// The rows' table `nom`: no row heads, rows `hauteur` high, nothing selected nor edited, no grid, each
// cell one elided line, the rows alternating when `alternee`.
QTableView* table(QWidget* pile, const QString& nom, QAbstractItemModel* modele, int hauteur, bool alternee = true);

}  // namespace listeperiode

#pragma once
// The pieces the personnel screens share: a field under its label, the warning of a
// refused save, an amount field, the two-column catalogue grid and its rows, the list table.

#include "core/widgets/tache.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QTableView;
class QVBoxLayout;
class QWidget;
class DialogueSuperpose;

namespace personnelui {

// A field under its label; its error line under it when asked.
QWidget* champ(const QString& libelle, QWidget* saisie, QWidget* parent, QLabel** erreur = nullptr);
// Digits grouped by thousands, right-aligned.
QLineEdit* champMontant(const QString& nom, QWidget* parent = nullptr);
// A type field and its amount: side by side on a wide dialog (the amount 150 wide), stacked otherwise.
void ligneTypeMontant(QVBoxLayout* v, QWidget* champType, QWidget* champMontant, bool large);
// "wanted" on a window at least `seuil` wide, else the window's width less 48.
int largeur(const QWidget* contexte, int voulue, int seuil);
// The refusal of a save: an orange warning pictogram, the title, the text and "OK", over `contexte`.
DialogueSuperpose* avertir(QWidget* contexte, const QString& titre, const QString& message);
// The rows down the left column first (the larger half), then down the right one; "Aucun élément
// défini" without any.
QWidget* grilleDeuxColonnes(const QList<QWidget*>& rangs, QWidget* parent);
// One catalogue row: the content, its buttons at the right end, a thin line under it; a tap on the
// row runs `tap`.
QWidget* ligneCatalogue(QWidget* contenu, const QList<QWidget*>& actions, std::function<void()> tap, QWidget* parent);
// The lists' table: no grid, no selection, shaded every other row, texts cut with an ellipsis.
void preparerTable(QTableView* t, const QString& nom);

}  // namespace personnelui

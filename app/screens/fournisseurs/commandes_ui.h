#pragma once
// Pieces shared by the order screens and forms: a caption above a control and the "Erreur" warning
// of a write that failed. Their title bar and waiting page are the shared ones (barre_titre.h).

#include "core/widgets/icones.h"

#include <QString>

#include <functional>

class DialogueSuperpose;
class QFrame;
class QWidget;

namespace commandesui {

// A small caption above its control.
QWidget* avecLibelle(const QString& libelle, QWidget* champ, QWidget* parent);
// The warning "Erreur" with `message` and "OK".
DialogueSuperpose* avertirErreur(QWidget* contexte, const QString& message);

}  // namespace commandesui

#pragma once
// A piece shared by the order screens and forms: the "Erreur" warning of a write that failed. Their
// caption above a control is `miseenpage::avecLibelle`, their title bar and waiting page the shared
// ones (barre_titre.h).

#include "core/widgets/icones.h"

#include <QString>

#include <functional>

class DialogueSuperpose;
class QFrame;
class QWidget;

namespace commandesui {

// The warning "Erreur" with `message` and "OK".
DialogueSuperpose* avertirErreur(QWidget* contexte, const QString& message);

}  // namespace commandesui

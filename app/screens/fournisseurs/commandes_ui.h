#pragma once
// Pieces shared by the order screens and forms: the screen's title bar with its refresh button, the
// waiting page shown in place of a tab while lists load, a caption above a control, and the
// "Erreur" warning of a write that failed.

#include "core/widgets/icones.h"

#include <QString>

#include <functional>

class DialogueSuperpose;
class QFrame;
class QWidget;

namespace commandesui {

// A full-width bar: the icon, the title centred, "Actualiser" at the right.
QFrame* barreTitre(QWidget* parent, icones::Glyphe icone, const QString& titre, std::function<void()> actualiser);
// A centred progress ring.
QWidget* pageAttente(QWidget* parent);
// A small caption above its control.
QWidget* avecLibelle(const QString& libelle, QWidget* champ, QWidget* parent);
// The warning "Erreur" with `message` and "OK".
DialogueSuperpose* avertirErreur(QWidget* contexte, const QString& message);

}  // namespace commandesui

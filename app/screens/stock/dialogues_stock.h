#pragma once
// Small dialogs shared by the stock screens: the warning with one "OK", the waiting card while a
// document is built, and the reading of the number fields (a decimal comma is a point; a text
// that does not read is 0).

#include <QString>

#include <optional>

class DialogueSuperpose;
class QWidget;

namespace stockdialogues {

// An orange warning sign beside the title, the text and one "OK" that closes it.
DialogueSuperpose* dialogAvertissement(QWidget* contexte, const QString& titre, const QString& texte);
// A card with a small ring and the text, that a tap outside does not close.
DialogueSuperpose* dialogueAttente(QWidget* contexte, const QString& texte);

// Every "," becomes "." and the text is read as a decimal number; what does not read gives nothing.
std::optional<double> lireNombre(const QString& texte);
// As lireNombre, 0 when it does not read.
double parse(const QString& texte);

}  // namespace stockdialogues

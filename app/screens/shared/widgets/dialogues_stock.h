#pragma once
// Small dialogs shared by the stock screens: the warning with one "OK", the waiting card while a
// document is built, and the reading of the number fields (a decimal comma is a point; a text
// that does not read is 0).

#include <QString>

#include <optional>

class DialogueSuperpose;
class QLineEdit;
class QWidget;

namespace stockdialogues {

// An orange warning sign beside the title, the text and one "OK" that closes it.
DialogueSuperpose* dialogAvertissement(QWidget* contexte, const QString& titre, const QString& texte);
// A card with a small ring and the text, that a tap outside does not close.
DialogueSuperpose* dialogueAttente(QWidget* contexte, const QString& texte);

// As `lireReel`, 0 when it does not read.
double parse(const QString& texte);
// A price or quantity as typed in a form: empty is 0, spaces between digits are thousands; a text
// that does not read, or a negative number, gives nothing (the form refuses it).
std::optional<double> lirePositif(const QString& texte);
// Lets the field take only what a DECIMAL(precision, decimales) column stores: its integer digits,
// spaces between them and one decimal separator followed by `decimales` digits; with `signe`, a
// leading minus too.
void limiterAuxNombres(QLineEdit* champ, int precision, int decimales, bool signe = false);

}  // namespace stockdialogues

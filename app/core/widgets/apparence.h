#pragma once
// Text looks chosen by property: the one theme sheet gives the size, weight and colour, so both themes
// stay right and a theme change restyles a screen already shown. Screens never write a colour or a font
// of their own for these.
//
//   apparence::texte(titre, 18, 800);
//   apparence::ton(solde, du > 0 ? apparence::Ton::erreur : apparence::Ton::succes);
//
// The properties apply to the widget itself only (a container's children keep their own looks).
// Anything else a screen needs is a rule of its area's part of the theme sheet (core/theme/feuilles/),
// selected by object name or by a property of the screen's own.

#include <functional>

class QVariant;
class QWidget;

namespace apparence {

// The colours of the sheet's tones (light / dark):
//   secondaire: the theme's secondary text; accent: #1A3A5C / #7FB3E6; succes: #2E7D32 / #81C784;
//   erreur: #C62828 / #EF9A9A; avertissement: #E67E22 in both; or: #C9A84C in both.
enum class Ton { aucun, secondaire, accent, succes, erreur, avertissement, or_ };

// Size in px, one of 10 11 12 13 14 15 16 17 18 19 20 22 24 26 28 (0: the sheet's 14 px); weight one of
// 400 500 600 700 800 (0: inherited).
void texte(QWidget* w, int taille, int graisse = 0);
void ton(QWidget* w, Ton t);
void italique(QWidget* w, bool oui = true);

// Sets a style property and re-applies the sheet to the widget, so a change on a widget already shown
// takes effect (a property set before the first show needs none of this).
void proprieteStyle(QWidget* w, const char* nom, const QVariant& valeur);
void repolir(QWidget* w);

// Runs `appliquer` now and again at every theme switch reaching `w` (its palette or sheet set anew): for
// what the sheet cannot colour, such as a colour written into a label's rich text. A new call on the
// same widget replaces the former.
void aChaqueTheme(QWidget* w, std::function<void()> appliquer);

}  // namespace apparence

#pragma once
// A button or label whose look is drawn once and copied afterwards, for a dialog shown again and again
// whose first frame must be quick (the till's print question). Shaping a text and drawing a rounded
// button through the style sheet costs about a tenth of a millisecond each time; a copy, a few
// microseconds.
//
// The picture is the widget's own painting (not its children's), drawn again whenever what it shows
// may have changed: another size, text, icon, state (pressed, hovered, focused, checked, enabled,
// default, active window) or a style, palette, font or property change. The parent's pixels beneath
// stay as the parent painted them.

class QWidget;

namespace peinturememorisee {

void memoriser(QWidget* w);

}  // namespace peinturememorisee

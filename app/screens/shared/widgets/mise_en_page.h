#pragma once
// Layout helpers of any screen: a colour readable on the theme's cards, a list emptied, a centred
// row, a field under its caption, a vertical scroll area, a button with its pictogram, and a row that a
// tap toggles.

#include "core/widgets/icones.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLayout;
class QPushButton;
class QScrollArea;

namespace miseenpage {

// A colour readable on the card background of the theme in force (fixed accents are dark).
QColor lisible(const QColor& c);
// Takes every item out of a list's layout. The widgets are detached at once (a search sees only the
// new ones) and deleted later, since the one being clicked may be among them.
void vider(QLayout* l);
// `w` centred in a row, at most `largeurMax` wide.
QWidget* centrer(QWidget* w, int largeurMax, QWidget* parent = nullptr);
// How a caption stands above its field: the gap between them, the caption's size in pixels (0: the
// sheet's own) and weight (0: the sheet's own).
struct Legende {
    int espacement = 2;
    int taille = 11;
    int graisse = 0;
};
// `champ` under its caption in secondary tone, both in one margin-free column; the field is moved
// into it.
QWidget* avecLibelle(const QString& texte, QWidget* champ, QWidget* parent, Legende legende = {});
// A frameless scroll area over `contenu` (given later when null), without horizontal scrolling unless
// asked for.
QScrollArea* zoneDefilante(QWidget* contenu, QWidget* parent = nullptr,
                           Qt::ScrollBarPolicy horizontale = Qt::ScrollBarAlwaysOff);
// What a button of the screens carries besides its text.
struct Bouton {
    QString nom{};                           // its object name; empty: none
    const char* variante = nullptr;          // the sheet's "rempli", "contour", "texte", "danger"; none: plain
    std::optional<icones::Glyphe> glyphe{};  // its pictogram
    // The pictogram's colour, asked again at each drawing; none: the colour written on the accent on a
    // "rempli" button, the text colour otherwise.
    std::function<QColor()> teinte{};
    int taillePictogramme = 0;  // pixels; 0: the style's
    int hauteurMin = 0;
    int largeurMin = 0;
    bool main = false;  // the pointing-hand cursor over it
};
QPushButton* bouton(const QString& texte, const Bouton& b, QWidget* parent);
// The settings pages' form: a pictogram in the primary colour readable on the cards (the colour written
// on the accent on a "rempli" or "danger" button), 18 px, the pointing hand.
QPushButton* bouton(const QString& texte, icones::Glyphe g, const char* variante, QWidget* parent);

}  // namespace miseenpage

// A row or header that runs `basculer` when a left click is released over it (expanding, collapsing
// or ticking on a tap anywhere but on its own buttons).
class ZoneCliquable : public QWidget {
public:
    std::function<void()> basculer;
    using QWidget::QWidget;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

#pragma once
// Layout helpers of any screen: a colour readable on the theme's cards, a list emptied, a centred
// row, a vertical scroll area, a button with its pictogram, and a row that a tap toggles.

#include "core/widgets/icones.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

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
// A frameless scroll area over `contenu` (given later when null), without horizontal scrolling unless
// asked for.
QScrollArea* zoneDefilante(QWidget* contenu, QWidget* parent = nullptr,
                           Qt::ScrollBarPolicy horizontale = Qt::ScrollBarAlwaysOff);
// A button with a pictogram, in one of the style sheet's variants ("rempli", "contour", "texte", "danger").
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

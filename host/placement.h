#pragma once
// Where the main window first appears.

#include <QPoint>
#include <QSize>

namespace host {

inline constexpr int kLargeurFenetre = 480;
inline constexpr int kHauteurFenetre = 600;

// Centred on a screen of the given size, integer division truncating toward zero.
inline QPoint OriginePourEcran(int largeurEcran, int hauteurEcran) {
    return QPoint((largeurEcran - kLargeurFenetre) / 2, (hauteurEcran - kHauteurFenetre) / 2);
}

}  // namespace host

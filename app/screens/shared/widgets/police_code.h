#pragma once
// Codes to read aloud or compare (verification codes, pairing codes, addresses): a monospace face with
// wide letters. The application's style sheet sets every widget's face, so the face and size come from
// the sheet's policeCode rules (sizes 17, 18, 32 and 36: core/theme/feuilles/auth.cpp); the spacing
// rides on the widget's font.

#include "core/widgets/apparence.h"

#include <QFont>
#include <QWidget>

inline void policeCode(QWidget* w, int taillePx, bool gras, qreal espacementPx) {
    w->setProperty("policeCode", QString::number(taillePx));
    apparence::texte(w, 0, gras ? 700 : 400);
    QFont f = w->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, espacementPx);
    w->setFont(f);
}

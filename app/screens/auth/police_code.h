#pragma once
// Codes to read aloud or compare (verification codes, pairing codes, addresses): a monospace face with
// wide letters. The application's style sheet sets every widget's face, so the face goes in the
// widget's own sheet; the spacing rides on its font.

#include <QFont>
#include <QWidget>

inline void policeCode(QWidget* w, int taillePx, bool gras, qreal espacementPx, const QString& extra = {}) {
    w->setStyleSheet(
        QStringLiteral("font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; font-size: %1px;"
                       " font-weight: %2; %3")
            .arg(taillePx)
            .arg(gras ? 700 : 400)
            .arg(extra));
    QFont f = w->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, espacementPx);
    w->setFont(f);
}

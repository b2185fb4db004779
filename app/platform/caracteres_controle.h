#pragma once
// Control characters (U+0000-U+001F, U+007F-U+009F) have no place in a name or a printed text: the
// receipt printer and the customer display would take them for commands (ESC p opens the drawer,
// GS V cuts the paper, NUL and ESC @ reset).

#include <QString>
#include <QStringView>

#include <optional>

namespace controle {

constexpr bool estControle(char32_t u) { return u < 0x20 || (u >= 0x7f && u < 0xa0); }

// The first control character of `texte`, or nothing.
inline std::optional<char32_t> premier(QStringView texte) {
    for (QChar c : texte)
        if (estControle(c.unicode())) return char32_t(c.unicode());
    return std::nullopt;
}

// "U+001B": the code point as the messages name it.
inline QString nomCodePoint(char32_t u) {
    return QStringLiteral("U+") + QString::number(uint(u), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

}  // namespace controle

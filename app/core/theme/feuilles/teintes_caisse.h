#pragma once
// The named colours of the register's amount lines (closing history and detail, stock corrections),
// lighter in the dark theme. Labels take theirs by the "teinteCaisse" property (rules of the register's
// sheet part); painting code reads the same table.

#include <QColor>

#include <array>

namespace feuilles {

struct TeinteCaisse {
    const char* nom;
    QColor clair;
    QColor sombre;
};

// In the order of arretecran::Teinte.
const std::array<TeinteCaisse, 11>& teintesCaisse();

}  // namespace feuilles

#pragma once
// The program's own pictures (its assets, the shop's logo file) read by their suffix: a reader left to
// guess the format from the content first loads every image-format plug-in of the system to ask them,
// which costs the start-up its first frame.

#include <QImage>
#include <QString>

namespace imagelocale {

// The picture at `chemin`, decoded as its suffix says; by its content when the suffix is missing or
// wrong. A null image when it cannot be read.
QImage lire(const QString& chemin);
// The same for the program's own pictures (its assets), read once and kept for the life of the program.
QImage lireRessource(const QString& chemin);

}  // namespace imagelocale

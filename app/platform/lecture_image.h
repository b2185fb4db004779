#pragma once
// The bounded image reader: the one way a picture that comes from outside (a file the user chose, a
// logo path or address stored by the shop) becomes pixels. Every call blocks: run it on a worker.
//
// Bytes are decoded by their content, as PNG, JPEG or WebP only; a picture whose declared size is
// beyond kPixelsMax is refused before any pixel is allocated.

#include "platform/fichier_image.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

namespace lecture_image {

inline constexpr qint64 kPixelsMax = 50'000'000;
// The whole time a logo address has to answer, from the request to its last byte.
inline constexpr int kDelaiDistantMs = 6000;

std::optional<QImage> decoder(const QByteArray& octets, QString* erreur = nullptr);
// A regular file of at most `max` bytes (fichier_image::lire), decoded.
std::optional<QImage> lireFichier(const QString& chemin, qint64 max = fichier_image::kTailleMax,
                                  QString* erreur = nullptr);
// An http(s) address: refused when the answer says or grows beyond `max` bytes, or when the whole
// exchange takes longer than `delaiMs`; the bytes received are only ever decoded as a picture.
std::optional<QImage> lireDistante(const QUrl& adresse, qint64 max = fichier_image::kTailleMax,
                                   int delaiMs = kDelaiDistantMs, QString* erreur = nullptr);

// The shop's logo: its Base64 data when there is any (nothing when it is no picture), else the picture
// at its address (http or https) or at its path.
std::optional<QImage> lireLogo(const QString& base64, const QString& adresse, QString* erreur = nullptr);

}  // namespace lecture_image

#pragma once
// Reading and deleting the picture files whose paths the shop shares in its database. A path stored by
// one post is read by every post, so it is opened only when it names a regular file (never a FIFO, a
// device or a folder, which would hang or flood the reader) of bounded size, and deleted only when it
// is an image file of the application's own pictures folder.

#include <QByteArray>
#include <QString>

#include <optional>

namespace fichier_image {

// The largest picture file read: the logo limit of the shop settings.
inline constexpr qint64 kTailleMax = 2097152;

// The bytes of a regular file of at most `max` bytes; nothing otherwise, with the reason in `erreur`.
std::optional<QByteArray> lire(const QString& chemin, qint64 max = kTailleMax, QString* erreur = nullptr);
// Deletes `chemin` only when, once resolved, it lies in <root>/config/images and is a regular image
// file (PNG, JPEG or WebP by its content). True when it was deleted.
bool supprimerSiImage(const QString& chemin);

}  // namespace fichier_image

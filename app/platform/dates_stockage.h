#pragma once
// How the tables store a day (DATE) and an instant (DATETIME, to the second), and how a file name
// carries its moment: the one place these formats are written, whatever the locale of the machine.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace datesstockage {

inline const QString kJour = QStringLiteral("yyyy-MM-dd");
inline const QString kInstant = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The moment in the name of a file the program writes (exports, backups): sorts by name, no ":".
inline const QString kMomentFichier = QStringLiteral("yyyy-MM-dd_HHmm");

inline QString jour(const QDate& d) { return d.toString(kJour); }
inline QString instant(const QDateTime& t) { return t.toString(kInstant); }

}  // namespace datesstockage

#pragma once
// How the tables store a day (DATE) and an instant (DATETIME, to the second): the one place these
// formats are written, whatever the locale of the machine.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace datesstockage {

inline const QString kJour = QStringLiteral("yyyy-MM-dd");
inline const QString kInstant = QStringLiteral("yyyy-MM-dd HH:mm:ss");

inline QString jour(const QDate& d) { return d.toString(kJour); }
inline QString instant(const QDateTime& t) { return t.toString(kInstant); }

}  // namespace datesstockage

#pragma once
// How the tables store a day (DATE), an instant (DATETIME, to the second) and a month, and how a file
// name carries its moment: the one place these formats are written, whatever the locale of the machine.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace datesstockage {

inline const QString kJour = QStringLiteral("yyyy-MM-dd");
inline const QString kInstant = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The moment in the name of a file the program writes (exports, backups): sorts by name, no ":".
inline const QString kMomentFichier = QStringLiteral("yyyy-MM-dd_HHmm");
// A month as the salary and advance rows store it ("2024-05").
inline const QString kMois = QStringLiteral("yyyy-MM");
// The moment in the name of a report PDF the stock screens offer ("stock_produits_20240503_1420.pdf").
inline const QString kMomentNomPdf = QStringLiteral("yyyyMMdd_HHmm");

inline QString jour(const QDate& d) { return d.toString(kJour); }
inline QString instant(const QDateTime& t) { return t.toString(kInstant); }
inline QString mois(const QDate& d) { return d.toString(kMois); }

}  // namespace datesstockage

#pragma once
// How the tables store a day (DATE), an instant (DATETIME, to the second) and a month, how a file name
// carries its moment, and how a stored day or instant reads back: the one place these formats are
// written and read, whatever the locale of the machine.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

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

// A stored value read back as the server writes it: a DATE ("2024-05-03", midnight) or a DATETIME or
// TIMESTAMP ("2024-05-03 14:20:00", its fraction of a second dropped), also with a "T" before the time
// (rows built from JSON); spaces around are ignored. Anything else, the zero date included, gives an
// invalid value: a stored date that does not read stays missing.
struct MomentLu {
    QDate jour;
    std::optional<QTime> heure;  // none for a bare day
};
inline std::optional<MomentLu> lireMoment(const QString& texte) {
    const QString t = texte.trimmed();
    const QDate j = QDate::fromString(t.left(10), kJour);
    if (!j.isValid() || (t.size() != 10 && t.size() < 19)) return std::nullopt;
    if (t.size() == 10) return MomentLu{j, std::nullopt};
    if (t[10] != u' ' && t[10] != u'T') return std::nullopt;
    if (t.size() > 19) {
        // Only a fraction may follow the seconds: "." and one to six digits.
        if (t[19] != u'.' || t.size() == 20 || t.size() > 26) return std::nullopt;
        for (qsizetype i = 20; i < t.size(); ++i)
            if (t[i] < u'0' || t[i] > u'9') return std::nullopt;
    }
    const QTime h = QTime::fromString(t.mid(11, 8), kInstant.mid(11));
    if (!h.isValid()) return std::nullopt;
    return MomentLu{j, h};
}
inline QDateTime lireInstant(const QString& texte) {
    const auto m = lireMoment(texte);
    if (!m) return {};
    return m->heure ? QDateTime(m->jour, *m->heure) : m->jour.startOfDay();
}
inline QDate lireJour(const QString& texte) {
    const auto m = lireMoment(texte);
    return m ? m->jour : QDate();
}

}  // namespace datesstockage

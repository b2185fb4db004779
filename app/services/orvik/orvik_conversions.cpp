// The conversions of the legacy document's values that the analysis and every import phase share.

#include "services/orvik/orvik_import_service.h"

#include <QJsonArray>
#include <QRegularExpression>

// Rows may come as a bare object, a list, or a list wrapped once more. A lone value becomes a list
// of one; null or missing becomes an empty list.
QJsonArray OrvikImportService::_toList(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) return QJsonArray{v};
    const QJsonArray a = v.toArray();
    // Only one level is unwrapped, and only when the array is the sole element: [[a, b]] gives [a,
    // b], while [[a], [b]] stays as it is.
    if (a.size() == 1 && a.at(0).isArray()) return a.at(0).toArray();
    return a;
}

// Text that is not a number after the comma is replaced gives 0, like null: "12,5" reads as 12.5,
// "abc" as 0.
double OrvikImportService::_dbl(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return 0.0;
    QString t = v.isDouble() ? QString::number(v.toDouble(), 'g', 17) : v.toString();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? d : 0.0;
}

QString OrvikImportService::_str(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool()) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString().trimmed();
}

// Takes month/day/year and ignores what follows the first space: "3/7/2021 10:15:00" gives
// "2021-03-07". Anything but three whole numbers gives nullopt.
std::optional<QString> OrvikImportService::_parseDateUS(const QString& texte) {
    if (texte.isEmpty()) return std::nullopt;
    const QString date = texte.section(QLatin1Char(' '), 0, 0);
    const QStringList p = date.split(QLatin1Char('/'));
    if (p.size() != 3) return std::nullopt;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = p.at(i).toInt(&ok);
        if (!ok) return std::nullopt;
    }
    return QStringLiteral("%1-%2-%3")
        .arg(n[2], 4, 10, QLatin1Char('0'))
        .arg(n[0], 2, 10, QLatin1Char('0'))
        .arg(n[1], 2, 10, QLatin1Char('0'));
}

// The day comes from the first text and the time from the second, whose own date part is dropped:
// "3/7/2021" with "12/30/1899 08:15:00" gives "2021-03-07 08:15:00". A second text without a space
// counts as midnight.
std::optional<QString> OrvikImportService::_parseDateHeureUS(const QString& date, const QString& heure) {
    const auto d = _parseDateUS(date);
    if (!d) return std::nullopt;
    const QStringList p = heure.split(QLatin1Char(' '));
    const QString h = p.size() < 2 ? QStringLiteral("00:00:00") : p.mid(1).join(QLatin1Char(' '));
    return *d + QLatin1Char(' ') + h;
}

QString OrvikImportService::_slugLogin(const QString& texte) {
    // The two strings are read in parallel: the letter at index k here is replaced by the one at
    // index k in `sans`, so they must keep the same length.
    static const QString avec = QStringLiteral("àâäáãåèéêëìíîïòóôöõùúûüçñ");
    static const QString sans = QStringLiteral("aaaaaaeeeeiiiiooooouuuucn");
    QString s = texte.toLower();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const qsizetype k = avec.indexOf(s.at(i));
        if (k >= 0) s[i] = sans.at(k);
    }
    static const QRegularExpression signes(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression bords(QStringLiteral("^\\.+|\\.+$"));
    // Each run of other signs becomes one dot, then outer dots go: "Éric N'Da" ends as
    // "eric.n.da", and "Jo" as "srv.jo".
    s.replace(signes, QStringLiteral("."));
    s.replace(bords, QString());
    if (s.isEmpty()) return QStringLiteral("serveur");
    if (s.size() <= 2) return QStringLiteral("srv.") + s;
    return s;
}

std::pair<QString, QString> OrvikImportService::_splitNomPrenoms(const QString& nomComplet) {
    const QStringList mots = nomComplet.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (mots.isEmpty()) return {};
    int n = 0;
    for (const QString& m : mots) {
        // The leading words in capitals form the surname: "KOUASSI YAO Jean" gives "KOUASSI YAO"
        // and "Jean". The second test stops at a word without letters, which equals its own upper
        // case.
        if (m == m.toUpper() && m.toUpper() != m.toLower())
            ++n;
        else
            break;
    }
    // Without a leading word in capitals, the first word is the surname.
    if (n == 0) n = 1;
    return {mots.mid(0, n).join(QLatin1Char(' ')), mots.mid(n).join(QLatin1Char(' '))};
}

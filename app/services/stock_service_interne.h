#pragma once
// Helpers shared by the files of StockService; not part of its interface.

#include "platform/db_types.h"
#include "platform/journal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace stockinterne {

// "SELECT m.*, … FROM mouvements_stock m LEFT JOIN …" ready for WHERE / ORDER BY.
const QString& requeteMouvements();

inline void refuserNegatif(Quantite q) {
    if (q.estNegative()) throw ErreurMetier(QStringLiteral("Une quantité ne peut pas être négative."));
}

// A date as the forms pass it: "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss".
inline QString dateValide(const QString& texte) {
    const QString t = texte.trimmed();
    const bool jour = t.size() == 10 && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
    const bool moment = t.size() == 19 && QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid();
    if (!jour && !moment) throw ErreurMetier(QStringLiteral("Date invalide : « %1 ».").arg(texte));
    return t;
}

inline SqlValeur texteOuNull(const QString& t) { return t.isEmpty() ? SqlValeur() : SqlValeur(t); }

// The first row's value of a column, or none without a row or for NULL.
inline std::optional<QString> valeur(const DbResultat& r, const char* colonne) {
    if (r.lignes.isEmpty()) return std::nullopt;
    return r.lignes.first().valeur(QString::fromLatin1(colonne));
}
inline Quantite quantiteOuZero(const DbResultat& r, const char* colonne) {
    const auto v = valeur(r, colonne);
    return v ? Quantite::lireOuZero(*v) : Quantite();
}
inline std::optional<qint64> entierOpt(const std::optional<QString>& v) {
    if (!v) return std::nullopt;
    bool ok = false;
    const qint64 n = v->trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// Units per crate: the crate size when above 0, else 1.
inline Quantite facteurCasier(Quantite qteParCasier) {
    return qteParCasier > Quantite() ? qteParCasier : Quantite::entiere(1);
}

// A crate price per unit, rounded half away from zero to the hundredth.
inline Montant prixParUnite(Montant prix, Quantite facteur) {
    const __int128 n = __int128(prix.enCentimes()) * 1000;
    const __int128 d = facteur.enMilliemes();
    const bool negatif = (n < 0) != (d < 0);
    const __int128 an = n < 0 ? -n : n;
    const __int128 ad = d < 0 ? -d : d;
    const __int128 q = (an + ad / 2) / ad;
    return Montant::centimes(int64_t(negatif ? -q : q));
}

// Units = crates × factor, kept to the thousandth.
inline Quantite unites(Quantite caisses, Quantite facteur) {
    const __int128 p = __int128(caisses.enMilliemes()) * facteur.enMilliemes();
    const __int128 q = (p < 0 ? p - 500 : p + 500) / 1000;
    return Quantite::milliemes(int64_t(q));
}

// ":p0, :p1, …" with one parameter per id.
inline QString listeIds(const QString& prefixe, const QList<qint64>& ids, SqlParams& params) {
    QStringList noms;
    for (int i = 0; i < ids.size(); ++i) {
        const QString nom = prefixe + QString::number(i);
        params.insert(nom, ids.at(i));
        noms.append(QLatin1Char(':') + nom);
    }
    return noms.join(QStringLiteral(", "));
}

// Half-open range of calendar days [debut, fin + 1).
inline QString debutJour(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}
inline QString lendemain(const QDate& d) { return debutJour(d.addDays(1)); }

}  // namespace stockinterne

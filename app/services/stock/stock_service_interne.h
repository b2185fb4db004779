#pragma once
// Helpers shared by the files of StockService; not part of its interface.

#include "models/lecture_ligne.h"
#include "platform/dates_stockage.h"
#include "platform/db_types.h"
#include "platform/journal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

class SessionUtilisateur;

namespace stockinterne {

// "SELECT m.*, … FROM mouvements_stock m LEFT JOIN …" ready for WHERE / ORDER BY.
const QString& requeteMouvements();

inline void refuserNegatif(Quantite q) {
    if (q.estNegative()) throw ErreurMetier(QStringLiteral("Une quantité ne peut pas être négative."));
}

// A date as the forms pass it: a stored day or a stored instant.
inline QString dateValide(const QString& texte) {
    const QString t = texte.trimmed();
    const bool jour = t.size() == 10 && QDate::fromString(t, datesstockage::kJour).isValid();
    const bool moment = t.size() == 19 && QDateTime::fromString(t, datesstockage::kInstant).isValid();
    if (!jour && !moment) throw ErreurMetier(QStringLiteral("Date invalide : « %1 ».").arg(texte));
    return t;
}

// The first row's value of a column, or none without a row or for NULL.
inline std::optional<QString> valeur(const DbResultat& r, const char* colonne) {
    if (r.lignes.isEmpty()) return std::nullopt;
    return r.lignes.first().valeur(QString::fromLatin1(colonne));
}
inline Quantite quantiteOuZero(const DbResultat& r, const char* colonne) {
    const auto v = valeur(r, colonne);
    return v ? Quantite::lireOuZero(*v) : Quantite();
}
using lecture::entierOpt;

// Units per crate: the crate size when above 0, else 1.
inline Quantite facteurCasier(Quantite qteParCasier) {
    return qteParCasier > Quantite() ? qteParCasier : Quantite::entiere(1);
}

// Why `session` may not cancel an operation whose author is in `colonneAuteur` of `r`: only its
// author, a manager or an administrator may; nothing when allowed.
std::optional<QString> refusAnnulation(const SessionUtilisateur& session, const DbResultat& r,
                                       const char* colonneAuteur);

// Marks the row `id` of `table` (one of ours, with annule_at / annule_par) cancelled unless it already
// is; false when it was. Run inside the transaction that puts the stock back: checks made before it
// ran outside, so only this guarded update decides and two posts cancelling at once act once.
bool annulerUneFois(SqlExecuteur& c, const QString& table, qint64 id, std::optional<qint64> par);

// Half-open range of calendar days [debut, fin + 1).
inline QString debutJour(const QDate& d) { return d.toString(datesstockage::kJour) + QStringLiteral(" 00:00:00"); }
inline QString lendemain(const QDate& d) { return debutJour(d.addDays(1)); }

}  // namespace stockinterne

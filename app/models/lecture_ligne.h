#pragma once
// How the records read a row: each value is taken as text, and a missing, NULL or unreadable value
// gives the record's default. Integers are read as integers only ("12.5" is unreadable), numbers as
// exact decimals, flags by comparing the text.

#include "platform/dates_stockage.h"
#include "platform/db_types.h"

#include <QStringList>

#include <optional>

namespace lecture {

// The first of the keys present and not NULL.
inline std::optional<QString> premiere(const DbLigne& l, std::initializer_list<const char*> cles) {
    for (const char* c : cles) {
        const auto v = l.valeur(QString::fromLatin1(c));
        if (v) return v;
    }
    return std::nullopt;
}

inline QString texte(const DbLigne& l, std::initializer_list<const char*> cles, const QString& defaut = {}) {
    return premiere(l, cles).value_or(defaut);
}

// A value read as an integer: nothing for NULL or a text that is not a whole number.
inline std::optional<qint64> entierOpt(const std::optional<QString>& v) {
    if (!v) return std::nullopt;
    bool ok = false;
    const qint64 n = v->trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

inline std::optional<qint64> entierOpt(const DbLigne& l, std::initializer_list<const char*> cles) {
    return entierOpt(premiere(l, cles));
}

inline qint64 entier(const DbLigne& l, std::initializer_list<const char*> cles, qint64 defaut = 0) {
    return entierOpt(l, cles).value_or(defaut);
}

inline Quantite quantite(const DbLigne& l, std::initializer_list<const char*> cles) {
    const auto v = premiere(l, cles);
    return v ? Quantite::lireOuZero(*v) : Quantite();
}

inline std::optional<Quantite> quantiteOpt(const DbLigne& l, std::initializer_list<const char*> cles) {
    const auto v = premiere(l, cles);
    if (!v) return std::nullopt;
    return Quantite::lire(*v);
}

inline Montant montant(const DbLigne& l, std::initializer_list<const char*> cles) {
    const auto v = premiere(l, cles);
    return v ? Montant::lireOuZero(*v) : Montant();
}

inline std::optional<Montant> montantOpt(const DbLigne& l, std::initializer_list<const char*> cles) {
    const auto v = premiere(l, cles);
    if (!v) return std::nullopt;
    return Montant::lire(*v);
}

// A stored instant or day (datesstockage::lireInstant); nothing when missing or when it does not read.
inline std::optional<QDateTime> dateHeure(const DbLigne& l, std::initializer_list<const char*> cles) {
    const auto v = premiere(l, cles);
    if (!v) return std::nullopt;
    const QDateTime d = datesstockage::lireInstant(*v);
    if (!d.isValid()) return std::nullopt;
    return d;
}

// Each row's "id" with its quantity or amount: the per-product sums of the stock balances. An
// unreadable id counts as product 0.
inline QHash<qint64, Quantite> quantitesParId(const DbResultat& r, const char* colonne = "qte") {
    QHash<qint64, Quantite> m;
    for (const DbLigne& l : r.lignes) m.insert(entier(l, {"id"}), quantite(l, {colonne}));
    return m;
}
inline QHash<qint64, Montant> montantsParId(const DbResultat& r, const char* colonne = "montant") {
    QHash<qint64, Montant> m;
    for (const DbLigne& l : r.lignes) m.insert(entier(l, {"id"}), montant(l, {colonne}));
    return m;
}

}  // namespace lecture

/*
 * Reads typed values out of a database row whose cells are optional texts. The typed readers go
 * through valeur(), which finds the cell's position in the column index shared by the rows of a
 * result. A column that is absent and a cell that is NULL look the same there, and both lead to
 * the caller's default or to an empty value; contient() tells them apart.
 */
#include "platform/db_types.h"

#include "platform/dates_stockage.h"

DbLigne DbLigne::depuis(const QList<std::pair<QString, std::optional<QString>>>& paires) {
    auto colonnes = QSharedPointer<QHash<QString, int>>::create();
    QList<std::optional<QString>> valeurs;
    for (const auto& [nom, valeur] : paires) {
        colonnes->insert(nom, int(valeurs.size()));
        valeurs.append(valeur);
    }
    return DbLigne(colonnes, valeurs);
}

bool DbLigne::contient(const QString& colonne) const { return colonnes_ && colonnes_->contains(colonne); }

std::optional<QString> DbLigne::valeur(const QString& colonne) const {
    if (!colonnes_) return std::nullopt;
    const auto it = colonnes_->constFind(colonne);
    if (it == colonnes_->constEnd()) return std::nullopt;
    return valeurs_.at(*it);
}

bool DbLigne::estNull(const QString& colonne) const { return !valeur(colonne).has_value(); }

QString DbLigne::texte(const QString& colonne, const QString& defaut) const { return valeur(colonne).value_or(defaut); }

qint64 DbLigne::entier(const QString& colonne, qint64 defaut) const {
    const auto v = valeur(colonne);
    if (!v) return defaut;
    bool ok = false;
    // Whole numbers are tried first because a double is exact only up to 2^53. Text such as
    // "12.70" fails here and goes through the double, which is cut towards zero and gives 12;
    // "abc" fails both and gives defaut.
    const qint64 n = v->trimmed().toLongLong(&ok);
    if (ok) return n;
    const double d = v->trimmed().toDouble(&ok);
    return ok ? qint64(d) : defaut;
}

double DbLigne::reel(const QString& colonne, double defaut) const {
    const auto v = valeur(colonne);
    if (!v) return defaut;
    bool ok = false;
    const double d = v->trimmed().toDouble(&ok);
    return ok ? d : defaut;
}

Montant DbLigne::montant(const QString& colonne) const {
    const auto v = valeur(colonne);
    return v ? Montant::lireOuZero(*v) : Montant();
}

Quantite DbLigne::quantite(const QString& colonne) const {
    const auto v = valeur(colonne);
    return v ? Quantite::lireOuZero(*v) : Quantite();
}

bool DbLigne::drapeau(const QString& colonne, bool defaut) const {
    const auto v = valeur(colonne);
    if (!v) return defaut;
    return *v == u"1";
}

QDateTime DbLigne::dateHeure(const QString& colonne) const {
    const auto v = valeur(colonne);
    // A stored day without a time gives the start of that day.
    return v ? datesstockage::lireInstant(*v) : QDateTime();
}

QDate DbLigne::date(const QString& colonne) const {
    const auto v = valeur(colonne);
    return v ? datesstockage::lireJour(*v) : QDate();
}

QStringList DbLigne::colonnes() const {
    QStringList out;
    if (!colonnes_) return out;
    out.resize(colonnes_->size());
    // A hash has no useful order, so each name is put back at its own position, which restores the
    // column order of the row.
    for (auto it = colonnes_->cbegin(); it != colonnes_->cend(); ++it) out[it.value()] = it.key();
    return out;
}

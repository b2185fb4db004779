/*
 * Keeps the loaded transactions and suppliers beside four optional filters, and works out the
 * shown rows, the count and the wording from them on request. The filters add up: a row must pass
 * each one that is set, and an unset one lets it through. filtered() is computed afresh on each
 * call, so no result needs refreshing after a filter is written.
 */
#include "screens/fournisseurs/versements_fournisseur_etat.h"

#include <QStringList>

namespace versementsfournisseur {

QString fmtQte(const Quantite& q) {
    if (q.estEntiere()) return QString::number(q.enMilliemes() / 1000);
    // An amount of 2500 thousandths gives "2.5"; QString::number ignores the locale, so the
    // separator stays a point.
    return QString::number(q.enDouble(), 'f', 1);
}

QString libelleType(const QString& type) {
    return type == QLatin1String("paiement") ? QStringLiteral("Paiement") : QStringLiteral("Débit");
}

void EtatVersements::remplacer(QList<FournisseurTransaction> transactions, QList<Fournisseur> fournisseurs) {
    transactions_ = std::move(transactions);
    fournisseurs_ = std::move(fournisseurs);
}

void EtatVersements::reset() {
    du.reset();
    au.reset();
    fournisseurId.reset();
    type.reset();
}

QList<FournisseurTransaction> EtatVersements::filtered() const {
    QList<FournisseurTransaction> out;
    // Both days are included: from 00:00:00.000 of the first to 23:59:59.999 of the last, so the
    // same day on both sides keeps that whole day.
    const QDateTime debut = du ? QDateTime(*du, QTime(0, 0)) : QDateTime();
    const QDateTime fin = au ? QDateTime(*au, QTime(23, 59, 59, 999)) : QDateTime();
    for (const FournisseurTransaction& t : transactions_) {
        if (fournisseurId && t.fournisseurId != *fournisseurId) continue;
        if (type && t.type != *type) continue;
        if (du && t.createdAt < debut) continue;
        if (au && t.createdAt > fin) continue;
        out.append(t);
    }
    return out;
}

QString EtatVersements::texteCompte() const {
    return QStringLiteral("%1 / %2").arg(filtered().size()).arg(transactions_.size());
}

QString EtatVersements::texteVide() const {
    return filtreActif() ? QStringLiteral("Aucune transaction pour ces critères")
                         : QStringLiteral("Aucune transaction enregistrée");
}

std::optional<QString> EtatVersements::nomFournisseurFiltre() const {
    if (!fournisseurId) return std::nullopt;
    for (const Fournisseur& f : fournisseurs_)
        if (f.id == *fournisseurId && !f.nom.isEmpty()) return f.nom;
    return std::nullopt;
}

QStringList EtatVersements::lignesFiltres() const {
    const QString f = QStringLiteral("dd/MM/yyyy");
    QStringList l;
    if (du || au)
        l << QStringLiteral("Période : ") + (du ? du->toString(f) : QStringLiteral("…")) + QStringLiteral(" → ") +
                 (au ? au->toString(f) : QStringLiteral("…"));
    // An id without a named supplier in the list adds no line here.
    if (const auto nom = nomFournisseurFiltre()) l << QStringLiteral("Fournisseur : ") + *nom;
    if (type) l << QStringLiteral("Type : ") + libelleType(*type);
    return l;
}

}  // namespace versementsfournisseur

/*
 * Turns plain values into the periods, texts and decisions that the data screens show, with no
 * widget or database access. The functions depend only on their arguments, the current moment
 * included. SelectionTables is the one piece that keeps state: a set of table names, without
 * duplicates, that its owner ticks, prunes and reads back sorted.
 */
#include "screens/donnees/echanges_etat.h"

namespace donnees {

PlageVentes plageVentes(const QString& cle, const QDateTime& maintenant) {
    const QDate j = maintenant.date();
    if (cle == u"mois") return {QDate(j.year(), j.month(), 1), j};
    if (cle == u"precedent") {
        // Goes through the first of the month, so lengths and year ends need no special case. On
        // 15 March 2024, premier is 1 February and the end is 1 March less one day, 29 February.
        const QDate premier = QDate(j.year(), j.month(), 1).addMonths(-1);
        return {premier, premier.addMonths(1).addDays(-1)};
    }
    if (cle == u"annee") return {QDate(j.year(), 1, 1), j};
    // "tout" and any unknown key leave both bounds unset.
    return {};
}

LignesResultat lignesResultat(const ImportResult& r) {
    LignesResultat l;
    l.succes = r.inseres >= 1;
    l.importes = QStringLiteral("%1 enregistrement(s) importé(s)").arg(r.inseres);
    l.ignores = QStringLiteral("%1 ignoré(s) (doublon ou ligne vide)").arg(r.ignores);
    // With seven errors, five are listed and the closing line counts the other two.
    for (qsizetype i = 0; i < r.erreurs.size() && i < 5; ++i) l.erreurs << QStringLiteral("• ") + r.erreurs.at(i);
    if (r.erreurs.size() > 5) l.autres = QStringLiteral("… et %1 autre(s)").arg(r.erreurs.size() - 5);
    return l;
}

bool aDesDoublons(const DoublonRapport& r) { return r.excedent >= 1; }

QString texteRapport(const DoublonRapport& r) {
    if (!aDesDoublons(r)) return QStringLiteral("Aucun doublon détecté");
    return QStringLiteral("%1 groupe(s) dupliqué(s) — %2 ligne(s) en trop").arg(r.groupes).arg(r.excedent);
}

bool nomTableConfirme(const QString& saisi, const QString& table) { return saisi.trimmed() == table; }

QString effetSurLesCaisses(const QStringList& tables) {
    if (!tables.contains(QStringLiteral("caisses_arrets"))) return {};
    return QStringLiteral(
        "Sans ses arrêts, la session de chaque caisse repart de son premier mouvement : le prochain arrêt de chaque "
        "caisse comptera tout ce qu'elle a enregistré depuis le début, pas seulement sa dernière session.");
}

void SelectionTables::basculer(const QString& t) {
    // remove returns false when the name was absent, which is the case where it must be ticked.
    if (!noms_.remove(t)) noms_.insert(t);
}

void SelectionTables::toutCocher(const QList<TableInfo>& tables) {
    // Adds to the selection without clearing it, so names ticked earlier stay.
    for (const TableInfo& t : tables) noms_.insert(t.nom);
}

void SelectionTables::garderParmi(const QList<TableInfo>& tables) {
    QSet<QString> listees;
    for (const TableInfo& t : tables) listees.insert(t.nom);
    noms_.intersect(listees);
}

QStringList SelectionTables::triee() const {
    QStringList l(noms_.begin(), noms_.end());
    // A QSet has no stable order; sorting gives the same list for the same selection.
    l.sort();
    return l;
}

}  // namespace donnees

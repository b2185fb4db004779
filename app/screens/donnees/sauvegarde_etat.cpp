/*
 * Turns backup sizes, counts and paths into the French texts on screen, supplies the frequency
 * choices and holds the file list's selection. The text functions keep no state. The selection
 * compares paths as exact strings, so callers must spell a given file the same way throughout.
 */
#include "screens/donnees/sauvegarde_etat.h"

namespace donnees {

QString formatTaille(qint64 octets) {
    if (octets < 1024) return QStringLiteral("%1 o").arg(octets);
    // The larger unit is tested before falling through to Ko: 1536 gives "1.5 Ko", 3145728 gives
    // "3.0 Mo".
    if (octets >= 1048576) return QString::number(double(octets) / 1048576.0, 'f', 1) + QStringLiteral(" Mo");
    return QString::number(double(octets) / 1024.0, 'f', 1) + QStringLiteral(" Ko");
}

QString nomFichier(const QString& chemin) {
    // lastIndexOf gives -1 for a missing separator, so the larger index wins even in mixed paths:
    // "C:\a/b.sql" gives "b.sql".
    const qsizetype i = std::max(chemin.lastIndexOf(u'\\'), chemin.lastIndexOf(u'/'));
    return i < 0 ? chemin : chemin.mid(i + 1);
}

// Looks at the name alone, in lower case: a folder containing "_auto" does not count.
bool estAutomatique(const QString& chemin) { return nomFichier(chemin).toLower().contains(QStringLiteral("_auto")); }

QString texteNombreFichiers(qsizetype n) {
    return QStringLiteral("%1 fichier%2").arg(n).arg(n >= 2 ? QStringLiteral("s") : QString());
}

QString texteSuppressionSelection(qsizetype k) {
    const bool pluriel = k > 1;
    return QStringLiteral("%1 fichier%2%3 supprimé%4.")
        .arg(k)
        .arg(pluriel ? QStringLiteral("s") : QString(), pluriel ? QStringLiteral(" seront") : QStringLiteral(" sera"),
             pluriel ? QStringLiteral("s") : QString());
}

QString texteToutSupprimer(qsizetype n) {
    return QStringLiteral("Les %1 fichiers de sauvegarde seront supprimés définitivement.").arg(n);
}

const QList<std::pair<QString, QString>>& choixIntervalles() {
    static const QList<std::pair<QString, QString>> c{
        {QStringLiteral("5 min"), QStringLiteral("5min")},
        {QStringLiteral("10 min"), QStringLiteral("10min")},
        {QStringLiteral("15 min"), QStringLiteral("quart_heure")},
        {QStringLiteral("30 min"), QStringLiteral("demi_heure")},
        {QStringLiteral("1 heure"), QStringLiteral("horaire")},
        {QStringLiteral("3 heures"), QStringLiteral("3h")},
        {QStringLiteral("6 heures"), QStringLiteral("6h")},
        {QStringLiteral("12 heures"), QStringLiteral("12h")},
        {QStringLiteral("Quotidien"), QStringLiteral("quotidien")},
        {QStringLiteral("Hebdomadaire"), QStringLiteral("hebdomadaire")},
        {QStringLiteral("Désactivé"), QStringLiteral("desactive")},
    };
    return c;
}

void SelectionFichiers::basculer(const QString& chemin) {
    // removeOne reports whether the path was there; if not, it goes to the end, which keeps
    // selection order and avoids duplicates.
    if (!chemins_.removeOne(chemin)) chemins_.append(chemin);
}

void SelectionFichiers::garderParmi(const QStringList& listes) {
    chemins_.removeIf([&](const QString& c) { return !listes.contains(c); });
}

bool SelectionFichiers::toutSelectionne(const QStringList& listes) const {
    // An empty list would otherwise pass the loop and count as fully selected.
    if (listes.isEmpty()) return false;
    for (const QString& c : listes)
        if (!chemins_.contains(c)) return false;
    return true;
}

void SelectionFichiers::basculerTout(const QStringList& listes) {
    if (toutSelectionne(listes))
        chemins_.clear();
    else
        chemins_ = listes;
}

}  // namespace donnees

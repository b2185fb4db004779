#pragma once
// The rules of the backup and restore screens, without widgets: texts of sizes, names and counts, the
// selection of the file list, and the frequency choices.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace donnees {

// "512 o", "1.5 Ko", "3.0 Mo".
QString formatTaille(qint64 octets);
// The part after the last "\" or "/" (the whole text when there is none).
QString nomFichier(const QString& chemin);
bool estAutomatique(const QString& chemin);
// "0 fichier", "1 fichier", "2 fichiers".
QString texteNombreFichiers(qsizetype n);
// "1 fichier sera supprimé.", "3 fichiers seront supprimés."
QString texteSuppressionSelection(qsizetype k);
QString texteToutSupprimer(qsizetype n);

// The frequency chips, in the order shown: label, key.
const QList<std::pair<QString, QString>>& choixIntervalles();

// The file list's selection: full paths, in the order they were selected.
class SelectionFichiers {
public:
    void basculer(const QString& chemin);
    // Keeps only the paths still listed.
    void garderParmi(const QStringList& listes);
    // Selects everything, or clears when everything already is.
    void basculerTout(const QStringList& listes);
    bool toutSelectionne(const QStringList& listes) const;
    bool contient(const QString& chemin) const { return chemins_.contains(chemin); }
    const QStringList& chemins() const { return chemins_; }
    bool vide() const { return chemins_.isEmpty(); }
    void vider() { chemins_.clear(); }

private:
    QStringList chemins_;
};

}  // namespace donnees

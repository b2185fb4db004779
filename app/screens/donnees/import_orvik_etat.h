#pragma once
// The legacy import tab's state and rules, without a window: the chosen file, the analysis and its
// error, the 19 phase switches, the run's progress, and the texts the tab shows for them.

#include "services/orvik/orvik_import_service.h"

#include <QString>

#include <optional>

// One phase row of the tab, in display order: caption, the count's field, the text after the count.
struct LignePhaseOrvik {
    QString titre;
    int OrvikAnalyse::*compte;
    QString suite;
    bool OrvikImportOptions::*option;
};
// The 19 rows; the waiters' hint names `motDePasseServeur`.
QList<LignePhaseOrvik> lignesPhasesOrvik(const QString& motDePasseServeur);

class OrvikImportEtat {
public:
    static QString cheminParDefaut();

    QString chemin = cheminParDefaut();
    bool analyseEnCours = false;
    bool importEnCours = false;
    std::optional<QString> erreur;
    std::optional<OrvikAnalyse> analyse;
    OrvikImportOptions options;
    QString phaseCourante;
    int faits = 0;
    int total = 0;

    bool toutCoche() const { return options.toutCoche(); }
    QString libelleToutCocher() const;
    void basculerTout() { options = OrvikImportOptions::tous(!toutCoche()); }
    void changerOption(bool OrvikImportOptions::*o, bool valeur) { options.*o = valeur; }

    // An empty path (the picker closed without a file) changes nothing.
    void choisirFichier(const QString& chemin);
    void debutAnalyse();
    void finAnalyse(const ResultatAnalyse& r);
    // False when there is nothing to import (no analysis, or its document already imported).
    bool debutImport();
    void progression(const QString& phase, int faits, int total);
    // The legacy document (its plain-text passwords included) is dropped once a run has used it.
    void finImport();
    // "Fermer" of the result dialog: another import needs another analysis.
    void resultatFerme() { analyse.reset(); }

    QString libellePhase() const;  // the progress line's label
    QString compteur() const;      // "faits / total", empty while the total is 0
};

// The texts of the dialogs that end a run.
namespace textesimportorvik {
QString questionAnnulation(const OrvikImportResult& r);
QString titreResultat(const OrvikImportResult& r);
// "12 importés  •  3 ignorés  •  5 erreur(s)" as the detail line shows it.
QString detailPhase(const ImportResult& r);
// The first three errors of each phase, "• [phase] error".
QStringList erreursAffichees(const OrvikImportResult& r);
// Every record written otherwise than the file had it (an account's role), "• [phase] remark".
QStringList remarquesAffichees(const OrvikImportResult& r);
}  // namespace textesimportorvik

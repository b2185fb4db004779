#pragma once
// Finds the font files of the documents, by the file names of the Windows fonts folder ("arial.ttf",
// "timesbd.ttf"…) or by family ("Roboto", "DSEG7"…). A configured folder is searched first (the
// post preference `pdf_dossier_polices`), then the fonts installed on the post, where each Windows
// name stands for its metric-compatible free face: arial → Liberation Sans, times → Liberation
// Serif, cour → Liberation Mono, arialn → Liberation Sans Narrow. Nothing is ever downloaded.

#include "platform/pdf/police.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace pdf {

class LocalisateurPolices {
public:
    // The post's: its configured folder, the system's font folders and the standard equivalents.
    LocalisateurPolices();
    LocalisateurPolices(QString dossierConfigure, QStringList dossiersSysteme, QHash<QString, QStringList> equivalents);

    static QString clePreference() { return QStringLiteral("pdf_dossier_polices"); }
    static QStringList dossiersStandard();
    // Windows file name (lower case) → the free files standing for it, in order of preference.
    static QHash<QString, QStringList> equivalentsStandard();

    // The file standing for `nomFichier` ("arialbd.ttf", "NotoSans-Bold.ttf"): first the configured
    // folder (the name compared without case), then the equivalents of the name and the name itself
    // in the system folders. "" when there is none.
    QString chemin(const QString& nomFichier) const;
    // The file of a family ("Liberation Sans", "arial", "Roboto", "Noto Sans", "DSEG7", "DejaVu Sans",
    // "Arial Narrow"…) in the weight and slant asked. "" when unknown or not installed.
    QString cheminFamille(const QString& famille, bool gras = false, bool italique = false) const;
    // The face read from that file; null when there is none or it cannot be read.
    PolicePtr charger(const QString& famille, bool gras = false, bool italique = false) const;
    static PolicePtr lireFichier(const QString& chemin);

    const QString& dossierConfigure() const { return dossierConfigure_; }

private:
    QString dansDossierConfigure(const QString& nomFichier) const;
    QString dansSysteme(const QString& nomFichier) const;

    QString dossierConfigure_;
    QStringList dossiersSysteme_;
    QHash<QString, QStringList> equivalents_;
};

}  // namespace pdf

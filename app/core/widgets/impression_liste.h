#pragma once
// The printed listing of a list screen, A4 or A5: the dialog "Impression" (the sentence given,
// "Annuler", "Aperçu", "Imprimer"), then the shop's settings read once, the paper (A5 only when the
// invoice format is exactly "A5"; the preview may switch it), the two fonts; "Imprimer" prints at once on the post's
// invoice printer under the job name prefix + first day + "_" + last day ("dd-MM-yyyy"), "Aperçu" opens a large preview
// that prints through the system dialog and saves under that name + ".pdf". Every step after a wait stops when the
// screen is gone.
//
//     impressionliste::imprimerListe(this, db_, {.nomObjet = QStringLiteral("impressionDepenses"),
//                                     .texte = QStringLiteral("%1 dépense(s) — %2 → %3").arg(…),
//                                     .prefixe = QStringLiteral("Depenses_"), .du = du, .au = au,
//                                     .titreApercu = QStringLiteral("Aperçu — Dépenses")},
//                                    [liste](const impressionliste::ContexteListe& c) { return construire(c, liste);
//                                    });

#include "models/parametres.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"
#include "tolvane/pdf_printing.h"

#include <QByteArray>
#include <QDate>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace impressionliste {

struct DemandeListe {
    QString nomObjet;                              // object name of the "Impression" dialog
    QString titre = QStringLiteral("Impression");  // of that dialog
    QString texte;                                 // its sentence: the count and the period
    QString prefixe;                               // of the job and file names
    QDate du, au;
    QString titreApercu;
    QSize tailleApercu{960, 720};
    int retraitApercu = 32;  // the preview from the window's edges
    pdf::Orientation orientation = pdf::Orientation::Portrait;
    double marge = 20;                                 // of the page format handed to the builder
    tolvane::PdfPrintingPlugin* impression = nullptr;  // null: the registered plug-in
    QString nomFixe{};                                 // the job and file name; empty: prefix + period
    // The preview offers "A4" and "A5" and builds the document again for the one chosen, sizes and
    // all; it opens on the shop's format.
    bool choixFormat = false;
    bool orientationApercu = true;  // the preview's portrait/landscape switch of the print
};

// What a builder receives: taken once per use of the flow, shared by every build of that use.
struct ContexteListe {
    ConfigCave config;
    bool a4 = true;
    pdf::FormatPage format;
    pdf::PolicePtr regulier;
    pdf::PolicePtr gras;
};

// Builds the document; runs on a worker, may throw (the preview or the red bar shows the message).
using ConstructeurListe = std::function<QByteArray(const ContexteListe&)>;

// "Depenses_01-03-2026_31-03-2026"
QString nomListe(const QString& prefixe, const QDate& du, const QDate& au);
// A4 unless the invoice format is exactly "A5".
bool listeEnA4(const ConfigCave& config);
pdf::FormatPage formatListe(bool a4, pdf::Orientation orientation, double marge);
// The context for a configuration, with the default fonts.
ContexteListe contexte(const ConfigCave& config, pdf::Orientation orientation, double marge);

// Reads the shop's settings; runs on a worker and may throw (the default settings are then used).
using LectureConfig = std::function<ConfigCave()>;

// Runs the whole flow over `ecran`; without `lireConfig`, the default settings. The screens call it
// through screens/shared/widgets/impression_liste_boutique.h, which reads the shop's.
void imprimerListe(QWidget* ecran, LectureConfig lireConfig, DemandeListe demande, ConstructeurListe construire);

}  // namespace impressionliste

/*
 * Picks a document's font by family and weight, going from the family's file to Noto Sans and then
 * to the built-in font. themeDocument runs this search once for each weight, so the two fonts of a
 * theme can come from different steps.
 */
#include "core/utils/police_pdf.h"

namespace {

struct Fichiers {
    const char* police;
    const char* normal;
    const char* gras;
};

constexpr Fichiers kTable[] = {
    {"arial", "arial.ttf", "arialbd.ttf"},
    {"times", "times.ttf", "timesbd.ttf"},
    {"courier", "cour.ttf", "courbd.ttf"},
};

}  // namespace

pdf::PolicePtr loadPdfFont(const OptionsPolicePdf& options) { return loadPdfFont(options, pdf::LocalisateurPolices()); }

pdf::PolicePtr loadPdfFont(const OptionsPolicePdf& options, const pdf::LocalisateurPolices& localisateur) {
    // The first row is the default: a name that matches none leaves the pointer there, so it is
    // never null. Moving "arial" from the top of the table would change that default.
    const Fichiers* ligne = &kTable[0];
    for (const Fichiers& f : kTable)
        if (options.police == QLatin1String(f.police)) ligne = &f;
    const QString fichier = QString::fromLatin1(options.bold ? ligne->gras : ligne->normal);
    if (pdf::PolicePtr p = pdf::LocalisateurPolices::lireFichier(localisateur.chemin(fichier))) return p;
    if (pdf::PolicePtr p = localisateur.charger(QStringLiteral("Noto Sans"), options.bold)) return p;
    return pdf::Police::integree(options.bold);
}

pdf::Theme themeDocument(const QString& police) { return themeDocument(police, pdf::LocalisateurPolices()); }

pdf::Theme themeDocument(const QString& police, const pdf::LocalisateurPolices& localisateur) {
    return {loadPdfFont({.bold = false, .police = police}, localisateur),
            loadPdfFont({.bold = true, .police = police}, localisateur)};
}

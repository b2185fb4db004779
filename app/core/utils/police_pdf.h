#pragma once
// The two fonts every document is set in. `loadPdfFont` reads the Windows-named file of a family
// ("arial" → arial.ttf / arialbd.ttf, "times" → times.ttf / timesbd.ttf, "courier" → cour.ttf /
// courbd.ttf; any other name, or one differing only in case, counts as "arial") through the font
// locator, again at every call. A file that cannot be read gives Noto Sans of that weight, and
// without Noto Sans the writer's Helvetica: it never fails. The bytes are not examined here; a file
// that is not a font fails the document that uses it.
//
//     pdf::Theme theme{loadPdfFont(), loadPdfFont({.bold = true})};
//     pdf::Theme ticket = themeDocument(config.pdfPolice);

#include "platform/pdf/localisateur_polices.h"
#include "platform/pdf/police.h"

#include <QString>

struct OptionsPolicePdf {
    bool bold = false;
    QString police = QStringLiteral("arial");
};

pdf::PolicePtr loadPdfFont(const OptionsPolicePdf& options = {});
pdf::PolicePtr loadPdfFont(const OptionsPolicePdf& options, const pdf::LocalisateurPolices& localisateur);

// The regular and the bold font of `police`, as a document theme.
pdf::Theme themeDocument(const QString& police = QStringLiteral("arial"));
pdf::Theme themeDocument(const QString& police, const pdf::LocalisateurPolices& localisateur);

#pragma once
// What the roll-paper tickets share: the page, the French number formats, the shop header (logo, name,
// address, contacts, title, rule) and the width of a document number's barcode.

#include "models/parametres.h"
#include "platform/montant.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/format_page.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace ticketpdf {

// 58 mm for exactly "58", else 80 mm; `hauteur` points high at least, taller when the content needs it;
// margins in millimetres.
pdf::FormatPage format(const QString& formatPapier, double hauteur, double margeHautMm, double margeMm,
                       std::optional<double> margeDroiteMm);
// pdf::pageExacte: every document already leaves pdf::Document at its exact size.
QByteArray pageExacte(const QByteArray& pdf, const QSizeF& taille);
// "#,##0.##" in the French locale.
QString quantite(double q);
// The header blocks, centred: logo (when the shop prints it on tickets), name in capitals, address
// and town, up to three contacts, the title and a rule of 1 point.
QList<pdf::Bloc> entete(const ConfigCave& boutique, const QString& titre, double k, const QString& module);
// A label and its value `ecart` points apart, the value taking the rest of the line; an optional
// text pushed against the right edge.
pdf::Bloc ligneIdentification(const QString& libelle, const pdf::Bloc& valeur, double ecart, double k,
                              const pdf::Bloc& droite = {});
// Width of a document number's Code 128: 15 points per digit plus 40, kept between 50 and 150.
double largeurCodeBarres(qint64 numero);

}  // namespace ticketpdf

#pragma once
// The full-page sale invoice: one page, A5 when the shop's invoice format is exactly "A5", A4
// otherwise, with the shop's header, the line table and the totals and signature at the foot.

#include <QByteArray>

struct RecuVenteData;

// Throws ErreurMetier when the PDF writer fails.
QByteArray genererRecuPdf(const RecuVenteData& vente);
// True when the invoice of this sale is laid out on A5.
bool recuPdfEnA5(const RecuVenteData& vente);

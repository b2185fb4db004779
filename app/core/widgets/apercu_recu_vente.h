#pragma once
// The preview of the full-page sale invoice: a card of 900 × 700 at most that a click beside it does
// not close, titled "Aperçu — Folio #" + the sale's number, with printing through the system print
// dialog (job "Document") and saving under "Recu_Folio_<number>.pdf". The page is A5 or A4 as the
// sale's invoice format says.
//
//     apercuRecuVente(this, recu);

#include <functional>

class ApercuPdf;
class QWidget;
struct RecuVenteData;

ApercuPdf* apercuRecuVente(QWidget* contexte, const RecuVenteData& recu, std::function<void()> fini = {});

#pragma once
// The lines of one stock verification in a dialog: product, expected → counted, difference.

#include "models/correction_stock.h"

#include <QList>
#include <QString>

class DialogueSuperpose;
class QWidget;

DialogueSuperpose* ouvrirDetailCorrection(QWidget* contexte, const QString& titre,
                                          const QList<CorrectionStockLigne>& lignes, bool fermableDehors);

#pragma once
// The lines of one stock verification in a dialog: product, expected → counted, difference; or, when
// they could not be read, the sentence that says so in their place (never "Aucun écart enregistré").

#include "models/correction_stock.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DialogueSuperpose;
class QWidget;

// A failed read of the lines: « Réessayer » closes the dialog and runs `relire`, which opens it again.
struct EchecDetailCorrection {
    bool injoignable = false;
    std::function<void()> relire;
};

DialogueSuperpose* ouvrirDetailCorrection(QWidget* contexte, const QString& titre,
                                          const QList<CorrectionStockLigne>& lignes, bool fermableDehors,
                                          const std::optional<EchecDetailCorrection>& echec = std::nullopt);

#pragma once
// The printed bank deposits listing "VERSEMENTS BANCAIRES": landscape A4 or A5, the shop block, the
// period and the moment printed, one row per deposit listed on the screen and a total row. Reads
// only its arguments, so it runs on a worker.

#include "models/depense.h"
#include "models/parametres.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace versementspdf {

// "Espèces", "Mobile Money", any other code as stored.
QString modeLabel(const QString& mode);

QByteArray _construireListePdf(const ConfigCave& config, const pdf::PolicePtr& gras, const pdf::PolicePtr& regulier,
                               const pdf::FormatPage& format, bool a4, const QList<VersementBancaire>& versements,
                               const QDate& du, const QDate& au, const QDateTime& imprimeLe);

}  // namespace versementspdf

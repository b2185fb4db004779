#pragma once
// The printed list of closings: the shop header, the period of the filters and the moment printed,
// one row per closing (net system, counted, general difference, the gross system amounts by mode,
// agent, register), the totals row, and "Page x/N" at the foot of every page. Reads only its
// arguments and the clock, so it runs on a worker.

#include "models/arret_caisse.h"
#include "models/parametres.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace historiquearrets {

// "HistoriqueCaisse_01-05-2024_31-05-2024"
QString nomFichierListe(const QDate& du, const QDate& au);
// "ArretCaisse_02-03-2026_1830"
QString nomFichierArret(const QDateTime& createdAt);

QByteArray _construireListePdf(const ConfigCave& config, const pdf::PolicePtr& gras, const pdf::PolicePtr& regulier,
                               const pdf::FormatPage& format, bool a4, const QList<ArretHistorique>& arrets,
                               const QDate& du, const QDate& au, const QDateTime& imprimeLe);

}  // namespace historiquearrets

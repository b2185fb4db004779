#pragma once
// The statistics report: the shop's identity, the title and period, the key figures (money in and
// out, the net, the net profit, the turnover figures), the payment modes with their shares of the
// money received, the top products, and the money in and out per day (per month beyond 31 days),
// then the count of days and sales; "Imprimé le …  •  Page n/N" at the foot of every page. Each
// section stays on one page unless it is taller than a page. Reads only its arguments, so it runs
// on a worker.

#include "models/parametres.h"
#include "models/statistiques.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace rapportstats {

// "Stats_01-03-2025_31-03-2025.pdf"
QString nomFichier(const QDate& debut, const QDate& fin);
// "12 345 FCFA": whole units, French grouping, the shop's currency ("FCFA" when it has none).
QString montantDevise(const Montant& m, const QString& devise);
// A share of the money received: "37.5 %", "0 %" when that total is not above 0.
QString partEncaisse(const Montant& montant, const Montant& encaisse);
// The month rows of the daily list: (first day of the month's first entry, money in, money out).
struct MoisCaisse {
    QDate premierJour;
    Montant entrees;
    Montant sorties;
};
QList<MoisCaisse> parMois(const QList<StatCaveJour>& jours);
// Longer than 31 days (32 or more between the first and the last day): the monthly table.
bool rapportMensuel(const QDate& debut, const QDate& fin);

QByteArray buildRapportPdf(const ConfigCave& config, const QDate& debut, const QDate& fin, const pdf::PolicePtr& gras,
                           const pdf::PolicePtr& regulier, const pdf::FormatPage& format, bool a4,
                           const QList<StatCaveJour>& jours, const StatKpis& kpis, const QList<StatModePaiement>& modes,
                           const QList<StatProduit>& produits, const QDate& imprimeLe);

}  // namespace rapportstats

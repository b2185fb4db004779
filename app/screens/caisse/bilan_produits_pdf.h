#pragma once
// The product balance's printouts: the A4/A5 document (banner, grouped headings, fixed rows of 22
// points so each page's lines are known beforehand, the amount totals on the last page) and the roll
// ticket (one page as high as its lines). Both read only their arguments and the clock; they run on
// a worker with their own copies.

#include "models/parametres.h"
#include "models/rapport_stock_ligne.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"
#include "services/impression/ticket_printer_config.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>

#include <optional>

namespace bilanproduits {

struct DonneesBilan {
    QList<RapportStockLigne> lignes;
    QSet<QString> masques;  // the format's hidden columns
    std::optional<QDate> jourConcerne;
    std::optional<QDateTime> dateArret;
};

QString _periodeTexte(const std::optional<QDate>& jourConcerne, const std::optional<QDateTime>& dateArret);
QString _periodeTexteTicket(const std::optional<QDate>& jourConcerne, const std::optional<QDateTime>& dateArret);
// "BilanProduits_" or "BilanProduitsTicket_" and the day concerned, else the closing day, else today.
QString nomFichierBilan(bool ticket, const std::optional<QDate>& jourConcerne,
                        const std::optional<QDateTime>& dateArret, const QDate& aujourdhui);

// A4 or A5, landscape from 11 columns (A4) or 9 (A5), 24-point margins.
pdf::FormatPage formatDocumentBilan(bool a4, int colonnes);
// Lines on the first page and on each later one of a page `hauteur` points high.
std::pair<int, int> lignesParPageBilan(double hauteur);

QByteArray _construirePdf(const ConfigCave& config, bool a4, const pdf::FormatPage& format, const DonneesBilan& d,
                          const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras);

pdf::FormatPage _formatTicketBilan(const TicketPrinterConfig& c, int lignes);
QByteArray _construireTicketPdf(const ConfigCave& config, const TicketPrinterConfig& c, const DonneesBilan& d,
                                const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras);

}  // namespace bilanproduits

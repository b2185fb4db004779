#pragma once
// The printed documents of the client screens, built on the PDF layer from what a screen holds:
// the client list and the statement of credits and prepayments (accounts screen), the statement of
// one client's movements, and the client performance ranking. Each starts with the shop's centred
// header block and flows over as many pages as it needs, without page bands; the table header is
// printed once. Amounts are "#,##0" in the French layout (groups split by U+202F), "FCFA" only in the
// closing lines. A5 only when the shop's invoice format is exactly "A5".
//
// The builders read nothing but their arguments: they run on a worker with copies. The clock gives the
// day the documents say they were made ("Le 14/06/2025").

#include "core/utils/horloge.h"
#include "models/client.h"
#include "models/mouvement_client.h"
#include "models/parametres.h"
#include "models/performance_client.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace documentsclients {

// "Ordinaire", "Standard", else the type as stored.
QString libelleType(const QString& typeClient);
bool estA5(const ConfigCave& config);
// A5 portrait when the invoice format is exactly "A5", else A4 portrait; margins on all four sides.
pdf::FormatPage formatPortrait(const ConfigCave& config, double marge);
// The ranking: A5 landscape or A4 portrait, 22 points of margin.
pdf::FormatPage formatPerformance(const ConfigCave& config);
// A file name built from free text (a client's name): path separators and control characters
// become "_", so the name never leaves the folder the user picks.
QString nomFichierSur(const QString& nom);

// The client list ("LISTE DES CLIENTS") of the rows as shown.
QByteArray _construireListePdf(const QList<Client>& lignes, const ConfigCave& config, const pdf::PolicePtr& gras,
                               const pdf::PolicePtr& regulier, const pdf::FormatPage& format, bool a4,
                               const Horloge& horloge);
// The statement of credits and prepayments: the rows with a balance other than 0.
QByteArray _construireCreditPdf(const QList<Client>& lignes, const ConfigCave& config, const pdf::PolicePtr& gras,
                                const pdf::PolicePtr& regulier, const pdf::FormatPage& format, bool a4,
                                const Horloge& horloge);

struct DonneesMouvements {
    ClientSolde client;
    QDate du;
    QDate au;
    QList<MouvementClient> mouvements;  // oldest first, as shown
    Montant totalDebit;
    Montant totalCreance;
};
QByteArray _construireMouvementsPdf(const DonneesMouvements& d, const ConfigCave& config,
                                    const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras,
                                    const pdf::FormatPage& format, bool a4);
// "Mouvements_<name with spaces as _>_dd-MM-yyyy_dd-MM-yyyy" (the print job's name).
QString nomDocumentMouvements(const QString& nomClient, const QDate& du, const QDate& au);

struct DonneesPerformance {
    QList<PerformanceClient> rangs;
    QDate du;
    QDate au;
    Montant totalGeneral;
    Montant totalPaye;
    Montant totalReste;
};
QByteArray _construirePerformancePdf(const DonneesPerformance& d, const ConfigCave& config, const pdf::PolicePtr& gras,
                                     const pdf::PolicePtr& regulier, const pdf::FormatPage& format, bool a4);
// "PerformanceClients_dd-MM-yyyy_dd-MM-yyyy".
QString nomDocumentPerformance(const QDate& du, const QDate& au);

}  // namespace documentsclients

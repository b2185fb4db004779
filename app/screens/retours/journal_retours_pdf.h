#pragma once
// The printed return journal, A4 or A5: the shop header, "JOURNAL DES RETOURS" with its status and
// mode filters, the period and the search, one row per return (cancelled ones included when the
// status filter lets them through), the count and the period total, "Page x/N" on every page. It
// reads only its arguments, so it runs on a worker.

#include "models/parametres.h"
#include "models/retour_produit.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace journalretourspdf {

struct ListeRetours {
    QList<LigneHistoriqueRetour> lignes{};  // newest first
    Montant totalPeriode{};                 // the summary's amount, every matching return
    QDate du{}, au{};
    QString recherche{};
    QString statut = QStringLiteral("tous");
    QString mode = QStringLiteral("tous");
};

// "JOURNAL DES RETOURS — ANNULÉ — CRÉDIT COMPTE"
QString titre(const QString& statut, const QString& mode);
// "Du 01/03/2026 au 31/03/2026  |  "koffi""
QString lignePeriode(const QDate& du, const QDate& au, const QString& recherche);
QString libelleMode(const QString& mode);
QString libelleStatut(const QString& statut);

QByteArray construireListePdf(const ConfigCave& config, const pdf::PolicePtr& gras, const pdf::PolicePtr& regulier,
                              const pdf::FormatPage& format, bool a4, const ListeRetours& liste);

}  // namespace journalretourspdf

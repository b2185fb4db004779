#pragma once
// The printed lists of the two sales journals, A4 or A5 portrait: the shop's header, the title with
// the filters and the period, one table of every folio the filters select flowing over the pages,
// the count and the period's total, "Page x/N" on every page. Reads only its arguments, so it runs on
// a worker.

#include "models/historique_vente.h"
#include "models/parametres.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"
#include "platform/pdf/style.h"
#include "platform/pdf/tableau.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace journalpdf {

enum class Journal { encaissement, commande };

struct ListeJournal {
    Journal journal = Journal::encaissement;
    QList<LigneHistorique> lignes;  // every row of the filters, newest first
    Montant total;                  // the filters' sum
    QDate du, au;
    QString statut = QStringLiteral("tous");
    QString mode = QStringLiteral("tous");  // cashings only
    QString recherche;
};

// "Espèces" for "especes" and "cash", "Tous" for "tous", … any other value itself.
QString libelleMode(const QString& mode);
// The status column: cashings "Réglé" / "Annulé", orders "Encaissée" / "En attente" / "Annulée";
// any other value itself.
QString libelleStatut(Journal j, const QString& statut);
// A row's status: a cashing with an amount still owing today (LigneHistorique::resteDu) reads "Crédit"
// (its folio is stored closed), the rest as libelleStatut of its stored status.
QString libelleStatut(Journal j, const LigneHistorique& h);
// "JOURNAL D'ENCAISSEMENT — ANNULÉS — CRÉDIT", "JOURNAL DE COMMANDE CLIENT — EN ATTENTE".
QString titre(const ListeJournal& l);
// "Du 01/12/2026 au 15/12/2026  |  \"Awa\"".
QString periode(const ListeJournal& l);

// A table cell: the text on one line, cut at the cell's width.
pdf::Cellule _cellListe(const QString& texte, const pdf::Style& style, pdf::Alignement alignement);

QByteArray _construireListePdf(const ConfigCave& config, const ListeJournal& liste, const pdf::PolicePtr& gras,
                               const pdf::PolicePtr& regulier, const pdf::FormatPage& format, bool a4);

}  // namespace journalpdf

#pragma once
// The two printed lists of the supplier screens, A4 or A5 (the sizes follow the page width):
// "HISTORIQUE DES COMMANDES", the listed orders with a totals row, one flowing sequence with the
// shop block and the column headings once; and "VERSEMENTS FOURNISSEURS", the listed ledger rows with
// the shop block, the headings and the totals repeated on every page, counted "Page 1 / 3". Read
// nothing from the database; keep no state.

#include "models/parametres.h"
#include "models/stock.h"
#include "models/fournisseur.h"
#include "platform/pdf/format_page.h"
#include "platform/pdf/police.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>

namespace listesfournisseurs {

struct Polices {
    pdf::PolicePtr regulier;
    pdf::PolicePtr gras;
};

// `resume`: the period and the state filter as the list applies them. Margins are the document's own.
QByteArray historiqueCommandes(const QList<StockAppro>& commandes, const ConfigCave& config,
                               const pdf::FormatPage& format, const Polices& polices, const QString& resume,
                               const QDate& aujourdhui);
inline const QString kNomHistorique = QStringLiteral("historique_commandes");

struct TotauxVersements {
    Montant debits;       // rows of type "debit"
    Montant paiements;    // rows of type "paiement"
    Montant annulations;  // rows of type "annulation": the debt their orders no longer carry
    // Debits less payments less cancellations: a cancelled order's debit stays in the ledger and its
    // cancellation takes it off again, so the balance follows the supplier's debt.
    Montant solde() const { return debits - paiements - annulations; }
};
TotauxVersements totauxVersements(const QList<FournisseurTransaction>& lignes);

// `filtres`: the filter lines, in order; none prints no filter line.
QByteArray versementsFournisseurs(const QList<FournisseurTransaction>& lignes, const ConfigCave& config,
                                  const pdf::FormatPage& format, const Polices& polices, const QStringList& filtres,
                                  const QDate& aujourdhui);
inline const QString kNomVersements = QStringLiteral("versements_fournisseurs");

}  // namespace listesfournisseurs

#pragma once
// The A4/A5 document of a register closing: one page stating what the system expected by payment
// mode (inflows, outflows, net), the physical count with its differences, and the notes. A stored
// closing and a closing just made lay out the same page; they differ in the date and agent shown,
// the period line (stored only) and the two "(tous moyens)" lines, which a stored closing does not
// keep ("n/d"). Builders read only their arguments and the clock, so they run on a worker.

#include "models/arret_caisse.h"
#include "models/parametres.h"
#include "platform/montant.h"
#include "platform/pdf/police.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace arret_caisse_document {

// What the page states, whichever closing it comes from.
struct DonneesDocumentArret : ComptageArret {
    QDateTime date;
    QString agentNom;  // "-" printed when empty
    struct Periode {
        QDateTime debut;
        QDateTime fin;
        qint64 nbTransactions = 0;
    };
    std::optional<Periode> periode;      // stored closings only
    std::optional<Montant> totalVentes;  // absent: "n/d"
    std::optional<Montant> totalVersements;
    Montant avoirsCrees, versCompte, ajoutEchange, remboursementsAvance;
    // Gross cash inflow (the stored `sys_especes`) and the gross inflows of the two other modes.
    Montant entreeEspeces, sysMobile, sysCarte;
    Montant avoirsPayesEspeces, retoursProduitsEspeces, depensesCaisse, avancesSalaire, echangeRetourEspeces;
    QString notes;

    // The nets, the counts and their differences are the closing's own (ComptageArret).
    Montant totalEntree() const { return entreeEspeces + sysMobile + sysCarte + remboursementsAvance; }
    Montant totalSortie() const {
        return avoirsPayesEspeces + retoursProduitsEspeces + depensesCaisse + avancesSalaire + echangeRetourEspeces;
    }

    static DonneesDocumentArret depuisHistorique(const ArretHistorique& a);
    // A closing just made: the running totals it stored and the amounts counted.
    static DonneesDocumentArret depuisSession(const CaisseArretData& d, const Montant& cntEspeces,
                                              const Montant& cntMobile, const Montant& cntCarte, const QString& notes,
                                              const QString& agentNom, const QDateTime& dateArret);
};

// A4 unless the shop's invoice format is exactly "A5".
bool arretDocumentEnA4(const ConfigCave& config);

// The page; `imprimeLe` closes it. Very long notes are cut with "…" so that the
// document stays on one page.
QByteArray genererDocumentArret(const DonneesDocumentArret& d, const ConfigCave& config, bool a4,
                                const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras, const QDateTime& imprimeLe);

// From a stored closing.
QByteArray buildArretCaissePdf(const ArretHistorique& arret, const ConfigCave& config, const pdf::PolicePtr& gras,
                               const pdf::PolicePtr& regulier, bool a4, const QDateTime& imprimeLe);

}  // namespace arret_caisse_document

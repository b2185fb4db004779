#pragma once
// The amounts of the cashing-in screen and its payment dialog, as pure functions of what the fields
// hold: the discount and its two fields, the client's credit and included debt, the net to settle, the
// change, the split of the amount received between cash, Mobile Money and card, and the checks made on
// confirmation. The screen keeps the fields; everything it shows or records is computed here.

#include "models/vente.h"
#include "models/vente_attente.h"
#include "platform/montant.h"
#include "services/commun/reglement.h"

#include <QList>
#include <QString>

#include <optional>

namespace encaissement {

struct Saisies {
    Montant totalCommandes;  // the chosen sales' total
    QString remiseFcfa = QStringLiteral("0");
    std::optional<Montant> soldeClient;  // the picked client's balance (> 0 a debt); none without a pick
    bool inclureArdoise = false;
    QString modePaiement = QStringLiteral("cash");  // "cash" or "credit"
    QString montantPaye, especes = QStringLiteral("0"), mobile = QStringLiteral("0"), carte = QStringLiteral("0"),
                         avoir = QStringLiteral("0");
    QString clientNom;
};

Montant remise(const Saisies& s);  // held between 0 and the total
Montant totalApresRemise(const Saisies& s);
// The settlement of the entries as they stand; the amounts below are read from it.
reglement::Reglement reglement(const Saisies& s);
Montant creditCompteDisponible(const Saisies& s);
Montant detteIncluse(const Saisies& s);
Montant netARegler(const Saisies& s);
Montant resteAPayer(const Saisies& s);
Montant vousLuiDevez(const Saisies& s);
Montant montantRendu(const Saisies& s);

// The discount fields written from each other by the settlement's rule ("" / "0" when nothing is left).
QString pourcentageDepuisFcfa(const QString& fcfa, Montant total);
QString fcfaDepuisPourcentage(const QString& pourcentage, Montant total);

// The split: the cash part is what the amount received leaves after Mobile Money and card, and a cash
// part typed by hand moves the rest to Mobile Money (grouped amount texts, held at 0 or more).
QString especesRecalculees(const Saisies& s);
QString mobileRecalcule(const Saisies& s);

struct Refus {
    QString titre;
    QString texte;
};
// The checks of a confirmation, in order; the first one failed, or none.
std::optional<Refus> verifier(const Saisies& s);

// The basket of the chosen sales: lines of one product, one crate flag and one unit price become one
// line whose quantity is the sum, in the order their key first appears. The stored lines stay as
// they are.
QList<LigneVente> cumulerLignes(const QList<QList<LigneVente>>& lignesParVente);

// The list's search: an empty text keeps everything; otherwise the sale's number contains it, or its
// waiter's name does, whatever the case.
bool correspond(const VenteAEncaisser& v, const QString& recherche);
// The header shows the sum of the listed sales only for a search by name (a Latin letter in it).
bool rechercheParNom(const QString& recherche);

}  // namespace encaissement

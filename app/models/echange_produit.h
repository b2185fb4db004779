#pragma once
// A product exchange at the till: the lines handed to the service, its answer, what the exchange
// dialog returns to the till, and the exchange as its ticket prints it.

#include "models/parametres.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace echanges {
inline constexpr char kDonne[] = "donne";  // given back by the customer, into the shop stock
inline constexpr char kRecu[] = "recu";    // taken by the customer, out of the shop stock
inline constexpr char kMotifAvoir[] = "Échange produit";
// "ECHP-" and the id on 6 digits (7 digits or more written whole).
inline QString numero(qint64 id) { return QStringLiteral("ECHP-") + QString::number(id).rightJustified(6, u'0'); }
}  // namespace echanges

// One product line as the service takes it; lines of quantity 0 or less are left out.
struct LigneEchangeProduit {
    qint64 boissonId = 0;
    Montant prixUnitaire;
    Quantite quantite;
};

// One line as the ticket prints it.
struct LigneEchange {
    QString nom;
    Montant prixUnitaire;
    Quantite quantite;
    Montant montant() const { return prixUnitaire * quantite; }
};

// The split of a difference, by payment mode ("especes", "mobile", "carte"), in the order given.
using ReglementEchange = QList<std::pair<QString, Montant>>;

struct ResultatEchangeProduit {
    std::optional<qint64> avoirId;
    std::optional<QString> avoirNumero;
    Montant difference;  // valeurRecue − valeurDonnee: above 0 the customer pays
    qint64 id = 0;
    Montant valeurDonnee;
    Montant valeurRecue;
    QDateTime date;  // as stored: the ticket prints it
};

struct EchangeProduitResultat {
    qint64 id = 0;
    QString clientNom;
    Montant difference;
    ReglementEchange reglement;  // empty when balanced or kept as a credit note
    std::optional<QString> avoirNumero;
    QList<LigneEchange> lignesRendues;
    QList<LigneEchange> lignesReprises;
    QDateTime date;  // as stored

    QString numero() const { return echanges::numero(id); }
};

// Everything the exchange ticket prints.
struct EchangeTicketData {
    EchangeProduitResultat echange;
    QString agent;  // login of the recording user, else their name
    QDateTime date;
    ConfigCave config;
};

#pragma once
// Drink credits: a consignation (drinks a customer owns and leaves in the shop) with its lines, the
// lines of its withdrawal and exchange tickets, and what an exchange hands back to its screen. Built
// from result rows; only an unreadable `id` or `consignation_id` makes a read fail.

#include "models/echange_produit.h"
#include "platform/db_types.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace consignations {
// A line or a consignation with at most this much left counts as fully handed over.
inline constexpr Quantite kTolerance = Quantite::milliemes(1);
inline constexpr char kRetrait[] = "retrait";
inline constexpr char kEchange[] = "echange";
inline constexpr char kMotifAvoir[] = "Échange consignation";
// "CB-" and the id on 6 digits (7 digits or more written whole).
inline QString numero(qint64 id) { return QStringLiteral("CB-") + QString::number(id).rightJustified(6, u'0'); }
// A quantity as a field is prefilled: no grouping, decimal comma, at most 2 decimals ("12,5", "1500").
QString texteSaisie(Quantite q);
// A typed quantity: a comma is a decimal point; what does not read counts as 0.
Quantite lireSaisie(const QString& texte);
}  // namespace consignations

// One consigned product of a consignation.
class AvoirBoisson {
public:
    qint64 id = 0;
    qint64 consignationId = 0;
    qint64 boissonId = 0;
    QString boissonNom;  // empty when the product no longer exists
    Quantite quantite;
    Quantite quantiteConsommee;
    std::optional<Montant> prixUnitaire;

    // Throws ErreurMetier when `id` or `consignation_id` is not an integer.
    static AvoirBoisson fromJson(const DbLigne& ligne);

    // What is left, within 0 and `quantite`.
    Quantite quantiteRestante() const;
    bool estSolde() const { return quantiteRestante() <= consignations::kTolerance; }
};

class AvoirBoissonConsignation {
public:
    qint64 id = 0;
    QString clientNom;
    QString notes;
    QDateTime createdAt;
    QString agentNom;
    QList<AvoirBoisson> lignes;
    std::optional<QDateTime> dateExpiration;
    std::optional<QDateTime> declasseAt;
    QString declasseAgentNom;
    QString declasseMotif;

    // Throws ErreurMetier when `id` is not an integer. Lines are attached with copyWith.
    static AvoirBoissonConsignation fromJson(const DbLigne& ligne);
    AvoirBoissonConsignation copyWith(const QList<AvoirBoisson>& nouvellesLignes) const;

    QString numero() const { return consignations::numero(id); }
    // Every line handed over; without lines, settled too.
    bool estSoldee() const;
    // Valid through the whole of its last day.
    bool estExpire(const QDateTime& maintenant) const;
    bool estDeclassee() const { return declasseAt.has_value(); }
    int nbProduits() const { return int(lignes.size()); }
    int nbProduitsRestants() const;
    Quantite quantiteRestanteTotale() const;
};

// One product of a withdrawal ticket.
struct LigneDeconsignation {
    QString boissonNom;
    Montant prixUnitaire;
    Quantite quantite;  // handed over in that withdrawal
    Quantite reste;     // still consigned on the line
};

// A line to consign, or a product taken in an exchange.
struct LigneConsignation {
    qint64 boissonId = 0;
    Montant prixUnitaire;
    Quantite quantite;
};

// What echangerLignes recorded.
struct ResultatEchangeBoisson {
    qint64 id = 0;
    Montant valeurDonnee;
    Montant valeurRecue;
    Montant difference;  // valeurRecue − valeurDonnee: above 0 the customer pays
    std::optional<qint64> avoirId;
    std::optional<QString> avoirNumero;
};

// What the exchange dialog hands back to the drink-credit screen.
struct EchangeResultat {
    qint64 id = 0;
    Montant valeurRecue;
    Montant difference;
    ReglementEchange reglement;  // empty when nothing was settled or it became a credit note
    std::optional<QString> avoirNumero;
    QList<LigneEchange> lignesDonnees;
    QList<LigneEchange> lignesRecues;
};

// A withdrawal printed again, from what is stored.
struct DeconsignationReimpression {
    QString agentNom;
    QString clientNom;
    QDateTime date;
    QList<LigneDeconsignation> lignes;
    QString numero;
};

// An exchange printed again, from what is stored.
struct EchangeBoissonReimpression {
    QString agentNom;
    std::optional<QString> avoirNumero;
    QString clientNom;
    QDateTime date;
    Montant difference;
    QList<LigneEchange> lignesDonnees;
    QList<LigneEchange> lignesRecues;
    QString numeroConsignation;
    ReglementEchange reglement;
};

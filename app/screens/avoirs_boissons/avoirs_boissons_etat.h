#pragma once
// The rules of the drink-credit screen and its dialogs, without a window: the period and validity
// filters, the selection kept over reloads, the withdrawal's quantities and ticket lines, the basket of
// a new consignation and the values and settlement of an exchange. Tests drive them directly.

#include "models/avoir_boisson.h"
#include "models/stock.h"
#include "services/avoirs_boissons/avoirs_boissons_service.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace avoirsboissons {

// The same day and month of the previous year at 00:00 (29 February gives 1 March).
QDateTime ilYAUnAn(const QDateTime& maintenant);

enum class Validite { tous, valides, expires };
QList<AvoirBoissonConsignation> filtrer(const QList<AvoirBoissonConsignation>& liste, Validite v,
                                        const QDateTime& maintenant);
// The selection after a reload: kept while a consignation with its id is listed, else none.
std::optional<AvoirBoissonConsignation> selectionApres(const std::optional<AvoirBoissonConsignation>& selection,
                                                       const QList<AvoirBoissonConsignation>& liste);
// The list after the selection was read again: a settled one leaves it, another is replaced.
QList<AvoirBoissonConsignation> avecFraiche(QList<AvoirBoissonConsignation> liste,
                                            const AvoirBoissonConsignation& fraiche);

// The lines still holding more than 0.001.
QList<AvoirBoisson> lignesOffertes(const AvoirBoissonConsignation& c);
// The quantities typed per offered line, each within 0 and the line's rest; only those above 0.
QuantitesParLigne quantitesRetrait(const AvoirBoissonConsignation& c, const QHash<qint64, QString>& textes);
// Every line of the consignation as the withdrawal ticket prints it, before the withdrawal.
QList<LigneDeconsignation> lignesTicketRetrait(const AvoirBoissonConsignation& c, const QuantitesParLigne& quantites);

// The basket of a new consignation.
class PanierConsignation {
public:
    struct Ligne {
        StockProduit produit;
        Quantite quantite;
        QString texte;  // the line's field
    };
    enum class Ajout { ajoute, sansSelection, quantiteInvalide };

    PanierConsignation(QList<StockProduit> produits, QString modeStock);

    QList<StockProduit> produitsFiltres() const;
    Quantite stockAffiche(const StockProduit& p) const;
    void selectionner(qint64 produitId);
    Ajout ajouterSelection();
    // Enter or leaving a line's field: a number above 0 becomes its quantity; false otherwise.
    bool changerQuantite(qint64 produitId, const QString& texte);
    void retirer(qint64 produitId);
    QList<LigneConsignation> lignesService() const;

    QString recherche;
    QString texteQuantite = QStringLiteral("1");
    std::optional<StockProduit> selection;
    QList<Ligne> lignes;

private:
    QList<StockProduit> produits_;
    QString modeStock_;
};

// The values and the settlement of an exchange.
class EchangeConsignation {
public:
    struct Recu {
        StockProduit produit;
        QString texte;
        Quantite quantite() const { return consignations::lireSaisie(texte); }
    };
    enum class Validation { ok, produitsManquants, montantIncorrect };

    explicit EchangeConsignation(AvoirBoissonConsignation consignation);

    const QList<AvoirBoisson>& offertes() const { return offertes_; }
    void cocher(qint64 ligneId, bool coche);
    bool estCochee(qint64 ligneId) const { return donnes_.contains(ligneId); }
    Quantite quantiteDonnee(const AvoirBoisson& l) const;
    Montant valeurDonnee() const;
    Montant valeurRecue() const;
    Montant difference() const { return valeurRecue() - valeurDonnee(); }
    Montant especes() const;
    ReglementEchange reglementSaisi() const;
    bool peutConfirmer() const;
    // On success fills `quantites`, `reglement` and `enAvoir` for the service.
    Validation valider(QuantitesParLigne& quantites, ReglementEchange& reglement, bool& enAvoir) const;
    QList<LigneConsignation> lignesRecuesService() const;
    EchangeResultat resultat(const ResultatEchangeBoisson& r, const ReglementEchange& reglement) const;

    AvoirBoissonConsignation consignation;
    QHash<qint64, QString> textesDonnes;
    QList<Recu> recus;
    QString texteMobile = QStringLiteral("0");
    QString texteCarte = QStringLiteral("0");
    bool faireAvoir = false;

private:
    QList<AvoirBoisson> offertes_;
    QSet<qint64> donnes_;
};

}  // namespace avoirsboissons

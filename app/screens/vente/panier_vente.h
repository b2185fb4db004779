#pragma once
// The till's basket: its lines (the model the screen shows) and the quick-entry row that fills it
// (the product chosen, the quantity and the price typed), with the rules of what may go in. No
// widget and no signal of its own: the till's state joins it to the payment and tells the screen.

#include "models/stock.h"
#include "models/vente.h"

#include <QString>

#include <optional>

class PanierModel;
class QObject;

class PanierVente {
public:
    // The model belongs to `parent` (the till's state).
    explicit PanierVente(QObject* parent);

    PanierModel* modele() const { return panier_; }
    Montant total() const;

    // True when `q` more of `p` is still covered by its stock (the unit and crate lines draw on the
    // same stock; a product sold without stock is always covered).
    bool couvre(const StockProduit& p, Quantite q) const;
    // What of `p` the basket already holds.
    Quantite deja(qint64 produitId) const;
    // Puts `q` of `p` at `prix` (the product's price when none) on its line, a new one when the product
    // is not there yet on a line of the same kind; the index of the line.
    int mettre(const StockProduit& p, Quantite q, std::optional<Montant> prix, bool lot);
    // The line's quantity field shows its quantity again (in crates on a crate line).
    void montrerQuantite(int index);

    // The quick-entry row.
    const std::optional<StockProduit>& produitChoisi() const { return _produitSelectionne; }
    // A product chosen: its price, one of it.
    void choisir(const StockProduit& p);
    // Nothing chosen, the row as at the start.
    void viderSaisie();
    const QString& quantite() const { return _qteController; }
    const QString& prix() const { return _prixController; }
    void definirQuantite(const QString& texte) { _qteController = texte; }
    void definirPrix(const QString& texte) { _prixController = texte; }
    // The row's quantity in units (`lot`: crates typed on a product sold by the crate).
    Quantite quantiteSaisie(bool lot) const;
    // The row's line total ("—" without a product) and its quantity hint.
    QString totalSaisie(bool lot) const;
    QString libelleQuantite(bool lot) const;

private:
    bool parCasier(bool lot) const;

    PanierModel* panier_;
    std::optional<StockProduit> _produitSelectionne;
    QString _qteController = QStringLiteral("1");
    QString _prixController;
};

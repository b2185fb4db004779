/*
 * Fills the till's basket from the quick-entry row and works out its amounts. The quantity and
 * price typed stay as text and are parsed at each use, so a total follows the last thing typed. A
 * product goes onto its existing line of the same kind or onto a new one, and the line's quantity
 * text is then written again. The stock test counts what the basket already holds, but mettre does
 * not run it itself.
 */
#include "screens/vente/panier_vente.h"

#include "core/utils/formatters.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/panier_model.h"

PanierVente::PanierVente(QObject* parent) : panier_(new PanierModel(parent)) {}

Montant PanierVente::total() const { return panier_->total(); }

// With 10 in stock and 7 in the basket, 3 more leaves 0 and is covered, while 4 more leaves -1 and
// is not.
bool PanierVente::couvre(const StockProduit& p, Quantite q) const {
    return p.venteADecouvert || !(p.stockActuel - deja(p.id) - q).estNegative();
}

Quantite PanierVente::deja(qint64 produitId) const { return panier_->quantiteProduit(produitId); }

int PanierVente::mettre(const StockProduit& p, Quantite q, std::optional<Montant> prix, bool lot) {
    int i = panier_->trouver(p.id, lot);
    if (i < 0)
        i = panier_->ajouter({p, q, prix.value_or(p.pvStandard), lot});
    else
        panier_->augmenter(i, q, prix);
    montrerQuantite(i);
    return i;
}

void PanierVente::montrerQuantite(int index) {
    const LigneVente& l = panier_->ligne(index);
    panier_->definirTexteQuantite(PanierModel::cle(l), vente::nfQ(PanierModel::qteAffichee(l)));
}

void PanierVente::choisir(const StockProduit& p) {
    _produitSelectionne = p;
    _prixController = QString::number(p.pvStandard.arrondiUnites());
    _qteController = QStringLiteral("1");
}

void PanierVente::viderSaisie() {
    _produitSelectionne.reset();
    _qteController = QStringLiteral("1");
    _prixController.clear();
}

// A crate size of zero counts as no crate, so the typed quantity stays in units.
bool PanierVente::parCasier(bool lot) const {
    return lot && _produitSelectionne && _produitSelectionne->qteParCasier > Quantite();
}

Quantite PanierVente::quantiteSaisie(bool lot) const {
    const Quantite q = vente::lireQuantite(_qteController);
    // 2 typed with crates of 12 gives 24 units.
    return parCasier(lot) ? q * _produitSelectionne->qteParCasier : q;
}

QString PanierVente::totalSaisie(bool lot) const {
    if (!_produitSelectionne) return QStringLiteral("—");
    Quantite q = vente::lireQuantite(_qteController);
    if (parCasier(lot)) q = q * _produitSelectionne->qteParCasier;
    return texteMontant(Montant::lireSaisieCaisse(_prixController) * q, StyleMontant::ecran);
}

QString PanierVente::libelleQuantite(bool lot) const {
    return parCasier(lot) ? QStringLiteral("Qté (casier)") : QStringLiteral("Quantité");
}

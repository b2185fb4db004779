/*
 * Works out the exchange from the two lists of lines and the settlement fields. No figure is
 * stored: values, difference, amount to settle and cash part are computed again at each call, so
 * they follow any change to a line or a field. Mobile Money and card come off the absolute
 * difference, and cash takes the rest. `refus` tests that split before it is sent; `resultat` then
 * joins the service's answer to the lines still held here, so they must stay unchanged between the
 * two.
 */
#include "screens/retours/echange_produit_etat.h"

#include "core/utils/filtres_saisie.h"
#include "core/utils/formatters.h"
#include "screens/shared/formats_vente.h"

#include <cmath>

namespace {

Montant valeur(const QList<EchangeEtat::Ligne>& l) {
    Montant t;
    for (const EchangeEtat::Ligne& x : l)
        if (x.quantite() > Quantite()) t += x.produit.pvStandard * x.quantite();
    return t;
}

bool auMoinsUne(const QList<EchangeEtat::Ligne>& l) {
    for (const EchangeEtat::Ligne& x : l)
        if (x.quantite() > Quantite()) return true;
    return false;
}

}  // namespace

// Text that cannot be read as a quantity counts as zero, so the line is left out of totals and
// checks instead of raising an error.
Quantite EchangeEtat::Ligne::quantite() const { return lireQuantiteSaisie(qte).value_or(Quantite()); }

void EchangeEtat::charger(const QList<StockProduit>& p, const std::optional<ConfigCave>& c) {
    produits = p;
    config = c;
    chargement = false;
    if (!produits.isEmpty()) {
        ajouterLigne(rendus);
        ajouterLigne(repris);
    }
}

void EchangeEtat::ajouterLigne(QList<Ligne>& l) {
    if (produits.isEmpty()) return;
    // One counter serves both lists and every dialog, so a key stays unique and keeps naming its
    // line after others are removed.
    static qint64 suivante = 0;
    l.push_back({++suivante, produits.first(), QString()});
}

void EchangeEtat::retirerLigne(QList<Ligne>& l, qint64 cle) {
    for (qsizetype i = 0; i < l.size(); ++i)
        if (l[i].cle == cle) {
            l.removeAt(i);
            return;
        }
}

EchangeEtat::Ligne* EchangeEtat::ligne(QList<Ligne>& l, qint64 cle) {
    for (Ligne& x : l)
        if (x.cle == cle) return &x;
    return nullptr;
}

void EchangeEtat::changerProduit(QList<Ligne>& l, qint64 cle, qint64 produitId) {
    Ligne* x = ligne(l, cle);
    if (!x) return;
    // An id absent from the loaded products leaves the line on its former product.
    for (const StockProduit& p : produits)
        if (p.id == produitId) x->produit = p;
}

Montant EchangeEtat::_valeurDonnee() const { return valeur(rendus); }
Montant EchangeEtat::_valeurRecue() const { return valeur(repris); }
// A hidden field counts as zero even if it still holds text.
Montant EchangeEtat::_mobileVal() const { return mobileVisible() ? Montant::lireChiffres(mobile) : Montant(); }
Montant EchangeEtat::_carteVal() const { return carteVisible() ? Montant::lireChiffres(carte) : Montant(); }

Montant EchangeEtat::_especesVal() const {
    const Montant e = _montantARegler() - _mobileVal() - _carteVal();
    // With 30 due, 10 by mobile and 5 by card leave 15 in cash; 40 by mobile would give -10,
    // brought back to 0.
    return e < Montant() ? Montant() : e;
}

ReglementEchange EchangeEtat::_reglement() const {
    ReglementEchange r;
    if (_especesVal() > Montant()) r.push_back({QStringLiteral("especes"), _especesVal()});
    if (_mobileVal() > Montant()) r.push_back({QStringLiteral("mobile"), _mobileVal()});
    if (_carteVal() > Montant()) r.push_back({QStringLiteral("carte"), _carteVal()});
    return r;
}

bool EchangeEtat::confirmable() const { return !enregistrement && auMoinsUne(rendus) && auMoinsUne(repris); }

ReglementEchange EchangeEtat::reglementEnvoye() const {
    if (_difference().estNul() || avoirRetenu()) return {};
    return _reglement();
}

std::optional<EchangeEtat::Refus> EchangeEtat::refus() const {
    if (!auMoinsUne(rendus) || !auMoinsUne(repris))
        return Refus{QStringLiteral("Produits manquants"),
                     QStringLiteral("Renseignez au moins un produit rendu et un produit repris")};
    if (!_difference().estNul() && !avoirRetenu()) {
        Montant regle;
        for (const auto& [mode, m] : _reglement()) regle += m;
        // Cash fills any shortfall, so this catches an excess: 700 and 400 against 1000 due settle
        // 1100 and are refused.
        if ((_montantARegler() - regle).abs() > Montant::centimes(50))
            return Refus{QStringLiteral("Montant incorrect"),
                         QStringLiteral("Le total réglé ne correspond pas au montant dû")};
    }
    return std::nullopt;
}

QList<LigneEchangeProduit> EchangeEtat::pourService(const QList<Ligne>& l) {
    QList<LigneEchangeProduit> r;
    for (const Ligne& x : l) r.push_back({x.produit.id, x.produit.pvStandard, x.quantite()});
    return r;
}

EchangeProduitResultat EchangeEtat::resultat(const ResultatEchangeProduit& r) const {
    EchangeProduitResultat e;
    e.id = r.id;
    e.clientNom = client.trimmed().isEmpty() ? QStringLiteral("Ordinaire") : client.trimmed();
    e.difference = r.difference;
    e.reglement = reglementEnvoye();
    e.avoirNumero = r.avoirNumero;
    e.date = r.date;
    for (const Ligne& x : rendus)
        if (x.quantite() > Quantite()) e.lignesRendues.push_back({x.produit.nom, x.produit.pvStandard, x.quantite()});
    for (const Ligne& x : repris)
        if (x.quantite() > Quantite()) e.lignesReprises.push_back({x.produit.nom, x.produit.pvStandard, x.quantite()});
    return e;
}

/*
 * Rules behind the drink-credit screens, working on values alone: lists, typed texts and a given
 * time go in, filtered lists, clamped quantities and amounts come out, with no widget or database
 * call. The basket takes a selected product, merges it into its lines and hands them over for the
 * service. The exchange holds ticked lines, received products and payment texts, and recomputes
 * each amount on request, so nothing cached can go stale. Its valider prepares what the service
 * needs, and resultat then joins the service's answer to the same unchanged entries.
 */
#include "screens/avoirs_boissons/avoirs_boissons_etat.h"

#include "core/utils/filtres_saisie.h"

#include <cmath>

namespace avoirsboissons {

// Counts forward from the first of the month because QDate(2023, 2, 29) would be invalid: for 29
// February 2024, 1 February 2023 plus 28 days is a real date. An ordinary day is unaffected: 15
// July 2024 becomes 1 July 2023 plus 14 days, 15 July 2023.
QDateTime ilYAUnAn(const QDateTime& maintenant) {
    const QDate d = maintenant.date();
    return QDateTime(QDate(d.year() - 1, d.month(), 1).addDays(d.day() - 1), QTime(0, 0));
}

QList<AvoirBoissonConsignation> filtrer(const QList<AvoirBoissonConsignation>& liste, Validite v,
                                        const QDateTime& maintenant) {
    if (v == Validite::tous) return liste;
    QList<AvoirBoissonConsignation> r;
    // One comparison serves both remaining filters: for expires the right side is true and keeps
    // expired entries, for valides it is false and keeps the others. The order of the list is
    // preserved.
    for (const auto& c : liste)
        if (c.estExpire(maintenant) == (v == Validite::expires)) r.append(c);
    return r;
}

std::optional<AvoirBoissonConsignation> selectionApres(const std::optional<AvoirBoissonConsignation>& selection,
                                                       const QList<AvoirBoissonConsignation>& liste) {
    if (!selection) return std::nullopt;
    // Compared by id alone, so a consignation whose quantities changed since the last read still
    // counts as the same one.
    for (const auto& c : liste)
        if (c.id == selection->id) return selection;
    return std::nullopt;
}

QList<AvoirBoissonConsignation> avecFraiche(QList<AvoirBoissonConsignation> liste,
                                            const AvoirBoissonConsignation& fraiche) {
    // Stops at the first matching id, which also keeps the index valid after removeAt has shifted
    // the list. A consignation absent from the list is not added.
    for (qsizetype i = 0; i < liste.size(); ++i) {
        if (liste[i].id != fraiche.id) continue;
        if (fraiche.estSoldee())
            liste.removeAt(i);
        else
            liste[i] = fraiche;
        break;
    }
    return liste;
}

QList<AvoirBoisson> lignesOffertes(const AvoirBoissonConsignation& c) {
    QList<AvoirBoisson> r;
    for (const AvoirBoisson& l : c.lignes)
        if (!l.estSolde()) r.append(l);
    return r;
}

QuantitesParLigne quantitesRetrait(const AvoirBoissonConsignation& c, const QHash<qint64, QString>& textes) {
    QuantitesParLigne r;
    // An entry read as 5 on a line with 3 left is cut to 3; a negative one becomes zero and is
    // dropped. An empty result therefore means there is nothing to withdraw.
    for (const AvoirBoisson& l : lignesOffertes(c)) {
        Quantite q = consignations::lireSaisie(textes.value(l.id));
        if (q < Quantite()) q = Quantite();
        if (q > l.quantiteRestante()) q = l.quantiteRestante();
        if (q > Quantite()) r.append({l.id, q});
    }
    return r;
}

QList<LigneDeconsignation> lignesTicketRetrait(const AvoirBoissonConsignation& c, const QuantitesParLigne& quantites) {
    QList<LigneDeconsignation> r;
    for (const AvoirBoisson& l : c.lignes) {
        // Stays zero for a line without a withdrawal, so the line still appears. With 5 left and 2
        // withdrawn the ticket line carries 2 and a new rest of 3.
        Quantite q;
        for (const auto& [id, quantite] : quantites)
            if (id == l.id) q = quantite;
        r.append({l.boissonNom, l.prixUnitaire.value_or(Montant()), q, l.quantiteRestante() - q});
    }
    return r;
}

// ---------------------------------------------------------------- new consignation

PanierConsignation::PanierConsignation(QList<StockProduit> produits, QString modeStock)
    : produits_(std::move(produits)), modeStock_(std::move(modeStock)) {}

QList<StockProduit> PanierConsignation::produitsFiltres() const {
    if (recherche.isEmpty()) return produits_;
    QList<StockProduit> r;
    const QString cherche = recherche.toLower();
    for (const StockProduit& p : produits_)
        if (p.nom.toLower().contains(cherche)) r.append(p);
    return r;
}

Quantite PanierConsignation::stockAffiche(const StockProduit& p) const {
    // In the physique mode reserved stock is counted too: 10 current and 4 reserved show 14, while
    // another mode shows 10.
    return modeStock_ == u"physique" ? p.stockActuel + p.stockReserve : p.stockActuel;
}

void PanierConsignation::selectionner(qint64 produitId) {
    for (const StockProduit& p : produits_)
        if (p.id == produitId) selection = p;
    // Each choice starts again from one, so a quantity typed for the previous product is not
    // carried over.
    texteQuantite = QStringLiteral("1");
}

PanierConsignation::Ajout PanierConsignation::ajouterSelection() {
    // Both refusals return before anything changes, so the selection and its text stay for the
    // user to correct.
    if (!selection) return Ajout::sansSelection;
    const Quantite q = consignations::lireSaisie(texteQuantite);
    if (q <= Quantite()) return Ajout::quantiteInvalide;
    bool trouve = false;
    for (Ligne& l : lignes)
        if (l.produit.id == selection->id) {
            // A product has one line at most: adding 2 to a line of 3 gives 5, and the line's text
            // is rewritten to match.
            l.quantite += q;
            l.texte = consignations::texteSaisie(l.quantite);
            trouve = true;
        }
    if (!trouve) lignes.append({*selection, q, consignations::texteSaisie(q)});
    selection.reset();
    texteQuantite = QStringLiteral("1");
    return Ajout::ajoute;
}

bool PanierConsignation::changerQuantite(qint64 produitId, const QString& texte) {
    const Quantite q = consignations::lireSaisie(texte);
    for (Ligne& l : lignes)
        if (l.produit.id == produitId) {
            // The text is kept even when refused, while the quantity stays at its last accepted
            // value.
            l.texte = texte;
            if (q <= Quantite()) return false;
            l.quantite = q;
            return true;
        }
    return false;
}

void PanierConsignation::retirer(qint64 produitId) {
    lignes.removeIf([produitId](const Ligne& l) { return l.produit.id == produitId; });
}

QList<LigneConsignation> PanierConsignation::lignesService() const {
    QList<LigneConsignation> r;
    for (const Ligne& l : lignes) r.append({l.produit.id, l.produit.pvStandard, l.quantite});
    return r;
}

// ---------------------------------------------------------------- exchange

EchangeConsignation::EchangeConsignation(AvoirBoissonConsignation c)
    : consignation(std::move(c)), offertes_(lignesOffertes(consignation)) {
    // The offered lines were computed from the member, since the parameter has already been moved
    // from; consignation must stay declared before offertes_. Texts are prefilled with the rest,
    // but no line is ticked yet.
    for (const AvoirBoisson& l : offertes_) textesDonnes.insert(l.id, consignations::texteSaisie(l.quantiteRestante()));
}

void EchangeConsignation::cocher(qint64 ligneId, bool coche) {
    // Unticking leaves the text alone; ticking again puts the full rest back over it. An id
    // outside the offered lines is ignored.
    if (!coche) return void(donnes_.remove(ligneId));
    for (const AvoirBoisson& l : offertes_)
        if (l.id == ligneId) {
            donnes_.insert(ligneId);
            textesDonnes[ligneId] = consignations::texteSaisie(l.quantiteRestante());
        }
}

Quantite EchangeConsignation::quantiteDonnee(const AvoirBoisson& l) const {
    // An unticked line counts as zero whatever its text says; a ticked one is held between zero
    // and its rest.
    if (!donnes_.contains(l.id)) return Quantite();
    Quantite q = consignations::lireSaisie(textesDonnes.value(l.id));
    if (q < Quantite()) return Quantite();
    return q > l.quantiteRestante() ? l.quantiteRestante() : q;
}

Montant EchangeConsignation::valeurDonnee() const {
    Montant v;
    for (const AvoirBoisson& l : offertes_) v += l.prixUnitaire.value_or(Montant()) * quantiteDonnee(l);
    return v;
}

Montant EchangeConsignation::valeurRecue() const {
    Montant v;
    for (const Recu& r : recus)
        if (r.quantite() > Quantite()) v += r.produit.pvStandard * r.quantite();
    return v;
}

Montant EchangeConsignation::especes() const {
    // Cash is what the other two modes leave: a difference of 5000 with 3000 mobile and 500 by
    // card gives 1500. If they exceed the difference, cash is zero rather than negative.
    const Montant reste = difference().abs() - Montant::lireChiffres(texteMobile) - Montant::lireChiffres(texteCarte);
    return reste < Montant() ? Montant() : reste;
}

ReglementEchange EchangeConsignation::reglementSaisi() const {
    ReglementEchange r;
    for (const auto& [mode, m] : {std::pair(QStringLiteral("especes"), especes()),
                                  std::pair(QStringLiteral("mobile"), Montant::lireChiffres(texteMobile)),
                                  std::pair(QStringLiteral("carte"), Montant::lireChiffres(texteCarte))})
        if (m > Montant()) r.append({mode, m});
    return r;
}

bool EchangeConsignation::peutConfirmer() const {
    bool donne = false, recu = false;
    for (const AvoirBoisson& l : offertes_) donne = donne || quantiteDonnee(l) > Quantite();
    for (const Recu& r : recus) recu = recu || r.quantite() > Quantite();
    return donne && recu;
}

EchangeConsignation::Validation EchangeConsignation::valider(QuantitesParLigne& quantites, ReglementEchange& reglement,
                                                             bool& enAvoir) const {
    // The quantities are refilled before the checks, so they change even when validation fails.
    quantites.clear();
    for (const AvoirBoisson& l : offertes_)
        if (quantiteDonnee(l) > Quantite()) quantites.append({l.id, quantiteDonnee(l)});
    if (!peutConfirmer()) return Validation::produitsManquants;
    const Montant d = difference();
    // A credit applies only when the client gives more than is received: 8000 given against 5000
    // received is a difference of -3000. No payment is then collected or checked.
    enAvoir = d < Montant() && faireAvoir;
    reglement = d.estNul() || enAvoir ? ReglementEchange() : reglementSaisi();
    if (!d.estNul() && !enAvoir) {
        Montant regle;
        for (const auto& e : reglement) regle += e.second;
        // The sign is ignored, since money may go either way. Cash covers any shortfall, so this
        // catches mobile and card overshooting by more than the tolerance: 6000 typed for 5000 is
        // refused.
        if ((d.abs() - regle).abs() > Montant::centimes(50)) return Validation::montantIncorrect;
    }
    return Validation::ok;
}

QList<LigneConsignation> EchangeConsignation::lignesRecuesService() const {
    QList<LigneConsignation> r;
    for (const Recu& x : recus) r.append({x.produit.id, x.produit.pvStandard, x.quantite()});
    return r;
}

EchangeResultat EchangeConsignation::resultat(const ResultatEchangeBoisson& r,
                                              const ReglementEchange& reglement) const {
    EchangeResultat e;
    // Identifier, values and credit number come from the service's answer, while the lines are
    // rebuilt from the current entries; these must not change between valider and this call.
    e.id = r.id;
    e.valeurRecue = r.valeurRecue;
    e.difference = r.difference;
    e.reglement = reglement;
    e.avoirNumero = r.avoirNumero;
    for (const AvoirBoisson& l : offertes_)
        if (quantiteDonnee(l) > Quantite())
            e.lignesDonnees.append({l.boissonNom, l.prixUnitaire.value_or(Montant()), quantiteDonnee(l)});
    for (const Recu& x : recus)
        if (x.quantite() > Quantite()) e.lignesRecues.append({x.produit.nom, x.produit.pvStandard, x.quantite()});
    return e;
}

}  // namespace avoirsboissons

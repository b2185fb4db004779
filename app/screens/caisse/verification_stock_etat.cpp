/*
 * Holds what is typed in a stock verification and derives the figures, the checks and the data to
 * save from it. Counts stay as text and are parsed at each use, so gaps, rows and totals follow
 * the latest input with nothing to refresh. The gaps go from stockTheorique and compteLu through
 * lignes to ecartTotal. refus and saisie read the same rows; saisie does not run the checks
 * itself, so refus has to be asked first.
 */
#include "screens/caisse/verification_stock_etat.h"

#include "core/utils/formatters.h"
#include "screens/shared/formats_correction.h"

#include <utility>

using namespace correctionecran;

// The old gaps are summed per product, so several lines for one product add up. They must be in
// place before any theoretical stock is asked for.
VerificationStockEtat::VerificationStockEtat(EntreesCorrection e) : e_(std::move(e)) {
    for (const CorrectionStockLigne& l : e_.lignesExistantes) ancienEcart_[l.boisson_id] += l.ecart();
    if (e_.correctionExistante) {
        const CorrectionStock& c = *e_.correctionExistante;
        dateArret = c.created_at;
        jourConcerne = c.jour_concerne.value_or(c.created_at.date());
        // An incoming cashier recorded as the outgoing one is not offered: the choice starts empty.
        choisirEntrant(c.entrant_id);
        // Only lines with a count whose product is still in the list are put back as typed text;
        // other products start uncounted.
        for (const CorrectionStockLigne& l : e_.lignesExistantes)
            if (l.stock_reel)
                for (const StockProduit& p : e_.produits)
                    if (p.id == l.boisson_id) comptes_[p.id] = texteSaisie(*l.stock_reel);
    } else {
        dateArret = e_.horloge.maintenant();
        jourConcerne = e_.horloge.aujourdhui();
    }
}

QString VerificationStockEtat::titre() const {
    return e_.correctionExistante ? QStringLiteral("Modifier la correction du stock")
                                  : QStringLiteral("Nouvelle correction du stock");
}

// Current stock already includes the pending correction's gap, so it is taken out. With 10 held
// and 8 counted, the gap is -2 and the stock now 8: 8 - (-2) gives back 10. A product without an
// old gap subtracts zero.
Quantite VerificationStockEtat::stockTheorique(const StockProduit& p) const {
    return p.stockActuel - ancienEcart_.value(p.id);
}

std::optional<Quantite> VerificationStockEtat::compteLu(qint64 produitId) const {
    return lireQuantite(comptes_.value(produitId));
}

std::optional<Quantite> VerificationStockEtat::ecart(const StockProduit& p) const {
    const std::optional<Quantite> c = compteLu(p.id);
    if (!c) return std::nullopt;
    return *c - stockTheorique(p);
}

// Products whose text gives no quantity are left out rather than counted as zero, which would turn
// every unchecked product into a shortage.
QList<CorrectionStockLigne> VerificationStockEtat::lignes() const {
    QList<CorrectionStockLigne> lignes;
    for (const StockProduit& p : e_.produits) {
        const std::optional<Quantite> compte = compteLu(p.id);
        if (!compte) continue;
        CorrectionStockLigne l;
        l.boisson_id = p.id;
        l.nom_produit_cache = p.nom;
        l.stock_theorique = stockTheorique(p);
        l.stock_reel = *compte;
        l.prix_vente = p.pvStandard;
        lignes << l;
    }
    return lignes;
}

Montant VerificationStockEtat::ecartTotal() const {
    Montant total;
    for (const CorrectionStockLigne& l : lignes()) total += l.valeurEcart();
    return total;
}

// The word follows the sign of the total: -1500 gives "Manque", 0 "Écart" and +300 "Surplus".
// Shortages and surpluses offset each other, so "Écart" can also hide opposite gaps of equal
// value.
QString VerificationStockEtat::texteTotal() const {
    const Montant t = ecartTotal();
    const QString genre = t.estNegatif() ? QStringLiteral("Manque")
                          : t.estNul()   ? QStringLiteral("Écart")
                                         : QStringLiteral("Surplus");
    return genre + QStringLiteral(" : ") + nf(t, true);
}

QString VerificationStockEtat::texteEcart(const StockProduit& p) const {
    const std::optional<Quantite> d = ecart(p);
    return d ? ecartQ(*d) : QStringLiteral("—");
}

// Every product gets an entry. The fallback applies only when no quantity can be read, so an
// initial stock read as zero stays zero.
QHash<qint64, Quantite> VerificationStockEtat::stockInitialManuel() const {
    QHash<qint64, Quantite> m;
    for (const StockProduit& p : e_.produits)
        m.insert(p.id, lireQuantite(initiaux_.value(p.id)).value_or(stockTheorique(p)));
    return m;
}

QHash<qint64, Quantite> VerificationStockEtat::stockConsigneInitialManuel() const {
    QHash<qint64, Quantite> m;
    for (const StockProduit& p : e_.produits)
        m.insert(p.id, lireQuantite(consignesInitiaux_.value(p.id)).value_or(p.stockReserve));
    return m;
}

// Only blank texts are filled, spaces included. A count already typed stays, even one that can't
// be read.
void VerificationStockEtat::toutConforme() {
    for (const StockProduit& p : e_.produits)
        if (comptes_.value(p.id).trimmed().isEmpty()) comptes_[p.id] = texteSaisie(stockTheorique(p));
    erreur.clear();
}

bool VerificationStockEtat::visible(const StockProduit& p) const {
    return recherche_.isEmpty() || p.nom.toLower().contains(recherche_.toLower());
}

QList<Utilisateur> VerificationStockEtat::entrantsProposes() const {
    QList<Utilisateur> r;
    for (const Utilisateur& u : e_.caissiers)
        if (!e_.sortantId || u.id != *e_.sortantId) r << u;
    return r;
}

// The old choice is dropped first, so an id that is unknown or belongs to the outgoing cashier
// leaves nobody chosen.
void VerificationStockEtat::choisirEntrant(std::optional<qint64> id) {
    entrant_.reset();
    if (!id) return;
    for (const Utilisateur& u : entrantsProposes())
        if (u.id == *id) entrant_ = u;
}

std::optional<QString> VerificationStockEtat::refus() const {
    if (e_.produits.isEmpty()) return QStringLiteral("Aucun produit à vérifier dans cette caisse.");
    if (lignes().isEmpty())
        return QStringLiteral(
            "Aucune quantité comptée : saisissez le stock compté des produits, ou touchez « Tout est conforme » si les "
            "quantités affichées sont justes.");
    // A shelf never holds less than nothing: a negative count would charge a shortage that is not there.
    for (const StockProduit& p : e_.produits) {
        const std::optional<Quantite> compte = compteLu(p.id);
        if (compte && *compte < Quantite())
            return QStringLiteral("Quantité invalide pour \"%1\" : le stock compté ne peut pas être négatif.")
                .arg(p.nom);
    }
    // The stop must be strictly later than the last verification; the same instant is refused.
    // Without an earlier verification this check is skipped.
    if (e_.dateDerniereVerification && !(dateArret > *e_.dateDerniereVerification))
        return QStringLiteral("La date d'arrêt doit être postérieure à la dernière vérification (%1)")
            .arg(Formatters::dateHeure(*e_.dateDerniereVerification));
    if (dateArret > e_.horloge.maintenant()) return QStringLiteral("La date d'arrêt ne peut pas être dans le futur");
    // An administrator working alone has no hand-over, so the checks on the incoming cashier don't
    // apply.
    if (e_.adminSeul) return std::nullopt;
    if (entrantsProposes().isEmpty()) return QStringLiteral("Aucun autre caissier disponible pour l'entrant");
    if (!entrant_) return QStringLiteral("Sélectionnez le caissier entrant");
    return std::nullopt;
}

// The incoming cashier comes from the arguments and not from entrant_, so the caller decides which
// identity is sent.
SaisieCorrection VerificationStockEtat::saisie(std::optional<qint64> entrantId, const QString& entrantTexte) const {
    SaisieCorrection s;
    s.caisseId = e_.caisseId;
    s.caisseTexte = e_.caisseTexte;
    s.dateArret = dateArret;
    s.entrantId = entrantId;
    s.entrantTexte = entrantTexte;
    s.jourConcerne = jourConcerne;
    s.lignes = lignes();
    s.sortantId = e_.sortantId;
    s.sortantTexte = e_.sortantTexte;
    // Initial stocks are sent for a first verification only; otherwise both fields keep their
    // default.
    if (e_.premiereVerification) {
        s.stockInitial = stockInitialManuel();
        s.stockConsigneInitial = stockConsigneInitialManuel();
    }
    s.typeLancement = e_.adminSeul ? QStringLiteral("admin_seul") : QStringLiteral("double_caissier");
    return s;
}

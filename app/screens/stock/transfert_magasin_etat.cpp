/*
 * Holds the state of a transfer being prepared from the store's stock, and answers each action
 * with an optional alert and the field to focus, leaving display to the caller. Products enter the
 * basket through a selection and a typed quantity, or one unit at a time by scanning in direct
 * mode. Each basket line has a quantity and, under the same product id, the text of its field,
 * which may differ while the user types and is brought back in line when the field is left. The
 * last functions give the transfer history its page count, cancel rule and texts.
 */
#include "screens/stock/transfert_magasin_etat.h"

#include "core/utils/formatters.h"
#include "platform/dates_stockage.h"
#include "screens/shared/widgets/dialogues_stock.h"
#include "screens/shared/stock_regles.h"
#include "services/commun/session_utilisateur.h"

#include <algorithm>

using stockecran::fmtQ;

namespace operationsstock {

// Unreadable text becomes zero, so callers reject it with the same "above zero" test as a typed 0.
Quantite lireQuantite(const QString& texte) { return lireQuantiteSaisie(texte).value_or(Quantite()); }

bool nomCorrespond(const QString& nom, const QString& recherche) {
    const QString r = recherche.trimmed().toLower();
    return r.isEmpty() || nom.toLower().contains(r);
}

// Exact match, first product wins. An empty code would find a product without a barcode, so
// scanner() stops before calling. The pointer leads into the given list and lasts only as long as
// its elements.
const StockProduit* parCodeBarre(const QList<StockProduit>& produits, const QString& code) {
    for (const StockProduit& p : produits)
        if (p.codeBarre == code) return &p;
    return nullptr;
}

Alerte produitIntrouvable(const QString& code) {
    return {QStringLiteral("Produit introuvable"), QStringLiteral("Code barre \"%1\" non reconnu").arg(code)};
}

// Looks at characters, not at the form of the number: an empty text and "1,.5" pass too, and
// reading the value is left to lireQuantite().
bool caracteresQuantite(const QString& texte) {
    return std::all_of(texte.begin(), texte.end(), [](QChar c) { return c.isDigit() || c == u'.' || c == u','; });
}

bool peutAnnuler(const SessionUtilisateur& session, std::optional<qint64> createur) {
    if (session.estGerantOuAdmin()) return true;
    const std::optional<qint64> moi = session.userId();
    // Both ids must be known: a record without a creator is not open to an ordinary user, even one
    // whose own id is missing.
    return moi && createur && *moi == *createur;
}

// The selection is an id looked up at each call; an id no longer in the list gives null, just like
// no selection.
const StockProduit* SaisieProduit::produitSelectionne() const {
    if (!selection_) return nullptr;
    for (const StockProduit& p : produits_)
        if (p.id == *selection_) return &p;
    return nullptr;
}

void SaisieProduit::selectionner(qint64 produitId) {
    selection_ = produitId;
    // Back to 1, so that a quantity typed for the previous product does not carry over.
    texteQuantite = QStringLiteral("1");
}

}  // namespace operationsstock

using operationsstock::Alerte;
using operationsstock::Focus;
using operationsstock::Reponse;

TransfertEtat::TransfertEtat(QList<StockProduit> produits, QDateTime maintenant)
    : SaisieProduit(std::move(produits)), dateTransfert(std::move(maintenant)) {}

// Basket quantities are not deducted here: a product stays listed even when its whole store stock
// is in the basket.
QList<StockProduit> TransfertEtat::produitsFiltres() const {
    QList<StockProduit> out;
    for (const StockProduit& p : produits())
        if (p.stockMagasin > Quantite() && operationsstock::nomCorrespond(p.nom, recherche)) out.append(p);
    return out;
}

// The pointer leads into the basket and must not be kept across an addition or a removal.
LignePanierTransfert* TransfertEtat::ligne(qint64 produitId) {
    for (LignePanierTransfert& l : panier_)
        if (l.produit.id == produitId) return &l;
    return nullptr;
}

Quantite TransfertEtat::dejaAuPanier(qint64 produitId) const {
    Quantite s;
    for (const LignePanierTransfert& l : panier_)
        if (l.produit.id == produitId) s += l.quantite;
    return s;
}

Quantite TransfertEtat::totalUnites() const {
    Quantite s;
    for (const LignePanierTransfert& l : panier_) s += l.quantite;
    return s;
}

// Keeps one line per product by adding to the existing one, and rewrites the field text with it.
// It does not look at the stock: both callers compare with what is left first.
void TransfertEtat::ajouterAuPanier(const StockProduit& p, Quantite q) {
    if (LignePanierTransfert* l = ligne(p.id)) {
        l->quantite += q;
        textes_[p.id] = fmtQ(l->quantite);
        return;
    }
    panier_.append({p, q});
    textes_[p.id] = fmtQ(q);
}

Reponse TransfertEtat::ajouterLigne() {
    const StockProduit* p = produitSelectionne();
    if (!p) return {};
    const Quantite q = operationsstock::lireQuantite(texteQuantite);
    if (!(q > Quantite())) return {Alerte{QStringLiteral("Quantité invalide"), QStringLiteral("Quantité invalide")}};
    // What the basket already holds counts against the stock: with 10 in store and 4 in the
    // basket, 7 is refused, while 6 is accepted and brings the line to 10. A refusal leaves the
    // selection and the typed text in place.
    const Quantite dispo = p->stockMagasin - dejaAuPanier(p->id);
    if (q > dispo)
        return {Alerte{
            QStringLiteral("Stock insuffisant"),
            QStringLiteral("Quantité demandée (%1) dépasse le disponible magasin (%2)").arg(fmtQ(q), fmtQ(dispo))}};
    ajouterAuPanier(*p, q);
    oublierSelection();
    texteQuantite = QStringLiteral("1");
    return {std::nullopt, Focus::codeBarre};
}

Reponse TransfertEtat::scanner(const QString& texte) {
    const QString code = texte.trimmed();
    if (code.isEmpty()) return {};
    const StockProduit* p = operationsstock::parCodeBarre(produits(), code);
    if (!p) return {operationsstock::produitIntrouvable(code), Focus::codeBarre};
    if (modeDirect) return ajouterDirect(p->id);
    selectionner(p->id);
    return {std::nullopt, Focus::quantite};
}

Reponse TransfertEtat::ajouterDirect(qint64 produitId) {
    const auto it = std::find_if(produits().cbegin(), produits().cend(),
                                 [produitId](const StockProduit& p) { return p.id == produitId; });
    if (it == produits().cend()) return {};
    const Quantite un = Quantite::entiere(1);
    // A whole unit must remain: with 1.5 in store and 1 in the basket, the 0.5 left is refused.
    // Either way the focus returns to the barcode for the next scan.
    if (it->stockMagasin - dejaAuPanier(produitId) >= un) {
        ajouterAuPanier(*it, un);
        return {std::nullopt, Focus::codeBarre};
    }
    return {Alerte{QStringLiteral("Stock insuffisant"),
                   QStringLiteral("Quantité disponible en magasin insuffisante pour \"%1\"").arg(it->nom)},
            Focus::codeBarre};
}

void TransfertEtat::moins(qint64 produitId) {
    LignePanierTransfert* l = ligne(produitId);
    const Quantite un = Quantite::entiere(1);
    // Steps down only from above 1, so the result stays above zero: 1.5 becomes 0.5, but 1 stays
    // 1. Removing a line is left to supprimer().
    if (!l || !(l->quantite > un)) return;
    l->quantite -= un;
    textes_[produitId] = fmtQ(l->quantite);
}

void TransfertEtat::plus(qint64 produitId) {
    // Goes through setPanierQte() to be capped: with 10 in store, 9.5 becomes 10 and 10 stays 10.
    if (const LignePanierTransfert* l = ligne(produitId)) setPanierQte(produitId, l->quantite + Quantite::entiere(1));
}

// Follows the typing: the text is kept as typed, and the quantity changes only when the text reads
// above zero. Clearing the field therefore keeps the last quantity. The cap waits for
// quitterLigne(), so the text is not rewritten under the user's fingers.
void TransfertEtat::saisirLigne(qint64 produitId, const QString& texte) {
    LignePanierTransfert* l = ligne(produitId);
    if (!l) return;
    textes_[produitId] = texte;
    const Quantite q = operationsstock::lireQuantite(texte);
    if (q > Quantite()) l->quantite = q;
}

void TransfertEtat::quitterLigne(qint64 produitId) {
    LignePanierTransfert* l = ligne(produitId);
    if (!l) return;
    // Settles the field on leaving it: with 10 in store, "12" becomes 10, while an empty text or
    // "0" gives way to the line's last quantity.
    const Quantite q = operationsstock::lireQuantite(textes_.value(produitId));
    if (q > Quantite())
        setPanierQte(produitId, q);
    else
        textes_[produitId] = fmtQ(l->quantite);
}

void TransfertEtat::setPanierQte(qint64 produitId, Quantite q) {
    LignePanierTransfert* l = ligne(produitId);
    if (!l || !(q > Quantite())) return;
    // A negative store stock would put the upper bound below the lower one, which std::clamp does
    // not allow.
    const Quantite plafond = std::max(Quantite(), l->produit.stockMagasin);
    l->quantite = std::clamp(q, Quantite(), plafond);
    textes_[produitId] = fmtQ(l->quantite);
}

void TransfertEtat::supprimer(qint64 produitId) {
    panier_.removeIf([produitId](const LignePanierTransfert& l) { return l.produit.id == produitId; });
    // The text goes with its line, so none is left for a product outside the basket.
    textes_.remove(produitId);
}

QString TransfertEtat::piedCompte() const {
    const qsizetype n = panier_.size();
    // French plural: 0 and 1 stay singular, 2 and more take the "s".
    return QStringLiteral("%1 article%2 à transférer").arg(n).arg(n >= 2 ? QStringLiteral("s") : QString());
}

QString TransfertEtat::piedTotal() const {
    if (panier_.isEmpty()) return {};
    const Quantite t = totalUnites();
    // Quantities can be fractional, so the "s" appears for anything above 1, 1.5 included.
    return QStringLiteral("%1 unité%2 au total")
        .arg(fmtQ(t))
        .arg(t > Quantite::entiere(1) ? QStringLiteral("s") : QString());
}

std::optional<Alerte> TransfertEtat::verifierAvantEnvoi() const {
    if (panier_.isEmpty()) return Alerte{QStringLiteral("Liste vide"), QStringLiteral("Aucun produit dans la liste")};
    return std::nullopt;
}

QList<LigneTransfert> TransfertEtat::lignesService() const {
    QList<LigneTransfert> out;
    for (const LignePanierTransfert& l : panier_) out.append({l.produit.id, l.quantite});
    return out;
}

// Passes on the day alone; the time held in dateTransfert is left out.
QString TransfertEtat::jourEnvoye() const { return datesstockage::jour(dateTransfert.date()); }

namespace historiquetransferts {

// Rounds up, so one transfer more than a full page opens a second one. An empty history still
// counts one page.
int totalPages(int total) { return total <= 0 ? 1 : (total + kParPage - 1) / kParPage; }

bool peutAnnuler(const Transfert& t, const SessionUtilisateur& session) {
    // A cancelled transfer cannot be cancelled again, whoever asks.
    return !t.estAnnule() && operationsstock::peutAnnuler(session, t.creePar);
}

QString piedTotal(int total) { return QStringLiteral("%1 transfert(s)").arg(total); }

QString resumeCarte(const Transfert& t) {
    return QStringLiteral("%1 produit(s) — %2 unité(s)").arg(t.nbProduits).arg(texteQuantite(t.totalQuantite));
}

}  // namespace historiquetransferts

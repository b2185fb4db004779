/*
 * Holds the state behind three supplier forms, without any widget: the purchase-order entry, the
 * reception of an order and the direct order. Reception keeps the field texts and reads them again
 * at each question, while the two others turn a typed quantity into a value as it comes in. Lines
 * are addressed by index in the two entry forms and by stored line id in the reception. Each form
 * ends in methods that build what is to be recorded, and nothing here writes to the database.
 * Unreadable quantities and crate counts become zero, so each form decides what zero means for it.
 */
#include "screens/fournisseurs/commandes_etat.h"

#include "core/utils/formatters.h"
#include "platform/dates_stockage.h"

#include <QRegularExpression>

#include <algorithm>

namespace commandesetat {

// Pads to at least six digits: 42 gives BC-000042, and a longer id keeps all its digits.
QString numeroBC(qint64 id) { return QStringLiteral("BC-%1").arg(id, 6, 10, QLatin1Char('0')); }

Quantite lireQuantite(const QString& texte) { return lireQuantiteSaisie(texte).value_or(Quantite()); }

QString texteDecimal(const Quantite& q) { return q.estEntiere() ? QString::number(q.enMilliemes() / 1000) : q.texte(); }

// Accepts one to nine digits once trimmed, so the largest value, 999999999, still fits an int. A
// sign, a decimal or an empty text gives 0.
int lireEntier(const QString& texte) {
    static const QRegularExpression chiffres(QStringLiteral("^\\d{1,9}$"));
    const QString t = texte.trimmed();
    return chiffres.match(t).hasMatch() ? t.toInt() : 0;
}

QString nomCourtEmballage(const QString& nom) {
    QString n = nom;
    n.replace(QStringLiteral("Emballage"), QStringLiteral("Emb"));
    n.replace(QStringLiteral("emballage"), QStringLiteral("Emb"));
    return n;
}

// Paying the exact total or more counts as cash, and so does a zero total with nothing paid. One
// unit short makes it credit.
QString modePaiementPour(Montant total, Montant paye) {
    return paye >= total ? QStringLiteral("cash") : QStringLiteral("credit");
}

// --- Purchase-order entry

SaisieCommande::SaisieCommande(QList<StockProduit> produits, QDate jour)
    : dateCommande(jour), produits_(std::move(produits)) {
    ajouterLigne();
}

void SaisieCommande::ajouterLigne() {
    // A line must point to a product, so an empty catalogue leaves the entry without lines, even
    // after a reset or a removal.
    if (produits_.isEmpty()) return;
    lignes_.append({produits_.first().id, Quantite()});
}

void SaisieCommande::supprimerLigne(int index) {
    if (index < 0 || index >= lignes_.size()) return;
    lignes_.removeAt(index);
    // Removing the last line puts a blank one back, so the form keeps a line to fill while there
    // are products.
    if (lignes_.isEmpty()) ajouterLigne();
}

void SaisieCommande::definirProduit(int index, qint64 produitId) {
    if (index >= 0 && index < lignes_.size()) lignes_[index].produitId = produitId;
}

// Unreadable text sets the line to zero, which leaves it out of the order; the direct order keeps
// the previous quantity instead.
void SaisieCommande::definirQuantite(int index, const QString& texte) {
    if (index < 0 || index >= lignes_.size()) return;
    lignes_[index].quantite = lireQuantite(texte);
}

// Lines left at zero are skipped. Two lines for the same product are not merged, and no price is
// given at this stage.
QList<LigneCommande> SaisieCommande::lignesAEnvoyer() const {
    QList<LigneCommande> out;
    for (const Ligne& l : lignes_)
        if (l.quantite > Quantite()) out.append({l.produitId, l.quantite, Montant()});
    return out;
}

void SaisieCommande::reinitialiser(QDate jour) {
    lignes_.clear();
    notes.clear();
    fournisseurId.reset();
    dateCommande = jour;
    ajouterLigne();
}

// --- Reception

Reception::Reception(StockAppro appro, QDate jourOuverture) : jour(jourOuverture), appro_(std::move(appro)) {
    // Texts are keyed by line id, not by product, so two lines of one product keep separate
    // fields.
    for (const StockApproLigne& l : appro_.lignes) {
        textesQuantite.insert(l.id, texteDecimal(l.quantite));
        // A line ordered without a price offers what the product costs today, at the field's count: an
        // empty price would be received as 0 and set the product's cost to 0.
        const Montant prix =
            l.prixUnitaire > Montant() ? l.prixUnitaire : conditionnement::prixOffert(l.produitPrixAchat, l.parCasier);
        textesPrix.insert(l.id,
                          prix > Montant() ? Formatters::nombre(Montant::unites(prix.enCentimes() / 100)) : QString());
    }
}

QList<qint64> Reception::idsLignes() const {
    QList<qint64> ids;
    for (const StockApproLigne& l : appro_.lignes) ids.append(l.id);
    return ids;
}

// Replaces the list but keeps the counts already typed for crates seen before. A text whose crate
// has left the list is no longer read, since rendu() looks the crate up first.
void Reception::definirEmballages(QList<EmballageReception> emballages) {
    emballages_ = std::move(emballages);
    for (const EmballageReception& e : emballages_)
        if (!textesRendus.contains(e.id)) textesRendus.insert(e.id, QStringLiteral("0"));
}

QList<EmballageReception> Reception::emballagesAffiches() const {
    if (tous) return emballages_;
    QList<EmballageReception> out;
    for (const EmballageReception& e : emballages_)
        if (e.dansCommande) out.append(e);
    return out;
}

QString Reception::texteAucunEmballage() const {
    return tous ? QStringLiteral("Aucun emballage en stock magasin")
                : QStringLiteral("Aucun emballage lié à cette commande");
}

Quantite Reception::quantite(qint64 ligneId) const { return lireQuantite(textesQuantite.value(ligneId)); }

Montant Reception::prix(qint64 ligneId) const { return Montant::lireChiffres(textesPrix.value(ligneId)); }

Montant Reception::total() const {
    Montant t;
    for (const StockApproLigne& l : appro_.lignes) t += montant(l.id);
    return t;
}

int Reception::rendu(qint64 emballageId) const {
    for (const EmballageReception& e : emballages_) {
        if (e.id != emballageId) continue;
        // Only whole crates can go back: a stock of 7.5 gives 7. A negative stock is raised to 0,
        // because std::clamp needs its upper bound not to be below the lower one.
        const int stock = int(std::max<int64_t>(0, e.qteMagasin.enMilliemes() / 1000));
        // A count above the stock is cut down to it: 12 typed with 7 in stock gives 7.
        return std::clamp(lireEntier(textesRendus.value(emballageId)), 0, stock);
    }
    return 0;
}

Quantite Reception::restera(qint64 emballageId) const {
    for (const EmballageReception& e : emballages_)
        if (e.id == emballageId) return e.qteMagasin - Quantite::entiere(rendu(emballageId));
    return Quantite();
}

// Gives either the complete reception or the first reason to refuse it, so a partly built one
// never gets out.
std::variant<Reception::Refus, Reception::Envoi> Reception::envoi(const QDateTime& maintenant) const {
    Envoi e;
    // Joins the chosen day with the current time of day, so a reception entered for an earlier day
    // still has an hour.
    e.moment = QDateTime(jour, maintenant.time()).toString(datesstockage::kInstant);
    for (const StockApproLigne& l : appro_.lignes) {
        const Quantite q = quantite(l.id);
        if (q < Quantite()) {
            return Refus{QStringLiteral("La quantité reçue de « %1 » est négative : corrigez-la avant de confirmer.")
                             .arg(l.produitNom)};
        }
        // A zero quantity is sent too: it says that nothing of this line arrived.
        e.lignes.append({l.id, q, prix(l.id)});
    }
    // Goes through the whole crate list, not just the displayed one, so a count typed while all
    // crates were shown still goes out after the display is narrowed.
    for (const EmballageReception& r : emballages_) {
        const int n = rendu(r.id);
        if (n > 0) e.rendus.append({r.id, Quantite::entiere(n)});
    }
    return e;
}

// --- Direct order

namespace {

QList<Emballage> casiersLivrables(const QList<Emballage>& tous) {
    QList<Emballage> out;
    for (const Emballage& e : tous)
        if (e.actif && e.type == QLatin1String("emballage") && e.livrable) out.append(e);
    std::stable_sort(out.begin(), out.end(), [](const Emballage& a, const Emballage& b) { return a.nom < b.nom; });
    return out;
}

}  // namespace

CommandeDirecte::CommandeDirecte(QList<StockProduit> produits, QList<Emballage> emballages, QDateTime maintenant)
    : dateOperation(maintenant.date()), produits_(std::move(produits)), emballages_(casiersLivrables(emballages)) {
    // Gives each crate an entry at the start; reinitialiser() resets the existing entries and adds
    // none.
    for (const Emballage& e : emballages_) textesRendus.insert(e.id, QStringLiteral("0"));
}

// Edit mode: the basket starts from the received lines. The crate list stays empty, as
// rendusAEnvoyer() sends no crates in this mode.
CommandeDirecte::CommandeDirecte(QList<StockProduit> produits, const StockAppro& aModifier, QDateTime maintenant)
    : produits_(std::move(produits)), aModifier_(aModifier) {
    fournisseurId = aModifier.fournisseurId;
    dateOperation = aModifier.date.isValid() ? aModifier.date.date() : maintenant.date();
    if (aModifier.montantPaye > Montant()) texteMontantPaye = Formatters::nombre(aModifier.montantPaye);
    for (const StockApproLigne& l : aModifier.lignes) {
        // A product taken off the catalogue since keeps its line: leaving it out would rewrite the
        // order without it and take its goods out of stock.
        auto it = std::find_if(produits_.cbegin(), produits_.cend(),
                               [&](const StockProduit& p) { return p.id == l.boissonId; });
        StockProduit p;
        if (it != produits_.cend()) {
            p = *it;
        } else {
            // The order line supplies just the id, name and unit; without a name, the product
            // number serves as label.
            p.id = l.boissonId;
            p.nom = l.produitNom.isEmpty() ? QStringLiteral("Produit n° %1").arg(l.boissonId) : l.produitNom;
            p.unite = l.produitUnite;
        }
        // What was received, also when that was nothing.
        lignes_.append({p, l.qteRecue, l.prixUnitaire});
    }
}

std::optional<qint64> CommandeDirecte::approId() const {
    if (!aModifier_) return std::nullopt;
    return aModifier_->id;
}

QList<StockProduit> CommandeDirecte::produitsFiltres() const {
    if (recherche.isEmpty()) return produits_;
    const QString r = recherche.toLower();
    QList<StockProduit> out;
    for (const StockProduit& p : produits_)
        if (p.nom.toLower().contains(r)) out.append(p);
    return out;
}

// Sets the product that ajouter() will use and returns the texts for the quick-entry fields. The
// basket does not change yet, and a product without a price leaves that field empty.
CommandeDirecte::Prefill CommandeDirecte::selectionner(const StockProduit& p) {
    selection_ = p;
    // The field counts crates for a product sold by the crate: it offers the crate's price.
    const Montant prix = conditionnement::prixOffert(p.prixAchat, p.qteParCasier);
    return {QStringLiteral("1"), prix > Montant() ? Formatters::nombre(prix) : QString()};
}

// Needs a selected product and a quantity above zero. On refusal the selection stays, so the text
// can be corrected; on success it is cleared, so a repeated call adds nothing.
bool CommandeDirecte::ajouter(const QString& texteQuantite, const QString& textePrix) {
    if (!selection_) return false;
    const Quantite q = lireQuantite(texteQuantite);
    if (!(q > Quantite())) return false;
    const Montant p = Montant::lireSaisieCaisse(textePrix);
    const int i = indexDe(selection_->id);
    if (i >= 0) {
        // A product already in the basket gets the sum of the quantities, but the new price
        // applies to the whole line: 3 at 500 then 2 at 600 gives 5 at 600.
        lignes_[i].quantite += q;
        lignes_[i].prix = p;
    } else {
        lignes_.append({*selection_, q, p});
    }
    selection_.reset();
    return true;
}

// Reads both texts with the same functions as ajouter(), so the preview matches what would be
// added.
QString CommandeDirecte::apercu(const QString& texteQuantite, const QString& textePrix) const {
    if (!selection_) return QStringLiteral("—");
    return Formatters::fcfa(Montant::lireSaisieCaisse(textePrix) * lireQuantite(texteQuantite));
}

int CommandeDirecte::indexDe(qint64 produitId) const {
    for (int i = 0; i < lignes_.size(); ++i)
        if (lignes_[i].produit.id == produitId) return i;
    return -1;
}

void CommandeDirecte::plus(int index) {
    if (index >= 0 && index < lignes_.size()) lignes_[index].quantite += Quantite::entiere(1);
}

void CommandeDirecte::moins(int index) {
    if (index < 0 || index >= lignes_.size()) return;
    // Steps down only from above 1, so the button never brings a line to zero: 1.5 becomes 0.5,
    // and 1 stays 1. Removing a line is left to supprimer().
    if (lignes_[index].quantite > Quantite::entiere(1)) lignes_[index].quantite -= Quantite::entiere(1);
}

// A zero, negative or unreadable text is refused and the line keeps its quantity, so a field
// emptied during typing does not wipe it.
bool CommandeDirecte::definirQuantite(int index, const QString& texte) {
    if (index < 0 || index >= lignes_.size()) return false;
    const Quantite q = lireQuantite(texte);
    if (!(q > Quantite())) return false;
    lignes_[index].quantite = q;
    return true;
}

// Returns the text of the quantity actually held: leaving the field on a refused text over a 4
// brings the 4 back.
QString CommandeDirecte::quitterQuantite(int index, const QString& texte) {
    if (index < 0 || index >= lignes_.size()) return QString();
    definirQuantite(index, texte);
    return texteQuantite(lignes_[index].quantite);
}

void CommandeDirecte::definirPrix(int index, const QString& texte) {
    if (index >= 0 && index < lignes_.size()) lignes_[index].prix = Montant::lireSaisieCaisse(texte);
}

QString CommandeDirecte::quitterPrix(int index, const QString& texte) {
    if (index < 0 || index >= lignes_.size()) return QString();
    // The field shows whole FCFA: the price becomes what it shows.
    const Montant p = Montant::unites(Montant::lireSaisieCaisse(texte).arrondiUnites());
    lignes_[index].prix = p;
    return Formatters::nombre(p);
}

void CommandeDirecte::supprimer(int index) {
    if (index >= 0 && index < lignes_.size()) lignes_.removeAt(index);
}

Montant CommandeDirecte::total() const {
    Montant t;
    for (const Ligne& l : lignes_) t += l.prix * l.quantite;
    return t;
}

Montant CommandeDirecte::reste() const {
    const Montant r = total() - montantPaye();
    // Paying more than the total leaves 0 due, not a negative amount: 12000 paid on 10000 gives 0.
    return r < Montant() ? Montant() : r;
}

// Adds up the lines whose product is tied to this crate: 3 of one product and 2 of another sharing
// it give 5. Products without a crate are passed over before the optional is read.
Quantite CommandeDirecte::recuAuto(qint64 emballageId) const {
    Quantite q;
    for (const Ligne& l : lignes_)
        if (l.produit.emballageId && *l.produit.emballageId == emballageId) q += l.quantite;
    return q;
}

// Sends zero quantities as well: an edited order can hold a line of which nothing was received,
// and it must stay in the rewritten order.
QList<LigneRecue> CommandeDirecte::lignesAEnvoyer() const {
    QList<LigneRecue> out;
    for (const Ligne& l : lignes_) out.append({l.produit.id, l.quantite, l.prix});
    return out;
}

QList<EmballageRendu> CommandeDirecte::rendusAEnvoyer() const {
    QList<EmballageRendu> out;
    if (modeEdition()) return out;
    for (const Emballage& e : emballages_) {
        const int n = renduSaisi(e.id);
        if (n > 0) out.append({e.id, Quantite::entiere(n)});
    }
    return out;
}

QString CommandeDirecte::dateTexte(const QDateTime& maintenant) const {
    return QDateTime(dateOperation, maintenant.time()).toString(datesstockage::kInstant);
}

// Empties the basket, the payment and the crate counts, and returns to today and the shop. The
// supplier, the search and the product list stay as they are.
void CommandeDirecte::reinitialiser(const QDateTime& maintenant) {
    lignes_.clear();
    texteMontantPaye.clear();
    for (auto it = textesRendus.begin(); it != textesRendus.end(); ++it) it.value() = QStringLiteral("0");
    dateOperation = maintenant.date();
    destination = QStringLiteral("boutique");
}

}  // namespace commandesetat

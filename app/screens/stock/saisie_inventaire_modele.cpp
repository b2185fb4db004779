/*
 * Presents one inventory, or a shop and a warehouse inventory paired by product, as a table that
 * can be searched and sorted without moving the lines. The constructor builds entries holding line
 * indexes and two sort orders; filtrer() then walks the chosen order to fill visibles_ (row to
 * entry) and rangees_ (entry to row). Typed texts, loaded expected quantities and saves in
 * progress are kept by line id, so they survive a search or a sort. A save opens with
 * commencerEnregistrement and must be closed by terminerEnregistrement, which writes the count
 * into the line on success.
 */
#include "screens/stock/saisie_inventaire_modele.h"

#include <algorithm>
#include <numeric>

using namespace inventaires;

SaisieInventaireModele::SaisieInventaireModele(StockInventaire inventaire, std::optional<StockInventaire> magasin,
                                               QObject* parent)
    : QAbstractTableModel(parent), inventaire_(std::move(inventaire)), magasin_(std::move(magasin)) {
    // Both inventories fill the same maps, so a line id must be unique across the two. The entry
    // stays -1 until pairing, and for good on a line that gets no row.
    auto garder = [this](const StockInventaire& inv, bool m) {
        for (int i = 0; i < inv.lignes.size(); ++i) {
            const StockInventaireLigne& l = inv.lignes.at(i);
            ctrl_.insert(l.id, l.stockReel ? fmtQSaisie(*l.stockReel) : QString());
            theoriqueCharge_.insert(l.id, l.stockTheorique);
            positions_.insert(l.id, Position{m, i, -1});
        }
    };
    garder(inventaire_, false);
    if (magasin_) garder(*magasin_, true);

    // A combined count shows the shop lines whose product has a warehouse line (the last one of it).
    QHash<qint64, int> parProduit;
    if (magasin_)
        for (int j = 0; j < magasin_->lignes.size(); ++j) parProduit.insert(magasin_->lignes.at(j).boissonId, j);
    for (int i = 0; i < inventaire_.lignes.size(); ++i) {
        const StockInventaireLigne& l = inventaire_.lignes.at(i);
        Entree e;
        e.b = i;
        if (magasin_) {
            const auto j = parProduit.constFind(l.boissonId);
            if (j == parProduit.constEnd()) continue;
            e.m = *j;
        }
        // Lowered once here, so that a search only has to lower its own text.
        e.cleProduit = l.produitNom.toLower();
        e.cleCategorie = l.categorie.toLower();
        entrees_.push_back(std::move(e));
    }
    // Runs once the entries are complete, to lead from a line id back to its entry.
    for (int k = 0; k < int(entrees_.size()); ++k) {
        const Entree& e = entrees_.at(k);
        positions_[ligneB(e).id].entree = k;
        if (e.m >= 0) positions_[ligneM(e).id].entree = k;
    }
    ordreAlpha_.resize(entrees_.size());
    std::iota(ordreAlpha_.begin(), ordreAlpha_.end(), 0);
    ordreCategorie_ = ordreAlpha_;
    // Plain comparison of character codes, as the names are stored.
    std::stable_sort(ordreAlpha_.begin(), ordreAlpha_.end(),
                     [this](int a, int b) { return ligneB(entrees_[a]).produitNom < ligneB(entrees_[b]).produitNom; });
    // Sorted from the loaded order, not the alphabetical one: within a category the products stay
    // as the inventory lists them. Categories B, A, B give the order 1, 0, 2.
    std::stable_sort(ordreCategorie_.begin(), ordreCategorie_.end(),
                     [this](int a, int b) { return ligneB(entrees_[a]).categorie < ligneB(entrees_[b]).categorie; });
    // Must have its full size before filtrer(), which writes into it by entry number.
    rangees_.assign(entrees_.size(), -1);
    filtrer();
}

int SaisieInventaireModele::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(visibles_.size());
}

int SaisieInventaireModele::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Counts on the difference being the last column of its storage.
    return combine() ? ecartMagasin + 1 : ecart + 1;
}

QVariant SaisieInventaireModele::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(visibles_.size())) return {};
    // Two steps lead to the line: the row gives the entry through visibles_, and the entry gives
    // the indexes in the inventories.
    const Entree& e = entrees_.at(visibles_.at(index.row()));
    const int col = index.column();
    if (col == produit) {
        if (role == Qt::DisplayRole) return ligneB(e).produitNom;
        // A row is counted when its shop line has a stored quantity and so does its warehouse
        // line, if there is one.
        if (role == roleRangeeComptee) return ligneB(e).stockReel && (e.m < 0 || ligneM(e).stockReel);
        return {};
    }
    const StockInventaireLigne& l = col >= systemeMagasin ? ligneM(e) : ligneB(e);
    // Brings a warehouse column back to its shop equivalent, compteMagasin to compte for instance,
    // so one switch serves both storages.
    const int rubrique = col >= systemeMagasin ? col - systemeMagasin + systeme : col;
    switch (role) {
        case Qt::DisplayRole:
            if (rubrique == systeme) return fmtQSaisie(l.stockTheorique);
            // Shows the typed text, not the stored quantity, so an entry not yet confirmed stays
            // visible.
            if (rubrique == compte) return ctrl_.value(l.id);
            return apercu(l.id);
        case roleLigneId:
            return l.id;
        case roleCompte:
            return l.stockReel.has_value();
        case roleEnCours:
            return enCours_.value(l.id);
        case roleSigne: {
            const auto s = signe(l.id);
            // An empty variant tells the view that the typed text gives no sign, which differs
            // from a sign of 0.
            return s ? QVariant(*s) : QVariant();
        }
        case roleRangeeComptee:
            return ligneB(e).stockReel && (e.m < 0 || ligneM(e).stockReel);
        default:
            return {};
    }
}

QVariant SaisieInventaireModele::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case produit:
            return QStringLiteral("Produit");
        case systeme:
        case systemeMagasin:
            if (combine()) return QStringLiteral("Sys.");
            return inventaire_.origineStock == QLatin1String("magasin") ? QStringLiteral("Sys. Mag.")
                                                                        : QStringLiteral("Sys. Btq");
        case compte:
        case compteMagasin:
            return combine() ? QStringLiteral("Compté") : QStringLiteral("Qté comptée");
        case ecart:
        case ecartMagasin:
            return QStringLiteral("Écart");
        default:
            return {};
    }
}

void SaisieInventaireModele::filtrer() {
    const QString p = rechercheProduit_.trimmed().toLower(), c = rechercheCategorie_.trimmed().toLower();
    // Has to come before the clear: visibles_ still names the entries that had a row, the only
    // ones to reset.
    for (int r : visibles_) rangees_[r] = -1;
    visibles_.clear();
    // Any key other than "alpha" sorts by category. With the order 2, 0, 1 and entry 0 filtered
    // out, visibles_ becomes 2, 1 and rangees_ becomes -1, 1, 0.
    for (int k : tri_ == QLatin1String("alpha") ? ordreAlpha_ : ordreCategorie_) {
        const Entree& e = entrees_.at(k);
        if ((p.isEmpty() || e.cleProduit.contains(p)) && (c.isEmpty() || e.cleCategorie.contains(c))) {
            rangees_[k] = int(visibles_.size());
            visibles_.push_back(k);
        }
    }
}

void SaisieInventaireModele::definirRecherche(const QString& produit, const QString& categorie) {
    // Skips a needless reset, which would make the views drop their state, and stops the calls
    // that come back from the search fields.
    if (produit == rechercheProduit_ && categorie == rechercheCategorie_) return;
    beginResetModel();
    rechercheProduit_ = produit;
    rechercheCategorie_ = categorie;
    filtrer();
    endResetModel();
}

void SaisieInventaireModele::definirTri(const QString& cle) {
    if (cle == tri_) return;
    beginResetModel();
    tri_ = cle;
    filtrer();
    endResetModel();
}

QList<StockInventaireLigne> SaisieInventaireModele::lignesAffichees() const {
    QList<StockInventaireLigne> r;
    r.reserve(qsizetype(visibles_.size()));
    // In a combined count this gives the shop lines only; pairesAffichees() gives both sides.
    for (int k : visibles_) r << ligneB(entrees_.at(k));
    return r;
}

QList<Paire> SaisieInventaireModele::pairesAffichees() const {
    QList<Paire> r;
    if (!magasin_) return r;
    r.reserve(qsizetype(visibles_.size()));
    for (int k : visibles_) r << Paire{ligneB(entrees_.at(k)), ligneM(entrees_.at(k))};
    return r;
}

// Side 1 asks for the warehouse line and falls back on the shop line when the entry has none. A
// row out of range gives 0.
qint64 SaisieInventaireModele::ligneId(int rangee, int cote) const {
    if (rangee < 0 || rangee >= int(visibles_.size())) return 0;
    const Entree& e = entrees_.at(visibles_.at(rangee));
    return cote == 1 && e.m >= 0 ? ligneM(e).id : ligneB(e).id;
}

// Gives -1 alike for an unknown id, a line without an entry and a line hidden by the search.
int SaisieInventaireModele::rangeeDe(qint64 id) const {
    const auto p = positions_.constFind(id);
    return p == positions_.constEnd() || p->entree < 0 ? -1 : rangees_.at(p->entree);
}

const StockInventaireLigne* SaisieInventaireModele::ligne(qint64 id) const {
    // The cast only shares the lookup; the line is handed out as const again.
    return const_cast<SaisieInventaireModele*>(this)->ligneModifiable(id);
}

// Also finds lines that have no visible row. The stored indexes hold as long as lines are not
// added, removed or reordered after construction.
StockInventaireLigne* SaisieInventaireModele::ligneModifiable(qint64 id) {
    const auto p = positions_.constFind(id);
    if (p == positions_.constEnd()) return nullptr;
    return p->magasin ? &magasin_->lignes[p->index] : &inventaire_.lignes[p->index];
}

// Keeps the text as typed, readable or not, and emits no signal; it is read as a quantity only on
// confirmation.
void SaisieInventaireModele::saisir(qint64 id, const QString& texte) { ctrl_[id] = texte; }

QString SaisieInventaireModele::apercu(qint64 id) const {
    // Compares the typed text with the expected quantity kept at loading, so the preview needs no
    // save.
    return apercuEcart(ctrl_.value(id), theoriqueCharge_.value(id));
}

std::optional<int> SaisieInventaireModele::signe(qint64 id) const {
    return signeApercu(ctrl_.value(id), theoriqueCharge_.value(id));
}

bool SaisieInventaireModele::aDesEnregistrements() const {
    // Finished saves stay in the map as false, so the values have to be tested, not its size.
    return std::any_of(enCours_.cbegin(), enCours_.cend(), [](bool b) { return b; });
}

void SaisieInventaireModele::signalerRangee(qint64 id) {
    const int r = rangeeDe(id);
    // Refreshes the whole row, because the counted state of a row depends on both storages. A
    // hidden line has no cells to refresh.
    if (r >= 0) Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
}

std::optional<Quantite> SaisieInventaireModele::commencerEnregistrement(qint64 id) {
    const auto valeur = lireSaisie(ctrl_.value(id));
    // The second test stops a double click from sending the same line twice.
    if (!valeur || enCours_.value(id) || !positions_.contains(id)) return std::nullopt;
    // The line refuses another save until terminerEnregistrement() is called, so the caller must
    // report failures too.
    enCours_[id] = true;
    signalerRangee(id);
    return valeur;
}

void SaisieInventaireModele::terminerEnregistrement(qint64 id, const std::optional<Quantite>& ecart,
                                                    const Quantite& valeur) {
    enCours_[id] = false;
    // An empty difference means failure: the stored quantity stays as it was and the typed text
    // remains, ready to be confirmed again. On success the quantity sent is recorded, whatever the
    // field holds by now.
    if (ecart)
        if (StockInventaireLigne* l = ligneModifiable(id)) l->stockReel = valeur;
    signalerRangee(id);
    // Emitted after the line is updated, so a listener that calls pied() gets the new count.
    if (ecart) Q_EMIT comptesChanges();
}

QString SaisieInventaireModele::pied() const {
    // The totals cover all the lines of each inventory, including those hidden by the search or
    // left without a pair.
    if (!magasin_)
        return QStringLiteral("%1/%2 produit(s) saisi(s)")
            .arg(inventaire_.nbLignesSaisies())
            .arg(inventaire_.lignes.size());
    return QStringLiteral("Boutique : %1/%2 saisi(s)    Magasin : %3/%4 saisi(s)")
        .arg(inventaire_.nbLignesSaisies())
        .arg(inventaire_.lignes.size())
        .arg(magasin_->nbLignesSaisies())
        .arg(magasin_->lignes.size());
}

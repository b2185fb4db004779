/*
 * Serves the stock list to its view through index lists instead of moving products: the products
 * stay in load order, one list holds their indexes sorted by name, and another keeps those that
 * pass the filters, a row number being a position in that last list. A new load rebuilds
 * everything, a filter change rebuilds only the last list, and both run inside a model reset.
 * Selection and busy pictures are held by product id, because a row number changes meaning after a
 * filter or a load.
 */
#include "screens/stock/stock_produits_model.h"

#include "core/utils/formatters.h"
#include "core/utils/recherche.h"

#include <algorithm>
#include <set>

using stockecran::ColonneListe;

namespace modelestock {
// Stands in a cell for an empty text and for a quantity or price that is not above zero.
const QString kTiret = QStringLiteral("—");
}  // namespace modelestock

StockProduitsModel::StockProduitsModel(QObject* parent) : QAbstractTableModel(parent) {}

void StockProduitsModel::definirProduits(const QList<StockProduit>& produits, double seuilDefaut) {
    beginResetModel();
    produits_ = produits;
    seuilDefaut_ = seuilDefaut;
    // Sized to the new load; the loop fills it by position, so it needs no clearing first.
    ordre_.resize(std::size_t(produits_.size()));
    cles_.clear();
    cles_.reserve(std::size_t(produits_.size()));
    nbAlertes_ = nbRuptures_ = nbEnStock_ = 0;
    // The set drops duplicates and keeps the categories sorted, so the list built from it needs no
    // further work.
    std::set<QString> categories;
    for (qsizetype i = 0; i < produits_.size(); ++i) {
        const StockProduit& p = produits_.at(i);
        // Starts as the load order, which the stable sort below keeps between products of the same
        // name.
        ordre_[std::size_t(i)] = i;
        // Stored at the product's load position, not its sorted one: retenu() uses the same index
        // for the product and for its key.
        cles_.push_back(recherche::cle(p.nom) + QLatin1Char('\n') + recherche::cle(p.codeBarre));
        if (stockecran::estEnAlerte(p, seuilDefaut)) ++nbAlertes_;
        if (stockecran::estEnRuptureTotale(p)) ++nbRuptures_;
        if (stockecran::estEnStock(p, seuilDefaut)) ++nbEnStock_;
        if (!p.categorie.isEmpty()) categories.insert(p.categorie);
    }
    // By name, character code by character code.
    std::stable_sort(ordre_.begin(), ordre_.end(),
                     [this](qsizetype a, qsizetype b) { return produits_.at(a).nom < produits_.at(b).nom; });
    categories_ = QStringList(categories.begin(), categories.end());
    // Runs last because it reads the sorted order, the search keys and the threshold set above.
    // The filters in force before the load apply to the new products.
    filtrer();
    endResetModel();
    // Sent after the reset has ended, so a receiver that reads the counts or the rows finds the
    // new state.
    Q_EMIT comptesChanges();
}

// Unchanged filters leave early: a reset would make the view drop its current cell for nothing.
void StockProduitsModel::definirFiltres(const Filtres& f) {
    if (f == filtres_) return;
    beginResetModel();
    filtres_ = f;
    filtrer();
    endResetModel();
}

// Takes an index of produits_, not a row. The conditions add up: with two chips on, a product must
// meet both. The search text must already have gone through recherche::cle, as the stored keys
// have.
bool StockProduitsModel::retenu(qsizetype i, const QString& recherche) const {
    const StockProduit& p = produits_.at(i);
    if (filtres_.alertes && !stockecran::estEnAlerte(p, seuilDefaut_)) return false;
    if (filtres_.ruptures && !stockecran::estEnRuptureTotale(p)) return false;
    if (filtres_.enStock && !stockecran::estEnStock(p, seuilDefaut_)) return false;
    // No category set lets every product through, while a category set to an empty text keeps only
    // the products without one.
    if (filtres_.categorie && p.categorie != *filtres_.categorie) return false;
    // A search field gives no line feed, so no match spans the name and the barcode.
    return recherche.isEmpty() || cles_.at(std::size_t(i)).contains(recherche);
}

// Walks the sorted indexes, so the result is in name order without another sort. It sends no
// signal itself: callers must wrap it in a model reset.
void StockProduitsModel::filtrer() {
    // The variable may share the namespace's name, since a name before :: is looked up among
    // namespaces and types only.
    const QString recherche = recherche::cle(filtres_.recherche);
    visibles_.clear();
    visibles_.reserve(ordre_.size());
    for (qsizetype i : ordre_)
        if (retenu(i, recherche)) visibles_.push_back(i);
}

// A valid parent has no children, as Qt expects of a flat table.
int StockProduitsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(visibles_.size());
}

int StockProduitsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : stockecran::kNbColonnesListe;
}

// The row must lie between 0 and rowCount() - 1, so a -1 from ligneDe() has to be caught first.
// The reference points into the model's list; do not keep it across a new load.
const StockProduit& StockProduitsModel::produit(int ligne) const {
    return produits_.at(visibles_.at(std::size_t(ligne)));
}

QList<StockProduit> StockProduitsModel::produitsFiltres() const {
    QList<StockProduit> r;
    r.reserve(qsizetype(visibles_.size()));
    for (qsizetype i : visibles_) r.push_back(produits_.at(i));
    return r;
}

int StockProduitsModel::ligneDe(qint64 produitId) const {
    for (std::size_t r = 0; r < visibles_.size(); ++r)
        if (produits_.at(visibles_[r]).id == produitId) return int(r);
    return -1;
}

QVariant StockProduitsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const StockProduit& p = produit(index.row());
    // The id comes back for any column, so a cell is enough to find its product.
    if (role == Qt::UserRole) return p.id;
    if (role == Qt::TextAlignmentRole) {
        switch (ColonneListe(index.column())) {
            case ColonneListe::codeBarre:
            case ColonneListe::designation:
                return int(Qt::AlignLeft | Qt::AlignVCenter);
            case ColonneListe::prixAchat:
            case ColonneListe::pvStandard:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            default:
                return int(Qt::AlignCenter);
        }
    }
    if (role == Qt::CheckStateRole) {
        switch (ColonneListe(index.column())) {
            case ColonneListe::decouvert:
                return p.venteADecouvert ? Qt::Checked : Qt::Unchecked;
            case ColonneListe::poids:
                return p.venduAuPoids ? Qt::Checked : Qt::Unchecked;
            case ColonneListe::actions:
                // The last column has a check state in selection mode only; outside it the empty
                // value tells the cell apart from an unticked one.
                if (modeSelection_) return estSelectionne(p.id) ? Qt::Checked : Qt::Unchecked;
                return {};
            default:
                return {};
        }
    }
    if (role != Qt::DisplayRole) return {};
    switch (ColonneListe(index.column())) {
        case ColonneListe::image:
            return {};
        case ColonneListe::codeBarre:
            return p.codeBarre.isEmpty() ? modelestock::kTiret : p.codeBarre;
        case ColonneListe::designation:
            return p.nom;
        case ColonneListe::qteCasier:
            // Optional values show a dash at zero, whereas the stock columns below print their
            // zero because an empty stock is information.
            return p.qteParCasier > Quantite() ? stockecran::fmtQ(p.qteParCasier) : modelestock::kTiret;
        case ColonneListe::categorie:
            return p.categorie.isEmpty() ? modelestock::kTiret : p.categorie;
        case ColonneListe::boutique:
            return stockecran::fmtQ(p.stockActuel);
        case ColonneListe::magasin:
            return stockecran::fmtQ(p.stockMagasin);
        case ColonneListe::stockTotal:
            // Adds shop and store only: 3 in the shop and 10 in the store give 13, whatever
            // quantity is reserved.
            return stockecran::fmtQ(p.stockActuel + p.stockMagasin);
        case ColonneListe::consignation:
            return p.stockReserve > Quantite() ? stockecran::fmtQ(p.stockReserve) : modelestock::kTiret;
        case ColonneListe::prixAchat:
            return p.prixAchat > Montant() ? texteMontant(p.prixAchat, StyleMontant::document) : modelestock::kTiret;
        case ColonneListe::pvStandard:
            return p.pvStandard > Montant() ? texteMontant(p.pvStandard, StyleMontant::document) : modelestock::kTiret;
        default:
            return {};
    }
}

QVariant StockProduitsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (ColonneListe(section)) {
        case ColonneListe::image:
            return QStringLiteral("Image");
        case ColonneListe::codeBarre:
            return QStringLiteral("Code barre");
        case ColonneListe::designation:
            return QStringLiteral("Désignation");
        case ColonneListe::qteCasier:
            return QStringLiteral("Qté/casier");
        case ColonneListe::categorie:
            return QStringLiteral("Catégorie");
        case ColonneListe::boutique:
            return QStringLiteral("Stock");
        case ColonneListe::magasin:
            return QStringLiteral("Magasin");
        case ColonneListe::stockTotal:
            return QStringLiteral("Stock T.");
        case ColonneListe::consignation:
            return QStringLiteral("Stock\nConsigné");
        case ColonneListe::prixAchat:
            return QStringLiteral("P.A");
        case ColonneListe::pvStandard:
            return QStringLiteral("Standard");
        case ColonneListe::decouvert:
            return QStringLiteral("Vente à\ndécouvert");
        case ColonneListe::poids:
            return QStringLiteral("Vendu au\npoids");
        case ColonneListe::actions:
            return QString();
    }
    return {};
}

bool StockProduitsModel::tousDecouvert() const {
    // The test for an empty list is needed because all_of is true on no elements, which would
    // report "all" with no product loaded.
    return !produits_.isEmpty() &&
           std::all_of(produits_.begin(), produits_.end(), [](const StockProduit& p) { return p.venteADecouvert; });
}

void StockProduitsModel::rafraichirLignes() {
    // With no rows the last index would be invalid, hence the guard. Rows keep their places, so a
    // data change is enough and the view is not reset.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void StockProduitsModel::definirModeSelection(bool oui) {
    if (oui == modeSelection_) return;
    modeSelection_ = oui;
    // Switching the mode off empties the selection, so switching it on starts empty.
    if (!oui) selection_.clear();
    // Every row is redrawn because its last cell gains or loses its check state.
    rafraichirLignes();
    Q_EMIT selectionChangee();
}

void StockProduitsModel::basculerSelection(qint64 id) {
    // remove() tells whether the id was there, so one call both deselects it and decides whether
    // to insert it.
    if (!selection_.remove(id)) selection_.insert(id);
    const int r = ligneDe(id);
    if (r >= 0) Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
    // Sent even when the product is filtered out and no row is redrawn, since the selection has
    // changed all the same.
    Q_EMIT selectionChangee();
}

// Adds to the selection without replacing it: with 3 hidden products already selected and 5 others
// shown, 8 are selected afterwards.
void StockProduitsModel::selectionnerFiltres() {
    for (qsizetype i : visibles_) selection_.insert(produits_.at(i).id);
    rafraichirLignes();
    Q_EMIT selectionChangee();
}

// Empties the selection but stays in selection mode.
void StockProduitsModel::viderSelection() {
    selection_.clear();
    rafraichirLignes();
    Q_EMIT selectionChangee();
}

// Goes through the loaded products, so an id whose product has gone is skipped and the result can
// be shorter than selection().
QList<StockProduit> StockProduitsModel::produitsSelectionnes() const {
    QList<StockProduit> r;
    for (const StockProduit& p : produits_)
        if (selection_.contains(p.id)) r.push_back(p);
    return r;
}

void StockProduitsModel::definirImage(qint64 produitId, const std::optional<QString>& image) {
    // An empty text is stored as no picture, leaving a single form for that case. The loop also
    // detaches the list if it is still shared, so a caller's copy keeps its old picture.
    for (StockProduit& p : produits_)
        if (p.id == produitId) p.imageData = image && !image->isEmpty() ? image : std::nullopt;
    const int r = ligneDe(produitId);
    if (r >= 0) Q_EMIT dataChanged(index(r, 0), index(r, 0));
}

// Kept apart from the products, so the busy mark outlasts a reload and lasts until it is removed
// by id.
void StockProduitsModel::definirImageOccupee(qint64 produitId, bool occupee) {
    if (occupee)
        imagesOccupees_.insert(produitId);
    else
        imagesOccupees_.remove(produitId);
    const int r = ligneDe(produitId);
    if (r >= 0) Q_EMIT dataChanged(index(r, 0), index(r, 0));
}

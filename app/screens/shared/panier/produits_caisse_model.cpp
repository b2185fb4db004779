/*
 * Filters a list of products and computes the price and stock cells for the rows that pass. The
 * full list stays in produits_, noms_ holds the lower-cased names in the same order, and filtres_
 * holds the indexes kept, so a row is read as produits_[filtres_[row]]. These three must change
 * together: a new list rebuilds the names, then the filter, inside one reset. A change of search
 * redoes the filter alone, while the sale mode and the selection only have cells read again. Crate
 * figures are derived when a cell is asked for and are not stored.
 */
#include "screens/shared/panier/produits_caisse_model.h"

#include "core/utils/formatters.h"
#include "screens/shared/formats_vente.h"

#include <QColor>
#include <QFont>

namespace vente {

// Returns positions in `produits`, not products. `nomsMinuscules` must have an entry for each
// product, since it is read at the same index. An empty search, or one made of spaces, keeps all
// the products of the day.
QVector<int> filtrerProduits(const QList<StockProduit>& produits, const QStringList& nomsMinuscules,
                             const QString& recherche) {
    const QString r = recherche.toLower().trimmed();
    QVector<int> garde;
    garde.reserve(produits.size());
    for (int i = 0; i < produits.size(); ++i) {
        if (!produits[i].disponibleJour) continue;
        if (!r.isEmpty() && !nomsMinuscules.at(i).contains(r)) continue;
        garde.append(i);
    }
    return garde;
}

}  // namespace vente

ProduitsCaisseModel::ProduitsCaisseModel(QObject* parent) : QAbstractTableModel(parent) {}

// The search text and the selection survive a reload, so the new list comes out already filtered
// and marked.
void ProduitsCaisseModel::definirProduits(const QList<StockProduit>& produits) {
    beginResetModel();
    produits_ = produits;
    noms_.clear();
    noms_.reserve(produits_.size());
    for (const StockProduit& p : produits_) noms_.append(p.nom.toLower());
    filtres_ = vente::filtrerProduits(produits_, noms_, recherche_);
    endResetModel();
}

void ProduitsCaisseModel::definirRecherche(const QString& texte) {
    if (texte == recherche_) return;
    recherche_ = texte;
    refiltrer();
}

void ProduitsCaisseModel::refiltrer() {
    QVector<int> f = vente::filtrerProduits(produits_, noms_, recherche_);
    // When the same rows pass, for example after a trailing space, the reset is skipped and the
    // view keeps its scroll position.
    if (f == filtres_) return;
    beginResetModel();
    filtres_ = std::move(f);
    endResetModel();
}

// The filter does not depend on the mode, so the rows stay and no reset is needed; the titles,
// figures and dimmed rows change.
void ProduitsCaisseModel::definirVenteEnLot(bool oui) {
    if (venteEnLot_ == oui) return;
    venteEnLot_ = oui;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, nbColonnes - 1);
    if (!filtres_.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, nbColonnes - 1));
}

// The three texts are compared as they are with "physique", "vendable", "colonne", "point",
// "indice" and "griser" in the methods below.
void ProduitsCaisseModel::definirAffichage(const QString& stockType, const QString& reserve,
                                           const QString& sansCasier) {
    beginResetModel();
    stockType_ = stockType;
    reserveMode_ = reserve;
    sansCasier_ = sansCasier;
    endResetModel();
}

// Announces just the rows of the old and the new product. A product hidden by the filter stays
// selected and is marked again when its row returns.
void ProduitsCaisseModel::definirSelection(std::optional<qint64> produitId) {
    if (selection_ == produitId) return;
    const auto ancienne = selection_;
    selection_ = produitId;
    for (int i = 0; i < filtres_.size(); ++i) {
        const qint64 id = produits_[filtres_[i]].id;
        if ((ancienne && id == *ancienne) || (produitId && id == *produitId))
            Q_EMIT dataChanged(index(i, 0), index(i, nbColonnes - 1));
    }
}

QList<StockProduit> ProduitsCaisseModel::produitsFiltres() const {
    QList<StockProduit> r;
    r.reserve(filtres_.size());
    for (int i : filtres_) r.append(produits_[i]);
    return r;
}

// Tells whether the column is wanted; columnCount does not follow it and still counts the column.
bool ProduitsCaisseModel::colonneReserveActive() const {
    return stockType_ == u"vendable" && reserveMode_ == u"colonne";
}

// With a setting other than "griser", a product without a crate size stays enabled and data()
// shows it per unit.
bool ProduitsCaisseModel::estGris(const StockProduit& p) const {
    return venteEnLot_ && p.qteParCasier <= Quantite() && sansCasier_ == u"griser";
}

int ProduitsCaisseModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(filtres_.size());
}
int ProduitsCaisseModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nbColonnes; }

namespace {
// A figure counted in crates; as it is without a crate size.
Quantite diviser(Quantite v, Quantite diviseur) { return diviseur > Quantite() ? v / diviseur : v; }
}  // namespace

QVariant ProduitsCaisseModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= filtres_.size()) return {};
    const StockProduit& p = produits_[filtres_[index.row()]];
    // Decided row by row: in crate mode a product without a crate size keeps its unit price and
    // unit stock.
    const bool parLot = venteEnLot_ && p.qteParCasier > Quantite();
    const Quantite diviseur = parLot ? p.qteParCasier : Quantite::entiere(1);
    const bool physique = stockType_ == u"physique";
    // With 60 in stockActuel, 12 in stockReserve and crates of 24, "physique" gives 72 / 24 = 3
    // and the other modes 60 / 24 = 2.5.
    const Quantite qStock = diviser(physique ? p.stockActuel + p.stockReserve : p.stockActuel, diviseur);
    const Quantite resa = diviser(p.stockReserve, diviseur);
    switch (role) {
        case produitIdRole:
            return p.id;
        case grisRole:
            return estGris(p);
        case selectionRole:
            return selection_ && *selection_ == p.id;
        case stockSigneRole:
            return qStock.estNegative() ? -1 : (qStock.estNulle() ? 0 : 1);
        case reserveMarqueRole:
            // No sign when the figure is already inside the physical stock, already has its own
            // column, or is not above zero.
            if (index.column() != stock || physique || colonneReserveActive() || resa <= Quantite()) return QString();
            // Any mode other than "point" and "indice" falls back to the superscript, as in the
            // next role.
            return reserveMode_ == u"point" || reserveMode_ == u"indice" ? reserveMode_ : QStringLiteral("exposant");
        // Answers without the tests made for the sign, even for a zero figure: read
        // reserveMarqueRole first to know whether to draw it.
        case reserveTexteRole: {
            const QString t = vente::nfQ(resa);
            if (reserveMode_ == u"indice") return vente::enIndice(t);
            if (reserveMode_ == u"point") return t;
            return vente::enExposant(t);
        }
        case Qt::DisplayRole:
            switch (index.column()) {
                case designation:
                    return p.nom;
                case prix:
                    return texteMontant(p.pvStandard * (parLot ? p.qteParCasier : Quantite::entiere(1)),
                                        StyleMontant::decimales);
                case stock:
                    return vente::nfQ(qStock);
                case reserve:
                    return vente::nfQ(resa);
                default:
                    return {};
            }
        case Qt::ToolTipRole:
            if (index.column() == stock && reserveMode_ == u"point" && !physique && resa > Quantite())
                return vente::nfQ(resa) + QStringLiteral(" réservé(s) — avoir boisson");
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == prix) return int(Qt::AlignRight | Qt::AlignVCenter);
            if (index.column() == designation) return int(Qt::AlignLeft | Qt::AlignVCenter);
            return int(Qt::AlignCenter);
        case Qt::FontRole:
            // Bold marks the name of the selected product, and the set-aside column on each row.
            if ((index.column() == designation && selection_ && *selection_ == p.id) || index.column() == reserve) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        default:
            return {};
    }
}

QVariant ProduitsCaisseModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) {
        if (section == prix) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (section == designation) return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case designation:
            return QStringLiteral("Désignation");
        case prix:
            // The title follows the mode alone, even over rows that stay per unit for want of a
            // crate size.
            return venteEnLot_ ? QStringLiteral("Prix/lot") : QStringLiteral("Prix");
        case stock:
            return venteEnLot_ ? QStringLiteral("Stock (lot)") : QStringLiteral("Stock");
        case reserve:
            return QStringLiteral("Résa.");
        default:
            return {};
    }
}

// A dimmed row loses all its flags, so the view treats it as disabled. The others are enabled but
// not selectable: the choice is kept in selection_ instead.
Qt::ItemFlags ProduitsCaisseModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= filtres_.size()) return {};
    return estGris(produits_[filtres_[index.row()]]) ? Qt::NoItemFlags : Qt::ItemIsEnabled;
}

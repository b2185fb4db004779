/*
 * Supplies the rows of three lists and the rules that select them. In the product and pending-sale
 * models, the loaded list stays whole and a vector of positions says which entries are shown; a
 * view row is first mapped through that vector, so a row number is not a position in the loaded
 * list. New data rebuilds the positions under a model reset, while a changed search or filter
 * resets only when the selection differs. The waiter's own orders are shown unfiltered, straight
 * from the rows of their base class.
 */
#include "screens/commandes/commandes_models.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "screens/shared/formats_vente.h"

#include <QColor>
#include <QFont>

#include <algorithm>

namespace commandes {

// Returns positions in `produits`, not products, so the caller keeps one copy of the list. `noms`
// and `codes` must have at least as many entries as `produits`, since they are read at the same
// index.
QVector<int> filtrerProduitsServeur(const QList<StockProduit>& produits, const QStringList& noms,
                                    const QStringList& codes, const QString& recherche) {
    const QString r = recherche.trimmed().toLower();
    QVector<int> garde;
    garde.reserve(produits.size());
    for (int i = 0; i < produits.size(); ++i) {
        if (!produits[i].disponibleJour) continue;
        // An empty or all-blank search keeps every product of the day. Otherwise one match is
        // enough: " 12 " becomes "12" and keeps a product whose barcode contains 12 even if its
        // name does not.
        if (!r.isEmpty() && !noms.at(i).contains(r) && !codes.at(i).contains(r)) continue;
        garde.append(i);
    }
    return garde;
}

// A name filter counts as active as soon as it is set, even to an empty string, whereas a search
// made only of spaces does not count.
bool FiltresCommandes::actifs() const { return !recherche.trimmed().isEmpty() || du || au || serveur || vendeur; }

// All criteria set must hold together; each test rejects the sale as soon as one fails.
bool passeFiltres(const VenteAEncaisser& v, const FiltresCommandes& f) {
    const QString r = f.recherche.trimmed().toLower();
    // The number is matched as text, anywhere in it: "12" finds sales 12, 112 and 120.
    if (!r.isEmpty() && !QString::number(v.id).contains(r) && !v.clientNom.toLower().contains(r)) return false;
    if (f.du && v.createdAt < f.du->startOfDay()) return false;
    // Through 23:59:59 of the end day: anything before the next day's first instant.
    if (f.au && v.createdAt >= f.au->addDays(1).startOfDay()) return false;
    // A sale without a waiter compares unequal to any chosen name, so it drops out once this
    // filter is set. The seller test below works the same way.
    if (f.serveur && v.serveurNom != *f.serveur) return false;
    if (f.vendeur && v.vendeurNom != *f.vendeur) return false;
    return true;
}

namespace {

// `champ` picks which optional name is read, so waiters and sellers share one loop. Absent and
// empty names are both skipped.
QStringList nomsUniques(const QList<VenteAEncaisser>& ventes, std::optional<QString> VenteAEncaisser::*champ) {
    QStringList noms;
    for (const VenteAEncaisser& v : ventes)
        if (const auto& n = v.*champ; n && !n->isEmpty() && !noms.contains(*n)) noms.append(*n);
    // QString's operator< compares UTF-16 code units: plain character-code order.
    std::sort(noms.begin(), noms.end());
    return noms;
}

}  // namespace

QStringList serveursDe(const QList<VenteAEncaisser>& ventes) {
    return nomsUniques(ventes, &VenteAEncaisser::serveurNom);
}
QStringList vendeursDe(const QList<VenteAEncaisser>& ventes) {
    return nomsUniques(ventes, &VenteAEncaisser::vendeurNom);
}

}  // namespace commandes

// ---- Product tiles ----

ProduitsServeurModel::ProduitsServeurModel(QObject* parent) : QAbstractListModel(parent) {}

// Lower-cased texts are prepared once here, so a search does not convert each product again. The
// current search and basket marks survive a reload, as marks are kept by product id.
void ProduitsServeurModel::definirProduits(const QList<StockProduit>& produits) {
    beginResetModel();
    produits_ = produits;
    noms_.clear();
    codes_.clear();
    noms_.reserve(produits_.size());
    codes_.reserve(produits_.size());
    for (const StockProduit& p : produits_) {
        noms_.append(p.nom.toLower());
        codes_.append(p.codeBarre.toLower());
    }
    // No comparison with the old positions here: the same positions may now hold other products or
    // prices, so the views must reread everything.
    filtres_ = commandes::filtrerProduitsServeur(produits_, noms_, codes_, recherche_);
    endResetModel();
}

void ProduitsServeurModel::definirRecherche(const QString& texte) {
    if (texte == recherche_) return;
    recherche_ = texte;
    refiltrer();
}

void ProduitsServeurModel::refiltrer() {
    QVector<int> f = commandes::filtrerProduitsServeur(produits_, noms_, codes_, recherche_);
    // Equal positions mean equal tiles, because the product list has not changed since they were
    // computed. Skipping the reset lets views keep their scroll position and selection.
    if (f == filtres_) return;
    beginResetModel();
    filtres_ = std::move(f);
    endResetModel();
}

// Repaints only the tiles whose mark changes: going from {3, 5} to {5, 8} signals products 3 and
// 8, if shown. The new set is stored before any signal, since views may call data() at once.
void ProduitsServeurModel::definirPanier(const QSet<qint64>& ids) {
    if (ids == panier_) return;
    const QSet<qint64> avant = panier_;
    panier_ = ids;
    for (int i = 0; i < filtres_.size(); ++i) {
        const qint64 id = produits_[filtres_[i]].id;
        if (avant.contains(id) != panier_.contains(id)) Q_EMIT dataChanged(index(i), index(i));
    }
}

QList<StockProduit> ProduitsServeurModel::produitsFiltres() const {
    QList<StockProduit> r;
    r.reserve(filtres_.size());
    for (int i : filtres_) r.append(produits_.at(i));
    return r;
}

int ProduitsServeurModel::rowCount(const QModelIndex& parent) const {
    // A flat list: items have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(filtres_.size());
}

QVariant ProduitsServeurModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= filtres_.size()) return {};
    const StockProduit& p = produits_.at(filtres_.at(index.row()));
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return p.nom;
        case produitIdRole:
            return p.id;
        case prixRole:
            return texteMontant(p.pvStandard, StyleMontant::document);
        case dansPanierRole:
            return panier_.contains(p.id);
        default:
            return {};
    }
}

// ---- The waiter's orders ----

QVariant MesCommandesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lignes().size()) return {};
    const CommandeServeur& c = lignes().at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return titre(c);
    return {};
}

QString MesCommandesModel::titre(const CommandeServeur& c) {
    // The client name is inserted last, so a "%1" inside it is not taken for a marker.
    return QStringLiteral("F%1 — %2").arg(c.id).arg(c.clientNom);
}

QString MesCommandesModel::sousTitre(const CommandeServeur& c) {
    return Formatters::dateHeure(c.createdAt) + QStringLiteral(" · %1 produit(s)").arg(c.nbLignes);
}

QString MesCommandesModel::statut(const CommandeServeur& c) {
    // Only the presence of the automatic printing time decides the label.
    return c.commandeImprimeeAutoAt ? QStringLiteral("Imprimée") : QStringLiteral("En attente");
}

// ---- Open orders ----

CommandesNonEncaisseesModel::CommandesNonEncaisseesModel(QObject* parent) : QAbstractTableModel(parent) {}

// The filters in force are applied to the new sales. The reset is unconditional, since the same
// positions may now stand for different sales.
void CommandesNonEncaisseesModel::definirVentes(QList<VenteAEncaisser> ventes) {
    beginResetModel();
    ventes_ = std::move(ventes);
    lignes_.clear();
    for (int i = 0; i < ventes_.size(); ++i)
        if (commandes::passeFiltres(ventes_[i], filtres_)) lignes_.append(i);
    endResetModel();
}

void CommandesNonEncaisseesModel::definirFiltres(const commandes::FiltresCommandes& f) {
    filtres_ = f;
    refiltrer();
}

void CommandesNonEncaisseesModel::refiltrer() {
    QVector<int> l;
    for (int i = 0; i < ventes_.size(); ++i)
        if (commandes::passeFiltres(ventes_[i], filtres_)) l.append(i);
    // Valid only while `ventes_` is unchanged since `lignes_` was built, which holds because
    // definirVentes rebuilds both together.
    if (l == lignes_) return;
    beginResetModel();
    lignes_ = std::move(l);
    endResetModel();
}

QList<VenteAEncaisser> CommandesNonEncaisseesModel::filtrees() const {
    QList<VenteAEncaisser> r;
    r.reserve(lignes_.size());
    for (int i : lignes_) r.append(ventes_.at(i));
    return r;
}

// Sums the sales that pass the filters, not all those loaded, so it agrees with compte() and
// filtrees().
Montant CommandesNonEncaisseesModel::total() const {
    Montant t;
    for (int i : lignes_) t += ventes_.at(i).montantTotal;
    return t;
}

int CommandesNonEncaisseesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lignes_.size());
}

int CommandesNonEncaisseesModel::columnCount(const QModelIndex& parent) const {
    // `nbColonnes` closes the enum and so equals the number of columns before it; a new column
    // must be added ahead of it.
    return parent.isValid() ? 0 : nbColonnes;
}

QVariant CommandesNonEncaisseesModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole)
        return int((section == montant ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case numero:
            return QStringLiteral("N°");
        case date:
            return QStringLiteral("Date / heure");
        case client:
            return QStringLiteral("Client");
        case montant:
            return QStringLiteral("Montant");
        case serveur:
            return QStringLiteral("Serveur / serveuse");
        case vendeur:
            return QStringLiteral("Vendeur");
        default:
            return {};
    }
}

QVariant CommandesNonEncaisseesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lignes_.size()) return {};
    const VenteAEncaisser& v = ventes_.at(lignes_.at(index.row()));
    // Stands in for a waiter or seller name that is absent or empty.
    const QString tiret = QStringLiteral("—");
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case numero:
                    return QString::number(v.id);
                case date:
                    return Formatters::dateHeure(v.createdAt);
                case client:
                    return v.clientNom;
                case montant:
                    return texteMontant(v.montantTotal, StyleMontant::document);
                case serveur:
                    return v.serveurNom && !v.serveurNom->isEmpty() ? *v.serveurNom : tiret;
                case vendeur:
                    return v.vendeurNom && !v.vendeurNom->isEmpty() ? *v.vendeurNom : tiret;
                default:
                    return {};
            }
        case Qt::ToolTipRole:
            return index.column() == client ? QVariant(v.clientNom) : QVariant();
        case Qt::TextAlignmentRole:
            return int((index.column() == montant ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        case Qt::FontRole:
            // Only the weight is set on this font; Qt's standard delegate takes the rest from the
            // view's own font.
            if (index.column() == montant || index.column() == numero) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            // These conditions mirror the ones that choose the dash under DisplayRole, so the dash
            // gets the secondary text colour and real names keep the default. Change both places
            // together.
            if ((index.column() == serveur && !(v.serveurNom && !v.serveurNom->isEmpty())) ||
                (index.column() == vendeur && !(v.vendeurNom && !v.vendeurNom->isEmpty())))
                return AppTheme::courant().texteSecondaire;
            return {};
        default:
            return {};
    }
}

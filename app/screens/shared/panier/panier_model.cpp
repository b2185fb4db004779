/*
 * Keeps the basket's lines in a list and presents them as table cells. Each change goes through a
 * method that alters lignes_ and sends the matching model signal, so attached views follow without
 * being told. Texts for the quantity fields live apart in textesQuantite_, under the key made by
 * cle, and take precedence over the figure computed from the line. Methods that take a row do not
 * check it: the caller passes one that exists, such as the result of ajouter, or of trouver when
 * it is not -1.
 */
#include "screens/shared/panier/panier_model.h"

#include "core/utils/formatters.h"
#include "screens/shared/formats_vente.h"

PanierModel::PanierModel(QObject* parent) : QAbstractTableModel(parent) {}

// Built from the product and the kind of sale rather than the row, so a stored text still finds
// its line after rows above are removed.
QString PanierModel::cle(const LigneVente& l) {
    return QString::number(l.produit.id) + (l.venteEnLot ? QStringLiteral("_lot") : QStringLiteral("_det"));
}

// Works in thousandths and rounds to the nearest by adding half a crate before dividing. 10 units
// in crates of 24 give (10000 * 1000 + 12000) / 24000 = 417, shown as 0.417 crate. The 128-bit
// product cannot overflow on large quantities.
Quantite PanierModel::qteAffichee(const LigneVente& l) {
    if (!l.venteEnLot) return l.quantite;
    const int64_t casier = l.produit.qteParCasier.enMilliemes();
    if (casier <= 0) return {};
    return Quantite::milliemes(int64_t((__int128(l.quantite.enMilliemes()) * 1000 + casier / 2) / casier));
}

Quantite PanierModel::pas(const LigneVente& l) { return l.venteEnLot ? l.produit.qteParCasier : Quantite::entiere(1); }

// The line stores a price per unit in both cases; at 500 a unit, a crate of 24 shows 12000.
Montant PanierModel::prixAffiche(const LigneVente& l) {
    return l.venteEnLot ? l.prixUnitaire * l.produit.qteParCasier : l.prixUnitaire;
}

int PanierModel::trouver(qint64 produitId, bool venteEnLot) const {
    for (int i = 0; i < lignes_.size(); ++i)
        if (lignes_[i].produit.id == produitId && lignes_[i].venteEnLot == venteEnLot) return i;
    return -1;
}

Quantite PanierModel::quantiteProduit(qint64 produitId) const {
    Quantite q;
    for (const LigneVente& l : lignes_)
        if (l.produit.id == produitId) q += l.quantite;
    return q;
}

bool PanierModel::contientProduit(qint64 produitId) const {
    for (const LigneVente& l : lignes_)
        if (l.produit.id == produitId) return true;
    return false;
}

Montant PanierModel::total() const {
    Montant t;
    for (const LigneVente& l : lignes_) t += l.montant();
    return t;
}

// Does not look for an existing line of the same product and kind: call trouver first to keep the
// pair unique.
int PanierModel::ajouter(const LigneVente& l) {
    const int i = int(lignes_.size());
    beginInsertRows({}, i, i);
    lignes_.append(l);
    endInsertRows();
    return i;
}

// A given price applies to the whole line, units already there included: 2 at 500 plus 1 at 450
// become 3 at 450. A stored quantity text is left alone and still wins in the cell; the same holds
// for definirQuantite.
void PanierModel::augmenter(int i, Quantite q, std::optional<Montant> prix) {
    lignes_[i].quantite += q;
    if (prix) lignes_[i].prixUnitaire = *prix;
    ligneChangee(i);
}

void PanierModel::definirQuantite(int i, Quantite q) {
    lignes_[i].quantite = q;
    ligneChangee(i);
}

void PanierModel::retirer(int i) {
    beginRemoveRows({}, i, i);
    // The key must be read before removeAt, after which row i is another line or none.
    textesQuantite_.remove(cle(lignes_[i]));
    lignes_.removeAt(i);
    endRemoveRows();
}

void PanierModel::vider() {
    beginResetModel();
    lignes_.clear();
    // Without this, the same product sold next would show the text typed for the previous basket.
    textesQuantite_.clear();
    endResetModel();
}

void PanierModel::remettrePrixStandard() {
    // An empty model has no valid last row to name in dataChanged.
    if (lignes_.isEmpty()) return;
    for (LigneVente& l : lignes_) l.prixUnitaire = l.produit.pvStandard;
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, nbColonnes - 1));
}

void PanierModel::definirColonnesReduites(bool oui) {
    if (reduites_ == oui) return;
    reduites_ = oui;
    if (!lignes_.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, nbColonnes - 1));
}

// The text is stored even when no line has this key; only the quantity cell of a matching line is
// announced.
void PanierModel::definirTexteQuantite(const QString& c, const QString& texte) {
    textesQuantite_.insert(c, texte);
    for (int i = 0; i < lignes_.size(); ++i)
        if (cle(lignes_[i]) == c) Q_EMIT dataChanged(index(i, quantite), index(i, quantite));
}

// A stored text wins even when it is empty, so a field being cleared is not refilled with the
// computed figure.
QString PanierModel::texteQuantite(int i) const {
    const auto it = textesQuantite_.constFind(cle(lignes_[i]));
    return it != textesQuantite_.cend() ? *it : vente::nfQ(qteAffichee(lignes_[i]));
}

void PanierModel::ligneChangee(int i) { Q_EMIT dataChanged(index(i, 0), index(i, nbColonnes - 1)); }

int PanierModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(lignes_.size()); }
int PanierModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nbColonnes; }

QVariant PanierModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lignes_.size()) return {};
    const LigneVente& l = lignes_[index.row()];
    auto montantTexte = [this](Montant m) {
        return reduites_ ? texteMontant(m, StyleMontant::document) : texteMontant(m, StyleMontant::ecran);
    };
    // The two custom roles answer the same in each column of the row.
    if (role == lotRole) return l.venteEnLot;
    if (role == cleRole) return cle(l);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
            case designation:
                return l.produit.nom;
            case conditionnement:
                return l.venteEnLot ? QStringLiteral("Lot ") + vente::nfQ(l.produit.qteParCasier)
                                    : QStringLiteral("Unité");
            case prixU:
                return montantTexte(prixAffiche(l));
            case quantite:
                return texteQuantite(index.row());
            case montant:
                return montantTexte(l.montant());
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
            case prixU:
            case montant:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            case quantite:
            case conditionnement:
                return int(Qt::AlignCenter);
            default:
                return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role == Qt::ToolTipRole && index.column() == supprimer) return QStringLiteral("Retirer la ligne");
    return {};
}

// Repeats the alignments of data() so that titles sit over their cells; change both together.
QVariant PanierModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) {
        if (section == prixU || section == montant) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (section == quantite || section == conditionnement) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case designation:
            return QStringLiteral("Désignation");
        case conditionnement:
            return QStringLiteral("Conditionnement");
        case prixU:
            return QStringLiteral("Prix U.");
        case quantite:
            return QStringLiteral("Quantité");
        case montant:
            return QStringLiteral("Montant");
        default:
            return QString();
    }
}

// Rows are enabled but not selectable, and the quantity column alone opens an editor.
Qt::ItemFlags PanierModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (index.column() == quantite) f |= Qt::ItemIsEditable;
    return f;
}

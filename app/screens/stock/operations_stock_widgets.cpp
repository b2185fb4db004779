#include "screens/stock/operations_stock_widgets.h"

#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/stock/stock_delegues.h"
#include "screens/shared/stock_regles.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace operationsstock {

void choisirJour(QWidget* contexte, const QString& titre, const QDate& jour, const QDate& min, const QDate& max,
                 std::function<void(QDate)> choisi) {
    ::choisirJour(contexte,
                  {.glyphe = icones::calendrier,
                   .titre = titre,
                   .premier = min,
                   .dernier = max,
                   .selection = std::clamp(jour, min, max),
                   .nomObjet = QStringLiteral("choixJour"),
                   .nomCalendrier = QStringLiteral("calendrierJour"),
                   .annuler = true},
                  [choisi = std::move(choisi)](const QDate& j) { choisi(j); });
}

QTableView* tableOperations(QWidget* parent, const QString& nom, int hauteur) {
    auto* v = new QTableView(parent);
    v->setObjectName(nom);
    v->setProperty("operationStock", true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setShowGrid(false);
    v->setFocusPolicy(Qt::NoFocus);
    v->setWordWrap(false);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(hauteur);
    v->horizontalHeader()->setHighlightSections(false);
    v->setItemDelegate(new TeinteDelegate(v));
    return v;
}

void champQuantite(QLineEdit* champ) {
    champ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), champ));
    champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

QLabel* etiquette(const QString& texte, QWidget* parent, int taille, int graisse) {
    auto* l = new QLabel(texte, parent);
    if (taille || graisse) apparence::texte(l, taille, graisse);
    return l;
}

int largeurPanneauProduits(int largeur) {
    const double p = (double(largeur) - 1300.0) / 13.0 - 15.0;
    return int(480.0 * (1.0 + std::max(0.0, p) / 100.0));
}

}  // namespace operationsstock

ProduitsOperationModel::ProduitsOperationModel(std::vector<Colonne> colonnes, QObject* parent)
    : QAbstractTableModel(parent), colonnes_(std::move(colonnes)) {}

void ProduitsOperationModel::definirColonnes(std::vector<Colonne> colonnes) {
    beginResetModel();
    colonnes_ = std::move(colonnes);
    endResetModel();
}

void ProduitsOperationModel::definirProduits(const QList<StockProduit>& produits) {
    beginResetModel();
    produits_ = produits;
    endResetModel();
}

const StockProduit* ProduitsOperationModel::produit(int ligne) const {
    return ligne >= 0 && ligne < produits_.size() ? &produits_.at(ligne) : nullptr;
}

int ProduitsOperationModel::ligneDe(qint64 produitId) const {
    for (int i = 0; i < produits_.size(); ++i)
        if (produits_.at(i).id == produitId) return i;
    return -1;
}

int ProduitsOperationModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(produits_.size());
}
int ProduitsOperationModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(colonnes_.size());
}

QVariant ProduitsOperationModel::data(const QModelIndex& index, int role) const {
    const StockProduit* p = produit(index.row());
    if (!p || index.column() >= int(colonnes_.size())) return {};
    const Colonne c = colonnes_[size_t(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case Colonne::designation:
                    return p->nom;
                case Colonne::magasin:
                    return stockecran::fmtQ(p->stockMagasin);
                case Colonne::boutique:
                case Colonne::stock:
                    return stockecran::fmtQ(p->stockActuel);
            }
            return {};
        case Qt::TextAlignmentRole:
            return c == Colonne::designation ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
        case operationsstock::kRoleTeinte:
            return int(teinte ? teinte(c, *p) : operationsstock::Teinte::aucune);
        case operationsstock::kRoleGras:
            return c != Colonne::designation;
        case Qt::ToolTipRole:
            return c == Colonne::designation ? QVariant(p->nom) : QVariant();
    }
    return {};
}

QVariant ProduitsOperationModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= int(colonnes_.size())) return {};
    if (role == Qt::TextAlignmentRole)
        return section == 0 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (colonnes_[size_t(section)]) {
        case Colonne::designation:
            return QStringLiteral("Désignation");
        case Colonne::magasin:
            return QStringLiteral("Magasin");
        case Colonne::boutique:
            return QStringLiteral("Boutique");
        case Colonne::stock:
            return QStringLiteral("Stock");
    }
    return {};
}

void TeinteDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    QColor c;
    switch (operationsstock::Teinte(index.data(operationsstock::kRoleTeinte).toInt())) {
        case operationsstock::Teinte::positif:
            c = stockdelegues::kVert;
            break;
        case operationsstock::Teinte::nul:
        case operationsstock::Teinte::magasin:
            c = stockdelegues::kOrange;
            break;
        case operationsstock::Teinte::negatif:
            c = stockdelegues::kRouge;
            break;
        case operationsstock::Teinte::gris:
            c = stockdelegues::kGris;
            break;
        case operationsstock::Teinte::bleu:
            c = stockdelegues::kBleu;
            break;
        case operationsstock::Teinte::aucune:
            break;
    }
    if (c.isValid()) {
        option->palette.setColor(QPalette::Text, c);
        option->palette.setColor(QPalette::HighlightedText, c);
    }
    if (index.data(operationsstock::kRoleGras).toBool()) option->font.setBold(true);
}

/*
 * Feeds a client table with a filtered list and a closing row of totals. The full list and the
 * three criteria are kept apart from the filtered copy, and each setter stores its value then
 * rebuilds that copy through refiltrer. Row counts, cells and the total all read the filtered
 * copy, so they agree with one another.
 */
#include "screens/clients/clients_model.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "screens/shared/documents_clients.h"

#include <QFont>

// The criteria add up: a client must pass the type, the balance and the search. The search needs a
// match in just one of name, phone or address, and a blank one keeps everybody. The input order is
// preserved.
QList<Client> ClientsModel::filtrer(const QList<Client>& clients, const QString& recherche, const QString& filtreType,
                                    bool avecSolde) {
    const QString q = recherche.trimmed().toLower();
    QList<Client> r;
    for (const Client& c : clients) {
        if (filtreType != u"tous" && c.typeClient != filtreType) continue;
        if (avecSolde && c.solde.estNul()) continue;
        if (!q.isEmpty() && !c.nomComplet().toLower().contains(q) && !c.telephone.contains(q) &&
            !c.adresse.toLower().contains(q))
            continue;
        r << c;
    }
    return r;
}

// The copy may change only between the two reset calls, which tell the views to forget their rows
// and indexes.
void ClientsModel::refiltrer() {
    beginResetModel();
    filtres_ = filtrer(clients_, recherche_, filtreType_, avecSolde_);
    endResetModel();
}

void ClientsModel::definirClients(QList<Client> clients) {
    clients_ = std::move(clients);
    refiltrer();
}
void ClientsModel::definirRecherche(const QString& texte) {
    recherche_ = texte;
    refiltrer();
}
void ClientsModel::definirFiltreType(const QString& type) {
    filtreType_ = type.isEmpty() ? QStringLiteral("tous") : type;
    refiltrer();
}
void ClientsModel::definirAvecSolde(bool oui) {
    avecSolde_ = oui;
    refiltrer();
}

// Sums the filtered clients only, so the total changes with the search.
Montant ClientsModel::total() const {
    Montant t;
    for (const Client& c : filtres_) t += c.solde;
    return t;
}

// The extra row is the total: 3 clients give 4 rows, with the total at index 3. An empty result
// gives no row at all, and a valid parent gives 0 because the table has no children.
int ClientsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || filtres_.isEmpty()) return 0;
    return int(filtres_.size()) + 1;
}

QVariant ClientsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
            case ColClient:
                return QStringLiteral("Client");
            case ColAdresse:
                return QStringLiteral("Adresse");
            case ColContact:
                return QStringLiteral("Contact");
            case ColCreance:
                return QStringLiteral("Créance");
            case ColType:
                return QStringLiteral("Type");
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int((section == ColCreance || section == ColType ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QVariant ClientsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int col = index.column();
    const bool total = estLigneTotal(index.row());
    // The total row lies one past the last client, so the test must come before the list is
    // indexed.
    const Montant solde = total ? this->total() : filtres_[index.row()].solde;
    if (role == TotalRole) return total;
    if (role == Qt::TextAlignmentRole)
        return int((col == ColCreance || col == ColType ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && col == ColCreance)
        return AppTheme::couleur(solde.estNegatif()  ? RoleCouleur::erreur
                                 : solde > Montant() ? RoleCouleur::succes
                                                     : RoleCouleur::texte);
    if (role == Qt::FontRole && (col == ColCreance || col == ColClient || total)) {
        QFont f;
        f.setBold(true);
        return f;
    }
    // The total row has to leave here, before its index is used on the list below. Roles such as
    // ClientRole get an empty value, so it has no client id.
    if (total) {
        if (role != Qt::DisplayRole) return {};
        switch (col) {
            case ColClient:
                return QStringLiteral("TOTAUX");
            case ColContact:
                return QStringLiteral("%1 clients").arg(filtres_.size());
            case ColCreance:
                return texteMontant(solde, StyleMontant::ecran);
            default:
                return QString();
        }
    }
    const Client& c = filtres_[index.row()];
    if (role == ClientRole) return QVariant::fromValue(c.id);
    if (role == InitialesRole) return c.initiales();
    if (role == Qt::BackgroundRole) {
        // The inactive colour is tested before the striping, so it shows on odd and even rows
        // alike.
        if (!c.actif) return AppTheme::couleur(RoleCouleur::erreur, 38);
        if (index.row() % 2 == 1) return AppTheme::couleur(RoleCouleur::ligneAlternee);
        return {};
    }
    if (role == Qt::ToolTipRole && col == ColClient) return c.nomComplet();
    if (role != Qt::DisplayRole) return {};
    switch (col) {
        case ColClient:
            return c.nomComplet();
        case ColAdresse:
            return c.adresse.isEmpty() ? QStringLiteral("—") : c.adresse;
        case ColContact:
            return c.telephone.isEmpty() ? QStringLiteral("—") : formatTelephoneAffichage(c.telephone);
        case ColCreance:
            return texteMontant(c.solde, StyleMontant::ecran);
        case ColType:
            return c.labelType();
    }
    return {};
}

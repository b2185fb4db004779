/*
 * Turns the rows held by the two list models into what their views ask for: texts, colours,
 * alignment and a few values under custom roles. The rows come from the base class through
 * lignes(), and nothing here changes them. Amounts leave as formatted text, while the two totals
 * are summed afresh from the rows at each call. An index that is invalid or past the last row gets
 * an empty QVariant, which a view takes as no value.
 */
#include "screens/vente/historique_mouvements_models.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "screens/shared/documents_clients.h"

#include <QFont>

QVariant ClientsSoldeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lignes().size()) return {};
    const ClientSolde& c = lignes()[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return c.nom;
        case TelephoneRole:
            return c.telephone;
        case SoldeRole:
            return texteMontant(c.solde, StyleMontant::ecran);
        case SelectionneRole:
            return choisie(c.id);
        case Qt::ForegroundRole:
            // Only a balance above zero takes the error colour; a settled or negative one takes
            // the success colour.
            return AppTheme::couleur(c.solde > Montant() ? RoleCouleur::erreur : RoleCouleur::succes);
    }
    return {};
}

Montant MouvementsModel::totalDebit() const {
    Montant t;
    for (const MouvementClient& m : lignes()) t += m.debit;
    return t;
}

Montant MouvementsModel::totalCreance() const {
    Montant t;
    for (const MouvementClient& m : lignes()) t += m.creance;
    return t;
}

QString MouvementsModel::libelleBadge(const QString& type) {
    if (type == u"vente") return QStringLiteral("Vente");
    if (type == u"versement") return QStringLiteral("Versement");
    return QStringLiteral("Retour");
}

QVariant MouvementsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        static const char* const t[] = {"Date", "Type", "Description", "Débit", "Créance"};
        // The texts follow the order of Colonne and `section` indexes them unchecked, so it must
        // be 0 to 4, and a new column needs its header text here.
        return QString::fromUtf8(t[section]);
    }
    if (role == Qt::TextAlignmentRole) {
        if (section == ColType) return int(Qt::AlignCenter);
        if (section >= ColDebit) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant MouvementsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lignes().size()) return {};
    const MouvementClient& m = lignes()[index.row()];
    const int col = index.column();
    switch (role) {
        // The three custom roles ignore the column, which lets the card delegate read them from
        // column 0.
        case TypeRole:
            return m.type;
        case DebitRole:
            return m.debit > Montant() ? texteMontant(m.debit, StyleMontant::ecran) : QString();
        case CreanceRole:
            // Blank only for a zero amount: a negative credit is shown, whereas the debit is blank
            // for anything not above zero.
            return m.creance.estNul() ? QString() : texteMontant(m.creance, StyleMontant::ecran);
        case Qt::TextAlignmentRole:
            if (col == ColType) return int(Qt::AlignCenter);
            if (col >= ColDebit) return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (col == ColDebit) return AppTheme::couleur(RoleCouleur::erreur);
            if (col == ColCreance)
                return AppTheme::couleur(m.creance > Montant() ? RoleCouleur::erreur : RoleCouleur::succes);
            return {};
        case Qt::BackgroundRole:
            // Rows 1, 3, 5 get the alternate colour; the others give an invalid value, which
            // DelegueType tests before filling the cell.
            return index.row() % 2 ? (AppTheme::couleur(RoleCouleur::ligneAlternee)) : QVariant();
        case Qt::ToolTipRole:
            return col == ColDescription ? m.description : QVariant();
        case Qt::DisplayRole:
            switch (col) {
                case ColDate:
                    return m.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
                case ColType:
                    return libelleBadge(m.type);
                case ColDescription:
                    return m.description;
                case ColDebit:
                    return m.debit > Montant() ? texteMontant(m.debit, StyleMontant::ecran) : QString();
                case ColCreance:
                    return m.creance.estNul() ? QString() : texteMontant(m.creance, StyleMontant::ecran);
            }
    }
    return {};
}

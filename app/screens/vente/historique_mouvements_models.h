#pragma once
// The lists of the client statement screen: the active clients with their balance ("Ardoise") and
// the movements of the selected client (oldest first) with their two totals.

#include "models/mouvement_client.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>

class ClientsSoldeModel : public ModeleListe<ClientSolde, QAbstractListModel> {
    Q_OBJECT
public:
    enum Roles { SoldeRole = Qt::UserRole + 1, TelephoneRole, SelectionneRole };
    using ModeleListe::ModeleListe;

    const QList<ClientSolde>& clients() const { return lignes(); }
    QVariant data(const QModelIndex& index, int role) const override;
};

class MouvementsModel : public ModeleListe<MouvementClient> {
    Q_OBJECT
public:
    enum Colonne { ColDate, ColType, ColDescription, ColDebit, ColCreance, NbColonnes };
    enum Roles { TypeRole = Qt::UserRole + 1, DebitRole, CreanceRole };
    using ModeleListe::ModeleListe;

    const QList<MouvementClient>& mouvements() const { return lignes(); }
    Montant totalDebit() const;
    Montant totalCreance() const;

    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : NbColonnes; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // "Vente", "Versement", else "Retour" (the badge of the screen).
    static QString libelleBadge(const QString& type);
};

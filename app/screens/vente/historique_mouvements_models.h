#pragma once
// The lists of the client statement screen: the active clients with their balance ("Ardoise") and
// the movements of the selected client (oldest first) with their two totals.

#include "models/mouvement_client.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>

class ClientsSoldeModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { SoldeRole = Qt::UserRole + 1, TelephoneRole, SelectionneRole };
    using QAbstractListModel::QAbstractListModel;

    void definir(QList<ClientSolde> clients);
    void definirSelection(std::optional<qint64> id);
    const QList<ClientSolde>& clients() const { return clients_; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(clients_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<ClientSolde> clients_;
    std::optional<qint64> selection_;
};

class MouvementsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonne { ColDate, ColType, ColDescription, ColDebit, ColCreance, NbColonnes };
    enum Roles { TypeRole = Qt::UserRole + 1, DebitRole, CreanceRole };
    using QAbstractTableModel::QAbstractTableModel;

    void definir(QList<MouvementClient> mouvements);
    const QList<MouvementClient>& mouvements() const { return mouvements_; }
    Montant totalDebit() const;
    Montant totalCreance() const;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(mouvements_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : NbColonnes; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // "Vente", "Versement", else "Retour" (the badge of the screen).
    static QString libelleBadge(const QString& type);

private:
    QList<MouvementClient> mouvements_;
};

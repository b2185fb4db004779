#pragma once
// The client accounts as the accounts screen lists them: the clients as loaded (by name), the
// in-memory filters (exact type, balance other than 0, a search in the lower-cased full name, the
// telephone as stored and the lower-cased address), and after the filtered rows one totals row.

#include "models/client.h"

#include <QAbstractTableModel>

class ClientsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonne { ColClient, ColAdresse, ColContact, ColCreance, ColType, NbColonnes };
    enum Roles { ClientRole = Qt::UserRole + 1, TotalRole, InitialesRole };

    using QAbstractTableModel::QAbstractTableModel;

    void definirClients(QList<Client> clients);
    void definirRecherche(const QString& texte);
    void definirFiltreType(const QString& type);  // "tous", "ordinaire", "standard"
    void definirAvecSolde(bool oui);

    const QList<Client>& clients() const { return clients_; }
    // The filtered list, in the order of `clients()`.
    const QList<Client>& clientsFiltres() const { return filtres_; }
    Montant total() const;
    bool estLigneTotal(int row) const { return !filtres_.isEmpty() && row == filtres_.size(); }

    // The filter alone (a pure function of the list and the three settings).
    static QList<Client> filtrer(const QList<Client>& clients, const QString& recherche, const QString& filtreType,
                                 bool avecSolde);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : NbColonnes; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    void refiltrer();
    QList<Client> clients_;
    QList<Client> filtres_;
    QString recherche_;
    QString filtreType_ = QStringLiteral("tous");
    bool avecSolde_ = false;
};

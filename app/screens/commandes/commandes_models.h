#pragma once
// The lists of the waiter screens and of the open orders list: the product tiles a waiter taps, the
// waiter's own open orders, and every pending sale of the shop with its filters, count and total.
// Each model is the one path that changes its rows; the filtering rules are plain functions so that
// they can be checked without a screen.

#include "models/stock.h"
#include "models/vente_attente.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace commandes {

// Products of the day whose lower-cased name or barcode contains the trimmed, lower-cased search text,
// in the list's order. `noms` and `codes` are the lower-cased names and barcodes, same order.
QVector<int> filtrerProduitsServeur(const QList<StockProduit>& produits, const QStringList& noms,
                                    const QStringList& codes, const QString& recherche);

// What narrows the open orders list. Dates are whole days; a start after the end lets nothing pass.
struct FiltresCommandes {
    QString recherche;  // as typed; trimmed and lower-cased when compared
    std::optional<QDate> du;
    std::optional<QDate> au;
    std::optional<QString> serveur;
    std::optional<QString> vendeur;

    bool actifs() const;
};

bool passeFiltres(const VenteAEncaisser& v, const FiltresCommandes& f);
// Each name once, in plain character-code order; sales without one give none.
QStringList serveursDe(const QList<VenteAEncaisser>& ventes);
QStringList vendeursDe(const QList<VenteAEncaisser>& ventes);

}  // namespace commandes

// The tiles of the ordering screen: the products offered, each marked when the basket holds it.
class ProduitsServeurModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { produitIdRole = Qt::UserRole + 1, prixRole, dansPanierRole };
    explicit ProduitsServeurModel(QObject* parent = nullptr);

    void definirProduits(const QList<StockProduit>& produits);
    void definirRecherche(const QString& texte);
    // The products the basket holds: their tiles are highlighted.
    void definirPanier(const QSet<qint64>& ids);

    const QList<StockProduit>& produits() const { return produits_; }
    QList<StockProduit> produitsFiltres() const;
    const StockProduit& produitALaLigne(int ligne) const { return produits_.at(filtres_.at(ligne)); }
    QString recherche() const { return recherche_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void refiltrer();

    QList<StockProduit> produits_;
    QStringList noms_;
    QStringList codes_;
    QVector<int> filtres_;
    QString recherche_;
    QSet<qint64> panier_;
};

// The waiter's open orders, newest first as the service gives them.
class MesCommandesModel : public ModeleListe<CommandeServeur, QAbstractListModel> {
    Q_OBJECT
public:
    explicit MesCommandesModel(QObject* parent = nullptr) : ModeleListe(parent) {}

    const QList<CommandeServeur>& commandes() const { return lignes(); }
    const CommandeServeur& commande(int i) const { return ligne(i); }

    QVariant data(const QModelIndex& index, int role) const override;

    // "F12 — Client de passage"; "12/03/2026 18:40 · 3 produit(s)"; "En attente" or "Imprimée".
    static QString titre(const CommandeServeur& c);
    static QString sousTitre(const CommandeServeur& c);
    static QString statut(const CommandeServeur& c);
};

// Every pending sale of the shop as last loaded (oldest first) and those that pass the filters.
// Changing a filter only re-selects among the loaded sales.
class CommandesNonEncaisseesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonne { numero, date, client, montant, serveur, vendeur, nbColonnes };
    explicit CommandesNonEncaisseesModel(QObject* parent = nullptr);

    void definirVentes(QList<VenteAEncaisser> ventes);
    void definirFiltres(const commandes::FiltresCommandes& f);
    const commandes::FiltresCommandes& filtres() const { return filtres_; }

    const QList<VenteAEncaisser>& ventes() const { return ventes_; }
    QList<VenteAEncaisser> filtrees() const;
    const VenteAEncaisser& venteALaLigne(int ligne) const { return ventes_.at(lignes_.at(ligne)); }
    int compte() const { return int(lignes_.size()); }
    Montant total() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    void refiltrer();

    QList<VenteAEncaisser> ventes_;
    QVector<int> lignes_;
    commandes::FiltresCommandes filtres_;
};

#pragma once
// The basket of the till: the lines about to be sold, in the order they were first created. A
// product has at most one unit line and one crate line; the pair (product id, crate flag) finds a
// line and every addition merges into it. This model is the one path that changes the lines; the
// sale state (VenteEtat) decides what to change, the views only show it.
//
// Quantities are in units, also on a crate line (3 crates of 24 are 72); a crate line shows crates.

#include "models/vente.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

class PanierModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonne { designation, conditionnement, prixU, quantite, montant, supprimer, nbColonnes };
    enum Role { ligneRole = Qt::UserRole + 1, lotRole, cleRole };

    explicit PanierModel(QObject* parent = nullptr);

    const QList<LigneVente>& lignes() const { return lignes_; }
    int taille() const { return int(lignes_.size()); }
    bool estVide() const { return lignes_.isEmpty(); }
    const LigneVente& ligne(int i) const { return lignes_.at(i); }
    // The line of that product and kind; -1 when none.
    int trouver(qint64 produitId, bool venteEnLot) const;
    // Units of the product over its unit and crate lines.
    Quantite quantiteProduit(qint64 produitId) const;
    bool contientProduit(qint64 produitId) const;
    Montant total() const;

    // Appends a line; its index.
    int ajouter(const LigneVente& l);
    // Adds to a line's quantity; a given price replaces the line's.
    void augmenter(int i, Quantite q, std::optional<Montant> prix = std::nullopt);
    void definirQuantite(int i, Quantite q);
    void retirer(int i);
    void vider();
    // Every line back to its product's standard price.
    void remettrePrixStandard();

    // Reduced columns write amounts without the currency.
    void definirColonnesReduites(bool oui);
    // The text of a line's quantity field (the view shows it in the quantity column).
    void definirTexteQuantite(const QString& cle, const QString& texte);
    QString texteQuantite(int i) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Line key: "12_det" for a unit line, "12_lot" for a crate line.
    static QString cle(const LigneVente& l);
    // Crates on a crate line (0 without a crate size), units otherwise.
    static Quantite qteAffichee(const LigneVente& l);
    // 1 unit, or one crate in units.
    static Quantite pas(const LigneVente& l);
    // The unit price, or the crate price on a crate line.
    static Montant prixAffiche(const LigneVente& l);

private:
    void ligneChangee(int i);

    QList<LigneVente> lignes_;
    QHash<QString, QString> textesQuantite_;
    bool reduites_ = false;
};

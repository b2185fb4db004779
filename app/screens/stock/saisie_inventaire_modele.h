#pragma once
// The lines of an inventory entry sheet as a table model: one row per line of the inventory, or per
// pair (shop line, warehouse line) of a combined count. It holds the sheet's state: the text typed for
// every line, the lines being saved, the searches and the sort. Searching and sorting run on the lines
// in memory: the lower-cased names and both orders are made once when the sheet opens, so a keystroke
// is one pass over the lines and a save changes its row alone.

#include "models/stock.h"
#include "screens/stock/inventaire_etat.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class SaisieInventaireModele : public QAbstractTableModel {
    Q_OBJECT
public:
    // The first group is the line of a single sheet or the shop line of a combined one; the second
    // group, the warehouse line, exists only in a combined sheet.
    enum Colonne {
        produit,
        systeme,
        compte,
        ecart,
        systemeMagasin,
        compteMagasin,
        ecartMagasin,
    };
    enum Role {
        roleLigneId = Qt::UserRole + 1,  // qint64 (of the column's side)
        roleCompte,                      // bool: the line is counted
        roleEnCours,                     // bool: the line is being saved
        roleSigne,                       // int -1/0/1 of the preview, or invalid without a value
        roleRangeeComptee,               // bool: the whole row has the counted tint
    };

    // `magasin` present: the combined sheet (`inventaire` is then the shop member).
    SaisieInventaireModele(StockInventaire inventaire, std::optional<StockInventaire> magasin,
                           QObject* parent = nullptr);

    bool combine() const { return magasin_.has_value(); }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void definirRecherche(const QString& produit, const QString& categorie);
    void definirTri(const QString& cle);  // "alpha" or "categorie"
    const QString& rechercheProduit() const { return rechercheProduit_; }
    const QString& rechercheCategorie() const { return rechercheCategorie_; }
    const QString& tri() const { return tri_; }

    // What the list shows under the current search and sort.
    QList<StockInventaireLigne> lignesAffichees() const;
    QList<inventaires::Paire> pairesAffichees() const;

    // The line ids of a row: one, or the shop then the warehouse line of a pair.
    qint64 ligneId(int rangee, int cote = 0) const;
    int cotes() const { return combine() ? 2 : 1; }
    // The row of a line, -1 when the search hides it.
    int rangeeDe(qint64 ligneId) const;
    const StockInventaireLigne* ligne(qint64 ligneId) const;

    void saisir(qint64 ligneId, const QString& texte);
    QString texteChamp(qint64 ligneId) const { return ctrl_.value(ligneId); }
    QString apercu(qint64 ligneId) const;
    std::optional<int> signe(qint64 ligneId) const;
    bool enCours(qint64 ligneId) const { return enCours_.value(ligneId); }
    bool aDesEnregistrements() const;

    // A save starting: the value to send, or nothing when the text is not a number or the line is
    // already being saved (its mark is then set).
    std::optional<Quantite> commencerEnregistrement(qint64 ligneId);
    // Its end: with a stored difference the line becomes counted at `valeur`.
    void terminerEnregistrement(qint64 ligneId, const std::optional<Quantite>& ecart, const Quantite& valeur);

    QString pied() const;
    const StockInventaire& inventaire() const { return inventaire_; }
    const std::optional<StockInventaire>& magasin() const { return magasin_; }

Q_SIGNALS:
    // The footer's counts moved.
    void comptesChanges();

private:
    struct Entree {
        int b = -1;  // in inventaire_.lignes
        int m = -1;  // in magasin_->lignes, combined only
        QString cleProduit, cleCategorie;
    };
    struct Position {
        bool magasin = false;
        int index = -1;
        int entree = -1;
    };
    const StockInventaireLigne& ligneB(const Entree& e) const { return inventaire_.lignes.at(e.b); }
    const StockInventaireLigne& ligneM(const Entree& e) const { return magasin_->lignes.at(e.m); }
    StockInventaireLigne* ligneModifiable(qint64 ligneId);
    void filtrer();
    void signalerRangee(qint64 ligneId);

    StockInventaire inventaire_;
    std::optional<StockInventaire> magasin_;
    std::vector<Entree> entrees_;
    std::vector<int> ordreAlpha_, ordreCategorie_;  // indexes of entrees_
    std::vector<int> visibles_;                     // indexes of entrees_ shown, in order
    std::vector<int> rangees_;                      // row of each entry, -1 when hidden
    QHash<qint64, Position> positions_;
    QHash<qint64, Quantite> theoriqueCharge_;  // as last loaded: the preview does not follow saves
    QHash<qint64, QString> ctrl_;
    QHash<qint64, bool> enCours_;
    QString rechercheProduit_, rechercheCategorie_;
    QString tri_ = QStringLiteral("alpha");
};

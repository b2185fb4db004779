#pragma once
// The entry sheets of an inventory in progress: one line per product (or, for a combined count, one
// pair of a shop and a warehouse line), the expected quantity, the counted quantity typed and stored
// by its confirm button, and the difference previewed from the typed text. Search by product and by
// category, sort by name or by category; rows below 700 (combined: 760) wide become cards. The sheet
// writes nothing itself: it calls the save operation the screen gives it.

#include "models/stock.h"
#include "screens/stock/inventaire_regles.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class SaisieInventaire : public QWidget {
    Q_OBJECT
public:
    // Stores one counted quantity; answers the stored difference, or nothing on failure.
    using Enregistrer =
        std::function<void(qint64 ligneId, Quantite quantite, std::function<void(std::optional<Quantite>)> fini)>;

    // `magasin` present: the combined sheet (`inventaire` is then the shop member).
    SaisieInventaire(StockInventaire inventaire, std::optional<StockInventaire> magasin, Enregistrer enregistrer,
                     std::function<void()> fermer, QWidget* parent = nullptr);

    bool combine() const { return magasin_.has_value(); }
    bool compact() const { return compact_; }
    QString titre() const;
    // What the list shows under the current search and sort.
    QList<StockInventaireLigne> _lignesAffichees() const;
    QList<inventaires::Paire> _pairesAffichees() const;
    void definirRecherche(const QString& produit, const QString& categorie);
    void definirTri(const QString& cle);  // "alpha" or "categorie"
    // The field text of a line and the confirm of one line (as its button does).
    void saisir(qint64 ligneId, const QString& texte);
    QString texteChamp(qint64 ligneId) const { return ctrl_.value(ligneId); }
    void _saveLigne(qint64 ligneId);
    bool enregistrementEnCours(qint64 ligneId) const { return enCours_.value(ligneId); }
    QString apercu(qint64 ligneId) const;
    QString pied() const;
    const StockInventaire& inventaire() const { return inventaire_; }
    const std::optional<StockInventaire>& magasin() const { return magasin_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    void reconstruireListe();
    QWidget* champSaisie(const StockInventaireLigne& l, int largeur, QWidget* parent);
    QWidget* rangee(const StockInventaireLigne& l);
    QWidget* carte(const StockInventaireLigne& l);
    QWidget* _lignePaireLarge(const inventaires::Paire& p);
    QWidget* _cartePaireCompacte(const inventaires::Paire& p);
    StockInventaireLigne* ligne(qint64 id);
    const StockInventaireLigne* ligne(qint64 id) const;
    int seuil() const { return combine() ? 760 : 700; }

    StockInventaire inventaire_;
    std::optional<StockInventaire> magasin_;
    QHash<qint64, Quantite> theoriqueCharge_;  // as last loaded: the preview does not follow saves
    Enregistrer enregistrer_;
    std::function<void()> fermer_;
    QHash<qint64, QString> ctrl_;
    QHash<qint64, bool> enCours_;
    QString rechercheProduit_, rechercheCategorie_;
    QString tri_ = QStringLiteral("alpha");
    bool compact_ = false;

    QLineEdit* produit_ = nullptr;
    QLineEdit* categorie_ = nullptr;
    QWidget* entetes_ = nullptr;
    QVBoxLayout* liste_ = nullptr;
    QWidget* listeHote_ = nullptr;
    QLabel* pied_ = nullptr;
};

#pragma once
// The entry sheets of an inventory in progress: one line per product (or, for a combined count, one
// pair of a shop and a warehouse line), the expected quantity, the counted quantity typed and stored
// by its confirm button, and the difference previewed from the typed text. Search by product and by
// category, sort by name or by category; rows below 700 (combined: 760) wide become cards. The sheet
// writes nothing itself: it calls the save operation the screen gives it.

#include "models/stock.h"
#include "screens/stock/inventaire_etat.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class SaisieInventaireModele;
class SaisieInventaireVue;

class SaisieInventaire : public QWidget {
    Q_OBJECT
public:
    // Stores one counted quantity; answers the stored difference, or nothing on failure.
    using Enregistrer =
        std::function<void(qint64 ligneId, Quantite quantite, std::function<void(std::optional<Quantite>)> fini)>;

    // `magasin` present: the combined sheet (`inventaire` is then the shop member).
    SaisieInventaire(StockInventaire inventaire, std::optional<StockInventaire> magasin, Enregistrer enregistrer,
                     std::function<void()> fermer, QWidget* parent = nullptr);

    bool combine() const;
    bool compact() const { return compact_; }
    QString titre() const;
    // What the list shows under the current search and sort.
    QList<inventaires::Paire> _pairesAffichees() const;
    void definirRecherche(const QString& produit, const QString& categorie);
    void definirTri(const QString& cle);  // "alpha" or "categorie"
    // The field text of a line and the confirm of one line (as its button does).
    void saisir(qint64 ligneId, const QString& texte);
    QString texteChamp(qint64 ligneId) const;
    void _saveLigne(qint64 ligneId);
    bool enregistrementEnCours(qint64 ligneId) const;
    QString apercu(qint64 ligneId) const;
    QString pied() const;
    const StockInventaire& inventaire() const;
    const std::optional<StockInventaire>& magasin() const;
    SaisieInventaireModele* modele() const { return modele_; }
    SaisieInventaireVue* vue() const { return vue_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QList<StockInventaireLigne> _lignesAffichees() const;

    void construire();
    void majEntetes();
    void majMargeEntetes();
    int seuil() const { return combine() ? 760 : 700; }

    SaisieInventaireModele* modele_;
    Enregistrer enregistrer_;
    std::function<void()> fermer_;
    bool compact_ = false;

    QLineEdit* produit_ = nullptr;
    QLineEdit* categorie_ = nullptr;
    QWidget* entetes_ = nullptr;
    SaisieInventaireVue* vue_ = nullptr;
    QLabel* pied_ = nullptr;
};

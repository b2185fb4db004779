#pragma once
// "Bilan produits": the product balance of the stock verifications, either the running balance
// since the latest one or a stored one chosen by its day concerned and/or its closing day, as a wide
// table with grouped headings; its screen columns and its printed columns (document and ticket)
// are chosen apart and live as long as the page.

#include "core/utils/horloge.h"
#include "models/rapport_stock_ligne.h"
#include "screens/caisse/colonnes_bilan.h"
#include "screens/shared/modele_liste.h"
#include "services/caisse/caisse_service.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class DatabaseService;
class ImprimanteTicket;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace listeperiode {
class EchecLecture;
}

namespace bilanproduits {

// The print question over `lignes` lines, titled "Impression": "Annuler", "Format ticket", "Aperçu",
// "Imprimer"; `suite` gets "ticket", "apercu" or "imprimer", nothing on "Annuler" or once `ecran` is gone.
void questionImpression(QWidget* ecran, int lignes, std::function<void(const QString&)> suite);
// Its ticket branch, "Impression ticket": "Annuler", "Aperçu", "Imprimer".
void questionTicket(QWidget* ecran, int lignes, std::function<void(const QString&)> suite);

// A row of the table: a line, or the total row after the last one with its texts column by column.
struct RangBilan {
    std::optional<RapportStockLigne> ligne;  // none: the total row
    QStringList totaux;
};

}  // namespace bilanproduits

// The table's rows: one per line, then the total row when there is a line.
class BilanProduitsModel : public ModeleListe<bilanproduits::RangBilan> {
    Q_OBJECT
public:
    using ModeleListe::ModeleListe;
    void definir(const QList<RapportStockLigne>& lignes, const QList<bilanproduits::ColonneBilan>& colonnes);
    int columnCount(const QModelIndex& = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const QList<bilanproduits::ColonneBilan>& colonnes() const;

private:
    QList<bilanproduits::ColonneBilan> colonnes_;
};

class BilanProduitsScreen : public QWidget {
    Q_OBJECT
public:
    // The clock gives "today" of the date choices and of the printed file's name.
    BilanProduitsScreen(DatabaseService* db, ImprimanteTicket& imprimante, QWidget* parent, const Horloge& horloge);

    void _charger();
    void definirJourConcerne(std::optional<QDate> j);
    void definirDateArret(std::optional<QDateTime> d);
    void _revenirEnCours();
    void masquerColonneEcran(const QString& cle, bool masquee);
    void _choisirColonnes();
    void _choisirColonnesImpression();
    void _imprimer();

    const QList<RapportStockLigne>& lignes() const { return lignes_; }
    std::optional<QDate> filtreJourConcerne() const { return _filtreJourConcerne; }
    std::optional<QDateTime> filtreDateArret() const { return _filtreDateArret; }
    QSet<QString>& masquesImpression() { return _masquesImpression; }
    QSet<QString>& masquesTicket() { return _masquesTicket; }
    QLabel* statut() const { return statut_; }
    QLabel* texteVide() const { return vide_; }
    QPushButton* boutonImprimer() const { return imprimer_; }
    QTableView* table() const { return table_; }
    BilanProduitsModel* modele() const { return modele_; }
    int chargementsTermines() const { return chargements_; }
    int largeurTable() const;

private:
    void construire();
    // Reads the latest stored balance's days, then the balance they name.
    void lireReference();
    void afficher();
    void reconstruireTable();
    void _choisirDate(bool jourConcerne);
    void lancerDocument(const QString& choix);
    void lancerTicket(const QString& choix);

    DatabaseService* db_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    std::optional<CaisseLecture> _service;
    QList<RapportStockLigne> lignes_;
    bool chargement_ = false;
    bool sansCorrespondance_ = false;
    bool referenceLue_ = false;
    std::optional<QDate> _filtreJourConcerne;
    std::optional<QDateTime> _filtreDateArret;
    QSet<QString> _masquesEcran;
    QSet<QString> _masquesImpression;
    QSet<QString> _masquesTicket;
    int chargements_ = 0;

    QPushButton* chipJour_ = nullptr;
    QPushButton* effacerJour_ = nullptr;
    QPushButton* chipArret_ = nullptr;
    QPushButton* effacerArret_ = nullptr;
    QPushButton* revenir_ = nullptr;
    QLabel* statut_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    QLabel* vide_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QWidget* entete_ = nullptr;
    QTableView* table_ = nullptr;
    BilanProduitsModel* modele_ = nullptr;
};

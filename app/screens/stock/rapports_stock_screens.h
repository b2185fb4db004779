#pragma once
// The three stock reports of the stock module: "Mouvements" (the journal filtered by period, product
// and type, with counters per type), "Flux produits" (what came in, was sold and was withdrawn per
// category and product over a period) and "Corrections" (the shortages and surpluses that closed
// inventories booked). Each screen is a title bar over its tab; each tab keeps its rules in a state
// object (rapports_stock_etat.h), reads on a worker, and prints through the listing flow or saves its
// document behind the wait dialog. Nothing here writes to the database.

#include "core/utils/horloge.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/stock/rapports_stock_etat.h"
#include "services/stock/stock_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>

class BarrePeriode;
class DatabaseService;
class DialoguesSysteme;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class SessionShell;

// What the tabs need besides their service.
struct ContexteRapport {
    DatabaseService* db = nullptr;  // the shop's settings for the documents; null: the defaults
    const Horloge* horloge = nullptr;
    DialoguesSysteme* dialogues = nullptr;
};

using ConstructeurRapport =
    std::function<QByteArray(const ConfigCave&, const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras)>;
// Saves a report's document: the shop's settings, the save dialog proposing prefixe + the time
// ("yyyyMMdd_HHmm") + ".pdf", then the build on a worker (behind the wait dialog "Génération du
// PDF..." when asked), written atomically; "PDF enregistré : " and the path. The wait dialog closes
// on every outcome; a failed build or write says why in the red bar and leaves any file there whole.
void exporterRapport(QWidget* tab, const ContexteRapport& c, const QString& prefixe, bool attente,
                     ConstructeurRapport construire);

// The frame of the three report tabs: the period bar, "Exporter" and "Imprimer", the
// rule under the filters, the pile of the tab's states, the reads on a worker, and the tab's one
// document, printed through the listing flow or saved.
class OngletRapport : public QWidget {
    Q_OBJECT
public:
    virtual void _charger() = 0;
    virtual void choisirDate(bool debut, const QDate& jour) = 0;
    virtual void _imprimerListe() = 0;
    virtual void _exporterPdf() = 0;

    int chargementsTermines() const { return chargements_; }
    QPushButton* boutonExporter() const { return exporter_; }
    QPushButton* boutonImprimer() const { return imprimer_; }

protected:
    OngletRapport(const QString& nom, StockService service, ContexteRapport contexte, QWidget* parent);

    // The period bar, in `barre`; `facultative`: its ends may stay empty, reading "Du" and "Au".
    void construireDates(QWidget* barre, bool facultative);
    // The bar's days, its pickers stopping at `dernier`; an empty end's picker opens on its `ouverture`.
    void afficherPeriode(std::optional<QDate> du, std::optional<QDate> au, const QDate& dernier,
                         const QDate& ouvertureDu = {}, const QDate& ouvertureAu = {});
    void construireBoutons(QWidget* barre);
    // The rule under the filters, then the pile of the tab's states.
    QStackedWidget* construirePile();
    // The first read once the tab is shown, and the tab as it stands meanwhile.
    void demarrer();
    virtual void afficher() = 0;

    // One read: `chargement` set while `lire` runs on a worker, then `prendre` takes what was read; a
    // failed read leaves the tab as it was and says so over it.
    template <class Lire, class Prendre>
    void lire(bool& chargement, Lire lire, Prendre prendre) {
        chargement = true;
        afficher();
        using Lu = std::invoke_result_t<Lire>;
        tache::lancer(this, std::move(lire), [this, &chargement, prendre = std::move(prendre)](tache::Issue<Lu> r) {
            const bool lu = echec_->lu(r);
            if (lu) prendre(std::move(*r));
            chargement = false;
            lectureFaite(lu);
        });
    }
    void lectureFaite(bool lu);

    // The tab's document (titre "Imprimer …", the dialog's name, the file's prefix, its period and
    // preview size), printed or saved (`attente`: behind the wait dialog).
    void imprimerDocument(const QString& titre, const QString& nomObjet, const QString& prefixe, const QDate& du,
                          const QDate& au, QSize apercu, ConstructeurRapport construire);
    void exporterDocument(const QString& prefixe, bool attente, ConstructeurRapport construire);

    QVBoxLayout* colonne_ = nullptr;
    StockService service_;
    ContexteRapport contexte_;
    BarrePeriode* periode_ = nullptr;
    QPushButton* exporter_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;

private:
    int chargements_ = 0;
    bool lu_ = false;  // a read succeeded once
};

// --- Models

class MouvementsStockModel : public ModeleListe<StockMouvement> {
    Q_OBJECT
public:
    enum class Colonne { type, produit, detail, stock, quantite, date, par };
    static constexpr int kNbColonnes = 7;
    explicit MouvementsStockModel(QObject* parent = nullptr) : ModeleListe(parent) {}
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
};

class FluxProduitsModel : public ModeleListe<RangFlux> {
    Q_OBJECT
public:
    enum class Colonne {
        categorie,
        produit,
        prixAchat,
        qteEntree,
        montantEntree,
        entreeCategorie,
        prixVente,
        qteVendue,
        montantVendu,
        venduCategorie,
        qteDefect,
        montantDefect,
        defectCategorie
    };
    using ModeleListe::ModeleListe;
    void definir(QList<ProduitSortiCategorie> categories, bool ventes, bool defectueux, bool entrees);
    const QList<Colonne>& colonnes() const { return colonnes_; }
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    QList<ProduitSortiCategorie> categories_;
    QList<Colonne> colonnes_;
};

// A row of the corrections table: a product of a category, by their ranks.
struct RangCorrection {
    int categorie;
    int produit;
};

class CorrectionsModel : public ModeleListe<RangCorrection> {
    Q_OBJECT
public:
    enum class Colonne { categorie, produit, qteManquant, montantManquant, qteExcedent, montantExcedent, total };
    static constexpr int kNbColonnes = 7;
    using ModeleListe::ModeleListe;
    void definir(const QList<CorrectionCategorie>& categories);
    // The first row of each category and its number of rows.
    QList<std::pair<int, int>> blocs() const;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    QList<CorrectionCategorie> categories_;
};

// --- Stock movements

class MouvementsTab : public OngletRapport {
    Q_OBJECT
public:
    MouvementsTab(StockService service, QList<StockProduit> produits, ContexteRapport contexte,
                  QWidget* parent = nullptr);

    void _charger() override;
    void choisirDate(bool debut, const QDate& jour) override;
    void choisirProduit(std::optional<qint64> id);
    void choisirType(const std::optional<QString>& type);
    void _imprimerListe() override;
    void _exporterPdf() override;

    const MouvementsEtat& etat() const { return etat_; }
    QToolButton* boutonReset() const { return reset_; }
    QLabel* piedCompte() const { return compte_; }
    QWidget* pied() const { return pied_; }
    QTableView* liste() const { return liste_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void _resetFiltres();

    void afficher() override;
    void disposer();
    ConstructeurRapport document() const;

    QList<StockProduit> produits_;
    MouvementsEtat etat_;
    bool large_ = true;
    QComboBox* produit_ = nullptr;
    QToolButton* reset_ = nullptr;
    class QGridLayout* barre_ = nullptr;
    QList<QPushButton*> types_;
    QTableView* liste_ = nullptr;
    MouvementsStockModel* modele_ = nullptr;
    QWidget* pied_ = nullptr;
    QLabel* compte_ = nullptr;
    QHBoxLayout* badges_ = nullptr;
};

class MouvementsScreen : public QWidget {
    Q_OBJECT
public:
    MouvementsScreen(DatabaseService* db, const SessionShell* session, ContexteRapport contexte,
                     QWidget* parent = nullptr);
    void _charger();
    bool chargement() const { return chargement_; }
    MouvementsTab* tab() const { return tab_; }

private:
    std::optional<StockService> service_;
    ContexteRapport contexte_;
    QList<StockProduit> produits_;
    bool chargement_ = true;
    listeperiode::EchecLecture* echec_ = nullptr;
    QVBoxLayout* hote_ = nullptr;
    QWidget* indicateur_ = nullptr;
    QPointer<MouvementsTab> tab_;
};

// --- Product flows

class FluxProduitsTab : public OngletRapport {
    Q_OBJECT
public:
    FluxProduitsTab(StockService service, ContexteRapport contexte, QWidget* parent = nullptr);

    void _charger() override;
    void choisirDate(bool debut, const QDate& jour) override;
    void choisirOption(int option, bool coche);  // 0 sales, 1 defective, 2 entries
    void choisirCategorie(const std::optional<QString>& nom);
    void choisirProduit(std::optional<qint64> id);
    void _imprimerListe() override;
    void _exporterPdf() override;

    const FluxProduitsEtat& etat() const { return etat_; }
    QStackedWidget* contenu() const { return pile_; }
    QTableView* table() const { return table_; }
    FluxProduitsModel* modele() const { return modele_; }

private:
    void _ouvrirColonnesPdf();

    void afficher() override;
    ConstructeurRapport document() const;

    FluxProduitsEtat etat_;
    QList<QPushButton*> options_;
    QComboBox* categorie_ = nullptr;
    QComboBox* produit_ = nullptr;
    QTableView* table_ = nullptr;
    FluxProduitsModel* modele_ = nullptr;
    bool majFiltres_ = false;
};

class FluxProduitsScreen : public QWidget {
    Q_OBJECT
public:
    FluxProduitsScreen(DatabaseService* db, const SessionShell* session, ContexteRapport contexte,
                       QWidget* parent = nullptr);
    FluxProduitsTab* tab() const { return tab_; }

private:
    FluxProduitsTab* tab_ = nullptr;
};

// --- Inventory corrections

class CorrectionsTab : public OngletRapport {
    Q_OBJECT
public:
    CorrectionsTab(StockService service, ContexteRapport contexte, QWidget* parent = nullptr);

    void _charger() override;
    void choisirDate(bool debut, const QDate& jour) override;
    void _imprimerListe() override;
    void _exporterPdf() override;

    const CorrectionsEtat& etat() const { return etat_; }
    QStackedWidget* contenu() const { return pile_; }
    QTableView* table() const { return table_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void afficher() override;
    ConstructeurRapport document() const;

    CorrectionsEtat etat_;
    class QGridLayout* barre_ = nullptr;
    bool large_ = true;
    QTableView* table_ = nullptr;
    CorrectionsModel* modele_ = nullptr;
};

class CorrectionsScreen : public QWidget {
    Q_OBJECT
public:
    CorrectionsScreen(DatabaseService* db, const SessionShell* session, ContexteRapport contexte,
                      QWidget* parent = nullptr);
    CorrectionsTab* tab() const { return tab_; }

private:
    CorrectionsTab* tab_ = nullptr;
};

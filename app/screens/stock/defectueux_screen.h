/*
 * Declares two table models, a tab and the screen that hosts it. The screen and the tab each hold
 * products and journal rows by value, and the tab receives its lists through its constructor or
 * definirDonnees. In the other direction the tab has two callbacks, one for a new withdrawal and
 * one for a refresh. The chosen operation and the period belong to the tab, which takes new rows
 * without being rebuilt.
 */
#pragma once
// "Historique des retraits défectueux": the defective-goods withdrawals of a period rebuilt from
// their journal rows, their lines and value, their cancellation (the stock service puts the goods
// back into the stock they left), and the withdrawal screen for a new one. The screen loads; its
// tab filters, groups, lists, details and cancels, all in memory.

#include "core/utils/horloge.h"
#include "screens/stock/operations_stock_widgets.h"
#include "screens/stock/retrait_defectueux_etat.h"
#include "services/stock/stock_service.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace listeperiode {
class EchecLecture;
}
// Forward declarations are enough for classes held by pointer or reference. CarteDetail and
// StockService are held by value, so their full headers are included above.
class BarrePeriode;
class DatabaseService;
class ImprimanteTicket;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class SessionShell;

// One row per withdrawal. The product list travels with the rows, so a reload has to pass both
// again through definir.
class OperationsRetraitModel : public ModeleOperation<OperationRetrait> {
    Q_OBJECT
public:
    enum class Colonne { date, operation, nbArticles, motif, valeur };
    explicit OperationsRetraitModel(QObject* parent = nullptr);
    void definir(const QList<OperationRetrait>& ops, const QList<StockProduit>& produits);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // QList shares its data until one side writes, so holding the products here as well as in the
    // tab costs little.
    QList<StockProduit> produits_;
};

// The same arrangement for the journal rows of one withdrawal: StockMouvement rows plus the
// products passed with them.
class LignesRetraitModel : public ModeleOperation<StockMouvement> {
    Q_OBJECT
public:
    enum class Colonne { produit, motif, quantite, montant };
    explicit LignesRetraitModel(QObject* parent = nullptr);
    void definir(const QList<StockMouvement>& m, const QList<StockProduit>& produits);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<StockProduit> produits_;
};

// Works on the lists it was given and keeps its own filter state (debut_, fin_, rechercheTexte_)
// apart from them, which is what allows the data to change under an unchanged filter.
class DefectueuxTab : public QWidget {
    Q_OBJECT
public:
    // The clock is kept as a reference and the session as a plain pointer, so both must outlive
    // the tab. The service is optional, and code using it has to test it first.
    DefectueuxTab(QList<StockProduit> produits, QList<StockMouvement> mouvements, std::optional<StockService> service,
                  const SessionShell* session, const Horloge& horloge, std::function<void()> onNouveauRetrait,
                  std::function<void()> onActualiser, QWidget* parent = nullptr);

    // A silent reload: new rows, the same period, search and selection.
    void definirDonnees(QList<StockProduit> produits, QList<StockMouvement> mouvements);
    // The bounds are moments, not just days, so the time part of each one counts.
    void definirPeriode(const QDateTime& debut, const QDateTime& fin);
    void definirRecherche(const QString& texte);
    void choisir(const OperationRetrait& op);
    void _confirmerAnnulation(const OperationRetrait& op);

    QList<OperationRetrait> _operations() const;
    QDateTime debut() const { return debut_; }
    QDateTime fin() const { return fin_; }
    // Empty when nothing is chosen. The reference points at the tab's own member, so copy the
    // value if it must survive a change of selection.
    const std::optional<OperationRetrait>& selection() const { return selection_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QTableView* liste() const { return liste_; }
    QPushButton* boutonAnnuler() const { return annuler_; }
    QLabel* piedCompte() const { return piedCompte_; }
    QLabel* piedValeur() const { return piedValeur_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    bool _peutAnnuler(const OperationRetrait& op) const;
    QList<StockMouvement> _mouvementsPeriode() const;
    Montant _valeurTotalePeriode() const;

    void construire();
    void construireFiltres(QVBoxLayout* v);
    void construireListe();
    void construireDetail();
    void construirePied(QVBoxLayout* v);
    void afficher();
    void afficherDetail();
    void disposer();

    QList<StockProduit> produits_;
    QList<StockMouvement> mouvements_;
    std::optional<StockService> service_;
    const SessionShell* session_;
    const Horloge& horloge_;
    std::function<void()> onNouveauRetrait_;
    std::function<void()> onActualiser_;
    QString rechercheTexte_;
    QDateTime debut_;
    QDateTime fin_;
    // A copy rather than a pointer into affiches_, so replacing the lists cannot leave it
    // dangling.
    std::optional<OperationRetrait> selection_;
    QList<OperationRetrait> affiches_;
    bool large_ = true;

    BarrePeriode* periode_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QWidget* actualiser_ = nullptr;
    QWidget* nouveau_ = nullptr;
    // Writing "class" here declares QGridLayout on the spot, which is why it is missing from the
    // forward declarations above.
    class QGridLayout* filtres_ = nullptr;
    class QGridLayout* grillePied_ = nullptr;
    class QGridLayout* grilleCorps_ = nullptr;
    // Two bits give the values 0 to 3, for instance 2 for wide bars with the detail beside the
    // list. The initial -1 is none of these, so it cannot be taken for a layout already applied.
    int disposition_ = -1;  // bit 0: narrow bars, bit 1: detail beside the list
    QScrollArea* defile_ = nullptr;
    QWidget* corps_ = nullptr;
    QWidget* panneauListe_ = nullptr;
    QStackedWidget* pileListe_ = nullptr;
    QTableView* liste_ = nullptr;
    OperationsRetraitModel* modele_ = nullptr;
    // The chosen operation's card: hint, record, title, badge, date and agent.
    operationsstock::CarteDetail detail_;
    QPushButton* annuler_ = nullptr;
    QTableView* lignes_ = nullptr;
    LignesRetraitModel* modeleLignes_ = nullptr;
    QLabel* nbProduits_ = nullptr;
    QLabel* valeurDetail_ = nullptr;
    QLabel* piedCompte_ = nullptr;
    QLabel* piedPeriode_ = nullptr;
    QLabel* piedValeur_ = nullptr;
};

// Holds the loaded data and the loading state. The printer and the clock are references and must
// outlive the screen.
class DefectueuxScreen : public QWidget {
    Q_OBJECT
public:
    // `imprimante`: the post's printer, whose settings give the withdrawal's barcode reader.
    DefectueuxScreen(DatabaseService* db, const SessionShell* session, ImprimanteTicket& imprimante,
                     const Horloge& horloge, QWidget* parent = nullptr);

    void _charger(bool silent = false);

    bool chargement() const { return chargement_; }
    bool magasinActif() const { return magasinActif_; }
    const QList<StockProduit>& produits() const { return produits_; }
    // Null while there is no tab, so callers must test it.
    DefectueuxTab* tab() const { return tab_; }
    int chargementsTermines() const { return chargements_; }

private:
    void _ouvrirRetrait();

    void afficher();

    DatabaseService* db_;
    const SessionShell* session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    std::optional<StockService> service_;
    QList<StockProduit> produits_;
    QList<StockMouvement> mouvements_;
    bool magasinActif_ = false;
    // True from construction, so the screen counts as loading before its first read has even
    // started.
    bool chargement_ = true;
    int chargements_ = 0;
    bool lu_ = false;  // one read succeeded
    listeperiode::EchecLecture* echec_ = nullptr;
    QVBoxLayout* hote_ = nullptr;
    QWidget* indicateur_ = nullptr;
    // QPointer turns null by itself when the tab is destroyed, for instance along with its parent
    // widget.
    QPointer<DefectueuxTab> tab_;
};

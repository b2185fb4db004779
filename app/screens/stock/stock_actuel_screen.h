#pragma once
// The current stock screen, main screen of the stock module: it loads the active products, the
// categories, the packaging types and the switches that decide which columns and actions exist,
// shows its title bar above the list tab, and carries out every write the tab and its dialogs ask
// for (product save, deletion with undo, selling flags, scale code, categories, defective
// withdrawal, manual correction, the transfer screen). After each successful write it reloads
// without its loading indicator.
//
// Deletions go into the undo history it is given (at most five entries, newest first), shown as a
// pile of bands over the bottom right corner with a restore button and its count; the application's
// history outlives the screen, not the program.

#include "core/utils/horloge.h"
#include "core/widgets/dialogues_systeme.h"
#include "models/parametres.h"
#include "models/stock.h"
#include "screens/stock/stock_actuel_tab.h"
#include "services/stock/historique_suppressions.h"
#include "services/stock/stock_service.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DatabaseService;
class DialogueSuperpose;
class ImprimanteTicket;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SessionShell;
class StockActuelTab;
class PileSuppressions;

class StockActuelScreen : public QWidget {
    Q_OBJECT
public:
    // The warehouse-to-shop transfer entry screen, given by the transfer screens: given the products,
    // the database, the user's id and the way to close its dialog with its answer. Empty: the dialog
    // says the screen is not there yet.
    using FabriqueTransfert = std::function<QWidget*(const QList<StockProduit>&, DatabaseService&,
                                                     std::optional<qint64>, std::function<void(bool)> fermer)>;

    // The session's changes redraw the rights; the dialogs and the clock are those of the list tab;
    // the post's printer gives the device settings (the scale).
    StockActuelScreen(DatabaseService* db, const SessionShell* session, HistoriqueSuppressions& historique,
                      ImprimanteTicket& imprimante, QWidget* parent, DialoguesSysteme& dialogues,
                      const Horloge& horloge, FabriqueTransfert fabriqueTransfert = {});
    ~StockActuelScreen() override;

    void _charger(bool silent = false);

    // The operations handed to the list tab and its dialogs.
    void _showFormDefectueux(const StockProduit& p);
    void _supprimerProduit(const StockProduit& p);
    void _supprimerProduitsLot(const QList<StockProduit>& produits, std::function<void(bool)> fini);
    void _toggleDecouvert(qint64 id, bool valeur);
    void _tousDecouvert(bool valeur);
    void _toggleVenduAuPoids(qint64 id, bool valeur);
    void _setCodeBalance(qint64 id, const QString& code);
    void _corrigerStock(qint64 id, const QString& origine, double quantite, const QString& motif,
                        std::function<void()> fini);
    // The correction is offered to "super_admin" only (any case).
    bool correctionOfferte() const;

    // Undo history; a band's buttons restore or hide its entry.
    void _ajouterSuppression(const QList<StockProduit>& produits);
    void restaurerEntree(int index) { _restaurerEntree(index); }
    void masquerEntree(int index) { _masquerEntree(index); }
    void basculerPile();
    bool pileOuverte() const { return pileOuverte_; }
    PileSuppressions* pile() const { return pile_; }
    const HistoriqueSuppressions& historique() const { return historique_; }

    bool chargement() const { return chargement_; }
    // The rows shown: the list's model owns them (none before a first good read).
    const QList<StockProduit>& produits() const;
    StockActuelTab* tab() const { return tab_; }
    QWidget* indicateurChargement() const { return indicateur_; }
    QToolButton* boutonActualiser() const { return actualiser_; }
    // Loads finished since the creation (tests wait on it).
    int chargementsTermines() const { return chargementsTermines_; }
    // The last read failed: what is shown is the last good read (or nothing, before the first).
    bool lectureEchouee() const { return lectureEchouee_; }
    QLabel* bandeauLecture() const { return bandeauLecture_; }

    // For tests: the restore under its own name.
    void _restaurerEntree(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void _saveProduit(const SaisieProduit& s, std::function<void(bool)> fini);
    void _addCategorie(const QString& nom, FinAjoutCategorie fini);
    void _deleteCategorie(qint64 id, const QString& nom, std::function<void(SuppressionCategorie)> fini);
    void _ouvrirTransfert();

    void _masquerEntree(int index);
    void construire();
    // New rows when a read succeeded; without them the list shows what it holds.
    void afficherTab(std::optional<DonneesStockTab> donnees);
    void retraitDefectueux(const StockProduit& p, double quantite, const QString& motif, std::function<void(bool)> fini,
                           QPointer<QWidget> formulaire);
    void placerPile();

    DatabaseService* db_;
    const SessionShell* session_;
    HistoriqueSuppressions& historique_;
    ImprimanteTicket& imprimante_;
    DialoguesSysteme& dialogues_;
    const Horloge& horloge_;
    FabriqueTransfert fabriqueTransfert_;
    std::optional<StockService> service_;
    bool chargement_ = true;
    QList<StockCategorie> categories_;
    QList<Emballage> emballages_;
    bool magasinActif_ = false;
    bool balanceActive_ = false;
    double seuilDefaut_ = 5;
    bool qteCasierActif_ = true;
    bool pileOuverte_ = false;
    int chargementsTermines_ = 0;
    bool lectureEchouee_ = false;
    bool dejaLu_ = false;  // one read succeeded
    QLabel* bandeauLecture_ = nullptr;

    QVBoxLayout* corps_ = nullptr;
    QWidget* indicateur_ = nullptr;
    StockActuelTab* tab_ = nullptr;
    QToolButton* actualiser_ = nullptr;
    PileSuppressions* pile_ = nullptr;
};

// The floating group of the undo history: the bands of the visible entries and the restore
// button with the number of entries.
class PileSuppressions : public QWidget {
    Q_OBJECT
public:
    explicit PileSuppressions(StockActuelScreen* ecran);
    void reconstruire();
    QToolButton* boutonRestaurer() const { return bouton_; }
    QString badge() const;
    // The bands shown, newest first: headline and preview of each.
    QList<QPair<QString, QString>> bandes() const;
    // The texts of one entry's band.
    static QString titreBande(const SuppressionEntry& e);
    static QString apercuBande(const SuppressionEntry& e);

private:
    StockActuelScreen* ecran_;
    QVBoxLayout* bandes_;
    QToolButton* bouton_;
    QLabel* badge_;
};

// The defective withdrawal form of one product.
class FormMouvement : public QWidget {
    Q_OBJECT
public:
    using Envoyer = std::function<void(double quantite, const QString& motif, std::function<void(bool)> fini)>;
    FormMouvement(const StockProduit& p, Envoyer envoyer, QWidget* parent = nullptr);
    void _submit();
    QLineEdit* champQuantite() const { return quantite_; }
    QPlainTextEdit* champMotif() const { return motif_; }
    bool envoiEnCours() const { return enCours_; }

Q_SIGNALS:
    void annule();

private:
    Envoyer envoyer_;
    QLineEdit* quantite_;
    QPlainTextEdit* motif_;
    QPushButton* enregistrer_;
    QWidget* anneau_;
    bool enCours_ = false;
};

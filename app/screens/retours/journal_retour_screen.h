/*
 * Declares a list-and-detail page for past returns, with one table model for the list, another for
 * the lines of the selected return, and a delegate that draws cards. JournalRetourScreen keeps its
 * state in `etat_` and its data access in `service_`, while the widgets are plain pointers filled
 * in after construction starts. The load, paging and filter methods are public, so a host or a
 * test can drive the page without simulating clicks. The page does not close itself: it emits
 * fermetureDemandee() and leaves the closing to whoever opened it.
 */
#pragma once
// "Journal des retours": the recorded returns of a period, 100 a page, filtered by search (client,
// telephone or number, 400 ms after the last keystroke), status, refund mode and waiter; the count
// and total of every matching return; the lines of the selected one, its ticket reprinted, relayed
// or previewed, its cancellation (right 117, checked again by the service); the printed listing of
// every matching return. Narrow windows show cards, and the detail in their place.

#include "core/utils/horloge.h"
#include "screens/retours/journal_retour_etat.h"
#include "services/retours/retour_produit_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

namespace listeperiode {
class EchecLecture;
}
// Forward declarations are enough for these types because the header holds them by pointer or
// reference. `service_`, `etat_` and the models' base class are used by value or inherited, so
// their headers have to be included above.
class BarrePeriode;
class ChampDate;
class DatabaseService;
class ImprimanteTicket;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class SessionUtilisateur;

namespace journalretours {

// The reprint question of a return's ticket, `texte` naming the return: "Annuler", "Aperçu", "Imprimer";
// `suite` gets "apercu" or "imprimer", nothing on "Annuler" or once `ecran` is gone.
void questionTicket(QWidget* ecran, const QString& texte, std::function<void(const QString&)> suite);

}  // namespace journalretours

class JournalRetoursModele : public ModeleListe<LigneHistoriqueRetour> {
    Q_OBJECT
public:
    // The enumerators are the section numbers: Numero is 0, Statut is 7, and NbColonnes comes out
    // as 8. A new column must go before NbColonnes, since columnCount() returns it, and data() and
    // headerData() must follow the same order.
    enum Colonne { Numero, Date, Heure, Client, Serveur, Montant, Mode, Statut, NbColonnes };
    // Starts one above Qt::UserRole, outside the range Qt keeps for its own roles.
    enum Role { RetourRole = Qt::UserRole + 1 };
    using ModeleListe::ModeleListe;
    // Hands out a reference, not a copy: take a copy of the return before anything that may
    // replace the model's rows. `rang` is not checked here.
    const LigneHistoriqueRetour& retour(int rang) const { return ligne(rang); }
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
};

class DetailRetourModele : public ModeleListe<LigneRetour> {
    Q_OBJECT
public:
    // Same scheme as the list model: Produit is 0 and NbColonnes is 4. Montant is column 3 here
    // but 5 in JournalRetoursModele, so qualify the name when using it.
    enum Colonne { Produit, Qte, PrixUnitaire, Montant, NbColonnes };
    using ModeleListe::ModeleListe;
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
};

// One card of the narrow list: number, date and status; client; mode and amount.
class CarteRetourDelegue : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    // The view reserves each card's rectangle from this size and then passes that rectangle to
    // paint(), so both must work from the same measurements or the text gets clipped.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override;
};

class JournalRetourScreen : public QWidget {
    Q_OBJECT
public:
    // `dansDialogue`: shown over another page, with a close button in its title bar.
    JournalRetourScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                        const Horloge& horloge, bool dansDialogue = false, QWidget* parent = nullptr);

    void _charger();
    void _chargerPage();
    void _pageSuivante();
    void _pagePrecedente();
    void _onClientChanged(const QString& texte);
    void _chargerDetail(int rang);
    void _reimprimerTicket();
    void _annulerRetour();
    void _imprimerListe();
    void definirDu(const QDate& d);
    void definirAu(const QDate& d);
    void choisirStatut(const QString& s);
    void choisirMode(const QString& m);
    void choisirServeur(std::optional<qint64> id);
    void retourALaListe();

    const JournalRetourEtat& etat() const { return etat_; }
    // Writing through this overload changes the state object and nothing else. No widget is
    // refreshed and no load is started by it.
    JournalRetourEtat& etat() { return etat_; }
    int chargementsTermines() const { return termines_; }
    int detailsTermines() const { return detailsTermines_; }
    bool etroit() const { return etroit_; }
    // These accessors return the page's own widgets, not copies. The caller may read or trigger
    // them but must not delete them.
    QLineEdit* champRecherche() const { return recherche_; }
    QComboBox* choixServeur() const { return serveur_; }
    QPushButton* boutonImprimerListe() const { return imprimer_; }
    QToolButton* boutonPrecedente() const { return precedente_; }
    QToolButton* boutonSuivante() const { return suivante_; }
    QLabel* textePage() const { return page_; }
    QLabel* texteNombre() const { return nombre_; }
    QLabel* textePeriode() const { return periode_; }
    QLabel* texteMontant() const { return montant_; }
    QPushButton* boutonAnnuler() const { return annuler_; }
    QPushButton* boutonImprimer() const { return reimprimer_; }
    QWidget* panneauDetail() const { return detail_; }
    QWidget* pied() const { return pied_; }
    const listeperiode::EchecLecture* echecLecture() const { return echec_; }
    QTableView* table() const { return table_; }
    QListView* cartes() const { return cartes_; }
    QToolButton* boutonFermer() const { return fermer_; }

Q_SIGNALS:
    // Needs a connected host to have an effect: RetourProduitScreen links it to fermer(0) on the
    // overlay it opens around this page.
    void fermetureDemandee();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    QWidget* construireFiltres(QWidget* contenu);
    QWidget* construireListe(QWidget* corps);
    QWidget* construireDetail(QWidget* corps);
    QWidget* construireEnteteDetail();
    QWidget* construirePageInvite();
    QWidget* construirePageAttenteDetail();
    QWidget* construireFiche();
    QWidget* construireLignesDetail(QWidget* fiche);
    QWidget* construireActionsDetail(QWidget* fiche);
    QWidget* construirePied(QWidget* contenu);
    void disposer();
    void afficherListe();
    void afficherDetail();
    void afficherPied();

    // These four are references that the page does not own, so the objects behind them must
    // outlive it.
    DatabaseService& db_;
    const SessionUtilisateur& session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    // Members are initialised in declaration order. Keep `service_` and `etat_` below the
    // references, so that building them may rely on those being set.
    RetourProduitService service_;
    JournalRetourEtat etat_;
    bool dansDialogue_;
    // False until a layout pass says otherwise, so early code sees the wide arrangement.
    bool etroit_ = false;
    int termines_ = 0;
    int detailsTermines_ = 0;
    QTimer* debounce_ = nullptr;

    QToolButton* fermer_ = nullptr;
    BarrePeriode* barrePeriode_ = nullptr;
    ChampDate* du_ = nullptr;
    ChampDate* au_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QComboBox* statut_ = nullptr;
    QComboBox* mode_ = nullptr;
    QComboBox* serveur_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    QWidget* zoneListe_ = nullptr;
    QStackedWidget* pileListe_ = nullptr;
    QTableView* table_ = nullptr;
    QListView* cartes_ = nullptr;
    JournalRetoursModele* modele_ = nullptr;
    QWidget* detail_ = nullptr;
    QToolButton* retourDetail_ = nullptr;
    QStackedWidget* pileDetail_ = nullptr;
    QLabel* titreDetail_ = nullptr;
    QLabel* dateDetail_ = nullptr;
    QLabel* clientDetail_ = nullptr;
    QLabel* serveurDetail_ = nullptr;
    QStackedWidget* pileLignes_ = nullptr;
    // Concerns the detail side and has no accessor: echecLecture() returns `echec_`, not this one.
    listeperiode::EchecLecture* echecDetail_ = nullptr;
    DetailRetourModele* modeleDetail_ = nullptr;
    QLabel* totalDetail_ = nullptr;
    QLabel* modeDetail_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* reimprimer_ = nullptr;
    QWidget* pied_ = nullptr;
    QWidget* corps_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QLabel* nombre_ = nullptr;
    QLabel* periode_ = nullptr;
    QToolButton* precedente_ = nullptr;
    QLabel* page_ = nullptr;
    QToolButton* suivante_ = nullptr;
    QLabel* montant_ = nullptr;
};

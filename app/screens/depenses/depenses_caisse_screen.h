/*
 * Declares a table model over expense rows and the screen that owns it. The screen keeps its
 * filters and rows in one DepensesEtat, and the model receives the rows from there when the screen
 * repaints. The database, session and clock are borrowed by reference and must outlive the screen.
 */
#pragma once
// "Gestion des depenses caisse": the register and accounting expenses of a period with their
// filters and totals, the detail of one expense, its deletion (administrators, its creator, or
// anybody when it has none), the entry dialog of a new expense, and the printed listing (plain, or
// grouped by date and/or category) with its per-post column choice.

#include "core/utils/horloge.h"
#include "screens/depenses/depenses_etat.h"
#include "services/depenses/depenses_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QWidget>

namespace listeperiode {
class EchecLecture;
}
class BarrePeriode;
class DatabaseService;
class DialogueSuperpose;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class SessionUtilisateur;

// Read-only table view of the expense rows, with an extra column for deletion whose content
// depends on the session.
class DepensesModele : public ModeleListe<Depense> {
    Q_OBJECT
public:
    // The values are column indices, used by the cell, title, width and click code. NbColonnes
    // must stay last, since it serves as the column count, here 6.
    enum Colonne { Date, Description, Montant, Type, Operateur, Supprimer, NbColonnes };
    DepensesModele(const SessionUtilisateur& session, QObject* parent = nullptr);
    const Depense& depense(int rang) const { return ligne(rang); }
    // Tells whether this session may delete the row; the bin icon and the click handler both rely
    // on it.
    bool supprimable(int rang) const;
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    const SessionUtilisateur& session_;
};

// The public methods starting with an underscore are the screen's actions, which its buttons call
// too. Child widgets are exposed through getters that return borrowed pointers.
class DepensesCaisseScreen : public QWidget {
    Q_OBJECT
public:
    DepensesCaisseScreen(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                         QWidget* parent = nullptr);

    // Starts a load and returns before the rows arrive; chargementsTermines() grows once the
    // result has been handled.
    void _charger();
    void _supprimer(const Depense& d);
    void _voirDetail(const Depense& d);
    void _ouvrirFiltresAvances();
    void _ouvrirDialog();
    void _showGestionColonnesPdf();
    void _imprimerListe();
    void _setColonnePdfVisible(const QString& cle, bool visible);

    // The period fields' choice: the footer follows at once, the list waits for "Filtrer".
    void definirDu(const QDate& d);
    void definirAu(const QDate& d);
    // Unlike the dates, the type and the category start a load at once.
    void choisirType(const QString& type);
    void choisirCategorie(const std::optional<QString>& c);

    const DepensesEtat& etat() const { return etat_; }
    // Changes made through this reference are not repainted by themselves; the next load or
    // refresh shows them.
    DepensesEtat& etat() { return etat_; }
    int chargementsTermines() const { return termines_; }
    QPushButton* boutonImprimerListe() const { return imprimer_; }
    QPushButton* boutonNouvelle() const { return nouvelle_; }
    QPushButton* boutonRegroupement() const { return regroupement_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QTableView* table() const { return table_; }
    DepensesModele* modele() const { return modele_; }
    QWidget* pied() const { return pied_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    QWidget* construireTitre();
    QWidget* construireFiltres(QWidget* contenu);
    QWidget* construireListe(QWidget* contenu);
    QWidget* construirePied(QWidget* contenu);
    void afficher();
    void afficherPied();
    void disposer();

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
    // Copied into the tasks that read or delete, so they do not work on this member.
    DepensesService service_;
    // The one source for the display: widgets are filled from it and are not read back for a
    // query.
    DepensesEtat etat_;
    int termines_ = 0;
    // This pointer and the widget pointers below are null until construire() has run.
    BarrePeriode* barrePeriode_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* categorie_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QPushButton* regroupement_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    QPushButton* nouvelle_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    QLabel* vide_ = nullptr;
    QTableView* table_ = nullptr;
    DepensesModele* modele_ = nullptr;
    QWidget* pied_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QLabel* nombre_ = nullptr;
    QLabel* periode_ = nullptr;
    QLabel* totalCaisse_ = nullptr;
    QLabel* totalComptable_ = nullptr;
    QLabel* total_ = nullptr;
};

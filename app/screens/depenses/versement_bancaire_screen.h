/*
 * Declares three classes around a filtered list of deposits: a table model, an entry form and the
 * screen that shows the list. The screen keeps the rows, the banks, the period and the loading
 * flag in one `VersementBancaireEtat`, and its public getters read that state directly. The form
 * is a QObject rather than a widget; it holds its own service and its own copy of the deposit
 * being edited, and its one signal carries no data.
 */
#pragma once
// "Versement bancaire": the bank deposits of a period, filtered by bank and account, with their
// total; a deposit is recorded or edited in the form "Nouveau versement bancaire" / "Modifier le
// versement", deleted after confirmation, and the list prints landscape (A4, or A5 when the shop's
// invoice format is "A5").

#include "core/widgets/dialogue_superpose.h"
#include "core/utils/horloge.h"
#include "screens/depenses/versement_bancaire_etat.h"
#include "services/depenses/versement_bancaire_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <optional>

namespace listeperiode {
// Forward declarations are enough for types used here only through pointers or references; code
// that calls into them needs their own headers.
class EchecLecture;
}
class BarrePeriode;
class ChampDate;
class DatabaseService;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class SessionUtilisateur;

namespace versementecran {
// "Espèces", "Mobile Money", or the stored code.
QString modeLabel(const QString& mode);
}  // namespace versementecran

// Adapts deposits to Qt's views: the base template supplies the rows through `ligne`, and this
// class adds the columns, the cell contents and the headers.
class VersementsModele : public ModeleListe<VersementBancaire> {
    Q_OBJECT
public:
    // Qt passes these values as section numbers, so their order is the column order. `NbColonnes`
    // must stay last: the nine entries before it run from 0 to 8, which makes it 9, the value
    // `columnCount` returns.
    enum Colonne { Date, Banque, Compte, Mode, Montant, Reference, Agent, Modifier, Supprimer, NbColonnes };
    using ModeleListe::ModeleListe;
    // Adds no range check of its own, so `rang` should come from an index of this model.
    const VersementBancaire& versement(int rang) const { return ligne(rang); }
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
};

// The entry form, for a new deposit (`edite` absent) or an edit.
class FormVersement : public QObject {
    Q_OBJECT
public:
    FormVersement(QWidget* contexte, QList<versement::Banque> banques, const VersementBancaireService& service,
                  const Horloge& horloge, std::optional<VersementBancaire> edite = std::nullopt);
    void ouvrir();
    bool _valid() const;
    void _sauvegarder();
    void choisirBanque(std::optional<qint64> id);

    QWidget* dialogue() const { return dialogue_; }
    QComboBox* choixBanque() const { return banque_; }
    QComboBox* choixCompte() const { return compte_; }
    QComboBox* choixMode() const { return mode_; }
    QLineEdit* champMontant() const { return montant_; }
    QLineEdit* champReference() const { return reference_; }
    QPlainTextEdit* champNotes() const { return notes_; }
    ChampDate* champDate() const { return date_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }

signals:
    void enregistre();

private:
    void afficherBanque();
    void actualiser();
    void _dialogAvertissement(const QString& message);

    // C++ initialises these members in declaration order, so `saisie_` cannot be built from
    // `service_` or `edite_`.
    SaisieVersement saisie_;
    VersementBancaireService service_;
    // A full copy of the row, not a pointer into the screen's list, so replacing that list while
    // the form is open cannot leave it dangling.
    std::optional<VersementBancaire> edite_;
    // `dialogue()` converts this pointer to QWidget*, which needs the complete class, so a forward
    // declaration would not compile.
    class DialogueSuperpose* dialogue_ = nullptr;
    bool enCours_ = false;
    QWidget* blocCompte_ = nullptr;
    QComboBox* banque_ = nullptr;
    QComboBox* compte_ = nullptr;
    QComboBox* mode_ = nullptr;
    QLineEdit* montant_ = nullptr;
    QLineEdit* reference_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    ChampDate* date_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
};

class VersementBancaireScreen : public QWidget {
    Q_OBJECT
public:
    VersementBancaireScreen(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                            QWidget* parent = nullptr);

    void _charger();
    FormVersement* _ouvrirFormulaire();
    FormVersement* _ouvrirModifier(const VersementBancaire& v);
    void _confirmerSupprimer(const VersementBancaire& v);
    void _imprimerListe();
    Montant _totalMontant() const;

    void definirDu(const QDate& d);
    void definirAu(const QDate& d);
    void choisirBanque(std::optional<qint64> id);
    void choisirCompte(std::optional<qint64> id);

    // Returns the state's own list by reference, so its contents change whenever the state does;
    // copy it to keep a snapshot.
    const QList<VersementBancaire>& versements() const { return etat_.versements; }
    const QList<versement::Banque>& banques() const { return etat_.banques; }
    QDate du() const { return etat_.du; }
    QDate au() const { return etat_.au; }
    bool enChargement() const { return etat_.chargement; }
    int chargementsTermines() const { return termines_; }
    QPushButton* boutonImprimerListe() const { return imprimer_; }
    QComboBox* filtreBanque() const { return banque_; }
    QComboBox* filtreCompte() const { return compte_; }
    QTableView* table() const { return table_; }
    // The compact layout's cards (below 1000 pixels).
    QListView* cartes() const { return cartes_; }
    bool dispositionLarge() const;
    QLabel* texteTotal() const { return total_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    QWidget* construireTitre();
    QWidget* construireFiltres(QWidget* contenu);
    QWidget* construireListe(QWidget* contenu);
    QWidget* construirePied(QWidget* contenu);
    void afficher();
    void remplirComptes();
    void disposer();
    void lireBanques();
    void lireVersements();

    // The database and the clock are held by reference, so both must outlive the screen.
    DatabaseService& db_;
    const Horloge& horloge_;
    VersementBancaireService service_;
    VersementBancaireEtat etat_;
    int termines_ = 0;
    bool banquesLues_ = false;
    bool banquesInjoignables_ = false;  // the banks' last failed read lost the server
    // This pointer and the widget pointers below start null, so they must not be used before the
    // interface is built.
    BarrePeriode* barrePeriode_ = nullptr;
    QWidget* blocBanque_ = nullptr;
    QComboBox* banque_ = nullptr;
    QComboBox* compte_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    QTableView* table_ = nullptr;
    QListView* cartes_ = nullptr;
    VersementsModele* modele_ = nullptr;
    QWidget* pied_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QLabel* nombre_ = nullptr;
    QLabel* total_ = nullptr;
};

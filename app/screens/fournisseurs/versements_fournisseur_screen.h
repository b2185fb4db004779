/*
 * Splits the display into three layers that pass data downwards. The screen holds the service and
 * the last lists read, the tab holds the filters and the widgets, and the model holds the rows
 * that passed and which of them are open. A load goes from _charger() to definir() and on to
 * rafraichir(), while a filter change starts at the tab and causes no new read.
 */
#pragma once
// "Versements fournisseurs": every movement of every supplier account (debts, payments, order
// cancellations), newest first, filtered by days, supplier and type, with the totals of what is shown
// and the remaining balance, each row a tile that opens on its reason, reference, author and the crates
// handed back; the shown rows print as an A4/A5 list. The screen only reads.

#include "screens/fournisseurs/versements_fournisseur_etat.h"
#include "services/fournisseurs/fournisseur_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QWidget>

#include <optional>

namespace listeperiode {
class EchecLecture;
}
class BarrePeriode;
class ChampDate;
class DatabaseService;
class Horloge;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class SessionUtilisateur;

// Serves one transaction per row, in a single column, with the parts of the tile given through its
// own roles.
class VersementsModel : public ModeleListe<FournisseurTransaction> {
    Q_OBJECT
public:
    enum Colonne { ColTransaction, NbColonnes };
    // Starts above Qt::UserRole to stay clear of Qt's own roles. DetailRole and RetoursRole give
    // lists of tab-separated strings, the others single values.
    enum Role { OuvertRole = Qt::UserRole + 1, PaiementRole, MontantRole, DateRole, DetailRole, RetoursRole };
    using ModeleListe::ModeleListe;
    // A valid parent has no columns, as Qt expects of a table without children.
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : NbColonnes; }
    QVariant data(const QModelIndex& i, int role = Qt::DisplayRole) const override;
    // A tap opens or closes a tile.
    void basculer(int r);
    // value() gives a default transaction for a row out of range, so a bad row number does not
    // read past the list.
    bool estOuvert(int r) const { return ouverts_.contains(lignes().value(r).id); }

private:
    // Transaction ids, not row numbers, as rows move when the filters change.
    QSet<qint64> ouverts_;
};

class VersementsTab : public QWidget {
    Q_OBJECT
public:
    // The clock is kept by reference and must outlive the tab.
    VersementsTab(DatabaseService* db, const Horloge& horloge, QWidget* parent = nullptr);

    // The host's lists and loading flag; the filters stay.
    void definir(QList<FournisseurTransaction> transactions, QList<Fournisseur> fournisseurs, bool chargement);
    // Gives write access to the filters; a change made this way is displayed only after
    // rafraichir().
    versementsfournisseur::EtatVersements& etat() { return etat_; }

    void definirDu(std::optional<QDate> d);
    void definirAu(std::optional<QDate> d);
    void choisirFournisseur(std::optional<qint64> id);
    void choisirType(std::optional<QString> type);
    void _reset();
    void _imprimerListe();
    void rafraichir();

    VersementsModel* modele() const { return modele_; }
    QTableView* liste() const { return liste_; }
    ChampDate* champDu() const;
    ChampDate* champAu() const;
    QPushButton* boutonImprimer() const { return imprimer_; }
    QToolButton* boutonEffacer() const { return effacer_; }
    QLabel* compte() const { return compte_; }
    QLabel* texteVide() const { return vide_; }
    QLabel* totalDebits() const { return debits_; }
    QLabel* totalPaiements() const { return paiements_; }
    QLabel* solde() const { return solde_; }
    bool afficheChargement() const;

private:
    void construire();
    QWidget* construireFiltres(QWidget* colonne);
    QWidget* construireListe(QWidget* colonne);
    QWidget* construireTotaux(QWidget* colonne);

    DatabaseService* db_;
    const Horloge& horloge_;
    // The one place where the filters and lists live; the widgets merely reflect it.
    versementsfournisseur::EtatVersements etat_;
    // True from the start, so the tab opens on its waiting page and not on an empty list with zero
    // totals.
    bool chargement_ = true;

    QStackedWidget* pile_ = nullptr;
    BarrePeriode* barrePeriode_ = nullptr;
    QComboBox* fournisseur_ = nullptr;
    QComboBox* type_ = nullptr;
    QToolButton* effacer_ = nullptr;
    QLabel* compte_ = nullptr;
    QPushButton* imprimer_ = nullptr;
    QStackedWidget* pileListe_ = nullptr;
    QTableView* liste_ = nullptr;
    VersementsModel* modele_ = nullptr;
    QLabel* vide_ = nullptr;
    QLabel* debits_ = nullptr;
    QLabel* paiements_ = nullptr;
    QLabel* solde_ = nullptr;
};

class VersementsFournisseurScreen : public QWidget {
    Q_OBJECT
public:
    VersementsFournisseurScreen(DatabaseService* db, const SessionUtilisateur* session, const Horloge& horloge,
                                QWidget* parent = nullptr);

    void _charger();
    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return chargementsTermines_; }
    VersementsTab* onglet() const { return onglet_; }

private:
    DatabaseService* db_;
    // Empty when the screen was built without a database or a session.
    std::optional<FournisseurService> _service;
    bool chargement_ = true;
    // Goes up once per finished read, so a caller can tell that a new one has ended.
    int chargementsTermines_ = 0;
    // The lists of the last successful read, kept through a failed one.
    QList<FournisseurTransaction> transactions_;
    QList<Fournisseur> fournisseurs_;
    listeperiode::EchecLecture* echec_ = nullptr;
    VersementsTab* onglet_ = nullptr;
};

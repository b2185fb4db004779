#pragma once
// "Commandes non encaissées": every pending sale of the shop not yet cashed in, whatever its origin
// and its target register, oldest first, narrowed by a search text, a period of whole days, a waiter
// and a seller, with the count and total of what is shown and the lines of one sale on a tap. It
// only reads (when it opens and on "Actualiser"); the filters re-select among the loaded sales.
// A table from 640 pixels wide, cards below.

#include "core/utils/horloge.h"
#include "screens/commandes/commandes_models.h"

#include <QWidget>

namespace listeperiode {
class EchecLecture;
}
class BarrePeriode;
class ChampDate;
class DatabaseService;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class SessionUtilisateur;

class CommandesNonEncaisseesScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLargeurTable = 640;

    // `horloge`: the day the date choice starts from.
    CommandesNonEncaisseesScreen(DatabaseService* db, const SessionUtilisateur* session, const Horloge& horloge,
                                 QWidget* parent = nullptr);

    void _charger();
    QList<VenteAEncaisser> _commandesFiltrees() const { return modele_->filtrees(); }
    bool _filtresActifs() const { return modele_->filtres().actifs(); }
    QStringList _serveursDisponibles() const { return commandes::serveursDe(modele_->ventes()); }
    QStringList _vendeursDisponibles() const { return commandes::vendeursDe(modele_->ventes()); }
    // Opens the date picker for the start (true) or the end date.
    void _resetFiltres();
    void _voirDetail(const VenteAEncaisser& v);

    // As the user's choices do (tests).
    void definirRecherche(const QString& texte);
    void definirDu(std::optional<QDate> d);
    void definirAu(std::optional<QDate> d);
    void definirServeur(std::optional<QString> nom);
    void definirVendeur(std::optional<QString> nom);

    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return chargementsTermines_; }
    CommandesNonEncaisseesModel* modele() const { return modele_; }
    QLabel* titre() const { return titre_; }
    QLabel* total() const { return total_; }
    QToolButton* boutonActualiser() const { return actualiser_; }
    QPushButton* boutonReinitialiser() const { return reinitialiser_; }
    QLineEdit* champRecherche() const { return recherche_; }
    ChampDate* puceDu() const;
    ChampDate* puceAu() const;
    QComboBox* choixServeur() const { return serveur_; }
    QComboBox* choixVendeur() const { return vendeur_; }
    QTableView* table() const { return table_; }
    QListView* cartes() const { return cartes_; }
    QString etatListe() const;  // "chargement", "vide", "table" or "cartes"
    QString texteVide() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    QWidget* construireFiltres();
    void appliquerFiltres(const commandes::FiltresCommandes& f);
    void remplirChoix(QComboBox* c, const QString& libelle, const QStringList& valeurs,
                      const std::optional<QString>& choisi);
    void rafraichir();

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    const Horloge& horloge_;
    bool chargement_ = false;
    int chargementsTermines_ = 0;
    bool etroit_ = false;

    CommandesNonEncaisseesModel* modele_ = nullptr;
    QLabel* titre_ = nullptr;
    QLabel* total_ = nullptr;
    QToolButton* actualiser_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    BarrePeriode* barrePeriode_ = nullptr;
    QComboBox* serveur_ = nullptr;
    QComboBox* vendeur_ = nullptr;
    QPushButton* reinitialiser_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QWidget* attente_ = nullptr;
    QLabel* vide_ = nullptr;
    QTableView* table_ = nullptr;
    QListView* cartes_ = nullptr;
};

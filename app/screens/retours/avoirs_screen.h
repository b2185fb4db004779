#pragma once
// "Avoirs clients": the money credit notes not settled, settled or written off, searched by client
// or number and filtered by validity in memory; a new credit note, a payout (the drawer opens after
// a cash payout only), a write-off of an expired note by an administrator, the ticket previewed or
// printed (relayed when the post relays). Every write is checked again by the service.

#include "core/utils/horloge.h"
#include "screens/retours/avoirs_etat.h"
#include "services/retours/avoirs_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QWidget>

namespace listeperiode {
class EchecLecture;
}
class DatabaseService;
class ImprimanteTicket;
class CartesAvoirs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class SessionUtilisateur;

class AvoirsModele : public ModeleListe<Avoir> {
    Q_OBJECT
public:
    enum Colonne { Avoir_, Total, Regle, Restant, Voir, Imprimer, Payer, Declasser, NbColonnes };
    AvoirsModele(const SessionUtilisateur& session, const Horloge& horloge, QObject* parent = nullptr)
        : ModeleListe(parent), session_(session), horloge_(horloge) {}
    const Avoir& avoir(int rang) const { return ligne(rang); }
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // The lines of the text column.
    static QString texte(const Avoir& a, const QDateTime& maintenant);

private:
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
};

class AvoirsScreen : public QWidget {
    Q_OBJECT
public:
    AvoirsScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                 const Horloge& horloge, QWidget* parent = nullptr);

    void _charger();
    void _nouvelAvoir();
    void _payerAvoir(const Avoir& a);
    void _declasserAvoir(const Avoir& a);
    void _imprimerSurTicket(const Avoir& a);
    void _voirTicket(const Avoir& a);
    void basculerSoldes();
    void basculerDeclasses();
    void rechercher(const QString& t);
    void choisirValidite(const QString& v);

    const AvoirsEtat& etat() const { return etat_; }
    int chargementsTermines() const { return termines_; }
    int paiementsTermines() const { return paiements_; }
    QLabel* texteCompte() const { return compte_; }
    QLabel* texteVide() const { return vide_; }
    QPushButton* boutonSoldes() const { return soldes_; }
    QPushButton* boutonDeclasses() const { return declasses_; }
    QPushButton* boutonNouvel() const { return nouvel_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QTableView* table() const { return table_; }
    AvoirsModele* modele() const { return modele_; }
    CartesAvoirs* cartes() const { return cartes_; }
    QStackedWidget* pile() const { return pile_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    QWidget* construireOutils(QWidget* contenu);
    QWidget* construireFiltres(QWidget* contenu);
    QStackedWidget* construirePile(QWidget* contenu);
    void afficher();
    void disposer();

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    AvoirsService service_;
    AvoirsEtat etat_;
    int termines_ = 0;
    int paiements_ = 0;
    QLabel* compte_ = nullptr;
    QPushButton* soldes_ = nullptr;
    QPushButton* declasses_ = nullptr;
    QPushButton* nouvel_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QComboBox* validite_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QLabel* vide_ = nullptr;
    QTableView* table_ = nullptr;
    AvoirsModele* modele_ = nullptr;
    CartesAvoirs* cartes_ = nullptr;
    bool compact_ = false;
};

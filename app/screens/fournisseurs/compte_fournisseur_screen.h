#pragma once
// "Compte Fournisseur": the active suppliers in a searchable list beside the account of the selected one
// (its debt and the crates held with it), with every action on one supplier: create, modify,
// deactivate, record a debt, record a payment with crates handed back, show its informations and its
// movements. The screen owns the supplier service, carries out every write on a worker and reloads
// after each one; a reload keeps the selection and the search.

#include "screens/fournisseurs/fournisseurs_etat.h"
#include "services/fournisseurs/fournisseur_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <optional>

namespace listeperiode {
class EchecLecture;
}
class DatabaseService;
class Horloge;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class SessionUtilisateur;

// The rows of the supplier list: the name, and the debt / crates / telephone line under it.
class FournisseursModel : public ModeleListe<Fournisseur> {
    Q_OBJECT
public:
    enum Colonne { ColFournisseur, NbColonnes };
    enum Role { SousTitreRole = Qt::UserRole + 1, InitialeRole, EnDebitRole, IdRole };
    using ModeleListe::ModeleListe;
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : NbColonnes; }
    QVariant data(const QModelIndex& i, int role = Qt::DisplayRole) const override;
};

class CompteFournisseurScreen : public QWidget {
    Q_OBJECT
public:
    // `horloge` dates the ledger's movements.
    CompteFournisseurScreen(DatabaseService* db, const SessionUtilisateur* session, const Horloge& horloge,
                            QWidget* parent = nullptr);

    void _charger();
    void _ouvrirFormFournisseur(const std::optional<Fournisseur>& f);
    void _ouvrirPaiement();
    void _ouvrirDebit();
    void _confirmerSupprimer();
    void _ouvrirHistorique();
    void _ouvrirInformations();
    void selectionner(std::optional<qint64> id);

    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return chargementsTermines_; }
    const fournisseursetat::EtatFournisseurs& etat() const { return etat_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QTableView* liste() const { return vue_; }
    QPushButton* boutonNouveau() const { return nouveau_; }
    QWidget* panneau() const { return panneau_; }
    QLabel* pilleCompte() const { return compte_; }
    QLabel* pilleDebit() const { return debit_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void construire();
    void construireListe();
    void construireZoneDetail();
    void rafraichirListe();
    void rafraichirDetail();
    void construireAucuneSelection(QVBoxLayout* v, QWidget* p);
    void construireEnteteDetail(QVBoxLayout* v, QWidget* p, const Fournisseur& f);
    QFrame* construireCarteCompte(QWidget* p, const Fournisseur& f);
    QFrame* construireCarteEmballages(QWidget* p, const Fournisseur& f);
    void disposer();
    void enregistrerMouvement(const QString& type, Montant montant, const QString& motif,
                              const QList<RetourSaisi>& retours, std::function<void(IssueEnregistrement)> fin);

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    std::optional<FournisseurService> _service;
    fournisseursetat::EtatFournisseurs etat_;
    QList<Emballage> emballages_;
    bool chargement_ = true;
    bool premierChargement_ = true;
    bool lu_ = false;  // one read succeeded
    listeperiode::EchecLecture* echec_ = nullptr;
    int chargementsTermines_ = 0;

    QStackedWidget* corps_ = nullptr;
    QWidget* onglet_ = nullptr;
    QWidget* panneauListe_ = nullptr;
    QWidget* separateur_ = nullptr;
    QWidget* zoneDetail_ = nullptr;
    QWidget* barreRetour_ = nullptr;
    QLabel* nomRetour_ = nullptr;
    QScrollArea* defilementDetail_ = nullptr;
    QWidget* panneau_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QPushButton* nouveau_ = nullptr;
    QLabel* compte_ = nullptr;
    QLabel* debit_ = nullptr;
    QStackedWidget* pileListe_ = nullptr;
    QTableView* vue_ = nullptr;
    FournisseursModel* modele_ = nullptr;
};

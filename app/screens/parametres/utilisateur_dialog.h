#pragma once
// The editor of one user account (any role but waiter), in a sheet rising over 92 % of the window:
// full name, identifier, role, register (whoever may sell), password, the personal permission list
// picked from the module catalogue, and the active flag. Nothing reaches the database before the
// save function runs; a failed save keeps the sheet open with what was typed.

#include "core/widgets/feuille_bas.h"
#include "models/parametres.h"
#include "screens/parametres/catalogue_permissions.h"
#include "screens/parametres/comptes_communs.h"

#include <QFrame>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>

class ChampListe;
class ChampTexte;
class Interrupteur;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The box of modules and permissions: one three-state box per module, its sub-rights under it when
// expanded, and the "Tout cocher" / "Tout décocher" link. It edits the list it is given.
class BoitePermissions : public QFrame {
    Q_OBJECT
public:
    BoitePermissions(QList<int>* permissions, QSet<int>* deplies, QWidget* parent = nullptr);
    // Draws the boxes again from the list.
    void actualiser();
    void basculerModule(int module);
    void basculerSousDroit(int module, int code);
    void basculerDeplie(int module);
    void toutBasculer();

    QPushButton* lienTout() const { return lienTout_; }
    QCheckBox* caseModule(int module) const;
    QCheckBox* caseSousDroit(int code) const;
    bool estDeplie(int module) const;
    bool entetePleineLargeur() const { return enLigne_; }

Q_SIGNALS:
    void modifie();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void disposerEntete(bool enLigne);

    QList<int>* permissions_;
    QSet<int>* deplies_;
    QPushButton* lienTout_;
    QLabel* titre_;
    QGridLayout* entete_;
    bool enLigne_ = true;
    struct Ligne {
        const ModuleDef* module;
        QCheckBox* boite;
        QWidget* sous;
        QList<QCheckBox*> cases;
        QToolButton* fleche;
        QLabel* libelle;
    };
    QList<Ligne> lignes_;
};

class UtilisateurDialog : public FeuilleBas {
    Q_OBJECT
public:
    using Fini = comptes::FiniEnregistrement;
    using Sauver = std::function<void(const Utilisateur&, const std::optional<QString>&, Fini)>;

    UtilisateurDialog(QWidget* contexte, std::optional<Utilisateur> compte, QList<Caisse> caisses, Sauver sauver);

    void choisirRole(RoleUtilisateur role);
    void sauvegarder();
    Utilisateur construireRecord() const;

    const QList<int>& permissions() const { return permissions_; }
    const QSet<int>& deplies() const { return deplies_; }
    RoleUtilisateur role() const { return role_; }
    std::optional<qint64> caisseChoisie() const { return caisse_; }
    // A cashier, or any account whose rights include selling: it may be given a register.
    bool vend() const;
    void choisirCaisse(std::optional<qint64> id);

    ChampTexte* nom() const { return nom_; }
    ChampTexte* login() const { return login_; }
    ChampListe* listeRoles() const { return roles_; }
    ChampListe* listeCaisses() const { return caisses_; }
    ChampTexte* motDePasse() const { return mdp_; }
    ChampTexte* confirmation() const { return confirmation_; }
    Interrupteur* actif() const { return actif_; }
    BoitePermissions* boite() const { return boite_; }
    QPushButton* boutonValider() const { return valider_; }
    bool enregistrement() const { return enregistrement_; }

private:
    void remplirCaisses();
    void montrerCaisse();
    void signalerSansCaisse();

    std::optional<Utilisateur> compte_;
    QList<Caisse> listeCaisses_;
    Sauver sauver_;
    RoleUtilisateur role_ = RoleUtilisateur::caissier;
    std::optional<qint64> caisse_;
    QList<int> permissions_;
    QSet<int> deplies_;
    ChampTexte* nom_;
    ChampTexte* login_;
    ChampListe* roles_;
    ChampListe* caisses_;
    ChampTexte* mdp_;
    ChampTexte* confirmation_;
    Interrupteur* actif_;
    BoitePermissions* boite_;
    QPushButton* valider_;
    QString texteValider_;
    bool enregistrement_ = false;
};

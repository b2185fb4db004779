#pragma once
// The waiter accounts page: counters, search, one card per waiter, the editor sheet and the delete
// confirmation. Every change needs sub-right 910, asked again each time the list is drawn; without
// it the page lists and searches only.

#include "core/widgets/feuille_bas.h"
#include "models/parametres.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/parametres/comptes_communs.h"

#include <QPointer>

#include <functional>
#include <optional>

class Interrupteur;
class QPushButton;

using FiniCompte = comptes::FiniEnregistrement;
using SauverCompte = std::function<void(const Utilisateur&, const std::optional<QString>&, FiniCompte)>;

// The editor of one waiter account, in a sheet rising from the bottom of the window.
class ServeurDialog : public FeuilleBas {
    Q_OBJECT
public:
    ServeurDialog(QWidget* contexte, std::optional<Utilisateur> serveur, SauverCompte sauver);
    void sauvegarder();
    // The record handed to the save operation.
    Utilisateur construireRecord() const;

    ChampTexte* nom() const { return nom_; }
    ChampTexte* login() const { return login_; }
    ChampTexte* motDePasse() const { return mdp_; }
    ChampTexte* confirmation() const { return confirmation_; }
    Interrupteur* actif() const { return actif_; }
    QPushButton* boutonValider() const { return valider_; }
    bool enregistrement() const { return enregistrement_; }

private:
    std::optional<Utilisateur> serveur_;
    SauverCompte sauver_;
    ChampTexte* nom_;
    ChampTexte* login_;
    ChampTexte* mdp_;
    ChampTexte* confirmation_;
    Interrupteur* actif_;
    QPushButton* valider_;
    QString texteValider_;
    bool enregistrement_ = false;
};

class ServeursTab : public OngletComptes {
    Q_OBJECT
public:
    // `session`: whose rights allow adding and editing.
    ServeursTab(const SessionUtilisateur* session, QList<Utilisateur>* serveurs, SauverCompte sauver,
                Supprimer supprimer, Activer activer, QWidget* parent = nullptr);
    void rafraichir() override;

    ServeurDialog* ouvrirFormulaire(std::optional<Utilisateur> serveur = std::nullopt);
    void confirmerSuppression(const Utilisateur& serveur);

    StatPill* total() const { return total_; }
    StatPill* actifs() const { return actifs_; }

private:
    const SessionUtilisateur* session_;
    SauverCompte sauver_;
    StatPill* total_;
    StatPill* actifs_;
};

class ServeursScreen : public EcranParametres {
    Q_OBJECT
public:
    ServeursScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                   QWidget* parent = nullptr);
    ServeursTab* onglet() const { return onglet_; }
    const QList<Utilisateur>& serveurs() const { return serveurs_; }

protected:
    void charger() override;

private:
    QList<Utilisateur> serveurs_;
    bool dejaLu_ = false;  // one read succeeded: a failed one keeps its list
    QPointer<ServeursTab> onglet_;
};

#pragma once
// The users page: every account but waiters and the support account, with counters, search and one
// card per account; the user editor, the conversion of a waiter account and the deletion. Inside the
// page, 914 shows "Ajouter" and "Convertir", 915 enables editing and the active switch, 916 deletion
// (never of an administrator's account); the rights are asked again each time the list is drawn.

#include "core/utils/horloge.h"
#include "models/parametres.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/parametres/comptes_communs.h"

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <optional>

class ConvertirDialog;
class Indicateur;
class QPushButton;
class SessionShell;
class UtilisateurDialog;

class UtilisateursTab : public OngletComptes {
    Q_OBJECT
public:
    struct Operations {
        std::function<void(const Utilisateur&, const std::optional<QString>&, comptes::FiniEnregistrement)> sauver;
        std::function<void(qint64, FiniRetrait)> supprimer;
        std::function<void(qint64, bool, FiniRetrait)> activer;
        // Hands the waiters read, or nothing when the read failed (the page has said so).
        std::function<void(std::function<void(std::optional<QList<Utilisateur>>)>)> chargerServeurs;
        std::function<void(const Utilisateur&, RoleUtilisateur, std::optional<qint64>, const QList<int>&, Fini)>
            convertir;
    };

    // `session`: whose rights allow adding, editing and deleting; the clock is that of the last-login labels.
    UtilisateursTab(const SessionUtilisateur* session, QList<Utilisateur>* comptes, const QList<Caisse>* caisses,
                    Operations ops, QWidget* parent, const Horloge& horloge);
    void rafraichir() override;

    UtilisateurDialog* ouvrirFormulaire(std::optional<Utilisateur> compte = std::nullopt);
    void confirmerSuppression(const Utilisateur& compte);
    void ouvrirConvertir();

    StatPill* total() const { return total_; }
    StatPill* actifs() const { return actifs_; }
    StatPill* admins() const { return admins_; }
    QPushButton* boutonConvertir() const { return convertir_; }
    bool chargementServeurs() const { return chargementServeurs_; }

private:
    void majConvertir();

    const SessionUtilisateur* session_;
    const QList<Caisse>* caisses_;
    Operations ops_;
    const Horloge& horloge_;
    bool chargementServeurs_ = false;
    StatPill* total_;
    StatPill* actifs_;
    StatPill* admins_;
    QPushButton* convertir_ = nullptr;
    Indicateur* attenteConvertir_ = nullptr;
};

class UtilisateursScreen : public EcranParametres {
    Q_OBJECT
public:
    // `session` is read again once one saved one's own account.
    UtilisateursScreen(DatabaseService& db, SessionShell* session, const QString& cle, QWidget* parent,
                       const Horloge& horloge);
    UtilisateursTab* onglet() const { return onglet_; }
    const QList<Utilisateur>& comptes() const { return comptes_; }

protected:
    void charger() override;

private:
    // What the tab's buttons do, each write read back into `comptes_`.
    UtilisateursTab::Operations operationsOnglet(const ParametresService& svc);

    const Horloge& horloge_;
    SessionShell* shell_;
    QList<Utilisateur> comptes_;
    QList<Caisse> caisses_;
    QPointer<UtilisateursTab> onglet_;
    bool dejaLu_ = false;          // one read succeeded: a failed one keeps its list
    bool lectureEchouee_ = false;  // read again when the link returns
};

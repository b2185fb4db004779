#pragma once
// The conversion of a waiter account into a user account of another role: the account keeps its id,
// identifier, password, active flag and history; its role, register and permission list change, the
// permission list becoming the new role's preset.

#include "core/widgets/feuille_bas.h"
#include "models/parametres.h"

#include <functional>
#include <optional>

class ChampListe;
class QLabel;
class QPushButton;

class ConvertirDialog : public FeuilleBas {
    Q_OBJECT
public:
    using Fini = std::function<void(bool)>;
    using Convertir =
        std::function<void(const Utilisateur&, RoleUtilisateur, std::optional<qint64>, const QList<int>&, Fini)>;

    ConvertirDialog(QWidget* contexte, QList<Utilisateur> serveurs, QList<Caisse> caisses, Convertir convertir);

    void convertir();
    void choisirServeur(int index);
    void choisirRole(RoleUtilisateur role);
    void choisirCaisse(std::optional<qint64> id);

    ChampListe* listeServeurs() const { return serveurs_; }
    ChampListe* listeRoles() const { return roles_; }
    ChampListe* listeCaisses() const { return caisses_; }
    QLabel* erreur() const { return erreur_; }
    QPushButton* boutonConvertir() const { return valider_; }
    bool conversion() const { return conversion_; }

private:
    QList<Utilisateur> listeServeurs_;
    QList<Caisse> listeCaisses_;
    Convertir convertir_;
    int serveur_ = 0;
    RoleUtilisateur role_ = RoleUtilisateur::caissier;
    std::optional<qint64> caisse_;
    bool conversion_ = false;
    ChampListe* serveurs_;
    ChampListe* roles_;
    ChampListe* caisses_;
    QLabel* erreur_;
    QPushButton* valider_;
};

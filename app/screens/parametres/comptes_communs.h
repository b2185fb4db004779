#pragma once
// What the users page and the waiters page share: the tidying of a typed name and the identifier it
// suggests, the search over accounts, the last-login label, the checks of the account editors' fields
// and the password they hand to the service, the role colours, the account card and the list tab.

#include "models/parametres.h"
#include "screens/parametres/composants_parametres.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class Interrupteur;
class QAction;
class QLineEdit;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class ChampTexte;

namespace comptes {

// What an account editor's save answers: done, or not, with the service's sentence when it refused
// (empty: the editor says its own).
struct Enregistrement {
    bool reussi = false;
    QString refus;
    Enregistrement(bool r, QString texte = {}) : reussi(r), refus(std::move(texte)) {}  // NOLINT: from a bool
};
using FiniEnregistrement = std::function<void(const Enregistrement&)>;
// The red bar of a save that failed: the refusal's sentence, or "Erreur lors de l'enregistrement".
void signalerEchec(QWidget* editeur, const Enregistrement& issue);

// "pAUL" → "Paul"; an empty word stays empty.
QString capitaliserMot(const QString& mot);
// The typed name tidied: the first word in capitals, the others capitalised, single spaces. Empty when
// nothing but spaces was typed.
QString formaterNom(const QString& texte);
// The identifier suggested for a tidied name: its last word capitalised ("AWA Kone" gives "Kone").
QString loginSuggere(const QString& nom);
// The accounts whose lower-cased full name or login contains the lower-cased text (not trimmed).
QList<Utilisateur> filtrer(const QList<Utilisateur>& comptes, const QString& recherche);
// "Jamais connecté", "En ligne", "Il y a 5 min", "Il y a 3h", or the day and abbreviated month.
QString connexionLabel(const std::optional<QDateTime>& derniere, const QDateTime& maintenant);

// Field checks of the editors: the message to show, or none.
QString erreurNom(const QString& nom);
QString erreurLogin(const QString& login);
// The password is stored trimmed, so the trimmed text is what must hold six characters.
QString erreurMotDePasse(const QString& motDePasse);
QString erreurConfirmation(const QString& motDePasse, const QString& confirmation);
// What the editor hands to the service: the trimmed password; for a new account left empty, the
// installation's default password; for an existing one left empty, none (the stored one stays).
std::optional<QString> motDePasseAEnvoyer(bool nouveau, const QString& saisi);
// The new-account label of the password field.
QString libelleMotDePasse(bool nouveau);

QColor couleurRole(RoleUtilisateur r);

// The fields both account editors build, each where the editor's focus order wants it.
// "Nom et Prénom *" and "Identifiant *".
std::pair<ChampTexte*, ChampTexte*> champsNomLogin(QWidget* form);
// The password and its confirmation, each with its eye button.
std::pair<ChampTexte*, ChampTexte*> champsMotDePasse(bool nouveau, QWidget* form);
// The "Actif" switch at the right end of its row.
QHBoxLayout* ligneActif(QWidget* form, Interrupteur*& actif);
// The edited account's name and identifier (none for a new one); the name tidied on leaving it.
void remplirNomLogin(ChampTexte* nom, ChampTexte* login, const std::optional<Utilisateur>& compte);
// The checks of the four shared fields, all run so that every message shows.
bool verifierChamps(ChampTexte* nom, ChampTexte* login, ChampTexte* mdp, ChampTexte* confirmation);

}  // namespace comptes

// The name field's tidying when it loses the focus: the name rewritten (caret at the end) and, when
// the identifier field is empty, the identifier suggested. An identifier already there never changes;
// typing over the suggestion replaces it.
void rangerNomEnQuittant(QLineEdit* nom, QLineEdit* login);

// A password field: hidden text with an eye button that shows or hides it.
void ajouterOeil(QLineEdit* champ);

// One account in a list: avatar, name, the page's own lines, the active switch, edit and delete.
// An absent action leaves its control disabled.
class CarteCompte : public CartePeinte {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> modifier;
        std::function<void()> supprimer;
        std::function<void(bool)> activer;
        QString infobulleSupprimer = QStringLiteral("Supprimer");
    };
    // `lignes` go under the name (role tag, login, last login…).
    CarteCompte(const Utilisateur& u, QColor couleur, const QList<QWidget*>& lignes, Actions actions,
                QWidget* parent = nullptr);
    Interrupteur* interrupteur() const { return actif_; }
    QAbstractButton* boutonModifier() const { return modifier_; }
    QAbstractButton* boutonSupprimer() const { return supprimer_; }
    qint64 compteId() const { return id_; }

private:
    qint64 id_;
    Interrupteur* actif_;
    QAbstractButton* modifier_;
    QAbstractButton* supprimer_;
};

// The list tab of an accounts page: the counters row, the tools row (the page's own buttons, the
// search field, "Ajouter"), and the accounts found in a centred scrolling column. The switch and the
// deletion of a card go through the page's operations; the list is drawn again after either answers.
class OngletComptes : public QWidget {
    Q_OBJECT
public:
    using Fini = std::function<void(bool)>;
    // A deletion's or an activation's outcome: done, or not with the service's refusal (empty when it gave
    // none).
    using FiniRetrait = std::function<void(bool ok, const QString& refus)>;
    using Supprimer = std::function<void(qint64, FiniRetrait)>;
    using Activer = std::function<void(qint64, bool, FiniRetrait)>;

    // Counters and cards drawn again from the list.
    virtual void rafraichir() = 0;
    QList<Utilisateur> filtres() const;
    void definirRecherche(const QString& texte);

    QPushButton* boutonAjouter() const { return ajouter_; }
    QLineEdit* recherche() const { return recherche_; }

protected:
    OngletComptes(QList<Utilisateur>* comptes, Supprimer supprimer, Activer activer, QWidget* parent);
    // Lays the tab out once its counters exist; `avant` stand left of the search field, "Ajouter"
    // calls `ajouter` and is left out without it.
    void disposer(const QList<StatPill*>& compteurs, const QList<QWidget*>& avant, const QString& indice,
                  std::function<void()> ajouter);
    // Empties the column and answers the accounts found; with none, the column shows `texteVide`.
    QList<Utilisateur> reprendreListe(const QString& texteVide, const QString& nomVide);
    QWidget* colonne() const;
    void ajouterCarte(CarteCompte* carte);
    qsizetype nombreActifs() const;
    // The card's switch: the account's flag follows once the page's operation succeeded.
    std::function<void(bool)> activation(qint64 id);
    void demanderSuppression(const Utilisateur& compte, const QString& titre);

    QList<Utilisateur>* comptes_;

private:
    Supprimer supprimer_;
    Activer activer_;
    QString texteRecherche_;
    QPushButton* ajouter_ = nullptr;
    QLineEdit* recherche_ = nullptr;
    QVBoxLayout* liste_ = nullptr;
};

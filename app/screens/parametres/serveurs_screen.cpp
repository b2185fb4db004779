/*
 * Reads the waiter accounts on a worker, draws one card per account, and opens a sheet to create
 * or edit one. The screen owns the list, and the tab works on it through a pointer, so the list
 * has to be filled before the tab is built and changed before it is redrawn. The save, delete and
 * activate operations are closures made by the screen and handed down, so neither the tab nor the
 * sheet calls the service. Answers come back later, when the sheet or the tab may be gone, hence
 * the weak pointers.
 */
#include "screens/parametres/serveurs_screen.h"

#include "core/widgets/barre_message.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/parametres/comptes_communs.h"
#include "screens/parametres/glyphes_parametres.h"
#include "screens/parametres/travaux_parametres.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace pu = parametres_ui;

namespace serveurs_detail {

const QColor kOrange{0xE6, 0x7E, 0x22};

}  // namespace serveurs_detail

namespace svd = serveurs_detail;

// ---------------------------------------------------------------- editor

ServeurDialog::ServeurDialog(QWidget* contexte, std::optional<Utilisateur> serveur, SauverCompte sauver)
    : FeuilleBas(contexte, 0.55, Hauteur::fixe), serveur_(std::move(serveur)), sauver_(std::move(sauver)) {
    setObjectName(QStringLiteral("ServeurDialog"));
    definirHauteurMin(440);
    // No account given means a creation, which decides the title, the button text and how the
    // password fields are built.
    const bool nouveau = !serveur_;
    definirTitre(nouveau ? QStringLiteral("Nouveau serveur") : QStringLiteral("Modifier le serveur"));
    auto* form = new QWidget;
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 6, 0);
    v->setSpacing(10);
    std::tie(nom_, login_) = comptes::champsNomLogin(form);
    std::tie(mdp_, confirmation_) = comptes::champsMotDePasse(nouveau, form);
    v->addWidget(nom_);
    v->addWidget(login_);
    auto* mots = new QHBoxLayout;
    mots->setSpacing(12);
    mots->addWidget(mdp_, 1, Qt::AlignTop);
    mots->addWidget(confirmation_, 1, Qt::AlignTop);
    v->addLayout(mots);
    v->addLayout(comptes::ligneActif(form, actif_));
    v->addStretch(1);
    contenu()->addWidget(pu::zoneDefilante(form, panneau()), 1);

    comptes::remplirNomLogin(nom_, login_, serveur_);
    // A new account starts active, an edited one shows its stored state.
    actif_->setChecked(serveur_ ? serveur_->actif : true);

    auto* annuler = new QPushButton(QStringLiteral("Annuler"), panneau());
    annuler->setProperty("variante", "texte");
    // Kept in a member because sauvegarder replaces the button text while it waits and has to put
    // the right one back after a refusal.
    texteValider_ = nouveau ? QStringLiteral("Créer le compte") : QStringLiteral("Enregistrer");
    valider_ = new QPushButton(texteValider_, panneau());
    valider_->setObjectName(QStringLiteral("valider"));
    valider_->setProperty("variante", "rempli");
    valider_->setMinimumWidth(150);
    actions()->addWidget(annuler);
    actions()->addWidget(valider_);
    // Closes with 0, where a successful save closes with 1.
    connect(annuler, &QPushButton::clicked, this, [this] { fermer(0); });
    connect(valider_, &QPushButton::clicked, this, &ServeurDialog::sauvegarder);
}

// Builds a complete record, not a set of changes. The id and the last connection have no field
// here, so they are carried over from the edited account; a new one gets id 0 and no last
// connection. The role is always waiter, and first name, register and permissions are written
// empty whatever the stored account held.
Utilisateur ServeurDialog::construireRecord() const {
    Utilisateur u;
    u.id = serveur_ ? serveur_->id : 0;
    u.nom = nom_->texte().trimmed();
    u.prenom = QString();
    u.login = login_->texte().trimmed();
    u.role = RoleUtilisateur::serveur;
    u.caisseId = std::nullopt;
    u.actif = actif_->isChecked();
    u.derniereConnexion = serveur_ ? serveur_->derniereConnexion : std::nullopt;
    u.permissions = {};
    return u;
}

// The flag refuses a second run while a save is pending, even when this public method is called
// without the button. It is raised only after the fields pass their check, so a rejected entry
// leaves the sheet usable.
void ServeurDialog::sauvegarder() {
    if (enregistrement_) return;
    if (!comptes::verifierChamps(nom_, login_, mdp_, confirmation_)) return;
    enregistrement_ = true;
    valider_->setEnabled(false);
    valider_->setText(QStringLiteral("Enregistrement…"));
    QPointer<ServeurDialog> garde(this);
    // The password travels beside the record as an optional, because the record has no place for
    // it here.
    sauver_(construireRecord(), comptes::motDePasseAEnvoyer(!serveur_, mdp_->texte()),
            [garde](const comptes::Enregistrement& issue) {
                // The answer may find the sheet destroyed, or closed but not yet destroyed; both
                // cases must be left alone.
                if (!garde || garde->estFerme()) return;
                if (issue.reussi) return garde->fermer(1);
                // The sheet stays open with what was typed, so that the save can be tried again.
                garde->enregistrement_ = false;
                garde->valider_->setEnabled(true);
                garde->valider_->setText(garde->texteValider_);
                comptes::signalerEchec(garde, issue);
            });
}

// ---------------------------------------------------------------- tab

ServeursTab::ServeursTab(const SessionUtilisateur* session, QList<Utilisateur>* serveurs, SauverCompte sauver,
                         Supprimer supprimer, Activer activer, QWidget* parent)
    : OngletComptes(serveurs, std::move(supprimer), std::move(activer), parent),
      session_(session),
      sauver_(std::move(sauver)) {
    setObjectName(QStringLiteral("ServeursTab"));
    total_ = new StatPill(QString(), glyphes::badge, RoleCouleur::primaire, this);
    total_->setObjectName(QStringLiteral("total"));
    actifs_ = new StatPill(QString(), glyphes::cocheCercle, RoleCouleur::vert, this);
    actifs_->setObjectName(QStringLiteral("actifs"));
    // Stays empty without the sub-right. It is decided once, when the tab is built, whereas the
    // actions on the cards are decided at each redraw.
    std::function<void()> ajouter;
    if (pu::aSousDroit(session_, Droit::serveurs)) ajouter = [this] { ouvrirFormulaire(); };
    disposer({total_, actifs_}, {}, QStringLiteral("Rechercher un serveur…"), ajouter);
    // The counters were created with empty text; this first call fills them and draws the cards.
    rafraichir();
}

// The total counts the whole shared list, while cards are made only for the accounts that
// reprendreListe returns: with 12 waiters and 3 returned, the counter says 12 above three cards.
void ServeursTab::rafraichir() {
    total_->definirTexte(pu::plurielDesDeux(comptes_->size(), QStringLiteral("serveur")));
    actifs_->definirTexte(pu::plurielDesDeux(nombreActifs(), QStringLiteral("actif")));

    const QList<Utilisateur> f = reprendreListe(QStringLiteral("Aucun serveur trouvé"), QStringLiteral("aucunServeur"));
    const bool droit = pu::aSousDroit(session_, Droit::serveurs);
    for (const Utilisateur& u : f) {
        auto* login = pu::note(u.login, nullptr, 13);
        login->setObjectName(QStringLiteral("login"));
        CarteCompte::Actions a;
        if (droit) {
            // The closures hold their own copy of the account, since the shared list can be
            // replaced while the card is still on screen.
            a.modifier = [this, u] { ouvrirFormulaire(u); };
            a.supprimer = [this, u] { confirmerSuppression(u); };
            a.activer = activation(u.id);
        }
        ajouterCarte(new CarteCompte(u, svd::kOrange, {login}, a, colonne()));
    }
}

ServeurDialog* ServeursTab::ouvrirFormulaire(std::optional<Utilisateur> serveur) {
    auto* d = new ServeurDialog(this, std::move(serveur), sauver_);
    d->ouvrir();
    return d;
}

void ServeursTab::confirmerSuppression(const Utilisateur& serveur) {
    demanderSuppression(serveur, QStringLiteral("Supprimer le serveur ?"));
}

// ---------------------------------------------------------------- page

ServeursScreen::ServeursScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                               QWidget* parent)
    : EcranParametres(db, session, cle, glyphes::badge, QStringLiteral("Serveurs"), parent) {
    setObjectName(QStringLiteral("ServeursScreen"));
    charger();
}

void ServeursScreen::charger() {
    montrerChargement();
    // Captured by value in the closures below, which run after this method has returned.
    const ParametresService svc = service();
    tache::lancer(
        this, [svc] { return svc.getServeurs(); },
        [this, svc](tache::Issue<QList<Utilisateur>> r) {
            // A failed read keeps the waiters of the last good one and says so above them; never read,
            // the sentence stands alone rather than "no waiter".
            if (r.ok()) {
                // Must come before the tab is built, because its constructor draws straight from
                // this list.
                serveurs_ = *r;
                dejaLu_ = true;
            } else if (!dejaLu_) {
                // No tab has been built yet in this case, so the page offers only the message and
                // a retry that runs charger again.
                return montrerContenu(pu::pageListeEchouee(QStringLiteral("les serveurs"), listeperiode::injoignable(r),
                                                           nullptr, [this] { charger(); }));
            }
            // After a successful write the fresh list is stored and redrawn before `fini` closes
            // the sheet. If only the second read fails, the sheet still closes and the earlier
            // list stays.
            auto sauver = [this, svc](const Utilisateur& u, const std::optional<QString>& mdp, FiniCompte fini) {
                pu::ecrireEtRelire(
                    this, [svc, u, mdp] { return svc.sauvegarderUtilisateur(u, mdp); },
                    [svc] { return svc.getServeurs(); },
                    [this](QList<Utilisateur> lus) {
                        serveurs_ = std::move(lus);
                        if (onglet_) onglet_->rafraichir();
                    },
                    std::function<void(bool, const QString&)>([fini](bool ok, const QString& refus) {
                        fini({ok, refus});
                    }));
            };
            // Nothing is read again after a deletion: the account is taken out of the local list
            // by its id, before `fini` is told. A refusal leaves the list as it was.
            auto supprimer = [this, svc](qint64 id, OngletComptes::FiniRetrait fini) {
                pu::executerAvecRefus(
                    this, [svc, id] { return svc.supprimerUtilisateur(id); },
                    [this, id, fini](bool ok, const QString& refus) {
                        if (ok) serveurs_.removeIf([id](const Utilisateur& u) { return u.id == id; });
                        fini(ok, refus);
                    });
            };
            // The outcome goes straight to `fini`; the screen does not touch its list here.
            auto activer = [this, svc](qint64 id, bool actif, OngletComptes::FiniRetrait fini) {
                pu::executerAvecRefus(
                    this, [svc, id, actif] { return svc.toggleActifUtilisateur(id, actif); }, fini);
            };
            onglet_ = new ServeursTab(session(), &serveurs_, sauver, supprimer, activer);
            // After a failed reload, the new tab, drawn from the last good list, is placed inside
            // the failure page.
            montrerContenu(r.ok() ? static_cast<QWidget*>(onglet_)
                                  : pu::pageListeEchouee(QStringLiteral("les serveurs"), listeperiode::injoignable(r),
                                                         onglet_, [this] { charger(); }));
        });
}

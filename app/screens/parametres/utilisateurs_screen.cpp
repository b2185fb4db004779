/*
 * Runs the user accounts page: it reads accounts and registers, draws one card per account, and
 * carries out saving, deleting, activating and converting. The screen owns the two lists and lends
 * the tab pointers to them, along with a set of functions for the database work. A click in the
 * tab calls one of these functions; the screen runs it as a task, updates its list where needed
 * and answers through the callback it was given. A list changed in place shows only after
 * rafraichir, while charger reads everything again and builds a new tab.
 */
#include "screens/parametres/utilisateurs_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/pictogramme.h"
#include "core/widgets/tache.h"
#include "screens/parametres/catalogue_permissions.h"
#include "screens/parametres/comptes_communs.h"
#include "screens/parametres/convertir_dialog.h"
#include "screens/parametres/glyphes_parametres.h"
#include "screens/parametres/travaux_parametres.h"
#include "screens/parametres/utilisateur_dialog.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "services/commun/database_service.h"
#include "services/personnel/employes_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pu = parametres_ui;

namespace utilisateurs_detail {

// The role tag, then the number of permissions when the list is not empty.
QWidget* ligneRole(const Utilisateur& u) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* tag = new QLabel(permissions::libelleRole(u.role), w);
    tag->setObjectName(QStringLiteral("role"));
    tag->setProperty("roleCompte", nomRole(u.role));
    h->addWidget(tag);
    if (!u.permissions.isEmpty()) {
        const qsizetype n = u.permissions.size();
        // The plural starts at two: 1 gives "1 permission", 2 gives "2 permissions". Zero does not
        // get this far, as an empty list adds no label.
        auto* nb =
            pu::note(QStringLiteral("%1 permission%2").arg(n).arg(n > 1 ? QStringLiteral("s") : QString()), w, 12);
        nb->setObjectName(QStringLiteral("nombrePermissions"));
        h->addWidget(nb);
    }
    h->addStretch(1);
    return w;
}

// The online state is read from the label's text: only the exact "En ligne" gives the green dot,
// and any other text gets the history icon. The wording returned by connexionLabel is thus part of
// the logic, and changing it there alone would lose the dot.
QWidget* ligneConnexion(const Utilisateur& u, const QDateTime& maintenant) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(5);
    const QString texte = comptes::connexionLabel(u.derniereConnexion, maintenant);
    const bool enLigne = texte == u"En ligne";
    auto* p = enLigne ? new Pictogramme(glyphes::toggleOn, 10, RoleCouleur::vert, w)
                      : new Pictogramme(glyphes::historique, 14, Pictogramme::secondaire(), w);
    // Replaces the toggle glyph given at construction, which is therefore not the one shown.
    if (enLigne) p->definirGlyphe(icones::Glyphe(0xef4a));  // a plain dot
    p->setObjectName(enLigne ? QStringLiteral("pointEnLigne") : QStringLiteral("iconeHistorique"));
    h->addWidget(p);
    auto* l = pu::note(texte, w, 12);
    l->setObjectName(QStringLiteral("connexion"));
    h->addWidget(l);
    h->addStretch(1);
    return w;
}

}  // namespace utilisateurs_detail

namespace utd = utilisateurs_detail;

// ---------------------------------------------------------------- tab

UtilisateursTab::UtilisateursTab(const SessionUtilisateur* session, QList<Utilisateur>* comptes,
                                 const QList<Caisse>* caisses, Operations ops, QWidget* parent, const Horloge& horloge)
    : OngletComptes(comptes, ops.supprimer, ops.activer, parent),
      session_(session),
      caisses_(caisses),
      ops_(std::move(ops)),
      horloge_(horloge) {
    setObjectName(QStringLiteral("UtilisateursTab"));
    // The three pills start without text; rafraichir, called at the end of the constructor, writes
    // the counts.
    total_ = new StatPill(QString(), glyphes::personnes, RoleCouleur::primaire, this);
    total_->setObjectName(QStringLiteral("total"));
    actifs_ = new StatPill(QString(), glyphes::cocheCercle, RoleCouleur::vert, this);
    actifs_->setObjectName(QStringLiteral("actifs"));
    admins_ = new StatPill(QString(), glyphes::bouclier, RoleCouleur::violet, this);
    admins_->setObjectName(QStringLiteral("admins"));

    QList<QWidget*> avant;
    // Both ways of gaining an account hang on the same right. Without it, ajouter stays an empty
    // function and no convert button is built, which is why majConvertir tests the pointer first.
    std::function<void()> ajouter;
    if (pu::aSousDroit(session_, Droit::nouvelUtilisateur)) {
        convertir_ = pu::bouton(QStringLiteral("Convertir"), glyphes::echange, "contour", this);
        convertir_->setObjectName(QStringLiteral("convertir"));
        // The waiting indicator is a child of the button, placed by hand outside any layout, and
        // stays hidden until majConvertir shows it.
        attenteConvertir_ = new Indicateur(16, {}, convertir_);
        attenteConvertir_->move(14, 12);
        attenteConvertir_->hide();
        connect(convertir_, &QPushButton::clicked, this, &UtilisateursTab::ouvrirConvertir);
        avant << convertir_;
        ajouter = [this] { ouvrirFormulaire(); };
    }
    disposer({total_, actifs_, admins_}, avant, QStringLiteral("Rechercher un utilisateur…"), ajouter);
    rafraichir();
}

// Brings the convert button in line with chargementServeurs_, so it has to be called after each
// change of that flag.
void UtilisateursTab::majConvertir() {
    if (!convertir_) return;
    convertir_->setEnabled(!chargementServeurs_);
    attenteConvertir_->setVisible(chargementServeurs_);
    // While loading, a transparent pixmap takes the icon's place instead of no icon at all: the
    // label keeps its position and the indicator has room beside it.
    convertir_->setIcon(chargementServeurs_ ? QIcon(icones::pixmap(glyphes::echange, Qt::transparent, 18))
                                            : icones::icone(glyphes::echange,
                                                            [] { return pu::lisible(AppTheme::courant().primaire); }));
}

void UtilisateursTab::rafraichir() {
    // The total and the admin count are taken over the whole of comptes_, not over the list that
    // reprendreListe returns below for the cards.
    const qsizetype admins = std::count_if(comptes_->begin(), comptes_->end(),
                                           [](const Utilisateur& u) { return u.role == RoleUtilisateur::admin; });
    total_->definirTexte(pu::plurielDesDeux(comptes_->size(), QStringLiteral("utilisateur")));
    actifs_->definirTexte(pu::plurielDesDeux(nombreActifs(), QStringLiteral("actif")));
    admins_->definirTexte(pu::plurielDesDeux(admins, QStringLiteral("admin")));

    const QList<Utilisateur> f =
        reprendreListe(QStringLiteral("Aucun utilisateur trouvé"), QStringLiteral("aucunUtilisateur"));
    const bool modifier = pu::aSousDroit(session_, Droit::modifierUtilisateur);
    const bool supprimer = pu::aSousDroit(session_, Droit::supprimerUtilisateur);
    // Read once before the loop, so that all the cards state their last connection against the
    // same instant.
    const QDateTime maintenant = horloge_.maintenant();
    for (const Utilisateur& u : f) {
        auto* login = pu::note(u.login, nullptr, 13);
        login->setObjectName(QStringLiteral("login"));
        CarteCompte::Actions a;
        const bool admin = u.role == RoleUtilisateur::admin;
        if (modifier) {
            // The account is captured by value, because u refers to an element of a list that ends
            // with this method while the click comes later. The form therefore opens on the
            // account as it was when the card was drawn, and an edited account needs a new
            // rafraichir.
            a.modifier = [this, u] { ouvrirFormulaire(u); };
            a.activer = activation(u.id);
        }
        // Deleting takes both the right and a role other than admin. An admin's card gets no
        // delete action even for a user who holds the right, and carries the tooltip instead;
        // modifying and activating do not look at the role here.
        if (supprimer && !admin) a.supprimer = [this, u] { confirmerSuppression(u); };
        if (admin) a.infobulleSupprimer = QStringLiteral("Impossible de supprimer un admin");
        ajouterCarte(new CarteCompte(u, comptes::couleurRole(u.role),
                                     {utd::ligneRole(u), login, utd::ligneConnexion(u, maintenant)}, a, colonne()));
    }
}

UtilisateurDialog* UtilisateursTab::ouvrirFormulaire(std::optional<Utilisateur> compte) {
    // The save function outlives this call and charger can put a new tab in place of this one, so
    // the tab is reached through a guarded pointer rather than through this.
    QPointer<UtilisateursTab> garde(this);
    auto* d = new UtilisateurDialog(
        this, std::move(compte), *caisses_,
        [garde](const Utilisateur& u, const std::optional<QString>& mdp, UtilisateurDialog::Fini fini) {
            if (!garde) return;
            garde->ops_.sauver(u, mdp, fini);
        });
    d->ouvrir();
    return d;
}

void UtilisateursTab::confirmerSuppression(const Utilisateur& compte) {
    demanderSuppression(compte, QStringLiteral("Supprimer l'utilisateur ?"));
}

void UtilisateursTab::ouvrirConvertir() {
    // A second click during the reading is ignored. The flag is raised before the reading starts
    // and lowered in its callback, whether the reading passed or failed, so a failure leaves the
    // button usable again.
    if (chargementServeurs_) return;
    chargementServeurs_ = true;
    majConvertir();
    QPointer<UtilisateursTab> garde(this);
    ops_.chargerServeurs([garde](std::optional<QList<Utilisateur>> lus) {
        if (!garde) return;
        garde->chargementServeurs_ = false;
        garde->majConvertir();
        // A failed read is no "Aucun serveur": the page has said it could not read them.
        if (!lus) return;
        const QList<Utilisateur>& serveurs = *lus;
        // An empty list is a successful reading that found nobody to convert, unlike the missing
        // value handled above; only this case gets the explanatory dialog.
        if (serveurs.isEmpty()) {
            auto* d = new DialogueSuperpose(garde, 380);
            d->setObjectName(QStringLiteral("aucunServeur"));
            d->definirTitre(glyphes::badge, QStringLiteral("Aucun serveur"));
            auto* t =
                new QLabel(QStringLiteral("Il n'y a aucun compte Serveur à convertir (onglet Serveurs)."), d->carte());
            t->setWordWrap(true);
            d->contenu()->addWidget(t);
            auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
            ok->setProperty("variante", "rempli");
            QObject::connect(ok, &QPushButton::clicked, d, [d] { d->fermer(0); });
            d->ajouterAction(ok);
            d->ouvrir();
            return;
        }
        auto* d = new ConvertirDialog(garde, serveurs, *garde->caisses_, garde->ops_.convertir);
        d->ouvrir();
    });
}

// ---------------------------------------------------------------- page

UtilisateursScreen::UtilisateursScreen(DatabaseService& db, SessionShell* session, const QString& cle, QWidget* parent,
                                       const Horloge& horloge)
    : EcranParametres(db, session, cle, glyphes::personnes, QStringLiteral("Utilisateurs"), parent),
      horloge_(horloge),
      shell_(session) {
    setObjectName(QStringLiteral("UtilisateursScreen"));
    // Retries by itself after a failed reading, once the database reports a change and is
    // connected. The enChargement test keeps a burst of signals from starting several readings.
    // The queued connection runs this from the event loop, after the code that emitted the signal
    // has gone on.
    connect(
        &db, &DatabaseService::changed, this,
        [this, base = &db] {
            if (lectureEchouee_ && !enChargement() && base->estConnecte()) charger();
        },
        Qt::QueuedConnection);
    charger();
}

UtilisateursTab::Operations UtilisateursScreen::operationsOnglet(const ParametresService& svc) {
    using Fini = UtilisateursTab::Fini;
    // Each function captures its own copy of svc, so the work done in a task does not reach into
    // the screen for its service.
    UtilisateursTab::Operations ops;
    ops.sauver = [this, svc](const Utilisateur& u, const std::optional<QString>& mdp,
                             comptes::FiniEnregistrement fini) {
        // One's own account saved, the session takes its register and names at once.
        SessionShell* soi = shell_ && shell_->userId() == u.id ? shell_ : nullptr;
        pu::ecrireEtRelire(
            this,
            [svc, u, mdp, soi] {
                // The order matters: a save that throws skips relireCompte, so the session rereads
                // its account only once the new values are stored.
                svc.sauvegarderUtilisateur(u, mdp);
                if (soi) soi->relireCompte();
            },
            // Saved, a failed read back is told apart from the save's failure (the service logs it).
            [svc]() -> std::optional<QList<Utilisateur>> {
                try {
                    return svc.getUtilisateurs();
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            },
            [this](std::optional<QList<Utilisateur>> lus) {
                // Saved, but not read back: the list stays as it was rather than empty.
                if (!lus) {
                    // Raising this flag also arms the handler on the database's changed signal,
                    // which will read the list again once the connection is there.
                    lectureEchouee_ = true;
                    BarreMessage::erreur(this, QStringLiteral("Enregistré, mais la liste n'a pas pu être relue."));
                    return;
                }
                // Assigned in place, since the tab holds a pointer to this very list; rafraichir
                // then redraws the cards from it.
                comptes_ = std::move(*lus);
                if (onglet_) onglet_->rafraichir();
            },
            std::function<void(bool, const QString&)>([fini](bool ok, const QString& refus) {
                fini({ok, refus});
            }));
    };
    ops.supprimer = [this, svc](qint64 id, UtilisateursTab::FiniRetrait fini) {
        pu::executerAvecRefus(
            this, [svc, id] { return svc.supprimerUtilisateur(id); },
            [this, id, fini](bool ok, const QString& refus) {
                // The account leaves the list before fini is called, so whoever receives the
                // answer already finds it gone, without a new reading. On a refusal the list stays
                // whole.
                if (ok) comptes_.removeIf([id](const Utilisateur& u) { return u.id == id; });
                fini(ok, refus);
            });
    };
    ops.activer = [this, svc](qint64 id, bool actif, UtilisateursTab::FiniRetrait fini) {
        // The outcome goes straight to fini; comptes_ is not changed here, unlike in the deletion
        // above.
        pu::executerAvecRefus(
            this, [svc, id, actif] { return svc.toggleActifUtilisateur(id, actif); }, fini);
    };
    ops.chargerServeurs = [this, svc](std::function<void(std::optional<QList<Utilisateur>>)> fini) {
        tache::lancer(
            this, [svc] { return svc.getServeurs(); },
            [this, fini](tache::Issue<QList<Utilisateur>> res) {
                if (!res.ok())
                    BarreMessage::erreur(this, listeperiode::EchecLecture::phrase(QStringLiteral("les serveurs"),
                                                                                  listeperiode::injoignable(res)));
                // After a failure the value is empty, and that is how ouvrirConvertir tells a
                // failed reading from an empty list.
                fini(res.valeur);
            });
    };
    DatabaseService* db = &this->db();
    const SessionUtilisateur* sess = session();
    ops.convertir = [this, svc, db, sess](const Utilisateur& u, RoleUtilisateur role, std::optional<qint64> caisse,
                                          const QList<int>& perms, Fini fini) {
        const qint64 id = u.id;
        tache::lancer(
            this,
            [svc, db, sess, id, role, caisse, perms] {
                // Comes first: if the conversion throws, the employee's post keeps its old label.
                svc.convertirUtilisateur(id, role, caisse, perms);
                // The linked employee takes the new role's label; its outcome changes nothing here
                // (the conversion passed, so the session holds the account right it asks).
                if (sess)
                    EmployesService(*db, *sess).mettreAJourPostePourUtilisateur(id, permissions::libelleRole(role));
            },
            [this, fini](tache::Issue<std::monostate> res) {
                const bool ok = res.ok();
                // The caller gets its answer before charger starts replacing the page's content.
                // The reload runs only after a success, and brings the converted account into the
                // list with its new role.
                fini(ok);
                if (ok) charger();
            });
    };
    return ops;
}

void UtilisateursScreen::charger() {
    montrerChargement();
    struct Lecture {
        QList<Utilisateur> comptes;
        QList<Caisse> caisses;
    };
    const ParametresService svc = service();
    tache::lancer(
        this,
        [svc] {
            // Both lists are read in one task, so a failure of either rejects the pair and the
            // page keeps accounts and registers from the same reading.
            return Lecture{svc.getUtilisateurs(), svc.getCaisses()};
        },
        [this, svc](tache::Issue<Lecture> r) {
            // A failed read is never shown as "Aucun utilisateur trouvé": the page says so and keeps
            // the list of the last good read.
            lectureEchouee_ = !r.ok();
            if (!lectureEchouee_) {
                comptes_ = r->comptes;
                caisses_ = r->caisses;
                // Marks that there is a good list to fall back on, even an empty one. From then on
                // a failed reading shows the former list under a banner instead of the full error
                // page.
                dejaLu_ = true;
            } else if (!dejaLu_) {
                return montrerContenu(pu::pageLectureEchouee(
                    QStringLiteral("La liste des utilisateurs n'a pas pu être lue : la liaison avec le serveur est "
                                   "perdue. Nouvel essai dès son retour, ou touchez « Actualiser ».")));
            }
            // The lists must be filled before this line, as the tab's constructor draws the cards
            // at once. The tab keeps the addresses of the two members, not copies.
            onglet_ = new UtilisateursTab(session(), &comptes_, &caisses_, operationsOnglet(svc), nullptr, horloge_);
            if (!lectureEchouee_) return montrerContenu(onglet_);
            auto* page = new QWidget;
            auto* v = new QVBoxLayout(page);
            v->setContentsMargins(20, 12, 20, 0);
            v->setSpacing(0);
            v->addWidget(pu::bandeauLectureEchouee(
                page, QStringLiteral("La liste n'a pas pu être relue : elle est celle de la dernière lecture. "
                                     "Nouvel essai dès le retour de la liaison avec le serveur.")));
            // The stretch gives the tab all the height left under the banner.
            v->addWidget(onglet_, 1);
            montrerContenu(page);
        });
}

#include "screens/parametres/utilisateurs_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/pictogramme.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "core/widgets/tache.h"
#include "screens/parametres/catalogue_permissions.h"
#include "screens/parametres/comptes_communs.h"
#include "screens/parametres/convertir_dialog.h"
#include "screens/parametres/glyphes_parametres.h"
#include "screens/parametres/utilisateur_dialog.h"
#include "screens/shared/services_application.h"
#include "services/employes_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pu = parametres_ui;

namespace utilisateurs_detail {

QScrollArea* rangeeCompteurs(const QList<StatPill*>& pilules, QWidget* parent) {
    auto* porteur = new QWidget;
    auto* h = new QHBoxLayout(porteur);
    h->setContentsMargins(16, 12, 16, 4);
    h->setSpacing(10);
    h->addStretch(1);
    for (StatPill* p : pilules) h->addWidget(p);
    h->addStretch(1);
    auto* z = new QScrollArea(parent);
    z->setWidgetResizable(true);
    z->setFrameShape(QFrame::NoFrame);
    z->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    z->setWidget(porteur);
    z->setFixedHeight(50);
    return z;
}

// The role tag, then the number of permissions when the list is not empty.
QWidget* ligneRole(const Utilisateur& u) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* tag = new QLabel(permissions::libelleRole(u.role), w);
    tag->setObjectName(QStringLiteral("role"));
    tag->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; padding: 1px 8px;"
                                      " font-size: 11px; font-weight: 700; }")
                           .arg(comptes::couleurRole(u.role).name()));
    h->addWidget(tag);
    if (!u.permissions.isEmpty()) {
        const qsizetype n = u.permissions.size();
        auto* nb =
            pu::note(QStringLiteral("%1 permission%2").arg(n).arg(n > 1 ? QStringLiteral("s") : QString()), w, 12);
        nb->setObjectName(QStringLiteral("nombrePermissions"));
        h->addWidget(nb);
    }
    h->addStretch(1);
    return w;
}

QWidget* ligneConnexion(const Utilisateur& u, const QDateTime& maintenant) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(5);
    const QString texte = comptes::connexionLabel(u.derniereConnexion, maintenant);
    const bool enLigne = texte == u"En ligne";
    auto* p = enLigne ? new Pictogramme(glyphes::toggleOn, 10, QColor(0x27, 0xAE, 0x60), w)
                      : new Pictogramme(glyphes::historique, 14, Pictogramme::secondaire(), w);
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

std::function<QDateTime()>& UtilisateursTab::horloge() {
    static std::function<QDateTime()> h = [] { return QDateTime::currentDateTime(); };
    return h;
}

UtilisateursTab::UtilisateursTab(QList<Utilisateur>* comptes, const QList<Caisse>* caisses, Operations ops,
                                 QWidget* parent)
    : QWidget(parent), comptes_(comptes), caisses_(caisses), ops_(std::move(ops)) {
    setObjectName(QStringLiteral("UtilisateursTab"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    total_ = new StatPill(QString(), glyphes::personnes, QColor(0x1A, 0x3A, 0x5C), this);
    total_->setObjectName(QStringLiteral("total"));
    actifs_ = new StatPill(QString(), glyphes::cocheCercle, QColor(0x27, 0xAE, 0x60), this);
    actifs_->setObjectName(QStringLiteral("actifs"));
    admins_ = new StatPill(QString(), glyphes::bouclier, QColor(0x8E, 0x44, 0xAD), this);
    admins_->setObjectName(QStringLiteral("admins"));
    v->addWidget(utd::rangeeCompteurs({total_, actifs_, admins_}, this));

    auto* outils = new QHBoxLayout;
    outils->setContentsMargins(16, 0, 16, 0);
    outils->setSpacing(10);
    outils->addStretch(1);
    const bool creer = pu::aSousDroit(914);
    if (creer) {
        convertir_ = pu::bouton(QStringLiteral("Convertir"), glyphes::echange, "contour", this);
        convertir_->setObjectName(QStringLiteral("convertir"));
        attenteConvertir_ = new Indicateur(16, {}, convertir_);
        attenteConvertir_->move(14, 12);
        attenteConvertir_->hide();
        connect(convertir_, &QPushButton::clicked, this, &UtilisateursTab::ouvrirConvertir);
        outils->addWidget(convertir_);
    }
    recherche_ = new QLineEdit(this);
    recherche_->setObjectName(QStringLiteral("recherche"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher un utilisateur…"));
    recherche_->setFixedWidth(360);
    recherche_->addAction(icones::icone(glyphes::recherche, AppTheme::courant().texteSecondaire),
                          QLineEdit::LeadingPosition);
    outils->addWidget(recherche_);
    if (creer) {
        ajouter_ = pu::bouton(QStringLiteral("Ajouter"), glyphes::personneAjout, "rempli", this);
        ajouter_->setObjectName(QStringLiteral("ajouter"));
        connect(ajouter_, &QPushButton::clicked, this, [this] { ouvrirFormulaire(); });
        outils->addWidget(ajouter_);
    }
    outils->addStretch(1);
    v->addLayout(outils);

    auto* colonne = new QWidget;
    liste_ = new QVBoxLayout(colonne);
    liste_->setContentsMargins(0, 0, 0, 0);
    liste_->setSpacing(8);
    v->addWidget(new ScrollableAvecFleches(pu::centrer(colonne, 720), QMargins(16, 16, 16, 16), this), 1);
    connect(recherche_, &QLineEdit::textChanged, this, &UtilisateursTab::definirRecherche);
    rafraichir();
}

QList<Utilisateur> UtilisateursTab::filtres() const { return comptes::filtrer(*comptes_, texteRecherche_); }

void UtilisateursTab::definirRecherche(const QString& texte) {
    texteRecherche_ = texte;
    rafraichir();
}

void UtilisateursTab::majConvertir() {
    if (!convertir_) return;
    convertir_->setEnabled(!chargementServeurs_);
    attenteConvertir_->setVisible(chargementServeurs_);
    convertir_->setIcon(chargementServeurs_
                            ? QIcon(icones::pixmap(glyphes::echange, Qt::transparent, 18))
                            : icones::icone(glyphes::echange, pu::lisible(AppTheme::courant().primaire)));
}

void UtilisateursTab::rafraichir() {
    qsizetype actifs = 0, admins = 0;
    for (const Utilisateur& u : *comptes_) {
        if (u.actif) ++actifs;
        if (u.role == RoleUtilisateur::admin) ++admins;
    }
    total_->definirTexte(QStringLiteral("%1 utilisateurs").arg(comptes_->size()));
    actifs_->definirTexte(QStringLiteral("%1 actifs").arg(actifs));
    admins_->definirTexte(pu::plurielDesDeux(admins, QStringLiteral("admin")));

    pu::vider(liste_);
    QWidget* colonne = liste_->parentWidget();
    const QList<Utilisateur> f = filtres();
    if (f.isEmpty()) {
        auto* vide = pu::note(QStringLiteral("Aucun utilisateur trouvé"), colonne, 14);
        vide->setObjectName(QStringLiteral("aucunUtilisateur"));
        vide->setAlignment(Qt::AlignCenter);
        vide->setContentsMargins(0, 32, 0, 0);
        liste_->addWidget(vide);
        return;
    }
    const bool modifier = pu::aSousDroit(915);
    const bool supprimer = pu::aSousDroit(916);
    const QDateTime maintenant = horloge()();
    for (const Utilisateur& u : f) {
        auto* login = pu::note(u.login, nullptr, 13);
        login->setObjectName(QStringLiteral("login"));
        CarteCompte::Actions a;
        const bool admin = u.role == RoleUtilisateur::admin;
        if (modifier) {
            a.modifier = [this, u] { ouvrirFormulaire(u); };
            const qint64 id = u.id;
            a.activer = [this, id](bool valeur) {
                QPointer<UtilisateursTab> garde(this);
                ops_.activer(id, valeur, [garde, id, valeur](bool ok) {
                    if (!garde) return;
                    if (ok) {
                        for (Utilisateur& x : *garde->comptes_)
                            if (x.id == id) x.actif = valeur;
                    } else {
                        BarreMessage::erreur(garde, QStringLiteral("Erreur lors de l'enregistrement"));
                    }
                    garde->rafraichir();
                });
            };
        }
        if (supprimer && !admin) a.supprimer = [this, u] { confirmerSuppression(u); };
        if (admin) a.infobulleSupprimer = QStringLiteral("Impossible de supprimer un admin");
        liste_->addWidget(new CarteCompte(u, comptes::couleurRole(u.role),
                                          {utd::ligneRole(u), login, utd::ligneConnexion(u, maintenant)}, a, colonne));
    }
}

UtilisateurDialog* UtilisateursTab::ouvrirFormulaire(std::optional<Utilisateur> compte) {
    QPointer<UtilisateursTab> garde(this);
    auto* d = new UtilisateurDialog(this, std::move(compte), *caisses_,
                                    [garde](const Utilisateur& u, const std::optional<QString>& mdp, Fini fini) {
                                        if (!garde) return;
                                        garde->ops_.sauver(u, mdp, fini);
                                    });
    d->ouvrir();
    return d;
}

void UtilisateursTab::confirmerSuppression(const Utilisateur& compte) {
    QPointer<UtilisateursTab> garde(this);
    const qint64 id = compte.id;
    confirmer(this,
              {QStringLiteral("Supprimer l'utilisateur ?"),
               QStringLiteral("Le compte de %1 sera définitivement supprimé.").arg(compte.nomComplet()),
               QStringLiteral("Supprimer")},
              [garde, id](bool oui) {
                  if (!oui || !garde) return;
                  garde->ops_.supprimer(id, [garde](bool ok) {
                      if (!garde) return;
                      if (!ok) BarreMessage::erreur(garde, QStringLiteral("Erreur lors de la suppression"));
                      garde->rafraichir();
                  });
              });
}

void UtilisateursTab::ouvrirConvertir() {
    if (chargementServeurs_) return;
    chargementServeurs_ = true;
    majConvertir();
    QPointer<UtilisateursTab> garde(this);
    ops_.chargerServeurs([garde](QList<Utilisateur> serveurs) {
        if (!garde) return;
        garde->chargementServeurs_ = false;
        garde->majConvertir();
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

UtilisateursScreen::UtilisateursScreen(const QString& cle, QWidget* parent)
    : EcranParametres(cle, glyphes::personnes, QStringLiteral("Utilisateurs"), parent) {
    setObjectName(QStringLiteral("UtilisateursScreen"));
    charger();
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
            return Lecture{svc.getUtilisateurs(), svc.getCaisses()};
        },
        [this, svc](tache::Issue<Lecture> r) {
            comptes_ = r.ok() ? r->comptes : QList<Utilisateur>{};
            caisses_ = r.ok() ? r->caisses : QList<Caisse>{};
            using Fini = UtilisateursTab::Fini;
            UtilisateursTab::Operations ops;
            ops.sauver = [this, svc](const Utilisateur& u, const std::optional<QString>& mdp, Fini fini) {
                struct Resultat {
                    bool ok = false;
                    QList<Utilisateur> comptes;
                };
                tache::lancer(
                    this,
                    [svc, u, mdp] {
                        Resultat res;
                        res.ok = svc.sauvegarderUtilisateur(u, mdp);
                        if (res.ok) res.comptes = svc.getUtilisateurs();
                        return res;
                    },
                    [this, fini](tache::Issue<Resultat> res) {
                        const bool ok = res.ok() && res->ok;
                        if (ok) {
                            comptes_ = res->comptes;
                            if (onglet_) onglet_->rafraichir();
                        }
                        fini(ok);
                    });
            };
            ops.supprimer = [this, svc](qint64 id, Fini fini) {
                tache::lancer(
                    this, [svc, id] { return svc.supprimerUtilisateur(id); },
                    [this, id, fini](tache::Issue<bool> res) {
                        const bool ok = res.ok() && *res;
                        if (ok) comptes_.removeIf([id](const Utilisateur& u) { return u.id == id; });
                        fini(ok);
                    });
            };
            ops.activer = [this, svc](qint64 id, bool actif, Fini fini) {
                tache::lancer(
                    this, [svc, id, actif] { return svc.toggleActifUtilisateur(id, actif); },
                    [fini](tache::Issue<bool> res) { fini(res.ok() && *res); });
            };
            ops.chargerServeurs = [this, svc](std::function<void(QList<Utilisateur>)> fini) {
                tache::lancer(
                    this, [svc] { return svc.getServeurs(); },
                    [fini](tache::Issue<QList<Utilisateur>> res) { fini(res.ok() ? *res : QList<Utilisateur>{}); });
            };
            DatabaseService* db = services().db;
            ops.convertir = [this, svc, db](const Utilisateur& u, RoleUtilisateur role, std::optional<qint64> caisse,
                                            const QList<int>& perms, Fini fini) {
                const qint64 id = u.id;
                tache::lancer(
                    this,
                    [svc, db, id, role, caisse, perms] {
                        const bool ok = svc.convertirUtilisateur(id, role, caisse, perms);
                        // The linked employee takes the new role's label; its outcome changes nothing here.
                        if (ok)
                            EmployesService(*db).mettreAJourPostePourUtilisateur(id, permissions::libelleRole(role));
                        return ok;
                    },
                    [this, fini](tache::Issue<bool> res) {
                        const bool ok = res.ok() && *res;
                        fini(ok);
                        if (ok) charger();
                    });
            };
            onglet_ = new UtilisateursTab(&comptes_, &caisses_, ops);
            montrerContenu(onglet_);
        });
}

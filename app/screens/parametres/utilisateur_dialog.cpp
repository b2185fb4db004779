/*
 * Edits a user account in a bottom sheet, with its role, register, password and a tree of
 * permissions. The dialog owns the permission codes and the set of expanded modules; the
 * permission box changes both in place through pointers, redraws itself from them and signals
 * changes to the codes. Choosing a role replaces the codes with that role's defaults, and role and
 * codes together decide whether the register field is shown. Saving builds a record from the
 * fields and these members, hands it to the caller's operation and closes the sheet only on
 * success.
 */
#include "screens/parametres/utilisateur_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/pictogramme.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/parametres/comptes_communs.h"
#include "services/commun/droits_session.h"
#include "screens/parametres/glyphes_parametres.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace pu = parametres_ui;

namespace utilisateur_dialog_detail {

// Opens or closes a module's sub-rights over 200 ms (at once while the box is not shown yet).
void animerHauteur(QWidget* w, bool ouvrir, bool anime) {
    // Each widget keeps one animation, found again by its name. It is stopped first, so that it no
    // longer changes the height while the code below reads and sets it.
    auto* precedente = w->findChild<QPropertyAnimation*>(QStringLiteral("hauteur"));
    if (precedente) precedente->stop();
    if (!anime) {
        // An animation stopped halfway may have left a low maximum, which would cut the content
        // once shown.
        w->setMaximumHeight(QWIDGETSIZE_MAX);
        w->setVisible(ouvrir);
        return;
    }
    auto* a = precedente ? precedente : new QPropertyAnimation(w, "maximumHeight", w);
    a->setObjectName(QStringLiteral("hauteur"));
    a->setDuration(200);
    a->setEasingCurve(QEasingCurve::OutCubic);
    const int pleine = w->sizeHint().height();
    // The animation is reused, so the handler of the previous run must go: otherwise the one that
    // hides the box after a closing would also run after the next opening.
    QObject::disconnect(a, &QPropertyAnimation::finished, nullptr, nullptr);
    if (ouvrir) {
        // Set before show(), so the box does not flash at full height. A box reopened while
        // closing goes on from where it is: at 40 pixels of 120 it grows from 40, whereas a hidden
        // one starts from 0.
        w->setMaximumHeight(w->isVisible() ? w->height() : 0);
        w->show();
        a->setStartValue(w->maximumHeight());
        a->setEndValue(pleine);
        // The limit is lifted at the end so that the box can still grow later, for instance when
        // its text wraps.
        QObject::connect(a, &QPropertyAnimation::finished, w, [w] { w->setMaximumHeight(QWIDGETSIZE_MAX); });
    } else {
        a->setStartValue(w->height());
        a->setEndValue(0);
        QObject::connect(a, &QPropertyAnimation::finished, w, [w] {
            // Hidden first, then released: the other way round, the box could spring back to its
            // full height.
            w->hide();
            w->setMaximumHeight(QWIDGETSIZE_MAX);
        });
    }
    a->start();
}

}  // namespace utilisateur_dialog_detail

namespace udd = utilisateur_dialog_detail;

// ---------------------------------------------------------------- permission box

BoitePermissions::BoitePermissions(QList<int>* permissions, QSet<int>* deplies, QWidget* parent)
    : QFrame(parent), permissions_(permissions), deplies_(deplies) {
    setObjectName(QStringLiteral("boitePermissions"));
    setProperty("role", "carte");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(2);

    auto* tete = new QWidget(this);
    entete_ = new QGridLayout(tete);
    entete_->setContentsMargins(0, 0, 0, 6);
    entete_->setHorizontalSpacing(8);
    auto* titreLigne = new QHBoxLayout;
    titreLigne->setSpacing(8);
    titreLigne->addWidget(new Pictogramme(
        glyphes::cadenas, 20, [] { return pu::lisible(AppTheme::courant().primaire); }, tete));
    titre_ = pu::libelleGras(QStringLiteral("Modules et permissions accessibles"), tete, 14);
    titreLigne->addWidget(titre_, 1);
    auto* titreBloc = new QWidget(tete);
    titreBloc->setLayout(titreLigne);
    titreLigne->setContentsMargins(0, 0, 0, 0);
    entete_->addWidget(titreBloc, 0, 0);
    lienTout_ = new QPushButton(tete);
    lienTout_->setObjectName(QStringLiteral("toutCocher"));
    lienTout_->setProperty("variante", "texte");
    lienTout_->setCursor(Qt::PointingHandCursor);
    connect(lienTout_, &QPushButton::clicked, this, &BoitePermissions::toutBasculer);
    v->addWidget(tete);
    // Places the link and gives enLigne_ the value that resizeEvent compares with.
    disposerEntete(true);

    // Each line keeps the address of its module, so the module list must live as long as this box.
    for (const ModuleDef& m : permissions::kModules()) {
        Ligne l{&m, nullptr, nullptr, {}, nullptr, nullptr};
        // A tap beside the module's box expands or collapses it.
        auto* rangee = new ZoneCliquable(this);
        rangee->setObjectName(QStringLiteral("module_%1").arg(m.numero));
        if (!m.sousDroits.isEmpty()) rangee->setCursor(Qt::PointingHandCursor);
        const int numero = m.numero;
        rangee->basculer = [this, numero] { basculerDeplie(numero); };
        auto* h = new QHBoxLayout(rangee);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(10);
        l.boite = new QCheckBox(rangee);
        l.boite->setObjectName(QStringLiteral("caseModule"));
        // Only a module with sub-rights can be partly ticked.
        l.boite->setTristate(!m.sousDroits.isEmpty());
        l.boite->setAccessibleName(m.libelle);
        // Qt changes the box by itself on a click, and a three-state box would go from empty to
        // partial. The handler ignores that state: it changes the codes, and actualiser then sets
        // the box from them. `clicked` comes from the user only, so setting the box in code does
        // not lead back here.
        connect(l.boite, &QCheckBox::clicked, this, [this, numero] { basculerModule(numero); });
        h->addWidget(l.boite);
        QCheckBox* boite = l.boite;
        // The colour is a function of the box's current state, so the icon has to be repainted
        // when that state changes; actualiser asks for it.
        h->addWidget(new Pictogramme(
            m.icone, 20,
            [boite] {
                return boite->checkState() != Qt::Unchecked ? pu::lisible(AppTheme::courant().primaire)
                                                            : AppTheme::courant().texteSecondaire;
            },
            rangee));
        l.libelle = new QLabel(m.libelle, rangee);
        h->addWidget(l.libelle, 1);
        if (!m.sousDroits.isEmpty()) {
            auto* fleche = new BoutonIcone(icones::deplier, Pictogramme::secondaire(), QString(), rangee, 18);
            fleche->setObjectName(QStringLiteral("deplier"));
            fleche->setFocusPolicy(Qt::NoFocus);
            connect(fleche, &QToolButton::clicked, this, [this, numero] { basculerDeplie(numero); });
            l.fleche = fleche;
            h->addWidget(fleche);
        }
        v->addWidget(rangee);
        if (!m.sousDroits.isEmpty()) {
            l.sous = new QWidget(this);
            // Starts closed, which agrees with the "deplie" property: not set yet, it reads as
            // false.
            l.sous->hide();
            auto* vs = new QVBoxLayout(l.sous);
            vs->setContentsMargins(34, 0, 0, 6);
            vs->setSpacing(0);
            for (const auto& [code, libelle] : m.sousDroits) {
                // A tap anywhere on a sub-right's row toggles the code.
                auto* ls = new ZoneCliquable(l.sous);
                ls->setCursor(Qt::PointingHandCursor);
                auto* hs = new QHBoxLayout(ls);
                hs->setContentsMargins(0, 2, 0, 2);
                hs->setSpacing(8);
                auto* c = new QCheckBox(ls);
                c->setObjectName(QStringLiteral("sousDroit_%1").arg(code));
                c->setAccessibleName(libelle);
                const int cd = code;
                connect(c, &QCheckBox::clicked, this, [this, numero, cd] { basculerSousDroit(numero, cd); });
                ls->basculer = [this, numero, cd] { basculerSousDroit(numero, cd); };
                hs->addWidget(c);
                auto* t = new QLabel(libelle, ls);
                apparence::texte(t, 13);
                hs->addWidget(t, 1);
                vs->addWidget(ls);
                // Kept in the order of the module's sub-rights: actualiser and caseSousDroit find
                // the code of a box by its index.
                l.cases << c;
            }
            v->addWidget(l.sous);
        }
        lignes_ << l;
    }
    actualiser();
}

// Moves the link to the right of the title, or to a second row when the box is narrow.
void BoitePermissions::disposerEntete(bool enLigne) {
    enLigne_ = enLigne;
    entete_->removeWidget(lienTout_);
    if (enLigne)
        entete_->addWidget(lienTout_, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    else
        entete_->addWidget(lienTout_, 1, 0, Qt::AlignRight);
}

void BoitePermissions::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    const bool enLigne = width() >= 400;
    // The header is laid out again only when the 400 pixel limit is crossed: going from 410 to 405
    // does nothing, going to 399 moves the link below.
    if (enLigne != enLigne_) disposerEntete(enLigne);
}

// Brings every box, label and arrow in line with the shared codes. The widgets hold no truth of
// their own, so this must follow each change to the codes or to the expanded set.
void BoitePermissions::actualiser() {
    const QList<int>& p = *permissions_;
    // Only the sizes are compared, which counts on a list without duplicates or unknown codes. If
    // the full list had 30 codes, 29 would still offer to tick everything. toutBasculer makes the
    // same comparison, so label and action agree.
    lienTout_->setText(p.size() == permissions::listeComplete().size() ? QStringLiteral("Tout décocher")
                                                                       : QStringLiteral("Tout cocher"));
    for (Ligne& l : lignes_) {
        const bool plein = permissions::moduleCompletementCoche(p, *l.module);
        const bool partiel = permissions::modulePartiellementCoche(p, *l.module);
        {
            // Signals are held back so that a redraw is not announced as a change.
            const QSignalBlocker b(l.boite);
            l.boite->setCheckState(partiel ? Qt::PartiallyChecked : plein ? Qt::Checked : Qt::Unchecked);
        }
        apparence::proprieteStyle(l.libelle, "moduleCoche",
                                  plein || partiel ? QStringLiteral("oui") : QStringLiteral("non"));
        l.boite->parentWidget()->update();
        for (int i = 0; i < l.cases.size(); ++i) {
            const QSignalBlocker b(l.cases[i]);
            l.cases[i]->setChecked(p.contains(l.module->sousDroits[i].first));
        }
        if (l.sous) {
            const bool d = deplies_->contains(l.module->numero);
            // The property remembers the state last drawn. Without it, each tick in the box would
            // start the height animation of every module again.
            if (d != l.sous->property("deplie").toBool()) {
                l.sous->setProperty("deplie", d);
                // The box is not visible yet while its constructor runs, so modules expanded from
                // the start open at once.
                udd::animerHauteur(l.sous, d, isVisible());
            }
            if (auto* f = qobject_cast<BoutonIcone*>(l.fleche))
                f->definirGlyphe(d ? icones::flecheHaut : icones::deplier, Pictogramme::secondaire());
        }
    }
}

// An unknown module changes no code, yet the redraw and the signal still follow.
void BoitePermissions::basculerModule(int module) {
    if (const ModuleDef* m = permissions::moduleDe(module)) permissions::basculerModule(*permissions_, *m);
    actualiser();
    Q_EMIT modifie();
}

void BoitePermissions::basculerSousDroit(int module, int code) {
    if (const ModuleDef* m = permissions::moduleDe(module)) permissions::basculerSousDroit(*permissions_, *m, code);
    actualiser();
    Q_EMIT modifie();
}

// Does not emit `modifie`, since showing or hiding rows leaves the permissions as they are.
void BoitePermissions::basculerDeplie(int module) {
    const ModuleDef* m = permissions::moduleDe(module);
    if (!m || m->sousDroits.isEmpty()) return;
    // remove() returns false when the module was not in the set, and it is then added: one line
    // serves both directions.
    if (!deplies_->remove(module)) deplies_->insert(module);
    actualiser();
}

// A partial selection counts as not full, so the first click ticks everything and the next one
// clears it. Ticking all also expands every module that has sub-rights, and clearing folds them
// all.
void BoitePermissions::toutBasculer() {
    if (permissions_->size() == permissions::listeComplete().size()) {
        permissions_->clear();
        deplies_->clear();
    } else {
        *permissions_ = permissions::listeComplete();
        deplies_->clear();
        for (const ModuleDef& m : permissions::kModules())
            if (!m.sousDroits.isEmpty()) deplies_->insert(m.numero);
    }
    actualiser();
    Q_EMIT modifie();
}

QCheckBox* BoitePermissions::caseModule(int module) const {
    for (const Ligne& l : lignes_)
        if (l.module->numero == module) return l.boite;
    return nullptr;
}

// Searches sub-rights only; returns null when no module lists the code.
QCheckBox* BoitePermissions::caseSousDroit(int code) const {
    for (const Ligne& l : lignes_)
        for (int i = 0; i < l.cases.size(); ++i)
            if (l.module->sousDroits[i].first == code) return l.cases[i];
    return nullptr;
}

bool BoitePermissions::estDeplie(int module) const { return deplies_->contains(module); }

// ---------------------------------------------------------------- editor

UtilisateurDialog::UtilisateurDialog(QWidget* contexte, std::optional<Utilisateur> compte, QList<Caisse> caisses,
                                     Sauver sauver)
    : FeuilleBas(contexte, 0.92, Hauteur::fixe),
      compte_(std::move(compte)),
      listeCaisses_(std::move(caisses)),
      sauver_(std::move(sauver)) {
    setObjectName(QStringLiteral("UtilisateurDialog"));
    const bool nouveau = !compte_;
    definirTitre(nouveau ? QStringLiteral("Nouvel utilisateur") : QStringLiteral("Modifier l'utilisateur"));

    // A new account starts as a cashier without a register, so one has to be chosen before it can
    // be saved.
    role_ = compte_ ? compte_->role : RoleUtilisateur::caissier;
    caisse_ = compte_ ? compte_->caisseId : std::nullopt;
    // An edited account with no stored permissions opens with the defaults of its role, and saving
    // then writes those defaults.
    permissions_ =
        compte_ && !compte_->permissions.isEmpty() ? compte_->permissions : permissions::permissionsDefautRole(role_);
    // Expands the modules in which at least one sub-right is held. This and the codes must be
    // ready before the permission box is built, because its constructor draws from both.
    for (const ModuleDef& m : permissions::kModules())
        if (!m.sousDroits.isEmpty() && std::any_of(m.sousDroits.begin(), m.sousDroits.end(),
                                                   [this](const auto& s) { return permissions_.contains(s.first); }))
            deplies_.insert(m.numero);

    auto* form = new QWidget;
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 8, 0);
    v->setSpacing(10);
    std::tie(nom_, login_) = comptes::champsNomLogin(form);
    v->addWidget(nom_);

    auto* rang2 = new QHBoxLayout;
    rang2->setSpacing(12);
    roles_ = new ChampListe(QStringLiteral("Fonction principale"), form);
    roles_->setObjectName(QStringLiteral("role"));
    // The role itself is stored with each entry, so lookups do not depend on the order or the
    // wording of the list.
    for (RoleUtilisateur r : permissions::rolesProposes())
        roles_->liste()->addItem(permissions::libelleRole(r), int(r));
    roles_->liste()->setCurrentIndex(roles_->liste()->findData(int(role_)));
    rang2->addWidget(login_, 1, Qt::AlignTop);
    rang2->addWidget(roles_, 1, Qt::AlignTop);
    v->addLayout(rang2);

    auto* rang3 = new QHBoxLayout;
    rang3->setSpacing(12);
    caisses_ = new ChampListe(QStringLiteral("Caisse"), form);
    caisses_->setObjectName(QStringLiteral("caisse"));
    std::tie(mdp_, confirmation_) = comptes::champsMotDePasse(nouveau, form);
    rang3->addWidget(caisses_, 1, Qt::AlignTop);
    rang3->addWidget(mdp_, 1, Qt::AlignTop);
    rang3->addWidget(confirmation_, 1, Qt::AlignTop);
    v->addLayout(rang3);

    boite_ = new BoitePermissions(&permissions_, &deplies_, form);
    v->addWidget(boite_);

    v->addLayout(comptes::ligneActif(form, actif_));
    actif_->setChecked(compte_ ? compte_->actif : true);
    v->addStretch(1);
    contenu()->addWidget(pu::zoneDefilante(form, panneau()), 1);

    comptes::remplirNomLogin(nom_, login_, compte_);
    remplirCaisses();
    // `activated` is emitted for a user's choice only, so choisirRole can set the index without
    // being called again.
    connect(roles_->liste(), &QComboBox::activated, this, [this](int i) {
        if (i >= 0) choisirRole(RoleUtilisateur(roles_->liste()->itemData(i).toInt()));
    });
    connect(caisses_->liste(), &QComboBox::activated, this, [this](int i) {
        if (i < 0) return;
        const QVariant id = caisses_->liste()->itemData(i);
        // The "Aucune" entry carries an empty QVariant, which becomes "no register" here.
        choisirCaisse(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    // Ticking or clearing the right to take payments can make the register field appear or
    // disappear.
    connect(boite_, &BoitePermissions::modifie, this, [this] { montrerCaisse(); });

    auto* annuler = new QPushButton(QStringLiteral("Annuler"), panneau());
    annuler->setProperty("variante", "texte");
    texteValider_ = nouveau ? QStringLiteral("Créer le compte") : QStringLiteral("Enregistrer");
    valider_ = new QPushButton(texteValider_, panneau());
    valider_->setObjectName(QStringLiteral("valider"));
    valider_->setProperty("variante", "rempli");
    valider_->setMinimumWidth(150);
    // Named so that sauvegarder can find the indicator again among the button's children.
    pu::attenteBouton(valider_)->setObjectName(QStringLiteral("attente"));
    actions()->addWidget(annuler);
    actions()->addWidget(valider_);
    connect(annuler, &QPushButton::clicked, this, [this] { fermer(0); });
    connect(valider_, &QPushButton::clicked, this, &UtilisateurDialog::sauvegarder);
}

namespace {
const QString kSansCaisse =
    QStringLiteral("Aucune caisse n'existe encore : créez-en une d'abord dans « Caisse de vente ».");
}  // namespace

// Decides whether the account can have a register. A cashier always can, whatever is ticked; any
// other role needs the permission to take payments.
bool UtilisateurDialog::vend() const {
    return role_ == RoleUtilisateur::caissier || permissions_.contains(codeDroit(Droit::venteEncaisser));
}

// Rebuilds the choices for the current role and selected register. It must run again when the role
// changes, because the "Aucune" entry depends on it.
void UtilisateurDialog::remplirCaisses() {
    QComboBox* l = caisses_->liste();
    l->clear();
    // Only a cashier must have one; anyone else who sells may work without.
    if (role_ != RoleUtilisateur::caissier) l->addItem(QStringLiteral("Aucune"), QVariant());
    // Active registers, and the selected one even when it is no longer active.
    for (const Caisse& c : listeCaisses_)
        if (c.actif || (caisse_ && c.id == *caisse_)) l->addItem(c.nom, c.id);
    // Qt selects the first entry added to an empty list, so the index has to be set afterwards. A
    // cashier without a register gets -1, a blank field, instead of seeming to have the first
    // register; other roles get entry 0, "Aucune".
    l->setCurrentIndex(caisse_ ? l->findData(*caisse_) : role_ == RoleUtilisateur::caissier ? -1 : 0);
    montrerCaisse();
}

// Another role has no need of a register, so an error left from the cashier role is removed. For a
// cashier, an existing error stays until a register is chosen.
void UtilisateurDialog::montrerCaisse() {
    caisses_->setVisible(vend());
    if (role_ != RoleUtilisateur::caissier) caisses_->definirErreur(QString());
    signalerSansCaisse();
}

// A new shop has no register yet: a cashier cannot be created before one, so the editor says where.
void UtilisateurDialog::signalerSansCaisse() {
    // For a cashier the list has no "Aucune" entry, so a count of zero means that there is no
    // register to offer.
    if (role_ == RoleUtilisateur::caissier && caisses_->liste()->count() == 0) caisses_->definirErreur(kSansCaisse);
}

// Permissions ticked by hand are lost here, replaced by the defaults of the new role. They must be
// set before remplirCaisses, which uses them to decide whether the register field is shown. The
// selected register is kept, and so are the expanded modules.
void UtilisateurDialog::choisirRole(RoleUtilisateur role) {
    role_ = role;
    permissions_ = permissions::permissionsDefautRole(role);
    roles_->liste()->setCurrentIndex(roles_->liste()->findData(int(role)));
    remplirCaisses();
    boite_->actualiser();
}

void UtilisateurDialog::choisirCaisse(std::optional<qint64> id) {
    caisse_ = id;
    caisses_->liste()->setCurrentIndex(id ? caisses_->liste()->findData(*id) : caisses_->liste()->findData(QVariant()));
    // Choosing "no register" leaves an error in place, as it does not settle it.
    if (id) caisses_->definirErreur(QString());
}

// Starts from an empty record and takes the id and last connection from the edited account, or id
// 0 and none for a new one.
Utilisateur UtilisateurDialog::construireRecord() const {
    Utilisateur u;
    u.id = compte_ ? compte_->id : 0;
    u.nom = nom_->texte().trimmed();
    u.prenom = QString();
    u.login = login_->texte().trimmed();
    u.role = role_;
    // The dialog may still remember a register after a change to a role that does not sell; it is
    // left out of the record, but comes back if the role is changed again before saving.
    u.caisseId = vend() ? caisse_ : std::nullopt;
    u.actif = actif_->isChecked();
    u.derniereConnexion = compte_ ? compte_->derniereConnexion : std::nullopt;
    u.permissions = permissions_;
    return u;
}

// Both checks run before the decision to stop, so errors in the fields and on the register appear
// together. The flag is raised only once they pass, and blocks a second save until the answer
// arrives.
void UtilisateurDialog::sauvegarder() {
    if (enregistrement_) return;
    bool ok = comptes::verifierChamps(nom_, login_, mdp_, confirmation_);
    // The two messages separate an empty list, where a register must first be created elsewhere,
    // from a choice not yet made.
    if (role_ == RoleUtilisateur::caissier)
        ok &= caisses_->definirErreur(caisse_ ? QString()
                                      : caisses_->liste()->count() == 0
                                          ? kSansCaisse
                                          : QStringLiteral("Caisse requise pour un caissier"));
    if (!ok) return;
    enregistrement_ = true;
    // The indicator is a child of the button, so the callback may use it once it has seen that the
    // dialog still exists.
    auto* attente = valider_->findChild<Indicateur*>(QStringLiteral("attente"));
    pu::montrerAttente(valider_, attente);
    QPointer<UtilisateurDialog> garde(this);
    sauver_(construireRecord(), comptes::motDePasseAEnvoyer(!compte_, mdp_->texte()),
            [garde, attente](const comptes::Enregistrement& issue) {
                // The dialog may have been destroyed, or closed with "Annuler", before the answer
                // came; nothing is then touched.
                if (!garde || garde->estFerme()) return;
                if (issue.reussi) return garde->fermer(1);
                // The sheet stays open with what was typed, so that the save can be tried again.
                garde->enregistrement_ = false;
                pu::cacherAttente(garde->valider_, attente, garde->texteValider_);
                comptes::signalerEchec(garde, issue);
            });
}

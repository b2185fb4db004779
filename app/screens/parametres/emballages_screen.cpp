/*
 * Shows the packaging and pallet types in two tabs and lets the user create, edit, delete and mark
 * them deliverable. The page owns the one list of types; the tab holds a pointer to it and splits
 * it by type for its two lists, whose cards report clicks through callbacks. Writes go back up to
 * the page through the two functions given to the tab. A save ends with the whole list read again,
 * while a delete takes the record out of the list in memory. In both cases the shared list must
 * change before the tab is refreshed, because a refresh draws whatever the list holds at that
 * moment.
 */
#include "screens/parametres/emballages_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/pictogramme.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/parametres/glyphes_parametres.h"
#include "screens/parametres/travaux_parametres.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pu = parametres_ui;

namespace emballages_detail {

const QColor kBleu{0x1A, 0x3A, 0x5C};
const QColor kBrun{0x8D, 0x6E, 0x63};

// Only the exact text "palette" counts as a pallet; any other value is handled as packaging, here
// and in the tests on the type of a record.
bool palette(const QString& genre) { return genre == u"palette"; }

// The value field keeps digits only, typed or pasted.
ValeurSaisie chiffresSeulement(const ValeurSaisie&, const ValeurSaisie& n) {
    // Rebuilds the text from the kept characters and moves the cursor with them. For "1 2a50" with
    // the cursor at 4, the result is "1250" with the cursor at 2. isDigit also accepts digits of
    // other scripts, so the bound at 128 limits the field to 0 to 9.
    QString t;
    int curseur = 0;
    for (int i = 0; i < n.texte.size(); ++i)
        if (n.texte[i].isDigit() && n.texte[i].unicode() < 128) {
            t += n.texte[i];
            // Counts only the kept digits that stood before the old cursor, so the cursor stays
            // between the same two digits when something is dropped.
            if (i < n.curseur) ++curseur;
        }
    return {t, curseur};
}

// One type: tile, name with the "Inactif" tag, value, the deliverable box of packaging, edit and delete.
QFrame* carte(const Emballage& e, const ListeEmballages::Actions& a, QWidget* parent) {
    const bool pal = e.type == u"palette";
    auto* c = new CartePeinte(parent);
    c->setObjectName(QStringLiteral("carteEmballage"));
    c->setProperty("emballageId", e.id);
    // An inactive type stays in the list, faded, and can still be edited or deleted.
    c->definirEstompee(!e.actif);
    auto* h = new QHBoxLayout(c);
    h->setContentsMargins(12, 10, 10, 10);
    h->setSpacing(12);
    // Inactive wins over the kind: an inactive pallet gets the inactive colour, not the brown one.
    // The "teinte" property below follows the same order, so keep the two in step.
    const QColor teinte = !e.actif ? AppTheme::couleur(RoleCouleur::inactif) : pal ? kBrun : kBleu;
    auto* tuile = new QLabel(c);
    tuile->setObjectName(QStringLiteral("tuile"));
    tuile->setProperty("teinte", !e.actif ? QStringLiteral("inactif")
                                 : pal    ? QStringLiteral("palette")
                                          : QStringLiteral("emballage"));
    tuile->setFixedSize(44, 44);
    auto* lt = new QHBoxLayout(tuile);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(new Pictogramme(pal ? glyphes::grille : glyphes::inventaire, 24, pu::lisible(teinte), tuile), 0,
                  Qt::AlignCenter);
    h->addWidget(tuile);

    auto* textes = new QVBoxLayout;
    textes->setSpacing(2);
    auto* ligneNom = new QHBoxLayout;
    ligneNom->setSpacing(8);
    auto* nom = new QLabel(c);
    nom->setObjectName(QStringLiteral("nom"));
    apparence::texte(nom, 15, 600);
    if (!e.actif) nom->setProperty("role", "secondaire");
    // The name is cut to 320 pixels using the label's own metrics, so its size and weight have to
    // be applied first. The tooltip keeps the full name.
    nom->setText(nom->fontMetrics().elidedText(e.nom, Qt::ElideRight, 320));
    nom->setToolTip(e.nom);
    ligneNom->addWidget(nom);
    if (!e.actif) {
        auto* tag = new QLabel(QStringLiteral("Inactif"), c);
        tag->setObjectName(QStringLiteral("inactif"));
        ligneNom->addWidget(tag);
    }
    ligneNom->addStretch(1);
    textes->addLayout(ligneNom);
    auto* valeur = new QLabel(Formatters::nombre(e.valeur), c);
    valeur->setObjectName(QStringLiteral("valeur"));
    textes->addWidget(valeur);
    h->addLayout(textes, 1);

    // The box appears only for packaging, and only if the list was given a callback for it.
    if (!pal && a.basculerLivrable) {
        auto* livrable = new QCheckBox(QStringLiteral("Livrable"), c);
        livrable->setObjectName(QStringLiteral("livrable"));
        livrable->setChecked(e.livrable);
        livrable->setToolTip(e.livrable ? QStringLiteral("Livrable aux clients")
                                        : QStringLiteral("Non livrable (interne)"));
        livrable->setProperty("livrable", e.livrable);
        // The callback and the record are captured by value, since the references passed to this
        // function do not outlive the call. The record is the one drawn, not the new state of the
        // box: a box drawn checked sends livrable = true, and toggleLivrable inverts it.
        QObject::connect(livrable, &QCheckBox::clicked, c, [f = a.basculerLivrable, e] { f(e); });
        h->addWidget(livrable);
    }
    auto* modifier = pu::bouton(QStringLiteral("Modifier"), glyphes::crayon, "texte", c);
    modifier->setObjectName(QStringLiteral("modifier"));
    auto* supprimer =
        new QPushButton(icones::icone(glyphes::corbeille, RoleCouleur::erreur), QStringLiteral("Supprimer"), c);
    supprimer->setObjectName(QStringLiteral("supprimer"));
    supprimer->setProperty("variante", "texte");
    supprimer->setCursor(Qt::PointingHandCursor);
    QObject::connect(modifier, &QPushButton::clicked, c, [f = a.modifier, e] { f(e); });
    QObject::connect(supprimer, &QPushButton::clicked, c, [f = a.supprimer, e] { f(e); });
    h->addWidget(modifier);
    h->addWidget(supprimer);
    return c;
}

}  // namespace emballages_detail

namespace emd = emballages_detail;

// ---------------------------------------------------------------- list

ListeEmballages::ListeEmballages(const QString& genre, Actions actions, QWidget* parent)
    : QWidget(parent), genre_(genre), actions_(std::move(actions)) {
    setObjectName(emd::palette(genre) ? QStringLiteral("listePalettes") : QStringLiteral("listeEmballages"));
    auto* porteur = new QWidget;
    auto* v = new QVBoxLayout(porteur);
    v->setContentsMargins(16, 16, 16, 16);
    auto* colonne = new QWidget;
    auto* vc = new QVBoxLayout(colonne);
    vc->setContentsMargins(0, 0, 0, 0);
    vc->setSpacing(12);
    auto* tete = new QHBoxLayout;
    tete->addWidget(pu::libelleGras(emd::palette(genre) ? QStringLiteral("Types de palettes")
                                                        : QStringLiteral("Types d'emballages"),
                                    colonne, 15),
                    1);
    auto* ajouter =
        pu::bouton(emd::palette(genre) ? QStringLiteral("Ajouter une palette") : QStringLiteral("Ajouter un emballage"),
                   glyphes::plus, "rempli", colonne);
    ajouter->setObjectName(QStringLiteral("ajouter"));
    // The action is looked up in actions_ at the moment of the click and called without a test, so
    // ajouter must be set.
    connect(ajouter, &QPushButton::clicked, this, [this] { actions_.ajouter(); });
    tete->addWidget(ajouter);
    vc->addLayout(tete);
    auto* zone = new QWidget(colonne);
    liste_ = new QVBoxLayout(zone);
    liste_->setContentsMargins(0, 0, 0, 0);
    liste_->setSpacing(8);
    vc->addWidget(zone);
    v->addWidget(pu::centrer(colonne, 720, porteur));
    v->addStretch(1);
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(pu::zoneDefilante(porteur, this));
}

// Redraws the list from nothing: the old cards are removed first, then either the placeholder or
// one card per type is added, in the order received.
void ListeEmballages::definir(const QList<Emballage>& types) {
    pu::vider(liste_);
    QWidget* zone = liste_->parentWidget();
    if (types.isEmpty()) {
        auto* vide = new QWidget(zone);
        vide->setObjectName(QStringLiteral("vide"));
        auto* v = new QVBoxLayout(vide);
        v->setContentsMargins(0, 40, 0, 0);
        v->addWidget(new Pictogramme(
                         emd::palette(genre_) ? glyphes::grille : glyphes::inventaire, 64,
                         [] {
                             // The colour is worked out from the current theme each time this
                             // function is called, instead of being fixed when the placeholder is
                             // built.
                             QColor c = AppTheme::courant().texteSecondaire;
                             c.setAlphaF(0.45);
                             return c;
                         },
                         vide),
                     0, Qt::AlignHCenter);
        auto* t = pu::note(emd::palette(genre_) ? QStringLiteral("Aucune palette configurée")
                                                : QStringLiteral("Aucun emballage configuré"),
                           vide, 14);
        t->setObjectName(QStringLiteral("texteVide"));
        t->setAlignment(Qt::AlignCenter);
        v->addWidget(t);
        liste_->addWidget(vide);
        return;
    }
    // Works on a copy so that the list's own actions stay whole. Without its callback, the
    // deliverable box is not built on a pallet card.
    Actions a = actions_;
    if (emd::palette(genre_)) a.basculerLivrable = {};
    for (const Emballage& e : types) liste_->addWidget(emd::carte(e, a, zone));
}

// ---------------------------------------------------------------- tab

QList<Emballage> EmballagesTab::emballages(const QList<Emballage>& tous) {
    // Takes everything that is not a pallet, so a record with an unexpected type still shows up in
    // the first tab. Together with palettes(), each record lands in exactly one list, in its
    // original order.
    QList<Emballage> r;
    for (const Emballage& e : tous)
        if (e.type != u"palette") r << e;
    return r;
}

QList<Emballage> EmballagesTab::palettes(const QList<Emballage>& tous) {
    QList<Emballage> r;
    for (const Emballage& e : tous)
        if (e.type == u"palette") r << e;
    return r;
}

// types is borrowed, not copied: it must not be null and must stay valid as long as the tab is
// used. It is read at once, by the refresh at the end of the constructor.
EmballagesTab::EmballagesTab(QList<Emballage>* types, Sauver sauver, Supprimer supprimer, QWidget* parent)
    : QWidget(parent), types_(types), sauver_(std::move(sauver)), supprimer_(std::move(supprimer)) {
    setObjectName(QStringLiteral("EmballagesTab"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    onglets_ = new BarreOnglets(this);
    onglets_->ajouter(glyphes::inventaire, QStringLiteral("Emballages"));
    onglets_->ajouter(glyphes::grille, QStringLiteral("Palettes"));
    pile_ = new QStackedWidget(this);
    // Builds the callbacks for one list. genre is captured by value because the callbacks outlive
    // this constructor. It decides the type given to a new record, and also to an edited one.
    auto actions = [this](const QString& genre) {
        ListeEmballages::Actions a;
        a.ajouter = [this, genre] { ouvrirFormulaire(genre); };
        a.modifier = [this, genre](const Emballage& e) { ouvrirFormulaire(genre, e); };
        a.supprimer = [this](const Emballage& e) { confirmerSuppression(e); };
        a.basculerLivrable = [this](const Emballage& e) { toggleLivrable(e); };
        return a;
    };
    emballages_ = new ListeEmballages(QStringLiteral("emballage"), actions(QStringLiteral("emballage")), pile_);
    palettes_ = new ListeEmballages(QStringLiteral("palette"), actions(QStringLiteral("palette")), pile_);
    // The pages go in the same order as the tabs, packaging at 0 and pallets at 1. The tab index
    // is passed straight to the stack, and rafraichir uses the same numbers for the badges.
    pile_->addWidget(emballages_);
    pile_->addWidget(palettes_);
    v->addWidget(onglets_);
    v->addWidget(pile_, 1);
    connect(onglets_, &BarreOnglets::changement, pile_, &QStackedWidget::setCurrentIndex);
    rafraichir();
}

// Reads the shared list again and updates the badges and both lists, so it has to run after the
// list has changed. The badges count inactive types too.
void EmballagesTab::rafraichir() {
    const QList<Emballage> e = emballages(*types_), p = palettes(*types_);
    onglets_->definirBadge(0, int(e.size()));
    onglets_->definirBadge(1, int(p.size()));
    emballages_->definir(e);
    palettes_->definir(p);
}

// One form serves both uses: without a type it creates, with one it edits. The dialog closes only
// on cancel here or after a successful save, so a refused save leaves the entries in place for
// another try.
void EmballagesTab::ouvrirFormulaire(const QString& genre, std::optional<Emballage> type) {
    const bool pal = emd::palette(genre);
    const bool nouveau = !type;
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 340));
    d->setObjectName(QStringLiteral("dialogueEmballage"));
    d->definirTitre(pal ? glyphes::grille : glyphes::inventaire,
                    nouveau ? (pal ? QStringLiteral("Nouvelle palette") : QStringLiteral("Nouvel emballage"))
                            : (pal ? QStringLiteral("Modifier la palette") : QStringLiteral("Modifier l'emballage")));
    QWidget* carte = d->carte();
    auto* nom =
        new ChampTexte(pal ? QStringLiteral("Nom de la palette *") : QStringLiteral("Nom de l'emballage *"), carte);
    nom->setObjectName(QStringLiteral("nom"));
    nom->edit()->setMaxLength(100);
    auto* valeur = new ChampTexte(QStringLiteral("Valeur (FCFA)"), carte);
    valeur->setObjectName(QStringLiteral("valeur"));
    valeur->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    valeur->edit()->setMaxLength(10);
    attacherFiltre(valeur->edit(), FiltreSaisie(&emd::chiffresSeulement));
    auto ligne = [carte](const QString& libelle, bool valeurInitiale, const QString& nomObjet) {
        auto* w = new QWidget(carte);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new QLabel(libelle, w), 1);
        auto* i = new Interrupteur(w);
        i->setObjectName(nomObjet);
        i->setChecked(valeurInitiale);
        h->addWidget(i);
        return std::pair<QWidget*, Interrupteur*>(w, i);
    };
    // A new type starts active and deliverable; an edited one starts from its own values.
    auto [ligneActif, actif] = ligne(QStringLiteral("Actif"), type ? type->actif : true, QStringLiteral("actif"));
    auto [ligneLivrable, livrable] =
        ligne(QStringLiteral("Livrable aux clients"), type ? type->livrable : true, QStringLiteral("livrable"));
    if (type) {
        nom->definirTexte(type->nom);
        // The amount is shown in whole units because the field cannot hold a decimal separator:
        // the filter would turn "12.50" into "1250".
        valeur->definirTexte(QString::number(type->valeur.arrondiUnites()));
    }
    d->contenu()->addWidget(nom);
    d->contenu()->addWidget(valeur);
    d->contenu()->addWidget(ligneActif);
    d->contenu()->addWidget(ligneLivrable);
    // The row is hidden for a pallet but still exists. Its switch is then ignored on saving.
    ligneLivrable->setVisible(!pal);

    auto* annuler = new QPushButton(QStringLiteral("Annuler"), carte);
    annuler->setProperty("variante", "texte");
    auto* valider = new QPushButton(nouveau ? QStringLiteral("Créer") : QStringLiteral("Enregistrer"), carte);
    valider->setObjectName(QStringLiteral("valider"));
    valider->setProperty("variante", "rempli");
    valider->setMinimumWidth(120);
    auto* attente = pu::attenteBouton(valider);
    d->ajouterAction(annuler);
    d->ajouterAction(valider);
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });

    // The save answers later, and the dialog may have been closed by then. The button belongs to
    // the dialog's card, so testing this pointer first also protects the use of the button in the
    // answer.
    QPointer<DialogueSuperpose> pd(d);
    // The label is kept now so that it can be handed back when the waiting state ends.
    const QString texteValider = valider->text();
    connect(valider, &QPushButton::clicked, d, [=, this] {
        // The name is the one required field, and without it nothing is sent. The value may be
        // left empty; its text then goes to lireSaisieCaisse as it is.
        if (!nom->validerRequis(QStringLiteral("Requis"))) return;
        // Editing starts from a copy of the existing record, so a field that the form does not
        // show keeps its value. A new record goes out with id 0.
        Emballage e = type.value_or(Emballage{});
        e.id = type ? type->id : 0;
        e.nom = nom->texte().trimmed();
        e.type = pal ? QStringLiteral("palette") : QStringLiteral("emballage");
        e.valeur = Montant::lireSaisieCaisse(valeur->texte());
        e.actif = actif->isChecked();
        // A pallet has no such switch: it keeps the value it had (true for a new one).
        e.livrable = pal ? (type ? type->livrable : true) : livrable->isChecked();
        // The waiting state is set before the call, so that an answer arriving at once can still
        // undo it in the right order.
        pu::montrerAttente(valider, attente);
        sauver_(e, [pd, valider, attente, texteValider](bool ok, const QString& refus) {
            if (!pd) return;
            // Success closes the dialog with 1, where cancel gives 0. The lists are not refreshed
            // here: the page's save function does that once it has read the types again.
            if (ok) return pd->fermer(1);
            pu::cacherAttente(valider, attente, texteValider);
            BarreMessage::erreur(pd, refus.isEmpty() ? QStringLiteral("Erreur lors de l'enregistrement") : refus);
        });
    });
    // Enter in the name field goes through the button, so it follows the same checks as a click,
    // and a disabled button ignores it.
    connect(nom->edit(), &QLineEdit::returnPressed, valider, &QPushButton::click);
    d->ouvrir();
    nom->edit()->setFocus();
}

// Asks first, then deletes by id. The id is copied because the answer comes after this function
// has returned, when the reference may no longer be valid.
void EmballagesTab::confirmerSuppression(const Emballage& type) {
    const bool pal = type.type == u"palette";
    QPointer<EmballagesTab> garde(this);
    const qint64 id = type.id;
    confirmer(this,
              {QStringLiteral("Supprimer %1 ?").arg(pal ? QStringLiteral("la palette") : QStringLiteral("l'emballage")),
               QStringLiteral("« %1 » sera définitivement supprimé.").arg(type.nom), QStringLiteral("Supprimer")},
              [garde, id](bool oui) {
                  // The tab may disappear while the question is open, and again while the delete
                  // is running, which is why the guard is tested in both callbacks.
                  if (!oui || !garde) return;
                  garde->supprimer_(id, [garde](bool ok) {
                      if (!garde) return;
                      // The page has already taken the record out of the shared list when it
                      // reports success, so a refresh is enough to make the card go away. On
                      // failure the list is unchanged and only the message is shown.
                      if (ok)
                          garde->rafraichir();
                      else
                          BarreMessage::erreur(garde, QStringLiteral("Erreur lors de la suppression"));
                  });
              });
}

// Saves a copy of the record with the flag inverted and leaves the shared list alone until the
// page has read it again. On success nothing is left to do here, because the page's save function
// refreshes the tab.
void EmballagesTab::toggleLivrable(const Emballage& type) {
    Emballage e = type;
    e.livrable = !type.livrable;
    QPointer<EmballagesTab> garde(this);
    // On failure the list is drawn again as it is, which puts the box back.
    sauver_(e, [garde](bool ok, const QString&) {
        if (garde && !ok) garde->rafraichir();
    });
}

// ---------------------------------------------------------------- page

EmballagesScreen::EmballagesScreen(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                                   QWidget* parent)
    : EcranParametres(db, session, cle, glyphes::inventaire, QStringLiteral("Emballages"), parent) {
    setObjectName(QStringLiteral("EmballagesScreen"));
    charger();
}

// Used for the first load and again by the retry action of the failure pages. There are three
// outcomes: a good read shows the tab, a first read that fails shows only the message, and a later
// failure shows the message with the tab and the last good types.
void EmballagesScreen::charger() {
    montrerChargement();
    // The service is captured by value, so the read and write functions handed to the tasks work
    // from their own copy and do not touch the page.
    const ParametresService svc = service();
    tache::lancer(
        this, [svc] { return svc.getEmballages(); },
        [this, svc](tache::Issue<QList<Emballage>> r) {
            // A failed read keeps the types of the last good one and says so above them; never read,
            // the sentence stands alone rather than "no packaging".
            if (r.ok()) {
                types_ = *r;
                // Never set back to false here: after one good read, even an empty one, a failure
                // keeps showing the known types.
                dejaLu_ = true;
            } else if (!dejaLu_) {
                return montrerContenu(pu::pageListeEchouee(
                    QStringLiteral("les emballages"), listeperiode::injoignable(r), nullptr, [this] { charger(); }));
            }
            auto sauver = [this, svc](const Emballage& e, EmballagesTab::FiniSauver fini) {
                // The list is read again after the write instead of being patched in memory, since
                // a new record is sent with id 0 and its stored id has to come from the database.
                pu::ecrireEtRelire(
                    this, [svc, e] { return svc.sauvegarderEmballage(e); }, [svc] { return svc.getEmballages(); },
                    [this](QList<Emballage> lus) {
                        // The list is replaced before the tab is refreshed; the other way round,
                        // the tab would draw the old types. The tab's pointer stays valid because
                        // the contents of types_ change, not its address.
                        types_ = std::move(lus);
                        if (onglet_) onglet_->rafraichir();
                    },
                    fini);
            };
            // No second read here: the id is enough to take the record out of the list in memory.
            auto supprimer = [this, svc](qint64 id, EmballagesTab::Fini fini) {
                tache::lancer(
                    this, [svc, id] { return svc.supprimerEmballage(id); },
                    [this, id, fini](tache::Issue<std::monostate> res) {
                        const bool ok = res.ok();
                        // The removal has to come before fini, because the tab redraws from types_
                        // inside that call. After a failed delete the list keeps the record.
                        if (ok) types_.removeIf([id](const Emballage& e) { return e.id == id; });
                        fini(ok);
                    });
            };
            // Each load builds a new tab, and its constructor draws types_ straight away, so
            // types_ must already hold what is to be shown.
            onglet_ = new EmballagesTab(&types_, sauver, supprimer);
            // A failed read gets this far only if an earlier one succeeded; the tab is then placed
            // inside the failure page, which offers the retry.
            montrerContenu(r.ok() ? static_cast<QWidget*>(onglet_)
                                  : pu::pageListeEchouee(QStringLiteral("les emballages"), listeperiode::injoignable(r),
                                                         onglet_, [this] { charger(); }));
        });
}

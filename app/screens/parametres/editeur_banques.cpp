/*
 * Shows the banks as cards that expand to their accounts, and lets the user create, edit and
 * delete both. Reads and writes go through the functions in ops_; after a successful write both
 * lists are read again rather than patched, and construire() redraws the cards from banques_,
 * comptes_ and the expanded ids in deplies_. The constructor draws the page without reading
 * anything, so chargerBanques() must be called for data to appear. Answers from dialogs and
 * operations arrive later, which is why their callbacks hold a QPointer to the page.
 */
#include "screens/parametres/editeur_banques.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/pictogramme.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/parametres/glyphes_parametres.h"
#include "screens/shared/widgets/cadre_liste_periode.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace pu = parametres_ui;

namespace editeur_banques_detail {

// Reads the theme at each call. The icons below receive a function that calls it, not a fixed
// colour, so the accent can be asked for again later.
QColor primaire() { return pu::lisible(AppTheme::courant().primaire); }

// A small count tag ("2 comptes").
QLabel* badge(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QStringLiteral("badgeComptes"));
    return l;
}

// The dialog of a bank or an account: its fields, "Annuler" and the confirm button. The answer is
// given on the next turn of the event loop, once the dialog has closed.
struct Formulaire {
    DialogueSuperpose* d;
    QPushButton* valider;
};

// Prepares the dialog without opening it: the caller adds its fields to contenu(), connects the
// confirm button and calls ouvrir(). Cancel is wired here because it needs no check; confirm is
// left to the caller, which must validate its own fields first. The dialog closes with 0 for
// cancel and 1 for confirm.
Formulaire formulaire(QWidget* contexte, int largeur, const QString& titre, const QString& action) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, largeur));
    d->definirTitre(glyphes::banque, titre);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setProperty("variante", "texte");
    auto* valider = new QPushButton(action, d->carte());
    valider->setObjectName(QStringLiteral("valider"));
    valider->setProperty("variante", "rempli");
    d->ajouterAction(annuler);
    d->ajouterAction(valider);
    QObject::connect(annuler, &QPushButton::clicked, d, [d] {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        // The close waits until the button's click handler has returned. With d as the timer's
        // context, the call is dropped if the dialog is destroyed before that.
        QTimer::singleShot(0, d, [d] { d->fermer(0); });
    });
    return {d, valider};
}

// Closes with 1, the result the ferme handlers below take as a confirmation. Call it after the
// input has been copied out of the fields, since those handlers read the copy.
void fermerOui(DialogueSuperpose* d) {
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    QTimer::singleShot(0, d, [d] { d->fermer(1); });
}

}  // namespace editeur_banques_detail

namespace ebd = editeur_banques_detail;

EditeurBanques::EditeurBanques(Operations ops, QWidget* parent) : QWidget(parent), ops_(std::move(ops)) {
    setObjectName(QStringLiteral("EditeurBanques"));
    auto* porteur = new QWidget;
    auto* v = new QVBoxLayout(porteur);
    v->setContentsMargins(20, 16, 20, 20);
    v->setSpacing(12);
    auto* colonne = new QWidget;
    auto* vc = new QVBoxLayout(colonne);
    vc->setContentsMargins(0, 0, 0, 0);
    vc->setSpacing(12);
    auto* tete = new QHBoxLayout;
    // The zero is a placeholder; construire() sets the real count each time it draws.
    entete_ = pu::libelleGras(pu::plurielSaufUn(0, QStringLiteral("banque")), colonne, 15);
    entete_->setObjectName(QStringLiteral("nombreBanques"));
    auto* nouvelle = pu::bouton(QStringLiteral("Nouvelle banque"), glyphes::plus, "rempli", colonne);
    nouvelle->setObjectName(QStringLiteral("nouvelleBanque"));
    connect(nouvelle, &QPushButton::clicked, this, [this] { showBanqueDialog(); });
    tete->addWidget(entete_, 1);
    tete->addWidget(nouvelle);
    vc->addLayout(tete);
    echec_ = new listeperiode::EchecLecture(colonne, QStringLiteral("les banques"), [this] { chargerBanques(); });
    vc->addWidget(echec_);
    // The cards have a container of their own, so construire() can empty liste_ without touching
    // the header or the read-failure message above it.
    auto* zoneListe = new QWidget(colonne);
    liste_ = new QVBoxLayout(zoneListe);
    liste_->setContentsMargins(0, 0, 0, 0);
    liste_->setSpacing(10);
    vc->addWidget(zoneListe);
    v->addWidget(pu::centrer(colonne, 760, porteur));
    v->addStretch(1);
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(pu::zoneDefilante(porteur, this));
    // Must come last: it uses entete_, echec_ and liste_, which are created above.
    construire();
}

// Filters the accounts already in memory, keeping their order; a bank without accounts, or an
// unknown id, gives an empty list.
QList<CompteBancaire> EditeurBanques::comptesDe(qint64 banqueId) const {
    QList<CompteBancaire> r;
    for (const CompteBancaire& c : comptes_)
        if (c.banqueId == banqueId) r << c;
    return r;
}

// Reads the banks, then the accounts, and replaces the two lists only when both reads have
// succeeded. After a failure the previous lists stay and the page is redrawn with them. fini,
// which may be empty, runs after the redraw on success and on failure alike, but not if the page
// has gone; it therefore means that the reload has ended, not that it worked.
void EditeurBanques::chargerBanques(std::function<void()> fini) {
    QPointer<EditeurBanques> garde(this);
    ops_.getBanques([garde, fini](tache::Issue<QList<Banque>> banques) {
        if (!garde) return;
        // lu() tells whether the read gave a list; the result may be dereferenced only after it
        // has returned true.
        if (!garde->echec_->lu(banques)) {
            garde->construire();
            if (fini) fini();
            return;
        }
        // The banks are captured by value, so they stay alive until the accounts arrive.
        garde->ops_.getComptes([garde, fini, banques](tache::Issue<QList<CompteBancaire>> comptes) {
            if (!garde) return;
            if (garde->echec_->lu(comptes)) {
                // Both lists change together, so a card is not drawn with banks from one load and
                // accounts from another.
                garde->banques_ = *banques;
                garde->comptes_ = *comptes;
                // Sent only after a complete load, once the new lists are in place but before the
                // cards are redrawn.
                Q_EMIT garde->banquesChangees(int(garde->banques_.size()));
            }
            garde->construire();
            if (fini) fini();
        });
    });
}

void EditeurBanques::basculer(qint64 banqueId) {
    // remove() returns true when the id was in the set. A first tap on bank 7 finds nothing to
    // remove and inserts 7, which expands it; the next tap removes 7, which collapses it.
    if (!deplies_.remove(banqueId)) deplies_.insert(banqueId);
    construire();
}

// Redraws the whole list from the fields. Cards are thrown away on each call, so any state that
// must survive a redraw belongs in a field, as the expanded ids do.
void EditeurBanques::construire() {
    entete_->setText(pu::plurielSaufUn(banques_.size(), QStringLiteral("banque")));
    pu::vider(liste_);
    QWidget* zone = liste_->parentWidget();
    // Never read: no "0 banques" nor "Aucune banque configurée" under the sentence.
    const bool masque = echec_->masque(banques_.isEmpty());
    entete_->setVisible(!masque);
    if (masque) return;
    if (banques_.isEmpty()) {
        liste_->addWidget(construireAucuneBanque(zone));
        return;
    }
    for (const Banque& b : banques_) {
        const QList<CompteBancaire> comptes = comptesDe(b.id);
        // Expansion is looked up by bank id, not by position, so an open card stays open when a
        // reload changes the order or number of banks.
        const bool deplie = deplies_.contains(b.id);
        auto* carte = new QFrame(zone);
        carte->setObjectName(QStringLiteral("carteBanque"));
        carte->setProperty("role", "carte");
        carte->setProperty("banqueId", b.id);
        auto* v = new QVBoxLayout(carte);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        // The header receives the account count separately because its tag is shown on collapsed
        // cards too, where the accounts themselves are not built.
        v->addWidget(construireEnteteBanque(b, comptes.size(), deplie, carte));
        if (deplie) {
            v->addWidget(pu::regle(carte));
            v->addWidget(construireComptes(b.id, comptes, carte));
        }
        liste_->addWidget(carte);
    }
}

QFrame* EditeurBanques::construireAucuneBanque(QWidget* zone) {
    auto* vide = new QFrame(zone);
    vide->setObjectName(QStringLiteral("aucuneBanque"));
    vide->setProperty("role", "carte");
    auto* v = new QVBoxLayout(vide);
    v->setContentsMargins(24, 32, 24, 32);
    v->setSpacing(8);
    v->addWidget(new Pictogramme(glyphes::banque, 48, Pictogramme::secondaire(), vide), 0, Qt::AlignHCenter);
    auto* t = pu::libelleGras(QStringLiteral("Aucune banque configurée"), vide, 15);
    t->setAlignment(Qt::AlignCenter);
    v->addWidget(t);
    auto* n = pu::note(QStringLiteral("Cliquez sur \"Nouvelle banque\" pour commencer."), vide, 13);
    n->setAlignment(Qt::AlignCenter);
    v->addWidget(n);
    return vide;
}

// A tap on the header anywhere but on its buttons expands or collapses the card.
// A tap on the header anywhere but on its buttons expands or collapses the card.
QWidget* EditeurBanques::construireEnteteBanque(const Banque& b, qsizetype nbComptes, bool deplie, QWidget* carte) {
    auto* tete = new ZoneCliquable(carte);
    tete->setObjectName(QStringLiteral("enteteBanque"));
    tete->setCursor(Qt::PointingHandCursor);
    // b refers to an element of banques_, which a reload replaces. The handlers therefore keep the
    // id, or a whole copy of the bank, and never the reference.
    const qint64 id = b.id;
    tete->basculer = [this, id] { basculer(id); };
    auto* h = new QHBoxLayout(tete);
    h->setContentsMargins(14, 8, 8, 8);
    h->setSpacing(10);
    h->addWidget(new Pictogramme(
        glyphes::banque, 24, [] { return ebd::primaire(); }, tete));
    auto* nom = pu::libelleGras(b.nom, tete, 15);
    nom->setObjectName(QStringLiteral("nom"));
    nom->setWordWrap(false);
    // The name takes the spare width, which pushes the tag and the buttons to the right edge.
    h->addWidget(nom, 1);
    h->addWidget(ebd::badge(pu::plurielSaufUn(nbComptes, QStringLiteral("compte")), tete));
    auto* modifier = new BoutonIcone(
        glyphes::crayon, [] { return ebd::primaire(); }, QStringLiteral("Modifier"), tete);
    modifier->setObjectName(QStringLiteral("modifierBanque"));
    auto* supprimer =
        new BoutonIcone(glyphes::corbeille, icones::teinte(RoleCouleur::erreur), QStringLiteral("Supprimer"), tete);
    supprimer->setObjectName(QStringLiteral("supprimerBanque"));
    // The arrow shows what a tap will do, not the present state: up to collapse an open card, down
    // to expand a closed one.
    auto* fleche = new BoutonIcone(deplie ? icones::flecheHaut : icones::deplier, Pictogramme::secondaire(),
                                   deplie ? QStringLiteral("Replier") : QStringLiteral("Déplier"), tete);
    fleche->setObjectName(QStringLiteral("deplier"));
    h->addWidget(modifier);
    h->addWidget(supprimer);
    h->addWidget(fleche);
    connect(modifier, &QToolButton::clicked, this, [this, b] { showBanqueDialog(b); });
    connect(supprimer, &QToolButton::clicked, this, [this, b] { supprimerBanque(b); });
    connect(fleche, &QToolButton::clicked, this, [this, id] { basculer(id); });
    return tete;
}

// The bank's accounts, then the button that adds one.
QWidget* EditeurBanques::construireComptes(qint64 id, const QList<CompteBancaire>& comptes, QWidget* carte) {
    auto* corps = new QWidget(carte);
    auto* vb = new QVBoxLayout(corps);
    vb->setContentsMargins(14, 10, 14, 12);
    vb->setSpacing(6);
    if (comptes.isEmpty()) {
        auto* aucun = pu::note(QStringLiteral("Aucun compte — ajoutez-en un ci-dessous."), corps, 13);
        aucun->setObjectName(QStringLiteral("aucunCompte"));
        apparence::italique(aucun);
        vb->addWidget(aucun);
    }
    for (const CompteBancaire& c : comptes) vb->addWidget(ligneCompte(c, corps));
    auto* ajouter = pu::bouton(QStringLiteral("Ajouter un compte"), glyphes::plus, "texte", corps);
    ajouter->setObjectName(QStringLiteral("ajouterCompte"));
    // Only the bank id is passed, so the dialog opens empty and the new account is attached to
    // this bank.
    connect(ajouter, &QPushButton::clicked, this, [this, id] { showCompteDialog(id); });
    vb->addWidget(ajouter, 0, Qt::AlignLeft);
    return corps;
}

// One account line: title, number in a monospace font when there is one, edit, delete.
QWidget* EditeurBanques::ligneCompte(const CompteBancaire& c, QWidget* corps) {
    auto* ligne = new CartePeinte(corps, 8);
    ligne->setObjectName(QStringLiteral("ligneCompte"));
    auto* hl = new QHBoxLayout(ligne);
    hl->setContentsMargins(10, 6, 6, 6);
    hl->setSpacing(10);
    hl->addWidget(new Pictogramme(glyphes::carteBancaire, 20, Pictogramme::secondaire(), ligne));
    auto* textes = new QVBoxLayout;
    textes->setSpacing(1);
    textes->addWidget(pu::libelleGras(c.intitule, ligne, 14));
    // The number is optional in the account dialog, so a line may consist of the title alone.
    if (!c.numeroCompte.isEmpty()) {
        auto* num = pu::note(c.numeroCompte, ligne, 12);
        num->setObjectName(QStringLiteral("numero"));
        textes->addWidget(num);
    }
    hl->addLayout(textes, 1);
    auto* mc = new BoutonIcone(
        glyphes::crayon, [] { return ebd::primaire(); }, QStringLiteral("Modifier"), ligne, 18);
    mc->setObjectName(QStringLiteral("modifierCompte"));
    auto* sc = new BoutonIcone(glyphes::corbeille, icones::teinte(RoleCouleur::erreur), QStringLiteral("Supprimer"),
                               ligne, 18);
    sc->setObjectName(QStringLiteral("supprimerCompte"));
    hl->addWidget(mc);
    hl->addWidget(sc);
    // c is copied into both handlers, since the line can outlive the list element it was built
    // from.
    connect(mc, &QToolButton::clicked, this, [this, c] { showCompteDialog(c.banqueId, c); });
    connect(sc, &QToolButton::clicked, this, [this, c] { supprimerCompte(c); });
    return ligne;
}

// Without a bank the dialog creates one; with a bank it opens filled in and edits it. The path is:
// confirm copies the fields into saisie, the dialog closes with 1, the bank is saved, the lists
// are reloaded, and the outcome is shown in a message.
void EditeurBanques::showBanqueDialog(std::optional<Banque> banque) {
    const bool nouvelle = !banque;
    auto f =
        ebd::formulaire(this, 380, nouvelle ? QStringLiteral("Nouvelle banque") : QStringLiteral("Modifier la banque"),
                        nouvelle ? QStringLiteral("Créer") : QStringLiteral("Enregistrer"));
    f.d->setObjectName(QStringLiteral("dialogueBanque"));
    auto* nom = new ChampTexte(QStringLiteral("Nom de la banque / institution *"), f.d->carte());
    nom->setObjectName(QStringLiteral("nom"));
    nom->edit()->setMaxLength(150);
    if (banque) nom->definirTexte(banque->nom);
    f.d->contenu()->addWidget(nom);
    // Shared between the confirm handler, which fills it, and the close handler, which reads it;
    // each holds a reference, so the input does not depend on the dialog's fields still existing.
    auto saisie = std::make_shared<Banque>();
    // A bank being created is sent with id 0; an edited one keeps its own id.
    const qint64 id = banque ? banque->id : 0;
    DialogueSuperpose* d = f.d;
    connect(f.valider, &QPushButton::clicked, d, [d, nom, saisie, id] {
        // An empty required name stops here and the dialog stays open.
        if (!nom->validerRequis()) return;
        *saisie = Banque{id, nom->texte().trimmed(), true};
        ebd::fermerOui(d);
    });
    // Enter goes through the button's click, so it meets the same validation as a tap on the
    // button.
    connect(nom->edit(), &QLineEdit::returnPressed, f.valider, &QPushButton::click);
    QPointer<EditeurBanques> garde(this);
    connect(d, &DialogueSuperpose::ferme, this, [garde, saisie, nouvelle](int r) {
        if (r != 1 || !garde) return;
        // Saving starts one turn later, after the dialog's close signal has been fully handled.
        // The page is the timer's context, so nothing is saved if it is destroyed in between.
        QTimer::singleShot(0, garde, [garde, saisie, nouvelle] {
            garde->ops_.sauverBanque(*saisie, [garde, nouvelle](bool ok) {
                if (!garde) return;
                // The dialog is already closed by now, so the error goes to the page, whose lists
                // are left as they were. The cast to void lets the lambda return on this line
                // without returning a value.
                if (!ok) return (void)BarreMessage::erreur(garde, QStringLiteral("Erreur lors de l'enregistrement"));
                // The message waits for the reload, so it appears once the cards have been
                // redrawn.
                garde->chargerBanques([garde, nouvelle] {
                    BarreMessage::succes(garde,
                                         nouvelle ? QStringLiteral("Banque créée") : QStringLiteral("Banque modifiée"));
                });
            });
        });
    });
    d->ouvrir();
}

// Follows the same path as showBanqueDialog(). banqueId is the bank the account is saved under,
// for a new account as for an edited one.
void EditeurBanques::showCompteDialog(qint64 banqueId, std::optional<CompteBancaire> compte) {
    const bool nouveau = !compte;
    auto f = ebd::formulaire(this, 400,
                             nouveau ? QStringLiteral("Nouveau compte bancaire") : QStringLiteral("Modifier le compte"),
                             nouveau ? QStringLiteral("Créer") : QStringLiteral("Enregistrer"));
    f.d->setObjectName(QStringLiteral("dialogueCompte"));
    auto* intitule = new ChampTexte(QStringLiteral("Intitulé du compte *"), f.d->carte());
    intitule->setObjectName(QStringLiteral("intitule"));
    intitule->edit()->setMaxLength(150);
    intitule->edit()->setPlaceholderText(QStringLiteral("ex : Compte Courant, Compte Épargne…"));
    auto* numero = new ChampTexte(QStringLiteral("Numéro de compte"), f.d->carte());
    numero->setObjectName(QStringLiteral("numero"));
    numero->edit()->setMaxLength(100);
    numero->edit()->setPlaceholderText(QStringLiteral("ex : CI012345678"));
    if (compte) {
        intitule->definirTexte(compte->intitule);
        numero->definirTexte(compte->numeroCompte);
    }
    f.d->contenu()->addWidget(intitule);
    f.d->contenu()->addWidget(numero);
    auto saisie = std::make_shared<CompteBancaire>();
    const qint64 id = compte ? compte->id : 0;
    DialogueSuperpose* d = f.d;
    // The capture copies the field pointers, the two ids and the shared pointer; the fields are
    // children of the dialog, which is also the connection's context, so the handler cannot run
    // after they are gone.
    connect(f.valider, &QPushButton::clicked, d, [=] {
        // Only the title is checked; an empty number is accepted.
        if (!intitule->validerRequis()) return;
        *saisie = CompteBancaire{id, banqueId, intitule->texte().trimmed(), numero->texte().trimmed(), true};
        ebd::fermerOui(d);
    });
    QPointer<EditeurBanques> garde(this);
    connect(d, &DialogueSuperpose::ferme, this, [garde, saisie, nouveau](int r) {
        if (r != 1 || !garde) return;
        QTimer::singleShot(0, garde, [garde, saisie, nouveau] {
            garde->ops_.sauverCompte(*saisie, [garde, nouveau](bool ok) {
                if (!garde) return;
                if (!ok) return (void)BarreMessage::erreur(garde, QStringLiteral("Erreur lors de l'enregistrement"));
                garde->chargerBanques([garde, nouveau] {
                    BarreMessage::succes(garde,
                                         nouveau ? QStringLiteral("Compte créé") : QStringLiteral("Compte modifié"));
                });
            });
        });
    });
    d->ouvrir();
}

// Words the warning from the accounts in memory, so the number is that of the last successful
// load. With 3 accounts the text starts "Cette banque a 3 compte(s)"; with none, only the sentence
// about the action being irreversible remains.
QString EditeurBanques::texteSuppressionBanque(qint64 banqueId) const {
    const qsizetype n = comptesDe(banqueId).size();
    if (n < 1) return QStringLiteral("Cette action est irréversible.");
    return QStringLiteral(
               "Cette banque a %1 compte(s) associé(s) qui seront aussi supprimés.\n\nCette action est irréversible.")
        .arg(n);
}

// Names the account so that the user can recognise it: "Compte Courant — CI012345678", then a
// blank line and the warning. Without a number the dash is left out too.
QString EditeurBanques::texteSuppressionCompte(const CompteBancaire& c) {
    QString t = c.intitule;
    if (!c.numeroCompte.isEmpty()) t += QStringLiteral(" — ") + c.numeroCompte;
    return t + QStringLiteral("\n\nCette action est irréversible.");
}

// Asks first, then deletes, then reloads; a refusal changes nothing.
void EditeurBanques::supprimerBanque(const Banque& banque) {
    QPointer<EditeurBanques> garde(this);
    // The id is copied because the reference can come from the card's own click handler, and the
    // card may have been rebuilt before the user answers.
    const qint64 id = banque.id;
    confirmer(
        this, {QStringLiteral("Supprimer la banque ?"), texteSuppressionBanque(id), QStringLiteral("Supprimer")},
        [garde, id](bool oui) {
            if (!oui || !garde) return;
            // The deletion waits for the confirmation's callback to return, and is dropped if the
            // page is destroyed first.
            QTimer::singleShot(0, garde, [garde, id] {
                garde->ops_.supprimerBanque(id, [garde, id](bool ok) {
                    if (!garde) return;
                    if (!ok) return (void)BarreMessage::erreur(garde, QStringLiteral("Erreur lors de la suppression"));
                    // Done only once the deletion has succeeded: after a failure the bank is still
                    // listed and keeps its expanded state. Without this line the set would keep
                    // the id of a bank that no longer has a card.
                    garde->deplies_.remove(id);
                    garde->chargerBanques([garde] { BarreMessage::succes(garde, QStringLiteral("Banque supprimée")); });
                });
            });
        });
}

// Works as supprimerBanque() does, but leaves deplies_ alone, so the bank's card is still expanded
// after the reload and shows the remaining accounts.
void EditeurBanques::supprimerCompte(const CompteBancaire& compte) {
    QPointer<EditeurBanques> garde(this);
    const qint64 id = compte.id;
    confirmer(
        this, {QStringLiteral("Supprimer ce compte ?"), texteSuppressionCompte(compte), QStringLiteral("Supprimer")},
        [garde, id](bool oui) {
            if (!oui || !garde) return;
            QTimer::singleShot(0, garde, [garde, id] {
                garde->ops_.supprimerCompte(id, [garde](bool ok) {
                    if (!garde) return;
                    if (!ok) return (void)BarreMessage::erreur(garde, QStringLiteral("Erreur lors de la suppression"));
                    garde->chargerBanques([garde] { BarreMessage::succes(garde, QStringLiteral("Compte supprimé")); });
                });
            });
        });
}

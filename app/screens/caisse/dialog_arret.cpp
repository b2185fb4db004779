/*
 * Builds the closing form of a register and runs it from typed counts to stored closing. Each
 * keystroke goes into etat_, which works out the differences, and rafraichir then redraws the
 * labels and buttons from that state. _confirmer takes the counts out of the state once, hands
 * them to a background task with copies of what it needs, and on success emits a snapshot made
 * from those same counts. The static ouvrir wraps the form in its dialog and turns its two signals
 * into a close followed by the caller's callbacks, in a fixed order.
 */
#include "screens/caisse/dialog_arret.h"

#include "core/utils/bornes_saisie.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/utils/filtres_saisie.h"
#include "core/utils/formatters.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/premiere_peinture.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "core/widgets/tache.h"
#include "services/commun/session_utilisateur.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVariant>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

QFrame* boiteArret(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setProperty("role", "carte");
    return f;
}

QFrame* regleArret(QWidget* parent) {
    auto* r = new QFrame(parent);
    r->setFrameShape(QFrame::HLine);
    r->setFrameShadow(QFrame::Plain);
    r->setProperty("regleCaisse", true);
    return r;
}

QLabel* enteteGroupeArret(const QString& t, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    l->setProperty("enteteGroupeCaisse", true);
    return l;
}

}  // namespace

// Three ranges of window width. Below 600 the card takes the window less 20, never under zero: 590
// gives 570. From 600 to 999 it takes the window less 80, held between 580 and 760: 600 gives 580,
// 800 gives 720 and 900 gives 760. From 1000 on, the shared dialog rule decides, starting from
// 580.
int DialogArret::largeurPour(int w) {
    if (w < 600) return std::max(0, w - 20);
    if (w < 1000) return std::clamp(w - 80, 580, 760);
    return responsiveDialogWidth(w, 580);
}

// A window 768 high gives 548, one of 600 is raised to 420 and one of 1000 is held at 680. The
// caller takes another 120 off for the scrolling part, which is therefore 300 to 560 high.
int DialogArret::hauteurPour(int h) { return std::clamp(h - 220, 420, 680); }

DialogueSuperpose* DialogArret::ouvrir(QWidget* contexte, ParametresDialogArret p, CaisseService service,
                                       const SessionUtilisateur* session, std::function<void()> ferme) {
    const QWidget* fenetre = contexte ? contexte->window() : nullptr;
    // Without a context the sizes are worked out as for a 1280 by 800 window.
    const int lf = fenetre ? fenetre->width() : 1280, hf = fenetre ? fenetre->height() : 800;
    auto* d = new DialogueSuperpose(contexte, largeurPour(lf));
    d->setObjectName(QStringLiteral("dialogArret"));
    d->definirFermableDehors(false);
    d->definirTitre(icones::cadenas, QStringLiteral("Arret de caisse"));
    // The form makes its own buttons while it is constructed, so it has to exist before they are
    // handed to the dialog's action row below.
    auto* w = new DialogArret(std::move(p), std::move(service), session, lf, d);
    auto* defile = new ScrollableAvecFleches(w, QMargins(0, 0, 6, 0), d);
    defile->setFixedHeight(hauteurPour(hf) - 120);
    d->contenu()->addWidget(defile);
    d->ajouterAction(w->annuler_);
    d->ajouterAction(w->attente_);
    d->ajouterAction(w->enregistrer_);
    QPointer<DialogueSuperpose> garde(d);
    connect(w, &DialogArret::annulerDemande, d, [garde] {
        if (garde) garde->fermer(0);
    });
    // After a stored closing the dialog closes, then its two callbacks run, and only then `ferme`: the
    // screen keeps the snapshot before it releases the lock and offers the print.
    auto fin = std::make_shared<std::function<void()>>(std::move(ferme));
    // Tells the two ways of closing apart. It is shared by both handlers below, because the
    // dialog's close signal also comes after a stored closing, and must then leave the final
    // callback to the other handler.
    auto stocke = std::make_shared<bool>(false);
    // `ferme` runs once, whichever way the dialog went.
    auto finir = [fin] {
        // The function is taken out before it is called, so a second call, even one made from
        // inside it, finds it empty and does nothing.
        if (auto f = std::exchange(*fin, {})) f();
    };
    connect(w, &DialogArret::enregistre, d, [garde, w, finir, stocke](const _ArretSnapshot& s) {
        // Copied before the dialog closes: the form is a child of the dialog and may not outlive
        // it, while the callbacks below still have to run.
        const ParametresDialogArret p = w->p_;
        *stocke = true;
        // The flag is already set at this point. Were it set after the close, the close handler
        // would run the final callback ahead of the three that follow.
        if (garde) garde->fermer(1);
        if (p.apresArret) p.apresArret();
        if (p.onEnregistre) p.onEnregistre();
        if (p.onSnapshot) p.onSnapshot(s);
        finir();
    });
    // Covers the ways out that store nothing, such as Annuler: the final callback then runs
    // straight from the close.
    connect(d, &DialogueSuperpose::ferme, d, [finir, stocke](int) {
        if (!*stocke) finir();
    });
    d->ouvrir();
    // The count is what the cashier does next: the cash field has the focus and stands in view, even where
    // the dialog's height leaves it below the summary (1366 × 768). The scroll range settles while the
    // dialog is laid out (the arrows take their room), so the field is brought into view once the
    // dialog is drawn, before the cashier types.
    w->champEspeces()->setFocus(Qt::OtherFocusReason);
    premierepeinture::apres(w, w, [defile, w] { defile->zone()->ensureWidgetVisible(w->champEspeces(), 0, 48); });
    return d;
}

// p is moved into p_ first, so the state must be built from p_.data and not from the emptied
// parameter; this relies on p_ being declared before etat_. rafraichir comes after construire
// because it writes to labels and buttons without testing them for null.
DialogArret::DialogArret(ParametresDialogArret p, CaisseService service, const SessionUtilisateur* session,
                         int largeurFenetre, QWidget* parent)
    : QWidget(parent), p_(std::move(p)), service_(std::move(service)), session_(session), etat_(p_.data) {
    setObjectName(QStringLiteral("DialogArret"));
    construire(largeurFenetre);
    rafraichir();
}

// The amount is formatted once, when the line is built. rafraichir does not touch these lines, so
// they keep showing the figures the dialog was opened with.
QWidget* DialogArret::_resumeLine(const QString& libelle, const Montant& valeur, bool gras) {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 1, 0, 1);
    auto* l = new QLabel(libelle, w);
    auto* v = new QLabel(Formatters::fcfa(valeur), w);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (gras)
        apparence::texte(l, 0, 700);
    else
        apparence::ton(l, apparence::Ton::secondaire);
    apparence::texte(v, 0, gras ? 700 : 600);
    h->addWidget(l, 1);
    h->addWidget(v);
    return w;
}

// One row of the count: the label with the expected amount under it, then the field, its unit and
// the live difference. The expected amount is fixed at this point; only the difference label
// changes while the cashier types.
QWidget* DialogArret::_champComptage(ModeArret m, const QString& libelle, bool etroit) {
    // The mode's value is the index into both three-element arrays. rafraichir casts the index
    // back to a mode and champEspeces and its siblings read fixed positions, so the modes must
    // stay 0, 1 and 2 in the order cash, mobile, card.
    const int i = int(m);
    auto* w = new QWidget(this);
    auto* textes = new QVBoxLayout();
    textes->setSpacing(2);
    auto* l = new QLabel(libelle, w);
    apparence::texte(l, 0, 600);
    auto* s = new QLabel(QStringLiteral("Systeme : ") + Formatters::fcfa(etat_.attendu(m)), w);
    apparence::texte(s, 12);
    apparence::ton(s, apparence::Ton::secondaire);
    textes->addWidget(l);
    textes->addWidget(s);

    auto* champ = new QLineEdit(w);
    champ->setObjectName(QStringLiteral("comptage%1").arg(i));
    champ->setPlaceholderText(QStringLiteral("0"));
    champ->setAlignment(Qt::AlignRight);
    champ->setInputMethodHints(Qt::ImhDigitsOnly);
    champ->setMaxLength(19);  // "999 999 999 999 999": far beyond any till, well within an amount
    champ->setMinimumWidth(150);
    attacherFiltre(champ, MontantFormatter(bornes::chiffresEntiers(15, 2)));  // the counted amounts: DECIMAL(15,2)
    auto* suffixe = new QLabel(QStringLiteral("F"), w);
    apparence::ton(suffixe, apparence::Ton::secondaire);
    auto* ecart = new QLabel(w);
    ecart->setObjectName(QStringLiteral("ecartComptage%1").arg(i));
    ecart->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ecart->setMinimumWidth(110);
    champs_[i] = champ;
    ecartsChamps_[i] = ecart;
    // The state must take the text before the redraw, or the differences would lag one keystroke
    // behind. One field also moves the register and general totals, so everything is redrawn.
    connect(champ, &QLineEdit::textChanged, this, [this, m](const QString& t) {
        etat_.saisir(m, t);
        rafraichir();
    });

    auto* saisie = new QHBoxLayout();
    saisie->setSpacing(6);
    saisie->addWidget(champ, 1);
    saisie->addWidget(suffixe);
    saisie->addWidget(ecart);
    // The same two halves are stacked on a narrow card or set side by side on a wider one. Stretch
    // is given only side by side, where it splits the width equally; stacked, it would act on the
    // height.
    QBoxLayout* b = etroit ? static_cast<QBoxLayout*>(new QVBoxLayout(w)) : new QHBoxLayout(w);
    b->setContentsMargins(0, 4, 0, 4);
    b->setSpacing(etroit ? 6 : 12);
    b->addLayout(textes, etroit ? 0 : 1);
    b->addLayout(saisie, etroit ? 0 : 1);
    return w;
}

void DialogArret::construire(int largeurFenetre) {
    const int largeur = largeurPour(largeurFenetre);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    v->addWidget(construireResume(largeurFenetre));

    // 2. Physical count.
    auto* titreComptage = new QLabel(QStringLiteral("Comptage physique"), this);
    apparence::texte(titreComptage, 15, 700);
    v->addWidget(titreComptage);
    // Measured on the card, not on the window. With a window 499 wide the card is 479 and the rows
    // are stacked; at 500 it is 480 and they stay on one line.
    const bool etroit = largeur < 480;
    v->addWidget(_champComptage(ModeArret::especes, QStringLiteral("Especes comptees"), etroit));
    v->addWidget(_champComptage(ModeArret::mobile, QStringLiteral("Mobile compte"), etroit));
    v->addWidget(_champComptage(ModeArret::carte, QStringLiteral("Carte comptee"), etroit));

    v->addWidget(construireEcarts());

    // 4. Notes.
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("notesArret"));
    notes_->setPlaceholderText(QStringLiteral("Notes (optionnel)"));
    notes_->setTabChangesFocus(true);
    notes_->setFixedHeight(2 * fontMetrics().lineSpacing() + 18);
    v->addWidget(notes_);

    construireActions();
}

// 1. Summary: inflows and outflows, side by side from 600 wide, then the nets.
QWidget* DialogArret::construireResume(int largeurFenetre) {
    const CaisseArretData& d = etat_.data();
    auto* resume = boiteArret(this);
    resume->setObjectName(QStringLiteral("resumeArret"));
    auto* rv = new QVBoxLayout(resume);
    rv->setContentsMargins(14, 12, 14, 12);
    rv->setSpacing(4);
    auto* entrees = new QVBoxLayout();
    entrees->setSpacing(2);
    entrees->addWidget(enteteGroupeArret(QStringLiteral("ENTREES"), resume));
    entrees->addWidget(_resumeLine(QStringLiteral("Ventes"), d.totalVentes));
    entrees->addWidget(_resumeLine(QStringLiteral("Versements"), d.totalVersements));
    entrees->addWidget(_resumeLine(QStringLiteral("Avoirs créés"), d.avoirsCrees));
    entrees->addWidget(_resumeLine(QStringLiteral("Versement compte"), d.versCompte));
    entrees->addWidget(_resumeLine(QStringLiteral("Ajout échange"), etat_.ajoutEchange()));
    entrees->addWidget(_resumeLine(QStringLiteral("Rembours. avance"), d.remboursementsAvanceCaisse));
    auto* sorties = new QVBoxLayout();
    sorties->setSpacing(2);
    sorties->addWidget(enteteGroupeArret(QStringLiteral("SORTIES"), resume));
    sorties->addWidget(_resumeLine(QStringLiteral("Avoirs payés"), etat_.avoirsPayes()));
    sorties->addWidget(_resumeLine(QStringLiteral("Retours produits"), d.retoursProduitsEspeces));
    sorties->addWidget(_resumeLine(QStringLiteral("Dep. caisse"), etat_.depenses()));
    sorties->addWidget(_resumeLine(QStringLiteral("Avance salaire"), d.avancesSalaireCaisse));
    sorties->addWidget(_resumeLine(QStringLiteral("Retour échange"), etat_.retourEchange()));
    const Montant totalEntree = etat_.totalEntree(), totalSortie = etat_.totalSortie();
    // This test is on the window's width, unlike the one for the count rows. Side by side, the
    // totals sit in a grid row of their own, so they line up although the left column has six
    // lines and the right one five. Stacked, both totals come after the two groups.
    if (largeurFenetre >= 600) {
        auto* cote = new QGridLayout();
        cote->setHorizontalSpacing(24);
        cote->setVerticalSpacing(4);
        cote->addLayout(entrees, 0, 0, Qt::AlignTop);
        cote->addLayout(sorties, 0, 1, Qt::AlignTop);
        cote->addWidget(_resumeLine(QStringLiteral("Total Entrée"), totalEntree, true), 1, 0);
        cote->addWidget(_resumeLine(QStringLiteral("Total Sortie"), totalSortie, true), 1, 1);
        cote->setColumnStretch(0, 1);
        cote->setColumnStretch(1, 1);
        rv->addLayout(cote);
    } else {
        rv->addLayout(entrees);
        rv->addSpacing(6);
        rv->addLayout(sorties);
        rv->addSpacing(6);
        rv->addWidget(_resumeLine(QStringLiteral("Total Entrée"), totalEntree, true));
        rv->addWidget(_resumeLine(QStringLiteral("Total Sortie"), totalSortie, true));
    }
    rv->addWidget(regleArret(resume));
    rv->addWidget(_resumeLine(QStringLiteral("NET SYSTEME"), d.netSystemeGlobal(), true));
    rv->addWidget(_resumeLine(QStringLiteral("NET Espèces"), d.netEspeces()));
    rv->addWidget(_resumeLine(QStringLiteral("NET Mobile"), d.netMobile()));
    rv->addWidget(_resumeLine(QStringLiteral("NET Carte"), d.netCarte()));
    return resume;
}

// 3. Differences: stock, register, general.
QWidget* DialogArret::construireEcarts() {
    auto* ecarts = boiteArret(this);
    auto* ev = new QVBoxLayout(ecarts);
    ev->setContentsMargins(14, 10, 14, 10);
    ev->setSpacing(4);
    // The label is passed as a reference to the member pointer, so each call fills in the member
    // itself. The value stays blank until rafraichir writes it.
    auto ligneEcart = [&](const QString& libelle, QLabel*& valeur, bool gras) {
        auto* h = new QHBoxLayout();
        auto* l = new QLabel(libelle, ecarts);
        if (gras) apparence::texte(l, 0, 700);
        valeur = new QLabel(ecarts);
        valeur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        h->addWidget(l, 1);
        h->addWidget(valeur);
        ev->addLayout(h);
    };
    ligneEcart(QStringLiteral("Écart (stock)"), ecartStock_, false);
    ligneEcart(QStringLiteral("Écart (caisse)"), ecartCaisse_, false);
    ev->addWidget(regleArret(ecarts));
    ligneEcart(QStringLiteral("ÉCART GÉNÉRAL"), ecartGeneral_, true);
    ecartStock_->setObjectName(QStringLiteral("ecartStock"));
    ecartCaisse_->setObjectName(QStringLiteral("ecartCaisse"));
    ecartGeneral_->setObjectName(QStringLiteral("ecartGeneral"));
    return ecarts;
}

// 5. Actions (placed in the dialog's own row by `ouvrir`).
void DialogArret::construireActions() {
    const ThemeTolvane& t = AppTheme::courant();
    // The buttons and the waiting indicator are created as children of the form, which keeps
    // pointers to them, and are then placed in the dialog's row. rafraichir goes on driving them
    // from there.
    annuler_ = new QPushButton(QStringLiteral("Annuler"), this);
    annuler_->setObjectName(QStringLiteral("annulerArret"));
    annuler_->setProperty("variante", "texte");
    // A closing under way cannot be called back by leaving the dialog, so the request is dropped
    // while one is being stored.
    connect(annuler_, &QPushButton::clicked, this, [this] {
        if (!etat_.enregistrement()) Q_EMIT annulerDemande();
    });
    attente_ = new Indicateur(16, t.primaire, this);
    attente_->hide();
    enregistrer_ = new QPushButton(QStringLiteral("Enregistrer l'arret"), this);
    enregistrer_->setObjectName(QStringLiteral("enregistrerArret"));
    enregistrer_->setProperty("variante", "rempli");
    enregistrer_->setIcon(icones::icone(icones::cadenas, RoleCouleur::surAccent));
    connect(enregistrer_, &QPushButton::clicked, this, [this] { _confirmer(); });
}

// Redraws whatever depends on the state: the three count differences, the three totals and the
// buttons. It only reads the state, so it can be called after any change; whoever changes the
// state has to call it.
void DialogArret::rafraichir() {
    using namespace arretecran;
    for (int i = 0; i < 3; ++i) {
        QLineEdit* champ = champs_[i];
        const std::optional<Montant> e = etat_.ecart(ModeArret(i));
        // No difference for this mode is not the same as a nil one: the label is emptied and the
        // field loses its mark, where a nil difference would still get its text and style.
        if (!e) {
            ecartsChamps_[i]->clear();
            apparence::proprieteStyle(champ, "ecartArret", QVariant());
            continue;
        }
        const QString sens = QString::fromLatin1(sensEcartMode(*e));
        ecartsChamps_[i]->setText(texteEcartMode(*e));
        apparence::texte(ecartsChamps_[i], 0, 700);
        apparence::proprieteStyle(ecartsChamps_[i], "ecartArret", sens);
        apparence::proprieteStyle(champ, "ecartArret", sens);
    }
    auto montrer = [&](QLabel* l, const Montant& m, bool gras) {
        l->setText(texteEcartTotal(m));
        apparence::texte(l, 0, gras ? 800 : 600);
        apparence::proprieteStyle(l, "ecartArret", QString::fromLatin1(sensEcartTotal(m)));
    };
    montrer(ecartStock_, etat_.ecartStock(), false);
    montrer(ecartCaisse_, etat_.ecartCaisse(), false);
    montrer(ecartGeneral_, etat_.ecartGeneral(), true);
    // The buttons follow the saving state alone. A difference, however large, does not stop the
    // closing from being sent.
    const bool enregistrement = etat_.enregistrement();
    annuler_->setEnabled(!enregistrement);
    enregistrer_->setEnabled(!enregistrement);
    enregistrer_->setText(enregistrement ? QStringLiteral("Enregistrement...") : QStringLiteral("Enregistrer l'arret"));
    attente_->setVisible(enregistrement);
}

// Asks the state to begin a save, which also yields the counts and notes to send. The buttons are
// locked at once, the service call runs in a task, and the answer either reopens the form for
// another try or leads to the snapshot.
void DialogArret::_confirmer() {
    // These are the counts stored and printed: the fields are not read again after the answer.
    const std::optional<EnvoiArret> envoi = etat_.commencerEnregistrement(notes_->toPlainText());
    // Without a value there is nothing to send, and the form is left as it was.
    if (!envoi) return;
    rafraichir();
    const QString agent = session_ ? session_->userNomComplet() : QString();
    // The task works on copies and does not read the form's members while it runs. The session is
    // the exception: it is passed as a pointer and has to live until the task has ended.
    CaisseService service = service_;
    const SessionUtilisateur* session = session_;
    const ParametresDialogArret p = p_;
    const EnvoiArret e = *envoi;
    tache::lancer(
        this,
        [service, session, p, e]() mutable -> ResultatCaisse {
            if (!session) return {false, QStringLiteral("Aucun utilisateur connecté"), 0};
            return service.fermerCaisseArret(p.caisseId, p.caisseNom, p.data, e.carte, e.especes, e.mobile, e.notes);
        },
        [this, agent, e](tache::Issue<ResultatCaisse> r) {
            // The saving state ends before the result is looked at, so the buttons come back after
            // a failure as well as after a success.
            etat_.finirEnregistrement();
            rafraichir();
            if (const auto echec = tache::echecResultat(r, QStringLiteral("Erreur")))
                return _dialogAvertissement(*echec);
            // The ticket carries the closing's stored time, the server's, as its history does.
            const QDateTime date = r->creeLe.isValid() ? r->creeLe : p_.horloge.maintenant();
            // The count fields are not disabled during the save, so the snapshot is made from the
            // counts that were sent and not from what the fields hold now. The agent's name was
            // also taken at sending time.
            Q_EMIT enregistre(etat_.snapshot(e, agent, date, r->arretId));
        });
}

// Shows a refused or failed closing over the form. Closing the warning touches nothing else, so
// the typed counts and notes are still there for another attempt.
void DialogArret::_dialogAvertissement(const QString& message) {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 380));
    d->setObjectName(QStringLiteral("avertissementArret"));
    d->definirTitre(icones::avertissement, QStringLiteral("Erreur"), RoleCouleur::erreur);
    auto* texte = new QLabel(message, d);
    texte->setObjectName(QStringLiteral("texteAvertissement"));
    texte->setWordWrap(true);
    d->contenu()->addWidget(texte);
    auto* ok = new QPushButton(QStringLiteral("OK"), d);
    ok->setProperty("variante", "rempli");
    d->ajouterAction(ok);
    QPointer<DialogueSuperpose> garde(d);
    connect(ok, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer(0);
    });
    d->ouvrir();
}

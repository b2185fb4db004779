/*
 * Builds the payment dialog of a sale and keeps its fields in step with the VenteEtat that holds
 * the amounts. An edit, typed or from the keypad, is filtered, written to that state, then
 * followed by the action tied to the field in suites_. rafraichir(), run directly or on the
 * state's change signal, copies the amounts back into the widgets. Confirming hands the sale to
 * encaisser() and locks the dialog through enCours_ until a callback closes it or gives it back. A
 * dialog kept for reuse must go through nouvelleVente() before it serves another sale.
 */
#include "screens/vente/dialog_paiement.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "screens/shared/widgets/clavier_billets.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/vente/vente_etat.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dialog_paiement_detail {

QFrame* filet(Qt::Orientation o, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("filetPaiement"));
    if (o == Qt::Horizontal)
        f->setFixedHeight(1);
    else
        f->setFixedWidth(1);
    return f;
}

QLabel* libelle(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setProperty("role", QStringLiteral("secondaire"));
    l->setWordWrap(true);
    return l;
}

}  // namespace dialog_paiement_detail

namespace dpd = dialog_paiement_detail;

// The order of construction matters: construireTitre() and construireChamps() create the labels
// and fields that the keypad and the final rafraichir() use. A null `etat` is accepted: nothing is
// connected, and rafraichir() returns at once.
DialogPaiement::DialogPaiement(QWidget* contexte, VenteEtat* etat) : CoucheModale(contexte), etat_(etat) {
    setObjectName(QStringLiteral("DialogPaiement"));
    // A tap beside the card must not drop a half-typed payment, nor close the dialog while its
    // sale is being recorded.
    definirFermableDehors(false);
    // Every key and banknote changes the dialog: the till beneath is not drawn again each time.
    definirFondFige(true);

    cadre_ = new QFrame(this);
    cadre_->setObjectName(QStringLiteral("carteDialogue"));
    definirSurface(cadre_);
    auto* v = new QVBoxLayout(cadre_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(construireTitre(cadre_));
    v->addWidget(dpd::filet(Qt::Horizontal, cadre_));

    auto* corps = new QWidget(cadre_);
    corps_ = corps;
    auto* h = new QHBoxLayout(corps);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    auto* gauche = new QWidget(corps);
    gauche->setMinimumWidth(340);
    auto* vg = new QVBoxLayout(gauche);
    vg->setContentsMargins(18, 14, 18, 16);
    vg->setSpacing(10);
    zone_ = miseenpage::zoneDefilante(nullptr, gauche);
    zone_->setWidget(construireChamps(zone_));
    // setWidget() turns the widget's background fill on, so the fill can only be switched off
    // after that call; the card then shows through.
    zone_->viewport()->setAutoFillBackground(false);
    zone_->widget()->setAutoFillBackground(false);
    vg->addWidget(zone_, 1);

    confirmer_ = new QPushButton(icones::icone(icones::coche, RoleCouleur::surAccent),
                                 QStringLiteral("Confirmer le paiement"), gauche);
    confirmer_->setObjectName(QStringLiteral("confirmerPaiement"));
    confirmer_->setProperty("variante", QStringLiteral("rempli"));
    confirmer_->setIconSize({22, 22});
    // A button paints its own icon and text outside any layout. This one only places the spinner
    // at the left edge, over them.
    auto* hc = new QHBoxLayout(confirmer_);
    hc->setContentsMargins(14, 0, 0, 0);
    // In the theme's role: the dialog is kept across a theme switch.
    roue_ = new Indicateur(RoleCouleur::surAccent, 20, confirmer_);
    roue_->hide();
    hc->addWidget(roue_, 0, Qt::AlignVCenter);
    hc->addStretch(1);
    connect(confirmer_, &QPushButton::clicked, this, &DialogPaiement::confirmer);
    vg->addWidget(confirmer_);
    annuler_ = new QPushButton(QStringLiteral("Annuler"), gauche);
    annuler_->setObjectName(QStringLiteral("annulerPaiement"));
    annuler_->setProperty("variante", QStringLiteral("contour"));
    connect(annuler_, &QPushButton::clicked, this, &DialogPaiement::annuler);
    vg->addWidget(annuler_);
    h->addWidget(gauche, 1);
    h->addWidget(dpd::filet(Qt::Vertical, corps));

    auto* droite = new QWidget(corps);
    auto* vd = new QVBoxLayout(droite);
    vd->setContentsMargins(18, 14, 12, 12);
    clavier_ = new ClavierBillets(droite);
    // The amount received first: the default target while no field has had the focus.
    for (QLineEdit* c : {recu_, especes_, mobile_, carte_, garde_}) clavier_->suivre(c);
    connect(clavier_, &ClavierBillets::saisie, this, &DialogPaiement::apresSaisie);
    vd->addWidget(clavier_);
    h->addWidget(droite, 3);
    v->addWidget(corps, 1);

    if (etat_) {
        // Closed or in reserve, it shows nothing: it is brought up to date as it opens.
        connect(etat_, &VenteEtat::change, this, [this] {
            if (!estFerme() && !enReserve()) rafraichir();
        });
        // Without its sale the dialog has nothing left to pay.
        connect(etat_, &QObject::destroyed, this, [this] {
            // Code 0 is also what annuler() gives, where a recorded sale gives 1. A reusable
            // dialog is deleted as well: it is tied to this one state and could not serve another.
            fermer(0);
            if (reutilisable()) deleteLater();
        });
    }
    rafraichir();
}

// Makes a kept dialog ready for another sale. A successful cashing closes it with enCours_ still
// true, so the flag must be cleared here; rafraichir() then gives the buttons back through
// afficherConfirmation(). Clearing the keypad's target makes the amount received the default
// again.
void DialogPaiement::nouvelleVente() {
    reprendre();
    enCours_ = false;
    clavier_->setChampCible(nullptr);
    zone_->verticalScrollBar()->setValue(0);
    rafraichir();
}

DialogPaiement* DialogPaiement::ouvert(QWidget* fenetre) {
    const auto l = ouvertesDe<DialogPaiement>(fenetre);
    return l.isEmpty() ? nullptr : l.first();
}

QWidget* DialogPaiement::construireTitre(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(20, 12, 10, 12);
    h->setSpacing(10);
    icone_ = new QLabel(w);
    icones::poser(icone_, icones::billets, RoleCouleur::titrePage, 24);
    h->addWidget(icone_);
    titre_ = new QLabel(w);
    titre_->setObjectName(QStringLiteral("titrePaiement"));
    apparence::texte(titre_, 18, 700);
    // Ignored keeps the text's own width out of the layout. Otherwise a long title would ask for
    // more room, and each shortened text would change the width that the next shortening is
    // measured against. The event filter below reports the resizes to ajusterTitre().
    titre_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titre_->installEventFilter(this);
    h->addWidget(titre_, 1);
    fermer_ = new QToolButton(w);
    fermer_->setObjectName(QStringLiteral("fermerPaiement"));
    fermer_->setProperty("variante", QStringLiteral("icone"));
    fermer_->setIcon(icones::icone(icones::fermer, [] { return AppTheme::courant().texte; }));
    fermer_->setIconSize({22, 22});
    fermer_->setToolTip(QStringLiteral("Fermer"));
    connect(fermer_, &QToolButton::clicked, this, &DialogPaiement::annuler);
    h->addWidget(fermer_);
    return w;
}

QLineEdit* DialogPaiement::champMontant(QWidget* parent, const char* nom, Suite suite) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nom));
    e->setProperty("paiement", true);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setInputMethodHints(Qt::ImhDigitsOnly);
    // The currency as a suffix inside the field.
    auto* suffixe = new QLabel(QStringLiteral("FCFA"), e);
    suffixe->setProperty("role", QStringLiteral("secondaire"));
    // The label lies over the field: letting the mouse through makes a tap on the currency reach
    // the field and empty it, like a tap elsewhere in it.
    suffixe->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* h = new QHBoxLayout(e);
    h->setContentsMargins(0, 0, 10, 0);
    h->addStretch(1);
    h->addWidget(suffixe);
    // The digits are aligned right and would be drawn under the suffix without this margin.
    e->setTextMargins(0, 0, suffixe->sizeHint().width() + 8, 0);
    // This entry does two jobs: it gives the action that follows an edit, and it is how
    // eventFilter() recognises an amount field. A field missing from the map would get neither the
    // lock during recording nor the emptying on a tap.
    suites_.insert(e, suite);
    e->installEventFilter(this);
    // textEdited fires for the user's edits only. With textChanged, each setText() made by
    // rafraichir() or the keypad would come back through saisieTapee().
    connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) { saisieTapee(e, t); });
    return e;
}

// The label and the content move under the row, so hiding the row hides both. The fixed label
// width lines up the contents from one row to the next.
QWidget* DialogPaiement::ligne(QWidget* parent, QLabel* lib, QWidget* contenu) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    lib->setParent(w);
    lib->setFixedWidth(120);
    h->addWidget(lib);
    contenu->setParent(w);
    h->addWidget(contenu, 1);
    return w;
}

QWidget* DialogPaiement::construireChamps(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 4, 0);
    v->setSpacing(12);

    // The action given to each field adjusts another amount than the one just typed: a change of
    // the cash calls recalculerMobile(), while a change of the amount received, Mobile Money or
    // the card calls recalculerEspeces(). `garde_` moves no other field and only refreshes the
    // display.
    recu_ = champMontant(w, "champRecu", Suite::recalculerEspeces);
    libelleRecu_ = dpd::libelle(QString(), w);
    v->addWidget(ligne(w, libelleRecu_, recu_));

    auto* bloc = new QFrame(w);
    bloc->setObjectName(QStringLiteral("blocMethodes"));
    methodes_ = bloc;
    auto* vm = new QVBoxLayout(bloc);
    vm->setContentsMargins(10, 10, 10, 10);
    vm->setSpacing(8);
    auto* entete = new QLabel(QStringLiteral("Méthode de règlement"), bloc);
    apparence::texte(entete, 0, 700);
    vm->addWidget(entete);
    especes_ = champMontant(bloc, "champEspeces", Suite::recalculerMobile);
    vm->addWidget(ligne(bloc, dpd::libelle(QStringLiteral("Espèces"), bloc), especes_));
    mobile_ = champMontant(bloc, "champMobile", Suite::recalculerEspeces);
    ligneMobile_ = ligne(bloc, dpd::libelle(QStringLiteral("Mobile Money"), bloc), mobile_);
    vm->addWidget(ligneMobile_);
    carte_ = champMontant(bloc, "champCarte", Suite::recalculerEspeces);
    ligneCarte_ = ligne(bloc, dpd::libelle(QStringLiteral("Carte"), bloc), carte_);
    vm->addWidget(ligneCarte_);
    v->addWidget(bloc);

    devez_ = new QLabel(w);
    devez_->setObjectName(QStringLiteral("montantPaiement"));
    devez_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ligneDevez_ = ligne(w, dpd::libelle(QStringLiteral("Vous lui devez"), w), devez_);
    v->addWidget(ligneDevez_);
    garde_ = champMontant(w, "champGarde", Suite::rafraichir);
    libelleGarde_ = dpd::libelle(QString(), w);
    ligneGarde_ = ligne(w, libelleGarde_, garde_);
    v->addWidget(ligneGarde_);
    rendu_ = new QLabel(w);
    rendu_->setObjectName(QStringLiteral("renduPaiement"));
    rendu_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ligneRendu_ = ligne(w, dpd::libelle(QStringLiteral("Montant rendu"), w), rendu_);
    v->addWidget(ligneRendu_);
    reste_ = new QLabel(w);
    reste_->setObjectName(QStringLiteral("restePaiement"));
    reste_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ligneReste_ = ligne(w, dpd::libelle(QStringLiteral("Reste à payer"), w), reste_);
    v->addWidget(ligneReste_);
    v->addStretch(1);
    return w;
}

// Whatever is not matched counts as the amount received. A new amount field needs its own line
// here, or its text would be written over that amount.
SaisiePaiement::Champ DialogPaiement::champDe(QLineEdit* champ) const {
    if (champ == especes_) return SaisiePaiement::Champ::especes;
    if (champ == mobile_) return SaisiePaiement::Champ::mobile;
    if (champ == carte_) return SaisiePaiement::Champ::carte;
    if (champ == garde_) return SaisiePaiement::Champ::garde;
    return SaisiePaiement::Champ::recu;
}

// What follows a change of a field, typed or from the keypad.
void DialogPaiement::apresSaisie(QLineEdit* champ) {
    if (!etat_) return;
    // The keypad writes its own grouping: the field shows the till's.
    const QString t = paiement::filtrerSaisie(champ->text()).value_or(QStringLiteral("0"));
    // A text the filter refuses has become "0" by now, whereas saisieTapee() puts the previous
    // amount back.
    if (champ->text() != t) {
        champ->setText(t);
        champ->setCursorPosition(int(t.size()));
    }
    // The state is written first: the recalculations take no argument and work from what it holds.
    etat_->ecrirePaiement(champDe(champ), t);
    switch (suites_.value(champ, Suite::recalculerEspeces)) {
        case Suite::recalculerEspeces:
            etat_->recalculerEspeces();
            break;
        case Suite::recalculerMobile:
            etat_->recalculerMobile();
            break;
        case Suite::rafraichir:
            rafraichir();
            break;
    }
}

// Runs on each user edit and rewrites the field with the filtered text. Filtering can change the
// length, so the cursor is sent to the end rather than kept at its old position. An empty text is
// accepted while typing; the 0 comes back when the field loses the focus.
void DialogPaiement::saisieTapee(QLineEdit* champ, const QString& texte) {
    if (!etat_) return;
    const std::optional<QString> f = paiement::filtrerSaisie(texte);
    if (!f) {
        // Beyond 64 bits: the edit is refused, the field keeps what it had.
        champ->setText(etat_->paiement().texte(champDe(champ)));
        champ->setCursorPosition(int(champ->text().size()));
        return;
    }
    champ->setText(*f);
    champ->setCursorPosition(f->isEmpty() ? 0 : int(f->size()));
    etat_->ecrirePaiement(champDe(champ), *f);
    switch (suites_.value(champ)) {
        case Suite::recalculerEspeces:
            etat_->recalculerEspeces();
            break;
        case Suite::recalculerMobile:
            etat_->recalculerMobile();
            break;
        case Suite::rafraichir:
            rafraichir();
            break;
    }
}

bool DialogPaiement::eventFilter(QObject* o, QEvent* e) {
    // The title is cut to fit its width, so it must be cut again from the full text each time that
    // width changes.
    if (o == titre_ && e->type() == QEvent::Resize) ajusterTitre();
    auto* champ = qobject_cast<QLineEdit*>(o);
    // The amounts are those of the sale being recorded: typing waits for its outcome.
    if (champ && enCours_ && suites_.contains(champ)) {
        // Returning true stops the event before the field sees it. Only the keyboard is held here;
        // the mouse is held by the attribute that afficherConfirmation() sets on corps_.
        switch (e->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::InputMethod:
                return true;
            default:
                break;
        }
    }
    // Once closed (cancelled or sold) the fields losing the focus must not write into the next sale.
    if (champ && suites_.contains(champ) && etat_ && !estFerme()) {
        // A tap empties the field, ready for a new amount.
        if (e->type() == QEvent::MouseButtonPress && champ->isEnabled()) {
            // clear() does not emit textEdited, so saisieTapee() will not run and the state has to
            // be written by hand.
            champ->clear();
            etat_->ecrirePaiement(champDe(champ), QString());
            // The split follows the emptied amount at once, not at the next confirmation.
            if (champ == recu_ || champ == mobile_ || champ == carte_)
                etat_->recalculerEspeces();
            else
                rafraichir();
        }
        // A field left empty gets 0 in both the widget and the state. Tapping a field that holds
        // 5000 and leaving it without typing therefore gives 0; the 5000 does not come back.
        if (e->type() == QEvent::FocusOut && champ->text().isEmpty()) {
            champ->setText(QStringLiteral("0"));
            etat_->ecrirePaiement(champDe(champ), QStringLiteral("0"));
            if (champ == mobile_ || champ == carte_)
                etat_->recalculerEspeces();
            else
                rafraichir();
        }
    }
    // The event goes on to the base class and then to the field, so a tap that emptied the field
    // still gives it the focus.
    return CoucheModale::eventFilter(o, e);
}

// Only reads the state and never writes to it, so it can answer the change signal without setting
// off another change.
void DialogPaiement::rafraichir() {
    if (!etat_) return;
    const VenteEtat& s = *etat_;
    // The title and the three totals below come from this single result, so they agree with one
    // another.
    const reglement::Reglement r = s.reglement();
    texteTitre_ = QStringLiteral("Paiement — ") + texteMontant(r.du, StyleMontant::ecran) + QStringLiteral(" à régler");
    ajusterTitre();
    const bool cash = !s.paiement().credit();
    const bool recu = s.paiement().recu() > Montant();
    libelleRecu_->setText(cash ? QStringLiteral("Le client a payé") : QStringLiteral("Avance payée"));
    libelleGarde_->setText(s.modeStandard() ? QStringLiteral("Avoir") : QStringLiteral("Vers compte"));
    for (QLineEdit* c : {recu_, especes_, mobile_, carte_, garde_}) {
        const QString& texte = s.paiement().texte(champDe(c));
        // Writing an unchanged text would still send the cursor to the end and drop the selection,
        // at every refresh.
        if (c->text() != texte) {
            c->setText(texte);
            c->setCursorPosition(int(texte.size()));
        }
    }
    // With 0 received, a sale that is not on credit shows the amount received alone; any positive
    // amount brings up the split and the three rows about the change. A credit sale always shows
    // what remains to pay, and the split only once an advance is entered.
    methodes_->setVisible(recu);
    ligneMobile_->setVisible(s.mobileMoneyActif());
    ligneCarte_->setVisible(s.carteActif());
    ligneDevez_->setVisible(cash && recu);
    ligneGarde_->setVisible(cash && recu);
    ligneRendu_->setVisible(cash && recu);
    ligneReste_->setVisible(!cash);
    devez_->setText(texteMontant(r.tropPercu, StyleMontant::ecran));
    rendu_->setText(texteMontant(r.rendu, StyleMontant::ecran));
    reste_->setText(texteMontant(r.reste, StyleMontant::ecran));

    afficherConfirmation();
}

// While the sale is recorded only the three buttons and the spinner change: the fields and the keypad
// stop taking input without being drawn again, so the till paints little and hears the outcome at once.
void DialogPaiement::afficherConfirmation() {
    // confirmationAffichee_ is the state last drawn. rafraichir() calls this after every edit, and
    // the buttons and icon are touched only when enCours_ has really changed.
    if (confirmationAffichee_ == enCours_) return;
    confirmationAffichee_ = enCours_;
    confirmer_->setEnabled(!enCours_);
    annuler_->setEnabled(!enCours_);
    fermer_->setEnabled(!enCours_);
    // The spinner takes the icon's place: a blank of the same size keeps the button's size, so that
    // nothing around it moves.
    QPixmap vide(confirmer_->iconSize());
    vide.fill(Qt::transparent);
    confirmer_->setIcon(enCours_ ? QIcon(vide) : icones::icone(icones::coche, RoleCouleur::surAccent));
    roue_->setVisible(enCours_);
    // The attribute also covers the children, so fields, keypad and lower buttons all stop
    // receiving the mouse. The close button sits in the title, outside corps_, and relies on being
    // disabled above.
    corps_->setAttribute(Qt::WA_TransparentForMouseEvents, enCours_);
}

// Always cuts from texteTitre_, never from the text shown, so a wider dialog gets the full title
// back. Before the first layout the label may be very narrow: the floor of 40 pixels then applies.
// The tooltip keeps the whole text.
void DialogPaiement::ajusterTitre() {
    titre_->setToolTip(texteTitre_);
    titre_->setText(titre_->fontMetrics().elidedText(texteTitre_, Qt::ElideRight, std::max(40, titre_->width())));
}

void DialogPaiement::confirmer() {
    if (enCours_ || !etat_) return;
    // Set before the call because encaisser() may refuse before it returns; set afterwards, the
    // flag would undo that refusal and leave the dialog locked. From here a second confirmation or
    // a cancel is ignored.
    enCours_ = true;
    // The outcome may arrive after the dialog is gone: the guarded pointer is then null and the
    // callbacks do nothing.
    QPointer<DialogPaiement> moi(this);
    // The cashing closes the dialog once the sale is recorded; a refusal leaves it as it was.
    etat_->encaisser(
        [moi] {
            if (moi) moi->fermer(1);
        },
        [moi] {
            // A refusal that comes after closing changes nothing here; nouvelleVente() clears the
            // flag before the next use.
            if (!moi || moi->estFerme()) return;
            moi->enCours_ = false;
            moi->rafraichir();
        });
    // Drawn once the sale is on its way (a refusal already gave the buttons back).
    if (moi && !moi->estFerme()) afficherConfirmation();
}

void DialogPaiement::annuler() {
    // Cancelling during recording would reset the amounts of the very sale being recorded.
    if (enCours_) return;
    if (etat_) etat_->reinitialiserPaiement();
    fermer(0);
}

void DialogPaiement::placerSurface() {
    // Leaves 24 pixels on each side within the limits: a 1000 by 700 window gives a card of 952 by
    // 652 placed at (24, 24). The floor of 320 wins over the window's size, so a window 300 wide
    // puts the card at x = -10, overflowing by 10 pixels on each side.
    const int w = std::min(1150, std::max(320, width() - 48));
    const int h = std::min(780, std::max(320, height() - 48));
    cadre_->setFixedSize(w, h);
    cadre_->move((width() - w) / 2, (height() - h) / 2);
}

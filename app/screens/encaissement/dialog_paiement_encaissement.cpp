/*
 * Builds the payment dialog over the cashing screen: amount rows and two buttons on the left, a
 * note keypad on the right. The dialog keeps no amounts of its own. What is typed or tapped goes
 * to `EncaissementEtat`, whose `change` signal brings control back to `redessiner`, which rewrites
 * fields, amounts and visible rows from the state and the calculation functions. `confirmer` hands
 * the cashing to the state and waits for one of two callbacks, and closes with 1 on success;
 * `annuler` resets the payment and closes with 0. While a cashing is under way, the buttons are
 * disabled and both methods return at once.
 */
#include "screens/encaissement/dialog_paiement_encaissement.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/utils/filtres_saisie.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "screens/encaissement/calculs_encaissement.h"
#include "screens/shared/widgets/clavier_billets.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace dialog_paiement_detail {

// A label in a box 120 wide, as every row of the left column starts.
QLabel* libelleLignePaiement(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setFixedWidth(120);
    l->setWordWrap(true);
    apparence::texte(l, 0, 600);
    return l;
}

// The amount due to the client takes its blue from the sheet (by its name), not from a tone.
QLabel* montantLignePaiement(const QString& nom, apparence::Ton ton, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(nom);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(l, 17, 800);
    apparence::ton(l, ton);
    return l;
}

const QColor kVertPaiement{0x2E, 0x7D, 0x32};
const QColor kVertSombrePaiement{0x81, 0xC7, 0x84};

}  // namespace dialog_paiement_detail

using namespace dialog_paiement_detail;

// The order of construction matters: the left column creates the five amount fields, the keypad is
// then told to follow them, `relier` connects both, and `redessiner` comes last because it writes
// to nearly every widget made before it.
DialogPaiementEncaissement::DialogPaiementEncaissement(QWidget* ecran, EncaissementEtat& etat)
    : CoucheModale(ecran), etat_(&etat) {
    setObjectName(QStringLiteral("DialogPaiementEncaissement"));
    definirFermableDehors(false);

    carteDialogue_ = new QFrame(this);
    carteDialogue_->setObjectName(QStringLiteral("carteDialogue"));
    definirSurface(carteDialogue_);
    auto* v = new QVBoxLayout(carteDialogue_);
    v->setContentsMargins(20, 14, 14, 18);
    v->setSpacing(10);
    v->addLayout(construireBarreTitre());

    auto* corps = new QHBoxLayout();
    corps->setSpacing(16);
    v->addLayout(corps, 1);
    // The stretch factors share the width 2 to 6 between the amounts and the keypad, as far as the
    // minimum widths allow.
    corps->addWidget(construireColonneGauche(), 2);

    auto* regle = new QFrame(carteDialogue_);
    regle->setObjectName(QStringLiteral("regleDialogue"));
    regle->setFixedWidth(1);
    corps->addWidget(regle);

    clavier_ = new ClavierBillets(carteDialogue_);
    clavier_->setObjectName(QStringLiteral("clavierPaiement"));
    for (QLineEdit* c : {recu_, especes_, mobile_, carte_, avoir_}) clavier_->suivre(c);
    corps->addWidget(clavier_, 6);

    relier();
    redessiner();
}

QHBoxLayout* DialogPaiementEncaissement::construireBarreTitre() {
    auto* barre = new QHBoxLayout();
    barre->setSpacing(10);
    auto* icone = new QLabel(carteDialogue_);
    icones::poser(
        icone, icones::billets, [] { return AppTheme::estSombre() ? kVertSombrePaiement : kVertPaiement; }, 24);
    titre_ = new QLabel(carteDialogue_);
    titre_->setObjectName(QStringLiteral("titrePaiement"));
    apparence::texte(titre_, 19, 800);
    // With its width hint ignored, a long title can't widen the dialog; `redessiner` cuts the text
    // to the room there is.
    titre_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fermer_ = new QToolButton(carteDialogue_);
    fermer_->setObjectName(QStringLiteral("fermerPaiement"));
    fermer_->setProperty("variante", "icone");
    fermer_->setIcon(icones::icone(icones::fermer, [] { return AppTheme::courant().texteSecondaire; }));
    fermer_->setIconSize(QSize(22, 22));
    fermer_->setCursor(Qt::PointingHandCursor);
    barre->addWidget(icone);
    barre->addWidget(titre_, 1);
    barre->addWidget(fermer_);
    return barre;
}

// Left column: the amounts, then the two buttons.
QWidget* DialogPaiementEncaissement::construireColonneGauche() {
    auto* gauche = new QWidget(carteDialogue_);
    auto* vg = new QVBoxLayout(gauche);
    vg->setContentsMargins(0, 0, 0, 0);
    vg->setSpacing(0);
    // The scrolling rows take the spare height, so both buttons below stay in view when the dialog
    // is short.
    vg->addWidget(construireMontants(gauche), 1);
    confirmer_ = new QPushButton(QStringLiteral("Confirmer le paiement"), gauche);
    confirmer_->setObjectName(QStringLiteral("confirmerPaiement"));
    confirmer_->setIcon(icones::icone(icones::coche, RoleCouleur::surAccent));
    confirmer_->setIconSize(QSize(20, 20));
    confirmer_->setMinimumHeight(52);
    confirmer_->setCursor(Qt::PointingHandCursor);
    // A layout set on the button itself places the busy indicator inside it, at the left edge; the
    // stretch keeps it there.
    auto* hc = new QHBoxLayout(confirmer_);
    hc->setContentsMargins(14, 0, 0, 0);
    indicateur_ = new Indicateur(RoleCouleur::surAccent, 18, confirmer_);
    indicateur_->hide();
    hc->addWidget(indicateur_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    hc->addStretch(1);
    vg->addSpacing(10);
    vg->addWidget(confirmer_);
    vg->addSpacing(24);
    annuler_ = new QPushButton(QStringLiteral("Annuler"), gauche);
    annuler_->setObjectName(QStringLiteral("annulerPaiement"));
    annuler_->setProperty("variante", "contour");
    annuler_->setMinimumHeight(42);
    vg->addWidget(annuler_);
    colonneGauche_ = gauche;
    return gauche;
}

// The rows of amounts, scrolling when the dialog is short.
QWidget* DialogPaiementEncaissement::construireMontants(QWidget* gauche) {
    auto* zone = miseenpage::zoneDefilante(nullptr, gauche);
    auto* colonne = new QWidget(zone);
    colonne->setObjectName(QStringLiteral("colonnePaiement"));
    auto* vc = new QVBoxLayout(colonne);
    vc->setContentsMargins(0, 4, 6, 4);
    vc->setSpacing(6);

    espaceCredit_ = new QWidget(colonne);
    espaceCredit_->setFixedHeight(18);  // with the spacing: 24 above the advance
    vc->addWidget(espaceCredit_);
    recu_ = champMontant(colonne, QStringLiteral("champRecu"));
    // The caption starts empty because `redessiner` writes it, with one wording for a credit
    // cashing and another for cash.
    auto* ligneRecu = ligne(colonne, QStringLiteral("recu"), QString(), recu_);
    // The row holds two labels, the caption and "FCFA". `findChild` prefers the one nearest the
    // row, which is the caption, since "FCFA" sits one level deeper in the frame. Moving the
    // caption into a nested widget would break this.
    libelleRecu_ = ligneRecu->findChild<QLabel*>();
    vc->addWidget(ligneRecu);

    methodes_ = new QWidget(colonne);
    auto* vm = new QVBoxLayout(methodes_);
    vm->setContentsMargins(0, 10, 0, 0);
    vm->setSpacing(6);
    auto* titreMethodes = new QLabel(QStringLiteral("Méthode de règlement"), methodes_);
    apparence::texte(titreMethodes, 0, 800);
    vm->addWidget(titreMethodes);
    especes_ = champMontant(methodes_, QStringLiteral("champEspeces"));
    mobile_ = champMontant(methodes_, QStringLiteral("champMobile"));
    carte_ = champMontant(methodes_, QStringLiteral("champCarte"));
    vm->addWidget(ligne(methodes_, QStringLiteral("especes"), QStringLiteral("Espèces"), especes_));
    vm->addWidget(ligne(methodes_, QStringLiteral("mobile"), QStringLiteral("Mobile Money"), mobile_));
    vm->addWidget(ligne(methodes_, QStringLiteral("carte"), QStringLiteral("Carte"), carte_));
    // The block is registered beside the rows, so `ligneVisible` can answer for "methodes" as
    // well.
    lignes_.insert(QStringLiteral("methodes"), methodes_);
    vc->addWidget(methodes_);

    vousLuiDevez_ = montantLignePaiement(QStringLiteral("vousLuiDevez"), apparence::Ton::aucun, colonne);
    vc->addWidget(ligne(colonne, QStringLiteral("devez"), QStringLiteral("Vous lui devez"), vousLuiDevez_));
    avoir_ = champMontant(colonne, QStringLiteral("champAvoir"));
    vc->addWidget(ligne(colonne, QStringLiteral("avoir"), QStringLiteral("Avoir"), avoir_));
    montantRendu_ = montantLignePaiement(QStringLiteral("montantRendu"), apparence::Ton::succes, colonne);
    vc->addWidget(ligne(colonne, QStringLiteral("rendu"), QStringLiteral("Montant rendu"), montantRendu_));
    resteAPayer_ = montantLignePaiement(QStringLiteral("resteAPayer"), apparence::Ton::avertissement, colonne);
    auto* ligneReste = ligne(colonne, QStringLiteral("reste"), QStringLiteral("Reste à payer"), resteAPayer_);
    ligneReste->setContentsMargins(0, 10, 0, 0);
    vc->addWidget(ligneReste);
    vc->addStretch(1);
    zone->setWidget(colonne);
    return zone;
}

void DialogPaiementEncaissement::relier() {
    connect(etat_, &EncaissementEtat::change, this, &DialogPaiementEncaissement::redessiner);
    for (QLineEdit* c : {recu_, especes_, mobile_, carte_, avoir_}) {
        // `textEdited` fires for the user's edits and not for `setText`, so the texts written back
        // by `redessiner` don't return here as new entries. The dereference relies on `champDe`
        // knowing each of the five fields in this loop; a field added here must be added there
        // too.
        connect(c, &QLineEdit::textEdited, this, [this, c] {
            if (etat_) etat_->saisirPaiement(*champDe(c), c->text());
        });
        // The filter is what lets `eventFilter` see the press and the loss of focus on each amount
        // field.
        c->installEventFilter(this);
    }
    // The keypad's entries arrive through its own signal and join typed ones at `saisirPaiement`,
    // so the state treats both alike.
    connect(clavier_, &ClavierBillets::saisie, this, [this](QLineEdit* c) {
        if (const auto champ = champDe(c); champ && etat_) etat_->saisirPaiement(*champ, c->text());
    });
    connect(confirmer_, &QPushButton::clicked, this, &DialogPaiementEncaissement::confirmer);
    connect(annuler_, &QPushButton::clicked, this, &DialogPaiementEncaissement::annuler);
    connect(fermer_, &QToolButton::clicked, this, &DialogPaiementEncaissement::annuler);
}

QLineEdit* DialogPaiementEncaissement::champMontant(QWidget* parent, const QString& nom) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nom);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The hint only steers an on-screen keyboard; the filter attached below is what acts on the
    // text itself.
    e->setInputMethodHints(Qt::ImhDigitsOnly);
    attacherFiltre(e, MontantFormatter{});
    return e;
}

// Lays out one caption and its value, and registers the row under `nom`, the key `redessiner` and
// `ligneVisible` use to find it. Names must stay unique, since a second insert under the same name
// replaces the first in `lignes_`. An input field gets the frame with its currency, while a plain
// amount label goes straight into the row.
QWidget* DialogPaiementEncaissement::ligne(QWidget* parent, const QString& nom, const QString& libelle,
                                           QWidget* valeur) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("ligne_") + nom);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(libelleLignePaiement(libelle, w));
    if (auto* champ = qobject_cast<QLineEdit*>(valeur)) {
        // The field and its "FCFA" in one frame, 44 high.
        auto* cadre = new QFrame(w);
        cadre->setObjectName(QStringLiteral("champSuffixe"));
        cadre->setFixedHeight(44);
        auto* hc = new QHBoxLayout(cadre);
        hc->setContentsMargins(6, 0, 10, 0);
        hc->setSpacing(4);
        champ->setParent(cadre);
        hc->addWidget(champ, 1);
        hc->addWidget(new QLabel(QStringLiteral("FCFA"), cadre));
        h->addWidget(cadre, 1);
    } else {
        h->addWidget(valeur, 1);
    }
    lignes_.insert(nom, w);
    return w;
}

// `isHidden` reports the row's own setting, so the answer holds even before the dialog is on
// screen. A row inside `methodes_` also needs that block shown: with the card enabled but nothing
// received, "carte" gives false. An unknown name gives false too.
bool DialogPaiementEncaissement::ligneVisible(const QString& nom) const {
    QWidget* w = lignes_.value(nom);
    return w && !w->isHidden() && (w->parentWidget() != methodes_ || !methodes_->isHidden());
}

void DialogPaiementEncaissement::placerSurface() {
    // A margin of 24 is left on each side while there is room, and 120 is the floor: a parent 100
    // wide would leave 52, which is raised to 120.
    const int w = std::max(120, std::min(kLargeur, width() - 48));
    const int h = std::max(120, std::min(kHauteur, height() - 48));
    carteDialogue_->setFixedSize(w, h);
    // On a small post the amounts keep their room; the keypad side scrolls.
    colonneGauche_->setMinimumWidth(w < 1000 ? 300 : 0);
    carteDialogue_->move((width() - w) / 2, (height() - h) / 2);
    // The title's cut depends on the card's width, so it has to be worked out again after a
    // resize.
    redessiner();
}

// `setText` moves the cursor to the end and drops the selection, even for an equal text. Since
// `redessiner` runs on each change of the state, also while the cashier types, a field that
// already holds the right text is left alone.
void DialogPaiementEncaissement::definirTexte(QLineEdit* champ, const QString& texte) {
    if (champ->text() != texte) champ->setText(texte);
}

// Finds the state's field by comparing pointers. The empty result matters to `eventFilter`, which
// may be handed objects other than the five amount fields.
std::optional<EncaissementEtat::Champ> DialogPaiementEncaissement::champDe(const QObject* o) const {
    using C = EncaissementEtat::Champ;
    if (o == recu_) return C::recu;
    if (o == especes_) return C::especes;
    if (o == mobile_) return C::mobile;
    if (o == carte_) return C::carte;
    if (o == avoir_) return C::avoir;
    return std::nullopt;
}

bool DialogPaiementEncaissement::eventFilter(QObject* o, QEvent* e) {
    const auto champ = champDe(o);
    // Once closed, a field losing the focus must not write into the next cashing.
    if (champ && etat_ && !estFerme()) {
        // A tap starts the amount again; a field left empty reads 0.
        if (e->type() == QEvent::MouseButtonPress)
            etat_->viderPaiement(*champ);
        else if (e->type() == QEvent::FocusOut)
            etat_->quitterPaiement(*champ);
    }
    // The state is updated first and the event is then passed on rather than consumed here, so a
    // press can still reach the field and place the cursor.
    return CoucheModale::eventFilter(o, e);
}

// Brings the whole dialog in line with the state, whatever changed. It may be called at any moment
// after construction, and repeated calls with the same state give the same display.
void DialogPaiementEncaissement::redessiner() {
    if (!etat_) return;
    definirTexte(recu_, etat_->texte(EncaissementEtat::Champ::recu));
    definirTexte(especes_, etat_->texte(EncaissementEtat::Champ::especes));
    definirTexte(mobile_, etat_->texte(EncaissementEtat::Champ::mobile));
    definirTexte(carte_, etat_->texte(EncaissementEtat::Champ::carte));
    definirTexte(avoir_, etat_->texte(EncaissementEtat::Champ::avoir));
    // One copy of the entries serves all the amounts below, so the title, the change and the rest
    // come from the same figures.
    const encaissement::Saisies s = etat_->saisies();
    const bool credit = s.modePaiement == u"credit";
    // An amount received of 0 hides the split between methods and, in cash, the three rows about
    // change.
    const bool paye = Montant::lireChiffresDecimaux(s.montantPaye) > Montant();
    const QString texteTitre = QStringLiteral("Paiement — ") +
                               texteMontant(encaissement::netARegler(s), StyleMontant::ecran) +
                               QStringLiteral(" à régler");
    // The title row holds the icon and the close button beside it.
    const int largeurTitre = std::max(60, carteDialogue_->width() - 110);
    titre_->setText(QFontMetrics(titre_->font()).elidedText(texteTitre, Qt::ElideRight, largeurTitre));
    titre_->setToolTip(texteTitre);
    libelleRecu_->setText(credit ? QStringLiteral("Avance payée") : QStringLiteral("Le client a payé"));
    espaceCredit_->setVisible(credit);
    methodes_->setVisible(paye);
    const std::optional<ConfigCave>& config = etat_->config();
    // Without a configuration, both optional methods are offered; with one, each follows its own
    // switch.
    lignes_.value(QStringLiteral("mobile"))->setVisible(!config || config->mobileMoneyActif);
    lignes_.value(QStringLiteral("carte"))->setVisible(!config || config->carteActif);
    // In cash, these rows explain what is handed back or kept once something is received. On
    // credit they give way to the rest to pay, which shows even with no advance.
    for (const char* n : {"devez", "avoir", "rendu"})
        lignes_.value(QString::fromLatin1(n))->setVisible(!credit && paye);
    lignes_.value(QStringLiteral("reste"))->setVisible(credit);
    vousLuiDevez_->setText(texteMontant(encaissement::vousLuiDevez(s), StyleMontant::ecran));
    montantRendu_->setText(texteMontant(encaissement::montantRendu(s), StyleMontant::ecran));
    resteAPayer_->setText(texteMontant(encaissement::resteAPayer(s), StyleMontant::ecran));
    confirmer_->setEnabled(!confirmationEnCours_);
    annuler_->setEnabled(!confirmationEnCours_);
    fermer_->setEnabled(!confirmationEnCours_);
    indicateur_->setVisible(confirmationEnCours_);
    // The check mark is taken off while the indicator shows, as both belong to the same button.
    confirmer_->setIcon(confirmationEnCours_ ? QIcon() : icones::icone(icones::coche, RoleCouleur::surAccent));
}

// Starts the cashing once: a second click while the first is pending returns at the guard. The
// flag is set before `redessiner`, which reads it to disable the buttons, and before `encaisser`,
// so it already holds if a callback comes back at once.
void DialogPaiementEncaissement::confirmer() {
    if (confirmationEnCours_ || !etat_) return;
    confirmationEnCours_ = true;
    redessiner();
    // The callbacks may run after the dialog is destroyed, so they hold a guarded pointer, which
    // turns null then, instead of `this`.
    QPointer<DialogPaiementEncaissement> garde(this);
    etat_->encaisser(
        [garde] {
            // The flag stays set on success, so the dialog can't confirm or cancel again while it
            // closes.
            if (garde) garde->fermer(1);
        },
        [garde] {
            if (!garde) return;
            // After a failure the dialog stays open with its entries and the buttons work again,
            // so the cashier can correct and retry. The flag is cleared first because `redessiner`
            // reads it.
            garde->confirmationEnCours_ = false;
            if (!garde->estFerme()) garde->redessiner();
        });
}

// Refused during a cashing, since resetting the payment then would change the entries under an
// operation already started. Otherwise the state is reset before closing, so the abandoned amounts
// aren't left in it. The result 0 tells a cancel from the 1 of a completed cashing.
void DialogPaiementEncaissement::annuler() {
    if (confirmationEnCours_) return;
    if (etat_) etat_->reinitialiserPaiement();
    fermer(0);
}

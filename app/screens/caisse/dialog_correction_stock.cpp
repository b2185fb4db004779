/*
 * Builds the entry form of a stock verification, with one row per product, and carries it through
 * to the service. Typed text goes into etat_, which works out the differences, the total and the
 * refusals; rafraichir then shows that state. The widgets of a row are kept in maps by product id,
 * so later steps reach them without searching. Validating goes through the state's refusal check,
 * then, unless an administrator works alone, through the passwords of both cashiers, and last
 * through a background save. The form reports its end by a signal, and the static ouvrir turns it
 * into closing the dialog and calling the caller back.
 */
#include "screens/caisse/dialog_correction_stock.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "core/widgets/tache.h"
#include "screens/shared/formats_correction.h"
#include "screens/shared/widgets/champ_date.h"
#include "services/caisse/correction_stock_service.h"
#include "services/commun/session_utilisateur.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

using namespace correctionecran;

namespace {

// Width of a column, shared by the header and the rows so that they line up.
constexpr int kCellule = 104;

QLabel* cellule(const QString& texte, QWidget* parent, bool entete = false) {
    auto* l = new QLabel(texte, parent);
    l->setFixedWidth(kCellule);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setProperty("celluleCorrection", entete ? "entete" : "corps");
    return l;
}

// The field is 8 narrower than its column, 96 in 104, which leaves exactly the margins of 4 that
// rangee puts on each side. Its hint shows the system's quantity without counting as typed text.
QLineEdit* champ(const QString& indice, QWidget* parent) {
    auto* c = new QLineEdit(parent);
    c->setPlaceholderText(indice);
    c->setAlignment(Qt::AlignCenter);
    c->setFixedWidth(kCellule - 8);
    c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    c->setProperty("champCorrection", true);
    return c;
}

}  // namespace

// The inputs are moved into etat_, so e_ has to be taken from there and not from the emptied
// parameter. construire must finish before rafraichir, which uses the row, total and button
// widgets without checking them.
DialogCorrectionStock::DialogCorrectionStock(EntreesCorrection e, CorrectionStockService& service,
                                             VerifierMotDePasse verifier, QWidget* parent)
    : QWidget(parent), etat_(std::move(e)), e_(etat_.entrees()), service_(service), verifier_(std::move(verifier)) {
    setObjectName(QStringLiteral("DialogCorrectionStock"));
    construire();
    rafraichir();
}

DialogueSuperpose* DialogCorrectionStock::ouvrir(QWidget* contexte, EntreesCorrection e,
                                                 CorrectionStockService& service, VerifierMotDePasse verifier,
                                                 std::function<void(bool)> fini) {
    // Read before the inputs are moved into the form below. A first verification shows six number
    // columns instead of four, hence the wider dialog.
    const bool large = e.premiereVerification;
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, large ? 1640 : 1200));
    d->definirFermableDehors(false);
    auto* w = new DialogCorrectionStock(std::move(e), service, std::move(verifier), d);
    // The window's height less 80, held between 360 and 680, or 760 less 80 when there is no
    // window. A window 600 high gives 520, and the form itself then gets 472 after the 48 taken
    // off below.
    const int hauteur =
        std::min(680, std::max(360, (contexte && contexte->window() ? contexte->window()->height() : 760) - 80));
    w->setFixedHeight(hauteur - 48);
    d->contenu()->addWidget(w);
    QPointer<DialogueSuperpose> garde(d);
    // Stays false unless the form reports success, so every other way of closing tells the caller
    // that nothing was stored.
    auto resultat = std::make_shared<bool>(false);
    // The result is written before the close, because the close handler below reads it to answer
    // the caller.
    connect(w, &DialogCorrectionStock::termine, d, [garde, resultat](bool ok) {
        *resultat = ok;
        if (garde) garde->fermer(ok ? 1 : 0);
    });
    connect(w, &DialogCorrectionStock::fermerDemande, d, [garde] {
        if (garde) garde->fermer(0);
    });
    connect(d, &DialogueSuperpose::ferme, d, [fini = std::move(fini), resultat](int) {
        if (fini) fini(*resultat);
    });
    d->ouvrir();
    return d;
}

// Sections are added from top to bottom, with the list taking the spare height. The incoming
// cashier's row is left out when an administrator works alone; entrants_ then stays null, and code
// that uses it must allow for that.
void DialogCorrectionStock::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    construireTete(v);
    construireDates(v);
    if (!e_.adminSeul) construireEntrant(v);
    construireRecherche(v);
    construireEnteteColonnes(v);
    construireListe(v);
    bandeau_ = new QLabel(this);
    bandeau_->setObjectName(QStringLiteral("bandeauErreur"));
    bandeau_->setWordWrap(true);
    bandeau_->hide();
    v->addWidget(bandeau_);
    construirePied(v);
}

void DialogCorrectionStock::construireTete(QVBoxLayout* v) {
    auto* tete = new QHBoxLayout();
    auto* icone = new QLabel(this);
    icones::poser(icone, icones::listeControle, RoleCouleur::titrePage, 24);
    // The qualifier is needed: the local variable of the same name is already in scope in its own
    // initialiser and would hide the method.
    auto* titre = new QLabel(this->titre(), this);
    apparence::texte(titre, 18, 700);
    auto* fermer = new QToolButton(this);
    fermer->setObjectName(QStringLiteral("fermerCorrection"));
    fermer->setProperty("variante", "icone");
    fermer->setIcon(icones::icone(icones::fermer, RoleCouleur::texteSecondaire));
    fermer->setIconSize(QSize(22, 22));
    // Ignored while a save is running, so that the form is still there to receive the answer.
    connect(fermer, &QToolButton::clicked, this, [this] {
        if (!etat_.enregistrement) Q_EMIT fermerDemande();
    });
    tete->addWidget(icone);
    tete->addWidget(titre, 1);
    tete->addWidget(fermer);
    v->addLayout(tete);
}

// The two buttons are made without text. rafraichir writes the label and the current value on
// them, and does so again whenever either date changes.
void DialogCorrectionStock::construireDates(QVBoxLayout* v) {
    const ThemeTolvane& t = AppTheme::courant();
    auto* dates = new QHBoxLayout();
    auto boiteDate = [this, &t](icones::Glyphe g, const QString& libelle) {
        auto* b = new QPushButton(this);
        b->setProperty("variante", "contour");
        b->setIcon(icones::icone(g, RoleCouleur::texteSecondaire));
        b->setToolTip(libelle);
        b->setMinimumHeight(48);
        return b;
    };
    jourBtn_ = boiteDate(icones::horloge, QStringLiteral("Jour concerné"));
    jourBtn_->setObjectName(QStringLiteral("jourConcerne"));
    dateArretBtn_ = boiteDate(icones::horloge, QStringLiteral("Date d'arrêt"));
    dateArretBtn_->setObjectName(QStringLiteral("dateArret"));
    connect(jourBtn_, &QPushButton::clicked, this, [this] { _choisirJourConcerne(); });
    connect(dateArretBtn_, &QPushButton::clicked, this, [this] { _choisirDateArret(); });
    dates->addWidget(jourBtn_, 1);
    dates->addWidget(dateArretBtn_, 1);
    v->addLayout(dates);
}

void DialogCorrectionStock::construireEntrant(QVBoxLayout* v) {
    auto* ligne = new QHBoxLayout();
    auto* l = new QLabel(QStringLiteral("Caissier entrant"), this);
    entrants_ = new QComboBox(this);
    entrants_->setObjectName(QStringLiteral("caissierEntrant"));
    // The first entry is blank and has no id: choosing it means that no incoming cashier is
    // selected.
    entrants_->addItem(QString(), QVariant());
    for (const Utilisateur& u : etat_.entrantsProposes()) entrants_->addItem(u.nomComplet(), u.id);
    // The selection is restored before the signal is connected, so showing the state's own choice
    // does not write it back.
    if (etat_.entrant()) entrants_->setCurrentIndex(entrants_->findData(etat_.entrant()->id));
    connect(entrants_, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QVariant id = entrants_->itemData(i);
        // An entry without an id, or no entry at all, gives an invalid variant and clears the
        // choice instead of selecting id 0.
        etat_.choisirEntrant(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    ligne->addWidget(l);
    ligne->addWidget(entrants_, 1);
    v->addLayout(ligne);
}

void DialogCorrectionStock::construireRecherche(QVBoxLayout* v) {
    recherche_ = new QLineEdit(this);
    recherche_->setObjectName(QStringLiteral("rechercheProduit"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher un produit…"));
    recherche_->addAction(icones::icone(icones::loupe, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    connect(recherche_, &QLineEdit::textChanged, this, [this](const QString& s) { definirRecherche(s); });
    v->addWidget(recherche_);
}

void DialogCorrectionStock::construireEnteteColonnes(QVBoxLayout* v) {
    auto* entete = new QFrame(this);
    entete->setObjectName(QStringLiteral("enteteCorrection"));
    auto* he = new QHBoxLayout(entete);
    // The left and right margins, 10 and 6, are the same as in rangee; change both together or the
    // titles drift away from their columns.
    he->setContentsMargins(10, 6, 6, 6);
    he->setSpacing(0);
    auto* designation = new QLabel(QStringLiteral("Désignation"), entete);
    designation->setObjectName(QStringLiteral("designationCorrection"));
    he->addWidget(designation, 1);
    // The order here has to follow the order in which rangee adds its cells, including the two
    // extra ones of a first verification.
    QStringList colonnes;
    if (e_.premiereVerification)
        colonnes << QStringLiteral("Stock Initial") << QStringLiteral("Stock initial Consigné");
    colonnes << QStringLiteral("Système") << QStringLiteral("Stock Consigné") << QStringLiteral("Compté")
             << QStringLiteral("Écart");
    for (const QString& c : colonnes) he->addWidget(cellule(c, entete, true));
    v->addWidget(entete);
}

void DialogCorrectionStock::construireListe(QVBoxLayout* v) {
    auto* liste = new QWidget();
    auto* lv = new QVBoxLayout(liste);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(0);
    // A row is made for each product once, in the order given. Searching later hides rows and does
    // not rebuild them, so what was typed is kept.
    for (const StockProduit& p : e_.produits) lv->addWidget(rangee(p));
    lv->addStretch(1);
    v->addWidget(new ScrollableAvecFleches(liste, QMargins(0, 0, 0, 0), this), 1);
}

void DialogCorrectionStock::construirePied(QVBoxLayout* v) {
    auto* pied = new QHBoxLayout();
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("totalEcart"));
    apparence::texte(total_, 17, 700);
    valider_ = new QPushButton(QStringLiteral("Valider"), this);
    valider_->setObjectName(QStringLiteral("validerCorrection"));
    valider_->setProperty("variante", "rempli");
    valider_->setIcon(icones::icone(icones::coche, RoleCouleur::surAccent));
    connect(valider_, &QPushButton::clicked, this, [this] { _valider(); });
    conforme_ = new QPushButton(QStringLiteral("Tout est conforme"), this);
    conforme_->setObjectName(QStringLiteral("toutConforme"));
    conforme_->setProperty("variante", "contour");
    connect(conforme_, &QPushButton::clicked, this, [this] { _toutConforme(); });
    pied->addWidget(total_, 1);
    pied->addWidget(conforme_);
    pied->addWidget(valider_);
    v->addLayout(pied);
}

// Builds the row of one product and registers its widgets under the product's id. The handlers
// capture that id and not the product, and pass the raw text to the state, which does the
// interpreting.
QWidget* DialogCorrectionStock::rangee(const StockProduit& p) {
    auto* r = new QFrame();
    r->setObjectName(QStringLiteral("rangeeProduit"));
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(10, 3, 6, 3);
    h->setSpacing(0);
    auto* nom = new QLabel(p.nom, r);
    nom->setMinimumWidth(60);
    // The name's own length is ignored in the layout, so a long one cannot push the number columns
    // out of line. It is cut to the room left, at least 60, and the tooltip gives it whole.
    nom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nom->setToolTip(p.nom);
    h->addWidget(nom, 1);
    const Quantite theorique = etat_.stockTheorique(p);
    auto dansCellule = [r](QWidget* w) {
        auto* c = new QWidget(r);
        c->setFixedWidth(kCellule);
        c->setProperty("celluleChamp", true);
        auto* l = new QHBoxLayout(c);
        l->setContentsMargins(4, 0, 4, 0);
        l->addWidget(w, 0, Qt::AlignCenter);
        return c;
    };
    if (e_.premiereVerification) {
        // The two opening quantities are asked for only in a first verification. In other cases no
        // entry is added to these maps.
        initial_[p.id] = champ(nfQ(theorique), r);
        consigneInitial_[p.id] = champ(nfQ(p.stockReserve), r);
        connect(initial_[p.id], &QLineEdit::textChanged, this,
                [this, id = p.id](const QString& t) { etat_.saisirInitial(id, t); });
        connect(consigneInitial_[p.id], &QLineEdit::textChanged, this,
                [this, id = p.id](const QString& t) { etat_.saisirConsigneInitial(id, t); });
        h->addWidget(dansCellule(initial_[p.id]));
        h->addWidget(dansCellule(consigneInitial_[p.id]));
    }
    h->addWidget(cellule(nfQ(theorique), r));
    h->addWidget(cellule(nfQ(p.stockReserve), r));
    compte_[p.id] = champ(nfQ(theorique), r);
    // The text is restored before the signal is connected. Were it the other way round, the
    // handler would call rafraichir while the total and the buttons, built after the list, are
    // still null.
    compte_[p.id]->setText(etat_.compte(p.id));
    connect(compte_[p.id], &QLineEdit::textChanged, this, [this, id = p.id](const QString& t) {
        etat_.saisirCompte(id, t);
        rafraichir();
    });
    h->addWidget(dansCellule(compte_[p.id]));
    ecarts_[p.id] = cellule(QStringLiteral("—"), r);
    h->addWidget(ecarts_[p.id]);
    rangees_[p.id] = r;
    return r;
}

// An id without a row gives an empty string, which differs from the dash a row starts with.
QString DialogCorrectionStock::texteEcart(qint64 produitId) const {
    const QLabel* l = ecarts_.value(produitId);
    return l ? l->text() : QString();
}

bool DialogCorrectionStock::rangeeVisible(qint64 produitId) const {
    const QWidget* r = rangees_.value(produitId);
    // Tests the row's own hidden flag, which the search sets. A row that is merely scrolled out of
    // view, or whose dialog is not on screen, still counts as visible here.
    return r && !r->isHidden();
}

void DialogCorrectionStock::definirRecherche(const QString& texte) {
    // Called both by typing and from code. Setting the text fires the signal, which enters this
    // method again with the same text; the comparison stops it there, and the filter simply runs
    // twice with the same result.
    if (recherche_->text() != texte) recherche_->setText(texte);
    etat_.rechercher(texte);
    // Only the display is filtered. The other methods go on working through the whole product
    // list, so a hidden row still takes part in the differences and in "Tout est conforme".
    for (const StockProduit& p : e_.produits)
        if (QWidget* r = rangees_.value(p.id)) r->setHidden(!etat_.visible(p));
}

// Redraws each difference, the total, the dates, the buttons and the error banner from the state.
// It expects a difference label for each product, which rangee has created. It writes to no entry
// field, so it does not set off their signals.
void DialogCorrectionStock::rafraichir() {
    for (const StockProduit& p : e_.produits) {
        QLabel* l = ecarts_.value(p.id);
        const std::optional<Quantite> d = etat_.ecart(p);
        l->setText(etat_.texteEcart(p));
        if (d)
            apparence::texte(l, 0, 700);
        else
            apparence::texte(l, 0);
        // A product without a difference and one with a nil difference share the neutral style,
        // and only the weight tells them apart. The absence is tested first because the later
        // tests read the value: -2 gives -1 and 4 gives 1.
        apparence::proprieteStyle(l, "signeCorrection", sensEcart(!d || d->estNulle() ? 0 : d->estNegative() ? -1 : 1));
    }
    const Montant total = etat_.ecartTotal();
    total_->setText(etat_.texteTotal());
    // A nil total keeps the text's colour.
    apparence::proprieteStyle(total_, "signeCorrection",
                              total.estNul() ? QVariant() : QVariant(sensEcart(total.estNegatif() ? -1 : 1)));
    const bool enregistrement = etat_.enregistrement;
    jourBtn_->setText(QStringLiteral("Jour concerné\n") + Formatters::date(etat_.jourConcerne));
    dateArretBtn_->setText(QStringLiteral("Date d'arrêt\n") + Formatters::dateHeure(etat_.dateArret));
    // The dates and both actions are locked during a save; the close button tests the same flag
    // when it is clicked.
    jourBtn_->setEnabled(!enregistrement);
    dateArretBtn_->setEnabled(!enregistrement);
    valider_->setEnabled(!enregistrement);
    conforme_->setEnabled(!enregistrement);
    valider_->setText(enregistrement ? QStringLiteral("Enregistrement…") : QStringLiteral("Valider"));
    // The banner exists only through the error text: clearing the text and redrawing is enough to
    // hide it.
    bandeau_->setVisible(!etat_.erreur.isEmpty());
    bandeau_->setText(etat_.erreur);
}

// The cashier confirms the counts shown: every product left blank is counted as the system holds it.
void DialogCorrectionStock::_toutConforme() {
    if (etat_.enregistrement) return;
    // The state is filled first, then the fields are brought into line with it. Nothing is stored
    // here: the cashier still has to press Valider.
    etat_.toutConforme();
    for (const StockProduit& p : e_.produits) {
        QLineEdit* c = compte_.value(p.id);
        // Only the fields that differ are written, since each change fires the field's signal and
        // with it a full redraw.
        if (c && c->text() != etat_.compte(p.id)) c->setText(etat_.compte(p.id));
    }
    // Needed for the case where no field had to change and so no signal caused a redraw.
    rafraichir();
}

void DialogCorrectionStock::definirErreur(const QString& e) {
    etat_.erreur = e;
    rafraichir();
}

// Takes the moment as given. The limits on the choice are set by the picker in _choisirDateArret
// and are not applied again here.
void DialogCorrectionStock::definirDateArret(const QDateTime& d) {
    etat_.dateArret = d;
    rafraichir();
}

void DialogCorrectionStock::definirJourConcerne(const QDate& d) {
    etat_.jourConcerne = d;
    rafraichir();
}

// Goes through the list so that its signal updates the state, exactly as a choice by hand would.
// An id that is not offered, or a form without the list, leaves everything unchanged.
void DialogCorrectionStock::choisirEntrant(qint64 id) {
    if (!entrants_) return;
    const int i = entrants_->findData(id);
    if (i >= 0) entrants_->setCurrentIndex(i);
}

// Checks in order: no save under way, no refusal from the state, then the passwords. An
// administrator working alone skips the passwords and is stored without an incoming cashier.
void DialogCorrectionStock::_valider() {
    if (etat_.enregistrement) return;
    if (const std::optional<QString> refus = etat_.refus()) return definirErreur(*refus);
    if (e_.adminSeul) return enregistrer(std::nullopt, {});
    // The value is read without a test, so the refusal check above has to have stopped a missing
    // cashier. It is a copy: the cashier saved is the one whose password was asked for.
    const Utilisateur entrant = *etat_.entrant();
    // The answer arrives later, when the password dialog closes, and the form may be gone by then.
    QPointer<DialogCorrectionStock> garde(this);
    _demanderDoubleMotDePasse(entrant, [garde, entrant](bool ok) {
        if (garde && ok) garde->enregistrer(entrant.id, entrant.nomComplet());
    });
}

void DialogCorrectionStock::enregistrer(std::optional<qint64> entrantId, const QString& entrantTexte) {
    // The flag is set before the redraw, which locks the buttons; a second click then ends at the
    // test in _valider. Any earlier error is cleared in the same step.
    etat_.enregistrement = true;
    etat_.erreur.clear();
    rafraichir();
    // The entries are gathered before the task starts, so typing during the save does not alter
    // what is stored.
    const SaisieCorrection s = etat_.saisie(entrantId, entrantTexte);
    // The task gets the service by address, so the service must live until the task has ended.
    CorrectionStockService* service = &service_;
    // An existing verification is changed under its own id; without one, a new verification is
    // recorded.
    const std::optional<qint64> ancien =
        e_.correctionExistante ? std::optional<qint64>(e_.correctionExistante->id) : std::nullopt;
    tache::lancer(
        this,
        [service, s, ancien] {
            return ancien ? service->modifierCorrection(*ancien, s) : service->enregistrerCorrection(s);
        },
        [this](tache::Issue<ResultatCorrection> r) {
            // Cleared before the result is examined, so that after a failure the form can be
            // corrected and sent again. The error then appears in the banner and the entries stay.
            etat_.enregistrement = false;
            if (const auto echec = tache::echecResultat(r, QStringLiteral("Erreur lors de l'enregistrement")))
                return definirErreur(*echec);
            rafraichir();
            Q_EMIT termine(true);
        });
}

// Asks for the passwords of the outgoing and the incoming cashier in one dialog and answers
// through suite. The answer is given when the dialog closes: true only if both were accepted,
// false after Annuler. A refusal does not close it, so the cashiers can try again.
void DialogCorrectionStock::_demanderDoubleMotDePasse(const Utilisateur& entrant, std::function<void(bool)> suite) {
    const ThemeTolvane& t = AppTheme::courant();
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 400));
    d->setObjectName(QStringLiteral("doubleMotDePasse"));
    d->definirFermableDehors(false);
    d->definirTitre(icones::cadenas, QStringLiteral("Confirmation double présence"));
    auto* corps = new QWidget(d);
    auto* v = new QVBoxLayout(corps);
    v->setContentsMargins(0, 0, 0, 0);
    auto* sortant = new QLineEdit(corps);
    sortant->setObjectName(QStringLiteral("mdpSortant"));
    sortant->setEchoMode(QLineEdit::Password);
    sortant->setPlaceholderText(QStringLiteral("Mot de passe sortant"));
    auto* entrantChamp = new QLineEdit(corps);
    entrantChamp->setObjectName(QStringLiteral("mdpEntrant"));
    entrantChamp->setEchoMode(QLineEdit::Password);
    entrantChamp->setPlaceholderText(QStringLiteral("Mot de passe entrant"));
    auto* erreur = new QLabel(corps);
    erreur->setObjectName(QStringLiteral("erreurMdp"));
    erreur->setWordWrap(true);
    erreur->hide();
    v->addWidget(new QLabel(QStringLiteral("Sortant : ") + e_.sortantTexte, corps));
    v->addWidget(sortant);
    v->addWidget(new QLabel(QStringLiteral("Entrant : ") + entrant.nomComplet(), corps));
    v->addWidget(entrantChamp);
    v->addWidget(erreur);
    d->contenu()->addWidget(corps);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d);
    annuler->setProperty("variante", "texte");
    auto* confirmer = new QPushButton(QStringLiteral("Confirmer"), d);
    confirmer->setObjectName(QStringLiteral("confirmerMdp"));
    confirmer->setProperty("variante", "rempli");
    d->ajouterAction(annuler);
    d->ajouterAction(confirmer);
    // Starts as a refusal and turns true only when both passwords pass, just before the close that
    // reads it.
    auto reponse = std::make_shared<bool>(false);
    QPointer<DialogueSuperpose> garde(d);
    connect(annuler, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer(0);
    });
    connect(d, &DialogueSuperpose::ferme, this, [suite, reponse](int) { suite(*reponse); });
    const std::optional<qint64> sortantId = e_.sortantId;
    const qint64 entrantId = entrant.id;
    VerifierMotDePasse verifier = verifier_;
    connect(confirmer, &QPushButton::clicked, d, [=] {
        // Both buttons are locked during the check, so a second click cannot start another one and
        // the dialog is not cancelled halfway.
        annuler->setEnabled(false);
        confirmer->setEnabled(false);
        confirmer->setText(QStringLiteral("…"));
        erreur->hide();
        // Read here, before the task starts, because widgets belong to the interface thread.
        const QString mdpSortant = sortant->text(), mdpEntrant = entrantChamp->text();
        tache::lancer(
            d,
            [verifier, sortantId, entrantId, mdpSortant, mdpEntrant] {
                // Both run, in this order, whatever the first one answers.
                const ResultatAuth s = sortantId ? verifier(*sortantId, mdpSortant) : ResultatAuth{false, QString()};
                const ResultatAuth e = verifier(entrantId, mdpEntrant);
                return std::make_pair(s, e);
            },
            [=](tache::Issue<std::pair<ResultatAuth, ResultatAuth>> r) {
                if (r.ok() && r->first.success && r->second.success) {
                    *reponse = true;
                    if (garde) garde->fermer(1);
                    return;
                }
                annuler->setEnabled(true);
                confirmer->setEnabled(true);
                confirmer->setText(QStringLiteral("Confirmer"));
                // One message is shown at a time, the outgoing cashier's first: if both passwords
                // are refused, the incoming one is named only once the outgoing one has been
                // accepted.
                const bool sortantBon = r.ok() && r->first.success;
                QString texte = sortantBon ? QStringLiteral("Mot de passe du caissier entrant incorrect")
                                           : QStringLiteral("Mot de passe du caissier sortant incorrect");
                // A locked account says so: typing again would not help.
                if (r.ok()) {
                    // Picks the answer of the cashier named in the message, so the lock notice
                    // added to it concerns the same person.
                    const ResultatAuth& refuse = sortantBon ? r->second : r->first;
                    if (refuse.compteVerrouille) texte += QStringLiteral(" — ") + refuse.message;
                }
                erreur->setText(texte);
                erreur->show();
            });
    });
    Q_UNUSED(t);
    d->ouvrir();
}

void DialogCorrectionStock::_choisirDateArret() {
    if (etat_.enregistrement) return;
    // The first day offered is that of the second following the last verification. One made at
    // 14:00 leaves its own day open; one made at 23:59:59 moves the start to the next day. Without
    // an earlier verification the start is 1 January 2020.
    const QDate premier =
        e_.dateDerniereVerification ? e_.dateDerniereVerification->addSecs(1).date() : QDate(2020, 1, 1);
    QPointer<DialogCorrectionStock> g(this);
    // The last day offered is today by the form's clock. A stop date earlier than the first day is
    // shown as that first day, so the selection does not fall before the range, and the time of
    // day is passed on unchanged.
    choisirMoment(this,
                  {.glyphe = icones::horloge,
                   .titre = QStringLiteral("Date d'arrêt"),
                   .premier = premier,
                   .dernier = e_.horloge.aujourdhui(),
                   .selection = etat_.dateArret.date() < premier ? premier : etat_.dateArret.date()},
                  etat_.dateArret.time(), [g](const QDateTime& moment) {
                      if (g) g->definirDateArret(moment);
                  });
}

void DialogCorrectionStock::_choisirJourConcerne() {
    if (etat_.enregistrement) return;
    QPointer<DialogCorrectionStock> g(this);
    // Unlike the stop date, the day concerned may be tomorrow, and its lower limit does not depend
    // on the last verification. With today at 10 May, the choice runs up to 11 May.
    choisirJour(this,
                {.glyphe = icones::horloge,
                 .titre = QStringLiteral("Jour concerné"),
                 .premier = QDate(2020, 1, 1),
                 .dernier = e_.horloge.aujourdhui().addDays(1),
                 .selection = etat_.jourConcerne,
                 .activation = true},
                [g](const QDate& j) {
                    if (g) g->definirJourConcerne(j);
                });
}

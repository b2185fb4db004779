/*
 * Draws the basket held in `etat_` and turns clicks, typed quantities and scans into calls on it.
 * The panels are built once, and `disposer` moves them between a wide page and two tabs when the
 * width crosses 700. An action changes `etat_` first; then the basket rows are rebuilt or one row
 * is rewritten, and after an entry or a scan `suivre` refreshes the product list, places the focus
 * and shows the warning. Reading the reader's settings and recording the transfer run as tasks
 * that answer through callbacks. `fermer_` ends the screen and gets true only after a successful
 * transfer.
 */
#include "screens/stock/transfert_magasin_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/dialogues_stock.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/stock/operations_stock_widgets.h"
#include "screens/stock/stock_delegues.h"
#include "screens/shared/stock_regles.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using operationsstock::Alerte;
using operationsstock::etiquette;
using operationsstock::Focus;
using operationsstock::Reponse;
using stockecran::fmtQ;

// The service is copied, whereas the session and the clock are kept by reference and must outlive
// the screen. The printer is not kept: only the settings task started here uses it, so it has to
// live until that task has run.
TransfertMagasinScreen::TransfertMagasinScreen(QList<StockProduit> produits, StockService service,
                                               const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                                               const Horloge& horloge, std::function<void(bool)> fermer,
                                               QWidget* parent)
    : QWidget(parent),
      etat_(std::move(produits), horloge.maintenant()),
      service_(service),
      session_(session),
      horloge_(horloge),
      fermer_(std::move(fermer)) {
    setObjectName(QStringLiteral("TransfertMagasinScreen"));
    // The widgets must exist before the task starts, because its callback reaches
    // `appliquerReglages`, which shows or hides `blocCodeBarre_`.
    construire();
    tache::lancer(
        this, [imprimante = &imprimante] { return imprimante->config(); },
        [this](tache::Issue<TicketPrinterConfig> r) {
            // A failed read keeps the state's defaults: direct mode stays off and `reglagesLus()`
            // stays false.
            if (!r.ok()) return;
            appliquerReglages(r->codebarreActif, r->codebarreMode);
        });
}

// Direct mode needs exactly "direct", in lower case; any other text leaves a scan selecting the
// product instead of adding it. The mode is stored even when the reader is off, although its field
// is then hidden.
void TransfertMagasinScreen::appliquerReglages(bool actif, const QString& mode) {
    etat_.modeDirect = mode == QLatin1String("direct");
    etat_.afficherCodeBarre = actif;
    reglagesLus_ = true;
    blocCodeBarre_->setVisible(actif);
}

void TransfertMagasinScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    construireTitre(v);
    construireEntete(v);
    construirePanneauProduits();
    construireSaisie();
    construirePanier();
    construireDispositions(v);

    etroit_ = true;  // so that the first placement runs
    // The layout is settled before the rows are built, because `reconstruirePanier` reads
    // `etroit_` to choose the grid of each row.
    disposer();
    afficherProduits();
    afficherSaisie();
    reconstruirePanier();
    date_->setText(etat_.dateTransfert.toString(QStringLiteral("dd/MM/yyyy")));
}

void TransfertMagasinScreen::construireTitre(QVBoxLayout* v) {
    v->addLayout(operationsstock::ligneTitre(this, icones::flechesCote, QStringLiteral("Transfert Magasin → Boutique"),
                                             QStringLiteral("fermerTransfert"), [this] {
                                                 // `fermer_` may be empty, and calling an empty
                                                 // std::function throws, hence the test before each
                                                 // call.
                                                 if (fermer_) fermer_(false);
                                             }));
}

// Header: barcode and date.
void TransfertMagasinScreen::construireEntete(QVBoxLayout* v) {
    auto* entete = new QHBoxLayout();
    entete->setSpacing(10);
    // The helper returns the whole block and hands its input field back through `codeBarre_`. Both
    // are kept: the block is what the settings hide, the field is what gets read, cleared and
    // focused.
    blocCodeBarre_ = operationsstock::blocCodeBarre(this, QStringLiteral("codeBarreTransfert"), &codeBarre_);
    codeBarre_->setMinimumWidth(220);
    connect(codeBarre_, &QLineEdit::returnPressed, this, &TransfertMagasinScreen::_rechercherParCodeBarre);
    entete->addWidget(blocCodeBarre_, 1);
    entete->addStretch(0);
    entete->addWidget(etiquette(QStringLiteral("Date de transfert"), this, 13, 600));
    date_ = operationsstock::boutonDate(this, QStringLiteral("dateTransfert"));
    connect(date_, &QPushButton::clicked, this, &TransfertMagasinScreen::_choisirDate);
    entete->addWidget(date_);
    v->addLayout(entete);
}

void TransfertMagasinScreen::construirePanneauProduits() {
    using C = ProduitsOperationModel::Colonne;
    produits_ = operationsstock::panneauProduits(
        this, this, QStringLiteral("Transfert"), {C::designation, C::magasin, C::boutique},
        [](C c, const StockProduit& p) {
            // Only the shop column is tinted, by the sign of the shop stock: 12 is positive, 0 has
            // its own tint and -3 is negative.
            if (c != C::boutique) return operationsstock::Teinte::aucune;
            if (p.stockActuel > Quantite()) return operationsstock::Teinte::positif;
            return p.stockActuel.estNulle() ? operationsstock::Teinte::nul : operationsstock::Teinte::negatif;
        },
        [this](const QString& t) {
            // The search text goes into the state first, since `afficherProduits` filters from
            // `etat_` and not from the field.
            etat_.recherche = t;
            afficherProduits();
        },
        [this](qint64 id) { _selectionnerProduit(id); });
    // The column numbers below follow the order of the list passed above: 0 is the designation,
    // which takes the spare width, 1 the warehouse stock and 2 the shop stock. Changing that list
    // means changing these numbers.
    QTableView* liste = produits_.liste;
    liste->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    liste->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    liste->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    liste->setColumnWidth(1, 90);
    liste->setColumnWidth(2, 90);
}

// Quick entry.
void TransfertMagasinScreen::construireSaisie() {
    saisie_ = new QFrame(this);
    saisie_->setObjectName(QStringLiteral("saisieRapideOperation"));
    saisie_->setProperty("role", "carte");
    auto* sh = new QHBoxLayout(saisie_);
    sh->setContentsMargins(12, 8, 12, 8);
    auto* sv = new QVBoxLayout();
    sv->setSpacing(2);
    choixProduit_ = etiquette(QString(), saisie_, 14, 700);
    choixProduit_->setObjectName(QStringLiteral("produitChoisi"));
    dispo_ = etiquette(QString(), saisie_, 12);
    dispo_->setObjectName(QStringLiteral("dispoMagasin"));
    apparence::ton(dispo_, apparence::Ton::secondaire);
    sv->addWidget(choixProduit_);
    sv->addWidget(dispo_);
    sh->addLayout(sv, 1);
    quantite_ = new QLineEdit(QStringLiteral("1"), saisie_);
    quantite_->setObjectName(QStringLiteral("quantiteTransfert"));
    quantite_->setPlaceholderText(QStringLiteral("Quantité"));
    quantite_->setFixedWidth(110);
    operationsstock::champQuantite(quantite_);
    // textChanged also fires when the program writes the field, so the state's text follows the
    // field in both cases. `afficherSaisie` writes the other way and stops the loop by comparing
    // first.
    connect(quantite_, &QLineEdit::textChanged, this, [this](const QString& t) { etat_.texteQuantite = t; });
    connect(quantite_, &QLineEdit::returnPressed, this, &TransfertMagasinScreen::_ajouterLigne);
    sh->addWidget(quantite_);
    ajouter_ = new QPushButton(QStringLiteral("Ajouter"), saisie_);
    ajouter_->setObjectName(QStringLiteral("ajouterTransfert"));
    ajouter_->setProperty("variante", "rempli");
    connect(ajouter_, &QPushButton::clicked, this, &TransfertMagasinScreen::_ajouterLigne);
    sh->addWidget(ajouter_);
}

// Basket and footer.
void TransfertMagasinScreen::construirePanier() {
    // `carte` fills `bv` with the layout of the card, and `zoneLignes` below fills `lignes_` and
    // `panierVide_` in the same way. `reconstruirePanier` relies on both: it adds the rows to the
    // first and takes the parent of the second as theirs.
    QVBoxLayout* bv = nullptr;
    panneauPanier_ = operationsstock::carte(this, QStringLiteral("panierOperation"), &bv);
    entetesPanier_ = new QWidget(panneauPanier_);
    entetesPanier_->setObjectName(QStringLiteral("entetesPanierOperation"));
    auto* eh = new QHBoxLayout(entetesPanier_);
    eh->setContentsMargins(8, 0, 8, 0);
    eh->addWidget(etiquette(QStringLiteral("Désignation"), entetesPanier_, 12, 700), 1);
    auto* er = etiquette(QStringLiteral("Restant Magasin"), entetesPanier_, 12, 700);
    // The same 120 is given to the label of each wide row in `reconstruirePanier`; the two must
    // change together or the heading no longer stands above its column.
    er->setFixedWidth(120);
    er->setAlignment(Qt::AlignCenter);
    eh->addWidget(er);
    auto* eq = etiquette(QStringLiteral("Quantité"), entetesPanier_, 12, 700);
    eq->setFixedWidth(190);
    eq->setAlignment(Qt::AlignCenter);
    eh->addWidget(eq);
    bv->addWidget(entetesPanier_);
    bv->addWidget(
        operationsstock::zoneLignes(panneauPanier_, &lignes_, &panierVide_,
                                    QStringLiteral("Aucun produit — cliquer sur un produit pour commencer"), 1),
        1);
    auto* pied = new QFrame(panneauPanier_);
    pied->setObjectName(QStringLiteral("piedOperation"));
    pied->setProperty("filetStock", false);
    auto* ph = new QHBoxLayout(pied);
    ph->setContentsMargins(4, 8, 4, 0);
    auto* pt = new QVBoxLayout();
    piedCompte_ = etiquette(QString(), pied, 15, 700);
    piedCompte_->setObjectName(QStringLiteral("piedCompteTransfert"));
    piedTotal_ = etiquette(QString(), pied, 12);
    piedTotal_->setObjectName(QStringLiteral("piedTotalTransfert"));
    apparence::ton(piedTotal_, apparence::Ton::secondaire);
    pt->addWidget(piedCompte_);
    pt->addWidget(piedTotal_);
    ph->addLayout(pt, 1);
    envoi_ =
        operationsstock::boutonEnvoi(pied, QStringLiteral("Valider le transfert"), QStringLiteral("validerOperation"));
    connect(envoi_.bouton, &QPushButton::clicked, this, &TransfertMagasinScreen::_valider);
    ph->addWidget(envoi_.bouton);
    bv->addWidget(pied);
}

// The two layouts.
void TransfertMagasinScreen::construireDispositions(QVBoxLayout* v) {
    // Both pages start empty. The wide page gets a right-hand column and the tabs get one layout
    // each, and `disposer` later puts the shared panels into one or the other.
    pile_ = new QStackedWidget(this);
    large_ = new QWidget(pile_);
    auto* lh = new QHBoxLayout(large_);
    lh->setContentsMargins(0, 0, 0, 0);
    lh->setSpacing(12);
    auto* droite = new QVBoxLayout();
    droite->setSpacing(10);
    lh->addLayout(droite, 1);
    onglets_ = new QTabWidget(pile_);
    onglets_->setObjectName(QStringLiteral("ongletsTransfert"));
    for (const QString& nom : {QStringLiteral("Produits"), QStringLiteral("Panier")}) {
        auto* page = new QWidget(onglets_);
        auto* pl = new QVBoxLayout(page);
        pl->setContentsMargins(0, 8, 0, 0);
        onglets_->addTab(page, nom);
    }
    // Connected once the tabs exist, because adding the first one already emits currentChanged.
    // The index is kept in the state so that `disposer` can bring the same tab back after a stay
    // in the wide layout.
    connect(onglets_, &QTabWidget::currentChanged, this, [this](int i) { etat_.onglet = i; });
    pile_->addWidget(large_);
    pile_->addWidget(onglets_);
    v->addWidget(pile_, 1);
}

void TransfertMagasinScreen::disposer() {
    // A width of 0 counts as wide, as does 700; 699 is narrow.
    const bool etroit = width() > 0 && width() < 700;
    auto* lh = static_cast<QHBoxLayout*>(large_->layout());
    // In the wide layout the card takes the width proposed by `largeurPanneauProduits`, but at
    // most two fifths of the screen, that cap being itself at least 280. At 1000 wide the cap is
    // 400, and at 700 it is 280.
    produits_.carte->setFixedWidth(
        etroit ? QWIDGETSIZE_MAX
               : std::min(operationsstock::largeurPanneauProduits(width()), std::max(280, width() * 2 / 5)));
    if (etroit == etroit_) return;
    etroit_ = etroit;
    if (etroit) {
        produits_.carte->setMinimumWidth(0);
        produits_.carte->setMaximumWidth(QWIDGETSIZE_MAX);
        // Adding a widget to a layout takes it out of the one that held it and gives it the new
        // parent, so the panels are moved without being removed by hand and keep their content and
        // connections.
        auto* pp = onglets_->widget(0)->layout();
        pp->addWidget(produits_.carte);
        pp->addWidget(saisie_);
        onglets_->widget(1)->layout()->addWidget(panneauPanier_);
        onglets_->setCurrentIndex(etat_.onglet);
        pile_->setCurrentWidget(onglets_);
    } else {
        // The card goes in before the lookup on the next line: the right-hand column is alone in
        // this layout until then, at index 0, and moves to index 1 with this insertion. Looking
        // first would find no item at 1.
        lh->insertWidget(0, produits_.carte);
        auto* droite = static_cast<QVBoxLayout*>(lh->itemAt(1)->layout());
        droite->addWidget(saisie_);
        droite->addWidget(panneauPanier_, 1);
        pile_->setCurrentWidget(large_);
    }
    // The headings belong to the wide layout. In the narrow one each row names its remaining stock
    // itself, which is why the rows' labels are rewritten just after.
    entetesPanier_->setVisible(!etroit_ && !etat_.panier().isEmpty());
    for (auto it = rangees_.cbegin(); it != rangees_.cend(); ++it) afficherLigne(it.key());
}

void TransfertMagasinScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // `disposer` overwrites `etroit_`, so the former value is kept to notice a change. The rows
    // are rebuilt only then, because their grid is chosen when they are created; an ordinary
    // resize leaves them, and the field being typed in, alone.
    const bool avant = etroit_;
    disposer();
    if (avant != etroit_) reconstruirePanier();
}

void TransfertMagasinScreen::afficherProduits() {
    produits_.montrer(etat_.produitsFiltres(), etat_.produitSelectionne());
}

void TransfertMagasinScreen::afficherSaisie() {
    const StockProduit* p = etat_.produitSelectionne();
    choixProduit_->setText(p ? p->nom : QStringLiteral("← Cliquer sur un produit"));
    apparence::ton(choixProduit_, p ? apparence::Ton::aucun : apparence::Ton::secondaire);
    dispo_->setVisible(p);
    if (p) dispo_->setText(QStringLiteral("Dispo : ") + fmtQ(p->stockMagasin));
    // setText clears the selection and sends the cursor to the end, so a field that already shows
    // the right text is left untouched.
    if (quantite_->text() != etat_.texteQuantite) quantite_->setText(etat_.texteQuantite);
    ajouter_->setEnabled(p);
    if (!p) produits_.liste->clearSelection();
}

// Choosing a product puts the quantity back to "1" in the state, so the entry is redrawn before
// the text is selected. With "1" selected, typing 6 gives 6 and not 16.
void TransfertMagasinScreen::_selectionnerProduit(qint64 produitId) {
    etat_.selectionner(produitId);
    afficherSaisie();
    afficherProduits();
    quantite_->setFocus();
    quantite_->selectAll();
}

// Common end of a manual entry and of a scan. The display is refreshed and the focus placed before
// the warning opens, so the warning appears over a screen that already shows the result.
void TransfertMagasinScreen::suivre(const Reponse& r) {
    afficherSaisie();
    afficherProduits();
    // The reader's field can be hidden by the settings; the focus then stays where it is.
    if (r.focus == Focus::codeBarre && codeBarre_->isVisible()) codeBarre_->setFocus();
    if (r.focus == Focus::quantite) {
        quantite_->setFocus();
        quantite_->selectAll();
    }
    if (r.alerte) stockdialogues::dialogAvertissement(this, r.alerte->titre, r.alerte->message);
}

void TransfertMagasinScreen::_ajouterLigne() {
    const Reponse r = etat_.ajouterLigne();
    // The rows are rebuilt whatever the answer, since `Reponse` tells only the warning and the
    // focus, not whether the basket changed.
    reconstruirePanier();
    suivre(r);
}

void TransfertMagasinScreen::_rechercherParCodeBarre() {
    // The text is taken before the field is emptied. Emptying it at once, even for a code that
    // will not be recognised, keeps the next scan from being appended to this one.
    const QString texte = codeBarre_->text();
    codeBarre_->clear();
    const Reponse r = etat_.scanner(texte);
    reconstruirePanier();
    suivre(r);
}

// Null for a product without a row: `value` then returns a default `Rangee`, whose pointers are
// all null.
QLineEdit* TransfertMagasinScreen::champLigne(qint64 produitId) const { return rangees_.value(produitId).champ; }

// Replaces all rows with new ones read from the state, in basket order. This loses the focus and
// the cursor of a row's field, so the plus and minus buttons and typing use `afficherLigne`
// instead, which keeps the widgets. Call it when a line may appear or disappear, or when the
// layout changes.
void TransfertMagasinScreen::reconstruirePanier() {
    for (const Rangee& r : std::as_const(rangees_)) {
        // deleteLater leaves the old row alive until control returns to the event loop; hiding it
        // keeps it from showing beside its replacement meanwhile.
        r.ligne->hide();
        r.ligne->deleteLater();
    }
    rangees_.clear();
    QWidget* hote = panierVide_->parentWidget();
    for (const LignePanierTransfert& l : etat_.panier()) {
        // The handlers below capture the product id and not the line, because a reference into the
        // basket may no longer be valid by the time a button is clicked.
        const qint64 id = l.produit.id;
        auto* ligne = new QFrame(hote);
        ligne->setObjectName(QStringLiteral("lignePanierOperation"));
        auto* g = new QGridLayout(ligne);
        g->setContentsMargins(8, 6, 8, 6);
        g->setHorizontalSpacing(8);
        auto* nom = etiquette(l.produit.nom, ligne, 14, 600);
        nom->setWordWrap(true);
        auto* restant = etiquette(QString(), ligne, 13, 700);
        restant->setObjectName(QStringLiteral("restantMagasin"));
        auto* moins = new QToolButton(ligne);
        moins->setObjectName(QStringLiteral("moinsLigne"));
        moins->setText(QStringLiteral("−"));
        auto* champ = new QLineEdit(etat_.texteLigne(id), ligne);
        champ->setObjectName(QStringLiteral("quantiteLigne"));
        champ->setFixedWidth(70);
        champ->setAlignment(Qt::AlignCenter);
        operationsstock::champQuantite(champ);
        auto* plus = new QToolButton(ligne);
        plus->setObjectName(QStringLiteral("plusLigne"));
        plus->setText(QStringLiteral("+"));
        auto* suppr = new QToolButton(ligne);
        suppr->setObjectName(QStringLiteral("supprimerLigne"));
        suppr->setToolTip(QStringLiteral("Supprimer"));
        suppr->setIcon(icones::icone(icones::corbeille, stockdelegues::kRouge));
        auto* qte = new QHBoxLayout();
        qte->setSpacing(4);
        qte->addWidget(moins);
        qte->addWidget(champ);
        qte->addWidget(plus);
        qte->addWidget(suppr);
        if (etroit_) {
            g->addWidget(nom, 0, 0, 1, 2);
            g->addWidget(restant, 1, 0);
            g->addLayout(qte, 1, 1, Qt::AlignRight);
        } else {
            restant->setFixedWidth(120);
            restant->setAlignment(Qt::AlignCenter);
            g->addWidget(nom, 0, 0);
            g->addWidget(restant, 0, 1);
            g->addLayout(qte, 0, 2);
            g->setColumnStretch(0, 1);
        }
        connect(moins, &QToolButton::clicked, this, [this, id] {
            etat_.moins(id);
            afficherLigne(id);
        });
        connect(plus, &QToolButton::clicked, this, [this, id] {
            etat_.plus(id);
            afficherLigne(id);
        });
        // textEdited fires for the user's typing only, so the setText in `afficherLigne` does not
        // come back here as a new entry.
        connect(champ, &QLineEdit::textEdited, this, [this, id](const QString& t) {
            etat_.saisirLigne(id, t);
            afficherLigne(id);
        });
        // Enter or the loss of focus applies the cap that typing skips. With 10 in the warehouse,
        // typing 12 shows -2 remaining; leaving the field brings the line to 10 and the remaining
        // stock to 0.
        connect(champ, &QLineEdit::editingFinished, this, [this, id] {
            etat_.quitterLigne(id);
            afficherLigne(id);
        });
        connect(suppr, &QToolButton::clicked, this, [this, id] {
            etat_.supprimer(id);
            // The row goes after the click that removes it has returned.
            QTimer::singleShot(0, this, [this] { reconstruirePanier(); });
        });
        lignes_->addWidget(ligne);
        // Registered before the call to `afficherLigne`, which finds the row through `rangees_`
        // and fills the remaining stock, left blank at creation.
        rangees_.insert(id, {ligne, restant, champ});
        afficherLigne(id);
    }
    panierVide_->setVisible(etat_.panier().isEmpty());
    entetesPanier_->setVisible(!etroit_ && !etat_.panier().isEmpty());
    afficherPied();
}

// Rewrites one row in place from the state, then the footer, whose totals depend on each line. An
// id without a row refreshes the footer alone.
void TransfertMagasinScreen::afficherLigne(qint64 produitId) {
    const auto it = rangees_.constFind(produitId);
    if (it != rangees_.cend()) {
        for (const LignePanierTransfert& l : etat_.panier()) {
            if (l.produit.id != produitId) continue;
            const Quantite r = TransfertEtat::restant(l);
            it->restant->setText(etroit_ ? QStringLiteral("Restant magasin : ") + fmtQ(r) : fmtQ(r));
            // The accent tone needs something left: 0 takes the error tone just as a negative
            // remainder does, so a line that uses up the whole warehouse stock is shown that way
            // too.
            apparence::ton(it->restant, r > Quantite() ? apparence::Ton::accent : apparence::Ton::erreur);
            if (!it->champ->hasFocus() || it->champ->text() != etat_.texteLigne(produitId)) {
                // Writing an identical text would still throw the cursor to the end of the field
                // in the middle of typing.
                if (it->champ->text() != etat_.texteLigne(produitId)) it->champ->setText(etat_.texteLigne(produitId));
            }
        }
    }
    afficherPied();
}

void TransfertMagasinScreen::afficherPied() {
    piedCompte_->setText(etat_.piedCompte());
    piedTotal_->setText(etat_.piedTotal());
    piedTotal_->setVisible(!etat_.panier().isEmpty());
    envoi_.montrer(etat_.panier().isEmpty(), etat_.enCours);
    // Counts lines and not units: two products of 10 units each give "Panier (2)".
    const qsizetype n = etat_.panier().size();
    onglets_->setTabText(1, n > 0 ? QStringLiteral("Panier (%1)").arg(n) : QStringLiteral("Panier"));
}

void TransfertMagasinScreen::_choisirDate() {
    operationsstock::choisirJourOperation(this, QStringLiteral("Date de transfert"), etat_.dateTransfert.date(),
                                          horloge_, [g = QPointer<TransfertMagasinScreen>(this)](QDate j) {
                                              // The day may be picked after the screen has been
                                              // destroyed, and the pointer is then null.
                                              if (!g) return;
                                              // Only the day is replaced; the time of day in
                                              // `dateTransfert` stays.
                                              g->etat_.dateTransfert.setDate(j);
                                              g->date_->setText(j.toString(QStringLiteral("dd/MM/yyyy")));
                                          });
}

// The day and the lines are copied into the task when this is called, so the worker reads neither
// the widgets nor `etat_`, and a later change of the basket does not alter what is sent.
void TransfertMagasinScreen::_valider() {
    // A line field still being typed in counts as it stands.
    operationsstock::envoyerPanier(
        this, etat_, [this] { afficherPied(); },
        [svc = service_, jour = etat_.jourEnvoye(), lignes = etat_.lignesService()]() mutable {
            return svc.transfererVersBoutique(jour, lignes);
        },
        [this](const tache::Issue<ResultatTransfert>& r) {
            // A task that failed and a service that answered without success are treated alike:
            // the warning is shown and the screen stays open with its basket, ready for another
            // try.
            if (!r.ok() || !r->success) {
                stockdialogues::dialogAvertissement(this, QStringLiteral("Erreur"),
                                                    QStringLiteral("Erreur lors du transfert"));
                return;
            }
            // A successful answer can still carry warnings about some products. `fermer_(true)` is
            // then left to the closing of that dialog, so that the messages can be read first.
            if (!r->avertissements.isEmpty()) {
                afficherAvertissements(r->avertissements);
                return;
            }
            if (fermer_) fermer_(true);
        });
}

void TransfertMagasinScreen::afficherAvertissements(const QStringList& avertissements) {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 420));
    d->setObjectName(QStringLiteral("transfertPartiel"));
    // A click outside must not dismiss the list, as it is where the user learns which products
    // were affected.
    d->definirFermableDehors(false);
    d->definirTitre(icones::avertissement, QStringLiteral("Transfert partiel"), stockdelegues::kOrange);
    auto* contenu = new QWidget(d);
    auto* cv = new QVBoxLayout(contenu);
    cv->setContentsMargins(0, 0, 0, 0);
    auto* phrase = etiquette(
        QStringLiteral(
            "Le stock magasin a changé entre-temps pour certains produits — les autres ont bien été transférés."),
        contenu);
    phrase->setWordWrap(true);
    cv->addWidget(phrase);
    for (const QString& a : avertissements) {
        auto* l = etiquette(QStringLiteral("• ") + a, contenu, 13);
        l->setObjectName(QStringLiteral("avertissementTransfert"));
        l->setWordWrap(true);
        cv->addWidget(l);
    }
    cv->addStretch(1);
    auto* defile = new ScrollableAvecFleches(contenu, QMargins(0, 0, 0, 0), d);
    // Half the window's height, kept between 200 and 420, less 120 for the rest of the dialog, and
    // never under 120. A window 800 high gives 400, then 280; one 400 high gives 200, then 80,
    // raised to 120.
    const int h = std::clamp(window()->height() / 2, 200, 420);
    defile->setFixedHeight(std::max(120, h - 120));
    d->contenu()->addWidget(defile);
    auto* compris = new QPushButton(QStringLiteral("Compris"), d);
    compris->setObjectName(QStringLiteral("comprisTransfert"));
    compris->setProperty("variante", "rempli");
    d->ajouterAction(compris);
    QPointer<DialogueSuperpose> garde(d);
    connect(compris, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer(1);
    });
    // The result code is ignored: the transfer has been recorded, so the opener hears true however
    // the dialog was closed.
    connect(d, &DialogueSuperpose::ferme, this, [this](int) {
        if (fermer_) fermer_(true);
    });
    d->ouvrir();
}

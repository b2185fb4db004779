/*
 * Shows the withdrawal of defective goods as two pages, one wide and one narrow, over a single
 * state object, etat_. Input handlers write to etat_ and then call the afficher... methods, which
 * copy the state back into the widgets. Scans, tile taps and "Ajouter" get a Reponse from etat_
 * and hand it to suivre(), which redraws, moves the focus and shows any warning. Widgets of both
 * pages are kept in step, so both pages must be built before the first refresh. A resize across
 * 700 pixels makes disposer() swap the pages and move the shared footer. Validation sends a copy
 * of the basket as a task and reports back through fermer_.
 */
#include "screens/stock/retrait_defectueux_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/shared/qr_scanner_screen.h"
#include "screens/shared/widgets/dialogues_stock.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/stock/operations_stock_widgets.h"
#include "screens/stock/stock_delegues.h"
#include "screens/shared/stock_regles.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using operationsstock::etiquette;
using operationsstock::Focus;
using operationsstock::Reponse;
using stockecran::fmtQ;

using operationsstock::zoneLignes;

namespace {

// Empties a list of rows. takeAt() hands over the layout item but deleting it leaves its widget
// alive, so the widget is dealt with separately. It is hidden at once because deleteLater() acts
// only when control is back in the event loop; without hide() the old rows would stay on screen
// under the new ones until then.
void viderLignes(QVBoxLayout* l) {
    while (QLayoutItem* it = l->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
}

// The order of the entries is a rule: index 0 is the shop and index 1 the store. The activated
// handlers test i == 1 and afficherSaisie() selects 0 or 1, so a new entry or another order must
// be carried over to them.
QComboBox* comboOrigine(QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("origineRetrait"));
    c->addItem(QStringLiteral("Boutique"), false);
    c->addItem(QStringLiteral("Magasin"), true);
    return c;
}

// The entries follow RetraitEtat::motifs() index for index. The handlers turn the chosen index
// back into a reason with motifs().at(i), and afficherSaisie() goes the other way with indexOf(),
// so the list must not be sorted or extended here alone.
QComboBox* comboMotif(QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("motifRetrait"));
    c->addItems(RetraitEtat::motifs());
    return c;
}

QString origineTexte(bool magasin) { return magasin ? QStringLiteral("Magasin") : QStringLiteral("Boutique"); }

}  // namespace

RetraitDefectueuxScreen::RetraitDefectueuxScreen(QList<StockProduit> produits, StockService service,
                                                 const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                                                 const Horloge& horloge, bool magasinActif,
                                                 std::function<void(bool)> fermer, QWidget* parent)
    : QWidget(parent),
      etat_(std::move(produits), magasinActif, horloge.maintenant()),
      service_(service),
      session_(session),
      horloge_(horloge),
      fermer_(std::move(fermer)) {
    // The widgets are built before the settings are asked for, so the screen works from the start
    // with the state's defaults: barcode field on, direct mode off.
    setObjectName(QStringLiteral("RetraitDefectueuxScreen"));
    construire();
    // The work captures a bare pointer to the printer object, so the caller must keep that object
    // alive until the configuration has been read. If the read fails, the defaults stay and
    // reglagesLus_ is left as it was. If it succeeds, a full refresh is needed, since the barcode
    // setting shows or hides the scan fields of both pages.
    tache::lancer(
        this, [imprimante = &imprimante] { return imprimante->config(); },
        [this](tache::Issue<TicketPrinterConfig> r) {
            if (!r.ok()) return;
            etat_.appliquerReglages(r->codebarreActif, r->codebarreMode);
            reglagesLus_ = true;
            rafraichir();
        });
}

// These four accessors give the widget of the layout in use, so code that moves the focus, such as
// suivre() and definirMotif(), need not know which page is shown.
QLineEdit* RetraitDefectueuxScreen::champCodeBarre() const { return etroit_ ? codeBarreEtroit_ : codeBarre_; }
QLineEdit* RetraitDefectueuxScreen::champAutre() const { return etroit_ ? autreEtroit_ : autre_; }
QComboBox* RetraitDefectueuxScreen::choixMotif() const { return etroit_ ? motifEtroit_ : motif_; }
QComboBox* RetraitDefectueuxScreen::choixOrigine() const { return etroit_ ? origineEtroit_ : origine_; }
// The camera button exists on the narrow page alone, so there is no choice by layout here.
QWidget* RetraitDefectueuxScreen::boutonCamera() const { return camera_; }

void RetraitDefectueuxScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    v->addLayout(operationsstock::ligneTitre(this, icones::avertissement,
                                             QStringLiteral("Retrait de produit défectueux"),
                                             QStringLiteral("fermerRetrait"), [this] {
                                                 // fermer_ is given false when the user leaves
                                                 // without a withdrawal and true after a successful
                                                 // one. The test matters because calling an empty
                                                 // std::function throws.
                                                 if (fermer_) fermer_(false);
                                             }));

    // The footer belongs to neither page. It is built once, and disposer() moves it to the other
    // page's host layout when the layout changes, so its labels and button exist once and
    // afficherPied() has one set to update.
    pied_ = construirePied();
    pile_ = new QStackedWidget(this);
    // Both pages live as long as the screen. The refresh methods and the two free-text handlers
    // write to widgets of both pages whichever is shown, so neither page can be built lazily
    // without guarding those accesses.
    large_ = construireLarge();
    etroitPage_ = construireEtroit();
    pile_->addWidget(large_);
    pile_->addWidget(etroitPage_);
    v->addWidget(pile_, 1);
    etroit_ = true;
    disposer();
    rafraichir();
}

// The grid starts with the texts in row 0, column 0 and the button beside them. disposer() relies
// on this being a QGridLayout, since it casts the layout statically to move the button.
QWidget* RetraitDefectueuxScreen::construirePied() {
    auto* pied = new QFrame(this);
    pied->setObjectName(QStringLiteral("piedOperation"));
    auto* g = new QGridLayout(pied);
    g->setContentsMargins(4, 8, 4, 0);
    auto* textes = new QVBoxLayout();
    piedCompte_ = etiquette(QString(), pied, 15, 700);
    piedCompte_->setObjectName(QStringLiteral("piedCompteRetrait"));
    piedValeur_ = etiquette(QString(), pied, 13, 600);
    piedValeur_->setObjectName(QStringLiteral("piedValeurRetrait"));
    apparence::ton(piedValeur_, apparence::Ton::avertissement);
    textes->addWidget(piedCompte_);
    textes->addWidget(piedValeur_);
    g->addLayout(textes, 0, 0);
    envoi_ = operationsstock::boutonEnvoi(pied, QStringLiteral("Valider le retrait"), QStringLiteral("validerRetrait"));
    connect(envoi_.bouton, &QPushButton::clicked, this, &RetraitDefectueuxScreen::_valider);
    g->addWidget(envoi_.bouton, 0, 1);
    return pied;
}

QWidget* RetraitDefectueuxScreen::construireLarge() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    construireEnteteLarge(page, v);

    auto* corps = new QHBoxLayout();
    corps->setSpacing(12);
    construireProduitsLarge(page, corps);

    auto* droite = new QVBoxLayout();
    droite->setSpacing(10);
    construireSaisieLarge(page, droite);
    construirePanierLarge(page, droite);
    corps->addLayout(droite, 1);
    v->addLayout(corps, 1);
    return page;
}

void RetraitDefectueuxScreen::construireEnteteLarge(QWidget* page, QVBoxLayout* v) {
    auto* entete = new QHBoxLayout();
    blocCodeBarre_ = operationsstock::blocCodeBarre(page, QStringLiteral("codeBarreRetrait"), &codeBarre_);
    // The text is copied before the field is cleared, and the field is cleared before the search,
    // so the next code starts in an empty field whether or not this one is found.
    connect(codeBarre_, &QLineEdit::returnPressed, this, [this] {
        const QString t = codeBarre_->text();
        codeBarre_->clear();
        _rechercherParCodeBarre(t);
    });
    entete->addWidget(blocCodeBarre_, 2);
    entete->addStretch(1);
    entete->addWidget(etiquette(QStringLiteral("Date du retrait"), page, 13, 600));
    date_ = operationsstock::boutonDate(page, QStringLiteral("dateRetrait"));
    date_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(date_, &QPushButton::clicked, this, &RetraitDefectueuxScreen::_choisirDate);
    entete->addWidget(date_);
    v->addLayout(entete);
}

void RetraitDefectueuxScreen::construireProduitsLarge(QWidget* page, QHBoxLayout* corps) {
    using C = ProduitsOperationModel::Colonne;
    // The first callback tints the store column alone: one colour when the store holds more than
    // zero of the product, grey when it holds none. The other two feed the search text and the
    // clicked product into the state.
    produits_ = operationsstock::panneauProduits(
        this, page, QStringLiteral("Retrait"), {C::designation},
        [](C c, const StockProduit& p) {
            if (c != C::magasin) return operationsstock::Teinte::aucune;
            return p.stockMagasin > Quantite() ? operationsstock::Teinte::magasin : operationsstock::Teinte::gris;
        },
        [this](const QString& t) {
            etat_.recherche = t;
            afficherProduits();
        },
        [this](qint64 id) { _selectionnerProduit(id); });
    corps->addWidget(produits_.carte);
}

void RetraitDefectueuxScreen::construireSaisieLarge(QWidget* page, QVBoxLayout* droite) {
    auto* saisie = new QFrame(page);
    saisie->setObjectName(QStringLiteral("saisieRapideOperation"));
    saisie->setProperty("role", "carte");
    auto* sg = new QGridLayout(saisie);
    sg->setContentsMargins(12, 8, 12, 8);
    choixProduit_ = etiquette(QString(), saisie, 14, 700);
    choixProduit_->setObjectName(QStringLiteral("produitChoisi"));
    sg->addWidget(choixProduit_, 0, 0, 1, 6);
    quantite_ = new QLineEdit(QStringLiteral("1"), saisie);
    quantite_->setObjectName(QStringLiteral("quantiteRetrait"));
    quantite_->setPlaceholderText(QStringLiteral("Qté"));
    quantite_->setFixedWidth(70);
    operationsstock::champQuantite(quantite_);
    // The quantity is kept as typed text, and etat_ computes the preview from it at each
    // keystroke. The initial "1" is given to the constructor, before this connection, so the
    // handler does not run while apercu_ is still to be created below.
    connect(quantite_, &QLineEdit::textChanged, this, [this](const QString& t) {
        etat_.texteQuantite = t;
        apercu_->setText(etat_.apercu());
    });
    sg->addWidget(quantite_, 1, 0);
    origine_ = comboOrigine(saisie);
    // activated is emitted for a choice by the user and not for setCurrentIndex(). That lets
    // afficherSaisie() set the combos of both pages without coming back here; currentIndexChanged
    // would loop through the handlers.
    connect(origine_, &QComboBox::activated, this, [this](int i) { definirDepuisMagasin(i == 1); });
    sg->addWidget(origine_, 1, 1);
    motif_ = comboMotif(saisie);
    connect(motif_, &QComboBox::activated, this, [this](int i) { definirMotif(RetraitEtat::motifs().at(i)); });
    sg->addWidget(motif_, 1, 2);
    autre_ = new QLineEdit(saisie);
    autre_->setObjectName(QStringLiteral("motifAutre"));
    autre_->setPlaceholderText(QStringLiteral("Précisez le motif"));
    // The two free-text fields mirror each other. Setting the twin emits its own textChanged, and
    // synchro_ makes that second handler return at once, so the text is stored once and does not
    // bounce between the fields.
    connect(autre_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (synchro_) return;
        etat_.motifAutre = t;
        synchro_ = true;
        autreEtroit_->setText(t);
        synchro_ = false;
    });
    sg->addWidget(autre_, 1, 3);
    apercu_ = etiquette(QStringLiteral("—"), saisie, 13, 700);
    apercu_->setObjectName(QStringLiteral("apercuValeur"));
    apercu_->setMinimumWidth(90);
    apercu_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sg->addWidget(apercu_, 1, 4);
    ajouter_ = new QPushButton(QStringLiteral("Ajouter"), saisie);
    ajouter_->setObjectName(QStringLiteral("ajouterRetrait"));
    ajouter_->setProperty("variante", "rempli");
    connect(ajouter_, &QPushButton::clicked, this, &RetraitDefectueuxScreen::_ajouterLigne);
    sg->addWidget(ajouter_, 1, 5);
    sg->setColumnStretch(3, 1);
    droite->addWidget(saisie);
}

void RetraitDefectueuxScreen::construirePanierLarge(QWidget* page, QVBoxLayout* droite) {
    QVBoxLayout* bv = nullptr;
    auto* panier = operationsstock::carte(page, QStringLiteral("panierOperation"), &bv);
    entetesPanier_ = new QWidget(panier);
    auto* eh = new QHBoxLayout(entetesPanier_);
    eh->setContentsMargins(8, 0, 8, 0);
    eh->addWidget(etiquette(QStringLiteral("Désignation"), entetesPanier_, 12, 700), 1);
    // These widths repeat the fixed widths given to the row cells in afficherPanier(): 90, 150,
    // 60, 110 and 32. The side margins of 8 match too. Change both places together or the titles
    // drift away from their columns. The last, untitled column stands above the delete button.
    const QList<std::pair<QString, int>> colonnes{{QStringLiteral("Origine"), 90},
                                                  {QStringLiteral("Motif"), 150},
                                                  {QStringLiteral("Qté"), 60},
                                                  {QStringLiteral("Valeur"), 110},
                                                  {QString(), 32}};
    for (const auto& [texte, largeur] : colonnes) {
        auto* l = etiquette(texte, entetesPanier_, 12, 700);
        l->setFixedWidth(largeur);
        // The name lets rafraichir() find this title and hide it along with the origin cells when
        // the store is not in use.
        l->setObjectName(texte == QLatin1String("Origine") ? QStringLiteral("enteteOrigine") : QString());
        eh->addWidget(l);
    }
    bv->addWidget(entetesPanier_);
    bv->addWidget(zoneLignes(panier, &lignes_, &panierVide_,
                             QStringLiteral("Aucun produit — cliquer sur un produit pour commencer")),
                  1);
    // Left empty here: it is the place where disposer() puts the shared footer for the wide
    // layout.
    hotePiedLarge_ = new QVBoxLayout();
    bv->addLayout(hotePiedLarge_);
    droite->addWidget(panier, 1);
}

// Top to bottom the page holds the scan field, the folded options, the product tiles and the
// basket, then the host of the footer. There is no quick entry for a product and its quantity, so
// units are added directly by tap or scan.
QWidget* RetraitDefectueuxScreen::construireEtroit() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    construireCodeBarreEtroit(page, v);
    construireOptionsEtroit(page, v);
    construireProduitsEtroit(page, v);
    construirePanierEtroit(page, v);
    return page;
}

void RetraitDefectueuxScreen::construireCodeBarreEtroit(QWidget* page, QVBoxLayout* v) {
    blocCodeBarreEtroit_ = new QWidget(page);
    auto* cb = new QHBoxLayout(blocCodeBarreEtroit_);
    cb->setContentsMargins(0, 0, 0, 0);
    camera_ = new QToolButton(blocCodeBarreEtroit_);
    camera_->setObjectName(QStringLiteral("cameraRetrait"));
    camera_->setToolTip(QStringLiteral("Scanner un code-barre"));
    camera_->setIcon(icones::icone(icones::qrCode, [] { return AppTheme::courant().texte; }));
    connect(camera_, &QToolButton::clicked, this, &RetraitDefectueuxScreen::_scannerCodeBarre);
    cb->addWidget(camera_);
    codeBarreEtroit_ = new QLineEdit(blocCodeBarreEtroit_);
    codeBarreEtroit_->setObjectName(QStringLiteral("codeBarreRetraitEtroit"));
    codeBarreEtroit_->setPlaceholderText(QStringLiteral("Scanner / saisir un code barre…"));
    codeBarreEtroit_->setClearButtonEnabled(true);
    connect(codeBarreEtroit_, &QLineEdit::returnPressed, this, [this] {
        const QString t = codeBarreEtroit_->text();
        codeBarreEtroit_->clear();
        _rechercherParCodeBarre(t);
    });
    cb->addWidget(codeBarreEtroit_, 1);
    v->addWidget(blocCodeBarreEtroit_);
}

// The panel holds the same date, reason and origin as the wide page and writes to the same fields
// of etat_, so a choice made here is still in force after a change of layout. Whether it is
// unfolded is decided in afficherSaisie() from afficherOptions.
void RetraitDefectueuxScreen::construireOptionsEtroit(QWidget* page, QVBoxLayout* v) {
    plusOptions_ = new QPushButton(page);
    plusOptions_->setObjectName(QStringLiteral("plusOptions"));
    plusOptions_->setProperty("variante", "texte");
    connect(plusOptions_, &QPushButton::clicked, this, &RetraitDefectueuxScreen::basculerOptions);
    v->addWidget(plusOptions_, 0, Qt::AlignLeft);
    options_ = new QFrame(page);
    options_->setObjectName(QStringLiteral("optionsRetrait"));
    options_->setProperty("role", "carte");
    auto* og = new QGridLayout(options_);
    og->setContentsMargins(10, 8, 10, 8);
    og->addWidget(etiquette(QStringLiteral("Date du retrait"), options_, 12, 600), 0, 0);
    dateEtroit_ = new QPushButton(options_);
    dateEtroit_->setProperty("variante", "contour");
    connect(dateEtroit_, &QPushButton::clicked, this, &RetraitDefectueuxScreen::_choisirDate);
    og->addWidget(dateEtroit_, 0, 1);
    og->addWidget(etiquette(QStringLiteral("Motif"), options_, 12, 600), 1, 0);
    motifEtroit_ = comboMotif(options_);
    connect(motifEtroit_, &QComboBox::activated, this, [this](int i) { definirMotif(RetraitEtat::motifs().at(i)); });
    og->addWidget(motifEtroit_, 1, 1);
    autreEtroit_ = new QLineEdit(options_);
    autreEtroit_->setPlaceholderText(QStringLiteral("Précisez le motif"));
    // Same mirroring as on the wide page, in the other direction: synchro_ stops the echo from
    // autre_.
    connect(autreEtroit_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (synchro_) return;
        etat_.motifAutre = t;
        synchro_ = true;
        autre_->setText(t);
        synchro_ = false;
    });
    og->addWidget(autreEtroit_, 2, 0, 1, 2);
    blocOrigineEtroit_ = etiquette(QStringLiteral("Origine"), options_, 12, 600);
    og->addWidget(blocOrigineEtroit_, 3, 0);
    origineEtroit_ = comboOrigine(options_);
    connect(origineEtroit_, &QComboBox::activated, this, [this](int i) { definirDepuisMagasin(i == 1); });
    og->addWidget(origineEtroit_, 3, 1);
    og->setColumnStretch(1, 1);
    v->addWidget(options_);
}

void RetraitDefectueuxScreen::construireProduitsEtroit(QWidget* page, QVBoxLayout* v) {
    auto* produits = new QWidget(page);
    auto* pv = new QVBoxLayout(produits);
    pv->setContentsMargins(0, 0, 0, 0);
    basculeRecherche_ = new QCheckBox(QStringLiteral("Rechercher un produit"), produits);
    basculeRecherche_->setObjectName(QStringLiteral("basculeRecherche"));
    // A click has already changed the box when this signal arrives, so basculerRecherche() finds
    // it in agreement and does not set it again.
    connect(basculeRecherche_, &QCheckBox::toggled, this, &RetraitDefectueuxScreen::basculerRecherche);
    pv->addWidget(basculeRecherche_);
    rechercheEtroit_ = new QLineEdit(produits);
    rechercheEtroit_->setObjectName(QStringLiteral("rechercheRetraitEtroit"));
    rechercheEtroit_->setPlaceholderText(QStringLiteral("Nom du produit…"));
    connect(rechercheEtroit_, &QLineEdit::textChanged, this, [this](const QString& t) {
        etat_.recherche = t;
        afficherProduits();
    });
    pv->addWidget(rechercheEtroit_);
    auto* zone = miseenpage::zoneDefilante(nullptr, produits, Qt::ScrollBarAsNeeded);
    auto* hote = new QWidget(zone);
    hote->setObjectName(QStringLiteral("grilleProduitsRetrait"));
    auto* hv = new QVBoxLayout(hote);
    hv->setContentsMargins(0, 0, 0, 0);
    grille_ = new QGridLayout();
    grille_->setSpacing(6);
    hv->addLayout(grille_);
    aucunProduitEtroit_ = operationsstock::texteSecondaire(QStringLiteral("Aucun produit"), hote);
    hv->addWidget(aucunProduitEtroit_);
    // The stretch takes up the spare height, so a few tiles stay at the top of the scroll area
    // instead of spreading over it.
    hv->addStretch(1);
    zone->setWidget(hote);
    pv->addWidget(zone, 1);
    // Stretch 3 here against 2 for the basket shares out the spare height: about three fifths go
    // to the tiles and two fifths to the basket, as far as their minimum sizes allow.
    v->addWidget(produits, 3);
}

void RetraitDefectueuxScreen::construirePanierEtroit(QWidget* page, QVBoxLayout* v) {
    QVBoxLayout* bv = nullptr;
    auto* panier = operationsstock::carte(page, QStringLiteral("panierOperation"), &bv, 8);
    entetePanierEtroit_ = etiquette(QString(), panier, 13, 700);
    bv->addWidget(entetePanierEtroit_);
    bv->addWidget(zoneLignes(panier, &lignesEtroit_, &panierVideEtroit_,
                             QStringLiteral("Aucun produit — appuyez sur un produit")),
                  1);
    v->addWidget(panier, 2);
    hotePiedEtroit_ = new QVBoxLayout();
    v->addLayout(hotePiedEtroit_);
}

void RetraitDefectueuxScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

// Adapts the screen to its current width. Sizes that vary within one layout are set on each call;
// the swap of pages and the full refresh come after the early return and run when the layout
// really changes.
void RetraitDefectueuxScreen::disposer() {
    const bool etroit = width() > 0 && width() < 700;
    // The product panel gets at most two fifths of the width, with that cap never below 280. At
    // 900 pixels the cap is 360; at 600, two fifths would be 240, so it is 280.
    // largeurPanneauProduits() may ask for less.
    if (auto* p = large_->findChild<QWidget*>(QStringLiteral("panneauProduitsOperation")))
        p->setFixedWidth(std::min(operationsstock::largeurPanneauProduits(width()), std::max(280, width() * 2 / 5)));
    // The button spans the width below the texts on a narrow footer.
    if (auto* g = static_cast<QGridLayout*>(pied_->layout())) {
        // The button goes to row 1, column 0 under the texts, or to row 0, column 1 beside them.
        // This comes before the early return because the footer can become narrower than 500
        // pixels while the page stays the same.
        const bool colonne = pied_->width() < 500 || etroit;
        g->removeWidget(envoi_.bouton);
        g->addWidget(envoi_.bouton, colonne ? 1 : 0, colonne ? 0 : 1);
    }
    if (etroit == etroit_) return;
    // etroit_ has to change before rafraichir(), since afficherProduits() and afficherPanier() use
    // it to decide which rows and tiles to build. Adding the footer to the new host also takes it
    // out of the old one, because a widget has a single parent.
    etroit_ = etroit;
    (etroit ? hotePiedEtroit_ : hotePiedLarge_)->addWidget(pied_);
    pile_->setCurrentWidget(etroit ? etroitPage_ : large_);
    rafraichir();
}

// Redraws everything from etat_: call it when something beyond the entry or the basket changes,
// such as the settings, the date or the layout. The footer is covered too, as afficherPanier()
// ends by updating it.
void RetraitDefectueuxScreen::rafraichir() {
    const bool mag = etat_.magasinActif();
    using C = ProduitsOperationModel::Colonne;
    QTableView* liste = produits_.liste;
    // With a store, the shop and store stocks each get a column; without one, a single stock
    // column is enough. The columns are set first because the loop below reads the new
    // columnCount(): three columns give two fixed ones of 90 pixels, and the name takes the rest.
    produits_.modele->definirColonnes(mag ? std::vector<C>{C::designation, C::boutique, C::magasin}
                                          : std::vector<C>{C::designation, C::stock});
    liste->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i < produits_.modele->columnCount(); ++i) {
        liste->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Fixed);
        liste->setColumnWidth(i, 90);
    }
    blocCodeBarre_->setVisible(etat_.codebarreActif);
    blocCodeBarreEtroit_->setVisible(etat_.codebarreActif);
    origine_->setVisible(mag);
    blocOrigineEtroit_->setVisible(mag);
    origineEtroit_->setVisible(mag);
    if (auto* e = entetesPanier_->findChild<QWidget*>(QStringLiteral("enteteOrigine"))) e->setVisible(mag);
    const QString jour = etat_.dateRetrait.toString(QStringLiteral("dd/MM/yyyy"));
    date_->setText(jour);
    dateEtroit_->setText(jour);
    afficherProduits();
    afficherSaisie();
    afficherPanier();
}

// The list of the wide page is updated in both layouts, the tiles only in the narrow one. Tiles
// left over from before are not a concern while the wide page is shown, since the change of layout
// calls rafraichir(), which rebuilds them.
void RetraitDefectueuxScreen::afficherProduits() {
    const QList<StockProduit> produits = etat_.produitsFiltres();
    produits_.montrer(produits, etat_.produitSelectionne());
    if (!etroit_) return;
    // A tap on a tile ends up here through suivre(), so the tile being removed may be the one
    // whose click is still running. deleteLater() keeps it alive until that click has returned; a
    // direct delete would destroy the sender under its own signal.
    while (QLayoutItem* it = grille_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    // 176 is the largest tile width, 170, plus the grid spacing of 6. At a width of 400, (400 -
    // 24) / 176 gives 2 tiles per row; at 600 it gives 3. The minimum of 1 covers very small
    // widths, where the quotient is 0 and the divisions by parLigne below would fail.
    const int parLigne = std::max(1, (width() - 24) / 176);
    int i = 0;
    for (const StockProduit& p : produits) {
        auto* tuile = new QToolButton(grille_->parentWidget());
        tuile->setObjectName(QStringLiteral("tuileRetrait"));
        // The mark is read once, when the tile is made. A change to the basket must therefore be
        // followed by afficherProduits(), or the tiles keep their old mark.
        tuile->setProperty("auPanier", etat_.produitAuPanier(p.id));
        tuile->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tuile->setMaximumSize(170, 92);
        tuile->setMinimumHeight(72);
        tuile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString stock = etat_.magasinActif()
                                  ? QStringLiteral("Btq %1 · Mag %2").arg(fmtQ(p.stockActuel), fmtQ(p.stockMagasin))
                                  : QStringLiteral("Stock %1").arg(fmtQ(p.stockActuel));
        const QString nom = tuile->fontMetrics().elidedText(p.nom, Qt::ElideRight, 300);
        tuile->setText(nom + QLatin1Char('\n') + stock);
        tuile->setToolTip(p.nom);
        // The id is captured by value because p refers to the local filtered list, which is gone
        // by the time the tile is tapped.
        connect(tuile, &QToolButton::clicked, this, [this, id = p.id] { _ajouterDirectPanier(id); });
        // Fills row by row: with 3 tiles per row, the fifth one (i = 4) lands in row 1, column 1.
        grille_->addWidget(tuile, i / parLigne, i % parLigne);
        ++i;
    }
    aucunProduitEtroit_->setVisible(produits.isEmpty());
}

// Copies the entry part of the state into the widgets of both pages. It does not rebuild the
// products or the basket, so handlers that change neither can call it alone.
void RetraitDefectueuxScreen::afficherSaisie() {
    const StockProduit* p = etat_.produitSelectionne();
    choixProduit_->setText(p ? p->nom : QStringLiteral("← Cliquer sur un produit"));
    apparence::ton(choixProduit_, p ? apparence::Ton::aucun : apparence::Ton::secondaire);
    // Setting the text moves the cursor to the end, so a field that already agrees is left alone.
    // When it differs, textChanged writes the same text back to etat_, which changes nothing; that
    // is why this field needs no synchro_.
    if (quantite_->text() != etat_.texteQuantite) quantite_->setText(etat_.texteQuantite);
    ajouter_->setEnabled(p);
    apercu_->setText(etat_.apercu());
    // While this is set, the free-text handlers ignore the changes made below, so showing the
    // state does not write to it again.
    synchro_ = true;
    // indexOf() gives -1 for a reason outside the list, and the combos then show no selection.
    const int im = int(RetraitEtat::motifs().indexOf(etat_.motif));
    motif_->setCurrentIndex(im);
    motifEtroit_->setCurrentIndex(im);
    origine_->setCurrentIndex(etat_.depuisMagasin ? 1 : 0);
    origineEtroit_->setCurrentIndex(etat_.depuisMagasin ? 1 : 0);
    if (autre_->text() != etat_.motifAutre) autre_->setText(etat_.motifAutre);
    if (autreEtroit_->text() != etat_.motifAutre) autreEtroit_->setText(etat_.motifAutre);
    synchro_ = false;
    // The free-text fields are shown for "Autre" alone. Hiding them does not erase motifAutre, so
    // the text is there again if the user comes back to that reason.
    const bool autre = etat_.motif == RetraitEtat::kAutre;
    autre_->setVisible(autre);
    autreEtroit_->setVisible(autre);
    options_->setVisible(etat_.afficherOptions);
    plusOptions_->setText(QStringLiteral("Plus d'options ") +
                          (etat_.afficherOptions ? QStringLiteral("▲") : QStringLiteral("▼")));
    rechercheEtroit_->setVisible(etat_.afficherRecherche);
}

// Rebuilds the rows from the basket. Both lists are emptied but only that of the current layout is
// filled. The row buttons capture their index in the basket, so any insertion or removal must be
// followed by this method, or a button would act on another line.
void RetraitDefectueuxScreen::afficherPanier() {
    viderLignes(lignes_);
    viderLignes(lignesEtroit_);
    const bool mag = etat_.magasinActif();
    const QList<LignePanierRetrait>& panier = etat_.panier();
    for (int i = 0; i < panier.size(); ++i) {
        const LignePanierRetrait& l = panier.at(i);
        if (!etroit_) {
            auto* ligne = new QFrame(lignes_->parentWidget() ? lignes_->parentWidget() : this);
            ligne->setObjectName(QStringLiteral("lignePanierOperation"));
            auto* h = new QHBoxLayout(ligne);
            h->setContentsMargins(8, 6, 8, 6);
            auto* nom = etiquette(l.produit.nom, ligne, 14, 600);
            nom->setWordWrap(true);
            h->addWidget(nom, 1);
            auto* origine = etiquette(origineTexte(l.depuisMagasin), ligne, 12, 600);
            origine->setFixedWidth(90);
            apparence::ton(origine, l.depuisMagasin ? apparence::Ton::avertissement : apparence::Ton::accent);
            origine->setVisible(mag);
            h->addWidget(origine);
            auto* motif = etiquette(l.motif, ligne, 12);
            motif->setFixedWidth(150);
            motif->setWordWrap(true);
            h->addWidget(motif);
            auto* qte = etiquette(fmtQ(l.quantite), ligne, 13, 700);
            qte->setFixedWidth(60);
            h->addWidget(qte);
            auto* valeur = etiquette(Formatters::nombreFcfa(RetraitEtat::valeur(l)), ligne, 13);
            valeur->setFixedWidth(110);
            h->addWidget(valeur);
            auto* suppr = new QToolButton(ligne);
            suppr->setObjectName(QStringLiteral("supprimerLigne"));
            suppr->setToolTip(QStringLiteral("Supprimer"));
            suppr->setIcon(icones::icone(icones::corbeille, stockdelegues::kRouge));
            suppr->setFixedWidth(32);
            // The state changes at once, but the redraw waits for the next turn of the event loop,
            // because it removes the row that holds the button still handling its click. With this
            // as context, the timer does nothing if the screen is destroyed first. The products
            // are redrawn as well, since the tile may lose its basket mark.
            connect(suppr, &QToolButton::clicked, this, [this, i] {
                etat_.supprimer(i);
                QTimer::singleShot(0, this, [this] {
                    afficherPanier();
                    afficherProduits();
                });
            });
            h->addWidget(suppr);
            lignes_->addWidget(ligne);
        } else {
            auto* ligne = new QFrame(lignesEtroit_->parentWidget() ? lignesEtroit_->parentWidget() : this);
            ligne->setObjectName(QStringLiteral("lignePanierOperation"));
            auto* g = new QGridLayout(ligne);
            g->setContentsMargins(8, 4, 8, 4);
            auto* nom = etiquette(l.produit.nom, ligne, 13, 600);
            nom->setWordWrap(true);
            g->addWidget(nom, 0, 0);
            auto* qh = new QHBoxLayout();
            auto* moins = new QToolButton(ligne);
            moins->setObjectName(QStringLiteral("moinsLigne"));
            moins->setText(QStringLiteral("−"));
            auto* qte = etiquette(fmtQ(l.quantite), ligne, 14, 700);
            qte->setMinimumWidth(36);
            qte->setAlignment(Qt::AlignCenter);
            auto* plus = new QToolButton(ligne);
            plus->setObjectName(QStringLiteral("plusLigne"));
            plus->setText(QStringLiteral("+"));
            qh->addWidget(moins);
            qh->addWidget(qte);
            qh->addWidget(plus);
            g->addLayout(qh, 0, 1);
            // The origin is left out when there is no store, as every line would then come from
            // the shop; reason and value follow in either case.
            QStringList details;
            if (mag) details << origineTexte(l.depuisMagasin);
            details << l.motif << Formatters::nombreFcfa(RetraitEtat::valeur(l));
            auto* bas = etiquette(details.join(QStringLiteral(" · ")), ligne, 12);
            apparence::ton(bas, apparence::Ton::secondaire);
            g->addWidget(bas, 1, 0, 1, 2);
            g->setColumnStretch(0, 1);
            // Copied because l refers to an element of the basket, which may be changed or gone
            // when a button is clicked. Each click sets an absolute quantity from the one
            // displayed: from 3, the buttons ask for 2 or 4, and the rebuilt row then captures the
            // new figure.
            const Quantite q = l.quantite;
            for (auto [bouton, delta] : {std::pair{moins, -1}, std::pair{plus, 1}})
                connect(bouton, &QToolButton::clicked, this, [this, i, q, delta] {
                    etat_.setQtePanier(i, q + Quantite::entiere(delta));
                    QTimer::singleShot(0, this, [this] {
                        afficherPanier();
                        afficherProduits();
                    });
                });
            lignesEtroit_->addWidget(ligne);
        }
    }
    // The placeholders and headers of both pages are set whatever the layout, as they are not
    // rebuilt with the rows.
    panierVide_->setVisible(panier.isEmpty());
    panierVideEtroit_->setVisible(panier.isEmpty());
    entetesPanier_->setVisible(!panier.isEmpty());
    entetePanierEtroit_->setText(etat_.enteteMobile());
    entetePanierEtroit_->setVisible(!panier.isEmpty());
    afficherPied();
}

// Kept apart from afficherPanier() so that _valider() can have the button follow enCours during a
// submission without rebuilding the basket rows.
void RetraitDefectueuxScreen::afficherPied() {
    piedCompte_->setText(etat_.piedCompte());
    piedValeur_->setText(etat_.piedValeur());
    piedValeur_->setVisible(!etat_.panier().isEmpty());
    envoi_.montrer(etat_.panier().isEmpty(), etat_.enCours);
}

// Common end of the operations that return a Reponse. The display is brought up to date before the
// focus moves, because the redraw may change what is visible, and the warning comes last so that
// it appears over the new state.
void RetraitDefectueuxScreen::suivre(const Reponse& r) {
    afficherSaisie();
    afficherProduits();
    afficherPanier();
    QLineEdit* cb = champCodeBarre();
    // The scan field is hidden when the barcode setting is off or its page is not shown; the focus
    // then stays where it is.
    if (r.focus == Focus::codeBarre && cb->isVisible()) cb->setFocus();
    // The quantity field is on the wide page alone. Its content is selected so that typing
    // replaces the quantity instead of adding digits to it: typing 5 over "1" gives 5, not 15.
    if (r.focus == Focus::quantite && !etroit_) {
        quantite_->setFocus();
        quantite_->selectAll();
    }
    if (r.alerte) stockdialogues::dialogAvertissement(this, r.alerte->titre, r.alerte->message);
}

// Choosing a product adds nothing to the basket. It prepares the quick entry and puts the cursor
// on the quantity, the next thing to fill in before "Ajouter".
void RetraitDefectueuxScreen::_selectionnerProduit(qint64 produitId) {
    etat_.selectionner(produitId);
    afficherSaisie();
    afficherProduits();
    quantite_->setFocus();
    quantite_->selectAll();
}

void RetraitDefectueuxScreen::_ajouterLigne() { suivre(etat_.ajouterLigne()); }

// Meeting point of the three ways to enter a code: the scan field of each page and the camera.
void RetraitDefectueuxScreen::_rechercherParCodeBarre(const QString& code) {
    // The narrow layout has no quick entry: a recognised scan there adds one unit at once.
    if (etroit_ && !etat_.modeDirect) {
        // This branch does its own lookup instead of going through scanner(). A blank code is
        // ignored without a message; an unknown one produces a warning and puts the focus back in
        // the scan field; a known one goes into the basket at once.
        const QString c = code.trimmed();
        if (c.isEmpty()) return;
        const StockProduit* p = operationsstock::parCodeBarre(etat_.produits(), c);
        if (!p) return suivre({operationsstock::produitIntrouvable(c), Focus::codeBarre});
        Reponse r = etat_.ajouterDirect(p->id);
        return suivre(r);
    }
    // The wide layout, and the narrow one in direct mode, leave the decision to the state, which
    // receives the code as entered, not trimmed.
    suivre(etat_.scanner(code));
}

// The true tells the state that the unit comes from a tile tap and not from a scan.
void RetraitDefectueuxScreen::_ajouterDirectPanier(qint64 produitId) { suivre(etat_.ajouterDirect(produitId, true)); }

// The code arrives in a callback that may run after this screen is closed, hence the QPointer. An
// empty optional means no code was read and is ignored.
void RetraitDefectueuxScreen::_scannerCodeBarre() {
    QrScannerScreen::ouvrirSimple(this, QStringLiteral("Scanner un code-barre"),
                                  QStringLiteral("Visez le code-barre du produit"),
                                  [g = QPointer<RetraitDefectueuxScreen>(this)](std::optional<QString> code) {
                                      if (g && code) g->_rechercherParCodeBarre(*code);
                                  });
}

// The field for the free text is made visible by afficherSaisie() before it is given the focus, so
// the user can type the reason straight away.
void RetraitDefectueuxScreen::definirMotif(const QString& motif) {
    etat_.motif = motif;
    afficherSaisie();
    if (motif == RetraitEtat::kAutre) champAutre()->setFocus();
}

// Without a store the origin is forced back to the shop, so a line cannot be marked as coming from
// a store through this method.
void RetraitDefectueuxScreen::definirDepuisMagasin(bool magasin) {
    etat_.depuisMagasin = magasin && etat_.magasinActif();
    afficherSaisie();
}

void RetraitDefectueuxScreen::basculerOptions() {
    etat_.afficherOptions = !etat_.afficherOptions;
    afficherSaisie();
}

// Can be called by the check box or from code. In the second case setChecked() emits toggled and
// re-enters this method once; the box then agrees, so it stops there.
void RetraitDefectueuxScreen::basculerRecherche(bool oui) {
    etat_.afficherRecherche = oui;
    if (basculeRecherche_->isChecked() != oui) basculeRecherche_->setChecked(oui);
    // Clearing goes through textChanged, which empties etat_.recherche and redraws the products.
    // Without it, a filter the user can no longer see would go on hiding products.
    if (!oui) rechercheEtroit_->clear();
    afficherSaisie();
    if (oui) rechercheEtroit_->setFocus();
}

void RetraitDefectueuxScreen::_choisirDate() {
    operationsstock::choisirJourOperation(this, QStringLiteral("Date du retrait"), etat_.dateRetrait.date(), horloge_,
                                          [g = QPointer<RetraitDefectueuxScreen>(this)](QDate j) {
                                              if (!g) return;
                                              // Only the day is replaced; the time of day is kept.
                                              // A withdrawal opened at 14:30 and moved to the 9th
                                              // is dated the 9th at 14:30. The full refresh then
                                              // updates the date button of both pages.
                                              g->etat_.dateRetrait.setDate(j);
                                              g->rafraichir();
                                          });
}

// Hands the submission to envoyerPanier() with three functions: one to refresh the footer, one to
// do the work, one to receive the result.
void RetraitDefectueuxScreen::_valider() {
    operationsstock::envoyerPanier(
        this, etat_, [this] { afficherPied(); },
        [svc = service_, jour = etat_.jourEnvoye(), lignes = etat_.lignesService()]() mutable {
            return svc.validerRetraitDefectueux(jour, lignes);
        },
        [this](const tache::Issue<std::monostate>& r) {
            if (r.ok()) {
                // Nothing uses the screen after this call, so the callback is free to get rid of
                // it. On failure the basket is not touched here, and the lines are still there for
                // another try.
                if (fermer_) fermer_(true);
                return;
            }
            stockdialogues::dialogAvertissement(this, QStringLiteral("Erreur"),
                                                QStringLiteral("Erreur lors du retrait"));
        });
}

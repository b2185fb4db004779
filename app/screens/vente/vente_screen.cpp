/*
 * Shows a sales till as one widget and fits it to its width and to two modes, a product list and a
 * product grid. Clicks and typing go to the VenteEtat object; its change signal comes back to
 * rafraichir, which picks the page (waiting, register required or till) and writes the state into
 * the widgets. The till is built at most once, by construireCaisse, so code that can run earlier
 * tests for it first. A single footer and a single compact basket serve both modes: the disposer
 * methods move them between layouts, steered by piedEnGrille_, large_ and grilleLarge_. A focus
 * request that comes too early waits in focusEnAttente_.
 */
#include "screens/vente/vente_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/premiere_peinture.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/pages_partagees.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/session_shell.h"
#include "screens/vente/actions_vente.h"
#include "screens/vente/entete_vente.h"
#include "screens/vente/grille_produits.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/panier/produits_caisse_model.h"
#include "screens/vente/scan_clavier.h"
#include "screens/vente/suites_vente.h"
#include "screens/shared/panier/vente_delegues.h"
#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A separator one pixel thick: the orientation gives the direction of the line, so a horizontal
// one has its height fixed and keeps its width free.
QFrame* regle(Qt::Orientation o, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("regleVente"));
    if (o == Qt::Horizontal)
        f->setFixedHeight(1);
    else
        f->setFixedWidth(1);
    return f;
}

// The "role" property is set only when a role is given; without one the label carries no such
// property at all.
QLabel* label(const QString& texte, QWidget* parent, const char* role = nullptr) {
    auto* l = new QLabel(texte, parent);
    if (role) l->setProperty("role", QString::fromLatin1(role));
    return l;
}

// The numeric fields of the till: digits, ".", "," and the space.
QLineEdit* champNumerique(const QString& indice, QWidget* parent, Qt::Alignment a = Qt::AlignRight | Qt::AlignVCenter) {
    auto* e = new QLineEdit(parent);
    e->setPlaceholderText(indice);
    e->setAlignment(a);
    e->setProperty("compact", true);
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The pattern limits the characters, not their order: "1.2,3" passes, so whoever receives the
    // text must still parse it. An empty field is acceptable too, which means that Enter in it
    // still emits returnPressed. The validator belongs to the field and goes with it.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9., ]*")), e));
    return e;
}

// Writing a text that is already there would move the cursor of someone typing, hence the
// comparison. It also ends the exchange between the two search fields, which copy each other. A
// null field is skipped because one search field is built before the other.
void definirTexte(QLineEdit* e, const QString& t) {
    if (e && e->text() != t) e->setText(t);
}

// Takes every item out and deletes it, nested layouts included. The widgets themselves survive,
// keep their parent and stay visible or hidden as they were, so each arrangement method must
// place, show and hide them again.
void viderLayout(QLayout* l) {
    while (QLayoutItem* it = l->takeAt(0)) {
        if (QLayout* sous = it->layout()) viderLayout(sous);
        delete it;
    }
}

}  // namespace

// ---- Construction ----

VenteScreen::VenteScreen(DatabaseService* db, const SessionUtilisateur* session,
                         std::shared_ptr<PeripheriquesVente> peripheriques, const Horloge& horloge, QWidget* parent,
                         OuverturesCaisse ouvertures)
    : QWidget(parent),
      etat_(new VenteEtat(db, session, std::move(peripheriques), horloge, this)),
      ouvertures_(std::move(ouvertures)) {
    // First, because rafraichir works on the page stack made here; the signals are connected next,
    // so that nothing initState emits is missed.
    construire();
    connect(etat_, &VenteEtat::change, this, &VenteScreen::rafraichir);
    connect(etat_, &VenteEtat::message, this, &VenteScreen::afficherMessage);
    // After the next frame, so that the field exists and is shown.
    connect(etat_, &VenteEtat::focusDemande, this,
            [this](VenteEtat::Champ c) { QTimer::singleShot(0, this, [this, c] { donnerFocus(c); }); });
    suitesvente::brancher(this);
    // The refresh that follows sets the right page even if no change signal came out of this call.
    etat_->initState();
    rafraichir();
    // A cashier's till is built once the page's first frame is shown, while its data loads; a user without
    // a register gets it only if one is given to them.
    if (session && session->caisseId())
        premierepeinture::apres(this, this, [this] {
            // Does nothing if a refresh has already built the till in the meantime; the refresh
            // after it shows the till as soon as the loading is over.
            construireCaisse();
            rafraichir();
            // Once the till is drawn, before any sale.
            premierepeinture::apres(caisse_, this, [this] { suitesvente::preparerPaiement(this); });
        });
}

VenteScreen::~VenteScreen() = default;

// Up to 1150 the column is 350 wide. Beyond that, the excess is taken as a percentage of 1150,
// less 15 points, and the column grows by what remains. At 1300 the excess is about 13 %, so it is
// still 350; at 1600 it is 39.13 %, less 15 gives 24.13 %, hence 434.
int VenteScreen::largeurProduits(int largeurEcran) {
    const double e = std::max(0, largeurEcran - 1150);
    const double p = std::max(0.0, e / 1150.0 * 100.0 - 15.0);
    return int(std::lround(350.0 * (1.0 + p / 100.0)));
}

int VenteScreen::largeurColonneProduits() const { return largeurProduits(width()); }

// Reads the page from the stack itself, so there is no second copy to keep in step. Before the
// till is built caisse_ is null and cannot match, as the stack has a current page from construire
// on.
VenteScreen::Page VenteScreen::page() const {
    if (pages_->currentWidget() == caisse_) return Page::caisse;
    if (pages_->currentWidget() == caisseRequise_) return Page::caisseRequise;
    return Page::chargement;
}

// Makes the two light pages alone; the till joins the stack later, in construireCaisse.
void VenteScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    v->addWidget(pages_);

    auto* attente = new QWidget(pages_);
    auto* va = new QVBoxLayout(attente);
    indicateur_ = new Indicateur(36, {}, attente);
    va->addWidget(indicateur_, 0, Qt::AlignCenter);
    // Added first, so it is both the page shown at the start and index 0, under which rafraichir
    // looks it up.
    pages_->addWidget(attente);

    // Without a session the view is built as for a user who lacks the right. The right is read
    // once, here.
    const SessionUtilisateur* session = etat_->session();
    caisseRequise_ =
        new CaisseRequiseView(session && session->hasSousAccess(codeDroit(Droit::modifierUtilisateur)), pages_);
    pages_->addWidget(caisseRequise_);
}

// The order of the calls matters: each part uses pointers set by the ones before it. The title
// needs actions_, the product column needs corps_ as its parent, and the grid arranges the search
// field made with the title. Later calls return at once, so any path may ask for the till.
void VenteScreen::construireCaisse() {
    if (caisse_) return;
    caisse_ = new QWidget(pages_);
    caisse_->setObjectName(QStringLiteral("caisseVente"));
    caisse_->setAttribute(Qt::WA_StyledBackground);
    // Before the title, the headers and the product column, which connect their buttons to it or
    // receive it.
    actions_ = new ActionsVente(etat_, this, ouvertures_);
    auto* vc = new QVBoxLayout(caisse_);
    vc->setContentsMargins(0, 0, 0, 0);
    vc->setSpacing(0);
    vc->addWidget(construireTitre());
    vc->addWidget(regle(Qt::Horizontal, caisse_));
    corpsModes_ = new QStackedWidget(caisse_);
    vc->addWidget(corpsModes_, 1);

    auto* liste = new QWidget(corpsModes_);
    auto* vl = new QVBoxLayout(liste);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->setSpacing(0);
    vl->addWidget(construireEntete());
    vl->addWidget(regle(Qt::Horizontal, liste));
    corps_ = new QWidget(liste);
    // The width that decides between the wide and the folded form is the body's own, so its
    // resizes are watched in eventFilter.
    corps_->installEventFilter(this);
    corpsLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, corps_);
    corpsLayout_->setContentsMargins(0, 0, 0, 0);
    corpsLayout_->setSpacing(0);
    vl->addWidget(corps_, 1);

    // These parts are made here but not placed: disposerCorps decides which of them enter the
    // body. The right column goes with the wide form, the compact basket with the folded one.
    colonneProduits_ = construireListeProduits();
    regleCorps_ = regle(Qt::Vertical, corps_);
    colonneDroite_ = new QWidget(corps_);
    auto* vd = new QVBoxLayout(colonneDroite_);
    vd->setContentsMargins(0, 0, 0, 0);
    vd->setSpacing(0);
    vd->addWidget(construireSaisieRapide());
    vd->addWidget(regle(Qt::Horizontal, colonneDroite_));
    vd->addWidget(construirePanier(), 1);
    pied_ = construirePied();
    vd->addWidget(pied_);
    panierCompact_ = construirePanierCompact();
    // Index 0 is the list and index 1 the grid; rafraichir and placerPied count on that order.
    corpsModes_->addWidget(liste);

    corpsModes_->addWidget(construireModeGrille());
    pages_->addWidget(caisse_);
    // The layout is still empty, so this call goes through the whole arrangement, whatever large_
    // holds.
    disposerCorps();
    // What the screen has beyond 1150, never less than zero; resizeEvent keeps it up to date with
    // the same formula.
    entete_->definirSurplus(std::max(0, width() - 1150));

    // A scan typed while another field of the till has the focus still reaches the basket.
    auto* scan = new ScanClavier([this](const QString& c) { return etat_->codeScanConnu(c); },
                                 [this](const QString& c) { etat_->scannerCode(c); }, this);
    // Has to come after every construire call, since the list reads fields of both headers and of
    // the quick entry. The bar-code field is not among them. A new input field of the till must be
    // added here if a scan typed into it is to be noticed.
    for (QLineEdit* c : {recherche_, rechercheGrille_, qte_, prix_, remisePct_, remiseFcfa_, entete_->champNomClient(),
                         entete_->champTelClient(), entete_->champRechercheClient(), panneauGrille_->champNomClient(),
                         panneauGrille_->champTelClient(), panneauGrille_->champRechercheClient()})
        scan->surveiller(c);
}

// The title strip is common to both modes. The stretches on either side keep the title in the
// middle of the room left between the grid's tools and the view button.
QWidget* VenteScreen::construireTitre() {
    auto* w = new QWidget(caisse_);
    w->setObjectName(QStringLiteral("titreVente"));
    w->setAttribute(Qt::WA_StyledBackground);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(16, 6, 8, 6);
    // Grid mode puts its products-of-the-day button and its search field at the left.
    barreGrille_ = new QWidget(w);
    auto* hg = new QHBoxLayout(barreGrille_);
    hg->setContentsMargins(0, 0, 0, 0);
    hg->setSpacing(8);
    produitsJour_ = new QPushButton(icones::icone(icones::listeControle, [] { return AppTheme::courant().texte; }),
                                    QStringLiteral("Produits du jour"), barreGrille_);
    produitsJour_->setObjectName(QStringLiteral("produitsJourGrille"));
    produitsJour_->setProperty("variante", QStringLiteral("contour"));
    connect(produitsJour_, &QPushButton::clicked, actions_, &ActionsVente::_dialogProduitsDuJour);
    hg->addWidget(produitsJour_);
    rechercheGrille_ = new QLineEdit(barreGrille_);
    rechercheGrille_->setObjectName(QStringLiteral("rechercheGrille"));
    rechercheGrille_->setPlaceholderText(QStringLiteral("Rechercher produits"));
    rechercheGrille_->setProperty("compact", true);
    rechercheGrille_->setFixedWidth(170);
    // One search for both modes: what is typed in one field shows in the other.
    connect(rechercheGrille_, &QLineEdit::textChanged, etat_, [this](const QString& t) {
        // Writing the other field makes it emit textChanged in turn, with the same text.
        // definirTexte then finds both fields equal and writes nothing more, which ends the
        // exchange.
        if (t != etat_->recherche()) etat_->definirRecherche(t);
        // The list's field does not exist yet when this strip is built; definirTexte accepts that.
        definirTexte(recherche_, t);
    });
    hg->addWidget(rechercheGrille_);
    // Hidden until a refresh finds the grid mode on.
    barreGrille_->hide();
    h->addWidget(barreGrille_);
    // 40 while there is room; a narrow grid body takes it back for the search field.
    h->addSpacerItem(new QSpacerItem(40, 0, QSizePolicy::Maximum, QSizePolicy::Minimum));
    h->addStretch();
    titre_ = label(QString(), w);
    apparence::texte(titre_, 17, 700);
    h->addWidget(titre_);
    h->addStretch();
    vue_ = new QToolButton(w);
    vue_->setProperty("variante", QStringLiteral("icone"));
    // No icon yet: the first refresh gives it, together with the tooltip, according to the mode.
    vue_->setIconSize({22, 22});
    connect(vue_, &QToolButton::clicked, etat_, &VenteEtat::basculerModeGrille);
    h->addWidget(vue_);
    return w;
}

// The flag tells the two headers apart: false here for the list mode, true for the one in the
// grid's side panel. Both work on the same state and the same actions.
QWidget* VenteScreen::construireEntete() {
    entete_ = new EnteteVente(etat_, actions_, false, caisse_);
    return entete_;
}

// This accessor and the two after it return null as long as the till is not built, so callers must
// test the result.
QLineEdit* VenteScreen::champCodeBarre() const { return entete_ ? entete_->champCodeBarre() : nullptr; }
QCheckBox* VenteScreen::caseVenteEnLot() const { return entete_ ? entete_->caseVenteEnLot() : nullptr; }
QComboBox* VenteScreen::choixModePaiement() const { return entete_ ? entete_->choixModePaiement() : nullptr; }

// The column holds, from top to bottom, the products-of-the-day button, the search field, the
// sentence of a failed read and the table. Its width is not set here but in disposerCorps.
QWidget* VenteScreen::construireListeProduits() {
    auto* w = new QWidget(corps_);
    w->setObjectName(QStringLiteral("enteteVente"));
    w->setAttribute(Qt::WA_StyledBackground);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* jour = new QPushButton(icones::icone(icones::listeControle, [] { return AppTheme::courant().texte; }),
                                 QStringLiteral("Produits du jour"), w);
    jour->setObjectName(QStringLiteral("barreProduitsJour"));
    connect(jour, &QPushButton::clicked, actions_, &ActionsVente::_dialogProduitsDuJour);
    v->addWidget(jour);
    auto* cadre = new QWidget(w);
    auto* hc = new QHBoxLayout(cadre);
    hc->setContentsMargins(8, 8, 8, 6);
    recherche_ = new QLineEdit(cadre);
    recherche_->setObjectName(QStringLiteral("rechercheProduits"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher par nom…"));
    recherche_->setProperty("compact", true);
    recherche_->setClearButtonEnabled(true);
    recherche_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    // For the press that empties the field, handled in eventFilter.
    recherche_->installEventFilter(this);
    // textChanged also fires when rafraichir writes the field, so the state then gets back the
    // text it already holds.
    connect(recherche_, &QLineEdit::textChanged, etat_, [this](const QString& t) {
        etat_->definirRecherche(t);
        definirTexte(rechercheGrille_, t);
    });
    hc->addWidget(recherche_);
    v->addWidget(cadre);

    auto* pile = new QStackedWidget(w);
    tableProduits_ = new QTableView(pile);
    tableProduits_->setObjectName(QStringLiteral("tableVente"));
    tableProduits_->setModel(etat_->produitsModel());
    // A view does not own its delegate; having the table as parent is what frees it.
    tableProduits_->setItemDelegate(new ProduitsDelegue(tableProduits_));
    // No selection and no focus: a click picks a product without taking the keyboard away from the
    // entry fields.
    tableProduits_->setSelectionMode(QAbstractItemView::NoSelection);
    tableProduits_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableProduits_->setAlternatingRowColors(true);
    tableProduits_->setShowGrid(false);
    tableProduits_->setFocusPolicy(Qt::NoFocus);
    tableProduits_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableProduits_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableProduits_->verticalHeader()->hide();
    tableProduits_->verticalHeader()->setDefaultSectionSize(34);
    tableProduits_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* hh = tableProduits_->horizontalHeader();
    hh->setFixedHeight(30);
    // The general mode comes first, then the exception for the name column; in the other order the
    // first call would undo the second. The model must already be set, because the header has no
    // sections without it.
    hh->setSectionResizeMode(QHeaderView::Fixed);
    hh->setSectionResizeMode(ProduitsCaisseModel::designation, QHeaderView::Stretch);
    hh->resizeSection(ProduitsCaisseModel::prix, 80);
    hh->resizeSection(ProduitsCaisseModel::stock, 60);
    hh->resizeSection(ProduitsCaisseModel::reserve, 45);
    hh->setHighlightSections(false);
    connect(tableProduits_, &QTableView::clicked, etat_, [this](const QModelIndex& i) {
        // Rows that the model marks as grey do not react to a click.
        if (!i.isValid() || i.data(ProduitsCaisseModel::grisRole).toBool()) return;
        etat_->choisirProduit(etat_->produitsModel()->produitALaLigne(i.row()));
    });
    pile->addWidget(tableProduits_);
    aucunProduit_ = label(QStringLiteral("Aucun produit"), pile);
    aucunProduit_->setObjectName(QStringLiteral("vueVide"));
    aucunProduit_->setAlignment(Qt::AlignCenter);
    pile->addWidget(aucunProduit_);
    auto basculer = [this, pile] {
        // The cast gives both branches the same pointer type. An empty model shows the "no
        // product" label instead of an empty table.
        pile->setCurrentWidget(etat_->produitsModel()->rowCount() ? static_cast<QWidget*>(tableProduits_)
                                                                  : aucunProduit_);
    };
    // Follows model resets alone: if the model came to insert or remove rows without a reset, the
    // page shown could be out of date.
    connect(etat_->produitsModel(), &QAbstractItemModel::modelReset, pile, basculer);
    // Sets the page for the rows that are already there, before any reset.
    basculer();
    v->addWidget(suivreLectureProduits(w, pile), 0);
    v->addWidget(pile, 1);
    return w;
}

// The fields are made here and placed by disposerSaisie, in one row or stacked. The state computes
// the total and decides whether weighing is offered; rafraichir shows both.
QWidget* VenteScreen::construireSaisieRapide() {
    saisie_ = new QWidget(caisse_);
    saisie_->setObjectName(QStringLiteral("saisieVente"));
    saisie_->setAttribute(Qt::WA_StyledBackground);
    // Crossing the width of 700 changes the form of this strip, through eventFilter.
    saisie_->installEventFilter(this);
    saisieLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, saisie_);
    saisieLayout_->setContentsMargins(12, 12, 12, 12);
    saisieLayout_->setSpacing(8);
    produitChoisi_ = label(QString(), saisie_);
    produitChoisi_->setObjectName(QStringLiteral("produitChoisi"));
    produitChoisi_->setMinimumWidth(80);
    // The width wanted by the text is ignored, so a long product name is cut rather than pushing
    // the price and quantity fields aside.
    produitChoisi_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    prix_ = champNumerique(QStringLiteral("Prix U."), saisie_);
    prix_->setObjectName(QStringLiteral("prixSaisie"));
    auto* suffixe = new QAction(QStringLiteral("FCFA"), prix_);
    prix_->addAction(suffixe, QLineEdit::TrailingPosition);
    suffixe->setIcon(QIcon());
    // textEdited, unlike textChanged, fires for typing alone: rafraichir can write the field
    // without the value going back to the state as if it had been entered.
    connect(prix_, &QLineEdit::textEdited, etat_, &VenteEtat::saisirPrix);
    qte_ = champNumerique(QStringLiteral("Quantité"), saisie_, Qt::AlignCenter);
    qte_->setObjectName(QStringLiteral("qteSaisie"));
    connect(qte_, &QLineEdit::textEdited, etat_, &VenteEtat::saisirQuantite);
    // Enter in the quantity and the add button lead to the same call.
    connect(qte_, &QLineEdit::returnPressed, etat_, &VenteEtat::ajouterLigne);
    peser_ = new QPushButton(icones::icone(icones::etiquette, [] { return AppTheme::courant().texte; }),
                             QStringLiteral("Peser"), saisie_);
    peser_->setProperty("variante", QStringLiteral("contour"));
    connect(peser_, &QPushButton::clicked, etat_, &VenteEtat::peserProduit);
    totalSaisie_ = label(QStringLiteral("—"), saisie_);
    totalSaisie_->setObjectName(QStringLiteral("totalSaisie"));
    totalSaisie_->setAlignment(Qt::AlignCenter);
    ajouter_ = new QPushButton(icones::icone(icones::plus, RoleCouleur::surAccent), QStringLiteral("Ajouter"), saisie_);
    ajouter_->setProperty("variante", QStringLiteral("rempli"));
    connect(ajouter_, &QPushButton::clicked, etat_, &VenteEtat::ajouterLigne);
    // A row that gets a layout in the narrow form only; in the wide form it is empty and hidden.
    ligneChamps_ = new QWidget(saisie_);
    // Last, since it places every field made above.
    disposerSaisie();
    return saisie_;
}

// The basket table and the sentence for an empty basket share a stack: page 0 is the table, page 1
// the sentence, and rafraichir switches by these indexes.
QWidget* VenteScreen::construirePanier() {
    panierPile_ = new QStackedWidget(caisse_);
    tablePanier_ = new QTableView(panierPile_);
    tablePanier_->setObjectName(QStringLiteral("tableVente"));
    tablePanier_->setModel(etat_->modelePanier());
    delegue_ = new PanierDelegue(tablePanier_);
    // The delegate knows only the row: it reports what was done there, and the state changes the
    // basket. The change then comes back through the model and the change signal.
    delegue_->plus = [this](int l) { etat_->plusLigne(l); };
    // The two compact lists make the same call with true.
    delegue_->moins = [this](int l) { etat_->moinsLigne(l, false); };
    delegue_->supprimer = [this](int l) { etat_->supprimerLigne(l); };
    delegue_->saisie = [this](int l, const QString& t) { etat_->saisirQuantiteLigne(l, t); };
    delegue_->quitter = [this](int l, const QString& t) { etat_->quitterQuantiteLigne(l, t); };
    tablePanier_->setItemDelegate(delegue_);
    tablePanier_->installEventFilter(this);
    tablePanier_->setSelectionMode(QAbstractItemView::NoSelection);
    tablePanier_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed);
    tablePanier_->setShowGrid(false);
    tablePanier_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tablePanier_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tablePanier_->verticalHeader()->hide();
    tablePanier_->verticalHeader()->setDefaultSectionSize(44);
    tablePanier_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* hh = tablePanier_->horizontalHeader();
    hh->setFixedHeight(32);
    hh->setSectionResizeMode(QHeaderView::Fixed);
    // After the general mode, so that the name column alone takes the remaining width. The sizes
    // below are those of the full form; ajusterColonnesPanier replaces them in a narrow table.
    hh->setSectionResizeMode(PanierModel::designation, QHeaderView::Stretch);
    hh->resizeSection(PanierModel::conditionnement, 130);
    hh->resizeSection(PanierModel::prixU, 110);
    hh->resizeSection(PanierModel::quantite, 130);
    hh->resizeSection(PanierModel::montant, 120);
    hh->resizeSection(PanierModel::supprimer, 48);
    hh->setHighlightSections(false);
    // A tap in the middle of the stepper opens the line's quantity field.
    connect(tablePanier_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() != PanierModel::quantite) return;
        const QRect r = tablePanier_->visualRect(i);
        // The clicked signal carries the index but no position, so the cursor is read and brought
        // into the coordinates of the viewport, the ones visualRect uses.
        const QPoint pos = tablePanier_->viewport()->mapFromGlobal(QCursor::pos());
        // Inside the cell, only the middle zone opens the editor, so a press on the plus or minus
        // does not. If the cursor is no longer in the cell when the signal comes, the click is
        // taken as meant for the field.
        if (delegue_->zoneChamp(r).contains(pos) || !r.contains(pos)) tablePanier_->edit(i);
    });
    panierPile_->addWidget(tablePanier_);
    auto* vide = label(QStringLiteral("Panier vide — cliquer sur un produit pour commencer"), panierPile_);
    vide->setObjectName(QStringLiteral("vueVide"));
    vide->setAlignment(Qt::AlignCenter);
    panierPile_->addWidget(vide);
    return panierPile_;
}

// The basket for narrow screens: a title with the count, the lines, and a band of buttons. It
// stands under the products in the list mode and under the grid in the folded grid mode, moving
// from one body to the other.
QWidget* VenteScreen::construirePanierCompact() {
    auto* w = new QWidget(corps_);
    w->setObjectName(QStringLiteral("enteteVente"));
    w->setAttribute(Qt::WA_StyledBackground);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    titreCompact_ = label(QString(), w);
    titreCompact_->setObjectName(QStringLiteral("titreCompactVente"));
    apparence::texte(titreCompact_, 0, 700);
    v->addWidget(titreCompact_);
    v->addWidget(regle(Qt::Horizontal, w));
    compactPile_ = new QStackedWidget(w);
    listeCompacte_ = new QListView(compactPile_);
    listeCompacte_->setObjectName(QStringLiteral("listeVente"));
    // The same model as the basket table and the grid panel's list, so the three views show the
    // same lines without being synchronised by hand.
    listeCompacte_->setModel(etat_->modelePanier());
    // A list view shows a single column; the delegate draws the whole line from there.
    listeCompacte_->setModelColumn(PanierModel::designation);
    delegueCompact_ = new PanierMobileDelegue(listeCompacte_);
    delegueCompact_->plus = [this](int l) { etat_->plusLigne(l); };
    delegueCompact_->moins = [this](int l) { etat_->moinsLigne(l, true); };
    listeCompacte_->setItemDelegate(delegueCompact_);
    listeCompacte_->setSelectionMode(QAbstractItemView::NoSelection);
    listeCompacte_->setFocusPolicy(Qt::NoFocus);
    listeCompacte_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view measures one item and uses its height for all, so the delegate must give every line
    // the same height.
    listeCompacte_->setUniformItemSizes(true);
    compactPile_->addWidget(listeCompacte_);
    auto* vide = label(QStringLiteral("Panier vide — appuyer sur un produit"), compactPile_);
    vide->setObjectName(QStringLiteral("vueVide"));
    vide->setAlignment(Qt::AlignCenter);
    compactPile_->addWidget(vide);
    v->addWidget(compactPile_, 1);
    bandeBoutons_ = construireBoutons(w);
    bandeBoutons_->setObjectName(QStringLiteral("bandeBoutonsVente"));
    bandeBoutons_->setFixedHeight(54);
    // Last of the column: the totals footer goes in just above it.
    v->addWidget(bandeBoutons_);
    // Three strips of buttons carry the same object names, so the search has to start from this
    // strip and not from the screen.
    factureBande_ = bandeBoutons_->findChild<QPushButton*>(QStringLiteral("facture"));
    sansFactureBande_ = bandeBoutons_->findChild<QPushButton*>(QStringLiteral("sansFacture"));
    return w;
}

// Makes one strip with the two ways to close a sale. It is called for the footer, the compact
// basket and the grid's action column; callers find the buttons by object name and may turn the
// direction of the layout.
QWidget* VenteScreen::construireBoutons(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(8, 6, 8, 6);
    h->setSpacing(8);
    auto* f = new QPushButton(icones::icone(icones::recu, [] { return AppTheme::courant().texte; }),
                              QStringLiteral("Facture"), w);
    f->setObjectName(QStringLiteral("facture"));
    f->setProperty("variante", QStringLiteral("contour"));
    auto* s = new QPushButton(icones::icone(icones::caisse, RoleCouleur::surAccent), QStringLiteral("Sans facture"), w);
    s->setObjectName(QStringLiteral("sansFacture"));
    s->setProperty("variante", QStringLiteral("rempli"));
    for (QPushButton* b : {f, s}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        h->addWidget(b, 1);
    }
    // The function is looked up at the moment of the click, so it can be set after the strip is
    // built. While it is unset the click does nothing, and rafraichir keeps the button disabled.
    connect(f, &QPushButton::clicked, this, [this] {
        if (vendreSansEncaisser) vendreSansEncaisser();
    });
    connect(s, &QPushButton::clicked, this, [this] {
        if (ouvrirPaiementPuisEncaisser) ouvrirPaiementPuisEncaisser();
    });
    return w;
}

QWidget* VenteScreen::construirePied() {
    auto* w = new QWidget(caisse_);
    // Set before the end of the method: disposerPied, called below, already reads pied_.
    pied_ = w;
    w->setObjectName(QStringLiteral("piedVente"));
    w->setAttribute(Qt::WA_StyledBackground);
    // Lets eventFilter notice when the footer crosses 700.
    w->installEventFilter(this);
    piedLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, w);
    piedLayout_->setContentsMargins(14, 8, 14, 10);
    piedLayout_->setSpacing(12);

    totaux_ = new QWidget(w);
    auto* v = new QVBoxLayout(totaux_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    // Builds one row, the caption at the left and the value at the right. The value widgets are
    // created without a parent; the row adopts them here and frees them with itself.
    auto ligne = [this](const QString& libelle, QWidget* droite) {
        auto* l = new QWidget(totaux_);
        auto* h = new QHBoxLayout(l);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        h->addWidget(label(libelle, l, "secondaire"));
        h->addStretch();
        droite->setParent(l);
        h->addWidget(droite);
        return l;
    };
    totalProduits_ = new QLabel;
    apparence::texte(totalProduits_, 0, 600);
    // The rows for the products total, the discount and the credit are kept as members because
    // rafraichir shows and hides them; the row of the amount due is not touched again.
    ligneTotalProduits_ = ligne(QStringLiteral("Total produits"), totalProduits_);
    v->addWidget(ligneTotalProduits_);

    auto* champs = new QWidget;
    auto* hc = new QHBoxLayout(champs);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->setSpacing(6);
    remisePct_ = champNumerique(QStringLiteral("%"), champs);
    remisePct_->setObjectName(QStringLiteral("remisePct"));
    remisePct_->setFixedWidth(72);
    remisePct_->addAction(new QAction(QStringLiteral("%"), remisePct_), QLineEdit::TrailingPosition);
    remiseFcfa_ = champNumerique(QStringLiteral("FCFA"), champs);
    remiseFcfa_->setObjectName(QStringLiteral("remiseFcfa"));
    remiseFcfa_->setFixedWidth(110);
    // Typing alone reaches the state, as for the price, so the percentage and the amount can be
    // rewritten by a refresh without answering each other.
    connect(remisePct_, &QLineEdit::textEdited, etat_, &VenteEtat::saisirRemisePct);
    connect(remiseFcfa_, &QLineEdit::textEdited, etat_, &VenteEtat::saisirRemiseFcfa);
    hc->addWidget(remisePct_);
    hc->addWidget(remiseFcfa_);
    ligneRemise_ = ligne(QStringLiteral("Remise"), champs);
    v->addWidget(ligneRemise_);

    creditUtilise_ = new QLabel;
    creditUtilise_->setObjectName(QStringLiteral("creditUtilise"));
    ligneCredit_ = ligne(QStringLiteral("Solde compte utilisé"), creditUtilise_);
    v->addWidget(ligneCredit_);
    totalARegler_ = new QLabel;
    totalARegler_->setObjectName(QStringLiteral("totalARegler"));
    v->addWidget(ligne(QStringLiteral("Total à régler"), totalARegler_));

    boutons_ = construireBoutons(w);
    boutons_->setFixedHeight(84);
    facture_ = boutons_->findChild<QPushButton*>(QStringLiteral("facture"));
    sansFacture_ = boutons_->findChild<QPushButton*>(QStringLiteral("sansFacture"));
    disposerPied();
    return w;
}

// The sentence of a failed read of the products over `vue`, which gives way to it while no product was
// ever read; « Réessayer » reads them again.
QWidget* VenteScreen::suivreLectureProduits(QWidget* parent, QWidget* vue) {
    // Called once for the list and once for the grid: each view has its own sentence, both fed by
    // the same state.
    auto* echec =
        new listeperiode::EchecLecture(parent, QStringLiteral("les produits"), [this] { etat_->rafraichirStock(); });
    echec->setObjectName(QStringLiteral("echecLectureProduits"));
    auto suivre = [this, echec, vue] {
        // A failure that is present replaces the sentence; once there is none, the sentence is
        // hidden and masque is asked again.
        if (auto e = etat_->echecLectureProduits())
            echec->echoue(*e);
        else
            echec->hide();
        // What counts is the state's own products, not the rows of the filtered model: a search
        // without result must not be taken for a failed read.
        vue->setVisible(!echec->masque(etat_->produits().isEmpty()));
    };
    // Bound to the sentence, so the connection ends when that widget is destroyed.
    connect(etat_, &VenteEtat::change, echec, suivre);
    // A failure from before the till was built would otherwise wait for the next change to appear.
    suivre();
    return echec;
}

// Builds the parts of the grid mode: the grid, a side panel with header and basket, and a column
// of actions. They are placed by disposerGrille, side by side or folded; the footer comes in
// through placerPied.
QWidget* VenteScreen::construireModeGrille() {
    corpsGrille_ = new QWidget(corpsModes_);
    QWidget* w = corpsGrille_;
    w->installEventFilter(this);
    // The body takes the width it is given, whatever the side-by-side form would need: below that it
    // folds.
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grilleLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, w);
    grilleLayout_->setContentsMargins(0, 0, 0, 0);
    grilleLayout_->setSpacing(0);

    // The grid's column: a failed read of the products over the grid.
    pileGrille_ = new QWidget(w);
    auto* colonne = new QVBoxLayout(pileGrille_);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    auto* pile = new QStackedWidget(pileGrille_);
    colonne->addWidget(suivreLectureProduits(pileGrille_, pile));
    colonne->addWidget(pile, 1);
    grille_ = new GrilleProduits(etat_, pile);
    pile->addWidget(grille_);
    auto* aucun = label(QStringLiteral("Aucun produit"), pile);
    aucun->setObjectName(QStringLiteral("vueVide"));
    aucun->setAlignment(Qt::AlignCenter);
    pile->addWidget(aucun);
    auto basculer = [this, pile, aucun] {
        pile->setCurrentWidget(etat_->produitsModel()->rowCount() ? static_cast<QWidget*>(grille_) : aucun);
    };
    connect(etat_->produitsModel(), &QAbstractItemModel::modelReset, pile, basculer);
    basculer();
    // The two vertical rules stand between the three columns; the horizontal one replaces them in
    // the folded form.
    reglesGrille_[0] = regle(Qt::Vertical, w);
    reglesGrille_[1] = regle(Qt::Vertical, w);
    reglesGrille_[2] = regle(Qt::Horizontal, w);

    auto* panneau = new QWidget(w);
    panneauGrilleCol_ = panneau;
    panneau->setObjectName(QStringLiteral("enteteVente"));
    panneau->setAttribute(Qt::WA_StyledBackground);
    auto* vp = new QVBoxLayout(panneau);
    vp->setContentsMargins(0, 0, 0, 0);
    vp->setSpacing(0);
    panneauGrille_ = new EnteteVente(etat_, actions_, true, panneau);
    vp->addWidget(panneauGrille_);
    // Narrow, the side actions wait behind "Plus d'options", in a row of their own.
    actionsEtroites_ = new QWidget(panneau);
    actionsEtroites_->setObjectName(QStringLiteral("actionsGrilleEtroite"));
    auto* ha = new QHBoxLayout(actionsEtroites_);
    ha->setContentsMargins(8, 0, 8, 6);
    ha->setSpacing(6);
    BoutonsActionsVente be = BoutonsActionsVente::creer(actions_, actionsEtroites_);
    be.definirLibelles(BoutonsActionsVente::Libelles::compact);
    for (QPushButton* x : {be.nouvelAvoir, be.listeAvoirs, be.consigner, be.deconsigner, be.echanger}) ha->addWidget(x);
    actionsEtroites_->hide();
    vp->addWidget(actionsEtroites_);
    vp->addWidget(regle(Qt::Horizontal, panneau));
    listePanneau_ = new QListView(panneau);
    auto* liste = listePanneau_;
    liste->setObjectName(QStringLiteral("listeVente"));
    liste->setModel(etat_->modelePanier());
    liste->setModelColumn(PanierModel::designation);
    auto* delegue = new PanierMobileDelegue(liste);
    delegue->plus = [this](int l) { etat_->plusLigne(l); };
    delegue->moins = [this](int l) { etat_->moinsLigne(l, true); };
    liste->setItemDelegate(delegue);
    liste->setSelectionMode(QAbstractItemView::NoSelection);
    liste->setFocusPolicy(Qt::NoFocus);
    liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    vp->addWidget(liste, 1);
    // An empty place for the footer, which disposerGrille puts here when the grid mode is shown
    // wide.
    panneauPied_ = new QWidget(panneau);
    auto* vpp = new QVBoxLayout(panneauPied_);
    vpp->setContentsMargins(0, 0, 0, 0);
    vp->addWidget(panneauPied_);

    colonneActions_ = new QWidget(w);
    colonneActions_->setObjectName(QStringLiteral("enteteVente"));
    colonneActions_->setAttribute(Qt::WA_StyledBackground);
    // The fixed width is also the minimum width, which disposerGrille adds up to decide whether
    // three columns fit.
    colonneActions_->setFixedWidth(165);
    auto* va = new QVBoxLayout(colonneActions_);
    va->setContentsMargins(8, 10, 8, 10);
    va->setSpacing(6);
    const BoutonsActionsVente b = BoutonsActionsVente::creer(actions_, colonneActions_);
    for (QPushButton* x : {b.nouvelAvoir, b.listeAvoirs}) va->addWidget(x);
    va->addSpacing(24);
    for (QPushButton* x : {b.consigner, b.deconsigner, b.echanger}) va->addWidget(x);
    va->addStretch(1);
    // Both sets of buttons are captured by copy, so the local variables may disappear. The rights
    // are applied again at each change, to the wide column and to the narrow row alike.
    connect(etat_, &VenteEtat::change, colonneActions_, [this, b, be] {
        b.appliquerDroits(actions_);
        be.appliquerDroits(actions_);
        // In the wide form the side column already offers these actions, so the row stays hidden
        // whatever the option says.
        actionsEtroites_->setVisible(!grilleLarge_ && etat_->plusOptions());
        // The side panel's fields change with the sale mode, and with them the width it needs.
        disposerGrille();
    });
    QWidget* fin = construireBoutons(colonneActions_);
    // The strip is made horizontal; here it is turned so that the two buttons stand one above the
    // other.
    auto* hb = static_cast<QBoxLayout*>(fin->layout());
    hb->setDirection(QBoxLayout::TopToBottom);
    hb->setContentsMargins(0, 0, 0, 0);
    factureGrille_ = fin->findChild<QPushButton*>(QStringLiteral("facture"));
    sansFactureGrille_ = fin->findChild<QPushButton*>(QStringLiteral("sansFacture"));
    for (QPushButton* x : {factureGrille_, sansFactureGrille_}) x->setFixedHeight(60);
    va->addWidget(fin);
    // At the end, because it measures and places the three columns built above.
    disposerGrille(true);
    return w;
}

void VenteScreen::placerPied(bool grille) {
    // Before any arrangement: disposerCorps, disposerGrille and disposerPied read this flag to
    // know who holds the footer.
    piedEnGrille_ = grille;
    // The pages of a stack all count for its least width: the hidden list must not hold the grid back.
    corpsModes_->widget(0)->setSizePolicy(grille ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                                          QSizePolicy::Preferred);
    if (grille) {
        // Forced, because the width may be in the same class as before while the footer still has
        // to change place.
        disposerGrille(true);
        pied_->show();
    } else {
        // The list body lays itself out again and takes its footer back.
        viderLayout(corpsLayout_);
        // With its layout just emptied, disposerCorps cannot take its short way out and places
        // everything again, footer included.
        disposerCorps();
    }
    disposerPied();
}

// ---- Arrangements by width ----

int VenteScreen::largeurAvant(const QWidget* corps) const {
    // A body spans the screen's width: before its layout first places it, the body is arranged for
    // that width rather than for a widget's default size, and again only if it ends up otherwise.
    return corps->testAttribute(Qt::WA_Resized) ? corps->width() : width();
}

// Chooses between two columns, products beside the basket, and two rows, products over the compact
// basket. A repeated call in the same form only corrects the width of the product column.
void VenteScreen::disposerCorps() {
    // In grid mode the footer stands in the side panel; the list body waits until it is shown again.
    if (piedEnGrille_) return;
    const bool large = largeurAvant(corps_) >= 700;
    if (large == large_ && corpsLayout_->count() > 0) {
        // In the wide form the column still grows with the screen, so its width is set again even
        // when the form is the same.
        colonneProduits_->setFixedWidth(large ? largeurColonneProduits() : QWIDGETSIZE_MAX);
        // setFixedWidth also raised the minimum to the largest size; without this line the column
        // could not shrink to a narrow screen.
        if (!large) colonneProduits_->setMinimumWidth(0);
        return;
    }
    large_ = large;
    // The widgets are only taken out, not hidden; both branches below therefore show and hide them
    // explicitly.
    viderLayout(corpsLayout_);
    if (large) {
        corpsLayout_->setDirection(QBoxLayout::LeftToRight);
        colonneProduits_->setFixedWidth(largeurColonneProduits());
        corpsLayout_->addWidget(colonneProduits_);
        corpsLayout_->addWidget(regleCorps_);
        // Adding the footer takes it out of the layout it was in and puts it last, under the
        // basket, whichever body held it before.
        static_cast<QVBoxLayout*>(colonneDroite_->layout())->addWidget(pied_);
        corpsLayout_->addWidget(colonneDroite_, 1);
        regleCorps_->show();
        colonneDroite_->show();
        panierCompact_->hide();
    } else {
        corpsLayout_->setDirection(QBoxLayout::TopToBottom);
        colonneProduits_->setMinimumWidth(0);
        colonneProduits_->setMaximumWidth(QWIDGETSIZE_MAX);
        // 5 against 4 with the basket below: of a height of 900, roughly 500 go to the products
        // and 400 to the basket, as far as their least heights allow.
        corpsLayout_->addWidget(colonneProduits_, 5);
        piedDansPanierCompact();
        corpsLayout_->addWidget(panierCompact_, 4);
        regleCorps_->hide();
        colonneDroite_->hide();
        panierCompact_->show();
    }
    // The footer shows its buttons or not according to large_, which may just have changed.
    disposerPied();
}

void VenteScreen::piedDansPanierCompact() {
    auto* v = static_cast<QVBoxLayout*>(panierCompact_->layout());
    // Out first: the footer may already stand in this very layout, and the index would shift.
    v->removeWidget(pied_);
    // The title, the rule and the list are at 0, 1 and 2. With the footer still at 3, the band
    // would be at 4, and inserting at 4 once the footer had left 3 would put it under the band.
    // Taken out first, the band is at 3 and the footer lands there, above it.
    v->insertWidget(v->indexOf(bandeBoutons_), pied_);
}

void VenteScreen::disposerGrille(bool forcer) {
    // The grid, the side panel and the action column side by side from 700, and only while the three
    // columns hold at their least width (the account mode's client search needs more); below, the grid
    // over the list mode's compact basket, the panel's header above that basket.
    const int moindre = pileGrille_->minimumSizeHint().width() + panneauGrille_->minimumSizeHint().width() +
                        colonneActions_->minimumWidth() + 2;
    // With a grid needing 300, a panel needing 450, the column at 165 and two rules of one pixel,
    // the limit is 917 instead of 700: at 800 the body folds although it is over 700.
    const bool large = largeurAvant(corpsGrille_) >= std::max(700, moindre);
    // Called at each state change, so it leaves at once when the form stays the same. An empty
    // layout or a forced call goes through.
    if (large == grilleLarge_ && !forcer && grilleLayout_->count() > 0) return;
    grilleLarge_ = large;
    viderLayout(grilleLayout_);
    // The parts that exist for the side-by-side form alone; one loop shows them there, another
    // hides them when folded.
    QWidget* const largeSeulement[] = {reglesGrille_[0], reglesGrille_[1], listePanneau_, panneauPied_,
                                       colonneActions_};
    if (large) {
        grilleLayout_->setDirection(QBoxLayout::LeftToRight);
        rechercheGrille_->setFixedWidth(170);
        grilleLayout_->addWidget(pileGrille_, 4);
        grilleLayout_->addWidget(reglesGrille_[0]);
        grilleLayout_->addWidget(panneauGrilleCol_, 2);
        grilleLayout_->addWidget(reglesGrille_[1]);
        grilleLayout_->addWidget(colonneActions_);
        if (piedEnGrille_) {
            // Takes the footer out of the compact basket or the list body, wherever it stood.
            panneauPied_->layout()->addWidget(pied_);
            // Left over from the folded form, the basket would still be visible in this body
            // without belonging to its layout. If the list body holds it, it is left alone.
            if (panierCompact_->parent() == corpsGrille_) panierCompact_->hide();
        }
        reglesGrille_[2]->hide();
        actionsEtroites_->hide();
        for (QWidget* x : largeSeulement) x->show();
    } else {
        grilleLayout_->setDirection(QBoxLayout::TopToBottom);
        // The title strip's search field gives up width before the title does.
        rechercheGrille_->setMinimumWidth(90);
        // Undoes the fixed width of the wide form: the field may now vary between 90 and 170.
        rechercheGrille_->setMaximumWidth(170);
        grilleLayout_->addWidget(pileGrille_, 5);
        grilleLayout_->addWidget(reglesGrille_[2]);
        // Without a stretch factor: its basket list and its place for the footer are hidden below,
        // so the panel is reduced to its header.
        grilleLayout_->addWidget(panneauGrilleCol_);
        if (piedEnGrille_) {
            // The compact basket is the list body's while the list is shown.
            grilleLayout_->addWidget(panierCompact_, 4);
            // The compact basket brings its own buttons, so the footer only has to give it the
            // totals.
            piedDansPanierCompact();
            panierCompact_->show();
        }
        for (QWidget* x : largeSeulement) x->hide();
        reglesGrille_[2]->show();
        actionsEtroites_->setVisible(etat_->plusOptions());
    }
}

// One row from 700 on; below that the product name, the three fields, the weighing button and the
// add button are stacked.
void VenteScreen::disposerSaisie() {
    const bool large = saisie_->width() >= 700;
    if (large == saisieLarge_ && saisieLayout_->count() > 0) return;
    saisieLarge_ = large;
    viderLayout(saisieLayout_);
    // A widget accepts one layout only, so the old one must go before the narrow form makes
    // another. Deleting it leaves the fields alive, and deleting a null pointer does nothing.
    delete ligneChamps_->layout();
    for (QWidget* c :
         {static_cast<QWidget*>(prix_), static_cast<QWidget*>(qte_), static_cast<QWidget*>(totalSaisie_)}) {
        // Both limits are released because setFixedWidth sets both; otherwise the fields would
        // keep their wide-form widths when sharing a row.
        c->setMinimumWidth(0);
        c->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    if (large) {
        saisieLayout_->setDirection(QBoxLayout::LeftToRight);
        prix_->setFixedWidth(110);
        qte_->setFixedWidth(80);
        totalSaisie_->setFixedWidth(130);
        saisieLayout_->addWidget(produitChoisi_, 1);
        saisieLayout_->addWidget(prix_);
        saisieLayout_->addWidget(qte_);
        saisieLayout_->addWidget(peser_);
        saisieLayout_->addWidget(totalSaisie_);
        saisieLayout_->addWidget(ajouter_);
        ligneChamps_->hide();
        saisie_->setFixedHeight(60);
        saisieLayout_->setContentsMargins(12, 10, 12, 10);
    } else {
        saisieLayout_->setDirection(QBoxLayout::TopToBottom);
        auto* h = new QHBoxLayout(ligneChamps_);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        h->addWidget(prix_, 1);
        h->addWidget(qte_, 1);
        h->addWidget(totalSaisie_, 1);
        saisieLayout_->addWidget(produitChoisi_);
        saisieLayout_->addWidget(ligneChamps_);
        saisieLayout_->addWidget(peser_);
        saisieLayout_->addWidget(ajouter_);
        ligneChamps_->show();
        // The fixed height of 60 in the wide form holds the minimum and the maximum, so both have
        // to be freed for the stacked rows.
        saisie_->setMinimumHeight(0);
        saisie_->setMaximumHeight(QWIDGETSIZE_MAX);
        saisieLayout_->setContentsMargins(12, 8, 12, 8);
    }
}

// Lays the footer out again at each call, without a short way out, because the result depends on
// the place of the footer as well as on its width.
void VenteScreen::disposerPied() {
    // Beside the basket the buttons always stay with the totals (one above the other when the
    // footer is narrow); the compact basket has its own band.
    const bool large = pied_->width() >= 700;
    piedLarge_ = large;
    viderLayout(piedLayout_);
    auto* hb = static_cast<QBoxLayout*>(boutons_->layout());
    if (!large_ || piedEnGrille_) {
        piedLayout_->setDirection(QBoxLayout::TopToBottom);
        piedLayout_->addWidget(totaux_);
        // Out of the layout, the strip would still be drawn at its last position if it were not
        // hidden.
        boutons_->hide();
        return;
    }
    boutons_->show();
    piedLayout_->setDirection(QBoxLayout::LeftToRight);
    if (large) {
        hb->setDirection(QBoxLayout::LeftToRight);
        totaux_->setFixedWidth(320);
        // 92 high, of which the top margin set below takes 20: the buttons keep 72 and start lower
        // than the first line of totals.
        boutons_->setFixedSize(280, 72 + 20);
        hb->setContentsMargins(0, 20, 0, 0);
        piedLayout_->addWidget(totaux_);
        piedLayout_->addStretch(1);
        piedLayout_->addWidget(boutons_, 0, Qt::AlignTop);
    } else {
        hb->setDirection(QBoxLayout::TopToBottom);
        totaux_->setMinimumWidth(0);
        totaux_->setMaximumWidth(QWIDGETSIZE_MAX);
        // Stacked without margins and with the spacing of 8, the two buttons share 92 and get 46
        // each.
        boutons_->setFixedSize(170, 100);
        hb->setContentsMargins(0, 0, 0, 0);
        piedLayout_->addWidget(totaux_, 1);
        piedLayout_->addWidget(boutons_, 0, Qt::AlignVCenter);
    }
}

void VenteScreen::ajusterColonnesPanier() {
    // A table too narrow for every column takes the reduced form (no packaging column, amounts
    // without the currency, a smaller stepper) so that names and amounts stay readable.
    const bool reduit = tablePanier_->width() < 640;
    // The "dispose" property records that the columns were arranged once; without it the first
    // call would be skipped whenever the delegate already had the wanted form.
    if (reduit == delegue_->reduit && tablePanier_->property("dispose").toBool()) return;
    tablePanier_->setProperty("dispose", true);
    delegue_->reduit = reduit;
    // The delegate, the model and the header must change together, or the texts and the stepper
    // would not match the column widths.
    etat_->modelePanier()->definirColonnesReduites(reduit);
    tablePanier_->setColumnHidden(PanierModel::conditionnement, reduit);
    tablePanier_->verticalHeader()->setDefaultSectionSize(reduit ? 36 : 44);
    QHeaderView* hh = tablePanier_->horizontalHeader();
    // In full form the fixed columns take 538, which leaves about 102 for the name at 640. Reduced
    // they take 302, so a table of 500 still has about 198 for it.
    hh->resizeSection(PanierModel::prixU, reduit ? 80 : 110);
    hh->resizeSection(PanierModel::quantite, reduit ? 100 : 130);
    hh->resizeSection(PanierModel::montant, reduit ? 86 : 120);
    hh->resizeSection(PanierModel::supprimer, reduit ? 36 : 48);
}

// Used once the till page is shown. The body comes first, since it decides where the footer goes.
// The grid is not arranged here: it follows its own resizes, placerPied and the state changes.
void VenteScreen::disposerTout() {
    disposerCorps();
    disposerSaisie();
    disposerPied();
    ajusterColonnesPanier();
}

void VenteScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The screen can be resized while it still shows the waiting page, before any of the parts
    // below exist.
    if (!caisse_) return;
    entete_->definirSurplus(std::max(0, width() - 1150));
    // The width of the product column follows the screen, so it is corrected even if the form does
    // not change.
    disposerCorps();
}

void VenteScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A request made while the screen was hidden is kept by donnerFocus and tried again here, once
    // the show is complete.
    if (focusEnAttente_)
        QTimer::singleShot(0, this, [this] {
            // Tested again because the request may have been met between the event and this call.
            if (focusEnAttente_) donnerFocus(*focusEnAttente_);
        });
}

bool VenteScreen::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Resize) {
        if (o == corps_) disposerCorps();
        if (o == corpsGrille_) disposerGrille();
        if (o == saisie_) disposerSaisie();
        // The footer is arranged again only when it crosses 700, and after the current event:
        // changing its layout in the middle of its own resize would start another layout pass
        // inside the first.
        if (o == pied_ && (pied_->width() >= 700) != piedLarge_)
            QTimer::singleShot(0, this, [this] { disposerPied(); });
    }
    // A tap into the list's search field empties it.
    if (o == recherche_ && e->type() == QEvent::MouseButtonPress && !recherche_->text().isEmpty()) recherche_->clear();
    // The events are observed, not consumed: a press that empties the search field still places
    // the cursor in it.
    return QWidget::eventFilter(o, e);
}

// ---- Showing the state ----

void VenteScreen::rafraichir() {
    const VenteEtat& s = *etat_;
    const bool avecCaisse = !s.enChargement() && s.session() && s.session()->caisseId();
    // Also covers a user who receives a register later: the till is then built at the first
    // refresh that sees it.
    if (avecCaisse) construireCaisse();
    // Loading comes first, then the till for a session with a register; anything else, a missing
    // session included, leads to the page that asks for one.
    QWidget* voulue = s.enChargement() ? pages_->widget(0) : avecCaisse ? caisse_ : caisseRequise_;
    if (pages_->currentWidget() != voulue) {
        if (voulue == caisse_) {
            // The body of the mode shown, before the page shows: the hidden mode's parts are not
            // arranged at a width they are not shown in.
            corpsModes_->setCurrentIndex(s.modeGrille() ? 1 : 0);
            // Sets piedEnGrille_ as well, so the same test further down finds nothing left to do
            // on this pass.
            if (s.modeGrille() != piedEnGrille_) placerPied(s.modeGrille());
        }
        pages_->setCurrentWidget(voulue);
        // The till's parts get their real widths only once the page is shown.
        if (voulue == caisse_)
            QTimer::singleShot(0, this, [this] {
                // Deferred so that the widths read are those of the page once laid out; a focus
                // request that was waiting for the till can then be met.
                disposerTout();
                if (focusEnAttente_) donnerFocus(*focusEnAttente_);
            });
    }
    // Past this point the till is on screen, so its widgets exist; on the other pages they may
    // still be null.
    if (voulue != caisse_) return;

    titre_->setText(s.modeStandard() ? QStringLiteral("Vente — Standard") : QStringLiteral("Vente — Client à compte"));
    // A new icon lays the header out again: only when the mode changes.
    if (vue_->property("grille") != QVariant(s.modeGrille())) {
        // A new button has no such property, which differs from both modes, so the first refresh
        // sets the icon too.
        vue_->setProperty("grille", s.modeGrille());
        vue_->setIcon(
            icones::icone(s.modeGrille() ? icones::liste : icones::tableau, [] { return AppTheme::courant().texte; }));
        vue_->setToolTip(s.modeGrille() ? QStringLiteral("Vue normale") : QStringLiteral("Mode Grille"));
    }
    corpsModes_->setCurrentIndex(s.modeGrille() ? 1 : 0);

    entete_->rafraichir();
    panneauGrille_->rafraichir();
    barreGrille_->setVisible(s.modeGrille());
    // For a mode changed while the till is already shown; the footer moves only when the mode and
    // its place disagree.
    if (s.modeGrille() != piedEnGrille_) placerPied(s.modeGrille());
    definirTexte(recherche_, s.recherche());
    definirTexte(rechercheGrille_, s.recherche());
    tableProduits_->setColumnHidden(ProduitsCaisseModel::reserve, !s.colonneReserveActive());
    // The stock column gives up 5 when the reserve column of 45 appears, which eases the loss for
    // the names.
    tableProduits_->horizontalHeader()->resizeSection(ProduitsCaisseModel::stock, s.colonneReserveActive() ? 55 : 60);

    // Quick entry
    produitChoisi_->setText(s.panier().produitChoisi() ? s.panier().produitChoisi()->nom
                                                       : QStringLiteral("← Cliquer sur un produit"));
    if (produitChoisi_->property("choisi").toBool() != s.panier().produitChoisi().has_value()) {
        produitChoisi_->setProperty("choisi", s.panier().produitChoisi().has_value());
        // A style sheet does not look at a changed property by itself: the label has to be
        // polished again for its rules to apply.
        produitChoisi_->style()->unpolish(produitChoisi_);
        produitChoisi_->style()->polish(produitChoisi_);
    }
    // While someone types "12" the state holds the same text, so nothing is written and the cursor
    // stays where it is.
    definirTexte(prix_, s.panier().prix());
    definirTexte(qte_, s.panier().quantite());
    qte_->setPlaceholderText(s.libelleQuantite());
    peser_->setVisible(s.peserOffert());
    peser_->setEnabled(!s.peseeEnCours());
    peser_->setText(s.peseeEnCours() ? QStringLiteral("…") : QStringLiteral("Peser"));
    totalSaisie_->setText(s.totalSaisie());
    // Nothing can be added before a product is chosen.
    ajouter_->setEnabled(s.panier().produitChoisi().has_value());

    // Basket
    const bool vide = s.modelePanier()->estVide();
    // 1 is the sentence for an empty basket in both stacks, which were filled in the same order.
    panierPile_->setCurrentIndex(vide ? 1 : 0);
    compactPile_->setCurrentIndex(vide ? 1 : 0);
    titreCompact_->setText(QStringLiteral("Panier (%1)").arg(s.modelePanier()->taille()));

    // Footer
    const reglement::Reglement reglement = s.reglement();
    // The products total is worth a line of its own only if a discount or a credit can set it
    // apart from the amount due; otherwise the footer keeps that amount alone.
    const bool detail = s.remiseActivee() || reglement.creditUtilise > Montant();
    ligneTotalProduits_->setVisible(detail);
    totalProduits_->setText(texteMontant(s.totalBoisson(), StyleMontant::ecran));
    ligneRemise_->setVisible(s.remiseActivee());
    definirTexte(remisePct_, s.paiement().remisePct());
    definirTexte(remiseFcfa_, s.paiement().remiseFcfa());
    ligneCredit_->setVisible(reglement.creditUtilise > Montant());
    creditUtilise_->setText(QStringLiteral("- ") + texteMontant(reglement.creditUtilise, StyleMontant::ecran));
    totalARegler_->setText(texteMontant(reglement.du, StyleMontant::ecran));
    // Three conditions for each button: no operation of its kind under way, a basket with at least
    // one line, and a function to call. The first keeps a second click from starting the same sale
    // again.
    const bool facture = !s.vendreEnCours() && !vide && vendreSansEncaisser;
    const bool encaisser = !s.encaissementEnCours() && !vide && ouvrirPaiementPuisEncaisser;
    // The three strips get the same state, whichever is visible, so moving the footer or changing
    // the mode needs no update.
    for (QPushButton* b : {facture_, factureBande_, factureGrille_}) b->setEnabled(facture);
    for (QPushButton* b : {sansFacture_, sansFactureBande_, sansFactureGrille_}) b->setEnabled(encaisser);
}

// Any kind other than an error or a success is shown as information.
void VenteScreen::afficherMessage(const QString& texte, VenteEtat::GenreMessage genre) {
    if (genre == VenteEtat::GenreMessage::erreur)
        BarreMessage::erreur(this, texte);
    else if (genre == VenteEtat::GenreMessage::succes)
        BarreMessage::succes(this, texte);
    else
        BarreMessage::info(this, texte);
}

// Gives the focus to a field, or keeps the request if the field cannot take it yet. One request is
// kept: a newer one replaces it, and showEvent or rafraichir tries it again later.
void VenteScreen::donnerFocus(VenteEtat::Champ champ) {
    if (!caisse_) {
        focusEnAttente_ = champ;
        return;
    }
    // Anything that is neither the bar code nor the quantity goes to the search field of the mode
    // shown.
    QLineEdit* cible = champ == VenteEtat::Champ::codeBarre  ? entete_->champCodeBarre()
                       : champ == VenteEtat::Champ::quantite ? qte_
                       : etat_->modeGrille()                 ? rechercheGrille_
                                                             : recherche_;
    // isVisible is also false when a parent is hidden, so this covers a screen or a page that is
    // not displayed.
    if (!cible->isVisible()) {
        focusEnAttente_ = champ;
        return;
    }
    // Cleared once the target is visible, so that a later show does not pull the focus back to
    // this field.
    focusEnAttente_.reset();
    cible->setFocus(Qt::OtherFocusReason);
    // The whole quantity is selected so that typing replaces it: over a "1", pressing 5 gives 5
    // and not 15.
    if (cible == qte_) qte_->selectAll();
}

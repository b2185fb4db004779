/*
 * Shows the stocked products in a filterable table and turns clicks into model changes, callback
 * calls or background work. Rows, filters and selection live in one model; the tab keeps the
 * display switches, the callbacks and the hidden-column choices. Changes of data, filters,
 * selection, list columns or session end in rafraichir, which reads the model and the rights and
 * sets the widgets from them. Product edits leave through the OperationsStock callbacks, while
 * picture changes and the printed list run as background tasks whose results come back to the tab.
 * Menus, file choosers and callbacks can outlast the tab, so a QPointer is tested after them.
 */
#include "screens/stock/stock_actuel_tab.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "core/utils/redimensionner_image.h"
#include "platform/dates_stockage.h"
#include "platform/erreurs.h"
#include "platform/fichier_image.h"
#include "platform/journal.h"
#include "platform/plugins.h"
#include "screens/shared/session_shell.h"
#include "screens/stock/colonnes_dialogs.h"
#include "screens/shared/widgets/dialogues_stock.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "screens/stock/form_correction_stock.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/stock/stock_service.h"
#include "tolvane/pdf_printing.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QSaveFile>
#include <QScrollBar>
#include <QResizeEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using stockecran::ColonneListe;

namespace ongletstock {

// The plural starts at 2, as French wants: 0 gives "0 alerte", 1 gives "1 alerte" and 2 gives "2
// alertes". The word must be one that takes a plain s.
QString pluriel(int n, const QString& mot) {
    return QStringLiteral("%1 %2%3").arg(n).arg(mot, n >= 2 ? QStringLiteral("s") : QString());
}

const QString kEchecImage = QStringLiteral("Erreur lors de l'envoi de l'image.");

// The largest photo file read: a phone's photo, well beyond the small JPEG kept with the product.
constexpr qint64 kTaillePhotoMax = 20 * 1024 * 1024;

}  // namespace ongletstock

// The order of the steps matters: the model comes first because the selection bar connects its
// buttons to it and the table displays it, and the first rafraichir comes last because it touches
// the widgets built by the three construire methods. The database and the session are kept as
// plain pointers and may be null.
StockActuelTab::StockActuelTab(DatabaseService* db, const SessionShell* session, OperationsStock operations,
                               QWidget* parent, DialoguesSysteme& dialogues, const Horloge& horloge)
    : QWidget(parent),
      db_(db),
      session_(session),
      dialogues_(dialogues),
      horloge_(horloge),
      ops_(std::move(operations)) {
    setObjectName(QStringLiteral("StockActuelTab"));
    modele_ = new StockProduitsModel(this);
    // The context must know the model before construireTable hands it to the two delegates.
    contexte_.modele = modele_;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 8);
    v->setSpacing(8);
    construireBarreOutils();
    construireBarreSelection();

    construireTable();
    auto* ligneTable = new QHBoxLayout();
    ligneTable->setContentsMargins(0, 0, 0, 0);
    // With stretches of 1, 100 and 1 the table takes nearly the whole width until it meets the
    // maximum set by ajusterDesignation; the room left over is then shared by both sides and the
    // table stays centred.
    ligneTable->addStretch(1);
    ligneTable->addWidget(vue_, 100);
    ligneTable->addStretch(1);
    v->addLayout(ligneTable, 1);

    // Connects the delegates and the header, so it has to follow construireTable, which creates
    // them.
    brancherTable();

    // Ticks every 40 ms, about 25 redraws a second, while a picture is being sent or removed. It
    // is not started here: _choisirImage and _supprimerImage start it.
    anneaux_ = new QTimer(this);
    anneaux_->setInterval(40);
    connect(anneaux_, &QTimer::timeout, this, [this] {
        // The first tick that finds no busy picture stops the timer, so an idle tab costs no
        // redraws.
        if (!modele_->aDesImagesOccupees()) return anneaux_->stop();
        vue_->viewport()->update();
    });

    // Session changes redraw the rights.
    if (session_) connect(session_, &SessionShell::changed, this, &StockActuelTab::rafraichir, Qt::QueuedConnection);

    // Both choices are read before the first rafraichir, which already needs masquees_ to hide
    // columns.
    _chargerColonnesMasquees();
    _chargerColonnesPdfMasquees();
    rafraichir();
}

// The products' table, its header and delegates, with its sentence when it is empty.
void StockActuelTab::construireTable() {
    vue_ = new QTableView(this);
    vue_->setObjectName(QStringLiteral("tableStock"));
    entete_ = new EnteteStock(vue_);
    vue_->setHorizontalHeader(entete_);
    vue_->setModel(modele_);
    vue_->verticalHeader()->hide();
    // Fixed sections of one common height: rows cannot be dragged taller and their height does not
    // depend on their content.
    vue_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vue_->verticalHeader()->setDefaultSectionSize(stockdelegues::kHauteurLigne);
    vue_->setShowGrid(false);
    // Qt's own selection is switched off because the selected products are held by the model and
    // toggled through _toggleSelection.
    vue_->setSelectionMode(QAbstractItemView::NoSelection);
    vue_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without a focus policy, a click on a row does not take the keyboard away from the search
    // field.
    vue_->setFocusPolicy(Qt::NoFocus);
    vue_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    vue_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    vue_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    vue_->setWordWrap(false);
    // Makes mouse moves arrive with no button pressed, which any hover effect in the cells depends
    // on.
    vue_->setMouseTracking(true);
    vue_->setContextMenuPolicy(Qt::CustomContextMenu);
    vue_->setFrameShape(QFrame::NoFrame);
    // An empty catalogue, or a search that finds nothing, says so instead of a blank table.
    vide_ = new QLabel(vue_->viewport());
    vide_->setObjectName(QStringLiteral("stockVide"));
    vide_->setProperty("role", "secondaire");
    vide_->setAlignment(Qt::AlignCenter);
    vide_->setWordWrap(true);
    // The label covers the viewport, so mouse events have to pass through it to reach the table
    // below.
    vide_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A layout on the viewport itself keeps the sentence centred over the rows' area at any size.
    auto* couche = new QVBoxLayout(vue_->viewport());
    couche->addWidget(vide_);
    // Header sections exist once the model is set, so the widths are given after setModel. The
    // designation's width is a starting value that ajusterDesignation changes later.
    for (int c = 0; c < stockecran::kNbColonnesListe; ++c)
        entete_->resizeSection(c, stockecran::largeurColonne(ColonneListe(c)));
    delegueImage_ = new ImageProduitDelegate(contexte_, this);
    delegueLigne_ = new LigneStockDelegate(contexte_, this);
    // The row delegate serves the whole table; the one set for the picture column takes precedence
    // there, as Qt looks at column delegates before the general one.
    vue_->setItemDelegate(delegueLigne_);
    vue_->setItemDelegateForColumn(int(ColonneListe::image), delegueImage_);
}

// Signals that change a product carry its id, which stays right when the rows are filtered or
// reloaded. Those that carry a row number lead to handlers that check it against rowCount before
// using it.
void StockActuelTab::brancherTable() {
    connect(delegueImage_, &ImageProduitDelegate::imageTapee, this,
            [this](int ligne, const QRect& zone) { _onTapImage(ligne, zone.center()); });
    connect(delegueLigne_, &LigneStockDelegate::decouvertChange, this, [this](qint64 id, bool v) {
        if (ops_.toggleDecouvert) ops_.toggleDecouvert(id, v);
    });
    connect(delegueLigne_, &LigneStockDelegate::poidsChange, this, [this](qint64 id, bool v) {
        if (ops_.toggleVenduAuPoids) ops_.toggleVenduAuPoids(id, v);
    });
    connect(delegueLigne_, &LigneStockDelegate::selectionBasculee, this, [this](qint64 id) { _toggleSelection(id); });
    connect(delegueLigne_, &LigneStockDelegate::actionsDemandees, this, &StockActuelTab::_showActionsMenu);
    connect(delegueLigne_, &LigneStockDelegate::correctionDemandee, this, &StockActuelTab::_ouvrirCorrectionStock);
    // In selection mode a tap anywhere on a row but its controls toggles the row.
    auto ligneTapee = [this](int ligne) {
        if (modele_->modeSelection() && ligne >= 0 && ligne < modele_->rowCount())
            _toggleSelection(modele_->produit(ligne).id);
    };
    connect(delegueLigne_, &LigneStockDelegate::ligneTapee, this, ligneTapee);
    connect(delegueImage_, &ImageProduitDelegate::ligneTapee, this, ligneTapee);
    // For a scrolling view the signal gives viewport coordinates, so indexAt takes the point as it
    // is and the mapping to the screen starts from the viewport, not from the table. With neither
    // the edit nor the delete right there is nothing to offer.
    connect(vue_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = vue_->indexAt(p);
        if (i.isValid() && (contexte_.peutModifier || contexte_.peutSupprimer))
            _showActionsMenu(i.row(), vue_->viewport()->mapToGlobal(p));
    });
    connect(entete_, &EnteteStock::tousDecouvertBascule, this, [this](bool v) {
        if (ops_.tousDecouvert) ops_.tousDecouvert(v);
    });
    // These two connections close the loop: a filter or selection change goes to the model, and
    // the model's signal redraws the tab. The filter methods therefore do not call rafraichir
    // themselves.
    connect(modele_, &StockProduitsModel::selectionChangee, this, &StockActuelTab::rafraichir);
    connect(modele_, &QAbstractItemModel::modelReset, this, &StockActuelTab::rafraichir);
}

StockActuelTab::~StockActuelTab() = default;

// Builds the toolbar's widgets once, whatever the rights; rafraichir later shows or hides them and
// fills in the counts. Each object name matters, since bouton finds the buttons by it.
void StockActuelTab::construireBarreOutils() {
    auto* barre = new QWidget(this);
    barre->setObjectName(QStringLiteral("barreOutilsStock"));
    auto* flux = new FluxCentre(barre, 8, 8);

    recherche_ = new QLineEdit(barre);
    recherche_->setObjectName(QStringLiteral("rechercheProduit"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher un produit…"));
    recherche_->setFixedWidth(220);
    recherche_->addAction(icones::icone(icones::loupe, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    recherche_->setClearButtonEnabled(true);
    connect(recherche_, &QLineEdit::textChanged, this, &StockActuelTab::definirRecherche);
    flux->addWidget(recherche_);

    categorie_ = new QComboBox(barre);
    categorie_->setObjectName(QStringLiteral("choixCategorie"));
    categorie_->setMinimumWidth(170);
    categorie_->setMinimumContentsLength(10);
    categorie_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The first entry carries an invalid QVariant, read below as no category filter. The others
    // carry the category's name as both text and data.
    categorie_->addItem(QStringLiteral("Toutes catégories"), QVariant());
    // activated fires on the user's choice but not on setCurrentIndex, so rafraichir can set the
    // entry from the filters without coming back into definirCategorie.
    connect(categorie_, &QComboBox::activated, this, [this](int i) {
        const QVariant v = categorie_->itemData(i);
        definirCategorie(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
    flux->addWidget(categorie_);

    chipAlertes_ = new FiltreChip(RoleCouleur::erreur, barre);
    chipAlertes_->setObjectName(QStringLiteral("chipAlertes"));
    chipRuptures_ = new FiltreChip(RoleCouleur::encre, barre);
    chipRuptures_->setObjectName(QStringLiteral("chipRuptures"));
    chipEnStock_ = new FiltreChip(stockdelegues::kVert, barre);
    chipEnStock_->setObjectName(QStringLiteral("chipEnStock"));
    connect(chipAlertes_, &FiltreChip::clicked, this, &StockActuelTab::basculerAlertes);
    connect(chipRuptures_, &FiltreChip::clicked, this, &StockActuelTab::basculerRuptures);
    connect(chipEnStock_, &FiltreChip::clicked, this, &StockActuelTab::basculerEnStock);
    // A chip keeps its room when its count falls to 0: a correction never moves the toolbar's buttons.
    for (FiltreChip* c : {chipAlertes_, chipRuptures_, chipEnStock_}) {
        QSizePolicy sp = c->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        c->setSizePolicy(sp);
        flux->addWidget(c);
    }

    compte_ = new QLabel(barre);
    compte_->setObjectName(QStringLiteral("compteProduits"));
    compte_->setProperty("role", "secondaire");
    apparence::texte(compte_, 0, 600);
    flux->addWidget(compte_);

    // Creates one toolbar button and records it in boutons_. The variant drives both the style and
    // the icon's colour: "rempli" gets the colour meant for an accent background, the rest the
    // title colour.
    auto ajouterBouton = [&](const QString& nom, const QString& texte, icones::Glyphe g, const char* variante) {
        auto* b = new QPushButton(texte, barre);
        b->setObjectName(nom);
        b->setProperty("variante", variante);
        b->setIcon(icones::icone(g, QByteArray(variante) == "rempli" ? RoleCouleur::surAccent : RoleCouleur::titre));
        b->setIconSize(QSize(18, 18));
        b->setCursor(Qt::PointingHandCursor);
        // The full label is kept apart from the visible text because ajusterBarreOutils empties
        // that text when room is short and has to be able to restore it.
        b->setProperty("texteComplet", texte);
        flux->addWidget(b);
        boutons_ << b;
        return b;
    };
    connect(ajouterBouton(QStringLiteral("nouveauProduit"), QStringLiteral("Nouveau produit"), icones::plus, "rempli"),
            &QPushButton::clicked, this, [this] { _ouvrirFormulaireProduit(); });
    connect(ajouterBouton(QStringLiteral("categories"), QStringLiteral("Catégories"), icones::categorie, "contour"),
            &QPushButton::clicked, this, &StockActuelTab::_showGestionCategories);
    connect(ajouterBouton(QStringLiteral("colonnes"), QStringLiteral("Colonnes"), icones::colonnes, "contour"),
            &QPushButton::clicked, this, &StockActuelTab::_showGestionColonnes);
    connect(ajouterBouton(QStringLiteral("transfert"), QStringLiteral("Transfert →"), icones::flechesCote, "contour"),
            &QPushButton::clicked, this, [this] {
                if (ops_.ouvrirTransfert) ops_.ouvrirTransfert();
            });
    connect(ajouterBouton(QStringLiteral("colonnesPdf"), QStringLiteral("Col. Impr."), icones::fichierPdf, "contour"),
            &QPushButton::clicked, this, &StockActuelTab::_showGestionColonnesPdf);
    connect(ajouterBouton(QStringLiteral("imprimer"), QStringLiteral("Imprimer"), icones::imprimante, "contour"),
            &QPushButton::clicked, this, &StockActuelTab::_imprimerListe);
    connect(ajouterBouton(QStringLiteral("selection"), QStringLiteral("Sélection"), icones::caseVide, "contour"),
            &QPushButton::clicked, this, &StockActuelTab::basculerModeSelection);
    // The cast holds because the constructor has already given the tab a QVBoxLayout. The order of
    // these insertions is the order on screen: toolbar, selection bar, table.
    static_cast<QVBoxLayout*>(layout())->addWidget(barre);
    barreOutils_ = barre;
}

// Starts again from the roomiest layout on each call and tightens one level at a time until the
// content fits, so labels come back when the window widens. Level 4 is the last: past it the
// toolbar stays as it is even if it is still too wide.
void StockActuelTab::ajusterBarreOutils() {
    // A call that arrives before the toolbar is built has nothing to adjust.
    if (!barreOutils_) return;
    // On one line the toolbar leaves the rows their height: when the labels do not fit, the outline
    // buttons keep only their pictogram (the label becomes the tooltip), then the search narrows,
    // then the category choice, "Nouveau produit" and the selection button (whose ticked or empty box
    // still tells the mode) give up their width too, step by step.
    const auto largeurNecessaire = [this] {
        // Adds up the direct children's widths, 8 pixels between neighbours and the side margins.
        // Three widgets of 100 with no margins need 300 + 2 * 8 = 316.
        int total = 0, n = 0;
        for (QWidget* w : barreOutils_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Hidden widgets are skipped unless they retain their size, as the chips do. isHidden
            // is the right test here: isVisible would also be false for each child as long as the
            // window itself is not shown.
            if (w->isHidden() && !w->sizePolicy().retainSizeWhenHidden()) continue;
            // The hint alone ignores widths imposed by setFixedWidth or setMinimumWidth, such as
            // the search field's 220, so the larger of the hint and the minimum counts.
            total += w->sizeHint().expandedTo(w->minimumSize()).width();
            ++n;
        }
        const QMargins m = barreOutils_->layout()->contentsMargins();
        // The 8 must stay equal to the spacing given to FluxCentre in construireBarreOutils, or
        // the estimate drifts from the real layout.
        return total + 8 * qMax(0, n - 1) + m.left() + m.right();
    };
    const auto pictogramme = [](QPushButton* b, bool seul) {
        if (!b) return;
        const QString texte = b->property("texteComplet").toString();
        b->setText(seul ? QString() : texte);
        b->setToolTip(seul ? texte : QString());
        // A pictogram alone needs less padding than a label (the theme's sheet selects it).
        if (b->property("pictogramme").toBool() != seul) {
            b->setProperty("pictogramme", seul);
            // Changing a property does not make Qt evaluate the style sheet's selectors again;
            // unpolish then polish forces it. It is done only when the value changes, because
            // restyling is costly and this runs at each resize.
            b->style()->unpolish(b);
            b->style()->polish(b);
        }
    };
    QPushButton* sel = bouton(QStringLiteral("selection"));
    QPushButton* nouveau = bouton(QStringLiteral("nouveauProduit"));
    // Puts each widget in its state for the given level, in both directions, so level 0 undoes
    // everything. Levels add up: at 3 the outline buttons are bare, the search is 160 wide, the
    // category choice is at least 130 and "Nouveau produit" is a pictogram, while the selection
    // button keeps its label until 4.
    const auto compacter = [&](int niveau) {
        for (QPushButton* b : boutons_)
            if (b->property("variante").toByteArray() == "contour" && b != sel) pictogramme(b, niveau >= 1);
        recherche_->setFixedWidth(niveau >= 2 ? 160 : 220);
        categorie_->setSizeAdjustPolicy(niveau >= 3 ? QComboBox::AdjustToMinimumContentsLengthWithIcon
                                                    : QComboBox::AdjustToContents);
        categorie_->setMinimumWidth(niveau >= 3 ? 130 : 170);
        pictogramme(nouveau, niveau >= 3);
        pictogramme(sel, niveau >= 4);
    };
    // The width the layout granted to the toolbar, compared with what its content asks for.
    const int disponible = barreOutils_->width();
    int niveau = 0;
    compacter(niveau);
    while (niveau < 4 && largeurNecessaire() > disponible) compacter(++niveau);
}

// Builds the row of actions for selection mode. It is shown or hidden by rafraichir, which also
// writes its counts.
void StockActuelTab::construireBarreSelection() {
    barreSelection_ = new QWidget(this);
    barreSelection_->setObjectName(QStringLiteral("barreSelection"));
    auto* h = new QHBoxLayout(barreSelection_);
    h->setContentsMargins(4, 0, 4, 0);
    h->setSpacing(8);
    texteSelection_ = new QLabel(barreSelection_);
    texteSelection_->setObjectName(QStringLiteral("texteSelection"));
    toutSelectionner_ = new QPushButton(barreSelection_);
    toutSelectionner_->setObjectName(QStringLiteral("toutSelectionner"));
    toutSelectionner_->setProperty("variante", "texte");
    deselectionner_ = new QPushButton(QStringLiteral("Désélectionner tout"), barreSelection_);
    deselectionner_->setObjectName(QStringLiteral("deselectionner"));
    deselectionner_->setProperty("variante", "texte");
    supprimerSelection_ = new QPushButton(QStringLiteral("Supprimer la sélection"), barreSelection_);
    supprimerSelection_->setObjectName(QStringLiteral("supprimerSelection"));
    supprimerSelection_->setProperty("variante", "danger");
    supprimerSelection_->setIcon(icones::icone(icones::corbeille, RoleCouleur::surAccent));
    h->addStretch(1);
    h->addWidget(texteSelection_);
    h->addWidget(toutSelectionner_);
    h->addWidget(deselectionner_);
    h->addWidget(supprimerSelection_);
    h->addStretch(1);
    // Selecting and clearing go straight to the model; its selectionChangee signal then redraws
    // the counts and the buttons.
    connect(toutSelectionner_, &QPushButton::clicked, modele_, &StockProduitsModel::selectionnerFiltres);
    connect(deselectionner_, &QPushButton::clicked, modele_, &StockProduitsModel::viderSelection);
    connect(supprimerSelection_, &QPushButton::clicked, this, &StockActuelTab::_supprimerSelection);
    static_cast<QVBoxLayout*>(layout())->addWidget(barreSelection_);
}

// The toolbar's list is searched first, so "imprimer" gives the toolbar's button even while the
// print confirmation, which has a button of the same name, is open. An unknown name gives null,
// and rafraichir uses the result without a test: names there must match those in
// construireBarreOutils.
QPushButton* StockActuelTab::bouton(const QString& nom) const {
    for (QPushButton* b : boutons_)
        if (b->objectName() == nom) return b;
    return findChild<QPushButton*>(nom);
}

// Asks again at each call and keeps nothing, so a redraw after a session change sees the current
// rights.
bool StockActuelTab::droit(Droit d) const { return droits::possede(session_, d); }

// Takes a new set of products and switches. The model receives the rows first because the category
// check below compares the filter with the categories of the new products.
void StockActuelTab::definirDonnees(const DonneesStockTab& d) {
    // The rows go to the model, their one owner; the tab keeps the rest.
    modele_->definirProduits(d.produits, d.seuilDefaut);
    d_ = d;
    // The copy's rows are dropped so that the products are not held twice and nobody reads a stale
    // list from d_.
    d_.produits.clear();
    // A category no product bears any longer cannot stay chosen.
    if (modele_->filtres().categorie && !modele_->categoriesDisponibles().contains(*modele_->filtres().categorie)) {
        // The filters are changed as a whole: copy them, alter one field, hand them back. The
        // search and the three chips survive the loss of the category.
        auto f = modele_->filtres();
        f.categorie.reset();
        modele_->definirFiltres(f);
    }
    // Needed even if the model's reset has already redrawn the tab: that redraw would have run
    // with the switches of the previous d_.
    rafraichir();
}

void StockActuelTab::definirOperations(OperationsStock operations) {
    // The whole set is replaced. Which callbacks are present decides whether correction and
    // transfer are offered, hence the redraw.
    ops_ = std::move(operations);
    rafraichir();
}

// The model's reset redraws the tab.
void StockActuelTab::majFiltres(const StockProduitsModel::Filtres& f) { modele_->definirFiltres(f); }

// Runs at each keystroke. The text is kept as typed, spaces included.
void StockActuelTab::definirRecherche(const QString& texte) {
    auto f = modele_->filtres();
    f.recherche = texte;
    majFiltres(f);
}

// An empty optional removes the category filter.
void StockActuelTab::definirCategorie(const std::optional<QString>& categorie) {
    auto f = modele_->filtres();
    f.categorie = categorie;
    majFiltres(f);
}

// The three chip filters are independent flags: switching one leaves the other two as they are.
void StockActuelTab::basculerAlertes() {
    auto f = modele_->filtres();
    f.alertes = !f.alertes;
    majFiltres(f);
}

void StockActuelTab::basculerRuptures() {
    auto f = modele_->filtres();
    f.ruptures = !f.ruptures;
    majFiltres(f);
}

void StockActuelTab::basculerEnStock() {
    auto f = modele_->filtres();
    f.enStock = !f.enStock;
    majFiltres(f);
}

// Selection mode is not one of the filters, so the redraw is asked for explicitly here.
void StockActuelTab::basculerModeSelection() {
    modele_->definirModeSelection(!modele_->modeSelection());
    rafraichir();
}

int StockActuelTab::largeurTableau() const {
    // The switches go in by position, as in majColonnes: shop, scale, then quantity per case.
    // Swapping two would still compile and would show the wrong columns.
    return stockecran::largeurTableau({d_.magasinActif, d_.balanceActive, d_.qteCasierActif}, masquees_);
}

void StockActuelTab::majColonnes() {
    const stockecran::InterrupteursListe i{d_.magasinActif, d_.balanceActive, d_.qteCasierActif};
    for (int c = 0; c < stockecran::kNbColonnesListe; ++c)
        vue_->setColumnHidden(c, !stockecran::colonneAffichee(ColonneListe(c), i, masquees_));
    // Hiding or showing a column changes the width left for the designation, so it is computed
    // again each time.
    ajusterDesignation();
}

// The designation yields width first: on a narrow window the stock and the selling price stay in
// view without sideways scrolling, down to a designation of kDesignationMin.
void StockActuelTab::ajusterDesignation() {
    // Gives the designation what the other columns leave, between 140 and its full width. Say the
    // tab is 1000 wide, the scroll bar 16, the frame 0 and the full designation 280. Other columns
    // of 700 leave 1000 - 24 - 16 - 700 = 260, which is used. Other columns of 900 leave 60, so
    // 140 is used and the table scrolls sideways.
    constexpr int kDesignationMin = 140;
    // Room for the scroll bar is set aside whether or not it is showing, so the columns do not
    // shift when the list grows long enough to need it.
    const int bordVertical = vue_->verticalScrollBar()->sizeHint().width();
    const int pleine = stockecran::largeurColonne(ColonneListe::designation);
    // This relies on largeurTableau counting the designation at its full width.
    const int autres = largeurTableau() - pleine;
    // The 24 is the tab's left and right margins, 12 each, set in the constructor; the two must
    // change together.
    const int dispo = width() - 24 - bordVertical - 2 * vue_->frameWidth();
    // std::clamp requires the lower bound not to exceed the upper one, so the designation's full
    // width has to stay at 140 or more.
    const int designation = std::clamp(dispo - autres, kDesignationMin, pleine);
    if (entete_->sectionSize(int(ColonneListe::designation)) != designation)
        entete_->resizeSection(int(ColonneListe::designation), designation);
    // Caps the table at the width of its columns, so that on a wide window the side stretches take
    // the surplus.
    vue_->setMaximumWidth(autres + designation + bordVertical + 2 * vue_->frameWidth());
}

// Both adjustments depend on the available width, so they follow each change of size.
void StockActuelTab::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ajusterBarreOutils();
    ajusterDesignation();
}

// Sets the visible state from the model, d_, the callbacks and the rights, and can be called at
// any time once the widgets exist. It must only read the model: changing a filter or the selection
// here would come back through modelReset or selectionChangee and call it again.
void StockActuelTab::rafraichir() {
    // The rights are refreshed before anything is drawn, since the menus and the table header
    // below rely on the same context.
    contexte_.peutModifier = droit(Droit::modifierProduit);
    contexte_.peutSupprimer = droit(Droit::supprimerProduit);
    contexte_.avecCorrection = bool(ops_.corrigerStock);

    const auto& f = modele_->filtres();
    const int alertes = modele_->nbAlertes(), ruptures = modele_->nbRuptures(), enStock = modele_->nbEnStock();
    // Each chip is as wide as its label for the whole list: a count no higher than the list's never
    // widens it, so a correction or a sale leaves the toolbar and the rows where they stand.
    const int plafond = std::max(modele_->nbProduits(), 10);
    // With 250 products the chip reserves the width of "250 alertes". The floor of 10 reserves two
    // digits for a short list, so going from 9 to 10 products does not widen it.
    chipAlertes_->reserver(ongletstock::pluriel(plafond, QStringLiteral("alerte")));
    chipRuptures_->reserver(QStringLiteral("%1 ruptures totales").arg(plafond));
    chipEnStock_->reserver(QStringLiteral("%1 en stock").arg(plafond));
    chipAlertes_->definir(ongletstock::pluriel(alertes, QStringLiteral("alerte")), f.alertes);
    chipAlertes_->setVisible(alertes > 0);
    // The same ending is put on both words: "1 rupture totale", "3 ruptures totales".
    chipRuptures_->definir(
        QStringLiteral("%1 rupture%2 totale%2").arg(ruptures).arg(ruptures >= 2 ? QStringLiteral("s") : QString()),
        f.ruptures);
    chipRuptures_->setVisible(ruptures > 0);
    chipEnStock_->definir(QStringLiteral("%1 en stock").arg(enStock), f.enStock);
    chipEnStock_->setVisible(enStock > 0);
    compte_->setText(ongletstock::pluriel(modele_->nbProduits(), QStringLiteral("produit")));

    // The category choice lists the names products bear.
    QStringList presentes;
    // Reading starts at 1 to leave out "Toutes catégories". The entries are rebuilt only when the
    // names differ, so an ordinary redraw leaves the list alone.
    for (int i = 1; i < categorie_->count(); ++i) presentes << categorie_->itemText(i);
    if (presentes != modele_->categoriesDisponibles()) {
        // Emptying and refilling the list moves its current index; listeners must not take those
        // passing values for a choice.
        categorie_->blockSignals(true);
        while (categorie_->count() > 1) categorie_->removeItem(1);
        for (const QString& c : modele_->categoriesDisponibles()) categorie_->addItem(c, c);
        categorie_->blockSignals(false);
    }
    // findData gives -1 for a name that is not in the list, and the max turns it into 0, the
    // "Toutes catégories" entry.
    categorie_->setCurrentIndex(f.categorie ? std::max(0, categorie_->findData(*f.categorie)) : 0);

    bouton(QStringLiteral("nouveauProduit"))->setVisible(droit(Droit::nouveauProduit));
    bouton(QStringLiteral("categories"))->setVisible(droit(Droit::categories));
    // The transfer needs three things at once: an active shop, a callback to open it and the right
    // to use it.
    bouton(QStringLiteral("transfert"))
        ->setVisible(d_.magasinActif && bool(ops_.ouvrirTransfert) && droit(Droit::transfertMagasin));
    bouton(QStringLiteral("colonnesPdf"))->setVisible(droit(Droit::imprimerListe));
    bouton(QStringLiteral("imprimer"))->setVisible(droit(Droit::imprimerListe));
    // rowCount is the number of rows after filtering: printing is closed when the filters leave
    // nothing, even if the catalogue has products.
    bouton(QStringLiteral("imprimer"))->setEnabled(modele_->rowCount() > 0);
    QPushButton* sel = bouton(QStringLiteral("selection"));
    sel->setVisible(droit(Droit::selectionMultiple));
    // Only the stored label changes here; the call to ajusterBarreOutils below writes it to the
    // button, or to its tooltip when the button is reduced to its pictogram.
    sel->setProperty("texteComplet",
                     modele_->modeSelection() ? QStringLiteral("Terminer") : QStringLiteral("Sélection"));
    sel->setIcon(icones::icone(modele_->modeSelection() ? icones::caseCochee : icones::caseVide, RoleCouleur::titre));
    // Has to come after the visibilities and labels above, because the width it measures depends
    // on them.
    ajusterBarreOutils();

    // The sentence shows when no row is left. Its wording separates an empty catalogue from
    // filters that match nothing, and a search takes precedence over the other filters in it.
    vide_->setVisible(modele_->rowCount() == 0);
    if (modele_->nbProduits() == 0)
        vide_->setText(droit(Droit::nouveauProduit)
                           ? QStringLiteral("Aucun produit pour l'instant — ajoutez-en un avec « Nouveau produit ».")
                           : QStringLiteral("Aucun produit pour l'instant."));
    else if (!f.recherche.isEmpty())
        vide_->setText(QStringLiteral("Aucun produit ne correspond à « %1 ».").arg(f.recherche.trimmed()));
    else
        vide_->setText(QStringLiteral("Aucun produit ne correspond aux filtres choisis."));

    barreSelection_->setVisible(modele_->modeSelection());
    texteSelection_->setText(QStringLiteral("%1 sélectionné(s)").arg(modele_->selection().size()));
    // This count follows the filters, while the one beside it is the size of the selection.
    toutSelectionner_->setText(QStringLiteral("Tout sélectionner (%1 filtrés)").arg(modele_->rowCount()));
    deselectionner_->setVisible(!modele_->selection().isEmpty());
    supprimerSelection_->setVisible(!modele_->selection().isEmpty() && droit(Droit::supprimerProduit));

    entete_->definirMagasin(d_.magasinActif);
    entete_->definirTousDecouvert(modele_->tousDecouvert(), contexte_.peutModifier);
    majColonnes();
    // A change of rights alters what the cells may offer without any signal from the model, so the
    // repaint is asked for here.
    vue_->viewport()->update();
}

// --- Selection, form, categories

void StockActuelTab::_supprimerSelection() {
    if (!ops_.supprimerProduitsLot) return;
    // The answer can come after the tab is destroyed, so the callback holds a guarded pointer and
    // not this.
    QPointer<StockActuelTab> garde(this);
    // The selection is emptied only on success; after a failure it stays in place for another try.
    ops_.supprimerProduitsLot(modele_->produitsSelectionnes(), [garde](bool ok) {
        if (ok && garde) garde->modele_->viderSelection();
    });
}

// Without a product the form starts a new one, as from "Nouveau produit"; with one it edits it, as
// from the row's menu.
void StockActuelTab::_ouvrirFormulaireProduit(std::optional<StockProduit> produit) {
    ouvrirFormulaireProduit(
        this, {d_.categories, d_.emballages, d_.seuilDefaut, d_.qteCasierActif, ops_.saveProduit, std::move(produit)});
}

void StockActuelTab::_showGestionCategories() {
    auto* d = new CategoriesDialog(this, d_.categories, ops_.addCategorie, ops_.deleteCategorie);
    d->ouvrir();
}

// --- Column choices

void StockActuelTab::_chargerColonnesMasquees() {
    // The hidden columns are kept twice: the list holds the order that is stored, the set answers
    // quickly whether a column is hidden. Whatever changes one must change the other.
    ordreMasquees_ = colonnesstock::lire(colonnesstock::kPrefListe);
    masquees_ = QSet<QString>(ordreMasquees_.begin(), ordreMasquees_.end());
}

void StockActuelTab::_chargerColonnesPdfMasquees() {
    ordrePdfMasquees_ = colonnesstock::lire(colonnesstock::kPrefPdf);
    pdfMasquees_ = QSet<QString>(ordrePdfMasquees_.begin(), ordrePdfMasquees_.end());
}

// Keeps set and list in step and can be repeated without effect. From [a, b], hiding c gives [a,
// b, c], hiding c again changes nothing, and showing a gives [b, c].
void StockActuelTab::_setColonneVisible(const QString& id, bool visible) {
    if (visible) {
        masquees_.remove(id);
        ordreMasquees_.removeAll(id);
    } else if (!masquees_.contains(id)) {
        masquees_.insert(id);
        ordreMasquees_ << id;
    }
    rafraichir();
    colonnesstock::ecrire(colonnesstock::kPrefListe, ordreMasquees_);
}

// The same bookkeeping for the printed columns, but without a redraw: the screen does not depend
// on them, and argumentsPdf reads the set when a document is made.
void StockActuelTab::_setColonnePdfVisible(const QString& id, bool visible) {
    if (visible) {
        pdfMasquees_.remove(id);
        ordrePdfMasquees_.removeAll(id);
    } else if (!pdfMasquees_.contains(id)) {
        pdfMasquees_.insert(id);
        ordrePdfMasquees_ << id;
    }
    colonnesstock::ecrire(colonnesstock::kPrefPdf, ordrePdfMasquees_);
}

void StockActuelTab::_showGestionColonnes() {
    // The dialog calls back at each change, so a column appears or disappears, and is stored,
    // while the dialog is still open.
    auto* d = new ColonnesDialog(this, masquees_, d_.balanceActive, d_.magasinActif, d_.qteCasierActif,
                                 [this](const QString& id, bool v) { _setColonneVisible(id, v); });
    d->ouvrir();
}

void StockActuelTab::_showGestionColonnesPdf() {
    auto* d =
        new ColonnesPdfDialog(this, pdfMasquees_, [this](const QString& id, bool v) { _setColonnePdfVisible(id, v); });
    d->ouvrir();
}

// --- Row actions

void StockActuelTab::_showActionsMenu(int ligne, const QPoint& position) {
    // The row number comes from a signal and may no longer exist if the list has shrunk.
    if (ligne < 0 || ligne >= modele_->rowCount()) return;
    // A copy, not a reference: the list can be reloaded while the menu is open, and the action
    // must still apply to the product that was clicked.
    const StockProduit p = modele_->produit(ligne);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuActions"));
    const QColor bleu = stockdelegues::kBleuAction;
    // Each entry carries a short identifier in its data, and the choice is read from it, so the
    // labels can be reworded without touching the tests below.
    if (contexte_.peutModifier)
        menu.addAction(icones::icone(icones::crayon, bleu), QStringLiteral("Modifier"))
            ->setData(QStringLiteral("edit"));
    // The scale code is offered only for a product sold by weight.
    if (contexte_.peutModifier && p.venduAuPoids)
        menu.addAction(icones::icone(icones::qrCode, bleu), QStringLiteral("Code balance"))
            ->setData(QStringLiteral("codebalance"));
    if (contexte_.peutSupprimer)
        menu.addAction(icones::icone(icones::corbeille, RoleCouleur::erreur), QStringLiteral("Supprimer"))
            ->setData(QStringLiteral("delete"));
    if (menu.actions().isEmpty()) return;
    QPointer<StockActuelTab> garde(this);
    QAction* choix = dialogues_.choixMenu(&menu, position);
    // The menu waits for the user while events keep running: the tab may be gone by then, and no
    // choice means the menu was dismissed.
    if (!garde || !choix) return;
    const QString valeur = choix->data().toString();
    if (valeur == QLatin1String("edit"))
        _ouvrirFormulaireProduit(p);
    else if (valeur == QLatin1String("codebalance"))
        _editerCodeBalance(p);
    else if (valeur == QLatin1String("delete") && ops_.supprimerProduit)
        ops_.supprimerProduit(p);
}

// Builds a one-field dialog and hands the entered code to the setCodeBalance callback. The
// product's id is copied because the dialog stays open after this method returns.
void StockActuelTab::_editerCodeBalance(const StockProduit& p) {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 340));
    d->setObjectName(QStringLiteral("dialogueCodeBalance"));
    d->definirTitre(icones::qrCode, QStringLiteral("Code balance"));
    auto* aide =
        new QLabel(QStringLiteral("Code article (5 chiffres) encodé par la balance à étiquettes pour ce produit — "
                                  "sert à le retrouver au scan."),
                   d->carte());
    aide->setWordWrap(true);
    aide->setProperty("role", "secondaire");
    d->contenu()->addWidget(aide);
    auto* libelle = new QLabel(QStringLiteral("Code balance"), d->carte());
    apparence::texte(libelle, 12, 600);
    d->contenu()->addWidget(libelle);
    auto* champ = new QLineEdit(p.codeBalance, d->carte());
    champ->setObjectName(QStringLiteral("champCodeBalance"));
    champ->setMaxLength(10);
    champ->setInputMethodHints(Qt::ImhDigitsOnly);
    d->contenu()->addWidget(champ);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setProperty("variante", "texte");
    auto* enregistrer = new QPushButton(QStringLiteral("Enregistrer"), d->carte());
    enregistrer->setObjectName(QStringLiteral("enregistrerCodeBalance"));
    enregistrer->setProperty("variante", "rempli");
    d->ajouterAction(annuler);
    d->ajouterAction(enregistrer);
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    QPointer<StockActuelTab> garde(this);
    const qint64 id = p.id;
    // Shared by the button and the Enter key. The text is read before the dialog closes, since
    // closing may take the field with it. An emptied field is passed on as an empty string.
    auto valider = [d, champ, garde, id] {
        const QString code = champ->text().trimmed();
        d->fermer(1);
        if (garde && garde->ops_.setCodeBalance) garde->ops_.setCodeBalance(id, code);
    };
    // The dialog is the connection's context, so the lambda, which uses the dialog and its field,
    // cannot run once the dialog is destroyed.
    connect(enregistrer, &QPushButton::clicked, d, valider);
    connect(champ, &QLineEdit::returnPressed, d, valider);
    d->ouvrir();
    // The focus is given after opening, once the field can receive it, so the user can type at
    // once.
    champ->setFocus(Qt::OtherFocusReason);
}

void StockActuelTab::_ouvrirCorrectionStock(int ligne, const QString& cote) {
    if (!ops_.corrigerStock || ligne < 0 || ligne >= modele_->rowCount()) return;
    const StockProduit p = modele_->produit(ligne);
    // Any side other than "magasin" is treated as the main stock, read from stockActuel.
    const bool magasin = cote == QLatin1String("magasin");
    const double actuelle = (magasin ? p.stockMagasin : p.stockActuel).enDouble();
    QPointer<StockActuelTab> garde(this);
    const qint64 id = p.id;
    // The form receives the current quantity and a callback. It is not kept here, and the callback
    // captures only the product's id and the side, so a reload of the list in the meantime does no
    // harm.
    new FormCorrectionStock(this, p, cote, actuelle,
                            [garde, id, cote](double q, const QString& motif, std::function<void()> fini) {
                                if (!garde || !garde->ops_.corrigerStock) return fini();
                                // fini reports the end of the operation to the form. It is called
                                // at once when the correction cannot be passed on; otherwise the
                                // duty to call it moves to the corrigerStock callback.
                                garde->ops_.corrigerStock(id, cote, q, motif, std::move(fini));
                            });
}

// --- Picture cell

void StockActuelTab::_onTapImage(int ligne, const QPoint& position) {
    if (ligne < 0 || ligne >= modele_->rowCount()) return;
    // A product whose picture is already being sent or removed gets no menu, which keeps a second
    // picture job from starting on it.
    const StockProduit p = modele_->produit(ligne);
    // Choosing or removing a picture changes the product: it takes the edit right.
    if (!contexte_.peutModifier || modele_->imageOccupee(p.id)) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuImage"));
    menu.addAction(QStringLiteral("Choisir une image"))->setData(QStringLiteral("choisir"));
    // Removal is offered only when there is a picture with content.
    if (p.imageData && !p.imageData->isEmpty())
        menu.addAction(icones::icone(icones::corbeille, RoleCouleur::erreur), QStringLiteral("Supprimer"))
            ->setData(QStringLiteral("supprimer"));
    QPointer<StockActuelTab> garde(this);
    QAction* choix = dialogues_.choixMenu(&menu, position);
    if (!garde || !choix) return;
    // From here on the product is designated by its id, as the row may have changed while the menu
    // was open.
    if (choix->data().toString() == QLatin1String("choisir"))
        _choisirImage(p.id);
    else if (choix->data().toString() == QLatin1String("supprimer"))
        _supprimerImage(p.id);
}

// Chooses a file, marks the product busy, then reads and uploads the file in a background task.
// The screen is updated when that task ends.
void StockActuelTab::_choisirImage(qint64 produitId) {
    QPointer<StockActuelTab> garde(this);
    const QString chemin = dialogues_.fichierAOuvrir(
        this, QStringLiteral("Choisir une image"),
        QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.heic *.heif *.JPG *.JPEG *.PNG *.WEBP *.HEIC *.HEIF)"));
    if (!garde || chemin.isEmpty()) return;
    // The format is judged by the extension, in lower case so that "HEIC" and "heic" are alike.
    // These files can be picked in the chooser but end here with an explanation of how to export
    // them.
    const QString extension = QFileInfo(chemin).suffix().toLower();
    if (extension == QLatin1String("heic") || extension == QLatin1String("heif")) {
        BarreMessage::erreur(
            this, QStringLiteral("Photos HEIC/HEIF (format iPhone) non prises en charge — exportez d'abord la "
                                 "photo en JPG (Partager > Enregistrer une copie, ou réglage Réglages > Appareil "
                                 "photo > Formats > Le plus compatible)."));
        return;
    }
    if (!db_) return;
    // The busy mark is set before the task starts: it blocks the picture's menu and keeps the
    // timer running. Each path that sets it must lead to a completion that clears it.
    modele_->definirImageOccupee(produitId, true);
    anneaux_->start();
    // The worker takes copies of the pointers and not this, so it does not touch the widget. The
    // database and the session must therefore stay alive until the task ends.
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    tache::lancer(
        this,
        [db, session, produitId, chemin] {
            // Read here, bounded: a huge file or a path on a slow share never holds the screen.
            QString pourquoi;
            const auto octets = fichier_image::lire(chemin, ongletstock::kTaillePhotoMax, &pourquoi);
            // An unreadable, oversized or empty file ends here. The precise reason goes to the log
            // and the user reads the sentence below, whose 20 Mo must follow kTaillePhotoMax.
            if (!octets || octets->isEmpty()) {
                journal::erreur("StockActuelTab.choisirImage", pourquoi);
                throw ErreurMetier(QStringLiteral("Image illisible ou trop volumineuse (20 Mo au plus)."));
            }
            return StockService(*db, session).uploaderImageProduit(produitId, *octets);
        },
        [this, produitId](const tache::Issue<QString>& r) {
            // Cleared before the result is looked at, so that a failure does not leave the product
            // locked and the timer turning.
            modele_->definirImageOccupee(produitId, false);
            // A picture of no known format is refused in the service's words.
            if (!r.ok()) return void(BarreMessage::echec(this, r, ongletstock::kEchecImage));
            // The service's answer goes straight into the model for this product, without
            // reloading the list.
            modele_->definirImage(produitId, *r);
        });
}

// Follows the same path as _choisirImage: mark the product busy, work in the background, clear the
// mark, then report the failure or update the model.
void StockActuelTab::_supprimerImage(qint64 produitId) {
    if (!db_) return;
    modele_->definirImageOccupee(produitId, true);
    anneaux_->start();
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    tache::lancer(
        this, [db, session, produitId] { StockService(*db, session).supprimerImageProduit(produitId); },
        [this, produitId](tache::Issue<std::monostate> r) {
            modele_->definirImageOccupee(produitId, false);
            if (!r.ok())
                return void(BarreMessage::erreur(
                    this, tache::texteEchec(r, QStringLiteral("Erreur lors de la suppression de l'image."))));
            // An empty optional means the product no longer has a picture.
            modele_->definirImage(produitId, std::nullopt);
        });
}

// --- Printed list

QString StockActuelTab::descriptionFiltres() const {
    // Puts the active filters into words for the printed list. The category Vins with the alerts
    // chip gives "Catégorie : Vins | Alertes seules"; with no filter the text is "Tous les
    // produits".
    const auto& f = modele_->filtres();
    QStringList parts;
    if (f.categorie) parts << QStringLiteral("Catégorie : ") + *f.categorie;
    if (!f.recherche.isEmpty()) parts << QStringLiteral("Recherche : \"%1\"").arg(f.recherche);
    if (f.alertes) parts << QStringLiteral("Alertes seules");
    if (f.ruptures) parts << QStringLiteral("Ruptures totales seules");
    if (f.enStock) parts << QStringLiteral("En stock seules");
    return parts.isEmpty() ? QStringLiteral("Tous les produits") : parts.join(QStringLiteral(" | "));
}

StockPdfArgs StockActuelTab::argumentsPdf(const ConfigCave& config) const {
    // The document takes the filtered products, as on screen, but leaves out the columns hidden
    // for printing, which are chosen separately from those of the table.
    return {config, modele_->produitsFiltres(), d_.magasinActif, descriptionFiltres(), pdfMasquees_};
}

// Asks before printing and calls suite with "apercu" or "imprimer"; cancelling calls nothing.
// suite is called without a test, so it must not be empty.
void stockactuel::confirmationImpression(QWidget* ecran, int nombre, std::function<void(const QString&)> suite) {
    auto* d = new DialogueSuperpose(ecran, responsiveDialogWidth(ecran, 360));
    d->setObjectName(QStringLiteral("confirmationImpression"));
    d->definirTitre(icones::imprimante, QStringLiteral("Imprimer la liste des produits"));
    auto* texte = new QLabel(QStringLiteral("%1 produit(s) — imprimer ?").arg(nombre), d->carte());
    texte->setWordWrap(true);
    d->contenu()->addWidget(texte);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setProperty("variante", "texte");
    auto* apercu = new QPushButton(QStringLiteral("Aperçu"), d->carte());
    apercu->setObjectName(QStringLiteral("apercu"));
    apercu->setProperty("variante", "contour");
    auto* imprimer = new QPushButton(QStringLiteral("Imprimer"), d->carte());
    imprimer->setObjectName(QStringLiteral("imprimer"));
    imprimer->setProperty("variante", "rempli");
    d->ajouterAction(annuler);
    d->ajouterAction(apercu);
    d->ajouterAction(imprimer);
    // The closing code carries the answer: 0 for cancel, 1 for preview, 2 for print.
    QObject::connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    QObject::connect(apercu, &QPushButton::clicked, d, [d] { d->fermer(1); });
    QObject::connect(imprimer, &QPushButton::clicked, d, [d] { d->fermer(2); });
    // The screen is the connection's context: if it is destroyed first, suite is not called.
    QObject::connect(d, &DialogueSuperpose::ferme, ecran, [suite](int r) {
        if (r != 0) suite(r == 1 ? QStringLiteral("apercu") : QStringLiteral("imprimer"));
    });
    d->ouvrir();
}

void StockActuelTab::_imprimerListe() {
    // Checked again here, so that the method does not depend on the button being disabled.
    if (modele_->rowCount() == 0) return;
    QPointer<StockActuelTab> garde(this);
    stockactuel::confirmationImpression(this, modele_->rowCount(), [garde](const QString& reponse) {
        if (garde) garde->apresConfirmationImpression(reponse);
    });
}

// Chains two background tasks: the first reads the settings, the second makes the PDF from them.
// Back on the screen, the bytes go to the preview or to the print dialog according to the answer.
void StockActuelTab::apresConfirmationImpression(const QString& reponse) {
    DatabaseService* db = db_;
    tache::lancer(
        this, [db] { return db ? ParametresLecture(*db).getConfig() : ConfigCave{}; },
        [this, reponse](tache::Issue<ConfigCave> config) {
            // A guarded pointer, because the waiting dialog may be gone when the PDF is ready.
            QPointer<DialogueSuperpose> attente =
                stockdialogues::dialogueAttente(this, QStringLiteral("Génération du PDF..."));
            // The worker gets its own copy: later changes of the filters do not reach the document.
            StockPdfArgs args = argumentsPdf(config.ok() ? *config : ConfigCave{});
            tache::lancer(
                this, [args = std::move(args), h = &horloge_] { return genererStockPdfBytesV2(args, *h); },
                [this, attente, reponse](tache::Issue<QByteArray> c) {
                    // The waiting dialog closes first, on success as on failure, so it does not
                    // stay over the message or the preview.
                    if (attente) attente->fermer(0);
                    // An empty document counts as a failure too. In that case there is no error to
                    // quote, and the message ends after its first part.
                    if (!c.ok() || c->isEmpty()) {
                        BarreMessage::erreur(
                            this,
                            QStringLiteral("Impossible de générer le PDF : ") +
                                (c.ok() ? QString()
                                        : tache::texteEchec(c, QStringLiteral("les données n'ont pas pu être lues."))));
                        return;
                    }
                    const QByteArray octets = *c;
                    if (reponse == QLatin1String("apercu")) {
                        QPointer<StockActuelTab> garde(this);
                        OptionsApercuPdf o;
                        o.largeurMax = 900;
                        o.hauteurMax = 650;
                        o.retrait = 24;
                        o.enregistrer = false;
                        // The preview's save button leads back to _exporterPdf. It tests the guard
                        // because the preview could still be open after the tab is gone.
                        o.actions.push_back({icones::icone(icones::telecharger, RoleCouleur::texte), QString(),
                                             QStringLiteral("Enregistrer le PDF"),
                                             [garde](QWidget*, const QByteArray& b) {
                                                 if (garde) garde->_exporterPdf(b);
                                             }});
                        ouvrirApercuPdf(
                            this, [octets] { return octets; },
                            QStringLiteral("stock_produits_%1.pdf")
                                .arg(horloge_.maintenant().toString(datesstockage::kMomentNomPdf)),
                            QStringLiteral("Liste des produits"), o);
                        return;
                    }
                    imprimerPdfAvecDialogue(this, octets, QStringLiteral("Liste des produits"));
                });
        });
}

// Asks where to save, then writes the bytes already generated, so the file is the document shown
// in the preview.
void StockActuelTab::_exporterPdf(const QByteArray& octets) {
    const QString nom =
        QStringLiteral("stock_produits_%1.pdf").arg(horloge_.maintenant().toString(datesstockage::kMomentNomPdf));
    QPointer<StockActuelTab> garde(this);
    QString chemin =
        dialogues_.fichierAEnregistrer(this, QStringLiteral("Enregistrer le PDF"), nom, QStringLiteral("PDF (*.pdf)"));
    if (chemin.isEmpty() || !garde) return;
    // The extension is added when missing, whatever its case: "liste" becomes "liste.pdf", while
    // "LISTE.PDF" is left alone.
    if (!chemin.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) chemin += QStringLiteral(".pdf");
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves a previous file of that name intact.
    QSaveFile f(chemin);
    // The three steps run in order and stop at the first failure. A partial write counts as one,
    // hence the comparison with the full size.
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size() || !f.commit()) {
        BarreMessage::erreur(this, QStringLiteral("Impossible d'enregistrer « %1 » : %2").arg(chemin, f.errorString()));
        return;
    }
    BarreMessage::succes(this, QStringLiteral("PDF enregistré : ") + chemin);
}

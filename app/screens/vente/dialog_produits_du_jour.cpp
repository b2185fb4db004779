/*
 * Lets the user pick which products are on offer today, in a searchable list with ticks, and
 * closes with a code that tells saving from giving up. The table model keeps three things apart:
 * the full product list, the positions of the rows shown, and the ticked ids. The search rebuilds
 * only the positions, so a tick outlives a change of the text. Clicks and the two bulk buttons
 * change the model, which tells the view what to redraw. The dialog also watches the list's scroll
 * range, so that its two arrows show only while there is something to scroll.
 */
#include "screens/vente/dialog_produits_du_jour.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"
#include "core/widgets/largeur_dialogue.h"
#include "screens/shared/formats_vente.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// ---- Model ----

ProduitsDuJourModel::ProduitsDuJourModel(QList<StockProduit> produits, QObject* parent)
    : QAbstractTableModel(parent), produits_(std::move(produits)) {
    // The opening ticks come from the products' own flag; from here on only selection_ counts and
    // the flag is not read again.
    for (const StockProduit& p : produits_)
        if (p.disponibleJour) selection_.insert(p.id);
    definirRecherche({});
}

// A row number is a position in affiches_, whose value is an index into produits_. With products
// A, B, C and a search that matches A and C, affiches_ is {0, 2} and row 1 is C. The reset makes
// the view drop its indexes, since a row may now stand for another product.
void ProduitsDuJourModel::definirRecherche(const QString& texte) {
    beginResetModel();
    affiches_.clear();
    const QString q = texte.toLower();
    // Only the test for emptiness is trimmed: three spaces list everything, while a space before a
    // word is part of what is looked for.
    const bool tous = texte.trimmed().isEmpty();
    for (int i = 0; i < produits_.size(); ++i)
        if (tous || produits_[i].nom.toLower().contains(q)) affiches_.append(i);
    endResetModel();
}

void ProduitsDuJourModel::toggle(int ligne) {
    if (ligne < 0 || ligne >= affiches_.size()) return;
    const qint64 id = produits_[affiches_[ligne]].id;
    // remove() returns false when the id was not there, so its result decides between unticking
    // and ticking.
    if (!selection_.remove(id)) selection_.insert(id);
    Q_EMIT dataChanged(index(ligne, 0), index(ligne, nbColonnes - 1));
}

void ProduitsDuJourModel::toutCocher() {
    for (int i : affiches_) selection_.insert(produits_[i].id);
    // Without a row, rowCount() - 1 would be -1 and the signal would carry invalid indexes.
    if (!affiches_.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, nbColonnes - 1));
}

void ProduitsDuJourModel::toutDecocher() {
    for (int i : affiches_) selection_.remove(produits_[i].id);
    if (!affiches_.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, nbColonnes - 1));
}

int ProduitsDuJourModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : affiches_.size(); }

int ProduitsDuJourModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : nbColonnes; }

QVariant ProduitsDuJourModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const StockProduit& p = produitALaLigne(index.row());
    // The bound is included: a stock equal to a default-built Quantite is marked as well as one
    // below it.
    const bool negatif = p.stockActuel <= Quantite();
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case designation:
                    return p.nom;
                case prix:
                    return texteMontant(p.pvStandard, StyleMontant::ecran);
                case stock:
                    return vente::nfQ(p.stockActuel);
                default:
                    return {};
            }
        case Qt::CheckStateRole:
            // The tick is only drawn from here. The model offers neither setData nor a checkable
            // flag, so the view does not toggle it by itself and a click on the box counts once,
            // through the dialog's clicked handler.
            if (index.column() == coche) return selection_.contains(p.id) ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == prix || index.column() == stock)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (index.column() == stock && negatif) return AppTheme::couleur(RoleCouleur::erreur);
            return {};
        case stockNegatifRole:
            return negatif;
        default:
            return {};
    }
}

QVariant ProduitsDuJourModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue((section == prix || section == stock ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case designation:
            return QStringLiteral("Désignation");
        case prix:
            return QStringLiteral("Prix");
        case stock:
            return QStringLiteral("Stock");
        default:
            return QString();
    }
}

// ---- Dialog ----

namespace {
QToolButton* flecheProduitsJour(icones::Glyphe g, const QString& bulle, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setProperty("variante", QStringLiteral("icone"));
    b->setIcon(icones::icone(g, [] { return AppTheme::courant().texteSecondaire; }));
    b->setIconSize({20, 20});
    b->setFixedSize(24, 24);
    b->setAutoRaise(true);
    b->setToolTip(bulle);
    b->hide();
    return b;
}
}  // namespace

DialogProduitsDuJour::DialogProduitsDuJour(QWidget* contexte, QList<StockProduit> produits)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 460)),
      model_(new ProduitsDuJourModel(std::move(produits), this)) {
    setObjectName(QStringLiteral("dialogProduitsDuJour"));
    definirTitre(icones::listeControle, QStringLiteral("Produits du jour"));
    auto* zone = new QWidget(carte());
    zone->setFixedHeight(480);
    auto* v = new QVBoxLayout(zone);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);

    recherche_ = new QLineEdit(zone);
    recherche_->setObjectName(QStringLiteral("rechercheProduitsJour"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher un produit…"));
    recherche_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    v->addWidget(recherche_);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    auto* cocher = new QPushButton(QStringLiteral("Tout cocher"), zone);
    auto* decocher = new QPushButton(QStringLiteral("Tout décocher"), zone);
    for (QPushButton* b : {cocher, decocher}) {
        b->setProperty("variante", QStringLiteral("texte"));
        boutons->addWidget(b);
    }
    cocher->setObjectName(QStringLiteral("toutCocher"));
    decocher->setObjectName(QStringLiteral("toutDecocher"));
    v->addLayout(boutons);

    haut_ = flecheProduitsJour(icones::flecheHaut, QStringLiteral("Défiler vers le haut"), zone);
    bas_ = flecheProduitsJour(icones::flecheBas, QStringLiteral("Défiler vers le bas"), zone);
    auto ligneFleche = [](QToolButton* b) {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        h->addStretch();
        h->addWidget(b);
        return h;
    };

    // Comes before the animation and the connections below, which need liste_ and its scroll bar.
    QStackedWidget* pile = construireListe(zone);

    v->addLayout(ligneFleche(haut_));
    v->addWidget(pile, 1);
    v->addLayout(ligneFleche(bas_));
    contenu()->addWidget(zone);

    animation_ = new QPropertyAnimation(liste_->verticalScrollBar(), "value", this);
    animation_->setDuration(150);
    animation_->setEasingCurve(QEasingCurve::OutCubic);

    // A tap anywhere on the row toggles the product.
    connect(liste_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) model_->toggle(i.row());
    });
    connect(recherche_, &QLineEdit::textChanged, this, [this, pile](const QString& t) {
        model_->definirRecherche(t);
        pile->setCurrentIndex(model_->rowCount() ? 0 : 1);
    });
    pile->setCurrentIndex(model_->rowCount() ? 0 : 1);
    connect(cocher, &QPushButton::clicked, model_, &ProduitsDuJourModel::toutCocher);
    connect(decocher, &QPushButton::clicked, model_, &ProduitsDuJourModel::toutDecocher);
    connect(haut_, &QToolButton::clicked, this, [this] { scrollDe(-60); });
    connect(bas_, &QToolButton::clicked, this, [this] { scrollDe(60); });
    connect(liste_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { verifierDebordement(); });
    liste_->viewport()->installEventFilter(this);

    construireActions();
}

// The products with their tick, or the sentence when the search finds none.
QStackedWidget* DialogProduitsDuJour::construireListe(QWidget* zone) {
    auto* pile = new QStackedWidget(zone);
    liste_ = new QTableView(pile);
    liste_->setObjectName(QStringLiteral("listeProduitsJour"));
    liste_->setModel(model_);
    liste_->setSelectionMode(QAbstractItemView::NoSelection);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setShowGrid(false);
    liste_->setFocusPolicy(Qt::NoFocus);
    liste_->setFrameShape(QFrame::NoFrame);
    liste_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes one scroll bar step one pixel, which scrollDe relies on: by item, a delta of 60 would
    // mean 60 rows.
    liste_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    liste_->verticalHeader()->hide();
    liste_->verticalHeader()->setDefaultSectionSize(36);
    liste_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* hh = liste_->horizontalHeader();
    hh->setSectionResizeMode(QHeaderView::Fixed);
    // Must follow the general Fixed mode, which would overwrite it. The name takes what the three
    // fixed columns, 175 pixels together, leave.
    hh->setSectionResizeMode(ProduitsDuJourModel::designation, QHeaderView::Stretch);
    hh->resizeSection(ProduitsDuJourModel::coche, 40);
    hh->resizeSection(ProduitsDuJourModel::prix, 75);
    hh->resizeSection(ProduitsDuJourModel::stock, 60);
    hh->setHighlightSections(false);
    liste_->setTextElideMode(Qt::ElideRight);
    pile->addWidget(liste_);
    vide_ = new QLabel(QStringLiteral("Aucun produit"), pile);
    static_cast<QLabel*>(vide_)->setAlignment(Qt::AlignCenter);
    vide_->setProperty("role", QStringLiteral("secondaire"));
    pile->addWidget(vide_);
    return pile;
}

void DialogProduitsDuJour::construireActions() {
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler->setProperty("variante", QStringLiteral("texte"));
    auto* enregistrer = new QPushButton(QStringLiteral("Enregistrer"), carte());
    enregistrer->setObjectName(QStringLiteral("enregistrerProduitsJour"));
    enregistrer->setProperty("variante", QStringLiteral("rempli"));
    ajouterAction(annuler);
    ajouterAction(enregistrer);
    // Both buttons only close, with 0 for giving up and 1 for saving; the result code is what
    // tells the caller whether to use selection().
    connect(annuler, &QPushButton::clicked, this, [this] { fermer(0); });
    connect(enregistrer, &QPushButton::clicked, this, [this] { fermer(1); });
}

// Showing the arrows takes height from the fixed 480-pixel area, so the list shrinks and its range
// changes, which leads back here. The second pass finds the same answer and returns early, which
// ends the loop.
void DialogProduitsDuJour::verifierDebordement() {
    // When the search finds nothing the table's page is hidden, so the arrows go as well, whatever
    // range the scroll bar still has.
    const bool deborde = liste_->isVisible() && liste_->verticalScrollBar()->maximum() > 0;
    if (deborde == debordement_) return;
    debordement_ = deborde;
    haut_->setVisible(deborde);
    bas_->setVisible(deborde);
    // The scroll bar stays visible and can be dragged while the list is longer than its box.
    liste_->setVerticalScrollBarPolicy(deborde ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void DialogProduitsDuJour::scrollDe(int delta) {
    QScrollBar* sb = liste_->verticalScrollBar();
    // While a scroll is running, the next step counts from its target and not from the position
    // reached, so quick taps add up: two taps from 0 aim at 120, even if the second comes when the
    // bar stands at 30.
    const int depart =
        animation_->state() == QAbstractAnimation::Running ? animation_->endValue().toInt() : sb->value();
    const int cible = std::clamp(depart + delta, 0, sb->maximum());
    // start() does nothing on a running animation, so it is stopped first; it then leaves from the
    // present position without a jump.
    animation_->stop();
    animation_->setStartValue(sb->value());
    animation_->setEndValue(cible);
    animation_->start();
}

bool DialogProduitsDuJour::eventFilter(QObject* o, QEvent* e) {
    // Waits for the event loop, since the filter runs before the viewport has handled the event
    // and the scroll range may still be the old one. The event itself goes on to the base class.
    if (liste_ && o == liste_->viewport() && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        QTimer::singleShot(0, this, [this] { verifierDebordement(); });
    return DialogueSuperpose::eventFilter(o, e);
}

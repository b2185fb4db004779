/*
 * Records goods received from a supplier in one step, and edits such an order later in a modal
 * layer. The tab keeps the whole entry in etat_: fields push their raw text into it, and
 * rafraichirChiffres() rewrites the computed labels from it. Structural changes to the basket go
 * through redessinerPanier(), which rebuilds the lines and ends with that refresh. One set of
 * panels is moved between a wide and a narrow page as the width changes. Saving leaves through a
 * callback: the screen records and reloads, while the edit dialogue saves the lines and closes.
 */
#include "screens/fournisseurs/commande_directe_screen.h"

#include "core/utils/bornes_saisie.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/horloge.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/fournisseurs/commandes_ui.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/rangee_fluide.h"
#include "services/commun/database_service.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "screens/shared/widgets/barre_titre.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace commandesetat;

namespace commandesdirectes {
namespace {

// Calls `suite` when the field loses the focus.
class SurSortie : public QObject {
public:
    // Parented to the field, so it is created with a bare new and goes away with the field. suite
    // may therefore capture the field's pointer.
    SurSortie(QLineEdit* champ, std::function<void()> suite) : QObject(champ), suite_(std::move(suite)) {
        champ->installEventFilter(this);
    }
    // A filter runs before the field handles the event itself. Returning false lets the field go
    // on to process its loss of focus normally.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut) suite_();
        return false;
    }

private:
    std::function<void()> suite_;
};

// Selects the whole text when the field takes the focus (a tap on it).
void toutSelectionnerAuFocus(QLineEdit* champ) {
    struct Filtre : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::FocusIn)
                QTimer::singleShot(0, o, [o] { static_cast<QLineEdit*>(o)->selectAll(); });
            return false;
        }
    };
    champ->installEventFilter(new Filtre(champ));
}

QLineEdit* nouveauChampQuantite(QWidget* parent) {
    auto* c = new QLineEdit(parent);
    // Limits the characters, not the form: an empty text, a lone comma or "1.2.3" still pass.
    // Turning the text into a quantity is left to the code that reads it. The validator is owned
    // by the field.
    c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), c));
    c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    c->setAlignment(Qt::AlignCenter);
    return c;
}

QLineEdit* nouveauChampMontant(QWidget* parent) {
    auto* c = new QLineEdit(parent);
    // DECIMAL(14,2) keeps 2 of its 14 digits after the point, which leaves 12 before it, so 999
    // 999 999 999 is the largest whole amount.
    attacherFiltre(c, MontantFormatter(bornes::chiffresEntiers(14, 2)));  // supplier order amounts: DECIMAL(14,2)
    c->setInputMethodHints(Qt::ImhDigitsOnly);
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

// A value shown in place of an input: it is made of labels, so there is nothing to edit and no
// signal to connect.
QWidget* champVerrouille(const QString& texte, icones::Glyphe g, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("champVerrouille"));
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(8, 5, 8, 5);
    auto* ic = new QLabel(f);
    icones::poser(ic, g, RoleCouleur::texteSecondaire, 16);
    h->addWidget(ic);
    auto* l = new QLabel(texte, f);
    l->setObjectName(QStringLiteral("texteVerrouille"));
    h->addWidget(l, 1);
    return f;
}

}  // namespace
}  // namespace commandesdirectes

// --- Product list

QVariant ProduitsCommandeModel::data(const QModelIndex& i, int role) const {
    // A row past the end gives an empty value instead of reading outside the list.
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const StockProduit& p = lignes().at(i.row());
    // The chosen product is recognised by its id, not by its row, so the mark stays on it when the
    // search changes the rows.
    const bool choisi = choisie(p.id);
    switch (role) {
        case Qt::DisplayRole:
            switch (i.column()) {
                case ColDesignation:
                    return p.nom;
                case ColPrixAchat:
                    return texteMontant(p.prixAchat, StyleMontant::decimales);
                case ColStock:
                    return texteQuantite(p.stockActuel);
                default:
                    return {};
            }
        case Qt::TextAlignmentRole:
            return i.column() == ColDesignation ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                : int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::FontRole:
            if (choisi && i.column() == ColDesignation) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            if (i.column() != ColStock) return {};
            // The negative case is tested first, then zero; what remains is positive. A stock of
            // -2 takes the error colour, 0 the warning colour and 5 the success colour.
            if (p.stockActuel < Quantite()) return AppTheme::couleur(RoleCouleur::erreur);
            if (p.stockActuel.estNulle()) return AppTheme::couleur(RoleCouleur::avertissement);
            return AppTheme::couleur(RoleCouleur::succes);
        case Qt::BackgroundRole: {
            if (!choisi) return {};
            QColor c = AppTheme::courant().primaire;
            // The alpha is out of 255: a tint of 30 shows on a light background, while a dark one
            // needs 90 for the row to stand out.
            c.setAlpha(AppTheme::courant().sombre ? 90 : 30);
            return c;
        }
        default:
            return {};
    }
}

QVariant ProduitsCommandeModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColDesignation:
            return QStringLiteral("Désignation");
        case ColPrixAchat:
            return QStringLiteral("P. Achat");
        case ColStock:
            return QStringLiteral("Stock");
        default:
            return {};
    }
}

// --- Tab

CommandeDirecteTab::CommandeDirecteTab(QList<Fournisseur> fournisseurs, QList<StockProduit> produits,
                                       QList<Emballage> emballages, bool magasinActif, const Horloge& horloge,
                                       Valider onValider, QWidget* parent)
    : QWidget(parent),
      etat_(std::move(produits), std::move(emballages), horloge.maintenant()),
      horloge_(horloge),
      onValider_(std::move(onValider)) {
    // A new order: the empty function means no banner with a close button.
    construire(fournisseurs, magasinActif, {});
}

CommandeDirecteTab::CommandeDirecteTab(QList<Fournisseur> fournisseurs, QList<StockProduit> produits,
                                       const StockAppro& aModifier, const Horloge& horloge, Modifier onModifier,
                                       std::function<void()> onFermer, QWidget* parent)
    : QWidget(parent),
      etat_(std::move(produits), aModifier, horloge.maintenant()),
      horloge_(horloge),
      onModifier_(std::move(onModifier)) {
    // An edit: etat_ is built from the existing order, and the destination list is not wanted. The
    // header then creates locked fields, so the supplier, payment mode, date and destination
    // inputs do not exist in this mode.
    construire(fournisseurs, false, std::move(onFermer));
}

// Builds the pieces, then fills them. The pieces set their starting values before connecting their
// signals, because the handlers call rafraichirChiffres(), which touches labels from the header,
// the quick entry and the footer alike. A signal during the construction would reach widgets not
// created yet.
void CommandeDirecteTab::construire(const QList<Fournisseur>& fournisseurs, bool magasinActif,
                                    std::function<void()> onFermer) {
    setObjectName(QStringLiteral("CommandeDirecteTab"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(10);
    // The banner's button calls onFermer without testing it, so the banner is built only when
    // there is a function to call.
    if (onFermer) v->addWidget(construireBandeau(std::move(onFermer)));
    v->addWidget(construireEntete(fournisseurs, magasinActif));

    // The wide page: the products beside the quick entry, the basket and the footer. The narrow one
    // (built empty) takes the same pieces when the tab is narrower than kLargeurEtroite.
    pile_ = new QStackedWidget(this);
    large_ = new QWidget(pile_);
    auto* panneaux = new QHBoxLayout(large_);
    panneaux->setContentsMargins(0, 0, 0, 0);
    panneaux->setSpacing(12);
    panneauProduits_ = construireListeProduits();
    panneaux->addWidget(panneauProduits_, 1);

    droite_ = new QWidget(large_);
    auto* vd = new QVBoxLayout(droite_);
    vd->setContentsMargins(0, 0, 0, 0);
    vd->setSpacing(10);
    saisieRapide_ = construireSaisieRapide(droite_);
    vd->addWidget(saisieRapide_);
    cadrePanier_ = construirePanier(droite_);
    // The basket can change width without the tab crossing its own boundary, so its resizes are
    // watched separately in eventFilter().
    cadrePanier_->installEventFilter(this);
    vd->addWidget(cadrePanier_, 1);
    pied_ = construirePied(droite_);
    vd->addWidget(pied_);
    panneaux->addWidget(droite_, 3);
    pile_->addWidget(large_);
    // The order matters: disposer() selects page 0 for the wide layout and page 1 for the narrow
    // one.
    pile_->addWidget(construireEtroit());
    v->addWidget(pile_, 1);

    // Last, once the widgets they write to exist. redessinerPanier() ends with
    // rafraichirChiffres(), which gives the figures their first values.
    rafraichirListe();
    redessinerPanier();
}

// Narrow, the products and the quick entry on one tab, the basket on the other, and the footer under
// both at the whole width, so that the total and "Enregistrer" stay in sight.
QWidget* CommandeDirecteTab::construireEtroit() {
    auto* page = new QWidget(pile_);
    auto* ve = new QVBoxLayout(page);
    ve->setContentsMargins(0, 0, 0, 0);
    ve->setSpacing(10);
    onglets_ = new QTabWidget(page);
    onglets_->setObjectName(QStringLiteral("ongletsCommande"));
    onglets_->setDocumentMode(true);
    // The order and the layout type are relied on by disposer(): tab 0 receives the products and
    // the quick entry, tab 1 the basket, and both layouts are cast to QVBoxLayout.
    for (const QString& nom : {QStringLiteral("Produits"), QStringLiteral("Panier")}) {
        auto* p = new QWidget(onglets_);
        auto* pl = new QVBoxLayout(p);
        pl->setContentsMargins(0, 8, 0, 0);
        pl->setSpacing(10);
        onglets_->addTab(p, nom);
    }
    ve->addWidget(onglets_, 1);
    return page;
}

void CommandeDirecteTab::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

// Moves the existing panels between the two pages instead of building a second set. Adding a
// widget to a layout takes it out of its former one and gives it a new parent, so typed text and
// connections survive the move.
void CommandeDirecteTab::disposer() {
    const bool etroit = width() < kLargeurEtroite;
    // Resizes come in long runs while a window is dragged; the panels move only when the boundary
    // is crossed.
    if (etroit == etroit_) return;
    etroit_ = etroit;
    if (etroit) {
        // Lifts the 320 pixel cap of the side panel, which would leave the products short of the
        // full width on a narrow page.
        panneauProduits_->setMaximumWidth(QWIDGETSIZE_MAX);
        auto* produits = static_cast<QVBoxLayout*>(onglets_->widget(0)->layout());
        produits->addWidget(panneauProduits_, 1);
        produits->addWidget(saisieRapide_);
        auto* panier = static_cast<QVBoxLayout*>(onglets_->widget(1)->layout());
        // The crates go with the basket they follow, and the header keeps one row.
        if (blocEmballages_) panier->addWidget(blocEmballages_);
        panier->addWidget(cadrePanier_, 1);
        // The footer joins the page's own layout, under the tab widget, and so stays visible
        // whichever tab is open.
        static_cast<QVBoxLayout*>(onglets_->parentWidget()->layout())->addWidget(pied_);
        pile_->setCurrentIndex(1);
    } else {
        panneauProduits_->setMaximumWidth(320);
        // blocEmballages_ and rangFournisseur_ are set together in construireEntete(), so testing
        // the first covers the second.
        if (blocEmballages_) rangFournisseur_->addWidget(blocEmballages_, 3);
        // Inserted at 0 to return to the left of droite_, which never left this layout.
        static_cast<QHBoxLayout*>(large_->layout())->insertWidget(0, panneauProduits_, 1);
        auto* vd = static_cast<QVBoxLayout*>(droite_->layout());
        // The three pieces are added back in their top to bottom order, since they had all moved
        // to the narrow page.
        vd->addWidget(saisieRapide_);
        vd->addWidget(cadrePanier_, 1);
        vd->addWidget(pied_);
        pile_->setCurrentIndex(0);
    }
    // The line style depends on etroit_ as well as on the basket's width, so it is decided again
    // after the move.
    suivreLargeurPanier();
}

bool CommandeDirecteTab::eventFilter(QObject* o, QEvent* e) {
    // Observes without consuming: the event still goes to the base class and on to the basket.
    if (o == cadrePanier_ && e->type() == QEvent::Resize) suivreLargeurPanier();
    return QWidget::eventFilter(o, e);
}

// The basket's lines are cards on the narrow page, and on the wide one while the basket is too
// narrow for its columns (a wide page just over the boundary leaves it little room).
void CommandeDirecteTab::suivreLargeurPanier() {
    const bool cartes = etroit_ || cadrePanier_->width() < kLargeurLignesPanier;
    // A redraw replaces the fields and loses the cursor in them, so it is kept for a real change
    // of style. The comparison is strict: a wide page whose basket is exactly kLargeurLignesPanier
    // wide keeps the columns.
    if (cartes == cartes_) return;
    cartes_ = cartes;
    redessinerPanier();
}

QWidget* CommandeDirecteTab::construireBandeau(std::function<void()> onFermer) {
    auto* bandeau = new QFrame(this);
    bandeau->setObjectName(QStringLiteral("bandeauModification"));
    auto* hb = new QHBoxLayout(bandeau);
    hb->setContentsMargins(12, 6, 6, 6);
    auto* ic = new QLabel(bandeau);
    icones::poser(ic, icones::crayon, RoleCouleur::texte, 18);
    hb->addWidget(ic);
    auto* t = new QLabel(QStringLiteral("Modifier la commande"), bandeau);
    apparence::texte(t, 16, 700);
    hb->addWidget(t, 1);
    auto* fermer = new QToolButton(bandeau);
    fermer->setObjectName(QStringLiteral("fermer"));
    fermer->setProperty("variante", "icone");
    fermer->setToolTip(QStringLiteral("Fermer"));
    fermer->setIcon(icones::icone(icones::fermer, [] { return AppTheme::courant().texte; }));
    connect(fermer, &QToolButton::clicked, this, [onFermer] { onFermer(); });
    hb->addWidget(fermer);
    return bandeau;
}

QWidget* CommandeDirecteTab::construireListeProduits() {
    auto* gauche = new QFrame(this);
    gauche->setObjectName(QStringLiteral("panneauProduits"));
    gauche->setProperty("role", "carte");
    gauche->setMinimumWidth(240);
    gauche->setMaximumWidth(320);
    auto* vg = new QVBoxLayout(gauche);
    vg->setContentsMargins(8, 8, 8, 8);
    recherche_ = new QLineEdit(gauche);
    recherche_->setObjectName(QStringLiteral("rechercheProduit"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher un produit…"));
    recherche_->setClearButtonEnabled(true);
    recherche_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    // The filter lives in etat_, and the list is refilled from it at each keystroke.
    connect(recherche_, &QLineEdit::textChanged, this, [this](const QString& t) {
        etat_.recherche = t;
        rafraichirListe();
    });
    vg->addWidget(recherche_);
    auto* pileListe = new QStackedWidget(gauche);
    vue_ = new QTableView(pileListe);
    vue_->setObjectName(QStringLiteral("listeProduitsCommande"));
    modele_ = new ProduitsCommandeModel(vue_);
    vue_->setModel(modele_);
    vue_->verticalHeader()->hide();
    vue_->horizontalHeader()->setSectionResizeMode(ProduitsCommandeModel::ColDesignation, QHeaderView::Stretch);
    vue_->horizontalHeader()->setSectionResizeMode(ProduitsCommandeModel::ColPrixAchat, QHeaderView::ResizeToContents);
    vue_->horizontalHeader()->setSectionResizeMode(ProduitsCommandeModel::ColStock, QHeaderView::ResizeToContents);
    // The view's own selection is off: the highlight comes from the model through the chosen id,
    // which survives the refill of the rows.
    vue_->setSelectionMode(QAbstractItemView::NoSelection);
    vue_->setShowGrid(false);
    vue_->setFrameShape(QFrame::NoFrame);
    vue_->setFocusPolicy(Qt::NoFocus);
    connect(vue_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) _selectionnerProduit(modele_->ligne(i.row()));
    });
    pileListe->addWidget(vue_);
    auto* aucun = new QLabel(QStringLiteral("Aucun produit"), pileListe);
    aucun->setObjectName(QStringLiteral("aucunProduit"));
    aucun->setAlignment(Qt::AlignCenter);
    apparence::ton(aucun, apparence::Ton::secondaire);
    pileListe->addWidget(aucun);
    // The sentence for an empty list follows modelReset, so it stays right as long as the model is
    // refilled through a reset. It is connected before the first fill at the end of construire().
    connect(modele_, &QAbstractItemModel::modelReset, pileListe,
            [this, pileListe] { pileListe->setCurrentIndex(modele_->rowCount() == 0 ? 1 : 0); });
    vg->addWidget(pileListe, 1);
    return gauche;
}

QWidget* CommandeDirecteTab::construireSaisieRapide(QWidget* droite) {
    auto* rapide = new QFrame(droite);
    rapide->setObjectName(QStringLiteral("saisieRapide"));
    rapide->setProperty("role", "carte");
    // The product, its price and quantity, then the line's amount and the button: under them when narrow.
    auto* saisie = new QWidget(rapide);
    auto* hr = new QHBoxLayout(saisie);
    auto* validation = new QWidget(rapide);
    auto* chiffres = new QWidget(validation);
    auto* hv = new QHBoxLayout(chiffres);
    for (QHBoxLayout* l : {hr, hv}) l->setContentsMargins(0, 0, 0, 0);
    new DeuxRangs(rapide, saisie, validation, -1, QMargins(10, 8, 10, 8), Qt::AlignRight);
    nomSaisie_ = new QLabel(rapide);
    nomSaisie_->setObjectName(QStringLiteral("produitSaisie"));
    nomSaisie_->setMinimumWidth(80);
    // Ignored makes the layout disregard the name's natural width, so a long name cannot push the
    // price and quantity out of the row.
    nomSaisie_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Narrow, a long name goes onto a second line rather than being cut.
    nomSaisie_->setWordWrap(true);
    hr->addWidget(nomSaisie_, 2);
    prixSaisie_ = commandesdirectes::nouveauChampMontant(rapide);
    prixSaisie_->setObjectName(QStringLiteral("prixSaisie"));
    prixSaisie_->setPlaceholderText(QStringLiteral("Prix achat"));
    prixSaisie_->setMaximumWidth(130);
    // Room for a crate's price: narrower, the row folds rather than cut the figures.
    prixSaisie_->setMinimumWidth(100);
    connect(prixSaisie_, &QLineEdit::textChanged, this, [this] { rafraichirChiffres(); });
    hr->addWidget(prixSaisie_, 1);
    hr->addWidget(new QLabel(QStringLiteral("FCFA"), rapide));
    qteSaisie_ = commandesdirectes::nouveauChampQuantite(rapide);
    qteSaisie_->setObjectName(QStringLiteral("qteSaisie"));
    qteSaisie_->setPlaceholderText(QStringLiteral("Quantité"));
    // Set before the connection: the handler refreshes apercu_, which is created a few lines
    // below.
    qteSaisie_->setText(QStringLiteral("1"));
    qteSaisie_->setMaximumWidth(90);
    connect(qteSaisie_, &QLineEdit::textChanged, this, [this] { rafraichirChiffres(); });
    // Enter in the quantity adds the line like the button does. _ajouterLigne reads both fields
    // itself, so the two ways behave alike.
    connect(qteSaisie_, &QLineEdit::returnPressed, this, &CommandeDirecteTab::_ajouterLigne);
    hr->addWidget(qteSaisie_, 1);
    apercu_ = new QLabel(QStringLiteral("—"), chiffres);
    apercu_->setObjectName(QStringLiteral("apercuSaisie"));
    apercu_->setMinimumWidth(100);
    apercu_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(apercu_, 13, 700);
    hv->addWidget(apercu_);
    unitesSaisie_ = new QLabel(chiffres);
    unitesSaisie_->setObjectName(QStringLiteral("unitesSaisie"));
    apparence::texte(unitesSaisie_, 12);
    apparence::ton(unitesSaisie_, apparence::Ton::secondaire);
    hv->addWidget(unitesSaisie_);
    ajouter_ = new QPushButton(QStringLiteral("Ajouter"), validation);
    ajouter_->setObjectName(QStringLiteral("ajouter"));
    ajouter_->setProperty("variante", "rempli");
    ajouter_->setIcon(icones::icone(icones::plus, RoleCouleur::surAccent));
    connect(ajouter_, &QPushButton::clicked, this, &CommandeDirecteTab::_ajouterLigne);
    // Narrower still, the button goes under the amount.
    new DeuxRangs(validation, chiffres, ajouter_, -1, {}, Qt::AlignRight);
    return rapide;
}

// Page 0 is the sentence for an empty basket and page 1 the scrolling lines; redessinerPanier()
// picks one by these indexes.
QWidget* CommandeDirecteTab::construirePanier(QWidget* droite) {
    auto* cadrePanier = new QFrame(droite);
    cadrePanier->setObjectName(QStringLiteral("panier"));
    cadrePanier->setProperty("role", "carte");
    auto* vp = new QVBoxLayout(cadrePanier);
    vp->setContentsMargins(10, 8, 10, 8);
    pilePanier_ = new QStackedWidget(cadrePanier);
    auto* vide = new QLabel(QStringLiteral("Panier vide — cliquer sur un produit pour commencer"), pilePanier_);
    vide->setObjectName(QStringLiteral("panierVide"));
    vide->setAlignment(Qt::AlignCenter);
    vide->setWordWrap(true);
    apparence::ton(vide, apparence::Ton::secondaire);
    pilePanier_->addWidget(vide);
    auto* zone = miseenpage::zoneDefilante(nullptr, pilePanier_, Qt::ScrollBarAsNeeded);
    conteneurPanier_ = new QWidget(zone);
    panier_ = new QVBoxLayout(conteneurPanier_);
    panier_->setContentsMargins(0, 0, 0, 0);
    panier_->setSpacing(4);
    zone->setWidget(conteneurPanier_);
    pilePanier_->addWidget(zone);
    vp->addWidget(pilePanier_);
    return cadrePanier;
}

QWidget* CommandeDirecteTab::construirePied(QWidget* droite) {
    auto* pied = new QFrame(droite);
    pied->setObjectName(QStringLiteral("piedCommande"));
    pied->setProperty("role", "carte");
    // The total, then the payment and "Enregistrer": under it, to the right, when the card is too narrow.
    auto* totaux = new QWidget(pied);
    auto* vt = new QVBoxLayout(totaux);
    vt->setContentsMargins(0, 0, 0, 0);
    auto* paiement = new QWidget(pied);
    auto* hp = new QHBoxLayout(paiement);
    hp->setContentsMargins(0, 0, 0, 0);
    new DeuxRangs(pied, totaux, paiement, -1, QMargins(12, 8, 12, 8), Qt::AlignRight);
    auto* lt = new QLabel(QStringLiteral("Montant total"), pied);
    apparence::ton(lt, apparence::Ton::secondaire);
    vt->addWidget(lt);
    total_ = new QLabel(pied);
    total_->setObjectName(QStringLiteral("totalCommande"));
    apparence::texte(total_, 24, 800);
    vt->addWidget(total_);
    auto* vm = new QVBoxLayout();
    libelleMontant_ = new QLabel(pied);
    apparence::ton(libelleMontant_, apparence::Ton::secondaire);
    vm->addWidget(libelleMontant_);
    auto* hm = new QHBoxLayout();
    montantPaye_ = commandesdirectes::nouveauChampMontant(pied);
    montantPaye_->setObjectName(QStringLiteral("montantPaye"));
    // Written before the connection, so showing the stored amount does not trigger a refresh of
    // labels that are still missing.
    montantPaye_->setText(etat_.texteMontantPaye);
    montantPaye_->setMaximumWidth(160);
    // The amount paid of a received order is moved by the supplier's payments, not by its edit.
    montantPaye_->setReadOnly(etat_.modeEdition());
    connect(montantPaye_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Kept as typed text; etat_ turns it into an amount when the remainder or the order is
        // worked out.
        etat_.texteMontantPaye = t;
        rafraichirChiffres();
    });
    hm->addWidget(montantPaye_);
    hm->addWidget(new QLabel(QStringLiteral("FCFA"), pied));
    vm->addLayout(hm);
    // A widget rather than a bare layout, so that the caption and the amount can be hidden
    // together.
    ligneReste_ = new QWidget(pied);
    auto* hrs = new QHBoxLayout(ligneReste_);
    hrs->setContentsMargins(0, 0, 0, 0);
    hrs->addWidget(new QLabel(QStringLiteral("Reste à payer"), ligneReste_));
    reste_ = new QLabel(ligneReste_);
    reste_->setObjectName(QStringLiteral("resteAPayer"));
    apparence::texte(reste_, 14, 700);
    hrs->addWidget(reste_);
    hrs->addStretch(1);
    vm->addWidget(ligneReste_);
    hp->addLayout(vm);
    enregistrer_ = new QPushButton(
        etat_.modeEdition() ? QStringLiteral("Enregistrer\nles modifications") : QStringLiteral("Enregistrer"), pied);
    enregistrer_->setObjectName(QStringLiteral("enregistrer"));
    enregistrer_->setProperty("variante", "rempli");
    enregistrer_->setIcon(
        icones::icone(etat_.modeEdition() ? icones::disquette : icones::caisse, RoleCouleur::surAccent));
    enregistrer_->setMinimumHeight(48);
    connect(enregistrer_, &QPushButton::clicked, this, &CommandeDirecteTab::_valider);
    hp->addWidget(enregistrer_);
    return pied;
}

QWidget* CommandeDirecteTab::construireEntete(const QList<Fournisseur>& fournisseurs, bool magasinActif) {
    auto* entete = new QFrame(this);
    entete->setObjectName(QStringLiteral("enteteCommande"));
    entete->setProperty("role", "carte");
    // The supplier and the crates, then the other fields: under them when the window is narrow.
    auto* gauche = new QWidget(entete);
    auto* h = new QHBoxLayout(gauche);
    auto* droite = new QWidget(entete);
    auto* hd = new QHBoxLayout(droite);
    for (QHBoxLayout* l : {h, hd}) {
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(14);
    }
    new DeuxRangs(entete, gauche, droite, 14, QMargins(12, 8, 12, 8));
    // The edit stops here with its locked header. The members set further down, from fournisseurs_
    // to destination_, belong to a new order, which is why code that can run in both modes tests
    // them or the mode first.
    if (etat_.modeEdition()) {
        construireEnteteModification(entete, h, hd, fournisseurs);
        return entete;
    }
    fournisseurs_ = new QComboBox(entete);
    fournisseurs_->setObjectName(QStringLiteral("fournisseur"));
    fournisseurs_->setPlaceholderText(QStringLiteral("Sélectionner…"));
    for (const Fournisseur& f : fournisseurs) fournisseurs_->addItem(f.nom, f.id);
    // The first addItem selects item 0 by itself; going back to -1 shows the placeholder and makes
    // the user choose. It precedes the connection because the handler would refresh widgets not
    // built yet.
    fournisseurs_->setCurrentIndex(-1);
    fournisseurs_->setMinimumContentsLength(12);
    fournisseurs_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(fournisseurs_, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QVariant id = fournisseurs_->itemData(i);
        // itemData(-1) is invalid, so having nothing selected leaves the supplier empty.
        etat_.fournisseurId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        rafraichirChiffres();
    });
    h->addWidget(miseenpage::avecLibelle(QStringLiteral("Fournisseur"), fournisseurs_, entete), 2);

    auto* cellules = new QWidget(entete);
    auto* g = new QGridLayout(cellules);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(8);
    g->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int parRang = 4;
    int n = 0;
    for (const Emballage& e : etat_.emballages()) {
        // Four cells to a row: n = 5 gives row 5 / 4 = 1 and column 5 % 4 = 1, the second cell of
        // the second row.
        g->addWidget(construireCelluleEmballage(e, cellules), n / parRang, n % parRang);
        ++n;
    }
    if (n > 0) {
        blocEmballages_ = miseenpage::avecLibelle(QStringLiteral("Emballages reçus"), cellules, entete);
        rangFournisseur_ = h;
        h->addWidget(blocEmballages_, 3);
    } else {
        // With no crates the empty grid is dropped at once and blocEmballages_ is not set, which
        // disposer() tests before moving it.
        delete cellules;
    }
    construireChampsOperation(entete, hd, magasinActif);
    return entete;
}

void CommandeDirecteTab::construireEnteteModification(QWidget* entete, QHBoxLayout* h, QHBoxLayout* hd,
                                                      const QList<Fournisseur>& fournisseurs) {
    // Stays for an order without a supplier, and also for one whose supplier is not in the list
    // received.
    QString nom = QStringLiteral("Sans fournisseur");
    for (const Fournisseur& f : fournisseurs)
        if (etat_.fournisseurId && f.id == *etat_.fournisseurId) nom = f.nom;
    h->addWidget(miseenpage::avecLibelle(QStringLiteral("Fournisseur"),
                                         commandesdirectes::champVerrouille(nom, icones::cadenas, entete), entete),
                 2);
    auto* note = new QLabel(QStringLiteral("Emballages non modifiables depuis cet écran."), entete);
    note->setObjectName(QStringLiteral("noteEmballages"));
    note->setProperty("italique", true);
    apparence::ton(note, apparence::Ton::secondaire);
    h->addWidget(note, 3);
    hd->addWidget(miseenpage::avecLibelle(
        QStringLiteral("Date opération"),
        commandesdirectes::champVerrouille(etat_.dateOperation.toString(QStringLiteral("dd/MM/yyyy")),
                                           icones::calendrier, entete),
        entete));
}

QWidget* CommandeDirecteTab::construireCelluleEmballage(const Emballage& e, QWidget* cellules) {
    auto* c = new QFrame(cellules);
    c->setObjectName(QStringLiteral("celluleEmballage"));
    auto* vc = new QVBoxLayout(c);
    vc->setContentsMargins(6, 3, 6, 3);
    vc->setSpacing(2);
    auto* nom = new QLabel(nomCourtEmballage(e.nom), c);
    apparence::texte(nom, 11, 600);
    vc->addWidget(nom, 0, Qt::AlignHCenter);
    auto* hc = new QHBoxLayout();
    auto* net = new QLabel(c);
    net->setObjectName(QStringLiteral("net_%1").arg(e.id));
    net->setMinimumWidth(28);
    net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(net, 13, 700);
    hc->addWidget(net);
    auto* champ = commandesdirectes::nouveauChampQuantite(c);
    // The id in the name makes the field unique among the cells, as for net_ above.
    champ->setObjectName(QStringLiteral("rendu_%1").arg(e.id));
    // Whole crates only.
    champ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), champ));
    champ->setInputMethodHints(Qt::ImhDigitsOnly);
    champ->setFixedWidth(48);
    champ->setText(etat_.textesRendus.value(e.id));
    champ->setToolTip(QStringLiteral("Rendus"));
    // The id is copied because e is a reference into the list of crates and the handler runs long
    // after this method. The text was set above, before the connection, so filling the field does
    // not write back.
    connect(champ, &QLineEdit::textChanged, this, [this, id = e.id](const QString& t) {
        etat_.textesRendus[id] = t;
        rafraichirChiffres();
    });
    struct Vider : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* o, QEvent* ev) override {
            // A press empties the field so that typing replaces the old count: pressing on 12 and
            // typing 5 gives 5, not 125. Returning false lets the press place the cursor as usual.
            if (ev->type() == QEvent::MouseButtonPress) static_cast<QLineEdit*>(o)->clear();
            return false;
        }
    };
    champ->installEventFilter(new Vider(champ));
    new commandesdirectes::SurSortie(champ, [champ] {
        // Completes the clearing above: leaving without typing puts "0" back. This setText goes
        // through textChanged, so etat_ receives the 0 as well.
        if (champ->text().trimmed().isEmpty()) champ->setText(QStringLiteral("0"));
    });
    hc->addWidget(champ);
    vc->addLayout(hc);
    // Both maps are keyed by crate id: _valider() puts the fields back to zero through the first,
    // rafraichirChiffres() updates the nets through the second.
    renduCtrls_.insert(e.id, champ);
    nets_.insert(e.id, net);
    return c;
}

void CommandeDirecteTab::construireChampsOperation(QWidget* entete, QHBoxLayout* hd, bool magasinActif) {
    mode_ = new QComboBox(entete);
    mode_->setObjectName(QStringLiteral("modePaiement"));
    // The item data, not the translated label, is what goes into etat_ and is compared in
    // rafraichirChiffres(), so the labels can change freely.
    mode_->addItem(QStringLiteral("Cash"), QStringLiteral("cash"));
    mode_->addItem(QStringLiteral("Crédit"), QStringLiteral("credit"));
    connect(mode_, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QString m = mode_->itemData(i).toString();
        // An unknown mode passed to choisirModePaiement() selects index -1, whose data is empty;
        // the state then falls back to cash while the list shows nothing.
        etat_.modePaiement = m.isEmpty() ? QStringLiteral("cash") : m;
        rafraichirChiffres();
    });
    hd->addWidget(miseenpage::avecLibelle(QStringLiteral("Mode de paiement"), mode_, entete));

    auto* date = new ChampDate(QStringLiteral("Date opération"), etat_.dateOperation, entete);
    date->setObjectName(QStringLiteral("dateOperation"));
    // The last day given to the field is tomorrow: on the 10th of a month, the 11th.
    date->definirDernierJour(horloge_.aujourdhui().addDays(1));
    connect(date, &ChampDate::choisie, this, [this](const QDate& j) { etat_.dateOperation = j; });
    champDate_ = date;
    hd->addWidget(date);

    // The choice exists only when the second storage is in use; otherwise destination_ is not
    // created and etat_ keeps its own destination.
    if (magasinActif) {
        destination_ = new QComboBox(entete);
        destination_->setObjectName(QStringLiteral("destination"));
        destination_->addItem(QStringLiteral("Boutique"), QStringLiteral("boutique"));
        destination_->addItem(QStringLiteral("Magasin"), QStringLiteral("magasin"));
        connect(destination_, &QComboBox::currentIndexChanged, this, [this](int i) {
            const QString d = destination_->itemData(i).toString();
            etat_.destination = d.isEmpty() ? QStringLiteral("boutique") : d;
        });
        hd->addWidget(miseenpage::avecLibelle(QStringLiteral("Stockage de destination"), destination_, entete));
    }
}

void CommandeDirecteTab::choisirFournisseur(std::optional<qint64> id) {
    // The list does not exist during an edit, where the supplier is locked. No id, or an id not in
    // the list, gives -1, and the handler then empties the supplier.
    if (fournisseurs_) fournisseurs_->setCurrentIndex(id ? fournisseurs_->findData(*id) : -1);
}

void CommandeDirecteTab::choisirDate(const QDate& jour) {
    // An edit has a locked label in place of champDate_, so the cast below would have nothing to
    // work on.
    if (etat_.modeEdition()) return;
    etat_.dateOperation = jour;
    static_cast<ChampDate*>(champDate_)->definirDate(jour);
}

void CommandeDirecteTab::choisirDestination(const QString& destination) {
    if (destination_) destination_->setCurrentIndex(destination_->findData(destination));
}

void CommandeDirecteTab::choisirModePaiement(const QString& mode) {
    if (mode_) mode_->setCurrentIndex(mode_->findData(mode));
}

void CommandeDirecteTab::rafraichirListe() {
    // The filtered products go to the model with the id of the chosen one, so the highlight and
    // the rows are replaced together.
    modele_->definir(etat_.produitsFiltres(),
                     etat_.produitSelectionne() ? std::optional<qint64>(etat_.produitSelectionne()->id) : std::nullopt);
}

void CommandeDirecteTab::_selectionnerProduit(const StockProduit& p) {
    // The state changes before the fields: their textChanged handlers call rafraichirChiffres(),
    // which must already see the new product. p is not read after this line, so the refill of the
    // model below cannot affect it.
    const CommandeDirecte::Prefill pre = etat_.selectionner(p);
    qteSaisie_->setText(pre.quantite);
    prixSaisie_->setText(pre.prix);
    rafraichirListe();
    // Needed on top of the handlers, because setText emits nothing when the text is unchanged.
    // Going from one product to another with the same quantity and price would otherwise leave the
    // old name shown.
    rafraichirChiffres();
    qteSaisie_->setFocus();
    // The suggested quantity is selected so that typing replaces it; Enter then adds the line
    // without using the mouse.
    qteSaisie_->selectAll();
}

void CommandeDirecteTab::_ajouterLigne() {
    // A refused entry leaves both fields as typed, ready to be corrected.
    if (!etat_.ajouter(qteSaisie_->text(), prixSaisie_->text())) return;
    qteSaisie_->setText(QStringLiteral("1"));
    prixSaisie_->clear();
    // Adding a line may change which product is chosen in etat_, so the highlight is taken from it
    // again.
    rafraichirListe();
    redessinerPanier();
}

void CommandeDirecteTab::_supprimerLigne(int index) {
    etat_.supprimer(index);
    redessinerPanier();
}

void CommandeDirecteTab::plus(int index) {
    etat_.plus(index);
    // The line's field is rebuilt with the new quantity, so it need not be written to separately.
    redessinerPanier();
}

void CommandeDirecteTab::moins(int index) {
    etat_.moins(index);
    redessinerPanier();
}

// Rebuilds the basket from etat_.lignes() in the current style, columns or cards. Typing in a line
// does not come here but to rafraichirChiffres(), since a rebuild would destroy the field being
// typed in.
void CommandeDirecteTab::redessinerPanier() {
    while (QLayoutItem* it = panier_->takeAt(0)) {
        // The call often starts in a button of one of these rows, so the widgets are destroyed
        // later, once its signal has returned.
        if (it->widget()) it->widget()->deleteLater();
        delete it;
    }
    // Cleared before the rebuild: the maps hold pointers into the rows just discarded, and
    // rafraichirChiffres() and _valider() go through them. The new rows register themselves again
    // under their product id.
    qteCtrls_.clear();
    prixCtrls_.clear();
    montants_.clear();
    unites_.clear();
    const auto& lignes = etat_.lignes();
    pilePanier_->setCurrentIndex(lignes.isEmpty() ? 0 : 1);
    // A card names its own fields: no column titles over cards.
    if (!lignes.isEmpty() && !cartes_) panier_->addWidget(construireTitresPanier());
    for (const CommandeDirecte::Ligne& l : lignes) panier_->addWidget(construireLignePanier(l));
    panier_->addStretch(1);
    // The lines are built with empty amount and unit labels; this call fills them.
    rafraichirChiffres();
}

QWidget* CommandeDirecteTab::construireTitresPanier() {
    auto* titres = new QWidget(conteneurPanier_);
    auto* ht = new QHBoxLayout(titres);
    ht->setContentsMargins(4, 0, 4, 0);
    // The weights 3, 2, 2, 2 repeat those of the columns in construireLignePanier(); the two must
    // change together or the titles drift from their columns.
    const QList<std::pair<QString, int>> cols{{QStringLiteral("Désignation"), 3},
                                              {QStringLiteral("Prix (casier ou unité)"), 2},
                                              {QStringLiteral("Casiers ou unités"), 2},
                                              {QStringLiteral("Montant"), 2}};
    for (const auto& [t, s] : cols) {
        auto* l = new QLabel(t, titres);
        apparence::texte(l, 12, 700);
        apparence::ton(l, apparence::Ton::secondaire);
        ht->addWidget(l, s);
    }
    // Room at the end where the lines have their remove button, which has no title.
    ht->addSpacing(32);
    return titres;
}

QWidget* CommandeDirecteTab::construireLignePanier(const CommandeDirecte::Ligne& l) {
    // The handlers keep the product id and look up the index when they run. An index captured here
    // would point to another line once an earlier one is removed.
    const qint64 id = l.produit.id;
    auto* rang = new QFrame(conteneurPanier_);
    rang->setObjectName(cartes_ ? QStringLiteral("carteLignePanier") : QStringLiteral("lignePanier"));
    auto* noms = new QWidget(rang);
    noms->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* vn = new QVBoxLayout(noms);
    vn->setContentsMargins(0, 0, 0, 0);
    vn->setSpacing(0);
    auto* nom = new QLabel(l.produit.nom, noms);
    nom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    vn->addWidget(nom);
    auto* unites = new QLabel(noms);
    unites->setObjectName(QStringLiteral("unites_%1").arg(id));
    unites->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    apparence::texte(unites, 11);
    apparence::ton(unites, apparence::Ton::secondaire);
    vn->addWidget(unites);
    unites_.insert(id, unites);
    auto* prix = commandesdirectes::nouveauChampMontant(rang);
    prix->setObjectName(QStringLiteral("prix_%1").arg(id));
    // Before the connection, so showing the stored price does not send it back through
    // definirPrix().
    prix->setText(Formatters::nombre(l.prix));
    commandesdirectes::toutSelectionnerAuFocus(prix);
    connect(prix, &QLineEdit::textChanged, this, [this, id](const QString& t) {
        etat_.definirPrix(etat_.indexDe(id), t);
        rafraichirChiffres();
    });
    new commandesdirectes::SurSortie(prix, [this, id, prix] {
        const int k = etat_.indexDe(id);
        // The line may already be gone when its field loses the focus, for instance because it has
        // just been removed.
        if (k < 0) return;
        // quitterPrix() settles the price and returns the text to show. Blocking the signal keeps
        // that text from being read as new input; the refresh is then called by hand.
        const QSignalBlocker b(prix);
        prix->setText(etat_.quitterPrix(k, prix->text()));
        rafraichirChiffres();
    });
    QWidget* quantite = construireQuantitePanier(l, rang);
    auto* montant = new QLabel(rang);
    montant->setObjectName(QStringLiteral("montant_%1").arg(id));
    montant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(montant, 13, 700);
    auto* sup = new QToolButton(rang);
    sup->setObjectName(QStringLiteral("supprimer"));
    sup->setProperty("variante", "icone");
    sup->setToolTip(QStringLiteral("Retirer"));
    sup->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
    connect(sup, &QToolButton::clicked, this, [this, id] { _supprimerLigne(etat_.indexDe(id)); });
    // The same widgets are arranged in two ways, so the handlers and maps do not depend on the
    // style. The style is fixed for the life of the row: a change goes through redessinerPanier().
    if (cartes_) {
        // The name and the remove button over the price, the quantity and the amount.
        auto* g = new QGridLayout(rang);
        g->setContentsMargins(10, 6, 6, 8);
        g->setHorizontalSpacing(10);
        g->setVerticalSpacing(4);
        // Four columns: the name spans 0 to 2 and the button takes 3. Below, the price and
        // quantity take 0 and 1, and the amount spans 2 and 3 so that it ends under the button.
        g->addWidget(noms, 0, 0, 1, 3);
        g->addWidget(sup, 0, 3, Qt::AlignRight | Qt::AlignTop);
        g->addWidget(miseenpage::avecLibelle(QStringLiteral("Prix (casier ou unité)"), prix, rang), 1, 0);
        g->addWidget(miseenpage::avecLibelle(QStringLiteral("Casiers ou unités"), quantite, rang), 1, 1);
        g->addWidget(montant, 1, 2, 1, 2, Qt::AlignRight | Qt::AlignBottom);
        for (int c : {0, 1, 2}) g->setColumnStretch(c, 1);
    } else {
        auto* h = new QHBoxLayout(rang);
        h->setContentsMargins(4, 2, 4, 2);
        h->addWidget(noms, 3);
        h->addWidget(prix, 2);
        h->addWidget(quantite, 2);
        h->addWidget(montant, 2);
        h->addWidget(sup);
    }
    prixCtrls_.insert(id, prix);
    montants_.insert(id, montant);
    return rang;
}

// The "−" button, the line's quantity field and the "+" button.
QWidget* CommandeDirecteTab::construireQuantitePanier(const CommandeDirecte::Ligne& l, QWidget* rang) {
    const qint64 id = l.produit.id;
    auto* cq = new QWidget(rang);
    auto* hq = new QHBoxLayout(cq);
    hq->setContentsMargins(0, 0, 0, 0);
    hq->setSpacing(2);
    auto* moinsB = new QToolButton(cq);
    moinsB->setObjectName(QStringLiteral("moins"));
    moinsB->setText(QStringLiteral("−"));
    // The index is looked up at the click, so the button follows its product and not its position.
    connect(moinsB, &QToolButton::clicked, this, [this, id] { moins(etat_.indexDe(id)); });
    hq->addWidget(moinsB);
    auto* qte = commandesdirectes::nouveauChampQuantite(cq);
    qte->setObjectName(QStringLiteral("qte_%1").arg(id));
    qte->setText(texteQuantite(l.quantite));
    qte->setMinimumWidth(44);
    commandesdirectes::toutSelectionnerAuFocus(qte);
    connect(qte, &QLineEdit::textChanged, this, [this, id](const QString& t) {
        // When the text is not taken as a quantity, the figures are left as they were, so they do
        // not jump while a number is half typed.
        if (etat_.definirQuantite(etat_.indexDe(id), t)) rafraichirChiffres();
    });
    new commandesdirectes::SurSortie(qte, [this, id, qte] {
        const int k = etat_.indexDe(id);
        if (k < 0) return;
        const QSignalBlocker b(qte);
        // On leaving, the field shows the text etat_ settles on for the line, whatever was left in
        // it. The signal is blocked so that this is not taken for typing.
        qte->setText(etat_.quitterQuantite(k, qte->text()));
        rafraichirChiffres();
    });
    hq->addWidget(qte, 1);
    auto* plusB = new QToolButton(cq);
    plusB->setObjectName(QStringLiteral("plus"));
    plusB->setText(QStringLiteral("+"));
    connect(plusB, &QToolButton::clicked, this, [this, id] { plus(etat_.indexDe(id)); });
    hq->addWidget(plusB);
    qteCtrls_.insert(id, qte);
    return cq;
}

// Rewrites the computed texts from etat_ and changes no input's text, just placeholders and
// labels. It can therefore be called from textChanged handlers without calling itself again.
void CommandeDirecteTab::rafraichirChiffres() {
    const auto& sel = etat_.produitSelectionne();
    if (sel) {
        nomSaisie_->setText(sel->nom);
        nomSaisie_->setProperty("italique", false);
        apparence::ton(nomSaisie_, apparence::Ton::aucun);
    } else {
        nomSaisie_->setText(QStringLiteral("← Cliquer sur un produit"));
        nomSaisie_->setProperty("italique", true);
        apparence::ton(nomSaisie_, apparence::Ton::secondaire);
    }
    ajouter_->setEnabled(sel.has_value());
    // Worked out from the raw text of the two fields: nothing of the quick entry is in the basket
    // before _ajouterLigne().
    apercu_->setText(etat_.apercu(qteSaisie_->text(), prixSaisie_->text()));
    // The fields count crates at the crate's price for a product sold by the crate.
    const Quantite parCasier = sel ? sel->qteParCasier : Quantite();
    qteSaisie_->setPlaceholderText(sel ? conditionnement::libelleQuantite(parCasier) : QStringLiteral("Quantité"));
    prixSaisie_->setPlaceholderText(sel ? conditionnement::libellePrix(parCasier) : QStringLiteral("Prix achat"));
    unitesSaisie_->setText(sel ? conditionnement::equivalence(lireQuantite(qteSaisie_->text()), parCasier) : QString());
    for (const CommandeDirecte::Ligne& l : etat_.lignes()) {
        // Price times quantity in the line's own unit: 4 crates at 2 500 show 10 000. value()
        // gives null for an id without a label, hence the test.
        if (QLabel* m = montants_.value(l.produit.id)) m->setText(Formatters::fcfa(l.prix * l.quantite));
        if (QLabel* u = unites_.value(l.produit.id))
            u->setText(conditionnement::libellePrix(l.produit.qteParCasier) + QStringLiteral(" · ") +
                       conditionnement::equivalence(l.quantite, l.produit.qteParCasier));
    }
    for (auto it = nets_.cbegin(); it != nets_.cend(); ++it)
        it.value()->setText(texteQuantite(etat_.netEmballage(it.key())));
    total_->setText(Formatters::fcfa(etat_.total()));
    // The chosen payment mode counts for a new order alone; an edit ignores it and shows the
    // remainder in any case.
    const bool credit = !etat_.modeEdition() && etat_.modePaiement == QLatin1String("credit");
    libelleMontant_->setText(credit ? QStringLiteral("Avance versée") : QStringLiteral("Montant payé"));
    ligneReste_->setVisible(etat_.modeEdition() || credit);
    reste_->setText(Formatters::fcfa(etat_.reste()));
    apparence::ton(
        reste_, etat_.modeEdition() && etat_.reste().estNul() ? apparence::Ton::succes : apparence::Ton::avertissement);
    enregistrer_->setEnabled(etat_.peutEnregistrer(enregistrement_));
}

void CommandeDirecteTab::_valider() {
    // Tested again because the method can be reached without the button, and because a second
    // click must not send the order twice.
    if (!etat_.peutEnregistrer(enregistrement_)) return;
    // A field being left still holds its last text: take it before the values go.
    for (auto it = qteCtrls_.cbegin(); it != qteCtrls_.cend(); ++it)
        etat_.definirQuantite(etat_.indexDe(it.key()), it.value()->text());
    // Raised before the callback is called, which may answer at once when the screen has no
    // database. Raised afterwards, it would keep the button locked.
    enregistrement_ = true;
    enregistrer_->setEnabled(false);
    // Kept to be put back later: the label differs between a new order and an edit.
    const QString libelle = enregistrer_->text();
    enregistrer_->setText(QStringLiteral("…"));
    QPointer<CommandeDirecteTab> moi(this);
    // Runs when the recording ends. A failure keeps the entry for another try; a successful edit
    // resets nothing, since its dialogue closes. The tab may have been replaced or closed by then,
    // hence the QPointer.
    auto fin = [moi, libelle](bool ok) {
        if (!moi) return;
        moi->enregistrement_ = false;
        moi->enregistrer_->setText(libelle);
        if (!ok) {
            BarreMessage::erreur(moi, CommandeDirecte::kEchec);
        } else if (!moi->etat_.modeEdition()) {
            // The reset matters even though the screen reloads after a success: if that read
            // fails, this same tab is shown again and must not still hold the recorded lines.
            moi->etat_.reinitialiser(moi->horloge_.maintenant());
            // etat_ is already reset, so the fields are brought in line without sending their text
            // back or refreshing the figures halfway through.
            const QSignalBlocker b(moi->montantPaye_);
            moi->montantPaye_->clear();
            for (QLineEdit* c : moi->renduCtrls_) {
                const QSignalBlocker br(c);
                c->setText(QStringLiteral("0"));
            }
            static_cast<ChampDate*>(moi->champDate_)->definirDate(moi->etat_.dateOperation);
            // Not blocked: the handler writes the first destination into etat_, so the list and
            // the state agree.
            if (moi->destination_) moi->destination_->setCurrentIndex(0);
            moi->redessinerPanier();
        }
        moi->rafraichirChiffres();
    };
    if (etat_.modeEdition()) {
        // The edit sends the id of the order with its lines. approId() is dereferenced without a
        // test, so it has to be set whenever modeEdition() is true.
        onModifier_(*etat_.approId(), etat_.lignesAEnvoyer(), etat_.montantPaye(), fin);
        return;
    }
    EnvoiCommandeDirecte e;
    // Dereferenced without a test: peutEnregistrer() has to refuse an order with no supplier for
    // this line to hold.
    e.fournisseurId = *etat_.fournisseurId;
    e.date = etat_.dateTexte(horloge_.maintenant());
    e.lignes = etat_.lignesAEnvoyer();
    e.montantPaye = etat_.montantPaye();
    e.emballagesRendus = etat_.rendusAEnvoyer();
    e.versMagasin = etat_.versMagasin();
    onValider_(e, fin);
}

// --- Screen

namespace commandesdirectes {
namespace {

// Result of one read, shared by the screen and the edit. The edit leaves emballages empty and
// magasin false, since its header shows neither.
struct ChargementDirect {
    QList<Fournisseur> fournisseurs;
    QList<StockProduit> produits;
    QList<Emballage> emballages;
    bool magasin = false;
};

}  // namespace
}  // namespace commandesdirectes

CommandeDirecteScreen::CommandeDirecteScreen(DatabaseService* db, const SessionUtilisateur* session,
                                             const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), session_(session), horloge_(horloge) {
    setObjectName(QStringLiteral("CommandeDirecteScreen"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitreActualiser(
        this, icones::boite, QStringLiteral("Enregistrer une commande"), [this] { _charger(); },
        QStringLiteral("barreTitreCommandes"), QStringLiteral("titreCommandes")));
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("les fournisseurs et les produits"),
                                            [this] { _charger(); });
    auto* bord = new QWidget(this);
    auto* b = new QVBoxLayout(bord);
    b->setContentsMargins(16, 10, 16, 0);
    b->addWidget(echec_);
    v->addWidget(bord);
    corps_ = new QStackedWidget(this);
    // The waiting page must stay first: _charger() shows it by index 0, and the tabs are added
    // after it.
    corps_->addWidget(pageAttente(corps_, QStringLiteral("attenteCommandes")));
    v->addWidget(corps_, 1);
    v->addStretch();  // takes the room while a list never read gives way to the sentence
    _charger();
}

// Used by the refresh button, by the retry and after a recording. Without a database or a session
// it stops on the waiting page with chargement_ still true.
void CommandeDirecteScreen::_charger() {
    chargement_ = true;
    corps_->setCurrentIndex(0);
    corps_->show();
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // The address of the clock itself, as the member is a reference; the work lambda then needs
    // nothing from the screen.
    const Horloge* h = &horloge_;
    tache::lancer(
        this,
        [db, session, h] {
            commandesdirectes::ChargementDirect c;
            c.fournisseurs = FournisseurService(*db, *session, *h).getData().fournisseurs;
            StockService stock(*db, session);
            // Missing stock data leaves the list of products empty and does not count as a failed
            // read.
            if (const auto d = stock.getData()) c.produits = d->produits;
            c.magasin = stock.getMagasinActif();
            c.emballages = ParametresLecture(*db).getEmballages();
            return c;
        },
        [this](tache::Issue<commandesdirectes::ChargementDirect> r) {
            // A failed read keeps the entry shown, with what was typed, and says so above it; never
            // read, no empty form under the sentence.
            if (!echec_->lu(r)) {
                chargement_ = false;
                if (onglet_)
                    corps_->setCurrentWidget(onglet_);
                else
                    corps_->hide();
                ++chargementsTermines_;
                return;
            }
            const commandesdirectes::ChargementDirect c = *r;
            // A successful read replaces the tab, and what was typed in the old one goes with it.
            // An answer still on its way to that tab is dropped by its QPointer.
            if (onglet_) onglet_->deleteLater();
            onglet_ = new CommandeDirecteTab(
                c.fournisseurs, c.produits, c.emballages, c.magasin, horloge_,
                [this](const EnvoiCommandeDirecte& e, std::function<void(bool)> fin) {
                    _enregistrerCommandeDirecte(e, std::move(fin));
                },
                corps_);
            corps_->addWidget(onglet_);
            corps_->setCurrentWidget(onglet_);
            chargement_ = false;
            // Counts loads that ended, well or badly; the failure branch above increments it too.
            ++chargementsTermines_;
        });
}

void CommandeDirecteScreen::_enregistrerCommandeDirecte(const EnvoiCommandeDirecte& e, std::function<void(bool)> fin) {
    if (!db_ || !session_) return fin(false);
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    tache::lancer(
        this,
        [db, session, e] {
            // The payment mode is derived from the total and the amount paid, not taken from the
            // tab. Lines of 3 at 5 000 and 2 at 1 500 give 18 000, which modePaiementPour()
            // receives with the amount paid.
            Montant total;
            for (const LigneRecue& l : e.lignes) total += l.prixUnitaire * l.quantite;
            StockService(*db, session)
                .enregistrerCommandeDirecte(e.date, e.emballagesRendus, e.fournisseurId, e.lignes,
                                            modePaiementPour(total, e.montantPaye), e.montantPaye, e.versMagasin);
        },
        [this, fin](tache::Issue<std::monostate> r) {
            const bool ok = r.ok();
            // The tab hears the outcome first, so it is unlocked and reset before the reload hides
            // it. The reload then brings in the stock as changed by the order.
            fin(ok);
            if (ok) _charger();
        });
}

// --- Edit of a received order

DialogModificationCommande::DialogModificationCommande(QWidget* contexte, CommandeDirecteTab* onglet)
    : CoucheModale(contexte), onglet_(onglet) {
    setObjectName(QStringLiteral("DialogModificationCommande"));
    // A stray click beside the box must not throw away the changes being typed.
    definirFermableDehors(false);
    boite_ = new QFrame(this);
    boite_->setObjectName(QStringLiteral("boiteModification"));
    auto* v = new QVBoxLayout(boite_);
    v->setContentsMargins(0, 0, 0, 0);
    // The tab arrives without a parent; from here boite_ owns it and destroys it with the
    // dialogue.
    onglet_->setParent(boite_);
    v->addWidget(onglet_);
    definirSurface(boite_);
}

// Centres a box of 1100 by 750, cut down to leave 24 pixels on each side. In 1400 by 900 it keeps
// its size and sits at (150, 75); in 1000 by 700 it becomes 952 by 652 at (24, 24).
void DialogModificationCommande::placerSurface() {
    const int marge = 24;
    const QSize voulue(1100, 750);
    const QSize dispo = size() - QSize(2 * marge, 2 * marge);
    const QSize taille = voulue.boundedTo(dispo);
    boite_->setGeometry((width() - taille.width()) / 2, (height() - taille.height()) / 2, taille.width(),
                        taille.height());
}

DialogModificationCommande* ouvrirModificationCommande(QWidget* ecran, DatabaseService& db,
                                                       const SessionUtilisateur& session, const Horloge& horloge,
                                                       const StockAppro& appro, const QList<Fournisseur>& fournisseurs,
                                                       const QList<StockProduit>& produits,
                                                       std::function<void()> apres) {
    // The tab's callbacks need the dialogue, which needs the tab to be built. They share this
    // holder, empty for now and filled once the dialogue exists; the QPointer inside turns null
    // when the dialogue is destroyed.
    auto dialogue = std::make_shared<QPointer<DialogModificationCommande>>();
    // The callbacks keep pointers to the database and the session, so both must outlive the
    // dialogue and a save in progress.
    DatabaseService* pdb = &db;
    const SessionUtilisateur* ps = &session;
    QPointer<QWidget> garde(ecran);
    auto* onglet = new CommandeDirecteTab(
        fournisseurs, produits, appro, horloge,
        [pdb, ps, garde, dialogue, apres](qint64 approId, const QList<LigneRecue>& lignes, Montant,
                                          std::function<void(bool)> fin) {
            tache::lancer(
                garde.data(),
                [pdb, ps, approId, lignes] { return StockService(*pdb, ps).modifierCommandeRecue(approId, lignes); },
                [garde, dialogue, apres, fin](tache::Issue<std::monostate> r) {
                    const bool ok = r.ok();
                    // The tab is unlocked first, then the caller refreshes its view, then the
                    // dialogue closes with 1. After a failure it stays open with the edits in
                    // place.
                    fin(ok);
                    if (ok) {
                        if (apres) apres();
                        if (*dialogue) (*dialogue)->fermer(1);
                    } else if (garde) {
                        commandesui::avertirErreur(garde, QStringLiteral("Erreur lors de la modification."));
                    }
                });
        },
        [dialogue] {
            // 0 stands for closing without saving, against 1 after a successful save.
            if (*dialogue) (*dialogue)->fermer(0);
        });
    auto* d = new DialogModificationCommande(ecran, onglet);
    *dialogue = d;
    // Opened after the holder is filled, so that the close button finds the dialogue.
    d->ouvrir();
    return d;
}

void ouvrirModificationCommandeChargee(QWidget* ecran, DatabaseService& db, const SessionUtilisateur& session,
                                       const Horloge& horloge, const StockAppro& appro, std::function<void()> apres) {
    // The references become pointers because the read ends after this function has returned; the
    // three objects must live at least until then, and on into the dialogue.
    DatabaseService* pdb = &db;
    const SessionUtilisateur* ps = &session;
    const Horloge* ph = &horloge;
    tache::lancer(
        ecran,
        [pdb, ps, ph] {
            commandesdirectes::ChargementDirect c;
            c.fournisseurs = FournisseurService(*pdb, *ps, *ph).getData().fournisseurs;
            if (const auto d = StockService(*pdb, ps).getData()) c.produits = d->produits;
            return c;
        },
        [ecran, pdb, ps, ph, appro, apres](tache::Issue<commandesdirectes::ChargementDirect> r) {
            // An empty product list is treated like a failed read: the editor is not opened
            // without products.
            if (!r.ok() || r->produits.isEmpty()) {
                commandesui::avertirErreur(ecran, QStringLiteral("Erreur lors du chargement des produits."));
                return;
            }
            ouvrirModificationCommande(ecran, *pdb, *ps, *ph, appro, r->fournisseurs, r->produits, apres);
        });
}

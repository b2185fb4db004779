/*
 * Lets a waiter compose an order from a grid of product tiles and send it as a pending sale. Taps
 * on tiles and on the basket's plus and minus change panier_, after which rafraichirPanier brings
 * tiles, total and send button into line. Products and orders go through tasks, with chargement_
 * and envoi_ marking one under way. The product and basket zones sit side by side or stacked
 * according to the width. Once an order is accepted, the quantities sent are taken out of the
 * basket and the products are read again.
 */
#include "screens/commandes/commande_serveur_screen.h"

#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/commandes/commandes_models.h"
#include "screens/shared/retour_lien.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/panier/vente_delegues.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "services/commun/database_service.h"
#include "services/commandes/vente_en_attente_service.h"
#include "services/vente/vente_service.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>

#include <cmath>

namespace ecran_commande {

// These measure the visible tile; its grid cell adds the gap, which makes at most 168 by 104
// pixels.
constexpr int kTuileLargeurMax = 160;
constexpr int kTuileHauteur = 96;
constexpr int kEcartTuiles = 8;

// Orders sent from this screen all carry this client name, as no client is chosen here.
const QString kClientDePassage = QStringLiteral("Client de passage");

QColor accent(const ThemeTolvane& t) { return t.couleur(RoleCouleur::accent); }

// A tile: the name on at most two lines, the standard price under it; tinted with an accent border
// and name once the basket holds the product.
class TuileDelegue : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The cell size, gap included. ajusterTuiles rewrites it together with the view's grid size,
    // and the two must stay equal.
    QSize taille{kTuileLargeurMax, kTuileHauteur};

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return taille; }

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const ThemeTolvane& t = AppTheme::courant();
        // The model answers this from the product ids that rafraichirPanier last gave it.
        const bool choisi = i.data(ProduitsServeurModel::dansPanierRole).toBool();
        const bool survol = o.state & QStyle::State_MouseOver;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Half the gap comes off each side, so two neighbouring tiles stand 8 pixels apart and a
        // cell of 168 shows a tile of 160.
        const QRectF r =
            QRectF(o.rect).adjusted(kEcartTuiles / 2.0, kEcartTuiles / 2.0, -kEcartTuiles / 2.0, -kEcartTuiles / 2.0);
        QColor fond = t.couleur(choisi ? RoleCouleur::selection : RoleCouleur::fondCarte);
        // A chosen tile keeps its selection tint under the mouse; the others turn lighter in a
        // dark theme and darker in a light one.
        if (survol && !choisi) fond = t.sombre ? fond.lighter(115) : fond.darker(103);
        p->setPen(QPen(choisi ? accent(t) : t.bordure, choisi ? 2.0 : 1.0));
        p->setBrush(fond);
        p->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

        const QRect z = r.toAlignedRect().adjusted(10, 8, -10, -8);
        QFont nom = o.font;
        nom.setPixelSize(13);
        nom.setBold(true);
        const QFontMetrics fm(nom);
        // Room for two lines is set aside even when the name takes one, so the price area is the
        // same on each tile.
        const int hNom = fm.lineSpacing() * 2;
        // Two lines at most, the second cut with an ellipsis.
        const QString texte = i.data(Qt::DisplayRole).toString();
        const QStringList lignes = couper(texte, fm, z.width());
        p->setFont(nom);
        p->setPen(choisi ? accent(t) : t.texte);
        int y = z.top();
        for (const QString& l : lignes) {
            p->drawText(QRect(z.left(), y, z.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, l);
            y += fm.lineSpacing();
        }
        QFont prix = o.font;
        prix.setPixelSize(14);
        prix.setBold(true);
        p->setFont(prix);
        p->setPen(t.couleur(RoleCouleur::prix));
        p->drawText(QRect(z.left(), z.top() + hNom, z.width(), z.height() - hNom), Qt::AlignLeft | Qt::AlignBottom,
                    i.data(ProduitsServeurModel::prixRole).toString());
        p->restore();
    }

private:
    // Splits a name into at most two lines. With room for ten characters of equal width, "Bière
    // blonde locale" gives "Bière", then "blonde locale" cut with an ellipsis. An empty name gives
    // no line.
    static QStringList couper(const QString& texte, const QFontMetrics& fm, int largeur) {
        QStringList lignes;
        // Collapsing the spaces leaves none at the start and single ones between words, which the
        // search for a break relies on.
        QString reste = texte.simplified();
        while (!reste.isEmpty() && lignes.size() < 2) {
            // The second line, or a remainder that already fits, ends the work; elidedText
            // shortens it if it is too wide.
            if (lignes.size() == 1 || fm.horizontalAdvance(reste) <= largeur) {
                lignes << fm.elidedText(reste, Qt::ElideRight, largeur);
                break;
            }
            // The longest run of whole words that fits; a single long word is cut where it must.
            int coupe = -1;
            // Keeps the last space whose preceding text still fits, hence the scan over the whole
            // remainder.
            for (int k = 0; k < reste.size(); ++k)
                if (reste.at(k) == u' ' && fm.horizontalAdvance(reste.left(k)) <= largeur) coupe = k;
            if (coupe <= 0) {
                // No whole word fits, so the text is shortened one character at a time. At least
                // one character is kept, so the loop moves forward even in a very narrow tile.
                int n = reste.size();
                while (n > 1 && fm.horizontalAdvance(reste.left(n)) > largeur) --n;
                coupe = n;
                lignes << reste.left(coupe);
                reste = reste.mid(coupe).trimmed();
            } else {
                lignes << reste.left(coupe);
                // The extra one skips the space at which the line was broken.
                reste = reste.mid(coupe + 1).trimmed();
            }
        }
        return lignes;
    }
};

// A separator one pixel thick. disposer deletes the one between the two zones and makes another at
// each change of layout.
QFrame* regleCommande(QWidget* parent, Qt::Orientation o) {
    auto* f = new QFrame(parent);
    if (o == Qt::Horizontal)
        f->setFixedHeight(1);
    else
        f->setFixedWidth(1);
    f->setObjectName(QStringLiteral("regleCommande"));
    return f;
}

}  // namespace ecran_commande

using namespace ecran_commande;

CommandeServeurScreen::CommandeServeurScreen(DatabaseService* db, const SessionUtilisateur* session, QWidget* parent)
    : QWidget(parent), db_(db), session_(session) {
    setObjectName(QStringLiteral("CommandeServeurScreen"));
    construire();
    // A connection that comes back brings a fresh product list; the basket stays.
    if (db_)
        relireAuRetourDuLien(this, *db_, [this] {
            // A load already running is left to finish instead of being doubled by a second one.
            if (!chargement_) _chargerProduits();
        });
    // Also called without a database: it then ends at once on the grid, with no task started.
    _chargerProduits();
}

const QList<LigneVente>& CommandeServeurScreen::panier() const { return panier_->lignes(); }

void CommandeServeurScreen::construire() {
    setAttribute(Qt::WA_StyledBackground);
    // Both models come before the zones, whose views are attached to them while being built.
    produits_ = new ProduitsServeurModel(this);
    panier_ = new PanierModel(this);

    corps_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    corps_->setContentsMargins(0, 0, 0, 0);
    corps_->setSpacing(0);
    zoneProduits_ = construireProduits();
    zonePanier_ = construirePanier();
    // Needs both zones. The two refreshes after it give the basket, button and product pages their
    // first state.
    disposer();
    rafraichirPanier();
    rafraichirProduits();
}

QWidget* CommandeServeurScreen::construireProduits() {
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(12, 10, 12, 6);
    v->setSpacing(8);
    caseRecherche_ = new QCheckBox(QStringLiteral("Rechercher un produit"), w);
    caseRecherche_->setObjectName(QStringLiteral("caseRecherche"));
    caseRecherche_->setCursor(Qt::PointingHandCursor);
    v->addWidget(caseRecherche_);
    recherche_ = new QLineEdit(w);
    recherche_->setObjectName(QStringLiteral("rechercheProduit"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher un produit…"));
    recherche_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    recherche_->setClearButtonEnabled(true);
    recherche_->hide();
    v->addWidget(recherche_);
    // The box drives the search field: ticking shows it, unticking hides it and drops the filter.
    connect(caseRecherche_, &QCheckBox::toggled, this, &CommandeServeurScreen::definirRechercheActive);
    // textEdited follows typing and not setText, so definirRecherche can write to the field
    // without being called back through this signal.
    connect(recherche_, &QLineEdit::textEdited, this, &CommandeServeurScreen::definirRecherche);
    connect(recherche_, &QLineEdit::textChanged, this, [this](const QString& s) {
        if (s.isEmpty()) definirRecherche(s);  // the clear button
    });

    // Holds _chargerProduits as its callback, so a failed read can be tried again from the notice.
    echec_ = new listeperiode::EchecLecture(w, QStringLiteral("les produits"), [this] { _chargerProduits(); });
    v->addWidget(echec_);
    pileProduits_ = new QStackedWidget(w);
    attente_ = new QWidget(pileProduits_);
    auto* va = new QVBoxLayout(attente_);
    va->addStretch(1);
    va->addWidget(new Indicateur(36, {}, attente_), 0, Qt::AlignHCenter);
    va->addStretch(1);
    pileProduits_->addWidget(attente_);

    grille_ = new QListView(pileProduits_);
    grille_->setObjectName(QStringLiteral("grilleProduits"));
    grille_->setModel(produits_);
    grille_->setItemDelegate(new TuileDelegue(grille_));
    grille_->setViewMode(QListView::IconMode);
    grille_->setFlow(QListView::LeftToRight);
    grille_->setWrapping(true);
    grille_->setResizeMode(QListView::Adjust);
    grille_->setMovement(QListView::Static);
    // Holds because the delegate returns the same size for each tile.
    grille_->setUniformItemSizes(true);
    grille_->setSpacing(0);
    grille_->setSelectionMode(QAbstractItemView::NoSelection);
    // A tap on a tile leaves the keyboard focus where it is, for example in the search field.
    grille_->setFocusPolicy(Qt::NoFocus);
    grille_->setMouseTracking(true);
    grille_->setFrameShape(QFrame::NoFrame);
    grille_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grille_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grille_->setCursor(Qt::PointingHandCursor);
    grille_->viewport()->setAutoFillBackground(false);
    // The viewport is watched, not the view, because its width is what the tiles have to share.
    grille_->viewport()->installEventFilter(this);
    pileProduits_->addWidget(grille_);
    connect(grille_, &QListView::clicked, this,
            [this](const QModelIndex& i) { _ajouterAuPanier(produits_->produitALaLigne(i.row())); });
    v->addWidget(pileProduits_, 1);
    return w;
}

QWidget* CommandeServeurScreen::construirePanier() {
    const ThemeTolvane& t = AppTheme::courant();
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("panierServeur"));
    w->setAttribute(Qt::WA_StyledBackground);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    pilePanier_ = new QStackedWidget(w);
    panierVide_ = new QLabel(QStringLiteral("Panier vide"), pilePanier_);
    panierVide_->setObjectName(QStringLiteral("panierVide"));
    panierVide_->setAlignment(Qt::AlignCenter);
    apparence::texte(panierVide_, 15);
    apparence::ton(panierVide_, apparence::Ton::secondaire);
    apparence::italique(panierVide_);
    pilePanier_->addWidget(panierVide_);
    listePanier_ = new QListView(pilePanier_);
    listePanier_->setObjectName(QStringLiteral("listePanier"));
    listePanier_->setModel(panier_);
    // A list view shows a single column of its model; the delegate paints the basket line from
    // there.
    listePanier_->setModelColumn(PanierModel::designation);
    auto* delegue = new PanierMobileDelegue(listePanier_);
    // The delegate's buttons report a row, and both go through _changerQuantite, so a minus on a
    // quantity of one removes the line.
    delegue->plus = [this](int l) { _changerQuantite(l, +1); };
    delegue->moins = [this](int l) { _changerQuantite(l, -1); };
    listePanier_->setItemDelegate(delegue);
    listePanier_->setSelectionMode(QAbstractItemView::NoSelection);
    listePanier_->setFocusPolicy(Qt::NoFocus);
    listePanier_->setFrameShape(QFrame::NoFrame);
    listePanier_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    pilePanier_->addWidget(listePanier_);
    v->addWidget(pilePanier_, 1);
    v->addWidget(regleCommande(w, Qt::Horizontal));

    auto* pied = new QWidget(w);
    auto* vp = new QVBoxLayout(pied);
    vp->setContentsMargins(14, 8, 14, 12);
    vp->setSpacing(8);
    auto* ligneTotal = new QHBoxLayout;
    auto* libelle = new QLabel(QStringLiteral("Total"), pied);
    apparence::texte(libelle, 16, 700);
    total_ = new QLabel(pied);
    total_->setObjectName(QStringLiteral("totalPanier"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(total_, 22, 800);
    apparence::ton(total_, apparence::Ton::accent);
    ligneTotal->addWidget(libelle);
    ligneTotal->addStretch(1);
    ligneTotal->addWidget(total_);
    vp->addLayout(ligneTotal);
    // Created without text: rafraichirPanier writes it, as it changes while an order is being
    // sent.
    envoyer_ = new QPushButton(pied);
    envoyer_->setObjectName(QStringLiteral("envoyerCommande"));
    envoyer_->setProperty("variante", "rempli");
    envoyer_->setMinimumHeight(46);
    envoyer_->setCursor(Qt::PointingHandCursor);
    // A child of the button but in no layout, so rafraichirPanier has to place it by hand each
    // time it is shown.
    indicateurEnvoi_ = new Indicateur(16, t.texteSecondaire, envoyer_);
    indicateurEnvoi_->hide();
    connect(envoyer_, &QPushButton::clicked, this, &CommandeServeurScreen::_envoyerCommande);
    vp->addWidget(envoyer_);
    v->addWidget(pied);
    return w;
}

// Rebuilds the layout for the value of enColonne_. The two zones are kept and placed again with
// their contents, while the rule between them is replaced.
void CommandeServeurScreen::disposer() {
    while (QLayoutItem* it = corps_->takeAt(0)) {
        if (QWidget* w = it->widget(); w && w != zoneProduits_ && w != zonePanier_) w->deleteLater();
        // takeAt hands the item over to the caller. Deleting it frees the layout entry, not the
        // widget it refers to.
        delete it;
    }
    if (enColonne_) {
        corps_->setDirection(QBoxLayout::LeftToRight);
        // Sets the minimum and the maximum width at once, which is why the stacked layout below
        // has to undo both.
        zonePanier_->setFixedWidth(kLargeurPanier);
        zonePanier_->setMinimumHeight(0);
        corps_->addWidget(zoneProduits_, 1);
        corps_->addWidget(regleCommande(this, Qt::Vertical));
        corps_->addWidget(zonePanier_, 0);
    } else {
        corps_->setDirection(QBoxLayout::TopToBottom);
        zonePanier_->setMinimumWidth(0);
        zonePanier_->setMaximumWidth(QWIDGETSIZE_MAX);
        // Three fifths of the height for the products, two for the basket.
        corps_->addWidget(zoneProduits_, 3);
        corps_->addWidget(regleCommande(this, Qt::Horizontal));
        corps_->addWidget(zonePanier_, 2);
    }
}

void CommandeServeurScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool colonne = e->size().width() >= kLargeurColonne;
    // The layout is rebuilt when the width crosses the threshold, not at each resize.
    if (colonne != enColonne_) {
        enColonne_ = colonne;
        disposer();
    }
}

bool CommandeServeurScreen::eventFilter(QObject* o, QEvent* e) {
    // The event is watched and then passed on, so the viewport still handles its own resize.
    if (o == grille_->viewport() && e->type() == QEvent::Resize) ajusterTuiles();
    return QWidget::eventFilter(o, e);
}

// As many tiles of at most 160 pixels as the width takes, sharing it evenly.
void CommandeServeurScreen::ajusterTuiles() {
    // The view wraps as if its scroll bar were there even while it is not, so that showing it
    // never re-wraps the rows: leave its width out.
    const int largeur =
        grille_->viewport()->width() - grille_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grille_) - 2;
    // Before the first layout the viewport can be narrower than the scroll bar, which leaves
    // nothing to share.
    if (largeur <= 0) return;
    const int pas = kTuileLargeurMax + kEcartTuiles;
    // Rounding up keeps a cell from exceeding 168 pixels: a width of 800 gives 4.76, so 5 columns
    // of 160, and 500 gives 3 columns of 166. At least one column remains.
    const int colonnes = std::max(1, int(std::ceil(double(largeur) / pas)));
    const int cellule = std::max(60, largeur / colonnes);
    auto* d = static_cast<TuileDelegue*>(grille_->itemDelegate());
    const QSize taille(std::min(cellule, pas), kTuileHauteur + kEcartTuiles);
    // Stops when nothing has changed, which spares the view a new layout.
    if (d->taille == taille && grille_->gridSize() == taille) return;
    // Delegate and grid get the same size, or the painted tiles would not match their cells.
    d->taille = taille;
    grille_->setGridSize(taille);
}

// Can be called from the check box or from code; both paths leave the box, the field and the
// filter in agreement.
void CommandeServeurScreen::definirRechercheActive(bool oui) {
    // This nested call finds the box already in the wanted state, so it goes no deeper.
    if (caseRecherche_->isChecked() != oui) caseRecherche_->setChecked(oui);  // comes back through toggled
    recherche_->setVisible(oui);
    if (oui) {
        recherche_->setFocus(Qt::OtherFocusReason);
    } else {
        recherche_->clear();
        // clear() emits nothing when the field is already empty, so the filter is reset explicitly
        // as well.
        definirRecherche(QString());
    }
}

void CommandeServeurScreen::definirRecherche(const QString& texte) {
    // Rewriting the same text would move the cursor while typing, so the field is touched when it
    // differs, that is when the call comes from code.
    if (recherche_->text() != texte) recherche_->setText(texte);
    produits_->definirRecherche(texte);
}

// Shows the waiting page, reads the products in a task and returns to the grid. The basket is not
// touched.
void CommandeServeurScreen::_chargerProduits() {
    chargement_ = true;
    rafraichirProduits();
    if (!db_ || !session_) {
        chargement_ = false;
        rafraichirProduits();
        return;
    }
    // The task gets the two pointers and not the screen. What they point to must live until the
    // task ends.
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    tache::lancer(
        this, [db, session] { return VenteService(*db, *session).getProduits(false); },
        [this](tache::Issue<QList<StockProduit>> r) {
            // A failed read keeps the products shown and says so.
            if (echec_->lu(r)) produits_->definirProduits(*r);
            // Lowered on success and on failure alike; otherwise the waiting page would stay and a
            // returning connection would no longer start a read.
            chargement_ = false;
            ++chargementsTermines_;
            rafraichirProduits();
        });
}

QList<StockProduit> CommandeServeurScreen::_produitsFiltres() const { return produits_->produitsFiltres(); }

// Two taps on the same tile give one line with a quantity of 2, not two lines.
void CommandeServeurScreen::_ajouterAuPanier(const StockProduit& produit) {
    const int i = panier_->trouver(produit.id, false);
    if (i >= 0) {
        panier_->augmenter(i, Quantite::entiere(1));
    } else {
        LigneVente l;
        l.produit = produit;
        l.quantite = Quantite::entiere(1);
        // The standard price is taken when the line is created; later taps pass on a quantity
        // alone.
        l.prixUnitaire = produit.pvStandard;
        l.venteEnLot = false;
        panier_->ajouter(l);
    }
    rafraichirPanier();
}

void CommandeServeurScreen::_changerQuantite(int ligne, int delta) {
    // A row outside the basket is ignored, so a late click on a line already removed changes
    // nothing.
    if (ligne < 0 || ligne >= panier_->taille()) return;
    const Quantite q = panier_->ligne(ligne).quantite + Quantite::entiere(delta);
    // A quantity has to stay above zero: 3 less 1 leaves 2, while 1 less 1 takes the line out.
    if (q > Quantite())
        panier_->definirQuantite(ligne, q);
    else
        panier_->retirer(ligne);
    rafraichirPanier();
}

Montant CommandeServeurScreen::_totalPanier() const { return panier_->total(); }

// Checks the basket, sends a copy of it in a task and deals with the answer in the handler. The
// basket can still be edited in the meantime.
void CommandeServeurScreen::_envoyerCommande() {
    // A second tap during a sending would create the same order twice.
    if (envoi_) return;
    if (panier_->estVide()) {
        BarreMessage::erreur(this, QStringLiteral("Le panier est vide"));
        return;
    }
    if (!db_ || !session_) return;
    NouvelleVenteEnAttente v;
    v.clientNom = kClientDePassage;
    v.lignes = panier_->lignes();
    // The waiter takes the order for themselves: the service reads them from the session.
    v.origineCommande = QStringLiteral("serveur");
    // Raised before the refresh, which reads it to disable the button and show the waiting state.
    envoi_ = true;
    rafraichirPanier();
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // The order travels by value, and the handler keeps its own copy of the lines sent, to compare
    // with the basket as it is when the answer comes.
    tache::lancer(
        this, [db, session, v] { return VenteEnAttenteService(*db, *session).creerVenteEnAttente(v); },
        [this, envoyees = v.lignes](const tache::Issue<std::optional<qint64>>& r) {
            // Lowered whatever the outcome, so that a failed order, still in the basket, can be
            // sent again.
            envoi_ = false;
            ++envoisTermines_;
            // A task that succeeds without returning an order number counts as a failure too.
            if (!r.ok() || !*r) {
                // A stock shortfall names its product, a refused right says why, a lost server says so.
                BarreMessage::echec(this, r, QStringLiteral("Erreur lors de l'envoi de la commande"),
                                    QStringLiteral("la commande n'est pas enregistrée"));
            } else {
                BarreMessage::succes(this, QStringLiteral("Commande F%1 envoyée — en attente d'impression").arg(**r));
                // The basket is not simply emptied, as products added while the order was on its
                // way have not been sent.
                retirerEnvoyees(envoyees);
                _chargerProduits();
            }
            rafraichirPanier();
        });
}

// Subtracts the sent quantities line by line. With 2 sent and 3 now in the basket, 1 stays; with 2
// or fewer the line goes; a product removed in the meantime is skipped.
void CommandeServeurScreen::retirerEnvoyees(const QList<LigneVente>& envoyees) {
    for (const LigneVente& e : envoyees) {
        const int i = panier_->trouver(e.produit.id, false);
        if (i < 0) continue;
        const Quantite reste = panier_->ligne(i).quantite - e.quantite;
        if (reste > Quantite())
            panier_->definirQuantite(i, reste);
        else
            panier_->retirer(i);
    }
}

void CommandeServeurScreen::rafraichirProduits() {
    // A reload hides the grid behind the waiting page too, not just the first load.
    pileProduits_->setCurrentWidget(chargement_ ? attente_ : static_cast<QWidget*>(grille_));
}

// Has to follow each change of panier_ or envoi_: it marks the tiles, chooses between list and
// "Panier vide", and updates the total and the button.
void CommandeServeurScreen::rafraichirPanier() {
    QSet<qint64> ids;
    for (const LigneVente& l : panier_->lignes()) ids.insert(l.produit.id);
    produits_->definirPanier(ids);
    pilePanier_->setCurrentWidget(panier_->estVide() ? static_cast<QWidget*>(panierVide_) : listePanier_);
    total_->setText(texteMontant(_totalPanier(), StyleMontant::document));
    // An empty basket does not disable the button, so that a tap can explain why nothing is sent.
    envoyer_->setEnabled(!envoi_);
    if (envoi_) {
        envoyer_->setIcon(QIcon());
        envoyer_->setText(QStringLiteral("Envoi…"));
        const int texte = envoyer_->fontMetrics().horizontalAdvance(envoyer_->text());
        // Puts the indicator 10 pixels left of the centred text: a button 300 wide with a text of
        // 60 gives 120 less 26, so 94. It stays at least 8 pixels from the edge.
        const int x = std::max(8, (envoyer_->width() - texte) / 2 - 16 - 10);
        indicateurEnvoi_->move(x, (envoyer_->height() - 16) / 2);
        indicateurEnvoi_->show();
        indicateurEnvoi_->raise();
    } else {
        indicateurEnvoi_->hide();
        envoyer_->setIcon(icones::icone(icones::envoyer, RoleCouleur::surAccent));
        envoyer_->setText(QStringLiteral("Envoyer la commande"));
    }
}

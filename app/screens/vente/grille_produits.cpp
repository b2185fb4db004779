/*
 * Shows the products as a touch grid of tiles and turns presses on them into basket changes. The
 * view computes the column width and hands the tile size to its delegate, which measures, draws
 * and caches each tile as a picture. Presses go to the shared sale state, whose `change` signal
 * comes back to the view and repaints what differs from the basket marks and modes it last saw.
 * The tile size must be set before the items are laid out, since the delegate reports it as the
 * size hint.
 */
#include "screens/vente/grille_produits.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/panier/produits_caisse_model.h"
#include "screens/vente/vente_etat.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace vente {

// Gives the raw bytes of the product's base64 text, or nothing when the text is absent, empty or
// malformed: a single bad character rejects the whole text instead of being skipped. The bytes are
// not checked to be a picture; `image` finds that out when it loads them.
std::optional<QByteArray> decoderImageProduit(const StockProduit& p) {
    if (!p.imageData || p.imageData->isEmpty()) return std::nullopt;
    auto r = QByteArray::fromBase64Encoding(p.imageData->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || r.decoded.isEmpty()) return std::nullopt;
    return r.decoded;
}

// Rounding up keeps a column from being wider than 168: a width of 700 gives 4.17, hence 5
// columns. A zero or negative width, possible before the first layout, still gives one column, so
// `disposer` can divide by the result.
int colonnesGrille(int largeur) { return std::max(1, int(std::ceil(largeur / 168.0))); }

}  // namespace vente

namespace grillevente {
// `kEcart` belongs to the grid cell and not to the tile, so a row takes 104 + 8 = 112 pixels.
constexpr int kMargeX = 10, kMargeY = 4, kEcart = 8, kHauteurTuile = 104;
constexpr int kPolicePrix = 14, kPoliceStock = 13, kPoliceMin = 9, kEcartChiffres = 6;

// Takes the stock as the tile shows it, already divided by the crate size in crate mode.
QColor couleurStockTuile(Quantite stock) {
    if (stock.estNegative()) return AppTheme::couleur(RoleCouleur::erreur);
    if (stock == Quantite()) return AppTheme::couleur(RoleCouleur::avertissement);
    return AppTheme::couleur(RoleCouleur::succes);
}

// The text area that the name and the figures share: half a pixel for the border, then the
// padding. A tile of 160 x 104 leaves 143 x 91.
QRectF interieurTuile(const QRect& tuile) {
    return QRectF(tuile).adjusted(0.5, 0.5, -0.5, -0.5).adjusted(8, 6, -8, -6);
}

// Measures and places the figures without painting, so that `dessinerChiffresTuile` only has to
// follow the zones and fonts returned. One row is tried first at full size, the stock against the
// right edge and the price in what is left; two rows come only when the price does not fit there.
ChiffresTuile chiffresTuile(const QFont& police, const QRect& tuile, Montant prix, Quantite stock, Quantite reserve,
                            bool lot) {
    const QRectF interieur = interieurTuile(tuile);
    ChiffresTuile c;
    c.prix = texteMontant(prix, StyleMontant::decimales) + QStringLiteral(" F");
    if (lot) c.prix += QStringLiteral(" /lot");
    c.stock = vente::nfQ(stock);
    c.reserve = vente::nfQ(reserve);
    const QString sStock = c.stock + u'/' + c.reserve;
    auto police_ = [&police](int taille, bool gras) {
        QFont f = police;
        f.setPixelSize(taille);
        if (gras) f.setBold(true);
        return f;
    };
    c.policePrix = police_(kPolicePrix, true);
    c.policeStock = police_(kPoliceStock, false);
    const qreal largeur = interieur.width();
    {
        const QFontMetricsF mPrix(c.policePrix), mStock(c.policeStock);
        const qreal lStock = mStock.horizontalAdvance(sStock);
        const qreal hBas = std::max(mPrix.height(), mStock.height());
        const qreal haut = interieur.bottom() - hBas;
        // With 143 pixels inside and a stock text of 50, the price may take up to 143 - 50 - 6 =
        // 87 pixels on the same row.
        if (mPrix.horizontalAdvance(c.prix) <= largeur - lStock - kEcartChiffres) {
            c.zonePrix = QRectF(interieur.left(), haut, largeur - lStock - kEcartChiffres, hBas);
            c.zoneStock = QRectF(interieur.right() - lStock, haut, lStock, hBas);
            return c;
        }
    }
    // Two rows: each text takes the largest size up to its own that holds it whole.
    c.deuxRangs = true;
    // Shrinks the font in place one pixel at a time and stops at `kPoliceMin`, even if the text is
    // still too wide. The two texts are fitted apart, so they may end at different sizes.
    auto ajuster = [&](QFont& f, const QString& texte) {
        while (f.pixelSize() > kPoliceMin && QFontMetricsF(f).horizontalAdvance(texte) > largeur)
            f.setPixelSize(f.pixelSize() - 1);
    };
    ajuster(c.policePrix, c.prix);
    ajuster(c.policeStock, sStock);
    const QFontMetricsF mPrix(c.policePrix), mStock(c.policeStock);
    // Below the smallest size only a cut keeps the text inside the tile.
    c.prix = mPrix.elidedText(c.prix, Qt::ElideRight, largeur);
    const qreal lStock = std::min(largeur, mStock.horizontalAdvance(sStock));
    c.zoneStock = QRectF(interieur.right() - lStock, interieur.bottom() - mStock.height(), lStock, mStock.height());
    // The rows are stacked from the bottom up, the price standing on the stock, so the figures
    // keep the same bottom edge in both layouts.
    c.zonePrix = QRectF(interieur.left(), c.zoneStock.top() - mPrix.height(), largeur, mPrix.height());
    return c;
}
}  // namespace grillevente

// ---- Tile ----

TuileProduitDelegue::TuileProduitDelegue(VenteEtat* etat, QObject* parent)
    : QStyledItemDelegate(parent), taille(160, grillevente::kHauteurTuile), etat_(etat) {}

QSize TuileProduitDelegue::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return taille; }

// Decoded pictures are kept by product id along with their source text, so a changed picture is
// decoded again. A failed decoding is kept too, as a null pixmap, and is not tried again at each
// paint. Returning the same pixmap also matters to `paint`: its cache key is part of the tile's
// key, and a freshly loaded copy would never match.
QPixmap TuileProduitDelegue::image(const StockProduit& p) const {
    if (!etat_->imagesProduits() || !p.imageData) return {};
    auto it = images_.find(p.id);
    if (it != images_.end() && it->source == *p.imageData) return it->pixmap;
    QPixmap pm;
    if (const auto octets = vente::decoderImageProduit(p)) pm.loadFromData(*octets);
    images_.insert(p.id, {*p.imageData, pm});
    return pm;
}

// A tile is drawn once into a picture kept in the application's pixmap cache: the grid is painted again
// under every dialog opened or closed over the till, and shaping the tiles' text each time would hold
// the screen for milliseconds. The key holds all that the drawing reads.
void TuileProduitDelegue::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    auto* model = qobject_cast<const ProduitsCaisseModel*>(i.model());
    if (!model || o.rect.isEmpty()) return;
    const StockProduit& pr = model->produitALaLigne(i.row());
    const ThemeTolvane& t = AppTheme::courant();
    // Crate mode applies only to a product with a positive crate size; this is also what keeps
    // `dessiner` from dividing by zero.
    const bool lot = etat_->venteEnLot() && pr.qteParCasier > Quantite();
    const bool auPanier = etat_->modelePanier()->contientProduit(pr.id);
    const QPixmap pm = image(pr);
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1;
    const QString cle = QStringLiteral("tuile|%1|%2|%3|%4|%5|%6|%7|%8x%9@%10|%11|%12|%13|%14|%15|%16")
                            .arg(pr.id)
                            .arg(pr.nom)
                            .arg(pr.pvStandard.enCentimes())
                            .arg(pr.stockActuel.enMilliemes())
                            .arg(pr.stockReserve.enMilliemes())
                            .arg(pr.qteParCasier.enMilliemes())
                            .arg(int(lot) | int(auPanier) << 1)
                            .arg(o.rect.width())
                            .arg(o.rect.height())
                            .arg(dpr)
                            .arg(pm.cacheKey())
                            .arg(o.font.key())
                            .arg(t.fondCarte.rgba())
                            .arg(t.bordure.rgba())
                            .arg(t.texte.rgba())
                            .arg(t.texteSecondaire.rgba());
    QPixmap tuile;
    if (!QPixmapCache::find(cle, &tuile)) {
        // The picture is made in device pixels and told its ratio, so drawing goes on in logical
        // units and stays sharp: at a ratio of 2, a 160 x 104 tile is held in 320 x 208 pixels.
        tuile = QPixmap(o.rect.size() * dpr);
        tuile.setDevicePixelRatio(dpr);
        tuile.fill(Qt::transparent);
        QPainter q(&tuile);
        QStyleOptionViewItem locale(o);
        // The picture has its own origin, so the tile is drawn at 0,0 and put in its place only by
        // the final `drawPixmap`. That lets a cached tile serve wherever scrolling takes it.
        locale.rect = QRect(QPoint(0, 0), o.rect.size());
        dessiner(&q, locale, pr, lot, auPanier, pm);
        // Painting must end before the cache takes its copy of the pixmap. If the cache does not
        // keep it, the local one is still drawn below.
        q.end();
        QPixmapCache::insert(cle, tuile);
    }
    p->drawPixmap(o.rect.topLeft(), tuile);
}

namespace {

// The card: its face, the product's picture (or a faint bottle), and the tint and border of a product
// in the basket.
void dessinerFondTuile(QPainter* p, const ThemeTolvane& t, const QRectF& r, const QPainterPath& forme, bool auPanier,
                       const QPixmap& pm) {
    p->fillPath(forme, t.fondCarte);
    if (!pm.isNull()) {
        p->save();
        p->setClipPath(forme);
        // The picture covers the whole card, keeping its proportions, and the excess is clipped.
        // On a face of 159 x 103, a 200 x 100 picture becomes 206 x 103 and starts at x = -23. The
        // save and restore around it keep the clip off the tint and the border.
        const QSize cible = pm.size().scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding);
        const QRect dest(QPoint(int(r.center().x() - cible.width() / 2.0), int(r.center().y() - cible.height() / 2.0)),
                         cible);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawPixmap(dest, pm);
        p->restore();
    } else {
        QColor c = t.texteSecondaire;
        c.setAlphaF(0.25);
        const QPixmap b = icones::pixmap(icones::bouteille, c, 40, p->device() ? p->device()->devicePixelRatioF() : 1);
        p->drawPixmap(QPointF(r.center().x() - 20, r.center().y() - 20), b);
    }
    if (auPanier) {
        QColor teinte = t.couleur(RoleCouleur::bleuVif);
        teinte.setAlphaF(0.10);
        p->fillPath(forme, teinte);
    }
    p->setPen(QPen(auPanier ? t.couleur(RoleCouleur::bleuVif) : t.bordure, auPanier ? 2 : 1));
    p->drawPath(forme);
}

// A product's name in lines that fit `largeur`.
QStringList lignesNomTuile(const QString& nom, const QFontMetricsF& mNom, qreal largeur) {
    QStringList lignes;
    const QStringList mots = nom.split(u' ', Qt::SkipEmptyParts);
    QString ligne;
    int k = 0;
    for (; k < mots.size(); ++k) {
        const QString essai = ligne.isEmpty() ? mots[k] : ligne + u' ' + mots[k];
        if (mNom.horizontalAdvance(essai) <= largeur || ligne.isEmpty()) {
            ligne = essai;
        } else {
            break;
        }
    }
    lignes << mNom.elidedText(ligne, Qt::ElideRight, largeur);
    if (k < mots.size()) lignes << mNom.elidedText(mots.mid(k).join(u' '), Qt::ElideRight, largeur);
    return lignes;
}

void dessinerNomTuile(QPainter* p, const ThemeTolvane& t, const QFont& police, const QRectF& interieur,
                      const QString& nom, const QColor& banniere, bool auPanier, const QPixmap& pm) {
    QFont fNom = police;
    fNom.setPixelSize(14);
    fNom.setWeight(QFont::DemiBold);
    const QFontMetricsF mNom(fNom);
    // Two lines at most, the second cut with an ellipsis.
    const QStringList lignes = lignesNomTuile(nom, mNom, interieur.width());
    const QRectF zoneNom(interieur.left(), interieur.top(), interieur.width(), mNom.height() * lignes.size());
    if (!pm.isNull()) {
        QPainterPath b;
        b.addRoundedRect(zoneNom.adjusted(-4, -1, 4, 1), 4, 4);
        p->fillPath(b, banniere);
    }
    p->setFont(fNom);
    p->setPen(auPanier ? t.couleur(RoleCouleur::bleuVif) : t.texte);
    p->drawText(zoneNom, Qt::AlignLeft | Qt::AlignTop, lignes.join(u'\n'));
}

// The figures of `c` where it placed them: the price, then the stock, a muted "/" and the set-aside
// quantity, each in its colour.
void dessinerChiffresTuile(QPainter* p, const ThemeTolvane& t, const grillevente::ChiffresTuile& c, Quantite stock,
                           const QColor& banniere, const QPixmap& pm) {
    if (!pm.isNull()) {
        QPainterPath b;
        b.addRoundedRect(c.zonePrix.united(c.zoneStock).adjusted(-4, -1, 4, 1), 4, 4);
        p->fillPath(b, banniere);
    }
    p->setFont(c.policePrix);
    p->setPen(t.texte);
    p->drawText(c.zonePrix, Qt::AlignLeft | Qt::AlignVCenter, c.prix);
    p->setFont(c.policeStock);
    const QFontMetricsF mStock(c.policeStock);
    qreal x = c.zoneStock.left();
    auto morceau = [&](const QString& s, const QColor& couleur) {
        p->setPen(couleur);
        // The box has a spare pixel for rounding, but `x` advances by the text's own width, so the
        // three pieces follow each other as in the "stock/reserve" text that `chiffresTuile`
        // measured whole.
        p->drawText(QRectF(x, c.zoneStock.top(), mStock.horizontalAdvance(s) + 1, c.zoneStock.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, s);
        x += mStock.horizontalAdvance(s);
    };
    morceau(c.stock, grillevente::couleurStockTuile(stock));
    morceau(QStringLiteral("/"), t.texteSecondaire);
    morceau(c.reserve, t.couleur(RoleCouleur::orangeProfond));
}

}  // namespace

void TuileProduitDelegue::dessiner(QPainter* p, const QStyleOptionViewItem& o, const StockProduit& pr, bool lot,
                                   bool auPanier, const QPixmap& pm) const {
    const ThemeTolvane& t = AppTheme::courant();
    const QRectF r = QRectF(o.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const Quantite diviseur = lot ? pr.qteParCasier : Quantite::entiere(1);
    auto diviser = [&diviseur](Quantite q) {
        // Quantities are in thousandths, so the quotient is scaled by 1000 again: 30 units in
        // crates of 24 give 30000 * 1000 / 24000 = 1250, that is 1.25 crates. Outside crate mode
        // the divisor is 1 and the quantity comes out unchanged.
        return Quantite::milliemes(
            int64_t(std::llround(double(q.enMilliemes()) * 1000.0 / double(diviseur.enMilliemes()))));
    };
    const Montant prix = pr.pvStandard * diviseur;
    const Quantite stock = diviser(pr.stockActuel), reserve = diviser(pr.stockReserve);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath forme;
    forme.addRoundedRect(r, 10, 10);
    dessinerFondTuile(p, t, r, forme, auPanier, pm);

    // Name at the top, figures at the bottom; over a picture each sits on a banner.
    QColor banniere = t.fondCarte;
    banniere.setAlphaF(0.82);
    dessinerNomTuile(p, t, o.font, grillevente::interieurTuile(o.rect), pr.nom, banniere, auPanier, pm);
    dessinerChiffresTuile(p, t, grillevente::chiffresTuile(o.font, o.rect, prix, stock, reserve, lot), stock, banniere,
                          pm);
    p->restore();
}

// ---- Grid ----

GrilleProduits::GrilleProduits(VenteEtat* etat, QWidget* parent)
    : QListView(parent), etat_(etat), delegue_(new TuileProduitDelegue(etat, this)), appuiLong_(new QTimer(this)) {
    setObjectName(QStringLiteral("grilleProduits"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setWrapping(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setViewportMargins(grillevente::kMargeX, grillevente::kMargeY, grillevente::kMargeX, grillevente::kMargeY);
    // Right presses must reach `mousePressEvent`, where they remove a product, instead of asking
    // for a context menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setModel(etat->produitsModel());
    setModelColumn(ProduitsCaisseModel::designation);
    setItemDelegate(delegue_);
    appuiLong_->setSingleShot(true);
    appuiLong_->setInterval(kAppuiLongMs);
    connect(appuiLong_, &QTimer::timeout, this, [this] {
        // Ending the press here keeps the release that follows from adding back the product just
        // removed.
        appuiEnCours_ = false;
        if (auto p = produitA(appui_)) etat_->retirerDepuisGrille(*p);
    });
    connect(etat, &VenteEtat::change, this, &GrilleProduits::suivreEtat);
    connect(etat, &VenteEtat::produitsCharges, this, [this] { delegue_->oublierImages(); });
}

void GrilleProduits::suivreEtat() {
    // A tile shows of the state only whether its product is in the basket, the crate mode and the
    // pictures: a line added repaints the tiles whose basket mark changed, not the whole grid.
    QSet<qint64> auPanier;
    for (const LigneVente& l : etat_->modelePanier()->lignes()) auPanier.insert(l.produit.id);
    const bool lot = etat_->venteEnLot(), images = etat_->imagesProduits();
    if (lot != lotVu_ || images != imagesVues_) {
        viewport()->update();
    } else if (auPanier != auPanierVu_) {
        // Products in one basket but not in both: from {1, 2, 3} to {2, 3, 4} only 1 and 4 are
        // repainted. `intersect` changes its set in place, hence the copy, as `auPanier` is still
        // needed below.
        QSet<qint64> changes = auPanier;
        changes.unite(auPanierVu_);
        changes.subtract(QSet<qint64>(auPanier).intersect(auPanierVu_));
        const ProduitsCaisseModel* m = etat_->produitsModel();
        const QRect vue = viewport()->rect();
        for (int i = 0, n = m->rowCount(); i < n; ++i) {
            if (!changes.contains(m->produitALaLigne(i).id)) continue;
            const QRect r = visualRect(m->index(i, modelColumn()));
            if (r.intersects(vue)) viewport()->update(r);
        }
    }
    auPanierVu_ = std::move(auPanier);
    lotVu_ = lot;
    imagesVues_ = images;
}

// Called from several events, so an unchanged width returns at once. The width is noted before the
// layout runs, which stops a resize caused by that layout from starting it over.
void GrilleProduits::disposer() {
    // The width the view lays its items out in: it keeps room for a scroll bar that may appear.
    const int w =
        maximumViewportSize().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    if (w == largeurDisposee_) return;
    largeurDisposee_ = w;
    colonnes_ = vente::colonnesGrille(w);
    // Each cell holds a tile and its gap; the view wraps a cell that ends on the very edge, hence the
    // pixel kept back.
    const int cellule = std::max(48, (w - 1) / colonnes_);
    delegue_->taille = QSize(cellule - grillevente::kEcart, grillevente::kHauteurTuile);
    setGridSize(QSize(cellule, grillevente::kHauteurTuile + grillevente::kEcart));
    doItemsLayout();
}

void GrilleProduits::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
    disposer();
}

void GrilleProduits::showEvent(QShowEvent* e) {
    QListView::showEvent(e);
    disposer();
}

bool GrilleProduits::viewportEvent(QEvent* e) {
    // The viewport's own size counts: the margins and the scroll bar are already out of it.
    if (e->type() == QEvent::Resize) disposer();
    return QListView::viewportEvent(e);
}

// Hands out a copy of the product, so the caller's stays valid if the model changes while the
// state handles it.
std::optional<StockProduit> GrilleProduits::produitA(const QPoint& pos) const {
    const QModelIndex i = indexAt(pos);
    if (!i.isValid()) return std::nullopt;
    return etat_->produitsModel()->produitALaLigne(i.row());
}

// A right press removes at once. A left press only notes its place and starts the timer: the
// product is added on release, or removed if the timer runs out first.
void GrilleProduits::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        if (auto p = produitA(e->position().toPoint())) etat_->retirerDepuisGrille(*p);
        return;
    }
    if (e->button() == Qt::LeftButton) {
        appui_ = e->position().toPoint();
        appuiEnCours_ = true;
        appuiLong_->start();
    }
    QListView::mousePressEvent(e);
}

void GrilleProduits::mouseMoveEvent(QMouseEvent* e) {
    // A finger that slides scrolls; it neither adds nor removes.
    if (appuiEnCours_ && (e->position().toPoint() - appui_).manhattanLength() > 12) {
        appuiEnCours_ = false;
        appuiLong_->stop();
    }
    QListView::mouseMoveEvent(e);
}

void GrilleProduits::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && appuiEnCours_) {
        appuiEnCours_ = false;
        appuiLong_->stop();
        if (auto p = produitA(e->position().toPoint())) etat_->ajouterDepuisGrille(*p);
    }
    QListView::mouseReleaseEvent(e);
}

/*
 * Reads the supplier transactions through a task and shows them as painted tiles under a filter
 * bar, with the totals below. The screen hands both lists to the tab through definir(), and the
 * tab puts them in etat_. Each filter change writes to etat_ and then calls rafraichir(), which
 * recomputes the rows and pushes them to the model, the labels and the buttons. The model turns a
 * row into texts by role, some of them joined with tabs, and the delegate splits and paints them.
 */
#include "screens/fournisseurs/versements_fournisseur_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/utils/horloge.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/impression_liste_boutique.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/fournisseurs/historique_commandes_etat.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/fournisseurs/listes_fournisseurs_pdf.h"
#include "screens/shared/widgets/barre_titre.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace versementsfournisseur;

namespace {

// The tile heights in pixels, shared by sizeHint() and the painting: the closed tile, one line of
// the opened part, and the gap left under each tile.
constexpr int kHauteurTuileVersement = 62;
constexpr int kHauteurDetailVersement = 24;
constexpr int kEcartVersements = 6;

// One ledger row as a tile: badge, supplier, type label and amount (green for a payment, red
// otherwise), the date under them; opened, the detail lines and the crates handed back.
class DelegueVersement : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Must grow in step with peindreDetail(). A closed tile takes 62 + 6 = 68. Opened with three
    // detail lines and two returns it adds 10 + 3 * 24 = 82, then 12 + 3 * 24 = 84, so 234. The
    // painting ends its last line at 228, which is where the card stops above the gap.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        int h = kHauteurTuileVersement + kEcartVersements;
        if (i.data(VersementsModel::OuvertRole).toBool()) {
            h += 10 + kHauteurDetailVersement * int(i.data(VersementsModel::DetailRole).toStringList().size());
            const int r = int(i.data(VersementsModel::RetoursRole).toStringList().size());
            // The extra line is the heading over the returns; with no returns neither it nor its
            // separator is counted or painted.
            if (r > 0) h += 12 + kHauteurDetailVersement * (r + 1);
        }
        return {o.rect.width(), h};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const ThemeTolvane& t = AppTheme::courant();
        // The painter is shared with the other rows of the view, so its pen, brush, font and hints
        // are put back at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The card stops short of the row's bottom by the gap, which is what separates two tiles;
        // one pixel at each side keeps the border inside the row.
        const QRectF carte = QRectF(o.rect).adjusted(1, 0, -1, -kEcartVersements);
        p->setPen(QPen(t.bordure, 1));
        p->setBrush(t.fondCarte);
        p->drawRoundedRect(carte, 10, 10);
        const bool paiement = i.data(VersementsModel::PaiementRole).toBool();
        const QColor ton = paiement ? t.couleur(RoleCouleur::succes) : t.couleur(RoleCouleur::erreur);
        const QRect badge(o.rect.left() + 12, o.rect.top() + 12, 38, 38);
        // The same tone, mostly transparent, serves as the background of the badge and of the type
        // label.
        QColor teinte = ton;
        teinte.setAlphaF(0.14);
        p->setPen(Qt::NoPen);
        p->setBrush(teinte);
        p->drawRoundedRect(badge, 8, 8);
        // The icon is 20 wide, so half of it is taken off the badge's centre. It is asked for at
        // the device's pixel ratio to stay sharp on a dense screen.
        p->drawPixmap(badge.center().x() - 10, badge.center().y() - 10,
                      icones::pixmap(paiement ? icones::billets : icones::ajouterCercle, ton, 20,
                                     p->device()->devicePixelRatioF()));
        QFont gras = o.font;
        gras.setBold(true);
        const QString montant = i.data(VersementsModel::MontantRole).toString();
        // Measured with the bold font that draws both the amount and the name; the plain font
        // would give widths too small for them.
        const QFontMetrics mg(gras);
        const int largeurMontant = mg.horizontalAdvance(montant);
        // The top line is laid out from the right: the amount takes its full width, the type label
        // sits 10 pixels before it, and the name gets what remains. With a row from 0 to 1000, an
        // amount 90 wide and a label 60 wide, the amount starts at 896, the label at 826, and the
        // name runs from 61 over 757 pixels.
        const int droite = o.rect.right() - 14;
        p->setFont(gras);
        p->setPen(ton);
        p->drawText(QRect(droite - largeurMontant, o.rect.top() + 10, largeurMontant, 22),
                    Qt::AlignRight | Qt::AlignVCenter, montant);
        QFont petit = o.font;
        petit.setPointSizeF(o.font.pointSizeF() * 0.82);
        petit.setBold(true);
        const QString type = paiement ? QStringLiteral("Paiement") : QStringLiteral("Débit");
        // The 12 pixels are the label's inner margin, 6 on each side of the centred text.
        const int largeurType = QFontMetrics(petit).horizontalAdvance(type) + 12;
        const QRect etiquette(droite - largeurMontant - 10 - largeurType, o.rect.top() + 12, largeurType, 18);
        p->setPen(Qt::NoPen);
        p->setBrush(teinte);
        p->drawRoundedRect(etiquette, 5, 5);
        p->setFont(petit);
        p->setPen(ton);
        p->drawText(etiquette, Qt::AlignCenter, type);
        const int gauche = badge.right() + 12;
        const QRect zoneNom(gauche, o.rect.top() + 10, etiquette.left() - gauche - 8, 22);
        p->setFont(gras);
        p->setPen(t.texte);
        // A long supplier name is cut with an ellipsis so that it never runs under the type label.
        p->drawText(zoneNom, Qt::AlignLeft | Qt::AlignVCenter,
                    mg.elidedText(i.data().toString(), Qt::ElideRight, zoneNom.width()));
        QFont normal = o.font;
        normal.setPointSizeF(o.font.pointSizeF() * 0.9);
        p->setFont(normal);
        p->setPen(t.texteSecondaire);
        // The date sits below the type label, so it may also use the label's width.
        p->drawText(QRect(gauche, zoneNom.bottom() + 2, zoneNom.width() + largeurType, 18),
                    Qt::AlignLeft | Qt::AlignVCenter, i.data(VersementsModel::DateRole).toString());
        // The same font and right edge are passed on, so the opened part lines up with the amount
        // above it.
        if (i.data(VersementsModel::OuvertRole).toBool()) peindreDetail(p, o, i, normal, droite);
        p->restore();
    }

private:
    // The opened tile: the movement's detail lines, then the packaging handed back with it.
    void peindreDetail(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i, const QFont& normal,
                       int droite) const {
        const ThemeTolvane& t = AppTheme::courant();
        // Starts just under the closed part. This 2 and the 8 after the line make up the 10 that
        // sizeHint() adds for an opened tile.
        int y = o.rect.top() + kHauteurTuileVersement + 2;
        p->setPen(QPen(t.bordure, 1));
        p->drawLine(o.rect.left() + 14, y, o.rect.right() - 14, y);
        y += 8;
        QFont fort = normal;
        fort.setWeight(QFont::DemiBold);
        const int x = o.rect.left() + 18;
        for (const QString& ligne : i.data(VersementsModel::DetailRole).toStringList()) {
            // Each line arrives as caption, tab, value. The caption is the first field and the
            // value is everything after the first tab, so a tab typed inside a reason does not cut
            // it short.
            const QString legende = ligne.section(QLatin1Char('\t'), 0, 0) + QStringLiteral(" : ");
            const QString valeur = ligne.section(QLatin1Char('\t'), 1);
            p->setFont(normal);
            p->setPen(t.texteSecondaire);
            const int lw = QFontMetrics(normal).horizontalAdvance(legende);
            p->drawText(QRect(x, y, lw, kHauteurDetailVersement), Qt::AlignLeft | Qt::AlignVCenter, legende);
            p->setFont(fort);
            p->setPen(t.texte);
            // The value starts where the caption ends and is elided at the right edge, so a long
            // reason stays on one line and the fixed line height holds.
            const QRect zv(x + lw, y, droite - x - lw, kHauteurDetailVersement);
            p->drawText(zv, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(fort).elidedText(valeur, Qt::ElideRight, zv.width()));
            y += kHauteurDetailVersement;
        }
        const QStringList retours = i.data(VersementsModel::RetoursRole).toStringList();
        if (!retours.isEmpty()) {
            // The 4 before the separator and the 8 after it are the 12 that sizeHint() counts for
            // the returns.
            y += 4;
            p->setPen(QPen(t.bordure, 1));
            p->drawLine(o.rect.left() + 14, y, o.rect.right() - 14, y);
            y += 8;
            p->setFont(fort);
            p->setPen(t.texte);
            p->drawText(QRect(x, y, droite - x, kHauteurDetailVersement), Qt::AlignLeft | Qt::AlignVCenter,
                        QStringLiteral("Emballages retournés"));
            y += kHauteurDetailVersement;
            for (const QString& r : retours) {
                p->setFont(normal);
                p->setPen(t.texte);
                // A return has three tab-separated fields: the packaging's name and the quantity
                // are written together on the left, and the amount goes to the right of the same
                // rectangle.
                p->drawText(
                    QRect(x, y, droite - x, kHauteurDetailVersement), Qt::AlignLeft | Qt::AlignVCenter,
                    r.section(QLatin1Char('\t'), 0, 0) + QStringLiteral("   ") + r.section(QLatin1Char('\t'), 1, 1));
                p->setPen(AppTheme::couleur(RoleCouleur::avertissement));
                p->drawText(QRect(x, y, droite - x, kHauteurDetailVersement), Qt::AlignRight | Qt::AlignVCenter,
                            r.section(QLatin1Char('\t'), 2, 2));
                y += kHauteurDetailVersement;
            }
        }
    }
};

// Makes an empty label that can be found by its object name; rafraichir() writes the text.
QLabel* puceTotalVersements(const QString& nom, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(nom);
    return l;
}

}  // namespace

// Opens a closed tile or closes an open one. The state is kept by transaction id and not by row,
// so it follows the movement when a filter shifts the rows, and a tile filtered away comes back as
// it was left.
void VersementsModel::basculer(int r) {
    if (r < 0 || r >= lignes().size()) return;
    const qint64 id = lignes().at(r).id;
    // remove() returns false when the id was not in the set, which means the tile was closed and
    // must now be opened.
    if (!ouverts_.remove(id)) ouverts_.insert(id);
    // The first signal has the row's data read again. The second makes the view lay its rows out
    // anew, which is needed because the tile's height has changed as well as its content.
    emit dataChanged(index(r, 0), index(r, 0));
    emit layoutChanged();
}

QVariant VersementsModel::data(const QModelIndex& i, int role) const {
    // An empty variant for an index outside the rows; Qt reads it as "nothing for this role".
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const FournisseurTransaction& t = lignes().at(i.row());
    switch (role) {
        case Qt::DisplayRole:
            return t.fournisseurNom.isEmpty() ? QStringLiteral("Fournisseur inconnu") : t.fournisseurNom;
        case OuvertRole:
            return ouverts_.contains(t.id);
        case PaiementRole:
            return t.estPaiement();
        case MontantRole:
            return Formatters::fcfa(t.montant);
        case DateRole:
            return t.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        // One to three lines: the reason is always there, with a dash when empty, while the
        // reference and the author appear only when known. The delegate's height depends on their
        // number.
        case DetailRole: {
            QStringList l{QStringLiteral("Motif\t") + (t.motif.isEmpty() ? QStringLiteral("—") : t.motif)};
            if (!t.refSource.isEmpty()) l << QStringLiteral("Référence\t") + t.refSource;
            if (t.agentNom) l << QStringLiteral("Enregistré par\t") + *t.agentNom;
            return l;
        }
        // Name, quantity and amount, joined by tabs in the order the delegate splits them. A
        // quantity of 3000 thousandths gives "3 unité(s)" as the middle field.
        case RetoursRole: {
            QStringList l;
            for (const RetourEmballageF& r : t.retours)
                l << r.emballageNom + QLatin1Char('\t') + fmtQte(r.quantite) + QStringLiteral(" unité(s)") +
                         QLatin1Char('\t') + Formatters::fcfa(r.montant);
            return l;
        }
        // Other roles get nothing from here, since the delegate takes its fonts and colours from
        // the view and the theme.
        default:
            return {};
    }
}

// --- Tab

VersementsTab::VersementsTab(DatabaseService* db, const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), horloge_(horloge) {
    setObjectName(QStringLiteral("VersementsTab"));
    // The widgets must exist before the first refresh, which writes to nearly all of them without
    // a null check.
    construire();
    rafraichir();
}

void VersementsTab::construire() {
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    // The order of the pages counts: 0 is the waiting page and 1 the content, and both
    // rafraichir() and afficheChargement() go by these indexes.
    pile_ = new QStackedWidget(this);
    racine->addWidget(pile_);
    pile_->addWidget(pageAttente(pile_));

    auto* page = new QWidget(pile_);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(12, 10, 12, 10);
    auto* colonne = new QWidget(page);
    colonne->setMaximumWidth(1460);
    centre->addWidget(colonne);
    auto* v = new QVBoxLayout(colonne);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    v->addWidget(construireFiltres(colonne));
    // Only the list stretches, so the filters and the totals keep their height and stay in view
    // while the rows scroll.
    v->addWidget(construireListe(colonne), 1);
    v->addWidget(construireTotaux(colonne));
    pile_->addWidget(page);
}

// The period, supplier and type filters, the count and the print button, scrolling sideways when narrow.
QWidget* VersementsTab::construireFiltres(QWidget* colonne) {
    auto* defile = miseenpage::zoneDefilante(nullptr, colonne, Qt::ScrollBarAsNeeded);
    defile->setObjectName(QStringLiteral("defilementFiltres"));
    defile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* barre = new QWidget(defile);
    barre->setObjectName(QStringLiteral("filtresVersements"));
    auto* h = new QHBoxLayout(barre);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    barrePeriode_ = new BarrePeriode(etat_.du, etat_.au, barre, {.facultative = true, .repliable = false});
    barrePeriode_->definirDernierJour(horloge_.aujourdhui());
    h->addWidget(barrePeriode_);
    // Both bounds arrive together and replace the previous ones; a bound without a date leaves
    // that side open.
    connect(barrePeriode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        etat_.du = du;
        etat_.au = au;
        rafraichir();
    });
    fournisseur_ = new QComboBox(barre);
    fournisseur_->setObjectName(QStringLiteral("filtreFournisseur"));
    fournisseur_->setMaximumWidth(240);
    // activated() fires only when the user picks an entry. The index changes made by definir() and
    // rafraichir() therefore do not come back here, where they would overwrite the filter or start
    // another refresh.
    connect(fournisseur_, &QComboBox::activated, this, [this](int i) {
        // The "all" entry carries an invalid variant, which becomes "no filter"; the others carry
        // the supplier's id.
        const QVariant d = fournisseur_->itemData(i);
        choisirFournisseur(d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt);
    });
    h->addWidget(fournisseur_, 0, Qt::AlignBottom);
    type_ = new QComboBox(barre);
    type_->setObjectName(QStringLiteral("filtreType"));
    // The data of the entries, not their labels, is what filtered() compares with a row's type, so
    // these strings must match the stored ones exactly.
    type_->addItem(QStringLiteral("Tous les types"), QVariant());
    type_->addItem(QStringLiteral("Débit"), QStringLiteral("debit"));
    type_->addItem(QStringLiteral("Paiement"), QStringLiteral("paiement"));
    // Listens to the user's choice only, for the same reason as the supplier box.
    connect(type_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = type_->itemData(i);
        choisirType(d.isValid() ? std::optional<QString>(d.toString()) : std::nullopt);
    });
    h->addWidget(type_, 0, Qt::AlignBottom);
    effacer_ = new QToolButton(barre);
    effacer_->setObjectName(QStringLiteral("effacerFiltres"));
    effacer_->setProperty("variante", "icone");
    effacer_->setToolTip(QStringLiteral("Effacer les filtres"));
    effacer_->setIcon(icones::icone(icones::fermer, RoleCouleur::erreur));
    connect(effacer_, &QToolButton::clicked, this, &VersementsTab::_reset);
    h->addWidget(effacer_, 0, Qt::AlignBottom);
    compte_ = new QLabel(barre);
    compte_->setObjectName(QStringLiteral("compteVersements"));
    apparence::ton(compte_, apparence::Ton::secondaire);
    h->addWidget(compte_, 0, Qt::AlignBottom);
    h->addStretch(1);
    imprimer_ = new QPushButton(QStringLiteral("Imprimer"), barre);
    imprimer_->setObjectName(QStringLiteral("imprimerVersements"));
    imprimer_->setProperty("variante", "contour");
    imprimer_->setIcon(icones::icone(icones::imprimante, [] { return AppTheme::courant().texte; }));
    connect(imprimer_, &QPushButton::clicked, this, &VersementsTab::_imprimerListe);
    h->addWidget(imprimer_, 0, Qt::AlignBottom);
    // Handed over once filled, because the height set next is taken from the size hint of the
    // complete bar.
    defile->setWidget(barre);
    // Room for the sideways scroll bar of a narrow window, under the filters rather than over them.
    defile->setFixedHeight(barre->sizeHint().height() + 4 + defile->horizontalScrollBar()->sizeHint().height());
    return defile;
}

QWidget* VersementsTab::construireListe(QWidget* colonne) {
    pileListe_ = new QStackedWidget(colonne);
    liste_ = new QTableView(pileListe_);
    liste_->setObjectName(QStringLiteral("listeVersements"));
    // The table is the parent of the model and of the delegate, because setModel() and
    // setItemDelegate() do not take ownership.
    modele_ = new VersementsModel(liste_);
    liste_->setModel(modele_);
    liste_->setItemDelegate(new DelegueVersement(liste_));
    liste_->horizontalHeader()->hide();
    // The single column fills the table, so a tile is as wide as the view and follows its
    // resizing.
    liste_->horizontalHeader()->setStretchLastSection(true);
    liste_->verticalHeader()->hide();
    // Row heights come from the delegate's sizeHint(); with fixed heights an opened tile would be
    // cut off.
    liste_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    liste_->setShowGrid(false);
    liste_->setSelectionMode(QAbstractItemView::NoSelection);
    liste_->setFocusPolicy(Qt::NoFocus);
    liste_->setFrameShape(QFrame::NoFrame);
    // Scrolls by pixel, since opened tiles can be tall and moving by whole rows would jump.
    liste_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Clicks are still reported with selection turned off, and each one toggles the tile under it.
    connect(liste_, &QTableView::clicked, this, [this](const QModelIndex& i) { modele_->basculer(i.row()); });
    // Page 0 is the table and page 1 the sentence for an empty list; rafraichir() picks between
    // them by index.
    pileListe_->addWidget(liste_);
    vide_ = new QLabel(pileListe_);
    vide_->setObjectName(QStringLiteral("aucuneTransaction"));
    vide_->setAlignment(Qt::AlignCenter);
    apparence::ton(vide_, apparence::Ton::secondaire);
    pileListe_->addWidget(vide_);
    return pileListe_;
}

// The debits, the payments and the balance still due.
QWidget* VersementsTab::construireTotaux(QWidget* colonne) {
    auto* totaux = new QFrame(colonne);
    totaux->setObjectName(QStringLiteral("totauxVersements"));
    auto* ht = new QHBoxLayout(totaux);
    ht->setContentsMargins(12, 8, 12, 8);
    ht->setSpacing(10);
    debits_ = puceTotalVersements(QStringLiteral("totalDebits"), totaux);
    paiements_ = puceTotalVersements(QStringLiteral("totalPaiements"), totaux);
    ht->addWidget(debits_);
    ht->addWidget(paiements_);
    ht->addStretch(1);
    // Created without a parent; addLayout() below gives it to the frame's layout.
    auto* vs = new QVBoxLayout();
    vs->setSpacing(0);
    auto* legende = new QLabel(QStringLiteral("Solde restant dû"), totaux);
    legende->setAlignment(Qt::AlignRight);
    apparence::ton(legende, apparence::Ton::secondaire);
    solde_ = new QLabel(totaux);
    solde_->setObjectName(QStringLiteral("soldeRestant"));
    solde_->setAlignment(Qt::AlignRight);
    apparence::texte(solde_, 20, 800);
    vs->addWidget(legende);
    vs->addWidget(solde_);
    ht->addLayout(vs);
    return totaux;
}

// Replaces the data and rebuilds the supplier box, then refreshes. The filters live in etat_, so
// emptying the box does not lose the chosen supplier: rafraichir() selects it again by its id.
void VersementsTab::definir(QList<FournisseurTransaction> transactions, QList<Fournisseur> fournisseurs,
                            bool chargement) {
    chargement_ = chargement;
    etat_.remplacer(std::move(transactions), std::move(fournisseurs));
    fournisseur_->clear();
    fournisseur_->addItem(QStringLiteral("Tous les fournisseurs"), QVariant());
    // Reads the suppliers back from etat_, because the parameter was moved from above. The id
    // stored with each name is what findData() looks for later.
    for (const Fournisseur& f : etat_.fournisseurs()) fournisseur_->addItem(f.nom, f.id);
    rafraichir();
}

ChampDate* VersementsTab::champDu() const { return barrePeriode_->champDu(); }

ChampDate* VersementsTab::champAu() const { return barrePeriode_->champAu(); }

// Answers from the page actually displayed, not from the flag.
bool VersementsTab::afficheChargement() const { return pile_->currentIndex() == 0; }

// Sets the bound from code rather than from the bar; the refresh then carries it to the bar. The
// other filter setters follow the same pattern: write to etat_, then refresh.
void VersementsTab::definirDu(std::optional<QDate> d) {
    etat_.du = d;
    rafraichir();
}

void VersementsTab::definirAu(std::optional<QDate> d) {
    etat_.au = d;
    rafraichir();
}

void VersementsTab::choisirFournisseur(std::optional<qint64> id) {
    etat_.fournisseurId = id;
    rafraichir();
}

void VersementsTab::choisirType(std::optional<QString> type) {
    etat_.type = type;
    rafraichir();
}

// Clears the four filters together and refreshes once; the loaded lists and the opened tiles are
// left alone.
void VersementsTab::_reset() {
    etat_.reset();
    rafraichir();
}

// Brings every widget in line with etat_ and the loading flag. Anything that changes either must
// end here. It reads the state without writing to it, so calling it again with nothing changed
// gives the same display.
void VersementsTab::rafraichir() {
    pile_->setCurrentIndex(chargement_ ? 0 : 1);
    // Needed for the dates that did not come from the bar itself, such as those cleared by
    // _reset().
    barrePeriode_->definirPeriode(etat_.du, etat_.au);
    // Marks the filters in use. Changing a property does not restyle a widget by itself, hence the
    // pass over the same four widgets below.
    champDu()->bouton()->setProperty("actif", etat_.du.has_value());
    champAu()->bouton()->setProperty("actif", etat_.au.has_value());
    // Entry 0 stands for all suppliers. findData() gives -1 for an id missing from the list, and
    // that is brought back to 0, as -1 would leave the box blank.
    const int iF = etat_.fournisseurId ? fournisseur_->findData(*etat_.fournisseurId) : 0;
    fournisseur_->setCurrentIndex(std::max(0, iF));
    fournisseur_->setProperty("actif", etat_.fournisseurId.has_value());
    type_->setCurrentIndex(etat_.type ? std::max(0, type_->findData(*etat_.type)) : 0);
    type_->setProperty("actif", etat_.type.has_value());
    for (QWidget* w : std::initializer_list<QWidget*>{champDu()->bouton(), champAu()->bouton(), fournisseur_, type_})
        apparence::repolir(w);
    // Computed once and used for the model, the print button, the page choice and the totals, so
    // they all speak of the same rows.
    const QList<FournisseurTransaction> lignes = etat_.filtered();
    // The clear button and the count only make sense against a filter, so both are hidden when
    // none is set.
    effacer_->setVisible(etat_.filtreActif());
    compte_->setVisible(etat_.filtreActif());
    compte_->setText(etat_.texteCompte());
    imprimer_->setEnabled(!lignes.isEmpty());
    // The model receives only the rows that passed, so a row number in it is a position in the
    // filtered list and not in the loaded one.
    modele_->definir(lignes);
    vide_->setText(etat_.texteVide());
    pileListe_->setCurrentIndex(lignes.isEmpty() ? 1 : 0);
    // The totals follow the filters: with one supplier chosen, the balance is that of the
    // supplier's shown rows.
    const Totaux t = totaux(lignes);
    debits_->setText(QStringLiteral("Total débits  ") + Formatters::fcfa(t.debits));
    paiements_->setText(QStringLiteral("Total paiements  ") + Formatters::fcfa(t.paiements));
    solde_->setText(Formatters::fcfa(t.solde()));
    // Only a balance strictly above the default amount takes the error tone; one equal to it or
    // below it, as after paying too much, takes the success tone.
    apparence::ton(solde_, t.solde() > Montant() ? apparence::Ton::erreur : apparence::Ton::succes);
}

// Prints the rows as filtered at the moment of the call, with the filter lines that explain them.
void VersementsTab::_imprimerListe() {
    const QList<FournisseurTransaction> lignes = etat_.filtered();
    // The button is disabled for an empty list, but this method is public and can also be called
    // directly.
    if (lignes.isEmpty()) return;
    const QStringList filtres = etat_.lignesFiltres();
    // Read once, so the same day replaces a missing bound and goes to the document. With only a
    // start of 1 March set and a clock at 15 March, the period passed is 1 to 15 March.
    const QDate jour = horloge_.aujourdhui();
    impressionliste::imprimerListe(this, db_,
                                   {.nomObjet = QStringLiteral("impressionVersements"),
                                    .titre = QStringLiteral("Imprimer la liste"),
                                    .texte = QStringLiteral("%1 transaction(s)").arg(lignes.size()),
                                    .prefixe = listesfournisseurs::kNomVersements,
                                    .du = etat_.du.value_or(jour),
                                    .au = etat_.au.value_or(jour),
                                    .titreApercu = QStringLiteral("Versements fournisseurs"),
                                    .tailleApercu = {1040, 700},
                                    .retraitApercu = 24,
                                    .nomFixe = listesfournisseurs::kNomVersements,
                                    .choixFormat = true,
                                    .orientationApercu = false},
                                   [lignes, filtres, jour](const impressionliste::ContexteListe& c) {
                                       // The rows, filter lines and day are captured by value, so
                                       // the document can be built after this method has returned,
                                       // and a later change of filter does not alter it. The
                                       // format and the fonts come from the print context.
                                       return listesfournisseurs::versementsFournisseurs(
                                           lignes, c.config, c.format, {c.regulier, c.gras}, filtres, jour);
                                   });
}

// --- Screen

VersementsFournisseurScreen::VersementsFournisseurScreen(DatabaseService* db, const SessionUtilisateur* session,
                                                         const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db) {
    setObjectName(QStringLiteral("VersementsFournisseurScreen"));
    // The service needs both the database and the session. Without one of them it stays empty, and
    // _charger() stops at the waiting page.
    if (db_ && session) _service.emplace(*db_, *session, horloge);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitreActualiser(
        this, icones::billets, QStringLiteral("Versements fournisseurs"), [this] { _charger(); },
        QStringLiteral("barreTitreVersements")));
    // Built before the first load, which uses it in its result handler. It gets its own way to
    // start a new read, the same one as the title bar's.
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("les versements"), [this] { _charger(); });
    auto* bord = new QWidget(this);
    auto* b = new QVBoxLayout(bord);
    b->setContentsMargins(16, 10, 16, 0);
    b->addWidget(echec_);
    v->addWidget(bord);
    onglet_ = new VersementsTab(db_, horloge, this);
    v->addWidget(onglet_, 1);
    v->addStretch();  // takes the room while a list never read gives way to the sentence
    // Comes last, because loading writes to the tab at once and to the failure notice when the
    // result arrives.
    _charger();
}

// Starts a read of both lists. The tab goes to its waiting page first, and the result handler
// brings it back whether the read succeeded or failed.
void VersementsFournisseurScreen::_charger() {
    chargement_ = true;
    // An earlier failed read may have hidden the tab, so it is shown again for the waiting page.
    onglet_->show();
    // The lists already held are passed again, so nothing is dropped while the new read runs.
    onglet_->definir(transactions_, fournisseurs_, true);
    if (!_service) return;
    // The task works on its own copy of the service and does not touch the screen's member.
    FournisseurService svc = *_service;
    // Carries both lists in one result, so they are replaced together or not at all.
    struct Lecture {
        QList<Fournisseur> fournisseurs;
        QList<FournisseurTransaction> transactions;
    };
    tache::lancer(
        this,
        [svc]() mutable {
            Lecture l;
            l.fournisseurs = svc.getData().fournisseurs;
            l.transactions = svc.getTransactions();
            return l;
        },
        [this](tache::Issue<Lecture> r) {
            // Cleared on failure too, otherwise the waiting page would stay up.
            chargement_ = false;
            // A failed read keeps the payments shown and says so above them; never read, no "no
            // payment" nor zero totals under the sentence.
            if (echec_->lu(r)) {
                transactions_ = r->transactions;
                fournisseurs_ = r->fournisseurs;
            }
            // On failure this hands back the lists of the last good read, and the tab leaves its
            // waiting page with them.
            onglet_->definir(transactions_, fournisseurs_, false);
            // The choice depends on whether there are rows to keep on screen, so it is made after
            // the lists have been updated.
            onglet_->setVisible(!echec_->masque(transactions_.isEmpty()));
            // Counted last, once the result is on display, and for failed reads as well.
            ++chargementsTermines_;
        });
}

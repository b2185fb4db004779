/*
 * Shows the order history and runs the commands on an order. The screen reads orders and suppliers
 * through the service, then builds a fresh tab from them after each load; the tab keeps its own
 * filters and selection, and sends commands back through the callbacks in ActionsOnglet. Inside
 * the tab, a change of filter, selection or panel mode goes through rafraichir(), which refills
 * the table and the footer, rebuilds the detail panel, then calls disposer() to set widths and
 * places. Dragging the floating window calls disposer() alone. A command that succeeds ends in
 * _charger(), which starts the cycle again.
 */
#include "screens/fournisseurs/historique_commandes_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/utils/horloge.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/icones.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/impression_liste_boutique.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/rangee_fluide.h"
#include "services/commun/droits_session.h"
#include "services/fournisseurs/listes_fournisseurs_pdf.h"
#include "services/commun/session_utilisateur.h"
#include "services/stock/stock_service.h"
#include "screens/shared/widgets/barre_titre.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace historiquecommandes;

namespace {

const QString kJourHistorique = QStringLiteral("dd/MM/yyyy");

// The tint comes back from the model as a plain number, so a value outside the enum is possible in
// principle; it leaves the switch like grisBleu and gets the same colour.
QColor couleurBadgeCommande(Teinte t) {
    switch (t) {
        case Teinte::vert:
            return AppTheme::couleur(RoleCouleur::succes);
        case Teinte::orange:
            return AppTheme::couleur(RoleCouleur::avertissement);
        case Teinte::rouge:
            return AppTheme::couleur(RoleCouleur::erreur);
        case Teinte::grisBleu:
            break;
    }
    return AppTheme::couleur(RoleCouleur::grisBleu);
}

// The state badge: the label on its colour at 10 %.
void peindreBadgeCommande(QPainter* p, const QRect& zone, const Badge& b, const QFont& base) {
    // The badge is sized by its label in the smaller bold font, not by the cell: a label 40 pixels
    // wide gives a 56 × 22 box centred in the cell.
    QFont f = base;
    f.setBold(true);
    f.setPointSizeF(base.pointSizeF() * 0.85);
    const QFontMetrics m(f);
    const int w = m.horizontalAdvance(b.libelle) + 16;
    const QRect r(zone.center().x() - w / 2, zone.center().y() - 11, w, 22);
    QColor fond = couleurBadgeCommande(b.teinte);
    fond.setAlphaF(0.10);
    p->setPen(Qt::NoPen);
    p->setBrush(fond);
    p->drawRoundedRect(r, 6, 6);
    p->setFont(f);
    p->setPen(couleurBadgeCommande(b.teinte));
    p->drawText(r, Qt::AlignCenter, b.libelle);
}

// Order rows: the selected one tinted with the accent, cancelled ones grey, the others alternating.
class DelegueHistoriqueCommandes : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the whole cell without calling the base class, so the view's own selection and
    // alternating colours play no part. The painter is shared between cells, hence the save and
    // restore around the changes. Selection wins over cancellation for the background, but a
    // cancelled order keeps its grey text even when selected.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const ThemeTolvane& t = AppTheme::courant();
        p->save();
        QColor fond = t.fondCarte;
        const bool annule = i.data(ApprosModel::AnnuleRole).toBool();
        if (i.data(ApprosModel::SelectionRole).toBool()) {
            fond = t.primaire;
            fond.setAlphaF(0.12);
            // The accent at 12 % is translucent, so the card colour goes down first; otherwise the
            // tint would mix with whatever was painted there before.
            p->fillRect(o.rect, t.fondCarte);
        } else if (annule) {
            fond = t.couleur(RoleCouleur::ligneAnnulee);
        } else if (i.row() % 2 == 1) {
            fond = t.couleur(RoleCouleur::ligneAlterneePleine);
        }
        p->fillRect(o.rect, fond);
        p->setRenderHint(QPainter::Antialiasing);
        if (i.column() == ApprosModel::ColEtat) {
            // Rebuilds the badge from two roles of the same cell: the label from the display text
            // and the tint from its number, both of which the model takes from statutBadge().
            peindreBadgeCommande(p, o.rect, {i.data().toString(), Teinte(i.data(ApprosModel::TeinteRole).toInt())},
                                 o.font);
        } else {
            QFont f = o.font;
            const bool choisi = i.column() == ApprosModel::ColNumero && i.data(ApprosModel::SelectionRole).toBool();
            f.setBold(choisi);
            p->setFont(f);
            p->setPen(annule ? t.texteSecondaire
                             : (choisi ? (t.sombre ? t.primaire.lighter(170) : t.primaire) : t.texte));
            const QRect r = o.rect.adjusted(6, 0, -6, 0);
            // The alignment comes from the model, so amounts stay to the right and supplier names
            // to the left without the delegate knowing the columns. Text too long for the cell,
            // less 6 pixels on each side, ends in an ellipsis.
            const int align = i.data(Qt::TextAlignmentRole).toInt();
            p->drawText(r, align, QFontMetrics(f).elidedText(i.data().toString(), Qt::ElideRight, r.width()));
        }
        p->restore();
    }
};

}  // namespace

// --- Models

void ApprosModel::definir(QList<StockAppro> lignes, QStringList emballages, std::optional<qint64> selection) {
    // The packaging names give the columns after the fixed ones, so they change within the same
    // replacement as the rows and never on their own: a cell looked up against the old names would
    // show another packaging's count.
    remplacer(std::move(lignes), selection, [&] { emballages_ = std::move(emballages); });
}

// Besides the text, the model answers three roles of its own, for cancellation, selection and
// badge tint. They depend on the row alone, so each cell of a row gives the same answer and the
// delegate can colour the row evenly.
QVariant ApprosModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const StockAppro& a = lignes().at(i.row());
    switch (role) {
        case Qt::DisplayRole:
            switch (i.column()) {
                case ColNumero:
                    return numeroBonCommande(a.id);
                case ColDate:
                    return a.date.toString(kJourHistorique);
                case ColFournisseur:
                    return a.fournisseurNom.isEmpty() ? QStringLiteral("Sans fournisseur") : a.fournisseurNom;
                case ColArticles:
                    return QString::number(a.lignes.size());
                case ColMontant:
                    return Formatters::nombre(a.montantTotal);
                case ColEtat:
                    return statutBadge(a.statut).libelle;
                default:
                    // Columns past the fixed ones follow the order of emballages_: column
                    // NbColonnesFixes reads its first name, the next one its second. The full name
                    // is the key of the lookup, not the shortened one shown in the header.
                    return celluleEmballage(a, emballages_.value(i.column() - NbColonnesFixes));
            }
        case Qt::TextAlignmentRole:
            if (i.column() == ColFournisseur) return int(Qt::AlignLeft | Qt::AlignVCenter);
            if (i.column() == ColMontant) return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignCenter);
        case AnnuleRole:
            return a.statut == QLatin1String("annule");
        case SelectionRole:
            return choisie(a.id);
        case TeinteRole:
            return int(statutBadge(a.statut).teinte);
        default:
            return {};
    }
}

// The alignments repeat those of data(), so that a title stands over its figures; a change to one
// needs the same change in the other.
QVariant ApprosModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) {
        if (section == ColFournisseur) return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (section == ColMontant) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case ColNumero:
            return QStringLiteral("N° BC");
        case ColDate:
            return QStringLiteral("Date");
        case ColFournisseur:
            return QStringLiteral("Fournisseur");
        case ColArticles:
            return QStringLiteral("Art.");
        case ColMontant:
            return QStringLiteral("Montant");
        case ColEtat:
            return QStringLiteral("État");
        default:
            // Shortened for display only, since these columns are narrow; two packaging types
            // still have their own columns even when the shortened titles look alike.
            return abregeNomEmb(emballages_.value(section - NbColonnesFixes));
    }
}

QVariant LignesCommandeModel::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const StockApproLigne& l = lignes().at(i.row());
    // The quantity and the amount both start from this value, so they match on screen. With 10
    // ordered, 8 received and a unit price of 500, the line shows 8 and 4000; before anything is
    // received it shows 10 and 5000.
    const Quantite q = quantiteAffichee(l);
    if (role == Qt::TextAlignmentRole)
        return int((i.column() == ColProduit ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && i.column() == ColPrix) return AppTheme::courant().texteSecondaire;
    if (role != Qt::DisplayRole) return {};
    switch (i.column()) {
        case ColProduit:
            return l.produitNom;
        case ColQte:
            return nfQ(q);
        case ColPrix:
            return Formatters::nombre(l.prixUnitaire);
        case ColMontant:
            return Formatters::nombre(l.prixUnitaire * q);
        default:
            return {};
    }
}

QVariant LignesCommandeModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole)
        return int((section == ColProduit ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    // Indexed by section number, so the titles must stay in the order of the model's columns. A
    // section beyond the last gives an empty title.
    static const QStringList titres{QStringLiteral("Produit"), QStringLiteral("Qté"), QStringLiteral("P.U."),
                                    QStringLiteral("Montant")};
    return titres.value(section);
}

// --- Tab

ApprosTab::ApprosTab(QList<StockAppro> appros, QList<Fournisseur> fournisseurs, DroitsCommandes droits,
                     ActionsOnglet actions, const QDateTime& maintenant, DatabaseService* db, QWidget* parent)
    : QWidget(parent),
      etat_(maintenant),
      droits_(droits),
      actions_(std::move(actions)),
      db_(db),
      maintenant_(maintenant) {
    setObjectName(QStringLiteral("ApprosTab"));
    // The order of these three steps matters: construire() fills the supplier box and the period
    // bar from the state, and rafraichir() writes into the widgets that construire() makes.
    etat_.remplacer(std::move(appros), std::move(fournisseurs));
    construire();
    rafraichir();
}

// Only creates the three bands, with the list area taking the spare height. None of them may call
// rafraichir() while being built, because it writes to the table, the print button and the footer
// labels together.
void ApprosTab::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 8);
    v->setSpacing(8);
    v->addWidget(construireFiltres());
    v->addWidget(construireZoneListe(), 1);
    v->addWidget(construirePied());
}

// The supplier and state boxes act as soon as the user picks an entry. The period does not: its
// days go into the typed dates and apply only when "Rechercher" is pressed.
QWidget* ApprosTab::construireFiltres() {
    auto* barre = new QWidget(this);
    barre->setObjectName(QStringLiteral("filtresHistorique"));
    auto* flux = new FluxCentre(barre, 10, 8);
    barrePeriode_ = new BarrePeriode(etat_.debutSaisie().date(), etat_.finSaisie().date(), barre);
    barrePeriode_->definirDernierJour(maintenant_.date());
    // Both ends are always set: the picked days wait for "Rechercher".
    connect(barrePeriode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        // Picked days are stored at midnight. For the end this still keeps the whole last day,
        // since the filter compares the midnight of the order's day and not its hour.
        if (du) etat_.saisirDebut(QDateTime(*du, QTime(0, 0)));
        if (au) etat_.saisirFin(QDateTime(*au, QTime(0, 0)));
    });
    flux->addWidget(barrePeriode_);
    fournisseur_ = new QComboBox;
    fournisseur_->setObjectName(QStringLiteral("filtreFournisseur"));
    fournisseur_->setMaximumWidth(220);
    // "Tous" carries an invalid value, which the handler below turns into "no supplier filter". It
    // must stay at index 0, the place choisirFournisseur() selects when there is no id.
    fournisseur_->addItem(QStringLiteral("Tous"), QVariant());
    for (const Fournisseur& f : etat_.fournisseurs()) fournisseur_->addItem(f.nom, f.id);
    // activated is sent for a user's choice only, so when choisirFournisseur() sets the index
    // itself it does not call itself again. The state box below relies on the same thing.
    connect(fournisseur_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = fournisseur_->itemData(i);
        choisirFournisseur(d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt);
    });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("Fournisseur"), fournisseur_, barre));
    statut_ = new QComboBox;
    statut_->setObjectName(QStringLiteral("filtreEtat"));
    // Each entry shows a label but carries the filter value. These values must be among those
    // definirFiltreStatut() accepts; another one would silently fall back to "tous".
    for (const char* s : {"tous", "en_cours", "receptionne", "annule"})
        statut_->addItem(libelleFiltreStatut(QString::fromLatin1(s)), QString::fromLatin1(s));
    connect(statut_, &QComboBox::activated, this, [this](int i) { choisirStatut(statut_->itemData(i).toString()); });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("État"), statut_, barre));
    auto* rechercher = miseenpage::bouton(QStringLiteral("Rechercher"),
                                          {.nom = "rechercher",
                                           .variante = "rempli",
                                           .glyphe = icones::loupe,
                                           .teinte = icones::teinte(RoleCouleur::texte)},
                                          barre);
    // Replaces the icon with the same glyph in the colour meant to be drawn over the accent, as
    // this button is the filled one.
    rechercher->setIcon(icones::icone(icones::loupe, RoleCouleur::surAccent));
    connect(rechercher, &QPushButton::clicked, this, &ApprosTab::_rechercher);
    flux->addWidget(rechercher);
    imprimer_ = miseenpage::bouton(QStringLiteral("Imprimer liste"),
                                   {.nom = "imprimerListe",
                                    .variante = "contour",
                                    .glyphe = icones::imprimante,
                                    .teinte = icones::teinte(RoleCouleur::texte)},
                                   barre);
    connect(imprimer_, &QPushButton::clicked, this, &ApprosTab::_imprimerListe);
    flux->addWidget(imprimer_);
    auto* flottant = new QCheckBox(QStringLiteral("Fenêtre flottante"), barre);
    // definirFlottant() finds the box again by this name, to keep the tick in step when the mode
    // is changed from elsewhere than the box.
    flottant->setObjectName(QStringLiteral("fenetreFlottante"));
    connect(flottant, &QCheckBox::toggled, this, &ApprosTab::definirFlottant);
    flux->addWidget(flottant);
    return barre;
}

QWidget* ApprosTab::construireZoneListe() {
    // The list area: the table (or the empty text) and the docked panel beside it; the floating
    // window is a child laid over the area.
    zone_ = new QWidget(this);
    zone_->setObjectName(QStringLiteral("zoneListe"));
    auto* h = new QHBoxLayout(zone_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    pileListe_ = new QStackedWidget(zone_);
    table_ = new QTableView(pileListe_);
    table_->setObjectName(QStringLiteral("tableCommandes"));
    // Rows, columns and the highlighted order all reach the table through this model; rafraichir()
    // refills it and disposer() reads its column count to set the widths.
    modele_ = new ApprosModel(table_);
    table_->setModel(modele_);
    table_->setItemDelegate(new DelegueHistoriqueCommandes(table_));
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(44);
    table_->horizontalHeader()->setFixedHeight(34);
    table_->horizontalHeader()->setHighlightSections(false);
    table_->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    table_->setShowGrid(false);
    // The selected order lives in etat_ and reaches the delegate through the model. The view's own
    // selection is switched off, or there would be two selections to keep in step.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) selectionner(modele_->ligne(i.row()));
    });
    // The table must be added first and the empty text second: rafraichir() switches between them
    // by index, 0 for the table and 1 for the text.
    pileListe_->addWidget(table_);
    vide_ = new QLabel(QStringLiteral("Aucune commande sur cette période"), pileListe_);
    vide_->setObjectName(QStringLiteral("aucuneCommande"));
    vide_->setAlignment(Qt::AlignCenter);
    apparence::ton(vide_, apparence::Ton::secondaire);
    pileListe_->addWidget(vide_);
    h->addWidget(pileListe_, 1);
    fixe_ = new QFrame(zone_);
    fixe_->setObjectName(QStringLiteral("detailFixe"));
    h->addWidget(fixe_);
    // Has the area as parent but is left out of its layout, so it takes no room from the table;
    // disposer() gives it its place and size.
    flottant_ = new QFrame(zone_);
    flottant_->setObjectName(QStringLiteral("detailFlottant"));
    flottant_->hide();
    // Lets eventFilter() see the area change size, which moves the limits of the floating window
    // and the narrow mode even when nothing else changes.
    zone_->installEventFilter(this);
    return zone_;
}

QWidget* ApprosTab::construirePied() {
    auto* pied = new QFrame(this);
    pied->setObjectName(QStringLiteral("piedHistorique"));
    // The count and the period, then the total: under them, to the right, when the window is narrow.
    auto* resume = new QWidget(pied);
    auto* hp = new QHBoxLayout(resume);
    auto* somme = new QWidget(pied);
    auto* hs = new QHBoxLayout(somme);
    for (QHBoxLayout* l : {hp, hs}) {
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(12);
    }
    new DeuxRangs(pied, resume, somme, 12, QMargins(8, 8, 8, 4), Qt::AlignRight);
    compte_ = new QLabel(resume);
    compte_->setObjectName(QStringLiteral("compteCommandes"));
    apparence::texte(compte_, 13, 600);
    periode_ = new QLabel(resume);
    periode_->setObjectName(QStringLiteral("periodeCommandes"));
    apparence::ton(periode_, apparence::Ton::secondaire);
    hp->addWidget(compte_);
    hp->addWidget(periode_);
    hp->addStretch(1);
    auto* libTotal = new QLabel(QStringLiteral("Montant Total : "), somme);
    hs->addWidget(libTotal);
    total_ = new QLabel(somme);
    total_->setObjectName(QStringLiteral("totalCommandes"));
    apparence::texte(total_, 15, 800);
    apparence::ton(total_, apparence::Ton::accent);
    hs->addWidget(total_);
    // An empty widget that pushes the total leftwards; disposer() sets its width from the
    // packaging columns and the docked panel.
    ecartPied_ = new QWidget(somme);
    hs->addWidget(ecartPied_);
    return pied;
}

// Clicking the order already selected does nothing, which spares rebuilding the panel and keeps
// its scroll position. The state stores a copy of the order, so the panel can go on showing it
// after a filter has removed it from the list.
void ApprosTab::selectionner(const StockAppro& a) {
    if (etat_.selection() && etat_.selection()->id == a.id) return;
    etat_.selectionner(a);
    rafraichir();
}

void ApprosTab::fermerDetail() {
    etat_.fermerSelection();
    rafraichir();
}

// Reached from the box and open to other callers. The panel's content is rebuilt in the other
// host, as the title bar and the bottom edge differ between the two modes.
void ApprosTab::definirFlottant(bool flottant) {
    etat_.flottant = flottant;
    if (auto* c = findChild<QCheckBox*>(QStringLiteral("fenetreFlottante"))) {
        // Without the blocker, ticking the box here would send toggled and run this method a
        // second time.
        const QSignalBlocker b(c);
        c->setChecked(flottant);
    }
    rafraichir();
}

void ApprosTab::choisirStatut(const QString& statut) {
    etat_.definirFiltreStatut(statut);
    // The box follows the state and not the argument: an unknown value has become "tous" by now,
    // so the box shows "Tous". The max keeps a failed search, -1, from leaving the box blank.
    statut_->setCurrentIndex(std::max(0, statut_->findData(etat_.filtreStatut())));
    rafraichir();
}

void ApprosTab::choisirFournisseur(std::optional<qint64> id) {
    etat_.definirFiltreFournisseur(id);
    // Without an id the box goes to index 0, its "Tous" entry.
    const int i = id ? fournisseur_->findData(*id) : 0;
    fournisseur_->setCurrentIndex(std::max(0, i));
    rafraichir();
}

void ApprosTab::_rechercher() {
    etat_.rechercher();
    rafraichir();
}

// Brings the widgets in line with the state after a change. The model is filled before disposer(),
// which counts its columns, and the panel is rebuilt before disposer() shows and sizes its host.
// The selection is passed even when the order is not listed: no row is then highlighted, but the
// panel stays.
void ApprosTab::rafraichir() {
    const QList<StockAppro> liste = etat_.filtered();
    const QStringList emb = etat_.colonnesEmb();
    modele_->definir(liste, emb, etat_.selection() ? std::optional<qint64>(etat_.selection()->id) : std::nullopt);
    pileListe_->setCurrentIndex(liste.isEmpty() ? 1 : 0);
    imprimer_->setEnabled(!liste.isEmpty());
    compte_->setText(etat_.texteCompte());
    periode_->setText(etat_.textePeriode());
    total_->setText(Formatters::fcfa(etat_.totalPeriode()));
    construireDetail();
    disposer();
}

// Measures the widest product name and the total line, then leaves the limits to largeurDetail().
// The sizes are in pixels and the total is bold, to match what the panel draws; a font changed
// there must be changed here too, or names would be cut. Without a selection the width is 0.
int ApprosTab::largeurPanneau() const {
    if (!etat_.selection()) return 0;
    const StockAppro& a = *etat_.selection();
    QFont f12 = font();
    f12.setPixelSize(12);
    double noms = 0;
    for (const StockApproLigne& l : a.lignes)
        noms = std::max<double>(noms, QFontMetricsF(f12).horizontalAdvance(l.produitNom));
    QFont f14 = font();
    f14.setPixelSize(14);
    f14.setBold(true);
    const double total =
        QFontMetricsF(f14).horizontalAdvance(QStringLiteral("Total : ") + Formatters::nombre(a.montantTotal));
    return largeurDetail(zone_->width(), noms, total);
}

// Empties both hosts before filling one, because the mode may have changed since the last call and
// the other host would keep its old content. Without a selection it stops once they are empty.
// Visibility and size are left to disposer(), so a call must be followed by it.
void ApprosTab::construireDetail() {
    // The old content may hold the button being clicked: it goes once the event is over.
    for (QWidget* hote : {fixe_, flottant_})
        for (QWidget* c : hote->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            c->hide();
            // Detached at once although deleted later: the host then holds only its new content,
            // and a search by object name from the tab no longer finds the old widgets.
            c->setParent(nullptr);
            c->deleteLater();
        }
    // These point into the content just removed. Cleared here, they cannot make eventFilter() take
    // an old widget for the handle of the new window.
    contenuFixe_ = contenuFlottant_ = nullptr;
    poignee_ = bordBas_ = nullptr;
    // A widget accepts one layout only, so the old one has to go before a new one is created on
    // the same host. On the first call there is none, and deleting a null pointer does nothing.
    delete fixe_->layout();
    delete flottant_->layout();
    const std::optional<StockAppro>& sel = etat_.selection();
    if (!sel) return;
    const StockAppro& a = *sel;
    QWidget* hote = etat_.flottant ? flottant_ : fixe_;
    auto* vh = new QVBoxLayout(hote);
    const int bord = etat_.flottant ? 1 : 0;
    vh->setContentsMargins(1, bord, bord, bord);
    vh->setSpacing(0);
    QWidget* titre = construireTitreDetail(hote);
    vh->addWidget(titre);

    // A low floating window scrolls its content rather than squeezing the lines away.
    auto* defilement = miseenpage::zoneDefilante(nullptr, hote, Qt::ScrollBarAsNeeded);
    defilement->setObjectName(QStringLiteral("defilementDetail"));
    auto* contenu = new QWidget(defilement);
    contenu->setObjectName(QStringLiteral("contenuDetail"));
    auto* v = new QVBoxLayout(contenu);
    v->setContentsMargins(12, 10, 12, 10);
    v->setSpacing(6);
    construireEnteteDetail(a, contenu, v);
    // The lines take the height left over, so a taller window shows more of them while the header,
    // the total and the buttons keep their size.
    v->addWidget(construireLignesDetail(a, contenu), 1);
    auto* sep2 = new QFrame(contenu);
    sep2->setObjectName(QStringLiteral("separateurDetail"));
    sep2->setFixedHeight(1);
    v->addWidget(sep2);
    v->addLayout(construireBasDetail(a, contenu));
    v->addWidget(construireActionsDetail(a, contenu));
    defilement->setWidget(contenu);
    vh->addWidget(defilement, 1);

    // The bottom edge exists in floating mode only. Its mouse events go to eventFilter(), which
    // turns a drag on it into a new height, while a drag on the title moves the window.
    if (etat_.flottant) {
        bordBas_ = new QFrame(hote);
        bordBas_->setObjectName(QStringLiteral("redimensionDetail"));
        bordBas_->setFixedHeight(8);
        bordBas_->setCursor(Qt::SizeVerCursor);
        bordBas_->installEventFilter(this);
        vh->addWidget(bordBas_);
        contenuFlottant_ = contenu;
    } else {
        contenuFixe_ = contenu;
    }
    // The titles and the badge take their looks from the sheet.
    titre->setProperty("detail", true);
}

// When floating, the title bar doubles as the handle: it gets the grip icon, the move cursor and
// the event filter. The close button exists in that mode only. When docked, the title is plain and
// poignee_ stays null.
QWidget* ApprosTab::construireTitreDetail(QWidget* hote) {
    auto* titre = new QFrame(hote);
    titre->setObjectName(QStringLiteral("titreDetail"));
    titre->setFixedHeight(34);
    auto* ht = new QHBoxLayout(titre);
    ht->setContentsMargins(10, 0, 6, 0);
    if (etat_.flottant) {
        auto* p = new QLabel(titre);
        p->setPixmap(icones::pixmap(icones::pointsVerticaux, AppTheme::couleur(RoleCouleur::surAccent), 16,
                                    devicePixelRatioF()));
        ht->addWidget(p);
        titre->setCursor(Qt::SizeAllCursor);
        titre->installEventFilter(this);
        // eventFilter() handles drags only while this is set, including those on the bottom edge.
        poignee_ = titre;
    }
    auto* ic = new QLabel(titre);
    ic->setPixmap(icones::pixmap(icones::boite, AppTheme::couleur(RoleCouleur::surAccent), 16, devicePixelRatioF()));
    ht->addWidget(ic);
    auto* lt = new QLabel(QStringLiteral("DÉTAIL DE LA COMMANDE"), titre);
    apparence::texte(lt, 12, 800);
    ht->addWidget(lt, 1);
    if (etat_.flottant) {
        auto* fermer = new QToolButton(titre);
        fermer->setObjectName(QStringLiteral("fermerDetail"));
        fermer->setProperty("variante", "icone");
        fermer->setIcon(icones::icone(icones::fermer, RoleCouleur::surAccent));
        connect(fermer, &QToolButton::clicked, this, &ApprosTab::fermerDetail);
        ht->addWidget(fermer);
    }
    return titre;
}

// The order's number, badge, date and supplier, its notes, then a rule.
void ApprosTab::construireEnteteDetail(const StockAppro& a, QWidget* contenu, QVBoxLayout* v) {
    // The number sits on the left with its badge and the date on the right, pushed apart by the
    // stretch.
    auto* l1 = new QHBoxLayout();
    auto* num = new QLabel(numeroBonCommande(a.id), contenu);
    num->setObjectName(QStringLiteral("numeroDetail"));
    apparence::texte(num, 15, 800);
    l1->addWidget(num);
    const Badge badge = statutBadge(a.statut);
    auto* b = new QLabel(badge.libelle, contenu);
    b->setObjectName(QStringLiteral("badgeDetail"));
    // The tint is stored as the number of its enum value, from 0 for vert to 3 for grisBleu.
    // Reordering Teinte would therefore change the value a style rule on this property has to
    // match.
    b->setProperty("teinte", int(badge.teinte));
    l1->addWidget(b);
    l1->addStretch(1);
    auto* dates = new QVBoxLayout();
    auto* d = new QLabel(a.date.toString(kJourHistorique), contenu);
    d->setAlignment(Qt::AlignRight);
    dates->addWidget(d);
    if (a.date.isValid()) {
        auto* hr = new QLabel(a.date.toString(QStringLiteral("HH:mm")), contenu);
        hr->setAlignment(Qt::AlignRight);
        apparence::ton(hr, apparence::Ton::secondaire);
        dates->addWidget(hr);
    }
    l1->addLayout(dates);
    v->addLayout(l1);
    auto* l2 = new QHBoxLayout();
    auto* im = new QLabel(contenu);
    im->setPixmap(icones::pixmap(icones::immeuble, AppTheme::courant().texteSecondaire, 14, devicePixelRatioF()));
    l2->addWidget(im);
    // Same fallback wording as the supplier column of the table; the two texts are written
    // separately and must be changed together.
    auto* fn = new QLabel(a.fournisseurNom.isEmpty() ? QStringLiteral("Sans fournisseur") : a.fournisseurNom, contenu);
    fn->setObjectName(QStringLiteral("fournisseurDetail"));
    l2->addWidget(fn, 1);
    v->addLayout(l2);
    if (!a.notes.isEmpty()) {
        auto* n = new QLabel(a.notes, contenu);
        n->setWordWrap(true);
        apparence::ton(n, apparence::Ton::secondaire);
        v->addWidget(n);
    }
    auto* sep = new QFrame(contenu);
    sep->setObjectName(QStringLiteral("separateurDetail"));
    sep->setFixedHeight(1);
    v->addWidget(sep);
}

// Stacks the table of lines and a "no line" text in the same place, page 0 and page 1, and picks
// one from whether the order has lines.
QWidget* ApprosTab::construireLignesDetail(const StockAppro& a, QWidget* contenu) {
    auto* pile = new QStackedWidget(contenu);
    auto* lignes = new QTableView(pile);
    lignes->setObjectName(QStringLiteral("lignesDetail"));
    auto* ml = new LignesCommandeModel(lignes);
    ml->definir(a.lignes);
    lignes->setModel(ml);
    lignes->verticalHeader()->hide();
    lignes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lignes->verticalHeader()->setDefaultSectionSize(36);
    lignes->horizontalHeader()->setFixedHeight(28);
    // The product column takes what the three fixed columns leave, 40 + 75 + 85 = 200 pixels. That
    // is why the panel's width starts from the widest product name.
    lignes->horizontalHeader()->setSectionResizeMode(LignesCommandeModel::ColProduit, QHeaderView::Stretch);
    apparence::texte(lignes, 12);
    // Room for the header and between 1 and 4 rows: 64 pixels for an order without lines, 100 for
    // 2 lines, 172 for 4 or more. Further lines are reached by scrolling or by a taller panel.
    lignes->setMinimumHeight(28 + 36 * int(std::min<qsizetype>(std::max<qsizetype>(a.lignes.size(), 1), 4)));
    lignes->setColumnWidth(LignesCommandeModel::ColQte, 40);
    lignes->setColumnWidth(LignesCommandeModel::ColPrix, 75);
    lignes->setColumnWidth(LignesCommandeModel::ColMontant, 85);
    lignes->setAlternatingRowColors(true);
    lignes->setShowGrid(false);
    lignes->setSelectionMode(QAbstractItemView::NoSelection);
    lignes->setFocusPolicy(Qt::NoFocus);
    lignes->setFrameShape(QFrame::NoFrame);
    lignes->setTextElideMode(Qt::ElideRight);
    lignes->setWordWrap(false);
    pile->addWidget(lignes);
    auto* aucune = new QLabel(QStringLiteral("Aucune ligne"), pile);
    aucune->setObjectName(QStringLiteral("aucuneLigne"));
    aucune->setAlignment(Qt::AlignCenter);
    apparence::ton(aucune, apparence::Ton::secondaire);
    pile->addWidget(aucune);
    pile->setCurrentIndex(a.lignes.isEmpty() ? 1 : 0);
    return pile;
}

// The crates received and handed back, and the total.
QHBoxLayout* ApprosTab::construireBasDetail(const StockAppro& a, QWidget* contenu) {
    auto* bas = new QHBoxLayout();
    QList<ApproEmballageLigne> emb;
    // Keeps a packaging type when either count is above 0. The list's columns look at the received
    // count only, so crates that were only handed back appear here without having a column there.
    for (const ApproEmballageLigne& e : a.emballages)
        if (e.qteEnvoyees > Quantite() || e.qteRetournees > Quantite()) emb.append(e);
    // With no crates at all the grid and its headings are left out, and the stretch still pushes
    // the total to the right.
    if (!emb.isEmpty()) {
        auto* grille = new QGridLayout();
        grille->setHorizontalSpacing(4);
        grille->setVerticalSpacing(2);
        grille->setColumnMinimumWidth(0, 70);
        auto* recus = new QLabel(QStringLiteral("Reçus"), contenu);
        auto* rendus = new QLabel(QStringLiteral("Rendus"), contenu);
        for (QLabel* l : {recus, rendus}) {
            l->setAlignment(Qt::AlignCenter);
            l->setFixedWidth(40);
            apparence::texte(l, 11, 700);
        }
        grille->addWidget(recus, 0, 1);
        grille->addWidget(rendus, 0, 2);
        // Row 0 holds the two headings.
        int r = 1;
        for (const ApproEmballageLigne& e : emb) {
            auto* nom = new QLabel(contenu);
            nom->setFixedWidth(70);
            // Cut to 70 pixels, the label's fixed width, so a long name ends in an ellipsis
            // instead of being clipped mid-letter.
            nom->setText(QFontMetrics(nom->font()).elidedText(e.nom + QStringLiteral(" :"), Qt::ElideRight, 70));
            auto* q1 = new QLabel(nfQ(e.qteEnvoyees), contenu);
            auto* q2 = new QLabel(nfQ(e.qteRetournees), contenu);
            q1->setObjectName(QStringLiteral("recus"));
            q2->setObjectName(QStringLiteral("rendus"));
            for (QLabel* q : {q1, q2}) {
                q->setAlignment(Qt::AlignCenter);
                q->setFixedWidth(40);
            }
            grille->addWidget(nom, r, 0);
            grille->addWidget(q1, r, 1);
            grille->addWidget(q2, r, 2);
            ++r;
        }
        bas->addLayout(grille);
    }
    bas->addStretch(1);
    auto* lTotal = new QLabel(QStringLiteral("Total"), contenu);
    apparence::texte(lTotal, 14, 800);
    auto* vTotal = new QLabel(Formatters::nombre(a.montantTotal), contenu);
    vTotal->setObjectName(QStringLiteral("totalDetail"));
    apparence::texte(vTotal, 14, 800);
    bas->addWidget(lTotal, 0, Qt::AlignBottom);
    bas->addSpacing(6);
    bas->addWidget(vTotal, 0, Qt::AlignBottom);
    return bas;
}

QWidget* ApprosTab::construireActionsDetail(const StockAppro& a, QWidget* contenu) {
    // An empty onModifier means that modification is not offered. The other rights come from
    // droits_, a copy taken when the tab was made, so a change of rights shows up only in a new
    // tab.
    const ActionsCommande x = historiquecommandes::actions(a, droits_, bool(actions_.onModifier));
    auto* boutons = new QWidget(contenu);
    boutons->setObjectName(QStringLiteral("actionsDetail"));
    auto* fb = new FluxCentre(boutons, 8, 8);
    // Adds one button, or nothing when the action is not offered, so hidden actions leave no gap
    // in the row.
    auto ajouter = [&](bool montre, const QString& t, icones::Glyphe g, const char* nom, const char* variante,
                       const std::function<void(const StockAppro&)>& f) {
        if (!montre) return;
        auto* btn = miseenpage::bouton(
            t, {.nom = nom, .variante = variante, .glyphe = g, .teinte = icones::teinte(RoleCouleur::texte)}, boutons);
        // The order and the callback are captured by copy. The reference a leads into the state's
        // selection, which another click may replace or clear while the button still exists.
        connect(btn, &QPushButton::clicked, this, [f, a] {
            // An action can be offered while its callback is empty; the click then does nothing,
            // where calling an empty std::function would throw.
            if (f) f(a);
        });
        fb->addWidget(btn);
    };
    ajouter(x.annuler, QStringLiteral("Annuler"), icones::annuler, "annulerCommande", "contour", actions_.onAnnuler);
    ajouter(x.reprendre, QStringLiteral("Reprendre"), icones::retourCirculaire, "reprendreCommande", "contour",
            actions_.onReprendre);
    ajouter(x.receptionner, QStringLiteral("Réceptionner"), icones::coche, "receptionnerCommande", "rempli",
            actions_.onReceptionner);
    ajouter(x.modifier, QStringLiteral("Modifier"), icones::crayon, "modifierCommande", "contour", actions_.onModifier);
    ajouter(x.imprimerBC, QStringLiteral("Imprimer BC"), icones::imprimante, "imprimerBC", "contour",
            actions_.onImprimerBC);
    return boutons;
}

// Gives the host in use for the current mode, or null when no order is selected, whether or not
// the tab is on screen.
QWidget* ApprosTab::detail() const {
    if (!etat_.selection()) return nullptr;
    return etat_.flottant ? flottant_ : fixe_;
}

// Sets each width and place that depends on the area's size, the selection or the packaging
// columns. It rebuilds nothing, so it may run on each resize and each step of a drag. The docked
// panel is settled first, as its width is taken from the table's, which then decides the narrow
// mode.
void ApprosTab::disposer() {
    const bool avecSel = etat_.selection().has_value();
    const int largeur = largeurPanneau();
    fixe_->setVisible(avecSel && !etat_.flottant);
    // isVisibleTo() tells whether the panel would show once the tab does. isVisible() would be
    // false until the tab is on screen, and the first layout would ignore the panel.
    if (fixe_->isVisibleTo(this)) fixe_->setFixedWidth(largeur);
    const int zoneTable = zone_->width() - (fixe_->isVisibleTo(this) ? largeur : 0);
    const int nEmb = modele_->columnCount() - ApprosModel::NbColonnesFixes;
    // Opening the panel can be enough to switch modes. With one packaging column the limit is 446
    // + 44 + 120 = 610: an area of 1000 is wide, but a docked panel of 424 leaves 576 for the
    // table, which is narrow.
    etroit_ = modeEtroit(zoneTable, nEmb);
    QHeaderView* hh = table_->horizontalHeader();
    // Widths by column number, in the order of the model's fixed columns. The 0 belongs to the
    // supplier column, which the loop skips because its width depends on the mode.
    const int fixes[] = {90, 90, 0, 60, 100, 90};
    for (int c = 0; c < modele_->columnCount(); ++c) {
        if (c == ApprosModel::ColFournisseur) continue;
        hh->setSectionResizeMode(c, QHeaderView::Fixed);
        table_->setColumnWidth(c, c < ApprosModel::NbColonnesFixes ? fixes[c] : kLargeurColonneEmb);
    }
    if (modele_->columnCount() > ApprosModel::ColFournisseur) {
        // In wide mode the supplier column stretches to fill the table. In narrow mode it must be
        // fixed before its width is set, since a stretched section ignores a width given to it.
        hh->setSectionResizeMode(ApprosModel::ColFournisseur, etroit_ ? QHeaderView::Fixed : QHeaderView::Stretch);
        if (etroit_) table_->setColumnWidth(ApprosModel::ColFournisseur, 150);
    }
    // Once the supplier column stretches, the columns fill the view exactly and there is nothing
    // to scroll to sideways.
    table_->setHorizontalScrollBarPolicy(etroit_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The total stands under the amount column.
    ecartPied_->setFixedWidth(etroit_ ? 0 : kLargeurColonneEmb * nEmb + 190 + (fixe_->isVisibleTo(this) ? largeur : 0));

    flottant_->setVisible(avecSel && etat_.flottant);
    if (avecSel && etat_.flottant) {
        // The stored place and height are read but not overwritten. A window pushed back by a
        // smaller area therefore returns to where the user left it when the area grows again.
        const GeometrieFlottante g =
            geometrieFlottante(zone_->size(), largeur, etat_.positionFlottante, etat_.hauteurFlottante);
        flottant_->setGeometry(QRect(g.position, QSize(largeur, g.hauteur)));
        // The table's stack is a sibling in the same area, so the window has to be brought above
        // it to be seen and to receive clicks.
        flottant_->raise();
    }
}

void ApprosTab::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

// Watches three widgets: the list area for its size, the title for moving the floating window and
// the bottom edge for its height. Presses and left-button moves on the two handles are consumed;
// other events go on as usual.
bool ApprosTab::eventFilter(QObject* o, QEvent* e) {
    if (o == zone_ && e->type() == QEvent::Resize) {
        // Put off until control returns to the event loop: disposer() changes widths inside this
        // very area, which is still being resized. Returning false lets the area handle its own
        // event too.
        QTimer::singleShot(0, this, &ApprosTab::disposer);
        return false;
    }
    if ((o == poignee_ || o == bordBas_) && poignee_ != nullptr) {
        // The cast precedes the type tests, but m is read only after the event has proved to be a
        // press or a move.
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress) {
            origineGlisse_ = m->globalPosition().toPoint();
            hauteurGlisse_ = flottant_->height();
            return true;
        }
        if (e->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton)) {
            // Screen coordinates are needed because the handle moves with the window: positions
            // relative to it would shift at each step. The origin is reset on each move, so delta
            // is the distance since the last event and not since the press.
            const QPoint delta = m->globalPosition().toPoint() - origineGlisse_;
            origineGlisse_ = m->globalPosition().toPoint();
            // Starts from where the window really stands and not from the stored values, which may
            // lie outside the present limits. From (300, 100), a move of (20, -5) asks for (320,
            // 95), then kept within the area.
            const GeometrieFlottante g =
                geometrieFlottante(zone_->size(), flottant_->width(), flottant_->pos(), flottant_->height());
            if (o == poignee_) {
                etat_.positionFlottante = QPoint(std::clamp(g.position.x() + delta.x(), 0, g.maxGauche),
                                                 std::clamp(g.position.y() + delta.y(), 0, g.maxHaut));
            } else {
                // std::clamp requires the lower bound not to exceed the upper one. When the area
                // leaves only 200 pixels, min(220, 200) makes both bounds 200, where a plain 220
                // would break that rule.
                etat_.hauteurFlottante = std::clamp(g.hauteur + delta.y(), std::min(220, g.hauteurMax), g.hauteurMax);
            }
            // Calling rafraichir() here would delete the handle being dragged and end the
            // movement; only the geometry has to change.
            disposer();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Prints the orders as filtered now. The list, the summary and the day are copied into the
// callback, so changing a filter while the print dialog is open does not alter the document. The
// period sent is the applied one, not the days typed since.
void ApprosTab::_imprimerListe() {
    const QList<StockAppro> liste = etat_.filtered();
    // The button is already disabled for an empty list; this covers a call that does not come from
    // it.
    if (liste.isEmpty()) return;
    const QString resume = etat_.resumeFiltres();
    const QDate jour = maintenant_.date();
    impressionliste::imprimerListe(this, db_,
                                   {.nomObjet = QStringLiteral("impressionHistorique"),
                                    .titre = QStringLiteral("Imprimer la liste"),
                                    .texte = QStringLiteral("%1 bon(s) de commande").arg(liste.size()),
                                    .prefixe = listesfournisseurs::kNomHistorique,
                                    .du = etat_.dateDebut().date(),
                                    .au = etat_.dateFin().date(),
                                    .titreApercu = QStringLiteral("Historique des commandes"),
                                    .tailleApercu = {1040, 700},
                                    .retraitApercu = 24,
                                    .nomFixe = listesfournisseurs::kNomHistorique,
                                    .choixFormat = true,
                                    .orientationApercu = false},
                                   [liste, resume, jour](const impressionliste::ContexteListe& c) {
                                       return listesfournisseurs::historiqueCommandes(
                                           liste, c.config, c.format, {c.regulier, c.gras}, resume, jour);
                                   });
}

// --- Screen

HistoriqueCommandesScreen::HistoriqueCommandesScreen(DatabaseService* db, const SessionUtilisateur* session,
                                                     const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), session_(session), horloge_(horloge) {
    setObjectName(QStringLiteral("HistoriqueCommandesScreen"));
    // The service needs both the database and the session. Without them the optional stays empty
    // and the methods that use it return early.
    if (db_ && session_) _service.emplace(*db_, *session_, horloge_);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitreActualiser(
        this, icones::horlogeRetour, QStringLiteral("Historique des commandes"), [this] { _charger(); },
        QStringLiteral("barreTitreHistorique")));
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("les commandes"), [this] { _charger(); });
    auto* bord = new QWidget(this);
    auto* b = new QVBoxLayout(bord);
    b->setContentsMargins(16, 10, 16, 0);
    b->addWidget(echec_);
    v->addWidget(bord);
    corps_ = new QStackedWidget(this);
    // The waiting page must be the first one added, since _charger() returns to it by index 0. The
    // tab is added after it and replaced at each load.
    corps_->addWidget(pageAttente(corps_));
    v->addWidget(corps_, 1);
    v->addStretch();  // takes the room while a list never read gives way to the sentence
    // Last, because it already uses the stack, and its result uses the failure message.
    _charger();
}

void HistoriqueCommandesScreen::definirModification(FormulaireCommande f) {
    modification_ = std::move(f);
    // During a load the new form is only stored, since the end of the load builds the tab anyway.
    // Building one now would cover the waiting page with the previous orders.
    if (!chargement_) construireOnglet();
}

// Read afresh for each new tab, which then keeps the copy; the rights shown are those held when
// the tab was built.
DroitsCommandes HistoriqueCommandesScreen::droits() const {
    return {.receptionner = droits::possede(session_, Droit::receptionnerCommande),
            .annuler = droits::possede(session_, Droit::annulerCommande),
            .reprendre = droits::possede(session_, Droit::reprendreCommande),
            .imprimer = droits::possede(session_, Droit::imprimerCommandes)};
}

// Shows the waiting page, reads the data in a task and rebuilds the tab when the result arrives.
// Without a service it stops on the waiting page, with chargement_ still true. On a failure the
// lists keep their previous content and the tab is rebuilt from it.
void HistoriqueCommandesScreen::_charger() {
    chargement_ = true;
    corps_->setCurrentIndex(0);
    // A failed first read may have hidden the stack, so it has to be shown again for the waiting
    // page to appear.
    corps_->show();
    if (!_service) return;
    // The task owns its copy of the service and so does not reach into the screen while it runs.
    FournisseurService svc = *_service;
    tache::lancer(
        this, [svc]() mutable { return svc.getData(); },
        [this](tache::Issue<DonneesFournisseurs> r) {
            chargement_ = false;
            // A failed read keeps the orders shown and says so above them; never read, no "no order"
            // under the sentence.
            if (echec_->lu(r)) {
                appros_ = r->appros;
                fournisseurs_ = r->fournisseurs;
            }
            // Built after a failure too, since the waiting page has to give way to something. The
            // stack is then hidden if the failure message asks for it and no order has ever been
            // read.
            construireOnglet();
            corps_->setVisible(!echec_->masque(appros_.isEmpty()));
            ++chargementsTermines_;
        });
}

// Replaces the tab instead of updating it, so the filters, the selection and the floating window's
// place go back to their starting values. The period is counted again from the clock's present
// moment.
void HistoriqueCommandesScreen::construireOnglet() {
    if (onglet_) {
        corps_->removeWidget(onglet_);
        // Deleted later, in case one of the old tab's own handlers is still running further up the
        // call stack.
        onglet_->deleteLater();
    }
    ActionsOnglet a;
    a.onAnnuler = [this](const StockAppro& c) { _annulerCommande(c); };
    a.onReprendre = [this](const StockAppro& c) { _reprendreCommande(c); };
    a.onImprimerBC = [this](const StockAppro& c) { _imprimerBC(c); };
    a.onReceptionner = [this](const StockAppro& c) { _receptionnerCommande(c); };
    // Left empty without the right, which is how the tab knows not to offer the "Modifier" button.
    if (droits::possede(session_, Droit::modifierCommande))
        a.onModifier = [this](const StockAppro& c) { _modifierCommande(c); };
    onglet_ = new ApprosTab(appros_, fournisseurs_, droits(), std::move(a), horloge_.maintenant(), db_, corps_);
    corps_->addWidget(onglet_);
    corps_->setCurrentWidget(onglet_);
}

// Resumes a cancelled order: the service gets its id, a success reloads the list, and a failure
// shows a message and leaves the list as it is.
void HistoriqueCommandesScreen::_reprendreCommande(const StockAppro& a) {
    if (!_service) return;
    QPointer<HistoriqueCommandesScreen> g(this);
    // Waits for the click to be fully handled before acting, because the reload that follows
    // replaces the tab holding the clicked button. If the screen is gone or hidden by then,
    // nothing is sent.
    QTimer::singleShot(0, this, [this, g, a] {
        if (!g || !isVisible()) return;
        FournisseurService svc = *_service;
        tache::lancer(
            this, [svc, id = a.id]() mutable { return svc.reprendreCommande(id); },
            [this](tache::Issue<std::monostate> r) {
                if (r.ok()) return _charger();
                BarreMessage::echec(this, r, QStringLiteral("Erreur lors de la reprise."));
            });
    });
}

// Asks first, then sends the whole order to the service, where resuming sends only the id. A
// received order gets a longer warning, as its stock, crates and supplier debt are affected too.
void HistoriqueCommandesScreen::_annulerCommande(const StockAppro& a) {
    if (!_service) return;
    QPointer<HistoriqueCommandesScreen> g(this);
    QTimer::singleShot(0, this, [this, g, a] {
        if (!g || !isVisible()) return;
        QString texte = QStringLiteral("Confirmer l'annulation de %1 ?").arg(numeroBonCommande(a.id));
        if (a.estReceptionne())
            texte += QStringLiteral(
                "\n\nCette action est irréversible. Elle va restaurer le stock, les emballages et "
                "la dette fournisseur.");
        confirmer(this,
                  {QStringLiteral("Annuler la commande"), texte, QStringLiteral("Annuler la commande"),
                   QStringLiteral("Non")},
                  [this, a](bool oui) {
                      // Checked again because the question may stay open for a while: an answer
                      // given once the screen is no longer shown cancels nothing.
                      if (!oui || !isVisible()) return;
                      FournisseurService svc = *_service;
                      tache::lancer(
                          this, [svc, a]() mutable { return svc.annulerCommande(a); },
                          [this](tache::Issue<std::monostate> r) {
                              if (r.ok()) return _charger();
                              BarreMessage::echec(this, r, QStringLiteral("Erreur lors de l'annulation."));
                          });
                  });
    });
}

void HistoriqueCommandesScreen::_imprimerBC(const StockAppro& a) {
    if (!_service) return;
    // The button was drawn from the rights copied into the tab; the session is asked again at the
    // moment of printing, and a refusal is explained to the user.
    if (!droits::possede(session_, Droit::imprimerCommandes)) {
        BarreMessage::erreur(this, QStringLiteral("Vous n'avez pas le droit d'imprimer un bon de commande."));
        return;
    }
    FournisseurService svc = *_service;
    const QString numero = numeroBonCommande(a.id);
    OptionsApercuPdf options;
    options.fermerEnCliquantDehors = false;
    // The document is produced from copies of the service and the order, so a reload or another
    // selection does not change the preview. The order's number names both the file and the
    // window.
    ouvrirApercuPdf(
        this, [svc, a]() mutable { return svc.bonCommandePdf(a); }, numero + QStringLiteral(".pdf"),
        QStringLiteral("Bon de commande ") + numero, options);
}

// Hands the order to the reception form, if one has been given to the screen, along with what to
// run when it is done. The form alone records the reception; this screen only reloads.
void HistoriqueCommandesScreen::_receptionnerCommande(const StockAppro& a) {
    QPointer<HistoriqueCommandesScreen> g(this);
    QTimer::singleShot(0, this, [this, g, a] {
        if (!g || !isVisible() || !reception_) return;
        // The form may finish after the screen has been destroyed, so the callback holds a guarded
        // pointer, which is null by then, and not this.
        reception_(this, a, [g] {
            if (g) g->_charger();
        });
    });
}

// Follows the same course as the reception, with the form received by definirModification(). Until
// one is set, the click has no effect.
void HistoriqueCommandesScreen::_modifierCommande(const StockAppro& a) {
    QPointer<HistoriqueCommandesScreen> g(this);
    QTimer::singleShot(0, this, [this, g, a] {
        if (!g || !isVisible() || !modification_) return;
        modification_(this, a, [g] {
            if (g) g->_charger();
        });
    });
}

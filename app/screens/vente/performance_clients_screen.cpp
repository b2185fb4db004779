/*
 * Ranks the clients by their purchases over a period and shows them as a table, or as cards when
 * the window is narrow. One model feeds both views, the footer totals and the printed list, so
 * they agree on the rows. _charger reads the figures through a task and puts them in the model;
 * rafraichir then derives the visible page, the texts and the button state from the model and the
 * loading flag. Code that changes the dates, the width or the loading flag must call rafraichir
 * for the screen to follow. The widgets must exist before the first load, since both methods use
 * them without a test.
 */
#include "screens/vente/performance_clients_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/utils/police_pdf.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/rangee_fluide.h"
#include "screens/shared/documents_clients.h"
#include "screens/shared/impression_clients.h"
#include "services/parametres/parametres_service.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kGrisPerformance(0x75, 0x75, 0x75);
const QColor kOr(0xFF, 0xD7, 0x00), kArgent(0xC0, 0xC0, 0xC0), kBronze(0xCD, 0x7F, 0x32);

// The warning colour is for an amount still owed; zero and a negative amount are both grey.
QColor couleurReste(const Montant& m) {
    return m > Montant() ? AppTheme::couleur(RoleCouleur::avertissement) : kGrisPerformance;
}
QColor couleurSolde(const Montant& m) {
    return m > Montant() ? AppTheme::couleur(RoleCouleur::erreur) : kGrisPerformance;
}
// A rank other than 1 or 2 gets bronze, so the caller has to keep ranks after the third away from
// here, as dessinerRang does.
QColor couleurTrophee(int rang) { return rang == 1 ? kOr : (rang == 2 ? kArgent : kBronze); }

// The rank mark: a trophy for the first three.
void dessinerRang(QPainter* p, const QRect& zone, int rang, const QFont& f, bool carte) {
    if (rang <= 3) {
        // The pixmap is asked for at the device's pixel ratio, so the 22 pixel trophy stays sharp
        // on a dense display.
        const QPixmap pm = icones::pixmap(icones::trophee, couleurTrophee(rang), 22, p->device()->devicePixelRatioF());
        // A table cell centres the trophy: a cell 45 wide gives (45 - 22) / 2 = 11 pixels on its
        // left. A card keeps it at the left edge, in line with the text below.
        p->drawPixmap(QRect(zone.left() + (carte ? 0 : (zone.width() - 22) / 2), zone.center().y() - 11, 22, 22), pm);
        return;
    }
    // From the fourth rank on the mark is bold text: "#4" on a card, "4" in the table.
    QFont b = f;
    b.setBold(true);
    p->setFont(b);
    p->setPen(AppTheme::courant().texte);
    p->drawText(zone, (carte ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                carte ? QStringLiteral("#%1").arg(rang) : QString::number(rang));
}

// Paints the rank and sales cells by hand and leaves the other columns to the standard delegate,
// which takes their font, colour and alignment from the model's roles. For the two painted columns
// those roles have no effect, apart from the background, which is read here.
class DelegueTablePerformance : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        if (i.column() != PerformanceModel::ColRang && i.column() != PerformanceModel::ColVentes)
            return QStyledItemDelegate::paint(p, o, i);
        // The view shares its painter between cells, so the pen, brush, font and antialiasing set
        // below must be undone by the restore at the end.
        p->save();
        // The base class does not run for these columns, so the alternate row tint is filled here;
        // without it the striped rows would show gaps. Even rows give an invalid value and are
        // left unfilled.
        const QVariant fond = i.data(Qt::BackgroundRole);
        if (fond.isValid()) p->fillRect(o.rect, fond.value<QColor>());
        p->setRenderHint(QPainter::Antialiasing);
        if (i.column() == PerformanceModel::ColRang) {
            dessinerRang(p, o.rect, i.data(PerformanceModel::RangRole).toInt(), o.font, false);
        } else {
            const QString n = i.data().toString();
            const ThemeTolvane& t = AppTheme::courant();
            // The text gets 8 pixels on each side, and the floor of 28 keeps the pill wider than
            // its 22 pixel height for a single digit.
            const int w = std::max(28, QFontMetrics(o.font).horizontalAdvance(n) + 16);
            const QRect pill(o.rect.center().x() - w / 2, o.rect.center().y() - 11, w, 22);
            p->setPen(Qt::NoPen);
            p->setBrush(t.couleur(RoleCouleur::pastille));
            p->drawRoundedRect(pill, 11, 11);
            p->setPen(t.texte);
            p->drawText(pill, Qt::AlignCenter, n);
        }
        p->restore();
    }
};

// A card: rank mark, name, sales pill; telephone; five chips.
class DelegueCartePerformance : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The height is the same for each card, so the rows painted below have to fit in it: a change
    // to their offsets needs a change here too.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override { return {o.rect.width(), 112}; }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // The cast is unchecked: the list must be given a PerformanceModel directly, and a proxy
        // model in between would break it.
        const auto* m = static_cast<const PerformanceModel*>(i.model());
        const PerformanceClient& r = m->rangs().at(i.row());
        const ThemeTolvane& t = AppTheme::courant();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The margin left around the card makes the gap between neighbours, on top of the list's
        // own spacing.
        const QRect carte = o.rect.adjusted(2, 4, -2, -4);
        p->setPen(QPen(t.bordure, 1));
        p->setBrush(t.fondCarte);
        p->drawRoundedRect(carte, 10, 10);
        const QRect z = carte.adjusted(12, 8, -12, -8);
        dessinerRang(p, QRect(z.left(), z.top(), 40, 24), r.rang, o.font, true);
        const QString ventes = QStringLiteral("%1 vente(s)").arg(r.nbVentes);
        // The pill is measured before the name is placed, because the name takes only the width
        // that remains.
        const int wv = QFontMetrics(o.font).horizontalAdvance(ventes) + 16;
        const QRect pill(z.right() - wv, z.top() + 1, wv, 22);
        p->setPen(Qt::NoPen);
        p->setBrush(t.couleur(RoleCouleur::pastille));
        p->drawRoundedRect(pill, 11, 11);
        p->setPen(t.texte);
        p->setFont(o.font);
        p->drawText(pill, Qt::AlignCenter, ventes);
        QFont b = o.font;
        b.setBold(true);
        p->setFont(b);
        // The name starts 44 pixels in, past the 40 pixel rank zone, and its width stops it 8
        // pixels short of the pill; a longer name is cut with an ellipsis.
        const QRect nom(z.left() + 44, z.top(), pill.left() - z.left() - 52, 24);
        p->drawText(nom, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(b).elidedText(r.nom, Qt::ElideRight, nom.width()));
        int y = z.top() + 26;
        if (!r.telephone.isEmpty()) {
            p->setFont(o.font);
            p->setPen(t.texteSecondaire);
            p->drawText(QRect(z.left(), y, z.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, r.telephone);
        }
        // The telephone's row is kept even when there is no number, so the chips start at the same
        // height on each card.
        y += 22;
        QFont petit = o.font;
        petit.setPointSizeF(o.font.pointSizeF() * 0.85);
        QFont petitGras = petit;
        petitGras.setBold(true);
        int x = z.left();
        const QList<std::tuple<QString, Montant, QColor>> chips{
            {QStringLiteral("Total achats"), r.montantTotal, t.texte},
            {QStringLiteral("Payé"), r.montantPaye, AppTheme::couleur(RoleCouleur::succes)},
            {QStringLiteral("Reste période"), r.reste(), couleurReste(r.reste())},
            {QStringLiteral("Solde actuel"), r.solde, couleurSolde(r.solde)},
            {QStringLiteral("Panier moyen"), r.panierMoyen, kGrisPerformance}};
        for (const auto& [libelle, montant, couleur] : chips) {
            const QString l = libelle + QStringLiteral(" : ");
            const QString v = texteMontant(montant, StyleMontant::document);
            // The label and the amount are measured in their own fonts, since bold text is wider;
            // the 16 extra pixels are the 8 of padding on each side.
            const int w = QFontMetrics(petit).horizontalAdvance(l) + QFontMetrics(petitGras).horizontalAdvance(v) + 16;
            // A chip that would pass the right edge goes to the next row. The test on the left
            // edge keeps a chip wider than the whole card on its current row, where moving down
            // would only leave an empty row above it.
            if (x + w > z.right() && x > z.left()) {
                x = z.left();
                y += 26;
            }
            const QRect chip(x, y, w, 22);
            p->setPen(QPen(t.bordure, 1));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(chip, 8, 8);
            p->setFont(petit);
            p->setPen(t.texteSecondaire);
            // Label and amount share one rectangle, the label set from the left and the amount
            // from the right. They do not overlap because the width is the sum of both.
            p->drawText(chip.adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, l);
            p->setFont(petitGras);
            p->setPen(couleur);
            p->drawText(chip.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, v);
            x += w + 6;
        }
        p->restore();
    }
};

}  // namespace

// Titles are taken by position, so this array must follow the order of the column enum and hold
// one entry per column. They go through fromLatin1, so they are kept to plain ASCII.
QVariant PerformanceModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) {
        static const char* const t[] = {"Rang", "Client",        "Tel.",         "Nb ventes",   "Total achats",
                                        "Paye", "Reste periode", "Solde actuel", "Panier moyen"};
        return QString::fromLatin1(t[section]);
    }
    if (role == Qt::TextAlignmentRole)
        return int((section >= ColTotal
                        ? Qt::AlignRight
                        : (section == ColClient || section == ColTel ? Qt::AlignLeft : Qt::AlignHCenter)) |
                   Qt::AlignVCenter);
    return {};
}

// Serves both views: the table reads the roles cell by cell, while the cards use the model for
// their rows and take the client straight from rangs().
QVariant PerformanceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= lignes().size()) return {};
    const PerformanceClient& r = lignes()[index.row()];
    const int c = index.column();
    switch (role) {
        // Gives the rank as a number for the delegate's trophy choice, whatever the column; the
        // display role gives it as text.
        case RangRole:
            return r.rang;
        case Qt::TextAlignmentRole:
            return int(
                (c >= ColTotal ? Qt::AlignRight : (c == ColClient || c == ColTel ? Qt::AlignLeft : Qt::AlignHCenter)) |
                Qt::AlignVCenter);
        case Qt::BackgroundRole:
            // Rows count from 0, so the second, fourth and following even places on screen are
            // tinted.
            return index.row() % 2 ? (AppTheme::couleur(RoleCouleur::ligneAlternee)) : QVariant();
        case Qt::FontRole:
            if (c == ColTotal || c == ColClient) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        // The paid, remaining and balance colours match those of the chips, as they come from the
        // same roles and helpers. An empty value leaves the view's own text colour.
        case Qt::ForegroundRole:
            if (c == ColPaye) return AppTheme::couleur(RoleCouleur::succes);
            if (c == ColReste) return couleurReste(r.reste());
            if (c == ColSolde) return couleurSolde(r.solde);
            if (c == ColPanier) return kGrisPerformance;
            return {};
        case Qt::DisplayRole:
            switch (c) {
                case ColRang:
                    return QString::number(r.rang);
                case ColClient:
                    return r.nom;
                case ColTel:
                    return r.telephone;
                case ColVentes:
                    return QString::number(r.nbVentes);
                case ColTotal:
                    return texteMontant(r.montantTotal, StyleMontant::document);
                case ColPaye:
                    return texteMontant(r.montantPaye, StyleMontant::document);
                case ColReste:
                    return texteMontant(r.reste(), StyleMontant::document);
                case ColSolde:
                    return texteMontant(r.solde, StyleMontant::document);
                case ColPanier:
                    return texteMontant(r.panierMoyen, StyleMontant::document);
            }
    }
    return {};
}

// The order matters: the period is set first because the filter bar is built from it, the service
// before _charger, which does nothing without one, and the widgets before _charger, which updates
// them. With a null database the screen is built but nothing is read.
PerformanceClientsScreen::PerformanceClientsScreen(DatabaseService* db, const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), horloge_(horloge) {
    setObjectName(QStringLiteral("PerformanceClientsScreen"));
    _au = horloge_.maintenant();
    // The period opens on the first of the current month and ends today: on 17 March it runs from
    // 1 March to 17 March.
    _du = QDate(_au.date().year(), _au.date().month(), 1).startOfDay();
    if (db_) _service.emplace(*db_);
    construire();
    _charger();
}

// The sums are taken from the model at each call and not stored, so they match the rows shown; an
// empty list gives a zero amount.
Montant PerformanceClientsScreen::_totalGeneral() const {
    Montant t;
    for (const auto& r : modele_->rangs()) t += r.montantTotal;
    return t;
}
Montant PerformanceClientsScreen::_totalPaye() const {
    Montant t;
    for (const auto& r : modele_->rangs()) t += r.montantPaye;
    return t;
}
Montant PerformanceClientsScreen::_totalReste() const {
    Montant t;
    for (const auto& r : modele_->rangs()) t += r.reste();
    return t;
}
// This total appears in the footer only; the printed list is given the other three.
Montant PerformanceClientsScreen::_totalSolde() const {
    Montant t;
    for (const auto& r : modele_->rangs()) t += r.solde;
    return t;
}

// Builds from top to bottom. The connections come after construireFiltres, which creates the
// buttons and the period bar, and the closing rafraichir comes last because it touches the stack,
// the failure message and the footer.
void PerformanceClientsScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(construireBarre());
    v->addWidget(construireFiltres());
    connect(actualiser_, &QPushButton::clicked, this, &PerformanceClientsScreen::_charger);
    connect(imprimer_, &QPushButton::clicked, this, &PerformanceClientsScreen::_imprimerListe);
    // A new period updates the dates and their text only; the clients are read for it at the next
    // _charger, from either refresh button.
    connect(barrePeriode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        _du = du->startOfDay();
        _au = au->startOfDay();
        rafraichir();
    });

    construirePile();
    auto* cadre = new QHBoxLayout();
    cadre->setContentsMargins(12, 0, 12, 0);
    echec_ =
        new listeperiode::EchecLecture(this, QStringLiteral("les performances des clients"), [this] { _charger(); });
    // The failure message and the stack share this row, and rafraichir decides whether the stack
    // is visible. The message offers its retry through the callback given above.
    cadre->addWidget(echec_, 0, Qt::AlignTop);
    cadre->addWidget(pile_);
    v->addLayout(cadre, 1);

    v->addWidget(construirePied());
    rafraichir();
}

QWidget* PerformanceClientsScreen::construireBarre() {
    auto* barre = new QWidget(this);
    auto* hb = new QHBoxLayout(barre);
    hb->setContentsMargins(16, 10, 12, 6);
    auto* titre = new QLabel(QStringLiteral("Performance des clients"), barre);
    titre->setAlignment(Qt::AlignCenter);
    apparence::texte(titre, 20, 700);
    // Space on the left offsets the refresh button on the right, which brings the title closer to
    // the middle of the bar.
    hb->addSpacing(36);
    hb->addWidget(titre, 1);
    hb->addWidget(::boutonActualiser(barre, QStringLiteral("rafraichirPerformance"), [this] { _charger(); }));
    return barre;
}

// The period, the refresh and print buttons, and the period shown at the right end; the buttons and the
// period text wrap under the dates when the bar cannot hold them on one line.
QWidget* PerformanceClientsScreen::construireFiltres() {
    auto* filtres = new QWidget(this);
    filtres->setObjectName(QStringLiteral("filtresPerformance"));
    auto* gauche = new QWidget(filtres);
    barrePeriode_ = new BarrePeriode(_du.date(), _au.date(), gauche);
    // The last day that can be chosen comes from the injected clock, as the initial period does,
    // so a fixed clock governs both.
    barrePeriode_->definirDernierJour(horloge_.aujourdhui());
    auto* boutons = new QWidget(gauche);
    auto* hb = new QHBoxLayout(boutons);
    hb->setContentsMargins(0, 0, 0, 0);
    hb->setSpacing(10);
    actualiser_ = new QPushButton(QStringLiteral("Actualiser"), boutons);
    actualiser_->setObjectName(QStringLiteral("actualiserPerformance"));
    actualiser_->setProperty("variante", "contour");
    actualiser_->setIcon(icones::icone(icones::loupe, [] { return AppTheme::courant().texte; }));
    imprimer_ = new QPushButton(QStringLiteral("Imprimer liste"), boutons);
    imprimer_->setObjectName(QStringLiteral("imprimerPerformance"));
    imprimer_->setProperty("variante", "rempli");
    imprimer_->setIcon(icones::icone(icones::imprimante, RoleCouleur::surAccent));
    hb->addWidget(actualiser_);
    hb->addWidget(imprimer_);
    periode_ = new QLabel(filtres);
    periode_->setObjectName(QStringLiteral("periodePerformance"));
    periode_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    apparence::texte(periode_, 0, 600);
    apparence::ton(periode_, apparence::Ton::secondaire);
    auto* rangee = new RangeeFluide(gauche, 5);
    rangee->addWidget(barrePeriode_);
    // Under an empty caption line, so that the buttons stand level with the date boxes.
    rangee->addWidget(miseenpage::avecLibelle(QStringLiteral(" "), boutons, gauche));
    // The period text is a separate second part of the layout, which lets it move under the dates
    // as one piece.
    new DeuxRangs(filtres, gauche, periode_, 10, QMargins(16, 0, 16, 8));
    return filtres;
}

// Waiting, no sale, the table when wide or the cards when narrow.
void PerformanceClientsScreen::construirePile() {
    pile_ = new QStackedWidget(this);
    attente_ = new QWidget(pile_);
    auto* va = new QVBoxLayout(attente_);
    va->addStretch(1);
    va->addWidget(new Indicateur(36, {}, attente_), 0, Qt::AlignHCenter);
    va->addStretch(1);
    pile_->addWidget(attente_);
    vide_ = new QLabel(QStringLiteral("Aucune vente sur cette periode"), pile_);
    vide_->setObjectName(QStringLiteral("aucuneVente"));
    vide_->setAlignment(Qt::AlignCenter);
    apparence::texte(vide_, 15);
    apparence::ton(vide_, apparence::Ton::secondaire);
    pile_->addWidget(vide_);
    // Both views share this model, so one definir updates whichever is showing and the other is
    // ready when the width changes.
    modele_ = new PerformanceModel(this);
    table_ = new QTableView(pile_);
    table_->setObjectName(QStringLiteral("tablePerformance"));
    // The model goes in before the column settings below, because the header has no sections to
    // configure without it.
    table_->setModel(modele_);
    table_->setItemDelegate(new DelegueTablePerformance(table_));
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(44);
    // The general mode must be set before the client column's own, as it applies to all sections
    // and would otherwise cancel the stretch.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionResizeMode(PerformanceModel::ColClient, QHeaderView::Stretch);
    // One width per column, in enum order. The 0 marks the client column, which is skipped and
    // takes what the others leave: they use 865 pixels in all.
    const int largeurs[] = {45, 0, 110, 80, 140, 130, 120, 120, 120};
    for (int c = 0; c < PerformanceModel::NbColonnes; ++c)
        if (largeurs[c]) table_->setColumnWidth(c, largeurs[c]);
    table_->setShowGrid(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setWordWrap(false);
    pile_->addWidget(table_);
    cartes_ = new QListView(pile_);
    cartes_->setObjectName(QStringLiteral("cartesPerformance"));
    cartes_->setModel(modele_);
    cartes_->setItemDelegate(new DelegueCartePerformance(cartes_));
    cartes_->setFrameShape(QFrame::NoFrame);
    cartes_->setSelectionMode(QAbstractItemView::NoSelection);
    cartes_->setSpacing(4);
    // The cards take the list's width again at each resize, so none runs past its right edge.
    cartes_->setResizeMode(QListView::Adjust);
    cartes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pile_->addWidget(cartes_);
}

// The count of clients and the four totals: wide, under their columns (the right margin is the average
// basket's column), and under the count when the footer cannot hold them beside it.
QWidget* PerformanceClientsScreen::construirePied() {
    auto* pied = new QWidget(this);
    pied->setObjectName(QStringLiteral("piedPerformance"));
    compte_ = new QLabel(pied);
    compte_->setObjectName(QStringLiteral("comptePerformance"));
    apparence::texte(compte_, 0, 600);
    auto* totaux = new QWidget(pied);
    auto* ht = new QHBoxLayout(totaux);
    ht->setContentsMargins(0, 0, 0, 0);
    ht->setSpacing(0);
    // Takes the member pointer by reference so that it can store the new label in it. The fixed
    // widths repeat those of the table columns from ColTotal on, so a change in one place must be
    // made in the other.
    auto total = [&](QLabel*& l, int largeur) {
        l = new QLabel(totaux);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFixedWidth(largeur);
        ht->addWidget(l);
    };
    total(totalGeneral_, 140);
    total(totalPaye_, 130);
    total(totalReste_, 120);
    total(totalSolde_, 120);
    dispositionPied_ = new DeuxRangs(pied, compte_, totaux, 0, margesPied(false), Qt::AlignRight);
    return pied;
}

QMargins PerformanceClientsScreen::margesPied(bool etroit) {
    // Wide, the right margin is 16 + 120 + 12 = 148 pixels, where 120 is the width of ColPanier in
    // construirePile. Narrow, there are no columns to line up with and the plain margin is enough.
    return etroit ? QMargins(16, 6, 16, 10) : QMargins(16, 6, 16 + 120 + 12, 10);
}

void PerformanceClientsScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool etroit = e->size().width() < 700;
    // Work is done only when the width crosses the limit, not at each step of a drag: 699 is
    // narrow, 700 is wide. The flag is set before rafraichir, which reads it to choose between
    // cards and table.
    if (etroit != etroit_) {
        etroit_ = etroit;
        dispositionPied_->setContentsMargins(margesPied(etroit_));
        rafraichir();
    }
}

// The answer comes from the page on top of the stack, not from the flags, and it does not tell
// whether a failed read has hidden the stack.
QString PerformanceClientsScreen::etatListe() const {
    QWidget* w = pile_->currentWidget();
    if (w == attente_) return QStringLiteral("chargement");
    if (w == vide_) return QStringLiteral("vide");
    return w == table_ ? QStringLiteral("table") : QStringLiteral("cartes");
}

// Keeps the stored date, the period bar and the text in step. Like a choice made in the bar, it
// does not read the clients again.
void PerformanceClientsScreen::definirDu(const QDate& d) {
    _du = d.startOfDay();
    barrePeriode_->definirDu(d);
    rafraichir();
}

void PerformanceClientsScreen::definirAu(const QDate& d) {
    _au = d.startOfDay();
    barrePeriode_->definirAu(d);
    rafraichir();
}

// Brings the widgets into line with the current state without reading any data, so it can be
// called as often as needed. Loading comes first in the choice of page: the waiting page covers
// rows from an earlier read until the new one ends.
void PerformanceClientsScreen::rafraichir() {
    const QString df = QStringLiteral("dd/MM/yyyy");
    periode_->setText(QStringLiteral("Periode : %1  →  %2").arg(_du.toString(df), _au.toString(df)));
    if (_chargement)
        pile_->setCurrentWidget(attente_);
    else if (modele_->rangs().isEmpty())
        pile_->setCurrentWidget(vide_);
    else
        pile_->setCurrentWidget(etroit_ ? static_cast<QWidget*>(cartes_) : table_);
    // The sentence of a failed read instead of "Aucune vente sur cette periode".
    pile_->setVisible(_chargement || !echec_->masque(modele_->rangs().isEmpty()));
    // Uses the same condition as the guard in _imprimerListe. Rows kept from an earlier read leave
    // the button enabled during a new load.
    imprimer_->setEnabled(!modele_->rangs().isEmpty());
    compte_->setText(QStringLiteral("%1 client(s) actif(s)").arg(modele_->rangs().size()));
    // The tint is one of the sheet's amount tints (teinteVente), none for the text colour.
    auto montrer = [](QLabel* l, const Montant& m, const char* teinte, bool gras) {
        l->setText(texteMontant(m, StyleMontant::document));
        apparence::texte(l, 0, gras ? 700 : 600);
        apparence::proprieteStyle(l, "teinteVente", teinte ? QVariant(QString::fromLatin1(teinte)) : QVariant());
    };
    montrer(totalGeneral_, _totalGeneral(), nullptr, true);
    montrer(totalPaye_, _totalPaye(), "credit", false);
    // The tint follows the sign as in the rows: a remainder of zero or less is neutral.
    montrer(totalReste_, _totalReste(), _totalReste() > Montant() ? "reste" : "neutre", false);
    montrer(totalSolde_, _totalSolde(), _totalSolde() > Montant() ? "debit" : "neutre", false);
}

// Shows the waiting page, reads in a task, then fills the model and refreshes. Without a service
// it returns before raising the flag, since no result would come to lower it.
void PerformanceClientsScreen::_charger() {
    if (!_service) return;
    _chargement = true;
    rafraichir();
    // The task works on copies of the service and the dates, so a period changed during the read
    // does not alter the request under way.
    PerformanceClientsService svc = *_service;
    const QDate du = _du.date(), au = _au.date();
    tache::lancer(
        this, [svc, du, au]() mutable { return svc.getPerformances(du, au); },
        [this](tache::Issue<QList<PerformanceClient>> r) {
            // A failed read keeps the figures shown and says so.
            if (echec_->lu(r)) modele_->definir(*r);
            // The flag must fall before rafraichir, or the waiting page would stay. This runs
            // after a failure too, so the counter counts finished reads, whether or not they
            // succeeded.
            _chargement = false;
            ++chargementsTermines_;
            rafraichir();
        });
}

// Works in steps, each started by the result of the one before: the user's choice, the reading of
// the settings, then the document handed over for that choice. The count and the period are shown
// in the dialog first.
void PerformanceClientsScreen::_imprimerListe() {
    if (modele_->rangs().isEmpty()) return;
    const QString df = QStringLiteral("dd/MM/yyyy");
    const QString texte =
        QStringLiteral("%1 client(s) — %2 → %3").arg(modele_->rangs().size()).arg(_du.toString(df), _au.toString(df));
    // The choice may arrive after the screen is gone; the guarded pointer then reads as null and
    // the callback stops.
    QPointer<PerformanceClientsScreen> g(this);
    impressionclients::dialogueChoix(this, QStringLiteral("Impression"), texte, [g](const QString& choix) {
        if (!g) return;
        DatabaseService* db = g->db_;
        tache::lancer(
            g.data(), [db] { return db ? ParametresLecture(*db).getConfig() : ConfigCave{}; },
            [g, choix](tache::Issue<ConfigCave> r) {
                // If the settings cannot be read, a default configuration is used and the list
                // still prints.
                const ConfigCave config = r.ok() ? *r : ConfigCave{};
                const documentsclients::DonneesPerformance d{g->modele_->rangs(), g->_du.date(),   g->_au.date(),
                                                             g->_totalGeneral(),  g->_totalPaye(), g->_totalReste()};
                // The page size comes from the configuration: the document is laid out as A4
                // unless the settings ask for A5.
                const bool a4 = !documentsclients::estA5(config);
                const pdf::FormatPage format = documentsclients::formatPerformance(config);
                impressionclients::Document doc;
                // The builder captures its data by value because it can run after this callback
                // has returned, when the local variables no longer exist. The fonts are loaded
                // only when it is called.
                doc.construire = [d, config, format, a4] {
                    const pdf::PolicePtr regulier = loadPdfFont();
                    const pdf::PolicePtr gras = loadPdfFont({.bold = true});
                    return documentsclients::_construirePerformancePdf(d, config, gras, regulier, format, a4);
                };
                doc.format = format;
                // The name is made from the period printed, and serves as the job name and, with
                // its extension, as the file name.
                doc.nomTravail = documentsclients::nomDocumentPerformance(d.du, d.au);
                doc.nomFichier = doc.nomTravail + QStringLiteral(".pdf");
                doc.titreApercu = QStringLiteral("Aperçu — Performance des clients");
                impressionclients::lancerImpression(g, choix, doc);
            });
    });
}

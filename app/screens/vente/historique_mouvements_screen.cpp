/*
 * Shows the clients with their balance beside the movements of the one picked, and prints those
 * movements. Both lists are read through tache::lancer with a copy of the service; the callback
 * fills a model, then the rafraichir methods choose the page, the totals and the button state from
 * the models and the loading flags. disposer() separately decides which panels are visible, from
 * the width and the selection, so a change of selection needs both. The delegates take their data
 * from model roles. The widgets must exist before the first load, which reads the search field.
 */
#include "screens/vente/historique_mouvements_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/utils/police_pdf.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/pages_partagees.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/rangee_fluide.h"
#include "screens/shared/documents_clients.h"
#include "screens/shared/impression_clients.h"
#include "screens/vente/historique_mouvements_models.h"
#include "services/parametres/parametres_service.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A type that is neither a sale nor a payment takes the warning colour, in step with
// libelleBadge(), which labels it "Retour".
RoleCouleur couleurBadge(const QString& type) {
    if (type == u"vente") return RoleCouleur::information;
    if (type == u"versement") return RoleCouleur::succes;
    return RoleCouleur::avertissement;
}

// Draws the type's label in a rounded frame 20 high, centred in `zone` unless `a` holds
// AlignRight. In a zone 85 wide starting at 0, a badge 49 wide has its centre at 42 and its left
// edge at 42 - 24 = 18. The painter's font, pen and brush stay changed, so a caller must restore
// the painter or set them again before drawing anything else.
void dessinerBadge(QPainter* p, const QRect& zone, const QString& type, const QFont& base, Qt::Alignment a) {
    const QString texte = MouvementsModel::libelleBadge(type);
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * 0.82);
    f.setBold(true);
    p->setFont(f);
    // Measured with the reduced bold font that draws the text, not with `base`; the 14 leaves 7 on
    // each side.
    const int w = QFontMetrics(f).horizontalAdvance(texte) + 14;
    const int x = a & Qt::AlignRight ? zone.right() - w : zone.center().x() - w / 2;
    const QRect b(x, zone.center().y() - 10, w, 20);
    const QColor c = AppTheme::couleur(couleurBadge(type));
    p->setPen(QPen(c, 1));
    p->setBrush(AppTheme::couleur(couleurBadge(type), 30));
    p->drawRoundedRect(b, 6, 6);
    p->setPen(c);
    p->drawText(b, Qt::AlignCenter, texte);
}

// A client row: the name (bold when selected), the telephone below, the balance at the right.
class DelegueClientsSolde : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override { return {o.rect.width(), 48}; }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const ThemeTolvane& t = AppTheme::courant();
        p->save();
        // The view runs without a selection of its own, so the chosen row is known only through
        // the model's role.
        const bool choisi = i.data(ClientsSoldeModel::SelectionneRole).toBool();
        // The chosen colour takes precedence over the alternate one, so an odd row that is chosen
        // is filled once, with the former.
        if (choisi)
            p->fillRect(o.rect, t.couleur(RoleCouleur::ligneChoisie));
        else if (i.row() % 2)
            p->fillRect(o.rect, t.couleur(RoleCouleur::ligneAlternee));
        const QRect r = o.rect.adjusted(12, 4, -12, -4);
        QFont fs = o.font;
        fs.setBold(true);
        p->setFont(fs);
        p->setPen(i.data(Qt::ForegroundRole).value<QColor>());
        // The 90 kept for the balance matches the fixed width of the "Ardoise" caption above the
        // list, whose row has the same side margins of 12.
        p->drawText(QRect(r.right() - 90, r.top(), 90, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                    i.data(ClientsSoldeModel::SoldeRole).toString());
        const QString tel = i.data(ClientsSoldeModel::TelephoneRole).toString();
        QFont fn = o.font;
        fn.setBold(choisi);
        p->setFont(fn);
        p->setPen(t.texte);
        // The 96 taken off the width is the balance's 90 plus a small gap. With a telephone, a row
        // of 48 leaves 40 inside: the name gets 40 / 2 + 2 = 22, aligned to the bottom, and the
        // telephone the 18 below. Without one, the name has the full height and is centred.
        const QRect zn(r.left(), r.top(), r.width() - 96, tel.isEmpty() ? r.height() : r.height() / 2 + 2);
        p->drawText(zn, Qt::AlignLeft | (tel.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
                    QFontMetrics(fn).elidedText(i.data().toString(), Qt::ElideRight, zn.width()));
        if (!tel.isEmpty()) {
            QFont ft = o.font;
            ft.setPointSizeF(o.font.pointSizeF() * 0.85);
            p->setFont(ft);
            p->setPen(t.texteSecondaire);
            p->drawText(QRect(r.left(), r.top() + r.height() / 2 + 2, r.width() - 96, r.height() / 2 - 2),
                        Qt::AlignLeft | Qt::AlignTop, tel);
        }
        p->restore();
    }
};

// The type badge of the wide table.
class DelegueType : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // The other columns go to the standard delegate, which applies the model's colours and
        // alignment by itself.
        if (i.column() != MouvementsModel::ColType) return QStyledItemDelegate::paint(p, o, i);
        p->save();
        // The standard painting is skipped for this cell, so the alternate row colour has to be
        // filled here, or the band would be broken under the badge.
        const QVariant fond = i.data(Qt::BackgroundRole);
        if (fond.isValid()) p->fillRect(o.rect, fond.value<QColor>());
        p->setRenderHint(QPainter::Antialiasing);
        dessinerBadge(p, o.rect, i.data(MouvementsModel::TypeRole).toString(), o.font, Qt::AlignHCenter);
        p->restore();
    }
};

// One framed card per movement in the compact form.
class DelegueCarteMouvement : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override { return {o.rect.width(), 96}; }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const ThemeTolvane& t = AppTheme::courant();
        const QAbstractItemModel* m = i.model();
        // Reads any column of the row being drawn. The list view hands over an index of one column
        // only, while a card also needs the description and the credit's colour from other
        // columns.
        auto col = [&](int c, int role = Qt::DisplayRole) { return m->index(i.row(), c).data(role); };
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Of the 96 of a row, the card keeps 88 and its inner rect 72, which gives three lines of
        // 24: date and badge, description, then the two amounts.
        const QRect carte = o.rect.adjusted(2, 4, -2, -4);
        p->setPen(QPen(t.bordure, 1));
        p->setBrush(t.fondCarte);
        p->drawRoundedRect(carte, 8, 8);
        const QRect r = carte.adjusted(12, 8, -12, -8);
        const int h = r.height() / 3;
        p->setFont(o.font);
        p->setPen(t.texteSecondaire);
        p->drawText(QRect(r.left(), r.top(), r.width(), h), Qt::AlignLeft | Qt::AlignVCenter, col(0).toString());
        dessinerBadge(p, QRect(r.left(), r.top(), r.width(), h), col(0, MouvementsModel::TypeRole).toString(), o.font,
                      Qt::AlignRight);
        // The badge left its own smaller bold font and its pen on the painter.
        p->setFont(o.font);
        p->setPen(t.texte);
        p->drawText(QRect(r.left(), r.top() + h, r.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(o.font).elidedText(col(2).toString(), Qt::ElideRight, r.width()));
        QFont fg = o.font;
        fg.setBold(true);
        const QString debit = col(0, MouvementsModel::DebitRole).toString();
        const QString creance = col(0, MouvementsModel::CreanceRole).toString();
        int x = r.left();
        // Draws a label and its bold value, then moves x past both and 18 more, so the next piece
        // starts after the measured width of this one. x is shared by reference, hence the order
        // of the calls is the order from left to right. An empty value takes no width and leaves
        // the label alone.
        auto morceau = [&](const QString& libelle, const QString& valeur, const QColor& c) {
            p->setFont(o.font);
            p->setPen(t.texteSecondaire);
            const int wl = QFontMetrics(o.font).horizontalAdvance(libelle);
            p->drawText(QRect(x, r.top() + 2 * h, wl, h), Qt::AlignLeft | Qt::AlignVCenter, libelle);
            x += wl;
            p->setFont(fg);
            p->setPen(c);
            const int wv = QFontMetrics(fg).horizontalAdvance(valeur);
            p->drawText(QRect(x, r.top() + 2 * h, wv, h), Qt::AlignLeft | Qt::AlignVCenter, valeur);
            x += wv + 18;
        };
        morceau(QStringLiteral("Débit : "), debit, AppTheme::couleur(RoleCouleur::erreur));
        // The credit's colour is asked of the model because it depends on the sign of the amount,
        // which the formatted text no longer gives as a number; the debit has one fixed colour.
        morceau(QStringLiteral("Créance : "), creance,
                col(MouvementsModel::ColCreance, Qt::ForegroundRole).value<QColor>());
        p->restore();
    }
};

QLabel* puce(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("puceArdoise"));
    return l;
}

// Writes the balance into a chip and marks it "due" above zero, "reglee" otherwise. The colour is
// part of the HTML text, so a new theme needs the text built again: the callback therefore keeps
// the role and looks up the colour each time it runs.
void remplirPuce(QLabel* l, const ClientSolde& c) {
    const RoleCouleur role = c.solde > Montant() ? RoleCouleur::erreur : RoleCouleur::succes;
    // Escaped because the text goes into HTML that the label renders as rich text.
    const QString montant = texteMontant(c.solde, StyleMontant::ecran).toHtmlEscaped();
    apparence::aChaqueTheme(l, [l, role, montant] {
        l->setText(
            QStringLiteral("Ardoise : <b style=\"color:%1\">%2</b>").arg(AppTheme::couleur(role).name(), montant));
    });
    apparence::proprieteStyle(l, "ardoise", c.solde > Montant() ? QStringLiteral("due") : QStringLiteral("reglee"));
}

}  // namespace

// Without a database there is no service, and the load methods then return at once, leaving an
// empty screen. construire() has to come before _chargerClients(), which reads the search field
// and refreshes widgets.
HistoriqueMouvementsScreen::HistoriqueMouvementsScreen(DatabaseService* db, const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), horloge_(horloge), _au(horloge.maintenant()) {
    setObjectName(QStringLiteral("HistoriqueMouvementsScreen"));
    if (db_) _service.emplace(*db_);
    construire();
    _chargerClients();
}

// The timer is a child and is deleted only later, by the QWidget destructor; stopping it first
// keeps a pending search from firing in between.
HistoriqueMouvementsScreen::~HistoriqueMouvementsScreen() {
    if (_debounce) _debounce->stop();
}

const QList<ClientSolde>& HistoriqueMouvementsScreen::clients() const { return modeleClients_->clients(); }
const QList<MouvementClient>& HistoriqueMouvementsScreen::mouvements() const { return modeleMouvements_->mouvements(); }
Montant HistoriqueMouvementsScreen::_totalDebit() const { return modeleMouvements_->totalDebit(); }
Montant HistoriqueMouvementsScreen::_totalCreance() const { return modeleMouvements_->totalCreance(); }

// Builds the two panels, then connects them. The order matters: the search field and the client
// list used by the connections are created in construireClients(), and disposer() and the two
// refreshes touch widgets of both panels.
void HistoriqueMouvementsScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* titre = new QLabel(QStringLiteral("Historique des mouvements client"), this);
    titre->setAlignment(Qt::AlignCenter);
    titre->setObjectName(QStringLiteral("titreHistoriqueMouvements"));
    apparence::texte(titre, 20, 700);
    v->addWidget(titre);
    auto* contenu = new QHBoxLayout();
    contenu->setSpacing(0);
    contenu->setContentsMargins(0, 0, 0, 0);
    v->addLayout(contenu, 1);

    contenu->addWidget(construireClients(this));
    separateur_ = new QFrame(this);
    static_cast<QFrame*>(separateur_)->setFrameShape(QFrame::VLine);
    separateur_->setObjectName(QStringLiteral("separateurHistorique"));
    contenu->addWidget(separateur_);

    contenu->addWidget(construireMouvements(this), 1);

    _debounce = new QTimer(this);
    _debounce->setObjectName(QStringLiteral("attenteRecherche"));
    _debounce->setSingleShot(true);
    _debounce->setInterval(400);
    connect(_debounce, &QTimer::timeout, this, &HistoriqueMouvementsScreen::_chargerClients);
    connect(_rechercheController, &QLineEdit::textChanged, this, &HistoriqueMouvementsScreen::_onSearchChanged);
    // The row is looked up in the model at the time of the click; value() gives a default client
    // instead of failing if the row is out of range.
    connect(listeClients_, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) _selectionnerClient(modeleClients_->clients().value(i.row()));
    });
    disposer();
    rafraichirClients();
    rafraichirMouvements();
}

// The client panel: the search and the clients with their balance.
QWidget* HistoriqueMouvementsScreen::construireClients(QWidget* parent) {
    panneauClients_ = new QWidget(parent);
    panneauClients_->setObjectName(QStringLiteral("panneauClients"));
    auto* vc = new QVBoxLayout(panneauClients_);
    vc->setContentsMargins(10, 4, 10, 8);
    vc->setSpacing(6);
    _rechercheController = new QLineEdit(panneauClients_);
    _rechercheController->setObjectName(QStringLiteral("rechercheHistorique"));
    _rechercheController->setPlaceholderText(QStringLiteral("Rechercher un client..."));
    _rechercheController->addAction(icones::icone(icones::loupe, RoleCouleur::texteSecondaire),
                                    QLineEdit::LeadingPosition);
    vc->addWidget(_rechercheController);
    auto* entete = new QHBoxLayout();
    auto* lc = new QLabel(QStringLiteral("Client"), panneauClients_);
    auto* la = new QLabel(QStringLiteral("Ardoise"), panneauClients_);
    // Same width as the balance drawn by DelegueClientsSolde, so that the caption stands over its
    // column.
    la->setFixedWidth(90);
    la->setAlignment(Qt::AlignRight);
    for (QLabel* l : {lc, la}) {
        apparence::texte(l, 0, 700);
        apparence::ton(l, apparence::Ton::secondaire);
    }
    entete->setContentsMargins(12, 0, 12, 0);
    entete->addWidget(lc, 1);
    entete->addWidget(la);
    vc->addLayout(entete);
    // rafraichirClients() picks these pages by number: 0 waiting, 1 no client, 2 the list. Adding
    // them in another order would show the wrong page.
    pileClients_ = new QStackedWidget(panneauClients_);
    auto* attenteClients = new QWidget(pileClients_);
    auto* vac = new QVBoxLayout(attenteClients);
    vac->addStretch(1);
    vac->addWidget(new Indicateur(28, {}, attenteClients), 0, Qt::AlignHCenter);
    vac->addStretch(1);
    pileClients_->addWidget(attenteClients);
    auto* aucun = new QLabel(QStringLiteral("Aucun client"), pileClients_);
    aucun->setAlignment(Qt::AlignCenter);
    apparence::ton(aucun, apparence::Ton::secondaire);
    pileClients_->addWidget(aucun);
    listeClients_ = new QListView(pileClients_);
    listeClients_->setObjectName(QStringLiteral("listeClientsHistorique"));
    modeleClients_ = new ClientsSoldeModel(this);
    listeClients_->setModel(modeleClients_);
    listeClients_->setItemDelegate(new DelegueClientsSolde(listeClients_));
    listeClients_->setUniformItemSizes(true);
    listeClients_->setFrameShape(QFrame::NoFrame);
    // The chosen client is kept by the screen and passed to the model, so it outlives a reload of
    // the rows; a selection in the view would be a second, separate one. Clicks are still
    // signalled.
    listeClients_->setSelectionMode(QAbstractItemView::NoSelection);
    pileClients_->addWidget(listeClients_);
    echecClients_ = new listeperiode::EchecLecture(pileClients_->parentWidget(), QStringLiteral("les clients"),
                                                   [this] { _chargerClients(); });
    vc->addWidget(echecClients_, 0, Qt::AlignTop);
    vc->addWidget(pileClients_, 1);
    return panneauClients_;
}

// The movements panel: the chosen client, the period and type, the movements and their totals.
QWidget* HistoriqueMouvementsScreen::construireMouvements(QWidget* parent) {
    panneauMouvements_ = new QWidget(parent);
    panneauMouvements_->setObjectName(QStringLiteral("panneauMouvements"));
    auto* vm = new QVBoxLayout(panneauMouvements_);
    vm->setContentsMargins(12, 4, 12, 8);
    vm->setSpacing(8);
    // Each call adds its part at the end of `vm`, so this order is the one on screen from top to
    // bottom. The return line and the client line are never visible together: disposer() shows the
    // first when narrow and the second when wide.
    construireLigneRetour(vm);
    construireControles(vm);
    construireLigneClient(vm);
    construirePileMouvements(vm);
    construirePied(vm);
    return panneauMouvements_;
}

// The narrow layout's way back to the clients, with the chosen client's name and balance.
void HistoriqueMouvementsScreen::construireLigneRetour(QVBoxLayout* vm) {
    ligneRetour_ = new QWidget(panneauMouvements_);
    auto* hr = new QHBoxLayout(ligneRetour_);
    hr->setContentsMargins(0, 0, 0, 0);
    auto* retour = new QToolButton(ligneRetour_);
    retour->setObjectName(QStringLiteral("retourClients"));
    retour->setProperty("variante", "icone");
    retour->setIcon(icones::icone(icones::chevronGauche, [] { return AppTheme::courant().texte; }));
    nomCompact_ = new QLabel(ligneRetour_);
    apparence::texte(nomCompact_, 0, 700);
    puceCompact_ = puce(ligneRetour_);
    hr->addWidget(retour);
    hr->addWidget(nomCompact_, 1);
    hr->addWidget(puceCompact_);
    vm->addWidget(ligneRetour_);
    connect(retour, &QToolButton::clicked, this, &HistoriqueMouvementsScreen::_retour);
}

// The period, the type, and the refresh and print buttons, each at its own width: on one line while
// the pane holds them, wrapping onto further lines when it does not.
void HistoriqueMouvementsScreen::construireControles(QVBoxLayout* vm) {
    controles_ = new QWidget(panneauMouvements_);
    controles_->setObjectName(QStringLiteral("controlesMouvements"));
    auto* rangee = new RangeeFluide(controles_, 5);
    // Starts from the dates the screen already holds, so the boxes agree with what the first load
    // will ask for.
    barrePeriode_ = new BarrePeriode(_du, _au.date(), controles_);
    barrePeriode_->definirDernierJour(horloge_.aujourdhui());
    type_ = new QComboBox(panneauMouvements_);
    type_->setObjectName(QStringLiteral("typeMouvements"));
    // The second value of each entry is the filter handed to getMouvements(); the first is only
    // its label.
    type_->addItem(QStringLiteral("Tous"), QStringLiteral("tous"));
    type_->addItem(QStringLiteral("Ventes"), QStringLiteral("vente"));
    type_->addItem(QStringLiteral("Versements"), QStringLiteral("versement"));
    type_->addItem(QStringLiteral("Retours"), QStringLiteral("retour"));
    auto* boutons = new QWidget(controles_);
    auto* hb = new QHBoxLayout(boutons);
    hb->setContentsMargins(0, 0, 0, 0);
    hb->setSpacing(10);
    actualiser_ = new QPushButton(QStringLiteral("Actualiser"), boutons);
    actualiser_->setObjectName(QStringLiteral("actualiserMouvements"));
    actualiser_->setProperty("variante", "contour");
    actualiser_->setIcon(icones::icone(icones::loupe, [] { return AppTheme::courant().texte; }));
    imprimer_ = new QPushButton(QStringLiteral("Imprimer"), boutons);
    imprimer_->setObjectName(QStringLiteral("imprimerMouvements"));
    imprimer_->setProperty("variante", "rempli");
    imprimer_->setIcon(icones::icone(icones::imprimante, RoleCouleur::surAccent));
    hb->addWidget(actualiser_);
    hb->addWidget(imprimer_);
    rangee->addWidget(barrePeriode_);
    // Each group under a caption line, so that the boxes and the buttons of one line stand level.
    rangee->addWidget(miseenpage::avecLibelle(QStringLiteral("Type"), type_, controles_));
    rangee->addWidget(miseenpage::avecLibelle(QStringLiteral(" "), boutons, controles_));
    vm->addWidget(controles_);
    connect(barrePeriode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        _du = *du;
        // _au is a date and time, so the chosen day is stored as its start; the load and the print
        // take only its date.
        _au = au->startOfDay();
        _chargerMouvements();
    });
    // activated is emitted for a choice by the user, not for setCurrentIndex(), so definirFiltre()
    // can set the box without starting a load through this connection.
    connect(type_, &QComboBox::activated, this, [this] {
        const QString f = type_->currentData().toString();
        _filtreType = f.isEmpty() ? QStringLiteral("tous") : f;
        _chargerMouvements();
    });
    connect(actualiser_, &QPushButton::clicked, this, &HistoriqueMouvementsScreen::_chargerMouvements);
    connect(imprimer_, &QPushButton::clicked, this, &HistoriqueMouvementsScreen::_imprimerMouvements);
}

// The wide layout's chosen client, at the right.
void HistoriqueMouvementsScreen::construireLigneClient(QVBoxLayout* vm) {
    // Carries the same name and balance as the return line. rafraichirMouvements() fills both at
    // once, so crossing the width limit only has to change which one is visible.
    ligneClient_ = new QWidget(panneauMouvements_);
    auto* hc = new QHBoxLayout(ligneClient_);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->addStretch(1);
    auto* icone = new QLabel(ligneClient_);
    icones::poser(icone, icones::personne, RoleCouleur::texteSecondaire, 20);
    nomLarge_ = new QLabel(ligneClient_);
    nomLarge_->setObjectName(QStringLiteral("nomClientMouvements"));
    apparence::texte(nomLarge_, 0, 700);
    puceLarge_ = puce(ligneClient_);
    hc->addWidget(icone);
    hc->addWidget(nomLarge_);
    hc->addWidget(puceLarge_);
    vm->addWidget(ligneClient_);
}

// No client, waiting, no movement, the table or the cards.
void HistoriqueMouvementsScreen::construirePileMouvements(QVBoxLayout* vm) {
    // These pages are chosen and recognised by pointer, here unlike the client pages, so their
    // order in the stack is free.
    pileMouvements_ = new QStackedWidget(panneauMouvements_);
    aucuneSelection_ =
        new PageMessage(icones::mainPointant, QStringLiteral("Selectionnez un client"), {}, 16, pileMouvements_);
    pileMouvements_->addWidget(aucuneSelection_);
    attente_ = new QWidget(pileMouvements_);
    auto* vam = new QVBoxLayout(attente_);
    vam->addStretch(1);
    vam->addWidget(new Indicateur(32, {}, attente_), 0, Qt::AlignHCenter);
    vam->addStretch(1);
    pileMouvements_->addWidget(attente_);
    vide_ = new QLabel(QStringLiteral("Aucun mouvement sur cette periode"), pileMouvements_);
    vide_->setObjectName(QStringLiteral("aucunMouvement"));
    vide_->setAlignment(Qt::AlignCenter);
    apparence::texte(vide_, 14);
    apparence::ton(vide_, apparence::Ton::secondaire);
    pileMouvements_->addWidget(vide_);
    // One model serves both the table and the cards, so going from one to the other when the width
    // changes needs no new read.
    modeleMouvements_ = new MouvementsModel(this);
    table_ = new QTableView(pileMouvements_);
    table_->setObjectName(QStringLiteral("tableMouvements"));
    table_->setModel(modeleMouvements_);
    table_->setItemDelegate(new DelegueType(table_));
    table_->verticalHeader()->hide();
    // The header is hidden but still sets the row height of the table.
    table_->verticalHeader()->setDefaultSectionSize(42);
    // The first call fixes all the columns, the second then frees the description; in the reverse
    // order the description would be fixed too. The model must already be set, since the header
    // has no sections before that.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionResizeMode(MouvementsModel::ColDescription, QHeaderView::Stretch);
    // The four fixed columns take 140 + 85 + 130 + 130 = 485, and the description stretches over
    // what remains.
    table_->setColumnWidth(MouvementsModel::ColDate, 140);
    table_->setColumnWidth(MouvementsModel::ColType, 85);
    table_->setColumnWidth(MouvementsModel::ColDebit, 130);
    table_->setColumnWidth(MouvementsModel::ColCreance, 130);
    table_->setShowGrid(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    pileMouvements_->addWidget(table_);
    cartes_ = new QListView(pileMouvements_);
    cartes_->setObjectName(QStringLiteral("cartesMouvements"));
    cartes_->setModel(modeleMouvements_);
    cartes_->setItemDelegate(new DelegueCarteMouvement(cartes_));
    cartes_->setFrameShape(QFrame::NoFrame);
    cartes_->setSelectionMode(QAbstractItemView::NoSelection);
    cartes_->setSpacing(4);
    pileMouvements_->addWidget(cartes_);
    echecMouvements_ = new listeperiode::EchecLecture(pileMouvements_->parentWidget(), QStringLiteral("les mouvements"),
                                                      [this] { _chargerMouvements(); });
    vm->addWidget(echecMouvements_, 0, Qt::AlignTop);
    vm->addWidget(pileMouvements_, 1);
}

// The count of movements and the two totals, the totals under the count when the pane is too narrow
// for the three side by side.
void HistoriqueMouvementsScreen::construirePied(QVBoxLayout* vm) {
    auto* pied = new QWidget(panneauMouvements_);
    pied->setObjectName(QStringLiteral("piedMouvements"));
    compte_ = new QLabel(pied);
    compte_->setObjectName(QStringLiteral("compteMouvements"));
    apparence::texte(compte_, 0, 600);
    auto* totaux = new QWidget(pied);
    auto* ht = new QHBoxLayout(totaux);
    ht->setContentsMargins(0, 0, 0, 0);
    ht->setSpacing(0);
    // Builds a caption over a value and hands the value's label back through `valeur`, a reference
    // to the member pointer. totalDebit_ and totalCreance_ are therefore set only once their call
    // has been made.
    auto total = [&](const QString& libelle, QLabel*& valeur, const char* teinte) {
        auto* w = new QWidget(totaux);
        // The same 130 as the debit and credit columns of the table.
        w->setFixedWidth(130);
        auto* vv = new QVBoxLayout(w);
        vv->setContentsMargins(0, 0, 0, 0);
        vv->setSpacing(0);
        auto* l = new QLabel(libelle, w);
        l->setAlignment(Qt::AlignRight);
        apparence::texte(l, 11);
        apparence::ton(l, apparence::Ton::secondaire);
        valeur = new QLabel(w);
        valeur->setAlignment(Qt::AlignRight);
        apparence::texte(valeur, 0, 700);
        valeur->setProperty("teinteVente", QString::fromLatin1(teinte));
        vv->addWidget(l);
        vv->addWidget(valeur);
        ht->addWidget(w);
    };
    total(QStringLiteral("Total Débit"), totalDebit_, "debit");
    total(QStringLiteral("Total Créance"), totalCreance_, "credit");
    totalDebit_->setObjectName(QStringLiteral("totalDebit"));
    totalCreance_->setObjectName(QStringLiteral("totalCreance"));
    new DeuxRangs(pied, compte_, totaux, 8, QMargins(4, 4, 4, 0), Qt::AlignRight);
    vm->addWidget(pied);
}

void HistoriqueMouvementsScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Width 699 is narrow, 700 is wide. The layout is redone only when the limit is crossed, not
    // at each step of a resize; the movements are refreshed as well because the table and the
    // cards swap places.
    const bool etroit = e->size().width() < 700;
    if (etroit != etroit_) {
        etroit_ = etroit;
        disposer();
        rafraichirMouvements();
    }
}

// Wide, both panels are shown side by side. Narrow, there is one at a time: the clients until one
// is chosen, then the movements. Reads only etroit_ and the selection, so it must be called after
// either changes.
void HistoriqueMouvementsScreen::disposer() {
    const bool choisi = _clientSelectionne.has_value();
    panneauClients_->setVisible(!etroit_ || !choisi);
    separateur_->setVisible(!etroit_);
    panneauMouvements_->setVisible(!etroit_ || choisi);
    // setFixedWidth(300) sets both the minimum and the maximum width, so both have to be undone
    // for the client panel to fill a narrow screen.
    if (etroit_)
        panneauClients_->setMaximumWidth(QWIDGETSIZE_MAX), panneauClients_->setMinimumWidth(0);
    else
        panneauClients_->setFixedWidth(300);
    ligneRetour_->setVisible(etroit_ && choisi);
    ligneClient_->setVisible(!etroit_ && choisi);
}

// Names the page on show by comparing pointers; whatever is not one of the first four pages is the
// cards.
QString HistoriqueMouvementsScreen::etatMouvements() const {
    QWidget* w = pileMouvements_->currentWidget();
    if (w == aucuneSelection_) return QStringLiteral("selection");
    if (w == attente_) return QStringLiteral("chargement");
    if (w == vide_) return QStringLiteral("vide");
    return w == table_ ? QStringLiteral("table") : QStringLiteral("cartes");
}

void HistoriqueMouvementsScreen::rafraichirClients() {
    // Waiting comes before the test for an empty list, otherwise "Aucun client" would appear
    // during the first read.
    pileClients_->setCurrentIndex(_chargementClients ? 0 : (modeleClients_->clients().isEmpty() ? 1 : 2));
    // During a read the stack is shown in any case, so the waiting page is seen even after a
    // failure; otherwise the failure notice decides, knowing whether there are rows.
    pileClients_->setVisible(_chargementClients || !echecClients_->masque(modeleClients_->clients().isEmpty()));
    // Given again at each refresh by id, so the mark returns after a reload. A client that the
    // search leaves out stays chosen, only without a marked row.
    modeleClients_->definirSelection(_clientSelectionne ? std::optional<qint64>(_clientSelectionne->id) : std::nullopt);
}

// Brings the movements panel in line with the state. The first case that applies wins: no client,
// loading, no row, then the cards or the table according to the width.
void HistoriqueMouvementsScreen::rafraichirMouvements() {
    if (!_clientSelectionne)
        pileMouvements_->setCurrentWidget(aucuneSelection_);
    else if (_chargementMouvements)
        pileMouvements_->setCurrentWidget(attente_);
    else if (modeleMouvements_->mouvements().isEmpty())
        pileMouvements_->setCurrentWidget(vide_);
    else
        pileMouvements_->setCurrentWidget(etroit_ ? static_cast<QWidget*>(cartes_) : table_);
    pileMouvements_->setVisible(_chargementMouvements ||
                                !echecMouvements_->masque(modeleMouvements_->mouvements().isEmpty()));
    const auto& m = modeleMouvements_->mouvements();
    // The count and totals cover the rows in the model, hence only the period and type that were
    // loaded; they fall to zero while a load runs.
    compte_->setText(QStringLiteral("%1 mouvement(s)").arg(m.size()));
    totalDebit_->setText(texteMontant(_totalDebit(), StyleMontant::ecran));
    totalCreance_->setText(texteMontant(_totalCreance(), StyleMontant::ecran));
    // The same two conditions as at the start of _imprimerMouvements().
    imprimer_->setEnabled(_clientSelectionne && !m.isEmpty());
    // With no client the former name stays in the labels, but disposer() hides both lines that
    // hold them.
    if (_clientSelectionne) {
        nomCompact_->setText(_clientSelectionne->nom);
        nomLarge_->setText(_clientSelectionne->nom);
        remplirPuce(puceCompact_, *_clientSelectionne);
        remplirPuce(puceLarge_, *_clientSelectionne);
    }
}

void HistoriqueMouvementsScreen::_chargerClients() {
    if (!_service) return;
    _chargementClients = true;
    rafraichirClients();
    // The work gets its own copies of the service and the text, so it does not reach into the
    // screen's members while it runs.
    HistoriqueMouvementsService svc = *_service;
    const QString texte = _rechercheController->text();
    tache::lancer(
        this, [svc, texte]() mutable { return svc.getClients(texte); },
        [this](tache::Issue<QList<ClientSolde>> r) {
            // A failed read keeps the rows shown and says so.
            if (echecClients_->lu(r)) modeleClients_->definir(*r);
            // The flag must fall before the refresh, or the waiting page would stay. It falls
            // after a failed read as well.
            _chargementClients = false;
            ++chargementsClients_;
            rafraichirClients();
        });
}

// Each change restarts the single-shot timer of 400 ms, so a read starts only after a pause in
// typing. The argument is unused: _chargerClients() takes the field's text when the timer fires.
void HistoriqueMouvementsScreen::_onSearchChanged(const QString&) { _debounce->start(); }

// Keeps a copy of the client, which stays valid when the list is reloaded. The movements are
// refreshed by the load itself; choosing the same client again reads them again.
void HistoriqueMouvementsScreen::_selectionnerClient(const ClientSolde& c) {
    _clientSelectionne = c;
    disposer();
    rafraichirClients();
    _chargerMouvements();
}

// Drops the client before the three calls, as each of them reads the selection. A load still
// running is not cancelled, but its answer cannot bring the rows back on screen: without a client,
// rafraichirMouvements() stays on the prompt page.
void HistoriqueMouvementsScreen::_retour() {
    _clientSelectionne.reset();
    disposer();
    rafraichirClients();
    rafraichirMouvements();
}

// Sets the dates and shows them in the bar; no load is called from here.
void HistoriqueMouvementsScreen::definirPeriode(const QDate& du, const QDate& au) {
    _du = du;
    _au = au.startOfDay();
    barrePeriode_->definirPeriode(du, au);
}

void HistoriqueMouvementsScreen::definirFiltre(const QString& filtre) {
    _filtreType = filtre;
    // findData() gives -1 for a filter that the box does not have; max() turns it into 0, so the
    // box shows "Tous" while _filtreType keeps the text received.
    type_->setCurrentIndex(std::max(0, type_->findData(filtre)));
}

// Reads the chosen client's movements for the current period and type. Without a client or a
// service it does nothing, so the controls may call it at any time.
void HistoriqueMouvementsScreen::_chargerMouvements() {
    if (!_clientSelectionne || !_service) return;
    _chargementMouvements = true;
    // Emptied before the read, so the rows of the former client never stand under the new name,
    // and printing is disabled until the answer comes.
    modeleMouvements_->definir({});
    rafraichirMouvements();
    HistoriqueMouvementsService svc = *_service;
    const qint64 id = _clientSelectionne->id;
    const QDate du = _du, au = _au.date();
    const QString filtre = _filtreType;
    // Overlapping loads: only the last one asked for is shown, so the list always matches the
    // selection, period and filter on screen.
    const int demande = ++demandeMouvements_;
    tache::lancer(
        this, [svc, id, du, au, filtre]() mutable { return svc.getMouvements(id, du, au, filtre); },
        [this, demande](tache::Issue<QList<MouvementClient>> r) {
            // If client A is clicked and then B, the loads are numbered 1 and 2. The answer to 1
            // finds the counter at 2 and is dropped before it touches the flag, so the waiting
            // page stays until 2 arrives.
            if (demande != demandeMouvements_) return;
            // Since the model was emptied at the start, a failed read leaves it empty, unlike the
            // client list, which keeps its rows.
            if (echecMouvements_->lu(r)) modeleMouvements_->definir(*r);
            _chargementMouvements = false;
            ++chargementsMouvements_;
            rafraichirMouvements();
        });
}

// Goes through three steps, each run by a callback of the one before: the choice in the dialog,
// the reading of the settings, then the printing. The selection may change between them, so it is
// tested again at each step.
void HistoriqueMouvementsScreen::_imprimerMouvements() {
    if (!_clientSelectionne || modeleMouvements_->mouvements().isEmpty()) return;
    const QString df = QStringLiteral("dd/MM/yyyy");
    // The count goes in first; the name and the dates are then replaced in a single arg() call, so
    // a "%3" inside a client's name is not taken for a placeholder.
    const QString texte = QStringLiteral("%1 mouvement(s) — %2\n%3 → %4")
                              .arg(modeleMouvements_->mouvements().size())
                              .arg(_clientSelectionne->nom, _du.toString(df), _au.date().toString(df));
    // The dialog's callback may come after the screen is gone; the QPointer is null by then.
    QPointer<HistoriqueMouvementsScreen> g(this);
    impressionclients::dialogueChoix(this, QStringLiteral("Impression"), texte, [g](const QString& choix) {
        if (!g || !g->_clientSelectionne) return;
        DatabaseService* db = g->db_;
        tache::lancer(
            g.data(), [db] { return db ? ParametresLecture(*db).getConfig() : ConfigCave{}; },
            [g, choix](tache::Issue<ConfigCave> r) {
                // The user may have gone back to the clients while the settings were being read.
                if (!g->_clientSelectionne) return;
                // Settings that cannot be read do not stop the printing: the defaults of
                // ConfigCave are used.
                const ConfigCave config = r.ok() ? *r : ConfigCave{};
                // A copy of what the screen holds at this moment, rows and totals together, so the
                // printed totals match the printed rows even if another client is chosen
                // afterwards.
                documentsclients::DonneesMouvements d{*g->_clientSelectionne, g->_du,
                                                      g->_au.date(),          g->modeleMouvements_->mouvements(),
                                                      g->_totalDebit(),       g->_totalCreance()};
                const bool a4 = !documentsclients::estA5(config);
                const pdf::FormatPage format = documentsclients::formatPortrait(config, 22);
                impressionclients::Document doc;
                // Only prepared here: the fonts are loaded and the pages built when the function
                // is called. It captures by value, so it depends on neither the screen nor these
                // local variables.
                doc.construire = [d, config, format, a4] {
                    const pdf::PolicePtr regulier = loadPdfFont();
                    const pdf::PolicePtr gras = loadPdfFont({.bold = true});
                    return documentsclients::_construireMouvementsPdf(d, config, regulier, gras, format, a4);
                };
                doc.format = format;
                doc.nomTravail = documentsclients::nomDocumentMouvements(d.client.nom, d.du, d.au);
                // The file name is derived from the job name through nomFichierSur(), as that name
                // contains the client's name, which is free text.
                doc.nomFichier = documentsclients::nomFichierSur(doc.nomTravail) + QStringLiteral(".pdf");
                doc.titreApercu = QStringLiteral("Aperçu — Mouvements de ") + d.client.nom;
                doc.largeurApercu = 1000;
                impressionclients::lancerImpression(g, choix, doc);
            });
    });
}

/*
 * Shows the open drink consignations as a table or cards with a detail panel, and runs
 * withdrawals, exchanges, write-offs, ticket printing and the history dialogs from there. Reads
 * and writes go through tache::lancer, whose answers update liste_ and selection_; afficher then
 * derives the whole display from these two, the validity filter, the loading flag and the width.
 * The detail panel is rebuilt each time, so its buttons match the selection. Recorded operations
 * read the selection again and then offer a ticket. The history dialogs are assembled by free
 * functions around one shared set of widget pointers.
 */
#include "screens/avoirs_boissons/avoirs_boissons_screen.h"

#include "screens/avoirs_boissons/cartes_consignations.h"

#include "core/utils/formatters.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/textes_echec.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/choix_impression.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/largeur_dialogue.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/relais_impression.h"
#include "core/widgets/tache.h"
#include "screens/avoirs_boissons/echange_avoir_boisson_dialog.h"
#include "services/avoirs_boissons/avoirs_boissons_service.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace avoirsboissons;

namespace {

// At this width or above, the table and detail sit side by side; at 699 the screen switches to
// cards, with the detail replacing them.
constexpr int kLargeurConsignations = 700;
const QString kJourCb = QStringLiteral("dd/MM/yyyy");

// Labels wrap by default so that long names do not force the panel wider; short badges switch
// wrapping off after the call.
QLabel* etiquetteCb(const QString& t, QWidget* parent, int taille = 13, int graisse = 0) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    apparence::texte(l, taille, graisse);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- model

ConsignationsModel::ConsignationsModel(Genre genre, const Horloge& horloge, QObject* parent)
    : ModeleListe(parent), genre_(genre), horloge_(horloge) {}

// The open list shows six columns. Both history lists stop after the client index, whose meaning
// then depends on the genre, so headerData and data must be changed together.
int ConsignationsModel::columnCount(const QModelIndex&) const { return genre_ == Genre::enCours ? 6 : 4; }

QVariant ConsignationsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case numero:
            return QStringLiteral("N°");
        case date:
            return QStringLiteral("Date");
        case troisieme:
            // History lists have no limit date, so the client's name moves into this third column
            // and the next one carries the product count or the write-off date.
            return genre_ == Genre::enCours ? QStringLiteral("Limite") : QStringLiteral("Client");
        case client:
            return genre_ == Genre::enCours   ? QStringLiteral("Client")
                   : genre_ == Genre::soldees ? QStringLiteral("Produits")
                                              : QStringLiteral("Déclassé le");
        case produits:
            return QStringLiteral("Prod.");
        case reste:
            return QStringLiteral("Reste");
    }
    return {};
}

QVariant ConsignationsModel::data(const QModelIndex& index, int role) const {
    // A view may ask about a row the list no longer has, so the bound is checked before the
    // element is taken.
    if (!index.isValid() || index.row() >= lignes().size()) return {};
    const AvoirBoissonConsignation& c = lignes().at(index.row());
    const int col = index.column();
    if (role == Qt::DisplayRole) {
        if (col == numero) return c.numero();
        if (col == date) return c.createdAt.toString(kJourCb);
        // The history genres finish inside this block. Without these early returns their columns
        // would fall through to the open list's meaning, with a limit date shown where the client
        // belongs.
        if (genre_ != Genre::enCours) {
            if (col == troisieme) return c.clientNom;
            if (genre_ == Genre::soldees) return QString::number(c.nbProduits());
            return c.declasseAt ? Formatters::dateHeure(*c.declasseAt) : QString();
        }
        // A consignation without a limit date shows a dash rather than an empty cell.
        if (col == troisieme) return c.dateExpiration ? c.dateExpiration->toString(kJourCb) : QStringLiteral("—");
        if (col == client) return c.clientNom;
        if (col == produits) return QString::number(c.nbProduits());
        if (col == reste) return texteQuantite(c.quantiteRestanteTotale());
    }
    // Expiry is tested against the clock each time the view asks, so the red limit date needs no
    // stored flag. Only the open list has this column.
    if (role == Qt::ForegroundRole && genre_ == Genre::enCours && col == troisieme &&
        c.estExpire(horloge_.maintenant()))
        return AppTheme::couleur(RoleCouleur::erreur);
    if (role == Qt::FontRole && genre_ == Genre::enCours && col == troisieme && c.estExpire(horloge_.maintenant())) {
        QFont f;
        f.setBold(true);
        return f;
    }
    // Client names keep the default alignment and the other cells are centred. The name sits in
    // the client column for open consignations and in the third one for history, hence the two
    // exceptions.
    if (role == Qt::TextAlignmentRole && col != client && !(genre_ != Genre::enCours && col == troisieme))
        return int(Qt::AlignCenter);
    return {};
}

// ---------------------------------------------------------------- screen

AvoirsBoissonsScreen::AvoirsBoissonsScreen(DatabaseService& db, const SessionUtilisateur& session,
                                           ImprimanteTicket& imprimante, const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), session_(session), imprimante_(imprimante), horloge_(horloge) {
    // Construction order matters: the filters, the body and the footer must exist before the
    // signals are connected and before the first afficher, which touches all three.
    setObjectName(QStringLiteral("avoirsBoissonsScreen"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 8);
    v->setSpacing(8);

    auto* titre = etiquetteCb(QStringLiteral("AVOIRS BOISSONS — CONSIGNATIONS"), this, 16, 800);
    titre->setObjectName(QStringLiteral("titreAvoirsBoissons"));
    v->addWidget(titre);

    v->addWidget(construireFiltres());
    v->addWidget(construireCorps(), 1);

    pied_ = etiquetteCb(QString(), this, 12, 600);
    pied_->setObjectName(QStringLiteral("piedAvoirsBoissons"));
    v->addWidget(pied_);

    // Connected after the widgets are built because adding the first entry to an empty combo box
    // already emits currentIndexChanged. Wired earlier, that signal would call afficher before the
    // table and detail exist.
    brancherFiltres();

    construireDetail();
    afficher();
    // The first read differs from later ones: it sets no start date, then moves the period's start
    // back to the oldest consignation found.
    _chargerInitial();
}

QWidget* AvoirsBoissonsScreen::construireFiltres() {
    auto* barre = new QWidget(this);
    barre->setObjectName(QStringLiteral("filtresAvoirsBoissons"));
    barreFiltres_ = barre;
    auto* b = new QGridLayout(barre);
    b->setContentsMargins(0, 0, 0, 0);
    b->setHorizontalSpacing(8);
    b->setVerticalSpacing(6);
    // The period opens on one year back to today. This start is provisional, since the first
    // successful read that returns dated consignations replaces it with the oldest creation date.
    periode_ =
        new BarrePeriode(ilYAUnAn(horloge_.maintenant()).date(), horloge_.aujourdhui(), barre,
                         {.nomDu = QStringLiteral("duAvoirsBoissons"), .nomAu = QStringLiteral("auAvoirsBoissons")});
    periode_->definirDernierJour(horloge_.aujourdhui());
    recherche_ = new QLineEdit(barre);
    recherche_->setObjectName(QStringLiteral("rechercheAvoirsBoissons"));
    recherche_->setPlaceholderText(QStringLiteral("Client ou N° consignation…"));
    recherche_->addAction(icones::icone(icones::loupe, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    validiteChoix_ = new QComboBox(barre);
    validiteChoix_->setObjectName(QStringLiteral("validiteAvoirsBoissons"));
    // The second argument is the key read back by brancherFiltres; the visible label can be
    // reworded without touching the filter, but the key cannot.
    validiteChoix_->addItem(QStringLiteral("Tous"), QStringLiteral("tous"));
    validiteChoix_->addItem(QStringLiteral("Valides"), QStringLiteral("valides"));
    validiteChoix_->addItem(QStringLiteral("Expirés"), QStringLiteral("expires"));
    validiteChoix_->setFixedWidth(150);
    auto* actualiser = miseenpage::bouton(QStringLiteral("Actualiser"),
                                          {.nom = QStringLiteral("actualiserAvoirsBoissons"), .main = true}, barre);
    actualiser->setIcon(icones::icone(icones::actualiser, RoleCouleur::texteSecondaire));
    actualiser_ = actualiser;
    auto* historique = new QToolButton(barre);
    historique_ = historique;
    historique->setObjectName(QStringLiteral("historiqueAvoirsBoissons"));
    historique->setIcon(icones::icone(icones::horlogeRetour, RoleCouleur::texteSecondaire));
    historique->setToolTip(QStringLiteral("Historique"));
    // A single click opens the menu, as the button has no action of its own.
    historique->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(historique);
    menu->addAction(QStringLiteral("Consignations soldées"), this, [this] { _ouvrirHistorique(); });
    menu->addAction(icones::icone(icones::interdit, RoleCouleur::erreur), QStringLiteral("Consignations déclassées"),
                    this, [this] { _ouvrirDeclassees(); });
    historique->setMenu(menu);
    // The grid is still empty here, and this call places the five controls for the first time. It
    // relies on filtresLarges_ not being true yet, because disposerFiltres returns at once when
    // the requested layout is already recorded.
    disposerFiltres(true);
    return barre;
}

QStackedWidget* AvoirsBoissonsScreen::construireCorps() {
    // The list column must be built before the detail panel: construireColonneListe creates
    // retourDetail_, which construireVolet then moves into the panel.
    corps_ = new QStackedWidget(this);
    auto* large = new QWidget(corps_);
    auto* h = new QHBoxLayout(large);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    auto* colonneListe = construireColonneListe(large);
    // The list takes the spare width while the detail keeps its own; afficher reverses this on a
    // narrow screen through the saved corpsLarge_.
    h->addWidget(colonneListe, 1);
    colonneListe_ = colonneListe;
    corpsLarge_ = h;
    construireVolet(large);
    h->addWidget(detail_);
    corps_->addWidget(large);
    return corps_;
}

QWidget* AvoirsBoissonsScreen::construireColonneListe(QWidget* large) {
    auto* colonneListe = new QWidget(large);
    auto* lv = new QVBoxLayout(colonneListe);
    lv->setContentsMargins(0, 0, 0, 0);
    // Created here but only lodged for a moment: construireVolet gives it to the detail panel. It
    // stays hidden until a narrow screen shows a selection.
    retourDetail_ = new QWidget(colonneListe);
    auto* rb = new QHBoxLayout(retourDetail_);
    rb->setContentsMargins(0, 0, 0, 0);
    auto* retour = new QToolButton(retourDetail_);
    retour->setObjectName(QStringLiteral("retourAvoirsBoissons"));
    retour->setIcon(icones::icone(icones::chevronGauche, RoleCouleur::texteSecondaire));
    // Going back is simply clearing the selection; afficher then brings the cards back in place of
    // the detail.
    connect(retour, &QToolButton::clicked, this, [this] { _selectionner(std::nullopt); });
    rb->addWidget(retour);
    rb->addWidget(etiquetteCb(QStringLiteral("DÉTAIL"), retourDetail_, 13, 700), 1);
    retourDetail_->hide();
    modele_ = new ConsignationsModel(ConsignationsModel::Genre::enCours, horloge_, this);
    table_ = new QTableView(colonneListe);
    table_->setObjectName(QStringLiteral("listeAvoirsBoissons"));
    table_->setModel(modele_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    table_->setTextElideMode(Qt::ElideRight);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The client column absorbs the remaining width, while the others fit their content. This call
    // must follow the general one, which would otherwise overwrite it.
    table_->horizontalHeader()->setSectionResizeMode(ConsignationsModel::client, QHeaderView::Stretch);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // The row number indexes the model's own list, which holds the filtered consignations.
        // Indexing liste_ instead would pick the wrong one as soon as a validity filter hides a
        // row.
        if (i.isValid()) _selectionner(modele_->liste().at(i.row()));
    });
    cartes_ = new CartesConsignations(CartesConsignations::Genre::enCours, colonneListe);
    connect(cartes_, &CartesConsignations::choisie, this,
            [this](const AvoirBoissonConsignation& c) { _selectionner(c); });
    vide_ = etiquetteCb(QStringLiteral("Aucune consignation en cours sur cette période"), colonneListe);
    vide_->setAlignment(Qt::AlignCenter);
    apparence::ton(vide_, apparence::Ton::secondaire);
    attente_ = new QWidget(colonneListe);
    attente_->setObjectName(QStringLiteral("chargementAvoirsBoissons"));
    auto* va = new QVBoxLayout(attente_);
    va->addStretch(1);
    va->addWidget(new Indicateur(RoleCouleur::accent, 32, attente_), 0, Qt::AlignHCenter);
    va->addStretch(1);
    // Its callback reads again with the filters as they stand at that moment, not those of the
    // read that failed.
    echec_ = new listeperiode::EchecLecture(colonneListe, QStringLiteral("les consignations"), [this] { _charger(); });
    // The failure sentence sits on top without stretch, so it can accompany rows kept from an
    // earlier read. The four widgets below share the remaining space, and afficher decides which
    // of them is visible.
    lv->addWidget(echec_, 0, Qt::AlignTop);
    lv->addWidget(table_, 1);
    lv->addWidget(cartes_, 1);
    lv->addWidget(vide_, 1);
    lv->addWidget(attente_, 1);
    return colonneListe;
}

void AvoirsBoissonsScreen::construireVolet(QWidget* large) {
    detail_ = new QWidget(large);
    detail_->setObjectName(QStringLiteral("detailAvoirsBoissons"));
    // A plain container needs this attribute to have its background drawn from the style sheet.
    detail_->setAttribute(Qt::WA_StyledBackground);
    auto* zone = miseenpage::zoneDefilante(nullptr, detail_, Qt::ScrollBarAsNeeded);
    // construireDetail fills and empties this inner layout. The back arrow stays outside it, so
    // rebuilding the detail neither scrolls nor deletes the arrow.
    auto* interieur = new QWidget(zone);
    detailContenu_ = new QVBoxLayout(interieur);
    detailContenu_->setContentsMargins(12, 12, 12, 12);
    detailContenu_->setSpacing(6);
    zone->setWidget(interieur);
    auto* dv = new QVBoxLayout(detail_);
    dv->setContentsMargins(0, 0, 0, 0);
    // On a narrow screen the back arrow tops the detail, which takes the list's whole place.
    retourDetail_->setParent(detail_);
    dv->addWidget(retourDetail_);
    dv->addWidget(zone, 1);
    detail_->setFixedWidth(380);
}

void AvoirsBoissonsScreen::brancherFiltres() {
    minuterie_ = new QTimer(this);
    // Each keystroke restarts the single-shot timer, so typing a name leads to one read 400 ms
    // after the last key rather than one per letter.
    minuterie_->setSingleShot(true);
    minuterie_->setInterval(400);
    connect(minuterie_, &QTimer::timeout, this, [this] { _charger(); });
    connect(recherche_, &QLineEdit::textChanged, this, [this] { minuterie_->start(); });
    connect(recherche_, &QLineEdit::returnPressed, this, [this] {
        // Stops the pending timeout; otherwise Enter would be followed by a second, identical
        // read.
        minuterie_->stop();
        _charger();
    });
    connect(periode_, &BarrePeriode::changee, this, [this] { _charger(); });
    connect(validiteChoix_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Validity is applied to the consignations already held, so changing it redraws without a
        // read. The period and the search text are passed to the service and do need one.
        const QString v = validiteChoix_->itemData(i).toString();
        validite_ = v == u"expires" ? Validite::expires : v == u"valides" ? Validite::valides : Validite::tous;
        afficher();
    });
    connect(actualiser_, &QPushButton::clicked, this, [this] { _charger(); });
}

// A period without a start becomes a null date, which is passed on to the service as such.
QDate AvoirsBoissonsScreen::debut() const { return periode_->du().value_or(QDate()); }

QList<AvoirBoissonConsignation> AvoirsBoissonsScreen::_consignationsFiltrees() const {
    // Recomputed from the full list at each call and with the current time. liste_ itself is not
    // narrowed, so returning to "Tous" restores the hidden entries at once.
    return filtrer(liste_, validite_, horloge_.maintenant());
}

void AvoirsBoissonsScreen::_chargerInitial() {
    // Set before the redraw, so the indicator is already showing while the read runs.
    chargement_ = true;
    afficher();
    // The task captures plain pointers and copied values instead of the screen: widgets may be
    // read only on the interface thread, so the end date is taken here. The database, session and
    // clock must outlive the task.
    DatabaseService* db = &db_;
    const SessionUtilisateur* s = &session_;
    const Horloge* h = &horloge_;
    const QDate fin = periode_->au().value_or(QDate());
    // Neither a start date nor a search text is given, so old open consignations are found
    // whatever the default period says.
    tache::lancer(
        this, [db, s, h, fin] { return AvoirsBoissonsService(*db, *s, *h).getConsignationsActives(fin); },
        [this](tache::Issue<QList<AvoirBoissonConsignation>> r) {
            // Cleared before either outcome redraws; left set, it would keep the indicator in
            // front of the rows after a failure.
            chargement_ = false;
            // A failed read keeps the consignations shown and says so.
            if (!echec_->lu(r)) return afficher();
            liste_ = *r;
            // Looks for the earliest valid creation date: 12 January wins over 5 March of the same
            // year. Invalid dates are skipped, and with an empty list the period keeps its default
            // start.
            QDate plusAncienne;
            for (const auto& c : liste_)
                if (const QDate j = c.createdAt.date(); j.isValid() && (!plusAncienne.isValid() || j < plusAncienne))
                    plusAncienne = j;
            if (plusAncienne.isValid()) {
                // The picker offers 2020 onwards; an older consignation is listed all the same.
                periode_->definirDu(plusAncienne);
            }
            // Runs after the list is replaced, so a selection that is no longer listed is dropped
            // before the detail is drawn.
            selection_ = selectionApres(selection_, liste_);
            afficher();
        });
}

// Ordinary reload, used by the search, the period, the refresh button and the retry. The filters
// are copied here, on the interface thread, then the answer replaces the list and the selection is
// checked against it.
void AvoirsBoissonsScreen::_charger() {
    chargement_ = true;
    afficher();
    DatabaseService* db = &db_;
    const SessionUtilisateur* s = &session_;
    const QDate d = debut(), f = periode_->au().value_or(QDate());
    const QString texte = recherche_->text();
    const Horloge* h = &horloge_;
    tache::lancer(
        this,
        [db, s, h, d, f, texte] { return AvoirsBoissonsService(*db, *s, *h).getConsignationsActives(f, d, texte); },
        [this](tache::Issue<QList<AvoirBoissonConsignation>> r) {
            chargement_ = false;
            // On failure liste_ keeps its earlier rows and lu has noted the error, so the
            // selection below is compared with the list still on screen.
            if (echec_->lu(r)) liste_ = *r;
            selection_ = selectionApres(selection_, liste_);
            afficher();
        });
}

// Every choice of a row or card, and the back arrow, goes through here; nullopt means no
// selection. The detail uses the copy already held, without another read.
void AvoirsBoissonsScreen::_selectionner(const std::optional<AvoirBoissonConsignation>& c) {
    selection_ = c;
    afficher();
}

void AvoirsBoissonsScreen::_rafraichirSelection() {
    // After a withdrawal or an exchange, reads this one consignation again instead of the whole
    // list, so the other rows and the filters are left alone.
    if (!selection_) return;
    DatabaseService* db = &db_;
    const SessionUtilisateur* s = &session_;
    const qint64 id = selection_->id;
    const Horloge* h = &horloge_;
    tache::lancer(
        this, [db, s, h, id] { return AvoirsBoissonsService(*db, *s, *h).getConsignationById(id); },
        [this](tache::Issue<std::optional<AvoirBoissonConsignation>> r) {
            // When the read fails or the consignation is not found, the earlier detail stays on
            // screen; no message is added to that of the operation.
            if (!r.ok() || !*r) return;
            // The selection keeps the fresh consignation even when avecFraiche takes it out of the
            // list for being settled. The detail can thus still show it as fully handed over.
            selection_ = **r;
            liste_ = avecFraiche(liste_, **r);
            afficher();
        });
}

void AvoirsBoissonsScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The layout depends on the width, so each resize goes through the full redraw;
    // disposerFiltres skips its part when the 700 threshold was not crossed.
    afficher();
}

// One row from 700 up; narrower the period stays with the two buttons, the search (220 wide) and the
// validity menu on the line below.
void AvoirsBoissonsScreen::disposerFiltres(bool large) {
    // afficher calls this at every redraw. Without this test the controls would be taken out and
    // put back each time, even for a mere change of selection.
    if (filtresLarges_ == large) return;
    filtresLarges_ = large;
    auto* g = static_cast<QGridLayout*>(barreFiltres_->layout());
    QWidget* const w[] = {periode_, recherche_, validiteChoix_, actualiser_, historique_};
    // The grid is emptied first, because addWidget does not clear earlier positions. Column
    // stretches belong to the layout rather than the widgets, so they must be reset separately.
    for (QWidget* x : w) g->removeWidget(x);
    for (int c = 0; c < 5; ++c) g->setColumnStretch(c, 0);
    if (large) {
        for (int i = 0; i < 5; ++i) g->addWidget(w[i], 0, i, Qt::AlignBottom);
        // Undoes the fixed 220 of the narrow layout by lifting both bounds; otherwise the field
        // would stay narrow after the window is widened.
        recherche_->setMinimumWidth(0);
        recherche_->setMaximumWidth(QWIDGETSIZE_MAX);
        g->setColumnStretch(1, 1);
    } else {
        g->addWidget(w[0], 0, 0, Qt::AlignBottom | Qt::AlignLeft);
        g->addWidget(w[3], 0, 1, Qt::AlignBottom);
        g->addWidget(w[4], 0, 2, Qt::AlignBottom);
        g->addWidget(w[1], 1, 0);
        g->addWidget(w[2], 1, 1, 1, 2);
        recherche_->setFixedWidth(220);
        // Column 4 holds no control in this layout. Giving it the stretch lets it absorb the spare
        // width and keeps the others together on the left.
        g->setColumnStretch(4, 1);
    }
}

// Single point where state becomes display: callers change liste_, selection_, validite_ or
// chargement_ and then call this. It can run at any time and as often as needed, since it
// recomputes each visibility from the current state rather than toggling it.
void AvoirsBoissonsScreen::afficher() {
    const QList<AvoirBoissonConsignation> filtrees = _consignationsFiltrees();
    modele_->definir(filtrees);
    const bool large = width() >= kLargeurConsignations;
    disposerFiltres(large);
    // Narrow screens show either the list or the detail. At 650 wide with a selection the list
    // gives way; at 900 both are visible.
    const bool listeVisible = large || !selection_;
    const bool avecListe = listeVisible && !filtrees.isEmpty() && !chargement_;
    // Below 700 the list is cards; a chosen card gives its place to the detail.
    table_->setVisible(large && avecListe);
    cartes_->setVisible(!large && avecListe);
    // The cards are refreshed only while they are shown. Going from wide to narrow passes through
    // here again, so they receive the current list at that moment.
    if (!large && avecListe)
        cartes_->definir(filtrees, selection_ ? std::optional<qint64>(selection_->id) : std::nullopt,
                         horloge_.maintenant());
    // While a read runs the list shows the indicator, then the rows or the empty text.
    attente_->setVisible(listeVisible && chargement_);
    // The empty text needs a finished read and no failure sentence standing in its place; "no
    // consignation" would be misleading when the list simply could not be read.
    vide_->setVisible(listeVisible && !chargement_ && filtrees.isEmpty() && !echec_->masque(liste_.isEmpty()));
    // On a wide screen the panel stays visible without a selection and shows an invitation to
    // choose one.
    detail_->setVisible(large || selection_.has_value());
    detail_->setFixedWidth(large ? 380 : QWIDGETSIZE_MAX);
    // setFixedWidth sets the minimum as well as the maximum. Without this line the narrow panel
    // would demand QWIDGETSIZE_MAX pixels instead of merely being allowed to grow.
    if (!large) detail_->setMinimumWidth(0);
    // In the wide layout the panel keeps its 380 and the list stretches; in the narrow one the
    // panel takes the stretch.
    corpsLarge_->setStretchFactor(detail_, large ? 0 : 1);
    colonneListe_->setVisible(listeVisible);
    retourDetail_->setVisible(!large && selection_.has_value());
    if (!large && selection_) {
        table_->hide();
        cartes_->hide();
        vide_->hide();
        attente_->hide();
    }
    // Highlights the selected row again after the model received its list. The indexes agree
    // because the model holds this same filtered list. A selection hidden by the validity filter
    // finds no row, but its detail stays open.
    if (selection_)
        for (int i = 0; i < filtrees.size(); ++i)
            if (filtrees[i].id == selection_->id) table_->selectRow(i);
    // Counts the filtered consignations, so the footer follows the validity choice too.
    pied_->setText(QStringLiteral("%1 consignation(s) en cours").arg(filtrees.size()));
    construireDetail();
}

void AvoirsBoissonsScreen::construireDetail() {
    // takeAt hands over the layout item but not its widget, so both are released: the item at
    // once, the widget through deleteLater, which waits until control returns to the event loop.
    // Spacers have no widget, hence the test.
    while (QLayoutItem* it = detailContenu_->takeAt(0)) {
        if (it->widget()) it->widget()->deleteLater();
        delete it;
    }
    QWidget* p = detailContenu_->parentWidget();
    if (!selection_) {
        auto* l = etiquetteCb(QStringLiteral("Sélectionnez une consignation"), p);
        l->setAlignment(Qt::AlignCenter);
        apparence::ton(l, apparence::Ton::secondaire);
        detailContenu_->addWidget(l, 1);
        return;
    }
    // A copy, because the write-off button's handler keeps it: the dialog then concerns the
    // consignation shown when the button was built, even if selection_ changes meanwhile.
    const AvoirBoissonConsignation c = *selection_;
    auto* tete = new QWidget(p);
    auto* th = new QHBoxLayout(tete);
    th->setContentsMargins(0, 0, 0, 0);
    th->addWidget(etiquetteCb(c.clientNom, tete, 16, 800), 1);
    auto* badge = etiquetteCb(c.numero(), tete, 12, 700);
    badge->setObjectName(QStringLiteral("badgeNumeroConsignation"));
    badge->setWordWrap(false);
    th->addWidget(badge);
    detailContenu_->addWidget(tete);
    auto* date = etiquetteCb(Formatters::dateHeure(c.createdAt), p, 12);
    apparence::ton(date, apparence::Ton::secondaire);
    detailContenu_->addWidget(date);
    // The agent's name and the note are optional and leave no empty line when missing.
    if (!c.agentNom.isEmpty()) detailContenu_->addWidget(etiquetteCb(QStringLiteral("Créé par ") + c.agentNom, p, 12));
    if (!c.notes.isEmpty()) {
        auto* n = etiquetteCb(c.notes, p, 12);
        apparence::italique(n);
        detailContenu_->addWidget(n);
    }
    detailContenu_->addSpacing(6);
    detailContenu_->addWidget(etiquetteCb(QStringLiteral("Produits (%1)").arg(c.nbProduits()), p, 13, 700));
    // Settled lines are listed too, marked "Complet", so the detail shows the whole deposit and
    // not just what is left. The withdrawal dialog keeps to the unsettled lines.
    for (const AvoirBoisson& l : c.lignes) {
        auto* ligne = new QWidget(p);
        ligne->setObjectName(QStringLiteral("ligneConsignee"));
        ligne->setAttribute(Qt::WA_StyledBackground);
        auto* lv = new QVBoxLayout(ligne);
        lv->setContentsMargins(8, 6, 8, 6);
        lv->setSpacing(2);
        auto* nom = new QHBoxLayout;
        nom->addWidget(etiquetteCb(l.boissonNom, ligne, 13, 600), 1);
        if (l.estSolde()) {
            auto* complet = etiquetteCb(QStringLiteral("Complet"), ligne, 11, 700);
            complet->setWordWrap(false);
            apparence::ton(complet, apparence::Ton::succes);
            nom->addWidget(complet);
        }
        lv->addLayout(nom);
        // For 10 deposited and 4 handed over, the line reads 10, 4 and the rest given by
        // quantiteRestante.
        auto* q = etiquetteCb(QStringLiteral("Consigné : %1  •  Remis : %2  •  Reste : %3")
                                  .arg(texteQuantite(l.quantite), texteQuantite(l.quantiteConsommee),
                                       texteQuantite(l.quantiteRestante())),
                              ligne, 12);
        apparence::ton(q, apparence::Ton::secondaire);
        lv->addWidget(q);
        detailContenu_->addWidget(ligne);
    }
    detailContenu_->addSpacing(8);
    const int restants = c.nbProduitsRestants();
    auto* retrait =
        miseenpage::bouton(restants == 0 ? QStringLiteral("Entièrement remis")
                                         : QStringLiteral("Déconsigner (%1 produit(s) restant(s))").arg(restants),
                           {.nom = QStringLiteral("boutonDeconsigner"), .main = true}, p);
    // With nothing left the button stays as a disabled statement, "Entièrement remis", whereas the
    // exchange button is not created at all.
    retrait->setEnabled(restants > 0);
    retrait->setProperty("variante", QStringLiteral("rempli"));
    connect(retrait, &QPushButton::clicked, this, [this] { _ouvrirDeconsignation(); });
    detailContenu_->addWidget(retrait);
    if (restants > 0) {
        auto* echange = miseenpage::bouton(QStringLiteral("Échanger contre un autre produit"),
                                           {.nom = QStringLiteral("boutonEchangerConsignation"), .main = true}, p);
        connect(echange, &QPushButton::clicked, this, [this] { _ouvrirEchange(); });
        detailContenu_->addWidget(echange);
    }
    // Writing off needs three things at once: something left to hand over, a passed limit date and
    // an administrator's session. _declasserConsignation tests the administrator part again when
    // called.
    if (restants > 0 && c.estExpire(horloge_.maintenant()) && session_.estAdmin()) {
        auto* declasser = miseenpage::bouton(QStringLiteral("Déclasser"),
                                             {.nom = QStringLiteral("boutonDeclasserConsignation"), .main = true}, p);
        declasser->setProperty("variante", QStringLiteral("danger"));
        connect(declasser, &QPushButton::clicked, this, [this, c] { _declasserConsignation(c); });
        detailContenu_->addWidget(declasser);
    }
    // The final stretch keeps the content packed at the top when the panel is taller than it.
    detailContenu_->addStretch(1);
}

// ---------------------------------------------------------------- withdrawal

void AvoirsBoissonsScreen::_ouvrirDeconsignation() {
    // Opens the withdrawal dialog for the selected consignation. The fields start at the full
    // rest, so confirming at once withdraws everything; on confirmation the texts are clamped,
    // recorded in a task, and a ticket is then offered. Without a selection or an unsettled line,
    // nothing opens.
    if (!selection_) return;
    const AvoirBoissonConsignation c = *selection_;
    const QList<AvoirBoisson> offertes = lignesOffertes(c);
    if (offertes.isEmpty()) return;
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 420));
    d->setObjectName(QStringLiteral("dialogDeconsignation"));
    d->definirTitre(icones::bouteille, QStringLiteral("Déconsigner — ") + c.numero());
    d->definirFermableDehors(false);
    d->contenu()->addWidget(etiquetteCb(
        QStringLiteral("Quantité à remettre maintenant (pré-remplie avec le reste — modifiez pour une remise "
                       "partielle) :"),
        d->carte(), 12));
    auto* zone = miseenpage::zoneDefilante(nullptr, d->carte(), Qt::ScrollBarAsNeeded);
    auto* lignes = new QWidget(zone);
    auto* lv = new QVBoxLayout(lignes);
    lv->setContentsMargins(0, 0, 0, 0);
    // Line id to field, shared with the confirm handler, which outlives this function. The
    // QPointer turns null if a field is destroyed, so the handler can test it before reading.
    auto champs = std::make_shared<QHash<qint64, QPointer<QLineEdit>>>();
    for (const AvoirBoisson& l : offertes) {
        auto* rang = new QWidget(lignes);
        auto* h = new QHBoxLayout(rang);
        h->setContentsMargins(0, 4, 0, 4);
        auto* textes = new QVBoxLayout;
        textes->addWidget(etiquetteCb(l.boissonNom, rang, 13, 600));
        auto* reste = etiquetteCb(
            QStringLiteral("Reste : %1 / %2").arg(texteQuantite(l.quantiteRestante()), texteQuantite(l.quantite)), rang,
            11);
        apparence::ton(reste, apparence::Ton::secondaire);
        textes->addWidget(reste);
        h->addLayout(textes, 1);
        auto* champ = new QLineEdit(consignations::texteSaisie(l.quantiteRestante()), rang);
        champ->setObjectName(QStringLiteral("quantiteDeconsignation"));
        champ->setAlignment(Qt::AlignCenter);
        champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        champ->setFixedWidth(90);
        h->addWidget(champ);
        champs->insert(l.id, champ);
        lv->addWidget(rang);
    }
    zone->setWidget(lignes);
    // Beyond this height the lines scroll, which keeps the buttons within reach for a long
    // consignation.
    zone->setMaximumHeight(320);
    d->contenu()->addWidget(zone);
    auto* annuler = miseenpage::bouton(QStringLiteral("Annuler"),
                                       {.nom = QStringLiteral("annulerDeconsignation"), .main = true}, d->carte());
    auto* confirmer = miseenpage::bouton(QStringLiteral("Confirmer la déconsignation"),
                                         {.nom = QStringLiteral("confirmerDeconsignation"), .main = true}, d->carte());
    confirmer->setProperty("variante", QStringLiteral("rempli"));
    d->ajouterAction(annuler);
    d->ajouterAction(confirmer);
    // Guarded pointer: the dialog may already be gone when a handler runs, and it then reads as
    // null instead of dangling.
    QPointer<DialogueSuperpose> garde(d);
    connect(annuler, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer();
    });
    connect(confirmer, &QPushButton::clicked, this, [this, garde, champs, c] {
        // The texts are copied before the dialog closes, since its fields belong to it and may go
        // with it. What follows works on these copies.
        QHash<qint64, QString> textes;
        for (auto it = champs->cbegin(); it != champs->cend(); ++it)
            if (it.value()) textes.insert(it.key(), it.value()->text());
        if (garde) garde->fermer();
        // Clamped against the consignation as it was when the dialog opened, the same rests the
        // user saw. Typing 8 where 5 are left therefore records 5.
        const QuantitesParLigne quantites = quantitesRetrait(c, textes);
        // If every quantity comes out as zero, the dialog has closed and nothing is recorded.
        if (quantites.isEmpty()) return;
        DatabaseService* db = &db_;
        const SessionUtilisateur* s = &session_;
        const Horloge* h = &horloge_;
        tache::lancer(
            this, [db, s, h, quantites] { return AvoirsBoissonsService(*db, *s, *h).deconsignerLignes(quantites); },
            [this](tache::Issue<std::optional<qint64>> r) {
                // Two failures share this branch: the task itself failed, or it ran and returned
                // no identifier. In both cases there is no withdrawal to refresh or print.
                if (!r.ok() || !*r)
                    return void(BarreMessage::erreur(
                        this,
                        tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement de la déconsignation"))));
                BarreMessage::succes(this, QStringLiteral("Déconsignation enregistrée"));
                // The detail is refreshed without waiting for the ticket question, so the new
                // rests appear even if the user ignores it.
                _rafraichirSelection();
                // The identifier returned by the service; ticketRetrait uses it to read the stored
                // ticket back.
                const qint64 numero = **r;
                avoirsboissons::questionTicket(this, QStringLiteral("Déconsignation enregistrée"),
                                               [this, numero](const QString& choix) { ticketRetrait(choix, numero); });
            });
    });
    d->ouvrir();
}

// ---------------------------------------------------------------- exchange and write-off

void AvoirsBoissonsScreen::_ouvrirEchange() {
    // The dialog records the exchange itself and calls back with the result, or with nothing when
    // it was closed. Only a recorded exchange leads to the message, the refresh and the ticket
    // question.
    if (!selection_) return;
    const AvoirBoissonConsignation c = *selection_;
    EchangeAvoirBoissonDialog::show(this, c, db_, session_, horloge_, [this](const std::optional<EchangeResultat>& e) {
        if (!e) return;
        BarreMessage::succes(this, QStringLiteral("Échange enregistré"));
        _rafraichirSelection();
        // Only the id is kept for the ticket: ticketEchange reads the exchange back from storage
        // rather than printing the dialog's result.
        avoirsboissons::questionTicket(this, QStringLiteral("Échange enregistré"),
                                       [this, id = e->id](const QString& choix) { ticketEchange(choix, id); });
    });
}

void AvoirsBoissonsScreen::_declasserConsignation(const AvoirBoissonConsignation& c) {
    // Repeats the condition under which the button was shown, so the dialog does not open for
    // another user whichever way this method is reached.
    if (!session_.estAdmin()) return;
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 420));
    d->setObjectName(QStringLiteral("dialogDeclasserConsignation"));
    d->definirTitre(icones::interdit, QStringLiteral("Déclasser — ") + c.clientNom, RoleCouleur::erreur);
    d->contenu()->addWidget(etiquetteCb(
        QStringLiteral("Cette consignation sortira définitivement de la liste des consignations en cours et "
                       "basculera dans \"Consignations déclassées\". Action irréversible."),
        d->carte(), 12));
    d->contenu()->addWidget(etiquetteCb(QStringLiteral("Motif *"), d->carte(), 12, 600));
    auto* motif = new QPlainTextEdit(d->carte());
    motif->setObjectName(QStringLiteral("motifDeclassement"));
    motif->setFixedHeight(56);
    d->contenu()->addWidget(motif);
    auto* annuler = miseenpage::bouton(QStringLiteral("Annuler"),
                                       {.nom = QStringLiteral("annulerDeclassement"), .main = true}, d->carte());
    auto* declasser = miseenpage::bouton(QStringLiteral("Déclasser"),
                                         {.nom = QStringLiteral("confirmerDeclassement"), .main = true}, d->carte());
    declasser->setProperty("variante", QStringLiteral("danger"));
    d->ajouterAction(annuler);
    d->ajouterAction(declasser);
    QPointer<DialogueSuperpose> garde(d);
    connect(annuler, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer();
    });
    connect(declasser, &QPushButton::clicked, this, [this, garde, motif, c] {
        // Trimmed before the test, so a reason made of spaces counts as empty. The dialog then
        // stays open and nothing is sent.
        const QString m = motif->toPlainText().trimmed();
        if (m.isEmpty()) return;
        // The reason was copied above, because the text field belongs to the dialog being closed
        // here.
        if (garde) garde->fermer();
        DatabaseService* db = &db_;
        const SessionUtilisateur* s = &session_;
        const qint64 id = c.id;
        const Horloge* h = &horloge_;
        tache::lancer(
            this, [db, s, h, id, m] { return AvoirsBoissonsService(*db, *s, *h).declasserConsignation(id, m); },
            [this, id](tache::Issue<bool> r) {
                // A result of false is treated like a failed task: the list stays as it was and an
                // error is shown.
                if (!r.ok() || !*r)
                    return void(BarreMessage::erreur(
                        this, tache::texteEchec(r, QStringLiteral("Erreur lors du déclassement"))));
                BarreMessage::succes(this, QStringLiteral("Consignation déclassée"));
                // The consignation is taken out of the held list directly, with no new read. The
                // selection is cleared only if it still points to this one, as the user may have
                // chosen another while the task ran.
                liste_.removeIf([id](const AvoirBoissonConsignation& x) { return x.id == id; });
                if (selection_ && selection_->id == id) selection_.reset();
                afficher();
            });
    });
    d->ouvrir();
    // After opening, so that the mandatory reason can be typed straight away.
    motif->setFocus();
}

// ---------------------------------------------------------------- tickets

void avoirsboissons::questionTicket(QWidget* ecran, const QString& message, std::function<void(const QString&)> suite) {
    // "Ignorer" is the question's own close button: it answers nothing.
    choixImpression(ecran, QStringLiteral("choixImpressionConsignation"), message,
                    QStringLiteral("Voulez-vous imprimer le ticket ?"), 420,
                    {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
                     {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
                    std::move(suite), QStringLiteral("Ignorer"), icones::bouteille);
}

namespace {

// The shop and the post's ticket settings with the stored record of the ticket.
template <class T>
struct TicketLuCb {
    ConfigCave boutique;
    TicketPrinterConfig config;
    // Empty after the first read, which brings only the settings; the second one fills it before
    // the continuation is called.
    std::optional<T> document;
};

// Reads them off the interface thread, then `suite` on it; a record that is gone or cannot be read back
// prints nothing and says so in `introuvable` (what was recorded stays recorded).
template <class T>
void avecTicketLuCb(QWidget* ecran, DatabaseService& db, ImprimanteTicket& imprimante,
                    std::function<std::optional<T>()> lecture, const QString& introuvable,
                    std::function<void(const TicketLuCb<T>&)> suite) {
    // Two tasks in a row: shop and printer settings first, then the ticket's record. The
    // references become pointers so the task captures addresses, which means the database and
    // printer must still exist when it runs.
    DatabaseService* d = &db;
    ImprimanteTicket* i = &imprimante;
    tache::lancer(
        ecran,
        [d, i] {
            return TicketLuCb<T>{ParametresLecture(*d).getConfig(), i->config(), std::nullopt};
        },
        [ecran, lecture, introuvable, suite](tache::Issue<TicketLuCb<T>> r) {
            // Without the settings neither a preview nor a print can be made, so the record is not
            // even read.
            if (!r.ok()) return void(BarreMessage::echec(ecran, r, textesechec::kReglagesImpression));
            // The record apart, so that its failure is told as the ticket's, not the settings'.
            tache::lancer(ecran, lecture,
                          [ecran, lu = std::move(*r), introuvable, suite](tache::Issue<std::optional<T>> doc) mutable {
                              // A read that failed and a read that found no record are told apart:
                              // the first is reported along with its failure, the second with the
                              // sentence alone.
                              if (!doc.ok()) return void(BarreMessage::echec(ecran, doc, introuvable));
                              if (!doc->has_value()) return void(BarreMessage::erreur(ecran, introuvable));
                              lu.document = std::move(*doc);
                              // Reached only with a document present, which is why the callers may
                              // dereference it without a test.
                              suite(lu);
                          });
        });
}

}  // namespace

// Reads the recorded withdrawal back, then previews or prints it according to the key chosen in
// questionTicket. Any key other than "apercu" leads to printing, so a new choice there needs its
// own branch here.
void AvoirsBoissonsScreen::ticketRetrait(const QString& choix, qint64 numero) {
    DatabaseService* db = &db_;
    const SessionUtilisateur* s = &session_;
    const Horloge* h = &horloge_;
    avecTicketLuCb<DeconsignationReimpression>(
        this, db_, imprimante_,
        [db, s, h, numero] { return AvoirsBoissonsService(*db, *s, *h).lireTicketDeconsignation(numero); },
        QStringLiteral("Déconsignation enregistrée, mais son ticket n'a pas pu être relu : réimprimez-le depuis la "
                       "file d'impression."),
        [this, choix, numero](const TicketLuCb<DeconsignationReimpression>& r) {
            const TicketPrinterConfig& t = r.config;
            // The ticket of the withdrawal just made names who is signed in here.
            DeconsignationReimpression d = *r.document;
            // Changes the local copy alone; the record as read keeps its own name.
            d.agentNom = session_.login();
            if (choix == u"apercu")
                return void(avoir_boisson_ticket_pdf::apercuDeconsignationTicket(
                    this, d, r.boutique, t.formatPapier, t.piedTicket, t.pdfPolice, t.pdfMargeHautMm, t.pdfMargeMm,
                    t.pdfTaille));
            // The amount passed along with the print request is the sum of price times quantity: 2
            // at 500 and 3 at 300 give 1900.
            Montant total;
            for (const LigneDeconsignation& l : d.lignes) total += l.prixUnitaire * l.quantite;
            imprimerOuRelayer(this, db_, session_, imprimante_,
                              {QStringLiteral("deconsignation"), numero, d.clientNom, total},
                              DocumentTicket(d, r.boutique));
        });
}

// Same path as ticketRetrait, for an exchange: the record is read back by id and then previewed or
// printed, with the signed-in user's name on it.
void AvoirsBoissonsScreen::ticketEchange(const QString& choix, qint64 id) {
    DatabaseService* db = &db_;
    const SessionUtilisateur* s = &session_;
    const Horloge* h = &horloge_;
    avecTicketLuCb<EchangeBoissonReimpression>(
        this, db_, imprimante_,
        [db, s, h, id] { return AvoirsBoissonsService(*db, *s, *h).getEchangePourReimpression(id); },
        QStringLiteral("Échange enregistré, mais son ticket n'a pas pu être relu : réimprimez-le depuis la file "
                       "d'impression."),
        [this, choix, id](const TicketLuCb<EchangeBoissonReimpression>& r) {
            const TicketPrinterConfig& p = r.config;
            EchangeBoissonReimpression t = *r.document;
            t.agentNom = session_.login();
            if (choix == u"apercu")
                return void(avoir_boisson_ticket_pdf::apercuEchangeTicket(this, t, r.boutique, p.formatPapier,
                                                                          p.piedTicket, p.pdfPolice, p.pdfMargeHautMm,
                                                                          p.pdfMargeMm, p.pdfTaille));
            // Only the received products count towards this amount; those given back are left out.
            // Receiving 2 at 600 gives 1200, whatever was handed in.
            Montant valeur;
            for (const LigneEchange& l : t.lignesRecues) valeur += l.prixUnitaire * l.quantite;
            imprimerOuRelayer(this, db_, session_, imprimante_,
                              {QStringLiteral("echange_boisson"), id, t.clientNom, valeur},
                              DocumentTicket(t, r.boutique));
        });
}

// ---------------------------------------------------------------- history dialogs

void AvoirsBoissonsScreen::_ouvrirHistorique() {
    // The last argument picks the list: false for settled consignations, true for written-off
    // ones. One dialog serves both, and the flag decides its title, model genre, search field and
    // service call.
    DialogConsignationsHistorique::ouvrir(this, db_, session_, horloge_, false);
}

void AvoirsBoissonsScreen::_ouvrirDeclassees() {
    DialogConsignationsHistorique::ouvrir(this, db_, session_, horloge_, true);
}

namespace {

// The parts of one history dialog, built section by section and shared by its reactions.
struct PiecesHistorique {
    DialogueSuperpose* d = nullptr;
    bool declassees = false;
    bool etroit = false;
    // Stays null in the written-off dialog, which has no search; users of this field test it
    // first.
    QLineEdit* recherche = nullptr;
    QPushButton* actualiser = nullptr;
    // Holds the list for both presentations: the cards are filled from it, and the selected row is
    // looked up in it.
    ConsignationsModel* modele = nullptr;
    QTableView* table = nullptr;
    CartesConsignations* cartes = nullptr;
    QWidget* panneau = nullptr;
    QVBoxLayout* pv = nullptr;
    QScrollArea* zoneDetail = nullptr;
    QLabel* vide = nullptr;
    QWidget* attente = nullptr;
    // A failed read: the rows stay, the sentence above them; « Réessayer » runs the dialog's read.
    listeperiode::EchecLecture* echec = nullptr;
    // Filled at the end of ouvrir. The failure widget is built before the read function exists, so
    // both share this holder and the widget finds the function once it is set.
    std::shared_ptr<std::function<void()>> relire = std::make_shared<std::function<void()>>();
    QStackedWidget* pile = nullptr;
    // Stays null in the wide layout, where list and detail are visible together and there is
    // nothing to go back from.
    QToolButton* retour = nullptr;
};

void construireBarreHistorique(PiecesHistorique& p) {
    auto* barre = new QHBoxLayout;
    // Written-off consignations are read whole, without text or period, so the search field is
    // built for the settled ones only.
    if (!p.declassees) {
        p.recherche = new QLineEdit(p.d->carte());
        p.recherche->setObjectName(QStringLiteral("rechercheSoldees"));
        p.recherche->setPlaceholderText(QStringLiteral("Client ou N° consignation…"));
        p.recherche->addAction(icones::icone(icones::loupe, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
        p.recherche->setFixedWidth(220);
        barre->addWidget(p.recherche);
    }
    barre->addStretch(1);
    p.actualiser = miseenpage::bouton(QStringLiteral("Actualiser"),
                                      {.nom = QStringLiteral("actualiserHistorique"), .main = true}, p.d->carte());
    p.actualiser->setIcon(icones::icone(icones::actualiser, RoleCouleur::texteSecondaire));
    barre->addWidget(p.actualiser);
    p.d->contenu()->addLayout(barre);
}

void construireListeHistorique(PiecesHistorique& p, const Horloge& horloge) {
    // Parented to the dialog, so the model lives as long as the table and the handlers that use
    // it.
    p.modele = new ConsignationsModel(
        p.declassees ? ConsignationsModel::Genre::declassees : ConsignationsModel::Genre::soldees, horloge, p.d);
    p.table = new QTableView(p.d->carte());
    p.table->setObjectName(QStringLiteral("listeHistoriqueConsignations"));
    p.table->setProperty("declassees", p.declassees);
    p.table->setModel(p.modele);
    p.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    p.table->setSelectionMode(QAbstractItemView::SingleSelection);
    p.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p.table->setAlternatingRowColors(true);
    p.table->verticalHeader()->hide();
    p.table->setTextElideMode(Qt::ElideRight);
    p.table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Here the client's name is in the third column, which is therefore the one that stretches,
    // unlike the main screen's table.
    p.table->horizontalHeader()->setSectionResizeMode(ConsignationsModel::troisieme, QHeaderView::Stretch);
    // Table and cards are both created whatever the width; construirePileHistorique places one and
    // hides the other. Handlers can thus refer to either without a null test.
    p.cartes = new CartesConsignations(
        p.declassees ? CartesConsignations::Genre::declassees : CartesConsignations::Genre::soldees, p.d->carte());
    p.panneau = new QWidget;
    p.panneau->setObjectName(QStringLiteral("detailHistoriqueConsignations"));
    p.pv = new QVBoxLayout(p.panneau);
    p.pv->setContentsMargins(10, 4, 10, 4);
    p.zoneDetail = miseenpage::zoneDefilante(p.panneau, p.d->carte(), Qt::ScrollBarAsNeeded);
    p.vide = etiquetteCb(p.declassees ? QStringLiteral("Aucune consignation déclassée")
                                      : QStringLiteral("Aucune consignation soldée sur cette période"),
                         p.d->carte(), 12);
    p.vide->setObjectName(QStringLiteral("videHistorique"));
    p.vide->setAlignment(Qt::AlignCenter);
    apparence::ton(p.vide, apparence::Ton::secondaire);
    p.echec = new listeperiode::EchecLecture(
        p.d->carte(),
        p.declassees ? QStringLiteral("les consignations déclassées") : QStringLiteral("les consignations soldées"),
        [relire = p.relire] {
            // The holder is empty until ouvrir has stored the read function; the test prevents a
            // call on an empty std::function, which would throw.
            if (*relire) (*relire)();
        });
    p.attente = new QWidget(p.d->carte());
    p.attente->setObjectName(QStringLiteral("chargementHistorique"));
    auto* va = new QVBoxLayout(p.attente);
    va->addStretch(1);
    va->addWidget(new Indicateur(RoleCouleur::accent, 32, p.attente), 0, Qt::AlignHCenter);
    va->addStretch(1);
}

// Lays the prepared parts out. Wide, a single page holds the list and a detail 300 wide. Narrow,
// page 0 is the list and page 1 the detail under a back arrow; montrerHistorique relies on these
// two indexes.
void construirePileHistorique(PiecesHistorique& p) {
    p.pile = new QStackedWidget(p.d->carte());
    p.pile->setObjectName(QStringLiteral("pileHistorique"));
    p.pile->setMinimumHeight(380);
    auto* pageListe = new QWidget(p.pile);
    auto* pl = new QHBoxLayout(pageListe);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(10);
    auto* colonne = new QVBoxLayout;
    // The failure sentence has no stretch and stays above the rows, while the list, the empty text
    // and the indicator share the space below and are shown in turn by chargerHistorique.
    colonne->addWidget(p.echec, 0, Qt::AlignTop);
    colonne->addWidget(p.etroit ? static_cast<QWidget*>(p.cartes) : p.table, 1);
    colonne->addWidget(p.vide, 1);
    colonne->addWidget(p.attente, 1);
    pl->addLayout(colonne, 1);
    (p.etroit ? static_cast<QWidget*>(p.table) : p.cartes)->hide();
    p.pile->addWidget(pageListe);
    if (p.etroit) {
        auto* pageDetail = new QWidget(p.pile);
        auto* dv = new QVBoxLayout(pageDetail);
        dv->setContentsMargins(0, 0, 0, 0);
        auto* tete = new QWidget(pageDetail);
        auto* th = new QHBoxLayout(tete);
        th->setContentsMargins(0, 0, 0, 0);
        p.retour = new QToolButton(tete);
        p.retour->setObjectName(QStringLiteral("retourHistorique"));
        p.retour->setIcon(icones::icone(icones::chevronGauche, RoleCouleur::texteSecondaire));
        th->addWidget(p.retour);
        auto* titre = etiquetteCb(QStringLiteral("DÉTAIL"), tete, 13, 700);
        if (p.declassees) apparence::ton(titre, apparence::Ton::erreur);
        th->addWidget(titre, 1);
        dv->addWidget(tete);
        dv->addWidget(p.zoneDetail, 1);
        p.pile->addWidget(pageDetail);
    } else {
        p.zoneDetail->setFixedWidth(300);
        pl->addWidget(p.zoneDetail);
    }
    p.d->contenu()->addWidget(p.pile, 1);
}

void construireFermerHistorique(const PiecesHistorique& p) {
    DialogueSuperpose* d = p.d;
    auto* fermer = miseenpage::bouton(QStringLiteral("Fermer"),
                                      {.nom = QStringLiteral("fermerHistorique"), .main = true}, d->carte());
    d->ajouterAction(fermer);
    // The guarded pointer makes the click harmless if the dialog has already been destroyed.
    QPointer<DialogueSuperpose> garde(d);
    QObject::connect(fermer, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer();
    });
}

// Shows one consignation's detail (or the invitation to choose one) and marks its row.
auto montrerHistorique(const PiecesHistorique& p, std::shared_ptr<std::optional<qint64>> selection) {
    // The pointers are copied one by one because the structure is a local of ouvrir and is gone
    // once that returns. The selection is shared instead, so that this function and the read see
    // the same value.
    return [panneau = p.panneau, pv = p.pv, pile = p.pile, table = p.table, modele = p.modele, selection,
            declassees = p.declassees, etroit = p.etroit](const std::optional<AvoirBoissonConsignation>& c) {
        *selection = c ? std::optional<qint64>(c->id) : std::nullopt;
        // The previous detail is removed first; each call rebuilds the panel from scratch.
        miseenpage::vider(pv);
        if (c) {
            pv->addWidget(detailConsignationHistorique(*c, declassees, panneau));
        } else {
            auto* l = etiquetteCb(QStringLiteral("Sélectionnez une consignation"), panneau, 12);
            l->setAlignment(Qt::AlignCenter);
            apparence::ton(l, apparence::Ton::secondaire);
            pv->addWidget(l, 1);
            // Without a choice the row highlight must go as well, or the table would still mark a
            // consignation whose detail has closed.
            table->clearSelection();
        }
        // Only the narrow layout has a second page to switch to; in the wide one the detail is
        // beside the list already.
        if (etroit) pile->setCurrentIndex(c ? 1 : 0);
        // Searches by id rather than by position, since a reload may have moved the row.
        if (c)
            for (int i = 0; i < modele->rowCount(); ++i)
                if (modele->liste().at(i).id == c->id) table->selectRow(i);
    };
}

// Rows, cards and the back arrow all end in the same function, so the shared selection, the detail
// and the page shown cannot drift apart.
template <typename Montrer>
void brancherSelectionHistorique(const PiecesHistorique& p, const Montrer& montrer) {
    DialogueSuperpose* d = p.d;
    if (p.retour) QObject::connect(p.retour, &QToolButton::clicked, d, [montrer] { montrer(std::nullopt); });
    QObject::connect(p.table, &QTableView::clicked, d, [modele = p.modele, montrer](const QModelIndex& i) {
        // The list is read at the moment of the click, so the row matches the latest load rather
        // than the one in place when the signal was connected.
        if (i.isValid()) montrer(modele->liste().at(i.row()));
    });
    QObject::connect(p.cartes, &CartesConsignations::choisie, d, montrer);
}

// Reads the list again, keeping the chosen consignation while the list still holds it.
template <typename Montrer>
auto chargerHistorique(const PiecesHistorique& p, DatabaseService& db, const SessionUtilisateur& session,
                       const Horloge& horloge, const Montrer& montrer,
                       std::shared_ptr<std::optional<qint64>> selection) {
    DatabaseService* base = &db;
    const SessionUtilisateur* s = &session;
    const Horloge* h = &horloge;
    // Fixed once, when the dialog is prepared: every reload covers the same period. Opened on 10
    // May 2025, it covers 10 May 2024 to 10 May 2025.
    const QDateTime fin = horloge.maintenant();
    const QDate debut = ilYAUnAn(fin).date();
    return [d = p.d, base, s, h, modele = p.modele, table = p.table, cartes = p.cartes, vide = p.vide,
            attente = p.attente, echec = p.echec, recherche = p.recherche, declassees = p.declassees, debut, fin,
            montrer, selection, etroit = p.etroit] {
        // Read on the interface thread and copied into the task; the written-off dialog has no
        // field and uses an empty text.
        const QString texte = recherche ? recherche->text() : QString();
        // Until the answer the list shows the indicator, neither the last rows nor the empty text.
        (etroit ? static_cast<QWidget*>(cartes) : table)->hide();
        vide->hide();
        attente->show();
        tache::lancer(
            d,
            [base, s, h, declassees, texte, debut, fin] {
                // The service is created inside the task from the captured pointers, so it is used
                // on that thread alone. Text and period apply to the settled list only.
                AvoirsBoissonsService svc(*base, *s, *h);
                return declassees ? svc.getConsignationsDeclassees()
                                  : svc.getConsignationsSoldees(texte, debut, fin.date());
            },
            [h, modele, table, cartes, vide, attente, echec, montrer, selection,
             etroit](tache::Issue<QList<AvoirBoissonConsignation>> r) {
                attente->hide();
                // A failed read keeps the rows shown; with none, the sentence alone.
                if (echec->lu(r)) modele->definir(*r);
                // Tested on the model rather than on the answer, so that after a failure the rows
                // kept from an earlier read are still counted and shown.
                const bool vides = modele->rowCount() == 0;
                (etroit ? static_cast<QWidget*>(cartes) : table)->setVisible(!vides);
                // The empty text requires a successful read; after a failure with no rows, the
                // failure sentence stands alone.
                vide->setVisible(vides && !echec->enEchec());
                // Takes the newly read copy of the selected consignation, so its detail is
                // refreshed too. If the list no longer holds it, this stays empty, and montrer
                // clears the selection and, when narrow, returns to the list page.
                std::optional<AvoirBoissonConsignation> gardee;
                for (const AvoirBoissonConsignation& c : modele->liste())
                    if (*selection && c.id == **selection) gardee = c;
                if (etroit) cartes->definir(modele->liste(), *selection, h->maintenant());
                montrer(gardee);
            });
    };
}

template <typename Charger>
void brancherChargementHistorique(const PiecesHistorique& p, const Charger& charger) {
    DialogueSuperpose* d = p.d;
    // The button, the search delay and Enter share the same read function, which picks up the
    // current text at each call.
    QObject::connect(p.actualiser, &QPushButton::clicked, d, charger);
    if (p.recherche) {
        // Same delay as on the main screen: each keystroke restarts it, so a read starts 400 ms
        // after the last one. It belongs to the dialog and stops with it.
        auto* minuterie = new QTimer(d);
        minuterie->setSingleShot(true);
        minuterie->setInterval(400);
        QObject::connect(minuterie, &QTimer::timeout, d, charger);
        // start has an overload taking an interval, so qOverload<> picks the one without
        // arguments, which keeps the 400 ms.
        QObject::connect(p.recherche, &QLineEdit::textChanged, minuterie, qOverload<>(&QTimer::start));
        QObject::connect(p.recherche, &QLineEdit::returnPressed, d, charger);
    }
}

}  // namespace

// Builds the dialog in dependent steps: bar, list parts, their layout, then the reactions. The
// layout step uses widgets created by the list step, and the reactions need them all, so this
// order must be kept.
void DialogConsignationsHistorique::ouvrir(QWidget* contexte, DatabaseService& db, const SessionUtilisateur& session,
                                           const Horloge& horloge, bool declassees) {
    const int largeur = responsiveDialogWidth(contexte, 820);
    // Below 600 the list is cards and the chosen one's detail takes their place.
    const bool etroit = largeur < 600;
    auto* d = new DialogueSuperpose(contexte, largeur);
    d->setObjectName(declassees ? QStringLiteral("dialogConsignationsDeclassees")
                                : QStringLiteral("dialogConsignationsSoldees"));
    d->definirFermableDehors(false);
    if (declassees)
        d->definirTitre(icones::interdit, QStringLiteral("Consignations déclassées"), RoleCouleur::erreur);
    else
        d->definirTitre(icones::horlogeRetour, QStringLiteral("Consignations soldées"));
    PiecesHistorique p{.d = d, .declassees = declassees, .etroit = etroit};
    construireBarreHistorique(p);
    construireListeHistorique(p, horloge);
    construirePileHistorique(p);
    construireFermerHistorique(p);

    // The selection lives with the dialog: a reload keeps it while the list still holds it.
    auto selection = std::make_shared<std::optional<qint64>>();
    // Created before the read function, which calls it with the kept consignation after each
    // answer.
    const auto montrer = montrerHistorique(p, selection);
    // Puts the invitation to choose in the detail panel before anything is loaded.
    montrer(std::nullopt);
    brancherSelectionHistorique(p, montrer);
    const auto charger = chargerHistorique(p, db, session, horloge, montrer, selection);
    *p.relire = charger;
    brancherChargementHistorique(p, charger);
    d->ouvrir();
    // The first read starts once the dialog is open, with the indicator in place of the list until
    // the answer arrives.
    charger();
}

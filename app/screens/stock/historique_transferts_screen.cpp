/*
 * Shows the transfers of a period page by page, with the lines of the chosen one, and lets it be
 * cancelled. Filter changes go through _charger, which returns to page 1, while paging calls
 * _chargerPage directly. The reply updates transferts_, total_ and pageLue_, and afficher then
 * redraws the widgets from those fields. A click on a row runs _chargerDetail, whose reply
 * refreshes only the detail card. Below 700 pixels the table becomes one column of cards, and list
 * and detail take turns on screen.
 */
#include "screens/stock/historique_transferts_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/stock/operations_stock_widgets.h"
#include "screens/stock/transfert_magasin_etat.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ht = historiquetransferts;
using operationsstock::etiquette;

namespace {

// Day first with a 24-hour clock, for example "05/03/2024 14:30".
QString quandTransfert(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy HH:mm")); }

}  // namespace

// --- Models

void TransfertsModel::definir(const QList<Transfert>& t, bool cartes) {
    // cartes_ decides the column count, so it is handed to remplacer as a step of the replacement
    // instead of being set beforehand. Views must not see the number of columns change outside a
    // model reset.
    remplacer(t, std::nullopt, [&] { cartes_ = cartes; });
}
// One column in card mode, five otherwise, and none under a valid parent because the table has no
// child rows.
int TransfertsModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : cartes_ ? 1 : 5; }
// In card mode the single section 0 must map to carte, not to date. Otherwise the section number
// is cast, so the enum order has to remain the order of the columns on screen.
TransfertsModel::Colonne TransfertsModel::colonne(int section) const {
    return cartes_ ? Colonne::carte : Colonne(section);
}

QVariant TransfertsModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1 and is stopped here, before at() would be called out of range.
    if (index.row() < 0 || index.row() >= lignes().size()) return {};
    const Transfert& t = lignes().at(index.row());
    const Colonne c = colonne(index.column());
    // Alignment is answered before the DisplayRole filter below, which returns nothing for the
    // remaining roles.
    if (role == Qt::TextAlignmentRole)
        return c == Colonne::nbArticles || c == Colonne::quantite ? QVariant(Qt::AlignCenter)
                                                                  : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // Exposes the transfer's id on each cell, independent of the column and of the card mode.
    if (role == Qt::UserRole) return t.id;
    if (role != Qt::DisplayRole) return {};
    switch (c) {
        case Colonne::date:
            return quandTransfert(t.createdAt);
        case Colonne::operation:
            return QStringLiteral("Transfert %1").arg(t.id);
        case Colonne::nbArticles:
            return t.nbProduits;
        case Colonne::agent:
            // A missing name and an empty one both show a dash. The dereference is reached only
            // when the name is present and not empty.
            return t.agentNom.value_or(QString()).isEmpty() ? QStringLiteral("—") : *t.agentNom;
        case Colonne::quantite:
            return texteQuantite(t.totalQuantite);
        case Colonne::carte:
            // The card is three lines of text: number and date, agent, summary. The first arg
            // fills %1 with the id, and the second fills %2 to %4 in a single pass, so a "%"
            // sequence inside an agent's name is not taken for a placeholder.
            return QStringLiteral("Transfert %1 · %2\n%3\n%4")
                .arg(t.id)
                .arg(quandTransfert(t.createdAt),
                     t.agentNom.value_or(QString()).isEmpty() ? QStringLiteral("—") : *t.agentNom, ht::resumeCarte(t));
    }
    return {};
}

// Goes through colonne as data does, so the heading follows the mode: section 0 reads "Date" in
// the table and "Transferts" above the cards.
QVariant TransfertsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (colonne(section)) {
        case Colonne::date:
            return QStringLiteral("Date");
        case Colonne::operation:
            return QStringLiteral("Opération");
        case Colonne::nbArticles:
            return QStringLiteral("Nb art.");
        case Colonne::agent:
            return QStringLiteral("Agent");
        case Colonne::quantite:
            return QStringLiteral("Qté totale");
        case Colonne::carte:
            return QStringLiteral("Transferts");
    }
    return {};
}

// The five headings are listed in the order of the cases in data: product, quantity, stock before,
// stock after, unit price. Adding a column means changing the enum, this list and data together.
LignesTransfertModel::LignesTransfertModel(QObject* parent)
    : ModeleOperation({QStringLiteral("Produit"), QStringLiteral("Qté"), QStringLiteral("Av."), QStringLiteral("Ap."),
                       QStringLiteral("P.U.")},
                      parent) {}

QVariant LignesTransfertModel::data(const QModelIndex& index, int role) const {
    // ligne gives a null pointer when the index has no row, and the cell then stays empty.
    const TransfertLigne* lue = ligne(index);
    if (!lue) return {};
    const TransfertLigne& l = *lue;
    const Colonne c = Colonne(index.column());
    if (role == Qt::TextAlignmentRole)
        return c == Colonne::produit ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                     : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (c) {
        case Colonne::produit:
            return l.nomProduit;
        case Colonne::quantite:
            return texteQuantite(l.quantite);
        case Colonne::avant:
            return texteQuantite(l.stockAvant);
        case Colonne::apres:
            return texteQuantite(l.stockApres);
        case Colonne::prix:
            // A missing price shows a dash, while a price of zero is still formatted as a number.
            return l.prixUnitaire ? Formatters::nombre(*l.prixUnitaire) : QStringLiteral("—");
    }
    return {};
}

// --- Screen

HistoriqueTransfertsScreen::HistoriqueTransfertsScreen(DatabaseService* db, const SessionShell* session,
                                                       const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), session_(session), horloge_(horloge) {
    setObjectName(QStringLiteral("HistoriqueTransfertsScreen"));
    // The default period runs from the first of the current month to today: opened on 17 March, it
    // covers 1 to 17 March. It must be set before construire, which passes both days to the period
    // bar.
    const QDate aujourdhui = horloge_.aujourdhui();
    debut_ = QDate(aujourdhui.year(), aujourdhui.month(), 1);
    fin_ = aujourdhui;
    // Without a database service_ stays empty, and reads and cancellations have to test it before
    // use.
    if (db_) service_.emplace(*db_, session_);
    construire();
    // The first read waits for the event loop, so the constructor finishes first. Passing this as
    // context drops the call if the screen is destroyed before then.
    QTimer::singleShot(0, this, [this] { _charger(); });
}

// Builds from top to bottom. disposer and afficher come last because they use widgets created by
// the steps before them, such as the table, the detail card and the pager.
void HistoriqueTransfertsScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    construireTitre(v);

    auto* corps = new QWidget(this);
    auto* c = new QVBoxLayout(corps);
    c->setContentsMargins(16, 10, 16, 10);
    c->setSpacing(10);
    v->addWidget(corps, 1);

    construireFiltres(corps, c);
    auto* centre = new QHBoxLayout();
    centre->setSpacing(12);
    construireListe(corps, centre);
    construireDetail(corps, centre);
    c->addLayout(centre, 1);
    construirePied(corps, c);
    // Sets etroit_ before the first afficher, which passes it to the model to choose between table
    // and cards.
    disposer();
    afficher();
}

void HistoriqueTransfertsScreen::construireTitre(QVBoxLayout* v) {
    const BarreTitre bt = barreTitre(this, icones::flechesCote, QStringLiteral("Historique des transferts"));
    retour_ = new QToolButton(bt.barre);
    retour_->setObjectName(QStringLiteral("retourListe"));
    retour_->setAutoRaise(true);
    retour_->setIcon(icones::icone(icones::chevronGauche, [] { return AppTheme::courant().barreTitreTexte; }));
    retour_->hide();
    // Going back only drops the choice and its lines. afficher then brings the list back from the
    // rows in memory, with no new read.
    connect(retour_, &QToolButton::clicked, this, [this] {
        choisi_.reset();
        lignes_.clear();
        afficher();
    });
    bt.disposition->insertWidget(0, retour_);
    auto* actualiser = new QToolButton(bt.barre);
    actualiser->setObjectName(QStringLiteral("actualiserTransferts"));
    actualiser->setAutoRaise(true);
    actualiser->setToolTip(QStringLiteral("Actualiser"));
    actualiser->setIcon(icones::icone(icones::actualiser, [] { return AppTheme::courant().barreTitreTexte; }));
    connect(actualiser, &QToolButton::clicked, this, [this] { _charger(); });
    bt.disposition->addWidget(actualiser);
    v->addWidget(bt.barre);
}

void HistoriqueTransfertsScreen::construireFiltres(QWidget* corps, QVBoxLayout* c) {
    auto* filtres = new QHBoxLayout();
    filtres->setSpacing(8);
    periode_ =
        new BarrePeriode(debut_, fin_, corps, {.nomDu = QStringLiteral("dateDu"), .nomAu = QStringLiteral("dateAu")});
    // Makes today the last day known to the period bar; the value is taken once, when the bar is
    // built.
    periode_->definirDernierJour(horloge_.aujourdhui());
    connect(periode_, &BarrePeriode::changee, this,
            [this](std::optional<QDate> du, std::optional<QDate> au) { definirPeriode(*du, *au); });
    recherche_ = operationsstock::champRecherche(corps, QStringLiteral("rechercheTransferts"),
                                                 QStringLiteral("Rechercher un produit…"));
    minuterie_ = new QTimer(this);
    // A single-shot timer delays the search: each change of the text restarts it, so a word typed
    // quickly causes one read instead of one per letter. Enter skips the wait.
    minuterie_->setSingleShot(true);
    minuterie_->setInterval(kDelaiRechercheMs);
    connect(minuterie_, &QTimer::timeout, this, [this] { _charger(); });
    // qOverload<> picks the start() without argument, which reuses the interval set above; start
    // also has overloads that take a duration.
    connect(recherche_, &QLineEdit::textChanged, minuterie_, qOverload<>(&QTimer::start));
    connect(recherche_, &QLineEdit::returnPressed, this, [this] { _charger(); });
    filtres->addWidget(periode_, 0, Qt::AlignBottom);
    filtres->addWidget(recherche_, 1, Qt::AlignBottom);
    c->addLayout(filtres);
}

void HistoriqueTransfertsScreen::construireListe(QWidget* corps, QHBoxLayout* centre) {
    QVBoxLayout* lv = nullptr;
    panneauListe_ = operationsstock::carte(corps, QStringLiteral("listeTransferts"), &lv, 8);
    echec_ =
        new listeperiode::EchecLecture(panneauListe_, QStringLiteral("les transferts"), [this] { _chargerPage(); });
    lv->addWidget(echec_, 0, Qt::AlignTop);
    pileListe_ = new QStackedWidget(panneauListe_);
    modele_ = new TransfertsModel(this);
    liste_ = operationsstock::tableOperations(pileListe_, QStringLiteral("tableTransferts"), 40);
    liste_->setModel(modele_);
    liste_->setMinimumWidth(0);
    // The row number indexes transferts_ directly, which holds because the model is filled from
    // that list in the same order. Sorting the view through a proxy would break this link.
    connect(liste_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.row() >= 0 && i.row() < transferts_.size()) _chargerDetail(transferts_.at(i.row()));
    });
    vide_ = operationsstock::texteSecondaire(QStringLiteral("Aucun transfert sur cette période"), pileListe_,
                                             QStringLiteral("aucunTransfert"));
    indicateur_ = new Indicateur(32, {}, pileListe_);
    // A stacked widget stretches its pages to its full size, so the spinner sits in a host widget
    // that keeps it centred at its own size.
    auto* hoteIndicateur = new QWidget(pileListe_);
    auto* hi = new QVBoxLayout(hoteIndicateur);
    hi->addWidget(indicateur_, 0, Qt::AlignCenter);
    // The order of insertion fixes the page numbers afficher uses: 0 for the table, 1 for the
    // empty text, 2 for the spinner.
    pileListe_->addWidget(liste_);
    pileListe_->addWidget(vide_);
    pileListe_->addWidget(hoteIndicateur);
    lv->addWidget(pileListe_);
    // Stretch 1 gives the list the width left beside the detail card, which has a fixed width when
    // the screen is wide.
    centre->addWidget(panneauListe_, 1);
}

void HistoriqueTransfertsScreen::construireDetail(QWidget* corps, QHBoxLayout* centre) {
    detail_ = operationsstock::carteDetail(
        corps, QStringLiteral("detailTransfert"), QStringLiteral("DÉTAIL DU TRANSFERT"),
        QStringLiteral("Cliquez sur un transfert"), QStringLiteral("cliquezTransfert"), true);
    QWidget* fiche = detail_.fiche;
    QVBoxLayout* fv = detail_.colonne;
    notesDetail_ = etiquette(QString(), fiche, 13);
    notesDetail_->setWordWrap(true);
    apparence::italique(notesDetail_);
    fv->addWidget(notesDetail_);
    // The button acts on whatever is chosen at the moment of the click, hence the test of choisi_
    // inside the callback.
    annuler_ = operationsstock::ajouterAnnulation(detail_, this, QStringLiteral("Annuler ce transfert"),
                                                  QStringLiteral("annulerTransfert"), [this] {
                                                      if (choisi_) _confirmerAnnulation(*choisi_);
                                                  });
    // Reads the lines again for the transfer still chosen; nothing happens if the choice was
    // dropped meanwhile.
    echecLignes_ = new listeperiode::EchecLecture(fiche, QStringLiteral("les lignes du transfert"), [this] {
        if (choisi_) _chargerDetail(*choisi_);
    });
    fv->addWidget(echecLignes_);
    modeleLignes_ = new LignesTransfertModel(this);
    tableLignes_ = operationsstock::ajouterLignes(detail_, QStringLiteral("lignesTransfert"), modeleLignes_, 34);
    // Starts at 1 to leave the product column out; the four number columns get 58 pixels each.
    for (int i = 1; i < LignesTransfertModel::kNbColonnes; ++i) tableLignes_->setColumnWidth(i, 58);
    aucuneLigne_ = etiquette(QStringLiteral("Aucune ligne"), fiche);
    aucuneLigne_->setObjectName(QStringLiteral("aucuneLigne"));
    apparence::ton(aucuneLigne_, apparence::Ton::secondaire);
    fv->addWidget(aucuneLigne_);
    fv->addStretch(0);
    centre->addWidget(detail_.carte);
}

void HistoriqueTransfertsScreen::construirePied(QWidget* corps, QVBoxLayout* c) {
    pied_ = new QWidget(corps);
    pied_->setObjectName(QStringLiteral("piedTransferts"));
    auto* ph = new QHBoxLayout(pied_);
    ph->setContentsMargins(0, 0, 0, 0);
    texteTotal_ = etiquette(QString(), pied_, 13, 700);
    textePeriode_ = etiquette(QString(), pied_, 13);
    apparence::ton(textePeriode_, apparence::Ton::secondaire);
    // Narrow, the period goes onto two lines so the pager keeps its buttons whole.
    textePeriode_->setWordWrap(true);
    precedente_ = new QPushButton(QStringLiteral("Page précédente"), pied_);
    precedente_->setObjectName(QStringLiteral("pagePrecedente"));
    suivante_ = new QPushButton(QStringLiteral("Page suivante"), pied_);
    suivante_->setObjectName(QStringLiteral("pageSuivante"));
    for (QPushButton* b : {precedente_, suivante_}) b->setProperty("variante", "contour");
    textePage_ = etiquette(QString(), pied_, 13, 600);
    connect(precedente_, &QPushButton::clicked, this, &HistoriqueTransfertsScreen::_pagePrecedente);
    connect(suivante_, &QPushButton::clicked, this, &HistoriqueTransfertsScreen::_pageSuivante);
    ph->addWidget(texteTotal_);
    ph->addSpacing(12);
    ph->addWidget(textePeriode_, 1);
    ph->addWidget(precedente_);
    ph->addWidget(textePage_);
    ph->addWidget(suivante_);
    c->addWidget(pied_);
}

// Applies the geometry for the current width. It reads the model's column count, so after a switch
// between table and cards it must run once the model has been updated.
void HistoriqueTransfertsScreen::disposer() {
    // A width of 0 counts as wide. From 1 to 699 pixels the screen is narrow, and at 700 it is
    // wide again.
    etroit_ = width() > 0 && width() < 700;
    detail_.carte->setFixedWidth(etroit_ ? QWIDGETSIZE_MAX : 420);
    // setFixedWidth sets the minimum as well as the maximum, so in the narrow layout the minimum
    // must come back to 0 or the card would demand an enormous width.
    if (etroit_) {
        detail_.carte->setMinimumWidth(0);
        detail_.carte->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    auto* h = liste_->horizontalHeader();
    if (modele_->columnCount() == 5) {
        liste_->setMinimumWidth(560);
        // Card mode leaves the sections on Stretch, where widths set by hand have no effect. They
        // return to Interactive before the widths are applied, and then only the agent column
        // stretches.
        h->setSectionResizeMode(QHeaderView::Interactive);
        liste_->setColumnWidth(0, 140);
        liste_->setColumnWidth(1, 130);
        liste_->setColumnWidth(2, 70);
        h->setSectionResizeMode(3, QHeaderView::Stretch);
        liste_->setColumnWidth(4, 100);
        liste_->verticalHeader()->setDefaultSectionSize(40);
    } else {
        liste_->setMinimumWidth(0);
        h->setSectionResizeMode(QHeaderView::Stretch);
        // Taller rows make room for the three lines of a card.
        liste_->verticalHeader()->setDefaultSectionSize(72);
    }
}

void HistoriqueTransfertsScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool avant = etroit_;
    etroit_ = width() < 700;
    // Redraws only when the 700 limit is crossed: going from 720 to 690 switches to cards, going
    // from 690 to 650 changes nothing here.
    if (avant != etroit_) afficher();
}

void HistoriqueTransfertsScreen::definirPeriode(const QDate& debut, const QDate& fin) {
    debut_ = debut;
    fin_ = fin;
    _charger();
}

// Entry point for a changed filter or a refresh. It goes back to page 1 because the old page
// number may not exist in the new result.
void HistoriqueTransfertsScreen::_charger() {
    // Cancels a search still waiting on the timer, which would otherwise trigger a second read of
    // the same text.
    minuterie_->stop();
    page_ = 1;
    _chargerPage();
}

void HistoriqueTransfertsScreen::_pageSuivante() {
    // Keeps page_ within the pages of the last total read: on page 4 of 4 the call returns without
    // reading.
    if (page_ >= ht::totalPages(total_)) return;
    ++page_;
    _chargerPage();
}

void HistoriqueTransfertsScreen::_pagePrecedente() {
    if (page_ <= 1) return;
    --page_;
    _chargerPage();
}

// Reads page_ as it stands and drops the chosen transfer. afficher runs twice: first to show the
// spinner, then to show the outcome.
void HistoriqueTransfertsScreen::_chargerPage() {
    chargement_ = true;
    choisi_.reset();
    lignes_.clear();
    afficher();
    if (!service_) {
        chargement_ = false;
        // Counts finished loads whatever their outcome, including the case without a service and
        // failed reads.
        ++chargements_;
        afficher();
        return;
    }
    StockService svc = *service_;
    // The work takes copies of the dates, the page and the search text, so changing a filter while
    // it runs does not alter the request.
    tache::lancer(
        this,
        [svc, debut = debut_, fin = fin_, page = page_, texte = recherche_->text()]() mutable {
            return svc.getHistoriqueTransferts(debut, fin, page, texte);
        },
        [this](tache::Issue<PageTransferts> r) {
            // A failed read keeps the page shown, and its number, and says so above it.
            if (echec_->lu(r)) {
                transferts_ = r->transferts;
                total_ = r->total;
                pageLue_ = page_;
            } else {
                // page_ was moved before the read, so a failure has to undo it: going from page 2
                // to 3 and failing returns to 2, which matches the rows still shown.
                page_ = pageLue_;
            }
            // Cleared before afficher, which would otherwise select the spinner page again.
            chargement_ = false;
            ++chargements_;
            afficher();
        });
}

// t may be a row of transferts_ or, on a retry, *choisi_ itself. choisi_ must therefore not be
// reset before the id has been copied into the work below.
void HistoriqueTransfertsScreen::_chargerDetail(const Transfert& t) {
    choisi_ = t;
    chargementDetail_ = true;
    // The previous transfer's lines are emptied at once, so they cannot appear under the new
    // title.
    lignes_.clear();
    afficher();
    if (!service_) return;
    StockService svc = *service_;
    tache::lancer(
        this, [svc, id = t.id]() mutable { return svc.getDetailTransfert(id); },
        [this](tache::Issue<QList<TransfertLigne>> r) {
            // Lines that could not be read are no "Aucune ligne".
            lignes_ = echecLignes_->lu(r) ? *r : QList<TransfertLigne>();
            chargementDetail_ = false;
            // Only the detail card is redrawn; the list and its selection have not changed.
            afficherDetail();
        });
}

// Without a session nothing can be cancelled; otherwise the shared rule decides from the transfer
// and the session.
bool HistoriqueTransfertsScreen::_peutAnnuler(const Transfert& t) const {
    return session_ && historiquetransferts::peutAnnuler(t, *session_);
}

// Hands the whole exchange to annulerOperation: the question, the work, the success message and
// what follows. The final callback uses _chargerPage rather than _charger, so the user stays on
// the same page of the list.
void HistoriqueTransfertsScreen::_confirmerAnnulation(const Transfert& t) {
    if (!service_ || !session_) return;
    operationsstock::annulerOperation(
        this, QStringLiteral("Annuler ce transfert ?"),
        QStringLiteral("Transfert N°%1 — les produits transférés repartiront au magasin. Cette action est "
                       "irréversible.")
            .arg(t.id),
        QStringLiteral("Annuler le transfert"),
        [svc = *service_, id = t.id]() mutable { return svc.annulerTransfert(id); },
        QStringLiteral("Transfert annulé, stock restitué."), [this] { _chargerPage(); });
}

// Redraws the screen from its fields and can be called at any time after construire. The model is
// filled before disposer because the column count it reports decides the widths and row heights.
void HistoriqueTransfertsScreen::afficher() {
    periode_->definirPeriode(debut_, fin_);
    modele_->definir(transferts_, etroit_);
    disposer();
    pileListe_->setCurrentIndex(chargement_ ? 2 : transferts_.isEmpty() ? 1 : 0);
    // Never read: no "Aucun transfert sur cette période" under the sentence.
    pileListe_->setVisible(chargement_ || !echec_->masque(transferts_.isEmpty()));
    // The rows have just been replaced, so the selected row is found again by the transfer's id.
    // Cards show no selection, since choosing one hides the list.
    if (choisi_ && !etroit_) {
        for (int i = 0; i < transferts_.size(); ++i)
            if (transferts_.at(i).id == choisi_->id) liste_->selectRow(i);
    } else {
        liste_->clearSelection();
    }
    // On a narrow screen a chosen transfer takes the whole place: the list and the footer
    // disappear and the back button appears. On a wide screen the card stays visible even with
    // nothing chosen.
    const bool detailSeul = etroit_ && choisi_.has_value();
    panneauListe_->setVisible(!detailSeul);
    detail_.carte->setVisible(!etroit_ || detailSeul);
    retour_->setVisible(detailSeul);
    // Never read: no "0 transfert(s)" under the sentence.
    pied_->setVisible(!detailSeul && !echec_->masque(transferts_.isEmpty()));
    const int pages = ht::totalPages(total_);
    texteTotal_->setText(ht::piedTotal(total_));
    textePeriode_->setText(
        QStringLiteral("Période : %1 → %2")
            .arg(debut_.toString(QStringLiteral("dd/MM/yyyy")), fin_.toString(QStringLiteral("dd/MM/yyyy"))));
    textePage_->setText(QStringLiteral("Page %1 / %2").arg(page_).arg(pages));
    // The same limits as in _pagePrecedente and _pageSuivante, so a button is enabled only when
    // its click would change the page.
    precedente_->setEnabled(page_ > 1);
    suivante_->setEnabled(page_ < pages);
    afficherDetail();
}

// Picks one of three pages: 0 for the hint when nothing is chosen, 1 while the lines load, 2 for
// the record. The choice is tested first, so lines arriving after it was dropped leave the hint in
// place.
void HistoriqueTransfertsScreen::afficherDetail() {
    if (!choisi_) {
        detail_.pile->setCurrentIndex(0);
        return;
    }
    if (chargementDetail_) {
        detail_.pile->setCurrentIndex(1);
        return;
    }
    detail_.pile->setCurrentIndex(2);
    const Transfert& t = *choisi_;
    detail_.titre->setText(QStringLiteral("Transfert %1").arg(t.id));
    detail_.badge->setVisible(t.estAnnule());
    detail_.date->setText(quandTransfert(t.createdAt));
    // A missing agent or note becomes an empty string, which hides its label instead of leaving a
    // bare "Agent : ".
    const QString agent = t.agentNom.value_or(QString());
    detail_.agent->setVisible(!agent.isEmpty());
    detail_.agent->setText(QStringLiteral("Agent : ") + agent);
    const QString notes = t.notes.value_or(QString());
    notesDetail_->setVisible(!notes.isEmpty());
    notesDetail_->setText(notes);
    // Evaluated at each display, because the right to cancel depends on the transfer shown as well
    // as on the session.
    annuler_->setVisible(_peutAnnuler(t));
    modeleLignes_->definir(lignes_);
    tableLignes_->setVisible(!lignes_.isEmpty());
    aucuneLigne_->setVisible(!echecLignes_->masque(lignes_.isEmpty()) && lignes_.isEmpty());
}

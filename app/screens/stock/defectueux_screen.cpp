/*
 * Shows the history of defective stock withdrawals: a filtered list, the detail of the selected
 * one, totals for what is listed, and ways to cancel a withdrawal or start a new one.
 * DefectueuxScreen does the reading: _charger() runs it as a task, and afficher() then creates the
 * tab or hands it the new lists. DefectueuxTab works on those lists in memory; a change of data,
 * period, search or selection ends in its own afficher(), which refills the models, footer and
 * detail. The tab reaches back to the screen through two callbacks, one to reload and one to open
 * the withdrawal dialog.
 */
#include "screens/stock/defectueux_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/stock/operations_stock_widgets.h"
#include "screens/stock/retrait_defectueux_screen.h"
#include "screens/stock/stock_delegues.h"
#include "screens/shared/stock_regles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hd = historiquedefectueux;
using operationsstock::etiquette;

namespace {

QString jourDe(const QDateTime& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

// --- Models

OperationsRetraitModel::OperationsRetraitModel(QObject* parent)
    : ModeleOperation({QStringLiteral("Date"), QStringLiteral("Opération"), QStringLiteral("Nb art."),
                       QStringLiteral("Motif"), QStringLiteral("Valeur")},
                      parent) {}

// data() computes the value column from the rows and produits_ together, so both must change as
// one; the assignment is handed to remplacer() instead of being made before or after it.
void OperationsRetraitModel::definir(const QList<OperationRetrait>& ops, const QList<StockProduit>& produits) {
    remplacer(ops, [&] { produits_ = produits; });
}

QVariant OperationsRetraitModel::data(const QModelIndex& index, int role) const {
    const OperationRetrait* lue = ligne(index);
    if (!lue) return {};
    const OperationRetrait& op = *lue;
    // The column number is cast straight to the enumerator, so Colonne must keep the order of the
    // titles given to the constructor. The column widths set in construireListe() depend on the
    // same order.
    const Colonne c = Colonne(index.column());
    if (role == Qt::TextAlignmentRole)
        return c == Colonne::valeur       ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
               : c == Colonne::nbArticles ? QVariant(Qt::AlignCenter)
                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (c) {
        case Colonne::date: {
            const auto d = op.date();
            return d ? jourDe(*d) : QStringLiteral("—");
        }
        case Colonne::operation:
            return QStringLiteral("Retrait %1").arg(op.id());
        case Colonne::nbArticles:
            return op.nbProduits();
        case Colonne::motif:
            return op.motifLabel();
        case Colonne::valeur:
            // Computed from produits_ at each request and not stored with the operation, so a new
            // product list changes the value shown.
            return Formatters::nombreFcfa(op.valeur(produits_));
    }
    return {};
}

LignesRetraitModel::LignesRetraitModel(QObject* parent)
    : ModeleOperation(
          {QStringLiteral("Produit"), QStringLiteral("Motif"), QStringLiteral("Qté"), QStringLiteral("Montant")},
          parent) {}

// As in OperationsRetraitModel, rows and products are replaced together because the amount column
// needs both.
void LignesRetraitModel::definir(const QList<StockMouvement>& m, const QList<StockProduit>& produits) {
    remplacer(m, [&] { produits_ = produits; });
}

QVariant LignesRetraitModel::data(const QModelIndex& index, int role) const {
    const StockMouvement* lue = ligne(index);
    if (!lue) return {};
    const StockMouvement& m = *lue;
    const Colonne c = Colonne(index.column());
    // Any other origin, an empty one included, is presented as the shop, in the icon as well as in
    // the tooltip.
    const bool magasin = m.origineStock == QLatin1String("magasin");
    if (role == Qt::TextAlignmentRole)
        return c == Colonne::produit || c == Colonne::motif ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::DecorationRole && c == Colonne::produit)
        return icones::icone(magasin ? icones::stockage : icones::boutique,
                             magasin ? stockdelegues::kOrange : stockdelegues::kBleu);
    if (role == Qt::ToolTipRole && c == Colonne::produit)
        return magasin ? QStringLiteral("Magasin") : QStringLiteral("Boutique");
    if (role != Qt::DisplayRole) return {};
    switch (c) {
        case Colonne::produit:
            return m.produitNom;
        case Colonne::motif:
            return m.motif.isEmpty() ? QStringLiteral("—") : m.motif;
        case Colonne::quantite:
            return stockecran::fmtQ(m.quantite);
        case Colonne::montant:
            return Formatters::nombre(OperationRetrait::montant(m, produits_));
    }
    return {};
}

// --- Tab

DefectueuxTab::DefectueuxTab(QList<StockProduit> produits, QList<StockMouvement> mouvements,
                             std::optional<StockService> service, const SessionShell* session, const Horloge& horloge,
                             std::function<void()> onNouveauRetrait, std::function<void()> onActualiser,
                             QWidget* parent)
    : QWidget(parent),
      produits_(std::move(produits)),
      mouvements_(std::move(mouvements)),
      service_(std::move(service)),
      session_(session),
      horloge_(horloge),
      onNouveauRetrait_(std::move(onNouveauRetrait)),
      onActualiser_(std::move(onActualiser)) {
    setObjectName(QStringLiteral("DefectueuxTab"));
    fin_ = horloge_.maintenant();
    // 2,592,000 seconds are 30 days of 86,400, so the tab opens on the last 30 days. Both bounds
    // must be set before construire(), which passes them to the period bar.
    debut_ = fin_.addSecs(-2592000);
    construire();
}

// Order matters here: the filters, list, detail and footer are created first without their final
// places, disposer() then puts them into their grids, and afficher() fills them last.
void DefectueuxTab::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 10, 16, 10);
    v->setSpacing(10);
    construireFiltres(v);

    defile_ = miseenpage::zoneDefilante(nullptr, this, Qt::ScrollBarAsNeeded);
    corps_ = new QWidget(defile_);
    corps_->setObjectName(QStringLiteral("corpsDefectueux"));
    defile_->setWidget(corps_);
    v->addWidget(defile_, 1);

    construireListe();
    construireDetail();
    construirePied(v);
    grilleCorps_ = new QGridLayout(corps_);
    grilleCorps_->setContentsMargins(0, 0, 0, 0);
    grilleCorps_->setSpacing(12);
    disposer();
    afficher();
}

void DefectueuxTab::construireFiltres(QVBoxLayout* v) {
    auto* filtres = new QGridLayout();
    filtres->setSpacing(8);
    periode_ = new BarrePeriode(debut_.date(), fin_.date(), this,
                                {.nomDu = QStringLiteral("dateDu"), .nomAu = QStringLiteral("dateAu")});
    periode_->definirDernierJour(horloge_.aujourdhui());
    connect(periode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        definirPeriode(QDateTime(*du, QTime(0, 0)), QDateTime(*au, QTime(0, 0)));
    });
    recherche_ = operationsstock::champRecherche(this, QStringLiteral("rechercheDefectueux"),
                                                 QStringLiteral("Rechercher un produit…"));
    connect(recherche_, &QLineEdit::textChanged, this, &DefectueuxTab::definirRecherche);
    auto* actualiser = new QToolButton(this);
    actualiser->setObjectName(QStringLiteral("actualiserDefectueux"));
    actualiser->setToolTip(QStringLiteral("Actualiser"));
    // The colour is given as a function that reads the current theme when called, rather than as a
    // value fixed now.
    actualiser->setIcon(icones::icone(icones::actualiser, [] { return AppTheme::courant().texte; }));
    connect(actualiser, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, hence the test; a tab built without this callback
        // has a button that does nothing.
        if (onActualiser_) onActualiser_();
    });
    auto* nouveau = new QPushButton(QStringLiteral("Nouveau retrait"), this);
    nouveau->setObjectName(QStringLiteral("nouveauRetrait"));
    nouveau->setProperty("variante", "rempli");
    nouveau->setIcon(icones::icone(icones::plus, RoleCouleur::surAccent));
    connect(nouveau, &QPushButton::clicked, this, [this] {
        if (onNouveauRetrait_) onNouveauRetrait_();
    });
    auto* barre = new QWidget(this);
    barre->setObjectName(QStringLiteral("filtresDefectueux"));
    barre->setLayout(filtres);
    filtres->setContentsMargins(0, 0, 0, 0);
    v->addWidget(barre);
    // The grid is still empty at this point. It is kept along with the two buttons so that
    // disposer() can place them and move them again when the width changes.
    filtres_ = filtres;
    actualiser_ = actualiser;
    nouveau_ = nouveau;
}

void DefectueuxTab::construireListe() {
    QVBoxLayout* lv = nullptr;
    panneauListe_ = operationsstock::carte(corps_, QStringLiteral("listeRetraits"), &lv, 8);
    pileListe_ = new QStackedWidget(panneauListe_);
    modele_ = new OperationsRetraitModel(this);
    liste_ = operationsstock::tableOperations(pileListe_, QStringLiteral("tableRetraits"), 40);
    liste_->setModel(modele_);
    liste_->setMinimumWidth(560);
    // Motif takes whatever the fixed columns leave. They add up to 100 + 120 + 70 + 130 = 420, so
    // at the minimum width of 560 it still gets about 140.
    liste_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    liste_->setColumnWidth(0, 100);
    liste_->setColumnWidth(1, 120);
    liste_->setColumnWidth(2, 70);
    liste_->setColumnWidth(4, 130);
    connect(liste_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // The row indexes affiches_ directly, which works because afficher() gives the model that
        // same list in the same order.
        if (i.row() >= 0 && i.row() < affiches_.size()) choisir(affiches_.at(i.row()));
    });
    auto* vide = operationsstock::texteSecondaire(QStringLiteral("Aucun retrait défectueux sur cette période"),
                                                  pileListe_, QStringLiteral("aucunRetrait"));
    // The order of these two calls fixes the page numbers used by afficher(): 0 for the table, 1
    // for the empty message.
    pileListe_->addWidget(liste_);
    pileListe_->addWidget(vide);
    lv->addWidget(pileListe_);
}

void DefectueuxTab::construireDetail() {
    detail_ =
        operationsstock::carteDetail(corps_, QStringLiteral("detailRetrait"), QStringLiteral("DÉTAIL DU RETRAIT"),
                                     QStringLiteral("Cliquez sur un retrait"), QStringLiteral("cliquezRetrait"), false);
    QWidget* fiche = detail_.fiche;
    QVBoxLayout* fv = detail_.colonne;
    annuler_ = operationsstock::ajouterAnnulation(detail_, this, QStringLiteral("Annuler ce retrait"),
                                                  QStringLiteral("annulerRetrait"), [this] {
                                                      // The button belongs to the card rather than to one
                                                      // withdrawal, so the selection is read at the moment
                                                      // of the click.
                                                      if (selection_) _confirmerAnnulation(*selection_);
                                                  });
    modeleLignes_ = new LignesRetraitModel(this);
    lignes_ = operationsstock::ajouterLignes(detail_, QStringLiteral("lignesRetrait"), modeleLignes_, 34);
    lignes_->setColumnWidth(1, 110);
    lignes_->setColumnWidth(2, 50);
    lignes_->setColumnWidth(3, 80);
    auto* totaux = new QGridLayout();
    totaux->addWidget(etiquette(QStringLiteral("Nb produits"), fiche, 13), 0, 0);
    nbProduits_ = etiquette(QString(), fiche, 13, 600);
    nbProduits_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totaux->addWidget(nbProduits_, 0, 1);
    totaux->addWidget(etiquette(QStringLiteral("Valeur totale"), fiche, 14, 700), 1, 0);
    valeurDetail_ = etiquette(QString(), fiche, 15, 800);
    valeurDetail_->setObjectName(QStringLiteral("valeurRetrait"));
    valeurDetail_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totaux->addWidget(valeurDetail_, 1, 1);
    fv->addLayout(totaux);
}

// Creates the three footer labels and leaves their placing to disposer(), which stacks them when
// the tab is narrow.
void DefectueuxTab::construirePied(QVBoxLayout* v) {
    auto* pied = new QWidget(this);
    pied->setObjectName(QStringLiteral("piedDefectueux"));
    auto* pg = new QGridLayout(pied);
    pg->setContentsMargins(0, 0, 0, 0);
    piedCompte_ = etiquette(QString(), pied, 13, 700);
    piedPeriode_ = etiquette(QString(), pied, 13);
    apparence::ton(piedPeriode_, apparence::Ton::secondaire);
    piedValeur_ = etiquette(QString(), pied, 15, 800);
    piedValeur_->setObjectName(QStringLiteral("valeurTotalePeriode"));
    apparence::ton(piedValeur_, apparence::Ton::avertissement);
    v->addWidget(pied);
    grillePied_ = pg;
}

// Arranges the filters, footer and body for the current width. Two thresholds give three layouts:
// 600 is narrow and stacked (1), 800 has filters on one row but cards stacked (0), 1000 puts the
// cards side by side (2). A width of 0 counts as wide.
void DefectueuxTab::disposer() {
    const bool etroit = width() > 0 && width() < 700;
    const bool cote = width() == 0 || width() >= 900;
    const int d = (etroit ? 1 : 0) | (cote ? 2 : 0);
    // Resizing within the same band stops here and moves nothing. For the first call to place the
    // widgets, disposition_ must start at a value that is none of the three codes.
    if (d == disposition_) return;
    disposition_ = d;
    // removeWidget() takes a widget out of the grid without deleting or hiding it, so the same
    // widgets can go into new cells.
    for (QWidget* w : {static_cast<QWidget*>(periode_), static_cast<QWidget*>(recherche_), actualiser_, nouveau_})
        filtres_->removeWidget(w);
    // Stretch factors belong to the grid and outlive the widgets removed from it, so those of the
    // previous layout have to be cleared.
    filtres_->setColumnStretch(1, 0);
    filtres_->setColumnStretch(0, 0);
    if (etroit) {
        // Two rows of two: period and refresh above, search and new withdrawal below, with the
        // first column taking the spare width.
        filtres_->addWidget(periode_, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
        filtres_->addWidget(actualiser_, 0, 1, Qt::AlignBottom);
        filtres_->addWidget(recherche_, 1, 0);
        filtres_->addWidget(nouveau_, 1, 1);
        filtres_->setColumnStretch(0, 1);
    } else {
        filtres_->addWidget(periode_, 0, 0, Qt::AlignBottom);
        filtres_->addWidget(recherche_, 0, 1, Qt::AlignBottom);
        filtres_->addWidget(actualiser_, 0, 2, Qt::AlignBottom);
        filtres_->addWidget(nouveau_, 0, 3, Qt::AlignBottom);
        filtres_->setColumnStretch(1, 1);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(piedCompte_), static_cast<QWidget*>(piedPeriode_), static_cast<QWidget*>(piedValeur_)})
        grillePied_->removeWidget(w);
    grillePied_->setColumnStretch(1, 0);
    if (etroit) {
        grillePied_->addWidget(piedCompte_, 0, 0);
        grillePied_->addWidget(piedPeriode_, 1, 0);
        grillePied_->addWidget(piedValeur_, 2, 0);
    } else {
        grillePied_->addWidget(piedCompte_, 0, 0);
        grillePied_->addWidget(piedPeriode_, 0, 1);
        grillePied_->addWidget(piedValeur_, 0, 2, Qt::AlignRight);
        grillePied_->setColumnStretch(1, 1);
    }
    grilleCorps_->removeWidget(panneauListe_);
    grilleCorps_->removeWidget(detail_.carte);
    // Clears what the side-by-side layout may have set; the stacked layout relies on fixed heights
    // and sets no stretch of its own.
    grilleCorps_->setColumnStretch(0, 0);
    grilleCorps_->setRowStretch(0, 0);
    if (cote) {
        // Lifts the fixed height of 400 left by the stacked layout. setFixedHeight() sets the
        // minimum and the maximum, so both have to be released, or the cards could not fill the
        // height.
        panneauListe_->setMinimumHeight(0);
        panneauListe_->setMaximumHeight(QWIDGETSIZE_MAX);
        detail_.carte->setMinimumHeight(0);
        detail_.carte->setMaximumHeight(QWIDGETSIZE_MAX);
        detail_.carte->setFixedWidth(460);
        grilleCorps_->addWidget(panneauListe_, 0, 0);
        grilleCorps_->addWidget(detail_.carte, 0, 1);
        grilleCorps_->setColumnStretch(0, 1);
        grilleCorps_->setRowStretch(0, 1);
        defile_->setWidgetResizable(true);
        defile_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // The reverse case: frees the detail card from its fixed width of 460 so that it can span
        // the whole column.
        detail_.carte->setMinimumWidth(0);
        detail_.carte->setMaximumWidth(QWIDGETSIZE_MAX);
        // Two cards of 400 and a gap of 12 make a body 812 high, which is why the vertical scroll
        // bar is allowed again below.
        panneauListe_->setFixedHeight(400);
        detail_.carte->setFixedHeight(400);
        grilleCorps_->addWidget(panneauListe_, 0, 0);
        grilleCorps_->addWidget(detail_.carte, 1, 0);
        defile_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void DefectueuxTab::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

// Period, search text and selection_ are left as they are, so a silent reload does not disturb
// what the user is looking at.
void DefectueuxTab::definirDonnees(QList<StockProduit> produits, QList<StockMouvement> mouvements) {
    produits_ = std::move(produits);
    mouvements_ = std::move(mouvements);
    afficher();
}

void DefectueuxTab::definirPeriode(const QDateTime& debut, const QDateTime& fin) {
    debut_ = debut;
    fin_ = fin;
    afficher();
}

void DefectueuxTab::definirRecherche(const QString& texte) {
    rechercheTexte_ = texte;
    // While the user types, the texts already match and the field is not rewritten, which would
    // move the cursor to the end. When code calls this with another text, setText() emits
    // textChanged and re-enters here once; that inner call finds them equal and goes no deeper.
    if (recherche_->text() != texte) recherche_->setText(texte);
    afficher();
}

void DefectueuxTab::choisir(const OperationRetrait& op) {
    // op may refer to an element of affiches_, which afficher() replaces, so it is copied first
    // and must not be used after that call.
    selection_ = op;
    afficher();
}

QList<StockMouvement> DefectueuxTab::_mouvementsPeriode() const {
    return hd::mouvementsPeriode(mouvements_, debut_, fin_);
}

// Narrows by period first, then passes the search text on. Nothing is cached here; afficher()
// keeps its own result in affiches_ for the clicks.
QList<OperationRetrait> DefectueuxTab::_operations() const {
    return hd::operations(_mouvementsPeriode(), rechercheTexte_);
}

// Despite the name, the search text counts as well as the period, because the sum starts from
// _operations().
Montant DefectueuxTab::_valeurTotalePeriode() const { return hd::valeurTotale(_operations(), produits_); }

// Without a session the answer is no, which keeps the cancel button hidden in afficherDetail().
bool DefectueuxTab::_peutAnnuler(const OperationRetrait& op) const {
    return session_ && hd::peutAnnuler(op, *session_);
}

void DefectueuxTab::afficher() {
    // Comes first: the model, the page choice, the highlighted row and the totals below all use
    // this one result, so they cannot disagree.
    affiches_ = _operations();
    periode_->definirPeriode(debut_.date(), fin_.date());
    modele_->definir(affiches_, produits_);
    pileListe_->setCurrentIndex(affiches_.isEmpty() ? 1 : 0);
    liste_->clearSelection();
    if (selection_)
        for (int i = 0; i < affiches_.size(); ++i)
            if (affiches_.at(i).cle() == selection_->cle()) liste_->selectRow(i);
    piedCompte_->setText(QStringLiteral("%1 retrait(s)").arg(affiches_.size()));
    piedPeriode_->setText(QStringLiteral("Période : %1 → %2").arg(jourDe(debut_), jourDe(fin_)));
    piedValeur_->setText(QStringLiteral("Valeur totale : ") +
                         Formatters::nombreFcfa(hd::valeurTotale(affiches_, produits_)));
    afficherDetail();
}

void DefectueuxTab::afficherDetail() {
    if (!selection_) {
        // Page 0 holds the invitation to click a row, page 1 the withdrawal itself.
        detail_.pile->setCurrentIndex(0);
        return;
    }
    detail_.pile->setCurrentIndex(1);
    const OperationRetrait& op = *selection_;
    detail_.titre->setText(QStringLiteral("Retrait %1").arg(op.id()));
    detail_.badge->setVisible(op.estAnnule());
    const auto d = op.date();
    detail_.date->setText(d ? d->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString());
    const QString agent = op.agentLabel();
    detail_.agent->setVisible(!agent.isEmpty());
    detail_.agent->setText(agent);
    // Decided afresh for the selection shown, since the right to cancel depends on the operation
    // as well as on the session.
    annuler_->setVisible(_peutAnnuler(op));
    modeleLignes_->definir(op.mouvements, produits_);
    nbProduits_->setText(QString::number(op.nbProduits()));
    valeurDetail_->setText(Formatters::nombre(op.valeur(produits_)));
}

void DefectueuxTab::_confirmerAnnulation(const OperationRetrait& op) {
    // The cancellation goes by retraitId, so an operation without one cannot be cancelled here,
    // nor can anything without a service or a session.
    if (!op.retraitId || !service_ || !session_) return;
    // The work function owns copies of the service and the id, so it depends neither on the tab
    // nor on selection_ while it runs. It is mutable because those copies would otherwise be const
    // inside it.
    operationsstock::annulerOperation(
        this, QStringLiteral("Annuler ce retrait ?"),
        QStringLiteral("Retrait N°%1 — les %2 ligne(s) seront restituées au stock. Cette action est irréversible.")
            .arg(op.id())
            .arg(op.nbProduits()),
        QStringLiteral("Annuler le retrait"),
        [svc = *service_, id = *op.retraitId]() mutable { return svc.annulerRetraitDefectueux(id); },
        QStringLiteral("Retrait annulé, stock restitué."),
        [this] {
            // The selection is a copy taken before the cancellation, so it is dropped before the
            // reload. The callback leads to DefectueuxScreen::_charger(false), which hides this
            // tab and schedules its deletion; nothing should be added after it that expects the
            // tab to live on.
            selection_.reset();
            if (onActualiser_) onActualiser_();
        });
}

// --- Screen

DefectueuxScreen::DefectueuxScreen(DatabaseService* db, const SessionShell* session, ImprimanteTicket& imprimante,
                                   const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), session_(session), imprimante_(imprimante), horloge_(horloge) {
    setObjectName(QStringLiteral("DefectueuxScreen"));
    // Without a database service_ stays empty, and _charger() and _ouvrirRetrait() both test for
    // that.
    if (db_) service_.emplace(*db_, session_);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitre(this, icones::avertissement, QStringLiteral("Historique des retraits défectueux")).barre);
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("les retraits défectueux"), [this] { _charger(); });
    auto* bord = new QWidget(this);
    auto* b = new QVBoxLayout(bord);
    b->setContentsMargins(16, 10, 16, 0);
    b->addWidget(echec_);
    v->addWidget(bord);
    // Holds the spinner and, once data has been read, the tab; afficher() shows one or the other.
    hote_ = new QVBoxLayout();
    v->addLayout(hote_, 1);
    v->addStretch();  // takes the room while a list never read gives way to the sentence
    indicateur_ = new Indicateur(36, {}, this);
    hote_->addWidget(indicateur_, 1, Qt::AlignCenter);
    // Puts the first read off until the event loop runs, after the constructor has returned. With
    // this as context, the call is dropped if the screen is destroyed before then.
    QTimer::singleShot(0, this, [this] { _charger(); });
}

// A loud load (silent false) shows the spinner and discards the tab at once. A silent one leaves
// the tab in place and hands it the new lists when they arrive.
void DefectueuxScreen::_charger(bool silent) {
    if (!silent) {
        chargement_ = true;
        afficher();
    }
    if (!service_) {
        chargement_ = false;
        // Counts finished loads, whether they succeeded, failed or had no service to read from.
        ++chargements_;
        afficher();
        return;
    }
    // Groups the three reads into one result, so the members are replaced together when the task
    // succeeds.
    struct Lecture {
        QList<StockProduit> produits;
        bool magasin = false;
        QList<StockMouvement> mouvements;
    };
    // The task works on its own copy of the service and returns its findings by value; the members
    // are written in the completion handler alone.
    StockService svc = *service_;
    tache::lancer(
        this,
        [svc]() mutable {
            Lecture l;
            if (const auto d = svc.getData()) l.produits = d->produits;
            l.magasin = svc.getMagasinActif();
            l.mouvements = svc.getMouvementsDefectueux();
            return l;
        },
        [this](tache::Issue<Lecture> r) {
            // A failed read keeps the withdrawals shown and says so above them.
            if (echec_->lu(r)) {
                produits_ = r->produits;
                magasinActif_ = r->magasin;
                mouvements_ = r->mouvements;
                // Remains true when a later read fails, which lets afficher() tell an old history
                // worth keeping from one that was never read.
                lu_ = true;
            }
            chargement_ = false;
            ++chargements_;
            afficher();
        });
}

void DefectueuxScreen::afficher() {
    indicateur_->setVisible(chargement_);
    if (chargement_) {
        // A loud reload starts the tab again: default period, empty search, no selection.
        if (tab_) {
            // Hidden at once because deleteLater() waits for the event loop. Deleting directly
            // would be unsafe: the reload can come from the tab's own refresh button, whose
            // handler is still running.
            tab_->hide();
            tab_->deleteLater();
            tab_ = nullptr;
        }
        return;
    }
    if (tab_) {
        // Reached after a silent load: the existing tab takes the new lists and keeps its filters.
        tab_->definirDonnees(produits_, mouvements_);
        return;
    }
    // Never read: the sentence stands alone rather than a history with no withdrawal.
    if (echec_->masque(!lu_)) return;
    // The tab stores both callbacks, so they hold a guarded pointer and do nothing once the screen
    // is gone.
    QPointer<DefectueuxScreen> g(this);
    tab_ = new DefectueuxTab(
        produits_, mouvements_, service_, session_, horloge_,
        [g] {
            if (g) g->_ouvrirRetrait();
        },
        [g] {
            // false makes this a loud reload, so the refresh button and a completed cancellation
            // both end with a new tab.
            if (g) g->_charger(false);
        },
        this);
    hote_->addWidget(tab_, 1);
}

void DefectueuxScreen::_ouvrirRetrait() {
    // Both are dereferenced below to build the withdrawal screen.
    if (!service_ || !session_) return;
    const QSize zone = window()->size();
    const int dispoL = zone.width() - 48, dispoH = zone.height() - 48;
    // Takes 92 % of the room, raised to at least 1300 but never beyond what is available. A window
    // 1920 wide leaves 1872, which gives 1722; one 1024 wide leaves 976, where the floor of 1300
    // is cut back to 976.
    const int largeur = std::min(std::max(int(dispoL * 0.92), 1300), dispoL);
    // Same rule with 85 % and 900: a height of 1080 leaves 1032, of which 85 % is 877, raised to
    // 900.
    const int hauteur = std::min(std::max(int(dispoH * 0.85), 900), dispoH);
    auto* d = new DialogueSuperpose(this, std::max(200, largeur - 48));
    d->setObjectName(QStringLiteral("dialogueRetrait"));
    d->definirFermableDehors(false);
    QPointer<DefectueuxScreen> g(this);
    QPointer<DialogueSuperpose> dialogue(d);
    // Passed to the withdrawal screen as its way out. It closes the dialog and, if a withdrawal
    // was made, reloads silently so that the tab keeps its period and search. Both pointers are
    // guarded because either object may be gone when it is called.
    auto fermer = [g, dialogue](bool retire) {
        if (dialogue) dialogue->fermer(retire ? 1 : 0);
        if (retire && g) g->_charger(true);
    };
    auto* ecran = new RetraitDefectueuxScreen(produits_, *service_, *session_, imprimante_, horloge_, magasinActif_,
                                              fermer, d->carte());
    // With a height of 900 this asks for 810; the floor of 200 keeps the value usable in a very
    // small window.
    ecran->setMinimumHeight(std::max(200, hauteur - 90));
    d->contenu()->addWidget(ecran);
    d->ouvrir();
}

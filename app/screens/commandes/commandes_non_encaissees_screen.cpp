/*
 * Lists the pending sales in a table, or as cards when the window is narrow, both fed by one model
 * that holds the loaded sales and the current filters. A read fills the model in _charger; every
 * filter change copies the model's filters, alters the copy and hands it to appliquerFiltres, with
 * no new read. Both paths end in rafraichir, which derives the title, total, name choices and
 * visible page from the model and the loading flag. Database work goes through tache::lancer, with
 * a callback that updates the screen. Without a database or session the screen opens with no
 * sales.
 */
#include "screens/commandes/commandes_non_encaissees_screen.h"

#include "core/widgets/apparence.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/commandes/carte_commande.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/dialog_detail_commande.h"
#include "screens/shared/retour_lien.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "screens/shared/formats_vente.h"
#include "services/encaissement/caisse_encaissement_service.h"
#include "services/commun/database_service.h"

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
#include <QToolButton>
#include <QVBoxLayout>

namespace ecran_non_encaissees {

// Crossed filter: no glyph of the shell's set says "clear the filters".
constexpr auto kFiltreBarre = icones::Glyphe(0xeb32);

// A sale as a card on narrow widths: number and amount, date and client, waiter and seller.
class CarteVenteDelegue : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The card takes the full width offered and a fixed height of 84 pixels; the margins and text
    // lines given in paint have to fit inside it.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override { return {o.rect.width(), 84}; }

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // The cast is unchecked: the view must hold a CommandesNonEncaisseesModel directly. A
        // proxy model set between the two would make this undefined behaviour.
        const auto* m = static_cast<const CommandesNonEncaisseesModel*>(i.model());
        const VenteAEncaisser& v = m->venteALaLigne(i.row());
        const QString tiret = QStringLiteral("—");
        commandes::CarteCommande c;
        c.titre = QStringLiteral("%1 · %2").arg(v.id).arg(v.clientNom);
        c.montant = texteMontant(v.montantTotal, StyleMontant::document);
        // A name that is absent and a name that is present but empty are treated alike: both show
        // the dash, so the line keeps its two labels.
        c.lignes = {Formatters::dateHeure(v.createdAt),
                    QStringLiteral("Serveur : %1   Vendeur : %2")
                        .arg(v.serveurNom && !v.serveurNom->isEmpty() ? *v.serveurNom : tiret,
                             v.vendeurNom && !v.vendeurNom->isEmpty() ? *v.vendeurNom : tiret)};
        commandes::dessinerCarte(p, o, c, {QMargins(2, 4, 2, 4), QMargins(12, 8, 12, 8), 14, true});
    }
};

}  // namespace ecran_non_encaissees

using namespace ecran_non_encaissees;

// ---- Screen ----

CommandesNonEncaisseesScreen::CommandesNonEncaisseesScreen(DatabaseService* db, const SessionUtilisateur* session,
                                                           const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), session_(session), horloge_(horloge) {
    setObjectName(QStringLiteral("CommandesNonEncaisseesScreen"));
    // The widgets and the model have to exist before the first _charger, because it starts by
    // calling rafraichir, which uses them without null checks.
    construire();
    if (db_)
        relireAuRetourDuLien(this, *db_, [this] {
            // While a read is already running its result will refresh the screen anyway, so the
            // return of the link does not start a second one.
            if (!chargement_) _charger();
        });
    _charger();
}

// Builds from the model outwards: the filters and both views use modele_, so it is created first,
// and rafraichir comes last because it touches the widgets of the title bar, the filters, the
// stack and the failure notice.
void CommandesNonEncaisseesScreen::construire() {
    modele_ = new CommandesNonEncaisseesModel(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    const BarreTitre entete = barreTitre(this, icones::liste, QString(), TailleBarre::compacte);
    QWidget* barre = entete.barre;
    QHBoxLayout* hb = entete.disposition;
    titre_ = entete.titre;
    titre_->setObjectName(QStringLiteral("titreNonEncaissees"));
    titre_->setMinimumWidth(0);
    // With the Ignored policy and a minimum width of 0, a long title gives way on a narrow window
    // instead of imposing its text width on the whole bar.
    titre_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    total_ = new QLabel(barre);
    total_->setObjectName(QStringLiteral("totalNonEncaissees"));
    apparence::texte(total_, 15, 700);
    apparence::ton(total_, apparence::Ton::accent);
    actualiser_ = ::boutonActualiser(barre, QStringLiteral("actualiserNonEncaissees"), [this] { _charger(); });
    hb->addWidget(total_);
    hb->addWidget(actualiser_);
    v->addWidget(barre);

    v->addWidget(construireFiltres());

    // One page of this stack shows at a time: waiting, empty sentence, table or cards. The pages
    // stay alive when hidden, so switching between them needs no rebuilding.
    pile_ = new QStackedWidget(this);
    attente_ = new QWidget(pile_);
    auto* va = new QVBoxLayout(attente_);
    va->addStretch(1);
    va->addWidget(new Indicateur(36, {}, attente_), 0, Qt::AlignHCenter);
    va->addStretch(1);
    pile_->addWidget(attente_);
    vide_ = new QLabel(pile_);
    vide_->setObjectName(QStringLiteral("videNonEncaissees"));
    vide_->setAlignment(Qt::AlignCenter);
    vide_->setWordWrap(true);
    apparence::texte(vide_, 15);
    apparence::ton(vide_, apparence::Ton::secondaire);
    pile_->addWidget(vide_);

    table_ = new QTableView(pile_);
    table_->setObjectName(QStringLiteral("tableNonEncaissees"));
    table_->setModel(modele_);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(40);
    QHeaderView* en = table_->horizontalHeader();
    en->setSectionResizeMode(QHeaderView::Fixed);
    en->setSectionResizeMode(CommandesNonEncaisseesModel::client, QHeaderView::Stretch);
    en->setHighlightSections(false);
    // Widths by column index. The 0 in third place leaves that column's width unset, as the client
    // column stretches over the space that remains. The loop runs to nbColonnes, so a column added
    // to the model needs an entry here, otherwise the loop reads past the end of the array.
    const int largeurs[] = {70, 140, 0, 110, 160, 150};
    for (int c = 0; c < CommandesNonEncaisseesModel::nbColonnes; ++c)
        if (largeurs[c]) table_->setColumnWidth(c, largeurs[c]);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setMouseTracking(true);
    table_->setCursor(Qt::PointingHandCursor);
    // The view shows the model without a sorting or filtering proxy, so the clicked row is
    // directly a row of modele_. The cards below rely on the same thing.
    connect(table_, &QTableView::clicked, this,
            [this](const QModelIndex& i) { _voirDetail(modele_->venteALaLigne(i.row())); });
    pile_->addWidget(table_);

    cartes_ = new QListView(pile_);
    cartes_->setObjectName(QStringLiteral("cartesNonEncaissees"));
    cartes_->setModel(modele_);
    // A list view shows a single column, hence one item per sale. The delegate reads the whole
    // sale from the row number, so the column chosen does not limit what the card displays.
    cartes_->setModelColumn(CommandesNonEncaisseesModel::client);
    cartes_->setItemDelegate(new CarteVenteDelegue(cartes_));
    cartes_->setFrameShape(QFrame::NoFrame);
    cartes_->setSelectionMode(QAbstractItemView::NoSelection);
    cartes_->setFocusPolicy(Qt::NoFocus);
    cartes_->setMouseTracking(true);
    cartes_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cartes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cartes_->viewport()->setAutoFillBackground(false);
    connect(cartes_, &QListView::clicked, this,
            [this](const QModelIndex& i) { _voirDetail(modele_->venteALaLigne(i.row())); });
    pile_->addWidget(cartes_);

    auto* cadre = new QHBoxLayout;
    cadre->setContentsMargins(12, 4, 12, 12);
    // The failure notice is a sibling of the stack in the same row, not one of its pages:
    // rafraichir can therefore hide the whole stack and leave the notice alone. Its callback
    // starts a new read.
    echec_ =
        new listeperiode::EchecLecture(pile_->parentWidget(), QStringLiteral("les commandes"), [this] { _charger(); });
    cadre->addWidget(echec_, 0, Qt::AlignTop);
    cadre->addWidget(pile_);
    v->addLayout(cadre, 1);
    rafraichir();
}

QWidget* CommandesNonEncaisseesScreen::construireFiltres() {
    auto* w = new QWidget(this);
    auto* flux = new FluxCentre(w, 10, 8);
    flux->setContentsMargins(12, 0, 12, 8);

    recherche_ = new QLineEdit(w);
    recherche_->setObjectName(QStringLiteral("rechercheNonEncaissees"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher (N° ou client)…"));
    recherche_->setFixedWidth(220);
    recherche_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    // textChanged also fires when the text is set by code, which is how definirRecherche reaches
    // the filter. The text is trimmed, so typing only spaces gives an empty search, and the copy
    // of the filters keeps the period and the names already chosen.
    connect(recherche_, &QLineEdit::textChanged, this, [this](const QString& s) {
        commandes::FiltresCommandes f = modele_->filtres();
        f.recherche = s.trimmed();
        appliquerFiltres(f);
    });
    flux->addWidget(recherche_);

    barrePeriode_ = new BarrePeriode(
        std::nullopt, std::nullopt, w,
        {.facultative = true, .effacable = true, .nomDu = QStringLiteral("puceDu"), .nomAu = QStringLiteral("puceAu")});
    // The last selectable day is the one of "a day after now"; an empty end opens on today.
    barrePeriode_->definirDernierJour(horloge_.maintenant().addDays(1).date(), horloge_.aujourdhui());
    // The bar reports both ends together, so both are written each time; an end without a date
    // arrives as nullopt and leaves that side without a value in the filter.
    connect(barrePeriode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        commandes::FiltresCommandes f = modele_->filtres();
        f.du = du;
        f.au = au;
        appliquerFiltres(f);
    });
    flux->addWidget(barrePeriode_);

    // Creates one of the two name choices and stores it in the member passed by reference. The
    // assignment has to come before connect, because the handler copies the pointer as it is at
    // that moment.
    auto choix = [&](QComboBox*& c, const char* nom, const QString& libelle, bool serveur) {
        c = new QComboBox(w);
        c->setObjectName(QString::fromLatin1(nom));
        c->setFixedWidth(170);
        c->setPlaceholderText(libelle);
        // activated fires on a choice by the user, not when code changes the index, so the refill
        // done by rafraichir cannot come back here as a new choice.
        connect(c, &QComboBox::activated, this, [this, c, serveur](int i) {
            const QVariant d = c->itemData(i);
            // The "Tous" row carries a null value, which becomes nullopt and removes the filter.
            // The name is copied out of the item first, since applying the filter clears and
            // refills this same combo box.
            const std::optional<QString> valeur = d.isNull() ? std::nullopt : std::optional<QString>(d.toString());
            if (serveur)
                definirServeur(valeur);
            else
                definirVendeur(valeur);
        });
        flux->addWidget(c);
    };
    choix(serveur_, "choixServeur", QStringLiteral("Serveur"), true);
    choix(vendeur_, "choixVendeur", QStringLiteral("Vendeur"), false);

    reinitialiser_ = new QPushButton(QStringLiteral("Réinitialiser"), w);
    reinitialiser_->setObjectName(QStringLiteral("reinitialiserFiltres"));
    reinitialiser_->setProperty("variante", "texte");
    reinitialiser_->setIcon(icones::icone(kFiltreBarre, [] { return AppTheme::courant().texteSecondaire; }));
    reinitialiser_->setCursor(Qt::PointingHandCursor);
    connect(reinitialiser_, &QPushButton::clicked, this, &CommandesNonEncaisseesScreen::_resetFiltres);
    flux->addWidget(reinitialiser_);
    return w;
}

// Rebuilds the rows and puts the selection back from the filter, which is the reference, not the
// box. With the names A and B, the rows are "Tous" at 0, A at 1 and B at 2: a filter on B selects
// 2, while a filter on C, not in the list, appends C and selects 3.
void CommandesNonEncaisseesScreen::remplirChoix(QComboBox* c, const QString& libelle, const QStringList& valeurs,
                                                const std::optional<QString>& choisi) {
    // Clearing, adding and selecting would each announce an index change; the blocker keeps
    // listeners from seeing these passing states until the method returns.
    const QSignalBlocker bloque(c);
    c->clear();
    c->addItem(QStringLiteral("Tous — ") + libelle, QVariant());
    for (const QString& n : valeurs) c->addItem(n, n);
    if (!choisi) {
        c->setCurrentIndex(-1);  // the label shows
        return;
    }
    int i = c->findData(*choisi);
    if (i < 0) {
        // A name no longer among the loaded sales: the filter stays set, and the list says which.
        c->addItem(*choisi, *choisi);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

// The common end of every filter change. The model has to receive the filters before rafraichir,
// which reads the count, the total and the choices back from it.
void CommandesNonEncaisseesScreen::appliquerFiltres(const commandes::FiltresCommandes& f) {
    modele_->definirFiltres(f);
    rafraichir();
}

// Goes through the field, so that the text shown and the filter agree. Setting the text already
// there emits no signal and changes nothing.
void CommandesNonEncaisseesScreen::definirRecherche(const QString& texte) { recherche_->setText(texte); }

// Updates the bar as well as the filter, so the date shown matches the selection. The other end of
// the period is kept from the current filters.
void CommandesNonEncaisseesScreen::definirDu(std::optional<QDate> d) {
    commandes::FiltresCommandes f = modele_->filtres();
    f.du = d;
    barrePeriode_->definirDu(d);
    appliquerFiltres(f);
}

void CommandesNonEncaisseesScreen::definirAu(std::optional<QDate> d) {
    commandes::FiltresCommandes f = modele_->filtres();
    f.au = d;
    barrePeriode_->definirAu(d);
    appliquerFiltres(f);
}

// The combo box is not touched here: rafraichir selects the name again from the filter through
// remplirChoix. The same holds for definirVendeur.
void CommandesNonEncaisseesScreen::definirServeur(std::optional<QString> nom) {
    commandes::FiltresCommandes f = modele_->filtres();
    f.serveur = std::move(nom);
    appliquerFiltres(f);
}

void CommandesNonEncaisseesScreen::definirVendeur(std::optional<QString> nom) {
    commandes::FiltresCommandes f = modele_->filtres();
    f.vendeur = std::move(nom);
    appliquerFiltres(f);
}

void CommandesNonEncaisseesScreen::_resetFiltres() {
    {
        // Without the blocker, clearing the field would run the search handler and refresh once
        // with the other filters still set. The inner scope ends the blocking as soon as the field
        // is empty.
        const QSignalBlocker bloque(recherche_);
        recherche_->clear();
    }
    barrePeriode_->definirPeriode(std::nullopt, std::nullopt);
    appliquerFiltres({});
}

ChampDate* CommandesNonEncaisseesScreen::puceDu() const { return barrePeriode_->champDu(); }

ChampDate* CommandesNonEncaisseesScreen::puceAu() const { return barrePeriode_->champAu(); }

// Shows the waiting page and disables the refresh button, then reads. chargement_ must return to
// false before the last rafraichir on each path, or the waiting page would stay.
// chargementsTermines_ counts the reads that came back, failed ones included, but not the early
// exit without a database or session.
void CommandesNonEncaisseesScreen::_charger() {
    chargement_ = true;
    rafraichir();
    if (!db_ || !session_) {
        chargement_ = false;
        rafraichir();
        return;
    }
    // The job captures these two pointers and not the screen, so it reads no member of the widget.
    // The database and the session must outlive it.
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    tache::lancer(
        this,
        [db, session] {
            return CaisseEncaissementService(*db, *session).getVentesEnAttente(std::nullopt, QStringLiteral("toutes"));
        },
        [this](tache::Issue<QList<VenteAEncaisser>> r) {
            // A failed read keeps the orders shown and says so.
            if (echec_->lu(r)) modele_->definirVentes(*r);
            chargement_ = false;
            ++chargementsTermines_;
            rafraichir();
        });
}

// Reads the lines, then opens the dialog whatever the outcome: a failure still shows the header
// and total, with a way to try again in place of the lines. The callback keeps its own copy of the
// sale, as the reference received need not last until the answer.
void CommandesNonEncaisseesScreen::_voirDetail(const VenteAEncaisser& v) {
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    const qint64 folio = v.id;
    tache::lancer(
        this, [db, session, folio] { return CaisseEncaissementService(*db, *session).getLignesVente(folio); },
        [this, v](tache::Issue<QList<LigneVente>> r) {
            DetailCommande d;
            d.titre = QStringLiteral("F%1 — %2").arg(v.id).arg(v.clientNom);
            d.entetes << DetailCommande::Entete{Formatters::dateHeure(v.createdAt), {}, false};
            if (v.vendeurNom && !v.vendeurNom->isEmpty())
                d.entetes << DetailCommande::Entete{QStringLiteral("Créé par ") + *v.vendeurNom, {}, false};
            if (v.serveurNom && !v.serveurNom->isEmpty())
                d.entetes << DetailCommande::Entete{QStringLiteral("Serveur : ") + *v.serveurNom, {}, false};
            // The retry runs from the dialog, at a time when the screen may be gone; the QPointer
            // then reads as null and the call is skipped.
            if (r.ok())
                d.lignes = *r;
            else
                d.echec = DetailCommande::EchecLignes{r.echec.estInjoignable(),
                                                      [g = QPointer<CommandesNonEncaisseesScreen>(this), v] {
                                                          if (g) g->_voirDetail(v);
                                                      }};
            d.total = v.montantTotal;
            d.largeur = 360;
            ouvrirDetailCommande(this, d);
        });
}

void CommandesNonEncaisseesScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Only crossing the limit refreshes: 639 pixels gives cards and 640 the table, while going
    // from 900 to 700 changes nothing. This spares a refill of the choices at each step of a
    // resize.
    const bool etroit = e->size().width() < kLargeurTable;
    if (etroit != etroit_) {
        etroit_ = etroit;
        rafraichir();
    }
}

QString CommandesNonEncaisseesScreen::etatListe() const {
    QWidget* w = pile_->currentWidget();
    if (w == attente_) return QStringLiteral("chargement");
    if (w == vide_) return QStringLiteral("vide");
    return w == table_ ? QStringLiteral("table") : QStringLiteral("cartes");
}

QString CommandesNonEncaisseesScreen::texteVide() const { return vide_->text(); }

// Brings the whole screen in line with the model and may be called at any time after construction.
// The order of the cases matters: loading wins over a failure, a failure over an empty list, and
// the sales come last.
void CommandesNonEncaisseesScreen::rafraichir() {
    const int n = modele_->compte();
    titre_->setText(QStringLiteral("Commandes non encaissées (%1)").arg(n));
    total_->setText(QStringLiteral("Total : ") + texteMontant(modele_->total(), StyleMontant::document));
    total_->setVisible(n > 0);
    actualiser_->setEnabled(!chargement_);
    reinitialiser_->setVisible(_filtresActifs());
    const commandes::FiltresCommandes& f = modele_->filtres();
    // The names come from all the loaded sales, not from the filtered ones, so choosing a waiter
    // does not shorten the list of sellers or remove the other waiters.
    remplirChoix(serveur_, QStringLiteral("Serveur"), _serveursDisponibles(), f.serveur);
    remplirChoix(vendeur_, QStringLiteral("Vendeur"), _vendeursDisponibles(), f.vendeur);
    // Undoes the hiding left by an earlier failure; without it a later successful read would stay
    // invisible.
    pile_->show();
    if (chargement_) {
        pile_->setCurrentWidget(attente_);
    } else if (echec_->masque(modele_->ventes().isEmpty())) {
        pile_->hide();  // the sentence instead of "Aucune commande en attente d'encaissement"
    } else if (n == 0) {
        // With 5 sales loaded and none matching, n is 0 but ventes() is not empty, so the sentence
        // blames the filters. With nothing loaded it says that no order is waiting.
        vide_->setText(modele_->ventes().isEmpty() ? QStringLiteral("Aucune commande en attente d'encaissement")
                                                   : QStringLiteral("Aucune commande ne correspond aux filtres"));
        pile_->setCurrentWidget(vide_);
    } else {
        // The cast gives the two branches a common type, since a list view pointer and a table
        // view pointer do not convert to one another.
        pile_->setCurrentWidget(etroit_ ? static_cast<QWidget*>(cartes_) : table_);
    }
}

/*
 * Lists the signed-in user's orders as painted cards and opens the lines of one when its card is
 * clicked. Reads are handed to `tache::lancer`: `_charger` starts one, its answer fills the model,
 * and `rafraichir` then picks the page of the stack (waiting, empty or list) from `chargement_`
 * and the model. The button, F5, a pull, the return of the link and the retry of a failed read
 * lead to that same `_charger`. An event filter recognises the pull, and shares `tire_` with the
 * click handler so that one gesture does not both reload and open an order.
 */
#include "screens/commandes/mes_commandes_serveur_screen.h"

#include "core/widgets/apparence.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/commandes/carte_commande.h"
#include "screens/commandes/commandes_models.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/dialog_detail_commande.h"
#include "screens/shared/retour_lien.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/formats_vente.h"
#include "services/commun/database_service.h"
#include "services/commandes/vente_en_attente_service.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace ecran_mes_commandes {

// A card: "F12 — client" over "date · n produit(s)"; the amount over the print status at the right,
// then a chevron.
class CarteCommandeDelegue : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The height is fixed, so no text is measured; the width comes from the rectangle the view
    // passes in.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override { return {o.rect.width(), 78}; }

    // The cast needs the view to be set directly on a `MesCommandesModel`; with a proxy between
    // them, both the cast and the row number would be wrong.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const auto* m = static_cast<const MesCommandesModel*>(i.model());
        const CommandeServeur& c = m->commande(i.row());
        commandes::CarteCommande carte;
        carte.titre = MesCommandesModel::titre(c);
        carte.montant = texteMontant(c.montantTotal, StyleMontant::document);
        carte.lignes = {MesCommandesModel::sousTitre(c)};
        // Orange while waiting for its slip, green once printed.
        carte.etat = MesCommandesModel::statut(c);
        carte.couleurEtat = c.commandeImprimeeAutoAt ? RoleCouleur::succes : RoleCouleur::avertissement;
        carte.chevron = true;
        commandes::dessinerCarte(p, o, carte, {QMargins(12, 5, 12, 5), QMargins(14, 10, 10, 10), 15, false});
    }
};

}  // namespace ecran_mes_commandes

// `construire` has to run before `_charger`, which goes through `rafraichir` and so uses the
// stack, the banner and the button. `chargement_` starts true, so the waiting page is the first
// one chosen.
MesCommandesServeurScreen::MesCommandesServeurScreen(DatabaseService* db, const SessionUtilisateur* session,
                                                     QWidget* parent)
    : QWidget(parent), db_(db), session_(session) {
    setObjectName(QStringLiteral("MesCommandesServeurScreen"));
    setFocusPolicy(Qt::StrongFocus);
    construire();
    // The helper takes the database by reference, hence the test; a link that returns during a
    // read starts no second one.
    if (db_)
        relireAuRetourDuLien(this, *db_, [this] {
            if (!chargement_) _charger();
        });
    _charger();
}

const QList<CommandeServeur>& MesCommandesServeurScreen::commandes() const { return modele_->commandes(); }

// The model is created before the view that uses it, and the failure banner before the final
// `rafraichir`, which dereferences it.
void MesCommandesServeurScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    const BarreTitre barre = barreTitre(this, icones::liste, QStringLiteral("Mes commandes"), TailleBarre::compacte);
    // The `::` is needed: the class has a getter of the same name, which would hide the free
    // function here.
    actualiser_ = ::boutonActualiser(barre.barre, QStringLiteral("actualiserMesCommandes"), [this] { _charger(); });
    barre.disposition->addWidget(actualiser_);
    v->addWidget(barre.barre);

    modele_ = new MesCommandesModel(this);
    pile_ = new QStackedWidget(this);
    attente_ = new QWidget(pile_);
    auto* va = new QVBoxLayout(attente_);
    va->addStretch(1);
    va->addWidget(new Indicateur(36, {}, attente_), 0, Qt::AlignHCenter);
    va->addStretch(1);
    pile_->addWidget(attente_);

    vide_ = new QWidget(pile_);
    vide_->setObjectName(QStringLiteral("aucuneCommande"));
    auto* vv = new QVBoxLayout(vide_);
    vv->setContentsMargins(16, 40, 16, 16);
    auto* texteVide = new QLabel(QStringLiteral("Aucune commande en attente"), vide_);
    texteVide->setAlignment(Qt::AlignHCenter);
    apparence::texte(texteVide, 15);
    apparence::ton(texteVide, apparence::Ton::secondaire);
    vv->addWidget(texteVide);
    vv->addStretch(1);
    // This page does not scroll and has no viewport, so the filter sits on the widget itself to
    // let a pull work here too.
    vide_->installEventFilter(this);
    pile_->addWidget(vide_);

    liste_ = new QListView(pile_);
    liste_->setObjectName(QStringLiteral("listeMesCommandes"));
    liste_->setModel(modele_);
    liste_->setItemDelegate(new ecran_mes_commandes::CarteCommandeDelegue(liste_));
    liste_->setSelectionMode(QAbstractItemView::NoSelection);
    // Without focus on the list, keys go to the screen, where F5 is handled.
    liste_->setFocusPolicy(Qt::NoFocus);
    liste_->setFrameShape(QFrame::NoFrame);
    liste_->setMouseTracking(true);
    liste_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    liste_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste_->setCursor(Qt::PointingHandCursor);
    liste_->viewport()->setAutoFillBackground(false);
    // A view receives its mouse events on the viewport, so a filter on the list itself would miss
    // the pull.
    liste_->viewport()->installEventFilter(this);
    connect(liste_, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (tire_) return;  // the release that ends a pull opens nothing
        _voirDetail(modele_->commande(i.row()));
    });
    pile_->addWidget(liste_);
    // The parent is the screen, not the stack: the banner sits above the pages and can stay
    // visible beside them.
    echec_ =
        new listeperiode::EchecLecture(pile_->parentWidget(), QStringLiteral("vos commandes"), [this] { _charger(); });
    v->addWidget(echec_, 0, Qt::AlignTop);
    v->addWidget(pile_, 1);
    rafraichir();
}

// Derived from the page selected in the stack, not from a separate state, so it still answers when
// `rafraichir` has hidden the stack after a failure.
QString MesCommandesServeurScreen::etatListe() const {
    if (pile_->currentWidget() == attente_) return QStringLiteral("chargement");
    return pile_->currentWidget() == vide_ ? QStringLiteral("vide") : QStringLiteral("liste");
}

// Loading wins over content: with three orders on show, a reload switches to the waiting page,
// then back to the list once the answer is in.
void MesCommandesServeurScreen::rafraichir() {
    if (chargement_)
        pile_->setCurrentWidget(attente_);
    else
        pile_->setCurrentWidget(modele_->commandes().isEmpty() ? vide_ : static_cast<QWidget*>(liste_));
    // The stack stays visible throughout a load; outside one, the banner decides from its last
    // result and from whether there are orders to keep on show.
    pile_->setVisible(chargement_ || !echec_->masque(modele_->commandes().isEmpty()));
    actualiser_->setEnabled(!chargement_);
}

// Without a user or a database the load ends at once, so the empty page shows instead of an
// endless wait, and `chargementsTermines_` does not move. Nothing here refuses a second read: F5,
// the pull and the link's return test `chargement_` first, and the button is disabled meanwhile.
void MesCommandesServeurScreen::_charger() {
    const std::optional<qint64> id = session_ ? session_->userId() : std::nullopt;
    if (!id || !db_) {
        chargement_ = false;
        rafraichir();
        return;
    }
    chargement_ = true;
    rafraichir();
    // The work captures these copies and not `this`, so it touches no member of the widget; the
    // database and session must outlive the task.
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    const qint64 userId = *id;
    tache::lancer(
        this, [db, session, userId] { return VenteEnAttenteService(*db, *session).getMesCommandesServeur(userId); },
        [this](tache::Issue<QList<CommandeServeur>> r) {
            // A failed read keeps the orders shown and says so.
            if (echec_->lu(r)) modele_->definir(*r);
            // Reached on success and on failure alike, so the counter also counts failed reads.
            chargement_ = false;
            ++chargementsTermines_;
            rafraichir();
        });
}

// The order is captured by value, because a reload may replace the model's list before the lines
// arrive.
void MesCommandesServeurScreen::_voirDetail(const CommandeServeur& c) {
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    const qint64 folio = c.id;
    tache::lancer(
        this, [db, session, folio] { return VenteEnAttenteService(*db, *session).getLignesVente(folio); },
        [this, c](tache::Issue<QList<LigneVente>> r) {
            DetailCommande d;
            d.titre = MesCommandesModel::titre(c);
            d.entetes << DetailCommande::Entete{Formatters::dateHeure(c.createdAt), {}, false};
            if (c.commandeImprimeeAutoAt)
                d.entetes << DetailCommande::Entete{QStringLiteral("Imprimée"), DetailCommande::Entete::Etat::fait,
                                                    true};
            else
                d.entetes << DetailCommande::Entete{QStringLiteral("En attente d'impression"),
                                                    DetailCommande::Entete::Etat::enAttente, true};
            // A failed read still opens the dialog, with title, status and total, and a retry that
            // calls this method again. The `QPointer` makes that retry do nothing once the screen
            // is gone.
            if (r.ok())
                d.lignes = *r;
            else
                d.echec = DetailCommande::EchecLignes{r.echec.estInjoignable(),
                                                      [g = QPointer<MesCommandesServeurScreen>(this), c] {
                                                          if (g) g->_voirDetail(c);
                                                      }};
            d.total = c.montantTotal;
            d.largeur = 340;
            ouvrirDetailCommande(this, d);
        });
}

void MesCommandesServeurScreen::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5 && !chargement_) {
        _charger();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Pulling the list (or the empty text) down from its top reloads it, as on a phone.
bool MesCommandesServeurScreen::eventFilter(QObject* o, QEvent* e) {
    // Events reach the filter while the screen is still being built.
    if (liste_ && (o == liste_->viewport() || o == vide_)) {
        switch (e->type()) {
            case QEvent::MouseButtonPress: {
                tire_ = false;
                // A press lower in a scrolled list records -1, which the move test rejects, so
                // ordinary scrolling never counts as a pull. The empty page is always at its top.
                const bool enHaut = o == vide_ || liste_->verticalScrollBar()->value() == 0;
                departTirage_ = enHaut ? int(static_cast<QMouseEvent*>(e)->position().y()) : -1;
                break;
            }
            case QEvent::MouseMove:
                // With `kTirage` at 70, a press at y = 20 becomes a pull once the mouse reaches y
                // = 90. Moving back up afterwards does not cancel it.
                if (departTirage_ >= 0 && static_cast<QMouseEvent*>(e)->position().y() - departTirage_ >= kTirage)
                    tire_ = true;
                break;
            case QEvent::MouseButtonRelease:
                departTirage_ = -1;
                if (tire_ && !chargement_) _charger();
                // `tire_` is read by the click that follows this release, then forgotten.
                QMetaObject::invokeMethod(
                    this, [this] { tire_ = false; }, Qt::QueuedConnection);
                break;
            default:
                break;
        }
    }
    // The base filter lets the event through, so the view still handles the presses and releases
    // watched here.
    return QWidget::eventFilter(o, e);
}

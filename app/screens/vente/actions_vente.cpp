/*
 * Opens the side windows of the sale screen: credit notes, drink deposits, exchanges, pending
 * sales, waiters' presence and products of the day. Actions that have a value in `Action` go
 * through `refuser`, which checks the right and reports a refusal through the state's message
 * signal. Screens made elsewhere come from the callbacks in `ouvertures_`; those opened by tab
 * number are wrapped in a `FenetreFlottante`. Results arrive later, when a window closes or a task
 * ends, so the handlers hold the state through a QPointer and test it before saving, refreshing
 * the stock or sending a message.
 */
#include "screens/vente/actions_vente.h"

#include "core/theme/app_theme.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/pages_partagees.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "core/widgets/tache.h"
#include "models/avoir.h"
#include "screens/shared/formats_vente.h"
#include "screens/vente/dialog_produits_du_jour.h"
#include "core/widgets/choix_impression.h"
#include "screens/shared/widgets/relais_impression.h"
#include "screens/shared/widgets/ticket_avoir.h"
#include "screens/vente/vente_etat.h"
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace actionsvente {

// Maps an action to the right it needs; several actions share one. The return after the switch
// serves a value without a case of its own, so a new action asks for the right on clients' credit
// notes until it is given one.
int droitAction(Action a) {
    switch (a) {
        case Action::nouvelAvoir:
        case Action::listeAvoirs:
        // An exchange may hand a money credit note out.
        case Action::echanger:
            return droits::kAvoirsClients;
        case Action::consigner:
        case Action::deconsigner:
            return codeDroit(Droit::avoirsBoissons);
        case Action::ventesEnAttente:
            return droits::kEncaisserVentesEnAttente;
    }
    return droits::kAvoirsClients;
}

}  // namespace actionsvente

// The till's tab of the pending sales' cashing-in.
constexpr int kRouteVentesEnAttente = 15;

// ---- Floating window ----

FenetreFlottante::FenetreFlottante(QWidget* contexte, QWidget* ecran, QSize taille)
    : CoucheModale(contexte), cadre_(new QFrame(this)), ecran_(ecran), taille_(taille) {
    cadre_->setObjectName(QStringLiteral("fenetreFlottante"));
    auto* v = new QVBoxLayout(cadre_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* bande = new QWidget(cadre_);
    bande->setObjectName(QStringLiteral("bandeFlottante"));
    bande->setAttribute(Qt::WA_StyledBackground);
    bande->setFixedHeight(32);
    auto* h = new QHBoxLayout(bande);
    h->setContentsMargins(8, 0, 4, 0);
    h->addStretch();
    auto* fermer = new QToolButton(bande);
    fermer->setObjectName(QStringLiteral("fermerFlottante"));
    fermer->setIcon(icones::icone(icones::fermer, RoleCouleur::surAccent));
    fermer->setIconSize({18, 18});
    fermer->setAutoRaise(true);
    fermer->setToolTip(QStringLiteral("Fermer"));
    // The local button hides the method of the same name, hence the explicit `this->`.
    connect(fermer, &QToolButton::clicked, this, [this] { this->fermer(); });
    h->addWidget(fermer);
    v->addWidget(bande);
    // The screen becomes a child of the frame and is destroyed with it, so whoever supplied it
    // must not delete it.
    ecran_->setParent(cadre_);
    v->addWidget(ecran_, 1);
    definirSurface(cadre_);
}

// Centres the frame at the wanted size, reduced where needed to leave 12 on each side. A 950 by
// 620 window in a 900 by 700 area becomes 876 by 620, placed at 12, 40.
void FenetreFlottante::placerSurface() {
    const QSize zone = size();
    const QSize s(std::min(taille_.width(), zone.width() - 24), std::min(taille_.height(), zone.height() - 24));
    cadre_->setGeometry(QRect(QPoint((zone.width() - s.width()) / 2, (zone.height() - s.height()) / 2), s));
}

// ---- Side actions ----

ActionsVente::ActionsVente(VenteEtat* etat, QWidget* ecran, OuverturesCaisse ouvertures)
    : QObject(ecran), etat_(etat), ecran_(ecran), ouvertures_(std::move(ouvertures)) {}

bool ActionsVente::autorisee(actionsvente::Action a) const { return etat_->sousDroit(actionsvente::droitAction(a)); }

// Returns true when the action must stop, after telling the user; callers simply return. An
// allowed action gives false and no message.
bool ActionsVente::refuser(actionsvente::Action a) {
    if (autorisee(a)) return false;
    Q_EMIT etat_->message(QStringLiteral("Accès refusé : vous n'avez pas le droit d'ouvrir cet écran."),
                          VenteEtat::GenreMessage::erreur);
    return true;
}

void ActionsVente::ouvrirRoute(int tab, QSize taille, bool recharger) {
    if (!ecran_) return;
    // Without a callback able to build screens, the placeholder page opens in the same kind of
    // window.
    if (!ouvertures_.ecran) {
        ouvrirEnConstruction(taille, recharger);
        return;
    }
    // The page needs a way to close its window, yet the window can only be made from the page. The
    // shared pointer breaks the circle: it is null while the page is being built and is filled
    // once the window exists. A close request outside the window's lifetime finds it null and does
    // nothing.
    auto fenetre = std::make_shared<QPointer<FenetreFlottante>>();
    QWidget* page = ouvertures_.ecran(tab, [fenetre] {
        if (*fenetre) (*fenetre)->fermer();
    });
    // No page for this tab means no window at all.
    if (!page) return;
    auto* f = new FenetreFlottante(ecran_, page, taille);
    *fenetre = f;
    QPointer<VenteEtat> etat(etat_);
    // The stock is read again however the window was closed, since the result code does not tell
    // whether something was changed inside.
    connect(f, &CoucheModale::ferme, this, [etat, recharger](int) {
        if (etat && recharger) etat->rafraichirStock();
    });
    f->ouvrir();
}

// Same window and same refresh on closing as `ouvrirRoute`, around a placeholder page.
void ActionsVente::ouvrirEnConstruction(QSize taille, bool recharger) {
    if (!ecran_) return;
    auto* f = new FenetreFlottante(ecran_, new EcranEnConstruction, taille);
    QPointer<VenteEtat> etat(etat_);
    connect(f, &CoucheModale::ferme, this, [etat, recharger](int) {
        if (etat && recharger) etat->rafraichirStock();
    });
    f->ouvrir();
}

void ActionsVente::_nouvelAvoir() {
    if (!ecran_ || refuser(actionsvente::Action::nouvelAvoir)) return;
    auto* d = new DialogueSuperpose(ecran_, responsiveDialogWidth(ecran_, 400));
    d->setObjectName(QStringLiteral("dialogNouvelAvoir"));
    d->definirTitre(icones::recu, QStringLiteral("Nouvel avoir"));
    // Adds a label and its field to the dialog and returns the field. The order of the calls is
    // the order on screen.
    auto champ = [d](const QString& libelle, const QString& nom) {
        auto* l = new QLabel(libelle, d->carte());
        l->setProperty("role", QStringLiteral("secondaire"));
        d->contenu()->addWidget(l);
        auto* e = new QLineEdit(d->carte());
        e->setObjectName(nom);
        d->contenu()->addWidget(e);
        return e;
    };
    QLineEdit* client = champ(QStringLiteral("Client"), QStringLiteral("avoirClient"));
    client->setPlaceholderText(QStringLiteral("Ordinaire"));
    QLineEdit* montant = champ(QStringLiteral("Montant"), QStringLiteral("avoirMontant"));
    montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QLineEdit* motif = champ(QStringLiteral("Motif (optionnel)"), QStringLiteral("avoirMotif"));
    auto* lNotes = new QLabel(QStringLiteral("Notes (optionnel)"), d->carte());
    lNotes->setProperty("role", QStringLiteral("secondaire"));
    d->contenu()->addWidget(lNotes);
    auto* notes = new QPlainTextEdit(d->carte());
    notes->setObjectName(QStringLiteral("avoirNotes"));
    // Room for two lines of text plus 16 for the borders: a line spacing of 18 gives 52.
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 2 + 16);
    d->contenu()->addWidget(notes);

    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setProperty("variante", QStringLiteral("texte"));
    auto* creer = new QPushButton(QStringLiteral("Créer"), d->carte());
    creer->setObjectName(QStringLiteral("creerAvoir"));
    creer->setProperty("variante", QStringLiteral("rempli"));
    d->ajouterAction(annuler);
    d->ajouterAction(creer);
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    // An amount that does not read leaves the dialog open.
    connect(creer, &QPushButton::clicked, d, [d, montant] {
        if (vente::lireMontantAvoir(montant->text())) d->fermer(1);
    });
    QPointer<VenteEtat> etat(etat_);
    QPointer<QWidget> ecran(ecran_);
    // The fields are read here through plain pointers, so the dialog must still exist when it
    // emits `ferme`. Result 1 comes from the create button and 0 from the cancel button.
    connect(d, &CoucheModale::ferme, this, [etat, ecran, d, client, montant, motif, notes](int r) {
        if (r != 1 || !etat) return;
        // The signal carries only a number, so the amount is read a second time; the button's own
        // test has already kept an unreadable one from getting here with result 1.
        const auto m = vente::lireMontantAvoir(montant->text());
        if (!m) return;
        DatabaseService* db = etat->db();
        const SessionUtilisateur* session = etat->session();
        ImprimanteTicket* imprimante = &etat->imprimante();
        etat->creerAvoirManuel(client->text(), *m, motif->text(), notes->toPlainText(),
                               [ecran, db, session, imprimante](const Avoir& a) {
                                   // Without the screen, only the offer to print the ticket is
                                   // dropped.
                                   if (!ecran || !db || !session) return;
                                   proposerTicketAvoir(ecran.data(), *db, *session, *imprimante, a);
                               });
        Q_UNUSED(d);
    });
    d->ouvrir();
    client->setFocus();
}

void ActionsVente::_voirAvoirsMonnaie() {
    if (refuser(actionsvente::Action::listeAvoirs)) return;
    // No stock refresh on closing, unlike the drinks' list and the pending sales.
    ouvrirRoute(12, {950, 620}, false);
}

void ActionsVente::_nouvelAvoirBoisson() {
    if (refuser(actionsvente::Action::consigner)) return;
    if (!ecran_ || !etat_->db() || !etat_->session() || !ouvertures_.consignation) return;
    DatabaseService* db = etat_->db();
    // The settings are read in a task, and the screen or the state may be gone when the answer
    // comes.
    QPointer<QWidget> ecran(ecran_);
    QPointer<VenteEtat> etat(etat_);
    // A copy taken at the click: the consignment window gets this list even if the state reloads
    // its own in the meantime.
    const QList<StockProduit> produits = etat_->produits();
    tache::lancer(
        ecran_, [db] { return ParametresLecture(*db).getConfig(); },
        [ecran, etat, produits, consignation = ouvertures_.consignation](tache::Issue<ConfigCave> r) {
            if (!ecran || !etat) return;
            // Unreadable settings do not block the consignment; the stock display then falls back
            // to "vendable".
            const QString mode = r.ok() ? r->affichageStockType : QStringLiteral("vendable");
            consignation(ecran.data(), mode, produits, [etat](const QString& numero) {
                // Tested again, because this runs when the consignment has been created, long
                // after the test made at opening.
                if (!etat) return;
                etat->rafraichirStock();
                Q_EMIT etat->message(QStringLiteral("Consignation %1 créée").arg(numero),
                                     VenteEtat::GenreMessage::succes);
            });
        });
}

void ActionsVente::_voirAvoirsBoissons() {
    if (refuser(actionsvente::Action::deconsigner)) return;
    ouvrirRoute(13, {950, 620}, true);
}

void ActionsVente::_ouvrirEchangeProduit() {
    // The right is tested before the other conditions, so a user without it gets the refusal
    // message, whereas a missing database, session or callback ends the action silently.
    if (!ecran_ || refuser(actionsvente::Action::echanger) || !etat_->db() || !etat_->session() ||
        !ouvertures_.echangeProduit)
        return;
    QPointer<VenteEtat> etat(etat_);
    ouvertures_.echangeProduit(ecran_, [etat](const QString& numero) {
        if (!etat) return;
        etat->rafraichirStock();
        Q_EMIT etat->message(QStringLiteral("Échange ") + numero + QStringLiteral(" enregistré"),
                             VenteEtat::GenreMessage::succes);
    });
}

void ActionsVente::_voirVentesEnAttente() {
    if (refuser(actionsvente::Action::ventesEnAttente)) return;
    ouvrirRoute(kRouteVentesEnAttente, {1150, 700}, true);
}

void ActionsVente::_dialogPresenceServeurs() {
    // Here a missing right ends the action without a message, as it does not go through `refuser`.
    if (!ecran_ || !etat_->sousDroit(codeDroit(Droit::presenceServeurs))) return;
    auto* d = new DialogueSuperpose(ecran_, responsiveDialogWidth(ecran_, 320));
    d->setObjectName(QStringLiteral("dialogPresenceServeurs"));
    d->definirTitre(icones::personneCoche, QStringLiteral("Présence des serveurs"));
    // A working copy shared by the checkboxes and the closing handler. The state's own set changes
    // only on saving, so cancelling needs no undo. Ids without a checkbox stay in the copy and are
    // saved back with the rest.
    auto selection = std::make_shared<QSet<qint64>>(etat_->serveursPresents());
    if (etat_->serveurs().isEmpty()) {
        auto* l = new QLabel(QStringLiteral("Aucun compte serveur configuré."), d->carte());
        l->setProperty("role", QStringLiteral("secondaire"));
        d->contenu()->addWidget(l);
    } else {
        auto* liste = new QWidget;
        auto* v = new QVBoxLayout(liste);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        for (const Utilisateur& u : etat_->serveurs()) {
            auto* c = new QCheckBox(u.nomComplet(), liste);
            // Set before the connection, so the initial tick does not run the handler.
            c->setChecked(selection->contains(u.id));
            const qint64 id = u.id;
            connect(c, &QCheckBox::toggled, d, [selection, id](bool oui) {
                if (oui)
                    selection->insert(id);
                else
                    selection->remove(id);
            });
            v->addWidget(c);
        }
        // Keeps a short list at the top of the area instead of spreading its boxes over the
        // height.
        v->addStretch();
        auto* zone = new ScrollableAvecFleches(liste, {}, d->carte());
        // Half the window's height, kept between 200 and 400: 700 gives 350 and 900 gives 400.
        const int h = ecran_->window()->height() / 2;
        zone->setFixedSize(320, std::clamp(h, 200, 400));
        d->contenu()->addWidget(zone);
    }
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setProperty("variante", QStringLiteral("texte"));
    auto* enregistrer = new QPushButton(QStringLiteral("Enregistrer"), d->carte());
    enregistrer->setProperty("variante", QStringLiteral("rempli"));
    d->ajouterAction(annuler);
    d->ajouterAction(enregistrer);
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    connect(enregistrer, &QPushButton::clicked, d, [d] { d->fermer(1); });
    QPointer<VenteEtat> etat(etat_);
    connect(d, &CoucheModale::ferme, this, [etat, selection](int r) {
        if (r == 1 && etat) etat->enregistrerPresences(*selection);
    });
    d->ouvrir();
}

void ActionsVente::_dialogProduitsDuJour() {
    if (!ecran_) return;
    auto* d = new DialogProduitsDuJour(ecran_, etat_->produits());
    QPointer<VenteEtat> etat(etat_);
    // The choice is asked of the dialog during its closing signal, while it must still exist, and
    // is saved only for result 1.
    connect(d, &CoucheModale::ferme, this, [etat, d](int r) {
        if (r == 1 && etat) etat->enregistrerProduitsDuJour(d->selection());
    });
    d->ouvrir();
}

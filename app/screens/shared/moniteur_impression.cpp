/*
 * Drives a page through its reads of print data. The subclass builds the stack and its content
 * first, then calls demarrer, which connects the sources of new reads and starts the first one.
 * Requests from F5, a pulled list, the failure notice, a restored link or the automatic printer
 * meet in _charger. The flag chargement_ picks the stack's page and is cleared when the first read
 * ends or when sansLecture is called. The free functions at the end dress a card and add a print
 * button to a detail dialog.
 */
#include "screens/shared/moniteur_impression.h"

#include "core/theme/app_theme.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "screens/shared/retour_lien.h"
#include "services/impression/impression_auto_service.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace impressionecrans;

MoniteurImpression::MoniteurImpression(const QString& nom, DatabaseService* db, const SessionUtilisateur* session,
                                       ImpressionAutoService* impression, QWidget* parent)
    : QWidget(parent), db_(db), session_(session), auto_(impression) {
    setObjectName(nom);
    // Lets the page take keyboard focus by click or Tab, so that keyPressEvent can see F5.
    setFocusPolicy(Qt::StrongFocus);
}

// Stays out of the base constructor because it calls montrerAutomate and _charger, which are pure
// virtual there.
void MoniteurImpression::demarrer() {
    if (auto_)
        // The automatic printer notifies from its worker: queued to this page, dropped with it.
        connect(auto_, &ImpressionAutoService::changed, this, &MoniteurImpression::_onAutoChanged,
                Qt::QueuedConnection);
    _onAutoChanged();
    if (db_) relireAuRetourDuLien(this, *db_, [this] { _charger(); });
    _charger();
}

// The spinner must be added first: montrerPile counts on index 0 for it and index 1 for the
// content.
QStackedWidget* MoniteurImpression::construirePile(QWidget* parent) {
    pile_ = new QStackedWidget(parent);
    attente_ = new QWidget(pile_);
    auto* va = new QVBoxLayout(attente_);
    va->addStretch(1);
    va->addWidget(new Indicateur(36, {}, attente_), 0, Qt::AlignHCenter);
    va->addStretch(1);
    pile_->addWidget(attente_);
    return pile_;
}

// Needs pile_ from construirePile, and must run before a read ends, since the end of a read uses
// echec_ and contenu_.
void MoniteurImpression::ajouterContenu(QWidget* contenu, const QString& quoi) {
    auto* page = new QWidget(pile_);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    echec_ = new listeperiode::EchecLecture(page, quoi, [this] { _charger(); });
    v->addWidget(echec_, 0, Qt::AlignTop);
    contenu->setParent(page);
    v->addWidget(contenu, 1);
    contenu_ = contenu;
    pile_->addWidget(page);
}

void MoniteurImpression::montrerPile() {
    // The spinner stands for the first read only: later reloads, twice a second while the automatic
    // printer runs, replace the cards in place.
    pile_->setCurrentIndex(chargement_ ? 0 : 1);
}

// Asks the stack, not chargement_, so the answer changes only once montrerPile has switched the
// page.
QString MoniteurImpression::etatPile(const QString& charge) const {
    return pile_->currentWidget() == attente_ ? QStringLiteral("chargement") : charge;
}

void MoniteurImpression::relierBarre(BarreImpressionAuto* barre, std::function<void(bool)> basculer) {
    connect(barre, &BarreImpressionAuto::verifierDemande, this, [this] {
        if (auto_) auto_->lancerVerification();
    });
    connect(barre, &BarreImpressionAuto::basculee, this, [this, basculer = std::move(basculer)](bool valeur) {
        if (auto_) basculer(valeur);
    });
}

void MoniteurImpression::relierListe(ListeDeuxSections* liste) {
    connect(liste, &ListeDeuxSections::tiree, this, [this] { _charger(); });
}

// Passes true because leaving the spinner is a first display, though no read ran;
// chargementsTermines_ does not move.
void MoniteurImpression::sansLecture() {
    chargement_ = false;
    afficher(true);
}

// The bar is refreshed before the null test, so a post with no automatic printer still shows its
// state.
void MoniteurImpression::_onAutoChanged() {
    montrerAutomate();
    if (!auto_) return;
    if (relectures_.notifier(isVisible())) _charger();
}

void MoniteurImpression::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (relectures_.montree()) _charger();
}

// F5 stops here; other keys go to QWidget, which lets them travel on to the parent.
void MoniteurImpression::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        _charger();
        return;
    }
    QWidget::keyPressEvent(e);
}

namespace impressionecrans {

// Printed wins over failed: with both flags true the card gets the tick and "Réimprimer".
void statutCarte(ContenuCarte& c, bool imprime, bool echec) {
    if (imprime) {
        c.statut = icones::coche;
        c.couleurStatut = RoleCouleur::succes;
    } else if (echec) {
        c.statut = icones::erreur;
        c.couleurStatut = RoleCouleur::erreur;
    } else {
        c.statut = icones::attente;
        c.couleurStatut = RoleCouleur::avertissement;
    }
    c.infobulleImpression = imprime ? QStringLiteral("Réimprimer") : QStringLiteral("Imprimer maintenant");
}

void actionImprimerDetail(DialogueSuperpose* dlg, bool imprime, std::function<void()> imprimer) {
    auto* b = new QPushButton(imprime ? QStringLiteral("Réimprimer") : QStringLiteral("Imprimer"), dlg->carte());
    b->setObjectName(QStringLiteral("imprimerDetail"));
    b->setProperty("variante", "rempli");
    b->setIcon(icones::icone(icones::imprimante, RoleCouleur::surAccent));
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, dlg, [dlg, imprimer = std::move(imprimer)] {
        // The local copy keeps the function alive if closing the dialog destroys the button and
        // this lambda with it.
        const std::function<void()> suite = imprimer;
        dlg->fermer(1);
        suite();
    });
    dlg->ajouterAction(b);
}

}  // namespace impressionecrans

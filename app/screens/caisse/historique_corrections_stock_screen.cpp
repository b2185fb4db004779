/*
 * Shows the stock corrections of a period as tappable cards, with filters for the dates and the
 * till. A change of filter stores its value in a field and calls _charger, which reads through a
 * copy of the service and hands the result to afficher. afficher rebuilds the rows from the
 * fields, so the fields hold the state and the widgets follow it. Tapping a card goes to
 * _voirDetail, which reads that correction's lines and opens the detail, with a retry when the
 * read fails. Without a database the service stays empty and both reads stop early.
 */
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/barre_titre.h"
#include "core/utils/formatters.h"
#include "screens/caisse/historique_corrections_stock_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/caisse/detail_correction.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/formats_correction.h"
#include "screens/shared/widgets/barre_periode.h"
#include "services/commun/database_service.h"
#include "services/parametres/parametres_service.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace correctionecran;

namespace {

// A card that opens its detail when tapped.
class LigneTapable : public QFrame {
public:
    // The action must be callable, since the release handler runs it without testing it first.
    LigneTapable(std::function<void()> action, QWidget* parent) : QFrame(parent), action_(std::move(action)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // Testing the position lets the user cancel a tap by sliding off the card before letting go.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) action_();
    }

private:
    std::function<void()> action_;
};

}  // namespace

// The clock is kept by reference, so it must outlive the screen. The period has to be set before
// construire, which passes both dates to the period bar.
HistoriqueCorrectionsStockScreen::HistoriqueCorrectionsStockScreen(DatabaseService* db, QWidget* parent,
                                                                   const Horloge& horloge)
    : QWidget(parent), db_(db), horloge_(horloge) {
    setObjectName(QStringLiteral("HistoriqueCorrectionsStockScreen"));
    const QDate aujourdhui = horloge_.aujourdhui();
    // The opening period runs from the first of the current month to today: on 17 March it covers
    // 1 to 17 March, and on the 1st it is a single day.
    debut_ = QDate(aujourdhui.year(), aujourdhui.month(), 1);
    fin_ = aujourdhui;
    if (db_) service_.emplace(*db_);
    construire();
    // The zero timer puts the first read off until the event loop runs, after the constructor has
    // returned. With the screen as its context, the call is dropped if the screen is destroyed
    // before then.
    QTimer::singleShot(0, this, [this] {
        _charger();
        if (!db_) return;
        // A local copy lets the work capture the database pointer alone instead of the screen.
        DatabaseService* db = db_;
        tache::lancer(
            this, [db] { return ParametresLecture(*db).getCaisses(false); },
            [this](tache::Issue<QList<Caisse>> r) {
                // When the tills can't be read, the list keeps the single "Toutes les caisses"
                // entry made in construire, and the corrections are still shown.
                if (!r.ok()) return;
                // The choice is saved before clear() wipes it, then looked up again by id rather
                // than by position, which the new entries may shift. An id that is not found gives
                // -1, which max turns into 0, the "Toutes les caisses" entry.
                const QVariant choisi = caisses_->currentData();
                caisses_->blockSignals(true);
                caisses_->clear();
                caisses_->addItem(QStringLiteral("Toutes les caisses"), QVariant());
                for (const Caisse& c : *r) caisses_->addItem(c.nom, c.id);
                caisses_->setCurrentIndex(std::max(0, caisses_->findData(choisi)));
                caisses_->blockSignals(false);
            });
    });
}

// Only the parts that exist are joined, so a missing day or till leaves no stray separator. The
// creation time is always there.
QString HistoriqueCorrectionsStockScreen::ligneSecondaire(const CorrectionStock& c) {
    QStringList parts;
    if (c.jour_concerne) parts << QStringLiteral("Jour du ") + Formatters::date(*c.jour_concerne);
    parts << Formatters::dateHeure(c.created_at);
    if (!c.caisse_texte.isEmpty()) parts << c.caisse_texte;
    return parts.join(QStringLiteral(" · "));
}

// The closing number alone decides the status: with arret_id 12 the badge reads "Consommée · Arrêt
// N°12", without one "En attente".
QString HistoriqueCorrectionsStockScreen::badge(const CorrectionStock& c) {
    return c.arret_id ? QStringLiteral("Consommée · Arrêt N°%1").arg(*c.arret_id) : QStringLiteral("En attente");
}

void HistoriqueCorrectionsStockScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitre(this, icones::horlogeRetour, QStringLiteral("Historique des corrections de stock")).barre);

    auto* zone = miseenpage::zoneDefilante(nullptr, this, Qt::ScrollBarAsNeeded);
    auto* fond = new QWidget();
    auto* centre = new QHBoxLayout(fond);
    centre->setContentsMargins(16, 8, 16, 16);
    contenu_ = new QWidget(fond);
    contenu_->setMaximumWidth(720);
    // The weights 1, 100, 1 give the content nearly all the width until it reaches its 720
    // maximum. Beyond that the two side stretches share the rest equally: in 1000 pixels, about
    // 140 remain on each side.
    centre->addStretch(1);
    centre->addWidget(contenu_, 100);
    centre->addStretch(1);
    zone->setWidget(fond);
    v->addWidget(zone, 1);

    auto* c = new QVBoxLayout(contenu_);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(8);
    auto* filtres = new QHBoxLayout();
    filtres->setSpacing(8);
    barrePeriode_ = new BarrePeriode(debut_, fin_, contenu_,
                                     {.nomDu = QStringLiteral("dateDu"), .nomAu = QStringLiteral("dateAu")});
    barrePeriode_->definirDernierJour(horloge_.aujourdhui());
    connect(barrePeriode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        debut_ = *du;
        fin_ = *au;
        _charger();
    });
    caisses_ = new QComboBox(contenu_);
    caisses_->setObjectName(QStringLiteral("filtreCaisse"));
    caisses_->addItem(QStringLiteral("Toutes les caisses"), QVariant());
    // The activated signal answers the user's choice only, so setting the index from code starts
    // no read. The "Toutes les caisses" entry carries an invalid QVariant, which becomes nullopt,
    // meaning no till filter.
    connect(caisses_, &QComboBox::activated, this, [this](int i) {
        const QVariant id = caisses_->itemData(i);
        caisse_ = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
        _charger();
    });
    auto* actualiser = new QPushButton(QStringLiteral("Actualiser"), contenu_);
    actualiser->setObjectName(QStringLiteral("actualiserHistorique"));
    actualiser->setProperty("variante", "rempli");
    actualiser->setIcon(icones::icone(icones::loupe, RoleCouleur::surAccent));
    connect(actualiser, &QPushButton::clicked, this, [this] { _charger(); });
    statut_ = new QLabel(contenu_);
    statut_->setObjectName(QStringLiteral("statutHistorique"));
    statut_->setProperty("role", "secondaire");
    filtres->addWidget(barrePeriode_);
    filtres->addWidget(caisses_, 1, Qt::AlignBottom);
    filtres->addWidget(actualiser, 0, Qt::AlignBottom);
    c->addLayout(filtres);
    c->addWidget(statut_);

    indicateur_ = new Indicateur(32, {}, contenu_);
    c->addWidget(indicateur_, 0, Qt::AlignHCenter);
    echec_ =
        new listeperiode::EchecLecture(contenu_, QStringLiteral("les corrections de stock"), [this] { _charger(); });
    c->addWidget(echec_, 0, Qt::AlignTop);
    indicateur_->hide();
    lignes_ = new QVBoxLayout();
    lignes_->setSpacing(6);
    c->addLayout(lignes_);
    c->addStretch(1);
    // This first call must stay last, because afficher uses the period bar, the status, the
    // indicator, the failure panel and the row layout without testing them for null.
    afficher();
}

// The dates are not checked for order here. The bar catches up when _charger calls afficher, which
// writes both fields into it.
void HistoriqueCorrectionsStockScreen::definirPeriode(const QDate& debut, const QDate& fin) {
    debut_ = debut;
    fin_ = fin;
    _charger();
}

void HistoriqueCorrectionsStockScreen::choisirCaisse(std::optional<qint64> caisseId) {
    caisse_ = caisseId;
    _charger();
}

// afficher runs twice per load: first with chargement_ set, to clear the rows and show the
// indicator, then with the outcome. chargements_ rises once per finished load, whether it
// succeeded, failed or had no service to read from.
void HistoriqueCorrectionsStockScreen::_charger() {
    chargement_ = true;
    afficher();
    if (!service_) {
        chargement_ = false;
        ++chargements_;
        afficher();
        return;
    }
    // The work owns copies of the service and of the filters, so a filter changed during the read
    // does not alter the query under way.
    CorrectionStockLecture service = *service_;
    tache::lancer(
        this,
        [service, caisse = caisse_, debut = debut_, fin = fin_]() mutable {
            return service.getHistoriqueComplet(caisse, debut, fin);
        },
        [this](tache::Issue<QList<CorrectionStock>> r) {
            // A failed read keeps the corrections shown and says so.
            if (echec_->lu(r)) corrections_ = *r;
            // The flag has to drop before afficher, which otherwise returns before drawing any
            // row.
            chargement_ = false;
            ++chargements_;
            afficher();
        });
}

void HistoriqueCorrectionsStockScreen::afficher() {
    barrePeriode_->definirPeriode(debut_, fin_);
    // The count comes from the corrections held, so after a failed read it is still that of the
    // last successful one.
    statut_->setText(chargement_ ? QStringLiteral("Chargement…")
                                 : QStringLiteral("%1 correction(s)").arg(corrections_.size()));
    indicateur_->setVisible(chargement_);
    // takeAt passes ownership of the layout item to the caller, and deleting that item does not
    // delete its widget. Both therefore have to be released, or old rows would pile up at each
    // refresh.
    while (QLayoutItem* it = lignes_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();  // gone from sight at once, deleted on the next turn
            w->deleteLater();
        }
        delete it;
    }
    // The failure panel is asked before the empty case, so that a failed first read is not
    // presented as a period without corrections.
    if (chargement_ || echec_->masque(corrections_.isEmpty())) return;
    if (corrections_.isEmpty()) {
        auto* vide = new QLabel(QStringLiteral("Aucune correction sur cette période"), contenu_);
        vide->setObjectName(QStringLiteral("aucuneCorrectionPeriode"));
        vide->setAlignment(Qt::AlignCenter);
        vide->setProperty("role", "secondaire");
        lignes_->addWidget(vide);
        return;
    }
    for (const CorrectionStock& c : corrections_) {
        // Each row holds its own copy of the correction, so its tap does not depend on
        // corrections_, which the next read replaces.
        auto* f = new LigneTapable([this, c] { _voirDetail(c); }, contenu_);
        f->setObjectName(QStringLiteral("ligneHistorique"));
        f->setProperty("role", "carte");
        auto* h = new QHBoxLayout(f);
        h->setContentsMargins(14, 8, 8, 8);
        auto* textes = new QVBoxLayout();
        auto* haut = new QHBoxLayout();
        auto* libelle = new QLabel(c.libelle(), f);
        apparence::texte(libelle, 0, 700);
        auto* b = new QLabel(badge(c), f);
        b->setObjectName(QStringLiteral("badgeStatut"));
        b->setProperty("arretee", c.arret_id.has_value());
        haut->addWidget(libelle);
        haut->addWidget(b);
        haut->addStretch(1);
        auto* bas = new QLabel(ligneSecondaire(c), f);
        bas->setProperty("role", "secondaire");
        apparence::texte(bas, 12);
        textes->addLayout(haut);
        textes->addWidget(bas);
        h->addLayout(textes, 1);
        // The amount is reduced to its sign for sensEcart: a gap of -1500 gives -1, zero gives 0
        // and +300 gives 1.
        const qint64 s = c.ecart_financier.estNegatif() ? -1 : c.ecart_financier.estNul() ? 0 : 1;
        auto* m = new QLabel(nf(c.ecart_financier, true), f);
        apparence::texte(m, 0, 700);
        m->setProperty("signeCorrection", sensEcart(s));
        h->addWidget(m);
        auto* chevron = new QLabel(f);
        icones::poser(chevron, icones::flecheDroite, RoleCouleur::texteSecondaire, 20);
        h->addWidget(chevron);
        lignes_->addWidget(f);
    }
}

// The result arrives later, when the row that passed this reference may already be deleted. The
// callback therefore captures its own copy of the correction.
void HistoriqueCorrectionsStockScreen::_voirDetail(const CorrectionStock& c) {
    if (!service_) return;
    CorrectionStockLecture service = *service_;
    tache::lancer(
        this, [service, id = c.id, h = c.arret_id.has_value()]() mutable { return service.getLignes(id, h); },
        [this, c](tache::Issue<QList<CorrectionStockLigne>> r) {
            // The cast to void drops the call's result, so the lambda can open the detail and
            // leave in one statement.
            if (r.ok()) return (void)ouvrirDetailCorrection(this, c.libelle(), *r, true);
            ouvrirDetailCorrection(this, c.libelle(), {}, true,
                                   EchecDetailCorrection{r.echec.estInjoignable(),
                                                         [g = QPointer<HistoriqueCorrectionsStockScreen>(this), c] {
                                                             if (g) g->_voirDetail(c);
                                                         }});
        });
}

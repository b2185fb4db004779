/*
 * Shows the pending stock corrections of one cash register with their financial effect, and lets
 * the user start, modify, cancel or inspect one. The constructor builds the widgets and queues
 * _charger, which reads registers and users, then hands over to _rafraichirCaisse for the
 * corrections and the pending amount, and afficher redraws from those fields. Reads run in tasks
 * that work on a copy of the service and leave the widgets to the reply. A successful change comes
 * back through _rafraichirCaisse, so the list is read again and not patched in place.
 */
#include "screens/caisse/correction_stock_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "core/widgets/tache.h"
#include "screens/caisse/detail_correction.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/formats_correction.h"
#include "screens/shared/session_auth.h"
#include "screens/shared/widgets/barre_titre.h"
#include "services/commun/database_service.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_absente.h"
#include "services/commun/session_utilisateur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

using namespace correctionecran;

// The returned function keeps the bare session pointer, so the session must outlive it. The cast
// gives null for a null session as well as for one that is not a SessionAuth, and both answer with
// a refusal.
VerifierMotDePasse verifierParLaSession(const SessionUtilisateur* session) {
    return [session](qint64 id, const QString& mdp) -> ResultatAuth {
        if (auto* s = dynamic_cast<const SessionAuth*>(session)) return s->auth().verifierMotDePasseCompte(id, mdp);
        return {false, QStringLiteral("Vérification impossible")};
    };
}

namespace {

// What the first task brings back in one go, so that registers and users succeed or fail together.
struct PremierChargement {
    QList<Caisse> caisses;
    QList<Utilisateur> utilisateurs;
};

// What the correction dialog needs before it can open. The lines are filled only when an existing
// correction is modified.
struct Ouverture {
    QList<StockProduit> produits;
    bool premiere = false;
    std::optional<QDateTime> derniere;
    QList<CorrectionStockLigne> lignes;
};

}  // namespace

CorrectionStockScreen::CorrectionStockScreen(DatabaseService* db, const SessionUtilisateur* session,
                                             VerifierMotDePasse verifier, QWidget* parent, const Horloge& horloge)
    : QWidget(parent), db_(db), session_(session), verifier_(std::move(verifier)), horloge_(horloge) {
    setObjectName(QStringLiteral("CorrectionStockScreen"));
    // Without a database the service stays empty, and the other methods test for that before
    // reading. A null session is replaced by sessionOuAbsente because the service takes a
    // reference.
    if (db_) service_.emplace(*db_, sessionOuAbsente(session_));
    construire();
    // The zero timer lets the constructor return before loading begins, and having the screen as
    // its context drops the call if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { _charger(); });
}

bool CorrectionStockScreen::estAdminOuGerant() const { return session_ && session_->estGerantOuAdmin(); }

// The register tied to the session wins over the one picked in the list. The result is empty when
// there is neither, which disables new corrections.
std::optional<qint64> CorrectionStockScreen::_caisseAffichee() const {
    if (session_ && session_->caisseId()) return session_->caisseId();
    return caisseChoisie_;
}

QString CorrectionStockScreen::nomCaisse(qint64 id) const {
    for (const Caisse& c : caissesActives_)
        if (c.id == id) return c.nom;
    // An id missing from the loaded list still gets a readable name: 7 gives "Caisse #7".
    return QStringLiteral("Caisse #%1").arg(id);
}

// Creates the widgets once; afficher later changes only their texts and visibility and the cards.
// The spinner and the scroll area share the same place, and one of them is shown at a time.
void CorrectionStockScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitre(this, icones::listeControle, QStringLiteral("Vérification et correction du stock")).barre);

    indicateur_ = new QWidget(this);
    auto* iv = new QVBoxLayout(indicateur_);
    iv->addStretch(1);
    iv->addWidget(new Indicateur(36, {}, indicateur_), 0, Qt::AlignHCenter);
    iv->addStretch(1);
    v->addWidget(indicateur_, 1);

    auto* zone = miseenpage::zoneDefilante(nullptr, this, Qt::ScrollBarAsNeeded);
    auto* fond = new QWidget();
    auto* centre = new QHBoxLayout(fond);
    centre->setContentsMargins(16, 8, 16, 16);
    contenu_ = new QWidget(fond);
    // With stretches of 1, 100 and 1 the content takes nearly the whole width until it reaches 720
    // pixels. Past that, the two outer stretches share the rest and keep it centred.
    contenu_->setMaximumWidth(720);
    centre->addStretch(1);
    centre->addWidget(contenu_, 100);
    centre->addStretch(1);
    zone->setWidget(fond);
    v->addWidget(zone, 1);
    // Hidden from the start, so the spinner alone is seen until the first afficher.
    zone->hide();
    zone_ = zone;

    auto* c = new QVBoxLayout(contenu_);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(12);

    // A manager or administrator works alone in any case, as the button's handler shows, so the
    // choice is offered only to the others.
    if (!estAdminOuGerant()) {
        auto* bloc = new QWidget(contenu_);
        auto* bv = new QVBoxLayout(bloc);
        bv->setContentsMargins(0, 0, 0, 0);
        seul_ = new QCheckBox(
            QStringLiteral("Je ne passe pas la main à un autre caissier — je fais la vérification moi-même"), bloc);
        seul_->setObjectName(QStringLiteral("caseSeul"));
        connect(seul_, &QCheckBox::toggled, this, [this](bool b) { adminSeul_ = b; });
        auto* aide =
            new QLabel(QStringLiteral("Aucun caissier entrant ni second mot de passe ne seront demandés."), bloc);
        aide->setProperty("role", "secondaire");
        aide->setWordWrap(true);
        bv->addWidget(seul_);
        bv->addWidget(aide);
        c->addWidget(bloc);
    }

    blocCaisse_ = new QWidget(contenu_);
    auto* bc = new QVBoxLayout(blocCaisse_);
    bc->setContentsMargins(0, 0, 0, 0);
    bc->addWidget(new QLabel(QStringLiteral("Caisse"), blocCaisse_));
    caisses_ = new QComboBox(blocCaisse_);
    caisses_->setObjectName(QStringLiteral("choixCaisse"));
    // The activated signal comes from the user's choice alone. Filling the list and setting its
    // index in _charger therefore do not start an extra refresh.
    connect(caisses_, &QComboBox::activated, this, [this](int i) {
        caisseChoisie_ = caisses_->itemData(i).toLongLong();
        _rafraichirCaisse();
    });
    bc->addWidget(caisses_);
    // With a register tied to the session, _caisseAffichee would ignore a choice made here, so the
    // list is not shown.
    blocCaisse_->setVisible(!(session_ && session_->caisseId()));
    c->addWidget(blocCaisse_);

    auto* panneau = new QFrame(contenu_);
    panneau->setProperty("role", "carte");
    auto* pv = new QVBoxLayout(panneau);
    pv->setContentsMargins(18, 14, 18, 14);
    auto* lib = new QLabel(QStringLiteral("Écart financier en attente (non consommé par un arrêt)"), panneau);
    lib->setProperty("role", "secondaire");
    montant_ = new QLabel(panneau);
    montant_->setObjectName(QStringLiteral("ecartEnAttente"));
    sousTexte_ = new QLabel(panneau);
    sousTexte_->setObjectName(QStringLiteral("texteEnAttente"));
    sousTexte_->setWordWrap(true);
    pv->addWidget(lib);
    pv->addWidget(montant_);
    pv->addWidget(sousTexte_);
    c->addWidget(panneau);

    nouvelle_ = new QPushButton(QStringLiteral("Nouvelle correction du stock"), contenu_);
    nouvelle_->setObjectName(QStringLiteral("nouvelleCorrection"));
    nouvelle_->setProperty("variante", "rempli");
    nouvelle_->setIcon(icones::icone(icones::plus, RoleCouleur::surAccent));
    // The tick box is read at the moment of the click, through adminSeul_. The role takes
    // precedence over it.
    connect(nouvelle_, &QPushButton::clicked, this, [this] { _demarrerCorrection(estAdminOuGerant() || adminSeul_); });
    c->addWidget(nouvelle_);

    entete_ = new QLabel(contenu_);
    apparence::texte(entete_, 16, 700);
    c->addWidget(entete_);
    // This layout holds only what afficher puts in it, since each redraw empties it completely.
    // The stretch added after it keeps the cards at the top.
    cartes_ = new QVBoxLayout();
    cartes_->setSpacing(8);
    c->addLayout(cartes_);
    c->addStretch(1);
}

void CorrectionStockScreen::_charger() {
    chargement_ = true;
    // With no service there is nothing to wait for, so the loading state ends here and an empty
    // screen is drawn.
    if (!service_) {
        chargement_ = false;
        afficher();
        return;
    }
    // The pointer is copied into a local so that the task captures the database and not the
    // screen.
    DatabaseService* db = db_;
    tache::lancer(
        this,
        [db] {
            ParametresLecture p(*db);
            return PremierChargement{p.getCaisses(true), p.getUtilisateurs()};
        },
        [this](tache::Issue<PremierChargement> r) {
            // A failed read leaves the earlier lists in place, and the steps below still run,
            // because _rafraichirCaisse is what ends the loading state.
            if (r.ok()) {
                caissesActives_ = r->caisses;
                caissiers_.clear();
                // Only active cashiers are kept, as the list given to the correction dialog.
                for (const Utilisateur& u : r->utilisateurs)
                    if (u.role == RoleUtilisateur::caissier && u.actif) caissiers_ << u;
            }
            caisses_->clear();
            for (const Caisse& c : caissesActives_) caisses_->addItem(c.nom, c.id);
            // A choice already made survives a reload. Otherwise the session's register is taken,
            // then the first of the list, and with an empty list the choice stays empty.
            if (!caisseChoisie_) {
                if (session_ && session_->caisseId())
                    caisseChoisie_ = session_->caisseId();
                else if (!caissesActives_.isEmpty())
                    caisseChoisie_ = caissesActives_.first().id;
            }
            if (caisseChoisie_) caisses_->setCurrentIndex(std::max(0, caisses_->findData(*caisseChoisie_)));
            _rafraichirCaisse();
        });
}

// Reads the register's pending corrections and their pending amount together, then redraws. It is
// the last step of the first load and of each successful creation, modification or cancellation.
void CorrectionStockScreen::_rafraichirCaisse() {
    const auto caisse = _caisseAffichee();
    if (!caisse || !service_) {
        // Without a register, what an earlier one left must go, or its corrections and amount
        // would remain on display.
        corrections_.clear();
        ecart_ = Montant();
        chargement_ = false;
        ++rafraichissements_;
        afficher();
        return;
    }
    // The task gets its own copy of the service, so it does not depend on the screen's member. The
    // lambda is mutable because a captured copy would otherwise be const.
    CorrectionStockService service = *service_;
    tache::lancer(
        this,
        [service, c = *caisse]() mutable {
            auto liste = service.getProvisoiresPourCaisse(c);
            return std::make_pair(liste, service.ecartFinancierEnAttente(c));
        },
        [this](tache::Issue<std::pair<QList<CorrectionStock>, Montant>> r) {
            // On failure the previous list and amount stay on screen. The loading state still ends
            // and the counter still goes up, so the counter tells of finished refreshes, not
            // successful ones.
            if (r.ok()) {
                corrections_ = r->first;
                ecart_ = r->second;
            }
            chargement_ = false;
            ++rafraichissements_;
            afficher();
        });
}

// Redraws the whole screen from chargement_, ecart_ and corrections_ without reading anything, so
// these must be set before the call.
void CorrectionStockScreen::afficher() {
    indicateur_->setVisible(chargement_);
    zone_->setVisible(!chargement_);
    // Reduces the amount to -1, 0 or 1, which selects both the style and the sentence below: a
    // pending shortage gives -1 and the "Manque" text.
    const qint64 s = ecart_.estNegatif() ? -1 : ecart_.estNul() ? 0 : 1;
    montant_->setText(nf(ecart_, true));
    // Nothing pending keeps the text's colour.
    apparence::texte(montant_, 28, 800);
    apparence::proprieteStyle(montant_, "signeCorrection", s == 0 ? QVariant() : QVariant(sensEcart(s)));
    sousTexte_->setText(s < 0   ? QStringLiteral("Manque — sera déduit au prochain arrêt de cette caisse")
                        : s > 0 ? QStringLiteral("Surplus — sera ajouté au prochain arrêt de cette caisse")
                                : QStringLiteral("Aucun écart en attente"));
    nouvelle_->setEnabled(_caisseAffichee().has_value());
    entete_->setText(QStringLiteral("Corrections en attente (%1)").arg(corrections_.size()));
    // takeAt gives up ownership of the layout item, and deleting the item does not delete its
    // widget, so both have to be disposed of. Taking index 0 until nothing is left avoids skipping
    // entries as the layout shrinks.
    while (QLayoutItem* it = cartes_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();  // gone from sight at once, deleted on the next turn
            w->deleteLater();
        }
        delete it;
    }
    if (corrections_.isEmpty()) {
        auto* vide = new QLabel(QStringLiteral("Aucune correction en attente"), contenu_);
        vide->setObjectName(QStringLiteral("aucuneCorrection"));
        vide->setAlignment(Qt::AlignCenter);
        vide->setProperty("role", "secondaire");
        cartes_->addWidget(vide);
        return;
    }
    // The position in the list decides which card is the last, and only that one may offer to
    // modify or cancel.
    for (int i = 0; i < corrections_.size(); ++i)
        cartes_->addWidget(carte(corrections_[i], i == corrections_.size() - 1));
}

// Builds one card with its title, dates, signed amount and buttons. Each button keeps its own copy
// of the correction, because corrections_ may be replaced while the card is still there.
QWidget* CorrectionStockScreen::carte(const CorrectionStock& c, bool derniere) {
    auto* f = new QFrame(contenu_);
    f->setObjectName(QStringLiteral("carteCorrection"));
    f->setProperty("role", "carte");
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(14, 10, 8, 10);
    auto* textes = new QVBoxLayout();
    auto* l1 = new QLabel(c.libelle(), f);
    apparence::texte(l1, 0, 700);
    // The day concerned is optional. When it is absent, the line shows just the creation time,
    // without the "Jour du" part and the separator.
    auto* l2 = new QLabel(c.jour_concerne ? QStringLiteral("Jour du ") + Formatters::date(*c.jour_concerne) +
                                                QStringLiteral(" · ") + Formatters::dateHeure(c.created_at)
                                          : Formatters::dateHeure(c.created_at),
                          f);
    l2->setProperty("role", "secondaire");
    apparence::texte(l2, 12);
    textes->addWidget(l1);
    textes->addWidget(l2);
    h->addLayout(textes, 1);
    const qint64 s = c.ecart_financier.estNegatif() ? -1 : c.ecart_financier.estNul() ? 0 : 1;
    auto* m = new QLabel(nf(c.ecart_financier, true), f);
    apparence::texte(m, 0, 700);
    // A zero amount also gets its sign style here, unlike the large pending amount above, which
    // then has the property cleared.
    m->setProperty("signeCorrection", sensEcart(s));
    h->addWidget(m);
    auto bouton = [f](icones::Glyphe g, RoleCouleur couleur, const QString& info, const char* nom) {
        auto* b = new QToolButton(f);
        b->setObjectName(QString::fromLatin1(nom));
        b->setProperty("variante", "icone");
        b->setIcon(icones::icone(g, couleur));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(info);
        return b;
    };
    auto* detail = bouton(icones::oeil, RoleCouleur::texteSecondaire, QStringLiteral("Détail"), "detailCorrection");
    connect(detail, &QToolButton::clicked, this, [this, c] { _voirDetail(c); });
    h->addWidget(detail);
    // The right to modify is asked of the service's rule for the last card only; the others stop
    // at the first test. When it is refused the two buttons are not created at all, and the detail
    // button remains.
    if (derniere && CorrectionStockService::peutModifier(c, *session_)) {
        auto* modifier =
            bouton(icones::crayon, RoleCouleur::texteSecondaire, QStringLiteral("Modifier"), "modifierCorrection");
        connect(modifier, &QToolButton::clicked, this, [this, c] { _modifierCorrection(c); });
        auto* annuler = bouton(icones::fermer, RoleCouleur::erreur, QStringLiteral("Annuler"), "annulerCorrection");
        connect(annuler, &QToolButton::clicked, this, [this, c] { _annulerCorrection(c); });
        h->addWidget(modifier);
        h->addWidget(annuler);
    }
    return f;
}

// Reads what the dialog needs at the time of the click, then opens it from the reply, so the
// products and the last verification date are fresh each time.
void CorrectionStockScreen::_demarrerCorrection(bool adminSeul) {
    const auto caisse = _caisseAffichee();
    if (!caisse || !service_) return;
    CorrectionStockService service = *service_;
    tache::lancer(
        this,
        [service]() mutable {
            Ouverture o;
            o.produits = service.getProduits();
            o.premiere = service.estPremiereVerification();
            o.derniere = service.derniereDateArret();
            return o;
        },
        [this, adminSeul, c = *caisse](tache::Issue<Ouverture> r) {
            // The dialog does not open on a failed read, as it would have neither products nor
            // verification dates to work from.
            if (!r.ok()) return;
            EntreesCorrection e{.horloge = horloge_};
            e.produits = r->produits;
            e.caisseId = c;
            e.caisseTexte = nomCaisse(c);
            e.adminSeul = adminSeul;
            e.caissiers = caissiers_;
            e.sortantId = session_->userId();
            e.sortantTexte = session_->userNomComplet();
            e.premiereVerification = r->premiere;
            e.dateDerniereVerification = r->derniere;
            // The dialog's answer may come once the screen is gone, so the callback holds a
            // guarded pointer that turns null. The list is read again only when the dialog reports
            // success.
            QPointer<CorrectionStockScreen> garde(this);
            DialogCorrectionStock::ouvrir(this, e, *service_, verifier_, [garde](bool ok) {
                if (garde && ok) garde->_rafraichirCaisse();
            });
        });
}

// Opens the same dialog on an existing correction, with its stored lines added to what a new one
// needs.
void CorrectionStockScreen::_modifierCorrection(const CorrectionStock& correction) {
    if (!service_) return;
    CorrectionStockService service = *service_;
    tache::lancer(
        this,
        [service, id = correction.id]() mutable {
            Ouverture o;
            o.lignes = service.getLignes(id);
            o.produits = service.getProduits();
            o.premiere = service.estPremiereVerification();
            // Asks for the date before the modification and not for the plain latest one that a
            // new correction uses.
            o.derniere = service.derniereDateArretAvantModification();
            return o;
        },
        [this, correction](tache::Issue<Ouverture> r) {
            if (!r.ok()) return;
            // The correction's own register comes first, and the displayed one serves only when it
            // has none. With neither, the dialog is not opened.
            const std::optional<qint64> caisse = correction.caisse_id ? correction.caisse_id : _caisseAffichee();
            if (!caisse) return;
            EntreesCorrection e{.horloge = horloge_};
            e.produits = r->produits;
            e.caisseId = *caisse;
            e.caisseTexte = correction.caisse_texte;
            // Taken from the correction itself, so the current state of the tick box does not
            // alter how it was made.
            e.adminSeul = correction.estAdminSeul();
            e.caissiers = caissiers_;
            e.sortantId = session_->userId();
            e.sortantTexte = session_->userNomComplet();
            e.premiereVerification = r->premiere;
            e.dateDerniereVerification = r->derniere;
            e.correctionExistante = correction;
            e.lignesExistantes = r->lignes;
            QPointer<CorrectionStockScreen> garde(this);
            DialogCorrectionStock::ouvrir(this, e, *service_, verifier_, [garde](bool ok) {
                if (garde && ok) garde->_rafraichirCaisse();
            });
        });
}

// Asks first, naming the correction by its creation time and amount, then cancels it by id in a
// task.
void CorrectionStockScreen::_annulerCorrection(const CorrectionStock& c) {
    const QString question = QStringLiteral("Annuler la correction du %1 (%2) ?")
                                 .arg(Formatters::dateHeure(c.created_at), nf(c.ecart_financier, true));
    confirmer(
        this,
        {QStringLiteral("Annuler cette correction"), question, QStringLiteral("Oui, annuler"), QStringLiteral("Non")},
        [this, id = c.id](bool oui) {
            // The service is tested again and copied only after a yes, so a "Non" starts no task.
            if (!oui || !service_) return;
            CorrectionStockService service = *service_;
            tache::lancer(
                this, [service, id]() mutable { return service.annulerCorrection(id); },
                [this](tache::Issue<ResultatCorrection> r) {
                    // One test covers both a task that failed and a cancellation the service
                    // turned down. Either way the message is shown and the list is left as it was.
                    if (const auto echec = tache::echecResultat(r, QStringLiteral("Erreur lors de l'annulation")))
                        return (void)BarreMessage::erreur(this, *echec);
                    _rafraichirCaisse();
                });
        })
        ->setObjectName(QStringLiteral("confirmationAnnulation"));
}

// Reads the lines on demand, as the cards hold only the correction's heading data.
void CorrectionStockScreen::_voirDetail(const CorrectionStock& c) {
    if (!service_) return;
    CorrectionStockService service = *service_;
    tache::lancer(
        this, [service, id = c.id]() mutable { return service.getLignes(id); },
        [this, c](tache::Issue<QList<CorrectionStockLigne>> r) {
            if (r.ok()) return (void)ouvrirDetailCorrection(this, c.libelle(), *r, false);
            // A failed read opens the same detail dialog with no lines, telling it whether the
            // source was unreachable and giving it a retry. The retry calls this method again,
            // through a guarded pointer because the screen may have closed by then.
            ouvrirDetailCorrection(
                this, c.libelle(), {}, false,
                EchecDetailCorrection{r.echec.estInjoignable(), [g = QPointer<CorrectionStockScreen>(this), c] {
                                          if (g) g->_voirDetail(c);
                                      }});
        });
}

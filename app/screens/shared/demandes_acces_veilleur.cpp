/*
 * Polls for pending access requests and lets the user accept or refuse them one at a time. A timer
 * tick runs the check, which reads the requests in a task, keeps those not shown yet and opens the
 * decision dialog on one of them. The dialog sends the answer in a task of its own, closes with 1
 * once it is recorded and stays open on a failure. Three flags of the watcher hold back a new
 * check: a read under way, a dialog open, and the final stop. The tasks work through the raw
 * database pointer of the context, so that object must outlive them.
 */
#include "screens/shared/demandes_acces_veilleur.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/libelle_erreur.h"
#include "screens/shared/widgets/police_code.h"
#include "services/commun/database_service.h"
#include "services/commun/session_utilisateur.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

icones::Glyphe iconePlateforme(const QString& plateforme) {
    return plateforme == u"android" ? icones::telephone : icones::ordinateur;
}

QString libellePlateforme(const QString& plateforme) {
    if (plateforme == u"android") return QStringLiteral("Téléphone Android");
    // "windows" is the value every desktop post sends, whatever its system: shown as what it is.
    if (plateforme == u"windows") return QStringLiteral("Ordinateur");
    if (plateforme.isEmpty()) return QStringLiteral("Appareil");
    return plateforme;
}

QString decideur(const SessionUtilisateur* session) { return DemandeAccesService::nomDecideur(session); }

// ---- decision dialog

DialogDecision::DialogDecision(QWidget* contexte, ContexteDecision ctx, DemandeAcces demande, bool depuisAlerte)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 380)),
      ctx_(std::move(ctx)),
      demande_(std::move(demande)),
      ouvreur_(contexte) {
    setObjectName(QStringLiteral("DialogDecision"));
    definirTitre(iconePlateforme(demande_.plateforme), QStringLiteral("Demande d'accès"));
    definirFermableDehors(false);
    definirRayon(16);
    QWidget* c = carte();
    auto* l = contenu();
    l->setSpacing(10);

    auto* qui = new QLabel(
        QStringLiteral("« ") + demande_.nomPoste + QStringLiteral(" » demande à se connecter à la base de données."),
        c);
    qui->setObjectName(QStringLiteral("qui"));
    qui->setWordWrap(true);
    qui->setAlignment(Qt::AlignCenter);
    apparence::texte(qui, 15, 700);
    l->addWidget(qui);

    // The parts are joined at the end, so a missing address or time leaves no stray separator: a
    // desktop post without an address reads "Ordinateur · demandé à 14:05".
    QStringList details{libellePlateforme(demande_.plateforme)};
    if (!demande_.ipSource.isEmpty()) details << demande_.ipSource;
    if (demande_.createdAt)
        details << QStringLiteral("demandé à ") + demande_.createdAt->toString(QStringLiteral("HH:mm"));
    auto* detail = new QLabel(details.join(QStringLiteral(" · ")), c);
    detail->setObjectName(QStringLiteral("details"));
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    detail->setProperty("role", "secondaire");
    apparence::texte(detail, 12);
    l->addWidget(detail);

    auto* titreCode = new QLabel(QStringLiteral("Code de vérification"), c);
    titreCode->setAlignment(Qt::AlignCenter);
    titreCode->setProperty("role", "secondaire");
    apparence::texte(titreCode, 12);
    l->addSpacing(4);
    l->addWidget(titreCode);
    // Computed from the public key held in the request, which is what makes the comparison with
    // the other post's screen meaningful.
    auto* code = new QLabel(DemandeAccesService::codeVerification(demande_.clePublique), c);
    code->setObjectName(QStringLiteral("codeVerification"));
    code->setAlignment(Qt::AlignCenter);
    policeCode(code, 32, true, 5);
    l->addWidget(code);

    auto* avertissement =
        new QLabel(QStringLiteral("N'acceptez que si le même code s'affiche sur le poste qui demande l'accès. "
                                  "Accepter donne à ce poste l'accès complet aux données (ventes, stock, comptes)."),
                   c);
    avertissement->setObjectName(QStringLiteral("avertissement"));
    avertissement->setWordWrap(true);
    l->addWidget(avertissement);

    erreurLabel_ = libelleErreur(c);
    erreurLabel_->hide();
    l->addWidget(erreurLabel_);

    // Only the wording depends on where the dialog was opened from: both labels close with 0 and
    // leave the request undecided.
    plusTard_ = new QPushButton(depuisAlerte ? QStringLiteral("Plus tard") : QStringLiteral("Fermer"), c);
    plusTard_->setObjectName(QStringLiteral("plusTard"));
    plusTard_->setProperty("variante", "texte");
    refuser_ = new QPushButton(QStringLiteral("Refuser"), c);
    refuser_->setObjectName(QStringLiteral("refuser"));
    refuser_->setProperty("variante", "texte");
    accepter_ = new QPushButton(icones::icone(icones::coche, RoleCouleur::surAccent), QStringLiteral("Accepter"), c);
    accepter_->setObjectName(QStringLiteral("accepter"));
    accepter_->setMinimumWidth(120);
    // Child of the accept button, so its position is counted from that button's corner.
    spin_ = new Indicateur(RoleCouleur::surAccent, 16, accepter_);
    spin_->hide();
    ajouterAction(plusTard_);
    ajouterAction(refuser_);
    ajouterAction(accepter_);
    connect(plusTard_, &QPushButton::clicked, this, [this] { fermer(0); });
    connect(refuser_, &QPushButton::clicked, this, [this] { decider(false); });
    connect(accepter_, &QPushButton::clicked, this, [this] { decider(true); });
}

// Locks the way out as well as the two answers, so these buttons cannot close the dialog while an
// answer is being sent.
void DialogDecision::definirOccupe(bool oui) {
    occupe_ = oui;
    for (QPushButton* b : {plusTard_, refuser_, accepter_}) b->setEnabled(!oui);
    // The spinner takes the check's place.
    accepter_->setIcon(oui ? QIcon() : icones::icone(icones::coche, RoleCouleur::surAccent));
    // Placed at each call because the button has its real height only once laid out: a 16 px
    // spinner in a 40 px button sits at 12.
    spin_->move(16, (accepter_->height() - spin_->height()) / 2);
    spin_->setVisible(oui);
}

void DialogDecision::decider(bool accepter) {
    // The method is public and can be called without the buttons, so disabling them is not enough
    // to stop a second answer.
    if (occupe_) return;
    definirOccupe(true);
    erreur_.clear();
    erreurLabel_->hide();
    // The task gets copies and does not read the dialog's members. The context copy still holds
    // plain pointers to the database and the session.
    const ContexteDecision ctx = ctx_;
    const DemandeAcces demande = demande_;
    tache::lancer(
        this,
        [ctx, demande, accepter] {
            DemandeAccesService service(*ctx.db, ctx.session, ctx.credentials);
            if (accepter)
                service.accepter(demande);
            else
                service.refuser(demande);
        },
        [this, accepter](tache::Issue<std::monostate> r) {
            if (r.ok()) {
                // Both values are taken before fermer() so that the message needs nothing from the
                // dialog once it is closed. The QPointer turns null if the page has gone in the
                // meantime, and the message is then skipped.
                const QPointer<QWidget> ouvreur = ouvreur_;
                const QString nom = demande_.nomPoste;
                fermer(1);
                if (ouvreur)
                    BarreMessage::succes(
                        ouvreur, accepter ? QStringLiteral("« ") + nom + QStringLiteral(" » est maintenant autorisé.")
                                          : QStringLiteral("Demande de « ") + nom + QStringLiteral(" » refusée."));
                return;
            }
            // A failure leaves the dialog open with its buttons active again, so the user can read
            // the reason and retry.
            definirOccupe(false);
            erreur_ = tache::texteEchec(r, QStringLiteral("La réponse n'a pas pu être enregistrée."));
            erreurLabel_->setText(erreur_);
            erreurLabel_->show();
        });
}

DialogDecision* afficherDecisionDemandeAcces(QWidget* contexte, const ContexteDecision& ctx,
                                             const DemandeAcces& demande, bool depuisAlerte,
                                             std::function<void(bool)> fini) {
    auto* d = new DialogDecision(contexte, ctx, demande, depuisAlerte);
    // Connected before the dialog opens so that no closing is missed. Any result other than 1
    // counts as no decision, and an empty `fini` is accepted.
    QObject::connect(d, &DialogueSuperpose::ferme, d, [fini = std::move(fini)](int r) {
        if (fini) fini(r == 1);
    });
    d->ouvrir();
    return d;
}

// ---- watcher

DemandesAccesVeilleur::DemandesAccesVeilleur(QWidget* enfant, ContexteDecision ctx, int intervalleMs, QWidget* parent)
    : QWidget(parent), ctx_(std::move(ctx)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("DemandesAccesVeilleur"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The layout makes the watcher the parent of the wrapped page; without a page the watcher
    // stays an empty widget.
    if (enfant) l->addWidget(enfant);
    timer_->setInterval(intervalleMs);
    connect(timer_, &QTimer::timeout, this, &DemandesAccesVeilleur::verifier);
}

void DemandesAccesVeilleur::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The timer starts at the first display rather than in the constructor. A later display leaves
    // a running timer alone, so its interval is not restarted, and arrete_ keeps a stopped watcher
    // from starting again.
    if (!arrete_ && !timer_->isActive()) timer_->start();
}

bool DemandesAccesVeilleur::actif() const { return timer_->isActive(); }

void DemandesAccesVeilleur::verifier() {
    // A tick that finds one of these conditions is dropped, not queued: the next tick tries again.
    if (verification_ || dialogueOuvert_ || !isVisible() || arrete_) return;
    const SessionUtilisateur* s = ctx_.session;
    // Session, right and connection are tested at each tick, so signing in or gaining the right
    // takes effect without rebuilding the watcher.
    if (!s || !s->userId() || !s->hasSousAccess(DemandeAccesService::kDroitJumelage) || !ctx_.db ||
        !ctx_.db->estConnecte())
        return;
    verification_ = true;
    DatabaseService* db = ctx_.db;
    // Reading takes no user, hence the null session; the decision dialog receives the full context
    // instead.
    tache::lancer(
        this, [db] { return DemandeAccesService(*db, nullptr).demandesEnAttente(kLimite); },
        [this](tache::Issue<QList<DemandeAcces>> r) {
            // Cleared first, before any return, otherwise one failed read would block every later
            // check.
            verification_ = false;
            // Other failures stay silent and leave the timer running.
            if (!r.ok()) {
                // A server older than the access requests: never ask again.
                if (r.echec.code == DbErreur::kTableAbsente) {
                    arrete_ = true;
                    timer_->stop();
                }
                return;
            }
            // With requests 9, 8, 7 read newest first and 7 already shown, the list holds 9 and 8,
            // and 8 is offered. Request 9 waits for a tick after that dialog has closed.
            QList<DemandeAcces> nouvelles;
            for (const DemandeAcces& d : *r)
                if (!montrees_.contains(d.id)) nouvelles << d;
            // The page may have been hidden during the read. Returning before the id is recorded
            // keeps the request eligible for a later tick.
            if (nouvelles.isEmpty() || !isVisible()) return;
            // The oldest of the unseen among the newest.
            const DemandeAcces d = nouvelles.last();
            // Recorded before the user answers, so "Plus tard" also counts as shown for this
            // watcher.
            montrees_.insert(d.id);
            dialogueOuvert_ = true;
            // The dialog's closing may be reported after the watcher is destroyed, so the callback
            // checks the pointer before clearing the flag.
            QPointer<DemandesAccesVeilleur> moi(this);
            afficherDecisionDemandeAcces(this, ctx_, d, true, [moi](bool) {
                if (moi) moi->dialogueOuvert_ = false;
            });
        });
}

/*
 * Shows the access requests of other posts, the address of this server, the past decisions and the
 * older pairing by code. The first display starts a chain: the address is resolved, stale requests
 * are cleaned up, the lists are loaded, and only then does the timer begin its regular reloads.
 * Slow work goes through tache::lancer with copied inputs, and its callback updates the members.
 * The maj… methods then empty a card or reset its controls and draw them again from those members,
 * so a change must reach the members before the matching method is called.
 */
#include "screens/parametres/jumelage_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "platform/adresse_reseau.h"
#include "platform/code_qr.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/police_code.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/shared/session_shell.h"
#include "services/commun/database_service.h"
#include "services/auth/pairing_service.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace jumelage_detail {

// A function rather than a constant, so the colour is read from the theme at the time of the call.
QColor accent() { return AppTheme::couleur(RoleCouleur::contour); }

// Word wrap is on for these labels, so long French sentences grow downwards instead of widening
// the card. Grey text is asked for through the "role" property rather than a fixed colour.
QLabel* texte(const QString& t, QWidget* parent, int taille = 13, bool gris = false) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    if (gris) l->setProperty("role", "secondaire");
    apparence::texte(l, taille);
    return l;
}

QLabel* icone(icones::Glyphe g, RoleCouleur role, int taille, QWidget* parent) {
    auto* l = new QLabel(parent);
    icones::poser(l, g, role, taille);
    l->setFixedSize(taille, taille);
    return l;
}

// The QR code of a payload, dark modules on white whatever the theme (phones read it best so).
QLabel* codeQr(const QString& payload, int cote, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("codeQr"));
    // The encoded text stays readable on the widget as a dynamic property, since the picture
    // itself doesn't reveal it.
    l->setProperty("payload", payload);
    l->setAlignment(Qt::AlignCenter);
    try {
        const CodeQr qr(payload, 2);
        const qreal ratio = parent->devicePixelRatioF();
        const int modules = qr.cote() + 8;
        // Integer division keeps a module at a whole number of device pixels, so the squares stay
        // sharp. With a side of 25 modules, 25 + 8 = 33; for cote 150 on a screen of ratio 2, 300
        // / 33 gives 9 pixels per module. The minimum of 1 avoids a zero-sized picture when there
        // are more modules than pixels, at the price of exceeding cote.
        const int px = std::max(1, int(cote * ratio) / modules);
        QPixmap p = QPixmap::fromImage(qr.image(px));
        // Tells Qt that the pixels are device pixels: in the example above, 33 × 9 = 297 of them
        // take 148.5 logical units, just under the requested 150. Without this the code would be
        // drawn twice as large on that screen.
        p.setDevicePixelRatio(ratio);
        l->setPixmap(p);
    } catch (const std::exception& e) {
        // A payload that can't be encoded puts the error text in place of the picture. The caller
        // gets a usable label in both cases, and the rest of the page is still drawn.
        l->setText(texteErreur(e));
    }
    return l;
}

// A card: pictogram, bold title, optional action at the right, then its body.
QVBoxLayout* carte(QVBoxLayout* colonne, QWidget* parent, icones::Glyphe g, const QString& titre,
                   QWidget* action = nullptr) {
    auto* f = new QFrame(parent);
    f->setProperty("role", "carte");
    f->setObjectName(QStringLiteral("carte"));
    f->setProperty("titre", titre);
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(16, 14, 16, 16);
    v->setSpacing(10);
    auto* tete = new QHBoxLayout;
    tete->setSpacing(10);
    tete->addWidget(icone(g, RoleCouleur::contour, 22, f));
    auto* t = new QLabel(titre, f);
    apparence::texte(t, 15, 700);
    tete->addWidget(t, 1);
    if (action) {
        // The action is created by the caller without a parent, so the card adopts it here and
        // deletes it with itself.
        action->setParent(f);
        tete->addWidget(action);
    }
    v->addLayout(tete);
    // Only this inner layout is returned. A caller can empty and refill it as often as needed
    // while the title and the action button stay, and its parentWidget() gives the card's frame as
    // the parent for new rows.
    auto* corps = new QVBoxLayout;
    corps->setSpacing(8);
    v->addLayout(corps);
    colonne->addWidget(f);
    return corps;
}

// Empties a layout with its nested layouts, leaving the layout itself ready to be filled again.
// takeAt(0) returns null once nothing is left, which ends the loop.
void vider(QLayout* l) {
    while (QLayoutItem* it = l->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            // deleteLater acts once control is back in the event loop, so the old widget is hidden
            // at once to keep it from showing beside its replacement. The delay also lets a widget
            // finish a signal it is still sending.
            w->hide();
            w->deleteLater();
        }
        if (QLayout* sous = it->layout()) vider(sous);
        // For a widget or a spacer this frees the layout item. For a nested layout the item is the
        // layout itself, so its contents have to be removed first, by the recursive call above.
        delete it;
    }
}

QWidget* spinner(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 8, 0, 8);
    h->addStretch(1);
    h->addWidget(new Indicateur(22, {}, w));
    h->addStretch(1);
    return w;
}

// "Acceptée" green, "Refusée" red, "Expirée" or "En attente" grey (the sheet's pastille rules).
QLabel* pastilleStatut(const DemandeAcces& d, QWidget* parent) {
    QString texte;
    QString issue;
    if (d.statut == u"acceptee") {
        texte = QStringLiteral("Acceptée");
        issue = QStringLiteral("acceptee");
    } else if (d.statut == u"refusee") {
        texte = QStringLiteral("Refusée");
        issue = QStringLiteral("refusee");
    } else {
        // Expiry counts only for a request without an answer: one that was accepted stays
        // "Acceptée" even if expiree is set. Any unknown status also ends here.
        texte = d.expiree ? QStringLiteral("Expirée") : QStringLiteral("En attente");
    }
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QStringLiteral("pastille"));
    // The property is set for decided requests alone. The others go without it and so get the
    // neutral look.
    if (!issue.isEmpty()) l->setProperty("issue", issue);
    return l;
}

QWidget* avatar(const QString& plateforme, QWidget* parent) {
    auto* a = new QLabel(parent);
    a->setObjectName(QStringLiteral("avatarPoste"));
    a->setFixedSize(38, 38);
    a->setAlignment(Qt::AlignCenter);
    icones::poser(
        a, iconePlateforme(plateforme), [] { return accent(); }, 20);
    return a;
}

}  // namespace jumelage_detail

namespace jd = jumelage_detail;

ContexteJumelage ContexteJumelage::application(DatabaseService* db, const SessionUtilisateur* session,
                                               const Horloge& horloge) {
    // Members not named in the initialiser keep their defaults. The db pointer may be null, and
    // the tasks below test it before use.
    ContexteJumelage c{.horloge = horloge};
    c.decision.db = db;
    c.decision.session = session;
    return c;
}

// Groups the code for reading: "12345678" becomes "1234 5678". This form is for display, and the
// QR payload carries the code without the space.
QString JumelageTab::formaterCode(const QString& code) { return code.left(4) + u' ' + code.mid(4); }
QString JumelageTab::payloadServeur(const QString& adresse) { return QStringLiteral("tolvane-serveur://") + adresse; }
// The prefix differs from the one of the address alone, so a reader can tell the two kinds of QR
// apart. Address and code are joined by a slash and inserted as they are, without URL encoding.
QString JumelageTab::payloadCode(const QString& adresse, const QString& code) {
    return QStringLiteral("tolvane-pairing://") + adresse + u'/' + code;
}

JumelageTab::JumelageTab(ContexteJumelage ctx, QWidget* parent)
    : QWidget(parent), ctx_(std::move(ctx)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("JumelageTab"));
    // A resolver supplied in the context takes precedence, and the platform's one is the fallback.
    // After this line the function can be called without a test.
    if (!ctx_.resoudreAdresse) ctx_.resoudreAdresse = [](const QString& c) { return adresse_reseau::resoudre(c); };
    // The interval is set here but the timer is left stopped: ouvrir starts it after a first load
    // has ended.
    timer_->setInterval(ctx_.intervalleMs);
    connect(timer_, &QTimer::timeout, this, &JumelageTab::charger);

    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    auto* defilement = miseenpage::zoneDefilante(nullptr, this, Qt::ScrollBarAsNeeded);
    defilement->viewport()->setAutoFillBackground(false);
    racine->addWidget(defilement);
    auto* fond = new QWidget;
    fond->setAutoFillBackground(false);
    defilement->setWidget(fond);
    auto* centre = new QHBoxLayout(fond);
    centre->setContentsMargins(16, 20, 16, 24);
    auto* colonneW = new QWidget(fond);
    // Centres the column. It has a stretch of 100 against 1 on either side, so it takes nearly the
    // whole width until it reaches 560, then the two sides share the rest. In a page 800 wide, the
    // margins leave 768 and about 104 remains on each side.
    colonneW->setMaximumWidth(560);
    centre->addStretch(1);
    centre->addWidget(colonneW, 100);
    centre->addStretch(1);
    auto* colonne = new QVBoxLayout(colonneW);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(14);

    auto* grandeIcone = new QLabel(colonneW);
    grandeIcone->setAlignment(Qt::AlignCenter);
    icones::poser(
        grandeIcone, icones::qrCode, [] { return jd::accent(); }, 56);
    colonne->addWidget(grandeIcone);
    auto* titre = new QLabel(QStringLiteral("Jumelage des postes"), colonneW);
    titre->setAlignment(Qt::AlignCenter);
    apparence::texte(titre, 22, 700);
    colonne->addWidget(titre);
    auto* intro = jd::texte(
        QStringLiteral("Pour connecter un autre ordinateur ou un téléphone Android, ouvrez TOLVANE sur ce poste "
                       "et appuyez sur \"Jumeler ce poste\" : sa demande d'accès apparaît ici, à accepter ou "
                       "refuser."),
        colonneW, 13, true);
    intro->setAlignment(Qt::AlignCenter);
    colonne->addWidget(intro);
    colonne->addSpacing(4);

    // Made without a parent because carte gives it one. It triggers the same load as the timer.
    auto* actualiser = new QToolButton;
    actualiser->setObjectName(QStringLiteral("actualiser"));
    actualiser->setProperty("variante", "icone");
    actualiser->setToolTip(QStringLiteral("Actualiser"));
    actualiser->setIcon(icones::icone(icones::actualiser, [] { return jd::accent(); }));
    actualiser->setIconSize(QSize(20, 20));
    actualiser->setCursor(Qt::PointingHandCursor);
    connect(actualiser, &QToolButton::clicked, this, &JumelageTab::charger);
    corpsEnAttente_ =
        jd::carte(colonne, colonneW, icones::personneCoche, QStringLiteral("Demandes en attente"), actualiser);
    corpsAdresse_ = jd::carte(colonne, colonneW, icones::serveur, QStringLiteral("Adresse de ce serveur"));
    corpsHistorique_ = jd::carte(colonne, colonneW, icones::horlogeRetour, QStringLiteral("Historique"));
    QVBoxLayout* ancienne =
        jd::carte(colonne, colonneW, icones::pin, QStringLiteral("Ancienne méthode (code de jumelage)"));
    ancienne->addWidget(
        jd::texte(QStringLiteral("Uniquement pour un poste équipé d'une ancienne version de TOLVANE, qui ne propose "
                                 "pas encore la demande d'accès."),
                  colonneW, 13, true));
    boutonCode_ = new QPushButton(icones::icone(icones::qrCode, [] { return jd::accent(); }),
                                  QStringLiteral("Générer un code de jumelage"), colonneW);
    boutonCode_->setObjectName(QStringLiteral("genererCode"));
    boutonCode_->setProperty("variante", "contour");
    // The spinner is a child of the button and belongs to no layout, so it lies over the button's
    // face and majAncienneMethode places it by hand.
    spinCode_ = new Indicateur(14, {}, boutonCode_);
    spinCode_->hide();
    auto* ligneBouton = new QHBoxLayout;
    ligneBouton->addWidget(boutonCode_);
    ligneBouton->addStretch(1);
    ancienne->addLayout(ligneBouton);
    erreurCodeLabel_ = new QLabel(colonneW);
    erreurCodeLabel_->setObjectName(QStringLiteral("erreurCode"));
    erreurCodeLabel_->setWordWrap(true);
    ancienne->addWidget(erreurCodeLabel_);
    connect(boutonCode_, &QPushButton::clicked, this, &JumelageTab::genererEtAfficher);
    colonne->addStretch(1);

    // First drawing, before any data has arrived: the address is still unset, so its card shows a
    // spinner. The widgets used by these methods must exist by now.
    majEnAttente();
    majAdresse();
    majHistorique();
    majAncienneMethode();
}

bool JumelageTab::rafraichissementActif() const { return timer_->isActive(); }

void JumelageTab::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Qt sends a show event each time the tab becomes visible again, and this flag lets the
    // opening chain run once. A tab that is never shown makes no query.
    if (demarre_) return;
    demarre_ = true;
    // After the first frame.
    QTimer::singleShot(0, this, &JumelageTab::ouvrir);
}

// Runs the opening steps one after the other by starting each task in the callback of the one
// before. Members are copied to locals first, so the tasks don't reach into the widget.
void JumelageTab::ouvrir() {
    DatabaseService* db = ctx_.decision.db;
    const SessionUtilisateur* session = ctx_.decision.session;
    const auto resoudre = ctx_.resoudreAdresse;
    const QString configuree = db ? db->hoteServeur() : QStringLiteral("127.0.0.1");
    tache::lancer(
        this, [resoudre, configuree] { return resoudre(configuree); },
        [this, db, session](tache::Issue<QString> a) {
            // A failed resolution falls back to the configured host name as it stands, or to an
            // empty text without a database. The address is set in either case, which ends the
            // spinner.
            adresse_ = a.ok() ? *a : (db ? db->hoteServeur() : QString());
            majAdresse();
            tache::lancer(
                this,
                [db, session] {
                    // Without a database this step does nothing and still succeeds, so the chain
                    // goes on to charger, which reports the problem in the card.
                    if (db) DemandeAccesService(*db, session).nettoyer();
                },
                // A failed clean-up is logged by the boundary: stale requests simply wait for the next
                // opening.
                [this](tache::Issue<std::monostate>) {
                    // The refresh starts once the first load has ended.
                    QObject* fin = new QObject(this);
                    // A one-shot connection: fin serves as its context object, and deleting it
                    // removes the connection, so later loads don't restart the timer through this
                    // path. It is made before charger is called so that the signal can't be
                    // missed. Since charge is also sent after a failed load, the regular reloads
                    // start even then and can recover by themselves.
                    connect(this, &JumelageTab::charge, fin, [this, fin] {
                        fin->deleteLater();
                        timer_->start();
                    });
                    charger();
                });
        });
}

// Reads both lists in one task so that they are replaced together. It is called by the opening
// chain, the timer, the refresh button and the end of a decision.
void JumelageTab::charger() {
    DatabaseService* db = ctx_.decision.db;
    struct Listes {
        QList<DemandeAcces> enAttente;
        QList<DemandeAcces> historique;
    };
    tache::lancer(
        this,
        [db] {
            // An exception thrown in the task comes back as a failed result, so a missing database
            // takes the same path as a failed query.
            if (!db) throw ErreurMetier(QStringLiteral("Base de données inaccessible"));
            DemandeAccesService s(*db, nullptr);
            Listes l;
            l.enAttente = s.demandesEnAttente(20);
            l.historique = s.historique();
            return l;
        },
        [this](tache::Issue<Listes> r) {
            // Cleared on failure as well, so that the error can replace the spinner. It isn't set
            // again by later loads, which therefore swap the content without showing a spinner in
            // between.
            chargement_ = false;
            if (r.ok()) {
                enAttente_ = r->enAttente;
                historique_ = r->historique;
                // A success removes the error of an earlier load. On failure the lists are left
                // alone, so the history keeps what was last read while the pending card shows the
                // message.
                erreurChargement_.reset();
            } else if (r.echec.code == DbErreur::kTableAbsente) {
                erreurChargement_ = QStringLiteral(
                    "La base de données n'est pas encore à jour pour les demandes d'accès : installez la dernière "
                    "version sur le "
                    "serveur.");
            } else {
                erreurChargement_ = tache::texteEchec(r, QStringLiteral("Impossible de charger les demandes."));
            }
            ++chargementsFinis_;
            majEnAttente();
            majHistorique();
            // Sent after success and failure alike, once the cards are redrawn, so a listener
            // finds the page up to date.
            Q_EMIT charge();
        });
}

void JumelageTab::majEnAttente() {
    jd::vider(corpsEnAttente_);
    QWidget* p = corpsEnAttente_->parentWidget();
    // The order of these tests matters: loading hides an error, and an error hides the list. An
    // empty list is thus announced only after a load that succeeded.
    if (chargement_) {
        corpsEnAttente_->addWidget(jd::spinner(p));
        return;
    }
    if (erreurChargement_) {
        auto* e = jd::texte(*erreurChargement_, p);
        e->setObjectName(QStringLiteral("erreurChargement"));
        corpsEnAttente_->addWidget(e);
        return;
    }
    if (enAttente_.isEmpty()) {
        corpsEnAttente_->addWidget(jd::texte(QStringLiteral("Aucune demande en attente."), p, 13, true));
        return;
    }
    for (const DemandeAcces& d : enAttente_) {
        auto* ligne = new QWidget(p);
        ligne->setObjectName(QStringLiteral("demandeEnAttente"));
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(12);
        h->addWidget(jd::avatar(d.plateforme, ligne));
        auto* textes = new QVBoxLayout;
        textes->setSpacing(1);
        auto* nom = new QLabel(d.nomPoste, ligne);
        apparence::texte(nom, 14, 700);
        // The subtitle joins the parts that exist with " · ": the platform, the source address if
        // it is known, then a code computed from the request's public key.
        QStringList sous{libellePlateforme(d.plateforme)};
        if (!d.ipSource.isEmpty()) sous << d.ipSource;
        sous << QStringLiteral("code ") + DemandeAccesService::codeVerification(d.clePublique);
        auto* detail = jd::texte(sous.join(QStringLiteral(" · ")), ligne, 12, true);
        detail->setObjectName(QStringLiteral("sousTitre"));
        textes->addWidget(nom);
        textes->addWidget(detail);
        h->addLayout(textes, 1);
        auto* examiner = new QPushButton(QStringLiteral("Examiner"), ligne);
        examiner->setObjectName(QStringLiteral("examiner"));
        examiner->setProperty("variante", "rempli");
        // The request is copied into the handler because enAttente_ is replaced at each successful
        // load. The explicit this-> is needed: the local button is also called examiner and hides
        // the method.
        connect(examiner, &QPushButton::clicked, this, [this, d] { this->examiner(d); });
        h->addWidget(examiner);
        corpsEnAttente_->addWidget(ligne);
    }
}

void JumelageTab::majAdresse() {
    jd::vider(corpsAdresse_);
    QWidget* p = corpsAdresse_->parentWidget();
    // Tests for an address that is unset, not for an empty one: an empty text counts as resolved
    // and ends the wait.
    if (!adresse_) {
        corpsAdresse_->addWidget(jd::spinner(p));
        return;
    }
    corpsAdresse_->addWidget(
        jd::texte(QStringLiteral("Le nouveau poste trouve normalement le serveur tout seul. Sinon, saisissez cette "
                                 "adresse — ou, sur un téléphone, scannez ce QR dans la fenêtre \"Demander "
                                 "l'accès\"."),
                  p, 13, true));
    corpsAdresse_->addWidget(jd::codeQr(payloadServeur(*adresse_), 150, p));
    auto* a = new QLabel(*adresse_, p);
    a->setObjectName(QStringLiteral("adresse"));
    a->setAlignment(Qt::AlignCenter);
    // Makes the address selectable so it can be copied instead of retyped.
    a->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    policeCode(a, 18, true, 1);
    corpsAdresse_->addWidget(a);
}

void JumelageTab::majHistorique() {
    jd::vider(corpsHistorique_);
    QWidget* p = corpsHistorique_->parentWidget();
    if (historique_.isEmpty()) {
        // During the first load the card stays blank, since saying that there are no requests
        // would be premature.
        if (!chargement_)
            corpsHistorique_->addWidget(
                jd::texte(QStringLiteral("Aucune demande traitée pour le moment."), p, 13, true));
        return;
    }
    for (const DemandeAcces& d : historique_) {
        auto* ligne = new QWidget(p);
        ligne->setObjectName(QStringLiteral("demandeHistorique"));
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(12);
        h->addWidget(jd::icone(iconePlateforme(d.plateforme), RoleCouleur::texteSecondaire, 22, ligne));
        auto* textes = new QVBoxLayout;
        textes->setSpacing(1);
        auto* nom = new QLabel(d.nomPoste, ligne);
        apparence::texte(nom, 14, 600);
        QStringList sous;
        if (!d.ipSource.isEmpty()) sous << d.ipSource;
        if (d.decidePar && !d.decidePar->isEmpty()) sous << QStringLiteral("par ") + *d.decidePar;
        // A request that nobody decided, such as an expired one, has no decision time, so its
        // creation time is shown. If both are absent the date is left out.
        const std::optional<QDateTime> quand = d.decideAt ? d.decideAt : d.createdAt;
        if (quand) sous << quand->toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        textes->addWidget(nom);
        auto* detail = jd::texte(sous.join(QStringLiteral(" · ")), ligne, 12, true);
        detail->setObjectName(QStringLiteral("sousTitre"));
        textes->addWidget(detail);
        h->addLayout(textes, 1);
        h->addWidget(jd::pastilleStatut(d, ligne));
        corpsHistorique_->addWidget(ligne);
    }
}

// Brings the button, its spinner and the error line in step with generation_ and erreurCode_. It
// must be called after either of them changes.
void JumelageTab::majAncienneMethode() {
    boutonCode_->setEnabled(!generation_);
    // The leading spaces keep the text clear of the spinner, which takes the place of the icon
    // removed below.
    boutonCode_->setText(generation_ ? QStringLiteral("      Génération…")
                                     : QStringLiteral("Générer un code de jumelage"));
    boutonCode_->setIcon(generation_ ? QIcon() : icones::icone(icones::qrCode, [] { return jd::accent(); }));
    // Centres the spinner vertically: with a height hint of 32 and a spinner of 14, it sits at (32
    // - 14) / 2 = 9. The hint depends on the text and icon set above, and unlike the real height
    // it is valid before the button has been laid out.
    spinCode_->move(14, (boutonCode_->sizeHint().height() - spinCode_->height()) / 2);
    spinCode_->setVisible(generation_);
    erreurCodeLabel_->setText(erreurCode_.value_or(QString()));
    erreurCodeLabel_->setVisible(erreurCode_.has_value());
}

void JumelageTab::genererEtAfficher() {
    // Ignores a second request while one is running, so two codes are not created side by side.
    // The callback lowers the flag on success and on failure.
    if (generation_) return;
    generation_ = true;
    erreurCode_.reset();
    majAncienneMethode();
    const ContexteDecision ctx = ctx_.decision;
    const auto resoudre = ctx_.resoudreAdresse;
    const Horloge* h = &ctx_.horloge;
    // A snapshot of the known address. The task resolves it again only if the opening chain has
    // not found one yet.
    const std::optional<QString> connue = adresse_;
    struct Emis {
        QString code;
        QString adresse;
    };
    tache::lancer(
        this,
        [ctx, resoudre, h, connue] {
            if (!ctx.db) throw ErreurMetier(QStringLiteral("Base de données inaccessible"));
            // The captured context is const inside this function, so a local copy is made to pass
            // to genererCode.
            CredentialsService places = ctx.credentials;
            Emis e;
            e.code = PairingService(*ctx.db, ctx.session, *h).genererCode(places);
            e.adresse = connue ? *connue : resoudre(ctx.db->hoteServeur());
            return e;
        },
        [this](tache::Issue<Emis> r) {
            generation_ = false;
            if (!r.ok()) {
                erreurCode_ = tache::texteEchec(r, QStringLiteral("Le code n'a pas pu être créé."));
                majAncienneMethode();
                return;
            }
            // The opening chain may have filled the address while the code was being made, and
            // that value is then kept. Otherwise the address found here also ends the spinner of
            // the address card.
            if (!adresse_) {
                adresse_ = r->adresse;
                majAdresse();
            }
            // The button is restored before the dialog opens, so it is ready again when the user
            // comes back to the page.
            majAncienneMethode();
            afficherDialogCode(r->code, r->adresse);
        });
}

void JumelageTab::afficherDialogCode(const QString& code, const QString& adresse) {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 340));
    d->setObjectName(QStringLiteral("DialogCodeJumelage"));
    d->definirTitre(icones::qrCode, QStringLiteral("Jumeler un nouveau poste"));
    QWidget* c = d->carte();
    auto* l = d->contenu();
    l->setSpacing(10);
    l->addWidget(jd::texte(
        QStringLiteral("Sur le nouveau poste (écran \"Identifiants introuvables\"), choisissez \"J'ai un code de "
                       "jumelage\", puis scannez ce QR ou saisissez le code — valable 10 minutes, usage unique."),
        c, 13, true));
    // The QR carries the address and the code without a space, while the label below shows the
    // same code in two groups of four for typing by hand.
    l->addWidget(jd::codeQr(payloadCode(adresse, code), 180, c));
    auto* affiche = new QLabel(formaterCode(code), c);
    affiche->setObjectName(QStringLiteral("code"));
    affiche->setAlignment(Qt::AlignCenter);
    affiche->setTextInteractionFlags(Qt::TextSelectableByMouse);
    policeCode(affiche, 32, true, 4);
    l->addWidget(affiche);
    auto* a = jd::texte(QStringLiteral("Adresse de ce serveur : ") + adresse, c, 13, true);
    a->setObjectName(QStringLiteral("adresseServeur"));
    a->setAlignment(Qt::AlignCenter);
    l->addWidget(a);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), c);
    fermer->setObjectName(QStringLiteral("fermer"));
    fermer->setProperty("variante", "rempli");
    d->ajouterAction(fermer);
    QObject::connect(fermer, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ouvrir();
}

void JumelageTab::examiner(const DemandeAcces& d) {
    // The callback runs when the decision ends, and the tab may be gone by then. The guarded
    // pointer turns null in that case and the reload is skipped.
    QPointer<JumelageTab> moi(this);
    // The outcome passed to the callback is ignored: the lists are read again either way, as the
    // request may have changed meanwhile.
    afficherDecisionDemandeAcces(this, ctx_.decision, d, false, [moi](bool) {
        if (moi) moi->charger();
    });
}

JumelageScreen::JumelageScreen(const QString& cle, ContexteJumelage ctx, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("JumelageScreen"));
    setProperty("cle", cle);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Only the title of this bar is wanted here. A screen made this way starts loading when its
    // tab is first shown, not when it is constructed.
    auto* barre = new TitreBarParametres(icones::qrCode, QStringLiteral("Jumelage"), this);
    // The pending card has its own refresh.
    barre->boutonActualiser()->hide();
    v->addWidget(barre);
    tab_ = new JumelageTab(std::move(ctx), this);
    v->addWidget(tab_, 1);
}

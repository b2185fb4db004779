/*
 * Supplies the shared pieces of the printing screens: a bar for automatic printing, tappable
 * cards, a list in two sections and a question asked before printing. The pieces hold no print
 * logic: they show what the caller gives them and report gestures through signals or a callback.
 * Cards are built by the caller with `creerCarte` and handed to the list through `remplir`, which
 * then owns them and discards them at the next filling. The list also watches the mouse events of
 * its cards, so that a pull from the top is reported as a reload and not as a tap on a card.
 */
#include "screens/shared/widgets/composants_impression.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/largeur_dialogue.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace impressionecrans {

// ---- Bar ----

BarreImpressionAuto::BarreImpressionAuto(const QString& suffixe, QWidget* parent) : QWidget(parent), suffixe_(suffixe) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 6, 4, 6);
    h->setSpacing(10);
    compte_ = new QLabel(this);
    compte_->setObjectName(QStringLiteral("compteAttente"));
    // With an ignored width hint and a minimum of 0, the count gives way first when the bar is
    // narrow, while the switch and the button keep their room. Its stretch of 1 otherwise pushes
    // them to the right.
    apparence::texte(compte_, 14, 600);
    compte_->setMinimumWidth(0);
    compte_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* libelle = new QLabel(QStringLiteral("Impression automatique"), this);
    apparence::texte(libelle, 13);
    apparence::ton(libelle, apparence::Ton::secondaire);
    interrupteur_ = new Interrupteur(this);
    interrupteur_->setObjectName(QStringLiteral("interrupteurAuto"));
    interrupteur_->setToolTip(QStringLiteral("Impression automatique"));
    verifier_ = new QPushButton(QStringLiteral("Vérifier"), this);
    verifier_->setObjectName(QStringLiteral("verifierAuto"));
    verifier_->setProperty("variante", "contour");
    verifier_->setCursor(Qt::PointingHandCursor);
    verifier_->setIcon(iconeTheme(icones::actualiser, [] { return AppTheme::courant().texte; }));
    h->addWidget(compte_, 1);
    h->addWidget(libelle);
    h->addWidget(interrupteur_);
    h->addSpacing(4);
    h->addWidget(verifier_);
    connect(interrupteur_, &Interrupteur::clicked, this, &BarreImpressionAuto::basculee);
    connect(verifier_, &QPushButton::clicked, this, &BarreImpressionAuto::verifierDemande);
    // Needs `compte_` to exist, and gives it a text before the first real count arrives.
    definirCompte(0);
}

// The suffix is joined without a space, so it must bring its own: 3 with " tickets" shows "3
// tickets".
void BarreImpressionAuto::definirCompte(qsizetype n) { compte_->setText(QString::number(n) + suffixe_); }

// An unavailable service disables both controls, while a check under way disables only the button,
// leaving the switch usable.
void BarreImpressionAuto::definirEtat(bool actif, bool enCours, bool disponible) {
    // Showing a state is not a user action: the switch emits nothing while its checked state is
    // written here.
    const QSignalBlocker b(interrupteur_);
    interrupteur_->setChecked(actif);
    interrupteur_->setEnabled(disponible);
    verifier_->setEnabled(disponible && !enCours);
}

// ---- Card ----

CarteTouchable::CarteTouchable(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("carteImpression"));
    setCursor(Qt::PointingHandCursor);
    // Gives the `survol` property a value from the start, before the pointer first enters.
    peindre(false);
}

void CarteTouchable::peindre(bool survol) { apparence::proprieteStyle(this, "survol", survol); }

void CarteTouchable::mousePressEvent(QMouseEvent* e) {
    // Recorded at every press, so a press with another button cancels an earlier left one.
    appuye_ = e->button() == Qt::LeftButton;
    QFrame::mousePressEvent(e);
}

void CarteTouchable::mouseReleaseEvent(QMouseEvent* e) {
    // A tap needs the left button both pressed and released on the card; sliding off before
    // letting go cancels it.
    const bool tap = appuye_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    appuye_ = false;
    QFrame::mouseReleaseEvent(e);
    // Emitted last, once the flag is reset and the base class has run, because the slot may
    // replace the list's cards, this one included.
    if (tap) Q_EMIT touchee();
}

void CarteTouchable::enterEvent(QEnterEvent* e) {
    peindre(true);
    QFrame::enterEvent(e);
}

void CarteTouchable::leaveEvent(QEvent* e) {
    peindre(false);
    QFrame::leaveEvent(e);
}

// Builds a card from left to right: status icon, texts, amount, print button. The card belongs to
// `parent`. Nothing is connected here: the caller listens to `touchee` and, by passing `imprimer`,
// receives the button to connect; a null pointer skips that.
CarteTouchable* creerCarte(const ContenuCarte& c, QWidget* parent, QToolButton** imprimer) {
    auto* carte = new CarteTouchable(parent);
    auto* h = new QHBoxLayout(carte);
    h->setContentsMargins(12, 8, 6, 8);
    h->setSpacing(12);
    auto* statut = new QLabel(carte);
    statut->setObjectName(QStringLiteral("statutCarte"));
    icones::poser(statut, c.statut, c.couleurStatut, 26);
    // The colour's name as it was when the card was built, kept readable as a property beside the
    // icon.
    statut->setProperty("couleur", AppTheme::couleur(c.couleurStatut).name());
    // A fixed width, a little over the 26 of the icon, keeps the titles of successive cards
    // aligned.
    statut->setFixedWidth(28);
    h->addWidget(statut);

    auto* textes = new QVBoxLayout;
    textes->setSpacing(2);
    auto* titre = new QLabel(c.titre, carte);
    titre->setObjectName(QStringLiteral("titreCarte"));
    apparence::texte(titre, 14, 700);
    // Together with the ignored policy, lets a long title be cut instead of widening the card; the
    // list has no horizontal scroll bar to reach what would stick out.
    titre->setMinimumWidth(0);
    titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* sous = new QLabel(c.sousTitre, carte);
    sous->setObjectName(QStringLiteral("sousTitreCarte"));
    apparence::texte(sous, 12);
    apparence::ton(sous, apparence::Ton::secondaire);
    sous->setMinimumWidth(0);
    sous->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    textes->addWidget(titre);
    textes->addWidget(sous);
    // Without a reason no label is created, so the card stays at two lines. With one, the text
    // wraps and the card grows in height.
    if (!c.raison.isEmpty()) {
        auto* raison = new QLabel(c.raison, carte);
        raison->setObjectName(QStringLiteral("raisonCarte"));
        raison->setWordWrap(true);
        apparence::texte(raison, 12);
        apparence::ton(raison, apparence::Ton::erreur);
        raison->setMinimumWidth(0);
        raison->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        textes->addWidget(raison);
    }
    // The texts take all the spare width; the amount and the button keep their natural size at the
    // right.
    h->addLayout(textes, 1);

    auto* montant = new QLabel(c.montant, carte);
    montant->setObjectName(QStringLiteral("montantCarte"));
    montant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(montant, 14, 700);
    h->addWidget(montant);
    auto* bouton = new BoutonIcone(
        icones::imprimante, [] { return AppTheme::couleur(RoleCouleur::accent); }, c.infobulleImpression, carte, 22);
    bouton->setObjectName(QStringLiteral("imprimerCarte"));
    h->addWidget(bouton);
    if (imprimer) *imprimer = bouton;
    return carte;
}

// ---- Two sections ----

namespace {

QLabel* titreSectionImpression(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QStringLiteral("titreSection"));
    return l;
}

QLabel* texteVideImpression(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    // Both empty texts share this property, while each receives its own object name from the
    // constructor.
    l->setProperty("videSection", true);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

}  // namespace

ListeDeuxSections::ListeDeuxSections(const QString& videAttente, const QString& videImprimees, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("listeDeuxSections"));
    // Makes the body follow the viewport's width, which the missing horizontal scroll bar relies
    // on.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    corps_ = new QWidget(this);
    corps_->setObjectName(QStringLiteral("corpsSections"));
    corps_->setAttribute(Qt::WA_StyledBackground);
    auto* v = new QVBoxLayout(corps_);
    v->setContentsMargins(0, 4, 6, 12);
    v->setSpacing(6);
    v->addWidget(titreSectionImpression(QStringLiteral("En attente d'impression"), corps_));
    // Each section has its own inner column, so cards can be appended to the first without
    // computing an index in the outer layout. The empty text stays as the column's first item and
    // is only shown or hidden.
    colAttente_ = new QVBoxLayout;
    colAttente_->setSpacing(6);
    videAttente_ = texteVideImpression(videAttente, corps_);
    videAttente_->setObjectName(QStringLiteral("videAttente"));
    colAttente_->addWidget(videAttente_);
    v->addLayout(colAttente_);
    v->addSpacing(14);
    v->addWidget(titreSectionImpression(QStringLiteral("Déjà imprimées (récentes)"), corps_));
    colImprimees_ = new QVBoxLayout;
    colImprimees_->setSpacing(6);
    videImprimees_ = texteVideImpression(videImprimees, corps_);
    videImprimees_->setObjectName(QStringLiteral("videImprimees"));
    colImprimees_->addWidget(videImprimees_);
    v->addLayout(colImprimees_);
    // Keeps the sections packed at the top when the cards don't fill the height.
    v->addStretch(1);
    setWidget(corps_);
    viewport()->setAutoFillBackground(false);
    // Covers pulls that start beside or below the cards; `remplir` adds the same filter to each
    // card.
    viewport()->installEventFilter(this);
}

void ListeDeuxSections::remplir(const QList<QWidget*>& attente, const QList<QWidget*>& imprimees) {
    // Swapping the cards changes the scroll range, so the position is saved and put back at the
    // end. If the new list is shorter, the scroll bar limits it to its new maximum.
    const int position = verticalScrollBar()->value();
    auto poser = [this](QVBoxLayout* col, QList<QWidget*>& anciennes, const QList<QWidget*>& nouvelles, QLabel* vide) {
        // Old cards are hidden at once, which frees their place in the layout, but deleted only
        // from the event loop: this call may come from a signal of one of them, still running.
        // Each filling therefore needs new widgets; a card handed over twice would be deleted.
        for (QWidget* w : anciennes) {
            w->hide();
            w->deleteLater();
        }
        anciennes = nouvelles;
        for (QWidget* w : nouvelles) {
            col->addWidget(w);
            // Presses on the cards also count for the pull.
            w->installEventFilter(this);
        }
        vide->setVisible(nouvelles.isEmpty());
    };
    poser(colAttente_, attente_, attente, videAttente_);
    poser(colImprimees_, imprimees_, imprimees, videImprimees_);
    verticalScrollBar()->setValue(position);
}

// Pulling the list down from its top reloads it, as on a phone.
bool ListeDeuxSections::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    // Only the viewport and the cards now listed count; cards already replaced have left both
    // lists.
    if (o == viewport() || attente_.contains(w) || imprimees_.contains(w)) {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
                tire_ = false;
                // A pull can start only with the list at its very top; anywhere else -1 turns off
                // the distance test below. Global coordinates are used so that the start and the
                // moves compare whichever widget receives them.
                departTirage_ =
                    verticalScrollBar()->value() == 0 ? int(static_cast<QMouseEvent*>(e)->globalPosition().y()) : -1;
                break;
            case QEvent::MouseMove:
                // Once the distance is reached the pull is kept, even if the pointer goes back up
                // before the release. From a start at y = 200, it counts from 200 + `kTirage` on.
                if (departTirage_ >= 0 && static_cast<QMouseEvent*>(e)->globalPosition().y() - departTirage_ >= kTirage)
                    tire_ = true;
                break;
            case QEvent::MouseButtonRelease:
                departTirage_ = -1;
                if (tire_) {
                    // Reset before the signal, since the slot may refill the list and the next
                    // gesture must start afresh.
                    tire_ = false;
                    Q_EMIT tiree();
                    return true;  // the release that ends a pull opens nothing
                }
                break;
            default:
                break;
        }
    }
    return QScrollArea::eventFilter(o, e);
}

// ---- Print question ----

DialogueSuperpose* demanderImpression(QWidget* contexte, icones::Glyphe glyphe, const QString& titre,
                                      const QString& question, std::function<void(ChoixImpression)> reponse) {
    // Returns at once with the dialog open; the answer comes later through `reponse`, when the
    // dialog closes.
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 380));
    d->setObjectName(QStringLiteral("dialogueImpression"));
    // A tap beside the dialog doesn't close it, so a stray touch can't answer the question.
    d->definirFermableDehors(false);
    d->definirTitre(glyphe, titre);
    auto* texte = new QLabel(question, d->carte());
    texte->setObjectName(QStringLiteral("questionImpression"));
    texte->setWordWrap(true);
    d->contenu()->addWidget(texte);

    // Starts at `ignorer`, so closing the dialog without using a button answers the same as
    // "Ignorer". It is shared because the buttons' and the closing handlers run after this
    // function has returned.
    auto choix = std::make_shared<ChoixImpression>(ChoixImpression::ignorer);
    auto bouton = [&](const QString& libelle, const char* nom, const char* variante, ChoixImpression c,
                      std::optional<icones::Glyphe> g) {
        auto* b = new QPushButton(libelle, d->carte());
        b->setObjectName(QString::fromLatin1(nom));
        b->setProperty("variante", variante);
        b->setCursor(Qt::PointingHandCursor);
        if (g) {
            // The icon must contrast with its button: only "Imprimer" has the filled variant, so
            // it alone takes the colour meant for the accent background.
            const bool rempli = c == ChoixImpression::imprimer;
            b->setIcon(iconeTheme(
                *g, [rempli] { return AppTheme::couleur(rempli ? RoleCouleur::surAccent : RoleCouleur::texte); }));
        }
        // The choice is stored before `fermer`, because the handler of `ferme` reads it. The
        // lambda copies what it needs, as the local `bouton` helper no longer exists when the
        // click comes.
        QObject::connect(b, &QPushButton::clicked, d, [d, choix, c] {
            *choix = c;
            d->fermer(1);
        });
        d->ajouterAction(b);
    };
    bouton(QStringLiteral("Ignorer"), "ignorerImpression", "texte", ChoixImpression::ignorer, std::nullopt);
    bouton(QStringLiteral("Aperçu"), "apercuImpression", "contour", ChoixImpression::apercu, icones::apercu);
    bouton(QStringLiteral("Imprimer"), "confirmerImpression", "rempli", ChoixImpression::imprimer, icones::imprimante);
    // The single place where the answer is given, whichever way the dialog closes. The code
    // carried by the signal is ignored in favour of the stored choice, and an empty `reponse` is
    // skipped.
    QObject::connect(d, &DialogueSuperpose::ferme, d, [choix, reponse = std::move(reponse)](int) {
        if (reponse) reponse(*choix);
    });
    // Opened only once the buttons and the closing handler are in place.
    d->ouvrir();
    return d;
}

}  // namespace impressionecrans

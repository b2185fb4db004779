/*
 * Makes the user choose a personal password on a centred card before going on. valider() checks
 * the two entries on the spot and writes each fault under its own field; when both pass, the
 * password goes to the session in a background task. The busy flag stops a second submission while
 * the first is running. It is released on failure, with the reason in the framed message, and
 * stays set on success.
 */
#include "screens/auth/forcer_changement_mdp_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/tache.h"
#include "platform/installation.h"
#include "screens/shared/libelle_erreur.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds a masked field with a lock in front and an eye behind. The field's echo mode is itself
// the state of the eye, so the two fields are revealed independently; the barred eye is shown
// while the text is readable.
QLineEdit* champ(const QString& indice, const QString& nom, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nom);
    e->setPlaceholderText(indice);
    e->setEchoMode(QLineEdit::Password);
    const RoleCouleur muet = RoleCouleur::texteSecondaire;
    e->addAction(icones::icone(icones::cadenas, muet), QLineEdit::LeadingPosition);
    QAction* oeil = e->addAction(icones::icone(icones::oeil, muet), QLineEdit::TrailingPosition);
    oeil->setObjectName(QStringLiteral("oeil"));
    QObject::connect(oeil, &QAction::triggered, e, [e, oeil, muet] {
        const bool montrer = e->echoMode() == QLineEdit::Password;
        e->setEchoMode(montrer ? QLineEdit::Normal : QLineEdit::Password);
        oeil->setIcon(icones::icone(montrer ? icones::oeilBarre : icones::oeil, muet));
    });
    return e;
}

QLabel* erreurChamp(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setProperty("role", "erreurChamp");
    l->hide();
    return l;
}

// Shows or clears a field's fault; an empty message clears it. The style sheet's property
// selectors are not evaluated again when a dynamic property changes, so the field is unpolished
// and polished to redraw its border.
void marquer(QLineEdit* e, QLabel* l, const QString& message) {
    l->setText(message);
    l->setVisible(!message.isEmpty());
    e->setProperty("erreur", !message.isEmpty());
    e->style()->unpolish(e);
    e->style()->polish(e);
}

}  // namespace

ForcerChangementMdpScreen::ForcerChangementMdpScreen(SessionShell& session, QWidget* parent)
    : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("ForcerChangementMdpScreen"));
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    auto* zone = miseenpage::zoneDefilante(nullptr, this, Qt::ScrollBarAsNeeded);
    racine->addWidget(zone);
    auto* porteur = new QWidget;
    auto* centre = new QHBoxLayout(porteur);
    centre->setContentsMargins(20, 24, 20, 24);
    auto* carte = new QFrame(porteur);
    carte->setProperty("role", "carte");
    carte->setMaximumWidth(420);
    centre->addStretch(1);
    // With stretches of 1, 100 and 1 the card takes nearly the whole width until it reaches its
    // maximum of 420, then the sides share the rest. In a page 1000 wide, 960 remain inside the
    // margins, so about 270 are left on each side.
    centre->addWidget(carte, 100, Qt::AlignVCenter);
    centre->addStretch(1);
    zone->setWidget(porteur);

    auto* v = new QVBoxLayout(carte);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(6);
    auto* icone = new QLabel(carte);
    icone->setObjectName(QStringLiteral("iconeCadenas"));
    icone->setFixedSize(64, 64);
    icone->setAlignment(Qt::AlignCenter);
    icones::poser(icone, icones::cadenas, RoleCouleur::or_, 32);
    auto* hi = new QHBoxLayout;
    hi->addStretch(1);
    hi->addWidget(icone);
    hi->addStretch(1);
    v->addLayout(hi);
    v->addSpacing(8);
    auto* titre = new QLabel(QStringLiteral("Définir votre mot de passe"), carte);
    titre->setAlignment(Qt::AlignCenter);
    apparence::texte(titre, 19, 700);
    auto* texte = new QLabel(
        QStringLiteral(
            "Pour des raisons de sécurité, vous devez choisir\nun mot de passe personnel avant de continuer."),
        carte);
    texte->setAlignment(Qt::AlignCenter);
    texte->setProperty("role", "secondaire");
    apparence::texte(texte, 13);
    v->addWidget(titre);
    v->addWidget(texte);
    v->addSpacing(12);

    auto libelle = [carte](const QString& t) {
        auto* l = new QLabel(t, carte);
        apparence::texte(l, 13, 500);
        return l;
    };
    nouveau_ = champ(QStringLiteral("Minimum 6 caractères"), QStringLiteral("nouveau"), carte);
    confirmation_ = champ(QStringLiteral("Répétez le mot de passe"), QStringLiteral("confirmation"), carte);
    erreurNouveau_ = erreurChamp(carte);
    erreurConfirmation_ = erreurChamp(carte);
    v->addWidget(libelle(QStringLiteral("Nouveau mot de passe")));
    v->addWidget(nouveau_);
    v->addWidget(erreurNouveau_);
    v->addSpacing(6);
    v->addWidget(libelle(QStringLiteral("Confirmer le mot de passe")));
    v->addWidget(confirmation_);
    v->addWidget(erreurConfirmation_);
    v->addSpacing(10);
    // Holds the failures reported by the session; faults in the entries go to the labels under the
    // fields.
    erreur_ = encadreErreur(carte);
    v->addWidget(erreur_);
    bouton_ = new QPushButton(QStringLiteral("Enregistrer et continuer"), carte);
    bouton_->setObjectName(QStringLiteral("enregistrer"));
    bouton_->setProperty("variante", "rempli");
    bouton_->setMinimumHeight(44);
    bouton_->setCursor(Qt::PointingHandCursor);
    v->addWidget(bouton_);
    connect(bouton_, &QPushButton::clicked, this, &ForcerChangementMdpScreen::valider);
    connect(confirmation_, &QLineEdit::returnPressed, this, &ForcerChangementMdpScreen::valider);
    // Return in the first field moves on to the second; Return in the second submits.
    connect(nouveau_, &QLineEdit::returnPressed, this, [this] { confirmation_->setFocus(); });
}

void ForcerChangementMdpScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The focus is asked for on the next turn of the event loop, once the showing is done. With
    // the field as context, the call is dropped if the field has been destroyed by then.
    QTimer::singleShot(0, nouveau_, [this] { nouveau_->setFocus(); });
}

void ForcerChangementMdpScreen::valider() {
    // Return in the confirmation field arrives here even when the button is disabled.
    if (occupe_) return;
    // Outer spaces do not count towards the length and are not sent: " abcde " is five characters
    // and is refused as too short.
    const QString n = nouveau_->text().trimmed();
    const QString c = confirmation_->text().trimmed();
    const QString initial = installation::motDePasseInitial();
    QString en;
    // The first fault found is the one shown: empty, then too short, then too simple. The initial
    // password is compared with the lower-cased entry, and only when there is one; the default
    // password is compared exactly as typed.
    if (n.isEmpty())
        en = QStringLiteral("Champ requis");
    else if (n.size() < 6)
        en = QStringLiteral("Minimum 6 caractères");
    else if ((!initial.isEmpty() && n.toLower() == initial) || n == installation::motDePasseDefaut())
        en = QStringLiteral("Ce mot de passe est trop simple");
    // Checked apart from the first field, so both faults can show at once.
    QString ec;
    if (c.isEmpty())
        ec = QStringLiteral("Champ requis");
    else if (c != n)
        ec = QStringLiteral("Les mots de passe ne correspondent pas");
    // Called for valid fields too: the empty message removes the mark left by an earlier attempt.
    marquer(nouveau_, erreurNouveau_, en);
    marquer(confirmation_, erreurConfirmation_, ec);
    if (!en.isEmpty() || !ec.isEmpty()) return;
    definirOccupe(true);
    erreur_->hide();
    // The work uses the session and a copy of the password, not the page; the session must outlive
    // the work.
    SessionShell* s = &session_;
    tache::lancer(
        this, [s, n] { return s->forcerChangementMdp(n); },
        [this](tache::Issue<ResultatSession> r) {
            const auto echec = tache::echecResultat(r, QStringLiteral("Le mot de passe n'a pas pu être changé."));
            if (!echec) return;  // stays busy until the root replaces the page
            definirOccupe(false);
            erreur_->setText(*echec);
            erreur_->show();
        });
}

// Disabling the button is only the visible half: valider() relies on the flag, since the keyboard
// does not go through the button.
void ForcerChangementMdpScreen::definirOccupe(bool oui) {
    occupe_ = oui;
    bouton_->setEnabled(!oui);
    bouton_->setText(oui ? QStringLiteral("…") : QStringLiteral("Enregistrer et continuer"));
}

void ForcerChangementMdpScreen::paintEvent(QPaintEvent*) {
    // The colour is read from the current theme at each painting, so a repaint is enough to follow
    // a change of theme.
    QPainter(this).fillRect(rect(), AppTheme::courant().fondPage);
}

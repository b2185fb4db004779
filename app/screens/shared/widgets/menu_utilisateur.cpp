/*
 * Draws a round avatar button and carries out the choice made in its pop-up menu. A click builds
 * the menu, shows it through the dialogs service and passes the chosen action's string value to
 * choisir. That opens the password dialog or starts the sign-out, which runs as a background task
 * and logs an error if it is interrupted.
 */
#include "screens/shared/widgets/menu_utilisateur.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"
#include "core/widgets/tache.h"
#include "platform/journal.h"
#include "screens/shared/services_application.h"
#include "screens/shared/session_shell.h"

#include <QMenu>
#include <QPainter>

// Session and dialogs are dereferenced here, so both must already be set in services.
MenuUtilisateur::MenuUtilisateur(const ServicesApplication& services, VarianteMdp variante, QWidget* parent)
    : QToolButton(parent),
      services_(services),
      session_(*services.session),
      variante_(variante),
      dialogues_(*services.dialogues) {
    setObjectName(QStringLiteral("MenuUtilisateur"));
    setFixedSize(34, 34);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    connect(&session_, &SessionShell::changed, this, &MenuUtilisateur::actualiser);
    connect(this, &QToolButton::clicked, this, [this] {
        // A new menu for each click picks up the current name and theme colours. Deletion on close
        // is set here, not in construireMenu, whose other callers keep the menu as a child of the
        // button.
        QMenu* m = construireMenu();
        m->setAttribute(Qt::WA_DeleteOnClose);
        // Lines up the right edges, 4 px below the button: a menu 200 wide starts at x = 34 - 200
        // = -166. A null result means nothing was chosen.
        QAction* a = dialogues_.choixMenu(m, mapToGlobal(QPoint(width() - m->sizeHint().width(), height() + 4)));
        if (a) choisir(a->data().toString());
    });
    actualiser();
}

// Runs again at each session change, so the tooltip follows the signed-in user; outside the menu
// bar variant it stays empty.
void MenuUtilisateur::actualiser() {
    const QString nom = session_.userNomComplet();
    setToolTip(variante_ == VarianteMdp::barreMenu ? nom : QString());
}

QMenu* MenuUtilisateur::construireMenu() {
    auto* m = new QMenu(this);
    m->setObjectName(QStringLiteral("menuUtilisateur"));
    if (variante_ == VarianteMdp::barreMenu) {
        QAction* entete = m->addAction(session_.userNomComplet());
        entete->setEnabled(false);
        QFont f = entete->font();
        f.setWeight(QFont::DemiBold);
        entete->setFont(f);
        m->addSeparator();
    }
    const QColor c = AppTheme::courant().texte;
    QAction* mdp = m->addAction(icones::icone(icones::cadenas, c), QStringLiteral("Changer mot de passe"));
    mdp->setData(QStringLiteral("changer_mdp"));
    m->addSeparator();
    QAction* dec = m->addAction(icones::icone(icones::deconnexion, RoleCouleur::erreur), QStringLiteral("Déconnexion"));
    dec->setData(QStringLiteral("deconnexion"));
    return m;
}

// These strings must match the data set in construireMenu; an unknown value does nothing.
void MenuUtilisateur::choisir(const QString& valeur) {
    if (valeur == u"changer_mdp")
        showDialogChangerMdp(this, session_, variante_);
    else if (valeur == u"deconnexion")
        deconnecterAvecSauvegarde(services_);
}

void MenuUtilisateur::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    const QColor fond = AppTheme::couleur(RoleCouleur::or_);
    p.setBrush(underMouse() ? fond.lighter(112) : fond);
    p.drawEllipse(r);
    p.setFont(icones::police(20));
    p.setPen(AppTheme::couleur(RoleCouleur::surAccent));
    p.drawText(r, Qt::AlignCenter, icones::texte(icones::personne));
}

// The two callbacks are copied into the task, so it does not read sv later. The session is held by
// pointer and must still exist when the task runs.
void deconnecterAvecSauvegarde(const ServicesApplication& sv) {
    auto estServeur = sv.estServeurSauvegarde;
    auto sauvegarder = sv.sauvegarderAuto;
    SessionShell* s = sv.session;
    tache::lancer(
        s,
        [s, estServeur, sauvegarder] {
            // The backup must come before the sign-out. Either callback may be unset, in which
            // case the sign-out follows directly. The result is dropped, but an exception skips
            // deconnecter and leaves the log line below.
            if (sauvegarder && estServeur && estServeur()) (void)sauvegarder();
            s->deconnecter();
        },
        [](tache::Issue<std::monostate> r) {
            if (!r.ok()) journal::ecrire("AUTH", QStringLiteral("Déconnexion interrompue : ") + r.erreur);
        });
}

#include "main/tolvane_app.h"

#include "core/theme/app_theme.h"
#include "core/widgets/filtre_molette.h"
#include "core/widgets/premiere_peinture.h"
#include "core/widgets/style_application.h"
#include "core/widgets/tache.h"
#include "platform/plugins.h"
#include "platform/preferences.h"
#include "screens/auth/forcer_changement_mdp_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/shared/services_application.h"
#include "screens/shared/session_shell.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include "tolvane/screen_info.h"

namespace fenetreapp {

QRect placer(QSize voulue, const QRect& disponible) {
    if (!disponible.isValid()) return QRect(QPoint(0, 0), voulue);
    const QSize s = voulue.boundedTo(disponible.size());
    return QRect(QPoint(disponible.x() + (disponible.width() - s.width()) / 2,
                        disponible.y() + (disponible.height() - s.height()) / 2),
                 s);
}

}  // namespace fenetreapp

namespace {

// The free area of the screen that holds the window, as the screen plug-in reports it.
QRect zoneDisponible() {
    if (auto* p = plugins::obtenir<tolvane::ScreenInfoPlugin>()) {
        const QRect r = p->currentScreen().availableGeometry;
        if (r.isValid()) return r;
    }
    return QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                            : QRect(0, 0, 1280, 800);
}

}  // namespace

TolvaneApp::TolvaneApp(ServicesApplication& services, bool isDark, QWidget* parent)
    : QWidget(parent), services_(services), session_(*services.session), fenetre_(services.fenetre), isDark_(isDark) {
    setObjectName(QStringLiteral("TolvaneApp"));
    filtremolette::installer();
    // A start on the sign-in screen reads only the sheet's part it shows; the whole sheet, which every
    // other screen and dialog needs, follows its first frame.
    feuilleConnexion_ = !session_.userId().has_value();
    appliquerTheme(isDark_, feuilleConnexion_ ? Feuille::connexion : Feuille::complete);
    if (fenetre_) fenetre_->addListener(this);
    // The window-management plug-in goes with the engine, before the widgets: let go of it first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (fenetre_) fenetre_->removeListener(this);
        fenetre_ = nullptr;
        services_.fenetre = nullptr;
    });
    connect(&session_, &SessionShell::changed, this, &TolvaneApp::selectionner, Qt::QueuedConnection);
    if (parent) resize(parent->size());
    selectionner();
    if (feuilleConnexion_ && courant_)
        // One turn more than the frame's own work, so that the frame's followers run first.
        premierepeinture::apres(courant_, this,
                                [this] { QTimer::singleShot(0, this, [this] { _feuilleComplete(); }); });
}

TolvaneApp::~TolvaneApp() {
    if (fenetre_) fenetre_->removeListener(this);
}

void TolvaneApp::_feuilleComplete() {
    if (!feuilleConnexion_) return;
    feuilleConnexion_ = false;
    appliquerTheme(isDark_);
}

void TolvaneApp::appliquerTheme(bool sombre, Feuille feuille) {
    AppTheme::definirSombre(sombre);
    // The check boxes and radio buttons are painted by the style from the theme's roles.
    StyleApplication::installer();
    const ThemeTolvane& t = sombre ? AppTheme::dark() : AppTheme::light();
    QApplication::setPalette(t.palette());
    qApp->setStyleSheet(feuille == Feuille::connexion ? t.feuilleDeStyleConnexion() : t.feuilleDeStyle());
}

void TolvaneApp::_applySystemUiStyle(bool) {
    // A desktop window has no status or navigation bar to restyle; the title bar follows the desktop.
}

void TolvaneApp::selectionner() {
    const bool utilisateur = session_.userId().has_value();
    const bool doitChanger = utilisateur && session_.doitChangerMotDePasse();
    const Ecran voulu = !utilisateur ? Ecran::connexion : doitChanger ? Ecran::changementMdp : Ecran::tableauDeBord;
    if (voulu != ecran_ || !courant_) {
        if (courant_) {
            courant_->hide();
            courant_->deleteLater();
        }
        if (voulu != Ecran::connexion) _feuilleComplete();
        QWidget* w = nullptr;
        switch (voulu) {
            case Ecran::connexion:
                w = new LoginScreen(services_, this);
                break;
            case Ecran::changementMdp:
                w = new ForcerChangementMdpScreen(session_, this);
                break;
            case Ecran::tableauDeBord:
                // The work window first: the page is built once, at the size it is shown in, rather
                // than for the small sign-in window and again when the window grows.
                if (fenetre_) {
                    _appliquerFenetre(true);
                    resize(tailleTravail());
                }
                w = new DashboardScreen(
                    services_, isDark_, [this] { _toggleTheme(); }, this);
                break;
            case Ecran::aucun:
                break;
        }
        ecran_ = voulu;
        courant_ = w;
        if (w) {
            w->setGeometry(rect());
            w->show();
        }
    }
    // After the next frame: the window state, then the automatic printer.
    const bool connecte = utilisateur && !doitChanger;
    QTimer::singleShot(0, this, [this, connecte, utilisateur, e = ecran_] {
        _appliquerFenetre(connecte);
        _gererImpressionAuto(utilisateur);
        Q_EMIT ecranAffiche(e);
    });
}

QSize TolvaneApp::tailleTravail() {
    return fenetreapp::placer(kTailleTravail, zoneDisponible()).size().expandedTo(kTailleTravailMin);
}

void TolvaneApp::_appliquerFenetre(bool connecte) {
    if (connecte == fenetreConnectee_) return;
    fenetreConnectee_ = connecte;
    if (!fenetre_) return;
    const QRect ecran = zoneDisponible();
    auto centre = [&ecran](QSize s) { return fenetreapp::placer(s, ecran); };
    if (connecte) {
        fenetre_->setPreventClose(true);
        fenetre_->setMinimizable(true);
        fenetre_->setMaximizable(true);
        fenetre_->setResizable(true);
        fenetre_->setMinimumSize(kTailleTravailMin);
        fenetre_->setBounds(centre(kTailleTravail));
        fenetre_->maximize();
    } else {
        fenetre_->setPreventClose(false);
        if (fenetre_->isMaximized()) fenetre_->unmaximize();
        fenetre_->setResizable(false);
        fenetre_->setMinimizable(false);
        fenetre_->setMaximizable(false);
        fenetre_->setMinimumSize(QSize(480, 600));
        fenetre_->setBounds(centre(QSize(480, 600)));
    }
}

void TolvaneApp::_gererImpressionAuto(bool connecte) {
    const ServicesApplication& sv = services_;
    if (connecte && !impressionAutoActive_) {
        impressionAutoActive_ = true;
        if (sv.demarrerImpressionAuto) sv.demarrerImpressionAuto();
    } else if (!connecte && impressionAutoActive_) {
        impressionAutoActive_ = false;
        if (sv.arreterImpressionAuto) sv.arreterImpressionAuto();
    }
}

void TolvaneApp::_toggleTheme() {
    // The old colours fade out over the new ones (200 ms).
    QPixmap avant = grab();
    isDark_ = !isDark_;
    feuilleConnexion_ = false;
    appliquerTheme(isDark_);
    if (auto* d = qobject_cast<DashboardScreen*>(courant_.data())) d->mettreAJour(isDark_);
    if (!avant.isNull() && isVisible()) {
        auto* voile = new QLabel(this);
        voile->setAttribute(Qt::WA_TransparentForMouseEvents);
        voile->setPixmap(avant);
        voile->setGeometry(rect());
        auto* effet = new QGraphicsOpacityEffect(voile);
        voile->setGraphicsEffect(effet);
        voile->show();
        voile->raise();
        auto* a = new QPropertyAnimation(effet, "opacity", voile);
        a->setDuration(200);
        a->setStartValue(1.0);
        a->setEndValue(0.0);
        connect(a, &QPropertyAnimation::finished, voile, &QObject::deleteLater);
        a->start();
    }
    const bool valeur = isDark_;
    tache::lancer(
        this, [valeur] { preferences::ecrire(QStringLiteral("theme_mode"), valeur); },
        [valeur](tache::Issue<std::monostate>) { _applySystemUiStyle(valeur); });
}

void TolvaneApp::onWindowClose() {
    const ServicesApplication& sv = services_;
    SessionShell* s = &session_;
    auto fermerPorts = sv.fermerPortsAfficheur;
    if (!s->userId()) return;
    if (!fenetreConnectee_) {
        // The window closes now and the program with it: sign out before it goes.
        if (fermerPorts) fermerPorts();
        s->deconnecter();
        return;
    }
    tache::lancer(
        s,
        [s, fermerPorts] {
            if (fermerPorts) fermerPorts();
            s->deconnecter();
        },
        [](tache::Issue<std::monostate>) {});
}

void TolvaneApp::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (courant_) courant_->setGeometry(rect());
}

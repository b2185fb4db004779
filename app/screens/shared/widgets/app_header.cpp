/*
 * Draws a fixed-height bar with a menu button, an elided title and the right-hand block shared
 * with the wide bar. The constructor builds the children and mettreAJour brings in later changes:
 * a theme flip rebuilds them all, since that block is created for one theme, while a new title
 * just goes through elider. resizeEvent calls elider too, because the cut depends on the label's
 * width.
 */
#include "screens/shared/widgets/app_header.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"
#include "screens/shared/widgets/app_menu_bar.h"
#include "screens/shared/widgets/dialog_changer_mdp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

AppHeader::AppHeader(const ServicesApplication& services, const QString& titre, std::function<void()> onToggleTheme,
                     bool isDark, std::function<void()> onMenu, QWidget* parent)
    : QWidget(parent),
      services_(services),
      titre_(titre),
      onToggleTheme_(std::move(onToggleTheme)),
      isDark_(isDark),
      onMenu_(std::move(onMenu)) {
    setObjectName(QStringLiteral("AppHeader"));
    setFixedHeight(kHauteur);
    construire();
}

void AppHeader::construire() {
    // A widget accepts no second layout, so the old one goes first. The children are hidden at
    // once but deleted later, as the theme switch among them may still be handling the click that
    // led here.
    delete layout();
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->deleteLater();
    }
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 0, 12, 1);
    h->setSpacing(6);
    auto* menu = new QToolButton(this);
    menu->setObjectName(QStringLiteral("boutonMenu"));
    menu->setProperty("variante", "icone");
    menu->setIcon(icones::icone(icones::menu, RoleCouleur::surAccent));
    menu->setIconSize(QSize(24, 24));
    menu->setFixedSize(40, 40);
    menu->setCursor(Qt::PointingHandCursor);
    connect(menu, &QToolButton::clicked, this, [this] {
        if (onMenu_) onMenu_();
    });
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("titreEntete"));
    // Ignored keeps a long title from widening the bar.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(menu);
    h->addWidget(label_, 1);
    h->addWidget(creerBlocDroit(services_, isDark_, onToggleTheme_, false, int(VarianteMdp::entete), this));
    elider();
}

void AppHeader::mettreAJour(const QString& titre, bool isDark) {
    const bool reconstruire = isDark != isDark_;
    titre_ = titre;
    isDark_ = isDark;
    if (reconstruire)
        construire();
    else
        elider();
    update();
}

void AppHeader::elider() {
    if (!label_) return;
    // Cuts from titre_, not from the label's own text, so a widened bar gets the lost letters
    // back.
    label_->setText(label_->fontMetrics().elidedText(titre_, Qt::ElideRight, std::max(0, label_->width())));
    label_->setToolTip(QString());
}

void AppHeader::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    elider();
}

void AppHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), (isDark_ ? AppTheme::dark() : AppTheme::light()).couleur(RoleCouleur::barreNavigation));
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::couleur(RoleCouleur::filetNavigation));
}

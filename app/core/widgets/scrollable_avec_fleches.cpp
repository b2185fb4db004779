/*
 * Puts a scroll area between two arrow buttons and shows them only when the content overflows.
 * Resizes, layout requests and scroll range changes all lead to verifierDebordement, which waits
 * for the next event-loop turn and then switches the arrows and scroll bar together. Presses on
 * the arrows go through defiler, which animates the scroll bar's value.
 */
#include "core/widgets/scrollable_avec_fleches.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton* fleche(icones::Glyphe g, const QString& bulle, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setProperty("variante", "icone");
    b->setIcon(icones::icone(g, RoleCouleur::texteSecondaire));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(24, 24);
    b->setToolTip(bulle);
    b->setAutoRaise(true);
    // Starts hidden to agree with debordement_ being false: verifierDebordement acts only on a
    // change and would not hide it.
    b->hide();
    return b;
}
}  // namespace

ScrollableAvecFleches::ScrollableAvecFleches(QWidget* contenu, QMargins marges, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ScrollableAvecFleches"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    haut_ = fleche(icones::flecheHaut, QStringLiteral("Défiler vers le haut"), this);
    bas_ = fleche(icones::flecheBas, QStringLiteral("Défiler vers le bas"), this);
    zone_ = new QScrollArea(this);
    zone_->setWidgetResizable(true);
    zone_->setFrameShape(QFrame::NoFrame);
    zone_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // porteur carries the margins and goes to the scroll area, which owns it; contenu becomes its
    // child, so the caller must not delete or share it afterwards.
    auto* porteur = new QWidget;
    auto* pv = new QVBoxLayout(porteur);
    pv->setContentsMargins(marges);
    pv->addWidget(contenu);
    // Takes up the spare height, keeping short content at the top.
    pv->addStretch(1);
    zone_->setWidget(porteur);
    // Arrows aligned right, 2 pixels further out.
    auto ligne = [this](QToolButton* b) {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, -2, 0);
        h->addStretch(1);
        h->addWidget(b);
        return h;
    };
    v->addLayout(ligne(haut_));
    v->addWidget(zone_, 1);
    v->addLayout(ligne(bas_));
    animation_ = new QPropertyAnimation(zone_->verticalScrollBar(), "value", this);
    animation_->setDuration(150);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(haut_, &QToolButton::clicked, this, [this] { defiler(-kPas); });
    connect(bas_, &QToolButton::clicked, this, [this] { defiler(kPas); });
    connect(zone_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { verifierDebordement(); });
    zone_->installEventFilter(this);
    // Both are watched because overflow depends on two heights: that of the area and that of its
    // content.
    porteur->installEventFilter(this);
    // Matches the initial state without overflow, like the hidden arrows.
    zone_->verticalScrollBar()->setEnabled(false);
}

void ScrollableAvecFleches::defiler(int pas) {
    QScrollBar* sb = zone_->verticalScrollBar();
    // Does nothing while the area is not visible and this widget has never been polished, that is,
    // before its first display.
    if (!zone_->isVisible() && !testAttribute(Qt::WA_WState_Polished)) return;
    // During a scroll the new step counts from the running target, not from the position reached,
    // so quick presses add up: two from 0 aim at 120 even if the bar is only at 20.
    const int depart =
        animation_->state() == QAbstractAnimation::Running ? animation_->endValue().toInt() : sb->value();
    // The clamp holds the target within the content: from 100 with a maximum of 130, a press aims
    // at 130, not 160.
    const int cible = std::clamp(depart + pas, 0, sb->maximum());
    animation_->stop();
    animation_->setStartValue(sb->value());
    animation_->setEndValue(cible);
    animation_->start();
}

bool ScrollableAvecFleches::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) verifierDebordement();
    return QWidget::eventFilter(o, e);
}

// Checked once the frame is complete, like the layout it depends on.
void ScrollableAvecFleches::verifierDebordement() {
    // A burst of events leads to a single check.
    if (verificationPrevue_) return;
    verificationPrevue_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the arrows change, because showing or hiding them resizes the area and
        // that must be able to schedule another check.
        verificationPrevue_ = false;
        // Visible arrows take 48 pixels from the area. Content of 530 in a height of 520 overflows
        // by 10, then by 58 once they are shown, so showing them cannot undo the overflow that
        // called for them.
        const bool d = zone_->verticalScrollBar()->maximum() > 0;
        if (d == debordement_) return;
        debordement_ = d;
        haut_->setVisible(d);
        bas_->setVisible(d);
        zone_->verticalScrollBar()->setEnabled(d);
        zone_->setVerticalScrollBarPolicy(d ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    });
}

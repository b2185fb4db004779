/*
 * Shows a short message at the foot of a window and removes it after a delay. afficher() replaces
 * the bar already there, so a window shows one at a time, and placer() sizes it and moves it clear
 * of the window's buttons. An event filter on the window keeps it placed and on top.
 */
#include "core/widgets/barre_message.h"

#include "core/theme/app_theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

BarreMessage::BarreMessage(QWidget* fenetre, const QString& texte, Genre genre, int dureeMs)
    : QWidget(fenetre), genre_(genre), duree_(dureeMs) {
    setObjectName(QStringLiteral("BarreMessage"));
    // Clicks pass through to the screen underneath; ajouterAction() turns this off so that its
    // button can be pressed.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(18, 12, 18, 12);
    label_ = new QLabel(texte, this);
    label_->setObjectName(QStringLiteral("texteBarreMessage"));
    label_->setWordWrap(true);
    h->addWidget(label_);
    fenetre->installEventFilter(this);
    QTimer::singleShot(duree_, this, &QObject::deleteLater);
}

BarreMessage* BarreMessage::afficher(QWidget* contexte, const QString& texte, Genre genre, int dureeMs) {
    if (!contexte) return nullptr;
    QWidget* fenetre = contexte->window();
    if (BarreMessage* ancienne = courante(fenetre)) {
        // deleteLater() acts only later, so hiding the old bar at once is what keeps courante()
        // from finding it again.
        ancienne->hide();
        ancienne->deleteLater();
    }
    auto* b = new BarreMessage(fenetre, texte, genre, dureeMs);
    b->placer();
    b->show();
    b->raise();
    return b;
}

BarreMessage* BarreMessage::courante(QWidget* fenetre) {
    if (!fenetre) return nullptr;
    // The isHidden() test also accepts a bar that was shown in a window not itself visible yet.
    for (auto* b : fenetre->findChildren<BarreMessage*>(QString(), Qt::FindDirectChildrenOnly))
        if (b->isVisible() || !b->isHidden()) return b;
    return nullptr;
}

QString BarreMessage::texte() const { return label_->text(); }

QPushButton* BarreMessage::ajouterAction(const QString& texte, std::function<void()> action) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* b = new QPushButton(texte, this);
    b->setObjectName(QStringLiteral("actionBarreMessage"));
    b->setCursor(Qt::PointingHandCursor);
    connect(b, &QPushButton::clicked, this, [this, action = std::move(action)] {
        if (action) action();
        hide();
        deleteLater();
    });
    layout()->addWidget(b);
    placer();
    return b;
}

void BarreMessage::placer() {
    QWidget* f = parentWidget();
    const int w = std::min(640, f->width() - 32);
    int boutons = 0;
    for (auto* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        boutons += b->sizeHint().width() + layout()->spacing();
    // 36 is the two side margins of 18. In a 1000-wide window the bar is 640 and its label 604,
    // less the width and spacing of the action buttons.
    label_->setFixedWidth(std::max(120, w - 36 - boutons));
    adjustSize();
    resize(w, sizeHint().height());
    // At the foot of the window, but above any button it would hide: the user may be about to tap the
    // very button the bar reports on.
    QRect zone((f->width() - w) / 2, f->height() - height() - 16, w, height());
    // Moving above one button can land the bar on another, so the search repeats, eight times at
    // most.
    for (int tour = 0; tour < 8; ++tour) {
        // One past the bottom means no button is hit, since an overlapping one has its top at or
        // above the bottom.
        int haut = zone.bottom() + 1;
        for (QAbstractButton* b : f->findChildren<QAbstractButton*>()) {
            // Buttons of dialogs owned by this window are found too, but they belong to another
            // window.
            if (!b->isVisibleTo(f) || b->window() != f) continue;
            const QRect r(b->mapTo(f, QPoint(0, 0)), b->size());
            if (r.intersects(zone)) haut = std::min(haut, r.top());
        }
        if (haut > zone.bottom()) break;
        // Leaves 8 free pixels: for a button whose top is 500 the bar's last row is 491.
        zone.moveBottom(haut - 9);
        if (zone.top() < 16) {
            zone.moveTop(16);
            break;
        }
    }
    move(zone.topLeft());
}

bool BarreMessage::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize) placer();
    // The event arrives while the child is still being added, so raising waits for the event loop,
    // when the new widget has its place in the stack.
    if (o == parentWidget() && e->type() == QEvent::ChildAdded) QTimer::singleShot(0, this, [this] { raise(); });
    return QWidget::eventFilter(o, e);
}

void BarreMessage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::couleur(genre_ == Genre::succes   ? RoleCouleur::pleinSucces
                                 : genre_ == Genre::erreur ? RoleCouleur::pleinErreur
                                 : genre_ == Genre::info   ? RoleCouleur::marine
                                                           : RoleCouleur::avertissement));
    p.drawRoundedRect(rect(), 8, 8);
}

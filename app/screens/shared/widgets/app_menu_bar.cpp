/*
 * Shows the module groups as buttons beside a clock and a right-hand block, and keeps at most one
 * drop-down open. A click goes through surClic to ouvrir or fermer; once a drop-down is open,
 * entering another button switches to it through surEntree. A chosen row reaches choisirItem,
 * which closes and then calls onNavigate_. openIndex_, barrierEntry_ and menuEntry_ describe the
 * open drop-down together, and actualiserSurbrillance derives the highlights from openIndex_ and
 * navIndex_. Each session change rebuilds the buttons, and each resize decides again whether the
 * clock and shop name fit.
 */
#include "screens/shared/widgets/app_menu_bar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/couche_fermante.h"
#include "core/widgets/icones.h"
#include "screens/shared/services_application.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/menu_utilisateur.h"
#include "services/commun/session_utilisateur.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Bars and side bar: navy in the light theme, a darker shade in the dark one.
QColor fondBarre(bool sombre) {
    return (sombre ? AppTheme::dark() : AppTheme::light()).couleur(RoleCouleur::barreNavigation);
}

// module is the group number used for rights and lookup, slot the index in boutons_; the two are
// independent. {14, 9} stands second in the bar yet lives at index 9. Slots must stay unique and
// below kNbPlaces, or one button would overwrite another or fall outside the list.
struct PlaceBouton {
    int module;
    int slot;
};
// Bar order, each button named as its group; each group keeps its slot whatever precedes it. The
// waiters' group has one too: without it a waiter on a wide window could reach none of his screens.
constexpr PlaceBouton kPlaces[] = {{1, 0},  {14, 9}, {2, 1},  {10, 2}, {11, 3},
                                   {15, 8}, {8, 4},  {12, 5}, {9, 6},  {13, 7}};

QToolButton* boutonIcone(icones::Glyphe g, const QColor& c, const QString& bulle, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setProperty("variante", "icone");
    b->setIcon(icones::icone(g, c));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(34, 34);
    b->setToolTip(bulle);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// One group button: its text over the bar's height, bright with a gold underline when active.
class BoutonGroupe : public QAbstractButton {
public:
    BoutonGroupe(AppMenuBar* barre, int slot, const QString& texte)
        : QAbstractButton(barre), barre_(barre), slot_(slot) {
        setText(texte);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(AppMenuBar::kHauteur);
        setObjectName(QStringLiteral("groupe_%1").arg(slot));
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        // Measured in DemiBold, the weight paintEvent uses for the active state, so the button
        // keeps its width when actif changes.
        largeurTexte_ = QFontMetrics(f).horizontalAdvance(texte);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool actif = false;
    QSize sizeHint() const override { return QSize(largeurTexte_ + 24, AppMenuBar::kHauteur); }
    // Matches the 4 pixels paintEvent leaves on each side: a 60-pixel text asks for 84, accepts 68
    // and still has its full 60 to draw in. Narrower than that, it is elided.
    QSize minimumSizeHint() const override { return QSize(largeurTexte_ + 8, AppMenuBar::kHauteur); }

protected:
    void enterEvent(QEnterEvent* e) override {
        QAbstractButton::enterEvent(e);
        barre_->surEntree(slot_);
        update();
    }
    void leaveEvent(QEvent* e) override {
        QAbstractButton::leaveEvent(e);
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(actif ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        if (underMouse() && !actif) p.fillRect(rect(), AppTheme::couleur(RoleCouleur::survolNavigation));
        p.setPen(AppTheme::couleur(actif ? RoleCouleur::surAccent : RoleCouleur::texteNavigation));
        const QRect zone = rect().adjusted(4, 0, -4, 0);
        p.drawText(zone, Qt::AlignCenter, QFontMetrics(f).elidedText(text(), Qt::ElideRight, zone.width()));
        if (actif) p.fillRect(QRect(8, height() - 3, width() - 16, 3), AppTheme::couleur(RoleCouleur::or_));
    }

private:
    AppMenuBar* barre_;
    int slot_;
    int largeurTexte_ = 0;
};

namespace {

// One row of a drop-down: pictogram and label, tinted under the pointer.
class LigneDeroulante : public QWidget {
public:
    LigneDeroulante(const NavSousItem& item, bool sombre, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), item_(item), sombre_(sombre), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("item_%1_%2").arg(item.groupId).arg(item.tab));
        setAttribute(Qt::WA_Hover);
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
        setFixedHeight(40);
        // Margin 16, pictogram 20 and gap 12 put the label at x = 48, with 24 kept after it: a
        // 100-pixel label needs 172, and paintEvent then gives it 112.
        setMinimumWidth(QFontMetrics(f).horizontalAdvance(item.label) + 16 + 20 + 12 + 24);
    }
    const NavSousItem& item() const { return item_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeTolvane& t = sombre_ ? AppTheme::dark() : AppTheme::light();
        if (underMouse()) {
            QColor c = t.primaire;
            c.setAlphaF(sombre_ ? 0.28 : 0.08);
            p.fillRect(rect(), c);
        }
        p.setFont(icones::police(18));
        p.setPen(t.couleur(sombre_ ? RoleCouleur::texteSecondaire : RoleCouleur::primaire));
        p.drawText(QRect(16, 0, 20, height()), Qt::AlignCenter, icones::texte(item_.icon));
        p.setFont(font());
        p.setPen(t.texte);
        p.drawText(QRect(48, 0, width() - 60, height()), Qt::AlignVCenter | Qt::AlignLeft, item_.label);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The row pressed receives the release wherever it happens, so the rectangle test lets the
        // user slide off to cancel. onTap_ may retire the panel holding this row, hence the
        // deferred deletion in retirer: the callback must outlive its own call.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }

private:
    NavSousItem item_;
    bool sombre_;
    std::function<void()> onTap_;
};

}  // namespace

HorlogeBarre::HorlogeBarre(const Horloge& horloge, QWidget* parent) : QWidget(parent), horloge_(horloge) {
    setObjectName(QStringLiteral("Horloge"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* ic = new QLabel(this);
    ic->setPixmap(
        icones::pixmap(icones::horloge, AppTheme::couleur(RoleCouleur::surAccent, 150), 16, devicePixelRatioF()));
    texte_ = new QLabel(this);
    texte_->setObjectName(QStringLiteral("texteHorloge"));
    QFont f(QStringLiteral("DSEG7 Classic"));
    // Without the seven-segment face, the interface's own digits: a fixed-pitch face spreads "01:01"
    // out as "0 1:0 1".
    f.setFamilies({QStringLiteral("DSEG7 Classic"), QStringLiteral("DSEG7Classic"), QStringLiteral("Roboto"),
                   QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(15);
    texte_->setFont(f);
    // Seven-segment digits differ in width: a fixed width keeps the bar still.
    texte_->setMinimumWidth(QFontMetrics(f).horizontalAdvance(QStringLiteral("88:88:88")) + 4);
    h->addWidget(ic);
    h->addWidget(texte_);
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &HorlogeBarre::lire);
    lire();
    timer_->start();
}

QString HorlogeBarre::texte() const { return texte_->text(); }

// Reads the time afresh at each tick instead of counting, so a late tick cannot make the display
// drift.
void HorlogeBarre::lire() { texte_->setText(horloge_.maintenant().toString(QStringLiteral("HH:mm:ss"))); }

// Both bars call this. services.session must be set, as it is dereferenced at once, and services
// must outlive the block. The theme is fixed at creation: after a change, callers build a new
// block. variante is a VarianteMdp passed as an int.
QWidget* creerBlocDroit(const ServicesApplication& services, bool isDark, const std::function<void()>& onToggleTheme,
                        bool avecBoutique, int variante, QWidget* parent) {
    SessionShell& session = *services.session;
    auto* bloc = new QWidget(parent);
    bloc->setObjectName(QStringLiteral("blocDroit"));
    auto* h = new QHBoxLayout(bloc);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    const QColor clair = AppTheme::couleur(RoleCouleur::surAccent, 215);
    if (avecBoutique) {
        auto* puce = new QLabel(bloc);
        puce->setObjectName(QStringLiteral("puceBoutique"));
        auto maj = [puce, &session] {
            const QString nom = session.boutiqueNom().isEmpty() ? QStringLiteral("TOLVANE") : session.boutiqueNom();
            // The label renders markup, so the name is escaped: the ampersand in "A & B" must not
            // start an entity. Both values go to a single arg() call, so a "%1" inside the name
            // stays as typed. The nomBoutique property keeps the plain name.
            puce->setText(
                QStringLiteral(
                    "<span style=\"font-family:'Material Icons'; font-size:15px; color:#C9A84C\">%1</span>&nbsp; %2")
                    .arg(icones::texte(icones::boutique), nom.toHtmlEscaped()));
            puce->setProperty("nomBoutique", nom);
        };
        maj();
        QObject::connect(&session, &SessionShell::changed, puce, maj);
        h->addWidget(puce);
        h->addSpacing(4);
    }
    auto* theme = boutonIcone(isDark ? icones::soleil : icones::lune, clair,
                              isDark ? QStringLiteral("Mode clair") : QStringLiteral("Mode sombre"), bloc);
    theme->setObjectName(QStringLiteral("basculerTheme"));
    QObject::connect(theme, &QToolButton::clicked, bloc, [onToggleTheme] {
        if (onToggleTheme) onToggleTheme();
    });
    auto* cloche = boutonIcone(icones::cloche, clair, QString(), bloc);
    cloche->setObjectName(QStringLiteral("cloche"));
    h->addWidget(theme);
    h->addWidget(cloche);
    h->addSpacing(4);
    h->addWidget(new MenuUtilisateur(services, VarianteMdp(variante), bloc));
    return bloc;
}

AppMenuBar::AppMenuBar(const ServicesApplication& services, int navIndex, Navigation onNavigate,
                       std::function<void()> onToggleTheme, bool isDark, QWidget* parent)
    : QWidget(parent),
      services_(services),
      session_(*services.session),
      navIndex_(navIndex),
      onNavigate_(std::move(onNavigate)),
      onToggleTheme_(std::move(onToggleTheme)),
      isDark_(isDark) {
    setObjectName(QStringLiteral("AppMenuBar"));
    setFixedHeight(kHauteur);
    // The list needs its ten null entries before construire, since construireBoutons assigns by
    // index up to slot 9.
    for (int i = 0; i < kNbPlaces; ++i) boutons_ << nullptr;
    construire();
    connect(&session_, &SessionShell::changed, this, [this] { construireBoutons(); });
}

namespace {
// Hides at once but deletes when control is back in the event loop, because the overlay may
// contain the row or layer whose event is being handled. Clearing the pointer right away makes
// deroulant() and coucheFermeture() report nothing open.
void retirer(QPointer<QWidget>& w) {
    if (!w) return;
    w->hide();
    w->deleteLater();
    w = nullptr;
}
}  // namespace

AppMenuBar::~AppMenuBar() {
    // Both overlays are children of the window, not of the bar, and their callbacks capture this,
    // so they must go with it. If the window destroyed them first, the QPointers are already null
    // and delete does nothing.
    delete barrierEntry_;
    delete menuEntry_;
}

void AppMenuBar::actualiserSurbrillance() {
    // The cast holds because construireBoutons puts nothing but BoutonGroupe in boutons_. The
    // current module and the open slot can both be lit: with navIndex_ 1 and slot 3 open, modules
    // 1 and 11 are.
    for (const PlaceBouton& p : kPlaces)
        if (auto* b = static_cast<BoutonGroupe*>(boutons_[p.slot].data())) {
            b->actif = navIndex_ == p.module || openIndex_ == p.slot;
            b->update();
        }
}

void AppMenuBar::construire() {
    ligne_ = new QHBoxLayout(this);
    ligne_->setContentsMargins(8, 0, 12, 1);
    ligne_->setSpacing(0);
    zoneBoutons_ = new QHBoxLayout;
    zoneBoutons_->setSpacing(0);
    ligne_->addLayout(zoneBoutons_);
    ligne_->addStretch(1);
    horloge_ = new HorlogeBarre(*services_.horloge, this);
    ligne_->addWidget(horloge_);
    ligne_->addStretch(1);
    blocDroit_ = creerBlocDroit(services_, isDark_, onToggleTheme_, true, int(VarianteMdp::barreMenu), this);
    ligne_->addWidget(blocDroit_);
    construireBoutons();
}

void AppMenuBar::construireBoutons() {
    groupes_ = buildNavGroups(session_);
    for (auto& b : boutons_) {
        if (b) {
            b->hide();
            b->deleteLater();
        }
        b = nullptr;
    }
    for (const PlaceBouton& p : kPlaces) {
        const NavGroup* g = trouverGroupe(groupes_, p.module);
        // Module 13 shows whenever it has items, whatever hasAccess says; module 8 goes by the
        // right alone, even with no items; the others need both.
        const bool montre = p.module == 13  ? !g->items.isEmpty()
                            : p.module == 8 ? session_.hasAccess(8)
                                            : session_.hasAccess(p.module) && !g->items.isEmpty();
        if (!montre) continue;
        auto* b = new BoutonGroupe(this, p.slot, g->label);
        b->actif = navIndex_ == p.module || openIndex_ == p.slot;
        connect(b, &QAbstractButton::clicked, this, [this, s = p.slot] { surClic(s); });
        zoneBoutons_->addWidget(b);
        boutons_[p.slot] = b;
    }
    ajusterLargeur();
}

void AppMenuBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    ajusterLargeur();
}

void AppMenuBar::ajusterLargeur() {
    if (!horloge_) return;
    // What gives way first, as the window narrows: the clock, then the shop's name; the group buttons
    // then lose their padding and finally elide their labels.
    QWidget* puce = blocDroit_ ? blocDroit_->findChild<QWidget*>(QStringLiteral("puceBoutique")) : nullptr;
    const QMargins m = ligne_->contentsMargins();
    int boutons = 0;
    int boutonsSerres = 0;
    for (const auto& b : boutons_)
        if (b) {
            boutons += b->sizeHint().width();
            boutonsSerres += b->minimumSizeHint().width();
        }
    const int puceL = puce ? puce->sizeHint().width() + 4 : 0;
    // The block's size hint counts the chip while it is shown and not once hidden, so its width
    // comes off in the first case; taking it off in both would overstate the free room.
    const int blocSansPuce = blocDroit_ ? blocDroit_->sizeHint().width() - (puce && puce->isVisible() ? puceL : 0) : 0;
    const int reste = width() - m.left() - m.right() - blocSansPuce;
    // The clock needs fully padded buttons, the chip just the tight ones. With six buttons of 600
    // pixels in all, a chip at 120 and a clock at 90, the clock shows from 834 (600 + 120 + 90 +
    // 24) and the chip from 624 (504 + 120); in between, the chip stands without the clock.
    horloge_->setVisible(boutons + puceL + horloge_->sizeHint().width() + 24 <= reste);
    if (puce) puce->setVisible(boutonsSerres + puceL <= reste);
}

void AppMenuBar::mettreAJour(int navIndex, bool isDark) {
    const bool navChange = navIndex != navIndex_;
    navIndex_ = navIndex;
    if (isDark != isDark_) {
        isDark_ = isDark;
        QWidget* ancien = blocDroit_;
        blocDroit_ = creerBlocDroit(services_, isDark_, onToggleTheme_, true, int(VarianteMdp::barreMenu), this);
        ligne_->replaceWidget(ancien, blocDroit_);
        // The switch pressed lives in the old block: it goes once its click has returned.
        ancien->hide();
        ancien->deleteLater();
    }
    if (navChange) actualiserSurbrillance();
    update();
    // Runs after the current event returns. With this as context, the call is dropped if the bar
    // dies first. After choisirItem, openIndex_ is already -1 and nothing is queued.
    if (navChange && openIndex_ >= 0) QTimer::singleShot(0, this, [this] { fermer(); });
}

QAbstractButton* AppMenuBar::bouton(int slot) const {
    return slot >= 0 && slot < kNbPlaces ? boutons_[slot].data() : nullptr;
}

QStringList AppMenuBar::textesBoutons() const {
    QStringList r;
    for (int i = 0; i < zoneBoutons_->count(); ++i)
        if (auto* b = qobject_cast<QAbstractButton*>(zoneBoutons_->itemAt(i)->widget())) r << b->text();
    return r;
}

void AppMenuBar::surClic(int slot) {
    if (openIndex_ == slot)
        fermer();
    else
        ouvrir(slot);
}

void AppMenuBar::surEntree(int slot) {
    if (openIndex_ >= 0 && openIndex_ != slot) ouvrir(slot);
}

void AppMenuBar::ouvrir(int slot) {
    retirer(barrierEntry_);
    retirer(menuEntry_);
    QAbstractButton* b = bouton(slot);
    if (!b || !b->isVisible()) return;
    int module = -1;
    for (const PlaceBouton& p : kPlaces)
        if (p.slot == slot) module = p.module;
    const NavGroup* g = trouverGroupe(groupes_, module);
    if (!g) return;
    QWidget* fenetre = window();
    // The overlays hang under the window to reach beyond the bar's 44 pixels, so positions are
    // converted to window coordinates.
    const QPoint basBarre = mapTo(fenetre, QPoint(0, height()));
    // Below the bar, takes every tap for itself and closes the drop-down.
    auto* couche = new CoucheFermante([this] { fermer(); }, fenetre);
    couche->setObjectName(QStringLiteral("coucheFermeture"));
    // The layer starts under the bar, leaving the group buttons open to hover and click; surEntree
    // and surClic depend on that.
    couche->setGeometry(0, basBarre.y(), fenetre->width(), fenetre->height() - basBarre.y());
    couche->show();
    couche->raise();
    barrierEntry_ = couche;

    couleursOuvertesSombre_ = isDark_;
    auto* panneau = new QFrame(fenetre);
    panneau->setObjectName(QStringLiteral("deroulant"));
    auto* v = new QVBoxLayout(panneau);
    v->setContentsMargins(0, 6, 0, 6);
    v->setSpacing(0);
    // Each row's callback captures a copy of the item, so it stays valid if a session change
    // replaces groupes_ while the panel is open.
    for (const NavSousItem& it : g->items)
        v->addWidget(new LigneDeroulante(
            it, isDark_, [this, it] { choisirItem(it); }, panneau));
    panneau->adjustSize();
    panneau->move(b->mapTo(fenetre, QPoint(0, b->height())));
    panneau->show();
    // Raised after the layer: the other way round, the layer would take the taps meant for the
    // rows.
    panneau->raise();
    menuEntry_ = panneau;
    openIndex_ = slot;
    actualiserSurbrillance();
}

void AppMenuBar::fermer() {
    retirer(barrierEntry_);
    retirer(menuEntry_);
    if (openIndex_ >= 0) {
        openIndex_ = -1;
        if (isVisible()) actualiserSurbrillance();
    }
}

void AppMenuBar::choisirItem(const NavSousItem& item) {
    // When a row calls this, item is a reference into that row's callback, and fermer retires the
    // row; it can still be read below because the deletion is deferred. Closing first also lets
    // onNavigate_ start with openIndex_ at -1.
    fermer();
    if (onNavigate_) onNavigate_(item.groupId, item.tab);
}

void AppMenuBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), fondBarre(isDark_));
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::couleur(RoleCouleur::filetNavigation));
}

/*
 * Builds a vertical navigation panel: a title band and a footer made once in the constructor, and
 * between them a scrolling list that construireListe refills on each mettreAJour. An accessible
 * group with two or more items becomes an ExpandableNavGroup, reused by id so its folding
 * survives; any other listed group gets a single Ligne. Taps on items and single rows go to
 * onNavigate_, while a tap on a group header just folds or unfolds it. The list reads the session
 * when it is refilled, so a change of rights shows after the next mettreAJour.
 */
#include "screens/shared/widgets/app_sidebar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// interdit wins over the rest in Ligne: no hand cursor, no hover tint, no tap, and a padlock where
// the chevron would be.
enum class Etat { actif, accessible, interdit };

// A group row (single row, or the header of an expandable group) and an item row.
class Ligne : public QWidget {
public:
    Ligne(icones::Glyphe g, QString texte, Etat etat, bool item, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), g_(g), texte_(std::move(texte)), etat_(etat), item_(item), onTap_(std::move(onTap)) {
        setFixedHeight(item ? 34 : 44);
        setAttribute(Qt::WA_Hover);
        if (etat != Etat::interdit) setCursor(Qt::PointingHandCursor);
    }
    // Set by the owner after construction; a later change needs update(), as basculer does.
    bool chevron = false;
    bool ouvert = false;
    QString texte() const { return texte_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF r = QRectF(rect()).adjusted(8, 2, -8, -2);
        QColor c;
        switch (etat_) {
            case Etat::actif:
                c = AppTheme::couleur(RoleCouleur::or_);
                break;
            case Etat::accessible:
                c = AppTheme::couleur(RoleCouleur::texteNavigation);
                if (!item_) c.setAlpha(200);
                break;
            case Etat::interdit:
                c = AppTheme::couleur(RoleCouleur::surAccent, 80);
                break;
        }
        if (etat_ == Etat::actif && !item_) {
            QColor fond = AppTheme::couleur(RoleCouleur::or_);
            fond.setAlphaF(0.14);
            QColor bord = AppTheme::couleur(RoleCouleur::or_);
            bord.setAlpha(150);
            p.setPen(QPen(bord, 1));
            p.setBrush(fond);
            p.drawRoundedRect(r, 8, 8);
        } else if (underMouse() && etat_ != Etat::interdit) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::couleur(RoleCouleur::survolNavigation));
            p.drawRoundedRect(r, 8, 8);
        }
        const int x0 = item_ ? 40 : 18;
        const int tIcone = item_ ? 16 : 20;
        p.setFont(icones::police(tIcone));
        p.setPen(c);
        p.drawText(QRect(x0, 0, tIcone, height()), Qt::AlignCenter, icones::texte(g_));
        QFont f = font();
        f.setPixelSize(item_ ? 12 : 14);
        f.setWeight(etat_ == Etat::actif && !item_ ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        // A group's text starts at 18 + 20 + 12 = 50, an item's at 40 + 16 + 12 = 68. With 40 kept
        // on the right for the chevron or padlock, a 250-pixel group row leaves 160 for its label
        // before eliding.
        const int xt = x0 + tIcone + 12;
        const int droite = (chevron || etat_ == Etat::interdit) ? 40 : 14;
        const QRect zt(xt, 0, width() - xt - droite, height());
        p.drawText(zt, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(texte_, Qt::ElideRight, zt.width()));
        if (etat_ == Etat::interdit) {
            p.setFont(icones::police(14));
            p.drawText(QRect(width() - 36, 0, 16, height()), Qt::AlignCenter, icones::texte(icones::cadenas));
        } else if (chevron) {
            p.save();
            // The origin moves to the chevron's centre so that the half turn spins it in place;
            // restore() then undoes both.
            p.translate(width() - 28, height() / 2.0);
            if (ouvert) p.rotate(180);
            p.setFont(icones::police(20));
            p.drawText(QRectF(-10, -10, 20, 20), Qt::AlignCenter, icones::texte(icones::deplier));
            p.restore();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (etat_ != Etat::interdit && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) &&
            onTap_)
            onTap_();
    }

private:
    icones::Glyphe g_;
    QString texte_;
    Etat etat_;
    bool item_;
    std::function<void()> onTap_;
};

}  // namespace

// A group starts unfolded when it holds the current page. The layout must exist before
// construireItems, which casts layout() and adds to it.
ExpandableNavGroup::ExpandableNavGroup(const NavGroup& group, bool isActive, Navigation onNavigate, QWidget* parent)
    : QWidget(parent), group_(group), isActive_(isActive), onNavigate_(std::move(onNavigate)), expanded_(isActive) {
    setObjectName(QStringLiteral("groupe_%1").arg(group.id));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    construireItems();
}

void ExpandableNavGroup::construireItems() {
    auto* v = static_cast<QVBoxLayout*>(layout());
    // The old header or an item row may be the one whose tap led to this rebuild, so both are
    // hidden now and deleted later; the test skips the first build, when neither exists.
    for (QWidget* w : {entete_, items_})
        if (w) {
            w->hide();
            w->deleteLater();
        }
    auto* e = new Ligne(
        group_.icon, group_.label, isActive_ ? Etat::actif : Etat::accessible, false, [this] { basculer(); }, this);
    e->chevron = true;
    e->ouvert = expanded_;
    entete_ = e;
    items_ = new QWidget(this);
    auto* vi = new QVBoxLayout(items_);
    vi->setContentsMargins(0, 0, 0, 4);
    vi->setSpacing(0);
    for (const NavSousItem& it : group_.items) {
        // The item is captured by copy because mettreAJour replaces group_.
        auto* l = new Ligne(
            it.icon, it.label, Etat::accessible, true,
            [this, it] {
                if (onNavigate_) onNavigate_(it.groupId, it.tab);
            },
            items_);
        l->setObjectName(QStringLiteral("item_%1_%2").arg(it.groupId).arg(it.tab));
        vi->addWidget(l);
    }
    items_->setVisible(expanded_);
    v->addWidget(entete_);
    v->addWidget(items_);
}

void ExpandableNavGroup::basculer() {
    expanded_ = !expanded_;
    // entete_ always holds a Ligne, so the cast is valid. Folding changes flags and visibility
    // without rebuilding, which keeps the tapped header alive.
    static_cast<Ligne*>(entete_)->ouvert = expanded_;
    entete_->update();
    items_->setVisible(expanded_);
}

void ExpandableNavGroup::mettreAJour(const NavGroup& group, bool isActive) {
    // Must be computed before isActive_ is overwritten. The group unfolds just on the change to
    // active: one the user folded stays folded while it remains active, and one left open is not
    // folded when another becomes active.
    const bool devientActif = isActive && !isActive_;
    group_ = group;
    isActive_ = isActive;
    if (devientActif) expanded_ = true;
    construireItems();
}

AppSidebar::AppSidebar(SessionShell& session, int navIndex, Navigation onNavigate, std::function<void()> onClose,
                       QWidget* parent)
    : QWidget(parent),
      session_(session),
      navIndex_(navIndex),
      onNavigate_(std::move(onNavigate)),
      onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("AppSidebar"));
    setFixedWidth(kLargeur);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Title band
    auto* bande = new QWidget(this);
    bande->setFixedHeight(64);
    auto* hb = new QHBoxLayout(bande);
    hb->setContentsMargins(14, 0, 6, 0);
    hb->setSpacing(10);
    auto* carre = new QLabel(bande);
    carre->setObjectName(QStringLiteral("logoSidebar"));
    carre->setFixedSize(32, 32);
    carre->setAlignment(Qt::AlignCenter);
    carre->setPixmap(
        icones::pixmap(icones::panier, AppTheme::couleur(RoleCouleur::surAccent), 20, devicePixelRatioF()));
    auto* nom = new QLabel(QStringLiteral("TOLVANE"), bande);
    nom->setObjectName(QStringLiteral("nomSidebar"));
    auto* fermer = new QToolButton(bande);
    fermer->setObjectName(QStringLiteral("fermerTiroir"));
    fermer->setProperty("variante", "icone");
    fermer->setIcon(icones::icone(icones::chevronGauche, RoleCouleur::surAccent));
    fermer->setIconSize(QSize(22, 22));
    fermer->setCursor(Qt::PointingHandCursor);
    connect(fermer, &QToolButton::clicked, this, [this] {
        if (onClose_) onClose_();
    });
    hb->addWidget(carre);
    hb->addWidget(nom, 1);
    hb->addWidget(fermer);
    v->addWidget(bande);
    auto* trait = new QWidget(this);
    trait->setObjectName(QStringLiteral("traitSidebar"));
    trait->setFixedHeight(1);
    v->addWidget(trait);

    auto* zone = miseenpage::zoneDefilante(nullptr, this);
    auto* porteur = new QWidget;
    // The layout is set on porteur before setWidget, as QScrollArea expects, and the area then
    // owns porteur, created without a parent.
    liste_ = new QVBoxLayout(porteur);
    liste_->setContentsMargins(0, 8, 0, 8);
    liste_->setSpacing(2);
    zone->setWidget(porteur);
    v->addWidget(zone, 1);

    // Footer: role and shop
    pied_ = new QWidget(this);
    pied_->setFixedHeight(64);
    auto* hp = new QHBoxLayout(pied_);
    hp->setContentsMargins(14, 0, 14, 0);
    hp->setSpacing(10);
    auto* badge = new QLabel(pied_);
    badge->setObjectName(QStringLiteral("badgeSidebar"));
    badge->setFixedSize(34, 34);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(
        icones::pixmap(icones::personne, AppTheme::couleur(RoleCouleur::surAccent), 20, devicePixelRatioF()));
    auto* textes = new QWidget(pied_);
    auto* vt = new QVBoxLayout(textes);
    vt->setContentsMargins(0, 0, 0, 0);
    vt->setSpacing(0);
    auto* role = new QLabel(session_.roleLabel(), textes);
    role->setObjectName(QStringLiteral("roleSidebar"));
    const QString boutique = session_.boutiqueNom().isEmpty() ? QStringLiteral("TOLVANE") : session_.boutiqueNom();
    auto* shop = new QLabel(textes);
    shop->setObjectName(QStringLiteral("boutiqueSidebar"));
    // Elided once against the fixed panel width: margins 14 + 14, badge 34 and spacing 10 take 72,
    // and 80 leaves 8 to spare.
    shop->setText(shop->fontMetrics().elidedText(boutique, Qt::ElideRight, kLargeur - 80));
    vt->addWidget(role);
    vt->addWidget(shop);
    hp->addWidget(badge);
    hp->addWidget(textes, 1);
    auto* trait2 = new QWidget(this);
    trait2->setObjectName(QStringLiteral("traitSidebar"));
    trait2->setFixedHeight(1);
    v->addWidget(trait2);
    v->addWidget(pied_);
    construireListe();
}

void AppSidebar::construireListe() {
    const QList<NavGroup> groupes = buildNavGroups(session_);
    const bool premiere = ordre_.isEmpty();
    ordre_.clear();
    // take() removes each reused group from this copy, so what remains at the end is no longer
    // expandable. Emptying the layout deletes its items and not the widgets they hold, so reused
    // groups survive and are added back in the new order.
    QMap<int, ExpandableNavGroup*> anciens = extensibles_;
    extensibles_.clear();
    for (QWidget* w : simples_) {
        w->hide();
        w->deleteLater();
    }
    simples_.clear();
    while (QLayoutItem* it = liste_->takeAt(0)) delete it;
    for (const NavGroup& g : groupes) {
        // Group 12 gets no row here and no entry in ordre_.
        if (g.id == 12) continue;
        ordre_ << g.id;
        const bool actif = g.id == navIndex_;
        const bool accessible = session_.hasAccess(g.id);
        if (accessible && g.items.size() >= 2) {
            // Reuse through mettreAJour keeps the folding chosen by the user; a new object would
            // start from actif again.
            ExpandableNavGroup* e = anciens.take(g.id);
            if (e && !premiere)
                e->mettreAJour(g, actif);
            else
                e = new ExpandableNavGroup(g, actif, onNavigate_, liste_->parentWidget());
            extensibles_[g.id] = e;
            liste_->addWidget(e);
            continue;
        }
        // A single row opens the group's only item (the router refuses tab 0 when its right is missing).
        const int tab = g.items.size() == 1 ? g.items.first().tab : 0;
        // The right is tested before the current page, so a forbidden group shows its padlock even
        // when selected. This row also serves an accessible group with one item (its tab, say 3)
        // or none (tab 0), and a forbidden group with several.
        auto* l = new Ligne(
            g.icon, g.label,
            !accessible ? Etat::interdit
            : actif     ? Etat::actif
                        : Etat::accessible,
            false,
            [this, id = g.id, tab] {
                if (onNavigate_) onNavigate_(id, tab);
            },
            liste_->parentWidget());
        l->setObjectName(QStringLiteral("groupe_%1").arg(g.id));
        if (!accessible) l->setToolTip(QStringLiteral("Accès restreint — ") + session_.roleLabel());
        simples_[g.id] = l;
        liste_->addWidget(l);
    }
    // Left over are groups that vanished, lost their right or fell below two items; the last two
    // already have a single row.
    for (ExpandableNavGroup* e : anciens) {
        e->hide();
        e->deleteLater();
    }
    // Takes the spare height so the rows stay at the top; it is added again because the layout was
    // emptied above.
    liste_->addStretch(1);
}

void AppSidebar::mettreAJour(int navIndex) {
    // The list is rebuilt even for an unchanged index, which is how new rights reach it.
    navIndex_ = navIndex;
    construireListe();
}

QList<int> AppSidebar::groupesListes() const { return ordre_; }
// Null when the group is missing or shown as a single row.
ExpandableNavGroup* AppSidebar::groupeExtensible(int id) const { return extensibles_.value(id); }
QWidget* AppSidebar::ligneSimple(int id) const { return simples_.value(id); }

void AppSidebar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::couleur(RoleCouleur::barreNavigation));
}

/*
 * Builds the sheet as a title row, a stretching content area and an action row inside a panel that
 * paints itself. The constructor leaves the content and action layouts for callers to fill, and
 * placerSurface() then derives the panel's size and place from the layer's current size, the share
 * and the floor.
 */
#include "core/widgets/feuille_bas.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/bouton_icone.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace feuille_bas_detail {

// The panel paints itself so that it follows the theme in force.
class PanneauFeuille : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTolvane& t = AppTheme::courant();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath chemin;
        // The half-pixel inset puts the 1-pixel border on whole pixels. The bottom runs 20 below
        // the widget, as far as the corner radius, so the lower rounded corners are clipped away
        // and the sheet meets the window's edge squarely.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 20);
        chemin.addRoundedRect(r, 20, 20);
        p.setPen(QPen(t.bordure, 1));
        p.setBrush(t.fondCarte);
        p.drawPath(chemin);
        // Grip bar.
        p.setPen(Qt::NoPen);
        p.setBrush(t.couleur(RoleCouleur::poignee));
        p.drawRoundedRect(QRectF(width() / 2.0 - 20, 8, 40, 4), 2, 2);
    }
};

}  // namespace feuille_bas_detail

FeuilleBas::FeuilleBas(QWidget* contexte, double part, Hauteur mode)
    : CoucheModale(contexte), part_(part), mode_(mode) {
    setObjectName(QStringLiteral("FeuilleBas"));

    panneau_ = new feuille_bas_detail::PanneauFeuille(this);
    panneau_->setObjectName(QStringLiteral("panneauFeuille"));
    definirSurface(panneau_);
    auto* v = new QVBoxLayout(panneau_);
    v->setContentsMargins(24, 22, 24, 16);
    v->setSpacing(12);

    auto* ligne = new QHBoxLayout;
    ligne->setSpacing(8);
    titre_ = new QLabel(panneau_);
    titre_->setObjectName(QStringLiteral("titreFeuille"));
    apparence::texte(titre_, 18, 700);
    auto* fermerBouton = new BoutonIcone(
        icones::fermer, [] { return AppTheme::courant().texteSecondaire; }, QStringLiteral("Fermer"), panneau_);
    fermerBouton->setObjectName(QStringLiteral("fermerFeuille"));
    fermerBouton->setFocusPolicy(Qt::NoFocus);
    connect(fermerBouton, &QToolButton::clicked, this, [this] { fermer(0); });
    ligne->addWidget(titre_, 1);
    ligne->addWidget(fermerBouton);
    v->addLayout(ligne);

    contenu_ = new QVBoxLayout;
    contenu_->setSpacing(10);
    v->addLayout(contenu_, 1);

    actions_ = new QHBoxLayout;
    actions_->setSpacing(8);
    // This leading stretch pushes the buttons appended later to the right.
    actions_->addStretch(1);
    v->addLayout(actions_);
}

void FeuilleBas::definirTitre(const QString& texte) { titre_->setText(texte); }
QString FeuilleBas::titre() const { return titre_->text(); }

void FeuilleBas::placerSurface() {
    const int w = std::min(kLargeurMax, width());
    // The cap comes last, so 24 pixels stay free above the sheet whatever the floors ask. At
    // height 300 with a share of 0.5, the share gives 150 and the floor raises it to 160; with
    // hauteurMin_ at 400 the result is 276.
    const int hMax = std::min(height() - 24, std::max({160, int(height() * part_), hauteurMin_}));
    int h = hMax;
    // Shrinks to the content, yet hMax still wins over the 160 floor in a very short window.
    if (mode_ == Hauteur::auPlus) h = std::min(hMax, std::max(160, panneau_->sizeHint().height()));
    panneau_->setFixedSize(w, h);
    panneau_->move((width() - w) / 2, height() - h);
}

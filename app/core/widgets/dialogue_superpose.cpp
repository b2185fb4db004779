#include "core/widgets/dialogue_superpose.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

DialogueSuperpose::DialogueSuperpose(QWidget* contexte, int largeur) : CoucheModale(contexte), largeur_(largeur) {
    setObjectName(QStringLiteral("DialogueSuperpose"));

    carte_ = new QFrame(this);
    carte_->setObjectName(QStringLiteral("carteDialogue"));
    definirSurface(carte_);
    definirRayon(14);
    auto* v = new QVBoxLayout(carte_);
    v->setContentsMargins(24, 22, 24, 16);
    v->setSpacing(14);

    ligneTitre_ = new QWidget(carte_);
    auto* h = new QHBoxLayout(ligneTitre_);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    titreIcone_ = new QLabel(ligneTitre_);
    titre_ = new QLabel(ligneTitre_);
    titre_->setWordWrap(true);
    h->addWidget(titreIcone_);
    h->addWidget(titre_, 1);
    ligneTitre_->hide();
    v->addWidget(ligneTitre_);

    contenu_ = new QVBoxLayout();
    contenu_->setSpacing(10);
    v->addLayout(contenu_);

    actions_ = new QHBoxLayout();
    actions_->setSpacing(8);
    actions_->addStretch(1);
    v->addSpacing(4);
    v->addLayout(actions_);

    carte_->installEventFilter(this);
}

void DialogueSuperpose::definirRayon(int r) { apparence::proprieteStyle(carte_, "rayon", QString::number(r)); }

void DialogueSuperpose::definirTitre(icones::Glyphe g, const QString& texte, const QColor& couleurIcone, int taillePx) {
    libererTitre();
    if (couleurIcone.isValid())
        icones::poser(
            titreIcone_, g, [couleurIcone] { return couleurIcone; }, 22);
    else
        icones::poser(titreIcone_, g, RoleCouleur::titre, 22);
    titre_->setText(texte);
    apparence::texte(titre_, taillePx, 700);
    ligneTitre_->show();
}

void DialogueSuperpose::definirTitre(icones::Glyphe g, const QString& texte, RoleCouleur role, int taillePx) {
    libererTitre();
    icones::poser(titreIcone_, g, role, 22);
    titre_->setText(texte);
    apparence::texte(titre_, taillePx, 700);
    ligneTitre_->show();
}

namespace {

// Whether `texte` takes one line at `largeur` for sure, from the advances of its characters alone (no
// shaping): the room of its widest character is kept for kerning. Characters past the Latin ranges say
// no.
bool tientSurUneLigne(const QFontMetrics& fm, const QString& texte, int largeur) {
    int total = 0;
    int plusLarge = 0;
    for (const QChar c : texte) {
        if (c.unicode() >= 0x2000 || c.isMark() || c.isSurrogate()) return false;
        const int a = fm.horizontalAdvance(c);
        total += a;
        plusLarge = std::max(plusLarge, a);
    }
    return total + plusLarge <= largeur;
}

}  // namespace

void DialogueSuperpose::changerTexteTitre(const QString& texte) {
    // A card laid out in reserve keeps its layout while the old and new titles take one line: only the
    // title is drawn again (a question kept from sale to sale changes its sale number each time).
    const QFontMetrics fm = titre_->fontMetrics();
    const QRect r = titre_->contentsRect();
    if ((enReserve() || estFerme()) && titre_->testAttribute(Qt::WA_Resized) && titre_->isVisibleTo(this) &&
        !Qt::mightBeRichText(texte) && tientSurUneLigne(fm, texte, r.width()) &&
        tientSurUneLigne(fm, titre_->text(), r.width())) {
        if (!titreFige_) {
            titre_->setFixedSize(titre_->size());
            titreFige_ = true;
        }
        titre_->setText(texte);
        return;
    }
    libererTitre();
    titre_->setText(texte);
}

void DialogueSuperpose::libererTitre() {
    if (!titreFige_) return;
    titreFige_ = false;
    titre_->setMinimumSize(0, 0);
    titre_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void DialogueSuperpose::ajouterAction(QWidget* w) { actions_->addWidget(w); }

void DialogueSuperpose::placerSurface() {
    const int w = std::min(largeur_ + 48, std::max(120, width()));
    // Another width: the title is laid out again with the card.
    if (w != carte_->width()) libererTitre();
    carte_->setFixedWidth(w);
    const int hMax = std::max(120, height() - 48);
    carte_->setFixedHeight(std::min(
        carte_->layout()->heightForWidth(w) > 0 ? carte_->layout()->heightForWidth(w) : carte_->sizeHint().height(),
        hMax));
    const int centre = (height() - carte_->height()) / 2;
    if (haut_ < 0 || tailleFenetre_ != size()) {
        haut_ = centre;
        tailleFenetre_ = size();
    }
    // Keeps its top while it fits below it; rises only as much as it must.
    const int y = std::max(std::min(haut_, centre), std::min(haut_, height() - 24 - carte_->height()));
    carte_->move((width() - w) / 2, std::max(0, y));
}

// The card follows its content's height.
bool DialogueSuperpose::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::LayoutRequest && o == carte_ && isVisible()) placer();
    return CoucheModale::eventFilter(o, e);
}

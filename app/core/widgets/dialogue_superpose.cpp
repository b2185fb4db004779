#include "core/widgets/dialogue_superpose.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

DialogueSuperpose::DialogueSuperpose(QWidget* contexte, int largeur)
    : QWidget(contexte ? contexte->window() : nullptr), largeur_(largeur) {
    setObjectName(QStringLiteral("DialogueSuperpose"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    focusAvant_ = QApplication::focusWidget();

    carte_ = new QFrame(this);
    carte_->setObjectName(QStringLiteral("carteDialogue"));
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

    if (parentWidget()) parentWidget()->installEventFilter(this);
    carte_->installEventFilter(this);
    hide();
}

DialogueSuperpose::~DialogueSuperpose() {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
}

void DialogueSuperpose::definirRayon(int r) {
    const ThemeTolvane& t = AppTheme::courant();
    carte_->setStyleSheet(QStringLiteral("QFrame#carteDialogue { background: %1; border: 1px solid %2; border-radius: %3px; }")
                              .arg(t.fondCarte.name(), t.bordure.name())
                              .arg(r));
}

void DialogueSuperpose::definirTitre(icones::Glyphe g, const QString& texte, const QColor& couleurIcone, int taillePx) {
    const ThemeTolvane& t = AppTheme::courant();
    const QColor c = couleurIcone.isValid() ? couleurIcone : t.primaire.lighter(t.sombre ? 160 : 100);
    titreIcone_->setPixmap(icones::pixmap(g, c, 22, devicePixelRatioF()));
    titre_->setText(texte);
    titre_->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(taillePx));
    ligneTitre_->show();
}

void DialogueSuperpose::ajouterAction(QWidget* w) { actions_->addWidget(w); }

void DialogueSuperpose::ouvrir() {
    placer();
    show();
    raise();
    // The first field (or the dialog itself) takes the keyboard.
    QWidget* premier = nullptr;
    for (QWidget* w : carte_->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(this) && w->isEnabled()) {
            premier = w;
            break;
        }
    if (premier) premier->setFocus(Qt::OtherFocusReason);
    else setFocus(Qt::OtherFocusReason);
}

void DialogueSuperpose::fermer(int resultat) {
    if (ferme_) return;
    ferme_ = true;
    hide();
    if (focusAvant_) focusAvant_->setFocus(Qt::OtherFocusReason);
    Q_EMIT ferme(resultat);
    deleteLater();
}

QList<DialogueSuperpose*> DialogueSuperpose::ouverts(QWidget* fenetre) {
    QList<DialogueSuperpose*> r;
    if (!fenetre) return r;
    for (auto* d : fenetre->findChildren<DialogueSuperpose*>(QString(), Qt::FindDirectChildrenOnly))
        if (!d->estFerme()) r.prepend(d);
    return r;
}

void DialogueSuperpose::placer() {
    if (!parentWidget()) return;
    setGeometry(parentWidget()->rect());
    const int w = std::min(largeur_ + 48, std::max(120, width()));
    carte_->setFixedWidth(w);
    const int hMax = std::max(120, height() - 48);
    carte_->setFixedHeight(std::min(carte_->layout()->heightForWidth(w) > 0 ? carte_->layout()->heightForWidth(w)
                                                                            : carte_->sizeHint().height(),
                                    hMax));
    carte_->move((width() - w) / 2, (height() - carte_->height()) / 2);
}

void DialogueSuperpose::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

void DialogueSuperpose::mousePressEvent(QMouseEvent* e) {
    if (!carte_->geometry().contains(e->position().toPoint()) && fermableDehors_) fermer(0);
    e->accept();
}

void DialogueSuperpose::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (fermableDehors_) fermer(0);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool DialogueSuperpose::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize && isVisible()) placer();
    if (e->type() == QEvent::LayoutRequest && o == carte_ && isVisible()) placer();
    return QWidget::eventFilter(o, e);
}

// Tab stays inside the dialog.
bool DialogueSuperpose::focusNextPrevChild(bool suivant) {
    QList<QWidget*> chaine;
    for (QWidget* w : carte_->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled()) chaine << w;
    if (chaine.isEmpty()) return true;
    const qsizetype i = chaine.indexOf(QApplication::focusWidget());
    const qsizetype n = chaine.size();
    const qsizetype j = i < 0 ? 0 : (i + (suivant ? 1 : n - 1)) % n;
    chaine[j]->setFocus(suivant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

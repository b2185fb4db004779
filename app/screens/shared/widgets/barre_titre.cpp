/*
 * Builds the title strips that head a page, their refresh buttons and the ring shown while a page
 * loads. Each function creates its widgets under the parent it is given, which owns and frees
 * them, and nothing is kept between calls. barreTitre hands back its layout so that the caller can
 * append buttons, whereas barreTitreActualiser returns a strip complete with its button. Placing
 * the result in the page's layout is left to the caller.
 */
#include "screens/shared/widgets/barre_titre.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/indicateur.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

BarreTitre barreTitre(QWidget* page, icones::Glyphe glyphe, const QString& titre, TailleBarre taille) {
    const bool compacte = taille == TailleBarre::compacte;
    BarreTitre b;
    b.barre = new QWidget(page);
    b.disposition = new QHBoxLayout(b.barre);
    if (compacte) {
        b.disposition->setContentsMargins(16, 10, 10, 6);
        b.disposition->setSpacing(8);
    } else {
        b.disposition->setContentsMargins(18, 12, 12, 6);
    }
    auto* icone = new QLabel(b.barre);
    icones::poser(icone, glyphe, compacte ? RoleCouleur::titre : RoleCouleur::titrePage, compacte ? 22 : 26);
    b.titre = new QLabel(titre, b.barre);
    apparence::texte(b.titre, compacte ? 18 : 20, 700);
    b.disposition->addWidget(icone);
    // The title alone has a stretch factor, so a button the caller appends afterwards lands at the
    // right end at its own width.
    b.disposition->addWidget(b.titre, 1);
    return b;
}

QToolButton* boutonActualiser(QWidget* parent, const QString& nom, std::function<void()> actualiser,
                              RoleCouleur teinte) {
    auto* b = new QToolButton(parent);
    b->setObjectName(nom);
    b->setProperty("variante", "icone");
    b->setToolTip(QStringLiteral("Actualiser"));
    b->setIcon(icones::icone(icones::actualiser, teinte));
    b->setIconSize(QSize(22, 22));
    b->setCursor(Qt::PointingHandCursor);
    // The callback moves into the connection and lives as long as the button. It is tested because
    // calling an empty std::function throws.
    QObject::connect(b, &QToolButton::clicked, b, [actualiser = std::move(actualiser)] {
        if (actualiser) actualiser();
    });
    return b;
}

QFrame* barreTitreActualiser(QWidget* page, icones::Glyphe glyphe, const QString& titre,
                             std::function<void()> actualiser, const QString& nom, const QString& nomTitre) {
    auto* barre = new QFrame(page);
    barre->setObjectName(nom);
    auto* hb = new QHBoxLayout(barre);
    hb->setContentsMargins(16, 8, 8, 8);
    auto* icone = new QLabel(barre);
    icones::poser(icone, glyphe, RoleCouleur::texteBarreTitre, 22);
    hb->addWidget(icone);
    auto* t = new QLabel(titre, barre);
    if (!nomTitre.isEmpty()) t->setObjectName(nomTitre);
    // The text is centred in the room between the pictogram and the button, not over the whole
    // strip.
    t->setAlignment(Qt::AlignCenter);
    apparence::texte(t, 18, 700);
    hb->addWidget(t, 1);
    auto* a = new QToolButton(barre);
    a->setObjectName(QStringLiteral("actualiser"));
    a->setProperty("variante", "icone");
    a->setToolTip(QStringLiteral("Actualiser"));
    a->setIcon(icones::icone(icones::actualiser, [] { return AppTheme::courant().barreTitreTexte; }));
    QObject::connect(a, &QToolButton::clicked, barre, [actualiser] {
        if (actualiser) actualiser();
    });
    hb->addWidget(a);
    return barre;
}

QWidget* pageAttente(QWidget* parent, const QString& nom) {
    auto* w = new QWidget(parent);
    if (!nom.isEmpty()) w->setObjectName(nom);
    auto* v = new QVBoxLayout(w);
    // Without stretch and with an alignment the ring keeps its own size; as the only item it has
    // the whole page to be centred in.
    v->addWidget(new Indicateur(32, {}, w), 0, Qt::AlignCenter);
    return w;
}

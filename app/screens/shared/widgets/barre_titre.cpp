#include "screens/shared/widgets/barre_titre.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

BarreTitre barreTitre(QWidget* page, icones::Glyphe glyphe, const QString& titre) {
    BarreTitre b;
    b.barre = new QWidget(page);
    b.disposition = new QHBoxLayout(b.barre);
    b.disposition->setContentsMargins(18, 12, 12, 6);
    auto* icone = new QLabel(b.barre);
    icones::poser(icone, glyphe, RoleCouleur::titrePage, 26);
    b.titre = new QLabel(titre, b.barre);
    apparence::texte(b.titre, 20, 700);
    b.disposition->addWidget(icone);
    b.disposition->addWidget(b.titre, 1);
    return b;
}

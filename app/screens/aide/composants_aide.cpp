/*
 * Gives the help pages their colours, their title bar and the opening of links. Colours are asked
 * of the theme at each call and never stored, so a repaint after a theme change picks up the new
 * ones.
 */
#include "screens/aide/composants_aide.h"

#include "core/theme/app_theme.h"
#include "core/widgets/pictogramme.h"
#include "platform/plugins.h"
#include "tolvane/url_launcher.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace aide {

QColor fondPage() { return AppTheme::couleur(RoleCouleur::fondLecture); }
QColor texte() { return AppTheme::courant().texte; }
QColor texteDiscret() { return AppTheme::courant().texteSecondaire; }
QColor panneau() { return AppTheme::courant().fondCarte; }
QColor bordure() { return AppTheme::courant().bordure; }

QColor alpha(QColor c, int pourcent) {
    // Integer division rounds down: 30 percent gives 76 out of 255, and 10 percent gives 25.
    c.setAlpha(pourcent * 255 / 100);
    return c;
}

bool ouvrirLien(const QString& url) {
    auto* lanceur = plugins::obtenir<tolvane::UrlLauncherPlugin>();
    if (!lanceur) return false;
    QString erreur;
    // The launcher's error text stays here; the caller only learns that it failed and words its
    // own message.
    return lanceur->launch(url, &erreur);
}

}  // namespace aide

void PageAide::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), aide::fondPage()); }

TitreBarAide::TitreBarAide(icones::Glyphe g, const QString& titre, RoleCouleur marque, QWidget* parent)
    : QWidget(parent), marque_(marque) {
    setObjectName(QStringLiteral("titreBarAide"));
    setFixedHeight(48);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(16, 0, 16, 0);
    h->setSpacing(8);
    // Goes with the background chosen in paintEvent: both test estSombre(), and changing one alone
    // could leave the title unreadable.
    const auto couleur = [] {
        return AppTheme::couleur(AppTheme::estSombre() ? RoleCouleur::or_ : RoleCouleur::surAccent);
    };
    auto* picto = new Pictogramme(g, 20, couleur, this);
    titre_ = new Libelle(titre, 13, 600, couleur, this, 0.4);
    titre_->setObjectName(QStringLiteral("titre"));
    h->addStretch(1);
    h->addWidget(picto);
    h->addWidget(titre_);
    h->addStretch(1);
}

QString TitreBarAide::titre() const { return titre_->text(); }

void TitreBarAide::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), AppTheme::couleur(AppTheme::estSombre() ? RoleCouleur::surface : marque_));
}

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
    c.setAlpha(pourcent * 255 / 100);
    return c;
}

bool ouvrirLien(const QString& url) {
    auto* lanceur = plugins::obtenir<tolvane::UrlLauncherPlugin>();
    if (!lanceur) return false;
    QString erreur;
    return lanceur->launch(url, &erreur);
}

}  // namespace aide

void PageAide::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), aide::fondPage()); }

Libelle::Libelle(const QString& texte, double taillePx, int graisse, Couleur couleur, QWidget* parent,
                 double espacement)
    : QLabel(texte, parent),
      taillePx_(taillePx),
      graisse_(graisse),
      espacement_(espacement),
      couleur_(std::move(couleur)) {
    appliquer();
}

void Libelle::definirCouleur(Couleur c) {
    couleur_ = std::move(c);
    appliquer();
}

void Libelle::appliquer() {
    // Fractional pixel sizes go through points (96 dpi), which the style sheet takes with decimals.
    const QString taille = taillePx_ == int(taillePx_) ? QStringLiteral("%1px").arg(int(taillePx_))
                                                       : QStringLiteral("%1pt").arg(taillePx_ * 0.75, 0, 'f', 2);
    QString s = QStringLiteral("color: %1; font-size: %2; font-weight: %3;")
                    .arg(couleur_().name(QColor::HexArgb), taille)
                    .arg(graisse_);
    if (espacement_ != 0) s += QStringLiteral(" letter-spacing: %1px;").arg(espacement_);
    if (styleSheet() != s) setStyleSheet(s);  // setting it sends a style change: stop once equal
}

void Libelle::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) appliquer();
    QLabel::changeEvent(e);
}

TitreBarAide::TitreBarAide(icones::Glyphe g, const QString& titre, RoleCouleur marque, QWidget* parent)
    : QWidget(parent), marque_(marque) {
    setObjectName(QStringLiteral("titreBarAide"));
    setFixedHeight(48);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(16, 0, 16, 0);
    h->setSpacing(8);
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

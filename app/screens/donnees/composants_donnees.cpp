/*
 * Supplies the blocks that the data screens assemble: a scrolling column, wrapped labels, a layout
 * emptier, a banner, a file row and a chip. A screen fills the column it gets from
 * colonneDefilante, and can empty it with vider to fill it again. The row and the chip fix their
 * selected look at construction; a tap only runs the callback they were given, and the owner shows
 * the new state by building them again.
 */
#include "screens/donnees/composants_donnees.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "screens/donnees/sauvegarde_etat.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace donnees {

namespace {

QLabel* pictogramme(icones::Glyphe g, RoleCouleur role, int taille, QWidget* parent) {
    auto* l = new QLabel(parent);
    icones::poser(l, g, role, taille);
    l->setFixedSize(taille, taille);
    return l;
}

}  // namespace

// Nests a scroll area, a transparent background and a bounded column widget. The returned layout
// belongs to the innermost widget, so sections added to it scroll and stay within the maximum
// width.
QVBoxLayout* colonneDefilante(QWidget* page) {
    auto* racine = new QVBoxLayout(page);
    racine->setContentsMargins(0, 0, 0, 0);
    auto* defilement = miseenpage::zoneDefilante(nullptr, page, Qt::ScrollBarAsNeeded);
    defilement->viewport()->setAutoFillBackground(false);
    racine->addWidget(defilement);
    // Created without a parent because setWidget hands its ownership to the scroll area.
    auto* fond = new QWidget;
    fond->setAutoFillBackground(false);
    defilement->setWidget(fond);
    auto* centre = new QHBoxLayout(fond);
    centre->setContentsMargins(16, 16, 16, 24);
    auto* colonneW = new QWidget(fond);
    colonneW->setMaximumWidth(760);
    // The stretches of 1, 100 and 1 give the column nearly all the width until it reaches its
    // maximum; the rest is then split between both sides. With 1000 pixels available, 120 remain
    // on each side of the 760.
    centre->addStretch(1);
    centre->addWidget(colonneW, 100);
    centre->addStretch(1);
    auto* colonne = new QVBoxLayout(colonneW);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(14);
    return colonne;
}

QColor accent() { return AppTheme::couleur(RoleCouleur::contour); }

QLabel* texte(const QString& t, QWidget* parent, int taille, apparence::Ton ton) {
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    apparence::texte(l, taille);
    if (ton != apparence::Ton::aucun) apparence::ton(l, ton);
    return l;
}

// Takes the first item until none is left. The layout itself survives and can be filled again.
void vider(QLayout* l) {
    while (QLayoutItem* it = l->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            // Deleting a layout item does not delete its widget, so the widget is handled here.
            // Hiding clears it from the screen at once, while deleteLater postpones its
            // destruction: the emptying may come from a tap on this very widget, whose handler is
            // still running.
            w->hide();
            w->deleteLater();
        }
        // Widgets of a nested layout are children of the surrounding widget, not of that layout,
        // so without this descent they would stay on screen.
        if (QLayout* sous = it->layout()) vider(sous);
        delete it;
    }
}

BanniereServeurRequis::BanniereServeurRequis(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("banniereServeurRequis"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(10);
    h->addWidget(pictogramme(icones::ordinateur, RoleCouleur::avertissement, 20, this));
    auto* t = new QLabel(QStringLiteral("Disponible uniquement sur le poste serveur (MariaDB installé)."), this);
    t->setWordWrap(true);
    apparence::texte(t, 13, 600);
    apparence::ton(t, apparence::Ton::avertissement);
    h->addWidget(t, 1);
}

// An empty onSelection gives a row without checkbox, hand cursor or tap. modeRestauration decides
// which of the two other callbacks gets the button; the other one is dropped.
FichierTile::FichierTile(const QFileInfo& fichier, bool modeRestauration, bool selectionne,
                         std::function<void()> onSelection, std::function<void()> onSupprimer,
                         std::function<void()> onRestaurer, QWidget* parent)
    : QFrame(parent), onSelection_(std::move(onSelection)) {
    setObjectName(QStringLiteral("fichierTile"));
    setProperty("selectionne", selectionne);
    setProperty("chemin", fichier.absoluteFilePath());
    // Tests the member because the parameter has already been moved from in the initializer list.
    if (onSelection_) setCursor(Qt::PointingHandCursor);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, 8, 8, 8);
    h->setSpacing(10);
    if (onSelection_) {
        auto* c = new QToolButton(this);
        c->setObjectName(QStringLiteral("caseFichier"));
        c->setProperty("variante", "icone");
        c->setIcon(icones::icone(selectionne ? icones::caseCochee : icones::caseVide, RoleCouleur::contour));
        c->setIconSize(QSize(22, 22));
        QObject::connect(c, &QToolButton::clicked, this, [this] { onSelection_(); });
        h->addWidget(c);
    } else {
        h->addSpacing(4);
    }
    // The file's name alone decides between the clock and the document pictogram; its content is
    // not read here.
    const bool automatique = estAutomatique(fichier.fileName());
    h->addWidget(automatique ? pictogramme(icones::horloge, RoleCouleur::succes, 24, this)
                             : pictogramme(icones::devis, RoleCouleur::contour, 24, this));
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    auto* nom = new QLabel(nomFichier(fichier.fileName()), this);
    nom->setObjectName(QStringLiteral("nomFichier"));
    apparence::texte(nom, 14, 600);
    auto* detail = new QLabel(fichier.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm")) +
                                  QStringLiteral("  •  ") + formatTaille(fichier.size()),
                              this);
    apparence::texte(detail, 12);
    apparence::ton(detail, apparence::Ton::secondaire);
    v->addWidget(nom);
    v->addWidget(detail);
    h->addLayout(v, 1);
    auto* action = new QToolButton(this);
    action->setProperty("variante", "icone");
    action->setIconSize(QSize(22, 22));
    if (modeRestauration) {
        action->setObjectName(QStringLiteral("restaurerFichier"));
        action->setToolTip(QStringLiteral("Restaurer depuis ce fichier"));
        action->setIcon(icones::icone(icones::retourCirculaire, RoleCouleur::avertissement));
        // The connection owns the callback from here on. An empty one leaves the button visible
        // but without effect.
        QObject::connect(action, &QToolButton::clicked, this, [f = std::move(onRestaurer)] {
            if (f) f();
        });
    } else {
        action->setObjectName(QStringLiteral("supprimerFichier"));
        action->setToolTip(QStringLiteral("Supprimer ce fichier"));
        action->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
        QObject::connect(action, &QToolButton::clicked, this, [f = std::move(onSupprimer)] {
            if (f) f();
        });
    }
    h->addWidget(action);
}

void FichierTile::mouseReleaseEvent(QMouseEvent* e) {
    // The labels let their mouse events through to the row, while the buttons keep their own left
    // clicks, so a click on the checkbox selects once. Releasing outside the row after dragging
    // away cancels the tap. The callback must not destroy the row directly, since the base handler
    // still runs on it afterwards.
    if (onSelection_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onSelection_();
    QFrame::mouseReleaseEvent(e);
}

ChoixIntervalle::ChoixIntervalle(const QString& libelle, bool selectionne, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("choixIntervalle"));
    setProperty("selectionne", selectionne);
    setProperty("libelle", libelle);
    setCursor(Qt::PointingHandCursor);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 5, 12, 5);
    auto* t = new QLabel(libelle, this);
    t->setObjectName(QStringLiteral("libelleIntervalle"));
    h->addWidget(t);
}

void ChoixIntervalle::mouseReleaseEvent(QMouseEvent* e) {
    // On the export screen this callback rebuilds the page and discards this very chip; the
    // deferred deletion in vider keeps it valid for the call below.
    if (onTap_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
    QFrame::mouseReleaseEvent(e);
}

}  // namespace donnees

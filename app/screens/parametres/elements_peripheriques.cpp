/*
 * Builds small ready-made widgets for the device pages and hands each one back under the parent it
 * was given. The functions keep no state between calls: a row takes its value once, when it is
 * built, and a user's click leaves through the callback the caller supplied. Object names and
 * dynamic properties are set on the pieces so that they can be found or styled from outside.
 */
#include "screens/parametres/elements_peripheriques.h"

#include "core/widgets/apparence.h"
#include "core/widgets/interrupteur.h"

#include <QHBoxLayout>

namespace pu = parametres_ui;
namespace pui = peripheriques_ui;

namespace elementsperipheriques {

QString aucuneImprimante() {
    return QStringLiteral(
        "Aucune imprimante détectée. Vérifiez que l'imprimante est installée sur ce poste (imprimantes système).");
}

QLabel* boiteInfo(const QString& texte, QWidget* parent, const QString& nom) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(nom);
    l->setWordWrap(true);
    l->setProperty("allureReglage", QStringLiteral("info"));
    return l;
}

// The stretch comes first and takes the spare width, which pushes w to the right edge. w moves
// under the new container and is destroyed with it.
QWidget* aDroite(QWidget* w, QWidget* parent) {
    auto* r = new QWidget(parent);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    w->setParent(r);
    h->addWidget(w);
    return r;
}

// etirements may be shorter than ws: a widget without an entry gets stretch 1. Three widgets with
// {2} get the factors 2, 1 and 1.
QWidget* coteACote(QList<QWidget*> ws, QWidget* parent, QList<int> etirements) {
    auto* r = new QWidget(parent);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    for (int i = 0; i < ws.size(); ++i) {
        ws[i]->setParent(r);
        h->addWidget(ws[i], i < etirements.size() ? etirements[i] : 1);
    }
    return r;
}

QWidget* ligneEtat(const QString& titre, const QString& sous, bool valeur, std::function<void(bool)> bascule,
                   QWidget* parent, const QString& nom) {
    auto* r = new QWidget(parent);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto* marque = new QLabel(r);
    marque->setObjectName(QStringLiteral("marque"));
    marque->setProperty("actif", valeur);
    // The mark is drawn once from valeur. The click handler below only calls bascule, so the mark
    // shows a new state when the row is built again.
    icones::poser(marque, valeur ? icones::coche : kCroix, valeur ? RoleCouleur::succes : RoleCouleur::erreur, 24);
    h->addWidget(marque, 0, Qt::AlignTop);
    auto* ligne = new LigneInterrupteur(titre, sous, r);
    ligne->interrupteur()->setObjectName(nom);
    ligne->interrupteur()->setChecked(valeur);
    // setChecked does not emit clicked, so giving the switch its starting value never calls
    // bascule. With toggled, changes made in code would call it too.
    QObject::connect(ligne->interrupteur(), &QAbstractButton::clicked, r, [bascule](bool v) { bascule(v); });
    h->addWidget(ligne, 1);
    return r;
}

QWidget* ligneSwitch(const QString& titre, const QString& sous, bool valeur, std::function<void(bool)> bascule,
                     QWidget* parent, const QString& nom) {
    auto* ligne = new LigneInterrupteur(titre, sous, parent);
    ligne->interrupteur()->setObjectName(nom);
    ligne->interrupteur()->setChecked(valeur);
    QObject::connect(ligne->interrupteur(), &QAbstractButton::clicked, ligne, [bascule](bool v) { bascule(v); });
    return ligne;
}

// The chosen state is fixed at build time: it sets the property, the weight (700 instead of 400)
// and the check mark. A click only runs tap.
QWidget* ligneListe(const QString& titre, const QString& sous, bool choisi, std::function<void()> tap,
                    QWidget* parent) {
    auto* r = new ZoneCliquable(parent);
    r->setObjectName(QStringLiteral("ligneListe"));
    r->setProperty("choisi", choisi);
    r->setAccessibleName(titre);
    r->setCursor(Qt::PointingHandCursor);
    r->basculer = std::move(tap);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(10, 6, 10, 6);
    auto* v = new QVBoxLayout;
    v->setSpacing(1);
    auto* t = new QLabel(titre, r);
    apparence::texte(t, 14, choisi ? 700 : 400);
    v->addWidget(t);
    if (!sous.isEmpty()) v->addWidget(pu::note(sous, r, 12));
    h->addLayout(v, 1);
    if (choisi) {
        auto* c = new QLabel(r);
        icones::poser(
            c, icones::cocheSimple, [] { return pui::accent(); }, 20);
        h->addWidget(c);
    }
    return r;
}

QWidget* colonne(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    return w;
}

SectionCard* section(const QString& titre, icones::Glyphe g, QWidget* parent) {
    return new SectionCard(titre, g, RoleCouleur::primaire, parent);
}

}  // namespace elementsperipheriques

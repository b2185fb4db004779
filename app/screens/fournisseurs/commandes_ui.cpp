#include "screens/fournisseurs/commandes_ui.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace commandesui {

QFrame* barreTitre(QWidget* parent, icones::Glyphe icone, const QString& titre, std::function<void()> actualiser) {
    auto* barre = new QFrame(parent);
    barre->setObjectName(QStringLiteral("barreTitreCommandes"));
    auto* hb = new QHBoxLayout(barre);
    hb->setContentsMargins(16, 8, 8, 8);
    auto* ic = new QLabel(barre);
    icones::poser(ic, icone, RoleCouleur::texteBarreTitre, 22);
    hb->addWidget(ic);
    auto* t = new QLabel(titre, barre);
    t->setObjectName(QStringLiteral("titreCommandes"));
    t->setAlignment(Qt::AlignCenter);
    apparence::texte(t, 18, 700);
    hb->addWidget(t, 1);
    auto* a = new QToolButton(barre);
    a->setObjectName(QStringLiteral("actualiser"));
    a->setProperty("variante", "icone");
    a->setToolTip(QStringLiteral("Actualiser"));
    a->setIcon(icones::icone(icones::actualiser, [] { return AppTheme::courant().barreTitreTexte; }));
    QObject::connect(a, &QToolButton::clicked, barre, [actualiser] { actualiser(); });
    hb->addWidget(a);
    return barre;
}

QWidget* pageAttente(QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("attenteCommandes"));
    auto* v = new QVBoxLayout(w);
    v->addWidget(new Indicateur(32, {}, w), 0, Qt::AlignCenter);
    return w;
}

QWidget* avecLibelle(const QString& libelle, QWidget* champ, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    auto* l = new QLabel(libelle, w);
    apparence::texte(l, 11);
    apparence::ton(l, apparence::Ton::secondaire);
    v->addWidget(l);
    v->addWidget(champ);
    return w;
}

DialogueSuperpose* avertirErreur(QWidget* contexte, const QString& message) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 360));
    d->setObjectName(QStringLiteral("avertissement"));
    d->definirTitre(icones::avertissement, QStringLiteral("Erreur"), couleurs::orange);
    auto* l = new QLabel(message, d->carte());
    l->setObjectName(QStringLiteral("messageAvertissement"));
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
    ok->setObjectName(QStringLiteral("ok"));
    ok->setProperty("variante", "rempli");
    QObject::connect(ok, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(ok);
    d->ouvrir();
    return d;
}

}  // namespace commandesui

/*
 * Puts together a one-button error dialogue over the calling widget, opens it and returns its
 * pointer once it has been opened, so a caller has nothing left to show.
 */
#include "screens/fournisseurs/commandes_ui.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace commandesui {

DialogueSuperpose* avertirErreur(QWidget* contexte, const QString& message) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 360));
    d->setObjectName(QStringLiteral("avertissement"));
    d->definirTitre(icones::avertissement, QStringLiteral("Erreur"), RoleCouleur::avertissement);
    auto* l = new QLabel(message, d->carte());
    l->setObjectName(QStringLiteral("messageAvertissement"));
    // The message comes from the caller and can be long, so it wraps inside the card, whose width
    // is worked out from a wish of 360.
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

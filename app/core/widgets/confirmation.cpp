/*
 * Asks a yes or no question in a modal dialog and passes the answer to a callback. The buttons,
 * the backdrop and Escape all end in the dialog's closing signal, so one handler gives the answer
 * whichever way the user leaves.
 */
#include "core/widgets/confirmation.h"

#include "core/theme/app_theme.h"

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

DialogueSuperpose* confirmer(QWidget* contexte, const Confirmation& c, std::function<void(bool)> reponse) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 380));
    d->definirTitre(icones::erreurContour, c.titre, RoleCouleur::erreur);
    auto* m = new QLabel(c.message, d->carte());
    m->setWordWrap(true);
    d->contenu()->addWidget(m);
    auto* non = new QPushButton(c.refus, d->carte());
    non->setProperty("variante", "texte");
    non->setObjectName(QStringLiteral("actionRefuser"));
    auto* oui = new QPushButton(c.action, d->carte());
    oui->setProperty("variante", "danger");
    oui->setObjectName(QStringLiteral("actionConfirmer"));
    d->ajouterAction(non);
    d->ajouterAction(oui);
    QObject::connect(non, &QPushButton::clicked, d, [d] { d->fermer(0); });
    QObject::connect(oui, &QPushButton::clicked, d, [d] { d->fermer(1); });
    // The dialog belongs to the window of contexte, so contexte may be destroyed while the dialog
    // is still open.
    QPointer<QWidget> garde(contexte);
    QObject::connect(d, &DialogueSuperpose::ferme, d, [garde, reponse = std::move(reponse)](int r) {
        // Only 1 means yes; an empty reponse is accepted and the dialog then simply closes.
        if (garde && reponse) reponse(r == 1);
    });
    d->ouvrir();
    return d;
}

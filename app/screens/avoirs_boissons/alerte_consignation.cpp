/*
 * Builds a warning dialog on the heap, with a wrapped message and an OK button whose click closes
 * it.
 */
#include "screens/avoirs_boissons/alerte_consignation.h"

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void alerteConsignation(QWidget* contexte, const QString& titre, const QString& message) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 340));
    d->setObjectName(QStringLiteral("alerteConsignation"));
    d->definirTitre(icones::avertissement, titre, RoleCouleur::avertissement);
    auto* l = new QLabel(message, d->carte());
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
    ok->setObjectName(QStringLiteral("okAlerteConsignation"));
    // The click handler goes through a QPointer, which turns null once the dialog is destroyed, so
    // it can never call fermer() on a dangling pointer.
    QPointer<DialogueSuperpose> garde(d);
    QObject::connect(ok, &QPushButton::clicked, d, [garde] {
        if (garde) garde->fermer();
    });
    d->ajouterAction(ok);
    d->ouvrir();
}

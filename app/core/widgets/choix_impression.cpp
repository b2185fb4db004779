/*
 * Builds a modal dialog with a cancel button and one button for each given pair, then hands the
 * chosen pair's value to a callback. The dialog reports only an integer when it closes, so each
 * button closes it with its rank and the closing handler looks the value up in a list filled in
 * the same order.
 */
#include "core/widgets/choix_impression.h"

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/largeur_dialogue.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

void choixImpression(QWidget* ecran, const QString& nomObjet, const QString& titre, const QString& texte, int largeur,
                     const QList<std::pair<QString, QString>>& boutons, std::function<void(const QString&)> suite,
                     const QString& libelleAnnuler, icones::Glyphe icone) {
    auto* d = new DialogueSuperpose(ecran, responsiveDialogWidth(ecran, largeur));
    d->setObjectName(nomObjet);
    // Escape obeys this flag too, so the user leaves through one of the buttons.
    d->definirFermableDehors(false);
    d->definirTitre(icone, titre);
    if (!texte.isEmpty()) {
        auto* l = new QLabel(texte, d->carte());
        l->setObjectName(QStringLiteral("texteChoix"));
        l->setWordWrap(true);
        d->contenu()->addWidget(l);
    }
    auto* annuler = new QPushButton(libelleAnnuler, d->carte());
    annuler->setObjectName(QStringLiteral("annuler"));
    annuler->setProperty("variante", "texte");
    d->ajouterAction(annuler);
    QObject::connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    auto valeurs = std::make_shared<QStringList>();
    for (const auto& [libelle, valeur] : boutons) {
        auto* b = new QPushButton(libelle, d->carte());
        b->setObjectName(valeur);
        b->setProperty("variante", valeur == QLatin1String("imprimer") ? "rempli" : "contour");
        valeurs->push_back(valeur);
        // Read after the push, so ranks start at 1 and 0 stays free for cancelling: the second
        // button closes with 2 and gets valeurs->at(1).
        const int n = int(valeurs->size());
        QObject::connect(b, &QPushButton::clicked, d, [d, n] { d->fermer(n); });
        d->ajouterAction(b);
    }
    QPointer<QWidget> garde(ecran);
    QObject::connect(d, &DialogueSuperpose::ferme, ecran, [garde, valeurs, suite](int r) {
        if (!garde || r <= 0 || r > valeurs->size()) return;
        suite(valeurs->at(r - 1));
    });
    d->ouvrir();
}

/*
 * Asks how a client document should be output, then carries out the answer. The dialog reduces its
 * three buttons to a closing code, which becomes the text "apercu" or "imprimer" handed to the
 * caller's callback. That same text, passed to lancerImpression with a Document, selects the
 * direct print or the preview; both build the PDF through the Document's construire function.
 */
#include "screens/shared/impression_clients.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/imprimer_direct.h"
#include "core/widgets/largeur_dialogue.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace impressionclients {

DialogueSuperpose* dialogueChoix(QWidget* ecran, const QString& titre, const QString& texte,
                                 std::function<void(const QString& choix)> choix) {
    auto* d = new DialogueSuperpose(ecran, responsiveDialogWidth(ecran, 380));
    d->setObjectName(QStringLiteral("choixImpression"));
    d->definirFermableDehors(false);
    d->definirTitre(icones::imprimante, titre);
    auto* l = new QLabel(texte, d->carte());
    l->setObjectName(QStringLiteral("texteChoix"));
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setObjectName(QStringLiteral("annuler"));
    annuler->setProperty("variante", "texte");
    auto* apercu = new QPushButton(QStringLiteral("Aperçu"), d->carte());
    apercu->setObjectName(QStringLiteral("apercu"));
    apercu->setProperty("variante", "contour");
    apercu->setIcon(icones::icone(icones::oeil, [] { return AppTheme::courant().texte; }));
    auto* imprimer = new QPushButton(QStringLiteral("Imprimer"), d->carte());
    imprimer->setObjectName(QStringLiteral("imprimer"));
    imprimer->setProperty("variante", "rempli");
    imprimer->setIcon(icones::icone(icones::imprimante, RoleCouleur::surAccent));
    d->ajouterAction(annuler);
    d->ajouterAction(apercu);
    d->ajouterAction(imprimer);
    // The closing codes are a private agreement with the ferme handler below: 0 cancels, 1
    // previews, 2 prints. Change both sides together.
    QObject::connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    QObject::connect(apercu, &QPushButton::clicked, d, [d] { d->fermer(1); });
    QObject::connect(imprimer, &QPushButton::clicked, d, [d] { d->fermer(2); });
    QPointer<QWidget> garde(ecran);
    // The choice is acted on when the dialog reports its closing, not in the button's click. Code
    // 0 returns without calling choix, which must hold a callable since it is not tested.
    QObject::connect(d, &DialogueSuperpose::ferme, ecran, [garde, choix](int r) {
        if (!garde || r == 0) return;
        choix(r == 1 ? QStringLiteral("apercu") : QStringLiteral("imprimer"));
    });
    d->ouvrir();
    return d;
}

void lancerImpression(QWidget* ecran, const QString& choix, const Document& d) {
    if (choix == u"imprimer") {
        QPointer<QWidget> garde(ecran);
        // The build function is copied into the lambda because d is only a reference and the build
        // runs later on a worker. The page format offered to the lambda is ignored: construire
        // takes no argument, so its pages must already be laid out for d.format.
        imprimerDirect(
            ecran, d.nomTravail, [construire = d.construire](const pdf::FormatPage&) { return construire(); },
            {.format = d.format},
            [garde](const ResultatImpressionDirecte& r) {
                // The guard covers a screen closed before the print result arrives; success shows
                // nothing here.
                if (garde && !r.erreur.isEmpty()) BarreMessage::erreur(garde, r.erreur);
            });
        return;
    }
    OptionsApercuPdf o;
    o.largeurMax = d.largeurApercu;
    o.hauteurMax = 700;
    o.retrait = 24;
    o.fermerEnCliquantDehors = false;
    o.nomTravail = QStringLiteral("Document");
    ouvrirApercuPdf(ecran, d.construire, d.nomFichier, d.titreApercu, o);
}

}  // namespace impressionclients

/*
 * Builds a dialog around one fixed-height body that takes one of three forms: a failed-read
 * notice, a centred sentence for an empty list, or a scrolling list with one row per line. The
 * caller passes lines it has already read, so nothing is loaded here. The dialog is opened before
 * it is returned, and its button closes it with code 0.
 */
#include "screens/caisse/detail_correction.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "screens/shared/formats_correction.h"
#include "screens/shared/widgets/cadre_liste_periode.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace correctionecran;

DialogueSuperpose* ouvrirDetailCorrection(QWidget* contexte, const QString& titre,
                                          const QList<CorrectionStockLigne>& lignes, bool fermableDehors,
                                          const std::optional<EchecDetailCorrection>& echec) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 380));
    d->setObjectName(QStringLiteral("detailCorrection"));
    d->definirFermableDehors(fermableDehors);
    d->definirTitre(icones::liste, titre);
    auto* corps = new QWidget(d);
    // The three forms share this height, so the dialog keeps one size whether it shows an error,
    // the empty sentence or many rows.
    corps->setFixedHeight(360);
    auto* cv = new QVBoxLayout(corps);
    cv->setContentsMargins(0, 0, 0, 0);
    // The failure is tested before the list: a failed read may well come with an empty list, which
    // must not be shown as a verification without differences.
    if (echec) {
        auto* e = new listeperiode::EchecLecture(corps, QStringLiteral("les lignes de la correction"),
                                                 [d, relire = echec->relire] {
                                                     // Close first, then read again: the caller's
                                                     // function opens a new dialog, which would otherwise
                                                     // stand over this one. An empty function just
                                                     // closes.
                                                     d->fermer(0);
                                                     if (relire) relire();
                                                 });
        e->echoue(echec->injoignable);
        cv->addWidget(e, 0, Qt::AlignTop);
    } else if (lignes.isEmpty()) {
        auto* vide = new QLabel(QStringLiteral("Aucun écart enregistré"), corps);
        vide->setObjectName(QStringLiteral("aucunEcart"));
        vide->setAlignment(Qt::AlignCenter);
        vide->setProperty("role", "secondaire");
        cv->addWidget(vide);
    } else {
        auto* liste = new QWidget();
        auto* lv = new QVBoxLayout(liste);
        lv->setContentsMargins(0, 0, 8, 0);
        for (const CorrectionStockLigne& l : lignes) {
            auto* r = new QWidget(liste);
            r->setObjectName(QStringLiteral("ligneDetail"));
            auto* h = new QHBoxLayout(r);
            h->setContentsMargins(0, 4, 0, 4);
            auto* gauche = new QVBoxLayout();
            auto* nom = new QLabel(l.nom_produit_cache, r);
            apparence::texte(nom, 0, 600);
            // A line with no counted stock falls back to the expected one, so an expected 12
            // without a count reads as 12 on both sides of the arrow.
            auto* qtes = new QLabel(
                nfQ(l.stock_theorique) + QStringLiteral(" → ") + nfQ(l.stock_reel.value_or(l.stock_theorique)), r);
            qtes->setObjectName(QStringLiteral("quantites"));
            qtes->setProperty("role", "secondaire");
            gauche->addWidget(nom);
            gauche->addWidget(qtes);
            h->addLayout(gauche, 1);
            const Quantite e = l.ecart();
            auto* ecart = new QLabel(ecartQ(e), r);
            ecart->setObjectName(QStringLiteral("ecart"));
            ecart->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            apparence::texte(ecart, 0, 700);
            // Only the sign chooses the style: a difference of -3 gives -1, nil gives 0 and 5
            // gives 1.
            ecart->setProperty("signeCorrection", sensEcart(e.estNegative() ? -1 : e.estNulle() ? 0 : 1));
            h->addWidget(ecart);
            lv->addWidget(r);
        }
        // Takes up the spare height, so that a short list stays at the top.
        lv->addStretch(1);
        cv->addWidget(new ScrollableAvecFleches(liste, QMargins(0, 0, 0, 0), corps));
    }
    d->contenu()->addWidget(corps);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), d);
    fermer->setProperty("variante", "texte");
    QObject::connect(fermer, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(fermer);
    d->ouvrir();
    return d;
}

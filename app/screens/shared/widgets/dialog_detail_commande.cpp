/*
 * Turns a `DetailCommande` into an open dialog: header lines, a middle part, the total, then the
 * buttons. The middle part is one of three things, tested in this order: the failed read with its
 * retry, the empty text, or the scrolling lines. Nothing is computed from the lines for the total,
 * which is shown as the caller gave it. The description is read during the call, and what a later
 * click needs is copied into its lambda.
 */
#include "screens/shared/widgets/dialog_detail_commande.h"

#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/theme/app_theme.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A rule one pixel high, found by the style through its object name; it frames the middle part
// above and below.
QFrame* separateurDetail(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFixedHeight(1);
    f->setObjectName(QStringLiteral("regleCommande"));
    return f;
}

// One line: the product's name over "quantity × unit price", the line amount at the right.
QWidget* ligneDetailCommande(const LigneVente& l, bool devise, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("ligneDetail"));
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(10);
    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(1);
    auto* nom = new QLabel(l.produit.nom, w);
    nom->setWordWrap(true);
    apparence::texte(nom, 0, 600);
    // The unit price keeps the document style whatever `devise` says; the flag acts on the line
    // amount at the right.
    auto* detail = new QLabel(
        vente::nfQ(l.quantite) + QStringLiteral(" × ") + texteMontant(l.prixUnitaire, StyleMontant::document), w);
    apparence::texte(detail, 12);
    apparence::ton(detail, apparence::Ton::secondaire);
    gauche->addWidget(nom);
    gauche->addWidget(detail);
    // The stretch gives the spare width to the name, which wraps when long, and keeps the amount
    // against the right edge.
    h->addLayout(gauche, 1);
    auto* montant = new QLabel(
        devise ? texteMontant(l.montant(), StyleMontant::ecran) : texteMontant(l.montant(), StyleMontant::document), w);
    montant->setObjectName(QStringLiteral("montantLigneDetail"));
    montant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(montant, 0, 600);
    h->addWidget(montant);
    return w;
}

}  // namespace

// Returns the dialog already open, without waiting for it to close. `d` need not outlive the call,
// except for what the caller's own `actions` may hold on to.
DialogueSuperpose* ouvrirDetailCommande(QWidget* contexte, const DetailCommande& d) {
    auto* dlg = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, d.largeur));
    dlg->setObjectName(QStringLiteral("detailCommande"));
    dlg->definirTitre(d.icone, d.titre);
    QWidget* carte = dlg->carte();

    auto* entete = new QVBoxLayout;
    entete->setSpacing(4);
    for (const DetailCommande::Entete& e : d.entetes) {
        auto* l = new QLabel(e.texte, carte);
        l->setWordWrap(true);
        apparence::texte(l, 13, e.gras ? 700 : 400);
        // `neutre` takes the secondary tone directly; the three other states are written to the
        // "etatEntete" property, which the style must match by these exact words.
        switch (e.etat) {
            case DetailCommande::Entete::Etat::neutre:
                apparence::ton(l, apparence::Ton::secondaire);
                break;
            case DetailCommande::Entete::Etat::fait:
                l->setProperty("etatEntete", QStringLiteral("fait"));
                break;
            case DetailCommande::Entete::Etat::enAttente:
                l->setProperty("etatEntete", QStringLiteral("enAttente"));
                break;
            case DetailCommande::Entete::Etat::echec:
                l->setProperty("etatEntete", QStringLiteral("echec"));
                break;
        }
        entete->addWidget(l);
    }
    dlg->contenu()->addLayout(entete);
    dlg->contenu()->addWidget(separateurDetail(carte));

    // Tested before the empty list: a failed read usually brings no lines either, and would
    // otherwise be announced as an order without detail.
    if (d.echec) {
        // `relire` is copied out of `d`, since the retry is clicked after this function has
        // returned. The dialog closes first because `relire` opens a new one, which would
        // otherwise stack on top of it. With an empty `relire` the button just closes.
        auto* echec = new listeperiode::EchecLecture(carte, d.quoi, [dlg, relire = d.echec->relire] {
            dlg->fermer(0);
            if (relire) relire();
        });
        echec->echoue(d.echec->injoignable);
        dlg->contenu()->addWidget(echec);
    } else if (d.lignes.isEmpty()) {
        auto* vide = new QLabel(d.texteVide, carte);
        vide->setObjectName(QStringLiteral("detailIntrouvable"));
        vide->setAlignment(Qt::AlignCenter);
        vide->setWordWrap(true);
        apparence::ton(vide, apparence::Ton::secondaire);
        apparence::italique(vide);
        dlg->contenu()->addWidget(vide);
    } else {
        auto* zone = miseenpage::zoneDefilante(nullptr, carte);
        zone->setObjectName(QStringLiteral("lignesDetail"));
        auto* corps = new QWidget(zone);
        auto* v = new QVBoxLayout(corps);
        v->setContentsMargins(0, 0, 4, 0);
        v->setSpacing(0);
        for (const LigneVente& l : d.lignes) v->addWidget(ligneDetailCommande(l, d.devise, corps));
        // The stretch takes any leftover height, so short lists stay packed at the top.
        v->addStretch(1);
        zone->setWidget(corps);
        corps->adjustSize();
        zone->setFixedHeight(std::min(320, corps->sizeHint().height() + 2));
        dlg->contenu()->addWidget(zone);
    }

    dlg->contenu()->addWidget(separateurDetail(carte));
    auto* total = new QHBoxLayout;
    auto* libelle = new QLabel(QStringLiteral("Total"), carte);
    apparence::texte(libelle, 15, 700);
    // Follows the same `devise` choice as the line amounts, so the column reads alike from top to
    // bottom.
    auto* montant = new QLabel(
        d.devise ? texteMontant(d.total, StyleMontant::ecran) : texteMontant(d.total, StyleMontant::document), carte);
    montant->setObjectName(QStringLiteral("totalDetail"));
    montant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(montant, 16, 800);
    apparence::ton(montant, apparence::Ton::accent);
    total->addWidget(libelle);
    total->addStretch(1);
    total->addWidget(montant);
    dlg->contenu()->addLayout(total);

    auto* fermer = new QPushButton(QStringLiteral("Fermer"), carte);
    fermer->setObjectName(QStringLiteral("fermerDetail"));
    fermer->setProperty("variante", "texte");
    QObject::connect(fermer, &QPushButton::clicked, dlg, [dlg] { dlg->fermer(0); });
    dlg->ajouterAction(fermer);
    // Runs after "Fermer" is added, so the caller's buttons come after it, and before the dialog
    // opens, so they are there from the first display.
    if (d.actions) d.actions(dlg);
    dlg->ouvrir();
    return dlg;
}

/*
 * Builds the barcode reader's settings section from the host's current state, and sends each
 * change back through the host's modifier. Nothing here updates the widgets afterwards: what is
 * shown is decided while the page is built, so a new state appears only when it is built again.
 */
#include "screens/parametres/codebarre_page.h"

#include "screens/parametres/elements_peripheriques.h"
#include "screens/parametres/hote_peripheriques.h"

#include <QHBoxLayout>

namespace pu = parametres_ui;
namespace pui = peripheriques_ui;
namespace epd = elementsperipheriques;

namespace pagesperipheriques {

QWidget* construireCodeBarre(HotePeripheriques& hote) {
    using TPC = TicketPrinterConfig;
    // The configuration must be present, as it is dereferenced without a test. The callbacks below
    // capture the host by reference, not this reference, so the host must outlive the widgets.
    const TicketPrinterConfig& c = *hote.etat().config;
    QWidget* col = epd::colonne();
    auto* s = epd::section(QStringLiteral("Lecteur code-barres"), epd::kScanner, col);
    auto* v = s->contenu();
    v->addWidget(epd::ligneEtat(
        QStringLiteral("Activer le lecteur code-barres"),
        QStringLiteral("La plupart des douchettes fonctionnent nativement en mode clavier, sans pilote."),
        c.codebarreActif, [&hote](bool b) { hote.modifier([b](TPC& x) { x.codebarreActif = b; }); }, s,
        QStringLiteral("codebarreActif")));
    if (c.codebarreActif) {
        // The second string of each pair is the value written to codebarreMode and compared with
        // it. A label can be reworded freely, but changing a value would leave configurations
        // already saved with no matching choice.
        v->addWidget(epd::radios<QString>(
            QStringLiteral("Comportement au scan (formulaire de vente) :"),
            {{QStringLiteral("Préparation — j'ajuste Qté/Prix avant d'ajouter"), QStringLiteral("preparation")},
             {QStringLiteral("Ajout direct — 1 unité ajoutée immédiatement au panier"), QStringLiteral("direct")}},
            c.codebarreMode, [&hote](QString m) { hote.modifier([m](TPC& x) { x.codebarreMode = m; }); }, s,
            QStringLiteral("codebarreMode"), true));
        v->addWidget(pu::libelleGras(QStringLiteral("Zone de test"), s, 13));
        v->addWidget(hote.poser(QStringLiteral("_testCodeBarreCtrl"), s));
        // The row exists only once there is a test result. The stretch of 1 gives the text the
        // width that the icon leaves.
        if (hote.etat().resultatTestCodeBarre) {
            auto* r = new QWidget(s);
            auto* h = new QHBoxLayout(r);
            h->setContentsMargins(0, 0, 0, 0);
            auto* coche = new QLabel(r);
            icones::poser(coche, icones::coche, RoleCouleur::succes, 20);
            h->addWidget(coche);
            auto* t = epd::boiteInfo(*hote.etat().resultatTestCodeBarre, r, QStringLiteral("resultatTestCodeBarre"));
            h->addWidget(t, 1);
            v->addWidget(r);
        }
    }
    col->layout()->addWidget(s);
    return col;
}

}  // namespace pagesperipheriques

/*
 * Builds the cash drawer settings from the configuration held by the host. Each control gives the
 * host a closure that changes a single field, and the page keeps no state of its own. Which
 * controls exist is decided while building, so the page has to be built again for a changed switch
 * to show or hide them.
 */
#include "screens/parametres/tiroir_page.h"

#include "screens/parametres/elements_peripheriques.h"
#include "screens/parametres/hote_peripheriques.h"

namespace pu = parametres_ui;
namespace pui = peripheriques_ui;
namespace epd = elementsperipheriques;

namespace pagesperipheriques {

QWidget* construireTiroir(HotePeripheriques& hote) {
    using TPC = TicketPrinterConfig;
    // The configuration must be present before this call. The callbacks capture the host and the
    // new value, not this reference.
    const TicketPrinterConfig& c = *hote.etat().config;
    QWidget* col = epd::colonne();
    auto* s = epd::section(QStringLiteral("Tiroir de caisse"), epd::kTiroir, col);
    s->contenu()->addWidget(epd::ligneEtat(
        QStringLiteral("Activer le tiroir de caisse"), QStringLiteral("Ouvre le tiroir à chaque vente cash"),
        c.tiroirActif, [&hote](bool v) { hote.modifier([v](TPC& x) { x.tiroirActif = v; }); }, s,
        QStringLiteral("tiroirActif")));
    if (c.tiroirActif) {
        s->contenu()->addWidget(epd::radios<bool>(
            {}, {{QStringLiteral("Via l'imprimante"), true}, {QStringLiteral("Port série direct"), false}},
            c.tiroirViaImprimante, [&hote](bool v) { hote.modifier([v](TPC& x) { x.tiroirViaImprimante = v; }); }, s,
            QStringLiteral("tiroirVia")));
        // A drawer opened through the printer needs no port of its own.
        if (!c.tiroirViaImprimante)
            s->contenu()->addWidget(hote.selecteurPort(c.tiroirPort, [](TPC& x, QString p) { x.tiroirPort = p; }));
        auto* b = new pui::BoutonAction(QStringLiteral("Tester l'ouverture"), QStringLiteral("Test…"), epd::kTiroir,
                                        hote.etat().testTiroirEnCours,
                                        [&hote] { hote.lancer(ActionPeripherique::testerTiroir); });
        b->setObjectName(QStringLiteral("testerTiroir"));
        s->contenu()->addWidget(epd::aDroite(b, s));
    }
    col->layout()->addWidget(s);
    return col;
}

}  // namespace pagesperipheriques

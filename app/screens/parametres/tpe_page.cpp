/*
 * Builds the payment terminal settings in two sections: manual confirmation on the terminal, then
 * the driven link with the search for a connected device. Values are read from the host's
 * configuration once, while building, and each switch or choice sends the host a closure that
 * changes one field. Text fields come from the host by key, and longer actions are started through
 * it. Showing or hiding the dependent fields therefore takes a new build of the page.
 */
#include "screens/parametres/tpe_page.h"

#include "screens/parametres/elements_peripheriques.h"
#include "screens/parametres/hote_peripheriques.h"

namespace pu = parametres_ui;
namespace pui = peripheriques_ui;
namespace epd = elementsperipheriques;

namespace pagesperipheriques {

QWidget* construireTpe(HotePeripheriques& hote) {
    using TPC = TicketPrinterConfig;
    // The configuration must already be present, as it is dereferenced without a test.
    const TicketPrinterConfig& c = *hote.etat().config;
    QWidget* col = epd::colonne();
    auto* s = epd::section(QStringLiteral("TPE (terminal de paiement)"), epd::kCarte, col);
    auto* v = s->contenu();
    v->addWidget(epd::ligneEtat(
        QStringLiteral("Activer le TPE"),
        QStringLiteral(
            "Pas d'intégration logicielle directe : le caissier valide le paiement sur le terminal physique."),
        c.tpeActif, [&hote](bool b) { hote.modifier([b](TPC& x) { x.tpeActif = b; }); }, s,
        QStringLiteral("tpeActif")));
    if (c.tpeActif) {
        // The host supplies this field by its key, so the key has to be one that the host knows.
        v->addWidget(hote.poser(QStringLiteral("_tpeNomCtrl"), s));
        v->addWidget(epd::ligneSwitch(
            QStringLiteral("Rappel avant validation"),
            QStringLiteral("Affiche un message de confirmation avant d'enregistrer un paiement Carte ou Mobile."),
            c.tpeConfirmationAvantValidation,
            [&hote](bool b) { hote.modifier([b](TPC& x) { x.tpeConfirmationAvantValidation = b; }); }, s,
            QStringLiteral("tpeConfirmation")));
    }
    col->layout()->addWidget(s);

    // Built whatever the first switch says: the driven link has its own switch, and turning one
    // off does not change the other.
    auto* p = epd::section(QStringLiteral("Intégration pilotée (avancé)"), epd::kIntegration, col);
    auto* vp = p->contenu();
    vp->addWidget(pu::note(
        QStringLiteral("Envoie le montant directement au TPE au lieu de la confirmation manuelle — ne fonctionne "
                       "qu'avec les TPE exposant une interface série/réseau texte configurable. La plupart des "
                       "terminaux du marché nécessitent leur propre SDK (voir détection ci-dessous)."),
        p, 12));
    vp->addWidget(epd::ligneEtat(
        QStringLiteral("Activer l'intégration pilotée"), {}, c.tpePiloteActif,
        [&hote](bool b) { hote.modifier([b](TPC& x) { x.tpePiloteActif = b; }); }, p,
        QStringLiteral("tpePiloteActif")));
    if (c.tpePiloteActif) {
        // The second item of each pair is the text stored in the configuration, and the test below
        // compares with it, so the two must stay the same.
        vp->addWidget(epd::radios<QString>(
            {},
            {{QStringLiteral("Port série (COM)"), QStringLiteral("serie")},
             {QStringLiteral("Réseau (IP)"), QStringLiteral("reseau")}},
            c.tpeConnexion, [&hote](QString m) { hote.modifier([m](TPC& x) { x.tpeConnexion = m; }); }, p,
            QStringLiteral("tpeConnexion")));
        // Only "serie" leads to the port and speed; every other stored value, an empty one
        // included, shows the network fields.
        if (c.tpeConnexion == u"serie") {
            vp->addWidget(hote.selecteurPort(c.tpePort, [](TPC& x, QString port) { x.tpePort = port; }));
            QList<std::pair<QString, qint64>> bauds;
            // Each speed is paired with its own text: 9600 is shown as "9600" and stored as the
            // number 9600. The 64-bit type matches the one given to the radio buttons.
            for (qint64 b : {9600, 19200, 38400, 115200}) bauds.append({QString::number(b), b});
            vp->addWidget(epd::radios<qint64>(
                {}, bauds, c.tpeBaud, [&hote](qint64 b) { hote.modifier([b](TPC& x) { x.tpeBaud = b; }); }, p,
                QStringLiteral("tpeBaud")));
        } else {
            // The weights 3 and 1 favour the address over the much shorter port number.
            vp->addWidget(epd::coteACote({hote.poser(QStringLiteral("_tpeIpCtrl"), nullptr),
                                          hote.poser(QStringLiteral("_tpeIpPortCtrl"), nullptr)},
                                         p, {3, 1}));
        }
        // From here to the end of the block, the fields apply to both kinds of link, so they sit
        // outside the test on the connection.
        vp->addWidget(hote.poser(QStringLiteral("_tpeGabaritCtrl"), p));
        vp->addWidget(pu::note(QStringLiteral("{montant} est remplacé par le montant à encaisser."), p, 12));
        vp->addWidget(epd::coteACote({hote.poser(QStringLiteral("_tpeMotApprouveCtrl"), nullptr),
                                      hote.poser(QStringLiteral("_tpeMotRefuseCtrl"), nullptr)},
                                     p));
        vp->addWidget(hote.poser(QStringLiteral("_tpeTimeoutCtrl"), p));
    }
    vp->addWidget(pu::regle(p));
    vp->addWidget(pu::libelleGras(QStringLiteral("Détection du TPE branché"), p, 14));
    vp->addWidget(
        pu::note(QStringLiteral("Best-effort : recherche une marque connue parmi les périphériques série "
                                "du poste. \"Aucun détecté\" est un résultat normal pour de nombreux modèles, "
                                "pas une erreur."),
                 p, 12));
    // Placed outside the block above, so the search can be started while the driven link is off.
    // The flag read here tells the button whether a search is already running.
    auto* det = new pui::BoutonAction(
        QStringLiteral("Détecter un TPE"), QStringLiteral("Recherche…"), epd::kRecherche,
        hote.etat().detectionTpeEnCours, [&hote] { hote.lancer(ActionPeripherique::detecterTpe); }, p, "contour");
    det->setObjectName(QStringLiteral("detecterTpe"));
    vp->addWidget(epd::aDroite(det, p));
    // The result is optional: until there is one, no box is added.
    if (hote.etat().resultatDetectionTpe)
        vp->addWidget(epd::boiteInfo(*hote.etat().resultatDetectionTpe, p, QStringLiteral("resultatDetectionTpe")));
    vp->addWidget(hote.poser(QStringLiteral("_tpeSdkLienCtrl"), p));
    vp->addWidget(pu::note(QStringLiteral("À renseigner une fois trouvé sur le site du fournisseur — l'app ne connaît "
                                          "pas ce lien à l'avance et ne peut pas le deviner."),
                           p, 12));
    // Tests the link stored in the configuration, not the text being typed, so the button appears
    // once the link has been stored and the page built again.
    if (!c.tpeSdkLien.isEmpty()) {
        auto* b = new pui::BoutonAction(
            QStringLiteral("Télécharger le SDK"), {}, icones::telecharger, false,
            [&hote] { hote.lancer(ActionPeripherique::ouvrirLienSdk); }, p, "contour");
        b->setObjectName(QStringLiteral("telechargerSdk"));
        vp->addWidget(epd::aDroite(b, p));
    }
    col->layout()->addWidget(p);
    return col;
}

}  // namespace pagesperipheriques

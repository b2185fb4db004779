/*
 * Builds the settings column of the customer price display from the host's current configuration
 * and returns it for the host to show. What appears depends on values read once, during the call:
 * with the display off only the switch is built, and with it on come the port, the speed and the
 * options of either a digits-only or a lettered model. No state is kept here. A control hands the
 * host a small function that writes one field, while detection and test go out as actions whose
 * progress and result are read back from the host's state.
 */
#include "screens/parametres/afficheur_page.h"

#include "screens/parametres/elements_peripheriques.h"
#include "screens/parametres/hote_peripheriques.h"

namespace pu = parametres_ui;
namespace pui = peripheriques_ui;
namespace epd = elementsperipheriques;

namespace pagesperipheriques {

QWidget* construireAfficheur(HotePeripheriques& hote) {
    using TPC = TicketPrinterConfig;
    // The configuration must already be loaded, since it is dereferenced unchecked. The callbacks
    // capture the host and never this reference, so they don't depend on it lasting beyond the
    // build.
    const TicketPrinterConfig& c = *hote.etat().config;
    QWidget* col = epd::colonne();
    auto* s = epd::section(QStringLiteral("Afficheur de prix"), epd::kAfficheur, col);
    auto* v = s->contenu();
    v->addWidget(epd::ligneEtat(
        QStringLiteral("Activer l'afficheur de prix"), QStringLiteral("Pôle display — affiche le produit et le total"),
        c.afficheurActif, [&hote](bool b) { hote.modifier([b](TPC& x) { x.afficheurActif = b; }); }, s,
        QStringLiteral("afficheurActif")));
    // The choices below exist only while the display is on. Switching it off writes just that
    // flag, so this page clears neither the port nor the speed.
    if (c.afficheurActif) {
        v->addWidget(hote.selecteurPort(c.afficheurPort, [](TPC& x, QString p) { x.afficheurPort = p; }));
        auto* det = new pui::BoutonAction(
            QStringLiteral("Détecter le modèle"), QStringLiteral("Détection…"), epd::kRecherche,
            hote.etat().detectionAfficheurEnCours, [&hote] { hote.lancer(ActionPeripherique::detecterAfficheur); }, s,
            "contour");
        det->setObjectName(QStringLiteral("detecterAfficheur"));
        // This only ever disables the button. With a port set, the button keeps whatever state it
        // took from the detection flag passed above.
        if (c.afficheurPort.isEmpty()) det->setEnabled(false);
        v->addWidget(epd::aDroite(det, s));
        if (hote.etat().resultatDetectionAfficheur)
            v->addWidget(epd::boiteInfo(*hote.etat().resultatDetectionAfficheur, s,
                                        QStringLiteral("resultatDetectionAfficheur")));
        v->addWidget(epd::ligneSwitch(
            QStringLiteral("Afficheur à chiffres seuls"),
            QStringLiteral("Modèle LED sans lettres (ex. \"Price/Total\" à 7 segments) : envoie uniquement le montant, "
                           "sans nom de produit ni remplissage."),
            c.afficheurNumeriqueSeul, [&hote](bool b) { hote.modifier([b](TPC& x) { x.afficheurNumeriqueSeul = b; }); },
            s, QStringLiteral("numeriqueSeul")));
        // Turns each number into a label and value pair: 9600 becomes {"9600", 9600}, so the text
        // shown and the value stored can't differ.
        auto entiers = [](std::initializer_list<qint64> vs) {
            QList<std::pair<QString, qint64>> r;
            for (qint64 x : vs) r.append({QString::number(x), x});
            return r;
        };
        v->addWidget(epd::radios<qint64>(
            QStringLiteral("Vitesse (baud rate) :"), entiers({1200, 2400, 4800, 9600, 19200}), c.afficheurBaud,
            [&hote](qint64 b) { hote.modifier([b](TPC& x) { x.afficheurBaud = b; }); }, s,
            QStringLiteral("afficheurBaud")));
        // The two kinds of model exclude each other: digits only needs just a digit count, while
        // width, font and line change matter only for a display that shows text.
        if (c.afficheurNumeriqueSeul) {
            v->addWidget(epd::radios<qint64>(
                QStringLiteral("Nombre de chiffres de l'afficheur :"), entiers({4, 5, 6, 7, 8}),
                c.afficheurNombreChiffres,
                [&hote](qint64 b) { hote.modifier([b](TPC& x) { x.afficheurNombreChiffres = b; }); }, s,
                QStringLiteral("afficheurChiffres")));
        } else {
            v->addWidget(epd::radios<qint64>(
                QStringLiteral("Largeur (colonnes) :"), entiers({16, 20, 24, 40}), c.afficheurLargeur,
                [&hote](qint64 b) { hote.modifier([b](TPC& x) { x.afficheurLargeur = b; }); }, s,
                QStringLiteral("afficheurLargeur")));
            // The second string of each pair is what gets stored. The note and the test below
            // compare against these same strings, so they have to change together.
            v->addWidget(epd::radios<QString>(
                QStringLiteral("Police de la ligne 1 :"),
                {{QStringLiteral("Générique (taille fixe)"), QStringLiteral("ascii")},
                 {QStringLiteral("Personnalisé (codes du modèle)"), QStringLiteral("personnalise")}},
                c.afficheurProtocole, [&hote](QString p) { hote.modifier([p](TPC& x) { x.afficheurProtocole = p; }); },
                s, QStringLiteral("afficheurProtocole")));
            v->addWidget(pu::note(
                c.afficheurProtocole == u"ascii"
                    ? QStringLiteral("La plupart des afficheurs bas de gamme n'ont pas de commande logicielle pour "
                                     "changer la taille : elle est fixée par le fabricant.")
                    : QStringLiteral("Reportez ici les codes hexadécimaux du manuel de votre afficheur (ex : \"1D 21 "
                                     "11\"). Laissez vide si inconnu."),
                s, 12));
            if (c.afficheurProtocole == u"personnalise") {
                // These two fields are asked of the host by name instead of being created with a
                // callback here, and only the custom protocol shows them.
                v->addWidget(hote.poser(QStringLiteral("_cmdTailleL1Ctrl"), s));
                v->addWidget(hote.poser(QStringLiteral("_cmdTailleResetCtrl"), s));
            }
            v->addWidget(epd::radios<bool>(
                QStringLiteral("Passage à la ligne 2 :"),
                {{QStringLiteral("Retour automatique"), true}, {QStringLiteral("Saut de ligne (\\n)"), false}},
                c.afficheurSautAuto, [&hote](bool b) { hote.modifier([b](TPC& x) { x.afficheurSautAuto = b; }); }, s,
                QStringLiteral("afficheurSaut")));
            v->addWidget(pu::note(
                c.afficheurSautAuto
                    ? QStringLiteral(
                          "La ligne 1 est complétée jusqu'à la largeur ci-dessus : la plupart des afficheurs "
                          "bas de gamme (EasyPos…) passent alors seuls à la ligne 2.")
                    : QStringLiteral("L'app envoie un saut de ligne explicite entre les 2 lignes : à utiliser si "
                                     "l'afficheur ne passe pas seul à la ligne 2."),
                s, 12));
        }
        auto* test = new pui::BoutonAction(QStringLiteral("Tester l'afficheur"), QStringLiteral("Test…"),
                                           epd::kAfficheur, hote.etat().testAfficheurEnCours,
                                           [&hote] { hote.lancer(ActionPeripherique::testerAfficheur); });
        test->setObjectName(QStringLiteral("testerAfficheur"));
        v->addWidget(epd::aDroite(test, s));
    }
    col->layout()->addWidget(s);
    return col;
}

}  // namespace pagesperipheriques

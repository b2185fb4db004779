/*
 * Builds the scale settings as two independent sections in one column: the serial scale, and the
 * barcode labels printed by scales that stand alone. Each section has its own switch and shows its
 * options only when the configuration has it on at build time. Choices made by a click go through
 * the host's modifier. Typed text goes through ecrire instead, which leaves the page standing so
 * that the field being typed in survives. Reading a weight is launched as a host action, and its
 * progress flag comes back through the host's state.
 */
#include "screens/parametres/balance_page.h"

#include "screens/parametres/elements_peripheriques.h"
#include "screens/parametres/hote_peripheriques.h"

#include <QComboBox>
#include <QLineEdit>

namespace pu = parametres_ui;
namespace pui = peripheriques_ui;
namespace epd = elementsperipheriques;

namespace pagesperipheriques {

QWidget* construireBalance(HotePeripheriques& hote) {
    using TPC = TicketPrinterConfig;
    const TicketPrinterConfig& c = *hote.etat().config;
    QWidget* col = epd::colonne();
    auto* s = epd::section(QStringLiteral("Balance électronique"), epd::kBalance, col);
    auto* v = s->contenu();
    v->addWidget(epd::ligneEtat(
        QStringLiteral("Activer la balance électronique"),
        QStringLiteral("Connexion série, comme l'afficheur de prix."), c.balanceActive,
        [&hote](bool b) { hote.modifier([b](TPC& x) { x.balanceActive = b; }); }, s, QStringLiteral("balanceActive")));
    if (c.balanceActive) {
        v->addWidget(hote.selecteurPort(c.balancePort, [](TPC& x, QString p) { x.balancePort = p; }));
        QList<std::pair<QString, qint64>> bauds;
        // The speeds are offered up to 38400, one step beyond those of the price display. Label
        // and value come from the same number.
        for (qint64 b : {1200, 2400, 4800, 9600, 19200, 38400}) bauds.append({QString::number(b), b});
        v->addWidget(epd::radios<qint64>(
            QStringLiteral("Vitesse (baud rate) :"), bauds, c.balanceBaud,
            [&hote](qint64 b) { hote.modifier([b](TPC& x) { x.balanceBaud = b; }); }, s,
            QStringLiteral("balanceBaud")));
        v->addWidget(epd::radios<QString>(
            QStringLiteral("Protocole de trame :"),
            {{QStringLiteral("Générique (1er nombre lu)"), QStringLiteral("generique")},
             {QStringLiteral("Toledo / Standard industriel"), QStringLiteral("toledo")},
             {QStringLiteral("Personnalisé (regex)"), QStringLiteral("personnalise")}},
            c.balanceProtocole, [&hote](QString p) { hote.modifier([p](TPC& x) { x.balanceProtocole = p; }); }, s,
            QStringLiteral("balanceProtocole")));
        // The pattern field belongs to the host and is placed only for the custom protocol. The
        // string must match the value stored by the choice just above.
        if (c.balanceProtocole == u"personnalise") v->addWidget(hote.poser(QStringLiteral("_balancePatternCtrl"), s));
        v->addWidget(epd::radios<QString>(
            QStringLiteral("Unité :"),
            {{QStringLiteral("kg"), QStringLiteral("kg")}, {QStringLiteral("g"), QStringLiteral("g")}}, c.balanceUnite,
            [&hote](QString u) { hote.modifier([u](TPC& x) { x.balanceUnite = u; }); }, s,
            QStringLiteral("balanceUnite")));
        auto* b = new pui::BoutonAction(QStringLiteral("Lire le poids"), QStringLiteral("Lecture…"), epd::kBalance,
                                        hote.etat().testBalanceEnCours,
                                        [&hote] { hote.lancer(ActionPeripherique::testerBalance); });
        b->setObjectName(QStringLiteral("lirePoids"));
        v->addWidget(epd::aDroite(b, s));
    }
    col->layout()->addWidget(s);

    // Kept outside the test on balanceActive: labels come in through the barcode reader, so they
    // can be set up without any serial scale.
    auto* e = epd::section(QStringLiteral("Étiquettes de pesée (balance autonome)"), epd::kEtiquette, col);
    auto* ve = e->contenu();
    ve->addWidget(pu::note(QStringLiteral("Pour les balances qui impriment elles-mêmes une étiquette code-barres "
                                          "(poids/prix encodés) — aucune connexion série requise, l'étiquette est "
                                          "simplement scannée avec le lecteur code-barres."),
                           e, 12));
    ve->addWidget(epd::ligneEtat(
        QStringLiteral("Activer le décodage des étiquettes de pesée"), {}, c.etiquettePeseeActive,
        [&hote](bool b) { hote.modifier([b](TPC& x) { x.etiquettePeseeActive = b; }); }, e,
        QStringLiteral("etiquettePeseeActive")));
    if (c.etiquettePeseeActive) {
        // These fields write at every keystroke and do not rebuild the page.
        auto* prefixe = new ChampTexte(QStringLiteral("Préfixe"), e);
        prefixe->setObjectName(QStringLiteral("etiquettePrefixe"));
        prefixe->edit()->setPlaceholderText(QStringLiteral("2"));
        prefixe->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        // The text goes in before textChanged is connected, otherwise merely showing the page
        // would write the prefix back. The digits hint above only advises input methods and
        // filters nothing, so the text is stored as typed, less the outer spaces.
        prefixe->definirTexte(c.etiquettePeseePrefixe);
        QObject::connect(prefixe->edit(), &QLineEdit::textChanged, prefixe, [&hote](const QString& t) {
            hote.ecrire([&](TPC& x) { x.etiquettePeseePrefixe = t.trimmed(); });
        });
        auto* type = new ChampListe(QStringLiteral("Valeur encodée"), e);
        type->setObjectName(QStringLiteral("etiquetteType"));
        // Runs parallel to the labels added below: index 0 is "poids" and index 1 "montant". A new
        // kind has to go into both lists at the same place.
        const QStringList types{QStringLiteral("poids"), QStringLiteral("montant")};
        type->liste()->addItems({QStringLiteral("Poids (g)"), QStringLiteral("Montant (FCFA)")});
        // A stored type found in neither entry gives -1, which leaves the list without a selection
        // instead of showing a wrong one.
        type->liste()->setCurrentIndex(int(types.indexOf(c.etiquettePeseeType)));
        // The activated signal comes from the user's choice and not from setCurrentIndex, so
        // filling the list writes nothing. The list of types is captured by copy because the local
        // one is gone once the page is returned.
        QObject::connect(type->liste(), &QComboBox::activated, type, [&hote, types](int i) {
            if (i >= 0) hote.modifier([&](TPC& x) { x.etiquettePeseeType = types.at(i); });
        });
        ve->addWidget(epd::coteACote({prefixe, type}, e));
        // Makes one number field for whichever member the pointer names, so the four positions and
        // lengths share one behaviour. The connection copies that pointer, as it runs long after
        // this helper has ended.
        auto nombre = [&hote, e](const QString& label, const QString& indice, qint64 TPC::*champ, const char* nom) {
            auto* f = new ChampTexte(label, e);
            f->setObjectName(QLatin1String(nom));
            f->edit()->setObjectName(QLatin1String(nom));
            f->edit()->setPlaceholderText(indice);
            f->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
            f->definirTexte(QString::number((*hote.etat().config).*champ));
            QObject::connect(f->edit(), &QLineEdit::textChanged, f, [&hote, champ](const QString& t) {
                // Text that yields no number writes nothing, so the last valid value stays stored
                // while the field is being retyped.
                if (auto n = peripheriquesecran::entierDecimal(t)) hote.ecrire([&](TPC& x) { x.*champ = *n; });
            });
            return static_cast<QWidget*>(f);
        };
        // Positions count from 1. With the values hinted here, a code starting 2 00123 00450 has
        // its prefix at digit 1, the product code 00123 at digits 2 to 6 and the value 00450 at
        // digits 7 to 11, which reads as 450 g when the encoded value is a weight.
        ve->addWidget(epd::coteACote({nombre(QStringLiteral("Position code produit"), QStringLiteral("ex : 2"),
                                             &TPC::etiquettePeseeCodePos, "etiquetteCodePos"),
                                      nombre(QStringLiteral("Longueur"), QStringLiteral("ex : 5"),
                                             &TPC::etiquettePeseeCodeLongueur, "etiquetteCodeLongueur")},
                                     e));
        ve->addWidget(epd::coteACote({nombre(QStringLiteral("Position valeur"), QStringLiteral("ex : 7"),
                                             &TPC::etiquettePeseeValeurPos, "etiquetteValeurPos"),
                                      nombre(QStringLiteral("Longueur"), QStringLiteral("ex : 5"),
                                             &TPC::etiquettePeseeValeurLongueur, "etiquetteValeurLongueur")},
                                     e));
        ve->addWidget(pu::note(QStringLiteral("Position 1 = premier chiffre du code-barres (13 chiffres au total). Le "
                                              "code produit correspond au \"Code balance\" renseigné sur chaque fiche "
                                              "produit (Stock actuel)."),
                               e, 12));
    }
    col->layout()->addWidget(e);
    return col;
}

}  // namespace pagesperipheriques

/*
 * Builds the receipt printer page as two columns of cards, reading the current settings from the
 * host once while the widgets are created. The controls keep no settings of their own: a choice
 * goes to hote.modifier, which changes the stored settings and has the pages built again, so tiles
 * and conditional blocks follow from the new state. The address, port and footer fields are the
 * exception, since the host keeps them and this code just places them. Handlers hold the host by
 * reference and copy the values they write, so the host must outlive the page.
 */
#include "screens/parametres/imprimante_page.h"

#include "screens/parametres/elements_peripheriques.h"
#include "screens/parametres/hote_peripheriques.h"

#include <QComboBox>

namespace pu = parametres_ui;
namespace pui = peripheriques_ui;
namespace epd = elementsperipheriques;

namespace pagesperipheriques {

namespace {

// The switch of ticket printing.
SectionCard* sectionActivation(HotePeripheriques& hote, QWidget* colonne) {
    // The host's config pointer must be set before the page is built, as it is dereferenced
    // without a check. This reference serves to fill the widgets during construction. The handlers
    // don't capture it: they write through the TPC& that modifier hands them.
    const TicketPrinterConfig& c = *hote.etat().config;
    using TPC = TicketPrinterConfig;
    auto* s1 = epd::section(QStringLiteral("Impression ticket"), icones::imprimante, colonne);
    // Capturing hote by reference is valid after this function returns because it refers to the
    // host object itself, not to the local parameter. The new value v is copied into the inner
    // function.
    s1->contenu()->addWidget(epd::ligneEtat(
        QStringLiteral("Activer l'impression ticket"), QStringLiteral("Imprime un ticket après chaque vente"), c.actif,
        [&hote](bool v) { hote.modifier([v](TPC& x) { x.actif = v; }); }, s1, QStringLiteral("actif")));
    return s1;
}

// The connection type and what that type needs: address and port, the paired device, the system printer.
SectionCard* sectionConnexion(HotePeripheriques& hote, QWidget* colonne) {
    const TicketPrinterConfig& c = *hote.etat().config;
    using TPC = TicketPrinterConfig;
    auto* s2 = epd::section(QStringLiteral("Type de connexion"), epd::kWifi, colonne);
    struct Type {
        icones::Glyphe icone;
        const char* id;
        QString label;
    };
    // The ids are the values stored in typeConnexion, and the if chain below tests the same
    // strings, so an id must be changed in both places. A stored value outside these three selects
    // no tile and shows no block under the tiles.
    const QList<Type> types{{epd::kWifi, "wifi", QStringLiteral("WiFi / Réseau")},
                            {epd::kBluetooth, "bluetooth", QStringLiteral("Bluetooth")},
                            {epd::kUsb, "usb", QStringLiteral("USB (imprimante système)")}};
    QList<QWidget*> tuiles;
    for (const Type& t : types) {
        // The handler keeps its own QString, because the list of types is local and gone by the
        // time the user clicks.
        const QString id = QLatin1String(t.id);
        auto* b = new pui::TypeBtn(
            t.label, t.icone, c.typeConnexion == id,
            [&hote, id] { hote.modifier([id](TPC& x) { x.typeConnexion = id; }); }, s2);
        // The host recognises a rebuilt tile by its object name, here "type_wifi" for the id
        // "wifi". The name must therefore be set before suivreTuile and stay the same from one
        // build to the next.
        b->setObjectName(QStringLiteral("type_") + id);
        hote.suivreTuile(b);
        tuiles << b;
    }
    s2->contenu()->addWidget(epd::coteACote(tuiles, s2));
    if (c.typeConnexion == u"wifi") {
        // The two kept fields are asked for without a parent and handed straight to coteACote,
        // which is given the card. The weights 2 and 1 follow the order of the fields: address,
        // then port.
        s2->contenu()->addWidget(epd::coteACote(
            {hote.poser(QStringLiteral("_ipCtrl"), nullptr), hote.poser(QStringLiteral("_portCtrl"), nullptr)}, s2,
            {2, 1}));
        s2->contenu()->addWidget(pu::note(QStringLiteral("Port par défaut : 9100 (ESC/POS sur TCP)"), s2, 12));
    } else if (c.typeConnexion == u"bluetooth") {
        // The name decides whether a device counts as selected: an address stored with an empty
        // name still gives the "Aucun appareil sélectionné" note.
        if (!c.bluetoothNom.isEmpty())
            s2->contenu()->addWidget(new pui::AppareilSelectionne(
                c.bluetoothNom, c.bluetoothAdresse,
                [&hote] {
                    // Name and address are cleared in one modifier call, so the pair stays
                    // consistent and the pages are rebuilt once.
                    hote.modifier([](TPC& x) {
                        x.bluetoothNom.clear();
                        x.bluetoothAdresse.clear();
                    });
                },
                s2));
        else {
            auto* aucun = pu::note(QStringLiteral("Aucun appareil sélectionné"), s2, 13);
            aucun->setObjectName(QStringLiteral("aucunAppareil"));
            s2->contenu()->addWidget(aucun);
        }
        // The busy flag comes from the host's state, not from the button, so a page rebuilt in the
        // middle of a scan still shows "Recherche…".
        auto* scan = new pui::BoutonAction(
            QStringLiteral("Scanner"), QStringLiteral("Recherche…"), epd::kBluetooth, hote.etat().scanBluetoothEnCours,
            [&hote] { hote.lancer(ActionPeripherique::scannerBluetooth); }, s2, "contour");
        scan->setObjectName(QStringLiteral("scannerBluetooth"));
        s2->contenu()->addWidget(epd::aDroite(scan, s2));
        // The reason appears when a scan has run, found nothing and left an explanation. Before a
        // first scan, or after an empty one without a reason, nothing is added here.
        if (hote.etat().bluetoothScanne && hote.etat().appareilsBluetooth.isEmpty() &&
            !hote.etat().raisonBluetooth.isEmpty()) {
            auto* raison = pu::note(hote.etat().raisonBluetooth, s2, 13);
            raison->setObjectName(QStringLiteral("raisonBluetooth"));
            s2->contenu()->addWidget(raison);
        }
        // Found devices are listed once a scan has run. The current one is matched by address
        // rather than by name, so two devices with the same name are told apart.
        if (hote.etat().bluetoothScanne && !hote.etat().appareilsBluetooth.isEmpty())
            for (const AppareilBluetooth& a : std::as_const(hote.etat().appareilsBluetooth))
                s2->contenu()->addWidget(epd::ligneListe(
                    a.nom, a.adresse, a.adresse == c.bluetoothAdresse,
                    [&hote, a] {
                        // The device is captured by value since the host's list may be replaced by
                        // another scan while this row exists. Address and name are written
                        // together, for the same reason they are cleared together above.
                        hote.modifier([a](TPC& x) {
                            x.bluetoothAdresse = a.adresse;
                            x.bluetoothNom = a.nom;
                        });
                    },
                    s2));
    } else if (c.typeConnexion == u"usb") {
        // This list of system printers also feeds the invoice section. A stored usbImprimante that
        // is no longer in it leaves every row unselected, and the stored name remains until the
        // user picks another row.
        if (hote.etat().imprimantes.isEmpty())
            s2->contenu()->addWidget(
                epd::boiteInfo(epd::aucuneImprimante(), s2, QStringLiteral("aucuneImprimanteUsb")));
        else {
            s2->contenu()->addWidget(pu::libelleGras(QStringLiteral("Sélectionner l'imprimante :"), s2, 13));
            for (const QString& n : std::as_const(hote.etat().imprimantes))
                s2->contenu()->addWidget(epd::ligneListe(
                    n, {}, n == c.usbImprimante, [&hote, n] { hote.modifier([n](TPC& x) { x.usbImprimante = n; }); },
                    s2));
        }
        // Added outside the if/else above, so this advice shows whether or not a printer was
        // found.
        s2->contenu()->addWidget(pu::note(
            QStringLiteral(
                "Conseil : les imprimantes thermiques USB génèrent souvent un ticket PDF via le pilote du système."),
            s2, 12));
    }
    return s2;
}

// Paper width, auto-cut and the text size of the thermal road.
SectionCard* sectionPapier(HotePeripheriques& hote, QWidget* colonne) {
    const TicketPrinterConfig& c = *hote.etat().config;
    using TPC = TicketPrinterConfig;
    auto* s3 = epd::section(QStringLiteral("Format du papier"), epd::kRecu, colonne);
    // The width is stored as the text "58" or "80", not as a number. With any other stored text
    // both tiles are unselected until one is clicked.
    auto* f58 = new pui::FormatBtn(
        QStringLiteral("58 mm"), QStringLiteral("32 caractères/ligne"), c.formatPapier == u"58",
        [&hote] { hote.modifier([](TPC& x) { x.formatPapier = QStringLiteral("58"); }); }, s3);
    f58->setObjectName(QStringLiteral("format_58"));
    auto* f80 = new pui::FormatBtn(
        QStringLiteral("80 mm"), QStringLiteral("48 caractères/ligne"), c.formatPapier == u"80",
        [&hote] { hote.modifier([](TPC& x) { x.formatPapier = QStringLiteral("80"); }); }, s3);
    f80->setObjectName(QStringLiteral("format_80"));
    hote.suivreTuile(f58);
    hote.suivreTuile(f80);
    s3->contenu()->addWidget(epd::coteACote({f58, f80}, s3));
    s3->contenu()->addWidget(epd::ligneSwitch(
        QStringLiteral("Coupure automatique (auto-cut)"), QStringLiteral("Coupe le ticket après impression"),
        c.coupureAuto, [&hote](bool v) { hote.modifier([v](TPC& x) { x.coupureAuto = v; }); }, s3,
        QStringLiteral("coupureAuto")));
    s3->contenu()->addWidget(pu::libelleGras(QStringLiteral("Taille du texte (WiFi/Bluetooth)"), s3, 13));
    s3->contenu()->addWidget(
        pu::note(QStringLiteral("Une imprimante thermique n'a pas de police ni de marges "
                                "réglables — seule la taille du corps du ticket peut être agrandie."),
                 s3, 12));
    // Each pair is a label followed by the value stored in tailleTicketEscPos: choosing "Grande"
    // writes "grande". The choice is offered whatever the connection type, and the title above
    // tells which types it concerns.
    s3->contenu()->addWidget(epd::radios<QString>(
        {},
        {{QStringLiteral("Normal"), QStringLiteral("normal")}, {QStringLiteral("Grande"), QStringLiteral("grande")}},
        c.tailleTicketEscPos, [&hote](QString v) { hote.modifier([v](TPC& x) { x.tailleTicketEscPos = v; }); }, s3,
        QStringLiteral("tailleTicket")));
    return s3;
}

// Font and margins of the roll-paper PDF of the system-printer road.
SectionCard* sectionMiseEnPage(HotePeripheriques& hote, QWidget* colonne) {
    const TicketPrinterConfig& c = *hote.etat().config;
    using TPC = TicketPrinterConfig;
    auto* s4 = epd::section(QStringLiteral("Mise en page du ticket PDF (USB)"), epd::kMiseEnPage, colonne);
    auto* police = new ChampListe(QStringLiteral("Police"), s4);
    police->setObjectName(QStringLiteral("pdfPolice"));
    // Stored ids, in the same order as the labels added below: row 1 shows "Times New Roman" and
    // stores "times". A font added to one list must be added to the other at the same position.
    const QStringList polices{QStringLiteral("arial"), QStringLiteral("times"), QStringLiteral("courier")};
    police->liste()->addItems(
        {QStringLiteral("Arial"), QStringLiteral("Times New Roman"), QStringLiteral("Courier New")});
    // indexOf gives -1 for an id that is not in the list, and setCurrentIndex(-1) then leaves the
    // box without a selection instead of showing a wrong font.
    police->liste()->setCurrentIndex(int(polices.indexOf(c.pdfPolice)));
    // activated is sent for a choice made by the user, not for setCurrentIndex, so building the
    // page doesn't write the settings and set off another build. Using police as the context
    // object ends the connection when the box is destroyed.
    QObject::connect(police->liste(), &QComboBox::activated, police, [&hote, polices](int i) {
        // The inner function refers to i and polices by reference, so modifier has to run it
        // before returning and must not store it. The test on i protects polices.at, which
        // requires a valid index.
        if (i >= 0) hote.modifier([&](TPC& x) { x.pdfPolice = polices.at(i); });
    });
    s4->contenu()->addWidget(police);
    // One maker for the four number fields. The member pointer says which setting to write: with
    // &TPC::pdfTaille, a new value of 9 runs x.pdfTaille = 9. The initial value is passed
    // separately, so a call must read it from the same field as the pointer names.
    auto stepper = [&hote, s4](const QString& label, double valeur, double min, double max, double TPC::*champ,
                               const char* nom) {
        auto* st = new pui::StepperNumerique(
            label, valeur, min, max, [&hote, champ](double v) { hote.modifier([&](TPC& x) { x.*champ = v; }); }, s4);
        st->setObjectName(QLatin1String(nom));
        return static_cast<QWidget*>(st);
    };
    // The size is held between 6 and 14 points and the left margin between 2 and 15 mm.
    s4->contenu()->addWidget(epd::coteACote(
        {stepper(QStringLiteral("Taille (pt)"), c.pdfTaille, 6, 14, &TPC::pdfTaille, "pdfTaille"),
         stepper(QStringLiteral("Marge gauche (mm)"), c.pdfMargeMm, 2, 15, &TPC::pdfMargeMm, "pdfMargeMm")},
        s4));
    // The right margin has the same 2 to 15 mm range as the left one, while the top margin may go
    // down to 0, as the note below tells the user.
    s4->contenu()->addWidget(
        epd::coteACote({stepper(QStringLiteral("Marge droite — ticket vente (mm)"), c.pdfMargeDroiteMm, 2, 15,
                                &TPC::pdfMargeDroiteMm, "pdfMargeDroiteMm"),
                        stepper(QStringLiteral("Marge haut — tous les tickets (mm)"), c.pdfMargeHautMm, 0, 15,
                                &TPC::pdfMargeHautMm, "pdfMargeHautMm")},
                       s4));
    s4->contenu()->addWidget(
        pu::note(QStringLiteral(
                     "Si le contenu du ticket de vente est décalé sur le papier (marge gauche/droite inégales à "
                     "l'impression), ajustez cette marge droite séparément — les autres tickets (avoir, arrêt de "
                     "caisse…) restent sur la marge gauche ci-dessus, symétrique. La marge haut, elle, est séparée "
                     "sur TOUS les tickets — réduisez-la (jusqu'à 0) pour pousser le contenu vers le haut du papier."),
                 s4, 12));
    return s4;
}

// The ticket footer.
SectionCard* sectionContenu(HotePeripheriques& hote, QWidget* colonne) {
    auto* s5 = epd::section(QStringLiteral("Contenu du ticket"), epd::kTexte, colonne);
    s5->contenu()->addWidget(pu::libelleGras(QStringLiteral("Pied de ticket"), s5, 13));
    // The footer text is not read from the settings here: the field belongs to the host and keeps
    // its text and its own way of saving it across rebuilds.
    s5->contenu()->addWidget(hote.poser(QStringLiteral("_piedCtrl"), s5));
    s5->contenu()->addWidget(pu::note(
        QStringLiteral("L'en-tête (nom de la boutique) est repris automatiquement depuis la fiche boutique."), s5, 12));
    return s5;
}

// The A4/A5 invoice printer and its paper.
SectionCard* sectionFacture(HotePeripheriques& hote, QWidget* colonne) {
    const TicketPrinterConfig& c = *hote.etat().config;
    using TPC = TicketPrinterConfig;
    auto* s6 = epd::section(QStringLiteral("Imprimante secondaire (Facture A4/A5)"), icones::imprimante, colonne);
    s6->contenu()->addWidget(pu::note(QStringLiteral("Pour les clients qui ont besoin d'une facture A4/A5 pour leur "
                                                     "comptabilité, en plus du ticket de vente habituel."),
                                      s6, 12));
    // Without a listed printer the "Aucune" row is absent too, so this block leaves the stored
    // invoice printer untouched.
    if (hote.etat().imprimantes.isEmpty())
        s6->contenu()->addWidget(
            epd::boiteInfo(epd::aucuneImprimante(), s6, QStringLiteral("aucuneImprimanteFacture")));
    else {
        auto* liste = new QWidget(s6);
        liste->setObjectName(QStringLiteral("imprimantesFacture"));
        auto* vl = new QVBoxLayout(liste);
        vl->setContentsMargins(0, 0, 0, 0);
        vl->setSpacing(2);
        // An empty printer name is the stored form of "no invoice printer". This row is thus
        // selected when the setting is empty, and choosing it clears the name rather than setting
        // a separate flag.
        vl->addWidget(epd::ligneListe(
            QStringLiteral("Aucune (facture désactivée)"), {}, c.factureSecondaireImprimante.isEmpty(),
            [&hote] { hote.modifier([](TPC& x) { x.factureSecondaireImprimante.clear(); }); }, liste));
        for (const QString& n : std::as_const(hote.etat().imprimantes))
            vl->addWidget(epd::ligneListe(
                n, {}, n == c.factureSecondaireImprimante,
                [&hote, n] { hote.modifier([n](TPC& x) { x.factureSecondaireImprimante = n; }); }, liste));
        s6->contenu()->addWidget(liste);
    }
    s6->contenu()->addWidget(
        pu::libelleGras(QStringLiteral("Format du papier (indépendant du \"Format Facture\" général)"), s6, 13));
    // The paper tiles stand outside the printer test, so A4 or A5 can be chosen before a printer
    // is available.
    auto* a4 = new pui::FormatBtn(
        QStringLiteral("A4"), QStringLiteral("210 × 297 mm"), c.factureSecondaireFormat == u"A4",
        [&hote] { hote.modifier([](TPC& x) { x.factureSecondaireFormat = QStringLiteral("A4"); }); }, s6);
    a4->setObjectName(QStringLiteral("facture_A4"));
    auto* a5 = new pui::FormatBtn(
        QStringLiteral("A5"), QStringLiteral("148 × 210 mm"), c.factureSecondaireFormat == u"A5",
        [&hote] { hote.modifier([](TPC& x) { x.factureSecondaireFormat = QStringLiteral("A5"); }); }, s6);
    a5->setObjectName(QStringLiteral("facture_A5"));
    hote.suivreTuile(a4);
    hote.suivreTuile(a5);
    s6->contenu()->addWidget(epd::coteACote({a4, a5}, s6));
    return s6;
}

// Sending tickets and invoices to a PC when this post cannot print.
SectionCard* sectionReport(HotePeripheriques& hote, QWidget* colonne) {
    const TicketPrinterConfig& c = *hote.etat().config;
    using TPC = TicketPrinterConfig;
    auto* s7 = epd::section(QStringLiteral("Report de l'impression vers un PC"), epd::kOrdinateur, colonne);
    s7->contenu()->addWidget(pu::note(
        QStringLiteral("Quand ce poste n'a pas d'imprimante utilisable, les documents partent dans une file "
                       "d'attente au lieu d'être imprimés ici. Un PC doté d'une imprimante les sort ensuite depuis "
                       "Gestion de Vente → Impression (impression automatique possible). L'aperçu reste toujours "
                       "local."),
        s7, 12));
    // Tickets and invoices have separate flags, so one kind can be sent to the PC while the other
    // stays on this post.
    s7->contenu()->addWidget(epd::ligneSwitch(
        QStringLiteral("Reporter les tickets de vente"),
        QStringLiteral("Le PC l'imprime sur son imprimante ticket (même config)."), c.reporterTicketsSurPc,
        [&hote](bool v) { hote.modifier([v](TPC& x) { x.reporterTicketsSurPc = v; }); }, s7,
        QStringLiteral("reporterTickets")));
    s7->contenu()->addWidget(epd::ligneSwitch(
        QStringLiteral("Reporter les factures A4/A5"),
        QStringLiteral("Le PC l'imprime sur son imprimante document (jamais sur l'imprimante ticket)."),
        c.reporterFacturesSurPc, [&hote](bool v) { hote.modifier([v](TPC& x) { x.reporterFacturesSurPc = v; }); }, s7,
        QStringLiteral("reporterFactures")));
    return s7;
}

}  // namespace

QWidget* construireImprimante(HotePeripheriques& hote) {
    QWidget* gauche = epd::colonne();
    // The cast is unchecked: epd::colonne must return a widget whose layout is a QVBoxLayout, here
    // and for the right column.
    auto* vg = static_cast<QVBoxLayout*>(gauche->layout());

    vg->addWidget(sectionActivation(hote, gauche));
    vg->addWidget(sectionConnexion(hote, gauche));
    vg->addWidget(sectionPapier(hote, gauche));
    vg->addWidget(sectionMiseEnPage(hote, gauche));
    // The button is made without a parent, then aDroite takes it with the column. Its busy label
    // follows the host's flag, so it survives a rebuild during the test print.
    auto* ticket = new pui::BoutonAction(QStringLiteral("Ticket de test"), QStringLiteral("Impression…"),
                                         icones::imprimante, hote.etat().testImpressionEnCours,
                                         [&hote] { hote.lancer(ActionPeripherique::testerImpression); });
    ticket->setObjectName(QStringLiteral("ticketTest"));
    vg->addWidget(epd::aDroite(ticket, gauche));

    QWidget* droite = epd::colonne();
    auto* vd = static_cast<QVBoxLayout*>(droite->layout());
    vd->addWidget(sectionContenu(hote, droite));
    vd->addWidget(sectionFacture(hote, droite));
    auto* facture = new pui::BoutonAction(QStringLiteral("Facture de test"), QStringLiteral("Impression…"),
                                          icones::imprimante, hote.etat().testFactureEnCours,
                                          [&hote] { hote.lancer(ActionPeripherique::testerFacture); });
    facture->setObjectName(QStringLiteral("factureTest"));
    vd->addWidget(epd::aDroite(facture, droite));

    vd->addWidget(sectionReport(hote, droite));
    // The stretches come after the last card of each column, so spare height gathers at the bottom
    // and the cards keep their natural size.
    vg->addStretch(1);
    vd->addStretch(1);
    // Nothing here gives the result a parent, so the caller must place it in one or delete it.
    return new DeuxColonnes(gauche, droite, 700, nullptr, 640);
}

}  // namespace pagesperipheriques

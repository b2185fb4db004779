/*
 * Lays out the customer documents as PDF bytes: the customer list, the credits and balances in
 * favour, the movements of one customer, and the performance ranking. Each builder fills a table
 * row by row, surrounds it with the shop's heading, a title line and the totals, and passes the
 * blocks in printing order to one shared generator. The page format and the a4 flag arrive
 * separately and must agree: the first sets the page, the second chooses font sizes and column
 * widths. Nothing is kept between calls. The remaining functions choose page formats and compose
 * document names.
 */
#include "screens/shared/documents_clients.h"

#include "core/utils/formatters.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

namespace documentsclients {

// An unknown type is printed as stored rather than hidden.
QString libelleType(const QString& t) {
    if (t == u"ordinaire") return QStringLiteral("Ordinaire");
    if (t == u"standard") return QStringLiteral("Standard");
    return t;
}

// Only the exact text "A5" selects the small format; any other setting, empty included, means A4.
bool estA5(const ConfigCave& config) { return config.formatFacture == u"A5"; }

pdf::FormatPage formatPortrait(const ConfigCave& config, double marge) {
    return (estA5(config) ? pdf::FormatPage::a5(pdf::Orientation::Portrait)
                          : pdf::FormatPage::a4(pdf::Orientation::Portrait))
        .avecMarges(marge);
}

// The ranking has nine columns, so A5 is turned to landscape to give them its longer side, while
// A4 stays portrait.
pdf::FormatPage formatPerformance(const ConfigCave& config) {
    return (estA5(config) ? pdf::FormatPage::a5(pdf::Orientation::Paysage)
                          : pdf::FormatPage::a4(pdf::Orientation::Portrait))
        .avecMarges(22);
}

// Replaces slashes, backslashes and control characters one for one, so "Bar A/B" becomes "Bar
// A_B". Spaces and accents are kept.
QString nomFichierSur(const QString& nom) {
    QString r = nom;
    for (QChar& c : r)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) c = u'_';
    return r;
}

QString nomDocumentMouvements(const QString& nomClient, const QDate& du, const QDate& au) {
    // Hyphens keep the dates usable in a file name, where a slash would separate folders.
    const QString f = QStringLiteral("dd-MM-yyyy");
    // The three values go through a single arg() call, which replaces all places in one pass: a
    // "%2" inside a customer's name is not taken for a place to fill. Only spaces are changed in
    // the name, so "Bar Central" gives "Mouvements_Bar_Central_" followed by the two dates.
    return QStringLiteral("Mouvements_%1_%2_%3")
        .arg(QString(nomClient).replace(QLatin1Char(' '), QLatin1Char('_')), du.toString(f), au.toString(f));
}

QString nomDocumentPerformance(const QDate& du, const QDate& au) {
    const QString f = QStringLiteral("dd-MM-yyyy");
    return QStringLiteral("PerformanceClients_%1_%2").arg(du.toString(f), au.toString(f));
}

namespace {

const QColor kGrisEntete = QColor::fromRgbF(0.878f, 0.878f, 0.878f);
const QColor kGrisTotal = QColor::fromRgbF(0.933f, 0.933f, 0.933f);
const QColor kVertEntete(189, 215, 199);

pdf::Style style(double taille, bool gras = false, pdf::Alignement a = pdf::Alignement::Gauche) {
    pdf::Style s;
    s.taille = taille;
    s.gras = gras;
    s.alignement = a;
    return s;
}

// The shop's centred block: name in capitals, invoice header, address - town, telephones, rule.
pdf::Bloc _pdfEntete(const ConfigCave& c, double tailleNom, double tailleLignes) {
    const pdf::Style ligne = style(tailleLignes, false, pdf::Alignement::Centre);
    // Each optional part below brings its own space before it, so an empty setting leaves no gap
    // in the heading.
    QList<pdf::Bloc> b{pdf::texte(c.nom.toUpper(), style(tailleNom, true, pdf::Alignement::Centre))};
    if (!c.enteteFacture.isEmpty()) b << pdf::espace(4) << pdf::texte(c.enteteFacture, ligne);
    // The town is printed only behind an address; without an address the whole line is left out.
    if (!c.adresse.isEmpty())
        b << pdf::espace(3)
          << pdf::texte(c.ville.isEmpty() ? c.adresse : c.adresse + QStringLiteral(" - ") + c.ville, ligne);
    // One number prints alone, two are joined by a hyphen, and none drops the line.
    QStringList tels;
    for (const QString& t : {c.telephone, c.mobile1})
        if (!t.isEmpty()) tels << t;
    if (!tels.isEmpty()) b << pdf::espace(3) << pdf::texte(tels.join(QStringLiteral(" - ")), ligne);
    b << pdf::espace(6) << pdf::filet(1.5);
    return pdf::colonne(b);
}

// A line with a text at the left and one at the right.
pdf::Bloc gaucheDroite(pdf::Bloc gauche, pdf::Bloc droite) {
    // The right text takes its natural width and the left one the rest, which pushes the right
    // text to the edge. Aligning at the bottom keeps texts of different sizes on a common lower
    // edge.
    return pdf::ligne({{std::move(gauche), pdf::Largeur::part()}, {std::move(droite), pdf::Largeur::naturelle()}},
                      {.espacement = 8, .vertical = pdf::AlignementVertical::Bas});
}

// Takes the regular font before the bold one, unlike most builders below, which receive the bold
// one first. The title given here belongs to the document; the heading seen on the page is one of
// the blocks.
QByteArray generer(const pdf::FormatPage& format, const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras,
                   const QString& titre, const QList<pdf::Bloc>& blocs) {
    pdf::Document doc(format, pdf::Theme{regulier, gras});
    doc.definirTitre(titre);
    for (const pdf::Bloc& b : blocs) doc.ajouter(b);
    return doc.generer();
}

// Common look of the tables: only the text size, the cell margins and the header colour vary from
// one document to another.
pdf::StyleTableau styleTableau(double taille, QMarginsF marge, QColor fondEntete) {
    pdf::StyleTableau s;
    s.corps = style(taille);
    s.entete = style(taille, true);
    s.fondEntete = fondEntete;
    s.trait = 0.5;
    s.marge = marge;
    s.repeterEntete = false;
    return s;
}

pdf::Cellule cellule(const QString& texte, const pdf::Style& s) { return pdf::Cellule(texte, s); }

// A cell given its own style (bold, size) keeps its column's alignment.
QList<pdf::Cellule> alignees(QList<pdf::Cellule> cellules, const QList<pdf::ColonneTableau>& colonnes) {
    // Cells and columns are paired by position, up to the end of the shorter list, so cells must
    // be given in column order. A cell that already has an alignment keeps it.
    for (qsizetype i = 0; i < cellules.size() && i < colonnes.size(); ++i)
        if (!cellules[i].alignement) cellules[i].alignement = colonnes[i].alignement;
    return cellules;
}

}  // namespace

QByteArray _construireListePdf(const QList<Client>& lignes, const ConfigCave& config, const pdf::PolicePtr& gras,
                               const pdf::PolicePtr& regulier, const pdf::FormatPage& format, bool a4,
                               const Horloge& horloge) {
    const double cellules = a4 ? 8.5 : 7.5;
    using pdf::Alignement;
    // Each column gives a share, a fixed width and an alignment. The customer column alone has a
    // share and takes what the others leave: they use 322 on A4 and 265 on A5. The header and the
    // rows below must follow this same order.
    const QList<pdf::ColonneTableau> colonnes{{1, 0, Alignement::Gauche},
                                              {0, a4 ? 90.0 : 75.0, Alignement::Centre},
                                              {0, a4 ? 75.0 : 62.0, Alignement::Centre},
                                              {0, a4 ? 72.0 : 58.0, Alignement::Droite},
                                              {0, a4 ? 85.0 : 70.0, Alignement::Centre}};
    auto t = std::make_shared<pdf::Tableau>(colonnes, styleTableau(cellules, QMarginsF(3, 3, 3, 3), kGrisEntete));
    t->entete({"Client", "Adresse", "Contact", QStringLiteral("Créance"), "Type"});
    const pdf::Style normal = style(cellules);
    const pdf::Style gr = style(cellules, true);
    Montant total;
    for (const Client& c : lignes) {
        // The sum is signed, so a balance in the customer's favour lowers it: 5000 and -2000 give
        // 3000. The credit document keeps the two sides apart instead.
        total += c.solde;
        // The name is bold in each row, the balance only when it is not zero, which makes the open
        // accounts stand out.
        t->ligne(alignees({cellule(c.nomComplet(), gr), cellule(c.adresse, normal),
                           cellule(formatTelephoneAffichage(c.telephone), normal),
                           cellule(texteMontant(c.solde, StyleMontant::document), c.solde.estNul() ? normal : gr),
                           cellule(libelleType(c.typeClient), normal)},
                          colonnes));
    }
    // Added after the loop because the total is complete only then. Its cells are plain strings:
    // the row options bring the grey background and the bold style. The empty strings hold the
    // places of the columns without a total.
    t->ligne({QStringLiteral("TOTAUX"), QString(), QString(), texteMontant(total, StyleMontant::document), QString()},
             {.fond = kGrisTotal, .style = gr});
    const double secondaire = a4 ? 10 : 8.5;
    // The printed day comes from the clock passed in, not from the system, so a caller with a
    // fixed clock gets a fixed date.
    return generer(
        format, regulier, gras, QStringLiteral("Liste des clients"),
        {_pdfEntete(config, a4 ? 16 : 13, secondaire), pdf::espace(5),
         gaucheDroite(pdf::texte(QStringLiteral("LISTE DES CLIENTS"), style(secondaire, true)),
                      pdf::texte(QStringLiteral("Le ") + Formatters::date(horloge.aujourdhui()), style(secondaire))),
         pdf::espace(8), t, pdf::espace(6),
         pdf::texte(QStringLiteral("%1 client(s)").arg(lignes.size()), style(a4 ? 8.5 : 7))});
}

// Goes through the customers once to select the rows and split the totals, then builds the table
// from the selection alone.
QByteArray _construireCreditPdf(const QList<Client>& tous, const ConfigCave& config, const pdf::PolicePtr& gras,
                                const pdf::PolicePtr& regulier, const pdf::FormatPage& format, bool a4,
                                const Horloge& horloge) {
    QList<Client> lignes;
    Montant du, avoir;
    for (const Client& c : tous) {
        // Settled accounts are left out of the table and of the count printed under it.
        if (c.solde.estNul()) continue;
        lignes << c;
        // A negative balance is in the customer's favour and is added without its sign. Balances
        // of 5000, 0 and -2000 give two rows, 5000 due and 2000 in favour.
        if (c.solde.estNegatif())
            avoir += c.solde.abs();
        else
            du += c.solde;
    }
    const double cellules = a4 ? 9.5 : 8;
    using pdf::Alignement;
    // The customer column takes what the three fixed ones leave; they use 250 on A4 and 205 on A5.
    const QList<pdf::ColonneTableau> colonnes{{1, 0, Alignement::Gauche},
                                              {0, a4 ? 90.0 : 75.0, Alignement::Centre},
                                              {0, a4 ? 80.0 : 65.0, Alignement::Centre},
                                              {0, a4 ? 80.0 : 65.0, Alignement::Droite}};
    auto t = std::make_shared<pdf::Tableau>(colonnes, styleTableau(cellules, QMarginsF(4, 3, 4, 3), kGrisEntete));
    t->entete({"Client", "Contact", "Type", "Solde"});
    const pdf::Style normal = style(cellules);
    const pdf::Style gr = style(cellules, true);
    // The balance is passed with its sign here, since one column serves both debts and balances in
    // favour.
    for (const Client& c : lignes)
        t->ligne(alignees(
            {cellule(c.nomComplet(), gr), cellule(c.telephone, normal), cellule(libelleType(c.typeClient), normal),
             cellule(texteMontant(c.solde, StyleMontant::document), gr)},
            colonnes));
    const double secondaire = a4 ? 11 : 9;
    const pdf::Style totaux = style(a4 ? 10 : 8.5, true, pdf::Alignement::Droite);
    QList<pdf::Bloc> blocs{
        _pdfEntete(config, a4 ? 18 : 14, secondaire),
        pdf::espace(5),
        gaucheDroite(pdf::texte(QStringLiteral("ÉTAT DES CRÉDITS ET AVOIRS CLIENTS"), style(secondaire, true)),
                     pdf::texte(QStringLiteral("Le ") + Formatters::date(horloge.aujourdhui()), style(secondaire))),
        pdf::espace(8),
        t,
        pdf::espace(8),
        gaucheDroite(
            pdf::texte(QStringLiteral("%1 client(s)").arg(lignes.size()), style(a4 ? 9 : 7.5)),
            pdf::texte(QStringLiteral("Total dû : %1 FCFA").arg(texteMontant(du, StyleMontant::document)), totaux))};
    // The total in favour appears only when there is one, whereas the total due is printed even at
    // zero.
    if (avoir > Montant())
        blocs << pdf::espace(3)
              << pdf::texte(QStringLiteral("Total avoir : %1 FCFA").arg(texteMontant(avoir, StyleMontant::document)),
                            totaux);
    return generer(format, regulier, gras, QStringLiteral("Créance & Avoir"), blocs);
}

// Takes the regular font before the bold one, the reverse of the other builders here. Both have
// the same type, so a swapped call compiles and prints the weights the wrong way round.
QByteArray _construireMouvementsPdf(const DonneesMouvements& d, const ConfigCave& config,
                                    const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras,
                                    const pdf::FormatPage& format, bool a4) {
    using pdf::Alignement;
    const double cellules = a4 ? 9.5 : 8;
    // One width for the type, debit and claim columns, so they change together.
    const double montant = a4 ? 62 : 52;
    // The description is the only column with a share, so long texts get all the width the others
    // leave: these use 291 on A4 and 244 on A5.
    const QList<pdf::ColonneTableau> colonnes{{0, a4 ? 105.0 : 88.0, Alignement::Centre},
                                              {0, montant, Alignement::Centre},
                                              {2, 0, Alignement::Gauche},
                                              {0, montant, Alignement::Droite},
                                              {0, montant, Alignement::Droite}};
    auto t = std::make_shared<pdf::Tableau>(colonnes, styleTableau(cellules, QMarginsF(4, 3, 4, 3), kGrisEntete));
    t->entete({"Date", "Type", "Description", QStringLiteral("Débit"), QStringLiteral("Créance")});
    const pdf::Style normal = style(cellules);
    const pdf::Style gr = style(cellules, true);
    for (const MouvementClient& m : d.mouvements) {
        // Starts from the stored type, so a type outside the three below is still printed, as it
        // stands.
        QString type = m.type;
        if (type == u"vente")
            type = QStringLiteral("Vente");
        else if (type == u"versement")
            type = QStringLiteral("Versement");
        else if (type == u"retour")
            type = QStringLiteral("Retour");
        // The two amounts are blanked by different tests: the debit shows only above zero, the
        // claim whenever it is not zero, so a negative claim is printed.
        t->ligne(
            alignees({cellule(m.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), normal), cellule(type, normal),
                      cellule(m.description, normal),
                      cellule(m.debit > Montant() ? texteMontant(m.debit, StyleMontant::document) : QString(), gr),
                      cellule(m.creance.estNul() ? QString() : texteMontant(m.creance, StyleMontant::document), gr)},
                     colonnes));
    }
    const double secondaire = a4 ? 11 : 9;
    const double periode = a4 ? 10 : 8;
    const pdf::Style totaux = style(a4 ? 10 : 8.5, true, pdf::Alignement::Droite);
    // The customer line is built case by case because the telephone is optional. The label and the
    // name are separate cases since only the name is bold.
    QString client = QStringLiteral("Client : ");
    QList<pdf::Case> ligneClient{{pdf::texte(client, style(periode)), pdf::Largeur::naturelle()},
                                 {pdf::texte(d.client.nom, style(periode, true)), pdf::Largeur::naturelle()}};
    // The leading spaces of the text make the gap after the name, as the row is laid out without a
    // spacing option.
    if (!d.client.telephone.isEmpty())
        ligneClient << pdf::Case{pdf::texte(QStringLiteral("   Tél. : ") + d.client.telephone, style(periode)),
                                 pdf::Largeur::naturelle()};
    // The empty case takes all the free width and pushes the balance to the right edge. That
    // balance is the one on the customer's record, not a result of the movements listed.
    ligneClient
        << pdf::Case{pdf::espace(0), pdf::Largeur::part()}
        << pdf::Case{
               pdf::texte(QStringLiteral("Ardoise : %1 FCFA").arg(texteMontant(d.client.solde, StyleMontant::document)),
                          style(periode, true, pdf::Alignement::Droite)),
               pdf::Largeur::naturelle()};
    // Both totals come ready in the data and are not added up from the rows, so whoever fills the
    // data must keep them in line with the movements.
    return generer(
        format, regulier, gras, QStringLiteral("Historique des mouvements"),
        {_pdfEntete(config, a4 ? 18 : 14, secondaire), pdf::espace(5),
         gaucheDroite(pdf::texte(QStringLiteral("HISTORIQUE DES MOUVEMENTS"), style(secondaire, true)),
                      pdf::texte(QStringLiteral("Du %1 au %2").arg(Formatters::date(d.du), Formatters::date(d.au)),
                                 style(periode))),
         pdf::espace(4), pdf::ligne(ligneClient, {.vertical = pdf::AlignementVertical::Bas}), pdf::espace(8), t,
         pdf::espace(8),
         gaucheDroite(
             pdf::texte(QStringLiteral("%1 mouvement(s)").arg(d.mouvements.size()), style(a4 ? 9 : 7.5)),
             pdf::texte(QStringLiteral("Total Débit : %1 FCFA").arg(texteMontant(d.totalDebit, StyleMontant::document)),
                        totaux)),
         pdf::espace(3),
         pdf::texte(QStringLiteral("Total Créance : %1 FCFA").arg(texteMontant(d.totalCreance, StyleMontant::document)),
                    totaux)});
}

QByteArray _construirePerformancePdf(const DonneesPerformance& d, const ConfigCave& config, const pdf::PolicePtr& gras,
                                     const pdf::PolicePtr& regulier, const pdf::FormatPage& format, bool a4) {
    using pdf::Alignement;
    const double cellules = a4 ? 9.5 : 8;
    // A width of 0 marks the customer column, which shares out the remaining width. The fixed
    // columns add up to 479 on A4 and 354 on A5. Both lists need nine entries, one for each header
    // and cell below.
    const QList<double> l =
        a4 ? QList<double>{32, 0, 64, 48, 70, 70, 65, 65, 65} : QList<double>{26, 0, 52, 38, 58, 58, 54, 54, 54};
    QList<pdf::ColonneTableau> colonnes;
    for (int i = 0; i < l.size(); ++i) {
        // Gives centre for the rank, left for the customer, centre for columns 2 and 3 (telephone,
        // sales) and right for the amounts from column 4 on.
        const Alignement a = i == 1 ? Alignement::Gauche : (i <= 3 ? Alignement::Centre : Alignement::Droite);
        // Turns the 0 mark into a share of 1 and leaves the other columns at their fixed width.
        // The exact comparison holds because the 0 is a literal in the list.
        colonnes << pdf::ColonneTableau{l[i] == 0 ? 1.0 : 0.0, l[i], a};
    }
    auto t = std::make_shared<pdf::Tableau>(colonnes, styleTableau(cellules, QMarginsF(3, 3, 3, 3), kVertEntete));
    t->entete({"Rang", "Client", QStringLiteral("Téléphone"), "Ventes", "Total achats", QStringLiteral("Payé"),
               QStringLiteral("Reste période"), "Solde actuel", "Panier moyen"});
    const pdf::Style normal = style(cellules);
    const pdf::Style gr = style(cellules, true);
    // Rows keep the order of the data, and the rank printed is the stored one, not a count made
    // here. Sorting must therefore be done before the call.
    for (const PerformanceClient& p : d.rangs)
        t->ligne(alignees({cellule(QString::number(p.rang), normal), cellule(p.nom, gr), cellule(p.telephone, normal),
                           cellule(QString::number(p.nbVentes), normal),
                           cellule(texteMontant(p.montantTotal, StyleMontant::document), gr),
                           cellule(texteMontant(p.montantPaye, StyleMontant::document), normal),
                           cellule(texteMontant(p.reste(), StyleMontant::document), normal),
                           cellule(texteMontant(p.solde, StyleMontant::document), normal),
                           cellule(texteMontant(p.panierMoyen, StyleMontant::document), normal)},
                          colonnes));
    const double secondaire = a4 ? 11 : 9;
    const pdf::Style totaux = style(a4 ? 10 : 8.5, true, pdf::Alignement::Droite);
    // Makes one total case from its label. The labels are plain UTF-8 literals, one of them
    // accented, hence fromUtf8(). The reference capture is fine because the lambda is used only
    // inside this function.
    auto total = [&](const char* libelle, const Montant& m) {
        return pdf::Case{
            pdf::texte(QString::fromUtf8(libelle) + texteMontant(m, StyleMontant::document) + QStringLiteral(" FCFA"),
                       totaux),
            pdf::Largeur::naturelle()};
    };
    // The count takes the free width and so moves the three totals to the right, 20 apart. They
    // come from the data, like the ranks, and are not summed from the rows.
    return generer(
        format, regulier, gras, QStringLiteral("Performance des clients"),
        {_pdfEntete(config, a4 ? 18 : 14, secondaire), pdf::espace(5),
         gaucheDroite(pdf::texte(QStringLiteral("PERFORMANCE DES CLIENTS"), style(secondaire, true)),
                      pdf::texte(QStringLiteral("Du %1 au %2").arg(Formatters::date(d.du), Formatters::date(d.au)),
                                 style(a4 ? 10 : 8))),
         pdf::espace(8), t, pdf::espace(8),
         pdf::ligne({{pdf::texte(QStringLiteral("%1 client(s)").arg(d.rangs.size()), style(a4 ? 9 : 7.5)),
                      pdf::Largeur::part()},
                     total("Total : ", d.totalGeneral),
                     total("Payé : ", d.totalPaye),
                     total("Reste : ", d.totalReste)},
                    {.espacement = 20, .vertical = pdf::AlignementVertical::Bas})});
}

}  // namespace documentsclients

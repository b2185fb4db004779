/*
 * Lays out a supplier order as a PDF, from the shop block down to the legal notice. Two choices
 * made once in generer steer the rest: the A5 or A4 set of sizes, and whether the order is priced,
 * which picks the wording and the table's columns. The helpers in bonpdf only build blocks from
 * what they are given and share no state. Blocks follow one another in the order they are added,
 * so the sequence of ajouter calls is the layout of the page.
 */
#include "services/fournisseurs/bon_commande_pdf.h"

#include "core/utils/formatters.h"
#include "core/utils/logo_document.h"
#include "core/utils/police_pdf.h"
#include "models/fournisseur.h"
#include "models/parametres.h"
#include "models/stock.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

using pdf::Alignement;

namespace bonpdf {

// Text sizes and the logo's size first, then the widths of the table's columns. kA4 and kA5 fill
// the members by position, so a member added or moved here must be added or moved in both lists.
struct Tailles {
    double nom, entete, titre, texte, petit, logo;
    double unite, qte, prix, montant;           // priced order
    double uniteA, qteCommandee, qteApprouvee;  // approval form
};
// The widths given here must leave room for the product name, which takes the rest of the row: on
// A4 the priced columns use 70 + 70 + 90 + 95 = 325, and 365 once crates widen two of them by 20.
constexpr Tailles kA4{20, 12, 13, 11, 10, 50, 70, 70, 90, 95, 115, 95, 78};
constexpr Tailles kA5{16, 10, 11, 9, 8, 36, 55, 55, 70, 75, 90, 65, 54};

// A column of one caption, a 2-point gap and its value.
pdf::Bloc champ(const QString& libelle, const QString& valeur, const pdf::Style& s, const pdf::Style& sValeur) {
    return pdf::colonne({pdf::texte(libelle, s), pdf::espace(2), pdf::texte(valeur, sValeur)});
}

// The gap of 32 above the rule is the room left to sign and stamp by hand.
pdf::Bloc signature(const QString& titre, const QString& nom, const pdf::Style& s, const pdf::Style& petit) {
    return pdf::colonne({pdf::texte(titre, s), pdf::espace(4), pdf::texte(nom, s.enGras()), pdf::espace(32),
                         pdf::filet(0.5), pdf::espace(4), pdf::texte(QStringLiteral("Signature et cachet"), petit)});
}

// Shop block, the logo at its left.
void ajouterBoutique(pdf::Document& doc, const ConfigCave& b, const Tailles& t) {
    const pdf::Style base{};
    QList<pdf::Bloc> entete;
    const pdf::Style sEntete = base.deTaille(t.entete).aligne(Alignement::Centre);
    entete << pdf::texte(b.nom.toUpper(), base.deTaille(t.nom).enGras().aligne(Alignement::Centre));
    // An optional part brings its own gap with it, so an empty setting leaves no blank band in the
    // block.
    if (!b.enteteFacture.isEmpty()) entete << pdf::espace(4) << pdf::texte(b.enteteFacture, sEntete);
    // The town prints only behind an address; a town without an address is left out.
    if (!b.adresse.isEmpty())
        entete << pdf::espace(3)
               << pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, sEntete);
    // Joining a list puts the dash only between two numbers, so one number alone prints without a
    // stray separator.
    QStringList tels;
    if (!b.telephone.isEmpty()) tels << b.telephone;
    if (!b.mobile1.isEmpty()) tels << b.mobile1;
    if (!tels.isEmpty()) entete << pdf::espace(3) << pdf::texte(tels.join(QStringLiteral(" - ")), sEntete);
    std::optional<QImage> logo;
    // A logo that is switched off or cannot be read leaves `logo` empty, and the shop block then
    // takes the full width instead of failing the document.
    if (b.logoSurPdf) logo = BonCommandePdf::_chargerLogo(b.logoData, b.logoUrl);
    if (logo)
        doc.ajouter(pdf::ligne({{pdf::image(*logo, t.logo), pdf::Largeur::naturelle()},
                                {pdf::espace(10), pdf::Largeur::fixe(10)},
                                {pdf::colonne(entete), pdf::Largeur::part()}},
                               {.vertical = pdf::AlignementVertical::Milieu}));
    else
        doc.ajouter(pdf::colonne(entete));
    doc.ajouter({pdf::espace(6), pdf::filet(1.5)});
}

// The lines, priced or to approve, and their totals.
std::shared_ptr<pdf::Tableau> tableau(const StockAppro& a, const Tailles& t, bool a5, bool prixe,
                                      const pdf::Style& sTexte, const pdf::Style& sGras) {
    pdf::StyleTableau st;
    st.corps = sTexte;
    st.entete = sGras;
    st.fondEntete = QColor(224, 224, 224);
    st.trait = 0.5;
    st.marge = QMarginsF(4, 4, 4, 4);
    // A line of a product sold by the crate counts crates at the crate's price: its packaging and the
    // units it makes are written beside it, in wider columns.
    bool casiers = false;
    // One crate line is enough to switch the headings, the widths and the total of the whole
    // table.
    for (const StockApproLigne& l : a.lignes) casiers = casiers || conditionnement::enCasiers(l.parCasier);
    // Added to the packaging and quantity columns alike: in a priced A5 table both go from 55 to
    // 70.
    const double elargi = casiers ? (a5 ? 15 : 20) : 0;
    // The name column has a share and no fixed width, the others a fixed width and no share, so it
    // absorbs whatever the widening takes.
    QList<pdf::ColonneTableau> colonnes{{1, 0, Alignement::Gauche}};
    if (prixe)
        colonnes << pdf::ColonneTableau{0, t.unite + elargi, Alignement::Centre}
                 << pdf::ColonneTableau{0, t.qte + elargi, Alignement::Centre}
                 << pdf::ColonneTableau{0, t.prix, Alignement::Droite}
                 << pdf::ColonneTableau{0, t.montant, Alignement::Droite};
    else
        colonnes << pdf::ColonneTableau{0, t.uniteA + elargi, Alignement::Centre}
                 << pdf::ColonneTableau{0, t.qteCommandee + elargi, Alignement::Centre}
                 << pdf::ColonneTableau{0, t.qteApprouvee, Alignement::Centre};
    auto table = std::make_shared<pdf::Tableau>(colonnes, st);
    const QString enteteCond = casiers ? QStringLiteral("Colisage") : QStringLiteral("Unité");
    if (prixe)
        table->entete({QStringLiteral("Désignation"), enteteCond, QStringLiteral("Qté"),
                       casiers ? QStringLiteral("Prix") : QStringLiteral("Prix unit."), QStringLiteral("Montant")});
    else
        table->entete({QStringLiteral("Désignation"), enteteCond, QStringLiteral("Qté commandée"),
                       QStringLiteral("Qté approuvée")});
    // Both sums are kept because the choice between them depends on the whole table: 3 crates at a
    // factor of 24 and 5 pieces at a factor of 1 give 8 in totalQte and 77 in totalUnites.
    Quantite totalQte, totalUnites;
    for (const StockApproLigne& l : a.lignes) {
        totalQte += l.quantite;
        totalUnites += l.quantite * conditionnement::facteur(l.parCasier);
        const bool enCasiers = conditionnement::enCasiers(l.parCasier);
        const QString cond =
            enCasiers ? QStringLiteral("Casier de ") + conditionnement::nombre(l.parCasier) : l.produitUnite;
        // The quantity is in crates for a crate line, with the units after it: 3 crates of 24
        // print as "3 = 72 u.".
        QString q = BonCommandePdf::_nfQ(l.quantite.enDouble());
        if (enCasiers)
            q += QStringLiteral(" = ") + BonCommandePdf::_nfQ((l.quantite * l.parCasier).enDouble()) +
                 QStringLiteral(" u.");
        // The price goes with the quantity as ordered, so a crate line multiplies crates by the
        // price of a crate. On the approval form the last cell stays blank for the supplier to
        // write in.
        if (prixe)
            table->ligne({l.produitNom, cond, q, texteMontant(l.prixUnitaire, StyleMontant::document),
                          texteMontant(l.prixUnitaire * l.quantite, StyleMontant::document)});
        else
            table->ligne({l.produitNom, cond, q, QString()});
    }
    const qsizetype n = a.lignes.size();
    // French keeps the singular for 0 and 1, hence the plural from 2 on.
    const QString compte =
        QStringLiteral("TOTAUX  (%1 article%2)").arg(n).arg(n >= 2 ? QStringLiteral("s") : QString());
    // Crates and units do not add up: with crates the total counts the units.
    const QString qteTotale = casiers ? BonCommandePdf::_nfQ(totalUnites.enDouble()) + QStringLiteral(" u.")
                                      : BonCommandePdf::_nfQ(totalQte.enDouble());
    pdf::OptionsLigneTableau totaux;
    totaux.fond = QColor(238, 238, 238);
    totaux.style = sGras;
    // The total printed is the one the order carries, not a sum of the amounts above, so the two
    // agree only if the caller passes an order whose total matches its lines.
    if (prixe)
        table->ligne({compte, QString(), qteTotale, QString(), texteMontant(a.montantTotal, StyleMontant::document)},
                     totaux);
    else
        table->ligne({compte, QString(), qteTotale, QString()}, totaux);
    return table;
}

}  // namespace bonpdf

QString BonCommandePdf::_nfQ(double quantite) { return texteQuantite(Quantite::depuisDouble(quantite)); }

std::optional<QImage> BonCommandePdf::_chargerLogo(const QString& logoData, const QString& logoUrl) {
    return chargerLogo(logoData, logoUrl, QStringLiteral("bon_commande_pdf"));
}

QByteArray BonCommandePdf::generer(const StockAppro& a, const ConfigCave& b) {
    const bool a5 = b.formatFacture == u"A5";
    // The total alone decides: an order whose lines have prices but whose total is 0 prints as the
    // approval form, without prices.
    const bool prixe = a.montantTotal > Montant();
    const bonpdf::Tailles& t = a5 ? bonpdf::kA5 : bonpdf::kA4;
    const pdf::FormatPage format =
        a5 ? pdf::FormatPage::a5(pdf::Orientation::Portrait, 20) : pdf::FormatPage::a4(pdf::Orientation::Portrait, 20);
    pdf::Document doc(format, pdf::Theme{loadPdfFont(), loadPdfFont({.bold = true})});
    const QString numero = numeroBonCommande(a.id);
    doc.definirTitre(numero);

    const pdf::Style base{};
    const pdf::Style sTexte = base.deTaille(t.texte);
    const pdf::Style sGras = sTexte.enGras();
    const pdf::Style sPetit = base.deTaille(t.petit);

    bonpdf::ajouterBoutique(doc, b, t);

    // Title, number and date.
    const QDate jour = a.date.date();
    doc.ajouter(pdf::espace(6));
    doc.ajouter(pdf::ligne(
        {{pdf::texte(prixe ? QStringLiteral("COMMANDE") : QStringLiteral("BON DE COMMANDE"),
                     base.deTaille(t.titre).enGras()),
          pdf::Largeur::part()},
         {pdf::texte(
              jour.isValid() ? numero + QStringLiteral("  —  ") + jour.toString(QStringLiteral("dd/MM/yyyy")) : numero,
              base.deTaille(t.entete)),
          pdf::Largeur::naturelle()}},
        {.vertical = pdf::AlignementVertical::Milieu}));

    // Parties.
    doc.ajouter(pdf::espace(8));
    // The supplier takes the whole width when there are no notes; otherwise the two blocks share
    // the row.
    QList<pdf::Case> parties{
        {bonpdf::champ(QStringLiteral("Fournisseur :"),
                       a.fournisseurNom.isEmpty() ? QStringLiteral("Sans fournisseur") : a.fournisseurNom, sTexte,
                       sGras),
         pdf::Largeur::part()}};
    if (!a.notes.isEmpty())
        parties.append({bonpdf::champ(QStringLiteral("Notes :"), a.notes, sTexte, sTexte), pdf::Largeur::part()});
    doc.ajouter(pdf::ligne(parties));

    // The table.
    doc.ajouter(pdf::espace(10));
    doc.ajouter(pdf::Bloc(bonpdf::tableau(a, t, a5, prixe, sTexte, sGras)));

    // Signatures.
    doc.ajouter(pdf::espace(28));
    doc.ajouter(pdf::ligne(
        {{bonpdf::signature(QStringLiteral("Émis par"), b.nom, sTexte, sPetit), pdf::Largeur::part()},
         {pdf::espace(40), pdf::Largeur::fixe(40)},
         {bonpdf::signature(
              prixe ? QStringLiteral("Reçu par le fournisseur") : QStringLiteral("Approuvé par le fournisseur"),
              a.fournisseurNom.isEmpty() ? QStringLiteral("—") : a.fournisseurNom, sTexte, sPetit),
          pdf::Largeur::part()}}));

    // The rule and its gaps belong to the notice, so without one the page ends at the signatures.
    if (!b.mentionsLegales.isEmpty()) {
        doc.ajouter({pdf::espace(16), pdf::filet(0.5), pdf::espace(4)});
        doc.ajouter(pdf::texte(b.mentionsLegales, sPetit.aligne(Alignement::Centre)));
    }
    return doc.generer();
}

/*
 * Lays out a sale's invoice on A4 or A5 and returns it as PDF bytes. The paper choice picks one
 * set of sizes, from which the text styles are derived; both are handed to the functions that
 * build each part. Blocks go into the document from top to bottom: heading, identification, line
 * table, a flexible space, then totals and signature. The finished bytes pass through
 * ticketpdf::pageExacte to get the format's exact dimensions.
 */
#include "services/vente/recu_vente_pdf.h"

#include "core/utils/formatters.h"
#include "core/utils/logo_document.h"
#include "core/utils/police_pdf.h"
#include "models/recu_vente_data.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"
#include "services/commun/ticket_pdf_commun.h"

#include <algorithm>
#include <cmath>

using pdf::Alignement;

namespace facturepdf {

// The sizes that follow the paper.
struct TaillesFacture {
    // The two constants below fill these fields by position, so a field added or moved here must
    // be added or moved there too.
    double nom, entete, libelle, texte, valeurNet, logo, espaceBloc, espaceRangs, espaceTotaux;
};
constexpr TaillesFacture kA4{20, 13, 11, 12, 14, 50, 8, 8, 7};
constexpr TaillesFacture kA5{16, 11, 9, 10, 11, 36, 6, 5, 5};

// The decimals are a constant suffix and do not come from the amount; only Formatters::nombre
// decides what stands before them.
QString montantLigne(const Montant& m) { return Formatters::nombre(m) + QStringLiteral(",00"); }

// Both texts keep their natural width and the row is pushed right. Aligning at the bottom keeps a
// label level with a value set in a larger size, as for the net amount.
pdf::Bloc totalLigne(const QString& libelle, const pdf::Style& sl, const QString& valeur, const pdf::Style& sv) {
    return pdf::ligne({{pdf::texte(libelle, sl), pdf::Largeur::naturelle()},
                       {pdf::espace(6), pdf::Largeur::fixe(6)},
                       {pdf::texte(valeur, sv), pdf::Largeur::naturelle()}},
                      {.alignement = Alignement::Droite, .vertical = pdf::AlignementVertical::Bas});
}

// The invoice's text styles, at the paper's sizes.
struct StylesFacture {
    // base keeps the default size and is the one to derive special sizes from; the other three are
    // already sized for the paper. genererRecuPdf fills them by position.
    pdf::Style base, texte, gras, libelle;
};

// Header: the centred column, with the logo at its left when the shop prints it on invoices.
void ajouterEntete(pdf::Document& doc, const RecuVenteData& v, const TaillesFacture& t, const StylesFacture& s) {
    const ConfigCave& b = v.config;
    const pdf::Style& base = s.base;
    QList<pdf::Bloc> entete;
    entete << pdf::texte(b.nom.toUpper(), base.deTaille(t.nom).enGras().aligne(Alignement::Centre));
    const pdf::Style sEntete = base.deTaille(t.entete).aligne(Alignement::Centre);
    if (!b.enteteFacture.isEmpty()) entete << pdf::texte(b.enteteFacture, sEntete);
    if (!b.adresse.isEmpty())
        entete << pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, sEntete);
    // The invoice shows at most two numbers, telephone and mobile1, whereas the ticket heading
    // picks from four.
    QStringList tels;
    if (!b.telephone.isEmpty()) tels << b.telephone;
    if (!b.mobile1.isEmpty()) tels << b.mobile1;
    if (!tels.isEmpty()) entete << pdf::texte(tels.join(QStringLiteral(" - ")), sEntete);
    std::optional<QImage> logo;
    // The logo stays empty when the setting is off or when nothing could be loaded; in both cases
    // the text column is added alone and takes the full width.
    if (b.logoSurPdf) logo = chargerLogo(b.logoData, b.logoUrl, QStringLiteral("recu_vente_pdf"));
    if (logo)
        doc.ajouter(pdf::ligne({{pdf::image(*logo, t.logo), pdf::Largeur::naturelle()},
                                {pdf::espace(10), pdf::Largeur::fixe(10)},
                                {pdf::colonne(entete), pdf::Largeur::part()}},
                               {.vertical = pdf::AlignementVertical::Milieu}));
    else
        doc.ajouter(pdf::colonne(entete));
    doc.ajouter({pdf::espace(6), pdf::filet(1.5)});
}

// The invoice's number and date, the customer and his contact.
void ajouterIdentification(pdf::Document& doc, const RecuVenteData& v, const TaillesFacture& t,
                           const StylesFacture& s) {
    const pdf::Style& sTexte = s.texte;
    const pdf::Style& sGras = s.gras;
    // The left block takes the remaining width and the right one only what it needs, which puts
    // the date and the contact against the right edge.
    auto rang = [](pdf::Bloc gauche, pdf::Bloc droite) {
        return pdf::ligne({{std::move(gauche), pdf::Largeur::part()}, {std::move(droite), pdf::Largeur::naturelle()}});
    };
    doc.ajouter(pdf::espace(t.espaceBloc));
    doc.ajouter(rang(
        pdf::texte(QStringLiteral("Facture N° :  %1").arg(v.id), sGras),
        pdf::texte(QStringLiteral("Date :  ") + v.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), sTexte)));
    doc.ajouter(pdf::espace(t.espaceRangs));
    // Without a telephone an empty block fills the right cell, so the row still has its two cells.
    doc.ajouter(
        rang(pdf::texte(QStringLiteral("Client :  ") + v.clientNom, sTexte),
             v.clientTel.isEmpty() ? pdf::espace(0) : pdf::texte(QStringLiteral("Contact :  ") + v.clientTel, sTexte)));
    doc.ajouter(pdf::espace(t.espaceBloc));
}

// The line table: crates sold as lots show their count of lots and the lot's price.
std::shared_ptr<pdf::Tableau> tableauLignes(const RecuVenteData& v, bool a5, const StylesFacture& s) {
    const pdf::Style& sTexte = s.texte;
    const pdf::Style& sGras = s.gras;
    pdf::StyleTableau st;
    st.corps = sTexte;
    st.entete = sGras;
    st.fondEntete = QColor(224, 224, 224);
    st.trait = 1;
    st.marge = QMarginsF(4, 3, 4, 3);
    // Five columns: the heading and each row added below must supply their cells in this same
    // order. The third one has a set width per paper size, the others share out the rest by their
    // first number.
    auto table = std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{3.5, 0, Alignement::Gauche},
                                                                           {1.2, 0, Alignement::Centre},
                                                                           // wide enough for its heading on one line
                                                                           {0, a5 ? 96.0 : 118.0, Alignement::Centre},
                                                                           {1.8, 0, Alignement::Droite, true},
                                                                           {1.8, 0, Alignement::Droite, true}},
                                                st);
    table->entete({"Boisson", "Quantité", "Conditionnement", "PVUTTC", "Montant"});
    for (const LigneVente& l : v.lignes) {
        const Quantite casier = l.produit.qteParCasier;
        QString quantite, conditionnement;
        Montant pu = l.prixUnitaire;
        // In a lot sale the stored quantity and price are still per unit and are converted for
        // display. With 24 units at 500 in crates of 12, the row shows 2, "Lot 12", a price of
        // 6000 and an amount of 12000.
        if (l.venteEnLot) {
            // A crate size of zero or less shows 0 lots instead of dividing by it.
            const double n = casier > Quantite() ? l.quantite.enDouble() / casier.enDouble() : 0.0;
            quantite = ticketpdf::quantite(n);
            conditionnement = QStringLiteral("Lot ") + ticketpdf::quantite(casier.enDouble());
            pu = l.prixUnitaire * casier;
        } else {
            quantite = ticketpdf::quantite(l.quantite.enDouble());
            conditionnement = QStringLiteral("Unité");
        }
        // The amount is unit price × units in both cases, so it does not depend on the rounded
        // number of lots displayed.
        table->ligne(
            {l.produit.nom, quantite, conditionnement, montantLigne(pu), montantLigne(l.prixUnitaire * l.quantite)});
    }
    return table;
}

// Discount, net, account balance, the payment and how it was paid.
QList<pdf::Bloc> totaux(const RecuVenteData& v, const TaillesFacture& t, const StylesFacture& s) {
    const pdf::Style& base = s.base;
    const pdf::Style& sTexte = s.texte;
    const pdf::Style& sGras = s.gras;
    const pdf::Style& sLibelle = s.libelle;
    QList<pdf::Bloc> lignes;
    // Puts the gap before each row except the first, so the block starts without an empty space
    // whichever row comes first.
    auto ajouter = [&](const QString& libelle, const pdf::Style& sl, const QString& valeur, const pdf::Style& sv) {
        if (!lignes.isEmpty()) lignes << pdf::espace(t.espaceTotaux);
        lignes << totalLigne(libelle, sl, valeur, sv);
    };
    // totalRegler already has the discount taken off, so it is added back to show the starting
    // total. A net of 9000 with a discount of 1000 prints 10000, then -1000, then 9000.
    if (v.remise > Montant()) {
        ajouter(QStringLiteral("Total produits :"), sLibelle, Formatters::nombreFcfa(v.totalRegler + v.remise), sTexte);
        ajouter(QStringLiteral("Remise (%1%) :").arg(v.texteRemisePct()), sLibelle,
                QStringLiteral("-") + Formatters::nombreFcfa(v.remise), sTexte);
    }
    ajouter(QStringLiteral("Net à payer :"), sGras, Formatters::nombreFcfa(v.totalRegler),
            base.deTaille(t.valeurNet).enGras());
    if (v.soldeUtilise > Montant())
        ajouter(QStringLiteral("Solde compte :"), sLibelle,
                QStringLiteral("-") + Formatters::nombreFcfa(v.soldeUtilise), sTexte);
    // This gap adds to the one ajouter inserts before the next row, which sets the payment apart
    // from the net: 14 on A4 instead of 7.
    lignes << pdf::espace(t.espaceTotaux);
    if (v.modePaiement == u"credit") {
        ajouter(QStringLiteral("Avance payée :"), sLibelle, Formatters::nombreFcfa(v.montantPaye), sTexte);
        // The remainder is floored at zero: 9000 due with 10000 paid prints 0, not a negative
        // amount.
        ajouter(QStringLiteral("Reste à payer :"), sLibelle,
                Formatters::nombreFcfa(std::max(Montant(), v.totalRegler - v.montantPaye)), sGras);
    } else {
        ajouter(QStringLiteral("Mt Payé :"), sLibelle, Formatters::nombreFcfa(v.montantPaye), sTexte);
        ajouter(QStringLiteral("Mt Rendu :"), sLibelle, Formatters::nombreFcfa(v.montantRendu), sTexte);
        // A sum put on account gets its own row only when above zero. For a clientStandard sale
        // the row refers to the receipt and does not print the amount.
        if (v.versCompte > Montant()) {
            if (v.clientStandard)
                ajouter(QStringLiteral("Avoir :"), sLibelle, QStringLiteral("voir reçu"), sTexte);
            else
                ajouter(QStringLiteral("Vrst cpte :"), sLibelle, Formatters::nombreFcfa(v.versCompte), sTexte);
        }
    }
    // Lists only the means that were used, joined by " + ", for example cash then mobile; with
    // none above zero the line ends in "-".
    QStringList parts;
    if (v.especes > Montant()) parts << QStringLiteral("Espèces ") + Formatters::nombre(v.especes);
    if (v.mobile > Montant()) parts << QStringLiteral("Mobile ") + Formatters::nombre(v.mobile);
    if (v.carte > Montant()) parts << QStringLiteral("Carte ") + Formatters::nombre(v.carte);
    lignes << pdf::espace(t.espaceTotaux);
    lignes << pdf::texte(
        QStringLiteral("Réglé par : ") + (parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(" + "))),
        sLibelle.aligne(Alignement::Droite));
    return lignes;
}

// The cashier's name signs the invoice, or the configured signatory when the sale has none. If
// both are empty, the heading and the space under it remain.
pdf::Bloc signature(const RecuVenteData& v, const StylesFacture& s) {
    const pdf::Style& sTexte = s.texte;
    const pdf::Style& sGras = s.gras;
    const QString nom = v.caissier.isEmpty() ? v.config.signataire : v.caissier;
    QList<pdf::Bloc> bloc{pdf::texte(QStringLiteral("La Caisse"), sGras.aligne(Alignement::Centre)), pdf::espace(28)};
    if (!nom.isEmpty()) bloc << pdf::texte(nom, sTexte.aligne(Alignement::Centre));
    // The empty cell takes the free width and pushes the signature to the right, where the column
    // is as wide as its longest text.
    return pdf::ligne({{pdf::espace(0), pdf::Largeur::part()}, {pdf::colonne(bloc), pdf::Largeur::naturelle()}});
}

}  // namespace facturepdf

// The match is exact: "a5" or an empty setting gives A4.
bool recuPdfEnA5(const RecuVenteData& vente) { return vente.config.formatFacture == u"A5"; }

// The a5 flag drives the sizes, the page format and the table's third column together; they must
// agree, since the sizes are chosen for that paper.
QByteArray genererRecuPdf(const RecuVenteData& v) {
    const bool a5 = recuPdfEnA5(v);
    const facturepdf::TaillesFacture& t = a5 ? facturepdf::kA5 : facturepdf::kA4;
    const pdf::FormatPage format =
        a5 ? pdf::FormatPage::a5(pdf::Orientation::Portrait, 20) : pdf::FormatPage::a4(pdf::Orientation::Portrait, 20);
    pdf::Document doc(format, pdf::Theme{loadPdfFont(), loadPdfFont({.bold = true})});
    doc.definirTitre(QStringLiteral("Facture %1").arg(v.id));

    // The default style, from which the sized ones are derived; the label style has its own,
    // smaller size.
    const pdf::Style base{};
    const pdf::Style sTexte = base.deTaille(t.texte);
    const facturepdf::StylesFacture styles{base, sTexte, sTexte.enGras(), base.deTaille(t.libelle)};

    facturepdf::ajouterEntete(doc, v, t, styles);
    facturepdf::ajouterIdentification(doc, v, t, styles);
    doc.ajouter(pdf::espace(4));
    doc.ajouter(facturepdf::tableauLignes(v, a5, styles));

    // Totals and signature at the foot of the page.
    doc.ajouter(pdf::flexible());
    doc.ajouter({pdf::filet(1.5), pdf::espace(2)});
    // Same layout as the signature: an empty share on the left, the totals at their natural width
    // on the right.
    doc.ajouter(pdf::ligne({{pdf::espace(0), pdf::Largeur::part()},
                            {pdf::colonne(facturepdf::totaux(v, t, styles)), pdf::Largeur::naturelle()}}));
    doc.ajouter({pdf::filet(0.5), pdf::espace(6)});
    doc.ajouter(facturepdf::signature(v, styles));

    // The size comes from the same format the document was laid out with, so the rewritten page
    // boxes describe the page the blocks were placed on.
    return ticketpdf::pageExacte(doc.generer(), format.taille());
}

/*
 * Lays out the roll-paper order slip of a pending sale and returns it as PDF bytes. The blocks are
 * collected from top to bottom in one list (heading, identification, table of lines, total, mobile
 * payment codes if there are some, barcode) and added as a single column to a document whose page
 * comes from pdfFormatTicket. Font sizes follow one factor derived from taille, while the gaps and
 * the barcode height stay fixed. Nothing is fetched here: names, prices and payment codes must
 * already be in the data passed in.
 */
#include "services/commandes/bon_commande_vente_pdf.h"

#include "core/utils/formatters.h"
#include "core/utils/police_pdf.h"
#include "models/recu_vente_data.h"
#include "platform/pdf/code_barres.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"
#include "services/commun/ticket_pdf_commun.h"

#include <algorithm>

using pdf::Alignement;

// The two margins change places on the way: the side margin comes first here, the top margin comes
// first in ticketpdf::format and in the generator below. Both are doubles, so a swapped pair
// compiles without a word.
pdf::FormatPage pdfFormatTicket(const QString& formatPapier, double margeMm, double margeHautMm) {
    return ticketpdf::format(formatPapier, 620, margeHautMm, margeMm, std::nullopt);
}

QByteArray genererBonCommandeVenteTicketPdf(const BonCommandeVenteData& b, const QString& formatPapier,
                                            const QString& police, double margeHautMm, double margeMm, double taille) {
    // Font sizes are written for a taille of 8, which gives k = 1. A taille of 10 gives k = 1.25,
    // so the 12 point order number is drawn at 15.
    const double k = taille / 8.0;
    pdf::Document doc(pdfFormatTicket(formatPapier, margeMm, margeHautMm), themeDocument(police));
    doc.definirTitre(QStringLiteral("Bon de commande F%1").arg(b.id));

    QList<pdf::Bloc> blocs =
        ticketpdf::entete(b.config, QStringLiteral("BON DE COMMANDE"), k, QStringLiteral("bon_commande_vente_pdf"));
    const pdf::Style valeur{.taille = 8 * k, .gras = true};
    auto v = [&](const QString& t) { return pdf::texte(t, valeur); };
    blocs << ticketpdf::ligneIdentification(
        QStringLiteral("N° :"), pdf::texte(QStringLiteral("F%1").arg(b.id), pdf::Style{.taille = 12 * k, .gras = true}),
        4, k, v(b.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
    blocs << ticketpdf::ligneIdentification(QStringLiteral("Client :"), v(b.clientNom), 6, k);
    blocs << ticketpdf::ligneIdentification(QStringLiteral("Caissier :"),
                                            v(b.caissier.isEmpty() ? QStringLiteral("-") : b.caissier), 6, k);
    // An absent name and an empty one both drop the line, whereas an empty cashier name above
    // still prints a dash.
    if (b.serveurNom && !b.serveurNom->isEmpty())
        blocs << ticketpdf::ligneIdentification(QStringLiteral("Serveur(se) :"), v(*b.serveurNom), 6, k);
    blocs << pdf::espace(6);

    // Four columns, so the header and each row added below must supply four cells in this order.
    auto tableau = std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{5, 0, Alignement::Gauche},
                                                                             {1, 0, Alignement::Centre},
                                                                             {1.8, 0, Alignement::Droite, true},
                                                                             {1.8, 0, Alignement::Droite, true}},
                                                  pdf::StyleTableau{.corps = pdf::Style{.taille = 8 * k},
                                                                    .entete = pdf::Style{.taille = 7 * k, .gras = true},
                                                                    .marge = QMarginsF(2, 2, 2, 2)});
    tableau->entete(
        {QStringLiteral("Désignation"), QStringLiteral("Qté"), QStringLiteral("PU"), QStringLiteral("Montant")});
    for (const LigneVente& l : b.lignes) {
        const double casier = l.produit.qteParCasier.enDouble();
        double q = l.quantite.enDouble();
        Montant pu = l.prixUnitaire;
        // A line sold by the case is stored in units and shown in cases: 24 units at 500 with 12
        // per case print as 2 at 6000. The test on casier avoids a division by zero and leaves the
        // quantity in units.
        if (l.venteEnLot) {
            if (casier > 0) q /= casier;
            pu = l.prixUnitaire * l.produit.qteParCasier;
        }
        // The amount comes from the stored unit price and unit quantity, not from the converted q
        // and pu, so the division into cases cannot round it: 500 x 24 = 12000 in the example
        // above.
        tableau->ligne({l.produit.nom, ticketpdf::quantite(q), Formatters::nombre(pu),
                        pdf::Cellule(Formatters::nombre(l.prixUnitaire * l.quantite),
                                     pdf::Style{.taille = 8 * k, .gras = true, .alignement = Alignement::Droite})});
    }
    blocs << tableau << pdf::espace(6);
    const pdf::Style total{.taille = 11 * k, .gras = true};
    blocs << pdf::ligneTotal(QStringLiteral("TOTAL :"), total,
                             Formatters::nombre(b.montantTotal()) + u' ' + b.config.devise, total);

    if (!b.codesPaiementMobile.isEmpty()) {
        blocs << pdf::filet(0.5)
              << pdf::texte(QStringLiteral("PAIEMENT MOBILE"),
                            pdf::Style{.taille = 7 * k, .gras = true, .alignement = Alignement::Centre});
        for (const CodePaiementMobile& c : b.codesPaiementMobile) {
            blocs << pdf::ligne(
                {{pdf::texte(c.libelle + QStringLiteral(" : "), pdf::Style{.taille = 9 * k}),
                  pdf::Largeur::naturelle()},
                 {pdf::texte(c.code, pdf::Style{.taille = 11 * k, .gras = true}), pdf::Largeur::naturelle()}},
                {.alignement = Alignement::Centre, .vertical = pdf::AlignementVertical::Bas});
            if (!c.detenteur.isEmpty())
                blocs << pdf::texte(c.detenteur, pdf::Style{.taille = 9 * k, .alignement = Alignement::Centre});
        }
    }
    // The barcode holds the bare id, without the F printed in the number line: order 57 reads F57
    // on paper and scans as 57.
    blocs << pdf::espace(8)
          << pdf::codeBarres(pdf::Symbologie::Code128, QString::number(b.id),
                             {.largeur = ticketpdf::largeurCodeBarres(b.id),
                              .hauteur = 30,
                              .texte = pdf::Style{.taille = 7 * k, .alignement = Alignement::Centre}});
    doc.ajouter(pdf::colonne(blocs));
    return doc.generer();  // already at its exact size, grown with its content
}

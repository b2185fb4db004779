/*
 * Lays out one sale as a narrow receipt and returns the PDF bytes. Blocks are appended to a single
 * list, and the order of appending is the order on paper: header, identification lines, product
 * table, totals, payment details, footer. The list then goes to the document as one column. The
 * figures come from the sale data as recorded; the code only derives the price before discount,
 * the lot quantities and prices, the line amounts and the rest owed on credit.
 */
#include "services/vente/recu_vente_ticket_pdf.h"

#include "core/utils/formatters.h"
#include "core/utils/police_pdf.h"
#include "models/recu_vente_data.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"
#include "services/commun/ticket_pdf_commun.h"

namespace {

using pdf::Alignement;

}  // namespace

// The generator builds its own page through this function, so a caller using the same arguments
// gets the geometry the receipt is really laid out with.
pdf::FormatPage _formatTicket(const QString& formatPapier, double margeHautMm, double margeMm,
                              std::optional<double> margeDroiteMm) {
    return ticketpdf::format(formatPapier, 720, margeHautMm, margeMm, margeDroiteMm);
}

QByteArray genererVenteTicketPdf(const RecuVenteData& r, const QString& formatPapier,
                                 std::optional<double> margeDroiteMm, const QString& pied, const QString& police,
                                 double margeHautMm, double margeMm, double taille) {
    // A taille of 8 gives 1; a taille of 10 gives 1.25, which turns the 11-point grand total into
    // 13.75. The gaps, rules and cell margins below are not multiplied by k, so they keep their
    // size when the text grows.
    const double k = taille / 8.0;
    pdf::Document doc(_formatTicket(formatPapier, margeHautMm, margeMm, margeDroiteMm), themeDocument(police));
    doc.definirTitre(QStringLiteral("Reçu N° %1").arg(r.id));

    QList<pdf::Bloc> blocs =
        ticketpdf::entete(r.config, QStringLiteral("TICKET DE CAISSE"), k, QStringLiteral("recu_vente_ticket_pdf"));
    const pdf::Style valeur{.taille = 8 * k, .gras = true};
    auto v = [&](const QString& t) { return pdf::texte(t, valeur); };
    blocs << ticketpdf::ligneIdentification(
        QStringLiteral("Reçu N° :"), v(QString::number(r.id)), 4, k,
        pdf::texte(r.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), valeur));
    blocs << ticketpdf::ligneIdentification(QStringLiteral("Client :"), v(r.clientNom), 6, k);
    if (!r.clientTel.isEmpty())
        blocs << ticketpdf::ligneIdentification(QStringLiteral("Contact :"), v(r.clientTel), 6, k);
    // The login wins over the name, and a dash stands in when both are empty, so the cashier line
    // is printed in every case.
    const QString caissier = !r.caissierLogin.isEmpty() ? r.caissierLogin
                             : !r.caissier.isEmpty()    ? r.caissier
                                                        : QStringLiteral("-");
    blocs << ticketpdf::ligneIdentification(QStringLiteral("Caissier :"), v(caissier), 6, k);
    // Orders 12 and 13 print as "N°12, 13". A sale without orders gets no line at all.
    if (!r.commandes.isEmpty()) {
        QStringList n;
        for (qint64 c : r.commandes) n << QString::number(c);
        blocs << ticketpdf::ligneIdentification(QStringLiteral("Commande(s) :"),
                                                v(QStringLiteral("N°") + n.join(QStringLiteral(", "))), 6, k);
    }
    blocs << pdf::filet(1);

    // The header and each row must supply four cells in this column order: name, quantity, unit
    // price, amount.
    auto tableau = std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{5, 0, Alignement::Gauche},
                                                                             {1, 0, Alignement::Centre},
                                                                             {1.8, 0, Alignement::Droite, true},
                                                                             {1.8, 0, Alignement::Droite, true}},
                                                  pdf::StyleTableau{.corps = pdf::Style{.taille = 8 * k},
                                                                    .entete = pdf::Style{.taille = 7 * k, .gras = true},
                                                                    .marge = QMarginsF(2, 2, 2, 2)});
    tableau->entete(
        {QStringLiteral("Désignation"), QStringLiteral("Qté"), QStringLiteral("PU"), QStringLiteral("Montant")});
    for (const LigneVente& l : r.lignes) {
        const double casier = l.produit.qteParCasier.enDouble();
        QString nom = l.produit.nom;
        double q = l.quantite.enDouble();
        Montant pu = l.prixUnitaire;
        // The stored quantity counts units, but a lot line is shown in lots. With 24 units at 500
        // and 12 per lot, it prints quantity 2 at 6000, and the amount stays 24 × 500 = 12000.
        if (l.venteEnLot) {
            nom += QStringLiteral(" (lot %1)").arg(ticketpdf::quantite(casier));
            // A lot size of 0 shows a quantity of 0 instead of dividing by zero.
            q = casier > 0 ? q / casier : 0;
            pu = l.prixUnitaire * l.produit.qteParCasier;
        }
        // The amount is computed from units and unit price, not from the displayed q and pu, so
        // rounding in a lot quantity cannot change it.
        tableau->ligne({pdf::Cellule(nom, pdf::Style{.taille = 7.5 * k, .gras = true}), ticketpdf::quantite(q),
                        Formatters::nombre(pu),
                        pdf::Cellule(Formatters::nombre(l.prixUnitaire * l.quantite),
                                     pdf::Style{.taille = 8 * k, .gras = true, .alignement = Alignement::Droite})});
    }
    blocs << tableau << pdf::espace(4) << pdf::filet(1);

    auto total = [&](const QString& libelle, const QString& valeurTexte, bool grand = false) {
        return pdf::ligneTotal(libelle, pdf::Style{.taille = 8 * k}, valeurTexte,
                               pdf::Style{.taille = (grand ? 11 : 8) * k, .gras = true});
    };
    // totalRegler is already net of the discount, so the price before discount is rebuilt by
    // addition: 9500 net with 500 off shows 10000, then -500.
    if (r.remise > Montant()) {
        blocs << total(QStringLiteral("Total produits :"), Formatters::nombreFcfa(r.totalRegler + r.remise));
        blocs << total(QStringLiteral("Remise (%1%) :").arg(r.texteRemisePct()),
                       QStringLiteral("-") + Formatters::nombreFcfa(r.remise));
    }
    blocs << total(QStringLiteral("Net à payer :"), Formatters::nombreFcfa(r.totalRegler), true);
    if (r.soldeUtilise > Montant())
        blocs << total(QStringLiteral("Solde compte :"), QStringLiteral("-") + Formatters::nombreFcfa(r.soldeUtilise));
    // Only means with an amount above zero are named, joined as "Espèces 3000 + Mobile 2000"; if
    // there are none, the line shows a dash.
    QStringList parts;
    if (r.especes > Montant()) parts << QStringLiteral("Espèces ") + Formatters::nombre(r.especes);
    if (r.mobile > Montant()) parts << QStringLiteral("Mobile ") + Formatters::nombre(r.mobile);
    if (r.carte > Montant()) parts << QStringLiteral("Carte ") + Formatters::nombre(r.carte);
    blocs << total(QStringLiteral("Réglé par :"),
                   parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(" + ")));
    // Only the exact text "credit" prints an advance and a rest; other modes print paid and
    // change. The rest is held at zero: 10000 with 4000 paid leaves 6000, and a payment above the
    // total leaves 0 rather than a negative figure.
    if (r.modePaiement == u"credit") {
        blocs << total(QStringLiteral("Avance payée :"), Formatters::nombreFcfa(r.montantPaye));
        blocs << total(QStringLiteral("Reste à payer :"),
                       Formatters::nombreFcfa(std::max(Montant(), r.totalRegler - r.montantPaye)), true);
    } else {
        blocs << total(QStringLiteral("Payé :"), Formatters::nombreFcfa(r.montantPaye));
        blocs << total(QStringLiteral("Rendu :"), Formatters::nombreFcfa(r.montantRendu));
        if (r.versCompte > Montant()) {
            // The standard client is referred to a receipt for the credit, without an amount here;
            // another client sees the sum put on the account.
            if (r.clientStandard)
                blocs << total(QStringLiteral("Avoir :"), QStringLiteral("voir reçu"));
            else
                blocs << total(QStringLiteral("Vers compte :"), Formatters::nombreFcfa(r.versCompte));
        }
    }
    blocs << pdf::filet(0.5);
    // The gap belongs to the footer, so an empty footer adds no blank space under the last rule.
    if (!pied.isEmpty())
        blocs << pdf::espace(4) << pdf::texte(pied, pdf::Style{.taille = 7 * k, .alignement = Alignement::Centre});
    doc.ajouter(pdf::colonne(blocs));
    return doc.generer();  // already at its exact size, grown with its content
}

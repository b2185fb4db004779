/*
 * Turns a return, a credit note or an exchange, already loaded in its data object, into the bytes
 * of a PDF ticket. The three generators follow the same path: derive the scale k from the text
 * size, open a document on the shared page format, set its title, append blocks to a list, then
 * hand the list to ecrireRetours. The blocks are appended in reading order, so moving a statement
 * moves its part of the ticket. Nothing is kept between calls, and the figures come from the
 * object received, without a database read.
 */
#include "services/retours/tickets_retours_pdf.h"

#include "core/utils/formatters.h"
#include "core/utils/police_pdf.h"
#include "models/avoir.h"
#include "models/recu_vente_data.h"
#include "platform/pdf/code_barres.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"
#include "services/commun/ticket_pdf_commun.h"

#include <algorithm>

namespace {

// Page height in points. The three tickets get it through formatRetours, so a change here reaches
// all of them.
constexpr double kHauteurRetours = 620;

// A label and its value 6 points apart, 3 points above and below.
void ligneRetours(QList<pdf::Bloc>& blocs, const QString& libelle, const QString& valeur, double k,
                  std::optional<pdf::Style> style = std::nullopt) {
    // Without a style the value is bold at 8 × k. The gaps are not multiplied by k: two rows in
    // succession stand 6 points apart (3 below the first, 3 above the second) at every text size.
    blocs << pdf::espace(3)
          << ticketpdf::ligneIdentification(
                 libelle, pdf::texte(valeur, style.value_or(pdf::Style{.taille = 8 * k, .gras = true})), 6, k)
          << pdf::espace(3);
}

// An amount after its label, on one line.
void totalRetours(QList<pdf::Bloc>& blocs, const QString& libelle, const QString& valeur, double k,
                  std::optional<pdf::Style> style = std::nullopt) {
    // The optional style reaches the amount alone; the label stays at 8 × k. The credit note uses
    // this to print an 11-point amount beside an 8-point label when k is 1.
    blocs << pdf::espace(3)
          << pdf::ligneTotal(libelle, pdf::Style{.taille = 8 * k}, valeur,
                             style.value_or(pdf::Style{.taille = 8 * k, .gras = true}),
                             {.alignement = pdf::Alignement::Gauche})
          << pdf::espace(3);
}

// Last step of each generator: the whole list becomes a single column, the only content added to
// the document. The list is taken by value, so moving it into the column leaves the caller's own
// list intact. Title and blocks must be complete before this call, since the bytes are produced
// here.
QByteArray ecrireRetours(pdf::Document& doc, QList<pdf::Bloc> blocs) {
    doc.ajouter(pdf::colonne(std::move(blocs)));
    return doc.generer();  // already at its exact size, grown with its content
}

}  // namespace

namespace ticketpdf {

pdf::FormatPage formatRetours(const QString& formatPapier, double margeHautMm, double margeMm) {
    // Only the paper width and the margins vary from call to call; the height argument is the same
    // constant for every ticket.
    return format(formatPapier, kHauteurRetours, margeHautMm, margeMm, std::nullopt);
}

}  // namespace ticketpdf

namespace retour_ticket_pdf {

QByteArray genererRetourTicketPdf(const RetourTicketData& r, const QString& formatPapier, const QString& pied,
                                  const QString& police, double margeHautMm, double margeMm, double taille) {
    // Base sizes are written for a text size of 8, where k is 1. With taille = 10, k is 1.25: the
    // 8-point text prints at 10, the 11-point total at 13.75 and the 7-point footer at 8.75.
    const double k = taille / 8.0;
    pdf::Document doc(ticketpdf::formatRetours(formatPapier, margeHautMm, margeMm), themeDocument(police));
    doc.definirTitre(QStringLiteral("Ticket de retour RET-%1").arg(r.id));
    QList<pdf::Bloc> blocs =
        ticketpdf::entete(r.config, QStringLiteral("TICKET DE RETOUR"), k, QStringLiteral("retour_ticket_pdf"));
    const pdf::Style valeur{.taille = 8 * k, .gras = true};
    // Number and date share one row, which ligneRetours cannot build because it has no place for a
    // second value on the right. The row is therefore assembled here, with a label gap of 4
    // instead of 6.
    blocs << pdf::espace(3) << pdf::espace(3)
          << ticketpdf::ligneIdentification(
                 QStringLiteral("N° :"), pdf::texte(QStringLiteral("RET-%1").arg(r.id), valeur), 4, k,
                 pdf::texte(r.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                            pdf::Style{.taille = 8 * k, .gras = true, .alignement = pdf::Alignement::Droite}))
          << pdf::espace(3);
    ligneRetours(blocs, QStringLiteral("Client :"), r.clientNom, k);
    // An empty name prints a dash, so the label is not left without a value.
    ligneRetours(blocs, QStringLiteral("Caissier :"), r.caissier.isEmpty() ? QStringLiteral("-") : r.caissier, k);
    // The presence test has to come first, because the name is dereferenced right after. An empty
    // name drops the whole row, unlike the cashier's, which falls back to a dash.
    if (r.serveurNom && !r.serveurNom->isEmpty())
        ligneRetours(blocs, QStringLiteral("Serveur(se) :"), *r.serveurNom, k);
    blocs << pdf::espace(2) << pdf::espace(3.5) << pdf::filet(1) << pdf::espace(3.5) << pdf::espace(6);

    // The four columns are matched by position with the heading cells and with the cells of each
    // row below: adding or moving a column means changing all three places.
    auto tableau = std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{5, 0, pdf::Alignement::Gauche},
                                                                             {1, 0, pdf::Alignement::Centre},
                                                                             {1.8, 0, pdf::Alignement::Droite},
                                                                             {1.8, 0, pdf::Alignement::Droite}},
                                                  pdf::StyleTableau{.corps = pdf::Style{.taille = 8 * k},
                                                                    .entete = pdf::Style{.taille = 7 * k, .gras = true},
                                                                    .marge = QMarginsF(3, 3, 3, 3)});
    tableau->entete({QStringLiteral("Désignation"), pdf::Cellule(QStringLiteral("Qté")).aligne(pdf::Alignement::Centre),
                     pdf::Cellule(QStringLiteral("PU")).aligne(pdf::Alignement::Droite),
                     pdf::Cellule(QStringLiteral("Montant")).aligne(pdf::Alignement::Droite)});
    // The row amount multiplies the unit price by the quantity object itself, for example 1500 ×
    // 2.5 = 3750; the conversion to double serves only the printed quantity.
    for (const LigneRetour& l : r.lignes)
        tableau->ligne(
            {l.produit.nom, ticketpdf::quantite(l.quantite.enDouble()), Formatters::nombre(l.prixUnitaire),
             pdf::Cellule(Formatters::nombre(l.prixUnitaire * l.quantite),
                          pdf::Style{.taille = 8 * k, .gras = true, .alignement = pdf::Alignement::Droite})});
    blocs << tableau << pdf::espace(6);
    // Label and amount share this larger style, which is why the row does not go through
    // totalRetours. The total is asked of the return object, not added up from the rows printed
    // above.
    const pdf::Style total{.taille = 11 * k, .gras = true};
    blocs << pdf::ligneTotal(QStringLiteral("TOTAL À REMBOURSER :"), total,
                             Formatters::nombre(r.montantTotal()) + u' ' + r.config.devise, total);
    blocs << pdf::espace(4);
    // Only the exact word "compte" prints as account credit; any other value, an empty one
    // included, prints as cash.
    ligneRetours(blocs, QStringLiteral("Mode :"),
                 r.modeRemboursement == u"compte" ? QStringLiteral("Crédit compte") : QStringLiteral("Espèces"), k);
    // Notes made of blanks alone count as absent, and the row is left out.
    if (!r.notes.trimmed().isEmpty()) ligneRetours(blocs, QStringLiteral("Motif :"), r.notes.trimmed(), k);
    blocs << pdf::espace(8);
    // The rule belongs to the footer: without footer text neither is drawn, and the barcode
    // follows directly.
    if (!pied.isEmpty())
        blocs << pdf::espace(3.75) << pdf::filet(0.5) << pdf::espace(3.75) << pdf::espace(4)
              << pdf::texte(pied, pdf::Style{.taille = 7 * k, .alignement = pdf::Alignement::Centre});
    // The barcode holds the bare number, without the "RET-" prefix printed above. Return 42
    // encodes "42", a form the journal's search can read as a group number. The width is worked
    // out from the same number, so both arguments must keep using the same id.
    blocs << pdf::espace(8)
          << pdf::codeBarres(pdf::Symbologie::Code128, QString::number(r.id),
                             {.largeur = ticketpdf::largeurCodeBarres(r.id),
                              .hauteur = 30,
                              .texte = pdf::Style{.taille = 7 * k, .alignement = pdf::Alignement::Centre}});
    return ecrireRetours(doc, blocs);
}

}  // namespace retour_ticket_pdf

namespace avoir_ticket_pdf {

// Unlike the return ticket, the shop's details arrive as a separate argument, and the body is made
// of label rows without a product table or a barcode.
QByteArray genererAvoirTicketPdf(const Avoir& a, const ConfigCave& boutique, const QString& formatPapier,
                                 const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                 double taille) {
    const double k = taille / 8.0;
    pdf::Document doc(ticketpdf::formatRetours(formatPapier, margeHautMm, margeMm), themeDocument(police));
    doc.definirTitre(QStringLiteral("Ticket d'avoir ") + a.numeroTicket());
    QList<pdf::Bloc> blocs =
        ticketpdf::entete(boutique, QStringLiteral("TICKET D'AVOIR"), k, QStringLiteral("avoir_ticket_pdf"));
    blocs << pdf::espace(8);
    ligneRetours(blocs, QStringLiteral("N° Ticket :"), a.numeroTicket(), k);
    ligneRetours(blocs, QStringLiteral("Date :"), a.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), k);
    // A credit note without an expiry date prints no validity row at all, rather than an empty
    // one.
    if (a.dateExpiration)
        ligneRetours(blocs, QStringLiteral("Valable jusqu'au :"),
                     a.dateExpiration->toString(QStringLiteral("dd/MM/yyyy")), k);
    ligneRetours(blocs, QStringLiteral("Client :"), a.clientNom, k);
    if (!a.motif.isEmpty()) ligneRetours(blocs, QStringLiteral("Motif :"), a.motif, k);
    // The login wins, then the agent's name, then a dash: the name shows only when the login is
    // empty.
    const QString caissier = !a.agentLogin.isEmpty() ? a.agentLogin
                             : !a.agentNom.isEmpty() ? a.agentNom
                                                     : QStringLiteral("-");
    ligneRetours(blocs, QStringLiteral("Caissier :"), caissier, k);
    blocs << pdf::espace(6) << pdf::filet(1) << pdf::espace(6);
    totalRetours(blocs, QStringLiteral("Montant avoir :"), Formatters::nombre(a.montant) + QStringLiteral(" FCFA"), k,
                 pdf::Style{.taille = 11 * k, .gras = true});
    // This sentence and its rule print on every credit note; the shop's footer, when there is one,
    // comes below without a rule of its own.
    blocs << pdf::espace(8) << pdf::filet(0.5) << pdf::espace(4)
          << pdf::texte(QStringLiteral("Ce ticket fait foi de l'avoir accordé — à conserver pour tout remboursement."),
                        pdf::Style{.taille = 7 * k, .alignement = pdf::Alignement::Centre});
    if (!pied.isEmpty())
        blocs << pdf::espace(4) << pdf::texte(pied, pdf::Style{.taille = 7 * k, .alignement = pdf::Alignement::Centre});
    return ecrireRetours(doc, blocs);
}

}  // namespace avoir_ticket_pdf

namespace echange_produit_ticket_pdf {

// Builds the list of payment modes first, then picks the sentence from the sign of the difference:
// above zero the client paid, zero closes the exchange, below zero the client is owed money.
QString phraseReglement(const EchangeProduitResultat& e) {
    QStringList modes;
    for (const auto& [mode, montant] : e.reglement) {
        // Modes with a zero or negative amount are skipped. If none is left, the list stays empty
        // and the sentence ends at the amount, without empty parentheses.
        if (montant <= Montant()) continue;
        // A mode other than these two is printed as stored.
        const QString libelle = mode == u"especes"  ? QStringLiteral("espèces")
                                : mode == u"mobile" ? QStringLiteral("mobile money")
                                                    : mode;
        modes << libelle + u' ' + Formatters::nombreFcfa(montant);
    }
    const QString liste = modes.isEmpty() ? QString() : QStringLiteral(" (") + modes.join(QStringLiteral(", ")) + u')';
    if (e.difference > Montant())
        return QStringLiteral("Complément payé par le client : ") + Formatters::nombreFcfa(e.difference) + liste;
    // This test must stay ahead of the next one, or a balanced exchange would be announced as a
    // refund of zero.
    if (e.difference == Montant()) return QStringLiteral("Échange équilibré — aucun règlement.");
    // From here the difference is negative, so it is negated for printing: -1500 reads as 1500.
    // Without a credit note number the money was refunded and the modes are listed; with one, its
    // number takes their place in the parentheses.
    if (!e.avoirNumero) return QStringLiteral("Remboursé au client : ") + Formatters::nombreFcfa(-e.difference) + liste;
    return QStringLiteral("Avoir créé pour le client : ") + Formatters::nombreFcfa(-e.difference) +
           QStringLiteral(" (") + *e.avoirNumero + u')';
}

QByteArray genererEchangeProduitTicketPdf(const EchangeTicketData& t, const QString& formatPapier, const QString& pied,
                                          const QString& police, double margeHautMm, double margeMm, double taille) {
    const EchangeProduitResultat& e = t.echange;
    const double k = taille / 8.0;
    pdf::Document doc(ticketpdf::formatRetours(formatPapier, margeHautMm, margeMm), themeDocument(police));
    doc.definirTitre(QStringLiteral("Ticket d'échange ") + e.numero());
    QList<pdf::Bloc> blocs = ticketpdf::entete(t.config, QStringLiteral("TICKET D'ÉCHANGE PRODUIT"), k,
                                               QStringLiteral("echange_produit_ticket_pdf"));
    blocs << pdf::espace(8);
    ligneRetours(blocs, QStringLiteral("N° Échange :"), e.numero(), k);
    ligneRetours(blocs, QStringLiteral("Date :"), t.date.toString(QStringLiteral("dd/MM/yyyy HH:mm")), k);
    ligneRetours(blocs, QStringLiteral("Client :"), e.clientNom, k);
    ligneRetours(blocs, QStringLiteral("Caissier :"), t.agent.isEmpty() ? QStringLiteral("-") : t.agent, k);
    blocs << pdf::espace(8) << pdf::filet(1) << pdf::espace(6);

    const pdf::Style titreTableau{.taille = 8.5 * k, .gras = true};
    // Builds a new table at each call, so the goods handed back and the goods taken share the same
    // layout. An empty list gives a table with its heading row only.
    auto produits = [&](const QList<LigneEchange>& lignes) {
        auto tab =
            std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{4, 0, pdf::Alignement::Gauche},
                                                                      {2, 0, pdf::Alignement::Centre},
                                                                      {2, 0, pdf::Alignement::Centre},
                                                                      {2, 0, pdf::Alignement::Centre}},
                                           pdf::StyleTableau{.corps = pdf::Style{.taille = 8 * k},
                                                             .entete = pdf::Style{.taille = 7.5 * k, .gras = true},
                                                             .fondEntete = QColor::fromRgbF(0.878, 0.878, 0.878),
                                                             .couleurTrait = QColor::fromRgbF(0.741, 0.741, 0.741),
                                                             .marge = QMarginsF(3, 3, 3, 3)});
        tab->entete(
            {QStringLiteral("Désignation"), QStringLiteral("P.U."), QStringLiteral("Qté"), QStringLiteral("Montant")});
        for (const LigneEchange& l : lignes)
            tab->ligne({l.nom, texteMontant(l.prixUnitaire, StyleMontant::decimales),
                        ticketpdf::quantite(l.quantite.enDouble()),
                        texteMontant(l.montant(), StyleMontant::decimales)});
        return tab;
    };
    // Both values add up the same line amounts as the tables print, so they agree with the rows.
    // The settlement sentence relies on the recorded difference instead, not on these two sums.
    Montant rendue, reprise;
    for (const LigneEchange& l : e.lignesRendues) rendue += l.montant();
    for (const LigneEchange& l : e.lignesReprises) reprise += l.montant();
    blocs << pdf::texte(QStringLiteral("Produit(s) rendu(s)"), titreTableau) << pdf::espace(4)
          << produits(e.lignesRendues);
    blocs << pdf::espace(10) << pdf::texte(QStringLiteral("Produit(s) repris"), titreTableau) << pdf::espace(4)
          << produits(e.lignesReprises);
    blocs << pdf::espace(10) << pdf::filet(1);
    totalRetours(blocs, QStringLiteral("Valeur rendue :"), Formatters::nombreFcfa(rendue), k);
    totalRetours(blocs, QStringLiteral("Valeur reprise :"), Formatters::nombreFcfa(reprise), k);
    blocs << pdf::espace(6) << pdf::texte(phraseReglement(e), pdf::Style{.taille = 8 * k, .gras = true});
    // This rule closes the ticket even when there is no footer text to put under it.
    blocs << pdf::espace(8) << pdf::filet(0.5);
    if (!pied.isEmpty())
        blocs << pdf::espace(4) << pdf::texte(pied, pdf::Style{.taille = 7 * k, .alignement = pdf::Alignement::Centre});
    return ecrireRetours(doc, blocs);
}

}  // namespace echange_produit_ticket_pdf

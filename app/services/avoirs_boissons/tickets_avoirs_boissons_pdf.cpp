/*
 * Lays out three receipts for roll paper as PDF bytes: a new consignation, a withdrawal and an
 * exchange. Each generator opens a document, takes its list of blocks from `debutConsignation`,
 * adds its own tables and amounts, closes the list with `finConsignation` and hands it to
 * `ecrireConsignation`, which renders it. The blocks print in the order they are appended, so the
 * order of the statements is the layout. The scale `k`, worked out once per ticket, is passed down
 * to each helper, and nothing is kept between two calls.
 */
#include "services/avoirs_boissons/tickets_avoirs_boissons_pdf.h"

#include "core/utils/formatters.h"
#include "core/utils/police_pdf.h"
#include "models/parametres.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"
#include "services/commun/ticket_pdf_commun.h"

namespace {

// The three kinds of ticket share this floor, since they all get their page from
// `formatTicketConsignation`.
constexpr double kHauteurMinConsignation = 620;

// Appends to the caller's list. The space of 3 on each side is not scaled by `k`, so two rows in a
// row stand 6 apart whatever the text size.
void ligneConsignation(QList<pdf::Bloc>& blocs, const QString& libelle, const QString& valeur, double k) {
    blocs << pdf::espace(3)
          << ticketpdf::ligneIdentification(libelle, pdf::texte(valeur, pdf::Style{.taille = 8 * k, .gras = true}), 6,
                                            k)
          << pdf::espace(3);
}

// An amount after its label, on one line.
void totalConsignation(QList<pdf::Bloc>& blocs, const QString& libelle, const QString& valeur, double k) {
    blocs << pdf::espace(3)
          << pdf::ligneTotal(libelle, pdf::Style{.taille = 8 * k}, valeur, pdf::Style{.taille = 8 * k, .gras = true},
                             {.alignement = pdf::Alignement::Gauche})
          << pdf::espace(3);
}

// A grid with grey rules and a shaded header, the first column at left and the others centred.
std::shared_ptr<pdf::Tableau> tableauConsignation(const QList<double>& poids, const QStringList& titres, double k) {
    // Columns come from `poids` and header cells from `titres`, so both lists need the same length
    // and the same order.
    QList<pdf::ColonneTableau> colonnes;
    for (qsizetype i = 0; i < poids.size(); ++i)
        colonnes.append({poids[i], 0, i == 0 ? pdf::Alignement::Gauche : pdf::Alignement::Centre});
    // The table is returned with its header only; the caller adds the rows, each with as many
    // cells as there are weights.
    auto tab = std::make_shared<pdf::Tableau>(colonnes,
                                              pdf::StyleTableau{.corps = pdf::Style{.taille = 8 * k},
                                                                .entete = pdf::Style{.taille = 7.5 * k, .gras = true},
                                                                .fondEntete = QColor::fromRgbF(0.878, 0.878, 0.878),
                                                                .couleurTrait = QColor::fromRgbF(0.741, 0.741, 0.741),
                                                                .marge = QMarginsF(3, 3, 3, 3)});
    QList<pdf::Cellule> entete;
    for (const QString& t : titres) entete.append(pdf::Cellule(t));
    tab->entete(entete);
    return tab;
}

// Only the consignation ticket passes `expiration`; the withdrawal and exchange tickets leave it
// out and so print no validity row.
QList<pdf::Bloc> debutConsignation(const ConfigCave& config, const QString& titre, const QString& numero,
                                   const QDateTime& date, const QString& client, const QString& agent, double k,
                                   const std::optional<QDateTime>& expiration = std::nullopt) {
    QList<pdf::Bloc> blocs = ticketpdf::entete(config, titre, k, QStringLiteral("avoir_boisson_ticket_pdf"));
    blocs << pdf::espace(6);
    ligneConsignation(blocs, QStringLiteral("N° Consignation :"), numero, k);
    ligneConsignation(blocs, QStringLiteral("Date :"), date.toString(QStringLiteral("dd/MM/yyyy HH:mm")), k);
    // Without an expiry the whole row is dropped rather than printed blank. The time is left out
    // because the validity runs to a day, not to an hour.
    if (expiration)
        ligneConsignation(blocs, QStringLiteral("Valable jusqu'au :"),
                          expiration->toString(QStringLiteral("dd/MM/yyyy")), k);
    ligneConsignation(blocs, QStringLiteral("Client :"), client, k);
    ligneConsignation(blocs, QStringLiteral("Caissier :"), agent.isEmpty() ? QStringLiteral("-") : agent, k);
    blocs << pdf::espace(4) << pdf::filet(1) << pdf::espace(6);
    return blocs;
}

// An empty `phrase` or `pied` adds no text. The exchange ticket relies on this: it prints its
// settlement sentence itself, in bold, and passes an empty phrase.
void finConsignation(QList<pdf::Bloc>& blocs, const QString& phrase, const QString& pied, double k) {
    const pdf::Style petit{.taille = 7 * k, .alignement = pdf::Alignement::Centre};
    blocs << pdf::espace(8) << pdf::filet(0.5) << pdf::espace(4);
    if (!phrase.isEmpty()) blocs << pdf::texte(phrase, petit);
    if (!pied.isEmpty()) blocs << pdf::espace(4) << pdf::texte(pied, petit);
}

// The blocks go in as one single column, and this must come last: whatever is appended to the
// caller's list afterwards is not in the PDF.
QByteArray ecrireConsignation(pdf::Document& doc, QList<pdf::Bloc> blocs) {
    doc.ajouter(pdf::colonne(std::move(blocs)));
    return doc.generer();
}

}  // namespace

namespace avoir_boisson_ticket_pdf {

// Any paper other than "58" gets the 80 roll, so "A4" gives 80 too. The side margin comes before
// the top one here, while the generators take the top one first; both are doubles, so a swap would
// compile unnoticed.
pdf::FormatPage formatTicketConsignation(const QString& formatPapier, double margeMm, double margeHautMm) {
    const double m = pdf::FormatPage::mm(margeMm);
    return pdf::FormatPage::rouleau(formatPapier == u"58" ? 58 : 80,
                                    QMarginsF(m, pdf::FormatPage::mm(margeHautMm), m, m), 0, kHauteurMinConsignation);
}

QByteArray genererConsignationTicketPdf(const AvoirBoissonConsignation& c, const ConfigCave& config,
                                        const QString& formatPapier, const QString& piedTicket,
                                        const QString& pdfPolice, double margeHautMm, double margeMm, double taille) {
    // Font sizes are written for a `taille` of 8: with 10, `k` is 1.25, body text becomes 10 and
    // table headers 9.375. Spacing and rules keep their size.
    const double k = taille / 8.0;
    pdf::Document doc(formatTicketConsignation(formatPapier, margeMm, margeHautMm), themeDocument(pdfPolice));
    doc.definirTitre(QStringLiteral("Ticket de consignation ") + c.numero());
    QList<pdf::Bloc> blocs = debutConsignation(config, QStringLiteral("TICKET DE CONSIGNATION"), c.numero(),
                                               c.createdAt, c.clientNom, c.agentNom, k, c.dateExpiration);
    auto tab = tableauConsignation(
        {4, 2, 2, 2},
        {QStringLiteral("Désignation"), QStringLiteral("P.U."), QStringLiteral("Qté"), QStringLiteral("Montant")}, k);
    Montant total;
    for (const AvoirBoisson& l : c.lignes) {
        // A line without a price still prints with its quantity, at a price of zero, and adds
        // nothing to the total.
        const Montant pu = l.prixUnitaire.value_or(Montant());
        tab->ligne({l.boissonNom, texteMontant(pu, StyleMontant::decimales), texteQuantite(l.quantite),
                    texteMontant(pu * l.quantite, StyleMontant::decimales)});
        // The total is summed from the same product as the amount column, so it matches the rows:
        // 3 at 500 and 2 at 250 give 1500 + 500 = 2000.
        total += pu * l.quantite;
    }
    blocs << tab << pdf::espace(6);
    blocs << pdf::ligneTotal(QStringLiteral("Total :"), pdf::Style{.taille = 8 * k},
                             texteMontant(total, StyleMontant::decimales), pdf::Style{.taille = 8 * k, .gras = true},
                             {.ecart = 3});
    if (!c.notes.isEmpty()) ligneConsignation(blocs, QStringLiteral("Notes :"), c.notes, k);
    finConsignation(blocs,
                    QStringLiteral("Ce ticket fait foi de la consignation — à présenter pour tout retrait, total ou "
                                   "partiel."),
                    piedTicket, k);
    return ecrireConsignation(doc, blocs);
}

// One line with more than the tolerance left is enough to announce a remainder: rests of 0 and 2
// do, rests of 0 and 0 do not. An empty list reads as settled, so `lignes` must hold every line of
// the consignation, including those this withdrawal did not touch.
QString phraseDeconsignation(const QList<LigneDeconsignation>& lignes) {
    for (const LigneDeconsignation& l : lignes)
        if (l.reste > consignations::kTolerance)
            return QStringLiteral("Reste à retirer — présentez ce ticket lors du prochain retrait.");
    return QStringLiteral("Consignation entièrement soldée.");
}

QByteArray genererDeconsignationTicketPdf(const DeconsignationReimpression& d, const ConfigCave& config,
                                          const QString& formatPapier, const QString& piedTicket,
                                          const QString& pdfPolice, double margeHautMm, double margeMm, double taille) {
    const double k = taille / 8.0;
    pdf::Document doc(formatTicketConsignation(formatPapier, margeMm, margeHautMm), themeDocument(pdfPolice));
    doc.definirTitre(QStringLiteral("Ticket de déconsignation ") + d.numero);
    QList<pdf::Bloc> blocs = debutConsignation(config, QStringLiteral("TICKET DE DÉCONSIGNATION"), d.numero, d.date,
                                               d.clientNom, d.agentNom, k);
    // The weights add up to 10, as in the four-column tables; the first column gives up width for
    // the extra "Reste" column.
    auto tab = tableauConsignation({3, 2, 1.5, 2, 1.5},
                                   {QStringLiteral("Désignation"), QStringLiteral("P.U."), QStringLiteral("Remis"),
                                    QStringLiteral("Montant"), QStringLiteral("Reste")},
                                   k);
    // The amount values what was handed over, not what is left. A line with nothing handed over
    // still prints, with a zero amount and its rest.
    for (const LigneDeconsignation& l : d.lignes)
        tab->ligne({l.boissonNom, texteMontant(l.prixUnitaire, StyleMontant::decimales), texteQuantite(l.quantite),
                    texteMontant(l.prixUnitaire * l.quantite, StyleMontant::decimales), texteQuantite(l.reste)});
    blocs << tab;
    finConsignation(blocs, phraseDeconsignation(d.lignes), piedTicket, k);
    return ecrireConsignation(doc, blocs);
}

// The sign of `difference` picks the sentence: above zero the client paid, zero needs no
// settlement, below zero the client is owed money.
QString phraseReglement(const EchangeBoissonReimpression& e) {
    QStringList modes;
    for (const auto& [mode, montant] : e.reglement) {
        // Modes with nothing paid are left out, so the brackets disappear when no mode remains.
        if (montant <= Montant()) continue;
        // An unknown mode is printed under its raw name rather than dropped, which keeps its
        // amount on the ticket.
        const QString libelle = mode == u"especes"  ? QStringLiteral("espèces")
                                : mode == u"mobile" ? QStringLiteral("mobile money")
                                : mode == u"carte"  ? QStringLiteral("carte")
                                                    : mode;
        modes << libelle + u' ' + Formatters::nombreFcfa(montant);
    }
    const QString liste = modes.isEmpty() ? QString() : QStringLiteral(" (") + modes.join(QStringLiteral(", ")) + u')';
    if (e.difference > Montant())
        return QStringLiteral("Complément payé par le client : ") + Formatters::nombreFcfa(e.difference) + liste;
    if (e.difference == Montant()) return QStringLiteral("Échange équilibré — aucun règlement.");
    // Only a negative difference gets this far, so the minus sign prints a positive amount: -2000
    // shows as 2000. Having a credit note number or not separates a credit from a refund, and the
    // credit sentence gives that number in place of the modes.
    if (!e.avoirNumero) return QStringLiteral("Remboursé au client : ") + Formatters::nombreFcfa(-e.difference) + liste;
    return QStringLiteral("Avoir créé pour le client : ") + Formatters::nombreFcfa(-e.difference) +
           QStringLiteral(" (") + *e.avoirNumero + u')';
}

QByteArray genererEchangeTicketPdf(const EchangeBoissonReimpression& e, const ConfigCave& config,
                                   const QString& formatPapier, const QString& piedTicket, const QString& pdfPolice,
                                   double margeHautMm, double margeMm, double taille) {
    const double k = taille / 8.0;
    pdf::Document doc(formatTicketConsignation(formatPapier, margeMm, margeHautMm), themeDocument(pdfPolice));
    doc.definirTitre(QStringLiteral("Ticket d'échange ") + e.numeroConsignation);
    QList<pdf::Bloc> blocs = debutConsignation(config, QStringLiteral("TICKET D'ÉCHANGE"), e.numeroConsignation, e.date,
                                               e.clientNom, e.agentNom, k);
    const pdf::Style section{.taille = 8.5 * k, .gras = true};
    // Builds one side's table and adds its line amounts to `somme`, so the value printed below
    // comes from the rows shown above it.
    auto produits = [&](const QList<LigneEchange>& lignes, Montant& somme) {
        auto tab = tableauConsignation(
            {4, 2, 2, 2},
            {QStringLiteral("Désignation"), QStringLiteral("P.U."), QStringLiteral("Qté"), QStringLiteral("Montant")},
            k);
        for (const LigneEchange& l : lignes) {
            tab->ligne({l.nom, texteMontant(l.prixUnitaire, StyleMontant::decimales), texteQuantite(l.quantite),
                        texteMontant(l.montant(), StyleMontant::decimales)});
            somme += l.montant();
        }
        return tab;
    };
    // Both sums start at zero and are filled while the tables are built, so the two value rows
    // must stay after both calls to `produits`.
    Montant rendue, reprise;
    blocs << pdf::texte(QStringLiteral("Produit(s) rendu(s)"), section) << pdf::espace(4)
          << produits(e.lignesDonnees, rendue);
    blocs << pdf::espace(10) << pdf::texte(QStringLiteral("Produit(s) repris"), section) << pdf::espace(4)
          << produits(e.lignesRecues, reprise);
    blocs << pdf::espace(10) << pdf::filet(1);
    totalConsignation(blocs, QStringLiteral("Valeur rendue :"), Formatters::nombreFcfa(rendue), k);
    totalConsignation(blocs, QStringLiteral("Valeur reprise :"), Formatters::nombreFcfa(reprise), k);
    // The sentence uses the recorded `difference` and settlement, not the two sums just printed.
    blocs << pdf::espace(6) << pdf::texte(phraseReglement(e), pdf::Style{.taille = 8 * k, .gras = true});
    finConsignation(blocs, QString(), piedTicket, k);
    return ecrireConsignation(doc, blocs);
}

}  // namespace avoir_boisson_ticket_pdf

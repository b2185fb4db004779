/*
 * Builds the list of deposits as PDF bytes, filling one document from top to bottom: shop header,
 * title line with period and print time, then a table closed by a total row. Rows, dates, print
 * time and page format all come from the caller. Rows are neither filtered nor sorted here, so the
 * printed period is only a label and must match the list passed in.
 */
#include "screens/depenses/versements_pdf.h"

#include "core/utils/formatters.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

#include <QStringList>

#include <memory>

namespace versementspdf {

// The comparison is exact and an unknown code is returned unchanged, so it still shows in the
// table; an empty code gives an empty cell.
QString modeLabel(const QString& mode) {
    if (mode == u"especes") return QStringLiteral("Espèces");
    if (mode == u"mobile") return QStringLiteral("Mobile Money");
    return mode;
}

QByteArray _construireListePdf(const ConfigCave& b, const pdf::PolicePtr& gras, const pdf::PolicePtr& regulier,
                               const pdf::FormatPage& format, bool a4, const QList<VersementBancaire>& versements,
                               const QDate& du, const QDate& au, const QDateTime& imprimeLe) {
    using pdf::Alignement;
    // `a4` only chooses text sizes, while the paper comes from `format`. The caller must keep the
    // two in agreement, or an A5 page would get the shop name at size 20 instead of 15.
    const double tNom = a4 ? 20 : 15, tEntete = a4 ? 12 : 10, tTitre = a4 ? 13 : 11, tPeriode = a4 ? 11 : 9,
                 tTable = a4 ? 9 : 8, tPage = a4 ? 8 : 7;
    pdf::Document doc(format.enOrientation(pdf::Orientation::Paysage).avecMarges(20), pdf::Theme{regulier, gras});
    doc.definirTitre(QStringLiteral("VERSEMENTS BANCAIRES"));
    doc.definirPied(pdf::piedPagination(pdf::Style{.taille = tPage}.aligne(Alignement::Droite),
                                        QStringLiteral("Page %1/%2"), 0, 0.5, 4));

    const pdf::Style centre{.alignement = Alignement::Centre};
    doc.ajouter(pdf::texte(b.nom.toUpper(), centre.deTaille(tNom).enGras()));
    const pdf::Style sEntete = centre.deTaille(tEntete);
    // Each optional header line brings its own spacing, so an empty field leaves no gap.
    if (!b.enteteFacture.isEmpty()) doc.ajouter({pdf::espace(3), pdf::texte(b.enteteFacture, sEntete)});
    // The town is printed only after an address, as "address - town"; without an address neither
    // appears.
    if (!b.adresse.isEmpty())
        doc.ajouter({pdf::espace(2),
                     pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, sEntete)});
    // Only filled numbers are kept, so the separator appears only when there are two, and with
    // none the line is skipped.
    QStringList tels;
    if (!b.telephone.isEmpty()) tels << b.telephone;
    if (!b.mobile1.isEmpty()) tels << b.mobile1;
    if (!tels.isEmpty()) doc.ajouter({pdf::espace(2), pdf::texte(tels.join(QStringLiteral(" - ")), sEntete)});
    // The rule of 1.5 with 7.25 on either side makes a band of 16, after a first gap of 5.
    doc.ajouter({pdf::espace(5), pdf::espace(7.25), pdf::filet(1.5), pdf::espace(7.25)});

    const QString f = QStringLiteral("dd/MM/yyyy");
    doc.ajouter(pdf::espace(5));
    doc.ajouter(pdf::ligne(
        {{pdf::texte(QStringLiteral("VERSEMENTS BANCAIRES"), pdf::Style{.taille = tTitre, .gras = true}),
          pdf::Largeur::part()},
         {pdf::texte(QStringLiteral("Du ") + du.toString(f) + QStringLiteral(" au ") + au.toString(f) +
                         QStringLiteral("  |  Imprimé le ") + imprimeLe.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                     pdf::Style{.taille = tPeriode, .alignement = Alignement::Droite}),
          pdf::Largeur::naturelle()}},
        {.espacement = 8, .vertical = pdf::AlignementVertical::Bas}));
    doc.ajouter(pdf::espace(8));

    const pdf::Style corps{.taille = tTable};
    const pdf::Style g = corps.enGras();
    // The date column has a fixed width of 72 and the others share the rest by weight. The weights
    // add up to 9.7, so Banque gets 2/9.7, about 21% of what remains. The header, each deposit row
    // and the total row must all supply seven cells in this order. The header is not repeated on
    // later pages.
    auto tableau = std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{0, 72, Alignement::Gauche},
                                                                             {2, 0, Alignement::Gauche},
                                                                             {2, 0, Alignement::Gauche},
                                                                             {1.2, 0, Alignement::Centre},
                                                                             {1.5, 0, Alignement::Droite},
                                                                             {1.5, 0, Alignement::Centre},
                                                                             {1.5, 0, Alignement::Centre}},
                                                  pdf::StyleTableau{.corps = corps,
                                                                    .entete = g,
                                                                    .fondEntete = QColor(0xE0, 0xE0, 0xE0),
                                                                    .trait = 0.5,
                                                                    .marge = QMarginsF(4, 4, 4, 4),
                                                                    .repeterEntete = false});
    tableau->entete({"Date", "Banque", "Compte", "Mode", "Montant", "Référence", "Agent"});
    Montant total;
    // Puts a dash in place of an empty account or reference. The agent is an optional and is
    // tested separately: an absent one gives a dash, but a present, empty name stays empty.
    auto tiret = [](const QString& t) { return t.isEmpty() ? QStringLiteral("-") : t; };
    for (const VersementBancaire& v : versements) {
        // Adds the amounts themselves, not their formatted text: 15000 and 5000 give 20000 beside
        // "2 versement(s)".
        total += v.montant;
        tableau->ligne({v.date.toString(f), pdf::Cellule(v.banqueNom, g.aligne(Alignement::Gauche)),
                        tiret(v.compteNumero), modeLabel(v.mode),
                        pdf::Cellule(Formatters::nombre(v.montant), g.aligne(Alignement::Droite)), tiret(v.reference),
                        v.agentNom ? *v.agentNom : QStringLiteral("-")});
    }
    // Must follow the loop, which completes `total`. The empty cells keep the sum in the fifth
    // column, under Montant. With no deposits the row is still printed, with "0 versement(s)".
    tableau->ligne(
        {pdf::Cellule(QStringLiteral("TOTAL")).aligne(Alignement::Gauche),
         pdf::Cellule(QStringLiteral("%1 versement(s)").arg(versements.size())).aligne(Alignement::Gauche), QString(),
         QString(), pdf::Cellule(Formatters::nombre(total)).aligne(Alignement::Droite), QString(), QString()},
        {.fond = QColor(0xEE, 0xEE, 0xEE), .style = g});
    doc.ajouter(pdf::Bloc(tableau));
    return doc.generer();
}

}  // namespace versementspdf

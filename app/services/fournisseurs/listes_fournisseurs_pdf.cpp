/*
 * Turns rows and shop settings passed in by the caller into PDF bytes, with text sizes chosen from
 * the page width. The order list is one flow: shop block, title line, then a table whose last row
 * holds the totals. The ledger list puts its shop block and column headings in a page header
 * callback and its totals in a footer callback, so the body holds rows alone. Its heading table
 * and body table share one column list and one style, which keeps them aligned. In both, the
 * header, footer and blocks are set before generer() renders the document.
 */
#include "services/fournisseurs/listes_fournisseurs_pdf.h"

#include "core/utils/formatters.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

#include <memory>

using pdf::Alignement;

namespace listesfournisseurs {

namespace {

// Both lists print the day alone, so two ledger rows of the same day show the same text and only
// their order tells them apart.
const QString kJourListesFrs = QStringLiteral("dd/MM/yyyy");
const QColor kGrisListesFrs(117, 117, 117);

// Widths are in points: 595.28 is 210 mm, the width of a portrait A4 page, while a portrait A5 is
// about 419.5 and gets the small sizes. The 0.01 absorbs rounding in the page size, which would
// otherwise make an A4 fall just short.
bool grandePageListesFrs(const pdf::FormatPage& f) { return f.taille().width() >= 595.28 - 0.01; }

// A state other than the three tested, an empty one included, reads as "Commandé", so a new state
// stored in the database needs its own line here to be told apart.
QString statutListeCommandes(const QString& statut) {
    if (statut == QLatin1String("recu")) return QStringLiteral("Reçu");
    if (statut == QLatin1String("partiel")) return QStringLiteral("Partiel");
    if (statut == QLatin1String("annule")) return QStringLiteral("Annulé");
    return QStringLiteral("Commandé");
}

// A rule of `epaisseur` centred in a band `bande` high.
pdf::Bloc filetCentreListesFrs(double epaisseur, double bande) {
    // Half the leftover height goes on each side: a 1.5 rule in a band of 16 gets 7.25 above and
    // below, a 0.8 rule 7.6. The band must be at least as high as the rule, or the margins turn
    // negative.
    const double marge = (bande - epaisseur) / 2;
    return pdf::colonne({pdf::espace(marge), pdf::filet(epaisseur), pdf::espace(marge)});
}

}  // namespace

QByteArray historiqueCommandes(const QList<StockAppro>& commandes, const ConfigCave& b, const pdf::FormatPage& format,
                               const Polices& polices, const QString& resume, const QDate& aujourdhui) {
    const bool grand = grandePageListesFrs(format);
    const double base = grand ? 11 : 9;
    const double table = grand ? 10 : 8.5;
    pdf::Document doc(format.avecMarges(20), pdf::Theme{polices.regulier, polices.gras});
    doc.definirTitre(QStringLiteral("Historique des commandes"));

    const pdf::Style centre{.taille = base, .alignement = Alignement::Centre};
    doc.ajouter(pdf::texte(b.nom.toUpper(), centre.deTaille(grand ? 18 : 14).enGras()));
    if (!b.enteteFacture.isEmpty()) doc.ajouter({pdf::espace(3), pdf::texte(b.enteteFacture, centre)});
    // The city only completes an address here: without an address the line and its gap are both
    // left out.
    if (!b.adresse.isEmpty())
        doc.ajouter({pdf::espace(2),
                     pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, centre)});
    // Empty numbers are dropped before joining, so no separator is left dangling: with only the
    // first and third filled, the line reads "first - third". With none, the gap above goes too.
    QStringList tels;
    for (const QString& t : {b.telephone, b.mobile1, b.mobile2, b.mobile3})
        if (!t.isEmpty()) tels << t;
    if (!tels.isEmpty()) doc.ajouter({pdf::espace(2), pdf::texte(tels.join(QStringLiteral(" - ")), centre)});
    doc.ajouter({pdf::espace(6), pdf::filet(1.5), pdf::espace(6)});

    // The left column takes the width that remains and the date only what its text needs, so a
    // long filter summary wraps under the title instead of pushing the date off the page.
    doc.ajouter(pdf::ligne(
        {{pdf::colonne(
              {pdf::texte(QStringLiteral("HISTORIQUE DES COMMANDES"), pdf::Style{.taille = base + 1, .gras = true}),
               pdf::texte(resume, pdf::Style{.taille = base - 1, .couleur = kGrisListesFrs})}),
          pdf::Largeur::part()},
         {pdf::texte(aujourdhui.toString(kJourListesFrs), pdf::Style{.taille = base, .alignement = Alignement::Droite}),
          pdf::Largeur::naturelle()}},
        {.espacement = 8, .vertical = pdf::AlignementVertical::Milieu}));
    doc.ajouter(pdf::espace(8));

    const pdf::Style corps{.taille = table};
    // The order number, the date and the amounts never wrap: their columns grow past their widths
    // when the large page's text needs it, and the supplier column gives way.
    auto tableau = std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{0, 55, Alignement::Centre, true},
                                                                             {0, 60, Alignement::Centre, true},
                                                                             {1, 0, Alignement::Gauche},
                                                                             {0, 45, Alignement::Centre},
                                                                             {0, 75, Alignement::Droite, true},
                                                                             {0, 65, Alignement::Centre}},
                                                  pdf::StyleTableau{.corps = corps,
                                                                    .entete = corps.enGras(),
                                                                    .fondEntete = QColor(224, 224, 224),
                                                                    .trait = 0.5,
                                                                    .marge = QMarginsF(4, 3, 4, 3),
                                                                    .repeterEntete = false});
    tableau->entete({"N° BC", "Date", "Fournisseur", "Art.", "Montant", "État"});
    // Each listed order adds its amount whatever its state, so the total follows exactly the rows
    // the caller passes in.
    Montant total;
    for (const StockAppro& a : commandes) {
        // The six cells follow the order of the column list and of the headings; a column added to
        // one must be added to all, and to the totals row below. "Art." counts the order's lines,
        // not the units ordered.
        tableau->ligne({numeroBonCommande(a.id), a.date.toString(kJourListesFrs),
                        a.fournisseurNom.isEmpty() ? QStringLiteral("—") : a.fournisseurNom,
                        QString::number(a.lignes.size()), Formatters::nombre(a.montantTotal),
                        statutListeCommandes(a.statut)});
        total += a.montantTotal;
    }
    // The totals are an ordinary last row of the same table, so the sum stands under the amounts
    // it adds up. The empty cells hold the unused columns in place, and the first cell overrides
    // its column's centring.
    tableau->ligne(
        {pdf::Cellule(QStringLiteral("TOTAUX")).aligne(Alignement::Gauche), QString(),
         QStringLiteral("%1 commande(s)").arg(commandes.size()), QString(), Formatters::nombre(total), QString()},
        {.fond = QColor(238, 238, 238), .style = corps.enGras()});
    doc.ajouter(pdf::Bloc(tableau));
    return doc.generer();
}

// Sums amounts by type and leaves the signs to solde(): a debit of 1000, a payment of 400 and a
// cancellation of 100 give a balance of 500. Only the rows passed in count, so with a filtered
// list the balance covers that selection alone. A row of another type enters no sum.
TotauxVersements totauxVersements(const QList<FournisseurTransaction>& lignes) {
    TotauxVersements t;
    for (const FournisseurTransaction& l : lignes) {
        if (l.type == QLatin1String("debit"))
            t.debits += l.montant;
        else if (l.type == QLatin1String("paiement"))
            t.paiements += l.montant;
        else if (l.type == QLatin1String("annulation"))
            t.annulations += l.montant;
    }
    return t;
}

QByteArray versementsFournisseurs(const QList<FournisseurTransaction>& lignes, const ConfigCave& b,
                                  const pdf::FormatPage& format, const Polices& polices, const QStringList& filtres,
                                  const QDate& aujourdhui) {
    const bool grand = grandePageListesFrs(format);
    const double identite = grand ? 11 : 9;
    const double cellule = grand ? 10 : 8.5;
    const double pied = grand ? 10 : 9;
    pdf::Document doc(format.avecMarges(grand ? 30 : 20), pdf::Theme{polices.regulier, polices.gras});
    doc.definirTitre(QStringLiteral("Versements fournisseurs"));

    // Date, type and amount have set widths; supplier and reason share what is left in the ratio 2
    // to 1.5. On a portrait A4 with margins of 30, 535.28 less 218 leaves 317.28, so about 181 and
    // 136 points.
    const QList<pdf::ColonneTableau> colonnes{{0, grand ? 68.0 : 56.0, Alignement::Centre},
                                              {2, 0, Alignement::Gauche},
                                              {0, grand ? 60.0 : 50.0, Alignement::Centre},
                                              {1.5, 0, Alignement::Gauche},
                                              {0, grand ? 90.0 : 75.0, Alignement::Droite}};
    const pdf::Style corps{.taille = cellule};
    const pdf::StyleTableau styleTable{.corps = corps,
                                       .entete = corps.enGras(),
                                       .fondEntete = QColor(224, 224, 224),
                                       .trait = 0.5,
                                       .couleurTrait = QColor(158, 158, 158),
                                       .marge = QMarginsF(4, 5, 4, 5),
                                       .repeterEntete = false};

    QList<pdf::Bloc> entete;
    const pdf::Style centre{.taille = identite, .alignement = Alignement::Centre};
    entete << pdf::texte(b.nom.toUpper(), centre.deTaille(grand ? 18 : 14).enGras());
    if (!b.enteteFacture.isEmpty()) entete << pdf::texte(b.enteteFacture, centre);
    if (!b.adresse.isEmpty() || !b.ville.isEmpty())
        entete << pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, centre);
    // The label belongs to whichever number comes first. The main phone carries it when filled;
    // otherwise it is put before the first mobile below, so it appears once.
    QStringList tel;
    if (!b.telephone.isEmpty()) tel << QStringLiteral("Tél : ") + b.telephone;
    for (const QString& m : {b.mobile1, b.mobile2, b.mobile3})
        if (!m.isEmpty()) tel << m;
    if (!tel.isEmpty()) {
        // first() needs a non-empty list, which the enclosing test guarantees.
        if (b.telephone.isEmpty()) tel.first().prepend(QStringLiteral("Tél : "));
        entete << pdf::texte(tel.join(QStringLiteral("  —  ")), centre);
    }
    QStringList legal;
    if (!b.rccm.isEmpty()) legal << QStringLiteral("RCCM : ") + b.rccm;
    if (!b.ifu.isEmpty()) legal << QStringLiteral("IFU : ") + b.ifu;
    if (!legal.isEmpty()) entete << pdf::texte(legal.join(QStringLiteral("  —  ")), centre);
    entete << pdf::espace(4) << filetCentreListesFrs(1.5, 16) << pdf::espace(6);
    entete << pdf::ligne({{pdf::texte(QStringLiteral("VERSEMENTS FOURNISSEURS"),
                                      pdf::Style{.taille = grand ? 13.0 : 11.0, .gras = true}),
                           pdf::Largeur::part()},
                          {pdf::texte(aujourdhui.toString(kJourListesFrs),
                                      pdf::Style{.taille = grand ? 10.0 : 9.0, .alignement = Alignement::Droite}),
                           pdf::Largeur::naturelle()}},
                         {.espacement = 8, .vertical = pdf::AlignementVertical::Milieu});
    if (!filtres.isEmpty())
        entete << pdf::texte(filtres.join(QStringLiteral("   |   ")),
                             pdf::Style{.taille = grand ? 9.0 : 8.0, .couleur = kGrisListesFrs});
    entete << pdf::espace(8);
    // The headings are a one-row table of their own because they belong to the page header, apart
    // from the body rows. Each heading sets the alignment of its column explicitly where it is not
    // left.
    auto titres = std::make_shared<pdf::Tableau>(colonnes, styleTable);
    titres->ligne({pdf::Cellule(QStringLiteral("Date")).aligne(Alignement::Centre), "Fournisseur",
                   pdf::Cellule(QStringLiteral("Type")).aligne(Alignement::Centre), "Motif",
                   pdf::Cellule(QStringLiteral("Montant")).aligne(Alignement::Droite)},
                  {.fond = QColor(224, 224, 224), .style = corps.enGras()});
    entete << pdf::Bloc(titres);
    const pdf::Bloc bandeEntete = pdf::colonne(entete);
    // The header is the same on each page, so it is built once; the callback keeps its own copy of
    // the block and needs nothing from this function's locals.
    doc.definirEntete([bandeEntete](const pdf::InfoPage&) { return bandeEntete; });

    // Computed once, ahead of the footer, so each page shows the totals of the whole list and not
    // of the rows printed on it. The balance also takes cancellations off, so it can be lower than
    // the printed debits less the printed payments.
    const TotauxVersements t = totauxVersements(lignes);
    const pdf::Style sPied{.taille = pied};
    const double tailleSolde = grand ? 13 : 11;
    const double tailleLegende = grand ? 9 : 8;
    // Capturing by value gives the callback its own totals, styles and sizes. Unlike the header,
    // the footer is rebuilt at each call, because the page number changes.
    doc.definirPied([=](const pdf::InfoPage& page) {
        // The stretching empty cell near the end takes the spare width and pushes the balance to
        // the right edge; bottom alignment sets the two totals level with the foot of the two-line
        // balance.
        const pdf::Bloc totaux = pdf::ligne(
            {{pdf::texte(QStringLiteral("Total débits : "), sPied), pdf::Largeur::naturelle()},
             {pdf::texte(Formatters::nombre(t.debits), sPied.enGras()), pdf::Largeur::naturelle()},
             {pdf::espace(20), pdf::Largeur::fixe(20)},
             {pdf::texte(QStringLiteral("Total paiements : "), sPied), pdf::Largeur::naturelle()},
             {pdf::texte(Formatters::nombre(t.paiements), sPied.enGras()), pdf::Largeur::naturelle()},
             {pdf::espace(0), pdf::Largeur::part()},
             {pdf::colonne(
                  {pdf::texte(QStringLiteral("Solde restant dû"),
                              pdf::Style{.taille = tailleLegende, .alignement = Alignement::Droite}),
                   pdf::texte(Formatters::nombre(t.solde()),
                              pdf::Style{.taille = tailleSolde, .gras = true, .alignement = Alignement::Droite})}),
              pdf::Largeur::naturelle()}},
            {.vertical = pdf::AlignementVertical::Bas});
        return pdf::colonne(
            {pdf::espace(8), filetCentreListesFrs(0.8, 16), totaux, pdf::espace(4),
             pdf::texte(QStringLiteral("Page %1 / %2").arg(page.numero).arg(page.total),
                        pdf::Style{.taille = 8, .couleur = kGrisListesFrs, .alignement = Alignement::Centre})});
    });

    // No headings are set on this table: the page header already prints them directly above, and
    // setting them here would show them twice on the first page.
    auto tableau = std::make_shared<pdf::Tableau>(colonnes, styleTable);
    for (const FournisseurTransaction& l : lignes) {
        const bool paiement = l.type == QLatin1String("paiement");
        tableau->ligne(
            {l.createdAt.toString(kJourListesFrs), l.fournisseurNom, paiement ? "Paiement" : "Débit",
             l.motif.isEmpty() ? QStringLiteral("—") : l.motif,
             pdf::Cellule(Formatters::nombre(l.montant), corps.enGras(paiement).aligne(Alignement::Droite))});
    }
    doc.ajouter(pdf::Bloc(tableau));
    return doc.generer();
}

}  // namespace listesfournisseurs

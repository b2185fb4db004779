/*
 * Lays out the printable list of closings and names the PDF files. The builder writes the shop
 * header and the title line, turns the closings into rows of text while adding up the totals, then
 * sizes the columns from those same texts before it fills the table. The texts must therefore all
 * exist before the table is created. A difference travels beside its text as an amount, because
 * its sign chooses the colour of the cell.
 */
#include "screens/caisse/historique_arrets_pdf.h"

#include "core/utils/formatters.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

#include <QFontMetricsF>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace historiquearrets {

namespace {

// Text sizes for the parts of the page, from the shop name to the page number. The a4 flag picks
// the set, not the page format, so the caller must keep the two in step.
struct TaillesListeArrets {
    double nom, entete, titre, periode, table, pied;
};
constexpr TaillesListeArrets kListeA4{20, 12, 13, 11, 9, 8};
constexpr TaillesListeArrets kListeA5{15, 10, 11, 9, 8, 7};
const QColor kVertListe(0x2E, 0x7D, 0x32);
const QColor kRougeListe(0xC6, 0x28, 0x28);

// The weights of the columns; the amount columns grow to their widest text or heading word, so that
// no number or heading is broken on the narrow page, and the others share what is left.
QList<pdf::ColonneTableau> colonnesListe(const pdf::Theme& theme, double largeur, const QList<QStringList>& textes,
                                         const pdf::Style& corps) {
    using pdf::Alignement;
    // The date column is fixed at 80. A width of 0 means that the column takes its share by
    // weight, and the weights add up to 7.
    QList<pdf::ColonneTableau> c{
        {0, 80, Alignement::Gauche},   {0.8, 0, Alignement::Droite}, {0.8, 0, Alignement::Droite},
        {0.55, 0, Alignement::Droite}, {0.8, 0, Alignement::Droite}, {0.7, 0, Alignement::Droite},
        {0.7, 0, Alignement::Droite},  {1.5, 0, Alignement::Centre}, {1.15, 0, Alignement::Centre}};
    // A tiny image stands in for the page, since text can only be measured against a paint device.
    // At 72 dpi the widths come out in the units of the page.
    QImage appareil(4, 4, QImage::Format_ARGB32);
    appareil.setDotsPerMeterX(2835);  // 72 dpi: one unit per point
    appareil.setDotsPerMeterY(2835);
    pdf::Contexte ctx(theme, &appareil);
    // Bold is measured because the headings, the net column, the differences and the totals row
    // are drawn in it.
    const QFontMetricsF& m = ctx.mesure(corps.enGras()).metriques;
    QList<double> besoin(c.size(), 0.0);
    // Only the six amount columns are measured. A heading counts by its widest line, since it is
    // broken at "\n"; the 8 is the left and right cell margin of 4 each, and the 1 is slack.
    for (qsizetype i = 1; i <= 6; ++i)
        for (const QString& t : textes.at(i))
            for (const QString& mot : t.split(QLatin1Char('\n')))
                besoin[i] = std::max(besoin[i], m.horizontalAdvance(mot) / ctx.echelle() + 8 + 1);
    // Fixing one column takes room from the others, so the shares are worked out again until a
    // pass changes nothing. With a width of 500, 420 is left for a weight of 7, or 60 per unit: a
    // column of weight 0.8 gets 48, and if it needs 60 it is fixed there. The next pass shares 360
    // over 6.2, about 58 per unit. It ends because a fixed column is skipped from then on.
    for (bool change = true; change;) {
        change = false;
        double fixe = 0, poids = 0;
        for (const auto& col : c) {
            if (col.largeur > 0)
                fixe += col.largeur;
            else
                poids += col.poids;
        }
        const double reste = std::max(0.0, largeur - fixe);
        for (qsizetype i = 1; i <= 6; ++i) {
            if (c[i].largeur > 0 || poids <= 0 || reste * c[i].poids / poids >= besoin[i]) continue;
            c[i].largeur = besoin[i];
            change = true;
        }
    }
    return c;
}

}  // namespace

// No extension: the name also serves as the print job's name, and the preview adds ".pdf" itself.
// Dashes replace the slashes of the dates, which a file name cannot hold.
QString nomFichierListe(const QDate& du, const QDate& au) {
    return QStringLiteral("HistoriqueCaisse_") + du.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('_') +
           au.toString(QStringLiteral("dd-MM-yyyy"));
}

QString nomFichierArret(const QDateTime& createdAt) {
    return QStringLiteral("ArretCaisse_") + createdAt.toString(QStringLiteral("dd-MM-yyyy_HHmm"));
}

QByteArray _construireListePdf(const ConfigCave& b, const pdf::PolicePtr& gras, const pdf::PolicePtr& regulier,
                               const pdf::FormatPage& formatDemande, bool a4, const QList<ArretHistorique>& arrets,
                               const QDate& du, const QDate& au, const QDateTime& imprimeLe) {
    using pdf::Alignement;
    const TaillesListeArrets& t = a4 ? kListeA4 : kListeA5;
    pdf::Document doc(formatDemande.avecMarges(20), pdf::Theme{regulier, gras});
    doc.definirPied(pdf::piedPagination(pdf::Style{.taille = t.pied}.aligne(Alignement::Droite),
                                        QStringLiteral("Page %1/%2"), 0, 0.5, 4));

    const pdf::Style centre = pdf::Style{.alignement = Alignement::Centre};
    doc.ajouter(pdf::texte(b.nom.toUpper(), centre.deTaille(t.nom).enGras()));
    const pdf::Style sEntete = centre.deTaille(t.entete);
    if (!b.enteteFacture.isEmpty()) doc.ajouter({pdf::espace(3), pdf::texte(b.enteteFacture, sEntete)});
    // The town is printed only behind an address; without an address the whole line is left out.
    if (!b.adresse.isEmpty())
        doc.ajouter({pdf::espace(2),
                     pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, sEntete)});
    // Joined from the numbers that are filled in, so a single one has no stray dash.
    QStringList tels;
    if (!b.telephone.isEmpty()) tels << b.telephone;
    if (!b.mobile1.isEmpty()) tels << b.mobile1;
    if (!tels.isEmpty()) doc.ajouter({pdf::espace(2), pdf::texte(tels.join(QStringLiteral(" - ")), sEntete)});
    doc.ajouter({pdf::espace(5), pdf::filet(1.5), pdf::espace(5)});

    const QString format = QStringLiteral("dd/MM/yyyy");
    doc.ajouter(pdf::ligne(
        {{pdf::texte(QStringLiteral("HISTORIQUE ARRÊTS DE CAISSE"), pdf::Style{.taille = t.titre, .gras = true}),
          pdf::Largeur::part()},
         {pdf::texte(QStringLiteral("Du ") + du.toString(format) + QStringLiteral(" au ") + au.toString(format) +
                         QStringLiteral("  |  Imprimé le ") + imprimeLe.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                     pdf::Style{.taille = t.periode, .alignement = Alignement::Droite}),
          pdf::Largeur::naturelle()}},
        {.espacement = 8, .vertical = pdf::AlignementVertical::Bas}));
    doc.ajouter(pdf::espace(8));

    const pdf::Style corps = pdf::Style{.taille = t.table};
    const pdf::Style grasT = corps.enGras();
    const QStringList titres{"Date\narret", "Net\nSysteme", "Mt\nCaisse", "Ecart", "Especes",
                             "Mobile",      "Carte",        "Agent",      "Caisse"};
    // A row as printed, in the order of the headings, with the difference kept as an amount for
    // its colour.
    struct Rang {
        QStringList textes;
        Montant ecart;
    };
    QList<Rang> rangs;
    // The totals are summed from the amounts, not from the texts, during the pass that builds the
    // rows.
    Montant net, compte, ecart, especes, mobile, carte;
    for (const ArretHistorique& a : arrets) {
        const Montant e = a.manqueSurplusGeneral();
        rangs.push_back(
            {{a.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")), Formatters::nombre(a.netSystemeGlobal()),
              Formatters::nombre(a.totalCompte()), texteMontant(e, StyleMontant::document, SigneMontant::ecart),
              Formatters::nombre(a.sysEspeces), Formatters::nombre(a.sysMobile), Formatters::nombre(a.sysCarte),
              a.agentNom && !a.agentNom->isEmpty() ? *a.agentNom : QStringLiteral("-"),
              a.caisseNom.isEmpty() ? QStringLiteral("-") : a.caisseNom},
             e});
        net += a.netSystemeGlobal();
        compte += a.totalCompte();
        ecart += e;
        especes += a.sysEspeces;
        mobile += a.sysMobile;
        carte += a.sysCarte;
    }
    const QStringList totaux{"TOTAUX",
                             Formatters::nombre(net),
                             Formatters::nombre(compte),
                             texteMontant(ecart, StyleMontant::document, SigneMontant::ecart),
                             Formatters::nombre(especes),
                             Formatters::nombre(mobile),
                             Formatters::nombre(carte),
                             QString(),
                             QString()};
    // The texts turned from rows to columns for measuring. The totals are included because a sum
    // is often wider than the amounts above it.
    QList<QStringList> parColonne(titres.size());
    for (qsizetype i = 0; i < titres.size(); ++i) {
        parColonne[i] << titres.at(i) << totaux.at(i);
        for (const Rang& r : rangs) parColonne[i] << r.textes.at(i);
    }
    auto tableau =
        std::make_shared<pdf::Tableau>(colonnesListe(doc.theme(), doc.format().largeurUtile(), parColonne, corps),
                                       pdf::StyleTableau{.corps = corps,
                                                         .entete = grasT,
                                                         .fondEntete = QColor(0xE0, 0xE0, 0xE0),
                                                         .trait = 0.5,
                                                         .marge = QMarginsF(4, 4, 4, 4)});
    tableau->entete({titres.begin(), titres.end()});
    // Red below zero, green from zero up, as on the screen; the totals row uses it for the summed
    // difference too.
    auto couleur = [&](const Montant& m) {
        return grasT.aligne(pdf::Alignement::Droite).enCouleur(m.estNegatif() ? kRougeListe : kVertListe);
    };
    for (const Rang& r : rangs) {
        const QStringList& x = r.textes;
        tableau->ligne({x.at(0), pdf::Cellule(x.at(1), grasT.aligne(pdf::Alignement::Droite)), x.at(2),
                        pdf::Cellule(x.at(3), couleur(r.ecart)), x.at(4), x.at(5), x.at(6), x.at(7), x.at(8)});
    }
    // Must have as many cells as the headings: the last two, agent and register, have no total and
    // stay empty.
    tableau->ligne({totaux.at(0), totaux.at(1), totaux.at(2), pdf::Cellule(totaux.at(3), couleur(ecart)), totaux.at(4),
                    totaux.at(5), totaux.at(6), QString(), QString()},
                   {.fond = QColor(0xEE, 0xEE, 0xEE), .style = grasT});
    doc.ajouter(pdf::Bloc(tableau));
    return doc.generer();
}

}  // namespace historiquearrets

/*
 * Builds the statistics report as PDF bytes in memory: shop header, key figures, payment modes,
 * top products, cash evolution and a closing count line. buildRapportPdf picks the text sizes,
 * sets up the document and its footer, then hands one Rapport to the ajouter functions, whose call
 * order is the order on paper. Those functions turn figures into tables through the styles of Mise
 * and append them to the shared document. Sections pass through ensemble, which measures them
 * before deciding how they may break across pages. The functions after the unnamed namespace hold
 * the rules for file name, amounts, shares and monthly grouping, and the sections use them too.
 */
#include "screens/statistiques/rapport_statistiques_pdf.h"

#include "core/utils/formatters.h"
#include "platform/dates_stockage.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"
#include "screens/statistiques/statistiques_etat.h"

#include <QImage>
#include <QLocale>
#include <QStringList>

namespace rapportstats {

namespace {

// Text sizes in points. The two constants below fill the members by position, so reordering the
// members would silently swap sizes between header, body and footer.
struct Tailles {
    double nom, entete, periode, section, corps, resume, pied;
};
constexpr Tailles kA4{20, 13, 12, 10, 10, 10, 8};
constexpr Tailles kA5{15, 10, 9, 8.5, 8.5, 8, 8};

const QColor kGris(224, 224, 224);
const QColor kBleuPale(0xDD, 0xEB, 0xF7);
const QColor kVertPale(0xDF, 0xF2, 0xE1);

using pdf::Alignement;
using pdf::Cellule;

// Styles, amounts and small blocks shared by the sections, all derived from one size set and one
// currency. The sizes are held by reference, so they must outlive this object; kA4 and kA5 do.
struct Mise {
    const Tailles& t;
    QString devise;
    pdf::Style corps() const { return pdf::Style{.taille = t.corps}; }
    pdf::Style gras() const { return corps().enGras(); }
    pdf::Style titre() const { return pdf::Style{.taille = t.section, .gras = true}; }
    QString m(const Montant& v) const { return montantDevise(v, devise); }

    // Cells stay on one line. The border and margins equal those of titreSection and rangeePleine,
    // so tables and bands stacked together look like one block; change them in all three places.
    // The repeated header serves the tables that run over several pages.
    pdf::StyleTableau styleTableau() const {
        pdf::StyleTableau s;
        s.corps = corps().surUneLigne();
        s.entete = titre().aligne(Alignement::Centre);
        s.fondEntete = kGris;
        s.trait = 0.5;
        s.marge = QMarginsF(4, 3, 4, 3);
        s.repeterEntete = true;
        return s;
    }

    // Every caption centred, whatever its column's alignment.
    static QList<Cellule> rangeeEntete(const QStringList& titres) {
        QList<Cellule> c;
        for (const QString& t : titres) c.append(Cellule(t).aligne(Alignement::Centre));
        return c;
    }

    pdf::Bloc titreSection(const QString& texte) const {
        return pdf::boite(pdf::texte(texte, titre()),
                          pdf::StyleBoite{.marge = QMarginsF(4, 3, 4, 3), .fond = kGris, .trait = 0.5});
    }

    // The label takes the width left over by the amount, which keeps its natural width and sits at
    // the right edge.
    pdf::Bloc rangeePleine(const QString& libelle, const QString& montant, const QColor& fond) const {
        return pdf::boite(
            pdf::ligne({{pdf::texte(libelle, gras()), pdf::Largeur::part()},
                        {pdf::texte(montant, gras().aligne(Alignement::Droite)), pdf::Largeur::naturelle()}},
                       {.espacement = 8}),
            pdf::StyleBoite{.marge = QMarginsF(4, 3, 4, 3), .fond = fond, .trait = 0.5});
    }

    // Two label and value pairs for one row of the four-column tables, in the column order of
    // colsKpi. Empty strings leave a pair blank while still filling its cells.
    QList<Cellule> rangeeIndicateurs(const QString& l1, const QString& v1, const QString& l2, const QString& v2) const {
        return {Cellule(l1, corps().surUneLigne()), Cellule(v1, gras().aligne(Alignement::Droite).surUneLigne()),
                Cellule(l2, corps().surUneLigne()), Cellule(v2, gras().aligne(Alignement::Droite).surUneLigne())};
    }
};

// A section kept on one page, unless it is taller than a page: it then flows.
pdf::Bloc ensemble(const pdf::FormatPage& format, const pdf::Theme& theme, QList<pdf::Bloc> blocs, double piedHauteur) {
    // The column is built first because its height must be known before choosing how to return it.
    pdf::Bloc col = pdf::colonne(std::move(blocs));
    // Only a measuring device: nothing is painted on it, so its 4 by 4 pixels don't matter, but
    // its resolution does. 72 dots per inch divided by 0.0254 metre gives about 2835 dots per
    // metre.
    QImage appareil(4, 4, QImage::Format_ARGB32);
    appareil.setDotsPerMeterX(2835);  // 72 dpi: one unit per point
    appareil.setDotsPerMeterY(2835);
    pdf::Contexte ctx(theme, &appareil);
    // The footer is taken off the usable height. With 700 points usable and a footer of 22.9, a
    // section of 680 exceeds 677.1 and is returned as a plain column that may break.
    if (col->hauteur(ctx, format.largeurUtile()) > format.hauteurUtile() - piedHauteur) return col;
    // The box sets no style of its own; it is there to hold the section in one piece.
    return pdf::boite(col, pdf::StyleBoite{});
}

// What every section is drawn with.
struct Rapport {
    // These references point to locals of buildRapportPdf, so a Rapport must not be kept after
    // that call returns.
    pdf::Document& doc;
    const pdf::FormatPage& format;
    const pdf::Theme& theme;
    const Mise& mise;
    // Height reserved for the footer at the bottom of a page, in points.
    double pied;

    // The qualified name is needed: inside this struct, the member hides the free function of the
    // same name.
    pdf::Bloc ensemble(QList<pdf::Bloc> blocs) const {
        return rapportstats::ensemble(format, theme, std::move(blocs), pied);
    }
};

// The shop's identity, then the report's title and period.
void ajouterEntete(const Rapport& r, const ConfigCave& b, const QDate& debut, const QDate& fin) {
    const Tailles& t = r.mise.t;
    const pdf::Style centre{.alignement = Alignement::Centre};
    r.doc.ajouter(pdf::texte(b.nom.toUpper(), centre.deTaille(t.nom).enGras()));
    const pdf::Style sEntete = centre.deTaille(t.entete);
    if (!b.enteteFacture.isEmpty()) r.doc.ajouter({pdf::espace(2), pdf::texte(b.enteteFacture, sEntete)});
    // The city is printed only along with an address, joined by a dash; without an address this
    // line is dropped.
    if (!b.adresse.isEmpty())
        r.doc.ajouter(
            {pdf::espace(2),
             pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, sEntete)});
    // Collecting the numbers first means the dash appears only when both exist.
    QStringList tels;
    if (!b.telephone.isEmpty()) tels << b.telephone;
    if (!b.mobile1.isEmpty()) tels << b.mobile1;
    if (!tels.isEmpty()) r.doc.ajouter({pdf::espace(2), pdf::texte(tels.join(QStringLiteral(" - ")), sEntete)});
    r.doc.ajouter({pdf::espace(4), pdf::filet(1.5), pdf::espace(6)});

    const QString jj = QStringLiteral("dd/MM/yyyy");
    // Title and period differ in size, 13 against 12 on A4, so both are aligned at the bottom.
    r.doc.ajouter(pdf::ligne(
        {{pdf::texte(QStringLiteral("RAPPORT DE STATISTIQUES"), pdf::Style{.taille = t.entete, .gras = true}),
          pdf::Largeur::part()},
         {pdf::texte(QStringLiteral("Du ") + debut.toString(jj) + QStringLiteral(" au ") + fin.toString(jj),
                     pdf::Style{.taille = t.periode, .alignement = Alignement::Droite}),
          pdf::Largeur::naturelle()}},
        {.espacement = 8, .vertical = pdf::AlignementVertical::Bas}));
    r.doc.ajouter(pdf::espace(10));
}

// Money in is listed on the left and money out on the right; the two halves of a row are otherwise
// unrelated. The totals come from StatKpis and are not summed here, so adding a row to the table
// doesn't change them.
void ajouterIndicateurs(const Rapport& r, const StatKpis& k) {
    const QList<pdf::ColonneTableau> colsKpi{
        {3, 0, Alignement::Gauche}, {2, 0, Alignement::Droite}, {3, 0, Alignement::Gauche}, {2, 0, Alignement::Droite}};
    auto t1 = std::make_shared<pdf::Tableau>(colsKpi, r.mise.styleTableau());
    t1->entete(Mise::rangeeEntete({QStringLiteral("Désignation"), QStringLiteral("Montant"),
                                   QStringLiteral("Désignation"), QStringLiteral("Montant")}));
    t1->ligne(r.mise.rangeeIndicateurs(QStringLiteral("Ventes Encaissées"), r.mise.m(k.encaisse),
                                       QStringLiteral("Dép. caisse"), r.mise.m(k.depensesCaisse)));
    t1->ligne(r.mise.rangeeIndicateurs(QStringLiteral("Vers. client"), r.mise.m(k.versementsClients),
                                       QStringLiteral("Dép. comptables"), r.mise.m(k.depensesComptables)));
    t1->ligne(r.mise.rangeeIndicateurs(QStringLiteral("Avoirs créés"), r.mise.m(k.avoirsCrees),
                                       QStringLiteral("Retours produit"), r.mise.m(k.retours)));
    t1->ligne(r.mise.rangeeIndicateurs(QStringLiteral("Versement compte"), r.mise.m(k.versCompte),
                                       QStringLiteral("Avoirs payés"), r.mise.m(k.avoirsPayes)));
    t1->ligne(r.mise.rangeeIndicateurs(QStringLiteral("Compl. échange"), r.mise.m(k.complementsEchanges),
                                       QStringLiteral("Dép. Personnel"), r.mise.m(k.depensesPersonnel)));
    // Five inflows face six outflows, hence the blank left half.
    t1->ligne(r.mise.rangeeIndicateurs(QString(), QString(), QStringLiteral("Remb. échange"),
                                       r.mise.m(k.remboursementsEchanges)));
    // The totals row.
    {
        const pdf::Style g = r.mise.gras().surUneLigne();
        t1->ligne({QStringLiteral("TOTAL ENTRÉES"), r.mise.m(k.totalEntrees()), QStringLiteral("TOTAL SORTIES"),
                   r.mise.m(k.totalSorties())},
                  {.fond = kGris, .style = g});
    }
    // Same columns as the first table, so both line up, but without a header since these figures
    // are neither inflows nor outflows.
    auto t2 = std::make_shared<pdf::Tableau>(colsKpi, r.mise.styleTableau());
    t2->ligne(r.mise.rangeeIndicateurs(QStringLiteral("CA Période"), r.mise.m(k.caTtc),
                                       QStringLiteral("Crédit accordé"), r.mise.m(k.creditAccorde())));
    t2->ligne(r.mise.rangeeIndicateurs(QStringLiteral("Nb Ventes"), QString::number(k.nbVentes),
                                       QStringLiteral("Panier moyen"), r.mise.m(k.panierMoyen())));
    t2->ligne(r.mise.rangeeIndicateurs(QStringLiteral("Créances actuelles"), r.mise.m(k.creancesActuelles),
                                       QStringLiteral("Avoirs en cours"), r.mise.m(k.avoirsEnCours)));
    t2->ligne(r.mise.rangeeIndicateurs(QStringLiteral("Consignations en cours"), r.mise.m(k.consignationsEnCours),
                                       QStringLiteral("Écart Général"), r.mise.m(k.ecartGeneral)));
    t2->ligne(r.mise.rangeeIndicateurs(QStringLiteral("Bénéfice sur vente"), r.mise.m(k.beneficeVentes), QString(),
                                       QString()));

    // Two equal halves, matching the 3 + 2 and 3 + 2 columns of the table placed right under them.
    const pdf::Bloc bande =
        pdf::ligne({{pdf::boite(pdf::texte(QStringLiteral("ENTRÉES"), r.mise.titre().aligne(Alignement::Centre)),
                                pdf::StyleBoite{.marge = QMarginsF(4, 3, 4, 3), .fond = kGris, .trait = 0.5}),
                     pdf::Largeur::part()},
                    {pdf::boite(pdf::texte(QStringLiteral("SORTIES"), r.mise.titre().aligne(Alignement::Centre)),
                                pdf::StyleBoite{.marge = QMarginsF(4, 3, 4, 3), .fond = kGris, .trait = 0.5}),
                     pdf::Largeur::part()}});
    r.doc.ajouter(r.ensemble(
        {r.mise.titreSection(QStringLiteral("INDICATEURS CLÉS")), bande, t1,
         r.mise.rangeePleine(QStringLiteral("Net Encaissé"), r.mise.m(k.netEspeces()), kBleuPale),
         r.mise.rangeePleine(QStringLiteral("Bénéfice Net Approximatif"), r.mise.m(k.beneficeNet), kVertPale), t2}));
    r.doc.ajouter(pdf::espace(10));
}

// Payment modes: shares of the money received for sales, not of the rows' sum.
void ajouterModes(const Rapport& r, const QList<StatModePaiement>& modes, const StatKpis& k) {
    if (modes.isEmpty()) return;
    auto tm = std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{3, 0, Alignement::Gauche},
                                                                        {0, 50, Alignement::Centre},
                                                                        {2.5, 0, Alignement::Droite},
                                                                        {0, 52, Alignement::Centre}},
                                             r.mise.styleTableau());
    tm->entete({QStringLiteral("Mode"), QStringLiteral("Nb ventes"), QStringLiteral("Montant"), QStringLiteral("%")});
    // The count is added up from the rows, whereas the amount in the totals row is k.encaisse, the
    // base of the percentages.
    qint64 nb = 0;
    for (const StatModePaiement& m : modes) {
        tm->ligne({m.label(), QString::number(m.nb),
                   Cellule(r.mise.m(m.montant), r.mise.gras().surUneLigne()).aligne(Alignement::Droite),
                   partEncaisse(m.montant, k.encaisse)});
        nb += m.nb;
    }
    const pdf::Style g = r.mise.gras().surUneLigne();
    tm->ligne({QStringLiteral("TOTAL"), QString::number(nb), r.mise.m(k.encaisse), QStringLiteral("100 %")},
              {.fond = kGris, .style = g});
    r.doc.ajouter(r.ensemble({r.mise.titreSection(QStringLiteral("RÉPARTITION PAR MODE DE PAIEMENT")), tm}));
    r.doc.ajouter(pdf::espace(10));
}

// Ranks follow the order of the list as received; nothing is sorted here. With ten products the
// last band reads TOTAL TOP 10.
void ajouterTopProduits(const Rapport& r, const QList<StatProduit>& produits, bool a4) {
    if (produits.isEmpty()) return;
    // On A5 the category, quantity and turnover figures shrink (70 to 55, 40 to 32, 110 to 88),
    // while the rank and product name keep theirs.
    auto tp = std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{0, 24, Alignement::Centre},
                                                                        {4, 0, Alignement::Gauche},
                                                                        {0, a4 ? 70.0 : 55.0, Alignement::Gauche},
                                                                        {0, a4 ? 40.0 : 32.0, Alignement::Centre},
                                                                        {0, a4 ? 110.0 : 88.0, Alignement::Droite}},
                                             r.mise.styleTableau());
    tp->entete(Mise::rangeeEntete({QStringLiteral("N°"), QStringLiteral("Produit"), QStringLiteral("Catégorie"),
                                   QStringLiteral("Qté"), QStringLiteral("CA")}));
    int rang = 0;
    for (const StatProduit& p : produits)
        tp->ligne({QString::number(++rang), p.nom, p.categorie, statsregles::_fmtQte(p.qteVendue),
                   Cellule(r.mise.m(p.caTtc), r.mise.gras().surUneLigne()).aligne(Alignement::Droite)});
    r.doc.ajouter(r.ensemble({r.mise.titreSection(QStringLiteral("TOP PRODUITS")), tp,
                              r.mise.rangeePleine(QStringLiteral("TOTAL TOP ") + QString::number(produits.size()),
                                                  r.mise.m(statsregles::totalProduits(produits)), kGris)}));
    r.doc.ajouter(pdf::espace(10));
}

void ajouterEvolution(const Rapport& r, const QList<StatCaveJour>& jours, const QDate& debut, const QDate& fin,
                      bool a4) {
    if (jours.isEmpty()) return;
    const QString jj = QStringLiteral("dd/MM/yyyy");
    // The choice depends on the period requested, not on how many days the list holds, so a long
    // period with three days in it is still shown by month.
    const bool mensuel = rapportMensuel(debut, fin);
    QList<pdf::ColonneTableau> cols;
    if (mensuel)
        cols = {{1, 0, Alignement::Gauche},
                {1, 0, Alignement::Droite},
                {1, 0, Alignement::Droite},
                {1, 0, Alignement::Droite}};
    else
        cols = {{0, a4 ? 72.0 : 58.0, Alignement::Gauche},
                {2, 0, Alignement::Droite},
                {2, 0, Alignement::Droite},
                {2, 0, Alignement::Droite}};
    auto tj = std::make_shared<pdf::Tableau>(cols, r.mise.styleTableau());
    tj->entete(
        Mise::rangeeEntete({mensuel ? QStringLiteral("Mois") : QStringLiteral("Date"), QStringLiteral("Total Entrées"),
                            QStringLiteral("Total Sorties"), QStringLiteral("Net en caisse")}));
    // Running totals, fed by the rangee lambda as it writes each row. Call it exactly once per
    // printed row, and before the totals row is built.
    Montant in, out;
    auto rangee = [&](const QString& libelle, const Montant& e, const Montant& s) {
        // Amounts are printed without the currency here, unlike in the other sections. The net is
        // derived per row: 500 in and 120 out give 380.
        tj->ligne({libelle, Formatters::nombre(e), Formatters::nombre(s),
                   Cellule(Formatters::nombre(e - s), r.mise.gras().surUneLigne()).aligne(Alignement::Droite)});
        in += e;
        out += s;
    };
    if (mensuel) {
        // An explicit French locale keeps the month names in French whatever the machine's
        // settings.
        const QLocale fr(QLocale::French, QLocale::France);
        for (const MoisCaisse& m : parMois(jours))
            rangee(fr.toString(m.premierJour, QStringLiteral("MMM yyyy")), m.entrees, m.sorties);
    } else {
        for (const StatCaveJour& j : jours) rangee(j.jour.toString(jj), j.entrees, j.sorties);
    }
    const pdf::Style g = r.mise.gras().surUneLigne();
    tj->ligne({QStringLiteral("TOTAUX"), Formatters::nombre(in), Formatters::nombre(out), Formatters::nombre(in - out)},
              {.fond = kGris, .style = g});
    r.doc.ajouter(r.ensemble({r.mise.titreSection(mensuel ? QStringLiteral("ÉVOLUTION MENSUELLE DE LA CAISSE")
                                                          : QStringLiteral("ÉVOLUTION JOURNALIÈRE DE LA CAISSE")),
                              tj}));
}

}  // namespace

// Hyphens separate day, month and year because a slash would act as a path separator in a file
// name.
QString nomFichier(const QDate& debut, const QDate& fin) {
    return QStringLiteral("Stats_") + debut.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('_') +
           fin.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".pdf");
}

// An empty currency falls back to FCFA, so callers may pass the shop's setting as it is.
QString montantDevise(const Montant& m, const QString& devise) {
    return texteMontantDevise(m, StyleMontant::document, devise.isEmpty() ? QStringLiteral("FCFA") : devise);
}

// A zero or negative total gives 0 %, which also avoids dividing by zero. Otherwise 2500 out of
// 10000 gives 25, which pourcent1 turns into text.
QString partEncaisse(const Montant& montant, const Montant& encaisse) {
    if (!(encaisse > Montant())) return QStringLiteral("0 %");
    return statsregles::pourcent1(montant.enDouble() / encaisse.enDouble() * 100.0) + QStringLiteral(" %");
}

// Adds up the days that share a month key, so entries of 100 and 50 in one month give a single row
// of 150. Rows come out in order of first appearance, and the input needn't be sorted for the sums
// to be right.
QList<MoisCaisse> parMois(const QList<StatCaveJour>& jours) {
    QList<MoisCaisse> mois;
    // Parallel to mois: the key at index i belongs to the row at index i, so both lists must grow
    // together.
    QStringList cles;
    for (const StatCaveJour& j : jours) {
        const QString cle = datesstockage::mois(j.jour);
        qsizetype i = cles.indexOf(cle);
        if (i < 0) {
            cles.append(cle);
            // The row keeps the first day met for that month, which need not be the 1st. Its
            // amounts start empty and the common lines below add this day as well.
            mois.append({j.jour, {}, {}});
            i = mois.size() - 1;
        }
        mois[i].entrees += j.entrees;
        mois[i].sorties += j.sorties;
    }
    return mois;
}

// Counts the days between the two dates, not the days covered: 1 January to 1 February gives 31
// and stays daily, 2 February gives 32 and turns monthly. Reversed dates give a negative count and
// stay daily.
bool rapportMensuel(const QDate& debut, const QDate& fin) { return debut.daysTo(fin) > 31; }

// The a4 flag only picks text sizes and column widths; the paper comes from formatDemande, so the
// caller must keep the two consistent.
QByteArray buildRapportPdf(const ConfigCave& b, const QDate& debut, const QDate& fin, const pdf::PolicePtr& gras,
                           const pdf::PolicePtr& regulier, const pdf::FormatPage& formatDemande, bool a4,
                           const QList<StatCaveJour>& jours, const StatKpis& k, const QList<StatModePaiement>& modes,
                           const QList<StatProduit>& produits, const QDate& imprimeLe) {
    const Tailles& t = a4 ? kA4 : kA5;
    const Mise mise{t, b.devise};
    // The same format, margins included, goes to the document and to the measuring in ensemble;
    // measuring with another one would give wrong heights.
    const pdf::FormatPage format = formatDemande.avecMarges(24);
    // The regular font comes first here, the reverse of the parameter order.
    const pdf::Theme theme{regulier, gras};
    pdf::Document doc(format, theme);
    doc.definirTitre(QStringLiteral("Rapport de statistiques"));
    // The %1 and %2 markers are left in the text for the pagination to fill, so the string is
    // built by concatenation and never through arg.
    doc.definirPied(
        pdf::piedPagination(pdf::Style{.taille = t.pied}.aligne(Alignement::Droite),
                            QStringLiteral("Imprimé le ") + imprimeLe.toString(QStringLiteral("dd/MM/yyyy")) +
                                QStringLiteral("  •  Page %1/%2"),
                            0, 0.5, 4),
        6);
    // Footer height: 8 points of text times 1.3 is 10.4, plus 12.5 makes 22.9. The 4.5 and the 6
    // repeat the 0.5, 4 and 6 given to the footer above, so change them together.
    const Rapport r{doc, format, theme, mise, t.pied * 1.3 + 4.5 + 6 + 2};

    ajouterEntete(r, b, debut, fin);
    ajouterIndicateurs(r, k);
    ajouterModes(r, modes, k);
    ajouterTopProduits(r, produits, a4);
    ajouterEvolution(r, jours, debut, fin, a4);

    doc.ajouter(pdf::espace(8));
    // The day count is the number of entries in the list, not the length of the period.
    doc.ajouter(pdf::texte(QString::number(jours.size()) + QStringLiteral(" jour(s)  •  ") +
                               QString::number(k.nbVentes) + QStringLiteral(" vente(s)"),
                           pdf::Style{.taille = t.resume, .alignement = Alignement::Centre}));
    return doc.generer();
}

}  // namespace rapportstats

/*
 * Turns a list of products into the bytes of a paged PDF table. A builder picks the active
 * columns, converts their weights to widths, then makes one line per product or per category and
 * notes which line ranges share a category. The page split comes from line counts and fixed
 * heights alone, and the same row positions later place the merged category boxes over the table,
 * so the sizes used for counting and for drawing have to stay equal. Each page then gets its table
 * and boxes, and the last one also gets the totals.
 */
#include "screens/stock/liste_produits_pdf.h"

#include "core/utils/formatters.h"
#include "core/utils/police_pdf.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"
#include "screens/shared/stock_regles.h"

#include <QMap>

#include <cmath>

namespace listeproduitspdf {

// Combines master switches with each column's own id. Leaving out designation gives one line per
// category: the per-product columns go, and stock_total shows even with the warehouse off. Leaving
// out categorie also removes the two category totals; leaving out stock removes bout and mag but
// not stock_total, which has its own id. The weights are relative shares, not fractions of the
// page: with the warehouse off and nothing masked, the active ones add up to 1.31, and generer()
// divides by that sum.
QList<ColonnePdf> colonnes(bool magasinActif, const QSet<QString>& m) {
    const bool detail = !m.contains(QStringLiteral("designation"));
    const bool categorie = !m.contains(QStringLiteral("categorie"));
    const bool stock = !m.contains(QStringLiteral("stock"));
    auto pas = [&m](const char* id) { return !m.contains(QString::fromLatin1(id)); };
    return {
        {QStringLiteral("categorie"), QStringLiteral("Catégorie"), 0.14, categorie},
        {QStringLiteral("designation"), QStringLiteral("Désignation"), 0.22, detail},
        {QStringLiteral("qte_casier"), QStringLiteral("Qté/casier"), 0.06, detail && pas("qte_casier")},
        {QStringLiteral("bout"), magasinActif ? QStringLiteral("Bout.") : QStringLiteral("Stock"),
         magasinActif ? 0.06 : 0.08, detail && stock},
        {QStringLiteral("mag"), QStringLiteral("Mag."), 0.06, detail && magasinActif && stock},
        {QStringLiteral("stock_total"), QStringLiteral("Stock T."), 0.07,
         (!detail || magasinActif) && pas("stock_total")},
        {QStringLiteral("consignation"), QStringLiteral("Stock\nConsigné"), 0.07, detail && pas("consignation")},
        {QStringLiteral("pa"), QStringLiteral("P.A"), 0.08, detail && pas("pa")},
        {QStringLiteral("pv"), QStringLiteral("PV Std"), 0.08, detail && pas("pv")},
        {QStringLiteral("valo_pa"), QStringLiteral("Val. PA"), 0.13, pas("valo_pa")},
        {QStringLiteral("valo_pv"), QStringLiteral("Val. PV"), 0.13, pas("valo_pv")},
        {QStringLiteral("mt_total_pa_cat"), QStringLiteral("Mt Total PA/Cat."), 0.09, detail && categorie},
        {QStringLiteral("mt_total_pv_cat"), QStringLiteral("Mt Total PV/Cat."), 0.09, detail && categorie},
        {QStringLiteral("marge"), QStringLiteral("Marge"), 0.07, pas("marge")},
        {QStringLiteral("taux_marge"), QStringLiteral("Taux de\nmarge"), 0.07, pas("taux_marge")},
    };
}

namespace {

// Heights in points of a table row, the table header and the page foot, then the page margin.
// paginer() subtracts them and the builder draws with them, so both sides must keep using these
// constants rather than literals of their own.
constexpr double kLigne = 22;
constexpr double kEntete = 26;
constexpr double kPied = 16;
constexpr double kMarge = 22;

// Portrait page heights in points. paginer() counts with these figures instead of asking
// pdf::FormatPage, so they must agree with the format generer() picks.
double hauteurPage(bool a5) { return a5 ? 595.28 : 841.89; }
// These sizes are written a second time in the constructor of Constructeur, as corps_ and
// secondaire_. Changing one side alone would make the counted heights differ from the drawn ones.
double tailleCorps(bool a5) { return a5 ? 8 : 9; }
double tailleSecondaire(bool a5) { return a5 ? 11 : 12; }

}  // namespace

// Walks through the lines once, giving each a page and a row, without measuring any text. On A4
// with three banner lines the first page takes 28 rows and the following ones 34; on A5 it is 17
// and 23. With no lines at all the lists stay empty and the synthesis falls on page 0, so there is
// still one page to print.
Pagination paginer(bool a5, int lignesBanniere, int nbLignes) {
    const double h = hauteurPage(a5);
    // Height reserved for the banner's name and optional lines: on A4 with three of them, 28 + 3 *
    // (12 + 4) = 76. The sum below adds fixed amounts for the rest of the banner. A change to the
    // content or spacing of banniere() has to be carried over here.
    const double banniere = (a5 ? 24 : 28) + lignesBanniere * (tailleSecondaire(a5) + 4);
    Pagination p;
    p.capacitePremiere =
        int(std::floor((h - 2 * kMarge - (banniere + 16 + (a5 ? 20 : 22) + 10) - kPied - kEntete) / kLigne));
    p.capaciteSuivantes = int(std::floor((h - 2 * kMarge - kPied - kEntete) / kLigne));
    int page = 0, rang = 0, capacite = p.capacitePremiere;
    for (int i = 0; i < nbLignes; ++i) {
        // The page turns only when a further line needs room, so a list that exactly fills a page
        // does not open the next one here. The test on the synthesis below then sees zero free
        // rows.
        if (rang >= capacite) {
            ++page;
            rang = 0;
            capacite = p.capaciteSuivantes;
        }
        p.pageDeLigne.push_back(page);
        p.rangDeLigne.push_back(rang);
        ++rang;
    }
    // Room the synthesis needs: 69 points on A4, so four free rows, and 66 on A5, where three rows
    // of 22 are just enough. Example on A4 with three banner lines: 60 lines fill 28 + 32 rows,
    // the 2 free rows give 44 points, and the synthesis moves to page index 2, making three pages.
    const double synthese = (6 + tailleCorps(a5)) * 3 + 8 + 16;
    p.pageSynthese = (capacite - rang) * kLigne < synthese ? page + 1 : page;
    return p;
}

QString pdfSafe(const QString& texte) {
    QString t = texte;
    // The pair has to be replaced before the single characters, or one Windows line break would
    // become two spaces.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qsizetype debut = 0, fin = t.size();
    while (debut < fin && t.at(debut) == QLatin1Char(' ')) ++debut;
    while (fin > debut && t.at(fin - 1) == QLatin1Char(' ')) --fin;
    // Only spaces are trimmed, and runs of spaces inside the text stay as they are. For a text of
    // spaces alone debut meets fin and the result is empty, which cellule() relies on to print a
    // dash for a blank category.
    return t.mid(debut, fin - debut);
}

}  // namespace listeproduitspdf

namespace listeproduitspdf {
namespace {

const QString kTiret = QStringLiteral("—");
const QColor kMarine(0x1A, 0x3A, 0x5C);
const QColor kGris(0x61, 0x61, 0x61);
const QColor kFondEntete(0xE0, 0xE0, 0xE0);
const QColor kFondTotal(0xEE, 0xF1, 0xF5);

// One printed row. In the category form produit is merely the first product of the category, used
// for its name, and valoPA and valoPV hold the category's sums. The pointer goes into
// StockPdfArgs::produits, so that list must stay alive and unchanged while the document is built.
struct LigneStock {
    const StockProduit* produit = nullptr;
    Montant valoPA;
    Montant valoPV;
    Montant totalPACategorie;
    Montant totalPVCategorie;
    // Filled only in the category form; rows for single products leave it at its default.
    Quantite qteCategorie;
};

// A run of consecutive lines of one category, as the half-open range from debut to fin. Two
// categories of 3 and 2 products give 0 to 3 and 3 to 5. The indices count over the whole
// document, and zoneTableau() cuts them to the page.
struct GroupeStock {
    QString libelle;
    int debut = 0;
    int fin = 0;
    Montant totalPA;
    Montant totalPV;
};

// A text that fits its narrow column by getting smaller, never by losing characters: a header
// keeps to its two lines ("Qté/casier" may break after the slash, never inside "casier"), a number
// keeps to one line whatever its length ("11 100" is never cut at its narrow space).
class TexteAjuste : public pdf::Element {
public:
    enum class Genre { Entete, Nombre };
    TexteAjuste(QString texte, pdf::Style style, Genre genre)
        : texte_(std::move(texte)), style_(std::move(style)), genre_(genre) {
        if (genre_ == Genre::Nombre) style_ = style_.surUneLigne();
    }
    // Measuring and drawing each work out the size again from the width they are given; nothing is
    // stored between them. They agree as long as both get the same width.
    double hauteur(pdf::Contexte& c, double largeur) const override {
        const pdf::Style s = ajuste(c, largeur);
        return pdf::composer(c, texte_, s, largeur).hauteur();
    }
    void dessiner(pdf::Peintre& p, const QRectF& zone) const override {
        const pdf::Style s = ajuste(p.contexte(), zone.width());
        p.composition(zone, pdf::composer(p.contexte(), texte_, s, zone.width()), s, pdf::AlignementVertical::Milieu);
    }

private:
    // The pieces no line may split: the words, a slash ending the piece before it.
    QStringList morceaux() const {
        // Line breaks count as spaces here, and a slash at the very end of a word makes no empty
        // piece. "Qté/casier" gives "Qté/" and "casier"; "Taux de\nmarge" gives "Taux", "de" and
        // "marge".
        QStringList r;
        const QString t = QString(texte_).replace(QLatin1Char('\n'), QLatin1Char(' '));
        for (const QString& mot : t.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            qsizetype debut = 0;
            for (qsizetype i = 0; i < mot.size(); ++i)
                if (mot.at(i) == QLatin1Char('/') && i + 1 < mot.size()) {
                    r << mot.mid(debut, i + 1 - debut);
                    debut = i + 1;
                }
            r << mot.mid(debut);
        }
        return r;
    }
    // A number fits when its single line is no wider than the column. A header must pass two
    // tests: few enough lines, and no unbreakable piece wider than the column, since counting
    // lines alone would accept a word split in the middle.
    bool tient(pdf::Contexte& c, const pdf::Style& s, double largeur) const {
        if (genre_ == Genre::Nombre) return pdf::largeurTexte(c, texte_, s) <= largeur;
        pdf::Style libre = s;
        // The limit is lifted for the trial layout so that surplus lines are counted; with the
        // limit on, the layout could not show that there are too many. The count is then compared
        // with the limit of the original style.
        libre.maxLignes = 0;
        if (pdf::composer(c, texte_, libre, largeur).lignes.size() > std::max(1, style_.maxLignes)) return false;
        for (const QString& m : morceaux())
            if (pdf::largeurTexte(c, m, s) > largeur) return false;
        return true;
    }
    // The largest size, in half points, at which the text fits.
    pdf::Style ajuste(pdf::Contexte& c, double largeur) const {
        // Steps down by 0.5 from the style's own size, for instance 9, 8.5, 8, until the text
        // fits. The floor, 1 for numbers and 2 for headers, ends the loop even for a text that
        // still does not fit, and a column of no width therefore cannot hang it.
        pdf::Style s = style_;
        const double plancher = genre_ == Genre::Nombre ? 1.0 : 2.0;
        while (s.taille > plancher && !tient(c, s, largeur)) s.taille = std::max(plancher, s.taille - 0.5);
        return s;
    }
    QString texte_;
    pdf::Style style_;
    Genre genre_;
};

pdf::Bloc ajuste(const QString& texte, const pdf::Style& s, TexteAjuste::Genre g) {
    return pdf::Bloc(std::make_shared<TexteAjuste>(texte, s, g));
}

// Shared by the column definitions, the headers and the cells, so a heading lines up with its
// figures. An id not listed here is centred, which includes the quantities.
pdf::Alignement alignFor(const QString& id) {
    if (id == QLatin1String("designation")) return pdf::Alignement::Gauche;
    static const QSet<QString> droite{QStringLiteral("pa"),      QStringLiteral("pv"),
                                      QStringLiteral("marge"),   QStringLiteral("taux_marge"),
                                      QStringLiteral("valo_pa"), QStringLiteral("valo_pv")};
    return droite.contains(id) ? pdf::Alignement::Droite : pdf::Alignement::Centre;
}

// The document's builders, over one set of arguments.
class Constructeur {
public:
    // Keeps references to the arguments and the clock, so both must outlive the object.
    // Initialisation follows the order of the member declarations: a5_ has to stay declared before
    // corps_ and secondaire_, which are computed from it.
    Constructeur(const StockPdfArgs& a, const Horloge& horloge)
        : a_(a),
          horloge_(horloge),
          a5_(a.config.formatFacture == QLatin1String("A5")),
          corps_(a5_ ? 8 : 9),
          secondaire_(a5_ ? 11 : 12),
          detail_(!a.colonnesMasquees.contains(QStringLiteral("designation"))) {
        regulier_ = pdf::Style{.taille = corps_};
        gras_ = regulier_.enGras();
        entete_ = gras_.enCouleur(kMarine);
        total_ = gras_.enCouleur(kMarine);
    }

    // Runs the steps in a fixed order: columns and widths, lines, totals, page split, then the
    // pages. The member lists are appended to and not cleared first, so this is to be called once
    // per object.
    QByteArray generer() {
        const pdf::FormatPage format =
            (a5_ ? pdf::FormatPage::a5(pdf::Orientation::Portrait) : pdf::FormatPage::a4(pdf::Orientation::Portrait))
                .avecMarges(kMarge);
        const double largeurUtile = format.taille().width() - 2 * kMarge;
        const QString entete = a_.config.enteteFacture.trimmed();
        const QString adresse = a_.config.adresse.trimmed();
        const QStringList telephones = [this] {
            QStringList t;
            for (const QString& n : {a_.config.telephone.trimmed(), a_.config.mobile1.trimmed()})
                if (!n.isEmpty()) t << n;
            return t;
        }();
        // Each counted line must match one that banniere() prints under the same condition. The
        // two phone numbers share one line, so they count once however many are filled in.
        const int lignesBanniere = int(!entete.isEmpty()) + int(!adresse.isEmpty()) + int(!telephones.isEmpty());

        // Active columns and their widths: they always fill the usable width.
        for (const ColonnePdf& c : colonnes(a_.magasinActif, a_.colonnesMasquees))
            if (c.active) actives_.push_back(c);
        double somme = 0;
        for (const ColonnePdf& c : actives_) somme += c.poids;
        // Dividing by the sum of the active weights spreads the width of masked columns over the
        // others. Designation, at 0.22 out of 1.31, gets about 17 % of the usable width. If no
        // column is active the loop does not run, so nothing is divided by zero.
        for (const ColonnePdf& c : actives_) largeurs_.push_back(largeurUtile * c.poids / somme);

        construireLignes();
        Montant totalPA, totalPV;
        // Adds up the value of each line, not the category totals it carries: those are repeated
        // on every product of a category and would be counted several times. In the category form
        // the line value is already the category's sum, so both forms reach the same total.
        for (const LigneStock& l : lignes_) {
            totalPA += l.valoPA;
            totalPV += l.valoPV;
        }
        const Pagination p = paginer(a5_, lignesBanniere, int(lignes_.size()));

        pdf::Document doc(format, pdf::Theme{loadPdfFont(), loadPdfFont({.bold = true})});
        doc.definirTitre(QStringLiteral("LISTE DES PRODUITS"));
        doc.definirPied(
            pdf::piedPagination(regulier_.aligne(pdf::Alignement::Droite), QStringLiteral("Page %1/%2"), kPied));

        int debut = 0;
        for (int page = 0; page < p.pages(); ++page) {
            // Page numbers never decrease along the list, so the lines of a page are one
            // contiguous run. When the synthesis has a page to itself the run is empty, and that
            // page shows the table header followed by the synthesis.
            int fin = debut;
            while (fin < lignes_.size() && p.pageDeLigne.at(fin) == page) ++fin;
            if (page > 0) doc.sautDePage();
            if (page == 0) doc.ajouter(banniere(entete, adresse, telephones));
            doc.ajouter(zoneTableau(debut, fin, p, page == p.pageSynthese, totalPA, totalPV));
            debut = fin;
        }
        return doc.generer();
    }

private:
    // The quantity used for valuation: 10 in the shop and 4 in the warehouse count as 14 when the
    // warehouse is active, otherwise as 10.
    Quantite qteValorisation(const StockProduit& p) const {
        return a_.magasinActif ? p.stockActuel + p.stockMagasin : p.stockActuel;
    }

    // Fills lignes_ in one of three forms: products in the order received, one row per category,
    // or products grouped by category. Only the last fills groupes_, so only then are merged boxes
    // drawn.
    void construireLignes() {
        const bool avecCategorie = std::any_of(actives_.begin(), actives_.end(),
                                               [](const ColonnePdf& c) { return c.id == QLatin1String("categorie"); });
        if (detail_ && !avecCategorie) {
            for (const StockProduit& p : a_.produits) {
                const Quantite q = qteValorisation(p);
                lignes_.push_back({&p, p.prixAchat * q, p.pvStandard * q, {}, {}, {}});
            }
            return;
        }
        // Category names compared by character codes, case-sensitive, as stored.
        QMap<QString, QList<const StockProduit*>> parCategorie;
        // The map orders the categories by name, while the products inside each keep the order of
        // the arguments. A key exists only once a product has been added to it, so taking the
        // first of a list below is valid.
        for (const StockProduit& p : a_.produits) parCategorie[p.categorie].push_back(&p);
        for (auto it = parCategorie.cbegin(); it != parCategorie.cend(); ++it) {
            Montant pa, pv;
            Quantite qte;
            for (const StockProduit* p : it.value()) {
                const Quantite q = qteValorisation(*p);
                pa += p->prixAchat * q;
                pv += p->pvStandard * q;
                qte += q;
            }
            if (!detail_) {
                lignes_.push_back({it.value().first(), pa, pv, pa, pv, qte});
                continue;
            }
            // The end of the range is not known yet and is set after the category's rows have been
            // added. Products without a category form their own group, labelled with a dash.
            GroupeStock g{it.key().isEmpty() ? kTiret : it.key(), int(lignes_.size()), 0, pa, pv};
            for (const StockProduit* p : it.value()) {
                const Quantite q = qteValorisation(*p);
                lignes_.push_back({p, p->prixAchat * q, p->pvStandard * q, pa, pv, {}});
            }
            g.fin = int(lignes_.size());
            groupes_.push_back(g);
        }
    }

    pdf::Bloc banniere(const QString& entete, const QString& adresse, const QStringList& telephones) const {
        // One line each: the page capacities count on it.
        const pdf::Style ligne = pdf::Style{.taille = secondaire_}.aligne(pdf::Alignement::Centre).surUneLigne(true);
        QList<pdf::Bloc> b;
        const QString nom = a_.config.nom.trimmed().isEmpty() ? QStringLiteral("TOLVANE") : a_.config.nom.toUpper();
        b << pdf::texte(
            nom,
            pdf::Style{.taille = a5_ ? 18.0 : 22.0, .gras = true}.aligne(pdf::Alignement::Centre).surUneLigne(true));
        if (!entete.isEmpty()) b << pdf::texte(entete, ligne);
        if (!adresse.isEmpty()) {
            // The town is only ever joined to the address line. Without an address it is not
            // printed, in step with the count in generer().
            const QString ville = a_.config.ville.trimmed();
            b << pdf::texte(ville.isEmpty() ? adresse : adresse + QStringLiteral(" - ") + ville, ligne);
        }
        if (!telephones.isEmpty()) b << pdf::texte(telephones.join(QStringLiteral(" - ")), ligne);
        b << pdf::espace(8) << pdf::filet(1.5) << pdf::espace(8);
        const pdf::Style droite = pdf::Style{.taille = secondaire_}.aligne(pdf::Alignement::Droite).surUneLigne(true);
        const QString date = horloge_.maintenant().toString(QStringLiteral("dd/MM/yyyy"));
        b << pdf::ligne({{pdf::texte(QStringLiteral("LISTE DES PRODUITS"),
                                     pdf::Style{.taille = a5_ ? 15.0 : 17.0, .gras = true}.surUneLigne()),
                          pdf::Largeur::naturelle()},
                         {pdf::colonne({pdf::texte(a_.filtreTexte, droite),
                                        pdf::texte(QStringLiteral("Édité le : ") + date, droite)}),
                          pdf::Largeur::part()}},
                        {.espacement = 12, .vertical = pdf::AlignementVertical::Milieu});
        b << pdf::espace(6);
        return pdf::colonne(b);
    }

    // Gives the content of one cell from the column id, with separate rules for category rows and
    // product rows. An id it does not know gives an empty cell, so a column added to colonnes()
    // also needs a branch here.
    pdf::Cellule cellule(const QString& id, const LigneStock& l) const {
        const StockProduit& p = *l.produit;
        const pdf::Alignement al = alignFor(id);
        auto txt = [&](const QString& t, const pdf::Style& s, int lignes = 1) {
            return pdf::Cellule(t, s.aligne(al).auPlus(lignes));
        };
        auto nb = [&](const QString& t, const pdf::Style& s) {
            return pdf::Cellule(ajuste(t, s.aligne(al), TexteAjuste::Genre::Nombre));
        };
        // Placeholder for the three merged columns: the row keeps its cell, without a border, and
        // zoneTableau() lays the category box over it.
        auto vide = [] { return pdf::Cellule(QString()).sansBordure(); };
        auto taux = [](const Montant& pa, const Montant& pv) {
            // The margin is taken relative to the purchase value: 400 bought and 500 sold gives 25
            // %. Without a positive purchase value there is nothing to divide by, and a dash is
            // printed.
            if (pa <= Montant()) return kTiret;
            return stockecran::pourcentage((pv - pa).enDouble() / pa.enDouble() * 100.0);
        };
        if (!detail_) {
            if (id == QLatin1String("categorie")) {
                const QString nom = pdfSafe(p.categorie);
                return txt(nom.isEmpty() ? kTiret : nom, gras_, 2);
            }
            if (id == QLatin1String("stock_total")) return nb(texteQuantite(l.qteCategorie), gras_);
            if (id == QLatin1String("valo_pa")) return nb(texteMontant(l.valoPA, StyleMontant::decimales), regulier_);
            if (id == QLatin1String("valo_pv")) return nb(texteMontant(l.valoPV, StyleMontant::decimales), regulier_);
            if (id == QLatin1String("marge"))
                return nb(texteMontant(l.totalPVCategorie - l.totalPACategorie, StyleMontant::decimales), regulier_);
            if (id == QLatin1String("taux_marge")) return nb(taux(l.totalPACategorie, l.totalPVCategorie), regulier_);
            return txt(QString(), regulier_);
        }
        if (id == QLatin1String("categorie") || id == QLatin1String("mt_total_pa_cat") ||
            id == QLatin1String("mt_total_pv_cat"))
            return vide();
        if (id == QLatin1String("designation")) return txt(pdfSafe(p.nom), regulier_, 2);
        if (id == QLatin1String("qte_casier"))
            return nb(p.qteParCasier > Quantite() ? texteQuantite(p.qteParCasier) : kTiret, regulier_);
        if (id == QLatin1String("bout")) return nb(texteQuantite(p.stockActuel), regulier_);
        if (id == QLatin1String("mag")) return nb(texteQuantite(p.stockMagasin), regulier_);
        if (id == QLatin1String("stock_total")) return nb(texteQuantite(p.stockActuel + p.stockMagasin), gras_);
        if (id == QLatin1String("consignation"))
            return nb(p.stockReserve > Quantite() ? texteQuantite(p.stockReserve) : kTiret, regulier_);
        if (id == QLatin1String("pa")) return nb(texteMontant(p.prixAchat, StyleMontant::decimales), regulier_);
        if (id == QLatin1String("pv")) return nb(texteMontant(p.pvStandard, StyleMontant::decimales), regulier_);
        if (id == QLatin1String("valo_pa")) return nb(texteMontant(l.valoPA, StyleMontant::decimales), regulier_);
        if (id == QLatin1String("valo_pv")) return nb(texteMontant(l.valoPV, StyleMontant::decimales), regulier_);
        // On a product row the margin is per unit, sale price less purchase price, whereas a
        // category row above shows the margin on the whole valued stock.
        if (id == QLatin1String("marge"))
            return nb(texteMontant(p.pvStandard - p.prixAchat, StyleMontant::decimales), regulier_);
        if (id == QLatin1String("taux_marge")) return nb(taux(p.prixAchat, p.pvStandard), regulier_);
        return txt(QString(), regulier_);
    }

    // A merged box over the rows of a category block: its label, then in a smaller grey line the
    // word that tells the block began on an earlier page.
    pdf::Bloc etiquette(const QString& texte, double hauteur, bool total, const QString& suffixe) const {
        // Estimates how many text lines the box can hold. One row on A4 gives (22 - 2) / 10.35,
        // hence 1; on A5 it gives 20 / 9.2, hence 2. A suffix takes one of them, and the clamp
        // keeps the label between one and two lines, even where the suffix used up the only one.
        const int lignesPossibles = std::max(1, int((hauteur - 2) / (corps_ * 1.15)));
        const int lignes = std::clamp(lignesPossibles - (suffixe.isEmpty() ? 0 : 1), 1, 2);
        // A total is a number: one line, made smaller to fit rather than cut.
        QList<pdf::Bloc> contenu{total
                                     ? ajuste(texte, total_.aligne(pdf::Alignement::Centre), TexteAjuste::Genre::Nombre)
                                     : pdf::texte(texte, gras_.aligne(pdf::Alignement::Centre).auPlus(lignes))};
        if (!suffixe.isEmpty())
            contenu << pdf::texte(
                suffixe, regulier_.deTaille(corps_ - 1).enCouleur(kGris).aligne(pdf::Alignement::Centre).surUneLigne());
        return pdf::boite(pdf::colonne(contenu), pdf::StyleBoite{.marge = QMarginsF(2, 1, 2, 1),
                                                                 .fond = total ? kFondTotal : QColor(Qt::white),
                                                                 .trait = 1,
                                                                 .hauteur = hauteur,
                                                                 .vertical = pdf::AlignementVertical::Milieu});
    }

    // Builds one page's table for the lines from debut up to, not including, fin, then lays the
    // category boxes over it. Each page has a table of its own with its own header row, which is
    // why header repetition is switched off.
    pdf::Bloc zoneTableau(int debut, int fin, const Pagination& p, bool synthese, const Montant& totalPA,
                          const Montant& totalPV) const {
        QList<pdf::ColonneTableau> cols;
        for (qsizetype i = 0; i < actives_.size(); ++i)
            cols.push_back({.largeur = largeurs_.at(i), .alignement = alignFor(actives_.at(i).id)});
        auto tableau =
            std::make_shared<pdf::Tableau>(cols, pdf::StyleTableau{.corps = regulier_,
                                                                   .entete = entete_,
                                                                   .fondEntete = kFondEntete,
                                                                   .trait = 1,
                                                                   .marge = QMarginsF(4, 0, 4, 0),
                                                                   .vertical = pdf::AlignementVertical::Milieu,
                                                                   .hauteurLigne = kLigne,
                                                                   .hauteurEntete = kEntete,
                                                                   .repeterEntete = false});
        QList<pdf::Cellule> entete;
        for (const ColonnePdf& c : actives_)
            entete << pdf::Cellule(
                ajuste(c.libelle, entete_.aligne(alignFor(c.id)).auPlus(2), TexteAjuste::Genre::Entete));
        tableau->entete(entete);
        for (int i = debut; i < fin; ++i) {
            QList<pdf::Cellule> r;
            for (const ColonnePdf& c : actives_) r << cellule(c.id, lignes_.at(i));
            tableau->ligne(r);
        }

        QList<pdf::Placement> dessus;
        // Finds a column's left edge by adding the widths before it, and returns nothing when the
        // column is not active.
        auto gauche = [this](const QString& id) -> std::optional<std::pair<double, double>> {
            double x = 0;
            for (qsizetype i = 0; i < actives_.size(); ++i) {
                if (actives_.at(i).id == id) return std::make_pair(x, largeurs_.at(i));
                x += largeurs_.at(i);
            }
            return std::nullopt;
        };
        const auto colCategorie = gauche(QStringLiteral("categorie"));
        const auto colPA = gauche(QStringLiteral("mt_total_pa_cat"));
        const auto colPV = gauche(QStringLiteral("mt_total_pv_cat"));
        for (const GroupeStock& g : groupes_) {
            const int premier = std::max(g.debut, debut), dernier = std::min(g.fin, fin) - 1;
            if (premier > dernier) continue;
            const double haut = p.rangDeLigne.at(premier) * kLigne + kEntete;
            const double hauteur = (p.rangDeLigne.at(dernier) - p.rangDeLigne.at(premier) + 1) * kLigne;
            const bool suite = g.debut < debut;
            if (colCategorie)
                dessus.push_back({QRectF(colCategorie->first, haut, colCategorie->second, hauteur),
                                  etiquette(g.libelle, hauteur, false, suite ? QStringLiteral("(Suite)") : QString())});
            if (colPA)
                dessus.push_back({QRectF(colPA->first, haut, colPA->second, hauteur),
                                  etiquette(texteMontant(g.totalPA, StyleMontant::decimales), hauteur, true,
                                            suite ? QStringLiteral("(rappel)") : QString())});
            if (colPV)
                dessus.push_back({QRectF(colPV->first, haut, colPV->second, hauteur),
                                  etiquette(texteMontant(g.totalPV, StyleMontant::decimales), hauteur, true,
                                            suite ? QStringLiteral("(rappel)") : QString())});
        }

        // The box positions are measured from the top of the table, so the table must stay the
        // first block of this column; anything placed above it would shift the rows but not the
        // boxes.
        QList<pdf::Bloc> base{tableau};
        if (synthese) base << pdf::espace(8) << blocSynthese(totalPA, totalPV);
        return pdf::superposition(pdf::colonne(base), dessus);
    }

    // The count is that of the products, even when the table shows one row per category. The rate
    // is 0 when the purchase total is not positive, where the rows print a dash. A change to the
    // three lines or their spacing must be matched by the room reserved in paginer().
    pdf::Bloc blocSynthese(const Montant& totalPA, const Montant& totalPV) const {
        const pdf::Style s = gras_.deTaille(corps_ + 1);
        const Montant marge = totalPV - totalPA;
        const double taux = totalPA > Montant() ? marge.enDouble() / totalPA.enDouble() * 100.0 : 0.0;
        const pdf::Style droite = s.aligne(pdf::Alignement::Droite).surUneLigne();
        return pdf::ligne(
            {{pdf::texte(QStringLiteral("%1 produit(s)").arg(a_.produits.size()), s.surUneLigne()),
              pdf::Largeur::fixe(140)},
             {pdf::colonne(
                  {pdf::texte(QStringLiteral("Valeur totale du stock au PA : ") +
                                  texteMontant(totalPA, StyleMontant::decimales) + QStringLiteral(" FCFA"),
                              droite),
                   pdf::texte(QStringLiteral("Valeur totale du stock au PV : ") +
                                  texteMontant(totalPV, StyleMontant::decimales) + QStringLiteral(" FCFA"),
                              droite),
                   pdf::texte(QStringLiteral("Marge bénéficiaire : ") + texteMontant(marge, StyleMontant::decimales) +
                                  QStringLiteral(" FCFA (") + stockecran::pourcentage(taux) + QStringLiteral(")"),
                              droite)},
                  8),
              pdf::Largeur::part()}});
    }

    const StockPdfArgs& a_;
    const Horloge& horloge_;
    bool a5_;
    double corps_;
    double secondaire_;
    bool detail_;
    pdf::Style regulier_, gras_, entete_, total_;
    QList<ColonnePdf> actives_;
    QList<double> largeurs_;
    QList<LigneStock> lignes_;
    QList<GroupeStock> groupes_;
};

}  // namespace
}  // namespace listeproduitspdf

// A new builder for each call, since its lists start empty only once. It borrows the arguments,
// which stay valid until the bytes are returned.
QByteArray genererStockPdfBytesV2(const StockPdfArgs& args, const Horloge& horloge) {
    return listeproduitspdf::Constructeur(args, horloge).generer();
}

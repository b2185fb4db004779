/*
 * Turns filled content structures into PDF bytes in two frames, the A4/A5 sheet and the roll
 * ticket. Each builder gathers a flat list of blocks from top to bottom and hands it to
 * surUnePage, which wraps it in one fixed-height box and renders it. The sheet takes its sizes
 * from taillesDocument, while the ticket scales its text by k and leaves the gaps set here in
 * plain points. A ticket's body is built beforehand with CorpsTicket, whose calls append in order,
 * and its blocks must be in ContenuTicket before genererTicket runs.
 */
#include "services/personnel/document_personnel_pdf.h"

#include "core/utils/formatters.h"
#include "core/utils/logo_document.h"
#include "core/utils/police_pdf.h"
#include "platform/pdf/code_barres.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"
#include "services/commun/ticket_pdf_commun.h"

namespace documentpersonnel {

namespace {

const QColor kGrisPersonnel(0xE0, 0xE0, 0xE0);
const QColor kRougeDeduction(0xF4, 0x43, 0x36);

// Text sizes of the document, A4 then A5.
struct TaillesDocument {
    // The last three are distances, not text sizes: the logo's base size, the space above and
    // below the information lines, and the gap between them.
    double nom, adresse, titre, info, entete, libelle, montant, libelleTotal, montantTotal, sous, legende, logo,
        margeInfos, ecartInfos;
};
// Values match the fields by position and all are doubles, so a field added or moved in
// TaillesDocument must be moved in both lists, or sizes shift without a compile error. On A5 the
// fifth value gives entete 10 and the twelfth gives logo 36.
TaillesDocument taillesDocument(bool a5) {
    if (a5) return {15, 11, 13, 10, 10, 9, 10, 10, 12, 9, 10, 36, 6, 5};
    return {18, 13, 16, 12, 12, 11, 12, 12, 15, 11, 12, 50, 8, 8};
}

// The city is printed only behind an address: with an empty adresse neither appears. When the logo
// is switched off or chargerLogo returns nothing, the text column alone is the header, so a logo
// that cannot be had does not stop the document.
pdf::Bloc entetePersonnel(const ConfigCave& b, const TaillesDocument& t, const QString& module) {
    const pdf::Style nom{.taille = t.nom, .gras = true, .alignement = pdf::Alignement::Centre};
    const pdf::Style adresse{.taille = t.adresse, .alignement = pdf::Alignement::Centre};
    QList<pdf::Bloc> col{pdf::texte(b.nom.toUpper(), nom)};
    if (!b.adresse.isEmpty())
        col << pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, adresse);
    QStringList tel;
    // Empty numbers are dropped before the join, so the dash stands only between two numbers and a
    // single one prints alone.
    for (const QString& x : {b.telephone, b.mobile1})
        if (!x.isEmpty()) tel << x;
    if (!tel.isEmpty()) col << pdf::texte(tel.join(QStringLiteral(" - ")), adresse);
    const pdf::Bloc colonne = pdf::colonne(col);
    if (!b.logoSurPdf) return colonne;
    const auto logo = chargerLogo(b.logoData, b.logoUrl, module);
    if (!logo) return colonne;
    return pdf::ligne({{pdf::image(*logo, t.logo, t.logo * 3), pdf::Largeur::naturelle()},
                       {pdf::espace(10), pdf::Largeur::fixe(10)},
                       {colonne, pdf::Largeur::part()}},
                      {.vertical = pdf::AlignementVertical::Milieu});
}

// The 28 points are the room for the handwritten signature; they stay when nom is empty, which
// drops only the printed name.
pdf::Bloc signature(const QString& legende, const QString& nom, const TaillesDocument& t) {
    QList<pdf::Bloc> col{
        pdf::texte(legende, pdf::Style{.taille = t.legende, .gras = true, .alignement = pdf::Alignement::Centre}),
        pdf::espace(28)};
    if (!nom.isEmpty())
        col << pdf::texte(nom, pdf::Style{.taille = t.legende, .alignement = pdf::Alignement::Centre}.auPlus(2, true));
    return pdf::colonne(col);
}

// The whole content in one box the height of the page: the signatures reach the foot, and nothing
// ever flows onto a second page.
QByteArray surUnePage(pdf::Document& doc, QList<pdf::Bloc> blocs) {
    // The fixed height gives the flexible space of genererDocument something to fill; half a point
    // is held back so the box stays just under the usable height.
    const double h = doc.format().hauteurUtile() - 0.5;
    doc.ajouter(pdf::boite(pdf::colonne(std::move(blocs)), {.hauteur = h}));
    return doc.generer();
}

}  // namespace

pdf::FormatPage formatDocument(const ConfigCave& config) {
    return config.formatFacture == u"A5" ? pdf::FormatPage::a5(pdf::Orientation::Portrait, 20)
                                         : pdf::FormatPage::a4(pdf::Orientation::Portrait, 20);
}

QByteArray genererDocument(const ContenuDocument& c, const ConfigCave& config) {
    const pdf::FormatPage format = formatDocument(config);
    // Same test as in formatDocument: page and sizes must be decided alike, or an A5 page would be
    // set in A4 sizes.
    const TaillesDocument t = taillesDocument(config.formatFacture == u"A5");
    pdf::Document doc(format, pdf::Theme{loadPdfFont(), loadPdfFont({.bold = true})});
    doc.definirTitre(c.titre);
    QList<pdf::Bloc> blocs{
        entetePersonnel(config, t, c.module),
        pdf::espace(6),
        pdf::filet(1.5),
        pdf::espace(4),
        pdf::texte(c.titre, pdf::Style{.taille = t.titre, .gras = true, .alignement = pdf::Alignement::Centre}),
        pdf::espace(4)};

    QList<pdf::Bloc> infos;
    // An empty droite adds no second cell, so gauche has the whole width; otherwise the right text
    // keeps its natural width and gauche, held to two lines, gets the rest.
    for (qsizetype i = 0; i < c.infos.size(); ++i) {
        const LigneInfo& l = c.infos.at(i);
        const pdf::Style s{.taille = t.info, .gras = l.gras};
        QList<pdf::Case> cases{{pdf::texte(l.gauche, s.auPlus(2, true)), pdf::Largeur::part()}};
        if (!l.droite.isEmpty())
            cases << pdf::Case{pdf::texte(l.droite, s.aligne(pdf::Alignement::Droite)), pdf::Largeur::naturelle()};
        infos << pdf::ligne(cases, {.espacement = 12});
    }
    blocs << pdf::espace(t.margeInfos) << pdf::colonne(infos, t.ecartInfos) << pdf::espace(t.margeInfos);

    auto tableau = std::make_shared<pdf::Tableau>(
        QList<pdf::ColonneTableau>{{3, 0, pdf::Alignement::Gauche}, {2, 0, pdf::Alignement::Droite}},
        pdf::StyleTableau{.corps = pdf::Style{.taille = t.libelle},
                          .entete = pdf::Style{.taille = t.entete, .gras = true},
                          .fondEntete = kGrisPersonnel,
                          .trait = 1,
                          .marge = QMarginsF(6, 4, 6, 4)});
    tableau->entete(
        {QStringLiteral("Libellé"), pdf::Cellule(QStringLiteral("Montant")).aligne(pdf::Alignement::Droite)});
    for (const RangMontant& r : c.rangs) {
        const bool total = r.genre == RangMontant::Genre::total;
        pdf::Style libelle{.taille = total ? t.libelleTotal : t.libelle, .gras = total};
        pdf::Style somme{
            .taille = total ? t.montantTotal : t.montant, .gras = total, .alignement = pdf::Alignement::Droite};
        QString texteMontant = r.montant;
        // The sign is added here, so callers pass a deduction as a positive amount: "5 000" prints
        // as "-5 000", in red.
        if (r.genre == RangMontant::Genre::deduction) {
            somme.couleur = kRougeDeduction;
            texteMontant = u'-' + texteMontant;
        }
        tableau->ligne({pdf::Cellule(r.libelle, libelle), pdf::Cellule(texteMontant, somme)},
                       {.fond = total ? kGrisPersonnel : QColor()});
    }
    blocs << pdf::espace(4) << tableau;

    for (const LigneSous& l : c.sous)
        blocs << pdf::espace(l.ecartAvant) << pdf::texte(l.texte, pdf::Style{.taille = t.sous}.auPlus(6, true));

    // The flexible space takes the height left over and pushes the signatures to the foot. An
    // empty creeParNom falls back on the shop's signataire.
    blocs << pdf::flexible() << pdf::filet(0.5) << pdf::espace(10)
          << pdf::ligne({{signature(QStringLiteral("L'Employeur"),
                                    c.creeParNom.isEmpty() ? config.signataire : c.creeParNom, t),
                          pdf::Largeur::part()},
                         {signature(QStringLiteral("L'Employé"), c.employeNom, t), pdf::Largeur::part()}});
    return surUnePage(doc, blocs);
}

pdf::FormatPage formatTicket(const QString& formatPapier, double hauteur, double margeHautMm, double margeMm) {
    return ticketpdf::format(formatPapier, hauteur, margeHautMm, margeMm, std::nullopt);
}

CorpsTicket& CorpsTicket::ligne(const QString& libelle, const QString& valeur) {
    blocs_ << pdf::espace(3)
           << ticketpdf::ligneIdentification(
                  libelle, pdf::texte(valeur, pdf::Style{.taille = 8 * k_, .gras = true}.auPlus(4, true)), 6, k_)
           << pdf::espace(3);
    return *this;
}

// Takes 2 + 3.5 + 1 + 3.5 + 6 = 16 points of height, whatever k is.
CorpsTicket& CorpsTicket::separateur() {
    blocs_ << pdf::espace(2) << pdf::espace(3.5) << pdf::filet(1) << pdf::espace(3.5) << pdf::espace(6);
    return *this;
}

CorpsTicket& CorpsTicket::ligneMontant(const QString& libelle, const QString& valeur) {
    const pdf::Style s{.taille = 11 * k_, .gras = true};
    blocs_ << pdf::ligneTotal(libelle, s, valeur, s);
    return *this;
}

CorpsTicket& CorpsTicket::espace(double points) {
    blocs_ << pdf::espace(points);
    return *this;
}

CorpsTicket& CorpsTicket::bloc(pdf::Bloc b) {
    blocs_ << std::move(b);
    return *this;
}

// k follows the text size, 8 giving 1 and 10 giving 1.25, but the page height is c.hauteur as
// given: larger text does not lengthen the ticket.
QByteArray genererTicket(const ContenuTicket& c, const ConfigCave& config, const ParametresTicket& p) {
    const double k = p.k();
    pdf::Document doc(formatTicket(p.formatPapier, c.hauteur, p.margeHautMm, p.margeMm), themeDocument(p.police));
    doc.definirTitre(c.titre);
    QList<pdf::Bloc> blocs = ticketpdf::entete(config, c.titre, k, c.module);
    const pdf::Style gras{.taille = 8 * k, .gras = true};
    blocs << pdf::espace(3.5) << pdf::espace(3)
          << ticketpdf::ligneIdentification(QStringLiteral("N° :"), pdf::texte(QString::number(c.numero), gras), 4, k,
                                            pdf::texte(c.date, gras.aligne(pdf::Alignement::Droite)));
    blocs << c.corps << pdf::espace(8);
    if (!p.pied.isEmpty())
        blocs << pdf::espace(3.75) << pdf::filet(0.5) << pdf::espace(3.75) << pdf::espace(4)
              << pdf::texte(p.pied, pdf::Style{.taille = 7 * k, .alignement = pdf::Alignement::Centre}.auPlus(3, true));
    // The bars encode the same number as the N° line. Their width is worked out from that number,
    // not from k, which scales only the text style.
    blocs << pdf::espace(8)
          << pdf::codeBarres(pdf::Symbologie::Code128, QString::number(c.numero),
                             {.largeur = ticketpdf::largeurCodeBarres(c.numero),
                              .hauteur = 30,
                              .texte = pdf::Style{.taille = 7 * k, .alignement = pdf::Alignement::Centre},
                              .ecartTexte = 0});
    return surUnePage(doc, blocs);
}

}  // namespace documentpersonnel

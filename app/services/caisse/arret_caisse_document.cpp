/*
 * Lays out the register-closing sheet and returns it as PDF bytes. Both sources, a stored closing
 * and a closing just made, are first copied into the same `DonneesDocumentArret`, so the layout
 * does not know which one it prints except through the optional fields left absent. The layout is
 * then tried repeatedly, with normal spaces, with tight spaces, and with the notes cut shorter and
 * shorter. An empty byte array is how one try tells the caller to go on to the next.
 */
#include "services/caisse/arret_caisse_document.h"

#include "core/utils/formatters.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/format_page.h"
#include "services/commun/ticket_pdf_commun.h"

#include <QStringList>

using pdf::Alignement;

namespace arretdocument {

// The sizes that follow the paper.
struct TaillesArret {
    // The constants below fill these fields by position, so a size added or moved here must be
    // added or moved at the same place in both sets.
    double nom, entete, dateAgent, periode, section, titre, ligne, petit;
};
constexpr TaillesArret kArretA4{18, 11, 10, 9.5, 11, 13, 10, 9};
constexpr TaillesArret kArretA5{14, 9, 8.5, 8, 9, 11, 8.5, 7.5};
constexpr double kMargeArret = 28;

const QColor kGrisPeriode(0x61, 0x61, 0x61);
const QColor kGrisNd(0x75, 0x75, 0x75);
const QColor kVertEcart(0x2E, 0x7D, 0x32);
const QColor kRougeEcart(0xD3, 0x2F, 0x2F);

// The vertical spaces: the page's own, and a tighter set for the A5 page, which the same lines
// at the same sizes would otherwise overflow.
struct Espaces {
    // `rang`, `titreAvant`, `titreApres` and `sep` are each a gap on one side, whereas
    // `bandeRegle` is the full height of a rule's band, the rule included.
    double rang, titreAvant, titreApres, bandeRegle, sep;
};
constexpr Espaces kEspacesNormaux{2, 8, 4, 16, 3};
// `rang` applies above and below a row, so the padding of each row falls from 4 points to 1, and
// the band of a rule from 16 to 8. The text sizes stay the same.
constexpr Espaces kEspacesSerres{0.5, 4, 1.5, 8, 1.5};

// Builds the repeated blocks of the sheet with one set of sizes and one set of spaces. It adds
// nothing to the document itself: the caller places the blocks it returns, in reading order.
class Mise {
public:
    Mise(const TaillesArret& t, const Espaces& e) : t_(t), e_(e) {}

    pdf::Bloc titreSect(const QString& texte, bool souligne = false) const {
        pdf::Style s = pdf::Style{.taille = t_.section, .gras = true};
        s.souligne = souligne;
        return pdf::colonne({pdf::espace(e_.titreAvant), pdf::texte(texte.toUpper(), s), pdf::espace(e_.titreApres)});
    }
    pdf::Bloc sep() const { return pdf::colonne({pdf::espace(e_.sep), pdf::filet(0.5), pdf::espace(e_.sep)}); }
    // A rule centred in its band.
    pdf::Bloc regle(double epaisseur) const {
        // What the rule does not use is shared equally above and below: a 1.5 rule in a band of 16
        // leaves 7.25 on each side. The band keeps its height whatever the thickness, so changing
        // a rule does not move the rest of the page.
        const double marge = (e_.bandeRegle - epaisseur) / 2;
        return pdf::colonne({pdf::espace(marge), pdf::filet(epaisseur), pdf::espace(marge)});
    }
    pdf::Bloc rang(pdf::Bloc b) const {
        return pdf::colonne({pdf::espace(e_.rang), std::move(b), pdf::espace(e_.rang)});
    }

    // With `negatif`, the amount is an outflow given as a positive number, and the "- " is only
    // added for display. Zero gets no sign, and neither does an amount already below 0, which
    // would otherwise be marked twice.
    pdf::Bloc ligne(const QString& libelle, const Montant& m, bool gras = false, bool negatif = false) const {
        const pdf::Style s = pdf::Style{.taille = t_.ligne, .gras = gras};
        const QString valeur =
            (negatif && m > Montant() ? QStringLiteral("- ") : QString()) + Formatters::nombreFcfa(m);
        return deuxCotes(libelle, s, pdf::texte(valeur, s.aligne(Alignement::Droite)));
    }
    // Stands for a figure that is absent, in grey italics so that it is not mistaken for an amount
    // of 0.
    pdf::Bloc ligneNd(const QString& libelle) const {
        const pdf::Style s = pdf::Style{.taille = t_.ligne};
        return deuxCotes(
            libelle, s,
            pdf::texte(QStringLiteral("n/d"), s.enItalique().enCouleur(kGrisNd).aligne(Alignement::Droite)));
    }
    // A difference of 0 counts as positive: it takes the "+" and the green. A shortage gets no
    // added sign here and turns red. The difference is set one point smaller than the row, so 9
    // beside 10 on A4 and 7.5 beside 8.5 on A5.
    pdf::Bloc ligneComptage(const QString& libelle, const Montant& compte, const Montant& ecart) const {
        const pdf::Style s = pdf::Style{.taille = t_.ligne};
        const bool positif = !ecart.estNegatif();
        const QString texteEcart = (positif ? QStringLiteral("+") : QString()) + Formatters::nombreFcfa(ecart);
        return rang(
            pdf::ligne({{pdf::texte(libelle, s), pdf::Largeur::part()},
                        {pdf::texte(Formatters::nombreFcfa(compte), s.enGras()), pdf::Largeur::naturelle()},
                        {pdf::espace(10), pdf::Largeur::fixe(10)},
                        {pdf::texte(texteEcart, s.deTaille(t_.ligne - 1).enCouleur(positif ? kVertEcart : kRougeEcart)),
                         pdf::Largeur::naturelle()}},
                       {.vertical = pdf::AlignementVertical::Bas}));
    }

private:
    // The value keeps its natural width and the label gets the rest, so a long label gives way
    // before the amount does. Aligning at the bottom keeps the value level with the end of the
    // label.
    pdf::Bloc deuxCotes(const QString& libelle, const pdf::Style& s, pdf::Bloc droite) const {
        return rang(
            pdf::ligne({{pdf::texte(libelle, s), pdf::Largeur::part()}, {std::move(droite), pdf::Largeur::naturelle()}},
                       {.espacement = 6, .vertical = pdf::AlignementVertical::Bas}));
    }
    // Held by reference, not copied: both objects must outlive this one. The constants passed by
    // `generer` do, a temporary would not.
    const TaillesArret& t_;
    const Espaces& e_;
};

// One try at the whole sheet. `serre` picks the tight spaces, and `lignesNotes` caps the notes, 0
// meaning no cap. The result is empty when the sheet overflows and a tighter try is still
// possible.
QByteArray generer(const arret_caisse_document::DonneesDocumentArret& d, const ConfigCave& b, bool a4,
                   const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras, const QDateTime& imprimeLe, bool serre,
                   int lignesNotes) {
    const TaillesArret& t = a4 ? kArretA4 : kArretA5;
    const pdf::FormatPage format = a4 ? pdf::FormatPage::a4(pdf::Orientation::Portrait, kMargeArret)
                                      : pdf::FormatPage::a5(pdf::Orientation::Portrait, kMargeArret);
    pdf::Document doc(format, pdf::Theme{regulier, gras});
    const Mise m(t, serre ? kEspacesSerres : kEspacesNormaux);
    const pdf::Style centre = pdf::Style{.alignement = Alignement::Centre};

    // Header.
    doc.ajouter(pdf::texte(b.nom.toUpper(), centre.deTaille(t.nom).enGras()));
    const pdf::Style sEntete = centre.deTaille(t.entete);
    auto enteteLigne = [&](const QString& texte) { doc.ajouter({pdf::espace(2), pdf::texte(texte, sEntete)}); };
    if (!b.enteteFacture.isEmpty()) enteteLigne(b.enteteFacture);
    // The town is only printed after an address; a shop with a town but no address shows neither.
    if (!b.adresse.isEmpty()) enteteLigne(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville);
    QStringList tels;
    if (!b.telephone.isEmpty()) tels << b.telephone;
    if (!b.mobile1.isEmpty()) tels << b.mobile1;
    if (!tels.isEmpty()) enteteLigne(tels.join(QStringLiteral(" - ")));
    doc.ajouter({pdf::espace(6), m.regle(1.5), pdf::espace(4)});
    doc.ajouter(pdf::texte(QStringLiteral("ARRÊT DE CAISSE"), centre.deTaille(t.titre).enGras()));

    const QString formatDate = QStringLiteral("dd/MM/yyyy HH:mm");
    const pdf::Style sDate = pdf::Style{.taille = t.dateAgent};
    doc.ajouter(pdf::espace(5));
    doc.ajouter(
        pdf::ligne({{pdf::texte(QStringLiteral("Date : ") + d.date.toString(formatDate), sDate), pdf::Largeur::part()},
                    {pdf::texte(QStringLiteral("Agent : ") + (d.agentNom.isEmpty() ? QStringLiteral("-") : d.agentNom),
                                sDate.aligne(Alignement::Droite)),
                     pdf::Largeur::naturelle()}},
                   {.espacement = 8}));
    if (d.periode) {
        doc.ajouter(pdf::espace(2));
        doc.ajouter(pdf::texte(QStringLiteral("Période : ") + d.periode->debut.toString(formatDate) +
                                   QStringLiteral(" → ") + d.periode->fin.toString(formatDate) +
                                   QStringLiteral("  (%1 transaction(s))").arg(d.periode->nbTransactions),
                               pdf::Style{.taille = t.periode, .couleur = kGrisPeriode}));
    }
    doc.ajouter({pdf::espace(5), m.regle(0.8)});

    doc.ajouter(m.titreSect(QStringLiteral("Résumé système"), true));
    doc.ajouter(m.titreSect(QStringLiteral("1. Paiement")));
    doc.ajouter({m.ligne(QStringLiteral("Especes"), d.netEspeces), m.ligne(QStringLiteral("Mobile"), d.netMobile),
                 m.ligne(QStringLiteral("Carte"), d.netCarte), m.sep()});

    doc.ajouter(m.titreSect(QStringLiteral("2. Entrées")));
    // An absent total prints "n/d", while a total of 0 prints as an amount.
    doc.ajouter(d.totalVentes ? m.ligne(QStringLiteral("Ventes (tous moyens)"), *d.totalVentes)
                              : m.ligneNd(QStringLiteral("Ventes (tous moyens)")));
    doc.ajouter(d.totalVersements ? m.ligne(QStringLiteral("Versements (tous moyens)"), *d.totalVersements)
                                  : m.ligneNd(QStringLiteral("Versements (tous moyens)")));
    // TOTAL ENTREE is not the sum of the lines printed above it. `totalEntree()` adds the gross
    // inflows of the three modes and the advance repayments: 50000 cash, 20000 mobile, 10000 card
    // and 5000 repaid give 85000, whatever the detail lines show.
    doc.ajouter({m.ligne(QStringLiteral("Avoirs créés"), d.avoirsCrees),
                 m.ligne(QStringLiteral("Versement compte"), d.versCompte),
                 m.ligne(QStringLiteral("Ajout sur échange"), d.ajoutEchange),
                 m.ligne(QStringLiteral("Remboursement avance salaire (esp.)"), d.remboursementsAvance),
                 m.ligne(QStringLiteral("TOTAL ENTREE"), d.totalEntree(), true), m.sep()});

    doc.ajouter(m.titreSect(QStringLiteral("3. Sorties")));
    // The five outflows carry the "- " of `ligne`, but their total is printed without it.
    // `totalSortie()` adds exactly these five amounts, so a new outflow line must also enter that
    // sum.
    doc.ajouter({m.ligne(QStringLiteral("Avoirs payés (esp.)"), d.avoirsPayesEspeces, false, true),
                 m.ligne(QStringLiteral("Retours produits (esp.)"), d.retoursProduitsEspeces, false, true),
                 m.ligne(QStringLiteral("Dépenses caisse (esp.)"), d.depensesCaisse, false, true),
                 m.ligne(QStringLiteral("Avance sur salaire (esp.)"), d.avancesSalaire, false, true),
                 m.ligne(QStringLiteral("Retour sur échange (esp.)"), d.echangeRetourEspeces, false, true),
                 m.ligne(QStringLiteral("TOTAL SORTIE"), d.totalSortie(), true), m.sep()});

    doc.ajouter({m.ligne(QStringLiteral("NET SYSTEME"), d.netSystemeGlobal(), true), m.regle(0.8)});

    doc.ajouter(m.titreSect(QStringLiteral("Comptage physique")));
    doc.ajouter({m.ligneComptage(QStringLiteral("Espèces comptées"), d.cntEspeces, d.ecartEspeces()),
                 m.ligneComptage(QStringLiteral("Mobile compté"), d.cntMobile, d.ecartMobile()),
                 m.ligneComptage(QStringLiteral("Carte comptée"), d.cntCarte, d.ecartCarte()), pdf::espace(3),
                 m.ligneComptage(QStringLiteral("TOTAL (Esp+Mob+Carte)"), d.totalCompte(), d.ecartGlobal())});

    // Without notes the rule and the title go too, which leaves more room on the page.
    if (!d.notes.isEmpty()) {
        pdf::Style s = pdf::Style{.taille = t.ligne};
        if (lignesNotes > 0) s = s.auPlus(lignesNotes, true);
        doc.ajouter({m.regle(0.8), m.titreSect(QStringLiteral("Notes")), pdf::texte(d.notes, s)});
    }

    // The flexible space takes up the height that is left, which puts the print date at the foot
    // of the page.
    doc.ajouter({pdf::flexible(), m.regle(0.5),
                 pdf::texte(QStringLiteral("Imprimé le ") + imprimeLe.toString(formatDate),
                            centre.deTaille(t.petit).enCouleur(kGrisNd))});
    QByteArray octets = doc.generer();
    // The page count is only tested after the document is generated. With normal spaces an
    // overflow always asks for another try. With tight spaces it does so only while there are
    // notes left to shorten: without notes, or with notes already down to one line, the sheet is
    // returned as it stands, which ends the tries in `genererDocumentArret`.
    if (doc.nombrePages() > 1 && (!serre || (!d.notes.isEmpty() && lignesNotes != 1))) return {};
    return ticketpdf::pageExacte(octets, format.taille());
}

}  // namespace arretdocument

namespace arret_caisse_document {

// Leaves `totalVentes` and `totalVersements` absent, which prints them as "n/d", and fills the
// period, which makes its line appear.
DonneesDocumentArret DonneesDocumentArret::depuisHistorique(const ArretHistorique& a) {
    DonneesDocumentArret d;
    d.date = a.createdAt;
    d.agentNom = a.agentNom.value_or(QString());
    d.periode = Periode{a.periodeDebut, a.periodeFin, a.nbTransactions};
    // The cast limits the assignment to the base part, that is the nets, counts and differences.
    // The date, agent and period set just before are left untouched.
    static_cast<ComptageArret&>(d) = a.comptage();
    d.avoirsCrees = a.avoirsCrees;
    d.versCompte = a.versCompteClient;
    // The sheet has a single line for exchange top-ups, so the three payment modes are added
    // together here.
    d.ajoutEchange = a.echangeAjoutEspeces + a.echangeAjoutMobile + a.echangeAjoutCarte;
    d.remboursementsAvance = a.remboursementsAvanceCaisse;
    d.entreeEspeces = a.sysEspeces;
    d.sysMobile = a.sysMobile;
    d.sysCarte = a.sysCarte;
    d.avoirsPayesEspeces = a.avoirsPayesEspeces;
    d.retoursProduitsEspeces = a.retoursProduitsEspeces;
    d.depensesCaisse = a.depensesCaisse;
    d.avancesSalaire = a.avancesSalaireCaisse;
    d.echangeRetourEspeces = a.echangeRetourEspeces;
    d.notes = a.notes;
    return d;
}

// The opposite of the stored case: the two totals are known and the period stays absent, so its
// line is not printed.
DonneesDocumentArret DonneesDocumentArret::depuisSession(const CaisseArretData& s, const Montant& cntEspeces,
                                                         const Montant& cntMobile, const Montant& cntCarte,
                                                         const QString& notes, const QString& agentNom,
                                                         const QDateTime& dateArret) {
    DonneesDocumentArret d;
    d.date = dateArret;
    d.agentNom = agentNom;
    d.totalVentes = s.totalVentes;
    d.totalVersements = s.totalVersements;
    // The counted amounts enter the sheet only through this call, which sets them against the
    // session's own figures. As above, only the base part is assigned.
    static_cast<ComptageArret&>(d) = s.comptage(cntEspeces, cntMobile, cntCarte);
    d.avoirsCrees = s.avoirsCrees;
    d.versCompte = s.versCompte;
    d.ajoutEchange = s.echangeAjoutEspeces + s.echangeAjoutMobile + s.echangeAjoutCarte;
    d.remboursementsAvance = s.remboursementsAvanceCaisse;
    d.entreeEspeces = s.sysEspeces();  // the very sum a closing stores
    d.sysMobile = s.sysMobile;
    d.sysCarte = s.sysCarte;
    d.avoirsPayesEspeces = s.avoirsPayesEspeces;
    d.retoursProduitsEspeces = s.retoursProduitsEspeces;
    d.depensesCaisse = s.depensesCaisse;
    d.avancesSalaire = s.avancesSalaireCaisse;
    d.echangeRetourEspeces = s.echangeRetourEspeces;
    d.notes = notes;
    return d;
}

// The comparison is case-sensitive, so "a5" or an empty setting gives A4.
bool arretDocumentEnA4(const ConfigCave& config) { return config.formatFacture != QLatin1String("A5"); }

QByteArray genererDocumentArret(const DonneesDocumentArret& d, const ConfigCave& config, bool a4,
                                const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras,
                                const QDateTime& imprimeLe) {
    // A page that overflows is first set tighter; then notes too long for it lose their last lines,
    // fewer at each try, until it fits.
    QByteArray octets = arretdocument::generer(d, config, a4, regulier, gras, imprimeLe, false, 0);
    if (octets.isEmpty()) octets = arretdocument::generer(d, config, a4, regulier, gras, imprimeLe, true, 0);
    // The caps tried are 40, 35, 30, 25, 20, 15, 10, then 9 down to 1: large steps first to save
    // layouts, single lines at the end, where each one matters more. Notes that would fit in 12
    // lines are therefore cut at 10. With the two tries above, a sheet is laid out 18 times at
    // most.
    for (int lignes = 40; octets.isEmpty() && lignes >= 1; lignes = lignes > 10 ? lignes - 5 : lignes - 1)
        octets = arretdocument::generer(d, config, a4, regulier, gras, imprimeLe, true, lignes);
    return octets;
}

QByteArray buildArretCaissePdf(const ArretHistorique& arret, const ConfigCave& config, const pdf::PolicePtr& gras,
                               const pdf::PolicePtr& regulier, bool a4, const QDateTime& imprimeLe) {
    // The two fonts change places here: this function receives the bold one first,
    // `genererDocumentArret` the regular one. They have the same type, so the compiler would not
    // notice a swap.
    return genererDocumentArret(DonneesDocumentArret::depuisHistorique(arret), config, a4, regulier, gras, imprimeLe);
}

}  // namespace arret_caisse_document

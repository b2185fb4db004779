/*
 * Builds the return journal as a stack of blocks: shop header, title beside the period, table of
 * returns, then count beside total, which generer() turns into PDF bytes. The label functions turn
 * stored codes into French text and serve both the title and the table cells, so a filter and its
 * rows read alike. Nothing is kept between calls, and the figures come ready-made in the
 * ListeRetours argument.
 */
#include "screens/retours/journal_retours_pdf.h"

#include "core/utils/formatters.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/tableau.h"

#include <QStringList>

#include <memory>

namespace journalretourspdf {

namespace {

using pdf::Alignement;

// Shared by the period line and the date cells, so both read alike. The time of day in `createdAt`
// is dropped.
const QString kDfJournal = QStringLiteral("dd/MM/yyyy");

// Each optional line is added together with the space above it, so an empty setting leaves no gap.
// The name is added without such a test, and the closing rule follows whatever was printed.
QList<pdf::Bloc> enteteBoutique(const ConfigCave& b, double nom, double entete) {
    const pdf::Style centre{.alignement = Alignement::Centre};
    QList<pdf::Bloc> l{pdf::texte(b.nom.toUpper(), centre.deTaille(nom).enGras())};
    const pdf::Style s = centre.deTaille(entete);
    if (!b.enteteFacture.isEmpty()) l << pdf::espace(4) << pdf::texte(b.enteteFacture, s);
    // The town is printed as a suffix of the address, so a town without an address does not
    // appear.
    if (!b.adresse.isEmpty())
        l << pdf::espace(3)
          << pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, s);
    // Empty numbers are left out before joining, so a single number is printed without a stray
    // dash.
    QStringList tels;
    if (!b.telephone.isEmpty()) tels << b.telephone;
    if (!b.mobile1.isEmpty()) tels << b.mobile1;
    if (!tels.isEmpty()) l << pdf::espace(3) << pdf::texte(tels.join(QStringLiteral(" - ")), s);
    l << pdf::espace(6) << pdf::filet(1.5);
    return l;
}

}  // namespace

// An unknown code comes back unchanged, so a value with no label here still shows on paper. That
// includes "tous", which is why titre() tests for it before calling.
QString libelleMode(const QString& mode) {
    if (mode == u"especes") return QStringLiteral("Espèces");
    if (mode == u"compte") return QStringLiteral("Crédit compte");
    return mode;
}

QString libelleStatut(const QString& statut) {
    if (statut == u"valide") return QStringLiteral("Valide");
    if (statut == u"annule") return QStringLiteral("Annulé");
    return statut;
}

// "tous" means no filter and adds nothing. With statut "annule" and mode "tous" the result is
// "JOURNAL DES RETOURS — ANNULÉ".
QString titre(const QString& statut, const QString& mode) {
    QString t = QStringLiteral("JOURNAL DES RETOURS");
    if (statut != u"tous") t += QStringLiteral(" — ") + libelleStatut(statut).toUpper();
    if (mode != u"tous") t += QStringLiteral(" — ") + libelleMode(mode).toUpper();
    return t;
}

QString lignePeriode(const QDate& du, const QDate& au, const QString& recherche) {
    QString t = QStringLiteral("Du ") + du.toString(kDfJournal) + QStringLiteral(" au ") + au.toString(kDfJournal);
    // Trimmed first, so a search made of spaces does not print a pair of empty quotes.
    const QString r = recherche.trimmed();
    if (!r.isEmpty()) t += QStringLiteral("  |  \"") + r + u'"';
    return t;
}

QByteArray construireListePdf(const ConfigCave& config, const pdf::PolicePtr& gras, const pdf::PolicePtr& regulier,
                              const pdf::FormatPage& format, bool a4, const ListeRetours& liste) {
    // `a4` selects text sizes here and column widths below, while the page's dimensions come from
    // `format`. The caller has to pass two values that agree.
    const double tNom = a4 ? 20 : 15, tEntete = a4 ? 13 : 10, tPeriode = a4 ? 12 : 9, tTitre = a4 ? 13 : 10,
                 tTableEntete = a4 ? 10 : 8.5, tTable = a4 ? 10 : 8.5, tPage = a4 ? 9 : 7.5, tCompte = a4 ? 10 : 8,
                 tTotal = a4 ? 11 : 9;
    // The theme takes the regular font first, while this function receives the bold one first.
    // Both have the same type, so a swap would compile and exchange the weights.
    pdf::Document doc(format.avecMarges(24), pdf::Theme{regulier, gras});
    doc.definirTitre(QStringLiteral("JOURNAL DES RETOURS"));
    doc.definirPied(pdf::piedPagination(pdf::Style{.taille = tPage}.aligne(Alignement::Droite),
                                        QStringLiteral("Page %1/%2"), 0, 0.5, 4));
    for (const pdf::Bloc& b : enteteBoutique(config, tNom, tEntete)) doc.ajouter(b);
    doc.ajouter(pdf::espace(6));
    doc.ajouter(pdf::ligne({{pdf::texte(titre(liste.statut, liste.mode), pdf::Style{.taille = tTitre, .gras = true}),
                             pdf::Largeur::part()},
                            {pdf::texte(lignePeriode(liste.du, liste.au, liste.recherche),
                                        pdf::Style{.taille = tPeriode, .alignement = Alignement::Droite}),
                             pdf::Largeur::naturelle()}},
                           {.espacement = 8, .vertical = pdf::AlignementVertical::Bas}));
    doc.ajouter(pdf::espace(8));

    const pdf::Style corps{.taille = tTable};
    // The order must match the header texts and the row cells below: seven of each. The fixed
    // columns take 266 on A4 and 214 otherwise, and client and waiter share what is left 3 to 2.
    const QList<pdf::ColonneTableau> cols{
        {.largeur = a4 ? 50.0 : 40.0, .alignement = Alignement::Centre},
        // Wide enough for a whole date at the body's size.
        {.largeur = a4 ? 62.0 : 54.0, .alignement = Alignement::Gauche},
        {.poids = 3, .alignement = Alignement::Gauche},
        {.poids = 2, .alignement = Alignement::Gauche},
        {.largeur = a4 ? 54.0 : 42.0, .alignement = Alignement::Droite},
        {.largeur = a4 ? 54.0 : 42.0, .alignement = Alignement::Centre},
        {.largeur = a4 ? 46.0 : 36.0, .alignement = Alignement::Centre},
    };
    // Shared because the document receives a pointer to the table. It is filled with its header
    // and rows before being handed over.
    auto tableau = std::make_shared<pdf::Tableau>(
        cols, pdf::StyleTableau{.corps = corps,
                                .entete = pdf::Style{.taille = tTableEntete, .gras = true},
                                .fondEntete = QColor(208, 216, 228),
                                .trait = 0.5,
                                .marge = QMarginsF(4, 3, 4, 3),
                                .repeterEntete = false});
    QList<pdf::Cellule> entete;
    // The narrow literals hold UTF-8 ("N°"), hence the explicit conversion.
    for (const char* t : {"N°", "Date", "Client", "Serveur", "Montant", "Mode", "Statut"})
        entete << pdf::Cellule(QString::fromUtf8(t));
    tableau->entete(entete);
    // Rows keep the order of the list. A waiter that is absent and one that is empty both print as
    // a dash.
    for (const LigneHistoriqueRetour& r : liste.lignes) {
        tableau->ligne(
            {pdf::Cellule(QString::number(r.id)), pdf::Cellule(r.createdAt.toString(kDfJournal)),
             pdf::Cellule(r.clientNom),
             pdf::Cellule(r.serveurNom && !r.serveurNom->isEmpty() ? *r.serveurNom : QStringLiteral("—")),
             pdf::Cellule(Formatters::nombre(r.montantTotal)).enStyle(corps.enGras().aligne(Alignement::Droite)),
             pdf::Cellule(libelleMode(r.modeRemboursement)), pdf::Cellule(libelleStatut(r.statut))});
    }
    doc.ajouter(pdf::Bloc(tableau));
    doc.ajouter(pdf::espace(8));
    // The count is the number of rows printed, but the amount is taken from `totalPeriode` and not
    // added up here. The caller must fill both from the same filters, or the two will disagree.
    doc.ajouter(pdf::ligne(
        {{pdf::texte(QStringLiteral("%1 retour(s)").arg(liste.lignes.size()), pdf::Style{.taille = tCompte}),
          pdf::Largeur::part()},
         {pdf::texte(
              QStringLiteral("Total période : ") + Formatters::nombre(liste.totalPeriode) + QStringLiteral(" FCFA"),
              pdf::Style{.taille = tTotal, .gras = true, .alignement = Alignement::Droite}),
          pdf::Largeur::naturelle()}},
        {.espacement = 8, .vertical = pdf::AlignementVertical::Bas}));
    return doc.generer();
}

}  // namespace journalretourspdf

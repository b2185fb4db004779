/*
 * Lays out the roll-paper ticket of a register closing and returns it as PDF bytes. Small helpers
 * each turn a label and an amount into one block, and the generator appends these blocks to a
 * single list whose order is the printed order: shop header, closing details, system summary,
 * physical count, differences, notes and footer. The list is added to the document in one go at
 * the end. The totals and differences come ready from the ticket data; only their signs, colours
 * and places are decided here.
 */
#include "services/caisse/arret_caisse_ticket_pdf.h"

#include "core/utils/formatters.h"
#include "core/utils/police_pdf.h"
#include "models/parametres.h"
#include "models/recu_vente_data.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/format_page.h"
#include "services/commun/ticket_pdf_commun.h"

#include <QColor>
#include <QStringList>

namespace arret_caisse_ticket_pdf {

namespace {

using pdf::Alignement;

const QColor kVert(0x2E, 0x7D, 0x32);
const QColor kRouge(0xC6, 0x28, 0x28);
const QColor kGris(0x75, 0x75, 0x75);

// A difference of 0 is green: red is kept for amounts below 0.
QColor couleurArret(const Montant& m) { return m >= Montant() ? kVert : kRouge; }

pdf::Style styleArret(double taille, bool gras = false, Alignement a = Alignement::Gauche) {
    return pdf::Style{.taille = taille, .gras = gras, .alignement = a};
}

// A label on the left, its value against the right edge.
pdf::Bloc ligneArret(const QString& libelle, const QString& valeur, const pdf::Style& styleValeur,
                     bool libelleGras = false) {
    // The style is copied and its alignment forced to the right, so callers can pass a shared
    // left-aligned style such as `gras8` without preparing a second one for values.
    pdf::Style v = styleValeur;
    v.alignement = Alignement::Droite;
    return pdf::ligne({{pdf::texte(libelle, styleArret(8, libelleGras)), pdf::Largeur::part()},
                       {pdf::texte(valeur, v), pdf::Largeur::naturelle()}},
                      {.espacement = 4, .vertical = pdf::AlignementVertical::Bas});
}

// A total: its label and amount on one line, the amount against the right edge.
pdf::Bloc totalLigneArret(const QString& libelle, const QString& valeur, const pdf::Style& styleValeur,
                          bool libelleGras) {
    return pdf::ligneTotal(libelle, styleArret(8, libelleGras), valeur, styleValeur, {.ecart = 4, .etire = true});
}

pdf::Bloc montantArret(const QString& libelle, const Montant& m) {
    return ligneArret(libelle, Formatters::nombre(m), styleArret(8));
}

pdf::Bloc totalArret(const QString& libelle, const QString& valeur) {
    return totalLigneArret(libelle, valeur, styleArret(8.5, true), true);
}

// An outflow shows "- " before it once it is above 0.
pdf::Bloc sortieArret(const QString& libelle, const Montant& m) {
    // Zero stays without a sign, and an amount below 0 gets no "- " added, so a sign is never
    // doubled here.
    return ligneArret(libelle, (m > Montant() ? QStringLiteral("- ") : QString()) + Formatters::nombre(m),
                      styleArret(8));
}

// The difference gets a line of its own, smaller and against the right edge. It does not name the
// payment mode, so it must directly follow the count it belongs to.
pdf::Bloc ecartLigneArret(const Montant& ecart) {
    pdf::Style s = styleArret(7, false, Alignement::Droite);
    s.couleur = couleurArret(ecart);
    return pdf::texte(QStringLiteral("Écart : ") + texteMontant(ecart, StyleMontant::document, SigneMontant::ecart), s);
}

pdf::Bloc titreArret(const QString& t, double taille) { return pdf::texte(t, styleArret(taille, true)); }

// Returns the blocks instead of adding them to a document, so that the generator can go on
// appending to the same list.
QList<pdf::Bloc> enteteArret(const ConfigCave& b) {
    const pdf::Style grand = styleArret(13, true, Alignement::Centre);
    const pdf::Style petit = styleArret(8, false, Alignement::Centre);
    QList<pdf::Bloc> r{pdf::texte(b.nom.toUpper(), grand)};
    // The town is only printed together with an address.
    if (!b.adresse.isEmpty())
        r << pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, petit);
    QStringList contacts;
    // Keeps the first three numbers that are filled in, in this order. With all four present
    // `mobile3` is left out; if `mobile1` is empty, `mobile3` takes the third place.
    for (const QString& t : {b.telephone, b.mobile1, b.mobile2, b.mobile3})
        if (!t.isEmpty() && contacts.size() < 3) contacts << t;
    if (!contacts.isEmpty()) r << pdf::texte(contacts.join(QStringLiteral(" - ")), petit);
    r << pdf::espace(6) << pdf::texte(QStringLiteral("ARRÊT DE CAISSE"), grand) << pdf::espace(4) << pdf::filet(1);
    return r;
}

}  // namespace

pdf::FormatPage _formatTicket(const QString& formatPapier, double margeHautMm, double margeMm) {
    // 820 points at least, taller when long notes or names wrap: one roll ticket, never two pages.
    const pdf::FormatPage f = ticketpdf::format(formatPapier, 820, margeHautMm, margeMm, std::nullopt);
    // Only the margins and the height are taken from the format above. The width is chosen again
    // here: exactly "58" gives 58 mm, any other text 80 mm.
    return pdf::FormatPage::rouleau(formatPapier == u"58" ? 58 : 80, f.marges(), 0, f.taille().height());
}

// The time is written without a colon, which some file systems refuse in a name. It stops at the
// minute, so two closings within the same minute get the same file name.
QString nomFichier(const ArretCaisseTicketData& arret) {
    return QStringLiteral("ArretCaisse_%1_Ticket.pdf").arg(arret.dateArret.toString(QStringLiteral("dd-MM-yyyy_HHmm")));
}

QByteArray genererArretCaisseTicketPdf(const ArretCaisseTicketData& a, const ConfigCave& boutique,
                                       const QString& formatPapier, const QString& pied, double margeHautMm,
                                       double margeMm) {
    pdf::Document doc(_formatTicket(formatPapier, margeHautMm, margeMm), themeDocument(QStringLiteral("arial")));
    doc.definirTitre(QStringLiteral("Arrêt de caisse du ") + Formatters::dateHeure(a.dateArret));
    const pdf::Style gras8 = styleArret(8, true);
    // Two thicknesses show the structure: `fin` separates the parts inside a block, `trait`
    // separates the blocks themselves.
    const double fin = 0.3, trait = 0.8;

    // Everything below appends to this list, so moving a statement moves its line on the ticket.
    QList<pdf::Bloc> b = enteteArret(boutique);
    b << pdf::espace(4);
    b << ligneArret(QStringLiteral("Date de l'arrêt :"), Formatters::dateHeure(a.dateArret), gras8);
    b << ligneArret(QStringLiteral("Période :"),
                    Formatters::dateHeure(a.periodeDebut) + QStringLiteral(" → ") + Formatters::dateHeure(a.periodeFin),
                    gras8);
    b << ligneArret(QStringLiteral("Nb transactions :"), QString::number(a.nbTransactions), gras8);
    b << ligneArret(QStringLiteral("Agent :"), a.agentNom.isEmpty() ? QStringLiteral("-") : a.agentNom, gras8);
    b << pdf::espace(3) << pdf::filet(trait) << pdf::espace(4);

    pdf::Style resume = styleArret(9, true);
    resume.souligne = true;
    b << pdf::texte(QStringLiteral("RÉSUMÉ SYSTÈME"), resume) << pdf::espace(4);

    b << titreArret(QStringLiteral("1. Paiement"), 8.5);
    b << montantArret(QStringLiteral("Especes"), a.netEspeces) << montantArret(QStringLiteral("Mobile"), a.netMobile)
      << montantArret(QStringLiteral("Carte"), a.netCarte);
    b << pdf::espace(2) << pdf::filet(fin) << pdf::espace(3);

    b << titreArret(QStringLiteral("2. Entrées"), 8.5);
    pdf::Style nd = styleArret(8, false);
    nd.italique = true;
    nd.couleur = kGris;
    // An absent total prints "n/d" in grey italics and a known one prints in bold, so an unknown
    // figure cannot be read as 0. `nd` needs no alignment, since `ligneArret` sets it.
    auto total = [&](const QString& libelle, const std::optional<Montant>& m) {
        return m ? ligneArret(libelle, Formatters::nombre(*m), gras8) : ligneArret(libelle, QStringLiteral("n/d"), nd);
    };
    b << total(QStringLiteral("Ventes (tous moyens)"), a.totalVentes)
      << total(QStringLiteral("Versements (tous moyens)"), a.totalVersements);
    b << montantArret(QStringLiteral("Avoirs créés"), a.avoirsCrees)
      << montantArret(QStringLiteral("Versement compte"), a.versCompte)
      << montantArret(QStringLiteral("Ajout sur échange"), a.ajoutEchange())
      << montantArret(QStringLiteral("Remboursement avance salaire (esp.)"), a.remboursementsAvance);
    // The total is asked from the data and not added up from the lines printed above, so a line
    // added to this section does not change it.
    b << totalArret(QStringLiteral("TOTAL ENTREE"), Formatters::nombre(a.totalEntree()));
    b << pdf::espace(2) << pdf::filet(fin) << pdf::espace(3);

    b << titreArret(QStringLiteral("3. Sorties"), 8.5);
    // `sortieArret` puts the "- " before each outflow above 0, while the total below is printed
    // without a sign.
    b << sortieArret(QStringLiteral("Avoirs payés"), a.avoirsPayes())
      << sortieArret(QStringLiteral("Retours produits (esp.)"), a.retoursProduitsEspeces)
      << sortieArret(QStringLiteral("Dépenses caisse"), a.depenses())
      << sortieArret(QStringLiteral("Avance sur salaire (esp.)"), a.avancesSalaire)
      << sortieArret(QStringLiteral("Retour sur échange"), a.retourEchange());
    b << totalArret(QStringLiteral("TOTAL SORTIE"), Formatters::nombre(a.totalSortie()));
    b << pdf::espace(2) << pdf::filet(fin) << pdf::espace(3);

    b << totalArret(QStringLiteral("NET SYSTEME"), Formatters::nombre(a.netSystemeGlobal));
    b << pdf::espace(3) << pdf::filet(trait) << pdf::espace(4);

    b << titreArret(QStringLiteral("COMPTAGE PHYSIQUE"), 8.5);
    // Each count is paired with its own difference in the same statement. Keep the pairs together
    // when adding a mode, since only their position links them.
    b << ligneArret(QStringLiteral("Espèces comptées"), Formatters::nombre(a.cntEspeces), gras8)
      << ecartLigneArret(a.ecartEspeces);
    b << ligneArret(QStringLiteral("Mobile compté"), Formatters::nombre(a.cntMobile), gras8)
      << ecartLigneArret(a.ecartMobile);
    b << ligneArret(QStringLiteral("Carte comptée"), Formatters::nombre(a.cntCarte), gras8)
      << ecartLigneArret(a.ecartCarte);
    b << pdf::espace(2) << pdf::filet(fin) << pdf::espace(3);
    // The amount is bold but the label is not, unlike the totals of the system summary, which go
    // through `totalArret`.
    b << totalLigneArret(QStringLiteral("TOTAL (Esp+Mob+Carte)"), Formatters::nombre(a.totalCompte), gras8, false)
      << ecartLigneArret(a.ecartGlobal);
    b << pdf::espace(3) << pdf::filet(trait) << pdf::espace(4);

    // Colours the amount by its sign, as `ecartLigneArret` does, but keeps the label on the same
    // line. The weight of the label is chosen apart, because only the general difference has a
    // bold one.
    auto ecart = [&](const QString& libelle, const Montant& m, double taille, bool libelleGras) {
        pdf::Style s = styleArret(taille, true);
        s.couleur = couleurArret(m);
        return totalLigneArret(libelle, texteMontant(m, StyleMontant::document, SigneMontant::ecart), s, libelleGras);
    };
    b << ecart(QStringLiteral("Écart (stock)"), a.ecartStock, 8, false);
    b << ecart(QStringLiteral("ÉCART GÉNÉRAL"), a.ecartGeneral(), 8.5, true);

    // The separating rule belongs to the notes: without them it is left out, and the closing rule
    // below does not end up doubled. The notes are added whole, with no line limit, because the
    // roll page can grow.
    if (!a.notes.isEmpty()) {
        b << pdf::espace(3) << pdf::filet(trait) << pdf::espace(3);
        b << pdf::texte(QStringLiteral("Notes :"), gras8) << pdf::texte(a.notes, styleArret(8));
    }
    b << pdf::espace(3) << pdf::filet(trait);
    // The footer is optional and comes after the closing rule, which is printed in both cases.
    if (!pied.isEmpty()) b << pdf::espace(4) << pdf::texte(pied, styleArret(8, false, Alignement::Centre));
    // The blocks enter the document as one column, and only then are the bytes produced; anything
    // appended to the list after this line would not be printed.
    doc.ajouter(pdf::colonne(b, 1));
    return doc.generer();
}

}  // namespace arret_caisse_ticket_pdf

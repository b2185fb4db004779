// The total rows of every roll ticket read back with their word boxes (pdftotext -bbox), on 58 and
// 80 mm paper at the base sizes the device settings offer: each label and its amount share one line
// (the label shrinks where the line is short), the amount whole; only where even a shrunk label
// cannot stand beside it does the amount go under the label as one block.

#include "core/utils/police_pdf.h"
#include "models/avoir.h"
#include "models/avoir_boisson.h"
#include "models/documents_personnel.h"
#include "models/echange_produit.h"
#include "models/recu_vente_data.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/caisse/arret_snapshot.h"
#include "screens/caisse/bilan_produits_pdf.h"
#include "screens/caisse/colonnes_bilan.h"
#include "services/caisse/arret_caisse_ticket_pdf.h"
#include "services/commandes/bon_commande_vente_pdf.h"
#include "services/personnel/documents_personnel_pdf.h"
#include "services/vente/recu_vente_ticket_pdf.h"
#include "services/impression/ticket_printer_config.h"
#include "services/avoirs_boissons/tickets_avoirs_boissons_pdf.h"
#include "services/retours/tickets_retours_pdf.h"
#include "support/captures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Renders one sample of each ticket kind on both rolls, reads the PDF's words back and checks
// where the total rows landed. casTickets pairs each sample with the call that prints it and with
// the rows expected on paper; casTotaux crosses those with paper widths and base sizes. The test
// cuts the words at spaces, finds label and amount with trouver, and lets memeLigne judge whether
// their boxes share a line. Expected amounts are written by hand, so they must be changed together
// with the sample figures they come from.
Montant f(qint64 u) { return Montant::unites(u); }
// A fixed moment keeps the printed dates identical from one run to the next.
const QDateTime kMoment(QDate(2026, 3, 28), QTime(15, 45, 10));

// The currency stays at its default here; a case that sets devise does so on its own copy.
ConfigCave cave() {
    ConfigCave c;
    c.nom = QStringLiteral("Cave du Plateau");
    c.adresse = QStringLiteral("Rue des Écoles");
    c.ville = QStringLiteral("Abidjan");
    c.logoSurTickets = false;
    return c;
}

StockProduit produit(const QString& nom) {
    StockProduit p;
    p.nom = nom;
    p.qteParCasier = Quantite::entiere(12);
    return p;
}

// A total row as the paper must show it: its label, then its amount.
struct RangTotal {
    // Compared word by word and exactly, accents and case included; a colon after a space is a
    // word of its own, so "Payé :" is two words.
    QString libelle;
    // Written with plain spaces, whatever kind of space the ticket prints: plat evens them out
    // before comparing.
    QString montant;
};

struct Reglage {
    // The roll's width in millimetres as text, "58" or "80"; the test compares it with "80" to
    // choose how strict to be.
    QString papier;
    double taille;
};

struct CasTicket {
    const char* nom;
    // Each lambda holds its sample by value, because it runs inside the test, long after the block
    // that built the sample has ended.
    std::function<QByteArray(const Reglage&)> generer;
    // The order is free: each row is searched from the top of the ticket. A label must therefore
    // not appear earlier on the ticket in another role, since its first occurrence is the one
    // taken.
    QList<RangTotal> rangs;
    // When false, casTotaux makes a single case per roll, at 8; the generator ignores that size,
    // which then only names the case and selects the strict one-line check.
    bool tailleReglable = true;  // the closing and the product balance print at sizes of their own
};

const QString kPolice = QStringLiteral("arial");

// Each sample sits in its own block so that short names can be reused. A new ticket needs a unique
// name, a lambda capturing by value, and rows whose amounts follow from its figures.
QList<CasTicket> casTickets() {
    QList<CasTicket> r;
    {
        RecuVenteData v;
        v.id = 1042;
        v.clientNom = QStringLiteral("Standard");
        v.createdAt = kMoment;
        // 100 at 12 500 makes the 1 250 000 of "Total produits"; less the discount of 50 000, 1
        // 200 000 is left to pay.
        v.lignes = {LigneVente{produit(QStringLiteral("Whisky JB 70cl")), Quantite::entiere(100), f(12500), false}};
        v.modePaiement = QStringLiteral("especes");
        v.remise = f(50000);
        v.totalRegler = f(1200000);
        // Paying 1 250 000 against 1 200 000 gives 50 000 back. The same figure thus stands on
        // both the "Total produits" and "Payé" rows, which is why the test cannot simply take the
        // first match of an amount.
        v.montantPaye = f(1250000);
        v.montantRendu = f(50000);
        v.especes = f(1200000);
        v.config = cave();
        v.caissierLogin = QStringLiteral("awa");
        r.append({"Vente",
                  [v](const Reglage& g) {
                      return genererVenteTicketPdf(v, g.papier, std::nullopt, QStringLiteral("Merci"), kPolice, 1, 5,
                                                   g.taille);
                  },
                  {{QStringLiteral("Total produits :"), QStringLiteral("1 250 000 FCFA")},
                   {QStringLiteral("Net à payer :"), QStringLiteral("1 200 000 FCFA")},
                   {QStringLiteral("Payé :"), QStringLiteral("1 250 000 FCFA")},
                   {QStringLiteral("Rendu :"), QStringLiteral("50 000 FCFA")}}});
    }
    {
        BonCommandeVenteData b;
        b.id = 77;
        b.clientNom = QStringLiteral("Standard");
        b.createdAt = kMoment;
        // One line of 100 at 12 500, so the only total expected is 1 250 000.
        b.lignes = {LigneVente{produit(QStringLiteral("Whisky JB 70cl")), Quantite::entiere(100), f(12500), false}};
        b.config = cave();
        b.config.devise = QStringLiteral("FCFA");
        b.caissier = QStringLiteral("awa");
        r.append(
            {"BonDeCommande",
             [b](const Reglage& g) { return genererBonCommandeVenteTicketPdf(b, g.papier, kPolice, 1, 5, g.taille); },
             {{QStringLiteral("TOTAL :"), QStringLiteral("1 250 000 FCFA")}}});
    }
    {
        RetourTicketData t;
        t.id = 310;
        t.clientNom = QStringLiteral("Client de passage");
        t.createdAt = kMoment;
        // 5 at 500 each gives the 2 500 to refund.
        t.lignes = {LigneRetour{produit(QStringLiteral("Castel 65cl")), Quantite::entiere(5), f(500)}};
        t.config = cave();
        t.config.devise = QStringLiteral("FCFA");
        t.caissier = QStringLiteral("awa");
        t.modeRemboursement = QStringLiteral("especes");
        r.append({"Retour",
                  [t](const Reglage& g) {
                      return retour_ticket_pdf::genererRetourTicketPdf(t, g.papier, QStringLiteral("Merci"), kPolice, 1,
                                                                       5, g.taille);
                  },
                  {{QStringLiteral("TOTAL À REMBOURSER :"), QStringLiteral("2 500 FCFA")}}});
    }
    {
        Avoir a;
        a.id = 52;
        a.clientNom = QStringLiteral("Koffi");
        // No lines to add up here: the amount expected on paper is this field itself.
        a.montant = f(125000);
        a.createdAt = kMoment;
        a.agentLogin = QStringLiteral("awa");
        r.append({"Avoir",
                  [a](const Reglage& g) {
                      return avoir_ticket_pdf::genererAvoirTicketPdf(a, cave(), g.papier, QStringLiteral("Merci"),
                                                                     kPolice, 1, 5, g.taille);
                  },
                  {{QStringLiteral("Montant avoir :"), QStringLiteral("125 000 FCFA")}}});
    }
    {
        EchangeTicketData e;
        e.echange.id = 8;
        e.echange.clientNom = QStringLiteral("Koffi");
        // Taken minus returned: 2 × 500 - 5 × 500 = -1 500. The settlement below carries the same
        // sum without its sign.
        e.echange.difference = f(-1500);
        e.echange.lignesRendues = {{QStringLiteral("Castel 65cl"), f(500), Quantite::entiere(5)}};
        e.echange.lignesReprises = {{QStringLiteral("Coca-Cola"), f(500), Quantite::entiere(2)}};
        e.echange.reglement = {{QStringLiteral("especes"), f(1500)}};
        e.agent = QStringLiteral("awa");
        e.date = kMoment;
        e.config = cave();
        r.append({"EchangeProduit",
                  [e](const Reglage& g) {
                      return echange_produit_ticket_pdf::genererEchangeProduitTicketPdf(
                          e, g.papier, QStringLiteral("Merci"), kPolice, 1, 5, g.taille);
                  },
                  {{QStringLiteral("Valeur rendue :"), QStringLiteral("2 500 FCFA")},
                   {QStringLiteral("Valeur reprise :"), QStringLiteral("1 000 FCFA")}}});
    }
    {
        AvoirBoissonConsignation c;
        c.id = 4;
        c.clientNom = QStringLiteral("Moussa Traoré");
        c.createdAt = kMoment;
        c.agentNom = QStringLiteral("Awa Diop");
        AvoirBoisson l;
        l.boissonNom = QStringLiteral("Whisky JB 70cl");
        // 100 at 12 500 makes 1 250 000. The expected row names no currency, and since trouver
        // looks only for the words it is given, whatever follows the figure is not checked.
        l.quantite = Quantite::entiere(100);
        l.prixUnitaire = f(12500);
        c.lignes = {l};
        r.append({"Consignation",
                  [c](const Reglage& g) {
                      return avoir_boisson_ticket_pdf::genererConsignationTicketPdf(
                          c, cave(), g.papier, QStringLiteral("Merci"), kPolice, 1, 5, g.taille);
                  },
                  {{QStringLiteral("Total :"), QStringLiteral("1 250 000")}}});
    }
    {
        EchangeBoissonReimpression e;
        e.agentNom = QStringLiteral("Awa Diop");
        e.clientNom = QStringLiteral("Moussa Traoré");
        e.date = kMoment;
        e.difference = f(-1000);
        // 2 at 500 make the returned value of 1 000. Nothing is listed as taken in exchange, yet
        // the "Valeur reprise" row is still expected, reading "0 FCFA", and the difference is 0 -
        // 1 000.
        e.lignesDonnees = {{QStringLiteral("Castel 65cl"), f(500), Quantite::entiere(2)}};
        e.numeroConsignation = QStringLiteral("CB-000004");
        e.reglement = {{QStringLiteral("especes"), f(1000)}};
        r.append({"EchangeBoisson",
                  [e](const Reglage& g) {
                      return avoir_boisson_ticket_pdf::genererEchangeTicketPdf(
                          e, cave(), g.papier, QStringLiteral("Merci"), kPolice, 1, 5, g.taille);
                  },
                  {{QStringLiteral("Valeur rendue :"), QStringLiteral("1 000 FCFA")},
                   {QStringLiteral("Valeur reprise :"), QStringLiteral("0 FCFA")}}});
    }
    {
        // Built as a screen snapshot and converted, so the conversion is exercised along with the
        // printing. 1 250 000 in, 25 000 out leaves 1 225 000, and the cash counted is equal to
        // it: two rows end up with the same amount, told apart only by position.
        _ArretSnapshot s;
        s.data.createdAt = kMoment.addDays(-1);
        s.data.totalVentes = f(1250000);
        s.data.ventesEspeces = f(1250000);
        s.data.depensesCaisse = f(25000);
        s.cntEspeces = f(1225000);
        s.agentNom = QStringLiteral("Awa Koné");
        s.dateArret = kMoment;
        s.arretId = 12;
        const ArretCaisseTicketData a = arretCaisseTicketDataFromSnapshot(s);
        r.append({"Arret",
                  [a](const Reglage& g) {
                      // Takes neither font nor size, hence the false that closes this case.
                      return arret_caisse_ticket_pdf::genererArretCaisseTicketPdf(a, cave(), g.papier,
                                                                                  QStringLiteral("Merci"), 1, 5);
                  },
                  {{QStringLiteral("TOTAL ENTREE"), QStringLiteral("1 250 000")},
                   {QStringLiteral("TOTAL SORTIE"), QStringLiteral("25 000")},
                   {QStringLiteral("NET SYSTEME"), QStringLiteral("1 225 000")},
                   {QStringLiteral("TOTAL (Esp+Mob+Carte)"), QStringLiteral("1 225 000")}},
                  false});
    }
    {
        BulletinPaieData b;
        b.numero = 3;
        b.employeNom = QStringLiteral("Oumar BA");
        b.poste = QStringLiteral("Serveur");
        b.periode = QStringLiteral("2026-03");
        // Base, gross and net are equal, so no deduction comes between them and the net row shows
        // the full 1 250 000.
        b.salaireBase = f(1250000);
        b.montantBrut = f(1250000);
        b.montantNet = f(1250000);
        b.modePaiement = QStringLiteral("especes");
        b.datePaiement = kMoment;
        b.config = cave();
        r.append({"BulletinPaie",
                  [b](const Reglage& g) {
                      return bulletin_paie_ticket_pdf::genererBulletinPaieTicketPdf(
                          b, g.papier, QStringLiteral("Merci"), kPolice, 1, 5, g.taille);
                  },
                  {{QStringLiteral("NET À PAYER :"), QStringLiteral("1 250 000 FCFA")}}});
    }
    {
        AvanceSalairePdfData a;
        a.numero = 7;
        a.employeNom = QStringLiteral("Oumar BA");
        a.montant = f(250000);
        a.type = QStringLiteral("caisse");
        a.dateAvance = kMoment;
        a.config = cave();
        r.append({"AvanceSalaire",
                  [a](const Reglage& g) {
                      return avance_salaire_ticket_pdf::genererAvanceSalaireTicketPdf(
                          a, g.papier, QStringLiteral("Merci"), kPolice, 1, 5, g.taille);
                  },
                  {{QStringLiteral("MONTANT :"), QStringLiteral("250 000 FCFA")}}});
    }
    {
        RemboursementAvancePdfData m;
        m.numero = 1234;
        m.employeNom = QStringLiteral("Oumar BA");
        m.montant = f(150000);
        m.type = QStringLiteral("caisse");
        m.dateRemboursement = kMoment;
        m.config = cave();
        r.append({"Remboursement",
                  [m](const Reglage& g) {
                      return remboursement_avance_ticket_pdf::genererRemboursementAvanceTicketPdf(
                          m, g.papier, QStringLiteral("Merci"), kPolice, 1, 5, g.taille);
                  },
                  {{QStringLiteral("MONTANT :"), QStringLiteral("150 000 FCFA")}}});
    }
    {
        SanctionPdfData s;
        s.numero = 9;
        s.employeNom = QStringLiteral("Fatou SOW");
        s.typeSanctionNom = QStringLiteral("Retard");
        s.montant = f(25000);
        s.dateSanction = kMoment;
        s.config = cave();
        r.append({"Sanction",
                  [s](const Reglage& g) {
                      return sanction_ticket_pdf::genererSanctionTicketPdf(s, g.papier, QStringLiteral("Merci"),
                                                                           kPolice, 1, 5, g.taille);
                  },
                  {{QStringLiteral("MONTANT :"), QStringLiteral("25 000 FCFA")}}});
    }
    {
        RapportStockLigne l;
        l.nom = QStringLiteral("Whisky JB 70cl");
        // 120 at the start and 20 at the end leave 100 sold; at 12 500 each that is the 1 250 000
        // set as the amount sold.
        l.stockInitial = Quantite::entiere(120);
        l.stockFinal = Quantite::entiere(20);
        l.pvStandard = f(12500);
        l.qteVendue = Quantite::entiere(100);
        l.montantVendu = f(1250000);
        const bilanproduits::DonneesBilan d{{l}, bilanproduits::masquesTicketInitiaux(), std::nullopt, kMoment};
        r.append({"BilanProduits",
                  [d](const Reglage& g) {
                      // The paper width travels in the printer configuration here instead of as an
                      // argument, and g.taille is not used.
                      TicketPrinterConfig tp;
                      tp.formatPapier = g.papier;
                      ConfigCave c = cave();
                      c.devise = QStringLiteral("FCFA");
                      return bilanproduits::_construireTicketPdf(c, tp, d, loadPdfFont(), loadPdfFont({.bold = true}));
                  },
                  {{QStringLiteral("MONTANT TOTAL VENDU"), QStringLiteral("1 250 000 FCFA")}},
                  false});
    }
    return r;
}

// Turns the narrow no-break space (U+202F) and the no-break space (U+00A0) into plain ones, so
// that a grouped amount splits into the same pieces as the literals above.
QString plat(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// Where the words of `texte` stand one after the other in the ticket, from `depuis`; -1: nowhere.
qsizetype trouver(const QList<testpdf::Mot>& mots, const QString& texte, qsizetype depuis = 0) {
    const QStringList cherches = plat(texte).split(u' ', Qt::SkipEmptyParts);
    // A text with more words than remain from here never enters the loop and gives -1. Sizes are
    // signed, so the sum cannot wrap around.
    for (qsizetype i = depuis; i + cherches.size() <= mots.size(); ++i) {
        bool ok = true;
        // Whole words must be equal: searching "0 FCFA" does not stop at the end of "1 000 FCFA",
        // because "000" is not "0".
        for (qsizetype j = 0; ok && j < cherches.size(); ++j) ok = plat(mots[i + j].texte) == cherches[j];
        if (ok) return i;
    }
    return -1;
}

// One line: every box overlaps the first one's height by more than half of the smaller.
bool memeLigne(const QList<testpdf::Mot>& mots) {
    // Each box is held against the first one and not against its neighbour, so a slow drift down
    // the words cannot pass. An empty list gives true without touching first().
    for (const testpdf::Mot& m : mots) {
        const QRectF& a = mots.first().boite;
        // Negative when one box ends above the other's start, which then falls under the threshold
        // below.
        const double commun = std::min(a.bottom(), m.boite.bottom()) - std::max(a.top(), m.boite.top());
        // Measured on the smaller box so that a shrunk label still counts as beside a taller
        // amount: with heights of 6 and 10, sharing 3 is enough.
        if (commun < 0.5 * std::min(a.height(), m.boite.height())) return false;
    }
    return true;
}

struct CasTotal {
    CasTicket ticket;
    Reglage reglage;
};

// Eleven tickets follow the size setting and give 2 rolls × 5 sizes each; the two others give one
// case per roll: 110 + 4 = 114 cases.
std::vector<CasTotal> casTotaux() {
    std::vector<CasTotal> r;
    for (const CasTicket& t : casTickets())
        for (const QString& papier : {QStringLiteral("58"), QStringLiteral("80")})
            for (double taille : t.tailleReglable ? QList<double>{6, 8, 10, 12, 14} : QList<double>{8})
                r.push_back({t, {papier, taille}});
    return r;
}

// GoogleTest finds this by the argument's type and uses it in failure messages; without it the
// parameter would show as raw bytes.
void PrintTo(const CasTotal& c, std::ostream* os) {
    *os << c.ticket.nom << ' ' << c.reglage.papier.toStdString() << " mm " << c.reglage.taille << " pt";
}

class TotauxTickets : public ::testing::TestWithParam<CasTotal> {};

// Works in three steps for each expected row: find the label, choose its amount among equal
// figures by height on the paper, then judge both sets of boxes. Heights grow downwards, so a
// larger bottom means lower on the ticket.
TEST_P(TotauxTickets, ChaqueTotalTientSurUneLigne) {
    const CasTotal& c = GetParam();
    const QByteArray octets = c.ticket.generer(c.reglage);
    // Kept before the first assertion, so that the document of a failing case is available too.
    if (testsupport::capturesDemandees())
        testsupport::garderDocument(QStringLiteral("totaux_%1_%2mm_%3pt.pdf")
                                        .arg(QString::fromLatin1(c.ticket.nom), c.reglage.papier)
                                        .arg(int(c.reglage.taille)),
                                    octets);
    const testpdf::LecturePdf pdf(octets);
    // The position checks below compare heights without looking at the page number, which only
    // makes sense on a single page.
    ASSERT_EQ(pdf.pages(), 1);
    // A grouped amount may read as one word: each of its pieces keeps the word's box.
    QList<testpdf::Mot> mots;
    // "1 250 000" read as one word becomes three entries sharing one box. trouver can then match
    // it the same way as when it was read as three words, and memeLigne still sees true positions.
    for (const testpdf::Mot& m : pdf.mots())
        for (const QString& piece : plat(m.texte).split(u' ', Qt::SkipEmptyParts))
            mots.push_back({piece, m.boite, m.page});
    // The whole ticket as text, printed when a label or an amount is not found.
    QStringList lus;
    for (const testpdf::Mot& m : mots) lus << m.texte;
    for (const RangTotal& rang : c.ticket.rangs) {
        const qsizetype i = trouver(mots, rang.libelle);
        // Stops the test here, because the index is used below to cut the label out of the list.
        ASSERT_GE(i, 0) << rang.libelle.toStdString() << "\n" << lus.join(u' ').toStdString();
        // Counted with the same split as in trouver, so that mid takes exactly the words that
        // matched: four for "Net à payer :".
        const qsizetype nl = plat(rang.libelle).split(u' ', Qt::SkipEmptyParts).size();
        const qsizetype nm = plat(rang.montant).split(u' ', Qt::SkipEmptyParts).size();
        const QList<testpdf::Mot> libelle = mots.mid(i, nl);
        // Its amount, whole: of the places the same figure stands, the nearest beside or under the label.
        qsizetype j = -1;
        // Larger than any distance on a ticket, so the first acceptable match replaces it.
        double ecart = 1e9;
        // Resumes one word after the previous match, to go through every place the figure stands.
        for (qsizetype k = trouver(mots, rang.montant); k >= 0; k = trouver(mots, rang.montant, k + 1)) {
            // Bottoms compared: a shrunk label stands on the same baseline as its amount.
            const double d = mots[k].boite.bottom() - libelle.first().boite.bottom();
            // Up to 3 points higher is tolerated for small baseline differences; anything further
            // up belongs to an earlier row. For "Payé :" this discards the 1 250 000 of "Total
            // produits", and the smallest distance wins among the rest.
            if (d > -3 && d < ecart) {
                ecart = d;
                j = k;
            }
        }
        ASSERT_GE(j, 0) << rang.montant.toStdString() << "\n" << lus.join(u' ').toStdString();
        const QList<testpdf::Mot> montant = mots.mid(j, nm);
        // EXPECT from here on: one badly laid row does not hide the state of the following ones.
        EXPECT_TRUE(memeLigne(libelle)) << "label on several lines: " << rang.libelle.toStdString();
        EXPECT_TRUE(memeLigne(montant)) << "amount on several lines: " << rang.montant.toStdString();
        // The label comes first in the joined list, so its first word is the reference for the
        // amount's boxes.
        const bool uneLigne = memeLigne(libelle + montant);
        // At the default size on either roll, and up to 12 on the 80 mm one, every total keeps its amount
        // beside it; beyond, an amount under its label stands directly beneath, as one block.
        if (c.reglage.taille <= 8 || (c.reglage.papier == u"80" && c.reglage.taille <= 12)) {
            // Reached for 6 and 8 on both rolls and for 10 and 12 on the 80 mm one. The branch
            // below is left with 10, 12 and 14 on 58 mm, and 14 on 80 mm.
            EXPECT_TRUE(uneLigne) << rang.libelle.toStdString() << " " << rang.montant.toStdString();
        } else if (!uneLigne) {
            // Not being on the same line is accepted only downwards: the amount has to start lower
            // than the label.
            EXPECT_GT(montant.first().boite.top(), libelle.first().boite.top()) << rang.libelle.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rouleaux, TotauxTickets, ::testing::ValuesIn(casTotaux()),
                         [](const ::testing::TestParamInfo<CasTotal>& i) {
                             // Gives names such as "Vente_58mm_8pt". GoogleTest wants them unique
                             // and made of letters, digits and underscores, so the size is cut to
                             // an integer: adding 8.5 beside 8 would produce the same name twice.
                             return std::string(i.param.ticket.nom) + "_" + i.param.reglage.papier.toStdString() +
                                    "mm_" + std::to_string(int(i.param.reglage.taille)) + "pt";
                         });

}  // namespace

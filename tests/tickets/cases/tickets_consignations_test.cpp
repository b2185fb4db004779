// The drink-credit tickets: consignation, withdrawal and exchange, as roll-paper PDFs read back with
// poppler and as ESC/POS bytes decoded.

#include "fixtures_tickets.h"
#include "models/avoir_boisson.h"
#include "pdf/outils/lecture_pdf.h"
#include "services/impression/tickets_escpos.h"
#include "services/avoirs_boissons/tickets_avoirs_boissons_pdf.h"
#include "support/decodeur_escpos.h"

#include <gtest/gtest.h>

using testpdf::LecturePdf;
using namespace testtickets;

namespace {

// Makes narrow no-break and no-break spaces plain, so that expected texts can be typed as "25 900"
// whichever of the two separates the thousands.
QString sansEspacesFines(QString t) {
    t.replace(QChar(0x202f), u' ').replace(QChar(0xa0), u' ');
    return t;
}

// An absent price leaves prixUnitaire as constructed. The quantity is a text so that a case can
// ask for fractions such as "1.5".
AvoirBoisson ligneConsignee(qint64 id, const QString& nom, const char* quantite, std::optional<qint64> prix) {
    AvoirBoisson l;
    l.id = id;
    l.consignationId = 42;
    l.boissonNom = nom;
    l.quantite = Quantite::lireOuZero(QString::fromLatin1(quantite));
    if (prix) l.prixUnitaire = Montant::unites(*prix);
    return l;
}

// The optional parts (notes, expiry, cashier) are filled in, and tests that need less take them
// away. The total is 1.5 × 600 = 900 plus 2 × 12 500 = 25 000, hence 25 900: the unpriced line is
// printed but adds nothing.
AvoirBoissonConsignation consignationComplete() {
    AvoirBoissonConsignation c;
    c.id = 42;
    c.clientNom = QStringLiteral("Adjoua Bénié");
    c.createdAt = moment();
    c.agentNom = QStringLiteral("Awa Koné");
    c.notes = QStringLiteral("Anniversaire samedi");
    c.dateExpiration = QDateTime(QDate(2026, 5, 31), QTime(0, 0));
    c.lignes = {ligneConsignee(1, QStringLiteral("Bière Flag 65cl"), "1.5", 600),
                ligneConsignee(2, QStringLiteral("Whisky"), "2", 12500), ligneConsignee(3, "Sans prix", "3", {})};
    return c;
}

// The two quantities of a line are what is handed over now, then what is left. Castel gives 2 ×
// 500 = 1 000 with 3 left, so the withdrawal is partial; Whisky has zero in both.
DeconsignationReimpression retraitPartiel() {
    DeconsignationReimpression d;
    d.numero = QStringLiteral("CB-000042");
    d.clientNom = QStringLiteral("Adjoua Bénié");
    d.agentNom = QStringLiteral("awa");
    d.date = moment();
    d.lignes = {{QStringLiteral("Castel"), Montant::unites(500), Quantite::entiere(2), Quantite::entiere(3)},
                {QStringLiteral("Whisky"), Montant::unites(1500), Quantite(), Quantite()}};
    return d;
}

// lignesDonnees hold what the customer brings back and lignesRecues what they take: 3 × 500 = 1
// 500 against 1 × 3 000. The difference of 1 500 is positive, so the customer pays it, here as 1
// 000 in cash and 500 by mobile money. The figures are set by hand and have to agree with each
// other.
EchangeBoissonReimpression echangeComplet() {
    EchangeBoissonReimpression e;
    e.numeroConsignation = QStringLiteral("CB-000042");
    e.clientNom = QStringLiteral("Ordinaire");
    e.agentNom = QStringLiteral("awa");
    e.date = moment();
    e.difference = Montant::unites(1500);
    e.reglement = {{QStringLiteral("especes"), Montant::unites(1000)},
                   {QStringLiteral("mobile"), Montant::unites(500)}};
    e.lignesDonnees = {{QStringLiteral("Castel"), Montant::unites(500), Quantite::entiere(3)}};
    e.lignesRecues = {{QStringLiteral("Whisky"), Montant::unites(3000), Quantite::entiere(1)}};
    return e;
}

// The footer and the base text size are parameters for this ticket only; the two builders below
// fix them.
QByteArray pdfConsignation(const AvoirBoissonConsignation& c, const QString& format = QStringLiteral("80"),
                           double taille = 8, const QString& pied = QStringLiteral("Merci de votre visite")) {
    return avoir_boisson_ticket_pdf::genererConsignationTicketPdf(c, boutique(), format, pied, QStringLiteral("arial"),
                                                                  1, 5, taille);
}
QByteArray pdfRetrait(const DeconsignationReimpression& d, const QString& format = QStringLiteral("80")) {
    return avoir_boisson_ticket_pdf::genererDeconsignationTicketPdf(d, boutique(), format, QString(),
                                                                    QStringLiteral("arial"), 1, 5, 8);
}
QByteArray pdfEchange(const EchangeBoissonReimpression& e, const QString& format = QStringLiteral("80")) {
    return avoir_boisson_ticket_pdf::genererEchangeTicketPdf(e, boutique(), format, QStringLiteral("Merci"),
                                                             QStringLiteral("arial"), 1, 5, 8);
}

struct CasRouleauConsignation {
    const char* nom;
    const char* format;
    // In points: 58 mm × 72 / 25.4 = 164.41, and 80 mm gives 226.77.
    double largeur;
};

class RouleauConsignation : public ::testing::TestWithParam<CasRouleauConsignation> {};

// With only a few lines the three tickets stay at the minimum height of 620 points, whatever the
// paper width. The page count guards against content that spills onto a second page, which a roll
// has no use for.
TEST_P(RouleauConsignation, UnePageDAuMoinsSixCentVingtPoints) {
    const QString f = QString::fromLatin1(GetParam().format);
    for (const QByteArray& octets : {pdfConsignation(consignationComplete(), f), pdfRetrait(retraitPartiel(), f),
                                     pdfEchange(echangeComplet(), f)}) {
        const LecturePdf pdf(octets);
        EXPECT_EQ(pdf.pages(), 1);
        EXPECT_NEAR(pdf.taillePage().width(), GetParam().largeur, 0.01);
        EXPECT_NEAR(pdf.taillePage().height(), 620, 0.01);
    }
}

// An empty format is laid out as 80 mm paper.
INSTANTIATE_TEST_SUITE_P(Formats, RouleauConsignation,
                         ::testing::Values(CasRouleauConsignation{"P58", "58", 164.41},
                                           CasRouleauConsignation{"P80", "80", 226.77},
                                           CasRouleauConsignation{"Vide", "", 226.77}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Sixty consigned products no longer fall off a fixed page: the page grows and keeps the last one.
TEST(ConsignationPdf, LeTicketGranditAvecSesLignes) {
    AvoirBoissonConsignation c = consignationComplete();
    c.lignes.clear();
    // Sixty lines at 100 each make the 6 000 looked for below; the number in the name tells
    // whether the very last line is still on the page.
    for (int i = 1; i <= 60; ++i) c.lignes.append(ligneConsignee(i, QStringLiteral("Produit %1").arg(i), "1", 100));
    const LecturePdf pdf(pdfConsignation(c, QStringLiteral("58")));
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_GT(pdf.taillePage().height(), 620);
    const QString t = sansEspacesFines(pdf.texte(false));
    EXPECT_TRUE(t.contains(u"Produit 60"));
    EXPECT_TRUE(t.contains(u"6 000"));
    EXPECT_TRUE(t.contains(u"Ce ticket fait foi de la consignation"));
}

// The list goes down the ticket: shop, number and dates, people, table, total, notes, footer.
// Quantities show a decimal comma ("1,5"), and amounts are quantity times price, as in 2 × 12 500
// = 25 000.
TEST(ConsignationPdf, LeTicketSeRelit) {
    const QString t = sansEspacesFines(LecturePdf(pdfConsignation(consignationComplete())).texte(false));
    for (const char* attendu : {"CAVE DU PLATEAU",
                                "Rue des Écoles - Abidjan",
                                "27 20 30 40 - 07 01 02 03 - 05 04 05 06",
                                "TICKET DE CONSIGNATION",
                                "N° Consignation :",
                                "CB-000042",
                                "Date :",
                                "07/03/2026 09:05",
                                "Valable jusqu'au :",
                                "31/05/2026",
                                "Client :",
                                "Adjoua Bénié",
                                "Caissier :",
                                "Awa Koné",
                                "Désignation",
                                "P.U.",
                                "Qté",
                                "Montant",
                                "Bière Flag 65cl",
                                "1,5",
                                "900",
                                "12 500",
                                "25 000",
                                "Sans prix",
                                "Total :",
                                "25 900",
                                "Notes :",
                                "Anniversaire samedi",
                                "Ce ticket fait foi de la consignation — à présenter pour tout",
                                "Merci de votre visite"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(u"01 09 09 09"));  // a fourth contact is left out
}

// Expiry, notes and footer vanish together with their labels when empty.
TEST(ConsignationPdf, SansExpirationNiNotesNiCaissier) {
    AvoirBoissonConsignation c = consignationComplete();
    c.dateExpiration.reset();
    c.notes.clear();
    // A missing cashier prints as a lone "-", hence one such word more than on the complete
    // ticket, which already has some between the address parts and the contacts.
    c.agentNom.clear();
    const LecturePdf pdf(pdfConsignation(c, "80", 8, QString()));
    const QString t = sansEspacesFines(pdf.texte(false));
    EXPECT_FALSE(t.contains(u"Valable"));
    EXPECT_FALSE(t.contains(u"Notes"));
    EXPECT_FALSE(t.contains(u"Merci"));
    // The text extraction joins a lone "-" at a line's end with the next line: look for the word.
    EXPECT_EQ(pdf.mots(QStringLiteral("-")).size(),
              LecturePdf(pdfConsignation(consignationComplete())).mots(QStringLiteral("-")).size() + 1);
}

// Height of the first box found for the word. A missing word gives 0, which makes the ratio below
// fail its check instead of reading from an empty list.
double hauteurMot(const QByteArray& pdf, const QString& mot) {
    const auto m = LecturePdf(pdf).mots(mot);
    return m.isEmpty() ? 0 : m.first().boite.height();
}

// A ratio is compared, not absolute heights: going from base size 8 to 10 must enlarge the title
// by 10 / 8 = 1.25.
TEST(ConsignationPdf, LesTextesSuiventLaTailleDeBase) {
    EXPECT_NEAR(hauteurMot(pdfConsignation(consignationComplete(), "80", 10), "CONSIGNATION") /
                    hauteurMot(pdfConsignation(consignationComplete(), "80", 8), "CONSIGNATION"),
                1.25, 0.05);
}

// The amount printed is for the 2 units handed over, 2 × 500 = 1 000, and the 3 left lead to the
// "Reste à retirer" sentence. This ticket has no total.
TEST(DeconsignationPdf, LesLignesRemisesEtLeurReste) {
    const QString t = sansEspacesFines(LecturePdf(pdfRetrait(retraitPartiel())).texte(false));
    for (const char* attendu : {"TICKET DE DÉCONSIGNATION", "CB-000042", "Caissier :", "awa", "Remis", "Reste",
                                "Castel", "1 000", "Reste à retirer — présentez ce ticket lors du prochain retrait."})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(u"Total"));
}

struct CasPhraseRetrait {
    const char* nom;
    QList<Quantite> restes;
    const char* phrase;
};

class PhraseDeconsignation : public ::testing::TestWithParam<CasPhraseRetrait> {};

TEST_P(PhraseDeconsignation, SelonLesRestesImprimes) {
    QList<LigneDeconsignation> lignes;
    // Only the quantity left decides the sentence, so name, price and quantity handed over are
    // fillers.
    for (const Quantite& r : GetParam().restes) lignes.append({QStringLiteral("X"), Montant(), Quantite(), r});
    EXPECT_EQ(avoir_boisson_ticket_pdf::phraseDeconsignation(lignes), QString::fromUtf8(GetParam().phrase));
}

// One thousandth left counts as nothing, two thousandths as a remainder, and one such line is
// enough even if the others are at zero. A ticket without lines is settled too.
INSTANTIATE_TEST_SUITE_P(Cas, PhraseDeconsignation,
                         ::testing::Values(
                             CasPhraseRetrait{
                                 "ToutRemis", {Quantite(), Quantite::milliemes(1)}, "Consignation entièrement soldée."},
                             CasPhraseRetrait{"SansLignes", {}, "Consignation entièrement soldée."},
                             CasPhraseRetrait{"UnReste",
                                              {Quantite(), Quantite::milliemes(2)},
                                              "Reste à retirer — présentez ce ticket lors du prochain retrait."}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasPhraseEchangeBoisson {
    const char* nom;
    qint64 difference;
    ReglementEchange reglement;
    // Set when the shop owes the customer and a credit note stands in for the refund.
    std::optional<QString> avoir;
    const char* phrase;
};

class PhraseEchangeBoisson : public ::testing::TestWithParam<CasPhraseEchangeBoisson> {};

// The sign picks the sentence: above 0 the customer pays, below 0 the shop refunds or, with a
// credit note number, names that note, and 0 needs no payment.
TEST_P(PhraseEchangeBoisson, SelonLeSigneDeLaDifference) {
    EchangeBoissonReimpression e;
    e.difference = Montant::unites(GetParam().difference);
    e.reglement = GetParam().reglement;
    e.avoirNumero = GetParam().avoir;
    EXPECT_EQ(sansEspacesFines(avoir_boisson_ticket_pdf::phraseReglement(e)), QString::fromUtf8(GetParam().phrase));
}

// The sentence shows the amount without its sign, so -700 reads as 700 FCFA, and turns the stored
// payment codes into words: "especes" becomes "espèces" and "mobile" becomes "mobile money".
INSTANTIATE_TEST_SUITE_P(
    Cas, PhraseEchangeBoisson,
    ::testing::Values(
        CasPhraseEchangeBoisson{
            "ComplementEspecesPuisMobile",
            1500,
            {{QStringLiteral("especes"), Montant::unites(1000)}, {QStringLiteral("mobile"), Montant::unites(500)}},
            std::nullopt,
            "Complément payé par le client : 1 500 FCFA (espèces 1 000 FCFA, mobile money 500 FCFA)"},
        CasPhraseEchangeBoisson{"RembourseEnCarte",
                                -700,
                                {{QStringLiteral("carte"), Montant::unites(700)}},
                                std::nullopt,
                                "Remboursé au client : 700 FCFA (carte 700 FCFA)"},
        CasPhraseEchangeBoisson{
            "Avoir", -700, {}, QStringLiteral("AV-000017"), "Avoir créé pour le client : 700 FCFA (AV-000017)"},
        CasPhraseEchangeBoisson{"Equilibre", 0, {}, std::nullopt, "Échange équilibré — aucun règlement."}),
    [](const auto& i) { return std::string(i.param.nom); });

// Each value is the sum of its own table: 3 × 500 = 1 500 returned, 1 × 3 000 = 3 000 taken.
TEST(EchangeBoissonPdf, LesDeuxTableauxEtLesValeurs) {
    const QString t = sansEspacesFines(LecturePdf(pdfEchange(echangeComplet())).texte(false));
    for (const char* attendu :
         {"TICKET D'ÉCHANGE", "N° Consignation :", "CB-000042", "Produit(s) rendu(s)", "Produit(s) repris", "Castel",
          "Whisky", "Valeur rendue :", "1 500 FCFA", "Valeur reprise :", "3 000 FCFA",
          "Complément payé par le client : 1 500 FCFA", "mobile money 500 FCFA", "Merci"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // Castel is the returned product, so it has to come before the heading of the second table.
    EXPECT_LT(t.indexOf(u"Castel"), t.indexOf(u"Produit(s) repris"));
}

// The same three records as on the PDFs, sent through the printer's byte stream and decoded.
// Accents are folded here, so "Awa Koné" is looked for as "Awa Kone". The empty config gives 80 mm
// paper with the automatic cut.
TEST(ConsignationsEscPos, LesTroisTicketsSeDecodent) {
    const testescpos::Ticket c =
        testescpos::decoder(ticketsescpos::construireConsignation(consignationComplete(), boutique(), {}));
    SCOPED_TRACE(::testing::PrintToString(c));
    EXPECT_TRUE(c.erreur.isEmpty());
    ASSERT_TRUE(c.chercher(QStringLiteral("TICKET DE CONSIGNATION")));
    EXPECT_TRUE(c.chercher(QStringLiteral("TICKET DE CONSIGNATION"))->gras());
    EXPECT_TRUE(c.chercher(QStringLiteral("N. : CB-000042")));
    EXPECT_TRUE(c.chercher(QStringLiteral("Valable jusqu'au : 31/05/2026")));
    EXPECT_TRUE(c.chercher(QStringLiteral("Caissier : Awa Kone")));
    // simplified() removes the column padding; what stays is the order name, quantity, unit price,
    // amount.
    EXPECT_EQ(c.chercher(QStringLiteral("Whisky"))->texte().simplified(), u"Whisky 2 12 500 25 000");
    EXPECT_TRUE(c.chercher(QStringLiteral("Total : 25 900")));
    // contient() also matches a phrase that is folded over several rows, while chercher() gives
    // one row.
    EXPECT_TRUE(c.contient(QStringLiteral("Ce ticket fait foi de la consignation")));
    // The cut has to be the last thing sent, or it would fall inside the ticket.
    EXPECT_TRUE(c.coupeEnDernier);

    const testescpos::Ticket d =
        testescpos::decoder(ticketsescpos::construireDeconsignation(retraitPartiel(), boutique(), {}));
    EXPECT_TRUE(d.erreur.isEmpty());
    EXPECT_TRUE(d.chercher(QStringLiteral("TICKET DE DECONSIGNATION")));
    // Here the columns are name, handed over, amount, left: no unit price.
    EXPECT_EQ(d.chercher(QStringLiteral("Castel"))->texte().simplified(), u"Castel 2 1 000 3");
    EXPECT_TRUE(d.contient(QStringLiteral("Reste a retirer")));

    const testescpos::Ticket e =
        testescpos::decoder(ticketsescpos::construireEchangeBoisson(echangeComplet(), boutique(), {}));
    EXPECT_TRUE(e.erreur.isEmpty());
    EXPECT_TRUE(e.chercher(QStringLiteral("TICKET D'ECHANGE")));
    EXPECT_TRUE(e.chercher(QStringLiteral("Valeur rendue : 1 500 FCFA")));
    EXPECT_TRUE(e.contient(QStringLiteral("Complement paye par le client : 1 500 FCFA")));
}

}  // namespace

// The return, credit-note and exchange tickets: the roll-paper PDFs read back with poppler and ZXing,
// the exchange's ESC/POS bytes decoded.

#include "fixtures_tickets.h"
#include "models/avoir.h"
#include "models/echange_produit.h"
#include "pdf/outils/lecture_pdf.h"
#include "services/commun/ticket_pdf_commun.h"
#include "services/impression/tickets_escpos.h"
#include "services/retours/tickets_retours_pdf.h"
#include "support/decodeur_escpos.h"

// Must come before the ZXing header: with it, Result::text() gives a UTF-8 std::string, which
// codeLu passes to QString::fromStdString; without it, ZXing versions that still default to wide
// strings would break that call.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <functional>

using testpdf::LecturePdf;
using namespace testtickets;

namespace {

// Swaps the narrow no-break space (U+202F) and the no-break space (U+00A0) for plain spaces, so
// that expected strings typed with an ordinary space, such as "3 900 FCFA", match the text read
// back. The argument is taken by value, so the caller's string stays untouched.
QString simples(QString t) {
    t.replace(QChar(0x202f), u' ').replace(QChar(0xa0), u' ');
    return t;
}

// Baseline return with the optional fields filled in; tests copy it and blank what they need. The
// expected amounts follow from the two lines: 1.5 × 600 = 900 and 2 × 1500 = 3 000, hence a total
// of 3 900. Changing a quantity or a price here means changing the strings in
// LeTicketSeRelitEtSonCodeSeLit.
RetourTicketData retourComplet() {
    RetourTicketData r;
    r.id = 12345;
    r.clientNom = QStringLiteral("Client de passage");
    r.createdAt = moment();
    r.lignes = {{produit(QStringLiteral("Bière Flag 65cl")), Quantite::milliemes(1500), Montant::unites(600)},
                {produit(QStringLiteral("Castel")), Quantite::entiere(2), Montant::unites(1500)}};
    // The currency is set here on the shop's configuration because the expected total ends in
    // "FCFA".
    r.config = boutique();
    r.config.devise = QStringLiteral("FCFA");
    r.caissier = QStringLiteral("awa");
    r.serveurNom = QStringLiteral("Koffi");
    r.modeRemboursement = QStringLiteral("compte");
    // The padding around the note is deliberate input; the test with blank notes shows that
    // whitespace alone counts as no reason at all.
    r.notes = QStringLiteral("  Bouteille cassée ");
    return r;
}

// Baseline credit note, partly used: 12 500 granted and 2 500 already settled leave 10 000. The
// two figures differ so that a test can tell which one the ticket prints.
Avoir avoirComplet() {
    Avoir a;
    a.id = 42;
    a.clientNom = QStringLiteral("Adjoua Bénié");
    a.montant = Montant::unites(12500);
    a.montantRegle = Montant::unites(2500);
    a.createdAt = moment();
    a.dateExpiration = QDateTime(QDate(2026, 5, 31), QTime(0, 0));
    a.motif = QStringLiteral("Trop perçu — vente N°88");
    a.agentLogin = QStringLiteral("awa");
    a.agentNom = QStringLiteral("Awa Koné");
    return a;
}

// Baseline exchange whose figures agree with each other: 1 × 2 750 returned against 1.5 × 500 =
// 750 taken gives a difference of 750 − 2 750 = −2 000, negative because the client is owed money.
// The payments add up to the same 2 000. Both the PDF test and the ESC/POS test rely on these
// numbers.
EchangeTicketData echangeComplet() {
    EchangeTicketData e;
    e.echange.id = 42;
    e.echange.clientNom = QStringLiteral("Ordinaire");
    e.echange.difference = Montant::unites(-2000);
    // The zero "mobile" entry sits between two real payments to check that it is skipped without
    // leaving a gap: the sentence must read "espèces 1 500 FCFA, carte 500 FCFA".
    e.echange.reglement = {{QStringLiteral("especes"), Montant::unites(1500)},
                           {QStringLiteral("mobile"), Montant()},
                           {QStringLiteral("carte"), Montant::unites(500)}};
    // Exchange lines are filled in the order name, unit price, quantity, whereas the return lines
    // above put the quantity before the price.
    e.echange.lignesRendues = {{QStringLiteral("Whisky"), Montant::unites(2750), Quantite::entiere(1)}};
    e.echange.lignesReprises = {{QStringLiteral("Castel"), Montant::unites(500), Quantite::milliemes(1500)}};
    e.agent = QStringLiteral("awa");
    e.date = moment();
    e.config = boutique();
    return e;
}

// The three PDF helpers share the same defaults, so a test spells out only what it varies: roll
// format, base text size or footer. Passing an empty footer is how tests check that the thank-you
// line disappears.
QByteArray pdfRetour(const RetourTicketData& r, const QString& format = QStringLiteral("80"), double taille = 8,
                     const QString& pied = QStringLiteral("Merci de votre visite")) {
    return retour_ticket_pdf::genererRetourTicketPdf(r, format, pied, QStringLiteral("arial"), 1, 3, taille);
}
// The credit note carries no shop configuration of its own, so boutique() is passed separately;
// the return and the exchange hold theirs in their config field.
QByteArray pdfAvoir(const Avoir& a, const QString& format = QStringLiteral("80"), double taille = 8,
                    const QString& pied = QStringLiteral("Merci de votre visite")) {
    return avoir_ticket_pdf::genererAvoirTicketPdf(a, boutique(), format, pied, QStringLiteral("arial"), 1, 3, taille);
}
QByteArray pdfEchange(const EchangeTicketData& e, const QString& format = QStringLiteral("80"), double taille = 8,
                      const QString& pied = QStringLiteral("Merci de votre visite")) {
    return echange_produit_ticket_pdf::genererEchangeProduitTicketPdf(e, format, pied, QStringLiteral("arial"), 1, 3,
                                                                      taille);
}

struct CasRouleauRetours {
    const char* nom;
    const char* format;
    double largeur;
};
class RouleauRetours : public ::testing::TestWithParam<CasRouleauRetours> {};

// Runs the three generators with the same format, since they must agree on the page: one single
// page, 620 points high, whose width depends on the format alone.
TEST_P(RouleauRetours, UnePageDeSixCentVingtPoints) {
    const QString f = QString::fromLatin1(GetParam().format);
    for (const QByteArray& octets :
         {pdfRetour(retourComplet(), f), pdfAvoir(avoirComplet(), f), pdfEchange(echangeComplet(), f)}) {
        const LecturePdf pdf(octets);
        EXPECT_EQ(pdf.pages(), 1);
        EXPECT_NEAR(pdf.taillePage().width(), GetParam().largeur, 0.01);
        EXPECT_NEAR(pdf.taillePage().height(), 620, 0.01);
    }
}
// Only "58" selects the narrow roll. An empty format and an unknown one such as "57" both fall
// back to the 80 mm width.
INSTANTIATE_TEST_SUITE_P(Formats, RouleauRetours,
                         ::testing::Values(CasRouleauRetours{"P58", "58", 164.41},
                                           CasRouleauRetours{"P80", "80", 226.77},
                                           CasRouleauRetours{"Vide", "", 226.77},
                                           CasRouleauRetours{"Autre", "57", 226.77}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Decodes the barcode from a rendered page and returns its text, or an empty string when nothing
// valid is found, so a failed read shows up as a plain mismatch in the caller's comparison.
QString codeLu(const QImage& page) {
    // One byte per pixel, which is what the Lum format below expects.
    const QImage gris = page.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels of gris, which must therefore stay alive until
    // ReadBarcode returns. The row stride is passed explicitly because QImage pads each row to a
    // multiple of four bytes: a row of 102 pixels takes 104 bytes, and reading it as 102 would
    // skew the image.
    const ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                               int(gris.bytesPerLine()));
    ZXing::DecodeHints indices;
    indices.setTryHarder(true);
    // Restricting the search to Code 128 also checks the symbology: the same digits in another
    // kind of barcode would not be read.
    indices.setFormats(ZXing::BarcodeFormat::Code128);
    const ZXing::Result r = ZXing::ReadBarcode(vue, indices);
    return r.isValid() ? QString::fromStdString(r.text()) : QString();
}

// Reads one full return ticket twice: its text through poppler, then its barcode from the rendered
// image, since the text alone cannot show that the bars can be scanned.
TEST(RetourPdf, LeTicketSeRelitEtSonCodeSeLit) {
    const LecturePdf pdf(pdfRetour(retourComplet()));
    const QString t = simples(pdf.texte(false));
    for (const char* attendu : {"CAVE DU PLATEAU",
                                "Rue des Écoles - Abidjan",
                                "27 20 30 40 - 07 01 02 03 - 05 04 05 06",
                                "TICKET DE RETOUR",
                                "N° :",
                                "RET-12345",
                                "07/03/2026 09:05",
                                "Client :",
                                "Client de passage",
                                "Caissier :",
                                "awa",
                                "Serveur(se) :",
                                "Koffi",
                                "Désignation",
                                "Qté",
                                "PU",
                                "Montant",
                                "Bière Flag 65cl",
                                "1,5",
                                "900",
                                "3 000",
                                "TOTAL À REMBOURSER :",
                                "3 900 FCFA",
                                "Mode :",
                                "Crédit compte",
                                "Motif :",
                                "Bouteille cassée",
                                "Merci de votre visite"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(u"01 09 09 09"));  // a fourth contact is left out
    // The barcode holds the bare id, without the "RET-" prefix of the printed number.
    EXPECT_EQ(codeLu(pdf.image(1, 300)), u"12345");
}

// Each case edits a fresh copy of the baseline return through modifier, then lists what must and
// must not appear, so cases cannot affect one another.
struct CasRetourPdf {
    const char* nom;
    std::function<void(RetourTicketData&)> modifier;
    QStringList presents;
    QStringList absents;
};
class RetourPdfCas : public ::testing::TestWithParam<CasRetourPdf> {};

TEST_P(RetourPdfCas, LignesSelonLesDonnees) {
    RetourTicketData r = retourComplet();
    GetParam().modifier(r);
    // Printed with an empty footer, which lets a case list "Merci" among its absent words.
    const QString t = simples(LecturePdf(pdfRetour(r, QStringLiteral("80"), 8, QString())).texte(false));
    for (const QString& p : GetParam().presents)
        EXPECT_TRUE(t.contains(p)) << p.toStdString() << "\n" << t.toStdString();
    for (const QString& a : GetParam().absents) EXPECT_FALSE(t.contains(a)) << a.toStdString();
}
// The cases fix three rules: a missing cashier keeps its line with a dash, a missing server or
// reason drops the whole line, and an unknown refund mode such as "x" is printed as cash.
INSTANTIATE_TEST_SUITE_P(
    Cas, RetourPdfCas,
    ::testing::Values(CasRetourPdf{"SansCaissierNiServeurNiMotif",
                                   [](RetourTicketData& r) {
                                       r.caissier.clear();
                                       // A server name that is present but empty must hide the
                                       // line just as an unset one does; the next case covers the
                                       // unset form with reset().
                                       r.serveurNom = QString();
                                       r.notes = QStringLiteral("   ");
                                   },
                                   {QStringLiteral("Caissier : -")},
                                   {QStringLiteral("Serveur"), QStringLiteral("Motif"), QStringLiteral("Merci")}},
                      CasRetourPdf{"EspecesSansServeur",
                                   [](RetourTicketData& r) {
                                       r.modeRemboursement = QStringLiteral("especes");
                                       r.serveurNom.reset();
                                   },
                                   {QString::fromUtf8("Espèces")},
                                   {QStringLiteral("Crédit compte"), QStringLiteral("Serveur")}},
                      CasRetourPdf{"ModeInconnuEnEspeces",
                                   [](RetourTicketData& r) { r.modeRemboursement = QStringLiteral("x"); },
                                   {QString::fromUtf8("Espèces")},
                                   {}}),
    [](const auto& i) { return std::string(i.param.nom); });

struct CasCodeRetour {
    qint64 numero;
    double largeur;
};
class LargeurCodeRetour : public ::testing::TestWithParam<CasCodeRetour> {};
// The width grows by 15 points a digit: one digit gives 55, five give 115, seven give 145. An
// eighth would reach 160 and is capped at 150, as are ten.
TEST_P(LargeurCodeRetour, QuinzePointsParChiffreEntreCinquanteEtCentCinquante) {
    EXPECT_DOUBLE_EQ(ticketpdf::largeurCodeBarres(GetParam().numero), GetParam().largeur);
}
INSTANTIATE_TEST_SUITE_P(Chiffres, LargeurCodeRetour,
                         ::testing::Values(CasCodeRetour{7, 55}, CasCodeRetour{12345, 115}, CasCodeRetour{1234567, 145},
                                           CasCodeRetour{12345678, 150}, CasCodeRetour{1234567890, 150}),
                         [](const auto& i) { return "N" + std::to_string(i.param.numero); });

// The height of a word's box follows its font size.
double hauteurMot(const QByteArray& pdf, const QString& mot) {
    // Uses the first occurrence of the word, so the words measured should appear in a single size
    // on the ticket.
    const auto m = LecturePdf(pdf).mots(mot);
    // A word that is not found gives 0 rather than an invalid access; the ratio then becomes 0,
    // infinite or undefined, and the caller's EXPECT_NEAR fails.
    return m.isEmpty() ? 0 : m.first().boite.height();
}

// Compares ratios rather than heights, so the font's own metrics cancel out: 12 / 8 = 1.5 and 10 /
// 8 = 1.25. A title drawn at a fixed size would give 1.
TEST(TicketsRetoursPdf, LesTextesSuiventLaTailleDeBase) {
    EXPECT_NEAR(hauteurMot(pdfRetour(retourComplet(), "80", 12), "RETOUR") /
                    hauteurMot(pdfRetour(retourComplet(), "80", 8), "RETOUR"),
                1.5, 0.05);
    EXPECT_NEAR(hauteurMot(pdfAvoir(avoirComplet(), "80", 10), "D'AVOIR") /
                    hauteurMot(pdfAvoir(avoirComplet(), "80", 8), "D'AVOIR"),
                1.25, 0.05);
    EXPECT_NEAR(hauteurMot(pdfEchange(echangeComplet(), "80", 10), "PRODUIT") /
                    hauteurMot(pdfEchange(echangeComplet(), "80", 8), "PRODUIT"),
                1.25, 0.05);
}

// The number is built from the id padded to six digits, 42 becoming "AV-000042". The cashier is
// shown by login: the lower-case "awa" cannot be matched by the full name "Awa Koné".
TEST(AvoirPdf, LeTicketDAvoirSeRelit) {
    const QString t = simples(LecturePdf(pdfAvoir(avoirComplet())).texte(false));
    for (const char* attendu :
         {"CAVE DU PLATEAU", "TICKET D'AVOIR", "N° Ticket :", "AV-000042", "Date :", "07/03/2026 09:05",
          "Valable jusqu'au :", "31/05/2026", "Client :", "Adjoua Bénié", "Motif :", "Trop perçu — vente N°88",
          "Caissier :", "awa", "Montant avoir :", "12 500 FCFA", "Ce ticket fait foi de l'avoir accordé",
          "Merci de votre visite"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(u"10 000"));  // the full amount, not what is left
}

TEST(AvoirPdf, SansExpirationNiMotifNiCaissier) {
    Avoir a = avoirComplet();
    a.dateExpiration.reset();
    a.motif.clear();
    a.agentLogin.clear();
    a.agentNom.clear();
    // A stored ticket number is printed as it stands, here in place of a number that would come
    // from the id.
    a.numeroTicketStocke = QStringLiteral("T-998");
    const QString t = simples(LecturePdf(pdfAvoir(a, "80", 8, QString())).texte(false));
    EXPECT_FALSE(t.contains(u"Valable"));
    EXPECT_FALSE(t.contains(u"Motif"));
    EXPECT_TRUE(t.contains(u"Caissier : -"));
    EXPECT_TRUE(t.contains(u"T-998"));
    EXPECT_FALSE(t.contains(u"Merci"));
    // The login is still empty at this point, so this shows the agent's name taking over before
    // the dash is used.
    a.agentNom = QStringLiteral("Awa Koné");
    EXPECT_TRUE(simples(LecturePdf(pdfAvoir(a)).texte(false)).contains(QString::fromUtf8("Awa Koné")));
}

// One settlement sentence: the difference, the payments and an optional credit-note number go in,
// and the exact expected wording comes out.
struct CasPhrase {
    const char* nom;
    qint64 difference;
    ReglementEchange reglement;
    std::optional<QString> avoir;
    const char* phrase;
};
class PhraseDEchange : public ::testing::TestWithParam<CasPhrase> {};
// Checks phraseReglement by itself, without a PDF. The sign of the difference picks the sentence:
// zero is balanced, positive is paid by the client, negative is refunded, or turned into a credit
// note when a number is set. Amounts are printed without their sign, −2 000 reading "2 000 FCFA".
TEST_P(PhraseDEchange, SelonLeSigneDeLaDifference) {
    EchangeProduitResultat e;
    e.difference = Montant::unites(GetParam().difference);
    e.reglement = GetParam().reglement;
    e.avoirNumero = GetParam().avoir;
    EXPECT_EQ(simples(echange_produit_ticket_pdf::phraseReglement(e)), QString::fromUtf8(GetParam().phrase));
}
// Payments appear in the order given, zero amounts are skipped, and an empty list leaves out the
// parentheses. Two cases supply payments that must be ignored: a balanced exchange with 100 in
// cash, and a credit note, where the number takes the place of the payment detail.
INSTANTIATE_TEST_SUITE_P(
    Cas, PhraseDEchange,
    ::testing::Values(
        CasPhrase{"Equilibre",
                  0,
                  {{QStringLiteral("especes"), Montant::unites(100)}},
                  std::nullopt,
                  "Échange équilibré — aucun règlement."},
        CasPhrase{"ComplementMixte",
                  500,
                  {{QStringLiteral("mobile"), Montant::unites(300)}, {QStringLiteral("especes"), Montant::unites(200)}},
                  std::nullopt,
                  "Complément payé par le client : 500 FCFA (mobile money 300 FCFA, espèces 200 FCFA)"},
        CasPhrase{"ComplementSansReglement", 500, {}, std::nullopt, "Complément payé par le client : 500 FCFA"},
        CasPhrase{"Rembourse",
                  -2000,
                  {{QStringLiteral("especes"), Montant::unites(1500)},
                   {QStringLiteral("mobile"), Montant()},
                   {QStringLiteral("carte"), Montant::unites(500)}},
                  std::nullopt,
                  "Remboursé au client : 2 000 FCFA (espèces 1 500 FCFA, carte 500 FCFA)"},
        CasPhrase{"EnAvoir",
                  -2000,
                  {{QStringLiteral("especes"), Montant::unites(2000)}},
                  QStringLiteral("AV-000017"),
                  "Avoir créé pour le client : 2 000 FCFA (AV-000017)"}),
    [](const auto& i) { return std::string(i.param.nom); });

// Covers the whole exchange ticket, including the sentence tested separately in PhraseDEchange,
// then a sparse one on the narrow roll.
TEST(EchangePdf, LeTicketDEchangeSeRelit) {
    const QString t = simples(LecturePdf(pdfEchange(echangeComplet())).texte(false));
    for (const char* attendu : {"TICKET D'ÉCHANGE PRODUIT",
                                "N° Échange :",
                                "ECHP-000042",
                                "Date :",
                                "07/03/2026 09:05",
                                "Client :",
                                "Ordinaire",
                                "Caissier :",
                                "awa",
                                "Produit(s) rendu(s)",
                                "Produit(s) repris",
                                "P.U.",
                                "Whisky",
                                "2 750",
                                "Castel",
                                "1,5",
                                "750",
                                "Valeur rendue :",
                                "2 750 FCFA",
                                "Valeur reprise :",
                                "750 FCFA",
                                "Remboursé au client : 2 000 FCFA (espèces 1 500 FCFA, carte 500 FCFA)",
                                "Merci de votre visite"})
        // The settlement sentence wraps on the roll: read as one line.
        EXPECT_TRUE(t.simplified().contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // An exchange with no returned lines and no agent must still produce a readable ticket, with a
    // dash for the cashier.
    EchangeTicketData vide = echangeComplet();
    vide.agent.clear();
    vide.echange.lignesRendues.clear();
    const QString v = simples(LecturePdf(pdfEchange(vide, "58", 8, QString())).texte(false));
    EXPECT_TRUE(v.contains(u"Caissier : -"));
    EXPECT_FALSE(v.contains(u"Whisky"));
    EXPECT_FALSE(v.contains(u"Merci"));
}

// Same exchange as the PDF test, but the printer text differs: accents are dropped ("ECHANGE",
// "especes"), "N°" becomes "N." and the quantity reads "1.50" instead of "1,5". Expected strings
// cannot be copied from one test to the other.
TEST(EchangeEscPos, LesDeuxTableauxEtLaPhrase) {
    const testescpos::Ticket t = testescpos::decoder(ticketsescpos::construireEchange(echangeComplet(), {}));
    // Attaches the decoded ticket to every failure below, since the raw bytes would be unreadable.
    SCOPED_TRACE(::testing::PrintToString(t));
    EXPECT_TRUE(t.erreur.isEmpty());
    // Fatal on purpose: the next line dereferences the result of the same search.
    ASSERT_TRUE(t.chercher(QStringLiteral("TICKET D'ECHANGE PRODUIT")));
    EXPECT_TRUE(t.chercher(QStringLiteral("TICKET D'ECHANGE PRODUIT"))->gras());
    EXPECT_TRUE(t.chercher(QStringLiteral("N. : ECHP-000042")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Caissier : awa")));
    const qsizetype rendus = t.indice(QStringLiteral("Produit(s) rendu(s)"));
    const qsizetype repris = t.indice(QStringLiteral("Produit(s) repris"));
    // Both headings must be found, in this order, before the position checks below mean anything;
    // Whisky, the returned product, must then fall between them.
    ASSERT_GE(rendus, 0);
    ASSERT_GT(repris, rendus);
    EXPECT_GT(t.indice(QStringLiteral("Whisky")), rendus);
    EXPECT_LT(t.indice(QStringLiteral("Whisky")), repris);
    // simplified() collapses the column padding, leaving name, quantity, unit price and total:
    // 1.50 × 500 = 750.
    EXPECT_EQ(t.chercher(QStringLiteral("Castel"))->texte().simplified(), u"Castel 1.50 500 750");
    EXPECT_TRUE(t.chercher(QStringLiteral("Valeur rendue : 2 750 FCFA")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Valeur reprise : 750 FCFA")));
    EXPECT_TRUE(t.contient(QStringLiteral("Rembourse au client : 2 000 FCFA (especes 1 500 FCFA, carte 500 FCFA)")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Merci de votre visite")));
    EXPECT_TRUE(t.coupeEnDernier);
}

}  // namespace

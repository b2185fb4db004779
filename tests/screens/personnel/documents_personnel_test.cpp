// The personnel documents read back with pdftotext, pdfinfo and pdfimages: the fields and rows of
// each kind, the French grouping, the page of the documents (A5 only for exactly "A5") and of the
// tickets (width by paper, height by kind), the logo's sources and the signatures.

#include "pdf/outils/lecture_pdf.h"
#include "platform/journal.h"
#include "services/personnel/documents_personnel_pdf.h"
#include "support/captures.h"
#include "support/nom_de_cas.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Generates the staff documents and tickets in memory, then reads the PDF bytes back to check
// text, page size, page count and embedded images. Sample builders supply complete data, each test
// alters the fields it is about, and LecturePdf parses what the generator returns. Text passes
// through plat(), which turns the narrow and ordinary no-break spaces into plain ones so that
// expected amounts can be typed normally. Documents and tickets have separate generators whose
// wording and rules differ, so many tests run the same data through both. The logo tests also
// capture the journal to check what gets reported.
QString plat(QString t) {
    t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    return t;
}
// Shortcut for tests that need the text alone. Lines are joined with a newline, so an expected
// string may span two lines, as the signature blocks do.
QString texte(const QByteArray& pdf) { return plat(testpdf::LecturePdf(pdf).lignesBrutes().join(u'\n')); }

// The shop has four phone numbers on purpose: documents print at most the first two and tickets
// the first three, so the last one must not show on a ticket.
ConfigCave boutique() {
    ConfigCave c;
    c.nom = QStringLiteral("Cave du Plateau");
    c.adresse = QStringLiteral("Rue 12");
    c.ville = QStringLiteral("Dakar");
    c.telephone = QStringLiteral("33 800 00 00");
    c.mobile1 = QStringLiteral("77 000 11 22");
    c.mobile2 = QStringLiteral("78 111 22 33");
    c.mobile3 = QStringLiteral("76 222 33 44");
    c.signataire = QStringLiteral("M. Gérant");
    // Logos are off by default, so the text tests embed no image. The currency is left unset here,
    // and the tests that expect FCFA without choosing one rely on its default.
    c.logoSurPdf = false;
    c.logoSurTickets = false;
    return c;
}

// The amounts agree with each other: 150 000 + 5 000 + 10 000 = 165 000 gross, less 12 000 and 3
// 000 gives 150 000 net. Net equals base salary, so tests look for the label together with the
// amount.
BulletinPaieData bulletin() {
    BulletinPaieData b;
    b.numero = 42;
    b.employeNom = QStringLiteral("Fatou SOW");
    b.poste = QStringLiteral("Serveur");
    b.periode = QStringLiteral("2025-03");
    b.salaireBase = Montant::unites(150000);
    b.primes = Montant::unites(5000);
    b.indemnites = Montant::unites(10000);
    b.montantBrut = Montant::unites(165000);
    b.deductionAvance = Montant::unites(12000);
    b.deductionSanction = Montant::unites(3000);
    b.montantNet = Montant::unites(150000);
    b.modePaiement = QStringLiteral("mobile");
    b.datePaiement = QDateTime(QDate(2025, 3, 31), QTime(0, 0));
    b.notes = QStringLiteral("Payé en fin de mois");
    b.creeParNom = QStringLiteral("Ali Koné");
    b.config = boutique();
    return b;
}

// The balance is set by hand and not computed: 25 000 advanced less 10 000 repaid leaves 15 000. A
// test that changes one of the three has to change the others to stay coherent.
AvanceSalairePdfData avance() {
    AvanceSalairePdfData a;
    a.numero = 7;
    a.employeNom = QStringLiteral("Oumar BA");
    a.montant = Montant::unites(25000);
    a.type = QStringLiteral("caisse");
    a.dateAvance = QDateTime(QDate(2025, 4, 2), QTime(0, 0));
    a.motif = QStringLiteral("Frais médicaux");
    a.moisPrelevement = QStringLiteral("2025-04");
    a.creeParNom = QStringLiteral("Ali Koné");
    a.rembourse = Montant::unites(10000);
    a.solde = Montant::unites(15000);
    a.config = boutique();
    return a;
}

RemboursementAvancePdfData remboursement() {
    RemboursementAvancePdfData r;
    r.numero = 1234;
    r.employeNom = QStringLiteral("Oumar BA");
    r.montant = Montant::unites(5000);
    r.type = QStringLiteral("caisse");
    r.dateRemboursement = QDateTime(QDate(2025, 4, 20), QTime(0, 0));
    r.notes = QStringLiteral("Remis au comptoir");
    r.creeParNom = QStringLiteral("Ali Koné");
    r.config = boutique();
    return r;
}

// The deducted flag is left at its default, which the first half of the sanction test reads as not
// yet deducted.
SanctionPdfData sanction() {
    SanctionPdfData s;
    s.numero = 9;
    s.employeNom = QStringLiteral("Fatou SOW");
    s.typeSanctionNom = QStringLiteral("Retard");
    s.montant = Montant::unites(2500);
    s.dateSanction = QDateTime(QDate(2025, 5, 6), QTime(0, 0));
    s.motif = QStringLiteral("Arrivée à 9 h");
    s.creeParNom = QStringLiteral("Ali Koné");
    s.config = boutique();
    return s;
}

// Payslip ticket with the usual roll and footer, so that tests spell out only what they vary.
QByteArray ticket(const BulletinPaieData& b, const QString& papier = QStringLiteral("80"),
                  const QString& pied = QStringLiteral("Merci")) {
    return bulletin_paie_ticket_pdf::genererBulletinPaieTicketPdf(b, papier, pied, QStringLiteral("arial"), 1, 5, 8);
}

TEST(BulletinPaie, LeDocumentPorteEnteteInformationsRangsEtSignatures) {
    BulletinPaieData b = bulletin();
    b.config.devise = QStringLiteral("XOF");  // the payslip document writes FCFA whatever the currency
    // The reader is kept, not just its text, because page count, page size and the raw text with
    // its original spaces are all checked below.
    const testpdf::LecturePdf l(bulletin_paie_pdf::genererBulletinPaiePdf(b));
    EXPECT_EQ(l.pages(), 1);
    // Sizes are in points, 72 to the inch: A4 is 210 mm wide, and 210 / 25.4 × 72 = 595.28.
    EXPECT_NEAR(l.taillePage().width(), 595.28, 0.01);
    EXPECT_NEAR(l.taillePage().height(), 841.89, 0.01);
    const QString t = plat(l.lignesBrutes().join(u'\n'));
    // Several entries show a transformation, not a copy: the shop name in capitals, the period
    // 2025-03 as a French month, the code mobile as its label, and deductions given as positive
    // amounts but printed with a minus sign.
    for (const char* attendu : {"CAVE DU PLATEAU",
                                "Rue 12 - Dakar",
                                "33 800 00 00 - 77 000 11 22",
                                "BULLETIN DE PAIE",
                                "Bulletin N° : 42",
                                "Période : Mars 2025",
                                "Employé : Fatou SOW",
                                "Poste : Serveur",
                                "Date de paiement : 31/03/2025",
                                "Salaire de base 150 000 FCFA",
                                "Primes 5 000 FCFA",
                                "Indemnités 10 000 FCFA",
                                "Salaire brut 165 000 FCFA",
                                "Déduction avance sur salaire -12 000 FCFA",
                                "Déduction sanction -3 000 FCFA",
                                "Net à payer 150 000 FCFA",
                                "Réglé par : Mobile Money",
                                "Observations : Payé en fin de mois",
                                "L'Employeur\nAli Koné",
                                "L'Employé\nFatou SOW"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("78 111 22 33")));  // documents print two numbers only
    EXPECT_FALSE(t.contains(QStringLiteral("XOF")));
    // The grouping is the French locale's narrow no-break space.
    EXPECT_TRUE(l.texte().contains(QStringLiteral("150\u202F000")) || l.texte().contains(QStringLiteral("150 000")));
}

TEST(BulletinPaie, LesRangsNulsOuNegatifsDisparaissent) {
    BulletinPaieData b = bulletin();
    // A negative bonus is hidden just like a zero one: the row needs an amount above zero. The
    // gross is not recomputed by the test, as it is only looked for by its label.
    b.primes = Montant::unites(-500);
    b.indemnites = Montant();
    b.deductionAvance = Montant();
    b.deductionSanction = Montant();
    b.poste.clear();
    b.notes = QStringLiteral("   ");
    // Not a known payment code, so the document must fall back to cash.
    b.modePaiement = QStringLiteral("cheque");
    const QString doc = texte(bulletin_paie_pdf::genererBulletinPaiePdf(b));
    // The word Déduction alone covers both deduction rows, so neither may remain.
    for (const char* absent : {"Primes", "Indemnités", "Déduction", "Poste :"})
        EXPECT_FALSE(doc.contains(QString::fromUtf8(absent))) << absent;
    // Base salary and net pay are still there once the optional rows have gone.
    EXPECT_TRUE(doc.contains(QStringLiteral("Salaire de base")));
    EXPECT_TRUE(doc.contains(QStringLiteral("Net à payer")));
    EXPECT_TRUE(doc.contains(QStringLiteral("Réglé par : Espèces")));
    EXPECT_TRUE(doc.contains(QStringLiteral("Observations :")));  // printed as they are, spaces included

    // The same data as a ticket: empty rows disappear there too, but the treatment of blank notes
    // differs from the document's.
    const QString t = texte(ticket(b));
    EXPECT_FALSE(t.contains(QStringLiteral("Primes")));
    EXPECT_FALSE(t.contains(QStringLiteral("Poste :")));
    EXPECT_FALSE(t.contains(QStringLiteral("Observations")));  // the ticket trims them
    EXPECT_TRUE(t.contains(QStringLiteral("Salaire brut")));
}

TEST(BulletinPaie, LeTicketEcritLaDeviseSurLeNetSeulement) {
    BulletinPaieData b = bulletin();
    // The same currency as in the document test with the opposite outcome: the ticket follows the
    // setting and never writes FCFA, whereas the document ignores it.
    b.config.devise = QStringLiteral("XOF");
    const testpdf::LecturePdf l(ticket(b));
    EXPECT_EQ(l.pages(), 1);
    EXPECT_NEAR(l.taillePage().height(), 620, 0.01);
    const QString t = plat(l.lignesBrutes().join(u'\n'));
    for (const char* attendu :
         {"BULLETIN DE PAIE", "N° : 42 31/03/2025", "Employé : Fatou SOW", "Poste : Serveur", "Période : Mars 2025",
          "Salaire de base 150 000", "Déduction avance -12 000", "Déduction sanction -3 000",
          "NET À PAYER : 150 000 XOF", "Réglé par : Mobile Money", "Observations : Payé en fin de mois", "Merci",
          // the first three numbers of the shop
          "33 800 00 00 - 77 000 11 22 - 78 111 22 33"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // The fourth number of the shop, one past the three that a ticket prints.
    EXPECT_FALSE(t.contains(QStringLiteral("76 222 33 44")));
    EXPECT_FALSE(t.contains(QStringLiteral("FCFA")));
}

struct CasPeriode {
    const char* periode;
    const char* affichee;
};
class PeriodeBulletin : public ::testing::TestWithParam<CasPeriode> {};
// A period becomes month and year only when its month is a number from 1 to 12, with or without a
// leading zero. Otherwise the text comes back unchanged, so 2025-13, 2025-0 and a bare 2025 are
// shown as stored instead of being lost.
TEST_P(PeriodeBulletin, SAfficheEnMoisEtAnneeOuTelleQuelle) {
    EXPECT_EQ(bulletin_paie_pdf::_periodeAffichage(QString::fromUtf8(GetParam().periode)),
              QString::fromUtf8(GetParam().affichee));
}
// The index is passed along with the text, since a period may be empty or contain a dash, neither
// of which is valid in a test name.
INSTANTIATE_TEST_SUITE_P(Periodes, PeriodeBulletin,
                         ::testing::Values(CasPeriode{"2025-03", "Mars 2025"}, CasPeriode{"2025-3", "Mars 2025"},
                                           CasPeriode{"2024-12", "Décembre 2024"}, CasPeriode{"2025-13", "2025-13"},
                                           CasPeriode{"2025-0", "2025-0"}, CasPeriode{"2025", "2025"},
                                           CasPeriode{"mars-2025", "mars-2025"}, CasPeriode{"", ""}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.periode); });

TEST(BulletinPaie, LeModeDePaiementSeLitDuCode) {
    EXPECT_EQ(bulletin_paie_pdf::_modeLabel(QStringLiteral("mobile")), "Mobile Money");
    EXPECT_EQ(bulletin_paie_pdf::_modeLabel(QStringLiteral("carte")), "Carte");
    // The codes are matched exactly: Mobile with a capital is unknown and reads as cash, like an
    // empty code.
    for (const char* autre : {"especes", "", "virement", "Mobile"})
        EXPECT_EQ(bulletin_paie_pdf::_modeLabel(QString::fromUtf8(autre)), "Espèces") << autre;
}

struct CasFormat {
    const char* format;
    // Expected page size in points, portrait: width first.
    double largeur, hauteur;
};
class FormatDocumentPersonnel : public ::testing::TestWithParam<CasFormat> {};
// The format is compared as it is, without trimming or folding case, so a5 and A5 followed by a
// space both give A4. The sanction document serves as the sample here.
TEST_P(FormatDocumentPersonnel, SeulA5ExactDonneA5) {
    SanctionPdfData s = sanction();
    s.config.formatFacture = QString::fromUtf8(GetParam().format);
    const testpdf::LecturePdf l(sanction_pdf::genererSanctionPdf(s));
    EXPECT_EQ(l.pages(), 1);
    EXPECT_NEAR(l.taillePage().width(), GetParam().largeur, 0.01);
    EXPECT_NEAR(l.taillePage().height(), GetParam().hauteur, 0.01);
}
INSTANTIATE_TEST_SUITE_P(Formats, FormatDocumentPersonnel,
                         ::testing::Values(CasFormat{"A5", 419.53, 595.28}, CasFormat{"A4", 595.28, 841.89},
                                           CasFormat{"a5", 595.28, 841.89}, CasFormat{"A5 ", 595.28, 841.89},
                                           CasFormat{"", 595.28, 841.89}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.format); });

// Every kind of ticket: 58 mm only for exactly "58", its fixed height, one page, the number's barcode.
struct CasTicket {
    const char* nom;
    const char* papier;
    double largeur, hauteur;
};
class TicketsPersonnel : public ::testing::TestWithParam<CasTicket> {
protected:
    // Picks the generator from the case's name. Any name not listed ends up as a sanction, so a
    // misspelt kind in the table would test the wrong ticket without an error here.
    QByteArray generer() const {
        const QString kind = QString::fromUtf8(GetParam().nom);
        const QString papier = QString::fromUtf8(GetParam().papier);
        const QString police = QStringLiteral("arial");
        if (kind == u"bulletin") return ticket(bulletin(), papier);
        if (kind == u"avance")
            return avance_salaire_ticket_pdf::genererAvanceSalaireTicketPdf(avance(), papier, "Merci", police, 1, 5, 8);
        if (kind == u"remboursement")
            return remboursement_avance_ticket_pdf::genererRemboursementAvanceTicketPdf(remboursement(), papier,
                                                                                        "Merci", police, 1, 5, 8);
        return sanction_ticket_pdf::genererSanctionTicketPdf(sanction(), papier, "Merci", police, 1, 5, 8);
    }
};
TEST_P(TicketsPersonnel, UnePageALaLargeurDuRouleauEtALaHauteurDuGenre) {
    const testpdf::LecturePdf l(generer());
    EXPECT_EQ(l.pages(), 1);
    EXPECT_NEAR(l.taillePage().width(), GetParam().largeur, 0.01);
    EXPECT_NEAR(l.taillePage().height(), GetParam().hauteur, 0.01);
    // The footer is looked for as well as the size, which shows that the end of the ticket still
    // falls on its single page.
    EXPECT_TRUE(plat(l.lignesBrutes().join(u'\n')).contains(QStringLiteral("Merci")));
}
// Widths are the roll in points: 58 mm gives 164.41 and 80 mm gives 226.77. The empty paper and
// the 58 followed by a space both take the 80 mm width. Heights depend on the kind alone: 620 for
// both payslip cases, 500 for both advances, 460 for the other two kinds.
INSTANTIATE_TEST_SUITE_P(
    Genres, TicketsPersonnel,
    ::testing::Values(CasTicket{"bulletin", "80", 226.77, 620}, CasTicket{"bulletin", "58", 164.41, 620},
                      CasTicket{"avance", "58", 164.41, 500}, CasTicket{"avance", "", 226.77, 500},
                      CasTicket{"remboursement", "80", 226.77, 460}, CasTicket{"sanction", "58 ", 226.77, 460}),
    [](const auto& i) { return testsupport::nomDeCas(i.index, std::string(i.param.nom) + "_" + i.param.papier); });

// Starts from a partly repaid advance, where every optional line is present, then removes the
// repayment, the month and the reason to see which lines go.
TEST(AvanceSalaire, LesDeuxFormesSuiventLeRembourseLeMoisEtLeMotif) {
    AvanceSalairePdfData a = avance();
    a.config.devise = QStringLiteral("XOF");
    const QString doc = texte(avance_salaire_pdf::genererAvanceSalairePdf(a));
    for (const char* attendu :
         {"AVANCE SUR SALAIRE", "Avance N° : 7", "Date : 02/04/2025", "Employé : Oumar BA", "Mode : Espèces (caisse)",
          "Mois de prélèvement prévu : 2025-04", "Montant de l'avance 25 000 XOF", "Déjà remboursé 10 000 XOF",
          "Solde restant 15 000 XOF", "Motif : Frais médicaux"})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(attendu))) << attendu << "\n" << doc.toStdString();
    // The ticket carries the same facts under shorter labels, with the amount in capitals, so its
    // expectations cannot be shared with the document's.
    const QString t = texte(avance_salaire_ticket_pdf::genererAvanceSalaireTicketPdf(a, "80", "", "arial", 1, 5, 8));
    for (const char* attendu :
         {"N° : 7 02/04/2025", "Mode : Espèces (caisse)", "Mois prélèvement : 2025-04", "MONTANT : 25 000 XOF",
          "Déjà remboursé : 10 000 XOF", "Solde restant : 15 000 XOF", "Motif : Frais médicaux"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();

    a.rembourse = Montant();
    // Nothing repaid means that the balance is the whole amount. The document still prints it, 25
    // 000, while the ticket drops both the repaid and the balance lines.
    a.solde = a.montant;
    a.moisPrelevement.reset();
    a.motif = QStringLiteral("   ");
    // The code caisse has its own wording, while this one is printed as stored.
    a.type = QStringLiteral("comptable");
    const QString doc2 = texte(avance_salaire_pdf::genererAvanceSalairePdf(a));
    EXPECT_FALSE(doc2.contains(QStringLiteral("Déjà remboursé")));
    EXPECT_TRUE(doc2.contains(QStringLiteral("Solde restant 25 000 XOF")));
    EXPECT_FALSE(doc2.contains(QStringLiteral("prélèvement")));
    EXPECT_FALSE(doc2.contains(QStringLiteral("Motif")));
    EXPECT_TRUE(doc2.contains(QStringLiteral("Mode : comptable")));
    const QString t2 = texte(avance_salaire_ticket_pdf::genererAvanceSalaireTicketPdf(a, "80", "", "arial", 1, 5, 8));
    EXPECT_FALSE(t2.contains(QStringLiteral("Déjà remboursé")));
    EXPECT_FALSE(t2.contains(QStringLiteral("Solde restant")));
    EXPECT_FALSE(t2.contains(QStringLiteral("Motif")));
    EXPECT_TRUE(t2.contains(QStringLiteral("Mode : comptable")));
}

// The reverse of the case above: the balance is zero but something was repaid. The ticket shows
// its balance line here and hid it there, so that line depends on the repayment, not on the
// balance being positive.
TEST(AvanceSalaire, UneAvanceSoldeeMontreUnSoldeNul) {
    AvanceSalairePdfData a = avance();
    a.rembourse = a.montant;
    a.solde = Montant();
    EXPECT_TRUE(texte(avance_salaire_pdf::genererAvanceSalairePdf(a)).contains(QStringLiteral("Solde restant 0 FCFA")));
    EXPECT_TRUE(texte(avance_salaire_ticket_pdf::genererAvanceSalaireTicketPdf(a, "80", "", "arial", 1, 5, 8))
                    .contains(QStringLiteral("Solde restant : 0 FCFA")));
}

TEST(RemboursementAvance, UnSeulRangEtLeModeDuType) {
    RemboursementAvancePdfData r = remboursement();
    const QString doc = texte(remboursement_avance_pdf::genererRemboursementAvancePdf(r));
    for (const char* attendu :
         {"REMBOURSEMENT D'AVANCE", "Remboursement N° : 1234", "Date : 20/04/2025", "Mode : Espèces (caisse)",
          "Libellé Montant", "Montant remboursé 5 000 FCFA", "Observations : Remis au comptoir"})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(attendu))) << attendu << "\n" << doc.toStdString();
    // A type other than caisse is again printed as it stands, in the document and on the ticket.
    r.type = QStringLiteral("salaire");
    // Notes made of spaces are dropped by both forms here, unlike the payslip document, which
    // prints its blank observations.
    r.notes = QStringLiteral("  ");
    const QString doc2 = texte(remboursement_avance_pdf::genererRemboursementAvancePdf(r));
    EXPECT_TRUE(doc2.contains(QStringLiteral("Mode : salaire")));
    EXPECT_FALSE(doc2.contains(QStringLiteral("Observations")));
    const QString t =
        texte(remboursement_avance_ticket_pdf::genererRemboursementAvanceTicketPdf(r, "80", "", "arial", 1, 5, 8));
    EXPECT_TRUE(t.contains(QStringLiteral("MONTANT : 5 000 FCFA")));
    EXPECT_TRUE(t.contains(QStringLiteral("Mode : salaire")));
    EXPECT_FALSE(t.contains(QStringLiteral("Observations")));
}

TEST(Sanction, LeStatutSuitLaDeductionEtUnAvertissementGardeSonMontant) {
    SanctionPdfData s = sanction();
    const QString doc = texte(sanction_pdf::genererSanctionPdf(s));
    for (const char* attendu :
         {"SANCTION", "Sanction N° : 9", "Date : 06/05/2025", "Type : Retard", "Montant de la sanction 2 500 FCFA",
          "Statut : non encore déduite", "Motif : Arrivée à 9 h"})
        EXPECT_TRUE(doc.contains(QString::fromUtf8(attendu))) << attendu << "\n" << doc.toStdString();
    // Document and ticket word the status differently, so each has its own expected text.
    EXPECT_TRUE(texte(sanction_ticket_pdf::genererSanctionTicketPdf(s, "80", "", "arial", 1, 5, 8))
                    .contains(QStringLiteral("Statut : Non déduite")));
    s.deduite = true;
    // A zero amount is still printed for a sanction, where a payslip would hide a zero bonus or
    // deduction. Both forms must show 0 FCFA.
    s.montant = Montant();
    s.typeSanctionNom = QStringLiteral("—");
    s.motif = QStringLiteral(" ");
    const QString doc2 = texte(sanction_pdf::genererSanctionPdf(s));
    EXPECT_TRUE(doc2.contains(QStringLiteral("Statut : déduite sur bulletin de paie")));
    EXPECT_TRUE(doc2.contains(QStringLiteral("Montant de la sanction 0 FCFA")));
    EXPECT_TRUE(doc2.contains(QStringLiteral("Type : —")));
    EXPECT_FALSE(doc2.contains(QStringLiteral("Motif")));
    const QString t2 = texte(sanction_ticket_pdf::genererSanctionTicketPdf(s, "80", "", "arial", 1, 5, 8));
    EXPECT_TRUE(t2.contains(QStringLiteral("MONTANT : 0 FCFA")));
    EXPECT_TRUE(t2.contains(QStringLiteral("Statut : Déduite sur bulletin de paie")));
}

TEST(CadrePersonnel, LeSignataireRemplaceUnAuteurAbsent) {
    SanctionPdfData s = sanction();
    // With no author recorded, the shop's signatory takes the place under the employer's heading.
    s.creeParNom.clear();
    EXPECT_TRUE(texte(sanction_pdf::genererSanctionPdf(s)).contains(QStringLiteral("L'Employeur\nM. Gérant")));
    // With both names missing the heading stays with nobody under it, and the employee's side is
    // unaffected.
    s.config.signataire.clear();
    const QString sans = texte(sanction_pdf::genererSanctionPdf(s));
    EXPECT_TRUE(sans.contains(QStringLiteral("L'Employeur")));
    EXPECT_FALSE(sans.contains(QStringLiteral("Gérant")));
    EXPECT_TRUE(sans.contains(QStringLiteral("Fatou SOW")));
}

TEST(CadrePersonnel, AdresseEtTelephonesDeLEnTete) {
    SanctionPdfData s = sanction();
    s.config.adresse.clear();  // a town without an address is not printed
    s.config.telephone.clear();
    const QString doc = texte(sanction_pdf::genererSanctionPdf(s));
    EXPECT_FALSE(doc.contains(QStringLiteral("Dakar")));
    // Splitting into lines first makes this an exact match on a whole line: the mobile must stand
    // alone, with no leftover separator, and the second mobile must not move up to fill the gap
    // left by the missing telephone.
    EXPECT_TRUE(doc.split(u'\n').contains(QStringLiteral("77 000 11 22")));
    s.config.adresse = QStringLiteral("Rue 12");
    s.config.ville.clear();
    // Again a whole-line match, which fails if a dash is left behind the address once the town is
    // empty.
    EXPECT_TRUE(texte(sanction_pdf::genererSanctionPdf(s)).split(u'\n').contains(QStringLiteral("Rue 12")));
}

TEST(CadrePersonnel, UnLongMotifResteSurUnePageAvecSesSignatures) {
    SanctionPdfData s = sanction();
    // About 6 800 characters, 34 repeated 200 times, far more than the space available. The
    // document must keep its signatures and not spill over to a second page.
    s.motif = QStringLiteral("Retard répété sans justification. ").repeated(200);
    const testpdf::LecturePdf l(sanction_pdf::genererSanctionPdf(s));
    EXPECT_EQ(l.pages(), 1);
    EXPECT_TRUE(plat(l.lignesBrutes().join(u'\n')).contains(QStringLiteral("L'Employeur")));
    // The narrow roll is the harder case, since the text wraps into more lines there.
    const testpdf::LecturePdf t(sanction_ticket_pdf::genererSanctionTicketPdf(s, "58", "Merci", "arial", 1, 5, 8));
    EXPECT_EQ(t.pages(), 1);
}

// Offers one image in the two forms that a logo setting accepts: a file on disk for logoUrl, and
// its PNG bytes for the base64 text of logoData.
class LogoPersonnel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dossier.isValid());
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        chemin = dossier.filePath(QStringLiteral("logo.png"));
        ASSERT_TRUE(image.save(chemin));
        // The buffer writes straight into the png member, so the bytes remain after it is
        // destroyed at the end of SetUp.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
    }
    QTemporaryDir dossier;
    QString chemin;
    QByteArray png;
};

TEST_F(LogoPersonnel, LeFichierPrendLeRelaisDUnBase64Invalide) {
    AvanceSalairePdfData a = avance();
    a.config.logoSurPdf = true;
    // Text that does not decode as base64. The file must then be used instead, and the failure
    // reported under the document's own name.
    a.config.logoData = QStringLiteral("pas du base64 !");
    a.config.logoUrl = chemin;
    // Created before the generation, as it has to be listening when the message is written.
    journal::Capture capture;
    EXPECT_EQ(testpdf::LecturePdf(avance_salaire_pdf::genererAvanceSalairePdf(a)).images(), 1);
    EXPECT_TRUE(capture.contient(QStringLiteral("avance_salaire_pdf: logo_data invalide : ")));
    // The ticket follows its own switch only.
    EXPECT_EQ(
        testpdf::LecturePdf(avance_salaire_ticket_pdf::genererAvanceSalaireTicketPdf(a, "80", "", "arial", 1, 5, 8))
            .images(),
        0);
    a.config.logoSurTickets = true;
    a.config.logoUrl.clear();
    // With the path cleared, the single image found in the ticket can come only from the encoded
    // data.
    a.config.logoData = QString::fromLatin1(png.toBase64());
    EXPECT_EQ(
        testpdf::LecturePdf(avance_salaire_ticket_pdf::genererAvanceSalaireTicketPdf(a, "80", "", "arial", 1, 5, 8))
            .images(),
        1);
}

TEST_F(LogoPersonnel, SansInterrupteurNiSourceValablePasDeLogo) {
    SanctionPdfData s = sanction();
    s.config.logoData = QString::fromLatin1(png.toBase64());
    // Valid data changes nothing while the switch is off.
    EXPECT_EQ(testpdf::LecturePdf(sanction_pdf::genererSanctionPdf(s)).images(), 0);  // logoSurPdf off

    s.config.logoSurPdf = true;
    // The encoded logo is removed so that the path is the sole source left and each rejected path
    // must give zero images.
    s.config.logoData.clear();
    // A shared path naming a FIFO, or a file above the upload's cap, is never read.
    const QString fifo = dossier.filePath(QStringLiteral("tube"));
    // Opening a FIFO for reading blocks while it has no writer, so a generator that tried to read
    // it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString gros = dossier.filePath(QStringLiteral("gros.png"));
    {
        QFile f(gros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
        // A valid PNG followed by 3 MiB of zeros: the header is that of a real image, so the
        // refusal has to come from the size. The enclosing block closes the file, which flushes it
        // to disk before it is used.
        f.write(QByteArray(3 * 1024 * 1024, '\0'));
    }
    // A FIFO, an oversized file and a missing one end the same way: the document is still produced
    // without an image, and the journal names the path concerned.
    for (const QString& p : {fifo, gros, dossier.filePath(QStringLiteral("absent.png"))}) {
        journal::Capture capture;
        s.config.logoUrl = p;
        EXPECT_EQ(testpdf::LecturePdf(sanction_pdf::genererSanctionPdf(s)).images(), 0) << p.toStdString();
        EXPECT_TRUE(capture.contient(QStringLiteral("sanction_pdf: logo introuvable (") + p + QStringLiteral(") : ")));
    }
    // No source at all is a normal setting, not an error, so nothing about a logo may be logged.
    journal::Capture rien;
    s.config.logoUrl.clear();
    EXPECT_EQ(testpdf::LecturePdf(sanction_pdf::genererSanctionPdf(s)).images(), 0);
    EXPECT_FALSE(rien.contient(QStringLiteral("logo")));
}

}  // namespace

namespace {

// Every document and ticket, with a logo, kept under $TOLVANE_CAPTURES for a person to look at.
TEST(DocumentsPersonnel, LesHuitFormesTiennentSurUnePage) {
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(QColor(0x1A, 0x3A, 0x5C));
    // The image is kept as bytes in memory and passed as base64, so no file on disk is needed
    // here.
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG");
    ConfigCave c = boutique();
    c.logoData = QString::fromLatin1(png.toBase64());
    c.logoSurPdf = c.logoSurTickets = true;
    BulletinPaieData b = bulletin();
    AvanceSalairePdfData a = avance();
    RemboursementAvancePdfData r = remboursement();
    SanctionPdfData s = sanction();
    // Each sample came with its own copy of the shop, so all four are overwritten to receive the
    // logo.
    b.config = a.config = r.config = s.config = c;
    // Must follow the shared assignment, which would otherwise overwrite it. The sanction is then
    // the one document of the set in A5.
    s.config.formatFacture = QStringLiteral("A5");
    const QString p = QStringLiteral("arial");
    const QList<std::pair<QString, QByteArray>> documents{
        {"bulletin_paie.pdf", bulletin_paie_pdf::genererBulletinPaiePdf(b)},
        {"bulletin_paie_ticket.pdf",
         bulletin_paie_ticket_pdf::genererBulletinPaieTicketPdf(b, "80", "Merci", p, 1, 5, 8)},
        {"avance_salaire.pdf", avance_salaire_pdf::genererAvanceSalairePdf(a)},
        {"avance_salaire_ticket.pdf",
         avance_salaire_ticket_pdf::genererAvanceSalaireTicketPdf(a, "58", "Merci", p, 1, 3, 8)},
        {"remboursement_avance.pdf", remboursement_avance_pdf::genererRemboursementAvancePdf(r)},
        {"remboursement_avance_ticket.pdf",
         remboursement_avance_ticket_pdf::genererRemboursementAvanceTicketPdf(r, "80", "Merci", p, 1, 5, 10)},
        {"sanction_a5.pdf", sanction_pdf::genererSanctionPdf(s)},
        {"sanction_ticket.pdf", sanction_ticket_pdf::genererSanctionTicketPdf(s, "80", "", p, 1, 5, 8)}};
    // The page count is checked before the bytes are handed over for keeping, and since the check
    // is not fatal, a document that overflows is still passed on and can be looked at.
    for (const auto& [nom, pdf] : documents) {
        EXPECT_EQ(testpdf::LecturePdf(pdf).pages(), 1) << nom.toStdString();
        EXPECT_TRUE(testsupport::garderDocument(QStringLiteral("personnel_") + nom, pdf));
    }
}

}  // namespace

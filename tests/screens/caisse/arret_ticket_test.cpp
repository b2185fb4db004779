// The closing ticket: its two builders (closing just made, stored closing) and the roll-paper PDF
// read back with poppler (page, texts, signs and colours of the differences).

#include "pdf/outils/lecture_pdf.h"
#include "screens/caisse/arret_snapshot.h"
#include "services/caisse/arret_caisse_ticket_pdf.h"
#include "services/impression/tickets_escpos.h"
#include "services/impression/ticket_printer_config.h"
#include "support/decodeur_escpos.h"
#include "support/captures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using arret_caisse_ticket_pdf::genererArretCaisseTicketPdf;
using testpdf::LecturePdf;

namespace {

Montant f(qint64 u) { return Montant::unites(u); }

// A session of every kind of money: 52 500 cash, 14 000 mobile and 8 000 card expected.
CaisseArretData sessionArret() {
    // Cash in is 48 000 + 3 000 + 1 000 + 500 + 1 000 + 7 000 = 60 500; cash out is 1 500 + 2 000
    // + 500 + 3 000 + 1 000 = 8 000, which leaves 52 500. Mobile is 16 500 − 1 000 − 1 500 = 14
    // 000 and card 9 500 − 1 500 = 8 000. Changing one amount here moves the totals written out in
    // the tests below.
    CaisseArretData d;
    d.createdAt = QDateTime(QDate(2026, 3, 6), QTime(22, 10));
    d.nbTransactions = 17;
    d.totalVentes = f(71500);  // 48 000 cash, 14 000 mobile, 9 500 card
    // 3 000 in cash, set below, and the 2 000 of payments inside sysMobile.
    d.totalVersements = f(5000);
    d.ventesEspeces = f(48000);
    d.versementsEspeces = f(3000);
    d.avoirsCrees = f(1000);
    d.versCompte = f(500);
    d.echangeAjoutEspeces = f(1000);
    // Already part of sysMobile, so adding it again to the mobile net would count it twice.
    d.echangeAjoutMobile = f(500);
    d.sysMobile = f(16500);  // 14 000 of sales, 2 000 of payments, 500 of exchange
    d.sysCarte = f(9500);
    d.avoirsPayesEspeces = f(1500);
    d.avoirsPayesMobile = f(1000);
    d.depensesCaisse = f(2000);
    d.depensesCaisseCarte = f(1500);
    d.retoursProduitsEspeces = f(500);
    d.avancesSalaireCaisse = f(3000);
    d.remboursementsAvanceCaisse = f(7000);
    d.echangeRetourEspeces = f(1000);
    d.echangeRetourMobile = f(1500);
    // Kept apart from the till: it enters the general difference but not the three nets.
    d.ecartStock = f(-2500);
    d.nbCorrections = 1;
    return d;
}

_ArretSnapshot snapshotArret() {
    // The counts give one difference of each sign: cash 47 500 − 52 500 = −5 000, mobile 0, card 8
    // 500 − 8 000 = +500. The colour test relies on having all three. The 30 seconds in the date
    // show that printed times and the file name stop at the minute.
    return {.data = sessionArret(),
            .cntEspeces = f(47500),
            .cntMobile = f(14000),
            .cntCarte = f(8500),
            .notes = QStringLiteral("Billet de 500 déchiré"),
            .agentNom = QStringLiteral("Awa Koné"),
            .dateArret = QDateTime(QDate(2026, 3, 7), QTime(6, 45, 30)),
            .arretId = 12};
}

// The same closing as the history reads it back.
ArretHistorique stockeArret() {
    // Copied from the snapshot rather than typed again, so the two builders start from the same
    // money and any gap between their results comes from the builders. The totals of sales and of
    // payments are not carried over, which is why the stored ticket shows "n/d" for them.
    const _ArretSnapshot s = snapshotArret();
    const CaisseArretData& d = s.data;
    ArretHistorique h;
    h.id = 12;
    h.periodeDebut = d.createdAt;
    h.periodeFin = s.dateArret;
    h.createdAt = s.dateArret;
    h.nbTransactions = d.nbTransactions;
    // Cash goes in as one system figure; the split between cash sales and cash payments is not
    // copied.
    h.sysEspeces = d.sysEspeces();
    h.avoirsCrees = d.avoirsCrees;
    h.versCompteClient = d.versCompte;
    h.avoirsPayesEspeces = d.avoirsPayesEspeces;
    h.depensesCaisse = d.depensesCaisse;
    h.retoursProduitsEspeces = d.retoursProduitsEspeces;
    h.avancesSalaireCaisse = d.avancesSalaireCaisse;
    h.remboursementsAvanceCaisse = d.remboursementsAvanceCaisse;
    h.cntEspeces = s.cntEspeces;
    h.sysMobile = d.sysMobile;
    h.cntMobile = s.cntMobile;
    h.sysCarte = d.sysCarte;
    h.cntCarte = s.cntCarte;
    h.avoirsPayesMobile = d.avoirsPayesMobile;
    h.avoirsPayesCarte = d.avoirsPayesCarte;
    h.depensesCaisseMobile = d.depensesCaisseMobile;
    h.depensesCaisseCarte = d.depensesCaisseCarte;
    h.echangeAjoutEspeces = d.echangeAjoutEspeces;
    h.echangeAjoutMobile = d.echangeAjoutMobile;
    h.echangeRetourEspeces = d.echangeRetourEspeces;
    h.echangeRetourMobile = d.echangeRetourMobile;
    h.notes = s.notes;
    h.agentNom = s.agentNom;
    h.manqueSurplusStock = d.ecartStock;
    return h;
}

ConfigCave caveArret() {
    ConfigCave c;
    c.nom = QStringLiteral("Cave du Plateau");
    c.adresse = QStringLiteral("Rue des Écoles");
    c.ville = QStringLiteral("Abidjan");
    c.telephone = QStringLiteral("27 20 30 40");
    c.mobile1 = QStringLiteral("07 01 02 03");
    c.mobile2 = QStringLiteral("05 04 05 06");
    // Filled in to show that the header stops after three numbers: telephone, mobile1 and mobile2.
    c.mobile3 = QStringLiteral("01 09 09 09");
    return c;
}

// Grouping comes out as one no-break space or another, and layout runs of spaces: one plain space.
QString simplesArret(QString t) {
    t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    static const QRegularExpression suite(QStringLiteral(" {2,}"));
    // A label and its right-aligned amount come back as one line with a wide gap; shrinking the
    // gap lets a test expect "Especes 52 500" whatever the paper width. Trimming drops the indent
    // of centred lines.
    return t.replace(suite, QStringLiteral(" ")).trimmed();
}

// Keeps the reading order of the page, which the tests on the first and last lines depend on.
QStringList lignesArret(const LecturePdf& pdf) {
    QStringList r;
    for (const QString& l : pdf.lignes()) r << simplesArret(l);
    return r;
}

QByteArray ticketArret(const ArretCaisseTicketData& a, const ConfigCave& c = caveArret(),
                       const QString& papier = QStringLiteral("80"), const QString& pied = QString()) {
    return genererArretCaisseTicketPdf(a, c, papier, pied, 2, 3);
}

}  // namespace

TEST(ArretTicketDonnees, LeSnapshotEtLaFicheStockeeDonnentLesMemesMontants) {
    const ArretCaisseTicketData s = arretCaisseTicketDataFromSnapshot(snapshotArret());
    // This builder recomputes nets and differences from the stored columns, so its results are
    // compared with the snapshot's and not only with constants.
    const ArretCaisseTicketData h = arret_caisse_document::arretCaisseTicketDataFromHistorique(stockeArret());
    EXPECT_EQ(s.netEspeces, f(52500));
    EXPECT_EQ(s.netMobile, f(14000));
    EXPECT_EQ(s.netCarte, f(8000));
    // 52 500 + 14 000 + 8 000.
    EXPECT_EQ(s.netSystemeGlobal, f(74500));
    EXPECT_EQ(s.ecartEspeces, f(-5000));
    EXPECT_EQ(s.ecartMobile, f(0));
    EXPECT_EQ(s.ecartCarte, f(500));
    EXPECT_EQ(s.totalCompte, f(70000));
    // −5 000 + 0 + 500 over the three modes; the next line adds the stock's −2 500 to reach −7
    // 000.
    EXPECT_EQ(s.ecartGlobal, f(-4500));
    EXPECT_EQ(s.ecartGeneral(), f(-7000));
    EXPECT_EQ(s.periodeDebut, sessionArret().createdAt);
    // The period has no end of its own in the snapshot: it closes at the moment of the closing.
    EXPECT_EQ(s.periodeFin, s.dateArret);

    // Empty optionals, not zero: the ticket must tell an unknown total from a session that sold
    // nothing.
    EXPECT_FALSE(h.totalVentes);
    EXPECT_FALSE(h.totalVersements);
    // Both ways of adding the inflows agree for one closing.
    EXPECT_EQ(s.totalEntree(), f(86500));
    // With sales totals the sum is 71 500 + 5 000 + 1 000 + 500 + 1 500 + 7 000. Without them it
    // has to come from the amounts per mode: 53 500 cash, 16 500 mobile, 9 500 card and the 7 000
    // repaid advance, again 86 500.
    EXPECT_EQ(h.totalEntree(), s.totalEntree());
    EXPECT_EQ(h.totalSortie(), s.totalSortie());
    // Spelling out std::tuple on the first row fixes the element type, so the other rows can be
    // plain braces. The name is printed on failure to tell which amount differs.
    for (auto [nom, a, b] : {std::tuple{"net especes", s.netEspeces, h.netEspeces},
                             {"net mobile", s.netMobile, h.netMobile},
                             {"net carte", s.netCarte, h.netCarte},
                             {"net systeme", s.netSystemeGlobal, h.netSystemeGlobal},
                             {"ecart especes", s.ecartEspeces, h.ecartEspeces},
                             {"ecart carte", s.ecartCarte, h.ecartCarte},
                             {"total compte", s.totalCompte, h.totalCompte},
                             {"ecart global", s.ecartGlobal, h.ecartGlobal},
                             {"ecart stock", s.ecartStock, h.ecartStock}})
        EXPECT_EQ(a, b) << nom;
    EXPECT_EQ(h.agentNom, u"Awa Koné");
    EXPECT_EQ(h.dateArret, s.dateArret);
}

TEST(ArretTicketDonnees, UnAgentAbsentDeLaFicheDonneUnNomVide) {
    // The agent is optional in the history; an empty name is what later prints as "Agent : -".
    ArretHistorique h = stockeArret();
    h.agentNom.reset();
    EXPECT_TRUE(arret_caisse_document::arretCaisseTicketDataFromHistorique(h).agentNom.isEmpty());
}

// A roll has no page breaks, so long text must make the page taller instead of starting a second
// one. Sixty notes are enough to pass the 820 points that an ordinary ticket measures on both
// papers, and finding the last one shows that nothing was cut off at the bottom.
TEST(ArretTicketPdf, DeLonguesNotesAllongentLeRouleauSurUnePage) {
    ArretCaisseTicketData a = arretCaisseTicketDataFromSnapshot(snapshotArret());
    QStringList notes;
    for (int i = 1; i <= 60; ++i)
        notes << QStringLiteral("Note %1 : casier rendu abîmé par le livreur du matin").arg(i);
    a.notes = notes.join(u'\n');
    for (const char* papier : {"58", "80"}) {
        const LecturePdf pdf(ticketArret(a, caveArret(), QString::fromLatin1(papier)));
        EXPECT_EQ(pdf.pages(), 1) << papier;
        EXPECT_GT(pdf.taillePage().height(), 820) << papier;
        EXPECT_TRUE(pdf.texte(false).contains(QStringLiteral("Note 60"))) << papier;
    }
}

TEST(ArretTicketPdf, LeTicketDuSnapshotSeRelit) {
    const QByteArray octets = ticketArret(arretCaisseTicketDataFromSnapshot(snapshotArret()), caveArret(),
                                          QStringLiteral("80"), QStringLiteral("Merci de votre visite"));
    // Saves a copy for viewing when captures are asked for; the checks below read the bytes in
    // memory either way.
    if (testsupport::capturesDemandees()) testsupport::garderDocument(QStringLiteral("arret_ticket.pdf"), octets);
    const LecturePdf pdf(octets);
    EXPECT_EQ(pdf.pages(), 1);
    // PDF points: 80 mm / 25.4 × 72 = 226.77.
    EXPECT_NEAR(pdf.taillePage().width(), 226.77, 0.01);
    EXPECT_NEAR(pdf.taillePage().height(), 820, 0.01);
    const QStringList l = lignesArret(pdf);
    SCOPED_TRACE(l.join(u'\n').toStdString());
    // An entry must equal a whole line of the ticket, but the order is not checked. Several
    // amounts are sums over modes: exchange additions 1 000 + 500, credit notes paid 1 500 + 1
    // 000, expenses 2 000 + 1 500, exchange returns 1 000 + 1 500. Outflow lines carry a "- "
    // while TOTAL SORTIE is printed without a sign.
    for (const char* attendu : {"CAVE DU PLATEAU",
                                "Rue des Écoles - Abidjan",
                                "27 20 30 40 - 07 01 02 03 - 05 04 05 06",
                                "ARRÊT DE CAISSE",
                                "Date de l'arrêt : 07/03/2026 06:45",
                                "Période : 06/03/2026 22:10 → 07/03/2026 06:45",
                                "Nb transactions : 17",
                                "Agent : Awa Koné",
                                "RÉSUMÉ SYSTÈME",
                                "Especes 52 500",
                                "Mobile 14 000",
                                "Carte 8 000",
                                "Ventes (tous moyens) 71 500",
                                "Versements (tous moyens) 5 000",
                                "Avoirs créés 1 000",
                                "Versement compte 500",
                                "Ajout sur échange 1 500",
                                "Remboursement avance salaire (esp.) 7 000",
                                "TOTAL ENTREE 86 500",
                                "Avoirs payés - 2 500",
                                "Retours produits (esp.) - 500",
                                "Dépenses caisse - 3 500",
                                "Avance sur salaire (esp.) - 3 000",
                                "Retour sur échange - 2 500",
                                "TOTAL SORTIE 12 000",
                                "NET SYSTEME 74 500",
                                "Espèces comptées 47 500",
                                "Écart : -5 000",
                                "Mobile compté 14 000",
                                "Écart : +0",
                                "Carte comptée 8 500",
                                "Écart : +500",
                                "TOTAL (Esp+Mob+Carte) 70 000",
                                "Écart : -4 500",
                                "Écart (stock) -2 500",
                                "ÉCART GÉNÉRAL -7 000",
                                "Notes :",
                                "Billet de 500 déchiré"})
        EXPECT_TRUE(l.contains(simplesArret(QString::fromUtf8(attendu)))) << attendu;
    // The contact line expected above already ends at mobile2; this adds that mobile3 does not
    // stand on a line of its own.
    EXPECT_FALSE(l.contains(QStringLiteral("01 09 09 09")));
}

TEST(ArretTicketPdf, LaFicheStockeeMontreNdEtLeMemeTotalEntree) {
    const QStringList l =
        lignesArret(LecturePdf(ticketArret(arret_caisse_document::arretCaisseTicketDataFromHistorique(stockeArret()))));
    SCOPED_TRACE(l.join(u'\n').toStdString());
    // The two unknown totals are printed as "n/d", yet TOTAL ENTREE still reaches 86 500, since it
    // does not need them.
    EXPECT_TRUE(l.contains(QStringLiteral("Ventes (tous moyens) n/d")));
    EXPECT_TRUE(l.contains(QStringLiteral("Versements (tous moyens) n/d")));
    EXPECT_TRUE(l.contains(QStringLiteral("TOTAL ENTREE 86 500")));
}

TEST(ArretTicketPdf, LesCasVidesNImprimentRienDeTrop) {
    // Amounts stay at zero, and the start of the period, agent and notes stay unset, so optional
    // lines have nothing to print.
    ArretCaisseTicketData a;
    a.dateArret = QDateTime(QDate(2026, 3, 7), QTime(6, 45));
    ConfigCave nue;
    nue.nom = QStringLiteral("Chez Tanti");
    const QStringList l = lignesArret(LecturePdf(ticketArret(a, nue)));
    SCOPED_TRACE(l.join(u'\n').toStdString());
    // Name, title, then straight to the closing's date.
    ASSERT_GE(l.size(), 3);
    // The shop name is printed in capitals, and the empty address and phone numbers leave no blank
    // line between it and the title.
    EXPECT_EQ(l[0], u"CHEZ TANTI");
    EXPECT_EQ(l[1], u"ARRÊT DE CAISSE");
    EXPECT_TRUE(l[2].startsWith(QStringLiteral("Date de l'arrêt")));
    EXPECT_TRUE(l.contains(QStringLiteral("Agent : -")));
    // An outflow of 0 has no "- " before it.
    EXPECT_TRUE(l.contains(QStringLiteral("Avoirs payés 0")));
    EXPECT_TRUE(l.contains(QStringLiteral("ÉCART GÉNÉRAL +0")));
    EXPECT_FALSE(l.contains(QStringLiteral("Notes :")));
    // Without notes or footer text the general difference closes the ticket; the second rendering
    // below adds a footer, which then takes the last place.
    EXPECT_TRUE(l.last().startsWith(QStringLiteral("ÉCART GÉNÉRAL")));

    const QStringList avecPied =
        lignesArret(LecturePdf(ticketArret(a, nue, QStringLiteral("80"), QStringLiteral("Merci et à bientôt"))));
    EXPECT_EQ(avecPied.last(), u"Merci et à bientôt");
}

struct CasPapierArret {
    const char* nom;
    QString papier;
    // In PDF points, from millimetres: 58 / 25.4 × 72 = 164.41.
    double largeur;
};

class ArretTicketPapier : public ::testing::TestWithParam<CasPapierArret> {};

// The match on the paper name is exact: "58" gives the narrow roll, while an empty name and even
// "58mm" fall back to the 80 mm width. The same ticket still fits the 820-point height on the
// narrow roll.
TEST_P(ArretTicketPapier, SeulLeRouleauDe58EstEtroit) {
    const LecturePdf pdf(
        ticketArret(arretCaisseTicketDataFromSnapshot(snapshotArret()), caveArret(), GetParam().papier));
    EXPECT_NEAR(pdf.taillePage().width(), GetParam().largeur, 0.01);
    EXPECT_NEAR(pdf.taillePage().height(), 820, 0.01);
    EXPECT_EQ(pdf.pages(), 1);
}

INSTANTIATE_TEST_SUITE_P(Papiers, ArretTicketPapier,
                         ::testing::Values(CasPapierArret{"Rouleau58", QStringLiteral("58"), 164.41},
                                           CasPapierArret{"Rouleau80", QStringLiteral("80"), 226.77},
                                           CasPapierArret{"Vide", QString(), 226.77},
                                           CasPapierArret{"Autre", QStringLiteral("58mm"), 226.77}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(ArretTicketPdf, LesEcartsPositifsSontVertsEtLesNegatifsRouges) {
    const LecturePdf pdf(ticketArret(arretCaisseTicketDataFromSnapshot(snapshotArret())));
    // Colours are not part of the extracted text, so the page is drawn and its pixels are
    // inspected.
    const QImage page = pdf.image(1, 150);
    // Word boxes are in points, 72 to the inch, and the image has 150 pixels to the inch: a word
    // 72 points from the left edge starts at pixel 150.
    const double k = 150.0 / 72.0;
    // The dominant ink of one word: more red than green, or the reverse.
    auto encre = [&](const testpdf::Mot& m) {
        qint64 rouge = 0, vert = 0;
        const QRect r(QPoint(int(m.boite.left() * k), int(m.boite.top() * k)),
                      QPoint(int(m.boite.right() * k), int(m.boite.bottom() * k)));
        // QRect built from two corner points includes both corners, hence <= on right and bottom.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // The margins keep neutral pixels out: in white, grey or black ink red and green
                // are about equal, so neither counter moves. Blended edge pixels with a faint tint
                // are ignored too.
                if (c.red() > c.green() + 60) ++rouge;
                if (c.green() > c.red() + 40) ++vert;
            }
        // A tie, such as plain black text, gives '-', which matches neither expected colour and
        // fails the test.
        return rouge > vert ? 'r' : vert > rouge ? 'v' : '-';
    };
    // The thousands separator splits an amount into several words, so "-5 000" is looked up by its
    // first piece, "-5". In order these are the cash, mobile, card, till and general differences.
    // A zero difference counts as positive: it carries a plus and is green.
    for (auto [mot, attendu] : {std::pair{"-5", 'r'}, {"+0", 'v'}, {"+500", 'v'}, {"-4", 'r'}, {"-7", 'r'}}) {
        const QList<testpdf::Mot> m = pdf.mots(QString::fromLatin1(mot));
        // Stops here when the word is missing, because first() on an empty list is not allowed.
        ASSERT_FALSE(m.isEmpty()) << mot;
        EXPECT_EQ(encre(m.first()), attendu) << mot;
    }
}

TEST(ArretTicketPdf, LeNomDuFichierSuitLaDateDeLArret) {
    const ArretCaisseTicketData a = arretCaisseTicketDataFromSnapshot(snapshotArret());
    // Day first, then hour and minute without a separator; the 30 seconds of the closing are
    // dropped.
    EXPECT_EQ(arret_caisse_ticket_pdf::nomFichier(a), u"ArretCaisse_07-03-2026_0645_Ticket.pdf");
}

namespace {

// The amount printed after "<libelle> : " on the roll ticket, folded lines joined again; nothing when
// the line is missing.
std::optional<Montant> montantEscPos(const QString& texte, const QString& libelle) {
    // The label is escaped because some hold parentheses, as in "Ventes (tous moyens)". After the
    // first digits, a group is taken only if it is a space and three digits, so "74 500 Ecart"
    // yields "74 500". Whatever follows an amount in the joined text must therefore not begin with
    // three digits.
    const QRegularExpression re(QRegularExpression::escape(libelle) + QStringLiteral(" : ([-+]?\\d+(?: \\d{3})*)"));
    // Takes the leftmost match, so a label must not occur earlier inside another line that also
    // ends in an amount.
    const QRegularExpressionMatch m = re.match(texte);
    if (!m.hasMatch()) return std::nullopt;
    // The minus is kept, so outflows and shortages come back negative and can simply be added.
    return Montant::unites(m.captured(1).remove(u' ').remove(u'+').toLongLong());
}

}  // namespace

// Every line the closing screen counts is on the roll ticket, and its lines add up to its totals, on
// both papers, for the closing just made and for the stored one.
TEST(ArretTicketEscPos, LesLignesFontLesTotauxSurLesDeuxRouleaux) {
    // The two closings hold the same money but print different inflow lines, so both are run on
    // both papers, four tickets in all.
    const ArretCaisseTicketData faits = arretCaisseTicketDataFromSnapshot(snapshotArret());
    const ArretCaisseTicketData stocke = arret_caisse_document::arretCaisseTicketDataFromHistorique(stockeArret());
    for (const char* papier : {"58", "80"})
        for (const auto& [nom, a] : {std::pair{"fait", faits}, std::pair{"stocke", stocke}}) {
            SCOPED_TRACE(std::string(papier) + " " + nom);
            TicketPrinterConfig c;
            c.formatPapier = QString::fromLatin1(papier);
            const testescpos::Ticket t = testescpos::decoder(ticketsescpos::construireArretCaisse(a, caveArret(), c));
            // A stream that cannot be decoded would make the amounts below meaningless, so the
            // test stops with the decoder's message.
            ASSERT_TRUE(t.erreur.isEmpty()) << t.erreur.toStdString();
            // The narrow roll folds long lines; joining them with single spaces puts a label back
            // beside its amount, so one search serves both widths.
            const QString texte = t.textes().join(u' ').simplified();
            SCOPED_TRACE(t.textes().join(u'\n').toStdString());
            EXPECT_FALSE(texte.contains(QStringLiteral("-0 "))) << "no minus before nothing";
            // A missing line is reported under its own label and counted as zero, so the remaining
            // lines are still checked in the same run.
            const auto somme = [&](std::initializer_list<const char*> libelles) {
                Montant total;
                for (const char* l : libelles) {
                    const auto m = montantEscPos(texte, QString::fromLatin1(l));
                    EXPECT_TRUE(m) << l;
                    total += m.value_or(Montant());
                }
                return total;
            };
            // −1 stands for a missing line and matches none of the fixed totals. Two missing lines
            // would equal each other, which is why the totals are also compared with constants.
            const auto lu = [&](const char* l) { return montantEscPos(texte, QString::fromLatin1(l)).value_or(f(-1)); };
            // A closing just made lists sales and payments, then the other inflows; a stored one,
            // lacking those totals, lists gross amounts per mode. The repaid advance is a separate
            // line in both, so it must not be inside gross cash. Either list has to reach 86 500.
            const Montant entree = a.totalVentes
                                       ? somme({"Ventes (tous moyens)", "Versements (tous moyens)", "Avoirs crees",
                                                "Versement compte", "Ajout echange", "Rembours. avance"})
                                       : somme({"Especes brutes", "Mobile brut", "Carte brute", "Rembours. avance"});
            EXPECT_EQ(entree, lu("TOTAL ENTREE"));
            EXPECT_EQ(lu("TOTAL ENTREE"), f(86500));
            EXPECT_EQ(
                somme({"Avoirs payes", "Retours produits", "Depenses caisse", "Avance salaire", "Retour echange"}),
                lu("TOTAL SORTIE"));
            // Negative here, unlike on the PDF: the roll prints outflows with their minus. The
            // lines are −2 500 − 500 − 3 500 − 3 000 − 2 500.
            EXPECT_EQ(lu("TOTAL SORTIE"), f(-12000));
            // Added, not subtracted, because the outflow total already has its sign: 86 500 + (−12
            // 000) = 74 500.
            EXPECT_EQ(lu("TOTAL ENTREE") + lu("TOTAL SORTIE"), lu("NET SYSTEME"));
            // The same net reached by the other road, mode by mode: 52 500 + 14 000 + 8 000.
            EXPECT_EQ(somme({"NET ESPECES", "NET MOBILE", "NET CARTE"}), lu("NET SYSTEME"));
            EXPECT_EQ(lu("NET SYSTEME"), f(74500));
            // −4 500 for the till and −2 500 for the stock.
            EXPECT_EQ(lu("Ecart caisse") + lu("Ecart stock"), lu("ECART GENERAL"));
            EXPECT_EQ(lu("ECART GENERAL"), f(-7000));
            // The roll ticket uses "Periode" and "->" where the PDF has the accented word and a
            // real arrow.
            EXPECT_TRUE(texte.contains(QStringLiteral("Periode : 06/03/2026 22:10 -> 07/03/2026 06:45")));
        }
}

// A session without outflows prints "0", not "-0".
TEST(ArretTicketEscPos, UneSortieNulleNAPasDeMoins) {
    ArretCaisseTicketData a;
    a.dateArret = QDateTime(QDate(2026, 3, 7), QTime(6, 45));
    // A session with sales, so that the zeros checked below belong to the outflows and not to an
    // entirely empty ticket.
    a.totalVentes = f(2600);
    // Zero but present, which differs from the empty optional of a stored closing.
    a.totalVersements = f(0);
    const testescpos::Ticket t = testescpos::decoder(ticketsescpos::construireArretCaisse(a, caveArret(), {}));
    const QStringList l = t.textes();
    SCOPED_TRACE(l.join(u'\n').toStdString());
    // Compared as whole lines, so a stray sign before the 0 would fail.
    EXPECT_TRUE(l.contains(QStringLiteral("Avoirs payes : 0")));
    EXPECT_TRUE(l.contains(QStringLiteral("TOTAL SORTIE : 0")));
    // Differences keep their plus at zero, unlike outflows. The sales do not move this figure,
    // because the difference fields were left at zero.
    EXPECT_TRUE(l.contains(QStringLiteral("ECART GENERAL : +0")));
}

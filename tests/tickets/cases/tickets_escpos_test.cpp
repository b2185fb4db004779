/*
 * Pins the bytes of the tickets sent to an ESC/POS printer, from single characters up to whole
 * tickets. First come the text helpers and the generator, checked against exact bytes or against a
 * second generator fed with the expected clean text. Then tickets are built from a fixture record
 * and a printer config, and decoder() turns the bytes back into rows with text, alignment, bold
 * and size, which the assertions search. A few tickets are also compared byte for byte with stored
 * files, which the environment variable TOLVANE_REECRIRE_REFERENCES rewrites.
 */
#include "fixtures_tickets.h"
#include "core/utils/formatters.h"
#include "models/avoir.h"
#include "pdf/outils/lecture_pdf.h"
#include "platform/erreurs.h"
#include "platform/escpos/generateur_escpos.h"
#include "services/impression/ticket_printer_service.h"
#include "services/impression/tickets_escpos.h"
#include "support/decodeur_escpos.h"
#include "support/environnement_test.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace testtickets;
using testescpos::Alignement;
using testescpos::decoder;
using testescpos::Ticket;

namespace {

// --- text helpers -------------------------------------------------------------------------------

struct CasMontant {
    const char* nom;
    qint64 centimes;
    const char* attendu;
};
class Groupement : public ::testing::TestWithParam<CasMontant> {};
TEST_P(Groupement, EcritLaPartieEntiereGroupeeParTrois) {
    EXPECT_EQ(texteMontant(Montant::centimes(GetParam().centimes), StyleMontant::ticket),
              QString::fromUtf8(GetParam().attendu));
}
// The fraction is cut, not rounded: 1 234.90 gives 1 234 and -1 500.70 gives -1 500, towards zero.
// Half a unit below zero gives a plain "0" without a minus sign.
INSTANTIATE_TEST_SUITE_P(Montants, Groupement,
                         ::testing::Values(CasMontant{"Zero", 0, "0"}, CasMontant{"TroisChiffres", 99900, "999"},
                                           CasMontant{"Million", 120000000, "1 200 000"},
                                           CasMontant{"FractionTronquee", 123490, "1 234"},
                                           CasMontant{"NegatifTronqueVersZero", -150070, "-1 500"},
                                           CasMontant{"DemiNegatifDonneZero", -50, "0"},
                                           CasMontant{"NegatifGroupe", -50000000, "-500 000"}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The folding works from a list, not from Unicode decomposition, so Ë or Ü keep their marks; the
// generator can print those as CP1252 bytes. The two no-break spaces become plain ones, so the
// thousands separators of an amount come out as spaces.
TEST(TexteTicket, LePliageNeToucheQueLesLettresFrancaisesDeLaListe) {
    EXPECT_EQ(TicketPrinterService::_ascii(QStringLiteral("Crème brûlée à Noël")), u"Creme brulee a Noel");
    EXPECT_EQ(TicketPrinterService::_ascii(QStringLiteral("ÉTÉ À Ça Ôte Îles Ùn")), u"ETE A Ca Ote Iles Un");
    EXPECT_EQ(TicketPrinterService::_ascii(QStringLiteral("1\u202f000\u00a0F")), u"1 000 F");
    // Not in the list: left as they are.
    EXPECT_EQ(TicketPrinterService::_ascii(QStringLiteral("ËÏÜÖœ€")), QStringLiteral("ËÏÜÖœ€"));
}

// Day, month, hour and minute are padded with zeros: the 5th of March at 7:04 gives 05/03 and
// 07:04. _dDate leaves the time out even at 23:59, with no shift to the next day.
TEST(TexteTicket, DatesSurDeuxChiffres) {
    EXPECT_EQ(ticketsescpos::_df(QDateTime(QDate(2031, 3, 5), QTime(7, 4))), u"05/03/2031 07:04");
    EXPECT_EQ(ticketsescpos::_dDate(QDateTime(QDate(2031, 3, 5), QTime(23, 59))), u"05/03/2031");
}

// The low byte of each UTF-16 unit goes out: é is U+00E9 and gives E9, € is U+20AC and gives AC.
// That is not the CP1252 encoding of the tickets, where € is 80.
TEST(TexteTicket, OctetsDeTexteUnParUnite) {
    EXPECT_EQ(TicketPrinterService::_textBytes(QStringLiteral("é")), QByteArray("\xe9"));
    EXPECT_EQ(TicketPrinterService::_textBytes(QStringLiteral("€")), QByteArray("\xac"));
}

// The display's bytes: one per UTF-16 unit, so the padding holds; no unit becomes a command byte
// through its low byte (U+011B would be ESC, U+011D GS).
struct CasOctetsAfficheur {
    const char* nom;
    QString texte;
    QByteArray octets;
};
class OctetsAfficheur : public ::testing::TestWithParam<CasOctetsAfficheur> {};
TEST_P(OctetsAfficheur, UnOctetParUniteSansCommande) {
    EXPECT_EQ(TicketPrinterService::_textBytes(GetParam().texte).toHex(' '), GetParam().octets.toHex(' '));
}
// U+0170 keeps its low byte 70, which is "p", while U+011B and U+011D would give 1B and 1D and
// become spaces. The beer emoji is the pair D83C DF7A, hence two bytes, "<" (3C) and "z" (7A). DEL
// and the C1 control 9B are blanked too.
INSTANTIATE_TEST_SUITE_P(
    Textes, OctetsAfficheur,
    ::testing::Values(CasOctetsAfficheur{"Latin1", QStringLiteral("é"), QByteArray("\xe9")},
                      CasOctetsAfficheur{"HorsLatin1", QStringLiteral("€ \u011b\u0170\u011d"), QByteArray("\xac  p ")},
                      CasOctetsAfficheur{"Emoji", QStringLiteral("a🍺b"), QByteArray("a<zb")},
                      CasOctetsAfficheur{"Controles",
                                         QStringLiteral("A") + QChar(0x1b) + u'p' + QChar(0) + QChar(0x19) +
                                             QChar(0x1d) + u'V' + QChar(0x7f) + QChar(0x9b) + u'Z',
                                         QByteArray("A p   V  Z")}),
    [](const auto& i) { return std::string(i.param.nom); });

// --- generator ----------------------------------------------------------------------------------

TEST(Generateur, LaGrilleDeDouzeUnitesRemplitToujoursLaLigne) {
    const escpos::GenerateurEscPos g32(32), g48(48);
    // The third column is 6 wide: the column edges fall at 16, 18 (18.67 cut), 24 and 32. Cutting
    // each width on its own would give 16, 2, 5 and 8, one character short of the line. On 48 the
    // shares are whole, 4 per unit.
    EXPECT_EQ(g32.largeursColonnes({6, 1, 2, 3}), (QList<int>{16, 2, 6, 8}));
    EXPECT_EQ(g48.largeursColonnes({6, 1, 2, 3}), (QList<int>{24, 4, 8, 12}));
    EXPECT_EQ(g32.largeursColonnes({6, 6}), (QList<int>{16, 16}));
    // Splits where 32 does not divide evenly: twelve units of 2.67 each, cut one by one, would
    // fill only 24 characters.
    for (const QList<int>& u :
         {QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, QList<int>{5, 7}, QList<int>{4, 4, 4}}) {
        int somme = 0;
        for (int w : g32.largeursColonnes(u)) somme += w;
        EXPECT_EQ(somme, 32);
    }
}

// Six units of 32 make a column of 16. The name is broken between words: "Whisky Johnnie Walker"
// would take 21 characters, so Walker moves to the next row. Each row is still padded to the full
// 32, which keeps the second column in place.
TEST(Generateur, UnTexteTropLongContinueDansSaColonne) {
    escpos::GenerateurEscPos g(32);
    g.ligneColonnes({{QStringLiteral("Whisky Johnnie Walker Black Label 70cl"), 6}, {QStringLiteral("2"), 6}});
    const Ticket t = decoder(g.octets());
    ASSERT_TRUE(t.erreur.isEmpty()) << t.erreur.toStdString();
    ASSERT_EQ(t.lignes.size(), 3);
    for (const auto& l : t.lignes) EXPECT_EQ(l.texte().size(), 32) << l.texte().toStdString();
    EXPECT_TRUE(t.lignes[0].texte().startsWith(u"Whisky Johnnie  "));
    EXPECT_TRUE(t.lignes[1].texte().startsWith(u"Walker Black    "));
    EXPECT_TRUE(t.lignes[2].texte().startsWith(u"Label 70cl      "));
}

// A name holding printer commands (ESC p 0 25 250 opens the drawer, GS V 0 cuts, ESC @ resets) prints
// them as spaces, in a text as in a column.
TEST(Generateur, LesCaracteresDeControleDeviennentDesEspaces) {
    // ú is byte FA, the 250 that ends the drawer command, so the name carries that command whole.
    // It is a printable letter and must stay, while ESC, NUL, 19, GS, DEL, tab and carriage return
    // each give one space.
    const QString piege = QStringLiteral("Flag") + QChar(0x1b) + u'p' + QChar(0) + QChar(0x19) + QStringLiteral("ú") +
                          QChar(0x1d) + u'V' + QChar(0) + QChar(0x1b) + u'@' + QChar(0x7f) + u'\t' + u'\r' + u'X';
    EXPECT_EQ(escpos::GenerateurEscPos::encoder(piege), QByteArray("Flag p  \xfa V  @   X"));
    const QString propre = QStringLiteral("Flag p  ú V  @   X");
    // The second generator gets the text already cleaned. Equal bytes mean that texte() and
    // ligneColonnes() both blank the controls and that the one-for-one replacement leaves the
    // folding unchanged.
    escpos::GenerateurEscPos g(32), attendu(32);
    g.texte(piege);
    g.ligneColonnes({{piege, 6}, {QStringLiteral("2"), 6}});
    attendu.texte(propre);
    attendu.ligneColonnes({{propre, 6}, {QStringLiteral("2"), 6}});
    EXPECT_EQ(g.octets().toHex(' '), attendu.octets().toHex(' '));
}

// A text typed on several lines (closing notes) keeps its lines, each folded on its own.
TEST(Generateur, UnSautDeLigneDuTexteOuvreUneLigne) {
    escpos::GenerateurEscPos g(32), attendu(32);
    // The pair CR LF counts as one break, and the final newline opens an empty row, matched by the
    // empty texte() below. The second line has 40 characters and is folded at 32, apart from the
    // first.
    g.texte(QStringLiteral("Billet douteux\r\nRecompter le fond de caisse demain matin\n"));
    attendu.texte(QStringLiteral("Billet douteux"));
    attendu.texte(QStringLiteral("Recompter le fond de caisse demain matin"));
    attendu.texte(QString());
    EXPECT_EQ(g.octets(), attendu.octets());
}

// These signs are brought down to ASCII although CP1252 has codes for them; é goes through as its
// own byte E9.
TEST(Generateur, LesSignesTypographiquesDeviennentAscii) {
    EXPECT_EQ(escpos::GenerateurEscPos::encoder(QStringLiteral("l’été ´ » •")), QByteArray("l'\xe9t\xe9 ' \" ."));
}

// The ticket selects CP1252: the characters it holds beyond Latin-1 go out as its own bytes.
struct CasCp1252 {
    const char* nom;
    const char* texte;
    QByteArray octets;
};
class EncodageCp1252 : public ::testing::TestWithParam<CasCp1252> {};
TEST_P(EncodageCp1252, DonneLOctetDeLaTable) {
    EXPECT_EQ(escpos::GenerateurEscPos::encoder(QString::fromUtf8(GetParam().texte)), GetParam().octets);
}
// Some expected literals are split because a hexadecimal escape swallows the hexadecimal digits
// after it: \xb0 followed directly by 2, or \xe9 by c, would be read as one longer escape. The
// bytes between 80 and 9F are where CP1252 departs from Latin-1.
INSTANTIATE_TEST_SUITE_P(Caracteres, EncodageCp1252,
                         ::testing::Values(CasCp1252{"Ligature", "Cœur de bœuf Œ",
                                                     QByteArray("C\x9cur de b\x9cuf \x8c")},
                                           CasCp1252{"Euro", "5 €", QByteArray("5 \x80")},
                                           CasCp1252{"Tirets", "Castel – 65cl — N°2",
                                                     QByteArray("Castel \x96 65cl \x97 N\xb0"
                                                                "2")},
                                           CasCp1252{"PointsDeSuspension", "Vin…", QByteArray("Vin\x85")},
                                           CasCp1252{"Guillemets", "“Spécial” ‘x‚ „",
                                                     QByteArray("\x93Sp\xe9"
                                                                "cial\x94 \x91x\x82 \x84")},
                                           CasCp1252{"Latin1", "ÀÿËÏÜÖ«", QByteArray("\xc0\xff\xcb\xcf\xdc\xd6\xab")},
                                           CasCp1252{"Divers", "Š™‰ŸžŽ", QByteArray("\x8a\x99\x89\x9f\x9e\x8e")}),
                         [](const auto& i) { return std::string(i.param.nom); });

// A character the table lacks prints as one "?" (a whole code point, beyond U+FFFF too), in a text as
// in a column whose width it keeps: a name never stops the ticket.
struct CasNonImprimable {
    const char* nom;
    QString texte;
    QByteArray octets;
};
class HorsCp1252 : public ::testing::TestWithParam<CasNonImprimable> {};
TEST_P(HorsCp1252, SImprimeEnPointDInterrogation) {
    EXPECT_EQ(escpos::GenerateurEscPos::encoder(GetParam().texte), GetParam().octets);
    escpos::GenerateurEscPos g(32), attendu(32);
    g.texte(GetParam().texte);
    g.ligneColonnes({{GetParam().texte, 6}, {QStringLiteral("2"), 6, escpos::Alignement::droite}});
    // The expected bytes hold only ASCII, so they can be fed back as the text that should print.
    const QString imprime = QString::fromLatin1(GetParam().octets);
    attendu.texte(imprime);
    attendu.ligneColonnes({{imprime, 6}, {QStringLiteral("2"), 6, escpos::Alignement::droite}});
    EXPECT_EQ(g.octets().toHex(' '), attendu.octets().toHex(' '));
}
// The emoji is two UTF-16 units but one code point, so it gives a single "?", and the five
// Cyrillic letters give five. U+0081 has no character in CP1252. A control next to such characters
// still gives a space, not a "?".
INSTANTIATE_TEST_SUITE_P(Caracteres, HorsCp1252,
                         ::testing::Values(CasNonImprimable{"Emoji", QStringLiteral("Pression 🍺"), "Pression ?"},
                                           CasNonImprimable{"EmojiSeul", QStringLiteral("🍺"), "?"},
                                           CasNonImprimable{"TrouDeLaTable", QStringLiteral("a\u0081b"), "a?b"},
                                           CasNonImprimable{"Cyrillique", QStringLiteral("Водка"), "?????"},
                                           CasNonImprimable{"AvecUnControle", QStringLiteral("🍺\x1b🍺"), "? ?"}),
                         [](const auto& i) { return std::string(i.param.nom); });

// --- receipts -----------------------------------------------------------------------------------

enum class Variante { remise, credit, lot, cp1252 };

struct CasRecu {
    const char* nom;
    const char* format;
    const char* taille;
    bool coupe;
    Variante variante;
};

// Each case changes a plain sale and sets the totals by hand, so lines, total, payments and change
// have to be kept consistent when one of them is edited.
RecuVenteData recuPour(Variante v) {
    RecuVenteData r = venteSimple();
    switch (v) {
        case Variante::remise:  // 1 000 off 10 000
            r.lignes = {ligne(QStringLiteral("Castel 65cl"), 20, 500)};
            r.totalRegler = Montant::unites(9000);
            r.remise = Montant::unites(1000);
            r.montantPaye = Montant::unites(10000);
            r.montantRendu = Montant::unites(1000);
            // Cash net of the change: 10 000 given less 1 000 returned.
            r.especes = Montant::unites(9000);
            break;
        case Variante::credit:  // 10 000 with 3 000 paid
            r.modePaiement = QStringLiteral("credit");
            r.lignes = {ligne(QStringLiteral("Castel 65cl"), 20, 500)};
            r.totalRegler = Montant::unites(10000);
            r.montantPaye = Montant::unites(3000);
            r.especes = Montant::unites(3000);
            r.clientStandard = false;
            r.clientNom = QStringLiteral("Kouassi Yao");
            r.clientTel = QStringLiteral("07 11 22 33");
            break;
        case Variante::lot:  // 2 crates of 24 at 500
            // 48 units at 500 in lots of 24 print as 2 at 12 000, for 24 000. Mobile and card
            // cover exactly that, and the remaining 1 000 of the 25 000 paid goes to the
            // customer's account, so no change is given.
            r.lignes = {ligne(QStringLiteral("Flag"), 48, 500, true, 24)};
            r.totalRegler = Montant::unites(24000);
            r.montantPaye = Montant::unites(25000);
            r.montantRendu = Montant();
            r.versCompte = Montant::unites(1000);
            r.mobile = Montant::unites(20000);
            r.carte = Montant::unites(4000);
            r.especes = Montant();
            break;
        case Variante::cp1252:  // names with the characters CP1252 holds beyond Latin-1
            r.lignes = {ligne(QStringLiteral("Cœur de bœuf"), 1, 4500), ligne(QStringLiteral("Castel – 65cl"), 2, 700),
                        ligne(QStringLiteral("Vin… “Réserve”"), 1, 6000)};
            r.clientNom = QStringLiteral("Maquis l’Œil — chez Zoé");
            // 4 500 + 2 × 700 + 6 000.
            r.totalRegler = Montant::unites(11900);
            r.montantPaye = Montant::unites(11900);
            r.especes = Montant::unites(11900);
            r.config.nom = QStringLiteral("Cave « Le Bœuf »");
            r.config.adresse = QStringLiteral("Rue 12 – Cocody…");
            break;
    }
    return r;
}

class RecuEscPos : public ::testing::TestWithParam<CasRecu> {
protected:
    // The footer is left at its default, "Merci de votre visite", which the test looks for at the
    // end.
    TicketPrinterConfig config() const {
        return {.formatPapier = QString::fromLatin1(GetParam().format),
                .coupureAuto = GetParam().coupe,
                .tailleTicketEscPos = QString::fromLatin1(GetParam().taille)};
    }
    // Characters per row at normal width; double width halves it.
    int largeur() const { return QByteArray(GetParam().format) == "58" ? 32 : 48; }
    bool grand() const { return QByteArray(GetParam().taille) == "grande"; }
};

// One body serves each mix of paper, size, cut and sale: first the parts common to these receipts,
// from top to bottom, then the lines proper to the variant, then the end of the paper.
TEST_P(RecuEscPos, SeRelitLigneParLigne) {
    const QByteArray o = ticketsescpos::construireVente(recuPour(GetParam().variante), config());
    const Ticket t = decoder(o);
    ASSERT_TRUE(t.erreur.isEmpty()) << t.erreur.toStdString();
    SCOPED_TRACE(::testing::PrintToString(t));
    // The reset has to come first, as it would undo a code table selected before it; text then
    // goes out under CP1252, page 16 for the printer.
    EXPECT_TRUE(o.startsWith(escpos::octets::reset + escpos::octets::tableCp1252));
    EXPECT_EQ(t.resets, 1);
    EXPECT_EQ(t.tableCodes, 16);

    // Nothing runs over the paper.
    for (const auto& l : t.lignes) EXPECT_LE(l.largeurImprimee(), largeur()) << l.texte().toStdString();

    // Header: the shop in capitals, heading style, then the address and three contacts at most.
    ASSERT_GE(t.lignes.size(), 4);
    EXPECT_EQ(t.lignes[0].texte(), u"CAVE DU PLATEAU");
    EXPECT_EQ(t.lignes[0].alignement, Alignement::centre);
    EXPECT_TRUE(t.lignes[0].gras());
    // The shop name is large at both body sizes, while the title below follows the configured one.
    EXPECT_EQ(t.lignes[0].taille(), testescpos::grande);
    EXPECT_EQ(t.lignes[1].texte(), u"Rue des Ecoles");
    // contient() reads across rows, so this holds however the contacts are folded. With the title
    // right after the third number, it also shows that no fourth contact is printed.
    EXPECT_TRUE(t.contient(QStringLiteral("Rue des Ecoles 27 20 30 40 - 07 01 02 03 - 05 04 05 06 RECU DE VENTE")));
    const auto* titre = t.chercher(QStringLiteral("RECU DE VENTE"));
    ASSERT_TRUE(titre);
    EXPECT_TRUE(titre->gras());
    EXPECT_EQ(titre->taille(), grand() ? testescpos::grande : testescpos::normale);

    // The rules run across the paper.
    EXPECT_TRUE(t.textes().contains(QString(largeur(), u'-')));

    // Number at left and date at right on one row; a double-width number goes on in its column.
    const qsizetype n = t.indice(QStringLiteral("Recu N."));
    ASSERT_GE(n, 0);
    EXPECT_TRUE(t.lignes[n].texte().trimmed().endsWith(u"07/03/2026 09:05"));
    // The left column is gathered row by row until the client line, because a folded number
    // continues under itself while the date stands in the other column. value(0) gives an empty
    // segment on a row that has none.
    QString numero;
    for (qsizetype i = n; i < t.lignes.size() && !t.lignes[i].texte().startsWith(u"Client"); ++i)
        numero += u' ' + t.lignes[i].segments.value(0).texte;
    EXPECT_TRUE(numero.simplified().startsWith(u"Recu N. : 1042")) << numero.toStdString();

    // Column heads in bold, normal width whatever the body size.
    const auto* tetes = t.chercher(QStringLiteral("Designation"));
    ASSERT_TRUE(tetes);
    EXPECT_TRUE(tetes->gras());
    // In large size the heads grow in height only: at double width the titles would need twice the
    // row.
    EXPECT_EQ(tetes->taille().largeur, 1);
    EXPECT_EQ(tetes->taille().hauteur, grand() ? 2 : 1);
    EXPECT_EQ(tetes->texte().size(), largeur());
    EXPECT_TRUE(tetes->texte().trimmed().endsWith(u"Montant"));

    const auto* net = t.chercher(QStringLiteral("Net a payer : "));
    ASSERT_TRUE(net);
    EXPECT_EQ(net->alignement, Alignement::droite);
    EXPECT_TRUE(net->gras());
    EXPECT_EQ(net->taille(), testescpos::hauteDouble);

    switch (GetParam().variante) {
        case Variante::remise: {
            // 9 000 to pay plus the 1 000 taken off; the rate is 1 000 / 10 000.
            EXPECT_TRUE(t.contient(QStringLiteral("Total produits : 10 000 FCFA")));
            EXPECT_TRUE(t.contient(QStringLiteral("Remise (10%) : -1 000 FCFA")));
            EXPECT_EQ(net->texte(), u"Net a payer : 9 000 FCFA");
            EXPECT_TRUE(t.contient(QStringLiteral("Regle par : Especes 9 000")));
            EXPECT_TRUE(t.contient(QStringLiteral("Rendu : 1 000 FCFA")));
            break;
        }
        case Variante::credit: {
            EXPECT_FALSE(t.chercher(QStringLiteral("Remise")));
            EXPECT_TRUE(t.contient(QStringLiteral("Contact : 07 11 22 33")));
            EXPECT_TRUE(t.contient(QStringLiteral("Avance payee : 3 000 FCFA")));
            EXPECT_TRUE(t.contient(QStringLiteral("Reste a payer : 7 000 FCFA")));
            // Found by its first words alone, since the full line may be folded in large size.
            const auto* reste = t.chercher(QStringLiteral("Reste a"));
            ASSERT_TRUE(reste);
            EXPECT_TRUE(reste->gras());
            EXPECT_FALSE(t.chercher(QStringLiteral("Rendu")));
            break;
        }
        case Variante::lot: {
            const auto* article = t.chercher(QStringLiteral("Flag (lot 24)"));
            ASSERT_TRUE(article);
            EXPECT_FALSE(article->gras());
            // The space inside an amount splits it too, so 12 000 and 24 000 make two fields each:
            // the last five fields are quantity, price and amount. The start is left out because
            // the name may be folded.
            const QStringList champs = article->texte().simplified().split(u' ');
            EXPECT_EQ(champs.mid(champs.size() - 5),
                      (QStringList{QStringLiteral("2"), QStringLiteral("12"), QStringLiteral("000"),
                                   QStringLiteral("24"), QStringLiteral("000")}));
            EXPECT_TRUE(t.contient(QStringLiteral("Regle par : Mobile 20 000 + Carte 4 000")));
            // Comes from versCompte: 25 000 paid for 24 000.
            EXPECT_TRUE(t.contient(QStringLiteral("Avoir : 1 000 FCFA")));
            break;
        }
        // casRecus() does not produce this variant; the stored reference file covers it.
        case Variante::cp1252:
            break;
    }
    EXPECT_TRUE(t.contient(QStringLiteral("Merci de votre visite")));
    // At double width on 58 mm a row holds 16 characters, fewer than the 21 of the footer.
    // Searching for its beginning here and for its last word below works whether it is folded or
    // not.
    const auto* pied = t.chercher(QStringLiteral("Merci de votre"));
    ASSERT_TRUE(pied);
    EXPECT_EQ(pied->alignement, Alignement::centre);

    // The end: 3 lines of feed, then 5 more and the cut when asked.
    EXPECT_EQ(t.coupes, GetParam().coupe ? 1 : 0);
    const qsizetype apresPied = t.lignes.size() - 1 - t.indice(QStringLiteral("visite"));
    EXPECT_EQ(apresPied, GetParam().coupe ? 8 : 3);
    if (GetParam().coupe) {
        EXPECT_TRUE(o.endsWith(escpos::octets::coupe));
    }
}

std::vector<CasRecu> casRecus() {
    std::vector<CasRecu> r;
    // Indexed by the value of Variante, so the order here has to follow the enum; cp1252 has no
    // name in it.
    static const char* noms[] = {"Remise", "Credit", "Lot"};
    // Static because the cases keep pointers to these characters until the tests run. The reserve
    // matters as much: growing past it would move the strings and could leave earlier c_str()
    // pointers dangling, so it has to be at least the number of cases, 2 × 2 × 2 × 3 = 24.
    static std::vector<std::string> libelles;
    libelles.reserve(24);
    for (const char* f : {"58", "80"})
        for (const char* taille : {"normal", "grande"})
            for (bool coupe : {true, false})
                for (Variante v : {Variante::remise, Variante::credit, Variante::lot}) {
                    libelles.push_back(std::string("P") + f + "_" +
                                       (QByteArray(taille) == "grande" ? "Grand" : "Normal") +
                                       (coupe ? "_Coupe_" : "_SansCoupe_") + noms[int(v)]);
                    r.push_back({libelles.back().c_str(), f, taille, coupe, v});
                }
    return r;
}

INSTANTIATE_TEST_SUITE_P(Recus, RecuEscPos, ::testing::ValuesIn(casRecus()),
                         [](const auto& i) { return std::string(i.param.nom); });

// The rate is taken on what is due plus the discount, 1 000 / 6 000 = 16.7 %, not on the lines,
// which still add up to 10 000. A whole rate, as in the 10% above, shows no decimal.
TEST(RecuEscPosCas, PourcentageAUneDecimaleEtResteNulQuandLAvanceDepasse) {
    RecuVenteData r = recuPour(Variante::remise);
    r.totalRegler = Montant::unites(5000);
    r.remise = Montant::unites(1000);
    EXPECT_TRUE(decoder(ticketsescpos::construireVente(r, {})).chercher(QStringLiteral("Remise (16.7%) : -1 000")));

    RecuVenteData c = recuPour(Variante::credit);
    // More than the 10 000 due: the remainder stops at 0 and does not go negative.
    c.montantPaye = Montant::unites(12000);
    EXPECT_TRUE(decoder(ticketsescpos::construireVente(c, {})).chercher(QStringLiteral("Reste a payer : 0 FCFA")));
}

TEST(RecuEscPosCas, SansPaiementNiCaissierDesTirets) {
    RecuVenteData r = venteSimple();
    // With the cash at zero no payment is left to list, so a dash stands in its place.
    r.especes = Montant();
    // Without a login the cashier's full name is printed, folded to ASCII; once that is cleared
    // too, a dash.
    r.caissierLogin.clear();
    Ticket t = decoder(ticketsescpos::construireVente(r, {}));
    EXPECT_TRUE(t.chercher(QStringLiteral("Regle par : -")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Caissier : Awa Kone")));
    r.caissier.clear();
    t = decoder(ticketsescpos::construireVente(r, {}));
    const auto* l = t.chercher(QStringLiteral("Caissier : "));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->texte(), u"Caissier : -");
}

TEST(RecuEscPosCas, UnProduitAuNomHorsDeLaTableDuTicketSImprimeAvecUnPointDInterrogation) {
    RecuVenteData r = venteSimple();
    r.lignes = {ligne(QStringLiteral("Pression 🍺"), 1, 200)};
    const Ticket e = decoder(ticketsescpos::construireVente(r, {}));
    EXPECT_TRUE(e.contient(QStringLiteral("Pression ?")));
    // Œ is in the CP1252 table, so this name comes back unchanged from the decoder.
    r.lignes = {ligne(QStringLiteral("Œufs durs"), 1, 200)};
    const Ticket t = decoder(ticketsescpos::construireVente(r, {}));
    EXPECT_TRUE(t.contient(QStringLiteral("Œufs durs")));
}

// The comparison is exact, capitals included: "Grande" prints in normal size. In the same way the
// unknown paper width "57" gets the 48-character layout.
TEST(RecuEscPosCas, LaTailleNEstGrandeQuePourLaValeurExacte) {
    const Ticket t =
        decoder(ticketsescpos::construireVente(venteSimple(), {.tailleTicketEscPos = QStringLiteral("Grande")}));
    EXPECT_EQ(t.chercher(QStringLiteral("RECU DE VENTE"))->taille(), testescpos::normale);
    const Ticket t58 = decoder(ticketsescpos::construireVente(venteSimple(), {.formatPapier = QStringLiteral("57")}));
    EXPECT_EQ(t58.chercher(QStringLiteral("Designation"))->texte().size(), 48);
}

// --- golden bytes -------------------------------------------------------------------------------

struct CasOr {
    const char* fichier;
    TicketPrinterConfig config;
    Variante variante;
};

class OctetsDeReference : public ::testing::TestWithParam<CasOr> {};

// A mismatch adds the decoded ticket to the message. When the variable is set, the file is
// overwritten first and the comparison then runs on what was just written, so a run in that mode
// proves nothing about the bytes; the changed files have to be looked at.
void comparerAuFichier(const QByteArray& o, const char* fichier) {
    const QString chemin = testsupport::dossierDonnees() + QStringLiteral("/escpos/") + QLatin1String(fichier);
    if (qEnvironmentVariableIsSet("TOLVANE_REECRIRE_REFERENCES")) {
        // The inner block closes the file, and so flushes it, before it is opened again for
        // reading.
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(o);
    }
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
    EXPECT_EQ(f.readAll(), o) << ::testing::PrintToString(decoder(o));
}

TEST_P(OctetsDeReference, IdentiquesAuFichier) {
    comparerAuFichier(ticketsescpos::construireVente(recuPour(GetParam().variante), GetParam().config),
                      GetParam().fichier);
}

// The walk-in's change credit note names its sale with an em dash.
TEST(OctetsDeReferenceAvoir, LAvoirDeMonnaieIdentiqueAuFichier) {
    Avoir a;
    a.id = 7;
    a.clientNom = QStringLiteral("Client de passage");
    a.montant = Montant::unites(500);
    a.createdAt = moment();
    a.agentNom = QStringLiteral("Awa Koné");
    // The dash is not folded to ASCII: the generator sends it as byte 97 of CP1252.
    a.motif = QStringLiteral("Trop perçu — vente N°12");
    comparerAuFichier(ticketsescpos::construireAvoir(a, boutique(), {.formatPapier = QStringLiteral("58")}),
                      "avoir_58_trop_percu.bin");
}

INSTANTIATE_TEST_SUITE_P(
    Fichiers, OctetsDeReference,
    ::testing::Values(CasOr{"recu_80_normal_remise.bin", {}, Variante::remise},
                      CasOr{"recu_58_grande_lot_sans_coupe.bin",
                            {.formatPapier = QStringLiteral("58"),
                             .coupureAuto = false,
                             .tailleTicketEscPos = QStringLiteral("grande")},
                            Variante::lot},
                      CasOr{"recu_58_normal_credit.bin", {.formatPapier = QStringLiteral("58")}, Variante::credit},
                      CasOr{"recu_80_cp1252.bin", {}, Variante::cp1252}),
    [](const auto& i) {
        // Test names cannot hold a dot, and underscores are best kept out of them:
        // "recu_80_cp1252.bin" becomes "recu80cp1252".
        std::string n = i.param.fichier;
        n = n.substr(0, n.find('.'));
        std::erase(n, '_');
        return n;
    });

// --- order slip, credit note, return, closing, test ---------------------------------------------

BonCommandeVenteData bon() {
    BonCommandeVenteData b;
    b.id = 57;
    b.clientNom = QStringLiteral("Client de passage");
    b.createdAt = moment();
    // 2 lots at 24 × 500 = 12 000, then 3 × 400 = 1 200: 25 200 in all.
    b.lignes = {ligne(QStringLiteral("Flag"), 48, 500, true, 24), ligne(QStringLiteral("Coca 33cl"), 3, 400)};
    b.config = boutique();
    return b;
}

TEST(BonCommandeEscPos, NumeroLignesTotalEtAttente) {
    const Ticket t = decoder(ticketsescpos::construireBonCommandeVente(bon(), {}));
    ASSERT_TRUE(t.erreur.isEmpty());
    SCOPED_TRACE(::testing::PrintToString(t));
    EXPECT_TRUE(t.chercher(QStringLiteral("BON DE COMMANDE")));
    EXPECT_TRUE(t.chercher(QStringLiteral("N. : F57")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Vendeur : -")));
    const auto* flag = t.chercher(QStringLiteral("Flag"));
    ASSERT_TRUE(flag);
    // The slip counts in lots like the receipt but does not write "lot" after the name.
    EXPECT_FALSE(flag->texte().contains(u"lot"));
    EXPECT_EQ(flag->texte().simplified(), u"Flag 2 12 000 24 000");
    const auto* total = t.chercher(QStringLiteral("TOTAL : 25 200 FCFA"));
    ASSERT_TRUE(total);
    EXPECT_EQ(total->taille(), testescpos::hauteDouble);
    const auto* attente = t.chercher(QStringLiteral("EN ATTENTE DE PAIEMENT"));
    ASSERT_TRUE(attente);
    EXPECT_TRUE(attente->gras());
    // A feed, the footer, then the end of the ticket.
    const qsizetype i = t.indice(QStringLiteral("EN ATTENTE DE PAIEMENT"));
    EXPECT_TRUE(t.lignes[i + 1].texte().isEmpty());
    EXPECT_EQ(t.lignes[i + 2].texte(), u"Merci de votre visite");
}

// Without a footer the closing feeds follow the waiting notice directly, and a slip with no lines
// still prints its total row.
TEST(BonCommandeEscPos, SansPiedFinitParLAttenteEtSansLignesTotalZero) {
    BonCommandeVenteData b = bon();
    b.lignes.clear();
    const Ticket t = decoder(ticketsescpos::construireBonCommandeVente(b, {.piedTicket = QString()}));
    EXPECT_TRUE(t.chercher(QStringLiteral("TOTAL : 0 FCFA")));
    const qsizetype i = t.indice(QStringLiteral("EN ATTENTE DE PAIEMENT"));
    EXPECT_EQ(t.lignes.size() - 1 - i, 8);  // 3 + 5 feeds, then the cut
    EXPECT_TRUE(t.coupeEnDernier);
}

TEST(AvoirEscPos, NumeroExpirationEtMontant) {
    Avoir a;
    a.id = 42;
    a.clientNom = QStringLiteral("Adjoua Bénié");
    a.montant = Montant::unites(1500);
    a.createdAt = moment();
    a.agentNom = QStringLiteral("Awa Koné");
    Ticket t = decoder(ticketsescpos::construireAvoir(a, boutique(), {}));
    SCOPED_TRACE(::testing::PrintToString(t));
    // No stored number: it is made from the id, padded to six digits.
    EXPECT_TRUE(t.chercher(QStringLiteral("N. Ticket : AV-000042")));
    EXPECT_FALSE(t.chercher(QStringLiteral("Valable")));
    EXPECT_FALSE(t.chercher(QStringLiteral("Motif")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Client : Adjoua Benie")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Caissier : Awa Kone")));
    const auto* m = t.chercher(QStringLiteral("Montant avoir : 1 500 FCFA"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->alignement, Alignement::gauche);
    EXPECT_TRUE(t.chercher(QStringLiteral("TICKET D'AVOIR"))->gras());
    EXPECT_EQ(t.chercher(QStringLiteral("TICKET D'AVOIR"))->taille(), testescpos::normale);

    a.motif = QStringLiteral("Trop perçu — vente N°12");
    t = decoder(ticketsescpos::construireAvoir(a, boutique(), {}));
    // Only the listed letters are folded: ç becomes c, while the dash and the degree sign stay.
    EXPECT_TRUE(t.chercher(QStringLiteral("Motif : Trop percu — vente N°12")));

    a.motif.clear();
    // A stored number is printed as it is and wins over the one made from the id.
    a.numeroTicketStocke = QStringLiteral("AV-IMP-7");
    a.dateExpiration = QDateTime(QDate(2031, 3, 5), QTime(0, 0));
    a.motif = QStringLiteral("Casier abîmé");
    t = decoder(ticketsescpos::construireAvoir(a, boutique(), {}));
    EXPECT_TRUE(t.chercher(QStringLiteral("N. Ticket : AV-IMP-7")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Valable jusqu'au 05/03/2031")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Motif : Casier abime")));
}

TEST(RetourEscPos, ModeMotifEtServeur) {
    RetourTicketData r;
    r.id = 9;
    r.clientNom = QStringLiteral("Standard");
    r.createdAt = moment();
    // 2 × 600 = 1 200 and 1.5 × 3 000 = 4 500 make the 5 700 to refund.
    r.lignes = {{produit(QStringLiteral("Castel")), Quantite::entiere(2), Montant::unites(600)},
                {produit(QStringLiteral("Vin rouge")), Quantite::milliemes(1500), Montant::unites(3000)}};
    r.config = boutique();
    r.modeRemboursement = QStringLiteral("compte");
    // Notes of spaces only and an empty server name count as absent, so neither label is printed.
    r.notes = QStringLiteral("   ");
    r.serveurNom = QStringLiteral("");
    Ticket t = decoder(ticketsescpos::construireRetour(r, {}));
    SCOPED_TRACE(::testing::PrintToString(t));
    EXPECT_TRUE(t.chercher(QStringLiteral("N. : RET-9")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Caissier : -")));
    EXPECT_FALSE(t.chercher(QStringLiteral("Serveur")));
    // The fractional quantity has a dot and two decimals here, 1.50, where the consignation PDF
    // writes 1,5.
    EXPECT_EQ(t.chercher(QStringLiteral("Vin rouge"))->texte().simplified(), u"Vin rouge 1.50 3 000 4 500");
    EXPECT_TRUE(t.chercher(QStringLiteral("TOTAL A REMBOURSER : 5 700 FCFA")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Mode : Credit compte")));
    EXPECT_FALSE(t.chercher(QStringLiteral("Motif")));
    // With a footer: a rule, not a feed, before it.
    const qsizetype i = t.indice(QStringLiteral("Merci de votre visite"));
    EXPECT_EQ(t.lignes[i - 1].texte(), QString(48, u'-'));

    r.modeRemboursement = QStringLiteral("especes");
    // Trimmed at both ends before printing, then folded.
    r.notes = QStringLiteral("  Périmé  ");
    r.serveurNom = QStringLiteral("Koffi");
    t = decoder(ticketsescpos::construireRetour(r, {}));
    EXPECT_TRUE(t.chercher(QStringLiteral("Mode : Especes")));
    EXPECT_EQ(t.chercher(QStringLiteral("Motif : "))->texte(), u"Motif : Perime");
    EXPECT_TRUE(t.chercher(QStringLiteral("Serveur : Koffi")));
}

// Figures are printed as the record gives them, without recomputing: the grand total stays at 0
// although 145 000 was counted in cash, because nothing here sets it.
TEST(ArretCaisseEscPos, TotauxEcartsEtLignesAbsentes) {
    ArretCaisseTicketData a;
    a.dateArret = moment();
    a.periodeDebut = QDateTime(QDate(2026, 3, 6), QTime(8, 0));
    a.periodeFin = moment();
    a.nbTransactions = 31;
    a.agentNom = QStringLiteral("Awa");
    a.sysEspeces = Montant::unites(150000);
    a.netEspeces = Montant::unites(1200000);
    a.cntEspeces = Montant::unites(145000);
    a.ecartEspeces = Montant::unites(-5000);
    // A gap of zero prints as (+0): the plus sign goes in front of zero as well as gains, and a
    // loss shows its minus.
    a.ecartMobile = Montant();
    a.ecartCarte = Montant::unites(-500000);
    a.ecartGlobal = Montant::unites(250);
    Ticket t = decoder(ticketsescpos::construireArretCaisse(a, boutique(), {}));
    SCOPED_TRACE(::testing::PrintToString(t));
    EXPECT_TRUE(t.chercher(QStringLiteral("Periode : 06/03/2026 08:00 -> 07/03/2026 09:05")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Nb transactions : 31")));
    // Sales and deposits not given leave no row at all, unlike the counted amounts at zero, which
    // are printed.
    EXPECT_FALSE(t.chercher(QStringLiteral("Ventes (tous moyens)")));
    EXPECT_FALSE(t.chercher(QStringLiteral("Versements (tous moyens)")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Especes brutes : 150 000")));
    EXPECT_EQ(t.chercher(QStringLiteral("NET ESPECES"))->texte(), u"NET ESPECES : 1 200 000 FCFA");
    EXPECT_EQ(t.chercher(QStringLiteral("Especes comptees"))->texte(), u"Especes comptees : 145 000 (-5 000)");
    EXPECT_EQ(t.chercher(QStringLiteral("Mobile compte"))->texte(), u"Mobile compte : 0 (+0)");
    EXPECT_EQ(t.chercher(QStringLiteral("Carte comptee"))->texte(), u"Carte comptee : 0 (-500 000)");
    EXPECT_TRUE(t.chercher(QStringLiteral("TOTAL (Esp+Mob+Carte) : 0 (+250)"))->gras());
    EXPECT_FALSE(t.chercher(QStringLiteral("Notes")));

    a.totalVentes = Montant::unites(300000);
    a.totalVersements = Montant::unites(20000);
    a.notes = QStringLiteral("Fond de caisse laissé");
    t = decoder(ticketsescpos::construireArretCaisse(a, boutique(), {}));
    EXPECT_TRUE(t.chercher(QStringLiteral("Ventes (tous moyens) : 300 000")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Versements (tous moyens) : 20 000")));
    EXPECT_TRUE(t.chercher(QStringLiteral("Notes : Fond de caisse laisse")));
}

// The test ticket does not apply the configured size to its body: the shop name is large as a
// heading, and the date, the message and the footer stay normal.
TEST(TestEscPos, ResteEnTailleNormaleMemeEnGrand) {
    const Ticket t = decoder(ticketsescpos::construireTest(QStringLiteral("Cave du Plateau"),
                                                           {.tailleTicketEscPos = QStringLiteral("grande")}, moment()));
    SCOPED_TRACE(::testing::PrintToString(t));
    EXPECT_EQ(t.lignes[0].texte(), u"Cave du Plateau");
    EXPECT_EQ(t.lignes[0].taille(), testescpos::grande);
    EXPECT_EQ(t.lignes[1].texte(), u"07/03/2026  09:05");
    EXPECT_EQ(t.lignes[1].taille(), testescpos::normale);
    EXPECT_TRUE(t.chercher(QStringLiteral("TEST IMPRESSION"))->gras());
    const auto* ok = t.chercher(QStringLiteral("Imprimante operationnelle"));
    EXPECT_EQ(ok->taille(), testescpos::normale);
    EXPECT_FALSE(ok->gras());
    EXPECT_EQ(t.chercher(QStringLiteral("Merci de votre visite"))->taille(), testescpos::normale);
}

}  // namespace

// Every kind of roll ticket renders its own ticket on both roads: its title in the ESC/POS bytes
// as the printer decodes them and in the roll PDF read back, so no kind is sent another's builder.

#include "fixtures_tickets.h"
#include "pdf/outils/lecture_pdf.h"
#include "services/impression/document_ticket.h"
#include "support/decodeur_escpos.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testtickets;

namespace {

// One row for each kind of ticket. The ticket is held as a function, so it is built inside the
// running test and not while the rows are listed. The two roads have separate titles because their
// wording or accents can differ: the sale reads "RECU DE VENTE" in ESC/POS and "TICKET DE CAISSE"
// in the PDF.
struct CasGenre {
    const char* nom;
    std::function<DocumentTicket()> ticket;
    const char* titreEscPos;
    const char* titrePdf;
    // When another kind's title holds this one's: a word of that longer title, which must be absent.
    const char* autreTitre = nullptr;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of dumping the struct's bytes.
void PrintTo(const CasGenre& c, std::ostream* os) { *os << c.nom; }

class GenreDeTicket : public ::testing::TestWithParam<CasGenre> {};

TEST_P(GenreDeTicket, RendSonTitreEnEscPosEtEnPdf) {
    const CasGenre& k = GetParam();
    // Just the paper format is set; the other settings keep their defaults.
    const TicketPrinterConfig c{.formatPapier = QStringLiteral("80")};
    const DocumentTicket ticket = k.ticket();
    // Both renderings come from the same DocumentTicket and the same settings, so a mismatch on
    // one road alone points to that road's builder.
    const testescpos::Ticket escpos = testescpos::decoder(ticket.escpos(c));
    EXPECT_TRUE(escpos.chercher(QString::fromUtf8(k.titreEscPos))) << escpos.textes().join(u'\n').toStdString();
    const testpdf::LecturePdf pdf(ticket.pdf(c));
    EXPECT_TRUE(pdf.texte().contains(QString::fromUtf8(k.titrePdf))) << pdf.texte().toStdString();
    // Needed because a search for "TICKET D'ECHANGE" also succeeds on "TICKET D'ECHANGE PRODUIT".
    // The drinks exchange therefore also requires that "PRODUIT" be absent from both outputs.
    if (k.autreTitre) {
        EXPECT_FALSE(escpos.chercher(QString::fromUtf8(k.autreTitre)));
        EXPECT_FALSE(pdf.texte().contains(QString::fromUtf8(k.autreTitre)));
    }
}

Avoir avoir() {
    Avoir a;
    a.id = 3;
    a.montant = Montant::unites(500);
    a.createdAt = moment();
    return a;
}

// The last lambda makes nom the end of the test's name, so a new row needs a nom that is unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Genres, GenreDeTicket,
    ::testing::Values(
        CasGenre{"Recu", [] { return DocumentTicket(venteSimple()); }, "RECU DE VENTE", "TICKET DE CAISSE"},
        CasGenre{"BonDeCommande", [] { return DocumentTicket(BonCommandeVenteData{.id = 8, .config = boutique()}); },
                 "BON DE COMMANDE", "BON DE COMMANDE"},
        CasGenre{"Avoir", [] { return DocumentTicket(avoir(), boutique()); }, "TICKET D'AVOIR", "TICKET D'AVOIR"},
        CasGenre{"Retour",
                 [] { return DocumentTicket(RetourTicketData{.id = 4, .createdAt = moment(), .config = boutique()}); },
                 "TICKET DE RETOUR", "TICKET DE RETOUR"},
        CasGenre{"EchangeProduit",
                 [] {
                     // The id sits in the nested echange record, hence the assignments one by one.
                     // This record carries its own shop, whereas several of the kinds below
                     // receive boutique() as a second argument.
                     EchangeTicketData e;
                     e.echange.id = 5;
                     e.date = moment();
                     e.config = boutique();
                     return DocumentTicket(e);
                 },
                 "TICKET D'ECHANGE PRODUIT", "TICKET D'ÉCHANGE PRODUIT"},
        CasGenre{"ArretDeCaisse",
                 [] {
                     ArretCaisseTicketData a;
                     a.dateArret = moment();
                     return DocumentTicket(a, boutique());
                 },
                 "ARRET DE CAISSE", "ARRÊT DE CAISSE"},
        CasGenre{"Consignation",
                 [] {
                     AvoirBoissonConsignation c;
                     c.id = 6;
                     c.createdAt = moment();
                     return DocumentTicket(c, boutique());
                 },
                 "TICKET DE CONSIGNATION", "TICKET DE CONSIGNATION"},
        CasGenre{"Deconsignation",
                 [] {
                     DeconsignationReimpression d;
                     d.date = moment();
                     return DocumentTicket(d, boutique());
                 },
                 "TICKET DE DECONSIGNATION", "TICKET DE DÉCONSIGNATION"},
        CasGenre{"EchangeBoisson",
                 [] {
                     EchangeBoissonReimpression e;
                     e.date = moment();
                     return DocumentTicket(e, boutique());
                 },
                 "TICKET D'ECHANGE", "TICKET D'ÉCHANGE", "PRODUIT"},
        CasGenre{"TestImprimante", [] { return DocumentTicket::test(QStringLiteral("Le Maquis"), moment()); },
                 "TEST IMPRESSION", "TEST IMPRESSION"}),
    [](const auto& i) { return std::string(i.param.nom); });

}  // namespace

// Defective withdrawals (one product, or a document of several lines), their cancellation, and the
// manual correction reserved to the super administrator.

#include "platform/journal.h"
#include "session_de_test.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace stocktest;

// Takes defective goods out of the shop or the warehouse, cancels such a withdrawal, and corrects
// a stock by hand, checking the product's quantities and the movement rows together. A
// single-product withdrawal goes through `saveMouvement`; a document goes through
// `validerRetraitDefectueux`, whose id is then needed for the cancellation. `par` and `sous`
// choose who acts, which decides the author recorded and whether the operation is allowed. Refused
// operations must leave both the quantities and the movement table as they were.
class Defectueux : public StockTest {};

TEST_F(Defectueux, RetraitDUnProduitJusquAuStockExact) {
    const qint64 p = creerProduit({.stock = "5"});
    journal::Capture capture;
    // One more than the 5 in stock. The successful withdrawal further down takes exactly 5, so the
    // two calls pin the limit from both sides.
    EXPECT_THROW(service.saveMouvement(QStringLiteral("Cassé"), p, qte(6)), ErreurMetier);
    EXPECT_TRUE(capture.contient(QStringLiteral("saveMouvement error: Stock insuffisant pour ce retrait.")));
    EXPECT_THROW(service.saveMouvement(QStringLiteral("Cassé"), p, qte(-1)), ErreurMetier);
    EXPECT_EQ(stock(p), qte(5));
    EXPECT_EQ(compter("mouvements_stock"), 0);

    // The return value is the stock left: 5 - 5 = 0.
    EXPECT_EQ(par(4).saveMouvement(QStringLiteral("Périmé"), p, qte(5)), qte(0));
    EXPECT_EQ(stock(p), qte(0));
    // CONCAT_WS skips NULL, so IFNULL turns it into a visible "-". A single-product withdrawal
    // leaves both the stock side and the document id NULL.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', type_mouvement, quantite, stock_avant, stock_apres, motif, created_by, "
                     "agent_nom_cache, IFNULL(origine_stock, '-'), IFNULL(retrait_id, '-')) FROM mouvements_stock"),
              "defectueux|5.000|5.000|0.000|Périmé|4|Awa Diop|-|-");
    // A zero quantity cannot run short of stock, so this refusal comes from the unknown product.
    EXPECT_THROW(service.saveMouvement(QStringLiteral("Cassé"), p + 50, qte(0)), ErreurMetier);
}

TEST_F(Defectueux, DocumentAvecUneLigneCourteNeStockeRien) {
    const qint64 a = creerProduit({.nom = "A", .stock = "10"});
    const qint64 b = creerProduit({.nom = "B", .stock = "10", .magasin = "5"});
    const qint64 c = creerProduit({.nom = "C", .stock = "1"});
    EXPECT_THROW(service.validerRetraitDefectueux(kJour, {}), ErreurMetier);
    journal::Capture capture;
    // The flag that opens a line is true for the warehouse and false for the shop. The first two
    // lines could be served; the third asks for 3 out of 1 and must take the whole document down
    // with it.
    EXPECT_THROW(service.validerRetraitDefectueux(kJour, {{false, QStringLiteral("Cassé / Abîmé"), a, qte(2)},
                                                          {true, QStringLiteral("Périmé"), b, qte(2)},
                                                          {false, QStringLiteral("Volé"), c, qte(3)}}),
                 ErreurMetier);
    // The journal text identifies the product by its id, not by its name.
    EXPECT_TRUE(capture.contient(QStringLiteral("validerRetraitDefectueux error: Stock insuffisant pour %1.").arg(c)));
    EXPECT_EQ(compter("retraits_defectueux"), 0);
    EXPECT_EQ(compter("mouvements_stock"), 0);
    EXPECT_EQ(stock(a), qte(10));
    EXPECT_EQ(magasin(b), qte(5));
    EXPECT_THROW(service.validerRetraitDefectueux(kJour, {{false, QStringLiteral("X"), a, qte(-2)}}), ErreurMetier);
    EXPECT_EQ(stock(a), qte(10));
}

TEST_F(Defectueux, LigneDuMagasinEtAnnulationDuDocument) {
    const qint64 a = creerProduit({.nom = "A", .stock = "10"});
    const qint64 b = creerProduit({.nom = "B", .stock = "10", .magasin = "5"});
    const qint64 auteur = creerUtilisateur(QStringLiteral("Awa"), QStringLiteral("Diop"));
    // Shop line: 10 - 3 = 7 for `a`. Warehouse line: 5 - 2 = 3 for `b`, whose shop stock stays at
    // 10.
    ASSERT_NO_THROW(par(auteur).validerRetraitDefectueux(
        kJour, {{false, QStringLiteral("Cassé / Abîmé"), a, qte(3)}, {true, QStringLiteral("Périmé"), b, qte(2)}}));
    EXPECT_EQ(stock(a), qte(7));
    EXPECT_EQ(magasin(b), qte(3));
    EXPECT_EQ(stock(b), qte(10));
    const qint64 retrait = valeur("SELECT id FROM retraits_defectueux").toLongLong();
    // The document is dated with the day passed in, at midnight, not with the time of the call.
    EXPECT_EQ(compter("retraits_defectueux", "agent_texte = 'Awa Diop' AND created_at = '2024-06-03 00:00:00'"), 1);
    // On a warehouse withdrawal the before and after columns hold the shop stock, hence 10 twice
    // while the warehouse went from 5 to 3. A manual correction of the warehouse records the
    // warehouse figures instead.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', origine_stock, stock_avant, stock_apres, retrait_id) FROM mouvements_stock "
                     "WHERE boisson_id = :b",
                     {{"b", b}}),
              QStringLiteral("magasin|10.000|10.000|%1").arg(retrait));

    // The movement report names the author through the user row, and the defective-goods view
    // sees the cancellation once it is made.
    const auto ligne = StockMouvement::fromJson(service.getMouvements(QStringLiteral("defectueux")).first());
    EXPECT_EQ(ligne.userNom, "Awa Diop");
    EXPECT_FALSE(ligne.retraitAnnuleAt);

    // Same role as the author but another id, so only authorship separates the two sessions.
    const SessionTest autre(auteur + 1, QStringLiteral("caissier"));
    // This refusal comes back as a message in the result, not as an exception.
    EXPECT_EQ(sous(autre).annulerRetraitDefectueux(retrait).message,
              "Vous ne pouvez annuler que vos propres opérations.");
    const SessionTest lui(auteur, QStringLiteral("caissier"));
    const auto r = sous(lui).annulerRetraitDefectueux(retrait);
    ASSERT_TRUE(r.succes);
    EXPECT_EQ(stock(a), qte(10));
    EXPECT_EQ(magasin(b), qte(5));
    // The cancellation writes one opposite movement per line, with positive quantities, tied to
    // the document by its reference. ORDER BY inside GROUP_CONCAT keeps the order fixed for the
    // text comparison.
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(CONCAT_WS(':', boisson_id, origine_stock, quantite, motif) ORDER BY id) "
                     "FROM mouvements_stock WHERE reference = :r",
                     {{"r", QStringLiteral("ANNUL-DEF-%1").arg(retrait)}}),
              QStringLiteral("%1:boutique:3.000:Annulation retrait défectueux,%2:magasin:2.000:Annulation retrait "
                             "défectueux")
                  .arg(a)
                  .arg(b));
    EXPECT_EQ(compter("retraits_defectueux", "annule_par = :u", {{"u", auteur}}), 1);
    EXPECT_EQ(sous(SessionTest(1, QStringLiteral("admin"))).annulerRetraitDefectueux(retrait).message,
              "Ce retrait est déjà annulé.");
    // A second cancellation must not give the goods back again, which would make 5 + 2 = 7.
    EXPECT_EQ(magasin(b), qte(5));
    EXPECT_EQ(sous(lui).annulerRetraitDefectueux(retrait + 1).message, "Retrait introuvable.");
    EXPECT_TRUE(StockMouvement::fromJson(service.getMouvements(QStringLiteral("defectueux")).first()).retraitAnnuleAt);
}

// One correction: the warehouse stock before as text, the counted stock after, and the gap
// expected in the movement.
struct CasCorrection {
    const char* nom;
    const char* avant;
    double nouvelle;
    double ecart;
};

// GoogleTest finds this function through the type's namespace and prints the case's name in
// reports instead of its raw bytes.
void PrintTo(const CasCorrection& c, std::ostream* os) { *os << c.nom; }

class CorrectionManuelle : public Defectueux, public ::testing::WithParamInterface<CasCorrection> {};

TEST_P(CorrectionManuelle, EcartEnValeurAbsolue) {
    const qint64 p = creerProduit({.stock = "3", .magasin = QString::fromLatin1(GetParam().avant)});
    // The role is written in mixed case here and in lower case in the refusal test; both are
    // accepted.
    const SessionTest super(9, QStringLiteral("Super_Admin"), QStringLiteral("Chef Ndiaye"));
    // The last argument is the new stock itself, not a difference to apply, and it is returned as
    // is.
    EXPECT_EQ(sous(super).corrigerStockManuel(QStringLiteral("magasin"), QStringLiteral("Recomptage"), p,
                                              qte(GetParam().nouvelle)),
              qte(GetParam().nouvelle));
    EXPECT_EQ(magasin(p), qte(GetParam().nouvelle));
    EXPECT_EQ(stock(p), qte(3));
    const DbResultat m = sql("SELECT * FROM mouvements_stock");
    ASSERT_EQ(m.lignes.size(), 1);
    const DbLigne& l = m.lignes.first();
    EXPECT_EQ(l.texte("type_mouvement"), "correction_manuelle");
    // The gap has no sign: 12 to 7 and 7 to 12 both record 5. The direction can be read from the
    // before and after columns.
    EXPECT_EQ(l.quantite("quantite"), qte(GetParam().ecart));
    EXPECT_EQ(l.quantite("stock_avant"), Quantite::lireOuZero(QString::fromLatin1(GetParam().avant)));
    EXPECT_EQ(l.quantite("stock_apres"), qte(GetParam().nouvelle));
    EXPECT_EQ(l.texte("origine_stock"), "magasin");
    EXPECT_EQ(l.texte("agent_nom_cache"), "Chef Ndiaye");
    EXPECT_EQ(l.entier("created_by"), 9);
}

// "identique" has a gap of 0 and must still leave one movement. "fraction" goes from 2.5 to 0.75,
// a gap of 1.75. The lambda turns the names into test names, so they must stay unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Valeurs, CorrectionManuelle,
                         ::testing::Values(CasCorrection{"baisse", "12", 7, 5}, CasCorrection{"hausse", "7", 12, 5},
                                           CasCorrection{"identique", "7", 7, 0},
                                           CasCorrection{"fraction", "2.5", 0.75, 1.75}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Defectueux, CorrectionManuelleRefusee) {
    const qint64 p = creerProduit({.stock = "3"});
    // A cashier without the "Corrections" sub-right.
    EXPECT_THROW(sous(SessionDeTest(1, {1001, 1002}))
                     .corrigerStockManuel(QStringLiteral("boutique"), QStringLiteral("x"), p, qte(10)),
                 DroitRefuseException);
    const SessionTest super(1, QStringLiteral("super_admin"));
    EXPECT_THROW(sous(super).corrigerStockManuel(QStringLiteral("boutique"), QStringLiteral("x"), p, qte(-1)),
                 ErreurMetier);
    EXPECT_THROW(sous(super).corrigerStockManuel(QStringLiteral("boutique"), QStringLiteral("x"), p + 9, qte(1)),
                 ErreurMetier);
    EXPECT_EQ(stock(p), qte(3));
    // An empty table here also guarantees that the query at the end of the test reads the one
    // movement written by the accepted correction.
    EXPECT_EQ(compter("mouvements_stock"), 0);
    // Any side other than the warehouse is the shop.
    EXPECT_EQ(sous(super).corrigerStockManuel(QStringLiteral("rayon"), QStringLiteral("x"), p, qte(4)), qte(4));
    EXPECT_EQ(stock(p), qte(4));
    EXPECT_EQ(valeur("SELECT origine_stock FROM mouvements_stock"), "boutique");
}

}  // namespace

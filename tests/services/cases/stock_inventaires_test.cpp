// Inventories: opening, counting, closing with movements in between, cancelling, and the refusal to
// act twice on an inventory that is no longer in progress.

#include "stock_fixture.h"

#include "services/commun/database_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <ostream>
#include <thread>

namespace {

using namespace stocktest;

class Inventaires : public StockTest {
protected:
    // Takes the inventory as well as the product, because a combined opening gives the same
    // product one line in each of its two inventories.
    qint64 ligneDe(qint64 inventaireId, qint64 produitId) {
        return valeur("SELECT id FROM lignes_inventaire WHERE inventaire_id = :i AND boisson_id = :p",
                      {{"i", inventaireId}, {"p", produitId}})
            .toLongLong();
    }
};

// The id returned for a combined opening is also the groupe_id carried by both rows, which is how
// the pair is found again.
TEST_F(Inventaires, CombineOuvreDeuxInventairesLies) {
    const qint64 p = creerProduit({.stock = "10", .magasin = "40"});
    // An inactive product must get no line; if it did, the line count below would be 4 instead of
    // 2.
    creerProduit({.nom = "Inactif", .actif = 0});
    // Opened under user 3 rather than the fixture's user 1, so cree_par shows that the id comes
    // from the session.
    const qint64 id = par(3).creerInventaire(QStringLiteral("combine"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(
        compter("inventaires", "groupe_id = :g AND statut = 'en_cours' AND notes = '' AND cree_par = 3", {{"g", id}}),
        2);
    // Looked up by origin, since the returned id does not say which of the two inventories it
    // belongs to.
    const qint64 magasinId = valeur("SELECT id FROM inventaires WHERE origine_stock = 'magasin'").toLongLong();
    EXPECT_EQ(q("SELECT stock_theorique FROM lignes_inventaire WHERE inventaire_id = :i", {{"i", magasinId}}), qte(40));
    EXPECT_EQ(compter("lignes_inventaire"), 2);  // one active product, two counts

    // Closing the warehouse count closes the shop count too.
    ASSERT_NO_THROW(service.majLigneInventaire(ligneDe(magasinId, p), qte(38)));
    // The warehouse difference is 38 - 40 = -2, applied to 40. The shop line was never counted, so
    // its stock stays at 10 although its inventory closes too.
    ASSERT_NO_THROW(service.cloturerInventaire(magasinId));
    EXPECT_EQ(compter("inventaires", "statut = 'cloture' AND cloture_at IS NOT NULL"), 2);
    EXPECT_EQ(magasin(p), qte(38));
    EXPECT_EQ(stock(p), qte(10));
}

// An origin outside the known ones is refused, while an empty catalogue is a valid case: the
// inventory opens with no lines.
TEST_F(Inventaires, OrigineInconnueEtCatalogueVide) {
    EXPECT_THROW(service.creerInventaire(QStringLiteral("cave")), ErreurMetier);
    const qint64 id = service.creerInventaire(QStringLiteral("boutique"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(compter("lignes_inventaire"), 0);
}

// Counting 12 against 10 gives +2. A sale of 3 then brings the stock to 7, and closing gives 7 + 2
// = 9; writing the counted 12 would erase the sale.
TEST_F(Inventaires, LaClotureAppliqueLEcartDuComptagePasLeCompte) {
    const qint64 p = creerProduit({.stock = "10"});
    const qint64 inv = service.creerInventaire(QStringLiteral("boutique"));
    ASSERT_GT(inv, 0);
    // Declared outside the assertion because ASSERT_NO_THROW runs its statement in an inner block,
    // where a declaration would be lost.
    Quantite ecart;
    ASSERT_NO_THROW(ecart = service.majLigneInventaire(ligneDe(inv, p), qte(12)));
    EXPECT_EQ(ecart, qte(2));
    // The theoretical stock stays as it was at the opening, because the difference is measured
    // from it. CONCAT makes the decimal arrive as text.
    EXPECT_EQ(q("SELECT CONCAT(stock_theorique, '') FROM lignes_inventaire"), qte(10));

    sql("UPDATE tarifs SET stock_actuel = stock_actuel - 3 WHERE id = :id", {{"id", p}});  // a sale meanwhile
    ASSERT_NO_THROW(service.cloturerInventaire(inv));
    EXPECT_EQ(stock(p), qte(9));
    const DbResultat m = sql("SELECT * FROM mouvements_stock");
    // Fatal on purpose: first() on an empty list is undefined.
    ASSERT_EQ(m.lignes.size(), 1);
    const DbLigne& l = m.lignes.first();
    EXPECT_EQ(l.texte("type_mouvement"), "inventaire");
    EXPECT_EQ(l.quantite("quantite"), qte(2));
    // The stock before is the one found at closing, 7 after the sale, not the 10 recorded at the
    // opening.
    EXPECT_EQ(l.quantite("stock_avant"), qte(7));
    EXPECT_EQ(l.quantite("stock_apres"), qte(9));
    EXPECT_EQ(l.texte("motif"), "Inventaire — excédent");
    EXPECT_EQ(l.texte("origine_stock"), "boutique");
    EXPECT_EQ(l.texte("reference"), QStringLiteral("INV-%1").arg(inv));
    // The movement carries no author here, even though the session has user id 1.
    EXPECT_TRUE(l.estNull("created_by"));
}

// Zero is a real count, not a missing one: 0 - 5 = -5 is applied. A count equal to the stock gives
// 0 and writes no movement, and a line left uncounted changes nothing, so one movement remains out
// of three products.
TEST_F(Inventaires, CompteZeroEtLignesSansEcartOuNonComptees) {
    const qint64 manquant = creerProduit({.nom = "A", .stock = "5"});
    const qint64 juste = creerProduit({.nom = "B", .stock = "4"});
    const qint64 oublie = creerProduit({.nom = "C", .stock = "6"});
    const qint64 inv = service.creerInventaire(QStringLiteral("boutique"));
    ASSERT_GT(inv, 0);
    EXPECT_EQ(service.majLigneInventaire(ligneDe(inv, manquant), qte(0)), qte(-5));
    EXPECT_EQ(service.majLigneInventaire(ligneDe(inv, juste), qte(4)), qte(0));
    EXPECT_THROW(service.majLigneInventaire(ligneDe(inv, oublie), qte(-1)), ErreurMetier);  // below 0 is refused
    ASSERT_NO_THROW(service.cloturerInventaire(inv));
    EXPECT_EQ(stock(manquant), qte(0));
    EXPECT_EQ(stock(juste), qte(4));
    // The refused -1 left this line uncounted; had it been stored, closing would have moved the
    // stock away from 6.
    EXPECT_EQ(stock(oublie), qte(6));
    EXPECT_EQ(compter("mouvements_stock"), 1);
    // The quantity is stored without a sign, and the motif carries the direction: -5 becomes 5.000
    // with "manquant".
    EXPECT_EQ(valeur("SELECT CONCAT(quantite, '|', motif) FROM mouvements_stock"), "5.000|Inventaire — manquant");
}

// Nothing counted is no obstacle to closing: the status changes and the stock keeps its value.
TEST_F(Inventaires, ClotureSansLigneComptee) {
    creerProduit({.stock = "5"});
    const qint64 inv = service.creerInventaire(QStringLiteral("boutique"));
    ASSERT_NO_THROW(service.cloturerInventaire(inv));
    EXPECT_EQ(compter("inventaires", "statut = 'cloture'"), 1);
    EXPECT_EQ(compter("mouvements_stock"), 0);
}

// After closing, the stock is 10 + 2 = 12. Applying the difference twice would give 14, and the
// single movement confirms that it was applied once.
TEST_F(Inventaires, UnInventaireClosNeBougePlus) {
    const qint64 p = creerProduit({.stock = "10"});
    const qint64 inv = service.creerInventaire(QStringLiteral("boutique"));
    const qint64 ligne = ligneDe(inv, p);
    ASSERT_NO_THROW(service.majLigneInventaire(ligne, qte(12)));
    ASSERT_NO_THROW(service.cloturerInventaire(inv));
    EXPECT_THROW(service.cloturerInventaire(inv), ErreurMetier);  // a second closing would add the difference again
    EXPECT_THROW(service.majLigneInventaire(ligne, qte(20)), ErreurMetier);
    // Cancelling deletes the inventory, so on a closed one it would remove the count behind a
    // movement already in the journal.
    EXPECT_THROW(service.annulerInventaire(inv), ErreurMetier);
    EXPECT_EQ(stock(p), qte(12));
    EXPECT_EQ(compter("mouvements_stock"), 1);
    EXPECT_EQ(q("SELECT stock_reel FROM lignes_inventaire WHERE id = :id", {{"id", ligne}}), qte(12));
    EXPECT_EQ(compter("inventaires"), 1);
}

// Cancelling through one id deletes both inventories with their lines. The count of 1 was a
// difference of -9 waiting for a closing, and it disappears without touching the stock.
TEST_F(Inventaires, AnnulerUnInventaireCombineSupprimeLesDeux) {
    const qint64 p = creerProduit({.stock = "10", .magasin = "3"});
    const qint64 id = service.creerInventaire(QStringLiteral("combine"));
    ASSERT_NO_THROW(service.majLigneInventaire(ligneDe(id, p), qte(1)));
    ASSERT_NO_THROW(service.annulerInventaire(id));
    EXPECT_EQ(compter("inventaires"), 0);
    EXPECT_EQ(compter("lignes_inventaire"), 0);
    EXPECT_EQ(stock(p), qte(10));
    EXPECT_EQ(compter("mouvements_stock"), 0);
}

TEST_F(Inventaires, CompterUneLigneDisparue) { EXPECT_THROW(service.majLigneInventaire(999, qte(3)), ErreurMetier); }

struct CasOccupe {
    // Becomes the test's name, so it must keep to letters, digits and underscores, which is what
    // GoogleTest accepts.
    const char* nom;
    const char* enCours;  // the origin of the count in progress
    const char* demande;
    const char* refus;  // nullptr: the count opens
};
// Without this overload GoogleTest would print the raw bytes of the struct in a failure message.
void PrintTo(const CasOccupe& c, std::ostream* os) { *os << c.nom; }

// Inherits the helpers of Inventaires and adds GetParam. The TEST_F cases of the parent are not
// run again for this class.
class OrigineOccupee : public Inventaires, public ::testing::WithParamInterface<CasOccupe> {};

// One count in progress per origin, even when it is older than the screen's 20 rows or another
// post's: two counts of one origin would both apply their differences.
TEST_P(OrigineOccupee, UnSecondComptageDeLaMemeOrigineEstRefuse) {
    const CasOccupe& c = GetParam();
    creerProduit({.stock = "10", .magasin = "5"});
    ASSERT_NO_THROW(service.creerInventaire(QString::fromUtf8(c.enCours)));
    // Inserted after the opening, these 25 closed rows are newer than the count in progress and
    // push it out of a list of 20.
    for (int i = 0; i < 25; ++i)
        sql("INSERT INTO inventaires (statut, origine_stock, notes, cloture_at) VALUES ('cloture', 'boutique', '', "
            "NOW())");
    // Taken after the filler rows, so the checks at the end compare like with like: a refused
    // "combine" must not leave its free half open, nor any lines.
    const qint64 avant = compter("inventaires");
    const qint64 lignes = compter("lignes_inventaire");
    if (!c.refus) {
        EXPECT_NO_THROW(service.creerInventaire(QString::fromUtf8(c.demande)));
        return;
    }
    // Caught by hand because the message is checked too. An exception of another type is not
    // caught here and fails the test.
    try {
        (void)service.creerInventaire(QString::fromUtf8(c.demande));
        // Not fatal, so the row counts below are still compared when no refusal came.
        ADD_FAILURE() << "pas de refus";
    } catch (const InventaireEnCoursException& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.refus));
    }
    EXPECT_EQ(compter("inventaires"), avant);
    EXPECT_EQ(compter("lignes_inventaire"), lignes);
}

// A combined count occupies both origins, and is itself refused when one of them is taken. The
// message names the occupied origins, not the requested ones: "combine" after "boutique" speaks of
// Boutique alone.
INSTANTIATE_TEST_SUITE_P(
    Cas, OrigineOccupee,
    ::testing::Values(
        CasOccupe{"boutique_puis_boutique", "boutique", "boutique", "Boutique a déjà un inventaire en cours."},
        CasOccupe{"boutique_puis_magasin", "boutique", "magasin", nullptr},
        CasOccupe{"boutique_puis_combine", "boutique", "combine", "Boutique a déjà un inventaire en cours."},
        CasOccupe{"magasin_puis_magasin", "magasin", "magasin", "Magasin a déjà un inventaire en cours."},
        CasOccupe{"magasin_puis_boutique", "magasin", "boutique", nullptr},
        CasOccupe{"combine_puis_magasin", "combine", "magasin", "Magasin a déjà un inventaire en cours."},
        CasOccupe{"combine_puis_combine", "combine", "combine",
                  "Boutique et Magasin ont déjà un inventaire en cours."}),
    [](const auto& i) { return std::string(i.param.nom); });

// Two posts open a count of the shop at the same moment: one opens it, the other is refused; closed
// with 8 counted on stock 10, the stock ends at 8, not 6.
TEST_F(Inventaires, DeuxPostesUnSeulComptageOuvert) {
    const qint64 p = creerProduit({.stock = "10"});
    // The second post has its own DatabaseService, so the two openings meet in the database rather
    // than in one shared object.
    DatabaseService autre;
    autre.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(autre.estConnecte());
    // One round could pass by lucky timing, so the race is replayed ten times from the same
    // starting state.
    for (int tour = 0; tour < 10; ++tour) {
        sql("DELETE FROM lignes_inventaire");
        sql("DELETE FROM inventaires");
        sql("UPDATE tarifs SET stock_actuel = 10 WHERE id = :id", {{"id", p}});
        std::atomic<int> ouverts{0}, refuses{0}, autres{0};
        // Holds each thread until both have built their service, so that the two openings start as
        // close together as possible.
        std::barrier depart(2);
        auto poste = [&](DatabaseService& base) {
            StockService s(base, &gestionnaire_);
            depart.arrive_and_wait();
            // An exception leaving a std::thread ends the whole program, so failures are counted
            // here. Keeping "autres" apart stops a database error from passing for a refusal.
            try {
                s.creerInventaire(QStringLiteral("boutique"));
                ++ouverts;
            } catch (const InventaireEnCoursException&) {
                ++refuses;
            } catch (const std::exception&) {
                ++autres;
            }
        };
        std::thread a([&] { poste(db()); });
        std::thread b([&] { poste(autre); });
        a.join();
        b.join();
        // Checked after both joins: a fatal assertion returns at once, and destroying a thread not
        // yet joined would end the program.
        ASSERT_EQ(ouverts, 1) << "tour " << tour;
        ASSERT_EQ(refuses, 1) << "tour " << tour;
        ASSERT_EQ(autres, 0) << "tour " << tour;
    }
    // The last round is not cleaned up, so exactly one inventory is left to count and close.
    const qint64 inv = valeur("SELECT id FROM inventaires").toLongLong();
    ASSERT_NO_THROW(service.majLigneInventaire(ligneDe(inv, p), qte(8)));
    ASSERT_NO_THROW(service.cloturerInventaire(inv));
    EXPECT_EQ(stock(p), qte(8));
}

}  // namespace

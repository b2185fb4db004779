// Warehouse-to-shop transfers: warnings, cancellation rights, cancellation from two posts at once,
// the history pages and the search.

#include "services/commun/database_service.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <thread>

namespace {

using namespace stocktest;

class Transferts : public StockTest {
protected:
    // Transfers as the given user and returns the highest transfer id, which is the new one only
    // while no other post is inserting transfers. A success does not mean that every line moved,
    // so callers check the stocks themselves. EXPECT_TRUE is used because gtest's ASSERT_ macros
    // cannot leave a function that returns a value.
    qint64 transferer(const QList<LigneTransfert>& lignes, std::optional<qint64> auteur = 7,
                      const QString& jour = kJour) {
        const ResultatTransfert r = par(auteur).transfererVersBoutique(jour, lignes);
        EXPECT_TRUE(r.success);
        return valeur("SELECT MAX(id) FROM transferts").toLongLong();
    }
};

TEST_F(Transferts, DeplaceLeStockEtJournaliseLesValeursDuMagasin) {
    const qint64 p = creerProduit({.nom = "Castel", .stock = "4", .magasin = "12", .pv = "600"});
    const qint64 t = transferer({{p, qte(12)}});
    // All 12 units leave the warehouse, 12 - 12 = 0, and join the 4 already in the shop, 4 + 12 =
    // 16.
    EXPECT_EQ(magasin(p), qte(0));
    EXPECT_EQ(stock(p), qte(16));
    // CONCAT_WS skips NULL arguments without a trace, so the nullable columns go through IFNULL to
    // keep their place in the text. The before and after values, 12 and 0, are those of the
    // warehouse, not the shop's 4 and 16.
    EXPECT_EQ(
        valeur(
            "SELECT CONCAT_WS('|', type_mouvement, quantite, stock_avant, stock_apres, motif, created_by, "
            "agent_nom_cache, created_at, IFNULL(reference, '-'), IFNULL(origine_stock, '-')) FROM mouvements_stock"),
        "transfert_magasin|12.000|12.000|0.000|Transfert magasin → boutique|7|Awa Diop|2024-06-03 00:00:00|-|-");
    const auto detail = service.getDetailTransfert(t);
    ASSERT_EQ(detail.size(), 1);
    EXPECT_EQ(detail.first().nomProduit, "Castel");
    EXPECT_EQ(detail.first().stockAvant, qte(12));
    EXPECT_EQ(detail.first().stockApres, qte(0));
    // The line carries the selling price given to the product, 600.
    EXPECT_EQ(detail.first().prixUnitaire, fcfa(600));
}

TEST_F(Transferts, StockMagasinInsuffisant) {
    const qint64 peu = creerProduit({.nom = "Castel", .magasin = "3"});
    const qint64 rien = creerProduit({.nom = "Flag", .magasin = "0"});
    const qint64 vrac = creerProduit({.nom = "Sucre", .magasin = "1.5"});
    // Each line asks for more than the warehouse holds: 5 against 3, 2.5 against 0 and 2.25
    // against 1.5. A short line is a warning and not a failure, so the call still succeeds.
    const ResultatTransfert r =
        par(7).transfererVersBoutique(kJour, {{peu, qte(5)}, {rien, qte(2.5)}, {vrac, qte(2.25)}});
    EXPECT_TRUE(r.success);
    // Whole quantities without decimals, the others with a decimal comma.
    EXPECT_EQ(
        r.avertissements,
        QStringList({QStringLiteral("Castel : 5 demandé, seulement 3 encore disponible au moment du transfert — "
                                    "ignoré."),
                     QStringLiteral("Flag : plus aucun stock magasin disponible — ignoré."),
                     QStringLiteral("Sucre : 2,25 demandé, seulement 1,5 encore disponible au moment du transfert — "
                                    "ignoré.")}));
    // A short line is dropped whole: the 3 available units are not moved as a part of the 5, and
    // no line or movement is written.
    EXPECT_EQ(compter("transferts_lignes"), 0);
    EXPECT_EQ(compter("mouvements_stock"), 0);
    EXPECT_EQ(magasin(peu), qte(3));
}

TEST_F(Transferts, LignesIgnoreesSansAvertissementPuisRienAAnnuler) {
    const qint64 p = creerProduit({.magasin = "3"});
    // A zero quantity, a negative one and an id beyond the only product created here are all
    // dropped without a word. The transfer row is still written, which leaves a transfer with no
    // lines.
    const ResultatTransfert r = par(7).transfererVersBoutique(kJour, {{p, qte(0)}, {p, qte(-2)}, {p + 99, qte(1)}});
    EXPECT_TRUE(r.success);
    EXPECT_TRUE(r.avertissements.isEmpty());
    EXPECT_EQ(compter("transferts"), 1);
    EXPECT_EQ(compter("transferts_lignes"), 0);
    const auto annulation = sous(SessionTest(1, QStringLiteral("admin")))
                                .annulerTransfert(valeur("SELECT id FROM transferts").toLongLong());
    EXPECT_FALSE(annulation.succes);
    EXPECT_EQ(annulation.message, "Aucune ligne à annuler.");
    // The day must be in ISO form; this one is refused before a transfer row is written, so the
    // count below stays at 1.
    EXPECT_FALSE(par(7).transfererVersBoutique(QStringLiteral("03/06/2024"), {{p, qte(1)}}).success);
    EXPECT_EQ(compter("transferts"), 1);
}

struct CasDroit {
    const char* nom;
    const char* role;
    // Empty means that nobody is signed in, whatever the role says.
    std::optional<qint64> userId;
    bool accepte;
};

void PrintTo(const CasDroit& c, std::ostream* os) { *os << c.nom; }

// Transferts already derives from gtest's Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in Test a second time.
class DroitAnnulationTransfert : public Transferts, public ::testing::WithParamInterface<CasDroit> {};

TEST_P(DroitAnnulationTransfert, AuteurOuGerantOuAdministrateur) {
    const qint64 p = creerProduit({.magasin = "5"});
    // User 7 is the author in every case, so a case with user 8 is accepted or refused on its role
    // alone.
    const qint64 t = transferer({{p, qte(5)}}, 7);
    const SessionTest session(GetParam().userId, QString::fromLatin1(GetParam().role));
    // The two refusals take different forms: no user at all raises an exception, while a signed-in
    // user without the right gets a result with a message. Both must leave the 5 units in the
    // shop.
    if (!GetParam().userId) {
        // Nobody signed in holds no right at all.
        EXPECT_THROW(sous(session).annulerTransfert(t), DroitRefuseException);
        EXPECT_EQ(magasin(p), qte(0));
        return;
    }
    const auto r = sous(session).annulerTransfert(t);
    EXPECT_EQ(r.succes, GetParam().accepte);
    if (!GetParam().accepte) {
        EXPECT_EQ(r.message, QStringLiteral("Vous ne pouvez annuler que vos propres opérations."));
        EXPECT_EQ(magasin(p), qte(0));
    } else {
        EXPECT_FALSE(r.message.has_value());
        EXPECT_EQ(magasin(p), qte(5));
    }
}

// "Gerant" with a capital letter is accepted, so the role's case does not matter there. gtest
// builds the test names from nom, which must therefore be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Roles, DroitAnnulationTransfert,
                         ::testing::Values(CasDroit{"caissier_auteur", "caissier", 7, true},
                                           CasDroit{"caissier_autre", "caissier", 8, false},
                                           CasDroit{"sans_utilisateur", "caissier", std::nullopt, false},
                                           CasDroit{"gerant", "Gerant", 8, true}, CasDroit{"admin", "admin", 8, true},
                                           CasDroit{"super_admin", "super_admin", 8, true},
                                           CasDroit{"comptable", "comptable", 8, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Transferts, AnnulationRemetLeMagasinUneSeuleFois) {
    const qint64 p = creerProduit({.stock = "1", .magasin = "10"});
    const qint64 t = transferer({{p, qte(4)}});
    // The transfer left 10 - 4 = 6 in the warehouse and 1 + 4 = 5 in the shop; this sale brings
    // the shop down to 0.
    sql("UPDATE tarifs SET stock_actuel = stock_actuel - 5 WHERE id = :id", {{"id", p}});  // sold meanwhile
    const SessionTest gerant(3, QStringLiteral("gerant"));
    const auto r = sous(gerant).annulerTransfert(t);
    ASSERT_TRUE(r.succes);
    EXPECT_EQ(magasin(p), qte(10));
    // Cancelling takes the 4 units back from a shop that has none left: 0 - 4 = -4. The warehouse
    // gets its full 6 + 4 = 10 all the same.
    EXPECT_EQ(stock(p), qte(-4));  // no check of the shop stock
    // The transfer's own movement has a NULL reference, so the filter leaves only the one written
    // by the cancellation. Its user and its stock before are NULL, hence the two dashes at the
    // end.
    EXPECT_EQ(
        valeur("SELECT CONCAT_WS('|', type_mouvement, quantite, motif, reference, origine_stock, "
               "IFNULL(stock_avant, '-'), IFNULL(created_by, '-')) FROM mouvements_stock WHERE reference IS NOT NULL"),
        QStringLiteral("entree|4.000|Annulation transfert|ANNUL-TRF-%1|magasin|-|-").arg(t));
    EXPECT_EQ(compter("transferts", "annule_at IS NOT NULL AND annule_par = 3"), 1);
    const auto encore = sous(gerant).annulerTransfert(t);
    EXPECT_FALSE(encore.succes);
    EXPECT_EQ(encore.message, "Ce transfert est déjà annulé.");
    // A second return of the 4 units would show 14 here.
    EXPECT_EQ(magasin(p), qte(10));
    // The transfer t is the latest one, so t + 1 matches no row.
    EXPECT_EQ(sous(gerant).annulerTransfert(t + 1).message, "Transfert introuvable.");
    // The same day as start and end covers that whole day, and a cancelled transfer stays in the
    // history, marked as such.
    const auto page = service.getHistoriqueTransferts(QDate(2024, 6, 3), QDate(2024, 6, 3), 1, QString());
    ASSERT_EQ(page.transferts.size(), 1);
    EXPECT_TRUE(page.transferts.first().estAnnule());
}

// Two posts, each with its own connection, cancel the same transfer at the same moment.
TEST_F(Transferts, DeuxPostesAnnulentEnMemeTemps) {
    // Each thread needs a connection of its own: the first uses the fixture's, the second this
    // one. Sharing one would not test two transactions against each other.
    auto autrePoste = std::make_unique<DatabaseService>();
    autrePoste->init(testsupport::identifiantsTest().utilisateur);
    const SessionTest gerant(3, QStringLiteral("gerant"));
    // One round may happen to run the two calls one after the other; several rounds give them more
    // chances to overlap.
    for (int manche = 0; manche < 5; ++manche) {
        const qint64 p = creerProduit({.nom = QStringLiteral("P%1").arg(manche), .magasin = "10"});
        const qint64 t = transferer({{p, qte(6)}});
        // Each result is written by one thread only and read after both joins, so it needs no
        // lock.
        ResultatAnnulation a, b;
        // Holds both threads until the second one is ready, so that starting a thread does not
        // give the first a lead.
        std::barrier depart(2);
        std::thread t1([&] {
            depart.arrive_and_wait();
            a = sous(gerant).annulerTransfert(t);
        });
        std::thread t2([&] {
            depart.arrive_and_wait();
            b = StockService(*autrePoste, &gerant).annulerTransfert(t);
        });
        t1.join();
        t2.join();
        EXPECT_NE(a.succes, b.succes) << "manche " << manche;
        const ResultatAnnulation& perdant = a.succes ? b : a;
        EXPECT_EQ(perdant.message, "Ce transfert est déjà annulé.");
        // The 6 units come back once, 4 + 6 = 10; if both cancellations went through, the
        // warehouse would hold 16 and the shop -6.
        EXPECT_EQ(magasin(p), qte(10));
        EXPECT_EQ(stock(p), qte(0));
        EXPECT_EQ(compter("mouvements_stock", "reference = :r", {{"r", QStringLiteral("ANNUL-TRF-%1").arg(t)}}), 1);
    }
    autrePoste->dispose();
}

// Two posts transfer the last units of one product at the same moment: one moves them, the other
// is told they are gone; the warehouse never goes below 0 and only one line is recorded.
TEST_F(Transferts, DeuxPostesTransferentLesDernieresUnites) {
    auto autrePoste = std::make_unique<DatabaseService>();
    autrePoste->init(testsupport::identifiantsTest().utilisateur);
    const SessionTest caissier(8, QStringLiteral("caissier"));
    // Both services are built before the threads start, and each is used by a single thread in
    // every round.
    StockService ici = par(7);
    StockService la(*autrePoste, &caissier);
    for (int manche = 0; manche < 5; ++manche) {
        // The posts ask for 3 and 2 units, 5 in all, while the warehouse holds 3: either request
        // fits alone, but never both.
        const qint64 p = creerProduit({.nom = QStringLiteral("Derniers %1").arg(manche), .stock = "2", .magasin = "3"});
        ResultatTransfert a, b;
        std::barrier depart(2);
        std::thread t1([&] {
            depart.arrive_and_wait();
            a = ici.transfererVersBoutique(kJour, {{p, qte(3)}});
        });
        std::thread t2([&] {
            depart.arrive_and_wait();
            b = la.transfererVersBoutique(kJour, {{p, qte(2)}});
        });
        t1.join();
        t2.join();
        // The post that comes too late also reports success, since a shortage is only a warning.
        EXPECT_TRUE(a.success && b.success) << "manche " << manche;
        // Exactly one of the two moved its units; the other has its warning.
        EXPECT_EQ(a.avertissements.size() + b.avertissements.size(), 1) << "manche " << manche;
        const Quantite reste = magasin(p);
        EXPECT_FALSE(reste.estNegative()) << "manche " << manche;
        // If the request for 3 wins, nothing is left; if the request for 2 wins, 1 is left, too
        // few for the other's 3.
        EXPECT_TRUE(reste == qte(0) || reste == qte(1)) << "manche " << manche;
        // Units only change place: the shop's 2 and the warehouse's 3 still add up to 5, whichever
        // post won.
        EXPECT_EQ(stock(p) + reste, qte(5)) << "manche " << manche;
        EXPECT_EQ(compter("transferts_lignes", "boisson_id = :p", {{"p", p}}), 1) << "manche " << manche;
        EXPECT_EQ(compter("mouvements_stock", "boisson_id = :p", {{"p", p}}), 1) << "manche " << manche;
    }
    autrePoste->dispose();
}

TEST_F(Transferts, HistoriqueParPagesEtRecherche) {
    // The apostrophe also checks that the searched text reaches the SQL as a value and does not
    // end a string.
    const qint64 castel = creerProduit({.nom = "Castel O'Neil", .magasin = "1000"});
    const qint64 flag = creerProduit({.nom = "Flag", .magasin = "1000"});
    const qint64 auteur = creerUtilisateur(QStringLiteral("Awa"), QStringLiteral("Diop"));
    // Every fifth transfer, i = 0, 5 ... 50, takes the Castel, which makes 11 of 55. The day is 1
    // + i / 10 and the minute is i, so i = 54 gives 6 June at 09:54, and no two transfers share a
    // time that would leave their order open.
    for (int i = 0; i < 55; ++i)
        transferer({{i % 5 == 0 ? castel : flag, qte(1)}}, auteur,
                   QStringLiteral("2024-06-%1 09:%2:00")
                       .arg(1 + i / 10, 2, 10, QLatin1Char('0'))
                       .arg(i % 60, 2, 10, QLatin1Char('0')));
    transferer({{flag, qte(1)}}, auteur, QStringLiteral("2024-07-01"));  // out of the period
    const QDate debut(2024, 6, 1), fin(2024, 6, 30);
    const auto p1 = service.getHistoriqueTransferts(debut, fin, 1, QString());
    EXPECT_EQ(p1.total, 55);
    // A page holds 50 transfers, newest first, while total counts all pages; page 2 keeps the 5
    // oldest and ends with i = 0.
    ASSERT_EQ(p1.transferts.size(), 50);
    EXPECT_EQ(p1.transferts.first().createdAt, QDateTime(QDate(2024, 6, 6), QTime(9, 54)));
    EXPECT_EQ(p1.transferts.first().agentNom, "Diop");
    EXPECT_EQ(p1.transferts.first().nbProduits, 1);
    EXPECT_EQ(p1.transferts.first().totalQuantite, qte(1));
    const auto p2 = service.getHistoriqueTransferts(debut, fin, 2, QString());
    ASSERT_EQ(p2.transferts.size(), 5);
    EXPECT_EQ(p2.transferts.last().createdAt, QDateTime(QDate(2024, 6, 1), QTime(9, 0)));

    // The spaces around the text are trimmed before the search, and a text made of spaces alone
    // filters nothing.
    EXPECT_EQ(service.getHistoriqueTransferts(debut, fin, 1, QStringLiteral("  O'Neil ")).total, 11);
    EXPECT_EQ(service.getHistoriqueTransferts(debut, fin, 1, QStringLiteral("   ")).total, 55);
    // The percent sign is searched as a plain character; as a LIKE wildcard it would match all 55.
    EXPECT_EQ(service.getHistoriqueTransferts(debut, fin, 1, QStringLiteral("%")).total, 0);
    EXPECT_EQ(service.getHistoriqueTransferts(QDate(2024, 7, 1), QDate(2024, 7, 1), 1, QString()).total, 1);
}

// Names are compared as people read them: two emoji are two different words, an accent or a
// capital letter is not a difference.
struct CasRecherche {
    const char* nom;
    const char* recherche;
    int trouves;
};
void PrintTo(const CasRecherche& c, std::ostream* os) { *os << c.nom; }

class RechercheDesNoms : public Transferts, public ::testing::WithParamInterface<CasRecherche> {};

TEST_P(RechercheDesNoms, EmojisDistinctsAccentsIndifferents) {
    // Each name gets its own product and its own transfer of one line, so the total is the number
    // of names that match.
    for (const char* nom : {"🍷 Vin rouge", "🍺 Castel", "Café Touba", "🥃 Whisky"})
        transferer({{creerProduit({.nom = QString::fromUtf8(nom), .magasin = "10"}), qte(1)}});
    // Only the date part of kJour is kept, and it serves as both ends of the period.
    const QDate jour = QDate::fromString(kJour.left(10), Qt::ISODate);
    EXPECT_EQ(service.getHistoriqueTransferts(jour, jour, 1, QString::fromUtf8(GetParam().recherche)).total,
              GetParam().trouves);
}

// The absent emoji tells the most: a collation that gives all emoji the same weight would find the
// other ones for it. The longer text "🍺 cast" must match both its emoji and the start of "Castel"
// in lower case.
INSTANTIATE_TEST_SUITE_P(Noms, RechercheDesNoms,
                         ::testing::Values(CasRecherche{"emojiBiere", "🍺", 1}, CasRecherche{"emojiVin", "🍷", 1},
                                           CasRecherche{"emojiAbsent", "🍸", 0},
                                           CasRecherche{"emojiEtTexte", "🍺 cast", 1},
                                           CasRecherche{"sansAccent", "cafe", 1}, CasRecherche{"majuscules", "CAFÉ", 1},
                                           CasRecherche{"texteSeul", "vin", 1}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The unique category names follow the same comparison: "🍺" and "🍷" are two categories.
TEST_F(Transferts, DeuxCategoriesQuiNeDifferentQueParLEmoji) {
    sql("INSERT INTO categories (nom) VALUES ('🍺')");
    EXPECT_NO_THROW(sql("INSERT INTO categories (nom) VALUES ('🍷')"));
    // The repeated name must fail; otherwise the accepted second insert would only show that names
    // need not be unique.
    EXPECT_THROW(sql("INSERT INTO categories (nom) VALUES ('🍺')"), DbErreur);
    EXPECT_EQ(compter("categories", "nom = '🍺'"), 1);
}

}  // namespace

// The stock verification's rules without a window: the theoretical stock of a verification being
// modified, each product's gap and the valued total, "Tout est conforme", the search, the incoming
// cashier, the checks before a save in their order, and what the save sends.

#include "core/utils/formatters.h"
#include "core/utils/horloge.h"
#include "screens/caisse/verification_stock_etat.h"
#include "screens/shared/formats_correction.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Drives VerificationStockEtat directly, with a clock stopped at this moment and three products,
// and checks what it answers. The fixture's entrees() gives the common inputs; each test adjusts
// them before building the state, types counts as a cashier would, as text, then reads gaps,
// totals, refusals or the data to save. Gaps and refusals run from tables of cases, the other
// rules from single tests. Expected figures follow from the stocks and prices in entrees(), so
// changing those means recomputing the tables.
const QDateTime kMaintenant(QDate(2026, 3, 2), QTime(18, 30));

StockProduit produit(qint64 id, const char* nom, int64_t stock, int64_t prix, int64_t reserve = 0) {
    StockProduit p;
    p.id = id;
    p.nom = QString::fromUtf8(nom);
    p.stockActuel = Quantite::entiere(stock);
    p.pvStandard = Montant::unites(prix);
    p.stockReserve = Quantite::entiere(reserve);
    return p;
}

Utilisateur caissier(qint64 id, const char* prenom, const char* nom) {
    Utilisateur u;
    u.id = id;
    u.prenom = QString::fromUtf8(prenom);
    u.nom = QString::fromUtf8(nom);
    return u;
}

// The clock is a member, so it is there for as long as the states a test builds from it.
struct Verification : ::testing::Test {
    HorlogeFixe horloge{kMaintenant};
    // Castel has 10 in stock at 500 with 2 reserved, Flag 5 at 1 000, Coca none at 400. adminSeul
    // keeps its default, which SaisieEnvoyee expects to be sent as "admin_seul"; tests with two
    // cashiers must set it to false.
    EntreesCorrection entrees() {
        EntreesCorrection e{.horloge = horloge};
        e.produits = {produit(1, "Castel 65cl", 10, 500, 2), produit(2, "Flag", 5, 1000), produit(3, "Coca", 0, 400)};
        e.caisseId = 4;
        e.caisseTexte = QStringLiteral("Caisse bar");
        return e;
    }
    // Takes a position from 0, whereas the typing methods take a product id from 1: p(etat, 0) is
    // the product with id 1.
    const StockProduit& p(const VerificationStockEtat& etat, int i) { return etat.entrees().produits[i]; }
};

struct CasEcart {
    const char* nom;
    const char *castel, *flag, *coca;
    // "—" stands for a product not counted, "+0" for one counted with no gap; the two must stay
    // distinct.
    const char *texteCastel, *texteFlag, *texteCoca;
    // "Manque": (8 - 10) × 500 = -1000. "DemiSurplus": 0.5 × 1000 + 1 × 400 = 900, the uncounted
    // Castel adding nothing.
    int64_t total;  // valued at the standard sale price
    // Follows the sign of the total: "Manque" below zero, "Surplus" above, "Écart" at zero,
    // whether nothing was counted or everything was right.
    const char* genre;
};
void PrintTo(const CasEcart& c, std::ostream* os) { *os << c.nom; }

// Uses WithParamInterface because Verification already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class EcartsVerification : public Verification, public ::testing::WithParamInterface<CasEcart> {};

// The cases also fix how typed text is read: a comma marks decimals, spaces around a number are
// ignored, "5." is 5, and "8x" leaves the product uncounted instead of counting 8.
TEST_P(EcartsVerification, ParProduitEtTotal) {
    const CasEcart& c = GetParam();
    VerificationStockEtat etat(entrees());
    etat.saisirCompte(1, QString::fromUtf8(c.castel));
    etat.saisirCompte(2, QString::fromUtf8(c.flag));
    etat.saisirCompte(3, QString::fromUtf8(c.coca));
    EXPECT_EQ(etat.texteEcart(p(etat, 0)), QString::fromUtf8(c.texteCastel));
    EXPECT_EQ(etat.texteEcart(p(etat, 1)), QString::fromUtf8(c.texteFlag));
    EXPECT_EQ(etat.texteEcart(p(etat, 2)), QString::fromUtf8(c.texteCoca));
    EXPECT_EQ(etat.ecartTotal(), Montant::unites(c.total));
    // The expected amount goes through the same formatter as the screen's, so this checks the word
    // and the value, not how digits are grouped.
    EXPECT_EQ(etat.texteTotal(),
              QString::fromUtf8(c.genre) + QStringLiteral(" : ") + correctionecran::nf(Montant::unites(c.total), true));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cas, EcartsVerification, ::testing::Values(
    //       nom                 castel  flag    coca   | castel  flag      coca  total   genre
    CasEcart{"RienCompte",        "",     "",     "",      "—",    "—",      "—",  0,      "Écart"},
    CasEcart{"ToutJuste",         "10",   "5",    "0",     "+0",   "+0",     "+0", 0,      "Écart"},
    CasEcart{"Manque",            "8",    "",     "",      "-2",   "—",      "—",  -1000,  "Manque"},
    CasEcart{"DemiSurplus",       "",     "5,5",  " 1 ",   "—",    "+0,5",   "+1", 900,    "Surplus"},
    CasEcart{"IllisibleNonCompte", "8x",  "5.",   "",      "—",    "+0",     "—",  0,      "Écart"}),
    [](const auto& i) { return std::string(i.param.nom); });
// clang-format on

// A pending verification being modified: its own gaps come off the stock, its counts and dates are back.
TEST_F(Verification, ModificationRepartDeSesComptes) {
    EntreesCorrection e = entrees();
    CorrectionStock c;
    c.id = 9;
    c.created_at = QDateTime(QDate(2026, 3, 1), QTime(22, 0));
    c.jour_concerne = QDate(2026, 3, 1);
    c.sortant_id = 5;
    c.entrant_id = 5;  // recorded as the outgoing cashier: not offered
    e.correctionExistante = c;
    e.adminSeul = false;
    e.sortantId = 5;
    e.caissiers = {caissier(5, "Ali", "Traoré"), caissier(6, "Awa", "Koné")};
    CorrectionStockLigne l;
    l.boisson_id = 1;
    // The recorded count found 9 for 10, a gap of -1. Taking it off today's stock gives 10 - (-1)
    // = 11 as the theoretical stock, and the count of 9 brought back then shows 9 - 11 = -2.
    l.stock_theorique = Quantite::entiere(10);
    l.stock_reel = Quantite::entiere(9);
    e.lignesExistantes = {l};
    VerificationStockEtat etat(e);
    EXPECT_EQ(etat.titre(), QStringLiteral("Modifier la correction du stock"));
    EXPECT_EQ(etat.stockTheorique(p(etat, 0)), Quantite::entiere(11));
    // Flag has no recorded line, so its stock is left as it is.
    EXPECT_EQ(etat.stockTheorique(p(etat, 1)), Quantite::entiere(5));
    EXPECT_EQ(etat.compte(1), QStringLiteral("9"));
    EXPECT_EQ(etat.texteEcart(p(etat, 0)), QStringLiteral("-2"));
    // Both dates come from the recorded correction and not from the clock.
    EXPECT_EQ(etat.dateArret, c.created_at);
    EXPECT_EQ(etat.jourConcerne, QDate(2026, 3, 1));
    EXPECT_FALSE(etat.entrant());
    ASSERT_EQ(etat.entrantsProposes().size(), 1);
    EXPECT_EQ(etat.entrantsProposes()[0].id, 6);
    etat.choisirEntrant(6);
    ASSERT_TRUE(etat.entrant());
    EXPECT_EQ(etat.entrant()->nomComplet(), QStringLiteral("Awa Koné"));
    // Choosing the outgoing cashier does not keep the earlier choice of 6: nobody is selected
    // afterwards.
    etat.choisirEntrant(5);
    EXPECT_FALSE(etat.entrant());

    // Without a recorded correction the same class starts a new one, dated by the clock.
    const VerificationStockEtat nouvelle(entrees());
    EXPECT_EQ(nouvelle.titre(), QStringLiteral("Nouvelle correction du stock"));
    EXPECT_EQ(nouvelle.dateArret, kMaintenant);
    EXPECT_EQ(nouvelle.jourConcerne, kMaintenant.date());
}

TEST_F(Verification, ToutConformeRemplitLesVidesSeulement) {
    VerificationStockEtat etat(entrees());
    etat.saisirCompte(1, QStringLiteral("8"));
    // Spaces alone count as blank, so this product is filled in like the untouched one.
    etat.saisirCompte(2, QStringLiteral("  "));
    etat.erreur = QStringLiteral("Aucune quantité comptée");
    etat.toutConforme();
    EXPECT_EQ(etat.compte(1), QStringLiteral("8"));
    EXPECT_EQ(etat.compte(2), QStringLiteral("5"));
    // A filled-in zero is a real count: Coca gets a line of its own, which makes three lines
    // below.
    EXPECT_EQ(etat.compte(3), QStringLiteral("0"));
    EXPECT_TRUE(etat.erreur.isEmpty());
    EXPECT_EQ(etat.lignes().size(), 3);
    // Only the count typed by hand leaves a gap: (8 - 10) × 500.
    EXPECT_EQ(etat.ecartTotal(), Montant::unites(-1000));
}

TEST_F(Verification, RechercheSansCasse) {
    VerificationStockEtat etat(entrees());
    EXPECT_TRUE(etat.visible(p(etat, 2)));
    etat.rechercher(QStringLiteral("cAs"));
    EXPECT_TRUE(etat.visible(p(etat, 0)));
    EXPECT_FALSE(etat.visible(p(etat, 1)));
    etat.rechercher(QString());
    EXPECT_TRUE(etat.visible(p(etat, 1)));
}

struct CasRefus {
    const char* nom;
    // Called twice: with null before the state exists, to change the entries it is built from,
    // then with the state, to undo part of the valid setup. A case touching the state must test
    // the pointer first. Being a plain function pointer, it accepts only lambdas that capture
    // nothing.
    void (*preparer)(EntreesCorrection&, VerificationStockEtat*);
    const char* debut;  // the refusal's start; null when the save goes on
};
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

class RefusVerification : public Verification, public ::testing::WithParamInterface<CasRefus> {};

// Each case starts from a verification that would pass (one product counted, a hand-over with an
// incoming cashier chosen) and breaks one check; the first broken one is said.
TEST_P(RefusVerification, PremiereRegleEnfreinte) {
    const CasRefus& c = GetParam();
    EntreesCorrection e = entrees();
    e.adminSeul = false;
    e.sortantId = 5;
    e.caissiers = {caissier(5, "Ali", "Traoré"), caissier(6, "Awa", "Koné")};
    e.dateDerniereVerification = kMaintenant.addDays(-1);
    c.preparer(e, nullptr);
    VerificationStockEtat etat(e);
    // One minute before the clock and well after the last verification, so both date checks pass
    // unless a case moves it.
    etat.dateArret = kMaintenant.addSecs(-60);
    // Skipped when a case has emptied the product list, since there is nothing to count.
    if (!etat.entrees().produits.isEmpty()) etat.saisirCompte(1, QStringLiteral("9"));
    etat.choisirEntrant(6);
    // Comes after the valid values are set, otherwise they would overwrite what the case breaks.
    c.preparer(e, &etat);
    const std::optional<QString> refus = etat.refus();
    if (!c.debut) {
        EXPECT_EQ(refus, std::nullopt) << refus.value_or(QString()).toStdString();
        return;
    }
    ASSERT_TRUE(refus);
    // Only the start is compared, because the message about the last verification goes on after
    // its opening parenthesis.
    EXPECT_TRUE(refus->startsWith(QString::fromUtf8(c.debut))) << refus->toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cas, RefusVerification,
    ::testing::Values(
        CasRefus{"Accepte", [](EntreesCorrection&, VerificationStockEtat*) {}, nullptr},
        CasRefus{"AdminSeulSansEntrant",
                 [](EntreesCorrection& e, VerificationStockEtat* s) {
                     e.adminSeul = true;
                     // An administrator alone hands over to nobody, so a missing incoming cashier
                     // is accepted here.
                     if (s) s->choisirEntrant(std::nullopt);
                 },
                 nullptr},
        CasRefus{"AucunProduit", [](EntreesCorrection& e, VerificationStockEtat*) { e.produits.clear(); },
                 "Aucun produit à vérifier dans cette caisse."},
        CasRefus{"RienCompte",
                 [](EntreesCorrection&, VerificationStockEtat* s) {
                     // Product 1 holds the only count of the setup; emptying it leaves none.
                     if (s) s->saisirCompte(1, QString());
                 },
                 "Aucune quantité comptée : saisissez le stock compté des produits, ou touchez « Tout est conforme »"},
        CasRefus{"CompteNegatif",
                 [](EntreesCorrection&, VerificationStockEtat* s) {
                     // Product 1 keeps its count of 9, so the check for an empty count is passed
                     // and the negative one is reached.
                     if (s) s->saisirCompte(2, QStringLiteral("-1"));
                 },
                 "Quantité invalide pour \"Flag\" : le stock compté ne peut pas être négatif."},
        CasRefus{"ArretAvantLaDerniere",
                 [](EntreesCorrection& e, VerificationStockEtat* s) {
                     // Set equal to the last verification: the same instant is already refused,
                     // only a later one will do.
                     if (s) s->dateArret = *e.dateDerniereVerification;
                 },
                 "La date d'arrêt doit être postérieure à la dernière vérification ("},
        CasRefus{"ArretDansLeFutur",
                 [](EntreesCorrection&, VerificationStockEtat* s) {
                     // A single second past the clock is enough to be refused.
                     if (s) s->dateArret = kMaintenant.addSecs(1);
                 },
                 "La date d'arrêt ne peut pas être dans le futur"},
        CasRefus{"AucunAutreCaissier",
                 [](EntreesCorrection& e, VerificationStockEtat*) { e.caissiers = {caissier(5, "Ali", "Traoré")}; },
                 "Aucun autre caissier disponible pour l'entrant"},
        CasRefus{"EntrantNonChoisi",
                 [](EntreesCorrection&, VerificationStockEtat* s) {
                     if (s) s->choisirEntrant(std::nullopt);
                 },
                 "Sélectionnez le caissier entrant"}),
    [](const auto& i) { return std::string(i.param.nom); });

// What "Valider" sends: the counted rows only, the hand-over's kind, and on the very first verification
// the initial stocks typed or, left blank, the theoretical and reserved ones.
TEST_F(Verification, SaisieEnvoyee) {
    EntreesCorrection e = entrees();
    e.premiereVerification = true;
    e.sortantId = 5;
    e.sortantTexte = QStringLiteral("Ali Traoré");
    VerificationStockEtat etat(e);
    // The only count typed, hence a single line in what is sent, although there are three
    // products.
    etat.saisirCompte(2, QStringLiteral("4"));
    // The initial stock is typed for product 1 and the reserved one for product 2, so each of the
    // two maps shows one typed value and one taken by default.
    etat.saisirInitial(1, QStringLiteral("12"));
    etat.saisirConsigneInitial(2, QStringLiteral("1,5"));
    // The incoming cashier is given as arguments here, without going through choisirEntrant.
    const SaisieCorrection s = etat.saisie(6, QStringLiteral("Awa Koné"));
    EXPECT_EQ(s.caisseId, 4);
    EXPECT_EQ(s.caisseTexte, QStringLiteral("Caisse bar"));
    EXPECT_EQ(s.dateArret, kMaintenant);
    EXPECT_EQ(s.jourConcerne, kMaintenant.date());
    EXPECT_EQ(s.entrantId, 6);
    EXPECT_EQ(s.entrantTexte, QStringLiteral("Awa Koné"));
    EXPECT_EQ(s.sortantId, 5);
    EXPECT_EQ(s.typeLancement, QStringLiteral("admin_seul"));
    ASSERT_EQ(s.lignes.size(), 1);
    EXPECT_EQ(s.lignes[0].boisson_id, 2);
    EXPECT_EQ(s.lignes[0].nom_produit_cache, QStringLiteral("Flag"));
    EXPECT_EQ(s.lignes[0].stock_theorique, Quantite::entiere(5));
    EXPECT_EQ(s.lignes[0].stock_reel, Quantite::entiere(4));
    EXPECT_EQ(s.lignes[0].prix_vente, Montant::unites(1000));
    // Both are dereferenced below, so the test stops if either is absent.
    ASSERT_TRUE(s.stockInitial && s.stockConsigneInitial);
    EXPECT_EQ(s.stockInitial->value(1), Quantite::entiere(12));
    // Left blank, so the theoretical stock of 5 is used; likewise product 1 falls back to its 2
    // reserved. The typed "1,5" becomes 1500 thousandths.
    EXPECT_EQ(s.stockInitial->value(2), Quantite::entiere(5));
    EXPECT_EQ(s.stockConsigneInitial->value(1), Quantite::entiere(2));
    EXPECT_EQ(s.stockConsigneInitial->value(2), Quantite::milliemes(1500));

    // On a later verification the initial stocks are absent altogether, not sent as empty maps,
    // and two cashiers change the kind of hand-over.
    e.premiereVerification = false;
    e.adminSeul = false;
    const SaisieCorrection suite = VerificationStockEtat(e).saisie(std::nullopt, QString());
    EXPECT_EQ(suite.typeLancement, QStringLiteral("double_caissier"));
    EXPECT_FALSE(suite.stockInitial);
    EXPECT_FALSE(suite.stockConsigneInitial);
}

}  // namespace

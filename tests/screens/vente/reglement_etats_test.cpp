// One settlement, three readers: the computation itself, the till's state and the cashing-in's state
// must give the same due, rest, overpayment, change, credit used and refusal for the same entries, and
// the same discount in FCFA and in percent; each screen keeps only its own way of writing nothing.

#include "faux_peripheriques.h"
#include "core/utils/horloge.h"
#include "core/widgets/tache.h"
#include "screens/encaissement/encaissement_etat.h"
#include "screens/vente/vente_etat.h"
#include "services/impression/imprimante_ticket.h"
#include "services/commun/reglement.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using reglement::Refus;

// Amounts are whole FCFA. The first group is what is typed or known beforehand, the second what
// the three readers must all give.
struct Cas {
    const char* nom;
    qint64 total;
    qint64 credit;  // the client's credit; no client when 0
    qint64 recu;
    qint64 mobile;
    qint64 carte;
    qint64 garde;
    // Says that the sale itself is made on credit. It is independent of the client's credit above,
    // which reduces the amount due.
    bool modeCredit;
    // Expected.
    qint64 creditUtilise;
    // The total less the credit used, which cannot exceed the total: a credit of 3000 on 10000
    // leaves 7000, and one of 10001 leaves 0 with 10000 used.
    qint64 du;
    qint64 reste;
    // What was received beyond the due, never negative. At most one of this and the rest is above
    // zero.
    qint64 tropPercu;
    // The overpayment less what the client leaves at the till, held at zero. For 8500 due and
    // 10000 received, keeping 1000 gives back 500; keeping 1501 gives 0 and a refusal.
    qint64 rendu;
    // In cash, a rest above zero is refused, and so are mobile and card shares above the receipt.
    // On credit a rest is expected, and an advance that reaches the due is refused instead.
    Refus refus;
};

// Lets the test library print the case's name on a failure instead of the bytes of the structure.
std::ostream& operator<<(std::ostream& os, const Cas& c) { return os << c.nom; }

enum class Lecteur { calcul, caisse, encaissement };

Montant m(qint64 v) { return Montant::unites(v); }
// The fields' texts as the keypad writes them (groups of three apart).
QString champ(qint64 v) { return QString::number(v); }

// The reference path: the entries go straight to the computation, with no screen state between.
reglement::Reglement parLeCalcul(const Cas& c) {
    reglement::Entree e;
    e.total = m(c.total);
    e.creditDisponible = m(c.credit);
    e.recu = m(c.recu);
    e.mobile = m(c.mobile);
    e.carte = m(c.carte);
    // Cash is what mobile and card leave of the receipt, held at zero as the till does. With 10000
    // received, 6000 mobile and 4001 card it would be -1; at 0, the shares add up to 10001 and the
    // split is refused.
    e.especes = std::max(m(c.recu - c.mobile - c.carte), Montant());
    e.garde = m(c.garde);
    e.credit = c.modeCredit;
    return reglement::regler(e);
}

Client clientAvecCredit(qint64 credit) {
    Client cl;
    cl.id = 7;
    cl.nom = QStringLiteral("Kouassi");
    // The balance is negative when the client has credit, hence the change of sign.
    cl.solde = m(-credit);
    return cl;
}

// Goes through the till's own steps: products, choice, basket line, client, payment fields. The
// total is never set directly; it has to come out of the basket.
reglement::Reglement parLaCaisse(const Cas& c) {
    const HorlogeFixe horloge(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    VenteEtat etat(nullptr, nullptr, std::make_shared<FauxPeripheriques>(), horloge);
    // Nothing loads data here, so the loading flag is lowered and the products are put in by hand.
    etat._donnees()._chargement = false;
    StockProduit p;
    p.id = 1;
    p.nom = QStringLiteral("Castel 65cl");
    // One unit priced at the whole total makes the basket worth exactly the case's total.
    p.pvStandard = m(c.total);
    p.stockActuel = Quantite::entiere(100);
    etat._definirProduits({p});
    etat.choisirProduit(etat._donnees()._produits.first());
    etat._panierVente().definirQuantite(QStringLiteral("1"));
    etat.ajouterLigne();
    if (c.credit > 0) {
        // The mode is switched before the client is put in, so the switch cannot undo the choice.
        etat.changerMode(false);
        etat._client()._definirChoisi(clientAvecCredit(c.credit));
    }
    etat._paiement().definirMode(c.modeCredit ? QStringLiteral("credit") : QStringLiteral("cash"));
    etat._paiement().definir(SaisiePaiement::Champ::recu, champ(c.recu));
    etat._paiement().definir(SaisiePaiement::Champ::mobile, champ(c.mobile));
    etat._paiement().definir(SaisiePaiement::Champ::carte, champ(c.carte));
    // This comes after the received, mobile and card amounts because cash is worked out from them.
    // Called earlier, it would leave a share that no longer matches the receipt.
    etat.recalculerEspeces();
    etat._paiement().definir(SaisiePaiement::Champ::garde, champ(c.garde));
    // The settlement is taken as a value first; the wait for background tasks then runs while the
    // state still exists.
    const reglement::Reglement r = etat.reglement();
    tache::attendreFin();
    return r;
}

// The cashing-in state starts from a chosen sale instead of a basket. No cash recalculation is
// asked for here, yet the result must equal the till's.
reglement::Reglement parLEncaissement(const Cas& c) {
    using Champ = EncaissementEtat::Champ;
    ImprimantePoste imprimante;
    EncaissementEtat etat(nullptr, nullptr, imprimante, Horloge::systeme());
    VenteAEncaisser v;
    v.id = 41;
    v.montantTotal = m(c.total);
    etat._definirSelection({v});
    if (c.credit > 0) etat.choisirClient(clientAvecCredit(c.credit));
    etat.definirModePaiement(c.modeCredit ? QStringLiteral("credit") : QStringLiteral("cash"));
    etat.saisirPaiement(Champ::recu, champ(c.recu));
    etat.saisirPaiement(Champ::mobile, champ(c.mobile));
    etat.saisirPaiement(Champ::carte, champ(c.carte));
    // The kept amount goes into the field this screen names "avoir"; it plays the part of the
    // till's "garde".
    etat.saisirPaiement(Champ::avoir, champ(c.garde));
    return etat.reglement();
}

class ReglementPartout : public ::testing::TestWithParam<std::tuple<Cas, Lecteur>> {};

// The sixteen cases run through each of the three readers, which makes 48 tests. A case that fails
// for one reader points at that screen; one that fails for all three points at the rule or the
// table.
TEST_P(ReglementPartout, MemesMontantsMemeRefus) {
    const auto& [c, lecteur] = GetParam();
    const reglement::Reglement r = lecteur == Lecteur::calcul   ? parLeCalcul(c)
                                   : lecteur == Lecteur::caisse ? parLaCaisse(c)
                                                                : parLEncaissement(c);
    EXPECT_EQ(r.total, m(c.total));
    EXPECT_EQ(r.creditUtilise, m(c.creditUtilise));
    EXPECT_EQ(r.du, m(c.du));
    EXPECT_EQ(r.paye, m(c.recu));
    EXPECT_EQ(r.reste, m(c.reste));
    EXPECT_EQ(r.tropPercu, m(c.tropPercu));
    EXPECT_EQ(r.rendu, m(c.rendu));
    EXPECT_EQ(r.refus, c.refus);
    // A refusal must come with a sentence and an accepted settlement must have none. The text is
    // added to the failure message to show which one came out.
    EXPECT_EQ(r.texte.isEmpty(), c.refus == Refus::aucun) << r.texte.toStdString();
    // Accepted, the payment rows hold what was received less the overpayment: never more than the due.
    Montant reparti;
    // The rows are added up first but compared only for an accepted settlement, since a refused
    // one promises nothing about them. For 7500 due and 10000 received they must total 7500, not
    // 10000. With nothing received on credit they total 0, even with 2000 typed as mobile.
    for (const vente::PartPaiement& p : r.parts) reparti += p.montant;
    if (r.accepte()) {
        EXPECT_EQ(reparti, std::min(m(c.recu), r.du));
    }
}

// clang-format off
const Cas kCas[] = {
    // nom                              total  credit  recu   mobile carte garde credit  | utilise du     reste trop  rendu refus
    {"PaiementExact",                   10000, 0,      10000, 0,     0,    0,    false,    0,      10000, 0,    0,    0,    Refus::aucun},
    {"UnFcfaManquant",                  10000, 0,      9999,  0,     0,    0,    false,    0,      10000, 1,    0,    0,    Refus::montantInsuffisant},
    {"BilletPlusGrandQueLeDu",          7500,  0,      10000, 0,     0,    0,    false,    0,      7500,  0,    2500, 2500, Refus::aucun},
    {"MonnaieEnPartieGardee",           8500,  0,      10000, 0,     0,    1000, false,    0,      8500,  0,    1500, 500,  Refus::aucun},
    {"GardeAuDelaDuTropPercu",          8500,  0,      10000, 0,     0,    1501, false,    0,      8500,  0,    1500, 0,    Refus::gardeExcessive},
    {"RepartitionMobileEtCarte",        10000, 0,      10000, 6000,  4000, 0,    false,    0,      10000, 0,    0,    0,    Refus::aucun},
    {"RepartitionUnFcfaAuDelaDuRecu",   10000, 0,      10000, 6000,  4001, 0,    false,    0,      10000, 0,    0,    0,    Refus::repartition},
    {"RepartitionAvecMonnaie",          9000,  0,      10000, 3000,  0,    0,    false,    0,      9000,  0,    1000, 1000, Refus::aucun},
    {"CreditClientEnPartie",            10000, 3000,   7000,  0,     0,    0,    false,    3000,   7000,  0,    0,    0,    Refus::aucun},
    {"CreditClientJusquAuTotal",        10000, 10000,  0,     0,     0,    0,    false,    10000,  0,     0,    0,    0,    Refus::aucun},
    {"CreditClientUnFcfaAuDela",        10000, 10001,  0,     0,     0,    0,    false,    10000,  0,     0,    0,    0,    Refus::aucun},
    {"AvanceJusquAuDuMoinsUnFcfa",      10000, 0,      9999,  0,     0,    0,    true,     0,      10000, 1,    0,    0,    Refus::aucun},
    {"AvanceEgaleAuDu",                 10000, 0,      10000, 0,     0,    0,    true,     0,      10000, 0,    0,    0,    Refus::avanceTropForte},
    {"RienRecuACredit",                 10000, 0,      0,     2000,  0,    0,    true,     0,      10000, 10000,0,    0,    Refus::aucun},
    {"RienRecuComptant",                10000, 0,      0,     0,     0,    0,    false,    0,      10000, 10000,0,    0,    Refus::montantInsuffisant},
    {"RienGardeACredit",                10000, 0,      2000,  0,     0,    500,  true,     0,      10000, 8000, 0,    0,    Refus::gardeExcessive},
};
// clang-format on

const char* nomLecteur(Lecteur l) {
    // The last reader leaves the switch and uses the return below it, so the function gives a name
    // on each path.
    switch (l) {
        case Lecteur::calcul:
            return "Calcul";
        case Lecteur::caisse:
            return "Caisse";
        case Lecteur::encaissement:
            break;
    }
    return "Encaissement";
}

INSTANTIATE_TEST_SUITE_P(Cas, ReglementPartout,
                         ::testing::Combine(::testing::ValuesIn(kCas),
                                            ::testing::Values(Lecteur::calcul, Lecteur::caisse, Lecteur::encaissement)),
                         [](const auto& i) {
                             // Joins the case and the reader, as in PaiementExact_Caisse. The
                             // reader is needed to keep the names unique, since each case appears
                             // three times.
                             return std::string(std::get<0>(i.param).nom) + "_" + nomLecteur(std::get<1>(i.param));
                         });

// The sentences stay each screen's own.
TEST(ReglementTextes, ChaqueGuichetSesPhrases) {
    // The same entry is changed step by step: first 1 FCFA short, then overpaid with too much
    // kept. Only the counter changes between two sentences of a pair, so the difference in wording
    // comes from it alone.
    reglement::Entree e;
    e.total = m(7500);
    e.recu = m(7499);
    e.guichet = reglement::Guichet::vente;
    EXPECT_EQ(reglement::regler(e).texte,
              QStringLiteral("Montant insuffisant. Saisissez un montant ≥ au total (7\u202F500\u00A0FCFA) ou passez en "
                             "mode Crédit."));
    e.guichet = reglement::Guichet::encaissement;
    EXPECT_EQ(
        reglement::regler(e).texte,
        QStringLiteral("Montant insuffisant. Saisissez au moins 7\u202F500\u00A0FCFA, ou passez en mode Crédit."));
    e.recu = m(10000);
    // 10000 received for 7500 leaves 2500 over, and keeping 3000 exceeds it. The cashing-in
    // sentence quotes the 2500 limit; the till's quotes both figures.
    e.garde = m(3000);
    EXPECT_EQ(reglement::regler(e).texte,
              QStringLiteral("L'avoir ne peut pas dépasser la monnaie à rendre (2\u202F500\u00A0FCFA)."));
    e.guichet = reglement::Guichet::vente;
    EXPECT_EQ(reglement::regler(e).texte,
              QStringLiteral("Le montant gardé (3\u202F000\u00A0FCFA) dépasse le trop-perçu (2\u202F500\u00A0FCFA)."));
}

// A weighed line leaves hundredths in the total: what is asked is whole FCFA, the same everywhere.
TEST(ReglementTextes, LeDuEstEnFcfaEntiers) {
    reglement::Entree e;
    // 12345.50 is rounded up to 12346 before the credit is taken off. Subtracting the 0.25 first
    // would leave 12345.25, which rounds to 12345, and the 12345 received would wrongly settle the
    // sale.
    e.total = Montant::centimes(1234550);
    e.creditDisponible = Montant::centimes(25);
    e.recu = m(12345);
    const reglement::Reglement r = reglement::regler(e);
    EXPECT_EQ(r.total, m(12346));
    EXPECT_EQ(r.du, m(12346));
    EXPECT_EQ(r.refus, Refus::montantInsuffisant);
}

// The discount's percent ↔ FCFA rule, and the two screens' fields kept in step by it. The total is
// the sum of `lignes` (one basket line or one chosen sale each, in centimes).
struct CasRemise {
    const char* nom;
    // Several lines show that the discount is worked out once on the sum. For three lines of 1
    // FCFA, 33.33 % of 3 is 0.9999 and gives 1; rounded line by line, each 0.3333 would give 0.
    std::vector<int64_t> lignes;
    const char* pct;  // typed in the percent field
    // Rounded half up and held between zero and the total: 10 % of 12345 is 1234.5 and gives 1235,
    // while 150 % of 10000 stops at 10000.
    int64_t remise;   // what the rule makes of it, whole FCFA
    // The screens differ when there is nothing to take off: the till leaves the field empty and
    // the cashing-in writes "0". When a positive percentage merely rounds to nothing, as 0.04995 %
    // of 1001 does, both write "0".
    const char *fcfaCaisse, *fcfaEncaissement;
    const char* fcfa;  // typed in the FCFA field
    // The percentage is not capped as the discount is: 15000 typed on a total of 10000 gives 150.
    // It is empty when the typed amount is zero or negative, or when there is no total to divide
    // by.
    const char* pctEcrit;
};
// The test library looks for this function by name to print a case, so a failure shows the case's
// name.
void PrintTo(const CasRemise& c, std::ostream* os) { *os << c.nom; }

// The sum keeps its hundredths, so 125040 centimes stay 1250.40. No line gives a total of zero.
Montant totalDe(const CasRemise& c) {
    Montant t;
    for (int64_t l : c.lignes) t += Montant::centimes(l);
    return t;
}

class RemisePartout : public ::testing::TestWithParam<CasRemise> {};

// Checks the two conversions with no screen involved, so the two tests after it only have to show
// that the fields follow the rule.
TEST_P(RemisePartout, LaRegle) {
    const CasRemise& c = GetParam();
    const Pourcentage p = Pourcentage::lire(QString::fromUtf8(c.pct)).value_or(Pourcentage());
    // The typed percentage is not rounded before use. 0.04995 % of 1001 is just under 0.5 and
    // gives 0; rounded to 0.05 % first, it would be 0.5005 and give 1.
    EXPECT_EQ(reglement::remiseDepuisPourcentage(p, totalDe(c)), m(c.remise));
    // The typed amount keeps its hundredths too: 0,5 on 1250.40 is about 0.04 %, where a rounding
    // to 1 FCFA would give 0.08 %.
    const Pourcentage ecrit =
        reglement::pourcentageDeRemise(Montant::lireSaisieCaisse(QString::fromUtf8(c.fcfa)), totalDe(c));
    EXPECT_EQ(ecrit.estPositif() ? ecrit.texte() : QString(), QString::fromUtf8(c.pctEcrit));
}

TEST_P(RemisePartout, LaCaisse) {
    const CasRemise& c = GetParam();
    // A basket line's price is whole: hundredths come only from weighed labels (paiement_vente_test).
    if (totalDe(c).enCentimes() % 100 != 0) GTEST_SKIP() << "total aux centimes";
    const HorlogeFixe horloge(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    VenteEtat etat(nullptr, nullptr, std::make_shared<FauxPeripheriques>(), horloge);
    etat._donnees()._chargement = false;
    // The discount has to be switched on for this shop, as the till gives none otherwise.
    etat._donnees()._remiseActivee = true;
    QList<StockProduit> produits;
    for (size_t i = 0; i < c.lignes.size(); ++i) {
        StockProduit p;
        // Distinct ids keep the products on separate basket lines; with one id shared, the units
        // would join a single line.
        p.id = qint64(i) + 1;
        p.nom = QStringLiteral("Produit %1").arg(i + 1);
        p.pvStandard = Montant::centimes(c.lignes[i]);
        p.stockActuel = Quantite::entiere(100);
        produits << p;
    }
    etat._definirProduits(produits);
    for (const StockProduit& p : etat._donnees()._produits) {
        etat.choisirProduit(p);
        etat._panierVente().definirQuantite(QStringLiteral("1"));
        etat.ajouterLigne();
    }
    // The test stops here if the basket is not worth the case's total, because the conversions
    // below would then be checked against the wrong base.
    ASSERT_EQ(etat._totalBoisson(), totalDe(c));
    // Typing in one field rewrites the other. The percentage goes first and its FCFA text is read
    // before the second entry replaces both.
    etat.saisirRemisePct(QString::fromUtf8(c.pct));
    EXPECT_EQ(etat.paiement().remiseFcfa(), QString::fromUtf8(c.fcfaCaisse));
    etat.saisirRemiseFcfa(QString::fromUtf8(c.fcfa));
    EXPECT_EQ(etat.paiement().remisePct(), QString::fromUtf8(c.pctEcrit));
    tache::attendreFin();
}

// No case is skipped here, since a sale waiting to be cashed in carries its total directly and can
// hold hundredths. At 100 % of 1250.40, the field shows the whole 1250.
TEST_P(RemisePartout, LEncaissement) {
    const CasRemise& c = GetParam();
    ImprimantePoste imprimante;
    EncaissementEtat etat(nullptr, nullptr, imprimante, Horloge::systeme());
    QList<VenteAEncaisser> ventes;
    for (size_t i = 0; i < c.lignes.size(); ++i) {
        VenteAEncaisser v;
        // Each sale gets its own id, so that the selection counts them as separate sales and their
        // totals add up.
        v.id = 41 + qint64(i);
        v.montantTotal = Montant::centimes(c.lignes[i]);
        ventes << v;
    }
    etat._definirSelection(ventes);
    ASSERT_EQ(etat.totalCommandesChoisies(), totalDe(c));
    etat.saisirRemisePct(QString::fromUtf8(c.pct));
    EXPECT_EQ(etat.remiseFcfa(), QString::fromUtf8(c.fcfaEncaissement));
    etat.saisirRemiseFcfa(QString::fromUtf8(c.fcfa));
    EXPECT_EQ(etat.remisePct(), QString::fromUtf8(c.pctEcrit));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cas, RemisePartout, ::testing::Values(
    //        nom                          lignes (centimes)         pct        remise  caisse   encaissement fcfa     pct écrit
    CasRemise{"ZeroPourCent",              {1000000},                "0",       0,      "",      "0",         "0",     ""},
    CasRemise{"CentPourCent",              {1000000},                "100",     10000,  "10000", "10000",     "10000", "100"},
    CasRemise{"UnTiers",                   {300000},                 "33,33",   1000,   "1000",  "1000",      "1000",  "33.33"},
    CasRemise{"AuDelaDuTotal",             {1000000},                "150",     10000,  "10000", "10000",     "15000", "150"},
    CasRemise{"UnFrancSurTroisLignes",     {100, 100, 100},          "33,33",   1,      "1",     "1",         "1",     "33.33"},
    CasRemise{"DemiFrancVersLeHaut",       {1234500},                "10",      1235,   "1235",  "1235",      "1234",  "10.00"},
    CasRemise{"CentiemeDePourcentVersLeHaut", {3200},                "3.125",   1,      "1",     "1",         "1",     "3.13"},
    CasRemise{"UneSeuleArrondie",          {100100},                 "0.04995", 0,      "0",     "0",         "",      ""},
    CasRemise{"TotalAuxCentimes",          {125040},                 "100",     1250,   "1250",  "1250",      "0,5",   "0.04"},
    CasRemise{"PourcentNegatif",           {1000000},                "-5",      0,      "",      "0",         "-5",    ""},
    CasRemise{"SansTotal",                 {},                       "10",      0,      "",      "0",         "500",   ""}),
    [](const auto& i) { return std::string(i.param.nom); });
// clang-format on

}  // namespace

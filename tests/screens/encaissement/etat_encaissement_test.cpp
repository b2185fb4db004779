// The cashing-in state without a window or a database: the payment entries as the dialog's fields and
// keypad feed them (which part each entry moves), the taps that start a field again, the client's name
// against the picked account, and the reset.

#include "screens/encaissement/encaissement_etat.h"

#include "core/utils/horloge.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using Champ = EncaissementEtat::Champ;

struct Saisie {
    Champ champ;
    const char* texte;
};

struct CasSaisies {
    const char* nom;
    std::vector<Saisie> saisies;
    const char* especes;
    const char* mobile;
};
std::ostream& operator<<(std::ostream& os, const CasSaisies& c) { return os << c.nom; }
class SaisiesPaiement : public ::testing::TestWithParam<CasSaisies> {};

// Groups of three apart, as the keypad writes them.
QString groupe(const char* t) { return QString::fromUtf8(t); }

TEST_P(SaisiesPaiement, ChaquePartSuitSaRegle) {
    const CasSaisies& c = GetParam();
    ImprimantePoste imprimante;
    EncaissementEtat etat(nullptr, nullptr, imprimante, Horloge::systeme());
    int changes = 0;
    QObject::connect(&etat, &EncaissementEtat::change, [&](EncaissementEtat::Portee) { ++changes; });
    for (const Saisie& s : c.saisies) etat.saisirPaiement(s.champ, groupe(s.texte));
    EXPECT_EQ(etat.texte(Champ::especes), groupe(c.especes));
    EXPECT_EQ(etat.texte(Champ::mobile), groupe(c.mobile));
    EXPECT_EQ(changes, int(c.saisies.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, SaisiesPaiement,
    ::testing::Values(
        CasSaisies{"LeRecuVaAuxEspeces", {{Champ::recu, "10 000"}}, "10 000", "0"},
        CasSaisies{"LaCarteReprendSurLesEspeces", {{Champ::recu, "10 000"}, {Champ::carte, "3 000"}}, "7 000", "0"},
        CasSaisies{"LesEspecesTapeesReportentLeResteSurMobile",
                   {{Champ::recu, "10 000"}, {Champ::especes, "4 000"}},
                   "4 000",
                   "6 000"},
        CasSaisies{"MobilePuisCarteLaissentLeResteEnEspeces",
                   {{Champ::recu, "10 000"}, {Champ::especes, "4 000"}, {Champ::carte, "1 000"}},
                   "3 000",
                   "6 000"},
        CasSaisies{
            "UnePartAuDelaDuRecuLaisseLesEspecesAZero", {{Champ::recu, "2 000"}, {Champ::carte, "5 000"}}, "0", "0"},
        CasSaisies{"LAvoirNeDeplaceRien", {{Champ::recu, "10 000"}, {Champ::avoir, "500"}}, "10 000", "0"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(EtatEncaissement, UnTapRepartDeZeroEtUnChampQuitteVideVautZero) {
    ImprimantePoste imprimante;
    EncaissementEtat etat(nullptr, nullptr, imprimante, Horloge::systeme());
    etat.saisirPaiement(Champ::recu, groupe("10 000"));
    etat.saisirPaiement(Champ::carte, groupe("3 000"));
    ASSERT_EQ(etat.texte(Champ::especes), groupe("7 000"));

    // A tap empties the field and the cash part takes the whole amount back at once.
    etat.viderPaiement(Champ::carte);
    EXPECT_TRUE(etat.texte(Champ::carte).isEmpty());
    EXPECT_EQ(etat.texte(Champ::especes), groupe("10 000"));
    // Left empty, it reads 0 again.
    etat.quitterPaiement(Champ::carte);
    EXPECT_EQ(etat.texte(Champ::carte), QStringLiteral("0"));
    EXPECT_EQ(etat.texte(Champ::especes), groupe("10 000"));
    // Emptying the cash part moves nothing else.
    etat.saisirPaiement(Champ::mobile, groupe("2 000"));
    etat.viderPaiement(Champ::especes);
    EXPECT_EQ(etat.texte(Champ::mobile), groupe("2 000"));
    // A field left with an amount keeps it.
    etat.saisirPaiement(Champ::avoir, QStringLiteral("500"));
    etat.quitterPaiement(Champ::avoir);
    EXPECT_EQ(etat.texte(Champ::avoir), QStringLiteral("500"));
    // The amount received emptied leaves no cash part beside an empty amount.
    etat.viderPaiement(Champ::recu);
    EXPECT_EQ(etat.texte(Champ::especes), QStringLiteral("0"));
    etat.quitterPaiement(Champ::recu);
    EXPECT_EQ(etat.texte(Champ::recu), QStringLiteral("0"));
}

TEST(EtatEncaissement, UnNomTapeAutreQueCeluiDuClientOublieLeCompte) {
    ImprimantePoste imprimante;
    EncaissementEtat etat(nullptr, nullptr, imprimante, Horloge::systeme());
    Client c;
    c.id = 4;
    c.nom = QStringLiteral("Cave");
    c.prenom = QStringLiteral("Nord");
    c.solde = Montant::unites(5000);
    etat.choisirClient(c);
    EXPECT_EQ(etat.nomClient(), c.nomComplet());
    etat.definirInclureArdoise(true);
    ASSERT_TRUE(etat.inclureArdoise());
    // The same name typed again (the field written from the state) keeps the account.
    etat.saisirNomClient(c.nomComplet());
    EXPECT_TRUE(etat.client().has_value());
    EXPECT_TRUE(etat.inclureArdoise());
    etat.saisirNomClient(QStringLiteral("Cave No"));
    EXPECT_FALSE(etat.client().has_value());
    EXPECT_FALSE(etat.inclureArdoise());
    EXPECT_EQ(etat.saisies().clientNom, QStringLiteral("Cave No"));
}

TEST(EtatEncaissement, LaRemiseAZeroSEffaceAuTapEtLaReinitialisationRendUnPaiementVierge) {
    ImprimantePoste imprimante;
    EncaissementEtat etat(nullptr, nullptr, imprimante, Horloge::systeme());
    etat.toucherRemiseFcfa();
    EXPECT_TRUE(etat.remiseFcfa().isEmpty());
    etat.saisirRemiseFcfa(QStringLiteral("250"));
    etat.toucherRemiseFcfa();
    EXPECT_EQ(etat.remiseFcfa(), QStringLiteral("250"));

    etat.definirModePaiement(QStringLiteral("credit"));
    etat.saisirNomClient(QStringLiteral("Maquis"));
    etat.saisirPaiement(Champ::recu, QStringLiteral("2000"));
    etat.saisirPaiement(Champ::avoir, QStringLiteral("100"));
    etat.reinitialiserPaiement();
    EXPECT_EQ(etat.modePaiement(), QStringLiteral("cash"));
    EXPECT_TRUE(etat.nomClient().isEmpty());
    EXPECT_TRUE(etat.texte(Champ::recu).isEmpty());
    for (Champ c : {Champ::especes, Champ::mobile, Champ::carte, Champ::avoir})
        EXPECT_EQ(etat.texte(c), QStringLiteral("0"));
    // An unknown mode reads as cash.
    etat.definirModePaiement(QStringLiteral("cheque"));
    EXPECT_EQ(etat.modePaiement(), QStringLiteral("cash"));
}

TEST(EtatEncaissement, SansVenteChoisieEncaisserNeFaitQueFinir) {
    ImprimantePoste imprimante;
    EncaissementEtat etat(nullptr, nullptr, imprimante, Horloge::systeme());
    etat.charger();
    EXPECT_FALSE(etat.chargement());
    bool ferme = false, fini = false, averti = false;
    QObject::connect(&etat, &EncaissementEtat::avertissement, [&] { averti = true; });
    etat.encaisser([&] { ferme = true; }, [&] { fini = true; });
    EXPECT_TRUE(fini);
    EXPECT_FALSE(ferme);
    EXPECT_FALSE(averti);
    EXPECT_FALSE(etat.encaissementEnCours());
}

}  // namespace

// The bank deposit screen's rules without a window: the opening period at its boundary, the account
// filter that follows the bank, the count, total and texts, and the entry form's choices and check
// for a new deposit and for an edit whose bank or account is gone.

#include "screens/depenses/versement_bancaire_etat.h"

#include <gtest/gtest.h>

namespace {

// Two banks on purpose: bank 1 holds accounts 11 and 12, bank 2 holds none. Ids such as 5 and 99
// match nothing here, and the tests use them for a bank or account that is gone.
QList<versement::Banque> banques() {
    return {{1, QStringLiteral("Ecobank"), {{11, QStringLiteral("EC-001")}, {12, QStringLiteral("EC-002")}}},
            {2, QStringLiteral("Orabank"), {}}};
}

// The amount is given in francs and stored in centimes, so 150000 becomes 15000000. The bank's
// name stays "Ecobank" whatever id is passed, so only the id tells which bank a deposit belongs
// to.
VersementBancaire versement(qint64 banque, std::optional<qint64> compte, qint64 fcfa) {
    VersementBancaire v;
    v.id = 7;
    v.date = QDateTime(QDate(2026, 3, 2), QTime(9, 15));
    v.banqueId = banque;
    v.banqueNom = QStringLiteral("Ecobank");
    v.compteBancaireId = compte;
    v.montant = Montant::centimes(fcfa * 100);
    v.mode = QStringLiteral("mobile");
    v.reference = QStringLiteral("R-12");
    v.notes = QStringLiteral("Recette");
    return v;
}

TEST(EtatVersements, PeriodeDesTrenteDerniersJours) {
    // Thirty days before a quarter past midnight is still the 1st; a minute earlier it is the day before.
    const VersementBancaireEtat e(QDateTime(QDate(2026, 3, 31), QTime(0, 15)));
    EXPECT_EQ(e.du, QDate(2026, 3, 1));
    EXPECT_EQ(e.au, QDate(2026, 3, 31));
    // Counting back 30 days from 30 March lands on 28 February, because 2026 is not a leap year.
    EXPECT_EQ(VersementBancaireEtat(QDateTime(QDate(2026, 3, 30), QTime(23, 59))).du, QDate(2026, 2, 28));
    // The state starts as loading, before any list has been put into it.
    EXPECT_TRUE(e.chargement);
}

TEST(EtatVersements, LeFiltreDesComptesSuitLaBanque) {
    VersementBancaireEtat e(QDateTime(QDate(2026, 3, 31), QTime(12, 0)));
    e.banques = banques();
    EXPECT_TRUE(e.comptesProposes().isEmpty()) << "toutes les banques : aucun compte proposé";
    e.choisirBanque(1);
    // The account is set directly so that the next change of bank has something to forget.
    e.compte = 12;
    ASSERT_EQ(e.comptesProposes().size(), 2);
    EXPECT_EQ(e.comptesProposes().at(1).numeroCompte, QStringLiteral("EC-002"));
    e.choisirBanque(2);
    EXPECT_FALSE(e.compte) << "le compte d'une autre banque est oublié";
    EXPECT_TRUE(e.comptesProposes().isEmpty());
    // An id missing from the list gives an empty choice, just like a bank without accounts.
    e.choisirBanque(99);
    EXPECT_TRUE(e.comptesProposes().isEmpty());
}

TEST(EtatVersements, NombreTotalEtTextes) {
    VersementBancaireEtat e(QDateTime(QDate(2026, 3, 31), QTime(12, 0)));
    // With no bank in the state the refusal holds the whole sentence to show; once the list is
    // filled it holds nothing, which means a new deposit may be entered.
    EXPECT_EQ(e.refusNouveau(),
              QStringLiteral("Aucune banque disponible. Créez-en une dans « Paramètres » → « Boutique » → "
                             "« Comptes Bancaires », bouton « Nouvelle banque »."));
    EXPECT_EQ(e.total(), Montant());
    EXPECT_EQ(e.texteNombre(), QStringLiteral("0 versement(s)"));
    e.banques = banques();
    EXPECT_FALSE(e.refusNouveau());
    e.versements = {versement(1, 11, 150000), versement(2, std::nullopt, 2500)};
    // 150000 + 2500 = 152500 francs, that is 15250000 centimes; the deposit without an account
    // counts like the other.
    EXPECT_EQ(e.total(), Montant::centimes(15250000));
    EXPECT_EQ(e.texteNombre(), QStringLiteral("2 versement(s)"));
    EXPECT_EQ(e.texteImpression(), QStringLiteral("2 versement(s) — 01/03/2026 → 31/03/2026"));
    const QString question = e.questionSuppression(e.versements.first());
    // Only the two ends of the question are compared, so the way the amount is written between
    // them is left free.
    EXPECT_TRUE(question.startsWith(QStringLiteral("Supprimer le versement de "))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral(" vers Ecobank du 02/03/2026 ?"))) << question.toStdString();
}

TEST(SaisieVersements, NouveauALaPremiereBanqueEtSonPremierCompte) {
    SaisieVersement s = SaisieVersement::nouvelle(banques(), QDate(2026, 3, 31));
    EXPECT_EQ(s.date, QDate(2026, 3, 31));
    EXPECT_EQ(s.banque, 1);
    EXPECT_EQ(s.compte, 11);
    EXPECT_EQ(s.mode, QStringLiteral("especes"));
    EXPECT_TRUE(s.avecComptes());
    s.choisirBanque(2);
    EXPECT_FALSE(s.compte);
    EXPECT_FALSE(s.avecComptes());
    // An account forced onto a bank that has none stays in the field, yet compteEnvoye() drops it:
    // what is sent depends on the bank too, not on the field alone.
    s.compte = 11;
    EXPECT_FALSE(s.compteEnvoye()) << "une banque sans compte n'envoie pas de compte";
    s.choisirBanque(1);
    s.compte.reset();  // "-- Aucun --"
    EXPECT_FALSE(s.compteEnvoye());

    // An empty list of banks must still give a usable form, with no bank chosen.
    const SaisieVersement sansBanque = SaisieVersement::nouvelle({}, QDate(2026, 3, 31));
    EXPECT_FALSE(sansBanque.banque);
    EXPECT_FALSE(sansBanque.avecComptes());
}

struct CasValidite {
    const char* nom;
    bool avecBanque;
    const char* montant;
    bool valide;
};
// GoogleTest finds this by argument type and prints the case's name in failures instead of the
// struct's raw bytes.
void PrintTo(const CasValidite& c, std::ostream* os) { *os << c.nom; }
class ValiditeVersement : public ::testing::TestWithParam<CasValidite> {};

TEST_P(ValiditeVersement, UneBanqueEtUnMontantPositif) {
    // With an empty list the form has no bank, which is how the "SansBanque" case comes about.
    SaisieVersement s =
        SaisieVersement::nouvelle(GetParam().avecBanque ? banques() : QList<versement::Banque>{}, QDate(2026, 3, 31));
    s.montantTexte = QString::fromUtf8(GetParam().montant);
    EXPECT_EQ(s.valide(), GetParam().valide);
}

// Each case breaks one thing at a time: "SansBanque" has a good amount, so only the bank can make
// it invalid. The names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cas, ValiditeVersement,
                         ::testing::Values(CasValidite{"Vide", true, "", false}, CasValidite{"Zero", true, "0", false},
                                           CasValidite{"Un", true, "1", true},
                                           CasValidite{"Groupe", true, "150 000", true},
                                           CasValidite{"Lettres", true, "abc", false},
                                           CasValidite{"SansBanque", false, "5000", false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(SaisieVersements, EditionReprendLeVersement) {
    // Account 12 is the second of bank 1, so a form that fell back on the first account, as a new
    // deposit does, would fail here.
    const SaisieVersement s = SaisieVersement::edition(banques(), versement(1, 12, 150000));
    EXPECT_EQ(s.banque, 1);
    EXPECT_EQ(s.compte, 12);
    EXPECT_EQ(s.compteEnvoye(), 12);
    EXPECT_EQ(s.date, QDate(2026, 3, 2));
    // The amount comes back as plain francs without grouping, and montant() turns it into centimes
    // again.
    EXPECT_EQ(s.montantTexte, QStringLiteral("150000"));
    EXPECT_EQ(s.montant(), Montant::centimes(15000000));
    EXPECT_EQ(s.mode, QStringLiteral("mobile"));
    EXPECT_EQ(s.reference, QStringLiteral("R-12"));
    EXPECT_EQ(s.notes, QStringLiteral("Recette"));
    EXPECT_TRUE(s.valide());
}

TEST(SaisieVersements, EditionDontLaBanqueOuLeCompteADisparu) {
    const SaisieVersement sansCompte = SaisieVersement::edition(banques(), versement(1, 99, 500));
    EXPECT_EQ(sansCompte.banque, 1);
    EXPECT_FALSE(sansCompte.compte) << "un compte supprimé n'est pas remplacé par un autre";
    // Account 11 does exist, but under bank 1: it must not bring back a bank for a deposit whose
    // bank 5 is gone.
    const SaisieVersement sansBanque = SaisieVersement::edition(banques(), versement(5, 11, 500));
    EXPECT_FALSE(sansBanque.banque);
    EXPECT_FALSE(sansBanque.valide()) << "une banque supprimée doit être choisie à nouveau";
}

}  // namespace

// The supplier account screen's rules without a window: search and selection, counters and
// subtitles, the supplier form's reading and what it sends, the payment and debt inputs.

#include "screens/fournisseurs/fournisseurs_etat.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

namespace {

using namespace fournisseursetat;

// Amounts are grouped with no-break spaces, narrow or full width. Turning both into plain spaces
// lets the expected texts be typed with the space bar.
QString simple(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// The balance is in whole units; a positive one is a debt to the supplier. The defaults give a
// supplier with no debt, no phone and no packaging.
Fournisseur fournisseur(qint64 id, const char* nom, qint64 solde = 0, const char* tel = "",
                        QList<FournisseurEmballage> emb = {}) {
    Fournisseur f;
    f.id = id;
    f.nom = QString::fromUtf8(nom);
    f.soldeCredit = Montant::unites(solde);
    f.telephone = QString::fromUtf8(tel);
    f.emballages = std::move(emb);
    return f;
}

// What the shop holds is received minus returned, so emb(1, 8, 3) stands for 5 crates still held.
FournisseurEmballage emb(qint64 id, int recus, int rendus) {
    FournisseurEmballage e;
    e.emballageId = id;
    e.nom = QStringLiteral("Casier %1").arg(id);
    e.qteEnvoyees = recus;
    e.qteRetournees = rendus;
    return e;
}

TEST(ListeFournisseurs, RechercheCompteursEtSelection) {
    EtatFournisseurs e;
    EXPECT_EQ(e.texteCompte(), "0 fournisseur");
    e.remplacer({fournisseur(1, "SOBEBRA", 15000, "90 11 22 33"), fournisseur(2, "Brasseries du Bénin", 0, "97 00"),
                 fournisseur(3, "AGB", -100)});
    EXPECT_EQ(e.texteCompte(), "3 fournisseurs");
    // Only the balance of 15000 counts as a debt; the zero balance and the one at -100 do not.
    EXPECT_EQ(e.nombreEnDebit(), 1);
    e.definirRecherche(QStringLiteral("sobe"));
    ASSERT_EQ(e.filtres().size(), 1);
    EXPECT_EQ(e.texteCompte(), "3 fournisseurs");  // the search leaves the counters alone
    e.definirRecherche(QStringLiteral("97"));
    // The match comes from the phone number "97 00", since no name holds these digits.
    ASSERT_EQ(e.filtres().size(), 1);
    EXPECT_EQ(e.filtres()[0].id, 2);
    e.definirRecherche(QStringLiteral(" "));  // not trimmed: names with a space only
    // Supplier 1 matches by the spaces of its phone number, supplier 2 by those of its name;
    // supplier 3 has neither.
    EXPECT_EQ(e.filtres().size(), 2);

    e.selectionner(3);
    e.definirRecherche(QStringLiteral("sobe"));
    ASSERT_TRUE(e.selectionne());  // hidden by the search, still shown
    EXPECT_EQ(e.selectionne()->nom, "AGB");
    e.remplacer({fournisseur(1, "SOBEBRA", 12000)});  // reloaded: AGB deactivated meanwhile
    EXPECT_FALSE(e.selectionne());
    e.selectionner(1);
    // The selection follows the id into the reloaded list, so it shows the new balance and not the
    // 15000 first loaded.
    EXPECT_EQ(e.selectionne()->soldeCredit, Montant::unites(12000));
    EXPECT_EQ(e.texteCompte(), "1 fournisseur");
}

struct CasSousTitre {
    qint64 solde;
    const char* tel;
    int recus, rendus;
    const char* attendu;
};

class SousTitre : public ::testing::TestWithParam<CasSousTitre> {};

TEST_P(SousTitre, SelonDetteEtEmballages) {
    const CasSousTitre& c = GetParam();
    EXPECT_EQ(simple(sousTitre(fournisseur(1, "X", c.solde, c.tel, {emb(1, c.recus, c.rendus)}))),
              QString::fromUtf8(c.attendu));
}

// Debt comes first, then crates held, and the phone stands in when both are exactly zero. A credit
// of -500 or a held count of 5 - 7 = -2 gives an empty text, without falling back to the phone.
// Cases are named by index because test names accept letters, digits and underscores, not these
// texts.
INSTANTIATE_TEST_SUITE_P(Cas, SousTitre,
                         ::testing::Values(CasSousTitre{15000, "90", 3, 0, "15 000 FCFA  •  3 emb."},
                                           CasSousTitre{15000, "90", 0, 0, "15 000 FCFA"},
                                           CasSousTitre{0, "90", 2, 0, "2 emb."},
                                           CasSousTitre{0, "90 11", 0, 0, "90 11"}, CasSousTitre{0, "", 0, 0, ""},
                                           CasSousTitre{-500, "90", 0, 0, ""}, CasSousTitre{0, "90", 5, 7, ""}),
                         [](const auto& info) { return "c" + std::to_string(info.index); });

struct CasDette {
    const char* texte;
    std::optional<qint64> centimes;  // none: refused
};

class LectureDette : public ::testing::TestWithParam<CasDette> {};

TEST_P(LectureDette, VirgulePointEtRefus) {
    const auto m = lireDette(QString::fromUtf8(GetParam().texte));
    // Both sides must agree on refusal before either is dereferenced; the ASSERT ends the test
    // otherwise.
    ASSERT_EQ(m.has_value(), GetParam().centimes.has_value());
    if (m) {
        EXPECT_EQ(*m, Montant::centimes(*GetParam().centimes));
    }
}

// One comma or one dot is the decimal mark, so "1.500" is one and a half, 150 hundredths, and not
// fifteen hundred. Spaces are dropped, an empty text is zero, and a dot together with a comma is
// refused.
INSTANTIATE_TEST_SUITE_P(Textes, LectureDette,
                         ::testing::Values(CasDette{"12,5", 1250}, CasDette{"1.500", 150}, CasDette{"-2000", -200000},
                                           CasDette{" 15 000 ", 1500000}, CasDette{"", 0},
                                           CasDette{"1.500,5", std::nullopt}, CasDette{"-", std::nullopt},
                                           CasDette{"12a", std::nullopt}),
                         [](const auto& info) { return testsupport::nomDeCas(info.index, info.param.texte); });

Emballage type(qint64 id, const char* nom, const char* genre = "emballage", bool livrable = true) {
    Emballage e;
    e.id = id;
    e.nom = QString::fromUtf8(nom);
    e.type = QString::fromUtf8(genre);
    e.livrable = livrable;
    return e;
}

TEST(FormulaireFournisseur, NouveauAvecSeulementUnNom) {
    FormulaireFournisseur f(std::nullopt, {type(1, "Casier 24")});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(f.saisie()));  // blank name: nothing happens
    f.nom = QStringLiteral("  AGB ");
    // saisie() returns a variant: nothing, an entry or a refusal. std::get throws if it holds
    // another alternative, which fails the test.
    const auto s = std::get<SaisieFournisseur>(f.saisie());
    EXPECT_FALSE(s.id);
    EXPECT_EQ(s.nom, "AGB");
    EXPECT_TRUE(s.solde.estNul());
    EXPECT_TRUE(s.emballages.isEmpty());
}

TEST(FormulaireFournisseur, ModifierGardeLeContactEtEnvoieLesChangements) {
    Fournisseur x = fournisseur(9, "SOBEBRA", 0, "90", {emb(1, 8, 3), emb(2, 1, 1), emb(3, 4, 0)});
    x.soldeCredit = Montant::centimes(150060);
    x.contact = QStringLiteral("M. Kossi");
    FormulaireFournisseur f(x, {type(1, "Casier 24"), type(2, "Casier 12"), type(3, "Palette", "palette")});
    // The balance of 1500.60 is shown rounded to a whole number.
    EXPECT_EQ(f.dette, "1501");
    EXPECT_EQ(f.soldesEmballages.value(1), "5");
    EXPECT_EQ(f.soldesEmballages.value(2), "");   // nothing held: empty
    EXPECT_EQ(f.soldesEmballages.value(3), "4");  // hidden, kept
    EXPECT_FALSE(emballageAffiche(f.emballages()[2]));
    f.soldesEmballages[1] = QStringLiteral("7");
    f.soldesEmballages[2] = QStringLiteral("-");
    auto s = std::get<SaisieFournisseur>(f.saisie());
    EXPECT_EQ(s.id, 9);
    EXPECT_EQ(s.contact, "M. Kossi");
    EXPECT_EQ(s.solde, Montant::unites(1501));
    // The loaded balance travels untouched beside the typed one: 1500.60 against 1501. The crates
    // do likewise, 5 loaded against 7 typed.
    EXPECT_EQ(s.soldeCharge, Montant::centimes(150060));
    // Packaging 1 carries the typed 7, and the lone "-" of packaging 2 is left out without
    // refusing the form. The pallet's 4 is sent although its field is not displayed.
    EXPECT_EQ(s.emballages, (QMap<qint64, int>{{1, 7}, {3, 4}}));
    EXPECT_EQ(s.emballagesCharges.value(1), 5);

    f.dette = QStringLiteral("1.500,5");
    const auto refus = f.saisie();
    ASSERT_TRUE(std::holds_alternative<FormulaireFournisseur::Refus>(refus));
    EXPECT_EQ(std::get<FormulaireFournisseur::Refus>(refus).message, "Le crédit saisi n'est pas un nombre.");
}

TEST(FormulaireFournisseur, DetteNulleChampVide) {
    FormulaireFournisseur f(fournisseur(2, "AGB"), {});
    EXPECT_EQ(f.dette, "");
    EXPECT_TRUE(std::get<SaisieFournisseur>(f.saisie()).solde.estNul());
}

TEST(DialogPaiement, RetoursEtEnvoi) {
    const Fournisseur x = fournisseur(1, "SOBEBRA", 5000, "", {emb(1, 8, 3), emb(2, 2, 2), emb(3, 1, 0)});
    ASSERT_EQ(emballagesDetenus(x).size(), 2);  // nothing held of packaging 2
    // Packaging 2 is dropped because 2 - 2 leaves nothing held, and the -1 because it is negative.
    const auto r = retoursSaisis(x, {{1, QStringLiteral("9")}, {2, QStringLiteral("4")}, {3, QStringLiteral("-1")}});
    ASSERT_EQ(r.size(), 1);  // above the crates held is handed over as typed
    EXPECT_EQ(r[0].emballageId, 1);
    EXPECT_EQ(r[0].quantite, 9);
    EXPECT_TRUE(retoursSaisis(x, {{1, QStringLiteral("2a")}, {3, QStringLiteral("  ")}}).isEmpty());
    EXPECT_EQ(Montant::lireChiffres(QStringLiteral("12 500")), Montant::unites(12500));
    EXPECT_EQ(Montant::lireChiffres(QString()), Montant());
    // Either crates handed back or an amount is enough to send; with neither there is nothing to
    // record.
    EXPECT_TRUE(paiementAEnvoyer(Montant(), r));
    EXPECT_FALSE(paiementAEnvoyer(Montant(), {}));
    EXPECT_TRUE(paiementAEnvoyer(Montant::unites(20000), {}));
}

// Unlike the supplier form's debt, this field takes neither a comma nor inner spaces. Such a text,
// or a negative one, reads as a zero amount; outer spaces are trimmed.
TEST(DialogDebit, PointDecimalSeulement) {
    EXPECT_EQ(lireMontantDebit(QStringLiteral(" 2500.75 ")), Montant::centimes(250075));
    EXPECT_EQ(lireMontantDebit(QStringLiteral("2 500")), Montant());
    EXPECT_EQ(lireMontantDebit(QStringLiteral("2500,5")), Montant());
    EXPECT_EQ(lireMontantDebit(QStringLiteral("-5")), Montant());
}

TEST(Avatar, Initiale) {
    EXPECT_EQ(initiale(QStringLiteral("sobebra")), "S");
    EXPECT_EQ(initiale(QString()), "?");
}

}  // namespace

/*
 * Checks how client, payment and folio models turn nullable text columns into typed values, and
 * what they derive from them. Rows are built in memory with DbLigne::depuis, so no database is
 * involved. Null or unreadable optional columns fall back to a default, while a client id that
 * cannot be read is refused with an exception. Names, initials and the amount still due are
 * checked through parameter tables.
 */
#include "models/client.h"

#include <gtest/gtest.h>

namespace {

struct CasNom {
    const char* nom;
    const char* prenom;
    const char* complet;
    const char* initiales;
};

class ClientNom : public ::testing::TestWithParam<CasNom> {};

// Names go through fromUtf8 because the table holds accented letters as plain char strings.
TEST_P(ClientNom, NomCompletEtInitiales) {
    Client c;
    c.nom = QString::fromUtf8(GetParam().nom);
    c.prenom = QString::fromUtf8(GetParam().prenom);
    EXPECT_EQ(c.nomComplet(), QString::fromUtf8(GetParam().complet));
    EXPECT_EQ(c.initiales(), QString::fromUtf8(GetParam().initiales));
}

// The first name comes before the surname in both results, so Traoré and Awa give "Awa Traoré" and
// AT. With several words the initials take the first letter of the first two, hence BD for the
// bar; a single word gives its first two letters, or one if that is all it has. Outer spaces are
// trimmed but inner runs are kept, and blank input gives empty strings. Cases are named by index
// since test names cannot carry spaces or accents.
INSTANTIATE_TEST_SUITE_P(Cas, ClientNom,
                         ::testing::Values(CasNom{"  Kouassi  ", "", "Kouassi", "KO"}, CasNom{"", "Awa", "Awa", "AW"},
                                           CasNom{"Traoré", "Awa", "Awa Traoré", "AT"},
                                           CasNom{"bar du   port sud", "", "bar du   port sud", "BD"},
                                           CasNom{"édouard", "", "édouard", "ÉD"}, CasNom{"x", "", "x", "X"},
                                           CasNom{"", "", "", ""}, CasNom{"   ", "", "", ""}),
                         [](const auto& info) { return "cas" + std::to_string(info.index); });

// Every value is text, as the row type takes it, and nullopt stands for SQL NULL. The id defaults
// to 7 so that only the tests about a bad id need to pass one.
DbLigne ligneClient(std::optional<QString> type, std::optional<QString> solde, std::optional<QString> actif,
                    std::optional<QString> id = QStringLiteral("7")) {
    return DbLigne::depuis({{"id", id},
                            {"nom", QStringLiteral("Kouassi")},
                            {"prenom", std::nullopt},
                            {"telephone", std::nullopt},
                            {"adresse", std::nullopt},
                            {"type_client", type},
                            {"solde", solde},
                            {"actif", actif}});
}

TEST(ClientLecture, ValeursParDefautDesColonnesNulles) {
    const Client c = Client::fromJson(ligneClient(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(c.id, 7);
    EXPECT_EQ(c.prenom, QString());
    EXPECT_EQ(c.telephone, QString());
    EXPECT_EQ(c.typeClient, "standard");
    EXPECT_EQ(c.labelType(), "Standard");
    EXPECT_EQ(c.solde, Montant());
    EXPECT_TRUE(c.actif);
}

TEST(ClientLecture, ValeursStockees) {
    const Client ordinaire = Client::fromJson(ligneClient("ordinaire", "-2500.50", "0"));
    EXPECT_EQ(ordinaire.labelType(), "Ordinaire");
    // The sign and both decimals must survive: "-2500.50" is -250050 centimes.
    EXPECT_EQ(ordinaire.solde, Montant::centimes(-250050));
    EXPECT_FALSE(ordinaire.actif);
    // The client import writes "normal": shown as stored.
    EXPECT_EQ(Client::fromJson(ligneClient("normal", "abc", "1")).labelType(), "normal");
    // A balance that is not a number reads as zero instead of throwing, unlike the id.
    EXPECT_EQ(Client::fromJson(ligneClient("normal", "abc", "1")).solde, Montant());
}

TEST(ClientLecture, IdentifiantIlisibleRefuse) {
    EXPECT_THROW(Client::fromJson(ligneClient("standard", "0", "1", QStringLiteral("x"))), ErreurMetier);
    // A null id is refused just like an unreadable one; no default is put in its place.
    EXPECT_THROW(Client::fromJson(ligneClient("standard", "0", "1", std::nullopt)), ErreurMetier);
}

TEST(VersementClientLecture, ModeParDefautEtRemboursementNegatif) {
    const auto v = VersementClient::fromJson(DbLigne::depuis({{"montant", QStringLiteral("-2000.00")},
                                                              {"mode_paiement", std::nullopt},
                                                              {"notes", std::nullopt},
                                                              {"created_at", QStringLiteral("2026-03-04 10:20:30")}}));
    EXPECT_EQ(v.montant, Montant::unites(-2000));
    EXPECT_EQ(v.modePaiement, "especes");
    EXPECT_EQ(v.notes, QString());
    EXPECT_EQ(v.createdAt, QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
}

TEST(VersementClientLecture, DateIlisibleResteAbsente) {
    // The row carries created_at alone, so this also shows that the other columns may be missing
    // without an exception.
    const auto v = VersementClient::fromJson(DbLigne::depuis({{"created_at", QStringLiteral("hier")}}));
    EXPECT_FALSE(v.createdAt.isValid());
}

struct CasReste {
    std::optional<QString> total;
    std::optional<QString> paye;
    Montant reste;
};

class FolioResumeReste : public ::testing::TestWithParam<CasReste> {};

// The amount due is the total less what was paid, never below zero: 7000 less 4000 leaves 3000,
// while 7000 less 10000 gives zero and not -3000. A null amount counts as zero, so an unpaid folio
// owes its full total.
TEST_P(FolioResumeReste, ResteAPayer) {
    const auto f = FolioResume::fromJson(DbLigne::depuis(
        {{"id", QStringLiteral("3")}, {"montant_total", GetParam().total}, {"montant_paye", GetParam().paye}}));
    EXPECT_EQ(f.resteAPayer(), GetParam().reste);
}

INSTANTIATE_TEST_SUITE_P(Cas, FolioResumeReste,
                         ::testing::Values(CasReste{"7000.00", std::nullopt, Montant::unites(7000)},  // order folio
                                           CasReste{"7000.00", "10000.00", Montant()},                // change given
                                           CasReste{"7000.00", "4000.00", Montant::unites(3000)},
                                           CasReste{std::nullopt, std::nullopt, Montant()}),
                         [](const auto& info) { return "cas" + std::to_string(info.index); });

}  // namespace

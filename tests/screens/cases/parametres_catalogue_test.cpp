// The permission vocabulary of the user editor: the catalogue, the role presets, the prerequisites a
// sub-right pulls in and the module boxes.

#include "screens/parametres/catalogue_permissions.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace permissions;

TEST(Catalogue, CentNeufCodesDansLOrdreDAffichage) {
    const QList<int>& l = listeComplete();
    ASSERT_EQ(l.size(), 109);
    // Each module number comes just before its own sub-rights, in the order of the editor.
    EXPECT_EQ(l.mid(0, 5), (QList<int>{1, 101, 102, 115, 116}));
    EXPECT_EQ(l.mid(103), (QList<int>{12, 1201, 1205, 1202, 1203, 1206}));
    // A set drops duplicates, so an equal size proves that no code appears twice.
    EXPECT_EQ(QSet<int>(l.begin(), l.end()).size(), 109);
    QList<int> modules;
    int sous = 0;
    for (const ModuleDef& m : kModules()) {
        modules << m.numero;
        sous += int(m.sousDroits.size());
    }
    EXPECT_EQ(modules, (QList<int>{1, 2, 8, 9, 10, 11, 15, 12}));
    // The 8 modules and their 101 sub-rights add up to the 109 codes of the full list.
    EXPECT_EQ(sous, 101);
    // Codes of the permission model the editor never offers.
    for (int c : {103, 1204, 13, 14, 906, 911, 912, 913, 919, 920, 921, 922}) EXPECT_FALSE(l.contains(c)) << c;
}

TEST(Catalogue, PresetsDesRoles) {
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::admin), listeComplete());
    const QList<int> gerant = permissionsDefautRole(RoleUtilisateur::gerant);
    // The full list of 109 less the six excluded codes leaves 103; the other 23 missing codes are
    // module 9 and its sub-rights.
    EXPECT_EQ(gerant.size(), 80);
    for (int c : {9, 901, 928, 116, 117, 1311, 1314, 1317, 1320}) EXPECT_FALSE(gerant.contains(c)) << c;
    EXPECT_EQ(gerant.mid(0, 5), (QList<int>{1, 101, 102, 115, 104}));
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::caissier).size(), 22);
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::comptable).size(), 20);
    // Code 14 is not in the catalogue, so this preset grants something the editor has no box for.
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::serveur), QList<int>{14});
    // A new list each time: editing one leaves the next untouched.
    QList<int> p = permissionsDefautRole(RoleUtilisateur::caissier);
    p.clear();
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::caissier).first(), 1);
}

// Each role's preset, code for code in its order (the administrator's is the whole catalogue).
struct CasPreset {
    const char* nom;
    RoleUtilisateur role;
    QList<int> attendu;
};

class Presets : public ::testing::TestWithParam<CasPreset> {};

// Lists are compared in order. The accountant's has module 12 before 15, the opposite of the
// catalogue, so sorting a preset by the catalogue would fail here.
TEST_P(Presets, ExactementLesCodesDuRole) { EXPECT_EQ(permissionsDefautRole(GetParam().role), GetParam().attendu); }

INSTANTIATE_TEST_SUITE_P(Table, Presets,
                         ::testing::Values(CasPreset{"Caissier",
                                                     RoleUtilisateur::caissier,
                                                     {1,  101,  102,  115,  104,  105, 106,  111,  113,  114,  119,
                                                      11, 1101, 1102, 1106, 1107, 15,  1302, 1303, 1310, 1312, 1313}},
                                           CasPreset{"Comptable",
                                                     RoleUtilisateur::comptable,
                                                     {1,    107,  109, 110,  111,  119,  8,  11,   1101, 1103,
                                                      1104, 1105, 12,  1201, 1202, 1203, 15, 1302, 1303, 1304}},
                                           CasPreset{"Serveur", RoleUtilisateur::serveur, {14}}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The manager's: the whole catalogue in its order, less the settings and six cancellations or deletions.
TEST(Catalogue, PresetDuGerantSansParametresNiAnnulations) {
    const QList<int> exclus{116, 117, 1311, 1314, 1317, 1320};
    QList<int> attendu;
    for (int c : listeComplete())
        if (moduleDe(c)->numero != 9 && !exclus.contains(c)) attendu << c;
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::gerant), attendu);
}

// The whole prerequisite table: every code of the catalogue, with the one it pulls in or none.
TEST(Catalogue, PrerequisDeChaqueCode) {
    // Maps a code to the one it requires; a code absent from the map must have none. No required
    // code is itself a key, so there are no chains and a single lookup is enough: 915 needs 903,
    // and 903 needs nothing further.
    QHash<int, int> attendu{{116, 115}, {117, 105}, {213, 204}};
    for (int c : {205, 206, 207, 208}) attendu.insert(c, 201);
    for (int c : {209, 210, 211, 212, 214}) attendu.insert(c, 203);
    for (int c : {929, 930}) attendu.insert(c, 901);
    for (int c : {914, 915, 916}) attendu.insert(c, 903);
    for (int c : {917, 918}) attendu.insert(c, 905);
    for (int c : {923, 924, 925, 926, 927, 928}) attendu.insert(c, 904);
    for (int c = 1008; c <= 1014; ++c) attendu.insert(c, 1001);
    for (int c : listeComplete()) {
        const std::optional<int> p = prerequis(c);
        if (attendu.contains(c))
            EXPECT_EQ(p, std::optional<int>(attendu.value(c))) << c;
        else
            EXPECT_EQ(p, std::nullopt) << c;
    }
}

struct CasPrerequis {
    const char* nom;
    int code;
    QList<int> attendu;  // checking `code` on an empty list
};

class Prerequis : public ::testing::TestWithParam<CasPrerequis> {};

TEST_P(Prerequis, CocherUnSousDroitAjouteSonPrerequisPuisSonModule) {
    const CasPrerequis& c = GetParam();
    QList<int> p;
    // Starting from an empty list shows the order of insertion: the code, its prerequisite if any,
    // then the module number. So 915 gives 915, 903, 9, and 1102 gives 1102, 11.
    basculerSousDroit(p, *moduleDe(c.code), c.code);
    EXPECT_EQ(p, c.attendu);
}

INSTANTIATE_TEST_SUITE_P(Table, Prerequis,
                         ::testing::Values(CasPrerequis{"ModifierUtilisateur", 915, {915, 903, 9}},
                                           CasPrerequis{"AnnulerEncaissement", 116, {116, 115, 1}},
                                           CasPrerequis{"AnnulerRetour", 117, {117, 105, 1}},
                                           CasPrerequis{"NouveauFournisseur", 205, {205, 201, 2}},
                                           CasPrerequis{"ModifierCommande", 214, {214, 203, 2}},
                                           CasPrerequis{"ImprimerVersements", 213, {213, 204, 2}},
                                           CasPrerequis{"BoutiqueComptes", 930, {930, 901, 9}},
                                           CasPrerequis{"NouvelleCaisse", 917, {917, 905, 9}},
                                           CasPrerequis{"Balance", 927, {927, 904, 9}},
                                           CasPrerequis{"SelectionMultiple", 1014, {1014, 1001, 10}},
                                           CasPrerequis{"SansPrerequis", 1102, {1102, 11}},
                                           CasPrerequis{"RetraitDefectueux", 1002, {1002, 10}}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(BoitesModules, DecocherUnPrerequisGardeLesSousDroits) {
    QList<int> p;
    const ModuleDef& m9 = *moduleDe(9);
    // The first pass gives 914, 903, 9; the next two add only 915 and 916, since the prerequisite
    // and the module are already there. Unchecking 903 then removes that code alone and leaves
    // those that depend on it.
    for (int c : {914, 915, 916}) basculerSousDroit(p, m9, c);
    basculerSousDroit(p, m9, 903);
    EXPECT_EQ(p, (QList<int>{914, 9, 915, 916}));
    // The last sub-right unchecked takes the module away.
    for (int c : {914, 915, 916}) basculerSousDroit(p, m9, c);
    EXPECT_TRUE(p.isEmpty());
}

TEST(BoitesModules, ModulePartielPuisPleinPuisVide) {
    const ModuleDef& m11 = *moduleDe(11);
    // A sub-right without its module number already counts as partly checked. Toggling a partial
    // module completes it: 1101 keeps its place, then 11 and the missing codes follow. Toggling a
    // full one empties it.
    QList<int> p{1101};
    EXPECT_TRUE(modulePartiellementCoche(p, m11));
    basculerModule(p, m11);
    EXPECT_TRUE(moduleCompletementCoche(p, m11));
    EXPECT_EQ(p, (QList<int>{1101, 11, 1102, 1103, 1104, 1105, 1106, 1107, 1108}));
    basculerModule(p, m11);
    EXPECT_TRUE(p.isEmpty());
    // Fully checked counts the sub-rights, with or without the module number.
    p = m11.codesSousDroits();
    EXPECT_TRUE(moduleCompletementCoche(p, m11));
}

TEST(BoitesModules, StatistiquesSansSousDroits) {
    // With no sub-rights to count, the module's own number decides: it is either checked or not,
    // never partial. Code 1 belongs to another module and must survive both toggles.
    const ModuleDef& m8 = *moduleDe(8);
    QList<int> p{1};
    basculerModule(p, m8);
    EXPECT_EQ(p, (QList<int>{1, 8}));
    EXPECT_TRUE(moduleCompletementCoche(p, m8));
    EXPECT_FALSE(modulePartiellementCoche(p, m8));
    basculerModule(p, m8);
    EXPECT_EQ(p, QList<int>{1});
}

TEST(BoitesModules, CodesHorsCatalogueGardesParLesEditions) {
    // Checking 101 gives 103, 1204, 1, 101; unchecking it leaves module 1 without a sub-right, so
    // 1 goes too, even though it was there at the start. Code 103 does not hold the module back,
    // because it is not among its catalogued sub-rights.
    QList<int> p{103, 1204, 1};
    basculerSousDroit(p, *moduleDe(1), 101);
    basculerSousDroit(p, *moduleDe(1), 101);
    EXPECT_EQ(p, (QList<int>{103, 1204}));
}

}  // namespace

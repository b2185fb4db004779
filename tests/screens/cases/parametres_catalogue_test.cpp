// The permission vocabulary of the user editor: the catalogue, the role presets, the prerequisites a
// sub-right pulls in and the module boxes.

#include "screens/parametres/catalogue_permissions.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using namespace permissions;

TEST(Catalogue, CentNeufCodesDansLOrdreDAffichage) {
    const QList<int>& l = listeComplete();
    ASSERT_EQ(l.size(), 109);
    EXPECT_EQ(l.mid(0, 5), (QList<int>{1, 101, 102, 115, 116}));
    EXPECT_EQ(l.mid(103), (QList<int>{12, 1201, 1205, 1202, 1203, 1206}));
    EXPECT_EQ(QSet<int>(l.begin(), l.end()).size(), 109);
    QList<int> modules;
    int sous = 0;
    for (const ModuleDef& m : kModules()) {
        modules << m.numero;
        sous += int(m.sousDroits.size());
    }
    EXPECT_EQ(modules, (QList<int>{1, 2, 8, 9, 10, 11, 15, 12}));
    EXPECT_EQ(sous, 101);
    // Codes of the permission model the editor never offers.
    for (int c : {103, 1204, 13, 14, 906, 911, 912, 913, 919, 920, 921, 922}) EXPECT_FALSE(l.contains(c)) << c;
}

TEST(Catalogue, PresetsDesRoles) {
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::admin), listeComplete());
    const QList<int> gerant = permissionsDefautRole(RoleUtilisateur::gerant);
    EXPECT_EQ(gerant.size(), 80);
    for (int c : {9, 901, 928, 116, 117, 1311, 1314, 1317, 1320}) EXPECT_FALSE(gerant.contains(c)) << c;
    EXPECT_EQ(gerant.mid(0, 5), (QList<int>{1, 101, 102, 115, 104}));
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::caissier).size(), 22);
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::comptable).size(), 20);
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::serveur), QList<int>{14});
    // A new list each time: editing one leaves the next untouched.
    QList<int> p = permissionsDefautRole(RoleUtilisateur::caissier);
    p.clear();
    EXPECT_EQ(permissionsDefautRole(RoleUtilisateur::caissier).first(), 1);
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
    for (int c : {914, 915, 916}) basculerSousDroit(p, m9, c);
    basculerSousDroit(p, m9, 903);
    EXPECT_EQ(p, (QList<int>{914, 9, 915, 916}));
    // The last sub-right unchecked takes the module away.
    for (int c : {914, 915, 916}) basculerSousDroit(p, m9, c);
    EXPECT_TRUE(p.isEmpty());
}

TEST(BoitesModules, ModulePartielPuisPleinPuisVide) {
    const ModuleDef& m11 = *moduleDe(11);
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
    QList<int> p{103, 1204, 1};
    basculerSousDroit(p, *moduleDe(1), 101);
    basculerSousDroit(p, *moduleDe(1), 101);
    EXPECT_EQ(p, (QList<int>{103, 1204}));
}

}  // namespace

/*
 * Pins down how rows of optional text columns turn into shop settings, reference-list entries and
 * user accounts, and what replaces a column that is NULL, unreadable or unknown. Tables of cases
 * feed parameterised tests: a case gives the stored text and the expected result, and the test
 * builds a small row, reads it through the model and compares. Plain tests cover whole records,
 * copies and the keys whose absence must throw. Defaults differ from column to column, so a
 * changed default in the model has to be matched here by hand.
 */
#include "models/parametres.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace parametres_modele_test {

using Colonnes = QList<std::pair<QString, std::optional<QString>>>;

DbLigne ligne(const Colonnes& c) { return DbLigne::depuis(c); }

// ---------------------------------------------------------------- shop record read rules

struct CasLecture {
    const char* nom;
    const char* colonne;
    // std::nullopt stands for SQL NULL and is not the same as an empty string: devise gives FCFA
    // for the first and stays empty for the second.
    std::optional<QString> stocke;
    // Turns the field under test into text, so that strings, booleans and numbers can share one
    // table and one comparison.
    std::function<QString(const ConfigCave&)> champ;
    QString attendu;
};
void PrintTo(const CasLecture& c, std::ostream* os) { *os << c.nom; }

QString b(bool v) { return v ? QStringLiteral("vrai") : QStringLiteral("faux"); }
// QString::number drops trailing zeros, which is why a stored "18.00" is expected as "18" and
// "2.500" as "2.5".
QString n(double v) { return QString::number(v); }

class ConfigCaveLecture : public ::testing::TestWithParam<CasLecture> {};

TEST_P(ConfigCaveLecture, LitLaColonneSelonSaRegle) {
    const CasLecture& c = GetParam();
    // The row holds just the id and the column under test, so the result cannot depend on a
    // neighbouring column.
    const ConfigCave lu = ConfigCave::fromJson(
        ligne({{QStringLiteral("id"), QStringLiteral("1")}, {QString::fromLatin1(c.colonne), c.stocke}}));
    EXPECT_EQ(c.champ(lu), c.attendu);
}

const auto kNom = [](const ConfigCave& c) { return c.nom; };
const auto kDevise = [](const ConfigCave& c) { return c.devise; };

// The cases show three kinds of rule. A NULL boolean takes its column's own default (logo_sur_pdf
// true, remise_activee false), while the text "true" reads as false. Numbers that do not parse
// give the field's default: "beaucoup" gives 5 for the stock threshold, and "2.5" in a
// whole-number field gives 0, not 2. Closed lists compare exactly, so "indice" is kept but
// "Indice" falls back to "colonne".
INSTANTIATE_TEST_SUITE_P(
    Colonnes, ConfigCaveLecture,
    ::testing::Values(CasLecture{"nomNullResteVide", "nom", std::nullopt, kNom, ""},
                      CasLecture{"deviseVideResteVide", "devise", QStringLiteral(""), kDevise, ""},
                      CasLecture{"deviseNullDonneFcfa", "devise", std::nullopt, kDevise, "FCFA"},
                      CasLecture{"logoPdfNullVrai", "logo_sur_pdf", std::nullopt,
                                 [](const ConfigCave& c) { return b(c.logoSurPdf); }, "vrai"},
                      CasLecture{"logoPdfZeroFaux", "logo_sur_pdf", QStringLiteral("0"),
                                 [](const ConfigCave& c) { return b(c.logoSurPdf); }, "faux"},
                      CasLecture{"logoPdfAutreTexteFaux", "logo_sur_pdf", QStringLiteral("true"),
                                 [](const ConfigCave& c) { return b(c.logoSurPdf); }, "faux"},
                      CasLecture{"remiseNullFaux", "remise_activee", std::nullopt,
                                 [](const ConfigCave& c) { return b(c.remiseActivee); }, "faux"},
                      CasLecture{"mobileMoneyNullVrai", "mobile_money_actif", std::nullopt,
                                 [](const ConfigCave& c) { return b(c.mobileMoneyActif); }, "vrai"},
                      CasLecture{"seuilIllisibleDonne5", "seuil_stock_minimum_defaut", QStringLiteral("beaucoup"),
                                 [](const ConfigCave& c) { return n(c.seuilStockMinimumDefaut); }, "5"},
                      CasLecture{"seuilDecimal", "seuil_stock_minimum_defaut", QStringLiteral("2.500"),
                                 [](const ConfigCave& c) { return n(c.seuilStockMinimumDefaut); }, "2.5"},
                      CasLecture{"remisePctIllisibleDonne0", "remise_defaut_pct", QStringLiteral("dix"),
                                 [](const ConfigCave& c) { return n(c.remiseDefautPct); }, "0"},
                      CasLecture{"tauxTvaLu", "taux_tva", QStringLiteral("18.00"),
                                 [](const ConfigCave& c) { return n(c.tauxTva); }, "18"},
                      CasLecture{"validiteAvecDecimalesDonne0", "avoir_monnaie_validite_valeur", QStringLiteral("2.5"),
                                 [](const ConfigCave& c) { return n(c.avoirMonnaieValiditeValeur); }, "0"},
                      CasLecture{"validiteEntiere", "avoir_boisson_validite_valeur", QStringLiteral("30"),
                                 [](const ConfigCave& c) { return n(c.avoirBoissonValiditeValeur); }, "30"},
                      CasLecture{"uniteNullJours", "avoir_boisson_validite_unite", std::nullopt,
                                 [](const ConfigCave& c) { return c.avoirBoissonValiditeUnite; }, "jours"},
                      CasLecture{"reserveIndiceGarde", "affichage_stock_reserve", QStringLiteral("indice"),
                                 [](const ConfigCave& c) { return c.affichageStockReserve; }, "indice"},
                      CasLecture{"reserveInconnueDonneColonne", "affichage_stock_reserve", QStringLiteral("Indice"),
                                 [](const ConfigCave& c) { return c.affichageStockReserve; }, "colonne"},
                      CasLecture{"formatNullA4", "format_facture", std::nullopt,
                                 [](const ConfigCave& c) { return c.formatFacture; }, "A4"},
                      CasLecture{"routageNullToutes", "routage_caisse", std::nullopt,
                                 [](const ConfigCave& c) { return c.routageCaisse; }, "toutes"}),
    [](const ::testing::TestParamInfo<CasLecture>& i) { return std::string(i.param.nom); });

TEST(ConfigCave, ConfigurationVideNommeeTolvaneAvecLesDefauts) {
    const ConfigCave v = ConfigCave::_configVide();
    EXPECT_EQ(v.nom, u"TOLVANE");
    EXPECT_EQ(v.devise, u"FCFA");
    EXPECT_EQ(v.formatFacture, u"A4");
    EXPECT_TRUE(v.logoSurTickets && v.logoSurPdf && v.mobileMoneyActif && v.qteCasierActif);
    EXPECT_FALSE(v.carteActif || v.magasinActif || v.remiseActivee);
    EXPECT_EQ(v.routageCaisse, u"toutes");
    EXPECT_EQ(v.seuilStockMinimumDefaut, 5);
    EXPECT_EQ(v.avoirMonnaieValiditeValeur, 0);
    EXPECT_EQ(v.avoirMonnaieValiditeUnite, u"jours");
    // An empty configuration is a valid one and must not be mistaken for a read that failed.
    EXPECT_FALSE(v.lectureEchouee());
    // A row without any column reads the same, except for the name.
    ConfigCave lu = ConfigCave::fromJson(ligne({{QStringLiteral("id"), QStringLiteral("1")}}));
    // A row without nom reads as an empty name, not TOLVANE, so the name is aligned first. The
    // equality then also covers fields that are not checked one by one above, and keeps the two
    // sources of defaults in step.
    lu.nom = v.nom;
    EXPECT_EQ(lu, v);
}

TEST(ConfigCave, CopyWithRemplaceLesChampsDonnesEtGardeLesSeptAutres) {
    // These fields are filled so that a copy which forgot one would show. A5, for instance,
    // differs from the A4 of the empty configuration, so a field rebuilt from defaults fails the
    // test.
    ConfigCave c;
    c.tauxTva = 18;
    c.mentionsLegales = QStringLiteral("Mentions");
    c.enteteFacture = QStringLiteral("Entête");
    c.regimeFiscal = QStringLiteral("RSI");
    c.formatFacture = QStringLiteral("A5");
    c.signataire = QStringLiteral("La gérante");
    c.caissierUniqueActif = true;
    c.ville = QStringLiteral("Lomé");
    // Fields not named in the braces are left unset, which copyWith must take as "keep the current
    // value", not as "reset".
    const ConfigCave d = c.copyWith({.nom = QStringLiteral("Cave du Port"),
                                     .devise = QStringLiteral("XOF"),
                                     .carteActif = true,
                                     .avoirBoissonValiditeValeur = 3});
    EXPECT_EQ(d.nom, u"Cave du Port");
    EXPECT_EQ(d.devise, u"XOF");
    EXPECT_TRUE(d.carteActif);
    EXPECT_EQ(d.avoirBoissonValiditeValeur, 3);
    EXPECT_EQ(d.ville, u"Lomé");
    EXPECT_EQ(d.tauxTva, 18);
    EXPECT_EQ(d.mentionsLegales, c.mentionsLegales);
    EXPECT_EQ(d.enteteFacture, c.enteteFacture);
    EXPECT_EQ(d.regimeFiscal, c.regimeFiscal);
    EXPECT_EQ(d.formatFacture, u"A5");
    EXPECT_EQ(d.signataire, c.signataire);
    EXPECT_TRUE(d.caissierUniqueActif);
    // With nothing given, the copy must equal its source as a whole, which guards the fields the
    // checks above do not name.
    EXPECT_EQ(c.copyWith({}), c);
}

// ---------------------------------------------------------------- reference lists

TEST(ListesReference, EmballageTypeLivrableEtValeur) {
    const Emballage palette = Emballage::fromJson(ligne({{"id", "3"},
                                                         {"nom", "Palette bois"},
                                                         {"type", "palette"},
                                                         {"valeur", "1500.50"},
                                                         {"actif", "1"},
                                                         {"livrable", "0"}}));
    EXPECT_EQ(palette.type, u"palette");
    // The amount is compared in hundredths, 1500 x 100 + 50 = 150050, so a lost or rounded decimal
    // part would be seen.
    EXPECT_EQ(palette.valeur, Montant::centimes(150050));
    EXPECT_TRUE(palette.actif);
    EXPECT_FALSE(palette.livrable);

    // The same columns with nothing usable in them. The type is matched with its case, so
    // "Palette" becomes "emballage"; "n/a" gives a zero amount. The two flags part ways on NULL:
    // actif becomes false, livrable becomes true.
    const Emballage autre = Emballage::fromJson(ligne({{"id", "4"},
                                                       {"nom", std::nullopt},
                                                       {"type", "Palette"},
                                                       {"valeur", "n/a"},
                                                       {"actif", std::nullopt},
                                                       {"livrable", std::nullopt}}));
    EXPECT_EQ(autre.type, u"emballage");
    EXPECT_EQ(autre.nom, u"");
    EXPECT_TRUE(autre.valeur.estNul());
    EXPECT_FALSE(autre.actif);
    EXPECT_TRUE(autre.livrable);
}

TEST(ListesReference, UneCleNonEntiereRendLaLigneInutilisable) {
    // A usable id is not enough: the NULL banque_id alone makes the row unusable. The next two
    // rows fail on the id itself, once as text and once as NULL. Throwing keeps such a row from
    // passing for one with key 0.
    EXPECT_THROW(CompteBancaire::fromJson(ligne({{"id", "1"}, {"banque_id", std::nullopt}, {"intitule", "Courant"}})),
                 ErreurMetier);
    EXPECT_THROW(Caisse::fromJson(ligne({{"id", "un"}, {"nom", "Bar"}})), ErreurMetier);
    EXPECT_THROW(Banque::fromJson(ligne({{"id", std::nullopt}})), ErreurMetier);
    // By contrast, NULL in a plain text column such as numero_compte is accepted and reads as an
    // empty string.
    const CompteBancaire c = CompteBancaire::fromJson(ligne(
        {{"id", "7"}, {"banque_id", "2"}, {"intitule", "Courant"}, {"numero_compte", std::nullopt}, {"actif", "1"}}));
    EXPECT_EQ(c.banqueId, 2);
    EXPECT_EQ(c.numeroCompte, u"");
}

// ---------------------------------------------------------------- accounts

struct CasRole {
    const char* nom;
    // std::nullopt means a NULL role, which has to give the same result as a name that is not
    // known.
    std::optional<QString> stocke;
    RoleUtilisateur attendu;
};
void PrintTo(const CasRole& c, std::ostream* os) { *os << c.nom; }

class RoleLu : public ::testing::TestWithParam<CasRole> {};

TEST_P(RoleLu, ParSonNomExactSinonCaissier) {
    const Utilisateur u = Utilisateur::fromJson(ligne({{"id", "5"}, {"role", GetParam().stocke}}));
    EXPECT_EQ(u.role, GetParam().attendu);
}

// Names must match exactly, case included: "Gerant" is not recognised. Whatever fails to match
// falls to caissier, so "super_admin" does not yield admin rights. The superAdmin case name is
// spelled without an underscore, but the stored text is what counts.
INSTANTIATE_TEST_SUITE_P(
    Roles, RoleLu,
    ::testing::Values(CasRole{"admin", QStringLiteral("admin"), RoleUtilisateur::admin},
                      CasRole{"serveur", QStringLiteral("serveur"), RoleUtilisateur::serveur},
                      CasRole{"comptable", QStringLiteral("comptable"), RoleUtilisateur::comptable},
                      CasRole{"superAdmin", QStringLiteral("super_admin"), RoleUtilisateur::caissier},
                      CasRole{"majuscules", QStringLiteral("Gerant"), RoleUtilisateur::caissier},
                      CasRole{"inconnu", QStringLiteral("patron"), RoleUtilisateur::caissier},
                      CasRole{"null", std::nullopt, RoleUtilisateur::caissier}),
    [](const ::testing::TestParamInfo<CasRole>& i) { return std::string(i.param.nom); });

struct CasPermissions {
    const char* nom;
    std::optional<QString> stocke;
    // Compared as a list, so both order and repeats matter.
    QList<int> attendu;
};
void PrintTo(const CasPermissions& c, std::ostream* os) { *os << c.nom; }

class PermissionsLues : public ::testing::TestWithParam<CasPermissions> {};

TEST_P(PermissionsLues, GardeLesEntiersPositifsDansLOrdre) {
    // Calls the parser directly on the stored text, without building a row, so that NULL and
    // malformed JSON can be given as they are.
    EXPECT_EQ(Utilisateur::_parsePermissions(GetParam().stocke), GetParam().attendu);
}

// In [1,"9",-2,3.5,901] the 1 and 901 are kept, "9" is converted from text, and -2 and 3.5 are
// dropped, leaving {1, 9, 901}. One bad element does not void the list, and repeats survive. A
// JSON object, text that is not JSON, an empty string and NULL give an empty list instead of an
// error.
INSTANTIATE_TEST_SUITE_P(
    Listes, PermissionsLues,
    ::testing::Values(CasPermissions{"melange", QStringLiteral(R"([1,"9",-2,3.5,901])"), {1, 9, 901}},
                      CasPermissions{"texteIllisible", QStringLiteral(R"([1,"9",-2,"x"])"), {1, 9}},
                      CasPermissions{"doublonsGardes", QStringLiteral("[101,1,101]"), {101, 1, 101}},
                      CasPermissions{"autresTypesIgnores", QStringLiteral(R"([true,null,{"a":1},[2],"1204"])"), {1204}},
                      CasPermissions{"tableauVide", QStringLiteral("[]"), {}},
                      CasPermissions{"objet", QStringLiteral(R"({"a":1})"), {}},
                      CasPermissions{"pasDuJson", QStringLiteral("1,2,3"), {}},
                      CasPermissions{"texteVide", QStringLiteral(""), {}}, CasPermissions{"null", std::nullopt, {}}),
    [](const ::testing::TestParamInfo<CasPermissions>& i) { return std::string(i.param.nom); });

TEST(Utilisateur, PermissionsEcritesSansEspaces) {
    EXPECT_EQ(Utilisateur::permissionsEnJson({}), u"[]");
    // The exact text is checked: elements keep the order given, with no space after the commas.
    EXPECT_EQ(Utilisateur::permissionsEnJson({1, 101, 1204}), u"[1,101,1204]");
}

TEST(Utilisateur, NomCompletEtInitiales) {
    // The same account goes through four states. With both names the first name leads, giving "ama
    // Kossi", and its initial is raised to a capital: "AK". If one name is empty the other
    // supplies a single letter, with no stray space in the full name, and with neither the result
    // is "?".
    Utilisateur u;
    u.nom = QStringLiteral("Kossi");
    EXPECT_EQ(u.nomComplet(), u"Kossi");
    EXPECT_EQ(u.initiales(), u"K");
    u.prenom = QStringLiteral("ama");
    EXPECT_EQ(u.nomComplet(), u"ama Kossi");
    EXPECT_EQ(u.initiales(), u"AK");
    u.nom.clear();
    EXPECT_EQ(u.initiales(), u"A");
    u.prenom.clear();
    EXPECT_EQ(u.initiales(), u"?");
}

TEST(Utilisateur, CaisseEtDerniereConnexionAbsentesQuandIllisibles) {
    // An empty caisse_id must become an absent value and not till 0, and "jamais" an absent login
    // time; neither stops the rest of the row from being read.
    const Utilisateur u = Utilisateur::fromJson(
        ligne({{"id", "2"}, {"login", "ama"}, {"caisse_id", ""}, {"derniere_connexion", "jamais"}, {"actif", "1"}}));
    EXPECT_FALSE(u.caisseId.has_value());
    EXPECT_FALSE(u.derniereConnexion.has_value());
    EXPECT_TRUE(u.actif);
    const Utilisateur v = Utilisateur::fromJson(
        ligne({{"id", "3"}, {"caisse_id", "4"}, {"derniere_connexion", "2024-03-05 08:30:00"}, {"actif", "0"}}));
    EXPECT_EQ(v.caisseId, 4);
    // ASSERT stops the test here if the optional is empty, since the next line dereferences it.
    ASSERT_TRUE(v.derniereConnexion.has_value());
    EXPECT_EQ(v.derniereConnexion->time().hour(), 8);
    EXPECT_FALSE(v.actif);
}

}  // namespace parametres_modele_test

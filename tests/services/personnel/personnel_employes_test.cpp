/*
 * Checks the employee records, the salary settings and the bonus calculations, mostly against a
 * test database. EmployesService keeps an employee's bonus and allowance lines together with their
 * totals, ParametresSalairesService keeps the types, job titles and tiers that those lines and
 * calculations refer to, and PrimesCalculService turns a type plus a hire date or a turnover into
 * an amount. Tests often write through a service and read back by raw SQL, or the reverse, so that
 * both the stored form and the read form are held. One table of cases replays writes under
 * sessions that must be refused.
 */
#include "personnel_fixture.h"
#include "services/commun/droits_session.h"
#include "services/personnel/employes_service.h"
#include "services/personnel/parametres_salaires_service.h"
#include "services/personnel/primes_calcul_service.h"

#include <functional>

namespace {

// ---------------------------------------------------------------- employees

class Employes : public PersonnelTest {
protected:
    EmployesService service(const SessionUtilisateur& s) const { return EmployesService(db(), s); }
    // The padded first name and job title let the creation test prove that text is trimmed.
    // Account 20 must exist in utilisateurs for the role to be read back.
    static EmployeSaisie saisie(const QString& nom) {
        EmployeSaisie s;
        s.nom = nom;
        s.prenom = "  Aminata ";
        s.poste = " Caissière ";
        s.utilisateurId = 20;
        s.evaluerCaTotal = true;
        s.dateEmbauche = QDate(2023, 5, 15);
        s.salaireBase = Montant::unites(90000);
        return s;
    }
};

// The two employees of the fixture plus the imported row and the new one make four, read back in
// name order: BA, DIALLO, SOW, ZOUNGRANA. The fixed indexes below rest on that order.
TEST_F(Employes, CreationLectureEtRangImporte) {
    // A row as the legacy import leaves it reads with every default.
    sql("INSERT INTO employes (nom, prenom, poste, actif) VALUES ('ZOUNGRANA', 'Paul', 'Serveur', 1)");
    // The columns are set to NULL by a second statement so that the table's own defaults cannot
    // fill them, and the reading code has to supply the values itself.
    sql("UPDATE employes SET salaire_base = NULL, primes = NULL, indemnites = NULL, evaluer_ca_total = NULL, "
        "actif = NULL WHERE nom = 'ZOUNGRANA'");
    const auto s = service(ali);
    const qint64 id = s.creerEmploye(saisie(" DIALLO "));
    EXPECT_EQ(valeur("SELECT cree_par FROM employes WHERE id = :i", {{"i", id}}), "20");

    const QList<Employe> liste = s.getEmployes();
    ASSERT_EQ(liste.size(), 4);
    EXPECT_EQ(liste[0].nom, "BA");
    EXPECT_EQ(liste[1].nom, "DIALLO");
    EXPECT_EQ(liste[1].prenom, "Aminata");
    EXPECT_EQ(liste[1].nomComplet(), "Aminata DIALLO");
    EXPECT_EQ(liste[1].poste, "Caissière");
    EXPECT_EQ(liste[1].utilisateur_role, "caissier");
    EXPECT_TRUE(liste[1].evaluer_ca_total);
    EXPECT_EQ(liste[1].date_embauche, QDate(2023, 5, 15));
    const Employe& importe = liste[3];
    EXPECT_EQ(importe.nom, "ZOUNGRANA");
    EXPECT_EQ(importe.salaire_base, Montant());
    EXPECT_FALSE(importe.evaluer_ca_total);
    // NULL in actif reads as active, while NULL in evaluer_ca_total reads as false, so the two
    // flags cannot share one default.
    EXPECT_TRUE(importe.actif);
    EXPECT_FALSE(importe.utilisateur_id.has_value());
    EXPECT_FALSE(importe.date_embauche.has_value());

    ASSERT_NO_THROW(s.desactiverEmploye(id, false));
    EXPECT_EQ(s.getEmployes().size(), 3);
    EXPECT_EQ(s.getEmployes(false).size(), 4);
    EXPECT_EQ(s.getEmployes(false)[1].nom, "DIALLO");
    // The linked account gone, the link stays with an empty role.
    sql("DELETE FROM utilisateurs WHERE id = 20");
    EXPECT_EQ(s.getEmployes(false)[1].utilisateur_id, 20);
    EXPECT_EQ(s.getEmployes(false)[1].utilisateur_role, "");
}

// A name of spaces is empty once trimmed and is refused on creation and on update alike. The
// accepted update shows that modifierEmploye writes more than the name: the salary becomes 90000
// with it.
TEST_F(Employes, NomVideRienNEstEcrit) {
    const auto s = service(ali);
    EXPECT_THROW(s.creerEmploye(saisie("   ")), ErreurMetier);
    EXPECT_THROW(s.modifierEmploye(kEmploye, saisie("   ")), ErreurMetier);
    EXPECT_EQ(compter("employes"), 2);
    EXPECT_EQ(valeur("SELECT nom FROM employes WHERE id = 1"), "SOW");
    EXPECT_NO_THROW(s.modifierEmploye(kEmploye, saisie("SOW-DIOP")));
    EXPECT_EQ(valeur("SELECT CONCAT(nom, '/', salaire_base) FROM employes WHERE id = 1"), "SOW-DIOP/90000.00");
}

// Each call replaces all the employee's lines of one kind and rewrites the matching total in
// employes. The total repeats what the lines say, so the two have to change together.
TEST_F(Employes, LignesRemplaceesEtTotalEgalALeurSomme) {
    sql("INSERT INTO types_primes (id, nom) VALUES (1, 'Assiduité'), (2, 'Rendement')");
    sql("INSERT INTO types_indemnites (id, nom) VALUES (1, 'Transport')");
    const auto s = service(ali);
    // Type 1 comes twice, once with zero: the zero leaves no line of its own, so two lines remain
    // and the total is 5000 + 2500 = 7500.
    ASSERT_NO_THROW(
        s.definirPrimesEmploye(kEmploye, {{2, Montant::unites(5000)}, {1, Montant()}, {1, Montant::unites(2500)}}));
    EXPECT_EQ(compter("employe_primes", "employe_id = 1"), 2);
    EXPECT_EQ(valeur("SELECT primes FROM employes WHERE id = 1"), "7500.00");
    const auto lignes = s.getPrimesEmploye(kEmploye);  // by the type's name
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0], (EmployeMontantLigne{1, Montant::unites(2500)}));
    ASSERT_NO_THROW(s.definirIndemnitesEmploye(kEmploye, {{1, Montant::unites(3000)}}));
    EXPECT_EQ(valeur("SELECT indemnites FROM employes WHERE id = 1"), "3000.00");
    // An empty list is a valid replacement: it removes the bonus lines, brings their total to 0.00
    // and leaves the allowances alone.
    ASSERT_NO_THROW(s.definirPrimesEmploye(kEmploye, {}));
    EXPECT_EQ(compter("employe_primes"), 0);
    EXPECT_EQ(valeur("SELECT primes FROM employes WHERE id = 1"), "0.00");
    EXPECT_EQ(s.getIndemnitesEmploye(kEmploye).size(), 1);
    // An unknown employee: nothing written.
    EXPECT_THROW(s.definirPrimesEmploye(99, {{1, Montant::unites(100)}}), ErreurMetier);
    EXPECT_EQ(compter("employe_primes"), 0);
}

// A line whose type does not exist would count in the total and never be read back: the whole
// replacement is refused, naming the field, and the lines and total in place stay.
TEST_F(Employes, TypeInconnuRefuseSansRienChanger) {
    sql("INSERT INTO types_primes (id, nom) VALUES (1, 'Assiduité')");
    sql("INSERT INTO types_indemnites (id, nom) VALUES (1, 'Transport')");
    const auto s = service(ali);
    ASSERT_NO_THROW(s.definirPrimesEmploye(kEmploye, {{1, Montant::unites(2500)}}));
    ASSERT_NO_THROW(s.definirIndemnitesEmploye(kEmploye, {{1, Montant::unites(3000)}}));
    const auto refus = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const ErreurMetier& e) {
            return e.message();
        }
        return QString();
    };
    // The list mixes a known type with an unknown one. Type 1 must keep its 2500 and not take the
    // 100, which proves that no part of a refused list is applied.
    EXPECT_EQ(refus([&] {
                  s.definirPrimesEmploye(kEmploye, {{1, Montant::unites(100)}, {9, Montant::unites(900)}});
              }),
              "Type de prime introuvable (n° 9) : les primes ne sont pas enregistrées.");
    EXPECT_EQ(refus([&] {
                  s.definirIndemnitesEmploye(kEmploye, {{7, Montant::unites(100)}});
              }),
              "Type d'indemnité introuvable (n° 7) : les indemnités ne sont pas enregistrées.");
    EXPECT_EQ(valeur("SELECT CONCAT(primes, '/', indemnites) FROM employes WHERE id = 1"), "2500.00/3000.00");
    EXPECT_EQ(s.getPrimesEmploye(kEmploye), (QList<EmployeMontantLigne>{{1, Montant::unites(2500)}}));
    EXPECT_EQ(s.getIndemnitesEmploye(kEmploye), (QList<EmployeMontantLigne>{{1, Montant::unites(3000)}}));

    // The job title's default lines, read the same way, are held to the same rule.
    const ParametresSalairesService p(db(), ali);
    ASSERT_NO_THROW(p.creerPoste("Barman"));
    const qint64 poste = p.getPostes()[0].id;
    ASSERT_NO_THROW(p.definirPrimesPoste(poste, {{1, Montant::unites(4000)}}));
    EXPECT_EQ(refus([&] {
                  p.definirPrimesPoste(poste, {{8, Montant::unites(1)}});
              }),
              "Type de prime introuvable (n° 8) : les primes ne sont pas enregistrées.");
    EXPECT_EQ(p.getPrimesPoste(poste), (QList<EmployeMontantLigne>{{1, Montant::unites(4000)}}));
}

TEST_F(Employes, LectureDesLignesQuiEchoueEstUneErreur) {
    // Renaming the table makes its queries fail while the rest of the schema works; the guard
    // below restores the name on leaving the test, also through an exception.
    sql("RENAME TABLE employe_primes TO employe_primes_x");
    const auto remettre = qScopeGuard([&] { sql("RENAME TABLE employe_primes_x TO employe_primes"); });
    EXPECT_THROW(service(ali).getPrimesEmploye(kEmploye), ErreurMetier);
    // The failed replacement keeps the old total.
    sql("UPDATE employes SET primes = 1234 WHERE id = 1");
    EXPECT_THROW(service(ali).definirPrimesEmploye(kEmploye, {{1, Montant::unites(100)}}), DbErreur);
    EXPECT_EQ(valeur("SELECT primes FROM employes WHERE id = 1"), "1234.00");
}

// The inactive waiter and the active "gerant" added here are left out of the linkable accounts;
// the three that remain come with "caissier" first and "serveur" last.
TEST_F(Employes, ComptesLiablesEtPosteDesComptesConvertis) {
    sql("INSERT INTO utilisateurs (id, nom, login, role, actif) VALUES (24, 'Inactif', 'x', 'serveur', 0), "
        "(25, 'Gérant', 'g', 'gerant', 1)");
    const auto comptes = service(ali).getComptesLiables();
    ASSERT_EQ(comptes.size(), 3);
    EXPECT_EQ(comptes[0].role, "caissier");
    EXPECT_EQ(comptes[0].nomComplet, "Awa Diallo");
    EXPECT_EQ(comptes[2].role, "serveur");
    sql("UPDATE employes SET utilisateur_id = 22 WHERE id = 2");
    // This method has a right of its own: 915 alone is enough for it, while ali's session, which
    // passes the employee writes of the other tests, is refused.
    const SessionPersonnel editeur{20, {915}};
    EXPECT_TRUE(service(editeur).mettreAJourPostePourUtilisateur(22, "Caissier"));
    EXPECT_TRUE(service(editeur).mettreAJourPostePourUtilisateur(99, "Caissier"));
    EXPECT_EQ(valeur("SELECT poste FROM employes WHERE id = 2"), "Caissier");
    EXPECT_THROW(service(ali).mettreAJourPostePourUtilisateur(22, "Serveur"), DroitRefuseException);
}

struct CasDroit {
    const char* nom;
    std::function<void(DatabaseService&, const SessionUtilisateur&)> appel;
};

class DroitsPersonnel : public PersonnelTest, public ::testing::WithParamInterface<CasDroit> {};

// Without its right every write is refused, and nothing changes.
TEST_P(DroitsPersonnel, RefuseSansRienEcrire) {
    // One string sums up the table: row count, bonus total, active flags and names. A creation, a
    // rename, a deactivation or a new total would change it.
    const QString avant = valeur("SELECT CONCAT(COUNT(*), SUM(primes), SUM(actif), GROUP_CONCAT(nom)) FROM employes");
    EXPECT_THROW(GetParam().appel(db(), sansDroit), DroitRefuseException);
    // Rights alone do not suffice: a session with tousDroitsPersonnel() but no user id is refused
    // with the same exception.
    const SessionPersonnel personne{std::nullopt, tousDroitsPersonnel()};
    EXPECT_THROW(GetParam().appel(db(), personne), DroitRefuseException);
    EXPECT_EQ(valeur("SELECT CONCAT(COUNT(*), SUM(primes), SUM(actif), GROUP_CONCAT(nom)) FROM employes"), avant);
    // These tables are empty when the test starts, so a single sum of 0 shows that none of the
    // settings writes left a row.
    EXPECT_EQ(compter("postes") + compter("types_primes") + compter("types_sanctions") +
                  compter("parametres_salaires") + compter("types_primes_paliers") + compter("poste_primes"),
              0);
}

// The ids used here need not exist. types_primes is empty, so definirPrimes with type 1 would fail
// as an unknown type if the right were not checked first.
INSTANTIATE_TEST_SUITE_P(
    Cas, DroitsPersonnel,
    ::testing::Values(CasDroit{"creerEmploye",
                               [](DatabaseService& d, const SessionUtilisateur& s) {
                                   EmployeSaisie e;
                                   e.nom = "X";
                                   EmployesService(d, s).creerEmploye(e);
                               }},
                      CasDroit{"modifierEmploye",
                               [](DatabaseService& d, const SessionUtilisateur& s) {
                                   EmployeSaisie e;
                                   e.nom = "X";
                                   EmployesService(d, s).modifierEmploye(1, e);
                               }},
                      CasDroit{"desactiverEmploye",
                               [](DatabaseService& d, const SessionUtilisateur& s) {
                                   EmployesService(d, s).desactiverEmploye(1, false);
                               }},
                      CasDroit{"definirPrimes",
                               [](DatabaseService& d, const SessionUtilisateur& s) {
                                   EmployesService(d, s).definirPrimesEmploye(1, {{1, Montant::unites(5)}});
                               }},
                      CasDroit{"creerPoste",
                               [](DatabaseService& d, const SessionUtilisateur& s) {
                                   ParametresSalairesService(d, s).creerPoste("Barman");
                               }},
                      CasDroit{"creerTypePrime",
                               [](DatabaseService& d, const SessionUtilisateur& s) {
                                   ParametresSalairesService(d, s).creerTypePrime("P", "", "fixe", {}, {}, Montant());
                               }},
                      CasDroit{"creerTypeSanction",
                               [](DatabaseService& d, const SessionUtilisateur& s) {
                                   ParametresSalairesService(d, s).creerTypeSanction("S", "", Montant());
                               }},
                      CasDroit{"definirPaliers",
                               [](DatabaseService& d, const SessionUtilisateur& s) {
                                   ParametresSalairesService(d, s).definirPaliers(1, {{Montant(), Montant::unites(1)}});
                               }},
                      CasDroit{"definirPrimesPoste",
                               [](DatabaseService& d, const SessionUtilisateur& s) {
                                   ParametresSalairesService(d, s).definirPrimesPoste(1, {{1, Montant::unites(1)}});
                               }},
                      CasDroit{"sauvegarderParametres",
                               [](DatabaseService& d, const SessionUtilisateur& s) {
                                   ParametresSalairesService(d, s).sauvegarderParametres(true, 25, Montant::unites(40));
                               }}),
    [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- salary settings

class ParametresSalaires : public PersonnelTest {
protected:
    ParametresSalairesService service() const { return ParametresSalairesService(db(), ali); }
};

// The settings row may be absent: reading then gives 50%, no pay day and the pay day switched off.
// The first save creates the row and the second updates it, so the count stays 1.
TEST_F(ParametresSalaires, LigneDeReglagesAbsentePuisPremiere) {
    const ParametresSalaire vide = service().getParametres();
    EXPECT_EQ(vide.plafond_avance_pct, Montant::unites(50));
    EXPECT_FALSE(vide.jour_paie_defaut.has_value());
    EXPECT_FALSE(vide.jour_paie_actif);
    ASSERT_NO_THROW(service().sauvegarderParametres(true, 28, Montant::unites(40)));
    ASSERT_NO_THROW(service().sauvegarderParametres(true, 27, Montant::unites(35)));
    EXPECT_EQ(compter("parametres_salaires"), 1);
    // A second row must not win: reading still gives 35 from the first row, not 90.
    sql("INSERT INTO parametres_salaires (plafond_avance_pct) VALUES (90)");
    const ParametresSalaire p = service().getParametres();
    EXPECT_EQ(p.plafond_avance_pct, Montant::unites(35));
    EXPECT_EQ(p.jour_paie_defaut, 27);
    EXPECT_TRUE(p.jour_paie_actif);
    sql("UPDATE parametres_salaires SET plafond_avance_pct = NULL WHERE id = 1");
    EXPECT_EQ(service().getParametres().plafond_avance_pct, Montant::unites(50));
}

// Rate and unit are kept for the mode "anciennete" alone. Given with "paliers" they are dropped on
// creation, and changing an existing type to "fixe" clears the ones it had.
TEST_F(ParametresSalaires, TypesPrimesTauxSeulementPourLAnciennete) {
    const auto s = service();
    ASSERT_NO_THROW(
        s.creerTypePrime(" Ancienneté ", " par an ", "anciennete", Montant::unites(2000), QString("annee"), Montant()));
    ASSERT_NO_THROW(s.creerTypePrime("Objectif", "", "paliers", Montant::unites(7), QString("mois"), Montant()));
    EXPECT_THROW(s.creerTypePrime("  ", "", "fixe", {}, {}, Montant()), ErreurMetier);
    const auto types = s.getTypesPrimes();
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0].nom, "Ancienneté");
    EXPECT_TRUE(types[0].estAnciennete());
    EXPECT_EQ(types[0].taux_anciennete, Montant::unites(2000));
    EXPECT_EQ(types[0].criteres, "par an");
    EXPECT_TRUE(types[1].estPaliers());
    EXPECT_FALSE(types[1].taux_anciennete.has_value());
    EXPECT_FALSE(types[1].unite_anciennete.has_value());
    ASSERT_NO_THROW(s.modifierTypePrime(types[0].id, "Ancienneté", "", "fixe", Montant::unites(2000), QString("annee"),
                                        Montant::unites(500)));
    // CONCAT gives NULL as soon as one part is NULL, hence the COALESCE to a dash: "fixe--" means
    // that both columns are NULL in the table itself.
    EXPECT_EQ(valeur("SELECT CONCAT(mode_calcul, COALESCE(taux_anciennete, '-'), COALESCE(unite_anciennete, '-')) "
                     "FROM types_primes WHERE id = :i",
                     {{"i", types[0].id}}),
              "fixe--");
    ASSERT_NO_THROW(s.desactiverType(TableTypes::primes, types[0].id, false));
    EXPECT_EQ(s.getTypesPrimes().size(), 1);
    ASSERT_NO_THROW(s.desactiverType(TableTypes::primes, types[0].id, true));
    EXPECT_EQ(s.getTypesPrimes().size(), 2);
    // Allowance and sanction types are fixed, without rate.
    ASSERT_NO_THROW(s.creerTypeIndemnite("Transport", Montant::unites(5000)));
    ASSERT_NO_THROW(s.creerTypeSanction("Retard", " 3 retards ", Montant()));
    const auto indemnites = s.getTypesIndemnites(false);
    ASSERT_EQ(indemnites.size(), 1);
    EXPECT_TRUE(indemnites[0].estFixe());
    EXPECT_EQ(indemnites[0].criteres, "");
    EXPECT_EQ(s.getTypesSanctions()[0].criteres, "3 retards");
}

TEST_F(ParametresSalaires, PaliersEtLignesDePoste) {
    const auto s = service();
    // The tiers are given with the higher threshold first and read back with the lower one first,
    // the order in which the tier search below receives its lists.
    ASSERT_NO_THROW(
        s.definirPaliers(5, {{Montant::unites(300), Montant::unites(20)}, {Montant::unites(100), Montant::unites(5)}}));
    const auto paliers = s.getPaliers(5);
    ASSERT_EQ(paliers.size(), 2);
    EXPECT_EQ(paliers[0].seuil_min, Montant::unites(100));
    ASSERT_NO_THROW(s.creerPoste("  Barman "));
    EXPECT_THROW(s.creerPoste(" "), ErreurMetier);
    const qint64 poste = s.getPostes()[0].id;
    EXPECT_EQ(s.getPostes()[0].nom, "Barman");
    EXPECT_THROW(s.renommerPoste(poste, "  "), ErreurMetier);
    sql("INSERT INTO types_primes (id, nom) VALUES (1, 'Assiduité')");
    ASSERT_NO_THROW(s.definirPrimesPoste(poste, {{1, Montant::unites(4000)}, {1, Montant()}}));
    EXPECT_EQ(s.getPrimesPoste(poste).size(), 1);
    ASSERT_NO_THROW(s.desactiverPoste(poste, false));
    EXPECT_TRUE(s.getPostes().isEmpty());
    EXPECT_EQ(s.getPostes(false).size(), 1);
    // The employee dialog may create a job title with the employee rights alone.
    const SessionPersonnel dialogue{20, {1307}};
    EXPECT_NO_THROW(ParametresSalairesService(db(), dialogue).creerPoste("Livreur"));
}

// ---------------------------------------------------------------- bonuses

struct CasAnciennete {
    const char* nom;
    QDate embauche;
    QDate reference;
    const char* unite;
    int mois;
    int prime;  // at a rate of 1000
};

class PrimeAnciennete : public ::testing::TestWithParam<CasAnciennete> {};

// Only completed months count. From 15 May 2023 to 14 March 2025 the calendar months differ by 22,
// but day 14 comes before day 15, so 21 are complete. Paid by the year, 21 months make one full
// year: 1 x 1000.
TEST_P(PrimeAnciennete, MoisAccomplis) {
    const auto& c = GetParam();
    EXPECT_EQ(PrimesCalculService::ancienneteEnMois(c.embauche, c.reference), c.mois);
    TypeMontant t;
    t.mode_calcul = "anciennete";
    t.taux_anciennete = Montant::unites(1000);
    // A null unit leaves unite_anciennete unset; the bonus is then counted by the month, so 11
    // completed months give 11 x 1000 = 11000.
    if (c.unite) t.unite_anciennete = QString(c.unite);
    EXPECT_EQ(PrimesCalculService::calculerPrimeAnciennete(t, c.embauche, c.reference), Montant::unites(c.prime));
}

// The cases sit on both sides of a step: one day more turns 21 months into 22, and 11 months paid
// by the year give 0. A hire date after the reference gives 0 months, since a negative count would
// turn the bonus into a deduction.
INSTANTIATE_TEST_SUITE_P(
    Cas, PrimeAnciennete,
    ::testing::Values(CasAnciennete{"veilleDuMois", {2023, 5, 15}, {2025, 3, 14}, "annee", 21, 1000},
                      CasAnciennete{"jourDuMois", {2023, 5, 15}, {2025, 3, 15}, "mois", 22, 22000},
                      CasAnciennete{"deuxAns", {2023, 5, 15}, {2025, 5, 15}, "annee", 24, 2000},
                      CasAnciennete{"onzeMoisEnAnnees", {2024, 4, 1}, {2025, 3, 31}, "annee", 11, 0},
                      CasAnciennete{"sansUniteCompteEnMois", {2024, 4, 1}, {2025, 3, 31}, nullptr, 11, 11000},
                      CasAnciennete{"embaucheFuture", {2026, 1, 1}, {2025, 3, 31}, "mois", 0, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

// A missing hire date or a missing rate gives a zero bonus rather than an error, so an incomplete
// record does not stop the calculation.
TEST(PrimeAncienneteSansDonnee, SansEmbaucheNiTaux) {
    TypeMontant t;
    t.taux_anciennete = Montant::unites(1000);
    EXPECT_EQ(PrimesCalculService::calculerPrimeAnciennete(t, std::nullopt, QDate(2025, 1, 1)), Montant());
    t.taux_anciennete.reset();
    EXPECT_EQ(PrimesCalculService::calculerPrimeAnciennete(t, QDate(2020, 1, 1), QDate(2025, 1, 1)), Montant());
}

struct CasPalier {
    qint64 realiseCentimes;
    int prime;
};

class TrouverPalier : public ::testing::TestWithParam<CasPalier> {};

// The bonus is that of the highest threshold reached, not a sum of tiers: 250 reaches 100 and 200
// and gives 10. A threshold counts as reached one centime early: 199.99 gives the 10 of tier 200,
// 199.98 still the 5 of tier 100.
TEST_P(TrouverPalier, DernierPalierAtteint) {
    const QList<PalierPrime> paliers{{Montant::unites(100), Montant::unites(5)},
                                     {Montant::unites(200), Montant::unites(10)},
                                     {Montant::unites(300), Montant::unites(20)}};
    EXPECT_EQ(PrimesCalculService::trouverMontantPalier(paliers, Montant::centimes(GetParam().realiseCentimes)),
              Montant::unites(GetParam().prime));
}

INSTANTIATE_TEST_SUITE_P(Cas, TrouverPalier,
                         ::testing::Values(CasPalier{25000, 10}, CasPalier{5000, 0}, CasPalier{19999, 10},
                                           CasPalier{19998, 5}, CasPalier{30000, 20}),
                         [](const auto& info) { return "realise" + std::to_string(info.param.realiseCentimes); });

// A threshold of zero is reached even with no turnover, so it works as a guaranteed minimum; with
// no tiers at all the bonus is zero even for a turnover of 1000.
TEST(TrouverPalierSeuilNul, AtteintParToutChiffre) {
    EXPECT_EQ(PrimesCalculService::trouverMontantPalier({{Montant(), Montant::unites(3)}}, Montant()),
              Montant::unites(3));
    EXPECT_EQ(PrimesCalculService::trouverMontantPalier({}, Montant::unites(1000)), Montant());
}

struct CasRealise {
    const char* nom;
    bool caTotal;
    std::optional<qint64> compte;
    const char* role;
    int attendu;
};

class ChiffreRealise : public PersonnelTest, public ::testing::WithParamInterface<CasRealise> {
protected:
    // An absent id is bound as NULL. The "encaissement" rows below carry their author in cree_par
    // and the "commande" rows their waiter in serveur_id, the columns on which the two roles are
    // matched.
    void folio(const char* type, const char* quand, int montant, std::optional<qint64> serveur,
               std::optional<qint64> creePar, const char* statut = "paye") {
        sql("INSERT INTO folios (type_folio, statut, montant_total, serveur_id, cree_par, created_at) VALUES "
            "(:t, :s, :m, :srv, :cp, :q)",
            {{"t", type}, {"s", statut}, {"m", montant}, {"srv", serveur}, {"cp", creePar}, {"q", quand}});
    }
};

// Documents of March 2026 count from the 1st at midnight to the 31st at 23:59:59, whatever the
// payment day; cancelled documents earn nothing.
TEST_P(ChiffreRealise, TypesEtBornesDuMois) {
    // The amounts all differ, so a wrong total tells which document slipped in. The full turnover
    // is 1000 + 2000 = 3000: the last second of February, the first of April and the cancelled
    // 160000 stay out, and so do the "commande" rows.
    const auto& c = GetParam();
    folio("encaissement", "2026-03-01 00:00:00", 1000, std::nullopt, 20);
    folio("encaissement", "2026-03-31 23:59:59", 2000, std::nullopt, 21);
    folio("encaissement", "2026-02-28 23:59:59", 40000, std::nullopt, 20);
    folio("encaissement", "2026-04-01 00:00:00", 80000, std::nullopt, 20);
    folio("encaissement", "2026-03-15 12:00:00", 160000, std::nullopt, 20, "annule");
    folio("commande", "2026-03-20 12:00:00", 300, 22, 20);
    folio("commande", "2026-03-20 12:00:00", 5, 23, 20);
    Employe e;
    e.evaluer_ca_total = c.caTotal;
    e.utilisateur_id = c.compte;
    e.utilisateur_role = c.role;
    // Both dates are 10 March, yet the document of 31 March counts: the whole month is taken, not
    // the days up to the payment.
    EXPECT_EQ(PrimesCalculService(db()).calculerRealise(QDate(2026, 3, 10), e, QDate(2026, 3, 10)),
              Montant::unites(c.attendu));
}

// Account 20 as caissier gets the "encaissement" it created, 1000, and not the "commande" rows it
// also created. Account 22 as serveur gets its own 300, though account 20 entered it. Account 20
// with the role gerant gets 0, so the role chooses what is read.
INSTANTIATE_TEST_SUITE_P(Cas, ChiffreRealise,
                         ::testing::Values(CasRealise{"chiffreTotal", true, std::nullopt, "", 3000},
                                           CasRealise{"caissier", false, 20, "caissier", 1000},
                                           CasRealise{"serveur", false, 22, "serveur", 300},
                                           CasRealise{"gerantRienLu", false, 20, "gerant", 0},
                                           CasRealise{"sansCompte", false, std::nullopt, "", 0}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The tiers are looked up by the type's id, then one is picked: 150 reaches 100 but not 200, so 5.
// Type 10 has no tiers and gives zero.
TEST_F(PersonnelTest, PrimePaliersLitLesPaliersDuType) {
    sql("INSERT INTO types_primes_paliers (type_prime_id, seuil_min, montant) VALUES (9, 200, 10), (9, 100, 5)");
    TypeMontant t;
    t.id = 9;
    EXPECT_EQ(PrimesCalculService(db()).calculerPrimePaliers(t, Montant::unites(150)), Montant::unites(5));
    t.id = 10;
    EXPECT_EQ(PrimesCalculService(db()).calculerPrimePaliers(t, Montant::unites(150)), Montant());
}

}  // namespace

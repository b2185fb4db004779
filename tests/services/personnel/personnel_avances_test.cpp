/*
 * Runs AvancesSalaireService against a test database and checks how salary advances and repayments
 * add up to one balance per employee. Repayments are not tied to a given advance: they form a pool
 * that covers the employee's advances from the oldest on, and the ceiling and the repayment limit
 * look at the resulting balance. Tests act through a service built for a chosen session, or insert
 * rows by SQL to set up a given state. The last ones set four posts against each other, cancel
 * rows, and follow cash amounts into a register closing made by CaisseService.
 */
#include "personnel_fixture.h"
#include "services/personnel/avances_salaire_service.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/droits_session.h"

#include <atomic>

namespace {

class Avances : public PersonnelTest {
protected:
    AvancesSalaireService service(const SessionUtilisateur& s) const { return AvancesSalaireService(db(), s); }
    static QDateTime t(const char* jour) { return QDateTime(QDate::fromString(jour, "yyyy-MM-dd"), QTime(0, 0)); }
};

// Repayments of 7000 and 5000 make a pool of 12000. The advance of 1 March takes 10000 and is
// settled; the 2000 left go to the one of 10 March, which keeps 5000 - 2000 = 3000 to repay.
TEST_F(Avances, PremierEntrePremierSortiEtSoldeParEmploye) {
    avance(kEmploye, 10000, "2026-03-01");
    avance(kEmploye, 5000, "2026-03-10");
    sql("INSERT INTO remboursements_avance (employe_id, montant, type, date_remboursement) VALUES "
        "(1, 7000, 'caisse', '2026-02-01'), (1, 5000, 'salaire', '2026-04-30')");
    const auto s = service(ali);
    const auto soldees = s.getAvancesSoldees(t("2026-01-01"), t("2026-12-31"));
    ASSERT_EQ(soldees.size(), 1);
    EXPECT_EQ(soldees[0].rembourse, Montant::unites(10000));
    EXPECT_EQ(soldees[0].solde, Montant());
    const auto actives = s.getAvancesActives(t("2026-01-01"), t("2026-12-31"));
    ASSERT_EQ(actives.size(), 1);
    EXPECT_EQ(actives[0].rembourse, Montant::unites(2000));
    EXPECT_EQ(actives[0].solde, Montant::unites(3000));
    EXPECT_EQ(actives[0].employeNom, "Fatou SOW");
    EXPECT_EQ(s.getSoldesParEmploye().value(kEmploye), Montant::unites(3000));
    // An earlier advance outside the period still takes the pool first; the bound day is included.
    const auto dixMars = s.getAvancesActives(t("2026-03-10"), t("2026-03-10"));
    // The cover is worked out over all the employee's advances before the period filters them.
    // Filtering first would let the pool of 12000 settle these 5000, and the list would be empty.
    ASSERT_EQ(dixMars.size(), 1);
    EXPECT_EQ(dixMars[0].solde, Montant::unites(3000));
    EXPECT_TRUE(s.getAvancesActives(t("2026-03-11"), t("2026-03-09")).isEmpty());
}

// The date cannot rank two advances of the same day, so the id decides. 4000 covers exactly one of
// the two; without a fixed tie-break the settled row could change from one read to the next.
TEST_F(Avances, MemeJourLePlusPetitIdEstCouvertDabord) {
    avance(kEmploye, 4000, "2026-03-01");
    avance(kEmploye, 4000, "2026-03-01");
    sql("INSERT INTO remboursements_avance (employe_id, montant, type) VALUES (1, 4000, 'comptable')");
    const auto s = service(ali);
    const auto soldees = s.getAvancesSoldees(t("2026-01-01"), t("2026-12-31"));
    ASSERT_EQ(soldees.size(), 1);
    EXPECT_EQ(soldees[0].id, 1);
}

TEST_F(Avances, SurplusRembourseSortDesSoldesEtCouvreLaNouvelleAvance) {
    sql("INSERT INTO remboursements_avance (employe_id, montant, type) VALUES (1, 3000, 'comptable')");
    const auto s = service(ali);
    // The balance is 0 - 3000 = -3000. The result has no entry for this employee, so a caller
    // reading it with value() gets a default Montant and not a negative one.
    EXPECT_FALSE(s.getSoldesParEmploye().contains(kEmploye));
    // Ceiling 50000 and a balance of -3000: 53000 fits.
    EXPECT_NO_THROW(s.creerAvance(kEmploye, Montant::unites(53000), "comptable", QDate(2026, 3, 2), "", ""));
    EXPECT_TRUE(s.getAvancesActives(t("2026-01-01"), t("2026-12-31")).size() == 1);
}

struct CasPlafond {
    const char* nom;
    const char* pct;  // nullptr: no settings row
    qint64 base;
    qint64 soldeCentimes;
    qint64 avanceCentimes;
    bool accepte;
};

class PlafondAvance : public Avances, public ::testing::WithParamInterface<CasPlafond> {};

// The ceiling is a percentage of the base salary, and balance plus new advance may pass it by one
// centime at most. With base 100000 and 50% it is 5000000 centimes: 3000000 + 2000001 = 5000001
// passes, 3000000 + 2000002 does not.
TEST_P(PlafondAvance, ALaLimiteExacte) {
    const CasPlafond c = GetParam();
    sql("UPDATE employes SET salaire_base = :b WHERE id = 1", {{"b", c.base}});
    // Three states of the setting: no row at all (nullptr), a row whose percentage is NULL (the
    // text "NULL", bound as a default SqlValeur), and a real percentage. The first two must both
    // lead to 50%.
    if (c.pct)
        sql("INSERT INTO parametres_salaires (plafond_avance_pct) VALUES (:p)",
            {{"p", std::string_view(c.pct) == "NULL" ? SqlValeur() : SqlValeur(QString(c.pct))}});
    if (c.soldeCentimes)
        sql("INSERT INTO avances_salaire (employe_id, montant, type) VALUES (1, :m, 'comptable')",
            {{"m", Montant::centimes(c.soldeCentimes)}});
    const auto s = service(ali);
    const qint64 avant = compter("avances_salaire");
    if (c.accepte) {
        EXPECT_NO_THROW(
            s.creerAvance(kEmploye, Montant::centimes(c.avanceCentimes), "comptable", QDate(2026, 3, 2), "", ""));
        EXPECT_EQ(compter("avances_salaire"), avant + 1);
    } else {
        EXPECT_THROW(
            s.creerAvance(kEmploye, Montant::centimes(c.avanceCentimes), "comptable", QDate(2026, 3, 2), "", ""),
            PlafondAvanceDepasseException);
        EXPECT_EQ(compter("avances_salaire"), avant);
    }
}

// The 30% cases show that the setting replaces the default: 3000000 centimes pass and 3000002 do
// not. With a base salary of 0 just the tolerance remains, so 2 centimes are refused.
INSTANTIATE_TEST_SUITE_P(
    Cas, PlafondAvance,
    ::testing::Values(CasPlafond{"sansReglageLimitePlusUnCentime", nullptr, 100000, 3000000, 2000001, true},
                      CasPlafond{"sansReglageDeuxCentimesDeTrop", nullptr, 100000, 3000000, 2000002, false},
                      CasPlafond{"pourcentageNullVaut50", "NULL", 100000, 0, 5000001, true},
                      CasPlafond{"reglage30", "30", 100000, 0, 3000002, false},
                      CasPlafond{"reglage30Limite", "30", 100000, 0, 3000000, true},
                      CasPlafond{"salaireNul", nullptr, 0, 0, 2, false}),
    [](const auto& info) { return std::string(info.param.nom); });

// 30000 owed plus 25000 asked makes 55000, over the 50000 ceiling. The text quotes the balance
// before the request and is compared whole, so a change of wording or number format must be made
// here too.
TEST_F(Avances, MessageDuPlafond) {
    avance(kEmploye, 30000);
    try {
        service(ali).creerAvance(kEmploye, Montant::unites(25000), "comptable", QDate(2026, 3, 2), "", "");
        // Without this the test would pass when no exception is thrown at all.
        FAIL() << "plafond attendu";
    } catch (const PlafondAvanceDepasseException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Plafond d'avance dépassé : maximum 50% du salaire de base (50000 FCFA) "
                                              "— solde actuel 30000 FCFA."));
    }
}

// The caller gives no author and no register: both come from the session, with the names copied
// into the row as text beside the ids. The reason and the month are stored trimmed.
TEST_F(Avances, EnregistreLActeurEtSaCaisseDepuisLaSession) {
    ASSERT_NO_THROW(service(ali).creerAvance(kEmploye, Montant::unites(10000), "caisse", QDate(2026, 3, 2), "  loyer  ",
                                             " 2026-04 "));
    const DbLigne l = sql("SELECT * FROM avances_salaire").lignes.first();
    EXPECT_EQ(l.texte("cree_par"), "20");
    EXPECT_EQ(l.texte("agent_nom_cache"), "Ali Koné");
    EXPECT_EQ(l.texte("caisse_id"), "3");
    EXPECT_EQ(l.texte("caisse_texte"), "Caisse bar");
    EXPECT_EQ(l.texte("motif"), "loyer");
    EXPECT_EQ(l.texte("mois_prelevement"), "2026-04");
    EXPECT_EQ(l.texte("date_avance"), "2026-03-02");
    // The month asked for is the one in mois_prelevement, not the month of the advance: the row is
    // dated 2 March and is found under 2026-04.
    const auto mois = service(ali).getAvancesDuMois(kEmploye, "2026-04");
    ASSERT_EQ(mois.size(), 1);
    EXPECT_EQ(mois[0].montant, Montant::unites(10000));
}

struct CasRefusCreation {
    const char* nom;
    const char* type;
    int montant;
    bool remboursement;
    QSet<int> droits;
    enum Attendu { faux, droit, typeInconnu } attendu;
};

class RefusCreation : public Avances, public ::testing::WithParamInterface<CasRefusCreation> {};

// Every refusal writes nothing.
TEST_P(RefusCreation, RienNestEcrit) {
    const auto& c = GetParam();
    // Gives the repayment cases a balance of 1000, so the one of 1001 is refused for its amount.
    // It is also the single advance expected at the end.
    avance(kEmploye, 1000);
    const SessionPersonnel s{20, c.droits, kCaisse};
    const auto svc = service(s);
    const auto appel = [&] {
        return c.remboursement
                   ? svc.creerRemboursement(kEmploye, Montant::unites(c.montant), c.type, QDate(2026, 3, 2), "")
                   : svc.creerAvance(kEmploye, Montant::unites(c.montant), c.type, QDate(2026, 3, 2), "", "");
    };
    switch (c.attendu) {
        case CasRefusCreation::faux:
            EXPECT_THROW(appel(), MouvementAvanceRefuseException);
            break;
        case CasRefusCreation::droit:
            EXPECT_THROW(appel(), DroitRefuseException);
            break;
        case CasRefusCreation::typeInconnu:
            EXPECT_THROW(appel(), ErreurMetier);
            break;
    }
    EXPECT_EQ(compter("avances_salaire"), 1);
    EXPECT_EQ(compter("remboursements_avance"), 0);
}

// Types are matched by exact spelling, so "Caisse" with a capital is unknown, and "salaire" is
// refused for both operations. The two repayment types have separate rights: 1313 alone does not
// open "caisse", and 1312 alone does not open "comptable".
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusCreation,
    ::testing::Values(
        CasRefusCreation{"avanceTypeCaisseMajuscule", "Caisse", 100, false, {1310}, CasRefusCreation::typeInconnu},
        CasRefusCreation{"avanceTypeSalaire", "salaire", 100, false, {1310}, CasRefusCreation::typeInconnu},
        CasRefusCreation{"remboursementTypeSalaire", "salaire", 100, true, {1312, 1313}, CasRefusCreation::typeInconnu},
        CasRefusCreation{"avanceMontantNul", "comptable", 0, false, {1310}, CasRefusCreation::faux},
        CasRefusCreation{"avanceSansDroit", "comptable", 100, false, {1302}, CasRefusCreation::droit},
        CasRefusCreation{"remboursementCaisseSansSonDroit", "caisse", 100, true, {1313}, CasRefusCreation::droit},
        CasRefusCreation{"remboursementComptableSansSonDroit", "comptable", 100, true, {1312}, CasRefusCreation::droit},
        CasRefusCreation{"remboursementAuDelaDuSolde", "comptable", 1001, true, {1313}, CasRefusCreation::faux},
        CasRefusCreation{"remboursementNegatif", "comptable", -5, true, {1313}, CasRefusCreation::faux}),
    [](const auto& info) { return std::string(info.param.nom); });

// The lock stops cash movements while accounting ones go on. The rows are counted before the two
// accepted calls, so the counts speak for the refused ones.
TEST_F(Avances, CaisseVerrouilleeRefuseLesOperationsDeCaisseSeulement) {
    avance(kEmploye, 5000);
    verrouillerCaisse();
    const auto s = service(ali);
    EXPECT_THROW(s.creerAvance(kEmploye, Montant::unites(1000), "caisse", QDate(2026, 3, 2), "", ""),
                 CaisseVerrouilleeException);
    EXPECT_THROW(s.creerRemboursement(kEmploye, Montant::unites(1000), "caisse", QDate(2026, 3, 2), ""),
                 CaisseVerrouilleeException);
    EXPECT_EQ(compter("avances_salaire"), 1);
    EXPECT_EQ(compter("remboursements_avance"), 0);
    EXPECT_NO_THROW(s.creerAvance(kEmploye, Montant::unites(1000), "comptable", QDate(2026, 3, 2), "", ""));
    EXPECT_NO_THROW(s.creerRemboursement(kEmploye, Montant::unites(1000), "comptable", QDate(2026, 3, 2), ""));
}

// Money "en caisse" without a register would reach no session: refused, nothing written; the
// accounting type needs none.
TEST_F(Avances, OperationsDeCaisseSansCaisseRefusees) {
    avance(kEmploye, 5000);
    const SessionPersonnel sansCaisse{20, tousDroitsPersonnel()};
    const auto s = service(sansCaisse);
    // Returns the message of the business error, or an empty string when nothing was thrown, so a
    // call that goes through fails the comparison with the expected text.
    const auto texte = [](const std::function<void()>& appel) {
        try {
            appel();
        } catch (const ErreurMetier& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(texte([&] { s.creerAvance(kEmploye, Montant::unites(1000), "caisse", QDate(2026, 3, 2), "", ""); }),
              "Une avance en caisse demande une caisse : aucune caisse n'est assignée à cette session. Choisissez le "
              "type « comptable » ou connectez-vous sur une caisse.");
    EXPECT_EQ(texte([&] { s.creerRemboursement(kEmploye, Montant::unites(1000), "caisse", QDate(2026, 3, 2), ""); }),
              "Un remboursement en caisse demande une caisse : aucune caisse n'est assignée à cette session. "
              "Choisissez le type « comptable » ou connectez-vous sur une caisse.");
    EXPECT_EQ(compter("avances_salaire"), 1);
    EXPECT_EQ(compter("remboursements_avance"), 0);
    EXPECT_NO_THROW(s.creerAvance(kEmploye, Montant::unites(1000), "comptable", QDate(2026, 3, 2), "", ""));
    EXPECT_NO_THROW(s.creerRemboursement(kEmploye, Montant::unites(1000), "comptable", QDate(2026, 3, 2), ""));
}

// A repayment may exceed the balance by one centime. The advance of 1000 is 100000 centimes:
// 100002 is refused and 100001 passes, leaving -1 centime, which must not show as an open advance.
TEST_F(Avances, RemboursementDansLaToleranceDuSolde) {
    sql("INSERT INTO avances_salaire (employe_id, montant, type) VALUES (1, 1000, 'comptable')");
    const auto s = service(ali);
    EXPECT_THROW(s.creerRemboursement(kEmploye, Montant::centimes(100002), "comptable", QDate(2026, 3, 2), ""),
                 MouvementAvanceRefuseException);
    EXPECT_NO_THROW(s.creerRemboursement(kEmploye, Montant::centimes(100001), "comptable", QDate(2026, 3, 2), ""));
    EXPECT_TRUE(s.getAvancesActives(t("2026-01-01"), t("2099-12-31")).isEmpty());
}

// Four posts repay the whole of one advance at the same moment: one passes, the balance never goes
// below zero.
TEST_F(Avances, QuatrePostesRemboursentUneAvance) {
    // A race may not show in a single run, so the contest is repeated, each round starting again
    // from a balance of 30000.
    constexpr int kTours = 5;
    for (int tour = 0; tour < kTours; ++tour) {
        sql("DELETE FROM remboursements_avance");
        sql("DELETE FROM avances_salaire");
        avance(kEmploye, 30000);
        std::atomic<int> reussis{0};
        // The first repayment of 20000 leaves 10000, too little for another. Had a second post
        // read the balance before that write, it would pass as well and bring the balance to
        // -10000.
        enConcurrence(4, [&](DatabaseService& poste, int) {
            try {
                AvancesSalaireService(poste, ali)
                    .creerRemboursement(kEmploye, Montant::unites(20000), "comptable", QDate(2026, 3, 2), "");
                ++reussis;
            } catch (const MouvementAvanceRefuseException&) {
            }
        });
        EXPECT_EQ(reussis, 1) << "tour " << tour;
        EXPECT_EQ(compter("remboursements_avance"), 1) << "tour " << tour;
        EXPECT_EQ(solde(), "10000.00") << "tour " << tour;
    }
}

// Four posts advance 20000 each on a ceiling of 50000: two pass, never above the ceiling.
TEST_F(Avances, QuatrePostesSousUnPlafond) {
    std::atomic<int> reussis{0}, plafond{0};
    // Two advances make 40000, under the ceiling; a third would make 60000. The balance check and
    // the insert have to act as one step across posts, or several could each see room for their
    // own 20000.
    enConcurrence(4, [&](DatabaseService& poste, int) {
        try {
            AvancesSalaireService(poste, ali)
                .creerAvance(kEmploye, Montant::unites(20000), "comptable", QDate(2026, 3, 2), "", "");
            ++reussis;
        } catch (const PlafondAvanceDepasseException&) {
            ++plafond;
        }
    });
    EXPECT_EQ(reussis, 2);
    EXPECT_EQ(plafond, 2);
    EXPECT_EQ(solde(), "40000.00");
}

// Refusals come in two forms: a missing right throws, while an unknown id, another user's row or a
// row covered by a closing returns a result with a message.
TEST_F(Avances, AnnulationsDansLOrdreDesRefus) {
    const auto s = service(ali);
    ASSERT_NO_THROW(s.creerAvance(kEmploye, Montant::unites(5000), "caisse", QDate(2026, 3, 2), "", ""));
    const qint64 id = valeur("SELECT MAX(id) FROM avances_salaire").toLongLong();
    EXPECT_EQ(service(awa).annulerAvance(id).message, "Vous ne pouvez annuler que vos propres opérations.");
    EXPECT_EQ(s.annulerAvance(999).message, "Introuvable.");
    EXPECT_THROW(service(sansDroit).annulerAvance(id), DroitRefuseException);
    // A closing of its register after it covers it, also for an administrator.
    sql("UPDATE avances_salaire SET created_at = '2026-03-02 10:00:00'");
    // The closing has the same second as the advance, so the bound is inclusive: an operation made
    // at the very moment of the closing counts as covered.
    sql("INSERT INTO caisses_arrets (caisse_id, created_at, statut) VALUES (3, '2026-03-02 10:00:00', 'actif')");
    EXPECT_EQ(service(admin).annulerAvance(id).message,
              "Cette opération a déjà été prise en compte par un arrêt de caisse, elle ne peut plus être annulée.");
    // Without a register no closing covers it; an administrator may cancel another user's row.
    sql("UPDATE avances_salaire SET caisse_id = NULL");
    const ResultatAnnulation r = service(admin).annulerAvance(id);
    EXPECT_TRUE(r.succes);
    EXPECT_FALSE(r.message.has_value());
    EXPECT_EQ(compter("avances_salaire"), 0);
    EXPECT_EQ(service(admin).annulerAvance(id).message, "Introuvable.");
}

// A repayment linked to a salary payment through salaire_paiement_id cannot be cancelled by
// itself. The attempt is made as administrator, so ownership is not what stops it.
TEST_F(Avances, LaDeductionDUnSalaireNeSAnnulePasSeule) {
    avance(kEmploye, 5000);
    sql("INSERT INTO remboursements_avance (id, employe_id, montant, type, salaire_paiement_id, cree_par) VALUES "
        "(7, 1, 2000, 'salaire', 40, 20)");
    const ResultatAnnulation r = service(admin).annulerRemboursement(7);
    EXPECT_FALSE(r.succes);
    EXPECT_EQ(r.message, AvancesSalaireService::kTexteDeductionSalaire);
    EXPECT_EQ(compter("remboursements_avance"), 1);
    const auto liste = service(ali).getRemboursements(t("2020-01-01"), QDateTime::currentDateTime());
    EXPECT_TRUE(liste.isEmpty());  // no day: outside any period
    sql("UPDATE remboursements_avance SET date_remboursement = '2026-03-04'");
    const auto jour = service(ali).getRemboursements(t("2026-03-04"), t("2026-03-04"));
    ASSERT_EQ(jour.size(), 1);
    EXPECT_EQ(jour[0].salairePaiementId, 40);
}

// A failed read must surface as an error, because an empty list or a zero balance would look like
// a true answer.
TEST_F(Avances, UneLectureQuiEchoueEstUneErreur) {
    sql("RENAME TABLE remboursements_avance TO remboursements_avance_x");
    // Puts the name back when the test ends, also through an exception; otherwise the table would
    // be missing for whatever uses this schema next.
    const auto remettre = qScopeGuard([&] { sql("RENAME TABLE remboursements_avance_x TO remboursements_avance"); });
    EXPECT_THROW(service(ali).getSoldesParEmploye(), ErreurMetier);
    EXPECT_THROW(service(ali).getAvancesActives(t("2026-01-01"), t("2026-12-31")), ErreurMetier);
}

// The register's running session carries its "caisse" advances and repayments since its last closing,
// and the closing keeps them in its figures.
TEST_F(Avances, LaSessionDeCaisseLesCompteEtLArretLesGarde) {
    sql("INSERT INTO caisses_arrets (caisse_id, created_at, statut) VALUES (3, NOW() - INTERVAL 1 DAY, 'actif')");
    sql("INSERT INTO avances_salaire (employe_id, montant, type, caisse_id, created_at) VALUES "
        "(1, 9000, 'caisse', 3, NOW() - INTERVAL 2 DAY)");  // before the closing
    const auto s = service(ali);
    ASSERT_NO_THROW(s.creerAvance(kEmploye, Montant::unites(20000), "caisse", QDate::currentDate(), "", ""));
    ASSERT_NO_THROW(s.creerAvance(kEmploye, Montant::unites(5000), "comptable", QDate::currentDate(), "", ""));
    ASSERT_NO_THROW(s.creerRemboursement(kEmploye, Montant::unites(3000), "caisse", QDate::currentDate(), ""));
    ASSERT_NO_THROW(s.creerRemboursement(kEmploye, Montant::unites(1000), "comptable", QDate::currentDate(), ""));
    sql("INSERT INTO avances_salaire (employe_id, montant, type, caisse_id) VALUES (2, 700, 'caisse', 4)");

    auto caisse = [&](const SessionUtilisateur& qui) { return CaisseService(db(), qui); };
    const auto d = CaisseLecture(db()).getCaisseArret(kCaisse);
    ASSERT_TRUE(d.has_value());
    // Counted are the cash advance of 20000 and the cash repayment of 3000, so net cash is 3000 -
    // 20000 = -17000. Left out are the 9000 from before the closing, the accounting 5000 and 1000,
    // and the 700 of register 4.
    EXPECT_EQ(d->avancesSalaireCaisse, Montant::unites(20000));
    EXPECT_EQ(d->remboursementsAvanceCaisse, Montant::unites(3000));
    EXPECT_EQ(d->netEspeces(), Montant::unites(-17000));

    const SessionPersonnel fermeur{20, {1101, 1102}, kCaisse};
    ASSERT_TRUE(caisse(fermeur).bloquerCaisse(kCaisse).success);
    const ResultatCaisse r =
        caisse(fermeur).fermerCaisseArret(kCaisse, "Caisse bar", *d, Montant(), Montant::unites(-17000), Montant(), "");
    ASSERT_TRUE(r.success) << r.message.toStdString();
    const DbLigne a = sql("SELECT avances_salaire_caisse, remboursements_avance_caisse FROM caisses_arrets "
                          "WHERE id = :id",
                          {{"id", r.arretId}})
                          .lignes.first();
    EXPECT_EQ(a.texte("avances_salaire_caisse"), "20000.00");
    EXPECT_EQ(a.texte("remboursements_avance_caisse"), "3000.00");
    // The closing now covers them.
    const qint64 id = valeur("SELECT MAX(id) FROM remboursements_avance WHERE type = 'caisse'").toLongLong();
    EXPECT_FALSE(service(admin).annulerRemboursement(id).succes);
}

}  // namespace

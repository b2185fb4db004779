/*
 * Runs the salary payment and sanction services against the test database, then reads the tables
 * back to check what was written. Each case seeds rows with the fixture's helpers, calls a service
 * built for one session, and compares stored amounts as text with two decimals. Creation refuses
 * by throwing, while modification and cancellation return a result with `succes` and `message`.
 * The two services meet in `salaire_paiement_id`: a payment sets it on the sanctions it deducts,
 * and cancelling the payment clears it. Two cases run both sides on separate connections to check
 * that simultaneous calls keep these links consistent.
 */
#include "personnel_fixture.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/droits_session.h"
#include "services/personnel/salaires_service.h"
#include "services/personnel/sanctions_service.h"

#include <atomic>

namespace {

class Salaires : public PersonnelTest {
protected:
    SalairesService service(const SessionUtilisateur& s) const { return SalairesService(db(), s); }
    // Amounts are whole units; a case that needs centimes sets the field afterwards. The spaces
    // around the note are deliberate, so that a test can see them trimmed on saving.
    static NouveauPaiement paiement(int base, int deduction = 0, QList<qint64> sanctions = {}) {
        NouveauPaiement p;
        p.employeId = kEmploye;
        p.periode = "2026-03";
        p.salaireBase = Montant::unites(base);
        p.deductionAvance = Montant::unites(deduction);
        p.sanctionIds = std::move(sanctions);
        p.datePaiement = QDate(2026, 3, 31);
        p.notes = "  mars ";
        return p;
    }
    // The highest id is the latest payment as long as a single post is inserting, so the
    // concurrent cases do not use it.
    qint64 dernierPaiement() { return valeur("SELECT MAX(id) FROM salaires_paiements").toLongLong(); }
};

// A payment deducting an advance and two sanctions, then cancelled: every figure comes back.
TEST_F(Salaires, DeductionsPuisAnnulationToutRevient) {
    avance(kEmploye, 30000);
    const qint64 s1 = sanction(kEmploye, 5000);
    const qint64 s2 = sanction(kEmploye, 2500);
    const qint64 autre = sanction(2, 1000);  // another employee's: neither counted nor linked
    // Gross is 100000 + 10000 + 5000 = 115000. Deductions are 30000 of advance and 5000 + 2500 =
    // 7500 of sanctions, which leaves 77500 net. Counting `autre` as well would give 8500 and
    // 76500.
    NouveauPaiement p = paiement(100000, 30000, {s1, s2, autre});
    p.primes = Montant::unites(10000);
    p.indemnites = Montant::unites(5000);
    ASSERT_NO_THROW(service(ali).creerPaiement(p));

    const DbLigne l = sql("SELECT * FROM salaires_paiements").lignes.first();
    EXPECT_EQ(l.texte("montant_brut"), "115000.00");
    EXPECT_EQ(l.texte("deduction_avance"), "30000.00");
    EXPECT_EQ(l.texte("deduction_sanction"), "7500.00");
    EXPECT_EQ(l.texte("montant_net"), "77500.00");
    EXPECT_EQ(l.texte("notes"), "mars");
    EXPECT_EQ(l.texte("cree_par"), "20");
    EXPECT_EQ(l.texte("agent_nom_cache"), "Ali Koné");
    EXPECT_EQ(l.texte("caisse_id"), "3");
    const qint64 id = dernierPaiement();
    // The deduction is also stored as a repayment row, which is what brings `solde` down: 30000
    // advanced - 30000 repaid = 0. Its note turns the period "2026-03" round to "03-2026".
    const DbLigne r = sql("SELECT * FROM remboursements_avance").lignes.first();
    EXPECT_EQ(r.texte("type"), "salaire");
    EXPECT_EQ(r.texte("montant"), "30000.00");
    EXPECT_EQ(r.texte("notes"), "Déduction sur salaire période 03-2026");
    EXPECT_EQ(r.texte("salaire_paiement_id"), QString::number(id));
    EXPECT_EQ(solde(), "0.00");
    // The deduction equals what it settles.
    EXPECT_EQ(valeur("SELECT SUM(montant) FROM sanctions_employes WHERE salaire_paiement_id = :p", {{"p", id}}),
              "7500.00");
    EXPECT_EQ(compter("sanctions_employes", "id = :a AND salaire_paiement_id IS NULL", {{"a", autre}}), 1);

    // Both bounds are the payment's own day, so this also checks that the range includes its two
    // ends.
    const auto liste = service(ali).getPaiements(QDate(2026, 3, 31), QDate(2026, 3, 31));
    ASSERT_EQ(liste.size(), 1);
    EXPECT_EQ(liste[0].employe_nom, "Fatou SOW");
    EXPECT_EQ(liste[0].montant_net, Montant::unites(77500));

    // Cancelling removes the payment and its repayment row and unlinks the sanctions. With no
    // repayment left, the balance is 30000 again.
    const ResultatAnnulation a = service(ali).annulerPaiement(id);
    ASSERT_TRUE(a.succes) << a.message.value_or("").toStdString();
    EXPECT_EQ(compter("salaires_paiements"), 0);
    EXPECT_EQ(compter("remboursements_avance"), 0);
    EXPECT_EQ(compter("sanctions_employes", "salaire_paiement_id IS NOT NULL"), 0);
    EXPECT_EQ(solde(), "30000.00");
    // A second cancellation finds no row and answers with a message; it does not throw.
    EXPECT_EQ(service(ali).annulerPaiement(id).message, "Introuvable.");
}

// One limit case, in centimes so that a difference of 0.01 can be written. `nom` becomes part of
// the test's name, where googletest accepts only letters, digits and underscores.
struct CasLimitePaiement {
    const char* nom;
    qint64 deductionCentimes;
    qint64 sanctionsCentimes;
    bool accepte;
};

class LimitesPaiement : public Salaires, public ::testing::WithParamInterface<CasLimitePaiement> {};

// Gross 100000, balance 80000 (or 30000 when no sanction is in the case).
TEST_P(LimitesPaiement, ALaLimiteExacte) {
    const auto& c = GetParam();
    // The balance is picked so that one limit decides at a time. With a sanction it is 80000,
    // exactly the advance deducted, so only the gross can refuse; without one it is 30000 and the
    // balance itself is under test.
    avance(kEmploye, c.sanctionsCentimes ? 80000 : 30000);
    QList<qint64> ids;
    // Zero means no sanction row at all. The insert is written out because `sanction()` takes
    // whole units and could not store 20000.02.
    if (c.sanctionsCentimes)
        ids << qint64(sql("INSERT INTO sanctions_employes (employe_id, montant, cree_par) VALUES (1, :m, 20)",
                          {{"m", Montant::centimes(c.sanctionsCentimes)}})
                          .dernierId);
    NouveauPaiement p = paiement(100000, 0, ids);
    p.deductionAvance = Montant::centimes(c.deductionCentimes);
    // A refusal must leave nothing behind, neither payment, repayment nor linked sanction, hence
    // the three counts after it.
    if (c.accepte)
        EXPECT_NO_THROW(service(ali).creerPaiement(p));
    else
        EXPECT_THROW(service(ali).creerPaiement(p), PaiementRefuseException);
    EXPECT_EQ(compter("salaires_paiements"), c.accepte ? 1 : 0);
    EXPECT_EQ(compter("remboursements_avance"), c.accepte ? 1 : 0);
    // `&&` binds tighter than `?:`, so 1 is expected only for an accepted payment that had a
    // sanction to link.
    EXPECT_EQ(compter("sanctions_employes", "salaire_paiement_id IS NOT NULL"), c.accepte && !ids.isEmpty() ? 1 : 0);
}

// Against a balance of 30000.00, deducting 30000.01 passes and 30000.02 does not: one centime is
// tolerated. Against a gross of 100000, 80000 + 20000 gives a net of zero and passes, while 80000
// + 20000.02 goes over by two centimes and is refused.
INSTANTIATE_TEST_SUITE_P(Cas, LimitesPaiement,
                         ::testing::Values(CasLimitePaiement{"soldePlusUnCentime", 3000001, 0, true},
                                           CasLimitePaiement{"soldePlusDeuxCentimes", 3000002, 0, false},
                                           CasLimitePaiement{"netNul", 8000000, 2000000, true},
                                           CasLimitePaiement{"deductionsAuDelaDuBrut", 8000000, 2000002, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(Salaires, RefusAvantToutEcrit) {
    // The lock stays on for the whole test, so a refusal of another kind further down shows a
    // check that comes before the lock.
    verrouillerCaisse();
    // A gross of 0 is refused before the lock is even asked.
    EXPECT_THROW(service(ali).creerPaiement(paiement(0)), PaiementRefuseException);
    EXPECT_THROW(service(ali).creerPaiement(paiement(1000)), CaisseVerrouilleeException);
    EXPECT_THROW(service(sansDroit).creerPaiement(paiement(1000)), DroitRefuseException);
    NouveauPaiement mode = paiement(1000);
    mode.modePaiement = "cheque";
    EXPECT_THROW(service(ali).creerPaiement(mode), ErreurMetier);
    // A negative deduction would raise the net above the gross, so it is refused like an excessive
    // one.
    NouveauPaiement negatif = paiement(1000);
    negatif.deductionAvance = Montant::unites(-1);
    EXPECT_THROW(service(ali).creerPaiement(negatif), PaiementRefuseException);
    EXPECT_EQ(compter("salaires_paiements"), 0);
    // A user without a register pays without a lock test.
    const SessionPersonnel sansCaisse{20, tousDroitsPersonnel()};
    EXPECT_NO_THROW(service(sansCaisse).creerPaiement(paiement(1000)));
    // `valeur` gives a NULL column as an empty string: the payment is attached to no register.
    EXPECT_EQ(valeur("SELECT caisse_id FROM salaires_paiements"), "");
}

// The same centime of tolerance decides what counts as a deduction: a payment with 0.01 can still
// be modified, one with 0.02 has to be cancelled and made again.
TEST_F(Salaires, ModificationSeulementSansDeduction) {
    const SessionPersonnel sansCaisse{20, tousDroitsPersonnel()};
    // The advance only has to cover the deductions of 0.01 and 0.02 made below.
    avance(kEmploye, 100);
    NouveauPaiement p = paiement(50000);
    p.deductionAvance = Montant::centimes(1);
    ASSERT_NO_THROW(service(sansCaisse).creerPaiement(p));
    const qint64 petit = dernierPaiement();
    p.deductionAvance = Montant::centimes(2);
    ASSERT_NO_THROW(service(sansCaisse).creerPaiement(p));
    const qint64 grand = dernierPaiement();

    // The three amounts form the new gross: 1000 + 2000 + 60000 = 63000.
    ModificationPaiement m{
        QDate(2026, 4, 1), "mobile", Montant::unites(1000), Montant::unites(2000), Montant::unites(60000),
        " corrigé ",       "2026-04"};
    EXPECT_EQ(service(sansCaisse).modifierPaiement(grand, m).message,
              "Ce paiement comporte une déduction (avance/sanction) — annulez-le puis recréez-le pour le modifier.");
    // `awa` has all the sub-rights but is user 21, and the payment was created by 20, so ownership
    // alone refuses her.
    EXPECT_EQ(service(awa).modifierPaiement(petit, m).message, "Vous ne pouvez modifier que vos propres opérations.");
    ModificationPaiement nul = m;
    // With all three amounts at zero the gross is zero, which modification refuses just as
    // creation does.
    nul.salaireBase = nul.primes = nul.indemnites = Montant();
    EXPECT_EQ(service(sansCaisse).modifierPaiement(petit, nul).message, "Montant invalide.");
    EXPECT_EQ(service(sansCaisse).modifierPaiement(999, m).message, "Introuvable.");

    ASSERT_TRUE(service(sansCaisse).modifierPaiement(petit, m).succes);
    const DbLigne l = sql("SELECT * FROM salaires_paiements WHERE id = :id", {{"id", petit}}).lignes.first();
    EXPECT_EQ(l.texte("montant_brut"), "63000.00");
    // The net follows the new gross in full, while the stored deduction keeps its 0.01.
    EXPECT_EQ(l.texte("montant_net"), "63000.00");
    EXPECT_EQ(l.texte("deduction_avance"), "0.01");
    EXPECT_EQ(l.texte("date_paiement"), "2026-04-01");
    EXPECT_EQ(l.texte("notes"), "corrigé");
    EXPECT_EQ(l.texte("cree_par"), "20");
    // An administrator may edit and cancel another user's payment.
    EXPECT_TRUE(service(admin).modifierPaiement(petit, m).succes);
    // `grand` could not be modified because of its deduction, yet it can be cancelled.
    EXPECT_TRUE(service(admin).annulerPaiement(grand).succes);
}

TEST_F(Salaires, UnArretDeCaisseCouvreLePaiement) {
    ASSERT_NO_THROW(service(ali).creerPaiement(paiement(1000)));
    const qint64 id = dernierPaiement();
    // A closing after the payment, both behind the server's now: a closing ahead of it would refuse as a
    // clock stepped back does.
    sql("UPDATE salaires_paiements SET created_at = NOW() - INTERVAL 2 MINUTE WHERE id = :id", {{"id", id}});
    // The payment is now two minutes old and the closing one minute old, both on register 3, so
    // the closing covers it.
    sql("INSERT INTO caisses_arrets (caisse_id, created_at, statut) VALUES (3, NOW() - INTERVAL 1 MINUTE, 'actif')");
    // The administrator's session has no register, so the closing is looked up from the payment's
    // register and not from the caller's. Being an administrator does not lift this refusal.
    EXPECT_EQ(service(admin).annulerPaiement(id).message,
              "Ce paiement a déjà été pris en compte par un arrêt de caisse, il ne peut plus être annulé.");
    // `ali` created this payment, so the refusal comes from the closing and not from ownership.
    EXPECT_EQ(service(ali)
                  .modifierPaiement(id, {QDate(2026, 4, 1), "especes", {}, {}, Montant::unites(5), "", "2026-04"})
                  .message,
              "Ce paiement a déjà été pris en compte par un arrêt de caisse, il ne peut plus être modifié.");
    EXPECT_EQ(compter("salaires_paiements"), 1);
}

// Two posts pay the same employee at the same moment, each deducting the whole balance and the same
// sanction: one passes, the balance is never deducted twice.
TEST_F(Salaires, DeuxPostesDeduisentLeMemeSolde) {
    // How the two threads interleave changes from run to run, so several rounds give a clash more
    // chances to show.
    constexpr int kTours = 5;
    for (int tour = 0; tour < kTours; ++tour) {
        // Each round starts again from one advance of 30000 and one free sanction; leftovers would
        // distort the sums and counts below.
        sql("DELETE FROM salaires_paiements");
        sql("DELETE FROM remboursements_avance");
        sql("DELETE FROM sanctions_employes");
        sql("DELETE FROM avances_salaire");
        avance(kEmploye, 30000);
        const qint64 s = sanction(kEmploye, 4000);
        std::atomic<int> reussis{0};
        enConcurrence(2, [&](DatabaseService& poste, int) {
            // Only the expected refusal is caught. Any other exception would leave the thread and
            // stop the test program.
            try {
                SalairesService(poste, ali).creerPaiement(paiement(100000, 30000, {s}));
                ++reussis;
            } catch (const PaiementRefuseException&) {
            }
        });
        EXPECT_EQ(reussis, 1) << "tour " << tour;
        EXPECT_EQ(solde(), "0.00") << "tour " << tour;
        EXPECT_EQ(compter("remboursements_avance"), 1) << "tour " << tour;
        // Summed over all payments, so a sanction deducted by both posts would show as 8000.
        EXPECT_EQ(valeur("SELECT SUM(deduction_sanction) FROM salaires_paiements"), "4000.00") << "tour " << tour;
    }
}

// ---------------------------------------------------------------- sanctions

class Sanctions : public PersonnelTest {
protected:
    SanctionsService service(const SessionUtilisateur& s) const { return SanctionsService(db(), s); }
};

TEST_F(Sanctions, CreationAvertissementEtMontantNegatif) {
    const auto s = service(ali);
    sql("INSERT INTO types_sanctions (id, nom) VALUES (4, 'Retard')");
    // A zero amount is accepted and makes the sanction a plain warning. The blank reason is stored
    // as an empty string.
    EXPECT_NO_THROW(s.creerSanction(kEmploye, 4, Montant(), QDate(2026, 3, 5), "   "));
    EXPECT_THROW(s.creerSanction(kEmploye, 4, Montant::unites(-1), QDate(2026, 3, 5), "x"), ErreurMetier);
    EXPECT_THROW(service(sansDroit).creerSanction(kEmploye, 4, Montant::unites(1), QDate(2026, 3, 5), ""),
                 DroitRefuseException);
    EXPECT_EQ(compter("sanctions_employes"), 1);
    // The start is 23:00 and the end midnight of the same day, so the sanction is found only if
    // the times are ignored and whole days compared.
    const auto liste =
        s.getSanctions(QDateTime(QDate(2026, 3, 5), QTime(23, 0)), QDateTime(QDate(2026, 3, 5), QTime()));
    ASSERT_EQ(liste.size(), 1);
    EXPECT_EQ(liste[0].motif, "");
    EXPECT_EQ(liste[0].typeSanctionNom, "Retard");
    EXPECT_EQ(liste[0].creeParNom, "Ali Koné");
    EXPECT_EQ(liste[0].employeNom, "Fatou SOW");
    // Reversed bounds give an empty list. They are not swapped, or the sanction of the 5th would
    // fall between the 4th and the 6th.
    EXPECT_TRUE(s.getSanctions(QDateTime(QDate(2026, 3, 6), QTime()), QDateTime(QDate(2026, 3, 4), QTime())).isEmpty());
}

TEST_F(Sanctions, ModifierEtAnnulerDansLOrdreDesRefus) {
    const qint64 id = sanction(kEmploye, 3000);
    // With no author the sanction is nobody's own, so an ordinary user cannot cancel it and it
    // takes an administrator.
    const qint64 sansAuteur = sanction(kEmploye, 1000, std::nullopt);
    const auto s = service(ali);
    EXPECT_EQ(s.modifierSanction(id, std::nullopt, Montant::unites(-1), QDate(2026, 3, 5), "").message,
              "Montant invalide.");
    EXPECT_EQ(s.modifierSanction(999, std::nullopt, Montant::unites(1), QDate(2026, 3, 5), "").message, "Introuvable.");
    EXPECT_EQ(service(awa).modifierSanction(id, std::nullopt, Montant::unites(1), QDate(2026, 3, 5), "").message,
              "Vous ne pouvez modifier que vos propres opérations.");
    EXPECT_EQ(s.annulerSanction(sansAuteur).message, "Vous ne pouvez annuler que vos propres opérations.");
    EXPECT_TRUE(service(admin).annulerSanction(sansAuteur).succes);
    EXPECT_EQ(service(admin).annulerSanction(sansAuteur).message, "Introuvable.");

    ASSERT_TRUE(s.modifierSanction(id, std::nullopt, Montant::unites(3500), QDate(2026, 3, 6), " absence ").succes);
    // Joins the three columns into one string, so a single comparison covers amount, date and
    // trimmed reason.
    EXPECT_EQ(valeur("SELECT CONCAT(montant, ' ', date_sanction, ' ', motif) FROM sanctions_employes WHERE id = :i",
                     {{"i", id}}),
              "3500.00 2026-03-06 absence");

    // Deducted: refused to everyone until its payment is cancelled.
    ASSERT_NO_THROW(SalairesService(db(), ali).creerPaiement(
        {kEmploye, "2026-03", Montant::unites(50000), {}, {}, {}, {id}, "especes", QDate(2026, 3, 31), ""}));
    // The administrator passes the ownership rule, so this refusal comes from the deduction alone.
    // Changing the sanction now would leave the payment with a deduction that no longer matches
    // it.
    EXPECT_EQ(service(admin).annulerSanction(id).message, SanctionsService::kTexteDeduite);
    EXPECT_EQ(service(admin).modifierSanction(id, std::nullopt, Montant(), QDate(2026, 3, 5), "").message,
              SanctionsService::kTexteDeduite);
    EXPECT_TRUE(s.getSanctionsNonDeduites(kEmploye).isEmpty());
    const qint64 paiement = valeur("SELECT MAX(id) FROM salaires_paiements").toLongLong();
    // Cancelling the payment frees the sanction: it is listed as pending again and its author can
    // cancel it.
    ASSERT_TRUE(SalairesService(db(), ali).annulerPaiement(paiement).succes);
    EXPECT_EQ(s.getSanctionsNonDeduites(kEmploye).size(), 1);
    EXPECT_TRUE(s.annulerSanction(id).succes);
}

TEST_F(Sanctions, SansEmployeLaSanctionNEstPasListee) {
    // No employee 77 is seeded, so this sanction points to nobody and the pending list leaves it
    // out.
    sql("INSERT INTO sanctions_employes (employe_id, montant, date_sanction) VALUES (77, 100, '2020-01-01')");
    sanction(kEmploye, 200);
    // Moves the date far back to show that the pending list has no age limit.
    sql("UPDATE sanctions_employes SET date_sanction = '2019-06-01' WHERE employe_id = 1");
    EXPECT_EQ(service(ali).getSanctionsNonDeduites(kEmploye).size(), 1);  // years back, still pending
    EXPECT_TRUE(service(ali).getSanctionsNonDeduites(77).isEmpty());
}

// A sanction cancelled on one post while another post's payment deducts it: either the payment
// deducts it whole and the cancellation is refused, or it is gone and the payment deducts nothing.
TEST_F(Sanctions, AnnulationContrePaiementDeduction) {
    constexpr int kTours = 8;
    for (int tour = 0; tour < kTours; ++tour) {
        sql("DELETE FROM salaires_paiements");
        sql("DELETE FROM sanctions_employes");
        const qint64 id = sanction(kEmploye, 5000);
        std::atomic<bool> annulee{false}, paye{false};
        // The index shares out the roles: post 0 cancels the sanction, post 1 pays the salary that
        // deducts it.
        enConcurrence(2, [&](DatabaseService& poste, int i) {
            if (i == 0)
                annulee = SanctionsService(poste, ali).annulerSanction(id).succes;
            else {
                // The payment must succeed in both orders. If the sanction is already gone, its id
                // is ignored and the salary is paid without a deduction.
                SalairesService(poste, ali)
                    .creerPaiement({kEmploye,
                                    "2026-03",
                                    Montant::unites(50000),
                                    {},
                                    {},
                                    {},
                                    {id},
                                    "especes",
                                    QDate(2026, 3, 31),
                                    ""});
                paye = true;
            }
        });
        // Both threads have been joined by now, so the flags and the tables are final. `paye` is
        // set only once `creerPaiement` has returned.
        ASSERT_TRUE(paye) << "tour " << tour;
        const QString deduit = valeur("SELECT deduction_sanction FROM salaires_paiements");
        // The cancellation won: the row is deleted and the payment must not have kept its 5000.
        if (annulee) {
            EXPECT_EQ(deduit, "0.00") << "tour " << tour;
            EXPECT_EQ(compter("sanctions_employes"), 0) << "tour " << tour;
        } else {
            // The payment won: it holds the full 5000, and the sanction still exists, linked to
            // it.
            EXPECT_EQ(deduit, "5000.00") << "tour " << tour;
            EXPECT_EQ(compter("sanctions_employes", "salaire_paiement_id IS NOT NULL"), 1) << "tour " << tour;
        }
    }
}

}  // namespace

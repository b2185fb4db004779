// The personnel screens' rules without a window: the employees' search and job-title filter, the
// line boxes of the dialogs, the ceiling percent, the tiers written, the payment dialog's deduction
// and its refusal, the variable bonuses' ticks, and the payments list's filters, totals and rights.

#include "screens/personnel/personnel_etat.h"
#include "services/commun/session_utilisateur.h"
#include "support/nom_de_cas.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace personnelecran;

namespace {

// Amounts carry U+202F or U+00A0 between thousands, which look like plain spaces but compare
// unequal. Turning both into plain spaces lets the expected texts below be typed normally. The
// parameter is taken by value because replace() changes the string in place.
QString sansFines(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// Telephone and address are fixed on purpose: since every employee built here has "0707" and
// "Cocody", a search that looked at those fields would return somebody, and the filter test could
// not stay empty. Names and job titles are read as UTF-8 because some hold accents ("Gérant").
Employe employe(qint64 id, const char* prenom, const char* nom, const char* poste = "") {
    Employe e;
    e.id = id;
    e.prenom = QString::fromUtf8(prenom);
    e.nom = QString::fromUtf8(nom);
    e.poste = QString::fromUtf8(poste);
    e.telephone = QStringLiteral("0707");
    e.adresse = QStringLiteral("Cocody");
    return e;
}

// The default amount is in whole units. The seniority rate and its unit are left unset, which the
// seniority texts further down depend on.
TypeMontant type(qint64 id, const char* nom, int defaut = 0, const char* mode = "fixe") {
    TypeMontant t;
    t.id = id;
    t.nom = QString::fromUtf8(nom);
    t.montant_defaut = Montant::unites(defaut);
    t.mode_calcul = QString::fromLatin1(mode);
    return t;
}

QStringList noms(const QList<Employe>& l) {
    QStringList n;
    for (const Employe& e : l) n << e.nomComplet();
    return n;
}

// A session whose answers come straight from the constructor, so a test decides the user, the
// rights and the admin flag separately.
class SessionEtat : public SessionUtilisateur {
public:
    SessionEtat(std::optional<qint64> id, QSet<int> d, bool admin) : id_(id), droits_(std::move(d)), admin_(admin) {}
    std::optional<qint64> userId() const override { return id_; }
    QString role() const override { return admin_ ? QStringLiteral("admin") : QStringLiteral("caissier"); }
    QString login() const override { return {}; }
    QString userNomComplet() const override { return {}; }
    std::optional<qint64> caisseId() const override { return std::nullopt; }
    QString caisseNom() const override { return {}; }
    bool hasAccess(int) const override { return true; }
    // The admin flag plays no part here: an admin whose set lacks a code is refused it. The case
    // "admin_sans_1320" relies on that.
    bool hasSousAccess(int c) const override { return droits_.contains(c); }
    bool estAdmin() const override { return admin_; }
    bool estGerantOuAdmin() const override { return admin_; }

private:
    std::optional<qint64> id_;
    QSet<int> droits_;
    bool admin_;
};

}  // namespace

TEST(FiltresEmployes, LaRechercheNePorteQueSurLeNomCompletTelQueTape) {
    const QList<Employe> l{employe(1, "Fatou", "SOW", "Serveuse"), employe(2, "Oumar", "BA", "caissier"),
                           employe(3, "Awa", "DIALLO", "")};
    // Lower-case "sow" finds "SOW", so the comparison ignores case.
    EXPECT_EQ(noms(employesFiltres(l, QStringLiteral("sow"), std::nullopt)), QStringList{"Fatou SOW"});
    // The text spans the end of the first name, the space and the start of the last name, so it
    // can match just when the two are joined into one string.
    EXPECT_EQ(noms(employesFiltres(l, QStringLiteral("u s"), std::nullopt)), QStringList{"Fatou SOW"});
    // Leading spaces stay in the comparison; spaces alone filter nothing.
    EXPECT_EQ(noms(employesFiltres(l, QStringLiteral(" ba"), std::nullopt)), QStringList{"Oumar BA"});
    EXPECT_EQ(employesFiltres(l, QStringLiteral("   "), std::nullopt).size(), 3);
    // Neither job title, telephone nor address is searched.
    EXPECT_TRUE(employesFiltres(l, QStringLiteral("serveuse"), std::nullopt).isEmpty());
    EXPECT_TRUE(employesFiltres(l, QStringLiteral("0707"), std::nullopt).isEmpty());
    EXPECT_TRUE(employesFiltres(l, QStringLiteral("cocody"), std::nullopt).isEmpty());
    // An empty search leaves the job title as the sole filter.
    EXPECT_EQ(noms(employesFiltres(l, QString(), QStringLiteral("caissier"))), QStringList{"Oumar BA"});
    // Both filters must hold: Fatou matches the text, but her title is "Serveuse", so nothing
    // remains.
    EXPECT_TRUE(employesFiltres(l, QStringLiteral("fatou"), QStringLiteral("caissier")).isEmpty());
}

TEST(FiltresEmployes, PostesDistinctsNonVidesEnOrdreDesCodes) {
    const QList<Employe> l{employe(1, "A", "A", "serveur"), employe(2, "B", "B", "Gérant"), employe(3, "C", "C", ""),
                           employe(4, "D", "D", "serveur"), employe(5, "E", "E", "Caissier")};
    // "serveur" goes in twice and comes out once, the empty title of employee 3 is dropped, and
    // the result leaves the employees' order: "serveur" is first in the list and last here.
    EXPECT_EQ(postesDisponibles(l), (QStringList{"Caissier", "Gérant", "serveur"}));
}

TEST(FiltresEmployes, QuestionDeLActivation) {
    Employe e = employe(1, "Fatou", "SOW");
    EXPECT_EQ(questionActivation(e), "Désactiver \"Fatou SOW\" ?");
    // The verb follows the current state, so the question names what the click will do: an active
    // employee gets "Désactiver", an inactive one "Réactiver".
    e.actif = false;
    EXPECT_EQ(questionActivation(e), "Réactiver \"Fatou SOW\" ?");
    EXPECT_EQ(sansFines(_nf(Montant::unites(125000))), "125 000 FCFA");
}

// Texts and ticks are kept separately by type id. The steps below share one box, so each
// expectation depends on the calls made before it.
TEST(BoiteLignes, LesLignesCochentEtLesDefautsDuPosteRemplacent) {
    const TypeMontant transport = type(1, "Transport", 10000);
    const TypeMontant logement = type(2, "Logement", 25000);
    BoiteLignes b;
    b.initialiser({transport, logement});
    EXPECT_EQ(b.textes.value(1), "10000");
    // Initialising fills the fields with the defaults but ticks nothing, and an unticked text adds
    // nothing to the total.
    EXPECT_EQ(b.total(), Montant());
    // A line of a type that is not listed ticks it but puts no field.
    b.appliquer({{2, Montant::unites(30000)}, {9, Montant::unites(5000)}});
    EXPECT_TRUE(b.coche(2));
    // The line's amount, 30000, takes the place of the default 25000.
    EXPECT_EQ(b.textes.value(2), "30000");
    // Type 9 was applied with 5000 but is not among the listed types, so the total is 30000 and
    // not 35000.
    EXPECT_EQ(b.total(), Montant::unites(30000));
    b.textes.insert(1, QStringLiteral("12 500"));
    // Unlike appliquer, remplacer also unticks the types absent from the new lines: type 2 loses
    // its tick. A text typed by hand is overwritten too, "12 500" giving way to "8000".
    b.remplacer({{1, Montant::unites(8000)}});
    EXPECT_TRUE(b.coche(1));
    EXPECT_FALSE(b.coche(2));
    EXPECT_EQ(b.textes.value(1), "8000");
    EXPECT_EQ(b.textes.value(2), "30000") << "an unticked type keeps its text";
    // A ticked type with an empty field counts 0 and is passed on.
    b.coches.insert(2, true);
    b.textes.insert(2, QString());
    EXPECT_EQ(b.total(), Montant::unites(8000));
    // The empty field of type 2 still yields a line, with amount zero; dropping it would lose the
    // tick.
    EXPECT_EQ(b.lignes(), (QList<EmployeMontantLigne>{{1, Montant::unites(8000)}, {2, Montant()}}));
}

struct CasPourcent {
    const char* texte;
    int attendu;
};
class PourcentPlafond : public ::testing::TestWithParam<CasPourcent> {};
// Empty or unreadable text falls back to 50, whereas a typed "0" is a real value and stays 0.
// Anything above 100 is brought down to 100.
TEST_P(PourcentPlafond, VideCinquanteEtBorneACent) {
    EXPECT_EQ(pourcentSaisi(QString::fromUtf8(GetParam().texte)), Montant::unites(GetParam().attendu));
}
INSTANTIATE_TEST_SUITE_P(Textes, PourcentPlafond,
                         ::testing::Values(CasPourcent{"150", 100}, CasPourcent{"1\u202F000", 100}, CasPourcent{"", 50},
                                           CasPourcent{"0", 0}, CasPourcent{"12", 12}, CasPourcent{"abc", 50},
                                           CasPourcent{"100", 100}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.texte); });

TEST(Paliers, SeulsLesMontantsPositifsParSeuilCroissant) {
    // Of six pairs, ("0", "0") and ("200 000", "0") go because their amount is zero. A zero
    // threshold is fine in itself: ("0", "1 000") stays and comes first after sorting.
    const QList<PalierPrime> l = paliersAEcrire(
        {{"0", "0"}, {"100 000", "5 000"}, {"50 000", "2 000"}, {"0", "1 000"}, {"200 000", "0"}, {"50 000", "2 500"}});
    // ASSERT rather than EXPECT, since the indexing below would run past the end of a shorter
    // list.
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0].seuil_min, Montant());
    EXPECT_EQ(l[0].montant, Montant::unites(1000));
    EXPECT_EQ(l[1].seuil_min, Montant::unites(50000));
    EXPECT_EQ(l[1].montant, Montant::unites(2000));
    EXPECT_EQ(l[2].montant, Montant::unites(2500)) << "equal thresholds are all kept, in their order";
    EXPECT_EQ(l[3].seuil_min, Montant::unites(100000));
    EXPECT_TRUE(paliersAEcrire({}).isEmpty());
}

TEST(TypesPrimes, BadgeSousTitreEtNote) {
    TypeMontant t;
    t.mode_calcul = QStringLiteral("anciennete");
    t.taux_anciennete = Montant::unites(5000);
    t.unite_anciennete = QStringLiteral("annee");
    EXPECT_EQ(badgeMode(t), "Ancienneté");
    // The unit code "annee" is written "/an", while "mois" is written as it stands.
    EXPECT_EQ(sansFines(sousTitreTypePrime(t)), "5 000/an d'ancienneté");
    t.unite_anciennete = QStringLiteral("mois");
    // An absent rate is shown as 0 instead of leaving a gap in the text.
    t.taux_anciennete.reset();
    EXPECT_EQ(sousTitreTypePrime(t), "0/mois d'ancienneté");
    t.mode_calcul = QStringLiteral("paliers");
    EXPECT_EQ(badgeMode(t), "Paliers");
    EXPECT_EQ(sousTitreTypePrime(t), "Calculée par paliers (voir détail dans \"Modifier\")");
    // An unknown mode is treated as a fixed amount: the badge reads "Fixe" and the subtitle shows
    // the default amount, whatever seniority unit is still set.
    t.mode_calcul = QStringLiteral("autre");
    t.montant_defaut = Montant::unites(7500);
    EXPECT_EQ(badgeMode(t), "Fixe");
    EXPECT_EQ(sansFines(sousTitreTypePrime(t)), "7 500");
    // The note works from the text typed in the field, so "5 000" loses its separator and an empty
    // field reads as 0. The beginning alone is compared; the rest of the sentence is left free.
    EXPECT_TRUE(noteAnciennete(QStringLiteral("5 000"), QStringLiteral("annee")).startsWith("Ex. 5000 FCFA par année"));
    EXPECT_TRUE(noteAnciennete(QStringLiteral(""), QStringLiteral("mois")).startsWith("Ex. 0 FCFA par mois"));
}

// The deduction proposed from the planned advances and the refusal before anything is sent.
struct CasDeduction {
    const char* nom;
    QList<int> prevues;  // whole units
    // In centimes, unlike the planned advances: 3000000 is 30 000 units. Fractions of a unit are
    // needed for the rounding cases.
    int soldeCentimes;   // the balance
    int proposee;        // whole units shown in the field
    bool excessive;      // "Déduction excessive" when paid
};
class DeductionPaiement : public ::testing::TestWithParam<CasDeduction> {};
// Follows the deduction along the dialog's path: the advances are summed and capped at the
// balance, written as a whole number, read back, then compared with the balance. Rounding happens
// between the cap and the check, so a proposed value can itself end up above the balance.
TEST_P(DeductionPaiement, PlafonneeAuSoldeEtRefuseeAuDelaDuCentime) {
    const CasDeduction& c = GetParam();
    QList<AvanceSalaire> l;
    for (int m : c.prevues) {
        AvanceSalaire a;
        a.montant = Montant::unites(m);
        l.append(a);
    }
    const Montant solde = Montant::centimes(c.soldeCentimes);
    const Montant d = deductionProposee(l, solde);
    // The field shows the whole number; "Payer" reads it back.
    const Montant lu = Montant::lireChiffres(d > Montant() ? entier(d) : QStringLiteral("0"));
    EXPECT_EQ(lu, Montant::unites(c.proposee));
    MontantsPaiement m;
    m.salaireBase = Montant::unites(100000);
    m.deduction = lu;
    m.solde = solde;
    EXPECT_EQ(m.deductionExcessive(), c.excessive);
}
// Two advances of 20000 and 15000 make 35000, capped to 30000. With 101 planned and a balance of
// 100.60, the cap gives 100.60, the field shows 101, and the excess of 0.40 is refused. With a
// balance of 99.99 the field shows 100; an excess of one centime is accepted. A negative balance
// proposes 0, which is not excessive.
INSTANTIATE_TEST_SUITE_P(
    Cas, DeductionPaiement,
    ::testing::Values(CasDeduction{"deux_avances_plafonnees", {20000, 15000}, 3000000, 30000, false},
                      CasDeduction{"sous_le_solde", {20000}, 3000000, 20000, false},
                      CasDeduction{"sans_solde", {20000}, 0, 0, false},
                      CasDeduction{"sans_avance_prevue", {}, 3000000, 0, false},
                      CasDeduction{"solde_fractionnaire_arrondi_au_dessus", {101}, 10060, 101, true},
                      CasDeduction{"solde_egal_a_un_centime_pres", {100}, 9999, 100, false},
                      CasDeduction{"solde_negatif", {5000}, -100000, 0, false}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(MontantsPaiement, BrutNetEtPayable) {
    MontantsPaiement m;
    EXPECT_FALSE(m.payable());
    m.salaireBase = Montant::unites(100000);
    m.primes = Montant::unites(10000);
    m.indemnites = Montant::unites(5000);
    m.primesVariables = Montant::unites(2000);
    m.deduction = Montant::unites(30000);
    m.sanctions = Montant::unites(100000);
    // 100000 + 10000 + 5000 + 2000 = 117000. Taking off the deduction of 30000 and the sanctions
    // of 100000 leaves the net of -13000 checked next, and payable() stays true despite that sign.
    EXPECT_EQ(m.brut(), Montant::unites(117000));
    EXPECT_EQ(m.net(), Montant::unites(-13000)) << "a negative net is shown; the service refuses it";
    EXPECT_TRUE(m.payable());
}

// The computed amount and the tick influence each other in one direction: a positive amount sets
// the tick, a zero amount does not remove one already set.
TEST(PrimesVariables, UnMontantPositifRecocheEtLesNonApplicablesNeComptentPas) {
    const TypeMontant anc = type(1, "Ancienneté", 0, "anciennete");
    const TypeMontant pal = type(2, "Objectif", 0, "paliers");
    PrimeVariable a{anc, {}, {}, std::nullopt}, p{pal, {}, {}, std::nullopt};
    appliquerMontant(a, Montant());
    EXPECT_EQ(a.coche, false);
    a.coche = true;  // ticked by hand, amount 0: stays ticked
    appliquerMontant(a, Montant());
    EXPECT_EQ(a.coche, true);
    a.coche = false;  // unticked by hand, the next computation gives an amount: ticked again
    appliquerMontant(a, Montant::unites(3000));
    EXPECT_EQ(a.coche, true);
    // The amount is stored without asking whether the bonus applies to the employee; that question
    // is settled later, when the total is made.
    appliquerMontant(p, Montant::unites(5000));
    Employe sansCompte = employe(1, "Fatou", "SOW");
    EXPECT_FALSE(primeApplicable(pal, &sansCompte));
    EXPECT_EQ(sousTitrePrime(p, &sansCompte), "Non applicable — aucun compte/CA lié sur la fiche salarié");
    // The tiers bonus holds 5000 but is left out because this employee has no linked account or
    // turnover, so 3000 remains.
    EXPECT_EQ(totalVariables({a, p}, &sansCompte), Montant::unites(3000));
    Employe gerant = sansCompte;
    // Evaluating on total turnover is enough to make the tiers bonus apply, even without a linked
    // account: 3000 + 5000 = 8000.
    gerant.evaluer_ca_total = true;
    EXPECT_EQ(totalVariables({a, p}, &gerant), Montant::unites(8000));
    // No rate or unit was set on the type, so the subtitle falls back to 0 and to months.
    EXPECT_EQ(sansFines(sousTitrePrime(a, &gerant)), "Ancienneté — taux 0/mois");
}

TEST(AvancesPrevues, TexteDeLaPeriode) {
    AvanceSalaire a, b;
    a.montant = Montant::unites(20000);
    b.montant = Montant::unites(15000);
    // The period arrives as year-month and is shown month first; the amounts follow the order of
    // the list.
    EXPECT_EQ(sansFines(texteAvancesPrevues({a, b}, QStringLiteral("2026-03"))),
              "Calculé depuis avance(s) prévue(s) pour 03-2026 (20 000, 15 000)");
    EXPECT_EQ(texteAvancesPrevues({}, QStringLiteral("2026-04")), "Aucune avance prévue pour 04-2026");
}

namespace {
// Mind the units: the net is in whole units, but the deduction and the sanction are in centimes,
// so that the rights cases can test a single centime. A deduction of 3000000 is therefore 30 000.
SalairePaiement paiement(qint64 id, qint64 employe, const char* mode, int net, int deduction,
                         std::optional<qint64> creePar, int sanction = 0) {
    SalairePaiement p;
    p.id = id;
    p.employe_id = employe;
    p.mode_paiement = QString::fromLatin1(mode);
    p.montant_net = Montant::unites(net);
    p.deduction_avance = Montant::centimes(deduction);
    p.deduction_sanction = Montant::centimes(sanction);
    p.cree_par = creePar;
    return p;
}
}  // namespace

TEST(SalairesEtat, PeriodeParDefautFiltresEtTotaux) {
    // The day is passed in, which keeps the default period, from the first of the month to that
    // day, independent of the real clock.
    SalairesEtat e(QDate(2026, 3, 18));
    EXPECT_EQ(e.du, QDate(2026, 3, 1));
    EXPECT_EQ(e.au, QDate(2026, 3, 18));
    e.paiements = {paiement(1, 1, "especes", 70000, 3000000, 5), paiement(2, 2, "mobile", 80000, 0, 5),
                   paiement(3, 1, "carte", 90000, 0, 5, 500000), paiement(4, 1, "inconnu", 10000, 0, 5)};
    EXPECT_EQ(e.texteNombre(), "4 paiement(s)");
    EXPECT_EQ(e.totalNet(), Montant::unites(250000));
    // 30 000 of advance on payment 1 plus 5 000 of sanction on payment 3.
    EXPECT_EQ(e.totalDeduit(), Montant::unites(35000)) << "sanctions are deductions too";
    e.employe = 1;
    EXPECT_EQ(e.paiementsFiltres().size(), 3);
    // The mode is added to the employee filter still in force. Payments 1, 3 and 4 belong to
    // employee 1, and payment 1 alone has the code "especes".
    e.mode = QStringLiteral("especes");
    ASSERT_EQ(e.paiementsFiltres().size(), 1) << "an unknown mode shows Espèces but is not kept by its filter";
    EXPECT_EQ(e.paiementsFiltres().first().id, 1);
    EXPECT_EQ(_modeLabel(QStringLiteral("inconnu")), "Espèces");
    e.employe.reset();
    e.mode = QStringLiteral("mobile");
    // Totals are computed on the filtered payments: payment 2 remains, with 80 000 net and nothing
    // deducted.
    EXPECT_EQ(e.totalNet(), Montant::unites(80000));
    EXPECT_EQ(e.totalDeduit(), Montant());
}

// The two amounts are in centimes, and creePar is empty when the payment has no known author.
struct CasDroitsPaiement {
    const char* nom;
    int deductionCentimes;
    int sanctionCentimes;
    std::optional<qint64> creePar;
    bool admin;
    QSet<int> droits;
    bool modifiable;
    bool annulable;
};
class DroitsPaiement : public ::testing::TestWithParam<CasDroitsPaiement> {};
TEST_P(DroitsPaiement, ModifierEtAnnulerSelonDeductionAuteurEtDroits) {
    const CasDroitsPaiement& c = GetParam();
    // The session's user is 5, so a case with creePar 5 is the user's own payment and one with 6
    // is somebody else's.
    const SessionEtat s(5, c.droits, c.admin);
    const SalairePaiement p = paiement(1, 1, "especes", 1000, c.deductionCentimes, c.creePar, c.sanctionCentimes);
    EXPECT_EQ(SalairesEtat::modifiable(p, s), c.modifiable);
    EXPECT_EQ(SalairesEtat::annulable(p, s), c.annulable);
}
// A deduction above one centime, or a sanction, blocks modifying but not cancelling. Someone
// else's payment, or one without an author, is closed to a non-admin for both actions. Being admin
// lifts the author rule but not the rights: without 1320 cancelling stays refused, and an author
// with no rights can do neither.
INSTANTIATE_TEST_SUITE_P(
    Cas, DroitsPaiement,
    ::testing::Values(CasDroitsPaiement{"sien_sans_deduction", 0, 0, 5, false, {1319, 1320}, true, true},
                      CasDroitsPaiement{"deduction_d_un_centime", 1, 0, 5, false, {1319, 1320}, true, true},
                      CasDroitsPaiement{"deduction_de_deux_centimes", 2, 0, 5, false, {1319, 1320}, false, true},
                      CasDroitsPaiement{"sanction_deduite", 0, 50000, 5, false, {1319, 1320}, false, true},
                      CasDroitsPaiement{"d_un_autre", 0, 0, 6, false, {1319, 1320}, false, false},
                      CasDroitsPaiement{"sans_auteur", 0, 0, std::nullopt, false, {1319, 1320}, false, false},
                      CasDroitsPaiement{"sans_auteur_admin", 0, 0, std::nullopt, true, {1319, 1320}, true, true},
                      CasDroitsPaiement{"admin_sans_1320", 0, 0, 6, true, {1319}, true, false},
                      CasDroitsPaiement{"sans_droit", 0, 0, 5, false, {}, false, false}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(SalairesEtat, QuestionDAnnulation) {
    SalairePaiement p = paiement(1, 1, "especes", 70000, 0, 5);
    p.employe_nom = QStringLiteral("Fatou SOW");
    p.periode = QStringLiteral("2026-03");
    // The amount quoted is the net, without currency, and the period is turned to month first as
    // in the advances' text.
    EXPECT_EQ(sansFines(SalairesEtat::questionAnnulation(p)),
              "Annuler le paiement de 70 000 à Fatou SOW (période 03-2026) ?");
}

/*
 * Checks the bank deposit service against a MySQL test database: listing with filters, the banks
 * offered, and the three writes. Listing tests insert rows directly and compare the ids returned,
 * order included; write tests go through the service and read the table back. A missing right
 * throws. Refused input and database errors come back from the writes as a result with success set
 * to false, whereas a failed listing throws. The seeded banks and accounts mix active and inactive
 * entries, on which several expectations rest.
 */
#include "services/depenses/versement_bancaire_service.h"

#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "session_de_test.h"
#include "platform/db_types.h"
#include "support/db/base_de_test.h"

#include <ostream>

using testsupport::BaseDeDonneesTest;

namespace {

// Taken from the enum, so the test sessions follow the code the service checks if its value
// changes.
const int kDroit1104 = codeDroit(Droit::versementBancaire);

class VersementsBase : public BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (20, 'Koné', 'Ali', 'ali', 'caissier')");
        // Bank 3 is inactive and bank 4 has no account, two cases that the bank list must treat
        // differently.
        sql("INSERT INTO banques (id, nom, actif) VALUES (1, 'SGBCI', 1), (2, 'Ecobank', 1), (3, 'Ancienne', 0), "
            "(4, 'Coris', 1)");
        // Account 11 is inactive, and its title sorts before that of account 10 although its id is
        // higher. This separates sorting by title from sorting by id.
        sql("INSERT INTO comptes_bancaires (id, banque_id, intitule, numero_compte, actif) VALUES "
            "(10, 1, 'B courant', 'CI-001', 1), (11, 1, 'A épargne', 'CI-002', 0), (12, 2, 'Principal', 'EC-9', 1)");
    }
    // Inserts straight into the table, without the service's checks, so tests can create rows with
    // an unknown author or a NULL mode. A null QString gives a NULL mode. The id of the new row is
    // returned.
    qint64 versement(const QString& date, qint64 banque, std::optional<qint64> compte, int montant, qint64 creePar = 20,
                     const std::optional<QString>& agent = std::nullopt,
                     const QString& mode = QStringLiteral("especes")) {
        return qint64(
            sql("INSERT INTO versements_bancaires (date, banque_id, compte_bancaire_id, montant, mode, "
                "reference, notes, cree_par, agent_nom_cache) VALUES (:d, :b, :c, :m, :mode, '', '', :cp, :a)",
                {{"d", date},
                 {"b", banque},
                 {"c", compte},
                 {"m", montant},
                 {"mode", mode.isNull() ? SqlValeur() : SqlValeur(mode)},
                 {"cp", creePar},
                 {"a", agent}})
                .dernierId);
    }
    // Keeps the order of the list, so comparing ids checks the sort as well as the content.
    static QList<qint64> ids(const QList<VersementBancaire>& l) {
        QList<qint64> r;
        for (const auto& v : l) r.push_back(v.id);
        return r;
    }
    // Declared ahead of the service because the service's constructor takes it. User 20 is the one
    // inserted in SetUp.
    SessionDeTest ali{20, {kDroit1104}};
    VersementBancaireService service{db(), ali, Horloge::systeme()};
};

// Both end dates belong to the range and April 1 falls just outside it. Newest dates come first
// and, on the same day, the higher id first: dernierB precedes dernierA. Reversed bounds give an
// empty list and are not swapped.
TEST_F(VersementsBase, BornesInclusesInverseesVidesEtOrdre) {
    const qint64 premier = versement("2026-03-01", 1, 10, 100);
    const qint64 dernierA = versement("2026-03-31", 1, 10, 200);
    const qint64 dernierB = versement("2026-03-31", 2, 12, 300);
    versement("2026-04-01", 1, 10, 400);
    EXPECT_EQ(ids(service.getVersements({}, {}, QDate(2026, 3, 1), QDate(2026, 3, 31))),
              (QList<qint64>{dernierB, dernierA, premier}));
    EXPECT_TRUE(service.getVersements({}, {}, QDate(2026, 3, 31), QDate(2026, 3, 1)).isEmpty());
}

struct CasFiltreVersement {
    const char* nom;
    std::optional<qint64> banque, compte;
    // Positions in the list of deposits the test inserts, as the real ids are only known once the
    // rows exist.
    QList<int> attendus;
};
void PrintTo(const CasFiltreVersement& c, std::ostream* os) { *os << c.nom; }

class FiltresVersements : public VersementsBase, public ::testing::WithParamInterface<CasFiltreVersement> {};

TEST_P(FiltresVersements, BanqueEtCompteIndependants) {
    const CasFiltreVersement& c = GetParam();
    // The dates go down from March 4 to March 1, so the positions already follow the newest-first
    // order of the service and the expected lists can be written in ascending order.
    const QList<qint64> rangs{versement("2026-03-04", 1, 10, 100), versement("2026-03-03", 1, std::nullopt, 100),
                              versement("2026-03-02", 2, 12, 100), versement("2026-03-01", 1, 11, 100)};
    QList<qint64> attendus;
    for (int i : c.attendus) attendus.push_back(rangs.at(i));
    EXPECT_EQ(ids(service.getVersements(c.banque, c.compte, QDate(2026, 3, 1), QDate(2026, 3, 31))), attendus);
}

// The two filters combine with AND. Bank 1 alone keeps the deposit without an account (1) and the
// one on the inactive account (3). Bank 2 with account 10, which belongs to bank 1, matches
// nothing.
INSTANTIATE_TEST_SUITE_P(Cas, FiltresVersements,
                         ::testing::Values(CasFiltreVersement{"Aucun", std::nullopt, std::nullopt, {0, 1, 2, 3}},
                                           CasFiltreVersement{"Banque", 1, std::nullopt, {0, 1, 3}},
                                           CasFiltreVersement{"CompteSeul", std::nullopt, 12, {2}},
                                           CasFiltreVersement{"BanqueEtCompte", 1, 10, {0}},
                                           CasFiltreVersement{"CompteDUneAutreBanque", 2, 10, {}}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(VersementsBase, BanqueOuCompteSupprimesEtAgentDeRepli) {
    versement("2026-03-05", 4, std::nullopt, 100, 20);                 // no stored name: the recorder's nom
    versement("2026-03-04", 2, 12, 100, 99, QStringLiteral(""));       // stored empty name stays empty
    versement("2026-03-03", 1, 10, 100, 99, std::nullopt, QString());  // recorder gone: none; NULL mode
    // The deposits must outlive the account and the bank they name. The listing still returns
    // them, with an empty name or number in place of the deleted one.
    sql("DELETE FROM comptes_bancaires WHERE id = 12");
    sql("DELETE FROM banques WHERE id = 4");
    const QList<VersementBancaire> l = service.getVersements({}, {}, QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_EQ(l.size(), 3);
    // Dates descend in the order of insertion, so positions 0, 1 and 2 are the three deposits
    // above, in that order.
    EXPECT_EQ(l.at(0).banqueNom, "");
    EXPECT_EQ(l.at(0).agentNom, QStringLiteral("Koné"));
    EXPECT_EQ(l.at(1).banqueNom, "Ecobank");
    EXPECT_EQ(l.at(1).compteNumero, "");
    // The id stored on the deposit is still returned after the account is deleted; only its number
    // is lost.
    EXPECT_EQ(l.at(1).compteBancaireId, 12);
    EXPECT_EQ(l.at(1).agentNom, QString(""));
    EXPECT_FALSE(l.at(2).agentNom);
    EXPECT_EQ(l.at(2).mode, "especes");
    EXPECT_EQ(l.at(2).compteNumero, "CI-001");
}

TEST_F(VersementsBase, BanquesActivesAvecTousLeursComptes) {
    const QList<versement::Banque> b = service.getBanques();
    ASSERT_EQ(b.size(), 3);  // by name; the inactive bank left out
    EXPECT_EQ(b.at(0).nom, "Coris");
    // A bank without accounts is still listed, with an empty list of accounts.
    EXPECT_TRUE(b.at(0).comptes.isEmpty());
    EXPECT_EQ(b.at(1).nom, "Ecobank");
    ASSERT_EQ(b.at(2).comptes.size(), 2);  // by title, the inactive account included
    EXPECT_EQ(b.at(2).comptes.at(0).numeroCompte, "CI-002");
    EXPECT_EQ(b.at(2).comptes.at(1).numeroCompte, "CI-001");
}

// User 20 records the deposit and user 21 edits it. The edit replaces the bank, account, date and
// amount, but cree_par must stay 20.
TEST_F(VersementsBase, EnregistrerPuisModifierGardeLAuteur) {
    ASSERT_TRUE(
        service.saveVersement(1, 10, QDate(2026, 3, 5), Montant::unites(150000), "mobile", " n ", "R-1").success);
    const qint64 id = valeur("SELECT id FROM versements_bancaires").toLongLong();
    EXPECT_EQ(valeur("SELECT date FROM versements_bancaires"), "2026-03-05");
    // The name comes from the session and not from the users table, where user 20 is called Koné.
    EXPECT_EQ(valeur("SELECT agent_nom_cache FROM versements_bancaires"), "Awa Diallo");
    SessionDeTest autre{21, {kDroit1104}};
    VersementBancaireService s2(db(), autre, Horloge::systeme());
    ASSERT_TRUE(
        s2.updateVersement(id, 2, std::nullopt, QDate(2026, 3, 6), "especes", Montant::unites(90000), "", "").success);
    const DbLigne l = sql("SELECT * FROM versements_bancaires").lignes.value(0);
    EXPECT_EQ(l.entier("cree_par"), 20);
    EXPECT_EQ(l.entier("banque_id"), 2);
    // Passing no account on an edit clears the stored one to NULL; the old account 10 belongs to
    // the previous bank.
    EXPECT_TRUE(l.estNull("compte_bancaire_id"));
    EXPECT_EQ(l.texte("date"), "2026-03-06");
    EXPECT_EQ(Montant::lire(l.texte("montant")), Montant::unites(90000));
    // Another post deleted it meanwhile: editing and deleting still report success.
    sql("DELETE FROM versements_bancaires");
    EXPECT_TRUE(
        s2.updateVersement(id, 2, std::nullopt, QDate(2026, 3, 6), "especes", Montant::unites(1), "", "").success);
    EXPECT_TRUE(s2.supprimerVersement(id).success);
}

// Each write must throw before it touches the table. The row count reveals an insert or a delete,
// and the unchanged bank_id column reveals an update.
TEST_F(VersementsBase, SansLeDroitRienNEstEcrit) {
    const qint64 id = versement("2026-03-05", 1, 10, 100);
    SessionDeTest sans{20, {101}};
    VersementBancaireService s(db(), sans, Horloge::systeme());
    EXPECT_THROW(s.saveVersement(1, 10, QDate(2026, 3, 5), Montant::unites(10), "especes", "", ""),
                 DroitRefuseException);
    EXPECT_THROW(s.updateVersement(id, 2, std::nullopt, QDate(2026, 3, 5), "especes", Montant::unites(10), "", ""),
                 DroitRefuseException);
    EXPECT_THROW(s.supprimerVersement(id), DroitRefuseException);
    EXPECT_EQ(compter("versements_bancaires"), 1);
    EXPECT_EQ(valeur("SELECT banque_id FROM versements_bancaires"), "1");
}

// The column's largest amount is stored to the hundredth; fourteen digits are refused, the field named.
TEST_F(VersementsBase, MontantBorneParSaColonne) {
    // 12345678901234 has fourteen digits before the decimal point, while the column takes
    // thirteen.
    const ResultatVersement trop =
        service.saveVersement(1, 10, QDate(2026, 3, 5), Montant::unites(12345678901234), "especes", "", "");
    EXPECT_FALSE(trop.success);
    EXPECT_EQ(trop.message, "Montant : montant trop grand (maximum 9\u00A0999\u00A0999\u00A0999\u00A0999\u00A0FCFA).");
    EXPECT_EQ(compter("versements_bancaires"), 0);
    // Fifteen digits in all, two of them decimals, leave thirteen for the whole part:
    // 9999999999999.99 must be stored without rounding.
    ASSERT_TRUE(
        service.saveVersement(1, 10, QDate(2026, 3, 5), Montant::maximumColonne(15), "especes", "", "").success);
    EXPECT_EQ(valeur("SELECT montant FROM versements_bancaires"), "9999999999999.99");
}

// The account named is one of the deposit's bank, on both writes; nothing is written otherwise.
TEST_F(VersementsBase, CompteDUneAutreBanqueRefuse) {
    const QString refus = QStringLiteral("Le compte choisi n'appartient pas à la banque choisie.");
    // Account 10 exists but belongs to bank 1, and account 99 does not exist. Both get the same
    // message.
    for (const qint64 compte : {qint64(10), qint64(99)}) {
        const ResultatVersement r =
            service.saveVersement(2, compte, QDate(2026, 3, 5), Montant::unites(100), "especes", "", "");
        EXPECT_FALSE(r.success) << compte;
        EXPECT_EQ(r.message, refus) << compte;
    }
    EXPECT_EQ(compter("versements_bancaires"), 0);
    // The rule applies only when an account is named; a deposit with a bank alone is accepted.
    ASSERT_TRUE(
        service.saveVersement(2, std::nullopt, QDate(2026, 3, 5), Montant::unites(5), "especes", "", "").success);

    const qint64 id = versement("2026-03-05", 1, 10, 100);
    const ResultatVersement m =
        service.updateVersement(id, 2, 10, QDate(2026, 3, 6), "especes", Montant::unites(700), "", "");
    EXPECT_FALSE(m.success);
    EXPECT_EQ(m.message, refus);
    // The refused edit also carried a new date and a new amount. Reading the four columns together
    // shows that none of them was saved.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', date, banque_id, compte_bancaire_id, montant) FROM versements_bancaires "
                     "WHERE id = :id",
                     {{"id", id}}),
              "2026-03-05|1|10|100.00");
    // Unchanged values are a success, and so is the account of the new bank.
    EXPECT_TRUE(service.updateVersement(id, 1, 10, QDate(2026, 3, 5), "especes", Montant::unites(100), "", "").success);
    EXPECT_TRUE(service.updateVersement(id, 2, 12, QDate(2026, 3, 6), "especes", Montant::unites(700), "", "").success);
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', banque_id, compte_bancaire_id, montant) FROM versements_bancaires "
                     "WHERE id = :id",
                     {{"id", id}}),
              "2|12|700.00");
}

// A zero amount is refused with its own message while the table is still there. The rename that
// follows makes the next three calls fail in the database.
TEST_F(VersementsBase, MontantNulEtEchecDeLaBaseDonnentLeurMessage) {
    const ResultatVersement r = service.saveVersement(1, 10, QDate(2026, 3, 5), Montant(), "especes", "", "");
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Le montant doit être supérieur à 0.");
    sql("RENAME TABLE versements_bancaires TO versements_de_cote");
    journal::Capture capture;
    const ResultatVersement d = service.supprimerVersement(1);
    const ResultatVersement e = service.saveVersement(1, 10, QDate(2026, 3, 5), Montant::unites(5), "especes", "", "");
    bool leve = false;
    // The exception is caught here so that the test reaches the rename below; otherwise the table
    // would keep its temporary name.
    try {
        service.getVersements({}, {}, QDate(2026, 3, 1), QDate(2026, 3, 31));
    } catch (const DbErreur&) {
        leve = true;
    }
    // The table needs its name back before the final count, which reads it.
    sql("RENAME TABLE versements_de_cote TO versements_bancaires");
    EXPECT_FALSE(d.success);
    // The server's words go to the log only: the screen says its own sentence.
    EXPECT_TRUE(d.message.isEmpty()) << d.message.toStdString();
    EXPECT_TRUE(capture.contient("VersementBancaireService.supprimerVersement error: MySQL 1146"));
    EXPECT_FALSE(e.success);
    EXPECT_TRUE(leve);
    EXPECT_TRUE(capture.contient("VersementBancaireService.getVersements error: MySQL 1146"));
    EXPECT_TRUE(capture.contient("VersementBancaireService.saveVersement error: MySQL 1146"));
    EXPECT_EQ(compter("versements_bancaires"), 0);
}

}  // namespace

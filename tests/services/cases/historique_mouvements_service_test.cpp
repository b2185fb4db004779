// The client statement reader against the server: the client search (bound, with its LIKE
// meanings), the movements of a period (half-open day window, three sources, oldest first) and
// the all-or-nothing answer.

#include "services/vente/historique_mouvements_service.h"

#include "services/commun/database_service.h"
#include "platform/db_types.h"
#include "support/db/base_de_test.h"

#include <QScopeGuard>

#include <ostream>

namespace historiquetest {

using testsupport::BaseDeDonneesTest;

class HistoriqueMouvements : public BaseDeDonneesTest {
protected:
    // The text "NULL" for solde stores a real SQL NULL instead of a string, which is how a test
    // gets a client without a balance. The new id is read back as MAX(id), so it relies on ids
    // growing with each insert and on nothing else writing to the table meanwhile.
    qint64 client(const QString& nom, const QString& tel = {}, const QString& solde = "0", int actif = 1) {
        sql("INSERT INTO clients (nom, telephone, solde, actif) VALUES (:n, :t, :s, :a)",
            {{"n", nom}, {"t", tel}, {"s", solde == "NULL" ? SqlValeur() : SqlValeur(solde)}, {"a", actif}});
        return valeur("SELECT MAX(id) FROM clients").toLongLong();
    }
    // The paid amount and the mode are SqlValeur rather than strings so that a caller can store
    // NULL, as an order folio has neither.
    qint64 folio(qint64 cid, const QString& quand, const QString& type, const QString& statut, const QString& total,
                 const SqlValeur& paye, const SqlValeur& mode) {
        sql("INSERT INTO folios (client_id, created_at, type_folio, statut, montant_total, montant_paye, "
            "mode_paiement) "
            "VALUES (:c, :q, :ty, :st, :t, :p, :m)",
            {{"c", cid}, {"q", quand}, {"ty", type}, {"st", statut}, {"t", total}, {"p", paye}, {"m", mode}});
        return valeur("SELECT MAX(id) FROM folios").toLongLong();
    }
    void versement(qint64 cid, const QString& quand, const QString& montant) {
        sql("INSERT INTO versements_client (client_id, created_at, montant) VALUES (:c, :q, :m)",
            {{"c", cid}, {"q", quand}, {"m", montant}});
    }
    void retour(qint64 cid, const QString& quand, const QString& montant, const QString& statut = "valide") {
        sql("INSERT INTO retour_produit (client_id, created_at, montant, statut) VALUES (:c, :q, :m, :s)",
            {{"c", cid}, {"q", quand}, {"m", montant}, {"s", statut}});
    }
    // Keeps the order in which the service returned the clients, so the comparisons check sorting
    // as well as matching.
    QStringList noms(const QString& recherche) {
        QStringList r;
        for (const ClientSolde& c : service.getClients(recherche)) r << c.nom;
        return r;
    }

    HistoriqueMouvementsService service{db()};
};

TEST_F(HistoriqueMouvements, UneVenteDirectePayeeEtUnVersementDansLOrdreDuTemps) {
    const qint64 awa = client("Awa");
    const qint64 autre = client("Bintou");
    // A direct sale of 5 000 paid in full: the payment folio and its order folio.
    const qint64 enc = folio(awa, "2025-03-10 09:00:00", "encaissement", "ferme", "5000", "5000", "especes");
    // With no paid amount stored, the whole 5 000 counts as creance, and with no mode the
    // description below stops right after the separator.
    const qint64 cmd = folio(awa, "2025-03-10 09:00:00", "commande", "ferme", "5000", SqlValeur(), SqlValeur());
    // Inserted after the sales but dated the evening before: it must come out first, which shows
    // that the date decides the order and not the insertion.
    versement(awa, "2025-03-09 18:00:00", "3000");
    retour(awa, "2025-03-11 08:00:00", "1200", "annule");
    // Another client's sale inside the same period; it must not appear among the four movements.
    folio(autre, "2025-03-10 10:00:00", "encaissement", "ferme", "900", "900", "especes");
    const QList<MouvementClient> m = service.getMouvements(awa, QDate(2025, 3, 1), QDate(2025, 3, 31), "tous");
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[0].type, "versement");
    EXPECT_EQ(m[0].debit, Montant());
    EXPECT_EQ(m[0].creance, Montant::unites(-3000));
    EXPECT_EQ(m[1].description, QString("Facture %1  |  Especes").arg(enc));
    EXPECT_EQ(m[1].debit, Montant::unites(5000));
    EXPECT_EQ(m[1].creance, Montant());
    EXPECT_EQ(m[2].description, QString("Facture %1  |  ").arg(cmd));
    EXPECT_EQ(m[2].debit, Montant::unites(5000));
    EXPECT_EQ(m[2].creance, Montant::unites(5000));
    EXPECT_EQ(m[3].type, "retour");  // a cancelled return counts like any other
    EXPECT_EQ(m[3].creance, Montant::unites(-1200));
    EXPECT_EQ(m[3].createdAt, QDateTime(QDate(2025, 3, 11), QTime(8, 0)));

    // The three type filters split the four movements of "tous" without overlap: 1 return, 2 sales
    // and 1 payment.
    EXPECT_EQ(service.getMouvements(awa, QDate(2025, 3, 1), QDate(2025, 3, 31), "retour").size(), 1);
    EXPECT_EQ(service.getMouvements(awa, QDate(2025, 3, 1), QDate(2025, 3, 31), "vente").size(), 2);
    EXPECT_EQ(service.getMouvements(awa, QDate(2025, 3, 1), QDate(2025, 3, 31), "versement").size(), 1);
    // A type that matches no known one gives an empty list, not the full statement.
    EXPECT_TRUE(service.getMouvements(awa, QDate(2025, 3, 1), QDate(2025, 3, 31), "' OR 1=1 -- ").isEmpty());
    // A period whose end precedes its start is an empty window, not an error and not a swapped
    // period.
    EXPECT_TRUE(service.getMouvements(awa, QDate(2025, 3, 31), QDate(2025, 3, 1), "tous").isEmpty());
}

struct CasFenetre {
    const char* nom;
    const char* quand;
    bool dedans;
};
// GoogleTest finds PrintTo by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const CasFenetre& c, std::ostream* os) { *os << c.nom; }

class FenetreDuJour : public HistoriqueMouvements, public ::testing::WithParamInterface<CasFenetre> {};

// One row is written in each source at the same instant, so the count is 3 or 0. Any value between
// would mean that a source applies different bounds from the others.
TEST_P(FenetreDuJour, LaJourneeEstUneFenetreSemiOuverte) {
    const qint64 awa = client("Awa");
    const QString quand = QString::fromLatin1(GetParam().quand);
    folio(awa, quand, "encaissement", "ferme", "100", "100", "especes");
    versement(awa, quand, "100");
    retour(awa, quand, "100");
    // Start and end are the same date, so the window covers 2025-03-14 00:00:00 up to, but not
    // including, 2025-03-15 00:00:00.
    const auto m = service.getMouvements(awa, QDate(2025, 3, 14), QDate(2025, 3, 14), "tous");
    EXPECT_EQ(m.size(), GetParam().dedans ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Periode, FenetreDuJour,
                         ::testing::Values(CasFenetre{"minuit_du_jour", "2025-03-14 00:00:00", true},
                                           CasFenetre{"derniere_seconde", "2025-03-14 23:59:59", true},
                                           CasFenetre{"minuit_du_lendemain", "2025-03-15 00:00:00", false},
                                           CasFenetre{"veille", "2025-03-13 23:59:59", false}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasRecherche {
    const char* nom;
    const char* texte;
    QStringList attendus;
};
void PrintTo(const CasRecherche& c, std::ostream* os) { *os << c.nom; }

class RechercheClients : public HistoriqueMouvements, public ::testing::WithParamInterface<CasRecherche> {};

// The names differ by one character so that each pattern separates them. The last client is
// inactive yet contains O'B, so the apostrophe case would return it if the search ignored the
// active flag.
TEST_P(RechercheClients, LeTexteEstLieEtGardeLeSensDeLike) {
    client("O'Brien");
    client("OBrien");
    client("Bar 50 étoiles");
    client("Cave 505");
    client("B_r Lounge");
    client("Bar");
    client("Zone", "0701020304");
    client("Ancien O'B", "", "0", 0);
    EXPECT_EQ(noms(QString::fromUtf8(GetParam().texte)), GetParam().attendus);
}

// The percent sign in "50%" and the underscore in "B_r" act as wildcards, so "B_r" also finds
// "Bar"; a backslash before the underscore makes it literal and leaves one name. The phone is
// matched anywhere in the stored digits: "0102" sits inside 0701020304.
INSTANTIATE_TEST_SUITE_P(
    Recherche, RechercheClients,
    // In the names' collation punctuation sorts before letters: "B_r" comes before "Bar".
    ::testing::Values(CasRecherche{"vide_tous_les_actifs",
                                   "   ",
                                   {"B_r Lounge", "Bar", "Bar 50 étoiles", "Cave 505", "O'Brien", "OBrien", "Zone"}},
                      CasRecherche{"apostrophe_litterale", "O'B", {"O'Brien"}},
                      CasRecherche{"pour_cent_joker", "50%", {"Bar 50 étoiles", "Cave 505"}},
                      CasRecherche{"souligne_joker", "B_r", {"B_r Lounge", "Bar", "Bar 50 étoiles"}},
                      CasRecherche{"antislash_rend_litteral", "B\\_r", {"B_r Lounge"}},
                      CasRecherche{"telephone_tel_que_stocke", "0102", {"Zone"}},
                      CasRecherche{"injection_sans_effet", "x' OR '1'='1", {}}),
    [](const auto& i) { return std::string(i.param.nom); });

// A NULL balance has to read as zero rather than drop the client or fail, and a negative balance
// keeps its centimes: -250.50 is -25050 centimes.
TEST_F(HistoriqueMouvements, UnSoldeNulEstZeroEtLesInactifsNeSontJamaisListes) {
    client("Awa", "07", "NULL");
    client("Bintou", "", "-250.50");
    client("Coulibaly", "", "10", 0);
    const QList<ClientSolde> c = service.getClients("");
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].solde, Montant());
    EXPECT_EQ(c[0].telephone, "07");
    EXPECT_EQ(c[1].solde, Montant::centimes(-25050));
}

TEST_F(HistoriqueMouvements, UneSourceIlliseLeveUneErreurPasUnReleveEnPartie) {
    const qint64 awa = client("Awa");
    folio(awa, "2025-03-10 09:00:00", "encaissement", "ferme", "5000", "5000", "especes");
    versement(awa, "2025-03-10 10:00:00", "100");
    // Renaming the table makes the query on returns fail while sales and payments stay readable,
    // so a partial statement would be possible if the error were swallowed.
    sql("RENAME TABLE retour_produit TO retour_produit_cache");
    // The rename changes the schema itself, so the guard restores the name however the test body
    // ends; otherwise later tests would not find the table.
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE retour_produit_cache TO retour_produit"); });
    EXPECT_THROW(service.getMouvements(awa, QDate(2025, 3, 1), QDate(2025, 3, 31), "tous"), DbErreur);
    // With the sale filter the same period still answers while the returns table is gone, so a
    // source that was not asked for must not be queried.
    EXPECT_EQ(service.getMouvements(awa, QDate(2025, 3, 1), QDate(2025, 3, 31), "vente").size(), 1);
}

}  // namespace historiquetest

// The statistics' figures against the test server: the day bounds and the previous period, what
// cancelled documents and returns count, the payment modes merged with their "credit" row, the
// figures of the moment, staff expenses, the ranking, the day rows and their identity with the key
// figures, a failing read, one day's figures against that day's register closing, a year read in
// slices against plain statements, and the post's read connections the slices share out to.

#include "services/statistiques/statistiques_service.h"

#include "platform/executeur.h"
#include "platform/journal.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"
#include "support/db/services_factices.h"

#include <QMap>
#include <QMutex>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <utility>

namespace statstest {

using testsupport::BaseDeDonneesTest;

// Checks the statistics service against a real test database, by writing rows and comparing what
// the service reads back with figures worked out by hand or by plain SQL. The base fixture has
// small writers for the documents, which the tests combine on chosen dates before they call the
// service. One derived fixture fills a whole year, to compare the reads made in slices with single
// statements. Another builds its own database post whose connections are recorded, to check how
// reads share, reopen or do without them. Rows must be in place before the read under test, since
// the figures come from the tables as they stand at that moment.
Montant fcfa(qint64 v) { return Montant::unites(v); }

// Rows are written straight to the tables and not through the application's services, which lets a
// test choose the timestamps, statuses and modes it needs, down to the second.
class Statistiques : public BaseDeDonneesTest {
protected:
    // Gives the id of the row just written, as ids grow and the test is the one writing. Call it
    // directly after the insert. The table name is joined into the statement as it is, so pass a
    // fixed name.
    qint64 dernier(const QString& table) { return valeur("SELECT MAX(id) FROM " + table).toLongLong(); }

    // Writes one document on register 1 and returns its id. The same moment goes into created_at
    // and date_encaissement. No payment row is written, even when an amount paid is given, so a
    // test that wants money counted as cashed must also call paiement.
    qint64 folio(const QString& quand, const QString& total, const SqlValeur& paye = SqlValeur(),
                 const QString& type = "commande", const QString& statut = "ferme", const SqlValeur& mode = SqlValeur(),
                 const QString& versCompte = "0") {
        sql("INSERT INTO folios (type_folio, statut, caisse_id, montant_total, montant_paye, mode_paiement, "
            "vers_compte, created_at, date_encaissement) VALUES (:ty, :st, 1, :t, :p, :m, :vc, :q, :q)",
            {{"ty", type}, {"st", statut}, {"t", total}, {"p", paye}, {"m", mode}, {"vc", versCompte}, {"q", quand}});
        return dernier("folios");
    }
    // Both amount columns get the same value. A document may get several payments, in the same
    // mode or in different ones.
    void paiement(qint64 folioId, const QString& montant, const QString& mode) {
        sql("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) VALUES (:f, :m, :m, :mo)",
            {{"f", folioId}, {"m", montant}, {"mo", mode}});
    }
    // A direct sale: the cashing folio carrying the payment, and its order.
    qint64 vente(const QString& quand, const QString& total, const QString& mode = "especes") {
        // Both documents hold the full total, but turnover and the number of sales come from the
        // order and the cashed amount from the payment. A sale of 3000 therefore counts 3000 in
        // each figure and not 6000.
        const qint64 enc = folio(quand, total, total, "encaissement");
        paiement(enc, total, mode);
        // The order's id is returned, as product lines hang on the order.
        return folio(quand, total, total);
    }
    // The category may be left empty, as some tests need. The purchase price matters later:
    // profits are worked out from the price this row holds when the figures are read.
    qint64 produit(const QString& nom, const SqlValeur& categorie, const QString& prixAchat) {
        sql("INSERT INTO tarifs (nom, categorie, prix_achat) VALUES (:n, :c, :p)",
            {{"n", nom}, {"c", categorie}, {"p", prixAchat}});
        return dernier("tarifs");
    }
    // The unit price is left at 0 because the figures tested here rest on the line's amount, its
    // quantity and the product's purchase price.
    void ligne(qint64 folioId, qint64 produitId, const QString& qte, const QString& montant) {
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, prix_unitaire, montant) VALUES (:f, :b, :q, 0, "
            ":m)",
            {{"f", folioId}, {"b", produitId}, {"q", qte}, {"m", montant}});
    }
    // The day goes into date and the full moment into created_at, so the two columns can't
    // disagree.
    void depense(const QString& quand, const QString& type, const QString& montant, const QString& mode = "especes") {
        sql("INSERT INTO depenses (date, type, montant, mode_reglement, caisse_id, created_at) VALUES (DATE(:q), :t, "
            ":m, :mo, 1, :q)",
            {{"q", quand}, {"t", type}, {"m", montant}, {"mo", mode}});
    }
    void versement(const QString& quand, const QString& montant, const SqlValeur& mode) {
        sql("INSERT INTO versements_client (client_id, montant, mode_paiement, caisse_id, created_at) VALUES (1, :m, "
            ":mo, 1, :q)",
            {{"m", montant}, {"mo", mode}, {"q", quand}});
    }
    // The id returned lets a test pay the credit note later or tie it to an exchange, and a tie to
    // an exchange changes whether its amount counts as money received.
    qint64 avoir(const QString& quand, const QString& montant) {
        sql("INSERT INTO avoirs (montant, caisse_id, created_at) VALUES (:m, 1, :q)", {{"m", montant}, {"q", quand}});
        return dernier("avoirs");
    }
    // The payment has its own moment, so a credit note can be created on one day and paid on
    // another.
    void payerAvoir(qint64 avoirId, const QString& quand, const QString& montant, const QString& mode = "especes") {
        sql("INSERT INTO avoirs_paiements (avoir_id, montant, mode_paiement, caisse_id, created_at) VALUES (:a, :m, "
            ":mo, 1, :q)",
            {{"a", avoirId}, {"m", montant}, {"mo", mode}, {"q", quand}});
    }
    // The status can be set because a cancelled return still counts in the figures, unlike a
    // cancelled document.
    void retour(const QString& quand, const QString& montant, const QString& statut = "valide") {
        sql("INSERT INTO retour_produit (montant, mode_remboursement, statut, caisse_id, created_at) VALUES (:m, "
            "'especes', :s, 1, :q)",
            {{"m", montant}, {"s", statut}, {"q", quand}});
    }
    // A product exchange with its complement received, its refund paid and an optional credit note.
    void echange(const QString& quand, const QString& complement, const QString& remboursement,
                 const SqlValeur& avoirId = SqlValeur(), bool consignation = false) {
        // Two families of tables have the same layout, one for product exchanges and one for
        // consigned drinks. The flag chooses the family for the three inserts.
        const QString entete = consignation ? "avoirs_boissons_echanges" : "echanges_produits";
        sql("INSERT INTO " + entete + " (caisse_id, avoir_id, created_at) VALUES (1, :a, :q)",
            {{"a", avoirId}, {"q", quand}});
        // Read at once, while the header is still the newest row of its table, because the two
        // rows below refer to it.
        const qint64 e = dernier(entete);
        // The prefix can't be built from the header's name: one family writes "echange" in the
        // singular here, the other keeps the plural.
        const QString prefixe = consignation ? "avoirs_boissons_echange_" : "echanges_produits_";
        // Complement and refund are both written even at "0", which adds nothing to the sums.
        sql("INSERT INTO " + prefixe + "reglements (echange_id, mode_paiement, montant) VALUES (:e, 'especes', :m)",
            {{"e", e}, {"m", complement}});
        sql("INSERT INTO " + prefixe + "remboursements (echange_id, mode_paiement, montant) VALUES (:e, 'especes', :m)",
            {{"e", e}, {"m", remboursement}});
    }

    // The base class is constructed before this member, so db() can already be called. GoogleTest
    // builds a new fixture for each test, which gives each one a fresh service.
    StatistiquesService svc{db()};
};

TEST_F(Statistiques, UnePeriodeSansActiviteNeDonneQueLaLigneCredit) {
    const StatKpis k = svc.getKpis(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Compared with a default object, so a field that came back other than zero would fail,
    // including one this test doesn't name.
    EXPECT_EQ(k, StatKpis{});
    EXPECT_TRUE(svc.getVentesParJour(QDate(2026, 3, 1), QDate(2026, 3, 31)).isEmpty());
    EXPECT_TRUE(svc.getTopProduits(QDate(2026, 3, 1), QDate(2026, 3, 31)).isEmpty());
    const auto modes = svc.getModesPaiement(QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The credit row is present even with nothing owed, so callers can count on at least one mode.
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes[0], (StatModePaiement{"credit", {}, 0}));
}

TEST_F(Statistiques, LesBornesSontDesJoursEntiersEtLaPeriodePrecedenteLesMemesJoursAvant) {
    // Monday 2 to Wednesday 4 March; the previous period is Friday 27 February to Sunday 1 March.
    folio("2026-03-02 00:00:00", "100");
    // The amounts are chosen so that a sum tells which rows went into it: 300 can only be 100 +
    // 200, and 3000 only 1000 + 2000. A bound off by one second would bring in 400 or 4000 or lose
    // one of the others.
    folio("2026-03-04 23:59:59", "200");
    folio("2026-03-05 00:00:00", "400");  // the day after
    folio("2026-03-01 23:59:59", "1000");
    folio("2026-02-27 00:00:00", "2000");
    folio("2026-02-26 23:59:59", "4000");  // before the previous period
    const StatKpis k = svc.getKpis(QDate(2026, 3, 2), QDate(2026, 3, 4));
    EXPECT_EQ(k.caTtc, fcfa(300));
    EXPECT_EQ(k.nbVentes, 2);
    EXPECT_EQ(k.caTtcPrecedent, fcfa(3000));
    EXPECT_EQ(k.nbVentesPrecedent, 2);
    // A single day is compared with the day before.
    const StatKpis j = svc.getKpis(QDate(2026, 3, 2), QDate(2026, 3, 2));
    EXPECT_EQ(j.caTtc, fcfa(100));
    EXPECT_EQ(j.caTtcPrecedent, fcfa(1000));
    // The upper bound is the day after the last one and is itself left out, which takes in
    // 23:59:59. February 2024 has a 29th, so adding one to the day number isn't enough at a
    // month's end.
    EXPECT_EQ(StatistiquesService::_dNext(QDate(2024, 2, 28)), "2024-02-29");
    // 1 to 15 March is 15 days, so the period before starts 15 days earlier, on 14 February, and
    // ends on 28 February.
    EXPECT_EQ(StatistiquesService::debutPrecedent(QDate(2026, 3, 1), QDate(2026, 3, 15)), QDate(2026, 2, 14));
}

TEST_F(Statistiques, UnDocumentAnnuleNeCompteNullePartUnRetourAnnuleCompteToujours) {
    const QString jour = "2026-03-10 12:00:00";
    // The cancelled cashing has an amount paid, money put on account and a payment row, so each of
    // the three paths could let it into the figures.
    const qint64 annule = folio(jour, "5000", "5000", "encaissement", "annule", SqlValeur(), "700");
    paiement(annule, "5000", "especes");
    folio(jour, "5000", "5000", "commande", "annule");
    const qint64 attente = folio(jour, "3000", SqlValeur(), "commande", "en_attente");  // a pending order counts
    Q_UNUSED(attente);
    retour(jour, "1200", "annule");
    // The cancelled closing with -900 is left out. The active one gives -250 + 100 + 0, and its
    // missing stock difference must count as 0: in SQL, a sum with NULL in it would be NULL for
    // the whole row.
    sql("INSERT INTO caisses_arrets (caisse_id, statut, ecart_especes, ecart_mobile, ecart_carte, "
        "manque_surplus_stock, created_at) VALUES (1, 'annule', -900, 0, 0, 0, :q), (1, 'actif', -250, 100, 0, NULL, "
        ":q)",
        {{"q", jour}});
    const StatKpis k = svc.getKpis(QDate(2026, 3, 10), QDate(2026, 3, 10));
    EXPECT_EQ(k.caTtc, fcfa(3000));
    EXPECT_EQ(k.nbVentes, 1);
    EXPECT_TRUE(k.encaisse.estNul());
    EXPECT_TRUE(k.versCompte.estNul());
    EXPECT_EQ(k.retours, fcfa(1200));
    EXPECT_EQ(k.ecartGeneral, fcfa(-150));  // the closing without a stock difference still counts
    const auto jours = svc.getVentesParJour(QDate(2026, 3, 10), QDate(2026, 3, 10));
    // The day has a row of its own with the return as money out, though nothing was cashed.
    ASSERT_EQ(jours.size(), 1);
    EXPECT_EQ(jours[0].sorties, fcfa(1200));
    EXPECT_TRUE(jours[0].entrees.estNul());
    EXPECT_TRUE(jours[0].caPaye.estNul());
    const auto modes = svc.getModesPaiement(QDate(2026, 3, 10), QDate(2026, 3, 10));
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes[0].mode, "credit");
}

TEST_F(Statistiques, LesModesDUnMemeNomSeFusionnentEtLeCreditATaLigne) {
    const QString jour = "2026-03-10 09:00:00";
    // "cash" and "especes" are two stored names of one mode, as are "mobile" and "mobile_money",
    // and a deposit without a mode counts as cash.
    vente(jour, "1000", "cash");
    const qint64 mixte = folio(jour, "4000", "4000", "encaissement");
    paiement(mixte, "2500", "especes");
    paiement(mixte, "1500", "mobile");
    versement(jour, "500", "especes");
    versement(jour, "300", "mobile_money");
    versement(jour, "200", SqlValeur());
    folio(jour, "6000", "1000", "encaissement", "ferme", "credit");
    folio(jour, "2000", "2000", "encaissement", "ferme", "credit");  // paid in full: no credit
    const auto modes = svc.getModesPaiement(QDate(2026, 3, 10), QDate(2026, 3, 10));
    ASSERT_EQ(modes.size(), 3);
    // Rows come in falling order of amount. Credit is what is still owed, 6000 - 1000. Cash is
    // 1000 + 2500 from the two documents and 500 + 200 from the two deposits, and mobile is 1500 +
    // 300.
    EXPECT_EQ(modes[0], (StatModePaiement{"credit", fcfa(5000), 1}));
    EXPECT_EQ(modes[1], (StatModePaiement{"especes", fcfa(4200), 4}));  // 2 folios, 2 deposits
    EXPECT_EQ(modes[2], (StatModePaiement{"mobile", fcfa(1800), 2}));
    EXPECT_EQ(modes[1].label(), "Espèces");
}

TEST_F(Statistiques, LesFiguresDuMomentIgnorentLaPeriode) {
    // Only what clients owe is added, 5000 + 700 over the two tables. The negative balances aren't
    // taken off that sum.
    sql("INSERT INTO clients (nom, solde) VALUES ('Awa', -2000), ('Binta', 5000)");
    sql("INSERT INTO clients_affinite (nom, solde) VALUES ('Ali', 700), ('Moussa', -100)");
    const qint64 a1 = avoir("2025-01-01 10:00:00", "10000");
    payerAvoir(a1, "2025-01-02 10:00:00", "4000");
    const qint64 a2 = avoir("2025-01-01 10:00:00", "1000");
    payerAvoir(a2, "2025-01-02 10:00:00", "1500");  // paid beyond its amount: adds 0
    // A credit note with declasse_at set still counts in full as outstanding: 6000 left on the
    // first + 0 + 3000 = 9000.
    sql("INSERT INTO avoirs (montant, declasse_at, created_at) VALUES (3000, '2025-02-01', '2025-01-01')");
    // The value left is the unused quantity at its unit price: 0 for the first row, 7 x 600 = 4200
    // for the second. The third has no price and adds nothing, without making the total NULL.
    sql("INSERT INTO avoirs_boissons (consignation_id, boisson_id, quantite, quantite_consommee, prix_unitaire) VALUES "
        "(1, 1, 12, 12, 600), (1, 1, 12, 5, 600), (2, 1, 3, 1, NULL)");
    const StatKpis k = svc.getKpis(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(k.creancesActuelles, fcfa(5700));
    EXPECT_EQ(k.avoirsEnCours, fcfa(9000));
    EXPECT_EQ(k.consignationsEnCours, fcfa(4200));
    // These two follow the period, unlike the figures above. The credit notes and their payments
    // date from 2025, so March 2026 has none.
    EXPECT_TRUE(k.avoirsCrees.estNul());
    EXPECT_TRUE(k.avoirsPayes.estNul());
}

TEST_F(Statistiques, LesDepensesDuPersonnelEtLeBeneficeNet) {
    const QString jour = "2026-03-10 18:00:00";
    // Of the advances and their repayments, only those of type "caisse" count: 20000 - 5000, plus
    // the 30000 of salary, makes 45000. The 9000 and the 800 stay out.
    sql("INSERT INTO avances_salaire (employe_id, montant, type, created_at) VALUES (1, 20000, 'caisse', :q), "
        "(1, 9000, 'comptable', :q)",
        {{"q", jour}});
    sql("INSERT INTO remboursements_avance (employe_id, montant, type, created_at) VALUES (1, 5000, 'caisse', :q), "
        "(1, 800, 'salaire', :q)",
        {{"q", jour}});
    sql("INSERT INTO salaires_paiements (employe_id, montant_net, mode_paiement, created_at) VALUES (1, 30000, "
        "'virement', :q)",
        {{"q", jour}});
    depense(jour, "caisse", "2000");
    depense(jour, "comptable", "3000");
    depense(jour, "autre", "99999");  // neither kind
    const qint64 biere = produit("Flag", "Bière", "400");
    const qint64 f = folio(jour, "5000");
    ligne(f, biere, "10", "5000");
    const StatKpis k = svc.getKpis(QDate(2026, 3, 10), QDate(2026, 3, 10));
    EXPECT_EQ(k.depensesPersonnel, fcfa(45000));
    EXPECT_EQ(k.depensesCaisse, fcfa(2000));
    EXPECT_EQ(k.depensesComptables, fcfa(3000));
    // 5000 sold less 10 x 400 at purchase price. The net profit then takes off both kinds of
    // expense and the staff's, and may fall below zero, as it does here.
    EXPECT_EQ(k.beneficeVentes, fcfa(1000));
    EXPECT_EQ(k.beneficeNet, fcfa(1000 - 2000 - 3000 - 45000));
}

TEST_F(Statistiques, LeClassementGardeLesDixMeilleursAuPrixDAchatActuel) {
    const QString jour = "2026-03-10 12:00:00";
    const qint64 f = folio(jour, "0");
    QList<qint64> produits;
    for (int i = 1; i <= 12; ++i) {
        // The numbers are padded to two digits, P01 to P12, and the first product has no category.
        produits << produit(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), i == 1 ? SqlValeur() : "Jus", "10");
        // Product i sells for i x 100, so the ranking is known beforehand: P12 down to P03 make
        // the ten, and P02 and P01 fall out.
        ligne(f, produits.last(), "1", QString::number(i * 100));
    }
    ligne(f, produits[11], "1.5", "50");  // P12 again: 2.5 units, 1 250
    const qint64 parti = produit("Parti", "Vin", "0");
    ligne(f, parti, "1", "9000");
    // The line stays behind without its product. At 9000 it would lead the ranking if lines
    // weren't matched with an existing product.
    sql("DELETE FROM tarifs WHERE id = :id", {{"id", parti}});
    sql("UPDATE tarifs SET prix_achat = 20");  // today's price, not the price at the sale
    const auto top = svc.getTopProduits(QDate(2026, 3, 10), QDate(2026, 3, 10));
    ASSERT_EQ(top.size(), 10);
    EXPECT_EQ(top[0], (StatProduit{"P12", "Jus", Quantite::milliemes(2500), fcfa(1250)}));
    EXPECT_EQ(top[1].nom, "P11");
    EXPECT_EQ(top[9].nom, "P03");
    sql("UPDATE folios SET montant_total = 17050 WHERE id = :f", {{"f", f}});
    const StatKpis k = svc.getKpis(QDate(2026, 3, 10), QDate(2026, 3, 10));
    EXPECT_EQ(k.caTtc, fcfa(17050));                         // the deleted product's line still counts here
    EXPECT_EQ(k.beneficeVentes, fcfa(7850 - 13 * 20 - 10));  // 13.5 units at 20, not its line
    const auto bas = svc.getTopProduits(QDate(2026, 3, 11), QDate(2026, 3, 11));
    EXPECT_TRUE(bas.isEmpty());
    Q_UNUSED(produits);
}

TEST_F(Statistiques, LesJoursEtLeurIdentiteAvecLesFiguresDeLaPeriode) {
    // 10 March: sales, deposits, credit notes, an exchange; 11 March: only an expense; 12 March: the rest.
    vente("2026-03-10 09:00:00", "3000");
    folio("2026-03-10 09:30:00", "2000", "2500", "encaissement", "ferme", SqlValeur(), "500");
    versement("2026-03-10 10:00:00", "1000", "especes");
    const qint64 a = avoir("2026-03-10 11:00:00", "800");
    // This credit note belongs to the exchange below. It must not count as money received, unlike
    // the 800 one.
    const qint64 aEchange = avoir("2026-03-10 11:30:00", "650");
    echange("2026-03-10 11:30:00", "300", "0", aEchange);
    echange("2026-03-12 16:00:00", "150", "400", SqlValeur(), true);
    depense("2026-03-11 08:00:00", "caisse", "700");
    retour("2026-03-12 08:00:00", "900");
    payerAvoir(a, "2026-03-12 09:00:00", "800", "mobile");
    sql("INSERT INTO avances_salaire (employe_id, montant, type, created_at) VALUES (1, 5000, 'caisse', "
        "'2026-03-12 10:00:00')");
    sql("INSERT INTO remboursements_avance (employe_id, montant, type, created_at) VALUES (1, 2000, 'caisse', "
        "'2026-03-12 11:00:00')");
    sql("INSERT INTO salaires_paiements (employe_id, montant_net, created_at) VALUES (1, 10000, '2026-03-12 "
        "12:00:00')");

    const QDate du(2026, 3, 10), au(2026, 3, 12);
    const auto jours = svc.getVentesParJour(du, au);
    ASSERT_EQ(jours.size(), 3);
    // One sale of 3000, and as money in the payment 3000 + 500 on account + 1000 deposited + 800
    // in a credit note + 300 of complement, 5600 in all.
    EXPECT_EQ(jours[0], (StatCaveJour{du, 1, fcfa(3000), fcfa(3000), fcfa(3000 + 500 + 1000 + 800 + 300), {}}));
    // A day without a sale still gets its row when money moved.
    EXPECT_EQ(jours[1], (StatCaveJour{QDate(2026, 3, 11), 0, {}, {}, {}, fcfa(700)}));
    // The advance's repayment lowers the money out and isn't shown as money in: 900 + 800 + 5000 -
    // 2000 + 10000 + 400 = 15100.
    EXPECT_EQ(jours[2], (StatCaveJour{au, 0, {}, {}, fcfa(150), fcfa(900 + 800 + 5000 - 2000 + 10000 + 400)}));

    const StatKpis k = svc.getKpis(du, au);
    EXPECT_EQ(k.avoirsCrees, fcfa(800));  // the exchange's credit note brought no money
    EXPECT_EQ(k.complementsEchanges, fcfa(450));
    EXPECT_EQ(k.remboursementsEchanges, fcfa(400));
    Montant entrees, sorties;
    // The day rows and the period's figures must agree. If a kind of movement is added to one of
    // the two, it has to be added to the other as well, or these sums part: here 5750 in and 15800
    // out.
    for (const StatCaveJour& j : jours) {
        entrees += j.entrees;
        sorties += j.sorties;
    }
    EXPECT_EQ(entrees, k.totalEntrees());
    EXPECT_EQ(sorties, k.totalSorties());
    EXPECT_EQ(entrees - sorties, k.netEspeces());
}

TEST_F(Statistiques, UneLectureQuiEchoueNeRendRienDePartiel) {
    folio("2026-03-10 12:00:00", "1000");
    sql("RENAME TABLE salaires_paiements TO salaires_paiements_cache");
    // Set up right after the renaming, so the table gets its name back however the test ends.
    // RENAME TABLE commits by itself in MySQL, so a rollback wouldn't undo it.
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE salaires_paiements_cache TO salaires_paiements"); });
    // Must exist before the reads, so that their error lines can be looked up afterwards.
    journal::Capture capture;
    // The single reads throw when one of their tables can't be read, so the caller doesn't get
    // figures with a part missing.
    EXPECT_THROW(svc.getKpis(QDate(2026, 3, 10), QDate(2026, 3, 10)), DbErreur);
    EXPECT_THROW(svc.getVentesParJour(QDate(2026, 3, 10), QDate(2026, 3, 10)), DbErreur);
    EXPECT_TRUE(capture.contient("StatistiquesService.getKpis error: "));
    EXPECT_TRUE(capture.contient("StatistiquesService.getVentesParJour error: "));
    // The other reads do not touch that table.
    EXPECT_EQ(svc.getModesPaiement(QDate(2026, 3, 10), QDate(2026, 3, 10)).size(), 1);
}

// The tabs' read of several figures at once gives each exactly as its own read does, and a failing
// read empties only its own part.
TEST_F(Statistiques, LaLectureGroupeeRendLesFiguresDeChaqueLecture) {
    vente("2026-03-10 09:00:00", "3000");
    vente("2026-03-11 10:00:00", "1500", "mobile");
    // Two payments of one document under two names for cash, which both ways of reading must merge
    // alike.
    const qint64 mixte = folio("2026-03-11 11:00:00", "4000", "4000", "encaissement");
    paiement(mixte, "2500", "especes");
    paiement(mixte, "1500", "cash");
    folio("2026-03-12 12:00:00", "6000", "1000", "encaissement", "ferme", "credit", "200");
    folio("2026-03-09 12:00:00", "900");  // the previous period
    versement("2026-03-12 08:00:00", "700", "mobile_money");
    const qint64 biere = produit("Flag", "Bière", "400");
    const qint64 jus = produit("Jus", SqlValeur(), "100");
    const qint64 cmd = folio("2026-03-10 09:05:00", "2600");
    ligne(cmd, biere, "2", "1200");
    ligne(cmd, jus, "3.5", "1400");
    depense("2026-03-12 18:00:00", "caisse", "500");
    retour("2026-03-11 15:00:00", "300");

    const QDate du(2026, 3, 10), au(2026, 3, 12);
    // The parts to read are flags joined with |, and the same flags report the failures in echecs.
    const auto tout = StatistiquesService::Jours | StatistiquesService::Kpis | StatistiquesService::Modes |
                      StatistiquesService::Produits;
    const StatistiquesService::Lecture l = svc.lire(du, au, tout);
    // Each part must equal its own single read, whatever work the grouped read shares between
    // parts.
    EXPECT_EQ(l.jours, svc.getVentesParJour(du, au));
    EXPECT_EQ(l.kpis, svc.getKpis(du, au));
    EXPECT_EQ(l.modes, svc.getModesPaiement(du, au));
    EXPECT_EQ(l.produits, svc.getTopProduits(du, au));
    EXPECT_EQ(l.kpis.caTtcPrecedent, fcfa(900));
    // Lines of 1200 + 1400, less 2 x 400 and 3.5 x 100 at purchase price, leave 1450.
    EXPECT_EQ(l.kpis.beneficeVentes, fcfa(2600 - 800 - 350));
    ASSERT_EQ(l.produits.size(), 2);
    // Ranked by amount and not by profit: 1400 for the juice comes before 1200 for the beer.
    EXPECT_EQ(l.produits[0].nom, "Jus");

    const StatistiquesService::Lecture revenus =
        svc.lire(du, au, StatistiquesService::Jours | StatistiquesService::Modes);
    EXPECT_EQ(revenus.jours, l.jours);
    EXPECT_EQ(revenus.modes, l.modes);
    // Parts that weren't asked for keep their default values.
    EXPECT_EQ(revenus.kpis, StatKpis{});
    EXPECT_TRUE(revenus.produits.isEmpty());

    sql("RENAME TABLE salaires_paiements TO salaires_paiements_cache");
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE salaires_paiements_cache TO salaires_paiements"); });
    journal::Capture capture;
    // Unlike the single reads, the grouped one doesn't throw. It empties the parts that failed,
    // marks them in echecs and keeps the error in erreur, while modes and products come back
    // whole.
    const StatistiquesService::Lecture sans = svc.lire(du, au, tout);
    EXPECT_EQ(sans.kpis, StatKpis{});
    EXPECT_TRUE(sans.jours.isEmpty());
    EXPECT_EQ(sans.modes, l.modes);
    EXPECT_EQ(sans.produits, l.produits);
    EXPECT_EQ(sans.echecs, StatistiquesService::Kpis | StatistiquesService::Jours);
    EXPECT_NE(sans.erreur, nullptr);
    // The earlier, successful result is a value of its own and still carries no failure.
    EXPECT_EQ(l.echecs, 0U);
    EXPECT_EQ(l.erreur, nullptr);
    EXPECT_TRUE(capture.contient("StatistiquesService.getKpis error: "));
    EXPECT_TRUE(capture.contient("StatistiquesService.getVentesParJour error: "));
    // The pass read ahead that failed leaves its own line, though the figures say it again.
    EXPECT_TRUE(capture.contient("StatistiquesService.lire error: "));
}

// One day of a register never closed before: each figure that the closing reads by its recording
// time agrees with that register's session totals for the day.
TEST_F(Statistiques, LesFiguresDUnJourRejoignentLesTotauxDeSaCaisse) {
    const QString matin = "2026-03-10 08:00:00", soir = "2026-03-10 21:00:00";
    vente(matin, "12000");
    vente(matin, "8000", "mobile");
    vente(soir, "5000", "carte");
    // Has 500 on account and no payment row, so just the 500 reaches the figures on either side.
    folio(matin, "3000", "3500", "encaissement", "ferme", SqlValeur(), "500");
    versement(matin, "2000", "especes");
    versement(soir, "1000", "mobile");
    const qint64 a = avoir(matin, "1500");
    payerAvoir(a, soir, "1500");
    const qint64 aEchange = avoir(soir, "700");
    echange(soir, "400", "250", aEchange);
    depense(soir, "caisse", "2500");
    retour(soir, "600");
    sql("INSERT INTO avances_salaire (employe_id, montant, type, caisse_id, created_at) VALUES (1, 4000, 'caisse', 1, "
        ":q)",
        {{"q", soir}});
    sql("INSERT INTO remboursements_avance (employe_id, montant, type, caisse_id, created_at) VALUES (1, 1000, "
        "'caisse', 1, :q)",
        {{"q", soir}});

    // The closing's own reading of register 1, where each row above was written. It is worked out
    // by another service, which makes it an independent check.
    const std::optional<CaisseArretData> s = CaisseLecture(db()).getCaisseArret(1);
    ASSERT_TRUE(s);
    const StatKpis k = svc.getKpis(QDate(2026, 3, 10), QDate(2026, 3, 10));
    EXPECT_EQ(k.encaisse, s->totalVentes);
    EXPECT_EQ(k.versementsClients, s->totalVersements);
    EXPECT_EQ(k.avoirsCrees, s->avoirsCrees);
    EXPECT_EQ(k.versCompte, s->versCompte);
    // The statistics hold one amount over the modes where the closing keeps one per mode, so these
    // are added before comparing.
    EXPECT_EQ(k.avoirsPayes, s->avoirsPayesEspeces + s->avoirsPayesMobile + s->avoirsPayesCarte);
    EXPECT_EQ(k.depensesCaisse, s->depensesCaisse + s->depensesCaisseMobile + s->depensesCaisseCarte);
    // The cash figure is enough here, because the fixture writes its returns as refunded in cash.
    EXPECT_EQ(k.retours, s->retoursProduitsEspeces);
    EXPECT_EQ(k.complementsEchanges, s->echangeAjoutEspeces + s->echangeAjoutMobile + s->echangeAjoutCarte);
    EXPECT_EQ(k.remboursementsEchanges, s->echangeRetourEspeces + s->echangeRetourMobile + s->echangeRetourCarte);
    // Advances 4000 less repayments 1000. No salary was paid, so the two sides cover the same
    // movements.
    EXPECT_EQ(k.depensesPersonnel, s->avancesSalaireCaisse - s->remboursementsAvanceCaisse);
    // Every mode together, the day's net is the register's whole net.
    EXPECT_EQ(k.netEspeces(), s->netSystemeGlobal());
}

// A year of three registers read in slices gives exactly what plain statements give over the whole
// year: cancelled documents, credit, documents with two payments of one mode, returns (cancelled ones
// too), lines of weighed goods at purchase prices with cents, a product since deleted, and documents
// at 23:59:59 and 00:00:00 on the edges of a month, of the slices, of the year and of the period
// before.
class StatistiquesAnnee : public Statistiques {
protected:
    void SetUp() override {
        Statistiques::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function. Without this test
        // the inserts below would run on a database that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        // seq_1_to_40 is a virtual table of MariaDB's Sequence engine that yields the numbers 1 to
        // 40. Product ids are fixed so that lines can refer to them by arithmetic.
        sql("INSERT INTO tarifs (id, nom, categorie, prix_achat) SELECT seq, CONCAT('Produit ', seq), IF(seq MOD 5 = "
            "0, NULL, CONCAT('Rayon ', seq MOD 3)), 100 + seq * 33.37 FROM seq_1_to_40");
        // A sale about every three hours of 2025 on registers 1 to 3: its cashing on odd ids, its order
        // on even ones; one in 17 cancelled, one in 11 on credit, one in 13 with something on account.
        sql("INSERT INTO folios (id, type_folio, statut, caisse_id, montant_total, montant_paye, mode_paiement, "
            "vers_compte, created_at) SELECT 2 * seq - 1, 'encaissement', IF(seq MOD 17 = 0, 'annule', 'ferme'), 1 + "
            "seq MOD 3, 1000 + seq MOD 97 * 25, IF(seq MOD 11 = 0, 300, 1000 + seq MOD 97 * 25), IF(seq MOD 11 = 0, "
            "'credit', ELT(1 + seq MOD 4, 'especes', 'mobile', 'carte', 'cash')), IF(seq MOD 13 = 0, 150, 0), "
            "'2025-01-01 01:30:00' + INTERVAL (seq * 10777) SECOND FROM seq_1_to_2900");
        // Each order takes the id after its cashing, with the same status, register, total and
        // moment, so a cancelled sale is cancelled on both sides. Cashings have odd ids, so id + 1
        // is free.
        sql("INSERT INTO folios (id, type_folio, statut, caisse_id, montant_total, created_at) SELECT id + 1, "
            "'commande', statut, caisse_id, montant_total, created_at FROM folios WHERE type_folio = 'encaissement'");
        // The 300 paid on a credit sale is stored as cash. Cancelled cashings get payments too,
        // which the reads must leave out through the document's status.
        sql("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) SELECT id, montant_paye, "
            "montant_paye, IF(mode_paiement = 'credit', 'especes', mode_paiement) FROM folios WHERE type_folio = "
            "'encaissement'");
        // One in seven cashings paid in two parts of the same mode.
        sql("UPDATE paiements SET montant = montant - 200, montant_paye = montant_paye - 200 WHERE folio_id MOD 7 = 0");
        // Must come after the update, which would otherwise take 200 off the new rows as well. The
        // total paid per document is unchanged, 300 becoming 100 + 200, but the document now has
        // two rows and must still count once in its mode.
        sql("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) SELECT folio_id, 200, 200, "
            "mode_reglement FROM paiements WHERE folio_id MOD 7 = 0");
        // Three lines per order. The product is 1 + (id + 7k) MOD 41, so 1 to 41, and 41 has no
        // product. The third line has a weighed quantity: with an id that leaves 4 when divided by
        // 9, it is 0.125 + 4 x 0.333 = 1.457.
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, prix_unitaire, montant) SELECT f.id, 1 + (f.id "
            "+ k.seq * 7) MOD 41, IF(k.seq = 2, 0.125 + f.id MOD 9 * 0.333, 1 + k.seq), 0, 350 + f.id MOD 13 * 10.05 "
            "FROM folios f JOIN seq_0_to_2 k WHERE f.type_folio = 'commande'");
        // About one return every 25 hours, so their time of day shifts through the year. One in
        // four is cancelled and still counts.
        sql("INSERT INTO retour_produit (montant, mode_remboursement, statut, caisse_id, created_at) SELECT 400 + seq, "
            "'especes', IF(seq MOD 4 = 0, 'annule', 'valide'), 1 + seq MOD 3, '2025-01-02 10:00:00' + INTERVAL (seq * "
            "90001) SECOND FROM seq_1_to_340");
        // Pairs of moments one second apart. The first lies in the period before and the last
        // after the year, so neither may enter the year's figures.
        for (const auto& [quand, caisse] :
             std::initializer_list<std::pair<const char*, int>>{{"2024-12-31 23:59:59", 1},
                                                                {"2025-01-01 00:00:00", 2},
                                                                {"2025-01-31 23:59:59", 3},
                                                                {"2025-02-01 00:00:00", 1},
                                                                {"2025-03-31 23:59:59", 2},
                                                                {"2025-04-01 00:00:00", 3},
                                                                {"2025-12-31 23:59:59", 1},
                                                                {"2026-01-01 00:00:00", 2}}) {
            const qint64 enc = folio(quand, "777", "777", "encaissement"), cmd = folio(quand, "777");
            // The writers put documents on register 1, so the register is changed afterwards, on
            // the cashing and its order together.
            sql("UPDATE folios SET caisse_id = :c WHERE id IN (:e, :o)", {{"c", caisse}, {"e", enc}, {"o", cmd}});
            paiement(enc, "777", "carte");
            ligne(cmd, 7, "1.5", "777");
        }
        ligne(folio("2025-06-15 12:00:00", "900"), 999, "2", "900");  // its product since deleted
        // One return on either side of the edge between March and April, the earlier one
        // cancelled, and both must be found on their own day.
        retour("2025-04-01 00:00:00", "250");
        retour("2025-03-31 23:59:59", "125", "annule");
    }

    // Runs a plain statement with the year's three bounds, so the queries below can name whichever
    // they need.
    DbResultat lignes(const QString& requete) { return db().query(requete, kAnnee); }

    const QDate du_{2025, 1, 1}, au_{2025, 12, 31};
    // fin is the first day left out. The 365 days before 2025 start on 2 January 2024, because
    // 2024 has 366.
    const SqlParams kAnnee = {{"du", "2024-01-02"}, {"debut", "2025-01-01"}, {"fin", "2026-01-01"}};
};

TEST_F(StatistiquesAnnee, LesTranchesDeLAnneeRendentCeQueDonnentLesRequetesSimples) {
    // Shared by the statements below. It expects the documents under the alias f and begins with a
    // space, as it is joined directly to WHERE or AND.
    const QString periode = " f.statut <> 'annule' AND f.created_at >= :debut AND f.created_at < :fin";
    const StatistiquesService::Lecture l = svc.lire(du_, au_,
                                                    StatistiquesService::Jours | StatistiquesService::Kpis |
                                                        StatistiquesService::Modes | StatistiquesService::Produits);
    // Stops here on a failed part, whose empty figures would otherwise fail each comparison below
    // without telling why.
    ASSERT_EQ(l.echecs, 0U);

    // The days.
    QMap<QDate, StatCaveJour> attendus;
    // The first of three passes over the same map. SUM of a comparison counts the rows where it
    // holds, which gives the number of orders.
    for (const DbLigne& r : lignes("SELECT DATE(f.created_at) AS jour, SUM(f.type_folio = 'commande') AS nb, SUM(IF("
                                   "f.type_folio = 'commande', f.montant_total, 0)) AS ca, SUM(f.vers_compte) AS vc "
                                   "FROM folios f WHERE" +
                                   periode + " GROUP BY 1")
                                .lignes) {
        StatCaveJour& j = attendus[r.date("jour")];
        j.jour = r.date("jour");
        j.nbVentes = r.entier("nb");
        j.caTtc = r.montant("ca");
        // Assigned here and added to in the next pass, so the order of the two loops matters.
        j.entrees = r.montant("vc");
    }
    for (const DbLigne& r : lignes("SELECT DATE(f.created_at) AS jour, SUM(p.montant_paye) AS paye FROM paiements p "
                                   "JOIN folios f ON f.id = p.folio_id WHERE" +
                                   periode + " GROUP BY 1")
                                .lignes) {
        // The day's date needn't be set: a payment is read through its document, under the same
        // conditions, so the first pass has already made the row.
        StatCaveJour& j = attendus[r.date("jour")];
        j.caPaye = r.montant("paye");
        j.entrees += j.caPaye;
    }
    for (const DbLigne& r : lignes("SELECT DATE(created_at) AS jour, SUM(montant) AS m FROM retour_produit WHERE "
                                   "created_at >= :debut AND created_at < :fin GROUP BY 1")
                                .lignes) {
        // A return may fall on a day without documents. The map then creates the row, and its date
        // has to be filled in here.
        StatCaveJour& j = attendus[r.date("jour")];
        j.jour = r.date("jour");
        j.sorties = r.montant("m");
    }
    // QMap keeps its keys sorted, so values() gives the days in rising order, the order expected
    // from the service.
    EXPECT_EQ(l.jours, attendus.values());
    // The documents at the edges fall on their own days, on both sides of each edge.
    for (const QDate& d : {QDate(2025, 1, 1), QDate(2025, 1, 31), QDate(2025, 2, 1), QDate(2025, 3, 31),
                           QDate(2025, 4, 1), QDate(2025, 12, 31)}) {
        const auto it =
            std::find_if(l.jours.cbegin(), l.jours.cend(), [&](const StatCaveJour& j) { return j.jour == d; });
        ASSERT_NE(it, l.jours.cend()) << d.toString(Qt::ISODate).toStdString();
        // The comparison above would also hold if both sides lacked an edge day, so the presence
        // of these days is checked on its own.
        EXPECT_GE(it->nbVentes, 1) << d.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(l.jours.first().jour, QDate(2025, 1, 1));
    EXPECT_EQ(l.jours.last().jour, QDate(2025, 12, 31));

    // The key figures.
    const DbLigne f = lignes(
                          "SELECT SUM(IF(f.type_folio = 'commande', f.montant_total, 0)) AS ca, SUM(f.type_folio "
                          "= 'commande') AS nb, SUM(f.vers_compte) AS vc FROM folios f WHERE" +
                          periode)
                          .lignes.first();
    const DbLigne avant = lignes(
                              "SELECT SUM(f.montant_total) AS ca, COUNT(*) AS nb FROM folios f WHERE f.type_folio = "
                              "'commande' AND f.statut <> 'annule' AND f.created_at >= :du AND f.created_at < "
                              ":debut")
                              .lignes.first();
    // Only the figures this fixture has rows for are filled. The others stay at zero, and the
    // comparison checks that too.
    StatKpis k;
    k.caTtc = f.montant("ca");
    k.nbVentes = f.entier("nb");
    k.versCompte = f.montant("vc");
    k.caTtcPrecedent = avant.montant("ca");
    k.nbVentesPrecedent = avant.entier("nb");
    k.encaisse =
        Montant::lireOuZero(valeur("SELECT SUM(p.montant_paye) FROM paiements p JOIN folios f ON f.id = "
                                   "p.folio_id WHERE" +
                                       periode,
                                   kAnnee));
    // No condition on the status, as cancelled returns count.
    k.retours = Montant::lireOuZero(
        valeur("SELECT SUM(montant) FROM retour_produit WHERE created_at >= :debut AND created_at < :fin", kAnnee));
    // The join leaves out the lines whose product is gone, while their orders still count in
    // turnover. The rounding is done once, on the year's sum: rounding slice by slice could end on
    // other cents.
    k.beneficeVentes = Montant::lireOuZero(
        valeur("SELECT ROUND(SUM(l.montant - l.quantite * t.prix_achat), 2) FROM folio_lignes l JOIN folios f ON f.id "
               "= l.folio_id JOIN tarifs t ON t.id = l.boisson_id WHERE f.type_folio = 'commande' AND" +
                   periode,
               kAnnee));
    // The year has no expense, advance or salary, so the net profit equals the profit on sales.
    k.beneficeNet = k.beneficeVentes;
    EXPECT_EQ(l.kpis, k);
    // Just the document of 31 December 2024 at 23:59:59 lies in the period before.
    EXPECT_EQ(k.caTtcPrecedent, fcfa(777));

    // The modes: every stored one with its documents counted once, and the credit still owed.
    QMap<QString, StatModePaiement> modes;
    for (const DbLigne& r :
         lignes("SELECT p.mode_reglement AS mode, COUNT(DISTINCT p.folio_id) AS nb, "
                "SUM(p.montant_paye) AS m FROM paiements p JOIN folios f ON f.id = p.folio_id WHERE" +
                periode + " GROUP BY 1")
             .lignes) {
        StatModePaiement& m = modes[StatistiquesService::normaliserMode(r.texte("mode"))];
        m.mode = StatistiquesService::normaliserMode(r.texte("mode"));
        // Stored names that mean the same mode fall on one key, so they are added up. No document
        // here has two different modes, so adding the counts takes none twice.
        m.montant += r.montant("m");
        m.nb += r.entier("nb");
    }
    const DbLigne credit = lignes(
                               "SELECT COUNT(*) AS nb, SUM(f.montant_total - COALESCE(f.montant_paye, 0)) AS m "
                               "FROM folios f WHERE f.mode_paiement = 'credit' AND f.montant_total > "
                               "COALESCE(f.montant_paye, 0) AND" +
                               periode)
                               .lignes.first();
    // Credit isn't a stored payment mode in this data. It is added by hand from the documents that
    // still owe something.
    modes["credit"] = {"credit", credit.montant("m"), credit.entier("nb")};
    // Compared as maps, so the content is checked apart from the order, which the next check
    // covers. Modes with equal amounts may come in either order.
    QMap<QString, StatModePaiement> lus;
    for (const StatModePaiement& m : l.modes) lus.insert(m.mode, m);
    EXPECT_EQ(lus, modes);
    EXPECT_TRUE(std::is_sorted(l.modes.cbegin(), l.modes.cend(),
                               [](const auto& a, const auto& b) { return a.montant > b.montant; }));

    // The ten best products.
    QList<StatProduit> top;
    // Products with the same turnover are ordered by id, without which the tenth place could
    // change from one read to the next.
    for (const DbLigne& r : lignes("SELECT t.nom, COALESCE(t.categorie, '') AS categorie, SUM(l.quantite) AS q, "
                                   "SUM(l.montant) AS ca FROM folio_lignes l JOIN folios f ON f.id = l.folio_id JOIN "
                                   "tarifs t ON t.id = l.boisson_id WHERE f.type_folio = 'commande' AND" +
                                   periode + " GROUP BY t.id ORDER BY ca DESC, t.id LIMIT 10")
                                .lignes)
        top.append({r.texte("nom"), r.texte("categorie"), r.quantite("q"), r.montant("ca")});
    EXPECT_EQ(l.produits, top);

    // Each part alone, as the other tabs read them, is the same.
    EXPECT_EQ(svc.lire(du_, au_, StatistiquesService::Jours | StatistiquesService::Modes).modes, l.modes);
    // A single read over the same year must agree with the grouped one, so both ways of reading
    // are held to the plain statements.
    EXPECT_EQ(svc.getTopProduits(du_, au_), l.produits);
    EXPECT_EQ(svc.getVentesParJour(du_, au_), l.jours);
}

// A post of the test's own whose connections are counted (with their ids on the server) and can be
// refused, over three days of sales, payments and lines. The first id is the shared connection's.
class StatistiquesDeuxConnexions : public Statistiques {
protected:
    // What the connection factory writes and the tests read. Connections may be opened on pool
    // threads, hence the lock on the list and the atomic flag.
    struct Ouvertures {
        QMutex m;
        QList<qint64> ids;
        std::atomic<bool> refuser{false};
    };

    void SetUp() override {
        Statistiques::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vente("2026-03-10 09:00:00", "3000");
        vente("2026-03-11 10:00:00", "1500", "mobile");
        folio("2026-03-12 12:00:00", "6000", "1000", "encaissement", "ferme", "credit", "200");
        folio("2026-03-09 12:00:00", "900");
        versement("2026-03-12 08:00:00", "700", "mobile_money");
        const qint64 biere = produit("Flag", "Bière", "400");
        const qint64 cmd = folio("2026-03-10 09:05:00", "2600");
        ligne(cmd, biere, "2", "1200");
        depense("2026-03-12 18:00:00", "caisse", "500");
        // The reference is read by the base fixture's service, apart from the post built below, so
        // the tests compare two separate ways to the same rows.
        attendu_ = svc.lire(du_, au_, kTout);
        // Makes sure the reference isn't empty. Comparing empty figures with empty figures would
        // prove nothing.
        ASSERT_EQ(attendu_.kpis.caTtc, fcfa(3000 + 1500 + 2600));
        ASSERT_EQ(attendu_.kpis.caTtcPrecedent, fcfa(900));
        ASSERT_EQ(attendu_.produits.size(), 1);

        auto d = testsupport::dependancesDeTest();
        // The factory holds its own shared pointer to the record, which therefore lives as long as
        // anything that can still open a connection.
        d.ouvrir = [o = ouvertures_](const ParametresConnexion& p) -> std::unique_ptr<MysqlConnexion> {
            // Thrown before opening, so a refused attempt leaves no id in the list.
            if (o->refuser) throw DbErreur(DbErreur::Genre::connexion, QStringLiteral("Connexion refusée"));
            auto c = MysqlConnexion::ouvrir(p);
            QMutexLocker l(&o->m);
            // The server's own id for the connection, the one that KILL and the process list use.
            o->ids.append(qint64(c->threadId()));
            return c;
        };
        poste_ = std::make_unique<DatabaseService>(d);
        poste_->init(testsupport::identifiantsTest().utilisateur);
        ASSERT_TRUE(poste_->estConnecte());
    }
    void TearDown() override {
        // The post and its connections go before the base fixture takes down what it set up.
        poste_.reset();
        Statistiques::TearDown();
    }

    // Returns a copy made under the lock, so the caller can go through it while connections are
    // still being opened.
    QList<qint64> ids() {
        QMutexLocker l(&ouvertures_->m);
        return ouvertures_->ids;
    }

    static constexpr unsigned kTout = StatistiquesService::Jours | StatistiquesService::Kpis |
                                      StatistiquesService::Modes | StatistiquesService::Produits;
    const QDate du_{2026, 3, 10}, au_{2026, 3, 12};
    StatistiquesService::Lecture attendu_;
    std::shared_ptr<Ouvertures> ouvertures_ = std::make_shared<Ouvertures>();
    std::unique_ptr<DatabaseService> poste_;
};

// Compares the figures and leaves out echecs and erreur. A failed part still shows, because it
// comes back empty where the reference isn't.
bool operator==(const StatistiquesService::Lecture& a, const StatistiquesService::Lecture& b) {
    return a.jours == b.jours && a.kpis == b.kpis && a.modes == b.modes && a.produits == b.produits;
}

// A screen's loads (its service and the copies its loads take) open at most the post's read
// connections between them, whatever they read, and the post keeps them.
TEST_F(StatistiquesDeuxConnexions, LesChargementsDUnEcranGardentLeursConnexions) {
    StatistiquesService ecran(*poste_);
    EXPECT_TRUE(ecran.lire(du_, au_, kTout) == attendu_);
    StatistiquesService copie = ecran;
    EXPECT_EQ(copie.lire(du_, au_, StatistiquesService::Jours | StatistiquesService::Modes).jours, attendu_.jours);
    EXPECT_EQ(copie.getTopProduits(du_, au_), attendu_.produits);
    EXPECT_TRUE(ecran.lire(du_, au_, kTout) == attendu_);
    // At least the shared connection and one for reading, which shows that the reads didn't all go
    // through the shared one.
    EXPECT_GE(ids().size(), 2);
    // The limit is the shared connection plus the post's read connections. A copy of the service
    // that opened its own would go past it.
    EXPECT_LE(ids().size(), 1 + DatabaseService::kConnexionsLecture);
}

// The connections opened ahead (at the sign-in) serve the first read of every screen opened after,
// a year's slices included, and asking again opens none while they are kept.
TEST_F(StatistiquesDeuxConnexions, LesConnexionsOuvertesDAvanceServentChaqueNouvelEcran) {
    // The service is a temporary that is gone at the end of this line, so the connections must be
    // held by the post and not by the service that asked for them.
    StatistiquesService(*poste_).preparer();
    const qsizetype toutes = 1 + DatabaseService::kConnexionsLecture;
    // The opening goes on in the background, hence the wait for the full number before the count
    // is used as a reference.
    ASSERT_TRUE(testsupport::attendre([&] { return ids().size() == toutes; }));
    EXPECT_TRUE(executeur::attendreFin());
    for (int i = 0; i < 2; ++i) {
        StatistiquesService ecran(*poste_);
        EXPECT_TRUE(ecran.lire(du_, au_, kTout) == attendu_);
        // The sales all lie in March, so the whole year gives the same products as the three days.
        EXPECT_EQ(ecran.getTopProduits(QDate(2026, 1, 1), QDate(2026, 12, 31)), attendu_.produits);
    }
    StatistiquesService(*poste_).preparer();
    EXPECT_TRUE(executeur::attendreFin());
    // Neither the two screens nor the second call opened another connection: the count is the same
    // as after the first call.
    EXPECT_EQ(ids().size(), toutes);
}

// The server dropped the idle connections of the service: the next load opens others and misses
// nothing.
TEST_F(StatistiquesDeuxConnexions, DesConnexionsCoupeesSeRouvrentSansErreur) {
    StatistiquesService ecran(*poste_);
    ASSERT_TRUE(ecran.lire(du_, au_, kTout) == attendu_);
    // Leaves out the first id, the shared connection, which must stay up. Only the read
    // connections are cut.
    const QList<qint64> propres = ids().mid(1);
    ASSERT_FALSE(propres.isEmpty());
    // Sent through the base fixture's connection, which isn't on the list.
    for (qint64 id : propres) sql("KILL :id", {{"id", id}});
    // KILL returns before the connection is really gone. The next load must not start until the
    // server no longer lists any of them, or it might still find one alive.
    ASSERT_TRUE(testsupport::attendre([&] {
        SqlParams p;
        const QString liste = listeParametres(QStringLiteral("id"), propres, p);
        return valeur("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID IN (" + liste + ")", p) == "0";
    }));
    journal::Capture capture;
    EXPECT_TRUE(ecran.lire(du_, au_, kTout) == attendu_);
    // The list only grows, so more ids than before the cut means that new connections were opened.
    EXPECT_GT(ids().size(), propres.size() + 1);
    // The cut is handled inside the service: the load gives whole figures and leaves no error
    // line.
    EXPECT_FALSE(capture.contient("StatistiquesService"));
}

// No second connection can be opened: every read runs on the shared one, with the same figures.
TEST_F(StatistiquesDeuxConnexions, SansSecondeConnexionLesLecturesPassentParLaPartagee) {
    // Set once the shared connection is open, so it is the next openings that fail.
    ouvertures_->refuser = true;
    journal::Capture capture;
    StatistiquesService ecran(*poste_);
    EXPECT_TRUE(ecran.lire(du_, au_, kTout) == attendu_);
    EXPECT_TRUE(ecran.lire(du_, au_, StatistiquesService::Jours | StatistiquesService::Modes).modes == attendu_.modes);
    EXPECT_TRUE(capture.contient("StatistiquesService.connexionDediee error: Connexion refusée"));
    // The refused opening is logged, but no read may fail because of it.
    EXPECT_FALSE(capture.contient("StatistiquesService.get"));
    EXPECT_EQ(ids().size(), 1);
}

// Loads that overlap fill every thread of the pool: the reads each starts ahead wait in its queue,
// each connection of the service serves one read at a time and the others fall back on the shared
// one. Each load still ends, with its whole figures.
TEST_F(StatistiquesDeuxConnexions, DesChargementsQuiRemplissentLePoolRendentChacunLeursFigures) {
    StatistiquesService ecran(*poste_);
    // One load per thread of the pool, which leaves no thread free for the reads that these loads
    // start themselves.
    const int n = executeur::pool().maxThreadCount();
    QMutex m;
    QList<StatistiquesService::Lecture> lus;
    for (int i = 0; i < n; ++i)
        executeur::lancer("test", [&, copie = ecran]() mutable {
            // Each task reads through its own copy of the service. The lock is taken only after
            // the read, so the loads really overlap.
            auto l = copie.lire(du_, au_, kTout);
            QMutexLocker verrou(&m);
            lus.append(std::move(l));
        });
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            QMutexLocker verrou(&m);
            return lus.size() == n;
        },
        30000));
    // No lock is needed any more: the wait above saw the n results, and each task adds just one.
    for (const auto& l : lus) EXPECT_TRUE(l == attendu_);
    EXPECT_LE(ids().size(), 1 + DatabaseService::kConnexionsLecture);
    // Tasks still ending, or reads left in the queue, are waited for before the locals they may
    // refer to go away.
    EXPECT_TRUE(executeur::attendreFin());
}

}  // namespace statstest

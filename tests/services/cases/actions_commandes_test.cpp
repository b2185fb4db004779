// The order actions of the order history through the supplier service, against the real server: each
// under its sub-right (refused before anything is written), a pending and a received order cancelled
// as they were shown, a resume, the purchase order built for the order, and two posts cancelling one
// received order at the same moment (its debt and stock go back once).

#include "core/utils/horloge.h"
#include "pdf/outils/lecture_pdf.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/fournisseurs/fournisseur_service.h"
#include "session_de_test.h"
#include "stock_fixture.h"

#include <atomic>
#include <barrier>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace stocktest;

const QString kMomentReceptionActions = QStringLiteral("2024-06-03 10:30:00");

// Fixture with one supplier and one product, holding 6 units in stock with 24 units to the crate.
// Orders are placed and received through `service`, while each action under test runs on a
// FournisseurService built with the session that the test wants to try.
class ActionsCommandes : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // A skip or fatal failure in the base SetUp leaves just that function, so without this
        // check the inserts below would still run.
        if (IsSkipped() || HasFatalFailure()) return;
        fournisseur = creerFournisseur(QStringLiteral("SOBEBRA"));
        biere = creerProduit({.nom = "Castel", .stock = "6", .casier = "24", .prixAchat = "350"});
    }
    qint64 commander() {
        const qint64 id = service.saveAppro(fournisseur, {{biere, qte(2), fcfa(9600)}}, QString());
        EXPECT_GT(id, 0);
        return id;
    }
    // An order from commander() has a single line, so the query yields one id. Receiving the full
    // 2 crates at 9,600 adds 48 units to stock and 19,200 to the supplier's debt.
    qint64 recevoir() {
        const qint64 id = commander();
        const qint64 ligne =
            valeur("SELECT id FROM lignes_approvisionnement WHERE appro_id = :a", {{"a", id}}).toLongLong();
        EXPECT_NO_THROW(service.recevoirAppro(id, kMomentReceptionActions, {}, {{ligne, qte(2), fcfa(9600)}}));
        return id;
    }
    // Reads the order through getData() with the full-rights session, so a restricted session
    // under test doesn't get in the way. An unknown id marks the test failed and returns a default
    // order.
    StockAppro telleQueMontree(qint64 id) {
        for (const StockAppro& a : FournisseurService(db(), tout_, horloge_).getData().appros)
            if (a.id == id) return a;
        ADD_FAILURE() << "commande " << id << " absente";
        return {};
    }
    QString statut(qint64 id) { return valeur("SELECT statut FROM approvisionnements WHERE id = :id", {{"id", id}}); }
    // Fingerprint of what an order action could touch: stock, supplier balance, number of stock
    // movements and supplier transactions, and order statuses. Comparing it before and after a
    // refused call shows whether something was written.
    QString etat() {
        return valeur(
            "SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(stock_actuel) FROM tarifs), (SELECT GROUP_CONCAT(solde_credit) "
            "FROM fournisseurs), (SELECT COUNT(*) FROM mouvements_stock), (SELECT COUNT(*) FROM "
            "fournisseur_transactions), (SELECT GROUP_CONCAT(statut ORDER BY id) FROM approvisionnements))");
    }

    const HorlogeFixe horloge_{QDateTime(QDate(2024, 6, 3), QTime(9, 0))};
    // User 7 with the rights these tests need: 210 is required to cancel, 211 to resume and 212 to
    // print the purchase order.
    const SessionDeTest tout_{7, {203, 209, 210, 211, 212}};
    qint64 fournisseur = 0;
    qint64 biere = 0;
};

TEST_F(ActionsCommandes, UneCommandeEnAttenteSAnnuleEtSeReprend) {
    const qint64 id = commander();
    FournisseurService svc(db(), tout_, horloge_);
    EXPECT_NO_THROW(svc.annulerCommande(telleQueMontree(id)));
    EXPECT_EQ(statut(id), "annule");
    // The order is read again here, so the object passed in already shows the cancelled status and
    // the refusal can't come from an outdated copy.
    EXPECT_THROW(svc.annulerCommande(telleQueMontree(id)), ErreurMetier);  // already cancelled: nothing changed
    EXPECT_NO_THROW(svc.reprendreCommande(id));
    EXPECT_EQ(statut(id), "en_attente");
    EXPECT_THROW(svc.reprendreCommande(id), ErreurMetier);
}

TEST_F(ActionsCommandes, UneCommandeRecueAnnuleeRendStockEtDette) {
    const qint64 id = recevoir();
    // 6 units at the start plus 2 crates of 24 make 54, and the debt is 2 × 9,600 = 19,200.
    // Cancelling must undo both.
    EXPECT_EQ(stock(biere), qte(54));
    EXPECT_EQ(solde(fournisseur), fcfa(19200));
    EXPECT_NO_THROW(FournisseurService(db(), tout_, horloge_).annulerCommande(telleQueMontree(id)));
    EXPECT_EQ(statut(id), "annule");
    EXPECT_EQ(stock(biere), qte(6));
    EXPECT_EQ(solde(fournisseur), Montant());
}

TEST_F(ActionsCommandes, UneCommandeMontreeEnAttenteMaisRecueEntreTempsNEstPasAnnulee) {
    const qint64 id = commander();
    // This copy is taken before the reception and still says pending. Handing it over later must
    // be refused, because cancelling a received order also moves stock and debt that the user was
    // not shown.
    const StockAppro vue = telleQueMontree(id);
    const qint64 ligne =
        valeur("SELECT id FROM lignes_approvisionnement WHERE appro_id = :a", {{"a", id}}).toLongLong();
    ASSERT_NO_THROW(service.recevoirAppro(id, kMomentReceptionActions, {}, {{ligne, qte(2), fcfa(9600)}}));
    // Taken after the reception, so that the comparison isolates the effect of the refused cancel.
    const QString avant = etat();
    EXPECT_THROW(FournisseurService(db(), tout_, horloge_).annulerCommande(vue), ErreurMetier);
    EXPECT_EQ(etat(), avant);
}

// One refusal case; an empty `utilisateur` stands for a session with no user.
struct CasRefusCommande {
    const char* nom;
    QSet<int> droits;
    std::optional<qint64> utilisateur;
};

class RefusActionsCommandes : public ActionsCommandes, public ::testing::WithParamInterface<CasRefusCommande> {};

TEST_P(RefusActionsCommandes, SansSonDroitRienNEstEcrit) {
    const qint64 attente = commander();
    const qint64 recue = recevoir();
    // Status is set directly in the table so that one order can be resumed while the other,
    // received, can be cancelled. Each refusal then comes from the missing right and not from the
    // order's state.
    sql("UPDATE approvisionnements SET statut = 'annule' WHERE id = :id", {{"id", attente}});
    const SessionDeTest session(GetParam().utilisateur, GetParam().droits);
    FournisseurService svc(db(), session, horloge_);
    const StockAppro aAnnuler = telleQueMontree(recue);
    const StockAppro aReprendre = telleQueMontree(attente);
    const QString avant = etat();
    // An action is expected to pass when there is a user and its code is in the set. With {203,
    // 212} and user 7, cancel and resume must throw while printing works.
    const bool peutAnnuler = GetParam().utilisateur && GetParam().droits.contains(210);
    const bool peutReprendre = GetParam().utilisateur && GetParam().droits.contains(211);
    const bool peutImprimer = GetParam().utilisateur && GetParam().droits.contains(212);
    if (!peutAnnuler) {
        EXPECT_THROW(svc.annulerCommande(aAnnuler), DroitRefuseException);
    }
    if (!peutReprendre) {
        EXPECT_THROW(svc.reprendreCommande(attente), DroitRefuseException);
    }
    if (!peutImprimer) {
        EXPECT_THROW(svc.bonCommandePdf(aReprendre), DroitRefuseException);
    }
    // Compared before the permitted print, so it covers the refused calls alone.
    EXPECT_EQ(etat(), avant);
    if (peutImprimer) {
        EXPECT_FALSE(svc.bonCommandePdf(aReprendre).isEmpty());
    }
}

// The last case holds all three action rights but no user, so all three calls must still be
// refused.
INSTANTIATE_TEST_SUITE_P(Cas, RefusActionsCommandes,
                         ::testing::Values(CasRefusCommande{"SansAucunDroit", {203}, 7},
                                           CasRefusCommande{"ImprimerSeulement", {203, 212}, 7},
                                           CasRefusCommande{"ReprendreSeulement", {203, 211}, 7},
                                           CasRefusCommande{"AnnulerSansUtilisateur", {210, 211, 212}, std::nullopt}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(ActionsCommandes, LeBonDeCommandeEstCeluiDeLaCommande) {
    const qint64 id = commander();
    const testpdf::LecturePdf pdf(FournisseurService(db(), tout_, horloge_).bonCommandePdf(telleQueMontree(id)));
    const QString t = pdf.texte();
    EXPECT_TRUE(t.contains(numeroBonCommande(id))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("SOBEBRA")));
    // 210 mm at 72 points per inch is 595.28 points, the width of an A4 page.
    EXPECT_NEAR(pdf.taillePage().width(), 595.28, 0.5);
}

TEST_F(ActionsCommandes, DeuxPostesAnnulentLaMemeCommandeRecue) {
    const qint64 id = recevoir();
    // Both posts present this same copy, which shows the order as received, so the loser has to be
    // stopped by the state in the database.
    const StockAppro vue = telleQueMontree(id);
    constexpr int kPostes = 2;
    // Each thread gets its own connection, opened here on the main thread: a failed ASSERT returns
    // from the test before a thread exists that would need joining.
    std::vector<std::unique_ptr<DatabaseService>> postes;
    for (int i = 0; i < kPostes; ++i) {
        postes.push_back(std::make_unique<DatabaseService>());
        postes.back()->init(testsupport::identifiantsTest().utilisateur);
        ASSERT_TRUE(postes.back()->estConnecte());
    }
    // Holds each thread until both are built and ready, so that the two cancels overlap as closely
    // as possible.
    std::barrier depart(kPostes);
    std::atomic<int> reussis{0};
    std::vector<std::thread> fils;
    for (int i = 0; i < kPostes; ++i)
        fils.emplace_back([&, i] {
            FournisseurService poste(*postes[i], tout_, horloge_);
            depart.arrive_and_wait();
            // An exception leaving a thread would end the whole process, so the refusal is caught
            // and checked here.
            try {
                poste.annulerCommande(vue);
                ++reussis;
            } catch (const std::exception& e) {
                EXPECT_TRUE(estRefus(e)) << e.what();  // the second finds the order cancelled
            }
        });
    // Joining comes before the checks and before the locals that the threads hold by reference are
    // destroyed.
    for (auto& f : fils) f.join();
    EXPECT_EQ(reussis, 1);
    // Undoing the reception twice would leave 54 − 48 − 48 = −42 units instead of 6.
    EXPECT_EQ(stock(biere), qte(6));
    EXPECT_EQ(solde(fournisseur), Montant());
    EXPECT_EQ(compter("fournisseur_transactions", "type = 'annulation'"), 1);
}

}  // namespace

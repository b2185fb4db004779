// The order history and the supplier transactions reached through the main page's router, against the
// real server: their sub-rights, the detail panel's buttons by state and rights, a cancellation
// confirmed (and one refused with "Non"), a resume, the receive and modify hooks, the floating
// window, the transactions' filters and totals; both screens rendered in both themes at two sizes.

#include "core/theme/app_theme.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/fournisseurs/historique_commandes_screen.h"
#include "screens/fournisseurs/versements_fournisseur_screen.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs the order history and the supplier transactions inside a real DashboardScreen, over a test
// database seeded before each test. ouvrir builds a dashboard, goes to the screen and waits for
// its first load; the tests then act on the screen's tab and check its models, its labels or the
// rows in the database. Loading and cancelling run in the background, so an action is followed by
// a wait on the count of finished loads. Rights are taken from the false session, which a test
// changes before it opens a screen again.
QString net(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// Holds the seeded rows' ids, the services and the window shared by the tests below. One order of
// each state is created, so the buttons can be compared on known data.
class EcransHistorique : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip raised in the base SetUp ends that method only; without this return the seeding
        // would go on with no database.
        if (IsSkipped()) return;
        session.connecterComme(QStringLiteral("admin"));
        sv.db = &db();
        sv.session = &session;
        fenetre.resize(1280, 800);
        fenetre.show();
        casier = qint64(sql("INSERT INTO emballages (nom, valeur) VALUES ('Emballage Casier 24', 1500)").dernierId);
        // The credit of 19 200 equals the received order below, 2 × 9 600, so that cancelling this
        // order must bring the supplier's balance to exactly 0.
        sobebra = qint64(sql("INSERT INTO fournisseurs (nom, solde_credit) VALUES ('SOBEBRA', 19200)").dernierId);
        agb = qint64(sql("INSERT INTO fournisseurs (nom, solde_credit) VALUES ('AGB Distribution', 0)").dernierId);
        castel = qint64(sql("INSERT INTO tarifs (nom, categorie, stock_actuel, qte_par_casier, prix_achat, "
                            "pv_standard, actif) VALUES ('Castel Beer 65 cl', 'Bières', 54, 24, 400, 600, 1)")
                            .dernierId);
        // The three orders amount to 19 200 + 19 200 + 5 000 = 43 400, the total expected in the
        // footer.
        enAttente = commande(sobebra, "en_attente", 2, 9600);
        recue = commande(sobebra, "recu", 2, 9600, 2);
        annulee = commande(agb, "annule", 1, 5000);
        // Two crates sent and one returned, different figures so that the panel's two labels
        // cannot be confused.
        sql("INSERT INTO appro_emballages (appro_id, emballage_id, qte_envoyees, qte_retournees) VALUES (:a, :e, 2, 1)",
            {{"a", recue}, {"e", casier}});
        // The ledger holds one row of each type over two suppliers: 19 200 - 5 000 - 2 000 = 12
        // 200 of balance. The cancellation has no agent name and belongs to AGB, which has no
        // other row.
        sql("INSERT INTO fournisseur_transactions (fournisseur_id, type, montant, motif, ref_source, agent_nom_cache) "
            "VALUES (:f, 'debit', 19200, 'Réception commande stock', :r, 'Awa Diop'), "
            "(:f, 'paiement', 5000, 'Règlement', '', 'Awa Diop'), (:g, 'annulation', 2000, 'Annulation commande', "
            "'ANNUL-APPRO-9', NULL)",
            {{"f", sobebra}, {"g", agb}, {"r", QStringLiteral("APPRO-%1").arg(recue)}});
        // There is a single payment at this point, so its type is enough to find the id that the
        // returned crates must refer to.
        const qint64 paiement = valeur("SELECT id FROM fournisseur_transactions WHERE type = 'paiement'").toLongLong();
        // 3 crates × 1 500 = 4 500, the figures expected in the payment's opened tile.
        sql("INSERT INTO retour_embf (fournisseur_id, transaction_id, emballage_id, quantite, valeur_unitaire, "
            "montant, notes) VALUES (:f, :t, :e, 3, 1500, 4500, 'Règlement')",
            {{"f", sobebra}, {"t", paiement}, {"e", casier}});
    }
    void TearDown() override {
        // The order matters: dialogs are closed, then background tasks and pending events run out,
        // then the dashboard goes, and the database comes last because the screens reach it
        // through sv until they are destroyed.
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        tache::attendreFin();
        testsupport::attendreRepos();
        dashboard.reset();
        BaseDeDonneesTest::TearDown();
    }
    // Inserts an order with a single line of the one product, both carrying the amount cases ×
    // price.
    qint64 commande(qint64 f, const char* statut, int caisses, int prix, int recues = 0) {
        const qint64 id = qint64(sql("INSERT INTO approvisionnements (fournisseur_id, statut, montant_total) VALUES "
                                     "(:f, :s, :m)",
                                     {{"f", f}, {"s", statut}, {"m", caisses * prix}})
                                     .dernierId);
        // With recues left at 0 the received quantity is written as NULL, meaning not received,
        // and not as a zero.
        sql("INSERT INTO lignes_approvisionnement (appro_id, boisson_id, quantite, qte_recue, prix_unitaire, montant) "
            "VALUES (:a, :b, :q, :r, :p, :m)",
            {{"a", id},
             {"b", castel},
             {"q", caisses},
             {"r", recues ? SqlValeur(recues) : SqlValeur()},
             {"p", prix},
             {"m", caisses * prix}});
        return id;
    }
    // Opens screen 3 (order history) or 4 (transactions) of module 2 on a new dashboard and waits
    // until it has loaded once. The dashboard of an earlier call is destroyed, so pointers
    // obtained from it are dead. The result is null when the router shows another page, for
    // instance for want of rights; callers have to check it.
    template <class E>
    E* ouvrir(int ecran, QSize taille = {1280, 800}) {
        fenetre.resize(taille);
        dashboard = std::make_unique<DashboardScreen>(
            sv, AppTheme::estSombre(), [] {}, &fenetre);
        dashboard->resize(taille);
        dashboard->show();
        dashboard->naviguerVers(2, ecran);
        auto* e = qobject_cast<E*>(dashboard->pageCourante());
        if (e) {
            EXPECT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() >= 1; }, 10000));
        }
        return e;
    }
    // Searches the loaded orders and not the filtered ones, so an order hidden by a filter is
    // still found. It returns a copy, which stays valid when the screen reloads.
    StockAppro trouver(HistoriqueCommandesScreen* e, qint64 id) {
        for (const StockAppro& a : e->onglet()->etat().appros())
            if (a.id == id) return a;
        ADD_FAILURE() << "commande " << id;
        return {};
    }
    QStringList boutons(ApprosTab* t) {
        QStringList n;
        testsupport::attendreRepos();  // a panel built while shown shows its widgets on the next turn
        if (!t->detail()) return n;
        // isVisibleTo asks about the button within the panel, so one hidden on purpose is left out
        // even though the object exists.
        for (auto* b : t->detail()->findChildren<QPushButton*>())
            if (b->isVisibleTo(t->detail())) n << b->text();
        return n;
    }
    // Reads the state from the database, so a test sees what was really written and not what the
    // screen displays.
    QString statut(qint64 id) { return valeur("SELECT statut FROM approvisionnements WHERE id = :id", {{"id", id}}); }

    FauxSession session;
    ServicesDeTest sv;
    QWidget fenetre;
    // Declared after fenetre, so it is destroyed first. The window is also its Qt parent and would
    // delete it as a child, leaving this pointer to delete it a second time.
    std::unique_ptr<DashboardScreen> dashboard;
    qint64 casier = 0, sobebra = 0, agb = 0, castel = 0;
    qint64 enAttente = 0, recue = 0, annulee = 0;
};

TEST_F(EcransHistorique, LesSousDroitsGardentLesEcrans) {
    // The module's own right, 2, is not enough: without 203 and 204 the router puts the restricted
    // page in place of both screens.
    session.connecterComme(QStringLiteral("caissier"), {2, 201});
    dashboard = std::make_unique<DashboardScreen>(
        sv, false, [] {}, &fenetre);
    dashboard->naviguerVers(2, 3);
    EXPECT_EQ(dashboard->nomEcranCourant(), "AccesRestreint");
    dashboard->naviguerVers(2, 4);
    EXPECT_EQ(dashboard->nomEcranCourant(), "AccesRestreint");
    session.connecterComme(QStringLiteral("caissier"), {2, 203, 204});
    EXPECT_TRUE(ouvrir<HistoriqueCommandesScreen>(3));
    EXPECT_TRUE(ouvrir<VersementsFournisseurScreen>(4));
}

TEST_F(EcransHistorique, LesBoutonsSuiventEtatEtDroits) {
    HistoriqueCommandesScreen* e = ouvrir<HistoriqueCommandesScreen>(3);
    ASSERT_TRUE(e);
    ApprosTab* t = e->onglet();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->modele()->rowCount(), 3);
    EXPECT_EQ(net(t->total()->text()), "43 400 FCFA");  // the cancelled order counts
    // Packaging columns come after the fixed ones. The heading is the seeded "Emballage Casier 24"
    // without its first word.
    EXPECT_EQ(t->modele()->headerData(ApprosModel::NbColonnesFixes, Qt::Horizontal).toString(), "Casier 24");
    // For the administrator, the waiting order can be received but not modified, and the received
    // one the other way round.
    t->selectionner(trouver(e, enAttente));
    EXPECT_EQ(boutons(t), (QStringList{"Annuler", "Réceptionner", "Imprimer BC"}));
    t->selectionner(trouver(e, recue));
    EXPECT_EQ(boutons(t), (QStringList{"Annuler", "Modifier", "Imprimer BC"}));
    auto* recus = t->detail()->findChild<QLabel*>(QStringLiteral("recus"));
    auto* rendus = t->detail()->findChild<QLabel*>(QStringLiteral("rendus"));
    ASSERT_TRUE(recus && rendus);
    EXPECT_EQ(recus->text(), "2");
    EXPECT_EQ(rendus->text(), "1");
    t->selectionner(trouver(e, annulee));
    EXPECT_EQ(boutons(t), (QStringList{"Reprendre", "Imprimer BC"}));

    // The rights change first, then the screen is opened again on a new dashboard. With 203 alone
    // the order can be read, but its panel offers no button.
    session.connecterComme(QStringLiteral("caissier"), {2, 203});
    e = ouvrir<HistoriqueCommandesScreen>(3);
    ASSERT_TRUE(e);
    e->onglet()->selectionner(trouver(e, recue));
    EXPECT_TRUE(boutons(e->onglet()).isEmpty());
    session.connecterComme(QStringLiteral("caissier"), {2, 203, 209, 210, 211, 212});
    e = ouvrir<HistoriqueCommandesScreen>(3);
    ASSERT_TRUE(e);
    e->onglet()->selectionner(trouver(e, recue));
    EXPECT_EQ(boutons(e->onglet()), (QStringList{"Annuler", "Imprimer BC"}));  // no 214: no "Modifier"
}

// The days picked in the period bar wait for "Rechercher": an end before the orders' day empties the
// list, the day itself at both ends brings them back.
TEST_F(EcransHistorique, LaPeriodeChoisieSAppliqueARechercher) {
    HistoriqueCommandesScreen* e = ouvrir<HistoriqueCommandesScreen>(3);
    ASSERT_TRUE(e);
    ApprosTab* t = e->onglet();
    BarrePeriode* b = t->barrePeriode();
    ASSERT_TRUE(b && b->du() && b->au());
    // The day comes from the bar itself, whose end is the day on which the orders were just
    // inserted.
    const QDate jour = *b->au();
    // Picks a day as a user would: the field opens its calendar in a dialog, the last one on the
    // window. setSelectedDate does not emit clicked, so the signal is sent by hand.
    const auto choisir = [&](ChampDate* c, const QDate& d) {
        c->ouvrirCalendrier();
        const auto ouverts = DialogueSuperpose::ouverts(&fenetre);
        ASSERT_FALSE(ouverts.isEmpty());
        auto* cal = ouverts.last()->findChild<QCalendarWidget*>(QStringLiteral("calendrier"));
        ASSERT_TRUE(cal);
        cal->setSelectedDate(d);
        Q_EMIT cal->clicked(d);
    };
    // Moving the end back one day excludes the orders, all entered that day, but the three rows
    // stay until the search is run.
    choisir(b->champAu(), jour.addDays(-1));
    EXPECT_EQ(t->modele()->rowCount(), 3);  // not before "Rechercher"
    t->_rechercher();
    EXPECT_EQ(t->modele()->rowCount(), 0);
    choisir(b->champDu(), jour);
    choisir(b->champAu(), jour);
    t->_rechercher();
    EXPECT_EQ(t->modele()->rowCount(), 3);
    EXPECT_EQ(*b->du(), jour);
}

TEST_F(EcransHistorique, UneAnnulationConfirmeeRechargeEtUnNonNeChangeRien) {
    HistoriqueCommandesScreen* e = ouvrir<HistoriqueCommandesScreen>(3);
    ASSERT_TRUE(e);
    // This filter and the selection are set so that the end of the test can show them gone after
    // the reload. The order remains reachable, since trouver ignores filters.
    e->onglet()->choisirStatut(QStringLiteral("annule"));
    e->onglet()->selectionner(trouver(e, enAttente));
    e->_annulerCommande(trouver(e, enAttente));
    DialogueSuperpose* d = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] { return !(DialogueSuperpose::ouverts(&fenetre).isEmpty()); }, 5000));
    d = DialogueSuperpose::ouverts(&fenetre).first();
    const QString texte = [&] {
        QStringList l;
        for (auto* x : d->findChildren<QLabel*>()) l << x->text();
        return l.join(u'\n');
    }();
    // The number is padded to six digits, as on the printed order form.
    EXPECT_TRUE(texte.contains(QStringLiteral("Confirmer l'annulation de BC-%1 ?").arg(enAttente, 6, 10, QChar(u'0'))));
    EXPECT_FALSE(texte.contains(QStringLiteral("irréversible")));
    // Closing with 0 stands for "Non". The state is then read from the database to make sure that
    // nothing was written.
    d->fermer(0);
    testsupport::attendreRepos();
    EXPECT_EQ(statut(enAttente), "en_attente");

    // Read before the action: the wait below looks for a higher count, and a count read afterwards
    // could already include the reload.
    const int n = e->chargementsTermines();
    e->_annulerCommande(trouver(e, recue));
    ASSERT_TRUE(testsupport::attendre([&] { return !(DialogueSuperpose::ouverts(&fenetre).isEmpty()); }, 5000));
    d = DialogueSuperpose::ouverts(&fenetre).first();
    QPushButton* oui = nullptr;
    // Found by its caption, so the confirmation must repeat the action's name on its button.
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Annuler la commande")) oui = b;
    ASSERT_TRUE(oui);
    oui->click();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() > n; }, 10000));
    EXPECT_EQ(statut(recue), "annule");
    // The received order's 2 × 9 600 = 19 200 leaves the supplier's credit of 19 200, hence zero.
    EXPECT_EQ(valeur("SELECT solde_credit FROM fournisseurs WHERE id = :f", {{"f", sobebra}}), "0.00");
    // A new tab: the filters and the selection start afresh.
    EXPECT_EQ(e->onglet()->etat().filtreStatut(), "tous");
    EXPECT_FALSE(e->onglet()->etat().selection());
}

TEST_F(EcransHistorique, UneRepriseRecharge) {
    HistoriqueCommandesScreen* e = ouvrir<HistoriqueCommandesScreen>(3);
    ASSERT_TRUE(e);
    const int n = e->chargementsTermines();
    // No question is asked here: the call alone puts the order back to waiting and loads the list
    // again.
    e->_reprendreCommande(trouver(e, annulee));
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() > n; }, 10000));
    EXPECT_EQ(statut(annulee), "en_attente");
}

TEST_F(EcransHistorique, ReceptionEtModificationPassentParLeursCrochets) {
    HistoriqueCommandesScreen* e = ouvrir<HistoriqueCommandesScreen>(3);
    ASSERT_TRUE(e);
    // Unset, the buttons do nothing.
    e->onglet()->selectionner(trouver(e, enAttente));
    e->onglet()->detail()->findChild<QPushButton*>(QStringLiteral("receptionnerCommande"))->click();
    testsupport::attendreRepos();
    std::optional<qint64> recu, modifie;
    // The hook receives the order and a function that reloads the screen. Both hooks capture this
    // test's locals by reference while the screen outlives them, so they must not fire after the
    // test body ends.
    e->definirReception([&](QWidget*, const StockAppro& a, std::function<void()> recharger) {
        recu = a.id;
        recharger();
    });
    e->definirModification([&](QWidget*, const StockAppro& a, std::function<void()>) { modifie = a.id; });
    const int n = e->chargementsTermines();
    // The tab is asked for again through the screen and not kept in a variable, because the reload
    // puts a new one in its place.
    e->onglet()->selectionner(trouver(e, enAttente));
    e->onglet()->detail()->findChild<QPushButton*>(QStringLiteral("receptionnerCommande"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() > n; }, 10000));
    EXPECT_EQ(recu, enAttente);
    e->onglet()->selectionner(trouver(e, recue));
    e->onglet()->detail()->findChild<QPushButton*>(QStringLiteral("modifierCommande"))->click();
    // This hook ignores its reload function, so the load counter would not move; the test waits
    // for the id it records.
    ASSERT_TRUE(testsupport::attendre([&] { return modifie.has_value(); }, 5000));
    EXPECT_EQ(modifie, recue);
}

TEST_F(EcransHistorique, LaFenetreFlottanteSeFermeEtRevientAuMemeEndroit) {
    HistoriqueCommandesScreen* e = ouvrir<HistoriqueCommandesScreen>(3);
    ASSERT_TRUE(e);
    ApprosTab* t = e->onglet();
    t->definirFlottant(true);
    t->selectionner(trouver(e, recue));
    testsupport::attendreRepos();
    QWidget* f = t->detail();
    ASSERT_TRUE(f && f->isVisible());
    // QRect::right() is x + width - 1, so a window 16 pixels from the edge ends at width - 16 - 1.
    EXPECT_EQ(f->geometry().right(), t->zoneListe()->width() - 16 - 1);
    EXPECT_EQ(f->y(), 16);
    // Writes the position into the tab's state, as a drag would leave it. Closing the panel
    // removes it and the row's mark but not this position, so the next order opens at (20, 30).
    t->etat().positionFlottante = QPoint(20, 30);
    t->rafraichir();
    f->findChild<QToolButton*>(QStringLiteral("fermerDetail"))->click();
    testsupport::attendreRepos();
    EXPECT_FALSE(t->detail());
    EXPECT_FALSE(t->modele()->data(t->modele()->index(1, 0), ApprosModel::SelectionRole).toBool());
    t->selectionner(trouver(e, enAttente));
    ASSERT_TRUE(t->detail());
    EXPECT_EQ(t->detail()->pos(), QPoint(20, 30));
}

TEST_F(EcransHistorique, LesVersementsFiltresEtLeurSolde) {
    auto* e = ouvrir<VersementsFournisseurScreen>(4);
    ASSERT_TRUE(e);
    VersementsTab* t = e->onglet();
    EXPECT_EQ(t->modele()->rowCount(), 3);
    EXPECT_TRUE(t->boutonEffacer()->isHidden());
    EXPECT_EQ(net(t->totalDebits()->text()), "Total débits  19 200 FCFA");
    EXPECT_EQ(net(t->totalPaiements()->text()), "Total paiements  5 000 FCFA");
    EXPECT_EQ(net(t->solde()->text()), "12 200 FCFA");  // the cancellation takes its 2 000 off
    // AGB's one transaction is the cancellation, which is not a payment. One row of three is left,
    // and the button that clears the filters appears.
    t->choisirFournisseur(agb);
    EXPECT_EQ(t->modele()->rowCount(), 1);
    EXPECT_EQ(t->modele()->index(0, 0).data().toString(), "AGB Distribution");
    EXPECT_FALSE(t->modele()->index(0, 0).data(VersementsModel::PaiementRole).toBool());
    EXPECT_FALSE(t->boutonEffacer()->isHidden());
    EXPECT_EQ(t->compte()->text(), "1 / 3");
    // AGB has no payment, so the two filters together leave nothing, and an empty list cannot be
    // printed.
    t->choisirType(QStringLiteral("paiement"));
    EXPECT_EQ(t->texteVide()->text(), "Aucune transaction pour ces critères");
    EXPECT_FALSE(t->boutonImprimer()->isEnabled());
    t->_reset();
    EXPECT_EQ(t->modele()->rowCount(), 3);
    // The payment's crates handed back, in its opened tile.
    int rang = -1;
    // Looks for the payment by its kind, so the test does not depend on how the rows are sorted.
    for (int r = 0; r < t->modele()->rowCount(); ++r)
        if (t->modele()->ligne(r).estPaiement()) rang = r;
    ASSERT_GE(rang, 0);
    t->modele()->basculer(rang);
    EXPECT_TRUE(t->modele()->estOuvert(rang));
    const QStringList retours = t->modele()->index(rang, 0).data(VersementsModel::RetoursRole).toStringList();
    ASSERT_EQ(retours.size(), 1);
    // The fields are separated by tabs: name, quantity, then 3 × 1 500 = 4 500. Only the start is
    // compared, which leaves room for what may follow, such as the notes.
    EXPECT_TRUE(net(retours.first()).startsWith(QStringLiteral("Emballage Casier 24\t3 unité(s)\t4 500 FCFA")));
    const QStringList detail = t->modele()->index(rang, 0).data(VersementsModel::DetailRole).toStringList();
    EXPECT_EQ(detail, (QStringList{"Motif\tRèglement", "Enregistré par\tAwa Diop"}));
}

// At 600 pixels the filter strip scrolls sideways: its scroll bar takes room of its own, under the
// period's boxes rather than over them.
TEST_F(EcransHistorique, LaBandeDeFiltresQuiDefileGardeSesDatesEntieres) {
    auto* e = ouvrir<VersementsFournisseurScreen>(4, {600, 768});
    ASSERT_TRUE(e);
    testsupport::attendreRepos();
    auto* defile = e->findChild<QScrollArea*>(QStringLiteral("defilementFiltres"));
    ASSERT_TRUE(defile);
    ASSERT_TRUE(defile->horizontalScrollBar()->isVisible());
    for (ChampDate* c : {e->onglet()->champDu(), e->onglet()->champAu()}) {
        // The button's rectangle is moved into the viewport's coordinates, so a part cut off at
        // any side, the scroll bar's included, makes contains fail.
        const QRect r(c->bouton()->mapTo(defile->viewport(), QPoint(0, 0)), c->bouton()->size());
        EXPECT_TRUE(defile->viewport()->rect().contains(r))
            << r.y() << "+" << r.height() << " in " << defile->viewport()->height();
    }
}

using testsupport::CasRendu;

// Adds the theme and size parameters to the seeded fixture, so each case renders the same data.
class RenduHistorique : public testsupport::RenduDe<EcransHistorique> {};

TEST_P(RenduHistorique, HistoriqueEtVersements) {
    const QString n = cas().suffixe();
    HistoriqueCommandesScreen* e = ouvrir<HistoriqueCommandesScreen>(3, cas().taille);
    ASSERT_TRUE(e);
    e->onglet()->selectionner(trouver(e, recue));
    testsupport::attendreRepos();
    testsupport::piecesEntieres(e->findChild<QWidget*>(QStringLiteral("piedHistorique")));
    testsupport::capturer(fenetre, "historique_commandes_" + n);
    // The same order is captured a second time with its panel floating instead of docked.
    e->onglet()->definirFlottant(true);
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, "historique_commandes_" + n + "_flottant");
    // Opening the second screen destroys the first dashboard: e must not be used past this line.
    auto* v = ouvrir<VersementsFournisseurScreen>(4, cas().taille);
    ASSERT_TRUE(v);
    // Unfolds the payment so that the capture includes its details and returned crates.
    for (int r = 0; r < v->onglet()->modele()->rowCount(); ++r)
        if (v->onglet()->modele()->ligne(r).estPaiement()) v->onglet()->modele()->basculer(r);
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, "versements_fournisseurs_" + n);

    // Between the narrow and the wide layout of the table, the total keeps its place under its column.
    ASSERT_TRUE(ouvrir<HistoriqueCommandesScreen>(3, cas().taille));
    // Eighteen widths from 600 to 1280 by steps of 40, one dashboard resized throughout, so the
    // layout changes while the page is live.
    for (int largeur = 600; largeur <= 1280; largeur += 40) {
        SCOPED_TRACE(largeur);
        fenetre.resize(largeur, cas().taille.height());
        dashboard->resize(fenetre.size());
        QWidget* pied = nullptr;
        ASSERT_TRUE(testsupport::attendre(
            [&] {
                QWidget* page = dashboard->pageCourante();
                // The footer is looked up anew at each width, and once more after the events have
                // settled, so no pointer is kept across a change of layout.
                pied = page ? page->findChild<QWidget*>(QStringLiteral("piedHistorique")) : nullptr;
                return pied != nullptr;
            },
            10000));
        testsupport::attendreRepos();
        testsupport::piecesEntieres(dashboard->pageCourante()->findChild<QWidget*>(QStringLiteral("piedHistorique")));
    }
}

// The 600-pixel window joins the two usual sizes to cover the narrow layout.
INSTANTIATE_TEST_SUITE_P(Themes, RenduHistorique,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(600, 768)})),
                         testsupport::nomCasRendu);

// Each screen's own "Imprimer liste": its question, then its preview on the shop's A5, switched to A4
// and back, the document built again at each switch under its title.
struct CasApercuListe {
    const char* nom;
    // The number given to the router; it also decides which screen class the test opens.
    int ecran;
    const char* question;  // the question's object name
    const char* titre;     // of the document
};
// gtest finds this by the argument's type when it describes a case; without it, a failure would
// show the structure's raw bytes.
void PrintTo(const CasApercuListe& c, std::ostream* os) { *os << c.nom; }

// WithParamInterface adds the parameter alone. TestWithParam would bring a second ::testing::Test
// beside the one already inherited from EcransHistorique.
class ApercuListeFournisseur : public EcransHistorique, public ::testing::WithParamInterface<CasApercuListe> {
protected:
    void TearDown() override {
        // The preview is closed before the base method waits for the tasks and destroys the
        // dashboard.
        if (ApercuPdf* a = fenetre.findChild<ApercuPdf*>()) a->fermer();
        EcransHistorique::TearDown();
    }
};

TEST_P(ApercuListeFournisseur, LApercuOuvreSurLeFormatDeLaBoutiqueEtBasculeA4A5) {
    const CasApercuListe& c = GetParam();
    // Set before the screen opens, so the preview has the shop's A5 to start from.
    sql("UPDATE boutiques SET format_facture = 'A5'");
    QPushButton* imprimer = nullptr;
    // The two screens have unrelated tab types, so the branch fetches just the print button; the
    // rest of the test is common.
    if (c.ecran == 3) {
        auto* e = ouvrir<HistoriqueCommandesScreen>(c.ecran);
        ASSERT_TRUE(e);
        imprimer = e->onglet()->boutonImprimer();
    } else {
        auto* e = ouvrir<VersementsFournisseurScreen>(c.ecran);
        ASSERT_TRUE(e);
        imprimer = e->onglet()->boutonImprimer();
    }
    ASSERT_TRUE(imprimer && imprimer->isEnabled());
    imprimer->click();
    DialogueSuperpose* question = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] {
        // Matched by object name, since each screen's question has its own; another dialog open at
        // that moment is passed over.
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre))
            if (d->objectName() == QLatin1String(c.question)) question = d;
        return question != nullptr;
    }));
    question->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            apercu = fenetre.findChild<ApercuPdf*>();
            return apercu && apercu->estPret();
        },
        20000));
    auto* a4 = apercu->findChild<QToolButton*>(QStringLiteral("ApercuPdfVarianteA4"));
    auto* a5 = apercu->findChild<QToolButton*>(QStringLiteral("ApercuPdfVarianteA5"));
    ASSERT_TRUE(a4 && a5);
    EXPECT_FALSE(apercu->findChild<QToolButton*>(QStringLiteral("ApercuPdfOrientation")));
    // Waits for the page `largeur` points wide, then reads its title.
    const auto page = [&](double largeur) {
        EXPECT_TRUE(testsupport::attendre(
            [&] { return apercu->estPret() && std::abs(apercu->taillePremierePage().width() - largeur) < 0.5; }, 20000))
            << apercu->taillePremierePage().width();
        EXPECT_TRUE(testpdf::LecturePdf(apercu->octets()).texte().contains(QString::fromUtf8(c.titre)));
    };
    EXPECT_TRUE(a5->isChecked());
    page(419.53);
    a4->click();
    // Checked before the wait: the button must show the choice at once, without waiting for the
    // document.
    EXPECT_TRUE(a4->isChecked());
    page(595.28);
    a5->click();
    EXPECT_TRUE(a5->isChecked());
    page(419.53);
}

// Pairs each screen with the object name of its question and with the title printed in capitals on
// its document.
INSTANTIATE_TEST_SUITE_P(
    Ecrans, ApercuListeFournisseur,
    ::testing::Values(CasApercuListe{"historique", 3, "impressionHistorique", "HISTORIQUE DES COMMANDES"},
                      CasApercuListe{"versements", 4, "impressionVersements", "VERSEMENTS FOURNISSEURS"}),
    [](const auto& i) { return std::string(i.param.nom); });

}  // namespace

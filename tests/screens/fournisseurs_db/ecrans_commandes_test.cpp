// The order screens against the real server: the purchase order recorded from its screen with the
// print offer, the direct order with its payment, crates and destination, the reception form (its
// prefill, crates handed back, moment and failure) and the edit of a received order; the sub-rights
// each write checks; rendered in both themes at two sizes.

#include "core/theme/app_theme.h"
#include "core/utils/horloge.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/fournisseurs/bon_commande_screen.h"
#include "screens/fournisseurs/commande_directe_screen.h"
#include "screens/fournisseurs/form_reception.h"
#include "services/fournisseurs/fournisseur_service.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Labels group thousands with no-break spaces; both kinds become plain ones so that they compare
// with texts typed in the tests.
QString simple(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// The fixture seeds the database with direct SQL, drives the screens through their own fields and
// methods, then reads the tables back with SQL. A test therefore checks what was really written
// and not what the screen believes it wrote.
class EcransCommandes : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // The base class may skip the test, and a skip leaves only the function it was raised in.
        // Without this return the seeding below would still run.
        if (IsSkipped()) return;
        session.connecterComme(QStringLiteral("admin"));
        sv.db = &db();
        sv.session = &session;
        sv.horloge = &horloge;
        fenetre.resize(1280, 800);
        fenetre.show();
        casier = qint64(sql("INSERT INTO emballages (nom, valeur) VALUES ('Casier 24', 1500)").dernierId);
        casier12 = qint64(sql("INSERT INTO emballages (nom, valeur) VALUES ('Casier 12', 1000)").dernierId);
        // The warehouse starts with 12 crates of 24 and 5 crates of 12. Later checks on crates
        // handed back count down from these figures.
        sql("INSERT INTO stock_emballages (emballage_id, qte_magasin) VALUES (:a, 12), (:b, 5)",
            {{"a", casier}, {"b", casier12}});
        sobebra = qint64(sql("INSERT INTO fournisseurs (nom, solde_credit) VALUES ('SOBEBRA', 0)").dernierId);
        // The last two arguments are the shop stock and the warehouse stock, in units: this
        // product starts with 10 units in the shop, the next one with none at all.
        castel = produit("Castel", 24, casier, "10", "0");
        flag = produit("Flag", 12, casier12, "0", "0");
    }
    // The order matters: dialogs are closed first, then background work and pending events are
    // left to finish while the screens, the session and the database still exist. The dashboard
    // goes next, and the base class cleans up last.
    void TearDown() override {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        for (auto* d : fenetre.findChildren<DialogModificationCommande*>()) d->fermer(0);
        tache::attendreFin();
        testsupport::attendreRepos();
        dashboard.reset();
        BaseDeDonneesTest::TearDown();
    }
    // The purchase price is fixed at 400 the unit, while orders are priced by the crate. A crate
    // of 24 is thus worth 9 600 and a crate of 12 is worth 4 800, the figures that the price
    // fields are expected to offer.
    qint64 produit(const char* nom, int casierTaille, qint64 emballage, const char* stock, const char* magasin) {
        return qint64(sql("INSERT INTO tarifs (nom, categorie, stock_actuel, stock_magasin, qte_par_casier, "
                          "prix_achat, emballage_id, actif) VALUES (:n, 'biere', :s, :m, :c, 400, :e, 1)",
                          {{"n", nom}, {"s", stock}, {"m", magasin}, {"c", casierTaille}, {"e", emballage}})
                          .dernierId);
    }
    QWidget* ouvrir(int onglet, QSize taille = {1280, 800}) {
        fenetre.resize(taille);
        // Assigning a new dashboard destroys the previous one with its pages. Pointers obtained
        // from an earlier call must not be used after this line.
        dashboard = std::make_unique<DashboardScreen>(
            sv, AppTheme::estSombre(), [] {}, &fenetre);
        dashboard->resize(taille);
        dashboard->show();
        dashboard->naviguerVers(2, onglet);
        return dashboard->pageCourante();
    }
    // The cast gives null when the dashboard shows another page, such as the restricted access
    // one, so callers test the pointer. Otherwise the helper waits for the first load, since the
    // product and supplier lists are empty before it.
    BonCommandeScreen* bonCommande(QSize taille = {1280, 800}) {
        auto* e = qobject_cast<BonCommandeScreen*>(ouvrir(1, taille));
        if (e) {
            EXPECT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() >= 1; }, 10000));
        }
        return e;
    }
    CommandeDirecteScreen* commandeDirecte(QSize taille = {1280, 800}) {
        auto* e = qobject_cast<CommandeDirecteScreen*>(ouvrir(2, taille));
        if (e) {
            EXPECT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() >= 1; }, 10000));
        }
        return e;
    }
    // Saves end in the background, so the dialog may open well after the call that causes it. The
    // search is repeated until an open dialog has this object name, and returns null after five
    // seconds without one.
    DialogueSuperpose* dialogueNomme(const char* nom) {
        DialogueSuperpose* d = nullptr;
        testsupport::attendre(
            [&] {
                for (DialogueSuperpose* o : DialogueSuperpose::ouverts(&fenetre))
                    if (o->objectName() == QLatin1String(nom)) d = o;
                return d != nullptr;
            },
            5000);
        return d;
    }
    // A pending order of 10 Castel and 4 Flag, the Castel line priced.
    qint64 commandeEnAttente() {
        const qint64 id = qint64(
            sql("INSERT INTO approvisionnements (fournisseur_id, statut) VALUES (:f, 'en_attente')", {{"f", sobebra}})
                .dernierId);
        // The second line is left at price 0, meaning ordered without a price; the reception tests
        // rely on it to see which price the form offers instead. The insertion order matters too,
        // as those tests read lignes[0] and lignes[1].
        sql("INSERT INTO lignes_approvisionnement (appro_id, boisson_id, quantite, prix_unitaire) VALUES "
            "(:a, :c, 10, 9000), (:a, :f, 4, 0)",
            {{"a", id}, {"c", castel}, {"f", flag}});
        return id;
    }
    StockAppro lireCommande(qint64 id) {
        for (const StockAppro& a : FournisseurService(db(), session, horloge).getData().appros)
            if (a.id == id) return a;
        // The failure is recorded without stopping the test, and the caller goes on with an empty
        // order.
        ADD_FAILURE() << "commande " << id << " introuvable";
        return {};
    }
    QList<StockProduit> produitsActifs() {
        StockService s(db(), &session);
        const auto d = s.getData();
        return d ? d->produits : QList<StockProduit>{};
    }

    FauxSession session;
    // The clock is frozen so that dates can be compared to the second. Choosing only a day keeps
    // this time of day: 5 March is stored as 2025-03-05 14:07:09.
    HorlogeFixe horloge{QDateTime(QDate(2025, 3, 9), QTime(14, 7, 9))};
    ServicesDeTest sv;
    QWidget fenetre;
    // Declared after the window, hence destroyed before it. The window is its Qt parent and would
    // otherwise delete it first, leaving this pointer to delete it a second time.
    std::unique_ptr<DashboardScreen> dashboard;
    qint64 casier = 0, casier12 = 0, sobebra = 0, castel = 0, flag = 0;
};

// Navigation itself succeeds without the rights, but lands on the restricted page. The second half
// opens both screens with another set of rights, using the same user and the same navigation.
TEST_F(EcransCommandes, LesSousDroitsGardentLesEcrans) {
    session.connecterComme(QStringLiteral("caissier"), {2, 201});
    dashboard = std::make_unique<DashboardScreen>(
        sv, false, [] {}, &fenetre);
    dashboard->naviguerVers(2, 1);
    EXPECT_EQ(dashboard->nomEcranCourant(), "AccesRestreint");
    dashboard->naviguerVers(2, 2);
    EXPECT_EQ(dashboard->nomEcranCourant(), "AccesRestreint");
    session.connecterComme(QStringLiteral("caissier"), {2, 208, 202});
    EXPECT_TRUE(bonCommande());
    EXPECT_TRUE(commandeDirecte());
}

TEST_F(EcransCommandes, BonDeCommandeEnregistreEnAttenteEtOffreImpression) {
    BonCommandeScreen* e = bonCommande();
    ASSERT_TRUE(e && e->onglet());
    SaisieCommandeTab* t = e->onglet();
    EXPECT_FALSE(t->boutonValider()->isEnabled());
    t->choisirFournisseur(sobebra);
    // The button follows the supplier alone: it is enabled here with no quantity typed, and goes
    // off again when the supplier is cleared. Quantities are checked later, by _valider().
    EXPECT_TRUE(t->boutonValider()->isEnabled());
    t->choisirFournisseur(std::nullopt);
    EXPECT_FALSE(t->boutonValider()->isEnabled());
    t->choisirFournisseur(sobebra);
    t->_valider();  // the one line is at 0
    ASSERT_TRUE(BarreMessage::courante(&fenetre));
    EXPECT_EQ(BarreMessage::courante(&fenetre)->texte(), "Veuillez saisir au moins un produit avec une quantité");

    t->listeProduit(0)->setCurrentIndex(t->listeProduit(0)->findData(flag));
    t->champQuantite(0)->setText(QStringLiteral("2,5"));
    t->_ajouterLigne();
    // The product of this second line is not chosen: the test expects the row to come with the
    // 24-unit one selected, as the saved lines below show.
    t->champQuantite(1)->setText(QStringLiteral("6"));
    t->champNotes()->setText(QStringLiteral("  avant vendredi "));
    t->_valider();
    // The save is still running when _valider() returns. The tables are read only once the print
    // offer has appeared, which marks its success.
    EXPECT_TRUE(t->enregistrement());
    DialogueSuperpose* offre = dialogueNomme("offreImpressionBC");
    ASSERT_TRUE(offre);
    const qint64 id = valeur("SELECT MAX(id) FROM approvisionnements").toLongLong();
    EXPECT_TRUE(offre->findChild<QLabel*>(QStringLiteral("texteChoix")));
    // The notes are stored trimmed, and the order waits for its reception.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', statut, notes, fournisseur_id) FROM approvisionnements WHERE id = :id",
                     {{"id", id}}),
              QStringLiteral("en_attente|avant vendredi|%1").arg(sobebra));
    // Lines are joined in insertion order. The comma of "2,5" is stored as 2.500, and prices are
    // 0.00 because this entry asks for none.
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(CONCAT(boisson_id, ':', quantite, ':', prix_unitaire) ORDER BY id) "
                     "FROM lignes_approvisionnement WHERE appro_id = :id",
                     {{"id", id}}),
              QStringLiteral("%1:2.500:0.00,%2:6.000:0.00").arg(flag).arg(castel));
    EXPECT_FALSE(t->enregistrement());
    EXPECT_FALSE(t->boutonValider()->isEnabled());  // reset: no supplier
    EXPECT_TRUE(t->champNotes()->text().isEmpty());
    offre->findChild<QPushButton*>(QStringLiteral("ignorer"))->click();
    EXPECT_TRUE(testsupport::attendre([&] { return !dialogueNomme("offreImpressionBC"); }, 2000));
}

// Each field of the supplier chain says what it counts: crates of so many units at the crate's price
// for a product sold by the crate, and the units the count makes (Castel 24 a crate, Flag 12).
TEST_F(EcransCommandes, LesChampsDisentCeQuIlsComptentEtLesUnitesQuiEnResultent) {
    // The purchase-order entry.
    BonCommandeScreen* e = bonCommande();
    ASSERT_TRUE(e && e->onglet());
    SaisieCommandeTab* t = e->onglet();
    t->listeProduit(0)->setCurrentIndex(t->listeProduit(0)->findData(castel));
    t->champQuantite(0)->setText(QStringLiteral("48"));
    // The captions are found from the row that encloses the field, two levels up. A change in how
    // the row is nested breaks these lookups before it breaks the feature.
    QWidget* rang = t->champQuantite(0)->parentWidget()->parentWidget();
    EXPECT_EQ(rang->findChild<QLabel*>(QStringLiteral("legendeQuantite"))->text(), "Casiers de 24");
    // 48 crates of 24 make 1152 units. Once the row's product changes below, the typed 48 stays
    // and is counted again in crates of 12, giving 576.
    EXPECT_EQ(rang->findChild<QLabel*>(QStringLiteral("unitesLigne"))->text(), "48 casiers = 1152 unités");
    t->listeProduit(0)->setCurrentIndex(t->listeProduit(0)->findData(flag));
    EXPECT_EQ(rang->findChild<QLabel*>(QStringLiteral("legendeQuantite"))->text(), "Casiers de 12");
    EXPECT_EQ(rang->findChild<QLabel*>(QStringLiteral("unitesLigne"))->text(), "48 casiers = 576 unités");

    // The reception of a pending order: 10 Castel ordered, whole numbers without decimals.
    const qint64 id = commandeEnAttente();
    // The reception opens over a host widget inside the window. Being local, the host is destroyed
    // at the end of the test, before the fixture's window, and leaves its parent's list on its
    // own.
    QWidget ecran(&fenetre);
    ecran.resize(fenetre.size());
    ecran.show();
    FormReception* f = ouvrirReceptionCommande(&ecran, db(), session, horloge, lireCommande(id), [] {});
    ASSERT_TRUE(f);
    const StockAppro a = f->etat().appro();
    const qint64 lc = a.lignes[0].id, lf = a.lignes[1].id;
    // A missing label gives a visible "<absent>" in the failure message instead of a crash on a
    // null pointer.
    const auto texte = [f](const QString& nom) {
        auto* l = f->findChild<QLabel*>(nom);
        return l ? l->text() : QStringLiteral("<absent>");
    };
    EXPECT_EQ(texte(QStringLiteral("commande_%1").arg(lc)), "Cmd : 10 casiers = 240 unités");
    EXPECT_EQ(texte(QStringLiteral("unites_%1").arg(lc)), "Reçu : 10 casiers = 240 unités");
    // Half crates are allowed: 3.5 crates of 12 make 42 units, and the decimal comma is kept in
    // the text.
    f->champQuantite(lf)->setText(QStringLiteral("3,5"));
    EXPECT_EQ(texte(QStringLiteral("unites_%1").arg(lf)), "Reçu : 3,5 casiers = 42 unités");
    QStringList legendes;
    for (QLabel* l : f->champQuantite(lc)->parentWidget()->findChildren<QLabel*>()) legendes << l->text();
    for (QLabel* l : f->champPrix(lc)->parentWidget()->findChildren<QLabel*>()) legendes << l->text();
    // Comparing the whole list also proves that the two blocks hold no other caption: the
    // quantity's comes first, then the price's.
    EXPECT_EQ(legendes, (QStringList{"Reçu (casiers de 24) *", "Prix casier"}));
    if (testsupport::capturesDemandees()) testsupport::capturer(fenetre, QStringLiteral("reception_casiers"));
    f->fermer(0);

    // The direct order: the quick entry and the basket line.
    CommandeDirecteScreen* d = commandeDirecte();
    // Opening this screen replaces the dashboard, so e and t from the first part are dead from
    // here on.
    ASSERT_TRUE(d && d->onglet());
    CommandeDirecteTab* c = d->onglet();
    StockProduit pc;
    // The product is looked up by id, so the test does not depend on the order in which the list
    // is loaded.
    for (const StockProduit& p : c->etat().produits())
        if (p.id == castel) pc = p;
    c->_selectionnerProduit(pc);
    c->champQuantiteRapide()->setText(QStringLiteral("2"));
    EXPECT_EQ(c->champQuantiteRapide()->placeholderText(), "Casiers de 24");
    EXPECT_EQ(c->champPrixRapide()->placeholderText(), "Prix casier");
    EXPECT_EQ(c->unitesRapides()->text(), "2 casiers = 48 unités");
    c->champPrixRapide()->setText(QStringLiteral("9000"));
    c->_ajouterLigne();
    ASSERT_TRUE(c->unitesLigne(castel));
    EXPECT_EQ(c->unitesLigne(castel)->text(), "Prix casier · 2 casiers = 48 unités");
}

TEST_F(EcransCommandes, LOffreDImpressionOuvreLApercuDuBon) {
    BonCommandeScreen* e = bonCommande();
    ASSERT_TRUE(e && e->onglet());
    e->onglet()->choisirFournisseur(sobebra);
    e->onglet()->champQuantite(0)->setText(QStringLiteral("3"));
    e->onglet()->_valider();
    DialogueSuperpose* offre = dialogueNomme("offreImpressionBC");
    ASSERT_TRUE(offre);
    offre->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    ApercuPdf* a = nullptr;
    // The preview is created and filled in the background. The assignment inside the condition
    // keeps the pointer once it is found, and the wait goes on until the document is ready.
    ASSERT_TRUE(testsupport::attendre([&] { return (a = fenetre.findChild<ApercuPdf*>()) && a->estPret(); }, 15000));
    // Every PDF begins with this signature, so the check proves that a document was produced
    // without depending on its contents.
    EXPECT_TRUE(a->octets().startsWith("%PDF"));
    a->fermer();
}

TEST_F(EcransCommandes, EmballagesDeReceptionCeuxDeLaCommandeDAbord) {
    const qint64 id = commandeEnAttente();
    const qint64 autre = qint64(sql("INSERT INTO emballages (nom, valeur) VALUES ('Bac Coca', 800)").dernierId);
    const qint64 vide = qint64(sql("INSERT INTO emballages (nom, valeur) VALUES ('Aaa vide', 800)").dernierId);
    const qint64 palette =
        qint64(sql("INSERT INTO emballages (nom, type, valeur) VALUES ('Palette', 'palette', 0)").dernierId);
    // One extra packaging has stock and must be listed. The two others must not, each for its own
    // reason: one has an empty stock, though its name would put it first, and the pallet has stock
    // but is of the wrong type.
    sql("INSERT INTO stock_emballages (emballage_id, qte_magasin) VALUES (:a, 7), (:v, 0), (:p, 3)",
        {{"a", autre}, {"v", vide}, {"p", palette}});
    QList<qint64> lignes;
    for (const StockApproLigne& l : lireCommande(id).lignes) lignes.append(l.id);
    FournisseurService s(db(), session, horloge);
    // Flag's crate first by name, then Castel's, then the others; empty stock and pallets never.
    const QList<EmballageReception> r = s.getEmballagesReception(lignes.mid(1));
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].id, casier12);
    EXPECT_TRUE(r[0].dansCommande);
    EXPECT_EQ(r[1].nom, "Bac Coca");
    EXPECT_FALSE(r[1].dansCommande);
    EXPECT_EQ(r[2].id, casier);
    EXPECT_FALSE(r[2].dansCommande);
    EXPECT_EQ(r[2].qteMagasin, Quantite::entiere(12));
    const QList<EmballageReception> deux = s.getEmballagesReception(lignes);
    ASSERT_EQ(deux.size(), 3);
    EXPECT_EQ(deux[0].id, casier12);
    // With both lines passed, the crate of 24 moves up to second place, before the "Bac" that
    // preceded it.
    EXPECT_EQ(deux[1].id, casier);
    EXPECT_TRUE(deux[1].dansCommande);
    // Without any order line the call still answers, and no packaging is marked as belonging to
    // the order.
    for (const EmballageReception& e : s.getEmballagesReception({})) EXPECT_FALSE(e.dansCommande);
}

TEST_F(EcransCommandes, BonDeCommandeSansDroitNEnregistreRien) {
    session.connecterComme(QStringLiteral("caissier"), {2, 208});
    BonCommandeScreen* e = bonCommande();
    ASSERT_TRUE(e && e->onglet());
    // The screen was opened with the right, which is gone by the time of the save. This proves
    // that the write checks the session itself and does not rely on the screen having been
    // reachable.
    session.connecterComme(QStringLiteral("caissier"), {2});  // the right withdrawn meanwhile
    e->onglet()->choisirFournisseur(sobebra);
    e->onglet()->champQuantite(0)->setText(QStringLiteral("3"));
    e->onglet()->_valider();
    // enregistrement() falls back to false on failure as well as on success, so it tells when to
    // look and not what happened. The message and the empty table tell the rest.
    ASSERT_TRUE(testsupport::attendre([&] { return !e->onglet()->enregistrement(); }, 10000));
    ASSERT_TRUE(BarreMessage::courante(&fenetre));
    EXPECT_TRUE(BarreMessage::courante(&fenetre)->texte().startsWith(QStringLiteral("Erreur : ")));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM approvisionnements"), "0");
    EXPECT_EQ(e->onglet()->champQuantite(0)->text(), "3");  // the entry stays
}

TEST_F(EcransCommandes, CommandeDirectePayeeEnPartieAvecCasiersRendusAuMagasin) {
    // The destination list exists only when the shop has its warehouse enabled, so this must come
    // before the screen is opened.
    sql("UPDATE boutiques SET magasin_actif = 1");
    CommandeDirecteScreen* e = commandeDirecte();
    ASSERT_TRUE(e && e->onglet());
    CommandeDirecteTab* t = e->onglet();
    ASSERT_TRUE(t->listeDestination());
    t->choisirFournisseur(sobebra);
    // The load order is not assumed: with two products seeded, if the first is not the wanted one,
    // it is the second.
    const StockProduit pc = t->etat().produits()[t->etat().produits()[0].id == castel ? 0 : 1];
    t->_selectionnerProduit(pc);
    t->champQuantiteRapide()->setText(QStringLiteral("10"));
    t->champPrixRapide()->setText(QStringLiteral("9000"));
    t->_ajouterLigne();
    ASSERT_TRUE(t->champRendu(casier));
    t->champRendu(casier)->setText(QStringLiteral("4"));
    // Ten crates come in with the goods and four go back, so six more are held from this supplier.
    EXPECT_EQ(t->netEmballage(casier)->text(), "6");
    t->champMontantPaye()->setText(QStringLiteral("50000"));
    EXPECT_EQ(simple(t->libelleTotal()->text()), "90 000 FCFA");
    t->choisirDestination(QStringLiteral("magasin"));
    t->choisirDate(QDate(2025, 3, 5));
    // The count is taken before the save, because a successful save reloads the screen. Waiting
    // for exactly one more load proves the success and makes sure that the tables are final.
    const int n = e->chargementsTermines();
    t->_valider();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == n + 1; }, 10000));
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', statut, montant_total, date_livraison) FROM approvisionnements"),
              "recu|90000.00|2025-03-05 14:07:09");
    // The goods went to the chosen destination: 10 crates of 24 add 240 units to the warehouse,
    // and the shop keeps its 10.
    EXPECT_EQ(valeur("SELECT CONCAT(stock_actuel, '/', stock_magasin) FROM tarifs WHERE id = :id", {{"id", castel}}),
              "10.000/240.000");
    // 90 000 ordered less 50 000 paid leaves 40 000 owed.
    EXPECT_EQ(valeur("SELECT solde_credit FROM fournisseurs WHERE id = :id", {{"id", sobebra}}), "40000.00");
    // The full amount is booked as a debt and the payment as a second entry, so the history shows
    // both movements and not just the difference.
    EXPECT_EQ(valeur("SELECT GROUP_CONCAT(CONCAT(type, ':', montant, ':', motif) ORDER BY id) "
                     "FROM fournisseur_transactions"),
              "debit:90000.00:Commande directe (marchandise reçue),"
              "paiement:50000.00:Paiement commande directe (crédit)");
    EXPECT_EQ(valeur("SELECT CONCAT(qte_envoyees, '/', qte_retournees) FROM fournisseur_emballages "
                     "WHERE emballage_id = :e",
                     {{"e", casier}}),
              "10/4");
    // Only the 4 crates handed back leave the 12 in the warehouse. The 10 received are counted in
    // the supplier's account above and are not added here.
    EXPECT_EQ(valeur("SELECT qte_magasin FROM stock_emballages WHERE emballage_id = :e", {{"e", casier}}), "8.000");
    EXPECT_TRUE(e->onglet()->etat().lignes().isEmpty());  // a fresh tab after the reload
}

// Bought at 400 the unit in crates of 24: the direct order's price field counts crates and offers the
// crate's price, and a reception line ordered without a price offers the same; saved at what they offer,
// the product's cost stays 400 the unit, and the supplier owes the crates' worth.
TEST_F(EcransCommandes, AuPrixOffertLeCoutDuProduitNeChangePas) {
    CommandeDirecteScreen* e = commandeDirecte();
    ASSERT_TRUE(e && e->onglet());
    CommandeDirecteTab* t = e->onglet();
    t->choisirFournisseur(sobebra);
    StockProduit pc;
    for (const StockProduit& p : t->etat().produits())
        if (p.id == castel) pc = p;
    t->_selectionnerProduit(pc);
    EXPECT_EQ(t->champPrixRapide()->placeholderText(), "Prix casier");
    // 400 the unit for a crate of 24 makes 9 600. The field is left as offered, since the point is
    // to save that very price.
    EXPECT_EQ(simple(t->champPrixRapide()->text()), "9 600");
    t->champQuantiteRapide()->setText(QStringLiteral("2"));
    t->_ajouterLigne();
    t->champMontantPaye()->setText(QStringLiteral("0"));
    const int n = e->chargementsTermines();
    t->_valider();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == n + 1; }, 10000));
    // Two crates at 9 600 make 19 200. The cost must then be divided back by 24; storing the
    // crate's price as the unit cost would give 9600.00 on the next check.
    EXPECT_EQ(valeur("SELECT montant_total FROM approvisionnements"), "19200.00");
    EXPECT_EQ(valeur("SELECT prix_achat FROM tarifs WHERE id = :id", {{"id", castel}}), "400.00");
    EXPECT_EQ(valeur("SELECT solde_credit FROM fournisseurs WHERE id = :id", {{"id", sobebra}}), "19200.00");

    // The reception: the Flag line was ordered without a price.
    const qint64 id = commandeEnAttente();
    QWidget ecran(&fenetre);
    ecran.resize(fenetre.size());
    ecran.show();
    int apres = 0;
    FormReception* f = ouvrirReceptionCommande(&ecran, db(), session, horloge, lireCommande(id), [&apres] { ++apres; });
    ASSERT_TRUE(f);
    // The crates to hand back are loaded after the form opens, and the form is submitted only once
    // they are there.
    ASSERT_TRUE(testsupport::attendre([&] { return !f->chargementEmballages(); }, 10000));
    const qint64 lf = f->etat().appro().lignes[1].id;
    EXPECT_EQ(simple(f->champPrix(lf)->text()), "4 800");
    f->_submit();
    ASSERT_TRUE(testsupport::attendre([&] { return apres == 1; }, 10000));
    EXPECT_EQ(valeur("SELECT prix_achat FROM tarifs WHERE id = :id", {{"id", flag}}), "400.00");
    // The two tables use different scales: the order line keeps the price of the crate, 4800.00,
    // while the product keeps 4800 / 12 = 400.00.
    EXPECT_EQ(valeur("SELECT prix_unitaire FROM lignes_approvisionnement WHERE id = :id", {{"id", lf}}), "4800.00");
}

TEST_F(EcransCommandes, CommandeDirectePayeeAuDelaDuTotalEstRefusee) {
    CommandeDirecteScreen* e = commandeDirecte();
    ASSERT_TRUE(e && e->onglet());
    CommandeDirecteTab* t = e->onglet();
    EXPECT_FALSE(t->listeDestination());  // no warehouse
    t->choisirFournisseur(sobebra);
    t->_selectionnerProduit(t->etat().produits()[0]);
    // The quantity is left as the screen proposes it, and the payment of 1500 is meant to exceed
    // the resulting total.
    t->champPrixRapide()->setText(QStringLiteral("1000"));
    t->_ajouterLigne();
    t->champMontantPaye()->setText(QStringLiteral("1500"));
    t->_valider();
    ASSERT_TRUE(testsupport::attendre([&] { return !t->enregistrement(); }, 10000));
    ASSERT_TRUE(BarreMessage::courante(&fenetre));
    // The user gets a general message, whatever the cause; the refusal itself is proved by the
    // empty table and the kept line.
    EXPECT_EQ(BarreMessage::courante(&fenetre)->texte(), "Erreur lors de l'enregistrement");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM approvisionnements"), "0");
    EXPECT_EQ(t->etat().lignes().size(), 1);  // kept for another try
}

TEST_F(EcransCommandes, ReceptionPrerempliRendusBornesEtMoment) {
    const qint64 id = commandeEnAttente();
    QWidget ecran(&fenetre);
    ecran.resize(fenetre.size());
    ecran.show();
    int apres = 0;
    // The callback counts its calls, so the test can both wait for the end of the reception and
    // notice a second call.
    FormReception* f = ouvrirReceptionCommande(&ecran, db(), session, horloge, lireCommande(id), [&apres] { ++apres; });
    ASSERT_TRUE(f);
    ASSERT_TRUE(testsupport::attendre([&] { return !f->chargementEmballages(); }, 10000));
    const StockAppro a = f->etat().appro();
    const qint64 lc = a.lignes[0].id, lf = a.lignes[1].id;
    EXPECT_EQ(f->champQuantite(lc)->text(), "10");
    EXPECT_EQ(simple(f->champPrix(lc)->text()), "9 000");
    // Ordered without a price: the product's cost, 400 the unit, for a crate of 12.
    EXPECT_EQ(simple(f->champPrix(lf)->text()), "4 800");
    // 10 crates at 9 000 and 4 at 4 800 make 90 000 + 19 200. The offered price counts in the
    // total before anything is typed.
    EXPECT_EQ(simple(f->libelleTotal()->text()), "Total facturé : 109 200 FCFA");
    // Both crates come with the order's products; a third, not in the warehouse, never shows.
    sql("INSERT INTO emballages (nom, valeur) VALUES ('Casier vide', 500)");
    ASSERT_TRUE(f->champRendu(casier) && f->champRendu(casier12));
    // Thirty is more than the 12 crates in the warehouse. The remainder stops at 0 instead of
    // showing -18, and the stock read after the reception is 0.000 as well.
    f->champRendu(casier)->setText(QStringLiteral("30"));
    EXPECT_EQ(f->libelleRestera(casier)->text(), "0");
    f->champQuantite(lf)->setText(QStringLiteral("3,5"));
    f->champPrix(lf)->setText(QStringLiteral("6000"));
    // The received quantity and price replace the ordered ones: 90 000 + 3.5 x 6 000 = 111 000.
    // The supplier's debt takes this same figure at the end.
    EXPECT_EQ(simple(f->libelleTotal()->text()), "Total facturé : 111 000 FCFA");
    f->choisirJour(QDate(2025, 3, 5));
    f->_submit();
    ASSERT_TRUE(testsupport::attendre([&] { return apres == 1; }, 10000));
    EXPECT_TRUE(testsupport::attendre([&] { return !ecran.findChild<FormReception*>() || f == nullptr; }, 2000));
    EXPECT_EQ(
        valeur("SELECT CONCAT_WS('|', statut, date_livraison) FROM approvisionnements WHERE id = :id", {{"id", id}}),
        "recu|2025-03-05 14:07:09");
    EXPECT_EQ(valeur("SELECT qte_magasin FROM stock_emballages WHERE emballage_id = :e", {{"e", casier}}), "0.000");
    EXPECT_EQ(valeur("SELECT solde_credit FROM fournisseurs WHERE id = :id", {{"id", sobebra}}), "111000.00");
}

TEST_F(EcransCommandes, ReceptionRefuseeGardeLeFormulaireEtSonTexte) {
    const qint64 id = commandeEnAttente();
    session.connecterComme(QStringLiteral("caissier"), {2, 203});  // no 209
    QWidget ecran(&fenetre);
    ecran.resize(fenetre.size());
    ecran.show();
    int apres = 0;
    // A QPointer becomes null if the form is deleted, which is what makes the later check that it
    // is still open meaningful. A raw pointer would stay non-null.
    QPointer<FormReception> f =
        ouvrirReceptionCommande(&ecran, db(), session, horloge, lireCommande(id), [&apres] { ++apres; });
    ASSERT_TRUE(testsupport::attendre([&] { return !f->chargementEmballages(); }, 10000));
    // A negative quantity is stopped by the form itself, with its own warning and no save started,
    // as enCours() shows. The second attempt is valid and gets as far as the rights check.
    f->champQuantite(f->etat().appro().lignes[0].id)->setText(QStringLiteral("-1"));
    f->_submit();
    DialogueSuperpose* w = dialogueNomme("avertissement");
    ASSERT_TRUE(w);
    EXPECT_TRUE(
        w->findChild<QLabel*>(QStringLiteral("messageAvertissement"))->text().contains(QStringLiteral("négative")));
    // The first warning has to be closed before the second attempt, as both carry the same object
    // name and the search below could return the old one.
    w->fermer(0);
    EXPECT_FALSE(f->enCours());
    f->champQuantite(f->etat().appro().lignes[0].id)->setText(QStringLiteral("10"));
    f->_submit();
    ASSERT_TRUE(testsupport::attendre([&] { return !f->enCours(); }, 10000));
    w = dialogueNomme("avertissement");
    ASSERT_TRUE(w);
    // A missing right is reported with the same text as a failed connection.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("messageAvertissement"))->text(),
              "Erreur lors de la réception. Vérifiez la connexion MySQL.");
    EXPECT_TRUE(f);  // still open with its entries
    EXPECT_EQ(f->champQuantite(f->etat().appro().lignes[0].id)->text(), "10");
    EXPECT_EQ(apres, 0);
    EXPECT_EQ(valeur("SELECT statut FROM approvisionnements WHERE id = :id", {{"id", id}}), "en_attente");
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", castel}}), "10.000");
}

TEST_F(EcransCommandes, ModificationGardeLaLigneDUnProduitDesactiveEtLaQuantiteRecue) {
    // A direct order of 2 Castel and 3 Flag, received; Flag then taken off the catalogue.
    StockService stock(db(), &session);
    // Recorded through the service, without a screen: 2 x 9 000 + 3 x 5 000 = 33 000 on credit.
    // Stocks rise to 10 + 48 = 58 units for the first product and to 36 for the second.
    const qint64 id = stock.enregistrerCommandeDirecte(
        QStringLiteral("2025-03-01 10:00:00"), {}, sobebra,
        {{castel, Quantite::entiere(2), Montant::unites(9000)}, {flag, Quantite::entiere(3), Montant::unites(5000)}},
        QStringLiteral("credit"), Montant(), false);
    ASSERT_GT(id, 0);
    sql("UPDATE tarifs SET actif = 0 WHERE id = :id", {{"id", flag}});
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", flag}}), "36.000");
    QWidget ecran(&fenetre);
    ecran.resize(fenetre.size());
    ecran.show();
    int apres = 0;
    // The product list is read after the deactivation, so the dialog must take the second line
    // from the order and not from the catalogue.
    QPointer<DialogModificationCommande> d = ouvrirModificationCommande(
        &ecran, db(), session, horloge, lireCommande(id), {}, produitsActifs(), [&apres] { ++apres; });
    ASSERT_TRUE(d);
    CommandeDirecteTab* t = d->onglet();
    ASSERT_EQ(t->etat().lignes().size(), 2);
    EXPECT_TRUE(t->champMontantPaye()->isReadOnly());
    EXPECT_FALSE(t->champRendu(casier));  // no crates in edit mode
    t->champQuantite(castel)->setText(QStringLiteral("4"));
    t->_valider();
    ASSERT_TRUE(testsupport::attendre([&] { return apres == 1; }, 10000));
    EXPECT_TRUE(testsupport::attendre([&] { return d.isNull(); }, 2000));
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", flag}}), "36.000");
    // The edit replaces the received quantity instead of adding to it: 10 + 4 x 24 = 106 units,
    // where adding four crates to the 58 would give 154.
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", castel}}), "106.000");
    // 4 x 9 000 + 3 x 5 000 = 51 000. The untouched line must stay in the total, and the debt
    // moves from 33 000 to the same amount.
    EXPECT_EQ(valeur("SELECT montant_total FROM approvisionnements WHERE id = :id", {{"id", id}}), "51000.00");
    EXPECT_EQ(valeur("SELECT solde_credit FROM fournisseurs WHERE id = :id", {{"id", sobebra}}), "51000.00");
}

TEST_F(EcransCommandes, ModificationSansDroitRefuseeEtAvertie) {
    StockService stock(db(), &session);
    const qint64 id = stock.enregistrerCommandeDirecte(QStringLiteral("2025-03-01 10:00:00"), {}, sobebra,
                                                       {{castel, Quantite::entiere(2), Montant::unites(9000)}},
                                                       QStringLiteral("credit"), Montant(), false);
    ASSERT_GT(id, 0);
    // The order was recorded as admin; the right is taken away before the edit dialog opens, so
    // the refusal concerns the edit alone.
    session.connecterComme(QStringLiteral("caissier"), {2, 203});  // no 214
    QWidget ecran(&fenetre);
    ecran.resize(fenetre.size());
    ecran.show();
    int apres = 0;
    QPointer<DialogModificationCommande> d = ouvrirModificationCommande(
        &ecran, db(), session, horloge, lireCommande(id), {}, produitsActifs(), [&apres] { ++apres; });
    d->onglet()->plus(0);
    d->onglet()->_valider();
    DialogueSuperpose* w = dialogueNomme("avertissement");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("messageAvertissement"))->text(), "Erreur lors de la modification.");
    EXPECT_TRUE(d);
    EXPECT_EQ(apres, 0);
    // 10 units at the start and 2 x 24 received make 58, the stock as it stood before the refused
    // edit.
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE id = :id", {{"id", castel}}), "58.000");
}

using testsupport::CasRendu;

// Adds the theme and size of each case to the fixture above, with its seeded data and its helpers.
class RenduCommandes : public testsupport::RenduDe<EcransCommandes> {};

TEST_P(RenduCommandes, EcransEtFormulaires) {
    const QString n = cas().suffixe();
    BonCommandeScreen* b = bonCommande(cas().taille);
    ASSERT_TRUE(b && b->onglet());
    b->onglet()->choisirFournisseur(sobebra);
    b->onglet()->champQuantite(0)->setText(QStringLiteral("5"));
    b->onglet()->_ajouterLigne();
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, "bon_commande_" + n);

    // The dashboard is rebuilt here, which ends the life of b; its capture had to be taken before.
    CommandeDirecteScreen* c = commandeDirecte(cas().taille);
    ASSERT_TRUE(c && c->onglet());
    CommandeDirecteTab* t = c->onglet();
    t->choisirFournisseur(sobebra);
    t->choisirModePaiement(QStringLiteral("credit"));
    t->_selectionnerProduit(t->etat().produits()[0]);
    t->champPrixRapide()->setText(QStringLiteral("9000"));
    t->champQuantiteRapide()->setText(QStringLiteral("10"));
    t->_ajouterLigne();
    // The second product is selected but not added, so the capture shows the quick entry in use
    // above a basket that already has a line.
    t->_selectionnerProduit(t->etat().produits()[1]);
    t->champMontantPaye()->setText(QStringLiteral("20000"));
    testsupport::attendreRepos();
    for (const char* barre : {"enteteCommande", "saisieRapide"}) {
        // Names the bar in a failure message, since both go through the same check.
        SCOPED_TRACE(barre);
        testsupport::piecesEntieres(t->findChild<QWidget*>(QLatin1String(barre)));
    }
    testsupport::capturer(fenetre, "commande_directe_" + n);

    FormReception* f = ouvrirReceptionCommande(c, db(), session, horloge, lireCommande(commandeEnAttente()), {});
    ASSERT_TRUE(testsupport::attendre([&] { return !f->chargementEmballages(); }, 10000));
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, "reception_" + n);
    // Closed before the edit dialog opens over the same screen, so that each capture shows one
    // form at a time.
    f->fermer(0);

    StockService stock(db(), &session);
    const qint64 id = stock.enregistrerCommandeDirecte(QStringLiteral("2025-03-01 10:00:00"), {}, sobebra,
                                                       {{castel, Quantite::entiere(2), Montant::unites(9000)}},
                                                       QStringLiteral("credit"), Montant::unites(5000), false);
    ASSERT_GT(id, 0);
    // This time the supplier list is passed in full, where the edit tests give an empty one, so
    // that the capture shows the dialog as filled in.
    auto* d = ouvrirModificationCommande(c, db(), session, horloge, lireCommande(id),
                                         FournisseurService(db(), session, horloge).getData().fournisseurs,
                                         produitsActifs(), {});
    ASSERT_TRUE(d);
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, "modification_commande_" + n);
    d->fermer(0);
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduCommandes,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(600, 768)})),
                         testsupport::nomCasRendu);

// The frame that holds a basket line's field: the wide row or the narrow card.
QString formeLigne(QWidget* champ) {
    // Climbs from the field to the nearest enclosing frame with one of the two names. The text
    // returned when there is none makes the failed comparison readable.
    for (QWidget* w = champ; w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("lignePanier") || w->objectName() == QLatin1String("carteLignePanier"))
            return w->objectName();
    return QStringLiteral("<aucune>");
}

class RenduCommandeDirecte : public testsupport::RenduDe<EcransCommandes> {};

// The direct order at its own width: below 700 pixels the products and the basket stand on two tabs,
// the basket's lines as cards, the footer under both; from 700 the wide page, whose basket keeps its
// cards while it is too narrow for the columns (at 700 it is). Neither scrolls the basket sideways nor
// hides the total or "Enregistrer", and crossing the boundary keeps what was typed.
TEST_P(RenduCommandeDirecte, BasculeSousSeptCentsPixels) {
    // Built directly, outside the dashboard, so that the width given is the width of the order
    // page itself, with no menu taking its share.
    CommandeDirecteScreen e(&db(), &session, horloge);
    e.resize(cas().taille);
    e.show();
    ASSERT_TRUE(testsupport::attendre([&] { return e.chargementsTermines() >= 1; }, 10000));
    CommandeDirecteTab* t = e.onglet();
    t->choisirFournisseur(sobebra);
    t->choisirModePaiement(QStringLiteral("credit"));
    for (const StockProduit& p : t->etat().produits()) {
        t->_selectionnerProduit(p);
        t->champQuantiteRapide()->setText(QStringLiteral("10"));
        t->champPrixRapide()->setText(QStringLiteral("125000"));
        t->_ajouterLigne();
    }
    t->champMontantPaye()->setText(QStringLiteral("250000"));
    // Changed in the basket and not in the quick entry, so that an edited line also has to survive
    // the change of layout. The total becomes 10 x 125 000 + 10 x 99 000 = 2 240 000, and 1 990
    // 000 remains after the 250 000 paid.
    t->champPrix(flag)->setText(QStringLiteral("99000"));
    // The second width lies just across the boundary: cases at 600 and 699 go on to 700, those at
    // 700 and 1366 go down to 699. Both directions are thus crossed with the entries in place.
    const int autre = cas().taille.width() < CommandeDirecteTab::kLargeurEtroite ? 700 : 699;
    for (const int largeur : {cas().taille.width(), autre}) {
        SCOPED_TRACE(largeur);
        e.resize(largeur, cas().taille.height());
        // The layout is rebuilt through events, so the widths and positions mean nothing until
        // they have been processed.
        testsupport::attendreRepos();
        ASSERT_EQ(t->width(), largeur);
        const bool etroit = largeur < 700;
        EXPECT_EQ(t->etroit(), etroit);
        EXPECT_EQ(t->ongletsEtroits()->isVisibleTo(t), etroit);
        // The basket is on the second tab; it must be in front for the visibility checks below to
        // hold.
        if (etroit) t->ongletsEtroits()->setCurrentIndex(1);
        testsupport::attendreRepos();
        for (qint64 id : {castel, flag}) {
            ASSERT_TRUE(t->champQuantite(id) && t->champPrix(id));
            // The limit is inclusive, unlike that of the tabs: at 700 the page is already the wide
            // one but its lines are still cards.
            EXPECT_EQ(formeLigne(t->champQuantite(id)), largeur <= 700 ? "carteLignePanier" : "lignePanier");
            EXPECT_EQ(t->champQuantite(id)->text(), "10");
        }
        EXPECT_EQ(simple(t->champPrix(flag)->text()), "99 000");
        // Narrow, the crates stand over the basket and the header keeps one row.
        ASSERT_TRUE(t->champRendu(casier));
        // The crates block moves between the basket's tab and the wide page, and must be the same
        // field inside or outside that tab.
        EXPECT_EQ(t->ongletsEtroits()->widget(1)->isAncestorOf(t->champRendu(casier)), etroit);
        EXPECT_TRUE(t->champRendu(casier)->isVisible());
        EXPECT_EQ(t->netEmballage(casier)->text(), "10");
        EXPECT_EQ(simple(t->libelleTotal()->text()), "2 240 000 FCFA");
        EXPECT_EQ(simple(t->libelleReste()->text()), "1 990 000 FCFA");
        // Finds the nearest scroll area around the basket, climbing from one of its fields.
        QScrollArea* zone = nullptr;
        for (QWidget* w = t->champQuantite(castel); w && !zone; w = w->parentWidget())
            zone = qobject_cast<QScrollArea*>(w);
        ASSERT_TRUE(zone && zone->isVisible());
        EXPECT_FALSE(zone->horizontalScrollBar()->isVisible());
        for (QWidget* w : std::initializer_list<QWidget*>{t->boutonEnregistrer(), t->libelleTotal(), t->libelleReste(),
                                                          t->champQuantite(flag)}) {
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
            testsupport::dansLaFenetre(e, w);
        }
        testsupport::piecesEntieres(t->piedCommande());
        // Captured at the case's own width only, because the second pass would show a width that
        // does not match the case.
        if (largeur == cas().taille.width()) capturer(e, QStringLiteral("commande_directe_panier"));
        // Goes back to the products tab, so the switch to the wide page starts with the basket
        // hidden.
        if (etroit) t->ongletsEtroits()->setCurrentIndex(0);
    }
}

// 699 and 700 sit on both sides of the boundary, where a change of comparison would show; 600 and
// 1366 cover a clearly narrow and a clearly wide page.
INSTANTIATE_TEST_SUITE_P(Largeurs, RenduCommandeDirecte,
                         ::testing::ValuesIn(testsupport::casRendu({QSize(600, 768), QSize(699, 768), QSize(700, 768),
                                                                    QSize(1366, 768)})),
                         testsupport::nomCasRendu);

}  // namespace

// The current stock screen against the server: its load, the deletions with their undo, the manual
// correction reserved to the support role, the defective withdrawal, the product form, the
// categories, the selling flags and the pictures.

#include "catalogue_stock.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "platform/preferences.h"
#include "screens/stock/categories_dialog.h"
#include "screens/stock/form_correction_stock.h"
#include "screens/stock/nouveau_produit_screen.h"
#include "screens/stock/stock_actuel_screen.h"
#include "screens/stock/stock_actuel_tab.h"
#include "services/commun/database_service.h"
#include "services/stock/stock_service.h"
#include "support/attente.h"
#include "support/environnement_test.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ostream>

#include <sys/stat.h>

namespace stockecrantest {
namespace {

// Drives the stock screen through its own methods and buttons against a real test database, then
// checks both what the widgets show and what the rows hold. Loading is asynchronous, so tests wait
// on the screen's count of finished loads. That count is already 1 when the fixture hands the
// screen over, so a test's first action that reloads is awaited as load 2, the next as load 3. The
// undo history belongs to the fixture, not to the screen, and so outlives a screen that is
// destroyed. The two helpers here cover a confirmed deletion and a file for the picture dialog.
class EcranStock : public CatalogueStock {
protected:
    // Deletes through the screen and answers the confirmation.
    void supprimer(StockActuelScreen* e, QList<qint64> ids) {
        // Taken before the deletion, so the wait below asks for exactly one load more, however
        // many the test has already caused.
        const int avant = e->chargementsTermines();
        QList<StockProduit> produits;
        // Products come from the screen's list, in its order. An id the screen has not loaded is
        // dropped without a word, so a row inserted by SQL needs a reload before it can be deleted
        // here.
        for (const StockProduit& p : e->produits())
            if (ids.contains(p.id)) produits << p;
        // One product takes the single path and several take the batch path. Their bands are
        // titled differently: "Produit supprimé" against "5 produits supprimés".
        if (produits.size() == 1)
            e->_supprimerProduit(produits.first());
        else
            e->_supprimerProduitsLot(produits, [](bool) {});
        // The confirmation is already open when the call above returns; nothing is deleted until
        // it is answered.
        confirmer(true);
        // In a helper, a failed ASSERT leaves only the helper: the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(attendreChargements(e, avant + 1));
    }
    // A file the picture dialog answers with.
    static QString fichier(const QString& nom, const QByteArray& octets) {
        const QString chemin = testsupport::dossierTemporaire() + QLatin1Char('/') + nom;
        QFile f(chemin);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // The file is closed when f goes out of scope, so its bytes are on disk before the screen
        // opens it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size());
        return chemin;
    }
};

// A read that fails is never shown as an empty catalogue nor recomputed from default settings: the
// screen keeps what it showed, says so, and reads again when the link returns.
TEST_F(EcranStock, UneLectureEchoueeGardeCeQuiEtaitMontreEtRelitAuRetour) {
    // The threshold is a value of the test's own, so that a fall back to default settings after a
    // failed read would show in seuilDefaut below.
    sql(QStringLiteral("UPDATE boutiques SET seuil_stock_minimum_defaut = 3 WHERE id = 1"));
    creer({.nom = QStringLiteral("Flag 65cl"), .stock = 3});
    creer({.nom = QStringLiteral("Castel 65cl"), .stock = 10});
    StockActuelScreen* e = ouvrirEcran();
    ASSERT_TRUE(e->tab());
    EXPECT_FALSE(e->lectureEchouee());
    EXPECT_FALSE(e->bandeauLecture()->isVisibleTo(e));
    // Losing either table must fail the whole load: without the products there is no list, without
    // the shop record there is no threshold.
    for (const char* table : {"tarifs", "boutiques"}) {
        SCOPED_TRACE(table);
        // Renaming makes the queries on this table fail while the connection itself stays up. Both
        // %1 marks receive the same name.
        sql(QStringLiteral("RENAME TABLE %1 TO %1_cachee").arg(QLatin1String(table)));
        // Read again on each pass because a pass uses two loads: the first waits for loads 2 and
        // 3, the second for 4 and 5.
        const int avant = e->chargementsTermines();
        e->findChild<QToolButton*>(QStringLiteral("actualiserStock"))->click();
        // A load that fails counts as finished too; otherwise this wait would time out.
        ASSERT_TRUE(attendreChargements(e, avant + 1));
        EXPECT_TRUE(e->lectureEchouee());
        EXPECT_TRUE(e->bandeauLecture()->isVisibleTo(e));
        ASSERT_TRUE(e->tab());
        EXPECT_TRUE(e->tab()->isVisibleTo(e));
        EXPECT_EQ(e->tab()->modele()->tous().size(), 2);
        EXPECT_DOUBLE_EQ(e->tab()->donnees().seuilDefaut, 3);
        EXPECT_EQ(e->tab()->modele()->nbAlertes(), 1);
        // The table must be back before the signal below, or the new read would fail like the
        // previous one.
        sql(QStringLiteral("RENAME TABLE %1_cachee TO %1").arg(QLatin1String(table)));
        // The link comes back: the database service says it changed, the screen reads again.
        Q_EMIT db().changed();
        ASSERT_TRUE(attendreChargements(e, avant + 2));
        EXPECT_FALSE(e->lectureEchouee());
        EXPECT_FALSE(e->bandeauLecture()->isVisibleTo(e));
    }
}

TEST_F(EcranStock, UnePremiereLectureEchoueeNeMontrePasZeroProduit) {
    creer({.nom = QStringLiteral("Flag 65cl"), .stock = 3});
    sql(QStringLiteral("RENAME TABLE tarifs TO tarifs_cachee"));
    // The fixture returns once the first load has ended, even in failure, so the table can be put
    // back straight after.
    StockActuelScreen* e = ouvrirEcran();
    sql(QStringLiteral("RENAME TABLE tarifs_cachee TO tarifs"));
    EXPECT_TRUE(e->lectureEchouee());
    EXPECT_TRUE(e->bandeauLecture()->isVisibleTo(e));
    EXPECT_TRUE(e->bandeauLecture()->text().startsWith(QStringLiteral("Le stock n'a pas pu être lu")));
    // Either no tab yet or a hidden one is accepted; what matters is that no empty list is on
    // view.
    EXPECT_TRUE(!e->tab() || !e->tab()->isVisibleTo(e));
    Q_EMIT db().changed();
    // The failed first load was number 1, so the one started by the signal is number 2.
    ASSERT_TRUE(attendreChargements(e, 2));
    ASSERT_TRUE(e->tab());
    EXPECT_TRUE(e->tab()->isVisibleTo(e));
    EXPECT_EQ(e->tab()->modele()->tous().size(), 1);
}

TEST_F(EcranStock, LeChargementPrendLesProduitsEtLesInterrupteurs) {
    configurerBoutique(QStringLiteral("Cave"), true);
    // The alert limit is inclusive: with 3, the product holding 3 is in alert and the one holding
    // 4 is not. A threshold of 4 or more would give two alerts instead of the one expected below.
    sql(QStringLiteral("UPDATE boutiques SET seuil_stock_minimum_defaut = 3, qte_casier_actif = 0 WHERE id = 1"));
    preferences::ecrire(QStringLiteral("tp_etiq_pesee_actif"), true);
    // The preference was written directly, so the printer object is told to drop its configuration
    // before the screen opens and asks for it.
    imprimante.invaliderConfig();
    sql(QStringLiteral("INSERT INTO emballages (nom) VALUES ('Casier 24')"));
    sql(QStringLiteral("INSERT INTO categories (nom) VALUES ('Bières')"));
    creer({.nom = QStringLiteral("Flag 65cl"), .stock = 3});
    creer({.nom = QStringLiteral("Castel 65cl"), .stock = 4});
    // An inactive product: the table holds three rows and the screen must list two.
    sql(QStringLiteral("INSERT INTO tarifs (nom, actif) VALUES ('Ancien', 0)"));
    StockActuelScreen* e = ouvrirEcran();
    ASSERT_TRUE(e->tab());
    const DonneesStockTab& d = e->tab()->donnees();
    EXPECT_EQ(e->tab()->modele()->tous().size(), 2);
    EXPECT_TRUE(d.magasinActif);
    EXPECT_TRUE(d.balanceActive);
    EXPECT_DOUBLE_EQ(d.seuilDefaut, 3);
    EXPECT_FALSE(d.qteCasierActif);
    EXPECT_EQ(d.emballages.size(), 1);
    EXPECT_EQ(d.categories.size(), 1);
    EXPECT_EQ(e->tab()->modele()->nbAlertes(), 1);
    EXPECT_TRUE(e->tab()->bouton(QStringLiteral("transfert"))->isVisible());
    EXPECT_FALSE(e->tab()->vue()->isColumnHidden(int(stockecran::ColonneListe::poids)));
    // Hidden because qte_casier_actif was set to 0 above, while the weight column just before is
    // shown because the scale preference is on.
    EXPECT_TRUE(e->tab()->vue()->isColumnHidden(int(stockecran::ColonneListe::qteCasier)));

    // A silent reload keeps the tab and its filters; the refresh button starts it afresh.
    StockActuelTab* avant = e->tab();
    e->tab()->champRecherche()->setText(QStringLiteral("flag"));
    e->_charger(true);
    ASSERT_TRUE(attendreChargements(e, 2));
    // The same pointer proves that the tab was not rebuilt, and the single row below that the
    // "flag" filter still applies to the two products.
    EXPECT_EQ(e->tab(), avant);
    EXPECT_EQ(e->tab()->modele()->rowCount(), 1);
    e->boutonActualiser()->click();
    // Checked right after the click, before events are processed: the loading state must be set at
    // once, not when the read begins to answer.
    EXPECT_TRUE(e->chargement());
    EXPECT_TRUE(e->indicateurChargement()->isVisible());
    ASSERT_TRUE(attendreChargements(e, 3));
    // The tab is asked for again instead of using the earlier pointer, since a full refresh does
    // not promise the same object.
    EXPECT_EQ(e->tab()->modele()->rowCount(), 2);
    EXPECT_TRUE(e->tab()->champRecherche()->text().isEmpty());
}

TEST_F(EcranStock, SupprimerPuisAnnulerRendLeProduitSousSonId) {
    sql(QStringLiteral("INSERT INTO fournisseurs (nom) VALUES ('Brasseries')"));
    const qint64 f = valeur(QStringLiteral("SELECT id FROM fournisseurs")).toLongLong();
    // Every field has a value different from its default, except the category, so that a column
    // lost between deletion and undo shows up below.
    const qint64 id = creer({.nom = QStringLiteral("Flag 65cl"),
                             .stock = 12.5,
                             .magasin = 48,
                             .minimum = 6,
                             .pa = 450,
                             .pv = 600,
                             .casier = 12,
                             .codeBarre = QStringLiteral("6001"),
                             .image = imageBouteille(Qt::darkGreen),
                             .reserve = 3});
    // These columns are not among the fixture's product fields. They are set before the screen
    // opens, so that its first load already sees them.
    sql(QStringLiteral("UPDATE tarifs SET reference = 'REF-1', origine = 'Brasserie', fournisseur_id = :f, "
                       "vente_a_decouvert = 1, vendu_au_poids = 1, code_balance = '00042' WHERE id = :id"),
        {{"f", f}, {"id", id}});
    StockActuelScreen* e = ouvrirEcran();
    e->_supprimerProduit(e->produits().first());
    ASSERT_TRUE(dialogue());
    // The labels are collected into a list because the test knows their texts, not their places in
    // the dialog.
    const QStringList textes = [&] {
        QStringList t;
        for (QLabel* l : dialogue()->findChildren<QLabel*>()) t << l->text();
        return t;
    }();
    EXPECT_TRUE(textes.contains(QStringLiteral("Supprimer ce produit ?")));
    EXPECT_TRUE(textes.contains(QStringLiteral(
        "Le produit \"Flag 65cl\" sera supprimé du stock.\nVous pourrez annuler cette suppression juste après.")));
    confirmer(true);
    ASSERT_TRUE(attendreChargements(e, 2));
    // The row is really gone from the table, not flagged inactive, so the undo has to insert it
    // again.
    EXPECT_EQ(compter(QStringLiteral("tarifs")), 0);
    EXPECT_TRUE(e->produits().isEmpty());
    ASSERT_TRUE(e->pile()->isVisible());
    EXPECT_EQ(e->pile()->badge(), QStringLiteral("1"));
    EXPECT_EQ(e->pile()->bandes(),
              (QList<QPair<QString, QString>>{{QStringLiteral("Produit supprimé"), QStringLiteral("Flag 65cl")}}));

    // The button of the band is used, as a user would, so the link from the band to its history
    // entry is covered as well.
    e->pile()->findChild<QPushButton*>(QStringLiteral("annulerSuppression"))->click();
    ASSERT_TRUE(attendreChargements(e, 3));
    EXPECT_EQ(barre(), QStringLiteral("Suppression annulée"));
    EXPECT_FALSE(e->pile()->isVisible());
    // A successful undo consumes its entry, so the same deletion cannot be restored twice.
    EXPECT_TRUE(historique.estVide());
    ASSERT_EQ(e->produits().size(), 1);
    // Back under its id with its stocks, prices, crate size, category, reference, supplier, origin and
    // sale-without-stock flag; its picture, set-aside stock, weight flag and scale code are not kept.
    const DbLigne l = sql(QStringLiteral("SELECT * FROM tarifs WHERE id = :id"), {{"id", id}}).lignes.value(0);
    // Values are compared as the server writes them: quantities with three decimals (12.5 gives
    // "12.500"), amounts with two (450 gives "450.00").
    EXPECT_EQ(l.texte("nom"), QStringLiteral("Flag 65cl"));
    EXPECT_EQ(l.texte("stock_actuel"), QStringLiteral("12.500"));
    EXPECT_EQ(l.texte("stock_magasin"), QStringLiteral("48.000"));
    EXPECT_EQ(l.texte("stock_minimum"), QStringLiteral("6.000"));
    EXPECT_EQ(l.texte("prix_achat"), QStringLiteral("450.00"));
    EXPECT_EQ(l.texte("pv_standard"), QStringLiteral("600.00"));
    EXPECT_EQ(l.texte("qte_par_casier"), QStringLiteral("12.000"));
    EXPECT_EQ(l.texte("code_barre"), QStringLiteral("6001"));
    EXPECT_EQ(l.texte("categorie"), QStringLiteral("Bières"));
    EXPECT_EQ(l.texte("reference"), QStringLiteral("REF-1"));
    EXPECT_EQ(l.texte("origine"), QStringLiteral("Brasserie"));
    EXPECT_EQ(l.entier("fournisseur_id"), f);
    EXPECT_EQ(l.texte("vente_a_decouvert"), QStringLiteral("1"));
    EXPECT_EQ(l.texte("actif"), QStringLiteral("1"));
    // A NULL column reads as an empty optional, which is how the absence of the picture and of the
    // scale code is tested.
    EXPECT_FALSE(l.valeur(QStringLiteral("image_data")));
    EXPECT_EQ(l.texte("stock_reserve"), QStringLiteral("0.000"));
    EXPECT_EQ(l.texte("vendu_au_poids"), QStringLiteral("0"));
    EXPECT_FALSE(l.valeur(QStringLiteral("code_balance")));
}

TEST_F(EcranStock, UneSuppressionRefuseeNeLaissePasDeTrace) {
    creer({.nom = QStringLiteral("Flag 65cl"), .stock = 12});
    creer({.nom = QStringLiteral("Castel 65cl"), .stock = 12});
    StockActuelScreen* e = ouvrirEcran();
    e->_supprimerProduit(e->produits().first());
    confirmer(false);
    std::optional<bool> reponse;
    e->_supprimerProduitsLot(e->produits(), [&](bool ok) { reponse = ok; });
    confirmer(false);
    // The batch path must call back with false on a refusal, and not stay silent: an unset
    // optional would fail here.
    EXPECT_EQ(reponse, false);
    // No load is expected, so there is no count to wait for. Letting the background tasks end
    // first makes the check meaningful: a deletion started by mistake would have reached the table
    // by then.
    tache::attendreFin();
    EXPECT_EQ(compter(QStringLiteral("tarifs")), 2);
    EXPECT_FALSE(e->pile()->isVisible());
}

TEST_F(EcranStock, LaPileGardeCinqEntreesEtSesBandesMasquees) {
    // The names are in alphabetical order as well as in creation order, so slices of ids match the
    // names expected in the bands.
    QList<qint64> ids;
    for (const char* nom :
         {"Ananas", "Bissap", "Coca", "Djino", "Evian", "Fanta", "Gazelle", "Heineken", "Ice Tea", "Jus"})
        ids << creer({.nom = QString::fromLatin1(nom), .stock = 10});
    StockActuelScreen* e = ouvrirEcran();
    supprimer(e, ids.mid(0, 5));
    // A band names three products and counts the others: 5 - 3 gives "+2 autres". The next batch
    // of four gives 4 - 3, hence the singular "+1 autre".
    EXPECT_EQ(e->pile()->bandes(),
              (QList<QPair<QString, QString>>{
                  {QStringLiteral("5 produits supprimés"), QStringLiteral("Ananas, Bissap, Coca +2 autres")}}));
    supprimer(e, ids.mid(5, 4));
    // The newest deletion is the first band of the pile.
    EXPECT_EQ(e->pile()->bandes().first().second, QStringLiteral("Fanta, Gazelle, Heineken +1 autre"));
    supprimer(e, {ids.at(9)});
    for (int i = 0; i < 3; ++i) {
        // Inserted straight into the table, so the screen has to reload before the deletion helper
        // can find it.
        const qint64 autre = creer({.nom = QStringLiteral("Lot %1").arg(i), .stock = 1});
        e->_charger(true);
        // The count is read after the load was started. This holds because a load finishes only
        // while events are processed, which happens inside the wait.
        ASSERT_TRUE(attendreChargements(e, e->chargementsTermines() + 1));
        supprimer(e, {autre});
    }
    // Six deletions: the oldest (the five first products) went.
    EXPECT_EQ(historique.taille(), 5);
    EXPECT_EQ(e->pile()->badge(), QStringLiteral("5"));
    // With the oldest entry gone, the batch of four is now the oldest and so the last band.
    EXPECT_EQ(e->pile()->bandes().last().first, QStringLiteral("4 produits supprimés"));

    // Hidden bands stay counted; a new deletion opens the pile without them; the button shows all.
    for (int i = 0; i < 5; ++i) {
        QToolButton* fermer = nullptr;
        // Looked up again on each pass, keeping only a button still visible in the pile: the bands
        // already hidden may keep theirs as children.
        for (auto* x : e->pile()->findChildren<QToolButton*>(QStringLiteral("masquerSuppression")))
            if (x->isVisibleTo(e->pile())) fermer = x;
        ASSERT_TRUE(fermer);
        fermer->click();
    }
    EXPECT_TRUE(e->pile()->bandes().isEmpty());
    EXPECT_EQ(e->pile()->badge(), QStringLiteral("5"));
    const qint64 dernier = creer({.nom = QStringLiteral("Dernier"), .stock = 1});
    e->_charger(true);
    ASSERT_TRUE(attendreChargements(e, e->chargementsTermines() + 1));
    supprimer(e, {dernier});
    // One visible band against five entries: the new deletion pushed out the oldest, and the four
    // others stay hidden until the button below brings them back.
    EXPECT_EQ(e->pile()->bandes().size(), 1);
    e->pile()->boutonRestaurer()->click();  // closes
    EXPECT_FALSE(e->pileOuverte());
    e->pile()->boutonRestaurer()->click();  // opens, every band back
    EXPECT_EQ(e->pile()->bandes().size(), 5);

    // Another screen of the same run: the same count, the pile closed.
    delete e;
    // The new screen finds the entries in the shared history, but which bands were open or hidden
    // belonged to the deleted screen.
    StockActuelScreen* autre = ouvrirEcran();
    EXPECT_TRUE(autre->pile()->isVisible());
    EXPECT_FALSE(autre->pileOuverte());
    EXPECT_EQ(autre->pile()->badge(), QStringLiteral("5"));
    EXPECT_TRUE(autre->pile()->bandes().isEmpty());
}

TEST_F(EcranStock, UnEchecDeRestaurationLaisseLEntree) {
    const qint64 id = creer({.nom = QStringLiteral("Flag 65cl"), .stock = 12});
    StockActuelScreen* e = ouvrirEcran();
    supprimer(e, {id});
    // Another post gave the id to a new product meanwhile.
    sql(QStringLiteral("INSERT INTO tarifs (id, nom) VALUES (:id, 'Nouveau')"), {{"id", id}});
    // The entry wants its old id back, which is now taken, so the insertion must fail rather than
    // overwrite the other post's product.
    e->_restaurerEntree(0);
    // The wait is on the message and not on a load, as a failed restoration gives no reload to
    // count on.
    ASSERT_TRUE(testsupport::attendre([&] { return !barre().isEmpty(); }));
    EXPECT_EQ(barre(), QStringLiteral("Erreur lors de l'annulation"));
    // The entry survives the failure, so the undo is still on offer.
    EXPECT_EQ(historique.taille(), 1);
}

// One row of the role table. The name also becomes the end of the test's name, so it must be
// unique and made of letters, digits and underscores only.
struct CasRole {
    const char* nom;
    QString role;
    bool correction;
    QList<int> permissions{};  // empty: the role's defaults
};
// Googletest finds this by argument lookup, so it has to stay in the namespace of the type.
// Without it, a failure would print the raw bytes of the structure.
void PrintTo(const CasRole& c, std::ostream* os) { *os << c.nom; }

class CorrectionParRole : public EcranStock, public ::testing::WithParamInterface<CasRole> {};

TEST_P(CorrectionParRole, LeSupportEtLeDroitCorrectionsCorrigentLeStock) {
    creer({.nom = QStringLiteral("Flag 65cl"), .stock = 12});
    // Set before the screen opens, so that the screen and the tab's context are built with the
    // rights under test.
    session.connecterComme(GetParam().role, GetParam().permissions);
    StockActuelScreen* e = ouvrirEcran();
    EXPECT_EQ(e->correctionOfferte(), GetParam().correction);
    EXPECT_EQ(e->tab()->contexte().avecCorrection, GetParam().correction);
}

// Role names are matched whatever their case. A list of permissions replaces the role's defaults
// instead of adding to them: the admin given a list without the right loses the correction, the
// cashier given it gains the correction.
INSTANTIATE_TEST_SUITE_P(
    Roles, CorrectionParRole,
    ::testing::Values(CasRole{"super_admin", QStringLiteral("super_admin"), true},
                      CasRole{"capitales", QStringLiteral("SUPER_ADMIN"), true},
                      CasRole{"casse_melangee", QStringLiteral("Super_Admin"), true},
                      // The installed administrator enters the opening stock.
                      CasRole{"admin", QStringLiteral("admin"), true},
                      CasRole{"gerant", QStringLiteral("gerant"), true},
                      CasRole{"admin_sans_le_droit", QStringLiteral("admin"), false, {1001, 1009}},
                      CasRole{"caissier", QStringLiteral("caissier"), false},
                      CasRole{"caissier_avec_le_droit", QStringLiteral("caissier"), true, {1001, 1006}}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST_F(EcranStock, LaCorrectionEcritLaColonneEtLeJournal) {
    configurerBoutique(QStringLiteral("Cave"), true);
    const qint64 id = creer({.nom = QStringLiteral("Castel 65cl"), .stock = 12, .magasin = 30});
    session.connecterComme(QStringLiteral("super_admin"));
    StockActuelScreen* e = ouvrirEcran();
    StockActuelTab* t = e->tab();
    // The second argument selects the stock to correct. The two stocks start at different values,
    // 30 and 12, so a write to the wrong column cannot go unnoticed.
    t->_ouvrirCorrectionStock(t->modele()->ligneDe(id), QStringLiteral("magasin"));
    auto* f = fenetre.findChild<FormCorrectionStock*>();
    ASSERT_TRUE(f);
    // A comma is accepted as the decimal mark: "27,5" must be stored as 27.500. The spaces around
    // the reason are dropped before it is logged.
    f->_qteC()->setText(QStringLiteral("27,5"));
    f->champMotif()->setPlainText(QStringLiteral(" Recomptage du magasin "));
    f->_submit();
    ASSERT_TRUE(attendreChargements(e, 2));
    EXPECT_EQ(barre(), QStringLiteral("Stock corrigé"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT stock_magasin FROM tarifs WHERE id = :id"), {{"id", id}}),
              QStringLiteral("27.500"));
    // The shop's own stock must not move when the store's is corrected.
    EXPECT_EQ(valeur(QStringLiteral("SELECT stock_actuel FROM tarifs WHERE id = :id"), {{"id", id}}),
              QStringLiteral("12.000"));
    const DbLigne m = sql(QStringLiteral("SELECT * FROM mouvements_stock")).lignes.value(0);
    EXPECT_EQ(m.texte("type_mouvement"), QStringLiteral("correction_manuelle"));
    // The movement keeps the quantity held before the correction, so the journal can be read
    // without the product's present stock.
    EXPECT_EQ(m.texte("stock_avant"), QStringLiteral("30.000"));
    EXPECT_EQ(m.texte("agent_nom_cache"), QStringLiteral("Awa Diop"));
    EXPECT_EQ(m.texte("motif"), QStringLiteral("Recomptage du magasin"));
    EXPECT_EQ(m.texte("origine_stock"), QStringLiteral("magasin"));
    EXPECT_EQ(m.entier("created_by"), 7);
    EXPECT_EQ(e->produits().first().stockMagasin, Quantite::depuisDouble(27.5));
    EXPECT_TRUE(testsupport::attendre([&] {
        return !fenetre.findChild<FormCorrectionStock*>() || fenetre.findChild<FormCorrectionStock*>()->estFerme();
    }));
}

TEST_F(EcranStock, LeServiceRefuseLaCorrectionSansLeDroit) {
    const qint64 id = creer({.nom = QStringLiteral("Castel 65cl"), .stock = 12});
    session.connecterComme(QStringLiteral("caissier"));
    StockActuelScreen* e = ouvrirEcran();
    bool fini = false;
    // Called directly, since this role is not offered the correction in the interface: the refusal
    // has to come from the service. The callback runs on failure too, otherwise the wait below
    // would never end.
    e->_corrigerStock(id, QStringLiteral("boutique"), 2, QStringLiteral("x"), [&] { fini = true; });
    ASSERT_TRUE(testsupport::attendre([&] { return fini; }));
    // The service's refusal says which right is missing.
    EXPECT_EQ(barre(), QStringLiteral("La correction manuelle du stock demande le droit « Corrections »."));
    EXPECT_EQ(valeur(QStringLiteral("SELECT stock_actuel FROM tarifs")), QStringLiteral("12.000"));
}

TEST_F(EcranStock, LeRetraitDefectueux) {
    const qint64 id = creer({.nom = QStringLiteral("Castel 65cl"), .stock = 5});
    StockActuelScreen* e = ouvrirEcran();
    e->_showFormDefectueux(e->produits().first());
    auto* f = fenetre.findChild<FormMouvement*>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->champQuantite()->placeholderText(), QStringLiteral("Quantité (unité) *"));
    EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("stockProduit"))->text(), QStringLiteral("Stock : 5 unités"));
    // Nothing to send: the form stays, silently.
    for (const char* q : {"", "zéro", "0", "-1"}) {
        // Empty, not a number, zero and negative are each refused before anything is sent, with a
        // valid reason so that only the quantity can be the cause.
        f->champQuantite()->setText(QString::fromUtf8(q));
        f->champMotif()->setPlainText(QStringLiteral("cassé"));
        f->_submit();
        // Sending raises this flag at once, so a false value right after the call means that
        // nothing left the form. The wait on the same flag further down relies on this as well.
        EXPECT_FALSE(f->envoiEnCours()) << q;
    }
    // The reverse case: a good quantity with a reason made only of spaces, which counts as none.
    f->champQuantite()->setText(QStringLiteral("1"));
    f->champMotif()->setPlainText(QStringLiteral("   "));
    f->_submit();
    EXPECT_FALSE(f->envoiEnCours());
    // More than the shop holds: the form stays behind "Erreur".
    f->champQuantite()->setText(QStringLiteral("9"));
    // Filled again because the previous case left it blank; otherwise the form would refuse before
    // the stock is compared.
    f->champMotif()->setPlainText(QStringLiteral("cassé"));
    f->_submit();
    ASSERT_TRUE(testsupport::attendre([&] { return !f->envoiEnCours(); }));
    EXPECT_EQ(dialogue()->objectName(), QStringLiteral("dialogAvertissement"));
    // Only the warning is closed. The form behind it keeps its reason, so changing the quantity is
    // enough to send again.
    dialogue()->fermer(0);
    // Spaces and the comma are both accepted: 5 - 2.5 leaves the 2.500 checked below.
    f->champQuantite()->setText(QStringLiteral(" 2,5 "));
    f->_submit();
    ASSERT_TRUE(attendreChargements(e, 2));
    EXPECT_EQ(barre(), QStringLiteral("Retrait défectueux enregistré"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT stock_actuel FROM tarifs WHERE id = :id"), {{"id", id}}),
              QStringLiteral("2.500"));
}

TEST_F(EcranStock, LeFormulaireCreeEtModifie) {
    sql(QStringLiteral("INSERT INTO categories (nom) VALUES ('Bières'), ('Sodas')"));
    StockActuelScreen* e = ouvrirEcran();
    e->tab()->_ouvrirFormulaireProduit();
    auto* f = fenetre.findChild<NouveauProduitScreen*>();
    ASSERT_TRUE(f);
    f->champDesignation()->setText(QStringLiteral("Gazelle 63cl"));
    f->champPrixAchat()->setText(QStringLiteral("400"));
    f->champPrixVente()->setText(QStringLiteral("550,5"));
    f->_valider();
    ASSERT_TRUE(attendreChargements(e, 2));
    EXPECT_EQ(barre(), QStringLiteral("Produit créé"));
    const DbLigne l = sql(QStringLiteral("SELECT * FROM tarifs")).lignes.value(0);
    // No category was chosen in the form, so the first one was taken.
    EXPECT_EQ(l.texte("categorie"), QStringLiteral("Bières"));
    EXPECT_EQ(l.texte("pv_standard"), QStringLiteral("550.50"));
    // The minimum was not typed either and gets 5, while an empty barcode is stored as NULL and
    // not as an empty text.
    EXPECT_EQ(l.texte("stock_minimum"), QStringLiteral("5.000"));
    EXPECT_FALSE(l.valeur(QStringLiteral("code_barre")));

    // The answer must be in place before the menu is opened, as the fake dialogs give it back in
    // the place of a user's choice.
    dialogues.entreeMenu = QStringLiteral("edit");
    e->tab()->_showActionsMenu(0, {});
    f = nullptr;
    // The creation form may still be a child of the window while it closes, so the edit form is
    // picked by its mode and not by its type alone.
    for (auto* x : fenetre.findChildren<NouveauProduitScreen*>())
        if (x->modeModification()) f = x;
    ASSERT_TRUE(f);
    // The price typed as "550,5" and stored as 550.50 comes back with a point and no trailing
    // zero.
    EXPECT_EQ(f->champPrixVente()->text(), QStringLiteral("550.5"));
    f->champDesignation()->setText(QStringLiteral("Gazelle 63cl (promo)"));
    f->_valider();
    ASSERT_TRUE(attendreChargements(e, 3));
    EXPECT_EQ(barre(), QStringLiteral("Produit modifié"));
    EXPECT_EQ(e->produits().first().nom, QStringLiteral("Gazelle 63cl (promo)"));
}

TEST_F(EcranStock, LesCategoriesPassentParLEcran) {
    // One category that a product will use and one that none uses, to cover both outcomes of a
    // deletion.
    sql(QStringLiteral("INSERT INTO categories (nom) VALUES ('Bières'), ('Vieille')"));
    creer({.nom = QStringLiteral("Flag 65cl"), .categorie = QStringLiteral("Bières"), .stock = 5});
    StockActuelScreen* e = ouvrirEcran();
    e->tab()->_showGestionCategories();
    auto* d = fenetre.findChild<CategoriesDialog*>();
    ASSERT_TRUE(d);
    d->entree()->setText(QStringLiteral("Bières"));
    d->_add();
    ASSERT_TRUE(testsupport::attendre([&] { return !d->ajoutEnCours(); }));
    // A duplicate is reported inside the dialog, whereas a refused deletion is reported in the
    // message bar.
    EXPECT_EQ(d->texteErreur(), QStringLiteral("Cette catégorie existe déjà."));
    d->entree()->setText(QStringLiteral("Jus"));
    d->_add();
    ASSERT_TRUE(testsupport::attendre([&] { return !d->ajoutEnCours(); }));
    EXPECT_EQ(compter(QStringLiteral("categories"), QStringLiteral("nom = 'Jus'")), 1);
    d->_delete(d->_cats().at(0));  // Bières, borne by a product
    ASSERT_TRUE(testsupport::attendre([&] { return d->suppressionsEnCours().isEmpty(); }));
    EXPECT_EQ(barre(), QStringLiteral("\"Bières\" est utilisée par des produits — impossible de supprimer."));
    const StockCategorie vieille = d->_cats().last();
    // Stops the test here if the order is not the expected one, before the wrong category is
    // deleted.
    ASSERT_EQ(vieille.nom, QStringLiteral("Vieille"));
    d->_delete(vieille);
    ASSERT_TRUE(testsupport::attendre([&] { return d->suppressionsEnCours().isEmpty(); }));
    EXPECT_EQ(compter(QStringLiteral("categories"), QStringLiteral("nom = 'Vieille'")), 0);
    // Bières and Jus remain. The tab must follow changes made in the dialog, which is awaited on
    // its data and not on a number of loads.
    ASSERT_TRUE(testsupport::attendre([&] { return e->tab()->donnees().categories.size() == 2; }));
}

TEST_F(EcranStock, LesDrapeauxDeVenteEtLeCodeBalance) {
    const qint64 a = creer({.nom = QStringLiteral("Viande au kilo"), .stock = 5});
    creer({.nom = QStringLiteral("Flag 65cl"), .stock = 5});
    StockActuelScreen* e = ouvrirEcran();
    e->_toggleDecouvert(a, true);
    // Each successful change of a flag or code causes one reload, hence the expected counts rising
    // from 2 to 6 in this test.
    ASSERT_TRUE(attendreChargements(e, 2));
    EXPECT_EQ(valeur(QStringLiteral("SELECT vente_a_decouvert FROM tarifs WHERE id = :id"), {{"id", a}}),
              QStringLiteral("1"));
    // One product of the two has the flag, so the "all" state must still be false.
    EXPECT_FALSE(e->tab()->_tousDecouvert());
    e->_tousDecouvert(true);
    ASSERT_TRUE(attendreChargements(e, 3));
    EXPECT_TRUE(e->tab()->_tousDecouvert());
    e->_toggleVenduAuPoids(a, true);
    ASSERT_TRUE(attendreChargements(e, 4));
    e->_setCodeBalance(a, QStringLiteral("00042"));
    ASSERT_TRUE(attendreChargements(e, 5));
    // The code is kept as text: its leading zeros must survive.
    EXPECT_EQ(valeur(QStringLiteral("SELECT code_balance FROM tarifs WHERE id = :id"), {{"id", a}}),
              QStringLiteral("00042"));
    e->_setCodeBalance(a, QString());
    ASSERT_TRUE(attendreChargements(e, 6));
    // An empty code is stored as NULL. The other product never had one, which makes two.
    EXPECT_EQ(compter(QStringLiteral("tarifs"), QStringLiteral("code_balance IS NULL")), 2);
    // No product has this id: a change that touches no row must be reported as an error, not as a
    // success.
    e->_setCodeBalance(999, QStringLiteral("1"));
    ASSERT_TRUE(testsupport::attendre([&] { return barre() == QStringLiteral("Erreur lors de l'enregistrement"); }));
}

TEST_F(EcranStock, LaPhotoDUnProduit) {
    const qint64 id = creer({.nom = QStringLiteral("Flag 65cl"), .stock = 5});
    StockActuelScreen* e = ouvrirEcran();
    StockActuelTab* t = e->tab();
    // Larger than what is kept, so the reduction can be checked: the width goes to 400 and the
    // height to 800 × 400 / 1200 = 266.7, rounded to 267.
    QImage grande(1200, 800, QImage::Format_RGB32);
    grande.fill(Qt::darkRed);
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    grande.save(&tampon, "PNG");
    dialogues.fichierOuvert = fichier(QStringLiteral("flag.png"), png);
    t->_choisirImage(id);
    // The product is marked busy as soon as the call returns. The wait that follows depends on it:
    // were the mark set later, the wait could end before the work began.
    EXPECT_TRUE(t->modele()->imageOccupee(id));
    ASSERT_TRUE(testsupport::attendre([&] { return !t->modele()->imageOccupee(id); }));
    const QString stocke = valeur(QStringLiteral("SELECT image_data FROM tarifs WHERE id = :id"), {{"id", id}});
    const QImage lue = QImage::fromData(QByteArray::fromBase64(stocke.toLatin1()));
    EXPECT_EQ(lue.size(), QSize(400, 267));
    // Shown at once, without a reload.
    EXPECT_EQ(e->chargementsTermines(), 1);
    EXPECT_EQ(t->modele()->produit(0).imageData, stocke);

    // The extension promises a JPEG but the bytes are not one, so the refusal must come from the
    // content. The picture already stored must stay as it is.
    dialogues.fichierOuvert = fichier(QStringLiteral("faux.jpg"), QByteArray("pas une image"));
    t->_choisirImage(id);
    ASSERT_TRUE(testsupport::attendre([&] { return !t->modele()->imageOccupee(id); }));
    EXPECT_EQ(barre(), QStringLiteral("Format d'image non reconnu (utilisez JPG, PNG ou WEBP)."));
    EXPECT_EQ(valeur(QStringLiteral("SELECT image_data FROM tarifs WHERE id = :id"), {{"id", id}}), stocke);

    // A FIFO is read on the worker and refused there: the screen never waits for a writer.
    const QString fifo = testsupport::dossierTemporaire() + QStringLiteral("/photo_fifo.png");
    // A pipe left by an earlier run would make mkfifo fail, since it does not replace an existing
    // path.
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    dialogues.fichierOuvert = fifo;
    t->_choisirImage(id);
    ASSERT_TRUE(testsupport::attendre([&] { return !t->modele()->imageOccupee(id); }));
    EXPECT_EQ(barre(), QStringLiteral("Image illisible ou trop volumineuse (20 Mo au plus)."));
    EXPECT_EQ(valeur(QStringLiteral("SELECT image_data FROM tarifs WHERE id = :id"), {{"id", id}}), stocke);

    // A full reload that fails shows the list again as its model holds it, with the picture set above.
    sql(QStringLiteral("RENAME TABLE tarifs TO tarifs_cachee"));
    e->findChild<QToolButton*>(QStringLiteral("actualiserStock"))->click();
    // This is only load 2, because setting the picture caused none.
    ASSERT_TRUE(attendreChargements(e, 2));
    sql(QStringLiteral("RENAME TABLE tarifs_cachee TO tarifs"));
    EXPECT_TRUE(e->lectureEchouee());
    // A failed full reload must bring back the same tab object: its model holds the picture that
    // was set without a reload.
    ASSERT_EQ(e->tab(), t);
    EXPECT_TRUE(t->isVisibleTo(e));
    EXPECT_EQ(t->modele()->produit(0).imageData, stocke);

    t->_supprimerImage(id);
    ASSERT_TRUE(testsupport::attendre([&] { return !t->modele()->imageOccupee(id); }));
    // Removal clears the column to NULL, and the model drops its copy as well, again without
    // waiting for a reload.
    EXPECT_EQ(compter(QStringLiteral("tarifs"), QStringLiteral("image_data IS NULL")), 1);
    EXPECT_FALSE(t->modele()->produit(0).imageData);
}

}  // namespace
}  // namespace stockecrantest

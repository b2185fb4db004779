// The three stock reports against the real database, opened through the main page's router: the
// movement journal's chips, filters, counters and footer; the flow report's options, filters and
// rows; the corrections' 30-day period and table; their print choice, preview and saved documents
// read back; a failed build that closes the wait dialog; and each screen rendered in both themes.

#include "catalogue_stock.h"
#include "core/utils/horloge.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/dialogue_superpose.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/stock/operations_stock_widgets.h"
#include "screens/stock/rapports_stock_screens.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace stockecrantest {
namespace {

using testsupport::CasRendu;

// Opens each stock report over a small set of dated movements and sales, and checks what the
// screen shows against what its exported or previewed PDF says. The clock is fixed at this moment,
// so default periods, calendar limits and file names have exact expected values. Each tab counts
// its finished loads, and the tests wait for a given total after a filter change that reloads.
// Exports answer the save dialog in advance, wait for the message bar, then read the file back.
const QDateTime kMaintenant(QDate(2026, 3, 16), QTime(9, 5));

// Holds the data that the expected counts and amounts are worked out from: nine movements from 8
// to 15 March, and four orders of which one is cancelled. All fall within the thirty days before
// the fixed clock, so the default periods include them.
class RapportsStock : public CatalogueStock {
protected:
    void SetUp() override {
        CatalogueStock::SetUp();
        if (IsSkipped()) return;
        // The services receive the address of a fixture member, so the page built over them has to
        // be gone before the fixture is.
        sv.horloge = &horloge_;
        sv.dialogues = &dialogues;
        configurerBoutique(QStringLiteral("Cave du Plateau"), true);
        session.connecterComme(QStringLiteral("super_admin"));
        castel = creer({.nom = QStringLiteral("Castel 65cl"), .stock = 40, .pa = 450, .pv = 600});
        flag = creer({.nom = QStringLiteral("Flag 33cl"), .stock = 24, .pa = 300, .pv = 450});
        gin = creer({.nom = QStringLiteral("Gin Gordon's 70cl"),
                     .categorie = QStringLiteral("Spiritueux"),
                     .stock = 6,
                     .pa = 7500,
                     .pv = 9500});
        // The journal's counters rest on these nine rows: one entry, one exit, three defective,
        // one transfer and three inventory rows.
        mouvement(castel, "sortie", "2", "Vente", "2026-03-15 10:00:00");
        mouvement(castel, "entree", "24", "Réception approvisionnement", "2026-03-14 10:00:00", true);
        mouvement(flag, "defectueux", "1", "Cassé", "2026-03-13 10:00:00");
        mouvement(flag, "defectueux", "2", "Périmé", "2026-03-12 10:00:00");
        mouvement(gin, "defectueux", "1", "Cassé", "2026-03-11 10:00:00");
        mouvement(gin, "transfert_magasin", "3", "Transfert magasin → boutique", "2026-03-10 10:00:00");
        mouvement(castel, "inventaire", "2", "Inventaire — manquant", "2026-03-09 10:00:00");
        mouvement(castel, "inventaire", "2", "Inventaire — excédent", "2026-03-09 11:00:00", true);  // nets to +0
        // Not offset by any surplus, unlike Castel's pair: this is the shortage the corrections
        // report must value.
        mouvement(gin, "inventaire", "1", "Inventaire — manquant", "2026-03-08 10:00:00");
        // Castel sells at two prices, 3 x 600 and 2 x 550, to give two report rows; the cancelled
        // 5 x 600 must not count. Sales write orders and no movement, so the journal keeps its
        // nine rows.
        vente(castel, "3", "600", "2026-03-15 12:00:00", "ferme");
        vente(castel, "2", "550", "2026-03-15 13:00:00", "ferme");
        vente(castel, "5", "600", "2026-03-15 14:00:00", "annule");
        vente(gin, "1", "9500", "2026-03-14 20:00:00", "ferme");
    }
    // Overlays left by a stopped test are closed and their events run before the page is deleted.
    // The base fixture goes last, as the page works over its services.
    void TearDown() override {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        testsupport::attendreRepos();
        page.reset();
        CatalogueStock::TearDown();
    }
    // The stock after follows the movement's direction (`hausse`), as every writer stores it.
    void mouvement(qint64 p, const char* type, const char* q, const QString& motif, const char* quand,
                   bool hausse = false) {
        // The stock before is 10 for every row: an exit of 2 stores 10 and 8, an entry of 24
        // stores 10 and 34. These rows are journal data and do not touch the product's own stock.
        sql("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, stock_avant, stock_apres, motif, "
            "agent_nom_cache, created_at) VALUES (:p, :t, :q, 10, IF(:h, 10 + :q, 10 - :q), :m, 'Awa Diop', :d)",
            {{"p", p}, {"t", type}, {"q", q}, {"h", hausse ? 1 : 0}, {"m", motif}, {"d", quand}});
    }
    // Records an order with a single, fully delivered line. The order is inserted first because
    // the line needs its id; the amount is computed in the query, for example 3 x 600 = 1800.
    void vente(qint64 p, const char* q, const char* prix, const char* quand, const char* statut) {
        const qint64 f = qint64(sql("INSERT INTO folios (type_folio, statut, created_at) VALUES ('commande', :s, :d)",
                                    {{"s", statut}, {"d", quand}})
                                    .dernierId);
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, qte_livree, prix_unitaire, montant) "
            "VALUES (:f, :p, :q, :q, :prix, :q * :prix)",
            {{"f", f}, {"p", p}, {"q", q}, {"prix", prix}});
    }
    // Replaces the page with a new one on the given tab of module 10. The tab's count of finished
    // loads then belongs to the new page, so a test counts again after each opening.
    void ouvrir(int onglet, QSize taille = {1400, 900}, bool sombre = false) {
        fenetre.resize(taille);
        page = std::make_unique<DashboardScreen>(
            sv, sombre, [] {}, &fenetre);
        page->resize(taille);
        fenetre.show();
        page->show();
        page->naviguerVers(10, onglet);
        testsupport::attendreRepos();
    }
    // Null when the current page is not of the requested type, so a wrong route shows up in the
    // caller's check.
    template <class Ecran>
    Ecran* ecran() {
        return qobject_cast<Ecran*>(page->pageCourante());
    }
    // Opens the journal and returns its tab after the first load, so the tests' next load is
    // number 2. Failures are recorded with EXPECT and give null, as an ASSERT cannot be used in a
    // function that returns a value.
    MouvementsTab* mouvements(QSize taille = {1400, 900}, bool sombre = false) {
        ouvrir(5, taille, sombre);
        auto* e = ecran<MouvementsScreen>();
        EXPECT_TRUE(e);
        if (!e) return nullptr;
        EXPECT_TRUE(testsupport::attendre([&] { return e->tab() && e->tab()->chargementsTermines() > 0; }, 20000));
        testsupport::attendreRepos();
        return e->tab();
    }
    // Waits until the tab has finished at least n loads in all and none is running. n is a total
    // since the tab was opened, not a number of further loads: a test that adds a filter change
    // must raise the numbers after it.
    template <class Tab>
    bool attendreCharge(Tab* t, int n) {
        return testsupport::attendre([&] { return t->chargementsTermines() >= n && !t->etat().chargement; }, 20000);
    }
    // Finds an open overlay by object name, for the cases where two are stacked; null when absent.
    DialogueSuperpose* dialogueNomme(const QString& nom) {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre))
            if (d->objectName() == nom) return d;
        return nullptr;
    }
    // The saved file after "Exporter", once the green bar says so.
    QByteArray exporter(QPushButton* b, const QString& nom) {
        const QString chemin = testsupport::dossierTemporaire() + QLatin1Char('/') + nom;
        // A file left by an earlier run would otherwise be read as the result of this export.
        QFile::remove(chemin);
        // The answer to the save dialog must be in place before the click that asks for it.
        dialogues.fichierEnregistre = chemin;
        b->click();
        EXPECT_TRUE(
            testsupport::attendre([&] { return barre().startsWith(QStringLiteral("PDF enregistré : ")); }, 20000))
            << barre().toStdString();
        EXPECT_FALSE(dialogue());  // the wait dialog is gone
        QFile f(chemin);
        // An unreadable file gives an empty array, which then fails the caller's checks on the
        // content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Declared before the page, so it is destroyed after it even when the page is left to the
    // destructor.
    HorlogeFixe horloge_{kMaintenant};
    std::unique_ptr<DashboardScreen> page;
    qint64 castel = 0, flag = 0, gin = 0;
};

TEST_F(RapportsStock, MouvementsPucesFiltresEtPied) {
    MouvementsTab* t = mouvements();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->etat().mouvements.size(), 9);
    EXPECT_EQ(t->piedCompte()->text(), QStringLiteral("9 mouvements"));
    QStringList badges;
    for (QLabel* l : t->pied()->findChildren<QLabel*>(QStringLiteral("badge"))) badges << l->text();
    // The badges add up to 8 while the footer says 9: the warehouse transfer is counted in the
    // total but has no badge.
    EXPECT_EQ(badges, QStringList({"1 entrée", "1 sortie", "3 défectueux", "3 inventaires"}));
    EXPECT_FALSE(t->boutonReset()->isVisible());

    t->findChild<QPushButton*>(QStringLiteral("typeDéfectueux"))->click();
    ASSERT_TRUE(attendreCharge(t, 2));
    EXPECT_EQ(t->etat().mouvements.size(), 3);
    EXPECT_FALSE(t->boutonReset()->isVisible());                            // a type alone
    t->findChild<QPushButton*>(QStringLiteral("typeDéfectueux"))->click();  // again: every type
    ASSERT_TRUE(attendreCharge(t, 3));
    EXPECT_EQ(t->etat().mouvements.size(), 9);

    // Goes on from an unfiltered journal and narrows it step by step: 3 defective rows, then 2 for
    // Flag, then the single one of 13 March.
    t->choisirType(QStringLiteral("defectueux"));
    ASSERT_TRUE(attendreCharge(t, 4));
    t->choisirProduit(flag);
    ASSERT_TRUE(attendreCharge(t, 5));
    EXPECT_EQ(t->etat().mouvements.size(), 2);
    EXPECT_TRUE(t->boutonReset()->isVisible());
    t->choisirDate(true, QDate(2026, 3, 13));
    ASSERT_TRUE(attendreCharge(t, 6));
    // Both ends are inclusive: a period from the 13th to the 13th keeps the row recorded at 10:00
    // that day.
    t->choisirDate(false, QDate(2026, 3, 13));  // one day to the same day
    ASSERT_TRUE(attendreCharge(t, 7));
    EXPECT_EQ(t->etat().mouvements.size(), 1);
    EXPECT_EQ(t->etat().sousTitre({}), QStringLiteral("Du 13/03/2026 au 13/03/2026 | Produit :  | Type : Défectueux"));
    t->boutonReset()->click();
    ASSERT_TRUE(attendreCharge(t, 8));
    // Reset clears the type as well, although a type alone does not make the button appear.
    EXPECT_FALSE(t->etat().type.has_value());
    EXPECT_EQ(t->etat().mouvements.size(), 9);

    // No row has this type, which brings up the empty state: a message in place of the footer, and
    // nothing to export or print.
    t->findChild<QPushButton*>(QStringLiteral("typeAjustements"))->click();
    ASSERT_TRUE(attendreCharge(t, 9));
    EXPECT_TRUE(t->etat().mouvements.isEmpty());
    EXPECT_TRUE(t->findChild<QLabel*>(QStringLiteral("aucunMouvement"))->isVisible());
    EXPECT_FALSE(t->pied()->isVisible());
    EXPECT_FALSE(t->boutonExporter()->isEnabled());
    EXPECT_FALSE(t->boutonImprimer()->isEnabled());
}

// The movements' period may stay open at either end: an empty end reads "Du" or "Au", its picker opens
// on thirty days back or today and stops at tomorrow, and the reset empties both again.
TEST_F(RapportsStock, MouvementsPeriodeOuverteAuxDeuxBouts) {
    MouvementsTab* t = mouvements();
    ASSERT_TRUE(t);
    auto* du = t->findChild<QPushButton*>(QStringLiteral("dateDu"));
    auto* au = t->findChild<QPushButton*>(QStringLiteral("dateAu"));
    ASSERT_TRUE(du && au);
    EXPECT_EQ(du->text(), QStringLiteral("Du"));
    EXPECT_EQ(au->text(), QStringLiteral("Au"));
    // Clicks a date button and returns the calendar of the dialog it opens, or null if the dialog
    // did not appear. The dialog stays open, so the caller closes it or picks a day.
    const auto calendrier = [&](QPushButton* b) -> QCalendarWidget* {
        b->click();
        DialogueSuperpose* d = dialogueNomme(QStringLiteral("choixDate"));
        return d ? d->findChild<QCalendarWidget*>(QStringLiteral("calendrier")) : nullptr;
    };
    struct Cas {
        QPushButton* bouton;
        QDate ouverture;
    };
    // With the clock on 16 March 2026, thirty days back is 14 February, as that February has 28
    // days; tomorrow is 17 March.
    for (const Cas& c : {Cas{du, QDate(2026, 2, 14)}, Cas{au, QDate(2026, 3, 16)}}) {
        QCalendarWidget* cal = calendrier(c.bouton);
        ASSERT_TRUE(cal);
        EXPECT_EQ(cal->selectedDate(), c.ouverture);
        EXPECT_EQ(cal->maximumDate(), QDate(2026, 3, 17));
        // Closed without a choice, so both ends are still empty when the start is picked below.
        dialogueNomme(QStringLiteral("choixDate"))->fermer(0);
        testsupport::attendreRepos();
    }
    QCalendarWidget* cal = calendrier(du);
    ASSERT_TRUE(cal);
    cal->setSelectedDate(QDate(2026, 3, 13));
    // Setting the selected date from code does not emit clicked, so the signal is sent by hand to
    // act as the user's tap.
    Q_EMIT cal->clicked(QDate(2026, 3, 13));
    ASSERT_TRUE(attendreCharge(t, 2));
    EXPECT_EQ(t->etat().debut, QDate(2026, 3, 13));
    // Choosing the start leaves the end open, and the button of the filled end alone is marked
    // active.
    EXPECT_FALSE(t->etat().fin.has_value());
    EXPECT_EQ(du->text(), QStringLiteral("13/03/2026"));
    EXPECT_EQ(au->text(), QStringLiteral("Au"));
    EXPECT_EQ(du->property("actif").toBool(), true);
    EXPECT_EQ(au->property("actif").toBool(), false);
    ASSERT_TRUE(t->boutonReset()->isVisible());
    t->boutonReset()->click();
    ASSERT_TRUE(attendreCharge(t, 3));
    EXPECT_EQ(du->text(), QStringLiteral("Du"));
}

TEST_F(RapportsStock, MouvementsExportesSansColonneTypeQuandFiltres) {
    MouvementsTab* t = mouvements();
    ASSERT_TRUE(t);
    // Once a type is chosen all rows share it, so the document drops its Type column and states
    // the type in the heading instead.
    t->choisirType(QStringLiteral("defectueux"));
    ASSERT_TRUE(attendreCharge(t, 2));
    const QByteArray pdf = exporter(t->boutonExporter(), QStringLiteral("mvt.pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The date and time in the name are the fixed clock's, 16 March 2026 at 09:05.
    EXPECT_EQ(dialogues.nomsProposes.value(0), QStringLiteral("mouvements_stock_20260316_0905.pdf"));
    const testpdf::LecturePdf l(pdf);
    const QStringList brut = l.lignesBrutes();
    EXPECT_TRUE(brut.contains(QStringLiteral("Date Produit Quantité Avant Après Motif Par")));
    EXPECT_TRUE(l.texte().contains(QStringLiteral("Type : Défectueux")));
    EXPECT_TRUE(brut.contains(QStringLiteral("3 mouvements | 3 déf.")));
}

// A row that stores its stock before and after takes its sign from the stock's direction, on the
// list as in its document: the opening stock, a correction from 0 to 24, is no outflow. A row without
// them keeps "+" for an entry alone.
TEST_F(RapportsStock, LeSigneSuitLeSensDuStockEnregistre) {
    // A product of its own keeps these rows apart from the fixture's nine once the product filter
    // is applied.
    const qint64 eau = creer({.nom = QStringLiteral("Eau Kirène 1,5L"), .stock = 0, .pa = 200, .pv = 300});
    struct Cas {
        const char* type;
        const char* avant;  // nullptr: not stored
        const char* apres;
        const char* quantite;
        const char* motif;
        QString attendu;
    };
    // From 0 to 24 gives "+", from 24 to 20 gives "-". An equal or incomplete pair falls back to
    // the type: an entry at 25 and 25 stays "+6", an exit with no stock after stays "-7". The
    // reason is not read for the sign: a surplus without stored stocks shows "-1".
    const QList<Cas> cas = {
        {"correction_stock", "0", "24", "24", "Stock d'ouverture", QStringLiteral("+24")},
        {"correction_stock", "24", "20", "4", "Correction du stock — manquant", QStringLiteral("-4")},
        {"inventaire", "20", "23", "3", "Inventaire — excédent", QStringLiteral("+3")},
        {"ajustement", "23", "25", "2", "Recomptage", QStringLiteral("+2")},
        {"entree", "25", "25", "6", "Réception approvisionnement", QStringLiteral("+6")},  // no direction
        {"entree", nullptr, nullptr, "5", "Retour client", QStringLiteral("+5")},
        {"inventaire", nullptr, nullptr, "1", "Inventaire — excédent", QStringLiteral("-1")},
        {"sortie", "30", nullptr, "7", "Vente", QStringLiteral("-7")},
    };
    // The hours run down from 08:00 for the first case to 01:00 for the eighth, so the journal,
    // newest first, lists them in the order of the cases. The hour is a single digit in the text,
    // which leaves room for nine cases at most.
    for (qsizetype i = 0; i < cas.size(); ++i) {
        const Cas& c = cas.at(i);
        sql("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, stock_avant, stock_apres, motif, "
            "created_at) VALUES (:p, :t, :q, :av, :ap, :m, :d)",
            {{"p", eau},
             {"t", c.type},
             {"q", c.quantite},
             {"av", c.avant ? SqlValeur(QString::fromLatin1(c.avant)) : SqlValeur()},
             {"ap", c.apres ? SqlValeur(QString::fromLatin1(c.apres)) : SqlValeur()},
             {"m", QString::fromUtf8(c.motif)},
             {"d", QStringLiteral("2026-03-16 0%1:00:00").arg(8 - i)}});
    }
    MouvementsTab* t = mouvements();
    ASSERT_TRUE(t);
    t->choisirProduit(eau);
    ASSERT_TRUE(attendreCharge(t, 2));
    ASSERT_EQ(t->etat().mouvements.size(), cas.size());
    QAbstractItemModel* m = t->liste()->model();
    const int colonne = int(MouvementsStockModel::Colonne::quantite);
    // Compares the part before the first space, as the cell may go on after the signed quantity.
    for (qsizetype i = 0; i < cas.size(); ++i)
        EXPECT_EQ(m->index(int(i), colonne).data().toString().section(u' ', 0, 0), cas.at(i).attendu)
            << cas.at(i).motif;

    const testpdf::LecturePdf pdf(exporter(t->boutonExporter(), QStringLiteral("sens.pdf")));
    const QStringList brut = pdf.lignesBrutes();
    // Each quantity appears once: its row shows it with the expected sign and never the other.
    const auto lignes = [&](const QString& quantite) {
        // The spaces on both sides keep "+2" from matching inside "+24". This relies on the eight
        // cases having eight different quantities.
        return brut.filter(QStringLiteral("Eau Kirène")).filter(u' ' + quantite + u' ').size();
    };
    for (const Cas& c : cas) {
        // Swaps the sign alone, so "+24" is also looked for as "-24" and must be absent.
        QString inverse = c.attendu;
        inverse[0] = inverse[0] == u'+' ? u'-' : u'+';
        EXPECT_EQ(lignes(c.attendu), 1) << c.motif << "\n" << brut.join(u'\n').toStdString();
        EXPECT_EQ(lignes(inverse), 0) << c.motif;
    }
}

TEST_F(RapportsStock, FluxOptionsFiltresEtRangs) {
    ouvrir(3);
    auto* e = ecran<FluxProduitsScreen>();
    ASSERT_TRUE(e);
    FluxProduitsTab* t = e->tab();
    ASSERT_TRUE(attendreCharge(t, 1));
    // 2,592,000 seconds are 30 x 86,400: the default start is thirty days before the clock, time
    // of day included.
    EXPECT_EQ(t->etat().debut, kMaintenant.addSecs(-2592000));
    // Sales only: Castel at two prices (the cancelled order left out), the gin at one.
    const auto& cats = t->etat().categories;
    ASSERT_EQ(cats.size(), 2);
    EXPECT_EQ(cats.at(0).categorie, QStringLiteral("Bières"));
    // 1800 + 1100 = 2900; the cancelled order would have added 3000.
    EXPECT_EQ(cats.at(0).totalVentes, Montant::unites(3 * 600 + 2 * 550));
    EXPECT_EQ(t->contenu()->currentWidget(), t->table());
    // One row for each product and price: Castel at 600, Castel at 550, Gin at 9500. Flag has no
    // sale and no row.
    EXPECT_EQ(t->modele()->rowCount(), 3);
    EXPECT_EQ(t->modele()->columnCount(), 6);
    EXPECT_EQ(t->table()->rowSpan(0, 0), 2);  // the category cell over its rows

    // This option adds three columns to the six already shown, and needs a new load.
    t->choisirOption(1, true);
    ASSERT_TRUE(attendreCharge(t, 2));
    EXPECT_EQ(t->modele()->columnCount(), 9);
    // The product and category filters work on the data already loaded, so no load is awaited.
    // Choosing a product sets its category, and choosing a category drops the product.
    t->choisirProduit(gin);
    EXPECT_EQ(t->etat().categorie, QStringLiteral("Spiritueux"));
    EXPECT_EQ(t->modele()->rowCount(), 1);
    t->choisirCategorie(QStringLiteral("Bières"));
    EXPECT_FALSE(t->etat().produitId.has_value());

    t->choisirOption(0, false);
    ASSERT_TRUE(attendreCharge(t, 3));
    t->choisirOption(1, false);
    testsupport::attendreRepos();
    // With both options off there is nothing to show: the screen asks for one to be ticked and
    // blocks the two outputs.
    EXPECT_TRUE(t->findChild<QLabel*>(QStringLiteral("cochezOption"))->isVisible());
    EXPECT_FALSE(t->boutonExporter()->isEnabled());
    EXPECT_FALSE(t->boutonImprimer()->isEnabled());

    t->choisirOption(0, true);
    // The total is 5 because each option change counts: the first load, option 1 on, option 0 off,
    // option 1 off, then option 0 on again.
    ASSERT_TRUE(attendreCharge(t, 5));
    t->choisirCategorie(QStringLiteral("Bières"));
    const QByteArray pdf = exporter(t->boutonExporter(), QStringLiteral("flux.pdf"));
    EXPECT_EQ(dialogues.nomsProposes.value(0), QStringLiteral("flux_produits_20260316_0905.pdf"));
    const QString texte = testpdf::LecturePdf(pdf).texte();
    EXPECT_TRUE(texte.contains(QStringLiteral("FLUX PRODUITS")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Castel 65cl")));
    EXPECT_FALSE(texte.contains(QStringLiteral("Gin")));  // the category filter holds in print
}

TEST_F(RapportsStock, FluxColonnesProduitOuCategorie) {
    ouvrir(3);
    FluxProduitsTab* t = ecran<FluxProduitsScreen>()->tab();
    ASSERT_TRUE(attendreCharge(t, 1));
    t->findChild<QPushButton*>(QStringLiteral("colonnesImpression"))->click();
    testsupport::attendreRepos();
    DialogueSuperpose* d = dialogueNomme(QStringLiteral("colonnesPdfFlux"));
    ASSERT_TRUE(d);
    // Hides the product column, which is accepted with a note because the category column remains.
    d->findChild<QCheckBox*>(QStringLiteral("colonne_produit"))->click();
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("noteProduit"))->isVisible());
    // This second removal must be refused: the box stays ticked and the hidden set still holds the
    // product alone.
    d->findChild<QCheckBox*>(QStringLiteral("colonne_categorie"))->click();
    testsupport::attendreRepos();
    EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("colonne_categorie"))->isChecked());
    EXPECT_EQ(t->etat().colonnesMasquees, QSet<QString>{QStringLiteral("produit")});
    // Looked up by name because the warning opens while the column dialog is still there.
    DialogueSuperpose* attention = dialogueNomme(QStringLiteral("dialogAvertissement"));
    ASSERT_TRUE(attention);
    EXPECT_EQ(attention->findChild<QLabel*>(QStringLiteral("texteAvertissement"))->text(),
              QStringLiteral("Produit ou Catégorie doit rester coché"));
}

TEST_F(RapportsStock, CorrectionsTrenteJoursEtTable) {
    ouvrir(4);
    auto* e = ecran<CorrectionsScreen>();
    ASSERT_TRUE(e);
    CorrectionsTab* t = e->tab();
    ASSERT_TRUE(attendreCharge(t, 1));
    // The two dates are thirty days apart, from 14 February to the clock's day.
    EXPECT_EQ(t->findChild<QPushButton*>(QStringLiteral("dateDu"))->text(), QStringLiteral("14/02/2026"));
    EXPECT_EQ(t->findChild<QPushButton*>(QStringLiteral("dateAu"))->text(), QStringLiteral("16/03/2026"));
    ASSERT_EQ(t->etat().categories.size(), 2);
    QAbstractItemModel* m = t->table()->model();
    const int total = 6;
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("Castel 65cl"));
    // Castel's shortage of 2 and surplus of 2 cancel out; the row is kept and reads "+0" in its
    // own tint.
    EXPECT_EQ(m->index(0, total).data().toString(), QStringLiteral("+0"));
    EXPECT_EQ(m->index(0, total).data(operationsstock::kRoleTeinte).toInt(), int(operationsstock::Teinte::bleu));
    // One missing bottle valued at its selling price of 9500, not its purchase price of 7500. The
    // thousands separator is a narrow no-break space, so a plain space would not match.
    EXPECT_EQ(m->index(1, total).data().toString(), QStringLiteral("-9\u202F500"));
    EXPECT_EQ(m->index(1, 4).data().toString(), QStringLiteral("-"));  // a shortage only
    EXPECT_TRUE(t->boutonImprimer()->isEnabled());

    const QByteArray pdf = exporter(t->boutonExporter(), QStringLiteral("corr.pdf"));
    EXPECT_EQ(dialogues.nomsProposes.value(0), QStringLiteral("corrections_20260316_0905.pdf"));
    EXPECT_TRUE(testpdf::LecturePdf(pdf).texte().contains(QStringLiteral("CORRECTIONS D'INVENTAIRE")));

    // The corrections date from 8 and 9 March, so a period starting on the 15th leaves none and
    // disables both outputs.
    t->choisirDate(true, QDate(2026, 3, 15));
    ASSERT_TRUE(attendreCharge(t, 2));
    EXPECT_TRUE(t->findChild<QLabel*>(QStringLiteral("aucuneCorrection"))->isVisible());
    EXPECT_FALSE(t->boutonExporter()->isEnabled());
    EXPECT_FALSE(t->boutonImprimer()->isEnabled());
}

TEST_F(RapportsStock, ImprimerAnnulerPuisApercu) {
    ouvrir(4);
    CorrectionsTab* t = ecran<CorrectionsScreen>()->tab();
    ASSERT_TRUE(attendreCharge(t, 1));
    t->boutonImprimer()->click();
    testsupport::attendreRepos();
    DialogueSuperpose* choix = dialogueNomme(QStringLiteral("impressionCorrections"));
    ASSERT_TRUE(choix);
    choix->findChild<QPushButton*>(QStringLiteral("annuler"))->click();
    testsupport::attendreRepos();
    // Cancelling must leave neither a waiting dialog nor a preview behind.
    EXPECT_FALSE(dialogue());
    EXPECT_FALSE(fenetre.findChild<ApercuPdf*>());

    t->boutonImprimer()->click();
    testsupport::attendreRepos();
    // The dialog is looked up again, since the pointer from the first round refers to one that has
    // been closed.
    choix = dialogueNomme(QStringLiteral("impressionCorrections"));
    ASSERT_TRUE(choix);
    choix->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    ApercuPdf* a = nullptr;
    // The pointer is assigned at each poll and is usable once the wait has succeeded.
    ASSERT_TRUE(testsupport::attendre([&] { return (a = fenetre.findChild<ApercuPdf*>()) && a->estPret(); }, 20000));
    EXPECT_LE(a->carte()->width(), 700);
    const QString texte = testpdf::LecturePdf(a->octets()).texte();
    EXPECT_TRUE(texte.contains(QStringLiteral("CORRECTIONS D'INVENTAIRE")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Gin Gordon's 70cl")));
}

// Covers the two ways an export can fail: while the document is built and while it is written. In
// both the wait dialog has to close and the message bar has to say which step failed.
TEST_F(RapportsStock, UneConstructionEchoueeFermeLAttente) {
    ouvrir(4);
    CorrectionsTab* t = ecran<CorrectionsScreen>()->tab();
    ASSERT_TRUE(attendreCharge(t, 1));
    dialogues.fichierEnregistre = testsupport::dossierTemporaire() + QStringLiteral("/echec.pdf");
    // Removed beforehand, so the file's absence at the end shows that the failed build wrote
    // nothing.
    QFile::remove(dialogues.fichierEnregistre);
    // The export is called directly with a builder that throws, as the tab's own button would
    // build a valid document.
    exporterRapport(t, {&db(), &horloge_, &dialogues}, QStringLiteral("corrections_"), true,
                    [](const ConfigCave&, const pdf::PolicePtr&, const pdf::PolicePtr&) -> QByteArray {
                        throw ErreurMetier(QStringLiteral("Police illisible."));
                    });
    ASSERT_TRUE(testsupport::attendre([&] { return barre().contains(QStringLiteral("Police illisible.")); }, 20000))
        << barre().toStdString();
    EXPECT_TRUE(barre().startsWith(QStringLiteral("Impossible de générer le PDF")));
    EXPECT_FALSE(dialogue());
    EXPECT_FALSE(QFile::exists(dialogues.fichierEnregistre));

    // A path that cannot be written closes it too, and says so.
    dialogues.fichierEnregistre = QStringLiteral("/dossier-absent/x.pdf");
    // The button's real builder succeeds here, so the failure comes from the writing and has its
    // own wording.
    t->boutonExporter()->click();
    ASSERT_TRUE(
        testsupport::attendre([&] { return barre().startsWith(QStringLiteral("Impossible d'enregistrer")); }, 20000));
    EXPECT_FALSE(dialogue());
}

// Runs the same data set for each theme and size; the fixture is created and filled again for
// every case.
class RenduRapportsStock : public testsupport::RenduDe<RapportsStock> {};

TEST_P(RenduRapportsStock, LesTroisRapports) {
    const CasRendu c = GetParam();
    // The journal, the flow and the corrections, in that order, each in a page of its own.
    for (int onglet : {5, 3, 4}) {
        ouvrir(onglet, c.taille, c.sombre);
        QWidget* e = page->pageCourante();
        ASSERT_TRUE(e);
        // Each screen is recognised by its type because each has its own condition for being ready
        // to capture.
        if (auto* m = qobject_cast<MouvementsScreen*>(e)) {
            ASSERT_TRUE(testsupport::attendre([&] { return m->tab() && m->tab()->chargementsTermines() > 0; }, 20000));
        } else if (auto* f = qobject_cast<FluxProduitsScreen*>(e)) {
            f->tab()->choisirOption(1, true);
            f->tab()->choisirOption(2, true);
            // The opening load plus one for each of the two options, so the picture shows the
            // table with its additional columns.
            ASSERT_TRUE(attendreCharge(f->tab(), 3));
        } else if (auto* r = qobject_cast<CorrectionsScreen*>(e)) {
            ASSERT_TRUE(attendreCharge(r->tab(), 1));
        }
        testsupport::attendreRepos();
        EXPECT_LE(e->width(), fenetre.width());
        capturer(fenetre, QStringLiteral("rapport_stock_%1").arg(onglet));
        // Deleted before the next round, so the following page is built in an empty window.
        page.reset();
    }
}

// The widths where the filter bars fold: the period bar stays whole at each.
INSTANTIATE_TEST_SUITE_P(Themes, RenduRapportsStock,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(1366, 768), QSize(700, 768),
                                                                    QSize(600, 768)})),
                         testsupport::nomCasRendu);

}  // namespace
}  // namespace stockecrantest

// The three client screens reached through the main page's router with their sub-rights: the
// accounts list with its filters, totals and deletion, the statement with its search, period and
// print, the ranking with its period; each rendered in both themes and at two window sizes, with
// its dialogs and document previews saved as pictures.

#include "core/theme/app_theme.h"
#include "core/utils/horloge.h"
#include "core/widgets/apercu_pdf.h"
#include "fixture_comptes.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/clients/clients_model.h"
#include "screens/clients/clients_screen.h"
#include "screens/clients/dialog_fiche_client.h"
#include "screens/shared/widgets/dialog_versement.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/vente/historique_mouvements_screen.h"
#include "screens/vente/performance_clients_screen.h"
#include "support/environnement_test.h"
#include "support/plugin_impression.h"
#include "platform/plugins.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace comptestest {
namespace {

// Amounts are grouped with no-break spaces (U+202F or U+00A0), so a comparison with a literal
// typed with plain spaces would fail. The text is taken by value: the caller's copy keeps its own
// spaces.
QString normal(QString t) {
    t.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    return t;
}

// A test inserts its rows first, calls naviguer to get the screen it wants, then waits on that
// screen's load counter or loading flag before reading anything, because the loads finish later
// than the call that starts them.
class EcransComptes : public ComptesDb {
protected:
    void SetUp() override {
        ComptesDb::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // here before going on.
        if (IsSkipped()) return;
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, testsupport::impressionPdf());
    }
    void TearDown() override {
        // The dashboard goes first, while the database and session its services point at are still
        // up. TearDown also runs after a skipped SetUp, where resetting the empty pointer does
        // nothing.
        dashboard.reset();
        plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, nullptr);
        ComptesDb::TearDown();
    }
    // Opens the main page at the given size and returns its current page as E, or null when
    // another page came up, such as the restricted-access one. Each call replaces the dashboard,
    // so a screen pointer from an earlier call must not be used afterwards.
    template <class E>
    E* naviguer(int tab, QSize taille = {1280, 800}) {
        fenetre.resize(taille);
        dashboard = std::make_unique<DashboardScreen>(
            sv, AppTheme::estSombre(), [] {}, &fenetre);
        // The window has no layout here, so the dashboard is sized by hand to match it.
        dashboard->resize(taille);
        dashboard->show();
        dashboard->naviguerVers(1, tab);
        return qobject_cast<E*>(dashboard->pageCourante());
    }
    // A realistic set of accounts: debts, credits, settled, a walk-in, an imported type, an inactive one.
    void creerComptes() {
        // The expected counts hang on these rows: five active accounts, three of them "standard",
        // and of those three two with a balance, 12500 and -3000, which add up to 9500. Changing a
        // row means changing the tests that count them.
        client("Awa Koné", "12500", "standard", "0701020304", "Cocody Angré");
        client("Bar Le Palmier", "-3000", "standard", "0102030405", "Marcory Zone 4");
        client("Maquis Chez Tanti", "0", "standard", "0505050505", "Treichville");
        client("Kouassi Yao", "4500", "ordinaire", "0707070707", "");
        client("Import Ouattara", "800", "normal", "", "Yopougon");
        const qint64 ancien = client("Ancien Client", "150", "standard", "", "");
        // client() does not write the actif column, so the account is inserted like the others and
        // made inactive afterwards.
        sql("UPDATE clients SET actif = 0 WHERE id = :id", {{"id", ancien}});
    }
    // Waits for the screens to settle before taking the picture, and takes the whole window, so an
    // open dialog or preview is in it too.
    void capturer(const QString& nom) {
        testsupport::attendreRepos();
        testsupport::capturer(fenetre, nom);
    }

    std::unique_ptr<DashboardScreen> dashboard;
};

// Rights 1 and 101 alone leave the three tabs restricted, and adding 108, 109 and 110 opens them
// all. The three are granted together, so the test does not tell which code opens which tab.
TEST_F(EcransComptes, LesSousDroitsGardentLesTroisEcrans) {
    session.connecterComme(QStringLiteral("caissier"), {1, 101});
    dashboard = std::make_unique<DashboardScreen>(
        sv, false, [] {}, &fenetre);
    for (int tab : {2, 9, 10}) {
        dashboard->naviguerVers(1, tab);
        EXPECT_EQ(dashboard->nomEcranCourant(), "AccesRestreint") << tab;
    }
    session.connecterComme(QStringLiteral("caissier"), {1, 101, 108, 109, 110});
    dashboard = std::make_unique<DashboardScreen>(
        sv, false, [] {}, &fenetre);
    // Same order as the tabs 2, 9 and 10 of the loop below, since i moves along with them.
    const char* attendus[] = {"ClientsScreen", "HistoriqueMouvementsScreen", "PerformanceClientsScreen"};
    int i = 0;
    for (int tab : {2, 9, 10}) {
        dashboard->naviguerVers(1, tab);
        EXPECT_EQ(dashboard->nomEcranCourant(), QString::fromLatin1(attendus[i++]));
    }
}

TEST_F(EcransComptes, LaListeFiltreEnMemoireEtTotaliseCeQuElleMontre) {
    creerComptes();
    auto* e = naviguer<ClientsScreen>(2);
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return !e->chargement(); }, 10000));
    // Six accounts exist; the inactive one is left out until its box is ticked.
    EXPECT_EQ(e->compte()->text(), "5 client(s)");
    EXPECT_EQ(e->etatCorps(), "table");
    // Kept to prove further down that search, type and balance work on the rows already loaded.
    // That is also why no wait follows each change of filter.
    const int n = e->chargementsTermines();
    // The spaces around the word and its case must not matter: this finds "Bar Le Palmier".
    e->champRecherche()->setText("  PALMIER ");
    EXPECT_EQ(e->compte()->text(), "1 client(s)");
    // The search covers phone numbers too: only 0707070707 contains these digits, as Awa's number
    // starts with 0701.
    e->champRecherche()->setText("0707");
    EXPECT_EQ(e->modele()->clientsFiltres().value(0).nom, "Kouassi Yao");
    e->champRecherche()->setText("zzz");
    // A search that matches nothing has its own state, distinct from "aucunClient", which the
    // deletion test gets from an empty table. Both print buttons go off with the empty list.
    EXPECT_EQ(e->etatCorps(), "aucunResultat");
    EXPECT_FALSE(e->boutonListe()->isEnabled());
    EXPECT_FALSE(e->boutonCredit()->isEnabled());
    // Filters add up, so the search is emptied before the type is tried alone.
    e->champRecherche()->clear();
    e->filtreType()->setCurrentIndex(2);  // Standard
    EXPECT_EQ(e->compte()->text(), "3 client(s)");
    // A credit counts as a balance: 12500 and -3000 stay, and only the account at 0 drops out.
    e->caseAvecSolde()->setChecked(true);
    EXPECT_EQ(e->compte()->text(), "2 client(s)");
    // Two accounts are shown in rows 0 and 1, so row 2 is the total line: 12500 - 3000 = 9500. It
    // follows the filters and leaves out the 4500 and 800 of the other types.
    EXPECT_EQ(normal(e->modele()->data(e->modele()->index(2, ClientsModel::ColCreance), Qt::DisplayRole).toString()),
              "9 500 FCFA");
    EXPECT_EQ(e->chargementsTermines(), n);  // the filters never reload
    // Inactive accounts are not among the loaded rows, so this box does cause one reload. The type
    // and balance filters stay on, and the inactive standard account at 150 brings the count from
    // 2 to 3.
    e->caseInactifs()->setChecked(true);
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == n + 1; }, 10000));
    EXPECT_EQ(e->compte()->text(), "3 client(s)");
}

TEST_F(EcransComptes, SupprimerDemandeConfirmationPuisRecharge) {
    const qint64 id = client("Awa Koné", "500");
    auto* e = naviguer<ClientsScreen>(2);
    ASSERT_TRUE(testsupport::attendre([&] { return !e->chargement(); }, 10000));
    // This only opens the question; the row is deleted once the button in the dialog is clicked.
    e->_confirmerSuppression(e->modele()->clientsFiltres().value(0));
    DialogueSuperpose* d = dialogue();
    ASSERT_TRUE(d);
    EXPECT_TRUE(textes(d).contains("Supprimer « Awa Koné » définitivement ?"));
    QPushButton* oui = nullptr;
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "Supprimer") oui = b;
    ASSERT_TRUE(oui);
    oui->click();
    // The list is read below with no further wait, so it must already be reloaded when this
    // message shows.
    ASSERT_TRUE(testsupport::attendre([&] { return barre() == "Client supprimé"; }, 10000));
    EXPECT_EQ(compter("clients", "id = :id", {{"id", id}}), 0);
    EXPECT_EQ(e->etatCorps(), "aucunClient");
    EXPECT_EQ(e->compte()->text(), "0 client(s)");
}

// Follows one client through the statement: search, choice, filter, period, then the printed
// document, whose text is read back from the PDF bytes.
TEST_F(EcransComptes, LeReleveChercheChoisitEtImprimeLaPeriode) {
    const qint64 awa = client("Awa Koné", "2000", "standard", "0701020304");
    client("Bintou", "0");
    // The figures agree with the balance given to the account: two folios of 5000 make 10 000 of
    // debit, less 5000 paid at once and 3000 paid later, which leaves 2000.
    sql("INSERT INTO folios (client_id, type_folio, statut, montant_total, montant_paye, mode_paiement, created_at) "
        "VALUES (:c, 'encaissement', 'ferme', 5000, 5000, 'especes', '2025-03-10 09:00:00'), "
        "(:c, 'commande', 'ferme', 5000, NULL, NULL, '2025-03-10 09:00:00')",
        {{"c", awa}});
    sql("INSERT INTO versements_client (client_id, montant, created_at) VALUES (:c, 3000, '2025-03-12 11:00:00')",
        {{"c", awa}});
    auto* e = naviguer<HistoriqueMouvementsScreen>(9);
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsClients() == 1; }, 10000));
    EXPECT_EQ(e->clients().size(), 2);
    EXPECT_EQ(e->etatMouvements(), "selection");
    // Three quick letters: one reload, 400 ms after the last.
    e->champRecherche()->setText("A");
    e->champRecherche()->setText("Aw");
    e->champRecherche()->setText("Awa");
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsClients() == 2; }, 5000));
    // The count has reached 2; after this pause the timer must be stopped and the count still 2,
    // which shows the first two letters started no load of their own.
    testsupport::attendreRepos();
    EXPECT_FALSE(e->findChild<QTimer*>(QStringLiteral("attenteRecherche"))->isActive());
    EXPECT_EQ(e->chargementsClients(), 2);
    ASSERT_EQ(e->clients().size(), 1);
    e->_selectionnerClient(e->clients().first());
    EXPECT_FALSE(e->boutonImprimer()->isEnabled());  // emptied while loading
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsMouvements() == 1; }, 10000));
    EXPECT_EQ(e->mouvements().size(), 3);
    EXPECT_EQ(e->pied()->text(), "3 mouvement(s)");
    EXPECT_EQ(normal(e->totalDebitLabel()->text()), "10 000 FCFA");
    EXPECT_EQ(normal(e->totalCreanceLabel()->text()), "2 000 FCFA");
    EXPECT_TRUE(e->boutonImprimer()->isEnabled());
    // Setting the filter or the period is followed by an explicit load, and each wait expects the
    // counter to have gone up by one.
    e->definirFiltre("versement");
    e->_chargerMouvements();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsMouvements() == 2; }, 10000));
    // A payment is not a debit, so with payments alone the total falls to zero.
    EXPECT_EQ(normal(e->totalDebitLabel()->text()), "0 FCFA");
    e->definirFiltre("tous");
    e->definirPeriode(QDate(2025, 3, 1), QDate(2025, 3, 31));
    e->_chargerMouvements();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsMouvements() == 3; }, 10000));

    e->_imprimerMouvements();
    DialogueSuperpose* choix = dialogue("choixImpression");
    ASSERT_TRUE(choix);
    EXPECT_TRUE(textes(choix).contains("3 mouvement(s) — Awa Koné\n01/03/2025 → 31/03/2025"))
        << textes(choix).toStdString();
    choix->findChild<QPushButton*>("apercu")->click();
    ApercuPdf* a = nullptr;
    // The preview appears some time after the click and its document later still, so each try
    // looks it up again and then asks whether it is ready.
    ASSERT_TRUE(testsupport::attendre([&] { return (a = fenetre.findChild<ApercuPdf*>()) && a->estPret(); }, 20000));
    const QString t = normal(testpdf::LecturePdf(a->octets()).lignesBrutes().join('\n'));
    EXPECT_TRUE(t.contains("HISTORIQUE DES MOUVEMENTS Du 01/03/2025 au 31/03/2025")) << t.toStdString();
    EXPECT_TRUE(t.contains("Client : Awa Koné Tél. : 0701020304 Ardoise : 2 000 FCFA")) << t.toStdString();
    EXPECT_TRUE(t.contains("Total Débit : 10 000 FCFA")) << t.toStdString();
    a->fermer();
}

// The sale with no client counts as a line of its own, hence two lines: 10000 + 10000 + 2000 = 22
// 000 in all. With 12 000 paid, 10 000 remains, the amount of the unpaid order.
TEST_F(EcransComptes, LeClassementNeRechargeQuAvecActualiser) {
    const qint64 awa = client("Awa Koné", "2500", "standard", "0701");
    // The rows are dated today because the first load runs before the test sets any period.
    const QDate j = QDate::currentDate();
    sql("INSERT INTO folios (client_id, type_folio, statut, montant_total, montant_paye, created_at) VALUES "
        "(:c, 'encaissement', 'ferme', 10000, 10000, :d), (:c, 'commande', 'ferme', 10000, NULL, :d), "
        "(NULL, 'encaissement', 'ferme', 2000, 2000, :d)",
        {{"c", awa}, {"d", j.startOfDay()}});
    auto* e = naviguer<PerformanceClientsScreen>(10);
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == 1; }, 10000));
    ASSERT_EQ(e->performances().size(), 2);
    EXPECT_EQ(e->compte()->text(), "2 client(s) actif(s)");
    EXPECT_EQ(normal(e->totauxPied()[0]->text()), "22 000");
    EXPECT_EQ(normal(e->totauxPied()[2]->text()), "10 000");
    EXPECT_EQ(e->etatListe(), "table");
    // The period's text changes at once, while the list keeps its two lines until the button is
    // clicked. Nothing was sold in those two days of 2020, so the reload then gives an empty list.
    e->definirDu(QDate(2020, 1, 1));
    e->definirAu(QDate(2020, 1, 2));
    EXPECT_TRUE(e->textePeriode()->text().contains("01/01/2020"));
    EXPECT_EQ(e->performances().size(), 2);  // no reload until "Actualiser"
    e->boutonActualiser()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == 2; }, 10000));
    EXPECT_EQ(e->etatListe(), "vide");
    EXPECT_FALSE(e->boutonImprimer()->isEnabled());
}

// Each screen alone in a window of the given width: the window keeps that width (the wide form never
// asks for more than 700), the list takes the cards below 700 and the table from 700, and nothing
// overlaps; pictured in both themes.
TEST_F(EcransComptes, LesDeuxFormesTiennentDeChaqueCoteDeSeptCents) {
    const qint64 awa = client("Awa Koné", "2500", "standard", "0701020304");
    client("Bar Le Palmier", "-3000", "standard", "0102030405");
    sql("INSERT INTO folios (client_id, type_folio, statut, montant_total, montant_paye, mode_paiement, created_at) "
        "VALUES (:c, 'encaissement', 'ferme', 10000, 7500, 'especes', '2025-03-10 09:00:00'), "
        "(:c, 'commande', 'ferme', 10000, NULL, NULL, '2025-03-10 09:00:00')",
        {{"c", awa}});
    sql("INSERT INTO versements_client (client_id, montant, created_at) VALUES (:c, 3000, '2025-03-12 11:00:00')",
        {{"c", awa}});
    // The screens are built directly with this clock instead of through the dashboard, so the rows
    // of 10 and 12 March 2025 fall in the period shown whatever day the test runs.
    const HorlogeFixe horloge(QDateTime(QDate(2025, 3, 15), QTime(18, 0)));
    struct Cas {
        const char* ecran;
        int largeur;
        bool sombre;
    };
    std::vector<Cas> cas;
    // Sixteen cases: two screens, four widths and two themes. 699 and 700 stand on either side of
    // the change of form.
    for (const char* e : {"releve", "performance"})
        for (int l : {600, 699, 700, 1366})
            for (bool sombre : {false, true}) cas.push_back({e, l, sombre});
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.ecran).arg(c.largeur).arg(c.sombre).toStdString());
        // Declared before the window, so it is destroyed after it at the end of each turn.
        testsupport::ThemeApplique theme(c.sombre);
        const QSize taille(c.largeur, 768);
        QWidget f;
        f.resize(taille);
        auto* v = new QVBoxLayout(&f);
        v->setContentsMargins(0, 0, 0, 0);
        QWidget* ecran = nullptr;
        // Only one of these two is set per turn, and the checks below choose their branch by
        // testing releve.
        HistoriqueMouvementsScreen* releve = nullptr;
        PerformanceClientsScreen* perf = nullptr;
        if (QByteArray(c.ecran) == "releve")
            ecran = releve = new HistoriqueMouvementsScreen(&db(), horloge, &f);
        else
            ecran = perf = new PerformanceClientsScreen(&db(), horloge, &f);
        v->addWidget(ecran);
        f.show();
        if (releve) {
            ASSERT_TRUE(testsupport::attendre([&] { return releve->chargementsClients() == 1; }, 10000));
            for (const ClientSolde& cs : releve->clients())
                if (cs.id == awa) releve->_selectionnerClient(cs);
            ASSERT_TRUE(testsupport::attendre([&] { return releve->chargementsMouvements() == 1; }, 10000));
        } else {
            ASSERT_TRUE(testsupport::attendre([&] { return perf->chargementsTermines() == 1; }, 10000));
            // Of the two accounts only Awa has folios, so the ranking has a single line.
            ASSERT_EQ(perf->performances().size(), 1);
        }
        testsupport::attendreRepos();
        // The loaded content may have changed the window's size. A layout's minimum size also
        // limits its window, so a screen needing more than the width asked for never lets the size
        // match, and the wait fails.
        f.resize(taille);
        EXPECT_TRUE(testsupport::attendre(
            [&] {
                if (f.size() == taille) return true;
                f.resize(taille);
                return false;
            },
            3000))
            << f.width() << "x" << f.height();
        testsupport::attendreRepos();
        const bool etroit = c.largeur < 700;
        if (releve) {
            EXPECT_EQ(releve->estEtroit(), etroit);
            EXPECT_EQ(releve->etatMouvements(), etroit ? "cartes" : "table");
            // With a client chosen, the narrow form hides the client list and leaves the room to
            // the movements.
            EXPECT_EQ(releve->panneauClients()->isVisible(), !etroit);
            EXPECT_EQ(releve->mouvements().size(), 3);
        } else {
            EXPECT_EQ(perf->estEtroit(), etroit);
            EXPECT_EQ(perf->etatListe(), etroit ? "cartes" : "table");
        }
        testsupport::dansLaFenetre(f, ecran);
        // The names belong to two different screens: those of the other one are not found, and a
        // bar hidden in the current form is passed over.
        for (const char* barre : {"controlesMouvements", "piedMouvements", "filtresPerformance", "piedPerformance"})
            if (auto* b = ecran->findChild<QWidget*>(QLatin1String(barre)); b && b->isVisibleTo(ecran)) {
                SCOPED_TRACE(barre);
                testsupport::piecesEntieres(b);
            }
        testsupport::sansChevauchement(ecran);
        testsupport::capturer(
            f, QStringLiteral("%1_%2_%3").arg(c.ecran).arg(c.largeur).arg(c.sombre ? "sombre" : "clair"));
        // Background work has to end before the window and its screen are destroyed at the end of
        // the turn.
        tache::attendreFin();
    }
}

using testsupport::CasRendu;

// The using line makes capturer("name") mean the fixture's version, which waits for the screens to
// settle and pictures the main window.
class RenduComptes : public testsupport::RenduDe<EcransComptes> {
protected:
    using EcransComptes::capturer;
};

TEST_P(RenduComptes, LesEcransEtLeursDocumentsSeMontrent) {
    const CasRendu c = GetParam();
    const QString n = c.suffixe();
    creerComptes();
    const qint64 awa = valeur("SELECT id FROM clients WHERE nom = 'Awa Koné'").toLongLong();
    const QDate j = QDate::currentDate();
    // Two folios a day over six days, going back from today. The paid amount alternates: for i = 1
    // the 5000 is paid in full, for i = 2 only 1000 of 6500 is.
    for (int i = 0; i < 6; ++i) {
        const QDateTime q(j.addDays(-i), QTime(9 + i, 15));
        sql("INSERT INTO folios (client_id, type_folio, statut, montant_total, montant_paye, mode_paiement, "
            "created_at) "
            "VALUES (:c, 'encaissement', 'ferme', :t, :p, 'especes', :q), (:c, 'commande', 'ferme', :t, NULL, NULL, "
            ":q)",
            {{"c", awa}, {"t", 3500 + 1500 * i}, {"p", i % 2 ? 3500 + 1500 * i : 1000}, {"q", q}});
    }
    sql("INSERT INTO versements_client (client_id, montant, mode_paiement, notes, created_at) VALUES "
        "(:c, 5000, 'especes', 'acompte', :q)",
        {{"c", awa}, {"q", QDateTime(j.addDays(-2), QTime(17, 40))}});
    sql("INSERT INTO retour_produit (client_id, montant, created_at) VALUES (:c, 1200, :q)",
        {{"c", awa}, {"q", QDateTime(j.addDays(-1), QTime(12, 0))}});

    auto* comptes = naviguer<ClientsScreen>(2, c.taille);
    ASSERT_TRUE(comptes);
    ASSERT_TRUE(testsupport::attendre([&] { return !comptes->chargement(); }, 10000));
    EXPECT_LE(comptes->vue()->width(), comptes->width());
    capturer("comptes_" + n);
    // A copy, since the same account is used again for the form after the sheet is closed.
    Client choisi = comptes->modele()->clientsFiltres().value(0);
    comptes->_ouvrirFiche(choisi);
    DialogFicheClient* fiche = nullptr;
    ASSERT_TRUE(testsupport::attendre(
        [&] { return (fiche = fenetre.findChild<DialogFicheClient*>()) && !fiche->chargement(); }, 10000));
    capturer("comptes_" + n + "_fiche");
    fiche->_ouvrirVersement();
    DialogVersement* v = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] { return (v = fenetre.findChild<DialogVersement*>()) != nullptr; }, 10000));
    v->champMontant()->setText("15000");
    capturer("comptes_" + n + "_versement");
    // The sheet and the payment dialog are both open here; all are closed so that the next picture
    // shows the form alone.
    for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
    comptes->_ouvrirFormulaire(choisi);
    capturer("comptes_" + n + "_formulaire");
    for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
    tache::attendreFin();
    comptes->_imprimerCredit();
    DialogueSuperpose* choix = dialogue("choixImpression");
    ASSERT_TRUE(choix);
    capturer("comptes_" + n + "_choix");
    choix->findChild<QPushButton*>("apercu")->click();
    ApercuPdf* a = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] { return (a = fenetre.findChild<ApercuPdf*>()) && a->estPret(); }, 20000));
    // The preview card must leave at least 48 pixels of the window's width free: in a window 1280
    // wide it may take 1232.
    EXPECT_LE(a->carte()->width(), c.taille.width() - 48);
    capturer("comptes_" + n + "_apercu_credit");
    a->fermer();
    // Running tasks end before the next naviguer replaces the dashboard and the list screen with
    // it.
    tache::attendreFin();

    auto* releve = naviguer<HistoriqueMouvementsScreen>(9, c.taille);
    ASSERT_TRUE(testsupport::attendre([&] { return releve->chargementsClients() == 1; }, 10000));
    capturer("releve_" + n);
    for (const ClientSolde& cs : releve->clients())
        if (cs.id == awa) releve->_selectionnerClient(cs);
    ASSERT_TRUE(testsupport::attendre([&] { return releve->chargementsMouvements() == 1; }, 10000));
    // Six days of two folios make 12, plus one payment and one product return: 14.
    EXPECT_EQ(releve->mouvements().size(), 14);
    capturer("releve_" + n + "_client");
    releve->_imprimerMouvements();
    dialogue("choixImpression")->findChild<QPushButton*>("apercu")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return (a = fenetre.findChild<ApercuPdf*>()) && a->estPret(); }, 20000));
    capturer("releve_" + n + "_apercu");
    a->fermer();
    tache::attendreFin();

    auto* perf = naviguer<PerformanceClientsScreen>(10, c.taille);
    ASSERT_TRUE(testsupport::attendre([&] { return perf->chargementsTermines() == 1; }, 10000));
    // Ten days back covers the six days of sales; the load is called directly instead of through
    // the button.
    perf->definirDu(j.addDays(-10));
    perf->_charger();
    ASSERT_TRUE(testsupport::attendre([&] { return perf->chargementsTermines() == 2; }, 10000));
    // The form depends on the screen's own width, not on the window's.
    EXPECT_EQ(perf->etatListe(), perf->width() >= 700 ? "table" : "cartes");
    capturer("performance_" + n);
    perf->_imprimerListe();
    dialogue("choixImpression")->findChild<QPushButton*>("apercu")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return (a = fenetre.findChild<ApercuPdf*>()) && a->estPret(); }, 20000));
    capturer("performance_" + n + "_apercu");
    a->fermer();
    tache::attendreFin();
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduComptes, ::testing::ValuesIn(testsupport::casRendu()), testsupport::nomCasRendu);

// Two taps as the window system hands them to the list: the second press comes as a double click.
void doubleTap(QWidget* w, QPoint pos) {
    // The order is press, release, double click, release: the list never gets a second plain
    // press, so code counting presses would see only one.
    for (QEvent::Type appui : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
        QMouseEvent a(appui, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &a);
        // On release the left button is the cause of the event but no longer among those held,
        // hence NoButton.
        QMouseEvent l(QEvent::MouseButtonRelease, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &l);
    }
}

// A double tap on a row opens that row's menu where the row is, and no sheet; a single tap opens the
// row's sheet.
TEST_F(EcransComptes, LeDoubleTapOuvreLeMenuAuCentreDeLaPage) {
    creerComptes();
    auto* e = naviguer<ClientsScreen>(2);
    ASSERT_TRUE(e);
    ASSERT_TRUE(testsupport::attendre([&] { return !e->chargement(); }, 10000));
    testsupport::attendreRepos();
    QTableView* vue = e->vue();
    // The rectangle is in the viewport's coordinates, so the events are sent to the viewport and
    // not to the table.
    const QRect ligne = vue->visualRect(vue->model()->index(3, 1));
    doubleTap(vue->viewport(), ligne.center());
    QMenu* menu = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] {
        menu = e->findChild<QMenu*>(QStringLiteral("menuClient"));
        return menu && menu->isVisible();
    }));
    // Wherever the row is: the centre of the page's own area.
    const QPoint centre = e->mapToGlobal(e->rect().center());
    // The menu's top left corner is expected at the centre of the page, within 2 pixels. The third
    // check makes sure it did not open at the bottom of the row instead.
    EXPECT_LE(std::abs(menu->geometry().top() - centre.y()), 2) << menu->geometry().top() << " " << centre.y();
    EXPECT_LE(std::abs(menu->geometry().left() - centre.x()), 2) << menu->geometry().left() << " " << centre.x();
    EXPECT_GT(std::abs(menu->geometry().top() - vue->viewport()->mapToGlobal(ligne.bottomLeft()).y()), 2);
    QStringList entrees;
    for (QAction* a : menu->actions()) entrees << a->text();
    EXPECT_EQ(entrees, (QStringList{"Fiche & Versement", "Modifier", "Supprimer"}));
    menu->close();
    // The first tap of the pair was complete in itself, yet it must not have opened the sheet.
    EXPECT_EQ(fenetre.findChild<DialogFicheClient*>(), nullptr);

    // The same row tapped once: a single press and release, after which the sheet is given time to
    // appear.
    QMouseEvent a(QEvent::MouseButtonPress, QPointF(ligne.center()),
                  QPointF(vue->viewport()->mapToGlobal(ligne.center())), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(vue->viewport(), &a);
    QMouseEvent l(QEvent::MouseButtonRelease, QPointF(ligne.center()),
                  QPointF(vue->viewport()->mapToGlobal(ligne.center())), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vue->viewport(), &l);
    ASSERT_TRUE(testsupport::attendre([&] { return fenetre.findChild<DialogFicheClient*>() != nullptr; }, 10000));

    // A page with no laid-out area falls back to the window's point 400, 300.
    e->hide();
    EXPECT_EQ(e->pointMenuDoubleTap(), e->window()->mapToGlobal(QPoint(400, 300)));
}

}  // namespace
}  // namespace comptestest

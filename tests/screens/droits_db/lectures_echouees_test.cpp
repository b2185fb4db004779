// The list screens with the server gone: a list that was read keeps its rows and says in its place
// that it could not be read again; a list never read shows the sentence instead of its empty text
// ("Aucun client" would claim the shop has none). With the server back, « Réessayer » reads again,
// without a restart.

#include "lectures_echouees.h"

#include "screens/avoirs_boissons/avoirs_boissons_screen.h"
#include "screens/caisse/bilan_produits_screen.h"
#include "screens/caisse/correction_stock_screen.h"
#include "screens/caisse/en_cours_screen.h"
#include "screens/caisse/historique_arrets_screen.h"
#include "screens/caisse/historique_corrections_stock_screen.h"
#include "screens/clients/dialog_fiche_client.h"
#include "screens/commandes/commandes_non_encaissees_screen.h"
#include "screens/commandes/commandes_serveurs_screen.h"
#include "screens/commandes/mes_commandes_serveur_screen.h"
#include "screens/encaissement/caisse_encaissement_screen.h"
#include "screens/encaissement/encaissement_etat.h"
#include "screens/impression/file_impression_screen.h"
#include "screens/journaux/journal_ventes_screen.h"
#include "screens/retours/journal_retour_screen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <string>

namespace lectures_echouees_test {

// Value-parameterised fixture: each CasListe gets its own fixture object, so every case starts
// from newly written rows, a new window and a post whose link is up. When the base SetUp skips,
// gtest leaves the test body out as well.
class LecturesEchouees : public BaseLectures, public ::testing::WithParamInterface<CasListe> {};
// The same fixture without a parameter, for the tests whose sentence, filter or tiles do not fit
// the CasListe pattern. They use TEST_F, where GetParam() is not available.
class ListeJamaisLue : public BaseLectures {};

// A list read once, then the server gone: the rows stay, the sentence and « Réessayer » say it; the
// server back, « Réessayer » reads again.
TEST_P(LecturesEchouees, GardeSesLignesEtRelitAuRetourDuServeur) {
    const CasListe& c = GetParam();
    // With quoi "les clients" this gives "Impossible de lire les clients : le serveur ne répond
    // pas". It is compared whole later on, so a changed word or space in the strip fails the case.
    // The table's texts hold accents, hence fromUtf8.
    const QString attendue = QStringLiteral("Impossible de lire ") + QString::fromUtf8(c.quoi) +
                             QStringLiteral(" : le serveur ne répond pas");
    // ouvrir() gives null when no route carries this class name or the route has no factory, so a
    // misspelt name in the table stops here.
    QWidget* ecran = ouvrir(c.ecran);
    ASSERT_TRUE(ecran);
    // A null ligne becomes an empty text, which every cell "contains". The checks below therefore
    // test c.ligne itself and never rely on ligne being empty.
    const QString ligne = QString::fromUtf8(c.ligne ? c.ligne : "");
    if (c.ligne) {
        // The row has to be in view before the link is cut; otherwise the case would exercise a
        // list never read instead of one that keeps what it had.
        ASSERT_TRUE(testsupport::attendre([&] { return montre(ecran, ligne); }));
    }
    // No sentence may stand before the cut, so that the one awaited below can only come from the
    // read made without the server.
    EXPECT_TRUE(phrase(ecran).isEmpty());

    poste_->couper();
    // The strip is still hidden here, so reessayer(), which looks for a visible button, would
    // report a failure. click() also works on a hidden button as long as it is enabled, which
    // gives the same way to start a new read on all these screens.
    for (auto* b : ecran->findChildren<QPushButton*>(QStringLiteral("reessayerLecture"))) b->click();
    ASSERT_TRUE(testsupport::attendre([&] { return phrase(ecran) == attendue; }, 20000)) << phrase(ecran).toStdString();
    testsupport::attendreRepos();
    // The picture is taken before the checks on rows and empty text, so it exists even when one of
    // them fails. For the first case it is named "lecture_echouee_clients".
    testsupport::capturer(*fenetre, QStringLiteral("lecture_echouee_") + QLatin1String(c.nomCas));
    // A case with a row must still show it. A case without one has an empty list, the very state
    // in which its empty text would normally come up, so that text is checked instead. With
    // neither a row nor an object name, only the sentence's coming and going is tested.
    if (c.ligne) {
        EXPECT_TRUE(montre(ecran, ligne));
    } else if (*c.vide) {
        auto* vide = ecran->findChild<QWidget*>(QLatin1String(c.vide));
        // The widget must exist before its visibility means anything: a renamed object would
        // otherwise go unnoticed, or be dereferenced as null.
        ASSERT_TRUE(vide);
        EXPECT_FALSE(vide->isVisibleTo(ecran));  // no "Aucun …" under the sentence
    }

    poste_->retablir();
    // This time the button must be visible, since the user has no other sign of how to read again;
    // reessayer() adds a failure if it is not.
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return phrase(ecran).isEmpty(); }, 20000));
    testsupport::attendreRepos();
    if (c.ligne) {
        EXPECT_TRUE(montre(ecran, ligne));
    }
}

// The row texts must match what BaseLectures::SetUp() writes: "Awa Koné" is client 5, "Flag 65 cl"
// product 3, "Moussa Traoré" the holder of credit 12. ligne may be nullptr, but vide must be at
// least "", because the test dereferences it when there is no row. nomCas becomes the end of the
// gtest name and of the picture's name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Ecrans, LecturesEchouees,
    ::testing::Values(
        CasListe{"ClientsScreen", "les clients", "Awa Koné", "aucunClient", "clients"},
        CasListe{"VenteScreen", "les produits", "Flag 65 cl", "vueVide", "caisse"},
        CasListe{"AvoirsScreen", "les avoirs", "Moussa Traoré", "", "avoirs"},
        CasListe{"JournalEncaissementScreen", "les encaissements", nullptr, "videJournal", "journalEncaissements"},
        CasListe{"JournalCommandeScreen", "les commandes", nullptr, "videJournal", "journalCommandes"},
        CasListe{"JournalRetourScreen", "les retours", nullptr, "", "journalRetours"},
        CasListe{"DepensesCaisseScreen", "les dépenses", nullptr, "", "depenses"},
        CasListe{"VersementBancaireScreen", "les versements", nullptr, "", "versements"},
        CasListe{"AvoirsBoissonsScreen", "les consignations", nullptr, "", "consignations"},
        CasListe{"HistoriqueArretsScreen", "les arrêts de caisse", nullptr, "aucunArret", "arrets"},
        CasListe{"HistoriqueCorrectionsStockScreen", "les corrections de stock", nullptr, "", "correctionsDeStock"},
        CasListe{"CommandesNonEncaisseesScreen", "les commandes", nullptr, "", "commandesNonEncaissees"},
        CasListe{"MesCommandesServeurScreen", "vos commandes", nullptr, "", "mesCommandes"},
        CasListe{"PerformanceClientsScreen", "les performances des clients", nullptr, "aucuneVente", "performances"},
        CasListe{"HistoriqueMouvementsScreen", "les clients", nullptr, "", "mouvementsClients"},
        CasListe{"MouvementsScreen", "ce rapport", nullptr, "", "rapportMouvements"},
        CasListe{"FileImpressionScreen", "la file d'impression", nullptr, "", "fileImpression"},
        CasListe{"CommandesServeursScreen", "les commandes des serveurs", nullptr, "", "commandesServeurs"},
        CasListe{"BilanProduitsScreen", "le bilan des produits", "Flag 65 cl", "", "bilanProduits"},
        CasListe{"CommandeServeurScreen", "les produits", "Flag 65 cl", "", "grilleServeur"}),
    [](const ::testing::TestParamInfo<CasListe>& i) { return std::string(i.param.nomCas); });

// A list never read, the server gone from the start: the sentence in place of "Aucun client", and the
// list once the server is back.
TEST_F(ListeJamaisLue, ClientsNeSeDitPasVide) {
    // Cutting before ouvrir() makes the screen's very first read fail, so it has no earlier rows
    // to fall back on.
    poste_->couper();
    QWidget* ecran = ouvrir("ClientsScreen");
    ASSERT_TRUE(ecran);
    ASSERT_TRUE(testsupport::attendre(
        [&] { return phrase(ecran) == QStringLiteral("Impossible de lire les clients : le serveur ne répond pas"); },
        20000))
        << phrase(ecran).toStdString();
    auto* aucun = ecran->findChild<QWidget*>(QStringLiteral("aucunClient"));
    ASSERT_TRUE(aucun);
    // The list has no rows at this point, yet the empty text must stay hidden: nothing was read,
    // so nothing is known about the number of clients.
    EXPECT_FALSE(aucun->isVisibleTo(ecran));
    poste_->retablir();
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return montre(ecran, QStringLiteral("Awa Koné")); }, 20000));
    // Checked without a further wait: once the client is in view, the sentence must already be
    // gone.
    EXPECT_TRUE(phrase(ecran).isEmpty());
}

// A database failure that is not a lost link: a sentence of the same form, without the server's words.
TEST_F(ListeJamaisLue, UneErreurDeLaBaseSeDitSansLeTexteDuServeur) {
    // The link stays up here. The read reaches the server, which refuses it because the table is
    // missing, and that leads to the other ending of the sentence.
    sql("RENAME TABLE avoirs TO avoirs_de_cote");
    // A failed ASSERT leaves the test at once; the guard then gives the table its name back, so
    // that what runs afterwards still finds avoirs.
    auto remettre = qScopeGuard([this] { sql("RENAME TABLE avoirs_de_cote TO avoirs"); });
    QWidget* ecran = ouvrir("AvoirsScreen");
    ASSERT_TRUE(ecran);
    EXPECT_TRUE(testsupport::attendre(
        [&] {
            // Equality rather than contains(): any server text added after the sentence would fail
            // the test.
            return phrase(ecran) ==
                   QStringLiteral("Impossible de lire les avoirs : la base de données a refusé la lecture");
        },
        20000))
        << phrase(ecran).toStdString();
    // The table must be back before the new read, so the renaming is done by hand. The guard is
    // dismissed first, or it would rename a second time at the end of the test, when
    // avoirs_de_cote no longer exists.
    remettre.dismiss();
    sql("RENAME TABLE avoirs_de_cote TO avoirs");
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return montre(ecran, QStringLiteral("Moussa Traoré")); }, 20000));
    EXPECT_TRUE(phrase(ecran).isEmpty());
}

// The product balance never read: the sentence alone, neither "Aucun produit actif" nor "0 produit(s)".
TEST_F(ListeJamaisLue, LeBilanDesProduitsNeSeDitPasVide) {
    poste_->couper();
    // The cast gives access to texteVide() and statut(). It yields null both when the screen was
    // not built and when the route builds another class, so one ASSERT covers the two.
    auto* ecran = qobject_cast<BilanProduitsScreen*>(ouvrir("BilanProduitsScreen"));
    ASSERT_TRUE(ecran);
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            return phrase(ecran) ==
                   QStringLiteral("Impossible de lire le bilan des produits : le serveur ne répond pas");
        },
        20000))
        << phrase(ecran).toStdString();
    EXPECT_FALSE(ecran->texteVide()->isVisibleTo(ecran));
    // Any count is excluded, not just zero: a number of products under the sentence would present
    // a failed read as a result.
    EXPECT_FALSE(ecran->statut()->text().contains(QStringLiteral("produit(s)")));
    poste_->retablir();
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return montre(ecran, QStringLiteral("Flag 65 cl")); }, 20000));
    EXPECT_TRUE(phrase(ecran).isEmpty());
}

// The closings' register filter read while the server was gone: offered once the server is back, with
// the next read of the closings, without a restart.
TEST_F(ListeJamaisLue, LesCaissesDuFiltreDesArretsSontLuesAuRetourDuServeur) {
    poste_->couper();
    auto* ecran = qobject_cast<HistoriqueArretsScreen*>(ouvrir("HistoriqueArretsScreen"));
    ASSERT_TRUE(ecran);
    // Any sentence will do, as the exact wording for the closings is covered by the "arrets" case.
    // What matters is that the first reads were made without the server.
    ASSERT_TRUE(testsupport::attendre([&] { return !phrase(ecran).isEmpty(); }, 20000));
    // The closings and the filter's registers are both read when the screen opens. Waiting for
    // rest lets the second one end too, so that an empty list means a failed read and not one
    // still under way.
    testsupport::attendreRepos();
    EXPECT_TRUE(ecran->caisses().isEmpty());
    poste_->retablir();
    reessayer(ecran);
    // « Réessayer » stands for the closings, but the registers have to come back with the same
    // click; no other action is made on the filter.
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran->caisses().isEmpty(); }, 20000));
    // The combo box is looked up without an object name, so the test relies on the register filter
    // being the first one findChild() meets. findText() gives -1 for an absent text, hence the
    // comparison with 0.
    auto* choix = ecran->findChild<QComboBox*>();
    ASSERT_TRUE(choix);
    EXPECT_GE(choix->findText(QStringLiteral("Caisse bar")), 0);
}

// The closing screen of a user without a register starts on every active register: read once, then the
// server gone, the tiles stay and the sentence says it; never read, the sentence stands in place of
// "Aucune caisse active".
TEST_F(ListeJamaisLue, LesCaissesActivesDeLArretGardentLeursTuiles) {
    // This replaces the fixture's SessionCaisse, which always answers register 1. It has to be in
    // sv before ouvrir(), because the screen's factory receives its services from there.
    FauxSession sansCaisse;
    sansCaisse.connecterComme(QStringLiteral("admin"));
    sv.session = &sansCaisse;
    const QString attendue = QStringLiteral("Impossible de lire les caisses : le serveur ne répond pas");
    // Counts visible tiles only: isVisibleTo() adds 1 or 0. The expected number is 1, for the
    // "Caisse bar" that SetUp() writes.
    auto tuiles = [](QWidget* ecran) {
        int n = 0;
        for (auto* t : ecran->findChildren<QPushButton*>(QStringLiteral("tuileCaisse"))) n += t->isVisibleTo(ecran);
        return n;
    };
    auto aucune = [](QWidget* ecran) {
        for (auto* l : ecran->findChildren<QLabel*>(QStringLiteral("aucuneCaisse")))
            if (l->isVisibleTo(ecran)) return true;
        return false;
    };
    // This screen is re-read through its own refresh button, which is visible while nothing has
    // failed. The return after the first click means the failure is added only when no such button
    // is in view.
    auto actualiser = [](QWidget* ecran) {
        for (auto* b : ecran->findChildren<QAbstractButton*>(QStringLiteral("actualiserGlobal")))
            if (b->isVisibleTo(ecran)) return b->click();
        ADD_FAILURE() << "pas de bouton d'actualisation visible";
    };

    QWidget* ecran = ouvrir("EnCoursScreen");
    ASSERT_TRUE(ecran);
    ASSERT_TRUE(testsupport::attendre([&] { return tuiles(ecran) == 1; }, 20000));
    poste_->couper();
    actualiser(ecran);
    ASSERT_TRUE(testsupport::attendre([&] { return phrase(ecran) == attendue; }, 20000)) << phrase(ecran).toStdString();
    testsupport::attendreRepos();
    // The tile read before the cut stays: the failed refresh must not clear what was there.
    EXPECT_EQ(tuiles(ecran), 1);
    poste_->retablir();
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return phrase(ecran).isEmpty() && tuiles(ecran) == 1; }, 20000));

    // The second half needs a screen that has never read anything, so the first window is
    // destroyed. Its background tasks are then waited for, in the same order as TearDown(), so
    // that none of them is still running when the link is cut again.
    fenetre.reset();
    tache::attendreFin();
    poste_->couper();
    ecran = ouvrir("EnCoursScreen");
    ASSERT_TRUE(testsupport::attendre([&] { return phrase(ecran) == attendue; }, 20000)) << phrase(ecran).toStdString();
    testsupport::attendreRepos();
    // No tile was ever read, so this is where "Aucune caisse active" would wrongly show up beside
    // the sentence.
    EXPECT_FALSE(aucune(ecran));
    poste_->retablir();
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return phrase(ecran).isEmpty() && tuiles(ecran) == 1; }, 20000));
}

// A detail (a dialog, or the detail beside a list) whose read failed: the sentence in place of its
// lines, never its empty text; the server back, « Réessayer » shows the lines.
struct CasDetail {
    const char* ecran;  // the screen it opens over, as the router builds it
    const char* quoi;   // what its sentence says it could not read
    const char* vide;   // the object name of the empty text the sentence replaces ("" when none)
    const char* ligne;  // a text of its lines once read; none: only the sentence goes
    // Opens the detail once the link is cut. It is a plain function pointer, so the lambdas of the
    // table cannot capture anything: the post, the services and the printer are passed in for the
    // dialogs that must be built by hand.
    void (*ouvrir)(QWidget* ecran, testsupport::PosteCoupable& poste, ServicesApplication& sv, ImprimanteTicket& imp);
    const char* nomCas;
};

// Serves both the table of details, through TEST_P, and a TEST_F further down. SetUp() and the
// helpers must therefore not call GetParam(), which is valid only in the parameterised tests.
class DetailsEchoues : public BaseLectures, public ::testing::WithParamInterface<CasDetail> {
protected:
    void SetUp() override {
        BaseLectures::SetUp();
        // The return in the base SetUp() leaves only that function. Without this second check, the
        // inserts below would run for a test already marked as skipped.
        if (IsSkipped()) return;
        // A pending order of the register with one line, its print job, and a stock verification with one
        // difference (pending and stored).
        sql("UPDATE boutiques SET caissier_unique_actif = 1");
        // Order 40 belongs to register 1, the one SessionCaisse answers, and to user 7 from the
        // base SetUp(). Its total agrees with the line below: 2 of product 3 at 600 make 1200. The
        // cases refer to the records by these ids: 40 for the order, 8 for the print job, 9 for
        // the stock verification.
        sql("INSERT INTO folios (id, type_folio, statut, caisse_id, client_nom_cache, cree_par, serveur_id, "
            "montant_total) VALUES (40, 'commande', 'en_attente', 1, 'Moussa Traoré', 7, 7, 1200)");
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, prix_unitaire, montant) "
            "VALUES (40, 3, 2, 600, 1200)");
        sql("INSERT INTO file_impression (id, type_document, folio_id, client_nom_cache, montant_cache) "
            "VALUES (8, 'ticket_vente', 40, 'Moussa Traoré', 1200)");
        // The same line goes into both tables, so the pending and the stored verification can each
        // be opened as number 9. The difference is counted minus expected: 20 - 24 = -4.
        for (const char* table : {"corrections_stock_lignes", "corrections_stock_historique_lignes"})
            sql(QStringLiteral("INSERT INTO %1 (correction_id, boisson_id, nom_produit_cache, stock_theorique, "
                               "stock_reel, ecart) VALUES (9, 3, 'Flag 65 cl', 24, 20, -4)")
                    .arg(QLatin1String(table)));
    }

    // Some shown text of the window (a label, or a row of a list in view) holds `texte`.
    bool affiche(const QString& texte) const {
        // The search starts from the window and not from the screen, because a dialog opened over
        // the screen need not be among the screen's children.
        for (auto* l : fenetre->findChildren<QLabel*>())
            if (l->isVisibleTo(fenetre.get()) && l->text().contains(texte)) return true;
        return montre(fenetre.get(), texte);
    }
    bool videVisible(const char* nom) const {
        // An empty name is how a case says it has no empty text to look for, so it is answered
        // before any search by name.
        if (!*nom) return false;
        for (auto* w : fenetre->findChildren<QWidget*>(QLatin1String(nom)))
            if (w->isVisibleTo(fenetre.get())) return true;
        return false;
    }
};

TEST_P(DetailsEchoues, DitQueLeDetailNAPasEteLuPuisLeMontre) {
    const CasDetail& c = GetParam();
    const QString attendue = QStringLiteral("Impossible de lire ") + QString::fromUtf8(c.quoi) +
                             QStringLiteral(" : le serveur ne répond pas");
    QWidget* ecran = ouvrir(c.ecran);
    ASSERT_TRUE(ecran);
    // The list behind must have finished loading before the cut. If its own read failed, its strip
    // would be in the window too, and phrase(), which keeps the last visible one, could return the
    // wrong sentence.
    testsupport::attendreRepos();
    poste_->couper();
    c.ouvrir(ecran, *poste_, sv, imprimante);
    // The whole window is searched, as the sentence may stand in a dialog or beside the list.
    ASSERT_TRUE(testsupport::attendre([&] { return phrase(fenetre.get()) == attendue; }, 20000))
        << phrase(fenetre.get()).toStdString();
    testsupport::attendreRepos();
    testsupport::capturer(*fenetre, QStringLiteral("detail_echoue_") + QLatin1String(c.nomCas));
    EXPECT_FALSE(videVisible(c.vide));  // no "Détail introuvable", "Aucun écart enregistré"… under it
    if (c.ligne) {
        // ligne has to be a text that the screen behind does not show by itself. The client choice
        // uses "Awa Koné" for that reason: the pending order behind it is in the name of Moussa
        // Traoré.
        EXPECT_FALSE(affiche(QString::fromUtf8(c.ligne)));
    }

    poste_->retablir();
    // The detail is not opened again: the same one must recover through its own button.
    reessayer(fenetre.get());
    // Both conditions are in one wait, because the sentence may go before the lines arrive. A case
    // without ligne has only the sentence to wait for.
    EXPECT_TRUE(testsupport::attendre(
        [&] { return phrase(fenetre.get()).isEmpty() && (!c.ligne || affiche(QString::fromUtf8(c.ligne))); }, 20000))
        << phrase(fenetre.get()).toStdString();
}

// Most lambdas fill in just the id, which is enough for the screen to read the record SetUp()
// wrote. Two cases open the same CaisseEncaissementScreen, so the test names come from nomCas and
// not from the class.
INSTANTIATE_TEST_SUITE_P(
    Details, DetailsEchoues,
    ::testing::Values(
        CasDetail{"CommandesNonEncaisseesScreen", "les lignes de la commande", "detailIntrouvable", "Flag 65 cl",
                  [](QWidget* e, testsupport::PosteCoupable&, ServicesApplication&, ImprimanteTicket&) {
                      VenteAEncaisser v;
                      v.id = 40;
                      qobject_cast<CommandesNonEncaisseesScreen*>(e)->_voirDetail(v);
                  },
                  "commandeNonEncaissee"},
        CasDetail{"MesCommandesServeurScreen", "les lignes de la commande", "detailIntrouvable", "Flag 65 cl",
                  [](QWidget* e, testsupport::PosteCoupable&, ServicesApplication&, ImprimanteTicket&) {
                      CommandeServeur c;
                      c.id = 40;
                      qobject_cast<MesCommandesServeurScreen*>(e)->_voirDetail(c);
                  },
                  "maCommande"},
        CasDetail{"CommandesServeursScreen", "les lignes de la commande", "detailIntrouvable", "Flag 65 cl",
                  [](QWidget* e, testsupport::PosteCoupable&, ServicesApplication&, ImprimanteTicket&) {
                      CommandeServeur c;
                      c.id = 40;
                      qobject_cast<CommandesServeursScreen*>(e)->_voirDetail(c);
                  },
                  "commandeServeur"},
        CasDetail{"FileImpressionScreen", "les lignes du document", "detailIntrouvable", "Flag 65 cl",
                  [](QWidget* e, testsupport::PosteCoupable&, ServicesApplication&, ImprimanteTicket&) {
                      // The job carries both its own id and that of order 40, which holds the line
                      // "Flag 65 cl" expected once the server is back.
                      FileImpressionJob job;
                      job.id = 8;
                      job.folioId = 40;
                      qobject_cast<FileImpressionScreen*>(e)->_voirDetail(job);
                  },
                  "travailImpression"},
        CasDetail{"HistoriqueCorrectionsStockScreen", "les lignes de la correction", "aucunEcart", "Flag 65 cl",
                  [](QWidget* e, testsupport::PosteCoupable&, ServicesApplication&, ImprimanteTicket&) {
                      CorrectionStock c;
                      c.id = 9;
                      c.arret_id = 1;
                      qobject_cast<HistoriqueCorrectionsStockScreen*>(e)->_voirDetail(c);
                  },
                  "correctionArchivee"},
        CasDetail{"CorrectionStockScreen", "les lignes de la correction", "aucunEcart", "Flag 65 cl",
                  [](QWidget* e, testsupport::PosteCoupable&, ServicesApplication&, ImprimanteTicket&) {
                      CorrectionStock c;
                      c.id = 9;
                      qobject_cast<CorrectionStockScreen*>(e)->_voirDetail(c);
                  },
                  "correctionEnCours"},
        CasDetail{"JournalCommandeScreen", "le détail de la commande", "", "Flag 65 cl",
                  [](QWidget* e, testsupport::PosteCoupable&, ServicesApplication&, ImprimanteTicket&) {
                      LigneHistorique l;
                      l.id = 40;
                      // The detail is loaded through JournalVentesScreen, while the router is
                      // asked for JournalCommandeScreen. dynamic_cast follows the C++ types and
                      // does not depend on Qt's meta-object.
                      dynamic_cast<JournalVentesScreen*>(e)->_chargerDetail(l);
                  },
                  "journalCommande"},
        CasDetail{"JournalRetourScreen", "les lignes du retour", "", nullptr,
                  [](QWidget* e, testsupport::PosteCoupable&, ServicesApplication&, ImprimanteTicket&) {
                      auto* j = qobject_cast<JournalRetourScreen*>(e);
                      LigneHistoriqueRetour r;
                      r.id = 30;
                      // SetUp() writes no return, so a row is put into the screen's state by hand
                      // and opened by its position, 0. Number 30 matches no record, which is why
                      // this case has no ligne and waits only for the sentence to go.
                      j->etat().lignes = {r};
                      j->_chargerDetail(0);
                  },
                  "journalRetour"},
        CasDetail{"CaisseEncaissementScreen", "les clients", "aucunClient", "Awa Koné",
                  [](QWidget* e, testsupport::PosteCoupable&, ServicesApplication&, ImprimanteTicket&) {
                      qobject_cast<CaisseEncaissementScreen*>(e)->_choisirClient();
                  },
                  "choixClient"},
        CasDetail{"CaisseEncaissementScreen", "les lignes des commandes", "panierVide", "Flag 65 cl",
                  [](QWidget* e, testsupport::PosteCoupable&, ServicesApplication&, ImprimanteTicket&) {
                      EncaissementEtat& etat = qobject_cast<CaisseEncaissementScreen*>(e)->etat();
                      // The order was read before the cut; first() needs this check, as it must
                      // not be called on an empty list. A failed ASSERT leaves only the lambda,
                      // and the test then goes on to its wait for the sentence.
                      ASSERT_EQ(etat.ventes().size(), 1);
                      // Selecting the order is what starts the read of its lines, now without the
                      // server.
                      etat.basculerSelection(etat.ventes().first());
                  },
                  "lignesEncaissement"},
        CasDetail{"AvoirsBoissonsScreen", "les consignations soldées", "videHistorique", nullptr,
                  [](QWidget* e, testsupport::PosteCoupable& p, ServicesApplication& sv, ImprimanteTicket&) {
                      // The dialog reads through the post's database, the link that was just cut.
                      // No settled deposit is written by the fixture, so there is no line to
                      // expect afterwards.
                      DialogConsignationsHistorique::ouvrir(e, p.db(), *sv.session, *sv.horloge, false);
                  },
                  "consignationsSoldees"},
        CasDetail{"ClientsScreen", "les achats et les versements", "videFiche", nullptr,
                  [](QWidget* e, testsupport::PosteCoupable& p, ServicesApplication& sv, ImprimanteTicket& imp) {
                      Client c;
                      c.id = 5;
                      c.nom = QStringLiteral("Awa Koné");
                      // Client 5 is the one written by the base SetUp(). The dialog and its
                      // ClientsService are both built on p.db(), so the cut reaches all their
                      // reads. The two callbacks do nothing, as this case only looks at the sheet
                      // itself.
                      auto* f = new DialogFicheClient(
                          e, p.db(), ClientsService(p.db(), *sv.session), *sv.session, imp, c, [] {}, [] {});
                      f->ouvrir();
                  },
                  "ficheClient"}),
    [](const ::testing::TestParamInfo<CasDetail>& i) { return std::string(i.param.nomCas); });

// The cashing waits for the lines it could not read: its receipt would lack them.
TEST_F(DetailsEchoues, LEncaissementAttendLesLignesQuIlNAPasPuLire) {
    auto* ecran = qobject_cast<CaisseEncaissementScreen*>(ouvrir("CaisseEncaissementScreen"));
    ASSERT_TRUE(ecran);
    EncaissementEtat& etat = ecran->etat();
    // The order must be listed while the server still answers; only the read of its lines is meant
    // to fail.
    ASSERT_TRUE(testsupport::attendre([&] { return etat.ventes().size() == 1; }, 20000));
    auto* encaisser = ecran->findChild<QPushButton*>(QStringLiteral("boutonEncaisser"));
    ASSERT_TRUE(encaisser);
    poste_->couper();
    etat.basculerSelection(etat.ventes().first());
    // echecLignes() holds a value only after a failed read. The value itself is true here, where
    // the cause is the lost link.
    ASSERT_TRUE(testsupport::attendre([&] { return etat.echecLignes().has_value(); }, 20000));
    EXPECT_TRUE(*etat.echecLignes());
    EXPECT_FALSE(encaisser->isEnabled());
    // Called directly, past the disabled button: the method has to refuse by itself and give no
    // payment dialog, so that another path to it cannot cash an order with lines lacking.
    EXPECT_EQ(ecran->_ouvrirPaiementPuisEncaisser(), nullptr);
    poste_->retablir();
    // Only the lines are read again. The order is still selected, and a second basculerSelection()
    // would toggle it off.
    etat.relireLignes();
    // A cleared failure is not enough, since it could also mean a read under way; the lines must
    // be there before the button is expected to be enabled again.
    ASSERT_TRUE(testsupport::attendre([&] { return !etat.echecLignes() && !etat.lignesCumulees().isEmpty(); }, 20000));
    EXPECT_TRUE(encaisser->isEnabled());
}

}  // namespace lectures_echouees_test

// The list screens with the server gone: a list that was read keeps its rows and says in its place
// that it could not be read again; a list never read shows the sentence instead of its empty text
// ("Aucun client" would claim the shop has none). With the server back, « Réessayer » reads again,
// without a restart.

#include "lectures_echouees.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <string>

namespace lectures_echouees_test {

class LecturesEchouees : public BaseLectures, public ::testing::WithParamInterface<CasListe> {};
class ListeJamaisLue : public BaseLectures {};

// A list read once, then the server gone: the rows stay, the sentence and « Réessayer » say it; the
// server back, « Réessayer » reads again.
TEST_P(LecturesEchouees, GardeSesLignesEtRelitAuRetourDuServeur) {
    const CasListe& c = GetParam();
    const QString attendue = QStringLiteral("Impossible de lire ") + QString::fromUtf8(c.quoi) +
                             QStringLiteral(" : le serveur ne répond pas");
    QWidget* ecran = ouvrir(c.ecran);
    ASSERT_TRUE(ecran);
    const QString ligne = QString::fromUtf8(c.ligne ? c.ligne : "");
    if (c.ligne) {
        ASSERT_TRUE(testsupport::attendre([&] { return montre(ecran, ligne); }));
    }
    EXPECT_TRUE(phrase(ecran).isEmpty());

    poste_->couper();
    for (auto* b : ecran->findChildren<QPushButton*>(QStringLiteral("reessayerLecture"))) b->click();
    ASSERT_TRUE(testsupport::attendre([&] { return phrase(ecran) == attendue; }, 20000)) << phrase(ecran).toStdString();
    testsupport::attendreRepos();
    testsupport::capturer(*fenetre, QStringLiteral("lecture_echouee_") + QLatin1String(c.nomCas));
    if (c.ligne) {
        EXPECT_TRUE(montre(ecran, ligne));
    } else if (*c.vide) {
        auto* vide = ecran->findChild<QWidget*>(QLatin1String(c.vide));
        ASSERT_TRUE(vide);
        EXPECT_FALSE(vide->isVisibleTo(ecran));  // no "Aucun …" under the sentence
    }

    poste_->retablir();
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return phrase(ecran).isEmpty(); }, 20000));
    testsupport::attendreRepos();
    if (c.ligne) {
        EXPECT_TRUE(montre(ecran, ligne));
    }
}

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
        CasListe{"CommandesServeursScreen", "les commandes des serveurs", nullptr, "", "commandesServeurs"}),
    [](const ::testing::TestParamInfo<CasListe>& i) { return std::string(i.param.nomCas); });

// A list never read, the server gone from the start: the sentence in place of "Aucun client", and the
// list once the server is back.
TEST_F(ListeJamaisLue, ClientsNeSeDitPasVide) {
    poste_->couper();
    QWidget* ecran = ouvrir("ClientsScreen");
    ASSERT_TRUE(ecran);
    ASSERT_TRUE(testsupport::attendre(
        [&] { return phrase(ecran) == QStringLiteral("Impossible de lire les clients : le serveur ne répond pas"); },
        20000))
        << phrase(ecran).toStdString();
    auto* aucun = ecran->findChild<QWidget*>(QStringLiteral("aucunClient"));
    ASSERT_TRUE(aucun);
    EXPECT_FALSE(aucun->isVisibleTo(ecran));
    poste_->retablir();
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return montre(ecran, QStringLiteral("Awa Koné")); }, 20000));
    EXPECT_TRUE(phrase(ecran).isEmpty());
}

// A database failure that is not a lost link: a sentence of the same form, without the server's words.
TEST_F(ListeJamaisLue, UneErreurDeLaBaseSeDitSansLeTexteDuServeur) {
    sql("RENAME TABLE avoirs TO avoirs_de_cote");
    auto remettre = qScopeGuard([this] { sql("RENAME TABLE avoirs_de_cote TO avoirs"); });
    QWidget* ecran = ouvrir("AvoirsScreen");
    ASSERT_TRUE(ecran);
    EXPECT_TRUE(testsupport::attendre(
        [&] {
            return phrase(ecran) ==
                   QStringLiteral("Impossible de lire les avoirs : la base de données a refusé la lecture");
        },
        20000))
        << phrase(ecran).toStdString();
    remettre.dismiss();
    sql("RENAME TABLE avoirs_de_cote TO avoirs");
    reessayer(ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return montre(ecran, QStringLiteral("Moussa Traoré")); }, 20000));
    EXPECT_TRUE(phrase(ecran).isEmpty());
}

}  // namespace lectures_echouees_test

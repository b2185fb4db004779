// The list screens with the server gone: a list that was read keeps its rows and says in its place
// that it could not be read again; a list never read shows the sentence instead of its empty text
// ("Aucun client" would claim the shop has none). With the server back, « Réessayer » reads again,
// without a restart.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/dashboard/module_routes.h"
#include "screens/shared/services_application.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/db/poste_coupable.h"
#include "support/rendu.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lectures_echouees_test {

class SessionCaisse : public FauxSession {
public:
    std::optional<qint64> caisseId() const override { return 1; }
    QString caisseNom() const override { return QStringLiteral("Caisse bar"); }
};

struct CasListe {
    const char* ecran;   // the screen's class, as the router builds it
    const char* quoi;    // what its sentence says it could not read
    const char* ligne;   // a row written before it opens, its text in the list; none: the list stays empty
    const char* vide;    // the object name of its empty text, which the sentence replaces
    const char* nomCas;  // the case's name
};

class BaseLectures : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'admin')");
        sql("INSERT INTO caisses (id, nom) VALUES (1, 'Caisse bar')");
        sql("INSERT INTO clients (id, nom) VALUES (5, 'Awa Koné')");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (3, 'Flag 65 cl', 600, 24)");
        sql("INSERT INTO avoirs (id, client_nom, montant) VALUES (12, 'Moussa Traoré', 1500)");
        session.connecterComme(QStringLiteral("admin"));
        poste_ = std::make_unique<testsupport::PosteCoupable>();
        sv.db = &poste_->db();
        sv.session = &session;
    }
    void TearDown() override {
        if (fenetre)
            for (auto* d : DialogueSuperpose::ouverts(fenetre.get())) d->fermer(0);
        fenetre.reset();
        tache::attendreFin();
        poste_.reset();
        BaseDeDonneesTest::TearDown();
    }

    QWidget* ouvrir(const char* classe) {
        const Route* route = nullptr;
        for (const Route& r : toutesLesRoutes())
            if (QLatin1String(r.ecran) == QLatin1String(classe)) route = &r;
        if (!route || !route->fabrique) return nullptr;
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(1366, 768);
        auto* v = new QVBoxLayout(fenetre.get());
        v->setContentsMargins(0, 0, 0, 0);
        QWidget* ecran = route->fabrique(sv, QStringLiteral("nav_test"));
        v->addWidget(ecran);
        fenetre->show();
        testsupport::attendreRepos();
        return ecran;
    }

    // The shown strip of a failed read: its sentence; empty while hidden.
    static QString phrase(QWidget* ecran) {
        QString texte;
        for (auto* l : ecran->findChildren<QLabel*>(QStringLiteral("texteEchecLecture")))
            if (l->isVisibleTo(ecran)) texte = l->text();
        return texte;
    }
    // Whether a list in view shows the row's text.
    static bool montre(QWidget* ecran, const QString& texte) {
        for (auto* vue : ecran->findChildren<QAbstractItemView*>()) {
            if (!vue->isVisibleTo(ecran) || !vue->model()) continue;
            const QAbstractItemModel* m = vue->model();
            for (int i = 0; i < m->rowCount(); ++i)
                for (int c = 0; c < std::max(1, m->columnCount()); ++c)
                    if (m->index(i, c).data().toString().contains(texte)) return true;
        }
        return false;
    }
    static void reessayer(QWidget* ecran) {
        for (auto* b : ecran->findChildren<QPushButton*>(QStringLiteral("reessayerLecture")))
            if (b->isVisibleTo(ecran)) return b->click();
        ADD_FAILURE() << "pas de bouton « Réessayer » visible";
    }

    testsupport::ThemeApplique theme_{false};
    SessionCaisse session;
    ImprimantePoste imprimante;
    ServicesApplication sv{imprimante};
    std::unique_ptr<testsupport::PosteCoupable> poste_;
    std::unique_ptr<QWidget> fenetre;
};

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

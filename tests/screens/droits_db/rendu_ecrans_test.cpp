// Every screen of the back office as the router builds it, on the shop's common 1366 × 768 screen and
// at a narrow width, in both themes: each one fits its window and shows no label or button over
// another. The pictures are kept when asked for ($TOLVANE_CAPTURES), for a person to look at what
// is cut.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/dashboard/module_routes.h"
#include "screens/shared/services_application.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rendu_ecrans_test {

class SessionCaisse : public FauxSession {
public:
    std::optional<qint64> caisseId() const override { return 1; }
    QString caisseNom() const override { return QStringLiteral("Caisse bar"); }
};

struct CasEcranRendu {
    int module;
    int onglet;
    testsupport::CasRendu rendu;
    std::string nom() const {
        const PageRoute p = resoudreRoute(module, onglet, 0);
        return std::string(p.route ? p.route->ecran : "Route") + "_" + rendu.nom();
    }
};
void PrintTo(const CasEcranRendu& c, std::ostream* os) { *os << c.nom(); }

// The screens of expenses and deposits, returns and credit notes, drink credits, sales journals,
// transfers and stock reports, suppliers, personnel, statistics, data and the legacy import; the
// customers' movements and performance and the unpaid orders; and the closing and stock-correction
// histories beside the deposits.
std::vector<CasEcranRendu> cas() {
    const std::vector<std::pair<int, int>> routes{
        {1, 1},  {1, 7},  {1, 8},  {1, 12}, {1, 13}, {1, 16}, {1, 17}, {2, 0},  {2, 1},  {2, 2},
        {2, 3},  {2, 4},  {10, 1}, {10, 3}, {10, 4}, {10, 5}, {10, 6}, {11, 1}, {11, 2}, {15, 0},
        {15, 1}, {15, 2}, {15, 3}, {15, 4}, {15, 5}, {8, 0},  {8, 1},  {8, 2},  {12, 0}, {12, 1},
        {12, 2}, {12, 3}, {12, 4}, {12, 5}, {1, 9},  {1, 10}, {1, 14}, {11, 5}};
    std::vector<CasEcranRendu> r;
    for (const auto& [m, t] : routes)
        for (const testsupport::CasRendu& c : testsupport::casRendu({QSize(1366, 768), QSize(600, 768)}))
            r.push_back({m, t, c});
    return r;
}

class RenduEcrans : public testsupport::BaseDeDonneesTest, public ::testing::WithParamInterface<CasEcranRendu> {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'admin')");
        sql("INSERT INTO caisses (id, nom) VALUES (1, 'Caisse bar')");
        session.connecterComme(QStringLiteral("admin"));
        sv.db = &db();
        sv.session = &session;
        theme_.emplace(GetParam().rendu.sombre);
    }
    void TearDown() override {
        if (fenetre)
            for (auto* d : DialogueSuperpose::ouverts(fenetre.get())) d->fermer(0);
        fenetre.reset();
        tache::attendreFin();
        theme_.reset();
        BaseDeDonneesTest::TearDown();
    }
    SessionCaisse session;
    ImprimantePoste imprimante;
    ServicesApplication sv{imprimante};
    std::unique_ptr<QWidget> fenetre;
    std::optional<testsupport::ThemeApplique> theme_;
};

TEST_P(RenduEcrans, TientDansSaFenetre) {
    const CasEcranRendu& c = GetParam();
    const PageRoute p = resoudreRoute(c.module, c.onglet, 0);
    ASSERT_EQ(p.genre, PageRoute::Genre::ecran);
    ASSERT_TRUE(p.route->fabrique);
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(c.rendu.taille);
    auto* v = new QVBoxLayout(fenetre.get());
    v->setContentsMargins(0, 0, 0, 0);
    QWidget* ecran = p.route->fabrique(sv, p.cle);
    v->addWidget(ecran);
    fenetre->show();
    testsupport::attendreRepos();
    // A screen laid out wide at its first show pushes the window to its wide least size: judged at
    // the case's size once it has taken its narrow form. The window system may answer the growth
    // after the resize, so the resize is asked again until the window has the case's size.
    fenetre->resize(c.rendu.taille);
    EXPECT_TRUE(testsupport::attendre(
        [&] {
            if (fenetre->size() == c.rendu.taille) return true;
            fenetre->resize(c.rendu.taille);
            return false;
        },
        3000))
        << fenetre->width() << "x" << fenetre->height();
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(*fenetre, ecran);
    // The bars that fold at narrow widths: each piece whole.
    for (const char* barre : {"enteteCommande", "saisieRapide", "piedHistorique"})
        if (auto* b = ecran->findChild<QWidget*>(QLatin1String(barre)); b && b->isVisibleTo(ecran)) {
            SCOPED_TRACE(barre);
            testsupport::piecesEntieres(b);
        }
    testsupport::sansChevauchement(ecran);
    testsupport::capturer(*fenetre, QString::fromStdString(c.nom()));
}

INSTANTIATE_TEST_SUITE_P(Routes, RenduEcrans, ::testing::ValuesIn(cas()),
                         [](const ::testing::TestParamInfo<CasEcranRendu>& i) { return i.param.nom(); });

}  // namespace rendu_ecrans_test

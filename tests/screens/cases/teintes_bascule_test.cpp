// The pieces that paint with a theme's colours (pictograms of labels, section headers, pills, a dialog's
// title) follow a theme switch: built in the light theme then switched to dark, each is exactly the
// piece built in dark. A colour fixed when the piece was built would keep the light shade.

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "main/tolvane_app.h"
#include "screens/donnees/composants_donnees.h"
#include "screens/parametres/composants_parametres.h"
#include "screens/statistiques/composants_stats.h"
#include "support/attente_ecrans.h"
#include "support/rendu.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct CasTeinte {
    const char* nom;
    std::function<void(QWidget* fenetre, QVBoxLayout* v)> construire;
};
void PrintTo(const CasTeinte& c, std::ostream* os) { *os << c.nom; }

const CasTeinte kCas[] = {
    {"fichier_sauvegarde",
     [](QWidget* f, QVBoxLayout* v) {
         v->addWidget(new donnees::FichierTile(
             QFileInfo(QStringLiteral("/nulle/part/sauvegarde_auto.sql")), false, false, [] {}, [] {}, {}, f));
         v->addWidget(new donnees::FichierTile(
             QFileInfo(QStringLiteral("/nulle/part/manuelle.sql")), true, false, {}, {}, [] {}, f));
     }},
    {"banniere_serveur", [](QWidget* f, QVBoxLayout* v) { v->addWidget(new donnees::BanniereServeurRequis(f)); }},
    {"carte_statistique",
     [](QWidget* f, QVBoxLayout* v) {
         v->addWidget(stats::_KpiCard(QStringLiteral("CA Période"), QStringLiteral("125 000 FCFA"), icones::graphique,
                                      stats::Accent::vert, std::nullopt, f));
     }},
    {"section_et_pastille",
     [](QWidget* f, QVBoxLayout* v) {
         auto* s = new SectionCard(QStringLiteral("Remises sur vente"), icones::etiquette, RoleCouleur::primaire, f);
         s->setMinimumHeight(90);
         v->addWidget(s);
         v->addWidget(new StatPill(QStringLiteral("3 actifs"), icones::coche, RoleCouleur::vert, f));
     }},
    {"titre_de_dialogue",
     [](QWidget* f, QVBoxLayout*) {
         auto* d = new DialogueSuperpose(f, 360);
         d->definirTitre(icones::coche, QStringLiteral("Import terminé"), RoleCouleur::succes);
         d->contenu()->addWidget(new QLabel(QStringLiteral("12 clients importés"), d->carte()));
         d->ouvrir();
     }},
};

class TeinteSuitLeTheme : public ::testing::TestWithParam<CasTeinte> {};

QImage rendu(const CasTeinte& c, bool basculer) {
    testsupport::ThemeApplique theme(!basculer);
    QWidget fenetre;
    fenetre.resize(520, 320);
    auto* v = new QVBoxLayout(&fenetre);
    c.construire(&fenetre, v);
    v->addStretch(1);
    fenetre.show();
    testsupport::attendreRepos();
    if (basculer) {
        TolvaneApp::appliquerTheme(true);
        testsupport::attendreRepos();
    }
    return fenetre.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_P(TeinteSuitLeTheme, BasculeeCommeConstruiteEnSombre) {
    const QImage direct = rendu(GetParam(), false);
    const QImage bascule = rendu(GetParam(), true);
    if (bascule != direct) {
        testsupport::capturer(direct, QStringLiteral("teinte_directe_") + QLatin1String(GetParam().nom));
        testsupport::capturer(bascule, QStringLiteral("teinte_basculee_") + QLatin1String(GetParam().nom));
    }
    EXPECT_TRUE(bascule == direct);
}

INSTANTIATE_TEST_SUITE_P(Pieces, TeinteSuitLeTheme, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<CasTeinte>& i) { return std::string(i.param.nom); });

}  // namespace

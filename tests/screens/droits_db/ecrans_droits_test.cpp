// The permitted road of the writing screens, each built by the router as the main page builds it
// (the signed-in session handed down): a user holding the screen's right and the write's gets the
// write stored in their name.

#include "core/widgets/tache.h"
#include "faux_session.h"
#include "models/file_impression.h"
#include "screens/dashboard/module_routes.h"
#include "screens/encaissement/caisse_encaissement_screen.h"
#include "screens/impression/file_impression_screen.h"
#include "screens/shared/services_application.h"
#include "screens/vente/vente_etat.h"
#include "screens/vente/vente_screen.h"
#include "services/database_service.h"
#include "support/attente.h"
#include "support/db/base_de_test.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ecrans_droits_test {

class EcransDroits;

struct CasEcran {
    const char* nom;
    int module;
    int onglet;
    QList<int> droits;  // the session's permission list
    // Arranges the rows, drives the screen's write and tells whether it is stored.
    std::function<void(EcransDroits&)> preparer;
    std::function<void(EcransDroits&, QWidget*)> ecrire;
    std::function<bool(EcransDroits&)> ecrit;
};
void PrintTo(const CasEcran& c, std::ostream* os) { *os << c.nom; }

class EcransDroits : public testsupport::BaseDeDonneesTest, public ::testing::WithParamInterface<CasEcran> {
public:
    using BaseDeDonneesTest::compter;
    using BaseDeDonneesTest::sql;
    qint64 id = 0;  // the row the case writes on

protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        // The signed-in user of the session (FauxSession signs in as 7).
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'caissier')");
        sv.db = &db();
        sv.session = &session;
    }
    void TearDown() override {
        fenetre.reset();
        tache::attendreFin();
        BaseDeDonneesTest::TearDown();
    }

public:
    // The route's screen, as the router's factory builds it, shown in a window.
    QWidget* ouvrir() {
        const PageRoute p = resoudreRoute(GetParam().module, GetParam().onglet, 0);
        if (p.genre != PageRoute::Genre::ecran || !p.route->fabrique) return nullptr;
        if (!routeAutorisee(*p.route, session)) return nullptr;
        fenetre = std::make_unique<QWidget>();
        fenetre->resize(1280, 800);
        auto* v = new QVBoxLayout(fenetre.get());
        v->setContentsMargins(0, 0, 0, 0);
        QWidget* ecran = p.route->fabrique(sv, p.cle);
        v->addWidget(ecran);
        fenetre->show();
        return ecran;
    }

    FauxSession session;
    ServicesApplication sv;
    std::unique_ptr<QWidget> fenetre;
};

TEST_P(EcransDroits, AvecLeDroitLEcranEcrit) {
    const CasEcran& c = GetParam();
    session.connecterComme(QStringLiteral("caissier"), c.droits);
    c.preparer(*this);
    QWidget* ecran = ouvrir();
    ASSERT_TRUE(ecran);
    c.ecrire(*this, ecran);
    EXPECT_TRUE(testsupport::attendre([&] { return c.ecrit(*this); }, 10000));
}

const CasEcran kCas[] = {
    // The till marks a waiter present in the cashier's name, and then offers him.
    {"caissePresenceServeur",
     1,
     0,
     {1, 101, 113},
     [](EcransDroits& t) {
         t.id = qint64(t.sql("INSERT INTO utilisateurs (nom, prenom, login, role, actif) "
                             "VALUES ('Koffi', 'Yao', 'yao', 'serveur', 1)")
                           .dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<VenteScreen*>(w);
         ASSERT_TRUE(ecran);
         ASSERT_TRUE(testsupport::attendre([&] { return ecran->etat()->chargementsTermines() > 0; }, 20000));
         ecran->etat()->enregistrerPresences({t.id});
     },
     [](EcransDroits& t) {
         return t.compter("serveurs_presence",
                          "serveur_id = :s AND present = 1 AND marque_par = 7 "
                          "AND marque_par_nom_cache = 'Awa Diop'",
                          {{"s", t.id}}) == 1;
     }},
    // The print queue removes a job.
    {"fileImpressionRetirer",
     1,
     19,
     {1, 119},
     [](EcransDroits& t) {
         t.id = qint64(
             t.sql("INSERT INTO file_impression (type_document, folio_id) VALUES ('ticket_vente', 1)").dernierId);
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<FileImpressionScreen*>(w);
         ASSERT_TRUE(ecran);
         FileImpressionJob job;
         job.id = t.id;
         ecran->_supprimer(job);
     },
     [](EcransDroits& t) { return t.compter("file_impression") == 0; }},
    // The cashing-in takes a pending sale in the cashier's name.
    {"encaissementPrendreUneVente",
     1,
     15,
     {1, 1106},
     [](EcransDroits& t) {
         t.id = qint64(t.sql("INSERT INTO folios (type_folio, statut, montant_total, client_nom_cache) "
                             "VALUES ('commande', 'en_attente', 1500, 'Table 3')")
                           .dernierId);
         t.sql(
             "INSERT INTO folios (type_folio, statut, montant_total, client_nom_cache) "
             "VALUES ('commande', 'en_attente', 900, 'Table 5')");
     },
     [](EcransDroits& t, QWidget* w) {
         auto* ecran = qobject_cast<CaisseEncaissementScreen*>(w);
         ASSERT_TRUE(ecran);
         EncaissementEtat& e = ecran->etat();
         ASSERT_TRUE(testsupport::attendre([&] { return e.chargementsTermines() > 0 && e.ventes().size() == 2; }));
         for (const VenteAEncaisser& v : e.ventes())
             if (v.id == t.id) e.basculerSelection(v);
     },
     [](EcransDroits& t) {
         return t.compter("folios", "id = :id AND verrouillee_par = 7", {{"id", t.id}}) == 1;
     }},
};

INSTANTIATE_TEST_SUITE_P(Ecrans, EcransDroits, ::testing::ValuesIn(kCas),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace ecrans_droits_test

#pragma once
// The till against the real database: a shop with a register, a cashier's session on it, a drinks
// catalogue, a few clients, and the sale screen opened in a window once its load is done.

#include "faux_peripheriques.h"
#include "faux_session.h"
#include "screens/vente/actions_vente.h"
#include "screens/vente/vente_screen.h"
#include "services_de_test.h"
#include "support/db/base_de_test.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace venteecran {

// A cashier attached to a register (the test sessions have none by default).
class SessionCaissier : public FauxSession {
public:
    std::optional<qint64> caisse;
    std::optional<qint64> caisseId() const override { return caisse; }
    QString caisseNom() const override { return caisse ? QStringLiteral("Caisse 1") : QString(); }
};

struct Article {
    QString nom;
    qint64 pv = 0;
    double stock = 0;
    double casier = 0;
    QString codeBarre{};
    bool auPoids = false;
    QString codeBalance{};
    std::optional<QString> image{};
    double reserve = 0;
};

class CaisseDb : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    qint64 creer(const Article& a);
    // `n` drinks with names a bar would have, every ninth out of stock, every fourth with set-aside
    // bottles, every seventh with a barcode "20000000000NN" style code of its own.
    void creerCatalogue(int n);
    void configurerBoutique(const QString& changements);
    VenteScreen* ouvrir(QSize taille = {1280, 800}, OuverturesCaisse ouvertures = {});

    SessionCaissier session;
    // What the main page and its routes are given: this test's database and session.
    ServicesDeTest sv;
    std::shared_ptr<FauxPeripheriques> periph = std::make_shared<FauxPeripheriques>();
    std::unique_ptr<QWidget> fenetre;
    VenteScreen* ecran = nullptr;
};

// A small JPEG of a bottle, as stored (Base64).
QString imageBouteille(const QColor& couleur);

}  // namespace venteecran

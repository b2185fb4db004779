#pragma once
// The stock screens' fixture: the real database with a catalogue a drinks depot would have (a few
// hundred drinks in several categories, some in alert, some out of stock, some with a picture),
// the shop record, a session of the role a test needs, the system dialogs' answers, the undo history,
// and the screen opened in a window.

#include "faux_dialogues.h"
#include "faux_session.h"
#include "models/stock.h"
#include "screens/shared/services_application.h"
#include "services/stock/historique_suppressions.h"
#include "services/impression/imprimante_ticket.h"
#include "support/db/base_de_test.h"

#include <QImage>
#include <QWidget>

class DialogueSuperpose;
class StockActuelScreen;

#include <memory>
#include <optional>

namespace stockecrantest {

struct Produit {
    QString nom{};
    QString categorie = QStringLiteral("Bières");
    double stock = 0;
    double magasin = 0;
    double minimum = 0;
    qint64 pa = 0;
    qint64 pv = 0;
    double casier = 0;
    QString codeBarre{};
    std::optional<QString> image{};
    double reserve = 0;
};

// A small JPEG of a bottle in the colour given, as stored (Base64).
QString imageBouteille(const QColor& couleur);

class CatalogueStock : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    qint64 creer(const Produit& p);
    // `n` drinks over seven categories; every seventh in alert, every thirteenth out of stock,
    // every fifth with a picture.
    void creerCatalogue(int n);
    void configurerBoutique(const QString& nom, bool magasin = false);

    // The screen in a window of its own, once its first load is done.
    StockActuelScreen* ouvrirEcran(QSize taille = {1400, 900});
    // Waits until `n` loads have finished since the screen was created.
    bool attendreChargements(StockActuelScreen* e, int n);
    // The topmost dialog of the window, and its answer buttons.
    DialogueSuperpose* dialogue();
    void confirmer(bool oui);
    QString barre();

    FauxSession session;
    FauxDialogues dialogues;
    HistoriqueSuppressions historique;
    // The post's printer over the device settings each test stores.
    ImprimantePoste imprimante;
    // What the main page and its routes are given: this test's database, session and printer.
    ServicesApplication sv{imprimante};
    QWidget fenetre;
};

}  // namespace stockecrantest

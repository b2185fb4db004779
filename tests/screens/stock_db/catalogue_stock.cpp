/*
 * Fills a test database with products and opens the real stock screen over it, so that tests can
 * drive the screen from loading to confirmation. Set-up connects an admin session and points the
 * service at the test database. A test then creates its rows, singly or as a whole catalogue,
 * before it opens the screen, because opening waits for the first load to end. Small helpers then
 * reach the open dialog and the current message through the shared window. Tear-down closes
 * dialogs and lets background work finish before the database goes.
 */
#include "catalogue_stock.h"

#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "screens/stock/stock_actuel_screen.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "platform/preferences.h"
#include "services/commun/database_service.h"
#include "services/stock/stock_service.h"

#include <QBuffer>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>

namespace stockecrantest {

// Draws a small bottle and returns it as base64 text of a JPEG, the form in which these rows store
// an image. The colour tells the families apart on screen.
QString imageBouteille(const QColor& couleur) {
    QImage img(120, 160, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xEF, 0xE6));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath b;
    b.addRoundedRect(QRectF(38, 60, 44, 92), 10, 10);
    b.addRect(QRectF(52, 18, 16, 46));
    p.fillPath(b, couleur);
    // The label is painted after the bottle, which would otherwise cover it.
    p.fillRect(QRectF(40, 92, 40, 30), QColor(0xF5, 0xD7, 0x6E));
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray jpeg;
    QBuffer tampon(&jpeg);
    tampon.open(QIODevice::WriteOnly);
    img.save(&tampon, "JPEG", 80);
    return QString::fromLatin1(jpeg.toBase64());
}

void CatalogueStock::SetUp() {
    BaseDeDonneesTest::SetUp();
    // A skip in the base set-up only returns from that function, so it has to be tested here.
    // Without this line the rest would go on to use the database of a skipped test.
    if (IsSkipped()) return;
    preferences::supprimer(QStringLiteral("stock_colonnes_masquees"));
    preferences::supprimer(QStringLiteral("stock_colonnes_pdf_masquees"));
    preferences::supprimer(QStringLiteral("tp_balance_actif"));
    preferences::supprimer(QStringLiteral("tp_etiq_pesee_actif"));
    session.connecterComme(QStringLiteral("admin"));
    sv.db = &db();
    sv.session = &session;
}

void CatalogueStock::TearDown() {
    for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
    // Tasks may still be using the database or the screen, so they end first. The wait after it
    // lets their results be delivered, and only then does the base tear down.
    tache::attendreFin();
    testsupport::attendreRepos();
    BaseDeDonneesTest::TearDown();
}

// Inserts one row and returns its new id. An empty barcode and a missing image are stored as NULL,
// not as empty text.
qint64 CatalogueStock::creer(const Produit& p) {
    const DbResultat r = db().query(
        QStringLiteral(
            "INSERT INTO tarifs (nom, categorie, stock_actuel, stock_magasin, stock_minimum, prix_achat, "
            "pv_standard, qte_par_casier, code_barre, image_data, stock_reserve) VALUES (:nom, :cat, :stock, "
            ":magasin, :minimum, :pa, :pv, :casier, :code, :image, :reserve)"),
        {{"nom", p.nom},
         {"cat", p.categorie},
         {"stock", Quantite::depuisDouble(p.stock)},
         {"magasin", Quantite::depuisDouble(p.magasin)},
         {"minimum", Quantite::depuisDouble(p.minimum)},
         {"pa", Montant::unites(p.pa)},
         {"pv", Montant::unites(p.pv)},
         {"casier", Quantite::depuisDouble(p.casier)},
         {"code", p.codeBarre.isEmpty() ? SqlValeur() : SqlValeur(p.codeBarre)},
         {"image", p.image ? SqlValeur(*p.image) : SqlValeur()},
         {"reserve", Quantite::depuisDouble(p.reserve)}});
    return qint64(r.dernierId);
}

// Creates exactly n products by walking every brand and format, and starts again with another
// packaging suffix when they run out. One pass gives 92 names, so n = 200 takes two full passes
// and 16 products of a third. The values depend only on the index, so each run yields the same
// catalogue.
void CatalogueStock::creerCatalogue(int n) {
    struct Famille {
        const char* categorie;
        QStringList marques;
        QStringList formats;
        qint64 pa;
        double casier;
        QColor couleur;
    };
    const QList<Famille> familles{
        {"Bières",
         {"Flag", "Castel Beer", "33 Export", "Gazelle", "Heineken", "Guinness", "Beaufort", "Mützig"},
         {"33cl", "50cl", "65cl"},
         450,
         12,
         QColor(0x6D, 0x4C, 0x21)},
        {"Sodas",
         {"Coca-Cola", "Fanta Orange", "Sprite", "Youki Pamplemousse", "Top Ananas", "Schweppes Tonic"},
         {"33cl", "50cl", "1L", "1,5L"},
         250,
         24,
         QColor(0xC6, 0x28, 0x28)},
        {"Eaux",
         {"Kirène", "Cristalline", "Vittel", "Evian", "Perrier"},
         {"50cl", "1,5L"},
         150,
         12,
         QColor(0x42, 0xA5, 0xF5)},
        {"Vins",
         {"Bordeaux rouge", "Côtes du Rhône", "Rosé de Provence", "Muscadet", "Chianti"},
         {"75cl"},
         3500,
         6,
         QColor(0x88, 0x0E, 0x4F)},
        {"Spiritueux",
         {"Johnnie Walker Red", "Ricard", "Baileys", "Smirnoff", "Martini Bianco", "Gordon's Gin"},
         {"35cl", "70cl", "1L"},
         8000,
         6,
         QColor(0x8D, 0x6E, 0x63)},
        {"Jus",
         {"Pressea Bissap", "Pressea Mangue", "Tropicana Orange", "Bouye"},
         {"25cl", "1L"},
         400,
         12,
         QColor(0xFF, 0x8F, 0x00)},
        {"Champagnes",
         {"Moët & Chandon", "Veuve Clicquot", "Mumm Cordon Rouge"},
         {"75cl"},
         25000,
         6,
         QColor(0x33, 0x69, 0x1E)},
    };
    const QStringList conditionnements{QString(), QStringLiteral(" (pack 6)"), QStringLiteral(" (pack 12)"),
                                       QStringLiteral(" (carton 24)")};
    int i = 0, passe = 0;
    // One transaction for the whole catalogue avoids a commit per row, which matters for large n.
    db().transaction([&](SqlExecuteur& c) {
        // Only the pass advances here; i grows inside, once per product. With n at zero the loop
        // is never entered.
        for (; i < n; ++passe) {
            // Passes 0 to 3 take their suffix from the list. Later ones are numbered, from " (lot
            // 4)" on, so names stay distinct however large n is.
            const QString suffixe =
                passe < conditionnements.size() ? conditionnements.at(passe) : QStringLiteral(" (lot %1)").arg(passe);
            for (const Famille& f : familles)
                for (const QString& m : f.marques)
                    for (const QString& format : f.formats) {
                        // Leaves all the nested loops at once, since it returns from the lambda.
                        if (i >= n) return;
                        const int k = i++;
                        // Every 13th product is empty and every 7th is down to 3. The rest get 12
                        // to 151: k = 1 gives 49 and k = 4 gives 20. The test for 13 comes first,
                        // so k = 91, a multiple of both, is empty.
                        const double stock = k % 13 == 0 ? 0 : (k % 7 == 0 ? 3 : 12 + (k * 37) % 140);
                        const qint64 pa = f.pa + (k % 5) * 25;
                        // The sale price adds 35 percent, rounded down to a multiple of 25 by
                        // integer division: 475 gives 166, then 150, so 625. The barcode is "60"
                        // and ten padded digits, 600001007919 for k = 1, and differs for each k.
                        c.executer(QStringLiteral(
                                       "INSERT INTO tarifs (nom, categorie, stock_actuel, stock_magasin, prix_achat, "
                                       "pv_standard, qte_par_casier, code_barre, image_data, stock_reserve) VALUES "
                                       "(:nom, :cat, :stock, :magasin, :pa, :pv, :casier, :code, :image, :reserve)"),
                                   {{"nom", m + QLatin1Char(' ') + format + suffixe},
                                    {"cat", QString::fromUtf8(f.categorie)},
                                    {"stock", Quantite::depuisDouble(stock)},
                                    {"magasin", Quantite::entiere(k % 3 == 0 ? 24 : 0)},
                                    {"pa", Montant::unites(pa)},
                                    {"pv", Montant::unites(pa + pa * 35 / 100 / 25 * 25)},
                                    {"casier", Quantite::depuisDouble(f.casier)},
                                    {"code", QStringLiteral("60%1").arg(1000000 + k * 7919, 10, 10, QLatin1Char('0'))},
                                    {"image", k % 5 == 0 ? SqlValeur(imageBouteille(f.couleur)) : SqlValeur()},
                                    {"reserve", Quantite::entiere(k % 11 == 0 ? 2 : 0)}});
                    }
        }
    });
    // Goes over all the families, including those a small n never reached. IGNORE lets a category
    // that is already there pass.
    for (const Famille& f : familles)
        sql(QStringLiteral("INSERT IGNORE INTO categories (nom) VALUES (:n)"), {{"n", QString::fromUtf8(f.categorie)}});
}

// Only updates, so the row with id 1 has to exist already.
void CatalogueStock::configurerBoutique(const QString& nom, bool magasin) {
    sql(QStringLiteral("UPDATE boutiques SET nom = :nom, magasin_actif = :m WHERE id = 1"),
        {{"nom", nom}, {"m", magasin ? 1 : 0}});
}

StockActuelScreen* CatalogueStock::ouvrirEcran(QSize taille) {
    fenetre.resize(taille);
    auto* e = new StockActuelScreen(&db(), &session, historique, imprimante, &fenetre, dialogues, Horloge::systeme());
    e->setProperty("cle", QStringLiteral("nav_10_0_1"));
    e->resize(taille);
    fenetre.show();
    e->show();
    // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions that return void.
    // The screen is returned even when the wait fails.
    EXPECT_TRUE(attendreChargements(e, 1));
    return e;
}

// The count runs from the creation of the screen, so after one reload the caller asks for 2.
// Asking for 1 again could succeed on the first load, before the reload has begun.
bool CatalogueStock::attendreChargements(StockActuelScreen* e, int n) {
    return testsupport::attendre([&] { return e->chargementsTermines() >= n && !e->chargement(); }, 15000);
}

// Gives the first open dialog, or null when there is none, so callers check it.
DialogueSuperpose* CatalogueStock::dialogue() {
    const auto d = DialogueSuperpose::ouverts(&fenetre);
    return d.isEmpty() ? nullptr : d.first();
}

// A missing dialog fails the test but only leaves this helper; the calling test goes on.
void CatalogueStock::confirmer(bool oui) {
    DialogueSuperpose* d = dialogue();
    ASSERT_TRUE(d);
    if (oui)
        d->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->click();
    else
        d->fermer(0);
}

// Gives an empty text when no message is showing, so a test can compare it directly.
QString CatalogueStock::barre() {
    BarreMessage* b = BarreMessage::courante(&fenetre);
    return b ? b->texte() : QString();
}

}  // namespace stockecrantest

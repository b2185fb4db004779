/*
 * Fills a test database with a register, drinks and shop settings, then opens the sale screen on
 * it. SetUp prepares the session and the devices, a test adds its rows and settings, and only then
 * does ouvrir build the screen, which loads what it finds. The window owns the screen, so TearDown
 * or another ouvrir destroys both.
 */
#include "caisse_fixture.h"

#include "core/widgets/tache.h"
#include "platform/preferences.h"
#include "screens/shared/services_application.h"
#include "services/commun/database_service.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace venteecran {

QString imageBouteille(const QColor& couleur) {
    QImage img(120, 160, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xEF, 0xE6));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath b;
    b.addRoundedRect(QRectF(38, 60, 44, 92), 10, 10);
    b.addRect(QRectF(52, 18, 16, 46));
    p.fillPath(b, couleur);
    p.end();
    QByteArray jpeg;
    QBuffer tampon(&jpeg);
    tampon.open(QIODevice::WriteOnly);
    img.save(&tampon, "JPEG", 80);
    return QString::fromLatin1(jpeg.toBase64());
}

void CaisseDb::SetUp() {
    BaseDeDonneesTest::SetUp();
    // A skip in the base SetUp only leaves that function, so without this test the SQL below would
    // still run.
    if (IsSkipped()) return;
    preferences::supprimer(QStringLiteral("vente_mode_grille"));
    session.connecterComme(QStringLiteral("caissier"));
    sql(QStringLiteral("INSERT INTO caisses (id, nom, actif) VALUES (1, 'Caisse 1', 1)"));
    // Must match the id of the row inserted above.
    session.caisse = 1;
    sv.db = &db();
    sv.session = &session;
    periph->reglages.codebarreActif = true;
}

void CaisseDb::TearDown() {
    fenetre.reset();
    // The view choice is saved by a background task. Waiting for it before the removal keeps a
    // late write from leaking into the next test.
    tache::attendreFin();
    preferences::supprimer(QStringLiteral("vente_mode_grille"));
    BaseDeDonneesTest::TearDown();
}

qint64 CaisseDb::creer(const Article& a) {
    const DbResultat r = sql(
        QStringLiteral("INSERT INTO tarifs (nom, categorie, stock_actuel, pv_standard, qte_par_casier, code_barre, "
                       "vendu_au_poids, code_balance, image_data, stock_reserve) VALUES (:nom, 'Bières', :stock, :pv, "
                       ":casier, :code, :poids, :balance, :image, :reserve)"),
        {{"nom", a.nom},
         {"stock", Quantite::depuisDouble(a.stock)},
         {"pv", Montant::unites(a.pv)},
         {"casier", Quantite::depuisDouble(a.casier)},
         {"code", a.codeBarre.isEmpty() ? SqlValeur() : SqlValeur(a.codeBarre)},
         {"poids", a.auPoids ? 1 : 0},
         {"balance", a.codeBalance.isEmpty() ? SqlValeur() : SqlValeur(a.codeBalance)},
         {"image", a.image ? SqlValeur(*a.image) : SqlValeur()},
         {"reserve", Quantite::depuisDouble(a.reserve)}});
    return qint64(r.dernierId);
}

void CaisseDb::creerCatalogue(int n) {
    static const char* marques[] = {"Castel", "Flag",   "Beaufort", "33 Export", "Guinness", "Heineken", "Coca-Cola",
                                    "Fanta",  "Sprite", "Youki",    "Possotomè", "Vitale",   "Malta",    "Desperados"};
    static const char* formats[] = {"33cl", "50cl", "65cl", "1L", "1,5L"};
    for (int i = 0; i < n; ++i) {
        Article a;
        // The format moves on once per 14 brands, giving 70 distinct names: i = 15 is "Flag 50cl".
        a.nom = QString::fromUtf8(marques[i % 14]) + u' ' + QString::fromLatin1(formats[(i / 14) % 5]);
        // Names repeat from 70 on, so the lot number tells them apart: i = 70 is "Castel 33cl lot
        // 2".
        if (i >= 70) a.nom += QStringLiteral(" lot %1").arg(i / 70 + 1);
        a.pv = 300 + (i % 12) * 100;
        a.stock = i % 9 == 0 ? 0 : 12 + i % 40;
        a.casier = i % 3 == 0 ? 0 : (i % 2 ? 24 : 12);
        a.reserve = i % 4 == 0 ? 2 : 0;
        // Pads i to 11 digits, for 13 in all: i = 7 gives 6000000000007.
        if (i % 7 == 0) a.codeBarre = QStringLiteral("60%1").arg(i, 11, 10, QChar(u'0'));
        creer(a);
    }
}

// The text goes as is after SET, so it must be valid SQL assignments.
void CaisseDb::configurerBoutique(const QString& changements) {
    sql(QStringLiteral("UPDATE boutiques SET ") + changements + QStringLiteral(" WHERE id = 1"));
}

// Returns null if no load ends within 20 seconds. A second call invalidates the pointer returned
// by the first.
VenteScreen* CaisseDb::ouvrir(QSize taille, OuverturesCaisse ouvertures) {
    fenetre = std::make_unique<QWidget>();
    fenetre->resize(taille);
    auto* v = new QVBoxLayout(fenetre.get());
    v->setContentsMargins(0, 0, 0, 0);
    ecran = new VenteScreen(&db(), &session, periph, Horloge::systeme(), fenetre.get(), std::move(ouvertures));
    v->addWidget(ecran);
    fenetre->show();
    if (!testsupport::attendre([this] { return ecran->etat()->chargementsTermines() > 0; }, 20000)) return nullptr;
    testsupport::attendreRepos();
    return ecran;
}

}  // namespace venteecran

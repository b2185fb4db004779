// The catalogue: products, categories, flags, pictures, delete and restore, the stock snapshot.

#include "core/utils/redimensionner_image.h"
#include "platform/journal.h"
#include "stock_fixture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace stocktest;

// Drives the product, category, picture and snapshot operations through the fixture's `service`,
// then reads the tables back with plain SQL, so the answer and the stored row are judged
// separately. Refusals are tested in two steps: the exception first, then a count or column value
// showing that the table has not moved. Counts without a condition, such as `compter("tarifs")`,
// rely on a test starting with no product of its own. Where a test changes rows directly with
// `sql`, it imitates something that happened outside the service between two calls.
class Catalogue : public StockTest {};

TEST_F(Catalogue, CreationPuisModificationDUnProduit) {
    SaisieProduit s;
    s.nom = QStringLiteral("Coca 33cl");
    s.categorie = QStringLiteral("Sucreries");
    s.prixAchat = fcfa(250);
    s.pvStandard = fcfa(400);
    s.qteParCasier = qte(24);
    // The input has no id yet, so this call inserts and returns the new id. The same struct is
    // reused further down with `id` set, which turns the call into an update.
    const qint64 id = service.saveProduit(s);
    ASSERT_GT(id, 0);
    EXPECT_EQ(valeur("SELECT unite FROM tarifs WHERE id = :id", {{"id", id}}), "unité");
    // A barcode left blank in the input is stored as NULL, not as an empty string, and a new
    // product starts active.
    EXPECT_EQ(compter("tarifs", "id = :id AND code_barre IS NULL AND actif = 1", {{"id", id}}), 1);

    // An import gave another unit: an edit puts "unité" back.
    sql("UPDATE tarifs SET unite = 'bouteille', stock_actuel = 8 WHERE id = :id", {{"id", id}});
    s.id = id;
    s.codeBarre = QStringLiteral("6001234");
    EXPECT_EQ(service.saveProduit(s), id);
    // CONCAT gives NULL as soon as one argument is NULL, so a barcode that was not saved fails
    // this comparison too.
    EXPECT_EQ(valeur("SELECT CONCAT(unite, '|', code_barre) FROM tarifs WHERE id = :id", {{"id", id}}),
              "unité|6001234");
    EXPECT_EQ(stock(id), qte(8));  // the form never touches the stock
}

TEST_F(Catalogue, ModifierUnProduitSupprimeEntretempsEchoue) {
    const qint64 id = creerProduit({});
    // The row goes away behind the service's back, as if another workstation had deleted it while
    // the form was open.
    sql("DELETE FROM tarifs WHERE id = :id", {{"id", id}});
    SaisieProduit s;
    s.id = id;
    s.nom = QStringLiteral("Fantôme");
    EXPECT_THROW(service.saveProduit(s), ErreurMetier);
    // Zero rows shows that an update finding no row does not fall back to an insert, which would
    // bring the deleted product back.
    EXPECT_EQ(compter("tarifs"), 0);
}

TEST_F(Catalogue, QuantitesNegativesRefusees) {
    SaisieProduit s;
    s.nom = QStringLiteral("Coca");
    // The name is valid and the other figures keep their defaults, so the refusal can be put down
    // to this minimum.
    s.stockMinimum = qte(-1);
    EXPECT_THROW(service.saveProduit(s), ErreurMetier);
    EXPECT_EQ(compter("tarifs"), 0);
}

// A value its column cannot store is refused before the write, naming the field; the largest value
// each column holds is accepted and stored exactly.
TEST_F(Catalogue, ValeursBorneesParLeursColonnes) {
    SaisieProduit s;
    s.nom = QStringLiteral("Coca");
    s.pvStandard = fcfa(12345678901234);  // fourteen digits
    const auto refus = StockService::refusProduit(s);
    // The refusal is optional: it has to be checked before `->` reads it, hence ASSERT rather than
    // EXPECT.
    ASSERT_TRUE(refus);
    EXPECT_EQ(refus->champ, QStringLiteral("Prix de vente"));
    // The digit groups are separated by no-break spaces (U+00A0); an ordinary space in the
    // expected text would not match. The maximum is shown in whole francs although the column also
    // holds 99 hundredths.
    EXPECT_EQ(refus->texte,
              QStringLiteral("Prix de vente : montant trop grand (maximum 999\u00A0999\u00A0999\u00A0999\u00A0FCFA)."));
    EXPECT_THROW(service.saveProduit(s), ErreurMetier);
    EXPECT_EQ(compter("tarifs"), 0);

    // The argument is the column's total number of digits, decimals included. Amounts keep two
    // decimals, so 14 gives 999999999999.99. Quantities keep three, so 14 gives 99999999999.999
    // and 12 gives 999999999.999.
    s.pvStandard = Montant::maximumColonne(14);
    s.prixAchat = Montant::maximumColonne(14);
    s.stockMinimum = Quantite::maximumColonne(14);
    s.qteParCasier = Quantite::maximumColonne(12);
    EXPECT_FALSE(StockService::refusProduit(s));
    const qint64 id = service.saveProduit(s);
    ASSERT_GT(id, 0);
    // The values are compared as text, so a detour through a rounded number would show in the last
    // decimals.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', pv_standard, prix_achat, stock_minimum, qte_par_casier) FROM tarifs "
                     "WHERE id = :id",
                     {{"id", id}}),
              QStringLiteral("999999999999.99|999999999999.99|99999999999.999|999999999.999"));

    // One thousandth over its column: the edit is refused under that field's name, the row unchanged.
    s.id = id;
    // 999999999.999 + 0.001 = 1000000000.000, which needs a tenth digit before the decimal point.
    s.qteParCasier = Quantite::maximumColonne(12) + Quantite::milliemes(1);
    EXPECT_EQ(StockService::refusProduit(s)->texte,
              QStringLiteral("Quantité par casier : quantité trop grande (maximum 999\u00A0999\u00A0999)."));
    EXPECT_THROW(service.saveProduit(s), ErreurMetier);
    EXPECT_EQ(valeur("SELECT qte_par_casier FROM tarifs WHERE id = :id", {{"id", id}}),
              QStringLiteral("999999999.999"));
}

// A designation holding printer commands is refused under its field before any write; the check
// comes before the figures'.
TEST_F(Catalogue, UneDesignationAvecUnCaractereDeControleEstRefusee) {
    SaisieProduit s;
    // Two control characters are present, U+001D and then U+0000. The expected message names the
    // first one met.
    s.nom = QStringLiteral("Flag") + QChar(0x1d) + QStringLiteral("V") + QChar(0);
    // This price is also over its column, so the input has two faults and the field reported below
    // reveals which check ran first.
    s.pvStandard = fcfa(12345678901234);
    const auto refus = StockService::refusProduit(s);
    ASSERT_TRUE(refus);
    EXPECT_EQ(refus->champ, QStringLiteral("Désignation"));
    EXPECT_EQ(refus->texte, QStringLiteral("Désignation : caractère de contrôle interdit (U+001D)."));
    EXPECT_THROW(service.saveProduit(s), ErreurMetier);
    // A tab is refused as well, even though it looks like a plain space on screen. The price is
    // now valid, leaving the name as the cause.
    s.nom = QStringLiteral("Flag\t65cl");
    s.pvStandard = fcfa(500);
    EXPECT_EQ(StockService::refusProduit(s)->texte,
              QStringLiteral("Désignation : caractère de contrôle interdit (U+0009)."));
    EXPECT_THROW(service.saveProduit(s), ErreurMetier);
    EXPECT_EQ(compter("tarifs"), 0);
}

TEST_F(Catalogue, SuppressionEnLotEtRestaurationSousLesAnciensIds) {
    // An empty selection is an error for the caller, not a silent success.
    EXPECT_THROW(service.supprimerProduitsLot({}), ErreurMetier);
    const qint64 a = creerProduit(
        {.nom = "Castel", .stock = "12", .magasin = "30", .casier = "12", .prixAchat = "450", .pv = "600"});
    // Fills columns that the creation helper was not asked to set. The reference, supplier, origin
    // and overdraft flag must survive the round trip; the weight flag, scale code, picture and
    // packaging are expected to be lost.
    sql("UPDATE tarifs SET reference = 'R-1', fournisseur_id = 4, origine = 'local', vente_a_decouvert = 1, "
        "vendu_au_poids = 1, code_balance = '77', image_data = 'abc', emballage_id = 2 WHERE id = :id",
        {{"id", a}});
    const qint64 b = creerProduit({.nom = "Flag"});
    // The records must be read before the deletion, since they are what the restoration rebuilds
    // the rows from.
    DbResultat lus = sql("SELECT * FROM tarifs ORDER BY id");
    QList<StockProduit> produits;
    for (const DbLigne& l : lus.lignes) produits.append(StockProduit::fromJson(l));

    ASSERT_NO_THROW(service.supprimerProduitsLot({a, b}));
    EXPECT_EQ(compter("tarifs"), 0);
    ASSERT_NO_THROW(service.restaurerProduits(produits));
    // CONCAT_WS skips NULL values, so a column that came back empty would shorten the string and
    // fail the comparison. "Bières" was not given above: it is the creation helper's default
    // category.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', nom, reference, categorie, stock_actuel, stock_magasin, qte_par_casier, "
                     "prix_achat, pv_standard, fournisseur_id, origine, vente_a_decouvert, actif) FROM tarifs "
                     "WHERE id = :id",
                     {{"id", a}}),
              "Castel|R-1|Bières|12.000|30.000|12.000|450.00|600.00|4|local|1|1");
    // What the record does not carry comes back as defaults.
    EXPECT_EQ(compter("tarifs",
                      "id = :id AND emballage_id IS NULL AND vendu_au_poids = 0 AND code_balance IS NULL "
                      "AND image_data IS NULL",
                      {{"id", a}}),
              1);
    EXPECT_EQ(compter("tarifs", "id = :id", {{"id", b}}), 1);
}

TEST_F(Catalogue, RestaurationToutOuRien) {
    EXPECT_THROW(service.restaurerProduits({}), ErreurMetier);
    const qint64 occupe = creerProduit({.nom = "Nouveau venu"});
    StockProduit p1 = StockProduit::sansLigne(QStringLiteral("Un"), {});
    // Ten and eleven past the existing id are free, so the first two records could be inserted
    // without trouble.
    p1.id = occupe + 10;
    StockProduit p2 = StockProduit::sansLigne(QStringLiteral("Deux"), {});
    p2.id = occupe + 11;
    StockProduit p3 = StockProduit::sansLigne(QStringLiteral("Trois"), {});
    p3.id = occupe;  // the id went to a new product meanwhile
    // The conflict sits in the last record, so rows written for the first two would have to be
    // undone for the count below to hold.
    EXPECT_THROW(service.restaurerProduits({p1, p2, p3}), ErreurMetier);
    EXPECT_EQ(compter("tarifs"), 1);
}

TEST_F(Catalogue, Categories) {
    EXPECT_NO_THROW(service.addCategorie(QStringLiteral("Vins")));
    EXPECT_NO_THROW(service.addCategorie(QStringLiteral("Bières")));
    EXPECT_THROW(service.addCategorie(QStringLiteral("Vins")), ErreurMetier);  // the name is unique
    // A name made of spaces counts as missing.
    EXPECT_THROW(service.addCategorie(QStringLiteral("  ")), ErreurMetier);
    const auto categories = service.getCategories();
    ASSERT_EQ(categories.size(), 2);
    // "Vins" was added first, so this order comes from sorting by name. The deletions below rely
    // on it: index 0 is "Bières", index 1 is "Vins".
    EXPECT_EQ(categories.at(0).nom, "Bières");

    creerProduit({.nom = "Castel", .categorie = QStringLiteral("Bières")});
    // The only product in "Vins" is inactive. It does not count as use, which is why that category
    // can be deleted below.
    creerProduit({.nom = "Vieux", .categorie = QStringLiteral("Vins"), .actif = 0});
    // A category still in use is reported in the returned result, not by an exception, so the
    // caller must look at `enUsage` and `ok`.
    const auto enUsage = service.deleteCategorie(categories.at(0).id, QStringLiteral("Bières"));
    EXPECT_TRUE(enUsage.enUsage);
    EXPECT_FALSE(enUsage.ok);
    const auto supprimee = service.deleteCategorie(categories.at(1).id, QStringLiteral("Vins"));
    EXPECT_FALSE(supprimee.enUsage);
    EXPECT_TRUE(supprimee.ok);
    EXPECT_EQ(compter("categories"), 1);
}

TEST_F(Catalogue, DrapeauxDeVente) {
    const qint64 actif = creerProduit({});
    const qint64 inactif = creerProduit({.nom = "Ancien", .actif = 0});
    // The leading zeros matter: the code is handled as text, and a number would come back as 42.
    EXPECT_NO_THROW(service.setCodeBalance(actif, QStringLiteral("0042")));
    EXPECT_EQ(valeur("SELECT code_balance FROM tarifs WHERE id = :id", {{"id", actif}}), "0042");
    // A null string clears the code to NULL.
    EXPECT_NO_THROW(service.setCodeBalance(actif, QString()));
    EXPECT_EQ(compter("tarifs", "id = :id AND code_balance IS NULL", {{"id", actif}}), 1);
    EXPECT_NO_THROW(service.setVenduAuPoids(actif, true));
    EXPECT_NO_THROW(service.setVenteADecouvert(actif, true));
    EXPECT_NO_THROW(service.setVenteADecouvert(actif, true));  // same value again: the row is still found
    // Switching everything off and then on shows the scope of the bulk call: it reaches the active
    // product, while the inactive one stays at 0.
    EXPECT_NO_THROW(service.setTousVenteADecouvert(false));
    EXPECT_NO_THROW(service.setTousVenteADecouvert(true));
    EXPECT_EQ(compter("tarifs", "vente_a_decouvert = 1"), 1);
    EXPECT_EQ(compter("tarifs", "id = :id AND vente_a_decouvert = 0", {{"id", inactif}}), 1);

    // The capture has to exist before the failing call so that it can collect the journal line.
    journal::Capture capture;
    // An unknown product surfaces here as a database error, unlike the business error that
    // `saveProduit` throws for a vanished row.
    EXPECT_THROW(service.setVenduAuPoids(actif + 100, true), DbErreur);
    EXPECT_TRUE(capture.contient(QStringLiteral("setVenduAuPoids error: Produit introuvable.")));
}

TEST_F(Catalogue, MagasinActif) {
    sql("DELETE FROM boutiques");
    EXPECT_FALSE(service.getMagasinActif());  // no shop row
    // If row 1 already exists the statement becomes an update, so the flag is NULL either way.
    // NULL must read as "off", like 0 and like a missing row.
    sql("INSERT INTO boutiques (id, nom, magasin_actif) VALUES (1, 'Cave', NULL) "
        "ON DUPLICATE KEY UPDATE magasin_actif = NULL");
    EXPECT_FALSE(service.getMagasinActif());
    sql("UPDATE boutiques SET magasin_actif = 0");
    EXPECT_FALSE(service.getMagasinActif());
    sql("UPDATE boutiques SET magasin_actif = 1");
    EXPECT_TRUE(service.getMagasinActif());
}

TEST_F(Catalogue, ImageRedimensionneeStockeeEnBase64) {
    const qint64 id = creerProduit({});
    QByteArray recu;
    const auto redim = [&](const QByteArray& b) {
        recu = b;
        return QByteArray("JPEG!");
    };
    // "SlBFRyE=" is the base64 form of "JPEG!", so it is the resizer's output that gets stored and
    // returned, not the raw upload.
    EXPECT_EQ(service.uploaderImageProduit(id, QByteArray("brut"), redim), "SlBFRyE=");
    EXPECT_EQ(recu, QByteArray("brut"));
    EXPECT_EQ(valeur("SELECT image_data FROM tarifs WHERE id = :id", {{"id", id}}), "SlBFRyE=");

    const auto invalide = [](const QByteArray&) -> QByteArray {
        throw ErreurMetier(QStringLiteral("Format d'image non reconnu (utilisez JPG, PNG ou WEBP)."));
    };
    // An exception from the resizer reaches the caller, and the picture stored earlier stays in
    // place.
    EXPECT_THROW(service.uploaderImageProduit(id, QByteArray("texte"), invalide), ErreurMetier);
    EXPECT_EQ(valeur("SELECT image_data FROM tarifs WHERE id = :id", {{"id", id}}), "SlBFRyE=");
    // Bytes and resizer are both good here; it is the id that matches no product.
    EXPECT_THROW(service.uploaderImageProduit(id + 1, QByteArray("brut"), redim), ErreurMetier);

    service.supprimerImageProduit(id);
    EXPECT_EQ(compter("tarifs", "image_data IS NULL"), 1);
}

TEST_F(Catalogue, ImageParLeRedimensionneurDeLApplication) {
    const qint64 id = creerProduit({});
    // 1000 × 500 is expected to come out as 400 × 200: both sides are multiplied by 0.4 and the
    // 2:1 ratio is kept.
    QImage grande(1000, 500, QImage::Format_ARGB32);
    // JPEG has no alpha channel, so a fully transparent source also exercises the conversion.
    grande.fill(Qt::transparent);
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    ASSERT_TRUE(grande.save(&tampon, "PNG"));
    // With no third argument the call uses its default resizer instead of a lambda.
    const QString base64 = service.uploaderImageProduit(id, png);
    // The format is imposed: data that is not JPEG gives a null image, whose size fails the next
    // check.
    const QImage stockee = QImage::fromData(QByteArray::fromBase64(base64.toLatin1()), "JPEG");
    EXPECT_EQ(stockee.size(), QSize(400, 200));
    EXPECT_EQ(valeur("SELECT image_data FROM tarifs WHERE id = :id", {{"id", id}}), base64);

    EXPECT_THROW(service.uploaderImageProduit(id, QByteArray("pas une image")), ImageInvalideException);
    EXPECT_EQ(valeur("SELECT image_data FROM tarifs WHERE id = :id", {{"id", id}}), base64);
}

TEST_F(Catalogue, InstantaneSansCommandeNiInventaire) {
    // Both visible products share a category, so the name alone decides their order. "Zèbre" is
    // created first to show that insertion order does not count.
    creerProduit({.nom = "Zèbre", .categorie = QStringLiteral("B")});
    creerProduit({.nom = "Alpha", .categorie = QStringLiteral("B")});
    creerProduit({.nom = "Caché", .actif = 0});
    const auto d = service.getData();
    ASSERT_TRUE(d);
    ASSERT_EQ(d->produits.size(), 2);
    EXPECT_EQ(d->produits.at(0).nom, "Alpha");
    EXPECT_TRUE(d->appros.isEmpty());
    EXPECT_TRUE(d->inventaires.isEmpty());
    EXPECT_TRUE(d->mouvements.isEmpty());
}

TEST_F(Catalogue, InstantaneAvecCommandesMouvementsEtInventaires) {
    const qint64 u = creerUtilisateur(QStringLiteral("Awa"), QStringLiteral("Diop"));
    const qint64 f = creerFournisseur(QStringLiteral("Brasseries"));
    creerFournisseur(QStringLiteral("Ancien"));
    sql("UPDATE fournisseurs SET actif = 0 WHERE nom = 'Ancien'");
    const qint64 p = creerProduit({.nom = "Castel", .stock = "5", .prixAchat = "450"});
    // An order without lines is accepted. It is there to check that the snapshot keeps it, with an
    // empty list, instead of dropping it.
    const qint64 vide = service.saveAppro(f, {}, QStringLiteral("sans lignes"));
    const qint64 pleine = service.saveAppro(f, {{p, qte(2), fcfa(9600)}}, QString());
    ASSERT_TRUE(vide > 0 && pleine > 0);
    // This loss must come before the inventory: it takes the stock from 5 to 4, and 4 is the
    // theoretical stock the inventory line is expected to hold.
    ASSERT_NO_THROW(par(u).saveMouvement(QStringLiteral("Cassé"), p, qte(1)));
    ASSERT_NO_THROW(par(u).creerInventaire(QStringLiteral("boutique")));

    const auto d = service.getData();
    ASSERT_TRUE(d);
    // The deactivated supplier is left out of the snapshot.
    ASSERT_EQ(d->fournisseurs.size(), 1);
    ASSERT_EQ(d->appros.size(), 2);
    for (const StockAppro& a : d->appros) {
        EXPECT_EQ(a.fournisseurNom, "Brasseries");
        // Each order must carry its own lines: none for `vide`, one for `pleine`.
        EXPECT_EQ(a.lignes.size(), a.id == vide ? 0 : 1);
    }
    ASSERT_EQ(d->mouvements.size(), 1);
    EXPECT_EQ(d->mouvements.first().userNom, "Awa Diop");
    EXPECT_EQ(d->mouvements.first().produitNom, "Castel");
    ASSERT_EQ(d->inventaires.size(), 1);
    EXPECT_EQ(d->inventaires.first().createdByNom, "Awa Diop");
    ASSERT_EQ(d->inventaires.first().lignes.size(), 1);
    EXPECT_EQ(d->inventaires.first().lignes.first().prixAchatMoyen, fcfa(450));
    EXPECT_EQ(d->inventaires.first().lignes.first().stockTheorique, qte(4));
}

}  // namespace

// Every stock and supplier-order write checks the signed-in user's right itself: a user who holds
// every other right but that one is refused, and nothing is written.

#include "services/commun/database_service.h"
#include "session_de_test.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace stock_droits_test {

using namespace stocktest;

// The rights of the stock and supplier writes.
const QSet<int> kTousLesDroits{1001, 1002, 1003, 1008, 1009, 1010, 1011, 1012, 201, 202, 203, 208, 209, 210, 211, 214};

// Ids of the rows a test prepares. The cases are built before any database row exists, so their
// lambdas receive the ids through this struct at call time instead of capturing them.
struct Objets {
    qint64 produit = 0;
    qint64 fournisseur = 0;
    qint64 appro = 0;
    qint64 ligneAppro = 0;
    qint64 categorie = 0;
};

// One write to try, together with the single right that is taken away from the user before trying
// it.
struct CasDroitStock {
    const char* nom;
    Droit droit;
    // True when the write was refused.
    std::function<bool(StockService&, const Objets&)> refusee;
};
// Makes GoogleTest print the case's name; the struct holds a `std::function`, which has no
// readable form of its own.
void PrintTo(const CasDroitStock& c, std::ostream* os) { *os << c.nom; }

// Runs the table of cases at the end through one test body: prepare real rows, remove one right,
// attempt the write, and compare a fingerprint of the tables taken before and after. To cover a
// new write, add a case; if it touches a table not listed in `empreinte`, add that table as well,
// or a stray write there would go unnoticed.
class DroitsStock : public StockTest, public ::testing::WithParamInterface<CasDroitStock> {
protected:
    // Asks the server for a checksum of each listed table and joins them with commas. Two equal
    // strings mean that the contents did not change, including updates that a row count would
    // miss.
    QString empreinte() {
        QStringList t;
        for (const char* table :
             {"tarifs", "categories", "mouvements_stock", "inventaires", "lignes_inventaire", "approvisionnements",
              "lignes_approvisionnement", "transferts", "retraits_defectueux"})
            t << sql(QStringLiteral("CHECKSUM TABLE `%1`").arg(QLatin1String(table))).lignes.first().texte("Checksum");
        return t.join(u',');
    }
};

TEST_P(DroitsStock, SansSonDroitRienNEstEcrit) {
    Objets o;
    // The rows are prepared with the fixture's own `service`, whose session is allowed to write.
    // The warehouse gets 10 units so that the transfer case has goods to move.
    o.produit = creerProduit({.nom = "Castel", .magasin = "10"});
    o.fournisseur = creerFournisseur(QStringLiteral("SOBEBRA"));
    o.appro = service.saveAppro(o.fournisseur, {{o.produit, qte(2), fcfa(9600)}}, QString());
    ASSERT_GT(o.appro, 0);
    // The reception case addresses an order line, not a product, so the id of that line is needed
    // too.
    o.ligneAppro = valeur("SELECT id FROM lignes_approvisionnement WHERE appro_id = :a", {{"a", o.appro}}).toLongLong();
    ASSERT_NO_THROW(service.addCategorie(QStringLiteral("Bières")));
    o.categorie = valeur("SELECT id FROM categories WHERE nom = 'Bières'").toLongLong();

    // Works on a copy with one right removed. If a write checked a different right from the one
    // named in its case, the user would still hold that right, no refusal would come and the test
    // would fail.
    QSet<int> droits = kTousLesDroits;
    droits.remove(codeDroit(GetParam().droit));
    // Declared before the service, which receives its address, so the session is destroyed after
    // it.
    const SessionDeTest sansLeDroit(5, droits);
    StockService refuse(db(), &sansLeDroit);
    // Taken after the preparation, so the rows created above are part of the reference.
    const QString avant = empreinte();
    // The value returned by the case is not looked at: the refusal has to arrive as this exception
    // type, and a business error raised earlier would not do.
    EXPECT_THROW(GetParam().refusee(refuse, o), DroitRefuseException);
    EXPECT_EQ(empreinte(), avant);

    // Nobody signed in: refused as well.
    const SessionDeTest personne(std::nullopt, kTousLesDroits);
    StockService anonyme(db(), &personne);
    EXPECT_THROW(GetParam().refusee(anonyme, o), DroitRefuseException);
    // A service built without a session must refuse as well, and must not read through the null
    // pointer.
    StockService sansSession(db(), nullptr);
    EXPECT_THROW(GetParam().refusee(sansSession, o), DroitRefuseException);
    // Compared with the same reference as before, so it also covers the two attempts made without
    // a user.
    EXPECT_EQ(empreinte(), avant);
}

// Runs a write that answers nothing: its refusal comes out as the exception.
bool leve(const std::function<void()>& f) {
    // A refusal leaves through this call, and the return below is then not reached.
    f();
    return true;
}

// Several cases share one right: deleting one product, deleting a batch and restoring all fall
// under `supprimerProduit`, and the product's flags, scale code and picture fall under
// `modifierProduit`. The last lambda names each test after its case, so the names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ecritures, DroitsStock,
                         ::testing::
                             Values(CasDroitStock{"nouveauProduit", Droit::nouveauProduit,
                                                  [](StockService& s, const Objets&) {
                                                      // No id is set, so `saveProduit` takes the creation
                                                      // path and checks the creation right.
                                                      SaisieProduit p;
                                                      p.nom = QStringLiteral("Flag");
                                                      return leve([&] { s.saveProduit(p); });
                                                  }},
                                    CasDroitStock{"modifierProduit", Droit::modifierProduit,
                                                  [](StockService& s, const Objets& o) {
                                                      SaisieProduit p;
                                                      // The id alone makes this an edit: the same method
                                                      // now asks for `modifierProduit` instead of
                                                      // `nouveauProduit`.
                                                      p.id = o.produit;
                                                      p.nom = QStringLiteral("Flag");
                                                      return leve([&] { s.saveProduit(p); });
                                                  }},
                                    CasDroitStock{"supprimerProduit", Droit::supprimerProduit,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] { s.supprimerProduit(o.produit); });
                                                  }},
                                    CasDroitStock{"supprimerProduitsLot", Droit::supprimerProduit,
                                                  [](StockService& s, const Objets& o) {
                                                      // The list is not empty on purpose: an empty batch
                                                      // is refused with a business error, which would hide
                                                      // the check on the right.
                                                      return leve([&] { s.supprimerProduitsLot({o.produit}); });
                                                  }},
                                    CasDroitStock{"restaurerProduits", Droit::supprimerProduit,
                                                  [](StockService& s, const Objets&) {
                                                      // A default record is enough, because the right has
                                                      // to be judged before the contents of the list.
                                                      return leve([&] { s.restaurerProduits({StockProduit{}}); });
                                                  }},
                                    CasDroitStock{"ajouterCategorie", Droit::categories,
                                                  [](StockService& s, const Objets&) {
                                                      return leve([&] { s.addCategorie(QStringLiteral("Vins")); });
                                                  }},
                                    CasDroitStock{
                                        "supprimerCategorie", Droit::categories,
                                        [](StockService& s, const Objets& o) {
                                            // This method normally answers with a result, for
                                            // instance when the category is still in use. A
                                            // missing right does not go through that result: it
                                            // must be thrown.
                                            return !s.deleteCategorie(o.categorie, QStringLiteral("Bières")).ok;
                                        }},
                                    CasDroitStock{"codeBalance", Droit::modifierProduit,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve(
                                                          [&] { s.setCodeBalance(o.produit, QStringLiteral("12")); });
                                                  }},
                                    CasDroitStock{"venduAuPoids", Droit::modifierProduit,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] { s.setVenduAuPoids(o.produit, true); });
                                                  }},
                                    CasDroitStock{"venteADecouvert", Droit::modifierProduit,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] { s.setVenteADecouvert(o.produit, true); });
                                                  }},
                                    CasDroitStock{"tousVenteADecouvert", Droit::modifierProduit,
                                                  [](StockService& s, const Objets&) {
                                                      // Takes no product: the right is needed even for a
                                                      // change that covers the whole catalogue at once.
                                                      return leve([&] { s.setTousVenteADecouvert(true); });
                                                  }},
                                    CasDroitStock{"imageProduit", Droit::modifierProduit,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] {
                                                          // "x" is not a picture. The pass-through resizer
                                                          // keeps the default one from rejecting it, so a
                                                          // missing right remains the reason for the refusal.
                                                          s.uploaderImageProduit(o.produit, "x",
                                                                                 [](const QByteArray& b) { return b; });
                                                      });
                                                  }},
                                    CasDroitStock{"supprimerImage", Droit::modifierProduit,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] { s.supprimerImageProduit(o.produit); });
                                                  }},
                                    CasDroitStock{"creerInventaire", Droit::inventaire,
                                                  [](StockService& s, const Objets&) {
                                                      return leve(
                                                          [&] { s.creerInventaire(QStringLiteral("boutique")); });
                                                  }},
                                    CasDroitStock{"ligneInventaire", Droit::inventaire,
                                                  [](StockService& s, const Objets&) {
                                                      // The test opens no inventory, so id 1 is just a
                                                      // number here. The expected exception shows that the
                                                      // right is checked before the inventory is looked
                                                      // up; the closing and cancelling cases work the same
                                                      // way.
                                                      return leve([&] { s.majLigneInventaire(1, qte(3)); });
                                                  }},
                                    CasDroitStock{"cloturerInventaire", Droit::inventaire,
                                                  [](StockService& s, const Objets&) {
                                                      return leve([&] { s.cloturerInventaire(1); });
                                                  }},
                                    CasDroitStock{"annulerInventaire", Droit::inventaire,
                                                  [](StockService& s, const Objets&) {
                                                      return leve([&] { s.annulerInventaire(1); });
                                                  }},
                                    CasDroitStock{"bonDeCommande", Droit::bonCommande,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] {
                                                          // The same kind of call prepared the order above
                                                          // under a full session, so the input is known to be
                                                          // acceptable and only the right differs.
                                                          s.saveAppro(o.fournisseur, {{o.produit, qte(1), fcfa(9600)}},
                                                                      QString());
                                                      });
                                                  }},
                                    CasDroitStock{"receptionner", Droit::receptionnerCommande,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] {
                                                          // Receives the prepared line exactly as it was
                                                          // ordered, 2 units with 9600, so that the figures
                                                          // give no other reason to refuse.
                                                          s.recevoirAppro(o.appro, kJour, {},
                                                                          {{o.ligneAppro, qte(2), fcfa(9600)}});
                                                      });
                                                  }},
                                    CasDroitStock{"commandeDirecte", Droit::enregistrerCommande,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] {
                                                          // A direct order has its own right,
                                                          // `enregistrerCommande`; holding the ones for
                                                          // purchase orders and receptions is not enough.
                                                          s.enregistrerCommandeDirecte(
                                                              kJour, {}, o.fournisseur,
                                                              {{o.produit, qte(1), fcfa(9600)}}, QStringLiteral("cash"),
                                                              fcfa(9600), false);
                                                      });
                                                  }},
                                    CasDroitStock{"annulerCommande", Droit::annulerCommande,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] { s.annulerAppro(o.appro); });
                                                  }},
                                    CasDroitStock{"reprendreCommande", Droit::reprendreCommande,
                                                  [](StockService& s, const Objets& o) {
                                                      // The prepared order has not been cancelled, so its
                                                      // state could be an objection of its own. The right
                                                      // must be judged first for the expected exception to
                                                      // come out.
                                                      return leve([&] { s.reprendreAppro(o.appro); });
                                                  }},
                                    CasDroitStock{"annulerCommandeRecue", Droit::annulerCommande,
                                                  [](StockService& s, const Objets& o) {
                                                      // Cancelling a received order asks for the same
                                                      // right as cancelling a pending one. The prepared
                                                      // order was not received, which again requires the
                                                      // right to be checked before the state.
                                                      return leve([&] { s.annulerCommandeRecue(o.appro); });
                                                  }},
                                    CasDroitStock{
                                        "modifierCommandeRecue", Droit::modifierCommande,
                                        [](StockService& s, const Objets& o) {
                                            return leve([&] {
                                                // Changing a received order has a separate right, so
                                                // a user allowed to cancel orders is not thereby
                                                // allowed to edit them.
                                                s.modifierCommandeRecue(o.appro, {{o.produit, qte(1), fcfa(9600)}});
                                            });
                                        }},
                                    CasDroitStock{"transfert", Droit::transfertMagasin,
                                                  [](StockService& s, const Objets& o) {
                                                      // A transfer reports its outcome in `success`, but a
                                                      // missing right still has to be thrown. 1 unit out
                                                      // of the 10 in the warehouse leaves no stock reason
                                                      // to refuse.
                                                      return !s.transfererVersBoutique(kJour, {{o.produit, qte(1)}})
                                                                  .success;
                                                  }},
                                    CasDroitStock{"retraitDefectueux", Droit::retraitDefectueux,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] {
                                                          // The single withdrawal and the document below are
                                                          // two separate entry points under one right, so each
                                                          // needs its own case.
                                                          s.saveMouvement(QStringLiteral("Cassé"), o.produit, qte(1));
                                                      });
                                                  }},
                                    CasDroitStock{"retraitDefectueuxLignes", Droit::retraitDefectueux,
                                                  [](StockService& s, const Objets& o) {
                                                      return leve([&] {
                                                          // The line has false as its flag, so it would take
                                                          // the goods from the shop; the right is expected to
                                                          // stop it before any quantity is compared.
                                                          s.validerRetraitDefectueux(
                                                              kJour,
                                                              {{false, QStringLiteral("Cassé"), o.produit, qte(1)}});
                                                      });
                                                  }}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The cancellations judge the session they are handed, right and author alike.
TEST_F(StockTest, LesAnnulationsExigentLeDroitDeLaSessionDonnee) {
    // Uses the base fixture directly, as this test has no table of cases and needs no fingerprint.
    const qint64 p = creerProduit({.nom = "Castel", .magasin = "10"});
    // The transfer is made by the fixture's ordinary service and must succeed, otherwise there
    // would be nothing to cancel.
    ASSERT_TRUE(service.transfererVersBoutique(kJour, {{p, qte(2)}}).success);
    // The transfer call's result is only used for its success here, so the id is read back as the
    // highest one in the table.
    const qint64 t = valeur("SELECT MAX(id) FROM transferts").toLongLong();
    QSet<int> droits = kTousLesDroits;
    droits.remove(codeDroit(Droit::transfertMagasin));
    // The session given to `sous` holds every listed right except the one for transfers, so the
    // refusal follows that session and not the one that made the transfer.
    EXPECT_THROW(sous(SessionDeTest(1, droits)).annulerTransfert(t), DroitRefuseException);
    // The row still has no cancellation date, so the refused call left the transfer in force.
    EXPECT_EQ(compter("transferts", "annule_at IS NULL"), 1);
}

}  // namespace stock_droits_test

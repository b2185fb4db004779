// The waiter's ordering screen against the database: the order it sends is exactly the pending sale
// of a waiter (rows, stock, origin, no client, no register, no money), a stock shortfall keeps the
// basket and writes nothing, and taps made while an order travels stay for the next one.

#include "core/widgets/barre_message.h"
#include "fixture_commandes.h"
#include "screens/commandes/commande_serveur_screen.h"
#include "screens/commandes/commandes_models.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace commandesecran {
namespace {

// Sends orders from the ordering screen to a database and reads the tables back to see what was
// written. Loads and sends finish later, on the event loop, so the tests wait on the screen's two
// counters, finished loads and finished sends, before they look at results. Products have to be
// created before the screen is opened, because it reads its list at that moment and again after a
// successful send. The tests then follow an order that succeeds, one refused for lack of stock,
// and one during which the basket goes on changing.
class CommandeServeurDb : public CommandesDb {
protected:
    CommandeServeurScreen* ouvrirEcran() {
        auto* e = new CommandeServeurScreen(&db(), &serveur);
        // Waits for a first finished load, so that article() can find the products as soon as the
        // screen is returned.
        return ouvrir(e, {1100, 700}, [e] { return e->chargementsTermines() > 0; });
    }
    // Looks the product up in the list the screen has loaded, so it carries the stock known at the
    // last load. Call it again after a reload to see new figures.
    const StockProduit& article(CommandeServeurScreen* e, qint64 id) {
        for (const StockProduit& p : e->modeleProduits()->produits())
            if (p.id == id) return p;
        // There is no product to refer to here. gtest reports the exception as a failure of the
        // running test.
        throw std::runtime_error("produit absent de la liste");
    }
    void envoyerEtAttendre(CommandeServeurScreen* e) {
        // The count is read before the click, so the helper works for a second send in the same
        // test. A refused send raises the count as well, so callers must check the outcome
        // themselves.
        const int avant = e->envoisTermines();
        e->boutonEnvoyer()->click();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(testsupport::attendre([&] { return e->envoisTermines() > avant; }, 20000));
    }
    QString message() {
        BarreMessage* b = BarreMessage::courante(fenetre.get());
        // With no message bar on screen the text is empty, so a comparison fails cleanly instead
        // of reading through a null pointer.
        return b ? b->texte() : QString();
    }
    // Adds up the rows of the four tables that an order or its payment would fill, so zero means
    // that none of them was written to.
    qint64 ecritures() {
        return compter("folios") + compter("folio_lignes") + compter("paiements") + compter("mouvements_stock");
    }
};

TEST_F(CommandeServeurDb, LaCommandeEnvoyeeDevientLaVenteEnAttenteDuServeur) {
    const qint64 castel = produit(QStringLiteral("Castel 65cl"), 1000, 10);
    const qint64 flag = produit(QStringLiteral("Flag 33cl"), 700, 5);
    // The stock is zero, and the last argument allows the product to be sold without stock.
    const qint64 eau = produit(QStringLiteral("Eau Vitale 1,5L"), 500, 0, {}, true, true);
    // In stock but not a product of the day, so it must be missing from the three offered below.
    produit(QStringLiteral("Guinness 33cl"), 900, 20, {}, false);
    CommandeServeurScreen* e = ouvrirEcran();
    ASSERT_TRUE(e);
    // Only the products of the day are offered.
    EXPECT_EQ(e->_produitsFiltres().size(), 3);
    for (int i = 0; i < 2; ++i) e->_ajouterAuPanier(article(e, castel));
    e->_ajouterAuPanier(article(e, flag));
    for (int i = 0; i < 3; ++i) e->_ajouterAuPanier(article(e, eau));  // sold without stock: accepted

    e->boutonEnvoyer()->click();
    // These checks run before the event loop does, so the answer cannot have arrived yet. The
    // disabled button is what prevents a second send of the same basket.
    EXPECT_TRUE(e->envoi());
    EXPECT_FALSE(e->boutonEnvoyer()->isEnabled());
    EXPECT_EQ(e->boutonEnvoyer()->text(), QStringLiteral("Envoi…"));
    // Two events are awaited: the end of the send, and the second load that a success starts. The
    // fresh stock figure read at the end depends on that load.
    ASSERT_TRUE(
        testsupport::attendre([&] { return e->envoisTermines() == 1 && e->chargementsTermines() == 2; }, 20000));

    ASSERT_EQ(compter("folios"), 1);
    const DbLigne f = sql("SELECT * FROM folios").lignes.first();
    const qint64 id = f.entier(QStringLiteral("id"));
    EXPECT_EQ(message(), QStringLiteral("Commande F%1 envoyée — en attente d'impression").arg(id));
    EXPECT_EQ(BarreMessage::courante(fenetre.get())->genre(), BarreMessage::Genre::succes);
    EXPECT_EQ(f.texte("type_folio"), "commande");
    EXPECT_EQ(f.texte("statut"), "en_attente");
    EXPECT_EQ(f.texte("origine_commande"), "serveur");
    // The waiter is both the creator of the folio and its server, and the name is stored in both
    // cached columns.
    EXPECT_EQ(f.entier("cree_par"), kServeur);
    EXPECT_EQ(f.entier("serveur_id"), kServeur);
    EXPECT_EQ(f.texte("agent_nom_cache"), "Moussa Koné");
    EXPECT_EQ(f.texte("serveur_nom_cache"), "Moussa Koné");
    EXPECT_EQ(f.texte("client_nom_cache"), "Client de passage");
    // These columns must stay null: the order has no client record, register or payment, and it
    // has been neither printed nor locked.
    for (const char* vide : {"client_id", "client_tel_cache", "caisse_id", "caisse_cible_id", "encaissement_id",
                             "commande_imprimee_auto_at", "verrouillee_par"})
        EXPECT_TRUE(f.estNull(QString::fromLatin1(vide))) << vide;
    // 2 x 1000 + 1 x 700 + 3 x 500 = 4200.
    EXPECT_EQ(f.texte("montant_total"), "4200.00");

    // Sorting by id gives the lines in the order they were inserted, which must be the order of
    // the basket.
    const DbResultat lignes =
        sql("SELECT boisson_id, quantite, qte_livree, prix_unitaire, montant, vente_en_lot FROM folio_lignes "
            "WHERE folio_id = :f ORDER BY id",
            {{"f", id}});
    ASSERT_EQ(lignes.lignes.size(), 3);
    // Values are compared as the text the database returns, three decimals for quantities and two
    // for amounts. The delivered quantity equals the ordered one from the start.
    const QList<QStringList> attendues{{QString::number(castel), "2.000", "2.000", "1000.00", "2000.00", "0"},
                                       {QString::number(flag), "1.000", "1.000", "700.00", "700.00", "0"},
                                       {QString::number(eau), "3.000", "3.000", "500.00", "1500.00", "0"}};
    for (int i = 0; i < 3; ++i) {
        const DbLigne& l = lignes.lignes[i];
        EXPECT_EQ((QStringList{l.texte("boisson_id"), l.texte("quantite"), l.texte("qte_livree"),
                               l.texte("prix_unitaire"), l.texte("montant"), l.texte("vente_en_lot")}),
                  attendues[i]);
    }
    // The stock leaves the shop at once, each line with its movement; no money is recorded.
    EXPECT_EQ(stock(castel), "8.000");
    EXPECT_EQ(stock(flag), "4.000");
    // 0 - 3 = -3: a product sold without stock is still counted, so its figure goes below zero.
    EXPECT_EQ(stock(eau), "-3.000");
    // One outgoing movement per line. The reference is written "F#" and the id, unlike the
    // message, which has no "#".
    EXPECT_EQ(compter("mouvements_stock", "type_mouvement = 'sortie' AND reference = :r",
                      {{"r", QStringLiteral("F#%1").arg(id)}}),
              3);
    EXPECT_EQ(compter("paiements"), 0);

    // An empty basket and a fresh product list (the new stock figures), the search as it was.
    EXPECT_TRUE(e->panier().isEmpty());
    EXPECT_TRUE(e->textePanierVide()->isVisible());
    EXPECT_EQ(article(e, castel).stockActuel, Quantite::entiere(8));
    EXPECT_EQ(e->boutonEnvoyer()->text(), QStringLiteral("Envoyer la commande"));
    EXPECT_TRUE(e->boutonEnvoyer()->isEnabled());
}

// Two Flag are wanted and one is left. The whole order is refused, the Castel line included,
// although its stock would have been enough.
TEST_F(CommandeServeurDb, UnManqueDeStockGardeLePanierEtNEcritRien) {
    const qint64 castel = produit(QStringLiteral("Castel 65cl"), 1000, 10);
    const qint64 flag = produit(QStringLiteral("Flag 33cl"), 700, 1);
    CommandeServeurScreen* e = ouvrirEcran();
    ASSERT_TRUE(e);
    e->_ajouterAuPanier(article(e, castel));
    e->_ajouterAuPanier(article(e, flag));
    e->_ajouterAuPanier(article(e, flag));
    // Copied before the send, to compare with the basket left after the refusal.
    const QList<LigneVente> avant = e->panier();

    envoyerEtAttendre(e);
    EXPECT_EQ(message(), QStringLiteral("Stock insuffisant pour \"Flag 33cl\" — quelqu'un vient peut-être de vendre "
                                        "le reste. Veuillez réessayer."));
    EXPECT_EQ(BarreMessage::courante(fenetre.get())->genre(), BarreMessage::Genre::erreur);
    // Castel comes first in the basket, so a folio or line written before the shortfall was found
    // would show up here.
    EXPECT_EQ(ecritures(), 0);
    EXPECT_EQ(stock(castel), "10.000");
    EXPECT_EQ(stock(flag), "1.000");
    ASSERT_EQ(e->panier().size(), avant.size());
    for (int i = 0; i < avant.size(); ++i) {
        EXPECT_EQ(e->panier()[i].produit.id, avant[i].produit.id);
        EXPECT_EQ(e->panier()[i].quantite, avant[i].quantite);
    }
    EXPECT_EQ(e->chargementsTermines(), 1);  // no reload after a failure
    EXPECT_TRUE(e->boutonEnvoyer()->isEnabled());
    EXPECT_EQ(e->boutonEnvoyer()->text(), QStringLiteral("Envoyer la commande"));

    // Once the stock is there, the same basket goes through.
    sql("UPDATE tarifs SET stock_actuel = 6 WHERE id = :id", {{"id", flag}});
    envoyerEtAttendre(e);
    EXPECT_TRUE(message().startsWith(QStringLiteral("Commande F")));
    // The stock was raised to 6 and the kept basket takes 2, without a product having been tapped
    // again.
    EXPECT_EQ(stock(flag), "4.000");
    EXPECT_TRUE(e->panier().isEmpty());
}

// A successful send takes away what was sent and no more. Two Castel travel and a third is tapped
// meanwhile, so 3 - 2 = 1 stays in the basket, next to the new Youki line.
TEST_F(CommandeServeurDb, LesTapesPendantLEnvoiRestentPourLaCommandeSuivante) {
    const qint64 castel = produit(QStringLiteral("Castel 65cl"), 1000, 10);
    const qint64 youki = produit(QStringLiteral("Youki 50cl"), 500, 10);
    CommandeServeurScreen* e = ouvrirEcran();
    ASSERT_TRUE(e);
    e->_ajouterAuPanier(article(e, castel));
    e->_ajouterAuPanier(article(e, castel));
    e->boutonEnvoyer()->click();
    // The answer is delivered on this thread: these taps come before it whatever the worker's pace.
    e->_ajouterAuPanier(article(e, castel));
    e->_ajouterAuPanier(article(e, youki));
    ASSERT_TRUE(testsupport::attendre([&] { return e->envoisTermines() == 1; }, 20000));
    // The order holds a single line of 2, as the basket stood at the click, so the later taps did
    // not slip into it.
    EXPECT_EQ(compter("folio_lignes"), 1);
    EXPECT_EQ(valeur("SELECT quantite FROM folio_lignes"), "2.000");
    ASSERT_EQ(e->panier().size(), 2);
    EXPECT_EQ(e->panier()[0].produit.id, castel);
    EXPECT_EQ(e->panier()[0].quantite, Quantite::entiere(1));
    EXPECT_EQ(e->panier()[1].produit.id, youki);
}

TEST_F(CommandeServeurDb, RechercheParCodeBarre) {
    produit(QStringLiteral("Castel 65cl"), 1000, 10, QStringLiteral("6001234500011"));
    produit(QStringLiteral("Flag 33cl"), 700, 10, QStringLiteral("6001234500028"));
    produit(QStringLiteral("Eau 500028"), 300, 10, {}, false);  // not of the day: never offered
    CommandeServeurScreen* e = ouvrirEcran();
    ASSERT_TRUE(e);
    e->definirRechercheActive(true);
    // The spaces around the digits are dropped, and the rest matches the end of Flag's barcode.
    // The water has the same digits in its name, which shows that the filter on products of the
    // day also holds during a search.
    e->definirRecherche(QStringLiteral(" 500028 "));
    ASSERT_EQ(e->_produitsFiltres().size(), 1);
    EXPECT_EQ(e->_produitsFiltres()[0].nom, QStringLiteral("Flag 33cl"));
}

}  // namespace
}  // namespace commandesecran

// How the stock records read a row: defaults for missing, NULL and unreadable values.

#include "models/mouvements_stock.h"
#include "models/stock.h"
#include "models/transfert.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

namespace {

using Paires = QList<std::pair<QString, std::optional<QString>>>;
// Builds a row from column and value pairs. A column left out of the list is missing, std::nullopt
// stands for SQL NULL, and "" is a real empty text, so a test can give each of the three on its
// own.
DbLigne ligne(const Paires& p) { return DbLigne::depuis(p); }

// No column at all must still give a usable product: plain fields take their defaults, while
// optional ones stay empty so that "unknown" is never confused with 0 or "".
TEST(StockProduitLecture, DefautsDUneLigneVide) {
    const StockProduit p = StockProduit::fromJson(ligne({}));
    EXPECT_EQ(p.id, 0);
    EXPECT_EQ(p.categorie, "autre");
    EXPECT_EQ(p.unite, "unité");
    EXPECT_FALSE(p.emballageId.has_value());
    EXPECT_TRUE(p.disponibleJour);
    EXPECT_FALSE(p.venteADecouvert);
    EXPECT_FALSE(p.imageData.has_value());
}

TEST(StockProduitLecture, ValeursDeLaLigne) {
    const StockProduit p = StockProduit::fromJson(ligne({{"id", "7"},
                                                         {"nom", "Castel"},
                                                         {"categorie", ""},
                                                         {"qte_par_casier", "24.000"},
                                                         {"prix_achat", "400.00"},
                                                         {"stock_actuel", "12.500"},
                                                         {"emballage_id", "3"},
                                                         {"fournisseur_id", "abc"},
                                                         {"vente_a_decouvert", "1"},
                                                         {"vendu_au_poids", "true"},
                                                         {"disponible_jour", "0"},
                                                         {"image_data", ""}}));
    EXPECT_EQ(p.id, 7);
    EXPECT_EQ(p.categorie, "");  // an empty category stays empty
    EXPECT_EQ(p.qteParCasier, Quantite::entiere(24));
    EXPECT_EQ(p.prixAchat, Montant::unites(400));
    EXPECT_EQ(p.stockActuel, Quantite::milliemes(12500));
    EXPECT_EQ(p.emballageId, 3);
    // "abc" is no number, so the optional id stays empty; turning it into 0 would make it look
    // like a supplier id.
    EXPECT_FALSE(p.fournisseurId.has_value());
    EXPECT_TRUE(p.venteADecouvert);
    EXPECT_FALSE(p.venduAuPoids);  // only "1" is true
    // The default is true, so only an explicit "0" proves that the column is really read.
    EXPECT_FALSE(p.disponibleJour);
    // An empty image text means no image, unlike the empty category above, which is kept as it is.
    EXPECT_FALSE(p.imageData.has_value());
    EXPECT_EQ(p.facteurCasier(), Quantite::entiere(24));
}

TEST(StockProduitLecture, SansLigneEtFacteurCasier) {
    const StockProduit p = StockProduit::sansLigne(QStringLiteral("Coca"), Quantite::entiere(-2));
    EXPECT_EQ(p.nom, "Coca");
    // This way of building a product leaves the category empty, whereas fromJson gives "autre"
    // when the column is missing; only the unit default is common to both.
    EXPECT_EQ(p.categorie, "");
    EXPECT_EQ(p.unite, "unité");
    // The crate factor is 1 here, neither 0 nor negative, so converting a quantity with it leaves
    // that quantity unchanged.
    EXPECT_EQ(p.facteurCasier(), Quantite::entiere(1));
}

TEST(StockMouvementLecture, DefautsEtClesDeRepli) {
    // The row carries produit_id and ref_source, and their values land in boissonId and reference.
    // The NULL origin and the unreadable date take the same path as missing columns.
    const StockMouvement m = StockMouvement::fromJson(ligne({{"produit_id", "4"},
                                                             {"type", "sortie"},
                                                             {"ref_source", "F#9"},
                                                             {"origine_stock", std::nullopt},
                                                             {"retrait_annule_at", "pas une date"},
                                                             {"prix_unitaire_retrait", "250.00"}}));
    EXPECT_EQ(m.boissonId, 4);
    EXPECT_EQ(m.type, "sortie");
    EXPECT_EQ(m.reference, "F#9");
    EXPECT_EQ(m.origineStock, "boutique");
    EXPECT_EQ(m.produitUnite, "unité");
    EXPECT_EQ(m.userNom, "");
    // An unreadable cancellation date gives an empty optional, not an optional holding an invalid
    // date, so has_value() alone answers the question.
    EXPECT_FALSE(m.retraitAnnuleAt.has_value());
    EXPECT_EQ(m.prixUnitaireRetrait, Montant::unites(250));
}

struct CasLibelle {
    const char* type;
    const char* libelle;
};

// gtest looks this function up in the namespace of the argument's type, so it must stay beside
// CasLibelle; without it a failure prints the raw bytes of the struct.
void PrintTo(const CasLibelle& c, std::ostream* os) { *os << c.type; }

class LibelleType : public ::testing::TestWithParam<CasLibelle> {};

TEST_P(LibelleType, Libelle) {
    StockMouvement m;
    m.type = QString::fromLatin1(GetParam().type);
    // The labels hold accents and need UTF-8. The last two types of the table have no label of
    // their own, and typeLabel gives their code back unchanged.
    EXPECT_EQ(m.typeLabel(), QString::fromUtf8(GetParam().libelle));
}

INSTANTIATE_TEST_SUITE_P(Types, LibelleType,
                         ::testing::Values(CasLibelle{"entree", "Entrée"}, CasLibelle{"sortie", "Sortie"},
                                           CasLibelle{"defectueux", "Défectueux"},
                                           CasLibelle{"inventaire", "Inventaire"},
                                           CasLibelle{"ajustement", "Ajustement"},
                                           CasLibelle{"transfert_magasin", "transfert_magasin"},
                                           CasLibelle{"correction_manuelle", "correction_manuelle"}),
                         [](const auto& info) { return std::string(info.param.type); });

TEST(StockApproLecture, DateHeureEtReplis) {
    // A supply order is put together from three sources: its own row, the rows of its product
    // lines and the rows of its packaging. Here the date comes from date_commande, the total from
    // total_ht and the line's quantity from qte_commandee.
    const StockAppro a =
        StockAppro::fromJson(ligne({{"id", "5"}, {"date_commande", "2024-03-01 08:15:42"}, {"total_ht", "1500.00"}}),
                             {ligne({{"produit_id", "2"}, {"qte_commandee", "3"}})}, {ligne({{"nom", "Casier 24"}})});
    EXPECT_EQ(a.date, QDateTime(QDate(2024, 3, 1), QTime(8, 15, 42)));
    EXPECT_EQ(a.statut, "en_attente");
    EXPECT_EQ(a.montantTotal, Montant::unites(1500));
    ASSERT_EQ(a.lignes.size(), 1);
    EXPECT_EQ(a.lignes.first().boissonId, 2);
    EXPECT_EQ(a.lignes.first().quantite, Quantite::entiere(3));
    ASSERT_EQ(a.emballages.size(), 1);
    EXPECT_EQ(a.emballages.first().nom, "Casier 24");
    EXPECT_FALSE(a.estReceptionne());

    // created_at takes the place of date_commande, but "8:1" lacks the two-digit hour and minute,
    // so the date stays invalid. A partial delivery already counts as received, while the default
    // "en_attente" above does not.
    const StockAppro b = StockAppro::fromJson(ligne({{"created_at", "2024-03-01 8:1"}, {"statut", "partiel"}}));
    EXPECT_FALSE(b.date.isValid());
    EXPECT_TRUE(b.estReceptionne());
}

TEST(StockInventaireLecture, LignesSaisiesEtValeurEcart) {
    const StockInventaire inv = StockInventaire::fromJson(
        ligne({{"id", "1"}, {"created_at", "2024-05-02 10:00:00"}, {"groupe_id", std::nullopt}}),
        {ligne({{"stock_theorique", "10"}, {"stock_reel", "12"}, {"prix_achat_moyen", "400"}}),
         ligne({{"qte_systeme", "4"}, {"prix_achat_moyen", "400"}})});
    EXPECT_EQ(inv.dateDebut, "2024-05-02");
    EXPECT_TRUE(inv.estEnCours());
    EXPECT_FALSE(inv.groupeId.has_value());
    // Only the first line has a stock_reel; the second was never counted and must not be taken for
    // a count of 0.
    EXPECT_EQ(inv.nbLignesSaisies(), 1);
    // Counted minus expected, times the average purchase price: (12 - 10) x 400 = 800.
    EXPECT_EQ(inv.lignes.at(0).valeurEcart(), Montant::unites(800));
    // An uncounted line has no gap in value. Reading its missing count as 0 would report a loss of
    // 4 x 400 = 1600.
    EXPECT_EQ(inv.lignes.at(1).valeurEcart(), Montant());
}

TEST(TransfertLecture, Defauts) {
    const Transfert t = Transfert::fromJson(ligne({{"created_at", "n'importe"}, {"annule_at", std::nullopt}}));
    EXPECT_FALSE(t.createdAt.isValid());  // an unreadable date stays missing
    EXPECT_FALSE(t.annuleAt.has_value());
    EXPECT_FALSE(t.notes.has_value());
    const TransfertLigne l = TransfertLigne::fromJson(ligne({{"prix_unitaire", "abc"}, {"quantite", "2.5"}}));
    // An unreadable price is kept as unknown and not as 0, which would read as a free product.
    EXPECT_FALSE(l.prixUnitaire.has_value());
    EXPECT_EQ(l.quantite, Quantite::milliemes(2500));
}

}  // namespace

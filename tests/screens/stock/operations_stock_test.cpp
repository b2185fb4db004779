// The rules of the transfer and defective-goods screens and of their histories, without a window:
// scans and caps against the warehouse stock, quick-entry messages, merges, footers, who may cancel,
// and the history's grouping, values, period and search.

#include "platform/dates_stockage.h"
#include "screens/stock/retrait_defectueux_etat.h"
#include "screens/stock/transfert_magasin_etat.h"
#include "services/commun/session_utilisateur.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using operationsstock::Alerte;
using operationsstock::Focus;

Quantite q(double v) { return Quantite::depuisDouble(v); }

// The warehouse quantity comes before the shop quantity. Transfers are capped by the first, so
// swapping the two arguments would change what the tests check. The purchase price is in whole
// units, and 0 when it does not matter.
StockProduit produit(qint64 id, const QString& nom, double magasin, double boutique = 0, const QString& code = {},
                     qint64 pa = 0) {
    StockProduit p;
    p.id = id;
    p.nom = nom;
    p.stockMagasin = q(magasin);
    p.stockActuel = q(boutique);
    p.codeBarre = code;
    p.prixAchat = Montant::unites(pa);
    return p;
}

// A session reduced to a user id and a role. Access checks always answer yes, so the outcome of a
// test can depend only on who the user is and on the role, compared without case. An empty id
// means that nobody is logged in.
class Session final : public SessionUtilisateur {
public:
    Session(std::optional<qint64> id, QString role) : id_(id), role_(std::move(role)) {}
    std::optional<qint64> userId() const override { return id_; }
    QString role() const override { return role_; }
    QString login() const override { return {}; }
    QString userNomComplet() const override { return {}; }
    std::optional<qint64> caisseId() const override { return std::nullopt; }
    QString caisseNom() const override { return {}; }
    bool hasAccess(int) const override { return true; }
    bool hasSousAccess(int) const override { return true; }
    bool estAdmin() const override { return role_.toLower() == u"admin" || role_.toLower() == u"super_admin"; }
    bool estGerantOuAdmin() const override { return estAdmin() || role_.toLower() == u"gerant"; }

private:
    std::optional<qint64> id_;
    QString role_;
};

// A fixed instant in the middle of the day: the time of 15:30 shows whether a rule works on whole
// days or on exact instants.
const QDateTime kMaintenant(QDate(2024, 6, 3), QTime(15, 30));

// --- Transfer: direct scans stop at the warehouse stock

struct CasScans {
    // The expected quantity is that of the single basket line, where 0 means no line at all. The
    // last field counts the scans that raise an alert.
    const char* nom;
    double magasin;
    int scans;
    double attendu;
    int refus;
};
void PrintTo(const CasScans& c, std::ostream* os) { *os << c.nom; }

// Each case builds its own state in the test body, so no shared fixture is needed.
class ScansDirects : public ::testing::TestWithParam<CasScans> {};

TEST_P(ScansDirects, SArretentAuStockMagasin) {
    const CasScans c = GetParam();
    TransfertEtat e({produit(1, "Castel", c.magasin, 0, "111")}, kMaintenant);
    e.modeDirect = true;
    int refus = 0;
    for (int i = 0; i < c.scans; ++i) {
        // The spaces around the code are part of the check: the scan must trim them to find the
        // product. The focus goes back to the barcode field after a refusal as well, ready for the
        // next scan.
        const auto r = e.scanner(QStringLiteral(" 111 "));
        EXPECT_EQ(r.focus, Focus::codeBarre);
        if (r.alerte) {
            ++refus;
            EXPECT_EQ(*r.alerte,
                      (Alerte{"Stock insuffisant", "Quantité disponible en magasin insuffisante pour \"Castel\""}));
        }
    }
    EXPECT_EQ(refus, c.refus);
    // A refused first scan must not leave an empty line behind, so the basket itself is checked,
    // not just a quantity of 0.
    if (c.attendu == 0) {
        EXPECT_TRUE(e.panier().isEmpty());
        return;
    }
    ASSERT_EQ(e.panier().size(), 1);
    EXPECT_EQ(e.panier().first().quantite, q(c.attendu));
}

// A scan adds a whole unit or nothing. With 2.5 in the warehouse, the third scan would reach 3 and
// is refused, leaving 2 instead of being cut down to 2.5. A stock of 0 or below refuses the first
// scan.
INSTANTIATE_TEST_SUITE_P(Stock, ScansDirects,
                         ::testing::Values(CasScans{"trois_sur_trois", 3, 3, 3, 0},
                                           CasScans{"quatrieme_refuse", 3, 4, 3, 1},
                                           CasScans{"deux_et_demi_donne_deux", 2.5, 3, 2, 1},
                                           CasScans{"stock_nul", 0, 1, 0, 1}, CasScans{"stock_negatif", -2, 1, 0, 1}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(ScanTransfert, IntrouvableOuSelectionSelonLeMode) {
    TransfertEtat e({produit(1, "Castel", 0, 4, "111"), produit(2, "Flag", 5, 0, "222")}, kMaintenant);
    auto r = e.scanner(QStringLiteral("  999 "));
    // The message quotes the code once trimmed.
    EXPECT_EQ(*r.alerte, (Alerte{"Produit introuvable", "Code barre \"999\" non reconnu"}));
    EXPECT_EQ(r.focus, Focus::codeBarre);
    // A blank scan is ignored without a message, unlike an unknown code.
    EXPECT_FALSE(e.scanner(QStringLiteral("   ")).alerte);
    // A product without warehouse stock is not listed but its barcode still finds it.
    EXPECT_EQ(e.produitsFiltres().size(), 1);
    // Outside direct mode a scan only selects the product and moves on to the quantity. Nothing
    // enters the basket and the stock is not checked yet.
    r = e.scanner(QStringLiteral("111"));
    EXPECT_FALSE(r.alerte);
    EXPECT_EQ(r.focus, Focus::quantite);
    ASSERT_TRUE(e.produitSelectionne());
    EXPECT_EQ(e.produitSelectionne()->id, 1);
    // The quantity field still holds its starting text, 1, and the 4 units in the shop do not
    // count, so the check at this step refuses 1 against 0.
    EXPECT_EQ(*e.ajouterLigne().alerte,
              (Alerte{"Stock insuffisant", "Quantité demandée (1) dépasse le disponible magasin (0)"}));
    EXPECT_TRUE(e.panier().isEmpty());
}

// --- Transfer: quick entry

struct CasSaisie {
    // The alert is empty when the entry is accepted. The last field is the quantity of the basket
    // line after the entry, so a refusal with an earlier line expects that line unchanged.
    const char* nom;
    const char* texte;
    double dejaAuPanier;
    std::optional<Alerte> alerte;
    double ligne;
};
void PrintTo(const CasSaisie& c, std::ostream* os) { *os << c.nom; }

class SaisieRapideTransfert : public ::testing::TestWithParam<CasSaisie> {};

TEST_P(SaisieRapideTransfert, MessagesEtAjout) {
    const CasSaisie c = GetParam();
    TransfertEtat e({produit(1, "Castel", 20)}, kMaintenant);
    // Puts a first quantity in the basket by the same route as a user would.
    if (c.dejaAuPanier > 0) {
        e.selectionner(1);
        e.texteQuantite = QString::number(c.dejaAuPanier);
        ASSERT_FALSE(e.ajouterLigne().alerte);
    }
    // Needed again even after the first addition, because a successful ajouterLigne clears the
    // selection.
    e.selectionner(1);
    e.texteQuantite = QString::fromUtf8(c.texte);
    const auto r = e.ajouterLigne();
    EXPECT_EQ(r.alerte, c.alerte);
    // Adding the same product again merges into its line, so there is never more than one line
    // here.
    ASSERT_EQ(e.panier().size(), c.ligne > 0 ? 1 : 0);
    if (c.ligne > 0) {
        EXPECT_EQ(e.panier().first().quantite, q(c.ligne));
    }
    if (!c.alerte) {
        EXPECT_FALSE(e.produitSelectionne());
        EXPECT_EQ(e.texteQuantite, "1");
        EXPECT_EQ(r.focus, Focus::codeBarre);
    } else {
        // After a refusal the product stays selected, so that the quantity can be corrected
        // without looking it up again.
        EXPECT_TRUE(e.produitSelectionne());
    }
}

const Alerte kInvalide{"Quantité invalide", "Quantité invalide"};

// What is available is the warehouse stock less what the basket already holds. With 20 in stock
// and 6 in the basket, 14 are left: 4 more make a line of 10, while 15 is refused and the line
// stays at 6. Reaching the stock exactly is allowed. A comma is read as the decimal separator, and
// messages write a point.
INSTANTIATE_TEST_SUITE_P(
    Quantites, SaisieRapideTransfert,
    ::testing::Values(
        CasSaisie{"virgule", "1,5", 0, std::nullopt, 1.5}, CasSaisie{"zero", "0", 0, kInvalide, 0},
        CasSaisie{"virgule_seule", ",", 0, kInvalide, 0}, CasSaisie{"texte", "abc", 0, kInvalide, 0},
        CasSaisie{"exactement_le_stock", "20", 0, std::nullopt, 20},
        CasSaisie{"au_dessus_du_stock", "20.5", 0,
                  Alerte{"Stock insuffisant", "Quantité demandée (20.5) dépasse le disponible magasin (20)"}, 0},
        CasSaisie{"ajoute_a_la_ligne", "4", 6, std::nullopt, 10},
        CasSaisie{"disponible_moins_le_panier", "15", 6,
                  Alerte{"Stock insuffisant", "Quantité demandée (15) dépasse le disponible magasin (14)"}, 6}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(PanierTransfert, PlusPlafonneMoinsSArreteAUn) {
    TransfertEtat e({produit(1, "Castel", 20), produit(2, "Flag", 3)}, kMaintenant);
    e.modeDirect = true;
    e.ajouterDirect(2);
    e.ajouterDirect(1);
    e.ajouterDirect(2);
    // The second addition of product 2 joins its line, which now holds 2, without moving it.
    ASSERT_EQ(e.panier().size(), 2);
    EXPECT_EQ(e.panier().first().produit.id, 2);  // order of the first addition
    e.plus(2);
    // Asking for a fourth unit out of 3 leaves the quantity as it is.
    e.plus(2);  // already at the warehouse stock
    EXPECT_EQ(e.panier().first().quantite, q(3));
    EXPECT_EQ(e.texteLigne(2), "3");
    // At 1 the button has no effect: it never removes the line, which is the task of supprimer.
    e.moins(1);
    EXPECT_EQ(e.panier().last().quantite, q(1));
    e.setPanierQte(1, q(1.5));
    // Above 1 a whole unit is taken off, even if the result falls under 1: 1.5 becomes 0.5.
    e.moins(1);
    EXPECT_EQ(e.panier().last().quantite, q(0.5));
    EXPECT_EQ(e.texteLigne(1), "0.5");
    // Typing 50 is kept (and sent) until the field loses the focus, then capped at 20.
    e.saisirLigne(1, QStringLiteral("50"));
    EXPECT_EQ(e.panier().last().quantite, q(50));
    // What would remain in the warehouse, 20 - 50, may be negative while the text is being typed.
    EXPECT_EQ(TransfertEtat::restant(e.panier().last()), q(-30));
    EXPECT_EQ(e.lignesService().last().quantite, q(50));
    // The cap is applied here, and the text is rewritten from the capped quantity.
    e.quitterLigne(1);
    EXPECT_EQ(e.panier().last().quantite, q(20));
    EXPECT_EQ(e.texteLigne(1), "20");
    // A text that reads 0 leaves the quantity; leaving the field writes it back.
    e.saisirLigne(1, QStringLiteral("0"));
    EXPECT_EQ(e.panier().last().quantite, q(20));
    e.quitterLigne(1);
    EXPECT_EQ(e.texteLigne(1), "20");
    e.supprimer(2);
    ASSERT_EQ(e.panier().size(), 1);
    // The text of a line goes away with it, so asking for a removed product gives an empty text.
    EXPECT_TRUE(e.texteLigne(2).isEmpty());
}

struct CasPied {
    // One product is created for each quantity, so the number of quantities is also the number of
    // articles in the footer.
    const char* nom;
    std::vector<double> lignes;
    const char* compte;
    const char* total;
};
void PrintTo(const CasPied& c, std::ostream* os) { *os << c.nom; }

class PiedTransfert : public ::testing::TestWithParam<CasPied> {};

TEST_P(PiedTransfert, SingulierEtPluriel) {
    QList<StockProduit> produits;
    for (int i = 0; i < int(GetParam().lignes.size()); ++i)
        produits << produit(i + 1, QStringLiteral("P%1").arg(i), 10);
    // Each product has 10 in the warehouse, more than any quantity of the cases, so that no
    // addition is refused by the cap.
    TransfertEtat e(produits, kMaintenant);
    for (int i = 0; i < int(GetParam().lignes.size()); ++i) {
        e.selectionner(i + 1);
        e.texteQuantite = QString::number(GetParam().lignes[i]);
        ASSERT_FALSE(e.ajouterLigne().alerte);
    }
    EXPECT_EQ(e.piedCompte(), QString::fromUtf8(GetParam().compte));
    EXPECT_EQ(e.piedTotal(), QString::fromUtf8(GetParam().total));
}

// The number of lines and the sum of the quantities take their plural separately. A single line of
// 0.5 stays singular in both, while 1 + 0.5 gives two articles and 1.5 units, both plural. An
// empty basket shows a count of 0 but no total.
INSTANTIATE_TEST_SUITE_P(
    Textes, PiedTransfert,
    ::testing::Values(CasPied{"vide", {}, "0 article à transférer", ""},
                      CasPied{"une_unite", {1}, "1 article à transférer", "1 unité au total"},
                      CasPied{"un_et_demi", {1, 0.5}, "2 articles à transférer", "1.5 unités au total"},
                      CasPied{"une_demi", {0.5}, "1 article à transférer", "0.5 unité au total"}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(ValidationTransfert, ListeVideEtJourAMinuit) {
    TransfertEtat e({produit(1, "Castel", 5)}, kMaintenant);
    EXPECT_EQ(*e.verifierAvantEnvoi(), (Alerte{"Liste vide", "Aucun produit dans la liste"}));
    // Only the day is sent: the 15:30 of the current instant does not appear.
    EXPECT_EQ(e.jourEnvoye(), "2024-06-03");
    EXPECT_EQ(e.recherche, "");
    e.recherche = QStringLiteral("  CAS ");
    // This search trims its text and ignores case; with its spaces kept, it would match nothing.
    EXPECT_EQ(e.produitsFiltres().size(), 1);
    e.recherche = QStringLiteral("flag");
    EXPECT_TRUE(e.produitsFiltres().isEmpty());
}

// --- Who may cancel, in both histories

struct CasAnnulation {
    // The two optional ids are the logged-in user and the author of the document; either can be
    // unknown.
    const char* nom;
    const char* role;
    std::optional<qint64> moi;
    std::optional<qint64> createur;
    bool annule;
    bool attendu;
};
void PrintTo(const CasAnnulation& c, std::ostream* os) { *os << c.nom; }

class PeutAnnuler : public ::testing::TestWithParam<CasAnnulation> {};

// The same case goes through both histories, so that the two functions keep to one rule.
TEST_P(PeutAnnuler, TransfertEtRetrait) {
    const CasAnnulation c = GetParam();
    const Session s(c.moi, QString::fromLatin1(c.role));
    Transfert t;
    t.creePar = c.createur;
    // A date of cancellation is what marks a document as cancelled; it is left empty otherwise.
    if (c.annule) t.annuleAt = kMaintenant;
    EXPECT_EQ(historiquetransferts::peutAnnuler(t, s), c.attendu);
    StockMouvement m;
    m.id = 40;
    // The movement has its own id, 40, apart from the withdrawal's, 12. The right to cancel hangs
    // on the withdrawal.
    m.retraitId = 12;
    m.createdBy = c.createur;
    if (c.annule) m.retraitAnnuleAt = kMaintenant;
    EXPECT_EQ(historiquedefectueux::peutAnnuler(OperationRetrait{12, {m}}, s), c.attendu);
    // A row written outside a withdrawal document is never cancelled from the history.
    m.retraitId.reset();
    // This holds for each case of the suite, administrators and authors included.
    EXPECT_FALSE(historiquedefectueux::peutAnnuler(OperationRetrait{std::nullopt, {m}}, s));
}

// A cashier may cancel only what he created; managers and administrators may cancel the documents
// of others and those without an author. The case with neither user nor author matters: two empty
// optionals compare equal in C++, so comparing the ids alone would grant the right. A document
// already cancelled is refused even to an administrator who created it.
INSTANTIATE_TEST_SUITE_P(
    Roles, PeutAnnuler,
    ::testing::Values(CasAnnulation{"caissier_createur", "caissier", 7, 7, false, true},
                      CasAnnulation{"caissier_autre", "caissier", 8, 7, false, false},
                      CasAnnulation{"caissier_sans_createur", "caissier", 7, std::nullopt, false, false},
                      CasAnnulation{"personne", "", std::nullopt, std::nullopt, false, false},
                      CasAnnulation{"gerant_majuscules", "GERANT", 8, 7, false, true},
                      CasAnnulation{"gerant_sans_createur", "gerant", 8, std::nullopt, false, true},
                      CasAnnulation{"admin", "admin", 8, 7, false, true},
                      CasAnnulation{"super_admin", "super_admin", 8, std::nullopt, false, true},
                      CasAnnulation{"deja_annule", "admin", 7, 7, true, false}),
    [](const auto& i) { return std::string(i.param.nom); });

struct CasPages {
    // The total counts transfers, and the expected pages are of 50 rows.
    int total;
    int pages;
};
class PagesTransferts : public ::testing::TestWithParam<CasPages> {};
TEST_P(PagesTransferts, CinquanteParPage) {
    EXPECT_EQ(historiquetransferts::totalPages(GetParam().total), GetParam().pages);
}
// The values sit on both sides of each boundary: 50 still fits on one page and 51 opens a second.
// A total of 0 gives one page, so the page count never falls to 0 here.
INSTANTIATE_TEST_SUITE_P(Totaux, PagesTransferts,
                         ::testing::Values(CasPages{0, 1}, CasPages{1, 1}, CasPages{50, 1}, CasPages{51, 2},
                                           CasPages{100, 2}, CasPages{101, 3}),
                         [](const auto& i) { return "total_" + std::to_string(i.param.total); });

// --- Withdrawal: merges, resets and reasons

TEST(RetraitPanier, LeScanFusionneAjouterAjouteToujours) {
    // The second argument says that there is a warehouse to withdraw from. Product 1 costs 500,
    // which the values further down are built on.
    RetraitEtat e({produit(1, "Castel", 4, 10, "111", 500), produit(2, "Flag", 0, 3, "222", 300)}, true, kMaintenant);
    e.modeDirect = true;
    e.scanner(QStringLiteral("111"));
    // Product, reason and stock are all the same as for the first scan, so the line goes to 2.
    e.scanner(QStringLiteral("111"));
    ASSERT_EQ(e.panier().size(), 1);
    EXPECT_EQ(e.panier().first().quantite, q(2));
    e.motif = QStringLiteral("Volé");
    // A new reason is enough to open a second line, and the change of stock just after opens a
    // third.
    e.scanner(QStringLiteral("111"));
    e.depuisMagasin = true;
    e.scanner(QStringLiteral("111"));
    ASSERT_EQ(e.panier().size(), 3);
    // Direct additions keep the reason and the stock for the next one.
    EXPECT_EQ(e.motif, "Volé");
    EXPECT_TRUE(e.depuisMagasin);
    EXPECT_TRUE(e.panier().last().depuisMagasin);

    e.selectionner(1);
    e.texteQuantite = QStringLiteral("1,5");
    // The preview is 1.5 × 500. The amount and the currency are joined by a no-break space,
    // U+00A0.
    EXPECT_EQ(e.apercu(), QStringLiteral("750\u00A0FCFA"));
    EXPECT_FALSE(e.ajouterLigne().alerte);
    e.selectionner(1);
    // Reason and stock have to be chosen again because the previous ajouterLigne put the defaults
    // back. The quantity was reset as well, so this line holds 1.
    e.motif = QStringLiteral("Volé");
    e.depuisMagasin = true;
    const auto r = e.ajouterLigne();
    EXPECT_EQ(r.focus, Focus::codeBarre);
    ASSERT_EQ(e.panier().size(), 5);  // same product, reason and stock as the line before: still a new line
    // "Ajouter" took the reason and stock chosen then, and put the defaults back afterwards.
    EXPECT_EQ(e.panier().at(3).quantite, q(1.5));
    EXPECT_EQ(e.panier().at(3).motif, "Volé");
    EXPECT_TRUE(e.panier().at(3).depuisMagasin);
    EXPECT_FALSE(e.produitSelectionne());
    EXPECT_EQ(e.texteQuantite, "1");
    EXPECT_EQ(e.motif, "Périmé");
    EXPECT_FALSE(e.depuisMagasin);
    EXPECT_EQ(e.apercu(), "—");
    // One term for each line in basket order, 3250 in all: 2 units, then 1, 1, 1.5 and 1 at 500
    // each.
    EXPECT_EQ(e.valeurTotale(), Montant::unites(500 * 2 + 500 + 500 + 750 + 500));
}

TEST(RetraitPanier, SansMagasinToutQuitteLaBoutique) {
    // Here the second argument is false: there is no warehouse, and the state must ignore the flag
    // set below.
    RetraitEtat e({produit(1, "Castel", 4, 10, "111")}, false, kMaintenant);
    e.depuisMagasin = true;  // a choice the screen does not offer
    e.ajouterDirect(1, true);
    e.selectionner(1);
    e.ajouterLigne();
    ASSERT_EQ(e.panier().size(), 2);
    for (const LignePanierRetrait& l : e.panier()) EXPECT_FALSE(l.depuisMagasin);
    // The lines handed to the service are checked apart from those displayed, since these are what
    // gets saved.
    for (const LigneRetraitDefectueux& l : e.lignesService()) EXPECT_FALSE(l.depuisMagasin);
}

struct CasMotif {
    const char* nom;
    const char* autre;
    // True when the product is added from a tile, which has its own message and opens the options.
    bool tuile;
    std::optional<Alerte> alerte;
    const char* motif;
};
void PrintTo(const CasMotif& c, std::ostream* os) { *os << c.nom; }

class MotifAutre : public ::testing::TestWithParam<CasMotif> {};

TEST_P(MotifAutre, TexteLibreRequis) {
    const CasMotif c = GetParam();
    for (int voie = 0; voie < 2; ++voie) {  // 0: "Ajouter", 1: a scan or a tile
        // A new state for each route, so that the first one leaves neither a line nor a reset
        // reason for the second.
        RetraitEtat e({produit(1, "Castel", 4, 10, "111")}, true, kMaintenant);
        e.motif = RetraitEtat::kAutre;
        e.motifAutre = QString::fromUtf8(c.autre);
        e.modeDirect = true;
        operationsstock::Reponse r;
        if (voie == 0) {
            // The tile's message cannot come from the "Ajouter" button, so this route is skipped
            // for tile cases.
            if (c.tuile) continue;
            e.selectionner(1);
            r = e.ajouterLigne();
        } else {
            // The second argument of ajouterDirect marks the addition as coming from a tile.
            r = c.tuile ? e.ajouterDirect(1, true) : e.scanner(QStringLiteral("111"));
        }
        EXPECT_EQ(r.alerte, c.alerte) << voie;
        if (c.alerte) {
            EXPECT_TRUE(e.panier().isEmpty());
            // Only a refused tile opens the options, where the missing reason is to be entered. A
            // refused scan or "Ajouter" leaves them closed.
            EXPECT_EQ(e.afficherOptions, c.tuile);
        } else {
            ASSERT_EQ(e.panier().size(), 1);
            // The line keeps the free text, trimmed, and not the kAutre choice itself.
            EXPECT_EQ(e.panier().first().motif, QString::fromUtf8(c.motif));
        }
    }
}

const Alerte kMotifRequis{"Motif requis", "Motif requis"};

// A reason made only of spaces counts as empty, because the text is trimmed before it is checked.
INSTANTIATE_TEST_SUITE_P(
    Autre, MotifAutre,
    ::testing::Values(CasMotif{"texte_rogne", "  Rongé par les rats  ", false, std::nullopt, "Rongé par les rats"},
                      CasMotif{"vide", "", false, kMotifRequis, ""}, CasMotif{"blanc", "   ", false, kMotifRequis, ""},
                      CasMotif{"tuile_vide", " ", true,
                               Alerte{"Motif requis", "Choisissez un motif dans « Plus d'options »"}, ""}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(RetraitPanier, MoinsRetireLaLigneEtPiedDuPanier) {
    RetraitEtat e({produit(1, "Castel", 4, 10, "111", 1250)}, true, kMaintenant);
    EXPECT_EQ(e.piedCompte(), "0 article à retirer");
    EXPECT_EQ(e.piedValeur(), "");
    EXPECT_EQ(*e.verifierAvantEnvoi(), (Alerte{"Liste vide", "Aucun produit dans la liste"}));
    e.ajouterDirect(1, true);
    EXPECT_EQ(e.piedCompte(), "1 article à retirer");
    // Two different spaces are expected: U+202F between the thousands and U+00A0 before the
    // currency.
    EXPECT_EQ(e.piedValeur(), QStringLiteral("Valeur totale : 1\u202F250\u00A0FCFA"));
    EXPECT_EQ(e.enteteMobile(), "À retirer — 1 ligne");
    e.setQtePanier(0, q(40));  // no upper bound
    EXPECT_EQ(e.panier().first().quantite, q(40));
    // Without this change the next addition would merge into the first line and the plural texts
    // would not be reached.
    e.motif = QStringLiteral("Volé");
    e.ajouterDirect(1, true);
    EXPECT_EQ(e.piedCompte(), "2 articles à retirer");
    EXPECT_EQ(e.enteteMobile(), "À retirer — 2 lignes");
    // The first argument is the position in the basket, not a product id: the same product can
    // occupy several lines.
    e.setQtePanier(1, q(0.5));
    // One step down from 0.5 gives -0.5. A quantity of 0 or less removes the line, whereas in a
    // transfer the minus button never does.
    e.setQtePanier(1, q(0.5) - q(1));
    EXPECT_EQ(e.panier().size(), 1);
    e.setQtePanier(0, q(1));
    e.setQtePanier(0, q(0));
    EXPECT_TRUE(e.panier().isEmpty());
    EXPECT_EQ(e.jourEnvoye(), "2024-06-03");
}

TEST(RetraitReglages, LecteurCoupeOuvreLesOptions) {
    RetraitEtat e({}, true, kMaintenant);
    EXPECT_TRUE(e.codebarreActif);
    EXPECT_FALSE(e.modeDirect);
    EXPECT_FALSE(e.afficherOptions);
    // The first argument is whether the barcode reader is on, the second the entry mode. The
    // options were closed before, so switching the reader off is what opens them.
    e.appliquerReglages(false, QStringLiteral("direct"));
    EXPECT_FALSE(e.codebarreActif);
    EXPECT_TRUE(e.modeDirect);
    EXPECT_TRUE(e.afficherOptions);
}

// --- Defective history

StockMouvement mvt(qint64 id, std::optional<qint64> retrait, const char* produitNom, double quantite, const char* motif,
                   const char* date, std::optional<double> prix = {}, qint64 produitId = 1) {
    // A movement without a withdrawal id stands alone in the history.
    StockMouvement m;
    m.id = id;
    m.boissonId = produitId;
    m.produitNom = QString::fromUtf8(produitNom);
    m.type = QStringLiteral("defectueux");
    m.quantite = q(quantite);
    m.motif = QString::fromUtf8(motif);
    m.retraitId = retrait;
    // Left unset when no price is given, so that the line's value falls back on the product's
    // purchase price.
    if (prix) m.prixUnitaireRetrait = Montant::depuisDouble(*prix);
    m.createdAt = QDateTime::fromString(QString::fromLatin1(date), datesstockage::kInstant);  // invalid: unreadable
    return m;
}

TEST(HistoriqueDefectueux, GroupeParRetraitEtValoriseLesLignes) {
    const QList<StockProduit> produits{produit(1, "Castel", 0, 0, {}, 400), produit(2, "Flag", 0, 0, {}, 300)};
    // Withdrawal 5 has three lines with two reasons and one stored price, withdrawal 4 has a
    // single line, and movement 7 belongs to none.
    QList<StockMouvement> ms{
        mvt(10, 5, "Castel", 2, "Périmé", "2024-06-02 00:00:00", 500),
        mvt(9, 5, "Flag", 1, "Périmé", "2024-06-02 00:00:00", {}, 2),
        mvt(8, 5, "Castel", 1, "Cassé / Abîmé", "2024-06-02 00:00:00"),
        mvt(7, std::nullopt, "Gin", 3, "", "2024-06-03 09:00:00", {}, 99),
        mvt(6, 4, "Castel", 1, "", "2024-05-20 00:00:00"),
    };
    StockMouvement autre = mvt(11, std::nullopt, "Castel", 1, "", "2024-06-03 10:00:00");
    // A movement of another type must not reach the history. If it were kept, there would be four
    // operations instead of three.
    autre.type = QStringLiteral("sortie");
    ms.prepend(autre);
    const auto periode = historiquedefectueux::mouvementsPeriode(ms, kMaintenant.addSecs(-30 * 86400), kMaintenant);
    const auto ops = historiquedefectueux::operations(periode, QString());
    ASSERT_EQ(ops.size(), 3);
    // Newest first; the stand-alone row is a withdrawal of its own, under its movement id.
    EXPECT_EQ(ops[0].id(), 7);
    EXPECT_FALSE(ops[0].retraitId);
    EXPECT_EQ(ops[0].motifLabel(), "—");
    // Product 99 has no purchase price to be found and the movement stores none, so its 3 units
    // are worth 0 rather than causing a failure.
    EXPECT_EQ(ops[0].valeur(produits), Montant());  // not in the product list
    EXPECT_EQ(ops[1].id(), 5);
    EXPECT_EQ(ops[1].nbProduits(), 3);
    // The lines do not share one reason, so a common label stands for them.
    EXPECT_EQ(ops[1].motifLabel(), "Divers");
    // 2 × 500 (the withdrawal's price) + 1 × 300 + 1 × 400 (purchase prices).
    EXPECT_EQ(ops[1].valeur(produits), Montant::unites(1700));
    EXPECT_EQ(ops[2].id(), 4);
    // The stand-alone movement adds nothing to the total, and withdrawal 4 adds 1 × 400.
    EXPECT_EQ(historiquedefectueux::valeurTotale(ops, produits), Montant::unites(1700 + 400));

    // The search keeps a withdrawal whole when one of its lines matches, untrimmed.
    const auto flag = historiquedefectueux::operations(periode, QStringLiteral("FLA"));
    ASSERT_EQ(flag.size(), 1);
    EXPECT_EQ(flag.first().nbProduits(), 3);
    // The total follows the search, and counts the whole withdrawal, not just the matching line at
    // 300.
    EXPECT_EQ(historiquedefectueux::valeurTotale(flag, produits), Montant::unites(1700));
    // The leading space is searched for as typed, and no product name contains it.
    EXPECT_TRUE(historiquedefectueux::operations(periode, QStringLiteral(" flag")).isEmpty());
}

struct CasPeriode {
    const char* nom;
    const char* date;
    // Both bounds are counted back from the current instant, so a larger number is an earlier day.
    int debutJours;  // days before now
    int finJours;
    bool garde;
};
void PrintTo(const CasPeriode& c, std::ostream* os) { *os << c.nom; }

class PeriodeDefectueux : public ::testing::TestWithParam<CasPeriode> {};

TEST_P(PeriodeDefectueux, JoursCalendaires) {
    const CasPeriode c = GetParam();
    // The bounds keep the time of 15:30; it is up to mouvementsPeriode to widen them to whole
    // days.
    const auto p = historiquedefectueux::mouvementsPeriode(
        {mvt(1, 1, "Castel", 1, "", c.date)}, kMaintenant.addDays(-c.debutJours), kMaintenant.addDays(-c.finJours));
    EXPECT_EQ(p.size(), c.garde ? 1 : 0);
}

// Thirty days before 3 June is 4 May. Its midnight is kept although it comes before 15:30, and one
// second earlier is dropped; today at 23:59 is kept although it is later than now. A movement
// whose date cannot be read stays visible. When the start is after the end nothing is kept, even a
// date lying between the two: the bounds are not swapped.
INSTANTIATE_TEST_SUITE_P(Bornes, PeriodeDefectueux,
                         ::testing::Values(CasPeriode{"premier_jour", "2024-05-04 00:00:00", 30, 0, true},
                                           CasPeriode{"trente_et_un_jours", "2024-05-03 23:59:59", 30, 0, false},
                                           CasPeriode{"aujourd_hui_tard", "2024-06-03 23:59:00", 30, 0, true},
                                           CasPeriode{"date_illisible", "hier", 30, 0, true},
                                           CasPeriode{"debut_apres_fin", "2024-06-01 00:00:00", 0, 5, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace

// The order history's rules without a window: the period on the clock's moment (30 days back left
// out, 29 kept), dates applied only by "Rechercher", the state and supplier filters, the count and the
// total with cancelled orders, the packaging columns, the actions by state × sub-rights, and the
// detail panel's width and floating geometry.

#include "platform/dates_stockage.h"
#include "screens/fournisseurs/historique_commandes_etat.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

using namespace historiquecommandes;

namespace {

// Checks the order history's state object and its free functions on plain values, with no screen.
// The helpers build orders and packaging lines, and etat loads them into an EtatHistorique whose
// clock is fixed at this moment. Each test then changes filters, dates or the selection and reads
// back the filtered ids, texts and totals. The date bounds take effect at rechercher, while the
// state and supplier filters act at once. The later tests cover the allowed actions, the panel's
// geometry and the labels as pure functions of their arguments.
const QDateTime kMaintenant(QDate(2026, 3, 31), QTime(14, 30));

// The defaults give a waiting order of 1000 from supplier 1, so a test spells out just what it is
// about. An order without a supplier gets no supplier name either.
StockAppro commande(qint64 id, const QString& date, const QString& statut = QStringLiteral("en_attente"),
                    int montant = 1000, std::optional<qint64> fournisseur = 1) {
    StockAppro a;
    a.id = id;
    a.date = QDate::fromString(date, datesstockage::kJour).startOfDay();  // invalid when unreadable
    a.statut = statut;
    a.montantTotal = Montant::unites(montant);
    a.fournisseurId = fournisseur;
    a.fournisseurNom = fournisseur ? QStringLiteral("SOBEBRA") : QString();
    return a;
}

ApproEmballageLigne emballage(const QString& nom, int envoyes, int rendus = 0) {
    ApproEmballageLigne e;
    e.nom = nom;
    e.qteEnvoyees = Quantite::entiere(envoyes);
    e.qteRetournees = Quantite::entiere(rendus);
    return e;
}

// Keeps the list's order, so the comparisons below check the sequence of the rows as well as their
// presence.
QList<qint64> ids(const QList<StockAppro>& l) {
    QList<qint64> r;
    for (const StockAppro& a : l) r << a.id;
    return r;
}

// The period is already set by the constructor's clock; the second list given to remplacer stays
// empty.
EtatHistorique etat(QList<StockAppro> appros) {
    EtatHistorique e(kMaintenant);
    e.remplacer(std::move(appros), {});
    return e;
}

TEST(HistoriqueCommandesPeriode, LaPeriodeInitialeGardeVingtNeufJoursEtAujourdhui) {
    // Orders sit at midnight and the clock at 14:30. Thirty days back is 1 March at 14:30, so
    // order 1, at 00:00 that day, falls before it, while order 2 on 2 March is inside. Orders 4
    // and 5 have no valid date and drop out, and order 6 is after the end. The text still names 1
    // March as the start.
    EtatHistorique e = etat({commande(1, "2026-03-01"), commande(2, "2026-03-02"), commande(3, "2026-03-31"),
                             commande(4, ""), commande(5, "31/03/2026"), commande(6, "2026-04-01")});
    EXPECT_EQ(ids(e.filtered()), (QList<qint64>{2, 3}));
    EXPECT_EQ(e.textePeriode(), "01/03/2026 → 31/03/2026");
    EXPECT_EQ(e.texteCompte(), "2 commande(s)");
}

TEST(HistoriqueCommandesPeriode, UnSeulJourChoisiNeListeQueCeJour) {
    EtatHistorique e = etat({commande(1, "2026-03-09"), commande(2, "2026-03-10"), commande(3, "2026-03-11")});
    // Entered dates are held apart from the applied ones until rechercher. Both bounds are then
    // the same midnight as order 2's date, so the period has to include its ends.
    e.saisirDebut(QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    e.saisirFin(QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    // Not applied yet: the list and the footer keep the former period.
    EXPECT_EQ(ids(e.filtered()), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(e.textePeriode(), "01/03/2026 → 31/03/2026");
    e.rechercher();
    EXPECT_EQ(ids(e.filtered()), (QList<qint64>{2}));
    EXPECT_EQ(e.textePeriode(), "10/03/2026 → 10/03/2026");
}

TEST(HistoriqueCommandesPeriode, UnDebutApresLaFinNeListeRien) {
    EtatHistorique e = etat({commande(1, "2026-03-10")});
    // Start 20 March, end 5 March: the bounds are not swapped, so the order of 10 March, which
    // lies between them, is not listed. The total is a plain zero amount and the count is still
    // written out.
    e.saisirDebut(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    e.saisirFin(QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    e.rechercher();
    EXPECT_TRUE(e.filtered().isEmpty());
    EXPECT_EQ(e.totalPeriode(), Montant());
    EXPECT_EQ(e.texteCompte(), "0 commande(s)");
}

// One filter key and the ids it must leave, in list order.
struct CasStatut {
    const char* filtre;
    QList<qint64> attendus;
};

class HistoriqueCommandesStatut : public ::testing::TestWithParam<CasStatut> {};

TEST_P(HistoriqueCommandesStatut, FiltreLesEtats) {
    // The five orders share a day inside the initial period, so the state alone decides. Order 5
    // carries a state that is none of the four usual ones, to show where such a value ends up.
    EtatHistorique e = etat({commande(1, "2026-03-20", "en_attente"), commande(2, "2026-03-20", "recu"),
                             commande(3, "2026-03-20", "partiel"), commande(4, "2026-03-20", "annule"),
                             commande(5, "2026-03-20", "brouillon")});
    e.definirFiltreStatut(QString::fromLatin1(GetParam().filtre));
    EXPECT_EQ(ids(e.filtered()), GetParam().attendus);
}

// "en_cours" takes the waiting order and also the unknown state of order 5; "receptionne" joins
// received and partly received orders. An unknown state is thus listed as open instead of
// vanishing.
INSTANTIATE_TEST_SUITE_P(Cas, HistoriqueCommandesStatut,
                         ::testing::Values(CasStatut{"tous", {1, 2, 3, 4, 5}}, CasStatut{"en_cours", {1, 5}},
                                           CasStatut{"receptionne", {2, 3}}, CasStatut{"annule", {4}},
                                           CasStatut{"", {1, 2, 3, 4, 5}}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.filtre); });

TEST(HistoriqueCommandesFiltres, LeFournisseurChoisiEcarteLesCommandesSansFournisseur) {
    EtatHistorique e = etat({commande(1, "2026-03-20", "recu", 100, 1), commande(2, "2026-03-20", "recu", 100, 2),
                             commande(3, "2026-03-20", "recu", 100, std::nullopt)});
    // A chosen supplier also drops order 3, which has none. Setting nullopt lifts the filter; it
    // does not mean "orders without a supplier".
    e.definirFiltreFournisseur(1);
    EXPECT_EQ(ids(e.filtered()), (QList<qint64>{1}));
    e.definirFiltreFournisseur(std::nullopt);
    EXPECT_EQ(ids(e.filtered()), (QList<qint64>{1, 2, 3}));
}

TEST(HistoriqueCommandesFiltres, LesCommandesAnnuleesComptentDansLeTotal) {
    EtatHistorique e = etat({commande(1, "2026-03-20", "recu", 12500), commande(2, "2026-03-21", "annule", 3000)});
    // 12 500 + 3 000 = 15 500 with the cancelled order. The total follows the filtered rows: once
    // the state filter hides that order, 12 500 is left.
    EXPECT_EQ(e.totalPeriode(), Montant::unites(15500));
    e.definirFiltreStatut(QStringLiteral("receptionne"));
    EXPECT_EQ(e.totalPeriode(), Montant::unites(12500));
}

TEST(HistoriqueCommandesFiltres, LeResumeImprimeDitLaPeriodeEtLEtat) {
    EtatHistorique e = etat({});
    EXPECT_EQ(e.resumeFiltres(), "Du 01/03/2026  •  Au 31/03/2026");
    // The state appears by its label, Annulé, and not by its key. The supplier filter set next
    // adds nothing to the text.
    e.definirFiltreStatut(QStringLiteral("annule"));
    e.definirFiltreFournisseur(4);
    EXPECT_EQ(e.resumeFiltres(), "Du 01/03/2026  •  Au 31/03/2026  •  Annulé");
}

TEST(HistoriqueCommandesSelection, LaSelectionResteQuandLesFiltresLaCachent) {
    EtatHistorique e = etat({commande(1, "2026-03-20", "recu")});
    // The selection is independent of the filtered list: hiding the order's row leaves it open,
    // and fermerSelection is what clears it.
    e.selectionner(e.appros().first());
    e.definirFiltreStatut(QStringLiteral("annule"));
    EXPECT_TRUE(e.filtered().isEmpty());
    ASSERT_TRUE(e.selection());
    EXPECT_EQ(e.selection()->id, 1);
    e.fermerSelection();
    EXPECT_FALSE(e.selection());
}

TEST(HistoriqueCommandesEmballages, UneColonneParEmballageRecuTrieeParCodeDeCaractere) {
    StockAppro a = commande(1, "2026-03-20", "recu");
    // "Rendu seul" was returned but not sent, so it gets neither a column nor a figure. "Palette"
    // belongs to an order of January, outside the period, and gets no column either.
    a.emballages = {emballage("alpha", 2), emballage("Zinc", 1), emballage("Étain", 3), emballage("Rendu seul", 0, 4)};
    StockAppro b = commande(2, "2026-03-21", "recu");
    b.emballages = {emballage("Zinc", 5)};
    StockAppro hors = commande(3, "2026-01-01", "recu");
    hors.emballages = {emballage("Palette", 9)};
    EtatHistorique e = etat({a, b, hors});
    // Compared by character code and not by the language's rules: Z is U+005A, a is U+0061 and É
    // is U+00C9, hence Zinc, alpha, Étain. "Zinc" is in two orders and makes one column.
    EXPECT_EQ(e.colonnesEmb(), (QStringList{"Zinc", "alpha", "Étain"}));
    EXPECT_EQ(celluleEmballage(b, QStringLiteral("alpha")), "-");
    EXPECT_EQ(celluleEmballage(b, QStringLiteral("Zinc")), "5");
    EXPECT_EQ(celluleEmballage(a, QStringLiteral("Rendu seul")), "-");
}

TEST(HistoriqueCommandesEmballages, LeTitreOteLeMotEmballageEntier) {
    // The word is dropped in any letter case, with the spaces after it, but only as a whole word
    // at the start: "Emballages" and a trailing "emballage" are left alone.
    EXPECT_EQ(abregeNomEmb(QStringLiteral("Emballage Casier 24")), "Casier 24");
    EXPECT_EQ(abregeNomEmb(QStringLiteral("EMBALLAGE  verre")), "verre");
    EXPECT_EQ(abregeNomEmb(QStringLiteral("Emballages")), "Emballages");
    EXPECT_EQ(abregeNomEmb(QStringLiteral("Casier emballage")), "Casier emballage");
}

// One row of the rights table. nom becomes the test's name, so gtest needs it unique and made of
// letters, digits and underscores. avecModifier is given apart from the rights.
struct CasActions {
    const char* nom;
    const char* statut;
    DroitsCommandes droits;
    bool avecModifier;
    ActionsCommande attendu;
};

class HistoriqueCommandesActions : public ::testing::TestWithParam<CasActions> {};

TEST_P(HistoriqueCommandesActions, SuiventEtatEtDroits) {
    const CasActions& c = GetParam();
    // The fields are compared one by one, so a failure names the action that is wrong.
    const ActionsCommande x =
        actions(commande(1, "2026-03-20", QString::fromLatin1(c.statut)), c.droits, c.avecModifier);
    EXPECT_EQ(x.annuler, c.attendu.annuler);
    EXPECT_EQ(x.reprendre, c.attendu.reprendre);
    EXPECT_EQ(x.receptionner, c.attendu.receptionner);
    EXPECT_EQ(x.modifier, c.attendu.modifier);
    EXPECT_EQ(x.imprimerBC, c.attendu.imprimerBC);
}

constexpr DroitsCommandes kTous{true, true, true, true};
constexpr DroitsCommandes kAucun{};

// The expected flags are positional: cancel, resume, receive, modify, print. A waiting order can
// be cancelled, received and printed; a received one cancelled, modified and printed; a cancelled
// one resumed and printed. With the third right cleared the resume disappears, and with the first
// alone just the receive remains. The partly received order shows that modifying needs
// avecModifier even with the four rights granted.
INSTANTIATE_TEST_SUITE_P(
    Cas, HistoriqueCommandesActions,
    ::testing::Values(
        CasActions{"EnAttenteTousDroits", "en_attente", kTous, true, {true, false, true, false, true}},
        CasActions{"RecuTousDroits", "recu", kTous, true, {true, false, false, true, true}},
        CasActions{"PartielSans214", "partiel", kTous, false, {true, false, false, false, true}},
        CasActions{"AnnuleTousDroits", "annule", kTous, true, {false, true, false, false, true}},
        CasActions{"RecuSansAucunDroit", "recu", kAucun, false, {}},
        CasActions{"EnAttenteSansAucunDroit", "en_attente", kAucun, false, {}},
        CasActions{"AnnuleSans211", "annule", {true, true, false, true}, false, {false, false, false, false, true}},
        CasActions{"EnAttenteReceptionSeule",
                   "en_attente",
                   {true, false, false, false},
                   false,
                   {false, false, true, false, false}}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(HistoriqueCommandesDetail, UneLigneRecueAZeroMontreLaQuantiteCommandee) {
    StockApproLigne l;
    l.quantite = Quantite::entiere(5);
    // A received quantity of zero counts as not yet known and falls back on the 5 ordered; any
    // real figure, such as 3, replaces it.
    l.qteRecue = Quantite();
    EXPECT_EQ(quantiteAffichee(l), Quantite::entiere(5));
    l.qteRecue = Quantite::entiere(3);
    EXPECT_EQ(quantiteAffichee(l), Quantite::entiere(3));
    EXPECT_EQ(nfQ(Quantite::milliemes(2500)), "2,5");
}

TEST(HistoriqueCommandesDetail, LaLargeurSuitNomsEtTotalEntreSesBornes) {
    // The width is the name plus 224, held between a floor and 560, then cut to the area less 32.
    // 200 + 224 = 424; 500 + 224 = 724 is brought down to 560. The floor of 300 is applied last:
    // an area of 200 would leave 168, yet the result is 300, wider than the area itself.
    EXPECT_EQ(largeurDetail(1200, 0, 100), 300);    // no line, a short total
    EXPECT_EQ(largeurDetail(1200, 0, 150), 340);    // a total wider than 110 pixels
    EXPECT_EQ(largeurDetail(1200, 200, 100), 424);  // the name plus 224
    EXPECT_EQ(largeurDetail(1200, 336, 0), 560);
    EXPECT_EQ(largeurDetail(1200, 500, 0), 560);
    EXPECT_EQ(largeurDetail(450, 336, 0), 418);  // the area less 32
    EXPECT_EQ(largeurDetail(200, 336, 0), 300);  // never under 300
}

TEST(HistoriqueCommandesDetail, LaFenetreFlottanteResteDansLaZone) {
    const QSize zone(1000, 600);
    // With no stored position, x = 1000 - 400 - 16 = 584. With no stored height, 420 is used as
    // long as the area has room for it.
    GeometrieFlottante g = geometrieFlottante(zone, 400, std::nullopt, std::nullopt);
    EXPECT_EQ(g.position, QPoint(584, 16));  // 16 pixels from the right edge and the top
    EXPECT_EQ(g.hauteur, 420);
    // A position dragged outside is brought back: x from -50 to 0, and y from 900 to 600 - 220 -
    // 16 = 364, which keeps the least height of 220 and the bottom margin.
    g = geometrieFlottante(zone, 400, QPoint(-50, 900), std::nullopt);
    EXPECT_EQ(g.position, QPoint(0, 364));  // stops at the edges
    EXPECT_EQ(g.hauteur, 220);
    // The requested 2000 is cut to what lies between y = 16 and the bottom margin: 600 - 16 - 16 =
    // 568. The 100 asked for next is raised to 220.
    g = geometrieFlottante(zone, 400, QPoint(10, 16), 2000);
    EXPECT_EQ(g.hauteur, 568);  // 16 pixels above the bottom
    g = geometrieFlottante(zone, 400, QPoint(10, 16), 100);
    EXPECT_EQ(g.hauteur, 220);
    // 300 - 2 × 16 = 268, below the usual 420, so the area decides.
    g = geometrieFlottante(QSize(1000, 300), 400, std::nullopt, std::nullopt);
    EXPECT_EQ(g.hauteur, 268);  // as high as the area allows
    g = geometrieFlottante(QSize(1000, 150), 400, std::nullopt, std::nullopt);
    EXPECT_EQ(g.position.y(), 0);
    EXPECT_EQ(g.hauteur, 150);  // a lower area than the least height gets all of it
}

TEST(HistoriqueCommandesDetail, LaTableDevientEtroiteSousSaLargeurUtile) {
    // The limit is 566 pixels without packaging columns and 654 with two, so 44 more for each. A
    // width equal to the limit is still wide.
    EXPECT_FALSE(modeEtroit(566, 0));
    EXPECT_TRUE(modeEtroit(565, 0));
    EXPECT_FALSE(modeEtroit(654, 2));
    EXPECT_TRUE(modeEtroit(653, 2));
}

TEST(HistoriqueCommandesBadges, ChaqueEtatASonLibelle) {
    EXPECT_EQ(statutBadge(QStringLiteral("recu")).libelle, "Reçu");
    EXPECT_EQ(statutBadge(QStringLiteral("partiel")).libelle, "Partiel");
    EXPECT_EQ(statutBadge(QStringLiteral("annule")).libelle, "Annulé");
    EXPECT_EQ(statutBadge(QStringLiteral("en_attente")).libelle, "Commandé");
    // Padded with zeros to six digits; a longer number is printed whole, not cut.
    EXPECT_EQ(numeroBonCommande(7), "BC-000007");
    EXPECT_EQ(numeroBonCommande(12345678), "BC-12345678");
}

}  // namespace

// The rules of the waiter screens and of the open orders list, without the server: which products a
// waiter is offered, which pending sales pass the search, the period and the name filters, which names
// the filter lists offer, and the count and total that follow the filters.

#include "screens/commandes/commandes_models.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks the list models behind the waiter and open order screens, and their filter helpers, on
// fixed lists held in memory. Two tables do most of the work: each case gives a search or a set of
// filters, the test loads a fresh model and applies it, and the ids that remain must match in
// order. The ids, names, barcodes and dates are chosen together so that results can be traced by
// hand, which means that changing one entry can alter several cases. The single tests cover what a
// table cannot show, such as signals, a reload under an active filter and displayed texts.
StockProduit produitServeur(qint64 id, const char* nom, const char* code, bool duJour = true) {
    StockProduit p;
    p.id = id;
    p.nom = QString::fromUtf8(nom);
    p.codeBarre = QString::fromLatin1(code);
    p.pvStandard = Montant::unites(500 + id * 100);
    p.disponibleJour = duJour;
    return p;
}

// Guinness is the one product not of the day. Sucrerie 1234 has digits in its name and no barcode,
// while Castel and Flag have 1234 inside their barcodes, so a search for 1234 must find 1, 2 and 5
// by two different routes.
QList<StockProduit> carteDuBar() {
    return {produitServeur(1, "Castel 65cl", "6001234500011"), produitServeur(2, "Flag 33cl", "6001234500028"),
            produitServeur(3, "Guinness 33cl", "", false), produitServeur(4, "Eau minérale 1,5L", "3300000000044"),
            produitServeur(5, "Sucrerie 1234", "")};
}

QList<qint64> idsOfferts(const QString& recherche) {
    ProduitsServeurModel m;
    m.definirProduits(carteDuBar());
    m.definirRecherche(recherche);
    QList<qint64> ids;
    for (const StockProduit& p : m.produitsFiltres()) ids << p.id;
    return ids;
}

struct CasOffre {
    const char* nom;
    const char* recherche;
    QList<qint64> attendus;
};
// gtest finds this overload through the argument's type and prints the case name in failure
// messages. Without it, the struct would be dumped as raw bytes.
void PrintTo(const CasOffre& c, std::ostream* os) { *os << c.nom; }

class OffreServeur : public ::testing::TestWithParam<CasOffre> {};

TEST_P(OffreServeur, ProduitsDuJourParNomOuCodeBarre) {
    const CasOffre c = GetParam();
    EXPECT_EQ(idsOfferts(QString::fromUtf8(c.recherche)), c.attendus);
}

// The search is trimmed and ignores case, and spaces alone count as no search. Guinness returns
// nothing although the name matches, because the filter on products of the day applies to every
// search.
INSTANTIATE_TEST_SUITE_P(Recherches, OffreServeur,
                         ::testing::Values(CasOffre{"sans_recherche", "", {1, 2, 4, 5}},
                                           CasOffre{"espaces_seuls", "   ", {1, 2, 4, 5}},
                                           CasOffre{"nom_casse_et_espaces", "  CASTEL ", {1}},
                                           // Digits find barcodes even when no name holds them, and names that do.
                                           CasOffre{"chiffres_du_code", "500028", {2}},
                                           CasOffre{"chiffres_communs", "1234", {1, 2, 5}},
                                           CasOffre{"hors_du_jour_jamais", "guinness", {}},
                                           CasOffre{"accent", "minérale", {4}}, CasOffre{"rien", "whisky", {}}),
                         [](const auto& i) { return std::string(i.param.nom); });

// This plain suite does not clash with the parameterised one of the same name, which gtest
// registers as Recherches/OffreServeur.
TEST(OffreServeur, LeSurlignageSuitLePanier) {
    ProduitsServeurModel m;
    m.definirProduits(carteDuBar());
    QList<QModelIndex> changes;
    QObject::connect(&m, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex&) { changes << a; });
    // The basket is given as product ids, not rows: id 2 is Flag, at row 1. A single signal is
    // expected, for that row, since the other products' marks did not change.
    m.definirPanier({2});
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].row(), 1);
    EXPECT_TRUE(m.index(1).data(ProduitsServeurModel::dansPanierRole).toBool());
    EXPECT_FALSE(m.index(0).data(ProduitsServeurModel::dansPanierRole).toBool());
    // A filtered list keeps the mark on the product, not on the row.
    m.definirRecherche(QStringLiteral("flag"));
    // With the search on, Flag has moved from row 1 to row 0 and must still be marked.
    EXPECT_TRUE(m.index(0).data(ProduitsServeurModel::dansPanierRole).toBool());
    m.definirPanier({});
    EXPECT_FALSE(m.index(0).data(ProduitsServeurModel::dansPanierRole).toBool());
}

// ---- Open orders ----

VenteAEncaisser vente(qint64 id, const char* client, const QDateTime& quand, std::optional<QString> serveur,
                      std::optional<QString> vendeur, int64_t montant = 1000) {
    VenteAEncaisser v;
    v.id = id;
    v.clientNom = QString::fromUtf8(client);
    v.createdAt = quand;
    // An empty optional means that the sale has no waiter, which differs from one whose name is an
    // empty string. Both situations are tested below.
    v.serveurNom = std::move(serveur);
    v.vendeurNom = std::move(vendeur);
    v.montantTotal = Montant::unites(montant);
    return v;
}

// Every date falls in March 2026, so the cases need to give only the day.
QDateTime le(int jour, int h, int m, int s = 0) { return QDateTime(QDate(2026, 3, jour), QTime(h, m, s)); }

// Oldest first, as the service gives them.
QList<VenteAEncaisser> ventesDuJour() {
    const QString moussa = QStringLiteral("Moussa"), awa = QStringLiteral("Awa Diallo"), kofi = QStringLiteral("Kofi");
    // Sales 112 and 1203 are one second apart across midnight, to pin down where a day ends. The
    // waiter "awa" and the seller "Awa Diallo" differ in case and length, which lets the cases
    // show that names are compared whole and exactly.
    return {vente(12, "Client de passage", le(9, 8, 0), moussa, awa, 1500),
            vente(112, "Maquis 12 Sud", le(9, 23, 59, 59), std::nullopt, awa, 2500),
            vente(1203, "Fatou", le(10, 0, 0, 0), moussa, kofi, 4000),
            vente(1300, "Restaurant Fleur", le(10, 12, 30), QStringLiteral("Zoé"), std::nullopt, 800),
            vente(1400, "BAR LE 12", le(11, 18, 5), QStringLiteral("awa"), kofi, 1200)};
}

struct CasFiltre {
    const char* nom;
    commandes::FiltresCommandes filtres;
    QList<qint64> attendus;
};
void PrintTo(const CasFiltre& c, std::ostream* os) { *os << c.nom; }

// Each of these three helpers starts from blank filters and sets one kind of criterion, so the
// rest stays inactive.
commandes::FiltresCommandes recherche(const char* r) {
    commandes::FiltresCommandes f;
    f.recherche = QString::fromUtf8(r);
    return f;
}
// du and au are days of March 2026, and a missing one leaves that side of the period open.
commandes::FiltresCommandes periode(std::optional<int> du, std::optional<int> au) {
    commandes::FiltresCommandes f;
    if (du) f.du = QDate(2026, 3, *du);
    if (au) f.au = QDate(2026, 3, *au);
    return f;
}
commandes::FiltresCommandes noms(std::optional<QString> serveur, std::optional<QString> vendeur) {
    commandes::FiltresCommandes f;
    f.serveur = std::move(serveur);
    f.vendeur = std::move(vendeur);
    return f;
}

class FiltresNonEncaissees : public ::testing::TestWithParam<CasFiltre> {};

// The ids prove which sales are kept and in which order. The total is added up again from those
// same sales, so it checks that the model's own total agrees with the rows it shows.
TEST_P(FiltresNonEncaissees, VentesRetenuesDansLOrdreCharge) {
    const CasFiltre c = GetParam();
    CommandesNonEncaisseesModel m;
    m.definirVentes(ventesDuJour());
    m.definirFiltres(c.filtres);
    QList<qint64> ids;
    Montant total;
    for (const VenteAEncaisser& v : m.filtrees()) {
        ids << v.id;
        total += v.montantTotal;
    }
    EXPECT_EQ(ids, c.attendus);
    // The header's count and total are those of the sales shown.
    EXPECT_EQ(m.compte(), int(c.attendus.size()));
    EXPECT_EQ(m.rowCount(), int(c.attendus.size()));
    EXPECT_EQ(m.total(), total);
    // A search made only of spaces must not count as an active filter, hence the trim. Any one of
    // the other criteria is enough.
    EXPECT_EQ(m.filtres().actifs(), !c.filtres.recherche.trimmed().isEmpty() || c.filtres.du || c.filtres.au ||
                                        c.filtres.serveur || c.filtres.vendeur);
}

// A sale must pass every criterion that is set. A search matches part of the folio number or of
// the client name: "130" is inside 1300 but not 1203, and "f" finds Fatou and Restaurant Fleur
// through their names.
INSTANTIATE_TEST_SUITE_P(
    Table, FiltresNonEncaissees,
    ::testing::Values(CasFiltre{"aucun_filtre", {}, {12, 112, 1203, 1300, 1400}},
                      CasFiltre{"espaces_seuls", recherche("   "), {12, 112, 1203, 1300, 1400}},
                      // 12 is in folio numbers 12, 112 and 1203, and in two client names.
                      CasFiltre{"chiffres_numero_et_client", recherche("12"), {12, 112, 1203, 1400}},
                      CasFiltre{"numero_exact_inclus", recherche("130"), {1300}},
                      // Folio numbers are compared without their letter: "F12" only finds client names.
                      CasFiltre{"lettre_f_clients_seuls", recherche("f"), {1203, 1300}},
                      CasFiltre{"f12_aucun", recherche("F12"), {}},
                      CasFiltre{"casse_et_espaces", recherche("  maquis "), {112}},
                      CasFiltre{"bar_majuscules", recherche("bar le"), {1400}},
                      CasFiltre{"debut_minuit_inclus", periode(10, std::nullopt), {1203, 1300, 1400}},
                      // The end day runs through 23:59:59; the next day's 00:00:00 is out.
                      CasFiltre{"fin_jusqu_a_23_59_59", periode(std::nullopt, 9), {12, 112}},
                      CasFiltre{"un_seul_jour", periode(10, 10), {1203, 1300}},
                      CasFiltre{"debut_apres_fin", periode(11, 9), {}},
                      CasFiltre{"periode_sans_vente", periode(1, 8), {}},
                      CasFiltre{"serveur_exact", noms(QStringLiteral("Moussa"), std::nullopt), {12, 1203}},
                      // Exact text: case counts, a sale without waiter never passes.
                      CasFiltre{"serveur_casse_exacte", noms(QStringLiteral("Awa"), std::nullopt), {}},
                      CasFiltre{"serveur_minuscule", noms(QStringLiteral("awa"), std::nullopt), {1400}},
                      CasFiltre{"vendeur", noms(std::nullopt, QStringLiteral("Kofi")), {1203, 1400}},
                      CasFiltre{"serveur_et_vendeur", noms(QStringLiteral("Moussa"), QStringLiteral("Kofi")), {1203}},
                      CasFiltre{"tout_combine",
                                [] {
                                    // Days 9 to 10 leave 12, 112, 1203 and 1300, the search "1"
                                    // keeps all four, and the seller then leaves 12 and 112. A
                                    // lambda is used because the helpers above each return
                                    // separate filters.
                                    commandes::FiltresCommandes f = periode(9, 10);
                                    f.recherche = QStringLiteral("1");
                                    f.vendeur = QStringLiteral("Awa Diallo");
                                    return f;
                                }(),
                                {12, 112}}),
    [](const auto& i) { return std::string(i.param.nom); });

// Moussa served two sales but is listed once, and sale 112 has no waiter and adds nothing. "awa"
// comes after "Zoé" because lower case letters have higher codes than capitals.
TEST(FiltresNonEncaissees, ValeursDesListes) {
    const QList<VenteAEncaisser> ventes = ventesDuJour();
    // Each name once, in character-code order (capitals first, accented letters after), none for
    // sales without one.
    EXPECT_EQ(commandes::serveursDe(ventes),
              (QStringList{QStringLiteral("Moussa"), QStringLiteral("Zoé"), QStringLiteral("awa")}));
    EXPECT_EQ(commandes::vendeursDe(ventes), (QStringList{QStringLiteral("Awa Diallo"), QStringLiteral("Kofi")}));
    // Here the optional holds a value, but that value is an empty name, and it must be left out of
    // the list too.
    QList<VenteAEncaisser> sansNom{vente(1, "A", le(9, 1, 0), QString(), std::nullopt)};
    EXPECT_TRUE(commandes::serveursDe(sansNom).isEmpty());
}

TEST(FiltresNonEncaissees, UnServeurDisparuApresRechargementNeLaissePasserRien) {
    CommandesNonEncaisseesModel m;
    m.definirVentes(ventesDuJour());
    m.definirFiltres(noms(QStringLiteral("Zoé"), std::nullopt));
    EXPECT_EQ(m.compte(), 1);
    QList<VenteAEncaisser> apres = ventesDuJour();
    apres.removeAt(3);  // Zoé's sale was cashed in meanwhile
    // Loading new sales keeps the filters and applies them again. The list becomes empty and the
    // total zero, instead of the filter being dropped and all the sales coming back.
    m.definirVentes(apres);
    EXPECT_EQ(m.filtres().serveur, QStringLiteral("Zoé"));
    EXPECT_EQ(m.compte(), 0);
    EXPECT_EQ(m.total(), Montant());
    // The names are taken from all the loaded sales, not the filtered ones. The active filter can
    // therefore hold a name that the list no longer offers, and code that fills the filter list
    // has to allow for that.
    EXPECT_FALSE(commandes::serveursDe(m.ventes()).contains(QStringLiteral("Zoé")));
}

TEST(FiltresNonEncaissees, Colonnes) {
    CommandesNonEncaisseesModel m;
    m.definirVentes(ventesDuJour());
    const QStringList entetes{
        QStringLiteral("N°"),      QStringLiteral("Date / heure"),       QStringLiteral("Client"),
        QStringLiteral("Montant"), QStringLiteral("Serveur / serveuse"), QStringLiteral("Vendeur")};
    for (int c = 0; c < m.columnCount(); ++c)
        EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), entetes.at(c));
    // Reads a cell as displayed, with the narrow no-break space of the amounts made plain.
    auto cellule = [&](int l, int c) { return m.index(l, c).data().toString().replace(QChar(0x202F), u' '); };
    EXPECT_EQ(cellule(1, CommandesNonEncaisseesModel::numero), QStringLiteral("112"));
    // The sale was made at 23:59:59 and the seconds are cut, not rounded up to the next day.
    EXPECT_EQ(cellule(1, CommandesNonEncaisseesModel::date), QStringLiteral("09/03/2026 23:59"));
    EXPECT_EQ(cellule(1, CommandesNonEncaisseesModel::montant), QStringLiteral("2 500"));
    // A missing name is shown as a dash, for the waiter of row 1 here and for the seller of row 3
    // below.
    EXPECT_EQ(cellule(1, CommandesNonEncaisseesModel::serveur), QStringLiteral("—"));
    EXPECT_EQ(cellule(3, CommandesNonEncaisseesModel::vendeur), QStringLiteral("—"));
    EXPECT_EQ(cellule(3, CommandesNonEncaisseesModel::serveur), QStringLiteral("Zoé"));
}

// The card's title puts the letter F before the folio number, unlike the number column of the open
// orders list, which shows the bare number.
TEST(MesCommandes, TextesDeLaCarte) {
    CommandeServeur c;
    c.id = 41;
    c.clientNom = QStringLiteral("Client de passage");
    c.createdAt = le(9, 18, 40);
    c.nbLignes = 3;
    EXPECT_EQ(MesCommandesModel::titre(c), QStringLiteral("F41 — Client de passage"));
    EXPECT_EQ(MesCommandesModel::sousTitre(c), QStringLiteral("09/03/2026 18:40 · 3 produit(s)"));
    EXPECT_EQ(MesCommandesModel::statut(c), QStringLiteral("En attente"));
    // The status depends on this time alone: unset it reads as waiting, set it reads as printed.
    c.commandeImprimeeAutoAt = le(9, 18, 41);
    EXPECT_EQ(MesCommandesModel::statut(c), QStringLiteral("Imprimée"));
}

}  // namespace

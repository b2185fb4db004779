// The order forms' rules without a window: the purchase-order entry's lines and what it sends, the
// reception's prefill, totals, crates handed back and moment, and the direct order's amounts, merges,
// basket quantities, crates and edit mode.

#include "core/utils/formatters.h"
#include "screens/fournisseurs/commandes_etat.h"
#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

namespace {

using namespace commandesetat;

// Formatted amounts can group digits with either of two no-break spaces. Both become plain ones,
// so the expected texts can be typed as "1 500". The text is taken by value, so the caller's stays
// as it was.
QString simple(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// Sets only what these rules read. A purchase price of 0 means none is known yet, and no emballage
// means a drink without a crate type.
StockProduit produit(qint64 id, const char* nom, qint64 prixAchat = 0, std::optional<qint64> emballage = {}) {
    StockProduit p;
    p.id = id;
    p.nom = QString::fromUtf8(nom);
    p.prixAchat = Montant::unites(prixAchat);
    p.emballageId = emballage;
    return p;
}

// Dereferences the reading without a check, so it is meant only for literals known to be readable
// numbers.
Quantite q(const char* t) { return *Quantite::lire(QString::fromLatin1(t)); }

TEST(NumeroBC, SixChiffresOuPlus) {
    EXPECT_EQ(numeroBC(7), "BC-000007");
    EXPECT_EQ(numeroBC(123), "BC-000123");
    // Six digits is a minimum, not a limit: 7 is padded with zeros, while a seven-digit number is
    // kept whole.
    EXPECT_EQ(numeroBC(1234567), "BC-1234567");
}

struct CasMontant {
    const char* texte;
    qint64 centimes;
};

class LectureMontant : public ::testing::TestWithParam<CasMontant> {};

// Text that can't be read, or none at all, counts as 0 and raises no error. The comma is the
// decimal separator: "541,6" is 541.60, so 54160 centimes.
TEST_P(LectureMontant, EspacesEtVirgule) {
    EXPECT_EQ(Montant::lireSaisieCaisse(QString::fromUtf8(GetParam().texte)).enCentimes(), GetParam().centimes);
}

// GoogleTest wants names that are unique and free of punctuation, which these texts are not, so
// the name is built from the index as well as the text.
INSTANTIATE_TEST_SUITE_P(Textes, LectureMontant,
                         ::testing::Values(CasMontant{"12\u202F500", 1250000}, CasMontant{"12\u00A0500", 1250000},
                                           CasMontant{"1 234,5", 123450}, CasMontant{"abc", 0}, CasMontant{"", 0},
                                           CasMontant{"541,6", 54160}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.texte); });

// --- Purchase-order entry

TEST(SaisieCommande, UneLigneAuDepartEtApresLaDerniereSupprimee) {
    // The entry opens with one line on the first product of the list, at quantity 0. Removing the
    // only line puts a fresh one in its place, which is why product 4 is back and not the 9 just
    // chosen.
    SaisieCommande s({produit(4, "Castel"), produit(9, "Flag")}, QDate(2025, 3, 5));
    ASSERT_EQ(s.lignes().size(), 1);
    EXPECT_EQ(s.lignes()[0].produitId, 4);
    s.definirProduit(0, 9);
    s.supprimerLigne(0);
    ASSERT_EQ(s.lignes().size(), 1);
    EXPECT_EQ(s.lignes()[0].produitId, 4);
    EXPECT_TRUE(s.lignes()[0].quantite.estNulle());

    // Without any product there is nothing to put on a line, so ajouterLigne() adds none. Only the
    // supplier counts for peutValider(), so an order with no lines gets past it and the caller has
    // to look at lignesAEnvoyer().
    SaisieCommande vide({}, QDate(2025, 3, 5));
    EXPECT_TRUE(vide.lignes().isEmpty());
    vide.ajouterLigne();
    EXPECT_TRUE(vide.lignes().isEmpty());
    vide.fournisseurId = 1;
    EXPECT_TRUE(vide.peutValider());
    EXPECT_TRUE(vide.lignesAEnvoyer().isEmpty());  // the tab then shows its message
}

TEST(SaisieCommande, SeulesLesQuantitesPositivesPartentSansFusionAPrixNul) {
    SaisieCommande s({produit(4, "Castel"), produit(9, "Flag")}, QDate(2025, 3, 5));
    s.ajouterLigne();
    s.ajouterLigne();
    s.ajouterLigne();
    // With the starting line that makes four, at 5, 0, 1 and -2. Only 5 and 1 are sent, in the
    // order they were entered.
    s.definirQuantite(0, QStringLiteral("5"));
    s.definirQuantite(1, QStringLiteral("0"));
    s.definirQuantite(2, QStringLiteral("1"));
    s.definirProduit(2, 9);
    s.definirQuantite(3, QStringLiteral("-2"));
    EXPECT_EQ(s.lignes()[3].quantite, Quantite::entiere(-2));  // kept as typed, left out below
    const QList<LigneCommande> l = s.lignesAEnvoyer();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].produitId, 4);
    EXPECT_EQ(l[0].qteCommandee, Quantite::entiere(5));
    EXPECT_EQ(l[1].produitId, 9);
    EXPECT_EQ(l[1].qteCommandee, Quantite::entiere(1));
    EXPECT_EQ(l[0].prixUnitaire, Montant());

    s.definirProduit(1, 4);
    s.definirQuantite(1, QStringLiteral("2"));
    EXPECT_EQ(s.lignesAEnvoyer().size(), 3);  // the same product twice: two lines
}

struct CasQuantite {
    const char* texte;
    qint64 milliemes;
};

class QuantiteSaisie : public ::testing::TestWithParam<CasQuantite> {};

// Quantities are held in thousandths, so 2.5 is 2500. Unreadable text gives 0, which
// lignesAEnvoyer() drops, and a minus sign is kept at this stage.
TEST_P(QuantiteSaisie, VirguleOuPoint) {
    SaisieCommande s({produit(4, "Castel")}, QDate(2025, 3, 5));
    s.definirQuantite(0, QString::fromUtf8(GetParam().texte));
    EXPECT_EQ(s.lignes()[0].quantite.enMilliemes(), GetParam().milliemes);
}

INSTANTIATE_TEST_SUITE_P(Textes, QuantiteSaisie,
                         ::testing::Values(CasQuantite{"2,5", 2500}, CasQuantite{"2.5", 2500}, CasQuantite{"abc", 0},
                                           CasQuantite{"", 0}, CasQuantite{"-3", -3000}),
                         [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.texte); });

TEST(SaisieCommande, NotesEtDateTransmisEtRemiseAZero) {
    SaisieCommande s({produit(4, "Castel")}, QDate(2025, 3, 5));
    s.notes = QStringLiteral("  livrer le matin \n");
    EXPECT_EQ(s.notesTexte(), "livrer le matin");
    EXPECT_EQ(s.dateTexte(), "2025-03-05");
    s.dateCommande = QDate(2025, 4, 1);
    EXPECT_EQ(s.dateTexte(), "2025-04-01");
    s.fournisseurId = 3;
    s.definirQuantite(0, QStringLiteral("4"));
    // The day is passed in, not read from a clock. The supplier is cleared here, so peutValider()
    // turns false, whereas the direct order keeps its supplier when reset.
    s.reinitialiser(QDate(2025, 3, 6));
    EXPECT_FALSE(s.fournisseurId);
    EXPECT_FALSE(s.peutValider());
    EXPECT_TRUE(s.notes.isEmpty());
    EXPECT_EQ(s.dateTexte(), "2025-03-06");
    ASSERT_EQ(s.lignes().size(), 1);
    EXPECT_TRUE(s.lignes()[0].quantite.estNulle());
}

// --- Reception

StockAppro commandeEnAttente() {
    // One line is 12 at 1500, the other 2.5 without a price. The second is a copy of the first and
    // keeps boissonId 4, so these lines can be told apart only by their own id, the key of the
    // text maps below.
    StockAppro a;
    a.id = 42;
    a.fournisseurNom = QStringLiteral("SOBEBRA");
    StockApproLigne l1;
    l1.id = 10;
    l1.boissonId = 4;
    l1.produitNom = QStringLiteral("Castel");
    l1.produitUnite = QStringLiteral("casier");
    l1.quantite = Quantite::entiere(12);
    l1.prixUnitaire = Montant::unites(1500);
    StockApproLigne l2 = l1;
    l2.id = 11;
    l2.produitNom = QStringLiteral("Flag");
    l2.quantite = q("2.5");
    l2.prixUnitaire = Montant();
    a.lignes = {l1, l2};
    return a;
}

EmballageReception emballage(qint64 id, const char* nom, const char* stock, bool commande) {
    return {id, QString::fromUtf8(nom), q(stock), commande};
}

TEST(Reception, PrerempliEtTotaux) {
    // The fields start from what was ordered. A line without a price gets an empty field, not "0",
    // and adds nothing to the total: 12 × 1500 = 18000.
    Reception r(commandeEnAttente(), QDate(2025, 3, 5));
    EXPECT_EQ(r.textesQuantite.value(10), "12");
    EXPECT_EQ(simple(r.textesPrix.value(10)), "1 500");
    EXPECT_EQ(r.textesQuantite.value(11), "2.5");
    EXPECT_EQ(r.textesPrix.value(11), "");
    EXPECT_EQ(r.montant(10), Montant::unites(18000));
    EXPECT_EQ(r.montant(11), Montant());
    EXPECT_EQ(r.total(), Montant::unites(18000));

    // 7.5 × 1000 adds 7500 to the 18000, so 25500. Once the quantity can't be read, the line
    // counts as 0 and the total falls back to 18000.
    r.textesQuantite[11] = QStringLiteral("7,5");
    r.textesPrix[11] = QStringLiteral("1 000");
    EXPECT_EQ(r.total(), Montant::unites(25500));
    r.textesQuantite[11] = QStringLiteral("abc");
    EXPECT_EQ(r.total(), Montant::unites(18000));

    Reception vide(StockAppro{}, QDate(2025, 3, 5));
    EXPECT_EQ(vide.total(), Montant());
    EXPECT_EQ(vide.texteAucunEmballage(), "Aucun emballage lié à cette commande");
}

TEST(Reception, RendusBornesAuStockEtFiltreTous) {
    Reception r(commandeEnAttente(), QDate(2025, 3, 5));
    // The last value tells whether the crate belongs to this order. Only those that do are shown
    // until tous is set, so "Casier 12" is hidden at first.
    r.definirEmballages({emballage(1, "Casier 24", "12", true), emballage(2, "Casier 12", "3.5", false)});
    EXPECT_EQ(r.textesRendus.value(1), "0");
    ASSERT_EQ(r.emballagesAffiches().size(), 1);
    EXPECT_EQ(r.emballagesAffiches()[0].id, 1);
    r.tous = true;
    EXPECT_EQ(r.emballagesAffiches().size(), 2);
    // The sentence for an empty list follows the filter: with tous set it speaks of the store's
    // stock, no longer of this order.
    EXPECT_EQ(r.texteAucunEmballage(), "Aucun emballage en stock magasin");

    r.textesRendus[1] = QStringLiteral("30");  // above the 12 in stock
    EXPECT_EQ(r.rendu(1), 12);
    EXPECT_EQ(r.restera(1), Quantite());
    // The limit is the stock rounded down to whole crates: 9 typed against 3.5 in stock gives 3,
    // and 0.5 stays.
    r.textesRendus[2] = QStringLiteral("9");  // whole crates of 3.5
    EXPECT_EQ(r.rendu(2), 3);
    EXPECT_EQ(r.restera(2), q("0.5"));
    r.tous = false;                            // typed while shown, still handed over once hidden
    r.textesRendus[99] = QStringLiteral("4");  // not a loaded row
    // The result is either what to send or a refusal. Asking for the wrong one with std::get
    // throws, which fails the test.
    const auto e = std::get<Reception::Envoi>(r.envoi(QDateTime(QDate(2025, 3, 9), QTime(14, 7, 9))));
    ASSERT_EQ(e.rendus.size(), 2);
    EXPECT_EQ(e.rendus[0].emballageId, 1);
    EXPECT_EQ(e.rendus[0].quantite, Quantite::entiere(12));
    EXPECT_EQ(e.rendus[1].quantite, Quantite::entiere(3));
    // A count of 0 is not sent, so only crate 1 remains.
    r.textesRendus[2] = QStringLiteral("0");
    EXPECT_EQ(std::get<Reception::Envoi>(r.envoi(QDateTime::currentDateTime())).rendus.size(), 1);
}

TEST(Reception, MomentJourChoisiEtHeureCouranteToutesLesLignes) {
    Reception r(commandeEnAttente(), QDate(2025, 3, 9));
    r.jour = QDate(2025, 3, 5);
    r.textesQuantite[11] = QString();
    // The moment takes its day from jour and its time from the argument: 5 March is chosen, and
    // the call made on 9 March at 14:07:09 gives only the time.
    const auto e = std::get<Reception::Envoi>(r.envoi(QDateTime(QDate(2025, 3, 9), QTime(14, 7, 9))));
    EXPECT_EQ(e.moment, "2025-03-05 14:07:09");
    ASSERT_EQ(e.lignes.size(), 2);  // a line left empty goes too, at 0
    EXPECT_EQ(e.lignes[0].ligneId, 10);
    EXPECT_EQ(e.lignes[0].qteRecue, Quantite::entiere(12));
    EXPECT_EQ(e.lignes[0].prixUnitaire, Montant::unites(1500));
    EXPECT_EQ(e.lignes[1].qteRecue, Quantite());
    EXPECT_EQ(e.lignes[1].prixUnitaire, Montant());
}

TEST(Reception, QuantiteNegativeRefusee) {
    Reception r(commandeEnAttente(), QDate(2025, 3, 5));
    // One negative quantity refuses the whole reception, with a message naming the product. It is
    // neither brought up to 0 nor skipped, unlike an empty field, which goes at 0.
    r.textesQuantite[11] = QStringLiteral("-3");
    const auto e = r.envoi(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    ASSERT_TRUE(std::holds_alternative<Reception::Refus>(e));
    EXPECT_TRUE(std::get<Reception::Refus>(e).message.contains(QStringLiteral("Flag")));
}

// --- Direct order

Emballage typeEmballage(qint64 id, const char* nom, const char* type = "emballage", bool livrable = true,
                        bool actif = true) {
    Emballage e;
    e.id = id;
    e.nom = QString::fromUtf8(nom);
    e.type = QString::fromLatin1(type);
    e.livrable = livrable;
    e.actif = actif;
    return e;
}

QList<Emballage> emballagesBoutique() {
    // Each of the last three breaks a single condition: 3 has another type, 4 isn't livrable and 5
    // isn't active. Only 1 and 2 should reach the form.
    return {typeEmballage(1, "Emballage 24"), typeEmballage(2, "Casier 12"), typeEmballage(3, "Palette", "palette"),
            typeEmballage(4, "Bouteille", "emballage", false), typeEmballage(5, "Ancien", "emballage", true, false)};
}

CommandeDirecte nouvelle() {
    // Castel and Flag use the same crate type, 1. Flag has no purchase price and "Eau" has no
    // crate type, so both gaps are covered.
    return CommandeDirecte({produit(4, "Castel", 9000, 1), produit(9, "Flag", 0, 1), produit(12, "Eau", 2000)},
                           emballagesBoutique(), QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
}

TEST(CommandeDirecte, CellulesDesCasiersLivrablesParNom) {
    CommandeDirecte c = nouvelle();
    ASSERT_EQ(c.emballages().size(), 2);
    // The crates are sorted by name, so id 2 comes before id 1 and a position in the list says
    // nothing about the id.
    EXPECT_EQ(c.emballages()[0].nom, "Casier 12");
    EXPECT_EQ(nomCourtEmballage(c.emballages()[1].nom), "Emb 24");
    EXPECT_EQ(nomCourtEmballage(QStringLiteral("Petit emballage")), "Petit Emb");
}

TEST(CommandeDirecte, SaisieRapideFusionneParProduit) {
    CommandeDirecte c = nouvelle();
    EXPECT_FALSE(c.ajouter(QStringLiteral("1"), QString()));  // nothing chosen
    // Without a chosen product the preview is a dash, even when the quantity and price can be
    // read.
    EXPECT_EQ(c.apercu(QStringLiteral("2"), QStringLiteral("5000")), "—");
    // Choosing a product returns what the entry fields should show: a quantity of 1 and its
    // purchase price.
    const auto pre = c.selectionner(c.produits()[0]);
    EXPECT_EQ(pre.quantite, "1");
    EXPECT_EQ(simple(pre.prix), "9 000");
    // This call also leaves Flag chosen in place of Castel, so both additions that follow are for
    // Flag.
    EXPECT_TRUE(c.selectionner(c.produits()[1]).prix.isEmpty());  // no purchase price yet
    EXPECT_EQ(simple(c.apercu(QStringLiteral("2"), QStringLiteral("5 000"))), "10 000 FCFA");
    EXPECT_FALSE(c.ajouter(QStringLiteral("0"), QStringLiteral("5000")));
    EXPECT_TRUE(c.produitSelectionne());  // a quantity of 0 changes nothing
    EXPECT_TRUE(c.ajouter(QStringLiteral("2"), QStringLiteral("5 000")));
    // A successful addition drops the choice, so a product has to be chosen again before the next
    // one.
    EXPECT_FALSE(c.produitSelectionne());
    // Flag again: 2 + 3 = 5 on the same line. The last price entered replaces the earlier one, and
    // an empty price reads as 0, so the 5000 is gone.
    c.selectionner(c.produits()[1]);
    EXPECT_TRUE(c.ajouter(QStringLiteral("3"), QString()));
    ASSERT_EQ(c.lignes().size(), 1);
    EXPECT_EQ(c.lignes()[0].quantite, Quantite::entiere(5));
    EXPECT_EQ(c.lignes()[0].prix, Montant());
    c.selectionner(c.produits()[2]);
    EXPECT_TRUE(c.ajouter(QStringLiteral("2,5"), QStringLiteral("541,6")));
    ASSERT_EQ(c.lignes().size(), 2);
    EXPECT_EQ(c.lignes()[1].prix, Montant::centimes(54160));
    // An added price keeps its centimes, but leaving the price field rounds it to a whole amount:
    // 541.6 becomes 542 in the returned text and in the line.
    EXPECT_EQ(simple(c.quitterPrix(1, Formatters::nombre(c.lignes()[1].prix))), "542");
    EXPECT_EQ(c.lignes()[1].prix, Montant::unites(542));
}

TEST(CommandeDirecte, QuantitesDuPanier) {
    CommandeDirecte c = nouvelle();
    c.selectionner(c.produits()[0]);
    c.ajouter(QStringLiteral("0,5"), QStringLiteral("100"));
    // At 0.5, and at 1 further down, taking one away would leave nothing positive, so moins()
    // changes nothing. plus() adds a whole unit to what is there: 0.5 becomes 1.5.
    c.moins(0);
    EXPECT_EQ(c.lignes()[0].quantite, q("0.5"));
    c.plus(0);
    EXPECT_EQ(c.lignes()[0].quantite, q("1.5"));
    c.definirQuantite(0, QStringLiteral("1"));
    c.moins(0);
    EXPECT_EQ(c.lignes()[0].quantite, Quantite::entiere(1));
    // While typing, a 0 is refused and the line keeps its 1. On leaving the field,
    // quitterQuantite() returns the text to show, which is how a refused entry gets replaced.
    EXPECT_FALSE(c.definirQuantite(0, QStringLiteral("0")));
    EXPECT_EQ(c.quitterQuantite(0, QStringLiteral("0")), "1");  // the previous quantity back
    EXPECT_EQ(c.quitterQuantite(0, QStringLiteral("-4")), "1");
    EXPECT_EQ(c.quitterQuantite(0, QStringLiteral("12,25")), "12,25");
    EXPECT_EQ(c.lignes()[0].quantite, q("12.25"));
    c.supprimer(0);
    EXPECT_TRUE(c.lignes().isEmpty());
}

TEST(CommandeDirecte, CasiersRendusEntiersEtNets) {
    CommandeDirecte c = nouvelle();
    c.selectionner(c.produits()[0]);
    c.ajouter(QStringLiteral("10"), QStringLiteral("9000"));
    c.textesRendus[1] = QStringLiteral("4");
    c.textesRendus[2] = QStringLiteral("2");
    // Castel uses crate type 1, so 10 received less 4 handed back is 6. No drink in the basket
    // uses type 2, so its net goes below zero: 0 − 2 = −2.
    EXPECT_EQ(c.netEmballage(1), Quantite::entiere(6));
    EXPECT_EQ(c.netEmballage(2), Quantite::entiere(-2));
    c.textesRendus[2] = QStringLiteral("2,5");  // a crate is whole: not a count
    EXPECT_EQ(c.renduSaisi(2), 0);
    // Type 2 now counts as 0 and is left out, so only the 4 crates of type 1 are sent.
    const QList<EmballageRendu> r = c.rendusAEnvoyer();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].emballageId, 1);
    EXPECT_EQ(r[0].quantite, Quantite::entiere(4));
}

TEST(CommandeDirecte, MontantsResteEtMode) {
    CommandeDirecte c = nouvelle();
    c.selectionner(c.produits()[0]);
    c.ajouter(QStringLiteral("2"), QStringLiteral("9000"));
    EXPECT_EQ(c.total(), Montant::unites(18000));
    // An empty paid field reads as 0, which leaves the whole total to pay.
    EXPECT_EQ(c.montantPaye(), Montant());
    EXPECT_EQ(c.reste(), Montant::unites(18000));
    c.texteMontantPaye = QStringLiteral("20 000");
    EXPECT_EQ(c.reste(), Montant());  // never negative
    // The first amount is the total and the second what is paid; being one unit short is already
    // credit.
    EXPECT_EQ(modePaiementPour(Montant::unites(18000), Montant::unites(18000)), "cash");
    EXPECT_EQ(modePaiementPour(Montant::unites(18000), Montant::unites(17999)), "credit");
    EXPECT_EQ(modePaiementPour(Montant::unites(18000), Montant()), "credit");
}

TEST(CommandeDirecte, EnvoiDateEtRemiseAZero) {
    CommandeDirecte c = nouvelle();
    // Saving needs both a supplier and at least one line, and a true argument refuses even a
    // complete form, as checked further down.
    EXPECT_FALSE(c.peutEnregistrer(false));
    c.fournisseurId = 7;
    EXPECT_FALSE(c.peutEnregistrer(false));  // empty basket
    c.selectionner(c.produits()[0]);
    c.ajouter(QStringLiteral("2"), QStringLiteral("9000"));
    EXPECT_TRUE(c.peutEnregistrer(false));
    EXPECT_FALSE(c.peutEnregistrer(true));
    c.dateOperation = QDate(2025, 3, 5);
    // As for a reception, the day is the chosen one and the time comes from the moment passed in.
    EXPECT_EQ(c.dateTexte(QDateTime(QDate(2025, 3, 9), QTime(14, 7, 9))), "2025-03-05 14:07:09");
    c.destination = QStringLiteral("magasin");
    EXPECT_TRUE(c.versMagasin());
    c.texteMontantPaye = QStringLiteral("5000");
    c.textesRendus[1] = QStringLiteral("3");
    // The crate counts go back to the text "0", not to an empty one, and the day becomes that of
    // the moment given.
    c.reinitialiser(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    EXPECT_TRUE(c.lignes().isEmpty());
    EXPECT_TRUE(c.texteMontantPaye.isEmpty());
    EXPECT_EQ(c.textesRendus.value(1), "0");
    EXPECT_EQ(c.dateOperation, QDate(2025, 3, 10));
    EXPECT_FALSE(c.versMagasin());
    EXPECT_EQ(c.fournisseurId, 7);  // the supplier stays
}

StockAppro commandeRecue() {
    // Ordered and received quantities differ on each line: 10 and 8, 5 and 0, 10 and 3. A test can
    // thus tell which was used. The second and third lines are copies of the first and keep
    // whatever isn't set again, such as the price of 9000 on Flag.
    StockAppro a;
    a.id = 42;
    a.fournisseurId = 7;
    a.date = QDateTime(QDate(2025, 2, 14), QTime(9, 30));
    a.statut = QStringLiteral("recu");
    a.montantPaye = Montant::unites(12500);
    StockApproLigne l1;
    l1.id = 1;
    l1.boissonId = 4;
    l1.produitNom = QStringLiteral("Castel");
    l1.quantite = Quantite::entiere(10);
    l1.qteRecue = Quantite::entiere(8);
    l1.prixUnitaire = Montant::unites(9000);
    StockApproLigne l2 = l1;
    l2.id = 2;
    l2.boissonId = 9;
    l2.produitNom = QStringLiteral("Flag");
    l2.quantite = Quantite::entiere(5);
    l2.qteRecue = Quantite();  // received at 0
    StockApproLigne l3 = l1;
    l3.id = 3;
    l3.boissonId = 77;  // deactivated since: not in the catalogue read
    l3.produitNom = QStringLiteral("Ancienne bière");
    l3.qteRecue = Quantite::entiere(3);
    l3.prixUnitaire = Montant::unites(4000);
    a.lignes = {l1, l2, l3};
    return a;
}

TEST(CommandeDirecte, EditionReprendLesLignesRecues) {
    // Opens a stored order for editing. This constructor takes no crate types, so no crate is
    // shown and none is sent as handed back.
    CommandeDirecte c({produit(4, "Castel", 9000, 1), produit(9, "Flag")}, commandeRecue(),
                      QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
    EXPECT_TRUE(c.modeEdition());
    EXPECT_EQ(c.approId(), 42);
    EXPECT_EQ(c.fournisseurId, 7);
    EXPECT_EQ(c.dateOperation, QDate(2025, 2, 14));
    EXPECT_EQ(simple(c.texteMontantPaye), "12 500");
    EXPECT_TRUE(c.emballages().isEmpty());
    const QList<LigneRecue> l = c.lignesAEnvoyer();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].quantite, Quantite::entiere(8));
    EXPECT_EQ(l[1].quantite, Quantite());  // not the 5 ordered
    EXPECT_EQ(l[2].produitId, 77);
    EXPECT_EQ(l[2].quantite, Quantite::entiere(3));
    // Product 77 isn't in the list given, so its name can only come from the stored line; the line
    // must not be lost for that.
    EXPECT_EQ(c.lignes()[2].produit.nom, "Ancienne bière");
    // 8 × 9000 + 0 × 9000 + 3 × 4000 = 84000, and 12500 already paid leaves 71500.
    EXPECT_EQ(c.total(), Montant::unites(84000));
    EXPECT_EQ(c.reste(), Montant::unites(71500));
    EXPECT_TRUE(c.rendusAEnvoyer().isEmpty());

    // Without a stored date the day comes from the moment passed in. The order still has its
    // lines, so the missing supplier alone keeps it from being saved.
    StockAppro sans = commandeRecue();
    sans.fournisseurId.reset();
    sans.date = QDateTime();  // unreadable as stored
    CommandeDirecte s({}, sans, QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
    EXPECT_EQ(s.dateOperation, QDate(2025, 3, 5));
    EXPECT_FALSE(s.peutEnregistrer(false));
}

}  // namespace

// The rules shared by the inventory screens and the verification dialog: typed quantities and their
// preview, the list's texts, the entries of combined counts, the busy origins, the report file name,
// and the two reports read back with poppler.

#include "pdf/outils/lecture_pdf.h"
#include "screens/shared/formats_correction.h"
#include "screens/stock/inventaire_etat.h"

#include <gtest/gtest.h>

using namespace inventaires;

namespace {

// Lets the case tables hold plain doubles, with each conversion to Quantite made in this one
// place, so both sides of a comparison are built the same way.
Quantite qte(double v) { return Quantite::depuisDouble(v); }

// ---------------------------------------------------------------- typed quantities

struct CasLecture {
    const char* nom;
    const char* saisie;
    // An empty optional means the text must be refused, which is a different result from reading
    // it as zero.
    std::optional<double> valeur;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure
// instead of the raw bytes of the struct.
void PrintTo(const CasLecture& c, std::ostream* os) { *os << c.nom; }

class LectureSaisie : public ::testing::TestWithParam<CasLecture> {};

TEST_P(LectureSaisie, VirguleOuPointEtRienPourLIllisible) {
    const CasLecture& c = GetParam();
    const auto v = correctionecran::lireQuantite(QString::fromUtf8(c.saisie));
    if (!c.valeur) {
        // The streamed message is evaluated only when the expectation fails, that is when v does
        // hold a value, so the dereference never meets an empty optional.
        EXPECT_FALSE(v.has_value()) << v->texte().toStdString();
        return;
    }
    // ASSERT rather than EXPECT, since the next line dereferences v and must not run on a refused
    // text.
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, qte(*c.valeur));
}

// The generator turns nom into the test's name, so each nom must be unique and made of ASCII
// letters, digits or underscores. The cases fix the limits of the reader: a trailing point is
// accepted ("4." gives 4), surrounding blanks are dropped, but two separators or an exponent are
// refused, although an ordinary parser of doubles would take "1e3" as 1000.
INSTANTIATE_TEST_SUITE_P(
    Cas, LectureSaisie,
    ::testing::Values(CasLecture{"Virgule", "12,5", 12.5}, CasLecture{"Point", "12.5", 12.5},
                      CasLecture{"Lettres", "abc", std::nullopt}, CasLecture{"Vide", "", std::nullopt},
                      CasLecture{"Blancs", "   ", std::nullopt}, CasLecture{"EspacesAutour", " 7 ", 7},
                      CasLecture{"DeuxSeparateurs", "1,2.3", std::nullopt}, CasLecture{"Exposant", "1e3", std::nullopt},
                      CasLecture{"PointFinal", "4.", 4}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(TexteSaisie, RelitLeMemeNombre) {
    EXPECT_EQ(correctionecran::texteSaisie(qte(1500)), QStringLiteral("1500"));
    EXPECT_EQ(correctionecran::texteSaisie(qte(12.5)), QStringLiteral("12,5"));
    EXPECT_EQ(correctionecran::texteSaisie(qte(0.25)), QStringLiteral("0,25"));
    // The optional returned is compared directly with a quantity. An empty optional is unequal to
    // any value, so a text that the reader refuses fails here without being dereferenced.
    for (double v : {1500.0, 12.5, 0.25, 3.0})
        EXPECT_EQ(correctionecran::lireQuantite(correctionecran::texteSaisie(qte(v))), qte(v));
}

// ---------------------------------------------------------------- the entry sheets' preview

struct CasApercu {
    const char* nom;
    const char* saisie;
    double theorique;
    const char* texte;
    // Holds the sign of the gap: 1 for a surplus, 0 for an exact count, -1 for a shortage. It is
    // empty when the typed text gives no number, which must stay distinct from 0.
    std::optional<int> signe;
};
void PrintTo(const CasApercu& c, std::ostream* os) { *os << c.nom; }

class ApercuSaisie : public ::testing::TestWithParam<CasApercu> {};

// The text and the sign come from two separate calls on the same input, so each case checks that
// they agree, for instance "—" together with no sign.
TEST_P(ApercuSaisie, TexteEtCouleur) {
    const CasApercu& c = GetParam();
    EXPECT_EQ(apercuEcart(QString::fromUtf8(c.saisie), qte(c.theorique)), QString::fromUtf8(c.texte));
    EXPECT_EQ(signeApercu(QString::fromUtf8(c.saisie), qte(c.theorique)), c.signe);
}

// Input takes a comma or a point, while the preview is written with a point: "1,5" against 1 gives
// "+0.5". An empty entry is not a count of zero, otherwise "" against 12 would show -12 instead of
// the dash.
INSTANTIATE_TEST_SUITE_P(Cas, ApercuSaisie,
                         ::testing::Values(CasApercu{"VirguleDecimale", "1,5", 1, "+0.5", 1},
                                           CasApercu{"PointDecimal", "1.5", 1, "+0.5", 1},
                                           CasApercu{"EgalDonnePlusZero", "12", 12, "+0", 0},
                                           CasApercu{"Manque", "10", 12, "-2", -1},
                                           CasApercu{"Vide", "", 12, "—", std::nullopt},
                                           CasApercu{"Malforme", "1..2", 12, "—", std::nullopt}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(FormatsInventaire, QuantitesDatesEtMontants) {
    EXPECT_EQ(_fmtQ(qte(3)), QStringLiteral("3"));
    EXPECT_EQ(_fmtQ(qte(2.5)), QStringLiteral("2.50"));
    EXPECT_EQ(_fmtQ(qte(-0.25)), QStringLiteral("-0.25"));
    // 2.25 lies exactly between 2.2 and 2.3 and must go up. A formatter that rounds ties to the
    // even digit would print 2.2.
    EXPECT_EQ(fmtQSaisie(qte(2.25)), QStringLiteral("2.3"));  // the sheets show one decimal
    EXPECT_EQ(_fmtDate(QStringLiteral("2024-03-05")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(_fmtDate(QStringLiteral("2024-03-05 18:30:00")), QStringLiteral("05/03/2024 18:30"));
    // A text that is not a date comes back unchanged rather than empty.
    EXPECT_EQ(_fmtDate(QStringLiteral("hier")), QStringLiteral("hier"));
    // Amounts are shown in whole units with halves rounded away from zero: 123450 hundredths are
    // 1234.50 and give 1 235, and -1.50 on the next line gives -2. The separator is the narrow
    // no-break space U+202F, so a literal with a plain space would not match.
    EXPECT_EQ(_nf(Montant::centimes(123450)), QStringLiteral("1\u202F235"));
    EXPECT_EQ(_nf(Montant::centimes(-150)), QStringLiteral("-2"));
}

// One line is changed step by step, so the order of the assignments matters. Without a counted
// stock both texts are dashes; a count of 10 against 10 gives "+0"; a count of 8 gives -2, worth
// -2 × 300 = -600.
TEST(FormatsInventaire, EcartsDUneLigne) {
    StockInventaireLigne l;
    l.stockTheorique = qte(10);
    l.prixAchatMoyen = Montant::unites(300);
    EXPECT_EQ(texteEcart(l), QStringLiteral("—"));
    EXPECT_EQ(texteValeurEcart(l), QStringLiteral("—"));
    l.stockReel = qte(10);
    EXPECT_EQ(texteEcart(l), QStringLiteral("+0"));
    EXPECT_EQ(texteValeurEcart(l), QStringLiteral("+0"));
    l.stockReel = qte(8);
    EXPECT_EQ(texteEcart(l), QStringLiteral("-2"));
    EXPECT_EQ(texteValeurEcart(l), QStringLiteral("-600"));
    // With no purchase price the value becomes a dash although the gap is still -2. This keeps
    // "cannot be valued" apart from "+0", which means that nothing is missing.
    l.prixAchatMoyen = Montant();
    EXPECT_EQ(texteValeurEcart(l), QStringLiteral("—"));
}

// ---------------------------------------------------------------- entries and busy origins

StockInventaire inventaire(qint64 id, const char* origine, const char* statut, std::optional<qint64> groupe = {}) {
    StockInventaire i;
    i.id = id;
    i.origineStock = QString::fromLatin1(origine);
    i.statut = QString::fromLatin1(statut);
    i.groupeId = groupe;
    // The file name and report tests expect this date, as 2024-03-05 and as 05/03/2024, so
    // changing it breaks them.
    i.dateDebut = QStringLiteral("2024-03-05");
    return i;
}

StockInventaireLigne ligne(qint64 id, qint64 produit, const char* nom, double theorique, std::optional<double> reel,
                           qint64 prix = 0) {
    StockInventaireLigne l;
    l.id = id;
    l.boissonId = produit;
    l.produitNom = QString::fromUtf8(nom);
    l.stockTheorique = qte(theorique);
    // Left unset when no count is given: an uncounted product differs from one counted at zero,
    // and the reports total the two differently.
    if (reel) l.stockReel = qte(*reel);
    l.prixAchatMoyen = Montant::unites(prix);
    return l;
}

// Counts 9 and 8 share group 8 and become one entry at the position of count 9, the first of the
// two met. Counts 7 and 5 keep their order behind it, so four counts give three entries.
TEST(EntreesInventaires, UnComptageCombineUneFoisALaPlaceDuPremier) {
    const QList<StockInventaire> liste{inventaire(9, "magasin", "en_cours", 8),
                                       inventaire(8, "boutique", "en_cours", 8), inventaire(7, "boutique", "cloture"),
                                       inventaire(5, "magasin", "en_cours", 4)};
    const auto e = _entreesAffichees(liste);
    ASSERT_EQ(e.size(), 3);
    EXPECT_TRUE(e[0].combine());
    EXPECT_EQ(e[0].b.id, 8);  // the shop member, whichever came first
    EXPECT_EQ(e[0].m->id, 9);
    EXPECT_FALSE(e[1].combine());
    EXPECT_FALSE(e[2].combine());  // its partner is not among those loaded
    // A count without its partner is held in b even when it belongs to the warehouse, so b does
    // not imply the shop.
    EXPECT_EQ(e[2].b.id, 5);
}

struct CasOccupation {
    const char* nom;
    QList<StockInventaire> liste;
    bool magasinActif;
    bool bloquee;
};
void PrintTo(const CasOccupation& c, std::ostream* os) { *os << c.nom; }

class CreationBloquee : public ::testing::TestWithParam<CasOccupation> {};

TEST_P(CreationBloquee, SelonLesOriginesOccupees) {
    EXPECT_EQ(creationBloquee(GetParam().liste, GetParam().magasinActif), GetParam().bloquee);
}

// Without a warehouse, an open shop count is enough to block creation, and an open warehouse count
// is ignored. With a warehouse, creation is blocked only once both origins are busy. Closed counts
// occupy nothing.
INSTANTIATE_TEST_SUITE_P(
    Cas, CreationBloquee,
    ::testing::Values(CasOccupation{"SansMagasinBoutiqueOccupee", {inventaire(1, "boutique", "en_cours")}, false, true},
                      CasOccupation{"AvecMagasinBoutiqueSeule", {inventaire(1, "boutique", "en_cours")}, true, false},
                      CasOccupation{"AvecMagasinCombine",
                                    {inventaire(2, "magasin", "en_cours", 1), inventaire(1, "boutique", "en_cours", 1)},
                                    true,
                                    true},
                      CasOccupation{
                          "SansMagasinSeulLeMagasinOccupe", {inventaire(1, "magasin", "en_cours")}, false, false},
                      CasOccupation{"ToutCloture", {inventaire(1, "boutique", "cloture")}, false, false}),
    [](const auto& i) { return std::string(i.param.nom); });

TEST(FusionLignes, SeulsLesProduitsDesDeuxCotes) {
    StockInventaire b = inventaire(1, "boutique", "cloture", 1), m = inventaire(2, "magasin", "cloture", 1);
    b.lignes = {ligne(1, 10, "Beaufort", 5, 5), ligne(2, 11, "Coca", 3, std::nullopt), ligne(3, 12, "Flag", 1, 1)};
    m.lignes = {ligne(4, 12, "Flag", 9, 8), ligne(5, 10, "Beaufort", 2, std::nullopt), ligne(6, 13, "Guinness", 4, 4)};
    const auto p = _fusionnerLignes(b, m);
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].b.produitNom, QStringLiteral("Beaufort"));
    EXPECT_EQ(p[0].m.id, 5);
    EXPECT_EQ(p[1].m.id, 4);
}

TEST(NomFichier, LettresChiffresEtSeparateursSeulement) {
    StockInventaire i = inventaire(12, "boutique", "cloture");
    EXPECT_EQ(nomFichier(i), QStringLiteral("inventaire_12_2024-03-05.pdf"));
    i.dateDebut = QStringLiteral("2024/03/05");
    EXPECT_EQ(nomFichier(i), QStringLiteral("inventaire_12_20240305.pdf"));
    i.dateDebut = QStringLiteral("../../x/y");
    // This nine-character text gives no name at all, whereas the eleven-character one below gives
    // "....etc" without its final p. That fits a cut to ten characters made before the slashes are
    // dropped: filtering first would have kept the p.
    EXPECT_EQ(nomFichier(i), std::nullopt);
    i.dateDebut = QStringLiteral("../../etc/p");
    EXPECT_EQ(nomFichier(i), QStringLiteral("inventaire_12_....etc.pdf"));
}

// ---------------------------------------------------------------- the reports

StockInventaire inventaireCloture() {
    StockInventaire i = inventaire(12, "boutique", "cloture");
    i.clotureAt = QStringLiteral("2024-03-06 19:05:00");
    i.createdByNom = QStringLiteral("Ali Koné");
    i.notes = QStringLiteral("Comptage du soir");
    // The four lines cover a shortage, an uncounted product, an exact count without price and a
    // fractional surplus. The totals expected by the reports below are worked out from these
    // figures, so they must change together.
    i.lignes = {ligne(1, 10, "Beaufort 65cl", 20, 18, 450), ligne(2, 11, "Coca-Cola 33cl", 12, std::nullopt, 300),
                ligne(3, 12, "Eau minérale", 5, 5, 0), ligne(4, 13, "Flag 65cl", 7, 7.5, 500)};
    return i;
}

// Replaces the narrow and the ordinary no-break space with a plain one, so that grouped amounts
// can be searched with literals such as "9 000".
QString normalise(QString t) {
    t.replace(QChar(0x202F), QLatin1Char(' '));
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    return t;
}

TEST(RapportInventaire, UnComptageSimpleSeRelit) {
    ConfigCave config;
    const QByteArray pdf = _construireInventairePdf(inventaireCloture(), config);
    testpdf::LecturePdf lu(pdf);
    EXPECT_EQ(lu.pages(), 1);
    EXPECT_NEAR(lu.taillePage().width(), 595.28, 1);
    EXPECT_NEAR(lu.taillePage().height(), 841.89, 1);
    const QString t = normalise(lu.texte(false));
    EXPECT_TRUE(t.contains(QStringLiteral("Rapport d'inventaire #12 — Boutique"))) << t.toStdString();
    // Both spacings around the dots are accepted, because text extracted from a PDF may give a
    // double space back as a single one.
    EXPECT_TRUE(t.contains(QStringLiteral("Début : 05/03/2024  ·  Clôturé : 06/03/2024 19:05  ·  Par : Ali Koné")) ||
                t.contains(QStringLiteral("Début : 05/03/2024 · Clôturé : 06/03/2024 19:05 · Par : Ali Koné")))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Note : Comptage du soir")));
    for (const char* entete :
         {"Produit", "Unité", "Prix unit.", "Val. système", "Qté comptée", "Écart qté", "Écart montant"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(entete))) << entete;
    // Beaufort: 9 000 of system value, 18 counted, -2, -900; Coca not counted; water without price.
    const QString brut = normalise(lu.texte(true));
    EXPECT_TRUE(t.contains(QStringLiteral("9 000"))) << brut.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("-900")));
    EXPECT_TRUE(t.contains(QStringLiteral("7.50")));
    EXPECT_TRUE(t.contains(QStringLiteral("+0.50")));
    EXPECT_TRUE(t.contains(QStringLiteral("+250")));
    EXPECT_TRUE(t.contains(QStringLiteral("Articles : 4")));
    // The uncounted Coca is left out of this figure. The next one also leaves out the water,
    // counted at 5 for 5, so only Beaufort and Flag remain as gaps.
    EXPECT_TRUE(t.contains(QStringLiteral("Saisis : 3")));
    EXPECT_TRUE(t.contains(QStringLiteral("Écarts : 2")));
    // 9 000 + 3 600 + 0 + 3 500 of system value; impact −900 + 250.
    EXPECT_TRUE(t.contains(QStringLiteral("Val. stock sys. : 16 100 FCFA")));
    EXPECT_TRUE(t.contains(QStringLiteral("Impact écarts : -650 FCFA")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1/1")));
    bool roboto = false;
    // Searches inside the name, because a font embedded as a subset carries a tag before its own
    // name.
    for (const QString& p : lu.polices()) roboto = roboto || p.contains(QStringLiteral("Roboto"));
    EXPECT_TRUE(roboto) << lu.polices().join(QLatin1Char(',')).toStdString();
}

TEST(RapportInventaire, FormatsDePage) {
    ConfigCave a5;
    a5.formatFacture = QStringLiteral("A5");
    StockInventaire b = inventaireCloture(), m = inventaire(13, "magasin", "cloture", 12);
    b.groupeId = 12;
    m.lignes = {ligne(9, 13, "Flag 65cl", 30, 28), ligne(8, 10, "Beaufort 65cl", 40, std::nullopt)};
    struct Cas {
        QByteArray pdf;
        double largeur, hauteur;
    } cas[] = {{_construireInventairePdf(b, a5), 595.28, 419.53},
               {_construireInventairePdfCombine(b, m, a5), 595.28, 419.53},
               {_construireInventairePdfCombine(b, m, ConfigCave()), 841.89, 595.28}};
    // A5 gives a landscape sheet for both reports. In A4 the combined report turns to landscape,
    // while the simple one stays upright, as the previous test checks.
    for (const Cas& c : cas) {
        testpdf::LecturePdf lu(c.pdf);
        EXPECT_NEAR(lu.taillePage().width(), c.largeur, 1);
        EXPECT_NEAR(lu.taillePage().height(), c.hauteur, 1);
    }
    const QString t = normalise(testpdf::LecturePdf(cas[2].pdf).texte(false));
    EXPECT_TRUE(t.contains(QStringLiteral("Rapport d'inventaire #12 — Boutique + Magasin")));
    EXPECT_FALSE(t.contains(QStringLiteral("Par :")));
    EXPECT_TRUE(t.contains(QStringLiteral("Articles : 2")));  // Beaufort and Flag have both sides
    // Counted over all the shop's lines, not just the two joined articles: Beaufort, the water and
    // Flag make 3, although the water has no warehouse line. On the warehouse side only Flag is
    // counted, which gives 1.
    EXPECT_TRUE(t.contains(QStringLiteral("Saisis Boutique : 3")));
    EXPECT_TRUE(t.contains(QStringLiteral("Saisis Magasin : 1")));
    EXPECT_FALSE(t.contains(QStringLiteral("FCFA")));
    EXPECT_FALSE(t.contains(QStringLiteral("Coca")));
}

TEST(RapportInventaire, LEnteteRevientSurChaquePage) {
    StockInventaire i = inventaireCloture();
    i.lignes.clear();
    for (int n = 0; n < 120; ++n)
        i.lignes << ligne(n + 1, n + 1,
                          QStringLiteral("Produit %1").arg(n, 3, 10, QLatin1Char('0')).toUtf8().constData(), 10, 9,
                          100);
    testpdf::LecturePdf lu(_construireInventairePdf(i, ConfigCave()));
    // At least three pages are needed so that one of them is neither the first nor the last. The
    // loop then reads each page separately, since a search over the whole text would be satisfied
    // by a single header.
    ASSERT_GE(lu.pages(), 3);
    for (int p = 1; p <= lu.pages(); ++p) {
        const QString page = lu.texte(false, p, p);
        EXPECT_TRUE(page.contains(QStringLiteral("Écart montant"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1/%2").arg(p).arg(lu.pages()))) << p;
    }
}

}  // namespace

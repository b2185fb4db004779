// Till stock verifications against the real server, with the server's clock pinned: the save and its
// product balance over a day of sales, returns, receptions and exchanges, the refusals in their order,
// cancellation and replacement, and the hand-off to register closings and back.

#include "services/caisse/correction_stock_service.h"

#include "comptes_fixture.h"
#include "services/commun/database_service.h"
#include "stock_fixture.h"

#include <QScopeGuard>

#include <barrier>
#include <thread>

using namespace stocktest;

namespace {

// A session built by hand from a user id, a role and one switch for the stock right, so a case can
// act as administrator, manager, author or stranger without signing in.
class Session final : public SessionUtilisateur {
public:
    Session(std::optional<qint64> id, QString role, bool droit = true)
        : id_(id), role_(std::move(role)), droit_(droit) {}
    std::optional<qint64> userId() const override { return id_; }
    QString role() const override { return role_; }
    QString login() const override { return QStringLiteral("u"); }
    QString userNomComplet() const override { return QStringLiteral("Awa Diop"); }
    // No register here: a verification takes its register from the data entered, never from the
    // session.
    std::optional<qint64> caisseId() const override { return std::nullopt; }
    QString caisseNom() const override { return {}; }
    bool hasAccess(int) const override { return true; }
    // Only code 1107 is granted, and only while droit_ is set. A service asking for another code
    // would be refused, which ties the cases to this exact right.
    bool hasSousAccess(int code) const override { return droit_ && code == 1107; }
    // Both answers derive from the role text, so they cannot contradict it: a manager passes the
    // second test but not this one.
    bool estAdmin() const override { return role_ == QLatin1String("admin") || role_ == QLatin1String("super_admin"); }
    bool estGerantOuAdmin() const override { return estAdmin() || role_ == QLatin1String("gerant"); }

private:
    std::optional<qint64> id_;
    QString role_;
    bool droit_;
};

// Text that does not fit the pattern gives an invalid date without any error, so the literals in
// the cases must have exactly this form.
QDateTime dt(const char* t) {
    return QDateTime::fromString(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
QDate jour(const char* t) { return QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyy-MM-dd")); }

// Leaving reel empty means "not counted", which differs from a count of zero: an uncounted line
// corrects nothing, while a zero takes the whole theoretical stock away.
CorrectionStockLigne ligne(qint64 produit, double theorique, std::optional<double> reel, qint64 prix,
                           const QString& nom = QStringLiteral("Produit")) {
    CorrectionStockLigne l;
    l.boisson_id = produit;
    l.nom_produit_cache = nom;
    l.stock_theorique = qte(theorique);
    if (reel) l.stock_reel = qte(*reel);
    l.prix_vente = fcfa(prix);
    return l;
}

// Sets up two registers, three users and a server clock stopped at noon on 6 March 2024. The rules
// on future dates and on the order of stops can then be tested to the second.
class CorrectionStockTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        // A failed assertion in the base SetUp only leaves that function, so both the skip and the
        // failure are tested before more rows are written.
        if (IsSkipped() || HasFatalFailure()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (1, 'Bar'), (2, 'Terrasse')");
        gerant = creerUtilisateur(QStringLiteral("Ali"), QStringLiteral("Koné"), QStringLiteral("gerant"));
        caissier = creerUtilisateur(QStringLiteral("Ama"), QStringLiteral("Mensah"));
        autre = creerUtilisateur(QStringLiteral("Yao"), QStringLiteral("Kouassi"));
        figerHorloge("2024-03-06 12:00:00");
    }
    void TearDown() override {
        // The pinned clock belongs to the connection and would outlive the test. DEFAULT lets
        // NOW() follow the real time again for whatever uses this connection next.
        db().query(QStringLiteral("SET timestamp = DEFAULT"));
        StockTest::TearDown();
    }
    // The server's NOW() on the service's connection.
    void figerHorloge(const QString& quand) {
        // UNIX_TIMESTAMP reads the text in the connection's own time zone, so NOW() gives the same
        // text back. Other connections keep the real clock.
        db().query(QStringLiteral("SET timestamp = UNIX_TIMESTAMP(:t)"), {{"t", quand}});
    }

    // Fills in what the cases rarely vary: the register's name matching its id, and the manager as
    // the outgoing person. The initial stocks stay unset unless a case adds them.
    SaisieCorrection saisie(qint64 caisse, const char* arret, const char* jourConcerne,
                            QList<CorrectionStockLigne> lignes) {
        SaisieCorrection s;
        s.caisseId = caisse;
        s.caisseTexte = caisse == 1 ? QStringLiteral("Bar") : QStringLiteral("Terrasse");
        s.dateArret = dt(arret);
        s.jourConcerne = jour(jourConcerne);
        s.lignes = std::move(lignes);
        s.sortantId = gerant;
        s.sortantTexte = QStringLiteral("Ali Koné");
        return s;
    }
    // Saves as administrator, so a refusal seen through this helper comes from the dates or the
    // counts and not from the right.
    ResultatCorrection enregistrer(const SaisieCorrection& s) { return verif(admin).enregistrerCorrection(s); }
    // Finds a pending verification by its closing point: created_at holds the stop typed in the
    // dialog, not the moment of the save. Ids cannot serve for this, since they change when a
    // closing is undone.
    qint64 idPendant(const char* arret) {
        return valeur(QStringLiteral("SELECT id FROM corrections_stock WHERE created_at = :d"),
                      {{"d", QString::fromLatin1(arret)}})
            .toLongLong();
    }
    // A column name cannot be bound as a parameter, so it is placed in the text, while product and
    // date are bound. The names come from literals in the cases.
    Quantite bilan(qint64 produit, const char* colonne, const char* arret) {
        return q(QStringLiteral("SELECT %1 FROM bilan_produits_correction WHERE boisson_id = :p AND created_at = :d")
                     .arg(QString::fromLatin1(colonne)),
                 {{"p", produit}, {"d", QString::fromLatin1(arret)}});
    }

    CorrectionStockLecture service{db()};
    // Builds a writing service for the given session on the fixture's connection, which is the one
    // with the pinned clock.
    CorrectionStockService verif(const SessionUtilisateur& s) { return CorrectionStockService(db(), s); }
    qint64 gerant = 0, caissier = 0, autre = 0;
    Session admin{1, QStringLiteral("admin")};
};

// ---------------------------------------------------------------- the records

TEST(CorrectionStockRecord, LectureAvecSesDefauts) {
    // A missing launch type reads as "double_caissier", and a column absent from the row leaves
    // its optional empty.
    const auto pendante = CorrectionStock::fromJson(DbLigne::depuis({{"id", "7"},
                                                                     {"type_lancement", std::nullopt},
                                                                     {"ecart_financier", "-1500.00"},
                                                                     {"jour_concerne", "2024-03-05"},
                                                                     {"created_at", "2024-03-05 20:15:00"}}));
    EXPECT_EQ(pendante.id, 7);
    EXPECT_EQ(pendante.type_lancement, QStringLiteral("double_caissier"));
    EXPECT_EQ(pendante.ecart_financier, fcfa(-1500));
    EXPECT_EQ(pendante.jour_concerne, QDate(2024, 3, 5));
    EXPECT_EQ(pendante.created_at, QDateTime(QDate(2024, 3, 5), QTime(20, 15)));
    EXPECT_FALSE(pendante.arret_id.has_value());

    // Unreadable values do not throw: the id becomes 0, the amount zero and the date invalid.
    // Callers have to test the date before using it.
    const auto illisible = CorrectionStock::fromJson(DbLigne::depuis(
        {{"id", "x"}, {"ecart_financier", std::nullopt}, {"created_at", "pas une date"}, {"arret_id", "4"}}));
    EXPECT_EQ(illisible.id, 0);
    EXPECT_TRUE(illisible.ecart_financier.estNul());
    EXPECT_FALSE(illisible.created_at.isValid());
    EXPECT_EQ(illisible.arret_id, 4);

    // An uncounted line has no difference at all; reading the missing count as zero would have
    // given a shortage of 12, worth 6000. The counted line below gives (10 - 12) x 500 = -1000.
    const auto nonComptee = CorrectionStockLigne::fromJson(DbLigne::depuis(
        {{"boisson_id", "3"}, {"stock_theorique", "12"}, {"stock_reel", std::nullopt}, {"prix_vente", "500"}}));
    EXPECT_FALSE(nonComptee.stock_reel.has_value());
    EXPECT_TRUE(nonComptee.ecart().estNulle());
    EXPECT_TRUE(nonComptee.valeurEcart().estNul());
    EXPECT_EQ(ligne(3, 12, 10, 500).valeurEcart(), fcfa(-1000));
}

// With a single person the label is that person's name, or a general wording when there is none.
// With two cashiers it shows the outgoing one, then the incoming one.
TEST(CorrectionStockRecord, LibelleDuLancement) {
    CorrectionStock c;
    c.type_lancement = QStringLiteral("admin_seul");
    EXPECT_EQ(c.libelle(), QStringLiteral("Admin/Gérant"));
    c.sortant_texte = QStringLiteral("Ali Koné");
    EXPECT_EQ(c.libelle(), QStringLiteral("Ali Koné"));
    c.type_lancement = QStringLiteral("double_caissier");
    c.entrant_texte = QStringLiteral("Ama Mensah");
    EXPECT_EQ(c.libelle(), QStringLiteral("Ali Koné → Ama Mensah"));
}

// The year is padded to four digits, and milliseconds are cut rather than rounded: 5.678 seconds
// stays 05.
TEST(CorrectionStockRecord, FormatsDesDates) {
    EXPECT_EQ(CorrectionStockService::_fmtDate(QDate(987, 3, 5)), QStringLiteral("0987-03-05"));
    EXPECT_EQ(CorrectionStockService::_fmtDt(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678))),
              QStringLiteral("2024-01-02 03:04:05"));
}

// ---------------------------------------------------------------- the save over a day of activity

TEST_F(CorrectionStockTest, UneJourneeDeVentesRetoursEtReceptions) {
    // Two saves frame one day of activity: the first, at 08:00, opens the balances and the second,
    // at 20:00, closes them. Rows are then placed inside, before and exactly at the end of the
    // period to show what each balance column takes in.
    const qint64 a =
        creerProduit({.nom = QStringLiteral("Flag"), .stock = QStringLiteral("20"), .pv = QStringLiteral("500")});
    const qint64 b = creerProduit({.nom = QStringLiteral("Coca"),
                                   .stock = QStringLiteral("10"),
                                   .casier = QStringLiteral("12"),
                                   .pv = QStringLiteral("1000")});
    const qint64 inactif = creerProduit({.nom = QStringLiteral("Ancien"), .stock = QStringLiteral("4"), .actif = 0});
    // The reserve of 2 differs on purpose from the 3 typed below: the second balance is expected
    // to open with this 2, not with the typed figure.
    sql("UPDATE tarifs SET stock_reserve = 2 WHERE id = :id", {{"id", a}});

    // The first verification opens the balances with the initial stocks typed in the dialog.
    SaisieCorrection premiere = saisie(1, "2024-03-05 08:00:00", "2024-03-04", {ligne(a, 20, 20, 500)});
    // 25 is not the current stock of 20, so the check can tell the typed figure from the stored
    // one. The other product is not in the map and opens at 0.
    premiere.stockInitial = QHash<qint64, Quantite>{{a, qte(25)}};
    premiere.stockConsigneInitial = QHash<qint64, Quantite>{{a, qte(3)}};
    ASSERT_TRUE(enregistrer(premiere).success);
    EXPECT_EQ(bilan(a, "stock_initial", "2024-03-05 08:00:00"), qte(25));
    EXPECT_EQ(bilan(b, "stock_initial", "2024-03-05 08:00:00"), qte(0));
    EXPECT_EQ(bilan(a, "stock_consigne_initial", "2024-03-05 08:00:00"), qte(3));
    EXPECT_EQ(compter("corrections_stock_lignes"), 0);  // counted equal: no line

    // The day: sales (a cancelled order still counts, a payment document does not), returns, a
    // reception in crates, a defective withdrawal, exchanges of both kinds; and rows outside the day.
    auto folio = [&](const char* type, const char* statut, const char* quand) {
        return qint64(sql("INSERT INTO folios (type_folio, statut, caisse_id, created_at) VALUES (:t, :s, 1, :d)",
                          {{"t", type}, {"s", statut}, {"d", quand}})
                          .dernierId);
    };
    auto vente = [&](qint64 f, qint64 p, const char* qteV, const char* montant) {
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, montant) VALUES (:f, :p, :q, :m)",
            {{"f", f}, {"p", p}, {"q", qteV}, {"m", montant}});
    };
    vente(folio("commande", "ferme", "2024-03-05 10:00:00"), a, "3", "1500");
    vente(folio("commande", "annule", "2024-03-05 11:00:00"), a, "1", "500");
    vente(folio("encaissement", "ferme", "2024-03-05 11:30:00"), a, "9", "4500");
    vente(folio("commande", "ferme", "2024-03-05 07:59:59"), a, "50", "25000");  // before the period
    vente(folio("commande", "ferme", "2024-03-05 20:00:00"), a, "60", "30000");  // the closing point: after
    // Only the valid return enters the balance; the cancelled one of 5 must leave the quantity at
    // 1.
    sql("INSERT INTO retour_produit (boisson_id, quantite, montant, created_at, statut) VALUES "
        "(:a, 1, 500, '2024-03-05 12:00:00', 'valide'), (:a, 5, 2500, '2024-03-05 12:10:00', 'annule')",
        {{"a", a}});
    // The reception was created on 1 March but delivered within the day, and it is the delivery
    // that places it in the period.
    const qint64 appro = qint64(sql("INSERT INTO approvisionnements (statut, date_livraison, created_at) VALUES "
                                    "('recu', '2024-03-05 09:00:00', '2024-03-01 09:00:00')")
                                    .dernierId);
    sql("INSERT INTO lignes_approvisionnement (appro_id, boisson_id, quantite, qte_recue) VALUES (:ap, :b, 2, 2)",
        {{"ap", appro}, {"b", b}});
    // Created within the day but still waiting: its 5 crates must not count.
    const qint64 attente = qint64(sql("INSERT INTO approvisionnements (statut, created_at) VALUES "
                                      "('en_attente', '2024-03-05 09:00:00')")
                                      .dernierId);
    sql("INSERT INTO lignes_approvisionnement (appro_id, boisson_id, quantite, qte_recue) VALUES (:ap, :b, 5, 5)",
        {{"ap", attente}, {"b", b}});
    sql("INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, created_at) VALUES "
        "(:b, 'defectueux', 1, '2024-03-05 13:00:00')",
        {{"b", b}});
    const qint64 ech =
        qint64(sql("INSERT INTO echanges_produits (created_at) VALUES ('2024-03-05 14:00:00')").dernierId);
    sql("INSERT INTO echanges_produits_lignes (echange_id, sens, boisson_id, quantite, montant) VALUES "
        "(:e, 'donne', :a, 2, 1000), (:e, 'recu', :b, 1, 1000)",
        {{"e", ech}, {"a", a}, {"b", b}});
    const qint64 echB =
        qint64(sql("INSERT INTO avoirs_boissons_echanges (created_at) VALUES ('2024-03-05 15:00:00')").dernierId);
    sql("INSERT INTO avoirs_boissons_echange_lignes (echange_id, sens, boisson_id, quantite, montant) VALUES "
        "(:e, 'donne', :a, 1, 500)",
        {{"e", echB}, {"a", a}});

    // Meanwhile the shop stock moved on: the correction is relative to what it is now.
    sql("UPDATE tarifs SET stock_actuel = 17 WHERE id = :a", {{"a", a}});
    // Four lines, four outcomes: a shortage of 2, an equal count, a surplus of 2 on an inactive
    // product, and an uncounted line that is ignored.
    const auto r =
        enregistrer(saisie(1, "2024-03-05 20:00:00", "2024-03-05",
                           {ligne(a, 20, 18, 500, QStringLiteral("Flag")), ligne(b, 10, 10, 1000),
                            ligne(inactif, 4, 6, 100, QStringLiteral("Ancien")), ligne(b, 10, std::nullopt, 1000)}));
    ASSERT_TRUE(r.success) << r.message.toStdString();
    const qint64 n = idPendant("2024-03-05 20:00:00");

    // The shortage is worth (18 - 20) x 500 = -1000 and the surplus (6 - 4) x 100 = 200, so the
    // total is -800.
    EXPECT_EQ(m("SELECT ecart_financier FROM corrections_stock WHERE id = :n", {{"n", n}}), fcfa(-1000 + 200));
    // Only differences are stored as lines: the short product and the inactive one.
    EXPECT_EQ(compter("corrections_stock_lignes", "correction_id = :n", {{"n", n}}), 2);
    EXPECT_EQ(m("SELECT valeur_ecart FROM corrections_stock_lignes WHERE boisson_id = :a", {{"a", a}}), fcfa(-1000));
    // The difference of -2 is applied to the present stock: 17 - 2 = 15. Writing the count of 18
    // would wipe out what moved after the dialog was opened.
    EXPECT_EQ(stock(a), qte(15));
    EXPECT_EQ(stock(inactif), qte(6));  // an inactive product is corrected, without balance row
    const DbResultat mvt =
        sql("SELECT quantite, stock_avant, stock_apres, motif, reference FROM mouvements_stock "
            "WHERE type_mouvement = 'correction_stock' AND boisson_id = :a",
            {{"a", a}});
    ASSERT_EQ(mvt.lignes.size(), 1);
    // The movement stores the size of the correction without a sign; its direction shows in the
    // stock before and after, and in the reason.
    EXPECT_EQ(mvt.lignes[0].quantite("quantite"), qte(2));
    EXPECT_EQ(mvt.lignes[0].quantite("stock_avant"), qte(17));
    EXPECT_EQ(mvt.lignes[0].quantite("stock_apres"), qte(15));
    EXPECT_EQ(mvt.lignes[0].texte("motif"), QStringLiteral("Correction du stock — manquant"));
    EXPECT_EQ(mvt.lignes[0].texte("reference"), QStringLiteral("COR-%1").arg(n));

    const char* fin = "2024-03-05 20:00:00";
    // One balance row for each active product, whether or not it had a line with a difference.
    EXPECT_EQ(compter("bilan_produits_correction", "created_at = :d", {{"d", fin}}), 2);
    EXPECT_EQ(bilan(a, "stock_initial", fin), qte(20));  // the previous balance's final stock
    EXPECT_EQ(bilan(a, "stock_consigne_initial", fin), qte(2));
    // 3 sold plus 1 from the cancelled order make 4, worth 1500 + 500 = 2000. The sale of 50 just
    // before 08:00, the one of 60 at 20:00 sharp and the payment document stay out, so the
    // period's end is not part of it.
    EXPECT_EQ(bilan(a, "qte_vendue", fin), qte(4));
    EXPECT_EQ(m("SELECT montant_vendu FROM bilan_produits_correction WHERE boisson_id = :a AND created_at = :d",
                {{"a", a}, {"d", fin}}),
              fcfa(2000));
    EXPECT_EQ(bilan(a, "qte_retour", fin), qte(1));
    // Lines marked "donne" count as entries, and both kinds of exchange add up: 2 + 1 = 3. The
    // "recu" line counts as an exit, which makes its amount negative below.
    EXPECT_EQ(bilan(a, "qte_echange_entree", fin), qte(3));
    EXPECT_EQ(bilan(b, "qte_echange_sortie", fin), qte(1));
    EXPECT_EQ(m("SELECT montant_echange FROM bilan_produits_correction WHERE boisson_id = :b AND created_at = :d",
                {{"b", b}, {"d", fin}}),
              fcfa(-1000));
    // Receptions are entered in crates and the balance is kept in units: 2 crates of 12 give 24.
    EXPECT_EQ(bilan(b, "qte_entree", fin), qte(24));
    EXPECT_EQ(bilan(b, "qte_defectueux", fin), qte(1));
    // A counted product closes on its count of 18, not on its shop stock of 15. The next balance
    // will open from this figure.
    EXPECT_EQ(bilan(a, "stock_final", fin), qte(18));  // counted
    EXPECT_EQ(bilan(b, "stock_final", fin), qte(10));  // its stock after the correction
    EXPECT_EQ(service.ecartFinancierEnAttente(1), fcfa(-800));
    // The 08:00 verification is still pending beside this one; with a zero difference it does not
    // change the sum above.
    EXPECT_EQ(service.getProvisoiresPourCaisse(1).size(), 2);
}

// ---------------------------------------------------------------- refusals, in their order

struct CasRefus {
    // One attempt made after a verification already saved at 20:00 on 5 March, with the exact
    // sentence expected.
    const char* nom;
    const char* arret;
    const char* jourConcerne;
    const char* message;  // empty: accepted
};

class RefusEnregistrement : public CorrectionStockTest, public ::testing::WithParamInterface<CasRefus> {};

// The first verification is on register 2 and the attempt on register 1, so the cases also show
// that the day and the closing point are compared across registers.
TEST_P(RefusEnregistrement, DansLOrdre) {
    const qint64 a = creerProduit({.stock = QStringLiteral("5")});
    // Brings the stock from 5 to 4. These rows are the state that each refusal must leave as it
    // is.
    ASSERT_TRUE(enregistrer(saisie(2, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 5, 4, 100)})).success);
    const qint64 mouvements = compter("mouvements_stock");

    const CasRefus& c = GetParam();
    const auto r = enregistrer(saisie(1, c.arret, c.jourConcerne, {ligne(a, 4, 3, 100)}));
    // An accepted case ends here, because the checks below hold only when nothing was written.
    if (QByteArray(c.message).isEmpty()) {
        EXPECT_TRUE(r.success) << r.message.toStdString();
        return;
    }
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    EXPECT_EQ(compter("corrections_stock"), 1);
    EXPECT_EQ(compter("mouvements_stock"), mouvements);
    EXPECT_EQ(stock(a), qte(4));
}

// When several rules are broken, the first one speaks. The first case is in the future and on a
// taken day, and hears about the future; the second is on a taken day and before the last stop,
// and hears about the day. A stop equal to the last one is refused and one second later passes; a
// stop equal to the present moment passes too.
INSTANTIATE_TEST_SUITE_P(
    Cas, RefusEnregistrement,
    ::testing::Values(
        CasRefus{"FuturAvantTout", "2024-03-06 12:00:01", "2024-03-05",
                 "La date d'arrêt ne peut pas être dans le futur."},
        CasRefus{"MemeJourAvantDateArret", "2024-03-05 19:00:00", "2024-03-05",
                 "Une vérification et correction du stock existe déjà pour le 2024-03-05 et attend d'être consommée "
                 "par un arrêt de caisse. Annulez-la depuis l'historique des corrections avant d'en refaire une pour "
                 "ce même jour, ou choisissez un autre jour concerné."},
        CasRefus{"MemeSecondeQueLeDernierBilan", "2024-03-05 20:00:00", "2024-03-06",
                 "La date d'arrêt doit être postérieure à la dernière vérification et correction du stock "
                 "(2024-03-05 20:00:00)."},
        CasRefus{"UneSecondeApres", "2024-03-05 20:00:01", "2024-03-06", ""},
        CasRefus{"MaintenantPile", "2024-03-06 12:00:00", "2024-03-06", ""}),
    [](const auto& info) { return std::string(info.param.nom); });

// A negative count is refused before anything is written, whatever screen sent it.
TEST_F(CorrectionStockTest, UnComptageNegatifEstRefuseSansRienEcrire) {
    // The check comes before the header, the movement and the stock, so all three stay untouched
    // after a count of -4.
    const qint64 a = creerProduit({.stock = QStringLiteral("5")});
    const qint64 mouvements = compter("mouvements_stock");
    const auto r = enregistrer(saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 5, -4, 100)}));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Quantité invalide pour \""))) << r.message.toStdString();
    EXPECT_EQ(compter("corrections_stock"), 0);
    EXPECT_EQ(compter("mouvements_stock"), mouvements);
    EXPECT_EQ(stock(a), qte(5));
    // Zero on the shelf is a count like any other.
    EXPECT_TRUE(enregistrer(saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 5, 0, 100)})).success);
    // The count of 0 took all 5 units away. The same stop and day were accepted because the
    // refused attempt had left nothing behind.
    EXPECT_EQ(stock(a), qte(0));
}

// Two posts save verifications at the same moment: the later one's balance starts from the earlier
// one's count and ends at the stock it left, never a stale read nor a deadlock.
TEST_F(CorrectionStockTest, DeuxPostesEnregistrentEnMemeTemps) {
    const qint64 a = creerProduit({.stock = "10"});
    // A second service gives the second thread its own connection; the two threads share the
    // database but never a connection. This one runs on the real clock, for which the 2024 stops
    // are past as well.
    DatabaseService autrePoste;
    autrePoste.init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(autrePoste.estConnecte());
    auto verifB = [&](const SessionUtilisateur& s) { return CorrectionStockService(autrePoste, s); };
    for (int tour = 0; tour < 10; ++tour) {
        // Each round starts from nothing: stops left by the previous one would make both saves
        // fail on the date rules.
        for (const char* t :
             {"bilan_produits_correction", "corrections_stock_lignes", "corrections_stock", "mouvements_stock"})
            sql(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        sql("UPDATE tarifs SET stock_actuel = 10 WHERE id = :id", {{"id", a}});
        // The earlier stop counts 9 of 10; the later one counts nothing.
        const SaisieCorrection premiere = saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 10, 9, 100)});
        // It concerns another day, so the pending-day rule cannot refuse it. Without lines, its
        // final stock comes from the shop stock and shows whether the other save was seen.
        const SaisieCorrection seconde = saisie(2, "2024-03-05 21:00:00", "2024-03-06", {});
        ResultatCorrection r1, r2;
        // Both threads wait here and leave together, to make the saves overlap. Which one wins is
        // left open, so the checks below cover both orders and the round is played ten times.
        std::barrier depart(2);
        std::thread x([&] {
            depart.arrive_and_wait();
            r1 = verif(admin).enregistrerCorrection(premiere);
        });
        std::thread y([&] {
            depart.arrive_and_wait();
            r2 = verifB(admin).enregistrerCorrection(seconde);
        });
        // Each result is written by one thread and read only after both joins, so no lock is
        // needed around them.
        x.join();
        y.join();
        // The later stop succeeds in either order: its date follows the other one and its day is
        // free.
        ASSERT_TRUE(r2.success) << "tour " << tour << ": " << r2.message.toStdString();
        // 9 when the earlier stop got in, 10 when it was refused, since only that one counts a
        // missing unit.
        EXPECT_EQ(stock(a), qte(r1.success ? 9 : 10)) << "tour " << tour;
        if (r1.success) {
            // The earlier one went first: the later balance follows it exactly.
            EXPECT_EQ(bilan(a, "stock_final", "2024-03-05 20:00:00"), qte(9)) << "tour " << tour;
            EXPECT_EQ(bilan(a, "stock_initial", "2024-03-05 21:00:00"), qte(9)) << "tour " << tour;
            EXPECT_EQ(bilan(a, "stock_final", "2024-03-05 21:00:00"), qte(9)) << "tour " << tour;
        } else {
            // The later one went first: the earlier stop is refused, nothing of it stays.
            EXPECT_TRUE(r1.message.startsWith(QStringLiteral("La date d'arrêt doit être postérieure")))
                << "tour " << tour;
            EXPECT_EQ(bilan(a, "stock_final", "2024-03-05 21:00:00"), qte(10)) << "tour " << tour;
            EXPECT_EQ(compter("corrections_stock"), 1) << "tour " << tour;
        }
    }
}

// A day is taken only while its verification is pending: the closing that consumes it frees the
// day for other registers as well.
TEST_F(CorrectionStockTest, LeJourRedevientLibreApresLArret) {
    const qint64 a = creerProduit({.stock = QStringLiteral("5")});
    ASSERT_TRUE(enregistrer(saisie(2, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 5, 4, 100)})).success);
    EXPECT_FALSE(enregistrer(saisie(1, "2024-03-05 21:00:00", "2024-03-05", {})).success);
    // The consumption runs on the executor of the surrounding transaction, as a register closing
    // does. The arguments are register 2 and closing 9.
    db().transaction([&](SqlExecuteur& c) { CorrectionStockService::consommerPourArret(c, 2, 9); });
    const auto r = enregistrer(saisie(1, "2024-03-05 21:00:00", "2024-03-05", {}));
    EXPECT_TRUE(r.success) << r.message.toStdString();
    // Every line equal: the header with 0 and a full balance all the same.
    EXPECT_EQ(m("SELECT ecart_financier FROM corrections_stock WHERE caisse_id = 1"), fcfa(0));
    EXPECT_EQ(compter("bilan_produits_correction", "created_at = '2024-03-05 21:00:00'"), 1);
}

TEST_F(CorrectionStockTest, SansLeDroitRienNEstEcrit) {
    const qint64 a = creerProduit({.stock = QStringLiteral("5")});
    // The session has a real user and the cashier role; only the right is withheld, so the refusal
    // can come from nothing else.
    const Session sansDroit{caissier, QStringLiteral("caissier"), false};
    // A missing right is thrown, unlike the refusals on dates or counts, which come back as a
    // result with a message. Callers have to handle both.
    try {
        verif(sansDroit).enregistrerCorrection(saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 5, 4, 100)}));
        ADD_FAILURE() << "enregistrée sans le droit";
    } catch (const DroitRefuseException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Vous n'avez pas le droit de vérifier le stock."));
    }
    EXPECT_EQ(stock(a), qte(5));
    EXPECT_EQ(compter("corrections_stock"), 0);
}

TEST_F(CorrectionStockTest, UneErreurDuServeurEstAnnonceeEtAnnulee) {
    const qint64 a = creerProduit({.stock = QStringLiteral("5")});
    // The balance reads the returns from this table, so the save fails on a server error. The
    // caller gets a plain message instead of an exception, and header, movement and stock are all
    // undone.
    sql("RENAME TABLE retour_produit TO retour_produit_de_cote");
    // The rename is not undone by a rollback, so the guard restores the table for the cases that
    // follow.
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE retour_produit_de_cote TO retour_produit"); });
    const auto r = enregistrer(saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 5, 4, 100)}));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, QStringLiteral("Erreur lors de l'enregistrement."));
    EXPECT_EQ(stock(a), qte(5));
    EXPECT_EQ(compter("corrections_stock"), 0);
    EXPECT_EQ(compter("mouvements_stock"), 0);
}

// ---------------------------------------------------------------- cancellation

TEST_F(CorrectionStockTest, SeuleLaDerniereToutesCaissesSAnnule) {
    const qint64 a = creerProduit({.stock = QStringLiteral("10")});
    const qint64 b = creerProduit({.nom = QStringLiteral("Coca"), .stock = QStringLiteral("10")});
    ASSERT_TRUE(enregistrer(saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 10, 8, 100)})).success);
    ASSERT_TRUE(enregistrer(saisie(2, "2024-03-05 21:00:00", "2024-03-06", {ligne(b, 10, 13, 100)})).success);
    const qint64 v1 = idPendant("2024-03-05 20:00:00"), v2 = idPendant("2024-03-05 21:00:00");

    // This is the latest verification of register 1, but register 2 saved a later one, and that is
    // enough for a refusal.
    const auto refus = verif(admin).annulerCorrection(v1);
    EXPECT_FALSE(refus.success);
    EXPECT_EQ(refus.message, QStringLiteral("Seule la dernière vérification et correction du stock (toutes caisses "
                                            "confondues) peut être annulée."));
    EXPECT_EQ(stock(a), qte(8));

    ASSERT_TRUE(verif(admin).annulerCorrection(v2).success);
    EXPECT_EQ(stock(b), qte(10));  // a surplus of 3 is taken off
    // The cancellation adds an opposite movement with its own reference: from 13 back to 10,
    // quantity 3. The original movement is kept, so the stock history still explains every step.
    const DbResultat inverse =
        sql("SELECT quantite, stock_avant, stock_apres, motif FROM mouvements_stock "
            "WHERE reference = :r",
            {{"r", QStringLiteral("COR-%1-ANNUL").arg(v2)}});
    ASSERT_EQ(inverse.lignes.size(), 1);
    EXPECT_EQ(inverse.lignes[0].quantite("quantite"), qte(3));
    EXPECT_EQ(inverse.lignes[0].quantite("stock_apres"), qte(10));
    EXPECT_EQ(inverse.lignes[0].texte("motif"), QStringLiteral("Annulation correction du stock"));
    EXPECT_EQ(compter("bilan_produits_correction", "created_at = '2024-03-05 21:00:00'"), 0);
    EXPECT_EQ(compter("mouvements_stock", "reference = :r", {{"r", QStringLiteral("COR-%1").arg(v2)}}), 1);

    // With the later one gone, this verification has become the last and can now be cancelled.
    ASSERT_TRUE(verif(admin).annulerCorrection(v1).success);
    EXPECT_EQ(stock(a), qte(10));  // a shortage of 2 is given back
    EXPECT_EQ(compter("corrections_stock"), 0);
    EXPECT_EQ(compter("bilan_produits_correction"), 0);
    EXPECT_TRUE(verif(admin).annulerCorrection(v1).success);  // nothing pending: nothing changes
}

// The role and identity of the person cancelling. When createur is true it is the very user who
// saved the verification.
struct CasDroitAnnulation {
    const char* nom;
    const char* role;
    bool createur;
    bool accepte;
};

class DroitAnnulation : public CorrectionStockTest, public ::testing::WithParamInterface<CasDroitAnnulation> {};

// An administrator, a manager or the author may cancel. Another cashier may not, even with the
// stock right.
TEST_P(DroitAnnulation, AdministrateurGerantOuCreateur) {
    const qint64 a = creerProduit({.stock = QStringLiteral("10")});
    const Session createur{caissier, QStringLiteral("caissier")};
    ASSERT_TRUE(verif(createur)
                    .enregistrerCorrection(saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 10, 8, 100)}))
                    .success);
    const CasDroitAnnulation& c = GetParam();
    // The stock right is left at its default, granted, so a refusal comes from who the person is
    // and not from a missing right.
    const Session qui{c.createur ? caissier : autre, QString::fromLatin1(c.role)};
    const qint64 id = idPendant("2024-03-05 20:00:00");
    const auto r = verif(qui).annulerCorrection(id);
    EXPECT_EQ(r.success, c.accepte) << r.message.toStdString();
    EXPECT_EQ(stock(a), c.accepte ? qte(10) : qte(8));
    SaisieCorrection remplacement = saisie(1, "2024-03-05 20:30:00", "2024-03-05", {ligne(a, 10, 9, 100)});
    // Replacing follows the same rule as cancelling. It is tried only after a refusal, because an
    // accepted cancellation has already removed the verification to replace.
    if (!c.accepte) {
        EXPECT_EQ(verif(qui).modifierCorrection(id, remplacement).message,
                  QStringLiteral("Seuls un administrateur, un gérant ou l'auteur de cette vérification peuvent "
                                 "l'annuler ou la modifier."));
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, DroitAnnulation,
                         ::testing::Values(CasDroitAnnulation{"Administrateur", "admin", false, true},
                                           CasDroitAnnulation{"Gerant", "gerant", false, true},
                                           CasDroitAnnulation{"Createur", "caissier", true, true},
                                           CasDroitAnnulation{"AutreCaissier", "caissier", false, false}),
                         [](const auto& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- replacement

TEST_F(CorrectionStockTest, UneModificationRefuseeGardeLAncienne) {
    // The replacement falls after the pinned noon of 6 March and is refused. Cancelling the old
    // one and saving the new one stand or fall together, so the stock must stay at 8 and not
    // return to 10.
    const qint64 a = creerProduit({.stock = QStringLiteral("10")});
    ASSERT_TRUE(enregistrer(saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 10, 8, 100)})).success);
    const qint64 ancien = idPendant("2024-03-05 20:00:00");
    const auto r =
        verif(admin).modifierCorrection(ancien, saisie(1, "2024-03-07 08:00:00", "2024-03-05", {ligne(a, 10, 7, 100)}));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, QStringLiteral("La date d'arrêt ne peut pas être dans le futur."));
    EXPECT_EQ(idPendant("2024-03-05 20:00:00"), ancien);
    EXPECT_EQ(stock(a), qte(8));
    EXPECT_EQ(compter("bilan_produits_correction"), 1);
    // Only the movement of the first save: no trace of a reversal may remain from the refused
    // attempt.
    EXPECT_EQ(compter("mouvements_stock"), 1);
}

// Initial stocks are typed only for the first verification. When that one is replaced there is no
// earlier balance to take them from, so they have to be carried over from the row being removed.
TEST_F(CorrectionStockTest, ModifierLaSeuleVerificationGardeSesStocksInitiaux) {
    const qint64 a = creerProduit({.stock = QStringLiteral("10")});
    SaisieCorrection premiere = saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 10, 8, 100)});
    premiere.stockInitial = QHash<qint64, Quantite>{{a, qte(12)}};
    premiere.stockConsigneInitial = QHash<qint64, Quantite>{{a, qte(1)}};
    ASSERT_TRUE(enregistrer(premiere).success);

    // The dialog shows the stock as it stood before the replaced verification: 10 again.
    const auto r = verif(admin).modifierCorrection(
        idPendant("2024-03-05 20:00:00"), saisie(1, "2024-03-05 20:30:00", "2024-03-05", {ligne(a, 10, 9, 100)}));
    ASSERT_TRUE(r.success) << r.message.toStdString();
    // The cancellation gives back 2, from 8 to 10, and the new count then takes 1 away: 10 + (9 -
    // 10) = 9.
    EXPECT_EQ(stock(a), qte(9));
    EXPECT_EQ(compter("corrections_stock"), 1);
    // The replacement passed no initial stocks, so 12 and the 1 below can only come from the
    // verification it replaces.
    EXPECT_EQ(bilan(a, "stock_initial", "2024-03-05 20:30:00"), qte(12));
    EXPECT_EQ(bilan(a, "stock_consigne_initial", "2024-03-05 20:30:00"), qte(1));
    EXPECT_EQ(compter("bilan_produits_correction"), 1);
}

// ---------------------------------------------------------------- hand-off to closings

TEST_F(CorrectionStockTest, ConsommeeParUnArretPuisRestauree) {
    const qint64 a = creerProduit({.stock = QStringLiteral("10"), .pv = QStringLiteral("500")});
    const qint64 b =
        creerProduit({.nom = QStringLiteral("Coca"), .stock = QStringLiteral("10"), .pv = QStringLiteral("500")});
    // The three stops all fall on 5 March in rising order, as the date rule asks, but concern
    // three different days so that they can be pending together.
    ASSERT_TRUE(enregistrer(saisie(1, "2024-03-05 18:00:00", "2024-03-04", {ligne(a, 10, 7, 500)})).success);
    ASSERT_TRUE(enregistrer(saisie(2, "2024-03-05 19:00:00", "2024-03-03", {ligne(b, 10, 11, 500)})).success);
    ASSERT_TRUE(enregistrer(saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 7, 8, 500)})).success);
    // Kept to show later that this id does not survive a closing and its undoing.
    const qint64 premierId = idPendant("2024-03-05 18:00:00");
    // Inserted directly because a save writes a figure in this column. A NULL difference has to
    // count as zero in the sums, and its header has to move with the others.
    sql("INSERT INTO corrections_stock (caisse_id, jour_concerne, ecart_financier, created_at) VALUES "
        "(1, '2024-03-01', NULL, '2024-03-01 10:00:00')");
    // Register 1 has (7 - 10) x 500 = -1500 and (8 - 7) x 500 = 500, plus the NULL one: -1000. The
    // surplus on register 2 is left out.
    EXPECT_EQ(service.ecartFinancierEnAttente(1), fcfa(-1000));

    // The closing's transaction hands its own connection: the shared service is not reentrant.
    const Montant total =
        db().transaction([&](SqlExecuteur& c) { return CorrectionStockService::consommerPourArret(c, 1, 42); });
    EXPECT_EQ(total, fcfa(-1000));
    EXPECT_EQ(compter("corrections_stock", "caisse_id = 1"), 0);
    // Three headers move to the history, the two saved ones and the inserted one, but only two
    // lines, since the inserted header has none.
    EXPECT_EQ(compter("corrections_stock_historique", "arret_id = 42"), 3);
    EXPECT_EQ(compter("corrections_stock_historique_lignes"), 2);
    EXPECT_EQ(compter("corrections_stock", "caisse_id = 2"), 1);  // the other till is untouched
    EXPECT_EQ(compter("corrections_stock_lignes"), 1);
    EXPECT_EQ(stock(a), qte(8));  // the corrections stay applied
    // Nothing is pending any more, so a second closing receives zero: the same difference is never
    // charged twice.
    EXPECT_EQ(db().transaction([&](SqlExecuteur& c) { return CorrectionStockService::consommerPourArret(c, 1, 43); }),
              fcfa(0));

    // The history is filtered by closing point, not by day concerned: one of the two concerns 4
    // March but was stopped on the 5th. The header of 1 March falls outside.
    const auto consommee = service.getHistoriqueComplet(1, QDate(2024, 3, 5), QDate(2024, 3, 5));
    ASSERT_EQ(consommee.size(), 2);
    EXPECT_EQ(consommee[0].arret_id, 42);
    // The second argument asks for the lines of a consumed verification, which now lie in the
    // history table.
    EXPECT_EQ(service.getLignes(consommee[0].id, true).size(), 1);

    // Undoing closing 42 brings its headers and lines back to the pending tables, where they
    // receive new ids.
    CorrectionStockService::restaurerPourArretAnnule(db(), 42);
    EXPECT_EQ(compter("corrections_stock_historique"), 0);
    EXPECT_EQ(compter("corrections_stock", "caisse_id = 1"), 3);
    EXPECT_EQ(service.ecartFinancierEnAttente(1), fcfa(-1000));
    const qint64 restaure = idPendant("2024-03-05 20:00:00");
    EXPECT_EQ(service.getLignes(restaure).size(), 1);
    EXPECT_NE(idPendant("2024-03-05 18:00:00"), premierId);
    // Its balance rows still carry the id it had when first saved.
    EXPECT_EQ(compter("bilan_produits_correction", "correction_id = :id", {{"id", premierId}}), 2);

    // The restored latest can be cancelled: its balance goes by its closing point, not by its id.
    ASSERT_TRUE(verif(admin).annulerCorrection(restaure).success);
    // The cancelled verification had added 1, so the stock goes from 8 back to 7.
    EXPECT_EQ(stock(a), qte(7));
    EXPECT_EQ(compter("bilan_produits_correction", "created_at = '2024-03-05 20:00:00'"), 0);
    // Three stops of two products made 6 rows; only the 2 of the cancelled stop are gone.
    EXPECT_EQ(compter("bilan_produits_correction"), 4);
}

// Two verifications concern the same day, which is possible because the first was consumed before
// the second was saved. Cancelling the second must find its balance by closing point: going by the
// day would also remove that of the first.
TEST_F(CorrectionStockTest, AnnulerNeRetirePasLeBilanDUneVerificationConsommeeDuMemeJour) {
    const qint64 a = creerProduit({.stock = QStringLiteral("10")});
    ASSERT_TRUE(enregistrer(saisie(1, "2024-03-05 18:00:00", "2024-03-05", {ligne(a, 10, 9, 100)})).success);
    db().transaction([&](SqlExecuteur& c) { CorrectionStockService::consommerPourArret(c, 1, 5); });
    ASSERT_TRUE(enregistrer(saisie(1, "2024-03-05 20:00:00", "2024-03-05", {ligne(a, 9, 8, 100)})).success);
    ASSERT_TRUE(verif(admin).annulerCorrection(idPendant("2024-03-05 20:00:00")).success);
    EXPECT_EQ(compter("bilan_produits_correction", "created_at = '2024-03-05 18:00:00'"), 1);
    EXPECT_EQ(compter("bilan_produits_correction"), 1);
}

TEST_F(CorrectionStockTest, UnEchecEnCoursDeRouteNeLaisseRienAMoitieDeplace) {
    const qint64 a = creerProduit({.stock = QStringLiteral("10")});
    ASSERT_TRUE(enregistrer(saisie(1, "2024-03-05 18:00:00", "2024-03-05", {ligne(a, 10, 9, 100)})).success);
    // The history headers can still be written but their lines cannot, so the move breaks halfway.
    sql("RENAME TABLE corrections_stock_historique_lignes TO cshl_de_cote");
    const auto remettre =
        qScopeGuard([this] { sql("RENAME TABLE cshl_de_cote TO corrections_stock_historique_lignes"); });
    // Called without a surrounding transaction, so the function itself has to undo the headers
    // already copied. The error is thrown on, which keeps a closing from going ahead with a wrong
    // total.
    EXPECT_THROW(CorrectionStockService::consommerPourArret(db(), 1, 5), DbErreur);
    EXPECT_EQ(compter("corrections_stock"), 1);
    EXPECT_EQ(compter("corrections_stock_lignes"), 1);
    EXPECT_EQ(compter("corrections_stock_historique"), 0);
}

// ---------------------------------------------------------------- reads

TEST_F(CorrectionStockTest, LecturesDesDatesEtDeLHistorique) {
    // Before any verification there is no last date, and the optional stays empty rather than
    // holding an invalid date.
    EXPECT_TRUE(service.estPremiereVerification());
    EXPECT_EQ(service.derniereDateArret(), std::nullopt);
    // The stops are placed on the edges of 5 March: its first second, its last second and the
    // first second of the next day.
    ASSERT_TRUE(enregistrer(saisie(1, "2024-03-05 00:00:00", "2024-03-04", {})).success);
    creerProduit({});
    ASSERT_TRUE(enregistrer(saisie(2, "2024-03-05 23:59:59", "2024-03-05", {})).success);
    ASSERT_TRUE(enregistrer(saisie(1, "2024-03-06 00:00:00", "2024-03-06", {})).success);
    EXPECT_FALSE(service.estPremiereVerification());
    EXPECT_EQ(service.derniereDateArret(), dt("2024-03-06 00:00:00"));
    // When the latest verification is being replaced, its own date no longer limits the new stop;
    // the one before it does.
    EXPECT_EQ(service.derniereDateArretAvantModification(), dt("2024-03-05 23:59:59"));

    const auto jour5 = service.getHistoriqueComplet(std::nullopt, QDate(2024, 3, 5), QDate(2024, 3, 5));
    // Both ends of the day are included and midnight of the 6th is not. Without a register the two
    // tills appear together, the newest first.
    ASSERT_EQ(jour5.size(), 2);
    EXPECT_EQ(jour5[0].created_at, dt("2024-03-05 23:59:59"));
    EXPECT_EQ(service.getHistoriqueComplet(2, QDate(2024, 3, 5), QDate(2024, 3, 5)).size(), 1);
    // A range whose end comes before its start gives an empty list, not an error.
    EXPECT_TRUE(service.getHistoriqueComplet(std::nullopt, QDate(2024, 3, 7), QDate(2024, 3, 1)).isEmpty());
}

// Two products give two balance rows with one and the same stop. Counting rows instead of distinct
// dates would take the second row for an earlier verification.
TEST_F(CorrectionStockTest, UnSeulBilanDistinctNeDonnePasDeDateAvantModification) {
    creerProduit({});
    creerProduit({.nom = QStringLiteral("Coca")});
    ASSERT_TRUE(enregistrer(saisie(1, "2024-03-05 20:00:00", "2024-03-05", {})).success);
    EXPECT_EQ(compter("bilan_produits_correction"), 2);
    EXPECT_EQ(service.derniereDateArretAvantModification(), std::nullopt);
}

// ---------------------------------------------------------------- the hand-over passwords

class MotDePasseCompte : public comptes_test::ComptesTest {};

// Checking a password at a hand-over counts failures and locks the account, so the dialog cannot
// be used to try passwords without limit.
TEST_F(MotDePasseCompte, LesEchecsComptentEtVerrouillent) {
    const qint64 id = creerCompte({.login = QStringLiteral("ama")});
    AuthService auth(db());
    EXPECT_TRUE(auth.verifierMotDePasseCompte(id, QStringLiteral("secret-42")).success);
    // The first four wrong answers give the same neutral message and no lock; the fifth is the one
    // that locks.
    for (int i = 0; i < 4; ++i) {
        const ResultatAuth r = auth.verifierMotDePasseCompte(id, QStringLiteral("faux"));
        EXPECT_EQ(r.message, QStringLiteral("Identifiants incorrects"));
        EXPECT_FALSE(r.compteVerrouille);
    }
    const ResultatAuth cinquieme = auth.verifierMotDePasseCompte(id, QStringLiteral("faux"));
    EXPECT_EQ(cinquieme.message, QStringLiteral("Trop de tentatives échouées — compte verrouillé 15 min."));
    // The lock is told by the answer itself: the hand-over dialog never reads it from the text.
    EXPECT_TRUE(cinquieme.compteVerrouille);
    // While the lock holds, even the right password is refused.
    const auto verrouille = auth.verifierMotDePasseCompte(id, QStringLiteral("secret-42"));
    EXPECT_FALSE(verrouille.success);
    EXPECT_TRUE(verrouille.message.startsWith(QStringLiteral("Compte temporairement verrouillé")));
    EXPECT_TRUE(verrouille.compteVerrouille);
    // An account id that does not exist is an ordinary failure, without an exception.
    EXPECT_FALSE(auth.verifierMotDePasseCompte(id + 100, QStringLiteral("secret-42")).success);
}

}  // namespace

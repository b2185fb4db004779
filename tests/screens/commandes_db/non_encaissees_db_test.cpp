// The open orders list against the database: every pending sale whatever its origin and register,
// oldest first; the header, the filters and their reset as a cashier uses them; the detail's lines.

#include "core/widgets/dialogue_superpose.h"
#include "fixture_commandes.h"
#include "screens/commandes/commandes_non_encaissees_screen.h"
#include "screens/shared/widgets/champ_date.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace commandesecran {
namespace {

// Formatted amounts hold a narrow no-break space (U+202F) between thousands. It becomes a plain
// space here, so that a label can be compared with a typed literal such as "8 000". Only the copy
// is changed, not the label.
QString plat(QString t) { return t.replace(QChar(0x202F), u' '); }

// Sales are inserted straight into the tables rather than through a service, so that a test can
// pick the state, the exact second and the missing names of its rows.
class NonEncaisseesDb : public CommandesDb {
protected:
    // A sale row as each road leaves it; its one line of Castel at the sale's amount.
    qint64 folio(const char* statut, const char* quand, int64_t montant, std::optional<qint64> serveurId,
                 const char* serveurNom, std::optional<qint64> creePar, const char* agent, const char* client,
                 std::optional<qint64> cible = std::nullopt, const char* origine = "caissier") {
        // An empty name is stored as NULL, which is how a test gets a row without a cached name.
        // The check reads the first character (*agent), so these arguments must be "" and never a
        // null pointer. An absent optional also leaves its column NULL.
        const qint64 id = qint64(
            sql("INSERT INTO folios (type_folio, statut, created_at, montant_total, serveur_id, serveur_nom_cache, "
                "cree_par, agent_nom_cache, client_nom_cache, caisse_cible_id, origine_commande) VALUES "
                "('commande', :statut, :quand, :m, :sid, :snom, :cp, :agent, :client, :cible, :origine)",
                {{"statut", statut},
                 {"quand", quand},
                 {"m", Montant::unites(montant)},
                 {"sid", serveurId ? SqlValeur(*serveurId) : SqlValeur()},
                 {"snom", *serveurNom ? SqlValeur(QString::fromUtf8(serveurNom)) : SqlValeur()},
                 {"cp", creePar ? SqlValeur(*creePar) : SqlValeur()},
                 {"agent", *agent ? SqlValeur(QString::fromUtf8(agent)) : SqlValeur()},
                 {"client", *client ? SqlValeur(QString::fromUtf8(client)) : SqlValeur()},
                 {"cible", cible ? SqlValeur(*cible) : SqlValeur()},
                 {"origine", origine}})
                .dernierId);
        // One unit at the full amount, so the line adds up to the sale: 1500 gives 1 × 1500. It
        // refers to castel, so SetUp must have created that product first.
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, quantite, qte_livree, prix_unitaire, montant) "
            "VALUES (:f, :p, 1, 1, :m, :m)",
            {{"f", id}, {"p", castel}, {"m", Montant::unites(montant)}});
        return id;
    }

    void SetUp() override {
        CommandesDb::SetUp();
        // A skip in the base SetUp only leaves that function; without this check the insert below
        // would still run.
        if (IsSkipped()) return;
        castel = produit(QStringLiteral("Castel 65cl"), 1000, 50);
        // The viewer is neither the creator nor the waiter of any sale in these tests, so what is
        // listed cannot depend on the orders being his own.
        admin.connecterComme(QStringLiteral("admin"));
        admin.id = 1;
    }

    // The window made by ouvrir owns the screen. The result is null when the first read does not
    // end in time, hence the ASSERT_TRUE after each call.
    CommandesNonEncaisseesScreen* ouvrirEcran(QSize taille = {1200, 700}) {
        auto* e = new CommandesNonEncaisseesScreen(&db(), &admin, *sv.horloge);
        return ouvrir(e, taille, [e] { return e->chargementsTermines() > 0; });
    }
    // Read after filtering and in the screen's own order, so comparing with a list checks the
    // order as well as the content.
    static QList<qint64> ids(const CommandesNonEncaisseesScreen* e) {
        QList<qint64> r;
        for (const VenteAEncaisser& v : e->_commandesFiltrees()) r << v.id;
        return r;
    }
    static QStringList entrees(QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
        return r;
    }

    qint64 castel = 0;
    FauxSession admin;
};

TEST_F(NonEncaisseesDb, ToutesLesVentesEnAttenteEtLeursFiltres) {
    // A waiter's order (names taken from the accounts when the row has none), a sale put on hold at
    // the bar's register, one without waiter; a cashed and a cancelled sale are not listed.
    const qint64 serveurMoussa =
        folio("en_attente", "2026-03-09 08:15:00", 1500, kServeur, "", kServeur, "", "", {}, "serveur");
    // This sale and the next are one second apart, on either side of midnight, to test the end of
    // a one-day period.
    const qint64 bar =
        folio("en_attente", "2026-03-09 23:59:59", 2500, 9, "Zoé Bamba", kCaissier, "Kofi Traoré", "Maquis Soleil", 2);
    const qint64 sansServeur =
        folio("en_attente", "2026-03-10 00:00:00", 4000, std::nullopt, "", kCaissier, "Kofi Traoré", "");
    // If these two were listed, the title would count 5 and the total would be 9 700.
    folio("ferme", "2026-03-09 10:00:00", 900, kServeur, "", kServeur, "", "");
    folio("annule", "2026-03-09 11:00:00", 800, kServeur, "", kServeur, "", "");

    CommandesNonEncaisseesScreen* e = ouvrirEcran();
    ASSERT_TRUE(e);
    EXPECT_EQ(ids(e), (QList<qint64>{serveurMoussa, bar, sansServeur}));
    EXPECT_EQ(e->etatListe(), QStringLiteral("table"));
    EXPECT_EQ(e->titre()->text(), QStringLiteral("Commandes non encaissées (3)"));
    // 1500 + 2500 + 4000.
    EXPECT_EQ(plat(e->total()->text()), QStringLiteral("Total : 8 000"));
    EXPECT_FALSE(e->boutonReinitialiser()->isVisible());
    // The waiter's order, the oldest. Its name columns are NULL, so the client falls back to a
    // fixed text and the waiter to the `nom` of account 7, without the first name.
    const VenteAEncaisser premiere = e->_commandesFiltrees().first();
    EXPECT_EQ(premiere.clientNom, QStringLiteral("Client de passage"));
    EXPECT_EQ(premiere.serveurNom, QStringLiteral("Koné"));  // the account's name
    // The sale without a waiter adds no entry to the list.
    EXPECT_EQ(entrees(e->choixServeur()),
              (QStringList{QStringLiteral("Tous — Serveur"), QStringLiteral("Koné"), QStringLiteral("Zoé Bamba")}));
    // Kofi Traoré made two of the sales but appears once; Koné comes from the account that created
    // the first one, whose agent name is NULL.
    EXPECT_EQ(entrees(e->choixVendeur()),
              (QStringList{QStringLiteral("Tous — Vendeur"), QStringLiteral("Kofi Traoré"), QStringLiteral("Koné")}));
    EXPECT_EQ(e->choixServeur()->currentIndex(), -1);  // the label shows

    // The period of one day, through 23:59:59.
    e->definirDu(QDate(2026, 3, 9));
    // The end date includes its whole day: 23:59:59 on the 9th passes, 00:00:00 on the 10th does
    // not. The filters act on the rows already loaded, so the checks follow without waiting for a
    // read.
    e->definirAu(QDate(2026, 3, 9));
    EXPECT_EQ(ids(e), (QList<qint64>{serveurMoussa, bar}));
    EXPECT_EQ(e->puceDu()->bouton()->text(), QStringLiteral("09/03/2026"));
    EXPECT_TRUE(e->puceDu()->croix()->isVisible());
    EXPECT_EQ(e->titre()->text(), QStringLiteral("Commandes non encaissées (2)"));
    EXPECT_EQ(plat(e->total()->text()), QStringLiteral("Total : 4 000"));
    EXPECT_TRUE(e->boutonReinitialiser()->isVisible());
    // A start after the end lets nothing pass; the total is not shown.
    e->definirDu(QDate(2026, 3, 10));
    EXPECT_TRUE(ids(e).isEmpty());
    EXPECT_EQ(e->etatListe(), QStringLiteral("vide"));
    // Three sales are still loaded, so the text points at the filters; with nothing loaded it is
    // another one (see SansVenteEnAttente).
    EXPECT_EQ(e->texteVide(), QStringLiteral("Aucune commande ne correspond aux filtres"));
    EXPECT_FALSE(e->total()->isVisible());
    // The cross clears that date only.
    e->puceDu()->croix()->click();
    EXPECT_FALSE(e->puceDu()->date().isValid());
    EXPECT_EQ(e->puceDu()->bouton()->text(), QStringLiteral("Du"));
    // The end date of the 9th still holds, so the sale of the 10th stays out.
    EXPECT_EQ(ids(e), (QList<qint64>{serveurMoussa, bar}));

    // A waiter chosen in the list, then a search typed.
    e->choixServeur()->setCurrentIndex(2);
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the test
    // sends it by hand. Entry 2 is Zoé Bamba.
    Q_EMIT e->choixServeur()->activated(2);
    EXPECT_EQ(ids(e), (QList<qint64>{bar}));
    // Capitals and outer spaces must not matter: this has to match "Maquis Soleil".
    QTest::keyClicks(e->champRecherche(), QStringLiteral(" SOLEIL "));
    EXPECT_EQ(ids(e), (QList<qint64>{bar}));
    // With the waiter filter lifted, the search alone must hold the list to this sale; otherwise
    // the order of 08:15 would come back.
    Q_EMIT e->choixServeur()->activated(0);  // "Tous — Serveur"
    EXPECT_EQ(ids(e), (QList<qint64>{bar}));
    EXPECT_EQ(e->choixServeur()->currentIndex(), -1);

    // The search and the end date are still set at this point; one click must clear both.
    e->boutonReinitialiser()->click();
    EXPECT_EQ(ids(e), (QList<qint64>{serveurMoussa, bar, sansServeur}));
    EXPECT_TRUE(e->champRecherche()->text().isEmpty());
    EXPECT_FALSE(e->puceAu()->date().isValid());
    EXPECT_FALSE(e->boutonReinitialiser()->isVisible());
}

TEST_F(NonEncaisseesDb, UnServeurChoisiResteApresRechargement) {
    const qint64 a = folio("en_attente", "2026-03-09 08:15:00", 1500, 9, "Zoé Bamba", 9, "Zoé Bamba", "");
    folio("en_attente", "2026-03-09 09:15:00", 1000, kServeur, "Moussa Koné", kServeur, "Moussa Koné", "");
    CommandesNonEncaisseesScreen* e = ouvrirEcran();
    ASSERT_TRUE(e);
    // One of the two loaded sales passes.
    e->definirServeur(QStringLiteral("Zoé Bamba"));
    EXPECT_EQ(e->modele()->compte(), 1);
    sql("UPDATE folios SET statut = 'ferme' WHERE id = :id", {{"id", a}});  // cashed at a register meanwhile
    e->boutonActualiser()->click();
    // The opening read was the first; waiting for the second keeps the checks below from reading
    // the old rows.
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == 2; }));
    // The other waiter's sale is still loaded but filtered out, hence the text about filters
    // rather than the one for no sale at all.
    EXPECT_EQ(e->modele()->compte(), 0);
    EXPECT_EQ(e->texteVide(), QStringLiteral("Aucune commande ne correspond aux filtres"));
    // The list still says which name filters, though no loaded sale carries it any more.
    EXPECT_EQ(e->choixServeur()->currentText(), QStringLiteral("Zoé Bamba"));
    // The names on offer come from the loaded sales alone; the chosen one is kept in the box apart
    // from them.
    EXPECT_FALSE(e->_serveursDisponibles().contains(QStringLiteral("Zoé Bamba")));
}

TEST_F(NonEncaisseesDb, DetailDUneVente) {
    const qint64 id =
        folio("en_attente", "2026-03-09 20:30:00", 3000, 9, "Zoé Bamba", kCaissier, "Kofi Traoré", "Maquis Soleil");
    // folio() writes a single unit; this makes it 3 × 1000, still equal to the sale's 3000.
    sql("UPDATE folio_lignes SET quantite = 3, prix_unitaire = 1000, montant = 3000 WHERE folio_id = :f", {{"f", id}});
    const qint64 orpheline = folio("en_attente", "2026-03-09 21:00:00", 700, std::nullopt, "", kCaissier, "", "");
    // The line now points to a product that the catalogue does not have.
    sql("UPDATE folio_lignes SET boisson_id = 999 WHERE folio_id = :f", {{"f", orpheline}});
    CommandesNonEncaisseesScreen* e = ouvrirEcran({900, 600});
    ASSERT_TRUE(e);
    // Oldest first: 0 is the sale of 20:30, 1 the one of 21:00.
    e->_voirDetail(e->_commandesFiltrees().at(0));
    ASSERT_TRUE(testsupport::attendre([&] { return !DialogueSuperpose::ouverts(fenetre.get()).isEmpty(); }));
    DialogueSuperpose* d = DialogueSuperpose::ouverts(fenetre.get()).first();
    QStringList textes;
    // Whole label texts are collected, so each string below must match a label exactly, not just a
    // part of one.
    for (QLabel* l : d->findChildren<QLabel*>()) textes << plat(l->text());
    for (const QString& t : {QStringLiteral("F%1 — Maquis Soleil").arg(id), QStringLiteral("09/03/2026 20:30"),
                             QStringLiteral("Créé par Kofi Traoré"), QStringLiteral("Serveur : Zoé Bamba"),
                             QStringLiteral("Castel 65cl"), QStringLiteral("3 × 1 000"), QStringLiteral("3 000")})
        EXPECT_TRUE(textes.contains(t)) << t.toStdString();
    d->findChild<QPushButton*>(QStringLiteral("fermerDetail"))->click();
    // The first dialog must be gone before the second opens, or first() below could return the old
    // one.
    ASSERT_TRUE(testsupport::attendre([&] { return DialogueSuperpose::ouverts(fenetre.get()).isEmpty(); }));

    // A sale whose product left the catalogue: no line, the header and the total still.
    e->_voirDetail(e->_commandesFiltrees().at(1));
    ASSERT_TRUE(testsupport::attendre([&] { return !DialogueSuperpose::ouverts(fenetre.get()).isEmpty(); }));
    d = DialogueSuperpose::ouverts(fenetre.get()).first();
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("detailIntrouvable")));
    EXPECT_EQ(plat(d->findChild<QLabel*>(QStringLiteral("totalDetail"))->text()), QStringLiteral("700"));
    // Without a waiter the header has no waiter line; the seller comes from the creating account.
    for (QLabel* l : d->findChildren<QLabel*>()) EXPECT_FALSE(l->text().startsWith(QStringLiteral("Serveur")));
    QStringList entete;
    for (QLabel* l : d->findChildren<QLabel*>()) entete << l->text();
    // No agent name was stored, so the seller is the `nom` of account 8: "Traoré", not "Kofi
    // Traoré".
    EXPECT_TRUE(entete.contains(QStringLiteral("Créé par Traoré")));
}

TEST_F(NonEncaisseesDb, SansVenteEnAttente) {
    CommandesNonEncaisseesScreen* e = ouvrirEcran({480, 700});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->etatListe(), QStringLiteral("vide"));
    EXPECT_EQ(e->texteVide(), QStringLiteral("Aucune commande en attente d'encaissement"));
    EXPECT_EQ(e->titre()->text(), QStringLiteral("Commandes non encaissées (0)"));
    EXPECT_FALSE(e->total()->isVisible());
    // Added once the screen is open, so it shows only after the next read.
    folio("en_attente", "2026-03-09 08:15:00", 1500, kServeur, "Moussa Koné", kServeur, "", "");
    e->_charger();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == 2; }));
    EXPECT_EQ(e->etatListe(), QStringLiteral("cartes"));  // narrow: one card per sale
}

}  // namespace
}  // namespace commandesecran

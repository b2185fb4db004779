// "Mes commandes" against the database, with a second post: the orders that concern the waiter and
// their states follow what a cashier's post does (a cashing takes an order off the list, a printed
// slip turns it "Imprimée"), but only at the next read; the detail shows the lines as they stand.

#include "core/widgets/dialogue_superpose.h"
#include "fixture_commandes.h"
#include "screens/commandes/commandes_models.h"
#include "screens/commandes/mes_commandes_serveur_screen.h"
#include "services/encaissement/caisse_encaissement_service.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commandes/vente_en_attente_service.h"
#include "support/attente_ecrans.h"

#include <QLabel>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace commandesecran {
namespace {

class MesCommandesDb : public CommandesDb {
protected:
    void SetUp() override {
        CommandesDb::SetUp();
        if (IsSkipped()) return;
        castel = produit(QStringLiteral("Castel 65cl"), 1000, 50);
        flag = produit(QStringLiteral("Flag 33cl"), 700, 50);
        youki = produit(QStringLiteral("Youki 50cl"), 500, 50);
    }

    LigneVente ligne(qint64 id, int64_t q) {
        LigneVente l;
        l.produit = StockProduit::fromJson(sql("SELECT * FROM tarifs WHERE id = :id", {{"id", id}}).lignes.first());
        l.quantite = Quantite::entiere(q);
        l.prixUnitaire = l.produit.pvStandard;
        return l;
    }
    // A pending sale recorded on `poste` by the user of `session`, naming `serveurId` as its waiter.
    qint64 commande(DatabaseService& poste, const SessionUtilisateur& session, QList<LigneVente> lignes,
                    std::optional<qint64> serveurId, const QString& origine) {
        NouvelleVenteEnAttente v;
        v.clientNom = QStringLiteral("Client de passage");
        v.lignes = std::move(lignes);
        v.serveurId = serveurId;
        v.serveurNom = serveurId == kServeur ? QStringLiteral("Moussa Koné") : QString();
        v.origineCommande = origine;
        const auto id = VenteEnAttenteService(poste, session).creerVenteEnAttente(v);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    MesCommandesServeurScreen* ouvrirEcran(QSize taille = {900, 600}) {
        auto* e = new MesCommandesServeurScreen(&db(), &serveur);
        return ouvrir(e, taille, [e] { return e->chargementsTermines() > 0; });
    }
    static QList<qint64> ids(const MesCommandesServeurScreen* e) {
        QList<qint64> r;
        for (const CommandeServeur& c : e->commandes()) r << c.id;
        return r;
    }
    const CommandeServeur& ligneDe(const MesCommandesServeurScreen* e, qint64 id) {
        for (const CommandeServeur& c : e->commandes())
            if (c.id == id) return c;
        throw std::runtime_error("commande absente");
    }

    qint64 castel = 0, flag = 0, youki = 0;
};

TEST_F(MesCommandesDb, LesEtatsSuiventLEncaissementFaitSurUnAutrePoste) {
    // This post: two orders of the waiter. The till post: a sale put on hold naming him as waiter,
    // and one that does not concern him.
    auto caisse = std::make_unique<DatabaseService>();
    caisse->init(testsupport::identifiantsTest().utilisateur);
    ASSERT_TRUE(caisse->estConnecte());
    FauxSession caissier;
    caissier.prenom = QStringLiteral("Kofi");
    caissier.nom = QStringLiteral("Traoré");
    caissier.connecterComme(QStringLiteral("caissier"),
                            {1, droits::kVenteEncaisser, droits::kEncaisserVentesEnAttente, 114});
    caissier.id = kCaissier;

    const qint64 a = commande(db(), serveur, {ligne(castel, 2), ligne(flag, 1)}, kServeur, "serveur");
    const qint64 b = commande(db(), serveur, {ligne(youki, 4)}, kServeur, "serveur");
    const qint64 auComptoir = commande(*caisse, caissier, {ligne(flag, 1)}, kServeur, "caissier");
    commande(*caisse, caissier, {ligne(castel, 1)}, std::nullopt, "caissier");
    // Distinct times, so that "newest first" does not depend on the ids alone.
    sql("UPDATE folios SET created_at = CASE id WHEN :a THEN '2026-03-09 18:00:00' WHEN :b THEN "
        "'2026-03-09 18:05:00' ELSE '2026-03-09 18:10:00' END",
        {{"a", a}, {"b", b}});

    MesCommandesServeurScreen* e = ouvrirEcran();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->etatListe(), QStringLiteral("liste"));
    EXPECT_EQ(ids(e), (QList<qint64>{auComptoir, b, a}));
    EXPECT_EQ(ligneDe(e, a).nbLignes, 2);  // lines, not units
    EXPECT_EQ(ligneDe(e, b).nbLignes, 1);
    for (const CommandeServeur& c : e->commandes())
        EXPECT_EQ(MesCommandesModel::statut(c), QStringLiteral("En attente"));

    // The till post cashes order a and prints order b's slip.
    EncaissementGroupe g;
    g.venteIds = {a};
    g.montantPaye = g.montantEspeces = Montant::unites(2700);
    ASSERT_TRUE(CaisseEncaissementService(*caisse, caissier).encaisserGroupe(g));
    VenteEnAttenteService(*caisse, caissier).marquerCommandeImprimeeAuto(b);

    // No timer: the list keeps its old rows, and an old row's detail still shows its lines.
    testsupport::attendreRepos();
    EXPECT_EQ(ids(e), (QList<qint64>{auComptoir, b, a}));
    e->_voirDetail(ligneDe(e, a));
    ASSERT_TRUE(testsupport::attendre([&] { return !DialogueSuperpose::ouverts(fenetre.get()).isEmpty(); }));
    DialogueSuperpose* d = DialogueSuperpose::ouverts(fenetre.get()).first();
    QStringList textes;
    for (QLabel* l : d->findChildren<QLabel*>()) textes << l->text().replace(QChar(0x202F), u' ');
    EXPECT_TRUE(textes.contains(QStringLiteral("En attente d'impression")));
    EXPECT_TRUE(textes.contains(QStringLiteral("Castel 65cl")));
    EXPECT_TRUE(textes.contains(QStringLiteral("2 × 1 000")));
    EXPECT_TRUE(textes.contains(QStringLiteral("2 700")));
    d->fermer();

    // The next read (the refresh button, as a pull does) shows the states the other post left.
    e->boutonActualiser()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == 2; }));
    EXPECT_EQ(ids(e), (QList<qint64>{auComptoir, b}));
    EXPECT_EQ(MesCommandesModel::statut(ligneDe(e, b)), QStringLiteral("Imprimée"));
    // Recorded at the till: the waiter-order printer never stamps it.
    EXPECT_EQ(MesCommandesModel::statut(ligneDe(e, auComptoir)), QStringLiteral("En attente"));

    // Cashed there too: nothing is left to follow.
    g.venteIds = {b, auComptoir};
    g.montantPaye = g.montantEspeces = Montant::unites(2700);
    ASSERT_TRUE(CaisseEncaissementService(*caisse, caissier).encaisserGroupe(g));
    e->_charger();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == 3; }));
    EXPECT_EQ(e->etatListe(), QStringLiteral("vide"));
}

TEST_F(MesCommandesDb, TirerLaListeVersLeBasLaRecharge) {
    commande(db(), serveur, {ligne(castel, 1)}, kServeur, "serveur");
    MesCommandesServeurScreen* e = ouvrirEcran();
    ASSERT_TRUE(e);
    QWidget* vp = e->liste()->viewport();
    const QPoint depart(vp->width() / 2, 4);
    QTest::mousePress(vp, Qt::LeftButton, {}, depart);
    QTest::mouseMove(vp, depart + QPoint(0, MesCommandesServeurScreen::kTirage / 2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, depart + QPoint(0, MesCommandesServeurScreen::kTirage / 2));
    testsupport::attendreRepos();
    EXPECT_EQ(e->chargementsTermines(), 1);  // too short a pull, and the tap opened the order
    for (DialogueSuperpose* d : DialogueSuperpose::ouverts(fenetre.get())) d->fermer();

    QTest::mousePress(vp, Qt::LeftButton, {}, depart);
    QTest::mouseMove(vp, depart + QPoint(0, 40));
    // Still on the same card: without the pull this release would be a tap.
    QTest::mouseMove(vp, depart + QPoint(0, MesCommandesServeurScreen::kTirage + 2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, depart + QPoint(0, MesCommandesServeurScreen::kTirage + 2));
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == 2; }));
    testsupport::attendreRepos();
    EXPECT_TRUE(DialogueSuperpose::ouverts(fenetre.get()).isEmpty());  // a pull opens nothing
}

TEST_F(MesCommandesDb, UnProduitDisparuDuCatalogueNeLaissePlusQueLeTotal) {
    const qint64 id = commande(db(), serveur, {ligne(youki, 2)}, kServeur, "serveur");
    sql("DELETE FROM tarifs WHERE id = :id", {{"id", youki}});
    MesCommandesServeurScreen* e = ouvrirEcran({480, 700});
    ASSERT_TRUE(e);
    e->_voirDetail(ligneDe(e, id));
    ASSERT_TRUE(testsupport::attendre([&] { return !DialogueSuperpose::ouverts(fenetre.get()).isEmpty(); }));
    DialogueSuperpose* d = DialogueSuperpose::ouverts(fenetre.get()).first();
    EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("detailIntrouvable")));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("totalDetail"))->text().replace(QChar(0x202F), u' '),
              QStringLiteral("1 000"));
    // Narrow window: the dialog keeps within it.
    EXPECT_LE(d->carte()->width(), 480);
}

TEST_F(MesCommandesDb, SansCommandeLeTexteVide) {
    MesCommandesServeurScreen* e = ouvrirEcran();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->etatListe(), QStringLiteral("vide"));
    EXPECT_TRUE(e->findChild<QWidget*>(QStringLiteral("aucuneCommande"))->isVisible());
}

}  // namespace
}  // namespace commandesecran

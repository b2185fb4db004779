// The cashing-in state alone against the real database: two sales chosen and cashed with a discount,
// the receipt handed to the screen once the list is read again, and a server that goes away or refuses
// a row in the middle of the cashing, which records nothing and says so.

#include "fixture_encaissement.h"
#include "core/utils/horloge.h"
#include "platform/journal.h"
#include "support/db/poste_coupable.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace encaissementecran {
namespace {

using Champ = EncaissementEtat::Champ;

class EtatEncaissementDb : public EncaissementDb {
protected:
    // Chooses a sale as a tap does, and waits for its lines.
    void choisir(EncaissementEtat& e, qint64 id) {
        const int avant = int(e.selection().size());
        for (const VenteAEncaisser& v : e.ventes())
            if (v.id == id) e.basculerSelection(v);
        ASSERT_TRUE(testsupport::attendre(
            [&] { return e.selection().size() > avant && !e.chargementLignes() && tache::enCours() == 0; }));
    }
    void charge(EncaissementEtat& e) {
        ASSERT_TRUE(testsupport::attendre([&] { return e.chargementsTermines() > 0; }, 20000));
    }
};

TEST_F(EtatEncaissementDb, DeuxVentesEncaisseesAvecRemiseDonnentLeurRecuApresRelecture) {
    sql("UPDATE boutiques SET remise_activee = 1");
    const qint64 v1 = attente({ligne(castel, 4, 500)});
    const qint64 v2 = attente({ligne(castel, 2, 500), ligne(flag, 3, 1000)});
    ImprimantePoste imprimante;
    EncaissementEtat e(&db(), &awa, imprimante, Horloge::systeme());
    e.charger();
    charge(e);
    choisir(e, v1);
    choisir(e, v2);
    EXPECT_EQ(e.totalCommandesChoisies(), Montant::unites(6000));
    // One line per product at one price, in the order they first appear.
    const QList<LigneVente> lignes = e.lignesCumulees();
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_EQ(lignes[0].quantite, Quantite::entiere(6));
    e.saisirRemisePct(QStringLiteral("10"));
    EXPECT_EQ(e.remiseFcfa(), QStringLiteral("600"));
    EXPECT_EQ(e.netARegler(), Montant::unites(5400));
    e.saisirPaiement(Champ::recu, QStringLiteral("6 000"));

    std::optional<EncaissementEtat::Recu> recu;
    QStringList messages;
    QObject::connect(&e, &EncaissementEtat::encaissementEnregistre, [&](const EncaissementEtat::Recu& r) { recu = r; });
    QObject::connect(&e, &EncaissementEtat::message, [&](const QString& t, bool) { messages << t; });
    bool ferme = false, fini = false;
    e.encaisser([&] { ferme = true; }, [&] { fini = true; });
    EXPECT_TRUE(e.encaissementEnCours());
    ASSERT_TRUE(testsupport::attendre([&] { return recu.has_value(); }, 20000));
    EXPECT_TRUE(ferme);
    EXPECT_TRUE(fini);

    const QString enc = valeur("SELECT encaissement_id FROM folios WHERE id = :id", {{"id", v1}});
    EXPECT_EQ(recu->id, enc.toLongLong());
    EXPECT_EQ(recu->commandes, (QList<qint64>{v1, v2}));
    EXPECT_EQ(recu->total, Montant::unites(5400));
    EXPECT_EQ(recu->remise, Montant::unites(600));
    EXPECT_EQ(recu->rendu, Montant::unites(600));
    EXPECT_EQ(recu->nom, QStringLiteral("Ordinaire"));
    EXPECT_TRUE(recu->passage);
    EXPECT_EQ(recu->lignes.size(), 2);
    EXPECT_EQ(Montant::lireOuZero(valeur("SELECT montant_total FROM folios WHERE id = :id", {{"id", enc}})),
              Montant::unites(5400));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Encaissement N°") + enc + QStringLiteral(" enregistré")});
    // The list was read again without the cashed sales, and the entries start clean.
    EXPECT_TRUE(e.ventes().isEmpty());
    EXPECT_TRUE(e.selection().isEmpty());
    EXPECT_FALSE(e.encaissementEnCours());
    EXPECT_EQ(e.remiseFcfa(), QStringLiteral("0"));
    EXPECT_TRUE(e.remisePct().isEmpty());
    EXPECT_TRUE(e.texte(Champ::recu).isEmpty());
}

class ServeurInjoignableEncaissement : public EtatEncaissementDb, public ::testing::WithParamInterface<bool> {};

// Cut in the middle of a cashing, or while a walk-in's account is made for a credit cashing.
TEST_P(ServeurInjoignableEncaissement, NEnregistreRienEtLeDit) {
    const bool creditPassant = GetParam();
    const qint64 v = attente({ligne(flag, 2, 1000)});
    testsupport::PosteCoupable poste;
    {
        ImprimantePoste imprimante;
        EncaissementEtat e(&poste.db(), &awa, imprimante, Horloge::systeme());
        e.charger();
        charge(e);
        choisir(e, v);
        if (creditPassant) {
            e.definirModePaiement(QStringLiteral("credit"));
            e.saisirNomClient(QStringLiteral("Yao Koffi"));
        }
        e.saisirPaiement(Champ::recu, creditPassant ? QStringLiteral("500") : QStringLiteral("2 000"));
        poste.couper();

        QString texte, titre;
        QObject::connect(&e, &EncaissementEtat::avertissement, [&](const QString& t, const QString& ti) {
            texte = t;
            titre = ti;
        });
        bool ferme = false, fini = false;
        e.encaisser([&] { ferme = true; }, [&] { fini = true; });
        ASSERT_TRUE(testsupport::attendre([&] { return fini; }, 20000));
        EXPECT_EQ(texte, QStringLiteral("Serveur injoignable : la vente n'est pas enregistrée."));
        EXPECT_EQ(titre, QStringLiteral("Erreur"));
        EXPECT_FALSE(ferme);
        EXPECT_FALSE(e.encaissementEnCours());
        // What the cashier typed stays for the next try.
        EXPECT_EQ(e.selection(), QList<qint64>{v});
        EXPECT_EQ(e.texte(Champ::recu), creditPassant ? QStringLiteral("500") : QStringLiteral("2 000"));
    }
    tache::attendreFin();
    EXPECT_EQ(statut(v), QStringLiteral("en_attente"));
    EXPECT_EQ(compter("paiements"), 0);
    EXPECT_EQ(compter("clients", "nom = 'Yao Koffi'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cas, ServeurInjoignableEncaissement, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "compteDuPassant" : "encaissement"); });

// The server refusing a payment row inside the cashing's transaction: the screen's sentence, the
// server's words in the log only, nothing written and the entries kept.
TEST_F(EtatEncaissementDb, UnRefusDeLaBaseDitLaPhraseDeLEcranEtNEnregistreRien) {
    const qint64 v = attente({ligne(flag, 2, 1000)});
    sql("CREATE TRIGGER refus_paiement BEFORE INSERT ON paiements FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus de test'");
    const auto retirer = qScopeGuard([this] { sql("DROP TRIGGER IF EXISTS refus_paiement"); });
    ImprimantePoste imprimante;
    EncaissementEtat e(&db(), &awa, imprimante, Horloge::systeme());
    e.charger();
    charge(e);
    choisir(e, v);
    e.saisirPaiement(Champ::recu, QStringLiteral("2 000"));
    QString texte, titre;
    QObject::connect(&e, &EncaissementEtat::avertissement, [&](const QString& t, const QString& ti) {
        texte = t;
        titre = ti;
    });
    journal::Capture capture;
    bool ferme = false, fini = false;
    e.encaisser([&] { ferme = true; }, [&] { fini = true; });
    ASSERT_TRUE(testsupport::attendre([&] { return fini; }, 20000));
    EXPECT_EQ(texte, QStringLiteral("Erreur lors de l'enregistrement : la vente n'est pas enregistrée."));
    EXPECT_EQ(titre, QStringLiteral("Erreur"));
    EXPECT_TRUE(capture.contient(QStringLiteral("refus de test")));
    EXPECT_FALSE(ferme);
    EXPECT_EQ(e.selection(), QList<qint64>{v});
    EXPECT_EQ(e.texte(Champ::recu), QStringLiteral("2 000"));
    tache::attendreFin();
    EXPECT_EQ(statut(v), QStringLiteral("en_attente"));
    EXPECT_EQ(compter("paiements"), 0);
    EXPECT_EQ(compter("folios", "type_folio = 'encaissement'"), 0);
}

// The list read again while the server refuses it: the sales shown and the choice stay, and the screen
// says the read failed instead of showing no sale.
TEST_F(EtatEncaissementDb, UneRelectureEnEchecGardeLaListeEtLeChoix) {
    const qint64 v = attente({ligne(flag, 2, 1000)});
    ImprimantePoste imprimante;
    EncaissementEtat e(&db(), &awa, imprimante, Horloge::systeme());
    e.charger();
    charge(e);
    choisir(e, v);
    QStringList erreurs;
    QObject::connect(&e, &EncaissementEtat::message, [&](const QString& t, bool erreur) {
        if (erreur) erreurs << t;
    });
    sql("RENAME TABLE folios TO folios_de_cote");
    const auto remettre = qScopeGuard([this] { sql("RENAME TABLE folios_de_cote TO folios"); });
    const int lectures = e.chargementsTermines();
    e.charger(true);
    ASSERT_TRUE(testsupport::attendre([&] { return e.chargementsTermines() > lectures; }, 20000));
    EXPECT_EQ(erreurs, QStringList{QStringLiteral("Erreur lors du chargement")});
    ASSERT_EQ(e.ventes().size(), 1);
    EXPECT_EQ(e.ventes().first().id, v);
    EXPECT_EQ(e.selection(), QList<qint64>{v});
}

// A colleague cashed the chosen sale on another post meanwhile: the screen says so, reads the list
// again, and nothing of this cashing is written.
TEST_F(EtatEncaissementDb, UneVenteEncaisseeAilleursEntreTempsEstDiteEtLaListeRelue) {
    const qint64 v = attente({ligne(flag, 2, 1000)});
    ImprimantePoste imprimante;
    EncaissementEtat e(&db(), &awa, imprimante, Horloge::systeme());
    e.charger();
    charge(e);
    choisir(e, v);
    e.saisirPaiement(Champ::recu, QStringLiteral("2 000"));
    sql("UPDATE folios SET statut = 'ferme' WHERE id = :v", {{"v", v}});
    QString texte, titre;
    QObject::connect(&e, &EncaissementEtat::avertissement, [&](const QString& t, const QString& ti) {
        texte = t;
        titre = ti;
    });
    const int lectures = e.chargementsTermines();
    bool ferme = false, fini = false;
    e.encaisser([&] { ferme = true; }, [&] { fini = true; });
    ASSERT_TRUE(testsupport::attendre([&] { return fini && e.chargementsTermines() > lectures; }, 20000));
    EXPECT_EQ(texte, QStringLiteral("Erreur lors de l'encaissement — une des commandes vient peut-être d'être "
                                    "traitée par un collègue."));
    EXPECT_EQ(titre, QStringLiteral("Erreur"));
    EXPECT_FALSE(ferme);
    EXPECT_FALSE(e.encaissementEnCours());
    EXPECT_TRUE(e.ventes().isEmpty());
    tache::attendreFin();
    EXPECT_EQ(compter("paiements"), 0);
    EXPECT_EQ(compter("folios", "type_folio = 'encaissement'"), 0);
}

}  // namespace
}  // namespace encaissementecran

// The supplier account screen reached through the main page's router, against the real server: its
// sub-rights, a payment with crates handed back and a debt recorded from the detail panel, the form's
// refusal of a debt that is not a number, the deactivation; rendered in both themes at two sizes.

#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/fournisseurs/compte_fournisseur_screen.h"
#include "screens/fournisseurs/dialogues_fournisseur.h"
#include "services_de_test.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Fixture that seeds three suppliers, hosts the dashboard in a visible window and reaches the
// account screen through the router. Tests call the screen's actions directly, wait for its count
// of finished loads to move, then compare both the widgets and the database rows with the seeded
// amounts.
class EcranFournisseurs : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts below would still run.
        if (IsSkipped()) return;
        session.connecterComme(QStringLiteral("admin"));
        sv.db = &db();
        sv.session = &session;
        fenetre.resize(1280, 800);
        fenetre.show();
        casier = qint64(sql("INSERT INTO emballages (nom, valeur) VALUES ('Casier 24', 1500)").dernierId);
        sobebra = fournisseur("SOBEBRA", "15000", "90 11 22 33");
        sql("UPDATE fournisseurs SET email = 'contact@sobebra.tg', adresse = 'Zone portuaire, Lomé' WHERE id = :id",
            {{"id", sobebra}});
        // 8 crates sent and 5 returned leave 3 outstanding, the figure the supplier form shows.
        sql("INSERT INTO fournisseur_emballages (fournisseur_id, emballage_id, qte_envoyees, qte_retournees) "
            "VALUES (:f, :e, 8, 5)",
            {{"f", sobebra}, {"e", casier}});
        // The zero balance makes the two header counts differ: three suppliers, but only two in
        // debit.
        fournisseur("Brasseries du Bénin", "0", "97 00 00 00");
        fournisseur("AGB Distribution", "2500", "");
    }
    void TearDown() override {
        // Order matters: close the dialogs, let background tasks and pending events finish, then
        // destroy the dashboard, all before the base class tears down the database. A task still
        // running later could touch widgets or a connection that are gone.
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        tache::attendreFin();
        testsupport::attendreRepos();
        dashboard.reset();
        BaseDeDonneesTest::TearDown();
    }
    qint64 fournisseur(const char* nom, const char* solde, const char* tel) {
        return qint64(sql("INSERT INTO fournisseurs (nom, solde_credit, telephone) VALUES (:n, :s, :t)",
                          {{"n", nom}, {"s", solde}, {"t", tel}})
                          .dernierId);
    }
    // Returns null when the router lands on another page, so callers must assert the result before
    // using it. When the screen is reached, it also waits for a first load, so the seeded rows can
    // be selected at once.
    CompteFournisseurScreen* ouvrir(QSize taille = {1280, 800}) {
        fenetre.resize(taille);
        dashboard = std::make_unique<DashboardScreen>(
            sv, AppTheme::estSombre(), [] {}, &fenetre);
        dashboard->resize(taille);
        dashboard->show();
        dashboard->naviguerVers(2, 0);
        auto* e = qobject_cast<CompteFournisseurScreen*>(dashboard->pageCourante());
        if (e) {
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value.
            EXPECT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() >= 1; }, 10000));
        }
        return e;
    }
    // Polls the window's children by dialog type for up to five seconds. On timeout it records a
    // failure and returns null, so the caller still has to check the pointer.
    template <class D>
    D* dialogue() {
        D* d = nullptr;
        EXPECT_TRUE(testsupport::attendre([&] { return (d = fenetre.findChild<D*>()) != nullptr; }, 5000));
        return d;
    }
    QString soldeAffiche(CompteFournisseurScreen* e) {
        auto* l = e->panneau()->findChild<QLabel*>(QStringLiteral("soldeDu"));
        // Narrow and ordinary no-break spaces become plain ones, so expected texts can be typed as
        // "15 000 FCFA". A missing label gives an empty string, which fails the comparison instead
        // of crashing.
        return l ? l->text().replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ') : QString();
    }

    FauxSession session;
    ServicesDeTest sv;
    QWidget fenetre;
    // Members are destroyed in reverse order, so the dashboard goes before the window, services
    // and session it was given.
    std::unique_ptr<DashboardScreen> dashboard;
    qint64 casier = 0;
    qint64 sobebra = 0;
};

TEST_F(EcranFournisseurs, LesSousDroitsGardentEcranEtActions) {
    // sv keeps pointing at the same session object, so changing its rights before building a
    // dashboard is enough for that dashboard to see them.
    session.connecterComme(QStringLiteral("caissier"), {2, 101});
    dashboard = std::make_unique<DashboardScreen>(
        sv, false, [] {}, &fenetre);
    dashboard->naviguerVers(2, 0);
    EXPECT_EQ(dashboard->nomEcranCourant(), "AccesRestreint");

    session.connecterComme(QStringLiteral("caissier"), {2, 201});
    CompteFournisseurScreen* e = ouvrir();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->boutonNouveau()->isHidden());
    e->selectionner(sobebra);
    // These two buttons must not exist at all in the panel, whereas the "new" button above exists
    // but is hidden.
    EXPECT_FALSE(e->panneau()->findChild<QPushButton*>(QStringLiteral("modifier")));
    EXPECT_FALSE(e->panneau()->findChild<QPushButton*>(QStringLiteral("supprimer")));
    EXPECT_TRUE(e->panneau()->findChild<QPushButton*>(QStringLiteral("paiement")));
    EXPECT_TRUE(e->panneau()->findChild<QPushButton*>(QStringLiteral("historique")));
}

TEST_F(EcranFournisseurs, UnPaiementAvecCasiersGardeLeFournisseurChoisi) {
    CompteFournisseurScreen* e = ouvrir();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->pilleCompte()->text(), "3 fournisseurs");
    EXPECT_EQ(e->pilleDebit()->text(), "2 en débit");
    // The filter is set before the payment to prove that the reload afterwards keeps both the
    // search text and the selection.
    e->champRecherche()->setText(QStringLiteral("sobe"));
    ASSERT_EQ(e->liste()->model()->rowCount(), 1);
    e->selectionner(sobebra);
    EXPECT_EQ(soldeAffiche(e), "15 000 FCFA");
    // Taken before submitting, so that n + 1 means the reload caused by the payment and n + 2 the
    // one caused by the debit.
    const int n = e->chargementsTermines();
    e->_ouvrirPaiement();
    auto* d = dialogue<DialogPaiementFournisseur>();
    ASSERT_TRUE(d && d->champRetour(casier));
    d->champMontant()->setText(QStringLiteral("4000"));
    d->champRetour(casier)->setText(QStringLiteral("2"));
    d->_submit();
    // Still busy right after submitting: the write runs asynchronously, hence the wait below.
    EXPECT_TRUE(d->occupe());
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == n + 1; }, 10000));
    EXPECT_FALSE(fenetre.findChild<DialogPaiementFournisseur*>());
    EXPECT_EQ(e->etat().selectionId(), sobebra);
    EXPECT_EQ(e->champRecherche()->text(), "sobe");
    EXPECT_EQ(soldeAffiche(e), "11 000 FCFA");
    // The 2 crates handed back raise returns from 5 to 7 and leave the sent count at 8. The
    // fixture seeds a single crate row, so no WHERE is needed.
    EXPECT_EQ(valeur("SELECT CONCAT(qte_envoyees, '/', qte_retournees) FROM fournisseur_emballages"), "8/7");
    // CONCAT_WS skips NULLs, so a transaction saved without cree_par would come out shorter and
    // fail here.
    EXPECT_EQ(valeur("SELECT CONCAT_WS('|', type, montant, cree_par) FROM fournisseur_transactions"),
              "paiement|4000.00|7");

    e->_ouvrirDebit();
    auto* dd = dialogue<DialogDebitFournisseur>();
    ASSERT_TRUE(dd);
    dd->champMontant()->setText(QStringLiteral("2 500"));  // a space: nothing is sent
    dd->_submit();
    // The refusal is immediate and leaves the dialog open, so the same one is corrected and
    // submitted again.
    EXPECT_FALSE(dd->occupe());
    dd->champMontant()->setText(QStringLiteral("2500.5"));
    dd->_submit();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == n + 2; }, 10000));
    // 15000 - 4000 + 2500.5 = 13500.50, so the decimal part must reach the database.
    EXPECT_EQ(valeur("SELECT solde_credit FROM fournisseurs WHERE id = :id", {{"id", sobebra}}), "13500.50");
}

TEST_F(EcranFournisseurs, LeFormulaireRefuseUneDetteIllisibleEtGardeLeContact) {
    // Set before the screen loads, so the row handed to the form already carries it. The test
    // never edits the contact, and saving must not erase it.
    sql("UPDATE fournisseurs SET contact = 'M. Kossi' WHERE id = :id", {{"id", sobebra}});
    CompteFournisseurScreen* e = ouvrir();
    ASSERT_TRUE(e);
    e->selectionner(sobebra);
    e->_ouvrirFormFournisseur(e->etat().selectionne());
    auto* f = dialogue<FormFournisseur>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->champ(QStringLiteral("dette"))->text(), "15000");
    EXPECT_EQ(f->champEmballage(casier)->text(), "3");
    f->champ(QStringLiteral("dette"))->setText(QStringLiteral("1.500,5"));
    f->_submit();
    EXPECT_FALSE(f->occupe());
    ASSERT_TRUE(
        testsupport::attendre([&] { return fenetre.findChild<QLabel*>(QStringLiteral("messageAvertissement")); }));
    EXPECT_EQ(valeur("SELECT solde_credit FROM fournisseurs WHERE id = :id", {{"id", sobebra}}), "15000.00");
    // Only the warning is closed; the form has to stay open for the second submission.
    for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre))
        if (d->objectName() == QLatin1String("avertissement")) d->fermer(0);

    const int n = e->chargementsTermines();
    f->champ(QStringLiteral("dette"))->setText(QStringLiteral("16000"));
    // The field holds crates still outstanding. Going from 3 to 5 raises the sent count from 8 to
    // 10 and leaves returns at 5.
    f->champEmballage(casier)->setText(QStringLiteral("5"));
    f->_submit();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == n + 1; }, 10000));
    EXPECT_EQ(
        valeur("SELECT CONCAT_WS('|', solde_credit, contact) FROM fournisseurs WHERE id = :id", {{"id", sobebra}}),
        "16000.00|M. Kossi");
    EXPECT_EQ(valeur("SELECT CONCAT(qte_envoyees, '/', qte_retournees) FROM fournisseur_emballages"), "10/5");
    EXPECT_EQ(soldeAffiche(e), "16 000 FCFA");
}

TEST_F(EcranFournisseurs, DesactiverVideLeDetail) {
    CompteFournisseurScreen* e = ouvrir();
    ASSERT_TRUE(e);
    e->selectionner(sobebra);
    const int n = e->chargementsTermines();
    e->_confirmerSupprimer();
    DialogueSuperpose* c = nullptr;
    // The confirmation has no type of its own to search for here, so the test waits for any open
    // overlay and finds the button by its label.
    ASSERT_TRUE(testsupport::attendre([&] { return !(DialogueSuperpose::ouverts(&fenetre).isEmpty()); }));
    c = DialogueSuperpose::ouverts(&fenetre).first();
    QPushButton* oui = nullptr;
    for (QPushButton* b : c->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Supprimer")) oui = b;
    ASSERT_TRUE(oui);
    oui->click();
    ASSERT_TRUE(testsupport::attendre([&] { return e->chargementsTermines() == n + 1; }, 10000));
    EXPECT_FALSE(e->etat().selectionId());
    EXPECT_TRUE(e->panneau()->findChild<QLabel*>(QStringLiteral("aucuneSelection")));
    EXPECT_EQ(e->pilleCompte()->text(), "2 fournisseurs");
    // The row survives with actif at 0; the supplier only leaves the list and its count.
    EXPECT_EQ(valeur("SELECT actif FROM fournisseurs WHERE id = :id", {{"id", sobebra}}), "0");
}

using testsupport::CasRendu;

class RenduFournisseurs : public testsupport::RenduDe<EcranFournisseurs> {};

TEST_P(RenduFournisseurs, EcranEtDialogues) {
    // The suffix goes into each capture name, to tell the cases' images apart.
    const QString n = cas().suffixe();
    // Inserted before the screen opens; it is the single line the history dialog must show.
    sql("INSERT INTO fournisseur_transactions (fournisseur_id, type, montant, motif, ref_source) VALUES "
        "(:f, 'debit', 15000, 'Réception commande stock', 'APPRO-12')",
        {{"f", sobebra}});
    CompteFournisseurScreen* e = ouvrir(cas().taille);
    ASSERT_TRUE(e);
    e->selectionner(sobebra);
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, "fournisseurs_" + n);
    e->_ouvrirPaiement();
    auto* p = dialogue<DialogPaiementFournisseur>();
    ASSERT_TRUE(p);
    p->champMontant()->setText(QStringLiteral("5000"));
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, "fournisseurs_" + n + "_paiement");
    p->fermer(0);
    e->_ouvrirFormFournisseur(e->etat().selectionne());
    ASSERT_TRUE(dialogue<FormFournisseur>());
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, "fournisseurs_" + n + "_formulaire");
    for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
    e->_ouvrirHistorique();
    auto* h = dialogue<DialogHistoriqueFournisseur>();
    ASSERT_TRUE(h);
    // The history loads after its dialog appears, so counting lines or capturing earlier could
    // catch it empty.
    ASSERT_TRUE(testsupport::attendre([&] { return !h->chargement(); }, 10000));
    EXPECT_EQ(h->lignes(), 1);
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, "fournisseurs_" + n + "_historique");
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduFournisseurs, ::testing::ValuesIn(testsupport::casRendu()),
                         testsupport::nomCasRendu);

}  // namespace

// The two sales journals against the real server: both rendered in both themes at two window sizes
// with a row open; the pager over 101 and 250 folios, the search delay and the reload rules; the
// cancellation from the cash-in journal and its refusals; a relayed ticket reprint; and the printed
// list previewed through the listing flow and read back with every row of the filters.

#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/journaux/journal_commande_screen.h"
#include "screens/journaux/journal_encaissement_screen.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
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

// Labels and PDF text carry no-break spaces inside amounts; both are made plain before being
// compared with typed strings.
QString sansFines(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// A session whose register can be set in the middle of a test. Empty by default, it stands for a
// user without a register, whom the journal stops before any cancellation.
class SessionJournal : public FauxSession {
public:
    std::optional<qint64> caisse;
    std::optional<qint64> caisseId() const override { return caisse; }
};

// Each test fills the database, opens one journal with ouvrir(), then waits on the screen's
// counters of finished loads before reading its state. The screen works in the background, so a
// check made without waiting would read the state as it was before the answer.
class BaseJournaux : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        testsupport::BaseDeDonneesTest::SetUp();
        // A skip raised in the base class only returns from its own SetUp; without this test the
        // inserts below would still run, with no database behind them.
        if (IsSkipped()) return;
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'admin'), "
            "(8, 'Kofi', '', 'kofi', 'serveur')");
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse 1')");
        // The balance of 5 500 is what the credit sale of journee() leaves owed, 24 000 - 18 500.
        // The cancellation test counts on it to come back to zero, so these figures change
        // together.
        sql("INSERT INTO clients (id, nom, telephone, solde) VALUES (5, 'Awa Koné', '07 07 12 34', 5500)");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel, qte_par_casier) VALUES (1, 'Castel', 500, 10, "
            "24), (2, 'Flag', 600, 10, 12)");
        session.connecterComme(QStringLiteral("admin"));
        fenetre.resize(1280, 800);
    }
    void TearDown() override {
        // Dialogs are closed while the screen that opened them still exists.
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        // The screen is a child of the window, but can't be left for it to destroy: the window is
        // declared first and so goes last, after the session, clock and printer the screen points
        // to. Deleting null is harmless when a test was skipped or had already closed its screen.
        delete ecran;
        // Background tasks may still be using the database; they have to end before the base class
        // takes it down.
        tache::attendreFin();
        testsupport::BaseDeDonneesTest::TearDown();
    }
    // Inserts one folio and returns its id. The optional columns are passed in `v` by their short
    // names; the author is user 7 and the register 2 for each of them.
    qint64 folio(const char* type, const char* statut, int64_t total, const QString& quand, SqlParams v = {}) {
        v.insert("t", type);
        v.insert("s", statut);
        v.insert("m", Montant::unites(total));
        v.insert("q", quand);
        // The statement names every one of these parameters, so those left out by the caller are
        // bound to NULL. COALESCE then gives the amount paid the folio's total, and zero to the
        // discount and to the part put on account.
        for (const char* k : {"client", "mode", "paye", "vers", "remise", "enc", "serveur", "snom", "livraison"})
            if (!v.contains(k)) v.insert(k, SqlValeur());
        return qint64(
            sql("INSERT INTO folios (type_folio, statut, montant_total, created_at, client_id, mode_paiement, "
                "montant_paye, vers_compte, remise, encaissement_id, serveur_id, serveur_nom_cache, "
                "statut_livraison, cree_par, caisse_id) VALUES (:t, :s, :m, :q, :client, :mode, "
                "COALESCE(:paye, :m), COALESCE(:vers, 0), COALESCE(:remise, 0), :enc, :serveur, :snom, "
                ":livraison, 7, 2)",
                v)
                .dernierId);
    }
    // The amount is worked out here from quantity and price; for a crate sale the quantity stays
    // in bottles, for example 48 x 500 = 24 000.
    void ligne(qint64 folioId, qint64 produit, int quantite, int prix, bool lot = false) {
        sql("INSERT INTO folio_lignes (folio_id, boisson_id, description, quantite, prix_unitaire, montant, "
            "vente_en_lot) VALUES (:f, :p, 'x', :q, :pu, :m, :l)",
            {{"f", folioId}, {"p", produit}, {"q", quantite}, {"pu", prix}, {"m", quantite * prix}, {"l", lot}});
    }
    // A day of the shop: a cash sale with change kept on the account, a crate sale on credit, a
    // cancelled one; and their orders.
    void journee() {
        // Of the 10 000 handed over, 8 500 pay the sale and 1 000 go to the account, which leaves
        // 500 of change.
        const qint64 a = folio("encaissement", "ferme", 8500, "2026-12-15 10:15:00",
                               {{"client", 5}, {"mode", "especes"}, {"paye", 10000}, {"vers", 1000}, {"remise", 1000}});
        // The two payments add up to 9 500, the 10 000 received less the 500 given back.
        sql("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) VALUES (:f, 8500, 6000, "
            "'especes'), (:f, 8500, 3500, 'mobile')",
            {{"f", a}});
        // The order is dated before its cashing but inserted after it, since it stores the
        // cashing's id.
        const qint64 ca = folio("commande", "ferme", 8500, "2026-12-15 10:00:00",
                                {{"enc", a}, {"serveur", 8}, {"snom", "Kofi"}, {"livraison", "partiel"}});
        ligne(ca, 1, 5, 500);
        ligne(ca, 2, 12, 600);
        // Closed although 5 500 of it is unpaid: this is the row the "Crédit" badge is tested on.
        const qint64 b = folio("encaissement", "ferme", 24000, "2026-12-14 19:30:00",
                               {{"client", 5}, {"mode", "credit"}, {"paye", 18500}});
        const qint64 cb = folio("commande", "ferme", 24000, "2026-12-14 19:00:00", {{"enc", b}});
        ligne(cb, 1, 48, 500, true);
        // With this one the cashing journal holds three rows; the two orders below bring the order
        // journal to four. Several tests rely on those counts and on the ranks that follow from
        // the dates.
        folio("encaissement", "annule", 3000, "2026-12-13 12:00:00", {{"mode", "mobile"}});
        folio("commande", "en_attente", 4500, "2026-12-15 11:00:00", {{"serveur", 8}, {"snom", "Kofi"}});
        folio("commande", "annule", 1500, "2026-12-12 11:00:00");
    }
    // `n` cashings of 100 on the 10th.
    void serie(int n) {
        // A recursive query makes the rows in a single statement. Each is one minute after the
        // previous one, so no two share a time, and 250 of them end at 04:10, still on the 10th.
        sql("INSERT INTO folios (type_folio, statut, montant_total, created_at) WITH RECURSIVE n(i) AS (SELECT 1 "
            "UNION ALL SELECT i + 1 FROM n WHERE i < :n) SELECT 'encaissement', 'ferme', 100, '2026-12-10 00:00:00' "
            "+ INTERVAL i MINUTE FROM n",
            {{"n", n}});
    }
    // Opens one of the two journals in the window and keeps it in `ecran`. A test that opens a
    // second one deletes the first itself, as the pointer is simply overwritten. The cast gives
    // both branches of the choice a common type.
    JournalVentesScreen* ouvrir(bool encaissements = true) {
        fenetre.show();
        ecran = encaissements ? static_cast<JournalVentesScreen*>(
                                    new JournalEncaissementScreen(&db(), &session, imprimantePoste, horloge, &fenetre))
                              : new JournalCommandeScreen(&db(), &session, imprimantePoste, horloge, &fenetre);
        ecran->resize(fenetre.size());
        ecran->show();
        return ecran;
    }
    // The count runs from the opening of the screen, not from the last wait: a test asks for 1,
    // then 2, then 3 as it goes, and starts again at 1 with a new screen.
    bool charges(int n) {
        return testsupport::attendre([&] { return ecran->chargementsTermines() >= n; }, 20000);
    }
    void choisir(int rang) {
        // The counter is read before the request, so that an answer can't slip in unnoticed
        // between the two.
        const int avant = ecran->detailsTermines();
        ecran->_chargerDetail(ecran->etat().lignes().at(rang));
        // A failed assertion here leaves this helper, not the test that called it; the caller goes
        // on and fails on its own checks.
        ASSERT_TRUE(testsupport::attendre([&] { return ecran->detailsTermines() > avant; }, 20000));
    }
    // The last dialog in the window's list, or null when none is open; callers check for null
    // before looking for a button in it.
    DialogueSuperpose* dialogue() {
        const auto d = DialogueSuperpose::ouverts(&fenetre);
        return d.isEmpty() ? nullptr : d.last();
    }
    // Gives an empty text when no message is shown, which lets a wait call it again and again
    // until the expected message appears.
    QString barre() {
        BarreMessage* b = BarreMessage::courante(&fenetre);
        return b ? b->texte() : QString();
    }
    QStringList totaux() {
        QStringList t;
        // The labels are numbered from 0 without gaps, so the first missing one marks the end. A
        // label without a value gives a text ending with "=", as the "Réglé par" line does.
        for (int i = 0;; ++i) {
            auto* l = ecran->blocTotaux()->findChild<QLabel*>(QStringLiteral("libelleTotalJournal_%1").arg(i));
            if (!l) break;
            auto* v = ecran->blocTotaux()->findChild<QLabel*>(QStringLiteral("totalJournal_%1").arg(i));
            t << sansFines(l->text() + QLatin1Char('=') + (v ? v->text() : QString()));
        }
        return t;
    }

    QWidget fenetre;
    SessionJournal session;
    // The journals take their opening period from this clock; all the folios of journee() are
    // dated from the 12th to the 15th and fall inside it.
    HorlogeFixe horloge{QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
    ImprimantePoste imprimantePoste;
    JournalVentesScreen* ecran = nullptr;
};

class RenduJournaux : public testsupport::RenduDe<BaseJournaux> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        if (IsSkipped()) return;
        // Done after the base class, which has just set 1280 x 800; the size of the case has to
        // win before the screen is opened and takes the window's size.
        fenetre.resize(GetParam().taille);
        journee();
    }
};

TEST_P(RenduJournaux, LesDeuxJournauxAvecUnDetailOuvert) {
    ouvrir();
    ASSERT_TRUE(charges(1));
    ASSERT_EQ(ecran->etat().lignes().size(), 3);
    // Rows come newest first: 0 is the cash sale of the 15th, 1 the credit sale of the 14th.
    choisir(0);
    // The products are worth 8 500 + 1 000 = 9 500, and 1 000 of that is 10.526%, shown as 10.5.
    // The two payments stored apart, cash and mobile, are named on the last line.
    EXPECT_EQ(totaux(),
              (QStringList{"Total produits=9 500", "Remise (10.5%)=-1 000", "Total=8 500", "Mt Payé=10 000",
                           "Mt Rendu=500", "Vers compte=1 000", "Réglé par : Espèces 6 000 + Mobile 3 500="}));
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(fenetre, ecran->boutonFacture());
    capturer(fenetre, QStringLiteral("journal_encaissement"));
    choisir(1);
    testsupport::attendreRepos();
    capturer(fenetre, QStringLiteral("journal_encaissement_credit"));
    // The first journal must go before the second opens in the same window. The new screen counts
    // its loads from zero, hence charges(1) again.
    delete ecran;
    ecran = nullptr;
    ouvrir(false);
    ASSERT_TRUE(charges(1));
    ASSERT_EQ(ecran->etat().lignes().size(), 4);
    // Rank 0 is the waiting order of 11:00, which has no lines; rank 1 is the order of 10:00, with
    // two products, a server and a partial delivery to show.
    choisir(1);
    testsupport::attendreRepos();
    testsupport::dansLaFenetre(fenetre, ecran->boutonFacture());
    capturer(fenetre, QStringLiteral("journal_commande"));
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduJournaux, ::testing::ValuesIn(testsupport::casRendu()), testsupport::nomCasRendu);

// Narrower than 700 the list turns to cards and the detail takes its place, with a way back.
TEST_F(BaseJournaux, EtroitLeDetailRemplaceLaListe) {
    // Held in a variable so that the theme stays applied until the end of the test.
    const testsupport::ThemeApplique theme(false);
    journee();
    // Must come before ouvrir(), which gives the screen the window's size as it stands then.
    fenetre.resize(560, 760);
    ouvrir();
    ASSERT_TRUE(charges(1));
    testsupport::attendreRepos();
    EXPECT_EQ(ecran->modele()->columnCount(), 1);
    testsupport::capturer(fenetre, QStringLiteral("journal_encaissement_etroit_liste"));
    choisir(1);
    testsupport::attendreRepos();
    EXPECT_TRUE(ecran->panneauDetail()->isVisible());
    EXPECT_FALSE(ecran->table()->isVisible());
    testsupport::capturer(fenetre, QStringLiteral("journal_encaissement_etroit_detail"));
    // The way back does two things: the list is shown again and the selection is dropped, so that
    // no row stays open behind it.
    ecran->panneauDetail()->findChild<QPushButton*>(QStringLiteral("retourJournal"))->click();
    EXPECT_TRUE(ecran->table()->isVisible());
    EXPECT_FALSE(ecran->etat().selection());
}

TEST_F(BaseJournaux, PeriodeVideEtPagesDeCent) {
    // Nothing has been sold yet: the pager still reads page 1 of 1, both arrows are off and there
    // is no list to print.
    ouvrir();
    ASSERT_TRUE(charges(1));
    EXPECT_EQ(ecran->texteNombre()->text(), "0 encaissement(s)");
    EXPECT_EQ(ecran->textePage()->text(), "Page 1 / 1");
    EXPECT_FALSE(ecran->boutonPrecedent()->isEnabled());
    EXPECT_FALSE(ecran->boutonSuivant()->isEnabled());
    EXPECT_FALSE(ecran->boutonImprimerListe()->isEnabled());
    EXPECT_TRUE(ecran->texteVide()->isVisibleTo(ecran));
    EXPECT_EQ(ecran->texteVide()->text(), QString::fromUtf8("Aucun encaissement sur cette période"));

    // The rows are added behind the screen's back, so a reload has to be asked for before they can
    // appear.
    serie(101);
    ecran->_charger();
    ASSERT_TRUE(charges(2));
    EXPECT_EQ(ecran->etat().lignes().size(), 100);
    EXPECT_EQ(ecran->textePage()->text(), "Page 1 / 2");
    // The sum covers every page, 101 x 100 = 10 100, while the hundred rows on screen would give
    // 10 000.
    EXPECT_EQ(sansFines(ecran->texteTotal()->text()), "Montant Total : 10 100 FCFA");
    EXPECT_TRUE(ecran->boutonImprimerListe()->isEnabled());
    ecran->boutonSuivant()->click();
    ASSERT_TRUE(charges(3));
    EXPECT_EQ(ecran->etat().lignes().size(), 1);
    EXPECT_EQ(ecran->textePage()->text(), "Page 2 / 2");
    EXPECT_FALSE(ecran->boutonSuivant()->isEnabled());
    // A filter change starts again at page 1.
    ecran->choisirMode(QStringLiteral("tous"));
    // "tous" is already the mode in force, and choosing it again still causes a load; the page
    // must be 1 again although page 2 was open.
    ASSERT_TRUE(charges(4));
    EXPECT_EQ(ecran->etat().page(), 1);
}

TEST_F(BaseJournaux, DatesSansRechargeEtRechercheApresLaDerniereTouche) {
    journee();
    ouvrir();
    ASSERT_TRUE(charges(1));
    ASSERT_EQ(ecran->etat().lignes().size(), 3);
    // Changing a date doesn't load anything by itself. The wait that follows lets a background
    // load finish if one had been started, so that the counter would show it.
    ecran->definirDu(QDate(2026, 12, 14));
    tache::attendreFin();
    EXPECT_EQ(ecran->chargementsTermines(), 1);
    EXPECT_EQ(ecran->etat().lignes().size(), 3);

    QLineEdit* r = ecran->champRecherche();
    for (const char* t : {"k", "ko", "kon"}) {
        r->setText(QString::fromLatin1(t));
        // setText() doesn't emit textEdited(), which is reserved for typing; the test emits it to
        // stand for each key.
        Q_EMIT r->textEdited(r->text());
    }
    ASSERT_TRUE(charges(2));
    // The first load has been seen; waiting again gives a second one, from an earlier key, the
    // time to show up. Three keys must cost one load in all.
    testsupport::attendreRepos();
    tache::attendreFin();
    EXPECT_EQ(ecran->chargementsTermines(), 2);
    // The new start date applies with the search: the cancelled cashing of the 13th is gone.
    EXPECT_EQ(ecran->etat().lignes().size(), 2);
    EXPECT_EQ(ecran->etat().total(), 2);
}

TEST_F(BaseJournaux, AnnulerDepuisLeJournal) {
    journee();
    ouvrir();
    ASSERT_TRUE(charges(1));
    choisir(1);  // the credit cashing of 24 000, 18 500 paid
    ASSERT_TRUE(ecran->boutonAnnuler()->isVisibleTo(ecran));
    ecran->boutonAnnuler()->click();
    ASSERT_NE(dialogue(), nullptr);
    dialogue()->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->click();
    // The message proves that the cancellation has succeeded; the journal then reloads on its own,
    // which is the second load awaited below.
    ASSERT_TRUE(testsupport::attendre([&] { return barre().contains(QStringLiteral("annulé avec succès")); }, 20000));
    ASSERT_TRUE(charges(2));
    // The 5 500 still owed on this sale is taken off the client's account, which held exactly
    // that.
    EXPECT_EQ(valeur("SELECT solde FROM clients WHERE id = 5"), "0.00");
    // The order behind the cancelled cashing goes back to waiting, next to the one that was
    // waiting from the start.
    EXPECT_EQ(compter("folios", "type_folio = 'commande' AND statut = 'en_attente'"), 2);
    // The cancelled row: no "Annuler", no reprint.
    choisir(1);
    EXPECT_TRUE(ecran->etat().selection()->estAnnule());
    EXPECT_FALSE(ecran->boutonAnnuler()->isVisibleTo(ecran));
    EXPECT_FALSE(ecran->boutonTicket()->isEnabled());
    EXPECT_FALSE(ecran->boutonFacture()->isEnabled());
}

TEST_F(BaseJournaux, AnnulationSansDroitOuSansCaisse) {
    journee();
    // The first set of rights shows no cancel button, the second adds 116 and shows it. The screen
    // is opened anew between the two.
    session.connecterComme(QStringLiteral("caissier"), {1, 115});
    ouvrir();
    ASSERT_TRUE(charges(1));
    choisir(0);
    EXPECT_FALSE(ecran->boutonAnnuler()->isVisibleTo(ecran));
    delete ecran;
    ecran = nullptr;
    session.connecterComme(QStringLiteral("caissier"), {1, 115, 116});
    ouvrir();
    ASSERT_TRUE(charges(1));
    choisir(0);
    ASSERT_TRUE(ecran->boutonAnnuler()->isVisibleTo(ecran));
    // The session has no register yet, so the click brings up the register dialog instead of the
    // confirmation, and nothing is written.
    ecran->boutonAnnuler()->click();
    ASSERT_NE(dialogue(), nullptr);
    EXPECT_EQ(dialogue()->objectName(), "DialogueCaisseRequise");
    // The two cancelled folios are those of journee(), one cashing and one order; a third would
    // mean that the refusal came too late.
    EXPECT_EQ(compter("folios", "statut = 'annule'"), 2);
    dialogue()->fermer(0);
    // With a register the refusal is the service's: another user's cashing.
    session.caisse = 2;
    sql("UPDATE folios SET cree_par = 8");
    ecran->boutonAnnuler()->click();
    ASSERT_NE(dialogue(), nullptr);
    dialogue()->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->click();
    ASSERT_TRUE(testsupport::attendre(
        [&] { return barre() == QString::fromUtf8("Vous ne pouvez annuler que vos propres opérations."); }, 20000))
        << barre().toStdString();
    EXPECT_EQ(compter("folios", "statut = 'annule'"), 2);
}

TEST_F(BaseJournaux, TicketRelaieEtCommandeIntrouvable) {
    journee();
    ouvrir();
    ASSERT_TRUE(charges(1));
    choisir(0);
    ecran->boutonTicket()->click();
    ASSERT_NE(dialogue(), nullptr);
    dialogue()->findChild<QPushButton*>(QStringLiteral("imprimerImpression"))->click();
    // The ticket is not printed here but placed in the queue table, where it must appear once,
    // with its type and the id of the selected cashing.
    ASSERT_TRUE(testsupport::attendre([&] { return compter("file_impression") == 1; }, 20000));
    EXPECT_EQ(valeur("SELECT type_document FROM file_impression"), "ticket_vente");
    EXPECT_EQ(valeur("SELECT folio_id FROM file_impression").toLongLong(), ecran->etat().selection()->id);

    // An order deleted meanwhile: the slip cannot be loaded.
    delete ecran;
    ecran = nullptr;
    ouvrir(false);
    ASSERT_TRUE(charges(1));
    choisir(0);
    // The row stays selected on screen while its folio is gone from the database, so the failure
    // can be seen only when the document is asked for.
    sql("DELETE FROM folios WHERE id = :id", {{"id", ecran->etat().selection()->id}});
    ecran->boutonFacture()->click();
    ASSERT_NE(dialogue(), nullptr);
    dialogue()->findChild<QPushButton*>(QStringLiteral("apercuImpression"))->click();
    ASSERT_TRUE(testsupport::attendre(
        [&] { return barre() == QString::fromUtf8("Impossible de charger les données de la commande"); }, 20000));
}

// The credit cashing of the day is stored closed with 5 500 still owed: its badge and its printed
// status read "Crédit", the cash one "Réglé".
TEST_F(BaseJournaux, UnCreditEncoreDuEstMarqueCredit) {
    journee();
    ouvrir();
    ASSERT_TRUE(charges(1));
    JournalModele* m = ecran->modele();
    ASSERT_EQ(m->rowCount(), 3);
    struct Cas {
        int64_t total;
        QString texte, teinte;
    };
    // Rows are found by their amount, which is different for each, so this test doesn't depend on
    // the order of the journal. A missing amount leaves the rank at -1 and stops the test before
    // the model is read.
    for (const Cas& c : {Cas{24000, QString::fromUtf8("Crédit"), QStringLiteral("orange")},
                         Cas{8500, QString::fromUtf8("Réglé"), QStringLiteral("vert")},
                         Cas{3000, QString::fromUtf8("Annulé"), QStringLiteral("rouge")}}) {
        int rang = -1;
        for (int i = 0; i < m->rowCount(); ++i)
            if (m->ligne(i).montantTotal == Montant::unites(c.total)) rang = i;
        ASSERT_GE(rang, 0) << c.total;
        const QModelIndex statut = m->index(rang, JournalModele::Statut);
        EXPECT_EQ(statut.data().toString(), c.texte) << c.total;
        EXPECT_EQ(statut.data(JournalModele::TeinteRole).toString(), c.teinte) << c.total;
    }
    ecran->_imprimerListe();
    // The dialog doesn't open at once: the list is read in the background first, so the test waits
    // for it instead of asserting right after the call.
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }, 20000));
    dialogue()->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    ApercuPdf* apercu = nullptr;
    // The preview is looked for again at each try, as it may not exist yet, and its bytes are read
    // once it reports being ready.
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            apercu = fenetre.findChild<ApercuPdf*>();
            return apercu && apercu->estPret();
        },
        30000));
    const QStringList lignes = testpdf::LecturePdf(apercu->octets()).lignesBrutes();
    // Returns the first printed line that holds the amount, with plain spaces, or an empty text,
    // which fails the checks below and makes them print all the lines.
    const auto ligneDe = [&](const QString& montant) {
        for (const QString& l : lignes)
            if (sansFines(l).contains(montant)) return sansFines(l);
        return QString();
    };
    // The mode comes just before the status, so a credit still owed ends with the word twice; the
    // cash sale ends with "Réglé".
    EXPECT_TRUE(ligneDe(QStringLiteral("24 000")).endsWith(QString::fromUtf8("Crédit Crédit")))
        << lignes.join(u'\n').toStdString();
    EXPECT_TRUE(ligneDe(QStringLiteral("8 500")).endsWith(QString::fromUtf8("Réglé")))
        << lignes.join(u'\n').toStdString();
}

// The list holds every row of the filters as they stand in the bar, not only the page on screen.
TEST_F(BaseJournaux, ListeImprimeeDeToutesLesPages) {
    // Written before the screen opens; the name and the A5 format must both be found again on the
    // paper.
    sql("UPDATE boutiques SET nom = 'Maquis Soleil', format_facture = 'A5'");
    serie(250);
    // This folio of the 3rd is inside the opening period but before the 5th, the start date set
    // below. It separates the list on screen, 251, from the printed one, 250.
    folio("encaissement", "ferme", 700, "2026-12-03 08:00:00");
    ouvrir();
    ASSERT_TRUE(charges(1));
    ASSERT_EQ(ecran->etat().total(), 251);
    ecran->definirDu(QDate(2026, 12, 5));  // not searched: the list still shows 251
    ecran->_imprimerListe();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }, 20000));
    // The dialog counts the rows for the dates in the bar, not those last loaded; the folio of the
    // 3rd is already out.
    EXPECT_EQ(sansFines(dialogue()->findChild<QLabel*>(QStringLiteral("texteChoix"))->text()),
              QString::fromUtf8("250 encaissement(s) — 05/12/2026 → 16/12/2026"));
    dialogue()->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            apercu = fenetre.findChild<ApercuPdf*>();
            return apercu && apercu->estPret();
        },
        30000));
    const testpdf::LecturePdf pdf(apercu->octets());
    EXPECT_EQ(pdf.taillePage(), QSizeF(419.53, 595.28));
    EXPECT_GT(pdf.pages(), 2);
    const QString t = sansFines(pdf.texte());
    EXPECT_TRUE(t.contains(QStringLiteral("MAQUIS SOLEIL")));
    EXPECT_TRUE(t.contains(QStringLiteral("Du 05/12/2026 au 16/12/2026")));
    EXPECT_TRUE(t.contains(QStringLiteral("250 encaissement(s)")));
    // 250 x 100 = 25 000: the 700 of the 3rd must be missing from the sum as well as from the
    // count.
    EXPECT_TRUE(t.contains(QStringLiteral("Total période : 25 000 FCFA")));
    // Both marks take the same number, which makes this the label of the last page, for example
    // "Page 3/3".
    EXPECT_TRUE(t.contains(QStringLiteral("Page %1/%1").arg(pdf.pages())));
}

}  // namespace

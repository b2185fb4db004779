// The return journal against the real server: the pager at 0, 100 and 101 returns, the search
// debounced and read once after the last keystroke, a period choice that waits for "Rechercher",
// filters back to page 1, the detail of a return, the cancellation by its author and the refusal of
// another's, the reprint relayed, and the listing previewed and read back; rendered in both themes
// and narrow, opened through the router and from the return screen.

#include "core/widgets/apercu_pdf.h"
#include "core/utils/formatters.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/retours/journal_retour_screen.h"
#include "screens/retours/retour_produit_screen.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Turns the two kinds of no-break space used in formatted amounts into plain spaces. Comparisons
// apply it to screen texts and to text read back from a PDF.
QString plat(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

class SessionJournal : public FauxSession {
public:
    // The same register 2 is written into the seeded returns and inserted in SetUp.
    std::optional<qint64> caisseId() const override { return 2; }
    QString caisseNom() const override { return QStringLiteral("Caisse bar"); }
};

class BaseJournal : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // Needed because a skip in the base SetUp ends that method and not this one.
        if (IsSkipped()) return;
        sql("INSERT INTO caisses (id, nom) VALUES (2, 'Caisse bar')");
        // Returns made by user 7 count as the session's own and those of user 8 as someone else's,
        // which the cancellation test relies on. User 30 is the server named on some returns.
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'caissier'), "
            "(8, 'Koné', 'Ali', 'ali', 'caissier'), (30, 'Yao', 'Koffi', 'yao', 'serveur')");
        sql("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (1, 'Castel', 500, 50)");
        // The telephone number contains "12", so that a search for 12 can match a client as well
        // as a return number.
        sql("INSERT INTO clients (id, nom, telephone, solde) VALUES (7, 'Koffi', '0712345678', 0)");
        TicketPrinterConfig c;
        // Reprints go to the relay queue, where a test can count them, and no printer is needed.
        c.reporterTicketsSurPc = true;
        c.sauvegarder();
        imprimantePoste.invaliderConfig();
    }
    void TearDown() override {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        // A test opens one screen or the other, and the pointer left null is harmless to delete.
        // Both go before the background tasks are awaited and the database is torn down.
        delete journal;
        delete retour;
        tache::attendreFin();
        testsupport::BaseDeDonneesTest::TearDown();
    }
    // `n` returns on 10 March, one line of 1 × 100 each, by user 7 unless told.
    void retours(int n, const char* statut = "valide", qint64 auteur = 7) {
        for (int i = 0; i < n; ++i) {
            // The returns share one timestamp, so their order in the list is settled by their
            // number, the highest first.
            sql("INSERT INTO retour_produit (boisson_id, quantite, prix_unitaire, montant, created_at, statut, "
                "caisse_id, cree_par) VALUES (1, 1, 100, 100, '2026-03-10 10:00:00', :s, 2, :u)",
                {{"s", statut}, {"u", auteur}});
            // The group takes the row's own id, known only after the insert. The NULL test limits
            // the update to the row just added, which makes each return a group of one.
            sql("UPDATE retour_produit SET groupe_id = id WHERE groupe_id IS NULL");
        }
    }
    // The default rights hold 105 alone, which opens the journal without the cancel button; tests
    // that cancel add 117.
    JournalRetourScreen* ouvrir(QSize taille = {1280, 800}, QList<int> droits = {105}) {
        session.connecterComme(QStringLiteral("caissier"), droits);
        fenetre.resize(taille);
        fenetre.show();
        journal = new JournalRetourScreen(db(), session, imprimantePoste, horloge, false, &fenetre);
        journal->resize(taille);
        journal->show();
        EXPECT_TRUE(charges(1));
        return journal;
    }
    // Loads are counted from the creation of the screen: 1 for the opening, then one more for each
    // page, search or filter read.
    bool charges(int n) {
        return testsupport::attendre([&] { return journal->chargementsTermines() >= n; }, 20000);
    }
    DialogueSuperpose* dialogue(const QString& nom) {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre))
            if (d->objectName() == nom) return d;
        return nullptr;
    }
    QString barre() {
        BarreMessage* b = BarreMessage::courante(&fenetre);
        return b ? b->texte() : QString();
    }
    // With the day fixed at 15 March 2026 the journal opens on the period from 1 to 15 March,
    // which contains the returns seeded on the 10th.
    HorlogeFixe horloge{QDateTime(QDate(2026, 3, 15), QTime(18, 0))};
    QWidget fenetre;
    SessionJournal session;
    ImprimantePoste imprimantePoste;
    JournalRetourScreen* journal = nullptr;
    RetourProduitScreen* retour = nullptr;
};

// One row of the pager table: how many returns to seed, the page text expected, and whether a next
// page exists. The name becomes the suffix of the test.
struct CasPager {
    const char* nom;
    int retours;
    const char* page;
    bool suivante;
};

class PagerJournal : public BaseJournal, public ::testing::WithParamInterface<CasPager> {};

TEST_P(PagerJournal, CompteEtFleches) {
    const CasPager& c = GetParam();
    // The returns must be in place before the screen opens, since opening performs the first read.
    retours(c.retours);
    ouvrir();
    EXPECT_EQ(journal->texteNombre()->text(), QStringLiteral("%1 retour(s)").arg(c.retours));
    EXPECT_EQ(journal->textePage()->text(), QString::fromLatin1(c.page));
    EXPECT_FALSE(journal->boutonPrecedente()->isEnabled());
    EXPECT_EQ(journal->boutonSuivante()->isEnabled(), c.suivante);
    // An empty journal has nothing to list, so its print button is off.
    EXPECT_EQ(journal->boutonImprimerListe()->isEnabled(), c.retours > 0);
    // The total covers the whole period and not the visible page: with 101 returns it is 101 × 100
    // = 10 100, although the page shows 100 of them.
    EXPECT_EQ(
        plat(journal->texteMontant()->text()),
        QStringLiteral("Montant Total : ") + plat(texteMontant(Montant::unites(100 * c.retours), StyleMontant::ecran)));
    // A page holds 100 returns, so 101 returns give 100 rows here and a single row on page 2.
    EXPECT_EQ(journal->table()->model()->rowCount(), std::min(c.retours, 100));
    if (!c.suivante) return;
    journal->boutonSuivante()->click();
    ASSERT_TRUE(charges(2));
    EXPECT_EQ(journal->textePage()->text(), "Page 2 / 2");
    EXPECT_EQ(journal->table()->model()->rowCount(), 1);
    EXPECT_TRUE(journal->boutonPrecedente()->isEnabled());
    EXPECT_FALSE(journal->boutonSuivante()->isEnabled());
    // A filter from page 2 comes back to page 1.
    journal->choisirStatut(QStringLiteral("valide"));
    ASSERT_TRUE(charges(3));
    EXPECT_EQ(journal->etat().page, 1);
}

INSTANTIATE_TEST_SUITE_P(Cas, PagerJournal,
                         ::testing::Values(CasPager{"Aucun", 0, "Page 1 / 1", false},
                                           CasPager{"Cent", 100, "Page 1 / 1", false},
                                           CasPager{"CentUn", 101, "Page 1 / 2", true}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(BaseJournal, RechercheDiffereeEtPeriodeAttendantRechercher) {
    // Fourteen returns, so that number 12 exists and the matches can be counted by hand.
    retours(14);
    sql("UPDATE retour_produit SET client_id = 7 WHERE id = 3");
    ouvrir();
    ASSERT_EQ(journal->etat().total, 14);
    // A new start day shows in the footer and reads nothing.
    journal->definirDu(QDate(2026, 3, 11));
    testsupport::attendreRepos();
    EXPECT_EQ(journal->chargementsTermines(), 1);
    EXPECT_EQ(journal->textePeriode()->text(), "Période : 11/03/2026 → 15/03/2026");
    // The returns date from 10 March, so a read starting on the 11th would have found none. The
    // unchanged 14 shows that the new date is not applied yet.
    EXPECT_EQ(journal->etat().total, 14);
    // The start day is put back because the next search reads with the period now on display; left
    // at the 11th, it would find nothing.
    journal->definirDu(QDate(2026, 3, 1));
    // Two keystrokes, one read once the typing stops.
    QTest::keyClicks(journal->champRecherche(), QStringLiteral("12"));
    // Checked straight after typing, before the delay has run out: the keystrokes have read
    // nothing yet.
    EXPECT_EQ(journal->chargementsTermines(), 1);
    ASSERT_TRUE(charges(2));
    testsupport::attendreRepos();
    // The pause leaves time for a second read to show itself; the count stays at 2, so both
    // keystrokes shared one.
    EXPECT_EQ(journal->chargementsTermines(), 2);
    // Return number 12, and the client whose telephone holds 12.
    EXPECT_EQ(journal->etat().total, 2);
    // "passage" finds the returns without client.
    journal->champRecherche()->clear();
    QTest::keyClicks(journal->champRecherche(), QStringLiteral("passage"));
    // Return starts the search at once. The later check that the count stays at 3 makes sure the
    // delayed search does not run a second time.
    QTest::keyClick(journal->champRecherche(), Qt::Key_Return);
    ASSERT_TRUE(charges(3));
    // One return out of 14 was given a client, which leaves 13 without.
    EXPECT_EQ(journal->etat().total, 13);
    testsupport::attendreRepos();
    EXPECT_EQ(journal->chargementsTermines(), 3);
}

TEST_F(BaseJournal, DetailAnnulationEtRefusDUnAutre) {
    // On a fresh table return 1 belongs to user 7 and return 2 to user 8, so the second is the one
    // the session may not cancel.
    retours(1, "valide", 7);
    retours(1, "valide", 8);
    sql("UPDATE retour_produit SET serveur_id = 30, serveur_nom_cache = 'yao' WHERE id = 2");
    ouvrir({1280, 800}, {105, 117});
    ASSERT_EQ(journal->etat().lignes.size(), 2);
    // Newest first: both on the same minute, the higher number first.
    const int autre = journal->etat().lignes[0].id == 2 ? 0 : 1;
    // The argument is a row of the list and not a return number, which is why the row of return 2
    // was looked up first.
    journal->_chargerDetail(autre);
    ASSERT_TRUE(testsupport::attendre([&] { return journal->detailsTermines() == 1; }, 20000));
    EXPECT_EQ(journal->etat().detail.size(), 1);
    // The right 117 shows the button even on someone else's return. Ownership is checked when the
    // cancellation is confirmed.
    EXPECT_TRUE(journal->boutonAnnuler()->isVisibleTo(journal));
    EXPECT_TRUE(journal->boutonImprimer()->isVisibleTo(journal));
    EXPECT_EQ(journal->panneauDetail()->findChild<QLabel*>(QStringLiteral("serveurDetailRetour"))->text(),
              "Serveur : yao");
    journal->_annulerRetour();
    DialogueSuperpose* d = dialogue(QStringLiteral("annulationRetour"));
    ASSERT_TRUE(d);
    d->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !barre().isEmpty(); }, 20000));
    EXPECT_EQ(barre(), "Vous ne pouvez annuler que vos propres opérations.");
    // The refusal reloads nothing and keeps the selection, so the user stays on the same return.
    EXPECT_EQ(journal->chargementsTermines(), 1);
    ASSERT_TRUE(journal->etat().selection);

    // With two rows, 1 − autre is the other one: 0 gives 1 and 1 gives 0.
    journal->_chargerDetail(1 - autre);
    ASSERT_TRUE(testsupport::attendre([&] { return journal->detailsTermines() == 2; }, 20000));
    // Read before cancelling, because success clears the selection and the id is needed for the
    // checks that follow.
    const qint64 id = journal->etat().selection->id;
    journal->_annulerRetour();
    dialogue(QStringLiteral("annulationRetour"))->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->click();
    ASSERT_TRUE(charges(2));
    EXPECT_EQ(barre(), QStringLiteral("Retour #%1 annulé avec succès").arg(id));
    EXPECT_FALSE(journal->etat().selection);
    EXPECT_EQ(valeur("SELECT statut FROM retour_produit WHERE groupe_id = :g", {{"g", id}}), "annule");
    // Cancelled: greyed, neither button; still counted with "Tous".
    EXPECT_EQ(journal->etat().total, 2);
    // The list was read again, so the row of the cancelled return is looked up afresh by its id.
    const int rang = journal->etat().lignes[0].id == id ? 0 : 1;
    journal->_chargerDetail(rang);
    ASSERT_TRUE(testsupport::attendre([&] { return journal->detailsTermines() == 3; }, 20000));
    EXPECT_FALSE(journal->boutonAnnuler()->isVisibleTo(journal));
    EXPECT_FALSE(journal->boutonImprimer()->isVisibleTo(journal));

    // The other return, reprinted through the relay.
    journal->_chargerDetail(1 - rang);
    ASSERT_TRUE(testsupport::attendre([&] { return journal->detailsTermines() == 4; }, 20000));
    journal->_reimprimerTicket();
    ASSERT_TRUE(dialogue(QStringLiteral("ticketRetour")));
    dialogue(QStringLiteral("ticketRetour"))->findChild<QPushButton*>(QStringLiteral("imprimer"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return compter("file_impression") == 1; }, 20000));
    EXPECT_EQ(valeur("SELECT type_document FROM file_impression"), "retour");
    EXPECT_EQ(valeur("SELECT montant_cache FROM file_impression"), "100.00");
}

// Without the right 117 the detail can still be reprinted but not cancelled, even though the
// return belongs to the user.
TEST_F(BaseJournal, SansDroitDAnnulerSeulImprimer) {
    retours(1);
    ouvrir({1280, 800}, {105});
    journal->_chargerDetail(0);
    ASSERT_TRUE(testsupport::attendre([&] { return journal->detailsTermines() == 1; }, 20000));
    EXPECT_FALSE(journal->boutonAnnuler()->isVisibleTo(journal));
    EXPECT_TRUE(journal->boutonImprimer()->isVisibleTo(journal));
}

TEST_F(BaseJournal, ListeEnApercuRelueAvecLesAnnules) {
    // A5 sets the page size checked below, and the shop name in mixed case shows that the listing
    // prints it in capitals.
    sql("UPDATE boutiques SET format_facture = 'A5', nom = 'Cave Akwaba'");
    retours(3);
    retours(2, "annule");
    ouvrir();
    journal->_imprimerListe();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue(QStringLiteral("impressionJournalRetours")); }, 20000));
    DialogueSuperpose* d = dialogue(QStringLiteral("impressionJournalRetours"));
    EXPECT_EQ(plat(d->findChild<QLabel*>(QStringLiteral("texteChoix"))->text()),
              "5 retour(s) — 01/03/2026 → 15/03/2026");
    d->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    ApercuPdf* apercu = nullptr;
    // The preview is built after the click. The search gives null until it exists, and estPret
    // must also hold before its bytes can be read.
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            apercu = fenetre.findChild<ApercuPdf*>();
            return apercu && apercu->estPret();
        },
        20000));
    const testpdf::LecturePdf pdf(apercu->octets());
    // A5 in points: 148 mm / 25.4 × 72 = 419.53 and 210 mm / 25.4 × 72 = 595.28.
    EXPECT_EQ(pdf.taillePage(), QSizeF(419.53, 595.28));
    const QString t = plat(pdf.texte());
    EXPECT_TRUE(t.contains(QStringLiteral("CAVE AKWABA")));
    EXPECT_TRUE(t.contains(QStringLiteral("JOURNAL DES RETOURS")));
    EXPECT_TRUE(t.contains(QStringLiteral("5 retour(s)")));
    // Cancelled returns count in this total: three valid and two cancelled ones at 100 give 500.
    EXPECT_TRUE(t.contains(QStringLiteral("Total période : 500 FCFA")));
    EXPECT_TRUE(t.contains(QStringLiteral("Annulé")));
    EXPECT_TRUE(t.contains(QStringLiteral("Page 1/1")));
}

// In both themes, wide and narrow, and inside the return screen's dialog.
class RenduJournal : public testsupport::RenduDe<BaseJournal> {
protected:
    // Hides the two-argument version of the base class to fix the window and to let the layout
    // settle before each picture.
    void capturer(const QString& nom) {
        testsupport::attendreRepos();
        RenduDe::capturer(fenetre, nom);
    }
};

TEST_P(RenduJournal, ListeDetailEtCartes) {
    retours(4);
    retours(1, "annule");
    // Gives return 2 a client, a refund to the account and a server, so that the detail picture
    // shows these fields filled.
    sql("UPDATE retour_produit SET client_id = 7, mode_remboursement = 'compte', serveur_id = 30, "
        "serveur_nom_cache = 'yao' WHERE id = 2");
    ouvrir(GetParam().taille, {105, 117});
    // Below 700 the journal shows cards in place of the table; the 600-wide size in the list of
    // cases exercises that side.
    const bool etroit = GetParam().taille.width() < 700;
    EXPECT_EQ(journal->etroit(), etroit);
    EXPECT_EQ(journal->cartes()->isVisibleTo(journal), etroit);
    capturer(QStringLiteral("journal_retours"));
    // The newest comes first, so the five returns are listed 5, 4, 3, 2, 1, and row 3 is return 2,
    // the one completed above.
    journal->_chargerDetail(3);
    ASSERT_TRUE(testsupport::attendre([&] { return journal->detailsTermines() == 1; }, 20000));
    // Narrow: the detail in place of the cards, without the footer.
    EXPECT_EQ(journal->pied()->isVisibleTo(journal), !etroit);
    capturer(QStringLiteral("journal_retours_detail"));
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduJournal,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(600, 800)})),
                         testsupport::nomCasRendu);

TEST_F(BaseJournal, OuvertDepuisLEcranDeRetourAvecSonBoutonFermer) {
    retours(2);
    // The user gets 104 in addition to the journal's 105, as this test starts from the return
    // screen.
    session.connecterComme(QStringLiteral("caissier"), {104, 105});
    fenetre.resize(1280, 800);
    fenetre.show();
    retour = new RetourProduitScreen(db(), session, imprimantePoste, horloge, &fenetre);
    retour->resize(fenetre.size());
    retour->show();
    ASSERT_TRUE(testsupport::attendre([&] { return retour->chargementsTermines() == 1; }, 20000));
    retour->_ouvrirJournalRetours();
    DialogueSuperpose* d = dialogue(QStringLiteral("dialogJournalRetours"));
    ASSERT_TRUE(d);
    // This journal belongs to the dialog and is looked up inside it. The fixture's own pointer
    // stays null, so TearDown does not delete it twice.
    auto* j = d->findChild<JournalRetourScreen*>();
    ASSERT_TRUE(j);
    ASSERT_TRUE(testsupport::attendre([&] { return j->chargementsTermines() == 1; }, 20000));
    EXPECT_EQ(j->etat().total, 2);
    // Inside the dialog the journal shows its own close button, and clicking it must close the
    // dialog around it.
    EXPECT_TRUE(j->boutonFermer()->isVisibleTo(j));
    testsupport::attendreRepos();
    testsupport::capturer(fenetre, QStringLiteral("journal_retours_dialogue"));
    j->boutonFermer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !dialogue(QStringLiteral("dialogJournalRetours")); }));
}

}  // namespace

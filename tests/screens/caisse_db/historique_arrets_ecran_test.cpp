// The closing history screen against the real server, in both themes at two window sizes: the
// month's active closings as a table or cards with their totals, the detail, and a cancellation
// confirmed and reloaded; then the filters (register, debounced agent search, Enter), the dates that
// wait for a reload while the printed list keeps the loaded period, the service's refusal shown in
// red, the empty period, and the cancel action hidden from a cashier who did not close.

#include "core/utils/horloge.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/caisse/dialog_detail_arret.h"
#include "screens/caisse/historique_arrets_screen.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Seeds four closings on a fixed clock's day and drives the closing history screen over them. Two
// fixtures share one base: a rendered one that walks through list, detail and cancellation in each
// theme and size, and a plain one at 1280 x 800 for the filters. Loads run in the background, so
// tests wait on the screen's counts of started and finished loads before reading the list, the
// message bar or the database. Amounts are compared once their narrow and ordinary no-break spaces
// have become plain spaces.
QString sansEspacesFines(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// Has no SetUp of its own: a derived fixture runs the database SetUp, returns if the test was
// skipped, then calls preparer().
class BaseHistoriqueArrets : public testsupport::BaseDeDonneesTest {
protected:
    // The rows and the session come before the screen because its first load starts without any
    // test asking for it.
    void preparer(QSize taille) {
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'admin'), "
            "(20, 'Koné', 'Ali', 'ali', 'caissier')");
        // Register 5 gets no closing at all, which gives the empty list one test needs.
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar'), (4, 'Caisse dépôt'), (5, 'Caisse terrasse')");
        const QDate j = horloge.aujourdhui();
        // Register 3: an early and a later closing by Ali, a cancelled one; register 4: one by Awa.
        tot = arret(j, "08:00:00", 3, 20, "Ali Koné", 10000, 10000);
        // Recorded by user 20 like the others of register 3, but under another agent text: a
        // search for "Ali" hides it while it remains the register's latest active closing. Its gap
        // is 19000 - 20000 = -1000.
        tard = arret(j, "09:00:00", 3, 20, "Fatou Sow", 20000, 19000);
        // The latest by time, yet cancelled: it must stay out of the list and must not prevent the
        // 09:00 closing from being cancelled.
        arret(j, "09:30:00", 3, 20, "Ali Koné", 5000, 5000, "annule");
        depot = arret(j, "08:30:00", 4, 7, "Awa Diop", 8000, 8500);
        session.connecterComme(QStringLiteral("admin"));
        fenetre.resize(taille);
        ecran = new HistoriqueArretsScreen(&db(), &session, imprimante, &fenetre, horloge);
        ecran->resize(fenetre.size());
        fenetre.show();
    }
    // The period runs from midnight to the given time, which is also the creation time. Mobile
    // money is 1000 on both sides, so the gap of a closing comes from cash alone: `compte` -
    // `especes`.
    qint64 arret(const QDate& jour, const char* heure, qint64 caisse, qint64 par, const char* agent, qint64 especes,
                 qint64 compte, const char* statut = "actif") {
        // The pattern ends with a space, so 18 March and "09:00:00" give "2026-03-18 09:00:00".
        const QString quand = jour.toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(heure);
        return qint64(sql("INSERT INTO caisses_arrets (periode_debut, periode_fin, created_at, caisse_id, cree_par, "
                          "agent_texte, statut, sys_especes, cnt_especes, sys_mobile, cnt_mobile) VALUES "
                          "(:d, :q, :q, :c, :u, :a, :s, :e, :n, 1000, 1000)",
                          {{"d", jour.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))},
                           {"q", quand},
                           {"c", caisse},
                           {"u", par},
                           {"a", agent},
                           {"s", statut},
                           {"e", especes},
                           {"n", compte}})
                          .dernierId);
    }
    void TearDown() override {
        // Some tests end with a dialog still open. Dialogs are closed before the screen is
        // deleted, and tasks end before the database fixture is torn down.
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        delete ecran;
        tache::attendreFin();
        BaseDeDonneesTest::TearDown();
    }
    // Reaching the count is not enough: a further load may already be running and would replace
    // the list under the checks that follow.
    bool attendreChargement(int n) {
        return testsupport::attendre([&] { return ecran->chargementsTermines() >= n && !ecran->enChargement(); },
                                     20000);
    }
    DialogueSuperpose* dialogue() {
        const auto d = DialogueSuperpose::ouverts(&fenetre);
        return d.isEmpty() ? nullptr : d.first();
    }
    // Keeps the order of the list, so comparing ids also checks the sorting.
    QList<qint64> ids() const {
        QList<qint64> r;
        for (const auto& a : ecran->arrets()) r << a.id;
        return r;
    }
    const ArretHistorique& arretListe(qint64 id) const {
        for (const auto& a : ecran->arrets())
            if (a.id == id) return a;
        // Static because a reference to it is returned and must outlive the call; an id absent
        // from the list gets this default record.
        static ArretHistorique aucun;
        return aucun;
    }
    // Empty when no bar is shown, which lets a test wait for a message to appear.
    QString barre() {
        BarreMessage* b = BarreMessage::courante(&fenetre);
        return b ? b->texte() : QString();
    }

    // The day the screen opens on: its month is the period shown.
    HorlogeFixe horloge{QDateTime(QDate(2026, 3, 18), QTime(14, 30))};
    QWidget fenetre;
    FauxSession session;
    ImprimantePoste imprimante;
    // Null until preparer() runs, so TearDown can delete it after a skipped test as well.
    HistoriqueArretsScreen* ecran = nullptr;
    // Ids returned by arret(). The cancelled closing's id is not kept, since no test expects to
    // see it.
    qint64 tot = 0, tard = 0, depot = 0;
};

class EcranArrets : public testsupport::RenduDe<BaseHistoriqueArrets> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        if (IsSkipped()) return;
        preparer(GetParam().taille);
    }
    void capturer(const QString& nom) {
        QCoreApplication::processEvents();
        RenduDe::capturer(fenetre, QStringLiteral("arrets_") + nom);
    }
};

TEST_P(EcranArrets, ListeDetailEtAnnulation) {
    ASSERT_TRUE(attendreChargement(1));
    // Latest first: 09:00, 08:30, 08:00. The cancelled 09:30 closing is absent.
    EXPECT_EQ(ids(), (QList<qint64>{tard, depot, tot}));
    // From 1100 pixels wide the closings are table rows, below that cards; the object name
    // searched next follows the mode.
    EXPECT_EQ(ecran->modeTableau(), GetParam().taille.width() >= 1100);
    EXPECT_EQ(
        ecran
            ->findChildren<QWidget*>(ecran->modeTableau() ? QStringLiteral("ligneArret") : QStringLiteral("carteArret"))
            .size(),
        3);
    EXPECT_EQ(ecran->pied()->findChild<QLabel*>(QStringLiteral("nombreArrets"))->text(), QStringLiteral("3 arret(s)"));
    // -1 000 on the bar, +500 at the depot.
    EXPECT_TRUE(sansEspacesFines(ecran->pied()->findChild<QLabel*>(QStringLiteral("ecartTotal"))->text())
                    .contains(QStringLiteral("-500")));
    EXPECT_TRUE(ecran->boutonImprimerListe()->isEnabled());
    // The three registers and one further entry.
    EXPECT_EQ(ecran->listeCaisses()->count(), 4);
    // The widths measured below count only once the layouts have settled.
    testsupport::attendreRepos();
    // Every row's date and time is shown whole.
    for (QWidget* ligne : ecran->findChildren<QWidget*>(QStringLiteral("ligneArret"))) {
        // In card mode there is no such row and the loop does nothing. value(0) gives null for a
        // row without labels, which the next line turns into a failure.
        auto* date = ligne->findChildren<QLabel*>().value(0);
        ASSERT_TRUE(date);
        // A label narrower than its text's advance would cut the date.
        EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(date->text())) << date->text().toStdString();
    }
    capturer(QStringLiteral("liste"));

    ecran->_ouvrirDetail(arretListe(tard));
    auto* detail = qobject_cast<DialogDetailArret*>(dialogue());
    ASSERT_NE(detail, nullptr);
    ASSERT_NE(detail->boutonAnnuler(), nullptr);
    capturer(QStringLiteral("detail"));
    detail->boutonAnnuler()->click();
    // Waits for a dialog that is not the detail: testing only for an open dialog could succeed on
    // the detail itself.
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() && !qobject_cast<DialogDetailArret*>(dialogue()); }));
    capturer(QStringLiteral("confirmation"));
    auto* oui = dialogue()->findChild<QPushButton*>(QStringLiteral("actionConfirmer"));
    EXPECT_EQ(oui->text(), QStringLiteral("Oui, annuler"));
    EXPECT_EQ(dialogue()->findChild<QPushButton*>(QStringLiteral("actionRefuser"))->text(), QStringLiteral("Non"));
    // Read before the click, so the reload cannot finish before it is counted.
    const int avant = ecran->chargementsTermines();
    oui->click();
    ASSERT_TRUE(attendreChargement(avant + 1));
    EXPECT_EQ(barre(), QStringLiteral("Arrêt annulé."));
    EXPECT_EQ(ids(), (QList<qint64>{depot, tot}));
    // The row stays in the table with another status; cancelling does not delete it.
    EXPECT_EQ(valeur("SELECT statut FROM caisses_arrets WHERE id = :id", {{"id", tard}}), QStringLiteral("annule"));

    ecran->_imprimerListe();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    capturer(QStringLiteral("impression_liste"));
    dialogue()->fermer(0);
}

// Three sizes are passed here; at 1366 pixels the width is over the 1100 limit and shows the
// table.
INSTANTIATE_TEST_SUITE_P(Themes, EcranArrets,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(1366, 768)})),
                         testsupport::nomCasRendu);

class FiltresArrets : public BaseHistoriqueArrets {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        TolvaneApp::appliquerTheme(false);
        preparer({1280, 800});
        // Uses up the first load, so the tests of this fixture count from 2. A failure here keeps
        // the test body from running.
        ASSERT_TRUE(attendreChargement(1));
    }
};

TEST_F(FiltresArrets, LaPeriodeOuverteEstLeMoisDuJourDeLHorloge) {
    EXPECT_EQ(ecran->du(), QDate(2026, 3, 1));
    // The end is the clock's day, not the last day of the month.
    EXPECT_EQ(ecran->au(), QDate(2026, 3, 18));
    EXPECT_EQ(ecran->arrets().size(), 3);
}

TEST_F(FiltresArrets, CaisseRechercheDiffereeEtEntree) {
    ecran->choisirCaisse(4);
    ASSERT_TRUE(attendreChargement(2));
    EXPECT_EQ(ids(), QList<qint64>{depot});
    ecran->choisirCaisse(std::nullopt);
    ASSERT_TRUE(attendreChargement(3));

    // Two letters typed quickly: one reload, after the last one.
    const int lances = ecran->chargementsLances();
    ecran->champRecherche()->setText(QStringLiteral("A"));
    ecran->champRecherche()->setText(QStringLiteral("Al"));
    EXPECT_EQ(ecran->chargementsLances(), lances);
    // Both conditions are needed: the delay may still be running with no load begun, or the load
    // it started may not be finished.
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran->rechercheEnAttente() && !ecran->enChargement(); }));
    EXPECT_EQ(ecran->chargementsLances(), lances + 1);
    // The 09:00 closing was recorded by Ali's user too, but its agent text is "Fatou Sow": the
    // search goes by that text.
    EXPECT_EQ(ids(), QList<qint64>{tot});

    // Enter reloads at once; the pending timer still reloads once more.
    ecran->champRecherche()->setText(QStringLiteral("Fatou"));
    // Emits the signal by name. Sender and receiver share a thread, so the call is direct and the
    // new load is already counted on the next line.
    QMetaObject::invokeMethod(ecran->champRecherche(), "returnPressed");
    EXPECT_EQ(ecran->chargementsLances(), lances + 2);
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran->rechercheEnAttente() && !ecran->enChargement(); }));
    // One load for the delayed "Al", one for Enter, one for the delay that Enter left running.
    EXPECT_EQ(ecran->chargementsLances(), lances + 3);
    EXPECT_EQ(ids(), QList<qint64>{tard});
}

TEST_F(FiltresArrets, LesDatesAttendentLeRechargementEtLaListeImprimeeGardeLaPeriodeChargee) {
    const QDate du = ecran->du(), au = ecran->au();
    const int lances = ecran->chargementsLances();
    // The fields go to 1 and 28 February 2026 while the loaded list stays on 1 to 18 March.
    ecran->definirDu(du.addMonths(-1));
    ecran->definirAu(du.addDays(-1));  // the month before: none of the closings
    EXPECT_EQ(ecran->chargementsLances(), lances);
    EXPECT_EQ(ecran->findChild<QPushButton*>(QStringLiteral("dateDu"))->text(),
              du.addMonths(-1).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(ecran->arrets().size(), 3);

    ConfigCave c;
    c.nom = QStringLiteral("Cave");
    const auto periode = [](const QDate& a, const QDate& b) {
        return QStringLiteral("Du ") + a.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" au ") +
               b.toString(QStringLiteral("dd/MM/yyyy"));
    };
    // The fields already show February, but the PDF must carry the dates its rows were loaded
    // with: "Du 01/03/2026 au 18/03/2026".
    const QString avant = testpdf::LecturePdf(ecran->listePdf(c)).texte(false);
    EXPECT_TRUE(avant.contains(periode(du, au))) << avant.toStdString();

    ecran->_charger();
    ASSERT_TRUE(attendreChargement(2));
    EXPECT_TRUE(ecran->arrets().isEmpty());
    EXPECT_EQ(ecran->duCharge(), du.addMonths(-1));
    // Nothing loaded: nothing to print, and a start after the end is allowed and yields nothing.
    EXPECT_FALSE(ecran->boutonImprimerListe()->isEnabled());
    // From 18 March back to 28 February.
    ecran->definirDu(au);
    ecran->definirAu(du.addDays(-1));
    ecran->_charger();
    ASSERT_TRUE(attendreChargement(3));
    EXPECT_TRUE(ecran->arrets().isEmpty());
}

TEST_F(FiltresArrets, UnArretPlusRecentCacheParLeFiltreFaitRefuserLAnnulation) {
    ecran->champRecherche()->setText(QStringLiteral("Ali"));
    QMetaObject::invokeMethod(ecran->champRecherche(), "returnPressed");
    // Lets the delayed reload finish too; otherwise it could come later and upset the count
    // compared after the refusal.
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran->rechercheEnAttente() && !ecran->enChargement(); }));
    ASSERT_EQ(ids(), QList<qint64>{tot});
    // The screen judges by the rows it has loaded. With the 09:00 closing filtered out, the 08:00
    // one looks like the latest, so the refusal has to come from further down.
    EXPECT_TRUE(ecran->_estDernierActif(arretListe(tot)));
    const int termines = ecran->chargementsTermines();
    ecran->_confirmerAnnulation(arretListe(tot));
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    dialogue()->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !barre().isEmpty(); }));
    EXPECT_EQ(barre(), QStringLiteral("Seul le dernier arrêt de cette caisse peut être annulé."));
    EXPECT_EQ(BarreMessage::courante(&fenetre)->genre(), BarreMessage::Genre::erreur);
    // A refusal triggers no reload, and the list and the stored status stay as they were.
    EXPECT_EQ(ecran->chargementsTermines(), termines);
    EXPECT_EQ(ids(), QList<qint64>{tot});
    EXPECT_EQ(valeur("SELECT statut FROM caisses_arrets WHERE id = :id", {{"id", tot}}), QStringLiteral("actif"));
}

TEST_F(FiltresArrets, PeriodeVideEtCaissierSansDroit) {
    ecran->choisirCaisse(5);
    ASSERT_TRUE(attendreChargement(2));
    EXPECT_TRUE(ecran->texteVide()->isVisible());
    EXPECT_EQ(ecran->texteVide()->text(), QStringLiteral("Aucun arret sur cette periode"));
    EXPECT_EQ(ecran->pied()->findChild<QLabel*>(QStringLiteral("nombreArrets"))->text(), QStringLiteral("0 arret(s)"));
    // A zero gap is written with a plus sign.
    EXPECT_EQ(sansEspacesFines(ecran->pied()->findChild<QLabel*>(QStringLiteral("ecartTotal"))->text()),
              QStringLiteral("+0 FCFA"));
    EXPECT_FALSE(ecran->boutonImprimerListe()->isEnabled());

    // A cashier who did not close it sees no cancel action.
    session.connecterComme(QStringLiteral("caissier"));
    ecran->choisirCaisse(std::nullopt);
    ASSERT_TRUE(attendreChargement(3));
    ecran->_ouvrirDetail(arretListe(tard));
    auto* detail = qobject_cast<DialogDetailArret*>(dialogue());
    ASSERT_NE(detail, nullptr);
    // The button is absent for this user, not merely disabled.
    EXPECT_EQ(detail->boutonAnnuler(), nullptr);
}

}  // namespace

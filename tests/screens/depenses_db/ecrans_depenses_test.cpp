// The expenses and bank deposits screens against the real server, in both themes at two window
// sizes: the month's expenses with their totals, the detail, the entry dialog saving and the list
// reloading; the deposits with their form. Then a register being closed refusing the entry dialog
// until it is released, a failed deposit deletion said in the red bar, and both listings previewed
// through the listing flow and read back.

#include "core/theme/app_theme.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "faux_session.h"
#include "pdf/outils/lecture_pdf.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/depenses/depenses_caisse_screen.h"
#include "screens/depenses/dialog_depense.h"
#include "screens/depenses/versement_bancaire_screen.h"
#include "services/commun/database_service.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Replaces the narrow and the ordinary no-break spaces with plain ones, so that formatted amounts
// can be compared with literals typed here. The text is taken by value, so the caller's string is
// untouched.
QString sansFines(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// A cashier of register 3.
class SessionCaisse : public FauxSession {
public:
    // The id must match the register inserted by preparer(); the entry test later reads it back
    // from the saved expense.
    std::optional<qint64> caisseId() const override { return 3; }
    QString caisseNom() const override { return QStringLiteral("Caisse bar"); }
};

// Shared ground of the rendered tests and the action tests. A derived SetUp() starts the database,
// then calls preparer(); the test opens a screen with one of the ouvrir methods and waits for its
// load before reading anything from it.
class BaseEcransDepenses : public testsupport::BaseDeDonneesTest {
protected:
    // Users, register, banks and accounts go in before the expenses and deposits that refer to
    // them by id. The session is connected before any screen is built on it.
    void preparer(QSize taille) {
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (7, 'Diop', 'Awa', 'awa', 'admin'), "
            "(20, 'Koné', 'Ali', 'ali', 'caissier')");
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
        sql("INSERT INTO banques (id, nom) VALUES (1, 'SGBCI'), (2, 'Ecobank')");
        sql("INSERT INTO comptes_bancaires (id, banque_id, intitule, numero_compte) VALUES (10, 1, 'Courant', "
            "'CI-001')");
        // The rows are dated today because the screens opened on the system clock show a period
        // that ends today.
        const QDate j = QDate::currentDate();
        // The author's id also picks the cached name: 7 gives "Awa Diop", any other id gives "Ali
        // Koné".
        auto depense = [&](const char* desc, const char* cat, const char* type, int montant, qint64 par) {
            sql("INSERT INTO depenses (date, description, categorie, beneficiaire, type, montant, mode_reglement, "
                "piece_ref, cree_par, agent_nom_cache, caisse_id, caisse_texte) VALUES (:d, :desc, :cat, '', :t, :m, "
                "'especes', '', :u, :a, 3, 'Caisse bar')",
                {{"d", j.toString(QStringLiteral("yyyy-MM-dd"))},
                 {"desc", desc},
                 {"cat", cat},
                 {"t", type},
                 {"m", montant},
                 {"u", par},
                 {"a", par == 7 ? "Awa Diop" : "Ali Koné"}});
        };
        // The three amounts make 12500 + 150000 + 8000 = 170500, the total expected on screen and
        // in the PDF. Changing one means changing those expectations.
        depense("Achat de glace", "Approvisionnement divers", "caisse", 12500, 20);
        depense("Loyer du maquis", "Fonctionnement du local", "comptable", 150000, 7);
        depense("Carburant — Transport boissons", "Transport / logistique", "caisse", 8000, 7);
        auto versement = [&](qint64 banque, std::optional<qint64> compte, int montant, const char* ref) {
            sql("INSERT INTO versements_bancaires (date, banque_id, compte_bancaire_id, montant, mode, reference, "
                "notes, "
                "cree_par, agent_nom_cache) VALUES (:d, :b, :c, :m, 'especes', :r, '', 7, 'Awa Diop')",
                {{"d", j.toString(QStringLiteral("yyyy-MM-dd"))},
                 {"b", banque},
                 {"c", compte},
                 {"m", montant},
                 {"r", ref}});
        };
        // 250000 + 90000 = 340000, the total the deposit tests look for. The second deposit has
        // neither account nor reference, so the list is also shown with those missing.
        versement(1, 10, 250000, "BV-118");
        versement(2, std::nullopt, 90000, "");
        session.connecterComme(QStringLiteral("admin"));
        fenetre.resize(taille);
        fenetre.show();
    }
    // The order matters: dialogs are closed while their screen still exists, then the screens go,
    // then the background tasks are waited for, and only then does the base class do its own
    // cleaning up.
    void TearDown() override {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        // Both pointers are null unless a test opened the screen, and deleting null does nothing.
        // A test that deletes a screen itself must set its pointer back to null.
        delete depenses;
        delete versements;
        tache::attendreFin();
        testsupport::BaseDeDonneesTest::TearDown();
    }
    DepensesCaisseScreen* ouvrirDepenses() {
        depenses = new DepensesCaisseScreen(db(), session, Horloge::systeme(), &fenetre);
        // The screen is a plain child of the window, outside any layout, so it is given the
        // window's size by hand. A test that wants another width must resize the window before
        // opening the screen.
        depenses->resize(fenetre.size());
        depenses->show();
        return depenses;
    }
    VersementBancaireScreen* ouvrirVersements() {
        versements = new VersementBancaireScreen(db(), session, Horloge::systeme(), &fenetre);
        versements->resize(fenetre.size());
        versements->show();
        return versements;
    }
    // The count of finished loads is cumulative: 1 is the opening load, 2 the reload after a save.
    // The loading flag is checked as well, so the list is not read while another load is running.
    bool chargees(int n) {
        return testsupport::attendre(
            [&] { return depenses->chargementsTermines() >= n && !depenses->etat().chargement; }, 20000);
    }
    bool versementsCharges(int n) {
        return testsupport::attendre([&] { return versements->chargementsTermines() >= n; }, 20000);
    }
    // Gives the first open dialog, or null when there is none. When one dialog covers another the
    // first is the one on top, which the tests of the closing register and of the calendars rely
    // on.
    DialogueSuperpose* dialogue() {
        const auto d = DialogueSuperpose::ouverts(&fenetre);
        return d.isEmpty() ? nullptr : d.first();
    }
    // Returns an empty text when no bar is shown, so a test can compare it without checking for
    // null.
    QString barre() {
        BarreMessage* b = BarreMessage::courante(&fenetre);
        return b ? b->texte() : QString();
    }
    // Members are destroyed in reverse order, so the session goes before the window. TearDown()
    // deletes the screens earlier, so none is left as a child of the window once its session is
    // gone.
    QWidget fenetre;
    SessionCaisse session;
    DepensesCaisseScreen* depenses = nullptr;
    VersementBancaireScreen* versements = nullptr;
};

class EcransDepenses : public testsupport::RenduDe<BaseEcransDepenses> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        // A skip in the base SetUp() only returns from that function, so it is checked again here
        // before any SQL is sent.
        if (IsSkipped()) return;
        preparer(GetParam().taille);
    }
    void capturer(const QString& nom) {
        // The screen must have settled first, or the picture could catch it halfway through a
        // change.
        testsupport::attendreRepos();
        RenduDe::capturer(fenetre, nom);
    }
};

// The colour of the pictogram's most opaque pixel (its stroke).
QColor couleurIcone(const QPushButton* b) {
    const QImage im = b->icon().pixmap(QSize(36, 36)).toImage().convertToFormat(QImage::Format_ARGB32);
    // The search starts from a fully transparent colour and replaces it only with a strictly more
    // opaque pixel, so the first of several equal ones is kept.
    QRgb plein = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (qAlpha(im.pixel(x, y)) > qAlpha(plein)) plein = im.pixel(x, y);
    // A button without a visible icon gives an invalid colour, which fails the comparison instead
    // of passing for black.
    return qAlpha(plein) ? QColor(qRed(plein), qGreen(plein), qBlue(plein)) : QColor();
}

TEST_P(EcransDepenses, ListeDetailSaisieEtVersements) {
    ouvrirDepenses();
    ASSERT_TRUE(chargees(1));
    // The "+" of a filled button shows on its accent in both themes.
    const QColor surAccent = AppTheme::couleur(RoleCouleur::surAccent);
    auto* nouvelle = depenses->findChild<QPushButton*>(QStringLiteral("nouvelleDepense"));
    ASSERT_TRUE(nouvelle);
    // The expected colour is read from the theme while the test runs, so the same line holds in
    // both themes.
    EXPECT_EQ(couleurIcone(nouvelle), surAccent);
    EXPECT_EQ(depenses->etat().depenses.size(), 3);
    EXPECT_EQ(depenses->pied()->findChild<QLabel*>(QStringLiteral("nombreDepenses"))->text(), "3 depense(s)");
    EXPECT_EQ(sansFines(depenses->pied()->findChild<QLabel*>(QStringLiteral("totalDepenses"))->text()),
              QStringLiteral("170 500 FCFA"));
    EXPECT_TRUE(depenses->boutonImprimerListe()->isEnabled());
    capturer(QStringLiteral("depenses_liste"));

    // The detail is expected as soon as the call returns, whereas the entry dialog below is waited
    // for.
    depenses->_voirDetail(depenses->etat().depenses.first());
    ASSERT_NE(dialogue(), nullptr);
    capturer(QStringLiteral("depenses_detail"));
    dialogue()->fermer(0);
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() == nullptr; }));

    depenses->_ouvrirDialog();
    // The cast makes the wait end on the entry dialog itself, not on just any open dialog.
    ASSERT_TRUE(testsupport::attendre([&] { return qobject_cast<DialogDepense*>(dialogue()) != nullptr; }));
    auto* d = qobject_cast<DialogDepense*>(dialogue());
    EXPECT_EQ(d->choixType()->count(), 2);
    EXPECT_EQ(d->etat().type, "caisse");
    d->choixCategorie()->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is raised by hand. The same is done for the description.
    QMetaObject::invokeMethod(d->choixCategorie(), "activated", Q_ARG(int, 1));
    // Visibility is asked relative to the dialog, so the answer does not depend on whether the
    // windows above it are shown.
    ASSERT_TRUE(d->choixDescription()->isVisibleTo(d));
    QMetaObject::invokeMethod(d->choixDescription(), "activated", Q_ARG(int, 2));
    EXPECT_EQ(d->etat().description, "Repas du personnel");
    d->champMontant()->setText(QStringLiteral("2500"));
    // The field regroups its digits as soon as the text changes: "2500" reads "2 500".
    EXPECT_EQ(d->champMontant()->text(), "2 500");
    capturer(QStringLiteral("depenses_saisie"));
    d->boutonEnregistrer()->click();
    // The second finished load shows that saving closed the loop: the row was written and the
    // screen fetched its list again, now 3 + 1 expenses.
    ASSERT_TRUE(chargees(2));
    EXPECT_EQ(depenses->etat().depenses.size(), 4);
    EXPECT_EQ(valeur("SELECT categorie FROM depenses WHERE description = 'Repas du personnel'"), "Personnel");
    // Nobody chose a register in the dialog: the 3 comes from the session.
    EXPECT_EQ(valeur("SELECT caisse_id FROM depenses WHERE description = 'Repas du personnel'"), "3");

    depenses->_imprimerListe();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    EXPECT_EQ(dialogue()->objectName(), "impressionDepenses");
    capturer(QStringLiteral("depenses_impression"));
    dialogue()->fermer(0);
    delete depenses;
    // Without this TearDown() would delete the screen a second time.
    depenses = nullptr;

    ouvrirVersements();
    ASSERT_TRUE(versementsCharges(1));
    auto* nouveau = versements->findChild<QPushButton*>(QStringLiteral("nouveauVersement"));
    ASSERT_TRUE(nouveau);
    EXPECT_EQ(couleurIcone(nouveau), surAccent);
    EXPECT_EQ(versements->versements().size(), 2);
    // Wide: the table and the total alone under its column; compact: cards, the count and "Total : ".
    const bool large = fenetre.width() >= 1000;
    // The layout, the table and the cards are checked together, so that exactly one of the two
    // views is visible at each window size.
    EXPECT_EQ(versements->dispositionLarge(), large);
    EXPECT_EQ(versements->table()->isVisible(), large);
    EXPECT_EQ(versements->cartes()->isVisible(), !large);
    EXPECT_EQ(sansFines(versements->texteTotal()->text()),
              large ? QStringLiteral("340 000 FCFA") : QStringLiteral("Total : 340 000 FCFA"));
    capturer(QStringLiteral("versements_liste"));
    // The form stays open after the last picture; TearDown() closes it.
    FormVersement* f = versements->_ouvrirModifier(versements->versements().first());
    ASSERT_NE(f, nullptr);
    capturer(QStringLiteral("versements_formulaire"));
}

INSTANTIATE_TEST_SUITE_P(Themes, EcransDepenses, ::testing::ValuesIn(testsupport::casRendu()),
                         testsupport::nomCasRendu);

class ActionsDepenses : public BaseEcransDepenses {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        // 1280 pixels is above the 1000 limit, so these tests get the wide layout unless they
        // shrink the window first.
        preparer({1280, 800});
    }
};

TEST_F(ActionsDepenses, CaisseEnClotureRefuseLaSaisiePuisLAccepte) {
    ouvrirDepenses();
    ASSERT_TRUE(chargees(1));
    // The lock is written straight into the table once the screen is loaded, as if user 20, Koné,
    // had begun closing the register elsewhere. The dialog must therefore find it in the database,
    // and the warning names him.
    sql("UPDATE caisses SET verrouillee_par = 20, verrouillee_depuis = NOW() WHERE id = 3");
    depenses->_ouvrirDialog();
    ASSERT_TRUE(testsupport::attendre([&] { return qobject_cast<DialogDepense*>(dialogue()) != nullptr; }));
    auto* d = qobject_cast<DialogDepense*>(dialogue());
    d->boutonEnregistrer()->click();
    // Nothing typed: each field says what it lacks, nothing is sent.
    EXPECT_EQ(d->erreurDescription()->text(), "Champ requis");
    EXPECT_EQ(d->erreurMontant()->text(), "Requis");
    d->champDescription()->setText(QStringLiteral("Glace"));
    // setText() does not emit textEdited, which Qt keeps for typing, so the signal is raised by
    // hand to tell the dialog that the description changed.
    QMetaObject::invokeMethod(d->champDescription(), "textEdited", Q_ARG(QString, QStringLiteral("Glace")));
    // A zero is not an empty field: the message goes from "Requis" to "Invalide".
    d->champMontant()->setText(QStringLiteral("0"));
    d->boutonEnregistrer()->click();
    EXPECT_EQ(d->erreurMontant()->text(), "Invalide");
    d->champMontant()->setText(QStringLiteral("700"));
    d->boutonEnregistrer()->click();
    // The warning opens over the entry dialog, which stays open beneath it, so d can still be used
    // afterwards.
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() && dialogue() != d; }));
    EXPECT_EQ(dialogue()->findChild<QLabel*>(QStringLiteral("texteAvertissement"))->text(),
              "Cette caisse est en cours de clôture par Koné, veuillez patienter.");
    dialogue()->fermer(0);
    // Still the three seeded rows: the refused entry wrote nothing.
    EXPECT_EQ(compter("depenses"), 3);
    sql("UPDATE caisses SET verrouillee_par = NULL, verrouillee_depuis = NULL WHERE id = 3");
    // The same entry dialog is back on top with what was typed, so once the register is released a
    // second click is enough to save.
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() == d; }));
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(chargees(2));
    EXPECT_EQ(compter("depenses"), 4);
}

// Below 1000 pixels each deposit is a card whose pencil edits it and whose bin asks to delete it.
TEST_F(ActionsDepenses, CartesDesVersementsEnDispositionEtroite) {
    // Done before the screen is opened, because the screen copies the window's size at that
    // moment.
    fenetre.resize(760, 600);
    ouvrirVersements();
    ASSERT_TRUE(versementsCharges(1));
    testsupport::attendreRepos();
    QListView* cartes = versements->cartes();
    ASSERT_TRUE(cartes->isVisible());
    EXPECT_TRUE(versements->findChild<QLabel*>(QStringLiteral("nombreVersements"))->isVisible());
    const QRect premiere = cartes->visualRect(cartes->model()->index(0, VersementsModele::Banque));
    // The clicks below are computed from this rectangle, so a card that was not laid out must stop
    // the test here.
    ASSERT_GT(premiere.height(), 60);
    // The icons stand at the card's right end, vertically centred: the bin last, the pencil before it.
    const QPoint bin(premiere.right() - 12 - 16, premiere.center().y());
    // The bin is aimed at 28 pixels from the card's right edge and the pencil 40 further left, at
    // 68. If the card's drawing changes, these offsets must follow.
    const QPoint crayon = bin - QPoint(40, 0);
    QTest::mouseClick(cartes->viewport(), Qt::LeftButton, {}, crayon);
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    EXPECT_EQ(dialogue()->objectName(), "FormVersement");
    dialogue()->fermer(0);
    // The form must be gone before the next click, or the wait after it would be satisfied by the
    // old dialog.
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() == nullptr; }));
    QTest::mouseClick(cartes->viewport(), Qt::LeftButton, {}, bin);
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    // The confirm button tells the deletion question apart from the edit form opened by the
    // pencil.
    EXPECT_TRUE(dialogue()->findChild<QPushButton*>(QStringLiteral("actionConfirmer")));
    dialogue()->fermer(0);
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() == nullptr; }));
    // A tap elsewhere on the card opens nothing.
    QTest::mouseClick(cartes->viewport(), Qt::LeftButton, {}, premiere.topLeft() + QPoint(20, 20));
    // The absence of a dialog proves something only once pending work is done, since one could
    // still be about to open.
    testsupport::attendreRepos();
    EXPECT_EQ(dialogue(), nullptr);
}

// Every date picker of these screens ends at the clock's today, not the computer's.
TEST_F(ActionsDepenses, CalendriersFinissentAuJourDeLHorloge) {
    const HorlogeFixe horloge(QDateTime(QDate(2025, 3, 10), QTime(22, 15)));
    // Opens the field's picker, reads its last day, closes it again.
    auto dernierJour = [&](ChampDate* champ) {
        // The count is taken first because the deposit form may already be open beneath the
        // picker: exactly one more dialog must appear.
        const qsizetype avant = DialogueSuperpose::ouverts(&fenetre).size();
        champ->ouvrirCalendrier();
        const auto ouverts = DialogueSuperpose::ouverts(&fenetre);
        // When no picker opened, an invalid date comes back, so the caller's comparison fails
        // instead of the test crashing on a missing calendar.
        if (ouverts.size() != avant + 1) return QDate();
        const QDate fin = ouverts.first()->findChild<QCalendarWidget*>(QStringLiteral("calendrier"))->maximumDate();
        ouverts.first()->fermer(0);
        return fin;
    };
    // Built by hand because ouvrirVersements() always passes the system clock.
    versements = new VersementBancaireScreen(db(), session, horloge, &fenetre);
    versements->show();
    ASSERT_TRUE(versementsCharges(1));
    EXPECT_EQ(versements->au(), QDate(2025, 3, 10));
    // Thirty days before 10 March 2025: ten lead back to 28 February, twenty more to the 8th.
    EXPECT_EQ(versements->du(), QDate(2025, 2, 8));
    const auto champs = versements->findChildren<ChampDate*>();
    // The start and the end of the period. They are collected before the form opens, as the form
    // brings a date field of its own.
    ASSERT_EQ(champs.size(), 2);
    for (ChampDate* c : champs) EXPECT_EQ(dernierJour(c), QDate(2025, 3, 10));
    FormVersement* f = versements->_ouvrirFormulaire();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->champDate()->date(), QDate(2025, 3, 10));
    EXPECT_EQ(dernierJour(f->champDate()), QDate(2025, 3, 10));

    depenses = new DepensesCaisseScreen(db(), session, horloge, &fenetre);
    const auto champsDepenses = depenses->findChildren<ChampDate*>();
    ASSERT_EQ(champsDepenses.size(), 2);
    for (ChampDate* c : champsDepenses) EXPECT_EQ(dernierJour(c), QDate(2025, 3, 10));
    // The screens' loads still running read this clock, which goes with the test's body: they end first.
    EXPECT_TRUE(tache::attendreFin());
}

// Without a bank the deposit form does not open, and the red bar says where a bank is created.
TEST_F(ActionsDepenses, SansBanqueLaBarreDitOuEnCreerUne) {
    // The rows that refer to a bank are deleted before the banks themselves.
    sql("DELETE FROM versements_bancaires");
    sql("DELETE FROM comptes_bancaires");
    sql("DELETE FROM banques");
    ouvrirVersements();
    ASSERT_TRUE(versementsCharges(1));
    // The refusal is known as soon as the call returns: no form comes back, and the bar already
    // holds its sentence.
    EXPECT_EQ(versements->_ouvrirFormulaire(), nullptr);
    EXPECT_EQ(barre(), QStringLiteral("Aucune banque disponible. Créez-en une dans « Paramètres » → « Boutique » → "
                                      "« Comptes Bancaires », bouton « Nouvelle banque »."));
    EXPECT_EQ(dialogue(), nullptr);
}

TEST_F(ActionsDepenses, SuppressionDeVersementEnEchecDansLaBarreRouge) {
    ouvrirVersements();
    ASSERT_TRUE(versementsCharges(1));
    // The table is moved away only after the list has loaded, so there is a deposit to delete on
    // screen while the deletion itself must fail on the server.
    sql("RENAME TABLE versements_bancaires TO versements_de_cote");
    versements->_confirmerSupprimer(versements->versements().first());
    ASSERT_NE(dialogue(), nullptr);
    dialogue()->findChild<QPushButton*>(QStringLiteral("actionConfirmer"))->click();
    // The screen's sentence; the server's words are in the log only.
    const bool vu =
        testsupport::attendre([&] { return barre() == QStringLiteral("Le versement n'a pas pu être supprimé."); });
    // The result of the wait is kept and judged after this line, so that the table gets its name
    // back even when the message never came.
    sql("RENAME TABLE versements_de_cote TO versements_bancaires");
    EXPECT_TRUE(vu) << barre().toStdString();
    // The server's error number for a missing table must not reach the user.
    EXPECT_FALSE(barre().contains(QStringLiteral("1146")));
    // Both deposits are still there after the failed deletion.
    EXPECT_EQ(compter("versements_bancaires"), 2);
}

TEST_F(ActionsDepenses, ListesEnApercuReluesEtPapierDeLaBoutique) {
    sql("UPDATE boutiques SET format_facture = 'A5'");
    ouvrirDepenses();
    ASSERT_TRUE(chargees(1));
    depenses->_imprimerListe();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    // The period is read from the screen's state, not written out, because it moves with the
    // current day.
    EXPECT_EQ(sansFines(dialogue()->findChild<QLabel*>(QStringLiteral("texteChoix"))->text()),
              QStringLiteral("3 dépense(s) — %1 → %2")
                  .arg(depenses->etat().du.toString("dd/MM/yyyy"), depenses->etat().au.toString("dd/MM/yyyy")));
    dialogue()->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    // Declared outside the wait, whose lambda fills it on each try; once the wait succeeds it
    // points to a preview that is ready to be read.
    ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            apercu = fenetre.findChild<ApercuPdf*>();
            return apercu && apercu->estPret();
        },
        20000));
    {
        const testpdf::LecturePdf pdf(apercu->octets());
        // A5 upright, in points: 148 mm / 25.4 × 72 = 419.53 and 210 mm gives 595.28. The size set
        // on the shop has therefore reached the printed page.
        EXPECT_EQ(pdf.taillePage(), QSizeF(419.53, 595.28));
        EXPECT_TRUE(pdf.texte().contains(QStringLiteral("DÉPENSES")));
        // The total is compared after its no-break spaces are replaced, and it is the sum of the
        // seeded expenses.
        EXPECT_TRUE(sansFines(pdf.texte()).contains(QStringLiteral("Total : 170 500 FCFA")));
    }
}

TEST_F(ActionsDepenses, ListeDesVersementsEnApercuPaysage) {
    sql("UPDATE boutiques SET format_facture = 'A5'");
    ApercuPdf* apercu = nullptr;
    ouvrirVersements();
    ASSERT_TRUE(versementsCharges(1));
    versements->_imprimerListe();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    dialogue()->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            // The preview is looked up again on each try, since it does not exist until the
            // button's work has opened it.
            apercu = fenetre.findChild<ApercuPdf*>();
            return apercu && apercu->estPret();
        },
        20000));
    const testpdf::LecturePdf pdf(apercu->octets());
    // The same A5 sheet as for the expenses, with width and height swapped: the deposits print in
    // landscape.
    EXPECT_EQ(pdf.taillePage(), QSizeF(595.28, 419.53));
    EXPECT_TRUE(sansFines(pdf.texte()).contains(QStringLiteral("340 000")));
    EXPECT_TRUE(pdf.texte().contains(QStringLiteral("2 versement(s)")));
}

}  // namespace

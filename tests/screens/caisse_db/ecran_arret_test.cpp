// The closing dialog and the running-session screen against the real server: the dialog's live
// differences and its store (the counts read when the closing was sent, one closing however often it
// is confirmed), and the screen's lock, guards, closing and print offer, rendered in both themes.

#include "core/utils/horloge.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "screens/caisse/correction_stock_screen.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "screens/caisse/arret_snapshot.h"
#include "screens/caisse/dialog_arret.h"
#include "screens/caisse/dialog_correction_stock.h"
#include "screens/caisse/en_cours_screen.h"
#include "services/commun/database_service.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/tickets_escpos.h"
#include "services/commun/session_utilisateur.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/decodeur_escpos.h"
#include "support/rendu.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The SQL in the fixture and in detenteur() writes this id as a literal 3, so changing the
// constant alone would leave the tests selling on one register and checking another.
constexpr qint64 kCaisseArret = 3;

// A session whose answers are fixed by its constructor. It is neither admin nor manager, and
// hasAccess() says yes to any code, so the tests vary what the user may do through the set of
// sub-rights alone.
class SessionArret : public SessionUtilisateur {
public:
    // Without a register the screen opens on the view of all registers; with one it opens straight
    // on that register, with no way back to the global view shown. An empty name makes the lock
    // button read "Bloquer actuelle".
    SessionArret(qint64 id, QSet<int> droits, std::optional<qint64> caisse = std::nullopt, QString caisseNom = {})
        : id_(id), droits_(std::move(droits)), caisse_(caisse), caisseNom_(std::move(caisseNom)) {}
    std::optional<qint64> userId() const override { return id_; }
    QString role() const override { return QStringLiteral("caissier"); }
    QString login() const override { return QStringLiteral("ali"); }
    QString userNomComplet() const override { return QStringLiteral("Ali Koné"); }
    std::optional<qint64> caisseId() const override { return caisse_; }
    QString caisseNom() const override { return caisseNom_; }
    bool hasAccess(int) const override { return true; }
    // This is the answer that separates the cases: a set of {1101} hides the lock button and has
    // the closing refused, while {1101, 1102} allows both.
    bool hasSousAccess(int code) const override { return droits_.contains(code); }
    bool estAdmin() const override { return false; }
    bool estGerantOuAdmin() const override { return false; }

private:
    qint64 id_;
    QSet<int> droits_;
    std::optional<qint64> caisse_;
    QString caisseNom_;
};

// The colour the theme sheet gives a label's text.
QColor couleurTexte(QWidget* w) {
    // Qt applies a style sheet when a widget is polished, which may not have happened yet. Reading
    // the palette before that could return the default colour instead of the themed one.
    w->ensurePolished();
    return w->palette().color(QPalette::WindowText);
}

// Seeds one register with three sales and a pending stock verification, and owns the window in
// which dialogs and screens open. The derived fixtures count on these amounts: 19 000 expected in
// total, and a stock gap of -1 200 on top.
class BaseArret : public testsupport::BaseDeDonneesTest {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        // A skip raised in the parent's SetUp() only returns from that function, so it is tested
        // here before any SQL runs. The derived fixtures repeat the test for the same reason.
        if (IsSkipped()) return;
        // The id matches the 20 given to the sessions, and it is the value the tests expect to
        // read back in verrouillee_par while the register is locked.
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (20, 'Koné', 'Ali', 'ali', 'caissier')");
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar'), (4, 'Caisse terrasse')");
        // 12 000 cash, 3 000 mobile, 4 000 card; one pending verification 1 200 short.
        vente("especes", 12000);
        vente("mobile_money", 3000);
        vente("carte", 4000);
        // The stock gap is added to the cash gap to give the general one: with nothing counted,
        // -19 000 - 1 200 = -20 200.
        sql("INSERT INTO corrections_stock (caisse_id, ecart_financier, created_at) VALUES (3, -1200, NOW())");
        fenetre.resize(900, 700);
        // The lookups below keep visible widgets only, and Qt calls a child visible only when its
        // ancestors are shown too. Without this call they would find nothing.
        fenetre.show();
    }
    void TearDown() override {
        // Dialogs go first, then the background work is waited for, and the database is taken down
        // last, so that a task still running does not lose its connection halfway.
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        tache::attendreFin();
        BaseDeDonneesTest::TearDown();
    }
    // Adds one sale paid in full. The folio is dated an hour back, which the screen's "depuis"
    // label relies on when the register has no earlier closing.
    void vente(const char* mode, int montant, qint64 caisse = kCaisseArret) {
        const qint64 id = qint64(sql("INSERT INTO folios (type_folio, statut, caisse_id, created_at) VALUES "
                                     "('commande', 'paye', :c, NOW() - INTERVAL 1 HOUR)",
                                     {{"c", caisse}})
                                     .dernierId);
        // The folio's new id links the payment to it, and the same amount goes in as due and as
        // paid, so nothing is left owing.
        sql("INSERT INTO paiements (folio_id, montant, montant_paye, mode_reglement) VALUES (:f, :m, :m, :mode)",
            {{"f", id}, {"m", montant}, {"mode", mode}});
    }
    // Reads the lock from the database rather than from the screen. A free register compares equal
    // to an empty QString. The release runs in the background, so callers wait for the tasks to
    // end before reading it.
    QString detenteur() { return valeur("SELECT verrouillee_par FROM caisses WHERE id = 3"); }
    QList<DialogueSuperpose*> dialogues() { return DialogueSuperpose::ouverts(&fenetre); }
    // A closed dialog lingers hidden until its deferred deletion: only the one shown counts.
    DialogArret* dialogArret() {
        for (DialogArret* d : fenetre.findChildren<DialogArret*>())
            if (d->isVisible()) return d;
        return nullptr;
    }
    // Gives the first open dialog with that object name, or null. The tests poll it both ways:
    // non-null to wait for an opening, null to wait for a closing.
    DialogueSuperpose* dialogue(const char* nom) {
        for (DialogueSuperpose* d : dialogues())
            if (d->objectName() == QLatin1String(nom)) return d;
        return nullptr;
    }

    // Declared before the window, so destroyed after it: the dialogs opened in the window are
    // given a pointer to this session.
    SessionArret ali{20, {1101, 1102}};
    CaisseLecture service{db()};
    CaisseService caisse(const SessionUtilisateur& s) { return CaisseService(db(), s); }
    QWidget fenetre;
};

// ---------------------------------------------------------------- dialog

class DialogArretDb : public BaseArret {
protected:
    // Leaves the register locked by ali with its totals already read, the state in which the
    // closing can be stored. A failed lock is fatal here, and GoogleTest then skips the test body.
    void SetUp() override {
        BaseArret::SetUp();
        if (IsSkipped()) return;
        TolvaneApp::appliquerTheme(false);  // the dialog's looks are the theme sheet's
        ASSERT_TRUE(caisse(ali).bloquerCaisse(kCaisseArret).success);
        // Read once, after the lock. Each dialog a test opens works from this copy, so two dialogs
        // can be given exactly the same expected amounts.
        data = service.getCaisseArret(kCaisseArret).value();
    }
    // Opens the dialog in the shared window and returns the visible one, or null if none appeared.
    // Each callback adds its name to appels, which lets a test check both their order and their
    // absence. A null qui means ali. Once a closing is stored the dialog is closed and deleted, so
    // the pointer returned must not be used after that.
    DialogArret* ouvrir(std::function<void()> ferme = {}, const SessionArret* qui = nullptr) {
        if (!qui) qui = &ali;
        ParametresDialogArret p{.data = data,
                                .caisseId = kCaisseArret,
                                .caisseNom = QStringLiteral("Caisse bar"),
                                .onEnregistre = [this] { appels << QStringLiteral("enregistre"); },
                                .onSnapshot =
                                    [this](const _ArretSnapshot& s) {
                                        appels << QStringLiteral("snapshot");
                                        snapshot = s;
                                    },
                                .horloge = horloge};
        DialogArret::ouvrir(&fenetre, std::move(p), caisse(*qui), qui, [this, ferme] {
            appels << QStringLiteral("ferme");
            if (ferme) ferme();
        });
        return dialogArret();
    }

    // The closing's date on its ticket and document.
    HorlogeFixe horloge{QDateTime(QDate(2026, 3, 2), QTime(21, 15, 40))};
    CaisseArretData data;
    // An empty list after a refusal proves that the dialog neither reported a closing nor closed
    // itself.
    QStringList appels;
    std::optional<_ArretSnapshot> snapshot;
};

// Follows the differences while the counts are typed. Each field has its own gap against its
// payment mode, and the two totals compare the sum of the counts with 19 000, then add the stock
// gap.
TEST_F(DialogArretDb, OuvertureSaisieEtEcartsEnDirect) {
    DialogArret* d = ouvrir();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(data.netSystemeGlobal(), Montant::unites(19000));
    // An empty field shows no gap of its own, yet it counts as zero in the totals: 0 - 19 000 =
    // -19 000, as the next check shows.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(d->ecartChamp(i)->text().isEmpty()) << i;
    EXPECT_EQ(d->ecartCaisse(), Montant::unites(-19000));
    EXPECT_EQ(d->ecartGeneral(), Montant::unites(-20200));
    EXPECT_TRUE(d->texteEcartCaisse()->text().startsWith(QStringLiteral("-19")));

    // Letters and the minus sign are dropped as they are typed, which leaves the digits 12500, and
    // the field groups them by thousands. The gap is then 12 500 - 12 000 = +500.
    QTest::keyClicks(d->champEspeces(), QStringLiteral("12a-5x00"));
    EXPECT_EQ(d->champEspeces()->text(), QStringLiteral("12 500"));
    EXPECT_EQ(d->_cntEsp(), Montant::unites(12500));
    EXPECT_TRUE(d->ecartChamp(0)->text().startsWith(QStringLiteral("+500")));
    // Text set by code goes through the same update as typed keys. An exact count reads "+0" in
    // the field's gap, in green, whereas the totals box shows a bare "0".
    d->champEspeces()->setText(QStringLiteral("12000"));
    EXPECT_TRUE(d->ecartChamp(0)->text().startsWith(QStringLiteral("+0"))) << d->ecartChamp(0)->text().toStdString();
    EXPECT_EQ(couleurTexte(d->ecartChamp(0)), QColor(0x2E, 0x7D, 0x32));
    QTest::keyClicks(d->champMobile(), QStringLiteral("2500"));
    EXPECT_TRUE(d->ecartChamp(1)->text().startsWith(QStringLiteral("-500")));
    EXPECT_EQ(couleurTexte(d->ecartChamp(1)), QColor(0xC6, 0x28, 0x28));
    // The card field is still empty and counts as 0: 12 000 + 2 500 + 0 - 19 000 = -4 500, then -1
    // 200 of stock gives -5 700.
    EXPECT_EQ(d->ecartCaisse(), Montant::unites(-4500));
    EXPECT_EQ(d->ecartGeneral(), Montant::unites(-5700));
    // Clearing a field must bring its gap back to blank, not to -3 000: an empty count is shown as
    // not yet entered.
    d->champMobile()->clear();
    EXPECT_TRUE(d->ecartChamp(1)->text().isEmpty());

    // Lets pending layout and paint events run, so that the picture shows the last state.
    QCoreApplication::processEvents();
    testsupport::capturer(fenetre, QStringLiteral("arret_dialogue_900x700"));
}

// The cash count is in view and takes the keys from the first frame, at every window height the
// dialog's own height leaves short of its content (1366 × 768 among them).
TEST_F(DialogArretDb, LesEspecesCompteesSontEnVueALOuverture) {
    for (const QSize taille : {QSize(1366, 768), QSize(900, 600), QSize(1280, 1024)}) {
        SCOPED_TRACE(taille.height());
        fenetre.resize(taille);
        DialogArret* d = ouvrir();
        ASSERT_NE(d, nullptr);
        testsupport::attendreRepos();
        // Climbs from the dialog to the scrolling container around it. Visibility has to be judged
        // against that container's viewport, since a field can lie within the dialog and still be
        // scrolled out of sight.
        auto* defile = d->parentWidget();
        while (defile && !qobject_cast<ScrollableAvecFleches*>(defile)) defile = defile->parentWidget();
        ASSERT_TRUE(defile);
        QWidget* vue = static_cast<ScrollableAvecFleches*>(defile)->zone()->viewport();
        QLineEdit* champ = d->champEspeces();
        // The field's rectangle is converted to viewport coordinates and must fit in whole. The
        // check is polled because scrolling may come after the layout has settled.
        EXPECT_TRUE(testsupport::attendre(
            [&] { return vue->rect().contains(QRect(champ->mapTo(vue, QPoint()), champ->size())); }));
        // Asking the window for its focus widget works even when the window is not the active one,
        // which a test run cannot count on.
        EXPECT_EQ(fenetre.focusWidget(), champ);
        // The dialog must be gone before the next size is tried, otherwise dialogArret() could
        // return the one from the previous round.
        d->boutonAnnuler()->click();
        ASSERT_TRUE(testsupport::attendre([&] { return dialogArret() == nullptr; }));
    }
}

// The differences box signs a surplus as the fields do: "+2 000 FCFA", a shortage "-1 200 FCFA", 0 bare.
TEST_F(DialogArretDb, LesEcartsPositifsPortentLeurSigne) {
    DialogArret* d = ouvrir();
    ASSERT_NE(d, nullptr);
    // Amounts are grouped with narrow or ordinary no-break spaces. Turning both into plain spaces
    // lets the expected strings be written normally.
    auto plat = [](QLabel* l) { return l->text().replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); };
    d->champEspeces()->setText(QStringLiteral("21000"));  // 2 000 above the 19 000 expected
    EXPECT_EQ(plat(d->texteEcartCaisse()), QStringLiteral("+2 000 FCFA"));
    // The stock shortage is taken off the surplus: 2 000 - 1 200 = +800.
    EXPECT_EQ(plat(d->texteEcartGeneral()), QStringLiteral("+800 FCFA"));
    EXPECT_EQ(plat(d->texteEcartStock()), QStringLiteral("-1 200 FCFA"));
    // The whole 19 000 counted as cash gives a total gap of 0 although mobile and card are empty:
    // this box compares sums, not payment modes.
    d->champEspeces()->setText(QStringLiteral("19000"));
    EXPECT_EQ(plat(d->texteEcartCaisse()), QStringLiteral("0 FCFA"));
}

// Checks that the counts are fixed at the moment of sending, and that the row, the snapshot and
// the callbacks agree on them. Nothing runs the event loop between the first press and the late
// typing, so the closing is still under way when 99999 is entered.
TEST_F(DialogArretDb, LesComptesEnregistresSontCeuxLusALEnvoi) {
    DialogArret* d = ouvrir();
    d->champEspeces()->setText(QStringLiteral("11500"));
    d->champCarte()->setText(QStringLiteral("4000"));
    d->champNotes()->setPlainText(QStringLiteral("  Fin de service  "));
    d->boutonEnregistrer()->click();
    d->boutonEnregistrer()->click();  // a second press while the first is being stored
    EXPECT_TRUE(d->enregistrement());
    EXPECT_FALSE(d->boutonEnregistrer()->isEnabled());
    EXPECT_FALSE(d->boutonAnnuler()->isEnabled());
    EXPECT_EQ(d->boutonEnregistrer()->text(), QStringLiteral("Enregistrement..."));
    d->champEspeces()->setText(QStringLiteral("99999"));  // typed after sending: not part of the closing
    ASSERT_TRUE(testsupport::attendre([&] { return snapshot.has_value(); }, 10000));
    // The three callbacks must have run, in this order, by the time the wait sees the snapshot.
    EXPECT_EQ(appels, (QStringList{"enregistre", "snapshot", "ferme"}));
    EXPECT_EQ(compter("caisses_arrets"), 1);
    const QString id = valeur("SELECT id FROM caisses_arrets");
    EXPECT_EQ(QString::number(snapshot->arretId), id);
    // The mobile count, left empty, is stored as 0, and the notes have lost the spaces around
    // them.
    EXPECT_EQ(valeur("SELECT CONCAT(CAST(cnt_especes AS SIGNED), '/', CAST(cnt_mobile AS SIGNED), '/', CAST(cnt_carte "
                     "AS SIGNED), '/', notes) FROM "
                     "caisses_arrets"),
              QStringLiteral("11500/0/4000/Fin de service"));
    EXPECT_EQ(snapshot->cntEspeces, Montant::unites(11500));
    EXPECT_EQ(snapshot->cntCarte, Montant::unites(4000));
    EXPECT_EQ(snapshot->notes, QStringLiteral("Fin de service"));
    EXPECT_EQ(snapshot->agentNom, QStringLiteral("Ali Koné"));
    // Cash is 11 500 - 12 000 = -500. The overall gap is 11 500 + 0 + 4 000 - 19 000 = -3 500, so
    // the -1 200 of stock is not part of it.
    EXPECT_EQ(snapshot->ecartEspeces(), Montant::unites(-500));
    EXPECT_EQ(snapshot->ecartGlobal(), Montant::unites(-3500));
    EXPECT_TRUE(testsupport::attendre([&] { return dialogue("dialogArret") == nullptr; }));
}

// The post's clock stands elsewhere (2 March 2026, 21:15): the closing's ticket carries the stored row's
// time, the server's, as the closings' history shows it.
TEST_F(DialogArretDb, LeTicketPorteLHeureStockeeDeLArret) {
    DialogArret* d = ouvrir();
    d->champEspeces()->setText(QStringLiteral("12000"));
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return snapshot.has_value(); }, 10000));
    // The server formats its own column as text, so no time zone conversion on the client can blur
    // the comparison.
    const QString stocke = valeur("SELECT DATE_FORMAT(created_at, '%d/%m/%Y %H:%i:%s') FROM caisses_arrets");
    EXPECT_EQ(snapshot->dateArret.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), stocke);
    // The snapshot is turned into printer bytes and decoded again, so the check bears on what the
    // ticket really prints and not on an intermediate structure.
    const testescpos::Ticket t =
        testescpos::decoder(ticketsescpos::construireArretCaisse(arretCaisseTicketDataFromSnapshot(*snapshot), {}, {}));
    // The first 16 characters are the date with hours and minutes, "dd/MM/yyyy HH:mm": the seconds
    // are cut off. The next check makes sure the fixed clock's time has not been printed instead.
    EXPECT_TRUE(t.contient(QStringLiteral("Date : ") + stocke.left(16))) << t;
    EXPECT_FALSE(t.contient(QStringLiteral("02/03/2026 21:15"))) << t;
}

// Blank counts are accepted as they are: the closing is stored with three zeros and no warning,
// with the gaps that follow from them.
TEST_F(DialogArretDb, ChampsVidesDonnentUnArretAZero) {
    DialogArret* d = ouvrir();
    d->_confirmer();
    ASSERT_TRUE(testsupport::attendre([&] { return snapshot.has_value(); }, 10000));
    EXPECT_EQ(valeur("SELECT CONCAT(CAST(cnt_especes AS SIGNED), '/', CAST(cnt_mobile AS SIGNED), '/', CAST(cnt_carte "
                     "AS SIGNED)) FROM caisses_arrets"),
              QStringLiteral("0/0/0"));
}

TEST_F(DialogArretDb, UnRefusResteOuvertAvecLaSaisieEtLeTexteDuService) {
    // Released before the dialog opens: the dialog still opens, and the missing lock is discovered
    // only when the closing is sent.
    caisse(ali).debloquerCaisse(kCaisseArret);  // the lock lapsed: the store must refuse
    DialogArret* d = ouvrir();
    d->champEspeces()->setText(QStringLiteral("12000"));
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("avertissementArret") != nullptr; }, 10000));
    DialogueSuperpose* a = dialogue("avertissementArret");
    EXPECT_TRUE(a->findChild<QLabel*>(QStringLiteral("texteAvertissement"))
                    ->text()
                    .startsWith(QStringLiteral("Le verrou de cette caisse a expiré")));
    // The warning opens on top of the closing dialog and does not replace it. The count, the store
    // button and the empty call log show that the cashier can simply try again.
    EXPECT_NE(dialogue("dialogArret"), nullptr);
    EXPECT_EQ(d->champEspeces()->text(), QStringLiteral("12 000"));
    EXPECT_TRUE(d->boutonEnregistrer()->isEnabled());
    EXPECT_EQ(compter("caisses_arrets"), 0);
    EXPECT_TRUE(appels.isEmpty());

    // Locked again, the same dialog stores it.
    a->fermer(0);
    // A refusal must leave the dialog reusable: with the lock back, the same object confirms and
    // exactly one row appears.
    ASSERT_TRUE(caisse(ali).bloquerCaisse(kCaisseArret).success);
    d->_confirmer();
    ASSERT_TRUE(testsupport::attendre([&] { return snapshot.has_value(); }, 10000));
    EXPECT_EQ(compter("caisses_arrets"), 1);
}

// A session that lost the closing right since the lock was taken: the warning gives the refusal's own
// sentence, and the dialog stays open with nothing stored.
TEST_F(DialogArretDb, SansLeDroitDArretLAvertissementLeDit) {
    // Same user id as the session that took the lock in SetUp(), so the lock is no obstacle and
    // the refusal can only come from the missing 1102.
    const SessionArret sansDroit{20, {1101}};
    DialogArret* d = ouvrir({}, &sansDroit);
    d->champEspeces()->setText(QStringLiteral("12000"));
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("avertissementArret") != nullptr; }, 10000));
    EXPECT_EQ(dialogue("avertissementArret")->findChild<QLabel*>(QStringLiteral("texteAvertissement"))->text(),
              QStringLiteral("Vous n'avez pas le droit de faire l'arrêt de caisse."));
    EXPECT_NE(dialogue("dialogArret"), nullptr);
    EXPECT_TRUE(d->boutonEnregistrer()->isEnabled());
    EXPECT_EQ(compter("caisses_arrets"), 0);
    EXPECT_TRUE(appels.isEmpty());
}

// The server refusing the closing's row inside its transaction: the cashier reads what it means for the
// closing, never the server's words, and keeps what was typed.
TEST_F(DialogArretDb, UnRefusDeLaBaseResteOuvertAvecLaPhraseDeLaCaisse) {
    // Any insert into caisses_arrets now fails inside the server, after the service's own checks
    // have passed. The trigger's message must not reach the warning's text.
    sql("CREATE TRIGGER arret_refuse BEFORE INSERT ON caisses_arrets FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus de test'");
    // A scope guard also runs when a fatal assertion leaves the test early. A trigger left in
    // place would make the server refuse later closings on the same schema.
    const auto retirer = qScopeGuard([this] { sql("DROP TRIGGER IF EXISTS arret_refuse"); });
    DialogArret* d = ouvrir();
    d->champEspeces()->setText(QStringLiteral("12000"));
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("avertissementArret") != nullptr; }, 10000));
    EXPECT_EQ(dialogue("avertissementArret")->findChild<QLabel*>(QStringLiteral("texteAvertissement"))->text(),
              QStringLiteral("Erreur lors de l'enregistrement : l'arrêt de caisse n'est pas enregistré."));
    EXPECT_EQ(d->champEspeces()->text(), QStringLiteral("12 000"));
    EXPECT_TRUE(d->boutonEnregistrer()->isEnabled());
    EXPECT_EQ(compter("caisses_arrets"), 0);
    EXPECT_TRUE(appels.isEmpty());
}

// Two dialogs built from the same totals confirm at nearly the same time, as if the session had
// the closing open twice. The second dialog lives in its own window, so that the helpers looking
// into fenetre find only the first.
TEST_F(DialogArretDb, DeuxConfirmationsDeLaMemeSessionNeFontQuUnArret) {
    QWidget autre;
    autre.resize(900, 700);
    autre.show();
    std::optional<_ArretSnapshot> second;
    DialogArret::ouvrir(&autre,
                        ParametresDialogArret{.data = data,
                                              .caisseId = kCaisseArret,
                                              .caisseNom = QStringLiteral("Caisse bar"),
                                              .onSnapshot = [&](const _ArretSnapshot& s) { second = s; },
                                              .horloge = horloge},
                        CaisseService(db(), ali), &ali);
    // A stored closing closes (and deletes) its dialog: the guards see that as finished.
    QPointer<DialogArret> d2 = autre.findChild<DialogArret*>();
    QPointer<DialogArret> d1 = ouvrir();
    // Nothing runs the event loop between the two calls, so the second confirmation leaves before
    // the first dialog can learn its result.
    d1->_confirmer();
    d2->_confirmer();
    // A dialog has finished when it is gone, its closing stored, or when it is no longer storing,
    // its closing refused. Either one may win, so both endings are accepted for both dialogs.
    ASSERT_TRUE(
        testsupport::attendre([&] { return (!d1 || !d1->enregistrement()) && (!d2 || !d2->enregistrement()); }, 10000));
    tache::attendreFin();
    QCoreApplication::processEvents();
    EXPECT_EQ(compter("caisses_arrets"), 1);
    // Exactly one of the two must have received a snapshot: the loser must not report a closing it
    // did not make.
    EXPECT_NE(snapshot.has_value(), second.has_value());
    // TearDown() closes the dialogs of fenetre only, so the loser's dialog and its warning are
    // closed here, before this local window goes.
    for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&autre)) d->fermer(0);
}

// ---------------------------------------------------------------- screen

class EcranArret : public testsupport::RenduDe<BaseArret> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        if (IsSkipped()) return;
        // Replaces the 900 × 700 of the base fixture with the size of the current rendering case.
        // creer() then gives the screen that same size.
        fenetre.resize(GetParam().taille);
    }
    void TearDown() override {
        // The screen goes while the database is still up: destroying it releases a lock it holds,
        // and the parent's TearDown() waits for that background work. Tests that delete the screen
        // themselves set the pointer to null, which makes this a harmless no-op.
        delete ecran;
        RenduDe::TearDown();
    }
    ImprimantePoste imprimante;
    // Builds and shows the screen, which starts its first load. A test that calls it twice must
    // delete the previous screen first, since the pointer is simply overwritten.
    void creer(const SessionUtilisateur* s) {
        ecran = new EnCoursScreen(&db(), s, imprimante, &fenetre, Horloge::systeme());
        ecran->resize(fenetre.size());
        ecran->show();
    }
    // The counter adds up the loads finished since the screen was created, so the caller gives a
    // running total: 1 after opening, 2 after locking. A new screen starts again from zero.
    bool chargements(int n) {
        return testsupport::attendre([&] { return ecran->chargementsTermines() >= n; }, 10000);
    }
    // The content is rebuilt on each change and the old one deleted later: the button shown counts.
    QPushButton* bouton(const char* nom) {
        for (QPushButton* b : ecran->findChildren<QPushButton*>(QString::fromLatin1(nom)))
            if (b->isVisible()) return b;
        return nullptr;
    }
    void capturer(const QString& nom) {
        QCoreApplication::processEvents();
        RenduDe::capturer(fenetre, QStringLiteral("arret_") + nom);
    }
    // Owned by the test through TearDown(), although the window is its parent.
    EnCoursScreen* ecran = nullptr;
};

// Takes one register through its whole course on the same screen: locked, cancelled, locked again,
// closed, printed and previewed. Each stage starts from the state the previous one left, so their
// order matters.
TEST_P(EcranArret, BlocageArretEtOffreDImpression) {
    SessionArret s{20, {1101, 1102}, kCaisseArret, QStringLiteral("Caisse bar")};
    creer(&s);
    ASSERT_TRUE(chargements(1));
    EXPECT_EQ(bouton("retourVueGlobale"), nullptr);
    EXPECT_EQ(ecran->findChild<QLabel*>(QStringLiteral("nbTransactions"))->text(),
              QStringLiteral("3 transaction(s) en attente"));
    // A first session starts at its first movement, an hour ago.
    EXPECT_TRUE(ecran->findChild<QLabel*>(QStringLiteral("depuis"))
                    ->text()
                    .startsWith(QStringLiteral("Aucun arrêt précédent — depuis le ") +
                                QDateTime::currentDateTime().addSecs(-3600).toString(QStringLiteral("dd/MM/yyyy"))))
        << ecran->findChild<QLabel*>(QStringLiteral("depuis"))->text().toStdString();
    ASSERT_NE(bouton("bloquer"), nullptr);
    EXPECT_EQ(bouton("bloquer")->text(), QStringLiteral("Bloquer Caisse bar"));
    EXPECT_EQ(bouton("faireArret"), nullptr);
    capturer(QStringLiteral("libre"));

    bouton("bloquer")->click();
    EXPECT_TRUE(ecran->blocage());
    bouton("bloquer")->click();  // a second press while locking has no effect
    // The first load came from opening the screen and the second follows the lock, so the totals
    // shown are read with the register already held.
    ASSERT_TRUE(chargements(2));
    EXPECT_TRUE(ecran->verrouille());
    EXPECT_EQ(detenteur(), QStringLiteral("20"));
    ASSERT_NE(bouton("faireArret"), nullptr);
    // Both conditions are met by the seed: a pending verification and three transactions.
    EXPECT_TRUE(bouton("faireArret")->isEnabled());
    EXPECT_TRUE(bouton("faireArret")->toolTip().isEmpty());
    capturer(QStringLiteral("bloquee"));

    // Cancelled: unlocked, nothing printed.
    bouton("faireArret")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("dialogArret") != nullptr; }));
    capturer(QStringLiteral("dialogue"));
    dialogArret()->boutonAnnuler()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !ecran->verrouille(); }));
    // The screen forgets the lock at once, while the database row is freed by a background task.
    // Reading the holder without this wait could still show 20.
    tache::attendreFin();
    EXPECT_EQ(detenteur(), QString());
    EXPECT_EQ(dialogue("impressionArret"), nullptr);
    ASSERT_NE(bouton("bloquer"), nullptr);

    // Stored: the totals are read again, the lock released, then the print offer.
    bouton("bloquer")->click();
    // Waits on the state rather than on a number of loads, because cancelling may have caused
    // loads of its own. The counter is read just after, as the base for the reload that must
    // follow the closing.
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->verrouille() && !ecran->chargement(); }, 10000));
    const int avant = ecran->chargementsTermines();
    bouton("faireArret")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("dialogArret") != nullptr; }));
    DialogArret* d = dialogArret();
    ASSERT_NE(d, nullptr);
    d->champEspeces()->setText(QStringLiteral("12000"));
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("impressionArret") != nullptr; }, 10000));
    ASSERT_TRUE(chargements(avant + 1));
    tache::attendreFin();
    EXPECT_EQ(dialogArret(), nullptr);
    EXPECT_EQ(compter("caisses_arrets"), 1);
    EXPECT_FALSE(ecran->verrouille());
    EXPECT_EQ(detenteur(), QString());
    // The three sales now belong to the closing, so the new session starts with nothing to close.
    EXPECT_EQ(ecran->totaux()->nbTransactions, 0);
    ASSERT_TRUE(ecran->dernierSnapshot().has_value());
    EXPECT_EQ(QString::number(ecran->dernierSnapshot()->arretId), valeur("SELECT id FROM caisses_arrets"));
    capturer(QStringLiteral("impression"));
    dialogue("impressionArret")->findChild<QPushButton*>(QStringLiteral("fermerImpression"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("impressionArret") == nullptr; }));
    capturer(QStringLiteral("apres"));

    // A post that relays its tickets hands the closing to the shared queue.
    ecran->_imprimerArret(*ecran->dernierSnapshot());
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("impressionArret") != nullptr; }));
    dialogue("impressionArret")->findChild<QPushButton*>(QStringLiteral("imprimerArret"))->click();
    // For this document type the queue's folio_id column holds the id of the closing, not of a
    // folio.
    EXPECT_TRUE(testsupport::attendre(
        [&] {
            return compter("file_impression", "type_document = 'arret_caisse_ticket' AND folio_id = :id",
                           {{"id", ecran->dernierSnapshot()->arretId}}) == 1;
        },
        10000));

    // The A4/A5 document of the closing just made, previewed.
    ecran->_imprimerArret(*ecran->dernierSnapshot());
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("impressionArret") != nullptr; }));
    dialogue("impressionArret")->findChild<QPushButton*>(QStringLiteral("factureArret"))->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("factureArretA4A5") != nullptr; }, 10000));
    dialogue("factureArretA4A5")->findChild<QPushButton*>(QStringLiteral("apercuFacture"))->click();
    ApercuPdf* apercu = nullptr;
    ASSERT_TRUE(testsupport::attendre(
        [&] {
            // The preview is looked up again at each poll because it appears some time after the
            // click, and its document is produced later still. Its bytes are read only once it
            // says it is ready.
            apercu = fenetre.findChild<ApercuPdf*>();
            return apercu && apercu->estPret();
        },
        20000));
    EXPECT_TRUE(apercu->octets().startsWith("%PDF"));
    capturer(QStringLiteral("facture"));
    apercu->fermer();
}

// A cashier's day without any difference, through the screens: the closing waits for the stock
// verification and says so beside its button; a verification where every count matches is recorded
// by confirming the counts shown; then the closing counts exactly what the system expects.
TEST_P(EcranArret, UnCaissierArreteUneJourneeSansEcart) {
    // The seeded verification would allow the closing straight away. The two products give the new
    // verification something to count.
    sql("DELETE FROM corrections_stock");
    sql("INSERT INTO tarifs (nom, pv_standard, stock_actuel) VALUES ('Castel 65cl', 500, 24), "
        "('Flag 65cl', 600, 12)");
    SessionArret s{20, {11, 1101, 1102, 1107}, kCaisseArret, QStringLiteral("Caisse bar")};
    creer(&s);
    ASSERT_TRUE(chargements(1));
    bouton("bloquer")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->verrouille() && !ecran->chargement(); }, 10000));
    ASSERT_NE(bouton("faireArret"), nullptr);
    EXPECT_FALSE(bouton("faireArret")->isEnabled());
    // The content is rebuilt on each change and old labels may linger hidden, so only a visible
    // one counts. Null means that no reason is displayed.
    const auto raison = [&]() -> QLabel* {
        for (QLabel* l : ecran->findChildren<QLabel*>(QStringLiteral("raisonArret")))
            if (l->isVisible()) return l;
        return nullptr;
    };
    ASSERT_NE(raison(), nullptr);
    EXPECT_TRUE(raison()->text().contains(QStringLiteral("Vérification et correction du stock")));
    capturer(QStringLiteral("sans_verification"));
    // Hidden, not deleted: deleting the screen would release the lock, and the closing later in
    // this test needs it.
    ecran->hide();

    CorrectionStockScreen verification(
        &db(), &s, [](qint64, const QString&) { return ResultatAuth{}; }, &fenetre, Horloge::systeme());
    verification.resize(fenetre.size());
    verification.show();
    // A screen that has not begun loading also says it is not loading, so at least one completed
    // refresh is required as well.
    ASSERT_TRUE(testsupport::attendre(
        [&] { return !verification.chargement() && verification.rafraichissements() > 0; }, 20000));
    ASSERT_NE(verification.caseSeul(), nullptr);
    verification.caseSeul()->setChecked(true);
    verification.boutonNouvelle()->click();
    DialogCorrectionStock* dlg = nullptr;
    ASSERT_TRUE(testsupport::attendre([&] { return (dlg = fenetre.findChild<DialogCorrectionStock*>()); }, 10000));
    // A minute ago is later than the sales, dated an hour back, and not in the future.
    dlg->definirDateArret(QDateTime::currentDateTime().addSecs(-60));
    // Nothing typed: the refusal says what is missing and how to confirm the counts shown.
    dlg->boutonValider()->click();
    EXPECT_TRUE(dlg->erreur().contains(QStringLiteral("« Tout est conforme »"))) << dlg->erreur().toStdString();
    EXPECT_EQ(compter("corrections_stock"), 0);
    // Confirms the displayed counts for both products in one press and clears the previous
    // refusal. The total gap is zero because each count equals the stock known to the system.
    dlg->boutonToutConforme()->click();
    EXPECT_TRUE(dlg->erreur().isEmpty());
    EXPECT_EQ(dlg->_lignes().size(), 2);
    EXPECT_TRUE(dlg->_ecartTotal().estNul());
    capturer(QStringLiteral("verification_conforme"));
    dlg->boutonValider()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return verification.corrections().size() == 1; }, 10000))
        << dlg->erreur().toStdString();
    // The columns come back as text with their decimals, hence "0.00" and "24.000". The second
    // check shows that a matching count leaves the stock as it was.
    EXPECT_EQ(valeur("SELECT ecart_financier FROM corrections_stock"), "0.00");
    EXPECT_EQ(valeur("SELECT stock_actuel FROM tarifs WHERE nom = 'Castel 65cl'"), "24.000");
    verification.hide();

    // Back to the closing: offered now, and counted to the FCFA it closes with no gap.
    ecran->show();
    const int avant = ecran->chargementsTermines();
    // The verification was made on another screen, so this one is reloaded explicitly before its
    // button is checked.
    ecran->_charger();
    ASSERT_TRUE(chargements(avant + 1));
    ASSERT_NE(bouton("faireArret"), nullptr);
    EXPECT_TRUE(bouton("faireArret")->isEnabled());
    EXPECT_EQ(raison(), nullptr);
    bouton("faireArret")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogArret() != nullptr; }));
    DialogArret* d = dialogArret();
    // A copy, because the screen reads its totals again once the closing is stored.
    const CaisseArretData attendu = *ecran->totaux();
    d->champEspeces()->setText(attendu.netEspeces().texte());
    d->champMobile()->setText(attendu.netMobile().texte());
    d->champCarte()->setText(attendu.netCarte().texte());
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue("impressionArret") != nullptr; }, 10000));
    // The filter requires the three payment gaps and the stock gap to be zero in the same row, so
    // a surplus in one mode cannot hide a shortage in another.
    EXPECT_EQ(compter("caisses_arrets",
                      "ecart_especes = 0 AND ecart_mobile = 0 AND ecart_carte = 0 AND "
                      "manque_surplus_stock = 0"),
              1);
    EXPECT_EQ(compter("corrections_stock"), 0) << "the verification went into the closing";
}

INSTANTIATE_TEST_SUITE_P(Themes, EcranArret, ::testing::ValuesIn(testsupport::casRendu()), testsupport::nomCasRendu);

// A separate suite, so that the guard tests run for a single rendering case instead of the full
// list used for EcranArret.
class GardesArret : public EcranArret {};

TEST_P(GardesArret, BoutonsSelonDroitVerificationEtTransactions) {
    // Without sub-right 1102: figures only.
    SessionArret sansDroit{20, {1101}, kCaisseArret, QString()};
    creer(&sansDroit);
    ASSERT_TRUE(chargements(1));
    EXPECT_EQ(bouton("bloquer"), nullptr);
    delete ecran;
    // Without this, a fatal failure before the next creer() would make TearDown() delete the same
    // screen twice.
    ecran = nullptr;

    // No pending verification: closing refused with its tooltip; no register name: "actuelle".
    sql("DELETE FROM corrections_stock");
    SessionArret s{20, {1101, 1102}, kCaisseArret, QString()};
    creer(&s);
    ASSERT_TRUE(chargements(1));
    EXPECT_EQ(bouton("bloquer")->text(), QStringLiteral("Bloquer actuelle"));
    bouton("bloquer")->click();
    ASSERT_TRUE(chargements(2));
    EXPECT_FALSE(bouton("faireArret")->isEnabled());
    EXPECT_EQ(bouton("faireArret")->toolTip(),
              QStringLiteral("Faites d'abord une Correction du stock (menu Caisse) pour cette caisse"));
    // The reason is on the screen too, with the way to the verification.
    auto* raison = ecran->findChild<QLabel*>(QStringLiteral("raisonArret"));
    ASSERT_NE(raison, nullptr);
    // isVisibleTo() tells whether the label would show if the screen were shown, so the check does
    // not depend on the state of the window above it.
    EXPECT_TRUE(raison->isVisibleTo(ecran));
    EXPECT_TRUE(raison->text().contains(QStringLiteral("« Caisse » → « Vérification et correction du stock »")));

    // A pending verification but no transaction: refused, without tooltip.
    sql("INSERT INTO corrections_stock (caisse_id, ecart_financier, created_at) VALUES (3, 0, NOW())");
    sql("DELETE FROM paiements");
    sql("DELETE FROM folios");
    // The verification just added has a gap of 0: it is its presence that counts, not its amount.
    // With the tooltip gone, the missing transactions are the one reason left for the refusal.
    ecran->_charger();
    ASSERT_TRUE(chargements(3));
    EXPECT_FALSE(bouton("faireArret")->isEnabled());
    EXPECT_TRUE(bouton("faireArret")->toolTip().isEmpty());
    ASSERT_NE(ecran->findChild<QLabel*>(QStringLiteral("raisonArret")), nullptr);
    EXPECT_EQ(ecran->findChild<QLabel*>(QStringLiteral("raisonArret"))->text(),
              QStringLiteral("Aucune transaction depuis le dernier arrêt : rien à clôturer."));

    // Leaving the screen while locked releases the lock.
    EXPECT_EQ(detenteur(), QStringLiteral("20"));
    // No button is pressed here: destroying the screen is enough to start the release, which the
    // wait below lets finish before the holder is read.
    delete ecran;
    ecran = nullptr;
    tache::attendreFin();
    EXPECT_EQ(detenteur(), QString());
}

// Goes from the view of all registers to one of them and back, with a session tied to no register.
// The lock taken on the chosen register must be given up on the way back.
TEST_P(GardesArret, VueGlobaleEtLeVerrouNeSuitPasLaCaisse) {
    // The other register gets a sale of its own, so that its total of 700 shows the amounts are
    // kept apart per register.
    vente("especes", 700, 4);
    SessionArret s{20, {1101, 1102}};
    creer(&s);
    ASSERT_TRUE(testsupport::attendre(
        [&] { return ecran->findChildren<QPushButton*>(QStringLiteral("tuileCaisse")).size() == 2; }, 10000));
    EXPECT_TRUE(ecran->vueGlobale());
    // The tiles can be there before their amounts, so the totals are waited for separately.
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->totauxGlobaux().size() == 2; }, 10000));
    EXPECT_EQ(ecran->totauxGlobaux().value(4)->netEspeces(), Montant::unites(700));
    capturer(QStringLiteral("globale"));

    // Tiles share one object name and are told apart by their caisseId property.
    for (QPushButton* t : ecran->findChildren<QPushButton*>(QStringLiteral("tuileCaisse")))
        if (t->property("caisseId").toLongLong() == kCaisseArret) t->click();
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->totaux().has_value() && !ecran->chargement(); }, 10000));
    ASSERT_NE(bouton("retourVueGlobale"), nullptr);
    EXPECT_EQ(bouton("bloquer")->text(), QStringLiteral("Bloquer Caisse bar"));
    bouton("bloquer")->click();
    ASSERT_TRUE(testsupport::attendre([&] { return ecran->verrouille() && !ecran->chargement(); }, 10000));
    capturer(QStringLiteral("choisie"));

    bouton("retourVueGlobale")->click();
    // The screen drops its lock as soon as the button is pressed. The row in the database follows
    // in the background, hence the wait before the last check.
    EXPECT_FALSE(ecran->verrouille());
    tache::attendreFin();
    EXPECT_EQ(detenteur(), QString());
}

INSTANTIATE_TEST_SUITE_P(Clair, GardesArret, ::testing::Values(testsupport::CasRendu{false, testsupport::kPoste}),
                         testsupport::nomCasRendu);

}  // namespace

// The advances, repayments and sanctions screens against the real server: rendered in both themes at
// two sizes with their dialogs; their filters, footers and row rights over stored rows; a register
// advance refused while the register is being closed, an accounting one recorded at that moment; the
// refusals an advance or a repayment meets, over the form that keeps what was typed; a repayment made
// by a salary payment never cancelled from the list; sanctions recorded, changed and cancelled; a
// failed read or cancellation in the screen's own sentence; the payslip's print choice; the A4/A5
// print on a named printer.

#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "platform/journal.h"
#include "screens/personnel/avances_salaire_screen.h"
#include "screens/personnel/impression_personnel.h"
#include "screens/personnel/remboursements_avance_screen.h"
#include "screens/personnel/salaires_screen.h"
#include "screens/personnel/sanctions_screen.h"
#include "services/impression/imprimante_ticket.h"
#include "services/commun/database_service.h"
#include "services/personnel/documents_personnel_pdf.h"
#include "services/commun/session_utilisateur.h"
#include "support/attente.h"
#include "support/attente_ecrans.h"
#include "support/db/base_de_test.h"
#include "support/rendu.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace {

// Amounts on screen are grouped with narrow (U+202F) or plain (U+00A0) no-break spaces, which look
// like ordinary spaces but do not compare equal to them. Both become U+0020, so an expected value
// can be typed as "20 000 FCFA". The argument is taken by value because replace() changes the
// string in place.
QString sansFines(QString t) { return t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' '); }

// A signed-in cashier whose fields are public so that a test can change the user's rights, role or
// register halfway through. User 20 and register 3 are the rows that preparer() inserts; changing
// one side without the other breaks the "own rows" checks.
class SessionAvances : public SessionUtilisateur {
public:
    std::optional<qint64> id = 20;
    QSet<int> droits;
    bool admin = false;
    std::optional<qint64> caisse = 3;
    SessionAvances() {
        // Grants every code from 1301 to 1320, both ends included; tests then remove single codes,
        // such as 1310 or 1311, to see what disappears.
        for (int c = 1301; c <= 1320; ++c) droits.insert(c);
    }
    std::optional<qint64> userId() const override { return id; }
    QString role() const override { return admin ? QStringLiteral("admin") : QStringLiteral("caissier"); }
    QString login() const override { return QStringLiteral("ali"); }
    QString userNomComplet() const override { return QStringLiteral("Ali Koné"); }
    std::optional<qint64> caisseId() const override { return caisse; }
    // The name follows the identifier, so resetting caisse also empties the name and the session
    // never describes a register it does not have.
    QString caisseNom() const override { return caisse ? QStringLiteral("Caisse bar") : QString(); }
    // Screen-level access is granted whatever the code, so what a test takes away is decided by
    // hasSousAccess() alone.
    bool hasAccess(int) const override { return true; }
    bool hasSousAccess(int c) const override { return droits.contains(c); }
    bool estAdmin() const override { return admin; }
    bool estGerantOuAdmin() const override { return admin; }
};

// A print system with one printer, "Bureau", that records the jobs it is given (on the worker that prints,
// while the test reads them on the UI thread).
class ImpressionFaite : public tolvane::PdfPrintingPlugin {
public:
    // Returns a copy made under the lock; the caller can then examine the list while the worker
    // appends to the original.
    QStringList travaux() const {
        std::lock_guard l(verrou_);
        return travaux_;
    }
    QList<tolvane::PrinterInfo> printers(QString*) override { return {{QStringLiteral("Bureau"), true}}; }
    QString defaultPrinter() override { return QStringLiteral("Bureau"); }
    // Writes one entry as printer|job|flag, the flag being 1 when the bytes start with "%PDF" and
    // 0 otherwise. Real bytes sent to the printer "Bureau" thus read "Bureau|Bulletin_Paie_50|1".
    bool printPdf(const QString& p, const QByteArray& pdf, const QString& job, QString*) override {
        noter(p + u'|' + job + u'|' + QString::number(pdf.startsWith("%PDF")));
        return true;
    }
    bool printRaw(const QString&, const QByteArray&, const QString&, QString*) override { return false; }
    // The "dialogue|" prefix takes the place of a printer name, which lets a test tell a job sent
    // through the print dialog from one sent directly.
    bool printWithDialog(QWidget*, const QByteArray&, const QString& job, QString*) override {
        noter(QStringLiteral("dialogue|") + job);
        return true;
    }
    bool savePdf(QWidget*, const QByteArray&, const QString&, QString*) override { return false; }

private:
    void noter(const QString& travail) {
        std::lock_guard l(verrou_);
        travaux_ << travail;
    }
    // Mutable because travaux() is const and still has to take the lock.
    mutable std::mutex verrou_;
    QStringList travaux_;
};

// Holds the stored rows, the window and the helpers shared by the fixtures below. It has no SetUp
// of its own: each derived fixture runs its base SetUp, stops if the test was skipped, then calls
// preparer() with its window size.
class BaseAvances : public testsupport::BaseDeDonneesTest {
protected:
    // Fills the tables with rows dated relative to today, so the expected totals hold whatever the
    // day of the run. Nearly every figure in the tests below comes from these rows; changing an
    // amount, an author or a date here means recalculating them.
    void preparer(QSize taille) {
        const QDate j = QDate::currentDate();
        const QString jour = j.toString(QStringLiteral("yyyy-MM-dd"));
        // First day of this month minus one day, which is the last day of the previous month. It
        // stays outside the current month even when the tests run on the 1st.
        const QString avant = QDate(j.year(), j.month(), 1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        sql("INSERT INTO utilisateurs (id, nom, prenom, login, role) VALUES (20, 'Koné', 'Ali', 'ali', 'caissier'), "
            "(21, 'Diop', 'Awa', 'awa', 'gerant')");
        sql("INSERT INTO caisses (id, nom) VALUES (3, 'Caisse bar')");
        sql("INSERT INTO types_sanctions (id, nom, montant_defaut, criteres) VALUES (1, 'Retard', 2500, ''), "
            "(2, 'Avertissement', 0, '')");
        sql("INSERT INTO employes (id, nom, prenom, poste, salaire_base, actif) VALUES "
            "(1, 'SOW', 'Fatou', 'Serveur', 100000, 1), (2, 'BA', 'Oumar', 'Caissier', 80000, 1), "
            "(3, 'DIALLO', 'Awa', 'Gérant', 150000, 0)");
        // Advanced in all: 28 000 to employee 1 over two advances, 10 000 to employee 2, and 5 000
        // to employee 3, who is inactive. Advance 3 has no author, so it is nobody's own row;
        // advance 4 is the one dated last month.
        sql("INSERT INTO avances_salaire (id, employe_id, montant, type, date_avance, mois_prelevement, motif, "
            "cree_par, agent_nom_cache, caisse_id) VALUES "
            "(1, 1, 20000, 'caisse', :j, NULL, 'Loyer', 20, 'Ali Koné', 3), "
            "(2, 2, 10000, 'comptable', :j, '2025-04', 'Transport', 21, 'Awa Diop', NULL), "
            "(3, 3, 5000, 'comptable', :j, NULL, '', NULL, '', NULL), "
            "(4, 1, 8000, 'comptable', :a, NULL, 'Ancienne', 20, 'Ali Koné', NULL)",
            {{"j", jour}, {"a", avant}});
        // The net is consistent with the deductions: 100 000 - 3 000 - 1 500 = 95 500. The 3 000
        // appears again as repayment 2 and the 1 500 as sanction 3, both of which point to payment
        // 50.
        sql("INSERT INTO salaires_paiements (id, employe_id, periode, salaire_base, primes, indemnites, montant_brut, "
            "deduction_avance, deduction_sanction, montant_net, mode_paiement, date_paiement, cree_par, "
            "agent_nom_cache, caisse_id, notes) VALUES (50, 1, :m, 100000, 0, 0, 100000, 3000, 1500, 95500, 'especes', "
            ":j, 20, 'Ali Koné', 3, 'Fin de mois')",
            {{"m", j.toString(QStringLiteral("yyyy-MM"))}, {"j", jour}});
        // One repayment of each type, so each footer total has a single source. Employee 1 has
        // repaid 5 000 and employee 2 has repaid 1 000.
        sql("INSERT INTO remboursements_avance (id, employe_id, montant, type, date_remboursement, notes, cree_par, "
            "agent_nom_cache, caisse_id, salaire_paiement_id) VALUES "
            "(1, 1, 2000, 'caisse', :j, 'Au comptoir', 20, 'Ali Koné', 3, NULL), "
            "(2, 1, 3000, 'salaire', :j, '', 20, 'Ali Koné', 3, 50), "
            "(3, 2, 1000, 'comptable', :j, '', 21, 'Awa Diop', NULL, NULL)",
            {{"j", jour}});
        // Three situations for the row rights: sanction 1 is the session user's own and still
        // free, sanction 2 has another author, no type and a zero amount, and sanction 3 is
        // already deducted by payment 50.
        sql("INSERT INTO sanctions_employes (id, employe_id, type_sanction_id, montant, date_sanction, motif, "
            "cree_par, "
            "salaire_paiement_id) VALUES (1, 1, 1, 2500, :j, 'Retard du lundi', 20, NULL), "
            "(2, 2, NULL, 0, :j, 'Tenue', 21, NULL), (3, 1, 1, 1500, :j, 'Retard', 20, 50)",
            {{"j", jour}});
        // The window gets its size before any screen is opened, because ouvrir() copies that size
        // onto the screen.
        fenetre.resize(taille);
        fenetre.show();
    }
    // Goes from the outside in: dialogs, then the screen, then the background tasks, and the
    // database last, once no task can still be using it. The screen is deleted here because
    // fenetre, declared before session and imprimante, is destroyed after them; left to its
    // parent, the screen would outlive the objects it was built with.
    void TearDown() override {
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        delete ecran;
        tache::attendreFin();
        testsupport::BaseDeDonneesTest::TearDown();
    }
    // Replaces the current screen with a new one of type E, which must accept these five
    // constructor arguments. The previous screen is deleted first, so a pointer from an earlier
    // call must not be used again. The new screen counts its loads from zero.
    template <class E>
    E* ouvrir() {
        delete ecran;
        auto* e = new E(db(), session, imprimante, Horloge::systeme(), &fenetre);
        ecran = e;
        e->resize(fenetre.size());
        e->show();
        return e;
    }
    // Waits up to 20 seconds until the screen has finished n loads in all since it was built, the
    // opening one included. A test that reloads must therefore ask for 2, then 3; asking again for
    // a number already reached returns at once and waits for nothing. Gives false on timeout.
    bool charge(EcranListePersonnel* e, int n) {
        return testsupport::attendre([&] { return e->chargementsTermines() >= n; }, 20000);
    }
    // Finds the first open dialog that is a D or derives from it, or gives nullptr. Asking for a
    // base class therefore works: DialogMouvementAvance finds the advance form as well as the
    // repayment form.
    template <class D>
    D* dialogue() {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre))
            if (auto* x = qobject_cast<D*>(d)) return x;
        return nullptr;
    }
    // For the confirmations and warnings, which the tests know by object name and not by class.
    // Gives nullptr when none is open, which the tests also use to wait for a warning to go away.
    DialogueSuperpose* parNom(const QString& nom) {
        for (DialogueSuperpose* d : DialogueSuperpose::ouverts(&fenetre))
            if (d->objectName() == nom) return d;
        return nullptr;
    }
    // An empty string means that no warning is open, so a wait can poll this without checking for
    // the dialog first.
    QString texteAvertissement() {
        DialogueSuperpose* a = parNom(QStringLiteral("avertissementPersonnel"));
        return a ? a->findChild<QLabel*>(QStringLiteral("texteAvertissement"))->text() : QString();
    }
    // Empty when no bar is showing. A bar left from an earlier step is read just the same, so a
    // test that expects a new message deletes the old bar first.
    QString barre() {
        BarreMessage* b = BarreMessage::courante(&fenetre);
        return b ? b->texte() : QString();
    }
    QWidget fenetre;
    SessionAvances session;
    // The post's printer, whose settings shape the staff tickets.
    ImprimantePoste imprimante;
    // The screen now open. It is deleted by the next ouvrir() or by TearDown(); a test that builds
    // its screen by hand must store it here to get the same cleanup.
    QWidget* ecran = nullptr;
};

class RenduAvances : public testsupport::RenduDe<BaseAvances> {
protected:
    void SetUp() override {
        RenduDe::SetUp();
        // A skip raised in the base SetUp only ends that function. Without this return, preparer()
        // would go on to run its SQL in a test that has already been skipped.
        if (IsSkipped()) return;
        preparer(GetParam().taille);
    }
    // Lets the interface settle before the picture is taken. The call is qualified because this
    // one-argument version hides the two-argument one of the base class.
    void capturer(const QString& nom) {
        testsupport::attendreRepos();
        RenduDe::capturer(fenetre, nom);
    }
};

TEST_P(RenduAvances, ListesEtDialogues) {
    auto* a = ouvrir<AvancesSalaireScreen>();
    ASSERT_TRUE(charge(a, 1));
    testsupport::attendreRepos();
    // Every column title is shown whole.
    QHeaderView* entete = a->table()->horizontalHeader();
    for (int c = 0; c < a->table()->model()->columnCount(); ++c) {
        const QString titre = a->table()->model()->headerData(c, Qt::Horizontal).toString();
        // A column without a title has no text that could be cut off, so it is left out of the
        // width check.
        if (titre.isEmpty()) continue;
        // The 16 pixels are room around the text: a title 60 pixels wide needs a column of at
        // least 76.
        EXPECT_GE(entete->sectionSize(c), entete->fontMetrics().horizontalAdvance(titre) + 16) << titre.toStdString();
    }
    capturer(QStringLiteral("avances_liste"));
    a->_ouvrirDialog();
    ASSERT_NE(dialogue<DialogAvance>(), nullptr);
    capturer(QStringLiteral("avances_dialogue"));
    dialogue<DialogAvance>()->fermer(0);
    a->_ouvrirHistorique();
    auto* h = dialogue<HistoriqueAvancesDialog>();
    ASSERT_NE(h, nullptr);
    // The history reads its rows after it opens; a capture taken earlier would show it still
    // loading.
    ASSERT_TRUE(testsupport::attendre([&] { return !h->chargement(); }, 20000));
    capturer(QStringLiteral("avances_historique"));
    h->fermer(0);

    // Opening this screen deletes the advances screen, so the pointer a is no longer valid from
    // here on.
    auto* r = ouvrir<RemboursementsAvanceScreen>();
    ASSERT_TRUE(charge(r, 1));
    capturer(QStringLiteral("remboursements_liste"));
    r->_ouvrirDialog();
    ASSERT_NE(dialogue<DialogRemboursement>(), nullptr);
    capturer(QStringLiteral("remboursements_dialogue"));
    dialogue<DialogRemboursement>()->fermer(0);

    auto* s = ouvrir<SanctionsScreen>();
    ASSERT_TRUE(charge(s, 1));
    capturer(QStringLiteral("sanctions_liste"));
    // Passing a stored sanction opens the form on that row, not blank. value(0) gives a default
    // sanction if the list is empty, where first() would be undefined.
    s->_ouvrirDialog(s->etat().sanctions.value(0));
    ASSERT_NE(dialogue<DialogSanction>(), nullptr);
    capturer(QStringLiteral("sanctions_dialogue"));
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduAvances,
                         ::testing::ValuesIn(testsupport::casRendu({testsupport::kPoste, testsupport::kPetitPoste,
                                                                    QSize(1366, 768)})),
                         testsupport::nomCasRendu);

// The behaviour tests run at one fixed window size, since what they check is text, rows and rights
// and not the drawing.
class EcransAvances : public BaseAvances {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        preparer({1280, 800});
    }
};

TEST_F(EcransAvances, AvancesFiltresTotauxEtDroitsDesLignes) {
    auto* a = ouvrir<AvancesSalaireScreen>();
    ASSERT_TRUE(charge(a, 1));
    // Advance 4 (last month) takes Fatou's 5 000 repaid first: 3 000 left on it, advance 1 untouched.
    EXPECT_EQ(a->texteNombre()->text(), "3 avance(s) active(s)");
    EXPECT_EQ(sansFines(a->texteTotalCaisse()->text()), "20 000 FCFA");
    EXPECT_EQ(sansFines(a->texteTotalComptable()->text()), "14 000 FCFA");  // 9 000 + 5 000
    // 20 000 + 14 000. Advance 4 lies outside the period shown, yet it still absorbs the
    // repayments of employee 1; spread over the visible rows alone, those 5 000 would have brought
    // advance 1 down to 15 000.
    EXPECT_EQ(sansFines(a->texteTotal()->text()), "34 000 FCFA");
    // The deactivated employee's advance stays listed, but not in the employee filter.
    auto* filtre = a->findChild<QComboBox*>(QStringLiteral("filtreEmployeAvances"));
    // Two active employees and one entry that is not an employee.
    EXPECT_EQ(filtre->count(), 3);
    a->choisirEmploye(2);
    EXPECT_EQ(a->texteNombre()->text(), "1 avance(s) active(s)");
    // Advance 2 counts for what is still owed, 10 000 - 1 000, and not for the amount first paid
    // out. The footer follows the filter without a new load.
    EXPECT_EQ(sansFines(a->texteTotal()->text()), "9 000 FCFA");
    a->choisirEmploye(std::nullopt);
    a->choisirType(QStringLiteral("caisse"));
    EXPECT_EQ(a->texteNombre()->text(), "1 avance(s) active(s)");
    EXPECT_EQ(sansFines(a->texteTotalComptable()->text()), "0 FCFA");
    // The filter is cleared so that the rights check below goes over all three rows again.
    a->choisirType(std::nullopt);

    // Cancel only on one's own advances; an administrator without the right sees none.
    QSet<qint64> annulables;
    // A row can be cancelled when its Annuler cell carries an icon, so this reads what the user
    // would see. Of the three rows listed, advance 2 was recorded by user 21 and advance 3 has no
    // author, which leaves advance 1.
    for (int i = 0; i < a->modele()->rowCount(); ++i)
        if (a->modele()->index(i, AvancesModele::Annuler).data(Qt::DecorationRole).isValid())
            annulables << a->modele()->avance(i).id;
    EXPECT_EQ(annulables, QSet<qint64>{1});
    session.admin = true;
    // Removing 1311 is what makes the difference: even advance 1, recorded by this very user, is
    // refused, and being an administrator does not make up for it.
    session.droits.remove(1311);
    for (int i = 0; i < a->modele()->rowCount(); ++i)
        EXPECT_FALSE(AvancesEtat::annulable(a->modele()->avance(i), session));

    // The period changes only on "Filtrer".
    const QDate j = QDate::currentDate();
    a->definirDu(QDateTime(QDate(j.year(), j.month(), 1).addDays(-1), QTime(0, 0)));
    // The start date has moved but nothing has been read again, so the three rows of the first
    // load are still there.
    EXPECT_EQ(a->etat().avances.size(), 3);
    a->_charger();
    ASSERT_TRUE(charge(a, 2));
    // The period now starts on the last day of the previous month, the date of advance 4, so the
    // start date itself is included.
    EXPECT_EQ(a->etat().avances.size(), 4);
    // A period starting tomorrow leaves out every stored row, all of them being dated today or
    // earlier.
    a->definirDu(QDateTime(j.addDays(1), QTime(0, 0)));
    a->_charger();
    ASSERT_TRUE(charge(a, 3));
    EXPECT_TRUE(a->afficheVide());
    EXPECT_EQ(a->texteNombre()->text(), "0 avance(s) active(s)");
}

TEST_F(EcransAvances, UneAvanceDeCaisseRefuseeCaisseVerrouilleeUneComptablePasse) {
    auto* a = ouvrir<AvancesSalaireScreen>();
    ASSERT_TRUE(charge(a, 1));
    a->_ouvrirDialog();
    DialogAvance* d = dialogue<DialogAvance>();
    ASSERT_NE(d, nullptr);
    // Both types are offered because the session has a register; without one only the accounting
    // type remains, as the next test shows.
    EXPECT_EQ(d->choixType()->count(), 2);
    EXPECT_EQ(d->type(), "caisse");
    d->boutonEnregistrer()->click();  // empty amount
    EXPECT_TRUE(d->erreurMontant()->isVisibleTo(d));
    EXPECT_EQ(d->erreurMontant()->text(), "Invalide");
    d->champMontant()->setText(QStringLiteral("4000"));
    // The month is typed as month-year and stored as year-month: "03-2025" is read back as
    // "2025-03" at the end of this test.
    d->champMois()->setText(QStringLiteral("03-2025"));
    // The register is locked once the form is already open, so the refusal has to come from the
    // check made while saving. User 21 is the "Diop" named in the sentence.
    sql("UPDATE caisses SET verrouillee_par = 21, verrouillee_depuis = NOW() WHERE id = 3");
    const QString avant = valeur("SELECT COUNT(*) FROM avances_salaire");
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(
        testsupport::attendre([&] { return parNom(QStringLiteral("avertissementPersonnel")) != nullptr; }, 20000));
    EXPECT_EQ(texteAvertissement(), "Cette caisse est en cours de clôture par Diop, veuillez patienter.");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM avances_salaire"), avant);
    parNom(QStringLiteral("avertissementPersonnel"))->fermer(0);
    // The warning must be gone before the form is examined, so the test waits for it to disappear
    // and does not assume that closing it is immediate.
    ASSERT_TRUE(testsupport::attendre([&] { return parNom(QStringLiteral("avertissementPersonnel")) == nullptr; }));
    ASSERT_EQ(dialogue<DialogAvance>(), d);  // still open, with what was typed
    // The field groups the thousands as they are typed, so the spaces are removed before
    // comparing.
    EXPECT_EQ(d->champMontant()->text().remove(QChar(0x202F)).remove(u' '), "4000");

    d->choixType()->setCurrentIndex(1);
    // Qt emits activated() only for a choice made by the user; setCurrentIndex() does not. The
    // signal is sent by hand so that the form reacts as it would to a real choice.
    emit d->choixType()->activated(1);
    EXPECT_EQ(d->type(), "comptable");
    // The register is still locked here. The save goes through because an accounting advance does
    // not touch the register.
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(charge(a, 2));
    EXPECT_EQ(dialogue<DialogAvance>(), nullptr);
    // CONCAT gives NULL as soon as one of its arguments is NULL, so this single comparison also
    // proves that the type, amount, month and author are all filled in.
    EXPECT_EQ(valeur("SELECT CONCAT(type, '|', montant, '|', mois_prelevement, '|', cree_par) FROM avances_salaire "
                     "ORDER BY id DESC LIMIT 1"),
              "comptable|4000.00|2025-03|20");
}

TEST_F(EcransAvances, SansCaisseSeulLAvanceComptableEtSansDroitPasDeBouton) {
    // The register is removed before the screen opens, so both the screen and its form are built
    // for a user without one.
    session.caisse.reset();
    auto* a = ouvrir<AvancesSalaireScreen>();
    ASSERT_TRUE(charge(a, 1));
    ASSERT_NE(a->boutonNouveau(), nullptr);
    a->_ouvrirDialog();
    DialogAvance* d = dialogue<DialogAvance>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->choixType()->count(), 1);
    EXPECT_EQ(d->choixType()->itemText(0), "Comptable (hors caisse)");
    EXPECT_TRUE(d->boutonEnregistrer()->isEnabled());
    d->fermer(0);
    session.droits.remove(1310);
    auto* b = ouvrir<AvancesSalaireScreen>();
    // Without code 1310 the button is not created at all, so code that uses boutonNouveau() has to
    // expect a null pointer.
    EXPECT_EQ(b->boutonNouveau(), nullptr);
    sql("UPDATE employes SET actif = 0");
    b->_charger();
    ASSERT_TRUE(charge(b, 2));
    // Called directly, since this screen has no button to click. With every employee deactivated
    // and the list read again, a message appears in place of the form.
    b->_ouvrirDialog();
    EXPECT_EQ(barre(), "Créez d'abord un salarié.");
}

TEST_F(EcransAvances, RemboursementsTotauxParTypeEtDeductionSalaireIntouchable) {
    auto* r = ouvrir<RemboursementsAvanceScreen>();
    ASSERT_TRUE(charge(r, 1));
    EXPECT_EQ(r->texteNombre()->text(), "3 remboursement(s)");
    EXPECT_EQ(sansFines(r->texteTotalCaisse()->text()), "2 000 FCFA");
    EXPECT_EQ(sansFines(r->texteTotalComptable()->text()), "1 000 FCFA");
    EXPECT_EQ(sansFines(r->texteTotalSalaire()->text()), "3 000 FCFA");
    EXPECT_EQ(sansFines(r->texteTotal()->text()), "6 000 FCFA");
    r->choisirType(QStringLiteral("salaire"));
    EXPECT_EQ(r->texteNombre()->text(), "1 remboursement(s)");
    const RemboursementAvance deduction = r->modele()->remboursement(0);
    ASSERT_EQ(deduction.type, "salaire");
    // An administrator is the strongest case: if even this role cannot cancel a salary deduction,
    // the refusal comes from the row's type and not from its author.
    session.admin = true;
    EXPECT_FALSE(RemboursementsEtat::annulable(deduction, session));
    EXPECT_FALSE(r->modele()->index(0, RemboursementsModele::Annuler).data(Qt::DecorationRole).isValid());
    // Bypasses the missing icon and calls the cancellation itself. It must stop on its own, with a
    // message, no confirmation dialog and row 2 still stored.
    r->_annuler(deduction);
    EXPECT_EQ(barre(), AvancesSalaireService::kTexteDeductionSalaire);
    EXPECT_EQ(parNom(QStringLiteral("confirmationAnnulationRemboursement")), nullptr);
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM remboursements_avance WHERE id = 2"), "1");
    // Back to an ordinary cashier, so that the cancellation below succeeds because the repayment
    // is the user's own.
    session.admin = false;

    // One's own register repayment goes after "Oui, annuler".
    r->choisirType(std::nullopt);
    // Only repayment 1 is of this type, which makes row 0 a known row for the next line.
    r->choisirType(QStringLiteral("caisse"));
    r->_annuler(r->modele()->remboursement(0));
    DialogueSuperpose* c = parNom(QStringLiteral("confirmationAnnulationRemboursement"));
    ASSERT_NE(c, nullptr);
    c->fermer(1);  // "Oui, annuler"
    ASSERT_TRUE(charge(r, 2));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM remboursements_avance WHERE id = 1"), "0");
    EXPECT_EQ(barre(), "Remboursement annulé");
}

TEST_F(EcransAvances, LeDialogueDeRemboursementNeProposeQueLesSoldesEtVerifieLeMontant) {
    auto* r = ouvrir<RemboursementsAvanceScreen>();
    ASSERT_TRUE(charge(r, 1));
    // Fatou owes 28 000 - 5 000, Oumar 10 000 - 1 000; Awa is deactivated.
    r->_ouvrirDialog();
    DialogRemboursement* d = dialogue<DialogRemboursement>();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->choixEmploye()->count(), 2);
    EXPECT_EQ(sansFines(d->choixEmploye()->itemText(0)), "Oumar BA (solde : 9 000 FCFA)");
    EXPECT_EQ(sansFines(d->texteSolde()->text()), "Solde dû : 9 000 FCFA");
    // One unit above the balance is refused in the form itself, and 9000 just below is accepted:
    // the limit is inclusive, and a debt can be paid off in full.
    d->champMontant()->setText(QStringLiteral("9001"));
    d->boutonEnregistrer()->click();
    EXPECT_EQ(d->erreurMontant()->text(), "Dépasse le solde");
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM remboursements_avance"), "3");
    d->champMontant()->setText(QStringLiteral("9000"));
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(charge(r, 2));
    EXPECT_EQ(valeur("SELECT CONCAT(type, '|', montant, '|', employe_id) FROM remboursements_avance ORDER BY id DESC "
                     "LIMIT 1"),
              "caisse|9000.00|2");
    // A debt repaid in full leaves the balances altogether; it does not stay there with a zero.
    EXPECT_FALSE(r->etat().soldes.contains(2));
}

// The advance and repayment forms share their write: what the service refuses is shown over the form
// with its title and sentence, nothing is written, and the form comes back with what was typed.
struct CasRefusMouvement {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* nom;
    bool remboursement;
    // The value stored behind the entry of the type list, not the label the user reads.
    const char* type;
    // Typed without separators, because the same text is compared with the field once its spaces
    // have been removed.
    const char* montant;
    const char* entreTemps;  // what another post does while the form is open
    const char* titre;
    const char* message;
};

// BaseAvances is an ordinary fixture, so the parameter comes from the second base class.
class RefusMouvement : public BaseAvances, public ::testing::WithParamInterface<CasRefusMouvement> {
protected:
    void SetUp() override {
        BaseDeDonneesTest::SetUp();
        if (IsSkipped()) return;
        preparer({1280, 800});
    }
};

TEST_P(RefusMouvement, LeRefusEstMontreRienNEstEcritEtLaSaisieReste) {
    const CasRefusMouvement& c = GetParam();
    if (c.remboursement) {
        auto* r = ouvrir<RemboursementsAvanceScreen>();
        ASSERT_TRUE(charge(r, 1));
        r->_ouvrirDialog();
    } else {
        auto* a = ouvrir<AvancesSalaireScreen>();
        ASSERT_TRUE(charge(a, 1));
        a->_ouvrirDialog();
    }
    // Looked up by the base class of both forms, so the steps below are the same for an advance
    // and for a repayment.
    DialogMouvementAvance* d = dialogue<DialogMouvementAvance>();
    ASSERT_NE(d, nullptr);
    const int oumar = d->choixEmploye()->findData(qint64(2));
    // findData() gives -1 when nothing matches; stopping here gives a clear failure and avoids
    // selecting no one.
    ASSERT_GE(oumar, 0);
    d->choixEmploye()->setCurrentIndex(oumar);
    emit d->choixEmploye()->activated(oumar);
    const int type = d->choixType()->findData(QString::fromUtf8(c.type));
    ASSERT_GE(type, 0);
    d->choixType()->setCurrentIndex(type);
    emit d->choixType()->activated(type);
    d->champMontant()->setText(QString::fromUtf8(c.montant));
    // Runs once the form is filled in and before it is saved, so the form works from figures that
    // may just have changed. An empty string means that nothing happens meanwhile.
    if (*c.entreTemps) sql(QString::fromUtf8(c.entreTemps));
    const QString compte = c.remboursement ? QStringLiteral("SELECT COUNT(*) FROM remboursements_avance")
                                           : QStringLiteral("SELECT COUNT(*) FROM avances_salaire");
    // Counted after the other post's statement, because that statement may itself add a row: in
    // remboursementSoldeRepris the table goes from 3 to 4 here, and it must still hold 4 after the
    // refusal.
    const QString avant = valeur(compte);

    d->boutonEnregistrer()->click();
    ASSERT_TRUE(
        testsupport::attendre([&] { return parNom(QStringLiteral("avertissementPersonnel")) != nullptr; }, 20000));
    EXPECT_EQ(texteAvertissement(), QString::fromUtf8(c.message));
    QStringList textes;
    // The title is searched for among all the labels of the warning, so the test does not depend
    // on which label carries it.
    for (const QLabel* l : parNom(QStringLiteral("avertissementPersonnel"))->findChildren<QLabel*>())
        textes << l->text();
    EXPECT_TRUE(textes.contains(QString::fromUtf8(c.titre))) << textes.join(u'|').toStdString();
    EXPECT_EQ(valeur(compte), avant);
    parNom(QStringLiteral("avertissementPersonnel"))->fermer(0);
    ASSERT_TRUE(testsupport::attendre([&] { return parNom(QStringLiteral("avertissementPersonnel")) == nullptr; }));
    ASSERT_EQ(dialogue<DialogMouvementAvance>(), d);
    // The form has to leave its saving state as well: a button still disabled, or still showing
    // another text, would prevent a second attempt.
    EXPECT_FALSE(d->enregistrement());
    EXPECT_TRUE(d->boutonEnregistrer()->isEnabled());
    EXPECT_EQ(d->boutonEnregistrer()->text(), "Enregistrer");
    EXPECT_EQ(d->champMontant()->text().remove(QChar(0x202F)).remove(QChar(0x00A0)).remove(u' '), c.montant);
    EXPECT_EQ(d->type(), c.type);
}

// Marks register 3, the session's own, as being closed by user 21 as of now.
constexpr const char* kVerrou = "UPDATE caisses SET verrouillee_par = 21, verrouillee_depuis = NOW() WHERE id = 3";
constexpr const char* kTexteVerrou = "Cette caisse est en cours de clôture par Diop, veuillez patienter.";

// In avancePlafond the 40 000 requested only equals the ceiling (half of 80 000); the 9 000 still
// owed brings the total to 49 000. In remboursementSoldeRepris the form lets 9 000 through because
// that is the balance it read, while the server now finds 10 000 - 1 000 - 1 000 = 8 000.
INSTANTIATE_TEST_SUITE_P(
    Formulaires, RefusMouvement,
    ::testing::Values(
        // Oumar: 80 000 of base salary, 9 000 owed; the ceiling is half the salary.
        CasRefusMouvement{"avancePlafond", false, "comptable", "40000", "", "Plafond dépassé",
                          "Plafond d'avance dépassé : maximum 50% du salaire de base (40000 FCFA) — solde actuel "
                          "9000 FCFA."},
        CasRefusMouvement{"avanceCaisseEnCloture", false, "caisse", "1000", kVerrou, "Caisse verrouillée",
                          kTexteVerrou},
        CasRefusMouvement{"remboursementCaisseEnCloture", true, "caisse", "1000", kVerrou, "Caisse verrouillée",
                          kTexteVerrou},
        // The form still shows 9 000 owed; another post took 1 000 of it meanwhile.
        CasRefusMouvement{"remboursementSoldeRepris", true, "comptable", "9000",
                          "INSERT INTO remboursements_avance (employe_id, montant, type, date_remboursement, notes, "
                          "cree_par, agent_nom_cache) VALUES (2, 1000, 'comptable', CURDATE(), '', 21, 'Awa Diop')",
                          "Erreur", "Montant supérieur au solde dû, ou erreur."}),
    [](const ::testing::TestParamInfo<CasRefusMouvement>& i) { return std::string(i.param.nom); });

TEST_F(EcransAvances, SanctionsFiltresTotalEtDroits) {
    auto* s = ouvrir<SanctionsScreen>();
    ASSERT_TRUE(charge(s, 1));
    EXPECT_EQ(s->texteNombre()->text(), "3 sanction(s)");
    // 2 500 + 0 + 1 500: a sanction already deducted still counts in the total.
    EXPECT_EQ(sansFines(s->texteTotal()->text()), "4 000 FCFA");
    s->choisirType(1);  // hides the sanction without a type
    EXPECT_EQ(s->texteNombre()->text(), "2 sanction(s)");
    s->choisirType(std::nullopt);
    // True keeps the sanctions linked to a salary payment, false those not yet deducted, and no
    // value keeps both.
    s->choisirStatut(true);
    ASSERT_EQ(s->etat()._sanctionsFiltrees().size(), 1);
    EXPECT_EQ(s->etat()._sanctionsFiltrees().first().id, 3);
    s->choisirStatut(false);
    EXPECT_EQ(s->texteNombre()->text(), "2 sanction(s)");
    EXPECT_EQ(sansFines(s->texteTotal()->text()), "2 500 FCFA");  // a warning counts, adds nothing
    s->choisirStatut(std::nullopt);
    for (const Sanction& x : s->etat().sanctions) {
        // Sanction 2 fails because user 21 recorded it, sanction 3 because payment 50 has already
        // deducted it.
        EXPECT_EQ(SanctionsEtat::modifiable(x, session), x.id == 1) << x.id;
        EXPECT_EQ(SanctionsEtat::annulable(x, session), x.id == 1) << x.id;
    }
    session.admin = true;
    // An administrator gains sanction 2, recorded by someone else, but not sanction 3: a deduction
    // already made outweighs the role.
    for (const Sanction& x : s->etat().sanctions) EXPECT_EQ(SanctionsEtat::modifiable(x, session), x.id != 3) << x.id;
}

TEST_F(EcransAvances, SanctionCreeeModifieeEtAnnulee) {
    auto* s = ouvrir<SanctionsScreen>();
    ASSERT_TRUE(charge(s, 1));
    s->_ouvrirDialog();
    DialogSanction* d = dialogue<DialogSanction>();
    ASSERT_NE(d, nullptr);
    d->_appliquerType(1);
    EXPECT_EQ(d->champMontant()->text().remove(QChar(0x202F)).remove(u' '), "2500");
    // Removing the type leaves the amount that the previous type had filled in.
    d->_appliquerType(std::nullopt);
    EXPECT_EQ(d->champMontant()->text().remove(QChar(0x202F)).remove(u' '), "2500");
    d->_appliquerType(2);  // a default of 0 leaves the field
    EXPECT_EQ(d->champMontant()->text().remove(QChar(0x202F)).remove(u' '), "2500");
    // An empty amount is accepted here and stored as 0.00, whereas the advance form refuses it.
    // Type 2 stays selected from the step above.
    d->champMontant()->clear();
    d->boutonEnregistrer()->click();
    ASSERT_TRUE(charge(s, 2));
    EXPECT_EQ(valeur("SELECT CONCAT(montant, '|', type_sanction_id, '|', cree_par) FROM sanctions_employes ORDER BY "
                     "id DESC LIMIT 1"),
              "0.00|2|20");

    // Deducted meanwhile on another post: the change is refused, the dialog stays.
    Sanction une;
    // Keeps a copy of the row as the screen last read it. It goes out of date on purpose below,
    // when the database changes behind the open dialog.
    for (const Sanction& x : s->etat().sanctions)
        if (x.id == 1) une = x;
    ASSERT_EQ(une.id, 1);
    s->_ouvrirDialog(une);
    DialogSanction* m = dialogue<DialogSanction>();
    ASSERT_NE(m, nullptr);
    // Once recorded, a sanction stays with its employee; the form only shows who it is.
    EXPECT_FALSE(m->choixEmploye()->isEnabled());
    sql("UPDATE sanctions_employes SET salaire_paiement_id = 50 WHERE id = 1");
    m->champMontant()->setText(QStringLiteral("3000"));
    m->boutonEnregistrer()->click();
    ASSERT_TRUE(testsupport::attendre([&] { return !texteAvertissement().isEmpty(); }, 20000));
    EXPECT_EQ(texteAvertissement(), SanctionsService::kTexteDeduite);
    EXPECT_EQ(dialogue<DialogSanction>(), m);
    parNom(QStringLiteral("avertissementPersonnel"))->fermer(0);
    m->fermer(0);
    // Undoes the other post's deduction, so that the same sanction can now be cancelled.
    sql("UPDATE sanctions_employes SET salaire_paiement_id = NULL WHERE id = 1");

    s->_annuler(une);
    DialogueSuperpose* c = parNom(QStringLiteral("confirmationAnnulationSanction"));
    ASSERT_NE(c, nullptr);
    c->fermer(1);
    // The third load of this screen: the opening, the creation, and now the cancellation.
    ASSERT_TRUE(charge(s, 3));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM sanctions_employes WHERE id = 1"), "0");
}

// A list whose read fails says so in the screen's sentence, never in the server's words, and never
// shows itself as holding nothing: a reload keeps the rows of the last good read; a first read puts
// the sentence where the empty text would be and hides the count and totals; the next good read
// shows the rows again. A drop-down's list failing fails the load too.
TEST_F(EcransAvances, UneLectureEchoueeDitLaPhraseDeLEcranEtNeMontreJamaisUneListeVide) {
    struct Cas {
        // The table made unreadable for this case: either the one holding the screen's rows or one
        // that fills a drop-down.
        const char* table;
        QString phrase;
        std::function<EcranListePersonnel*()> ouvrirEcran;
    };
    // These two screens are each tried twice, once per table, hence a named function; the other
    // two are opened by a lambda written in their case.
    const auto salaires = [this] { return static_cast<EcranListePersonnel*>(ouvrir<SalairesScreen>()); };
    const auto sanctions = [this] { return static_cast<EcranListePersonnel*>(ouvrir<SanctionsScreen>()); };
    const QList<Cas> cas{
        {"salaires_paiements", QStringLiteral("Les paiements de salaires n'ont pas pu être lus."), salaires},
        {"employes", QStringLiteral("Les paiements de salaires n'ont pas pu être lus."), salaires},
        {"avances_salaire", QStringLiteral("Les avances sur salaire n'ont pas pu être lues."),
         [this] { return static_cast<EcranListePersonnel*>(ouvrir<AvancesSalaireScreen>()); }},
        {"remboursements_avance", QStringLiteral("Les remboursements d'avances n'ont pas pu être lus."),
         [this] { return static_cast<EcranListePersonnel*>(ouvrir<RemboursementsAvanceScreen>()); }},
        {"sanctions_employes", QStringLiteral("Les sanctions n'ont pas pu être lues."), sanctions},
        {"types_sanctions", QStringLiteral("Les sanctions n'ont pas pu être lues."), sanctions},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.table);
        const QString table = QLatin1String(c.table);
        // Removes the message left by the previous case, which would otherwise be read as this
        // one's. Deleting a null pointer is harmless when there is none.
        delete BarreMessage::courante(&fenetre);
        EcranListePersonnel* e = c.ouvrirEcran();
        ASSERT_TRUE(charge(e, 1));
        const int lignes = e->table()->model()->rowCount();
        // With no rows to begin with, finding the same number after the failed read would prove
        // nothing.
        ASSERT_GT(lignes, 0);
        EXPECT_EQ(barre(), QString());

        // Renaming the table makes the server reject the read while the rows stay intact for the
        // recovery step.
        sql(QStringLiteral("RENAME TABLE %1 TO %1_cachee").arg(table));
        // An ASSERT leaves the function at once; the guard then gives the table its name back, so
        // it does not stay hidden.
        auto retour = qScopeGuard([&] { sql(QStringLiteral("RENAME TABLE %1_cachee TO %1").arg(table)); });
        e->_charger();
        // A failed load counts as finished too, otherwise this wait would run to its timeout.
        ASSERT_TRUE(charge(e, 2));
        EXPECT_EQ(barre(), c.phrase);
        EXPECT_FALSE(e->afficheVide());
        EXPECT_FALSE(e->afficheEchec());
        EXPECT_EQ(e->table()->model()->rowCount(), lignes);
        EXPECT_TRUE(e->texteNombre()->isVisibleTo(e));

        delete BarreMessage::courante(&fenetre);
        // A new screen has no earlier rows to keep, so the failure has to show in the list area as
        // well as in the bar.
        e = c.ouvrirEcran();
        ASSERT_TRUE(charge(e, 1));
        EXPECT_EQ(barre(), c.phrase);
        EXPECT_FALSE(e->afficheVide());
        EXPECT_TRUE(e->afficheEchec());
        EXPECT_EQ(e->texteEchec()->text(), c.phrase);
        EXPECT_FALSE(e->texteNombre()->isVisibleTo(e));

        // Dismissed before the table is renamed by hand; otherwise the guard would try to rename
        // it a second time at the end of the turn.
        retour.dismiss();
        sql(QStringLiteral("RENAME TABLE %1_cachee TO %1").arg(table));
        e->_charger();
        // The same screen recovers by itself: this is its second load, after the failed first one.
        ASSERT_TRUE(charge(e, 2));
        EXPECT_FALSE(e->afficheEchec());
        EXPECT_FALSE(e->afficheVide());
        EXPECT_EQ(e->table()->model()->rowCount(), lignes);
        EXPECT_TRUE(e->texteNombre()->isVisibleTo(e));
    }
}

// The server refusing a cancellation inside its transaction: the red bar says what failed, never the
// server's words, and the row stays.
TEST_F(EcransAvances, UneAnnulationRefuseeParLaBaseDitLaPhraseSansLesMotsDuServeur) {
    // The trigger lets every read succeed and makes only the deletion fail, so the screen gets as
    // far as the confirmation. Its text, "refus de test", must not appear in the bar.
    sql("CREATE TRIGGER paiement_garde BEFORE DELETE ON salaires_paiements FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refus de test'");
    // Drops the trigger even when an ASSERT ends the test early.
    const auto retirer = qScopeGuard([this] { sql("DROP TRIGGER IF EXISTS paiement_garde"); });
    auto* s = ouvrir<SalairesScreen>();
    ASSERT_TRUE(charge(s, 1));
    ASSERT_EQ(s->etat().paiements.size(), 1);
    s->_annuler(s->etat().paiements.first());
    DialogueSuperpose* c = parNom(QStringLiteral("confirmationAnnulationPaiement"));
    ASSERT_NE(c, nullptr);
    c->fermer(1);
    ASSERT_TRUE(testsupport::attendre([&] { return !barre().isEmpty(); }, 20000));
    EXPECT_EQ(barre(), QStringLiteral("Erreur lors de l'annulation du paiement."));
    EXPECT_EQ(valeur("SELECT COUNT(*) FROM salaires_paiements WHERE id = 50"), "1");
}

TEST_F(EcransAvances, LeBulletinSOuvreDepuisLesPaiementsEtLaFactureVaALImprimanteNommee) {
    auto* p = new SalairesScreen(db(), session, imprimante, Horloge::systeme(), &fenetre);
    // Stored in the fixture because this screen was not opened through ouvrir(); TearDown() then
    // deletes it in its usual order.
    ecran = p;
    p->resize(fenetre.size());
    p->show();
    ASSERT_TRUE(testsupport::attendre([&] { return p->chargementsTermines() >= 1; }, 20000));
    ASSERT_EQ(p->etat().paiements.size(), 1);
    const BulletinPaieData b = SalairesEtat::_bulletinData(p->etat().paiements.first(), p->etat().employes, {});
    // The post comes from the employee list passed in, since the stored payment row was inserted
    // without one.
    EXPECT_EQ(b.poste, "Serveur");
    EXPECT_EQ(b.deductionAvance, Montant::unites(3000));
    EXPECT_EQ(b.creeParNom, "Ali Koné");
    // Calling the signal stands in for a click on the Print cell of the first row.
    p->table()->clicked(p->modele()->index(0, SalairesModele::Imprimer));
    ASSERT_NE(parNom(QStringLiteral("choixImpressionPersonnel")), nullptr);
    parNom(QStringLiteral("choixImpressionPersonnel"))->findChild<QPushButton*>(QStringLiteral("apercu"))->click();
    // The preview appears first and its document is ready later, so there are two separate waits
    // before its bytes are read.
    ASSERT_TRUE(testsupport::attendre([&] { return !fenetre.findChildren<ApercuPdf*>().isEmpty(); }, 20000));
    ApercuPdf* apercu = fenetre.findChildren<ApercuPdf*>().first();
    ASSERT_TRUE(testsupport::attendre([&] { return apercu->estPret(); }, 20000));
    EXPECT_TRUE(apercu->octets().startsWith("%PDF"));
    apercu->fermer();

    ImpressionFaite faite;
    impressionpersonnel::imprimerA4A5(
        p, [&] { return bulletin_paie_pdf::genererBulletinPaiePdf(b); }, QStringLiteral("Bulletin_Paie_50"),
        QStringLiteral("Cuisine"), &faite);
    // "Cuisine" is not among the printers offered, so the request ends with a message and no job,
    // and does not fall back on the default printer.
    ASSERT_TRUE(testsupport::attendre([&] { return !barre().isEmpty(); }, 20000));
    EXPECT_EQ(barre(), "Imprimante \"Cuisine\" introuvable");
    EXPECT_TRUE(faite.travaux().isEmpty());
    impressionpersonnel::imprimerA4A5(
        p, [&] { return bulletin_paie_pdf::genererBulletinPaiePdf(b); }, QStringLiteral("Bulletin_Paie_50"),
        QStringLiteral("Bureau"), &faite);
    // The message about "Cuisine" may still be showing, so this waits for the recorded job and not
    // for the bar.
    ASSERT_TRUE(testsupport::attendre([&] { return faite.travaux().size() == 1; }, 20000));
    EXPECT_EQ(faite.travaux().first(), "Bureau|Bulletin_Paie_50|1");
    // With no printer name, the job goes through the print dialog.
    impressionpersonnel::imprimerA4A5(
        p, [&] { return bulletin_paie_pdf::genererBulletinPaiePdf(b); }, QStringLiteral("Bulletin_Paie_50"), QString(),
        &faite);
    ASSERT_TRUE(testsupport::attendre([&] { return faite.travaux().size() == 2; }, 20000));
    EXPECT_EQ(faite.travaux().last(), "dialogue|Bulletin_Paie_50");
}

// A failed A4/A5 print names the failure in the shop's words: a refusal keeps its sentence, the words of the
// server or of a library go to the log only.
TEST_F(EcransAvances, UneFactureQuiNeSImprimePasDitSaPhraseEtLaisseLesMotsTechniquesAuJournal) {
    auto* p = ouvrir<SalairesScreen>();
    ASSERT_TRUE(charge(p, 1));
    struct Cas {
        const char* nom;
        // Stands in for the making of the document and throws, so each case fails before there is
        // anything to print.
        std::function<QByteArray()> octets;
        QString attendu;
        // The words that the log must contain, including those the user does not see.
        QString journalise;
    };
    const QList<Cas> cas = {
        {"serveur",
         []() -> QByteArray {
             throw DbErreur(DbErreur::Genre::refusee, QStringLiteral("Table 'tolvane.employes' doesn't exist"), 1146);
         },
         QStringLiteral("Erreur impression facture : le document n'a pas pu être imprimé."),
         QStringLiteral("Table 'tolvane.employes' doesn't exist")},
        {"bibliotheque", []() -> QByteArray { throw std::runtime_error("QPdfWriter: out of memory"); },
         QStringLiteral("Erreur impression facture : le document n'a pas pu être imprimé."),
         QStringLiteral("QPdfWriter: out of memory")},
        {"refus", []() -> QByteArray { throw ErreurMetier(QStringLiteral("Aucune imprimante installée.")); },
         QStringLiteral("Erreur impression facture : Aucune imprimante installée."),
         QStringLiteral("Aucune imprimante installée.")},
    };
    ImpressionFaite faite;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Two cases expect the same sentence. If the old bar stayed, the wait would end at once
        // and the second case could pass on the first one's message.
        delete BarreMessage::courante(&fenetre);
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy the
        // check.
        journal::Capture capture;
        impressionpersonnel::imprimerA4A5(p, c.octets, QStringLiteral("Bulletin_Paie_50"), QString(), &faite);
        ASSERT_TRUE(testsupport::attendre([&] { return !barre().isEmpty(); }, 20000));
        EXPECT_EQ(barre(), c.attendu);
        EXPECT_TRUE(capture.contient(QStringLiteral("imprimerA4A5 error: ") + c.journalise));
    }
    // One recorder serves all the cases: a single job from any of them, even through the dialog,
    // would show here.
    EXPECT_TRUE(faite.travaux().isEmpty());
}

}  // namespace

// The closing history without the server: the latest-active and may-cancel rules, the printed list
// read back (period, rows, totals, pages, A4/A5), and the detail dialog's sizes, sections and actions.

#include "core/utils/police_pdf.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "pdf/outils/lecture_pdf.h"
#include "services/caisse/arret_caisse_document.h"
#include "screens/caisse/arret_document_session.h"
#include "screens/caisse/dialog_detail_arret.h"
#include "screens/caisse/historique_arrets_pdf.h"
#include "screens/caisse/historique_arrets_screen.h"
#include "support/attente.h"
#include "support/captures.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace arret_caisse_document;

namespace {

// Covers the closing history through static rules, PDFs read back as text, and a detail dialog
// opened over a real window. The rule tests decide which closing is the latest active one and who
// may cancel it, and the dialog tests receive those two answers as plain flags. Closings are built
// by arretDe, and arretMontants adds round amounts whose sums can be followed by hand. Printed
// texts pass through espacesListe before comparison, because the amounts are grouped with no-break
// spaces. The fixture closes every dialog before its window goes away, since the callbacks point
// back to the fixture.
ArretHistorique arretDe(qint64 id, const QDateTime& quand, std::optional<qint64> caisse,
                        const QString& statut = QStringLiteral("actif")) {
    ArretHistorique a;
    a.id = id;
    a.createdAt = quand;
    a.caisseId = caisse;
    a.statut = statut;
    return a;
}

// Common instant for the cases, which shift it by 60 seconds to make a closing more recent.
const QDateTime kMidi(QDate(2026, 3, 2), QTime(12, 0));

// `autres` holds the loaded closings other than `arret`, which the test adds itself.
struct CasDernier {
    const char* nom;
    ArretHistorique arret;
    QList<ArretHistorique> autres;
    bool attendu;
};

class DernierActif : public ::testing::TestWithParam<CasDernier> {};

TEST_P(DernierActif, ParmiLesArretsCharges) {
    QList<ArretHistorique> liste = GetParam().autres;
    // The closing is in the list it is judged against, as it would be once loaded, so it must not
    // count as its own rival.
    liste << GetParam().arret;
    EXPECT_EQ(HistoriqueArretsScreen::estDernierActifParmi(GetParam().arret, liste), GetParam().attendu);
}

// Only active closings of the same till compete. The later time wins first, as a later closing
// with the smaller id 4 beats id 5, and at equal times the larger id wins. Closings without a till
// form a group of their own, set against each other but not against till 3.
INSTANTIATE_TEST_SUITE_P(
    Regle, DernierActif,
    ::testing::Values(
        CasDernier{"Seul", arretDe(5, kMidi, 3), {}, true},
        CasDernier{"Annule", arretDe(5, kMidi, 3, "annule"), {}, false},
        CasDernier{"PlusRecentMemeCaisse", arretDe(5, kMidi, 3), {arretDe(4, kMidi.addSecs(60), 3)}, false},
        CasDernier{"PlusRecentAutreCaisse", arretDe(5, kMidi, 3), {arretDe(6, kMidi.addSecs(60), 4)}, true},
        CasDernier{"PlusRecentAnnule", arretDe(5, kMidi, 3), {arretDe(6, kMidi.addSecs(60), 3, "annule")}, true},
        CasDernier{"MemeHeureIdPlusGrand", arretDe(5, kMidi, 3), {arretDe(6, kMidi, 3)}, false},
        CasDernier{"MemeHeureIdPlusPetit", arretDe(5, kMidi, 3), {arretDe(4, kMidi, 3)}, true},
        CasDernier{
            "SansCaisseFaceAUneCaisse", arretDe(5, kMidi, std::nullopt), {arretDe(6, kMidi.addSecs(60), 3)}, true},
        CasDernier{"SansCaisseFaceASansCaisse",
                   arretDe(5, kMidi, std::nullopt),
                   {arretDe(6, kMidi.addSecs(60), std::nullopt)},
                   false}),
    [](const auto& i) { return std::string(i.param.nom); });

struct CasDroit {
    const char* nom;
    std::optional<qint64> creePar;
    std::optional<qint64> userId;
    QString role;
    bool attendu;
};

class DroitAnnuler : public ::testing::TestWithParam<CasDroit> {};

// The right comes either from having created the closing or from the role, whoever created it.
TEST_P(DroitAnnuler, CreateurOuResponsable) {
    ArretHistorique a = arretDe(1, kMidi, 3);
    a.creePar = GetParam().creePar;
    EXPECT_EQ(HistoriqueArretsScreen::peutAnnuler(a, GetParam().userId, GetParam().role), GetParam().attendu);
}

// Creator 20 may cancel and cashier 21 may not. Two missing ids do not count as the same person,
// and roles are compared without regard to case, as "GERANT" and "Super_Admin" show.
INSTANTIATE_TEST_SUITE_P(Roles, DroitAnnuler,
                         ::testing::Values(CasDroit{"Createur", 20, 20, "caissier", true},
                                           CasDroit{"AutreCaissier", 20, 21, "caissier", false},
                                           CasDroit{"SansUtilisateur", std::nullopt, std::nullopt, "caissier", false},
                                           CasDroit{"GerantMajuscules", 20, 21, "GERANT", true},
                                           CasDroit{"Admin", 20, 21, "admin", true},
                                           CasDroit{"SuperAdmin", std::nullopt, 21, "Super_Admin", true},
                                           CasDroit{"Serveur", 20, 21, "serveur", false}),
                         [](const auto& i) { return std::string(i.param.nom); });

// ---------------------------------------------------------------- the printed list

QString espacesListe(QString t) {
    // The no-break spaces become plain ones first, so that runs mixing both kinds are reduced to a
    // single space just below.
    t.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
    static const QRegularExpression suite(QStringLiteral(" {2,}"));
    return t.replace(suite, QStringLiteral(" "));
}

// The system total is the cash less 500 of expenses plus 1000 of mobile money. With 10000 of cash
// that is 10 500, so a count of 9500 matches it once the 1000 of mobile is added, and 8500 falls 1
// 000 short.
ArretHistorique arretMontants(qint64 id, int heure, qint64 especes, qint64 compte, const QString& agent) {
    ArretHistorique a = arretDe(id, QDateTime(QDate(2026, 3, 2), QTime(heure, 0)), 3);
    a.sysEspeces = Montant::unites(especes);
    a.depensesCaisse = Montant::unites(500);
    a.cntEspeces = Montant::unites(compte);
    a.sysMobile = Montant::unites(1000);
    a.cntMobile = Montant::unites(1000);
    a.agentNom = agent;
    a.caisseNom = QStringLiteral("Bar");
    return a;
}

// Prints a list for March 2026 with a fixed print time, so that the heading text can be compared
// word for word.
QByteArray liste(bool a4, const QList<ArretHistorique>& arrets) {
    ConfigCave c;
    c.nom = QStringLiteral("Cave du Plateau");
    c.adresse = QStringLiteral("Rue des Écoles");
    const pdf::FormatPage f = a4 ? pdf::FormatPage::a4(pdf::Orientation::Portrait, pdf::FormatPage::mm(20))
                                 : pdf::FormatPage::a5(pdf::Orientation::Portrait, pdf::FormatPage::mm(20));
    // The bold font comes before the regular one here, and both have the same type, so the
    // compiler would not notice a swap.
    const QByteArray pdf = historiquearrets::_construireListePdf(c, loadPdfFont({.bold = true}), loadPdfFont(), f, a4,
                                                                 arrets, QDate(2026, 3, 1), QDate(2026, 3, 31),
                                                                 QDateTime(QDate(2026, 4, 1), QTime(8, 15)));
    // With TOLVANE_CAPTURES set, the lists are kept there to be looked at.
    if (testsupport::capturesDemandees())
        testsupport::garderDocument(QStringLiteral("liste_arrets_%1_%2.pdf").arg(a4 ? "a4" : "a5").arg(arrets.size()),
                                    pdf);
    return pdf;
}

// A row reads system total, counted total, difference, then the gross cash and mobile amounts: 10
// 000 is still the cash before expenses, although 10 500 already has them taken off. An empty
// agent name prints as "-".
TEST(ListeArrets, EntetePeriodeLignesEtTotauxBruts) {
    // Net 10 000 each; the second counted 1 000 short.
    const testpdf::LecturePdf pdf(liste(true, {arretMontants(2, 20, 10000, 9500, QStringLiteral("Ali Koné")),
                                               arretMontants(1, 9, 10000, 8500, QString())}));
    EXPECT_EQ(pdf.pages(), 1);
    // The list is searched for whole lines, not fragments, so each expected row must match from
    // the date to the till name.
    QStringList l;
    for (const QString& x : pdf.lignesBrutes()) l << espacesListe(x).trimmed();
    for (const char* attendu : {"CAVE DU PLATEAU", "Rue des Écoles",
                                "HISTORIQUE ARRÊTS DE CAISSE Du 01/03/2026 au 31/03/2026 | Imprimé le 01/04/2026 08:15",
                                "02/03/2026 20:00 10 500 10 500 +0 10 000 1 000 0 Ali Koné Bar",
                                "02/03/2026 09:00 10 500 9 500 -1 000 10 000 1 000 0 - Bar",
                                "TOTAUX 21 000 20 000 -1 000 20 000 2 000 0", "Page 1/1"})
        EXPECT_TRUE(l.contains(QString::fromUtf8(attendu))) << attendu << "\n" << l.join('\n').toStdString();
}

TEST(ListeArrets, A4OuA5EtPagesNumerotees) {
    QList<ArretHistorique> beaucoup;
    // The hours stay between 8 and 19, so every time is valid however long the list. Sixty rows
    // are enough to overflow an A5 page.
    for (int i = 0; i < 60; ++i) beaucoup << arretMontants(100 - i, 8 + i % 12, 1000, 500, QStringLiteral("Awa"));
    const testpdf::LecturePdf a4(liste(true, beaucoup));
    EXPECT_NEAR(a4.taillePage().width(), 595, 1);
    const testpdf::LecturePdf a5(liste(false, beaucoup));
    EXPECT_NEAR(a5.taillePage().width(), 420, 1);
    EXPECT_NEAR(a5.taillePage().height(), 595, 1);
    // Page 2 is read below, so the test stops here if there is only one.
    ASSERT_GT(a5.pages(), 1);
    EXPECT_TRUE(a5.textePage(a5.pages()).contains(QStringLiteral("TOTAUX")));
    EXPECT_TRUE(espacesListe(a5.textePage(2)).contains(QStringLiteral("Page 2/%1").arg(a5.pages())));
    // The heading repeats on every page.
    EXPECT_TRUE(a5.textePage(2).contains(QStringLiteral("Systeme"))) << a5.textePage(2).toStdString();
}

// Dates are written day first with dashes, and the time of a single closing is four digits, 18:30
// becoming 1830.
TEST(ListeArrets, NomsDeFichier) {
    EXPECT_EQ(historiquearrets::nomFichierListe(QDate(2024, 5, 1), QDate(2024, 5, 31)),
              QStringLiteral("HistoriqueCaisse_01-05-2024_31-05-2024"));
    EXPECT_EQ(historiquearrets::nomFichierArret(QDateTime(QDate(2026, 3, 2), QTime(18, 30))),
              QStringLiteral("ArretCaisse_02-03-2026_1830"));
}

// The same closing is printed twice, once from the session's snapshot and once from its stored
// record, and the two documents must agree line for line apart from the lines filtered out below.
TEST(DocumentArretSession, LesMemesMontantsQueDepuisLHistoriqueSaufLesTotauxTousMoyens) {
    _ArretSnapshot s;
    s.data.createdAt = QDateTime(QDate(2026, 3, 2), QTime(7, 0));
    s.data.nbTransactions = 9;
    s.data.totalVentes = Montant::unites(15000);
    s.data.ventesEspeces = Montant::unites(9000);
    s.data.avoirsCrees = Montant::unites(500);
    s.data.echangeAjoutEspeces = Montant::unites(250);
    s.data.sysMobile = Montant::unites(6000);
    s.data.avoirsPayesMobile = Montant::unites(1000);
    s.data.retoursProduitsEspeces = Montant::unites(700);
    s.cntEspeces = Montant::unites(9000);
    s.cntMobile = Montant::unites(5000);
    s.notes = QStringLiteral("RAS");
    s.agentNom = QStringLiteral("Awa Diop");
    // One second later than the stored time, yet the minutes printed are the same.
    s.dateArret = QDateTime(QDate(2026, 3, 2), QTime(19, 0, 12));
    // The same closing as stored: the gross cash inflow in `sys_especes`.
    ArretHistorique a;
    // The amounts are copied from the snapshot instead of being typed again, so a changed figure
    // above reaches both documents.
    a.id = 9;
    a.createdAt = QDateTime(QDate(2026, 3, 2), QTime(19, 0, 11));
    a.periodeDebut = s.data.createdAt;
    a.periodeFin = a.createdAt;
    a.nbTransactions = 9;
    a.sysEspeces = s.data.sysEspeces();
    a.avoirsCrees = s.data.avoirsCrees;
    a.echangeAjoutEspeces = s.data.echangeAjoutEspeces;
    a.sysMobile = s.data.sysMobile;
    a.avoirsPayesMobile = s.data.avoirsPayesMobile;
    a.retoursProduitsEspeces = s.data.retoursProduitsEspeces;
    a.cntEspeces = s.cntEspeces;
    a.cntMobile = s.cntMobile;
    a.notes = s.notes;
    a.agentNom = s.agentNom;
    ConfigCave c;
    c.nom = QStringLiteral("Cave");
    // Drops the lines that may differ: the date line, the period, which the session's document
    // does not print, the totals over all means, which the stored closing is not given here, and
    // the print time.
    const auto lignes = [](const QByteArray& pdf) {
        QStringList r;
        for (const QString& l : testpdf::LecturePdf(pdf).lignesBrutes())
            if (!l.startsWith(QStringLiteral("Date :")) && !l.startsWith(QStringLiteral("Période")) &&
                !l.contains(QStringLiteral("(tous moyens)")) && !l.startsWith(QStringLiteral("Imprimé le")))
                r << espacesListe(l).trimmed();
        return r;
    };
    const QDateTime imprimeLe(QDate(2026, 3, 3), QTime(8, 40));
    // The two builders take their fonts in opposite orders: regular then bold here, bold then
    // regular on the next line.
    const QByteArray session = _construireArretPdf(s, c, true, loadPdfFont(), loadPdfFont({.bold = true}), imprimeLe);
    const QByteArray stocke = buildArretCaissePdf(a, c, loadPdfFont({.bold = true}), loadPdfFont(), true, imprimeLe);
    EXPECT_EQ(lignes(session), lignes(stocke));
    // Cash gives 9000 + 500 + 250 − 700 = 9 050 and mobile 6000 − 1000 = 5 000, which makes 14
    // 050.
    EXPECT_TRUE(lignes(session).contains(QStringLiteral("NET SYSTEME 14 050 FCFA")));
    // Read again without the filter, to check the very lines that the comparison left out.
    QStringList brutes;
    for (const QString& l : testpdf::LecturePdf(session).lignesBrutes()) brutes << espacesListe(l).trimmed();
    const QString t = brutes.join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("Ventes (tous moyens) 15 000 FCFA")));
    EXPECT_TRUE(t.contains(QStringLiteral("Date : 02/03/2026 19:00 Agent : Awa Diop")));
    EXPECT_FALSE(t.contains(QStringLiteral("Période")));
}

// ---------------------------------------------------------------- the detail dialog

struct CasTaille {
    // `W` and `H` are the window's dimensions, `largeur` and `hauteur` the dialog's.
    const char* nom;
    int W, H, largeur, hauteur;
};

class TailleDetail : public ::testing::TestWithParam<CasTaille> {};

TEST_P(TailleDetail, SelonLEcran) {
    EXPECT_EQ(DialogDetailArret::largeurPour(GetParam().W), GetParam().largeur);
    EXPECT_EQ(DialogDetailArret::hauteurContenuPour(GetParam().H), GetParam().hauteur);
}

// The heights fit the window less 220, held between 420 and 680: 700 gives 480, 600 is raised to
// 420 and 1000 is cut to 680. The width is the window less 20 at 599, less 80 at 600, stops at 640
// for 900, and is 480 from 1000.
INSTANTIATE_TEST_SUITE_P(Ecrans, TailleDetail,
                         ::testing::Values(CasTaille{"Large", 1280, 800, 480, 580},
                                           CasTaille{"Mille", 1000, 1000, 480, 680},
                                           CasTaille{"Moyen", 900, 600, 640, 420},
                                           CasTaille{"MoyenEtroit", 600, 700, 520, 480},
                                           CasTaille{"Petit", 599, 500, 579, 420}),
                         [](const auto& i) { return std::string(i.param.nom); });

// Keeps a shown window for the dialogs to open over, and records in `appels` the name of each
// callback that ran, in order.
class DetailArret : public ::testing::Test {
protected:
    void SetUp() override {
        fenetre.resize(1280, 800);
        fenetre.show();
    }
    void TearDown() override {
        // Dialogs are closed while the window and `appels` still exist, because their callbacks
        // hold a pointer to this fixture. Pending events and tasks are then run out before the
        // members are destroyed.
        for (auto* d : DialogueSuperpose::ouverts(&fenetre)) d->fermer(0);
        QCoreApplication::processEvents();
        tache::attendreFin();
    }
    // Opens the dialog with both answers given by the test, so the rules for the latest closing
    // and the right to cancel play no part here.
    DialogDetailArret* ouvrir(const ArretHistorique& a, bool dernier, bool peut) {
        auto* d = new DialogDetailArret(
            &fenetre, a, dernier, peut, [this] { appels << QStringLiteral("reimprimer"); },
            [this] { appels << QStringLiteral("annuler"); });
        d->ouvrir();
        return d;
    }
    // Looks up a label by object name inside one row, since names such as "valeur" and "ecart"
    // recur from row to row. A missing label gives an empty text, which fails the comparison
    // instead of crashing, but the row itself must exist.
    static QString texteDe(QWidget* ligne, const char* nom) {
        auto* l = ligne->findChild<QLabel*>(QString::fromLatin1(nom));
        return l ? l->text().replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ') : QString();
    }
    QWidget fenetre;
    QStringList appels;
};

// System and count are both 10 500, so the count difference is zero and the general difference is
// just the stock's: 0 − 300 = −300.
TEST_F(DetailArret, SectionsBadgesEtSignes) {
    ArretHistorique a = arretMontants(7, 18, 10000, 9500, QStringLiteral("Ali Koné"));
    a.manqueSurplusStock = Montant::unites(-300);
    a.notes = QStringLiteral("Billet douteux");
    auto* d = ouvrir(a, true, true);
    EXPECT_NE(d->findChild<QLabel*>(QStringLiteral("badgeCaisse")), nullptr);
    EXPECT_NE(d->findChild<QLabel*>(QStringLiteral("badgeAgent")), nullptr);
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("notesArret"))->text(), QStringLiteral("Billet douteux"));
    EXPECT_EQ(texteDe(d->findChild<QWidget*>(QStringLiteral("netSysteme")), "valeur"), QStringLiteral("10 500 FCFA"));
    // A zero count difference with its plus; the stock and general differences without.
    EXPECT_EQ(texteDe(d->findChild<QWidget*>(QStringLiteral("totalComptage")), "ecart"), QStringLiteral("+0 FCFA"));
    EXPECT_EQ(texteDe(d->findChild<QWidget*>(QStringLiteral("ecartStock")), "valeur"), QStringLiteral("-300 FCFA"));
    EXPECT_EQ(texteDe(d->findChild<QWidget*>(QStringLiteral("ecartGeneral")), "valeur"), QStringLiteral("-300 FCFA"));

    a.notes.clear();
    // The agent's name is optional and is reset, while the till's name is a plain text and is
    // emptied. Both must make their badge disappear.
    a.agentNom.reset();
    a.caisseNom.clear();
    a.manqueSurplusStock = Montant::unites(200);
    // The first dialog is still open, so the lookups start from `sans`. From the window they could
    // find the first dialog's labels.
    auto* sans = ouvrir(a, true, true);
    EXPECT_EQ(sans->findChild<QLabel*>(QStringLiteral("notesArret")), nullptr);
    EXPECT_EQ(sans->findChild<QLabel*>(QStringLiteral("titreNotes")), nullptr);
    EXPECT_EQ(sans->findChild<QLabel*>(QStringLiteral("badgeCaisse")), nullptr);
    EXPECT_EQ(sans->findChild<QLabel*>(QStringLiteral("badgeAgent")), nullptr);
    // 0 + 200, printed without a plus, unlike the count difference.
    EXPECT_EQ(texteDe(sans->findChild<QWidget*>(QStringLiteral("ecartGeneral")), "valeur"), QStringLiteral("200 FCFA"));
}

// `dernier` and `peut` go to the dialog as they are, and `offert` tells whether the cancel button
// must exist.
struct CasAction {
    const char* nom;
    QString statut;
    bool dernier, peut, offert;
};

// Adds parameters through the interface class because the fixture already derives from
// ::testing::Test, and TestWithParam would bring in that base a second time.
class ActionAnnuler : public DetailArret, public ::testing::WithParamInterface<CasAction> {};

TEST_P(ActionAnnuler, OfferteSeulementAuDernierActifPourQuiPeut) {
    auto* d = ouvrir(arretDe(3, kMidi, 3, GetParam().statut), GetParam().dernier, GetParam().peut);
    EXPECT_EQ(d->boutonAnnuler() != nullptr, GetParam().offert);
}

// Each refusal changes a single condition of the first case, so each of the three is shown to be
// enough to remove the button.
INSTANTIATE_TEST_SUITE_P(Cas, ActionAnnuler,
                         ::testing::Values(CasAction{"Offerte", "actif", true, true, true},
                                           CasAction{"PasLeDernier", "actif", false, true, false},
                                           CasAction{"SansDroit", "actif", true, false, false},
                                           CasAction{"DejaAnnule", "annule", true, true, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(DetailArret, LesActionsFermentPuisRendentLaMain) {
    // A QPointer turns null if closing destroys the dialog, which lets the checks after the click
    // accept either a deleted or a hidden one.
    QPointer<DialogDetailArret> d = ouvrir(arretDe(3, kMidi, 3), true, true);
    d->boutonReimprimer()->click();
    // No events are processed after the click, so the callback must have run, exactly once, within
    // the click itself.
    EXPECT_EQ(appels, QStringList{QStringLiteral("reimprimer")});
    EXPECT_TRUE(d.isNull() || !d->isVisible());
    // A new dialog is opened because the first action has already closed the other one.
    QPointer<DialogDetailArret> e = ouvrir(arretDe(3, kMidi, 3), true, true);
    e->boutonAnnuler()->click();
    EXPECT_EQ(appels.last(), QStringLiteral("annuler"));
    EXPECT_TRUE(e.isNull() || !e->isVisible());
}

}  // namespace

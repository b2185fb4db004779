// The print queue page against the test server: what it lists, the manual print and reprint to the
// loopback printer, the detail, the preview of each kind, deleting a job, its switches and the
// relayed ticket that another post prints while the page is open.

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/horloge.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/interrupteur.h"
#include "screens/shared/widgets/relais_impression.h"
#include "fixture_impression.h"
#include "platform/plugins.h"
#include "screens/impression/file_impression_screen.h"
#include "screens/shared/formats_vente.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <ostream>

namespace impressionecran {
namespace {

using impressionecrans::ListeDeuxSections;

// Exercises the print queue page on real rows of file_impression, whose imprime_at and erreur
// columns decide whether a job shows as pending, failed or printed. Tests queue jobs, adjust their
// dates or errors by SQL where needed, open the page, act through its buttons or methods, then
// compare the page with the table and with what the printer received. Work ends in the background,
// so the load counter is read before an action and the reload awaited after it. Where a test
// builds other automatic printers, it disposes of them itself before it ends.
class FileImpressionEcran : public ImpressionDb {
protected:
    FileImpressionScreen* ouvrirFile(QSize taille = {900, 600}) {
        return ouvrir(new FileImpressionScreen(&db(), &caissier, automate.get(), Horloge::systeme()), taille);
    }
    // Gives null past the end of the list, so that a missing card fails the caller's ASSERT_TRUE
    // instead of an index check inside the container. A negative index is not handled.
    static QWidget* carte(FileImpressionScreen* e, FileImpressionScreen::Onglet o, bool imprimees, int i) {
        const ListeDeuxSections* l = e->liste(o);
        const auto& c = imprimees ? l->cartesImprimees() : l->cartesAttente();
        return i < c.size() ? c.at(i) : nullptr;
    }
    // The card must hold a statutCarte label, since the result is used at once. The value is a
    // colour name as text, hence the comparisons with name() of the theme colours.
    static QString couleurStatut(QWidget* carte) {
        return carte->findChild<QLabel*>(QStringLiteral("statutCarte"))->property("couleur").toString();
    }
};

TEST_F(FileImpressionEcran, LOuverturePurgeLesAnciensPuisListeLeResteParGroupe) {
    const qint64 ancien = enfiler(QStringLiteral("ticket_vente"), vente());
    const qint64 recent = enfiler(QStringLiteral("ticket_vente"), vente(QStringLiteral("Binta")));
    const qint64 attente = enfiler(QStringLiteral("bon_commande"), 12, QStringLiteral("Moussa"), QString());
    const qint64 echec = enfiler(QStringLiteral("ticket_vente"), 999999);
    const qint64 facture = enfiler(QStringLiteral("facture_a4a5"), vente());
    // Eight days and six days stand on either side of the purge limit for printed jobs: the first
    // row must vanish when the page opens and the second must stay.
    sql("UPDATE file_impression SET imprime_at = NOW() - INTERVAL 8 DAY WHERE id = :id", {{"id", ancien}});
    sql("UPDATE file_impression SET imprime_at = NOW() - INTERVAL 6 DAY WHERE id = :id", {{"id", recent}});
    // The error makes this job a failed one, still pending. Its creation date one minute ahead,
    // against one month back for the other ticket, fixes their order however fast the rows were
    // inserted.
    sql("UPDATE file_impression SET erreur = 'Imprimante injoignable', created_at = NOW() + INTERVAL 1 MINUTE "
        "WHERE id = :id",
        {{"id", echec}});
    sql("UPDATE file_impression SET created_at = NOW() - INTERVAL 1 MONTH WHERE id = :id", {{"id", attente}});

    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    EXPECT_EQ(compter("file_impression", "id = :id", {{"id", ancien}}), 0);
    EXPECT_EQ(compter("file_impression"), 4);  // the month-old pending job stays

    // The tabs count pending jobs only: two tickets wait here, although a third, already printed,
    // is listed below them on the same tab.
    EXPECT_EQ(e->onglets()->tabText(0), u"Tickets (2)");
    EXPECT_EQ(e->onglets()->tabText(1), u"Documents A4-A5 (1)");
    EXPECT_EQ(e->barre(FileImpressionScreen::tickets)->compte()->text(), u"2 en attente d'impression");
    ASSERT_EQ(e->ticketsEnAttente().size(), 2);
    EXPECT_EQ(e->ticketsEnAttente().at(0).id, attente);  // oldest first
    ASSERT_EQ(e->ticketsImprimes().size(), 1);
    EXPECT_EQ(e->ticketsImprimes().at(0).id, recent);
    EXPECT_FALSE(e->liste(FileImpressionScreen::tickets)->videAttente()->isVisible());

    // Queued without a login: no origin part.
    QWidget* c = carte(e, FileImpressionScreen::tickets, false, 0);
    ASSERT_TRUE(c);
    EXPECT_EQ(texteDe(c, "titreCarte"), u"N°12 — Moussa");
    EXPECT_TRUE(texteDe(c, "sousTitreCarte").startsWith(u"Bon de commande · "));
    EXPECT_EQ(texteDe(c, "sousTitreCarte").count(u'·'), 1);
    EXPECT_EQ(couleurStatut(c), couleurs::orange.name());
    EXPECT_EQ(c->findChild<QToolButton*>(QStringLiteral("imprimerCarte"))->toolTip(), u"Imprimer maintenant");

    QWidget* ec = carte(e, FileImpressionScreen::tickets, false, 1);
    ASSERT_TRUE(ec);
    // This job was queued with the fixture's default login, so the origin part appears, and the
    // failure mark comes after it.
    EXPECT_TRUE(texteDe(ec, "sousTitreCarte").endsWith(u" · caisse2 · échec"));
    // The job points to sale 999999, which does not exist, so the amount shown has to come from
    // the queue row itself.
    EXPECT_EQ(texteDe(ec, "montantCarte"), texteMontant(Montant::unites(1500), StyleMontant::ecran));
    // A failed job has no print time either, but its error colour wins over the orange of an
    // ordinary pending job.
    EXPECT_EQ(couleurStatut(ec), couleurs::erreur.name());

    QWidget* ic = carte(e, FileImpressionScreen::tickets, true, 0);
    ASSERT_TRUE(ic);
    EXPECT_EQ(couleurStatut(ic), couleurs::succes.name());
    EXPECT_FALSE(texteDe(ic, "sousTitreCarte").contains(u"échec"));
    EXPECT_EQ(ic->findChild<QToolButton*>(QStringLiteral("imprimerCarte"))->toolTip(), u"Réimprimer");
    ASSERT_EQ(e->documentsEnAttente().size(), 1);
    EXPECT_EQ(e->documentsEnAttente().at(0).id, facture);
}

TEST_F(FileImpressionEcran, SansRienEnFileLesDeuxOngletsMontrentZeroEtLeursTextesVides) {
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    // An empty queue still shows the two tabs, each with its own texts, and not one empty state
    // for the whole page.
    EXPECT_EQ(e->etat(), u"onglets");
    EXPECT_EQ(e->onglets()->tabText(0), u"Tickets (0)");
    EXPECT_EQ(e->onglets()->tabText(1), u"Documents A4-A5 (0)");
    EXPECT_TRUE(e->liste(FileImpressionScreen::tickets)->videAttente()->isVisible());
    EXPECT_EQ(e->liste(FileImpressionScreen::tickets)->videAttente()->text(), u"Aucun ticket en attente");
    EXPECT_EQ(e->liste(FileImpressionScreen::tickets)->videImprimees()->text(), u"Aucun ticket imprimé récemment");
    // A widget on a tab that is not current is never visible, whatever its own state, so the
    // documents tab has to be shown before isVisible can be checked there.
    e->onglets()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(e->liste(FileImpressionScreen::documents)->videImprimees()->isVisible());
    EXPECT_EQ(e->liste(FileImpressionScreen::documents)->videAttente()->text(), u"Aucune facture en attente");
    EXPECT_EQ(e->liste(FileImpressionScreen::documents)->videImprimees()->text(), u"Aucune facture imprimée récemment");
}

TEST_F(FileImpressionEcran, ImprimerATraversLaQuestionPuisReimprimerGardeLHeureEtLaPlace) {
    const qint64 job = enfiler(QStringLiteral("ticket_vente"), vente(QStringLiteral("Binta")));
    const qint64 autre = enfiler(QStringLiteral("ticket_vente"), vente());
    // This gives one printed job a day old beside a pending one. Once printed, the pending job is
    // the more recent and must take index 0, which leaves this one at index 1 for the reprint.
    sql("UPDATE file_impression SET imprime_at = NOW() - INTERVAL 1 DAY WHERE id = :id", {{"id", autre}});
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    QWidget* c = carte(e, FileImpressionScreen::tickets, false, 0);
    ASSERT_TRUE(c);
    c->findChild<QToolButton*>(QStringLiteral("imprimerCarte"))->click();
    // No wait is needed: the question must already be open when click() returns, unlike the
    // detail, which the other tests wait for.
    DialogueSuperpose* d = dialogue();
    ASSERT_TRUE(d);
    EXPECT_TRUE(textesDe(d).contains(u"Imprimer sur l'imprimante ticket ?"));
    EXPECT_TRUE(textesDe(d).contains(u"Ticket N°"));
    const int avant = e->chargementsTermines();
    d->findChild<QPushButton*>(QStringLiteral("confirmerImpression"))->click();
    // The print reaches the printer before the page has caught up, so both waits are needed before
    // the row, the message and the lists are read.
    ASSERT_TRUE(recu(1));
    ASSERT_TRUE(rechargee(e, avant));
    EXPECT_TRUE(imprime(job));
    EXPECT_TRUE(barre().endsWith(u" imprimé(e)")) << barre().toStdString();
    EXPECT_TRUE(imprimante.travaux().at(0).toUpper().contains("BINTA"));
    ASSERT_EQ(e->ticketsImprimes().size(), 2);
    EXPECT_EQ(e->ticketsImprimes().at(0).id, job);
    EXPECT_TRUE(e->ticketsEnAttente().isEmpty());

    // Reprinting the older one moves nothing: its first print time stays.
    const QString heure = valeur("SELECT imprime_at FROM file_impression WHERE id = :id", {{"id", autre}});
    const int avant2 = e->chargementsTermines();
    e->_imprimer(e->ticketsImprimes().at(1));
    // The total covers the whole test, so 2 means one print for the first job and one for this
    // reprint.
    ASSERT_TRUE(recu(2));
    ASSERT_TRUE(rechargee(e, avant2));
    // The queue keeps the first print time, whereas a reprinted waiter order gets a new one and
    // moves to the top.
    EXPECT_EQ(valeur("SELECT imprime_at FROM file_impression WHERE id = :id", {{"id", autre}}), heure);
    EXPECT_EQ(e->ticketsImprimes().at(1).id, autre);
}

TEST_F(FileImpressionEcran, UnEchecSAfficheEnRougeEtLeTravailResteEnAttenteEnEchec) {
    brancherImprimante(false);
    const qint64 job = enfiler(QStringLiteral("ticket_vente"), vente());
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    const int avant = e->chargementsTermines();
    e->_imprimer(e->ticketsEnAttente().at(0));
    // A failed print reloads the page too; the card can show its failure mark only after that
    // load.
    ASSERT_TRUE(rechargee(e, avant));
    ASSERT_TRUE(BarreMessage::courante(fenetre.get()));
    EXPECT_EQ(BarreMessage::courante(fenetre.get())->genre(), BarreMessage::Genre::erreur);
    EXPECT_EQ(barre(), u"Impression ticket désactivée");
    EXPECT_FALSE(imprime(job));
    // The reason goes to two places, the message bar and the job's erreur column, while imprime_at
    // stays null and keeps the job in the pending list.
    EXPECT_EQ(erreurDe(job), u"Impression ticket désactivée");
    QWidget* c = carte(e, FileImpressionScreen::tickets, false, 0);
    ASSERT_TRUE(c);
    EXPECT_TRUE(texteDe(c, "sousTitreCarte").endsWith(u" · échec"));
    EXPECT_TRUE(imprimante.travaux().isEmpty());
}

// One kind of job and what its detail must show. When venteExiste is false the job names a sale
// that is not there, and lignes tells whether exactly one product line is expected or none.
struct CasDetail {
    const char* nom;
    const char* type;
    bool venteExiste;
    const char* attendu;  // a text of the dialog
    bool lignes;
};
void PrintTo(const CasDetail& c, std::ostream* os) { *os << c.nom; }

class DetailFile : public FileImpressionEcran, public ::testing::WithParamInterface<CasDetail> {};

TEST_P(DetailFile, LeDetailMontreLesLignesOuCeQuiEnTientLieu) {
    const CasDetail& c = GetParam();
    // The empty login is what makes the "Depuis : " line absent further down.
    enfiler(QString::fromLatin1(c.type), c.venteExiste ? vente() : 777777, QStringLiteral("Awa"), QString());
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    // Invoices go to the documents tab and the other kinds used here to the tickets tab, so the
    // list to read depends on the type.
    const auto& jobs = QString::fromLatin1(c.type) == u"facture_a4a5" ? e->documentsEnAttente() : e->ticketsEnAttente();
    ASSERT_EQ(jobs.size(), 1);
    e->_voirDetail(jobs.at(0));
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    const QString t = textesDe(dialogue());
    EXPECT_TRUE(t.contains(QString::fromUtf8(c.attendu))) << t.toStdString();
    EXPECT_TRUE(t.contains(u"En attente d'impression"));
    EXPECT_FALSE(t.contains(u"Depuis : "));
    EXPECT_EQ(dialogue()->findChildren<QWidget*>(QStringLiteral("ligneDetail")).size(), c.lignes ? 1 : 0);
    EXPECT_TRUE(dialogue()->findChild<QPushButton*>(QStringLiteral("supprimerJob")));
}

// A lost sale and a return both show no lines, for different reasons: the first has nothing left
// to read, while the second sends the user to the preview even though a valid sale number was
// queued.
INSTANTIATE_TEST_SUITE_P(
    Genres, DetailFile,
    ::testing::Values(CasDetail{"TicketVente", "ticket_vente", true, "Castel 65cl", true},
                      CasDetail{"Facture", "facture_a4a5", true, "Facture N°", true},
                      CasDetail{"VenteDisparue", "ticket_vente", false, "Détail introuvable", false},
                      CasDetail{"Retour", "retour", true, "Utilisez « Aperçu » pour voir le détail.", false}),
    [](const auto& i) { return std::string(i.param.nom); });

// A case fills either titre or message, never both, and the test picks its branch on whether titre
// is empty. Any %1 in them is replaced by the number of the document queued.
struct CasApercu {
    const char* nom;
    const char* type;
    bool existe;
    const char* titre;    // of the preview, or empty
    const char* message;  // the red bar, or empty
};
void PrintTo(const CasApercu& c, std::ostream* os) { *os << c.nom; }

class ApercuFile : public FileImpressionEcran, public ::testing::WithParamInterface<CasApercu> {};

TEST_P(ApercuFile, LApercuRebatitLeDocumentOuDitPourquoiIlNePeutPas) {
    const CasApercu& c = GetParam();
    const QString type = QString::fromLatin1(c.type);
    // Kept as it is when the document must be missing, so the expected message then ends with this
    // number, as in "Vente introuvable (folio N°555555)".
    qint64 folio = 555555;
    if (c.existe) {
        // The number queued is an id in the table that belongs to the kind, so each kind needs its
        // own row. A return gets the same value for its id and its group. Types without a branch
        // fall through to the last one and receive a sale, which suits receipts and invoices; a
        // new kind with its own table needs a branch here.
        if (type == u"bon_commande")
            folio = commandeServeur(QStringLiteral("Table 2"), 2);
        else if (type == u"retour")
            folio = sql("INSERT INTO retour_produit (id, groupe_id, boisson_id, quantite, prix_unitaire, montant) "
                        "VALUES (123456, 123456, 1, 2, 500, 1000)")
                        .dernierId;
        else if (type == u"avoir")
            folio = sql("INSERT INTO avoirs (id, client_nom, montant) VALUES (123456, 'Awa', 1500)").dernierId;
        else if (type == u"echange")
            folio =
                sql("INSERT INTO echanges_produits (id, client_nom, difference) VALUES (123456, 'Awa', 0)").dernierId;
        else if (type.startsWith(u"arret"))
            folio = arret();
        else
            folio = vente();
    }
    const qint64 job = enfiler(type, folio);
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    FileImpressionJob j;
    // The kind decides which tab holds the job, so both lists are searched. If nothing matches, j
    // keeps its default values and the check on its id stops the test.
    for (const auto& l : {e->ticketsEnAttente(), e->documentsEnAttente()})
        for (const FileImpressionJob& x : l)
            if (x.id == job) j = x;
    ASSERT_EQ(j.id, job);
    e->_apercu(j);
    const QString titre = QString::fromUtf8(c.titre).arg(folio);
    if (!titre.isEmpty()) {
        ASSERT_TRUE(testsupport::attendre([&] { return fenetre->findChild<ApercuPdf*>() != nullptr; }));
        EXPECT_TRUE(textesDe(fenetre->findChild<ApercuPdf*>()).contains(titre));
    } else {
        // The bar is empty until then, so the first text to appear is the answer to the preview
        // request.
        ASSERT_TRUE(testsupport::attendre([&] { return !barre().isEmpty(); }));
        EXPECT_EQ(barre(), QString::fromUtf8(c.message).arg(folio));
        EXPECT_FALSE(fenetre->findChild<ApercuPdf*>());
    }
    // A preview writes nothing on the job.
    EXPECT_FALSE(imprime(job));
    // This also holds for the missing documents: the reason is told in the bar but not stored, so
    // a failed preview does not turn the job into a failed print.
    EXPECT_TRUE(erreurDe(job).isEmpty());
}

// With a sale numbered 57, the Ticket case expects "Ticket — Reçu N°57". Titles without %1, such
// as the one for the closing, are compared as they stand.
INSTANTIATE_TEST_SUITE_P(
    Genres, ApercuFile,
    ::testing::Values(CasApercu{"BonDeCommande", "bon_commande", true, "Bon de commande — F%1", ""},
                      CasApercu{"BonDeCommandeDisparu", "bon_commande", false, "",
                                "Bon de commande introuvable (N°%1)"},
                      CasApercu{"Ticket", "ticket_vente", true, "Ticket — Reçu N°%1", ""},
                      CasApercu{"TicketDisparu", "ticket_vente", false, "", "Vente introuvable (folio N°%1)"},
                      CasApercu{"Facture", "facture_a4a5", true, "Aperçu — Folio #%1", ""},
                      CasApercu{"AvoirDisparu", "avoir", false, "", "Avoir introuvable (N°%1)"},
                      CasApercu{"ArretTicket", "arret_caisse_ticket", true, "Ticket — Arrêt de caisse", ""},
                      CasApercu{"ArretDisparu", "arret_caisse_pdf", false, "", "Arrêt de caisse introuvable (N°%1)"},
                      CasApercu{"Retour", "retour", true, "Ticket de retour — RET-%1", ""},
                      CasApercu{"RetourDisparu", "retour", false, "", "Retour introuvable (N°%1)"},
                      CasApercu{"Avoir", "avoir", true, "Ticket — AV-%1", ""},
                      CasApercu{"Echange", "echange", true, "Ticket — ECHP-%1", ""},
                      CasApercu{"EchangeDisparu", "echange", false, "", "Échange introuvable (N°%1)"},
                      CasApercu{"ConsignationDisparue", "consignation", false, "", "Consignation introuvable (N°%1)"}),
    [](const auto& i) { return std::string(i.param.nom); });

// The closing's A4/A5 document has no preview: "Aperçu" opens the print dialog on it.
TEST_F(FileImpressionEcran, LApercuDuDocumentDArretOuvreLeDialogueDImpression) {
    const qint64 job = enfiler(QStringLiteral("arret_caisse_pdf"), arret());
    // The registry is shared by the whole process and is given the address of a member of this
    // fixture, so the entry has to be cleared before the fixture goes away.
    plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, &systeme);
    struct Retrait {
        // A destructor does the clearing because a failed ASSERT leaves the test early, and a
        // plain call at the end would then be skipped.
        ~Retrait() { plugins::enregistrer(tolvane::PdfPrintingPlugin::kName, nullptr); }
    } retrait;
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->documentsEnAttente().size(), 1);
    e->_apercu(e->documentsEnAttente().at(0));
    ASSERT_TRUE(testsupport::attendre([&] { return !systeme.dialogues().isEmpty(); }));
    // The dialog receives a document name and the file's bytes; "%PDF" is the signature that opens
    // a PDF file.
    EXPECT_EQ(systeme.dialogues().at(0).first, u"ArretCaisse");
    EXPECT_TRUE(systeme.dialogues().at(0).second.startsWith("%PDF"));
    EXPECT_FALSE(fenetre->findChild<ApercuPdf*>());
    // Opening the system dialog is not a print as far as the queue is concerned: the job stays
    // pending.
    EXPECT_FALSE(imprime(job));
}

TEST_F(FileImpressionEcran, UnTravailDontLeDocumentADisparuSeSupprimeDepuisSonDetail) {
    const qint64 job = enfiler(QStringLiteral("avoir"), 424242);
    const qint64 garde = enfiler(QStringLiteral("ticket_vente"), vente());
    // The failed state is written straight into the row, so the test needs no failing passes to
    // reach it.
    sql("UPDATE file_impression SET erreur = 'Avoir introuvable (N°424242)', echecs_document = 3 WHERE id = :id",
        {{"id", job}});
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    ASSERT_EQ(e->ticketsEnAttente().size(), 2);
    // Index 0 is the credit note's job, queued first, since pending jobs are listed oldest first.
    e->_voirDetail(e->ticketsEnAttente().at(0));
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    EXPECT_TRUE(textesDe(dialogue()).contains(u"Échec — Avoir introuvable (N°424242)"));
    dialogue()->findChild<QPushButton*>(QStringLiteral("supprimerJob"))->click();
    // The detail was itself a dialog, so waiting for just any dialog would succeed at once. The
    // confirmation is recognised by not bearing the detail's object name.
    ASSERT_TRUE(testsupport::attendre([&] { return dialogue() && dialogue()->objectName() != u"detailCommande"; }));
    const int avant = e->chargementsTermines();
    // The confirmation button is found by its label, so a change to the text "Supprimer" makes the
    // check below fail.
    auto boutons = dialogue()->findChildren<QPushButton*>();
    QPushButton* oui = nullptr;
    for (auto* b : boutons)
        if (b->text() == u"Supprimer") oui = b;
    ASSERT_TRUE(oui);
    oui->click();
    ASSERT_TRUE(rechargee(e, avant));
    EXPECT_EQ(compter("file_impression", "id = :id", {{"id", job}}), 0);
    // The second job is there to prove that the deletion is limited to one row.
    EXPECT_EQ(compter("file_impression", "id = :id", {{"id", garde}}), 1);
    ASSERT_EQ(e->ticketsEnAttente().size(), 1);
    EXPECT_EQ(barre(), u"Document retiré de la file d'impression");
}

TEST_F(FileImpressionEcran, LesInterrupteursSontCeuxDuPosteEtNeSeTouchentPas) {
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    Interrupteur* t = e->barre(FileImpressionScreen::tickets)->interrupteur();
    Interrupteur* d = e->barre(FileImpressionScreen::documents)->interrupteur();
    EXPECT_TRUE(t->isChecked());
    EXPECT_TRUE(d->isChecked());
    t->click();
    EXPECT_FALSE(automate->autoTickets());
    EXPECT_TRUE(automate->autoFactures());
    EXPECT_FALSE(preferences::booleen(ImpressionAutoService::kCleTickets, true));
    // The other switch is checked in the same condition: turning tickets off must leave invoices
    // on, in the page as well as in the automatic printer.
    EXPECT_TRUE(testsupport::attendre([&] { return !t->isChecked() && d->isChecked(); }));
    // Changed elsewhere (another screen of this post), the page follows.
    automate->setAutoFactures(false);
    EXPECT_TRUE(testsupport::attendre([&] { return !d->isChecked(); }));
}

TEST_F(FileImpressionEcran, VerifierEstGriseDurantUnPassageEtRevientASaFin) {
    // Both flags are atomic because the pass reads and writes them on its own thread while the
    // test watches them from this one.
    std::atomic<bool> retenu{true};
    std::atomic<bool> dansPassage{false};
    // Whatever happens below, the held pass is let go before the printer is.
    struct Lacher {
        std::atomic<bool>& r;
        ~Lacher() { r = false; }
    };
    // The callback runs when the pass asks for the printer's settings. It reports its arrival,
    // then holds the pass until retenu falls, and hands the settings back unchanged.
    testsupport::ImprimanteGuettee guettee(imprimantePoste, [&](TicketPrinterConfig c) {
        dansPassage = true;
        while (retenu) QThread::msleep(5);
        return c;
    });
    auto lent = nouvelAutomate(db(), &guettee);
    // Declared after guettee and lent, so it is destroyed before them: on an early exit the
    // waiting loop ends first, and the printer is not torn down around a pass that cannot finish.
    Lacher lacher{retenu};
    FileImpressionScreen* e = ouvrir(new FileImpressionScreen(&db(), &caissier, lent.get(), Horloge::systeme()));
    ASSERT_TRUE(e);
    QPushButton* v = e->barre(FileImpressionScreen::tickets)->verifier();
    ASSERT_TRUE(v->isEnabled());
    v->click();
    ASSERT_TRUE(testsupport::attendre([&] { return dansPassage.load(); }));
    // One pass serves both kinds of job, so the button of the other tab has to grey out as well.
    EXPECT_TRUE(testsupport::attendre(
        [&] { return !v->isEnabled() && !e->barre(FileImpressionScreen::documents)->verifier()->isEnabled(); }));
    retenu = false;
    EXPECT_TRUE(testsupport::attendre([&] { return v->isEnabled(); }));
    // The page was given a bare pointer to lent, so the window that holds it goes first and the
    // printer is disposed of afterwards.
    fenetre.reset();
    lent->dispose();
}

TEST_F(FileImpressionEcran, UnTicketRelayeParUnPosteSansImprimanteSImprimeIciEtLaPageLeMontre) {
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    // The bar's post: its own connection, its automatic printer running without a ticket printer.
    auto posteA = std::make_unique<DatabaseService>(testsupport::dependancesDeTest());
    posteA->init(testsupport::identifiantsTest().utilisateur);
    // An empty address is what makes this a post without a ticket printer.
    ImprimantePoste sansImprimante(TicketPrinterConfig{.wifiIp = QString()});
    auto automateA = nouvelAutomate(*posteA, &sansImprimante);
    automateA->init();
    const qint64 folio = vente(QStringLiteral("Binta"));
    // An optional tells "no answer yet" from "answered false". The callback writes to it by
    // reference, so the test must wait for the answer before this variable goes out of scope.
    std::optional<bool> relaye;
    enfilerImpressionRelais(nullptr, *posteA, caissier, QStringLiteral("Binta"), folio, QStringLiteral("ticket_vente"),
                            Montant::unites(1500), {.termine = [&](bool ok) { relaye = ok; }});
    ASSERT_TRUE(testsupport::attendre([&] { return relaye.has_value(); }));
    ASSERT_TRUE(*relaye);
    // This page follows its own post's printer, not yet started: the user pulls it to see the job.
    const int avant = e->chargementsTermines();
    // The signal is sent directly, which asks for a reload without playing the gesture itself.
    Q_EMIT e->liste(FileImpressionScreen::tickets)->tiree();
    ASSERT_TRUE(rechargee(e, avant));
    ASSERT_EQ(e->ticketsEnAttente().size(), 1);
    automateA->verifierMaintenant();
    EXPECT_TRUE(erreurDe(e->ticketsEnAttente().at(0).id).isEmpty());  // the printerless post left it alone

    automate->init();
    ASSERT_TRUE(recu(1));
    EXPECT_TRUE(
        testsupport::attendre([&] { return e->ticketsImprimes().size() == 1 && e->ticketsEnAttente().isEmpty(); }));
    EXPECT_EQ(e->ticketsImprimes().at(0).folioId, folio);
    EXPECT_EQ(e->ticketsImprimes().at(0).posteOrigine, caissier.login());
    EXPECT_EQ(e->onglets()->tabText(0), u"Tickets (0)");
    // Both printers are stopped and the remaining tasks finished before the last count, so that a
    // late second print would show up in it.
    automate->arreter();
    automateA->dispose();
    tache::attendreFin();
    EXPECT_TRUE(recu(1));  // printed once
}

// The post that relayed a receipt is told when the post that prints it fails on the receipt itself
// (here its sale is gone), with the reason that the queue shows on the job's row.
TEST_F(FileImpressionEcran, UnTicketQuiNeSeConstruitPasSeDitAuPosteQuiLaDemandeEtSurSaCarte) {
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    // Queuing does not check that the sale exists: the relay must answer true, and the failure
    // appears only when a pass tries to build the receipt.
    const qint64 absente = 999999;
    std::optional<bool> relaye;
    // The page is passed here, where the previous test passed null, and the bar then tells that
    // the ticket was sent. The same post asks for the print and carries it out.
    enfilerImpressionRelais(e, db(), caissier, QStringLiteral("Binta"), absente, QStringLiteral("ticket_vente"),
                            Montant::unites(1500), {.termine = [&](bool ok) { relaye = ok; }});
    ASSERT_TRUE(testsupport::attendre([&] { return relaye.has_value(); }));
    ASSERT_TRUE(*relaye);
    EXPECT_TRUE(barre().startsWith(u"Envoyé au PC pour impression")) << barre().toStdString();
    automate->verifierMaintenant();
    const QString raison = QStringLiteral("Vente introuvable (folio N°%1)").arg(absente);
    EXPECT_TRUE(
        testsupport::attendre([&] { return barre() == QStringLiteral("Ticket non imprimé : ") + raison; }, 20000))
        << barre().toStdString();
    // The notice in the bar does not prove that the list is up to date, so a reload is asked for
    // before the reason is read on the card.
    const int avant = e->chargementsTermines();
    Q_EMIT e->liste(FileImpressionScreen::tickets)->tiree();
    ASSERT_TRUE(rechargee(e, avant));
    QWidget* c = carte(e, FileImpressionScreen::tickets, false, 0);
    ASSERT_TRUE(c);
    EXPECT_TRUE(texteDe(c, "sousTitreCarte").endsWith(u" · échec"));
    EXPECT_EQ(texteDe(c, "raisonCarte"), raison);
    tache::attendreFin();
}

// Presses and moves as a finger or the mouse makes them, in global coordinates.
void glisser(QWidget* cible, int dy) {
    // The press lands 10 pixels below the top edge, at mid-width. A large dy may end outside the
    // widget, which is fine since the events are sent to it directly; sendEvent returns once they
    // are handled, so callers can check the effect at once.
    const QPointF depart(cible->width() / 2.0, 10);
    const QPointF arrivee = depart + QPointF(0, dy);
    auto envoyer = [cible](QEvent::Type t, QPointF p, Qt::MouseButtons b) {
        QMouseEvent ev(t, p, cible->mapToGlobal(p), Qt::LeftButton, b, Qt::NoModifier);
        QApplication::sendEvent(cible, &ev);
    };
    envoyer(QEvent::MouseButtonPress, depart, Qt::LeftButton);
    envoyer(QEvent::MouseMove, arrivee, Qt::LeftButton);
    envoyer(QEvent::MouseButtonRelease, arrivee, Qt::NoButton);
}

TEST_F(FileImpressionEcran, TirerLaListeLaRechargeSansOuvrirLaCarteToucher) {
    enfiler(QStringLiteral("ticket_vente"), vente());
    FileImpressionScreen* e = ouvrirFile();
    ASSERT_TRUE(e);
    ListeDeuxSections* l = e->liste(FileImpressionScreen::tickets);
    ASSERT_EQ(l->cartesAttente().size(), 1);
    int tirages = 0;
    QObject::connect(l, &ListeDeuxSections::tiree, [&] { ++tirages; });

    // Twenty pixels short of the threshold, the pull must do nothing; ten past it, it must signal
    // exactly once, even when it starts on a card rather than on the empty area.
    glisser(l->viewport(), ListeDeuxSections::kTirage - 20);
    EXPECT_EQ(tirages, 0);
    const int avant = e->chargementsTermines();
    glisser(l->cartesAttente().at(0), ListeDeuxSections::kTirage + 10);
    EXPECT_EQ(tirages, 1);
    ASSERT_TRUE(rechargee(e, avant));
    EXPECT_FALSE(dialogue());  // the pull opened no detail

    // With dy at 0 the press and release fall on the same point, so the same card now opens its
    // detail and the pull count stays at 1.
    glisser(l->cartesAttente().at(0), 0);  // a tap
    EXPECT_TRUE(testsupport::attendre([&] { return dialogue() != nullptr; }));
    EXPECT_EQ(tirages, 1);
}

}  // namespace
}  // namespace impressionecran

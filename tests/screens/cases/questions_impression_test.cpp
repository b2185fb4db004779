// Every print question the program asks, opened as its screen opens it: its buttons, in order. A
// question that adds a cancel button of its own beside the ones it is given shows up here.

// The cases name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "core/utils/horloge.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/impression_liste.h"
#include "models/avoir.h"
#include "models/avoir_boisson.h"
#include "models/echange_produit.h"
#include "screens/avoirs_boissons/avoirs_boissons_screen.h"
#include "screens/avoirs_boissons/nouvelle_consignation.h"
#include "screens/caisse/bilan_produits_screen.h"
#include "screens/caisse/en_cours_screen.h"
#include "screens/caisse/historique_arrets_screen.h"
#include "screens/encaissement/caisse_encaissement_screen.h"
#include "screens/fournisseurs/bon_commande_screen.h"
#include "screens/journaux/journal_ventes_screen.h"
#include "screens/personnel/impression_personnel.h"
#include "screens/retours/echange_produit_dialog.h"
#include "screens/retours/journal_retour_screen.h"
#include "screens/retours/retour_produit_screen.h"
#include "screens/shared/impression_clients.h"
#include "screens/shared/widgets/composants_impression.h"
#include "screens/shared/widgets/ticket_avoir.h"
#include "screens/stock/stock_actuel_tab.h"
#include "screens/vente/suites_vente.h"
#include "services/commun/database_service.h"
#include "services/commun/session_absente.h"
#include "services/impression/imprimante_ticket.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a question needs from the program; none of it is used until a button is pressed.
struct Contexte {
    // Built on the spot rather than taken from DatabaseService::instance(), and no case calls init
    // on it.
    DatabaseService db;
    // Made from a default configuration; the openers that need a printer take it by reference.
    ImprimantePoste imprimante{TicketPrinterConfig{}};
    // Held as a reference, so `&c.session` is a non-null address even though the session pointer
    // it is obtained from is null.
    const SessionUtilisateur& session = sessionOuAbsente(nullptr);
};

// One row of the table: how to open a question, how to find its dialog afterwards, and which
// buttons it must show.
struct CasQuestion {
    // Becomes the last part of the test's name, so it must differ between rows and hold only ASCII
    // letters, digits or underscores.
    const char* nom;
    const char* objet;  // the dialog's object name
    // Receives the test window, and must leave the dialog somewhere beneath it, or the search by
    // object name finds nothing.
    std::function<void(QWidget*, Contexte&)> ouvrir;
    // Expected labels in layout order, spelled exactly as on the buttons, accents included.
    QStringList boutons;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in its reports;
// without it a failing row would be shown as raw bytes.
void PrintTo(const CasQuestion& c, std::ostream* os) { *os << c.nom; }

// A record with just enough filled in to open the question: an id and a client name, the other
// fields keeping their defaults.
AvoirBoissonConsignation consignation() {
    AvoirBoissonConsignation c;
    c.id = 12;
    c.clientNom = QStringLiteral("Awa");
    return c;
}

// These two lists must stay above kQuestions: objects at namespace scope are initialized in order
// of definition within a file, and the table copies them while it is being built.
const QStringList kAnnulerApercuImprimer{"Annuler", "Aperçu", "Imprimer"};
const QStringList kIgnorerApercuImprimer{"Ignorer", "Aperçu", "Imprimer"};

// Several rows may share an object name, such as the three on "choixImpressionConsignation",
// because each row runs in a window of its own. To cover a new question, add a row here; the test
// body needs no change.
const CasQuestion kQuestions[] = {
    {"RetraitConsignation", "choixImpressionConsignation",
     [](QWidget* e, Contexte&) {
         // This row and the next call the same function with different titles, and the third
         // reaches a dialog of the same name through another function; all three must end with the
         // same buttons.
         avoirsboissons::questionTicket(e, QStringLiteral("Déconsignation enregistrée"), [](const QString&) {});
     },
     kIgnorerApercuImprimer},
    {"EchangeConsignation", "choixImpressionConsignation",
     [](QWidget* e, Contexte&) {
         avoirsboissons::questionTicket(e, QStringLiteral("Échange enregistré"), [](const QString&) {});
     },
     kIgnorerApercuImprimer},
    {"NouvelleConsignation", "choixImpressionConsignation",
     [](QWidget* e, Contexte& c) {
         avoirsboissons::proposerTicketConsignation(e, &c.db, &c.session, &c.imprimante, consignation());
     },
     kIgnorerApercuImprimer},
    {"AvoirArgent", "choixImpressionAvoir",
     [](QWidget* e, Contexte& c) {
         // Only the id is set, since opening the question is all that is checked and no ticket
         // gets printed.
         Avoir a;
         a.id = 3;
         proposerTicketAvoir(e, c.db, c.session, c.imprimante, a);
     },
     kIgnorerApercuImprimer},
    {"EchangeProduit", "ticketEchange",
     [](QWidget* e, Contexte& c) {
         EchangeProduitResultat r;
         r.id = 4;
         imprimerEchangeProduitTicket(e, c.db, c.session, c.imprimante, r);
     },
     kIgnorerApercuImprimer},
    {"FileEtCommandesServeurs", "dialogueImpression",
     [](QWidget* e, Contexte&) {
         // No object name is passed here, so the name in the row has to match the one
         // demanderImpression gives its dialog by itself.
         impressionecrans::demanderImpression(e, icones::imprimante, QStringLiteral("Ticket"),
                                              QStringLiteral("Voulez-vous imprimer ?"),
                                              [](impressionecrans::ChoixImpression) {});
     },
     kIgnorerApercuImprimer},
    {"ListesA4A5", "impressionTest",
     [](QWidget* e, Contexte&) {
         // Here the caller chooses the object name: it must equal the one in the row, or the
         // dialog opens and the test still fails to find it. The callback returns an empty
         // document because no button is pressed.
         impressionliste::imprimerListe(
             e, {}, {.nomObjet = QStringLiteral("impressionTest"), .texte = QStringLiteral("3 ligne(s)")},
             [](const impressionliste::ContexteListe&) { return QByteArray(); });
     },
     kAnnulerApercuImprimer},
    {"DocumentsClients", "choixImpression",
     [](QWidget* e, Contexte&) {
         impressionclients::dialogueChoix(e, QStringLiteral("Liste clients"), QStringLiteral("5 client(s)"),
                                          [](const QString&) {});
     },
     kAnnulerApercuImprimer},
    {"ReimpressionsJournalVentes", "dialogTicketJournal",
     [](QWidget* e, Contexte&) {
         // The object name is again an argument and must stay equal to the row's second value.
         journalventes::choixImpression(e, QStringLiteral("dialogTicketJournal"), QStringLiteral("Ticket"),
                                        QStringLiteral("Encaissement #12 — Awa"), [](bool) {});
     },
     kAnnulerApercuImprimer},
    {"ArretDeCaisse",
     "impressionArret",
     [](QWidget* e, Contexte& c) {
         (new HistoriqueArretsScreen(nullptr, &c.session, c.imprimante, e, Horloge::systeme()))
             ->_imprimerArretHistorique({});
     },
     {"Annuler", "Facture A4/A5", "Aperçu", "Imprimer"}},
    {"ArretDeCaisseA4A5", "impressionArretA4A5",
     [](QWidget* e, Contexte& c) {
         (new HistoriqueArretsScreen(nullptr, &c.session, c.imprimante, e, Horloge::systeme()))
             ->_imprimerArretHistoriqueA4A5({}, {});
     },
     kAnnulerApercuImprimer},
    {"ArretEnCours",
     "impressionArret",
     [](QWidget* e, Contexte& c) {
         (new EnCoursScreen(nullptr, &c.session, c.imprimante, e, Horloge::systeme()))->_imprimerArret({});
     },
     {"Fermer", "Facture A4/A5", "Aperçu", "Imprimer"}},
    {"ArretEnCoursA4A5", "factureArretA4A5",
     [](QWidget* e, Contexte& c) {
         (new EnCoursScreen(nullptr, &c.session, c.imprimante, e, Horloge::systeme()))->_imprimerArretA4A5({}, {});
     },
     kAnnulerApercuImprimer},
    {"Vente",
     "dialogImpression",
     [](QWidget* e, Contexte&) { suitesvente::questionImpression(e)->ouvrir(); },
     {"Ignorer", "Facture A4/A5", "Aperçu", "Imprimer"}},
    {"VenteFactureA4A5", "dialogFacture", [](QWidget* e, Contexte&) { suitesvente::questionFacture(e)->ouvrir(); },
     kAnnulerApercuImprimer},
    {"VenteEnAttente", "dialogImpressionBon",
     [](QWidget* e, Contexte&) { suitesvente::questionBonCommande(e, 31)->ouvrir(); }, kIgnorerApercuImprimer},
    {"Encaissement", "choixTicket",
     [](QWidget* e, Contexte&) { ecran_encaissement::questionTicket(e, 31, [](int) {}); }, kIgnorerApercuImprimer},
    {"BonCommandeFournisseur", "offreImpressionBC",
     [](QWidget* e, Contexte&) { boncommande::offreImpression(e, QStringLiteral("BC-000007"), [](bool) {}); },
     kIgnorerApercuImprimer},
    {"ListeDuStock", "confirmationImpression",
     [](QWidget* e, Contexte&) { stockactuel::confirmationImpression(e, 8, [](const QString&) {}); },
     kAnnulerApercuImprimer},
    {"BilanProduits",
     "choixImpressionBilan",
     [](QWidget* e, Contexte&) { bilanproduits::questionImpression(e, 8, [](const QString&) {}); },
     {"Annuler", "Format ticket", "Aperçu", "Imprimer"}},
    {"BilanProduitsTicket", "choixImpressionBilan",
     [](QWidget* e, Contexte&) { bilanproduits::questionTicket(e, 8, [](const QString&) {}); }, kAnnulerApercuImprimer},
    {"Retour", "choixImpressionRetour",
     [](QWidget* e, Contexte&) { retoursecran::questionTicket(e, 5, [](const QString&) {}); }, kIgnorerApercuImprimer},
    {"ReimpressionJournalRetours", "ticketRetour",
     [](QWidget* e, Contexte&) {
         journalretours::questionTicket(e, QStringLiteral("Retour #5 — Awa"), [](const QString&) {});
     },
     kAnnulerApercuImprimer},
    {"Personnel",
     "choixImpressionPersonnel",
     [](QWidget* e, Contexte& c) {
         // The builder returns an empty Impression; it only has to satisfy the signature, as the
         // test stops at the list of buttons.
         impressionpersonnel::choisir(e, c.db, c.imprimante, QStringLiteral("Avance sur salaire"),
                                      [](const ConfigCave&) { return impressionpersonnel::Impression{}; });
     },
     {"Fermer", "Facture A4/A5", "Aperçu", "Imprimer"}},
    {"PersonnelA4A5", "choixFacturePersonnel",
     [](QWidget* e, Contexte&) { impressionpersonnel::questionFacture(e, [](const QString&) {}); },
     kAnnulerApercuImprimer},
};

// Carries nothing but the row; the window and services are made afresh inside the test, so no
// dialog survives from one row to the next.
class QuestionsImpression : public ::testing::TestWithParam<CasQuestion> {};

// Opens the row's question over a shown window, finds the dialog by type and object name, then
// reads its action row from the first item to the last.
TEST_P(QuestionsImpression, MontreSesBoutonsDansLOrdre) {
    const CasQuestion& c = GetParam();
    // Declared before the window so that it is destroyed after it: whatever the opener hung under
    // the window goes while the services it was given still exist.
    Contexte contexte;
    QWidget ecran;
    ecran.resize(900, 700);
    ecran.show();
    c.ouvrir(&ecran, contexte);
    // Lets events posted during the opening run before the dialog is inspected.
    QApplication::processEvents();
    // findChild searches the whole tree under the window, so the dialog is also found when it
    // belongs to a screen the opener created inside that window.
    auto* d = ecran.findChild<DialogueSuperpose*>(QString::fromLatin1(c.objet));
    // Must be an ASSERT: the lines below dereference the pointer, so the test has to stop here
    // when no dialog was found.
    ASSERT_TRUE(d) << c.objet;
    QStringList boutons;
    // Stretches and spacers have no widget, which makes the cast give null and skips them.
    // isVisibleTo(d) asks whether the button would show if the dialog did, so a button hidden on
    // purpose is left out whatever the state of the dialog itself.
    for (int i = 0; i < d->actions()->count(); ++i)
        if (auto* b = qobject_cast<QAbstractButton*>(d->actions()->itemAt(i)->widget()); b && b->isVisibleTo(d))
            boutons << b->text();
    // Lists are equal only with the same length, order and text: Annuler, Ignorer, Aperçu,
    // Imprimer fails against Ignorer, Aperçu, Imprimer.
    EXPECT_EQ(boutons, c.boutons);
}

// Each row becomes its own test, for example
// Programme/QuestionsImpression.MontreSesBoutonsDansLOrdre/Vente, and can be run alone by that
// name.
INSTANTIATE_TEST_SUITE_P(Programme, QuestionsImpression, ::testing::ValuesIn(kQuestions),
                         [](const auto& i) { return std::string(i.param.nom); });

}  // namespace

/*
 * Turns a (module, tab) pair into the page to show, by joining the catalogue's rows with the
 * functions that build each screen. The joined table is built once, on first use, and
 * resoudreRoute searches it and makes the page key, while routeAutorisee is the separate test of
 * the user's right. Factories receive the application's services and hand out a new widget on each
 * call. ouverturesCaisse gives the till its own way to the same table, checking session and right
 * at the moment of each opening. The closures made here keep the address of the services or of
 * objects they point to, so these must outlive the screens.
 */
#include "screens/dashboard/module_routes.h"

#include "screens/caisse/bilan_produits_screen.h"
#include "screens/caisse/correction_stock_screen.h"
#include "screens/caisse/en_cours_screen.h"
#include "screens/caisse/historique_arrets_screen.h"
#include "screens/caisse/historique_corrections_stock_screen.h"
#include "core/utils/horloge.h"
#include "core/widgets/dialogues_systeme.h"
#include "core/widgets/pages_partagees.h"
#include "screens/aide/a_propos_screen.h"
#include "screens/aide/contact_screen.h"
#include "screens/aide/manuel_screen.h"
#include "screens/clients/clients_screen.h"
#include "screens/commandes/commande_serveur_screen.h"
#include "screens/depenses/depenses_caisse_screen.h"
#include "screens/depenses/versement_bancaire_screen.h"
#include "screens/commandes/commandes_non_encaissees_screen.h"
#include "screens/commandes/commandes_serveurs_screen.h"
#include "screens/commandes/mes_commandes_serveur_screen.h"
#include "screens/donnees/export_screen.h"
#include "screens/donnees/import_orvik_screen.h"
#include "screens/donnees/import_screen.h"
#include "screens/donnees/nettoyage_screen.h"
#include "screens/donnees/restauration_screen.h"
#include "screens/donnees/sauvegarde_screen.h"
#include "screens/encaissement/caisse_encaissement_screen.h"
#include "screens/fournisseurs/bon_commande_screen.h"
#include "screens/fournisseurs/commande_directe_screen.h"
#include "screens/fournisseurs/compte_fournisseur_screen.h"
#include "screens/fournisseurs/form_reception.h"
#include "screens/fournisseurs/historique_commandes_screen.h"
#include "screens/fournisseurs/versements_fournisseur_screen.h"
#include "screens/impression/file_impression_screen.h"
#include "screens/parametres/boutique_screen.h"
#include "screens/parametres/caisse_vente_screen.h"
#include "screens/parametres/emballages_screen.h"
#include "screens/parametres/jumelage_screen.h"
#include "screens/parametres/parametres_stock_screen.h"
#include "screens/parametres/parametres_vente_screen.h"
#include "screens/parametres/peripheriques_screen.h"
#include "screens/parametres/serveurs_screen.h"
#include "screens/parametres/utilisateurs_screen.h"
#include "screens/personnel/avances_salaire_screen.h"
#include "screens/personnel/employes_screen.h"
#include "screens/personnel/parametres_salaires_screen.h"
#include "screens/personnel/remboursements_avance_screen.h"
#include "screens/personnel/salaires_screen.h"
#include "screens/personnel/sanctions_screen.h"
#include "screens/retours/avoirs_screen.h"
#include "screens/retours/journal_retour_screen.h"
#include "screens/retours/echange_produit_dialog.h"
#include "screens/retours/retour_produit_screen.h"
#include "screens/statistiques/statistiques_screens.h"
#include "screens/stock/defectueux_screen.h"
#include "screens/stock/historique_transferts_screen.h"
#include "screens/stock/inventaire_screen.h"
#include "screens/stock/rapports_stock_screens.h"
#include "screens/stock/stock_actuel_screen.h"
#include "screens/stock/transfert_magasin_screen.h"
#include "screens/avoirs_boissons/avoirs_boissons_screen.h"
#include "screens/avoirs_boissons/nouvelle_consignation.h"
#include "screens/vente/historique_mouvements_screen.h"
#include "screens/journaux/journal_commande_screen.h"
#include "screens/journaux/journal_encaissement_screen.h"
#include "screens/vente/performance_clients_screen.h"
#include "screens/vente/vente_screen.h"
#include "screens/shared/catalogue_ecrans.h"
#include "screens/shared/services_application.h"
#include "screens/shared/session_shell.h"
#include "services/commun/droits_session.h"
#include "services/impression/peripheriques_vente.h"
#include "services/commun/session_utilisateur.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The page key a screen carries: its "cle" property, or for the till its object name.
QWidget* avecCle(QWidget* ecran, const QString& cle) {
    // "cle" is set from outside as a Qt property, so the screen's constructor need not know about
    // page keys. Whoever wants the key reads it back with property("cle").
    ecran->setProperty("cle", cle);
    return ecran;
}
// The object name is also what findChild and style sheet selectors match on. Because the key ends
// with the page's version, a till built for version 2 has another name than the one built for
// version 1.
QWidget* avecNom(QWidget* ecran, const QString& cle) {
    ecran->setObjectName(cle);
    return ecran;
}

// The braces fill ContexteRapport by position, so database, clock and dialogs must stay in the
// order of its fields.
ContexteRapport contexteRapport(const ServicesApplication& sv) { return {sv.db, sv.horloge, sv.dialogues}; }

// The stock screen's transfer dialog: the transfer screen over the products it loaded, writing as
// the signed-in user.
StockActuelScreen::FabriqueTransfert fabriqueTransfert(const ServicesApplication& sv) {
    // The closure holds a reference to the services, not a copy, and runs only when the dialog is
    // opened. The session and printer are therefore those of that moment, and the services must
    // still exist then. The unnamed optional number is ignored.
    return [&sv](const QList<StockProduit>& produits, DatabaseService& db, std::optional<qint64>,
                 std::function<void(bool)> fermer) -> QWidget* {
        // Must come before the lines below, which dereference the session. Callers have to accept
        // a null widget as "nothing to open".
        if (!sv.session) return nullptr;
        // The stock service is made on the database handed over by the caller, not on sv.db. The
        // closing callback is moved into the screen, so it can't be used here afterwards.
        return new TransfertMagasinScreen(produits, StockService(db, sv.session), *sv.session, sv.imprimante,
                                          *sv.horloge, std::move(fermer));
    };
}

// What builds each screen of the catalogue, under its class name.
struct FabriqueNommee {
    // Compared by content with the class name in the catalogue's row. It is a bare pointer, so it
    // has to point to text that lasts as long as the list, as string literals do.
    const char* ecran;
    FabriqueEcran fabrique;
};

// Built on the first call and kept until the program ends, so returning a reference is sound. The
// order of entries has no effect on the menus: they are searched by name, and if a name appeared
// twice the first entry would win.
const std::vector<FabriqueNommee>& fabriques() {
    static const std::vector<FabriqueNommee> f{
        // Module 1, sale
        {"VenteScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             // The till is the one screen given ouverturesCaisse, through which it opens other
             // screens over itself. Those openings keep the address of sv, so the services must
             // outlive this screen.
             return avecNom(new VenteScreen(sv.db, sv.session, std::make_shared<PeripheriquesPoste>(sv.imprimante),
                                            *sv.horloge, nullptr, ouverturesCaisse(sv)),
                            cle);
         }},
        {"RetourProduitScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             // Factories dereference the services without testing them, here the database, the
             // session and the clock. All three must be set before a page is built, since a null
             // one would fail here and not give an empty page.
             return avecCle(new RetourProduitScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"ClientsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new ClientsScreen(sv.db, sv.session, sv.imprimante, nullptr, *sv.horloge), cle);
         }},
        {"DepensesCaisseScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new DepensesCaisseScreen(*sv.db, *sv.session, *sv.horloge), cle);
         }},
        {"JournalCommandeScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new JournalCommandeScreen(sv.db, sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"HistoriqueMouvementsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new HistoriqueMouvementsScreen(sv.db, *sv.horloge), cle);
         }},
        {"PerformanceClientsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new PerformanceClientsScreen(sv.db, *sv.horloge), cle);
         }},
        {"AvoirsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new AvoirsScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"AvoirsBoissonsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new AvoirsBoissonsScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"CommandesNonEncaisseesScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new CommandesNonEncaisseesScreen(sv.db, sv.session, *sv.horloge), cle);
         }},
        {"CaisseEncaissementScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             // The final false builds the cashing-in as a normal page of the module area.
             // ouverturesCaisse builds the same class with true for the window over the till, so a
             // change to the constructor's arguments has to be made in both places.
             return avecCle(new CaisseEncaissementScreen(sv.db, sv.session, sv.imprimante, *sv.horloge, false), cle);
         }},
        {"JournalEncaissementScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new JournalEncaissementScreen(sv.db, sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"JournalRetourScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new JournalRetourScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"CommandesServeursScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new CommandesServeursScreen(sv.db, sv.session, sv.impressionAuto), cle);
         }},
        {"FileImpressionScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new FileImpressionScreen(sv.db, sv.session, sv.impressionAuto, *sv.horloge), cle);
         }},
        // Module 14, waiter orders (the module access is the guard)
        {"CommandeServeurScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new CommandeServeurScreen(sv.db, sv.session), cle);
         }},
        {"MesCommandesServeurScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new MesCommandesServeurScreen(sv.db, sv.session), cle);
         }},
        // Module 2, suppliers
        {"CompteFournisseurScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new CompteFournisseurScreen(sv.db, sv.session, *sv.horloge), cle);
         }},
        {"BonCommandeScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new BonCommandeScreen(sv.db, sv.session, *sv.horloge), cle);
         }},
        {"CommandeDirecteScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new CommandeDirecteScreen(sv.db, sv.session, *sv.horloge), cle);
         }},
        {"HistoriqueCommandesScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             // Kept in a variable of its own type, because the two hooks below must be set before
             // avecCle returns it as a plain QWidget.
             auto* e = new HistoriqueCommandesScreen(sv.db, sv.session, *sv.horloge);
             // The three pointers are copied so that the hooks depend on the objects themselves
             // and not on sv. They are dereferenced only when a hook runs, so database, session
             // and clock must live as long as the screen.
             DatabaseService* db = sv.db;
             const SessionUtilisateur* s = sv.session;
             const Horloge* h = sv.horloge;
             // The screen passes itself, the chosen order and a reload callback; the hook adds the
             // database, session and clock. This way the history screen doesn't need to be given
             // the reception form at construction.
             e->definirReception([db, s, h](QWidget* ecran, const StockAppro& a, std::function<void()> recharger) {
                 ouvrirReceptionCommande(ecran, *db, *s, *h, a, std::move(recharger));
             });
             // Same arrangement as the reception hook, but it opens the form that changes the
             // order.
             e->definirModification([db, s, h](QWidget* ecran, const StockAppro& a, std::function<void()> recharger) {
                 ouvrirModificationCommandeChargee(ecran, *db, *s, *h, a, std::move(recharger));
             });
             return avecCle(e, cle);
         }},
        {"VersementsFournisseurScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new VersementsFournisseurScreen(sv.db, sv.session, *sv.horloge), cle);
         }},
        // Module 10, stock
        {"StockActuelScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             // The transfer dialog is passed as a factory, so no transfer screen exists until the
             // stock screen asks for one with the products it has loaded.
             return avecCle(new StockActuelScreen(sv.db, sv.session, sv.historiqueSuppressions, sv.imprimante, nullptr,
                                                  *sv.dialogues, *sv.horloge, fabriqueTransfert(sv)),
                            cle);
         }},
        {"DefectueuxScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new DefectueuxScreen(sv.db, sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"InventaireScreen", [](const ServicesApplication& sv,
                                const QString& cle) { return avecCle(new InventaireScreen(sv.db, sv.session), cle); }},
        {"FluxProduitsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new FluxProduitsScreen(sv.db, sv.session, contexteRapport(sv)), cle);
         }},
        {"CorrectionsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new CorrectionsScreen(sv.db, sv.session, contexteRapport(sv)), cle);
         }},
        {"MouvementsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new MouvementsScreen(sv.db, sv.session, contexteRapport(sv)), cle);
         }},
        {"HistoriqueTransfertsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new HistoriqueTransfertsScreen(sv.db, sv.session, *sv.horloge), cle);
         }},
        // Module 11, register
        {"EnCoursScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             auto* e = new EnCoursScreen(sv.db, sv.session, sv.imprimante, nullptr, *sv.horloge);
             // The services' callback is handed over after construction and before the page is
             // returned, so it is in place by the time anyone can use the screen.
             e->definirApresArret(sv.apresArretCaisse);
             return avecCle(e, cle);
         }},
        {"VersementBancaireScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new VersementBancaireScreen(*sv.db, *sv.session, *sv.horloge), cle);
         }},
        {"HistoriqueArretsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new HistoriqueArretsScreen(sv.db, sv.session, sv.imprimante, nullptr, *sv.horloge), cle);
         }},
        {"BilanProduitsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new BilanProduitsScreen(sv.db, sv.imprimante, nullptr, *sv.horloge), cle);
         }},
        {"CorrectionStockScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             // The screen doesn't get a ready answer but a checker made from the session, through
             // verifierParLaSession.
             return avecCle(
                 new CorrectionStockScreen(sv.db, sv.session, verifierParLaSession(sv.session), nullptr, *sv.horloge),
                 cle);
         }},
        {"HistoriqueCorrectionsStockScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new HistoriqueCorrectionsStockScreen(sv.db, nullptr, *sv.horloge), cle);
         }},
        // Module 15, personnel
        {"EmployesScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new EmployesScreen(*sv.db, *sv.session, *sv.horloge), cle);
         }},
        {"AvancesSalaireScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new AvancesSalaireScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"RemboursementsAvanceScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new RemboursementsAvanceScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"SanctionsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new SanctionsScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"SalairesScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new SalairesScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
         }},
        {"ParametresSalairesScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new ParametresSalairesScreen(*sv.db, *sv.session), cle);
         }},
        // Module 8, statistics
        {"KpiScreen", [](const ServicesApplication& sv,
                         const QString& cle) { return avecCle(new KpiScreen(*sv.db, *sv.horloge), cle); }},
        {"RevenusScreen", [](const ServicesApplication& sv,
                             const QString& cle) { return avecCle(new RevenusScreen(*sv.db, *sv.horloge), cle); }},
        {"TopProduitsScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return avecCle(new TopProduitsScreen(*sv.db, *sv.horloge), cle);
         }},
        // Module 12, data
        {"SauvegardeScreen",
         [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
             // From here on the screens take the page key as a constructor argument, so avecCle
             // isn't applied. A new screen must follow one way or the other, or its page carries
             // no key.
             return new SauvegardeScreen(sv.sauvegarde, sv.googleDrive, *sv.horloge, cle);
         }},
        {"RestaurationScreen",
         [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
             // The dialogs are passed by reference and must be set, while the two backup services
             // are passed on as bare pointers without being dereferenced here.
             return new RestaurationScreen(sv.sauvegarde, sv.googleDrive, *sv.dialogues, cle);
         }},
        {"ExportScreen",
         [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
             return new ExportScreen(*sv.db, *sv.session, *sv.horloge, cle);
         }},
        {"ImportScreen",
         [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
             return new ImportScreen(*sv.db, *sv.session, *sv.dialogues, cle);
         }},
        {"OrvikImportScreen",
         [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
             return new OrvikImportScreen(*sv.db, *sv.session, *sv.dialogues, cle);
         }},
        {"NettoyageScreen",
         [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
             return new NettoyageScreen(*sv.db, *sv.session, sv.sauvegarde, cle);
         }},
        // Module 9, settings
        {"BoutiqueScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             // This lambda returns a BoutiqueScreen pointer, which std::function converts to
             // QWidget. The conversion needs the full class definition, hence the include of each
             // screen's header above.
             return new BoutiqueScreen(*sv.db, sv.session, cle, *sv.dialogues);
         }},
        {"JumelageScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             // The pairing screen gets a context assembled from the database, session and clock in
             // place of the separate services.
             return new JumelageScreen(cle, ContexteJumelage::application(sv.db, sv.session, *sv.horloge));
         }},
        {"ParametresVenteScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return new ParametresVenteScreen(*sv.db, sv.session, cle);
         }},
        {"ParametresStockScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return new ParametresStockScreen(*sv.db, sv.session, cle);
         }},
        {"EmballagesScreen", [](const ServicesApplication& sv,
                                const QString& cle) { return new EmballagesScreen(*sv.db, sv.session, cle); }},
        {"UtilisateursScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return new UtilisateursScreen(*sv.db, sv.session, cle, nullptr, *sv.horloge);
         }},
        {"ServeursScreen",
         [](const ServicesApplication& sv, const QString& cle) { return new ServeursScreen(*sv.db, sv.session, cle); }},
        {"CaisseVenteScreen", [](const ServicesApplication& sv,
                                 const QString& cle) { return new CaisseVenteScreen(*sv.db, sv.session, cle); }},
        {"PeripheriquesScreen",
         [](const ServicesApplication& sv, const QString& cle) {
             return new PeripheriquesScreen(*sv.db, sv.session, sv.imprimante, *sv.horloge, cle);
         }},
        // Module 13, help
        {"ManuelScreen", [](const ServicesApplication&, const QString& cle) { return new ManuelScreen(cle); }},
        {"ContactScreen", [](const ServicesApplication&, const QString& cle) { return new ContactScreen(cle); }},
        {"AProposScreen", [](const ServicesApplication&, const QString& cle) { return new AProposScreen(cle); }},
    };
    return f;
}

// Compares the text and not the pointers, since the catalogue and the list above each hold their
// own strings. The match is exact, case included: a misspelt name raises no error, it gives an
// empty function, and the route is then treated as a screen not built yet.
FabriqueEcran fabriqueDe(const char* ecran) {
    for (const FabriqueNommee& f : fabriques())
        if (qstrcmp(f.ecran, ecran) == 0) return f.fabrique;
    return {};
}

// Turns a missing right into 0, which routeAutorisee reads as "no right needed". A real right must
// therefore never have the code 0.
int code(const std::optional<Droit>& d) { return d ? codeDroit(*d) : 0; }

// The catalogue's rows with their factories, group after group in menu order and, within a group,
// by tab: a module's first openable page is its lowest tab, whatever its menu order.
const std::vector<Route>& table() {
    // The lambda runs once, at the first call, so later changes to the catalogue would not be
    // seen. Rows are gathered per group, which means that a row whose module belongs to no group
    // doesn't enter the table and can't be found by trouver.
    static const std::vector<Route> t = [] {
        std::vector<Route> r;
        for (const GroupeEcrans& g : catalogueecrans::groupes()) {
            std::vector<const EcranCatalogue*> lignes;
            for (const EcranCatalogue& e : catalogueecrans::ecrans())
                if (e.module == g.module) lignes.push_back(&e);
            // The pointers collected above are used after their loop has ended, so the catalogue's
            // rows must stay in place meanwhile. Tabs listed as 2, 0, 1 come out as 0, 1, 2; rows
            // with the same tab keep the catalogue's order.
            std::stable_sort(lignes.begin(), lignes.end(),
                             [](const EcranCatalogue* a, const EcranCatalogue* b) { return a->tab < b->tab; });
            // Each Route is filled by position, in the order of the struct's fields. Module, tab
            // and the two rights are all integers, so swapping neighbours would still compile and
            // silently change which page or right is meant.
            for (const EcranCatalogue* e : lignes)
                r.push_back(
                    {e->module, e->tab, e->ecran, code(e->droit), code(e->droitOu), e->cadre, fabriqueDe(e->ecran)});
        }
        return r;
    }();
    return t;
}

// Returns the first matching row, or null. The pointer may be kept, as PageRoute does, because the
// table is static and isn't changed once built.
const Route* trouver(int module, int tab) {
    for (const Route& r : table())
        if (r.module == module && r.tab == tab) return &r;
    return nullptr;
}

}  // namespace

// Gives the very table the router searches, so addresses of its rows equal those found in
// PageRoute::route.
const std::vector<Route>& toutesLesRoutes() { return table(); }

// Never fails: a pair without a row ends as an empty area, the placeholder or the module's tab 0.
// No right is examined here, so the result says what the pair shows, not whether the user may see
// it.
PageRoute resoudreRoute(int module, int tab, int version) {
    PageRoute p;
    const Route* r = trouver(module, tab);
    if (!r) {
        // The row at tab 0 is what gives a module its fallback. Without it, the untouched result
        // goes back: genre vide, null route and empty key.
        if (!trouver(module, 0)) return p;  // a module without routes: an empty area
        // Module 1 doesn't fall back to tab 0, which would show another screen under the chosen
        // tab. The route stays null and the key empty, so callers must look at the genre before
        // using either.
        if (module == 1) {
            p.genre = PageRoute::Genre::enConstruction;
            return p;
        }
        // Module 14: every tab but 1 is the new order; elsewhere a tab without row is tab 0.
        r = trouver(module, 0);
    }
    p.genre = PageRoute::Genre::ecran;
    p.route = r;
    // The key is made from the row found, not from the pair asked for. If (14, 5) has no row, it
    // falls back to tab 0 and version 3 gives "nav_14_0_3", the same key as asking for (14, 0). A
    // new version changes the key although the route is the same.
    p.cle = QStringLiteral("nav_%1_%2_%3").arg(r->module).arg(r->tab).arg(version);
    return p;
}

OuverturesCaisse ouverturesCaisse(const ServicesApplication& services) {
    // The till's tab of the pending sales' cashing-in.
    constexpr int kRouteEncaissement = 15;
    // The closures copy this address, not the services, so a session or printer replaced later is
    // seen at the next opening.
    const ServicesApplication* sv = &services;
    OuverturesCaisse o;
    o.ecran = [sv](int tab, std::function<void()> fermer) -> QWidget* {
        // Searches the table directly, without resoudreRoute's fallbacks: an unknown tab opens
        // nothing.
        const Route* route = trouver(1, tab);
        // The order matters, since the route and the session are both dereferenced by the last
        // test. A null widget covers all three refusals, and the caller can't tell them apart.
        if (!route || !sv->session || !routeAutorisee(*route, *sv->session)) return nullptr;
        // The factory isn't called in this branch, but it is still required, so that without one
        // tab 15 gets the placeholder like other tabs.
        if (route->fabrique && tab == kRouteEncaissement) {
            // Over the till, the cashing-in screen closes its window itself once a cashing is done.
            auto* encaissement = new CaisseEncaissementScreen(sv->db, sv->session, sv->imprimante, *sv->horloge, true);
            // Using the screen itself as context ends the connection when it is destroyed, so the
            // callback can't be called on its behalf later. This is the one branch that uses
            // fermer.
            QObject::connect(encaissement, &CaisseEncaissementScreen::fermetureDemandee, encaissement,
                             std::move(fermer));
            return encaissement;
        }
        // The "flottant_" prefix keeps this key apart from the "nav_" keys of the module area. Tab
        // 4 gives "flottant_1_4", with no version part.
        if (route->fabrique) return route->fabrique(*sv, QStringLiteral("flottant_1_%1").arg(tab));
        // The placeholder records the class name of the screen it stands for, so it can be told
        // which one was expected.
        auto* page = new EcranEnConstruction;
        page->setProperty("ecranAttendu", QString::fromLatin1(route->ecran));
        return page;
    };
    o.echangeProduit = [sv](QWidget* contexte, std::function<void(const QString&)> enregistre) {
        // Without a database or session nothing opens and the callback is never called.
        if (!sv->db || !sv->session) return;
        // The dialog answers later, and the screen under it may have been destroyed by then.
        // QPointer turns null in that case, where a bare pointer would dangle.
        QPointer<QWidget> ecran(contexte);
        EchangeProduitDialog::show(contexte, *sv->db, *sv->session,
                                   [ecran, sv, enregistre](const std::optional<EchangeProduitResultat>& r) {
                                       // No result means there is nothing to report or print. If
                                       // the screen is gone, the callback is skipped too, since it
                                       // may refer to that screen.
                                       if (!r || !ecran) return;
                                       // The number is reported before the ticket is printed, so
                                       // the till has it without waiting for the printing.
                                       enregistre(r->numero());
                                       imprimerEchangeProduitTicket(ecran, *sv->db, *sv->session, sv->imprimante, *r);
                                   });
    };
    o.consignation = [sv](QWidget* contexte, const QString& modeStock, const QList<StockProduit>& produits,
                          std::function<void(const QString&)> enregistre) {
        if (!sv->db || !sv->session) return;
        // The products, stock mode and callback pass straight through; what this closure adds is
        // the database, session, clock and printer, read at the time of opening.
        avoirsboissons::nouvelleConsignation(contexte, modeStock, produits, *sv->db, *sv->session, *sv->horloge,
                                             sv->imprimante, std::move(enregistre));
    };
    return o;
}

// Either right is enough: with droit 20 and droitOu 106, a user holding only 106 gets in. A zero
// droitOu is skipped so that the session is never asked about code 0, and when droit is 0 the
// alternative isn't looked at.
bool routeAutorisee(const Route& r, const SessionUtilisateur& s) {
    if (r.droit == 0) return true;
    return s.hasSousAccess(r.droit) || (r.droitOu != 0 && s.hasSousAccess(r.droitOu));
}

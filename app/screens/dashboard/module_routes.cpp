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
#include "screens/shared/services_application.h"
#include "screens/shared/session_shell.h"
#include "services/commun/droits_session.h"
#include "services/impression/peripheriques_vente.h"
#include "services/commun/session_utilisateur.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

QSize Cadre::taille(QSize zone) const {
    const int W = zone.width(), H = zone.height();
    int w, h;
    if (genre == Genre::carteFixe) {
        w = mw;
        h = mh;
    } else {
        w = fw * W > mw ? int(fw * W) : mw;
        h = fh * H > mh ? int(fh * H) : mh;
    }
    return {std::max(0, std::min(w, W - 48)), std::max(0, std::min(h, H - 32))};
}

namespace {

// The page key a screen carries: its "cle" property, or for the till its object name.
QWidget* avecCle(QWidget* ecran, const QString& cle) {
    ecran->setProperty("cle", cle);
    return ecran;
}
QWidget* avecNom(QWidget* ecran, const QString& cle) {
    ecran->setObjectName(cle);
    return ecran;
}

ContexteRapport contexteRapport(const ServicesApplication& sv) { return {sv.db, sv.horloge, sv.dialogues}; }

// The stock screen's transfer dialog: the transfer screen over the products it loaded, writing as
// the signed-in user.
StockActuelScreen::FabriqueTransfert fabriqueTransfert(const ServicesApplication& sv) {
    return [&sv](const QList<StockProduit>& produits, DatabaseService& db, std::optional<qint64>,
                 std::function<void(bool)> fermer) -> QWidget* {
        if (!sv.session) return nullptr;
        return new TransfertMagasinScreen(produits, StockService(db, sv.session), *sv.session, sv.imprimante,
                                          *sv.horloge, std::move(fermer));
    };
}

// The table. Each part puts its screen's factory in its rows.
const std::vector<Route>& table() {
    static const std::vector<Route> t = [] {
        const Cadre usuel = Cadre::usuel();
        const Cadre fixe = Cadre::fixe();
        std::vector<Route> r{
            // Module 1, sale
            {1, 0, "VenteScreen", 101, 0, Cadre::croissant(0.95, 1150, 0.85, 900),
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecNom(new VenteScreen(sv.db, sv.session, std::make_shared<PeripheriquesPoste>(sv.imprimante),
                                                *sv.horloge, nullptr, ouverturesCaisse(sv)),
                                cle);
             }},
            {1, 1, "RetourProduitScreen", 104, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new RetourProduitScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {1, 2, "ClientsScreen", 110, 0, Cadre::sans(),
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new ClientsScreen(sv.db, sv.session, sv.imprimante, nullptr, *sv.horloge), cle);
             }},
            {1, 7, "DepensesCaisseScreen", 106, 107, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new DepensesCaisseScreen(*sv.db, *sv.session, *sv.horloge), cle);
             }},
            {1, 8, "JournalCommandeScreen", 102, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new JournalCommandeScreen(sv.db, sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {1, 9, "HistoriqueMouvementsScreen", 108, 0, fixe,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new HistoriqueMouvementsScreen(sv.db, *sv.horloge), cle);
             }},
            {1, 10, "PerformanceClientsScreen", 109, 0, fixe,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new PerformanceClientsScreen(sv.db, *sv.horloge), cle);
             }},
            {1, 12, "AvoirsScreen", 111, 0, fixe,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new AvoirsScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {1, 13, "AvoirsBoissonsScreen", 112, 0, fixe,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new AvoirsBoissonsScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {1, 14, "CommandesNonEncaisseesScreen", 114, 0, fixe,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new CommandesNonEncaisseesScreen(sv.db, sv.session, *sv.horloge), cle);
             }},
            {1, 15, "CaisseEncaissementScreen", 1106, 0, fixe,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new CaisseEncaissementScreen(sv.db, sv.session, sv.imprimante, *sv.horloge, false),
                                cle);
             }},
            {1, 16, "JournalEncaissementScreen", 115, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new JournalEncaissementScreen(sv.db, sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {1, 17, "JournalRetourScreen", 105, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new JournalRetourScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {1, 18, "CommandesServeursScreen", 118, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new CommandesServeursScreen(sv.db, sv.session, sv.impressionAuto), cle);
             }},
            {1, 19, "FileImpressionScreen", 119, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new FileImpressionScreen(sv.db, sv.session, sv.impressionAuto), cle);
             }},
            // Module 14, waiter orders (the module access is the guard)
            {14, 0, "CommandeServeurScreen", 0, 0, Cadre::croissant(0.85, 1150, 0.85, 900),
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new CommandeServeurScreen(sv.db, sv.session), cle);
             }},
            {14, 1, "MesCommandesServeurScreen", 0, 0, Cadre::croissant(0.85, 1150, 0.85, 900),
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new MesCommandesServeurScreen(sv.db, sv.session), cle);
             }},
            // Module 2, suppliers
            {2, 0, "CompteFournisseurScreen", 201, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new CompteFournisseurScreen(sv.db, sv.session), cle);
             }},
            {2, 1, "BonCommandeScreen", 208, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new BonCommandeScreen(sv.db, sv.session, *sv.horloge), cle);
             }},
            {2, 2, "CommandeDirecteScreen", 202, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new CommandeDirecteScreen(sv.db, sv.session, *sv.horloge), cle);
             }},
            {2, 3, "HistoriqueCommandesScreen", 203, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 auto* e = new HistoriqueCommandesScreen(sv.db, sv.session, *sv.horloge);
                 DatabaseService* db = sv.db;
                 const SessionUtilisateur* s = sv.session;
                 const Horloge* h = sv.horloge;
                 e->definirReception([db, s, h](QWidget* ecran, const StockAppro& a, std::function<void()> recharger) {
                     ouvrirReceptionCommande(ecran, *db, *s, *h, a, std::move(recharger));
                 });
                 e->definirModification(
                     [db, s, h](QWidget* ecran, const StockAppro& a, std::function<void()> recharger) {
                         ouvrirModificationCommandeChargee(ecran, *db, *s, *h, a, std::move(recharger));
                     });
                 return avecCle(e, cle);
             }},
            {2, 4, "VersementsFournisseurScreen", 204, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new VersementsFournisseurScreen(sv.db, sv.session, *sv.horloge), cle);
             }},
            // Module 10, stock
            {10, 0, "StockActuelScreen", 1001, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new StockActuelScreen(sv.db, sv.session, sv.historiqueSuppressions, sv.imprimante,
                                                      nullptr, *sv.dialogues, *sv.horloge, fabriqueTransfert(sv)),
                                cle);
             }},
            {10, 1, "DefectueuxScreen", 1002, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new DefectueuxScreen(sv.db, sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {10, 2, "InventaireScreen", 1003, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new InventaireScreen(sv.db, sv.session), cle);
             }},
            {10, 3, "FluxProduitsScreen", 1005, 0, Cadre::croissant(0.97, 1200, 0.97, 700),
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new FluxProduitsScreen(sv.db, sv.session, contexteRapport(sv)), cle);
             }},
            {10, 4, "CorrectionsScreen", codeDroit(Droit::corrections), 0, Cadre::croissant(0.97, 1200, 0.97, 700),
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new CorrectionsScreen(sv.db, sv.session, contexteRapport(sv)), cle);
             }},
            {10, 5, "MouvementsScreen", 1004, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new MouvementsScreen(sv.db, sv.session, contexteRapport(sv)), cle);
             }},
            {10, 6, "HistoriqueTransfertsScreen", codeDroit(Droit::historiqueTransferts), 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new HistoriqueTransfertsScreen(sv.db, sv.session, *sv.horloge), cle);
             }},
            // Module 11, register
            {11, 0, "EnCoursScreen", 1101, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 auto* e = new EnCoursScreen(sv.db, sv.session, sv.imprimante, nullptr, *sv.horloge);
                 e->definirApresArret(sv.apresArretCaisse);
                 return avecCle(e, cle);
             }},
            {11, 1, "VersementBancaireScreen", 1104, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new VersementBancaireScreen(*sv.db, *sv.session, *sv.horloge), cle);
             }},
            {11, 2, "HistoriqueArretsScreen", 1103, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new HistoriqueArretsScreen(sv.db, sv.session, sv.imprimante, nullptr, *sv.horloge),
                                cle);
             }},
            {11, 3, "BilanProduitsScreen", 1105, 0, Cadre::croissant(0.97, 1300, 0.9, 700),
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new BilanProduitsScreen(sv.db, sv.imprimante, nullptr, *sv.horloge), cle);
             }},
            {11, 4, "CorrectionStockScreen", codeDroit(Droit::correctionStockCaisse), 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new CorrectionStockScreen(sv.db, sv.session, verifierParLaSession(sv.session), nullptr,
                                                          *sv.horloge),
                                cle);
             }},
            {11, 5, "HistoriqueCorrectionsStockScreen", 1108, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new HistoriqueCorrectionsStockScreen(sv.db, nullptr, *sv.horloge), cle);
             }},
            // Module 15, personnel
            {15, 0, "EmployesScreen", 1301, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new EmployesScreen(*sv.db, *sv.session, *sv.horloge), cle);
             }},
            {15, 1, "AvancesSalaireScreen", 1302, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new AvancesSalaireScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {15, 2, "RemboursementsAvanceScreen", 1303, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new RemboursementsAvanceScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {15, 3, "SanctionsScreen", 1305, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new SanctionsScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {15, 4, "SalairesScreen", 1304, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new SalairesScreen(*sv.db, *sv.session, sv.imprimante, *sv.horloge), cle);
             }},
            {15, 5, "ParametresSalairesScreen", 1306, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new ParametresSalairesScreen(*sv.db, *sv.session), cle);
             }},
            // Module 8, statistics
            {8, 0, "KpiScreen", 0, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new KpiScreen(*sv.db, *sv.horloge), cle);
             }},
            {8, 1, "RevenusScreen", 0, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new RevenusScreen(*sv.db, *sv.horloge), cle);
             }},
            {8, 2, "TopProduitsScreen", 0, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return avecCle(new TopProduitsScreen(*sv.db, *sv.horloge), cle);
             }},
            // Module 12, data
            {12, 0, "SauvegardeScreen", 1201, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
                 return new SauvegardeScreen(sv.sauvegarde, sv.googleDrive, *sv.horloge, cle);
             }},
            {12, 1, "RestaurationScreen", 1205, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
                 return new RestaurationScreen(sv.sauvegarde, sv.googleDrive, *sv.dialogues, cle);
             }},
            {12, 2, "ExportScreen", 1202, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
                 return new ExportScreen(*sv.db, *sv.session, *sv.horloge, cle);
             }},
            {12, 3, "ImportScreen", 1203, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
                 return new ImportScreen(*sv.db, *sv.session, *sv.dialogues, cle);
             }},
            {12, 4, "OrvikImportScreen", 1206, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
                 return new OrvikImportScreen(*sv.db, *sv.session, *sv.dialogues, cle);
             }},
            {12, 5, "NettoyageScreen", 1204, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) -> QWidget* {
                 return new NettoyageScreen(*sv.db, *sv.session, sv.sauvegarde, cle);
             }},
            // Module 9, settings
            {9, 0, "BoutiqueScreen", 901, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return new BoutiqueScreen(*sv.db, sv.session, cle, nullptr, *sv.dialogues);
             }},
            {9, 1, "JumelageScreen", codeDroit(Droit::jumelage), 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return new JumelageScreen(cle, ContexteJumelage::application(sv.db, sv.session));
             }},
            {9, 2, "ParametresVenteScreen", 902, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return new ParametresVenteScreen(*sv.db, sv.session, cle);
             }},
            {9, 3, "ParametresStockScreen", 908, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return new ParametresStockScreen(*sv.db, sv.session, cle);
             }},
            {9, 4, "EmballagesScreen", 909, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return new EmballagesScreen(*sv.db, sv.session, cle);
             }},
            {9, 5, "UtilisateursScreen", 903, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return new UtilisateursScreen(*sv.db, sv.session, cle, nullptr, *sv.horloge);
             }},
            {9, 6, "ServeursScreen", 910, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return new ServeursScreen(*sv.db, sv.session, cle);
             }},
            {9, 7, "CaisseVenteScreen", 905, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return new CaisseVenteScreen(*sv.db, sv.session, cle);
             }},
            {9, 8, "PeripheriquesScreen", 904, 0, usuel,
             [](const ServicesApplication& sv, const QString& cle) {
                 return new PeripheriquesScreen(*sv.db, sv.session, sv.imprimante, *sv.horloge, cle);
             }},
            // Module 13, help
            {13, 0, "ManuelScreen", 0, 0, usuel,
             [](const ServicesApplication&, const QString& cle) { return new ManuelScreen(cle); }},
            {13, 1, "ContactScreen", 0, 0, usuel,
             [](const ServicesApplication&, const QString& cle) { return new ContactScreen(cle); }},
            {13, 2, "AProposScreen", 0, 0, usuel,
             [](const ServicesApplication&, const QString& cle) { return new AProposScreen(cle); }},
        };
        return r;
    }();
    return t;
}

const Route* trouver(int module, int tab) {
    for (const Route& r : table())
        if (r.module == module && r.tab == tab) return &r;
    return nullptr;
}

}  // namespace

const std::vector<Route>& toutesLesRoutes() { return table(); }

PageRoute resoudreRoute(int module, int tab, int version) {
    PageRoute p;
    const Route* r = trouver(module, tab);
    if (!r) {
        if (!trouver(module, 0)) return p;  // a module without routes: an empty area
        if (module == 1) {
            p.genre = PageRoute::Genre::enConstruction;
            return p;
        }
        // Module 14: every tab but 1 is the new order; elsewhere a tab without row is tab 0.
        r = trouver(module, 0);
    }
    p.genre = PageRoute::Genre::ecran;
    p.route = r;
    p.cle = QStringLiteral("nav_%1_%2_%3").arg(r->module).arg(r->tab).arg(version);
    return p;
}

OuverturesCaisse ouverturesCaisse(const ServicesApplication& services) {
    // The till's tab of the pending sales' cashing-in.
    constexpr int kRouteEncaissement = 15;
    const ServicesApplication* sv = &services;
    OuverturesCaisse o;
    o.ecran = [sv](int tab, std::function<void()> fermer) -> QWidget* {
        const Route* route = trouver(1, tab);
        if (!route || !sv->session || !routeAutorisee(*route, *sv->session)) return nullptr;
        if (route->fabrique && tab == kRouteEncaissement) {
            // Over the till, the cashing-in screen closes its window itself once a cashing is done.
            auto* encaissement = new CaisseEncaissementScreen(sv->db, sv->session, sv->imprimante, *sv->horloge, true);
            QObject::connect(encaissement, &CaisseEncaissementScreen::fermetureDemandee, encaissement,
                             std::move(fermer));
            return encaissement;
        }
        if (route->fabrique) return route->fabrique(*sv, QStringLiteral("flottant_1_%1").arg(tab));
        auto* page = new EcranEnConstruction;
        page->setProperty("ecranAttendu", QString::fromLatin1(route->ecran));
        return page;
    };
    o.echangeProduit = [sv](QWidget* contexte, std::function<void(const QString&)> enregistre) {
        if (!sv->db || !sv->session) return;
        QPointer<QWidget> ecran(contexte);
        EchangeProduitDialog::show(contexte, *sv->db, *sv->session,
                                   [ecran, sv, enregistre](const std::optional<EchangeProduitResultat>& r) {
                                       if (!r || !ecran) return;
                                       enregistre(r->numero());
                                       imprimerEchangeProduitTicket(ecran, *sv->db, *sv->session, sv->imprimante, *r);
                                   });
    };
    o.consignation = [sv](QWidget* contexte, const QString& modeStock, const QList<StockProduit>& produits,
                          std::function<void(const QString&)> enregistre) {
        if (!sv->db || !sv->session) return;
        avoirsboissons::nouvelleConsignation(contexte, modeStock, produits, *sv->db, *sv->session, sv->imprimante,
                                             std::move(enregistre));
    };
    return o;
}

bool routeAutorisee(const Route& r, const SessionUtilisateur& s) {
    if (r.droit == 0) return true;
    return s.hasSousAccess(r.droit) || (r.droitOu != 0 && s.hasSousAccess(r.droitOu));
}

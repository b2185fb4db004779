#include "screens/shared/widgets/nav_groups.h"

#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"

namespace {

// A candidate item and its test: one sub-right, two alternatives, or none (always kept).
struct Candidat {
    const char* label;
    int tab;
    int droit;    // 0: no test
    int droitOu;  // 0: no alternative
    icones::Glyphe icon;
};

struct Definition {
    int id;
    const char* label;
    icones::Glyphe icon;
    bool parAccesModule;  // both items follow the module access (group 14)
    std::initializer_list<Candidat> items;
};

const std::initializer_list<Definition>& definitions() {
    using namespace icones;
    static const std::initializer_list<Definition> d{
        {1,
         "Gestion de Vente",
         panier,
         false,
         {{"Vendre", 0, 101, 0, caisse},
          {"Retour de produit", 1, 104, 0, annuler},
          {"Compte Client", 2, 110, 0, compte},
          {"Gestion des dépenses", 7, 106, 107, argentBarre},
          {"Journal de Commande client", 8, 102, 0, recu},
          {"Journal d'encaissement", 16, 115, 0, billets},
          {"Journal des retours", 17, 105, 0, annuler},
          {"Historique des mouvements client", 9, 108, 0, fleches},
          {"Performance des clients", 10, 109, 0, courbeHausse},
          {"Avoirs clients", 12, 111, 0, devis},
          {"Avoirs boissons", 13, 112, 0, bouteille},
          {"Ventes en attente", 15, 1106, 0, attente},
          {"Commandes non encaissées", 14, 114, 0, liste},
          {"Commande Serveurs", 18, 118, 0, imprimante},
          {"Impression", 19, 119, 0, imprimerie}}},
        {14,
         "Commande Serveur",
         caisse,
         true,
         {{"Nouvelle commande", 0, 0, 0, panierPlus}, {"Mes commandes", 1, 0, 0, liste}}},
        {2,
         "Gestion Fournisseur",
         mallette,
         false,
         {{"Compte Fournisseur", 0, 201, 0, immeuble},
          {"Faire un bon de commande", 1, 208, 0, pressePapiersBc},
          {"Enregistrer une commande", 2, 202, 0, panierPlus},
          {"Historique des commandes", 3, 203, 0, horlogeRetour},
          {"Historique des Versements", 4, 204, 0, banque}}},
        {10,
         "Stock",
         boite,
         false,
         {{"Stock", 0, 1001, 0, boite},
          {"Retrait de produit défectueux", 1, 1002, 0, moinsCercle},
          {"Inventaire", 2, 1003, 0, feuilleCochee},
          {"Flux produits", 3, 1005, 0, courbeBaisse},
          {"Corrections", 4, codeDroit(Droit::corrections), 0, listeControle},
          {"Mouvements", 5, 1004, 0, fleches},
          {"Historique transferts", 6, codeDroit(Droit::historiqueTransferts), 0, flechesCote}}},
        {11,
         "Caisse",
         caisse,
         false,
         {{"Vérification et correction du stock", 4, codeDroit(Droit::correctionStockCaisse), 0, feuilleCochee},
          {"Historique des corrections de stock", 5, 1108, 0, horlogeRetour},
          {"Arrêt de caisse", 0, 1101, 0, caisse},
          {"Versement bancaire", 1, 1104, 0, banque},
          {"Historique arrêts", 2, 1103, 0, horlogeRetour},
          {"Bilan produits", 3, 1105, 0, boite}}},
        {15,
         "Personnel",
         groupe,
         false,
         {{"Salariés", 0, 1301, 0, badge},
          {"Avances sur salaire", 1, 1302, 0, devis},
          {"Remboursements", 2, 1303, 0, billets},
          {"Sanctions", 3, 1305, 0, marteau},
          {"Paiement des salaires", 4, 1304, 0, portefeuille},
          {"Paramètres de salaires", 5, 1306, 0, curseurs}}},
        {8,
         "Statistiques",
         graphique,
         false,
         {{"KPIs", 0, 0, 0, etincelle}, {"Revenus", 1, 0, 0, courbeHausse}, {"Top produits", 2, 0, 0, podium}}},
        {12,
         "Données",
         stockage,
         false,
         {{"Sauvegarde", 0, 1201, 0, nuageHaut},
          {"Restauration", 1, 1205, 0, retourCirculaire},
          {"Export Excel / CSV", 2, 1202, 0, tableau},
          {"Import CSV", 3, 1203, 0, fichierHaut},
          {"Import TOLVANE", 4, 1206, 0, hautBas},
          {"Nettoyage", 5, 1204, 0, balai}}},
        {9,
         "Paramètres",
         engrenage,
         false,
         {{"Boutique", 0, 901, 0, boutique},
          {"Jumelage", 1, codeDroit(Droit::jumelage), 0, qrCode},
          {"Paramètres de vente", 2, 902, 0, caisse},
          {"Paramètres de stock", 3, 908, 0, boiteContour},
          {"Emballages", 4, 909, 0, boite},
          {"Utilisateurs", 5, 903, 0, personnes},
          {"Serveurs", 6, 910, 0, badge},
          {"Caisse de vente", 7, 905, 0, caisseContour},
          {"Périphériques", 8, 904, 0, imprimante}}},
        {13,
         "Aide & Contact",
         aide,
         false,
         {{"Manuel d'utilisation", 0, 0, 0, livre}, {"Nous contacter", 1, 0, 0, support}, {"À propos", 2, 0, 0, info}}},
    };
    return d;
}

}  // namespace

QList<NavGroup> buildNavGroups(const SessionUtilisateur& session) {
    QList<NavGroup> r;
    r.reserve(10);
    for (const Definition& d : definitions()) {
        NavGroup g{d.id, QString::fromUtf8(d.label), d.icon, {}};
        const bool module = d.parAccesModule && session.hasAccess(d.id);
        for (const Candidat& c : d.items) {
            bool garder;
            if (d.parAccesModule)
                garder = module;
            else if (c.droit == 0)
                garder = true;
            else
                garder = session.hasSousAccess(c.droit) || (c.droitOu != 0 && session.hasSousAccess(c.droitOu));
            if (garder) g.items.append(NavSousItem{QString::fromUtf8(c.label), c.icon, d.id, c.tab});
        }
        r.append(std::move(g));
    }
    return r;
}

const NavGroup* trouverGroupe(const QList<NavGroup>& groupes, int id) {
    for (const NavGroup& g : groupes)
        if (g.id == id) return &g;
    return nullptr;
}

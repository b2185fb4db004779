#include "screens/parametres/catalogue_permissions.h"

#include <QHash>

namespace catalogue_detail {

// Pictograms of the catalogue's modules.
constexpr auto kPanier = icones::Glyphe(0xe8cc);
constexpr auto kMallette = icones::Glyphe(0xeb3f);
constexpr auto kGraphique = icones::Glyphe(0xe26b);
constexpr auto kEngrenage = icones::Glyphe(0xe8b8);
constexpr auto kBoite = icones::Glyphe(0xe1a1);
constexpr auto kCaisse = icones::Glyphe(0xf17e);
constexpr auto kGroupe = icones::Glyphe(0xf233);
constexpr auto kBase = icones::Glyphe(0xe1db);

QList<ModuleDef> construireCatalogue() {
    return {
        {1,
         QStringLiteral("Gestion de Vente"),
         kPanier,
         {{101, QStringLiteral("Créer / encaisser une vente")},
          {102, QStringLiteral("Journal de Commande client")},
          {115, QStringLiteral("Journal d'encaissement")},
          {116, QStringLiteral("Annuler un encaissement")},
          {104, QStringLiteral("Retour produit")},
          {105, QStringLiteral("Journal des retours")},
          {117, QStringLiteral("Annuler un retour")},
          {106, QStringLiteral("Dépenses caisse")},
          {107, QStringLiteral("Dépenses comptables")},
          {108, QStringLiteral("Historique des mouvements client")},
          {109, QStringLiteral("Performance des clients")},
          {110, QStringLiteral("Comptes clients")},
          {111, QStringLiteral("Avoirs clients")},
          {112, QStringLiteral("Avoirs boissons")},
          {113, QStringLiteral("Marquer présence des serveurs")},
          {114, QStringLiteral("Commandes non encaissées")},
          {118, QStringLiteral("Commande Serveurs (impression)")},
          {119, QStringLiteral("Impression (file d'attente PC)")}}},
        {2,
         QStringLiteral("Gestion Fournisseur"),
         kMallette,
         {{201, QStringLiteral("Compte fournisseur (consulter)")},
          {205, QStringLiteral("Nouveau fournisseur")},
          {206, QStringLiteral("Modifier fournisseur")},
          {207, QStringLiteral("Supprimer fournisseur")},
          {208, QStringLiteral("Bon de commande")},
          {202, QStringLiteral("Enregistrer une commande")},
          {203, QStringLiteral("Historique commandes (consulter)")},
          {209, QStringLiteral("Réceptionner commande")},
          {210, QStringLiteral("Annuler commande")},
          {214, QStringLiteral("Modifier commande")},
          {211, QStringLiteral("Reprendre commande")},
          {212, QStringLiteral("Imprimer (commandes)")},
          {204, QStringLiteral("Versements fournisseur (consulter)")},
          {213, QStringLiteral("Imprimer (versements)")}}},
        {8, QStringLiteral("Statistiques"), kGraphique, {}},
        {9,
         QStringLiteral("Paramètres"),
         kEngrenage,
         {{901, QStringLiteral("Boutique (consulter)")},
          {929, QStringLiteral("Boutique — Informations")},
          {930, QStringLiteral("Boutique — Comptes bancaires")},
          {907, QStringLiteral("Jumelage")},
          {902, QStringLiteral("Paramètres de vente")},
          {908, QStringLiteral("Paramètres de stock")},
          {909, QStringLiteral("Emballages (consulter)")},
          {903, QStringLiteral("Utilisateurs (consulter)")},
          {914, QStringLiteral("Nouvel utilisateur")},
          {915, QStringLiteral("Modifier utilisateur")},
          {916, QStringLiteral("Supprimer utilisateur")},
          {910, QStringLiteral("Serveurs")},
          {905, QStringLiteral("Caisse de vente (consulter)")},
          {917, QStringLiteral("Nouvelle caisse")},
          {918, QStringLiteral("Modifier caisse")},
          {904, QStringLiteral("Périphériques (consulter)")},
          {923, QStringLiteral("Périphériques — Imprimante")},
          {924, QStringLiteral("Périphériques — Tiroir de caisse")},
          {925, QStringLiteral("Périphériques — Afficheur de prix")},
          {926, QStringLiteral("Périphériques — Lecteur code-barres")},
          {927, QStringLiteral("Périphériques — Balance")},
          {928, QStringLiteral("Périphériques — TPE")}}},
        {10,
         QStringLiteral("Stock"),
         kBoite,
         {{1001, QStringLiteral("Stock actuel (consulter)")},
          {1008, QStringLiteral("Nouveau produit")},
          {1009, QStringLiteral("Modifier produit")},
          {1010, QStringLiteral("Supprimer produit")},
          {1011, QStringLiteral("Transfert vers magasin")},
          {1012, QStringLiteral("Gestion des catégories")},
          {1013, QStringLiteral("Imprimer la liste")},
          {1014, QStringLiteral("Sélection multiple")},
          {1002, QStringLiteral("Retrait défectueux")},
          {1003, QStringLiteral("Inventaire")},
          {1004, QStringLiteral("Mouvements")},
          {1005, QStringLiteral("Flux produits")},
          {1006, QStringLiteral("Corrections")},
          {1007, QStringLiteral("Historique transferts")}}},
        {11,
         QStringLiteral("Caisse"),
         kCaisse,
         {{1101, QStringLiteral("Voir la caisse (KPIs)")},
          {1102, QStringLiteral("Faire l'arrêt de caisse")},
          {1103, QStringLiteral("Historique des arrêts")},
          {1104, QStringLiteral("Versement bancaire")},
          {1105, QStringLiteral("Bilan produits")},
          {1106, QStringLiteral("Encaisser les ventes en attente")},
          {1107, QStringLiteral("Vérification et correction du stock")},
          {1108, QStringLiteral("Historique des corrections de stock")}}},
        {15,
         QStringLiteral("Personnel"),
         kGroupe,
         {{1301, QStringLiteral("Salariés (consulter)")},
          {1307, QStringLiteral("Salariés — Créer")},
          {1308, QStringLiteral("Salariés — Modifier")},
          {1309, QStringLiteral("Salariés — Désactiver/Réactiver")},
          {1302, QStringLiteral("Avances sur salaire (consulter)")},
          {1310, QStringLiteral("Avances — Créer une avance")},
          {1311, QStringLiteral("Avances — Annuler une avance")},
          {1303, QStringLiteral("Remboursements (consulter)")},
          {1312, QStringLiteral("Remboursements — Remboursement caisse")},
          {1313, QStringLiteral("Remboursements — Remboursement comptable")},
          {1314, QStringLiteral("Remboursements — Annuler un remboursement")},
          {1305, QStringLiteral("Sanctions (consulter)")},
          {1315, QStringLiteral("Sanctions — Créer une sanction")},
          {1316, QStringLiteral("Sanctions — Modifier une sanction")},
          {1317, QStringLiteral("Sanctions — Supprimer/Annuler une sanction")},
          {1304, QStringLiteral("Paiement des salaires (consulter)")},
          {1318, QStringLiteral("Salaires — Créer un paiement")},
          {1319, QStringLiteral("Salaires — Modifier un paiement")},
          {1320, QStringLiteral("Salaires — Supprimer/Annuler un paiement")},
          {1306, QStringLiteral("Paramètres de salaires")}}},
        {12,
         QStringLiteral("Données"),
         kBase,
         {{1201, QStringLiteral("Sauvegarde")},
          {1205, QStringLiteral("Restauration")},
          {1202, QStringLiteral("Export")},
          {1203, QStringLiteral("Import CSV")},
          {1206, QStringLiteral("Import TOLVANE")}}},
    };
}

QHash<int, int> construirePrerequis() {
    QHash<int, int> p{{116, 115}, {117, 105}, {213, 204}};
    for (int c : {205, 206, 207, 208}) p.insert(c, 201);
    for (int c : {209, 210, 211, 212, 214}) p.insert(c, 203);
    for (int c : {929, 930}) p.insert(c, 901);
    for (int c : {914, 915, 916}) p.insert(c, 903);
    for (int c : {917, 918}) p.insert(c, 905);
    for (int c : {923, 924, 925, 926, 927, 928}) p.insert(c, 904);
    for (int c = 1008; c <= 1014; ++c) p.insert(c, 1001);
    return p;
}

}  // namespace catalogue_detail

QList<int> ModuleDef::codesSousDroits() const {
    QList<int> r;
    r.reserve(sousDroits.size());
    for (const auto& s : sousDroits) r << s.first;
    return r;
}

namespace permissions {

const QList<ModuleDef>& kModules() {
    static const QList<ModuleDef> m = catalogue_detail::construireCatalogue();
    return m;
}

const QList<int>& listeComplete() {
    static const QList<int> l = [] {
        QList<int> r;
        for (const ModuleDef& m : kModules()) {
            r << m.numero;
            r << m.codesSousDroits();
        }
        return r;
    }();
    return l;
}

const ModuleDef* moduleDe(int code) {
    for (const ModuleDef& m : kModules()) {
        if (m.numero == code) return &m;
        for (const auto& s : m.sousDroits)
            if (s.first == code) return &m;
    }
    return nullptr;
}

std::optional<int> prerequis(int code) {
    static const QHash<int, int> p = catalogue_detail::construirePrerequis();
    const auto it = p.constFind(code);
    if (it == p.constEnd()) return std::nullopt;
    return *it;
}

QList<int> permissionsDefautRole(RoleUtilisateur role) {
    switch (role) {
        case RoleUtilisateur::admin:
            return listeComplete();
        case RoleUtilisateur::gerant: {
            static const QList<int> exclus{116, 117, 1311, 1314, 1317, 1320};
            QList<int> r;
            for (const ModuleDef& m : kModules()) {
                if (m.numero == 9) continue;
                r << m.numero;
                for (int c : m.codesSousDroits())
                    if (!exclus.contains(c)) r << c;
            }
            return r;
        }
        case RoleUtilisateur::caissier:
            return {1,  101,  102,  115,  104,  105, 106,  111,  113,  114,  119,
                    11, 1101, 1102, 1106, 1107, 15,  1302, 1303, 1310, 1312, 1313};
        case RoleUtilisateur::comptable:
            return {1,    107,  109, 110,  111,  119,  8,  11,   1101, 1103,
                    1104, 1105, 12,  1201, 1202, 1203, 15, 1302, 1303, 1304};
        case RoleUtilisateur::serveur:
            return {14};
    }
    return {};
}

QString libelleRole(RoleUtilisateur role) {
    switch (role) {
        case RoleUtilisateur::admin:
            return QStringLiteral("Administrateur");
        case RoleUtilisateur::gerant:
            return QStringLiteral("Gérant");
        case RoleUtilisateur::caissier:
            return QStringLiteral("Caissier");
        case RoleUtilisateur::comptable:
            return QStringLiteral("Comptable");
        case RoleUtilisateur::serveur:
            return QStringLiteral("Serveur");
    }
    return {};
}

const QList<RoleUtilisateur>& rolesProposes() {
    static const QList<RoleUtilisateur> r{RoleUtilisateur::admin, RoleUtilisateur::gerant, RoleUtilisateur::caissier,
                                          RoleUtilisateur::comptable};
    return r;
}

namespace catalogue_detail {
int nombreCoches(const QList<int>& p, const ModuleDef& m) {
    int n = 0;
    for (const auto& s : m.sousDroits)
        if (p.contains(s.first)) ++n;
    return n;
}
}  // namespace catalogue_detail

using catalogue_detail::nombreCoches;

bool moduleCompletementCoche(const QList<int>& p, const ModuleDef& m) {
    if (m.sousDroits.isEmpty()) return p.contains(m.numero);
    return nombreCoches(p, m) == m.sousDroits.size();
}

bool modulePartiellementCoche(const QList<int>& p, const ModuleDef& m) {
    if (m.sousDroits.isEmpty()) return false;
    const int n = nombreCoches(p, m);
    return n > 0 && n < m.sousDroits.size();
}

void basculerModule(QList<int>& p, const ModuleDef& m) {
    if (m.sousDroits.isEmpty()) {
        if (!p.removeOne(m.numero)) p << m.numero;
        return;
    }
    if (moduleCompletementCoche(p, m)) {
        p.removeOne(m.numero);
        for (int c : m.codesSousDroits()) p.removeOne(c);
        return;
    }
    if (!p.contains(m.numero)) p << m.numero;
    for (int c : m.codesSousDroits())
        if (!p.contains(c)) p << c;
}

void basculerSousDroit(QList<int>& p, const ModuleDef& m, int code) {
    if (p.contains(code)) {
        p.removeOne(code);
        if (nombreCoches(p, m) == 0) p.removeOne(m.numero);
        return;
    }
    p << code;
    if (const auto pre = prerequis(code); pre && !p.contains(*pre)) p << *pre;
    if (!p.contains(m.numero)) p << m.numero;
}

}  // namespace permissions

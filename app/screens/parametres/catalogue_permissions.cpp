/*
 * Builds the table of modules and rights that can be granted, and works out permission lists from
 * it: role presets and the effect of a click on a box. A permission list is a flat list of codes
 * that mixes module numbers and rights. The catalogue and the prerequisites sit in function-local
 * statics, built on first use and then unchanged, while the box functions edit the caller's list
 * in place. A right added to the catalogue reaches the admin preset by itself, through
 * listeComplete; the prerequisites and the caissier and comptable presets are written out by hand
 * and need their own edit.
 */
#include "screens/parametres/catalogue_permissions.h"

#include "screens/shared/catalogue_ecrans.h"
#include "services/commun/droits_session.h"

#include <QHash>

#include <initializer_list>
#include <utility>

namespace catalogue_detail {

// A module of the editor is named and drawn as its group of the menus.
QString libelle(int module) { return QString::fromUtf8(catalogueecrans::groupe(module)->libelle); }
// Like libelle, it dereferences what groupe returns without a test, so a module number used in the
// catalogue must have a group in catalogueecrans.
icones::Glyphe icone(int module) { return catalogueecrans::groupe(module)->icone; }

// The order of the entries is the order of display, not that of the numbers: 15 stands before 12.
// Module 8 has an empty list, so its own number is all there is to grant, and the box functions
// treat that case apart. A right belongs in one module only, since moduleDe stops at the first
// match, and its code must differ from the other codes and from the module numbers.
QList<ModuleDef> construireCatalogue() {
    return {
        {1,
         libelle(1),
         icone(1),
         {{codeDroit(Droit::venteEncaisser), QStringLiteral("Créer / encaisser une vente")},
          {codeDroit(Droit::journalCommandes), QStringLiteral("Journal de Commande client")},
          {codeDroit(Droit::journalEncaissements), QStringLiteral("Journal d'encaissement")},
          {codeDroit(Droit::annulerEncaissement), QStringLiteral("Annuler un encaissement")},
          {codeDroit(Droit::retourProduit), QStringLiteral("Retour produit")},
          {codeDroit(Droit::journalRetours), QStringLiteral("Journal des retours")},
          {codeDroit(Droit::annulerRetour), QStringLiteral("Annuler un retour")},
          {codeDroit(Droit::depensesCaisse), QStringLiteral("Dépenses caisse")},
          {codeDroit(Droit::depensesComptables), QStringLiteral("Dépenses comptables")},
          {codeDroit(Droit::mouvementsClients), QStringLiteral("Historique des mouvements client")},
          {codeDroit(Droit::performanceClients), QStringLiteral("Performance des clients")},
          {codeDroit(Droit::comptesClients), QStringLiteral("Comptes clients")},
          {codeDroit(Droit::avoirsClients), QStringLiteral("Avoirs clients")},
          {codeDroit(Droit::avoirsBoissons), QStringLiteral("Avoirs boissons")},
          {codeDroit(Droit::presenceServeurs), QStringLiteral("Marquer présence des serveurs")},
          {codeDroit(Droit::commandesNonEncaissees), QStringLiteral("Commandes non encaissées")},
          {codeDroit(Droit::commandesServeurs), QStringLiteral("Commande Serveurs (impression)")},
          {codeDroit(Droit::fileImpression), QStringLiteral("Impression (file d'attente PC)")}}},
        {2,
         libelle(2),
         icone(2),
         {{codeDroit(Droit::compteFournisseur), QStringLiteral("Compte fournisseur (consulter)")},
          {codeDroit(Droit::nouveauFournisseur), QStringLiteral("Nouveau fournisseur")},
          {codeDroit(Droit::modifierFournisseur), QStringLiteral("Modifier fournisseur")},
          {codeDroit(Droit::supprimerFournisseur), QStringLiteral("Supprimer fournisseur")},
          {codeDroit(Droit::bonCommande), QStringLiteral("Bon de commande")},
          {codeDroit(Droit::enregistrerCommande), QStringLiteral("Enregistrer une commande")},
          {codeDroit(Droit::historiqueCommandes), QStringLiteral("Historique commandes (consulter)")},
          {codeDroit(Droit::receptionnerCommande), QStringLiteral("Réceptionner commande")},
          {codeDroit(Droit::annulerCommande), QStringLiteral("Annuler commande")},
          {codeDroit(Droit::modifierCommande), QStringLiteral("Modifier commande")},
          {codeDroit(Droit::reprendreCommande), QStringLiteral("Reprendre commande")},
          {codeDroit(Droit::imprimerCommandes), QStringLiteral("Imprimer (commandes)")},
          {codeDroit(Droit::versementsFournisseur), QStringLiteral("Versements fournisseur (consulter)")},
          {codeDroit(Droit::imprimerVersements), QStringLiteral("Imprimer (versements)")}}},
        {8, libelle(8), icone(8), {}},
        {9,
         libelle(9),
         icone(9),
         {{codeDroit(Droit::boutique), QStringLiteral("Boutique (consulter)")},
          {codeDroit(Droit::boutiqueInformations), QStringLiteral("Boutique — Informations")},
          {codeDroit(Droit::boutiqueBanques), QStringLiteral("Boutique — Comptes bancaires")},
          {codeDroit(Droit::jumelage), QStringLiteral("Jumelage")},
          {codeDroit(Droit::parametresVente), QStringLiteral("Paramètres de vente")},
          {codeDroit(Droit::parametresStock), QStringLiteral("Paramètres de stock")},
          {codeDroit(Droit::emballages), QStringLiteral("Emballages (consulter)")},
          {codeDroit(Droit::utilisateurs), QStringLiteral("Utilisateurs (consulter)")},
          {codeDroit(Droit::nouvelUtilisateur), QStringLiteral("Nouvel utilisateur")},
          {codeDroit(Droit::modifierUtilisateur), QStringLiteral("Modifier utilisateur")},
          {codeDroit(Droit::supprimerUtilisateur), QStringLiteral("Supprimer utilisateur")},
          {codeDroit(Droit::serveurs), QStringLiteral("Serveurs")},
          {codeDroit(Droit::caisses), QStringLiteral("Caisse de vente (consulter)")},
          {codeDroit(Droit::nouvelleCaisse), QStringLiteral("Nouvelle caisse")},
          {codeDroit(Droit::modifierCaisse), QStringLiteral("Modifier caisse")},
          {codeDroit(Droit::peripheriques), QStringLiteral("Périphériques (consulter)")},
          {codeDroit(Droit::imprimante), QStringLiteral("Périphériques — Imprimante")},
          {codeDroit(Droit::tiroirCaisse), QStringLiteral("Périphériques — Tiroir de caisse")},
          {codeDroit(Droit::afficheurPrix), QStringLiteral("Périphériques — Afficheur de prix")},
          {codeDroit(Droit::lecteurCodeBarres), QStringLiteral("Périphériques — Lecteur code-barres")},
          {codeDroit(Droit::balance), QStringLiteral("Périphériques — Balance")},
          {codeDroit(Droit::terminalPaiement), QStringLiteral("Périphériques — TPE")}}},
        {10,
         libelle(10),
         icone(10),
         {{codeDroit(Droit::stockActuel), QStringLiteral("Stock actuel (consulter)")},
          {codeDroit(Droit::nouveauProduit), QStringLiteral("Nouveau produit")},
          {codeDroit(Droit::modifierProduit), QStringLiteral("Modifier produit")},
          {codeDroit(Droit::supprimerProduit), QStringLiteral("Supprimer produit")},
          {codeDroit(Droit::transfertMagasin), QStringLiteral("Transfert vers magasin")},
          {codeDroit(Droit::categories), QStringLiteral("Gestion des catégories")},
          {codeDroit(Droit::imprimerListe), QStringLiteral("Imprimer la liste")},
          {codeDroit(Droit::selectionMultiple), QStringLiteral("Sélection multiple")},
          {codeDroit(Droit::retraitDefectueux), QStringLiteral("Retrait défectueux")},
          {codeDroit(Droit::inventaire), QStringLiteral("Inventaire")},
          {codeDroit(Droit::mouvements), QStringLiteral("Mouvements")},
          {codeDroit(Droit::fluxProduits), QStringLiteral("Flux produits")},
          {codeDroit(Droit::corrections), QStringLiteral("Corrections")},
          {codeDroit(Droit::historiqueTransferts), QStringLiteral("Historique transferts")}}},
        {11,
         libelle(11),
         icone(11),
         {{codeDroit(Droit::voirCaisse), QStringLiteral("Voir la caisse (KPIs)")},
          {codeDroit(Droit::arretCaisse), QStringLiteral("Faire l'arrêt de caisse")},
          {codeDroit(Droit::historiqueArrets), QStringLiteral("Historique des arrêts")},
          {codeDroit(Droit::versementBancaire), QStringLiteral("Versement bancaire")},
          {codeDroit(Droit::bilanProduits), QStringLiteral("Bilan produits")},
          {codeDroit(Droit::encaisserVentesEnAttente), QStringLiteral("Encaisser les ventes en attente")},
          {codeDroit(Droit::correctionStockCaisse), QStringLiteral("Vérification et correction du stock")},
          {codeDroit(Droit::historiqueCorrectionsStock), QStringLiteral("Historique des corrections de stock")}}},
        {15,
         libelle(15),
         icone(15),
         {{codeDroit(Droit::salaries), QStringLiteral("Salariés (consulter)")},
          {codeDroit(Droit::salariesCreer), QStringLiteral("Salariés — Créer")},
          {codeDroit(Droit::salariesModifier), QStringLiteral("Salariés — Modifier")},
          {codeDroit(Droit::salariesActiver), QStringLiteral("Salariés — Désactiver/Réactiver")},
          {codeDroit(Droit::avances), QStringLiteral("Avances sur salaire (consulter)")},
          {codeDroit(Droit::avancesCreer), QStringLiteral("Avances — Créer une avance")},
          {codeDroit(Droit::avancesAnnuler), QStringLiteral("Avances — Annuler une avance")},
          {codeDroit(Droit::remboursements), QStringLiteral("Remboursements (consulter)")},
          {codeDroit(Droit::remboursementCaisse), QStringLiteral("Remboursements — Remboursement caisse")},
          {codeDroit(Droit::remboursementComptable), QStringLiteral("Remboursements — Remboursement comptable")},
          {codeDroit(Droit::remboursementAnnuler), QStringLiteral("Remboursements — Annuler un remboursement")},
          {codeDroit(Droit::sanctions), QStringLiteral("Sanctions (consulter)")},
          {codeDroit(Droit::sanctionsCreer), QStringLiteral("Sanctions — Créer une sanction")},
          {codeDroit(Droit::sanctionsModifier), QStringLiteral("Sanctions — Modifier une sanction")},
          {codeDroit(Droit::sanctionsSupprimer), QStringLiteral("Sanctions — Supprimer/Annuler une sanction")},
          {codeDroit(Droit::salaires), QStringLiteral("Paiement des salaires (consulter)")},
          {codeDroit(Droit::salairesCreer), QStringLiteral("Salaires — Créer un paiement")},
          {codeDroit(Droit::salairesModifier), QStringLiteral("Salaires — Modifier un paiement")},
          {codeDroit(Droit::salairesSupprimer), QStringLiteral("Salaires — Supprimer/Annuler un paiement")},
          {codeDroit(Droit::parametresSalaires), QStringLiteral("Paramètres de salaires")}}},
        {12,
         libelle(12),
         icone(12),
         {{codeDroit(Droit::sauvegarde), QStringLiteral("Sauvegarde")},
          {codeDroit(Droit::restauration), QStringLiteral("Restauration")},
          {codeDroit(Droit::exporter), QStringLiteral("Export")},
          {codeDroit(Droit::importCsv), QStringLiteral("Import CSV")},
          {codeDroit(Droit::importTolvane), QStringLiteral("Import TOLVANE")}}},
    };
}

// Maps a dependent right to its single prerequisite. No prerequisite is itself a dependent, so one
// lookup is enough and basculerSousDroit follows no chain. Both rights of a pair lie in the same
// module, which is why basculerSousDroit adds just one module number for the two. A new pair must
// keep both rules.
QHash<int, int> construirePrerequis() {
    using enum Droit;
    QHash<int, int> p;
    // Each right and the ones that are of no use without it.
    const auto lier = [&p](Droit prealable, std::initializer_list<Droit> suivants) {
        // The dependent right is the key. QHash::insert replaces the value of an existing key, so
        // a right named in two calls of lier would keep only the later prerequisite.
        for (Droit d : suivants) p.insert(codeDroit(d), codeDroit(prealable));
    };
    lier(journalEncaissements, {annulerEncaissement});
    lier(journalRetours, {annulerRetour});
    lier(versementsFournisseur, {imprimerVersements});
    // bonCommande depends on the supplier account, not on the order history of the next call.
    // enregistrerCommande is in neither list, so it can be checked alone.
    lier(compteFournisseur, {nouveauFournisseur, modifierFournisseur, supprimerFournisseur, bonCommande});
    lier(historiqueCommandes,
         {receptionnerCommande, annulerCommande, reprendreCommande, imprimerCommandes, modifierCommande});
    lier(boutique, {boutiqueInformations, boutiqueBanques});
    lier(utilisateurs, {nouvelUtilisateur, modifierUtilisateur, supprimerUtilisateur});
    lier(caisses, {nouvelleCaisse, modifierCaisse});
    lier(peripheriques, {imprimante, tiroirCaisse, afficheurPrix, lecteurCodeBarres, balance, terminalPaiement});
    // Seven rights of module 10 depend on stockActuel. The other six, from retraitDefectueux to
    // historiqueTransferts, have no prerequisite.
    lier(stockActuel, {nouveauProduit, modifierProduit, supprimerProduit, transfertMagasin, categories, imprimerListe,
                       selectionMultiple});
    return p;
}

// A role's preset: each module followed by the rights it grants in it.
QList<int> preset(std::initializer_list<std::pair<int, std::initializer_list<Droit>>> modules) {
    QList<int> r;
    for (const auto& [module, droits] : modules) {
        // The number goes in even when the module's list of rights is empty: {8, {}} gives just 8.
        // Nothing here looks up prerequisites or checks that a right belongs to the module, so a
        // preset must be written out complete.
        r << module;
        for (Droit d : droits) r << codeDroit(d);
    }
    return r;
}

}  // namespace catalogue_detail

// Keeps the display order and drops the labels. The list is new on each call, so a caller can
// change its permission list while it loops over the result.
QList<int> ModuleDef::codesSousDroits() const {
    QList<int> r;
    r.reserve(sousDroits.size());
    for (const auto& s : sousDroits) r << s.first;
    return r;
}

namespace permissions {

const QList<ModuleDef>& kModules() {
    // Initialised once, on the first call, even if several threads make it together. As the list
    // never changes afterwards, moduleDe can hand out pointers to its elements.
    static const QList<ModuleDef> m = catalogue_detail::construireCatalogue();
    return m;
}

const QList<int>& listeComplete() {
    // The lambda runs on the first call only, and builds the catalogue too if nothing has asked
    // for it yet. A module without sub-rights adds its number alone, so 8 is followed directly by
    // 9.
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

// Searches the catalogue from the start, testing a module's number before its sub-rights. The
// result points into the static catalogue: the caller doesn't own it and must test it for null.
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
    // A missing key gives nullopt, where QHash::value would give 0, so a caller can't take "no
    // prerequisite" for a code.
    if (it == p.constEnd()) return std::nullopt;
    return *it;
}

QList<int> permissionsDefautRole(RoleUtilisateur role) {
    switch (role) {
        case RoleUtilisateur::admin:
            // Returns a copy of the static list. QList shares its data until one side is changed,
            // so edits to the preset leave listeComplete as it was.
            return listeComplete();
        case RoleUtilisateur::gerant: {
            // Filtered by code, so only these six are withheld; annulerCommande and
            // supprimerProduit, for instance, stay granted. None of the six is a prerequisite, so
            // leaving them out strands no other right.
            static const QList<int> exclus{
                codeDroit(Droit::annulerEncaissement), codeDroit(Droit::annulerRetour),
                codeDroit(Droit::avancesAnnuler),      codeDroit(Droit::remboursementAnnuler),
                codeDroit(Droit::sanctionsSupprimer),  codeDroit(Droit::salairesSupprimer)};
            QList<int> r;
            for (const ModuleDef& m : kModules()) {
                // Leaves out the number 9 along with its 22 sub-rights. With the six exclusions,
                // 109 - 23 - 6 = 80 codes remain. A right added to another module goes to this
                // role too, unless it is put in exclus.
                if (m.numero == 9) continue;
                r << m.numero;
                for (int c : m.codesSousDroits())
                    if (!exclus.contains(c)) r << c;
            }
            return r;
        }
        case RoleUtilisateur::caissier: {
            using enum Droit;
            // None of the rights listed has a prerequisite, so nothing has to be added to them.
            // The journals come without the rights that depend on them: journalEncaissements is
            // here, annulerEncaissement is not. The result has 3 modules and 19 rights, 22 codes.
            return catalogue_detail::preset(
                {{1,
                  {venteEncaisser, journalCommandes, journalEncaissements, retourProduit, journalRetours,
                   depensesCaisse, avoirsClients, presenceServeurs, commandesNonEncaissees, fileImpression}},
                 {11, {voirCaisse, arretCaisse, encaisserVentesEnAttente, correctionStockCaisse}},
                 {15, {avances, remboursements, avancesCreer, remboursementCaisse, remboursementComptable}}});
        }
        case RoleUtilisateur::comptable: {
            using enum Droit;
            // Module 8 is granted by its number alone. Here 12 comes before 15, unlike in the
            // catalogue; that makes no difference to the box functions, which only test whether a
            // code is present. The result has 5 modules and 15 rights, 20 codes.
            return catalogue_detail::preset(
                {{1, {depensesComptables, performanceClients, comptesClients, avoirsClients, fileImpression}},
                 {8, {}},
                 {11, {voirCaisse, historiqueArrets, versementBancaire, bilanProduits}},
                 {12, {sauvegarde, exporter, importCsv}},
                 {15, {avances, remboursements, salaires}}});
        }
        case RoleUtilisateur::serveur:
            // The number 14 is not among the modules of kModules, and rolesProposes leaves this
            // role out as well.
            return {14};
    }
    // Reached only by a value that no case names, which then gets no rights. The switch has no
    // default, so a compiler that checks enum switches can point out a role added without a case.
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
    // As in permissionsDefautRole, a value without a case falls through to here and gives an empty
    // string.
    return {};
}

const QList<RoleUtilisateur>& rolesProposes() {
    // serveur is absent, although it has a preset and a label above.
    static const QList<RoleUtilisateur> r{RoleUtilisateur::admin, RoleUtilisateur::gerant, RoleUtilisateur::caissier,
                                          RoleUtilisateur::comptable};
    return r;
}

namespace catalogue_detail {
// Loops over the module's sub-rights rather than over p, so duplicates in p and codes of other
// modules don't count, and the result never exceeds the number of sub-rights. The module's own
// number is not counted.
int nombreCoches(const QList<int>& p, const ModuleDef& m) {
    int n = 0;
    for (const auto& s : m.sousDroits)
        if (p.contains(s.first)) ++n;
    return n;
}
}  // namespace catalogue_detail

using catalogue_detail::nombreCoches;

bool moduleCompletementCoche(const QList<int>& p, const ModuleDef& m) {
    // Without this test a module that has no sub-rights would always look full, since 0 of 0 are
    // checked. For module 8 the presence of its number decides.
    if (m.sousDroits.isEmpty()) return p.contains(m.numero);
    return nombreCoches(p, m) == m.sousDroits.size();
}

bool modulePartiellementCoche(const QList<int>& p, const ModuleDef& m) {
    if (m.sousDroits.isEmpty()) return false;
    const int n = nombreCoches(p, m);
    // Module 12 has five sub-rights: with two of them in p the module is partial, with none or all
    // five it is not.
    return n > 0 && n < m.sousDroits.size();
}

void basculerModule(QList<int>& p, const ModuleDef& m) {
    if (m.sousDroits.isEmpty()) {
        // removeOne tells whether it found the number, so a single call both tests and removes,
        // and the number is appended only when it was absent.
        if (!p.removeOne(m.numero)) p << m.numero;
        return;
    }
    // A partial module is filled, not cleared. Module 12 with sauvegarde alone gains the four
    // other rights on the first click, and loses all five and its number on the second.
    if (moduleCompletementCoche(p, m)) {
        p.removeOne(m.numero);
        for (int c : m.codesSousDroits()) p.removeOne(c);
        return;
    }
    // Missing codes go to the end, so after edits p no longer follows the catalogue's order. The
    // tests avoid duplicates, which matter because removeOne takes out a single occurrence.
    // Prerequisites need no lookup here: they are sub-rights of the module being filled.
    if (!p.contains(m.numero)) p << m.numero;
    for (int c : m.codesSousDroits())
        if (!p.contains(c)) p << c;
}

// The module m must be the one that holds the code, as moduleDe finds it: the count and the number
// added or removed are taken from m, with no check against the code.
void basculerSousDroit(QList<int>& p, const ModuleDef& m, int code) {
    if (p.contains(code)) {
        p.removeOne(code);
        // Counts after the removal, so the right just unchecked is no longer included. If p held
        // only 12 and sauvegarde, unchecking sauvegarde leaves it empty.
        if (nombreCoches(p, m) == 0) p.removeOne(m.numero);
        return;
    }
    p << code;
    // Checking annulerEncaissement in an empty list gives annulerEncaissement, then
    // journalEncaissements, then 1. What is already present is not added twice.
    if (const auto pre = prerequis(code); pre && !p.contains(*pre)) p << *pre;
    if (!p.contains(m.numero)) p << m.numero;
}

}  // namespace permissions

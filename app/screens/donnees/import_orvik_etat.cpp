/*
 * Holds the state of an import screen and the texts it displays, without any widget. Control runs
 * in order: choisirFichier, debutAnalyse, finAnalyse, debutImport, a series of progression calls,
 * then finImport. The analysis carries both the counts to display and the data to import, and the
 * presence of that data decides whether an import may start. The functions at the end turn a
 * finished result into the lines of its report.
 */
#include "screens/donnees/import_orvik_etat.h"

// Describes each phase as a title, a pointer to its count in the analysis, a suffix and a pointer
// to its option. A caller can thus read the count and switch the option of any row with the same
// code. The suffixes begin with a space because they follow a number, as in "12 clients". mdp
// appears only in the text of the Serveurs row.
QList<LignePhaseOrvik> lignesPhasesOrvik(const QString& mdp) {
    using A = OrvikAnalyse;
    using O = OrvikImportOptions;
    return {
        {QStringLiteral("Catégories"), &A::nbFamilles, QStringLiteral(" familles de produits"), &O::categories},
        {QStringLiteral("Produits"), &A::nbProduits, QStringLiteral(" produits (prix, stocks boutique & magasin)"),
         &O::produits},
        {QStringLiteral("Clients"), &A::nbClients, QStringLiteral(" clients"), &O::clients},
        {QStringLiteral("Fournisseurs"), &A::nbFournisseurs, QStringLiteral(" fournisseurs"), &O::fournisseurs},
        {QStringLiteral("Crédits clients actifs"), &A::nbCreditsClients,
         QStringLiteral(" compte(s) avec solde impayé > 0"), &O::creditsClients},
        {QStringLiteral("Dettes fournisseurs actives"), &A::nbCreditsFournisseurs,
         QStringLiteral(" compte(s) avec dette > 0"), &O::creditsFournisseurs},
        {QStringLiteral("Avoirs clients"), &A::nbAvoirs,
         QStringLiteral(" avoir(s) — solde négatif en faveur du client"), &O::avoirs},
        {QStringLiteral("Dépenses"), &A::nbDepenses, QStringLiteral(" dépense(s) — caisse et comptables"),
         &O::depenses},
        {QStringLiteral("Retraits défectueux"), &A::nbRetraitsDefectueux,
         QStringLiteral(" retrait(s) de produits défectueux"), &O::retraitsDefectueux},
        {QStringLiteral("Commandes fournisseur"), &A::nbCommandesFournisseur,
         QStringLiteral(" commande(s) — historique d'achats"), &O::commandesFournisseur},
        {QStringLiteral("Corrections de stock"), &A::nbCorrections,
         QStringLiteral(" correction(s) — ajouts/retraits d'inventaire"), &O::correctionsStock},
        {QStringLiteral("Historique de vente"), &A::nbVentes, QStringLiteral(" ticket(s) de vente"),
         &O::historiqueVentes},
        {QStringLiteral("Remboursements clients"), &A::nbRemboursementsClients,
         QStringLiteral(" remboursement(s) de crédit client"), &O::remboursementsClients},
        {QStringLiteral("Remboursements fournisseurs"), &A::nbRemboursementsFournisseurs,
         QStringLiteral(" remboursement(s) de crédit fournisseur"), &O::remboursementsFournisseurs},
        {QStringLiteral("Arrêts de caisse"), &A::nbArrets, QStringLiteral(" arrêt(s) de caisse journaliers"),
         &O::arretsCaisse},
        {QStringLiteral("Serveurs"), &A::nbServeurs, QStringLiteral(" serveur(s) — mot de passe par défaut ") + mdp,
         &O::serveurs},
        {QStringLiteral("Personnel"), &A::nbPersonnel,
         QStringLiteral(" employé(s) — poste \"Superviseur\" exclu (n'existe pas dans TOLVANE)"), &O::personnel},
        {QStringLiteral("Utilisateurs"), &A::nbUtilisateurs,
         QStringLiteral(" compte(s) caissier/admin — identifiant et mot de passe repris tels quels"), &O::utilisateurs},
        {QStringLiteral("Consignations"), &A::nbConsignations,
         QStringLiteral(" consignation(s) (produits réservés client)"), &O::consignations},
    };
}

// No file until the user picks one: the old program's own folder does not exist on this post.
QString OrvikImportEtat::cheminParDefaut() { return {}; }

// The label names what the next click will do, so it is the reverse of the present state.
QString OrvikImportEtat::libelleToutCocher() const {
    return toutCoche() ? QStringLiteral("Tout décocher") : QStringLiteral("Cocher tout");
}

void OrvikImportEtat::choisirFichier(const QString& c) {
    // An empty path keeps the present file together with its analysis.
    if (c.isEmpty()) return;
    chemin = c;
    // An analysis belongs to the file it was read from. Dropping it makes debutImport refuse until
    // the new file has been analysed.
    analyse.reset();
    erreur.reset();
}

// Clears the previous outcome at the start, so neither an old error nor old data can be used while
// the new analysis runs.
void OrvikImportEtat::debutAnalyse() {
    analyseEnCours = true;
    erreur.reset();
    analyse.reset();
}

// Replaces both the analysis and the error with what the result carries, so nothing from an
// earlier attempt remains.
void OrvikImportEtat::finAnalyse(const ResultatAnalyse& r) {
    analyseEnCours = false;
    analyse = r.analyse;
    erreur = r.erreur;
}

// Returns false and changes nothing when there is no analysis, when its data is empty or when an
// import is already running. The caller must launch the work only on true, and call finImport at
// its end, otherwise later imports stay refused.
bool OrvikImportEtat::debutImport() {
    if (!analyse || analyse->donnees.isEmpty() || importEnCours) return false;
    importEnCours = true;
    // Puts the display back to its start: libellePhase gives "Démarrage…" and compteur an empty
    // text until the first progression.
    phaseCourante.clear();
    faits = 0;
    total = 0;
    return true;
}

void OrvikImportEtat::finImport() {
    importEnCours = false;
    // Empties the data but keeps the counts on display. Since debutImport requires data, the same
    // analysis cannot be imported twice; the file has to be analysed again.
    if (analyse) analyse->donnees = QJsonObject();
}

void OrvikImportEtat::progression(const QString& phase, int f, int t) {
    phaseCourante = phase;
    faits = f;
    total = t;
}

QString OrvikImportEtat::libellePhase() const {
    return phaseCourante.isEmpty() ? QStringLiteral("Démarrage…") : phaseCourante;
}

QString OrvikImportEtat::compteur() const {
    // A total of zero means that no amount is known yet, so nothing is shown; 3 out of 12 gives "3
    // / 12".
    return total > 0 ? QString::number(faits) + QStringLiteral(" / ") + QString::number(total) : QString();
}

namespace textesimportorvik {

QString questionAnnulation(const OrvikImportResult& r) {
    return QString::number(r.totalInseres()) +
           QStringLiteral(" enregistrement(s) ont déjà été importés avant l'annulation. Que voulez-vous en faire ?");
}

QString titreResultat(const OrvikImportResult& r) {
    return r.annule ? QStringLiteral("Résultat de l'import TOLVANE (annulé)")
                    : QStringLiteral("Résultat de l'import TOLVANE");
}

// The imported count is written even when it is zero, the other two only when they have something
// to say: 12 inserted, 3 ignored and no error give "12 importés  •  3 ignorés".
QString detailPhase(const ImportResult& r) {
    QString t = QString::number(r.inseres) + QStringLiteral(" importés");
    if (r.ignores > 0) t += QStringLiteral("  •  ") + QString::number(r.ignores) + QStringLiteral(" ignorés");
    if (!r.erreurs.isEmpty())
        t += QStringLiteral("  •  ") + QString::number(r.erreurs.size()) + QStringLiteral(" erreur(s)");
    return t;
}

// Keeps at most three errors per phase, so one bad phase cannot crowd out the others: phases with
// five errors and one error give four lines. The full number remains visible through detailPhase.
QStringList erreursAffichees(const OrvikImportResult& r) {
    QStringList l;
    for (const auto& [phase, res] : r.parPhase)
        for (const QString& e : res.erreurs.mid(0, 3)) l << QStringLiteral("• [") + phase + QStringLiteral("] ") + e;
    return l;
}

// Unlike the errors, the remarks are listed in full, each with its phase in brackets.
QStringList remarquesAffichees(const OrvikImportResult& r) {
    QStringList l;
    for (const auto& [phase, res] : r.parPhase)
        for (const QString& e : res.remarques) l << QStringLiteral("• [") + phase + QStringLiteral("] ") + e;
    return l;
}

}  // namespace textesimportorvik

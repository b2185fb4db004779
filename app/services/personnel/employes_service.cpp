/*
 * Reads and writes the employees, their bonus and allowance lines, and the list of accounts an
 * employee can be linked to. A write checks the right first, then the name and amounts where it
 * has them, and only then enters a try block that logs a database error and throws it again; the
 * job title update alone turns that error into false. The primes and indemnites columns have two
 * kinds of writer: creation and editing store the values given, while definirLignes stores the sum
 * of the lines it has just written. A caller that does both must set the lines last for the totals
 * to match them.
 */
#include "services/personnel/employes_service.h"

#include "core/utils/bornes_saisie.h"
#include "models/lecture_ligne.h"
#include "platform/erreurs.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"

namespace {

const QString kActionLignes = QStringLiteral("de modifier les primes et indemnités d'un salarié");

}  // namespace

// Table and column names cannot be bound as SQL parameters, so they come from identifiants(t)
// through arg() and only the owner id is bound. The same query thus serves employees and job
// titles. The inner join drops a line whose type row is gone but keeps one whose type is inactive.
// Errors are not logged here: callers such as EmployesService::lignes do it under their own
// operation name.
QList<EmployeMontantLigne> personnel::lireLignes(SqlExecuteur& c, TableLignes t, qint64 proprietaire) {
    const IdentifiantsLignes n = identifiants(t);
    const DbResultat r = c.executer(QStringLiteral("SELECT l.id, l.%2 AS type_id, l.montant FROM %1 l JOIN %4 t "
                                                   "ON t.id = l.%2 WHERE l.%3 = :p ORDER BY t.nom, l.id")
                                        .arg(QLatin1String(n.table), QLatin1String(n.colonneType),
                                             QLatin1String(n.proprietaire), QLatin1String(n.tableType)),
                                    {{QStringLiteral("p"), proprietaire}});
    QList<EmployeMontantLigne> lignes;
    for (const DbLigne& l : r.lignes) {
        const auto id = lecture::entierOpt(l, {"id"});
        const auto type = lecture::entierOpt(l, {"type_id"});
        // One unreadable id fails the whole read instead of being skipped: a shortened list, once
        // saved back by definirLignes, would lose that line.
        if (!id || !type)
            throw ErreurMetier(QStringLiteral("Une ligne de la base est illisible (identifiant invalide)."));
        lignes.append({*type, l.montant(QStringLiteral("montant"))});
    }
    return lignes;
}

// The left join keeps employees with no account, whose role then reads as an empty text. A NULL
// actif counts as active.
QList<Employe> EmployesService::getEmployes(bool actifsSeulement) const {
    return personnel::lire("EmployesService.getEmployes", [&] {
        return personnel::lignesEn<Employe>(
            db_.query(QStringLiteral("SELECT e.*, COALESCE(u.role, '') AS utilisateur_role FROM employes e "
                                     "LEFT JOIN utilisateurs u ON u.id = e.utilisateur_id") +
                      (actifsSeulement ? QStringLiteral(" WHERE COALESCE(e.actif, 1) = 1") : QString()) +
                      QStringLiteral(" ORDER BY e.nom, e.prenom, e.id")));
    });
}

// Here actif is compared without COALESCE, unlike in getEmployes: an account whose flag is NULL is
// left out.
QList<CompteLiable> EmployesService::getComptesLiables() const {
    return personnel::lire("EmployesService.getComptesLiables", [&] {
        const DbResultat r = db_.query(
            QStringLiteral("SELECT id, COALESCE(prenom, '') AS prenom, COALESCE(nom, '') AS nom, "
                           "COALESCE(role, '') AS role FROM utilisateurs WHERE role IN ('serveur', 'caissier') "
                           "AND actif = 1 ORDER BY role, nom, id"));
        QList<CompteLiable> comptes;
        for (const DbLigne& l : r.lignes) {
            const auto id = lecture::entierOpt(l, {"id"});
            if (!id) throw ErreurMetier(QStringLiteral("Une ligne de la base est illisible (identifiant invalide)."));
            // A throwaway Employe lends its nomComplet(), so an account's name is put together in
            // the same way as an employee's.
            Employe nom;
            nom.prenom = l.texte(QStringLiteral("prenom"));
            nom.nom = l.texte(QStringLiteral("nom"));
            comptes.append({*id, nom.nomComplet(), l.texte(QStringLiteral("role"))});
        }
        return comptes;
    });
}

QList<EmployeMontantLigne> EmployesService::lignes(personnel::TableLignes t, qint64 proprietaire) const {
    // Built before the try so that the catch can name the table concerned.
    const QString op =
        QStringLiteral("EmployesService._getLignes(%1)").arg(QLatin1String(personnel::identifiants(t).table));
    try {
        return personnel::lireLignes(db_.executeur(), t, proprietaire);
    } catch (const std::exception& e) {
        journal::erreur(op, e);
        throw;
    }
}

QList<EmployeMontantLigne> EmployesService::getPrimesEmploye(qint64 employeId) const {
    return lignes(personnel::TableLignes::employePrimes, employeId);
}

QList<EmployeMontantLigne> EmployesService::getIndemnitesEmploye(qint64 employeId) const {
    return lignes(personnel::TableLignes::employeIndemnites, employeId);
}

// The twelve values that the INSERT and the UPDATE share, under the same placeholder names.
// creerEmploye adds cree_par and modifierEmploye adds id, so a value added here must be named in
// both statements. A missing hire date becomes an empty SqlValeur.
SqlParams EmployesService::parametres(const EmployeSaisie& s) {
    return {{QStringLiteral("nom"), s.nom.trimmed()},
            {QStringLiteral("prenom"), s.prenom.trimmed()},
            {QStringLiteral("tel"), s.telephone.trimmed()},
            {QStringLiteral("adresse"), s.adresse.trimmed()},
            {QStringLiteral("poste"), s.poste.trimmed()},
            {QStringLiteral("notes"), s.notes.trimmed()},
            {QStringLiteral("uid"), s.utilisateurId},
            {QStringLiteral("ca"), s.evaluerCaTotal ? 1 : 0},
            {QStringLiteral("embauche"), s.dateEmbauche ? SqlValeur(personnel::jour(*s.dateEmbauche)) : SqlValeur()},
            {QStringLiteral("base"), s.salaireBase},
            {QStringLiteral("primes"), s.primes},
            {QStringLiteral("indemnites"), s.indemnites}};
}

namespace {

// The employee's pay as its columns store it, else the refusal naming the field.
void exigerMontantsEmploye(const EmployeSaisie& s) {
    // The amounts come before the texts, and the first refusal ends the check, so the user is told
    // of one problem at a time.
    if (const auto refus = personnel::refusMontants({{QStringLiteral("Salaire de base"), s.salaireBase},
                                                     {QStringLiteral("Primes"), s.primes},
                                                     {QStringLiteral("Indemnités"), s.indemnites}}))
        throw ErreurMetier(*refus);
    // Stored trimmed: the trimmed text is the one measured.
    if (const auto refus =
            personnel::refusTextes({{QStringLiteral("Nom"), s.nom.trimmed(), personnel::kLongueurNom},
                                    {QStringLiteral("Prénom"), s.prenom.trimmed(), personnel::kLongueurNom},
                                    {QStringLiteral("Téléphone"), s.telephone.trimmed(), personnel::kLongueurTelephone},
                                    {QStringLiteral("Adresse"), s.adresse.trimmed(), personnel::kLongueurAdresse},
                                    {QStringLiteral("Poste"), s.poste.trimmed(), personnel::kLongueurNom}}))
        throw ErreurMetier(*refus);
    // The names go onto the pay slips and the receipts the employee serves.
    for (const auto& [champ, texte] :
         {std::pair{QStringLiteral("Nom"), s.nom}, std::pair{QStringLiteral("Prénom"), s.prenom}})
        if (const auto refus = bornes::refusControle(champ, texte)) throw ErreurMetier(*refus);
}

}  // namespace

qint64 EmployesService::creerEmploye(const EmployeSaisie& s) const {
    const qint64 acteur = droits::exiger(session_, Droit::salariesCreer, QStringLiteral("de créer un salarié"));
    // Trimmed before the test, because parametres() would store a name of three spaces as an empty
    // text.
    if (s.nom.trimmed().isEmpty()) throw ErreurMetier(kNomObligatoire);
    // Outside the try: a refused value is for the user to correct and is not logged here as a
    // failure.
    exigerMontantsEmploye(s);
    try {
        SqlParams p = parametres(s);
        // The id returned by the right check is kept as the creator; modifierEmploye leaves this
        // column alone.
        p.insert(QStringLiteral("cree_par"), acteur);
        const DbResultat r = db_.query(
            QStringLiteral("INSERT INTO employes (nom, prenom, telephone, adresse, poste, utilisateur_id, "
                           "evaluer_ca_total, date_embauche, salaire_base, primes, indemnites, notes, cree_par) "
                           "VALUES (:nom, :prenom, :tel, :adresse, :poste, :uid, :ca, :embauche, :base, :primes, "
                           ":indemnites, :notes, :cree_par)"),
            p);
        return qint64(r.dernierId);
    } catch (const std::exception& e) {
        journal::erreur("EmployesService.creerEmploye", e);
        throw;
    }
}

void EmployesService::modifierEmploye(qint64 id, const EmployeSaisie& s) const {
    droits::exiger(session_, Droit::salariesModifier, QStringLiteral("de modifier un salarié"));
    if (s.nom.trimmed().isEmpty()) throw ErreurMetier(kNomObligatoire);
    exigerMontantsEmploye(s);
    try {
        SqlParams p = parametres(s);
        p.insert(QStringLiteral("id"), id);
        // Neither actif nor cree_par is in the list, so an edit cannot re-activate an employee or
        // change its creator. The two totals take the values in s, whatever lines the employee
        // has.
        db_.query(QStringLiteral("UPDATE employes SET nom = :nom, prenom = :prenom, telephone = :tel, "
                                 "adresse = :adresse, poste = :poste, utilisateur_id = :uid, evaluer_ca_total = :ca, "
                                 "date_embauche = :embauche, salaire_base = :base, primes = :primes, "
                                 "indemnites = :indemnites, notes = :notes WHERE id = :id"),
                  p);
    } catch (const std::exception& e) {
        journal::erreur("EmployesService.modifierEmploye", e);
        throw;
    }
}

void EmployesService::desactiverEmploye(qint64 id, bool actif) const {
    droits::exiger(session_, Droit::salariesActiver, QStringLiteral("de désactiver ou réactiver un salarié"));
    try {
        // Only the flag changes: the row and its lines stay, and getEmployes(false) still returns
        // the employee. An unknown id matches no row and raises no error.
        db_.query(QStringLiteral("UPDATE employes SET actif = :a WHERE id = :id"),
                  {{QStringLiteral("a"), actif ? 1 : 0}, {QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        journal::erreur("EmployesService.desactiverEmploye", e);
        throw;
    }
}

void EmployesService::definirLignes(personnel::TableLignes t, qint64 employeId,
                                    const QList<EmployeMontantLigne>& lignes) const {
    // Either right is enough, so a user who may create employees but not edit them can still give
    // a new one its lines.
    personnel::exigerUnDe(session_, {Droit::salariesModifier, Droit::salariesCreer}, kActionLignes);
    const personnel::IdentifiantsLignes n = personnel::identifiants(t);
    try {
        db_.transaction([&](SqlExecuteur& c) {
            // The employee first: two posts replacing the lines of one employee take turns, so the
            // total always equals the lines left.
            if (!personnel::verrouillerEmploye(c, employeId))
                throw ErreurMetier(QStringLiteral("Salarié introuvable (n° %1).").arg(employeId));
            // employe_id is fixed in the text, so t must be one of the two employee tables; those
            // of job titles are keyed by poste_id and go through definirLignesPoste.
            c.executer(QStringLiteral("DELETE FROM %1 WHERE employe_id = :e").arg(QLatin1String(n.table)),
                       {{QStringLiteral("e"), employeId}});
            // Lines of 5000, 0 and 2000 leave two rows and a total of 7000.
            Montant total;
            for (const EmployeMontantLigne& l : lignes) {
                if (l.montant <= Montant()) continue;
                personnel::insererLigne(c, t, employeId, l.typeId, l.montant);
                total += l.montant;
            }
            // Written even when no line was kept, else the old total would outlive the lines it
            // came from.
            c.executer(QStringLiteral("UPDATE employes SET %1 = :t WHERE id = :e").arg(QLatin1String(n.colonneTotal)),
                       {{QStringLiteral("t"), total}, {QStringLiteral("e"), employeId}});
        });
    } catch (const std::exception& e) {
        // Rolled back: the old lines and total stay.
        journal::erreur(QStringLiteral("EmployesService._definirLignes(%1)").arg(QLatin1String(n.table)), e);
        // Thrown again, since a caller that saw no error would report as saved a change that was
        // undone.
        throw;
    }
}

void EmployesService::definirPrimesEmploye(qint64 employeId, const QList<EmployeMontantLigne>& lignes) const {
    definirLignes(personnel::TableLignes::employePrimes, employeId, lignes);
}

void EmployesService::definirIndemnitesEmploye(qint64 employeId, const QList<EmployeMontantLigne>& lignes) const {
    definirLignes(personnel::TableLignes::employeIndemnites, employeId, lignes);
}

bool EmployesService::mettreAJourPostePourUtilisateur(qint64 utilisateurId, const QString& poste) const {
    // This check stands before the try, so a missing right is thrown to the caller, whereas a
    // database error only gives false.
    personnel::exigerUnDe(session_, {Droit::nouvelUtilisateur, Droit::modifierUtilisateur},
                          QStringLiteral("de modifier un utilisateur"));
    try {
        // The title goes in as received, without the trimming that parametres() applies.
        db_.query(QStringLiteral("UPDATE employes SET poste = :poste WHERE utilisateur_id = :uid"),
                  {{"poste", poste}, {"uid", utilisateurId}});
        return true;
    } catch (const std::exception& e) {
        journal::erreur("EmployesService.mettreAJourPostePourUtilisateur", e);
        return false;
    }
}

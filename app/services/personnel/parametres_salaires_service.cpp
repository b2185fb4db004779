/*
 * Keeps the settings behind the salaries: the types of bonus, allowance and sanction, the
 * threshold steps of a bonus type, the job titles with their lines, and one row of general
 * settings. Reads ask for no right here, while a write checks one before it touches the database,
 * then logs a database error and throws it again. Types and job titles are not deleted by this
 * code, only flagged inactive. Steps and job title lines are handled as whole lists, deleted and
 * inserted again in one transaction. lirePaliers and lireParametres take an executor so that they
 * can also run inside a caller's transaction.
 */
#include "services/personnel/parametres_salaires_service.h"

#include "models/lecture_ligne.h"
#include "platform/erreurs.h"
#include "platform/journal.h"
#include "services/commun/database_service.h"
#include "services/personnel/employes_service.h"

namespace {

// A table name cannot be bound as an SQL parameter, so it is put into the statement with arg(); it
// comes from this fixed list and not from typed text. The switch has no default, which lets
// compilers warn when a new kind has no case.
const char* tableTypes(TableTypes t) {
    switch (t) {
        case TableTypes::primes:
            return "types_primes";
        case TableTypes::indemnites:
            return "types_indemnites";
        case TableTypes::sanctions:
            return "types_sanctions";
    }
    // Reached only by a value that has no case above, which would then act on the bonus types.
    return "types_primes";
}

const QString kActionParametres = QStringLiteral("de modifier les paramètres de salaires");
// Same text as in EmployesService, whose own constant is private.
const QString kNomObligatoire = QStringLiteral("Le nom est obligatoire.");

}  // namespace

// Common gate for the writes of this class; a missing right ends the write by an exception.
// creerPoste is the exception, as it also accepts the rights to create or edit employees.
void ParametresSalairesService::exigerParametres() const {
    droits::exiger(session_, Droit::parametresSalaires, kActionParametres);
}

// SELECT * lets one query serve the three tables, whose columns differ: allowance types, for
// instance, are written without criteria. A type whose actif is NULL counts as active.
QList<TypeMontant> ParametresSalairesService::types(TableTypes t, bool actifsSeulement) const {
    const QString table = QLatin1String(tableTypes(t));
    const QString op = QStringLiteral("ParametresSalairesService._getTypes(%1)").arg(table);
    try {
        return personnel::lignesEn<TypeMontant>(
            db_.query(QStringLiteral("SELECT * FROM %1").arg(table) +
                      (actifsSeulement ? QStringLiteral(" WHERE COALESCE(actif, 1) = 1") : QString()) +
                      QStringLiteral(" ORDER BY nom, id")));
    } catch (const std::exception& e) {
        journal::erreur(op, e);
        throw;
    }
}

QList<TypeMontant> ParametresSalairesService::getTypesPrimes(bool actifsSeulement) const {
    return types(TableTypes::primes, actifsSeulement);
}
QList<TypeMontant> ParametresSalairesService::getTypesIndemnites(bool actifsSeulement) const {
    return types(TableTypes::indemnites, actifsSeulement);
}
QList<TypeMontant> ParametresSalairesService::getTypesSanctions(bool actifsSeulement) const {
    return types(TableTypes::sanctions, actifsSeulement);
}

namespace {

// The values shared by the INSERT and the UPDATE of a bonus type. The rate and unit are kept only
// in the "anciennete" mode; in another mode they are bound as empty values even when the caller
// passes them, so no stale seniority rate stays beside a mode that does not use it. The default
// amount is kept in both cases.
SqlParams parametresTypePrime(const QString& nom, const QString& criteres, const QString& modeCalcul,
                              std::optional<Montant> taux, std::optional<QString> unite, Montant montantDefaut) {
    // An exact comparison: "Anciennete" with a capital counts as another mode, and its rate and
    // unit are dropped.
    const bool anciennete = modeCalcul == QLatin1String("anciennete");
    return {{QStringLiteral("nom"), nom.trimmed()},
            {QStringLiteral("criteres"), criteres.trimmed()},
            {QStringLiteral("mode"), modeCalcul},
            {QStringLiteral("taux"), anciennete ? SqlValeur(taux) : SqlValeur()},
            {QStringLiteral("unite"), anciennete ? SqlValeur(unite) : SqlValeur()},
            {QStringLiteral("defaut"), montantDefaut}};
}

}  // namespace

void ParametresSalairesService::creerTypePrime(const QString& nom, const QString& criteres, const QString& modeCalcul,
                                               std::optional<Montant> taux, std::optional<QString> unite,
                                               Montant montantDefaut) const {
    exigerParametres();
    // A name made of spaces is refused too, since the trimmed text is what gets stored.
    if (nom.trimmed().isEmpty()) throw ErreurMetier(kNomObligatoire);
    try {
        // actif is not listed, so a new type takes the column's default; even a NULL there would
        // count as active in types().
        db_.query(QStringLiteral("INSERT INTO types_primes (nom, criteres, mode_calcul, taux_anciennete, "
                                 "unite_anciennete, montant_defaut) VALUES (:nom, :criteres, :mode, :taux, :unite, "
                                 ":defaut)"),
                  parametresTypePrime(nom, criteres, modeCalcul, taux, unite, montantDefaut));
    } catch (const std::exception& e) {
        journal::erreur("ParametresSalairesService.creerTypePrime", e);
        throw;
    }
}

void ParametresSalairesService::modifierTypePrime(qint64 id, const QString& nom, const QString& criteres,
                                                  const QString& modeCalcul, std::optional<Montant> taux,
                                                  std::optional<QString> unite, Montant montantDefaut) const {
    exigerParametres();
    if (nom.trimmed().isEmpty()) throw ErreurMetier(kNomObligatoire);
    SqlParams p = parametresTypePrime(nom, criteres, modeCalcul, taux, unite, montantDefaut);
    // Added here because the shared set has no id: the INSERT of creerTypePrime has no placeholder
    // for it.
    p.insert(QStringLiteral("id"), id);
    try {
        // Each listed column is rewritten from the arguments, so a caller must also pass the
        // current values of the fields it does not mean to change. Leaving the "anciennete" mode
        // clears the stored rate and unit.
        db_.query(QStringLiteral("UPDATE types_primes SET nom = :nom, criteres = :criteres, mode_calcul = :mode, "
                                 "taux_anciennete = :taux, unite_anciennete = :unite, montant_defaut = :defaut "
                                 "WHERE id = :id"),
                  p);
    } catch (const std::exception& e) {
        journal::erreur("ParametresSalairesService.modifierTypePrime", e);
        throw;
    }
}

void ParametresSalairesService::creerTypeIndemnite(const QString& nom, Montant montantDefaut) const {
    exigerParametres();
    if (nom.trimmed().isEmpty()) throw ErreurMetier(kNomObligatoire);
    try {
        db_.query(QStringLiteral("INSERT INTO types_indemnites (nom, montant_defaut) VALUES (:nom, :defaut)"),
                  {{QStringLiteral("nom"), nom.trimmed()}, {QStringLiteral("defaut"), montantDefaut}});
    } catch (const std::exception& e) {
        // The journal entry reads _creerType(types_indemnites) and not this method's name, which
        // matters when searching for it; modifierTypeIndemnite follows the same pattern.
        journal::erreur("ParametresSalairesService._creerType(types_indemnites)", e);
        throw;
    }
}

void ParametresSalairesService::modifierTypeIndemnite(qint64 id, const QString& nom, Montant montantDefaut) const {
    exigerParametres();
    if (nom.trimmed().isEmpty()) throw ErreurMetier(kNomObligatoire);
    try {
        // An id with no row updates nothing and raises no error.
        db_.query(QStringLiteral("UPDATE types_indemnites SET nom = :nom, montant_defaut = :defaut WHERE id = :id"),
                  {{QStringLiteral("nom"), nom.trimmed()},
                   {QStringLiteral("defaut"), montantDefaut},
                   {QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        journal::erreur("ParametresSalairesService._modifierType(types_indemnites)", e);
        throw;
    }
}

void ParametresSalairesService::creerTypeSanction(const QString& nom, const QString& criteres,
                                                  Montant montantDefaut) const {
    exigerParametres();
    if (nom.trimmed().isEmpty()) throw ErreurMetier(kNomObligatoire);
    try {
        // Sanction types have criteria like bonus types but no calculation mode, rate or unit, so
        // their values are bound here and not through parametresTypePrime.
        db_.query(QStringLiteral("INSERT INTO types_sanctions (nom, criteres, montant_defaut) "
                                 "VALUES (:nom, :criteres, :defaut)"),
                  {{QStringLiteral("nom"), nom.trimmed()},
                   {QStringLiteral("criteres"), criteres.trimmed()},
                   {QStringLiteral("defaut"), montantDefaut}});
    } catch (const std::exception& e) {
        journal::erreur("ParametresSalairesService.creerTypeSanction", e);
        throw;
    }
}

void ParametresSalairesService::modifierTypeSanction(qint64 id, const QString& nom, const QString& criteres,
                                                     Montant montantDefaut) const {
    exigerParametres();
    if (nom.trimmed().isEmpty()) throw ErreurMetier(kNomObligatoire);
    try {
        db_.query(QStringLiteral("UPDATE types_sanctions SET nom = :nom, criteres = :criteres, "
                                 "montant_defaut = :defaut WHERE id = :id"),
                  {{QStringLiteral("nom"), nom.trimmed()},
                   {QStringLiteral("criteres"), criteres.trimmed()},
                   {QStringLiteral("defaut"), montantDefaut},
                   {QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        journal::erreur("ParametresSalairesService.modifierTypeSanction", e);
        throw;
    }
}

// The row stays and the flag can be set back by the same method. lireLignes joins on the type row
// without looking at actif, so lines that already use an inactive type are still returned; only
// the lists asked for with actifsSeulement lose it.
void ParametresSalairesService::desactiverType(TableTypes table, qint64 id, bool actif) const {
    exigerParametres();
    const QString nom = QLatin1String(tableTypes(table));
    try {
        db_.query(QStringLiteral("UPDATE %1 SET actif = :a WHERE id = :id").arg(nom),
                  {{QStringLiteral("a"), actif ? 1 : 0}, {QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        journal::erreur(QStringLiteral("ParametresSalairesService._desactiverType(%1)").arg(nom), e);
        throw;
    }
}

// Steps come in rising order of threshold, and those with equal thresholds in the order of their
// ids, so the result does not depend on how the database happens to return the rows.
QList<PalierPrime> personnel::lirePaliers(SqlExecuteur& c, qint64 typePrimeId) {
    const DbResultat r = c.executer(QStringLiteral("SELECT id, type_prime_id, seuil_min, montant FROM "
                                                   "types_primes_paliers WHERE type_prime_id = :t "
                                                   "ORDER BY seuil_min, id"),
                                    {{QStringLiteral("t"), typePrimeId}});
    QList<PalierPrime> paliers;
    for (const DbLigne& l : r.lignes) {
        // Both ids are only tested and then dropped, as the result carries just the threshold and
        // the amount.
        if (!lecture::entierOpt(l, {"id"}) || !lecture::entierOpt(l, {"type_prime_id"}))
            throw ErreurMetier(QStringLiteral("Une ligne de la base est illisible (identifiant invalide)."));
        paliers.append({l.montant(QStringLiteral("seuil_min")), l.montant(QStringLiteral("montant"))});
    }
    return paliers;
}

QList<PalierPrime> ParametresSalairesService::getPaliers(qint64 typePrimeId) const {
    return personnel::lire("ParametresSalairesService.getPaliers",
                           [&] { return personnel::lirePaliers(db_.executeur(), typePrimeId); });
}

void ParametresSalairesService::definirPaliers(qint64 typePrimeId, const QList<PalierPrime>& paliers) const {
    exigerParametres();
    try {
        db_.transaction([&](SqlExecuteur& c) {
            // The delete and the inserts share one transaction, so a failed insert brings the old
            // steps back. An empty list removes all the steps of the type.
            c.executer(QStringLiteral("DELETE FROM types_primes_paliers WHERE type_prime_id = :t"),
                       {{QStringLiteral("t"), typePrimeId}});
            // The order of the list does not matter for distinct thresholds: steps given as 100000
            // then 50000 are read back with 50000 first. Unlike job title lines, a step with an
            // amount of zero is stored too.
            for (const PalierPrime& p : paliers)
                c.executer(QStringLiteral("INSERT INTO types_primes_paliers (type_prime_id, seuil_min, montant) "
                                          "VALUES (:t, :s, :m)"),
                           {{QStringLiteral("t"), typePrimeId},
                            {QStringLiteral("s"), p.seuil_min},
                            {QStringLiteral("m"), p.montant}});
        });
    } catch (const std::exception& e) {
        journal::erreur("ParametresSalairesService.definirPaliers", e);
        throw;
    }
}

QList<Poste> ParametresSalairesService::getPostes(bool actifsSeulement) const {
    return personnel::lire("ParametresSalairesService.getPostes", [&] {
        const DbResultat r = db_.query(QStringLiteral("SELECT id, nom, actif FROM postes") +
                                       (actifsSeulement ? QStringLiteral(" WHERE COALESCE(actif, 1) = 1") : QString()) +
                                       QStringLiteral(" ORDER BY nom, id"));
        QList<Poste> postes;
        for (const DbLigne& l : r.lignes) {
            const auto id = lecture::entierOpt(l, {"id"});
            if (!id) throw ErreurMetier(QStringLiteral("Une ligne de la base est illisible (identifiant invalide)."));
            // The fallback for actif is true, in keeping with the filter above, which counts NULL
            // as active.
            postes.append({*id, l.texte(QStringLiteral("nom")), l.drapeau(QStringLiteral("actif"), true)});
        }
        return postes;
    });
}

void ParametresSalairesService::creerPoste(const QString& nom) const {
    // Wider than exigerParametres(): a user who may create or edit employees can add a job title
    // without holding the right to the other salary settings.
    personnel::exigerUnDe(session_, {Droit::parametresSalaires, Droit::salariesCreer, Droit::salariesModifier},
                          QStringLiteral("de créer un poste"));
    if (nom.trimmed().isEmpty()) throw ErreurMetier(kNomObligatoire);
    try {
        db_.query(QStringLiteral("INSERT INTO postes (nom) VALUES (:nom)"), {{QStringLiteral("nom"), nom.trimmed()}});
    } catch (const std::exception& e) {
        journal::erreur("ParametresSalairesService.creerPoste", e);
        throw;
    }
}

void ParametresSalairesService::renommerPoste(qint64 id, const QString& nom) const {
    exigerParametres();
    if (nom.trimmed().isEmpty()) throw ErreurMetier(kNomObligatoire);
    try {
        // Touches only postes. An employee holds its job title as text in employes.poste, which
        // this statement does not change.
        db_.query(QStringLiteral("UPDATE postes SET nom = :nom WHERE id = :id"),
                  {{QStringLiteral("nom"), nom.trimmed()}, {QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        journal::erreur("ParametresSalairesService.renommerPoste", e);
        throw;
    }
}

void ParametresSalairesService::desactiverPoste(qint64 id, bool actif) const {
    exigerParametres();
    try {
        // Job titles have no entry in tableTypes(), hence this method beside desactiverType. The
        // lines of the job title stay, so it has them again once re-activated.
        db_.query(QStringLiteral("UPDATE postes SET actif = :a WHERE id = :id"),
                  {{QStringLiteral("a"), actif ? 1 : 0}, {QStringLiteral("id"), id}});
    } catch (const std::exception& e) {
        journal::erreur("ParametresSalairesService.desactiverPoste", e);
        throw;
    }
}

// Same reading as for an employee: identifiants(t) supplies the job title's line table and the
// column that posteId is compared with.
QList<EmployeMontantLigne> ParametresSalairesService::lignesPoste(personnel::TableLignes t, qint64 posteId) const {
    const QString op = QStringLiteral("ParametresSalairesService._getLignesPoste(%1)")
                           .arg(QLatin1String(personnel::identifiants(t).table));
    try {
        return personnel::lireLignes(db_.executeur(), t, posteId);
    } catch (const std::exception& e) {
        journal::erreur(op, e);
        throw;
    }
}

QList<EmployeMontantLigne> ParametresSalairesService::getPrimesPoste(qint64 posteId) const {
    return lignesPoste(personnel::TableLignes::postePrimes, posteId);
}
QList<EmployeMontantLigne> ParametresSalairesService::getIndemnitesPoste(qint64 posteId) const {
    return lignesPoste(personnel::TableLignes::posteIndemnites, posteId);
}

// Replaces the lines as EmployesService::definirLignes does, but keeps no total: nothing is
// written outside the line table, so code that needs the sum must add up the lines.
void ParametresSalairesService::definirLignesPoste(personnel::TableLignes t, qint64 posteId,
                                                   const QList<EmployeMontantLigne>& lignes) const {
    exigerParametres();
    const personnel::IdentifiantsLignes n = personnel::identifiants(t);
    try {
        db_.transaction([&](SqlExecuteur& c) {
            // The old lines go first, else those left out of the new list would remain. poste_id
            // is fixed in the text, so t must be postePrimes or posteIndemnites.
            c.executer(QStringLiteral("DELETE FROM %1 WHERE poste_id = :p").arg(QLatin1String(n.table)),
                       {{QStringLiteral("p"), posteId}});
            for (const EmployeMontantLigne& l : lignes) {
                // Of lines of 3000, 0 and -500 only the first is stored; a list with no positive
                // amount leaves the job title without lines.
                if (l.montant <= Montant()) continue;
                personnel::insererLigne(c, t, posteId, l.typeId, l.montant);
            }
        });
    } catch (const std::exception& e) {
        journal::erreur(QStringLiteral("ParametresSalairesService._definirLignesPoste(%1)").arg(QLatin1String(n.table)),
                        e);
        throw;
    }
}

void ParametresSalairesService::definirPrimesPoste(qint64 posteId, const QList<EmployeMontantLigne>& lignes) const {
    definirLignesPoste(personnel::TableLignes::postePrimes, posteId, lignes);
}
void ParametresSalairesService::definirIndemnitesPoste(qint64 posteId, const QList<EmployeMontantLigne>& lignes) const {
    definirLignesPoste(personnel::TableLignes::posteIndemnites, posteId, lignes);
}

namespace personnel {
// The settings row through any executor (the advance ceiling reads it inside its transaction).
ParametresSalaire lireParametres(SqlExecuteur& c) {
    // Picks the row with the lowest id, the same one that sauvegarderParametres updates. The two
    // must keep the same choice, or saved values would not be read back.
    const DbResultat r =
        c.executer(QStringLiteral("SELECT plafond_avance_pct, jour_paie_defaut, jour_paie_actif "
                                  "FROM parametres_salaires ORDER BY id LIMIT 1"));
    ParametresSalaire p;
    // With no row yet, the result holds the defaults of ParametresSalaire, and the read inserts
    // nothing.
    if (r.vide()) return p;
    const DbLigne& l = r.lignes.first();
    // A row whose ceiling is NULL gives 50.
    p.plafond_avance_pct = lecture::montantOpt(l, {"plafond_avance_pct"}).value_or(Montant::unites(50));
    // A NULL day leaves the field as ParametresSalaire initialises it.
    if (const auto j = lecture::entierOpt(l, {"jour_paie_defaut"})) p.jour_paie_defaut = int(*j);
    p.jour_paie_actif = l.drapeau(QStringLiteral("jour_paie_actif"), false);
    return p;
}
}  // namespace personnel

ParametresSalaire ParametresSalairesService::getParametres() const {
    return personnel::lire("ParametresSalairesService.getParametres",
                           [&] { return personnel::lireParametres(db_.executeur()); });
}

// Updates the settings row, or creates it on the first save. The ceiling is checked against its
// column before the transaction starts: seven digits with two decimals leave five before the
// point, so 99999.99 is the largest value that fits.
void ParametresSalairesService::sauvegarderParametres(bool jourPaieActif, std::optional<int> jourPaieDefaut,
                                                      Montant plafondPct) const {
    exigerParametres();
    // parametres_salaires.plafond_avance_pct: DECIMAL(7,2)
    if (const auto refus = bornes::refusNombre(QStringLiteral("Plafond d'avance"), plafondPct.enDouble(), 7, 2))
        throw ErreurMetier(*refus);
    try {
        db_.transaction([&](SqlExecuteur& c) {
            SqlParams p{{QStringLiteral("pct"), plafondPct},
                        {QStringLiteral("jour"), jourPaieDefaut},
                        {QStringLiteral("actif"), jourPaieActif ? 1 : 0}};
            // FOR UPDATE locks the row found until the transaction ends, so two saves of an
            // existing row take turns.
            const DbResultat r =
                c.executer(QStringLiteral("SELECT id FROM parametres_salaires ORDER BY id LIMIT 1 FOR UPDATE"));
            // The table may still be empty, a case lireParametres also allows for.
            if (r.vide()) {
                c.executer(QStringLiteral("INSERT INTO parametres_salaires (plafond_avance_pct, jour_paie_defaut, "
                                          "jour_paie_actif) VALUES (:pct, :jour, :actif)"),
                           p);
                // Leaves only the lambda: the transaction then ends normally and the inserted row
                // is kept.
                return;
            }
            // Added only now, because the INSERT above has no :id placeholder.
            p.insert(QStringLiteral("id"), lecture::entier(r.lignes.first(), {"id"}));
            c.executer(QStringLiteral("UPDATE parametres_salaires SET plafond_avance_pct = :pct, "
                                      "jour_paie_defaut = :jour, jour_paie_actif = :actif WHERE id = :id"),
                       p);
        });
    } catch (const std::exception& e) {
        journal::erreur("ParametresSalairesService.sauvegarderParametres", e);
        throw;
    }
}

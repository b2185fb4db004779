/*
 * Lists, records and deletes expenses, and decides who may do so from the session and not from the
 * screen. Reading goes straight to the database. Recording and deleting first check the user, the
 * right tied to the expense's type and the other conditions, then write through caisse::ecrire,
 * the register's gate. Database failures are logged and passed on, so the caller still has to
 * handle them.
 */
#include "services/depenses/depenses_service.h"

#include "core/utils/bornes_saisie.h"
#include "platform/dates_stockage.h"
#include "models/lecture_ligne.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"

namespace depenses {

// Built on the first call and then shared, so callers get a reference that stays valid.
// getDepenses compares categories by exact text: rewording a label here would no longer match rows
// stored under the old wording.
const QList<GroupeDepense>& groupes() {
    static const QList<GroupeDepense> g{
        {QStringLiteral("Approvisionnement divers"),
         {QStringLiteral("Achat de glace"), QStringLiteral("Achat de bois de chauffe / gaz"),
          QStringLiteral("Achat d'ingrédients frais (viande, poisson, légumes, condiments)"),
          QStringLiteral("Achat d'appoint hors fournisseur habituel")}},
        {QStringLiteral("Personnel"),
         {QStringLiteral("Salaire"), QStringLiteral("Prime / gratification ponctuelle"),
          QStringLiteral("Repas du personnel")}},
        {QStringLiteral("Fonctionnement du local"),
         {QStringLiteral("Facture d'électricité"), QStringLiteral("Facture d'eau"),
          QStringLiteral("Achat d'eau (barrique)"), QStringLiteral("Loyer du maquis"),
          QStringLiteral("Loyer logement personnel"), QStringLiteral("Internet"), QStringLiteral("Téléphone"),
          QStringLiteral("Produits d'entretien"), QStringLiteral("Prestation de nettoyage"),
          QStringLiteral("Sécurité / gardiennage")}},
        {QStringLiteral("Entretien / réparation"),
         {QStringLiteral("Réparation groupe électrogène"), QStringLiteral("Réparation frigo / congélateur"),
          QStringLiteral("Réparation sono"), QStringLiteral("Réparation éclairage"),
          QStringLiteral("Entretien mobilier (tables, chaises, bâches)")}},
        {QStringLiteral("Transport / logistique"),
         {QStringLiteral("Carburant — Transport boissons"), QStringLiteral("Carburant — Transport personnel"),
          QStringLiteral("Carburant — Véhicule gérant"), QStringLiteral("Transport de marchandises"),
          QStringLiteral("Location de moyen de transport ponctuel")}},
        {QStringLiteral("Administratif / légal"),
         {QStringLiteral("Taxes municipales / patente"), QStringLiteral("Licence de débit de boisson"),
          QStringLiteral("Frais bancaires / mobile money")}},
        {QStringLiteral("Marketing / animation"),
         {QStringLiteral("Musique / artiste live, DJ"), QStringLiteral("Décoration événementielle"),
          QStringLiteral("Publicité (flyers, réseaux sociaux)")}},
        {QStringLiteral("Divers"),
         {QStringLiteral("Petite caisse / imprévus"), QStringLiteral("Dons / cotisations sociales locales"),
          QStringLiteral("Fournitures de bureau (tickets, registres)")}},
    };
    return g;
}

// Settles ownership only; the right tied to the type is checked apart, in supprimerDepense. User 4
// may delete a row created by 4 or one without a creator, but not one created by 7, unless the
// role is a shop administrator's. The support account gets no exception and follows the ordinary
// rule.
bool peutSupprimer(const SessionUtilisateur& session, std::optional<qint64> creePar) {
    const auto moi = session.userId();
    if (!moi) return false;
    if (roles::administrateurBoutique(session.role())) return true;
    return !creePar || *creePar == *moi;
}

}  // namespace depenses

namespace {

// Used for the stored date and for both ends of the period, so that they are compared in the same
// form.
QString dateTexteDepense(const QDate& d) { return datesstockage::jour(d); }

// An expense without a type (imported) is a register expense, in the list, its filter and its deletion.
const QString kTypeLu = QStringLiteral("COALESCE(type, 'caisse')");

}  // namespace

// Keeps references to all three, which must therefore outlive the service.
DepensesService::DepensesService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge)
    : db_(db), session_(session), horloge_(horloge) {}

QList<Depense> DepensesService::getDepenses(const std::optional<QString>& categorie, const QDate& du,
                                            const QString& recherche, const QDate& au, const QString& typeFiltre) {
    try {
        // BETWEEN includes both ends: the same day as du and au gives that whole day.
        QString sql = QStringLiteral(
                          "SELECT id, date, description, categorie, beneficiaire, %1 AS type, montant, mode_reglement, "
                          "piece_ref, cree_par, agent_nom_cache, caisse_id, caisse_texte, created_at FROM depenses "
                          "WHERE date BETWEEN :du AND :au")
                          .arg(kTypeLu);
        SqlParams p{{QStringLiteral("du"), dateTexteDepense(du)}, {QStringLiteral("au"), dateTexteDepense(au)}};
        // kTous adds no condition. Other values are compared with the COALESCE expression and not
        // with the bare column, so filtering on "caisse" also finds the rows without a type.
        if (typeFiltre != depenses::kTous) {
            sql += QStringLiteral(" AND %1 = :type").arg(kTypeLu);
            p.insert(QStringLiteral("type"), typeFiltre);
        }
        // An absent category and an empty one both mean no filter.
        if (categorie && !categorie->isEmpty()) {
            sql += QStringLiteral(" AND categorie = :cat");
            p.insert(QStringLiteral("cat"), *categorie);
        }
        const QString motif = recherche.trimmed();
        // A search of blanks alone filters nothing; " glace " becomes "%glace%" and matches
        // anywhere in the description.
        if (!motif.isEmpty()) {
            sql += QStringLiteral(" AND description LIKE :motif");
            p.insert(QStringLiteral("motif"), QLatin1Char('%') + motif + QLatin1Char('%'));
        }
        // The id settles ties between expenses of the same day and recording time, which keeps the
        // order the same from one reading to the next.
        sql += QStringLiteral(" ORDER BY date DESC, created_at DESC, id DESC");
        const DbResultat r = db_.query(sql, p);
        // Taken once, so that all rows of the list are read against the same instant.
        const QDateTime maintenant = horloge_.maintenant();
        QList<Depense> liste;
        liste.reserve(r.lignes.size());
        for (const DbLigne& l : r.lignes) liste.push_back(Depense::depuisLigne(l, maintenant));
        return liste;
    } catch (const std::exception& e) {
        journal::erreur("DepensesService.getDepenses", e);
        throw;
    }
}

// Gives the sentence to show, or nothing when the amount is accepted; saveDepense turns that
// sentence into an ErreurMetier.
std::optional<QString> DepensesService::refusMontant(const Montant& montant) {
    return bornes::refusMontant(QStringLiteral("Montant"), montant, kPrecisionMontant);
}

// The conditions are checked before the write, so a refusal leaves the table untouched. They also
// stand outside the try below: what is logged there as an error comes from the write itself, not
// from these refusals.
void DepensesService::saveDepense(const QDate& date, const QString& description, const QString& categorie,
                                  const QString& beneficiaire, const QString& type, const Montant& montant,
                                  const QString& mode, const QString& reference) {
    const auto userId = session_.userId();
    if (!userId) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    const std::optional<qint64> caisseId = session_.caisseId();
    // A register expense needs both the right and a register. An accounting expense needs only its
    // right, so caisseId may be absent further down.
    if (type == depenses::kCaisse) {
        droits::exiger(session_, Droit::depensesCaisse, QStringLiteral("d'enregistrer une dépense caisse"));
        if (!caisseId)
            throw DroitRefuseException(
                QStringLiteral("Vous devez être rattaché à une caisse pour ajouter une dépense caisse."));
    } else if (type == depenses::kComptable) {
        droits::exiger(session_, Droit::depensesComptables, QStringLiteral("d'enregistrer une dépense comptable"));
    } else {
        // Refusing other types matters for the rights too: a type that matched neither branch
        // would otherwise be stored without a right being checked.
        throw ErreurMetier(QStringLiteral("Type de dépense inconnu : %1").arg(type));
    }
    if (mode != u"especes" && mode != u"mobile" && mode != u"carte")
        throw ErreurMetier(QStringLiteral("Mode de règlement inconnu : %1").arg(mode));
    // Zero is refused along with negative amounts.
    if (montant <= Montant()) throw ErreurMetier(QStringLiteral("Le montant doit être supérieur à 0."));
    if (const auto refus = refusMontant(montant)) throw ErreurMetier(*refus);
    if (!date.isValid()) throw ErreurMetier(QStringLiteral("La date de la dépense est invalide."));

    // Behind the register's gate for both types: an accounting expense names the register too.
    try {
        // The INSERT goes through c, the executor handed over by the gate, and not through db_, so
        // that it belongs to the guarded write. The creator and register come from the session,
        // not from the arguments, and an empty agent or register name is passed through nulSiVide.
        caisse::ecrire(db_, caisseId, [&](SqlExecuteur& c) {
            c.executer(
                QStringLiteral("INSERT INTO depenses (date, description, categorie, beneficiaire, type, montant, "
                               "mode_reglement, piece_ref, cree_par, agent_nom_cache, caisse_id, caisse_texte) "
                               "VALUES (:date, :desc, :cat, :benef, :type, :montant, :mode, :ref, :cp, :anom, "
                               ":caisse, :ctxt)"),
                {{QStringLiteral("date"), dateTexteDepense(date)},
                 {QStringLiteral("desc"), description},
                 {QStringLiteral("cat"), categorie},
                 {QStringLiteral("benef"), beneficiaire},
                 {QStringLiteral("type"), type},
                 {QStringLiteral("montant"), montant},
                 {QStringLiteral("mode"), mode},
                 {QStringLiteral("ref"), reference},
                 {QStringLiteral("cp"), *userId},
                 {QStringLiteral("anom"), nulSiVide(session_.userNomComplet())},
                 {QStringLiteral("caisse"), caisseId},
                 {QStringLiteral("ctxt"), nulSiVide(caisseId ? session_.caisseNom() : QString())}});
        });
    } catch (const std::exception& e) {
        journal::erreur("DepensesService.saveDepense", e);
        throw;
    }
}

// Reads the row first, because its type, creator, register and recording time decide what is
// checked. The type's right and the ownership rule must both be met: having created an expense is
// not enough once the right to its type is gone.
void DepensesService::supprimerDepense(qint64 id) {
    if (!session_.userId()) throw DroitRefuseException(QStringLiteral("Aucun utilisateur connecté."));
    const DbResultat r = db_.query(
        QStringLiteral("SELECT cree_par, %1 AS type, caisse_id, created_at FROM depenses WHERE id = :id").arg(kTypeLu),
        {{QStringLiteral("id"), id}});
    // An expense that no longer exists counts as deleted, so a second request ends quietly.
    if (r.vide()) return;
    // The right of the expense's own type, as for recording it.
    if (r.lignes.first().texte(QStringLiteral("type")) == depenses::kCaisse)
        droits::exiger(session_, Droit::depensesCaisse, QStringLiteral("de supprimer une dépense caisse"));
    else
        droits::exiger(session_, Droit::depensesComptables, QStringLiteral("de supprimer une dépense comptable"));
    // Read as optional text so that a missing creator stays apart from a number; peutSupprimer
    // treats the two differently.
    const std::optional<QString> texte = r.lignes.first().valeur(QStringLiteral("cree_par"));
    std::optional<qint64> creePar;
    if (texte) creePar = texte->toLongLong();
    if (!depenses::peutSupprimer(session_, creePar))
        throw DroitRefuseException(QStringLiteral("Vous ne pouvez supprimer que les dépenses que vous avez saisies."));
    // A register expense is deleted behind its register's gate: never while that register is being
    // closed, never once a closing counted it (by its recording time, as the session reads it).
    const bool enCaisse = r.lignes.first().texte(QStringLiteral("type")) == depenses::kCaisse;
    // An accounting expense goes to the gate without a register, even when its row names one.
    const std::optional<qint64> caisseId =
        enCaisse ? lecture::entierOpt(r.lignes.first(), {"caisse_id"}) : std::nullopt;
    // An expense dated the 3rd but entered on the 5th is judged by the 5th.
    const QDateTime enregistree = r.lignes.first().dateHeure(QStringLiteral("created_at"));
    try {
        // The closing check runs inside the gate, next to the DELETE, and not with the earlier
        // checks: a closing finished in between is then still seen. The DELETE compares creators
        // with <=>, MySQL's equality that accepts NULL, since a plain = would match no row without
        // a creator. If the creator has changed since the reading, no row matches and nothing is
        // deleted.
        caisse::ecrire(db_, caisseId, [&](SqlExecuteur& c) {
            if (CaisseLecture::operationCouverte(c, caisseId, enregistree))
                throw ErreurMetier(
                    QStringLiteral("Cette dépense a déjà été prise en compte par un arrêt de caisse, "
                                   "elle ne peut plus être supprimée."));
            // The creator read above is part of the guard: the row deleted is the row judged.
            c.executer(QStringLiteral("DELETE FROM depenses WHERE id = :id AND cree_par <=> :cp"),
                       {{QStringLiteral("id"), id}, {QStringLiteral("cp"), creePar}});
        });
    } catch (const std::exception& e) {
        journal::erreur("DepensesService.supprimerDepense", e);
        throw;
    }
}

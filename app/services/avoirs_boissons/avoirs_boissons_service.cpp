/*
 * Records drinks that customers leave in the shop's reserve, then their withdrawal, exchange or
 * write-off, and reads them back for lists and tickets. A consignation row heads its lines; a line
 * keeps its total and its consumed quantity, and what is left is worked out from the two when
 * needed. Creating, withdrawing and exchanging change rows and stock together in one write, and
 * the last two lock the consignation before its lines. The helpers ahead of the class write only
 * through the executor they receive, so their work stands or falls with the caller's.
 */
#include "services/avoirs_boissons/avoirs_boissons_service.h"

#include "models/avoir.h"
#include "models/lecture_ligne.h"
#include "models/mouvements_stock.h"
#include "platform/dates_stockage.h"
#include "platform/journal.h"
#include "services/caisse/ecriture_caisse.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/ecriture_mouvement.h"

#include <QSet>

namespace {

using consignations::kTolerance;

// Every consignation row with its creator's and its write-off author's names.
const QString kLectureConsignations = QStringLiteral(
    "SELECT c.id, c.client_nom, c.notes, c.created_at, c.date_expiration, c.declasse_at, c.declasse_motif, "
    "COALESCE(c.agent_nom_cache, u.nom, '') AS agent_nom, "
    "COALESCE(c.declasse_agent_nom_cache, u2.nom, '') AS declasse_agent_nom "
    "FROM avoirs_boissons_consignations c LEFT JOIN utilisateurs u ON u.id = c.cree_par "
    "LEFT JOIN utilisateurs u2 ON u2.id = c.declasse_par WHERE ");

// The comparison is exact, including case: a mode added to the dialogs must be added here too, or
// exchanges paid with it are refused.
bool modeConsignationConnu(const QString& m) { return m == u"especes" || m == u"mobile" || m == u"carte"; }

// Order is kept and duplicates are not merged: a line given twice is handled twice, and the second
// pass sees what the first one consumed. Callers take an empty result as nothing to do.
QuantitesParLigne quantitesPositives(const QuantitesParLigne& q) {
    QuantitesParLigne r;
    for (const auto& e : q)
        if (e.second > Quantite()) r.append(e);
    return r;
}

// What is left of a line, and the part of `demande` that may still be taken from it.
Quantite partDisponible(const DbLigne& l, Quantite demande) {
    // With 10 consigned and 7 consumed, 3 are left: a request for 5 yields 3, a request for 2
    // yields 2.
    const Quantite total = l.quantite(QStringLiteral("quantite"));
    Quantite reste = total - l.quantite(QStringLiteral("quantite_consommee"));
    // The two bounds absorb inconsistent rows: 12 consumed out of 10 leaves 0 rather than -2, and
    // a negative consumed quantity cannot leave more than was consigned.
    if (reste < Quantite()) reste = Quantite();
    if (reste > total) reste = total;
    return demande > reste ? reste : demande;
}

// The caller must hold the line's lock and pass a quantity already limited by partDisponible.
// LEAST is a second bound: the consumed quantity cannot pass the consigned one.
void consommerLigne(SqlExecuteur& c, qint64 ligne, Quantite q) {
    c.executer(QStringLiteral("UPDATE avoirs_boissons SET quantite_consommee = LEAST(quantite, quantite_consommee + "
                              ":q) WHERE id = :id"),
               {{QStringLiteral("q"), q}, {QStringLiteral("id"), ligne}});
}

// The number is derived from the id alone, so a credit note just inserted, or known only by its
// id, gets its ticket number without being read.
QString numeroAvoirDe(qint64 id) {
    Avoir a;
    a.id = id;
    return a.numeroTicket();
}

// Who records an exchange, as its rows name them.
struct AuteurEchangeBoisson {
    qint64 userId = 0;
    QString agent;
    std::optional<qint64> caisseId;
    QString caisseNom;
};

// `avoirBoisson` names the consigned line for a drink given up and is empty for a product taken.
// The stored amount is price times quantity, 1500 for 3 at 500, the same product the callers add
// to their totals.
void ecrireLigneEchangeBoisson(SqlExecuteur& c, qint64 echangeId, const char* sens, std::optional<qint64> avoirBoisson,
                               qint64 produit, Quantite q, Montant pu) {
    c.executer(QStringLiteral("INSERT INTO avoirs_boissons_echange_lignes (echange_id, sens, "
                              "avoir_boisson_id, boisson_id, quantite, prix_unitaire, montant) VALUES "
                              "(:e, :sens, :ab, :b, :q, :pu, :m)"),
               {{QStringLiteral("e"), echangeId},
                {QStringLiteral("sens"), QString::fromLatin1(sens)},
                {QStringLiteral("ab"), avoirBoisson},
                {QStringLiteral("b"), produit},
                {QStringLiteral("q"), q},
                {QStringLiteral("pu"), pu},
                {QStringLiteral("m"), pu * q}});
}

// The drinks given up, each line of the consignation locked and consumed; they go back into the shop.
void reprendreDonnesEchange(SqlExecuteur& c, ResultatEchangeBoisson& r, qint64 consignationId,
                            const QuantitesParLigne& donnes, const AuteurEchangeBoisson& auteur) {
    for (const auto& [ligne, demande] : donnes) {
        // Only a line of this consignation: the id alone could name another customer's drinks.
        const DbResultat lu = c.executer(
            QStringLiteral("SELECT boisson_id, quantite, quantite_consommee, prix_unitaire FROM avoirs_boissons "
                           "WHERE id = :id AND consignation_id = :c FOR UPDATE"),
            {{QStringLiteral("id"), ligne}, {QStringLiteral("c"), consignationId}});
        // A line that is unknown or belongs to another consignation is passed over without an
        // error. It adds nothing to the value given, so the settlement is later checked against
        // the smaller total.
        if (lu.vide()) continue;
        const DbLigne& l = lu.lignes.first();
        // partDisponible limits the request to what is left, so a result below the request means a
        // shortfall. A withdrawal hands over what remains in that case; an exchange is refused,
        // since its prices were agreed on the full quantity.
        const Quantite q = partDisponible(l, demande);
        // Less than the dialog read: its difference and its settlement are no longer this exchange's.
        if (q < demande)
            throw EchangeARelireException(
                QStringLiteral("La consignation a changé depuis son affichage (une partie a déjà été "
                               "retirée) : l'échange n'est pas enregistré. Vérifiez-la et recommencez."));
        // The drinks are valued at the price stored on their line when they were consigned, not at
        // a current tariff.
        const Montant pu = l.montant(QStringLiteral("prix_unitaire"));
        // An id that does not read as a number becomes 0, and the stock moves below are then
        // skipped while the line is still consumed and valued.
        const qint64 produit = l.texte(QStringLiteral("boisson_id")).toLongLong();
        consommerLigne(c, ligne, q);
        // The type sets this row apart from a withdrawal's, which leaves the column to its
        // default. No groupe_id is given either, so the withdrawal tickets, which select by group,
        // do not list it; lireTicketDeconsignation still counts it among the later consumptions.
        c.executer(QStringLiteral("INSERT INTO avoirs_boissons_consommations (avoir_boisson_id, quantite, "
                                  "type, cree_par, agent_texte) VALUES (:l, :q, :type, :cp, :agent)"),
                   {{QStringLiteral("l"), ligne},
                    {QStringLiteral("q"), q},
                    {QStringLiteral("type"), QString::fromLatin1(consignations::kEchange)},
                    {QStringLiteral("cp"), auteur.userId},
                    {QStringLiteral("agent"), auteur.agent}});
        ecrireLigneEchangeBoisson(c, r.id, echanges::kDonne, ligne, produit, q, pu);
        if (produit > 0) {
            // The consigned drinks go back from the reserve into the shop.
            changerStock(c, produit, ColonneStock::reserve, -q, GardeStock::sansControle);
            changerStock(c, produit, ColonneStock::boutique, q, GardeStock::sansControle);
        }
        r.valeurDonnee += pu * q;
    }
}

// The products taken, out of the shop's stock with their journal rows.
void sortirRecusEchange(SqlExecuteur& c, ResultatEchangeBoisson& r, const QList<LigneConsignation>& recus,
                        const AuteurEchangeBoisson& auteur) {
    // The reference is built from the exchange's id, so the header row must be inserted before
    // this runs. It ties the stock movements to their exchange.
    const QString reference = mouvements::referenceEchangeBoisson(r.id);
    for (const LigneConsignation& l : recus) {
        // A product taken does not come from a consigned line, hence the empty line id.
        ecrireLigneEchangeBoisson(c, r.id, echanges::kRecu, std::nullopt, l.boissonId, l.quantite, l.prixUnitaire);
        changerStock(c, l.boissonId, ColonneStock::boutique, -l.quantite, GardeStock::sansControle);
        ecrireMouvement(c, mouvementSimple(l.boissonId, QString::fromLatin1(mouvements::kSortie), l.quantite,
                                           QString::fromUtf8(mouvements::kMotifAvoirBoissonEchange), reference,
                                           auteur.userId, auteur.agent));
        r.valeurRecue += l.prixUnitaire * l.quantite;
    }
}

void exigerReglementEchange(const ResultatEchangeBoisson& r, const ReglementEchange& reglement, bool enAvoir) {
    // The settlement must be the difference recorded here, in its direction: a refund the dialog
    // prepared must never be stored as money received, nor a complement of another amount.
    Montant regle;
    // Only parts above zero are added up, the same filter that ecrireReglementEchange applies when
    // storing: the sum checked here is the sum of the rows written there.
    for (const auto& part : reglement)
        if (part.second > Montant()) regle += part.second;
    // Taking 3000 against 2000 given makes 1000 due; taking 1000 against 2500 makes a refund of
    // 1500 due, compared as a positive amount. For an even exchange or a credit note, the
    // settlement is compared with itself and passes whatever it holds, because none of it is then
    // stored.
    const Montant du = r.difference > Montant()               ? r.difference
                       : r.difference < Montant() && !enAvoir ? -r.difference
                                                              : regle;
    // An exact comparison is enough because amounts are whole hundredths, so summing the parts
    // leaves no rounding residue.
    if (regle != du)
        throw EchangeARelireException(
            QStringLiteral("Le règlement (%1 FCFA) ne correspond pas à la différence de l'échange (%2 FCFA) : "
                           "l'échange n'est pas enregistré. Vérifiez la consignation et recommencez.")
                .arg(regle.texte(), r.difference.texte()));
}

// The difference settled: money received, money refunded, or a credit note for the customer.
void ecrireReglementEchange(SqlExecuteur& c, ResultatEchangeBoisson& r, const ReglementEchange& reglement, bool enAvoir,
                            const QString& client, const AuteurEchangeBoisson& auteur) {
    // Amounts are hundredths: "above 0.001" is "above 0".
    auto partage = [&](const QString& table) {
        // A table name cannot be a bound parameter, so it is put into the text; it must stay one
        // of the literals passed below. Parts of zero are skipped and leave no row.
        for (const auto& [mode, montant] : reglement)
            if (montant > Montant())
                c.executer(
                    QStringLiteral("INSERT INTO %1 (echange_id, mode_paiement, montant) "
                                   "VALUES (:e, :mode, :m)")
                        .arg(table),
                    {{QStringLiteral("e"), r.id}, {QStringLiteral("mode"), mode}, {QStringLiteral("m"), montant}});
    };
    // The sign of the difference chooses the destination, and getEchangePourReimpression picks its
    // table by the same rule, so both must change together. An even exchange matches no branch and
    // writes nothing. enAvoir counts only when the difference is in the customer's favour.
    if (r.difference > Montant()) {
        partage(QStringLiteral("avoirs_boissons_echange_reglements"));
    } else if (r.difference < Montant() && !enAvoir) {
        partage(QStringLiteral("avoirs_boissons_echange_remboursements"));
    } else if (r.difference < Montant()) {
        // The difference is negative here, so its sign is turned: -1500 becomes a credit note of
        // 1500.
        const DbResultat a = c.executer(
            QStringLiteral("INSERT INTO avoirs (client_nom, montant, motif, notes, cree_par, agent_nom_cache, "
                           "caisse_id, caisse_texte) VALUES (:nom, :m, :motif, '', :cp, :anom, :caisse, :ctxt)"),
            {{QStringLiteral("nom"), client.isEmpty() ? QStringLiteral("Ordinaire") : client},
             {QStringLiteral("m"), -r.difference},
             {QStringLiteral("motif"), QString::fromUtf8(consignations::kMotifAvoir)},
             {QStringLiteral("cp"), auteur.userId},
             {QStringLiteral("anom"), nulSiVide(auteur.agent)},
             {QStringLiteral("caisse"), auteur.caisseId},
             {QStringLiteral("ctxt"), nulSiVide(auteur.caisseNom)}});
        // Kept in the result because the final UPDATE in echangerLignes stores it on the exchange,
        // which is how a reprint finds the credit note.
        r.avoirId = qint64(a.dernierId);
        r.avoirNumero = numeroAvoirDe(*r.avoirId);
    }
}

}  // namespace

AvoirsBoissonsService::AvoirsBoissonsService(DatabaseService& db, const SessionUtilisateur& session,
                                             const Horloge& horloge)
    : db_(db), session_(session), horloge_(horloge) {}

// ---------------------------------------------------------------- writes

std::optional<AvoirBoissonConsignation> AvoirsBoissonsService::creerConsignation(const QString& clientNom,
                                                                                 const QList<LigneConsignation>& lignes,
                                                                                 const QString& notes) {
    // An empty list, or a single quantity that is not positive, refuses the whole consignation
    // before the user's right is looked at. Withdrawals and exchanges differ: they drop such
    // quantities and go on with the rest.
    if (lignes.isEmpty()) return std::nullopt;
    for (const LigneConsignation& l : lignes)
        if (l.quantite <= Quantite()) return std::nullopt;
    const qint64 userId =
        droits::exiger(session_, Droit::avoirsBoissons, QStringLiteral("d'enregistrer une consignation"));
    const QString nom = clientNom.trimmed().isEmpty() ? QStringLiteral("Ordinaire") : clientNom.trimmed();
    // Worked out before the transaction opens, so a failure to read the shop's settings stops the
    // creation while nothing has been written.
    const std::optional<QDate> expiration = _calculerDateExpiration();
    // Declared outside the transaction because the fallback at the end of the method needs the id
    // and the lines once the write is done.
    qint64 id = 0;
    QList<AvoirBoisson> ecrites;
    try {
        db_.transaction([&](SqlExecuteur& c) {
            const DbResultat r = c.executer(
                QStringLiteral("INSERT INTO avoirs_boissons_consignations (client_nom, notes, cree_par, "
                               "agent_nom_cache, caisse_id, caisse_texte, date_expiration) VALUES (:nom, :notes, "
                               ":cp, :anom, :caisse, :ctxt, :dexp)"),
                {{QStringLiteral("nom"), nom},
                 {QStringLiteral("notes"), notes},
                 {QStringLiteral("cp"), userId},
                 {QStringLiteral("anom"), nulSiVide(session_.userNomComplet())},
                 {QStringLiteral("caisse"), session_.caisseId()},
                 {QStringLiteral("ctxt"), nulSiVide(session_.caisseNom())},
                 {QStringLiteral("dexp"),
                  expiration ? SqlValeur(expiration->toString(datesstockage::kJour)) : SqlValeur()}});
            id = qint64(r.dernierId);
            // Starting from an empty list ties it to this run of the body: were the body run
            // again, the lines of the earlier attempt would not stay in it.
            ecrites.clear();
            for (const LigneConsignation& l : lignes) {
                const DbResultat li = c.executer(
                    QStringLiteral("INSERT INTO avoirs_boissons (consignation_id, boisson_id, quantite, prix_unitaire) "
                                   "VALUES (:c, :b, :q, :pu)"),
                    {{QStringLiteral("c"), id},
                     {QStringLiteral("b"), l.boissonId},
                     {QStringLiteral("q"), l.quantite},
                     {QStringLiteral("pu"), l.prixUnitaire}});
                // Only the reserve rises here. A withdrawal lowers it by what is handed over, and
                // an exchange moves the drinks given up from the reserve to the shop.
                changerStock(c, l.boissonId, ColonneStock::reserve, l.quantite, GardeStock::sansControle);
                AvoirBoisson a;
                a.id = qint64(li.dernierId);
                a.consignationId = id;
                a.boissonId = l.boissonId;
                a.quantite = l.quantite;
                a.prixUnitaire = l.prixUnitaire;
                ecrites.append(a);
            }
        });
    } catch (const std::exception& e) {
        journal::erreur("AvoirsBoissonsService.creerConsignation", e);
        throw;
    }
    // The normal result is the stored row read again, with the names that the joins bring. The
    // object built below serves only when that read finds no row.
    if (auto lue = getConsignationById(id)) return lue;
    // Stored: reporting it as not created would have the cashier consign (and set aside) it twice.
    AvoirBoissonConsignation c;
    c.id = id;
    c.clientNom = nom;
    c.notes = notes;
    // Taken from this post's clock, since the creation time in the database could not be read
    // back.
    c.createdAt = horloge_.maintenant();
    c.agentNom = session_.userNomComplet();
    // The column receives a day without a time, so the expiry is rebuilt at midnight of that day.
    if (expiration) c.dateExpiration = QDateTime(*expiration, QTime(0, 0));
    // These lines hold ids, quantities and prices but no drink names, which only the read through
    // tarifs supplies.
    c.lignes = ecrites;
    return c;
}

std::optional<qint64> AvoirsBoissonsService::deconsignerLignes(const QuantitesParLigne& quantitesBrutes) {
    // The return value is the group number that the ticket methods take. None means nothing was
    // handed over: no positive quantity, or no line that could still give one.
    const QuantitesParLigne quantites = quantitesPositives(quantitesBrutes);
    if (quantites.isEmpty()) return std::nullopt;
    const qint64 userId =
        droits::exiger(session_, Droit::avoirsBoissons, QStringLiteral("d'enregistrer une déconsignation"));
    try {
        return db_.transaction([&](SqlExecuteur& c) -> std::optional<qint64> {
            // The consignations' rows first, then their lines, as an exchange takes them: a withdrawal and
            // an exchange of the same line wait for each other instead of deadlocking. (A line never
            // changes consignation: it is read without a lock.)
            QList<qint64> ids;
            for (const auto& e : quantites) ids.append(e.first);
            SqlParams pl;
            // The fixed order matters when a withdrawal spans several consignations: two posts
            // locking the same ones take them in the same sequence, so neither holds a row the
            // other needs while waiting for its next.
            const DbResultat tetes =
                c.executer(QStringLiteral("SELECT DISTINCT consignation_id FROM avoirs_boissons WHERE id IN (%1) "
                                          "ORDER BY consignation_id")
                               .arg(listeParametres(QStringLiteral("l"), ids, pl)),
                           pl);
            QSet<qint64> ouvertes;
            for (const DbLigne& t : tetes.lignes) {
                const qint64 id = t.entier(QStringLiteral("consignation_id"));
                // A consignation already written off returns no row and stays out of the set, so
                // its lines are skipped below. For the others the lock lasts until the transaction
                // ends, so a write-off started meanwhile has to wait.
                if (!c.executer(QStringLiteral("SELECT id FROM avoirs_boissons_consignations WHERE id = :id "
                                               "AND declasse_at IS NULL FOR UPDATE"),
                                {{QStringLiteral("id"), id}})
                         .vide())
                    ouvertes.insert(id);
            }
            QList<qint64> rangs;
            for (const auto& [ligne, demande] : quantites) {
                // Locked: another post handing over the same line waits and then reads what this one took.
                const DbResultat r =
                    c.executer(QStringLiteral("SELECT boisson_id, quantite, quantite_consommee, consignation_id FROM "
                                              "avoirs_boissons WHERE id = :id FOR UPDATE"),
                               {{QStringLiteral("id"), ligne}});
                // An unknown line, or one whose consignation is not open, is skipped without
                // failing the others: the caller may get a group covering only part of the
                // request.
                if (r.vide() || !ouvertes.contains(r.lignes.first().entier(QStringLiteral("consignation_id"))))
                    continue;
                const DbLigne& l = r.lignes.first();
                // With 5 requested and 3 left, 3 are handed over and recorded. The ticket
                // therefore has to be built from the stored rows, not from the quantities
                // requested.
                const Quantite q = partDisponible(l, demande);
                // Nothing left, perhaps because another post was first: no empty consumption row
                // is written and the stock stays as it is.
                if (q <= Quantite()) continue;
                consommerLigne(c, ligne, q);
                const DbResultat ins = c.executer(
                    QStringLiteral("INSERT INTO avoirs_boissons_consommations (avoir_boisson_id, quantite, cree_par, "
                                   "agent_texte) VALUES (:l, :q, :cp, :agent)"),
                    {{QStringLiteral("l"), ligne},
                     {QStringLiteral("q"), q},
                     {QStringLiteral("cp"), userId},
                     {QStringLiteral("agent"), session_.userNomComplet()}});
                rangs.append(qint64(ins.dernierId));
                const qint64 produit = l.texte(QStringLiteral("boisson_id")).toLongLong();
                // The reserve alone goes down: the drinks leave with the customer and do not pass
                // through the shop's stock, unlike those given up in an exchange.
                if (produit > 0) changerStock(c, produit, ColonneStock::reserve, -q, GardeStock::sansControle);
            }
            // No line gave anything, so there is no group to number and no ticket to print.
            if (rangs.isEmpty()) return std::nullopt;
            // The group takes the id of its first row, known only after the insertion, hence this
            // second step: rows 41, 42 and 43 all receive group 41. Without it the ticket methods,
            // which select by groupe_id, would find nothing.
            SqlParams p{{QStringLiteral("g"), rangs.first()}};
            c.executer(QStringLiteral("UPDATE avoirs_boissons_consommations SET groupe_id = :g WHERE id IN (") +
                           listeParametres(QStringLiteral("r"), rangs, p) + u')',
                       p);
            return rangs.first();
        });
    } catch (const std::exception& e) {
        journal::erreur("AvoirsBoissonsService.deconsignerLignes", e);
        throw;
    }
}

std::optional<ResultatEchangeBoisson> AvoirsBoissonsService::echangerLignes(qint64 consignationId,
                                                                            const QList<LigneConsignation>& recusBruts,
                                                                            const QuantitesParLigne& donnesBruts,
                                                                            const ReglementEchange& reglement,
                                                                            bool enAvoir) {
    // Quantities that are zero or negative are dropped on both sides. One side may be empty, which
    // makes a plain return or a plain purchase; with both empty there is no exchange.
    const QuantitesParLigne donnes = quantitesPositives(donnesBruts);
    QList<LigneConsignation> recus;
    for (const LigneConsignation& l : recusBruts)
        if (l.quantite > Quantite()) recus.append(l);
    if (donnes.isEmpty() && recus.isEmpty()) return std::nullopt;
    const qint64 userId = droits::exiger(session_, Droit::avoirsBoissons, QStringLiteral("d'enregistrer un échange"));
    // Each mode is checked, even beside an amount of zero, before any row is written.
    for (const auto& [mode, montant] : reglement)
        if (!modeConsignationConnu(mode)) throw ErreurMetier(QStringLiteral("Mode de paiement inconnu : %1").arg(mode));
    // A negative price would reverse its line: 2 products at -500 would lower the value taken by
    // 1000 and could turn a payment into a refund. A price of zero is accepted.
    for (const LigneConsignation& l : recus)
        if (l.prixUnitaire < Montant())
            throw ErreurMetier(QStringLiteral("Un prix unitaire ne peut pas être négatif."));
    const std::optional<qint64> caisseId = session_.caisseId();
    const QString agent = session_.userNomComplet();
    const AuteurEchangeBoisson auteur{userId, agent, caisseId, session_.caisseNom()};

    try {
        return caisse::ecrire(db_, caisseId, [&](SqlExecuteur& c) -> std::optional<ResultatEchangeBoisson> {
            // Then the consignation, locked: a write-off on another post waits for this exchange, or this
            // one sees it.
            const DbResultat cons =
                c.executer(QStringLiteral("SELECT client_nom, declasse_at FROM "
                                          "avoirs_boissons_consignations WHERE id = :id FOR UPDATE"),
                           {{QStringLiteral("id"), consignationId}});
            // Unknown or already written off: the method returns none before its first insertion,
            // so no exchange header is left behind.
            if (cons.vide() || !cons.lignes.first().estNull(QStringLiteral("declasse_at"))) return std::nullopt;
            const QString client = cons.lignes.first().texte(QStringLiteral("client_nom")).trimmed();
            // The header goes first, without its totals, because the lines, the stock movements'
            // reference and the settlement rows all need its id. The UPDATE at the end fills in
            // the values.
            const DbResultat entete = c.executer(
                QStringLiteral("INSERT INTO avoirs_boissons_echanges (consignation_id, cree_par, agent_nom_cache, "
                               "caisse_id, caisse_texte) VALUES (:c, :cp, :anom, :caisse, :ctxt)"),
                {{QStringLiteral("c"), consignationId},
                 {QStringLiteral("cp"), userId},
                 {QStringLiteral("anom"), nulSiVide(agent)},
                 {QStringLiteral("caisse"), caisseId},
                 {QStringLiteral("ctxt"), nulSiVide(session_.caisseNom())}});
            ResultatEchangeBoisson r;
            r.id = qint64(entete.dernierId);
            // Both sides must run before the difference is taken, as each adds its lines to the
            // totals in r. Those totals come from the rows really consumed and written, not from
            // figures sent by the dialog.
            reprendreDonnesEchange(c, r, consignationId, donnes, auteur);
            sortirRecusEchange(c, r, recus, auteur);
            // Positive means the customer pays. Taking 2 at 1500 against 3 given up at 800 makes
            // 3000 - 2400, so 600 to receive.
            r.difference = r.valeurRecue - r.valeurDonnee;
            // The check has to precede the settlement's rows. It comes after the lines because the
            // difference is unknown before them, and its exception abandons the whole write.
            exigerReglementEchange(r, reglement, enAvoir);
            ecrireReglementEchange(c, r, reglement, enAvoir, client, auteur);
            c.executer(QStringLiteral("UPDATE avoirs_boissons_echanges SET valeur_donnee = :vd, valeur_recue = :vr, "
                                      "difference = :d, avoir_id = :a WHERE id = :id"),
                       {{QStringLiteral("vd"), r.valeurDonnee},
                        {QStringLiteral("vr"), r.valeurRecue},
                        {QStringLiteral("d"), r.difference},
                        {QStringLiteral("a"), r.avoirId},
                        {QStringLiteral("id"), r.id}});
            return r;
        });
    } catch (const std::exception& e) {
        // Logged, then rethrown unchanged: the caller can still tell an EchangeARelireException,
        // which asks for the consignation to be read again, from another failure.
        journal::erreur("AvoirsBoissonsService.echangerLignes", e);
        throw;
    }
}

bool AvoirsBoissonsService::declasserConsignation(qint64 id, const QString& motif) {
    const QString m = motif.trimmed();
    // A write-off needs a reason: blank text gives false, as does a consignation already written
    // off or unknown.
    if (m.isEmpty()) return false;
    const qint64 userId =
        droits::exiger(session_, Droit::avoirsBoissons, QStringLiteral("de déclasser une consignation"));
    // Holding the right to the drinks module is not enough here: the session must also be an
    // administrator's.
    if (!session_.estAdmin())
        throw DroitRefuseException(QStringLiteral("Seul un administrateur peut déclasser une consignation."));
    try {
        // The condition on declasse_at makes the write-off happen once: a second attempt changes
        // no row and keeps the first author, date and reason. As an UPDATE of the consignation's
        // row, it waits for a withdrawal or an exchange that holds the lock. The lines and the
        // stock are not touched.
        const DbResultat r = db_.query(
            QStringLiteral("UPDATE avoirs_boissons_consignations SET declasse_at = NOW(), declasse_par = :dp, "
                           "declasse_agent_nom_cache = :danom, declasse_motif = :motif "
                           "WHERE id = :id AND declasse_at IS NULL"),
            {{QStringLiteral("dp"), userId},
             {QStringLiteral("danom"), nulSiVide(session_.userNomComplet())},
             {QStringLiteral("motif"), m},
             {QStringLiteral("id"), id}});
        return r.lignesAffectees > 0;
    } catch (const std::exception& e) {
        journal::erreur("AvoirsBoissonsService.declasserConsignation", e);
        throw;
    }
}

// ---------------------------------------------------------------- expiry

QDate AvoirsBoissonsService::ajouterMois(const QDate& date, int n) {
    // Negative counts go to Qt because the arithmetic below needs t to be zero or more: C++
    // division truncates towards zero, so January minus one month would give t = -1, year
    // unchanged and month 0.
    if (n < 0) return date.addMonths(n);
    // Months are counted from zero so that the division carries into the year. For 30 November
    // 2025 plus 3, t is 10 + 3 = 13: one year more and month 13 % 12 + 1 = 2, so February 2026.
    const int t = date.month() - 1 + n;
    const int annee = date.year() + t / 12;
    const int mois = t % 12 + 1;
    const QDate premier(annee, mois, 1);
    // The day is held to the length of the target month: 31 January 2025 plus one month gives 28
    // February. Without this the date would be invalid.
    return QDate(annee, mois, qMin(date.day(), premier.daysInMonth()));
}

std::optional<QDate> AvoirsBoissonsService::_calculerDateExpiration() {
    try {
        // The validity comes from the shop with the lowest id and applies to each new
        // consignation, whichever till records it.
        const DbResultat r = db_.query(QStringLiteral(
            "SELECT avoir_boisson_validite_valeur, avoir_boisson_validite_unite FROM boutiques ORDER BY id LIMIT 1"));
        if (r.vide()) return std::nullopt;
        bool ok = false;
        const int n = r.lignes.first().texte(QStringLiteral("avoir_boisson_validite_valeur")).trimmed().toInt(&ok);
        // Text that is not a number, zero and negative values all mean that consignations do not
        // expire. A failed query is different: it throws, so an outage does not pass for a missing
        // limit.
        if (!ok || n < 1) return std::nullopt;
        // Only "mois" is treated apart; whatever else the column holds is counted in days.
        const QString unite =
            r.lignes.first().texte(QStringLiteral("avoir_boisson_validite_unite"), QStringLiteral("jours"));
        const QDate aujourdhui = horloge_.maintenant().date();
        if (unite == u"mois") return ajouterMois(aujourdhui, n);
        // Calendar days: a day of 23 or 25 hours at a clock change still counts as one.
        return aujourdhui.addDays(n);
    } catch (const std::exception& e) {
        journal::erreur("AvoirsBoissonsService._calculerDateExpiration", e);
        throw;
    }
}

// ---------------------------------------------------------------- reads

QList<AvoirBoisson> AvoirsBoissonsService::_lignesDe(const QList<qint64>& ids) {
    // An empty list would make "IN ()", which is not valid SQL.
    if (ids.isEmpty()) return {};
    SqlParams p;
    // The outer join keeps a line whose product is no longer in tarifs; its name then comes back
    // empty instead of the line vanishing from the consignation.
    const DbResultat r =
        db_.query(QStringLiteral("SELECT ab.id, ab.consignation_id, ab.boisson_id, ab.quantite, ab.prix_unitaire, "
                                 "ab.quantite_consommee, COALESCE(t.nom, '') AS boisson_nom FROM avoirs_boissons ab "
                                 "LEFT JOIN tarifs t ON t.id = ab.boisson_id WHERE ab.consignation_id IN (") +
                      listeParametres(QStringLiteral("c"), ids, p) + QStringLiteral(") ORDER BY ab.id"),
                  p);
    QList<AvoirBoisson> lignes;
    lignes.reserve(r.lignes.size());
    for (const DbLigne& l : r.lignes) lignes.append(AvoirBoisson::fromJson(l));
    return lignes;
}

QList<AvoirBoissonConsignation> AvoirsBoissonsService::_avecLignes(QList<AvoirBoissonConsignation> liste) {
    QList<qint64> ids;
    for (const auto& c : liste) ids.append(c.id);
    // One query brings the lines of the whole list, and the loop below hands them out by
    // consignation, which spares a query per row. Lines keep their id order, and a consignation
    // without lines gets an empty list.
    const QList<AvoirBoisson> lignes = _lignesDe(ids);
    for (auto& c : liste) {
        QList<AvoirBoisson> siennes;
        for (const AvoirBoisson& l : lignes)
            if (l.consignationId == c.id) siennes.append(l);
        c = c.copyWith(siennes);
    }
    return liste;
}

std::optional<AvoirBoissonConsignation> AvoirsBoissonsService::getConsignationById(qint64 id) {
    try {
        const DbResultat r =
            db_.query(kLectureConsignations + QStringLiteral("c.id = :id"), {{QStringLiteral("id"), id}});
        if (r.vide()) return std::nullopt;
        // The list passed holds exactly one consignation and _avecLignes returns as many as it
        // receives, so first() has an element.
        return _avecLignes({AvoirBoissonConsignation::fromJson(r.lignes.first())}).first();
    } catch (const std::exception& e) {
        journal::erreur("AvoirsBoissonsService.getConsignationById", e);
        throw;
    }
}

QList<AvoirBoissonConsignation> AvoirsBoissonsService::_consignations(const QString& clientRecherche,
                                                                      std::optional<QDate> debut, const QDate& fin,
                                                                      bool soldees) {
    try {
        // The end day is included: for 31 March the bound is 1 April, excluded, so a consignation
        // made at 23:59 on the 31st is still found. Comparing with the 31st itself would stop at
        // its midnight.
        SqlParams p{{QStringLiteral("fin"), fin.addDays(1).toString(datesstockage::kJour)}};
        // A consignation is active while at least one line has more than 0.001 left, and settled
        // when none has: 10 consigned and 9.9995 consumed counts as finished. One with no lines at
        // all counts as settled. Written-off consignations appear in neither list.
        QString condition = QStringLiteral(
                                "%1 EXISTS (SELECT 1 FROM avoirs_boissons ab WHERE ab.consignation_id = c.id "
                                "AND ab.quantite - ab.quantite_consommee > 0.001) AND c.declasse_at IS NULL "
                                "AND c.created_at < :fin")
                                .arg(soldees ? QStringLiteral("NOT") : QString());
        // The start day is included from its midnight; without a start the search goes back to the
        // first consignation.
        if (debut) {
            condition += QStringLiteral(" AND c.created_at >= :debut");
            p.insert(QStringLiteral("debut"), debut->toString(datesstockage::kJour));
        }
        const QString texte = clientRecherche.trimmed();
        if (!texte.isEmpty()) {
            // The digits of the search, put together, are also tried as a consignation's id: "n°
            // 42" looks for that text in the names and for id 42. Digits of other scripts are left
            // out by the limit of 128.
            QString chiffres;
            for (const QChar ch : texte)
                if (ch.isDigit() && ch.unicode() < 128) chiffres.append(ch);
            // ok turns false when the digits exceed a 64-bit number, such as a string of 25
            // digits; the search then goes by name alone.
            bool ok = false;
            const qint64 numero = chiffres.toLongLong(&ok);
            // The parenthesis, closed after the optional id test, keeps the OR inside the search.
            // Without it an id match would bypass the date, write-off and remaining-quantity
            // conditions.
            condition += QStringLiteral(" AND (c.client_nom LIKE CONCAT('%', :texte, '%')");
            p.insert(QStringLiteral("texte"), texte);
            if (!chiffres.isEmpty() && ok) {
                condition += QStringLiteral(" OR c.id = :numero");
                p.insert(QStringLiteral("numero"), numero);
            }
            condition += u')';
        }
        const DbResultat r =
            db_.query(kLectureConsignations + condition + QStringLiteral(" ORDER BY c.created_at DESC, c.id DESC"), p);
        QList<AvoirBoissonConsignation> liste;
        for (const DbLigne& l : r.lignes) liste.append(AvoirBoissonConsignation::fromJson(l));
        return _avecLignes(liste);
    } catch (const std::exception& e) {
        journal::erreur("AvoirsBoissonsService._consignations", e);
        throw;
    }
}

// The parameters are not in the same order as in getConsignationsSoldees, which takes the search
// text first and the end day last.
QList<AvoirBoissonConsignation> AvoirsBoissonsService::getConsignationsActives(const QDate& fin,
                                                                               std::optional<QDate> debut,
                                                                               const QString& clientRecherche) {
    return _consignations(clientRecherche, debut, fin, false);
}

QList<AvoirBoissonConsignation> AvoirsBoissonsService::getConsignationsSoldees(const QString& clientRecherche,
                                                                               std::optional<QDate> debut,
                                                                               const QDate& fin) {
    return _consignations(clientRecherche, debut, fin, true);
}

QList<AvoirBoissonConsignation> AvoirsBoissonsService::getConsignationsDeclassees() {
    try {
        // No date or search filter applies here, and quantities still left on the lines do not
        // matter: being written off is the only criterion.
        const DbResultat r = db_.query(
            kLectureConsignations + QStringLiteral("c.declasse_at IS NOT NULL ORDER BY c.declasse_at DESC, c.id DESC"));
        QList<AvoirBoissonConsignation> liste;
        for (const DbLigne& l : r.lignes) liste.append(AvoirBoissonConsignation::fromJson(l));
        return _avecLignes(liste);
    } catch (const std::exception& e) {
        journal::erreur("AvoirsBoissonsService.getConsignationsDeclassees", e);
        throw;
    }
}

std::optional<DeconsignationReimpression> AvoirsBoissonsService::getDeconsignationPourReimpression(qint64 groupe) {
    try {
        // One row per line handed over in the group. The consumed quantity is the line's present
        // one, so what this ticket shows as left includes withdrawals and exchanges made since;
        // lireTicketDeconsignation gives the state at the time instead.
        const DbResultat r = db_.query(
            QStringLiteral("SELECT co.quantite, co.created_at, co.agent_texte, ab.prix_unitaire, "
                           "ab.quantite AS total, ab.quantite_consommee, COALESCE(t.nom, '') AS boisson_nom, "
                           "c.id AS consignation_id, c.client_nom FROM avoirs_boissons_consommations co "
                           "JOIN avoirs_boissons ab ON ab.id = co.avoir_boisson_id "
                           "JOIN avoirs_boissons_consignations c ON c.id = ab.consignation_id "
                           "LEFT JOIN tarifs t ON t.id = ab.boisson_id WHERE co.groupe_id = :g ORDER BY co.id"),
            {{QStringLiteral("g"), groupe}});
        if (r.vide()) return std::nullopt;
        // Number, customer and agent come from the group's first row, the order by co.id making it
        // the same row at each reprint.
        const DbLigne& premier = r.lignes.first();
        DeconsignationReimpression d;
        d.numero = consignations::numero(premier.texte(QStringLiteral("consignation_id")).toLongLong());
        d.clientNom = premier.texte(QStringLiteral("client_nom"));
        d.agentNom = premier.texte(QStringLiteral("agent_texte"));
        const QDateTime date = premier.dateHeure(QStringLiteral("created_at"));
        // An unreadable date does not block the reprint: the ticket then carries the current time.
        d.date = date.isValid() ? date : horloge_.maintenant();
        for (const DbLigne& l : r.lignes) {
            // A temporary line, filled with just the two quantities that quantiteRestante() needs,
            // so the rest is computed by the model's own rule.
            AvoirBoisson ligne;
            ligne.quantite = l.quantite(QStringLiteral("total"));
            ligne.quantiteConsommee = l.quantite(QStringLiteral("quantite_consommee"));
            d.lignes.append({l.texte(QStringLiteral("boisson_nom")), l.montant(QStringLiteral("prix_unitaire")),
                             l.quantite(QStringLiteral("quantite")), ligne.quantiteRestante()});
        }
        return d;
    } catch (const std::exception& e) {
        journal::erreur("AvoirsBoissonsService.getDeconsignationPourReimpression", e);
        throw;
    }
}

std::optional<DeconsignationReimpression> AvoirsBoissonsService::lireTicketDeconsignation(qint64 groupe) {
    try {
        const SqlParams g{{QStringLiteral("g"), groupe}};
        // The head query also fetches the highest row id of the group. Later consumptions are
        // recognised by a greater id rather than by date, so two made within the same second are
        // still told apart.
        const DbResultat tete = db_.query(
            QStringLiteral("SELECT c.id AS consignation_id, c.client_nom, co.agent_texte, co.created_at, "
                           "(SELECT MAX(x.id) FROM avoirs_boissons_consommations x WHERE x.groupe_id = :g) AS dernier "
                           "FROM avoirs_boissons_consommations co "
                           "JOIN avoirs_boissons ab ON ab.id = co.avoir_boisson_id "
                           "JOIN avoirs_boissons_consignations c ON c.id = ab.consignation_id "
                           "WHERE co.groupe_id = :g ORDER BY co.id LIMIT 1"),
            g);
        if (tete.vide()) return std::nullopt;
        const DbLigne& t = tete.lignes.first();
        DeconsignationReimpression d;
        const qint64 consignation = t.texte(QStringLiteral("consignation_id")).toLongLong();
        d.numero = consignations::numero(consignation);
        d.clientNom = t.texte(QStringLiteral("client_nom"));
        d.agentNom = t.texte(QStringLiteral("agent_texte"));
        const QDateTime date = t.dateHeure(QStringLiteral("created_at"));
        d.date = date.isValid() ? date : horloge_.maintenant();
        // What is left right after this withdrawal: the rest now, plus what later rows took since.
        const DbResultat r =
            db_.query(QStringLiteral("SELECT ab.prix_unitaire, ab.quantite AS total, ab.quantite_consommee, "
                                     "COALESCE(t.nom, '') AS boisson_nom, "
                                     "COALESCE((SELECT SUM(co.quantite) FROM avoirs_boissons_consommations co "
                                     "WHERE co.avoir_boisson_id = ab.id AND co.groupe_id = :g), 0) AS remis, "
                                     "COALESCE((SELECT SUM(co.quantite) FROM avoirs_boissons_consommations co "
                                     "WHERE co.avoir_boisson_id = ab.id AND co.id > :dernier), 0) AS depuis "
                                     "FROM avoirs_boissons ab LEFT JOIN tarifs t ON t.id = ab.boisson_id "
                                     "WHERE ab.consignation_id = :c ORDER BY ab.id"),
                      {{QStringLiteral("g"), groupe},
                       {QStringLiteral("dernier"), t.texte(QStringLiteral("dernier")).toLongLong()},
                       {QStringLiteral("c"), consignation}});
        // All the consignation's lines are listed, even those this withdrawal did not touch, which
        // show 0 handed over. The customer thus sees the full remainder.
        for (const DbLigne& l : r.lignes) {
            AvoirBoisson ligne;
            ligne.quantite = l.quantite(QStringLiteral("total"));
            // With 10 consigned, 3 handed over by this ticket and 2 later, 5 are consumed now;
            // taking off the 2 later ones gives 3, so the ticket shows 7 left, as it did on the
            // day.
            ligne.quantiteConsommee =
                l.quantite(QStringLiteral("quantite_consommee")) - l.quantite(QStringLiteral("depuis"));
            d.lignes.append({l.texte(QStringLiteral("boisson_nom")), l.montant(QStringLiteral("prix_unitaire")),
                             l.quantite(QStringLiteral("remis")), ligne.quantiteRestante()});
        }
        return d;
    } catch (const std::exception& e) {
        journal::erreur("AvoirsBoissonsService.lireTicketDeconsignation", e);
        throw;
    }
}

std::optional<EchangeBoissonReimpression> AvoirsBoissonsService::getEchangePourReimpression(qint64 id) {
    try {
        // The agent's name is the one stored with the exchange, so a later change to the user's
        // name does not alter the reprint.
        const DbResultat e = db_.query(
            QStringLiteral("SELECT e.id, e.consignation_id, e.difference, e.created_at, e.agent_nom_cache, e.avoir_id, "
                           "c.client_nom FROM avoirs_boissons_echanges e JOIN avoirs_boissons_consignations c "
                           "ON c.id = e.consignation_id WHERE e.id = :id"),
            {{QStringLiteral("id"), id}});
        if (e.vide()) return std::nullopt;
        const DbLigne& l = e.lignes.first();
        EchangeBoissonReimpression t;
        t.numeroConsignation = consignations::numero(l.texte(QStringLiteral("consignation_id")).toLongLong());
        t.clientNom = l.texte(QStringLiteral("client_nom"));
        t.agentNom = l.texte(QStringLiteral("agent_nom_cache"));
        const QDateTime date = l.dateHeure(QStringLiteral("created_at"));
        t.date = date.isValid() ? date : horloge_.maintenant();
        t.difference = l.montant(QStringLiteral("difference"));
        // A credit note's id means that the difference was settled without money, which also
        // decides below whether payment rows are looked for.
        const std::optional<qint64> avoir = lecture::entierOpt(l.valeur(QStringLiteral("avoir_id")));
        if (avoir) t.avoirNumero = numeroAvoirDe(*avoir);
        const DbResultat lignes =
            db_.query(QStringLiteral("SELECT l.sens, l.quantite, l.prix_unitaire, COALESCE(t.nom, '') AS nom "
                                     "FROM avoirs_boissons_echange_lignes l LEFT JOIN tarifs t ON t.id = l.boisson_id "
                                     "WHERE l.echange_id = :id ORDER BY l.id"),
                      {{QStringLiteral("id"), id}});
        // Lines go to the given or the taken side by their stored direction; any value other than
        // kDonne is shown as taken.
        for (const DbLigne& x : lignes.lignes) {
            const LigneEchange le{x.texte(QStringLiteral("nom")), x.montant(QStringLiteral("prix_unitaire")),
                                  x.quantite(QStringLiteral("quantite"))};
            (x.texte(QStringLiteral("sens")) == QLatin1String(echanges::kDonne) ? t.lignesDonnees : t.lignesRecues)
                .append(le);
        }
        // Payment rows exist only when money changed hands, so an even exchange or one settled by
        // a credit note needs no query. The sign chooses between money received and money
        // refunded, as it did when the exchange was recorded.
        if (!avoir && !t.difference.estNul()) {
            const QString table = t.difference > Montant() ? QStringLiteral("avoirs_boissons_echange_reglements")
                                                           : QStringLiteral("avoirs_boissons_echange_remboursements");
            // Parts paid by the same mode are merged: 500 and 300 in cash print as one line of
            // 800. Ordering by the smallest id keeps the modes in the order they were entered.
            const DbResultat split = db_.query(
                QStringLiteral("SELECT COALESCE(mode_paiement, '') AS mode, COALESCE(SUM(montant), 0) AS total, "
                               "MIN(id) AS premier FROM %1 WHERE echange_id = :id GROUP BY mode_paiement "
                               "ORDER BY premier")
                    .arg(table),
                {{QStringLiteral("id"), id}});
            for (const DbLigne& x : split.lignes)
                t.reglement.append({x.texte(QStringLiteral("mode")), x.montant(QStringLiteral("total"))});
        }
        return t;
    } catch (const std::exception& e) {
        journal::erreur("AvoirsBoissonsService.getEchangePourReimpression", e);
        throw;
    }
}

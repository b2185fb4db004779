/*
 * Builds an Avoir from a database row, then derives from its fields the ticket number to show and
 * the expiry test. An unreadable id stops the reading with an exception, while an invalid expiry
 * or declasse_at date becomes an absent one.
 */
#include "models/avoir.h"

#include "platform/erreurs.h"

namespace {

std::optional<QDateTime> dateAvoir(const DbLigne& l, const QString& colonne) {
    const QDateTime d = l.dateHeure(colonne);
    return d.isValid() ? std::optional(d) : std::nullopt;
}

}  // namespace

Avoir Avoir::fromJson(const DbLigne& l) {
    Avoir a;
    bool ok = false;
    a.id = l.texte(QStringLiteral("id")).trimmed().toLongLong(&ok);
    if (!ok) throw ErreurMetier(QStringLiteral("Identifiant d'avoir illisible"));
    a.clientNom = l.texte(QStringLiteral("client_nom"));
    a.montant = l.montant(QStringLiteral("montant"));
    a.montantRegle = l.montant(QStringLiteral("montant_regle"));
    a.motif = l.texte(QStringLiteral("motif"));
    a.createdAt = l.dateHeure(QStringLiteral("created_at"));
    a.agentNom = l.texte(QStringLiteral("agent_nom"));
    a.agentLogin = l.texte(QStringLiteral("agent_login"));
    a.numeroTicketStocke = l.valeur(QStringLiteral("numero_ticket"));
    a.dateExpiration = dateAvoir(l, QStringLiteral("date_expiration"));
    a.declasseAt = dateAvoir(l, QStringLiteral("declasse_at"));
    a.declasseAgentNom = l.texte(QStringLiteral("declasse_agent_nom"));
    a.declasseMotif = l.texte(QStringLiteral("declasse_motif"));
    return a;
}

QString Avoir::numeroTicket() const {
    if (numeroTicketStocke && !numeroTicketStocke->isEmpty()) return *numeroTicketStocke;
    // Id 42 gives AV-000042; an id of more than six digits is kept whole.
    return QStringLiteral("AV-") + QString::number(id).rightJustified(6, u'0');
}

bool Avoir::estExpire(const QDateTime& maintenant) const {
    if (!dateExpiration) return false;
    // Days are compared, not times: an expiry on the 10th at 08:00 still holds all that day, and
    // the result turns true on the 11th.
    return maintenant.date() > dateExpiration->date();
}

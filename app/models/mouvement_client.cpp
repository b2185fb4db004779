/*
 * Turns result rows into the values of a client statement. Columns are read through the lecture
 * helpers, so a bad value falls back to a default, except the id of a balance row, which throws.
 * The movement builders share one sign rule: creance is positive when the client owes more and
 * negative when the debt goes down.
 */
#include "models/mouvement_client.h"

#include "models/lecture_ligne.h"

namespace {

// A default of 0 would pass for a real key, so a missing, NULL or non-integer id stops the read.
qint64 idRequis(const DbLigne& l) {
    const auto id = lecture::entierOpt(l, {"id"});
    if (!id) throw ErreurMetier(QStringLiteral("identifiant illisible"));
    return *id;
}

// Invalid when the row has no readable date: shown as missing, never as now.
QDateTime dateCreation(const DbLigne& l) { return lecture::dateHeure(l, {"created_at"}).value_or(QDateTime()); }

}  // namespace

ClientSolde ClientSolde::fromJson(const DbLigne& l) {
    ClientSolde c;
    c.id = idRequis(l);
    c.nom = lecture::texte(l, {"nom"});
    c.telephone = lecture::texte(l, {"telephone"});
    c.solde = lecture::montant(l, {"solde"});
    return c;
}

QString MouvementClient::libelleMode(const std::optional<QString>& mode) {
    if (!mode) return {};
    if (*mode == u"cash" || *mode == u"especes") return QStringLiteral("Especes");
    if (*mode == u"mobile") return QStringLiteral("Mobile");
    if (*mode == u"carte") return QStringLiteral("Carte");
    if (*mode == u"credit") return QStringLiteral("Credit");
    // Matching is exact, so an unlisted mode, or "Cash" with a capital, is shown as stored.
    return *mode;
}

MouvementClient MouvementClient::depuisFolio(const DbLigne& l) {
    MouvementClient m;
    m.createdAt = dateCreation(l);
    m.type = QStringLiteral("vente");
    m.description = QStringLiteral("Facture %1  |  %2")
                        .arg(lecture::texte(l, {"id"}), libelleMode(lecture::premiere(l, {"mode_paiement"})));
    m.debit = lecture::montant(l, {"montant"});
    // 5000 with 3000 paid leaves 2000 owed; with 6000 paid the rest is -1000 and becomes 0.
    const Montant reste = m.debit - lecture::montant(l, {"paye"});
    m.creance = reste.estNegatif() ? Montant() : reste;
    return m;
}

MouvementClient MouvementClient::depuisVersement(const DbLigne& l) {
    MouvementClient m;
    m.createdAt = dateCreation(l);
    m.type = QStringLiteral("versement");
    m.description = QStringLiteral("Versement");
    m.creance = -lecture::montant(l, {"montant"});
    return m;
}

MouvementClient MouvementClient::depuisRetour(const DbLigne& l) {
    MouvementClient m;
    m.createdAt = dateCreation(l);
    m.type = QStringLiteral("retour");
    m.description = QStringLiteral("Retour produit");
    m.creance = -lecture::montant(l, {"montant"});
    return m;
}

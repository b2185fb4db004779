/*
 * Builds the two pending-sale records from database rows, one column at a time. Each builder
 * starts from a default-constructed record and overwrites its fields, and both fall back on the
 * same client name, so a sale without a named client reads alike in either list.
 */
#include "models/vente_attente.h"

#include "models/lecture_ligne.h"

namespace {

const QString kClientDePassage = QStringLiteral("Client de passage");

}  // namespace

CommandeServeur CommandeServeur::fromJson(const DbLigne& l) {
    CommandeServeur c;
    c.id = lecture::entier(l, {"id"});
    c.createdAt = l.dateHeure(QStringLiteral("created_at"));
    c.clientNom = lecture::texte(l, {"client_nom"}, kClientDePassage);
    c.montantTotal = lecture::montant(l, {"montant_total"});
    c.nbLignes = lecture::entier(l, {"nb_lignes"});
    c.creeParNom = lecture::texte(l, {"cree_par_nom"});
    c.serveurLogin = lecture::texte(l, {"serveur_login"});
    // The optional stays empty both for a null column and for a date that does not parse, so a set
    // value is always a valid time and callers need not test it again.
    if (!l.estNull(QStringLiteral("commande_imprimee_auto_at"))) {
        const QDateTime d = l.dateHeure(QStringLiteral("commande_imprimee_auto_at"));
        if (d.isValid()) c.commandeImprimeeAutoAt = d;
    }
    return c;
}

VenteAEncaisser VenteAEncaisser::fromJson(const DbLigne& l) {
    VenteAEncaisser v;
    v.id = lecture::entier(l, {"id"});
    v.createdAt = l.dateHeure(QStringLiteral("created_at"));
    v.clientNom = lecture::texte(l, {"client_nom"}, kClientDePassage);
    v.montantTotal = lecture::montant(l, {"montant_total"});
    v.verrouilleePar = lecture::entierOpt(l, {"verrouillee_par"});
    v.verrouilleeParNom = lecture::premiere(l, {"verrouillee_par_nom"});
    v.vendeurNom = lecture::premiere(l, {"vendeur_nom"});
    v.serveurNom = lecture::premiere(l, {"serveur_nom"});
    return v;
}

/*
 * Adds one INSERT for a change credit note to the caller's block; nothing reaches the database
 * until that block is run. The note is tied to the payment folio twice, by its folio_id and by the
 * number that ends its motif.
 */
#include "services/commun/ecriture_avoir.h"

#include "platform/dates_stockage.h"
#include "services/commun/session_utilisateur.h"

IdBloc ecrireAvoirMonnaie(BlocSql& b, const AvoirMonnaie& avoir, const IdBloc& encaissement,
                          const SessionUtilisateur& session) {
    // Trimmed before the test, so a name made only of spaces also becomes "Ordinaire".
    const QString nom = avoir.clientNom.trimmed().isEmpty() ? QStringLiteral("Ordinaire") : avoir.clientNom.trimmed();
    // The folio's id goes in as SQL text, not as a bound value: for folio 57 the motif ends in
    // "N°57".
    b.ecrire(
        QStringLiteral("INSERT INTO avoirs (client_nom, montant, motif, notes, cree_par, agent_nom_cache, "
                       "caisse_id, caisse_texte, folio_id, date_expiration) VALUES (:nom, :montant, "
                       "CONCAT(:motif, %1), '', :cp, :anom, :caisse, :ctxt, %1, :dexp)")
            .arg(encaissement.sql()),
        {{QStringLiteral("nom"), nom},
         {QStringLiteral("montant"), avoir.montant},
         {QStringLiteral("motif"), QStringLiteral("Trop perçu — vente N°")},
         {QStringLiteral("cp"), session.userId()},
         {QStringLiteral("anom"), nulSiVide(session.userNomComplet())},
         {QStringLiteral("caisse"), session.caisseId()},
         {QStringLiteral("ctxt"), nulSiVide(session.caisseNom())},
         {QStringLiteral("dexp"), avoir.expiration ? SqlValeur(datesstockage::jour(*avoir.expiration)) : SqlValeur()}});
    return b.garderId(QStringLiteral("avoir"));
}

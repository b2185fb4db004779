/*
 * Reads print-queue jobs from rows and defines the document kinds the queue knows. The kind is a
 * plain string that ties everything together: the label table, the two group lists and the
 * header's predicates all compare it literally. A new kind therefore needs its entry in the table
 * and in one of the lists, or it shows as a ticket and belongs to no group.
 */
#include "models/file_impression.h"

#include "platform/erreurs.h"

FileImpressionJob FileImpressionJob::fromJson(const DbLigne& l) {
    FileImpressionJob j;
    bool ok = false;
    j.id = l.texte(QStringLiteral("id")).trimmed().toLongLong(&ok);
    // Checked before the other columns are read, so a bad id stops the parse at once; the message
    // quotes the untrimmed text.
    if (!ok)
        throw ErreurMetier(
            QStringLiteral("Travail d'impression illisible (id « %1 »)").arg(l.texte(QStringLiteral("id"))));
    // Assigned only when the column is not null, which keeps the member's default "ticket_vente";
    // `clientNom` below keeps "Client de passage" the same way.
    if (!l.estNull(QStringLiteral("type_document"))) j.typeDocument = l.texte(QStringLiteral("type_document"));
    j.folioId = l.entier(QStringLiteral("folio_id"), 0);
    j.posteOrigine = l.texte(QStringLiteral("poste_origine"));
    j.createdAt = l.dateHeure(QStringLiteral("created_at"));
    // Set only for a valid date, since echecDefinitif takes any value here as proof of printing: 3
    // document failures are final only while this is empty.
    if (const QDateTime i = l.dateHeure(QStringLiteral("imprime_at")); i.isValid()) j.imprimeAt = i;
    // Empty text counts as no error.
    if (const QString e = l.texte(QStringLiteral("erreur")); !e.isEmpty()) j.erreur = e;
    if (!l.estNull(QStringLiteral("client_nom"))) j.clientNom = l.texte(QStringLiteral("client_nom"));
    j.montantTotal = l.montant(QStringLiteral("montant_total"));
    j.echecsDocument = l.entier(QStringLiteral("echecs_document"));
    return j;
}

QString FileImpressionJob::libelleType() const {
    static const QHash<QString, QString> kLibelles{
        {QStringLiteral("ticket_vente"), QStringLiteral("Ticket")},
        {QStringLiteral("bon_commande"), QStringLiteral("Bon de commande")},
        {QStringLiteral("retour"), QStringLiteral("Retour")},
        {QStringLiteral("avoir"), QStringLiteral("Avoir")},
        {QStringLiteral("echange"), QStringLiteral("Échange")},
        {QStringLiteral("arret_caisse_ticket"), QStringLiteral("Arrêt de caisse")},
        {QStringLiteral("consignation"), QStringLiteral("Consignation")},
        {QStringLiteral("deconsignation"), QStringLiteral("Déconsignation")},
        {QStringLiteral("echange_boisson"), QStringLiteral("Échange boisson")},
        {QStringLiteral("facture_a4a5"), QStringLiteral("Facture")},
        {QStringLiteral("arret_caisse_pdf"), QStringLiteral("Arrêt de caisse (A4/A5)")},
    };
    // An unknown kind gets the same label as "ticket_vente".
    return kLibelles.value(typeDocument, QStringLiteral("Ticket"));
}

// Built on the first call and kept for the whole run, so callers may hold the reference. The
// register closing has one kind in each group, so estArret spans both lists.
const QStringList& FileImpressionJob::typesTickets() {
    static const QStringList t{
        QStringLiteral("ticket_vente"),   QStringLiteral("bon_commande"),        QStringLiteral("retour"),
        QStringLiteral("avoir"),          QStringLiteral("arret_caisse_ticket"), QStringLiteral("consignation"),
        QStringLiteral("deconsignation"), QStringLiteral("echange_boisson"),     QStringLiteral("echange")};
    return t;
}

const QStringList& FileImpressionJob::typesDocuments() {
    static const QStringList t{QStringLiteral("facture_a4a5"), QStringLiteral("arret_caisse_pdf")};
    return t;
}

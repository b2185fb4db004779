#pragma once
// One job of the shared print queue as read back: a document named by its kind and id, with the
// client name and amount kept for display. Parsed with defaults; only an unreadable id fails.

#include "platform/db_types.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct FileImpressionJob {
    qint64 id = 0;
    QString typeDocument = QStringLiteral("ticket_vente");
    qint64 folioId = 0;
    QString posteOrigine{};
    QDateTime createdAt{};
    std::optional<QDateTime> imprimeAt{};
    std::optional<QString> erreur{};
    QString clientNom = QStringLiteral("Client de passage");
    Montant montantTotal{};
    qint64 echecsDocument = 0;

    // Passes that could not rebuild the document before the job is failed for good.
    static constexpr int kEchecsDocumentMax = 3;
    // Left to the user: the automatic printer no longer takes it.
    bool echecDefinitif() const { return !imprimeAt && echecsDocument >= kEchecsDocumentMax; }

    // Throws ErreurMetier when `id` does not read as an integer.
    static FileImpressionJob fromJson(const DbLigne& ligne);

    bool estFacture() const { return typeDocument == u"facture_a4a5"; }
    bool estBonCommande() const { return typeDocument == u"bon_commande"; }
    bool estRetour() const { return typeDocument == u"retour"; }
    bool estAvoir() const { return typeDocument == u"avoir"; }
    bool estEchange() const { return typeDocument == u"echange"; }
    bool estArretTicket() const { return typeDocument == u"arret_caisse_ticket"; }
    bool estArretPdf() const { return typeDocument == u"arret_caisse_pdf"; }
    bool estArret() const { return estArretTicket() || estArretPdf(); }
    bool estConsignation() const { return typeDocument == u"consignation"; }
    bool estDeconsignation() const { return typeDocument == u"deconsignation"; }
    bool estEchangeBoisson() const { return typeDocument == u"echange_boisson"; }
    bool estAvoirBoisson() const { return estConsignation() || estDeconsignation() || estEchangeBoisson(); }
    // The kinds whose detail shows no product lines.
    bool sansLignes() const { return estRetour() || estAvoir() || estEchange() || estArret() || estAvoirBoisson(); }
    QString libelleType() const;

    // The two groups, each read, printed and switched as one.
    static const QStringList& typesTickets();
    static const QStringList& typesDocuments();
};

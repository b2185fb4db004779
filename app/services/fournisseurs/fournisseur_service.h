#pragma once
// Supplier records, their crate balances and their ledger: reads the active suppliers with the latest
// supplier orders, reads the ledger, saves a supplier with its crate balances, records a manual debt or
// a payment (with crates handed back) and deactivates a supplier. Orders themselves are written by the
// stock service.
//
// A light object over the shared DatabaseService and the signed-in session, without state of its own;
// synchronous, so screens call it from a worker. Every write checks the session's sub-right itself and
// records the signed-in user as its author; a refusal throws DroitRefuseException before anything is
// written. Debts and crate counts only ever move by relative updates inside one transaction, so several
// posts writing one supplier at once all count. A write's other failures throw too (a refusal's
// ErreurMetier, the database's DbErreur), logged with a "✗ operation: …" line; the reads answer empty.

#include "models/fournisseur.h"
#include "models/stock.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class DatabaseService;
class Horloge;
class SessionUtilisateur;
class SqlExecuteur;

struct DonneesFournisseurs {
    QList<Fournisseur> fournisseurs;  // active suppliers by name, with their crate balances
    QList<StockAppro> appros;         // the 100 latest orders with lines, crates and amount paid
};

// The supplier form's values. The debt and the crate balances are written as changes against what the
// form loaded, so a payment recorded meanwhile on another post is never overwritten.
struct SaisieFournisseur {
    std::optional<qint64> id;  // none: a new supplier
    QString nom;
    QString contact;
    QString telephone;
    QString email;
    QString adresse;
    QString notes;
    Montant solde;
    Montant soldeCharge;                  // the debt the form showed (ignored for a new supplier)
    QMap<qint64, int> emballages;         // packaging id → crates held, as typed
    QMap<qint64, int> emballagesCharges;  // packaging id → crates held when loaded (absent: 0)
};

// Crates of one packaging type handed back with a payment.
struct RetourSaisi {
    qint64 emballageId = 0;
    int quantite = 0;
};

// A packaging type in the warehouse, as a reception offers it to hand back.
struct EmballageReception {
    qint64 id = 0;
    QString nom;
    Quantite qteMagasin;
    bool dansCommande = false;  // a product of the order comes in it
};

class FournisseurService {
public:
    FournisseurService(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge);

    // Empty lists on failure.
    DonneesFournisseurs getData();
    // Every ledger row of every supplier, newest first, with its crate returns; empty on failure.
    QList<FournisseurTransaction> getTransactions();
    // One supplier's ledger rows, newest first, agent "–" when unknown; empty on failure.
    QList<FournisseurTransaction> getHistorique(qint64 fournisseurId);

    // The supplier's id. The supplier and its crates are one transaction. Sub-right 205 (new) or 206
    // (modify); ErreurMetier for an empty name, one holding a control character, or a modified supplier
    // that is gone or deactivated.
    qint64 saveFournisseur(const SaisieFournisseur& saisie);
    // Makes each count the crates held of that packaging type, as a change against `charges`.
    // Sub-right 206.
    void saveFournisseurEmballages(qint64 fournisseurId, const QMap<qint64, int>& emballages,
                                   const QMap<qint64, int>& charges);
    // type "debit" or "paiement"; the amount moves the debt, the crates only the crate counts.
    // Sub-right 201; throws ErreurMetier for an unknown type, a negative amount, an empty movement or a
    // supplier no longer active.
    void saveTransaction(qint64 fournisseurId, const QString& type, Montant montant, const QString& motif,
                         const QList<RetourSaisi>& retours);
    // Refused when the supplier was not active. Sub-right 207.
    void supprimerFournisseur(qint64 fournisseurId);

    // The deliverable crates with some in the warehouse, those of the order's products (given by its
    // line ids) first, then by name; empty on failure.
    QList<EmballageReception> getEmballagesReception(const QList<qint64>& ligneIds);

    // --- Order actions of the order history
    // Cancels the order as it was shown: a received one ("recu", "partiel") with its stock, crates and
    // debt restored, any other as it stands. Refused when it would change nothing (its state moved
    // meanwhile). Sub-right 210.
    void annulerCommande(const StockAppro& appro);
    // A cancelled order pending again; refused when it was not cancelled. Sub-right 211.
    void reprendreCommande(qint64 approId);
    // The order's purchase-order document with the shop's settings. Sub-right 212; throws ErreurMetier
    // when the document cannot be written.
    QByteArray bonCommandePdf(const StockAppro& appro);

    static inline const QString kMotifRetourDefaut = QStringLiteral("Retour emballages au paiement");

private:
    void ecrireEmballages(SqlExecuteur& c, qint64 fournisseurId, const QMap<qint64, int>& emballages,
                          const QMap<qint64, int>& charges);

    DatabaseService& db_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
};

#pragma once
// The till stock verifications: their reads, the save (lines, relative correction of the shop
// stock with its journal rows, the valued difference pending on the till and the product balance
// of the period, all in one transaction), the cancellation of the latest pending one, its
// replacement, and the hand-off of the pending ones to a register closing and back.
//
// A light object over the shared DatabaseService, without state of its own; synchronous, so the
// screens call it from a worker. The reads that open the verification dialog (the products, whether it
// is the first one, the latest closing points) throw a failure, logged, which the dialog must never take
// for "none"; the other reads log it and give empty or 0. The writes answer a result with `success`
// and the French `message`. Cancelling and replacing a verification is reserved to an administrator,
// a manager or the verification's creator, checked here.
//
// "Now" is the database server's clock, read inside the transaction: the posts and the server are
// expected to share the time, and the server's is the one that can be pinned.

#include "models/correction_stock.h"
#include "models/stock.h"
#include "services/commun/droits_session.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class DatabaseService;
class SessionUtilisateur;
class SqlExecuteur;

// What the verification dialog hands to the save.
struct SaisieCorrection {
    qint64 caisseId = 0;
    QString caisseTexte;
    QDateTime dateArret;
    std::optional<qint64> entrantId;
    QString entrantTexte;
    QDate jourConcerne;
    QList<CorrectionStockLigne> lignes;
    std::optional<qint64> sortantId;
    QString sortantTexte;
    // The very first verification's initial stocks, per product id.
    std::optional<QHash<qint64, Quantite>> stockConsigneInitial;
    std::optional<QHash<qint64, Quantite>> stockInitial;
    QString typeLancement = QStringLiteral("admin_seul");
};

struct ResultatCorrection {
    bool success = false;
    QString message;  // when not a success
};

// The verifications' reads, open to anyone (the history screen reads without a session).
class CorrectionStockLecture {
public:
    static constexpr int kMaxHistorique = 200;

    explicit CorrectionStockLecture(DatabaseService& db) : db_(db) {}

    Montant ecartFinancierEnAttente(qint64 caisseId);
    QList<CorrectionStock> getProvisoiresPourCaisse(qint64 caisseId);  // oldest first
    // Pending and consumed ones created from the first through the last day, newest first, at most 200.
    QList<CorrectionStock> getHistoriqueComplet(std::optional<qint64> caisseId, const QDate& premierJour,
                                                const QDate& dernierJour);
    QList<StockProduit> getProduits();  // active products by name
    QList<CorrectionStockLigne> getLignes(qint64 correctionId, bool historique = false);
    std::optional<QDateTime> derniereDateArret();
    std::optional<QDateTime> derniereDateArretAvantModification();
    bool estPremiereVerification();

    // Who may cancel or replace a verification: an administrator, a manager or its creator.
    static bool peutModifier(const CorrectionStock& c, const SessionUtilisateur& session);

    static QString _fmtDate(const QDate& d);
    static QString _fmtDt(const QDateTime& d);

protected:
    DatabaseService& db_;
};

// The verifications' writes, for the signed-in session given at construction: it checks the right
// and is the author of every verification saved, cancelled or replaced.
class CorrectionStockService : public CorrectionStockLecture {
public:
    static constexpr Droit kDroitVerification = Droit::correctionStockCaisse;

    CorrectionStockService(DatabaseService& db, const SessionUtilisateur& session)
        : CorrectionStockLecture(db), session_(session) {}

    // A refused right reaches the caller as DroitRefuseException; other refusals are in the result.
    ResultatCorrection enregistrerCorrection(const SaisieCorrection& saisie);
    ResultatCorrection annulerCorrection(qint64 correctionId);
    // Cancels the pending verification and saves its replacement in one transaction: a refused save
    // leaves the old one in place.
    ResultatCorrection modifierCorrection(qint64 ancienId, const SaisieCorrection& saisie);

    // --- Hand-off to register closings, under the closing's own right. The executor forms run inside
    // the caller's transaction (a closing gives its own connection, never the DatabaseService: its lock
    // is not reentrant); the DatabaseService forms open one transaction of their own, so nothing is
    // ever half moved. Failures reach the caller.
    static Montant consommerPourArret(SqlExecuteur& db, qint64 caisseId, qint64 arretId);
    static Montant consommerPourArret(DatabaseService& db, qint64 caisseId, qint64 arretId);
    static void restaurerPourArretAnnule(SqlExecuteur& db, qint64 arretId);
    static void restaurerPourArretAnnule(DatabaseService& db, qint64 arretId);

private:
    struct BilanInitial {
        QHash<qint64, Quantite> stock;
        QHash<qint64, Quantite> consigne;
    };
    // The registers' gate (refused while another user than `auteur` closes one), then the shop's row.
    static void _verrouiller(SqlExecuteur& c, QList<qint64> caisses, std::optional<qint64> auteur);
    // The register of a pending verification (none when it is gone).
    QList<qint64> _caissesDe(qint64 correctionId);
    void _enregistrer(SqlExecuteur& c, const SaisieCorrection& saisie, const std::optional<BilanInitial>& repris);
    // Gives the initial stocks of the balance it removed when no other balance is left.
    std::optional<BilanInitial> _annuler(SqlExecuteur& c, qint64 correctionId);

    const SessionUtilisateur& session_;
};

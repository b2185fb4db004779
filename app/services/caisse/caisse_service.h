#pragma once
// The register service: a light object over the shared DatabaseService, without state of its own.
// While a register is being closed (lock younger than 30 minutes by the server's clock) its money
// stands still: every money operation writes through the gate of services/caisse/ecriture_caisse.h.

#include "models/arret_caisse.h"
#include "platform/erreurs.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include "models/rapport_stock_ligne.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

class DatabaseService;
class SessionUtilisateur;
class SqlExecuteur;

struct ResultatCaisse {
    bool success = false;
    QString message;     // when not a success
    qint64 arretId = 0;  // the stored closing
    QDateTime creeLe{};  // its stored time (the server's clock), which its ticket prints
};

// Raised by a money operation whose register is being closed; nothing of the operation is stored.
// The screens catch it apart and show message() in their "Caisse verrouillée" dialog.
class CaisseVerrouilleeException : public ErreurMetier {
public:
    explicit CaisseVerrouilleeException(const QString& message)
        : ErreurMetier(message, QStringLiteral("Caisse verrouillée")) {}
    GenreEchec genreEchec() const override { return GenreEchec::caisseVerrouillee; }
};

// The register's reads: the lock, the session totals, the closing records and the product balance.
// They need nobody signed in (the print queue and the history screens read closings too).
class CaisseLecture {
public:
    explicit CaisseLecture(DatabaseService& db) : db_(db) {}

    // The lock text of a register being closed, or nothing when it is free (or when no register is
    // given: nothing is read then). A failing read is logged and answers nothing.
    std::optional<QString> caisseVerrouilleeMessage(std::optional<qint64> caisseId);
    // Raises CaisseVerrouilleeException when caisseVerrouilleeMessage gives a text: the screens' early
    // answer only; the write itself is refused by its gate (services/caisse/ecriture_caisse.h).
    void exigerCaisseLibre(std::optional<qint64> caisseId);

    // --- Session totals: everything recorded on the register after its last active closing (strictly
    // after). Nothing when any read fails: never partial totals.
    std::optional<CaisseArretData> getCaisseArret(qint64 caisseId);

    // True when an active closing of the register already covers an operation of that date.
    bool operationDejaArretee(std::optional<qint64> caisseId, const QDateTime& dateOperation);
    // The same test inside a cancellation's transaction, after the gate's guard on that register:
    // no closing can come between it and the cancellation. A failing read fails the transaction.
    static bool operationCouverte(SqlExecuteur& c, std::optional<qint64> caisseId, const QDateTime& dateOperation);
    // The time of the register's latest active closing, if any.
    static std::optional<QDateTime> dernierArret(SqlExecuteur& c, qint64 caisseId);

    // --- Closing records
    static constexpr int kMaxHistorique = 100;
    // Active closings created from du through au (whole days), newest first, at most 100. `recherche`
    // matches the stored agent name or the creating user's family name ("%" and "_" act as wildcards).
    // A failing read is logged and gives an empty list.
    QList<ArretHistorique> getHistorique(const QString& recherche, std::optional<qint64> caisseId, const QDate& du,
                                         const QDate& au);
    // One closing whatever its status; nothing when there is no such row or the read fails.
    std::optional<ArretHistorique> getArretHistoriqueParId(qint64 id);
    // --- Product balance. Both filters absent: the running balance since the latest stored one;
    // otherwise the stored balance of that day concerned and/or closing day (the latest when several
    // match), empty when none does. Reads report no error: a failure is logged and gives empty.
    QList<RapportStockLigne> getBilanProduits(std::optional<QDateTime> dateArret, std::optional<QDate> jourConcerne);
    std::optional<ReferenceBilan> getDerniereDateCorrection();

protected:
    // The session totals read on the shared connection or on a closing's transaction.
    static std::optional<CaisseArretData> _lireCaisseArret(SqlExecuteur& executeur, qint64 caisseId);
    QList<RapportStockLigne> _calculerBilanEnCours();

    // A stored number, absent or unreadable reading as 0.
    static Quantite _quantiteLue(const std::optional<QString>& v);
    static Montant _montantLu(const std::optional<QString>& v);

    DatabaseService& db_;
};

// The register's writes, for the signed-in session given at construction: it checks the rights and
// is the author (id and name) of every lock and closing.
class CaisseService : public CaisseLecture {
public:
    CaisseService(DatabaseService& db, const SessionUtilisateur& session) : CaisseLecture(db), session_(session) {}

    // --- Lock. Taking it is one conditional update, so two posts can never both hold it. The holder of
    // a live lock cannot take it again. Who may lock or close: the closing right, checked here (a refusal
    // is a DroitRefuseException, as for the cancellation).
    ResultatCaisse bloquerCaisse(qint64 caisseId);
    // Releases only the signed-in user's own lock: a lock that lapsed and was taken over by another user
    // stays. Without a signed-in user nothing is released.
    void debloquerCaisse(qint64 caisseId);

    // --- Closing: one transaction renews the caller's live lock (refused when it lapsed or was taken
    // over), checks that the session read is still the running one and that its totals, read again
    // under the lock, are those shown, stores the row, hands the pending stock verifications over and
    // writes their difference. A failure leaves nothing behind. The agent named on it is the session's.
    ResultatCaisse fermerCaisseArret(qint64 caisseId, const QString& caisseNom, const CaisseArretData& data,
                                     const Montant& cntCarte, const Montant& cntEspeces, const Montant& cntMobile,
                                     const QString& notes);
    // Cancels the latest active closing of its register and puts its stock verifications back, in one
    // transaction that holds the register's row, as a closing does: a closing and a cancellation of
    // one register never run side by side. Reserved to its creator, a manager or an administrator.
    ResultatCaisse annulerArret(qint64 id);

private:
    const SessionUtilisateur& session_;
};

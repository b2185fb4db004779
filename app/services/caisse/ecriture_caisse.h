#pragma once
// The one gate of the money a register's session counts. Every write and every cancellation of it
// (sale, cashing, return, credit note and its payout, exchange, drink-credit exchange, client payment,
// register expense, register advance and repayment, salary payment, and their cancellations) opens its
// transaction here. The gate's first statement reads the register's row in share mode: a closing takes
// it exclusively, so the write and a closing of the same register follow one another. It refuses while
// the register is being closed and within the second of its latest closing (rows are stamped to the
// second by the server: one of that second could not be placed after the closing), and while the server's
// clock stands before that closing (stepped back: its rows would fall in no session and could no longer
// be cancelled). A refusal rolls everything back and is raised as CaisseVerrouilleeException with the
// sentence the screens show.
// Without a register nothing is read and the work runs as a plain transaction.

#include "platform/bloc_sql.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/database_service.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>

namespace caisse {

// The test of the register `c` (its row's alias) being closed: its lock is younger than 30 minutes by
// the server's clock (posts' clocks may drift).
const QString& conditionEnCloture();
// The sentence of a refusal, naming who closes the register ("un autre utilisateur" when nobody is).
QString texteVerrou(QString nom);
// The sentence of a refusal while the server's clock stands before the latest closing (its time given
// when it could be read).
QString texteHorlogeEnRetard(const QDateTime& dernierArret);

// The guard alone, as the first statement of a transaction the gate opened. Its reads lock and open no
// snapshot: the work's reads after it see what the closing it waited for committed.
// With `titulaire`, the user who holds the register's closing lock passes: what his own closing prepares
// (its stock verification) is written while he closes.
void garder(SqlExecuteur& c, std::optional<qint64> caisseId, std::optional<qint64> titulaire = std::nullopt);

// `travail` inside one transaction that starts with the guard; replayed whole after a deadlock or a
// lock wait time-out, as DatabaseService::transaction is.
template <class F>
auto ecrire(DatabaseService& db, std::optional<qint64> caisseId, F&& travail)
    -> std::invoke_result_t<F, SqlExecuteur&> {
    using R = std::invoke_result_t<F, SqlExecuteur&>;
    return db.transaction([&](SqlExecuteur& c) -> R {
        garder(c, caisseId);
        return travail(c);
    });
}

// The same gate for a compound statement: the block `remplir` fills starts with the same locking reads,
// and is sent as one transaction. A refusal of the gate is raised as CaisseVerrouilleeException; any
// other guard of the block stays the caller's RefusBloc.
DbResultat ecrireBloc(DatabaseService& db, std::optional<qint64> caisseId,
                      const std::function<void(BlocSql&)>& remplir);

// The tables whose rows a register's session counts, with the registers and their closings: a support
// tool that deletes them changes what the next closing stores.
const QStringList& tablesDesSessions();
// A register found being closed by `verrouillerCaisses`, and who closes it.
struct CaisseEnCloture {
    QString caisse;
    QString par;  // "un autre utilisateur" when nobody is named
};
// For a deletion of such rows outside any register's write, as the first statement of its transaction:
// every register's row locked exclusively, so that gated writes and closings wait for it and no lock
// can be taken meanwhile. The first register being closed, when one is: the caller refuses then.
std::optional<CaisseEnCloture> verrouillerCaisses(SqlExecuteur& c);

// The server's time now, read inside the gate's transaction (after its guard): the stamp of a row that
// takes no default, whatever the post's clock says.
QDateTime maintenantServeur(SqlExecuteur& c);

}  // namespace caisse

/*
 * Gathers several SQL statements into one MariaDB compound block, so that they reach the server in
 * a single call. Parameters are renamed per statement and merged into one map, while declarations,
 * instructions and the final read are kept apart because the block needs them in that order.
 * Guards inside the block raise a signal with a prefixed message, which is turned back into a
 * RefusBloc on this side.
 */
#include "platform/bloc_sql.h"

#include "platform/sql_parametres.h"

#include <QRegularExpression>

namespace {

// What the server answers a SIGNAL of the block: its own error number and class.
constexpr unsigned kErreurSignal = 1644;
const QString kPrefixeRefus = QStringLiteral("bloc:");

// These names are pasted into the SQL text, as part of a variable or inside a quoted message,
// where a quote or a space would break the statement.
void exigerNom(const QString& nom) {
    static const QRegularExpression kNom(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!kNom.match(nom).hasMatch())
        throw DbErreur(DbErreur::Genre::parametres, QStringLiteral("Nom de bloc invalide : %1").arg(nom));
}

}  // namespace

// With the counter at 2, a parameter "id" is stored as "i2_id" and the same prefix is applied to
// the text, so two statements may both use "id" with different values.
QString BlocSql::ajouterParametres(const QString& sql, const SqlParams& params) {
    // Each statement's names stay its own: they are given the statement's number.
    const QString prefixe = QStringLiteral("i%1_").arg(suivant_++);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) params_.insert(prefixe + it.key(), it.value());
    return sql::prefixer(sql, prefixe);
}

void BlocSql::ecrire(const QString& sql, const SqlParams& params) {
    instructions_ << ajouterParametres(sql, params) + u';';
}

void BlocSql::ecrire(const QString& sql, const SqlParams& params, qint64 auMoins, const QString& refus) {
    exigerNom(refus);
    ecrire(sql, params);
    // ROW_COUNT() speaks of the statement just before it, so nothing may come between the write
    // and this guard. With a minimum of 1 and the refusal "stock", a write touching no row signals
    // "bloc:stock".
    instructions_ << QStringLiteral(
                         "IF ROW_COUNT() < %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '%2%3'; END IF;")
                         .arg(auMoins)
                         .arg(kPrefixeRefus, refus);
}

IdBloc BlocSql::garderId(const QString& nom) {
    exigerNom(nom);
    const QString variable = QStringLiteral("bloc_") + nom;
    variables_ << QStringLiteral("DECLARE %1 BIGINT DEFAULT NULL;").arg(variable);
    // Copies the id at once, since a later insert would replace LAST_INSERT_ID(). Call this
    // directly after the insert concerned.
    instructions_ << QStringLiteral("SET %1 = LAST_INSERT_ID();").arg(variable);
    return IdBloc(variable);
}

// The statement must carry %1 where the variable goes, as in "SELECT COUNT(*) INTO %1 FROM t". A
// name serves once per block, shared with garderId, because the server refuses a second
// declaration of the same variable.
IdBloc BlocSql::lireNombre(const QString& nom, const QString& sql, const SqlParams& params) {
    exigerNom(nom);
    const QString variable = QStringLiteral("bloc_") + nom;
    variables_ << QStringLiteral("DECLARE %1 BIGINT DEFAULT NULL;").arg(variable);
    ecrire(sql.arg(variable), params);
    return IdBloc(variable);
}

void BlocSql::refuserSi(const QString& condition, const QString& refus) {
    exigerNom(refus);
    instructions_ << QStringLiteral("IF %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '%2%3'; END IF;")
                         .arg(condition, kPrefixeRefus, refus);
}

// A block has one final read: a second call replaces the first.
void BlocSql::lire(const QString& sql, const SqlParams& params) { lecture_ = ajouterParametres(sql, params) + u';'; }

QString BlocSql::texte() const {
    QStringList parties{QStringLiteral("BEGIN NOT ATOMIC")};
    parties << variables_ << instructions_;
    if (!lecture_.isEmpty()) parties << lecture_;
    parties << QStringLiteral("END");
    return parties.join(u'\n');
}

QString BlocSql::texteTransaction() const {
    QStringList parties{QStringLiteral("BEGIN NOT ATOMIC")};
    parties << variables_;
    // MariaDB wants handlers after the variables and before the first statement. RESIGNAL passes
    // the original error on after the rollback, so a guard's refusal still reaches the caller with
    // its message.
    parties << QStringLiteral("DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;")
            << QStringLiteral("START TRANSACTION;") << instructions_;
    if (!lecture_.isEmpty()) parties << lecture_;
    parties << QStringLiteral("COMMIT;") << QStringLiteral("END");
    return parties.join(u'\n');
}

void BlocSql::relancer(const DbErreur& e) {
    // Only a guard of the block speaks this way; any other refusal is the server's own.
    const qsizetype i = e.message().indexOf(kPrefixeRefus);
    // Number, SQLSTATE and prefix must all agree. The prefix is searched for rather than expected
    // at the start, and what follows it becomes the refusal: "bloc:stock" gives "stock".
    if (e.code() == kErreurSignal && e.sqlstate() == u"45000" && i >= 0)
        throw RefusBloc(e.message().mid(i + kPrefixeRefus.size()).trimmed());
    throw e;
}

DbResultat BlocSql::executer(SqlExecuteur& c) const {
    // An empty block yields an empty result without a call to the server.
    if (vide()) return {};
    try {
        return c.executer(texte(), params_);
    } catch (const DbErreur& e) {
        relancer(e);
    }
}

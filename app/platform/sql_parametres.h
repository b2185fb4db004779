#pragma once
// Puts the values of :name placeholders into a statement as SQL literals. One strict tokenizer: it
// skips quoted texts, backquoted names and comments; a name may repeat; a name without a value is an
// error; text goes through the connection's own escaping.

#include "platform/db_types.h"

#include <functional>

namespace sql {

// `echapper` escapes a text for a literal between single quotes (mysql_real_escape_string on the live
// connection). Throws DbErreur (parametres) on a missing name or an unusable value.
QString substituer(const QString& requete, const SqlParams& params,
                   const std::function<QByteArray(const QByteArray&)>& echapper);
// The names of the placeholders, in order of appearance (repeats included).
QStringList nomsParametres(const QString& requete);
// The same statement with `prefixe` before every placeholder's name (":id" becomes ":<prefixe>id").
QString prefixer(const QString& requete, const QString& prefixe);

}  // namespace sql

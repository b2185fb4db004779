/*
 * Finds the :name placeholders of an SQL text and replaces them with literals, puts a prefix on
 * them or lists them. All three uses rest on one scanner, which calls back in order for each
 * placeholder and each stretch of text between them, so joining the pieces rebuilds the statement.
 * Colons inside quotes and comments are passed over.
 */
#include "platform/sql_parametres.h"

#include "platform/dates_stockage.h"

#include <cmath>

namespace sql {

namespace {

bool debutNom(QChar c) { return c.isLetter() || c == u'_'; }
bool suiteNom(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Walks the statement and calls `surNom` for each placeholder (start, length, name); the text outside
// placeholders is copied by `surTexte`.
template <class Texte, class Nom>
void parcourir(const QString& q, Texte surTexte, Nom surNom) {
    const qsizetype n = q.size();
    qsizetype i = 0;
    qsizetype debutCopie = 0;
    // Emits the text since the last placeholder. Quotes and comments move i but not debutCopie, so
    // they go out unchanged with the stretch around them.
    auto copier = [&](qsizetype jusque) {
        if (jusque > debutCopie) surTexte(QStringView(q).mid(debutCopie, jusque - debutCopie));
    };
    while (i < n) {
        const QChar c = q[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            // Quoted text or name: doubled quotes and (outside backquotes) backslashes escape.
            const QChar quote = c;
            ++i;
            while (i < n) {
                if (q[i] == u'\\' && quote != u'`') {
                    // Skips the escaped character too, so \' does not end the text. A final
                    // backslash takes i past n, which the loop tests and the last copy allow for.
                    i += 2;
                    continue;
                }
                if (q[i] == quote) {
                    if (i + 1 < n && q[i + 1] == quote) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        // Two dashes open a comment only before white space or at the end, as in MySQL, so 5--3 is
        // read on as an expression.
        if (c == u'#' || (c == u'-' && i + 1 < n && q[i + 1] == u'-' && (i + 2 >= n || q[i + 2].isSpace()))) {
            while (i < n && q[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && q[i + 1] == u'*') {
            i += 2;
            while (i + 1 < n && !(q[i] == u'*' && q[i + 1] == u'/')) ++i;
            // An unclosed comment runs to the end of the text, where min holds i at n.
            i = std::min(n, i + 2);
            continue;
        }
        // The colon must stand before a letter or underscore and not after another colon, so a::b
        // has no placeholder. In "x = :id AND", j stops at the space and the name is "id".
        if (c == u':' && i + 1 < n && debutNom(q[i + 1]) && !(i > 0 && q[i - 1] == u':')) {
            qsizetype j = i + 1;
            while (j < n && suiteNom(q[j])) ++j;
            copier(i);
            surNom(q.mid(i + 1, j - i - 1));
            i = j;
            debutCopie = j;
            continue;
        }
        ++i;
    }
    copier(n);
}

// Writes a value as an SQL literal according to the type it holds. Text alone goes through
// echapper, as UTF-8, and gets its quotes here; nom serves the error message.
QString litteral(const SqlValeur& v, const std::function<QByteArray(const QByteArray&)>& echapper, const QString& nom) {
    return std::visit(
        [&](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return QStringLiteral("NULL");
            } else if constexpr (std::is_same_v<T, QString>) {
                return u'\'' + QString::fromUtf8(echapper(x.toUtf8())) + u'\'';
            } else if constexpr (std::is_same_v<T, qint64>) {
                return QString::number(x);
            } else if constexpr (std::is_same_v<T, double>) {
                if (!std::isfinite(x))
                    throw DbErreur(DbErreur::Genre::parametres,
                                   QStringLiteral("Valeur numérique invalide pour :%1").arg(nom));
                // 17 significant digits bring a double back exactly: 0.1 is written
                // 0.10000000000000001.
                return QString::number(x, 'g', 17);
            } else if constexpr (std::is_same_v<T, bool>) {
                return x ? QStringLiteral("1") : QStringLiteral("0");
            } else if constexpr (std::is_same_v<T, Montant> || std::is_same_v<T, Quantite>) {
                return x.sql();
            } else if constexpr (std::is_same_v<T, QDate>) {
                return u'\'' + x.toString(datesstockage::kJour) + u'\'';
            } else if constexpr (std::is_same_v<T, QDateTime>) {
                return u'\'' + x.toString(datesstockage::kInstant) + u'\'';
            } else if constexpr (std::is_same_v<T, QByteArray>) {
                if (x.isEmpty()) return QStringLiteral("''");
                // Hex digits need no escaping: the bytes 0A FF give X'0aff'.
                return QStringLiteral("X'") + QString::fromLatin1(x.toHex()) + u'\'';
            }
        },
        v.donnee());
}

}  // namespace

QString substituer(const QString& requete, const SqlParams& params,
                   const std::function<QByteArray(const QByteArray&)>& echapper) {
    QString out;
    out.reserve(requete.size() + 32);
    parcourir(
        requete, [&](QStringView t) { out += t; },
        [&](const QString& nom) {
            // A missing name throws and no partial statement comes out; unused entries of params
            // are ignored. The literal goes straight to out and is not scanned again, so a ":x"
            // inside a value stays text.
            const auto it = params.constFind(nom);
            if (it == params.constEnd())
                throw DbErreur(DbErreur::Genre::parametres, QStringLiteral("Paramètre manquant : :%1").arg(nom));
            out += litteral(*it, echapper, nom);
        });
    return out;
}

// With the prefix "p_", :id becomes :p_id.
QString prefixer(const QString& requete, const QString& prefixe) {
    QString out;
    out.reserve(requete.size() + 32);
    parcourir(
        requete, [&](QStringView t) { out += t; },
        [&](const QString& nom) {
            out += u':';
            out += prefixe;
            out += nom;
        });
    return out;
}

// A name used twice is listed twice, in the order of the statement.
QStringList nomsParametres(const QString& requete) {
    QStringList noms;
    parcourir(
        requete, [](QStringView) {}, [&](const QString& nom) { noms.append(nom); });
    return noms;
}

}  // namespace sql

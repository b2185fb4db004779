/*
 * Turns SQL text with `:name` placeholders into final SQL text and compares the result as a whole
 * string. Calls to the substitution go through one small helper that hands it a local escaping
 * function, so no database connection is needed. A table of cases covers the kinds of value and
 * the places where a colon is not a placeholder; separate tests cover errors, the order of names,
 * prefixing and IN lists. In the IN list test, the placeholders and parameters that one helper
 * produces are fed back through the substitution, which shows that both sides agree on the names.
 */
#include "platform/sql_parametres.h"

#include "support/nom_de_cas.h"

#include <gtest/gtest.h>

namespace {

// The connection's escaping, as mysql_real_escape_string does it for these characters.
QByteArray echapper(const QByteArray& in) {
    // Bytes outside the five cases are copied as they are, so a multi-byte UTF-8 character passes
    // through unchanged.
    QByteArray out;
    for (char c : in) {
        switch (c) {
            case '\0':
                out += "\\0";
                break;
            case '\'':
                out += "\\'";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

QString sub(const QString& q, const SqlParams& p) { return sql::substituer(q, p, echapper); }

}  // namespace

// `requete` also goes into the case's test name, and `attendu` must match to the last space, quote
// and comment.
struct CasSubstitution {
    const char* requete;
    SqlParams params;
    const char* attendu;
};

class Substitution : public ::testing::TestWithParam<CasSubstitution> {};

TEST_P(Substitution, ProduitLeTexteAttendu) {
    const auto& c = GetParam();
    EXPECT_EQ(sub(QString::fromUtf8(c.requete), c.params), QString::fromUtf8(c.attendu));
}

// A colon inside quotes, backticks or a comment stays text, as do `10:30:00` and `a:=1`. In
// `5--:y` no blank follows the dashes, so this is no comment and the result is `5--1`. Amounts and
// booleans come out unquoted (123450 centimes gives 1234.50, true gives 1), while bytes become a
// hexadecimal literal.
INSTANTIATE_TEST_SUITE_P(
    Cas, Substitution,
    ::testing::Values(CasSubstitution{"SELECT * FROM t WHERE id = :id", {{"id", 5}}, "SELECT * FROM t WHERE id = 5"},
                      CasSubstitution{"SELECT :a, :a", {{"a", "x"}}, "SELECT 'x', 'x'"},
                      CasSubstitution{"SELECT :n", {{"n", SqlValeur()}}, "SELECT NULL"},
                      CasSubstitution{"SELECT :n", {{"n", std::optional<QString>()}}, "SELECT NULL"},
                      CasSubstitution{"SELECT ':x', \":x\", `:x`, :x", {{"x", 1}}, "SELECT ':x', \":x\", `:x`, 1"},
                      CasSubstitution{"SELECT 'it''s :x', :x", {{"x", 2}}, "SELECT 'it''s :x', 2"},
                      CasSubstitution{"SELECT 'a\\':x', :x", {{"x", 3}}, "SELECT 'a\\':x', 3"},
                      CasSubstitution{"SELECT 1 -- :x\n, :y", {{"y", 4}}, "SELECT 1 -- :x\n, 4"},
                      CasSubstitution{"SELECT 1 /* :x */, :y", {{"y", 4}}, "SELECT 1 /* :x */, 4"},
                      CasSubstitution{"SELECT 1 # :x\n", {}, "SELECT 1 # :x\n"},
                      CasSubstitution{"SELECT 5--:y", {{"y", 1}}, "SELECT 5--1"},
                      CasSubstitution{"SELECT :q", {{"q", "l'\"\\"}}, "SELECT 'l\\'\\\"\\\\'"},
                      CasSubstitution{
                          "SELECT :m, :b", {{"m", Montant::centimes(123450)}, {"b", true}}, "SELECT 1234.50, 1"},
                      CasSubstitution{"SELECT :d", {{"d", QDate(2026, 1, 2)}}, "SELECT '2026-01-02'"},
                      CasSubstitution{"SELECT :e", {{"e", QString::fromUtf8("🍺 bière")}}, "SELECT '🍺 bière'"},
                      CasSubstitution{"SELECT :h", {{"h", QByteArray("\x01\xff", 2)}}, "SELECT X'01ff'"},
                      CasSubstitution{"SELECT TIME '10:30:00'", {}, "SELECT TIME '10:30:00'"},
                      CasSubstitution{"SELECT a:=1", {}, "SELECT a:=1"}),
    [](const auto& i) { return testsupport::nomDeCas(i.index, i.param.requete); });

TEST(Substitution, NomManquantEstUneErreur) {
    try {
        // The only value given has another name. FAIL is reached when nothing is thrown, and the
        // message must name the missing parameter.
        sub("SELECT :absent", {{"autre", 1}});
        FAIL() << "attendu : erreur";
    } catch (const DbErreur& e) {
        EXPECT_EQ(e.genre(), DbErreur::Genre::parametres);
        EXPECT_TRUE(e.message().contains("absent"));
    }
}

TEST(Substitution, OctetNulEchappe) {
    // The length 3 is given because a plain C string would end at the null byte and keep just "a".
    const QString texte = QString::fromUtf8(QByteArray("a\0b", 3));
    EXPECT_EQ(sub("SELECT :t", {{"t", texte}}), QStringLiteral("SELECT 'a\\0b'"));
}

TEST(Substitution, NombreNonFiniRefuse) {
    EXPECT_THROW(sub("SELECT :x", {{"x", std::numeric_limits<double>::infinity()}}), DbErreur);
}

TEST(Substitution, NomsDansLOrdre) {
    // A repeated name is listed at each place it occurs, and the quoted `:b` is skipped.
    EXPECT_EQ(sql::nomsParametres("SELECT :a, ':b', :c, :a"), QStringList({"a", "c", "a"}));
}

// Statements gathered into one keep their own names: only real placeholders get the prefix.
TEST(Substitution, PrefixeLesSeulsNoms) {
    EXPECT_EQ(sql::prefixer("SELECT :a, ':b', `:c`, @v:=1, :a -- :d\n, :e", QStringLiteral("i3_")),
              QStringLiteral("SELECT :i3_a, ':b', `:c`, @v:=1, :i3_a -- :d\n, :i3_e"));
}

// An IN list is one bound parameter per value: ids stay numbers, a kind with a quote stays data, and
// ten or more values do not collide (":t1" beside ":t10").
TEST(Substitution, ListeDeParametres) {
    // `p` already holds a value: the list adds its own names beside it and leaves `statut` alone.
    SqlParams p{{"statut", "ouvert"}};
    const QString ids = listeParametres(QStringLiteral("id"), QList<qint64>{3, 5, 8}, p);
    EXPECT_EQ(ids, QStringLiteral(":id0, :id1, :id2"));
    EXPECT_EQ(sub("SELECT 1 WHERE id IN (" + ids + ") AND statut = :statut", p),
              QStringLiteral("SELECT 1 WHERE id IN (3, 5, 8) AND statut = 'ouvert'"));

    // Eleven values give `:t0` to `:t10`. Replacing `:t1` as plain text would also hit `:t10` and
    // leave `'l\'autre'0` there, so names must be matched whole.
    SqlParams q;
    QStringList types;
    for (int i = 0; i < 11; ++i) types << QStringLiteral("t%1").arg(i);
    types[1] = QStringLiteral("l'autre");
    const QString marques = listeParametres(QStringLiteral("t"), types, q);
    EXPECT_EQ(q.size(), 11);
    EXPECT_EQ(sub("IN (" + marques + ")", q),
              QStringLiteral("IN ('t0', 'l\\'autre', 't2', 't3', 't4', 't5', 't6', 't7', 't8', 't9', 't10')"));
}

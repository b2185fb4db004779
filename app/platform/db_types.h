#pragma once
// What travels between the services and the database: rows as maps of column name to text (SQL NULL
// distinct from ""), statement results, named parameter values, and the executor interface that both
// the shared service and a transaction's connection implement.

#include "platform/erreurs.h"
#include "platform/montant.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// One row. Columns are shared by every row of a result.
class DbLigne {
public:
    DbLigne() = default;
    DbLigne(QSharedPointer<const QHash<QString, int>> colonnes, QList<std::optional<QString>> valeurs)
        : colonnes_(std::move(colonnes)), valeurs_(std::move(valeurs)) {}
    // A row built by hand (tests, models fed from another source).
    static DbLigne depuis(const QList<std::pair<QString, std::optional<QString>>>& paires);

    bool contient(const QString& colonne) const;
    bool estNull(const QString& colonne) const;  // absent columns count as NULL
    std::optional<QString> valeur(const QString& colonne) const;
    QString texte(const QString& colonne, const QString& defaut = {}) const;
    qint64 entier(const QString& colonne, qint64 defaut = 0) const;
    double reel(const QString& colonne, double defaut = 0) const;
    Montant montant(const QString& colonne) const;
    Quantite quantite(const QString& colonne) const;
    // Flags are true only when the stored text is exactly "1"; NULL gives the default.
    bool drapeau(const QString& colonne, bool defaut = false) const;
    // A stored instant / day (platform/dates_stockage.h); invalid when NULL or unreadable.
    QDateTime dateHeure(const QString& colonne) const;
    QDate date(const QString& colonne) const;
    QStringList colonnes() const;
    int taille() const { return int(valeurs_.size()); }

private:
    QSharedPointer<const QHash<QString, int>> colonnes_;
    QList<std::optional<QString>> valeurs_;
};

struct DbResultat {
    QList<DbLigne> lignes;
    quint64 lignesAffectees = 0;  // rows matched (the connection counts found rows)
    quint64 dernierId = 0;
    bool vide() const { return lignes.isEmpty(); }
};

// A value bound to a :name placeholder.
class SqlValeur {
public:
    using Donnee =
        std::variant<std::monostate, QString, qint64, double, bool, Montant, Quantite, QDate, QDateTime, QByteArray>;
    SqlValeur() = default;  // NULL
    SqlValeur(std::nullopt_t) {}
    SqlValeur(const QString& v) : d_(v) {}
    SqlValeur(const char* v) : d_(QString::fromUtf8(v)) {}
    SqlValeur(int v) : d_(qint64(v)) {}
    SqlValeur(unsigned v) : d_(qint64(v)) {}
    SqlValeur(long v) : d_(qint64(v)) {}
    SqlValeur(long long v) : d_(qint64(v)) {}
    SqlValeur(unsigned long v) : d_(qint64(v)) {}
    SqlValeur(unsigned long long v) : d_(qint64(v)) {}
    SqlValeur(double v) : d_(v) {}
    SqlValeur(bool v) : d_(v) {}
    SqlValeur(Montant v) : d_(v) {}
    SqlValeur(Quantite v) : d_(v) {}
    SqlValeur(const QDate& v) : d_(v.isValid() ? Donnee(v) : Donnee()) {}
    SqlValeur(const QDateTime& v) : d_(v.isValid() ? Donnee(v) : Donnee()) {}
    SqlValeur(const QByteArray& v) : d_(v) {}  // binary: sent as a hexadecimal literal
    template <class T>
    SqlValeur(const std::optional<T>& v) : SqlValeur(v ? SqlValeur(*v) : SqlValeur()) {}

    bool estNull() const { return std::holds_alternative<std::monostate>(d_); }
    const Donnee& donnee() const { return d_; }

private:
    Donnee d_;
};

using SqlParams = QHash<QString, SqlValeur>;

// An empty text stored as NULL, as the documents' optional names are.
inline SqlValeur nulSiVide(const QString& t) { return t.isEmpty() ? SqlValeur() : SqlValeur(t); }

// ":p0, :p1, …" for an IN list, one bound parameter per value: only our own names enter the statement.
template <class T>
QString listeParametres(const QString& prefixe, const QList<T>& valeurs, SqlParams& params) {
    QStringList noms;
    for (qsizetype i = 0; i < valeurs.size(); ++i) {
        const QString nom = prefixe + QString::number(i);
        params.insert(nom, SqlValeur(valeurs.at(i)));
        noms.append(QLatin1Char(':') + nom);
    }
    return noms.join(QStringLiteral(", "));
}

// A database failure. Its text carries the server's number: "MySQL 1146 (42S02): …".
class DbErreur : public ErreurMetier {
public:
    enum class Genre {
        refusee,           // the server refused the statement (it did not take effect)
        lienRompu,         // the link broke after the statement was sent: it may have taken effect
        lienFerme,         // the link was found closed before sending: nothing was sent
        delaiDepasse,      // the deadline passed: it may have taken effect
        inaccessible,      // no connection could be made
        parametres,        // the statement or its parameters are malformed: nothing was sent
        connexion,         // the connection attempt failed (login, TLS, handshake)
        certificatRefuse,  // the server is not the shop's (another certificate): nothing was sent to it
        interrompue,       // the server stopped the statement after it started: it may have taken effect
    };
    // The server's number for a table it does not have (a database older than the program).
    static constexpr unsigned kTableAbsente = 1146;
    DbErreur(Genre genre, const QString& message, unsigned code = 0, const QString& sqlstate = {})
        : ErreurMetier(message), genre_(genre), code_(code), sqlstate_(sqlstate) {}
    Genre genre() const { return genre_; }
    unsigned code() const { return code_; }
    const QString& sqlstate() const { return sqlstate_; }
    // True when the statement may have reached the server and taken effect.
    bool peutAvoirPrisEffet() const {
        return genre_ == Genre::lienRompu || genre_ == Genre::delaiDepasse || genre_ == Genre::interrompue;
    }
    // True when the server could not be reached or the link to it broke (as opposed to a statement the
    // server refused).
    bool estInjoignable() const {
        switch (genre_) {
            case Genre::inaccessible:
            case Genre::connexion:
            case Genre::lienFerme:
            case Genre::lienRompu:
            case Genre::delaiDepasse:
                return true;
            default:
                return false;
        }
    }
    GenreEchec genreEchec() const override {
        return estInjoignable() ? GenreEchec::injoignable : GenreEchec::baseDeDonnees;
    }

private:
    Genre genre_;
    unsigned code_;
    QString sqlstate_;
};

// A refusal the service explains to the user (a right, a stock, a rule), as opposed to a failure of
// the database, whose technical text the screens replace by their own.
inline bool estRefus(const std::exception& e) {
    return dynamic_cast<const ErreurMetier*>(&e) && !dynamic_cast<const DbErreur*>(&e);
}

// Runs one statement. Implemented by DatabaseService (under its lock) and by the connection handed
// to a transaction's unit of work, so that helpers can run inside or outside a transaction.
class SqlExecuteur {
public:
    virtual ~SqlExecuteur() = default;
    virtual DbResultat executer(const QString& sql, const SqlParams& params = {}) = 0;
    // The name readers share with DatabaseService, so one body serves the connection and a transaction.
    DbResultat query(const QString& sql, const SqlParams& params = {}) { return executer(sql, params); }
};

#pragma once

// Writes small Access (Jet 4 / ACE) database files for the tests of the legacy reader: tables without
// indexes, text, number, currency and date-time columns, NULL values, and optionally a database
// password with encoded pages. Only what the reader's tests need; never used by the application.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace accesstest {

enum class Type { Texte, Memo, Entier, EntierCourt, Reel, Monnaie, DateHeure, Booleen };

struct Colonne {
    QString nom;
    Type type = Type::Texte;
};

struct Monnaie {
    std::int64_t dixMilliemes = 0;  // the stored form of a currency value: units of 1/10000
};

using Valeur = std::variant<std::monostate, QString, std::int32_t, double, Monnaie, QDateTime, bool>;

struct Table {
    QString nom;
    std::vector<Colonne> colonnes;
    std::vector<std::vector<Valeur>> lignes;
};

enum class Format { Jet4, Ace12 };

struct Options {
    Format format = Format::Jet4;
    // The database password (Jet 4: at most 20 characters). An .accdb with a password is encrypted
    // (RC4 CryptoAPI with a key of bitsCle bits, or agile).
    QString motDePasse;
    int bitsCle = 128;
    // An .accdb with a password: agile encryption (AES-256, SHA-512, as Access 2010 and later write
    // it) instead of RC4 CryptoAPI.
    bool agile = false;
    int tours = 100000;              // the agile key derivation's spin count
    std::uint32_t cle = 0;           // Jet 4, non-zero: the pages after the first are RC4-encoded with this key
    double dateCreation = 45000.25;  // the creation date of the header, which masks the password
};

// The whole file.
QByteArray ecrire(const std::vector<Table>& tables, const Options& options = {});

// RC4 over a byte range, in place.
void rc4(const unsigned char* cle, int longueurCle, unsigned char* donnees, int longueur);

}  // namespace accesstest

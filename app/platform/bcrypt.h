#pragma once
// Password hashes of the accounts: bcrypt through libcrypt. New hashes take a fresh 16-byte salt from
// the secure random source, cost 10, prefix "$2a$"; checks accept "$2a$", "$2b$" and "$2y$" hashes.
// Neither a password nor a hash is ever written to the log from here.

#include <QString>

#include <optional>

namespace bcrypt {

inline constexpr int kCout = 10;

// The hash of `motDePasse`, or nothing when no salt or hash could be made (or the password holds a
// NUL character, which bcrypt would silently cut).
std::optional<QString> hacher(const QString& motDePasse, int cout = kCout);
// True when `hash` is a bcrypt hash of one of the accepted versions and `motDePasse` matches it.
// An empty, malformed or foreign hash gives false.
bool verifier(const QString& motDePasse, const QString& hash);
// "$2a$", "$2b$" or "$2y$" followed by a two-digit cost and "$".
bool estHashAccepte(const QString& hash);

}  // namespace bcrypt

#pragma once
// Reads the TLS certificate of a MySQL/MariaDB server before any login, by the protocol's own TLS
// upgrade (server greeting, SSL request, handshake), so that the post can check whom it talks to
// before it hands over a password.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace certificat {

using Echeance = std::chrono::steady_clock::time_point;

// The server's certificate in DER form. Throws DbErreur (connexion) on any failure, the deadline
// included; nothing is ever sent beyond the SSL request.
QByteArray lireCertificatServeur(const QString& hote, unsigned port, Echeance echeance);
// Lower-case hexadecimal digests of a DER certificate.
QString empreinteSha256(const QByteArray& der);
QString empreinteSha1(const QByteArray& der);
// Whether the server's certificate (DER) was issued by one of the certificates of `pemCA` (the
// installation's CA, PEM text) and is valid now for a TLS server; the server's name is not checked,
// as its address may change. Nothing when it is, else the French reason.
std::optional<QString> verifierParCA(const QByteArray& der, const QByteArray& pemCA);
// The number of certificates `pemCA` holds (0: unreadable text).
int certificatsCA(const QByteArray& pemCA);
// "ab:cd:…" shortened to its first bytes, for diagnostics.
QString empreinteCourte(const QString& hex);

}  // namespace certificat

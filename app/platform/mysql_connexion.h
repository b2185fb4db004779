#pragma once
// One connection to the shop's MariaDB/MySQL server over MariaDB Connector/C: TCP forced, TLS
// enforced, utf8mb4 / utf8mb4_general_ci, found rows counted as affected.
//
// Deadlines are whole deadlines (the library's non-blocking calls waited on with what is left of the
// time, and a watch that shuts the socket down, as TLS reads block inside those calls); a passed
// deadline cuts the link at once. The server is identified before any password leaves
// the post: by the installation's CA when one is configured (a CA that cannot be read refuses the
// connection, never falls back), else by the SHA-256 fingerprint of its certificate, pinned on first use.

#include "platform/db_types.h"

#include <memory>

struct st_mysql;

// The shop's database on the server: "tolvane". Settable once at start (before any connection), for
// test runs that give each worker a database of its own.
QString baseParDefaut();
void definirBaseParDefaut(const QString& nom);

struct ParametresConnexion {
    QString hote = QStringLiteral("127.0.0.1");
    unsigned port = 3308;
    QString utilisateur = QStringLiteral("tolvane_user");
    QString motDePasse;
    QString base = baseParDefaut();
    int delaiConnexionMs = 5000;  // whole deadline for TCP, TLS and login; 0: none
    QByteArray caPem;             // accepted CA of the installation, PEM text (empty: see fichierCA)
    QString fichierCA;            // else a CA file (empty: no CA)
    QString empreinteAttendue;    // SHA-256 of the server certificate, hex (empty: not pinned)
    // Without CA and pin: true trusts the server met now (its fingerprint can then be pinned), false
    // refuses it before logging in.
    bool accepterServeurInconnu = true;
};

class MysqlConnexion final : public SqlExecuteur {
public:
    // Throws DbErreur (connexion, with the server's code when it answered; certificatRefuse when the
    // server is not the expected one) on failure.
    static std::unique_ptr<MysqlConnexion> ouvrir(const ParametresConnexion& p);
    ~MysqlConnexion() override;
    MysqlConnexion(const MysqlConnexion&) = delete;
    MysqlConnexion& operator=(const MysqlConnexion&) = delete;

    // No deadline of its own.
    DbResultat executer(const QString& sql, const SqlParams& params = {}) override;
    // Whole deadline for sending and reading the result; 0: none.
    DbResultat executer(const QString& sql, const SqlParams& params, int delaiMs);

    QByteArray echapper(const QByteArray& texte);
    bool estOuverte() const { return mysql_ != nullptr && !rompue_; }
    // Known closed without sending anything: already broken, or the server closed the idle link (or
    // sent something unasked, such as an error before closing).
    bool lienFerme();
    void fermer();
    // SHA-256 of the server certificate, hex; empty when the CA vouched for the server.
    QString empreinteServeur() const { return empreinte_; }
    // The server was trusted on first use: its fingerprint is not pinned yet.
    bool empreinteApprise() const { return empreinteApprise_; }
    unsigned long threadId() const;

private:
    MysqlConnexion() = default;
    st_mysql* mysql_ = nullptr;
    bool rompue_ = false;
    QString empreinte_;
    bool empreinteApprise_ = false;
};

// "MySQL 1146 (42S02): message"
QString texteErreurMysql(unsigned code, const QString& sqlstate, const QString& message);

#pragma once
// One connection to the shop's MariaDB/MySQL server over MariaDB Connector/C: TCP forced, TLS
// enforced, utf8mb4 / utf8mb4_general_ci, found rows counted as affected.

#include "platform/db_types.h"

#include <memory>

struct st_mysql;

struct ParametresConnexion {
    QString hote = QStringLiteral("127.0.0.1");
    unsigned port = 3308;
    QString utilisateur = QStringLiteral("tolvane_user");
    QString motDePasse;
    QString base = QStringLiteral("tolvane");
    int delaiConnexionMs = 5000;  // whole deadline for TCP, TLS and login; 0: none
    QString fichierCA;            // accepted CA of the installation (empty: none)
    QString empreinteAttendue;    // SHA-256 of the server certificate, hex (empty: not pinned)
};

class MysqlConnexion final : public SqlExecuteur {
public:
    // Throws DbErreur (connexion, with the server's code when it answered) on failure.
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
    // Known closed without sending anything (the server dropped the idle link).
    bool lienFerme();
    void fermer();
    QString empreinteServeur() const { return empreinte_; }
    unsigned long threadId() const;

private:
    MysqlConnexion() = default;
    st_mysql* mysql_ = nullptr;
    bool rompue_ = false;
    QString empreinte_;
};

// "MySQL 1146 (42S02): message"
QString texteErreurMysql(unsigned code, const QString& sqlstate, const QString& message);

#pragma once
// The bare client beside our connection: the benches that time both link Connector/C themselves.

#include "support/banc_db.h"

#include <mysql.h>

#include <string>

namespace bench {

// The same server through Connector/C alone, the reference the service's costs are read against.
class ConnexionBrute {
public:
    explicit ConnexionBrute(unsigned long options = CLIENT_FOUND_ROWS) : m_(mysql_init(nullptr)) {
        const unsigned tcp = MYSQL_PROTOCOL_TCP;
        const my_bool oui = 1;
        mysql_optionsv(m_, MYSQL_OPT_PROTOCOL, &tcp);
        mysql_optionsv(m_, MYSQL_OPT_SSL_ENFORCE, &oui);
        const QByteArray ca = env("TOLVANE_TEST_DB_CA").toUtf8();
        if (!ca.isEmpty()) mysql_optionsv(m_, MYSQL_OPT_SSL_CA, ca.constData());
        mysql_optionsv(m_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        const QByteArray mdp = env("TOLVANE_TEST_DB_USER_PWD").toUtf8();
        if (!mysql_real_connect(m_, "127.0.0.1", "tolvane_user", mdp.constData(), "tolvane", DatabaseService::kPort,
                                nullptr, options))
            erreur_ = mysql_error(m_);
    }
    ~ConnexionBrute() { mysql_close(m_); }
    ConnexionBrute(const ConnexionBrute&) = delete;
    ConnexionBrute& operator=(const ConnexionBrute&) = delete;

    bool ouverte() const { return erreur_.empty(); }
    const std::string& erreur() const { return erreur_; }
    MYSQL* get() const { return m_; }

private:
    MYSQL* m_;
    std::string erreur_;
};

}  // namespace bench

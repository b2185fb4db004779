#include "platform/mysql_connexion.h"

#include "platform/sql_parametres.h"

#include <mysql.h>
#include <errmsg.h>

namespace {

struct InitBibliotheque {
    InitBibliotheque() { mysql_library_init(0, nullptr, nullptr); }
};

DbErreur erreurDe(MYSQL* m, DbErreur::Genre genre) {
    const unsigned code = mysql_errno(m);
    const QString etat = QString::fromLatin1(mysql_sqlstate(m));
    return DbErreur(genre, texteErreurMysql(code, etat, QString::fromUtf8(mysql_error(m))), code, etat);
}

bool erreurDeLien(unsigned code) {
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_CONNECTION_ERROR ||
           code == CR_CONN_HOST_ERROR || code == CR_SERVER_LOST_EXTENDED || code == 4031 /* idle kill */;
}

}  // namespace

QString texteErreurMysql(unsigned code, const QString& sqlstate, const QString& message) {
    return QStringLiteral("MySQL %1 (%2): %3").arg(code).arg(sqlstate, message);
}

std::unique_ptr<MysqlConnexion> MysqlConnexion::ouvrir(const ParametresConnexion& p) {
    static InitBibliotheque init;
    std::unique_ptr<MysqlConnexion> c(new MysqlConnexion());
    MYSQL* m = mysql_init(nullptr);
    if (!m) throw DbErreur(DbErreur::Genre::connexion, QStringLiteral("Mémoire insuffisante pour la connexion"));
    c->mysql_ = m;
    const unsigned protocole = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocole);
    if (p.delaiConnexionMs > 0) {
        const unsigned secondes = unsigned((p.delaiConnexionMs + 999) / 1000);
        mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &secondes);
    }
    const my_bool oui = 1;
    mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &oui);
    if (!p.fichierCA.isEmpty()) {
        const QByteArray ca = p.fichierCA.toUtf8();
        mysql_optionsv(m, MYSQL_OPT_SSL_CA, ca.constData());
        mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &oui);
    }
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(m, MYSQL_INIT_COMMAND, "SET NAMES utf8mb4 COLLATE utf8mb4_general_ci");
    const QByteArray hote = p.hote.trimmed().toUtf8();
    const QByteArray utilisateur = p.utilisateur.toUtf8();
    const QByteArray mdp = p.motDePasse.toUtf8();
    const QByteArray base = p.base.toUtf8();
    if (!mysql_real_connect(m, hote.constData(), utilisateur.constData(), mdp.constData(),
                            base.isEmpty() ? nullptr : base.constData(), p.port, nullptr,
                            CLIENT_FOUND_ROWS | CLIENT_MULTI_RESULTS)) {
        throw erreurDe(m, DbErreur::Genre::connexion);
    }
    return c;
}

MysqlConnexion::~MysqlConnexion() { fermer(); }

void MysqlConnexion::fermer() {
    if (mysql_) {
        mysql_close(mysql_);
        mysql_ = nullptr;
    }
}

unsigned long MysqlConnexion::threadId() const { return mysql_ ? mysql_thread_id(mysql_) : 0; }

QByteArray MysqlConnexion::echapper(const QByteArray& texte) {
    QByteArray out(texte.size() * 2 + 1, '\0');
    const unsigned long n = mysql_real_escape_string(mysql_, out.data(), texte.constData(), static_cast<unsigned long>(texte.size()));
    out.resize(qsizetype(n));
    return out;
}

bool MysqlConnexion::lienFerme() {
    if (!mysql_ || rompue_) return true;
    return false;
}

DbResultat MysqlConnexion::executer(const QString& sql, const SqlParams& params) { return executer(sql, params, 0); }

DbResultat MysqlConnexion::executer(const QString& requete, const SqlParams& params, int delaiMs) {
    (void)delaiMs;
    if (!mysql_ || rompue_)
        throw DbErreur(DbErreur::Genre::lienFerme, QStringLiteral("Connexion fermée"));
    const QString texte = params.isEmpty() && !requete.contains(u':')
                              ? requete
                              : sql::substituer(requete, params, [this](const QByteArray& b) { return echapper(b); });
    const QByteArray utf8 = texte.toUtf8();
    if (mysql_real_query(mysql_, utf8.constData(), static_cast<unsigned long>(utf8.size())) != 0) {
        const unsigned code = mysql_errno(mysql_);
        if (erreurDeLien(code)) {
            rompue_ = true;
            throw erreurDe(mysql_, DbErreur::Genre::lienRompu);
        }
        throw erreurDe(mysql_, DbErreur::Genre::refusee);
    }
    DbResultat r;
    MYSQL_RES* res = mysql_store_result(mysql_);
    if (res) {
        const unsigned nb = mysql_num_fields(res);
        MYSQL_FIELD* champs = mysql_fetch_fields(res);
        auto colonnes = QSharedPointer<QHash<QString, int>>::create();
        colonnes->reserve(nb);
        for (unsigned i = 0; i < nb; ++i) colonnes->insert(QString::fromUtf8(champs[i].name), int(i));
        r.lignes.reserve(qsizetype(mysql_num_rows(res)));
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long* longueurs = mysql_fetch_lengths(res);
            QList<std::optional<QString>> valeurs;
            valeurs.reserve(nb);
            for (unsigned i = 0; i < nb; ++i) {
                if (row[i]) valeurs.append(QString::fromUtf8(row[i], qsizetype(longueurs[i])));
                else valeurs.append(std::nullopt);
            }
            r.lignes.append(DbLigne(colonnes, std::move(valeurs)));
        }
        mysql_free_result(res);
    } else if (mysql_field_count(mysql_) != 0) {
        rompue_ = true;
        throw erreurDe(mysql_, DbErreur::Genre::lienRompu);
    }
    r.lignesAffectees = quint64(mysql_affected_rows(mysql_));
    if (r.lignesAffectees == quint64(-1)) r.lignesAffectees = 0;
    r.dernierId = quint64(mysql_insert_id(mysql_));
    return r;
}

/*
 * Answers one HTTP request per connection from canned state that a test sets beforehand and reads
 * back afterwards. Bytes gather per socket in lire() until a whole request is there; traiter()
 * then picks the answer from the path, and repondre() or servirFlux() sends it and closes the
 * connection. All of it runs from socket signals, so nothing moves unless the thread's event loop
 * turns. A test sets `defi` before the code exchange, and the tokens handed out there open the API
 * paths.
 */
#pragma once
// A loopback stand-in for the cloud drive's token endpoint and API, serving on the test's main thread:
// it checks the PKCE verifier against the challenge of the consent address, the bearer tokens, and
// parses the multipart uploads (metadata part, gzip media part).

#include "platform/crypto.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace testsupport {

class FauxDrive : public QObject {
public:
    // Behaviour.
    bool donnerRenouvellement = true;
    // Refuses a renewal even when the refresh token is the right one.
    bool refuserRenouvellement = false;
    bool identiteEchoue = false;
    bool retenirEnvois = false;  // uploads get no answer (a slow network)
    QString email = QStringLiteral("gerant@maquis.test");
    // A file served as a stream: its first bytes `debut`, then zeros up to `taille`, piece by piece as
    // the client takes them, with or without its length announced; with `pause` set, the stream stops
    // there until relacher().
    struct Flux {
        QByteArray debut;
        qint64 taille = 0;
        // When false, the client learns the end of the body from the closing of the connection
        // alone.
        bool annoncer = true;
        // Negative means no pause; 0 stops after the headers, before any byte of the body.
        qint64 pause = -1;
    };
    QMap<QString, Flux> flux;
    qint64 envoyesEnFlux = 0;  // what the streams handed to their sockets
    // Raised when a stream reaches its pause; relacher() does not lower it.
    bool fluxEnPause = false;
    // Acts through the streams already started: called before any of them, it does nothing and a
    // later stream still pauses. Once one has been released, later streams run through their pause
    // as well.
    void relacher() {
        for (auto& f : relances_) f();
    }

    // What it saw and holds.
    QString defi;  // the consent address's code_challenge
    bool verificateurJuste = false;
    // Also numbers the ids: the first file created is "f1", the second "f2".
    int creations = 0;
    int misesAJour = 0;
    // Counted on arrival, so it includes uploads left unanswered, malformed or aimed at an unknown
    // id.
    int envoisRecus = 0;
    // Method and path without the query, such as "GET /drive/v3/about", noted before any check, so
    // refused requests are here too.
    QStringList requetes;
    QMap<QString, QByteArray> fichiers;  // id -> gzip content
    QString dernierNomMeta;
    // The media part's whole header block in lower case, not just its type.
    QByteArray dernierTypeMedia;

    FauxDrive() {
        // Port 0 lets the system choose a free one, which base() then reads back.
        serveur_.listen(QHostAddress::LocalHost, 0);
        connect(&serveur_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = serveur_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { lire(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serveur_.serverPort()); }

private:
    // Runs at each arrival of bytes, since a request may come in several pieces; it returns early,
    // keeping the buffer, until the headers and then the announced body are complete.
    void lire(QTcpSocket* s) {
        QByteArray& b = tampons_[s];
        b += s->readAll();
        const qsizetype finTete = b.indexOf("\r\n\r\n");
        if (finTete < 0) return;
        const QList<QByteArray> lignes = b.left(finTete).split('\n');
        QHash<QByteArray, QByteArray> entetes;
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            const qsizetype p = lignes[i].indexOf(':');
            // Names are put in lower case because the lookups use lower case; trimming the value
            // also removes the carriage return left by splitting on the line feed alone.
            if (p > 0) entetes.insert(lignes[i].left(p).trimmed().toLower(), lignes[i].mid(p + 1).trimmed());
        }
        const qsizetype longueur = entetes.value("content-length", "0").toLongLong();
        if (b.size() < finTete + 4 + longueur) return;
        const QByteArray corps = b.mid(finTete + 4, longueur);
        const QList<QByteArray> premiere = lignes[0].trimmed().split(' ');
        // Ends the life of `b`, which refers to this entry; the body and the header lines were
        // taken out of it before.
        tampons_.remove(s);
        traiter(s, premiere.value(0), QUrl(QString::fromLatin1(premiere.value(1))), entetes, corps);
    }

    void repondre(QTcpSocket* s, int statut, const QByteArray& corps, const QByteArray& type = "application/json") {
        s->write("HTTP/1.1 " + QByteArray::number(statut) + " X\r\nContent-Type: " + type +
                 "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
        // Closes only after the pending bytes are written, so the answer is not cut.
        s->disconnectFromHost();
    }
    static QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

    void traiter(QTcpSocket* s, const QByteArray& methode, const QUrl& url, const QHash<QByteArray, QByteArray>& e,
                 const QByteArray& corps) {
        const QString chemin = url.path();
        requetes << QString::fromLatin1(methode) + u' ' + chemin;
        const QUrlQuery q(url.query());
        // Comes before the bearer check, as a client asking for a token has none yet.
        if (chemin == u"/token") {
            const QUrlQuery f(QString::fromUtf8(corps));
            const QString genre = f.queryItemValue(QStringLiteral("grant_type"));
            if (genre == u"authorization_code") {
                const QByteArray v = f.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded).toLatin1();
                // PKCE's S256 form: the 32 bytes of the hash give 43 base64url characters, without
                // the padding. An empty `defi` fails outright, whatever the verifier.
                verificateurJuste =
                    !defi.isEmpty() && QString::fromLatin1(crypto::sha256(v).toBase64(
                                           QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) == defi;
                if (!verificateurJuste || f.queryItemValue(QStringLiteral("code")) != u"code-1")
                    return repondre(s, 400, json({{QStringLiteral("error"), QStringLiteral("invalid_grant")}}));
                QJsonObject o{{QStringLiteral("access_token"), QStringLiteral("acces-1")}};
                if (donnerRenouvellement) o.insert(QStringLiteral("refresh_token"), QStringLiteral("rt-1"));
                return repondre(s, 200, json(o));
            }
            // Any other grant type is handled as a renewal.
            if (refuserRenouvellement || f.queryItemValue(QStringLiteral("refresh_token")) != u"rt-1")
                return repondre(s, 400, json({{QStringLiteral("error"), QStringLiteral("invalid_grant")}}));
            return repondre(s, 200, json({{QStringLiteral("access_token"), QStringLiteral("acces-2")}}));
        }
        const QByteArray auth = e.value("authorization");
        // The first access token stays valid after a renewal.
        if (auth != "Bearer acces-1" && auth != "Bearer acces-2") return repondre(s, 401, "{}");
        if (chemin == u"/drive/v3/about") {
            if (identiteEchoue) return repondre(s, 500, "{}");
            return repondre(s, 200,
                            json({{QStringLiteral("user"), QJsonObject{{QStringLiteral("emailAddress"), email}}}}));
        }
        if (chemin == u"/drive/v3/files" && methode == "GET") {
            QJsonArray f;
            // The search must match this text exactly once decoded; any other gets an empty list
            // with status 200, not an error.
            if (q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded) ==
                u"name='tolvane_sauvegarde.sql.gz' and trashed=false")
                for (const QString& id : fichiers.keys())
                    f.append(QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("name"), QStringLiteral("tolvane_sauvegarde.sql.gz")}});
            return repondre(s, 200, json({{QStringLiteral("files"), f}}));
        }
        if (chemin.startsWith(u"/drive/v3/files/") && methode == "GET") {
            // 16 is the length of "/drive/v3/files/".
            const QString id = chemin.mid(16);
            // A stream takes precedence over a stored file of the same id.
            if (flux.contains(id) && q.queryItemValue(QStringLiteral("alt")) == u"media")
                return servirFlux(s, flux.value(id));
            if (!fichiers.contains(id) || q.queryItemValue(QStringLiteral("alt")) != u"media")
                return repondre(s, 404, "{}");
            return repondre(s, 200, fichiers.value(id), "application/gzip");
        }
        if (chemin.startsWith(u"/upload/drive/v3/files")) {
            ++envoisRecus;
            if (retenirEnvois) return;  // no answer until the client gives up
            if (q.queryItemValue(QStringLiteral("uploadType")) != u"multipart") return repondre(s, 400, "{}");
            QByteArray meta, media;
            if (!multipart(e.value("content-type"), corps, meta, media)) return repondre(s, 400, "{}");
            dernierNomMeta = QJsonDocument::fromJson(meta).object().value(QStringLiteral("name")).toString();
            if (methode == "POST") {
                ++creations;
                const QString id = QStringLiteral("f%1").arg(creations);
                fichiers.insert(id, media);
                return repondre(s, 200, json({{QStringLiteral("id"), id}}));
            }
            // Any method but POST is taken as an update. A path without an id gives an empty one,
            // which ends in the 404 below.
            const QString id = chemin.mid(QStringLiteral("/upload/drive/v3/files/").size());
            if (!fichiers.contains(id))
                return repondre(s, 404,
                                json({{QStringLiteral("error"),
                                       QJsonObject{{QStringLiteral("message"), QStringLiteral("File not found")}}}}));
            ++misesAJour;
            fichiers.insert(id, media);
            return repondre(s, 200, "{}");
        }
        repondre(s, 404, "{}");
    }

    void servirFlux(QTcpSocket* s, const Flux& f) {
        QByteArray tete = "HTTP/1.1 200 X\r\nContent-Type: application/gzip\r\nConnection: close\r\n";
        if (f.annoncer) tete += "Content-Length: " + QByteArray::number(f.taille) + "\r\n";
        s->write(tete + "\r\n");
        // Shared by the copies of `envoyer` held by the signal and by relances_, and by the direct
        // call; with a position each, they would send the same bytes again.
        auto position = std::make_shared<qint64>(0);
        // The closures in relances_ outlive the socket, which is deleted on disconnection; the
        // pointer then reads null and the call does nothing.
        QPointer<QTcpSocket> garde(s);
        auto envoyer = [this, garde, f, position] {
            if (!garde) return;
            // Stops feeding at 256 KiB waiting, so a large `taille` is never held whole in memory
            // and envoyesEnFlux follows the client's pace.
            while (*position < f.taille && garde->bytesToWrite() < 256 * 1024 &&
                   garde->state() == QAbstractSocket::ConnectedState) {
                if (f.pause >= 0 && *position >= f.pause && !relache_) {
                    fluxEnPause = true;
                    return;
                }
                qint64 n = std::min<qint64>(f.taille - *position, 64 * 1024);
                // Shortens the piece so the stream stops exactly at the pause: with a pause at
                // 100000, the pieces are 65536 then 34464 bytes.
                if (f.pause >= 0 && !relache_) n = std::min(n, f.pause - *position);
                QByteArray morceau(n, '\0');
                // Copies the part of `debut` that falls in this piece; past its end the loop does
                // not run and the zeros stay.
                for (qint64 i = *position; i < std::min<qint64>(*position + n, f.debut.size()); ++i)
                    morceau[i - *position] = f.debut[i];
                garde->write(morceau);
                *position += n;
                envoyesEnFlux += n;
            }
            if (*position >= f.taille && garde->state() == QAbstractSocket::ConnectedState) garde->disconnectFromHost();
        };
        connect(s, &QTcpSocket::bytesWritten, s, envoyer);
        // The flag is set first, otherwise envoyer() would stop at the same pause again.
        relances_ << [this, envoyer] {
            relache_ = true;
            envoyer();
        };
        envoyer();
    }

    bool multipart(const QByteArray& type, const QByteArray& corps, QByteArray& meta, QByteArray& media) {
        const qsizetype p = type.indexOf("boundary=");
        if (!type.startsWith("multipart/related") || p < 0) return false;
        // Takes all that follows "boundary=", so the boundary must be unquoted and the last
        // parameter.
        const QByteArray limite = "--" + type.mid(p + 9);
        QList<QByteArray> parties;
        qsizetype debut = corps.indexOf(limite);
        while (debut >= 0) {
            debut += limite.size();
            if (corps.mid(debut, 2) == "--") break;
            // The line break before a delimiter belongs to the delimiter, so it is searched for
            // with it and kept out of the part, whose gzip bytes must stay exact.
            const qsizetype fin = corps.indexOf("\r\n" + limite, debut);
            if (fin < 0) return false;
            // With boundary "b" and body "--b", CRLF, "XY", CRLF, "--b--": `debut` is 3 and `fin`
            // 7, so two bytes are taken from 5, "XY"; the next round starts at 9 and meets the
            // closing "--".
            parties << corps.mid(debut + 2, fin - debut - 2);
            debut = fin + 2;
        }
        if (parties.size() != 2) return false;
        const auto separer = [](const QByteArray& partie, QByteArray& tete, QByteArray& donnees) {
            const qsizetype i = partie.indexOf("\r\n\r\n");
            // Only the headers are put in lower case, for the type checks below; the data keeps
            // its bytes.
            tete = partie.left(i).toLower();
            donnees = partie.mid(i + 4);
        };
        QByteArray t1, t2;
        separer(parties[0], t1, meta);
        separer(parties[1], t2, media);
        dernierTypeMedia = t2;
        return t1.contains("application/json") && t2.contains("application/gzip");
    }

    QTcpServer serveur_;
    QHash<QTcpSocket*, QByteArray> tampons_;
    QList<std::function<void()>> relances_;
    // Shared by all streams and not set back once a release has raised it.
    bool relache_ = false;
};

}  // namespace testsupport

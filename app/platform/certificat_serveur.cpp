/*
 * Fetches a database server's TLS certificate without logging in, then offers ways to judge it.
 * The fetch runs in a fixed order on one non-blocking socket: connect, read the greeting, send the
 * SSL request, do the handshake, and copy the certificate out as DER. Each wait on the socket
 * counts down to the same deadline, and failures are thrown as connection errors. The fingerprint
 * and CA functions work on the DER bytes alone and need no connection.
 */
#include "platform/certificat_serveur.h"

#include "platform/db_types.h"
#include "platform/mysql_connexion.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace certificat {

namespace {

constexpr quint32 kClientLongPassword = 0x1;
constexpr quint32 kClientProtocol41 = 0x200;
constexpr quint32 kClientSsl = 0x800;
constexpr quint32 kClientSecureConnection = 0x8000;

// The exchange that reads the server's certificate failed; the caller throws it.
DbErreur erreurTls(const QString& message) {
    return DbErreur(DbErreur::Genre::connexion, QStringLiteral("TLS : %1").arg(message));
}

// Never negative, because poll takes a negative delay as an endless wait.
int resteMs(Echeance e) {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(e - std::chrono::steady_clock::now());
    return reste.count() > 0 ? int(reste.count()) : 0;
}

// The remaining time is recomputed on each turn, so signals that interrupt poll cannot stretch the
// deadline. A return means the socket is ready or in error; the caller's next socket call tells
// which.
void attendre(int fd, short evenements, Echeance e) {
    for (;;) {
        const int delai = resteMs(e);
        if (delai <= 0) throw erreurTls(QStringLiteral("délai de connexion dépassé"));
        pollfd p{fd, evenements, 0};
        const int r = ::poll(&p, 1, delai);
        if (r > 0) return;
        if (r == 0) throw erreurTls(QStringLiteral("délai de connexion dépassé"));
        if (errno != EINTR) throw erreurTls(QString::fromLocal8Bit(std::strerror(errno)));
    }
}

// Closes the descriptor on every way out, exceptions included; -1 means that nothing is open yet.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

// Tries the host's addresses in the order the resolver gives them, all under one deadline, and
// hands the descriptor to `s` only once connected. The last failure is kept for the final message.
void connecterTcp(Socket& s, const QString& hote, unsigned port, Echeance e) {
    addrinfo indices{};
    indices.ai_family = AF_UNSPEC;
    indices.ai_socktype = SOCK_STREAM;
    addrinfo* liste = nullptr;
    const QByteArray h = hote.toUtf8();
    const QByteArray p = QByteArray::number(port);
    if (const int r = ::getaddrinfo(h.constData(), p.constData(), &indices, &liste); r != 0)
        throw erreurTls(QStringLiteral("hôte inconnu %1 (%2)").arg(hote, QString::fromLocal8Bit(::gai_strerror(r))));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> garde(liste, &::freeaddrinfo);
    QString derniere = QStringLiteral("aucune adresse");
    for (addrinfo* a = liste; a; a = a->ai_next) {
        // Non-blocking from the start, so connect returns at once with EINPROGRESS and the wait
        // below can enforce the deadline.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || errno == EINPROGRESS) {
            // The descriptor does not belong to `s` yet, so it must be closed by hand here. A
            // timeout ends the whole attempt, as no time is left for another address.
            try {
                attendre(fd, POLLOUT, e);
            } catch (...) {
                ::close(fd);
                throw;
            }
            // Becoming writable only says that the attempt is over; SO_ERROR says whether it
            // succeeded.
            int err = 0;
            socklen_t l = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &l);
            if (err == 0) {
                s.fd = fd;
                return;
            }
            derniere = QString::fromLocal8Bit(std::strerror(err));
        } else {
            derniere = QString::fromLocal8Bit(std::strerror(errno));
        }
        ::close(fd);
    }
    throw erreurTls(QStringLiteral("connexion à %1:%2 impossible (%3)").arg(hote).arg(port).arg(derniere));
}

// A packet may arrive in pieces, so reading goes on until exactly `n` bytes are in. It never takes
// more, which matters because the bytes after the greeting belong to the TLS handshake.
void lireExactement(int fd, char* tampon, size_t n, Echeance e) {
    size_t lu = 0;
    while (lu < n) {
        const ssize_t r = ::recv(fd, tampon + lu, n - lu, 0);
        if (r > 0) {
            lu += size_t(r);
        } else if (r == 0) {
            throw erreurTls(QStringLiteral("le serveur a fermé la connexion"));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            attendre(fd, POLLIN, e);
        } else if (errno != EINTR) {
            throw erreurTls(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
}

void ecrireTout(int fd, const QByteArray& donnees, Echeance e) {
    qsizetype ecrit = 0;
    while (ecrit < donnees.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an ordinary error instead of a
        // SIGPIPE that would end the process.
        const ssize_t r = ::send(fd, donnees.constData() + ecrit, size_t(donnees.size() - ecrit), MSG_NOSIGNAL);
        if (r >= 0) {
            ecrit += r;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            attendre(fd, POLLOUT, e);
        } else if (errno != EINTR) {
            throw erreurTls(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
}

// The server greeting: checks that the server offers TLS.
void lireSalut(int fd, Echeance e) {
    unsigned char entete[4];
    lireExactement(fd, reinterpret_cast<char*>(entete), 4, e);
    // A packet starts with its length in three bytes, lowest first, then a sequence number: 4a 00
    // 00 00 announces 74 bytes.
    const size_t longueur = size_t(entete[0]) | size_t(entete[1]) << 8 | size_t(entete[2]) << 16;
    // Bounds the allocation below when the peer speaks another protocol and these bytes are not a
    // length at all.
    if (longueur == 0 || longueur > 65536) throw erreurTls(QStringLiteral("réponse du serveur illisible"));
    QByteArray salut(qsizetype(longueur), '\0');
    lireExactement(fd, salut.data(), longueur, e);
    // Reading past the end gives 0, so a truncated greeting needs no separate test: its missing
    // capability bits simply read as no TLS.
    const auto octet = [&](qsizetype i) { return i < salut.size() ? quint8(salut[i]) : quint8(0); };
    // A server can refuse before any login, for instance when it has too many connections. Code
    // bytes 10 04 read as 0x0410, that is 1040, and "#08004Too many" splits into the state "08004"
    // and the text "Too many".
    if (octet(0) == 0xff) {
        // An error packet: code, then (protocol 4.1) '#' + SQLSTATE, then the message.
        const unsigned code = unsigned(octet(1)) | unsigned(octet(2)) << 8;
        QByteArray message = salut.mid(3);
        QString etat = QStringLiteral("HY000");
        if (message.startsWith('#')) {
            etat = QString::fromLatin1(message.mid(1, 5));
            message = message.mid(6);
        }
        throw DbErreur(DbErreur::Genre::connexion, texteErreurMysql(code, etat, QString::fromUtf8(message)), code,
                       etat);
    }
    if (octet(0) != 10) throw erreurTls(QStringLiteral("protocole du serveur inconnu"));
    const qsizetype finVersion = salut.indexOf('\0', 1);
    if (finVersion < 0) throw erreurTls(QStringLiteral("réponse du serveur illisible"));
    // After the version's NUL come a 4-byte connection id, 8 bytes of challenge and a filler, then
    // the low capability bytes. A six-character version ends at index 7, which puts the flags at 7
    // + 1 + 4 + 8 + 1 = 21.
    const qsizetype capacites = finVersion + 1 + 4 + 8 + 1;
    const quint32 bas = quint32(octet(capacites)) | quint32(octet(capacites + 1)) << 8;
    if (!(bas & kClientSsl)) throw erreurTls(QStringLiteral("le serveur n'accepte pas TLS"));
}

// A 4-byte header and a 32-byte body: capabilities, largest packet, character set, then 23 zero
// bytes. It is the login packet cut off before the user name, which tells the server to switch to
// TLS.
QByteArray demandeSsl() {
    QByteArray p(4 + 32, '\0');
    p[0] = 32;
    // The greeting carried sequence 0, so the answer must carry 1.
    p[3] = 1;  // sequence
    const quint32 capacites = kClientLongPassword | kClientProtocol41 | kClientSsl | kClientSecureConnection;
    for (int i = 0; i < 4; ++i) p[4 + i] = char((capacites >> (8 * i)) & 0xff);
    const quint32 paquetMax = 16 * 1024 * 1024;
    for (int i = 0; i < 4; ++i) p[8 + i] = char((paquetMax >> (8 * i)) & 0xff);
    p[12] = char(45);  // utf8mb4_general_ci
    return p;
}

// Takes the oldest entry of the thread's OpenSSL error queue. The queue can be empty, for instance
// when the peer just hangs up, hence the general text.
QString erreurSsl() {
    const unsigned long e = ERR_get_error();
    if (!e) return QStringLiteral("poignée de main TLS refusée");
    char texte[256];
    ERR_error_string_n(e, texte, sizeof texte);
    return QString::fromLatin1(texte);
}

QString hex(const unsigned char* d, unsigned n) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(d), qsizetype(n)).toHex());
}

// A failed digest gives an empty string, so callers must treat an empty fingerprint as no
// fingerprint.
QString empreinte(const QByteArray& der, const EVP_MD* md) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    if (EVP_Digest(der.constData(), size_t(der.size()), d, &n, md, nullptr) != 1) return {};
    return hex(d, n);
}

}  // namespace

QByteArray lireCertificatServeur(const QString& hote, unsigned port, Echeance e) {
    // Declared before the TLS objects, so it is destroyed after them. SSL_set_fd does not take
    // ownership of the descriptor; this object alone closes it.
    Socket s;
    connecterTcp(s, hote, port, e);
    lireSalut(s.fd, e);
    ecrireTout(s.fd, demandeSsl(), e);

    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    if (!ctx) throw erreurTls(erreurSsl());
    // The certificate is judged by its fingerprint (or the caller's CA), not by this handshake.
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_NONE, nullptr);
    std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), &SSL_free);
    if (!ssl || SSL_set_fd(ssl.get(), s.fd) != 1) throw erreurTls(erreurSsl());
    // SSL_get_error also looks at the error queue, so an entry left by earlier work could be
    // mistaken for a failure of this handshake.
    ERR_clear_error();
    for (;;) {
        // On a non-blocking socket the handshake stops whenever it would have to wait. The reason
        // tells which direction to wait for, and the same call is then repeated.
        const int r = SSL_connect(ssl.get());
        if (r == 1) break;
        const int raison = SSL_get_error(ssl.get(), r);
        if (raison == SSL_ERROR_WANT_READ)
            attendre(s.fd, POLLIN, e);
        else if (raison == SSL_ERROR_WANT_WRITE)
            attendre(s.fd, POLLOUT, e);
        else
            throw erreurTls(erreurSsl());
    }
    std::unique_ptr<X509, decltype(&X509_free)> cert(SSL_get1_peer_certificate(ssl.get()), &X509_free);
    if (!cert) throw erreurTls(QStringLiteral("le serveur ne présente aucun certificat"));
    // The first call, given null, only measures. The second writes and moves its pointer past the
    // end, hence the separate `p`.
    const int n = i2d_X509(cert.get(), nullptr);
    if (n <= 0) throw erreurTls(QStringLiteral("certificat du serveur illisible"));
    QByteArray der(n, '\0');
    auto* p = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(cert.get(), &p);
    SSL_shutdown(ssl.get());  // one close_notify, no wait for the answer
    return der;
}

namespace {

// Every certificate of a PEM text, in a store of its own.
std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> magasinCA(const QByteArray& pem, int* nombre) {
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> magasin(X509_STORE_new(), &X509_STORE_free);
    *nombre = 0;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    if (!magasin || !bio) return magasin;
    // The store takes its own reference to each certificate, so the one read here is freed in any
    // case. Text without a readable certificate leaves the count at 0.
    while (X509* x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        if (X509_STORE_add_cert(magasin.get(), x) == 1) ++*nombre;
        X509_free(x);
    }
    ERR_clear_error();  // the end of the text reads as an error
    return magasin;
}

}  // namespace

int certificatsCA(const QByteArray& pemCA) {
    int n = 0;
    magasinCA(pemCA, &n);
    return n;
}

std::optional<QString> verifierParCA(const QByteArray& der, const QByteArray& pemCA) {
    int n = 0;
    auto magasin = magasinCA(pemCA, &n);
    // Without a single CA certificate no chain can be built, so this gets its own message rather
    // than a verification error.
    if (n == 0) return QStringLiteral("certificat de l'autorité de l'installation illisible");
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<X509, decltype(&X509_free)> serveur(d2i_X509(nullptr, &p, long(der.size())), &X509_free);
    if (!serveur) return QStringLiteral("certificat du serveur illisible");
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), &X509_STORE_CTX_free);
    // The null argument means that no intermediate certificates are supplied: the chain must be
    // built from those in `pemCA`.
    if (!ctx || X509_STORE_CTX_init(ctx.get(), magasin.get(), serveur.get(), nullptr) != 1)
        return QStringLiteral("vérification impossible");
    // Makes the verification also require that the certificate may be used for a TLS server.
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_SERVER);
    const bool ok = X509_verify_cert(ctx.get()) == 1;
    const int code = X509_STORE_CTX_get_error(ctx.get());
    ERR_clear_error();
    if (ok) return std::nullopt;
    return QStringLiteral("certificat du serveur non émis par l'autorité de l'installation (%1)")
        .arg(QString::fromUtf8(X509_verify_cert_error_string(code)));
}

QString empreinteSha256(const QByteArray& der) { return empreinte(der, EVP_sha256()); }
QString empreinteSha1(const QByteArray& der) { return empreinte(der, EVP_sha1()); }

QString empreinteCourte(const QString& h) {
    QStringList octets;
    // Stops after 8 bytes, that is 16 digits, and the ellipsis marks anything longer: the 64
    // digits of a SHA-256 give eight pairs and "…". A lone last digit is left out.
    for (qsizetype i = 0; i + 1 < h.size() && octets.size() < 8; i += 2) octets << h.mid(i, 2);
    return octets.join(u':') + (h.size() > 16 ? QStringLiteral("…") : QString());
}

}  // namespace certificat

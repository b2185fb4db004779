/*
 * Opens MySQL connections against small fake servers on the loopback interface and checks how, and
 * how fast, each opening fails. A FauxServeur plays one scripted behaviour on its own thread while
 * the test thread calls MysqlConnexion::ouvrir and examines the DbErreur it throws. Elapsed time
 * is bounded in several tests, because a failure that comes too late is itself an error here. The
 * last test uses the same fake server as an open port for the network probe.
 */
#include "platform/mysql_connexion.h"
#include "platform/reseau_local.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// A loopback listener that plays a server: it accepts and then does what the test asks.
class FauxServeur {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back. listen
    // runs before the thread starts, so a client can connect as soon as the constructor returns,
    // even if accept has not been reached yet.
    explicit FauxServeur(std::function<void(int)> comportement) : comportement_(std::move(comportement)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t l = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 8);
        fil_ = std::thread([this] {
            // Waits at most ten seconds for a client, then serves a single connection and ends, so
            // each opening under test needs its own server.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0 || arret_) return;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c >= 0) {
                comportement_(c);
                ::close(c);
            }
        });
    }
    ~FauxServeur() {
        // The order matters: the flag is set before shutdown wakes the poll, so the thread sees it
        // and leaves. The descriptor is closed only after the join, when the thread can no longer
        // use it. The join also waits for the behaviour, which therefore has to return once its
        // client has gone.
        arret_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        fil_.join();
        ::close(fd_);
    }
    unsigned port() const { return port_; }

private:
    std::function<void(int)> comportement_;
    int fd_ = -1;
    unsigned port_ = 0;
    // Atomic because the test thread writes it while the server thread reads it.
    std::atomic<bool> arret_{false};
    std::thread fil_;
};

// A CA certificate of the test's own, as PEM text.
QByteArray caAutoSignee() {
    // Builds a throwaway certificate valid for one hour from now, with a fresh key on each call.
    EVP_PKEY* cle = EVP_RSA_gen(2048);
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, cle);
    X509_NAME* nom = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(nom, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("CA de test"), -1, -1,
                               0);
    // Issuer and subject are the same name, which is what self-signed means. Signing comes after
    // all the fields are set because the signature covers them.
    X509_set_issuer_name(x, nom);
    X509_sign(x, cle, EVP_sha256());
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, x);
    char* data = nullptr;
    const long n = BIO_get_mem_data(b, &data);
    // `data` points into the BIO's own memory, so the text is copied before BIO_free.
    QByteArray pem(data, int(n));
    BIO_free(b);
    X509_free(x);
    EVP_PKEY_free(cle);
    return pem;
}

ParametresConnexion vers(unsigned port, int delaiMs) {
    ParametresConnexion p;
    p.hote = QStringLiteral("127.0.0.1");
    p.port = port;
    p.motDePasse = QStringLiteral("x");
    p.delaiConnexionMs = delaiMs;
    return p;
}

}  // namespace

// The deadline covers the whole opening: a server that answers a byte at a time, slowly enough to
// keep any per-read time-out happy, is still cut at the deadline.
TEST(MysqlConnexionDelai, LOuvertureEstBorneeDansSonEnsemble) {
    struct Cas {
        const char* nom;
        std::function<void(int)> serveur;
    };
    const Cas cas[] = {
        {"muet",
         [](int c) {
             // Sends nothing and blocks until the client closes, so only the client's deadline can
             // end the exchange.
             char b;
             ::recv(c, &b, 1, 0);
         }},
        {"goutte_a_goutte",
         [](int c) {
             // The literal is split in two because a hexadecimal escape takes as many hex digits
             // as follow it: joined, the last escape would swallow the digits of the version text.
             const char salut[] =
                 "\x4a\x00\x00\x00\x0a"
                 "10.11.0-MariaDB";
             // The size less one leaves out the terminating zero. That makes 20 bytes with 300 ms
             // after each, about six seconds in all, far beyond the one-second deadline.
             for (size_t i = 0; i < sizeof salut - 1; ++i) {
                 // MSG_NOSIGNAL turns a write to a closed connection into an error return instead
                 // of a SIGPIPE that would kill the test program.
                 if (::send(c, salut + i, 1, MSG_NOSIGNAL) <= 0) return;
                 pollfd p{c, POLLIN, 0};
                 // Serves as the pause between bytes: poll returns 0 when the 300 ms pass quietly,
                 // and anything else ends the sending.
                 if (::poll(&p, 1, 300) != 0) return;  // the client left
             }
         }},
    };
    // With or without the installation's CA: the certificate is read first either way.
    for (const bool avecCA : {false, true})
        for (const Cas& c : cas) {
            FauxServeur serveur(c.serveur);
            ParametresConnexion p = vers(serveur.port(), 1000);
            if (avecCA) p.caPem = caAutoSignee();  // never reached: the server never shows a certificate
            QElapsedTimer chrono;
            chrono.start();
            try {
                MysqlConnexion::ouvrir(p);
                ADD_FAILURE() << c.nom << " : attendu un échec";
            } catch (const DbErreur& e) {
                EXPECT_EQ(e.genre(), DbErreur::Genre::connexion) << c.nom;
            }
            // The lower bound shows that the deadline ended the attempt and not some earlier
            // error; the upper one leaves a margin over the 1000 ms asked.
            EXPECT_GE(chrono.elapsed(), 900) << c.nom;
            EXPECT_LT(chrono.elapsed(), 2000) << c.nom;
        }
}

// A configured CA that cannot be read refuses at once, before anything is sent: no fallback to the
// first server met.
struct CasCaIllisible {
    // Each row fills one of the two sources, PEM text or file path, and leaves the other empty.
    const char* nom;
    QByteArray pem;
    QString fichier;
};

class CaIllisible : public ::testing::TestWithParam<CasCaIllisible> {};

TEST_P(CaIllisible, RefuseSansContacterLeServeur) {
    // Incremented on the server's thread and read on the test's, hence atomic.
    std::atomic<int> contacts{0};
    FauxServeur serveur([&](int) { ++contacts; });
    ParametresConnexion p = vers(serveur.port(), 1000);
    p.caPem = GetParam().pem;
    p.fichierCA = GetParam().fichier;
    // Accepting unknown servers is the setting most likely to let the connection through, so the
    // refusal shows that it does not override an unreadable CA.
    p.accepterServeurInconnu = true;
    try {
        MysqlConnexion::ouvrir(p);
        ADD_FAILURE() << "attendu un refus";
    } catch (const DbErreur& e) {
        EXPECT_EQ(e.genre(), DbErreur::Genre::certificatRefuse);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Certificat de l'autorité de l'installation illisible")))
            << e.message().toStdString();
    }
    EXPECT_EQ(contacts, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, CaIllisible,
                         ::testing::Values(CasCaIllisible{"texteQuiNEstPasUnCertificat", "pas un certificat", {}},
                                           CasCaIllisible{"pemTronque", "-----BEGIN CERTIFICATE-----\nMIIB\n", {}},
                                           CasCaIllisible{"fichierAbsent", {}, QStringLiteral("/nulle/part/ca.pem")},
                                           CasCaIllisible{
                                               "fichierQuiNEstPasUnCertificat", {}, QStringLiteral("/etc/passwd")}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST(MysqlConnexionDelai, UnServeurQuiNeParlePasTlsEstRefuse) {
    // A greeting without the TLS capability.
    FauxServeur serveur([](int c) {
        QByteArray p;
        p += char(10);
        p += "10.11.0-MariaDB";
        p += '\0';
        p += QByteArray(4, '\1');  // thread id
        p += QByteArray(8, 'a');   // scramble
        p += '\0';
        p += QByteArray("\xff\xf7", 2);  // capabilities without CLIENT_SSL (0x0800)
        QByteArray paquet;
        // The packet header is three bytes of length, lowest first, then a sequence number. The
        // payload is 32 bytes, so its length fits in the first byte and the two others are zero.
        paquet += char(p.size());
        paquet += QByteArray(2, '\0');
        paquet += '\0';
        paquet += p;
        ::send(c, paquet.constData(), size_t(paquet.size()), MSG_NOSIGNAL);
        // Holds the connection open until the client reacts, so the error comes from the greeting
        // and not from a dropped connection.
        char b;
        ::recv(c, &b, 1, 0);
    });
    try {
        MysqlConnexion::ouvrir(vers(serveur.port(), 3000));
        FAIL();
    } catch (const DbErreur& e) {
        EXPECT_TRUE(e.message().contains("TLS")) << e.message().toStdString();
    }
}

// Port 1 is expected to have no listener, so the system refuses at once; the bound of 1000 under a
// deadline of 5000 shows that the refusal is not waited out.
TEST(MysqlConnexionDelai, UnPortFermeEchoueAussitot) {
    QElapsedTimer chrono;
    chrono.start();
    EXPECT_THROW(MysqlConnexion::ouvrir(vers(1, 5000)), DbErreur);
    EXPECT_LT(chrono.elapsed(), 1000);
}

TEST(ReseauSysteme, SondeLesPortsOuvertsDUnLot) {
    FauxServeur serveur([](int) {});
    ReseauSysteme reseau;
    QElapsedTimer chrono;
    chrono.start();
    // 127.0.0.4 refuses (nothing listens there on that port); the text is no address.
    const QList<bool> r = reseau.sonder({"127.0.0.1", "127.0.0.4", "pas-une-adresse"}, serveur.port(), 500);
    EXPECT_EQ(r, QList<bool>({true, false, false}));
    // The time limit holds for the batch: three probes of 500 ms one after the other could take
    // 1500.
    EXPECT_LT(chrono.elapsed(), 600);
    EXPECT_TRUE(reseau.adressesInterfaces().contains("127.0.0.1"));
}

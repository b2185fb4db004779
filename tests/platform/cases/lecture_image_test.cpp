// The bounded image reader over a logo address: a loopback HTTP server answers each way a remote
// address can go wrong, and the reader refuses all but a real picture within its size and time.

#include "platform/lecture_image.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <string>

namespace lecture_image_test {

// Encodes a real square picture of `cote` pixels a side. With 8 it stays well under the 4096 bytes
// the tests allow, and the reader must give back that same 8×8 size.
QByteArray png(int cote) {
    QImage i(cote, cote, QImage::Format_RGB32);
    i.fill(Qt::blue);
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    i.save(&b, "PNG");
    return octets;
}

// The two oversized answers carry the same body and differ only in the Content-Length header: one
// announces its excess, the other shows it only as the bytes arrive.
enum class Reponse { image, tropGrosDeclare, tropGrosSansLongueur, lente, texte, introuvable };

// Answers every request in the way asked, on the thread of the test (whose reader runs its event loop).
class ServeurLogo {
public:
    explicit ServeurLogo(Reponse r) : reponse_(r) {
        // With no port given the system picks a free one, which adresse() reads back, so tests
        // running side by side do not collide.
        serveur_.listen(QHostAddress::LocalHost);
        QObject::connect(&serveur_, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket* s = serveur_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in several pieces. They are gathered until the blank
                    // line that ends the HTTP headers, and only then is the answer sent.
                    requete_ += s->readAll();
                    if (requete_.contains("\r\n\r\n")) repondre(s);
                });
                // Deletion is deferred to the event loop because the socket is still emitting its
                // own signal at this point.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl adresse() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/logo.png").arg(serveur_.serverPort())); }

private:
    void repondre(QTcpSocket* s) {
        // Matches the limit the test gives to lireDistante, so a body of max + 1, 4097 bytes, is
        // over by a single byte.
        const qint64 max = 4096;
        auto envoyer = [s](const QByteArray& type, const QByteArray& corps, bool longueur, const QByteArray& statut) {
            QByteArray tete = "HTTP/1.1 " + statut + "\r\nContent-Type: " + type + "\r\nConnection: close\r\n";
            // Without this header the body ends only when the connection closes, so the client
            // cannot know the size in advance.
            if (longueur) tete += "Content-Length: " + QByteArray::number(corps.size()) + "\r\n";
            s->write(tete + "\r\n" + corps);
            s->flush();
            // Closes only after the bytes still queued have been written, so the answer is not cut
            // short.
            s->disconnectFromHost();
        };
        switch (reponse_) {
            case Reponse::image:
                return envoyer("image/png", png(8), true, "200 OK");
            case Reponse::tropGrosDeclare:
                return envoyer("image/png", QByteArray(max + 1, 'x'), true, "200 OK");
            case Reponse::tropGrosSansLongueur:
                return envoyer("image/png", QByteArray(max + 1, 'x'), false, "200 OK");
            case Reponse::texte:
                // The header claims image/png over an HTML body, so a reader that relied on the
                // declared type would accept it.
                return envoyer("image/png", "<html><body>pas une image</body></html>", true, "200 OK");
            case Reponse::introuvable:
                return envoyer("text/plain", "absent", true, "404 Not Found");
            case Reponse::lente:
                // The headers promise a picture whose bytes never come.
                s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100\r\n\r\n");
                s->flush();
                // The socket is left open on purpose: no disconnection comes to end the wait, so
                // it is the reader's own time limit that must do it.
                return;
        }
    }

    Reponse reponse_;
    QTcpServer serveur_;
    QByteArray requete_;
};

// One server behaviour and what the reader must make of it. `raison` is compared as a prefix, so
// details may follow it in the actual message.
struct CasDistant {
    const char* nom;
    Reponse reponse;
    bool lue;
    const char* raison;  // beginning of the reason of a refusal
};

class LogoDistant : public ::testing::TestWithParam<CasDistant> {};

TEST_P(LogoDistant, SeuleUneImageDansSaTailleEtSonDelaiEstLue) {
    const CasDistant& c = GetParam();
    ServeurLogo serveur(c.reponse);
    QString erreur;
    const auto image = lecture_image::lireDistante(serveur.adresse(), 4096, 1500, &erreur);
    // An ASSERT rather than an EXPECT: the size check below dereferences `image`, which must hold
    // a value by then. The reader's message is printed to explain an unexpected refusal.
    ASSERT_EQ(image.has_value(), c.lue) << erreur.toStdString();
    if (c.lue) {
        EXPECT_EQ(image->size(), QSize(8, 8));
    } else {
        // The expected reasons hold accented letters, hence the conversion from UTF-8.
        EXPECT_TRUE(erreur.startsWith(QString::fromUtf8(c.raison))) << erreur.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Reponses, LogoDistant,
                         ::testing::Values(CasDistant{"image", Reponse::image, true, ""},
                                           CasDistant{"tropGrosDeclare", Reponse::tropGrosDeclare, false,
                                                      "image trop volumineuse"},
                                           CasDistant{"tropGrosSansLongueur", Reponse::tropGrosSansLongueur, false,
                                                      "image trop volumineuse"},
                                           CasDistant{"lente", Reponse::lente, false, "délai dépassé"},
                                           CasDistant{"pasUneImage", Reponse::texte, false, "pas une image"},
                                           CasDistant{"introuvable", Reponse::introuvable, false, ""}),
                         [](const ::testing::TestParamInfo<CasDistant>& i) { return std::string(i.param.nom); });

TEST(LogoDistant, UneAdresseAutreQueHttpNEstPasDemandee) {
    // No server is started, since these must be refused on the address alone. The last text gives
    // a QUrl without a scheme and gets the same message as a wrong scheme.
    for (const char* a : {"ftp://127.0.0.1/logo.png", "file:///etc/passwd", "pas une adresse"}) {
        QString erreur;
        EXPECT_FALSE(lecture_image::lireDistante(QUrl(QString::fromLatin1(a)), 4096, 1500, &erreur)) << a;
        EXPECT_EQ(erreur, QStringLiteral("adresse non prise en charge")) << a;
    }
}

TEST(LogoDistant, LeDecodageRefuseUneImageAuxDimensionsDemesurees) {
    // A JPEG whose frame header declares 65 535 × 65 535 pixels: refused before any pixel is allocated.
    QImage petite(8, 8, QImage::Format_RGB32);
    petite.fill(Qt::blue);
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(petite.save(&b, "JPEG"));
    // FF C0 is the JPEG marker that opens a baseline frame header. indexOf gives -1 when it is
    // absent, which the next assertion catches before the bytes are altered.
    const qsizetype sof = octets.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // After the marker come two bytes of length and one of precision, so height and width, two
    // bytes each, start at offset 5. Four FF bytes set both to 65,535 while the file itself stays
    // tiny.
    octets.replace(sof + 5, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
    QString erreur;
    EXPECT_FALSE(lecture_image::decoder(octets, &erreur));
    EXPECT_EQ(erreur, QStringLiteral("dimensions de l'image refusées"));
    // The same decoder accepts an ordinary picture, so the refusal above comes from the dimensions
    // and not from a decoder that rejects everything.
    EXPECT_TRUE(lecture_image::decoder(png(8)).has_value());
}

}  // namespace lecture_image_test

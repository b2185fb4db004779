/*
 * Writes a block of bytes to a serial terminal in one call, then holds the port open for a while.
 * The order is fixed: check the speed, open, check the device, set the line raw, write, wait for
 * the output queue to empty, hold. One clock bounds the waits, and the descriptor's owner closes
 * the port on success and error alike.
 */
#include "platform/serie_ponctuelle.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace serie {

namespace {

// An unknown speed leaves *s unset, so the result must be tested before *s is used.
bool vitesse(qint64 baud, speed_t* s) {
    switch (baud) {
        case 1200:
            *s = B1200;
            return true;
        case 2400:
            *s = B2400;
            return true;
        case 4800:
            *s = B4800;
            return true;
        case 9600:
            *s = B9600;
            return true;
        case 19200:
            *s = B19200;
            return true;
        case 38400:
            *s = B38400;
            return true;
        case 57600:
            *s = B57600;
            return true;
        case 115200:
            *s = B115200;
            return true;
        default:
            return false;
    }
}

QString raison(int e) {
    switch (e) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return QStringLiteral("port introuvable");
        case EACCES:
        case EPERM:
            return QStringLiteral("accès refusé");
        case EBUSY:
            return QStringLiteral("port occupé");
        case EIO:
            return QStringLiteral("erreur d'entrée-sortie");
        default:
            return QString::fromLocal8Bit(std::strerror(e));
    }
}

// Closes the port on each return path of ecrireUneFois; the negative number of a failed open is
// left alone.
class Descripteur {
public:
    explicit Descripteur(int fd) : fd_(fd) {}
    ~Descripteur() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

// A byte costs ten bits with its start and stop bits: 20 bytes at 19200 take 10.4 ms, rounded up
// to 11, and give 31.
int attentePour(qsizetype octets, qint64 baud) { return int(std::ceil(double(octets) * 10000.0 / double(baud))) + 20; }

QString ecrireUneFois(const QString& port, qint64 baud, const QByteArray& octets, int maintienMs, int delaiMaxMs) {
    if (baud <= 0) return QStringLiteral("vitesse %1 invalide").arg(baud);
    speed_t s;
    if (!vitesse(baud, &s)) return QStringLiteral("vitesse %1 non prise en charge").arg(baud);
    QElapsedTimer horloge;
    horloge.start();

    // O_NONBLOCK keeps the open from waiting for a carrier; O_NOCTTY keeps the port from becoming
    // the process's controlling terminal.
    Descripteur d(::open(port.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (d.fd() < 0) return raison(errno);
    struct stat st {};
    if (::fstat(d.fd(), &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(d.fd()))
        return QStringLiteral("ce n'est pas un port série");

    termios t{};
    if (::tcgetattr(d.fd(), &t) != 0) return raison(errno);
    ::cfmakeraw(&t);
    t.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    ::cfsetispeed(&t, s);
    ::cfsetospeed(&t, s);
    if (::tcsetattr(d.fd(), TCSANOW, &t) != 0) return raison(errno);

    qsizetype ecrits = 0;
    while (ecrits < octets.size()) {
        const ssize_t n = ::write(d.fd(), octets.constData() + ecrits, size_t(octets.size() - ecrits));
        if (n > 0) {
            ecrits += n;
            continue;
        }
        // A full queue or a signal is no failure: the loop waits for room, 100 ms at most per
        // turn, then tries again while time is left.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return raison(errno);
        const qint64 reste = delaiMaxMs - horloge.elapsed();
        if (reste <= 0) return QStringLiteral("délai d'écriture dépassé");
        pollfd p{d.fd(), POLLOUT, 0};
        ::poll(&p, 1, int(std::min<qint64>(reste, 100)));
    }
    // Until the bytes have left the output queue (tcdrain could wait forever on a stuck line).
    for (;;) {
        int enAttente = 0;
        if (::ioctl(d.fd(), TIOCOUTQ, &enAttente) != 0 || enAttente <= 0) break;
        if (horloge.elapsed() >= delaiMaxMs) return QStringLiteral("délai d'écriture dépassé");
        QThread::msleep(2);
    }
    const qint64 reste = delaiMaxMs - horloge.elapsed();
    // The hold is cut to the time left: with 3000 ms allowed, 2900 spent and 200 asked, it lasts
    // 100 and still counts as success.
    if (maintienMs > 0 && reste > 0) QThread::msleep(ulong(std::min<qint64>(maintienMs, reste)));
    return {};
}

}  // namespace serie

/*
 * Runs one timed exchange on a serial device: check the path and speed, open, set the line raw,
 * write, wait for the output queue to empty, then collect bytes. A clock started on entry bounds
 * the write and the emptying, and listening begins only if its full time still fits. A failure
 * returns at once with its kind and a French text, and the descriptor's owner closes the port on
 * every way out.
 */
#include "platform/serie/echange_serie.h"

#include <QElapsedTimer>
#include <QFile>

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

// Finds the termios constant for a speed; one outside the table gives false and leaves *v
// untouched.
bool vitesseTermios(qint64 baud, speed_t* v) {
    static const std::pair<qint64, speed_t> table[] = {
        {50, B50},         {75, B75},         {110, B110},        {134, B134},       {150, B150},
        {200, B200},       {300, B300},       {600, B600},        {1200, B1200},     {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},      {19200, B19200},   {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400},  {460800, B460800}, {500000, B500000},
        {576000, B576000}, {921600, B921600}, {1000000, B1000000}};
    for (const auto& [b, s] : table)
        if (b == baud) {
            *v = s;
            return true;
        }
    return false;
}

QString texteErrnoSerie(int e) {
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

// Owns the descriptor and closes it when it goes out of scope, unless the open failed. Copying is
// deleted because two owners would close the same number twice.
class DescripteurSerie {
public:
    explicit DescripteurSerie(int fd) : fd_(fd) {}
    ~DescripteurSerie() {
        if (fd_ >= 0) ::close(fd_);
    }
    DescripteurSerie(const DescripteurSerie&) = delete;
    DescripteurSerie& operator=(const DescripteurSerie&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

ResultatEchange echecPort(const QString& texte) {
    ResultatEchange r;
    r.echec = ResultatEchange::Echec::port;
    r.erreur = texte;
    return r;
}

ResultatEchange echecDelai(int limiteMs) {
    ResultatEchange r;
    r.echec = ResultatEchange::Echec::delai;
    r.erreur = QStringLiteral("délai de %1 ms dépassé").arg(limiteMs);
    return r;
}

}  // namespace

// Each byte takes ten bits on the line, start and stop bits included, hence 10000 / baud in ms. 12
// bytes at 1200 need 100 ms and give 120. The speed must be above zero.
int attentePour(qsizetype octets, qint64 baud) { return int(std::ceil(double(octets) * 10000.0 / double(baud))) + 20; }

ResultatEchange echangerSerie(const DemandeEchange& d) {
    QElapsedTimer horloge;
    horloge.start();
    // Held at 0 or more, because poll takes a negative timeout as a wait without end.
    const auto reste = [&] { return qMax<qint64>(0, d.limiteMs - horloge.elapsed()); };

    if (d.port.isEmpty()) return echecPort(QStringLiteral("Port série non configuré"));
    struct stat s {};
    if (::stat(QFile::encodeName(d.port).constData(), &s) != 0) return echecPort(texteErrnoSerie(errno));
    if (!S_ISCHR(s.st_mode)) return echecPort(QStringLiteral("ce n'est pas un port série"));
    if (d.baud <= 0) return echecPort(QStringLiteral("vitesse de %1 bauds impossible").arg(d.baud));
    speed_t v{};
    if (!vitesseTermios(d.baud, &v))
        return echecPort(QStringLiteral("vitesse de %1 bauds non prise en charge").arg(d.baud));

    // Non-blocking: opening never waits for a carrier, and every wait below is bounded.
    DescripteurSerie port(::open(QFile::encodeName(d.port).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (port.fd() < 0) return echecPort(texteErrnoSerie(errno));
    // Asked again on the open descriptor, since the path may have come to name something else
    // after the stat above; isatty also turns away character devices that are not terminals, such
    // as /dev/null.
    if (::fstat(port.fd(), &s) != 0 || !S_ISCHR(s.st_mode) || !::isatty(port.fd()))
        return echecPort(QStringLiteral("ce n'est pas un port série"));

    termios t{};
    if (::tcgetattr(port.fd(), &t) != 0) return echecPort(texteErrnoSerie(errno));
    ::cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at 0 a read returns at once with what is there, so the waiting is left
    // to poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, v);
    ::cfsetospeed(&t, v);
    if (::tcsetattr(port.fd(), TCSANOW, &t) != 0) return echecPort(texteErrnoSerie(errno));
    // What waited before the port was opened is not part of this exchange.
    ::tcflush(port.fd(), TCIFLUSH);

    qsizetype ecrits = 0;
    while (ecrits < d.envoi.size()) {
        const ssize_t n = ::write(port.fd(), d.envoi.constData() + ecrits, size_t(d.envoi.size() - ecrits));
        if (n > 0) {
            ecrits += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return echecPort(texteErrnoSerie(errno));
        if (reste() == 0) return echecDelai(d.limiteMs);
        pollfd p{port.fd(), POLLOUT, 0};
        ::poll(&p, 1, int(qMin<qint64>(reste(), 50)));
    }
    // Wait until the bytes have left the port, bounded like the rest.
    for (;;) {
        int enAttente = 0;
        // TIOCOUTQ counts the bytes still in the output queue; a device that cannot answer is
        // taken as emptied.
        if (::ioctl(port.fd(), TIOCOUTQ, &enAttente) != 0 || enAttente <= 0) break;
        if (reste() == 0) return echecDelai(d.limiteMs);
        ::usleep(2000);
    }

    ResultatEchange r;
    if (d.ecouteMs <= 0) return r;
    // The listening time is not shortened to fit: with 200 ms left and ecouteMs at 300 the result
    // is a timeout, although the bytes have gone out.
    if (reste() < d.ecouteMs) return echecDelai(d.limiteMs);
    QElapsedTimer ecoute;
    ecoute.start();
    char tampon[512];
    for (;;) {
        const qint64 restant = d.ecouteMs - ecoute.elapsed();
        if (restant <= 0) break;
        pollfd p{port.fd(), POLLIN, 0};
        const int pret = ::poll(&p, 1, int(restant));
        if (pret < 0 && errno != EINTR) return echecPort(texteErrnoSerie(errno));
        if (pret <= 0) continue;
        if (p.revents & (POLLERR | POLLNVAL)) return echecPort(QStringLiteral("le port %1 a été fermé").arg(d.port));
        const ssize_t n = ::read(port.fd(), tampon, sizeof tampon);
        if (n > 0) {
            // Bytes beyond maxOctets are still read but dropped, so the input queue keeps
            // emptying. With maxOctets at 10 and 8 already kept, a read of 5 adds 2.
            const qsizetype garde = qMin<qsizetype>(n, d.maxOctets - r.recu.size());
            if (garde > 0) r.recu.append(tampon, garde);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // A device that went away ends the listening with what came before.
            if (errno == EIO) break;
            return echecPort(texteErrnoSerie(errno));
        } else if (p.revents & POLLHUP) {
            // The other end hung up: nothing more will come; do not spin until the end.
            ::usleep(5000);
        }
    }
    return r;
}

}  // namespace serie

/*
 * Lists the machine's own addresses and tests many IPv4 hosts for one open TCP port in parallel.
 * The probe starts a non-blocking connect for each usable host, then one poll loop settles the
 * pending sockets until none is left or the shared deadline passes. Results keep the order of the
 * input list, and a host that fails at any stage stays false.
 */
#include "platform/reseau_local.h"

#include <QNetworkInterface>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

QStringList ReseauSysteme::adressesInterfaces() {
    QStringList adresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces)
        for (const QNetworkAddressEntry& e : i.addressEntries()) adresses << e.ip().toString();
    return adresses;
}

QList<bool> ReseauSysteme::sonder(const QStringList& hotes, unsigned port, int delaiMs) {
    QList<bool> trouves(hotes.size(), false);
    std::vector<pollfd> attente;
    std::vector<qsizetype> indices;
    for (qsizetype i = 0; i < hotes.size(); ++i) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        // inet_pton takes numeric IPv4 only, so a host name or an IPv6 text is skipped and stays
        // false.
        if (::inet_pton(AF_INET, hotes[i].toLatin1().constData(), &a.sin_addr) != 1) continue;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            trouves[i] = true;
            ::close(fd);
        } else if (errno == EINPROGRESS) {
            attente.push_back(pollfd{fd, POLLOUT, 0});
            // Links attente[k] back to its host, since settled hosts leave gaps: if host 0 is
            // refused at once, host 1 sits at k = 0.
            indices.push_back(i);
        } else {
            ::close(fd);
        }
    }
    // One deadline for the whole batch.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    std::vector<bool> fini(attente.size(), false);
    size_t restants = attente.size();
    while (restants > 0) {
        const auto reste =
            std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now()).count();
        if (reste <= 0) break;
        const int r = ::poll(attente.data(), nfds_t(attente.size()), int(reste));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        for (size_t k = 0; k < attente.size(); ++k) {
            if (fini[k] || attente[k].revents == 0) continue;
            // A failed connect wakes poll too; SO_ERROR tells the outcome, 0 meaning connected.
            int err = 0;
            socklen_t l = sizeof err;
            ::getsockopt(attente[k].fd, SOL_SOCKET, SO_ERROR, &err, &l);
            if (err == 0 && (attente[k].revents & POLLOUT)) trouves[indices[k]] = true;
            fini[k] = true;
            ::close(attente[k].fd);
            attente[k].fd = -1;  // poll ignores it from now on
            --restants;
        }
    }
    // Probes still pending at the end are closed here; the settled ones were closed in the loop.
    for (size_t k = 0; k < attente.size(); ++k)
        if (!fini[k]) ::close(attente[k].fd);
    return trouves;
}

#pragma once
// A serial device for tests: an openpty() pair in raw mode. The code under test opens the slave
// path as its port; a simulator thread reads and writes the master side. The pair keeps a slave
// descriptor of its own open, so the master never sees a hang-up between two exchanges.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace testserie {

class PseudoTerminal {
public:
    PseudoTerminal() {
        termios t{};
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B9600);
        ::cfsetospeed(&t, B9600);
        char nom[128] = {};
        if (::openpty(&maitre_, &esclave_, nom, &t, nullptr) == 0) {
            chemin_ = QString::fromLocal8Bit(nom);
            ::fcntl(maitre_, F_SETFL, ::fcntl(maitre_, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PseudoTerminal() {
        arreter();
        if (maitre_ >= 0) ::close(maitre_);
        if (esclave_ >= 0) ::close(esclave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool valide() const { return maitre_ >= 0 && !chemin_.isEmpty(); }
    QString chemin() const { return chemin_; }
    int maitre() const { return maitre_; }

    // Runs `tour` in a loop on a thread of its own until arreter(); each turn gets what arrived
    // on the master side since the last one (possibly nothing) after waiting at most 10 ms.
    void simuler(std::function<void(const QByteArray& recu)> tour) {
        arreter();
        fin_ = false;
        fil_ = std::thread([this, tour = std::move(tour)] {
            while (!fin_) {
                pollfd p{maitre_, POLLIN, 0};
                QByteArray recu;
                if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                    char b[512];
                    const ssize_t n = ::read(maitre_, b, sizeof b);
                    if (n > 0) recu = QByteArray(b, n);
                }
                if (!recu.isEmpty()) {
                    std::lock_guard l(verrou_);
                    tout_ += recu;
                }
                tour(recu);
            }
        });
    }
    void arreter() {
        fin_ = true;
        if (fil_.joinable()) fil_.join();
    }
    // What the device side has received so far.
    QByteArray recu() const {
        std::lock_guard l(verrou_);
        return tout_;
    }
    void effacer() {
        std::lock_guard l(verrou_);
        tout_.clear();
    }
    void ecrire(const QByteArray& octets) const {
        [[maybe_unused]] auto n = ::write(maitre_, octets.constData(), size_t(octets.size()));
    }

private:
    int maitre_ = -1;
    int esclave_ = -1;
    QString chemin_;
    std::thread fil_;
    std::atomic<bool> fin_{true};
    mutable std::mutex verrou_;
    QByteArray tout_;
};

// A scale that sends `trame` every `periodeMs` from the moment it starts.
inline void balanceEmettrice(PseudoTerminal& pty, QByteArray trame, int periodeMs = 100) {
    auto dernier = std::make_shared<std::chrono::steady_clock::time_point>();
    pty.simuler([&pty, trame, periodeMs, dernier](const QByteArray&) {
        const auto maintenant = std::chrono::steady_clock::now();
        if (maintenant - *dernier >= std::chrono::milliseconds(periodeMs)) {
            *dernier = maintenant;
            pty.ecrire(trame);
        }
    });
}

// A device that answers `reponse` once a received line ends with "\n" (nothing when empty).
inline void appareilRepondant(PseudoTerminal& pty, QByteArray reponse) {
    auto tampon = std::make_shared<QByteArray>();
    pty.simuler([&pty, reponse, tampon](const QByteArray& recu) {
        *tampon += recu;
        if (tampon->contains('\n')) {
            tampon->clear();
            if (!reponse.isEmpty()) pty.ecrire(reponse);
        }
    });
}

// Records everything sent to it.
inline void enregistreur(PseudoTerminal& pty) {
    pty.simuler([](const QByteArray&) {});
}

}  // namespace testserie

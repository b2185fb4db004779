// A 20-line receipt: its ESC/POS bytes, its roll-paper PDF, and the whole print of it to a printer
// listening on loopback (settings read, bytes built, connection, write, close).

#include "support/bench_env.h"

#include "models/recu_vente_data.h"
#include "services/vente/recu_vente_ticket_pdf.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/tickets_escpos.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Fills the receipt that the three benches share, in memory and without a database, so they all
// measure the same content.
RecuVenteData recu20() {
    RecuVenteData r;
    r.id = 123456;
    r.clientNom = QStringLiteral("Kouassi Yao");
    r.createdAt = QDateTime::currentDateTime();
    for (int i = 0; i < 20; ++i) {
        StockProduit p;
        p.nom = QStringLiteral("Bière Flag 65cl n°%1").arg(i);
        p.qteParCasier = Quantite::entiere(24);
        r.lignes << LigneVente{p, Quantite::entiere(i % 3 ? 2 : 48), Montant::unites(650), i % 3 == 0};
    }
    r.modePaiement = QStringLiteral("mixte");
    // These amounts are set by hand and agree with each other: 100 000 paid less 2 000 returned is
    // 98 000, which is also 50 000 in cash plus 48 000 by mobile.
    r.totalRegler = Montant::unites(98000);
    r.remise = Montant::unites(2000);
    r.montantPaye = Montant::unites(100000);
    r.montantRendu = Montant::unites(2000);
    r.especes = Montant::unites(50000);
    r.mobile = Montant::unites(48000);
    r.config.nom = QStringLiteral("Cave du Plateau");
    r.config.adresse = QStringLiteral("Rue des Écoles");
    r.config.telephone = QStringLiteral("27 20 30 40");
    r.config.logoSurTickets = false;
    r.caissierLogin = QStringLiteral("awa");
    return r;
}

// The receipt and the settings are built before the loop, so the time is that of the byte building
// alone; DoNotOptimize keeps the unused result from being optimised away.
void BM_RecuEscPos(benchmark::State& s) {
    const RecuVenteData r = recu20();
    const TicketPrinterConfig c;
    for (auto _ : s) benchmark::DoNotOptimize(ticketsescpos::construireVente(r, c));
}
BENCHMARK(BM_RecuEscPos)->Unit(benchmark::kMicrosecond);

void BM_RecuPdfRouleau(benchmark::State& s) {
    const RecuVenteData r = recu20();
    for (auto _ : s)
        benchmark::DoNotOptimize(genererVenteTicketPdf(
            r, QStringLiteral("80"), 5, QStringLiteral("Merci de votre visite"), QStringLiteral("arial"), 1, 5, 8));
}
BENCHMARK(BM_RecuPdfRouleau)->Unit(benchmark::kMillisecond);

// A plain blocking printer on loopback: accepts, reads until the peer closes.
class Imprimante {
public:
    // The port is left at 0 in the zeroed address, so the kernel picks a free one. Listening
    // starts before the constructor returns, so a client can connect at once, even if the thread
    // has not yet reached accept().
    Imprimante() {
        serveur_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(serveur_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(serveur_, 16);
        // Reads back the port the kernel chose, in network byte order, hence the ntohs().
        socklen_t n = sizeof a;
        ::getsockname(serveur_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        // Started last, once the socket it uses is ready. It serves one connection at a time;
        // later ones wait in the listen queue.
        fil_ = std::thread([this] {
            while (!fin_) {
                const int c = ::accept(serveur_, nullptr, nullptr);
                if (c < 0) break;
                char b[4096];
                // The bytes are dropped, but they must be read: a sender whose peer stops reading
                // ends up blocked once the socket buffers are full.
                while (::read(c, b, sizeof b) > 0) {
                }
                ::close(c);
            }
        });
    }
    ~Imprimante() {
        // The flag ends the loop if the thread is between two connections, and the shutdown wakes
        // it if it is blocked in accept(). The join has to come after both, and it waits for a
        // connection still being read until its peer closes.
        fin_ = true;
        ::shutdown(serveur_, SHUT_RDWR);
        ::close(serveur_);
        fil_.join();
    }
    quint16 port() const { return port_; }

private:
    int serveur_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> fin_{false};
    std::thread fil_;
};

void BM_RecuVersImprimanteLoopback(benchmark::State& s) {
    // Declared before the printer client, so destroyed after it: the listener outlives its user.
    Imprimante imprimante;
    ImprimantePoste poste(TicketPrinterConfig{.wifiIp = QStringLiteral("127.0.0.1"), .wifiPort = imprimante.port()});
    const RecuVenteData r = recu20();
    for (auto _ : s) {
        const ResultatImpression e = poste.imprimer(r);
        // The result is empty on success and holds the error text otherwise.
        if (e) s.SkipWithError(e->toStdString().c_str());
    }
}
BENCHMARK(BM_RecuVersImprimanteLoopback)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv);
    return env.lancer();
}

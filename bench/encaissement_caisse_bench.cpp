// From "Confirmer le paiement" in the till's payment dialog to the sale committed and its receipt
// received whole by a receipt printer on loopback (the print dialog answered "Imprimer" at once),
// for a 5-line cash sale. Each sale is timed alone; the median of the sales is reported, with the
// longest pause of the window's painting during the runs (a widget asks to be painted every 10 ms).
//
// Runs against the server of scripts/db (eval "$(scripts/db env …)"): it empties the sale tables.

#include "support/banc_db.h"

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/clavier_billets.h"
#include "screens/vente/dialog_paiement.h"
#include "screens/vente/panier_model.h"
#include "screens/vente/suites_vente.h"
#include "screens/vente/vente_screen.h"
#include "services/imprimante_ticket.h"
#include "services/peripheriques_vente.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

// A receipt printer: every connection is one ticket, counted once the post has closed it.
class Imprimante : public QObject {
public:
    Imprimante() {
        serveur_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&serveur_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = serveur_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    ++tickets;
                    s->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return serveur_.serverPort(); }
    int tickets = 0;

private:
    QTcpServer serveur_;
};

// Asks to be painted every 10 ms and keeps the longest pause between two paintings.
class Pouls : public QWidget {
public:
    explicit Pouls(QWidget* parent) : QWidget(parent) {
        setFixedSize(8, 8);
        auto* t = new QTimer(this);
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, this, [this] { update(); });
        t->start();
        horloge_.start();
    }
    void remettre() {
        pauseMaxMs = 0;
        horloge_.restart();
    }
    qint64 pauseMaxMs = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        pauseMaxMs = std::max(pauseMaxMs, horloge_.restart());
        QPainter(this).fillRect(rect(), Qt::gray);
    }

private:
    QElapsedTimer horloge_;
};

template <class F>
bool attendre(F condition, int delaiMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > delaiMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_ConfirmerJusquAuTicket(benchmark::State& state) {
    bench::preparerVentes();
    DatabaseService& db = bench::poste();
    if (!bench::posteConnecte(state, db)) return;
    Imprimante imprimante;
    TicketPrinterConfig c;
    c.wifiIp = QStringLiteral("127.0.0.1");
    c.wifiPort = imprimante.port();
    c.reporterTicketsSurPc = false;
    ImprimantePoste poste(c);

    bench::SessionBanc session;
    QWidget fenetre;
    fenetre.resize(1280, 800);
    auto* v = new QVBoxLayout(&fenetre);
    v->setContentsMargins(0, 0, 0, 0);
    auto* ecran = new VenteScreen(&db, &session, std::make_shared<PeripheriquesPoste>(poste), &fenetre);
    v->addWidget(ecran);
    auto* pouls = new Pouls(&fenetre);
    pouls->move(0, 0);
    fenetre.show();
    VenteEtat& s = *ecran->etat();
    if (!attendre([&] { return s.chargementsTermines() > 0 && s._produits.size() >= 5; })) {
        state.SkipWithError("caisse non chargée");
        return;
    }
    QList<StockProduit> produits;
    for (const StockProduit& p : s._produits)
        if (p.id > 9000 && p.id <= 9005) produits << p;

    std::vector<double> durees;
    qint64 pauseMax = 0;
    for (auto _ : state) {
        for (const StockProduit& p : produits) s._ajouterProduitDirect(p);
        suitesvente::ouvrirPaiement(ecran);
        DialogPaiement* d = DialogPaiement::ouvert(&fenetre);
        if (!d) throw std::runtime_error("pas de dialogue de paiement");
        d->clavier()->ajouterBillet(10000);
        d->clavier()->ajouterBillet(10000);
        QApplication::processEvents();
        const int avant = imprimante.tickets;
        pouls->remettre();
        const auto debut = std::chrono::steady_clock::now();
        d->confirmer();
        DialogueSuperpose* impression = nullptr;
        attendre([&] {
            for (DialogueSuperpose* x : DialogueSuperpose::ouverts(&fenetre))
                if (x->objectName() == QLatin1String("dialogImpression")) impression = x;
            return impression != nullptr;
        });
        if (!impression) throw std::runtime_error("vente non enregistrée");
        for (QPushButton* b : impression->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Imprimer")) b->click();
        if (!attendre([&] { return imprimante.tickets > avant; })) throw std::runtime_error("ticket non reçu");
        const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
        state.SetIterationTime(duree.count());
        durees.push_back(duree.count() * 1e3);
        pauseMax = std::max(pauseMax, pouls->pauseMaxMs);
        attendre([&] { return s._panier()->estVide(); });
    }
    state.counters["mediane_ms"] = bench::mediane(durees);
    state.counters["pause_peinture_max_ms"] = double(pauseMax);
    tache::attendreFin();
}
BENCHMARK(BM_ConfirmerJusquAuTicket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
    bench::Environnement env(argc, argv, bench::Interface::widgets);
    env.lancer();
    tache::attendreFin();
    return 0;
}

// From "Confirmer le paiement" in the till's payment dialog to the sale committed and its receipt
// received whole by a receipt printer on loopback (the print question answered "Imprimer" as soon as
// it is drawn), for a 5-line cash sale. Each sale is timed alone, from a till at rest (what the basket and the
// payment dialog asked drawn); the median of the sales is reported, with the longest pause of the
// window's painting during the runs (a widget asks to be painted every 10 ms). The opening of the payment
// dialog ("Sans facture" tapped, up to the till at rest) is reported beside it: the longest pause while it
// opens, and that of the first opening after the till shows.
//
// Under callgrind the instructions of one span are counted alone: TOLVANE_BANC_COMPTER=confirmation (or
// =ouverture) with `valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no --separate-threads=yes`.
//
// Runs against the server of scripts/db (eval "$(scripts/db env …)"): it empties the sale tables. A
// server of its own, in a network namespace of its own so that port 3308 is free:
//   unshare -n bash -c 'ip link set lo up && export TOLVANE_RACINE=$(mktemp -d) && scripts/db start &&
//     eval "$(scripts/db env)" && build/bench/encaissement_caisse_bench; scripts/db stop'

#include "support/banc_db.h"

#include "core/widgets/tache.h"
#include "screens/shared/widgets/clavier_billets.h"
#include "screens/vente/dialog_paiement.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/vente/suites_vente.h"
#include "screens/vente/vente_screen.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/peripheriques_vente.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

// A receipt printer: every connection is one ticket, counted once the post has closed it, at the time
// it has it whole. A printer is a device of its own: it listens on a thread of its own, so that the
// till's painting never holds back the reading of a ticket.
class Imprimante {
public:
    Imprimante() {
        fil_.start();
        ecoute_.moveToThread(&fil_);
        QMetaObject::invokeMethod(
            &ecoute_,
            [this] {
                auto* serveur = new QTcpServer(&ecoute_);
                serveur->listen(QHostAddress::LocalHost, 0);
                port_ = serveur->serverPort();
                QObject::connect(serveur, &QTcpServer::newConnection, serveur, [this, serveur] {
                    while (QTcpSocket* s = serveur->nextPendingConnection()) {
                        QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
                        QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                            recu = std::chrono::steady_clock::now();
                            ++tickets;
                            s->deleteLater();
                        });
                    }
                });
            },
            Qt::BlockingQueuedConnection);
    }
    ~Imprimante() {
        QMetaObject::invokeMethod(
            &ecoute_, [this] { qDeleteAll(ecoute_.children()); }, Qt::BlockingQueuedConnection);
        fil_.quit();
        fil_.wait();
    }
    quint16 port() const { return port_; }
    std::atomic<int> tickets{0};
    std::chrono::steady_clock::time_point recu;  // written before `tickets` moves on

private:
    QThread fil_;
    QObject ecoute_;
    quint16 port_ = 0;
};

// Asks to be painted every 10 ms and keeps the longest pause between two paintings. It stays above the
// dialogs, as an animation the cashier watches would.
class Pouls : public QWidget {
public:
    explicit Pouls(QWidget* parent) : QWidget(parent) {
        setFixedSize(8, 8);
        parent->installEventFilter(this);
        auto* t = new QTimer(this);
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, this, [this] {
            // Above a dialog shown again as well as above a new one.
            if (parentWidget()->children().constLast() != this) raise();
            update();
        });
        t->start();
        horloge_.start();
    }
    void remettre() {
        pauseMaxMs = 0;
        peintures = 0;
        horloge_.restart();
    }
    qint64 pauseMaxMs = 0;
    int peintures = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == parentWidget() && e->type() == QEvent::ChildAdded) QTimer::singleShot(0, this, [this] { raise(); });
        return QWidget::eventFilter(o, e);
    }
    void paintEvent(QPaintEvent*) override {
        ++peintures;
        pauseMaxMs = std::max(pauseMaxMs, horloge_.restart());
        QPainter(this).fillRect(rect(), Qt::gray);
    }

private:
    QElapsedTimer horloge_;
};

// The cashier's answer to "Voulez-vous imprimer le ticket ?": "Imprimer", as soon as the question is
// drawn (the click comes in after that painting, as a tap does).
class Repondeur : public QObject {
public:
    void armer() { arme_ = true; }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (arme_ && e->type() == QEvent::Paint && o->objectName() == QLatin1String("dialogImpression"))
            for (QPushButton* b : o->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Imprimer")) {
                    arme_ = false;
                    QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
                }
        return false;
    }

private:
    bool arme_ = false;
};

// Counts the instructions of one span under callgrind, the one named by TOLVANE_BANC_COMPTER.
class Compteur {
public:
    explicit Compteur(const char* span) : actif_(qEnvironmentVariable("TOLVANE_BANC_COMPTER") == QLatin1String(span)) {
        // The set-up (the server's TLS among it) runs at full speed until here.
        if (actif_) CALLGRIND_START_INSTRUMENTATION;
    }
    void basculer() const {
        if (actif_) CALLGRIND_TOGGLE_COLLECT;
    }

private:
    bool actif_;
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
    auto* ecran =
        new VenteScreen(&db, &session, std::make_shared<PeripheriquesPoste>(poste), Horloge::systeme(), &fenetre);
    v->addWidget(ecran);
    auto* pouls = new Pouls(&fenetre);
    pouls->move(0, 0);
    fenetre.show();
    VenteEtat& s = *ecran->etat();
    if (!attendre([&] { return s.chargementsTermines() > 0 && s.produits().size() >= 5; })) {
        state.SkipWithError("caisse non chargée");
        return;
    }
    QList<StockProduit> produits;
    for (const StockProduit& p : s.produits())
        if (p.id > 9000 && p.id <= 9005) produits << p;

    Repondeur repondeur;
    qApp->installEventFilter(&repondeur);
    const Compteur ouverture("ouverture"), confirmation("confirmation");
    std::vector<double> durees;
    qint64 pauseMax = 0, pauseOuvertureMax = 0, pausePremiereOuverture = -1;
    for (auto _ : state) {
        for (const StockProduit& p : produits) s._ajouterProduitDirect(p);
        // The basket drawn, as the cashier sees it before tapping "Sans facture".
        tache::attendreFin();
        pouls->remettre();
        if (!attendre([&] { return pouls->peintures >= 2; })) throw std::runtime_error("fenêtre jamais repeinte");
        pouls->remettre();
        ouverture.basculer();
        suitesvente::ouvrirPaiement(ecran);
        DialogPaiement* d = DialogPaiement::ouvert(&fenetre);
        if (!d) throw std::runtime_error("pas de dialogue de paiement");
        d->clavier()->ajouterBillet(10000);
        d->clavier()->ajouterBillet(10000);
        // The till at rest, as the cashier's finger finds it: the basket's and the dialog's layouts done
        // and drawn.
        tache::attendreFin();
        const int peintes = pouls->peintures;
        if (!attendre([&] { return pouls->peintures >= peintes + 2; }))
            throw std::runtime_error("fenêtre jamais repeinte");
        ouverture.basculer();
        pauseOuvertureMax = std::max(pauseOuvertureMax, pouls->pauseMaxMs);
        if (pausePremiereOuverture < 0) pausePremiereOuverture = pouls->pauseMaxMs;
        pouls->remettre();
        if (!attendre([&] { return pouls->peintures >= 2; })) throw std::runtime_error("fenêtre jamais repeinte");
        const int avant = imprimante.tickets;
        pouls->remettre();
        repondeur.armer();
        confirmation.basculer();
        const auto debut = std::chrono::steady_clock::now();
        d->confirmer();
        if (!attendre([&] { return imprimante.tickets > avant; }))
            throw std::runtime_error("vente non enregistrée ou ticket non reçu");
        confirmation.basculer();
        const std::chrono::duration<double> duree = imprimante.recu - debut;
        state.SetIterationTime(duree.count());
        durees.push_back(duree.count() * 1e3);
        pauseMax = std::max(pauseMax, pouls->pauseMaxMs);
        attendre([&] { return s._panier()->estVide(); });
    }
    state.counters["mediane_ms"] = bench::mediane(durees);
    state.counters["pause_peinture_max_ms"] = double(pauseMax);
    state.counters["pause_ouverture_max_ms"] = double(pauseOuvertureMax);
    state.counters["pause_premiere_ouverture_ms"] = double(pausePremiereOuverture);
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

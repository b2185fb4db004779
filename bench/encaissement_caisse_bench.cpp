// From "Confirmer le paiement" in the till's payment dialog to the sale committed and its receipt
// received whole by a receipt printer on loopback (the print dialog answered "Imprimer" at once),
// for a 5-line cash sale. Each sale is timed alone; the median of the sales is reported, with the
// longest pause of the window's painting during the runs (a widget asks to be painted every 10 ms).
//
// Runs against the server of scripts/db (eval "$(scripts/db env …)"): it empties the sale tables.

#include "support/bench_env.h"

#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "platform/mysql_connexion.h"
#include "screens/shared/widgets/clavier_billets.h"
#include "screens/vente/dialog_paiement.h"
#include "screens/vente/panier_model.h"
#include "screens/vente/suites_vente.h"
#include "screens/vente/vente_screen.h"
#include "services/database_service.h"
#include "services/session_utilisateur.h"
#include "services/ticket_printer_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

class SessionBanc : public SessionUtilisateur {
public:
    std::optional<qint64> userId() const override { return 1; }
    QString role() const override { return QStringLiteral("caissier"); }
    QString login() const override { return QStringLiteral("banc"); }
    QString userNomComplet() const override { return QStringLiteral("Awa Diallo"); }
    std::optional<qint64> caisseId() const override { return 2; }
    QString caisseNom() const override { return QStringLiteral("Caisse 1"); }
    bool hasAccess(int) const override { return true; }
    bool hasSousAccess(int) const override { return true; }
    bool estAdmin() const override { return false; }
    bool estGerantOuAdmin() const override { return false; }
};

std::unique_ptr<MysqlConnexion> connexion(const QString& utilisateur, const QString& motDePasse) {
    ParametresConnexion p;
    p.utilisateur = utilisateur;
    p.motDePasse = motDePasse;
    p.fichierCA = bench::env("TOLVANE_TEST_DB_CA");
    return MysqlConnexion::ouvrir(p);
}

void preparer() {
    auto root = connexion(QStringLiteral("root"), bench::env("TOLVANE_TEST_DB_ROOT_PWD"));
    for (const char* t : {"folios", "folio_lignes", "paiements", "mouvements_stock"})
        root->executer(QStringLiteral("TRUNCATE TABLE %1").arg(QString::fromLatin1(t)));
    root->executer(QStringLiteral("DELETE FROM tarifs WHERE id BETWEEN 9001 AND 9005"));
    for (int i = 1; i <= 5; ++i)
        root->executer(QStringLiteral("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (:id, :nom, "
                                      ":prix, 100000000)"),
                       {{"id", 9000 + i}, {"nom", QStringLiteral("Produit banc %1").arg(i)}, {"prix", 500 * i}});
    root->executer(QStringLiteral("INSERT IGNORE INTO caisses (id, nom) VALUES (2, 'Caisse 1')"));
    root->executer(QStringLiteral("UPDATE caisses SET verrouillee_par = NULL, verrouillee_depuis = NULL WHERE id = 2"));
}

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

double mediane(std::vector<double> d) {
    std::nth_element(d.begin(), d.begin() + d.size() / 2, d.end());
    return d[d.size() / 2];
}

void BM_ConfirmerJusquAuTicket(benchmark::State& state) {
    preparer();
    DatabaseService db;
    db.init(bench::env("TOLVANE_TEST_DB_USER_PWD"));
    if (!db.estConnecte()) {
        state.SkipWithError("base injoignable (scripts/db env)");
        return;
    }
    Imprimante imprimante;
    TicketPrinterConfig c;
    c.wifiIp = QStringLiteral("127.0.0.1");
    c.wifiPort = imprimante.port();
    c.reporterTicketsSurPc = false;
    c.sauvegarder();
    TicketPrinterService::invaliderConfig();

    SessionBanc session;
    QWidget fenetre;
    fenetre.resize(1280, 800);
    auto* v = new QVBoxLayout(&fenetre);
    v->setContentsMargins(0, 0, 0, 0);
    auto* ecran = new VenteScreen(&db, &session, std::make_shared<PeripheriquesPoste>(), &fenetre);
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
    state.counters["mediane_ms"] = mediane(durees);
    state.counters["pause_peinture_max_ms"] = double(pauseMax);
    tache::attendreFin();
}
BENCHMARK(BM_ConfirmerJusquAuTicket)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
    // The widgets need a QApplication: the shared environment's throw-away folders, set by hand.
    QTemporaryDir dossier;
    qputenv("XDG_CONFIG_HOME", dossier.path().toUtf8());
    qputenv("TOLVANE_RACINE", dossier.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tache::attendreFin();
    return 0;
}

#pragma once
// A print spooler of the test's own: cupsd with its configuration, spool and socket in a temporary
// folder, listening on loopback only, never the system's. Queues are raw: what a job holds reaches
// the printer's socket unchanged, where a loopback listener of the test (`EcouteurImprimante`)
// reads it back. One spooler per test process; the clients find it through CUPS_SERVER.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace testimpression {

class SpouleurCups {
public:
    // The process's spooler, started at the first call; null with `raison()` set when cupsd cannot start.
    static SpouleurCups* instance() {
        static SpouleurCups* s = [] {
            auto* sp = new SpouleurCups;
            sp->demarrer();
            // Stopped with the application, while its event machinery still works.
            qAddPostRoutine([] { delete instance_(); });
            return sp;
        }();
        instance_() = s;
        return s->pret_ ? s : nullptr;
    }
    static QString raison() { return raison_(); }

    ~SpouleurCups() {
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(5000)) cupsd_.kill();
            cupsd_.waitForFinished(2000);
        }
    }

    // A raw queue sending to 127.0.0.1:`port`.
    bool ajouterFile(const QString& nom, quint16 port, bool parDefaut = false) {
        if (!lancer(QStringLiteral("lpadmin"),
                    {QStringLiteral("-p"), nom, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("socket://127.0.0.1:%1").arg(port), QStringLiteral("-m"), QStringLiteral("raw")}))
            return false;
        return !parDefaut || lancer(QStringLiteral("lpadmin"), {QStringLiteral("-d"), nom});
    }
    // Removes every queue (each test starts from an empty spooler).
    void viderFiles() {
        QProcess p;
        p.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
        p.waitForFinished(10000);
        for (const QByteArray& nom : p.readAllStandardOutput().split('\n'))
            if (!nom.trimmed().isEmpty())
                lancer(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QString::fromUtf8(nom.trimmed())});
    }
    QString socket() const { return dossier_.path() + QStringLiteral("/cups.sock"); }

private:
    SpouleurCups() = default;
    static SpouleurCups*& instance_() {
        static SpouleurCups* i = nullptr;
        return i;
    }
    static QString& raison_() {
        static QString r;
        return r;
    }

    bool lancer(const QString& programme, const QStringList& arguments) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(programme, arguments);
        if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            raison_() = QStringLiteral("%1 a échoué : %2").arg(programme, QString::fromUtf8(p.readAll()));
            return false;
        }
        return true;
    }

    void demarrer() {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty()) {
            raison_() = QStringLiteral("cupsd est introuvable (paquet cups)");
            return;
        }
        if (!dossier_.isValid()) {
            raison_() = QStringLiteral("dossier temporaire impossible");
            return;
        }
        // The filters and backends run as another user: they must reach the spool.
        QFile::setPermissions(dossier_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther);
        const QString d = dossier_.path();
        for (const char* s : {"spool", "cache", "state", "log", "tmp"}) QDir(d).mkpath(QString::fromLatin1(s));
        QTcpServer libre;
        libre.listen(QHostAddress::LocalHost, 0);
        const quint16 port = libre.serverPort();
        libre.close();
        QString utilisateur;
        if (geteuid() != 0) {
            // Not root: cupsd runs as the user it is started by.
            const passwd* pw = getpwuid(geteuid());
            const group* gr = getgrgid(getegid());
            utilisateur =
                QStringLiteral("User %1\nGroup %2\n")
                    .arg(QString::fromLocal8Bit(pw ? pw->pw_name : ""), QString::fromLocal8Bit(gr ? gr->gr_name : ""));
        }
        ecrire(d + QStringLiteral("/cupsd.conf"),
               QStringLiteral(
                   "Listen 127.0.0.1:%1\nListen %2\nLogLevel warn\nBrowsing Off\nDefaultAuthType None\n"
                   "WebInterface No\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n")
                   .arg(port)
                   .arg(socket()));
        ecrire(
            d + QStringLiteral("/cups-files.conf"),
            QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
                           "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                           "SystemGroup root\n%2")
                .arg(d, utilisateur));
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                             QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        if (!cupsd_.waitForStarted(5000)) {
            raison_() = QStringLiteral("cupsd ne démarre pas : %1").arg(cupsd_.errorString());
            return;
        }
        for (int i = 0; i < 100; ++i) {
            if (cupsd_.state() == QProcess::NotRunning) break;
            QLocalSocket s;
            s.connectToServer(socket());
            if (s.waitForConnected(100)) {
                qputenv("CUPS_SERVER", socket().toUtf8());
                pret_ = true;
                return;
            }
            QThread::msleep(100);
        }
        raison_() = QStringLiteral("cupsd ne répond pas : %1").arg(QString::fromUtf8(cupsd_.readAll()));
    }

    static void ecrire(const QString& chemin, const QString& texte) {
        QFile f(chemin);
        f.open(QIODevice::WriteOnly);
        f.write(texte.toUtf8());
    }

    QTemporaryDir dossier_{QStringLiteral("/tmp/tvcups-XXXXXX")};
    QProcess cupsd_;
    bool pret_ = false;
};

// A printer on loopback: every connection is one job, whose bytes are kept once the spooler has
// sent them all.
class EcouteurImprimante : public QObject {
public:
    EcouteurImprimante() {
        serveur_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&serveur_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = serveur_.nextPendingConnection()) {
                ++contacts_;
                auto* recu = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, recu] { recu->append(s->readAll()); });
                auto fin = [this, s, recu] {
                    if (s->property("fini").toBool()) return;
                    s->setProperty("fini", true);
                    recu->append(s->readAll());
                    travaux_.push_back(*recu);
                    delete recu;
                    s->close();
                    s->deleteLater();
                };
                QObject::connect(s, &QTcpSocket::readChannelFinished, s, fin);
                QObject::connect(s, &QTcpSocket::disconnected, s, fin);
            }
        });
    }
    quint16 port() const { return serveur_.serverPort(); }
    const QList<QByteArray>& travaux() const { return travaux_; }
    // Whether a peer ever connected, counting the one still in the listen queue: a synchronous sender
    // has connected before it returns, so the answer needs no waiting.
    bool contacte() { return contacts_ > 0 || serveur_.hasPendingConnections() || serveur_.waitForNewConnection(0); }

private:
    QTcpServer serveur_;
    int contacts_ = 0;
    QList<QByteArray> travaux_;
};

}  // namespace testimpression

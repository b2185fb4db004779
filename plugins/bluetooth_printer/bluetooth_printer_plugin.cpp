/*
 * Lists the Bluetooth devices paired with the machine and keeps at most one serial channel open to
 * a printer. Qt reports Bluetooth progress through events, so each blocking call runs a short
 * local event loop until its condition holds or its time is up. Connecting replaces the current
 * channel, and writing needs a connected one. A mutex guards the shared socket, while listing
 * devices uses only local objects and takes no lock. Failures come back as a false or empty result
 * with a French text in the caller's error string.
 */
#include "bluetooth_printer/bluetooth_printer_plugin.h"

#include "tolvane/bluetooth_printer.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothHostInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothServiceInfo>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutex>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

const QString kSansAdaptateur = QStringLiteral("Aucun adaptateur Bluetooth sur ce poste.");
const QString kAdaptateurEteint = QStringLiteral("Le Bluetooth de ce poste est éteint.");

// A whole ticket on a slow printer; the write never hangs a worker longer.
constexpr int kDelaiEcritureMs = 15000;
// The adapter's known devices come first from the stack; nothing is awaited beyond this.
constexpr int kDelaiListeMs = 4000;

// Callers may pass a null `erreur` when they don't want the reason.
void dire(QString* erreur, const QString& texte) {
    if (erreur) *erreur = texte;
}

// Waits in a local loop until `fini` holds or the time is up; true when it holds.
template <class F>
bool attendre(const F& fini, int ms) {
    const QDeadlineTimer limite(ms);
    QEventLoop boucle;
    QTimer pas;
    // Wakes the loop every 20 ms even when no Bluetooth event arrives, so the condition and the
    // deadline are both tested again.
    pas.setInterval(20);
    QObject::connect(&pas, &QTimer::timeout, &boucle, &QEventLoop::quit);
    pas.start();
    // The condition is tested before the deadline, so one that already holds succeeds at once, and
    // one met during the last turn still counts.
    while (!fini()) {
        if (limite.hasExpired()) return false;
        boucle.exec();
    }
    return true;
}

// The adapter to use: none when the machine has none or it is off, with the reason.
std::optional<QBluetoothAddress> adaptateur(QString* erreur) {
    const QList<QBluetoothHostInfo> adaptateurs = QBluetoothLocalDevice::allDevices();
    if (adaptateurs.isEmpty()) {
        dire(erreur, kSansAdaptateur);
        return std::nullopt;
    }
    // Only the first adapter is considered, even if the machine has others.
    QBluetoothLocalDevice local(adaptateurs.first().address());
    if (!local.isValid()) {
        dire(erreur, kSansAdaptateur);
        return std::nullopt;
    }
    if (local.hostMode() == QBluetoothLocalDevice::HostPoweredOff) {
        dire(erreur, kAdaptateurEteint);
        return std::nullopt;
    }
    return adaptateurs.first().address();
}

QString raisonSocket(QBluetoothSocket::SocketError e) {
    switch (e) {
        case QBluetoothSocket::SocketError::HostNotFoundError:
            return QStringLiteral("imprimante introuvable (éteinte ou hors de portée)");
        case QBluetoothSocket::SocketError::ServiceNotFoundError:
            return QStringLiteral("l'imprimante n'offre pas de port série Bluetooth");
        case QBluetoothSocket::SocketError::RemoteHostClosedError:
            return QStringLiteral("connexion fermée par l'imprimante");
        case QBluetoothSocket::SocketError::NetworkError:
            return QStringLiteral("connexion refusée par l'imprimante");
        default:
            return QStringLiteral("connexion Bluetooth impossible");
    }
}

// Paired devices from the local adapter, and a serial-port (RFCOMM) channel to one of them. Each call
// runs on its caller's thread with a local event loop; the channel belongs to the thread that opened it.
class BluetoothPrinter final : public tolvane::BluetoothPrinterPlugin {
public:
    // Runs a device search and keeps what the adapter knows as paired. The result of the wait is
    // ignored on purpose: when time runs out, the devices found so far are still returned.
    QList<tolvane::BluetoothDevice> pairedDevices(QString* error) override {
        const auto hote = adaptateur(error);
        if (!hote) return {};
        QBluetoothLocalDevice local(*hote);
        QBluetoothDeviceDiscoveryAgent agent(*hote);
        QList<tolvane::BluetoothDevice> appareils;
        bool fini = false;
        QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, [&](const QBluetoothDeviceInfo& i) {
            if (local.pairingStatus(i.address()) == QBluetoothLocalDevice::Unpaired) return;
            // The search may report a device more than once; its address identifies it.
            for (const auto& a : appareils)
                if (a.address == i.address().toString()) return;
            appareils.push_back({i.name(), i.address().toString()});
        });
        // Finishing and failing both end the wait; which one it was is read from agent.error()
        // afterwards.
        QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::finished, [&] { fini = true; });
        QObject::connect(&agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, [&] { fini = true; });
        agent.start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
        attendre([&] { return fini; }, kDelaiListeMs);
        agent.stop();
        // An error is reported only when nothing was found; a partial list is returned without
        // one.
        if (agent.error() != QBluetoothDeviceDiscoveryAgent::NoError && appareils.isEmpty())
            dire(error, QStringLiteral("Liste Bluetooth indisponible : ") + agent.errorString());
        return appareils;
    }

    // Closes the previous channel before any check, so a failed call leaves no connection at all.
    // The lock is held for the whole wait: write, disconnect and isConnected on other threads
    // block until it ends.
    bool connectTo(const QString& address, int timeoutMs, QString* error) override {
        QMutexLocker v(&verrou_);
        fermer();
        const auto hote = adaptateur(error);
        if (!hote) return false;
        const QBluetoothAddress cible(address.trimmed());
        // Text that can't be parsed as an address gives a null one.
        if (cible.isNull()) {
            dire(error, QStringLiteral("Adresse Bluetooth invalide : ") + address);
            return false;
        }
        QBluetoothLocalDevice local(*hote);
        if (local.pairingStatus(cible) == QBluetoothLocalDevice::Unpaired) {
            dire(error, QStringLiteral("L'imprimante %1 n'est pas appairée avec ce poste.").arg(address));
            return false;
        }
        auto s = std::make_unique<QBluetoothSocket>(QBluetoothServiceInfo::RfcommProtocol);
        bool erreurSocket = false;
        const QMetaObject::Connection suivi =
            QObject::connect(s.get(), &QBluetoothSocket::errorOccurred, [&] { erreurSocket = true; });
        // Only starts the connection; the service lookup and the result arrive through events in
        // the wait below.
        s->connectToService(cible, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
        QBluetoothSocket* p = s.get();
        // The wait ends on success or on an error, so `connecte` only means that time did not run
        // out. The minimum of 1 matters because QDeadlineTimer takes a negative delay of -1 as
        // endless.
        const bool connecte =
            attendre([&] { return erreurSocket || p->state() == QBluetoothSocket::SocketState::ConnectedState; },
                     std::max(1, timeoutMs));
        QObject::disconnect(suivi);  // the flag lives on this call's stack only
        // A socket error is explained from the socket itself; a time-out has no socket error to
        // explain.
        if (!connecte || erreurSocket || p->state() != QBluetoothSocket::SocketState::ConnectedState) {
            dire(error, connecte ? raisonSocket(p->error()) : QStringLiteral("délai de connexion Bluetooth dépassé"));
            p->abort();
            return false;
        }
        // Stored only once connected, so every failure above leaves socket_ null.
        socket_ = std::move(s);
        return true;
    }

    bool write(const QByteArray& bytes, QString* error) override {
        QMutexLocker v(&verrou_);
        if (!socket_ || socket_->state() != QBluetoothSocket::SocketState::ConnectedState) {
            dire(error, QStringLiteral("Imprimante Bluetooth non connectée."));
            return false;
        }
        QBluetoothSocket* s = socket_.get();
        // Accepting the bytes only queues them; the wait below lets the event loop send them.
        if (s->write(bytes) != bytes.size()) {
            dire(error, QStringLiteral("Écriture Bluetooth interrompue : ") + s->errorString());
            return false;
        }
        // Bounded: a printer that stops reading fails the write instead of holding the worker.
        const bool vide = attendre(
            [&] { return s->bytesToWrite() == 0 || s->state() != QBluetoothSocket::SocketState::ConnectedState; },
            kDelaiEcritureMs);
        // The wait also ends when the connection drops. Bytes still queued then mean a failure,
        // but a printer that closes after taking everything counts as a success. After a failure
        // the socket stays in place until disconnect or the next connectTo.
        if (!vide || s->bytesToWrite() > 0) {
            dire(error, vide ? QStringLiteral("connexion fermée par l'imprimante")
                             : QStringLiteral("délai d'écriture Bluetooth dépassé"));
            return false;
        }
        return true;
    }

    void disconnect() override {
        QMutexLocker v(&verrou_);
        fermer();
    }

    bool isConnected() const override {
        QMutexLocker v(&verrou_);
        return socket_ && socket_->state() == QBluetoothSocket::SocketState::ConnectedState;
    }

private:
    // The caller must hold verrou_. It does nothing when there is no socket, so it can be called
    // repeatedly.
    void fermer() {
        if (!socket_) return;
        socket_->disconnectFromService();
        socket_->abort();
        socket_.reset();
    }

    // Guards socket_, and is mutable so that the const isConnected can lock it. It is not
    // recursive, which is why fermer leaves the locking to its callers.
    mutable QMutex verrou_;
    // Null until a connection succeeds. Non-null does not prove that the link is still up, hence
    // the state checks.
    std::unique_ptr<QBluetoothSocket> socket_;
};

}  // namespace

// Creates the object without touching Bluetooth; the registrar takes ownership of it.
void BluetoothPrinterPluginRegister(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<BluetoothPrinter>());
}

#pragma once
// A receipt printer on the network, played by a listener on loopback: every byte a post sends it.

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

class ImprimanteReseau {
public:
    ImprimanteReseau() {
        if (!serveur_.listen(QHostAddress::LocalHost, 0)) return;
        QObject::connect(&serveur_, &QTcpServer::newConnection, &serveur_, [this] {
            QTcpSocket* s = serveur_.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { recu_ += s->readAll(); });
        });
    }
    ImprimanteReseau(const ImprimanteReseau&) = delete;
    ImprimanteReseau& operator=(const ImprimanteReseau&) = delete;

    bool ecoute() const { return serveur_.isListening(); }
    quint16 port() const { return serveur_.serverPort(); }
    const QByteArray& recu() const { return recu_; }

private:
    QTcpServer serveur_;
    QByteArray recu_;
};

}  // namespace testsupport

#pragma once
// What the server search sees of the local network: the post's own addresses and a TCP probe. The
// search takes it as an interface, so that tests can give one that reaches loopback addresses only.

#include <QList>
#include <QString>
#include <QStringList>

class ReseauLocal {
public:
    virtual ~ReseauLocal() = default;
    // Every address of every local interface, as text (IPv4 and IPv6 alike).
    virtual QStringList adressesInterfaces() = 0;
    // Probes the hosts all at once: true where TCP `port` accepted a connection within `delaiMs`.
    // The socket of a probe that connected is closed at once.
    virtual QList<bool> sonder(const QStringList& hotes, unsigned port, int delaiMs) = 0;
};

// The post's real interfaces and non-blocking TCP connections.
class ReseauSysteme final : public ReseauLocal {
public:
    QStringList adressesInterfaces() override;
    QList<bool> sonder(const QStringList& hotes, unsigned port, int delaiMs) override;
};

#pragma once
// One-shot exchange on a serial port, with no shell: open the device, 8 data bits, no parity,
// 1 stop bit, no flow control, write what is given, wait until it has left, collect what the
// device sends during a given time (or merely keep the port open that long, as a drawer needs),
// close. The whole exchange is bounded by a deadline. Only a terminal device is opened. Blocking:
// services call it on their worker thread.

#include <QByteArray>
#include <QString>

namespace serie {

struct DemandeEchange {
    QString port{};
    qint64 baud = 9600;
    QByteArray envoi{};   // written once the port is open; may be empty
    int ecouteMs = 0;     // time spent collecting the device's bytes after the write
    int maxOctets = 0;    // bytes kept of what arrives (the first ones)
    int limiteMs = 3000;  // deadline of the whole exchange
};

struct ResultatEchange {
    enum class Echec { aucun, port, delai };
    Echec echec = Echec::aucun;
    QByteArray recu;
    QString erreur;  // French, when echec is not aucun ("port introuvable", "accès refusé"…)

    bool ok() const { return echec == Echec::aucun; }
};

ResultatEchange echangerSerie(const DemandeEchange& demande);

// The time the bytes need on the line plus 20 ms: ceil(n × 10000 / baud) + 20 (5 bytes at 9600: 26).
int attentePour(qsizetype octets, qint64 baud);

}  // namespace serie

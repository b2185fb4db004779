#pragma once
// One-shot exchange with a serial device (drawer on its own port, and later the scale and the
// terminal): open the port at a speed in 8N1 without flow control, write, wait until the bytes are
// on the line, keep the port open a little, close. Plain termios, no shell; every wait is bounded.
// Safe from any thread; blocking, so screens call it off the user-interface thread.

#include <QByteArray>
#include <QString>

namespace serie {

// Empty on success, else the reason in French ("port introuvable", "accès refusé"…).
// `maintienMs`: how long the port stays open after the bytes have left; `delaiMaxMs` bounds the
// whole exchange. Only a terminal device is written: a path to anything else is refused.
QString ecrireUneFois(const QString& port, qint64 baud, const QByteArray& octets, int maintienMs,
                      int delaiMaxMs = 3000);

// The time the bytes need on the line plus 20 ms: ceil(n × 10000 / baud) + 20 (5 bytes at 9600: 26).
int attentePour(qsizetype octets, qint64 baud);

}  // namespace serie

#pragma once
// The one diagnostic log: tagged lines ("[DB] …") to standard error. Never a secret.

#include <QString>
#include <QStringList>

#include <functional>

namespace journal {

// Installs the Qt message handler, so qDebug/qWarning lines go through here too.
void installer();
// Writes one line as it is (the caller puts its tag first).
void ecrire(const QString& ligne);
inline void ecrire(const char* tag, const QString& message) {
    ecrire(QStringLiteral("[%1] %2").arg(QString::fromLatin1(tag), message));
}

// Collects the lines written while it lives (tests and diagnostics screens).
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    QStringList lignes() const;
    bool contient(const QString& fragment) const;

private:
    int id_;
};

}  // namespace journal

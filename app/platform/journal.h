#pragma once
// The one diagnostic log: tagged lines ("[DB] …") to standard error. Never a secret.

#include "platform/erreurs.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace journal {

// Installs the Qt message handler, so qDebug/qWarning lines go through here too.
void installer();
// Writes one line as it is (the caller puts its tag first).
void ecrire(const QString& ligne);
inline void ecrire(const char* tag, const QString& message) {
    ecrire(QStringLiteral("[%1] %2").arg(QString::fromLatin1(tag), message));
}

// The line of an operation that failed: "<operation> error: <text>". The operation is named as its
// service names it in its lines: "Service.operation", or the bare operation where the service's lines
// carry no service name.
void erreur(QAnyStringView operation, const QString& texte);
inline void erreur(QAnyStringView operation, const std::exception& e) { erreur(operation, texteErreur(e)); }
// The supply orders' variant of that line: "✗ <operation>: <text>".
void echec(QAnyStringView operation, const std::exception& e);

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

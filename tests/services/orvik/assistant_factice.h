/*
 * Plays an external program with a shell script and plain files in one temporary folder. A test
 * sets the answer with `fixer`, lets the service run the script at `chemin`, then reads back what
 * it received. The folder goes away with the object.
 */
#pragma once
// A stand-in for the legacy reader: a small script that keeps its arguments and standard input, then
// prints a prepared standard output and standard error and ends with a prepared code.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class AssistantFactice {
public:
    AssistantFactice() {
        script_ = dir_.filePath(QStringLiteral("tolvane-orvik"));
        // Makes the script runnable at once, with empty outputs and code 0.
        fixer({}, {}, 0);
    }
    void fixer(const QByteArray& sortie, const QByteArray& erreurs, int code) {
        ecrire(QStringLiteral("sortie"), sortie);
        ecrire(QStringLiteral("erreurs"), erreurs);
        QFile f(script_);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QByteArray d = QFile::encodeName(dir_.path());
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + d + "/arguments'\ncat > '" + d + "/entree'\ncat '" + d +
                "/sortie'\ncat '" + d + "/erreurs' >&2\nexit " + QByteArray::number(code) + "\n");
        // Closed before it is run: Linux refuses to execute a file still open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString chemin() const { return script_; }
    QByteArray entreeRecue() const { return lire(QStringLiteral("entree")); }
    QByteArray argumentsRecus() const { return lire(QStringLiteral("arguments")); }
    // Only a path: nothing here creates the file.
    QString fichierMotDePasse() const { return dir_.filePath(QStringLiteral("mdp")); }

private:
    void ecrire(const QString& nom, const QByteArray& octets) {
        QFile f(dir_.filePath(nom));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(octets);
    }
    QByteArray lire(const QString& nom) const {
        QFile f(dir_.filePath(nom));
        // A script that never ran reads as empty input.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
    QString script_;
};

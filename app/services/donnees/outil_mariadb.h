#pragma once
// One run of a MariaDB command-line tool (dump or client) as a child process: program and argument
// list, never a shell. The password travels in an option file of mode 0600 inside a private folder of
// mode 0700, named first on the command line (--defaults-extra-file) and deleted when the run ends;
// it never stands in an argument, the environment or a log line. The tool checks the server's
// certificate against the installation's CA, as the program's own connection does: a run without a CA is
// refused before anything is sent.
//
// The run blocks the calling thread; `annulation` is looked at while the tool runs and, once set,
// ends the tool (SIGTERM, then SIGKILL), so a cancel from another thread never touches the process
// object itself.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

struct ResultatOutil {
    int code = -1;         // the tool's exit code (-1 when it crashed or was ended)
    bool termine = false;  // it ended by itself (not killed)
    QString erreurs;       // its standard error, UTF-8 with malformed bytes replaced
    QString sortie;        // its standard output
};

struct LancementOutil {
    QString programme;
    QString motDePasse;
    QByteArray caPem;        // the CA of the server's certificate as PEM text (wins over the file)
    QString fichierCA;       // else the CA as a file
    QStringList arguments;   // everything but the option file
    QString entree;          // a file streamed to its standard input; empty: `texteEntree`
    QByteArray texteEntree;  // statements given on its standard input (never in an argument)
    // Given each piece of the input that starts a line (at most 256 KiB, so a long line comes in
    // several pieces and only its first is given); it may change it.
    std::function<void(QByteArray&)> debutDeLigne;
    const std::atomic<bool>* annulation = nullptr;
    // Called with the child's process id once it runs (tests watch its command line).
    std::function<void(qint64)> demarre;
};

// Throws ErreurMetier when the tool cannot be started or the input file cannot be read.
ResultatOutil executerOutil(const LancementOutil& l);

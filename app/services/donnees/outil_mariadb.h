#pragma once
// One run of a MariaDB command-line tool (dump or client) as a child process: program and argument
// list, never a shell. The password travels in an option file of mode 0600 inside a private folder of
// mode 0700, named first on the command line (--defaults-extra-file) and deleted when the run ends;
// it never stands in an argument, the environment or a log line. A run killed before its end leaves its
// folder behind: the next run, or the server post's start, removes it.
//
// The tool trusts the servers the program's own connection trusts: a certificate issued by the
// installation's CA, whatever address the server answers on (its name is not checked, as the server's
// address may change). A run without a CA is refused before anything is sent, and so is a server that
// does not offer TLS, which the tool would otherwise sign in to in clear.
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
    QString hote;  // the server the tool signs in to (looked at before it starts)
    unsigned port = 3308;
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

// Throws ErreurMetier when the tool cannot be started, the input file cannot be read or the server
// offers no TLS.
ResultatOutil executerOutil(const LancementOutil& l);

// Removes the private folders of this user's runs that ended without cleaning up (a killed program):
// a folder whose run still goes on holds a lock on it and stays, and so does one without the mark of a
// run that takes that lock.
void retirerDossiersOutilPerimes();

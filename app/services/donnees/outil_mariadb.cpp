#include "services/donnees/outil_mariadb.h"

#include "platform/erreurs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

constexpr int kPasAttenteMs = 50;
constexpr qint64 kBlocEntree = 256 * 1024;

// A value of an option file: quoted, with the characters the tools' parser treats specially escaped.
QByteArray valeurOption(const QString& v) {
    QByteArray s = v.toUtf8();
    s.replace("\\", "\\\\").replace("\"", "\\\"").replace("\n", "\\n");
    return "\"" + s + "\"";
}

bool annule(const LancementOutil& l) { return l.annulation && l.annulation->load(); }

// A file of mode 0600, created new.
void ecrirePrive(const QString& chemin, const QByteArray& contenu, const QString& echec) {
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw ErreurMetier(echec);
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(contenu) != contenu.size() || !f.flush()) throw ErreurMetier(echec);
}

void arreter(QProcess& p) {
    p.terminate();
    if (!p.waitForFinished(2000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

}  // namespace

ResultatOutil executerOutil(const LancementOutil& l) {
    QTemporaryDir prive(QDir::tempPath() + QStringLiteral("/tolvane-outil-XXXXXX"));  // made 0700
    if (!prive.isValid()) throw ErreurMetier(QStringLiteral("Dossier temporaire impossible à créer."));
    // Without a CA the tool would take any server's certificate, and hand the password to whoever
    // answers on the port.
    if (l.caPem.isEmpty() && l.fichierCA.isEmpty())
        throw ErreurMetier(
            QStringLiteral("Certificat de l'autorité de l'installation introuvable : le serveur ne "
                           "peut pas être vérifié. Vérifiez le fichier installation.json de ce poste."));
    QString fichierCA = l.fichierCA;
    if (!l.caPem.isEmpty()) {
        fichierCA = prive.filePath(QStringLiteral("ca.pem"));
        ecrirePrive(fichierCA, l.caPem, QStringLiteral("Certificat de l'autorité impossible à écrire."));
    }
    const QString options = prive.filePath(QStringLiteral("client.cnf"));
    ecrirePrive(options,
                "[client]\npassword=" + valeurOption(l.motDePasse) + "\nssl-ca=" + valeurOption(fichierCA) +
                    "\nssl-verify-server-cert\n",
                QStringLiteral("Fichier d'options impossible à écrire."));

    QFile entree;
    if (!l.entree.isEmpty()) {
        entree.setFileName(l.entree);
        if (!entree.open(QIODevice::ReadOnly))
            throw ErreurMetier(QStringLiteral("Fichier illisible : %1").arg(l.entree));
    }

    QProcess p;
    p.setProgram(l.programme);
    p.setArguments(QStringList{QStringLiteral("--defaults-extra-file=") + options} + l.arguments);
    p.start(QIODevice::ReadWrite);
    if (!p.waitForStarted(10000))
        throw ErreurMetier(QStringLiteral("Impossible de lancer %1 : %2").arg(l.programme, p.errorString()));
    if (l.demarre) l.demarre(p.processId());

    bool tue = false;
    if (entree.isOpen()) {
        // The input goes in bounded slices; each wait also drains the tool's outputs, so neither pipe
        // blocks the other.
        bool debut = true;
        while (!entree.atEnd() && p.state() == QProcess::Running) {
            if (annule(l)) break;
            QByteArray bloc = l.debutDeLigne ? entree.readLine(kBlocEntree) : entree.read(kBlocEntree);
            if (bloc.isEmpty() && entree.error() != QFileDevice::NoError) {
                arreter(p);
                throw ErreurMetier(QStringLiteral("Lecture du fichier impossible : %1").arg(entree.errorString()));
            }
            if (l.debutDeLigne) {
                const bool finDeLigne = bloc.endsWith('\n');
                if (debut) l.debutDeLigne(bloc);
                debut = finDeLigne;
            }
            p.write(bloc);
            while (p.bytesToWrite() > kBlocEntree && p.state() == QProcess::Running && !annule(l))
                p.waitForBytesWritten(kPasAttenteMs);
        }
        while (p.bytesToWrite() > 0 && p.state() == QProcess::Running && !annule(l))
            p.waitForBytesWritten(kPasAttenteMs);
    }
    if (!entree.isOpen() && !l.texteEntree.isEmpty()) {
        p.write(l.texteEntree);
        while (p.bytesToWrite() > 0 && p.state() == QProcess::Running && !annule(l))
            p.waitForBytesWritten(kPasAttenteMs);
    }
    p.closeWriteChannel();
    while (!p.waitForFinished(kPasAttenteMs)) {
        if (p.state() == QProcess::NotRunning) break;
        if (annule(l) && !tue) {
            tue = true;
            arreter(p);
        }
    }
    if (annule(l) && !tue && p.state() != QProcess::NotRunning) arreter(p);

    ResultatOutil r;
    r.termine = p.exitStatus() == QProcess::NormalExit;
    r.code = r.termine ? p.exitCode() : -1;
    r.erreurs = QString::fromUtf8(p.readAllStandardError());
    r.sortie = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

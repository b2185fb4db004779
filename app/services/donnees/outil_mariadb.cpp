#include "services/donnees/outil_mariadb.h"

#include "platform/certificat_serveur.h"
#include "platform/db_types.h"
#include "platform/erreurs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPasAttenteMs = 50;
constexpr qint64 kBlocEntree = 256 * 1024;
const QString kPrefixeDossier = QStringLiteral("tolvane-outil-");
const QString kMarque = QStringLiteral("verrou");

// A run holds an exclusive lock on its folder from before it writes anything into it until the end;
// the descriptor is closed on exec, so the tool never holds it.
class VerrouDossier {
public:
    explicit VerrouDossier(const QString& chemin, bool attendre) {
        fd_ = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ >= 0 && ::flock(fd_, attendre ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~VerrouDossier() {
        if (fd_ >= 0) ::close(fd_);
    }
    VerrouDossier(const VerrouDossier&) = delete;
    VerrouDossier& operator=(const VerrouDossier&) = delete;
    bool tenu() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Without TLS the tool would send the login (and then the data) in clear: such a server is refused
// before the tool starts. A server that cannot be reached is left to the tool, which says so itself.
void exigerTls(const LancementOutil& l) {
    if (l.hote.isEmpty()) throw ErreurMetier(QStringLiteral("Serveur de la base non indiqué."));
    try {
        (void)certificat::lireCertificatServeur(l.hote, l.port,
                                                std::chrono::steady_clock::now() + std::chrono::seconds(10));
    } catch (const DbErreur& e) {
        if (e.message().contains(QStringLiteral("n'accepte pas TLS")))
            throw ErreurMetier(QStringLiteral("Le serveur %1 n'accepte pas TLS : rien ne lui est envoyé.").arg(l.hote));
    }
}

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

void retirerDossiersOutilPerimes() {
    const QDir tmp(QDir::tempPath());
    const QStringList noms =
        tmp.entryList({kPrefixeDossier + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& n : noms) {
        const QString chemin = tmp.filePath(n);
        struct stat s {};
        if (::lstat(QFile::encodeName(chemin).constData(), &s) != 0 || !S_ISDIR(s.st_mode) || s.st_uid != ::getuid())
            continue;
        // Only a folder marked by a run that took its lock (the mark comes after the lock), and free of
        // that lock: no run goes on there.
        if (!QFileInfo::exists(QDir(chemin).filePath(kMarque))) continue;
        const VerrouDossier v(chemin, false);
        if (v.tenu()) QDir(chemin).removeRecursively();
    }
}

ResultatOutil executerOutil(const LancementOutil& l) {
    // Without a CA the tool would take any server's certificate, and hand the password to whoever
    // answers on the port.
    if (l.caPem.isEmpty() && l.fichierCA.isEmpty())
        throw ErreurMetier(
            QStringLiteral("Certificat de l'autorité de l'installation introuvable : le serveur ne "
                           "peut pas être vérifié. Vérifiez le fichier installation.json de ce poste."));
    retirerDossiersOutilPerimes();
    QTemporaryDir prive(QDir::tempPath() + u'/' + kPrefixeDossier + QStringLiteral("XXXXXX"));  // made 0700
    if (!prive.isValid()) throw ErreurMetier(QStringLiteral("Dossier temporaire impossible à créer."));
    const VerrouDossier verrou(prive.path(), true);
    if (!verrou.tenu()) throw ErreurMetier(QStringLiteral("Dossier temporaire impossible à réserver."));
    ecrirePrive(prive.filePath(kMarque), {}, QStringLiteral("Dossier temporaire impossible à réserver."));
    exigerTls(l);
    QString fichierCA = l.fichierCA;
    if (!l.caPem.isEmpty()) {
        fichierCA = prive.filePath(QStringLiteral("ca.pem"));
        ecrirePrive(fichierCA, l.caPem, QStringLiteral("Certificat de l'autorité impossible à écrire."));
    }
    const QString options = prive.filePath(QStringLiteral("client.cnf"));
    // With a CA the tool checks that the server's certificate was issued by it; its name is not
    // checked (no ssl-verify-server-cert), as the program's own connection does not check it either.
    ecrirePrive(options,
                "[client]\npassword=" + valeurOption(l.motDePasse) + "\nssl-ca=" + valeurOption(fichierCA) + "\n",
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

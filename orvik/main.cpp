// tolvane-orvik: reads the legacy program's Access database for the import.
//   tolvane-orvik -DbPath <file>, the database password on the first line of standard input.
// Prints one compact JSON object on standard output and exits 0, or writes the error on standard
// error and exits non-zero. The password never appears on the command line nor in any output.

#include "base_jet.h"
#include "chiffrement_ace.h"
#include "lecteur.h"
#include "messages.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>

namespace {

// Where echec writes. The child process points it at a copy of the real standard error before
// silencing the library.
int sortieErreur = STDERR_FILENO;

// Returns 1 so that callers can report and leave in one statement. A failed write is ignored, as
// there is nowhere left to report it.
int echec(const std::string& texte) {
    const std::string ligne = texte + "\n";
    [[maybe_unused]] auto n = write(sortieErreur, ligne.data(), ligne.size());
    return 1;
}

// One write may take only part of the text: if 65536 of 100000 bytes go out, the next call sends
// the other 34464. Interrupted calls are retried.
bool ecrireTout(int fd, const std::string& s) {
    size_t fait = 0;
    while (fait < s.size()) {
        const ssize_t n = write(fd, s.data() + fait, s.size() - fait);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        fait += size_t(n);
    }
    return true;
}

// Missing input gives an empty password, and a trailing carriage return from a Windows line ending
// is dropped.
std::string lireMotDePasse() {
    std::string ligne;
    if (!std::getline(std::cin, ligne)) ligne.clear();
    if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
    return ligne;
}

bool egalSansCasse(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The reading runs in a child process, so that a damaged file that trips the library ends in a read
// error instead of a crash of the reader.
int lireDansEnfant(const std::string& chemin, std::string* octets) {
    int tube[2];
    if (pipe(tube) != 0) return echec(orvik::messages::kMemoire);
    // The child inherits a copy of the memory, so the decrypted bytes behind octets are reachable
    // without being sent.
    const pid_t enfant = fork();
    if (enfant < 0) return echec(orvik::messages::kMemoire);
    if (enfant == 0) {
        close(tube[0]);
        // The library's own warnings are not ours to show, and only the document goes out.
        sortieErreur = dup(STDERR_FILENO);
        const int nul = open("/dev/null", O_WRONLY);
        if (nul >= 0) {
            dup2(nul, STDERR_FILENO);
            dup2(nul, STDOUT_FILENO);
        }
        std::string document, erreur;
        // Stays 1 if lireBase throws for lack of memory, so the error branch below is taken.
        int code = 1;
        try {
            code = orvik::lireBase(chemin, octets, document, erreur);
        } catch (const std::bad_alloc&) {
            erreur = orvik::messages::kMemoire;
        }
        if (code != 0) {
            echec(erreur);
            // _exit skips the exit handlers and stdio buffers inherited from the parent.
            _exit(code);
        }
        _exit(ecrireTout(tube[1], document) ? 0 : 1);
    }
    // Without this close the parent would hold a write end itself, and read would never report the
    // end of the data.
    close(tube[1]);
    std::string document;
    char tampon[1 << 16];
    // The pipe is emptied before waitpid, because a document larger than the pipe's capacity would
    // block the child while the parent waited for it.
    for (;;) {
        const ssize_t n = read(tube[0], tampon, sizeof tampon);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        document.append(tampon, size_t(n));
    }
    close(tube[0]);
    int statut = 0;
    while (waitpid(enfant, &statut, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal could not report anything, so the parent does. For an ordinary
    // non-zero exit the parent only passes the code on.
    if (WIFSIGNALED(statut)) return echec(orvik::messages::kInterrompue);
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) return WIFEXITED(statut) ? WEXITSTATUS(statut) : 1;
    document.push_back('\n');
    if (!ecrireTout(STDOUT_FILENO, document)) return echec(orvik::messages::kSortie);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Writing to a closed pipe then fails with an error that ecrireTout returns, instead of
    // killing the process.
    signal(SIGPIPE, SIG_IGN);
    std::string chemin;
    bool trouve = false;
    for (int i = 1; i < argc; ++i) {
        // An unknown, repeated or valueless argument leads to the usage error.
        if (egalSansCasse(argv[i], "-DbPath") && i + 1 < argc && !trouve) {
            chemin = argv[++i];
            trouve = true;
        } else {
            return echec(orvik::messages::kUtilisation);
        }
    }
    if (!trouve || chemin.empty()) return echec(orvik::messages::kUtilisation);
    std::string motDePasse = lireMotDePasse();

    struct stat st {};
    if (stat(chemin.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return echec(orvik::messages::kIntrouvable + chemin);
        return echec(orvik::messages::kIllisible);
    }
    if (!S_ISREG(st.st_mode)) return echec(orvik::messages::kIllisible);
    FILE* f = std::fopen(chemin.c_str(), "rb");
    if (!f) return echec(orvik::messages::kIllisible);
    std::string debut(3 * 4096, '\0');
    // Shrinks the buffer to the bytes really read, as a file may hold less than 12288.
    debut.resize(std::fread(debut.data(), 1, debut.size(), f));
    std::fclose(f);

    orvik::EnTeteBase entete = orvik::lireEnTete(debut);
    if (entete.format == orvik::FormatBase::Inconnu) return echec(orvik::messages::kPasUneBase);
    const off_t page = entete.format == orvik::FormatBase::Jet3 ? 2048 : 4096;
    // A whole base is a multiple of its page size and at least three pages long. With 4096-byte
    // pages, 20000 bytes leave a remainder of 3616 and are refused.
    if (st.st_size % page != 0 || st.st_size < 3 * page) return echec(orvik::messages::kTronque);

    // An encrypted .accdb is decrypted in memory, never on disk.
    std::string clair;
    const bool chiffree = entete.format == orvik::FormatBase::Ace && entete.cle != 0;
    if (chiffree) {
        FILE* g = std::fopen(chemin.c_str(), "rb");
        if (!g) return echec(orvik::messages::kIllisible);
        try {
            clair.resize(size_t(st.st_size));
        } catch (const std::bad_alloc&) {
            std::fclose(g);
            return echec(orvik::messages::kMemoire);
        }
        const size_t lus = std::fread(clair.data(), 1, clair.size(), g);
        std::fclose(g);
        // A short count means a read error or a file that shrank since stat.
        if (lus != clair.size()) return echec(orvik::messages::kIllisible);
        const orvik::Dechiffrement r = orvik::dechiffrerAce(clair, motDePasse);
        // Wiped before the result is examined, so the error returns below are covered too.
        explicit_bzero(motDePasse.data(), motDePasse.size());
        if (r == orvik::Dechiffrement::MotDePasseFaux) return echec(orvik::messages::kMotDePasse);
        if (r == orvik::Dechiffrement::NonPrisEnCharge) return echec(orvik::messages::kChiffrementInconnu);
        // Decryption changed the first pages, so the start and the header are taken again from the
        // plain bytes before the catalog test.
        debut = clair.substr(0, debut.size());
        entete = orvik::lireEnTete(debut);
    } else {
        const bool accepte = orvik::motDePasseAccepte(entete, motDePasse);
        explicit_bzero(motDePasse.data(), motDePasse.size());
        if (!accepte) return echec(orvik::messages::kMotDePasse);
    }
    if (!orvik::catalogueLisible(entete, debut))
        return echec(chiffree ? orvik::messages::kChiffrementInconnu : orvik::messages::kCatalogue);
    // Null makes lireBase open the path itself.
    return lireDansEnfant(chemin, chiffree ? &clair : nullptr);
}

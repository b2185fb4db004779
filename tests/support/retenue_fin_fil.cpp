// Preloaded into a test process (LD_PRELOAD), it plays the end of a process on a loaded machine, where a
// thread that has just ended is still running its thread-local clean-up when exit() begins.
// OpenSSL's blocks go through it (CRYPTO_set_mem_functions, before anything allocates). A thread that
// has ended is held in a thread-local destructor when it takes again the first lock that destructor
// took (OpenSSL's: its handlers run under the register's lock, then it takes the lock again to leave
// the register), until another thread deletes that destructor's key (OpenSSL's clean-up at exit does,
// after freeing every thread's records), and then runs on. A block freed twice ends the process with code 86 and a line
// on standard error; otherwise its last exit handler writes how many threads it held. Freed blocks are never given
// back, so that a late read finds what was there. With TOLVANE_RETENUE_NETTOYAGE_OPENSSL=1 it runs
// OpenSSL's clean-up at exit itself, where OpenSSL's own runs when a main does not prepare it.

#include <openssl/crypto.h>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
// No wait of the shim lasts longer: a thread that never reaches its hold delays nothing more.
constexpr auto kAttenteMax = 3s;

struct Fil {
    bool fini = false;     // its start routine has returned
    bool retenu = false;   // held in its last clean-up
    bool libere = false;   // the key of the destructor it is held in was deleted
    bool termine = false;  // every thread-local destructor has run
    pthread_key_t cle = 0;
};

struct Bloc {
    pthread_t fil;
};

// Never destroyed: used until the process's last instruction.
std::mutex& verrou() {
    static auto* m = new std::mutex;
    return *m;
}
std::condition_variable& changement() {
    static auto* c = new std::condition_variable;
    return *c;
}
std::unordered_map<pthread_t, Fil>& fils() {
    static auto* f = new std::unordered_map<pthread_t, Fil>;
    return *f;
}
std::unordered_map<void*, Bloc>& blocs() {
    static auto* b = new std::unordered_map<void*, Bloc>;
    return *b;
}
int g_retenus = 0;
pthread_key_t g_cleFin;

thread_local int t_cleEnCours = -1;
thread_local pthread_rwlock_t* t_premierVerrou = nullptr;
thread_local bool t_fini = false;
thread_local bool t_secondTour = false;

template <typename F>
F reel(const char* nom) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nom));
}

// --- OpenSSL's blocks

void* allouer(size_t n, const char*, int) {
    void* p = std::malloc(n);
    if (p) {
        std::lock_guard l(verrou());
        blocs()[p] = Bloc{pthread_self()};
    }
    return p;
}

[[noreturn]] void doubleLiberation(void* p) {
    std::fprintf(stderr, "retenue-fin-fil: bloc libéré deux fois (%p)\n", p);
    std::fflush(stderr);
    _exit(86);
}

void* reallouer(void* p, size_t n, const char* f, int ligne) {
    if (!p) return allouer(n, f, ligne);
    pthread_t proprietaire;
    {
        std::lock_guard l(verrou());
        const auto it = blocs().find(p);
        if (it == blocs().end()) doubleLiberation(p);
        proprietaire = it->second.fil;
        blocs().erase(it);
    }
    void* q = std::realloc(p, n);
    std::lock_guard l(verrou());
    if (q) blocs()[q] = Bloc{proprietaire};
    return q;
}

void liberer(void* p, const char*, int) {
    if (!p) return;
    std::unique_lock l(verrou());
    const auto it = blocs().find(p);
    if (it == blocs().end()) doubleLiberation(p);
    const pthread_t proprietaire = it->second.fil;
    blocs().erase(it);
    const pthread_t moi = pthread_self();
    // Another thread frees a record of a thread (the pool's, ending at exit): that one reaches its hold
    // or its end first, however late the machine lets it run.
    if (proprietaire != moi) {
        const auto pf = fils().find(proprietaire);
        if (pf != fils().end()) {
            Fil& f = pf->second;
            changement().wait_for(l, kAttenteMax, [&] { return f.retenu || f.termine; });
        }
    }
}

// --- Threads and their keys

struct Depart {
    void* (*routine)(void*);
    void* argument;
};

void* demarrer(void* a) {
    const Depart d = *static_cast<Depart*>(a);
    delete static_cast<Depart*>(a);
    {
        std::lock_guard l(verrou());
        fils()[pthread_self()] = Fil{};
    }
    pthread_setspecific(g_cleFin, reinterpret_cast<void*>(1));
    void* r = d.routine(d.argument);
    std::lock_guard l(verrou());
    fils()[pthread_self()].fini = true;
    t_fini = true;
    changement().notify_all();
    return r;
}

// Its value is set again in the first round of destructors, so it runs again once every other
// destructor has run.
void finDesCles(void*) {
    if (!t_fini) return;
    if (!t_secondTour) {
        t_secondTour = true;
        pthread_setspecific(g_cleFin, reinterpret_cast<void*>(1));
        return;
    }
    std::lock_guard l(verrou());
    fils()[pthread_self()].termine = true;
    changement().notify_all();
}

constexpr int kEmplacements = 64;
std::array<void (*)(void*), kEmplacements> g_destructeurs{};
std::array<pthread_key_t, kEmplacements> g_cles{};
std::atomic<int> g_emplacementsPris{0};

template <int I>
void envelopper(void* valeur) {
    const int avant = t_cleEnCours;
    t_cleEnCours = int(g_cles[I]);
    t_premierVerrou = nullptr;
    g_destructeurs[I](valeur);
    t_premierVerrou = nullptr;
    t_cleEnCours = avant;
}

template <int... I>
constexpr std::array<void (*)(void*), sizeof...(I)> enveloppes(std::integer_sequence<int, I...>) {
    return {&envelopper<I>...};
}
constexpr auto kEnveloppes = enveloppes(std::make_integer_sequence<int, kEmplacements>());

void bilan() {
    // The last exit handler: every thread that has ended has reached its hold or finished.
    std::unique_lock l(verrou());
    changement().wait_for(l, kAttenteMax, [] {
        for (const auto& [id, f] : fils())
            if (f.fini && !f.retenu && !f.termine) return false;
        return true;
    });
    std::fprintf(stderr, "retenue-fin-fil: %d fil(s) retenu(s)\n", g_retenus);
    std::fflush(stderr);
}

__attribute__((constructor)) void installer() {
    reel<int (*)(pthread_key_t*, void (*)(void*))>("pthread_key_create")(&g_cleFin, finDesCles);
    if (!CRYPTO_set_mem_functions(allouer, reallouer, liberer)) {
        std::fprintf(stderr, "retenue-fin-fil: OpenSSL a déjà alloué avant le préchargement\n");
        _exit(87);
    }
    std::atexit(bilan);
    const char* nettoyage = std::getenv("TOLVANE_RETENUE_NETTOYAGE_OPENSSL");
    if (nettoyage && nettoyage[0] == '1') std::atexit([] { OPENSSL_cleanup(); });
}

}  // namespace

extern "C" int pthread_create(pthread_t* fil, const pthread_attr_t* attributs, void* (*routine)(void*),
                              void* argument) {
    static const auto vrai =
        reel<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
    return vrai(fil, attributs, demarrer, new Depart{routine, argument});
}

extern "C" int pthread_key_create(pthread_key_t* cle, void (*destructeur)(void*)) {
    static const auto vrai = reel<int (*)(pthread_key_t*, void (*)(void*))>("pthread_key_create");
    if (!destructeur) return vrai(cle, nullptr);
    const int i = g_emplacementsPris.fetch_add(1);
    if (i >= kEmplacements) return vrai(cle, destructeur);
    g_destructeurs[i] = destructeur;
    const int rc = vrai(cle, kEnveloppes[i]);
    if (rc == 0) g_cles[i] = *cle;
    return rc;
}

extern "C" int pthread_rwlock_wrlock(pthread_rwlock_t* verrouOpenSsl) {
    static const auto vrai = reel<int (*)(pthread_rwlock_t*)>("pthread_rwlock_wrlock");
    if (t_fini && t_cleEnCours >= 0) {
        if (!t_premierVerrou) {
            t_premierVerrou = verrouOpenSsl;
        } else if (verrouOpenSsl == t_premierVerrou) {
            std::unique_lock l(verrou());
            Fil& f = fils()[pthread_self()];
            if (!f.retenu) {
                f.retenu = true;
                f.cle = pthread_key_t(t_cleEnCours);
                ++g_retenus;
                changement().notify_all();
                changement().wait_for(l, kAttenteMax, [&] { return f.libere; });
            }
        }
    }
    return vrai(verrouOpenSsl);
}

extern "C" int pthread_key_delete(pthread_key_t cle) {
    static const auto vrai = reel<int (*)(pthread_key_t)>("pthread_key_delete");
    {
        std::unique_lock l(verrou());
        std::vector<pthread_t> retenus;
        for (const auto& [id, f] : fils())
            if (f.retenu && !f.libere && f.cle == cle) retenus.push_back(id);
        for (const pthread_t id : retenus) {
            fils()[id].libere = true;
            changement().notify_all();
            // Its clean-up runs on now, before this thread goes further.
            changement().wait_for(l, kAttenteMax, [&] { return fils()[id].termine; });
        }
    }
    return vrai(cle);
}

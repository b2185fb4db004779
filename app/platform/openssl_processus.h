#pragma once
// What every main() of the program, the tests and the benches does before anything else.

#include <openssl/crypto.h>

namespace opensslprocessus {

// OpenSSL's own clean-up at exit() frees every thread's records while a worker that has just ended may
// still be freeing its own (QThread::wait(), and so the pool's waitForDone(), returns before the thread
// has run its thread-local clean-up): a double free as the program quits. Started this way, before
// anything else starts it, OpenSSL leaves each thread's records to that thread and the rest to the end
// of the process.
inline void preparer() { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

}  // namespace opensslprocessus

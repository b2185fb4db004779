// Preloaded into the test processes of the thread checker's run (scripts/test, TOLVANE_SANITIZER=thread).
// Qt starts a program through clone(CLONE_VM | CLONE_VFORK): the child borrows the parent's memory, and its
// thread's records, until it execs. The checker takes every clone for a fork and runs its after-fork
// book-keeping in that child on the parent's own records: the parent's thread then no longer sees its own
// locks (every hand-over after the first program started reads as a race), and the next thread the process
// starts ends it ("starting new threads after multi-threaded fork"). Such a clone goes straight to the C
// library here, unseen by the checker: its child only execs, and the parent waits for that meanwhile.

#include <dlfcn.h>
#include <sched.h>

#include <cstdarg>

namespace {

using Clone = int (*)(int (*)(void*), void*, int, void*, ...);

Clone cloneDe(void* bibliotheque) { return reinterpret_cast<Clone>(dlsym(bibliotheque, "clone")); }

}  // namespace

extern "C" int clone(int (*fn)(void*), void* pile, int drapeaux, void* arg, ...) {
    va_list suite;
    va_start(suite, arg);
    void* parent = va_arg(suite, void*);
    void* tls = va_arg(suite, void*);
    void* enfant = va_arg(suite, void*);
    va_end(suite);
    static const Clone direct = cloneDe(dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD));
    static const Clone suivant = cloneDe(RTLD_NEXT);
    const bool emprunte = (drapeaux & CLONE_VM) && (drapeaux & CLONE_VFORK);
    return (emprunte ? direct : suivant)(fn, pile, drapeaux, arg, parent, tls, enfant);
}

// vemu_core: the dictionary engine, driven by JSON lines on standard input
// and output. Everything runs on one worker thread with a large stack, since
// the lexer, the parser and the interpreter recurse with the nesting of the
// dictionaries they read.
#include <pthread.h>
#include <unistd.h>

#include <cstddef>

// The C library tells whether it is glibc only once one of its headers is in.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "base/diagnostic_log.h"
#include "base/null_device.h"
#include "host/request_loop.h"
#include "vm/vm_log.h"

namespace {

constexpr size_t kWorkerStackBytes = 536870912;  // 512 MiB

void* requestLoopThread(void*) {
    runRequestLoop();
    return nullptr;
}

// Runs the loop on a thread of its own; false when that thread could not be
// made, before anything ran.
bool runOnLargeStack() {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_t worker;
    const bool started = pthread_attr_setstacksize(&attributes, kWorkerStackBytes) == 0 &&
                         pthread_create(&worker, &attributes, requestLoopThread, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (started) pthread_join(worker, nullptr);
    return started;
}

}  // namespace

int main() {
    // This thread only waits for the worker, so the worker may as well
    // allocate from the main heap: a heap made for a thread grows one page
    // per system call, which made loading a large dictionary cost one call
    // for every 4 KiB of its syntax tree. The result is not checked: the
    // setting only changes speed.
#if defined(M_ARENA_MAX)
    mallopt(M_ARENA_MAX, 1);
#endif
    // Diagnostics are gathered and written out in pieces, not one system
    // call per line: a built-in's line at once, the others before each line
    // to the parent, before every wait, every 100 ms of a run and at exit.
    bufferDiagnostics(true);
    // Under the adapter plug-in standard error is the null device: no line
    // would ever be read, so none is made.
    discardDiagnostics(isNullDevice(STDERR_FILENO));
    if (!runOnLargeStack()) {
        vmLog("[vemu_core] Could not start the large-stack thread; running on the main thread");
        runRequestLoop();
    }
    return 0;
}

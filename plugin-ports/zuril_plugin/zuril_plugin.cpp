// The plug-in's three exports. Every request runs whole under one lock; each
// calling thread keeps its own last response, which stays valid until that
// thread's next request or its end.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>

#include "zuril_plugin/autorelease_scope.h"
#include "zuril_plugin/bridge_poll.h"
#include "zuril_plugin/play_memory.h"
#include "zuril_plugin/request_handler.h"
#include "zuril_plugin/resource_files.h"

namespace {

std::mutex requestLock;
tavra::zuril::PlayMemory playMemory;
thread_local std::string threadOutput;

void resetPlayMemory() {
    const std::lock_guard<std::mutex> guard(requestLock);
    playMemory.reset();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int loadu(char* path, std::int64_t /*length*/) {
    // The path buffer is handed over; nothing in it is needed.
    std::free(path);
    resetPlayMemory();
    return 1;
}

__attribute__((visibility("default"))) void unload() {
    resetPlayMemory();
}

__attribute__((visibility("default"))) const char* request(const char* bytes, std::int64_t length,
                                                           std::int64_t* outLength) {
    if (outLength == nullptr) return nullptr;
    const tavra::zuril::AutoreleaseScope pool;
    {
        const std::lock_guard<std::mutex> guard(requestLock);
        threadOutput = tavra::zuril::answerRequest(bytes, length, [] {
            return tavra::zuril::pollInstances(playMemory, tavra::zuril::resourcesFolder());
        });
        *outLength = static_cast<std::int64_t>(threadOutput.size());
    }
    return threadOutput.c_str();
}

}  // extern "C"

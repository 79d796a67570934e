// TavraOrlekPlugin: the engine plug-in that runs an Orlek engine library
// inside orlek_helper, a child process, never in the host. The host loads
// this library and calls the three exports below; all state is one
// OrlekSession per process, guarded by one mutex that every export holds for
// its whole run. Failures are return values only: 0 from the load, null
// from a request; nothing is written anywhere.

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "base/module_path.h"
#include "orlek_adapter/orlek_session.h"

#define TAVRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A symbol of this library alone: its address tells the loader which file
// this is, even when another plug-in exports the same entry point names.
const char ownAddress = 0;

std::mutex gate;
tavra::orlek_adapter::OrlekSession session(tavra::base::absoluteModulePath(&ownAddress));
// The response last returned; a NUL follows its bytes.
std::string result;

}  // namespace

// The host hands over the path buffer, which is released unread: the plug-in
// finds its Resources folder from its own file.
TAVRA_EXPORT int plugin_loadu(char* path, long length) {
    static_cast<void>(length);
    std::free(path);
    std::lock_guard<std::mutex> lock(gate);
    try {
        return session.load() ? 1 : 0;
    } catch (...) {
        session.stop();
        return 0;
    }
}

// The response stays owned by the plug-in and valid until the next request
// or unload.
TAVRA_EXPORT const char* plugin_request(const char* request, long length, long* outLength) {
    std::lock_guard<std::mutex> lock(gate);
    if (outLength == nullptr) return nullptr;
    *outLength = 0;
    std::optional<std::string> response;
    try {
        response = session.request(request, length);
    } catch (...) {
        session.stop();
    }
    if (!response) return nullptr;
    result = std::move(*response);
    *outLength = static_cast<long>(result.size());
    return result.c_str();
}

// The last response is wiped, not only dropped: a pointer the host kept
// still points at memory of the plug-in, which no longer holds it.
TAVRA_EXPORT void plugin_unload() {
    std::lock_guard<std::mutex> lock(gate);
    try {
        session.unload();
    } catch (...) {
        session.stop();
    }
    std::fill(result.begin(), result.end(), '\0');
    result.clear();
}

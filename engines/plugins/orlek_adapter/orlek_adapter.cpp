// TavraOrlekPlugin: the engine plug-in that runs an Orlek engine library
// inside orlek_helper, a child process, never in the host. The host loads
// this library and calls the three exports below; all state is one
// OrlekSession per process, guarded by one mutex that every export holds for
// its whole run. Failures are return values only: 0 from the load, null
// from a request; nothing is written anywhere.

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>

#include "base/module_path.h"
#include "common/plugin_exports.h"
#include "orlek_adapter/orlek_session.h"

namespace {

// A symbol of this library alone: its address tells the loader which file
// this is, even when another plug-in exports the same entry point names.
const char ownAddress = 0;

std::mutex gate;
tavra::orlek_adapter::OrlekSession session(tavra::base::absoluteModulePath(&ownAddress));
// The response last returned; a NUL follows its bytes.
std::string result;

}  // namespace

TAVRA_EXPORT int plugin_loadu(char* path, long length) {
    static_cast<void>(length);
    return tavra::plugins::loadExport(path, gate, session);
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
    tavra::plugins::unloadExport(session);
    std::fill(result.begin(), result.end(), '\0');
    result.clear();
}

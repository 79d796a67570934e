// TavraVemuPlugin: the engine plug-in that runs vemu_core in a child process.
// The host loads this library and calls the three exports below; all state is
// one AdapterSession per process, guarded by one mutex that every export
// holds for its whole run.

#include <mutex>
#include <string>

#include "vemu_adapter/adapter_session.h"
#include "base/module_path.h"
#include "common/plugin_exports.h"
#include "vemu_adapter/status_response.h"

namespace {

// A symbol of this library alone: its address tells the loader which file
// this is, even when another plug-in exports the same entry point names.
const char ownAddress = 0;

std::mutex guard;
tavra::vemu_adapter::AdapterSession session(tavra::base::absoluteModulePath(&ownAddress));
std::string responseBuffer;

}  // namespace

TAVRA_EXPORT int plugin_loadu(char* path, long length) {
    static_cast<void>(length);
    return tavra::plugins::loadExport(path, guard, session);
}

// The response stays owned by the plug-in and valid until the next request.
TAVRA_EXPORT const char* plugin_request(const char* request, long length, long* outLength) {
    std::lock_guard<std::mutex> lock(guard);
    try {
        responseBuffer = session.request(request, length);
    } catch (...) {
        session.stop();
        responseBuffer = tavra::vemu_adapter::failure(502, "Helper Failure");
    }
    if (outLength != nullptr) *outLength = static_cast<long>(responseBuffer.size());
    return responseBuffer.c_str();
}

TAVRA_EXPORT void plugin_unload() {
    std::lock_guard<std::mutex> lock(guard);
    tavra::plugins::unloadExport(session);
}

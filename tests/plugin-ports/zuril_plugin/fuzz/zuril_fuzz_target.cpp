// Fuzz entry point for what TavraZuril reads from outside: the same bytes
// serve as a PLUGIN request, as a bridge reply taken through the snapshot
// checks and the play tracking, and as a script template. Nothing may throw
// past the request handler, and every answer is a whole response. The reply
// is read as the bridge exchange reads it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "zuril_plugin/bridge_exchange.h"
#include "zuril_plugin/bridge_snapshot.h"
#include "zuril_plugin/play_memory.h"
#include "zuril_plugin/request_handler.h"
#include "zuril_plugin/response.h"
#include "zuril_plugin/script_builder.h"
#include "zuril_plugin/script_template.h"

namespace {

using namespace tavra::zuril;

std::string pollFrom(std::string_view bytes) {
    PlayMemory memory;
    const std::optional<std::u32string> templateText = decodeTemplateBytes(bytes);
    try {
        const BridgeSnapshot snapshot = readSnapshot(parseBridgeReply(bytes));
        const ScriptMaker make = [&](const PlayerInstance& instance) {
            return buildScript(instance, templateText);
        };
        memory.track(snapshot, make);
        // As if every instance had started another file since.
        BridgeSnapshot changed = snapshot;
        for (PlayerInstance& instance : changed.instances) {
            instance.status = "play";
            instance.fileName += ".neo";
        }
        const std::string script = memory.track(changed, make);
        return script.empty() ? wire(204, "", "") : wire(200, "Script", script);
    } catch (const BridgeFailure& failure) {
        return error(failure.code());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string answer = answerRequest(bytes.data(), static_cast<std::int64_t>(bytes.size()),
                                             [&] { return pollFrom(bytes); });
    if (!answer.starts_with("PLUGIN/2.0 ") || !answer.ends_with("\r\n\r\n")) std::abort();
    if (!pollFrom(bytes).starts_with("PLUGIN/2.0 ")) std::abort();
    return 0;
}

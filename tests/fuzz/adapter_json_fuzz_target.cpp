// Fuzz entry point for adapter.json: any bytes as the file's text, read the
// way TavraVemuPlugin reads it, and the load line planned from it under a
// small Resources folder. A bad file raises an error (the plug-in's "load
// failed" line); nothing else may happen, and no engine is started here.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "common/line_exchange.h"
#include "fuzz_folder.h"
#include "vemu_adapter/load_plan.h"
#include "vemu_adapter/vemu_limits.h"

namespace {

const std::string& resources() {
    static const fuzz_support::FuzzFolder folder("adapter_json_fuzz");
    static const bool filled =
        (folder.reset({{"ghost/dic/main.dic", "main { \"hi\" }\n"}, {"vemu_core", ""}}), true);
    static_cast<void>(filled);
    return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const nlohmann::json settings = tavra::vemu_adapter::parseSettings(text);
        const tavra::vemu_adapter::LoadPlan plan =
            tavra::vemu_adapter::planLoad(settings, resources());
        tavra::plugins::LineExchange exchange(tavra::vemu_adapter::kExchangeProfile);
        exchange.encode(plan.line);
    } catch (const std::exception&) {
        // Refused: the load fails with its message.
    }
    return 0;
}

// Fuzz entry point for what TavraVemuPlugin reads from its engine: every line
// of the input is one line from the child, parsed as the exchange parses it
// and then read as a load reply, a request reply and a host-operation line
// (with no web helper and no SAORI back-end configured, so nothing starts).
// The whole input is also a PLUGIN text whose Charset header the plug-in
// converts. Errors end the exchange; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "base/bounded_json.h"
#include "common/line_exchange.h"
#include "fuzz_folder.h"
#include "vemu_adapter/engine_reply.h"
#include "vemu_adapter/host_operations.h"
#include "vemu_adapter/plugin_charset.h"
#include "vemu_adapter/vemu_limits.h"

namespace {

using nlohmann::json;
namespace adapter = tavra::vemu_adapter;

const std::string& resources() {
    static const fuzz_support::FuzzFolder folder("engine_reply_fuzz");
    static const bool filled = (folder.reset({{"ghost/dic/main.dic", "main { 1 }\n"}}), true);
    static_cast<void>(filled);
    return folder.path();
}

void readLine(std::string_view line) {
    json reply;
    try {
        reply = tavra::base::parseBoundedJson(line);
    } catch (const std::exception&) {
        return;  // the exchange fails: "Helper Failure" or "load failed"
    }
    const std::filesystem::path ghost = std::filesystem::path(resources()) / "ghost";
    try {
        adapter::loadedEveryDictionary(reply, ghost, {"dic/main.dic"});
        adapter::loggedStatus(reply);
    } catch (const std::exception&) {
    }
    try {
        adapter::requestResponse(reply);
    } catch (const std::exception&) {
    }
    if (reply.is_object() && reply.contains("host_op")) {
        tavra::plugins::LineExchange exchange(adapter::kExchangeProfile);
        adapter::HostOperations operations(exchange);
        const json settings = {{"load", {{"ghost_root", "ghost"}}}};
        try {
            exchange.encode(operations.answer(reply, settings, resources()));
        } catch (const std::exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    while (from < input.size()) {
        const size_t end = input.find('\n', from);
        readLine(input.substr(from, end == std::string_view::npos ? end : end - from));
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    try {
        adapter::codec(input, adapter::header(input, "Charset"), "UTF-8");
    } catch (const std::exception&) {
    }
    return 0;
}
